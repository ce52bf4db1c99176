// Pointer events of the interface: what a handler is told, and the handler interfaces.
#pragma once

#include "engine/core/Math.h"

namespace engine {

class GameObject;

// One pointer event. Borrowed by the handler for the duration of the call.
struct PointerEventData {
    int pointerId = 0;              // touch finger id, or EventSystem::kMousePointerId
    Vec2 position{0, 0};            // pixels, origin bottom left
    Vec2 pressPosition{0, 0};       // where the pointer went down
    GameObject* pointerPress = nullptr;  // the element that got the down (handler object), if any
    GameObject* hit = nullptr;      // the topmost element under the pointer now, if any
    bool used = false;              // a handler may mark the event used; later handlers still run
};

// Implemented by components of an interface element. A component may implement several.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};

class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};

}  // namespace engine
