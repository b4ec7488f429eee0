/*
 * Searches the meshes in list order, leaving out the dressing; an empty material name matches any
 * mesh of the role.
 */
#include "game/race/track/track_model.h"

namespace Velrun {

const TrackMesh* TrackModel::FindMesh(TrackMesh::Role role, const std::string& physicMaterial) const {
    for (const TrackMesh& m : meshes)
        if (m.role == role && (physicMaterial.empty() || m.physicMaterial == physicMaterial)) return &m;
    return nullptr;
}

}  // namespace Velrun
