/*
 * Turns program arguments into name and value pairs, checked against the declared options. Parse
 * stops at the first mistake and leaves a message in error_; the typed getters then search the
 * stored pairs. Values stay as text, so Integer and Number convert again at each read, with the
 * same helpers that Parse used to check them.
 */
#include "engine/platform/command_line.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace engine {
namespace {
// The whole string must be a decimal integer that fits a long. "12x" fails because ptr stops
// before the end; an empty string, a leading space or a plus sign fails in from_chars.
bool ReadsAsInteger(const std::string& s, long& out) {
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc{} && ptr == end;
}
bool ReadsAsNumber(const std::string& s, double& out) {
    // strtod reads nothing from an empty string and leaves end at its start, which is also its
    // end, so the test below would accept it as 0.
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // isfinite turns away "inf", "nan" and values too large for a double, such as "1e999".
    return end == s.c_str() + s.size() && std::isfinite(out);
}
}  // namespace

// The pointer leads into options_, so it holds only while that vector is unchanged.
const CommandLine::Option* CommandLine::Find(std::string_view name) const {
    for (const auto& o : options_)
        if (o.name == name) return &o;
    return nullptr;
}

bool CommandLine::Parse(int argc, const char* const* argv) {
    // Each call starts afresh. After a failure, the options read before the bad one are still
    // stored.
    values_.clear();
    error_.clear();
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (!arg.starts_with("--")) {
            error_ = "unexpected argument '" + std::string(arg) + "'";
            return false;
        }
        arg.remove_prefix(2);
        // The name ends at the first '=', so "--out=a=b" gives name "out" and value "a=b". With no
        // '=', find returns npos and substr takes the whole argument.
        std::string name(arg.substr(0, arg.find('=')));
        std::optional<std::string> inlineValue;
        if (auto eq = arg.find('='); eq != std::string_view::npos) inlineValue = std::string(arg.substr(eq + 1));
        const Option* option = Find(name);
        if (option == nullptr) {
            error_ = "unknown option '--" + name + "'";
            return false;
        }
        if (Has(name)) {
            error_ = "option '--" + name + "' is given twice";
            return false;
        }
        std::string value;
        if (option->kind == Kind::Switch) {
            if (inlineValue) {
                error_ = "option '--" + name + "' takes no value";
                return false;
            }
        } else if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < argc) {
            // The next argument is taken whatever it looks like, so "-5" can be a value; advancing
            // i keeps the loop from reading it as an option.
            value = argv[++i];
        } else {
            error_ = "option '--" + name + "' needs a value (" + option->valueName + ")";
            return false;
        }
        long asInteger = 0;
        double asNumber = 0;
        if (option->kind == Kind::Integer && !ReadsAsInteger(value, asInteger)) {
            error_ = "option '--" + name + "' needs a whole number, got '" + value + "'";
            return false;
        }
        if (option->kind == Kind::Number && !ReadsAsNumber(value, asNumber)) {
            error_ = "option '--" + name + "' needs a number, got '" + value + "'";
            return false;
        }
        // A switch is stored with an empty value, so Has finds it and Text returns an empty
        // string, not nullopt.
        values_.emplace_back(name, value);
    }
    return true;
}

bool CommandLine::Has(std::string_view name) const {
    for (const auto& [n, v] : values_)
        if (n == name) return true;
    return false;
}

std::optional<std::string> CommandLine::Text(std::string_view name) const {
    for (const auto& [n, v] : values_)
        if (n == name) return v;
    return std::nullopt;
}

std::optional<long> CommandLine::Integer(std::string_view name) const {
    long out = 0;
    // Gives nullopt both for an absent option and for text that is no integer, such as "2.5" given
    // to a Number option.
    if (auto t = Text(name); t && ReadsAsInteger(*t, out)) return out;
    return std::nullopt;
}

std::optional<double> CommandLine::Number(std::string_view name) const {
    double out = 0;
    if (auto t = Text(name); t && ReadsAsNumber(*t, out)) return out;
    return std::nullopt;
}

std::string CommandLine::Usage(std::string_view program) const {
    std::string text = "usage: " + std::string(program) + " [options]\n";
    for (const auto& o : options_) {
        std::string left = "  --" + o.name + (o.valueName.empty() ? "" : " " + o.valueName);
        // Help starts at column 28: "  --seed N" has 10 characters and gets 18 spaces. A left part
        // of 28 or more gets two spaces instead.
        if (left.size() < 28) left.resize(28, ' ');
        else left += "  ";
        text += left + o.help + "\n";
    }
    return text;
}

}  // namespace engine
