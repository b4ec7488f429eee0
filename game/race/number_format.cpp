/*
 * Rounds first, then groups the digits without their sign, so a minus never shifts the commas.
 */
#include "game/race/number_format.h"

#include <cmath>
#include <fmt/format.h>

namespace Velrun {

std::string FormatN0(double value) {
    const double rounded = std::round(value);
    std::string digits = fmt::format("{:.0f}", std::fabs(rounded));
    for (std::ptrdiff_t at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), 1, ',');
    // -0.4 rounds to zero and gives "0", not "-0".
    return rounded < 0 ? "-" + digits : digits;
}

}  // namespace Velrun
