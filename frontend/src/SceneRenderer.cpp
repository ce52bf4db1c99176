/*
 * Draws the meshes of the scene for every camera into one rectangle of the target, with a shadow
 * map for one directional light. Draw first flattens the active renderers into a list of material
 * slots and gathers the lights. It then redraws the shadow map if the casters or the light
 * changed, and for each camera sorts the same list and draws it. Opaque slots come first and
 * blended ones after them, so that blending works on finished surfaces. Programs come from the
 * ShaderLibrary, and meshes and textures from the GpuCache. GL state is tracked during the passes
 * to avoid repeated binds, and most of it is reset at the end.
 */
#include "SceneRenderer.h"

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <vector>

namespace frontend {

namespace {

// The café's warm room light, used when the scene has no light of its own.
constexpr engine::Vec3 kAmbientSky{0.58f, 0.52f, 0.46f};
constexpr engine::Vec3 kAmbientGround{0.30f, 0.23f, 0.19f};
// Fills the rectangle when there is no camera to give a background colour.
const engine::Color kWall = engine::Color::FromHex(0x6B4A3A);

// One material slot of one renderer. The renderer and mesh are borrowed pointers and the material
// is shared; the list is rebuilt in every Draw. Slots of one renderer carry the same mesh, model
// and center, so they also get the same distance.
struct DrawItem {
    engine::MeshRenderer* renderer;
    const GpuMesh* mesh;
    std::shared_ptr<engine::Material> material;
    ShaderKind kind;
    engine::Mat4 model;
    engine::Vec3 center;
    bool transparent;
    // Depth along the current camera's view direction; Draw recomputes it for each camera before
    // sorting.
    float distance = 0;
};

// The lights of one frame. The defaults stand in for the main light when no directional one is
// enabled, and as shadows is then None, no shadow map is drawn. dir is the way the light travels:
// Draw places the shadow view at the casters' centre minus dir.
struct Lighting {
    engine::Vec3 dir{0.3f, -0.8f, 0.5f};
    engine::Vec3 color{0.9f, 0.82f, 0.7f};
    engine::LightShadows shadows = engine::LightShadows::None;
    int points = 0;
    std::array<engine::Vec4, 4> pointPos{};
    std::array<engine::Vec3, 4> pointColor{};
    engine::Mat4 lightViewProj{1.0f};
    // True only when the shadow map matches lightViewProj this frame; otherwise every draw uses a
    // program without shadows.
    bool shadowReady = false;
};

// Drops alpha; k is the light's intensity, so the result may exceed 1.
engine::Vec3 Rgb(const engine::Color& c, float k = 1) { return {c.r * k, c.g * k, c.b * k}; }

// The first enabled directional light found becomes the main one and later ones are ignored.
// Lights of every other type are treated as points, and those after the fourth are dropped, which
// keeps the index inside the arrays.
Lighting GatherLights(engine::Engine& engine) {
    Lighting l;
    l.dir = glm::normalize(l.dir);
    bool haveMain = false;
    for (engine::Light* light : engine.FindAllActive<engine::Light>()) {
        if (!light->enabled()) continue;
        if (light->type == engine::LightType::Directional) {
            if (haveMain) continue;
            haveMain = true;
            engine::Vec3 d = light->direction();
            // normalize would divide by zero on a zero direction, so the default direction stays,
            // while the light's colour and shadow setting are still taken.
            if (glm::length(d) > 1e-6f) l.dir = glm::normalize(d);
            l.color = Rgb(light->color, light->intensity);
            l.shadows = light->shadows;
        } else if (l.points < 4) {
            // xyz is the world position and w the range, packed so that BindPass can send the
            // array in one call.
            l.pointPos[static_cast<size_t>(l.points)] = engine::Vec4(light->gameObject().transform().position(), light->range);
            l.pointColor[static_cast<size_t>(l.points)] = Rgb(light->color, light->intensity);
            ++l.points;
        }
    }
    return l;
}

// Whether every fragment a blended slot draws has alpha 1: the bottle's shader takes the larger of
// its colour's alpha and the label's, so an opaque colour makes the whole bottle opaque.
bool CoversFully(ShaderKind kind, const engine::Material& m) {
    return kind == ShaderKind::Bottle && m.GetColor(engine::Material::kMainColor, engine::Color::White()).a >= 1.0f;
}

// Whether a blended slot draws nothing at all: every kind but the bottle's and the stream's scales
// its alpha by its colour's, and the plain glass also by "_Alpha". A cup's front while it is poured
// and its hidden glass sides are such slots; blending them in would change no pixel.
bool DrawsNothing(ShaderKind kind, const engine::Material& m) {
    if (kind == ShaderKind::Bottle || kind == ShaderKind::Pouring) return false;
    if (m.GetColor(engine::Material::kMainColor, engine::Color::White()).a <= 0.0f) return true;
    // A missing "_Alpha" counts as 1, so such a slot is drawn. With a main texture set, "_Alpha"
    // is not considered here.
    return kind == ShaderKind::CupSide && !m.mainTexture() && m.GetFloat("_Alpha", 1.0f) <= 0.0f;
}

// Works in two passes over each renderer's slots: the first describes all of them, because
// VisibleSlots compares slots with each other, and the second emits those worth drawing. A
// renderer's items end up next to each other, which the shadow pass relies on to draw each caster
// once.
std::vector<DrawItem> GatherDraws(engine::Engine& engine, GpuCache& cache) {
    std::vector<DrawItem> out;
    std::vector<SlotInfo> slots;
    std::vector<ShaderKind> kinds;
    for (engine::MeshRenderer* r : engine.FindAllActive<engine::MeshRenderer>()) {
        if (!r->enabled()) continue;
        auto* filter = r->gameObject().GetComponent<engine::MeshFilter>();
        if (!filter || !filter->mesh()) continue;
        const GpuMesh* gpu = cache.Mesh(filter->mesh());
        if (!gpu) continue;
        const engine::Mat4 model = r->gameObject().transform().LocalToWorldMatrix();
        // The w of 1 makes the matrix's translation count. Sorting by the centre of the bounds,
        // not the object's origin, suits meshes modelled away from their origin.
        const engine::Vec3 center = engine::Vec3(model * engine::Vec4(filter->mesh()->bounds().center(), 1.0f));
        const int n = r->materialCount();
        // Both lists are reused between renderers, so assign must overwrite what the previous one
        // left. A slot without a material keeps these defaults and is dropped in the second loop.
        slots.assign(static_cast<size_t>(n), SlotInfo{});
        kinds.assign(static_cast<size_t>(n), ShaderKind::Standard);
        for (int i = 0; i < n; ++i) {
            const std::shared_ptr<engine::Material>& m = r->sharedMaterialAt(i);
            if (!m) continue;
            const ShaderKind kind = KindForName(m->shader() ? std::string_view(m->shader()->name()) : "Standard");
            kinds[static_cast<size_t>(i)] = kind;
            slots[static_cast<size_t>(i)] = {m->transparent() || KindIsTransparent(kind), m->renderQueue(), CoversFully(kind, *m)};
        }
        const std::vector<bool> visible = VisibleSlots(slots);
        for (int i = 0; i < n; ++i) {
            const std::shared_ptr<engine::Material>& m = r->sharedMaterialAt(i);
            if (!m || !visible[static_cast<size_t>(i)]) continue;
            // Opaque slots are not tested, since with blending off a colour alpha of 0 still
            // writes pixels. A slot dropped here cannot have hidden another blended one: only a
            // bottle covers fully, and DrawsNothing is false for bottles.
            if (slots[static_cast<size_t>(i)].transparent && DrawsNothing(kinds[static_cast<size_t>(i)], *m)) continue;
            out.push_back({r, gpu, m, kinds[static_cast<size_t>(i)], model, center, slots[static_cast<size_t>(i)].transparent});
        }
    }
    return out;
}

// A world box around the opaque casters, used to fit the shadow map. It stays empty when nothing
// casts, and Draw then skips the shadow pass.
engine::Bounds WorldBounds(const std::vector<DrawItem>& draws, engine::Engine&) {
    engine::Bounds b;
    for (const DrawItem& d : draws) {
        if (d.transparent || !d.renderer->castShadows) continue;
        // Neither the filter nor its mesh is tested for null, because GatherDraws lists only
        // renderers that have both.
        auto* filter = d.renderer->gameObject().GetComponent<engine::MeshFilter>();
        const engine::Bounds& mb = filter->mesh()->bounds();
        if (mb.empty()) continue;
        // All eight corners are transformed, since under a rotation min and max alone would not
        // bound the box. The bits of i choose the sides: i = 5 (binary 101) takes max x, min y and
        // max z.
        for (int i = 0; i < 8; ++i) {
            engine::Vec3 p{(i & 1) ? mb.max.x : mb.min.x, (i & 2) ? mb.max.y : mb.min.y, (i & 4) ? mb.max.z : mb.min.z};
            b.Encapsulate(engine::Vec3(d.model * engine::Vec4(p, 1.0f)));
        }
    }
    return b;
}

void SetColor(GLint loc, const engine::Color& c) {
    if (loc >= 0) glUniform4f(loc, c.r, c.g, c.b, c.a);
}

// The draw's first texture: what BindDraw binds to unit 0 (none reads as white).
std::shared_ptr<engine::Texture> FirstTexture(const DrawItem& d) {
    const engine::Material& m = *d.material;
    // The two-texture kinds prefer their own "_FirstTex" and fall back to the main texture.
    if (d.kind == ShaderKind::LayerTwo || d.kind == ShaderKind::TopPlaneTwo) {
        std::shared_ptr<engine::Texture> t = m.GetTexture("_FirstTex");
        return t ? t : m.mainTexture();
    }
    std::shared_ptr<engine::Texture> t = m.mainTexture();
    if (!t && d.kind == ShaderKind::Bottle) t = m.GetTexture("_LabelTex");
    return t;
}

bool HasFirstTexture(const DrawItem& d) { return FirstTexture(d) != nullptr; }

// The uniforms that stay the same for a whole camera pass.
void BindPass(const SurfaceProgram& p, const Lighting& l, const engine::Mat4& viewProj, const engine::Vec3& eye, float time) {
    // Needs p to be the program in use, as glUniform calls write to the current program. The
    // values stay with that program, so Draw calls this once per program and camera.
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniformMatrix4fv(p.lightViewProj, 1, GL_FALSE, glm::value_ptr(l.lightViewProj));
    glUniform3fv(p.cameraPos, 1, glm::value_ptr(eye));
    glUniform3fv(p.lightDir, 1, glm::value_ptr(l.dir));
    glUniform3fv(p.lightColor, 1, glm::value_ptr(l.color));
    // The ambient colours are sent whatever lights the scene has.
    glUniform3fv(p.ambientSky, 1, glm::value_ptr(kAmbientSky));
    glUniform3fv(p.ambientGround, 1, glm::value_ptr(kAmbientGround));
    // With no point lights nothing is sent; the count is also part of the variant Draw asks the
    // ShaderLibrary for.
    if (l.points > 0) {
        glUniform4fv(p.pointPos, l.points, glm::value_ptr(l.pointPos[0]));
        glUniform3fv(p.pointColor, l.points, glm::value_ptr(l.pointColor[0]));
    }
    // The width of one shadow map texel in texture coordinates, which run from 0 to 1.
    glUniform1f(p.shadowTexel, 1.0f / static_cast<float>(SceneRenderer::kShadowSize));
    glUniform1f(p.time, time);
}

// What the draw calls of a camera pass last set, so that each is only set again when it changes.
struct PassState {
    GLuint program = 0;
    // Starts at a value that is not expected as a texture name. 0 would not do, because it is a
    // valid binding and the first bind could be skipped.
    GLuint tex0 = ~0u, tex1 = ~0u;
    GLuint vao = ~0u;
    int blended = -1;  // -1 unknown, 0 opaque, 1 blended
    GLuint shadowMap = 0;  // on unit 2
};

// Sets what differs from draw to draw. The program must already be in use, and st must describe
// the real bindings, or a needed bind is skipped.
void BindDraw(const SurfaceProgram& p, const DrawItem& d, GpuCache& cache, PassState& st) {
    glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(d.model));
    // The inverse transpose keeps normals perpendicular to the surface under uneven scale: with a
    // scale of (2, 1, 1) a normal's x is multiplied by 0.5, not by 2.
    const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(d.model)));
    glUniformMatrix3fv(p.normalMat, 1, GL_FALSE, glm::value_ptr(normalMat));

    const engine::Material& m = *d.material;
    const engine::Color base = m.GetColor(engine::Material::kMainColor, engine::Color::White());
    SetColor(p.baseColor, base);
    const std::shared_ptr<engine::Texture> t0 = FirstTexture(d);
    std::shared_ptr<engine::Texture> t1;
    if (d.kind == ShaderKind::LayerTwo || d.kind == ShaderKind::TopPlaneTwo || d.kind == ShaderKind::Pouring) {
        t1 = m.GetTexture("_SecondTex");
        // Without a second texture, unit 1 gets the same texture as unit 0.
        if (!t1) t1 = t0;
    }
    // Must be read before the Texture calls below, since comparing the count afterwards is how an
    // upload is noticed.
    const std::uint64_t uploads = cache.textureUploads();
    const GLuint id0 = cache.Texture(t0), id1 = cache.Texture(t1);
    if (cache.textureUploads() != uploads) {  // an upload bound its texture to whichever unit was active
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, st.shadowMap);
        // The upload may have replaced the binding of either unit, so both are forgotten and the
        // two tests below bind them again.
        st.tex0 = st.tex1 = ~0u;
    }
    if (id0 != st.tex0) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, id0);
        st.tex0 = id0;
    }
    if (id1 != st.tex1) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, id1);
        st.tex1 = id1;
    }
    glUniform1f(p.tilingY, m.GetFloat("_TilingY", 1.0f));
    glUniform1f(p.offsetY, m.GetFloat("_OffsetY", 0.0f));
    glUniform1f(p.offset, m.GetFloat("_Offset", 0.0f));
    glUniform1f(p.alpha, m.GetFloat("_Alpha", 1.0f));
    // Missing colours fall back in a chain: "_Color_2" to "_Color_1", and that to the main colour.
    // A material with only a main colour uses it for all three.
    const engine::Color c1 = m.GetColor("_Color_1", base);
    SetColor(p.color1, c1);
    SetColor(p.color2, m.GetColor("_Color_2", c1));
    glUniform1f(p.select, m.GetFloat("_AnimationSelect", 0.0f));
}

}  // namespace

SceneRenderer::SceneRenderer(ShaderLibrary& shaders, GpuCache& cache) : shaders_(shaders), cache_(cache) {}

// Needs the GL context to be current. Names of 0 mean the map was not created or its setup failed.
SceneRenderer::~SceneRenderer() {
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
}

// Creates the depth texture and its framebuffer on the first call and reuses them later. A failure
// is remembered, so it is logged once and not tried again each frame.
bool SceneRenderer::EnsureShadowMap() {
    if (shadowFbo_) return true;
    if (shadowFailed_) return false;
    glGenTextures(1, &shadowTex_);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes a shadow sampler return the result of a comparison instead of the stored depth: it
    // passes where the tested depth is less than or equal to the one in the map.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    const GLenum none = GL_NONE;
    // The framebuffer has depth only, so drawing to and reading from colour buffers is switched
    // off for it.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        engine::Log::Warning("renderer: no shadow map on this GPU; shadows are off");
        glDeleteFramebuffers(1, &shadowFbo_);
        glDeleteTextures(1, &shadowTex_);
        // Zeroed so that the destructor does not delete the names a second time.
        shadowFbo_ = shadowTex_ = 0;
        shadowFailed_ = true;
    }
    CheckGl("shadow map setup");
    return ok;
}

void SceneRenderer::Draw(engine::Engine& engine, int x, int y, int w, int h, GLuint target) {
    drawCalls_ = 0;
    std::vector<engine::Camera*> cameras = engine::Camera::allCameras();
    // Cameras with a lower depth draw first and later ones draw over them; the stable sort keeps
    // equal depths in the engine's order.
    std::stable_sort(cameras.begin(), cameras.end(), [](auto* a, auto* b) { return a->depth < b->depth; });

    glViewport(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    // glClear ignores the viewport but obeys the scissor, so this keeps the clear inside the
    // rectangle.
    glScissor(x, y, w, h);
    const engine::Color bg = cameras.empty() ? kWall : cameras.front()->backgroundColor;
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    // glClear leaves the depth buffer unchanged while depth writes are off.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (cameras.empty()) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }

    std::vector<DrawItem> draws = GatherDraws(engine, cache_);
    Lighting light = GatherLights(engine);
    const float time = static_cast<float>(engine.time().time);

    // The main light's shadow map, fitted around every opaque caster (from the second frame on).
    const bool shadowsNow = drewOnce_;
    drewOnce_ = true;
    // EnsureShadowMap comes last, so no map is created until a frame has both a light with shadows
    // and something to draw.
    if (shadowsNow && light.shadows != engine::LightShadows::None && !draws.empty() && EnsureShadowMap()) {
        const engine::Bounds b = WorldBounds(draws, engine);
        if (!b.empty()) {
            const engine::Vec3 c = b.center();
            const float r = glm::length(b.extents()) + 0.01f;
            // lookAt fails when up is parallel to the view direction, so a nearly vertical light
            // takes z as up.
            const engine::Vec3 up = std::abs(light.dir.y) > 0.95f ? engine::Vec3(0, 0, 1) : engine::Vec3(0, 1, 0);
            // The view sits 2r before the centre and sees from 0.01 to 4r. With r = 5 the centre
            // is 10 units away in a range that ends at 20, leaving room on both sides for the
            // casters.
            const engine::Mat4 view = glm::lookAt(c - light.dir * (r * 2.0f), c, up);
            const engine::Mat4 proj = glm::ortho(-r, r, -r, r, 0.01f, r * 4.0f);
            light.lightViewProj = proj * view;
            // Each renderer once (its slots all draw the same mesh at the same place).
            keysNow_.clear();
            const engine::MeshRenderer* previous = nullptr;
            for (const DrawItem& d : draws) {
                // Comparing with the previous renderer is enough only while draws is in
                // GatherDraws order, so this must run before the camera loop sorts the list.
                if (d.transparent || !d.renderer->castShadows || d.renderer == previous) continue;
                previous = d.renderer;
                keysNow_.push_back({d.mesh->serial, d.model});
            }
            GLuint prog = shaders_.depthProgram();
            // The comparison is exact and includes the casters' order, so any change of mesh,
            // matrix or light view redraws the map, while a still scene reuses it.
            if (prog && shadowValid_ && light.lightViewProj == shadowLightViewProj_ && keysNow_ == shadowKeys_) {
                light.shadowReady = true;  // the map from an earlier frame shows the same
            } else if (prog) {
                // The scissor still holds the picture's rectangle and would clip both the clear
                // and the casters in the shadow map.
                glDisable(GL_SCISSOR_TEST);
                glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
                glViewport(0, 0, kShadowSize, kShadowSize);
                glClear(GL_DEPTH_BUFFER_BIT);
                glEnable(GL_DEPTH_TEST);
                glDisable(GL_BLEND);
                glDisable(GL_CULL_FACE);
                glUseProgram(prog);
                glUniformMatrix4fv(shaders_.depthLightViewProj(), 1, GL_FALSE, glm::value_ptr(light.lightViewProj));
                previous = nullptr;
                for (const DrawItem& d : draws) {
                    if (d.transparent || !d.renderer->castShadows || d.renderer == previous) continue;
                    previous = d.renderer;
                    glUniformMatrix4fv(shaders_.depthModel(), 1, GL_FALSE, glm::value_ptr(d.model));
                    glBindVertexArray(d.mesh->vao);
                    glDrawElements(GL_TRIANGLES, d.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
                    ++drawCalls_;
                }
                // The target is not always 0: Renderer passes its own framebuffer when the scene
                // is drawn at a fraction of the picture's size.
                glBindFramebuffer(GL_FRAMEBUFFER, target);
                light.shadowReady = true;
                shadowValid_ = true;
                shadowLightViewProj_ = light.lightViewProj;
                // The drawn casters become the reference for later frames; the swap avoids
                // copying, and the old list is cleared before its next use.
                std::swap(shadowKeys_, keysNow_);
                ++shadowPasses_;
                glViewport(x, y, w, h);
                glEnable(GL_SCISSOR_TEST);
                glScissor(x, y, w, h);
                glClearColor(bg.r, bg.g, bg.b, 1.0f);
            }
        }
    }
    // Unit 2 stays active from here on, so a texture uploaded by the first BindDraw could land on
    // it; BindDraw then puts the shadow map back.
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, light.shadowReady ? shadowTex_ : 0);
    if (light.shadowReady) {
        // Hard shadows take the nearest texel; soft ones a filtered comparison (and a few taps).
        const GLint filter = light.shadows == engine::LightShadows::Hard ? GL_NEAREST : GL_LINEAR;
        // Set on every frame that uses the map, because the light may switch between hard and soft
        // while the map itself is reused.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    }

    glFrontFace(GL_CW);  // outward faces are clockwise on screen (the view matrix mirrors z)
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Alpha has its own factors so that blending does not thin the picture's alpha: 0.5 over 1
    // gives 0.5 + 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    bool first = true;
    // The programs whose pass uniforms this camera has set.
    std::vector<GLuint> passSet;
    PassState st;
    st.shadowMap = light.shadowReady ? shadowTex_ : 0;
    for (engine::Camera* cam : cameras) {
        if (!first) glClear(GL_DEPTH_BUFFER_BIT);
        first = false;
        // The view matrix and eye differ for each camera, so every program needs its pass uniforms
        // again.
        passSet.clear();
        const engine::Mat4 viewProj = cam->ProjectionMatrix() * cam->ViewMatrix();
        const engine::Vec3 eye = cam->gameObject().transform().position();
        const engine::Vec3 fwd = cam->gameObject().transform().forward();
        // Distance along the view direction, not in a straight line: from an eye at the origin
        // looking along +z, a centre at (3, 0, 4) is at 4, not 5.
        for (DrawItem& d : draws) d.distance = glm::dot(d.center - eye, fwd);
        std::stable_sort(draws.begin(), draws.end(), [](const DrawItem& a, const DrawItem& b) {
            if (a.transparent != b.transparent) return !a.transparent;
            if (!a.transparent) {
                // Nearest first: what lies behind then fails the depth test before it is shaded.
                if (a.material->renderQueue() != b.material->renderQueue())
                    return a.material->renderQueue() < b.material->renderQueue();
                return a.distance < b.distance;
            }
            if (a.renderer->sortingOrder != b.renderer->sortingOrder) return a.renderer->sortingOrder < b.renderer->sortingOrder;
            // Farthest first, as blending needs. Slots of one renderer tie here, and the stable
            // sort keeps their slot order, which VisibleSlots assumes.
            return a.distance > b.distance;
        });
        for (const DrawItem& d : draws) {
            int mode = 0;  // the main light's shadow on this draw: none, hard or soft
            if (light.shadowReady && d.renderer->receiveShadows) mode = light.shadows == engine::LightShadows::Soft ? 2 : 1;
            // HasFirstTexture asks the same function that BindDraw binds from, so the variant and
            // the bound texture agree.
            const SurfaceProgram& p = shaders_.Get(d.kind, {mode, HasFirstTexture(d), light.points});
            // A slot whose program is not available is left out and the rest of the scene is still
            // drawn.
            if (!p.id) continue;
            if (p.id != st.program) {
                glUseProgram(p.id);
                st.program = p.id;
            }
            // Uniform values belong to a program and survive switching away from it, so coming
            // back to one within a camera needs no new BindPass.
            if (std::find(passSet.begin(), passSet.end(), p.id) == passSet.end()) {
                BindPass(p, light, viewProj, eye, time);
                passSet.push_back(p.id);
            }
            BindDraw(p, d, cache_, st);
            if (d.mesh->vao != st.vao) {
                glBindVertexArray(d.mesh->vao);
                st.vao = d.mesh->vao;
            }
            const int blended = d.transparent ? 1 : 0;
            if (blended != st.blended) {
                if (blended) {
                    glEnable(GL_BLEND);
                    // Blended surfaces are tested against depth but do not write it, so one glass
                    // does not cut away another drawn after it.
                    glDepthMask(GL_FALSE);
                } else {
                    glDisable(GL_BLEND);
                    glDepthMask(GL_TRUE);
                    glCullFace(GL_BACK);
                }
                st.blended = blended;
            }
            if (!d.transparent) {
                glDrawElements(GL_TRIANGLES, d.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
                ++drawCalls_;
            } else {
                // Inner side first, then the outer: a glass shows its far wall behind its near one.
                glCullFace(GL_FRONT);
                glDrawElements(GL_TRIANGLES, d.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
                glCullFace(GL_BACK);
                glDrawElements(GL_TRIANGLES, d.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
                drawCalls_ += 2;
            }
        }
    }
    glBindVertexArray(0);
    // Undoes the state set above, so that the passes drawn next do not inherit culling, blending
    // or the scissor.
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    CheckGlInFrame("the scene");
}

// Finds slots that a later slot of the same renderer paints over completely. This works because
// all slots draw the whole mesh at the same place.
std::vector<bool> VisibleSlots(const std::vector<SlotInfo>& slots) {
    const size_t n = slots.size();
    std::vector<bool> visible(n, true);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n && visible[i]; ++j) {
            const SlotInfo& a = slots[i];
            const SlotInfo& b = slots[j];
            // With GL_LEQUAL the later of two equal depths wins, so the slot drawn last is the one
            // seen. Two opaque slots with queue 2000 keep only the second; with queues 2450 and
            // 2000 both are kept.
            if (!a.transparent && !b.transparent && b.queue >= a.queue) visible[i] = false;
            // The later slot is blended last, and with alpha 1 it replaces everything the earlier
            // one drew.
            if (a.transparent && b.transparent && b.coversFully) visible[i] = false;
        }
    return visible;
}

}  // namespace frontend
