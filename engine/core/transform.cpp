/*
 * Keeps the local position, rotation and scale as the stored truth and derives the world pose from
 * them on demand. Setters write local values and mark the subtree dirty; a world read on a dirty
 * transform first brings its parent up to date, then combines the two. World-space setters convert
 * their input into the parent's space before storing it. An attached transform sits in its
 * parent's child list and an unparented one among its scene's roots, so reparenting has to update
 * both the link and the lists.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/math/rotation.h"

namespace engine {
namespace {
// One counter for all transforms, so changes to different transforms also get different versions;
// 0 is left for a transform not yet marked.
uint64_t g_poseVersion = 0;
}  // namespace

Transform::Transform(const Transform& other)
    : Component(other),
      localPosition_(other.localPosition_),
      localRotation_(other.localRotation_),
      localScale_(other.localScale_) {}

// Descends even into children that are already dirty, because their versions must change too. As
// UpdateWorld cleans the parent first, a clean transform has clean ancestors, and Refresh can rely
// on its own flag alone.
void Transform::MarkDirty() {
    dirty_ = true;
    version_ = ++g_poseVersion;
    for (Transform* child : children_) child->MarkDirty();
}

void Transform::UpdateWorld() const {
    if (parent_ != nullptr) {
        parent_->Refresh();
        worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
        worldScale_ = parent_->worldScale_ * localScale_;
        // The local offset is scaled, then rotated, then moved: with an unrotated parent at x = 10
        // and scale 2, a local x of 1 gives 10 + 2 * 1 = 12.
        worldPosition_ = parent_->worldPosition_ + parent_->worldRotation_ * (parent_->worldScale_ * localPosition_);
    } else {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    dirty_ = false;
}

Vec3 Transform::EulerOf(Quat q) const {
    // Comparing bits lets a NaN match itself and keeps 0 and -0 apart, which == would not do.
    const auto same = [](float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); };
    if (eulerKnown_ && same(q.w, eulerOf_.w) && same(q.x, eulerOf_.x) && same(q.y, eulerOf_.y) && same(q.z, eulerOf_.z))
        return euler_;
    eulerKnown_ = true;
    eulerOf_ = q;
    euler_ = ToEuler(q);
    return euler_;
}

Vec3 Transform::localEulerAngles() const { return EulerOf(localRotation_); }
void Transform::SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    MarkDirty();
}
void Transform::SetLocalRotation(Quat r) {
    localRotation_ = glm::normalize(r);
    MarkDirty();
}
void Transform::SetLocalScale(Vec3 s) {
    localScale_ = s;
    MarkDirty();
}
void Transform::SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(Euler(degrees)); }

Vec3 Transform::eulerAngles() const { return EulerOf(rotation()); }

void Transform::SetPosition(Vec3 p) {
    localPosition_ = parent_ != nullptr ? parent_->InverseTransformPoint(p) : p;
    MarkDirty();
}
void Transform::SetRotation(Quat r) {
    // Solves parent * local = r for the local rotation.
    localRotation_ = glm::normalize(parent_ != nullptr ? glm::inverse(parent_->rotation()) * r : r);
    MarkDirty();
}
void Transform::SetEulerAngles(Vec3 degrees) { SetRotation(Euler(degrees)); }
void Transform::SetPositionAndRotation(Vec3 p, Quat r) {
    // As SetPosition then SetRotation (each reads only the parent), marking the subtree once.
    if (parent_ != nullptr) {
        localPosition_ = parent_->InverseTransformPoint(p);
        localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * r);
    } else {
        localPosition_ = p;
        localRotation_ = glm::normalize(r);
    }
    MarkDirty();
}

void Transform::SetForward(Vec3 direction) { SetRotation(LookRotation(direction, kVecUp)); }

void Transform::Translate(Vec3 offset, Space space) {
    // A Self offset is rotated but not scaled, so its length is in world units even under a scaled
    // parent.
    SetPosition(position() + (space == Space::Self ? TransformDirection(offset) : offset));
}

void Transform::Rotate(Vec3 eulerDegrees, Space space) {
    // Multiplying on the right turns about the transform's own axes, on the left about the world
    // axes.
    if (space == Space::Self) SetLocalRotation(localRotation_ * Euler(eulerDegrees));
    else SetRotation(Euler(eulerDegrees) * rotation());
}

void Transform::LookAt(Vec3 target, Vec3 worldUp) {
    Vec3 d = target - position();
    // A target at the transform's own position gives no direction, so the rotation is left as it
    // was.
    if (glm::dot(d, d) > 0) SetRotation(LookRotation(d, worldUp));
}

Mat4 Transform::localToWorldMatrix() const {
    Refresh();
    return TRS(worldPosition_, worldRotation_, worldScale_);
}
Mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_ != nullptr) t = t->parent_;
    return *t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t != nullptr; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

// Leaves the transform in neither list; SetParent must add it to one straight afterwards.
void Transform::DetachFromParent() {
    if (parent_ != nullptr) {
        auto& siblings = parent_->children_;
        std::erase(siblings, this);
        parent_ = nullptr;
    } else {
        gameObject().scene().RemoveRoot(*this);
    }
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // IsChildOf also counts the transform itself, so self-parenting is refused here too. A cycle
    // would make the walks up and down the hierarchy endless.
    if (newParent != nullptr && newParent->IsChildOf(*this)) {
        Log::Error("'" + gameObject().name + "' cannot become a child of its own descendant '" + newParent->gameObject().name + "'");
        return;
    }
    if (newParent != nullptr && &newParent->gameObject().scene() != &gameObject().scene()) {
        Log::Error("'" + gameObject().name + "' cannot be parented to '" + newParent->gameObject().name + "' of another scene");
        return;
    }
    // Read before the links change, since a dirty pose would otherwise be worked out against the
    // new parent.
    const Vec3 p = position();
    const Quat r = rotation();
    const Vec3 s = lossyScale();
    DetachFromParent();
    parent_ = newParent;
    if (newParent != nullptr) newParent->children_.push_back(this);
    else gameObject().scene().AddRoot(*this);
    if (worldPositionStays) {
        if (newParent != nullptr) {
            localPosition_ = newParent->InverseTransformPoint(p);
            localRotation_ = glm::normalize(glm::inverse(newParent->rotation()) * r);
            // World scale 6 under a parent of scale 2 is stored as 3.
            localScale_ = SafeDivide(s, newParent->lossyScale());
        } else {
            localPosition_ = p;
            localRotation_ = r;
            localScale_ = s;
        }
    }
    MarkDirty();
    gameObject().scene().Refresh(gameObject());
}

int Transform::GetSiblingIndex() const {
    const auto& siblings = parent_ != nullptr ? parent_->children_ : gameObject().scene().roots_;
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i] == this) return static_cast<int>(i);
    return -1;
}

void Transform::SetSiblingIndex(int index) {
    auto& siblings = parent_ != nullptr ? parent_->children_ : gameObject().scene().roots_;
    // Removal comes first, so the index counts positions among the remaining siblings: moving A to
    // 2 in A, B, C gives B, C, A. Out-of-range values go to the nearest end.
    std::erase(siblings, this);
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

// Takes one name per round: "Arm/Hand" looks for Arm among the children, then Hand below it. The
// first child with a matching name is followed without trying later namesakes. An empty path
// yields null, not this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty() && current != nullptr) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* child : current->children_)
            if (child->gameObject().name == part) {
                next = child;
                break;
            }
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current == this ? nullptr : current);
}

void Transform::CollectDescendants(std::vector<Transform*>& out, bool includeSelf) {
    if (includeSelf) out.push_back(this);
    for (Transform* child : children_) child->CollectDescendants(out, true);
}

}  // namespace engine
