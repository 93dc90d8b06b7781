// Legacy screen elements: a text and a texture placed by their object's position in screen
// fractions, for the frame counter, fades and flashes that sit outside any canvas.
#include <algorithm>

#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "engine/ui/detail/layout.h"
#include "engine/ui/ui.h"

namespace engine {

using namespace ui_detail;

// Keeps two shared lists, one of enabled texts and one of enabled textures. An element appends its
// own raw pointer in OnEnable and erases it in OnDisable, so each entry stays good only while
// those two calls remain paired. Reflection exposes the fields content may set, and ScreenRect
// turns a texture's transform into pixels for a given screen.
CS_DEFINE_TYPE(ScreenText, Behaviour)
void ScreenText::Reflect(TypeBuilder<ScreenText>& t) {
    t.Field("text", &ScreenText::text)
        .Field("color", &ScreenText::color)
        .Field("fontSize", &ScreenText::fontSize)
        .Range(0, kMaxFontSize)
        .Field("fontStyle", &ScreenText::fontStyle)
        .Field("anchor", &ScreenText::anchor)
        .Field("alignment", &ScreenText::alignment)
        .Field("pixelOffset", &ScreenText::pixelOffset)
        .Field("lineSpacing", &ScreenText::lineSpacing);
}

void ScreenText::OnEnable() {
    ScreenTexts().push_back(this);
}
void ScreenText::OnDisable() {
    std::erase(ScreenTexts(), this);
}

bool ScreenText::Validate(std::string& error) const {
    if (fontSize < 1) {
        error = "fontSize must be at least 1";
        return false;
    }
    return true;
}

CS_DEFINE_TYPE(ScreenTexture, Behaviour)
void ScreenTexture::Reflect(TypeBuilder<ScreenTexture>& t) {
    t.Field("texture", &ScreenTexture::texture)
        .Field("color", &ScreenTexture::color)
        .Field("pixelInset", &ScreenTexture::pixelInset);
}

UiRect ScreenTexture::ScreenRect(const Vector2& screen) const {
    const Vector3 p = transform()->position();
    const Vector3 s = transform()->localScale();
    const float w = s.x * screen.x, h = s.y * screen.y;
    // The inset is added after centring, so its width and height grow the rectangle right and up
    // from the corner. On a 1000 by 500 screen, position 0.5, 0.5 and scale 0.2, 0.2 give 400,
    // 200, 200, 100; an inset of 10, 0, 20, 0 makes that 410, 200, 220, 100.
    return {p.x * screen.x - w * 0.5f + pixelInset.x, p.y * screen.y - h * 0.5f + pixelInset.y,
            w + pixelInset.width, h + pixelInset.height};
}

void ScreenTexture::OnEnable() {
    ScreenTextures().push_back(this);
}
void ScreenTexture::OnDisable() {
    std::erase(ScreenTextures(), this);
}

}  // namespace engine
