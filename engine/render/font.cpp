/*
 * Turns a TrueType file into a glyph atlas texture, a text material and metrics in ems. Load packs
 * both character ranges into the first atlas size that holds them, converts each packed quad to em
 * units and bottom-up texture coordinates, then copies the coverage into the atlas's alpha.
 * Default keeps one shared result for the whole process, and Find maps a character to its entry in
 * the glyph table that Load filled.
 */
#include "engine/render/font.h"

#include <fstream>
#include <iterator>

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/render/texture2d.h"

namespace engine {
namespace {

// Rasterising height: big enough for text that fills a good part of a 720-line screen,
// small enough that the atlas of both ranges fits 1024 × 512.
constexpr float kPixelHeight = 48;
// Empty texels between packed glyphs, so that linear filtering at a glyph's edge does not pick up
// its neighbour.
constexpr int kPadding = 2;
struct Range {
    int first, count;
};
// Codes 32..126 and 160..255. Find repeats these bounds, so the two must change together.
constexpr Range kRanges[] = {{32, 95}, {160, 96}};
constexpr int kAtlasSizes[][2] = {{512, 512}, {1024, 512}, {1024, 1024}, {2048, 1024}};

}  // namespace

Result<std::shared_ptr<Font>> Font::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return LoadError{file.string(), 0, 0, "", "cannot open the font file (is fonts-dejavu-core installed?)"};
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // stb keeps pointers into bytes rather than a copy, so bytes has to outlive info.
    stbtt_fontinfo info;
    if (bytes.empty() || stbtt_InitFont(&info, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0)) == 0)
        return LoadError{file.string(), 0, 0, "", "not a TrueType font"};

    // Indexed by character code: each range writes at its own first code, so 'A' lands in entry 65
    // and the loop below can look glyphs up by code.
    std::vector<stbtt_packedchar> packed(256);
    std::vector<unsigned char> bitmap;
    int width = 0, height = 0;
    for (const auto& size : kAtlasSizes) {
        width = size[0];
        height = size[1];
        bitmap.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        stbtt_pack_context pack;
        if (stbtt_PackBegin(&pack, bitmap.data(), width, height, 0, kPadding, nullptr) == 0) continue;
        stbtt_pack_range ranges[2];
        for (int i = 0; i < 2; ++i) {
            ranges[i] = {};
            ranges[i].font_size = kPixelHeight;
            ranges[i].first_unicode_codepoint_in_range = kRanges[i].first;
            ranges[i].num_chars = kRanges[i].count;
            ranges[i].chardata_for_range = packed.data() + kRanges[i].first;
        }
        const int ok = stbtt_PackFontRanges(&pack, bytes.data(), 0, ranges, 2);
        stbtt_PackEnd(&pack);
        if (ok != 0) break;
        // Zero marks this size as too small; if it is still zero after the last size, nothing
        // fitted.
        width = 0;
    }
    if (width == 0) return LoadError{file.string(), 0, 0, "", "the glyphs do not fit the largest atlas"};

    auto font = std::shared_ptr<Font>(new Font);
    font->name_ = file.stem().string();
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    // The scale makes ascent minus descent kPixelHeight pixels tall, so dividing by it makes that
    // span 1 em. With ascent 1900 and descent -500, a unit is 1/2400 em, giving about 0.79 and
    // -0.21.
    const float emPerUnit = stbtt_ScaleForPixelHeight(&info, kPixelHeight) / kPixelHeight;
    font->ascent_ = static_cast<float>(ascent) * emPerUnit;
    font->descent_ = static_cast<float>(descent) * emPerUnit;
    font->lineGap_ = static_cast<float>(gap) * emPerUnit;

    font->glyphs_.resize(256);
    for (const Range& r : kRanges)
        for (int c = r.first; c < r.first + r.count; ++c) {
            // The pen starts at 0 for each glyph, so the quad comes out relative to it and x ends
            // up as the advance.
            float x = 0, y = 0;
            stbtt_aligned_quad q;
            stbtt_GetPackedQuad(packed.data(), width, height, c, &x, &y, &q, 0);
            Glyph& g = font->glyphs_[static_cast<std::size_t>(c)];
            // stb counts y down from the baseline and t down from the atlas top.
            g.min = Vec2(q.x0, -q.y1) / kPixelHeight;
            g.max = Vec2(q.x1, -q.y0) / kPixelHeight;
            g.uvMin = {q.s0, 1 - q.t1};
            g.uvMax = {q.s1, 1 - q.t0};
            g.advance = x / kPixelHeight;
        }

    // White everywhere; the coverage goes to alpha. Row 0 of a texture is the bottom.
    auto atlas = std::make_shared<Texture2D>(width, height);
    atlas->name = font->name_ + " atlas";
    atlas->wrapMode = TextureWrapMode::Clamp;
    atlas->filterMode = FilterMode::Trilinear;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            atlas->SetPixel(x, height - 1 - y, {255, 255, 255, bitmap[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]});
    atlas->Apply();
    font->atlas_ = atlas;
    font->material_ = std::make_shared<Material>(Shader::Find("Unlit/Text"));
    font->material_->name = font->name_;
    font->material_->SetMainTexture(atlas);
    return font;
}

std::shared_ptr<Font> Font::Default() {
    // The pointer is never freed, so the font is not destroyed during static destruction. A failed
    // load is kept as well: later calls return the same null without trying again.
    static auto* font = [] {
        Result<std::shared_ptr<Font>> loaded = Load(kDefaultFile);
        if (!loaded) Log::Error(loaded.error->ToString() + "; 3D text is not drawn");
        return new std::shared_ptr<Font>(loaded.value);
    }();
    return *font;
}

const Font::Glyph& Font::Find(char32_t c) const {
    const bool inAtlas = (c >= 32 && c < 127) || (c >= 160 && c < 256);
    return glyphs_[inAtlas ? static_cast<std::size_t>(c) : static_cast<std::size_t>('?')];
}

}  // namespace engine
