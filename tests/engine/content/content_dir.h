#pragma once
// A content root of its own for one test: a fresh directory with the files the test
// writes, removed when the test ends. Resources is pointed at it and back.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include <gtest/gtest.h>

#include "engine/content/resources.h"

namespace engine::content_test {

class ContentDir {
public:
    ContentDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velrun-content-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed for " << pattern;
        path_ = pattern;
        Resources::SetContentRoot(path_);
    }
    ~ContentDir() {
        Resources::SetContentRoot({});
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ContentDir(const ContentDir&) = delete;
    ContentDir& operator=(const ContentDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }

    // Writes a file under the root, making its folders.
    void Write(std::string_view relative, std::string_view text) const {
        const std::filesystem::path file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
    }

private:
    std::filesystem::path path_;
};

}  // namespace engine::content_test
