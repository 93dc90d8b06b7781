// The store under faults: game processes killed at random points of their progress writes, two of
// them on one store at a time; and a disk that fills up. After every kill the store must open clean,
// hold every write that was acknowledged, and never show progress going down or a negative balance.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "tests/engine/prefs/prefs_test_folder.h"

namespace prefs_test {
namespace {

namespace fs = std::filesystem;
using engine::PrefsStore;

constexpr int kKills = 1000;
constexpr int kStores = 4;
constexpr int kInstancesPerStore = 2;  // two games on one store at once
constexpr int kEarn = 25;
constexpr int kPrice = 40;

// What a game does to its progress, as fast as it can: unlock, earn, buy, pick a mission. Every
// write is reported on `out` only after the call returned, so the parent knows what was acknowledged.
[[noreturn]] void Play(const fs::path& store, int out, uint64_t seed) {
    engine::Log::SetMinLevel(engine::LogLevel::Error);
    auto prefs = PrefsStore::Open(store);
    std::mt19937_64 rng(seed);
    char line[64];
    for (;;) {
        int n = 0;
        // Only what reached the disk is acknowledged; a write the store could not make (a lock held
        // past its timeout on a loaded machine) is the game's to keep in memory, not a saved one.
        switch (rng() % 4) {
            case 0: {
                const auto up = prefs->RaiseInt("LevelsUnlocked", prefs->GetInt("LevelsUnlocked") + 1);
                if (!up.saved) continue;
                n = std::snprintf(line, sizeof line, "L %d\n", up.value);
                break;
            }
            case 1: {
                const auto earn = prefs->AddInt("TotalMoney", kEarn);
                if (!earn.saved) continue;  // rolled back on disk: neither saved nor acknowledged
                n = std::snprintf(line, sizeof line, "M %d\n", kEarn);
                break;
            }
            case 2: {
                const auto buy = prefs->AddInt("TotalMoney", -kPrice, 0);
                if (!buy.saved) continue;
                n = std::snprintf(line, sizeof line, "M %d\n", buy.applied ? -kPrice : 0);
                if (buy.value < 0) _exit(3);
                break;
            }
            default: prefs->SetInt("SelectedLevel", static_cast<int>(rng() % 20) + 1); continue;
        }
        if (::write(out, line, static_cast<size_t>(n)) != n) _exit(4);
    }
}

struct Child {
    pid_t pid = -1;
    int pipe = -1;
    std::string acked;
};

struct StoreState {
    int unlocked = 0;
    long money = 0;
};

TEST(PrefsFault, KilledGamesNeverLoseAnAcknowledgedWriteOrSeeProgressGoDown) {
    TempFolder folder;
    std::vector<fs::path> stores;
    std::vector<StoreState> states(kStores);
    for (int s = 0; s < kStores; ++s) stores.push_back(folder.Path() / ("store" + std::to_string(s)) / "prefs.sqlite");
    std::mt19937_64 rng(17);
    int kills = 0, lostWrites = 0;
    while (kills < kKills) {
        std::vector<std::pair<int, Child>> batch;  // store index, child
        for (int s = 0; s < kStores; ++s) {
            for (int k = 0; k < kInstancesPerStore; ++k) {
                int fds[2];
                ASSERT_EQ(::pipe(fds), 0);
                const uint64_t seed = rng();
                const pid_t pid = ::fork();
                ASSERT_GE(pid, 0);
                if (pid == 0) {
                    ::close(fds[0]);
                    Play(stores[static_cast<size_t>(s)], fds[1], seed);
                }
                ::close(fds[1]);
                batch.push_back({s, Child{pid, fds[0], {}}});
            }
        }
        // Each dies at its own random moment: at open, mid-transaction, between writes.
        std::this_thread::sleep_for(std::chrono::microseconds(500 + rng() % 20000));
        for (auto& [s, c] : batch) {
            std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
            ::kill(c.pid, SIGKILL);
        }
        for (auto& [s, c] : batch) {
            int status = 0;
            ::waitpid(c.pid, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "a game stopped by itself: " << status;
            char buf[4096];
            for (ssize_t n; (n = ::read(c.pipe, buf, sizeof buf)) > 0;) c.acked.append(buf, static_cast<size_t>(n));
            ::close(c.pipe);
            ++kills;
        }
        for (int s = 0; s < kStores; ++s) {
            // What the games were told was saved, and what one unacknowledged write in flight may add.
            int ackedUnlock = states[static_cast<size_t>(s)].unlocked;
            long ackedMoney = 0;
            int inFlight = 0;
            for (auto& [store, c] : batch) {
                if (store != s) continue;
                ++inFlight;
                std::istringstream lines(c.acked);
                for (std::string kind; lines >> kind;) {
                    long v = 0;
                    lines >> v;
                    if (kind == "L") ackedUnlock = std::max(ackedUnlock, static_cast<int>(v));
                    else ackedMoney += v;
                }
            }
            engine::LogCapture log;
            const auto reopened = PrefsStore::Open(stores[static_cast<size_t>(s)]);
            ASSERT_FALSE(reopened->IsInMemory());
            ASSERT_TRUE(log.Lines().empty()) << "store " << s << ": " << log.Lines().front().message;
            StoreState& state = states[static_cast<size_t>(s)];
            const int unlocked = reopened->GetInt("LevelsUnlocked");
            const long money = reopened->GetInt("TotalMoney");
            EXPECT_GE(unlocked, state.unlocked) << "progress went down";
            if (unlocked < ackedUnlock) ++lostWrites;
            EXPECT_LE(unlocked, ackedUnlock + inFlight);
            EXPECT_GE(money, 0) << "a negative balance";
            // Every acknowledged change is in; at most one more per game, still in flight at the kill.
            const long surplus = money - (state.money + ackedMoney);
            if (surplus < -kPrice * inFlight) ++lostWrites;
            EXPECT_LE(surplus, kEarn * inFlight) << "store " << s;
            state.unlocked = unlocked;
            state.money = money;
        }
    }
    EXPECT_EQ(lostWrites, 0);
    std::cout << "store fault: " << kills << " kills, " << lostWrites << " lost writes, highest unlock "
              << states[0].unlocked << "\n";
}

// A small file system of its own fills up for real. Needs the right to mount (root in CI); the
// size-limited file tests in prefs_store_test.cpp cover the same path without it.
TEST(PrefsFault, AFullDiskKeepsTheLastGoodStoreAndTheGameGoesOn) {
    TempFolder folder;
    const fs::path disk = folder.Path() / "disk";
    fs::create_directories(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0) GTEST_SKIP() << "cannot mount a small tmpfs here";
    const fs::path file = disk / "prefs.sqlite";
    {
        engine::LogCapture log;
        const auto store = PrefsStore::Open(file);
        ASSERT_TRUE(store->SetInt("LevelsUnlocked", 4));
        int failures = 0;
        for (int i = 0; i < 40; ++i)
            failures += store->SetString("Filler" + std::to_string(i), std::string(16 * 1024, 'f')) ? 0 : 1;
        EXPECT_GT(failures, 0) << "the disk never filled";
        EXPECT_EQ(log.CountContaining("could not save"), 1) << "one line for the whole run of failures";
        EXPECT_EQ(store->RaiseInt("LevelsUnlocked", 5).value, 5) << "the game goes on";
        EXPECT_EQ(store->GetString("Filler39").size(), 16u * 1024u) << "the run keeps what it could not save";
    }
    engine::LogCapture log;
    const auto reopened = PrefsStore::Open(file);
    EXPECT_FALSE(reopened->IsInMemory());
    EXPECT_EQ(log.CountContaining("moved"), 0) << "the store was sound";
    EXPECT_GE(reopened->GetInt("LevelsUnlocked"), 4);
    ::umount2(disk.c_str(), MNT_DETACH);
}

}  // namespace
}  // namespace prefs_test
