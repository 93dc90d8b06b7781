// Loading: see loading.h.
#include "game/menus/loading.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "game/shell/audio_manager.h"

namespace game {

CS_DEFINE_TYPE(Loading, engine::Behaviour)
void Loading::Reflect(engine::TypeBuilder<Loading>& t) {
    t.Field("LoadingBar", &Loading::LoadingBar).Field("loadingText", &Loading::loadingText);
}

std::string Loading::ProgressText(float progress) {
    // nearbyint rounds in the default mode, to nearest with halves to even: 12.5 shows 12, 37.5 shows 38.
    const long percent = std::lround(std::nearbyint(static_cast<double>(progress) * 100.0));
    return std::to_string(percent) + "%";
}

void Loading::Start() {
    if (AudioManager* audio = AudioManager::instance.Get()) audio->StopMusic(true);
    loader = engine::SceneManager::LoadSceneAsync(LevelToLoad);
}

void Loading::Update() {
    if (!loader) return;
    const float progress = loader->progress;
    if (engine::Image* bar = LoadingBar.Get()) bar->fillAmount = progress;
    // The text is rebuilt only when the figure changes: a steady page allocates nothing.
    const int percent = static_cast<int>(std::nearbyint(static_cast<double>(progress) * 100.0));
    if (percent == shownPercent_) return;
    shownPercent_ = percent;
    const std::string figure = ProgressText(progress);
    if (engine::Text* text = loadingText.Get()) text->text = figure;
    engine::Log::Info("loading ", LevelToLoad, " ", figure);
}

}  // namespace game
