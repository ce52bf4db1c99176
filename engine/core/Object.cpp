#include "engine/core/Object.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<std::uint64_t> gNextId{1};
}

Object::Object() : id_(gNextId++) {}
// A copy is a new object: it takes the name, but neither the id nor the original's weak self.
// NOLINTNEXTLINE(bugprone-copy-constructor-init): the base is default-constructed on purpose.
Object::Object(const Object& other) : std::enable_shared_from_this<Object>(), name_(other.name_), id_(gNextId++) {}
Object::~Object() = default;

}  // namespace engine
