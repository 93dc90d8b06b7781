// Meshes and materials as data: the primitive shapes designers build figures from must be closed,
// lit from outside and sized as documented; mesh files and materials in content load or are
// refused with a reason.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/content/content.h"
#include "engine/core/game_object.h"
#include "engine/render/render.h"
#include "tests/support/harness.h"

namespace {

using engine::PrimitiveShape;
using engine::Vector3;

// Checks geometry, then the files and settings that feed it. A table of primitive shapes is run
// through bounds, winding and area checks that need no harness, so a fault there lies in the
// generated arrays themselves. The file tests write a small content folder, bind it through a
// harness and compare the returned pointers to see what is shared and what is read anew. Materials
// are read from scene text, written back and compared by key, and generated textures are sampled
// pixel by pixel.
struct ShapeCase {
    const char* name;
    PrimitiveShape shape;
    Vector3 min, max;
    bool closed;  // a solid: every normal points away from the middle
};
void PrintTo(const ShapeCase& c, std::ostream* out) {
    *out << c.name;
}

// Capsule and cylinder are both 2 tall with radius 0.5, which leaves the capsule a straight side
// of height 1 between its half spheres. Plane lies flat in X and Z, Quad stands in X and Y.
const ShapeCase kShapes[] = {
    {"Box", PrimitiveShape::Box, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
    {"Sphere", PrimitiveShape::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
    {"Capsule", PrimitiveShape::Capsule, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}, true},
    {"Cylinder", PrimitiveShape::Cylinder, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}, true},
    {"Plane", PrimitiveShape::Plane, {-5, 0, -5}, {5, 0, 5}, false},
    {"Quad", PrimitiveShape::Quad, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, false},
};

class Primitive : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(Primitive, HasTheDocumentedSizeAndWellFormedArrays) {
    const ShapeCase& c = GetParam();
    auto mesh = engine::PrimitiveMesh(c.shape);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->Check(), "");
    // Check accepts a mesh that has no normals or uvs at all, so an empty array would pass it.
    // Comparing sizes makes sure that primitives carry both.
    EXPECT_EQ(mesh->normals.size(), mesh->positions.size());
    EXPECT_EQ(mesh->uvs.size(), mesh->positions.size());
    for (int a = 0; a < 3; ++a) {
        // The tolerance is far below the size of a facet, so the round shapes need vertices right
        // at their extremes, such as x = 0.5 and x = -0.5 on the sphere.
        EXPECT_NEAR(mesh->bounds().min[a], c.min[a], 1e-4f) << "axis " << a;
        EXPECT_NEAR(mesh->bounds().max[a], c.max[a], 1e-4f) << "axis " << a;
    }
    for (const engine::Vector2& uv : mesh->uvs) {
        EXPECT_GE(uv.x, -1e-5f);
        EXPECT_LE(uv.x, 1 + 1e-5f);
        EXPECT_GE(uv.y, -1e-5f);
        EXPECT_LE(uv.y, 1 + 1e-5f);
    }
}

// Front faces wind clockwise seen from outside: cross(b - a, c - a) points the way the surface faces,
// which is also the way its vertex normals point. A shape that got this wrong renders inside out
// with back-face culling, or lit from behind.
TEST_P(Primitive, FacesWindOutwardAndNormalsAgreeWithThem) {
    const ShapeCase& c = GetParam();
    auto mesh = engine::PrimitiveMesh(c.shape);
    const Vector3 middle = mesh->bounds().center();
    // Written as i + 2 < size because size() - 2 would wrap round to a huge number on an empty
    // array, the type being unsigned.
    for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
        const uint32_t a = mesh->indices[i], b = mesh->indices[i + 1], d = mesh->indices[i + 2];
        const Vector3 face =
            glm::cross(mesh->positions[b] - mesh->positions[a], mesh->positions[d] - mesh->positions[a]);
        // A triangle without area has no facing, and both dot products below would come out as
        // zero. Fatal checks stop at the first bad triangle instead of reporting hundreds.
        ASSERT_GT(glm::length(face), 0.0f) << "triangle " << i / 3 << " is degenerate";
        // The sum stands in for the average normal. Only the sign of the dot product is used, so
        // its length does not matter.
        const Vector3 n = mesh->normals[a] + mesh->normals[b] + mesh->normals[d];
        ASSERT_GT(glm::dot(face, n), 0.0f) << c.name << " triangle " << i / 3 << " winds against its normals";
        // In a flat shape the line from the middle to a centroid lies in the surface, so the dot
        // product would be zero and fail. The solids here are convex, which is why facing away
        // from the middle means facing outward.
        if (c.closed) {
            const Vector3 centroid = (mesh->positions[a] + mesh->positions[b] + mesh->positions[d]) / 3.0f;
            ASSERT_GT(glm::dot(face, centroid - middle), 0.0f)
                << c.name << " triangle " << i / 3 << " faces inward";
        }
    }
    for (const Vector3& n : mesh->normals) ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f);
}

// A closed shape's surface area tells whether any part is missing (a cap, a seam, a pole).
TEST(PrimitiveArea, ClosedShapesHaveTheirSurfaceArea) {
    // With r = 0.5 and height 2 the cylinder is 2 pi for the side plus 0.5 pi for the caps. The
    // capsule is pi for its two half spheres plus pi for the side.
    const struct {
        PrimitiveShape shape;
        float area;
    } cases[] = {
        {PrimitiveShape::Box, 6.0f},
        {PrimitiveShape::Sphere, engine::Math::PI},                   // 4 pi r^2, r = 0.5
        {PrimitiveShape::Cylinder, engine::Math::PI * 2.5f},          // 2 pi r h + 2 pi r^2
        {PrimitiveShape::Capsule, engine::Math::PI * (1.0f + 1.0f)},  // sphere + side of height 1
    };
    for (const auto& c : cases) {
        auto mesh = engine::PrimitiveMesh(c.shape);
        float area = 0.0f;
        for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
            const auto& p = mesh->positions;
            // Half the length of the cross product of two edges is the triangle's area, whichever
            // way it winds.
            area += 0.5f * glm::length(glm::cross(p[mesh->indices[i + 1]] - p[mesh->indices[i]],
                                                  p[mesh->indices[i + 2]] - p[mesh->indices[i]]));
        }
        // Flat facets fall a little short of the smooth surface, hence the 2 percent. A missing
        // part still shows: one cylinder cap is 0.25 pi of 2.5 pi, or 10 percent.
        EXPECT_NEAR(area, c.area, c.area * 0.02f) << static_cast<int>(c.shape);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, Primitive, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

// The mesh is mended one step at a time, so that each message comes from the single thing still
// wrong with it.
TEST(MeshData, CheckNamesWhatDoesNotFit) {
    engine::Mesh m;
    EXPECT_NE(m.Check().find("no triangles"), std::string::npos);
    m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.indices = {0, 1};
    EXPECT_NE(m.Check().find("multiple of 3"), std::string::npos);
    // Three positions allow indices 0 to 2, so 3 is the first one out of range.
    m.indices = {0, 1, 3};
    EXPECT_NE(m.Check().find("index 3"), std::string::npos);
    m.indices = {0, 2, 1};
    m.uvs = {{0, 0}};
    EXPECT_NE(m.Check().find("1 uvs for 3 positions"), std::string::npos);
    // Empty uvs count as absent, not as a mismatch with the positions.
    m.uvs.clear();
    EXPECT_EQ(m.Check(), "");
    m.RecalculateNormals();
    ASSERT_EQ(m.normals.size(), 3u);
    // (0,0,0) (0,1,0) (1,0,0): cross of the edges points along -Z.
    EXPECT_NEAR(m.normals[0].z, -1.0f, 1e-5f);
    EXPECT_EQ(m.bounds().max, Vector3(1, 1, 0));
}

// Each test keeps its harness as a local, so the harness is gone before TearDown deletes the
// folder it reads from.
class MeshFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder.
        // Tests within one process reuse the same path, which is why TearDown has to clear it.
        dir_ = std::filesystem::temp_directory_path() / ("cs-mesh-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "meshes");
        Write("build.json", R"({"scenes": []})");
        // Four positions and twelve indices make a closed solid of 4 triangles. The file gives no
        // normals, so any that turn up were computed on loading.
        Write("meshes/wedge.json",
              R"({"positions": [0,0,0, 1,0,0, 0,1,0, 0,0,1], "indices": [0,2,1, 0,1,3, 0,3,2, 1,2,3]})");
        // Well-formed JSON with bad content: two positions allow only indices 0 and 1.
        Write("meshes/broken.json", R"({"positions": [0,0,0, 1,0,0], "indices": [0,1,2]})");
        Write("meshes/notjson.json", "positions: 1 2 3");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // anything loads it. It creates no folders, so the subfolder must exist first.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }
    std::filesystem::path dir_;
};

TEST_F(MeshFiles, LoadOnceWithComputedNormalsAndRefuseBrokenFilesWithOneLine) {
    test::Harness h({.registerTypes = [] { engine::RegisterRenderTypes(); }, .contentDir = dir_});
    auto wedge = engine::LoadMeshAsset("meshes/wedge.json");
    ASSERT_TRUE(wedge);
    EXPECT_EQ(wedge->triangleCount(), 4u);
    EXPECT_EQ(wedge->normals.size(), 4u);
    // Compares the pointers, not the contents: the second call must hand back the same mesh.
    EXPECT_EQ(engine::LoadMeshAsset("meshes/wedge.json"), wedge) << "loaded once and shared";

    for (const char* path : {"meshes/broken.json", "meshes/notjson.json", "meshes/missing.json"}) {
        // Cleared for each path, so that the count below covers just the two failed calls that
        // follow.
        h.log().Clear();
        EXPECT_FALSE(engine::LoadMeshAsset(path)) << path;
        // The repeat is the point: a failure has to be remembered as well as a success, or a
        // broken mesh used by many objects would flood the log.
        EXPECT_FALSE(engine::LoadMeshAsset(path)) << path;
        EXPECT_EQ(h.log().CountContaining(path), 1) << path << ": one line, not one per use";
    }

    ASSERT_TRUE(h.LoadSceneText(R"({"objects": [{"name": "Rock", "components": [
        {"type": "MeshRenderer", "shape": "Mesh", "mesh": "meshes/wedge.json"}]}]})"))
        << h.lastError();
    // The renderer must end up with the mesh already loaded above, not a second copy read for the
    // scene.
    EXPECT_EQ(engine::GameObject::Find("Rock")->GetComponent<engine::MeshRenderer>()->sharedMesh(),
              wedge.get());
    EXPECT_FALSE(h.LoadSceneText(R"({"objects": [{"name": "R", "components": [
        {"type": "MeshRenderer", "shape": "Mesh"}]}]})"));
    EXPECT_NE(h.lastError().find("needs a \"mesh\""), std::string::npos) << h.lastError();
}

TEST_F(MeshFiles, MeshesAreKeptByTheirFolderAndPathSoAnotherContentReadsItsOwn) {
    test::Harness h({.registerTypes = [] { engine::RegisterRenderTypes(); }, .contentDir = dir_});
    auto wedge = engine::LoadMeshAsset("meshes/wedge.json");
    ASSERT_TRUE(wedge);

    // Placed inside the fixture's folder, so TearDown removes it too.
    const std::filesystem::path other = dir_ / "other";
    std::filesystem::create_directories(other / "meshes");
    std::ofstream(other / "build.json") << R"({"scenes": []})";
    // One triangle instead of four, so the count alone tells which of the two files was read.
    std::ofstream(other / "meshes/wedge.json")
        << R"({"positions": [0,0,0, 1,0,0, 0,1,0], "indices": [0,2,1]})";
    struct Case {
        const char* what;
        std::filesystem::path root;
        size_t triangles;
    };
    // The second root goes up from other, into meshes and up again, which ends at the fixture's
    // own folder. The spelling differs, so it matches only if paths are normalised before they are
    // compared.
    const Case cases[] = {
        {"another folder, the same path", other, 1u},
        {"the same folder spelt another way", other / ".." / "meshes" / "..", 4u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Content content(std::make_shared<engine::DirectoryAssetSource>(c.root));
        engine::ContentLibrary::Bind(&content);
        auto mesh = engine::LoadMeshAsset("meshes/wedge.json");
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->triangleCount(), c.triangles);
        // A count of 4 also marks the row whose root is the original folder, the only one expected
        // to return the very same mesh.
        EXPECT_EQ(mesh == wedge, c.triangles == 4u) << "one folder's file is read once";
        // Bind was given the address of a local, so the harness content goes back in before that
        // local is destroyed at the end of the pass.
        engine::ContentLibrary::Bind(&h.content());
    }
}

TEST(MaterialContent, ReadsEveryKeyAndRefusesMisspeltOnesByName) {
    test::Harness h({.registerTypes = [] { engine::RegisterRenderTypes(); }});
    ASSERT_TRUE(h.LoadSceneText(R"({"objects": [{"name": "Cell", "components": [{"type": "MeshRenderer",
        "shape": "Capsule", "isStatic": true, "material": {"color": "#40ff60", "emissive": [0, 0.8, 0.2],
        "texture": {"pattern": "Noise", "scale": 6, "seed": 3, "colorB": [0.6, 0.6, 0.6]}, "tiling": [2, 3],
        "specular": 0.4, "transparent": true, "unlit": false, "doubleSided": true}}]}]})"))
        << h.lastError();
    const auto* r = engine::GameObject::Find("Cell")->GetComponent<engine::MeshRenderer>();
    EXPECT_EQ(r->shape, PrimitiveShape::Capsule);
    EXPECT_TRUE(r->isStatic);
    const engine::Material& m = r->material;
    // Green is ff in "#40ff60", 255 of 255. The emissive colour below is given as a list of
    // numbers, so both notations are read.
    EXPECT_NEAR(m.color.g, 1.0f, 1e-6f);
    EXPECT_NEAR(m.emissive.g, 0.8f, 1e-6f);
    EXPECT_EQ(m.texture.pattern, engine::TexturePattern::Noise);
    EXPECT_FLOAT_EQ(m.texture.scale, 6.0f);
    EXPECT_EQ(m.texture.seed, 3);
    EXPECT_EQ(m.tiling, engine::Vector2(2, 3));
    EXPECT_TRUE(m.transparent && m.doubleSided && !m.unlit);

    // What was read writes back the same.
    nlohmann::json out;
    engine::FieldCodec<engine::Material>::Write(m, out);
    engine::Material again;
    std::string error;
    ASSERT_TRUE(engine::FieldCodec<engine::Material>::Read(out, again, nullptr, &error)) << error;
    // Keys stand in for a comparison field by field; the key test below shows that they react to a
    // change in each of nine fields.
    EXPECT_EQ(again.Key(), m.Key());

    // Misspelt keys are refused by name instead of being ignored, inside the nested texture as
    // well. The last row is a quoted string that would do as a colour but not as a whole material.
    const struct {
        const char* material;
        const char* says;
    } bad[] = {
        {R"({"colour": [1, 0, 0]})", "unknown key \"colour\""},
        {R"({"color": "red"})", "\"color\""},
        {R"({"texture": "Marble"})", "pattern"},
        {R"({"texture": {"pattern": "Checker", "cells": 0}})", "cells"},
        {R"({"texture": {"pattern": "Checker", "size": 9000}})", "size"},
        {R"({"texture": {"patern": "Checker"}})", "unknown key \"patern\""},
        {R"({"specular": -1})", "specular"},
        {R"({"tiling": [0, 1]})", "tiling"},
        {R"("#ff0000")", "material"},
    };
    for (const auto& b : bad) {
        const std::string scene =
            std::string(R"({"objects": [{"name": "R", "components": [{"type": "MeshRenderer",
            "material": )") +
            b.material + "}]}]}";
        EXPECT_FALSE(h.LoadSceneText(scene)) << b.material;
        EXPECT_NE(h.lastError().find(b.says), std::string::npos) << b.material << " -> " << h.lastError();
    }
}

TEST(MaterialKey, EqualMaterialsShareAKeyAndEveryVisibleDifferenceChangesIt) {
    const engine::Material base;
    EXPECT_EQ(base.Key(), engine::Material{}.Key());
    // Each variant differs from the default in exactly one field, so a failing index points
    // straight at the field the key leaves out.
    std::vector<engine::Material> variants(9);
    variants[0].color.r = 0.5f;
    variants[1].texture.pattern = engine::TexturePattern::Checker;
    variants[2].tiling.x = 2;
    variants[3].emissive.g = 0.1f;
    variants[4].specular = 0.9f;
    variants[5].transparent = true;
    variants[6].unlit = true;
    variants[7].doubleSided = true;
    variants[8].mainTexture = engine::Texture::Create(2, 2);
    for (size_t i = 0; i < variants.size(); ++i) EXPECT_NE(variants[i].Key(), base.Key()) << "variant " << i;
}

TEST(PatternTextures, AreGeneratedOnceAndTileWithoutASeam) {
    engine::TextureDesc d;
    d.pattern = engine::TexturePattern::Checker;
    d.cells = 4;
    d.size = 16;
    d.colorA = engine::Color::White();
    d.colorB = engine::Color::Black();
    auto checker = engine::PatternTexture(d);
    ASSERT_TRUE(checker);
    EXPECT_EQ(engine::PatternTexture(d), checker);
    EXPECT_EQ(checker->GetPixel(0, 0), engine::Color::White());
    // 16 pixels over 4 cells gives cells 4 pixels wide, so x = 4 is the first pixel of the second
    // cell. Moving one cell in both directions, to (4, 4), returns to the first colour.
    EXPECT_EQ(checker->GetPixel(4, 0), engine::Color::Black());
    EXPECT_EQ(checker->GetPixel(4, 4), engine::Color::White());
    // A description left at its defaults asks for no pattern and yields no texture.
    EXPECT_FALSE(engine::PatternTexture({}));

    // The cells and colours set for the checker carry over; only the pattern and size change.
    d.pattern = engine::TexturePattern::Noise;
    d.size = 64;
    auto noise = engine::PatternTexture(d);
    float edge = 0.0f, inner = 0.0f;
    for (int y = 0; y < 64; ++y) {
        // Sums the step across the wrap over all rows, next to the same sum for two neighbouring
        // columns in the middle. A seam would make the first far larger than the second.
        edge += std::fabs(noise->GetPixel(63, y).r - noise->GetPixel(0, y).r);
        inner += std::fabs(noise->GetPixel(32, y).r - noise->GetPixel(31, y).r);
    }
    // The added 0.5 is under 0.008 per row, enough to keep the limit from collapsing when the
    // middle columns happen to be nearly equal.
    EXPECT_LT(edge, inner * 2.0f + 0.5f) << "the wrap from the last column to the first is no bigger a step";
    float lo = 1.0f, hi = 0.0f;
    for (int x = 0; x < 64; ++x) {
        lo = std::min(lo, noise->GetPixel(x, 20).r);
        hi = std::max(hi, noise->GetPixel(x, 20).r);
    }
    // A texture of one flat colour would pass the seam check with both sums at zero, so the spread
    // is tested separately.
    EXPECT_GT(hi - lo, 0.2f) << "noise that varies";
}

}  // namespace
