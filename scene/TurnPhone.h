// The picture that asks for a phone held sideways to be turned upright: its own canvas over
// everything else of the scene "Main", drawn in code, its words in both languages.
#pragma once

#include "engine/core/Engine.h"
#include "engine/render/Texture.h"

#include <memory>

namespace scenes {

inline constexpr const char* kTurnPhonePrompt = "turn_phone";

// Builds the prompt's canvas ("ui_turn_phone", drawn above the interface) with its TurnPhonePrompt.
void BuildTurnPhonePrompt(engine::Engine& _e);

// The picture: an upright phone, a faded one lying sideways behind it and an arrow turning it.
// TurnPhoneSprite draws it once per process and shares it; DrawTurnPhoneSprite draws a new one.
std::shared_ptr<engine::Sprite> TurnPhoneSprite();
std::shared_ptr<engine::Sprite> DrawTurnPhoneSprite();

}  // namespace scenes
