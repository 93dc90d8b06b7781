// World: loading and unloading scenes, synchronously or in steps.
#include "engine/core/world.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

// Switches scenes on request, in steps or at once. LoadScene only records a request,
// LoadSceneAsync begins a load that advances a slice per call of ProcessSceneRequests, and
// LoadSceneNow finishes before it returns. Each path ends in FinishLoad, which unloads the old
// scene, attaches the new roots and calls the loaded handlers. ProcessSceneRequests serves a
// recorded request before an async load. One async load is kept at a time; when another load
// displaces it, its operation is marked failed and done.
int World::AddSceneLoadedHandler(SceneLoadedHandler handler) {
    sceneLoadedHandlers_.emplace_back(nextHandlerId_, std::move(handler));
    return nextHandlerId_++;
}

void World::RemoveSceneLoadedHandler(int id) {
    std::erase_if(sceneLoadedHandlers_, [id](const auto& h) { return h.first == id; });
}

bool World::LoadScene(std::string_view name) {
    if (!sceneSource_) {
        Log::Error("LoadScene(\"", name, "\"): no scene source is set");
        return false;
    }
    if (sceneSource_->BuildIndexOf(name) < 0) {
        Log::Error("LoadScene: scene \"", name, "\" is not in the build list");
        return false;
    }
    // Overwrites an earlier request, so the last one made before ProcessSceneRequests wins.
    request_.pending = true;
    request_.name.assign(name);
    return true;
}

bool World::LoadScene(int buildIndex) {
    if (!sceneSource_) {
        Log::Error("LoadScene(", buildIndex, "): no scene source is set");
        return false;
    }
    const std::string name = sceneSource_->SceneNameAt(buildIndex);
    if (name.empty()) {
        Log::Error("LoadScene: build index ", buildIndex, " is outside the build list (",
                   sceneSource_->SceneCount(), " scenes)");
        return false;
    }
    return LoadScene(name);
}

std::shared_ptr<AsyncOperation> World::LoadSceneAsync(std::string_view name) {
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName.assign(name);
    if (!sceneSource_ || sceneSource_->BuildIndexOf(name) < 0) {
        Log::Error("LoadSceneAsync: scene \"", name, "\" is not in the build list");
        // A load that cannot start comes back already failed and done, so code waiting on isDone
        // does not hang.
        op->failed = true;
        op->isDone = true;
        return op;
    }
    if (asyncOp_) {
        Log::Warning("LoadSceneAsync(\"", name, "\") replaces the load of \"", asyncOp_->sceneName, "\"");
        asyncOp_->failed = true;
        asyncOp_->isDone = true;
    }
    asyncOp_ = op;
    asyncPending_ = sceneSource_->Begin(name);
    return op;
}

std::shared_ptr<AsyncOperation> World::LoadSceneAsync(int buildIndex) {
    const std::string name = sceneSource_ ? sceneSource_->SceneNameAt(buildIndex) : std::string();
    if (name.empty()) {
        Log::Error("LoadSceneAsync: build index ", buildIndex, " is outside the build list");
        auto op = std::make_shared<AsyncOperation>();
        op->failed = true;
        op->isDone = true;
        return op;
    }
    return LoadSceneAsync(name);
}

void World::UnloadNonPersistent() {
    // Walks a copy, so the loop does not depend on what Destroy does to sceneRoots_.
    std::vector<GameObject*> roots = sceneRoots_;
    for (GameObject* r : roots) Destroy(r);
    FlushDestroyed();
}

bool World::FinishLoad(PendingScene& pending, const std::string& name) {
    // Checked before anything is unloaded, so a failed load leaves the current scene in place.
    if (pending.Failed()) {
        Log::Error("Scene \"", name, "\" could not be loaded: ", pending.Error());
        return false;
    }
    std::vector<GameObject*> roots = pending.TakeRoots();
    // The new roots join the world only in AttachRoots, after this, so they are not destroyed with
    // the old ones.
    UnloadNonPersistent();
    activeScene_ = {nextSceneHandle_++, name, sceneSource_ ? sceneSource_->BuildIndexOf(name) : -1, true};
    AttachRoots(roots, activeScene_.handle);
    Log::Info("Scene \"", name, "\" loaded");
    const Scene loaded = activeScene_;
    // Copied, since a handler may add or remove handlers. One removed during the pass is still
    // called.
    auto handlers = sceneLoadedHandlers_;
    for (auto& [id, h] : handlers) h(loaded);
    return true;
}

// Works without a scene source; FinishLoad then records build index -1.
bool World::LoadPreparedScene(std::unique_ptr<PendingScene> pending, const std::string& name) {
    while (!pending->Ready() && !pending->Failed()) pending->Advance(1 << 30);
    return FinishLoad(*pending, name);
}

bool World::LoadSceneNow(std::string_view name) {
    if (!sceneSource_ || sceneSource_->BuildIndexOf(name) < 0) {
        Log::Error("LoadScene: scene \"", name, "\" is not in the build list");
        return false;
    }
    // A scene loaded now supersedes one still loading over frames, which would otherwise replace it
    // when it finishes. (A load requested during a frame has said so already.)
    if (asyncOp_) {
        Log::Info("LoadScene(\"", name, "\") cancels the load of \"", asyncOp_->sceneName, "\"");
        asyncOp_->failed = true;
        asyncOp_->isDone = true;
        asyncOp_.reset();
        asyncPending_.reset();
    }
    auto pending = sceneSource_->Begin(name);
    while (!pending->Ready() && !pending->Failed()) pending->Advance(1 << 30);
    return FinishLoad(*pending, std::string(name));
}

void World::ProcessSceneRequests() {
    if (request_.pending) {
        // Cleared first, so a LoadScene call from a handler during this load stays pending for the
        // next pass.
        request_.pending = false;
        if (asyncOp_) {
            Log::Warning("LoadScene(\"", request_.name, "\") cancels the load of \"", asyncOp_->sceneName,
                         "\"");
            asyncOp_->failed = true;
            asyncOp_->isDone = true;
            asyncOp_.reset();
            asyncPending_.reset();
        }
        // Copied, because such a call overwrites request_.name while LoadSceneNow still views it.
        const std::string name = request_.name;
        LoadSceneNow(name);
        return;
    }
    if (asyncOp_ && asyncPending_) {
        // With p at 0.5 progress shows 0.45, and the max below keeps it from going backwards.
        const float p = asyncPending_->Advance(asyncWorkPerFrame_);
        // The last tenth is the switch itself.
        asyncOp_->progress = std::max(asyncOp_->progress, 0.9f * p);
        if (asyncPending_->Ready() || asyncPending_->Failed()) {
            // Moved out before FinishLoad, so a handler that starts a new async load finds the
            // members empty and does not mark this operation as replaced.
            auto op = std::move(asyncOp_);
            auto pending = std::move(asyncPending_);
            const bool ok = FinishLoad(*pending, op->sceneName);
            op->failed = !ok;
            op->progress = ok ? 1.0f : op->progress;
            op->isDone = true;
        }
    }
}

}  // namespace engine
