// UI registration: every widget, control and screen element type, by name, for the content.
#include "engine/ui/ui.h"
#include "engine/core/registry.h"

namespace engine {

void RegisterUiTypes() {
    RegisterType<Canvas>();
    RegisterType<RectTransform>();
    RegisterType<CanvasGroup>();
    RegisterType<Text>();
    RegisterType<Image>();
    RegisterType<Shadow>();
    RegisterType<Button>();
    RegisterType<Toggle>();
    RegisterType<ScreenText>();
    RegisterType<ScreenTexture>();
}

}  // namespace engine
