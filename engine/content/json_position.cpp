/*
 * Turns a JSON pointer into a byte offset, and a byte offset into a line and column. The pointer
 * is split into unescaped tokens, then a scanner walks the text with a single cursor, descending
 * one token per object or list and skipping the values in between. It relies on the text having
 * been accepted by the parser, so it checks bounds but not syntax. When a token has no match, the
 * offset of the value reached so far is the answer.
 */
#include "engine/content/json_position.h"

#include <charconv>
#include <vector>

namespace engine {
namespace {

// "/a~1b/0" gives the tokens "a/b" and "0". An empty pointer gives no tokens and so names the
// whole document, whereas "/" gives one empty token, a member whose name is empty.
std::vector<std::string> SplitPointer(std::string_view pointer) {
    std::vector<std::string> tokens;
    if (pointer.empty()) return tokens;
    std::size_t start = pointer.front() == '/' ? 1 : 0;
    // The comparison includes the end, so a trailing slash still yields its empty last token:
    // "/a/" gives "a" and "".
    while (start <= pointer.size()) {
        const std::size_t slash = pointer.find('/', start);
        const std::string_view raw = pointer.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        std::string token;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '~' && i + 1 < raw.size()) {
                token += raw[i + 1] == '1' ? '/' : '~';
                ++i;
            } else {
                token += raw[i];
            }
        }
        tokens.push_back(std::move(token));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return tokens;
}

// Walks a text that the JSON parser has already accepted, so it need not diagnose.
class Scanner {
public:
    explicit Scanner(std::string_view text) : t_(text) {}

    // In {"a": [10, 20]} the pointer "/a/1" leads to offset 11, where 20 starts. "/a" gives 1, the
    // key's opening quote, and "/a/5" gives 6, the start of the list, because the list has no such
    // item.
    std::size_t Find(const std::vector<std::string>& tokens) {
        SkipSpace();
        return FindIn(tokens, 0);
    }

private:
    // Expects the cursor on the first character of a value. That position is saved as the
    // fallback, because the search below moves the cursor on.
    std::size_t FindIn(const std::vector<std::string>& tokens, std::size_t depth) {
        const std::size_t here = i_;
        if (depth == tokens.size() || i_ >= t_.size()) return here;
        if (t_[i_] == '{') {
            // The parser keeps the last of duplicate keys, so the search does too.
            std::size_t matchKey = std::string_view::npos;
            std::size_t matchValue = 0;
            ++i_;
            for (;;) {
                SkipSpace();
                if (i_ >= t_.size() || t_[i_] == '}') break;
                const std::size_t keyAt = i_;
                const std::string key = ReadString();
                SkipSpace();
                ++i_;  // ':'
                SkipSpace();
                if (key == tokens[depth]) {
                    matchKey = keyAt;
                    matchValue = i_;
                }
                SkipValue();
                SkipSpace();
                if (i_ < t_.size() && t_[i_] == ',') ++i_;
            }
            if (matchKey == std::string_view::npos) return here;
            if (depth + 1 == tokens.size()) return matchKey;
            // The loop has run to the end of the object to find the last duplicate, so the cursor
            // must go back to the matched value before descending.
            i_ = matchValue;
            return FindIn(tokens, depth + 1);
        }
        if (t_[i_] == '[') {
            std::size_t wanted = 0;
            const std::string& token = tokens[depth];
            // A token that does not start with a number, or is too large for size_t, cannot select
            // an item, so the list itself is the deepest match.
            if (std::from_chars(token.data(), token.data() + token.size(), wanted).ec != std::errc{}) return here;
            ++i_;
            for (std::size_t index = 0;; ++index) {
                SkipSpace();
                if (i_ >= t_.size() || t_[i_] == ']') return here;
                if (index == wanted) return FindIn(tokens, depth + 1);
                SkipValue();
                SkipSpace();
                if (i_ < t_.size() && t_[i_] == ',') ++i_;
            }
        }
        return here;
    }

    void SkipSpace() {
        while (i_ < t_.size()) {
            const char c = t_[i_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++i_;
            } else if (c == '/' && i_ + 1 < t_.size() && t_[i_ + 1] == '/') {
                while (i_ < t_.size() && t_[i_] != '\n') ++i_;
            } else if (c == '/' && i_ + 1 < t_.size() && t_[i_ + 1] == '*') {
                const std::size_t end = t_.find("*/", i_ + 2);
                i_ = end == std::string_view::npos ? t_.size() : end + 2;
            } else {
                return;
            }
        }
    }

    // Decodes the common escapes; a \u escape is kept as written, which only matters
    // for keys that spell characters that way.
    std::string ReadString() {
        std::string out;
        // The cursor must be on the opening quote; it ends just past the closing one.
        ++i_;  // opening quote
        while (i_ < t_.size() && t_[i_] != '"') {
            if (t_[i_] == '\\' && i_ + 1 < t_.size()) {
                const char e = t_[i_ + 1];
                switch (e) {
                    case 'n': out += '\n'; break;
                    case 't': out += '\t'; break;
                    case 'r': out += '\r'; break;
                    case 'b': out += '\b'; break;
                    case 'f': out += '\f'; break;
                    case 'u': out += "\\u"; break;
                    default: out += e; break;
                }
                i_ += 2;
            } else {
                out += t_[i_++];
            }
        }
        ++i_;  // closing quote
        return out;
    }

    void SkipValue() {
        if (i_ >= t_.size()) return;
        const char c = t_[i_];
        if (c == '"') {
            ReadString();
        } else if (c == '{' || c == '[') {
            const char close = c == '{' ? '}' : ']';
            ++i_;
            for (;;) {
                SkipSpace();
                if (i_ >= t_.size()) return;
                if (t_[i_] == close) {
                    ++i_;
                    return;
                }
                // Keys are skipped like values, and commas and colons are stepped over, so objects
                // and lists share one loop. Strings go through ReadString, so a bracket inside
                // quotes does not close the container.
                if (t_[i_] == ',' || t_[i_] == ':') ++i_;
                else SkipValue();
            }
        } else {
            while (i_ < t_.size() && t_[i_] != ',' && t_[i_] != '}' && t_[i_] != ']' && t_[i_] != ' ' && t_[i_] != '\n' &&
                   t_[i_] != '\t' && t_[i_] != '\r' && t_[i_] != '/')
                ++i_;
        }
    }

    std::string_view t_;
    std::size_t i_ = 0;
};

}  // namespace

TextPosition PositionOfOffset(std::string_view text, std::size_t offset) {
    TextPosition p;
    if (offset > text.size()) offset = text.size();
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++p.line;
            p.column = 1;
        } else {
            ++p.column;
        }
    }
    return p;
}

std::size_t OffsetOfPointer(std::string_view text, std::string_view pointer) { return Scanner(text).Find(SplitPointer(pointer)); }

// Each input character is looked at once, so the '~' added for a slash is not escaped again:
// "a/b~" becomes "a~1b~0". SplitPointer reverses this.
std::string EscapePointerToken(std::string_view token) {
    std::string out;
    for (char c : token) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

}  // namespace engine
