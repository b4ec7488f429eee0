// Render assets named by content: material files, textures, shaders and built-in meshes.

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/content/assets.h"
#include "engine/content/resources.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_asset_loaders.h"
#include "engine/render/texture2d.h"

namespace engine {
namespace {

// Gives each test a real content folder on disk, since the loaders read files found under the
// content root.
class RenderAssets : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        root_ = std::filesystem::temp_directory_path() / ("velrun_render_assets_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_ / "Materials");
        std::filesystem::create_directories(root_ / "Textures");
        Resources::SetContentRoot(root_);
        RegisterRenderAssetLoaders();
        // The two coloured pixels lie on a diagonal, so a picture flipped on either axis while
        // being saved or loaded would fail the pixel checks.
        Image checker(2, 2);
        checker.SetPixel(0, 0, {255, 0, 0, 255});  // bottom-left
        checker.SetPixel(1, 1, {0, 0, 255, 255});  // top-right
        std::string error;
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test goes on
        // without its texture.
        ASSERT_TRUE(checker.WritePNG(root_ / "Textures" / "Checker.png", error)) << error;
    }
    void TearDown() override {
        Resources::SetContentRoot({});
        std::filesystem::remove_all(root_);
    }
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before anything loads it.
    void Write(const std::string& path, const std::string& text) { std::ofstream(root_ / path) << text; }
    std::string FileOf(const std::string& path) const { return (root_ / path).string(); }

    std::filesystem::path root_;
};

TEST_F(RenderAssets, AMaterialFileSetsItsShaderAndProperties) {
    // The file carries a comment line on purpose: material files may contain them. Assets are then
    // named relative to the content root and without the .json extension.
    Write("Materials/Road.json", R"({
        // asphalt
        "shader": "Standard",
        "color": "#808080",
        "mainTexture": "Textures/Checker.png",
        "mainTextureScale": [4, 40],
        "floats": {"_Glossiness": 0.2},
        "renderQueue": 2100
    })");
    auto road = Assets::Load<Material>("Materials/Road");
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(road->name, "Road");
    EXPECT_EQ(road->shader().name(), "Standard");
    // Hex 80 is 128, so each channel is 128 / 255, about 0.502.
    EXPECT_NEAR(road->color().r, 128 / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(road->GetFloat("_Glossiness"), 0.2f);
    EXPECT_EQ(road->mainTextureScale(), Vec2(4, 40));
    EXPECT_EQ(road->renderQueue(), 2100);
    // This cast does not check the type, but a null texture stays null and is caught by the next
    // line.
    auto texture = std::static_pointer_cast<Texture2D>(road->mainTexture());
    ASSERT_NE(texture, nullptr);
    // Row 0 is the bottom of the picture.
    EXPECT_EQ(texture->GetPixel(0, 0), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(texture->GetPixel(1, 1), (Color32{0, 0, 255, 255}));
    // Loading the same name again returns the very same object, so users of a material share it.
    EXPECT_EQ(Assets::Load<Material>("Materials/Road"), road);
}

TEST_F(RenderAssets, BrokenMaterialFilesAreErrorsNamingTheFileLineAndMember) {
    struct Case {
        const char* what;
        std::string text;
        std::string message;
    };
    const std::string file = FileOf("Materials/Bad.json");
    // Messages open with file:line:column and may end with the path of the member in brackets. In
    // the _Glossiness case 2:13 is the opening quote of that key on the second line. An empty
    // message means that only the file name is checked.
    const Case cases[] = {
        {"an unknown shader", "{\n  \"shader\": \"Toon\"\n}",
         file + ":2:3: unknown shader \"Toon\"; the shaders are \"Standard\", \"Diffuse\", \"Unlit/Color\", \"Unlit/Texture\", "
                "\"Transparent/Diffuse\", \"Particles/Alpha Blended\", \"Particles/Additive\", \"Unlit/Text\", \"FX/MirrorReflection\", "
                "\"Skybox/Procedural\" [/shader]"},
        {"no shader", "{\"color\": \"#FFFFFF\"}",
         file + ":1:1: a material needs \"shader\" naming one of \"Standard\", \"Diffuse\", \"Unlit/Color\", \"Unlit/Texture\", "
                "\"Transparent/Diffuse\", \"Particles/Alpha Blended\", \"Particles/Additive\", \"Unlit/Text\", \"FX/MirrorReflection\", "
                "\"Skybox/Procedural\""},
        {"a misspelt member", "{\"shader\": \"Diffuse\",\n \"colour\": \"#FFFFFF\"}",
         file + ":2:2: unknown member \"colour\"; a material has shader, color, mainTexture, mainTextureScale, mainTextureOffset, "
                "renderQueue, floats, colors, vectors and textures [/colour]"},
        {"a property the shader lacks", "{\"shader\": \"Diffuse\",\n \"floats\": {\"_Glossiness\": 1}}",
         file + ":2:13: shader \"Diffuse\" has no such property \"_Glossiness\" here; it has none [/floats/_Glossiness]"},
        {"a bad colour", "{\"shader\": \"Diffuse\", \"color\": \"red\"}", ""},
        {"a missing texture", "{\"shader\": \"Diffuse\", \"mainTexture\": \"Textures/Nope.png\"}", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case rewrites the same file under the same asset name, so nothing cached from an
        // earlier case may answer for it.
        Assets::ClearCache();
        Write("Materials/Bad.json", c.text);
        // Loading by type name returns a Result, which carries the error text to compare.
        Result<std::shared_ptr<void>> r = Assets::Load(Material::kAssetType, "Materials/Bad");
        ASSERT_FALSE(r.ok());
        const std::string message = r.error->ToString();
        if (!c.message.empty()) {
            EXPECT_EQ(message, c.message);
        }
        EXPECT_NE(message.find(file), std::string::npos) << message;
    }
}

TEST_F(RenderAssets, ShadersBuiltInMeshesAndSkiesAreNamedToo) {
    Result<std::shared_ptr<void>> shader = Assets::Load(Shader::kAssetType, "Transparent/Diffuse");
    ASSERT_TRUE(shader.ok());
    // The result points at the registered shader itself, not at a copy.
    EXPECT_EQ(static_cast<Shader*>(shader.value.get()), Shader::Find("Transparent/Diffuse"));
    EXPECT_FALSE(Assets::Load(Shader::kAssetType, "Nope").ok());
    // Names under builtin/ need no file; the content root holds only the two folders made in
    // SetUp.
    auto cube = Assets::Load<Mesh>("builtin/Cube");
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->vertexCount(), 24);
    EXPECT_EQ(Assets::Load<Material>("builtin/NightSky")->GetFloat("_Stars"), 1.0f);
    // Image::Load takes a full path and reports a missing file through its Result.
    Result<Image> broken = Image::Load(FileOf("Materials/Missing.png"));
    EXPECT_FALSE(broken.ok());
}

}  // namespace
}  // namespace engine
