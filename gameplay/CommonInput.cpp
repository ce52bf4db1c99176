/*
 * Finds which drink buttons the current touches hit and hands changes of that state to the press
 * detectors. Step starts with all three buttons unpressed, lets any touch mark one, and Forward
 * compares each result with its stored flag.
 */
#include "gameplay/CommonInput.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"

namespace {

void Forward(bool _now, bool& _stored, const engine::Ref<PlayerInput>& _detector) {
    if (_now != _stored)
        if (PlayerInput* p = _detector.Get()) p->isTapRay = _now;
    _stored = _now;
}

}  // namespace

void CommonInput::Step() {
    bool milk = false;
    bool coffee = false;
    bool syrup = false;
    if (engine::Camera* camera = cam.Get()) {
        for (const engine::Touch& touch : engine::Input::touches()) {
            engine::RaycastHit hit;
            if (!engine::Physics::Raycast(camera->ScreenPointToRay(touch.position), hit) || !hit.gameObject) continue;
            const std::string& name = hit.gameObject->Name();
            if (name == kButtonMilk) milk = true;
            else if (name == kButtonCoffee) coffee = true;
            else if (name == kButtonSyrup) syrup = true;
        }
    }
    // These run without a camera too, so a button held before then reads as released.
    Forward(milk, isTapMilk, playerInputMilk);
    Forward(coffee, isTapCoffee, playerInputCoffee);
    Forward(syrup, isTapSyrup, playerInputSyrup);
}
