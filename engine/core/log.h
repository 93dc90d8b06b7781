// Log: leveled, timestamped lines to any number of sinks (stderr, a file, a test capture).
// Game texts go into the message verbatim; the sink adds the time stamp and level.
#pragma once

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

// Formats "2026-12-23 08:41:07.125 [info] message" and writes it, one line per message.
class StreamLogSink : public LogSink {
public:
    explicit StreamLogSink(std::FILE* out) : out_(out) {}
    void Write(LogLevel level, std::string_view timestamp, std::string_view message) override;

private:
    std::FILE* out_;
};

// Appends to a file; each line is flushed so a crash loses nothing already logged.
class FileLogSink : public LogSink {
public:
    explicit FileLogSink(const std::string& path);
    ~FileLogSink() override;
    bool IsOpen() const { return file_ != nullptr; }
    void Write(LogLevel level, std::string_view timestamp, std::string_view message) override;

private:
    std::FILE* file_ = nullptr;
};

namespace Log {

void AddSink(LogSink* sink);
void RemoveSink(LogSink* sink);
void SetMinLevel(LogLevel level);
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
