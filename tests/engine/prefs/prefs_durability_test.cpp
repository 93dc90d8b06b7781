// Durability of the preferences store: a process killed in the middle of a stream of writes loses
// none of the writes that had returned, and the store it leaves opens clean.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "prefs_test_folder.h"

namespace {

namespace fs = std::filesystem;
using engine::PrefsStore;

std::string KeyFor(int round, int write) {
    return "Round" + std::to_string(round) + "Write" + std::to_string(write);
}

// In a child process: opens the store and writes KeyFor(round, i) = i for i = 1, 2, ...; after each
// write has returned, sends i to the parent. Never returns.
[[noreturn]] void WriteUntilKilled(const fs::path& file, int round, int reportFd) {
    const auto store = PrefsStore::Open(file);
    if (store->IsInMemory()) ::_exit(3);
    for (int i = 1; i < 10'000'000; ++i) {
        if (!store->SetInt(KeyFor(round, i), i)) ::_exit(4);
        if (::write(reportFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) ::_exit(5);
    }
    ::_exit(0);
}

// Runs one child, kills it after it has reported `killAfter` writes, and returns the last write it
// reported.
int KillMidStream(const fs::path& file, int round, int killAfter) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        WriteUntilKilled(file, round, pipeFds[1]);
    }
    ::close(pipeFds[1]);
    if (child < 0) return -1;

    int last = 0;
    int reported = 0;
    while (last < killAfter && ::read(pipeFds[0], &reported, sizeof reported) == sizeof reported) {
        EXPECT_EQ(reported, last + 1);
        last = reported;
    }
    ::kill(child, SIGKILL);
    // Reports already in the pipe were sent after their write returned: they count too.
    while (::read(pipeFds[0], &reported, sizeof reported) == sizeof reported) last = reported;
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer did not run until killed, exit status "
        << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return last;
}

TEST(PrefsDurability, EveryReturnedWriteSurvivesAKill) {
    const prefs_test::TempFolder folder;
    const fs::path file = folder.Path() / "prefs.sqlite";
    // Several rounds, so that the later ones open a store the previous kill left behind.
    constexpr int kRounds = 3;
    std::vector<int> lastReported;
    for (int round = 0; round < kRounds; ++round) {
        lastReported.push_back(KillMidStream(file, round, 150 + 40 * round));
        ASSERT_GT(lastReported.back(), 0);
    }

    engine::LogCapture log;
    const auto store = PrefsStore::Open(file);
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().message;
    EXPECT_FALSE(store->IsInMemory());
    size_t expectedAtLeast = 0;
    for (int round = 0; round < kRounds; ++round) {
        int missing = 0;
        for (int i = 1; i <= lastReported[round]; ++i) missing += store->GetInt(KeyFor(round, i), -1) != i;
        EXPECT_EQ(missing, 0) << "round " << round << ": writes 1.." << lastReported[round]
                              << " were reported";
        expectedAtLeast += static_cast<size_t>(lastReported[round]);
    }
    // At most the one write in flight per kill may have landed unreported.
    EXPECT_GE(store->List().size(), expectedAtLeast);
    EXPECT_LE(store->List().size(), expectedAtLeast + kRounds);
    EXPECT_TRUE(store->SetInt("SessionCount", 1));
    for (const auto& entry : fs::directory_iterator(folder.Path())) {
        EXPECT_FALSE(entry.path().filename().string().starts_with("prefs.sqlite.bad-")) << entry.path();
    }
}

}  // namespace
