/*
 * Loads a JSON file in two steps: the bytes are read in chunks into one string, which is then
 * parsed through an iterator that counts the characters consumed. Both steps store to the same
 * optional progress value, reading up to one third and parsing the rest. Failures come back as a
 * LoadError, and the text stays beside the tree so that later errors about a value can be given a
 * line and column.
 */
#include "engine/content/json_document.h"

#include <fstream>
#include <iterator>

#include "engine/content/json_position.h"

namespace engine {
namespace {

constexpr float kReadShare = 1.0f / 3.0f;  // of the progress, for reading the bytes
constexpr std::size_t kChunk = 64 * 1024;  // bytes between progress updates

// Reports how far the parser has read. The parser pulls one character at a time
// through this iterator, so the count is exact.
class CountingIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator() = default;
    CountingIterator(const char* begin, const char* at, std::size_t size, std::atomic<float>* progress)
        : begin_(begin), at_(at), size_(size), progress_(progress) {}

    reference operator*() const { return *at_; }
    CountingIterator& operator++() {
        ++at_;
        const auto done = static_cast<std::size_t>(at_ - begin_);
        // Storing only at whole chunks keeps the atomic write out of most steps. In a text of
        // three chunks, the first update gives 1/3 + 2/3 * 1/3, about 0.56.
        if (progress_ != nullptr && done % kChunk == 0)
            progress_->store(kReadShare + (1 - kReadShare) * static_cast<float>(done) / static_cast<float>(size_));
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator old = *this;
        ++*this;
        return old;
    }
    // Compares positions alone, which is enough because both iterators of a parse run over the
    // same text.
    friend bool operator==(const CountingIterator& a, const CountingIterator& b) { return a.at_ == b.at_; }

private:
    const char* begin_ = nullptr;
    const char* at_ = nullptr;
    std::size_t size_ = 1;
    std::atomic<float>* progress_ = nullptr;
};

// nlohmann's message is "[json.exception.parse_error.101] parse error at line 3,
// column 5: syntax error ..."; the position is reported separately, so keep the rest.
std::string ParseErrorDetail(const std::string& what) {
    const std::size_t column = what.find("column ");
    const std::size_t colon = what.find(": ", column == std::string::npos ? 0 : column);
    return colon == std::string::npos ? what : what.substr(colon + 2);
}

}  // namespace

LoadError JsonDocument::ErrorAt(std::string pointer, std::string message) const {
    // Computed in its own statement because the pointer is moved into the result below.
    const TextPosition p = PositionOfOffset(text, OffsetOfPointer(text, pointer));
    return LoadError{file, p.line, p.column, std::move(pointer), std::move(message)};
}

Result<JsonDocument> ReadJsonFile(const std::filesystem::path& file, std::atomic<float>* progress) {
    const std::string shown = file.string();
    // Binary mode keeps line endings untranslated, so the bytes read can match the file size that
    // the loop counts towards.
    std::ifstream in(file, std::ios::binary);
    if (!in) return LoadError{shown, 0, 0, "", "cannot open the file"};
    std::error_code ec;
    const auto size = static_cast<std::size_t>(std::filesystem::file_size(file, ec));
    if (ec) return LoadError{shown, 0, 0, "", "cannot read the file size: " + ec.message()};
    std::string text(size, '\0');
    std::size_t done = 0;
    while (done < size) {
        const std::size_t n = std::min(kChunk, size - done);
        in.read(text.data() + done, static_cast<std::streamsize>(n));
        // A file that shrank after its size was taken gives no more bytes; leaving here avoids an
        // endless loop, and the size comparison below reports it.
        if (in.gcount() <= 0) break;
        done += static_cast<std::size_t>(in.gcount());
        if (progress != nullptr) progress->store(kReadShare * static_cast<float>(done) / static_cast<float>(size));
    }
    if (done != size) return LoadError{shown, 0, 0, "", "the file ended early while reading it"};
    return ParseJson(shown, std::move(text), progress);
}

Result<JsonDocument> ParseJson(std::string file, std::string text, std::atomic<float>* progress) {
    JsonDocument doc;
    doc.file = std::move(file);
    doc.text = std::move(text);
    // Taken after the text has moved into doc, since the iterators point into that string; it must
    // not change while the parser runs.
    const char* begin = doc.text.data();
    const std::size_t size = doc.text.size() > 0 ? doc.text.size() : 1;
    try {
        doc.root = nlohmann::json::parse(CountingIterator(begin, begin, size, progress),
                                         CountingIterator(begin, begin + doc.text.size(), size, progress), nullptr,
                                         /*allow_exceptions=*/true, /*ignore_comments=*/true);
    } catch (const nlohmann::json::parse_error& e) {
        // The byte count is one past the character that stopped the parser.
        const std::size_t at = e.byte > 0 ? e.byte - 1 : 0;
        const TextPosition p = PositionOfOffset(doc.text, at);
        return LoadError{doc.file, p.line, p.column, "", "JSON syntax error: " + ParseErrorDetail(e.what())};
    }
    // Chunk updates rarely fall on the last byte, so the end value is stored explicitly. A failed
    // parse returns earlier and leaves progress where it stood.
    if (progress != nullptr) progress->store(1);
    return doc;
}

}  // namespace engine
