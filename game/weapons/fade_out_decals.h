// FadeOutDecals: the fader of one bullet mark. It sits on the decal, the first child of the pooled
// mark holder. Initialised when the mark is placed, the decal stays fully visible for `markDuration`
// seconds, then fades by one alpha unit per second, and `markDuration` seconds after the fade began the
// holder goes back under the object pool, switched off, ready for its next use.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/math/math.h"

namespace game {

class FadeOutDecals : public engine::Behaviour {
    CS_TYPE(FadeOutDecals)
public:
    int markDuration = 10;
    // Game time the fade begins.
    float fadeStartTime = 0.0f;

    bool Validate(std::string& error) const override;
    void Awake() override;
    void Update() override;

    // A fresh mark: fully opaque, fading `markDuration` seconds from now.
    void InitializeDecal();
    // The decal's local scale as the content made it (marks vary their size around it).
    engine::Vector3 baseScale() const { return baseScale_; }

    // Puts the mark holder back under the pool, switched off.
    void ReturnToPool();
    // Returns every bullet mark below `root` to the pool: an object that disappears (a pickup, a broken
    // crate) must not take pooled marks with it.
    static void ReleaseMarksUnder(engine::Transform* root);

private:
    engine::Vector3 baseScale_{1.0f, 1.0f, 1.0f};
    bool fading_ = false;
};

}  // namespace game
