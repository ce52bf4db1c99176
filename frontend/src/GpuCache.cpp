/*
 * Mirrors engine meshes and textures into GL objects on demand. A lookup finds or makes the entry
 * for the asset's address, checks through the weak pointer that the address still means the same
 * asset, and uploads when the stored version differs. The sweep deletes the GL objects of dead
 * assets, so a returned mesh pointer or texture name must not be used past the sweep that follows
 * its asset's death.
 */
#include "GpuCache.h"

#include <cstddef>

namespace frontend {

// The single white texel leaves a shader's colour unchanged when multiplied. GL's default
// minifying filter expects mipmaps, so without the filter set here the texture would be
// incomplete.
GpuCache::GpuCache() {
    const std::uint8_t px[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GpuCache::~GpuCache() {
    for (auto& [key, e] : meshes_) {
        glDeleteVertexArrays(1, &e.gpu.vao);
        glDeleteBuffers(1, &e.gpu.vbo);
        glDeleteBuffers(1, &e.gpu.ibo);
    }
    for (auto& [key, e] : textures_) glDeleteTextures(1, &e.id);
    glDeleteTextures(1, &white_);
}

const GpuMesh* GpuCache::Mesh(const std::shared_ptr<engine::Mesh>& mesh) {
    if (!mesh || mesh->indices().empty()) return nullptr;
    // References to unordered_map elements survive rehashing, so pointers handed out earlier stay
    // good while other meshes are added.
    MeshEntry& e = meshes_[mesh.get()];
    // A new entry also comes through here, its weak pointer being empty. Without the reset, a new
    // mesh at version 3 would pass for a dead one last uploaded at version 3. The GL objects are
    // kept and refilled.
    if (e.asset.lock() != mesh) {  // a new asset at a reused address
        e.asset = mesh;
        e.version = 0;
    }
    if (!e.gpu.vao) {
        glGenVertexArrays(1, &e.gpu.vao);
        glGenBuffers(1, &e.gpu.vbo);
        glGenBuffers(1, &e.gpu.ibo);
        glBindVertexArray(e.gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, e.gpu.vbo);
        // The index buffer binding is stored in the vertex array, so it must be made while that is
        // bound; the vertex buffer is recorded by each glVertexAttribPointer call instead.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.gpu.ibo);
        const auto stride = static_cast<GLsizei>(sizeof(engine::Vertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(engine::Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(engine::Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(engine::Vertex, uv)));
        glBindVertexArray(0);
    }
    if (e.version != mesh->version()) {
        e.version = mesh->version();
        // Binding the vertex array first makes the index upload below land in this mesh's buffer
        // and not in that of whichever array was bound before.
        glBindVertexArray(e.gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, e.gpu.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->vertices().size() * sizeof(engine::Vertex)),
                     mesh->vertices().data(), GL_STATIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices().size() * sizeof(std::uint32_t)),
                     mesh->indices().data(), GL_STATIC_DRAW);
        glBindVertexArray(0);
        e.gpu.indexCount = static_cast<GLsizei>(mesh->indices().size());
        // Incremented before use, so the first upload gets 1 and 0 stays the mark of a mesh never
        // uploaded.
        e.gpu.serial = ++uploads_;
    }
    return &e.gpu;
}

GLuint GpuCache::Texture(const std::shared_ptr<engine::Texture>& texture) {
    if (!texture) return white_;
    TextureEntry& e = textures_[texture.get()];
    if (e.asset.lock() != texture) {
        e.asset = texture;
        e.version = 0;
    }
    if (!e.id) glGenTextures(1, &e.id);
    if (e.version != texture->version()) {
        e.version = texture->version();
        ++textureUploads_;
        glBindTexture(GL_TEXTURE_2D, e.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // An unchanged size reuses the storage; a change from 256x256 to 512x256 allocates anew. A
        // new entry starts at 0x0, so its first real image takes the allocating path.
        if (e.w == texture->width() && e.h == texture->height())
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, e.w, e.h, GL_RGBA, GL_UNSIGNED_BYTE, texture->pixels().data());
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         texture->pixels().data());
        e.w = texture->width();
        e.h = texture->height();
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return e.id;
}

void GpuCache::Sweep() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.asset.expired()) {
            glDeleteVertexArrays(1, &it->second.gpu.vao);
            glDeleteBuffers(1, &it->second.gpu.vbo);
            glDeleteBuffers(1, &it->second.gpu.ibo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.asset.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace frontend
