/*
 * Runs tweens from a pool of slots, each split into a compact part for the frame loop and a larger
 * part read on start, control and end. Creation leaves a slot Pending; the AfterUpdate tick of a
 * later frame promotes it and steps it until Finish ends it, and ReleaseDeferred later makes the
 * slot reusable. Sequences drive their children by timeline position instead of letting them step
 * on their own. User callbacks may create, kill or control tweens, so code that continues after
 * one checks slot and serial again and fetches its Hot reference anew.
 */
#include "engine/tween/TweenSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/tween/ShakePath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {
namespace {

// Tolerance in seconds for comparing times, so a tween whose summed frame times land a hair short
// of its end still finishes in that frame.
constexpr float kEps = 1e-6f;
// After this many completed cycles in one frame a sequence drops the time left over. A looping
// sequence far shorter than the frame would otherwise fire its callbacks a huge number of times.
constexpr int kMaxSequenceWrapsPerFrame = 64;

// Serials are unique in the process, so a handle kept from an engine that is gone never names a
// tween of the next one.
std::uint32_t gNextSerial = 0;
std::uint32_t NextSerial() {
    // Skips 0 when the counter wraps: serial 0 means "no tween" in a handle and marks a callback
    // in a SequenceItem.
    if (++gNextSerial == 0) ++gNextSerial;
    return gNextSerial;
}

// Selects how Start reads and Apply writes the value. FloatPtr is the one kind that StepRun can
// advance inline; the others go through AdvanceSlow on each step.
enum class Kind : std::uint8_t { FloatPtr, Property, Transform, Shake, Sequence };
// Life of a slot. Pending lasts until a frame later than the one of its creation, then the tween
// is Active or Paused. Owned means a sequence drives it, so Step passes over it. Dead has ended
// but keeps its data until the slot is released to Free. Handles do not resolve to Free or Dead
// slots.
enum class State : std::uint8_t { Free, Pending, Active, Paused, Owned, Dead };

// Bits of Hot::flags. kStarted is set once the start value is being read; delay and From() are
// refused after that. kHasUpdate mirrors whether an OnUpdate callback is set, which spares the
// frame loop a look into Cold.
enum Flag : std::uint8_t {
    kRealTime = 1 << 0,
    kStarted = 1 << 1,
    kHasUpdate = 1 << 2,
    kBackward = 1 << 3,  // the current Yoyo cycle plays backwards
    kYoyo = 1 << 4,
    kFrom = 1 << 5,
    kPauseWanted = 1 << 6,  // paused before it was first advanced
};

// The part of a tween the frame loop reads for every tween: 40 bytes, no pointers to chase for
// float tweens.
struct Hot {
    float elapsed = 0;  // in the current cycle; the first cycle includes the delay
    float delay = 0;    // 0 from the second cycle on
    float duration = 0;
    // 1 / duration, or 0 for a zero duration. Has to change together with duration.
    float invDuration = 0;
    float from = 0;  // float tweens only
    float to = 0;
    float* target = nullptr;
    std::int32_t loops = 1;  // -1: forever
    State state = State::Free;
    Ease ease = kDefaultEase;
    Kind kind = Kind::FloatPtr;
    std::uint8_t flags = 0;
};

// One entry of a timeline, with times in seconds from its start. span is worked out when the child
// is added and does not follow later changes to the child.
struct SequenceItem {
    float start = 0;
    float span = 0;  // child: delay + duration * loops; callback: 0
    TweenId child;   // serial 0 for a callback
    std::function<void()> callback;
    bool done = false;   // child completed / callback fired in this forward pass
    // Starts at -1 because real positions are never negative, so the first comparison with one
    // always differs.
    float shown = -1.0f; // child position last rendered
};

struct SequenceData {
    std::vector<SequenceItem> items;
    std::vector<float> events;  // sorted times where something completes or fires
    float lastStart = 0;        // start of the last tween placed (for Join)
    float pos = 0;              // playhead inside the current cycle
    // Set when the sequence starts. From then on nothing is added to items, so references into it
    // stay valid while callbacks run.
    bool locked = false;
};

// The rest of a tween: read when it starts, ends or is controlled.
struct Cold {
    std::uint32_t serial = 0;
    std::uint32_t cycles = 0;  // completed cycles
    std::uint64_t createdFrame = 0;
    float delaySet = 0;
    TweenId parent;  // owning sequence
    const Object* target = nullptr;
    const Object* guard = nullptr;  // the GameObject a transform tween writes to
    Transform* transform = nullptr;
    TransformChannel channel = TransformChannel::Position;
    RotateMode rotateMode = RotateMode::Shortest;
    TweenValueType valueType = TweenValueType::Float;
    // Start and end value of the Property and Transform kinds; a shake uses only the start.
    // Rotations are a quaternion in x, y, z, w order for Shortest and Euler angles for Beyond360.
    Vec4 from{0.0f};
    Vec4 to{0.0f};
    std::function<Vec4()> get;
    std::function<void(const Vec4&)> set;
    std::function<void()> onUpdate;
    std::function<void()> onComplete;
    std::function<void()> onKill;
    std::vector<Vec3> shakePath;
    std::unique_ptr<SequenceData> seq;
};

// A node of the per-object list of bound tweens; two per slot (target, guard).
struct Link {
    // Null while the node is in no list, which makes a second UnlinkNode do nothing.
    const Object* key = nullptr;
    std::int32_t prev = -1;
    std::int32_t next = -1;
};

Vec4 ToVec4(const Vec3& v) { return {v.x, v.y, v.z, 0.0f}; }
Vec4 ToVec4(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
// The Quat constructor takes w first, while the Vec4 keeps it last.
Quat ToQuat(const Vec4& v) { return glm::normalize(Quat(v.w, v.x, v.y, v.z)); }

bool Sane(float v) { return std::isfinite(v); }

// a + (b - a) * e, exactly a at e = 0 and exactly b at e = 1.
template <typename T>
T Mix(const T& a, const T& b, float e) {
    // The early returns are needed because a + (b - a) can differ from b after rounding, and a
    // finished tween should leave precisely the requested value.
    if (e == 0.0f) return a;
    if (e == 1.0f) return b;
    return a + (b - a) * e;
}

}  // namespace

// The slot pool and everything that runs on it. Slot i consists of hot[i], cold[i] and two nodes:
// links[2 * i] for the SetTarget binding and links[2 * i + 1] for the guarding GameObject.
// Allocate may move hot and links when it grows them, so no reference into those two may be held
// across user code.
struct TweenSystem::Impl {
    std::vector<Hot> hot;
    std::deque<Cold> cold;  // stable addresses: callbacks run in place while the pool grows
    std::vector<Link> links;
    std::unordered_map<const Object*, std::int32_t> heads;
    std::vector<std::uint32_t> freeSlots;
    // Slots waiting for promotion. An entry can be stale, as its tween may have died or joined a
    // sequence meanwhile; PromotePending checks the state.
    std::vector<std::uint32_t> pending;
    // Ended slots whose data may still be in use further up the call stack.
    std::vector<std::uint32_t> deferredFree;
    // Used as a stack: each user notes the size on entry, pushes above it and cuts back to it at
    // the end. Kills nested inside callbacks therefore leave the entries of the outer loop alone.
    std::vector<TweenId> scratch;
    std::uint64_t frame = 0;  // the frame being run, or the last one run
    // Tweens allocated and not yet finished, children of sequences included.
    int alive = 0;
    int callbackDepth = 0;
    bool ticking = false;

    Impl() {
        hot.reserve(256);
        // Two links for each of the 256 reserved slots.
        links.reserve(512);
        freeSlots.reserve(256);
        pending.reserve(256);
        deferredFree.reserve(256);
        scratch.reserve(64);
        // Tweens made before the first Tick then carry the current frame number, so they too wait
        // for a later frame.
        if (Engine* e = Engine::Current()) frame = e->time().frameCount;
    }

    // ------------------------------------------------------------ slots

    int Resolve(TweenId id) const {
        // Gives the slot index, or -1 for an empty, ended or outdated handle. The serial exposes a
        // reused slot: handle {3, 17} fails once slot 3 holds serial 42.
        if (id.serial == 0 || id.slot >= hot.size()) return -1;
        const State s = hot[id.slot].state;
        if (s == State::Free || s == State::Dead) return -1;
        return cold[id.slot].serial == id.serial ? static_cast<int>(id.slot) : -1;
    }
    // The check to make after user code has run: is the same tween still in slot i? The index
    // itself is not range-checked.
    bool Alive(std::uint32_t i, std::uint32_t serial) const {
        return hot[i].state != State::Free && hot[i].state != State::Dead && cold[i].serial == serial;
    }
    TweenId IdOf(std::uint32_t i) const { return {i, cold[i].serial}; }

    // Reuses the slot freed last, or grows the pool by one Hot, one Cold and two Links so that the
    // arrays stay parallel. The caller fills in the fields that depend on the kind.
    std::uint32_t Allocate(Kind kind, float duration) {
        std::uint32_t i;
        if (!freeSlots.empty()) {
            i = freeSlots.back();
            freeSlots.pop_back();
        } else {
            i = static_cast<std::uint32_t>(hot.size());
            hot.emplace_back();
            cold.emplace_back();
            links.emplace_back();
            links.emplace_back();
        }
        // NaN, infinite and negative durations become 0, which makes the tween end as soon as it
        // starts.
        if (!Sane(duration) || duration < 0.0f) {
            Log::Warning("tween: duration {} read as 0", duration);
            duration = 0.0f;
        }
        Hot& h = hot[i];
        h = Hot{};
        h.duration = duration;
        h.invDuration = duration > 0.0f ? 1.0f / duration : 0.0f;
        h.state = State::Pending;
        h.kind = kind;
        Cold& c = cold[i];
        c.serial = NextSerial();
        c.createdFrame = frame;
        pending.push_back(i);
        ++alive;
        return i;
    }

    // Overwriting Cold also destroys the stored callbacks with all they captured, and sets the
    // serial to 0 so that no old handle matches.
    void Release(std::uint32_t i) {
        cold[i] = Cold{};
        hot[i] = Hot{};
        freeSlots.push_back(i);
    }

    void ReleaseDeferred() {
        // While a callback runs, Invoke still holds a reference to the function slot it came from,
        // and Finish one to the Cold around it. The slots stay queued until a later call finds no
        // callback running.
        if (callbackDepth > 0) return;
        for (std::uint32_t i : deferredFree) Release(i);
        deferredFree.clear();
    }

    // ------------------------------------------------------------ bindings

    void LinkNode(std::uint32_t node, const Object* key) {
        // Puts the node at the head, so a list runs from the newest binding to the oldest. The
        // node must not be in a list already, or that list would be left broken.
        Link& l = links[node];
        l.key = key;
        l.prev = -1;
        auto [it, inserted] = heads.try_emplace(key, static_cast<std::int32_t>(node));
        if (inserted) {
            l.next = -1;
        } else {
            l.next = it->second;
            links[static_cast<size_t>(it->second)].prev = static_cast<std::int32_t>(node);
            it->second = static_cast<std::int32_t>(node);
        }
    }

    void UnlinkNode(std::uint32_t node) {
        Link& l = links[node];
        if (!l.key) return;
        // A node without a predecessor is the head. Its successor takes over, or the map entry
        // goes when the list is empty, so heads keeps only objects that have bound tweens.
        if (l.prev >= 0) {
            links[static_cast<size_t>(l.prev)].next = l.next;
        } else if (l.next >= 0) {
            heads[l.key] = l.next;
        } else {
            heads.erase(l.key);
        }
        if (l.next >= 0) links[static_cast<size_t>(l.next)].prev = l.prev;
        l = Link{};
    }

    // Moves the SetTarget binding to another object, or drops it for null. The guard binding
    // stays, so a transform tween still ends with its GameObject. If target is the guard, node 2 *
    // i + 1 already lists the tween there and a second node would list it twice.
    void Bind(std::uint32_t i, const Object* target) {
        Cold& c = cold[i];
        UnlinkNode(2 * i);
        c.target = target;
        if (target && target != c.guard) LinkNode(2 * i, target);
    }

    // ------------------------------------------------------------ callbacks

    // Runs a stored callback. It is moved out while it runs, so the callback may replace itself.
    void Invoke(std::function<void()>& slot) {
        if (!slot) return;
        std::function<void()> fn = std::move(slot);
        // A moved-from std::function has an unspecified state. Emptying it makes the test after
        // the call reliable.
        slot = nullptr;
        // Keeps ReleaseDeferred from clearing the Cold or item that `slot` lives in while fn runs.
        ++callbackDepth;
        fn();
        --callbackDepth;
        // Put back unless fn installed a replacement, because callbacks may fire again: OnUpdate
        // each frame, timeline callbacks in each forward pass.
        if (!slot) slot = std::move(fn);
    }

    void FireUpdate(std::uint32_t i) {
        if (hot[i].flags & kHasUpdate) Invoke(cold[i].onUpdate);
    }

    // ------------------------------------------------------------ values

    Vec4 ReadTransform(const Cold& c) const {
        const Transform& t = *c.transform;
        switch (c.channel) {
            case TransformChannel::Position: return ToVec4(t.position());
            case TransformChannel::LocalPosition: return ToVec4(t.localPosition());
            case TransformChannel::LocalScale: return ToVec4(t.localScale());
            case TransformChannel::Rotation:
                // The start value must have the same form as Cold::to, a quaternion for Shortest
                // and Euler angles for Beyond360, or Mix and slerp would combine unlike values.
                return c.rotateMode == RotateMode::Shortest ? ToVec4(t.rotation()) : ToVec4(t.eulerAngles());
            case TransformChannel::LocalRotation:
                return c.rotateMode == RotateMode::Shortest ? ToVec4(t.localRotation()) : ToVec4(t.localEulerAngles());
        }
        return Vec4(0.0f);
    }

    void WriteTransform(Cold& c, float e) {
        Transform& t = *c.transform;
        // With Back and Elastic, e can leave 0..1; positions and scales then go past their end
        // values.
        const Vec3 v3(Mix(c.from, c.to, e));
        switch (c.channel) {
            case TransformChannel::Position: t.SetPosition(v3); return;
            case TransformChannel::LocalPosition: t.SetLocalPosition(v3); return;
            case TransformChannel::LocalScale: t.SetLocalScale(v3); return;
            case TransformChannel::Rotation:
            case TransformChannel::LocalRotation: {
                Quat q;
                if (c.rotateMode == RotateMode::Shortest) {
                    q = e >= 1.0f ? ToQuat(c.to) : glm::normalize(glm::slerp(ToQuat(c.from), ToQuat(c.to), e));
                } else {
                    // Mixing the angles themselves is what makes full turns possible: from 0 to
                    // 360, e = 0.5 gives 180, whereas the two orientations are the same.
                    q = QuatFromEuler(v3);
                }
                if (c.channel == TransformChannel::Rotation) t.SetRotation(q);
                else t.SetLocalRotation(q);
                return;
            }
        }
    }

    void WriteShake(Cold& c, float p) {
        Transform& t = *c.transform;
        // An overshooting ease can hand in a progress outside 0..1, which the path does not cover.
        const Vec3 offset = SampleShakePath(c.shakePath, std::clamp(p, 0.0f, 1.0f));
        if (c.channel == TransformChannel::LocalScale) {
            // At the end the stored start value is written without any offset arithmetic, so the
            // scale returns to exactly what it was.
            t.SetLocalScale(p >= 1.0f ? Vec3(c.from) : Vec3(c.from) + offset);
        } else {
            const Quat base = Quat(c.from.w, c.from.x, c.from.y, c.from.z);
            // The offset is multiplied on the right, so it turns the object about its own axes.
            t.SetLocalRotation(p >= 1.0f ? base : base * QuatFromEuler(offset));
        }
    }

    // Reads the start value (and locks a sequence). May run a user getter.
    void Start(std::uint32_t i) {
        // Marked before the value is read, so that a getter which completes this very tween does
        // not enter Start a second time.
        hot[i].flags |= kStarted;
        Cold& c = cold[i];
        const bool from = hot[i].flags & kFrom;
        switch (hot[i].kind) {
            case Kind::FloatPtr: {
                Hot& h = hot[i];
                h.from = *h.target;
                // Swapping after the read turns the tween round: a target at 3 with end value 10
                // plays from 10 to 3.
                if (from) std::swap(h.from, h.to);
                break;
            }
            case Kind::Property:
                // Without a getter the start value is zero. c survives a getter that creates
                // tweens, since growing a deque at its end leaves references to elements valid.
                c.from = c.get ? c.get() : Vec4(0.0f);
                if (from) std::swap(c.from, c.to);
                break;
            case Kind::Transform:
                c.from = ReadTransform(c);
                if (from) std::swap(c.from, c.to);
                break;
            case Kind::Shake:
                c.from = c.channel == TransformChannel::LocalScale ? ToVec4(c.transform->localScale())
                                                                   : ToVec4(c.transform->localRotation());
                break;
            case Kind::Sequence: Lock(i); break;
        }
    }

    // Shows the tween at cycle progress t (0..1, before easing). May run user code.
    void Apply(std::uint32_t i, float t) {
        Hot& h = hot[i];
        if (h.kind == Kind::Sequence) {
            // Sequences bypass the ease; progress becomes seconds on the timeline.
            RenderSequence(i, t * h.duration);
            return;
        }
        const float e = Evaluate(h.ease, t);
        switch (h.kind) {
            case Kind::FloatPtr: *h.target = Mix(h.from, h.to, e); return;
            case Kind::Property: {
                Cold& c = cold[i];
                Vec4 v = Mix(c.from, c.to, e);
                // Rounded to the nearest whole number, halves away from zero: 2.6 is passed on as
                // 3.
                if (c.valueType == TweenValueType::Int) v.x = std::round(v.x);
                if (c.set) c.set(v);
                return;
            }
            case Kind::Transform: WriteTransform(cold[i], e); return;
            case Kind::Shake: WriteShake(cold[i], t >= 1.0f ? 1.0f : e); return;
            case Kind::Sequence: return;
        }
    }

    // Progress at which the last cycle ends. A Yoyo with an even count finishes where it began: 2
    // loops go 0, 1, 0, while 3 loops end at 1. Endless loops answer 1.
    static float FinalT(const Hot& h) { return (h.flags & kYoyo) && h.loops > 0 && h.loops % 2 == 0 ? 0.0f : 1.0f; }

    // ------------------------------------------------------------ ending

    // Marks the tween dead, then fires OnComplete (when completed) and OnKill. Children of a
    // sequence end with it.
    void Finish(std::uint32_t i, bool completed) {
        if (hot[i].state == State::Dead || hot[i].state == State::Free) return;
        // State and bindings are cleared before any callback runs. Inside OnComplete and OnKill
        // the handle no longer resolves, a kill by target does not find the tween, and a nested
        // Finish returns at once.
        hot[i].state = State::Dead;
        --alive;
        UnlinkNode(2 * i);
        UnlinkNode(2 * i + 1);
        // Only queued here, because c and its callbacks are still needed below.
        deferredFree.push_back(i);
        Cold& c = cold[i];
        if (completed) Invoke(c.onComplete);
        if (c.seq) {
            // Children still alive end without OnComplete, as GoTo fires that when the playhead
            // reaches their end. Nested sequences pass the end on to their own children in the
            // same way.
            for (size_t k = 0; k < c.seq->items.size(); ++k) {
                const int child = Resolve(c.seq->items[k].child);
                if (child >= 0) Finish(static_cast<std::uint32_t>(child), false);
            }
        }
        Invoke(c.onKill);
    }

    // Puts the tween on its end value (a sequence plays to its end). May run user code.
    void JumpToEnd(std::uint32_t i) {
        const std::uint32_t serial = cold[i].serial;
        // The start value is needed even for a jump: with From(), or an even number of Yoyo loops,
        // it is the value the tween ends on.
        if (!(hot[i].flags & kStarted)) {
            Start(i);
            if (!Alive(i, serial)) return;
        }
        Apply(i, FinalT(hot[i]));
    }

    void KillSlot(std::uint32_t i, bool complete) {
        // A child's position belongs to its sequence, so it can be killed alone but not completed
        // alone.
        if (hot[i].state == State::Owned) complete = false;
        if (complete) {
            const std::uint32_t serial = cold[i].serial;
            JumpToEnd(i);
            // A setter or callback may have ended the tween during the jump; its callbacks have
            // then fired already.
            if (!Alive(i, serial)) return;
        }
        Finish(i, complete);
    }

    // Ends the tweens bound to the object through either of their nodes. Tweens that an earlier
    // callback in the loop has ended no longer resolve and are not counted.
    int KillTarget(const Object* target, bool complete) {
        auto it = heads.find(target);
        if (it == heads.end()) return 0;
        // Collect first: the kills' callbacks may change the bindings.
        const size_t base = scratch.size();
        // Both nodes of a slot lead back to it by halving: 6 and 7 belong to slot 3.
        for (std::int32_t node = it->second; node >= 0; node = links[static_cast<size_t>(node)].next)
            scratch.push_back(IdOf(static_cast<std::uint32_t>(node) / 2));
        int killed = 0;
        for (size_t k = scratch.size(); k > base; --k) {  // oldest first
            const int i = Resolve(scratch[k - 1]);
            if (i < 0) continue;
            KillSlot(static_cast<std::uint32_t>(i), complete);
            ++killed;
        }
        scratch.resize(base);
        return killed;
    }

    // Position and local position write the same thing; so do the two rotations.
    static int ChannelGroup(TransformChannel channel) {
        switch (channel) {
            case TransformChannel::Position:
            case TransformChannel::LocalPosition: return 0;
            case TransformChannel::Rotation:
            case TransformChannel::LocalRotation: return 1;
            case TransformChannel::LocalScale: return 2;
        }
        return 3;
    }

    // A free-standing transform tween that starts while another one writes the same channel of the
    // same transform: the one created last keeps the channel, the other is killed (OnKill, no
    // OnComplete), so two tweens never fight over a value and the last request wins whatever the
    // order the pool steps them in. Tweens inside sequences take no part. Returns false when `i`
    // itself gave way.
    bool Supersede(std::uint32_t i) {
        const Cold& c = cold[i];
        // Shakes are left out as well; they can run beside a transform tween on the same channel.
        if (hot[i].kind != Kind::Transform || hot[i].state == State::Owned || !c.guard) return true;
        auto it = heads.find(c.guard);
        if (it == heads.end()) return true;
        const std::uint32_t serial = c.serial;
        const int group = ChannelGroup(c.channel);
        const size_t base = scratch.size();
        bool yield = false;
        for (std::int32_t node = it->second; node >= 0; node = links[static_cast<size_t>(node)].next) {
            const auto j = static_cast<std::uint32_t>(node) / 2;
            // Only a started tween holds the channel. One still waiting for its delay makes this
            // check itself when it starts.
            if (j == i || hot[j].kind != Kind::Transform || !(hot[j].flags & kStarted)) continue;
            if (hot[j].state != State::Active && hot[j].state != State::Paused) continue;
            if (cold[j].transform != c.transform || ChannelGroup(cold[j].channel) != group) continue;
            // A higher serial means created later. If a tween with serial 5 comes out of its delay
            // while one with serial 9 moves the same object, the one with serial 5 ends.
            if (cold[j].serial > serial) {
                yield = true;
                break;
            }
            scratch.push_back(IdOf(j));
        }
        if (yield) {
            scratch.resize(base);
            Finish(i, false);
            return false;
        }
        // The older tweens are ended after the walk, because Finish unlinks nodes and runs OnKill,
        // and both could change the list being followed.
        for (size_t k = base; k < scratch.size(); ++k) {
            const int j = Resolve(scratch[k]);
            if (j >= 0) Finish(static_cast<std::uint32_t>(j), false);
        }
        scratch.resize(base);
        // An OnKill just fired may have killed this tween too.
        return Alive(i, serial);
    }

    // ------------------------------------------------------------ sequences

    void Lock(std::uint32_t i) {
        SequenceData& s = *cold[i].seq;
        if (s.locked) return;
        s.locked = true;
        s.events.clear();
        // Only ends are recorded, since that is where completions and callbacks happen. A child's
        // start needs no stop of its own: GoTo derives its position from the timeline time.
        for (const SequenceItem& item : s.items) s.events.push_back(item.start + item.span);
        std::sort(s.events.begin(), s.events.end());
        // Times within kEps of each other become one stop; GoTo applies the same tolerance and
        // handles their items together.
        s.events.erase(std::unique(s.events.begin(), s.events.end(),
                                   [](float a, float b) { return std::fabs(a - b) <= kEps; }),
                       s.events.end());
    }

    // Shows a child at `p` seconds from its start (delay included). May run user code.
    void RenderChild(std::uint32_t ci, float p, bool atEnd) {
        const std::uint32_t serial = cold[ci].serial;
        // Within its delay a child that has not started is left alone, so its start value is read
        // only when the delay is over. One that has started is being played backwards or rewound
        // and shows its start.
        if (!atEnd && p < hot[ci].delay - kEps) {
            if (hot[ci].flags & kStarted) Apply(ci, 0.0f);
            return;
        }
        if (!(hot[ci].flags & kStarted)) {
            Start(ci);
            if (!Alive(ci, serial)) return;
        }
        // Fetched only now, because a getter run by Start may have created tweens and moved hot.
        const Hot& h = hot[ci];
        float t;
        if (atEnd || h.duration <= 0.0f) {
            t = FinalT(h);
        } else {
            // With delay 0.5, duration 1, 3 loops and p = 2.75, local is 2.25, the cycle is 2 and
            // t is 0.25. Capping the cycle at the last one makes p = 3.5 give t = 1 instead of the
            // start of a fourth cycle.
            const float local = std::max(0.0f, p - h.delay);
            const int loops = std::max(1, h.loops);
            const int cycle = std::min(loops - 1, static_cast<int>(local * h.invDuration));
            t = std::clamp((local - static_cast<float>(cycle) * h.duration) * h.invDuration, 0.0f, 1.0f);
            if ((h.flags & kYoyo) && (cycle % 2 == 1)) t = 1.0f - t;
        }
        Apply(ci, t);
        if (Alive(ci, serial)) FireUpdate(ci);
    }

    // Moves every item of the sequence to timeline position x. Returns false once the sequence died.
    bool GoTo(std::uint32_t i, std::uint32_t serial, float x, bool forward) {
        SequenceData& s = *cold[i].seq;  // heap-held: stable while callbacks run
        const size_t count = s.items.size();
        for (size_t n = 0; n < count; ++n) {
            // Going backwards, the items are visited in reverse, so where two children write the
            // same value the one added first writes last.
            const size_t k = forward ? n : count - 1 - n;
            SequenceItem& item = s.items[k];
            if (item.child.serial == 0) {
                // Callbacks fire in forward passes only. Moving back across one just arms it for
                // the next forward pass.
                if (forward && !item.done && x >= item.start - kEps) {
                    item.done = true;
                    Invoke(item.callback);
                    if (!Alive(i, serial)) return false;
                } else if (!forward && x < item.start - kEps) {
                    item.done = false;
                }
                continue;
            }
            const int ci = Resolve(item.child);
            // A child killed on its own leaves a gap; the other items keep their times.
            if (ci < 0) continue;
            const auto c = static_cast<std::uint32_t>(ci);
            const float p = x - item.start;
            if (forward) {
                if (item.done || p < -kEps) continue;
                const bool atEnd = p >= item.span - kEps;
                item.shown = atEnd ? item.span : std::max(0.0f, p);
                RenderChild(c, item.shown, atEnd);
                if (!Alive(i, serial)) return false;
                if (atEnd) {
                    item.done = true;
                    // The child is not finished here. It stays Owned so that a looping sequence
                    // can show it again, and its OnComplete fires at the end of each forward pass;
                    // OnKill waits until the child is really ended.
                    if (Alive(c, item.child.serial)) Invoke(cold[c].onComplete);
                    if (!Alive(i, serial)) return false;
                }
            } else {
                // The playhead has not reached this child yet, so it has no start value to return
                // to.
                if (!(hot[c].flags & kStarted)) continue;
                const float shown = std::clamp(p, 0.0f, item.span);
                // A child whose position did not change is not written again, which keeps one
                // resting at its end from overwriting what others show.
                if (shown == item.shown) continue;
                if (shown < item.span - kEps) item.done = false;
                item.shown = shown;
                RenderChild(c, shown, false);
                if (!Alive(i, serial)) return false;
            }
        }
        return true;
    }

    // Plays the timeline from its playhead to `target`, stopping at every event in between so that
    // completions and callbacks come in time order. Returns false once the sequence died.
    bool RenderSequence(std::uint32_t i, float target) {
        const std::uint32_t serial = cold[i].serial;
        SequenceData& s = *cold[i].seq;
        const float from = s.pos;
        // With events at 1, 2 and 3, the playhead at 0.5 and target 2.5, GoTo runs for 1, for 2
        // and finally for 2.5. An event within kEps of the target is left to that last call.
        if (target >= from) {
            for (float e : s.events) {
                if (e <= from + kEps) continue;
                if (e >= target - kEps) break;
                // Stored before the callbacks run, so that one which completes the sequence
                // carries on from this event and not from an older position.
                s.pos = e;
                if (!GoTo(i, serial, e, true)) return false;
            }
        } else {
            for (auto it = s.events.rbegin(); it != s.events.rend(); ++it) {
                const float e = *it;
                if (e >= from - kEps) continue;
                if (e <= target + kEps) break;
                s.pos = e;
                if (!GoTo(i, serial, e, false)) return false;
            }
        }
        s.pos = target;
        return GoTo(i, serial, target, target >= from);
    }

    // Back to the start of the timeline for the next Restart cycle.
    bool Rewind(std::uint32_t i) {
        const std::uint32_t serial = cold[i].serial;
        SequenceData& s = *cold[i].seq;
        // Runs from last to first, so among children that share a value the start of the first one
        // added remains. Clearing done lets each item complete or fire again.
        for (size_t n = s.items.size(); n > 0; --n) {
            SequenceItem& item = s.items[n - 1];
            item.done = false;
            const int ci = Resolve(item.child);
            // Nothing to undo for callbacks, dead children, children that never started and those
            // already shown at 0.
            if (ci < 0 || !(hot[static_cast<size_t>(ci)].flags & kStarted) || item.shown == 0.0f) continue;
            item.shown = 0.0f;
            RenderChild(static_cast<std::uint32_t>(ci), 0.0f, false);
            if (!Alive(i, serial)) return false;
        }
        s.pos = 0.0f;
        return true;
    }

    // ------------------------------------------------------------ stepping

    // Everything but the float fast path: start, loops, completion, callbacks.
    void AdvanceSlow(std::uint32_t i, float d) {
        const std::uint32_t serial = cold[i].serial;
        hot[i].elapsed += d;
        if (!(hot[i].flags & kStarted)) {
            // Waiting: only time passes, and the start value stays unread until the delay is over.
            if (hot[i].elapsed < hot[i].delay - kEps) return;
            Start(i);
            // Start comes first, so the start value is fixed before Supersede ends an older tween,
            // whose OnKill might move the object.
            if (!Alive(i, serial) || !Supersede(i)) return;
        }
        Hot* h = &hot[i];
        float local = std::max(0.0f, h->elapsed - h->delay);
        bool finished = false;
        // A zero duration ends at once whatever the loop count, endless loops included, because
        // there are no cycles to count.
        if (h->duration <= 0.0f) {
            finished = true;
        } else if (h->kind == Kind::Sequence) {
            // Each cycle plays to its end, callbacks included, before the next one begins.
            for (int wraps = 0; local >= h->duration - kEps; ++wraps) {
                const bool backward = h->flags & kBackward;
                if (!RenderSequence(i, backward ? 0.0f : h->duration)) return;
                h = &hot[i];
                // cycles does not yet include the cycle just played, hence the + 1. Endless
                // sequences, with loops at -1, never take this branch.
                if (h->loops > 0 && cold[i].cycles + 1 >= static_cast<std::uint32_t>(h->loops)) {
                    FireUpdate(i);
                    if (Alive(i, serial)) Finish(i, true);
                    return;
                }
                cold[i].cycles++;
                local = std::max(0.0f, local - h->duration);
                h->delay = 0.0f;
                // Yoyo turns round where it stands; Restart has to put the children back to their
                // start first.
                if (h->flags & kYoyo) {
                    h->flags ^= kBackward;
                } else if (!Rewind(i)) {
                    return;
                }
                h = &hot[i];
                if (wraps + 1 >= kMaxSequenceWrapsPerFrame) local = std::min(local, 0.0f);
            }
            h->elapsed = local;
            if (RenderSequence(i, (h->flags & kBackward) ? h->duration - local : local)) FireUpdate(i);
            return;
        } else if (local >= h->duration - kEps) {
            // Value tweens skip whole cycles by arithmetic, as nothing has to happen between them:
            // duration 0.5 and local 1.2 give 2 cycles done and 0.2 left. The minimum of 1 covers
            // a product that rounds to just under 1.
            const auto done = std::max(1u, static_cast<std::uint32_t>((local + kEps) * h->invDuration));
            Cold& c = cold[i];
            if (h->loops > 0 && c.cycles + done >= static_cast<std::uint32_t>(h->loops)) {
                finished = true;
            } else {
                c.cycles += done;
                local = std::max(0.0f, local - static_cast<float>(done) * h->duration);
                // An even number of skipped cycles leaves the direction as it was.
                if ((h->flags & kYoyo) && (done % 2 == 1)) h->flags ^= kBackward;
                // The delay applies to the first cycle only; delaySet keeps it for Elapsed.
                h->delay = 0.0f;
            }
        }
        h->elapsed = finished ? h->delay + h->duration : local + h->delay;
        float t = FinalT(*h);
        if (!finished) {
            t = std::min(1.0f, local * h->invDuration);
            if (h->flags & kBackward) t = 1.0f - t;
        }
        Apply(i, t);
        // The setter called by Apply may have killed the tween, in which case no further callback
        // is due.
        if (!Alive(i, serial)) return;
        FireUpdate(i);
        if (finished && Alive(i, serial)) Finish(i, true);
    }

    void PromotePending() {
        // Activates tweens made before this frame and moves the rest to the front of the list in
        // place. Entries in any other state drop out, such as children that a sequence has taken
        // over.
        size_t keep = 0;
        for (std::uint32_t i : pending) {
            Hot& h = hot[i];
            if (h.state != State::Pending) continue;
            if (cold[i].createdFrame < frame) {
                h.state = (h.flags & kPauseWanted) ? State::Paused : State::Active;
            } else {
                pending[keep++] = i;
            }
        }
        pending.resize(keep);
    }

    // Advances the run of consecutive slots from n on that share the ease E (free and idle slots do
    // not break a run); returns the first slot with another ease. With E a constant, the ease
    // folds into the loop: plain float tweens cost a few arithmetic operations each.
    template <Ease E>
    size_t StepRun(size_t n, size_t count, float dt, float unscaledDt) {
        for (; n < count; ++n) {
            Hot& h = hot[n];
            if (h.state != State::Active) continue;
            if (h.ease != E) return n;
            const float d = (h.flags & kRealTime) ? unscaledDt : dt;
            // Fast path for a started float tween without OnUpdate that stays inside its cycle. No
            // user code runs here, so h remains valid. The delay, the start, cycle ends and the
            // other kinds go to AdvanceSlow, which adds d itself; elapsed is therefore stored only
            // once the path is certain.
            if (h.kind == Kind::FloatPtr && (h.flags & (kStarted | kHasUpdate)) == kStarted) {
                const float e = h.elapsed + d;
                const float local = e - h.delay;
                if (local >= 0.0f && local < h.duration - kEps) {
                    h.elapsed = e;
                    float t = local * h.invDuration;
                    if (h.flags & kBackward) t = 1.0f - t;
                    *h.target = h.from + (h.to - h.from) * Evaluate(E, t);
                    continue;
                }
            }
            // May run user code that grows hot, so h must not be used after this call.
            AdvanceSlow(static_cast<std::uint32_t>(n), d);
        }
        return n;
    }

    using StepRunFn = size_t (Impl::*)(size_t, size_t, float, float);
    // Builds a table whose entry k is StepRun for the ease with value k.
    template <int... I>
    static constexpr std::array<StepRunFn, kEaseCount> MakeStepRuns(std::integer_sequence<int, I...>) {
        return {&Impl::StepRun<static_cast<Ease>(I)>...};
    }

    void Step(float dt, float unscaledDt) {
        static constexpr std::array<StepRunFn, kEaseCount> kStepRuns =
            MakeStepRuns(std::make_integer_sequence<int, kEaseCount>{});
        // A tween created during the loop may take a free slot below count, but it is Pending and
        // is passed over.
        const size_t count = hot.size();  // tweens made from here on start next frame
        size_t n = 0;
        while (n < count) {
            const Hot& h = hot[n];
            if (h.state != State::Active) {
                ++n;
                continue;
            }
            // SetEase admits only values below kEaseCount, which keeps the index inside the table.
            // The ease of slot n matches the chosen run, so at least that slot is handled and n
            // always moves on.
            n = (this->*kStepRuns[static_cast<size_t>(h.ease)])(n, count, dt, unscaledDt);
        }
    }
};

// ---------------------------------------------------------------- the system

TweenSystem::TweenSystem() : impl_(std::make_unique<Impl>()) {}
// Tweens still running are dropped without OnComplete or OnKill.
TweenSystem::~TweenSystem() = default;

void TweenSystem::Tick(FramePhase phase, const Time& time) {
    Impl& m = *impl_;
    if (phase == FramePhase::FrameStart) {
        // Recorded at the start of the frame, so tweens created by this frame's updates carry its
        // number and wait for the next frame's tick.
        m.frame = time.frameCount;
        return;
    }
    // The ticking test ignores a Tick called from a tween callback, which would step the pool
    // inside its own loop.
    if (phase != FramePhase::AfterUpdate || m.ticking) return;
    m.frame = time.frameCount;
    m.ticking = true;
    // Frees the slots of tweens killed since the last tick before anything is promoted; the call
    // after Step does the same for those that ended during it.
    m.ReleaseDeferred();
    m.PromotePending();
    m.Step(time.deltaTime, time.unscaledDeltaTime);
    m.ticking = false;
    m.ReleaseDeferred();
}

// Kills without completing, so the tweens do not write to the object again; their OnKill still
// fires.
void TweenSystem::OnObjectDestroyed(const Object& object) { impl_->KillTarget(&object, false); }

// ---------------------------------------------------------------- creation

Tween TweenSystem::To(float* target, float end, float duration) {
    if (!target) {
        Log::Warning("tween: no float to animate; nothing done");
        // The empty handle has serial 0, so later calls on it resolve to nothing and do nothing.
        return {};
    }
    Impl& m = *impl_;
    const std::uint32_t i = m.Allocate(Kind::FloatPtr, duration);
    // Written through until the tween ends, so the float has to live at least that long. SetTarget
    // can tie the tween to the object that holds it.
    m.hot[i].target = target;
    m.hot[i].to = end;
    return Tween(m.IdOf(i));
}

Tween TweenSystem::To(TweenProperty property, const Vec4& end, float duration) {
    if (!property.set) {
        Log::Warning("tween: property without a setter; nothing done");
        return {};
    }
    Impl& m = *impl_;
    const std::uint32_t i = m.Allocate(Kind::Property, duration);
    Cold& c = m.cold[i];
    c.valueType = property.type;
    c.get = std::move(property.get);
    c.set = std::move(property.set);
    c.to = end;
    return Tween(m.IdOf(i));
}

Tween TweenSystem::To(Transform& transform, TransformChannel channel, const Vec3& end, float duration,
                      RotateMode mode) {
    GameObject& owner = transform.gameObject();
    // Checked before Allocate, so a refused tween takes no slot.
    if (owner.IsDestroyed()) {
        Log::Warning("tween: '{}' is destroyed; nothing done", owner.Name());
        return {};
    }
    Impl& m = *impl_;
    const std::uint32_t i = m.Allocate(Kind::Transform, duration);
    Cold& c = m.cold[i];
    c.transform = &transform;
    c.channel = channel;
    c.rotateMode = mode;
    const bool rotation = channel == TransformChannel::Rotation || channel == TransformChannel::LocalRotation;
    // Shortest converts the Euler target to a quaternion once, here. Beyond360 keeps the angles,
    // because a quaternion cannot tell 360 degrees from 0.
    c.to = rotation && mode == RotateMode::Shortest ? ToVec4(QuatFromEuler(end)) : ToVec4(end);
    c.guard = &owner;
    // The guard node is linked once here and removed only by Finish. target names the same object
    // but gets no node of its own, in line with Bind.
    m.LinkNode(2 * i + 1, &owner);
    c.target = &owner;
    return Tween(m.IdOf(i));
}

Tween TweenSystem::Shake(Transform& transform, ShakeChannel channel, float duration, const Vec3& strength, int vibrato,
                         float randomness, bool fadeOut) {
    GameObject& owner = transform.gameObject();
    if (owner.IsDestroyed()) {
        Log::Warning("tween: '{}' is destroyed; no shake", owner.Name());
        return {};
    }
    if (vibrato < 1) {
        Log::Warning("tween: shake vibrato {} read as 1", vibrato);
        vibrato = 1;
    }
    Impl& m = *impl_;
    const std::uint32_t i = m.Allocate(Kind::Shake, duration);
    Cold& c = m.cold[i];
    c.transform = &transform;
    c.channel = channel == ShakeChannel::Scale ? TransformChannel::LocalScale : TransformChannel::LocalRotation;
    // Uses the duration as corrected by Allocate. The whole path is drawn now, so the order in
    // which shakes are created, not started, decides which random numbers each one gets.
    c.shakePath = MakeShakePath(m.hot[i].duration, strength, vibrato, randomness, fadeOut);
    c.guard = &owner;
    m.LinkNode(2 * i + 1, &owner);
    c.target = &owner;
    return Tween(m.IdOf(i));
}

engine::Sequence TweenSystem::NewSequence() {
    Impl& m = *impl_;
    // Begins with zero length and grows as items are added. Left empty, it completes when it is
    // first advanced.
    const std::uint32_t i = m.Allocate(Kind::Sequence, 0.0f);
    m.cold[i].seq = std::make_unique<SequenceData>();
    m.hot[i].ease = Ease::Linear;
    return engine::Sequence(m.IdOf(i));
}

int TweenSystem::Kill(const Object* target, bool complete) { return target ? impl_->KillTarget(target, complete) : 0; }

// Children of sequences are not collected, as they end with their sequence. Handles are gathered
// before the first kill, so tweens created by the callbacks survive.
int TweenSystem::KillAll(bool complete) {
    Impl& m = *impl_;
    const size_t base = m.scratch.size();
    for (std::uint32_t i = 0; i < m.hot.size(); ++i) {
        const State s = m.hot[i].state;
        if (s == State::Pending || s == State::Active || s == State::Paused) m.scratch.push_back(m.IdOf(i));
    }
    int killed = 0;
    for (size_t k = base; k < m.scratch.size(); ++k) {
        const int i = m.Resolve(m.scratch[k]);
        if (i < 0) continue;
        m.KillSlot(static_cast<std::uint32_t>(i), complete);
        ++killed;
    }
    m.scratch.resize(base);
    return killed;
}

int TweenSystem::ActiveCount() const { return impl_->alive; }

// ---------------------------------------------------------------- handle operations

bool TweenSystem::IsActive(TweenId id) const { return impl_->Resolve(id) >= 0; }

bool TweenSystem::IsPlaying(TweenId id) const {
    const Impl& m = *impl_;
    int i = m.Resolve(id);
    // A child is playing when its outermost sequence is, so climb through the parents until one is
    // not Owned.
    while (i >= 0 && m.hot[static_cast<size_t>(i)].state == State::Owned)
        i = m.Resolve(m.cold[static_cast<size_t>(i)].parent);
    if (i < 0) return false;
    const Hot& h = m.hot[static_cast<size_t>(i)];
    return h.state == State::Active || (h.state == State::Pending && !(h.flags & kPauseWanted));
}

float TweenSystem::Elapsed(TweenId id) const {
    const Impl& m = *impl_;
    const int i = m.Resolve(id);
    if (i < 0) return 0.0f;
    const Hot& h = m.hot[static_cast<size_t>(i)];
    const Cold& c = m.cold[static_cast<size_t>(i)];
    // In the first cycle elapsed still contains the delay. Later it covers the current cycle only:
    // delay 1, duration 2, 3 cycles done and 0.5 into the next give 1 + 6 + 0.5 = 7.5.
    if (c.cycles == 0) return h.elapsed;
    return c.delaySet + static_cast<float>(c.cycles) * h.duration + h.elapsed;
}

float TweenSystem::Duration(TweenId id) const {
    const int i = impl_->Resolve(id);
    return i < 0 ? 0.0f : impl_->hot[static_cast<size_t>(i)].duration;
}

void TweenSystem::SetEase(TweenId id, Ease ease) {
    const int i = impl_->Resolve(id);
    if (i < 0) return;
    Hot& h = impl_->hot[static_cast<size_t>(i)];
    if (h.kind == Kind::Sequence) {
        if (ease != Ease::Linear) Log::Warning("tween: a sequence runs its timeline linearly; ease {} ignored", EaseName(ease));
        return;
    }
    // The value becomes an index into the table of step functions, so one outside the enum must
    // not be stored.
    if (static_cast<int>(ease) >= kEaseCount) {
        Log::Warning("tween: unknown ease {}; keeping {}", static_cast<int>(ease), EaseName(h.ease));
        return;
    }
    h.ease = ease;
}

void TweenSystem::SetDelay(TweenId id, float seconds) {
    Impl& m = *impl_;
    const int i = m.Resolve(id);
    if (i < 0) return;
    Hot& h = m.hot[static_cast<size_t>(i)];
    if (h.flags & kStarted) {
        Log::Warning("tween: delay set after the tween started; ignored");
        return;
    }
    if (!Sane(seconds) || seconds < 0.0f) {
        Log::Warning("tween: delay {} read as 0", seconds);
        seconds = 0.0f;
    }
    h.delay = seconds;
    // A second copy, because Hot::delay is set to 0 after the first cycle.
    m.cold[static_cast<size_t>(i)].delaySet = seconds;
}

void TweenSystem::SetLoops(TweenId id, int count, LoopType type) {
    const int i = impl_->Resolve(id);
    if (i < 0) return;
    Hot& h = impl_->hot[static_cast<size_t>(i)];
    if (count < -1) {
        Log::Warning("tween: loop count {} read as -1 (forever)", count);
        count = -1;
    }
    h.loops = count == 0 ? 1 : count;
    // Switching to Restart also clears kBackward, or a tween caught on its way back would play
    // every later cycle in reverse.
    if (type == LoopType::Yoyo) h.flags |= kYoyo;
    else h.flags &= static_cast<std::uint8_t>(~(kYoyo | kBackward));
}

void TweenSystem::SetRealTime(TweenId id, bool realTime) {
    const int i = impl_->Resolve(id);
    if (i < 0) return;
    Hot& h = impl_->hot[static_cast<size_t>(i)];
    if (realTime) h.flags |= kRealTime;
    else h.flags &= static_cast<std::uint8_t>(~kRealTime);
}

void TweenSystem::SetOnUpdate(TweenId id, std::function<void()> callback) {
    const int i = impl_->Resolve(id);
    if (i < 0) return;
    Hot& h = impl_->hot[static_cast<size_t>(i)];
    // Setting an OnUpdate takes a float tween off the fast path of StepRun; clearing it puts the
    // tween back.
    if (callback) h.flags |= kHasUpdate;
    else h.flags &= static_cast<std::uint8_t>(~kHasUpdate);
    impl_->cold[static_cast<size_t>(i)].onUpdate = std::move(callback);
}

void TweenSystem::SetOnComplete(TweenId id, std::function<void()> callback) {
    const int i = impl_->Resolve(id);
    if (i >= 0) impl_->cold[static_cast<size_t>(i)].onComplete = std::move(callback);
}

void TweenSystem::SetOnKill(TweenId id, std::function<void()> callback) {
    const int i = impl_->Resolve(id);
    if (i >= 0) impl_->cold[static_cast<size_t>(i)].onKill = std::move(callback);
}

void TweenSystem::SetTarget(TweenId id, const Object* target) {
    const int i = impl_->Resolve(id);
    if (i < 0) return;
    if (target && target->IsDestroyed()) {
        Log::Warning("tween: target '{}' is destroyed; binding refused", target->Name());
        return;
    }
    impl_->Bind(static_cast<std::uint32_t>(i), target);
}

void TweenSystem::SetFrom(TweenId id) {
    const int i = impl_->Resolve(id);
    if (i < 0) return;
    Hot& h = impl_->hot[static_cast<size_t>(i)];
    // A sequence has no single start value, and a shake has no end value to swap with.
    if (h.kind == Kind::Sequence || h.kind == Kind::Shake) {
        Log::Warning("tween: From() applies to value tweens only; ignored");
        return;
    }
    if (h.flags & kStarted) {
        Log::Warning("tween: From() after the tween started; ignored");
        return;
    }
    // Only noted here; Start does the swap, when the current value is known.
    h.flags |= kFrom;
}

void TweenSystem::Kill(TweenId id, bool complete) {
    const int i = impl_->Resolve(id);
    if (i < 0) return;
    if (complete && impl_->hot[static_cast<size_t>(i)].state == State::Owned)
        Log::Warning("tween: a tween inside a sequence cannot be completed on its own; killed instead");
    impl_->KillSlot(static_cast<std::uint32_t>(i), complete);
}

void TweenSystem::Pause(TweenId id) {
    const int i = impl_->Resolve(id);
    if (i < 0) return;
    Hot& h = impl_->hot[static_cast<size_t>(i)];
    switch (h.state) {
        case State::Active: h.state = State::Paused; break;
        // PromotePending turns this flag into Paused. Setting Paused directly would skip the rule
        // that a tween waits for a later frame.
        case State::Pending: h.flags |= kPauseWanted; break;
        case State::Owned: Log::Warning("tween: a tween inside a sequence is paused with its sequence"); break;
        default: break;
    }
}

void TweenSystem::Play(TweenId id) {
    const int i = impl_->Resolve(id);
    if (i < 0) return;
    Hot& h = impl_->hot[static_cast<size_t>(i)];
    h.flags &= static_cast<std::uint8_t>(~kPauseWanted);
    if (h.state == State::Paused) h.state = State::Active;
}

// ---------------------------------------------------------------- sequence building

namespace {
// Length of a child inside a sequence.
float SpanOf(const Hot& h) {
    // Delay 0.5, duration 1 and 3 loops give 3.5 seconds. The delay counts once, not for each
    // loop.
    const int loops = std::max(1, h.loops);
    return h.delay + h.duration * static_cast<float>(loops);
}
}  // namespace

void TweenSystem::SequenceAdd(TweenId sequence, SequencePlace place, float atTime, TweenId child) {
    Impl& m = *impl_;
    const int si = m.Resolve(sequence);
    if (si < 0) return;
    const auto s = static_cast<std::uint32_t>(si);
    if (m.hot[s].kind != Kind::Sequence) {
        Log::Warning("tween: Append/Join/Insert called on a tween that is not a sequence; ignored");
        return;
    }
    SequenceData& data = *m.cold[s].seq;
    if (data.locked) {
        Log::Warning("tween: sequence already playing; nothing added");
        return;
    }
    const int ci = m.Resolve(child);
    if (ci < 0) {
        Log::Warning("tween: tween added to a sequence is not active; nothing added");
        return;
    }
    const auto c = static_cast<std::uint32_t>(ci);
    if (c == s || m.hot[c].state == State::Owned) {
        Log::Warning("tween: a tween can belong to one sequence only, and not to itself; nothing added");
        return;
    }
    // RenderChild shows a nested sequence by moving its playhead and never calls Rewind on it, so
    // repeating it is not supported.
    if (m.hot[c].kind == Kind::Sequence && (m.cold[c].seq->locked || m.hot[c].loops != 1)) {
        Log::Warning("tween: a nested sequence must be new and play once; nothing added");
        return;
    }
    Hot& h = m.hot[c];
    // An endless child would have no end to place on the timeline.
    if (h.loops < 0) {
        Log::Warning("tween: infinite loops inside a sequence play once");
        h.loops = 1;
    }
    if (place == SequencePlace::Insert && (!Sane(atTime) || atTime < 0.0f)) {
        Log::Warning("tween: insert time {} read as 0", atTime);
        atTime = 0.0f;
    }
    // On a timeline of length 2, Append places a 1-second tween at 2 and the length becomes 3. A
    // Join after it also starts at 2, and an Insert at 0.5 with a span of 4 stretches the length
    // to 4.5.
    const float start = place == SequencePlace::Append ? m.hot[s].duration
                        : place == SequencePlace::Join ? data.lastStart
                                                       : atTime;
    // From here on neither Step nor PromotePending touches the child. A pause requested earlier is
    // dropped, since the sequence decides when it plays.
    h.state = State::Owned;
    h.flags &= static_cast<std::uint8_t>(~kPauseWanted);
    m.cold[c].parent = sequence;
    SequenceItem item;
    item.start = start;
    item.span = SpanOf(h);
    item.child = child;
    data.items.push_back(std::move(item));
    data.lastStart = start;
    Hot& sh = m.hot[s];
    sh.duration = std::max(sh.duration, start + SpanOf(h));
    sh.invDuration = sh.duration > 0.0f ? 1.0f / sh.duration : 0.0f;
}

void TweenSystem::SequenceAddInterval(TweenId sequence, float seconds) {
    Impl& m = *impl_;
    const int si = m.Resolve(sequence);
    if (si < 0 || m.hot[static_cast<size_t>(si)].kind != Kind::Sequence) return;
    if (m.cold[static_cast<size_t>(si)].seq->locked) {
        Log::Warning("tween: sequence already playing; interval not added");
        return;
    }
    if (!Sane(seconds) || seconds < 0.0f) {
        Log::Warning("tween: interval {} read as 0", seconds);
        return;
    }
    Hot& sh = m.hot[static_cast<size_t>(si)];
    m.cold[static_cast<size_t>(si)].seq->lastStart = sh.duration;
    // An interval adds no item, it only lengthens the timeline, so the next Append starts later.
    sh.duration += seconds;
    sh.invDuration = sh.duration > 0.0f ? 1.0f / sh.duration : 0.0f;
}

void TweenSystem::SequenceAddCallback(TweenId sequence, SequencePlace place, float atTime,
                                      std::function<void()> callback) {
    Impl& m = *impl_;
    const int si = m.Resolve(sequence);
    if (si < 0 || m.hot[static_cast<size_t>(si)].kind != Kind::Sequence) return;
    SequenceData& data = *m.cold[static_cast<size_t>(si)].seq;
    if (data.locked) {
        Log::Warning("tween: sequence already playing; callback not added");
        return;
    }
    if (place == SequencePlace::Insert && (!Sane(atTime) || atTime < 0.0f)) {
        Log::Warning("tween: callback time {} read as 0", atTime);
        atTime = 0.0f;
    }
    Hot& sh = m.hot[static_cast<size_t>(si)];
    const float at = place == SequencePlace::Append ? sh.duration : place == SequencePlace::Join ? data.lastStart : atTime;
    SequenceItem item;
    item.start = at;
    item.callback = std::move(callback);
    data.items.push_back(std::move(item));
    if (place != SequencePlace::Insert) data.lastStart = at;
    // A callback placed after the last tween extends the timeline, so the playhead gets far enough
    // to fire it.
    sh.duration = std::max(sh.duration, at);
    sh.invDuration = sh.duration > 0.0f ? 1.0f / sh.duration : 0.0f;
}

}  // namespace engine
