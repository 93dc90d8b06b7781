// The bake cache: a second load of the same level reads the file, a changed level or damaged file is
// baked over with one log line, and writing never leaves a partial file behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "tests/engine/nav/nav_fixture.h"

namespace nav_test {
namespace {

namespace fs = std::filesystem;
using engine::NavBakeOrigin;
using engine::NavBakeReport;
using engine::NavMeshCache;

// Drives NavMeshCache with one small level, a floor with a box standing on it, and reads the
// outcome from the bake report and the log. Load makes a new cache object per call, so two calls
// in a row share nothing but the folder, and an answer that was not baked has to come from disk.
// The memory test keeps one cache object for both calls instead. The stale and damaged cases first
// put a good file in place, then load against it and check what replaced it.
class NavCacheTest : public ::testing::Test {
protected:
    // TempFile is called on harness, so harness must stay declared before dir. The box covers x 3
    // to 5 and z -4 to 4; the line from (0, -6) to (8, 0) enters it at z = -3.75, so the path
    // compared below has to bend.
    NavCacheTest() : dir(harness.TempFile("cache")) { level.AddBox({4, 1, 0}, {2, 2, 8}); }

    NavBakeReport Load(const engine::NavGeometry& g, const engine::NavBakeSettings& s = {}) {
        NavMeshCache cache(dir);  // a fresh cache each time: nothing kept in memory
        NavBakeReport r;
        // The fixture shares ownership of the mesh, so it can still be queried after the cache is
        // destroyed on return. The next Load replaces it.
        mesh = cache.Get("Theme1/Level", g, s, &r);
        return r;
    }
    int CacheLogLines() { return harness.log().CountContaining("navigation cache"); }

    test::Harness harness;
    fs::path dir;
    engine::NavGeometry level = Floor();
    std::shared_ptr<const engine::NavMeshData> mesh;
};

TEST_F(NavCacheTest, ASecondLoadReadsTheFileAndAnswersAsTheBakeDid) {
    const NavBakeReport first = Load(level);
    ASSERT_EQ(first.origin, NavBakeOrigin::Baked) << first.error;
    EXPECT_EQ(first.file, dir / "Theme1_Level.navmesh");
    EXPECT_TRUE(fs::exists(first.file));
    // Queried before the second Load, which overwrites mesh.
    engine::NavMeshPath baked;
    mesh->CalculatePath({0, 0, -6}, {8, 0, 0}, baked);

    const NavBakeReport second = Load(level);
    EXPECT_EQ(second.origin, NavBakeOrigin::DiskCache);
    EXPECT_EQ(second.polygons, first.polygons);
    engine::NavMeshPath loaded;
    mesh->CalculatePath({0, 0, -6}, {8, 0, 0}, loaded);
    // Compared without a tolerance: the mesh from the file has to give the very same corners.
    EXPECT_EQ(loaded.corners, baked.corners);
    EXPECT_EQ(CacheLogLines(), 0);
    // Written through a temporary name: nothing but the mesh is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(NavCacheTest, TheSameInputAgainIsServedFromMemory) {
    NavMeshCache cache(dir);
    auto a = cache.Get("Level", level, {});
    NavBakeReport r;
    auto b = cache.Get("Level", level, {}, &r);
    EXPECT_EQ(r.origin, NavBakeOrigin::MemoryCache);
    // Equality of shared pointers: both calls return the same mesh object, not an equal copy.
    EXPECT_EQ(a, b);
}

TEST_F(NavCacheTest, ChangedGeometryOrSettingsAreBakedAnewWithOneLogLine) {
    engine::NavGeometry moved = level;
    moved.vertices[3].x += 0.01f;
    struct Case {
        const char* what;
        engine::NavGeometry geometry;
        engine::NavBakeSettings settings;
    };
    const Case cases[] = {
        {"a vertex moved by a centimetre", moved, {}},
        {"another agent radius", level, {.agentRadius = 0.6f}},
        {"another cell height", level, {.cellHeight = 0.2f}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Load(level).origin, NavBakeOrigin::Baked) << c.what;  // the file holds the original
        // From the second case on, the load above met the previous case's file and logged a line
        // of its own. Clearing leaves the line of the load under test.
        harness.log().Clear();
        EXPECT_EQ(Load(c.geometry, c.settings).origin, NavBakeOrigin::Baked) << c.what;
        EXPECT_EQ(CacheLogLines(), 1) << c.what;
        EXPECT_EQ(Load(c.geometry, c.settings).origin, NavBakeOrigin::DiskCache) << c.what << ": rewritten";
    }
}

TEST_F(NavCacheTest, ADamagedFileIsBakedOverWithOneWarning) {
    const fs::path file = NavMeshCache(dir).FileFor("Theme1/Level");
    // Reads the whole file, lets the case edit the bytes and writes them back. Truncating on open
    // matters for the cases that shorten the data, as the old tail would otherwise remain.
    const auto damage = [&](auto&& edit) {
        std::ifstream in(file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        edit(bytes);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    };
    struct Case {
        const char* what;
        std::function<void(std::string&)> edit;
    };
    // The flipped byte leaves both the length and the first bytes intact, so it is noticed only if
    // the contents themselves are checked. It sits 100 bytes before the end, so the file has to be
    // at least that long.
    const Case cases[] = {
        {"cut short", [](std::string& b) { b.resize(b.size() / 2); }},
        {"one payload byte flipped", [](std::string& b) { b[b.size() - 100] ^= 0x40; }},
        {"not a mesh file", [](std::string& b) { b.replace(0, 8, "GARBAGE!"); }},
        {"empty", [](std::string& b) { b.clear(); }},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Load(level).origin, NavBakeOrigin::Baked) << c.what;
        damage(c.edit);
        harness.log().Clear();
        EXPECT_EQ(Load(level).origin, NavBakeOrigin::Baked) << c.what;
        // Asserted, because the next line indexes the first log line and needs one to exist.
        ASSERT_EQ(CacheLogLines(), 1) << c.what;
        EXPECT_EQ(harness.log().Lines()[0].level, engine::LogLevel::Warning) << c.what;
        EXPECT_EQ(Load(level).origin, NavBakeOrigin::DiskCache) << c.what << ": rewritten";
        // Without this the next case's first load would read the repaired file and report
        // DiskCache.
        fs::remove(file);
    }
}

TEST_F(NavCacheTest, AFolderThatCannotBeWrittenStillBakesAndSaysSo) {
    std::ofstream(harness.TempFile("blocker")) << "a file where the cache folder should be";
    // A folder cannot be created below a regular file, so writing fails whatever rights the test
    // runs with.
    NavMeshCache cache(harness.TempFile("blocker") / "nav");
    NavBakeReport r;
    EXPECT_TRUE(cache.Get("Level", level, {}, &r));
    EXPECT_EQ(r.origin, NavBakeOrigin::Baked);
    EXPECT_EQ(harness.log().CountContaining("cannot be written"), 1);
}

TEST(NavCacheFiles, KeysBecomePlainFileNames) {
    const NavMeshCache cache("/cache");
    EXPECT_EQ(cache.FileFor("Theme1.Level/Nav Surface"), fs::path("/cache/Theme1.Level_Nav_Surface.navmesh"));
    // A key of dots alone gets a prefix: "navmesh", the two dots, then ".navmesh". The empty key
    // below takes the same prefix, while the dot inside the longer key above stays as it is.
    EXPECT_EQ(cache.FileFor(".."), fs::path("/cache/navmesh...navmesh"));
    EXPECT_EQ(cache.FileFor(""), fs::path("/cache/navmesh.navmesh"));
}

}  // namespace
}  // namespace nav_test
