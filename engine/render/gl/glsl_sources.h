#pragma once
// Internal to the GL back end: the GLSL of the built-in shaders. Every source is
// written in the common subset of GLSL 3.30 core and GLSL ES 3.00; the two dialects
// differ only in the header that GlslVersionHeader returns.

#include <string>
#include <string_view>

namespace engine {

class Shader;

struct GlslSource {
    std::string vertex;
    std::string fragment;
};

std::string_view GlslVersionHeader(bool es);

// The program of a shader (its features become #defines); billboard expands particle
// quads towards the camera.
GlslSource GlslForShader(const Shader& shader, bool billboard, bool es);

}  // namespace engine
