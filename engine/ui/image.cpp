// Image element: its description for the content and scripts.
#include "engine/core/registry.h"
#include "engine/ui/ui.h"

namespace engine {

CS_DEFINE_TYPE(Image, Behaviour)
void Image::Reflect(TypeBuilder<Image>& t) {
    t.Field("sprite", &Image::sprite).Field("fillAmount", &Image::fillAmount).Field("color", &Image::color);
}

}  // namespace engine
