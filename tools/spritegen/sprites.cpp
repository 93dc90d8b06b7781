// The sprite catalogue: what each sprite looks like. Weapons are light steel silhouettes (muzzle to
// the right) with one accent colour and a dark outline, so they read over sand, snow or a dark hive;
// the touch buttons are a dark translucent disc with a bright ring and a white symbol; bars, rings
// and blank buttons are white so the Image colour tints them.
#include <cmath>

#include "tools/spritegen/spritegen.h"

namespace spritegen {

namespace {

constexpr RGBA kOutline{0.04f, 0.05f, 0.06f, 0.92f};
constexpr RGBA kSteelTop{0.94f, 0.95f, 0.97f, 1.0f};
constexpr RGBA kSteelBottom{0.60f, 0.63f, 0.68f, 1.0f};
constexpr RGBA kGunmetal{0.40f, 0.43f, 0.48f, 1.0f};
constexpr RGBA kWood{0.64f, 0.42f, 0.23f, 1.0f};
constexpr RGBA kOlive{0.42f, 0.47f, 0.27f, 1.0f};
constexpr RGBA kGrip{0.24f, 0.26f, 0.29f, 1.0f};
constexpr RGBA kCyan{0.35f, 0.95f, 1.0f, 1.0f};
constexpr RGBA kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr RGBA kDisc{0.05f, 0.07f, 0.09f, 0.5f};
constexpr RGBA kRing{1.0f, 1.0f, 1.0f, 0.85f};
constexpr RGBA kFireRing{1.0f, 0.42f, 0.30f, 0.95f};
constexpr RGBA kGold{0.98f, 0.80f, 0.28f, 1.0f};
constexpr RGBA kCellGreen{0.30f, 0.92f, 0.50f, 1.0f};

RGBA WithAlpha(RGBA c, float a) {
    c.a = a;
    return c;
}

std::function<RGBA(V2)> Vertical(RGBA top, RGBA bottom, float y0, float y1) {
    return [=](V2 p) { return Mix(top, bottom, (p.y - y0) / (y1 - y0)); };
}

// A shape that glows: full strength at its edge, fading out over `reach` pixels.
void Glow(Image& im, const Shape& shape, RGBA color, float reach) {
    im.Fill(Grow(shape, reach), [=](V2 p) {
        const float d = std::max(0.0f, shape(p));
        return WithAlpha(color, color.a * std::pow(std::max(0.0f, 1.0f - d / reach), 2.0f));
    });
}

struct Part {
    Shape shape;
    RGBA color;
};

// A silhouette: outline around everything, steel with a top-lit gradient, then accent parts.
void Silhouette(Image& im, const Shape& steel, const std::vector<Part>& accents, float outline = 3.5f) {
    std::vector<Shape> all = {steel};
    for (const Part& a : accents) all.push_back(a.shape);
    im.Fill(Grow(Union(all), outline), kOutline);
    im.Fill(steel, Vertical(kSteelTop, kSteelBottom, 30.0f, 100.0f));
    for (const Part& a : accents)
        im.Fill(a.shape,
                Vertical(Mix(a.color, kWhite, 0.25f), Mix(a.color, RGBA{0, 0, 0, 1}, 0.2f), 30.0f, 100.0f));
}

struct GrenadeParts {
    Shape body, grooves, top, lever, ring;
};

GrenadeParts Grenade(V2 center, float scale) {
    const auto at = [&](Shape s) { return ScaleAbout(Move(s, center - V2{128.0f, 72.0f}), center, scale); };
    const Shape body = Circle({128, 74}, 34);
    GrenadeParts g;
    g.body = at(body);
    g.grooves = at(Intersect(Grow(body, -3.0f), Union({Box(90, 61, 166, 65), Box(90, 82, 166, 86),
                                                       Box(115, 36, 119, 112), Box(137, 36, 141, 112)})));
    g.top = at(Box(116, 30, 140, 45, 3));
    g.lever = at(Polygon({{136, 32}, {162, 38}, {166, 72}, {157, 74}, {153, 45}, {136, 41}}));
    g.ring = at(Ring({108, 31}, 8.5f, 3.5f));
    return g;
}

// --- weapons (256 x 128) -------------------------------------------------------------------

void Rifle(Image& im) {
    const Shape steel = Union({Box(60, 46, 150, 66, 3), Box(194, 52, 242, 57, 1), Box(224, 43, 229, 53, 1),
                               Box(66, 40, 102, 47, 2),
                               Polygon({{112, 64}, {128, 64}, {134, 80}, {142, 97}, {126, 103}, {118, 83}}),
                               Polygon({{78, 64}, {94, 64}, {90, 88}, {75, 88}})});
    Silhouette(im, steel,
               {{Polygon({{14, 52}, {62, 50}, {62, 68}, {20, 84}, {10, 80}}), kWood},
                {Box(148, 47, 196, 64, 4), kWood}});
}

void Shotgun(Image& im) {
    const Shape steel = Union({Box(58, 48, 120, 66, 3), Box(116, 49, 246, 56, 2), Box(116, 58, 222, 64, 2),
                               Polygon({{72, 64}, {86, 64}, {82, 85}, {68, 85}}), Box(239, 44, 244, 50, 1)});
    Silhouette(im, steel,
               {{Polygon({{8, 56}, {60, 50}, {60, 66}, {16, 84}, {6, 78}}), kWood},
                {Box(138, 54, 194, 71, 5), kWood}});
}

void Sniper(Image& im) {
    const Shape steel = Union({Box(66, 54, 142, 66, 3), Box(140, 57, 250, 61, 1), Box(236, 55, 250, 63, 1),
                               Box(86, 34, 146, 44, 5), Box(80, 30, 96, 48, 4), Box(134, 30, 152, 48, 4),
                               Box(98, 43, 106, 55), Box(124, 43, 132, 55), Box(100, 64, 114, 77, 1),
                               Polygon({{74, 64}, {88, 64}, {84, 85}, {70, 85}}),
                               Capsule({206, 62}, {194, 94}, 2.5f), Capsule({206, 62}, {220, 94}, 2.5f)});
    const Shape stock =
        Subtract(Polygon({{4, 58}, {68, 52}, {68, 70}, {44, 72}, {16, 90}, {2, 85}}), Box(30, 62, 50, 69, 3));
    Silhouette(im, steel, {{stock, kOlive}});
}

void MachineGun(Image& im) {
    const Shape steel = Union({Box(50, 44, 150, 70, 3), Box(226, 53, 248, 59, 1), Box(90, 34, 130, 40, 3),
                               Box(92, 36, 98, 46), Box(122, 36, 128, 46), Box(92, 68, 126, 99, 3),
                               Polygon({{62, 68}, {76, 68}, {72, 93}, {59, 93}}),
                               Polygon({{6, 50}, {52, 47}, {52, 70}, {14, 83}, {4, 78}}),
                               Capsule({214, 62}, {202, 96}, 2.5f), Capsule({214, 62}, {228, 96}, 2.5f)});
    const Shape jacket =
        Subtract(Box(148, 47, 228, 65, 3), Union({Circle({162, 56}, 3.5f), Circle({178, 56}, 3.5f),
                                                  Circle({194, 56}, 3.5f), Circle({210, 56}, 3.5f)}));
    Silhouette(im, steel, {{jacket, kGunmetal}});
}

void Plasma(Image& im) {
    const Shape orb = Circle({229, 61}, 9);
    Glow(im, orb, WithAlpha(kCyan, 0.7f), 16.0f);
    const Shape steel =
        Union({Box(40, 44, 176, 78, 14), Polygon({{172, 50}, {222, 57}, {222, 65}, {172, 72}}),
               Polygon({{70, 76}, {88, 76}, {82, 101}, {66, 101}}), Box(60, 36, 120, 46, 4)});
    Silhouette(im, steel,
               {{Box(118, 45, 127, 77, 3), kCyan},
                {Box(134, 45, 143, 77, 3), kCyan},
                {Box(150, 45, 159, 77, 3), kCyan},
                {orb, kCyan}});
}

void Pistol(Image& im) {
    const Shape steel = Union({Box(68, 40, 184, 60, 3), Box(78, 58, 176, 68, 2),
                               Polygon({{86, 62}, {114, 62}, {108, 108}, {80, 108}}),
                               Subtract(Box(110, 60, 142, 86, 9), Box(117, 60, 135, 79, 6)),
                               Box(175, 35, 181, 41, 1), Box(70, 35, 78, 41, 1)});
    Silhouette(im, steel, {{Polygon({{91, 69}, {110, 69}, {105, 102}, {86, 102}}), kGrip}});
}

void Knife(Image& im) {
    const Shape steel = Union({Polygon({{108, 52}, {196, 49}, {240, 64}, {200, 75}, {108, 75}}),
                               Box(98, 42, 110, 85, 3), Box(18, 51, 32, 76, 4)});
    Silhouette(im, steel, {{Box(28, 54, 100, 73, 7), kGrip}});
    im.Fill(Box(116, 58, 190, 61, 1), WithAlpha(kOutline, 0.45f));  // the fuller catches the light
}

void Revolver(Image& im) {
    const Shape steel = Union({Box(120, 44, 234, 55, 2), Box(120, 39, 234, 45, 1), Box(228, 34, 233, 40, 1),
                               Box(84, 38, 128, 68, 7), Box(70, 40, 92, 66, 3),
                               Polygon({{72, 42}, {58, 32}, {64, 27}, {80, 38}}),
                               Subtract(Box(90, 62, 120, 86, 9), Box(97, 62, 113, 79, 6))});
    Silhouette(im, steel, {{Polygon({{64, 58}, {90, 62}, {84, 110}, {54, 106}}), kWood}});
    im.Fill(Box(92, 47, 120, 50, 1), WithAlpha(kOutline, 0.45f));  // the flutes of the cylinder
}

void MachinePistol(Image& im) {
    const Shape steel =
        Union({Box(60, 40, 196, 64, 3), Box(194, 46, 228, 55, 1), Box(70, 33, 80, 42, 1),
               Box(184, 33, 192, 42, 1), Polygon({{108, 62}, {126, 62}, {122, 122}, {104, 122}})});
    Silhouette(
        im, steel,
        {{Polygon({{80, 62}, {102, 62}, {98, 104}, {76, 104}}), kGrip}, {Box(158, 62, 172, 92, 4), kOlive}});
}

void Machete(Image& im) {
    const Shape steel = Union(
        {Polygon({{94, 52}, {212, 40}, {246, 42}, {242, 58}, {214, 72}, {94, 76}}), Box(84, 44, 98, 84, 3)});
    Silhouette(im, steel, {{Box(16, 53, 88, 73, 8), kWood}});
    im.Fill(Box(104, 70, 214, 72, 1), WithAlpha(kWhite, 0.5f));  // the edge
}

void Axe(Image& im) {
    const Shape steel =
        Polygon({{174, 34}, {200, 30}, {214, 12}, {228, 56}, {214, 104}, {200, 86}, {174, 82}});
    Silhouette(im, steel, {{Box(16, 54, 214, 68, 6), kWood}});
    im.Fill(Polygon({{214, 12}, {228, 56}, {214, 104}, {220, 56}}), WithAlpha(kWhite, 0.5f));  // the bit
}

void GrenadeIcon(Image& im) {
    const GrenadeParts g = Grenade({128, 72}, 1.0f);
    im.Fill(Grow(Union({g.body, g.top, g.lever, g.ring}), 3.5f), kOutline);
    im.Fill(g.body,
            Vertical(Mix(kOlive, kWhite, 0.25f), Mix(kOlive, RGBA{0, 0, 0, 1}, 0.25f), 40.0f, 108.0f));
    im.Fill(g.grooves, WithAlpha(kOutline, 0.55f));
    im.Fill(Union({g.top, g.lever, g.ring}), Vertical(kSteelTop, kSteelBottom, 24.0f, 76.0f));
}

// --- touch buttons (160 x 160) --------------------------------------------------------------

void ButtonWith(Image& im, const Shape& symbol, RGBA ring = kRing) {
    im.Fill(Circle({80, 80}, 75), kDisc);
    im.Fill(Ring({80, 80}, 71, 6), ring);
    im.Fill(Grow(symbol, 2.5f), WithAlpha(kOutline, 0.55f));
    im.Fill(symbol, kWhite);
}

Shape Bullet() {
    // A pointed arch on a straight case with a rim: the arch's sides are arcs centred across it.
    const Shape ogive =
        Intersect(Intersect(Circle({114.3f, 70}, 48.3f), Circle({45.7f, 70}, 48.3f)), Box(66, 30, 94, 70));
    return Subtract(Union({ogive, Box(66, 68, 94, 110, 2), Box(62, 104, 98, 116, 2)}), Box(60, 76, 100, 79));
}

void FireButton(Image& im) {
    ButtonWith(im, Bullet(), kFireRing);
}

void AimButton(Image& im) {
    ButtonWith(im, Union({Ring({80, 80}, 30, 6), Box(77, 38, 83, 62, 1), Box(77, 98, 83, 122, 1),
                          Box(38, 77, 62, 83, 1), Box(98, 77, 122, 83, 1), Circle({80, 80}, 4.5f)}));
}

Shape Chevron(float tipY, bool up) {
    const float s = up ? 1.0f : -1.0f;
    return Polygon({{80, tipY},
                    {112, tipY + 32 * s},
                    {100, tipY + 44 * s},
                    {80, tipY + 24 * s},
                    {60, tipY + 44 * s},
                    {48, tipY + 32 * s}});
}

void JumpButton(Image& im) {
    ButtonWith(im, Union({Chevron(38, true), Chevron(70, true)}));
}
void CrouchButton(Image& im) {
    ButtonWith(im, Union({Chevron(98, false), Box(46, 108, 114, 119, 4)}));
}

void GrenadeButton(Image& im) {
    const GrenadeParts g = Grenade({80, 84}, 0.95f);
    ButtonWith(im, Subtract(Union({g.body, g.top, g.lever, g.ring}), g.grooves));
}

void SwitchButton(Image& im) {
    ButtonWith(im, Union({Box(44, 56, 100, 67, 2), Polygon({{96, 44}, {122, 61.5f}, {96, 79}}),
                          Box(60, 93, 116, 104, 2), Polygon({{64, 81}, {38, 98.5f}, {64, 116}})}));
}

void PauseButton(Image& im) {
    ButtonWith(im, Union({Box(56, 48, 73, 112, 4), Box(87, 48, 104, 112, 4)}));
}

void ReloadButton(Image& im) {
    constexpr float kPiF = 3.14159265f;
    const V2 c{80, 80};
    const Shape arc = Subtract(Ring(c, 31, 10), Wedge(c, -95.0f, -25.0f, 50.0f));
    // The head sits on the arc's end and points on along it, into the gap.
    const float a = -25.0f * kPiF / 180.0f;
    const V2 p{c.x + 31.0f * std::cos(a), c.y + 31.0f * std::sin(a)};
    const V2 along{std::sin(a), -std::cos(a)}, out{std::cos(a), std::sin(a)};
    const Shape head =
        Polygon({p + along * 17.0f, p - along * 3.0f + out * 15.0f, p - along * 3.0f - out * 15.0f});
    ButtonWith(im, Union({arc, head}));
}

// --- HUD pieces -----------------------------------------------------------------------------

void JoystickBase(Image& im) {
    const V2 c{128, 128};
    im.Fill(Circle(c, 124), WithAlpha(kDisc, 0.35f));
    im.Fill(Ring(c, 120, 6), WithAlpha(kWhite, 0.75f));
    im.Fill(Ring(c, 70, 3), WithAlpha(kWhite, 0.25f));
    const Shape arrow = Polygon({{128, 24}, {142, 44}, {114, 44}});
    for (float turn : {0.0f, 90.0f, 180.0f, 270.0f}) im.Fill(Turn(arrow, c, turn), WithAlpha(kWhite, 0.6f));
}

void JoystickKnob(Image& im) {
    const V2 c{64, 64};
    im.Fill(Circle(c, 60), [=](V2 p) {
        const float d = std::hypot(p.x - 52.0f, p.y - 50.0f) / 72.0f;
        return WithAlpha(Mix(RGBA{0.97f, 0.97f, 0.98f, 1}, RGBA{0.62f, 0.65f, 0.70f, 1}, d), 0.92f);
    });
    im.Fill(Ring(c, 58, 3), WithAlpha(kOutline, 0.5f));
}

void HealthBarFrame(Image& im) {
    im.Fill(Box(2, 2, 254, 30, 10), WithAlpha(kDisc, 0.55f));
    im.Fill(Subtract(Box(2, 2, 254, 30, 10), Box(5, 5, 251, 27, 8)), WithAlpha(kWhite, 0.85f));
}

void HealthBarFill(Image& im) {
    im.Fill(Box(5, 5, 251, 27, 8), Vertical(kWhite, RGBA{0.80f, 0.80f, 0.80f, 1}, 5.0f, 27.0f));
    im.Fill(Box(10, 7, 246, 13, 3), WithAlpha(kWhite, 0.4f));
}

void HealthIcon(Image& im) {
    const Shape cross = Union({Box(24, 8, 40, 56, 3), Box(8, 24, 56, 40, 3)});
    im.Fill(Grow(cross, 3.0f), WithAlpha(kWhite, 0.95f));
    im.Fill(cross, Vertical(RGBA{1.0f, 0.38f, 0.34f, 1}, RGBA{0.78f, 0.14f, 0.12f, 1}, 8.0f, 56.0f));
}

void RefillRing(Image& im) {
    im.Fill(Ring({64, 64}, 54, 14), kWhite);
}

void Crosshair(Image& im) {
    const Shape ticks = Union({Box(30, 6, 34, 24, 1), Box(30, 40, 34, 58, 1), Box(6, 30, 24, 34, 1),
                               Box(40, 30, 58, 34, 1), Circle({32, 32}, 2.5f)});
    im.Fill(Grow(ticks, 1.5f), WithAlpha(kOutline, 0.6f));
    im.Fill(ticks, kWhite);
}

// A shallow red bow, the damage direction's mark at the edge of the view; it fades towards its ends.
void DamageArc(Image& im) {
    const Shape bow = Intersect(Ring({128, 300}, 280, 18), Box(8, 0, 248, 64));
    im.Fill(bow, kWhite);
}

void HitMarker(Image& im) {
    const Shape ticks = Union({Capsule({14, 14}, {24, 24}, 2.5f), Capsule({50, 14}, {40, 24}, 2.5f),
                               Capsule({14, 50}, {24, 40}, 2.5f), Capsule({50, 50}, {40, 40}, 2.5f)});
    im.Fill(Grow(ticks, 1.5f), WithAlpha(kOutline, 0.6f));
    im.Fill(ticks, kWhite);
}

// The enemy indicator: a chevron at the top edge pointing outwards. The HUD turns the whole square
// about the crosshair, so the chevron sits on a ring around it on the side the enemy is.
void EnemyIndicator(Image& im) {
    const Shape chevron = Union({Capsule({48, 22}, {64, 8}, 4.0f), Capsule({80, 22}, {64, 8}, 4.0f)});
    im.Fill(Grow(chevron, 1.5f), WithAlpha(kOutline, 0.6f));
    im.Fill(chevron, kWhite);
}

// The use ray's reticles: an open ring over something to take, two opposed arrows over a weapon that
// would replace one carried, and a struck-out ring over a pickup that gives nothing more.
void PickupReticle(Image& im) {
    const Shape mark = Union({Ring({32, 32}, 20, 4), Circle({32, 32}, 3.0f)});
    im.Fill(Grow(mark, 1.5f), WithAlpha(kOutline, 0.6f));
    im.Fill(mark, kWhite);
}

void SwapReticle(Image& im) {
    const Shape right = Union({Capsule({14, 24}, {44, 24}, 2.5f), Polygon({{42, 16}, {54, 24}, {42, 32}})});
    const Shape left = Union({Capsule({20, 40}, {50, 40}, 2.5f), Polygon({{22, 32}, {10, 40}, {22, 48}})});
    const Shape mark = Union({right, left});
    im.Fill(Grow(mark, 1.5f), WithAlpha(kOutline, 0.6f));
    im.Fill(mark, kWhite);
}

void NoPickupReticle(Image& im) {
    const Shape mark = Union({Ring({32, 32}, 20, 4), Capsule({18, 46}, {46, 18}, 2.5f)});
    im.Fill(Grow(mark, 1.5f), WithAlpha(kOutline, 0.6f));
    im.Fill(mark, kWhite);
}

// --- pages ----------------------------------------------------------------------------------

// An opaque face: what lies behind a panel (the page under a dialog, a model passing behind the
// stats panel) never shows through its text. A faint dark rim outside the face softens its edge.
void Panel(Image& im) {
    im.Fill(Box(0, 0, 256, 256, 26), RGBA{0.0f, 0.0f, 0.0f, 0.3f});
    im.Fill(Box(2, 2, 254, 254, 24),
            Vertical(RGBA{0.10f, 0.13f, 0.16f, 1.0f}, RGBA{0.05f, 0.07f, 0.09f, 1.0f}, 2, 254));
    im.Fill(Subtract(Box(2, 2, 254, 254, 24), Box(6, 6, 250, 250, 20)), WithAlpha(kWhite, 0.3f));
}

void BlankButton(Image& im) {
    im.Fill(Box(2, 2, 254, 94, 20), Vertical(kWhite, RGBA{0.78f, 0.80f, 0.84f, 1}, 2, 94));
    im.Fill(Subtract(Box(2, 2, 254, 94, 20), Box(5, 5, 251, 91, 17)), WithAlpha(kOutline, 0.35f));
    im.Fill(Box(10, 7, 246, 40, 14), WithAlpha(kWhite, 0.3f));
}

// The pages' buttons: like the blank button without its glossy band, so a white label keeps its
// contrast over the whole face whatever colour tints it.
void PageButton(Image& im) {
    // A margin of clear pixels all round leaves room for the pressed tint's outline to read.
    im.Fill(Box(8, 8, 248, 88, 18),
            Vertical(RGBA{0.92f, 0.92f, 0.92f, 1}, RGBA{0.74f, 0.75f, 0.78f, 1}, 8, 88));
    im.Fill(Subtract(Box(8, 8, 248, 88, 18), Box(12, 12, 244, 84, 14)), WithAlpha(kOutline, 0.45f));
}

// The mission buttons of the selection page, told apart by shape as well as colour: a locked
// mission is a smaller, recessed tile with hatching, a playable one a full tile, and the highest
// playable mission a full tile with a gold glow around it so the player sees where the campaign
// stands. The number label on them stays white and readable on each.
void LevelLocked(Image& im) {
    const Shape tile = Box(16, 16, 112, 112, 14);
    std::vector<Shape> hatch;
    for (float x = -96.0f; x < 128.0f; x += 24.0f) hatch.push_back(Capsule({x, 0}, {x + 128, 128}, 3.0f));
    im.Fill(tile, Vertical(RGBA{0.20f, 0.23f, 0.26f, 1}, RGBA{0.14f, 0.16f, 0.19f, 1}, 10, 118));
    im.Fill(Intersect(Union(hatch), Grow(tile, -6.0f)), WithAlpha(kWhite, 0.05f));
    im.Fill(Subtract(tile, Box(20, 20, 108, 108, 10)), WithAlpha(kWhite, 0.18f));
}
void LevelOpen(Image& im) {
    const Shape tile = Box(8, 8, 120, 120, 18);
    im.Fill(tile, Vertical(RGBA{0.33f, 0.45f, 0.19f, 1}, RGBA{0.22f, 0.31f, 0.12f, 1}, 8, 120));
    im.Fill(Subtract(tile, Box(13, 13, 115, 115, 14)), WithAlpha(kWhite, 0.45f));
}
void LevelCurrent(Image& im) {
    const Shape tile = Box(12, 12, 116, 116, 16);
    Glow(im, tile, WithAlpha(kGold, 0.9f), 11.0f);
    im.Fill(tile, Vertical(RGBA{0.72f, 0.33f, 0.07f, 1}, RGBA{0.52f, 0.22f, 0.04f, 1}, 12, 116));
    im.Fill(Subtract(tile, Box(17, 17, 111, 111, 12)), kGold);
}

void LockIcon(Image& im) {
    const Shape shackle = Intersect(Ring({32, 26}, 13, 6), Box(0, 0, 64, 30));
    const Shape body =
        Subtract(Box(12, 28, 52, 58, 6), Union({Circle({32, 40}, 4.5f), Box(30, 40, 34, 50, 1)}));
    im.Fill(Grow(Union({shackle, body}), 2.5f), kOutline);
    im.Fill(shackle, Vertical(kSteelTop, kSteelBottom, 12, 30));
    im.Fill(body, Vertical(Mix(kGold, kWhite, 0.2f), Mix(kGold, RGBA{0, 0, 0, 1}, 0.25f), 28, 58));
}

void CoinIcon(Image& im) {
    const V2 c{32, 32};
    im.Fill(Circle(c, 30), kOutline);
    im.Fill(Circle(c, 28), Vertical(Mix(kGold, kWhite, 0.3f), Mix(kGold, RGBA{0, 0, 0, 1}, 0.3f), 4, 60));
    im.Fill(Ring(c, 21, 2.5f), WithAlpha(Mix(kGold, RGBA{0, 0, 0, 1}, 0.45f), 0.9f));
    im.Fill(Polygon({{32, 19}, {43, 32}, {32, 45}, {21, 32}}), WithAlpha(Mix(kGold, kWhite, 0.55f), 1.0f));
}

void CellIcon(Image& im) {
    const Shape glass = Box(40, 20, 88, 108, 14);
    Glow(im, glass, WithAlpha(kCellGreen, 0.45f), 14.0f);
    const Shape caps = Union({Box(36, 10, 92, 26, 5), Box(36, 102, 92, 118, 5)});
    im.Fill(Grow(Union({glass, caps}), 3.0f), kOutline);
    im.Fill(glass, Vertical(Mix(kCellGreen, kWhite, 0.2f), Mix(kCellGreen, RGBA{0, 0, 0, 1}, 0.3f), 20, 108));
    im.Fill(Box(55, 32, 73, 96, 8), RGBA{0.85f, 1.0f, 0.90f, 1.0f});
    im.Fill(caps, Vertical(kSteelTop, kSteelBottom, 10, 118));
}

// --- minimap ---------------------------------------------------------------------------------

// Markers are tinted by their colour: white faces, a dark rim that reads on sand and snow alike.
void MinimapDot(Image& im) {
    im.Fill(Circle({32, 32}, 27), WithAlpha(kOutline, 0.85f));
    im.Fill(Circle({32, 32}, 21), kWhite);
}

// Points up (the marker's forward): the player's own heading on the map.
void MinimapArrow(Image& im) {
    const Shape arrow = Polygon({{32, 6}, {56, 56}, {32, 44}, {8, 56}});
    im.Fill(Grow(arrow, 3.0f), WithAlpha(kOutline, 0.85f));
    im.Fill(arrow, kWhite);
}

// The map's border, drawn over the camera's picture: a steel rim with a dark inner line.
void MinimapFrame(Image& im) {
    im.Fill(Subtract(Box(0, 0, 256, 256, 28), Box(12, 12, 244, 244, 18)), WithAlpha(kOutline, 0.9f));
    im.Fill(Subtract(Box(3, 3, 253, 253, 25), Box(9, 9, 247, 247, 20)),
            Vertical(kSteelTop, kSteelBottom, 0, 256));
}

}  // namespace

const std::vector<SpriteDef>& Catalogue() {
    static const std::vector<SpriteDef> sprites = {
        {"weapon_rifle", 256, 128, Rifle},
        {"weapon_shotgun", 256, 128, Shotgun},
        {"weapon_sniper", 256, 128, Sniper},
        {"weapon_machinegun", 256, 128, MachineGun},
        {"weapon_plasma", 256, 128, Plasma},
        {"weapon_pistol", 256, 128, Pistol},
        {"weapon_knife", 256, 128, Knife},
        {"weapon_revolver", 256, 128, Revolver},
        {"weapon_machinepistol", 256, 128, MachinePistol},
        {"weapon_machete", 256, 128, Machete},
        {"weapon_axe", 256, 128, Axe},
        {"weapon_grenade", 256, 128, GrenadeIcon},
        {"button_fire", 160, 160, FireButton},
        {"button_aim", 160, 160, AimButton},
        {"button_jump", 160, 160, JumpButton},
        {"button_crouch", 160, 160, CrouchButton},
        {"button_grenade", 160, 160, GrenadeButton},
        {"button_switch", 160, 160, SwitchButton},
        {"button_pause", 160, 160, PauseButton},
        {"button_reload", 160, 160, ReloadButton},
        {"joystick_base", 256, 256, JoystickBase},
        {"joystick_knob", 128, 128, JoystickKnob},
        {"healthbar_frame", 256, 32, HealthBarFrame},
        {"healthbar_fill", 256, 32, HealthBarFill},
        {"icon_health", 64, 64, HealthIcon},
        {"refill_ring", 128, 128, RefillRing},
        {"crosshair", 64, 64, Crosshair},
        {"hitmarker", 64, 64, HitMarker},
        {"enemy_indicator", 128, 128, EnemyIndicator},
        {"reticle_pickup", 64, 64, PickupReticle},
        {"reticle_swap", 64, 64, SwapReticle},
        {"reticle_nopickup", 64, 64, NoPickupReticle},
        {"damage_arc", 256, 64, DamageArc},
        {"panel", 256, 256, Panel},
        {"button_blank", 256, 96, BlankButton},
        {"icon_lock", 64, 64, LockIcon},
        {"page_button", 256, 96, PageButton},
        {"level_locked", 128, 128, LevelLocked},
        {"level_open", 128, 128, LevelOpen},
        {"level_current", 128, 128, LevelCurrent},
        {"icon_coin", 64, 64, CoinIcon},
        {"icon_cell", 128, 128, CellIcon},
        {"minimap_dot", 64, 64, MinimapDot},
        {"minimap_arrow", 64, 64, MinimapArrow},
        {"minimap_frame", 256, 256, MinimapFrame},
    };
    return sprites;
}

Image Draw(const SpriteDef& sprite) {
    Image im(sprite.width, sprite.height);
    sprite.draw(im);
    return im;
}

}  // namespace spritegen
