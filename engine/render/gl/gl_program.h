#pragma once
// Internal to the GL back end: a linked program for one built-in shader (and one
// variant: billboarded or not), with the locations of the uniforms the back end sets.

#include <cstdint>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "engine/render/shader.h"

namespace engine {

struct GlProgram {
    GLuint id = 0;
    bool built = false;   // tried (id is 0 when the build failed)

    struct Locations {
        GLint mvp = -1, model = -1, normalMatrix = -1;
        GLint cameraPosition = -1, cameraRight = -1, cameraUp = -1;
        GLint ambient = -1, fogMode = -1, fogColor = -1, fogParams = -1;
        GLint lightPosition = -1, lightColor = -1, lightCount = -1, pixelLightCount = -1;
        GLint sunDirection = -1;
    } u;

    struct Property {
        int id;
        ShaderPropertyType type;
        GLint location;
        int unit;           // texture unit, textures only
        bool whiteDefault;  // textures: white when unset, else black
    };
    std::vector<Property> properties;

    // What the program's uniforms hold now, so that unchanged values are not sent again.
    uint64_t passSerial = 0;
    uint64_t materialSerial = 0;
    uint64_t materialVersion = 0;
};

// Compiles and links; on failure returns false with the compiler's log in error.
bool BuildGlProgram(const Shader& shader, bool billboard, bool es, GlProgram& out, std::string& error);

void DeleteGlProgram(GlProgram& program);

}  // namespace engine
