#pragma once
// Position, rotation and scale of a game object within its parent.
//
// Axes: X right, Y up, Z forward (left-handed, as the game's content is authored).
// Euler angles are in degrees and applied Z first, then X, then Y: q = qY * qX * qZ.
// A positive yaw (Y angle) turns +Z toward +X. Reported angles lie in [0, 360).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <string_view>
#include <vector>

namespace engine {

class GameObject;

enum class Space { Self, World };

// Quaternion of Euler angles in degrees (Z, then X, then Y), and back.
glm::quat QuatFromEuler(const glm::vec3& degrees);
glm::vec3 EulerFromQuat(const glm::quat& q);
// Wraps an angle in degrees into [0, 360).
float WrapAngle(float degrees);

class Transform {
 public:
  explicit Transform(GameObject* owner) : gameObject_(owner) {}
  ~Transform();
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject* gameObject() const { return gameObject_; }

  glm::vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(const glm::vec3& p);
  glm::quat localRotation() const { return localRotation_; }
  void SetLocalRotation(const glm::quat& q);
  glm::vec3 localEulerAngles() const { return EulerFromQuat(localRotation_); }
  void SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(QuatFromEuler(degrees)); }
  glm::vec3 localScale() const { return localScale_; }
  void SetLocalScale(const glm::vec3& s);

  glm::vec3 position() const;
  void SetPosition(const glm::vec3& p);
  glm::quat rotation() const;
  void SetRotation(const glm::quat& q);
  glm::vec3 eulerAngles() const { return EulerFromQuat(rotation()); }
  void SetEulerAngles(const glm::vec3& degrees) { SetRotation(QuatFromEuler(degrees)); }
  // Product of the scales up the hierarchy (exact only without rotated, non-uniform parents).
  glm::vec3 lossyScale() const;

  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

  glm::mat4 localMatrix() const;
  glm::mat4 localToWorldMatrix() const;
  glm::mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
  glm::vec3 TransformPoint(const glm::vec3& p) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
  glm::vec3 TransformDirection(const glm::vec3& d) const { return rotation() * d; }
  glm::vec3 InverseTransformDirection(const glm::vec3& d) const {
    return glm::inverse(rotation()) * d;
  }

  void Translate(const glm::vec3& delta, Space space = Space::Self);
  void Rotate(const glm::vec3& eulerDegrees, Space space = Space::Self);
  void RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees);
  void LookAt(const glm::vec3& target, const glm::vec3& worldUp = {0, 1, 0});

  Transform* parent() const { return parent_; }
  // Re-parents; with worldPositionStays the world pose is kept, otherwise the local one.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* root();
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const { return children_.at(static_cast<size_t>(i)); }
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling() { SetSiblingIndex(-1); }
  // A direct child by name, or a slash-separated path of names below this transform.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* other) const;

  // Bumped on every change of this transform or an ancestor; lets caches notice moves. Inline:
  // the physics world asks it of every body before each step and query.
  uint64_t version() const {
    uint64_t v = localVersion_;
    for (const Transform* p = parent_; p; p = p->parent_) v += p->localVersion_ * 0x9E3779B97F4A7C15ull;
    return v;
  }

 private:
  void Touch() { ++localVersion_; }
  GameObject* gameObject_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
  uint64_t localVersion_ = 0;
};

}  // namespace engine
