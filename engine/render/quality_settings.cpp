/*
 * Clamps the vertical sync count to 0..2, stores it and passes it to the handler if one is set.
 */
#include "engine/render/quality_settings.h"

#include <algorithm>

namespace engine {
namespace {
std::function<void(int)>& Handler() {
    static auto* handler = new std::function<void(int)>;
    return *handler;
}
}  // namespace

void QualitySettings::SetVSyncCount(int count) {
    vSyncCount_ = std::clamp(count, 0, 2);
    if (Handler()) Handler()(vSyncCount_);
}

// The new handler is not told the count already stored; it first hears of one at the next
// SetVSyncCount.
void QualitySettings::SetVSyncHandler(std::function<void(int)> handler) { Handler() = std::move(handler); }

}  // namespace engine
