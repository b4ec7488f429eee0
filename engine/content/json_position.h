#pragma once
// Where a value sits in a JSON text, found after the fact: loading keeps no positions
// (it costs nothing on success), and only when a value turns out to be wrong is the
// text scanned once more to turn its JSON pointer into a line and column.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

struct TextPosition {
    int line = 1;    // 1-based
    int column = 1;  // 1-based, in bytes
};

// The position of the character at a byte offset.
TextPosition PositionOfOffset(std::string_view text, std::size_t offset);

// The byte offset of the value a JSON pointer names in an already validated text (for
// an object member, the offset of its key). When the pointer goes further than the
// text, the offset of the deepest value that does exist. Understands // and /* */
// comments, as the loaders accept them.
std::size_t OffsetOfPointer(std::string_view text, std::string_view pointer);

// One pointer token with '~' and '/' escaped, to append after a '/'.
std::string EscapePointerToken(std::string_view token);

}  // namespace engine
