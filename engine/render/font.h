#pragma once
// Font: a TrueType font rasterised once into a glyph atlas (printable ASCII and
// Latin-1), for TextMesh. Glyph metrics are in ems: one em is the font's height from
// the lowest descender to the highest ascender; y runs up from the baseline.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/load_result.h"
#include "engine/math/types.h"

namespace engine {

class Material;
class Texture2D;

class Font {
public:
    // DejaVu Sans from the fonts-dejavu-core package.
    static constexpr const char* kDefaultFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    struct Glyph {
        Vec2 min{0}, max{0};      // the glyph's quad relative to the pen on the baseline, em
        Vec2 uvMin{0}, uvMax{0};  // its place in the atlas
        float advance = 0;        // how far the pen moves on, em
    };

    // A missing or unreadable file, or one that is not a TrueType font, is an error naming it.
    static Result<std::shared_ptr<Font>> Load(const std::filesystem::path& file);
    // kDefaultFile, loaded on first use; null when it cannot be read (logged once).
    static std::shared_ptr<Font> Default();

    const std::string& name() const { return name_; }
    // The glyph of a character; characters outside the atlas draw as '?'.
    const Glyph& Find(char32_t c) const;
    float ascent() const { return ascent_; }    // em above the baseline
    float descent() const { return descent_; }  // em below the baseline (negative)
    float lineHeight() const { return ascent_ - descent_ + lineGap_; }

    const std::shared_ptr<Texture2D>& atlas() const { return atlas_; }
    // "Unlit/Text" with the atlas; a TextMesh without its own material draws with it.
    const std::shared_ptr<Material>& material() const { return material_; }

private:
    Font() = default;
    std::string name_;
    std::vector<Glyph> glyphs_;  // by character code, 0..255
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;
    std::shared_ptr<Texture2D> atlas_;
    std::shared_ptr<Material> material_;
};

}  // namespace engine
