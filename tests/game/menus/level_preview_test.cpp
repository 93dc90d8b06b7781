// The selection page's mission picture, drawn by a real renderer on an offscreen GL context from a
// copy of the build's content: drawn once per content, drawn again when the level's content changes,
// and the level copy it was drawn from gone once it has been drawn.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/world.h"
#include "engine/platform/window.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/menus/level_preview.h"
#include "game/menus/level_selection.h"
#include "game/register_types.h"
#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;

// A scratch copy of the build's content, which a test may change.
class ContentCopy {
public:
    ContentCopy() : dir_(fs::temp_directory_path() / ("cellstrike-preview-" + std::to_string(::getpid()))) {
        fs::remove_all(dir_);
        fs::copy(test::BuildContentDir(), dir_, fs::copy_options::recursive);
    }
    ~ContentCopy() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const fs::path& dir() const { return dir_; }
    void Replace(const std::string& file, const std::string& from, const std::string& to) {
        std::ifstream in(dir_ / file);
        std::stringstream s;
        s << in.rdbuf();
        std::string text = s.str();
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        std::ofstream(dir_ / file) << text;
    }

private:
    fs::path dir_;
};

// The selection page with a renderer behind it.
struct Page {
    explicit Page(const fs::path& content)
        : h(test::HarnessOptions{.registerTypes = game::RegisterGameTypes, .contentDir = content}) {
        engine::platform::WindowSettings settings;
        settings.width = 640;
        settings.height = 360;
        settings.offscreen = true;
        settings.highDpi = false;
        std::string error;
        window = engine::platform::Window::Create(settings, &error);
        if (window) render = std::make_unique<engine::RenderModule>(*window);
    }
    ~Page() {
        h.world().LoadPreparedScene(h.content().BeginFromText(R"({"objects": []})", "empty"), "Empty");
        render.reset();
        window.reset();
    }
    void Frame() {
        h.Step(1);
        render->RenderFrame();
    }
    test::Harness h;
    std::unique_ptr<engine::platform::Window> window;
    std::unique_ptr<engine::RenderModule> render;
};

TEST(LevelPreview, IsDrawnOncePerContentAndAgainWhenTheLevelChanges) {
    ContentCopy content;
    int draws = game::LevelPreview::DrawCount();
    uint64_t firstHash = 0;
    {
        Page page(content.dir());
        ASSERT_TRUE(page.render) << "no GL context for the preview test";
        ASSERT_TRUE(page.h.LoadScene("LevelSelection")) << page.h.lastError();
        page.Frame();
        auto* preview = page.h.world().FindObjectOfType<game::LevelPreview>();
        auto* selection = page.h.world().FindObjectOfType<game::LevelSelection>();
        EXPECT_EQ(game::LevelPreview::DrawCount(), ++draws) << "mission 1 is drawn when the page opens";
        EXPECT_TRUE(selection->levelImage->runtimeTexture) << "the picture shows";
        firstHash = preview->shownHash();
        page.Frame();
        page.Frame();
        EXPECT_EQ(page.h.world().FindByPath("PreviewStage"), nullptr) << "the level copy goes once drawn";

        selection->DisplayLevel(1);
        EXPECT_EQ(game::LevelPreview::DrawCount(), ++draws) << "mission 2 has its own picture";
        EXPECT_NE(preview->shownHash(), firstHash);
        page.Frame();
        selection->DisplayLevel(0);
        EXPECT_EQ(game::LevelPreview::DrawCount(), draws) << "mission 1 again comes from the cache";
        EXPECT_EQ(preview->shownHash(), firstHash);
    }
    // The designers change mission 1's level: its picture is drawn again.
    content.Replace("scenes/Theme1.json", R"("name": "Level1")", R"("name": "Level1", "tag": "Untagged")");
    {
        Page page(content.dir());
        ASSERT_TRUE(page.h.LoadScene("LevelSelection")) << page.h.lastError();
        page.Frame();
        EXPECT_EQ(game::LevelPreview::DrawCount(), ++draws);
        EXPECT_NE(page.h.world().FindObjectOfType<game::LevelPreview>()->shownHash(), firstHash);
    }
}

}  // namespace
