#pragma once
// Transform: position, rotation and scale relative to the parent, and the hierarchy.
// World values are cached and recomputed lazily after any change up the chain.

#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/types.h"

namespace engine {

enum class Space { World, Self };

class Transform final : public Component {
    ENGINE_COMPONENT(Transform)
public:
    Transform() = default;
    // A copy keeps the local values; the hierarchy is rebuilt by the copier.
    Transform(const Transform& other);

    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    Vec3 localEulerAngles() const;
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(Quat r);
    void SetLocalScale(Vec3 s);
    void SetLocalEulerAngles(Vec3 degrees);

    // The world accessors are inline for the clean case (every racer reads its pose many
    // times a frame); a change up the chain is worked out by UpdateWorld.
    Vec3 position() const {
        Refresh();
        return worldPosition_;
    }
    Quat rotation() const {
        Refresh();
        return worldRotation_;
    }
    Vec3 eulerAngles() const;
    Vec3 lossyScale() const {
        Refresh();
        return worldScale_;
    }
    void SetPosition(Vec3 p);
    void SetRotation(Quat r);
    void SetEulerAngles(Vec3 degrees);
    void SetPositionAndRotation(Vec3 p, Quat r);

    Vec3 forward() const { return rotation() * kVecForward; }
    Vec3 right() const { return rotation() * kVecRight; }
    Vec3 up() const { return rotation() * kVecUp; }
    // Turns the transform so that +Z points along the direction.
    void SetForward(Vec3 direction);

    void Translate(Vec3 offset, Space space = Space::Self);
    void Rotate(Vec3 eulerDegrees, Space space = Space::Self);
    void LookAt(Vec3 target, Vec3 worldUp = kVecUp);

    // Points and vectors with position, rotation and scale; directions with rotation only.
    Vec3 TransformPoint(Vec3 p) const {
        Refresh();
        return worldPosition_ + worldRotation_ * (worldScale_ * p);
    }
    Vec3 InverseTransformPoint(Vec3 p) const {
        Refresh();
        return SafeDivide(glm::inverse(worldRotation_) * (p - worldPosition_), worldScale_);
    }
    Vec3 TransformDirection(Vec3 d) const { return rotation() * d; }
    Vec3 InverseTransformDirection(Vec3 d) const { return glm::inverse(rotation()) * d; }
    Vec3 TransformVector(Vec3 v) const {
        Refresh();
        return worldRotation_ * (worldScale_ * v);
    }
    Vec3 InverseTransformVector(Vec3 v) const {
        Refresh();
        return SafeDivide(glm::inverse(worldRotation_) * v, worldScale_);
    }
    Mat4 localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const;

    Transform* parent() const { return parent_; }
    Transform& root();
    // Keeps the world pose by default, like moving a node in an editor's hierarchy.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const { return children_.at(static_cast<std::size_t>(index)); }
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    bool IsChildOf(const Transform& ancestor) const;
    // A direct child by name, or a path of names separated by '/'.
    Transform* Find(std::string_view path) const;
    // This transform and all descendants, depth first, parents before children.
    void CollectDescendants(std::vector<Transform*>& out, bool includeSelf = true);

    // Bumped on every change of this transform's world pose or of an ancestor's.
    uint64_t version() const { return version_; }

private:
    friend class GameObject;
    friend class Scene;
    void MarkDirty();
    void Refresh() const {
        if (dirty_) UpdateWorld();
    }
    // Recomputes the world values of a dirty transform (and its dirty ancestors).
    void UpdateWorld() const;
    // Division that leaves a zero-scaled axis at zero instead of producing infinities.
    static Vec3 SafeDivide(Vec3 v, Vec3 s) {
        auto div = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
        return {div(v.x, s.x), div(v.y, s.y), div(v.z, s.z)};
    }
    void DetachFromParent();
    // Euler angles of q, remembered for the last quaternion asked about (bit for bit): a
    // racer's heading and roll are read several times between two physics steps.
    Vec3 EulerOf(Quat q) const;

    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    mutable bool dirty_ = true;
    mutable Vec3 worldPosition_{0, 0, 0};
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable Vec3 worldScale_{1, 1, 1};
    mutable uint64_t version_ = 0;
    mutable bool eulerKnown_ = false;
    mutable Quat eulerOf_{1, 0, 0, 0};
    mutable Vec3 euler_{0, 0, 0};  // degrees
};

}  // namespace engine
