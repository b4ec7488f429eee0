#include "engine/content/async_operation.h"

#include <algorithm>

namespace engine {

float AsyncOperation::progress() const {
    if (done_ && !error_) return 1;
    if (document_) return kParsedProgress;
    // The worker marks the whole file parsed a moment before it hands its result over:
    // the parsed mark waits for the frame that takes the result in, so that a scene shown
    // as parsed is one the next frame can activate.
    constexpr float kLastBeforeParsed = 0.999f;
    return std::min(std::clamp(parsed_->load(), 0.0f, 1.0f), kLastBeforeParsed) * kParsedProgress;
}

}  // namespace engine
