/*
 * Stores a material's shader and its properties, with one name-keyed table for each kind of value.
 * Setters write the value and then raise the version, even when the value is the same as before.
 * Getters look up without inserting, so reading an unknown name leaves the tables and the version
 * alone. A null shader is replaced by the default one both at construction and in SetShader.
 */
#include "engine/render/Material.h"

namespace engine {
namespace {
template <typename T, typename V>
void Put(Material::Table<T>& table, std::string_view key, V&& value) {
    // The tables' transparent comparator lets the string_view be searched as it is; a std::string
    // is built only for a new name.
    auto it = table.find(key);
    if (it == table.end())
        table.emplace(std::string(key), std::forward<V>(value));
    else
        it->second = std::forward<V>(value);
}
}  // namespace

Material::Material(std::shared_ptr<Shader> shader, std::string materialName)
    : name(std::move(materialName)), shader_(shader ? std::move(shader) : Shader::Default()) {}

std::shared_ptr<Material> Material::Instantiate(const Material& original) {
    // Shader and textures are shared with the original, not duplicated. Instantiating an instance
    // appends the suffix again.
    auto copy = std::make_shared<Material>(original);
    copy->name = original.name + " (Instance)";
    // The copy brought the original's version along; the new material starts its own count.
    copy->version_ = 1;
    return copy;
}

void Material::SetShader(std::shared_ptr<Shader> shader) {
    shader_ = shader ? std::move(shader) : Shader::Default();
    ++version_;
}

void Material::SetFloat(std::string_view property, float value) {
    Put(floats_, property, value);
    ++version_;
}

float Material::GetFloat(std::string_view property, float fallback) const {
    auto it = floats_.find(property);
    return it == floats_.end() ? fallback : it->second;
}

void Material::SetColor(std::string_view property, const Color& value) {
    Put(colors_, property, value);
    ++version_;
}

Color Material::GetColor(std::string_view property, const Color& fallback) const {
    auto it = colors_.find(property);
    return it == colors_.end() ? fallback : it->second;
}

void Material::SetVector(std::string_view property, const Vec4& value) {
    Put(vectors_, property, value);
    ++version_;
}

Vec4 Material::GetVector(std::string_view property, const Vec4& fallback) const {
    auto it = vectors_.find(property);
    return it == vectors_.end() ? fallback : it->second;
}

void Material::SetTexture(std::string_view property, std::shared_ptr<Texture> texture) {
    Put(textures_, property, std::move(texture));
    ++version_;
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view property) const {
    auto it = textures_.find(property);
    // Null is also the answer for a texture set to null; HasProperty still reports that one as
    // present.
    return it == textures_.end() ? nullptr : it->second;
}

bool Material::HasProperty(std::string_view property) const {
    return floats_.contains(property) || colors_.contains(property) || vectors_.contains(property) ||
           textures_.contains(property);
}

void Material::SetRenderQueue(int queue) {
    renderQueue_ = queue;
    ++version_;
}

}  // namespace engine
