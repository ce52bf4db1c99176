/*
 * Gathers quads in memory and sends them to one GL buffer, which grows when needed and is
 * otherwise reused. The order is Clear, Add, Upload, Draw.
 */
#include "UiQuad.h"

namespace frontend {

UiQuadBuffer::UiQuadBuffer() {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const auto stride = static_cast<GLsizei>(sizeof(UiQuadVertex));
    glEnableVertexAttribArray(0);
    // The vertex array remembers the buffer bound at this moment, so vbo_ must be bound first. The
    // offsets are 0, 8 and 16 bytes in a 24-byte vertex.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(sizeof(float) * 2));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(sizeof(float) * 4));
    glBindVertexArray(0);
}

UiQuadBuffer::~UiQuadBuffer() {
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
}

int UiQuadBuffer::Add(const UiQuadVertex (&v)[4]) {
    const int index = size();
    verts_.insert(verts_.end(), v, v + 4);
    return index;
}

void UiQuadBuffer::Upload() {
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    if (verts_.empty()) return;
    const auto bytes = static_cast<GLsizeiptr>(verts_.size() * sizeof(UiQuadVertex));
    // Doubling saves reallocations: 40 vertices reserve 80, enough for 20 quads.
    if (verts_.size() > capacity_) {
        capacity_ = verts_.size() * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * sizeof(UiQuadVertex)), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, verts_.data());
    ++uploads_;
}

// A fan needs the corners in order around the edge. Quad 3 starts at vertex 12.
void UiQuadBuffer::Draw(int index) { glDrawArrays(GL_TRIANGLE_FAN, index * 4, 4); }

}  // namespace frontend
