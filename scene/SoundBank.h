// The game's sounds, synthesized at start: every clip the audio manager plays by name or by
// reference, built from simple tones, bells and filtered noise (no sound files).
#pragma once

#include "framework/audio/AudioManager.h"

#include <string>
#include <vector>

namespace SoundBank {

inline constexpr int kSampleRate = 22050;

// Bank: the audio manager's clip data as the scene gives it. Owns its clips through shared pointers;
// the manager shares them once applied. Every clip is mono float at the bank's rate, named after the
// key it is played by (the by-reference clips after their field, "TapButton", "AddCoin", ...).
struct Bank {
    std::vector<Brelk::Audio::AudioManager::Atributes> sounds;
    std::vector<Brelk::Audio::AudioManager::SoundsGroup> groups;
    Brelk::Audio::AudioManager::Clip tapButton;
    Brelk::Audio::AudioManager::Clip actionNotPossible;
    Brelk::Audio::AudioManager::Clip spentMoney, spawnMoney, addCoin, notEnoughMoney;
    Brelk::Audio::AudioManager::Clip spentCrystal, spawnCrystal, addCrystal, notEnoughCrystal;
};

// Synthesizes every clip anew (a few milliseconds). The music loop "Background" and the pouring
// sound "Pouring" join seamlessly at their loop point. A rate below 8000 Hz is raised to it.
Bank Build(int _sampleRate = kSampleRate);

// Writes the bank's clips and groups into the manager's scene fields.
void Apply(const Bank& _bank, Brelk::Audio::AudioManager& _manager);

// The names the game plays through AudioManager::Play / PlayLoop.
const std::vector<std::string>& NamesPlayed();

}  // namespace SoundBank
