// Test harness: see harness.h.
#include "tests/support/harness.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "engine/core/registry.h"
#include "engine/core/services.h"

namespace test {

std::filesystem::path BuildContentDir() {
    if (const char* dir = std::getenv("CS_CONTENT_DIR")) return dir;
    return std::filesystem::current_path() / "content";
}

namespace {
std::filesystem::path MakeTempDir() {
    // mkdtemp overwrites the X's with the name it chose, so it needs a writable string.
    std::string templ = (std::filesystem::temp_directory_path() / "cellstrike-test-XXXXXX").string();
    if (!mkdtemp(templ.data())) throw std::runtime_error("cannot create a temporary folder");
    return templ;
}
}  // namespace

Harness::Harness(HarnessOptions options) : options_(std::move(options)) {
    tempDir_ = MakeTempDir();
    log_ = std::make_unique<engine::LogCapture>();
    prefsPath_ = tempDir_ / "prefs.sqlite";
    prefs_ = engine::PrefsStore::Open(prefsPath_);
    // Preferences and content are bound before the engine is built, and registerTypes runs before
    // a test can load a scene that uses its types.
    engine::Prefs::Bind(prefs_.get());
    const std::filesystem::path dir = options_.contentDir.empty() ? BuildContentDir() : options_.contentDir;
    content_ = std::make_unique<engine::Content>(std::make_shared<engine::DirectoryAssetSource>(dir));
    engine::ContentLibrary::Bind(content_.get());
    engine::EngineSettings settings;
    settings.headless = true;
    settings.fixedFrameTime = options_.frameTime;
    settings.seed = options_.seed;
    engine_ = std::make_unique<engine::Engine>(settings);
    if (options_.registerTypes) options_.registerTypes();
    engine_->world().SetSceneSource(content_.get());
}

Harness::~Harness() {
    // The engine goes first, while the services it may reach are still bound and alive.
    // Preferences are unbound before they are destroyed; content_ dies later, with the members.
    engine_.reset();
    engine::ContentLibrary::Bind(nullptr);
    engine::Prefs::Bind(nullptr);
    prefs_.reset();
    log_.reset();
    // The next test starts from a clean service table: no screen size, volume or cached asset of
    // this one carries over.
    engine::ResetServices();
    // The error_code overload does not throw on a file system error, which matters in a
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(tempDir_, ec);
}

void Harness::Step(int frames) {
    for (int i = 0; i < frames; ++i) engine_->Frame();
}

void Harness::Simulate(float seconds) {
    // Rounds up to whole frames; the small slack keeps float error from adding one. At 1/60 s a
    // frame, 1.5 s gives 90 frames and 0.02 s (1.2 frames) gives 2.
    const int frames = static_cast<int>(std::ceil(seconds / options_.frameTime - 1e-4f));
    Step(frames);
}

bool Harness::StepUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        engine_->Frame();
    }
    // One more check, so a condition met by the last frame still counts.
    return done();
}

bool Harness::LoadSceneText(const std::string& json, const std::string& sceneName) {
    // Comparing the log's length before and after keeps an older line from being reported as the
    // reason for this failure.
    const size_t before = log_->Lines().size();
    const bool ok = world().LoadPreparedScene(content_->BeginFromText(json, sceneName + ".json"), sceneName);
    lastError_.clear();
    if (!ok && log_->Lines().size() > before) lastError_ = log_->Lines().back().message;
    return ok;
}

bool Harness::LoadScene(const std::string& name) {
    const size_t before = log_->Lines().size();
    const bool ok = world().LoadSceneNow(name);
    lastError_.clear();
    if (!ok && log_->Lines().size() > before) lastError_ = log_->Lines().back().message;
    return ok;
}

}  // namespace test
