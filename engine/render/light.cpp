// Light and RenderSettings: what lights a scene, and its atmosphere (fog, ambient, sky).
#include "engine/render/detail/live_lists.h"
#include "engine/render/detail/scene_lists.h"

namespace engine {

// Keeps the enabled lights and the enabled render settings in two shared lists of raw pointers,
// which the components join in OnEnable and leave in OnDisable. The destructors repeat the
// removal, so a destroyed component does not stay behind as a dangling entry. Readers get the
// light list itself, or through Active a reference to the last settings listed, with a default
// object standing in when there are none.
CS_DEFINE_TYPE(Light, Behaviour)

void Light::Reflect(TypeBuilder<Light>& t) {
    t.Field("lightType", &Light::type)  // "type" names the component in content
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range).Range(0, kMaxShapeSize)
        .Field("spotAngle", &Light::spotAngle);
}

namespace {
std::vector<Light*>& Lights() {
    return detail::LiveLists().lights;
}
std::vector<RenderSettings*>& Settings() {
    return detail::LiveLists().settings;
}
}  // namespace

const std::vector<Light*>& Light::allLights() {
    return Lights();
}
Light::~Light() {
    detail::RemoveOrdered(Lights(), this);
}
void Light::OnEnable() {
    detail::AddOrdered(Lights(), this);
}
void Light::OnDisable() {
    detail::RemoveOrdered(Lights(), this);
}

// The result rests on the text alone, so `error` must come in empty: a leftover message would fail
// a good light. The chain stops at the first broken rule.
bool Light::Validate(std::string& error) const {
    if (intensity < 0.0f)
        error = "intensity must not be negative";
    else if (range < 0.0f)
        error = "range must not be negative";
    else if (!(spotAngle > 0.0f && spotAngle < 180.0f))
        error = "spotAngle must be between 0 and 180 degrees";
    return error.empty();
}

CS_DEFINE_TYPE(RenderSettings, Behaviour)

void RenderSettings::Reflect(TypeBuilder<RenderSettings>& t) {
    t.Field("fog", &RenderSettings::fog)
        .Field("fogMode", &RenderSettings::fogMode)
        .Field("fogColor", &RenderSettings::fogColor)
        .Field("fogDensity", &RenderSettings::fogDensity)
        .Field("fogStartDistance", &RenderSettings::fogStartDistance)
        .Field("fogEndDistance", &RenderSettings::fogEndDistance)
        .Field("ambientLight", &RenderSettings::ambientLight)
        .Field("skyTopColor", &RenderSettings::skyTopColor)
        .Field("skyHorizonColor", &RenderSettings::skyHorizonColor)
        .Field("skyBottomColor", &RenderSettings::skyBottomColor);
}

RenderSettings::~RenderSettings() {
    detail::RemoveOrdered(Settings(), this);
}
void RenderSettings::OnEnable() {
    detail::AddOrdered(Settings(), this);
}
void RenderSettings::OnDisable() {
    detail::RemoveOrdered(Settings(), this);
}

// The reference is to a live component, so ask again rather than keep it: when that component is
// disabled, the entry before it takes over, or the defaults do.
const RenderSettings& RenderSettings::Active() {
    if (!Settings().empty()) return *Settings().back();
    // Never destroyed: it holds a handle slot, and the handle table may be gone at exit.
    static const RenderSettings* defaults = new RenderSettings();
    return *defaults;
}

// The distances are compared in Linear mode alone: start 50 with end 50 is refused there and
// accepted in another mode.
bool RenderSettings::Validate(std::string& error) const {
    if (fogDensity < 0.0f)
        error = "fogDensity must not be negative";
    else if (fogMode == FogMode::Linear && !(fogEndDistance > fogStartDistance))
        error = "fogEndDistance must be beyond fogStartDistance";
    return error.empty();
}

}  // namespace engine
