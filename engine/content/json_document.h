#pragma once
// A JSON content file read into memory: its text (kept for error positions) and the
// parsed tree. Reading and parsing touch no engine object, so they may run on a worker
// thread; everything built from the tree is built on the main thread.

#include <atomic>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/content/load_result.h"

namespace engine {

struct JsonDocument {
    std::string file;  // path shown in messages
    std::string text;
    nlohmann::json root;

    // An error about the value at a JSON pointer, with its line and column.
    LoadError ErrorAt(std::string pointer, std::string message) const;
};

// Reads and parses a file; // and /* */ comments are allowed. A syntax error names the
// line and column. When given, progress rises from 0 to 1 as the file is read (first
// third) and parsed (the rest); it is written from the reading thread.
Result<JsonDocument> ReadJsonFile(const std::filesystem::path& file, std::atomic<float>* progress = nullptr);

// Parses text already in memory; file names it in messages.
Result<JsonDocument> ParseJson(std::string file, std::string text, std::atomic<float>* progress = nullptr);

}  // namespace engine
