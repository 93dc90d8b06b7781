// Shader sources: see shaders.h. Lighting is in linear light: colours arrive linear (converted on
// the CPU), colour textures are sRGB textures the GPU decodes, and the result is encoded back with
// gamma 2.2 at the end, since neither GLES 3.0's default framebuffer nor Mesa's offscreen one
// promises sRGB writes.
#include "engine/render/detail/shaders.h"

#include <algorithm>

namespace engine::detail {

namespace {

// Builds the GLSL text for the four programs from shared string pieces. ShaderFor puts the version
// line first, as GLSL demands, then these precision lines, then the stage body, so no body may
// carry a version line of its own. The lit, sky and particle fragment stages also get the fog
// block ahead of the body, because they call FogVisibility and Encode from it. A caller turns a
// light count into a variant index with LitVariantFor, and ShaderFor turns that index into the
// LIGHT_SLOTS bound of the lit loop.
constexpr const char* kCommon = R"(
precision highp float;
precision highp int;
)";

// Fog shared by everything drawn in the world: 0 off, 1 linear, 2 exponential, 3 squared.
constexpr const char* kFog = R"(
uniform int u_fogMode;
uniform vec3 u_fogColor;
uniform vec3 u_fogParams;  // start, end, density
float FogVisibility(float dist) {
    if (u_fogMode == 1) return clamp((u_fogParams.y - dist) / max(u_fogParams.y - u_fogParams.x, 1e-4), 0.0, 1.0);
    if (u_fogMode == 2) return exp(-u_fogParams.z * dist);
    if (u_fogMode == 3) { float d = u_fogParams.z * dist; return exp(-d * d); }
    return 1.0;
}
vec3 Encode(vec3 linear) { return pow(max(linear, vec3(0.0)), vec3(1.0 / 2.2)); }
)";

// The attribute locations are fixed here, so the vertex array bound for a lit draw must supply
// position, normal and uv at 0, 1 and 2. Normals have their own matrix because the model matrix
// would tilt them under uneven scale. They leave here at any length, and the fragment stage
// normalizes them after interpolation.
constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_model;
uniform mat3 u_normalMatrix;
uniform mat4 u_viewProj;
uniform vec2 u_tiling;
out vec3 v_worldPos;
out vec3 v_normal;
out vec2 v_uv;
void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    v_worldPos = world.xyz;
    v_normal = u_normalMatrix * a_normal;
    v_uv = a_uv * u_tiling;
    gl_Position = u_viewProj * world;
}
)";

// The light arrays hold 8 entries in each variant and must keep room for kMaxLocalLights;
// LIGHT_SLOTS bounds just the loop, so lights beyond it are ignored. A light of range 10 at
// distance 5 has x = 0.5, window 0.5625 and falloff 0.5625 / 7.25, about 0.08. A spot with outer
// cosine 0.5 fades in between 0.5 and 0.6, while a point light's -2 skips that test. Unlit
// surfaces still take emissive and fog. Additive ones fade to black, since mixing in fog colour
// would add the fog a second time.
constexpr const char* kLitFragment = R"(
in vec3 v_worldPos;
in vec3 v_normal;
in vec2 v_uv;
uniform sampler2D u_texture;
uniform int u_textureEncoded;  // a render target holds gamma-encoded colour
uniform vec4 u_color;          // linear, with alpha
uniform vec3 u_emissive;       // linear
uniform float u_specular;
uniform int u_unlit;
uniform int u_additive;
uniform vec3 u_cameraPos;
uniform vec3 u_sunDirection;   // towards the sun
uniform vec3 u_sunColor;       // linear, times intensity; black when there is no sun
uniform vec3 u_ambientSky;
uniform vec3 u_ambientGround;
uniform int u_lightCount;
uniform vec4 u_lightPosRange[8];   // position, range
uniform vec4 u_lightColor[8];      // linear colour times intensity
uniform vec4 u_lightSpot[8];       // spot direction, cos of the outer half-angle (-2 for a point light)
layout(location = 0) out vec4 fragColor;

// x^32 by squaring: a highlight without pow's exp and log per light.
float Shininess(float x) {
    x *= x;
    x *= x;
    x *= x;
    x *= x;
    return x * x;
}

void main() {
    vec4 texel = texture(u_texture, v_uv);
    if (u_textureEncoded != 0) texel.rgb = pow(texel.rgb, vec3(2.2));
    vec4 albedo = texel * u_color;
    vec3 color = albedo.rgb;
    if (u_unlit == 0) {
        vec3 n = normalize(v_normal);
        if (!gl_FrontFacing) n = -n;
        vec3 toEye = normalize(u_cameraPos - v_worldPos);
        vec3 diffuse = mix(u_ambientGround, u_ambientSky, n.y * 0.5 + 0.5);
        vec3 highlight = vec3(0.0);
        float ndl = dot(n, u_sunDirection);
        if (ndl > 0.0) {
            diffuse += u_sunColor * ndl;
            vec3 h = normalize(u_sunDirection + toEye);
            highlight += u_sunColor * Shininess(max(dot(n, h), 0.0));
        }
        for (int i = 0; i < LIGHT_SLOTS; ++i) {
            if (i >= u_lightCount) break;
            vec3 toLight = u_lightPosRange[i].xyz - v_worldPos;
            float dist = length(toLight);
            float x = dist / max(u_lightPosRange[i].w, 1e-4);
            if (x >= 1.0) continue;
            vec3 l = toLight / max(dist, 1e-4);
            // Light thins with the square of the distance (1 / (1 + 25 x^2) over the range), and the
            // window brings it to nothing at the range itself. A window alone keeps nearly full
            // strength over half the range and washes a whole wall in a muzzle's light.
            float window = (1.0 - x * x) * (1.0 - x * x);
            float falloff = window / (1.0 + 25.0 * x * x);
            if (u_lightSpot[i].w > -1.5) {
                float cosAngle = dot(-l, u_lightSpot[i].xyz);
                float inner = mix(u_lightSpot[i].w, 1.0, 0.2);
                falloff *= smoothstep(u_lightSpot[i].w, inner, cosAngle);
            }
            float d = dot(n, l);
            if (d > 0.0) {
                diffuse += u_lightColor[i].rgb * d * falloff;
                vec3 h = normalize(l + toEye);
                highlight += u_lightColor[i].rgb * Shininess(max(dot(n, h), 0.0)) * falloff;
            }
        }
        color = albedo.rgb * diffuse + highlight * u_specular;
    }
    color += u_emissive;
    float visibility = FogVisibility(length(v_worldPos - u_cameraPos));
    if (u_additive != 0) color *= visibility;
    else color = mix(u_fogColor, color, visibility);
    fragColor = vec4(Encode(color), albedo.a);
}
)";

// A triangle over the whole viewport at the far plane; depth testing leaves only the background.
constexpr const char* kSkyVertex = R"(
out vec2 v_ndc;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    v_ndc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The square root makes the gradient change fastest near the horizon: y = 0.25 is already halfway
// to the top colour. The fog term is 1 at the horizon, about 0.1 at y = 0.25 and near nothing at
// 0.5. Testing the sign of y first keeps a negative number out of the square root.
constexpr const char* kSkyFragment = R"(
in vec2 v_ndc;
uniform mat4 u_inverseViewProj;  // of the view without its translation
uniform vec3 u_skyTop;
uniform vec3 u_skyHorizon;
uniform vec3 u_skyBottom;
layout(location = 0) out vec4 fragColor;
void main() {
    vec4 p = u_inverseViewProj * vec4(v_ndc, 1.0, 1.0);
    vec3 dir = normalize(p.xyz / p.w);
    float y = dir.y;
    vec3 color = y >= 0.0 ? mix(u_skyHorizon, u_skyTop, sqrt(y)) : mix(u_skyHorizon, u_skyBottom, sqrt(-y));
    // Fogged scenes melt into the sky at the horizon, so distant silhouettes fade, not cut out.
    if (u_fogMode != 0) color = mix(color, u_fogColor, pow(1.0 - abs(y), 8.0));
    fragColor = vec4(Encode(color), 1.0);
}
)";

// Positions arrive in world space, so there is no model matrix. Vertex colour is gamma-encoded and
// becomes linear here, 0.5 turning into about 0.22, so that fog mixes in linear light; alpha is
// coverage and stays as it is.
constexpr const char* kParticleVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_viewProj;
out vec3 v_worldPos;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_worldPos = a_position;
    v_uv = a_uv;
    v_color = vec4(pow(a_color.rgb, vec3(2.2)), a_color.a);
    gl_Position = u_viewProj * vec4(a_position, 1.0);
}
)";

// The texture sample is used as linear colour without conversion, unlike the lit shader, which has
// a switch for encoded textures. Fog changes colour but leaves alpha alone, so a particle's
// transparent parts stay transparent in thick fog.
constexpr const char* kParticleFragment = R"(
in vec3 v_worldPos;
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
uniform vec3 u_cameraPos;
uniform int u_additive;
layout(location = 0) out vec4 fragColor;
void main() {
    vec4 c = texture(u_texture, v_uv) * v_color;
    float visibility = FogVisibility(length(v_worldPos - u_cameraPos));
    vec3 color = u_additive != 0 ? c.rgb * visibility : mix(u_fogColor, c.rgb, visibility);
    fragColor = vec4(Encode(color), c.a);
}
)";

// Maps pixels to clip space: on an 800 by 600 screen (400, 300) lands on (0, 0) and (0, 0) on (-1,
// -1), the lower left, so y grows upwards. u_screenSize must not be zero in either direction.
constexpr const char* kCanvasVertex = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screenSize;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_position / u_screenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The overlay blends in gamma space, as the UI's colours are picked; an sRGB texture decodes to
// linear when sampled, so it is encoded back.
constexpr const char* kCanvasFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
uniform int u_textureLinear;
layout(location = 0) out vec4 fragColor;
void main() {
    vec4 t = texture(u_texture, v_uv);
    if (u_textureLinear != 0) t.rgb = pow(max(t.rgb, vec3(0.0)), vec3(1.0 / 2.2));
    fragColor = t * v_color;
}
)";

}  // namespace

// Takes the first fit, which is the smallest one just because kLitVariantSlots ascends. Three
// lights pass over 0 and 2 and stop at 4, giving index 2; no lights give index 0.
int LitVariantFor(int lights) {
    for (int v = 0; v < kLitVariants; ++v)
        if (lights <= kLitVariantSlots[v]) return v;
    // Reached with more than 8 lights: the largest variant is used, and its loop covers the first
    // 8.
    return kLitVariants - 1;
}

// Kept by hand: a new kind has to be added here as well as to the enum and to ShaderFor, or code
// that walks this list will miss it.
std::vector<ShaderKind> AllShaderKinds() {
    return {ShaderKind::Lit, ShaderKind::Sky, ShaderKind::Particle, ShaderKind::Canvas};
}

// Depends on nothing but its arguments and touches no GL state, so either form can be built
// without a context. litVariant matters for the lit kind alone.
ShaderSource ShaderFor(ShaderKind kind, bool gles, int litVariant) {
    // The newline after the version is needed because a directive runs to the end of its line.
    const std::string head = std::string(gles ? "#version 300 es\n" : "#version 330 core\n") + kCommon;
    switch (kind) {
        case ShaderKind::Lit: {
            // An index out of range is clamped, not rejected: -1 gives 0 slots and 9 gives 8.
            const int slots = kLitVariantSlots[std::clamp(litVariant, 0, kLitVariants - 1)];
            // Must come before kLitFragment, which uses the name. Variant 1 yields "#define
            // LIGHT_SLOTS 2"; with 0 slots the loop never runs and sun and ambient light remain.
            const std::string slotsLine = "#define LIGHT_SLOTS " + std::to_string(slots) + "\n";
            return {"lit", head + kLitVertex, head + slotsLine + kFog + kLitFragment};
        }
        case ShaderKind::Sky:
            return {"sky", head + kSkyVertex, head + kFog + kSkyFragment};
        case ShaderKind::Particle:
            return {"particle", head + kParticleVertex, head + kFog + kParticleFragment};
        // No fog block here: the overlay is not part of the world, and its fragment stage writes
        // out its own gamma step instead of calling Encode.
        case ShaderKind::Canvas:
            return {"canvas", head + kCanvasVertex, head + kCanvasFragment};
    }
    // Reached just for a value outside the enum; the empty sources hold no main and cannot make a
    // program.
    return {"?", {}, {}};
}

}  // namespace engine::detail
