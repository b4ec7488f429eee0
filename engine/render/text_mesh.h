#pragma once
// TextMesh: text in the 3D world (names and places over racers, signs). It builds a
// mesh of one quad per character in its object's XY plane, readable from the -Z side
// (a camera looking along +Z at it), and draws it through a MeshFilter and MeshRenderer
// on the same object, which it adds when they are missing. The renderer gets the
// font's material unless it already has one; the text colour goes into the vertex
// colours.
//
// Size: one em (the font's full height) is characterSize × fontSize / 10 metres, with
// fontSize 0 read as 10, so that the defaults give text one metre high.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/types.h"
#include "engine/render/color32.h"
#include "engine/render/font.h"
#include "engine/render/mesh.h"

namespace engine {

class TextMesh final : public Component {
    ENGINE_COMPONENT(TextMesh)
public:
    // Which point of the text block sits at the object's origin.
    enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
    friend constexpr auto EnumNames(TextAnchor) {
        return std::to_array<std::string_view>(
            {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"});
    }
    // How the lines of a text of several lines line up with each other.
    enum class TextAlignment { Left, Center, Right };
    friend constexpr auto EnumNames(TextAlignment) { return std::to_array<std::string_view>({"Left", "Center", "Right"}); }

    TextMesh() = default;
    TextMesh(const TextMesh& other);

    // UTF-8; '\n' starts a new line.
    const std::string& text() const { return text_; }
    void SetText(std::string_view text);
    int fontSize() const { return fontSize_; }
    void SetFontSize(int size);
    float characterSize() const { return characterSize_; }
    void SetCharacterSize(float size);
    TextAnchor anchor() const { return anchor_; }
    void SetAnchor(TextAnchor anchor);
    TextAlignment alignment() const { return alignment_; }
    void SetAlignment(TextAlignment alignment);
    Color color() const { return color_; }
    void SetColor(Color color);
    float lineSpacing() const { return lineSpacing_; }  // multiple of the font's line height
    void SetLineSpacing(float spacing);
    // Null until the object wakes (then the default font), or when no font can be read.
    const std::shared_ptr<Font>& font() const { return *font_; }
    void SetFont(std::shared_ptr<Font> font);

    // The generated mesh (null before the object wakes).
    const Mesh* mesh() const { return mesh_->get(); }

    void Reflect(FieldVisitor& v) override;
    void Awake() override;

private:
    void Rebuild();

    std::string text_;
    int fontSize_ = 0;
    float characterSize_ = 1;
    TextAnchor anchor_ = TextAnchor::UpperLeft;
    TextAlignment alignment_ = TextAlignment::Left;
    Color color_{1, 1, 1, 1};
    float lineSpacing_ = 1;

    RuntimeOnly<std::shared_ptr<Font>> font_;
    RuntimeOnly<std::shared_ptr<Mesh>> mesh_;
    struct Buffers {
        std::vector<Vec3> positions, normals;
        std::vector<Color32> colors;
        std::vector<Vec2> uvs;
        std::vector<int> triangles;
        std::vector<char32_t> characters;
    };
    RuntimeOnly<Buffers> buffers_;
};

}  // namespace engine
