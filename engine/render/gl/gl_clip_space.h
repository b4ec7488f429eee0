#pragma once
// Internal to the GL back end: the one place where engine clip space (z from 0 on the
// near plane to w on the far plane, see projection.h) becomes GL clip space (z from -w
// to w). x, y and w, and so the left-handed orientation and the winding of triangles
// on screen, are the same in both.

#include "engine/math/types.h"

namespace engine {

// Prepends the depth remapping z' = 2z - w to a matrix that ends in engine clip space.
Mat4 GlClipFromEngineClip(const Mat4& toEngineClip);

}  // namespace engine
