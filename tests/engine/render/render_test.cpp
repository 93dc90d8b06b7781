// Rendering offscreen and reading the pixels back: things a player would notice — a lit box where
// the camera math says it is, fog toward its colour, layers a camera does not draw, merged level
// geometry that still follows changes, blended surfaces in depth order, cameras in depth order, the
// overlay on top, particles and point lights — plus the frame's draw-call figures.
#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/core/world.h"
#include "tests/engine/render/render_fixture.h"

namespace {

using engine::Color;
using engine::PrimitiveShape;
using engine::Vector3;
using test::Rgb;

// Draws small scenes offscreen and judges them by their pixels and by the renderer's statistics. A
// test builds its scene with the fixture's Add helpers, calls Draw, and probes points that it
// often gets by projecting a world position through the camera. After changing the scene it has to
// Draw again, because the probes read the stored image and the statistics are checked per frame.
// Brightness is a sum of three channels, so white is 765. Parameterised groups run one body over a
// table of named cases for fog, visibility, batching and face culling.
class Rendering : public test::RenderTest {};

TEST_F(Rendering, ALitBoxShowsWhereWorldToScreenPointPutsItAndNowhereElse) {
    AddClearAir();
    AddSun();
    engine::Camera* cam = AddCamera();
    AddShape("Box", PrimitiveShape::Box, {0.6f, 0.3f, 5}, {0.9f, 0.3f, 0.2f});
    Draw();
    const Rgb background{0, 0, 0};
    EXPECT_GT(CountUnlike(background), 100) << "something was drawn";

    // The front face spans x 0.1..1.1, y -0.2..0.8 at z 4.5.
    const Vector3 lo = cam->WorldToScreenPoint({0.1f, -0.2f, 4.5f});
    const Vector3 hi = cam->WorldToScreenPoint({1.1f, 0.8f, 4.5f});
    // A unit box centred at z 5 has its front face at 4.5, so that depth is projected and not the
    // box's centre.
    const Rgb centre = PixelAt(cam->WorldToScreenPoint({0.6f, 0.3f, 4.5f}));
    EXPECT_GT(centre.r, centre.g + 40) << "the box's own colour, lit: " << centre;
    EXPECT_GT(centre.Brightness(), 150);
    int inside = 0, outside = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // The same limit as CountUnlike's default, so both checks agree on what counts as
            // background.
            if (PixelAt(x, y).DistanceTo(background) <= 24) continue;
            // The sides of the box show a little around the front face in perspective.
            const bool within = x >= lo.x - 6 && x <= hi.x + 6 && y >= lo.y - 6 && y <= hi.y + 6;
            // The conditional yields one of the two counters itself, and the increment applies to
            // that one.
            ++(within ? inside : outside);
        }
    }
    // The product is the front face's area in pixels. Asking for 90 percent of it leaves room for
    // partly covered edges.
    EXPECT_GT(inside, static_cast<int>((hi.x - lo.x) * (hi.y - lo.y) * 0.9f));
    EXPECT_EQ(outside, 0) << "no box pixels away from where the camera projects it";
    EXPECT_EQ(render().stats().drawCalls, 1);
    // Six faces of two triangles each.
    EXPECT_EQ(render().stats().triangles, 12);
}

TEST_F(Rendering, TheFaceTurnedToTheSunIsBrighterThanTheFaceTurnedAway) {
    AddClearAir();
    AddSun({0, -90, 0});  // shining along -X: lights faces that look towards +X
    engine::Camera* cam = AddCamera();
    auto* box = AddShape("Box", PrimitiveShape::Box, {0, 0, 4}, Color::White());
    // Turned by 45 degrees, the box points an edge at the camera, at x 0 and z 4 - 0.71 = 3.29. A
    // probe on either side of x 0 then lands on a different face.
    box->transform()->SetEulerAngles({0, 45, 0});
    Draw();
    const Rgb facingSun = PixelAt(cam->WorldToScreenPoint({0.25f, 0, 3.7f}));
    const Rgb facingAway = PixelAt(cam->WorldToScreenPoint({-0.25f, 0, 3.7f}));
    EXPECT_GT(facingSun.Brightness(), facingAway.Brightness() + 150) << facingSun << " vs " << facingAway;
    EXPECT_GT(facingAway.Brightness(), 30) << "ambient keeps the shaded side readable";
}

struct FogCase {
    const char* name;
    Color fog;
};
// GoogleTest finds this overload by argument type and prints the case's name in failure messages
// in place of its raw bytes.
void PrintTo(const FogCase& c, std::ostream* out) {
    *out << c.name;
}

// RenderTest already derives from Test, so the parameter comes in through WithParamInterface.
// TestWithParam would bring a second Test base.
class Fog : public test::RenderTest, public ::testing::WithParamInterface<FogCase> {};

// Two boxes of one colour, one near and one far (scaled to look the same size): fog pulls the far
// one towards the fog colour, darker or lighter.
TEST_P(Fog, PullsFarSurfacesTowardsTheFogColour) {
    const Color fogColor = GetParam().fog;
    auto* air = AddClearAir({0.5f, 0.5f, 0.5f});
    air->fog = true;
    air->fogMode = engine::FogMode::Linear;
    air->fogColor = fogColor;
    // Linear fog between 5 and 90 covers (7.5 - 5) / 85, about 3 percent, at the near box's face
    // and (75 - 5) / 85, about 82 percent, at the far one's.
    air->fogStartDistance = 5;
    air->fogEndDistance = 90;
    engine::Camera* cam = AddCamera({0, 0, 0}, {0.5f, 0.5f, 0.5f});
    const Color grey{0.5f, 0.5f, 0.5f};
    AddShape("Near", PrimitiveShape::Box, {-1.2f, 0, 8}, grey);
    // Ten times as far and ten times as large. The front face lies half the scaled size nearer, at
    // 80 - 5 = 75, which is the depth the probes use.
    auto* far = AddShape("Far", PrimitiveShape::Box, {12, 0, 80}, grey);
    far->transform()->SetLocalScale(Vector3(10));
    Draw();
    const Rgb fog{static_cast<int>(fogColor.r * 255), static_cast<int>(fogColor.g * 255),
                  static_cast<int>(fogColor.b * 255)};
    const Rgb nearPixel = PixelAt(cam->WorldToScreenPoint({-1.2f, 0, 7.5f}));
    const Rgb farPixel = PixelAt(cam->WorldToScreenPoint({12, 0, 75}));
    // The margin of 60 asks for a clear pull towards the fog colour, not a rounding difference.
    EXPECT_LT(farPixel.DistanceTo(fog) + 60, nearPixel.DistanceTo(fog))
        << "near " << nearPixel << ", far " << farPixel << ", fog " << fog;

    // A camera that draws without fog (the weapon's own camera) sees the far box as it is, in the
    // same fogged air.
    cam->fog = false;
    Draw();
    const Rgb unfoggedFar = PixelAt(cam->WorldToScreenPoint({12, 0, 75}));
    EXPECT_LT(unfoggedFar.DistanceTo(PixelAt(cam->WorldToScreenPoint({-1.2f, 0, 7.5f}))), 30)
        << "a camera without fog";
    // Camera fog goes back on before the scene's fog goes off, so the last check tests the scene's
    // switch alone.
    cam->fog = true;

    air->fog = false;
    Draw();
    const Rgb clearFar = PixelAt(cam->WorldToScreenPoint({12, 0, 75}));
    EXPECT_LT(clearFar.DistanceTo(PixelAt(cam->WorldToScreenPoint({-1.2f, 0, 7.5f}))), 30)
        << "without fog both look alike";
}

// The colours are darker than the grey boxes, lighter than them, and different in hue, so fog that
// merely darkens or brightens would fail a case. The names become part of the test names and so
// may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Colours, Fog,
                         ::testing::Values(FogCase{"Dark", Color::Black()}, FogCase{"Light", Color::White()},
                                           FogCase{"Violet", {0.5f, 0.1f, 0.7f}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Rendering, TheSkyRunsFromItsTopColourDownToItsBottomColour) {
    auto* air = AddClearAir();
    air->skyTopColor = {0.1f, 0.2f, 0.9f};
    air->skyHorizonColor = {0.9f, 0.9f, 0.9f};
    air->skyBottomColor = {0.4f, 0.3f, 0.1f};
    engine::Camera* cam = AddCamera();
    cam->clearFlags = engine::CameraClearFlags::Skybox;
    // A wide view takes the top and bottom rows far enough from the horizon to show the other two
    // colours.
    cam->fieldOfView = 120;
    Draw();
    // Row 0 is the bottom of the picture and kHeight - 1 the top, so y grows upwards here.
    const Rgb top = PixelAt(kWidth / 2, kHeight - 1), middle = PixelAt(kWidth / 2, kHeight / 2),
              bottom = PixelAt(kWidth / 2, 0);
    EXPECT_GT(top.b, top.r + 60) << top;
    // The horizon colour adds up to 0.9 * 255 * 3, about 688. Neither of the other two sky colours
    // comes near 600.
    EXPECT_GT(middle.Brightness(), 600) << middle;
    EXPECT_GT(bottom.r, bottom.b + 40) << bottom;
    EXPECT_EQ(render().stats().drawCalls, 1) << "the sky is one draw";
}

struct VisibilityCase {
    const char* name;
    int layer;
    // One bit for each layer: 1 << 8 admits layer 8 alone, ~(1 << 8) everything except it, and -1
    // has every bit set.
    int cullingMask;
    Vector3 position;
    bool drawn;
};
void PrintTo(const VisibilityCase& c, std::ostream* out) {
    *out << c.name;
}

class Visibility : public test::RenderTest, public ::testing::WithParamInterface<VisibilityCase> {};

TEST_P(Visibility, ACameraDrawsOnlyItsLayersAndWhatIsInItsFrustum) {
    const VisibilityCase& c = GetParam();
    // White ambient light makes the box visible without a sun.
    AddClearAir({1, 1, 1});
    engine::Camera* cam = AddCamera();
    cam->cullingMask = c.cullingMask;
    auto* box = AddShape("Box", PrimitiveShape::Box, c.position, Color::White());
    box->gameObject()->SetLayer(c.layer);
    Draw();
    EXPECT_EQ(render().stats().visibleRenderers, c.drawn ? 1 : 0);
    // A renderer left out by its layer counts as culled, just like one outside the frustum.
    EXPECT_EQ(render().stats().culledRenderers, c.drawn ? 0 : 1);
    EXPECT_EQ(render().stats().drawCalls, c.drawn ? 1 : 0);
    // Comparing two booleans checks both directions: a visible box must leave pixels, and a hidden
    // one must leave none.
    EXPECT_EQ(CountUnlike({0, 0, 0}) > 0, c.drawn);
}

// Layer31 shifts an unsigned 1, because bit 31 is the sign bit of an int. BeyondTheFarPlane relies
// on the camera's default far plane being nearer than 1200.
INSTANTIATE_TEST_SUITE_P(
    Cases, Visibility,
    ::testing::Values(VisibilityCase{"DefaultLayerAllLayers", 0, -1, {0, 0, 5}, true},
                      VisibilityCase{"WeaponLayerInMask", 8, 1 << 8, {0, 0, 5}, true},
                      VisibilityCase{"WeaponLayerMaskedOut", 8, ~(1 << 8), {0, 0, 5}, false},
                      VisibilityCase{"NothingMask", 0, 0, {0, 0, 5}, false},
                      VisibilityCase{"Layer31", 31, static_cast<int>(1u << 31), {0, 0, 5}, true},
                      VisibilityCase{"BehindTheCamera", 0, -1, {0, 0, -5}, false},
                      VisibilityCase{"FarOffToTheSide", 0, -1, {40, 0, 5}, false},
                      VisibilityCase{"BeyondTheFarPlane", 0, -1, {0, 0, 1200}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// One layout of boxes and the number of draw calls it must cost. The box count, material count and
// static flag vary so that a wrong merge shows up as a wrong drawCalls value.
struct BatchCase {
    const char* name;
    int boxes;
    int materials;
    bool isStatic;
    int columns;    // boxes in rows of this many, in x, then rows along z
    float spacing;  // between boxes, both ways
    int drawCalls;
};
void PrintTo(const BatchCase& c, std::ostream* out) {
    *out << c.name;
}

class Batching : public test::RenderTest, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(Batching, StaticBoxesOfOneMaterialDrawInOneCall) {
    const BatchCase& c = GetParam();
    AddClearAir({1, 1, 1});
    engine::Camera* cam = AddCamera({0, 8, -10});
    cam->transform()->SetEulerAngles({30, 0, 0});
    cam->fieldOfView = 90;
    // The spread-out case puts its last box at z 9 * 120 = 1080. It must stay in front of the far
    // plane, or its call would be missing.
    cam->farClipPlane = 2000;
    const Color palette[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
    for (int i = 0; i < c.boxes; ++i) {
        // Centres each row on x 0: ten columns at 1.5 run from -6.75 to 6.75, and a single column
        // stays at 0.
        const float x =
            (static_cast<float>(i % c.columns) - static_cast<float>(c.columns - 1) / 2) * c.spacing;
        const float z = static_cast<float>(i / c.columns) * c.spacing;
        // The material repeats with the index, so with three materials neighbouring boxes differ
        // and a batch has to gather boxes that were not created in a row.
        AddShape("Box", PrimitiveShape::Box, {x, 0, z}, palette[i % c.materials], c.isStatic);
    }
    Draw();
    EXPECT_EQ(render().stats().drawCalls, c.drawCalls);
    // Merging must not drop or repeat geometry: 40 boxes are 480 triangles however many calls draw
    // them.
    EXPECT_EQ(render().stats().triangles, 12 * c.boxes);
    EXPECT_GT(CountUnlike({0, 0, 0}), c.boxes) << "the boxes show";
}

// The first three cases share one layout. One material merges into one call, three materials need
// three, and without the static flag every box costs its own call.
INSTANTIATE_TEST_SUITE_P(Cases, Batching,
                         ::testing::Values(BatchCase{"FortyStaticOneMaterial", 40, 1, true, 10, 1.5f, 1},
                                           BatchCase{"FortyStaticThreeMaterials", 40, 3, true, 10, 1.5f, 3},
                                           BatchCase{"FortyDynamic", 40, 1, false, 10, 1.5f, 40},
                                           // Ten boxes 120 m apart in a file fall into ten grid cells: one
                                           // call per cell, so culling can still drop the far ones.
                                           BatchCase{"TenStaticSpreadOut", 10, 1, true, 1, 120.0f, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

// A mission level's worth: 500 pieces in six materials over 200 x 200 m, seen from above.
TEST_F(Rendering, AFiveHundredPieceLevelOfSixMaterialsDrawsInAtMostOneHundredFiftyCalls) {
    AddClearAir();
    AddSun();
    engine::Camera* cam = AddCamera({0, 150, -150});
    cam->transform()->SetEulerAngles({45, 0, 0});
    cam->farClipPlane = 1000;
    cam->clearFlags = engine::CameraClearFlags::Skybox;
    const PrimitiveShape shapes[] = {PrimitiveShape::Box, PrimitiveShape::Cylinder, PrimitiveShape::Sphere};
    for (int i = 0; i < 500; ++i) {
        // Scatters the pieces with fixed arithmetic, so each run has the same layout and the same
        // draw calls. Piece 1 lands at x -63, z -47. Both formulas repeat after 200 pieces, so
        // piece 200 sits where piece 0 does.
        const float x = static_cast<float>((i * 37) % 200) - 100.0f,
                    z = static_cast<float>((i * 53) % 200) - 100.0f;
        // Red takes six values from 0.2 to 0.7, which makes the six materials.
        const Color c{0.2f + 0.1f * static_cast<float>(i % 6), 0.5f, 0.4f};
        AddShape("Piece", shapes[i % 3], {x, 0.5f, z}, c, true);
    }
    Draw();
    EXPECT_LE(render().stats().drawCalls, 150);
    // Merging by material alone would give six batches, so more than six means the level is
    // divided further.
    EXPECT_GT(render().stats().staticBatches, 6);
    // This figure counts renderers drawn on their own and leaves out those that went into a static
    // batch.
    EXPECT_EQ(render().stats().visibleRenderers, 0) << "all of it merged";
}

TEST_F(Rendering, MergedStaticGeometryFollowsMovesSwitchesAndRecolouring) {
    AddClearAir({1, 1, 1});
    engine::Camera* cam = AddCamera();
    auto* crate = AddShape("Crate", PrimitiveShape::Box, {-1, 0, 6}, {1, 0, 0}, true);
    AddShape("Wall", PrimitiveShape::Box, {1.5f, 0, 6}, {1, 0, 0}, true);
    // The camera stays put, so these three points serve for the whole test. They lie on front
    // faces, half a unit nearer than the box centres at z 6.
    const Vector3 left = cam->WorldToScreenPoint({-1, 0, 5.5f});
    const Vector3 moved = cam->WorldToScreenPoint({-1, 1.5f, 5.5f});
    const Vector3 wall = cam->WorldToScreenPoint({1.5f, 0, 5.5f});

    Draw();
    EXPECT_GT(PixelAt(left).r, 200);
    EXPECT_EQ(render().stats().drawCalls, 1) << "crate and wall are one batch";

    // The crate is already part of a merged batch, so the next Draw has to notice the new
    // transform and rebuild what it merged.
    crate->transform()->SetPosition({-1, 1.5f, 6});
    Draw();
    EXPECT_LT(PixelAt(left).Brightness(), 20) << "nothing left behind where it was";
    EXPECT_GT(PixelAt(moved).r, 200) << "and it shows where it went";

    crate->SetEnabled(false);
    Draw();
    EXPECT_LT(PixelAt(moved).Brightness(), 20) << "a switched-off static renderer is gone";
    EXPECT_GT(PixelAt(wall).r, 200) << "the rest of its batch stays";

    // Switching on and recolouring happen before one Draw, so the batches must pick up both
    // changes together.
    crate->SetEnabled(true);
    crate->material.color = {0, 0, 1};
    Draw();
    EXPECT_GT(PixelAt(moved).b, 200);
    EXPECT_LT(PixelAt(moved).r, 20);
    EXPECT_EQ(render().stats().drawCalls, 2) << "its new material is its own batch";

    engine::Destroy(crate->gameObject());
    // Destroy is followed by a harness step so that the removal has taken effect before the next
    // frame is drawn.
    harness().Step();
    Draw();
    EXPECT_LT(PixelAt(moved).Brightness(), 20) << "destroyed, gone from the batch";
}

TEST_F(Rendering, BlendedSurfacesDrawBackToFrontWhateverOrderTheyWereMadeIn) {
    AddClearAir({1, 1, 1});
    engine::Camera* cam = AddCamera();
    // The list is evaluated from left to right, so the near quad is made first. Drawing in
    // creation order would put the far blue over the green and fail the test.
    for (auto* r : {AddShape("Near", PrimitiveShape::Quad, {0, 0, 4}, {0, 1, 0, 0.6f}),
                    AddShape("Far", PrimitiveShape::Quad, {0, 0, 6}, {0, 0, 1, 0.6f})}) {
        r->material.transparent = true;
        r->material.unlit = true;
        r->transform()->SetLocalScale(Vector3(3));
    }
    AddShape("Wall", PrimitiveShape::Quad, {0, 0, 9}, {1, 0, 0}, true)
        ->transform()
        ->SetLocalScale(Vector3(10));
    Draw();
    const Rgb seen = PixelAt(cam->WorldToScreenPoint({0, 0, 4}));
    // Plain alpha blending at 0.6 turns the red wall into red 0.4, blue 0.6 under the far quad,
    // then red 0.16, green 0.6, blue 0.24 under the near one. That is about (41, 153, 61).
    EXPECT_GT(seen.g, seen.b + 40) << "the near green lies over the far blue: " << seen;
    EXPECT_GT(seen.r, 10) << "and both let the wall through";
}

TEST_F(Rendering, AdditiveSurfacesBrightenWhatIsBehindThem) {
    AddClearAir({1, 1, 1});
    engine::Camera* cam = AddCamera({0, 0, 0}, {0.2f, 0.2f, 0.2f});
    auto* flash = AddShape("Flash", PrimitiveShape::Quad, {0, 0, 3}, {1, 0.7f, 0.2f, 0.8f});
    flash->material.additive = true;
    flash->material.unlit = true;
    Draw();
    const Rgb lit = PixelAt(cam->WorldToScreenPoint({0, 0, 3}));
    EXPECT_GT(lit.r, 200);
    // The grey background has 0.2 * 255 = 51 in blue, and adding light cannot take it lower.
    EXPECT_GE(lit.b, 51) << "adds to the grey, never darkens it: " << lit;
}

TEST_F(Rendering, CamerasDrawInDepthOrderEachWithinItsRect) {
    engine::Camera* main = AddCamera({0, 0, 0}, {1, 0, 0});
    // Made by hand and not with AddCamera, which would give it the MainCamera tag as well.
    auto* second = engine::GameObject::Create("Inset")->AddComponent<engine::Camera>();
    second->clearFlags = engine::CameraClearFlags::SolidColor;
    second->backgroundColor = {0, 0, 1};
    // Fractions of the screen, measured from the bottom left: the inset covers x 160 to 320 and y
    // 120 to 240. The probe at (240, 180) is its middle, and (80, 60) lies outside it.
    second->rect = {0.5f, 0.5f, 0.5f, 0.5f};
    second->depth = 1;
    Draw();
    EXPECT_GT(PixelAt(kWidth * 3 / 4, kHeight * 3 / 4).b, 200) << "the inset on top, in its corner";
    EXPECT_GT(PixelAt(kWidth / 4, kHeight / 4).r, 200) << "the main view elsewhere";
    EXPECT_EQ(render().stats().cameras, 2);

    // Depth 2 now exceeds the inset's 1. The main camera fills the whole screen, so drawing last
    // it covers the inset completely.
    main->depth = 2;
    Draw();
    EXPECT_GT(PixelAt(kWidth * 3 / 4, kHeight * 3 / 4).r, 200) << "the main camera now draws last, over it";
}

TEST_F(Rendering, AWeaponCameraClearingDepthOnlyDrawsOverTheMainView) {
    AddClearAir({1, 1, 1});
    engine::Camera* main = AddCamera({0, 0, 0}, {0, 0, 0});
    // The main camera skips layer 8 and the weapon camera draws nothing else, so the gun can reach
    // the screen by one route only.
    main->cullingMask = ~(1 << 8);
    AddShape("Wall", PrimitiveShape::Box, {0, 0, 3}, {1, 0, 0})
        ->transform()
        ->SetLocalScale(Vector3(20, 20, 1));
    auto* gunGo = engine::GameObject::Create("Weapon Camera");
    auto* gunCam = gunGo->AddComponent<engine::Camera>();
    // Keeps the colours already drawn but discards their depth. If the depth stayed, the wall's
    // face at z 2.5 would hide the gun's face at 4.5.
    gunCam->clearFlags = engine::CameraClearFlags::Depth;
    gunCam->cullingMask = 1 << 8;
    gunCam->depth = 1;
    gunCam->nearClipPlane = 0.05f;
    auto* gun = AddShape("Gun", PrimitiveShape::Box, {0.3f, -0.2f, 5}, {0, 1, 0});
    gun->gameObject()->SetLayer(8);
    Draw();
    // Both cameras sit at the origin with the same orientation, so the main camera's projection
    // also finds the gun.
    EXPECT_GT(PixelAt(main->WorldToScreenPoint({0.3f, -0.2f, 4.5f})).g, 200)
        << "the gun, though behind the wall, draws over it from its own camera";
    EXPECT_GT(PixelAt(10, 10).r, 200) << "the main view shows around it";
}

TEST_F(Rendering, ACameraDrawsIntoItsTargetTextureAndTheOverlayShowsIt) {
    AddClearAir({1, 1, 1});
    AddCamera({0, 0, 0}, {0, 0, 0});
    auto* minimapGo = engine::GameObject::Create("Minimap Camera");
    // Far to the side, so the marker is in the minimap camera's view and outside the main
    // camera's. Green on screen can then come only through the texture.
    minimapGo->transform()->SetPosition({100, 0, 0});
    auto* minimap = minimapGo->AddComponent<engine::Camera>();
    minimap->clearFlags = engine::CameraClearFlags::SolidColor;
    minimap->backgroundColor = {0, 0, 1};
    minimap->targetTexture = engine::Texture::CreateRenderTarget(64, 64);
    AddShape("Marker", PrimitiveShape::Box, {100, 0, 3}, {0, 1, 0});
    auto target = minimap->targetTexture;
    // The pass captures its own copy of the texture handle, so it does not depend on the camera
    // component to reach the texture.
    render().AddOverlayPass([target](const engine::RenderContext& ctx) {
        ctx.canvas.DrawTexture({10, 10, 64, 64}, target.get());
    });
    Draw();
    // The texture is drawn at 10 with size 64, so its middle is at 10 + 32 = 42.
    EXPECT_GT(PixelAt(42, 42).g, 150) << "the marker in the middle of the minimap";
    EXPECT_GT(PixelAt(12, 12).b, 200) << "the minimap's background at its corner";
    EXPECT_LT(PixelAt(200, 200).Brightness(), 20) << "the main view is untouched elsewhere";
    EXPECT_EQ(render().stats().cameras, 2);
}

TEST_F(Rendering, ATargetCameraWithAnIntervalDrawsOnItsFramesAndKeepsItsPictureBetween) {
    AddCamera({0, 0, 0}, {0, 0, 0});
    auto* mapGo = engine::GameObject::Create("Map Camera");
    auto* map = mapGo->AddComponent<engine::Camera>();
    map->clearFlags = engine::CameraClearFlags::SolidColor;
    map->backgroundColor = {0, 0, 1};
    map->targetTexture = engine::Texture::CreateRenderTarget(32, 32);
    map->renderInterval = 2;
    auto target = map->targetTexture;
    render().AddOverlayPass([target](const engine::RenderContext& ctx) {
        ctx.canvas.DrawTexture({10, 10, 32, 32}, target.get());
    });
    // Each row sets the background before its frame. With interval 2 the map draws on frames 0 and
    // 2: frame 1 asks for green but keeps the blue picture, frame 2 shows green, and frame 3 asks
    // for red but keeps the green. The camera count is 2 when the map draws and 1 when it does
    // not.
    const struct {
        engine::Color background;
        int cameras;
        bool blue;
    } frames[] = {{{0, 0, 1}, 2, true}, {{0, 1, 0}, 1, true}, {{0, 1, 0}, 2, false}, {{1, 0, 0}, 1, false}};
    for (size_t i = 0; i < std::size(frames); ++i) {
        map->backgroundColor = frames[i].background;
        Draw();
        EXPECT_EQ(render().stats().cameras, frames[i].cameras) << "frame " << i;
        EXPECT_EQ(PixelAt(26, 26).b > 200, frames[i].blue) << "frame " << i << ": " << PixelAt(26, 26);
        EXPECT_LT(PixelAt(26, 26).r, 50) << "frame " << i << ": the red of a skipped frame never shows";
    }
}

TEST_F(Rendering, OverlayPassesDrawInOrderClippedToTheirScissor) {
    AddCamera({0, 0, 0}, {0, 0, 0});
    // Two texels that carry coverage alone: the left one full, the right one empty. Any colour on
    // screen must come from the tint.
    auto glyphs = engine::Texture::Create(2, 1, engine::TextureFormat::Alpha8);
    glyphs->SetPixel(0, 0, {1, 1, 1, 1});
    glyphs->SetPixel(1, 0, {1, 1, 1, 0});
    glyphs->filter = engine::TextureFilter::Point;
    // Added first but with order 10, so it has to run after the pass below, whose order is -10.
    // Running them in the order they were added would leave red on top.
    render().AddOverlayPass(
        [](const engine::RenderContext& ctx) {
            ctx.canvas.DrawRect({0, 0, 60, 60}, {0, 0, 1, 1});
        },
        10);
    render().AddOverlayPass(
        [&](const engine::RenderContext& ctx) {
            EXPECT_EQ(ctx.width, kWidth);
            EXPECT_EQ(ctx.height, kHeight);
            ctx.canvas.DrawRect({0, 0, 60, 60}, {1, 0, 0, 1});  // under the blue of the later pass
            // The scissor lets x 100 to 120 through, while the rectangle spans 90 to 130. The
            // probes at 95, 110 and 125 fall left of it, inside it and right of it.
            ctx.canvas.PushScissor({100, 0, 20, kHeight});
            ctx.canvas.DrawRect({90, 100, 40, 40}, {0, 1, 0, 1});
            ctx.canvas.PopScissor();
            // Stretched to 40 wide, each texel covers 20 pixels: 200 to 220 is covered and 220 to
            // 240 is empty. Point filtering keeps the edge between them hard.
            ctx.canvas.DrawTexture({200, 100, 40, 20}, glyphs.get(), {1, 1, 0, 1});
            ctx.canvas.DrawRect({250, 100, 40, 40}, {1, 1, 1, 0.5f});
        },
        -10);
    Draw();
    EXPECT_GT(PixelAt(30, 30).b, 200) << "the later pass covers the earlier";
    EXPECT_LT(PixelAt(95, 120).Brightness(), 20) << "clipped left of the scissor";
    EXPECT_GT(PixelAt(110, 120).g, 200) << "inside the scissor";
    EXPECT_LT(PixelAt(125, 120).Brightness(), 20) << "clipped right of the scissor";
    const Rgb glyphOn = PixelAt(210, 110), glyphOff = PixelAt(230, 110);
    EXPECT_TRUE(glyphOn.r > 200 && glyphOn.g > 200 && glyphOn.b < 30)
        << "coverage tinted yellow: " << glyphOn;
    EXPECT_LT(glyphOff.Brightness(), 20) << "no coverage, nothing drawn";
    // Half of 255 is 127.5, and the slack of 8 covers rounding in the blend.
    EXPECT_NEAR(PixelAt(270, 120).r, 128, 8) << "half-transparent white over black";
    // A lower bound and not the five draws the passes ask for, so the test does not fix how the
    // canvas groups them.
    EXPECT_GE(render().stats().overlayDrawCalls, 3);
}

TEST_F(Rendering, AnOverlayPassCanRemoveItselfAndAddAnotherWhileRunning) {
    AddCamera();
    int first = 0, second = 0;
    // Declared before the call because the lambda captures it by reference. It gets its value when
    // AddOverlayPass returns, before any frame runs the pass.
    int id = 0;
    id = render().AddOverlayPass([&](const engine::RenderContext&) {
        ++first;
        // The list of passes changes while one of them is running, so the renderer must cope with
        // a removal and an addition in the middle of a frame.
        render().RemoveOverlayPass(id);
        render().AddOverlayPass([&](const engine::RenderContext&) { ++second; });
    });
    Draw();
    Draw();
    Draw();
    EXPECT_EQ(first, 1);
    // The new pass does not run in the frame that adds it. It is added in frame 1 and runs in
    // frames 2 and 3.
    EXPECT_EQ(second, 2);
}

TEST_F(Rendering, ParticlesShowAsGlowingBillboards) {
    AddClearAir();
    engine::Camera* cam = AddCamera();
    auto* go = engine::GameObject::Create("Sparks");
    go->transform()->SetPosition({0, 0, 5});
    auto* ps = go->AddComponent<engine::ParticleSystem>();
    ps->playOnAwake = false;
    // Without speed the particles stay at the emitter, where the centre probe looks. No time is
    // simulated either, so all three are alive when drawn.
    ps->startSpeed = 0;
    ps->startSize = 1.5f;
    ps->startColor = {1, 0.8f, 0.3f, 1};
    ps->Emit(3);
    Draw();
    const Rgb centre = PixelAt(cam->WorldToScreenPoint({0, 0, 5}));
    EXPECT_GT(centre.r, 200) << centre;
    EXPECT_LT(PixelAt(cam->WorldToScreenPoint({1.2f, 1.2f, 5})).Brightness(), 20)
        << "a soft dot, not a square";
    EXPECT_EQ(render().stats().particles, 3);
    // Three particles of one system share a single draw call.
    EXPECT_EQ(render().stats().drawCalls, 1);
}

TEST_F(Rendering, APointLightLightsWhatIsInItsRangeAndGoesOutWhenSwitchedOff) {
    // With black ambient light and no sun, any brightness on the boxes comes from the point light.
    AddClearAir(Color::Black());
    engine::Camera* cam = AddCamera();
    AddShape("Near the flash", PrimitiveShape::Box, {-1, 0, 4}, Color::White());
    AddShape("Out of reach", PrimitiveShape::Box, {1.5f, 0, 4}, Color::White());
    auto* flashGo = engine::GameObject::Create("Muzzle Light");
    flashGo->transform()->SetPosition({-1, 0, 2.5f});
    auto* flash = flashGo->AddComponent<engine::Light>();
    flash->type = engine::LightType::Point;
    // The near box's face is 1 unit from the light. The closest point of the other box, at x 1 and
    // z 3.5, is 2 across and 1 deep, about 2.24 away and just out of range.
    flash->range = 2.0f;
    flash->intensity = 3;
    const Vector3 lit = cam->WorldToScreenPoint({-1, 0, 3.5f}),
                  dark = cam->WorldToScreenPoint({1.5f, 0, 3.5f});
    Draw();
    EXPECT_GT(PixelAt(lit).Brightness(), 300);
    EXPECT_LT(PixelAt(dark).Brightness(), 10);
    flash->SetEnabled(false);
    Draw();
    EXPECT_LT(PixelAt(lit).Brightness(), 10);
}

TEST_F(Rendering, ASpotLightLightsOnlyInsideItsCone) {
    AddClearAir(Color::Black());
    engine::Camera* cam = AddCamera();
    auto* wall = AddShape("Wall", PrimitiveShape::Quad, {0, 0, 6}, Color::White());
    wall->transform()->SetLocalScale(Vector3(8));
    auto* torch = engine::GameObject::Create("Flashlight");
    torch->transform()->SetPosition({0, 0, 1});
    auto* spot = torch->AddComponent<engine::Light>();
    spot->type = engine::LightType::Spot;
    spot->range = 20;
    spot->intensity = 2;
    spot->spotAngle = 20;
    Draw();
    EXPECT_GT(PixelAt(cam->WorldToScreenPoint({0, 0, 6})).Brightness(), 200);
    // The wall is 5 units from the light, so 2.5 to the side is about 27 degrees off the axis,
    // well clear of the cone. The probe above lies on the axis itself.
    EXPECT_LT(PixelAt(cam->WorldToScreenPoint({2.5f, 0, 6})).Brightness(), 10)
        << "outside the 20 degree cone";
}

// A viewpoint and an x scale. Static boxes have cases of their own because merged geometry takes
// another path and must handle mirroring there too.
struct FacingCase {
    const char* name;
    Vector3 eye;
    float scale;  // negative mirrors the box
    bool isStatic;
};
void PrintTo(const FacingCase& c, std::ostream* out) {
    *out << c.name;
}

class Facing : public test::RenderTest, public ::testing::WithParamInterface<FacingCase> {};

// Back faces are culled. A box wound the wrong way, or drawn mirrored without turning its winding
// over, loses its near faces and shows its far ones from inside — and with them the green box hidden
// inside it.
TEST_P(Facing, ABoxLooksSolidFromEverySideMirroredOrNot) {
    const FacingCase& c = GetParam();
    AddClearAir({1, 1, 1});
    engine::Camera* cam = AddCamera(c.eye);
    cam->transform()->LookAt({0, 0, 0});
    auto* box = AddShape("Box", PrimitiveShape::Box, {0, 0, 0}, Color::White(), c.isStatic);
    // A negative scale on one axis mirrors the box and reverses the winding of its triangles as
    // seen on screen.
    box->transform()->SetLocalScale({c.scale, 1, 1});
    auto* hidden = AddShape("Hidden", PrimitiveShape::Box, {0, 0, 0}, {0, 1, 0});
    hidden->transform()->SetLocalScale(Vector3(0.5f));
    // Unlit, so it would show as full green wherever a face of the outer box is missing.
    hidden->material.unlit = true;
    Draw();
    const Rgb centre = PixelAt(kWidth / 2, kHeight / 2);
    // A fully lit white face sums to 765, while the pure green box reaches just 255, so 450
    // separates the two.
    EXPECT_GT(centre.Brightness(), 450) << "a white face: " << centre;
    EXPECT_LT(centre.g, centre.r + 20) << "not the box inside: " << centre;
}

// The 0.01 in z keeps the view direction of Above and Below from being exactly vertical, where
// LookAt has no clear choice of roll.
INSTANTIATE_TEST_SUITE_P(Sides, Facing,
                         ::testing::Values(FacingCase{"Front", {0, 0, -4}, 1, false},
                                           FacingCase{"Back", {0, 0, 4}, 1, false},
                                           FacingCase{"Left", {-4, 0, 0.01f}, 1, false},
                                           FacingCase{"Right", {4, 0, 0.01f}, 1, false},
                                           FacingCase{"Above", {0, 4, 0.01f}, 1, false},
                                           FacingCase{"Below", {0, -4, 0.01f}, 1, false},
                                           FacingCase{"MirroredLeft", {-4, 0, 0.01f}, -1, false},
                                           FacingCase{"MirroredFront", {0, 0, -4}, -1, false},
                                           FacingCase{"StaticMirroredRight", {4, 0, 0.01f}, -1, true},
                                           FacingCase{"StaticMirroredFront", {0, 0, -4}, -1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Rendering, WithNoCameraTheScreenIsBlack) {
    AddShape("Box", PrimitiveShape::Box, {0, 0, 5}, Color::White());
    render().AddOverlayPass([](const engine::RenderContext& ctx) {
        ctx.canvas.DrawRect({0, 0, 10, 10}, Color::White());
    });
    Draw();
    // The overlay square is 10 by 10 pixels. Tolerance 0 counts any pixel that is not exactly
    // black, so a trace of the box would raise the number.
    EXPECT_EQ(CountUnlike({0, 0, 0}, 0), 100) << "only the overlay";
}

TEST_F(Rendering, TheLastEnabledSettingsWinAndTheDefaultsHoldWithoutAny) {
    // Read before the scene has any settings object. The reference is kept so that the last check
    // can compare addresses and show that the very same defaults are active again.
    const engine::RenderSettings& defaults = engine::RenderSettings::Active();
    EXPECT_TRUE(defaults.fog);
    auto* persistent = AddClearAir();
    auto* scene = AddClearAir();
    scene->fogColor = {1, 0, 0};
    EXPECT_EQ(&engine::RenderSettings::Active(), scene);
    // Disabling is enough to give way: the earlier object takes over without the later one being
    // destroyed.
    scene->SetEnabled(false);
    EXPECT_EQ(&engine::RenderSettings::Active(), persistent);
    engine::Destroy(persistent->gameObject());
    harness().Step();
    EXPECT_EQ(&engine::RenderSettings::Active(), &defaults);
}

// The timedemo flies its own camera: the scene's cameras sit the run out and come back after it.
TEST_F(Rendering, ATimedemoRunsItsFramesAndLeavesTheSceneAsItWas) {
    AddClearAir();
    AddSun();
    engine::Camera* main = AddCamera({0, 0, 0}, {0, 0, 1});
    main->fieldOfView = 70;
    // Five columns and four rows, 3 apart: x from -6 to 6 and z from 0 to 9.
    for (int i = 0; i < 20; ++i)
        AddShape("Piece", PrimitiveShape::Box,
                 {static_cast<float>(i % 5) * 3 - 6, 0.5f, static_cast<float>(i / 5) * 3}, {0.8f, 0.6f, 0.3f},
                 true);
    engine::TimedemoOptions options;
    options.frames = 12;
    options.warmupFrames = 2;
    const int64_t before = engine::Time::frameCount();
    const engine::TimedemoResult r = engine::RunTimedemo(harness().engine(), render(), options);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.frames, 12);
    // 12 measured frames plus 2 warm-up frames. The result's own frame count leaves the warm-up
    // out.
    EXPECT_EQ(engine::Time::frameCount() - before, 14) << "warm-up frames run too";
    EXPECT_GT(r.seconds, 0.0);
    EXPECT_NEAR(r.fps, r.frames / r.seconds, 1e-6);
    EXPECT_GE(r.averageDrawCalls, 1.0);
    EXPECT_GT(r.averageTriangles, 0.0);
    // The slowest frame cannot be quicker than the average one. Half the average is asked for,
    // which leaves room for how the two times are measured.
    EXPECT_GE(r.slowestFrameMs, r.seconds * 1000.0 / r.frames * 0.5);
    EXPECT_TRUE(main->enabled()) << "the scene's camera is back";
    // The timedemo's camera leaves the list of cameras once the harness has stepped, so the count
    // is checked after this.
    harness().Step();
    ASSERT_EQ(engine::Camera::allCameras().size(), 1u) << "and the timedemo's own camera is gone";
    EXPECT_EQ(engine::Camera::main(), main);

    // A run without frames has nothing to average and must be reported as not ok.
    options.frames = 0;
    EXPECT_FALSE(engine::RunTimedemo(harness().engine(), render(), options).ok);
}

TEST_F(Rendering, ShadersKeepToTheGlesSubset) {
    std::string log;
    EXPECT_TRUE(render().CheckGlesShaders(&log)) << log;
    for (const auto& [name, source] : engine::RenderModule::GlesShaderSources()) {
        // Searching backwards from position 0 can match only at the very start, where GLSL ES
        // requires the version line. A blank line or comment before it fails the test.
        EXPECT_EQ(source.rfind("#version 300 es\n", 0), 0u) << name;
        // A plain text search, so one of these words inside a shader comment or a longer
        // identifier fails the test too.
        for (const char* desktopOnly :
             {"texture2D", "gl_FragColor", "gl_FragData", "#extension", "double", "dvec"})
            EXPECT_EQ(source.find(desktopOnly), std::string::npos) << name << " uses " << desktopOnly;
    }
}

}  // namespace
