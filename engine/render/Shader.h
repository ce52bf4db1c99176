// Shaders as named references: the game picks a shader by name, the frontend decides how to draw it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace engine {

// Shader: a name only; what it draws is the frontend's business (a name it does not implement is
// drawn with its plain lit fallback). Find() hands out one shared object per name for the whole
// process, so shaders compare by pointer. Held by std::shared_ptr; main thread only.
class Shader {
public:
    explicit Shader(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }

    // The shader of this name, created on first request. Never nullptr; an empty name gives the
    // default shader.
    static std::shared_ptr<Shader> Find(std::string_view name);
    // The plain lit shader that materials get when none is given.
    static std::shared_ptr<Shader> Default() { return Find(kDefaultName); }
    static constexpr std::string_view kDefaultName = "Standard";

private:
    std::string name_;
};

}  // namespace engine
