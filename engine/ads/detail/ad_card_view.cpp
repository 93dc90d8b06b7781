// The ad card's widgets. Laid out on a 1280x720 reference canvas that keeps its height; colours keep
// every text well above 4.5:1 against what is behind it.
#include "engine/ads/detail/ad_card_view.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"

namespace engine::ads::detail {

namespace {

// Above every canvas of the game, the exit dialog's included.
constexpr int kCardSortingOrder = 30000;

// The alpha has to stay 1: AdsModule::CoversScreen promises an opaque backdrop, so the game must
// not show through.
constexpr Color kBackdrop{0.035f, 0.05f, 0.10f, 1.0f};   // near-black navy
constexpr Color kPanel{0.09f, 0.13f, 0.22f, 1.0f};       // the advert's panel
constexpr Color kBadge{0.96f, 0.77f, 0.09f, 1.0f};       // "Ad": dark text on yellow
// Text on the light fills: the badge and the captions that Button makes, on the green fill too.
constexpr Color kInk{0.06f, 0.07f, 0.09f, 1.0f};
constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kSoft{0.80f, 0.85f, 0.92f, 1.0f};        // secondary text on the navy
constexpr Color kGreen{0.25f, 0.88f, 0.44f, 1.0f};
constexpr Color kButton{0.93f, 0.95f, 0.98f, 1.0f};

// The position is the offset of the box's own anchor point from the same point of its parent, with
// y upwards, so a box at the top right takes negative values. Anchor {1, 1}, position {-32, -24}
// and size {180, 56} put its right edge 32 units inside the parent's and its top 24 units down.
struct Box {
    Vector2 anchor;  // anchors and pivot at one point of the parent
    Vector2 position;
    Vector2 size;
};

GameObject* Widget(GameObject* parent, const char* name, const Box& box) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = box.anchor;
    rt->sizeDelta = box.size;
    rt->SetAnchoredPosition(box.position);
    return go;
}

// Anchors on opposite corners with a zero sizeDelta make the rectangle follow its parent's at
// whatever size that has.
GameObject* Stretched(GameObject* parent, const char* name) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    return go;
}

Image* Fill(GameObject* go, const Color& color) {
    auto* image = go->AddComponent<Image>();
    image->color = color;
    return image;
}

Text* Label(GameObject* go, const std::string& text, int size, const Color& color, FontStyle style = FontStyle::Bold,
            TextAnchor alignment = TextAnchor::MiddleCenter) {
    auto* t = go->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    t->fontStyle = style;
    t->alignment = alignment;
    // A caption must not be a target of its own on top of its button; At finds the pressed control
    // from rectangles instead.
    t->raycastTarget = false;
    return t;
}

// A filled button with a centred caption.
GameObject* Button(GameObject* parent, const char* name, const Box& box, const Color& fill, const std::string& caption,
                   int size) {
    GameObject* go = Widget(parent, name, box);
    Fill(go, fill);
    Label(Stretched(go, "Caption"), caption, size, kInk);
    return go;
}

// False for a widget not built yet and for one hidden by itself or through the root. The hidden
// case matters because Close and Skip overlap. Corner 0 is the bottom left and corner 2 the top
// right, edges included: with (100, 50) and (280, 106), x = 280 is inside and x = 281 is not.
bool Contains(const GameObject* object, const Vector2& p) {
    if (!object || !object->activeInHierarchy()) return false;
    Vector2 c[4];
    if (!UI::GetScreenCorners(object, c)) return false;
    return p.x >= c[0].x && p.x <= c[2].x && p.y >= c[0].y && p.y <= c[2].y;
}

}  // namespace

// Runs once, from the first Show. The root is exempt from scene unloading, so the references kept
// here stay usable for later cards.
void AdCardView::Build() {
    GameObject* root = GameObject::Create("AdCard");
    DontDestroyOnLoad(root);
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = kCardSortingOrder;
    root->AddComponent<RectTransform>();
    root_ = root;

    GameObject* backdrop = Stretched(root, "Backdrop");
    Fill(backdrop, kBackdrop);

    // The top bar: badge and network on the left, the controls on the right.
    GameObject* badge = Widget(root, "Badge", {{0, 1}, {32, -28}, {72, 44}});
    Fill(badge, kBadge);
    Label(Stretched(badge, "Caption"), "Ad", 28, kInk);
    network_ = Label(Widget(root, "Network", {{0, 1}, {124, -28}, {600, 44}}), "", 28, kWhite, FontStyle::Bold,
                     TextAnchor::MiddleLeft);

    close_ = Button(root, "Close", {{1, 1}, {-32, -24}, {180, 56}}, kButton, "Close  X", 28);
    // Shares the top right corner with Close; Update decides which of them is active.
    skip_ = Button(root, "Skip", {{1, 1}, {-32, -24}, {300, 56}}, kButton, "Skip (no reward)", 26);
    // Sits left of Skip: 32 of margin, 300 of button and a gap of 20 make the offset of 352.
    countdown_ = Widget(root, "Countdown", {{1, 1}, {-352, -24}, {360, 56}});
    countdownText_ = Label(Stretched(countdown_.Get(), "Caption"), "", 28, kWhite, FontStyle::Bold,
                           TextAnchor::MiddleRight);

    // The house advertisement.
    GameObject* advert = Widget(root, "Advert", {{0.5f, 0.5f}, {0, -20}, {900, 460}});
    Fill(advert, kPanel);
    advert_ = advert;
    // The panel's rows, measured down from its top edge: title 40 to 160, tagline 170 to 220,
    // facts 228 to 268, button 328 to 412 of 460. A taller row has to move the ones below it.
    Label(Widget(advert, "Title", {{0.5f, 1}, {0, -40}, {860, 120}}), "CELLSTRIKE", 104, kGreen);
    Label(Widget(advert, "Tagline", {{0.5f, 1}, {0, -170}, {860, 50}}), "The aliens hold the bases. Take them back.",
          34, kWhite, FontStyle::Normal);
    Label(Widget(advert, "Facts", {{0.5f, 1}, {0, -228}, {860, 40}}),
          "20 missions  -  12 weapons  -  free to play", 28, kSoft, FontStyle::Normal);
    // No reference is kept: the button lies inside the panel, so a press on it is reported as
    // Part::Advert.
    Button(advert, "Install", {{0.5f, 0}, {0, 48}, {360, 84}}, kGreen, "PLAY FREE", 40);
    Label(Widget(root, "Note", {{0.5f, 0}, {0, 20}, {1000, 32}}), "Advertisement", 22, kSoft, FontStyle::Normal);
}

void AdCardView::Show(const CardState& state) {
    if (!root_) Build();
    network_->text = NetworkBrandName(state.network);
    // No countdown of whole seconds left equals -1, so the Update below writes the label afresh
    // for a new rewarded card.
    shownCountdown_ = -1;
    // Before the root is activated, so the card does not appear with the previous ad's controls.
    Update(state);
    root_->SetActive(true);
}

void AdCardView::Update(const CardState& state) {
    if (!root_) return;
    const bool rewarded = state.format == Format::Rewarded;
    close_->SetActive(state.closeShown);
    skip_->SetActive(rewarded && !state.videoDone);
    countdown_->SetActive(rewarded && !state.videoDone);
    // The string is rebuilt only when the whole second changes: a countdown that stays at 5 for
    // many frames writes "Reward in 5 s" once.
    if (rewarded && state.countdown != shownCountdown_) {
        shownCountdown_ = state.countdown;
        countdownText_->text = "Reward in " + std::to_string(state.countdown) + " s";
    }
}

void AdCardView::Hide() {
    if (root_) root_->SetActive(false);
}

// Close is tested first, so it wins where it overlaps Skip. The backdrop and the top bar's labels
// give None.
AdCardView::Part AdCardView::At(const Vector2& p) const {
    if (Contains(close_.Get(), p)) return Part::Close;
    if (Contains(skip_.Get(), p)) return Part::Skip;
    if (Contains(advert_.Get(), p)) return Part::Advert;
    return Part::None;
}

}  // namespace engine::ads::detail
