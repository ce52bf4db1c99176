// The engine: scenes, the frame loop, object creation and destruction, routines and delayed calls.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

#include "engine/core/Compat.h"
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

// A scene: a named set of root objects. The engine holds the active scene and the scene of objects
// that survive scene loads.
class Scene {
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    int rootCount() const { return static_cast<int>(roots_.size()); }
    GameObject* GetRoot(int i) const { return roots_[static_cast<size_t>(i)].get(); }

private:
    friend class Engine;
    friend class GameObject;
    std::string name_;
    std::vector<std::shared_ptr<GameObject>> roots_;
};

// Progress of an asynchronous scene load. Shared between the engine and the caller.
struct SceneLoad {
    std::string sceneName;
    float progress = 0;  // 0..1; 1 once the scene is built (and so when it has replaced the active one)
    bool isDone = false;  // the load is over: the scene is active, or the load failed
    std::string error;    // why the load failed (then the old scene stays); empty otherwise
    // Cleared, a built scene waits (progress 1, not done) until it is set again, and replaces the
    // active one at the end of that frame: a loading screen can show its last step first.
    bool allowSceneActivation = true;
};

enum class FramePhase {
    FrameStart,    // after the time advance, before Start and Update (input systems)
    AfterUpdate,   // after Update and the routines (tweens)
    AfterLateUpdate,
    EndOfFrame,    // after the end-of-frame routines and the destruction flush (stored settings commit)
};

// A module of the platform layer that the engine ticks at fixed points of the frame and tells about
// destroyed objects (tweens, input, audio, stored settings). Owned by the engine.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void Tick(FramePhase /*phase*/, const Time& /*time*/) {}
    virtual void OnObjectDestroyed(const Object& /*object*/) {}
    virtual void OnPause(bool /*paused*/) {}
    virtual void OnQuit() {}
};

using SceneBuilder = std::function<void(Engine&)>;

// A scene builder in steps: a coroutine that suspends between its steps with
//   co_yield "name of the next step";
// A plain load runs every step at once; an asynchronous load runs one step a frame, so a long build
// never holds one frame for all of its cost. The objects a step creates stay out of sight (Find,
// drawing, updates) until the last step has run; Awake/OnEnable of all of them wait until then.
// Between two steps the old scene goes on running its frames, so a step must not count on what
// the old scene does meanwhile (nor on random numbers it draws).
class SceneBuild {
public:
    struct promise_type {
        const char* step = "first";  // the step that runs on the next resume
        std::exception_ptr error;
        SceneBuild get_return_object() { return SceneBuild(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(const char* _next) noexcept {
            step = _next ? _next : "unnamed";
            return {};
        }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    SceneBuild() = default;
    explicit SceneBuild(Handle _h) : handle_(_h) {}
    SceneBuild(SceneBuild&& _o) noexcept : handle_(std::exchange(_o.handle_, {})) {}
    SceneBuild& operator=(SceneBuild&& _o) noexcept;
    SceneBuild(const SceneBuild&) = delete;
    SceneBuild& operator=(const SceneBuild&) = delete;
    ~SceneBuild();

    // Runs the next step. True while steps remain; false once the build has ended. A step's
    // exception is thrown from here (the build has then ended).
    bool RunStep();
    bool done() const { return !handle_ || handle_.done(); }
    // The name of the step that runs next (after a throw: of the step that threw).
    const char* step() const { return handle_ ? handle_.promise().step : ""; }

private:
    Handle handle_{};
};

using SteppedSceneBuilder = std::function<SceneBuild(Engine&)>;

// Engine: one per process (tests make one per test). While it exists, Engine::Current() returns it.
// All of it runs on the main thread.
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();
    // The current engine; logs and aborts if there is none (a programming error).
    static Engine& Get();

    // --- time ---
    const Time& time() const { return time_; }
    void SetTimeScale(float scale);

    // --- the frame ---
    // Advances exactly one frame of `dt` real seconds. The order is written in docs/ARCHITECTURE.md.
    void Step(float dt);
    bool InFrame() const { return inFrame_; }
    // Application pause (focus lost) and resume: OnApplicationPause on every component, then the systems.
    void SetPaused(bool paused);
    bool paused() const { return paused_; }
    // The game's window has the focus: lost while a full-screen view of the platform (an advert's
    // activity) covers it, given back when that view has gone. Unlike a pause the frames go on.
    // OnApplicationFocus on every component when it changes.
    void SetFocused(bool focused);
    bool focused() const { return focused_; }
    // OnApplicationQuit on every component, then the systems (which commit what they hold).
    void Quit();
    bool quitRequested() const { return quitRequested_; }

    // --- scenes ---
    void RegisterScene(const std::string& name, SceneBuilder builder);
    // A builder in `steps` steps (its yields + 1): the share of the steps run is an asynchronous load's
    // progress. A count below 1 is taken as 1.
    void RegisterScene(const std::string& name, SteppedSceneBuilder builder, int steps);
    bool HasScene(const std::string& name) const;
    // Replaces the active scene: every object not marked to survive is destroyed, then the builder
    // runs; Awake/OnEnable of the new objects follow once it has returned. Inside a frame the load
    // happens at the end of the frame; outside, at once. Returns false for an unknown name.
    bool LoadScene(const std::string& name);
    // Loads over several frames, at the end of each frame. A stepped builder runs one step a frame
    // (from the frame of the call on), progress being the share of its steps run; when the last has
    // run the built scene replaces the active one at the end of that frame (or, while the load's
    // allowSceneActivation is cleared, of the first frame it is set again), progress becomes 1 and
    // isDone is set. A builder without steps cannot tell its progress: its load is paced instead,
    // progress rising by 1/asyncLoadFrames a frame and the scene built when it reaches 1.
    // One load runs at a time: a load asked for while one runs waits for it (progress 0 meanwhile);
    // asking again for a scene already waiting or loading returns that load. A step that throws ends
    // the load: one log line, isDone with `error` set, the objects built so far destroyed, and the
    // active scene kept. An unknown name: a log line and a load that never finishes.
    std::shared_ptr<SceneLoad> LoadSceneAsync(const std::string& name);
    int asyncLoadFrames = 10;
    Scene& activeScene() { return *activeScene_; }
    Scene& persistentScene() { return *persistentScene_; }
    // Marks a root object (or the root of the given object) to survive scene loads.
    void DontDestroyOnLoad(GameObject* object);

    // --- objects ---
    // A new active root object in the active scene (or a child of parent).
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    // A copy of `original` with its components and children, placed under parent (or at the root of
    // the active scene), keeping the original's local pose. Components that cannot be copied are
    // left out with a warning. References held by the copy's components are copied as they are.
    GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr);
    // Destroys at the end of the frame (at once outside a frame). Destroying an object destroys its
    // components and children.
    void Destroy(Object* object);
    // Destroys now: OnDisable/OnDestroy run now and every Ref reads none from here on.
    void DestroyImmediate(Object* object);

    // First component of type T on an active object in the loaded scenes (active scene, then the
    // surviving objects), depth-first in hierarchy order. nullptr when none.
    template <typename T>
    T* FindFirstActive() const;
    template <typename T>
    std::vector<T*> FindAllActive() const;
    // Calls fn(T&) for every component of type T on an active object, in the order of FindAllActive.
    // Allocates nothing.
    template <typename T, typename F>
    void ForEachActive(F&& fn) const;
    // First active object with this name, or with this path ("Root/child"). The answers for a few
    // names are kept until the scenes' objects change (Object::HierarchyStamp).
    GameObject* Find(std::string_view nameOrPath) const;
    // Every object of the loaded scenes, depth-first (for tools and tests).
    void VisitAll(const std::function<void(GameObject&)>& fn) const;

    // --- systems ---
    template <typename S>
    S& GetOrAddSystem();
    template <typename S>
    S* FindSystem() const;

private:
    friend class Component;
    friend class GameObject;

    struct RoutineEntry {
        RoutineId id;
        Component* owner;
        Routine::Handle root;
        Routine::Handle leaf;
        bool stopped = false;
        bool running = false;
    };
    struct InvokeEntry {
        Component* owner;
        std::string name;
        double remaining;
        float repeatRate;
        bool cancelled = false;
        std::uint64_t startFrame = 0;
    };

    // lifecycle plumbing
    void RegisterComponent(Component& c);
    void ActivateComponent(Component& c);    // Awake if needed, OnEnable, queue Start
    void DeactivateComponent(Component& c);  // OnDisable, stop routines
    void ComponentCreated(Component& c);
    void DestroyObjectNow(GameObject& go);
    void DestroyComponentNow(Component& c);
    void NotifyDestroyed(const Object& o);
    void RunStartPhase();
    void RunRoutines(bool endOfFramePass);
    void ResumeRoutine(RoutineId id);
    RoutineEntry* FindRoutine(RoutineId id);
    void FinishRoutine(RoutineEntry& e);
    void RunInvokes();
    void FlushDestroyQueue();
    struct SceneEntry {
        SceneBuilder plain;
        SteppedSceneBuilder stepped;
        int steps = 1;
    };
    // An asynchronous load: the steps run so far, their objects kept in a scene of their own.
    struct AsyncLoad {
        std::shared_ptr<SceneLoad> load;
        SceneBuild build;
        bool stepped = false;  // else paced: built at once when its frames have passed
        bool started = false;
        int framesPaced = 0;
        int stepsRun = 0;
        int steps = 1;
        bool ready = false;  // every step has run: the scene replaces the active one at the frame's end
        std::unique_ptr<Scene> scene;
        std::vector<Ref<Component>> built;
    };
    void DoLoadScene(const std::string& name);
    void ClearActiveScene(const std::string& name);
    void ActivateBuilt(const std::vector<Component*>& built);
    void AdvanceAsyncLoad();
    void RunAsyncStep(AsyncLoad& a);
    void FinishAsyncLoad(AsyncLoad& a);
    void DestroyScene(Scene& scene);
    bool InBuildingScene(const Component& c) const;
    void CompactLists();
    GameObject* FindUncached(std::string_view nameOrPath) const;
    void TickSystems(FramePhase phase);
    // Calls `fn` on every started, enabled and active component of the phase's list (Update,
    // LateUpdate or OnGUI), in creation order.
    template <typename F>
    void ForEachInPhase(int phase, F&& fn);
    // Takes the destroyed components out of the phase lists (before their memory is freed).
    void DropDestroyedFromPhases();

    RoutineId StartRoutineFor(Component& owner, Routine routine);
    void StopRoutine(RoutineId id);
    void StopRoutinesOf(const Component& owner);
    void AddInvoke(Component& owner, const std::string& name, float seconds, float repeat);
    void CancelInvokes(const Component& owner, const std::string* name);
    bool IsInvoking(const Component& owner, const std::string& name) const;

    Time time_;
    bool inFrame_ = false;
    bool paused_ = false;
    bool focused_ = true;
    bool quitRequested_ = false;
    bool building_ = false;  // a scene builder is running: Awake waits until it returns
    std::uint64_t passSerial_ = 0;

    std::unique_ptr<Scene> activeScene_;
    std::unique_ptr<Scene> persistentScene_;
    std::map<std::string, SceneEntry> builders_;
    std::string pendingLoad_;
    std::vector<AsyncLoad> asyncLoads_;  // in the order asked; the first one runs

    std::vector<Component*> live_;       // update order (creation order); nulled slots are compacted
    std::vector<Component*> added_;      // created since the last merge
    std::vector<Component*> startQueue_; // waiting for Start
    std::vector<Component*> startScratch_;
    std::vector<Component*> builtDuringLoad_;
    bool liveDirty_ = false;
    // live_ without the components whose class has no Update / LateUpdate / OnGUI of its own, in
    // live_'s order. A new component joins the lists its class is not yet known to lack; one found
    // to lack a call leaves that list before its next pass, a destroyed one leaves every list at the
    // frame's end (skipped until then: its memory lasts until the frame's end too).
    std::vector<Component*> phaseLists_[3];
    std::uint8_t phasesStale_ = 0;     // bit per list: a component in it was found to lack the call
    bool phasesHoldDestroyed_ = false; // a component in the lists was destroyed

    std::vector<Ref<Object>> destroyQueue_;
    std::vector<std::shared_ptr<Object>> graveyard_;  // destroyed this frame; freed at its end

    std::vector<RoutineEntry> routines_;
    RoutineId nextRoutineId_ = 0;
    bool routinesDirty_ = false;
    std::vector<InvokeEntry> invokes_;
    bool invokesDirty_ = false;

    std::vector<std::pair<std::type_index, std::unique_ptr<EngineSystem>>> systems_;

    // Find's last answers, each valid while the hierarchy stamp it was found at holds.
    struct FoundByName {
        std::string name;
        GameObject* object;
        std::uint64_t stamp;
    };
    static constexpr size_t kFoundByNameSize = 32;
    mutable std::vector<FoundByName> found_;
};

template <typename T>
T* Engine::FindFirstActive() const {
    for (const Scene* s : {activeScene_.get(), persistentScene_.get()}) {
        for (const auto& root : s->roots_) {
            if (root->IsDestroyed()) continue;
            if (auto* t = root->GetComponentInChildren<T>(false)) return t;
        }
    }
    return nullptr;
}

namespace detail {
template <typename T, typename F>
void VisitActive(const GameObject& go, F& fn) {
    if (go.IsDestroyed() || !go.activeInHierarchy()) return;
    for (int i = 0; i < go.componentCount(); ++i) {
        Component* c = go.GetComponentAt(i);
        if (c->IsDestroyed()) continue;
        if (auto* t = ComponentCast<T>(c)) fn(*t);
    }
    for (int i = 0; i < go.childCount(); ++i) VisitActive<T>(*go.GetChild(i), fn);
}
}  // namespace detail

template <typename T, typename F>
void Engine::ForEachActive(F&& fn) const {
    for (const Scene* s : {activeScene_.get(), persistentScene_.get()})
        for (int i = 0; i < s->rootCount(); ++i) detail::VisitActive<T>(*s->GetRoot(i), fn);
}

template <typename T>
std::vector<T*> Engine::FindAllActive() const {
    std::vector<T*> out;
    ForEachActive<T>([&out](T& t) { out.push_back(&t); });
    return out;
}

template <typename S>
S& Engine::GetOrAddSystem() {
    if (S* s = FindSystem<S>()) return *s;
    auto sys = std::make_unique<S>();
    S& ref = *sys;
    systems_.emplace_back(std::type_index(typeid(S)), std::move(sys));
    return ref;
}

template <typename S>
S* Engine::FindSystem() const {
    for (const auto& [type, sys] : systems_)
        if (type == std::type_index(typeid(S))) return static_cast<S*>(sys.get());
    return nullptr;
}

}  // namespace engine
