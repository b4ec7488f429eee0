/*
 * Builds one shader variant into a linked GL program and records where its uniforms live.
 * BuildGlProgram generates the source, compiles both stages, links them, then looks up the fixed
 * uniforms and the shader's own properties, giving each texture property a unit. GL objects made
 * along the way are deleted on each failure path, and the error text names the stage that failed.
 */
#include "engine/render/gl/gl_program.h"

#include "engine/render/gl/glsl_sources.h"

namespace engine {
namespace {

// The length GL reports includes the terminating zero, which the trimming loop removes along with
// trailing newlines. The buffer has at least one character even when there is no log.
std::string InfoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    if (isProgram) glGetProgramInfoLog(object, length, nullptr, log.data());
    else glGetShaderInfoLog(object, length, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    return log;
}

// Returns 0 on failure, with the stage and its log in error and the shader object already deleted.
GLuint Compile(GLenum stage, const std::string& source, std::string& error) {
    const GLuint s = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = GL_FALSE;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " stage: " + InfoLog(s, false);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

bool BuildGlProgram(const Shader& shader, bool billboard, bool es, GlProgram& out, std::string& error) {
    // Set before anything can fail, so that a broken shader is not compiled again at every draw.
    out.built = true;
    const GlslSource source = GlslForShader(shader, billboard, es);
    const GLuint vs = Compile(GL_VERTEX_SHADER, source.vertex, error);
    if (vs == 0) return false;
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, source.fragment, error);
    if (fs == 0) {
        glDeleteShader(vs);
        return false;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Attached shaders are only marked for deletion here; GL frees them together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = "link: " + InfoLog(p, true);
        glDeleteProgram(p);
        return false;
    }
    out.id = p;
    const auto at = [p](const char* name) { return glGetUniformLocation(p, name); };
    // The order must follow the members of GlProgram::Locations. A uniform the linker dropped gets
    // -1, which glUniform calls silently ignore.
    out.u = {at("uMVP"),      at("uModel"),      at("uNormalMatrix"),  at("uCameraPosition"), at("uCameraRight"),
             at("uCameraUp"), at("uAmbient"),    at("uFogMode"),       at("uFogColor"),       at("uFogParams"),
             at("uLightPosition"), at("uLightColor"), at("uLightCount"), at("uPixelLightCount"), at("uSunDirection")};
    // glUniform1i writes to the program in use, so it must be current before the units are set. It
    // stays current on return, and callers that cache the current program must allow for that.
    glUseProgram(p);
    int unit = 0;
    for (const ShaderProperty& prop : shader.properties()) {
        const GLint location = glGetUniformLocation(p, prop.name.c_str());
        if (location < 0) continue;  // declared but unused by this variant
        GlProgram::Property entry{prop.id, prop.type, location, -1, prop.defaultValue.x > 0.5f};
        if (prop.type == ShaderPropertyType::Texture) {
            // Units count up over the textures this variant uses: if the second of three is
            // unused, the others get 0 and 1.
            entry.unit = unit++;
            glUniform1i(location, entry.unit);
        }
        out.properties.push_back(entry);
    }
    return true;
}

void DeleteGlProgram(GlProgram& program) {
    if (program.id != 0) glDeleteProgram(program.id);
    // Also clears built, so the entry can be built again.
    program = GlProgram{};
}

}  // namespace engine
