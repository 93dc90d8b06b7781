// Text element: its description for the content and scripts.
#include "engine/core/registry.h"
#include "engine/ui/ui.h"

namespace engine {

CS_DEFINE_TYPE(Text, Behaviour)
void Text::Reflect(TypeBuilder<Text>& t) {
    t.Field("text", &Text::text).Field("color", &Text::color);
}

}  // namespace engine
