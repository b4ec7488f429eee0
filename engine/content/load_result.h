#pragma once
// The outcome of reading content: a value, or an error that names the file, the
// place in it and what is wrong. Content code never lets an exception out; every
// loader returns one of these and the caller decides what to skip.

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace engine {

struct LoadError {
    std::string file;     // as the loader was given it
    int line = 0;         // 1-based; 0 when the error is about the file as a whole
    int column = 0;       // 1-based byte column
    std::string pointer;  // JSON pointer of the offending value ("/objects/3/components/1/totalLaps")
    std::string message;  // what is wrong, naming the object and field

    // "file:line:column: message [pointer]", leaving out the parts that are empty.
    std::string ToString() const;
};

template <class T = std::monostate>
struct [[nodiscard]] Result {
    Result() = default;
    Result(T v) : value(std::move(v)) {}
    Result(LoadError e) : error(std::move(e)) {}

    T value{};
    std::optional<LoadError> error;

    bool ok() const { return !error.has_value(); }
    explicit operator bool() const { return ok(); }
};

}  // namespace engine
