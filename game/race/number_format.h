#pragma once
// Number texts of the race screens that the platform's locale must not change.

#include <string>

namespace Velrun {

// A whole number with thousands separators, halves away from zero: 12345.6 gives
// "12,346", -1234 gives "-1,234" (the pattern "N0").
std::string FormatN0(double value);

}  // namespace Velrun
