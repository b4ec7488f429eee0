// Shaders by name, material properties, and renderers' own material copies.

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/render/texture2d.h"
#include "tests/engine/render/render_test_support.h"

namespace engine::render_test {
namespace {

// Covers the path from a shader's name to the values a renderer uses. The first test checks the
// table of built-in shaders, the second how a material layers its own values over its shader's
// defaults, and the third when a renderer stops sharing a material and gets its own copy. Nothing
// is drawn, so no window or GL context is needed.
TEST(Shader, TheBuiltInShadersAreFoundByNameWithTheirQueuesAndBlending) {
    struct Case {
        const char* name;
        int queue;
        Shader::Blend blend;
        bool lit;
    };
    const Case cases[] = {
        {"Standard", 2000, Shader::Blend::Opaque, true},
        {"Diffuse", 2000, Shader::Blend::Opaque, true},
        {"Unlit/Color", 2000, Shader::Blend::Opaque, false},
        {"Unlit/Texture", 2000, Shader::Blend::Opaque, false},
        {"Transparent/Diffuse", 3000, Shader::Blend::AlphaBlend, true},
        {"Particles/Alpha Blended", 3000, Shader::Blend::AlphaBlend, false},
        {"Particles/Additive", 3000, Shader::Blend::Additive, false},
        {"Unlit/Text", 3000, Shader::Blend::AlphaBlend, false},
        {"FX/MirrorReflection", 2000, Shader::Blend::Opaque, true},
        {"Skybox/Procedural", 1000, Shader::Blend::Opaque, false},
    };
    // Ties the list to the table above: a shader added to the engine needs a row here too.
    EXPECT_EQ(Shader::All().size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Shader* s = Shader::Find(c.name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->name(), c.name);
        EXPECT_EQ(s->renderQueue(), c.queue);
        EXPECT_EQ(s->blend(), c.blend);
        EXPECT_EQ(s->Has(Shader::kLit), c.lit);
    }
    // The trailing space matters: names match exactly and are not trimmed.
    EXPECT_EQ(Shader::Find("Transparent/Diffuse "), nullptr);
    EXPECT_TRUE(Shader::Find("FX/MirrorReflection")->HasProperty("_ReflectionTex"));
    EXPECT_FALSE(Shader::Find("Standard")->HasProperty("_ReflectionTex"));
}

TEST(Material, UnsetPropertiesReadAsTheShadersDefaultsAndSetOnesAsSet) {
    Material m(Shader::Find("Standard"));
    EXPECT_EQ(m.color(), (Color{1, 1, 1, 1}));
    EXPECT_FLOAT_EQ(m.GetFloat("_Glossiness"), 0.5f);
    EXPECT_EQ(m.mainTextureScale(), Vec2(1, 1));
    EXPECT_EQ(m.mainTexture(), nullptr);

    // Only growth is checked below, not by how much, so a setter is free to raise the version more
    // than once.
    const uint64_t before = m.version();
    m.SetColor({0.2f, 0.4f, 0.6f, 0.3f});
    m.SetFloat("_Glossiness", 0.9f);
    m.SetMainTextureScale({4, 40});
    m.SetMainTextureOffset({0.5f, 0});
    auto texture = std::make_shared<Texture2D>(2, 2);
    m.SetTexture("_MainTex", texture);
    EXPECT_GT(m.version(), before);
    EXPECT_EQ(m.GetColor("_Color"), (Color{0.2f, 0.4f, 0.6f, 0.3f}));
    EXPECT_FLOAT_EQ(m.GetFloat("_Glossiness"), 0.9f);
    // Scale and offset share one vector: x and y hold the scale (4, 40), z and w the offset (0.5,
    // 0).
    EXPECT_EQ(m.GetVector("_MainTex_ST"), Vec4(4, 40, 0.5f, 0));
    EXPECT_EQ(m.mainTexture(), texture);

    // A new shader keeps the values; the queue follows the shader unless set.
    m.SetShader(Shader::Find("Transparent/Diffuse"));
    EXPECT_EQ(m.color().a, 0.3f);
    EXPECT_EQ(m.renderQueue(), 3000);
    // A queue set on the material wins over the shader's 3000 from here on.
    m.SetRenderQueue(2450);
    EXPECT_EQ(m.renderQueue(), 2450);
    LogCapture log;
    // A null shader is refused: the material keeps the one it had and logs a single entry.
    m.SetShader(nullptr);
    EXPECT_EQ(m.shader().name(), "Transparent/Diffuse");
    EXPECT_EQ(log.Entries().size(), 1u);
}

TEST(Material, ARenderersOwnMaterialIsACopyMadeOnceAndTheSharedOneStaysAsItWas) {
    World world;
    auto shared = MakeMaterial("Diffuse", {1, 0, 0, 1});
    shared->name = "Paint";
    MeshRenderer& a = AddMesh(world, MeshPrimitives::Cube(), shared, {0, 0, 0}, "A");
    MeshRenderer& b = AddMesh(world, MeshPrimitives::Cube(), shared, {0, 0, 0}, "B");

    // The first call makes the copy and puts it in place of the shared material on this renderer.
    // Later calls return the same pointer, so changes made through it add up.
    Material* own = a.material();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(a.material(), own);
    EXPECT_NE(own, shared.get());
    EXPECT_EQ(own->name, "Paint (Instance)");
    own->SetShader(Shader::Find("Transparent/Diffuse"));
    own->SetColor({1, 0, 0, 0.3f});
    EXPECT_EQ(shared->shader().name(), "Diffuse");
    EXPECT_EQ(shared->color().a, 1.0f);
    // The second renderer still holds the original, untouched by the first one's copy.
    EXPECT_EQ(b.sharedMaterial(), shared);

    // A copy of the object shares the instance until it asks for its own.
    GameObject& copy = world.activeScene().Instantiate(a.gameObject());
    // Checked before material() is called on the copy, because that call replaces the instance it
    // shares with one of its own.
    EXPECT_EQ(copy.GetComponent<MeshRenderer>()->sharedMaterial().get(), own);
    EXPECT_NE(copy.GetComponent<MeshRenderer>()->material(), own);
}

}  // namespace
}  // namespace engine::render_test
