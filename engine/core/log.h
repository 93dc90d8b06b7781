// Log: leveled, timestamped lines to any number of sinks (stderr, a file, a test capture).
// Game texts go into the message verbatim; the sink adds the time stamp and level.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

const char* LogLevelName(LogLevel level);
bool ParseLogLevel(std::string_view text, LogLevel& out);

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view timestamp, std::string_view message) = 0;
};

// Folds a line that comes back unchanged frame after frame (a posture line while crouched): the first
// is written, the repeats are counted, and "(repeated N times)" is written when another line comes.
// Lines repeated within one frame are all written; only frame-by-frame repetition is folded.
class RepeatFolding {
public:
    // Whether to write this line now; `pending` gets a "(repeated N times)" line to write first.
    bool Admit(LogLevel level, std::string_view message, std::string& pending, LogLevel& pendingLevel);
    // The "(repeated N times)" line still owed, if any (at the end of the run).
    bool Flush(std::string& pending, LogLevel& pendingLevel);

private:
    std::string last_;
    LogLevel lastLevel_ = LogLevel::Info;
    uint64_t lastFrame_ = 0;
    bool haveLast_ = false;
    int repeats_ = 0;
};

// Formats "2026-12-23 08:41:07.125 [info] message" and writes it, one line per message, with
// frame-by-frame repeats folded.
class StreamLogSink : public LogSink {
public:
    explicit StreamLogSink(std::FILE* out) : out_(out) {}
    ~StreamLogSink() override;
    void Write(LogLevel level, std::string_view timestamp, std::string_view message) override;

private:
    std::FILE* out_;
    RepeatFolding folding_;
};

// Appends to a file; each line is flushed so a crash loses nothing already logged. Repeats fold as on
// the console, and the file rotates when it passes `maxBytes`: "game.log" becomes "game.log.1", the
// older ones move up, and no more than `keepFiles` files are kept in all.
class FileLogSink : public LogSink {
public:
    static constexpr long kDefaultMaxBytes = 10L * 1024 * 1024;
    static constexpr int kDefaultKeepFiles = 3;

    explicit FileLogSink(const std::string& path, long maxBytes = kDefaultMaxBytes, int keepFiles = kDefaultKeepFiles);
    ~FileLogSink() override;
    bool IsOpen() const { return file_ != nullptr; }
    void Write(LogLevel level, std::string_view timestamp, std::string_view message) override;

private:
    void Rotate();
    std::string path_;
    long maxBytes_;
    int keepFiles_;
    long bytes_ = 0;
    std::FILE* file_ = nullptr;
    RepeatFolding folding_;
};

namespace Log {

void AddSink(LogSink* sink);
void RemoveSink(LogSink* sink);
void SetMinLevel(LogLevel level);
// The frame now running (the engine sets it at each frame's start); repeat folding compares it.
void SetFrame(uint64_t frame);
uint64_t Frame();
LogLevel MinLevel();
void Write(LogLevel level, std::string_view message);

// Concatenates its arguments the way the game builds its texts: Log::Info("SelLevl", 3) -> "SelLevl3".
template <class... Args>
std::string Concat(const Args&... args) {
    std::ostringstream s;
    (s << ... << args);
    return s.str();
}

template <class... Args>
void Info(const Args&... args) {
    if (MinLevel() <= LogLevel::Info) Write(LogLevel::Info, Concat(args...));
}
template <class... Args>
void Warning(const Args&... args) {
    if (MinLevel() <= LogLevel::Warning) Write(LogLevel::Warning, Concat(args...));
}
template <class... Args>
void Error(const Args&... args) {
    Write(LogLevel::Error, Concat(args...));
}

}  // namespace Log

// Collects messages for assertions; installs itself for its lifetime.
class LogCapture : public LogSink {
public:
    struct Line {
        LogLevel level;
        std::string message;
    };
    LogCapture();
    ~LogCapture() override;
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void Write(LogLevel level, std::string_view timestamp, std::string_view message) override;
    const std::vector<Line>& Lines() const { return lines_; }
    std::vector<std::string> Messages() const;
    bool Contains(std::string_view message) const;
    int Count(std::string_view message) const;
    // Lines containing `needle` anywhere.
    int CountContaining(std::string_view needle) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
};

}  // namespace engine
