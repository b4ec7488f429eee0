/*
 * Answers name and tag questions from the owning object and turns a change of the enabled switch
 * into lifecycle callbacks.
 */
#include "engine/core/component.h"

#include "engine/core/game_object.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scene.h"

namespace engine {

const std::string& Component::name() const { return gameObject_->name; }
bool Component::CompareTag(std::string_view tag) const { return gameObject_->CompareTag(tag); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Unattached, or in a scene that is not running, only the flag changes; a later refresh reads
    // it.
    if (gameObject_ != nullptr && gameObject_->scene().running()) Lifecycle::RefreshComponent(*this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_ != nullptr && gameObject_->activeInHierarchy(); }

}  // namespace engine
