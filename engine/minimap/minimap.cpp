// Minimap: see minimap.h.
#include "engine/minimap/minimap.h"

#include <algorithm>

#include "engine/core/registry.h"
#include "engine/core/services.h"

namespace engine {

namespace {
using Markers = std::vector<MinimapMarker*>;
Markers& EnabledList() {
    return ServiceState<Markers>(Services().minimapMarkers);
}
}  // namespace

CS_DEFINE_TYPE(MinimapMarker, Behaviour)
void MinimapMarker::Reflect(TypeBuilder<MinimapMarker>& t) {
    t.Field("isActive", &MinimapMarker::isActive)
        .Field("markerSprite", &MinimapMarker::markerSprite)
        .Field("markerColor", &MinimapMarker::markerColor)
        .Field("markerSize", &MinimapMarker::markerSize)
        .Field("rotateWithObject", &MinimapMarker::rotateWithObject);
}

bool MinimapMarker::Validate(std::string& error) const {
    if (!(markerSize > 0.0f)) {
        error = "markerSize must be above 0";
        return false;
    }
    return true;
}

void MinimapMarker::OnEnable() {
    EnabledList().push_back(this);
}
void MinimapMarker::OnDisable() {
    std::erase(EnabledList(), this);
}

const std::vector<MinimapMarker*>& MinimapMarker::Enabled() {
    return EnabledList();
}

void RegisterMinimapTypes() {
    RegisterType<MinimapMarker>();
}

}  // namespace engine
