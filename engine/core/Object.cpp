#include "engine/core/Object.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<std::uint64_t> gNextId{1};
}

Object::Object() : id_(gNextId++) {}
Object::Object(const Object& other) : std::enable_shared_from_this<Object>(), name_(other.name_), id_(gNextId++) {}
Object::~Object() = default;

}  // namespace engine
