// GPU copies of the engine's meshes and textures, uploaded again when their version changes.
#pragma once

#include "Gl.h"

#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace frontend {

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    // Different for every upload the cache has made (of any mesh): equal serials, equal contents.
    std::uint64_t serial = 0;
};

// GpuCache: owns the GL buffers and textures; watches the assets through weak pointers (it never
// keeps an asset alive) and frees what belongs to assets that are gone at Sweep(). Needs a current
// GL context for its whole life.
class GpuCache {
public:
    GpuCache();
    ~GpuCache();
    GpuCache(const GpuCache&) = delete;
    GpuCache& operator=(const GpuCache&) = delete;

    const GpuMesh* Mesh(const std::shared_ptr<engine::Mesh>& mesh);
    // The texture (0 for none); `white()` stands in for a missing one.
    GLuint Texture(const std::shared_ptr<engine::Texture>& texture);
    GLuint white() const { return white_; }
    // Texture uploads so far. An upload binds the texture to the active unit.
    std::uint64_t textureUploads() const { return textureUploads_; }
    // Frees what belongs to destroyed assets; call once per frame.
    void Sweep();

private:
    struct MeshEntry {
        std::weak_ptr<engine::Mesh> asset;
        std::uint64_t version = 0;
        GpuMesh gpu;
    };
    struct TextureEntry {
        std::weak_ptr<engine::Texture> asset;
        std::uint64_t version = 0;
        GLuint id = 0;
        int w = 0, h = 0;
    };
    std::unordered_map<const engine::Mesh*, MeshEntry> meshes_;
    std::unordered_map<const engine::Texture*, TextureEntry> textures_;
    GLuint white_ = 0;
    std::uint64_t uploads_ = 0;
    std::uint64_t textureUploads_ = 0;
};

}  // namespace frontend
