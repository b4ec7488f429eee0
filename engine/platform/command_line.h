#pragma once
// A small command-line parser: declared options, "--name value" or "--name=value",
// typed reads with messages that name the flag. Unknown flags and bad values are
// errors, never silently ignored.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class CommandLine {
public:
    enum class Kind { Switch, Integer, Number, Text };
    struct Option {
        std::string name;  // without the leading "--"
        Kind kind;
        std::string valueName;  // shown in the usage text, e.g. "N"
        std::string help;
    };

    explicit CommandLine(std::vector<Option> options) : options_(std::move(options)) {}

    // False with error() set when an argument is unknown, repeated or lacks its value,
    // or a value does not read as its kind.
    bool Parse(int argc, const char* const* argv);
    const std::string& error() const { return error_; }

    bool Has(std::string_view name) const;
    std::optional<std::string> Text(std::string_view name) const;
    std::optional<long> Integer(std::string_view name) const;
    std::optional<double> Number(std::string_view name) const;

    std::string Usage(std::string_view program) const;

private:
    const Option* Find(std::string_view name) const;
    std::vector<Option> options_;
    std::vector<std::pair<std::string, std::string>> values_;
    std::string error_;
};

}  // namespace engine
