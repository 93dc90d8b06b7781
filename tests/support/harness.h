// Test harness: a headless engine with a fixed frame, scenes from JSON text or the real content, a
// log capture and a temporary preferences store. One Harness at a time, like the Engine it owns.
//
//   test::Harness h;
//   ASSERT_TRUE(h.LoadSceneText(R"({"objects": [{"name": "A", "components": [{"type": "Foo"}]}]})"));
//   h.Simulate(1.5f);
//   EXPECT_TRUE(h.log().Contains("SelLevl1"));
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs.h"

namespace test {

struct HarnessOptions {
    float frameTime = 1.0f / 60.0f;
    uint64_t seed = 1;
    // Called once after the core types are registered: register the types the test needs.
    std::function<void()> registerTypes;
    // Content folder; empty means the build's content (CS_CONTENT_DIR).
    std::filesystem::path contentDir;
};

class Harness {
public:
    explicit Harness(HarnessOptions options = {});
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    engine::Engine& engine() { return *engine_; }
    engine::World& world() { return engine_->world(); }
    engine::Content& content() { return *content_; }
    engine::LogCapture& log() { return *log_; }
    engine::PrefsStore& prefs() { return *prefs_; }
    const std::filesystem::path& tempDir() const { return tempDir_; }
    const std::filesystem::path& prefsPath() const { return prefsPath_; }

    void Step(int frames = 1);
    // Runs whole frames until `seconds` of unscaled time have passed.
    void Simulate(float seconds);
    // Runs frames until `done` holds or `maxFrames` ran; true when it held.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 6000);

    // Loads a scene now from JSON text; false (with the reason in lastError()) when refused.
    bool LoadSceneText(const std::string& json, const std::string& sceneName = "Test");
    // Loads a scene of the content by name, now.
    bool LoadScene(const std::string& name);
    const std::string& lastError() const { return lastError_; }

    // Where a test may write scratch files (removed with the harness).
    std::filesystem::path TempFile(const std::string& name) const { return tempDir_ / name; }

private:
    HarnessOptions options_;
    std::filesystem::path tempDir_;
    std::filesystem::path prefsPath_;
    std::unique_ptr<engine::LogCapture> log_;
    std::unique_ptr<engine::PrefsStore> prefs_;
    std::unique_ptr<engine::Content> content_;
    std::unique_ptr<engine::Engine> engine_;
    std::string lastError_;
};

// The build's content folder (from CS_CONTENT_DIR, set by CTest).
std::filesystem::path BuildContentDir();

}  // namespace test
