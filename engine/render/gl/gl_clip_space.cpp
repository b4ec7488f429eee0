#include "engine/render/gl/gl_clip_space.h"

namespace engine {

Mat4 GlClipFromEngineClip(const Mat4& toEngineClip) {
    Mat4 remap(1);  // column-major: column 2 scales z by 2, column 3 adds -w to z
    remap[2][2] = 2;
    remap[3][2] = -1;
    return remap * toEngineClip;
}

}  // namespace engine
