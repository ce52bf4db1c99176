/*
 * Runs the game: keeps the scenes and their objects, steps one frame at a time, and drives
 * component callbacks, routines, delayed calls, systems and scene loads. Step sets the order, and
 * callbacks may create, destroy or stop things in the middle of it. The lists being walked are
 * therefore changed gently: entries are nulled or flagged and compacted at the end of the frame,
 * and destroyed objects stay in graveyard_ until the raw pointers to them have been dropped. New
 * components wait in added_ and startQueue_ for the next start phase. A scene under construction
 * only records its components, and they are woken together once it is complete.
 */
#include "engine/core/Engine.h"

#include "engine/core/Log.h"
#include "engine/storage/SettingsCommitSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

namespace engine {
namespace {
// The engine made last; Current() and Get() answer from it.
Engine* gCurrent = nullptr;
// Slack in seconds for timers summed from rounded frame times: a wait of 1 s whose frames add up
// to 0.9999995 ends now, since 0.9999995 + 0.000001 reaches 1, instead of one frame later.
constexpr double kTimeTolerance = 1e-6;
}  // namespace

Engine::Engine()
    : activeScene_(std::make_unique<Scene>("Untitled")), persistentScene_(std::make_unique<Scene>("DontDestroyOnLoad")) {
    if (gCurrent) Log::Warning("a second Engine was created; Engine::Current() now returns the new one");
    // Set before the first system is added below, so that Engine::Current() already answers with
    // this engine while that system is constructed.
    gCurrent = this;
    // Capacity taken up front to spare ordinary frames an allocation. These are not limits; the
    // vectors grow past them.
    live_.reserve(1024);
    for (auto& list : phaseLists_) list.reserve(1024);
    added_.reserve(256);
    startQueue_.reserve(256);
    startScratch_.reserve(256);
    routines_.reserve(256);
    invokes_.reserve(64);
    destroyQueue_.reserve(64);
    graveyard_.reserve(64);
    // The frame's stored-setting writes are committed at its end (and on pause and quit).
    GetOrAddSystem<SettingsCommitSystem>();
}

// The systems go last because destroying a scene reports each object to them through
// NotifyDestroyed. The graveyard is emptied after the scenes, once no callback can still refer to
// a destroyed component.
Engine::~Engine() {
    // Tear the scenes down with the full destruction path, so components see OnDisable/OnDestroy.
    inFrame_ = false;
    for (Scene* s : {activeScene_.get(), persistentScene_.get()}) DestroyScene(*s);
    for (auto& a : asyncLoads_)
        if (a.scene) DestroyScene(*a.scene);
    // A load that was under way has its half-built scene destroyed like the others before its
    // record goes.
    asyncLoads_.clear();
    for (auto& e : routines_) {
        if (!e.root) continue;
        // A routine waiting on another is a chain of coroutine frames linked by parent. It is
        // freed from the innermost outwards, and the parent is read before the frame that holds
        // the link is destroyed.
        for (Routine::Handle h = e.leaf; h;) {
            Routine::Handle parent = h.promise().parent;
            h.destroy();
            h = parent;
        }
    }
    routines_.clear();
    graveyard_.clear();
    systems_.clear();
    // A later Engine may have taken over as the current one; it must stay so when this one goes.
    if (gCurrent == this) gCurrent = nullptr;
}

Engine* Engine::Current() { return gCurrent; }

Engine& Engine::Get() {
    if (!gCurrent) {
        Log::Error("Engine::Get() called with no engine");
        std::abort();
    }
    return *gCurrent;
}

void Engine::SetTimeScale(float scale) {
    // Written as !(scale >= 0) so that a NaN, which fails every comparison, is refused together
    // with negative values; infinity needs the second test. Zero is allowed and freezes scaled
    // time.
    if (!(scale >= 0.0f) || !std::isfinite(scale)) {
        Log::Warning("time scale {} refused; it stays {}", scale, time_.timeScale);
        return;
    }
    time_.timeScale = scale;
}

// ---------------------------------------------------------------- the frame

template <typename F>
void Engine::ForEachInPhase(int phase, F&& fn) {
    // Phase numbers 0, 1 and 2 give the bits 1, 2 and 4, matching kUpdatePhase, kLateUpdatePhase
    // and kGuiPhase. A component whose class lacks the call sets its bit from the base method on
    // the first call, and is dropped from the list at the next pass.
    std::vector<Component*>& list = phaseLists_[phase];
    const auto bit = static_cast<std::uint8_t>(1 << phase);
    // Entries are erased before the walk and not during it, since erasing would shift the
    // components still to be called.
    if (phasesStale_ & bit) {
        std::erase_if(list, [bit](const Component* c) { return (c->unusedPhases_ & bit) != 0; });
        phasesStale_ = static_cast<std::uint8_t>(phasesStale_ & ~bit);
    }
    const size_t count = list.size();  // components started from here on are called next frame
    for (size_t i = 0; i < count; ++i) {
        Component* c = list[i];
        // Checked at the moment of the call: an earlier component in this same pass may have
        // disabled, deactivated or destroyed this one. The memory of a destroyed one is still held
        // by graveyard_, so the flags can be read.
        if (!c->started_ || !c->enabled_ || c->IsDestroyed() || !c->gameObject_->activeInHierarchy_) continue;
        fn(*c);
        if (c->unusedPhases_ & bit) {
            // The class has no such call: neither this component nor a later one of its class is asked again.
            phasesStale_ |= bit;
            if (c->componentType_) c->componentType_->NoteUnusedPhases(bit);
        }
    }
}

// Must run before graveyard_ is cleared: the phase lists hold raw pointers, and this reads
// IsDestroyed through them.
void Engine::DropDestroyedFromPhases() {
    if (!phasesHoldDestroyed_) return;
    for (auto& list : phaseLists_) std::erase_if(list, [](const Component* c) { return c->IsDestroyed(); });
    phasesHoldDestroyed_ = false;
}

// One frame. The order is a contract: starts before updates, routines and delayed calls between
// Update and LateUpdate, queued destruction after the last callbacks, and scene changes after
// that, so no component sees its scene vanish halfway through a pass.
void Engine::Step(float dt) {
    if (inFrame_) {
        Log::Error("Step called inside a frame; ignored");
        return;
    }
    // The negated comparison also catches NaN. The frame still runs, with no time passing.
    if (!(dt >= 0.0f) || !std::isfinite(dt)) {
        Log::Warning("Step: frame time {} treated as 0", dt);
        dt = 0.0f;
    }
    inFrame_ = true;
    time_.frameCount++;
    time_.unscaledDeltaTime = dt;
    // With dt 0.02 and a time scale of 0.5, scaled time moves by 0.01 while unscaled time moves by
    // 0.02.
    time_.deltaTime = dt * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.unscaledTime += dt;

    TickSystems(FramePhase::FrameStart);
    RunStartPhase();
    ForEachInPhase(0, [](Component& c) { c.Update(); });
    RunRoutines(false);
    RunInvokes();
    TickSystems(FramePhase::AfterUpdate);
    ForEachInPhase(1, [](Component& c) { c.LateUpdate(); });
    TickSystems(FramePhase::AfterLateUpdate);
    ForEachInPhase(2, [](Component& c) { c.OnGUI(); });
    RunRoutines(true);

    // Comes before the pending load is looked at, so a plain asynchronous load that fills its
    // progress here is carried out in this same frame.
    AdvanceAsyncLoad();

    FlushDestroyQueue();
    if (!pendingLoad_.empty()) {
        // The name is taken out first because callbacks run by the load may call LoadScene again;
        // that request then stays pending for the next frame.
        std::string name = std::move(pendingLoad_);
        pendingLoad_.clear();
        DoLoadScene(name);
        // An asynchronous load of a plain builder ends by way of pendingLoad_, so this is where
        // its handle learns that the scene is in place.
        for (auto& a : asyncLoads_)
            if (!a.stepped && a.load->sceneName == name && a.load->progress >= 1.0f) a.load->isDone = true;
        FlushDestroyQueue();
    }
    // A scene built in steps is swapped in here, once its last step has run and the caller allows
    // activation. Until then it waits at the front of the queue and holds back the loads behind
    // it.
    if (!asyncLoads_.empty() && asyncLoads_.front().ready && asyncLoads_.front().load->allowSceneActivation) {
        FinishAsyncLoad(asyncLoads_.front());
        FlushDestroyQueue();
    }
    std::erase_if(asyncLoads_, [](const AsyncLoad& a) { return a.load->isDone; });
    TickSystems(FramePhase::EndOfFrame);
    // These three go in this order: the lists first let go of destroyed components, and then
    // clearing graveyard_ releases the engine's hold on their memory.
    CompactLists();
    DropDestroyedFromPhases();
    graveyard_.clear();
    inFrame_ = false;
}

// Moves new components into the update lists and calls Start on those queued. It works in rounds
// because a Start may create more components; these are started in the next round and so still get
// their Update this frame.
void Engine::RunStartPhase() {
    for (int round = 0; round < 64; ++round) {
        for (Component* c : added_) {
            if (!c) continue;
            c->liveIndex_ = static_cast<int>(live_.size());
            live_.push_back(c);
            // What earlier instances taught about the class is applied at once, so a class known
            // to have no Update is not put on that list.
            if (c->componentType_) c->unusedPhases_ |= c->componentType_->unusedPhases();
            for (int phase = 0; phase < 3; ++phase)
                if (!(c->unusedPhases_ & (1 << phase))) phaseLists_[phase].push_back(c);
        }
        added_.clear();
        if (startQueue_.empty()) return;
        // The batch is swapped out so that a Start which queues others appends to startQueue_ and
        // not to the vector being walked. A component destroyed meanwhile is nulled in
        // startScratch_.
        startScratch_.swap(startQueue_);
        for (Component* c : startScratch_) {
            if (!c) continue;
            c->startQueued_ = false;
            // It may have been disabled since it was queued. With startQueued_ now cleared,
            // ActivateComponent can queue it again at its next activation.
            if (c->started_ || !c->isActiveAndEnabled()) continue;
            c->started_ = true;
            c->Start();
        }
        startScratch_.clear();
    }
    Log::Warning("start phase: components kept creating components for 64 rounds; the rest start next frame");
}

void Engine::TickSystems(FramePhase phase) {
    // By index, with the size read each time, so a system added from within a Tick does not break
    // the walk.
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i].second->Tick(phase, time_);
}

// Tells components first and systems after them, and only on a real change. Components of a scene
// still being built in steps are left out, as they have not been awoken yet.
void Engine::SetPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    for (Component* c : live_)
        if (c && !c->IsDestroyed() && !InBuildingScene(*c)) c->OnApplicationPause(paused);
    for (Component* c : added_)
        if (c && !c->IsDestroyed() && !InBuildingScene(*c)) c->OnApplicationPause(paused);
    for (auto& [type, sys] : systems_) sys->OnPause(paused);
}

void Engine::SetFocused(bool focused) {
    if (focused_ == focused) return;
    // The flag changes before the handlers run, so a handler that asks for the same state again
    // returns at once.
    focused_ = focused;
    // By index: a handler may create components (they hear the next change).
    for (size_t n = live_.size(), i = 0; i < n && i < live_.size(); ++i)
        if (Component* c = live_[i]; c && !c->IsDestroyed() && !InBuildingScene(*c)) c->OnApplicationFocus(focused);
    for (size_t n = added_.size(), i = 0; i < n && i < added_.size(); ++i)
        if (Component* c = added_[i]; c && !c->IsDestroyed() && !InBuildingScene(*c)) c->OnApplicationFocus(focused);
}

// Takes effect once: later calls return early, so OnApplicationQuit and OnQuit are not sent twice.
void Engine::Quit() {
    if (quitRequested_) return;
    quitRequested_ = true;
    for (Component* c : live_)
        if (c && !c->IsDestroyed() && !InBuildingScene(*c)) c->OnApplicationQuit();
    for (Component* c : added_)
        if (c && !c->IsDestroyed() && !InBuildingScene(*c)) c->OnApplicationQuit();
    for (auto& [type, sys] : systems_) sys->OnQuit();
}

// Removes what was nulled or flagged during the frame. It runs at the frame's end because the
// passes walk these lists by index. After [A, null, C] becomes [A, C], the liveIndex_ of C must
// change from 2 to 1, or destroying C would miss its slot.
void Engine::CompactLists() {
    if (liveDirty_) {
        std::erase(live_, nullptr);
        for (size_t i = 0; i < live_.size(); ++i) live_[i]->liveIndex_ = static_cast<int>(i);
        liveDirty_ = false;
    }
    if (routinesDirty_) {
        std::erase_if(routines_, [](const RoutineEntry& e) { return !e.root; });
        routinesDirty_ = false;
    }
    if (invokesDirty_) {
        std::erase_if(invokes_, [](const InvokeEntry& e) { return e.cancelled; });
        invokesDirty_ = false;
    }
}

// ---------------------------------------------------------------- lifecycle

void Engine::RegisterComponent(Component& c) { added_.push_back(&c); }

// During a build the component is only recorded, so that its Awake can find the whole scene.
// Otherwise Awake and OnEnable run before this returns, provided the object is active.
void Engine::ComponentCreated(Component& c) {
    RegisterComponent(c);
    if (building_) {
        builtDuringLoad_.push_back(&c);
        return;
    }
    if (c.gameObject_->activeInHierarchy_) ActivateComponent(c);
}

// Brings a component as far through its lifecycle as its state allows; calling it again repeats
// nothing. Each flag is set before its callback, so a callback that leads back here does not run
// twice.
void Engine::ActivateComponent(Component& c) {
    if (c.IsDestroyed()) return;
    if (!c.awoken_) {
        c.awoken_ = true;
        c.Awake();
        // Awake also runs on a disabled component, and it may destroy it or deactivate its object;
        // neither OnEnable nor Start must follow then.
        if (c.IsDestroyed() || !c.gameObject_->activeInHierarchy_) return;
    }
    if (c.enabled_ && !c.enabledCalled_) {
        c.enabledCalled_ = true;
        c.OnEnable();
        if (c.IsDestroyed()) return;
    }
    if (c.enabled_ && !c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        startQueue_.push_back(&c);
    }
}

// Routines end with the deactivation and do not resume when the component is activated again.
// Delayed calls are left running; DestroyComponentNow cancels those.
void Engine::DeactivateComponent(Component& c) {
    StopRoutinesOf(c);
    if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.OnDisable();
    }
}

void Engine::NotifyDestroyed(const Object& o) {
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i].second->OnObjectDestroyed(o);
}

// Runs the closing callbacks, then removes the component from the lists that point to it.
// IsDestroyed still answers false inside OnDisable and OnDestroy.
void Engine::DestroyComponentNow(Component& c) {
    if (c.IsDestroyed()) return;
    if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.OnDisable();
    }
    StopRoutinesOf(c);
    CancelInvokes(c, nullptr);
    // A component whose object was never active had no Awake, so it gets no OnDestroy either.
    if (c.awoken_) c.OnDestroy();
    StopRoutinesOf(c);  // OnDestroy may have started one
    CancelInvokes(c, nullptr);
    c.destroyed_ = true;
    phasesHoldDestroyed_ = true;
    NotifyDestroyed(c);

    // Slots are nulled and not erased, because this can be reached from a callback while one of
    // these lists is being walked.
    if (c.liveIndex_ >= 0 && static_cast<size_t>(c.liveIndex_) < live_.size() && live_[static_cast<size_t>(c.liveIndex_)] == &c) {
        live_[static_cast<size_t>(c.liveIndex_)] = nullptr;
        liveDirty_ = true;
    }
    for (auto& p : added_)
        if (p == &c) p = nullptr;
    for (auto& p : startQueue_)
        if (p == &c) p = nullptr;
    for (auto& p : startScratch_)
        if (p == &c) p = nullptr;
    for (auto& p : builtDuringLoad_)
        if (p == &c) p = nullptr;
    c.liveIndex_ = -1;

    // Keep the memory until the end of the frame; drop the owner's pointer now.
    auto& list = c.gameObject_->components_;
    auto it = std::find_if(list.begin(), list.end(), [&c](const auto& p) { return p.get() == &c; });
    if (it != list.end()) {
        // The shared pointer is copied before the list drops its own, since that one may be the
        // last and the caller may still be running inside this component.
        graveyard_.push_back(*it);
        if (!c.gameObject_->IsDestroyed()) list.erase(it);
    }
}

// Takes down a whole subtree, with its callbacks run before the object leaves its parent or scene.
void Engine::DestroyObjectNow(GameObject& go) {
    if (go.IsDestroyed()) return;
    // The parent's list or the scene's roots own the object; this keeps it alive once it is
    // removed from there.
    std::shared_ptr<GameObject> keep = std::static_pointer_cast<GameObject>(go.shared_from_this());
    // OnDisable for the whole subtree first (children before parents) ...
    if (go.activeInHierarchy_) go.UpdateActiveInHierarchy(false);
    // ... then OnDestroy, children before parents.
    auto children = go.children_;
    // Walks a copy, because each destroyed child erases itself from children_.
    for (auto& child : children) DestroyObjectNow(*child);
    // A copy: destroying a component takes it out of the object's list.
    auto components = go.components_;
    for (auto& c : components) DestroyComponentNow(*c);
    go.destroyed_ = true;
    go.activeInHierarchy_ = false;
    Object::HierarchyChanged();
    NotifyDestroyed(go);

    if (go.parent_ && !go.parent_->IsDestroyed()) {
        std::erase_if(go.parent_->children_, [&go](const auto& p) { return p.get() == &go; });
    } else if (!go.parent_ && go.scene_) {
        std::erase_if(go.scene_->roots_, [&go](const auto& p) { return p.get() == &go; });
    }
    graveyard_.push_back(std::move(keep));
}

// Within a frame the object stays usable until the queue is flushed near the end of Step. Outside
// a frame it is destroyed at once. Asking twice queues it once.
void Engine::Destroy(Object* object) {
    if (!Alive(object)) return;
    if (!inFrame_) {
        DestroyImmediate(object);
        return;
    }
    if (object->destroyPending_) return;
    object->destroyPending_ = true;
    destroyQueue_.emplace_back(object);
}

void Engine::DestroyImmediate(Object* object) {
    if (!Alive(object)) return;
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        DestroyObjectNow(*go);
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        DestroyComponentNow(*c);
    }
}

// A batch is swapped out because OnDestroy may queue further objects, which form the next round.
// The Ref gives null for an object that already went with its parent. What is left after 64 rounds
// waits for the next flush.
void Engine::FlushDestroyQueue() {
    for (int round = 0; round < 64 && !destroyQueue_.empty(); ++round) {
        std::vector<Ref<Object>> batch;
        batch.swap(destroyQueue_);
        for (auto& ref : batch)
            if (Object* o = ref.Get()) DestroyImmediate(o);
    }
}

// ---------------------------------------------------------------- objects

GameObject* Engine::CreateObject(std::string name, GameObject* parent) {
    // The returned pointer is a view: the parent's children or the active scene's roots own the
    // object. While a load step runs, the active scene is the one being built, so root objects
    // land there.
    if (parent && parent->IsDestroyed()) {
        Log::Warning("CreateObject: parent of {} is destroyed; creating it at the root", name);
        parent = nullptr;
    }
    auto go = std::make_shared<GameObject>(*this, std::move(name));
    GameObject* raw = go.get();
    Object::HierarchyChanged();
    if (parent) {
        raw->parent_ = parent;
        raw->scene_ = parent->scene_;
        parent->children_.push_back(std::move(go));
        raw->activeInHierarchy_ = parent->activeInHierarchy_;
    } else {
        raw->scene_ = activeScene_.get();
        activeScene_->roots_.push_back(std::move(go));
        raw->activeInHierarchy_ = true;
    }
    return raw;
}

// Copies the tree first and activates it afterwards, so that an Awake finds the complete copy with
// its flags settled. During a scene build the copies are recorded and woken with the rest of the
// scene.
GameObject* Engine::Instantiate(const GameObject& original, GameObject* parent) {
    if (original.IsDestroyed()) return nullptr;
    std::vector<Component*> made;
    std::function<GameObject*(const GameObject&, GameObject*)> copy = [&](const GameObject& src, GameObject* dstParent) {
        GameObject* dst = CreateObject(src.Name(), dstParent);
        dst->activeSelf_ = src.activeSelf_;
        // Kept inactive while the tree is incomplete; the real value is worked out once the
        // copying is done.
        dst->activeInHierarchy_ = false;
        dst->transform_.SetLocalPosition(src.transform_.localPosition());
        dst->transform_.SetLocalRotation(src.transform_.localRotation());
        dst->transform_.SetLocalScale(src.transform_.localScale());
        for (const auto& c : src.components_) {
            if (c->IsDestroyed()) continue;
            // The cloner is the copy function of the component's own class. It is missing or
            // answers null when the class cannot be copied, and the object is then made without
            // that component.
            std::shared_ptr<Component> clone = c->cloner_ ? c->cloner_(*c) : nullptr;
            if (!clone) {
                Log::Warning("Instantiate: component {} of {} cannot be copied; left out", c->TypeName(), src.Name());
                continue;
            }
            clone->gameObject_ = dst;
            dst->components_.push_back(clone);
            made.push_back(clone.get());
        }
        for (const auto& child : src.children_)
            if (!child->IsDestroyed()) copy(*child, dst);
        return dst;
    };
    GameObject* root = copy(original, parent);
    bool parentActive = parent ? parent->activeInHierarchy_ : true;
    root->Visit([](GameObject& g) {
        // Reads the parent's result, so parents have to be visited before their children. An
        // inactive child under an active root gives false, and so does its child, even with
        // activeSelf_ set.
        g.activeInHierarchy_ = g.activeSelf_ && (g.parent_ ? g.parent_->activeInHierarchy_ : true);
    });
    if (!parentActive) root->Visit([](GameObject& g) { g.activeInHierarchy_ = false; });
    Object::HierarchyChanged();
    for (Component* c : made) {
        RegisterComponent(*c);
        if (building_)
            builtDuringLoad_.push_back(c);
    }
    if (!building_) {
        // Held as Refs since the Awake of one copy may destroy another.
        std::vector<Ref<Component>> refs(made.begin(), made.end());
        for (auto& r : refs)
            if (Component* c = r.Get(); c && c->gameObject_->activeInHierarchy_) ActivateComponent(*c);
    }
    return root;
}

namespace {
// Depth-first below `g`, which the caller has found live and active: `g` or an active descendant.
GameObject* FindActiveByName(GameObject& g, std::string_view name) {
    // The object is tested before its children, so an outer object wins over one of the same name
    // inside it.
    if (g.Name() == name) return &g;
    for (int i = 0; i < g.childCount(); ++i) {
        GameObject* child = g.GetChild(i);
        if (child->IsDestroyed() || !child->activeInHierarchy()) continue;
        if (GameObject* found = FindActiveByName(*child, name)) return found;
    }
    return nullptr;
}
}  // namespace

GameObject* Engine::Find(std::string_view nameOrPath) const {
    // A remembered answer, including "not found", holds while the hierarchy stamp is unchanged.
    // Code that changes the tree therefore calls Object::HierarchyChanged; without it a pointer to
    // a destroyed object could be returned.
    const std::uint64_t stamp = Object::HierarchyStamp();
    for (FoundByName& f : found_)
        if (f.name == nameOrPath) {
            if (f.stamp != stamp) {
                f.object = FindUncached(nameOrPath);
                f.stamp = stamp;
            }
            return f.object;
        }
    GameObject* object = FindUncached(nameOrPath);
    // Few names are looked up again and again (the bot's buttons, a script's objects): the first
    // ones asked keep their place; later ones take turns in the last one.
    if (found_.size() < kFoundByNameSize) found_.push_back({std::string(nameOrPath), object, stamp});
    else found_.back() = {std::string(nameOrPath), object, stamp};
    return object;
}

// Searches the active scene before the persistent one, among active objects. For "UI/Menu" the
// slash is at 2: a root named "UI" is looked for and asked for "Menu". If it has none, the search
// goes on, as another root may share the name.
GameObject* Engine::FindUncached(std::string_view nameOrPath) const {
    size_t slash = nameOrPath.find('/');
    for (const Scene* s : {activeScene_.get(), persistentScene_.get()}) {
        for (const auto& root : s->roots_) {
            if (root->IsDestroyed() || !root->activeInHierarchy_) continue;
            if (slash != std::string_view::npos) {
                if (root->Name() != nameOrPath.substr(0, slash)) continue;
                GameObject* g = root->FindChild(nameOrPath.substr(slash + 1));
                if (g && g->activeInHierarchy_) return g;
                continue;
            }
            if (GameObject* found = FindActiveByName(*root, nameOrPath)) return found;
        }
    }
    return nullptr;
}

void Engine::VisitAll(const std::function<void(GameObject&)>& fn) const {
    for (const Scene* s : {activeScene_.get(), persistentScene_.get()}) {
        // A copy of the root list, so that the callback may create or destroy root objects.
        // Inactive objects are visited too.
        auto roots = s->roots_;
        for (auto& r : roots)
            if (!r->IsDestroyed()) r->Visit(fn);
    }
}

// ---------------------------------------------------------------- scenes

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) {
    // Registering a name again replaces its builder.
    builders_[name] = SceneEntry{std::move(builder), nullptr, 1};
}

void Engine::RegisterScene(const std::string& name, SteppedSceneBuilder builder, int steps) {
    if (steps < 1) {
        Log::Warning("RegisterScene(\"{}\"): {} steps taken as 1", name, steps);
        steps = 1;
    }
    builders_[name] = SceneEntry{nullptr, std::move(builder), steps};
}

bool Engine::HasScene(const std::string& name) const { return builders_.contains(name); }

// True means the request was accepted. Inside a frame the load waits for the end of Step, and a
// later request in the same frame replaces an earlier one; outside a frame the scene is loaded on
// return.
bool Engine::LoadScene(const std::string& name) {
    if (!HasScene(name)) {
        Log::Error("LoadScene: no scene named \"{}\"", name);
        return false;
    }
    if (building_) {
        Log::Error("LoadScene(\"{}\") while a scene is being built; ignored", name);
        return false;
    }
    if (inFrame_) {
        pendingLoad_ = name;
        return true;
    }
    DoLoadScene(name);
    // Outside Step no frame end follows, so the clean-up is done here in the same order: pointers
    // first, memory after.
    DropDestroyedFromPhases();
    graveyard_.clear();
    return true;
}

std::shared_ptr<SceneLoad> Engine::LoadSceneAsync(const std::string& name) {
    if (!HasScene(name)) {
        Log::Error("LoadSceneAsync: no scene named \"{}\"", name);
        // The caller gets a handle and not null, but it is not queued and nothing will advance it.
        auto none = std::make_shared<SceneLoad>();
        none->sceneName = name;
        return none;
    }
    for (const AsyncLoad& a : asyncLoads_) {
        if (a.load->sceneName != name || a.load->isDone) continue;
        Log::Warning("LoadSceneAsync(\"{}\"): that scene is already being loaded; the load under way is returned", name);
        return a.load;
    }
    AsyncLoad a;
    a.load = std::make_shared<SceneLoad>();
    a.load->sceneName = name;
    asyncLoads_.push_back(std::move(a));
    return asyncLoads_.back().load;
}

// Moves the front load on by one frame's work; loads behind it wait their turn. A stepped load
// runs one build step, while a plain one counts frames and then hands its name to pendingLoad_.
void Engine::AdvanceAsyncLoad() {
    // A plain load asked for during this frame goes first; the asynchronous one waits a frame.
    if (asyncLoads_.empty() || !pendingLoad_.empty()) return;
    AsyncLoad& a = asyncLoads_.front();
    if (a.ready || a.load->isDone) return;
    auto it = builders_.find(a.load->sceneName);
    if (!a.started) {
        if (it == builders_.end()) {
            a.load->error = "no scene named \"" + a.load->sceneName + "\"";
            Log::Error("LoadSceneAsync: {}; the load ends", a.load->error);
            a.load->isDone = true;
            return;
        }
        // The kind, step count and running build are fixed at the start, so registering the name
        // again midway does not disturb a stepped load.
        a.started = true;
        a.stepped = static_cast<bool>(it->second.stepped);
        a.steps = it->second.steps;
        if (a.stepped) {
            a.scene = std::make_unique<Scene>(a.load->sceneName);
            a.build = it->second.stepped(*this);
        }
    }
    if (!a.stepped) {
        // With asyncLoadFrames at 4, progress goes 0.25, 0.5, 0.75, 1. A setting below 1 counts as
        // 1 and finishes in a single frame.
        const float stepSize = 1.0f / static_cast<float>(std::max(1, asyncLoadFrames));
        a.load->progress = std::min(1.0f, a.load->progress + stepSize);
        // The sum of rounded steps can end just short of 1, which would cost an extra frame. The
        // test is repeated each frame, so a load held back by allowSceneActivation starts once
        // that is set.
        if (a.load->progress >= 1.0f - 1e-6f) {
            a.load->progress = 1.0f;
            if (a.load->allowSceneActivation) pendingLoad_ = a.load->sceneName;
        }
        return;
    }
    RunAsyncStep(a);
}

void Engine::RunAsyncStep(AsyncLoad& a) {
    // The step builds into the load's own scene: for its length that scene is the active one, so
    // CreateObject and Find work on what the earlier steps made, as in a plain build.
    const std::string step = a.build.step();
    std::swap(activeScene_, a.scene);
    Object::HierarchyChanged();
    building_ = true;
    builtDuringLoad_.clear();
    std::string error;
    bool more = false;
    // Nothing may escape from here: the scenes have to be swapped back and building_ reset before
    // the frame goes on.
    try {
        more = a.build.RunStep();
    } catch (const std::exception& e) {
        error = e.what();
        // An empty text means success below, so a failure without a message needs one.
        if (error.empty()) error = "an exception";
    } catch (...) {
        error = "an exception that is not a std::exception";
    }
    building_ = false;
    std::swap(activeScene_, a.scene);
    Object::HierarchyChanged();
    // Frames pass between steps and a component may be destroyed in one of them, so they are kept
    // as Refs and not as raw pointers.
    for (Component* c : builtDuringLoad_)
        if (c && !c->IsDestroyed()) a.built.emplace_back(c);
    builtDuringLoad_.clear();
    ++a.stepsRun;

    if (!error.empty()) {
        a.load->error = fmt::format("step {} (\"{}\") failed: {}", a.stepsRun, step, error);
        Log::Error("LoadSceneAsync(\"{}\"): {}; the load is abandoned and \"{}\" stays", a.load->sceneName,
                   a.load->error, activeScene_->name());
        // The current scene is untouched by the failure. The handle reports isDone with the error
        // set, so a caller has to look at both.
        DestroyScene(*a.scene);
        a.built.clear();
        a.load->isDone = true;
        return;
    }
    if (!more) {
        a.ready = true;
        a.load->progress = 1.0f;
        return;
    }
    if (a.stepsRun == a.steps)
        Log::Warning("LoadSceneAsync(\"{}\"): the build has more steps than the {} registered; its progress waits "
                     "below 1 until it ends", a.load->sceneName, a.steps);
    // Only the real end gives 1. With 4 steps registered the values are 0.25, 0.5 and 0.75; if the
    // fourth still reports more, min(4, 3) / 4 keeps it at 0.75.
    a.load->progress = static_cast<float>(std::min(a.stepsRun, a.steps - 1)) / static_cast<float>(a.steps);
}

// Replaces the content of the active scene with the scene built aside, then wakes it. The old
// scene is fully destroyed before any new component has its Awake.
void Engine::FinishAsyncLoad(AsyncLoad& a) {
    ClearActiveScene(a.load->sceneName);
    Scene* target = activeScene_.get();
    for (auto& root : a.scene->roots_) {
        // Objects carry a pointer to their scene; it must follow the move, since DestroyObjectNow
        // uses it to find the root list to leave.
        root->Visit([target](GameObject& g) { g.scene_ = target; });
        target->roots_.push_back(std::move(root));
    }
    a.scene->roots_.clear();
    Object::HierarchyChanged();
    std::vector<Component*> built;
    built.reserve(a.built.size());
    for (const Ref<Component>& r : a.built)
        if (Component* c = r.Get()) built.push_back(c);
    a.built.clear();
    a.ready = false;
    a.load->progress = 1.0f;
    a.load->isDone = true;
    // Comes last and does not use the load's record: an Awake may start another asynchronous load
    // and so change asyncLoads_.
    ActivateBuilt(built);
}

// True for a component that belongs to a scene still being built in steps; application events pass
// it by.
bool Engine::InBuildingScene(const Component& c) const {
    for (const AsyncLoad& a : asyncLoads_)
        if (a.scene && c.gameObject_->scene_ == a.scene.get()) return true;
    return false;
}

void Engine::DestroyScene(Scene& scene) {
    // A copy, because each root erases itself from the scene's list as it is destroyed.
    auto roots = scene.roots_;
    for (auto& r : roots) DestroyObjectNow(*r);
}

// Moves the whole tree holding the object, starting from its topmost parent, since only roots are
// listed in a scene.
void Engine::DontDestroyOnLoad(GameObject* object) {
    if (!Alive(object)) return;
    GameObject* root = object;
    while (root->parent_) root = root->parent_;
    if (root->scene_ == persistentScene_.get()) return;
    auto& from = root->scene_->roots_;
    auto it = std::find_if(from.begin(), from.end(), [root](const auto& p) { return p.get() == root; });
    if (it == from.end()) return;
    // Added to the new list before it leaves the old one, so that its owning pointer is not lost
    // in between.
    persistentScene_->roots_.push_back(*it);
    from.erase(it);
    Scene* target = persistentScene_.get();
    root->Visit([target](GameObject& g) { g.scene_ = target; });
    Object::HierarchyChanged();
}

// The Scene object itself stays and takes the new name. Persistent objects are not touched.
void Engine::ClearActiveScene(const std::string& name) {
    DestroyScene(*activeScene_);
    activeScene_->roots_.clear();
    activeScene_->name_ = name;
    Object::HierarchyChanged();
}

// Clears the active scene, runs the builder to its end and wakes the result. A stepped builder has
// its steps run one after another here, with no frames between them.
void Engine::DoLoadScene(const std::string& name) {
    ClearActiveScene(name);
    auto it = builders_.find(name);
    if (it == builders_.end()) return;
    const SceneEntry entry = it->second;  // a builder may register scenes
    building_ = true;
    builtDuringLoad_.clear();
    try {
        if (entry.stepped) {
            SceneBuild build = entry.stepped(*this);
            while (build.RunStep()) {
            }
        } else {
            entry.plain(*this);
        }
    } catch (...) {
        // The build state is reset before the exception goes on; otherwise later components would
        // be recorded and not awoken, and LoadScene would be refused.
        building_ = false;
        builtDuringLoad_.clear();
        throw;
    }
    building_ = false;
    std::vector<Component*> built;
    // Moved into a local list with building_ already off: components created by an Awake are
    // activated straight away and do not extend the list being walked.
    built.swap(builtDuringLoad_);
    ActivateBuilt(built);
}

// Two passes, so that the first Awake already sees the final active flags of all these objects. A
// component destroyed by an earlier Awake can still be asked, as graveyard_ holds its memory.
void Engine::ActivateBuilt(const std::vector<Component*>& built) {
    for (Component* c : built) {
        if (!c || c->IsDestroyed()) continue;
        // Objects may have been activated or deactivated while building; settle the flags first.
        GameObject* go = c->gameObject_;
        bool active = go->activeSelf_;
        // One inactive ancestor is enough: the walk up stops at the first whose activeSelf_ is
        // false.
        for (GameObject* p = go->parent_; p && active; p = p->parent_) active = p->activeSelf_;
        go->activeInHierarchy_ = active;
    }
    Object::HierarchyChanged();
    for (Component* c : built)
        if (c && !c->IsDestroyed() && c->gameObject_->activeInHierarchy_) ActivateComponent(*c);
}

// ---------------------------------------------------------------- building in steps

SceneBuild& SceneBuild::operator=(SceneBuild&& _o) noexcept {
    if (this != &_o) {
        // The build held until now is destroyed along with its suspended locals. The source is
        // left empty, so its destructor does not free the frame a second time.
        if (handle_) handle_.destroy();
        handle_ = std::exchange(_o.handle_, {});
    }
    return *this;
}

SceneBuild::~SceneBuild() {
    if (handle_) handle_.destroy();
}

// Runs up to the next suspension and tells whether more remains; the call that finishes the build
// returns false. An exception stored by the coroutine is taken out and thrown to the caller.
bool SceneBuild::RunStep() {
    if (done()) return false;
    handle_.resume();
    if (std::exception_ptr error = std::exchange(handle_.promise().error, nullptr)) std::rethrow_exception(error);
    return !handle_.done();
}

// ---------------------------------------------------------------- routines

RoutineId Engine::StartRoutineFor(Component& owner, Routine routine) {
    if (!routine.Valid()) return 0;
    if (owner.IsDestroyed() || !owner.gameObject_->activeInHierarchy_) {
        Log::Warning("StartRoutine: {} on {} is not active; the routine does not start", owner.TypeName(),
                     owner.gameObject_->Name());
        return 0;
    }
    // From here the engine owns the coroutine frame. The first stretch runs before this returns,
    // so the id may belong to a routine that has already ended.
    Routine::Handle h = routine.Release();
    RoutineId id = ++nextRoutineId_;
    routines_.push_back(RoutineEntry{id, &owner, h, h});
    ResumeRoutine(routines_.back().id);
    return id;
}

// Finished entries have an empty root and are skipped until compaction. The pointer is valid only
// until routines_ grows.
Engine::RoutineEntry* Engine::FindRoutine(RoutineId id) {
    for (auto& e : routines_)
        if (e.id == id && e.root) return &e;
    return nullptr;
}

// Frees the chain from the innermost routine outwards and leaves an empty entry, since erasing it
// would shift the entries a pass is walking.
void Engine::FinishRoutine(RoutineEntry& e) {
    for (Routine::Handle h = e.leaf; h;) {
        Routine::Handle parent = h.promise().parent;
        h.destroy();
        h = parent;
    }
    e.root = {};
    e.leaf = {};
    routinesDirty_ = true;
}

// Runs a routine until it waits for time, a condition or a later pass. If A waits on B, the leaf
// moves from A to B; when B ends, it moves back to A, which continues within the same call.
void Engine::ResumeRoutine(RoutineId id) {
    // Entries may move while the routine runs (it may start others), so look it up by id each time.
    for (;;) {
        RoutineEntry* e = FindRoutine(id);
        if (!e) return;
        Routine::Handle leaf = e->leaf;
        // A coroutine cannot be destroyed while it runs. With this set, a stop asked for from
        // inside only marks the entry, and the frames are freed after resume returns.
        e->running = true;
        leaf.resume();
        e = FindRoutine(id);
        if (!e) return;
        e->running = false;
        if (e->stopped) {
            FinishRoutine(*e);
            return;
        }
        auto& p = leaf.promise();
        if (leaf.done()) {
            if (leaf == e->root) {
                FinishRoutine(*e);
                return;
            }
            Routine::Handle parent = p.parent;
            leaf.destroy();
            e->leaf = parent;
            parent.promise().child = {};
            parent.promise().wait = WaitKind::None;
            continue;  // the parent goes on at once
        }
        if (p.wait == WaitKind::Child && p.child) {
            p.child.promise().parent = leaf;
            e->leaf = p.child;
            continue;  // the child runs at once up to its first wait
        }
        // Stamps when the wait began, so that RunRoutines does not end it in the same frame or
        // pass.
        p.yieldFrame = time_.frameCount;
        p.yieldPass = passSerial_;
        return;
    }
}

// Called twice per frame: once for ordinary waits and once for those waiting for the end of the
// frame. Routines started during a pass lie beyond count and are not visited in it.
void Engine::RunRoutines(bool endOfFramePass) {
    ++passSerial_;
    const size_t count = routines_.size();
    for (size_t i = 0; i < count && i < routines_.size(); ++i) {
        RoutineEntry& e = routines_[i];
        if (!e.root || e.stopped) continue;
        auto& p = e.leaf.promise();
        bool ready = false;
        if (endOfFramePass) {
            // A routine that waits for the end of the frame again during this very pass carries
            // its serial, and so sleeps until the next frame instead of going on twice.
            ready = p.wait == WaitKind::EndOfFrame && p.yieldPass != passSerial_;
        } else if (p.yieldFrame < time_.frameCount) {
            switch (p.wait) {
                case WaitKind::NextFrame:
                case WaitKind::None: ready = true; break;
                case WaitKind::Seconds:
                    // The frame in which the wait began does not count. Waiting 0.05 s at 0.02 s
                    // per frame gives 0.02, 0.04, 0.06, so it ends on the third frame after. A
                    // time scale of 0 holds it; RealSeconds goes on.
                    p.elapsed += time_.deltaTime;
                    ready = p.elapsed + kTimeTolerance >= p.duration;
                    break;
                case WaitKind::RealSeconds:
                    p.elapsed += time_.unscaledDeltaTime;
                    ready = p.elapsed + kTimeTolerance >= p.duration;
                    break;
                // Asked once per frame; a missing condition counts as met.
                case WaitKind::Until: ready = !p.until || p.until(); break;
                case WaitKind::EndOfFrame:
                case WaitKind::Child: break;
            }
        }
        if (ready) {
            p.wait = WaitKind::None;
            ResumeRoutine(e.id);
        }
    }
}

// Unknown and finished ids are ignored. A routine stopping itself goes on to its next suspension
// and ends there.
void Engine::StopRoutine(RoutineId id) {
    RoutineEntry* e = FindRoutine(id);
    if (!e) return;
    if (e->running) {
        e->stopped = true;
        return;
    }
    FinishRoutine(*e);
}

void Engine::StopRoutinesOf(const Component& owner) {
    for (auto& e : routines_) {
        if (!e.root || e.owner != &owner) continue;
        if (e.running)
            e.stopped = true;
        else
            FinishRoutine(e);
    }
}

// ---------------------------------------------------------------- delayed calls

void Engine::AddInvoke(Component& owner, const std::string& name, float seconds, float repeat) {
    // The current frame is noted so that it does not count towards the delay.
    invokes_.push_back(InvokeEntry{&owner, name, seconds, repeat, false, time_.frameCount});
}

// A null name cancels all of the owner's calls. Entries are only flagged, as RunInvokes may be
// walking the list.
void Engine::CancelInvokes(const Component& owner, const std::string* name) {
    for (auto& e : invokes_) {
        if (e.cancelled || e.owner != &owner) continue;
        if (name && e.name != *name) continue;
        e.cancelled = true;
        invokesDirty_ = true;
    }
}

bool Engine::IsInvoking(const Component& owner, const std::string& name) const {
    return std::any_of(invokes_.begin(), invokes_.end(),
                       [&](const InvokeEntry& e) { return !e.cancelled && e.owner == &owner && e.name == name; });
}

// Counts down in scaled time and calls what is due, whether or not the owner is active or enabled.
// Calls added during the pass wait for a later frame.
void Engine::RunInvokes() {
    const size_t count = invokes_.size();
    for (size_t i = 0; i < count && i < invokes_.size(); ++i) {
        InvokeEntry& e = invokes_[i];
        if (e.cancelled || e.startFrame >= time_.frameCount) continue;
        e.remaining -= time_.deltaTime;
        if (e.remaining > kTimeTolerance) continue;
        Component* owner = e.owner;
        std::string name = e.name;
        if (e.repeatRate > 0) {
            // The overshoot is carried over, so repeats do not drift: with 0.02 left, a frame of
            // 0.04 gives -0.02, and a repeat of 0.5 makes the next wait 0.48. At most one call is
            // made per frame.
            e.remaining += e.repeatRate;
        } else {
            e.cancelled = true;
            invokesDirty_ = true;
        }
        auto it = owner->methods_.find(name);
        if (it != owner->methods_.end()) {
            // A copy of the function, and above of the owner and name, because the call may
            // register methods or add delayed calls and so move the originals.
            auto fn = it->second;
            fn(*owner);
        }
    }
}

}  // namespace engine
