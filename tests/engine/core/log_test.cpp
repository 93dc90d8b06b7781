// The log's file and console sinks: a line repeated frame after frame is written once and then
// counted, every line still reaches the capture, and the file rotates instead of growing without end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "engine/core/log.h"

namespace {

namespace fs = std::filesystem;

// Checks the log by sending lines through the shared engine::Log into a FileLogSink and then
// reading the files back from disk. Each test registers its sink, logs, removes the sink and lets
// it go out of scope before it opens a file. The frame number is set by hand, because it decides
// whether an equal line counts as a repeat. The fixture gives the files a directory of their own
// and deletes it afterwards.
std::vector<std::string> MessagesIn(const fs::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        // Only the text after the first "] " is compared; a line without that mark is kept whole.
        const size_t close = line.find("] ");
        out.push_back(close == std::string::npos ? line : line.substr(close + 2));
    }
    return out;
}

class LogSinks : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's files.
        dir_ = fs::temp_directory_path() / ("cs-log-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // The frame number is set on the log itself, not on a sink, so it would carry over into
        // the next test.
        engine::Log::SetFrame(0);
        fs::remove_all(dir_);
    }
    fs::path File(const std::string& name = "game.log") const { return dir_ / name; }
    fs::path dir_;
};

TEST_F(LogSinks, ALineRepeatedFrameAfterFrameIsWrittenOnceThenCounted) {
    engine::LogCapture capture;
    {
        engine::FileLogSink sink(File().string());
        engine::Log::AddSink(&sink);
        uint64_t frame = 1;
        engine::Log::SetFrame(frame);
        engine::Log::Info("Crouch");
        for (int i = 0; i < 5; ++i) {
            engine::Log::SetFrame(++frame);
            engine::Log::Info("Crouch");
        }
        engine::Log::SetFrame(++frame);
        engine::Log::Info("Stand");
        engine::Log::Info("Stand");  // twice in one frame: both are news
        engine::Log::SetFrame(++frame);
        engine::Log::Warning("Stand");  // another level is another line
        engine::Log::SetFrame(++frame);
        engine::Log::Warning("Stand");
        engine::Log::RemoveSink(&sink);
    }
    // The five later "Crouch" lines become one count, written before "Stand". The last count has
    // no line after it, so it must be out by the time the sink is gone.
    EXPECT_EQ(MessagesIn(File()), (std::vector<std::string>{"Crouch", "(repeated 5 times)", "Stand", "Stand",
                                                            "Stand", "(repeated 1 times)"}));
    EXPECT_EQ(capture.Count("Crouch"), 6) << "the capture sees every line";
    EXPECT_EQ(capture.Count("Stand"), 4);
}

TEST_F(LogSinks, TheFileRotatesAtItsLimitKeepingThreeFiles) {
    constexpr long kLimit = 1000;
    {
        engine::FileLogSink sink(File().string(), kLimit);
        engine::Log::AddSink(&sink);
        // The number makes every line different, so none is folded as a repeat. At 27 to 29
        // characters each, 200 lines come to over 5600 bytes, more than three files of 1000 can
        // hold.
        for (int i = 0; i < 200; ++i) engine::Log::Info("line ", i, " of the rotation test");
        engine::Log::RemoveSink(&sink);
    }
    EXPECT_TRUE(fs::exists(File()));
    EXPECT_TRUE(fs::exists(File("game.log.1")));
    EXPECT_TRUE(fs::exists(File("game.log.2")));
    EXPECT_FALSE(fs::exists(File("game.log.3")));
    for (const char* name : {"game.log", "game.log.1", "game.log.2"})
        EXPECT_LE(fs::file_size(File(name)), static_cast<uintmax_t>(kLimit + 200)) << name;
    const auto newest = MessagesIn(File());
    ASSERT_FALSE(newest.empty());
    EXPECT_EQ(newest.back(), "line 199 of the rotation test");
    const auto older = MessagesIn(File("game.log.1"));
    ASSERT_FALSE(older.empty());
    EXPECT_EQ(older.back(), "line " + std::to_string(199 - static_cast<int>(newest.size())) + " of the rotation test")
        << "the files follow each other without a gap";
}

}  // namespace
