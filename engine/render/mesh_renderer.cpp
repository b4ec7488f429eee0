#include "engine/render/mesh_renderer.h"

#include "engine/core/game_object.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/render_registry.h"

namespace engine {

MeshRenderer::MeshRenderer(const MeshRenderer& other)
    : Component(other), shadowCastingMode(other.shadowCastingMode), receiveShadows(other.receiveShadows), materials_(other.materials_) {}

std::shared_ptr<Material> MeshRenderer::GetSharedMaterial(int slot) const {
    if (slot < 0 || slot >= materialCount()) return nullptr;
    return materials_[static_cast<std::size_t>(slot)].asset;
}

bool MeshRenderer::hasMaterial() const {
    for (const auto& m : materials_)
        if (m.asset) return true;
    return false;
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (materials_.empty()) materials_.emplace_back();
    materials_[0] = AssetRef<Material>{"", std::move(material)};
    if (!ownsMaterial_->empty()) (*ownsMaterial_)[0] = false;
}

void MeshRenderer::SetSharedMaterials(const std::vector<std::shared_ptr<Material>>& materials) {
    materials_.clear();
    for (const auto& m : materials) materials_.push_back(AssetRef<Material>{"", m});
    ownsMaterial_->clear();
}

Material* MeshRenderer::GetMaterial(int slot) {
    if (slot < 0 || slot >= materialCount()) return nullptr;
    auto& ref = materials_[static_cast<std::size_t>(slot)];
    if (!ref.asset) return nullptr;
    auto& owned = *ownsMaterial_;
    if (owned.size() < materials_.size()) owned.resize(materials_.size(), false);
    if (!owned[static_cast<std::size_t>(slot)]) {
        ref.asset = std::make_shared<Material>(*ref.asset);
        ref.asset->name += " (Instance)";
        ref.path.clear();
        owned[static_cast<std::size_t>(slot)] = true;
    }
    return ref.asset.get();
}

Mesh* MeshRenderer::mesh() const {
    if (!*filter_) *filter_ = Handle<MeshFilter>(GetComponent<MeshFilter>());
    const MeshFilter* filter = filter_->Get();
    return filter != nullptr ? filter->sharedMesh().get() : nullptr;
}

void MeshRenderer::Refresh() const {
    Cache& c = *cache_;
    const uint64_t version = transform().version();
    if (!c.valid || c.transformVersion != version) {
        c.localToWorld = transform().localToWorldMatrix();
        c.transformVersion = version;
        c.valid = true;
    }
    // Mesh bounds may be set by hand without any other change: always carry them over (cheap).
    const Mesh* m = mesh();
    c.bounds = (m != nullptr ? m->bounds() : Bounds()).Transformed(c.localToWorld);
}

Bounds MeshRenderer::bounds() const {
    Refresh();
    return cache_->bounds;
}

const Mat4& MeshRenderer::localToWorldMatrix() const {
    Refresh();
    return cache_->localToWorld;
}

void MeshRenderer::Reflect(FieldVisitor& v) {
    Field(v, "materials", materials_);
    Field(v, "shadowCastingMode", shadowCastingMode);
    Field(v, "receiveShadows", receiveShadows);
}

void MeshRenderer::OnEnable() { RenderRegistry::Add(*this); }
void MeshRenderer::OnDisable() { RenderRegistry::Remove(*this); }

}  // namespace engine
