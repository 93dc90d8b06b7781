// DamageIndicator: the arc towards the last attacker (see damage_indicator.h).
#include "game/mission/damage_indicator.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/common/events.h"

namespace game {

// Turns damage events into an arc on the screen. Awake hides the arc and subscribes; a hit that
// qualifies stores the attacker's position and the full opacity, then places the arc. From then on
// Update lowers the opacity and has Place aim the arc again from the main camera's current pose,
// until the opacity reaches zero and the arc is hidden. The opacity is also the on/off state: zero
// means there is nothing to update.
CS_DEFINE_TYPE(DamageIndicator, engine::Behaviour)
void DamageIndicator::Reflect(engine::TypeBuilder<DamageIndicator>& t) {
    t.Field("arc", &DamageIndicator::arc)
        .Field("fadeSeconds", &DamageIndicator::fadeSeconds)
        .Field("radius", &DamageIndicator::radius)
        .Field("startAlpha", &DamageIndicator::startAlpha);
}

bool DamageIndicator::Validate(std::string& error) const {
    if (!arc) {
        error = "DamageIndicator needs \"arc\": the image it shows towards an attacker";
        return false;
    }
    if (!(fadeSeconds > 0.0f)) {
        error = "DamageIndicator \"fadeSeconds\" must be above 0";
        return false;
    }
    return true;
}

void DamageIndicator::Awake() {
    arc->gameObject()->SetActive(false);
    // Only hits on the player that did damage and have an attacker to point at get through. The
    // subscription is keyed by this object, and OnDestroy drops it by the same key.
    Events().damageDealt.Subscribe(this, [](DamageIndicator& self, const DamageDealt& e) {
        if (e.toPlayer && e.amount > 0.0f && e.fromAttacker) self.ShowHitFrom(e.attackerPosition);
    });
}

void DamageIndicator::OnDestroy() { Events().damageDealt.Unsubscribe(this); }

float DamageIndicator::Bearing(const engine::Vector3& eye, const engine::Vector3& forward,
                               const engine::Vector3& right, const engine::Vector3& attacker) {
    // On the ground plane: a hit from above or below still comes from a side.
    const engine::Vector3 ahead(forward.x, 0.0f, forward.z), side(right.x, 0.0f, right.z);
    const engine::Vector3 to(attacker.x - eye.x, 0.0f, attacker.z - eye.z);
    // Closer than 0.0001 units on the ground there is no direction to take, so the hit counts as
    // ahead.
    if (glm::dot(to, to) < 1e-8f) return 0.0f;
    // With a level view, an attacker 3 units ahead and 3 to the right gives 45 degrees; one
    // straight to the left gives -90.
    return engine::Math::Rad2Deg * std::atan2(glm::dot(to, side), glm::dot(to, ahead));
}

void DamageIndicator::ShowHitFrom(const engine::Vector3& attacker) {
    from_ = attacker;
    alpha_ = startAlpha;
    arc->gameObject()->SetActive(true);
    Place();
}

void DamageIndicator::Place() {
    const engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    const engine::Transform* eye = camera->transform();
    const float bearing = Bearing(eye->position(), eye->forward(), eye->right(), from_);
    const float radians = bearing / engine::Math::Rad2Deg;
    engine::Transform* t = arc->transform();
    // Up the screen is ahead; the arc's bow faces out, away from the centre.
    t->SetLocalPosition(engine::Vector3(std::sin(radians) * radius, std::cos(radians) * radius, 0.0f));
    t->SetLocalRotation(engine::Math::Euler(0.0f, 0.0f, -bearing));
    arc->color.a = alpha_;
}

void DamageIndicator::Update() {
    if (alpha_ <= 0.0f) return;
    // Scaling by startAlpha makes the fade last fadeSeconds whatever the starting opacity: with
    // 0.85 and 1.2 seconds, a frame of 0.12 seconds takes off 0.085.
    alpha_ -= startAlpha * engine::Time::deltaTime() / fadeSeconds;
    if (alpha_ <= 0.0f) {
        alpha_ = 0.0f;
        arc->gameObject()->SetActive(false);
        return;
    }
    Place();
}

}  // namespace game
