// The game's sounds, synthesized at start: every clip the audio manager plays by name or by
// reference, built from simple tones, bells and filtered noise (no sound files).
#pragma once

#include "framework/audio/AudioManager.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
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

// Synthesizes every clip anew (about 17 ms at 22,050 Hz). The music loop "Background" and the
// pouring sound "Pouring" join seamlessly at their loop point. A rate below 8000 Hz is raised to it.
Bank Build(int _sampleRate = kSampleRate);

// Makes the bank once and keeps it: every later Synthesis at that rate takes a copy at once (the
// same samples; the clips' data shared). For a process that builds the scene again and again, or
// forks sessions from one that has (the balance lab); a game builds its bank once and needs none.
void Prepare(int _sampleRate = kSampleRate);

// Whether a Synthesis runs on a worker thread: yes, unless the build says otherwise
// (CAFE_SOUND_THREAD=OFF, e.g. a web build without threads) or the environment variable
// CAFE_SOUND_THREAD is 0, off or false (1, on or true turns it on).
bool WorkerThreadDefault();

// A bank being synthesized while the caller goes on: with a worker, the worker starts at
// construction, clip after clip; without one, Take() synthesizes on the calling thread. Take()
// makes the clips the worker has not made (it never waits behind a worker kept from running by a
// busy machine) and lets the worker go. Either way Take() returns the same samples as Build(), so
// when the bank is taken never changes what a run does, only how long Take() takes. Stop() (and
// the destructor, which waits for a worker not let go) ask the worker to give up: its sample loops
// look every few thousand samples, so a process quitting while it runs is not kept waiting, nor a
// core kept busy. All calls on one thread.
class Synthesis {
public:
    explicit Synthesis(int _sampleRate = kSampleRate, bool _worker = WorkerThreadDefault());
    ~Synthesis();
    Synthesis(const Synthesis&) = delete;
    Synthesis& operator=(const Synthesis&) = delete;

    void Stop();
    // The bank, once: what the worker made and the rest made now. Later calls return an empty bank.
    Bank Take();

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    bool taken_ = false;
    std::optional<Bank> prepared_;  // the bank of Prepare(), when one was made at this rate
    std::thread worker_;            // none without a worker, or once let go
};

// Writes the bank's clips and groups into the manager's scene fields.
void Apply(const Bank& _bank, Brelk::Audio::AudioManager& _manager);

// The names the game plays through AudioManager::Play / PlayLoop.
const std::vector<std::string>& NamesPlayed();

}  // namespace SoundBank
