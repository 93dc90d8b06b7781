// Log sinks and the process-wide sink list.
#include "engine/core/log.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace engine {

namespace {

// Sends log lines to a shared list of sinks. Log::Write drops lines below the minimum level,
// stamps the rest with local time and calls the sinks in turn under one mutex. The stream and file
// sinks pass each line through RepeatFolding, which compares it with the previous one using this
// frame counter, so folding depends on SetFrame being called as frames advance. LogCapture instead
// keeps lines in memory, unfolded. The list holds plain pointers and deletes none, so a sink has
// to be removed before it dies.
std::atomic<uint64_t> gFrame{0};

struct LogState {
    std::mutex mutex;  // network callbacks may log from other threads
    std::vector<LogSink*> sinks;
    LogLevel minLevel = LogLevel::Info;
};

// Built on first use, so logging also works from the constructors of other static objects.
LogState& State() {
    static LogState state;
    return state;
}

std::string Timestamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    // Only the part below a second is kept: 61234 ms since the epoch gives 234.
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return buf;
}

// Returns the bytes written.
long WriteLine(std::FILE* out, LogLevel level, std::string_view timestamp, std::string_view message) {
    // The views need not end in a zero byte, so their lengths are passed along.
    const int n = std::fprintf(out, "%.*s [%s] %.*s\n", static_cast<int>(timestamp.size()), timestamp.data(),
                               LogLevelName(level), static_cast<int>(message.size()), message.data());
    std::fflush(out);
    // fprintf returns a negative number on failure; counting it as 0 keeps a file's size tally
    // from shrinking.
    return n > 0 ? n : 0;
}

std::string RepeatedText(int repeats) { return "(repeated " + std::to_string(repeats) + " times)"; }

}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    // Reached only by a value outside the three enumerators.
    return "info";
}

// Matches exact lower-case names; on other text `out` keeps its value.
bool ParseLogLevel(std::string_view text, LogLevel& out) {
    if (text == "info") out = LogLevel::Info;
    else if (text == "warning") out = LogLevel::Warning;
    else if (text == "error") out = LogLevel::Error;
    else return false;
    return true;
}

// Returns whether the caller should write the line, and fills `pending` when a folded run has just
// ended. The same line in frames 10, 11 and 12 is written once and counted twice; a different line
// in frame 13 then yields "(repeated 2 times)" ahead of itself. A second copy within one frame is
// not folded.
bool RepeatFolding::Admit(LogLevel level, std::string_view message, std::string& pending, LogLevel& pendingLevel) {
    const uint64_t frame = Log::Frame();
    // Only the frame right after the line's last one continues a repetition; a line that comes back
    // after a quiet frame is news again.
    if (haveLast_ && level == lastLevel_ && message == last_ && frame == lastFrame_ + 1) {
        ++repeats_;
        lastFrame_ = frame;
        return false;
    }
    // Has to run before lastLevel_ is replaced, as the summary carries the level of the run it
    // closes.
    Flush(pending, pendingLevel);
    last_.assign(message);
    lastLevel_ = level;
    lastFrame_ = frame;
    haveLast_ = true;
    return true;
}

bool RepeatFolding::Flush(std::string& pending, LogLevel& pendingLevel) {
    if (repeats_ == 0) return false;
    pending = RepeatedText(repeats_);
    pendingLevel = lastLevel_;
    repeats_ = 0;
    return true;
}

// A run still open at the end has no later line to bring out its summary, so it is written here.
StreamLogSink::~StreamLogSink() {
    std::string pending;
    LogLevel pendingLevel;
    if (folding_.Flush(pending, pendingLevel)) WriteLine(out_, pendingLevel, Timestamp(), pending);
}

void StreamLogSink::Write(LogLevel level, std::string_view timestamp, std::string_view message) {
    std::string pending;
    LogLevel pendingLevel = level;
    const bool write = folding_.Admit(level, message, pending, pendingLevel);
    // The summary goes out before the new line and borrows its timestamp.
    if (!pending.empty()) WriteLine(out_, pendingLevel, timestamp, pending);
    if (write) WriteLine(out_, level, timestamp, message);
}

FileLogSink::FileLogSink(const std::string& path, long maxBytes, int keepFiles)
    : path_(path), maxBytes_(maxBytes), keepFiles_(std::max(1, keepFiles)), file_(std::fopen(path.c_str(), "a")) {
    // The file is opened for appending, so what earlier runs left counts towards maxBytes_. A
    // failed ftell gives -1, which is clamped to 0.
    if (file_ && std::fseek(file_, 0, SEEK_END) == 0) bytes_ = std::max(0L, std::ftell(file_));
}

FileLogSink::~FileLogSink() {
    if (!file_) return;
    std::string pending;
    LogLevel pendingLevel;
    if (folding_.Flush(pending, pendingLevel)) WriteLine(file_, pendingLevel, Timestamp(), pending);
    std::fclose(file_);
}

// keepFiles_ counts the live file too. With 3, ".2" is removed, ".1" becomes ".2" and the live
// file becomes ".1"; with 1, the live file is simply deleted.
void FileLogSink::Rotate() {
    std::fclose(file_);
    // The oldest goes, each older file moves up one, and the live file starts again empty.
    std::remove((path_ + "." + std::to_string(keepFiles_ - 1)).c_str());
    // Runs from the highest number down, so each target name is already free.
    for (int i = keepFiles_ - 2; i >= 1; --i)
        std::rename((path_ + "." + std::to_string(i)).c_str(), (path_ + "." + std::to_string(i + 1)).c_str());
    if (keepFiles_ > 1) std::rename(path_.c_str(), (path_ + ".1").c_str());
    else std::remove(path_.c_str());
    file_ = std::fopen(path_.c_str(), "a");
    bytes_ = 0;
}

void FileLogSink::Write(LogLevel level, std::string_view timestamp, std::string_view message) {
    // Also covers a reopen that failed in Rotate: from then on lines are dropped.
    if (!file_) return;
    std::string pending;
    LogLevel pendingLevel = level;
    const bool write = folding_.Admit(level, message, pending, pendingLevel);
    if (!pending.empty()) bytes_ += WriteLine(file_, pendingLevel, timestamp, pending);
    if (write) bytes_ += WriteLine(file_, level, timestamp, message);
    // Checked after writing, so a line is never split and a file may end somewhat over the limit.
    if (bytes_ >= maxBytes_) Rotate();
}

namespace Log {

void AddSink(LogSink* sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.push_back(sink);
}

// Takes the same lock as Write, so once it returns no other thread is still inside this sink.
void RemoveSink(LogSink* sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(std::remove(s.sinks.begin(), s.sinks.end(), sink), s.sinks.end());
}

void SetMinLevel(LogLevel level) { State().minLevel = level; }
void SetFrame(uint64_t frame) { gFrame.store(frame, std::memory_order_relaxed); }
uint64_t Frame() { return gFrame.load(std::memory_order_relaxed); }
LogLevel MinLevel() { return State().minLevel; }

void Write(LogLevel level, std::string_view message) {
    auto& s = State();
    if (level < s.minLevel) return;
    const std::string stamp = Timestamp();
    // The mutex is not recursive: a sink that logs from its own Write would lock up here.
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

// Counts exact matches of the whole message, while CountContaining accepts a part of it.
int LogCapture::Count(std::string_view message) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.message == message; }));
}

int LogCapture::CountContaining(std::string_view needle) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                          [&](const Line& l) { return l.message.find(needle) != std::string::npos; }));
}

}  // namespace engine
