/*
 * Holds the GLSL of the surface looks as text and turns it into programs on demand. A material's
 * shader name goes through KindForName to a kind; Get then joins the version line, the variant's
 * #defines, the shared prelude, that kind's surface function and a generated main, has the cache
 * build the result, and keeps the uniform locations beside the program id. The surface functions
 * lean on the prelude's inputs, uniforms and helpers, so a change there reaches them all. Samplers
 * have fixed texture units: 0 and 1 for the material's textures, 2 for the shadow map.
 */
#include "ShaderLibrary.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace frontend {

namespace {

// The text opens with #version because GLSL ES 3.00 allows nothing before it, not even a line
// break. vLocal stays in mesh space so that the spiral of LayerTwo turns with the cup instead of
// sliding over it when the cup moves.
const char* kVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform mat4 uLightViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec3 vLocal;
out vec4 vLightPos;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = normalize(uNormalMat * aNormal);
    vUv = aUv;
    vLocal = aPos;
    vLightPos = uLightViewProj * w;
    gl_Position = uViewProj * w;
}
)";

// Shared by every surface: soft lighting (hemisphere ambient, wrapped diffuse, a gentle highlight),
// point lights, and the main light's shadow (SHADOW_MODE 0 none, 1 hard, 2 soft), after the version
// line and the mode's #define.
const char* kVersion = "#version 300 es\n";
// In Light, wrapped diffuse is 0.6 * dot + 0.4, then squared: a face turned to the light gets 1,
// one edge-on 0.16, and it reaches 0 at a dot of -2/3. Full shadow still leaves 0.45 of the main
// light. A lamp's w is its range; at half of it the falloff is 0.5 squared, or 0.25. Points
// outside the shadow map count as lit. Bands multiplies the turn by a whole 3, so the jump of atan
// from 0.5 to -0.5 vanishes in fract; a fractional count would show a cut there.
const char* kPrelude = R"(
precision highp float;
precision highp sampler2DShadow;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec3 vLocal;
in vec4 vLightPos;
out vec4 fragColor;
uniform vec3 uCameraPos;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec4 uPointPos[4];
uniform vec3 uPointColor[4];
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform float uTime;
uniform vec4 uBaseColor;
uniform sampler2D uTex0;
uniform sampler2D uTex1;
// HAS_TEX0 and POINT_COUNT are fixed when the program is built, like SHADOW_MODE: the missing
// texture reads as white (exactly what sampling the 1 x 1 white stand-in gives), and the lamp loop
// runs a known number of times.
const float kHasTex0 = float(HAS_TEX0);
vec4 Tex0(vec2 uv) {
#if HAS_TEX0
    return texture(uTex0, uv);
#else
    return vec4(1.0);
#endif
}
uniform float uTilingY;
uniform float uOffsetY;
uniform float uOffset;
uniform float uAlpha;
uniform vec4 uColor1;
uniform vec4 uColor2;
uniform float uSelect;
const float PI = 3.14159265;

// SHADOW_MODE is fixed when the program is built: software GL runs both sides of a branch on a
// uniform, so a mode chosen at run time would pay for every tap of every mode.
float Shadow(vec3 n) {
#if SHADOW_MODE == 0
    return 1.0;
#else
    vec3 p = vLightPos.xyz / vLightPos.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.0015 + 0.004 * (1.0 - abs(dot(n, uLightDir)));
    p.z -= bias;
#if SHADOW_MODE == 1
    return texture(uShadowMap, p);
#else
    vec2 o = vec2(uShadowTexel * 1.2, uShadowTexel * 0.4);
    float s = texture(uShadowMap, p + vec3(o.x, o.y, 0.0)) + texture(uShadowMap, p + vec3(-o.y, o.x, 0.0)) +
              texture(uShadowMap, p + vec3(-o.x, -o.y, 0.0)) + texture(uShadowMap, p + vec3(o.y, -o.x, 0.0));
    return s * 0.25;
#endif
#endif
}

vec3 Light(vec3 albedo, vec3 n, float shininess, float specular) {
    vec3 v = normalize(uCameraPos - vWorld);
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vec3 l = -uLightDir;
    float wrap = max(dot(n, l) * 0.6 + 0.4, 0.0);
    float sh = mix(0.45, 1.0, Shadow(n));
    vec3 h = normalize(l + v);
    float highlight = pow(max(dot(n, h), 0.0), shininess) * specular;
    vec3 c = albedo * (ambient + uLightColor * wrap * wrap * sh) + uLightColor * highlight * sh;
    for (int i = 0; i < POINT_COUNT; ++i) {
        vec3 d = uPointPos[i].xyz - vWorld;
        float dist = length(d);
        float fall = clamp(1.0 - dist / max(uPointPos[i].w, 0.001), 0.0, 1.0);
        c += albedo * uPointColor[i] * max(dot(n, d / max(dist, 0.0001)) * 0.6 + 0.4, 0.0) * fall * fall;
    }
    return c;
}

vec3 Normal() { return normalize(gl_FrontFacing ? vNormal : -vNormal); }
float Fresnel(vec3 n) { return pow(1.0 - abs(dot(n, normalize(uCameraPos - vWorld))), 3.0); }
vec2 SliceUv() { return vec2(vUv.x, clamp(vUv.y, 0.0, 1.0) * uTilingY + uOffsetY); }
// Spiral bands around the cup's axis: 0 for the first drink, 1 for the second, soft edges.
float Bands(float around, float along) {
    float s = fract(around * 3.0 + along * 4.0);
    return smoothstep(0.40, 0.46, s) - smoothstep(0.90, 0.96, s);
}
)";

const char* kStandard = R"(
vec4 SurfaceStandard() {
    vec4 c = uBaseColor * Tex0(vUv);
    return vec4(Light(c.rgb, Normal(), 32.0, 0.12), c.a);
}
)";

// Light is not called here, so neither shadow nor lamps change the colour.
const char* kUnlit = R"(
vec4 SurfaceUnlit() { return uBaseColor * Tex0(vUv); }
)";

// SliceUv clamps v before scaling it, so a mesh whose v runs past 0 to 1 cannot read a
// neighbouring slice: with tiling 0.25 and offset 0.5, v = 0.5 reads 0.625 and v = 1.2 reads 0.75.
const char* kLayer = R"(
vec4 SurfaceLayer() {
    vec4 c = uBaseColor * Tex0(SliceUv());
    return vec4(Light(c.rgb, Normal(), 48.0, 0.25), c.a);
}
)";

// The seam repeats the formula inside Bands, so the factors 3 and 4 must change in both places. It
// is darkest at 0.43, the middle of the 0.40 to 0.46 edge, where the colour drops to 0.82. Both
// textures are sampled directly, whatever HAS_TEX0 says.
const char* kLayerTwo = R"(
vec4 SurfaceLayerTwo() {
    vec2 uv = SliceUv();
    vec4 a = texture(uTex0, uv);
    vec4 b = texture(uTex1, uv);
    float around = atan(vLocal.z, vLocal.x) / (2.0 * PI);
    float m = Bands(around, uv.y);
    vec4 c = uBaseColor * mix(a, b, m);
    // a thin darker seam where the drinks meet keeps them apart at phone size
    float seam = 1.0 - 0.18 * (smoothstep(0.38, 0.43, fract(around * 3.0 + uv.y * 4.0)) - smoothstep(0.43, 0.48, fract(around * 3.0 + uv.y * 4.0)));
    return vec4(Light(c.rgb * seam, Normal(), 48.0, 0.25), c.a);
}
)";

// One height is read for the whole disc, so the surface has a single colour: offset 0.2 reads v =
// 0.7. The clamp keeps the sample off the texture's outer edges.
const char* kTopPlane = R"(
vec4 SurfaceTopPlane() {
    float level = clamp(0.5 + uOffset, 0.01, 0.99);
    vec4 c = uBaseColor * Tex0(vec2(0.5, level));
    float r = length(vUv - 0.5) * 2.0;
    c.rgb *= mix(1.06, 0.92, smoothstep(0.0, 1.0, r));  // a lighter centre, like a drink's surface
    return vec4(Light(c.rgb, Normal(), 64.0, 0.12), c.a);
}
)";

// The offset counts the other way here than in TopPlane: 0.2 reads v = 0.3. Adding r * 0.35 to the
// angle turns the bands further towards the rim, by about 126 degrees at r = 1, which makes the
// swirl.
const char* kTopPlaneTwo = R"(
vec4 SurfaceTopPlaneTwo() {
    float level = clamp(0.5 - uOffset, 0.01, 0.99);
    vec4 a = texture(uTex0, vec2(0.5, level));
    vec4 b = texture(uTex1, vec2(0.5, level));
    vec2 d = vUv - 0.5;
    float r = length(d) * 2.0;
    float around = atan(d.y, d.x) / (2.0 * PI);
    float m = Bands(around + r * 0.35, 0.0);
    vec4 c = uBaseColor * mix(a, b, m);
    return vec4(Light(c.rgb, Normal(), 64.0, 0.35), c.a);
}
)";

// Glass; with a texture, its alpha is how much a painted surface covers the glass (a glazed cup's
// front is opaque, a clear glass's stays glass). One lighting for both, with the surface's colour,
// shininess and highlight mixed by the cover: a covered or a clear texel lights exactly as the
// painted surface or the glass alone would, and the shadow's taps are taken once.
const char* kCupSide = R"(
vec4 SurfaceCupSide() {
    vec3 n = Normal();
    float f = Fresnel(n);
    float glass = uAlpha * mix(0.16, 0.7, f);
#if HAS_TEX0
    vec4 t = Tex0(vUv);
    vec3 c = Light(uBaseColor.rgb * mix(vec3(1.0), t.rgb, t.a), n, mix(96.0, 48.0, t.a), mix(0.9, 0.3, t.a)) +
             vec3(0.25) * f * (1.0 - t.a);
    glass = mix(glass, 1.0, t.a);
#else
    vec3 c = Light(uBaseColor.rgb, n, 96.0, 0.9) + vec3(0.25) * f;
#endif
    return vec4(c, clamp(uBaseColor.a * glass, 0.0, 1.0));
}
)";

const char* kCupFront = R"(
vec4 SurfaceCupFront() {
    vec4 t = kHasTex0 > 0.5 ? Tex0(vUv) : vec4(1.0, 1.0, 1.0, 0.0);
    vec4 c = vec4(uBaseColor.rgb, 1.0) * t;
    return vec4(Light(c.rgb, Normal(), 64.0, 0.3), c.a * uBaseColor.a);
}
)";

// The border between the drinks sits at u = 0.5 and sways by at most 0.07 either way. Only half of
// the colour goes through Light, so the stream stays bright on its shaded side.
const char* kPouring = R"(
vec4 SurfacePouring() {
    float wobble = 0.07 * sin(vUv.y * 18.0 + uTime * 9.0);
    float t = smoothstep(0.42, 0.58, vUv.x + wobble);
    vec4 c = mix(uColor1, uColor2, t);
    if (kHasTex0 > 0.5) {
        // The colour-blind help: the drinks' layer textures (12 tiles around, 6 up) drawn so that
        // one symbol spans each half of the stream, flowing down.
        vec2 uv = vec2(vUv.x * (2.0 / 12.0), fract(vUv.y * 3.0 + uTime * 0.8));
        c = mix(texture(uTex0, uv), texture(uTex1, uv), t);
    }
    float flow = 0.9 + 0.1 * sin(vUv.y * 40.0 + uTime * 25.0);
    vec3 n = Normal();
    return vec4(mix(c.rgb * flow, Light(c.rgb, n, 48.0, 0.4), 0.5) + vec3(0.15) * Fresnel(n), c.a);
}
)";

// The label fills v from 0.28 to 0.72, and dividing by that height of 0.44 spreads the whole
// texture over it: v = 0.5 reads 0.5. Multiplying by kHasTex0 removes the band when there is no
// label, since Tex0 would otherwise paint it white. The larger alpha wins, so an opaque label
// stays solid on thin glass.
const char* kBottle = R"(
vec4 SurfaceBottle() {
    vec3 n = Normal();
    vec3 glass = Light(uBaseColor.rgb, n, 96.0, 0.8) + vec3(0.2) * Fresnel(n);
    float band = step(0.28, vUv.y) * step(vUv.y, 0.72) * kHasTex0;
    vec4 label = Tex0(vec2(vUv.x * 2.0, (vUv.y - 0.28) / 0.44));
    vec3 c = mix(glass, Light(label.rgb, n, 16.0, 0.05), label.a * band);
    return vec4(c, max(uBaseColor.a, label.a * band));
}
)";

const char* kShopHighlight = R"(
vec4 SurfaceShopHighlight() {
    vec3 n = Normal();
    vec4 c = uBaseColor * Tex0(vUv);
    float glow = clamp(uSelect, 0.0, 1.0);
    vec3 lit = Light(c.rgb, n, 32.0, 0.15);
    lit += vec3(1.0, 0.78, 0.35) * glow * (0.35 + 0.5 * Fresnel(n));
    return vec4(lit, c.a);
}
)";

// aPos keeps location 0 as in kVertex, so the same vertex layout serves both passes. The transform
// must also match vLightPos there, or shadows would shift away from their casters.
const char* kDepthVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * uModel * vec4(aPos, 1.0); }
)";

// The body is empty because the rasteriser writes the depth by itself; GLES still needs a fragment
// shader to link a program.
const char* kDepthFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

struct KindInfo {
    ShaderKind kind;
    std::string_view name;
};

// Read in both directions, by KindForName and KindName, so a new kind needs a row here, or its
// exact name is only guessed at and it is logged as Standard.
constexpr KindInfo kKinds[] = {
    {ShaderKind::Standard, "Standard"},      {ShaderKind::Unlit, "Unlit"},
    {ShaderKind::Layer, "Cafe/Layer"},       {ShaderKind::LayerTwo, "Cafe/LayerTwo"},
    {ShaderKind::TopPlane, "Cafe/TopPlane"}, {ShaderKind::TopPlaneTwo, "Cafe/TopPlaneTwo"},
    {ShaderKind::CupSide, "Cafe/CupSide"},   {ShaderKind::CupFront, "Cafe/CupFront"},
    {ShaderKind::Pouring, "Cafe/Pouring"},   {ShaderKind::Bottle, "Cafe/Bottle"},
    {ShaderKind::ShopHighlight, "Cafe/ShopHighlight"},
};

struct Body {
    const char* source;
    const char* entry;
};

// The entry must be spelled as in the source text, since the generated main calls it by that name.
// Standard falls to the default.
Body BodyOf(ShaderKind k) {
    switch (k) {
        case ShaderKind::Unlit: return {kUnlit, "SurfaceUnlit"};
        case ShaderKind::Layer: return {kLayer, "SurfaceLayer"};
        case ShaderKind::LayerTwo: return {kLayerTwo, "SurfaceLayerTwo"};
        case ShaderKind::TopPlane: return {kTopPlane, "SurfaceTopPlane"};
        case ShaderKind::TopPlaneTwo: return {kTopPlaneTwo, "SurfaceTopPlaneTwo"};
        case ShaderKind::CupSide: return {kCupSide, "SurfaceCupSide"};
        case ShaderKind::CupFront: return {kCupFront, "SurfaceCupFront"};
        case ShaderKind::Pouring: return {kPouring, "SurfacePouring"};
        case ShaderKind::Bottle: return {kBottle, "SurfaceBottle"};
        case ShaderKind::ShopHighlight: return {kShopHighlight, "SurfaceShopHighlight"};
        default: return {kStandard, "SurfaceStandard"};
    }
}

// Drops everything but letters and digits and lowers the rest, so that "Top-Plane 2Color" becomes
// "topplane2color" and one word search covers the different spellings.
std::string Squash(std::string_view name) {
    std::string s;
    // The casts to unsigned char matter: a negative char passed to isalnum or tolower is undefined
    // behaviour.
    for (char c : name)
        if (std::isalnum(static_cast<unsigned char>(c))) s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool Has(const std::string& s, std::string_view word) { return s.find(word) != std::string::npos; }

}  // namespace

ShaderKind KindForName(std::string_view name) {
    for (const KindInfo& k : kKinds)
        if (k.name == name) return k.kind;
    // From here the first matching word wins, so the order of the tests decides names that hold
    // several. "Glass Bottle" becomes CupSide because glass is tested before bottle, and "Shop
    // Bottle" becomes Bottle because shop comes later.
    const std::string s = Squash(name);
    const bool two = Has(s, "two") || Has(s, "2color") || Has(s, "double") || Has(s, "mix");
    if (Has(s, "top") || Has(s, "surface")) return two ? ShaderKind::TopPlaneTwo : ShaderKind::TopPlane;
    if (Has(s, "layer") || Has(s, "onecolor") || Has(s, "twocolor"))
        return two ? ShaderKind::LayerTwo : ShaderKind::Layer;
    if (Has(s, "side") || Has(s, "glass")) return ShaderKind::CupSide;
    if (Has(s, "front")) return ShaderKind::CupFront;
    if (Has(s, "pour") || Has(s, "stream")) return ShaderKind::Pouring;
    if (Has(s, "bottle")) return ShaderKind::Bottle;
    if (Has(s, "highlight") || Has(s, "select") || Has(s, "shop")) return ShaderKind::ShopHighlight;
    if (Has(s, "unlit") || Has(s, "sprite")) return ShaderKind::Unlit;
    return ShaderKind::Standard;
}

std::string_view KindName(ShaderKind kind) {
    for (const KindInfo& k : kKinds)
        if (k.kind == kind) return k.name;
    // Reached for a value without a row, such as Count.
    return "Standard";
}

bool KindIsTransparent(ShaderKind kind) {
    return kind == ShaderKind::CupSide || kind == ShaderKind::CupFront || kind == ShaderKind::Bottle;
}

// A kind that fell back to Standard keeps id 0 in its own entry, so no program is deleted twice.
ShaderLibrary::~ShaderLibrary() {
    for (auto& [key, p] : programs_)
        if (p.id) glDeleteProgram(p.id);
    if (depth_) glDeleteProgram(depth_);
}

const SurfaceProgram& ShaderLibrary::Get(ShaderKind kind, const SurfaceVariant& variant) {
    SurfaceVariant v = variant;
    // Clamping keeps each variant inside its own range of keys and the mode inside kModeNames. The
    // limit of 4 lamps is also the size of the prelude's arrays, which the lamp loop must not
    // pass.
    v.shadowMode = std::clamp(v.shadowMode, 0, 2);
    v.points = std::clamp(v.points, 0, kMaxPoints);
    // Mixed-radix number: 3 modes, 2 texture states, 5 lamp counts. Layer (2) with a soft shadow,
    // a texture and one lamp gives 2 * 3 + 2 = 8, then 8 * 2 + 1 = 17, then 17 * 5 + 1 = 86.
    const int key = ((static_cast<int>(kind) * 3 + v.shadowMode) * 2 + (v.texture ? 1 : 0)) * (kMaxPoints + 1) + v.points;
    // The entry goes in before the build, so a failure is remembered as id 0 and not compiled
    // again on the next call. References into an unordered_map survive later insertions, so the
    // one returned stays valid while other variants are added.
    auto [it, added] = programs_.try_emplace(key);
    SurfaceProgram& p = it->second;
    if (added) {
        // One small program per kind and variant: software GL compiles every branch of a program,
        // so one program with every kind in it would cost seconds on the first frame.
        const Body body = BodyOf(kind);
        const std::string fragment = std::string(kVersion) + "#define SHADOW_MODE " + std::to_string(v.shadowMode) +
                                     "\n#define HAS_TEX0 " + (v.texture ? "1" : "0") + "\n#define POINT_COUNT " +
                                     std::to_string(v.points) + "\n" + kPrelude + body.source +
                                     "void main() { fragColor = " + body.entry + "(); }\n";
        static constexpr const char* kModeNames[3] = {"no shadow", "hard shadow", "soft shadow"};
        const std::string name = std::string(KindName(kind)) + " (" + kModeNames[v.shadowMode] +
                                 (v.texture ? ", texture, " : ", no texture, ") + std::to_string(v.points) + " lamps)";
        p.id = cache_.Build(name.c_str(), kVertex, fragment.c_str());
        if (p.id) {
            // A uniform the program does not use gives -1, and glUniform calls ignore that
            // location, so callers can set the same uniforms for every kind.
            auto loc = [&](const char* u) { return glGetUniformLocation(p.id, u); };
            p.model = loc("uModel");
            p.viewProj = loc("uViewProj");
            p.normalMat = loc("uNormalMat");
            p.lightViewProj = loc("uLightViewProj");
            p.cameraPos = loc("uCameraPos");
            p.lightDir = loc("uLightDir");
            p.lightColor = loc("uLightColor");
            p.ambientSky = loc("uAmbientSky");
            p.ambientGround = loc("uAmbientGround");
            p.pointPos = loc("uPointPos");
            p.pointColor = loc("uPointColor");
            p.shadowMap = loc("uShadowMap");
            p.shadowTexel = loc("uShadowTexel");
            p.time = loc("uTime");
            p.baseColor = loc("uBaseColor");
            p.tex0 = loc("uTex0");
            p.tex1 = loc("uTex1");
            p.tilingY = loc("uTilingY");
            p.offsetY = loc("uOffsetY");
            p.offset = loc("uOffset");
            p.alpha = loc("uAlpha");
            p.color1 = loc("uColor1");
            p.color2 = loc("uColor2");
            p.select = loc("uSelect");
            // glUniform1i writes to the program in use, so it must be bound first; it stays bound
            // on return. The shadow map needs a unit of its own because GL refuses to draw when
            // samplers of different types share one.
            glUseProgram(p.id);
            glUniform1i(p.tex0, 0);
            glUniform1i(p.tex1, 1);
            glUniform1i(p.shadowMap, 2);
        }
    }
    // Standard ends the chain: asking for it again after its own failure would recurse without
    // end, so its entry with id 0 is returned.
    if (!p.id && kind != ShaderKind::Standard) return Get(ShaderKind::Standard, v);
    return p;
}

// The two locations are filled in here, so call this before depthModel() or depthLightViewProj();
// until a build succeeds they read -1.
GLuint ShaderLibrary::depthProgram() {
    if (!depth_) {
        depth_ = cache_.Build("shadow depth", kDepthVertex, kDepthFragment);
        if (depth_) {
            depthModel_ = glGetUniformLocation(depth_, "uModel");
            depthLvp_ = glGetUniformLocation(depth_, "uLightViewProj");
        }
    }
    return depth_;
}

}  // namespace frontend
