// The game as the executable assembles it, headless, in process: the engine with the input, widget,
// touch, physics, navigation, animation, tween and (loopback) audio modules, over a content folder
// whose files a test may replace. Used by the content fuzzer and the soak.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "apps/cellstrike/script_runner.h"
#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs.h"

namespace fuzz {

// A content folder with some of its files replaced by texts held in memory.
class OverlayAssets final : public engine::AssetSource {
public:
    explicit OverlayAssets(std::filesystem::path root);
    // The replaced file's text; the overlay no longer reads the folder's files as their own.
    void Replace(const std::string& path, std::string text);
    std::optional<std::string> ReadText(std::string_view path) const override;
    bool Exists(std::string_view path) const override;
    std::filesystem::path LocalPath(std::string_view path) const override;
    std::string_view ResolvedRoot() const override { return root_; }

private:
    engine::DirectoryAssetSource base_;
    std::string root_;
    std::map<std::string, std::string, std::less<>> replaced_;
};

struct RigOptions {
    std::filesystem::path contentDir;
    std::filesystem::path navCacheDir;  // shared by the cases: the shipped levels bake once
    std::filesystem::path prefsFile;    // empty: in memory
    uint64_t seed = 1;
};

class GameRig {
public:
    // `assets` serves the content; `inputTable` is the table text to load (null: the content's own).
    GameRig(const RigOptions& options, std::shared_ptr<OverlayAssets> assets);
    ~GameRig();
    GameRig(const GameRig&) = delete;
    GameRig& operator=(const GameRig&) = delete;

    // False with `error` when the build list or the input table is refused.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    bool LoadScene(const std::string& name);  // now; a refusal is logged
    void Step(int frames);
    engine::Engine& engine() { return *engine_; }
    engine::Content& content() { return *content_; }
    engine::PrefsStore& prefs() { return *prefs_; }
    // Feeds a script's key, button and touch steps to the input system, as the executable does.
    void Press(const app::InputStep& step);

private:
    struct Modules;
    std::string error_;
    std::unique_ptr<engine::PrefsStore> prefs_;
    std::unique_ptr<engine::Content> content_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<Modules> modules_;
};

// Registers the engine's and the game's types once.
void RegisterAllTypes();

}  // namespace fuzz
