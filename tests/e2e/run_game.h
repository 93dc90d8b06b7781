// Runs the real cellstrike binary for end-to-end tests and collects what it did.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace test {

struct GameRun {
    int exitCode = -1;
    std::string output;  // standard output and error, interleaved
    bool Logged(const std::string& message) const;  // a log line whose message is exactly this
    int CountLogged(const std::string& message) const;
};

// Runs cellstrike with `args` and no standard input; the binary comes from CS_GAME_BINARY.
GameRun RunGame(const std::vector<std::string>& args);

// Every value a script's "print" step wrote for `target` ("X.y = 1 2 3" -> "1 2 3"), in the order printed.
std::vector<std::string> AllPrinted(const std::string& output, const std::string& target);

// A scratch folder for one test, removed when it goes.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path Write(const std::string& name, const std::string& text) const;

private:
    std::filesystem::path path_;
};

}  // namespace test
