/*
 * Hands out shaders from a map that lives as long as the process and owns a reference to each, so
 * an entry is never dropped or replaced.
 */
#include "engine/render/Shader.h"

#include <map>

namespace engine {

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
    static std::map<std::string, std::shared_ptr<Shader>, std::less<>> shaders;
    if (name.empty()) name = kDefaultName;
    auto it = shaders.find(name);
    if (it == shaders.end()) it = shaders.emplace(std::string(name), std::make_shared<Shader>(std::string(name))).first;
    return it->second;
}

}  // namespace engine
