// PrefsStore and the Prefs facade: read defaults, presence, types, persistence, store files that
// cannot be used, writes that fail while the game runs, and where the player's store lives.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <functional>
#include <random>

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "prefs_test_folder.h"

namespace {

namespace fs = std::filesystem;
using engine::PrefsStore;
using prefs_test::ReadFile;
using prefs_test::TempFolder;
using prefs_test::WriteFile;
using Kind = PrefsStore::Entry::Kind;

// Works on the file through a plain SQLite connection, past PrefsStore, so a case can build a
// database that the store itself would never write. It returns nothing because ASSERT_EQ needs a
// void function, and a failed ASSERT leaves only this helper, not the calling test.
void Sql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    // `error` stays null when the statements succeed, hence the fallback text. A message that
    // SQLite did allocate has to go back through sqlite3_free, which accepts null.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// The files a store at `folder`/prefs.sqlite was moved aside to, without the SQLite files that may
// travel with them ("-wal", "-shm").
std::vector<fs::path> AsideFiles(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // A moved store may bring its log files along under the same prefix. Leaving them out
        // makes the size of the result the number of stores moved aside.
        if (name.starts_with("prefs.sqlite.bad-") && !name.ends_with("-wal") && !name.ends_with("-shm")) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// As root, file permissions do not bite; acting as "nobody" for a while makes a read-only file
// read-only. Not root: nothing to do.
class AsUnprivilegedUser {
public:
    // The group is changed before the user, because once the effective user is no longer root the
    // process may not change its group any more.
    AsUnprivilegedUser() {
        if (::geteuid() != 0) return;
        if (::setegid(65534) != 0) {
            ok_ = false;
            return;
        }
        if (::seteuid(65534) != 0) {
            ok_ = false;
            // The group has already been changed here, so it is put back before reporting failure;
            // otherwise later tests would run with the wrong group.
            if (::setegid(0) != 0) std::abort();
            return;
        }
        dropped_ = true;
    }
    ~AsUnprivilegedUser() {
        if (!dropped_) return;
        // The reverse order of the constructor: the user becomes root again first, which gives
        // back the right to reset the group.
        if (::seteuid(0) != 0 || ::setegid(0) != 0) std::abort();  // the rest of the suite would lie
    }
    bool Ok() const { return ok_; }

private:
    // Stays true when the process was not root to begin with, as there was nothing to give up.
    // `dropped_` is separate, so that the destructor restores only what the constructor really
    // changed.
    bool ok_ = true;
    bool dropped_ = false;
};

// `log` captures from the moment the fixture is built. Tests that prepare a file through
// PrefsStore call log.Clear() before the step they want to judge.
class PrefsStoreTest : public ::testing::Test {
protected:
    // The parent folder does not exist yet: Open makes it.
    fs::path File() const { return folder.Path() / "player" / "prefs.sqlite"; }

    // Picks out the error lines alone. Tests compare their number with that of log.Lines() to show
    // that no line of another level came with them.
    std::vector<std::string> Errors() const {
        std::vector<std::string> errors;
        for (const auto& line : log.Lines()) {
            if (line.level == engine::LogLevel::Error) errors.push_back(line.message);
        }
        return errors;
    }

    // A fresh store at File() is in use: empty, saving, and clean when opened again.
    void ExpectFreshWorkingStore(PrefsStore& store) {
        EXPECT_FALSE(store.IsInMemory());
        EXPECT_EQ(store.Path(), File());
        EXPECT_TRUE(store.List().empty());
        EXPECT_TRUE(store.SetInt("SessionCount", 1));
        // Drops everything logged so far, so the last check speaks only about the reopening.
        // `store` is still open at that point, which means its write must be visible to a second
        // store on the same file.
        log.Clear();
        const auto reopened = PrefsStore::Open(File());
        EXPECT_EQ(reopened->GetInt("SessionCount"), 1);
        // The text after `<<` is evaluated only when the check fails, that is, when there is at
        // least one line, so front() is never called on an empty list.
        EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().message;
    }

    TempFolder folder;
    engine::LogCapture log;
};

TEST_F(PrefsStoreTest, AbsentKeysReadAsTheCallersDefault) {
    const auto store = PrefsStore::Open(File());
    // Opening alone creates the file together with its missing parent folder, before anything has
    // been written, and does so without a log line.
    EXPECT_TRUE(fs::exists(File()));
    EXPECT_TRUE(log.Lines().empty());

    EXPECT_EQ(store->GetInt("LevelsUnlocked"), 0);
    EXPECT_EQ(store->GetString("PlayerName"), "");
    EXPECT_EQ(store->GetFloat("MasterVolume"), 0.0f);
    EXPECT_EQ(store->GetInt("SessionCount", 0), 0);
    EXPECT_EQ(store->GetInt("MyAdCoins", 100), 100);
    EXPECT_EQ(store->GetString("PWepStatus2", "locked"), "locked");

    // A stored value wins over the default, even one equal to the type's zero.
    store->SetInt("MyAdCoins", 0);
    EXPECT_EQ(store->GetInt("MyAdCoins", 100), 0);
    store->SetString("PWepStatus2", "");
    EXPECT_EQ(store->GetString("PWepStatus2", "locked"), "");
}

TEST_F(PrefsStoreTest, PresenceTestSeesEveryWrittenKeyWhateverItsValue) {
    const auto store = PrefsStore::Open(File());
    EXPECT_FALSE(store->HasKey("StoryShown"));
    store->SetString("StoryShown", "true");
    store->SetInt("SelWeapon1", 0);
    store->SetString("Empty", "");
    store->SetFloat("Zero", 0.0f);
    for (const char* key : {"StoryShown", "SelWeapon1", "Empty", "Zero"})
        EXPECT_TRUE(store->HasKey(key)) << key;
    EXPECT_FALSE(store->HasKey("SelWeapon2"));
    // A lookup that ignored case would find SelWeapon1 here.
    EXPECT_FALSE(store->HasKey("selweapon1"));  // keys are case-sensitive
}

TEST_F(PrefsStoreTest, ReadingAsAnotherTypeGivesTheDefaultAndWritingRetypes) {
    const auto store = PrefsStore::Open(File());
    store->SetString("PWepStatus1", "Unlocked");
    store->SetInt("SelWeapon1", 1);
    store->SetFloat("MasterVolume", 0.5f);

    EXPECT_EQ(store->GetInt("PWepStatus1", 7), 7);
    // The same read a second time: it gives the default again, but the count below still has to be
    // 1, so a mismatch read over and over does not flood the log.
    EXPECT_EQ(store->GetInt("PWepStatus1", 7), 7);
    // The 7 at the end of the expected text is the caller's default from the two reads above.
    EXPECT_EQ(log.CountContaining("\"PWepStatus1\" holds the text \"Unlocked\" where a number is read; it reads as 7"), 1)
        << "the text as it is, once";
    EXPECT_EQ(store->GetFloat("PWepStatus1", 2.5f), 2.5f);
    EXPECT_EQ(store->GetString("SelWeapon1", "none"), "none");
    EXPECT_EQ(store->GetFloat("SelWeapon1", 2.5f), 2.5f);  // no silent int-to-float conversion
    EXPECT_EQ(store->GetInt("MasterVolume", 3), 3);        // nor float-to-int truncation

    // A key holds one value: writing another type replaces it, on disk too.
    store->SetInt("PWepStatus1", 5);
    EXPECT_EQ(store->GetString("PWepStatus1", "gone"), "gone");
    // The first store is still open, so this reads what is in the file and not the first store's
    // memory. The old text must be gone there as well, not kept beside the new number.
    const auto reopened = PrefsStore::Open(File());
    EXPECT_EQ(reopened->GetInt("PWepStatus1"), 5);
    EXPECT_EQ(reopened->GetString("PWepStatus1", "gone"), "gone");
}

TEST_F(PrefsStoreTest, ValuesSurviveReopeningExactly) {
    // The NUL is appended as a separate char, because a string built from a literal would end at
    // it. A store that handled values as C strings would lose everything from there on, including
    // the accented text.
    const std::string awkward =
        std::string("quote \" apostrophe ' newline \n NUL ") + '\0' + " \xc3\xa9t\xc3\xa9";
    // Used both as key and as value. Were it pasted into the SQL text, the quote would end the
    // literal; it has to come back unchanged like any other string.
    const std::string injection = "x'); DROP TABLE prefs; --";
    {
        const auto store = PrefsStore::Open(File());
        EXPECT_TRUE(store->SetInt("TotalMoney", 100));
        EXPECT_TRUE(store->SetInt("TotalMoney", 250));  // the last write wins
        EXPECT_TRUE(store->SetInt("Min", INT_MIN));
        EXPECT_TRUE(store->SetInt("Max", INT_MAX));
        EXPECT_TRUE(store->SetString("Awkward", awkward));
        EXPECT_TRUE(store->SetString(injection, injection));
        EXPECT_TRUE(store->SetString("", "empty key"));
        EXPECT_TRUE(store->SetFloat("Tenth", 0.1f));
    }
    // The writing store was closed at the end of the block above, so all values below come from
    // the file.
    const auto store = PrefsStore::Open(File());
    EXPECT_TRUE(log.Lines().empty());
    const std::vector<PrefsStore::Entry> entries = store->List();
    // Sorted by key, bytewise.
    std::vector<std::string> keys;
    for (const auto& entry : entries) keys.push_back(entry.key);
    // In bytewise order the empty key comes first and capitals come before small letters, which
    // puts the key starting with `x` last. This has to be an ASSERT, since the checks below index
    // into the list: entry 4 is Tenth and entry 5 is TotalMoney.
    ASSERT_EQ(keys,
              (std::vector<std::string>{"", "Awkward", "Max", "Min", "Tenth", "TotalMoney", injection}));

    EXPECT_EQ(store->GetInt("TotalMoney"), 250);
    EXPECT_EQ(store->GetInt("Min"), INT_MIN);
    EXPECT_EQ(store->GetInt("Max"), INT_MAX);
    EXPECT_EQ(store->GetString("Awkward"), awkward);
    EXPECT_EQ(store->GetString(injection), injection);
    EXPECT_EQ(store->GetString(""), "empty key");
    EXPECT_EQ(store->GetFloat("Tenth"), 0.1f);
    EXPECT_EQ(entries[4].kind, Kind::Float);
    EXPECT_EQ(entries[5].kind, Kind::Int);
    EXPECT_EQ(entries[5].intValue, 250);
}

// Files that cannot be used as a store: each is moved aside untouched, one error line names both
// paths and the reason, and a fresh store takes its place.
struct BadFileCase {
    const char* name;
    // Receives the path of the store file; its parent folder already exists when this is called.
    std::function<void(const fs::path&)> make;
    const char* reason;  // part of the error line
};

// Joins the fixture with a parameter, so these cases share File(), the captured log and
// ExpectFreshWorkingStore with the plain tests.
class UnusableStoreFileTest : public PrefsStoreTest, public ::testing::WithParamInterface<BadFileCase> {};

// 200 values of 40 bytes are 8000 bytes before keys and overhead, enough to spread the table over
// several pages. The store closes on return, so the caller can then alter the file.
void MakeStoreWithManyKeys(const fs::path& file) {
    const auto store = PrefsStore::Open(file);
    for (int i = 0; i < 200; ++i) store->SetString("Key" + std::to_string(i), std::string(40, 'v'));
}

const BadFileCase kBadFiles[] = {
    {"GarbageBytes",
     [](const fs::path& file) {
         // A fixed seed gives the same bytes on every run, so a failure can be repeated.
         std::mt19937 random(7);
         std::string bytes(8192, '\0');
         for (char& c : bytes) c = static_cast<char>(random());
         WriteFile(file, bytes);
     },
     "not a database"},
    {"GarbageWithALiveLog",
     [](const fs::path& file) {
         // A log still holding commits, as a kill leaves it, next to a main file that is garbage: both
         // go aside as they were found, the log not applied to the file.
         const fs::path log = file.string() + "-wal";
         const fs::path saved = file.string() + ".saved-wal";
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
         // Turning automatic checkpoints off keeps the commits in the log instead of having them
         // copied into the main file.
         EXPECT_EQ(sqlite3_exec(db,
                                "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
                                "CREATE TABLE t (x); INSERT INTO t VALUES (1);",
                                nullptr, nullptr, nullptr),
                   SQLITE_OK);
         // The copy has to be taken while the connection is open, because the log is gone after
         // the close.
         fs::copy_file(log, saved);
         sqlite3_close(db);  // checkpoints and removes the log; put the saved one back
         WriteFile(file, std::string(8192, '\x5a'));
         fs::rename(saved, log);
     },
     "not a preferences store"},  // SQLite reads the pages the log holds over the garbage
    {"TextFile", [](const fs::path& file) { WriteFile(file, "{\"SessionCount\": 3}\n"); }, "not a database"},
    {"DamagedPages",
     [](const fs::path& file) {
         MakeStoreWithManyKeys(file);
         std::string bytes = ReadFile(file);
         // Guards the fill below, which writes up to byte 8191 and would run past the end of a
         // shorter file.
         ASSERT_GT(bytes.size(), 8192u);
         // Page 1, with the SQLite header, is left intact, so the file still passes for a database
         // and the damage shows only when the other pages are checked.
         std::fill(bytes.begin() + 4096, bytes.begin() + 8192, '\x5a');  // page 2 of 4 KiB pages
         WriteFile(file, bytes);
     },
     "corrupted"},
    {"ForeignDatabase",
     [](const fs::path& file) {
         // A healthy SQLite database that belongs to something else: it opens without an error, so
         // it has to be told apart by its content.
         Sql(file, "CREATE TABLE scores (name TEXT, points INT); INSERT INTO scores VALUES ('a', 1);");
     },
     "not a preferences store"},
    {"NewerSchemaVersion",
     [](const fs::path& file) {
         MakeStoreWithManyKeys(file);
         // Everything but the version number is a valid store, so the refusal can only come from
         // the version.
         Sql(file, "PRAGMA user_version = 2;");
     },
     "schema version 2"},
    {"OurIdButNoTable",
     [](const fs::path& file) { Sql(file, "PRAGMA application_id = 1129533510; PRAGMA user_version = 1;"); },
     "schema does not match"},
};

TEST_P(UnusableStoreFileTest, IsMovedAsideAndAFreshStoreStarts) {
    // The cases write the file themselves before any store is opened, so the folder that Open
    // would normally make must exist already.
    fs::create_directories(File().parent_path());
    GetParam().make(File());
    // Taken after the bad file is complete and before Open touches it; the file moved aside must
    // match it byte for byte.
    const std::string before = ReadFile(File());
    const bool hadLog = fs::exists(File().string() + "-wal");
    // Some cases build their file through PrefsStore; clearing here leaves only the lines of the
    // Open under test.
    log.Clear();

    const auto store = PrefsStore::Open(File());

    const auto aside = AsideFiles(File().parent_path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadFile(aside[0]), before);
    if (hadLog) {
        EXPECT_TRUE(fs::exists(aside[0].string() + "-wal"));  // the log travels with its file
    }
    const auto errors = Errors();
    // One line in all and one error line: together they rule out an extra warning beside the
    // error.
    ASSERT_EQ(log.Lines().size(), 1u);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("\"" + File().string() + "\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("\"" + aside[0].string() + "\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(GetParam().reason), std::string::npos) << errors[0];
    ExpectFreshWorkingStore(*store);
}

INSTANTIATE_TEST_SUITE_P(Prefs, UnusableStoreFileTest, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// A store the game may read but not write keeps the player's progress: it is read, left exactly as
// it is, and one line says that this run saves nothing. (Moving it aside would start every later run
// from zero.)
class ReadOnlyStoreTest : public PrefsStoreTest, public ::testing::WithParamInterface<bool> {};

// The parameter chooses what is protected: true makes the folder read-only around a writable file,
// false makes the file read-only in a writable folder. Both must lead to the same behaviour.
TEST_P(ReadOnlyStoreTest, IsReadAndLeftAsItIs) {
    const bool folderReadOnly = GetParam();
    {
        const auto store = PrefsStore::Open(File());
        ASSERT_TRUE(store->SetInt("LevelsUnlocked", 5));
        ASSERT_TRUE(store->SetString("PWepStatus2", "Unlocked"));
    }
    const std::string before = ReadFile(File());
    const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                          fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    // The unprivileged user has to pass through the outer folder to reach the store, so that one
    // is opened to everybody. The execute bits in `readOnly` serve the same end for the inner
    // folder: without them it could not be entered at all.
    fs::permissions(folder.Path(), fs::perms::all);
    fs::permissions(File().parent_path(), folderReadOnly ? readOnly : fs::perms::all);
    fs::permissions(File(), folderReadOnly ? fs::perms::all : readOnly);
    log.Clear();
    {
        // Declared before `store`, so it is destroyed after it: the store is also closed as the
        // unprivileged user, and root rights cannot slip in a last write.
        const AsUnprivilegedUser user;
        ASSERT_TRUE(user.Ok()) << "cannot act as an unprivileged user";
        const auto store = PrefsStore::Open(File());
        EXPECT_FALSE(store->IsInMemory());
        EXPECT_TRUE(store->IsReadOnly());
        EXPECT_EQ(store->GetInt("LevelsUnlocked"), 5);
        EXPECT_EQ(store->GetString("PWepStatus2"), "Unlocked");
        EXPECT_FALSE(store->SetInt("LevelsUnlocked", 6));
        // The refused 6 is followed by a raise to 7: `saved` is false, yet the value becomes 7 and
        // later reads return it. Callers have to look at `saved`, not `value`, to know what
        // reached the disk.
        const auto raised = store->RaiseInt("LevelsUnlocked", 7);
        EXPECT_EQ(raised.value, 7) << "the run goes on with its own values";
        EXPECT_FALSE(raised.saved);
        EXPECT_EQ(store->GetInt("LevelsUnlocked"), 7);
    }
    // Two writes failed above, but only the one warning may appear.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Warning);
    EXPECT_NE(log.Lines()[0].message.find("progress will not be saved"), std::string::npos) << log.Lines()[0].message;
    EXPECT_NE(log.Lines()[0].message.find(File().string()), std::string::npos) << log.Lines()[0].message;
    EXPECT_TRUE(AsideFiles(File().parent_path()).empty());
    EXPECT_EQ(ReadFile(File()), before);
    // Permissions are given back before the last open. It must read 5, the value from before the
    // read-only run, and neither the 6 nor the 7.
    fs::permissions(File().parent_path(), fs::perms::all);
    fs::permissions(File(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(PrefsStore::Open(File())->GetInt("LevelsUnlocked"), 5);
}

INSTANTIATE_TEST_SUITE_P(Prefs, ReadOnlyStoreTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "ReadOnlyFolder" : "ReadOnlyFile"; });

// When no file can be used the game still gets a working store, in memory, and nothing on disk is
// harmed.
TEST_F(PrefsStoreTest, FallsBackToMemoryWhenTheFolderCannotBeMade) {
    // A plain file occupies the name of the parent folder, so the directory cannot be created,
    // whoever runs the test.
    WriteFile(folder.Path() / "player", "a file where the folder should be");
    const auto store = PrefsStore::Open(File());
    EXPECT_TRUE(store->IsInMemory());
    EXPECT_TRUE(store->Path().empty());
    // Unlike the read-only store, the in-memory one reports a write as successful although nothing
    // outlives the run; IsInMemory() is what tells the two apart.
    EXPECT_TRUE(store->SetInt("SessionCount", 1));
    EXPECT_EQ(store->GetInt("SessionCount"), 1);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find(File().string()), std::string::npos) << Errors()[0];
    EXPECT_EQ(ReadFile(folder.Path() / "player"), "a file where the folder should be");
}

TEST_F(PrefsStoreTest, FallsBackToMemoryAndKeepsABadFileThatCannotBeMoved) {
    fs::create_directories(File().parent_path());
    WriteFile(File(), "not a store");
    fs::permissions(folder.Path(), fs::perms::all);
    // Renaming a file needs write permission on its folder, not on the file. Without it the bad
    // file can neither be moved aside nor replaced by a fresh one.
    fs::permissions(File().parent_path(), fs::perms::owner_read | fs::perms::owner_exec |
                                              fs::perms::group_read | fs::perms::group_exec |
                                              fs::perms::others_read | fs::perms::others_exec);
    {
        const AsUnprivilegedUser user;
        ASSERT_TRUE(user.Ok()) << "cannot act as an unprivileged user";
        const auto store = PrefsStore::Open(File());
        EXPECT_TRUE(store->IsInMemory());
        EXPECT_TRUE(store->SetInt("SessionCount", 1));
    }
    ASSERT_EQ(log.Lines().size(), 1u);
    // at(0) throws when there is no error line, so if the one line had another level the test
    // would fail instead of reading past the end.
    EXPECT_NE(Errors().at(0).find("cannot be moved aside"), std::string::npos) << Errors()[0];
    EXPECT_EQ(ReadFile(File()), "not a store");
    EXPECT_TRUE(AsideFiles(File().parent_path()).empty());
}

// Writes that fail while the game runs: one error line each, and the game keeps the value for the run.
TEST_F(PrefsStoreTest, WriteToARemovedFileIsReportedAndHeldForTheRun) {
    const auto store = PrefsStore::Open(File());
    ASSERT_TRUE(store->SetInt("TotalMoney", 100));
    // The log files go too, so nothing of the store is left under its name. On Linux the open
    // connection could still reach the removed file, but a value written there would be lost with
    // it; the write has to count as failed.
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(File().string() + suffix);

    EXPECT_FALSE(store->SetInt("TotalMoney", 500));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("\"TotalMoney\""), std::string::npos) << Errors()[0];
    EXPECT_NE(Errors()[0].find(File().string()), std::string::npos) << Errors()[0];
    EXPECT_EQ(store->GetInt("TotalMoney"), 500);
}

TEST_F(PrefsStoreTest, WriteThatDoesNotFitOnDiskIsReportedAndTheStoreStaysSound) {
    {
        const auto store = PrefsStore::Open(File());
        ASSERT_TRUE(store->SetInt("TotalMoney", 100));
        // A file size limit stands in for a full disk: the write cannot grow the log.
        rlimit old{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        // Going over the file size limit raises SIGXFSZ, which ends the process by default. With
        // the signal ignored, the write call fails with an error instead, as it would on a full
        // disk.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = old;
        // Only the soft limit is lowered, because an unprivileged process may raise that again up
        // to the hard limit. The text written below is 1 MiB, four times what the limit lets a
        // file hold.
        limited.rlim_cur = 256 * 1024;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        // The result is kept and checked only after the limit and the handler are back, so a
        // failed ASSERT cannot leave them in force for later tests.
        const bool saved = store->SetString("PlayerName", std::string(1024 * 1024, 'n'));
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);

        EXPECT_FALSE(saved);
        ASSERT_EQ(Errors().size(), 1u);
        EXPECT_NE(Errors()[0].find("\"PlayerName\""), std::string::npos) << Errors()[0];
        EXPECT_EQ(store->GetString("PlayerName").size(), 1024u * 1024u);
        EXPECT_TRUE(store->SetInt("TotalMoney", 200));  // the game goes on saving
    }
    log.Clear();
    const auto store = PrefsStore::Open(File());
    EXPECT_TRUE(log.Lines().empty());
    // The 1 MiB text was held in memory only: the later successful write of TotalMoney did not
    // carry it to disk, and no half-written value remains.
    EXPECT_FALSE(store->HasKey("PlayerName"));
    EXPECT_EQ(store->GetInt("TotalMoney"), 200);
}

TEST_F(PrefsStoreTest, ARunOfFailedWritesIsLoggedOnceAndTheStoreKeepsItsLastGoodState) {
    const auto store = PrefsStore::Open(File());
    ASSERT_TRUE(store->SetInt("TotalMoney", 100));
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = 256 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    int failed = 0;
    // Each text is 512 KiB against a limit of 256 KiB, so all three must fail on their own; the
    // conditional adds 1 for each failure.
    for (int i = 0; i < 3; ++i) failed += store->SetString("PlayerName" + std::to_string(i), std::string(512 * 1024, 'n')) ? 0 : 1;
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(failed, 3);
    EXPECT_EQ(Errors().size(), 1u);
    // 100 from before the failures plus 50 gives 150, so the total was not disturbed by them. The
    // error count stays at 1 afterwards.
    EXPECT_EQ(store->AddInt("TotalMoney", 50).value, 150) << "saving works again once there is room";
    EXPECT_EQ(Errors().size(), 1u);
    EXPECT_EQ(PrefsStore::Open(File())->GetInt("TotalMoney"), 150);
}

// Two instances of the game on one store: each has its own view in memory, and the unlock and coin
// operations decide on what the file holds, inside one locked transaction.
TEST_F(PrefsStoreTest, UnlocksAndCoinsStaySafeWithTwoInstancesOnOneStore) {
    // Two stores opened on one file in the same process stand for the two games; each keeps its
    // own memory.
    const auto first = PrefsStore::Open(File());
    const auto second = PrefsStore::Open(File());
    EXPECT_EQ(first->RaiseInt("LevelsUnlocked", 5).value, 5);
    // The file holds 5, so a raise to 3 changes nothing: `applied` is false. `saved` is still
    // true, as the operation reached the file and no write failed.
    const auto lower = second->RaiseInt("LevelsUnlocked", 3);
    EXPECT_EQ(lower.value, 5) << "the second instance never lowers the unlock";
    EXPECT_FALSE(lower.applied);
    EXPECT_TRUE(lower.saved);
    // The refused raise also brought the second store's own view up to the 5 that the first one
    // wrote.
    EXPECT_EQ(second->GetInt("LevelsUnlocked"), 5);

    EXPECT_EQ(first->AddInt("TotalMoney", 100).value, 100);
    // The last argument is the lowest balance allowed. 100 - 80 leaves 20, which is not below 0,
    // so the purchase goes through.
    const auto buy = second->AddInt("TotalMoney", -80, 0);
    EXPECT_TRUE(buy.applied);
    EXPECT_EQ(buy.value, 20);
    // Decided on the 20 in the file: 20 - 80 would be -60, below the floor of 0, so it is refused
    // and the real balance comes back. Deciding on the remembered 100 would have allowed it.
    const auto again = first->AddInt("TotalMoney", -80, 0);  // first still believes it holds 100
    EXPECT_FALSE(again.applied) << "the same coins cannot be spent twice";
    EXPECT_EQ(again.value, 20);
    // 20 in the file plus 30 gives 50; adding to the value remembered at first would have given
    // 130 and undone the other instance's purchase.
    EXPECT_EQ(first->AddInt("TotalMoney", 30).value, 50) << "earnings add to what the other instance left";
    EXPECT_EQ(PrefsStore::Open(File())->GetInt("TotalMoney"), 50);
    // An absent key counts as 0, so taking 1 away would give -1 and is refused.
    EXPECT_FALSE(first->AddInt("Fresh", -1, 0).applied);
    EXPECT_FALSE(first->HasKey("Fresh")) << "a refused change writes nothing";
    EXPECT_TRUE(Errors().empty());
}

TEST(PrefsDefaultStorePath, FollowsXdgDataHomeElseHome) {
    struct Case {
        // nullopt stands for a variable that is not set at all, which is a different case from one
        // set to an empty string; both fall back to HOME.
        std::optional<std::string> xdgDataHome;
        std::string expected;
    };
    const Case cases[] = {
        {"/data/xdg", "/data/xdg/cellstrike/prefs.sqlite"},
        {std::nullopt, "/home/player/.local/share/cellstrike/prefs.sqlite"},
        {"", "/home/player/.local/share/cellstrike/prefs.sqlite"},
        {"relative/data", "/home/player/.local/share/cellstrike/prefs.sqlite"},  // XDG: relative is invalid
    };
    const prefs_test::ScopedEnv home("HOME", "/home/player");
    for (const Case& c : cases) {
        const prefs_test::ScopedEnv xdg("XDG_DATA_HOME", c.xdgDataHome);
        EXPECT_EQ(engine::DefaultStorePath(), fs::path(c.expected)) << c.xdgDataHome.value_or("(unset)");
    }
}

TEST(PrefsFacade, ActsOnTheBoundStore) {
    const auto store = PrefsStore::OpenInMemory();
    // Bind is handed a bare pointer while `store` keeps ownership, so the test unbinds before the
    // store goes out of scope; otherwise the facade would be left pointing at a destroyed object.
    engine::Prefs::Bind(store.get());
    EXPECT_EQ(engine::Prefs::Bound(), store.get());
    // Reads and writes through the facade: the default 0 plus 1 is stored, and reading the store
    // directly must then give 1.
    engine::Prefs::SetInt("SessionCount", engine::Prefs::GetInt("SessionCount", 0) + 1);
    engine::Prefs::SetString("StoryShown", "true");
    engine::Prefs::SetFloat("MasterVolume", 0.25f);
    EXPECT_EQ(store->GetInt("SessionCount"), 1);
    EXPECT_EQ(engine::Prefs::GetString("StoryShown"), "true");
    EXPECT_EQ(engine::Prefs::GetFloat("MasterVolume"), 0.25f);
    EXPECT_TRUE(engine::Prefs::HasKey("StoryShown"));
    EXPECT_EQ(engine::Prefs::GetInt("MyAdCoins", 100), 100);
    engine::Prefs::Bind(nullptr);
    EXPECT_EQ(engine::Prefs::Bound(), nullptr);
}

TEST(PrefsFacadeDeathTest, UseWhileUnboundAssertsInDebugAndStaysInMemoryInRelease) {
    // This style runs the death test in a freshly started copy of the test program instead of a
    // bare fork, which matters when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    engine::Prefs::Bind(nullptr);
    // With assertions on, the statement runs in a child process that must die with this message.
    // With NDEBUG it simply runs in this process and nothing has to die.
    EXPECT_DEBUG_DEATH(engine::Prefs::SetInt("SessionCount", 3), "no store is bound");
#ifdef NDEBUG
    // Only meaningful with NDEBUG, when the write above happened in this process; in a debug build
    // it took place in the child that died.
    EXPECT_EQ(engine::Prefs::GetInt("SessionCount"), 3);
#endif
}

}  // namespace
