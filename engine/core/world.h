// World: every live object, the frame's behaviour lists, deferred destruction, persistence, scenes,
// delayed calls and routines. One World runs at a time; game code reaches it through the static
// helpers of GameObject, Behaviour, Time and SceneManager.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace engine {

struct RoutineRecord {
    Routine::Handle top;
    std::coroutine_handle<> leaf;
    Ref<Behaviour> owner;
    std::string name;
    WaitKind wait = WaitKind::None;
    double wakeTime = 0.0;
    int64_t wakeFrame = 0;
    uint32_t generation = 1;
    int32_t activePos = -1;
    bool inUse = false;
    bool running = false;
    bool stopRequested = false;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();
    static World* CurrentOrNull();

    Clock& clock() { return clock_; }

    // Objects.
    GameObject* CreateObject(std::string name);
    // A loader's object: not live, in no scene, no hooks called, until its root is attached.
    GameObject* CreateDetached(std::string name);
    void AttachRoots(const std::vector<GameObject*>& roots, int sceneHandle);
    // Makes a detached tree live under `parent` (or as a root of the active scene when null).
    void AttachUnder(GameObject* root, Transform* parent);
    void DiscardDetached(GameObject* root);
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    void MarkPersistent(GameObject* object);
    size_t ObjectCount() const { return objects_.size(); }

    GameObject* Find(std::string_view nameOrPath, bool includeInactive = false) const;
    GameObject* FindByPath(std::string_view path, bool includeInactive = true) const;
    Component* FindObjectOfType(const TypeInfo& type, bool includeInactive = false) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        return static_cast<T*>(FindObjectOfType(T::StaticType(), includeInactive));
    }
    void FindObjectsOfType(const TypeInfo& type, std::vector<Component*>& out, bool includeInactive = false) const;
    // Roots of all loaded scenes (persistent ones first), in order.
    std::vector<GameObject*> Roots() const;

    // Scenes.
    void SetSceneSource(SceneSource* source) { sceneSource_ = source; }
    SceneSource* sceneSource() const { return sceneSource_; }
    // Requested during a frame, a load takes effect at the end of that frame.
    bool LoadScene(std::string_view name);
    bool LoadScene(int buildIndex);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    // Loads now, outside the frame: start-up and tests.
    bool LoadSceneNow(std::string_view name);
    // Loads a scene prepared elsewhere (a test's JSON text) now, as if it were called `name`.
    bool LoadPreparedScene(std::unique_ptr<PendingScene> pending, const std::string& name);
    const Scene& ActiveScene() const { return activeScene_; }
    const Scene& PersistentScene() const { return persistentScene_; }
    using SceneLoadedHandler = std::function<void(const Scene&)>;
    int AddSceneLoadedHandler(SceneLoadedHandler handler);
    void RemoveSceneLoadedHandler(int id);
    // Work units an asynchronous load does per frame.
    void SetAsyncWorkPerFrame(int units) { asyncWorkPerFrame_ = units; }

    // Frame phases, called by the Engine in order.
    void RunFixedUpdates();
    void RunStarts();
    void RunUpdates();
    void RunLateUpdates();
    void RunDueInvokes();
    void ResumeRoutines(WaitKind kind);
    void FlushDestroyed();
    void ProcessSceneRequests();
    void SendApplicationPause(bool paused);

    // The hold: the world stands still, as when the app is in the background, while one part of it
    // (a dialog over the game) goes on. Held, a frame reads input, runs only the updates of
    // behaviours under `keepRunning` and draws; game time, physics, other updates, delayed calls,
    // routines and animation wait, and take up exactly where they were when the hold ends.
    void Hold(GameObject* keepRunning);
    void EndHold();
    bool held() const { return held_; }
    void RunHeldUpdates();

    // Delayed calls.
    void Invoke(Behaviour* target, std::string_view method, float delay, float repeatRate);
    void CancelInvoke(const Behaviour* target, std::string_view method);  // empty: all of target's
    bool IsInvoking(const Behaviour* target, std::string_view method) const;
    size_t PendingInvokeCount() const;

    // Routines.
    RoutineId StartRoutine(Behaviour* owner, std::string_view name, Routine routine);
    void StopRoutine(RoutineId id);
    void StopRoutines(const Behaviour* owner, std::string_view name);  // empty name: all
    bool IsRoutineRunning(const Behaviour* owner, std::string_view name) const;
    size_t RunningRoutineCount() const;

    // Called by GameObject / Behaviour.
    void OnComponentAdded(GameObject* object, Component* component);
    void SetObjectActive(GameObject* object, bool value);
    void SetBehaviourEnabled(Behaviour* behaviour, bool value);
    void OnReparented(GameObject* object, bool wasRoot);

private:
    struct Invocation {
        double due;
        uint64_t sequence;
        Ref<Behaviour> target;
        const MethodInfo* method;
        float repeatRate;
        bool cancelled;
    };
    struct SceneRequest {
        bool pending = false;
        std::string name;
        std::shared_ptr<AsyncOperation> async;
    };

    void Register(GameObject* object);
    void Activate(GameObject* root);    // root just became active in hierarchy
    void Deactivate(GameObject* root);  // root just became inactive in hierarchy
    void GoLive(Behaviour* b);
    void AddToLists(Behaviour* b);
    void GoDormant(Behaviour* b);
    void CollectSubtree(GameObject* root, std::vector<GameObject*>& out) const;
    void DestroyNow(GameObject* object);
    void DestroyComponentNow(Component* component);
    void TearDown(Behaviour* b);  // disable, stop routines, destroy hook
    void RemoveFromStartQueue(Behaviour* b);
    void UnloadNonPersistent();
    bool FinishLoad(PendingScene& pending, const std::string& name);
    void CompactLists();
    RoutineRecord* RecordOf(RoutineId id);
    void ResumeRecord(uint32_t index);
    void FreeRecord(uint32_t index);
    void StopRecord(uint32_t index);

    Clock clock_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> persistentRoots_;
    std::vector<GameObject*> sceneRoots_;
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;

    std::vector<Behaviour*> updateList_, lateList_, fixedList_;
    std::vector<Behaviour*> startQueue_, startScratch_;
    // Reused lists for (de)activation, one level per nesting: hooks may (de)activate other objects.
    struct ActivationScratch {
        std::vector<GameObject*> objects;
        std::vector<Behaviour*> behaviours;
    };
    std::deque<ActivationScratch> activationScratch_;
    size_t activationDepth_ = 0;
    ActivationScratch& EnterActivation();
    void LeaveActivation() { --activationDepth_; }
    bool listsHaveHoles_ = false;
    int iterating_ = 0;
    bool held_ = false;
    Ref<GameObject> keepRunning_;

    std::vector<Invocation> invokeHeap_;
    uint64_t invokeSequence_ = 0;

    std::deque<RoutineRecord> routines_;  // slot 0 unused; a deque keeps records in place
    std::vector<uint32_t> routineFree_;
    std::vector<uint32_t> activeRoutines_;
    std::vector<std::pair<uint32_t, uint32_t>> routineScratch_;  // index, generation

    SceneSource* sceneSource_ = nullptr;
    Scene activeScene_;
    Scene persistentScene_;
    int nextSceneHandle_ = 2;
    SceneRequest request_;
    std::shared_ptr<AsyncOperation> asyncOp_;
    std::unique_ptr<PendingScene> asyncPending_;
    std::vector<std::pair<int, SceneLoadedHandler>> sceneLoadedHandlers_;
    int nextHandlerId_ = 1;
    int asyncWorkPerFrame_ = 64;
};

// Scene loading as the game calls it.
namespace SceneManager {
bool LoadScene(std::string_view name);
bool LoadScene(int buildIndex);
std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
const Scene& GetActiveScene();
}  // namespace SceneManager

// Marks an object (its root) to survive scene loads.
void DontDestroyOnLoad(GameObject* object);
void Destroy(GameObject* object);
void Destroy(Component* component);

}  // namespace engine
