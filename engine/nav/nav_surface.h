// NavMeshSurface: a scene's navigation mesh, as the content describes it. It bakes (or reads from
// the cache) the static geometry on its walkable layers when the scene starts, or earlier when an
// agent or a query first needs the mesh, and the running NavModule's agents walk on the result.
// Part of engine/nav (see nav.h).
//
//   {"type": "NavMeshSurface", "agentRadius": 0.5, "agentHeight": 2, "agentClimb": 0.4,
//    "agentMaxSlope": 45, "cellSize": 0.1667, "cellHeight": 0.1, "walkableLayers": -1,
//    "objects": ["Level"]}                            // or [] for every static collider
//
// One surface is used at a time: with several in the loaded scenes the first one found wins.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/nav/nav_cache.h"
#include "engine/nav/nav_mesh.h"

namespace engine {

class NavMeshSurface final : public Behaviour {
    CS_TYPE(NavMeshSurface)
public:
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentClimb = 0.4f;
    float agentMaxSlope = 45.0f;
    float cellSize = 1.0f / 6.0f;
    float cellHeight = 0.1f;
    float minRegionArea = 2.0f;
    int walkableLayers = -1;  // layer mask: the layers whose colliders make up the level
    // Only these objects and their children; empty: every static collider of the loaded scenes.
    std::vector<Ref<GameObject>> objects;

    NavBakeSettings BakeSettings() const;
    // Gathers the geometry again and bakes it (or reads the cache) now; false when no mesh came of
    // it (one log line says why).
    bool BuildNavMesh();
    // How the last bake went.
    const NavBakeReport& lastBake() const { return lastBake_; }

    bool Validate(std::string& error) const override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    friend class NavModule;
    NavBakeReport lastBake_;
    bool bakeTried_ = false;  // a failed bake is not retried on every query
};

}  // namespace engine
