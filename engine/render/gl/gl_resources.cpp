/*
 * Keeps the GL copies of meshes and textures and brings them up to date when they are used. Each
 * engine object carries a slot with an index into this store's tables and the epoch of the store
 * that filled it; a different epoch means the object has no copy here yet. Upload and BindTexture
 * compare version numbers and send data only after a change, and Framebuffer builds on BindTexture
 * to make a render target. Release frees the GL objects and puts the index on a free list for the
 * next newcomer. A GL context must be current throughout, including in the destructor.
 */
#include "engine/render/gl/gl_resources.h"

#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/render/mesh.h"
#include "engine/render/render_texture.h"
#include "engine/render/texture2d.h"

namespace engine {
namespace {

// Attribute locations of glsl_sources.cpp.
enum Attribute : GLuint { kPosition = 0, kNormal = 1, kTangent = 2, kColor = 3, kUV = 4 };

// Adds one attribute's values as a block and returns the byte offset where it starts. Attributes
// lie one after another rather than interleaved: for 100 vertices, 1200 bytes of positions put the
// normals at offset 1200. Empty data returns an offset too, which goes unused because Pointer
// disables that attribute.
template <class T>
std::size_t Append(std::vector<uint8_t>& bytes, const std::vector<T>& data) {
    const std::size_t offset = bytes.size();
    bytes.resize(offset + data.size() * sizeof(T));
    if (!data.empty()) std::memcpy(bytes.data() + offset, data.data(), data.size() * sizeof(T));
    return offset;
}

// Normals of a static mesh go to the GPU as 10 bits a component (a third of the size);
// the shaders normalise them again. Dynamic meshes and anything outside -1..1 (particle
// corners ride in the normals) keep full floats.
bool PackableNormals(const Mesh& mesh) {
    if (mesh.isDynamic() || mesh.normals().empty()) return false;
    // Written as a negated <= so that a NaN component fails as well, since every comparison with
    // NaN is false.
    for (const Vec3& n : mesh.normals())
        if (!(std::abs(n.x) <= 1 && std::abs(n.y) <= 1 && std::abs(n.z) <= 1)) return false;
    return true;
}

// Packs x into the lowest ten bits, then y, then z, as GL_INT_2_10_10_10_REV expects; the top two
// bits stay 0. Each field is two's complement: 1 becomes 511, 0.5 becomes 256, and -1 becomes
// -511, stored as 513. Components must lie within -1..1, which PackableNormals checks, or they
// would wrap.
std::size_t AppendPackedNormals(std::vector<uint8_t>& bytes, const std::vector<Vec3>& normals) {
    const std::size_t offset = bytes.size();
    bytes.resize(offset + normals.size() * sizeof(uint32_t));
    const auto field = [](float v) { return static_cast<uint32_t>(static_cast<int32_t>(std::lround(v * 511.0f))) & 0x3FFu; };
    for (std::size_t i = 0; i < normals.size(); ++i) {
        const uint32_t packed = field(normals[i].x) | (field(normals[i].y) << 10) | (field(normals[i].z) << 20);
        std::memcpy(bytes.data() + offset + i * sizeof(uint32_t), &packed, sizeof(uint32_t));
    }
    return offset;
}

// Every sub-mesh's triangles in a row, as Index values; records where each begins.
template <class Index>
void AppendIndices(std::vector<uint8_t>& bytes, const Mesh& mesh, GlMesh& m) {
    std::size_t count = 0;
    for (int s = 0; s < mesh.subMeshCount(); ++s) count += mesh.GetTriangles(s).size();
    // Overwrites the buffer instead of adding to it, so earlier contents do not matter. The
    // sub-mesh list does grow, and the caller must have cleared it.
    bytes.resize(count * sizeof(Index));
    auto* out = reinterpret_cast<Index*>(bytes.data());
    uint32_t first = 0;
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        const std::vector<int>& tris = mesh.GetTriangles(s);
        // Start and length count indices, not bytes: sub-meshes of 6 and 3 indices give (0, 6) and
        // (6, 3).
        m.subMeshes.emplace_back(first, static_cast<uint32_t>(tris.size()));
        for (int i : tris) out[first++] = static_cast<Index>(i);
    }
}

// Describes one attribute of the bound vertex array, read from the bound GL_ARRAY_BUFFER at a byte
// offset; stride 0 means tightly packed. An absent attribute is disabled explicitly, since an
// earlier version of the mesh may have had it, and GL then uses the constant value set by
// GlRenderBackend's constructor.
void Pointer(GLuint location, bool present, GLint size, GLenum type, GLboolean normalised, std::size_t offset) {
    if (!present) {
        glDisableVertexAttribArray(location);
        return;
    }
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, size, type, normalised, 0, reinterpret_cast<const void*>(offset));
}

// Sends bytes into the bound buffer, in place when they fit a dynamic buffer.
void Fill(GLenum target, GLsizeiptr& capacity, const void* data, std::size_t size, bool dynamic) {
    const auto bytes = static_cast<GLsizeiptr>(size);
    // A dynamic mesh of 1000 bytes gets a buffer of 1500, and later versions of up to 1500 bytes
    // are written in place.
    if (dynamic && bytes <= capacity) {
        glBufferSubData(target, 0, bytes, data);
        return;
    }
    // A dynamic buffer gets room to grow, so that a mesh that grows a little each frame
    // is not reallocated each frame.
    capacity = dynamic ? bytes + bytes / 2 : bytes;
    // Allocated empty and filled separately: capacity can exceed the data, and passing the data
    // here would make GL read past its end.
    glBufferData(target, capacity, nullptr, dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    glBufferSubData(target, 0, bytes, data);
}

GLint MinFilter(FilterMode f, bool mipmaps) {
    // A texture without mipmaps must not get a mipmap filter: GL would treat it as incomplete and
    // not sample its pixels.
    if (!mipmaps) return f == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    switch (f) {
        case FilterMode::Point: return GL_NEAREST_MIPMAP_NEAREST;
        case FilterMode::Bilinear: return GL_LINEAR_MIPMAP_NEAREST;
        case FilterMode::Trilinear: return GL_LINEAR_MIPMAP_LINEAR;
    }
    return GL_LINEAR;
}

}  // namespace

GlResources::~GlResources() {
    // Released entries hold zeros and are skipped. Slots still pointing here keep this store's
    // epoch, which no later back end shares.
    for (GlMesh& m : meshes_) {
        if (m.vao != 0) glDeleteVertexArrays(1, &m.vao);
        if (m.vbo != 0) glDeleteBuffers(1, &m.vbo);
        if (m.ibo != 0) glDeleteBuffers(1, &m.ibo);
    }
    for (GlTexture& t : textures_) {
        if (t.texture != 0) glDeleteTextures(1, &t.texture);
        if (t.framebuffer != 0) glDeleteFramebuffers(1, &t.framebuffer);
        if (t.depth != 0) glDeleteRenderbuffers(1, &t.depth);
    }
}

// Finds the mesh's entry, or gives it one with fresh GL objects, preferring an index from the free
// list.
GlMesh& GlResources::MeshSlot(const Mesh& mesh) {
    GpuSlot& slot = mesh.gpuSlot();
    if (slot.epoch == epoch_) return meshes_[slot.index];
    uint32_t index;
    if (!freeMeshes_.empty()) {
        index = freeMeshes_.back();
        freeMeshes_.pop_back();
    } else {
        index = static_cast<uint32_t>(meshes_.size());
        meshes_.emplace_back();
    }
    GlMesh& m = meshes_[index];
    // A reused entry must not keep the version or capacities of the mesh that had it before.
    m = GlMesh{};
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    slot.index = index;
    slot.epoch = epoch_;
    return m;
}

// Returns the GL copy ready to draw, or null when the mesh is empty or cannot be sent. The arrays
// may be released from the mesh afterwards, which is why it is not const.
GlMesh* GlResources::Upload(Mesh& mesh) {
    GlMesh& m = MeshSlot(mesh);
    if (m.version == mesh.version()) {
        if (!m.drawable) return nullptr;
        mesh.ReleaseArrays();  // marked no longer readable since it was sent
        return &m;
    }
    // A rejected version is reported once; the mesh is looked at again only after its version
    // changes.
    if (m.rejectedVersion == mesh.version()) return nullptr;
    if (mesh.released()) {
        Log::Error("mesh '" + mesh.name + "' has no vertices left to send: marked no longer readable, it gave them up to the GPU, " +
                   "so neither a copy made since nor a renderer started since can draw it; build it again");
        m.rejectedVersion = mesh.version();
        m.drawable = false;
        return nullptr;
    }
    if (std::string problem = mesh.Validate(); !problem.empty()) {
        Log::Error(problem + "; it is not drawn until fixed");
        m.rejectedVersion = mesh.version();
        m.drawable = false;
        return nullptr;
    }
    // Recorded even when there is nothing to draw, so that an empty mesh leaves through the first
    // check next time.
    m.version = mesh.version();
    m.drawable = mesh.vertexCount() > 0 && mesh.triangleCount() > 0;
    if (!m.drawable) return nullptr;

    // Clearing keeps the memory, so meshes sent every frame do not allocate the scratch buffer
    // again.
    vertexBytes_.clear();
    const std::size_t positions = Append(vertexBytes_, mesh.vertices());
    const bool packNormals = PackableNormals(mesh);
    const std::size_t normals = packNormals ? AppendPackedNormals(vertexBytes_, mesh.normals()) : Append(vertexBytes_, mesh.normals());
    const std::size_t tangents = Append(vertexBytes_, mesh.tangents());
    const std::size_t colors = Append(vertexBytes_, mesh.colors());
    const std::size_t uvs = Append(vertexBytes_, mesh.uv());

    m.subMeshes.clear();
    // Half the index memory for every mesh of up to 65536 vertices, which is nearly all.
    m.indexType = mesh.vertexCount() <= 65536 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    // 65536 vertices have indices 0..65535, and 65535 is the largest value a uint16_t holds.
    if (m.indexType == GL_UNSIGNED_SHORT) AppendIndices<uint16_t>(indexBytes_, mesh, m);
    else AppendIndices<uint32_t>(indexBytes_, mesh, m);

    // The vertex array comes first, because it records the attribute pointers and the index buffer
    // bound below.
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    Fill(GL_ARRAY_BUFFER, m.vboCapacity, vertexBytes_.data(), vertexBytes_.size(), mesh.isDynamic());
    Pointer(kPosition, true, 3, GL_FLOAT, GL_FALSE, positions);
    // The packed type requires a size of 4 even though only three fields are used, and GL_TRUE
    // maps the integers back to -1..1.
    if (packNormals) Pointer(kNormal, true, 4, GL_INT_2_10_10_10_REV, GL_TRUE, normals);
    else Pointer(kNormal, !mesh.normals().empty(), 3, GL_FLOAT, GL_FALSE, normals);
    Pointer(kTangent, !mesh.tangents().empty(), 4, GL_FLOAT, GL_FALSE, tangents);
    Pointer(kColor, !mesh.colors().empty(), 4, GL_UNSIGNED_BYTE, GL_TRUE, colors);
    Pointer(kUV, !mesh.uv().empty(), 2, GL_FLOAT, GL_FALSE, uvs);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    Fill(GL_ELEMENT_ARRAY_BUFFER, m.iboCapacity, indexBytes_.data(), indexBytes_.size(), mesh.isDynamic());
    // Unbound so that an index buffer bound later does not replace the one this vertex array
    // remembers.
    glBindVertexArray(0);
    // A big mesh (a track's ground) goes up once: its scratch copy is not worth keeping,
    // and the meshes sent every frame (particles, skid marks) stay well under this.
    constexpr std::size_t kScratchKept = std::size_t{1} << 20;  // bytes
    // Clearing or shrinking a vector need not free its memory; swapping with an empty temporary
    // does.
    if (vertexBytes_.capacity() > kScratchKept) std::vector<uint8_t>().swap(vertexBytes_);
    if (indexBytes_.capacity() > kScratchKept) std::vector<uint8_t>().swap(indexBytes_);
    // Must wait until here: everything above reads the mesh's own arrays.
    mesh.ReleaseArrays();
    return &m;
}

// The texture counterpart of MeshSlot. It creates only the texture name; storage comes later, in
// BindTexture.
GlTexture& GlResources::TextureSlot(const Texture& texture) {
    GpuSlot& slot = texture.gpuSlot();
    if (slot.epoch == epoch_) return textures_[slot.index & ~kTextureBit];
    uint32_t index;
    if (!freeTextures_.empty()) {
        index = freeTextures_.back();
        freeTextures_.pop_back();
    } else {
        index = static_cast<uint32_t>(textures_.size());
        textures_.emplace_back();
    }
    GlTexture& t = textures_[index];
    t = GlTexture{};
    glGenTextures(1, &t.texture);
    // The extra bit tells Release which table the index belongs to, as it sees only the slot.
    // Index 5 is stored as 5 | kTextureBit and masked back to 5 on use.
    slot.index = index | kTextureBit;
    slot.epoch = epoch_;
    return t;
}

// Expects the texture to be bound, as glTexParameteri acts on the bound one. Without a change in
// filter or wrap it does nothing, unless the sampling flag was cleared by new storage or pixels.
void GlResources::ApplySampling(const Texture& texture, GlTexture& t) {
    if (t.sampling && t.filter == texture.filterMode && t.wrap == texture.wrapMode) return;
    t.sampling = true;
    t.filter = texture.filterMode;
    t.wrap = texture.wrapMode;
    const GLint wrap = t.wrap == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, MinFilter(t.filter, t.mipmaps));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t.filter == FilterMode::Point ? GL_NEAREST : GL_LINEAR);
}

void GlResources::UploadPixels(const Texture2D& texture, GlTexture& t) {
    // Version 0 marks an entry that has had nothing sent, so it has no storage to write into yet.
    const bool sameSize = t.version != 0 && t.width == texture.width() && t.height == texture.height();
    t.width = texture.width();
    t.height = texture.height();
    t.mipmaps = texture.mipmaps();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const void* pixels = texture.GetPixels32().data();
    // With the size unchanged the existing storage is overwritten; otherwise it is allocated anew.
    if (sameSize) glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.width, t.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    else glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // Only level 0 was sent, so the smaller levels have to be derived from it again.
    if (t.mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    // The minifying filter depends on whether there are mipmaps, which may have changed, so the
    // sampling must be set again.
    t.sampling = false;
}

void GlResources::AllocateTarget(const RenderTexture& target, GlTexture& t) {
    t.width = target.width();
    t.height = target.height();
    t.mipmaps = false;
    // Null pixels reserve storage with undefined contents, which hold nothing useful until a pass
    // clears or draws into it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    t.sampling = false;
}

// Binds to whichever texture unit is active, so the caller selects the unit first. Pixels go
// before sampling, because the upload decides whether a mipmap filter may be used.
GLuint GlResources::BindTexture(const Texture& texture) {
    GlTexture& t = TextureSlot(texture);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    if (t.version != texture.version()) {
        if (texture.kind() == Texture::Kind::Texture2D) UploadPixels(static_cast<const Texture2D&>(texture), t);
        else AllocateTarget(static_cast<const RenderTexture&>(texture), t);
        t.version = texture.version();
    }
    ApplySampling(texture, t);
    return t.texture;
}

// Creates the framebuffer on first use and returns its id, or 0 when this GPU cannot render into
// it. The failure is remembered, so it is neither tried nor logged again until the slot is
// released. A newly created framebuffer is left bound.
GLuint GlResources::Framebuffer(const RenderTexture& target) {
    GlTexture& t = TextureSlot(target);
    if (t.framebuffer != 0 || t.reportedIncomplete) return t.framebuffer;
    // Gives the texture its storage and fills in the width and height that the depth buffer below
    // is sized by.
    BindTexture(target);
    glGenFramebuffers(1, &t.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
    if (target.depth() > 0) {
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        // A depth of 16 gets 16 bits; every other positive value gets 24.
        glRenderbufferStorage(GL_RENDERBUFFER, target.depth() == 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24, t.width, t.height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        if (!t.reportedIncomplete)
            Log::Error("render texture '" + target.name + "' (" + std::to_string(t.width) + "x" + std::to_string(t.height) +
                       ") cannot be rendered into on this GPU; cameras drawing into it are skipped");
        t.reportedIncomplete = true;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &t.framebuffer);
        // The zero is what later calls return. A depth buffer already made stays in the entry
        // until Release or the destructor deletes it.
        t.framebuffer = 0;
        return 0;
    }
    return t.framebuffer;
}

void GlResources::Release(GpuSlot& slot) {
    // A slot never filled, already released or belonging to another back end is ignored; its index
    // would point at someone else's entry.
    if (slot.epoch != epoch_) return;
    if ((slot.index & kTextureBit) != 0) {
        const uint32_t index = slot.index & ~kTextureBit;
        GlTexture& t = textures_[index];
        if (t.texture != 0) glDeleteTextures(1, &t.texture);
        if (t.framebuffer != 0) glDeleteFramebuffers(1, &t.framebuffer);
        if (t.depth != 0) glDeleteRenderbuffers(1, &t.depth);
        t = GlTexture{};
        freeTextures_.push_back(index);
    } else {
        GlMesh& m = meshes_[slot.index];
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
        m = GlMesh{};
        freeMeshes_.push_back(slot.index);
    }
    // No store has epoch 0, so a second Release does nothing and the index cannot enter the free
    // list twice. If the object is used again, it gets a new entry and is sent afresh.
    slot.epoch = 0;
}

}  // namespace engine
