// Draws the engine's interface: images (simple and filled), canvas group opacity and text labels.
#pragma once

#include "GpuCache.h"
#include "ProgramCache.h"
#include "TextCache.h"
#include "UiQuad.h"

#include "frontend/DrawnLabel.h"

#include "engine/core/Engine.h"
#include "engine/ui/UIDrawList.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace frontend {

// UiRenderer: owns its two programs, vertex buffer and the text cache; borrows the GPU cache and the
// program cache, which must outlive it. Needs a current GL context.
class UiRenderer {
public:
    UiRenderer(GpuCache& cache, ProgramCache& programs);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Draws the interface in drawing order over the viewport (the picture, w x h pixels).
    void Draw(engine::Engine& engine, int x, int y, int w, int h);
    TextCache& text() { return text_; }
    // The labels the last Draw set, in drawing order.
    const std::vector<DrawnLabel>& labels() const { return labels_; }

private:
    using Vert = UiQuadVertex;
    enum Style { kFlat = 0, kPressable = 1, kText = 2, kPanel = 4, kRounded = 5 };
    // Collects one quad; the frame's quads are uploaded together and drawn in order at the end.
    // `drop` above 0: a raised shape's quad, which draws its shadow too (RaisedShape).
    void Quad(const Vert (&v)[4], GLuint texture, const engine::Color& color, float w, float h, Style style, float drop = 0);
    void DrawQuads();
    // A button or panel over the item's whole rectangle (rw x rh pixels) with its soft shadow `drop`
    // pixels below it, in one quad.
    void RaisedShape(const engine::UIDrawItem& item, float rw, float rh, GLuint texture, const engine::Color& color, Style style,
                     float radius, float drop);

    struct QuadDraw {
        int quad;
        GLuint texture;
        engine::Color color;
        float w, h, radius, soft, drop;
        Style style;
    };

    GpuCache& cache_;
    TextCache text_;
    // A linked program and its uniforms (-1: not in it).
    struct Program {
        GLuint id = 0;
        GLint uProj = -1, uColor = -1, uSize = -1, uStyle = -1, uRadius = -1, uSoft = -1, uDrop = -1;
    };
    Program flat_;   // flat images and text
    Program shape_;  // buttons, panels and rounded shapes
    UiQuadBuffer quads_;
    std::vector<QuadDraw> draws_;
    std::vector<DrawnLabel> labels_;
    float radius_ = 0;  // the rounding the next button quads get
    float soft_ = 0;    // the blur of the next shadow quads
    const engine::GameObject* pressed_ = nullptr;  // the held button being drawn, while inside it
    engine::Vec2 pressedCentre_{0, 0};
    float pressAmount_ = 0;  // how far down it is, 0 to 1
    // The buttons down or springing back, and how far down each is (the last frame's, and this one's).
    // The objects are only compared with the items drawn, never followed.
    std::vector<std::pair<const engine::GameObject*, float>> press_, pressNext_;
    double pressClock_ = 0;  // the engine's real time at the last frame drawn
    std::vector<engine::UIDrawItem> items_;  // the interface as last changed, copied into the same buffer
    std::uint64_t itemsVersion_ = 0;  // the draw list's version items_ holds
};

}  // namespace frontend
