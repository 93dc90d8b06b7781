// Opening links: see open_url.h. The desktop handler is xdg-open, started by fork and exec with an
// argument vector (never through a shell, so a link cannot smuggle in a command). A second fork
// lets the handler outlive us without leaving a zombie behind.
#include "engine/platform/open_url.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace engine::platform {

namespace {

// A function-local static is built at first use, so an opener can be set even during static
// initialisation.
UrlOpener& Opener() {
    static UrlOpener opener;
    return opener;
}

// Only text is lowered, so prefix must be given in lower case. The cast matters because
// std::tolower is undefined for negative char values.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// xdg-open's full path, found in the parent: the forked child may only call async-signal-safe
// functions, and a PATH search is not one of them.
std::string FindOnPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!dirs.empty()) {
        const size_t colon = dirs.find(':');
        // With no colon left, find gives npos and substr takes the whole rest; dirs then becomes
        // empty and ends the loop. "/a:/b" yields "/a", then "/b".
        const std::string_view dir = dirs.substr(0, colon);
        dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
        // Empty entries, which a shell would read as the current directory, are skipped.
        if (dir.empty()) continue;
        const std::filesystem::path candidate = std::filesystem::path(dir) / program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

bool LaunchDetached(const std::string& program, const std::string& argument) {
    // execv wants writable char pointers, hence the copies. They are made before the fork because
    // allocating memory in the child is not async-signal-safe.
    std::string argv0 = program;
    std::string argv1 = argument;
    char* argv[] = {argv0.data(), argv1.data(), nullptr};
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        if (fork() == 0) {
            const int devNull = open("/dev/null", O_RDWR);
            if (devNull >= 0) {
                dup2(devNull, STDIN_FILENO);
                dup2(devNull, STDOUT_FILENO);
            }
            execv(argv[0], argv);
            // Reached only when execv fails. _exit skips the exit handlers and buffered output
            // inherited from the parent, which must not run twice.
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    // Reaps the first child, which exits at once, and tries again when a signal interrupts the
    // wait. The result reflects that child's exit status alone.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool IsOpenableUrl(std::string_view url) {
    size_t schemeLength = 0;
    if (StartsWithNoCase(url, "https://"))
        schemeLength = 8;
    else if (StartsWithNoCase(url, "http://"))
        schemeLength = 7;
    else if (StartsWithNoCase(url, "market:"))
        schemeLength = 7;
    else
        return false;
    if (url.size() <= schemeLength) return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    return true;
}

std::string DesktopUrlFor(std::string_view url) {
    if (!StartsWithNoCase(url, "market:")) return std::string(url);
    std::string_view rest = url.substr(7);
    if (rest.substr(0, 2) == "//") rest.remove_prefix(2);
    // After the scheme and an optional "//" are cut, "details?id=abc" keeps its query under the
    // store's apps path. Anything that is neither details nor search opens the store's front page.
    if (rest.substr(0, 8) == "details?") return "https://play.google.com/store/apps/" + std::string(rest);
    if (rest.substr(0, 7) == "search?") return "https://play.google.com/store/" + std::string(rest);
    return "https://play.google.com/store";
}

bool OpenURL(std::string_view url) {
    const std::string link(url);
    if (!IsOpenableUrl(link)) {
        Log::Warning("OpenURL: refused \"", link, "\": only http, https and market: links open");
        return false;
    }
    // A custom opener gets the link as given, market: included; only the desktop path rewrites it.
    if (Opener()) return Opener()(link);
    // The search runs once per process, and a miss is remembered too.
    static const std::string handler = FindOnPath("xdg-open");
    if (handler.empty()) {
        Log::Warning("OpenURL: cannot open \"", link, "\": xdg-open is not installed");
        return false;
    }
    if (!LaunchDetached(handler, DesktopUrlFor(link))) {
        Log::Warning("OpenURL: cannot start xdg-open for \"", link, "\"");
        return false;
    }
    Log::Info("OpenURL: ", link);
    return true;
}

void SetUrlOpener(UrlOpener opener) {
    Opener() = std::move(opener);
}

}  // namespace engine::platform
