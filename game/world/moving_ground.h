// Moving ground: elevators that travel up and down and platforms that travel back and forth, for the
// whole scene. The player's walker parents the player to them on landing (by their type); NPCs
// standing on one are carried the same way, by parenting, while they stand on it; shell casings that
// land on one go straight back to their pool.
//
// Speeds are in units per 1/60 s, as the levels were tuned at 60 frames a second; the move itself
// scales with the frame time.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/math/math.h"

namespace engine {
class Collider;
struct Collision;
class Transform;
}  // namespace engine

namespace game {

class AI;

// What elevators and platforms share: the move, the riding NPCs and the shells.
class MovingGround : public engine::Behaviour {
public:
    float speed = 1.0f;
    float direction = 1.0f;  // +1 towards the upper (elevator) or far (platform) end, -1 back

    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnDisable() override;

protected:
    // Moves the object by `step` (world space), with whatever rides on it.
    void Travel(const engine::Vector3& step);
    // The move of one frame along the travel axis.
    float FrameStep() const;
    bool ValidateSpeed(std::string& error) const;

private:
    struct Rider {
        engine::Ref<engine::Transform> npc;
        engine::Ref<engine::Transform> home;  // its parent before it boarded
    };
    // NPCs board when they stand on the top face and step off when they no longer do.
    void UpdateRiders();
    bool StandsOnTop(const engine::Vector3& feet) const;
    void StepOff(Rider& rider);

    engine::Ref<engine::Collider> deck_;
    std::vector<Rider> riders_;
};

class MovingElevator : public MovingGround {
    CS_TYPE(MovingElevator)
public:
    // The lower turning height (designer); the upper one is the start height.
    engine::Ref<engine::Transform> pointB;
    engine::Vector3 pointA{0.0f};

    bool Validate(std::string& error) const override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
};

class MovingPlatform : public MovingGround {
    CS_TYPE(MovingPlatform)
public:
    // The turning points on the world z axis, A the lower z (designer). The platform moves along the
    // x-z diagonal (-1, 0, 1) and only its z is tested against them.
    engine::Ref<engine::Transform> pointA;
    engine::Ref<engine::Transform> pointB;

    bool Validate(std::string& error) const override;
    void Update() override;
};

}  // namespace game
