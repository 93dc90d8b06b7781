// Scenes: the build list, loading by name or index (at once at the end of the frame, or over
// several frames with a real progress value), and the hand-over from the content loader.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

struct Scene {
    int handle = 0;
    std::string name;
    int buildIndex = -1;
    bool isLoaded = false;
    bool IsValid() const { return handle != 0; }
};

// A scene being prepared off to the side. Preparing never touches the live world: the objects it
// builds are detached until the whole scene is ready, so a bad file is refused without a trace.
class PendingScene {
public:
    virtual ~PendingScene() = default;
    // Does up to `workUnits` units of work (one unit is about one object); returns the progress of
    // preparation from 0 to 1.
    virtual float Advance(int workUnits) = 0;
    virtual bool Ready() const = 0;
    virtual bool Failed() const = 0;
    virtual const std::string& Error() const = 0;
    // The prepared, detached root objects, in file order. Called once, when Ready().
    virtual std::vector<GameObject*> TakeRoots() = 0;
};

// Where scenes come from: the content module implements it over the build list and scene files.
class SceneSource {
public:
    virtual ~SceneSource() = default;
    virtual int SceneCount() const = 0;
    virtual std::string SceneNameAt(int buildIndex) const = 0;  // empty when out of range
    virtual int BuildIndexOf(std::string_view name) const = 0;  // -1 when not in the build list
    virtual std::unique_ptr<PendingScene> Begin(std::string_view name) = 0;
};

// Progress of an asynchronous load. `progress` rises from 0 to 1 as the load proceeds.
struct AsyncOperation {
    float progress = 0.0f;
    bool isDone = false;
    bool failed = false;
    std::string sceneName;
};

}  // namespace engine
