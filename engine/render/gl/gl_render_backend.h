#pragma once
// GlRenderBackend: draws through OpenGL 3.3 core or OpenGL ES 3.0 (whichever context
// is current when it is created), loaded through libepoxy. Programs are built on first
// use; meshes and textures are sent on first use and again after they change.

#include <memory>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "engine/render/gl/gl_program.h"
#include "engine/render/gl/gl_resources.h"
#include "engine/render/render_backend.h"

namespace engine {

class GlRenderBackend final : public RenderBackend {
public:
    // Null with the reason in error when no usable context is current.
    static std::unique_ptr<RenderBackend> Create(std::string& error);
    ~GlRenderBackend() override;

    std::string_view name() const override { return "gl"; }
    void BeginPass(const RenderPass& pass) override;
    void Draw(const DrawCall& call) override;
    void DrawSkybox(const Material& sky) override;
    bool ReadPixels(const RenderTexture* source, Image& out) override;
    void Release(GpuSlot& slot) override { resources_.Release(slot); }
    void Upload(Mesh& mesh) override { resources_.Upload(mesh); }

    bool es() const { return es_; }
    // Builds every built-in shader's programs now; false with the first failure in error.
    bool BuildAllPrograms(std::string& error);

private:
    static constexpr int kMaxTextureUnits = 8;
    // Desktop GL hands the driver each stretch of this many triangles as soon as it is
    // recorded, so that the GPU (or a software rasteriser's threads) draws it while the
    // rest of the frame is still being recorded: on llvmpipe a frame is otherwise all
    // vertex work first, then all pixel work. Tile-based mobile GPUs would end their
    // tile pass at every flush, so ES contexts flush only when the frame is presented.
    static constexpr int kDesktopTrianglesPerFlush = 24000;

    GlRenderBackend(bool es, uint32_t epoch);
    GlProgram* Program(const Shader& shader, bool billboard);
    void Use(GlProgram& program);
    void SendPass(GlProgram& program);
    void SendMaterial(GlProgram& program, const Material& material);
    void BindTextures(const GlProgram& program, const Material& material);
    void SetState(const Shader& shader, bool flipWinding);
    void SetDepthWrite(bool on);

    bool es_;
    int trianglesPerFlush_;      // 0: never before the frame ends
    int trianglesSinceFlush_ = 0;
    GlResources resources_;
    std::vector<GlProgram> programs_;  // by shader index × 2 + billboard
    std::unique_ptr<Mesh> skyCube_;

    RenderPass pass_;
    Mat4 worldToGlClip_{1};
    Mat4 skyToGlClip_{1};

    // What GL holds now.
    GLuint program_ = 0;
    int blend_ = -1;        // Shader::Blend, -1 unknown
    int depthWrite_ = -1;
    int cull_ = -1;         // 0 off, 1 on
    int frontFace_ = -1;    // GL_CW or GL_CCW
    int activeUnit_ = -1;
};

}  // namespace engine
