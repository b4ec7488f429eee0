/*
 * Turns a string into a mesh with one quad per visible glyph, flat in the object's XY plane and
 * facing -Z. Awake creates the mesh and attaches it to a filter and a renderer. The setters store
 * a value and call Rebuild, which does nothing before that mesh exists, so earlier settings take
 * effect in Awake. Rebuild decodes the text, measures its lines, then lays out the glyphs and
 * scales them as the vertices are written.
 */
#include "engine/render/text_mesh.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"

namespace engine {
namespace {

// Decodes UTF-8; a malformed byte reads as '?' so that broken text still shows.
void Decode(std::string_view text, std::vector<char32_t>& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits tell how many bytes follow: 0xC3 >> 5 is 6, so one. A
        // continuation byte in lead position matches no pattern and gives -1.
        const int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        // Also catches a sequence cut off by the end of the text, so the loop below can't read
        // past it.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size()) {
            out.push_back(U'?');
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte: 5, 4 or 3 of them for 1, 2 or 3 following
        // bytes. For C3 A9 that is 3, then 3 × 64 + 41 = 233, which is é.
        char32_t c = extra == 0 ? b : (b & (0x3F >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto cont = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            ok = ok && (cont >> 6) == 0x2;
            c = (c << 6) | (cont & 0x3F);
        }
        out.push_back(ok ? c : U'?');
        // After a bad sequence only the lead byte is skipped, so the bytes C3 41 read as '?' and
        // 'A' and the letter isn't lost.
        i += ok ? static_cast<std::size_t>(extra) + 1 : 1;
    }
}

}  // namespace

// Copies the settings but not the mesh or buffers: Awake makes a mesh for each component, and with
// a shared one each rebuild would overwrite the other's text.
TextMesh::TextMesh(const TextMesh& other)
    : Component(other), text_(other.text_), fontSize_(other.fontSize_), characterSize_(other.characterSize_), anchor_(other.anchor_),
      alignment_(other.alignment_), color_(other.color_), lineSpacing_(other.lineSpacing_) {}

void TextMesh::SetText(std::string_view text) {
    // Setting the same text every frame costs a comparison, not a new layout; the other value
    // setters do likewise.
    if (text == text_) return;
    text_.assign(text);
    Rebuild();
}

void TextMesh::SetFontSize(int size) {
    if (size == fontSize_) return;
    fontSize_ = size;
    Rebuild();
}

void TextMesh::SetCharacterSize(float size) {
    if (size == characterSize_) return;
    characterSize_ = size;
    Rebuild();
}

void TextMesh::SetAnchor(TextAnchor anchor) {
    if (anchor == anchor_) return;
    anchor_ = anchor;
    Rebuild();
}

void TextMesh::SetAlignment(TextAlignment alignment) {
    if (alignment == alignment_) return;
    alignment_ = alignment;
    Rebuild();
}

void TextMesh::SetColor(Color color) {
    if (color == color_) return;
    color_ = color;
    Rebuild();
}

void TextMesh::SetLineSpacing(float spacing) {
    if (spacing == lineSpacing_) return;
    lineSpacing_ = spacing;
    Rebuild();
}

void TextMesh::SetFont(std::shared_ptr<Font> font) {
    *font_ = std::move(font);
    // A renderer that already has a material keeps it.
    if (auto* r = GetComponent<MeshRenderer>(); r != nullptr && *font_ && !r->sharedMaterial()) r->SetSharedMaterial((*font_)->material());
    Rebuild();
}

// Fields are visited directly, without the setters, so nothing is rebuilt here; Awake lays out
// whatever was loaded before it.
void TextMesh::Reflect(FieldVisitor& v) {
    Field(v, "text", text_);
    Field(v, "fontSize", fontSize_);
    Field(v, "characterSize", characterSize_);
    Field(v, "anchor", anchor_);
    Field(v, "alignment", alignment_);
    Field(v, "color", color_);
    Field(v, "lineSpacing", lineSpacing_);
}

void TextMesh::Awake() {
    if (!*font_) *font_ = Font::Default();
    *mesh_ = std::make_shared<Mesh>(gameObject().name + " text");
    auto* filter = GetComponent<MeshFilter>();
    if (filter == nullptr) filter = &gameObject().AddComponent<MeshFilter>();
    filter->SetSharedMesh(*mesh_);
    auto* renderer = GetComponent<MeshRenderer>();
    if (renderer == nullptr) renderer = &gameObject().AddComponent<MeshRenderer>();
    if (!renderer->sharedMaterial() && *font_) renderer->SetSharedMaterial((*font_)->material());
    renderer->shadowCastingMode = MeshRenderer::ShadowCastingMode::Off;
    renderer->receiveShadows = false;
    Rebuild();
}

void TextMesh::Rebuild() {
    Mesh* mesh = mesh_->get();
    if (mesh == nullptr) return;  // not awake yet: Awake builds it
    // Clearing keeps the vectors' capacity, so repeated rebuilds of similar length need few
    // allocations.
    Buffers& b = *buffers_;
    b.positions.clear();
    b.normals.clear();
    b.colors.clear();
    b.uvs.clear();
    b.triangles.clear();
    const Font* font = font_->get();
    if (font == nullptr) {
        // Empties the mesh so that text from an earlier rebuild doesn't stay visible.
        mesh->Clear();
        return;
    }
    Decode(text_, b.characters);
    // Layout runs in the font's own units and this factor scales the finished corners. Character
    // size 0.5 at font size 20 gives 1; a font size of 0 or less counts as 10, leaving just the
    // character size.
    const float em = characterSize_ * static_cast<float>(fontSize_ > 0 ? fontSize_ : 10) / 10.0f;
    const float lineStep = font->lineHeight() * lineSpacing_;

    // Line widths first: alignment and anchor need the block's size.
    float blockWidth = 0;
    // Starts at 1, so empty text still measures as one line, though it yields no quads.
    int lines = 1;
    {
        float width = 0;
        for (char32_t c : b.characters) {
            if (c == U'\n') {
                blockWidth = std::max(blockWidth, width);
                width = 0;
                ++lines;
            } else {
                width += font->Find(c).advance;
            }
        }
        // The last line has no newline after it to record its width.
        blockWidth = std::max(blockWidth, width);
    }
    const float blockHeight = (font->ascent() - font->descent()) + static_cast<float>(lines - 1) * lineStep;
    // Relies on the anchor values running left to right, then top to bottom. Value 5 is column 2,
    // row 1: the block's right edge lies at x = 0 and its top half a block height above y = 0.
    const int column = static_cast<int>(anchor_) % 3, row = static_cast<int>(anchor_) / 3;
    const float originX = -blockWidth * 0.5f * static_cast<float>(column);
    const float originY = blockHeight * 0.5f * static_cast<float>(row);  // the block's top edge

    const Color32 colour = ToColor32(color_);
    std::size_t lineStart = 0;
    for (int line = 0; line < lines; ++line) {
        std::size_t lineEnd = lineStart;
        float width = 0;
        while (lineEnd < b.characters.size() && b.characters[lineEnd] != U'\n') width += font->Find(b.characters[lineEnd++]).advance;
        // Alignment 0, 1 or 2 shifts the line by none, half or all of its slack: in a block 10
        // wide, a line of 6 moves by 0, 2 or 4.
        float penX = originX + (blockWidth - width) * 0.5f * static_cast<float>(alignment_);
        const float baseline = originY - font->ascent() - static_cast<float>(line) * lineStep;
        for (std::size_t i = lineStart; i < lineEnd; ++i) {
            const Font::Glyph& g = font->Find(b.characters[i]);
            // A glyph with an empty box, such as a space, adds no quad but still moves the pen.
            if (g.max.x > g.min.x && g.max.y > g.min.y) {
                // Taken before the four corners are added: the second quad starts at 4 and uses
                // triangles 4, 5, 6 and 4, 6, 7.
                const int base = static_cast<int>(b.positions.size());
                const Vec2 lo = Vec2(penX, baseline) + g.min, hi = Vec2(penX, baseline) + g.max;
                // Bottom-left, top-left, top-right, bottom-right: clockwise seen from -Z.
                b.positions.insert(b.positions.end(), {Vec3(lo.x, lo.y, 0) * em, Vec3(lo.x, hi.y, 0) * em, Vec3(hi.x, hi.y, 0) * em, Vec3(hi.x, lo.y, 0) * em});
                b.uvs.insert(b.uvs.end(), {g.uvMin, Vec2(g.uvMin.x, g.uvMax.y), g.uvMax, Vec2(g.uvMax.x, g.uvMin.y)});
                for (int k = 0; k < 4; ++k) {
                    b.normals.push_back({0, 0, -1});
                    b.colors.push_back(colour);
                }
                b.triangles.insert(b.triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
            }
            penX += g.advance;
        }
        // Steps over the newline. After a trailing one this equals the text's length, so the last
        // line is simply empty.
        lineStart = lineEnd + 1;
    }
    mesh->SetVertices(b.positions);
    mesh->SetNormals(b.normals);
    mesh->SetColors(b.colors);
    mesh->SetUVs(b.uvs);
    mesh->SetTriangles(b.triangles);
}

}  // namespace engine
