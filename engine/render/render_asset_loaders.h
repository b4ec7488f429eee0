#pragma once
// Lets content name render assets: registers the asset loaders
//   "Texture2D"  a PNG or JPEG file under the content root ("Textures/Asphalt.png")
//   "Material"   a JSON file under the content root ("Materials/Road" reads
//                Materials/Road.json), or "builtin/DaySky" / "builtin/NightSky"
//   "Shader"     a built-in shader by name ("Transparent/Diffuse")
//   "Mesh"       a built-in mesh: "builtin/Cube", "builtin/Quad", "builtin/Plane", "builtin/Sphere"
// Call once at start-up, with the other loaders.
//
// A material file:
//   {
//     "shader": "Standard",                 // required
//     "color": "#D0D0D0",                   // "_Color"
//     "mainTexture": "Textures/Asphalt.png",
//     "mainTextureScale": [4, 40], "mainTextureOffset": [0, 0],
//     "renderQueue": 2000,                  // leave out for the shader's queue
//     "floats":   {"_Glossiness": 0.2},
//     "colors":   {"_TopColor": "#3366CC"},
//     "vectors":  {"_SunDirection": [0, 1, 0, 0]},
//     "textures": {"_ReflectionTex": "Textures/Placeholder.png"}
//   }
// Unknown members, unknown shaders and bad values are errors naming the file, line and member.

namespace engine {

void RegisterRenderAssetLoaders();

}  // namespace engine
