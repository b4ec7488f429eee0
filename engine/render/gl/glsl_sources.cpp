/*
 * Assembles the vertex and fragment source of a shader from text pieces: the dialect header, the
 * feature defines, the shared declarations, then the stage's own main. GlslForShader picks the sky
 * pair or the surface pair; the surface pair is one text for every feature set, cut down by
 * #ifdef. Order matters, because each main uses names that the pieces before it declare. Both
 * surface stages share the lighting piece, which lets them divide the lights between them.
 */
#include "engine/render/gl/glsl_sources.h"

#include "engine/render/shader.h"

namespace engine {
namespace {

// Vertex attribute locations, matched by the back end's vertex layout.
constexpr std::string_view kAttributes = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aTangent;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec2 aUV;
)";

// Lights, ambient and fog, shared by both stages of the surface program. Light i is
// directional when uLightPosition[i].w is 0 (xyz points towards it), else a point
// light at xyz whose range is uLightColor[i].a.
constexpr std::string_view kLighting = R"(
uniform vec4 uLightPosition[4];
uniform vec4 uLightColor[4];
uniform int uLightCount;
uniform int uPixelLightCount;
uniform vec3 uCameraPosition;
uniform vec4 uAmbient;
uniform int uFogMode;
uniform vec4 uFogColor;
uniform vec3 uFogParams;

vec3 LightReaching(int i, vec3 worldPos, vec3 n, out vec3 towardsLight) {
    vec4 lp = uLightPosition[i];
    vec3 c = uLightColor[i].rgb;
    float falloff = 1.0;
    if (lp.w == 0.0) {
        towardsLight = lp.xyz;
    } else {
        vec3 d = lp.xyz - worldPos;
        float dist = length(d);
        towardsLight = d / max(dist, 0.0001);
        float f = clamp(1.0 - dist / max(uLightColor[i].a, 0.0001), 0.0, 1.0);
        falloff = f * f;
    }
    return c * falloff * max(dot(n, towardsLight), 0.0);
}

vec3 ApplyFog(vec3 c, vec3 worldPos) {
    if (uFogMode == 0) return c;
    float d = length(worldPos - uCameraPosition);
    float visible;
    if (uFogMode == 1) {
        visible = clamp((uFogParams.z - d) / max(uFogParams.z - uFogParams.y, 0.0001), 0.0, 1.0);
    } else if (uFogMode == 2) {
        visible = exp(-uFogParams.x * d);
    } else {
        float e = uFogParams.x * d;
        visible = exp(-e * e);
    }
    return mix(uFogColor.rgb, c, visible);
}
)";

// Lights from uPixelLightCount up to uLightCount are summed here and the ones below it in the
// fragment stage, so both loops must split at the same number: with 4 lights and a split of 1,
// lights 1 to 3 are added per vertex. Billboard corners are already in world space, so uMVP must
// not contain a model matrix for them. vClip goes out undivided because the division by w has to
// happen per pixel. A _MainTex_ST of (2, 2, 0.5, 0) turns u = 0.25 into 1.
constexpr std::string_view kSurfaceVertex = R"(
uniform mat4 uMVP;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
uniform vec4 _MainTex_ST;

out vec3 vWorldPos;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUV;
out vec3 vVertexLight;
out vec4 vClip;

void main() {
#ifdef BILLBOARD
    // The mesh is in world space: the centre in aPosition, the corner in aNormal.xy.
    vec3 world = aPosition + uCameraRight * aNormal.x + uCameraUp * aNormal.y;
    vNormal = -cross(uCameraRight, uCameraUp);
    gl_Position = uMVP * vec4(world, 1.0);
#else
    vec3 world = (uModel * vec4(aPosition, 1.0)).xyz;
    vNormal = uNormalMatrix * aNormal;
    gl_Position = uMVP * vec4(aPosition, 1.0);
#endif
    vWorldPos = world;
    vColor = aColor;
    vUV = aUV * _MainTex_ST.xy + _MainTex_ST.zw;
    vClip = gl_Position;
    vVertexLight = vec3(0.0);
#ifdef LIT
    vec3 n = normalize(vNormal);
    vec3 towards;
    for (int i = uPixelLightCount; i < uLightCount; ++i) vVertexLight += LightReaching(i, world, n, towards);
#endif
}
)";

// The normal is turned round on back faces so that both sides take per-pixel light. LightReaching
// already includes the cosine, which a highlight must not have, hence the division by facing and
// the test that keeps it above 0. A _Glossiness of 0.5 gives an exponent of 132, and 0 gives no
// highlight. The highlight is added after the albedo product, so the surface colour does not tint
// it. Fog comes last to cover reflections too.
constexpr std::string_view kSurfaceFragment = R"(
uniform vec4 _Color;
uniform sampler2D _MainTex;
#ifdef SPECULAR
uniform float _Glossiness;
#endif
#ifdef MIRROR
uniform sampler2D _ReflectionTex;
uniform float _Reflectivity;
#endif

in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUV;
in vec3 vVertexLight;
in vec4 vClip;
out vec4 fragColor;

void main() {
    vec4 albedo = _Color * vColor;
#ifdef MAIN_TEXTURE
    albedo *= texture(_MainTex, vUV);
#endif
    vec3 rgb = albedo.rgb;
#ifdef LIT
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 light = uAmbient.rgb + vVertexLight;
    vec3 highlight = vec3(0.0);
#ifdef SPECULAR
    vec3 towardsEye = normalize(uCameraPosition - vWorldPos);
    float shininess = mix(8.0, 256.0, _Glossiness);
#endif
    for (int i = 0; i < uPixelLightCount; ++i) {
        vec3 towards;
        vec3 reaching = LightReaching(i, vWorldPos, n, towards);
        light += reaching;
#ifdef SPECULAR
        float facing = dot(n, towards);
        if (facing > 0.0) {
            // reaching / facing: the light's colour after its fall-off.
            vec3 h = normalize(towards + towardsEye);
            highlight += reaching / facing * pow(max(dot(n, h), 0.0), shininess) * _Glossiness;
        }
#endif
    }
    rgb = albedo.rgb * light + highlight;
#endif
#ifdef MIRROR
    vec2 mirrorUV = vClip.xy / vClip.w * 0.5 + 0.5;
    rgb = mix(rgb, texture(_ReflectionTex, mirrorUV).rgb, _Reflectivity);
#endif
    rgb = ApplyFog(rgb, vWorldPos);
#ifdef BLENDED
    fragColor = vec4(rgb, albedo.a);
#else
    fragColor = vec4(rgb, 1.0);
#endif
}
)";

// The sky: a unit cube around the eye, drawn at the far plane; the direction through
// each pixel picks the gradient, the sun or moon disc and the stars.
constexpr std::string_view kSkyVertex = R"(
uniform mat4 uMVP;
out vec3 vDirection;
void main() {
    vDirection = aPosition;
    vec4 p = uMVP * vec4(aPosition, 1.0);
    gl_Position = p.xyww;
}
)";

// The height h runs from -1 to 1; its square root makes the gradient change fastest near the
// horizon, so h = 0.25 is already halfway to the top colour, while the ground colour is complete
// at h = -0.125. A uSunDirection.w above 0.5 selects that direction over the material's. _SunSize
// is the disc's radius in degrees, and its minimum keeps the two smoothstep edges apart. Rounding
// can push the cosine past 1, where acos is undefined, hence the clamp. Stars are the direction
// cells whose hash exceeds 0.9965.
constexpr std::string_view kSkyFragment = R"(
uniform vec4 _TopColor;
uniform vec4 _HorizonColor;
uniform vec4 _GroundColor;
uniform vec4 _SunColor;
uniform float _SunSize;
uniform vec4 _SunDirection;
uniform float _Stars;
uniform vec4 uSunDirection;
in vec3 vDirection;
out vec4 fragColor;

float Hash(vec3 p) {
    p = fract(p * 0.3183099 + vec3(0.1, 0.2, 0.3));
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}

void main() {
    vec3 d = normalize(vDirection);
    float h = d.y;
    vec3 sky = h >= 0.0 ? mix(_HorizonColor.rgb, _TopColor.rgb, sqrt(h))
                        : mix(_HorizonColor.rgb, _GroundColor.rgb, clamp(-h * 8.0, 0.0, 1.0));
    vec3 sunDir = normalize(uSunDirection.w > 0.5 ? uSunDirection.xyz : _SunDirection.xyz);
    float cosAngle = dot(d, sunDir);
    float angle = acos(clamp(cosAngle, -1.0, 1.0));
    float size = radians(max(_SunSize, 0.01));
    float disc = 1.0 - smoothstep(size * 0.8, size, angle);
    float glow = pow(max(cosAngle, 0.0), 48.0) * 0.4 * (1.0 - _Stars);
    float aboveGround = smoothstep(-0.02, 0.02, h);
    sky += _SunColor.rgb * (disc + glow) * aboveGround;
    if (_Stars > 0.0) {
        float star = Hash(floor(d * 300.0));
        float brightness = smoothstep(0.9965, 1.0, star);
        sky += vec3(brightness) * _Stars * clamp(h * 5.0, 0.0, 1.0) * (1.0 - disc);
    }
    fragColor = vec4(sky, 1.0);
}
)";

std::string Defines(const Shader& shader, bool billboard) {
    std::string d;
    // #ifdef tests only whether a name exists, so a feature that is off must be left out, not
    // defined as 0.
    const auto define = [&](bool on, std::string_view name) {
        if (on) d.append("#define ").append(name).append("\n");
    };
    define(shader.Has(Shader::kLit), "LIT");
    define(shader.Has(Shader::kSpecular), "SPECULAR");
    define(shader.Has(Shader::kMainTexture), "MAIN_TEXTURE");
    define(shader.Has(Shader::kMirror), "MIRROR");
    define(shader.blend() != Shader::Blend::Opaque, "BLENDED");
    define(billboard, "BILLBOARD");
    return d;
}

std::string Join(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view p : parts) out.append(p);
    return out;
}

}  // namespace

std::string_view GlslVersionHeader(bool es) {
    // GLSL wants #version before anything else, so this text goes first in every source. ES
    // fragment shaders have no default float precision and must declare one.
    return es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
}

GlslSource GlslForShader(const Shader& shader, bool billboard, bool es) {
    const std::string_view header = GlslVersionHeader(es);
    // The sky texts contain no #ifdef and use no lights or fog, so billboard has no effect here.
    if (shader.program() == Shader::Program::Skybox) return {Join({header, kAttributes, kSkyVertex}), Join({header, kSkyFragment})};
    const std::string defines = Defines(shader, billboard);
    // Both stages get the same defines, so they agree on LIT. The attributes are vertex inputs and
    // stay out of the fragment source.
    return {Join({header, defines, kAttributes, kLighting, kSurfaceVertex}), Join({header, defines, kLighting, kSurfaceFragment})};
}

}  // namespace engine
