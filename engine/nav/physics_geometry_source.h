// The level as the physics module sees it: the static colliders' shapes as triangles for the
// navigation bake. In engine_nav_physics, which links engine/physics; engine_nav itself does not.
//
// Taken: enabled, non-trigger colliders of the loaded scenes (objects still activating as a scene
// loads included) on the request's layers, under its roots when it names any. Left out: colliders
// that move with a Rigidbody (kinematic ones too) and anything under a NavMeshAgent, which are
// characters and props, not level. Shapes are placed and scaled as the physics module places them.
#pragma once

#include <memory>

#include "engine/nav/nav_geometry.h"

namespace engine {

class PhysicsNavGeometrySource final : public NavGeometrySource {
public:
    void Gather(const NavGatherRequest& request, NavGeometry& out) override;
};

std::shared_ptr<NavGeometrySource> MakePhysicsNavGeometrySource();

}  // namespace engine
