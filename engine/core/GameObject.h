#pragma once
// A named node of the scene: tag, layer, active flag, transform and components. It owns its
// components; the world owns the object. Children are destroyed with their parent.
#include "engine/base/Object.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace engine {

class Scene;

class GameObject : public Object {
 public:
  // Creates an active object under `parent`, or as a root of the scene being built (while a
  // scene builder runs), else of the active scene.
  static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);

  ~GameObject() override;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  Transform* transform() { return &transform_; }
  const Transform* transform() const { return &transform_; }
  Scene* scene() const;

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool CompareTag(std::string_view t) const { return tag == t; }
  // Sets the layer of this object and all objects below it.
  void SetLayerRecursively(int layer);

  template <class T, class... A>
  T* AddComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (!c->IsDestroyed())
        if (auto* t = As<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->IsDestroyed())
        if (auto* t = As<T>(c.get())) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* c : transform_.children())
      if (T* t = c->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
      if (T* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Active objects by name in every loaded scene; a name with slashes is a path from a root.
  static GameObject* Find(std::string_view nameOrPath);
  static GameObject* FindWithTag(std::string_view tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
  template <class T>
  static T* FindObjectOfType(bool includeInactive = false) {
    for (GameObject* g : AllObjects())
      if (includeInactive || g->activeInHierarchy())
        if (T* t = g->GetComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  static std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    for (GameObject* g : AllObjects())
      if (includeInactive || g->activeInHierarchy())
        for (T* t : g->GetComponents<T>()) out.push_back(t);
    return out;
  }
  // Keeps a root object alive across scene changes (moves it to the persistent scene).
  static void DontDestroyOnLoad(GameObject* root);
  // Every live object in creation order.
  static std::vector<GameObject*> AllObjects();

  // Slash-separated path of names from the root.
  std::string Path() const;

  void OnParentChanged();

  // Whether `c` is of class T itself. The engine and its components are linked into each
  // program, never loaded as shared libraries of their own, so every class has one type_info
  // object and comparing their addresses is the type comparison; type_info's own equality
  // compares the mangled names as strings when the objects differ, and most components asked
  // about are of another class.
  template <class T>
  static bool IsExactly(const Component& c) {
    return &typeid(c) == &typeid(T);
  }

 protected:
  void OnDestroyRequested() override;

 private:
  friend class World;
  friend class Scene;
  explicit GameObject(std::string name);
  void Attach(std::unique_ptr<Component> c);
  void RefreshActive();
  // The component as a T, or nullptr. A final class has no subclasses, so comparing the
  // exact type answers at once where dynamic_cast walks the class hierarchy (the UI asks for
  // its rectangles and canvases thousands of times while a screen is laid out).
  template <class T>
  static T* As(Component* c) {
    if constexpr (std::is_final_v<T>) {
      return IsExactly<T>(*c) ? static_cast<T*>(c) : nullptr;
    } else {
      return dynamic_cast<T*>(c);
    }
  }
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (Transform* c : transform_.children())
      c->gameObject()->CollectInChildren<T>(out, includeInactive);
  }

  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  Scene* scene_ = nullptr;  // for roots; children report their root's scene
  size_t worldSlot_ = 0;    // its index in the world's list of objects (World keeps it)
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool everActive_ = false;
};

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
  return gameObject_->GetComponentInParent<T>();
}

}  // namespace engine
