#include "scene/SoundBank.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Environment.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace SoundBank {
namespace {

using Clip = Brelk::Audio::AudioManager::Clip;

constexpr double kTwoPi = 6.283185307179586;

// The stop request of the build running on this thread (none: it runs to the end). The sample
// loops look at it every kStopCheck samples, so a stopped build ends within a fraction of a
// millisecond; what it has made by then is thrown away.
thread_local const std::atomic<bool>* tStop = nullptr;
constexpr size_t kStopCheck = 2048;
bool StopAsked() { return tStop && tStop->load(std::memory_order_relaxed); }

// One cycle of a sine, read with linear interpolation. The phase is in cycles, either as a double or
// as a 32-bit fixed-point fraction (the full range of the integer is one cycle), which the tone
// generator uses so that its inner loop needs neither floor nor wrap.
class SineTable {
public:
    static constexpr int kBits = 12;
    static constexpr int kSize = 1 << kBits;
    SineTable() {
        for (int i = 0; i <= kSize; ++i) table_[static_cast<size_t>(i)] = static_cast<float>(std::sin(kTwoPi * i / kSize));
    }
    float operator()(double cycles) const {
        return operator()(static_cast<std::uint32_t>(static_cast<std::int64_t>(std::floor((cycles - std::floor(cycles)) * 4294967296.0))));
    }
    float operator()(std::uint32_t phase) const {
        const std::uint32_t i = phase >> (32 - kBits);
        const float f = static_cast<float>(phase & ((1u << (32 - kBits)) - 1u)) * (1.0f / (1u << (32 - kBits)));
        return table_[i] + f * (table_[i + 1] - table_[i]);
    }

private:
    std::array<float, kSize + 1> table_{};
};

const SineTable& Sine() {
    static const SineTable table;
    return table;
}

// Deterministic white noise in [-1, 1] (xorshift), so that every build gives the same sounds.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1u) {}
    float operator()() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_) * (2.0f / 4294967295.0f) - 1.0f;
    }

private:
    std::uint32_t state_;
};

// The one-pole low-pass coefficient for a cutoff.
float LowPassCoefficient(double cutoffHz, int rate) {
    return static_cast<float>(1.0 - std::exp(-kTwoPi * cutoffHz / rate));
}

double MidiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// A mono buffer that notes are mixed into. A looping buffer wraps what rings past its end to its
// start, so the loop point is seamless.
class Buffer {
public:
    Buffer(int rate, double seconds, bool loop = false)
        : rate_(rate), loop_(loop), samples_(static_cast<size_t>(std::max(1.0, seconds * rate)), 0.0f) {}

    int rate() const { return rate_; }
    bool loops() const { return loop_; }
    size_t size() const { return samples_.size(); }
    double seconds() const { return static_cast<double>(samples_.size()) / rate_; }
    std::vector<float>& samples() { return samples_; }

    // Adds v at sample i (counted from the start, may pass the end).
    void Add(size_t i, float v) {
        if (i >= samples_.size()) {
            if (!loop_) return;
            i %= samples_.size();
        }
        samples_[i] += v;
    }
    size_t Index(double seconds) const { return static_cast<size_t>(std::max(0.0, seconds) * rate_); }

    // Scales to the given peak. A silent buffer stays silent.
    void Normalize(float peak) {
        float max = 0.0f;
        for (float s : samples_) max = std::max(max, std::fabs(s));
        if (max <= 0.0f) return;
        const float g = peak / max;
        for (float& s : samples_) s *= g;
    }

    Clip ToClip(const std::string& name, float peak) {
        Normalize(peak);
        return engine::AudioClip::Create(name, 1, rate_, std::move(samples_));
    }

private:
    int rate_;
    bool loop_;
    std::vector<float> samples_;
};

// A tone: a few harmonic (or inharmonic) partials, optional phase modulation, an attack ramp and an
// exponential decay, a short fade at the end of its rendered length, and an optional pitch glide.
struct Voice {
    float amp = 0.5f;
    float attack = 0.005f;  // seconds of linear rise
    float decay = 0.3f;     // seconds for the level to fall by 1/e
    float length = 0.5f;    // seconds rendered
    float glide = 1.0f;     // frequency ratio reached at the end of `length` (exponential)
    std::array<std::pair<float, float>, 4> partials{{{1.0f, 1.0f}, {0, 0}, {0, 0}, {0, 0}}};  // ratio, gain
    float fmRatio = 0.0f;   // modulator frequency / carrier frequency; 0 is no modulation
    float fmIndex = 0.0f;   // modulation depth (radians) at the start
    float fmDecay = 0.2f;   // seconds for the depth to fall by 1/e
};

// Cycles per sample as a 32-bit fixed-point phase step.
std::uint32_t PhaseStep(double freq, int rate) {
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(freq / rate * 4294967296.0));
}

void Note(Buffer& buf, double start, double freq, const Voice& v) {
    const int rate = buf.rate();
    size_t at = buf.Index(start);
    size_t count = static_cast<size_t>(v.length * rate);
    const size_t attack = std::max<size_t>(1, static_cast<size_t>(v.attack * rate));
    const size_t fade = std::max<size_t>(1, std::min(count, static_cast<size_t>(0.015 * rate)));
    const float decayStep = static_cast<float>(std::exp(-1.0 / (std::max(1e-4f, v.decay) * rate)));
    const float fmStep = static_cast<float>(std::exp(-1.0 / (std::max(1e-4f, v.fmDecay) * rate)));
    const bool gliding = v.glide != 1.0f;
    const double glideStep = std::pow(static_cast<double>(v.glide), 1.0 / std::max<double>(1.0, static_cast<double>(count)));
    const SineTable& sine = Sine();
    std::vector<float>& out = buf.samples();
    if (at >= out.size()) {
        if (!buf.loops()) return;
        at %= out.size();
    }
    if (!buf.loops()) count = std::min(count, out.size() - at);

    // The sounding partials only.
    std::array<float, 4> ratio{}, gain{};
    std::array<std::uint32_t, 4> phase{}, step{};
    size_t partials = 0;
    for (const auto& [r, g] : v.partials) {
        if (g == 0.0f || freq * r >= 0.45 * rate) continue;  // silent, or above what the rate can carry
        ratio[partials] = r;
        gain[partials] = g;
        step[partials] = PhaseStep(freq * r, rate);
        ++partials;
    }
    const bool fm = v.fmRatio > 0.0f && v.fmIndex != 0.0f;
    std::uint32_t modPhase = 0;
    std::uint32_t modStep = PhaseStep(freq * v.fmRatio, rate);
    double f = freq;
    float level = v.amp;
    float depth = static_cast<float>(v.fmIndex / kTwoPi * 4294967296.0);  // in phase units
    const float attackGain = 1.0f / static_cast<float>(attack);
    const float fadeGain = 1.0f / static_cast<float>(fade);
    for (size_t n = 0; n < count; ++n) {
        if (n % kStopCheck == 0 && StopAsked()) return;
        float env = level;
        if (n < attack) env *= static_cast<float>(n) * attackGain;
        if (n + fade >= count) env *= static_cast<float>(count - n) * fadeGain;
        const std::uint32_t mod =
            fm ? static_cast<std::uint32_t>(static_cast<std::int32_t>(depth * sine(modPhase))) : 0u;
        float s = 0.0f;
        for (size_t p = 0; p < partials; ++p) {
            s += gain[p] * sine(phase[p] + mod);
            phase[p] += step[p];
        }
        out[at] += env * s;
        if (++at == out.size()) at = 0;  // a non-looping note never gets here: its count was clipped
        modPhase += modStep;
        level *= decayStep;
        depth *= fmStep;
        if (gliding) {
            f *= glideStep;
            for (size_t p = 0; p < partials; ++p) step[p] = PhaseStep(f * ratio[p], rate);
            modStep = PhaseStep(f * v.fmRatio, rate);
        }
    }
}

// A burst of low-passed noise; the cutoff moves from `cutoffFrom` to `cutoffTo` over the length.
// `highPass` subtracts the low-passed part instead, leaving the hiss above the cutoff.
struct NoiseHit {
    float amp = 0.3f;
    float attack = 0.002f;
    float decay = 0.05f;
    float length = 0.1f;
    float cutoffFrom = 2000.0f;
    float cutoffTo = 2000.0f;
    bool highPass = false;
};

void Hit(Buffer& buf, double start, const NoiseHit& h, std::uint32_t seed) {
    Noise noise(seed);
    const int rate = buf.rate();
    const size_t first = buf.Index(start);
    const size_t count = static_cast<size_t>(h.length * rate);
    const size_t attack = std::max<size_t>(1, static_cast<size_t>(h.attack * rate));
    const size_t fade = std::min(count, static_cast<size_t>(0.01 * rate));
    const double decayStep = std::exp(-1.0 / (std::max(1e-4f, h.decay) * rate));
    double level = 1.0;
    float lp = 0.0f;
    for (size_t n = 0; n < count; ++n) {
        if (n % kStopCheck == 0 && StopAsked()) return;
        const float t = count > 1 ? static_cast<float>(n) / static_cast<float>(count - 1) : 0.0f;
        const float a = LowPassCoefficient(h.cutoffFrom + (h.cutoffTo - h.cutoffFrom) * t, rate);
        const float x = noise();
        lp += a * (x - lp);
        double env = level;
        if (n < attack) env *= static_cast<double>(n) / static_cast<double>(attack);
        if (n + fade >= count) env *= static_cast<double>(count - n) / static_cast<double>(fade);
        buf.Add(first + n, static_cast<float>(h.amp * env) * (h.highPass ? x - lp : lp));
        level *= decayStep;
    }
}

// --- voices ---

Voice Bell(float amp, float decay, float length) {
    Voice v;
    v.amp = amp;
    v.attack = 0.002f;
    v.decay = decay;
    v.length = length;
    v.partials = {{{1.0f, 1.0f}, {2.0f, 0.25f}, {2.76f, 0.12f}, {5.4f, 0.04f}}};
    return v;
}

// A soft electric-piano tone: a sine modulated at its own frequency, the modulation fading fast.
Voice Keys(float amp, float decay, float length) {
    Voice v;
    v.amp = amp;
    v.attack = 0.004f;
    v.decay = decay;
    v.length = length;
    v.partials = {{{1.0f, 1.0f}, {2.0f, 0.08f}, {0, 0}, {0, 0}}};
    v.fmRatio = 1.0f;
    v.fmIndex = 1.2f;
    v.fmDecay = 0.25f;
    return v;
}

Voice Soft(float amp, float attack, float decay, float length) {
    Voice v;
    v.amp = amp;
    v.attack = attack;
    v.decay = decay;
    v.length = length;
    v.partials = {{{1.0f, 1.0f}, {2.0f, 0.18f}, {3.0f, 0.06f}, {0, 0}}};
    return v;
}

Voice Pluck(float amp, float decay, float length, float glide = 1.0f) {
    Voice v;
    v.amp = amp;
    v.attack = 0.001f;
    v.decay = decay;
    v.length = length;
    v.glide = glide;
    return v;
}

// A mellow square-ish tone (odd harmonics) for the sad sounds.
Voice Reed(float amp, float decay, float length, float glide) {
    Voice v;
    v.amp = amp;
    v.attack = 0.02f;
    v.decay = decay;
    v.length = length;
    v.glide = glide;
    v.partials = {{{1.0f, 1.0f}, {3.0f, 0.22f}, {5.0f, 0.08f}, {2.0f, 0.1f}}};
    return v;
}

// --- the music loop ---

// Four bars at 80 beats per minute over Cmaj7 - Am7 - Dm7 - G7: electric-piano chords, a round bass,
// a soft bell melody and a light shaker on the off-beats. 12 s, seamless.
Clip Background(int rate) {
    constexpr double kBeat = 60.0 / 80.0;
    constexpr int kBars = 4;
    Buffer buf(rate, kBars * 4 * kBeat, true);

    struct Chord {
        int root;                 // bass note (MIDI)
        std::array<int, 4> tones;  // voicing around middle C
    };
    const std::array<Chord, kBars> chords{{
        {48, {{60, 64, 67, 71}}},  // Cmaj7
        {45, {{60, 64, 67, 69}}},  // Am7
        {50, {{60, 62, 65, 69}}},  // Dm7
        {43, {{59, 62, 65, 67}}},  // G7
    }};
    struct MelodyNote {
        int bar;
        int eighth;  // position in the bar
        int note;
        int eighths;  // length
    };
    const MelodyNote melody[] = {
        {0, 0, 76, 2}, {0, 2, 79, 1}, {0, 3, 81, 1}, {0, 4, 79, 2}, {0, 6, 76, 2},
        {1, 0, 72, 3}, {1, 3, 76, 1}, {1, 4, 74, 2}, {1, 6, 72, 2},
        {2, 0, 77, 2}, {2, 2, 81, 2}, {2, 4, 84, 1}, {2, 5, 81, 1}, {2, 6, 79, 2},
        {3, 0, 77, 2}, {3, 2, 74, 2}, {3, 4, 71, 2}, {3, 6, 74, 2},
    };

    const Voice chordStrike = Keys(0.11f, 0.8f, 1.6f);
    const Voice chordComp = Keys(0.06f, 0.45f, 0.8f);
    Voice bass = Soft(0.32f, 0.01f, 0.7f, 1.4f);
    bass.partials = {{{1.0f, 1.0f}, {2.0f, 0.3f}, {3.0f, 0.05f}, {0, 0}}};
    const Voice lead = Soft(0.16f, 0.015f, 0.55f, 0.0f);

    for (int bar = 0; bar < kBars; ++bar) {
        const double t0 = bar * 4 * kBeat;
        const Chord& c = chords[static_cast<size_t>(bar)];
        for (int k = 0; k < 4; ++k) {
            const double spread = 0.012 * k;  // a gently rolled chord
            Note(buf, t0 + spread, MidiToHz(c.tones[static_cast<size_t>(k)]), chordStrike);
            Note(buf, t0 + 2 * kBeat + spread, MidiToHz(c.tones[static_cast<size_t>(k)]), chordStrike);
            Note(buf, t0 + 3.5 * kBeat + spread, MidiToHz(c.tones[static_cast<size_t>(k)]), chordComp);
        }
        Note(buf, t0, MidiToHz(c.root), bass);
        Note(buf, t0 + 2 * kBeat, MidiToHz(c.root + 7), bass);
        for (int beat = 0; beat < 4; ++beat) {
            NoiseHit shaker{0.05f, 0.004f, 0.025f, 0.07f, 6000.0f, 6000.0f, true};
            Hit(buf, t0 + (beat + 0.5) * kBeat, shaker, static_cast<std::uint32_t>(7 + bar * 4 + beat));
        }
    }
    for (const MelodyNote& m : melody) {
        Voice v = lead;
        v.length = static_cast<float>(m.eighths * kBeat / 2 + 0.35);
        Note(buf, (m.bar * 8 + m.eighth) * kBeat / 2, MidiToHz(m.note), v);
    }
    return buf.ToClip("Background", 0.55f);
}

// Liquid flowing: low-passed noise with a slow swell and a few soft bubbles. Filtered twice around
// the buffer so that the filter's state at the end continues into the start: seamless as a loop.
Clip Pouring(int rate) {
    Buffer buf(rate, 4.0, true);
    std::vector<float>& s = buf.samples();
    const size_t n = s.size();
    Noise noise(12345);
    std::vector<float> white(n);
    for (float& w : white) w = noise();
    const float a1 = LowPassCoefficient(700.0, rate);
    const float a2 = LowPassCoefficient(1400.0, rate);
    float lp1 = 0.0f, lp2 = 0.0f;
    for (int pass = 0; pass < 2; ++pass) {
        if (StopAsked()) return nullptr;
        for (size_t i = 0; i < n; ++i) {
            lp1 += a1 * (white[i] - lp1);
            lp2 += a2 * (lp1 - lp2);
            if (pass == 1) s[i] = lp2;
        }
    }
    const SineTable& sine = Sine();
    for (size_t i = 0; i < n; ++i) {
        const double cycle = static_cast<double>(i) / static_cast<double>(n);  // whole cycles per loop
        s[i] *= static_cast<float>(0.8 + 0.12 * sine(3 * cycle) + 0.08 * sine(7 * cycle + 0.3));
    }
    float peak = 0.0f;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    Noise place(99);
    for (int k = 0; k < 14; ++k) {
        const double at = (k + 0.5f * (place() + 1.0f)) * buf.seconds() / 14;
        const double freq = 350.0 + 250.0 * (place() + 1.0);
        Note(buf, at, freq, Pluck(0.35f * peak, 0.03f, 0.08f, 1.8f));
    }
    return buf.ToClip("Pouring", 0.4f);
}

// --- effects ---

// Notes struck one after another.
Clip Arpeggio(const std::string& name, int rate, std::initializer_list<int> notes, double step, const Voice& v,
              double tail, float peak) {
    Buffer buf(rate, step * static_cast<double>(notes.size()) + tail);
    double t = 0.0;
    for (int note : notes) {
        Note(buf, t, MidiToHz(note), v);
        t += step;
    }
    return buf.ToClip(name, peak);
}

Clip Tap(const std::string& name, int rate, double freq, float noiseAmp, float peak) {
    Buffer buf(rate, 0.07);
    Note(buf, 0.0, freq, Pluck(0.6f, 0.012f, 0.06f, 0.8f));
    Hit(buf, 0.0, NoiseHit{noiseAmp, 0.0005f, 0.006f, 0.03f, 3500.0f, 3500.0f, false}, 3);
    return buf.ToClip(name, peak);
}

Clip Luck(int rate) {  // rising chime
    Buffer buf(rate, 1.2);
    const int notes[] = {72, 76, 79, 84};
    for (int k = 0; k < 4; ++k) Note(buf, 0.09 * k, MidiToHz(notes[k]), Bell(0.35f, 0.35f, 0.9f));
    Note(buf, 0.27, MidiToHz(88), Bell(0.15f, 0.5f, 0.9f));
    return buf.ToClip("Luck", 0.8f);
}

Clip Win(int rate) {  // bright arpeggio up two octaves, then the chord rings
    Buffer buf(rate, 1.9);
    const int notes[] = {72, 76, 79, 84, 88, 91, 96};
    for (int k = 0; k < 7; ++k) Note(buf, 0.07 * k, MidiToHz(notes[k]), Bell(0.3f, 0.3f, 0.7f));
    for (int note : {72, 76, 79, 84}) Note(buf, 0.55, MidiToHz(note), Keys(0.2f, 0.6f, 1.3f));
    Note(buf, 0.55, MidiToHz(48), Soft(0.3f, 0.01f, 0.5f, 1.3f));
    return buf.ToClip("Win", 0.85f);
}

Clip Fail(int rate) {  // falling minor line, sagging at the end
    Buffer buf(rate, 1.3);
    Note(buf, 0.0, MidiToHz(69), Reed(0.3f, 0.5f, 0.3f, 1.0f));
    Note(buf, 0.25, MidiToHz(65), Reed(0.3f, 0.5f, 0.3f, 1.0f));
    Note(buf, 0.5, MidiToHz(62), Reed(0.32f, 0.45f, 0.8f, 0.94f));
    Note(buf, 0.5, MidiToHz(50), Soft(0.2f, 0.02f, 0.4f, 0.8f));
    return buf.ToClip("Fail", 0.75f);
}

Clip SpawnBottles(int rate) {  // glass clinks
    Buffer buf(rate, 0.7);
    const int notes[] = {91, 86, 95, 89};
    for (int k = 0; k < 4; ++k) {
        Note(buf, 0.07 * k, MidiToHz(notes[k]), Bell(0.25f, 0.1f, 0.3f));
        Hit(buf, 0.07 * k, NoiseHit{0.1f, 0.0005f, 0.005f, 0.02f, 5000.0f, 5000.0f, true}, 20u + static_cast<unsigned>(k));
    }
    return buf.ToClip("SpawnBottles", 0.7f);
}

Clip Bloop(const std::string& name, int rate, double freq, float glide, bool ping) {
    Buffer buf(rate, ping ? 0.45 : 0.2);
    Voice v = Soft(0.5f, 0.004f, 0.07f, 0.16f);
    v.glide = glide;
    Note(buf, 0.0, freq, v);
    if (ping) Note(buf, 0.06, freq * glide * 2.0, Bell(0.2f, 0.15f, 0.35f));
    return buf.ToClip(name, 0.65f);
}

Clip Whoosh(const std::string& name, int rate, bool up) {
    Buffer buf(rate, 0.35);
    Hit(buf, 0.0, NoiseHit{0.5f, 0.08f, 0.12f, 0.25f, up ? 600.0f : 3000.0f, up ? 3000.0f : 600.0f, false}, 31);
    Note(buf, up ? 0.15 : 0.0, MidiToHz(up ? 84 : 79), Bell(0.18f, 0.1f, 0.2f));
    return buf.ToClip(name, 0.6f);
}

Clip CheckBox(int rate) {  // two quick ticks
    Buffer buf(rate, 0.1);
    Note(buf, 0.0, 1800.0, Pluck(0.5f, 0.008f, 0.03f));
    Note(buf, 0.035, 2400.0, Pluck(0.4f, 0.008f, 0.03f));
    return buf.ToClip("CheckBox", 0.6f);
}

Clip Seal(int rate) {  // a stamp landing: low thump and a paper slap
    Buffer buf(rate, 0.4);
    Note(buf, 0.0, 140.0, Pluck(0.8f, 0.08f, 0.35f, 0.45f));
    Hit(buf, 0.0, NoiseHit{0.5f, 0.001f, 0.03f, 0.12f, 1800.0f, 500.0f, false}, 41);
    return buf.ToClip("Seal", 0.8f);
}

Clip Start(int rate) {  // upward swish into a two-note chime
    Buffer buf(rate, 0.8);
    Hit(buf, 0.0, NoiseHit{0.3f, 0.1f, 0.15f, 0.22f, 800.0f, 4000.0f, false}, 51);
    Note(buf, 0.12, MidiToHz(79), Bell(0.3f, 0.25f, 0.5f));
    Note(buf, 0.22, MidiToHz(84), Bell(0.35f, 0.35f, 0.55f));
    return buf.ToClip("Start", 0.75f);
}

Clip BuyStiker(int rate) {  // a pop and a sparkle
    Buffer buf(rate, 0.55);
    Note(buf, 0.0, 400.0, Pluck(0.5f, 0.03f, 0.08f, 2.2f));
    const int notes[] = {88, 91, 96};
    for (int k = 0; k < 3; ++k) Note(buf, 0.06 + 0.05 * k, MidiToHz(notes[k]), Bell(0.2f, 0.12f, 0.3f));
    return buf.ToClip("BuyStiker", 0.7f);
}

Clip BuyFurniture(int rate) {  // wooden knocks, then a warm chord
    Buffer buf(rate, 0.9);
    Note(buf, 0.0, 220.0, Pluck(0.5f, 0.025f, 0.08f, 0.9f));
    Note(buf, 0.09, 260.0, Pluck(0.5f, 0.025f, 0.08f, 0.9f));
    for (int note : {67, 71, 74, 79}) Note(buf, 0.18, MidiToHz(note), Keys(0.2f, 0.35f, 0.65f));
    return buf.ToClip("BuyFurniture", 0.75f);
}

Clip Gift(int rate) {  // a quick sparkling run up the pentatonic scale
    return Arpeggio("Gift", rate, {72, 74, 76, 79, 81, 84, 86, 88}, 0.055, Bell(0.22f, 0.25f, 0.55f), 0.55, 0.8f);
}

Clip ShopFinishTick(int rate) {
    Buffer buf(rate, 0.8);
    Note(buf, 0.0, 1500.0, Pluck(0.5f, 0.01f, 0.04f));
    Note(buf, 0.04, MidiToHz(84), Bell(0.35f, 0.3f, 0.7f));
    Note(buf, 0.04, MidiToHz(91), Bell(0.18f, 0.3f, 0.7f));
    return buf.ToClip("ShopFinishTick", 0.8f);
}

Clip ActionNotPossible(int rate) {  // two low soft buzzes
    Buffer buf(rate, 0.32);
    Note(buf, 0.0, MidiToHz(47), Reed(0.4f, 0.08f, 0.12f, 1.0f));
    Note(buf, 0.15, MidiToHz(46), Reed(0.4f, 0.08f, 0.14f, 1.0f));
    return buf.ToClip("ActionNotPossible", 0.6f);
}

// Coin sounds: `lift` raises every pitch in semitones (the crystal versions sound glassier).
Clip Coin(const std::string& name, int rate, int lift) {  // a two-note coin ping
    Buffer buf(rate, 0.35);
    Note(buf, 0.0, MidiToHz(83 + lift), Bell(0.3f, 0.05f, 0.07f));
    Note(buf, 0.06, MidiToHz(88 + lift), Bell(0.35f, 0.12f, 0.28f));
    return buf.ToClip(name, 0.7f);
}

Clip CoinsSpawn(const std::string& name, int rate, int lift) {  // a small jingle of coins
    Buffer buf(rate, 0.5);
    const int notes[] = {88, 91, 86, 93, 89};
    for (int k = 0; k < 5; ++k) Note(buf, 0.045 * k, MidiToHz(notes[k] + lift), Bell(0.22f, 0.07f, 0.2f));
    return buf.ToClip(name, 0.7f);
}

Clip Spent(const std::string& name, int rate, int lift) {  // a register's "ka-ching"
    Buffer buf(rate, 0.6);
    Hit(buf, 0.0, NoiseHit{0.4f, 0.001f, 0.02f, 0.05f, 4000.0f, 4000.0f, true}, 61);
    Note(buf, 0.05, MidiToHz(88 + lift), Bell(0.3f, 0.25f, 0.5f));
    Note(buf, 0.05, MidiToHz(93 + lift), Bell(0.25f, 0.25f, 0.5f));
    return buf.ToClip(name, 0.75f);
}

Clip NotEnough(const std::string& name, int rate, int lift) {  // two falling notes
    Buffer buf(rate, 0.4);
    Note(buf, 0.0, MidiToHz(64 + lift), Reed(0.35f, 0.15f, 0.15f, 1.0f));
    Note(buf, 0.14, MidiToHz(60 + lift), Reed(0.35f, 0.2f, 0.24f, 0.97f));
    return buf.ToClip(name, 0.65f);
}

// Every clip of the bank, one job each, in the bank's order: the clips played by name first (the
// music, needed at the first cup's start, leads), then the clips of the manager's fields. Each job
// depends on nothing but the rate, so any thread may make any of them, in any order.
using Job = Clip (*)(int rate);
constexpr Job kJobs[] = {
    [](int r) { return Background(r); },
    [](int r) { return Pouring(r); },
    [](int r) { return Luck(r); },
    [](int r) { return Fail(r); },
    [](int r) { return Win(r); },
    [](int r) { return SpawnBottles(r); },
    [](int r) { return Bloop("ChangeMilk", r, 330.0, 1.6f, false); },
    [](int r) { return Bloop("ChangeSyrup", r, 440.0, 1.7f, true); },
    [](int r) { return Tap("TapButtonDrink", r, 700.0, 0.25f, 0.6f); },
    [](int r) { return Start(r); },
    [](int r) { return BuyStiker(r); },
    [](int r) { return BuyFurniture(r); },
    [](int r) { return Gift(r); },
    [](int r) { return Whoosh("OpenSettings", r, true); },
    [](int r) { return Whoosh("CloseSettings", r, false); },
    [](int r) { return CheckBox(r); },
    [](int r) { return Seal(r); },
    [](int r) { return Arpeggio("SelectCup", r, {79, 84}, 0.07, Bell(0.3f, 0.2f, 0.4f), 0.3, 0.7f); },
    [](int r) { return Tap("ShopTick", r, 1500.0, 0.15f, 0.5f); },
    [](int r) { return ShopFinishTick(r); },
    // The fields, in the order of Bank.
    [](int r) { return Tap("TapButton", r, 1000.0, 0.2f, 0.55f); },
    [](int r) { return ActionNotPossible(r); },
    [](int r) { return Spent("SpentMoney", r, 0); },
    [](int r) { return CoinsSpawn("SpawnMoney", r, 0); },
    [](int r) { return Coin("AddCoin", r, 0); },
    [](int r) { return NotEnough("NotEnoughMoney", r, 0); },
    [](int r) { return Spent("SpentCrystal", r, 5); },
    [](int r) { return CoinsSpawn("SpawnCrystal", r, 5); },
    [](int r) { return Coin("AddCrystal", r, 5); },
    [](int r) { return NotEnough("NotEnoughCrystal", r, 5); },
};
constexpr size_t kJobCount = std::size(kJobs);
constexpr size_t kNamedJobs = 20;  // the clips played by name; the rest fill the fields

int BankRate(int _sampleRate) { return std::max(8000, _sampleRate); }

// Job `_index`, or nothing once `_stop` reads true (none: it runs to the end).
Clip MakeClip(size_t _index, int _rate, const std::atomic<bool>* _stop) {
    const std::atomic<bool>* const outer = std::exchange(tStop, _stop);
    struct Restore {
        const std::atomic<bool>* previous;
        ~Restore() { tStop = previous; }
    } restore{outer};
    Clip clip = kJobs[_index](_rate);
    return StopAsked() ? nullptr : clip;
}

// The bank from every job's clip (each one made).
Bank Assemble(std::vector<Clip> _clips) {
    Bank bank;
    for (size_t i = 0; i < kNamedJobs; ++i) {
        std::string key = _clips[i]->name();
        bank.sounds.push_back({std::move(key), std::move(_clips[i])});
    }
    Clip* fields[] = {&bank.tapButton,    &bank.actionNotPossible, &bank.spentMoney,   &bank.spawnMoney,
                      &bank.addCoin,      &bank.notEnoughMoney,    &bank.spentCrystal, &bank.spawnCrystal,
                      &bank.addCrystal,   &bank.notEnoughCrystal};
    static_assert(std::size(fields) == kJobCount - kNamedJobs);
    for (size_t i = kNamedJobs; i < kJobCount; ++i) *fields[i - kNamedJobs] = std::move(_clips[i]);
    return bank;
}

}  // namespace

// What the worker and the taker share: the jobs are handed out by `next`; a clip is kept only while
// no stop was asked (under the lock, so that the taker, which asks for the stop first, sees every
// clip the worker kept and makes the others itself).
struct Synthesis::Shared {
    explicit Shared(int _rate) : rate(_rate), clips(kJobCount) {}
    const int rate;
    std::atomic<bool> stop{false};
    std::atomic<size_t> next{0};
    std::mutex mutex;
    std::vector<Clip> clips;  // under mutex
};

Bank Build(int _sampleRate) {
    const int rate = BankRate(_sampleRate);
    std::vector<Clip> clips(kJobCount);
    for (size_t i = 0; i < kJobCount; ++i) clips[i] = MakeClip(i, rate, nullptr);
    return Assemble(std::move(clips));
}

namespace {
std::optional<Bank>& Prepared() {
    static std::optional<Bank> bank;
    return bank;
}
int& PreparedRate() {
    static int rate = 0;
    return rate;
}
}  // namespace

void Prepare(int _sampleRate) {
    Prepared() = Build(_sampleRate);
    PreparedRate() = _sampleRate;
}

namespace {
// The worker yields to the main thread and the renderer's threads: on a machine of two cores the
// loading screen's frames come first, and the bank is made in what time they leave.
void LowerThisThreadsPriority() {
#if defined(__linux__)
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 10);
#endif
}
}  // namespace

bool WorkerThreadDefault() {
#if defined(CAFE_SOUND_THREAD) && !CAFE_SOUND_THREAD
    return engine::ThreadSwitch("CAFE_SOUND_THREAD", false);  // built without the worker
#else
    return engine::ThreadSwitch("CAFE_SOUND_THREAD", true);
#endif
}

Synthesis::Synthesis(int _sampleRate, bool _worker) : shared_(std::make_shared<Shared>(BankRate(_sampleRate))) {
    if (Prepared() && PreparedRate() == _sampleRate) {
        prepared_ = *Prepared();
        return;
    }
#if defined(CAFE_SOUND_THREAD) && !CAFE_SOUND_THREAD
    _worker = false;
#endif
    if (!_worker || !engine::kThreadsAvailable) return;
    try {
        // The worker holds the shared part itself: once the bank is taken it is let go, and ends
        // at its next look at the stop flag without anyone waiting for it.
        worker_ = std::thread([shared = shared_] {
            LowerThisThreadsPriority();
            while (!shared->stop.load(std::memory_order_relaxed)) {
                const size_t i = shared->next.fetch_add(1);
                if (i >= kJobCount) break;
                Clip clip = MakeClip(i, shared->rate, &shared->stop);
                const std::lock_guard<std::mutex> lock(shared->mutex);
                if (clip && !shared->stop.load(std::memory_order_relaxed)) shared->clips[i] = std::move(clip);
            }
        });
    } catch (const std::system_error&) {
        // No thread to be had: Take() synthesizes on the caller's thread instead.
    }
}

Synthesis::~Synthesis() {
    Stop();
    if (worker_.joinable()) worker_.join();
}

void Synthesis::Stop() { shared_->stop.store(true, std::memory_order_relaxed); }

Bank Synthesis::Take() {
    if (taken_) return Bank{};
    taken_ = true;
    if (prepared_) return std::move(*prepared_);
    // The jobs the worker has not started are made here, at this thread's priority, rather than
    // waited for behind a worker that yields to everything else.
    std::vector<Clip> clips(kJobCount);
    for (size_t i = shared_->next.fetch_add(1); i < kJobCount; i = shared_->next.fetch_add(1))
        clips[i] = MakeClip(i, shared_->rate, nullptr);
    Stop();
    {
        const std::lock_guard<std::mutex> lock(shared_->mutex);
        for (size_t i = 0; i < kJobCount; ++i)
            if (!clips[i]) clips[i] = std::move(shared_->clips[i]);
    }
    // The worker's clip in progress, if any (or a clip it was stopped in): made here too.
    for (size_t i = 0; i < kJobCount; ++i)
        if (!clips[i]) clips[i] = MakeClip(i, shared_->rate, nullptr);
    if (worker_.joinable()) worker_.detach();
    return Assemble(std::move(clips));
}

void Apply(const Bank& _bank, Brelk::Audio::AudioManager& _manager) {
    _manager.sounds = _bank.sounds;
    _manager.groups = _bank.groups;
    _manager.tapButton = _bank.tapButton;
    _manager.actionNotPossible = _bank.actionNotPossible;
    _manager.spentMoney = _bank.spentMoney;
    _manager.spawnMoney = _bank.spawnMoney;
    _manager.addCoin = _bank.addCoin;
    _manager.notEnoughMoney = _bank.notEnoughMoney;
    _manager.spentCrystal = _bank.spentCrystal;
    _manager.spawnCrystal = _bank.spawnCrystal;
    _manager.addCrystal = _bank.addCrystal;
    _manager.notEnoughCrystal = _bank.notEnoughCrystal;
}

const std::vector<std::string>& NamesPlayed() {
    static const std::vector<std::string> names{
        "Background", "Pouring",      "Luck",          "Fail",     "Win",      "SpawnBottles", "ChangeMilk",
        "ChangeSyrup", "TapButtonDrink", "Start",      "BuyStiker", "BuyFurniture", "Gift",     "OpenSettings",
        "CloseSettings", "CheckBox",   "Seal",          "SelectCup", "ShopTick", "ShopFinishTick",
    };
    return names;
}

}  // namespace SoundBank
