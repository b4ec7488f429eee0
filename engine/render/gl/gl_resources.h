#pragma once
// Internal to the GL back end: the GPU copies of meshes and textures, found through
// each resource's GpuSlot and brought up to date (by version) when used. Everything is
// deleted with the store.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <epoxy/gl.h>

#include "engine/render/gpu_slot.h"
#include "engine/render/texture.h"

namespace engine {

class Mesh;
class RenderTexture;
class Texture2D;

struct GlMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizeiptr vboCapacity = 0, iboCapacity = 0;  // bytes
    uint64_t version = 0;          // of the mesh last sent
    uint64_t rejectedVersion = 0;  // last version found broken (reported once)
    bool drawable = false;
    GLenum indexType = GL_UNSIGNED_INT;  // GL_UNSIGNED_SHORT when every vertex index fits
    std::vector<std::pair<uint32_t, uint32_t>> subMeshes;  // first index, index count

    // Byte offset of index i in the index buffer, for glDrawElements.
    const void* IndexOffset(uint32_t i) const {
        return reinterpret_cast<const void*>(static_cast<std::size_t>(i) * (indexType == GL_UNSIGNED_SHORT ? 2 : 4));
    }
};

struct GlTexture {
    GLuint texture = 0;
    GLuint framebuffer = 0, depth = 0;  // render textures
    uint64_t version = 0;
    int width = 0, height = 0;
    bool mipmaps = false;
    bool sampling = false;  // filter and wrap set at least once
    FilterMode filter = FilterMode::Bilinear;
    TextureWrapMode wrap = TextureWrapMode::Repeat;
    bool reportedIncomplete = false;
};

class GlResources {
public:
    explicit GlResources(uint32_t epoch) : epoch_(epoch) {}
    ~GlResources();
    GlResources(const GlResources&) = delete;
    GlResources& operator=(const GlResources&) = delete;

    // Null when the mesh has nothing to draw or is broken (reported once per version).
    // A static mesh marked no longer readable gives up its arrays once sent.
    GlMesh* Upload(Mesh& mesh);
    // Bound to GL_TEXTURE_2D of the active unit, with its contents and sampling current.
    GLuint BindTexture(const Texture& texture);
    // 0 when the framebuffer cannot be made.
    GLuint Framebuffer(const RenderTexture& target);
    void Release(GpuSlot& slot);

private:
    static constexpr uint32_t kTextureBit = 1u << 31;

    GlMesh& MeshSlot(const Mesh& mesh);
    GlTexture& TextureSlot(const Texture& texture);
    void UploadPixels(const Texture2D& texture, GlTexture& t);
    void AllocateTarget(const RenderTexture& target, GlTexture& t);
    static void ApplySampling(const Texture& texture, GlTexture& t);

    uint32_t epoch_;
    std::vector<GlMesh> meshes_;
    std::vector<uint32_t> freeMeshes_;
    std::vector<GlTexture> textures_;
    std::vector<uint32_t> freeTextures_;
    std::vector<uint8_t> indexBytes_;   // scratch: every sub-mesh's triangles in a row
    std::vector<uint8_t> vertexBytes_;  // scratch: the vertex blocks in a row
};

}  // namespace engine
