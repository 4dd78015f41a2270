#pragma once
// Base of every engine object (game objects and components): a registry slot with a
// generation, so handles can tell that their object is gone, and deferred destruction.
#include <cstdint>
#include <type_traits>

namespace engine {

struct ObjectId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 = no object
  bool valid() const { return generation != 0; }
  bool operator==(const ObjectId&) const = default;
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectId id() const { return id_; }
  // True once Destroy was called; the memory stays valid until the end of the frame.
  bool IsDestroyed() const { return destroyRequested_; }

  // Destroys at the end of the frame (or after `delaySeconds` of scaled time). With no owner
  // (no engine running) the object is deleted at once: nothing else can own it.
  static void Destroy(Object* object, float delaySeconds = 0.0f);

  // The live object behind an id, or nullptr once it is destroyed (or destruction requested).
  static Object* Resolve(ObjectId id);

 protected:
  // Called once when destruction is requested; subclasses cascade to what they own.
  virtual void OnDestroyRequested() {}

 private:
  friend class World;
  ObjectId id_;
  bool destroyRequested_ = false;
};

// What takes destroy requests: the running engine, which frees objects at the end of the frame
// and delays through its timed calls. The engine names itself the current owner while it runs.
class ObjectOwner {
 public:
  static ObjectOwner* Current();
  static void SetCurrent(ObjectOwner* owner);

  // Frees `object` later (the end of this frame, or after `delaySeconds` of scaled time).
  virtual void TakeDestroyed(Object* object, float delaySeconds) = 0;

 protected:
  ~ObjectOwner() = default;
};

// A handle that reads null once its object is destroyed. Safe to keep across frames.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : id_(p ? static_cast<const Object*>(p)->id() : ObjectId{}) {}

  T* Get() const { return static_cast<T*>(Object::Resolve(id_)); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return id_ == o.id_; }
  bool operator==(const T* p) const { return Get() == p; }
  ObjectId id() const { return id_; }
  void Reset() { id_ = {}; }

 private:
  ObjectId id_;
};

}  // namespace engine
