// Log sinks and the process-wide sink list.
#include "engine/core/log.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace engine {

namespace {

struct LogState {
    std::mutex mutex;  // network callbacks may log from other threads
    std::vector<LogSink*> sinks;
    LogLevel minLevel = LogLevel::Info;
};

LogState& State() {
    static LogState state;
    return state;
}

std::string Timestamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return buf;
}

void WriteLine(std::FILE* out, LogLevel level, std::string_view timestamp, std::string_view message) {
    std::fprintf(out, "%.*s [%s] %.*s\n", static_cast<int>(timestamp.size()), timestamp.data(),
                 LogLevelName(level), static_cast<int>(message.size()), message.data());
    std::fflush(out);
}

}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

bool ParseLogLevel(std::string_view text, LogLevel& out) {
    if (text == "info") out = LogLevel::Info;
    else if (text == "warning") out = LogLevel::Warning;
    else if (text == "error") out = LogLevel::Error;
    else return false;
    return true;
}

void StreamLogSink::Write(LogLevel level, std::string_view timestamp, std::string_view message) {
    WriteLine(out_, level, timestamp, message);
}

FileLogSink::FileLogSink(const std::string& path) : file_(std::fopen(path.c_str(), "a")) {}

FileLogSink::~FileLogSink() {
    if (file_) std::fclose(file_);
}

void FileLogSink::Write(LogLevel level, std::string_view timestamp, std::string_view message) {
    if (file_) WriteLine(file_, level, timestamp, message);
}

namespace Log {

void AddSink(LogSink* sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.push_back(sink);
}

void RemoveSink(LogSink* sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(std::remove(s.sinks.begin(), s.sinks.end(), sink), s.sinks.end());
}

void SetMinLevel(LogLevel level) { State().minLevel = level; }
LogLevel MinLevel() { return State().minLevel; }

void Write(LogLevel level, std::string_view message) {
    auto& s = State();
    if (level < s.minLevel) return;
    const std::string stamp = Timestamp();
    std::lock_guard lock(s.mutex);
    for (LogSink* sink : s.sinks) sink->Write(level, stamp, message);
}

}  // namespace Log

LogCapture::LogCapture() { Log::AddSink(this); }
LogCapture::~LogCapture() { Log::RemoveSink(this); }

void LogCapture::Write(LogLevel level, std::string_view, std::string_view message) {
    lines_.push_back({level, std::string(message)});
}

std::vector<std::string> LogCapture::Messages() const {
    std::vector<std::string> out;
    for (const auto& l : lines_) out.push_back(l.message);
    return out;
}

bool LogCapture::Contains(std::string_view message) const { return Count(message) > 0; }

int LogCapture::Count(std::string_view message) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.message == message; }));
}

int LogCapture::CountContaining(std::string_view needle) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                          [&](const Line& l) { return l.message.find(needle) != std::string::npos; }));
}

}  // namespace engine
