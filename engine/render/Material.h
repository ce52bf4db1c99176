// Materials: a shader and its named properties (floats, colours, vectors, textures).
#pragma once

#include "engine/core/Math.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// Material: an asset held by std::shared_ptr, shared by every renderer slot that shows it; changing
// it changes all of them. A renderer makes its own copy on demand (MeshRenderer::material()).
// Properties are looked up by name; each kind (float, colour, vector, texture) has its own names.
// Reading a property that was never set gives the caller's fallback. Every change bumps version()
// so that the frontend refreshes its uniforms.
class Material {
public:
    explicit Material(std::shared_ptr<Shader> shader = nullptr, std::string materialName = {});
    Material(const Material&) = default;
    Material& operator=(const Material&) = default;

    // A new material with the same shader, properties and queue, named "<name> (Instance)".
    static std::shared_ptr<Material> Instantiate(const Material& original);

    std::string name;

    const std::shared_ptr<Shader>& shader() const { return shader_; }
    // nullptr gives the default shader. Properties are kept across a change of shader.
    void SetShader(std::shared_ptr<Shader> shader);

    void SetFloat(std::string_view property, float value);
    float GetFloat(std::string_view property, float fallback = 0.0f) const;
    void SetColor(std::string_view property, const Color& value);
    Color GetColor(std::string_view property, const Color& fallback = Color::White()) const;
    void SetVector(std::string_view property, const Vec4& value);
    Vec4 GetVector(std::string_view property, const Vec4& fallback = Vec4(0)) const;
    // A texture property may be set to nullptr (explicitly no texture); it then still exists.
    void SetTexture(std::string_view property, std::shared_ptr<Texture> texture);
    std::shared_ptr<Texture> GetTexture(std::string_view property) const;
    // Whether a property of this name was set, of any kind.
    bool HasProperty(std::string_view property) const;

    // Shortcuts for the main colour and the main texture, under the names below.
    static constexpr std::string_view kMainColor = "_BaseColor";
    static constexpr std::string_view kMainTexture = "_MainTex";
    Color color() const { return GetColor(kMainColor); }
    void SetColor(const Color& value) { SetColor(kMainColor, value); }
    std::shared_ptr<Texture> mainTexture() const { return GetTexture(kMainTexture); }
    void SetMainTexture(std::shared_ptr<Texture> texture) { SetTexture(kMainTexture, std::move(texture)); }

    // Draw order: lower queues first. Queues from kTransparentQueue up are blended, back to front.
    static constexpr int kGeometryQueue = 2000;
    static constexpr int kTransparentQueue = 3000;
    int renderQueue() const { return renderQueue_; }
    void SetRenderQueue(int queue);
    bool transparent() const { return renderQueue_ >= kTransparentQueue; }
    void SetTransparent(bool transparent) { SetRenderQueue(transparent ? kTransparentQueue : kGeometryQueue); }

    std::uint64_t version() const { return version_; }

    // Property tables, for the frontend.
    template <typename T>
    using Table = std::map<std::string, T, std::less<>>;
    const Table<float>& floats() const { return floats_; }
    const Table<Color>& colors() const { return colors_; }
    const Table<Vec4>& vectors() const { return vectors_; }
    const Table<std::shared_ptr<Texture>>& textures() const { return textures_; }

private:
    std::shared_ptr<Shader> shader_;
    Table<float> floats_;
    Table<Color> colors_;
    Table<Vec4> vectors_;
    Table<std::shared_ptr<Texture>> textures_;
    int renderQueue_ = kGeometryQueue;
    std::uint64_t version_ = 1;
};

}  // namespace engine
