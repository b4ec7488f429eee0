// The layout of 3D text: size, anchor, alignment, lines, colour, and what a template copy gets.

#include <gtest/gtest.h>

#include "engine/render/font.h"
#include "engine/render/text_mesh.h"
#include "tests/engine/render/render_test_support.h"

namespace engine::render_test {
namespace {

class TextLayout : public ::testing::Test {
protected:
    void SetUp() override {
        if (Font::Default() == nullptr) GTEST_SKIP() << "no " << Font::kDefaultFile << " on this machine (install fonts-dejavu-core)";
    }
    TextMesh& Text(std::string_view text, TextMesh::TextAnchor anchor = TextMesh::TextAnchor::UpperLeft) {
        auto& t = world.activeScene().CreateGameObject("Label").AddComponent<TextMesh>();
        t.SetAnchor(anchor);
        t.SetText(text);
        return t;
    }
    World world;
};

TEST_F(TextLayout, TheAnchorPutsThatPointOfTheTextBlockAtTheOrigin) {
    const TextMesh& upperLeft = Text("Racer", TextMesh::TextAnchor::UpperLeft);
    const Bounds a = upperLeft.mesh()->bounds();
    EXPECT_NEAR(a.min().x, 0, 0.1f);  // the first glyph's side bearing
    EXPECT_LT(a.max().y, 0.01f);
    EXPECT_GT(a.max().y, -0.3f);

    const Bounds c = Text("Racer", TextMesh::TextAnchor::MiddleCenter).mesh()->bounds();
    EXPECT_NEAR(c.center.x, 0, 0.05f);
    EXPECT_NEAR(c.size().x, a.size().x, 1e-4f);

    const Bounds r = Text("Racer", TextMesh::TextAnchor::LowerRight).mesh()->bounds();
    EXPECT_NEAR(r.max().x, 0, 0.1f);
    EXPECT_GT(r.min().y, -0.01f);
}

TEST_F(TextLayout, SizeFollowsCharacterSizeAndFontSize) {
    TextMesh& t = Text("Ag");
    const float height = t.mesh()->bounds().size().y;
    // The defaults make one em a metre: "Ag" spans most of it, ascender to descender.
    EXPECT_GT(height, 0.7f);
    EXPECT_LT(height, 1.05f);
    t.SetCharacterSize(0.5f);
    EXPECT_NEAR(t.mesh()->bounds().size().y, height * 0.5f, 1e-4f);
    t.SetFontSize(40);
    EXPECT_NEAR(t.mesh()->bounds().size().y, height * 2.0f, 1e-4f);
}

TEST_F(TextLayout, LinesStackDownwardsAndAlignAgainstEachOther) {
    // Capitals and digits only: no descenders, so the bottoms are the baselines.
    TextMesh& t = Text("1ST\nLONG LINE");
    const Font& font = *t.font();
    const Bounds two = t.mesh()->bounds();
    t.SetText("1ST");
    const Bounds one = t.mesh()->bounds();
    EXPECT_NEAR(two.min().y, one.min().y - font.lineHeight(), 0.05f);

    // Centred lines: the short line's glyphs sit around the middle of the long one.
    t.SetText("ab\nabcdefghij");
    t.SetAlignment(TextMesh::TextAlignment::Center);
    const auto& v = t.mesh()->vertices();
    const float longMiddle = t.mesh()->bounds().center.x;
    const float firstLineMiddle = (v[0].x + v[7].x) * 0.5f;  // "ab": quads 0 and 1
    EXPECT_NEAR(firstLineMiddle, longMiddle, 0.1f);
}

TEST_F(TextLayout, TheColourGoesIntoTheVertexColoursAndEmptyTextHasNoQuads) {
    TextMesh& t = Text("12");
    t.SetColor({1, 0, 0, 1});
    ASSERT_EQ(t.mesh()->vertexCount(), 8);
    for (Color32 c : t.mesh()->colors()) EXPECT_EQ(c, (Color32{255, 0, 0, 255}));
    t.SetText(" ");
    EXPECT_EQ(t.mesh()->vertexCount(), 0);
    t.SetText("\xE2\x82\xAC");  // a euro sign, outside the atlas: drawn as '?'
    EXPECT_EQ(t.mesh()->vertexCount(), 4);
}

TEST_F(TextLayout, ItAddsItsRendererWithTheFontMaterialAndACopyGetsItsOwnMesh) {
    TextMesh& t = Text("P1");
    const MeshRenderer* renderer = t.GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->sharedMaterial(), t.font()->material());
    EXPECT_EQ(renderer->sharedMaterial()->shader().name(), "Unlit/Text");
    GameObject& copy = world.activeScene().Instantiate(t.gameObject());
    auto* other = copy.GetComponent<TextMesh>();
    other->SetText("P2");
    EXPECT_NE(other->mesh(), t.mesh());
    EXPECT_EQ(copy.GetComponent<MeshFilter>()->sharedMesh().get(), other->mesh());
    EXPECT_EQ(t.text(), "P1");
    EXPECT_EQ(t.mesh()->vertexCount(), 8);
}

}  // namespace
}  // namespace engine::render_test
