// The GLSL ES 3.0 programs behind the shader names that the game's materials use.
#pragma once

#include "Gl.h"
#include "ProgramCache.h"

#include <unordered_map>

#include <string_view>

namespace frontend {

// What a material's shader draws. Names the frontend does not know map to Standard.
enum class ShaderKind {
    Standard,       // _BaseColor x _MainTex, lit
    Unlit,          // _BaseColor x _MainTex, no light
    Layer,          // one drink: _MainTex sampled at v * _TilingY + _OffsetY (the layer's slice of the cup)
    LayerTwo,       // two drinks (_FirstTex, _SecondTex) in a spiral of bands, same slice mapping
    TopPlane,       // a drink's surface: _MainTex at the fill height (0.5 + _Offset)
    TopPlaneTwo,    // two drinks swirled on the surface, fill height 0.5 - _Offset
    CupSide,        // glass: _BaseColor, opacity _Alpha, brighter at grazing angles
    CupFront,       // the cup's print: _MainTex x _BaseColor, its alpha fades the front
    Pouring,        // the stream: _Color_1 and _Color_2 side by side, flowing down
    Bottle,         // tinted glass (_BaseColor) with the label texture (_MainTex or _LabelTex) in a band
    ShopHighlight,  // lit, with a warm glow scaled by _AnimationSelect
    Count
};

// The kind for a shader name: the game's names ("Cafe/Layer", "Cafe/LayerTwo", ...) and, for other
// names, a guess from the words in them; Standard when nothing fits.
ShaderKind KindForName(std::string_view name);
std::string_view KindName(ShaderKind kind);
// Whether a kind is always blended, whatever the material's queue says.
bool KindIsTransparent(ShaderKind kind);

// Uniform locations of a surface program (-1 where the program does not use one).
struct SurfaceProgram {
    GLuint id = 0;
    GLint model = -1, viewProj = -1, normalMat = -1, lightViewProj = -1;
    GLint cameraPos = -1, lightDir = -1, lightColor = -1, ambientSky = -1, ambientGround = -1;
    GLint pointPos = -1, pointColor = -1;
    GLint shadowMap = -1, shadowTexel = -1;
    GLint time = -1, baseColor = -1, tex0 = -1, tex1 = -1;
    GLint tilingY = -1, offsetY = -1, offset = -1, alpha = -1, color1 = -1, color2 = -1, select = -1;
};

// What a surface program is built for, fixed in its source: software GL runs both sides of every
// branch, so choices made by uniforms would cost every fragment the work of each side.
struct SurfaceVariant {
    int shadowMode = 0;    // the main light's shadow: 0 none, 1 hard (one comparison), 2 soft (four filtered)
    bool texture = true;   // the first texture is sampled (without it, it reads as white)
    int points = 0;        // point lights, 0 to 4
};

// ShaderLibrary: owns the GL programs; builds each on first use (so a kind the scene does not show
// costs nothing), through the program cache it borrows, which must outlive it. Needs a current GL
// context for its whole life.
class ShaderLibrary {
public:
    explicit ShaderLibrary(ProgramCache& programs) : cache_(programs) {}
    ~ShaderLibrary();
    ShaderLibrary(const ShaderLibrary&) = delete;
    ShaderLibrary& operator=(const ShaderLibrary&) = delete;

    // The program of a kind in a variant, each built once on first use; when it fails to build
    // (logged), Standard's (id 0 if that fails too).
    const SurfaceProgram& Get(ShaderKind kind, const SurfaceVariant& variant = {});
    static constexpr int kMaxPoints = 4;
    // Depth only, for the shadow map: uniforms "uLightViewProj" and "uModel".
    GLuint depthProgram();
    GLint depthModel() const { return depthModel_; }
    GLint depthLightViewProj() const { return depthLvp_; }

private:
    ProgramCache& cache_;
    std::unordered_map<int, SurfaceProgram> programs_;  // by kind and variant; id 0: failed to build
    GLuint depth_ = 0;
    GLint depthModel_ = -1, depthLvp_ = -1;
};

}  // namespace frontend
