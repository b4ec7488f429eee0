#pragma once
// MeshRenderer: draws the mesh of the MeshFilter on the same object with its
// materials, one material per sub-mesh (material i draws sub-mesh i; materials beyond
// the last sub-mesh draw the last one again). Before a camera draws it, every enabled
// behaviour on the object gets OnWillRenderObject. Without a mesh or a material in a
// slot nothing is drawn for that slot.
//
// In content: "materials": [{"asset": "Materials/Road"}], "shadowCastingMode": "Off",
// "receiveShadows": false.

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/bounds.h"
#include "engine/render/material.h"

namespace engine {

class MeshFilter;
class Mesh;

class MeshRenderer final : public Component {
    ENGINE_COMPONENT(MeshRenderer)
public:
    // Recorded for content and queries; the renderer draws no shadows.
    enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };
    friend constexpr auto EnumNames(ShadowCastingMode) { return std::to_array<std::string_view>({"Off", "On", "TwoSided", "ShadowsOnly"}); }

    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
    bool receiveShadows = true;

    MeshRenderer() = default;
    MeshRenderer(const MeshRenderer& other);

    int materialCount() const { return static_cast<int>(materials_.size()); }
    // Some slot holds a material (without one the renderer draws nothing and gets no callbacks).
    bool hasMaterial() const;
    // Slot 0, or null.
    std::shared_ptr<Material> sharedMaterial() const { return GetSharedMaterial(0); }
    std::shared_ptr<Material> GetSharedMaterial(int slot) const;
    // Replaces slot 0 (making it when there is none).
    void SetSharedMaterial(std::shared_ptr<Material> material);
    void SetSharedMaterials(const std::vector<std::shared_ptr<Material>>& materials);
    // This renderer's own copy of the material in the slot, made on the first call for
    // that slot; null when the slot is empty or missing.
    Material* material() { return GetMaterial(0); }
    Material* GetMaterial(int slot);

    // The mesh of the MeshFilter on the same object, or null.
    Mesh* mesh() const;
    // World-space box around the mesh.
    Bounds bounds() const;
    const Mat4& localToWorldMatrix() const;

    // Drawn by some camera since the last RenderFrame began.
    bool isVisible() const { return *lastDrawnFrame_ == currentFrame_; }

    void Reflect(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    // Internal to engine/render.
    const Material* MaterialRaw(int slot) const { return materials_[static_cast<std::size_t>(slot)].get(); }
    void MarkDrawn(uint64_t frame) { *lastDrawnFrame_ = frame; }
    static void SetCurrentFrame(uint64_t frame) { currentFrame_ = frame; }

private:
    friend class RenderRegistry;
    void Refresh() const;

    std::vector<AssetRef<Material>> materials_;
    RuntimeOnly<std::vector<bool>> ownsMaterial_;
    RuntimeOnly<int> registrySlot_;  // 1 + index in the registry; 0 when not listed
    RuntimeOnly<uint64_t> lastDrawnFrame_;
    // The world matrix is kept until the transform changes.
    struct Cache {
        uint64_t transformVersion = 0;
        Mat4 localToWorld{1};
        Bounds bounds;
        bool valid = false;
    };
    mutable RuntimeOnly<Cache> cache_;
    mutable RuntimeOnly<Handle<MeshFilter>> filter_;
    static inline uint64_t currentFrame_ = 1;
};

}  // namespace engine
