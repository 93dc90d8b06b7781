// LevelPreview: the selection page's picture of a mission, a view of that mission's own level
// rendered by the game. It builds the level's look (SceneryCopy) from the mission scene's content,
// draws it once from above the mission's start point into a texture, and shows the texture in its
// image. Pictures are kept for the run by a hash of the content they were drawn from, so a changed
// level is drawn again and an unchanged one only once. Without a renderer (headless) the image
// keeps the sprite the page gave it.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/math/math.h"

namespace engine {
class Image;
class Texture;
}  // namespace engine

namespace game {

class LevelPreview : public engine::Behaviour {
    CS_TYPE(LevelPreview)
public:
    engine::Ref<engine::Image> target;            // where the picture shows (designer)
    engine::Vector2 pictureSize{640.0f, 360.0f};  // pixels of the rendered picture
    int layer = 30;                               // the level copy's layer, seen only by the preview camera

    // Shows mission `mission` (from 1). False when there is nothing to draw it from or nothing to
    // draw it with.
    bool Show(int mission);
    // The content hash of the picture on show; 0 when none.
    uint64_t shownHash() const { return shownHash_; }
    // Pictures drawn so far in this run.
    static int DrawCount();

    void Update() override;
    void OnDestroy() override;

private:
    void TearDownStage();

    engine::Ref<engine::GameObject> stage_;
    uint64_t shownHash_ = 0;
    int drawsSeen_ = 0;
    int drawPass_ = -1;  // the renderer's pass that counts the frames drawn with the copy
};

}  // namespace game
