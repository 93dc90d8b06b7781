// Loading: the loading page. It loads the scene named in `LevelToLoad` over several frames and shows
// how far the load has come, as a bar and a whole percentage; the loaded scene then replaces the
// page. Whoever sends the player here sets `LevelToLoad` first. Each new figure is logged
// ("loading Theme2 38%"), so a run's log shows how the load went.
#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/scene.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class Loading : public engine::Behaviour {
    CS_TYPE(Loading)
public:
    static inline std::string LevelToLoad = "Menu";

    engine::Ref<engine::Image> LoadingBar;
    engine::Ref<engine::Text> loadingText;

    // The figure shown for a progress from 0 to 1: a whole percentage, halves to the even neighbour.
    static std::string ProgressText(float progress);

    void Start() override;
    void Update() override;

private:
    std::shared_ptr<engine::AsyncOperation> loader;
    int shownPercent_ = -1;
};

}  // namespace game
