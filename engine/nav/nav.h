// Navigation: a mesh of where characters can walk, baked from a scene's static level geometry, the
// queries the game asks of it, and agents that walk it while steering around each other. On Recast
// (the bake), Detour (the mesh and its queries) and DetourCrowd (the agents), none of which shows in
// these headers.
//
// Needs: engine/core (components, transforms, time, log). The level's triangles come through a
// NavGeometrySource; engine_nav_physics reads them from engine/physics's static colliders
// (physics_geometry_source.h), tests and tools hand triangles in directly.
//
//   engine::NavModule nav({.cacheDirectory = engine::DefaultNavCacheDirectory(),
//                          .geometry = engine::MakePhysicsNavGeometrySource()});
//   engine.AddModule(&nav);
//   engine::RegisterNavTypes();   // content can then name NavMeshSurface and NavMeshAgent
//
// A scene with a NavMeshSurface bakes its mesh as it starts (or when an agent first asks), reading
// the cache when the level and settings are those of an earlier bake. Agents walk the one mesh the
// module holds; the NavMesh queries answer on it. Distances are world units, angles degrees, +Y up.
#pragma once

#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_cache.h"
#include "engine/nav/nav_geometry.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_module.h"
#include "engine/nav/nav_surface.h"

namespace engine {

// Registers NavMeshSurface and NavMeshAgent with the type registry.
void RegisterNavTypes();

}  // namespace engine
