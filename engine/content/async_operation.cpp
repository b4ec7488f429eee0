#include "engine/content/async_operation.h"

#include <algorithm>

namespace engine {

float AsyncOperation::progress() const {
    if (done_ && !error_) return 1;
    return std::clamp(parsed_->load(), 0.0f, 1.0f) * kParsedProgress;
}

}  // namespace engine
