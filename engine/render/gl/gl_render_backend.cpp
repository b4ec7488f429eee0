/*
 * Carries out render passes with OpenGL, sending only state that differs from what GL already
 * holds. BeginPass must come first: it binds the target, clears it and computes the matrices that
 * Draw and DrawSkybox then use. Each draw uploads its mesh if needed, finds or builds the program,
 * makes it current, sends pass and material values, binds textures and sets the fixed-function
 * state. GlResources owns the meshes and textures, while this class owns the programs. The cached
 * values hold only as long as other code leaves the same GL state alone.
 */
#include "engine/render/gl/gl_render_backend.h"

#include <algorithm>
#include <cstring>

#include "engine/core/log.h"
#include "engine/render/gl/gl_clip_space.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_primitives.h"
#include "engine/render/render_texture.h"
#include "engine/render/screen.h"
#include "engine/render/texture2d.h"

namespace engine {
namespace {

// Counts from 1, because 0 is what a released slot holds. A new number for each back end makes
// slots filled by an earlier one look empty to the next.
uint32_t NextEpoch() {
    static uint32_t epoch = 0;
    return ++epoch;
}

}  // namespace

std::unique_ptr<RenderBackend> GlRenderBackend::Create(std::string& error) {
    // A null version string means no context is current; this has to be known before the context's
    // kind and version are asked for.
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version == nullptr) {
        error = "no OpenGL context is current (open the window before starting the GL back end)";
        return nullptr;
    }
    const bool es = !epoxy_is_desktop_gl();
    const int v = epoxy_gl_version();
    // epoxy gives the version as major × 10 + minor, so 3.3 is 33 and 3.0 is 30.
    if ((es && v < 30) || (!es && v < 33)) {
        error = std::string("the OpenGL context is ") + version + "; OpenGL 3.3 or OpenGL ES 3.0 is needed";
        return nullptr;
    }
    return std::unique_ptr<RenderBackend>(new GlRenderBackend(es, NextEpoch()));
}

GlRenderBackend::GlRenderBackend(bool es, uint32_t epoch)
    : es_(es), trianglesPerFlush_(es ? 0 : kDesktopTrianglesPerFlush), resources_(epoch), programs_(Shader::All().size() * 2), skyCube_(std::make_unique<Mesh>(*MeshPrimitives::Cube())) {
    // Attribute values for meshes without the array: white vertex colours, an upward normal.
    glVertexAttrib4f(1, 0, 1, 0, 0);
    glVertexAttrib4f(2, 1, 0, 0, 1);
    glVertexAttrib4f(3, 1, 1, 1, 1);
    glVertexAttrib4f(4, 0, 0, 0, 0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // glClear ignores the viewport but obeys the scissor box, so this keeps a pass's clear inside
    // its own rectangle.
    glEnable(GL_SCISSOR_TEST);
    glCullFace(GL_BACK);
}

GlRenderBackend::~GlRenderBackend() {
    // The context must still be current here and while resources_ is destroyed afterwards, as both
    // delete GL objects.
    for (GlProgram& p : programs_) DeleteGlProgram(p);
    // The sky cube's slot is ours: forget it before the store goes.
    resources_.Release(skyCube_->gpuSlot());
}

// Returns the variant's program, building it on first use, or null when it does not build. A
// failed entry stays built with id 0, so the error is logged once and later draws are skipped
// quietly.
GlProgram* GlRenderBackend::Program(const Shader& shader, bool billboard) {
    // Two entries per shader: index 3 uses 6 for the plain variant and 7 for the billboarded one.
    GlProgram& p = programs_[static_cast<std::size_t>(shader.index()) * 2 + (billboard ? 1 : 0)];
    if (!p.built) {
        std::string error;
        if (!BuildGlProgram(shader, billboard, es_, p, error))
            Log::Error("shader '" + shader.name() + "' does not build on this GPU (" + error + "); what uses it is not drawn");
        program_ = 0;  // building leaves the new program in use
    }
    return p.id != 0 ? &p : nullptr;
}

bool GlRenderBackend::BuildAllPrograms(std::string& error) {
    for (const Shader* s : Shader::All())
        for (bool billboard : {false, true}) {
            // Only surface shaders have their billboarded variant built here.
            if (billboard && s->program() != Shader::Program::Surface) continue;
            GlProgram& p = programs_[static_cast<std::size_t>(s->index()) * 2 + (billboard ? 1 : 0)];
            // Program may have built this one already; its failure still counts, though the
            // compiler's log has gone to the engine log by then.
            if (p.built) {
                if (p.id == 0) error = "shader '" + s->name() + "' failed earlier";
                if (p.id == 0) return false;
                continue;
            }
            std::string why;
            if (!BuildGlProgram(*s, billboard, es_, p, why)) {
                error = "shader '" + s->name() + "': " + why;
                return false;
            }
        }
    // Building leaves the last new program in use; 0 makes the next Use call glUseProgram.
    program_ = 0;
    return true;
}

// Uniform values belong to a program, so each one needs the pass values once per pass, when it is
// first used. The program has to be current before SendPass, since glUniform calls write to the
// current one.
void GlRenderBackend::Use(GlProgram& program) {
    if (program_ != program.id) {
        glUseProgram(program.id);
        program_ = program.id;
    }
    if (program.passSerial != pass_.serial) SendPass(program);
}

void GlRenderBackend::SendPass(GlProgram& p) {
    p.passSerial = pass_.serial;
    const RenderPass& s = pass_;
    glUniform3fv(p.u.cameraPosition, 1, &s.cameraPosition.x);
    glUniform3fv(p.u.cameraRight, 1, &s.cameraRight.x);
    glUniform3fv(p.u.cameraUp, 1, &s.cameraUp.x);
    glUniform4f(p.u.ambient, s.ambient.r, s.ambient.g, s.ambient.b, s.ambient.a);
    glUniform1i(p.u.fogMode, s.fogMode);
    glUniform4f(p.u.fogColor, s.fogColor.r, s.fogColor.g, s.fogColor.b, s.fogColor.a);
    glUniform3fv(p.u.fogParams, 1, &s.fogParams.x);
    static_assert(sizeof(PassLight) == 8 * sizeof(float));
    // The pass keeps each light's position and colour together, but the shader has two separate
    // arrays, so they are split here. All kMaxLights entries are sent; lightCount tells the shader
    // how many to read.
    std::array<Vec4, RenderPass::kMaxLights> positions, colors;
    for (int i = 0; i < RenderPass::kMaxLights; ++i) {
        positions[static_cast<std::size_t>(i)] = s.lights[static_cast<std::size_t>(i)].position;
        colors[static_cast<std::size_t>(i)] = s.lights[static_cast<std::size_t>(i)].color;
    }
    glUniform4fv(p.u.lightPosition, RenderPass::kMaxLights, &positions[0].x);
    glUniform4fv(p.u.lightColor, RenderPass::kMaxLights, &colors[0].x);
    glUniform1i(p.u.lightCount, s.lightCount);
    glUniform1i(p.u.pixelLightCount, s.pixelLightCount);
    glUniform4fv(p.u.sunDirection, 1, &s.sunDirection.x);
}

void GlRenderBackend::SendMaterial(GlProgram& p, const Material& m) {
    // A program remembers only the last material sent to it: drawing A, B, A with one shader sends
    // values three times, while A, A, B sends them twice. The version catches edits to the same
    // material.
    if (p.materialSerial == m.serial() && p.materialVersion == m.version()) return;
    p.materialSerial = m.serial();
    p.materialVersion = m.version();
    for (const GlProgram::Property& prop : p.properties) {
        switch (prop.type) {
            case ShaderPropertyType::Color:
            case ShaderPropertyType::Vector: {
                const Vec4 v = m.GetVector(prop.id);
                glUniform4fv(prop.location, 1, &v.x);
                break;
            }
            case ShaderPropertyType::Float: glUniform1f(prop.location, m.GetFloat(prop.id)); break;
            case ShaderPropertyType::Matrix: {
                const Mat4 v = m.GetMatrix(prop.id);
                glUniformMatrix4fv(prop.location, 1, GL_FALSE, &v[0][0]);
                break;
            }
            case ShaderPropertyType::Texture: break;  // bound per draw
        }
    }
}

void GlRenderBackend::BindTextures(const GlProgram& p, const Material& m) {
    for (const GlProgram::Property& prop : p.properties) {
        // Properties whose unit is beyond kMaxTextureUnits are left unbound.
        if (prop.type != ShaderPropertyType::Texture || prop.unit >= kMaxTextureUnits) continue;
        const Texture* t = m.GetTextureRaw(prop.id);
        // A texture cannot be read while it is being drawn into.
        if (t == nullptr || t == pass_.target) t = prop.whiteDefault ? Texture2D::whiteTexture().get() : Texture2D::blackTexture().get();
        // Units are shared by all programs, and creating a framebuffer also binds a texture on
        // whichever unit is active. Binding again for each draw keeps both from leaving a wrong
        // texture behind.
        if (activeUnit_ != prop.unit) {
            glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + prop.unit));
            activeUnit_ = prop.unit;
        }
        // Always through the store: it re-sends changed pixels and sampling.
        resources_.BindTexture(*t);
    }
}

void GlRenderBackend::SetDepthWrite(bool on) {
    // The cached value starts at -1, which equals neither on nor off, so the first call reaches
    // GL.
    if (depthWrite_ == static_cast<int>(on)) return;
    glDepthMask(on ? GL_TRUE : GL_FALSE);
    depthWrite_ = on;
}

// Applies the shader's blending, depth writing and culling, skipping what is already set.
void GlRenderBackend::SetState(const Shader& shader, bool flipWinding) {
    const int blend = static_cast<int>(shader.blend());
    if (blend_ != blend) {
        if (shader.blend() == Shader::Blend::Opaque) glDisable(GL_BLEND);
        else {
            glEnable(GL_BLEND);
            // For source 0.8 with alpha 0.25 over 0.4, additive gives 0.2 + 0.4 = 0.6 and the
            // other mode 0.2 + 0.3 = 0.5.
            glBlendFunc(GL_SRC_ALPHA, shader.blend() == Shader::Blend::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        }
        blend_ = blend;
    }
    SetDepthWrite(shader.zWrite());
    const int cull = shader.cull() == Shader::Cull::Back ? 1 : 0;
    if (cull_ != cull) {
        if (cull != 0) glEnable(GL_CULL_FACE);
        else glDisable(GL_CULL_FACE);
        cull_ = cull;
    }
    // Front faces wind clockwise on screen; a mirrored view or a mirroring scale flips them.
    const int front = (pass_.invertCulling != flipWinding) ? GL_CCW : GL_CW;
    // Two flips cancel out: a mirrored object in a mirrored view compares equal above and keeps
    // GL_CW.
    if (frontFace_ != front) {
        glFrontFace(static_cast<GLenum>(front));
        frontFace_ = front;
    }
}

void GlRenderBackend::BeginPass(const RenderPass& pass) {
    // A copy, because the draws that follow read it and a failed target changes its viewport
    // below.
    pass_ = pass;
    GLuint framebuffer = 0;
    if (pass.target != nullptr) {
        framebuffer = resources_.Framebuffer(*pass.target);
        if (framebuffer == 0) {
            // Nothing of this pass may land on the screen instead.
            pass_.viewport = {0, 0, 0, 0};
        }
    }
    // Comes after the Framebuffer call, which may bind a framebuffer of its own while creating
    // one. Id 0 is the screen.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    const RectInt& v = pass_.viewport;
    glViewport(v.x, v.y, v.width, v.height);
    glScissor(v.x, v.y, v.width, v.height);
    GLbitfield clear = 0;
    if (pass.clearColor) {
        glClearColor(pass.clearValue.r, pass.clearValue.g, pass.clearValue.b, pass.clearValue.a);
        clear |= GL_COLOR_BUFFER_BIT;
    }
    if (pass.clearDepth) {
        // glClear leaves depth untouched while the depth mask is off, and the last draw of the
        // previous pass may have turned it off.
        SetDepthWrite(true);
        clear |= GL_DEPTH_BUFFER_BIT;
    }
    if (clear != 0 && v.width > 0) glClear(clear);
    worldToGlClip_ = GlClipFromEngineClip(pass.projection * pass.worldToCamera);
    // Going through mat3 drops the camera's translation and keeps its rotation, so the sky turns
    // with the view but never comes nearer.
    skyToGlClip_ = GlClipFromEngineClip(pass.projection * Mat4(glm::mat3(pass.worldToCamera)));
}

void GlRenderBackend::Draw(const DrawCall& call) {
    // An empty viewport also marks a pass whose target could not be set up.
    if (pass_.viewport.width <= 0) return;
    // Sends the mesh if it changed. Null means it is empty or was rejected.
    GlMesh* mesh = resources_.Upload(*call.mesh);
    if (mesh == nullptr || call.subMesh < 0 || static_cast<std::size_t>(call.subMesh) >= mesh->subMeshes.size()) return;
    const auto [first, count] = mesh->subMeshes[static_cast<std::size_t>(call.subMesh)];
    if (count == 0) return;
    const Material& material = *call.material;
    GlProgram* program = Program(material.shader(), call.billboard);
    if (program == nullptr) return;
    // Use goes first: the uniform calls after it write to the program it makes current.
    Use(*program);
    SendMaterial(*program, material);
    BindTextures(*program, material);
    const glm::mat3 linear(call.localToWorld);
    SetState(material.shader(), glm::determinant(linear) < 0);
    const Mat4 mvp = worldToGlClip_ * call.localToWorld;
    // The inverse transpose keeps normals perpendicular under uneven scaling: a scale of (2, 1, 1)
    // multiplies a normal's x by 0.5.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
    glUniformMatrix4fv(program->u.mvp, 1, GL_FALSE, &mvp[0][0]);
    glUniformMatrix4fv(program->u.model, 1, GL_FALSE, &call.localToWorld[0][0]);
    glUniformMatrix3fv(program->u.normalMatrix, 1, GL_FALSE, &normalMatrix[0][0]);
    glBindVertexArray(mesh->vao);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), mesh->indexType, mesh->IndexOffset(first));
    trianglesSinceFlush_ += static_cast<int>(count / 3);
    // With a limit of 24000, two draws of 15000 triangles flush after the second, and the count
    // restarts at 0 rather than 6000. The count carries over from one pass to the next.
    if (trianglesPerFlush_ > 0 && trianglesSinceFlush_ >= trianglesPerFlush_) {
        glFlush();
        trianglesSinceFlush_ = 0;
    }
}

void GlRenderBackend::DrawSkybox(const Material& sky) {
    if (pass_.viewport.width <= 0 || sky.shader().program() != Shader::Program::Skybox) return;
    GlMesh* mesh = resources_.Upload(*skyCube_);
    GlProgram* program = Program(sky.shader(), false);
    if (mesh == nullptr || program == nullptr) return;
    Use(*program);
    SendMaterial(*program, sky);
    BindTextures(*program, sky);
    SetState(sky.shader(), false);
    // Only the combined matrix is sent per draw; the model and normal matrices are not set for the
    // sky.
    glUniformMatrix4fv(program->u.mvp, 1, GL_FALSE, &skyToGlClip_[0][0]);
    glBindVertexArray(mesh->vao);
    // The null offset starts at the first index, which is where sub-mesh 0 begins.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh->subMeshes[0].second), mesh->indexType, nullptr);
}

// Reads the render texture, or the screen when source is null, as RGBA bytes with the bottom row
// first. The framebuffer stays bound afterwards; BeginPass binds its own.
bool GlRenderBackend::ReadPixels(const RenderTexture* source, Image& out) {
    GLuint framebuffer = 0;
    int width = Screen::width(), height = Screen::height();
    if (source != nullptr) {
        framebuffer = resources_.Framebuffer(*source);
        if (framebuffer == 0) return false;
        width = source->width();
        height = source->height();
    }
    // Clears errors left by earlier calls, so that the check at the end reports only on this read.
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    out = Image(width, height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    return glGetError() == GL_NO_ERROR;
}

}  // namespace engine
