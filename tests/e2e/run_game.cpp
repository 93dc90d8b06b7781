// Runs the game binary as a child process with its output captured.
#include "tests/e2e/run_game.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace test {

// Starts the game as a child process, gathers everything it writes and gives the tests ways to
// search that text. RunGame blocks until the child has closed its output and exited, so a GameRun
// is complete when returned. CountLogged and AllPrinted both find a message by the "] " that ends
// the log prefix. ScratchDir holds the files a run reads and writes, and must outlive the RunGame
// call that uses them.
GameRun RunGame(const std::vector<std::string>& args) {
    const char* binary = std::getenv("CS_GAME_BINARY");
    if (!binary) throw std::runtime_error("CS_GAME_BINARY is not set");
    // The game's navigation cache stays out of the user's folders: next to the binary under test, or
    // where the test asks (CS_TEST_CACHE).
    const char* own = std::getenv("CS_TEST_CACHE");
    const std::string cache =
        own ? std::string(own) : (std::filesystem::path(binary).parent_path() / "test-cache").string();
    int pipeFds[2];
    if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        const int devnull = open("/dev/null", O_RDONLY);
        dup2(devnull, STDIN_FILENO);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(binary));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // Set after the fork, so the test process keeps its own environment.
        setenv("XDG_CACHE_HOME", cache.c_str(), 1);
        execv(binary, argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied
        // from the test process.
        _exit(127);
    }
    // While the parent held this write end open, read would never report the end of the output.
    close(pipeFds[1]);
    GameRun run;
    char buf[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buf, sizeof buf)) > 0) run.output.append(buf, static_cast<size_t>(n));
    close(pipeFds[0]);
    // Waiting comes after the pipe is drained; a child blocked on a full pipe would never exit.
    int status = 0;
    waitpid(pid, &status, 0);
    // A killed child gives 128 plus the signal number: signal 11 becomes 139.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

int GameRun::CountLogged(const std::string& message) const {
    // Log lines are "DATE TIME [level] message".
    std::istringstream in(output);
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        // The rest of the line must equal the message, so "jump in" does not count "jump in 2".
        const size_t close = line.find("] ");
        if (close != std::string::npos && line.compare(close + 2, std::string::npos, message) == 0) ++count;
    }
    return count;
}

bool GameRun::Logged(const std::string& message) const { return CountLogged(message) > 0; }

ScratchDir::ScratchDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "cellstrike-e2e-XXXXXX").string();
    // mkdtemp replaces the X's in place, so templ then holds the real name.
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path ScratchDir::Write(const std::string& name, const std::string& text) const {
    const auto p = path_ / name;
    // The temporary stream closes at the end of this statement, so the text is written out before
    // a game opens the file.
    std::ofstream(p) << text;
    return p;
}

std::vector<std::string> AllPrinted(const std::string& output, const std::string& target) {
    std::vector<std::string> values;
    const std::string marker = "] " + target + " = ";
    for (size_t at = output.find(marker); at != std::string::npos; at = output.find(marker, at + 1)) {
        const size_t start = at + marker.size();
        // Without a final newline the length is still huge, and substr stops at the end of the
        // output.
        values.push_back(output.substr(start, output.find('\n', start) - start));
    }
    return values;
}

}  // namespace test
