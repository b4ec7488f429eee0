#include "engine/content/load_result.h"

namespace engine {

std::string LoadError::ToString() const {
    std::string out = file;
    if (line > 0) {
        out += ":" + std::to_string(line);
        if (column > 0) out += ":" + std::to_string(column);
    }
    if (!out.empty()) out += ": ";
    out += message;
    if (!pointer.empty()) out += " [" + pointer + "]";
    return out;
}

}  // namespace engine
