#include "engine/base/Object.h"

#include <vector>

namespace engine {
namespace {

// Every live object by slot; a slot's generation changes when its object goes, so an old id
// no longer resolves.
struct Slot {
  Object* object = nullptr;
  uint32_t generation = 1;
};

struct Registry {
  std::vector<Slot> slots{Slot{}};  // index 0 is never used
  std::vector<uint32_t> freeList;
};

Registry& Reg() {
  static Registry r;
  return r;
}

ObjectOwner* gOwner = nullptr;

ObjectId Register(Object* o) {
  auto& r = Reg();
  uint32_t index;
  if (!r.freeList.empty()) {
    index = r.freeList.back();
    r.freeList.pop_back();
  } else {
    index = static_cast<uint32_t>(r.slots.size());
    r.slots.push_back({});
  }
  r.slots[index].object = o;
  return {index, r.slots[index].generation};
}

void Unregister(Object* o, ObjectId id) {
  auto& r = Reg();
  if (id.index == 0 || id.index >= r.slots.size()) return;
  Slot& s = r.slots[id.index];
  if (s.object != o) return;
  s.object = nullptr;
  if (++s.generation == 0) s.generation = 1;
  r.freeList.push_back(id.index);
}

Object* Lookup(ObjectId id) {
  auto& r = Reg();
  if (!id.valid() || id.index >= r.slots.size()) return nullptr;
  const Slot& s = r.slots[id.index];
  return s.generation == id.generation ? s.object : nullptr;
}

}  // namespace

Object::Object() : id_(Register(this)) {}
Object::~Object() { Unregister(this, id_); }

Object* Object::Resolve(ObjectId id) {
  Object* o = Lookup(id);
  return o && !o->destroyRequested_ ? o : nullptr;
}

void Object::Destroy(Object* object, float delaySeconds) {
  if (!object || object->destroyRequested_) return;
  if (gOwner)
    gOwner->TakeDestroyed(object, delaySeconds);
  else
    delete object;  // no engine: nothing else can own it
}

ObjectOwner* ObjectOwner::Current() { return gOwner; }
void ObjectOwner::SetCurrent(ObjectOwner* owner) { gOwner = owner; }

}  // namespace engine
