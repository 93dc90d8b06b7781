// `cellstrike prefs`: each command line against a small store, its output, exit code and the store
// it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "apps/cellstrike/prefs_command.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "prefs_test_folder.h"

namespace {

namespace fs = std::filesystem;

// A store's content as `list` prints it: key -> printed value.
using Listing = std::map<std::string, std::string>;

// What SetUp writes.
const Listing kSeed = {
    {"MasterVolume", "0.8"},
    {"Note", R"("say \"hi\"\n\tbye\x01")"},
    {"PWepStatus1", R"("Unlocked")"},
    {"TotalMoney", "250"},
};

// A Listing is a std::map, so its keys come out in bytewise order whatever order the entries were
// written in. Comparing this text with the output of `list` therefore checks the sorting as well
// as the values.
std::string Render(const Listing& listing) {
    std::string text;
    for (const auto& [key, value] : listing) text += key + " = " + value + "\n";
    return text;
}

// One row is one command line with its full effect. A row that leaves `changes` out claims that
// the store is untouched, which the refused commands rely on.
struct CommandCase {
    const char* name;
    std::vector<std::string> args;  // after "--prefs STORE"
    // In this table 0 is success, 1 is a key that is not there, and 2 is a command line that
    // cannot be carried out as written.
    int exitCode;
    std::string out;
    std::string errContains;  // empty: nothing on err
    Listing changes = {};     // what the store holds afterwards, over kSeed
};

// The integer rows sit on the edges of the 32-bit range: -2147483648 is stored, while 2147483648,
// one above the largest int, is refused. Text after the digits, a leading space and an empty
// operand are refused too, so the whole operand must be a number.
const CommandCase kCases[] = {
    {"List", {"list"}, 0, Render(kSeed), ""},
    {"GetInt", {"get", "TotalMoney"}, 0, "250\n", ""},
    {"GetStringIsBare", {"get", "Note"}, 0, "say \"hi\"\n\tbye\x01\n", ""},
    {"GetFloat", {"get", "MasterVolume"}, 0, "0.8\n", ""},
    {"GetAbsentKey", {"get", "PlayerName"}, 1, "", "no key \"PlayerName\""},
    {"SetNewKey", {"set", "SelectedLevel", "3"}, 0, "", "", {{"SelectedLevel", "3"}}},
    {"SetSmallestInt", {"set", "TotalMoney", "-2147483648"}, 0, "", "", {{"TotalMoney", "-2147483648"}}},
    {"SetIntTooLarge", {"set", "TotalMoney", "2147483648"}, 2, "", "not a 32-bit integer"},
    {"SetIntWithTrailingText", {"set", "TotalMoney", "12abc"}, 2, "", "not a 32-bit integer"},
    {"SetIntWithSpace", {"set", "TotalMoney", " 12"}, 2, "", "not a 32-bit integer"},
    {"SetIntEmpty", {"set", "TotalMoney", ""}, 2, "", "not a 32-bit integer"},
    {"SetString", {"set-string", "PlayerName", "Sam O'Neil"}, 0, "", "", {{"PlayerName", R"("Sam O'Neil")"}}},
    {"SetStringRetypesAndTakesDashText",
     {"set-string", "TotalMoney", "-lots"},
     0,
     "",
     "",
     {{"TotalMoney", R"("-lots")"}}},
    {"UnknownVerb", {"delete", "TotalMoney"}, 2, "", "unknown command \"delete\"; usage: cellstrike prefs"},
    {"UnknownOption", {"--verbose", "list"}, 2, "", "unknown option \"--verbose\"; usage:"},
    {"NoVerb", {}, 2, "", "no command given; usage:"},
    {"GetWithoutKey", {"get"}, 2, "", "get: missing operands; usage:"},
    {"SetWithoutValue", {"set", "TotalMoney"}, 2, "", "set: missing operands; usage:"},
    {"GetTooMany", {"get", "TotalMoney", "Note"}, 2, "", "get: too many operands; usage:"},
    {"Help",
     {"--help"},
     0,
     "usage: cellstrike prefs [--prefs PATH] list | get KEY | set KEY INT | set-string KEY TEXT\n",
     ""},
};

class PrefsCommandTest : public ::testing::TestWithParam<CommandCase> {
protected:
    // Has to write exactly what kSeed lists, or every row fails on its final listing. The store is
    // a local, so it is closed again before the command under test opens the file.
    void SetUp() override {
        const auto store = engine::PrefsStore::Open(file);
        store->SetInt("TotalMoney", 250);
        store->SetString("PWepStatus1", "Unlocked");
        store->SetFloat("MasterVolume", 0.8f);
        store->SetString("Note", "say \"hi\"\n\tbye\x01");
    }

    // Empties both streams first, so a test that runs two commands sees the output of the latest
    // one only.
    int Run(const std::vector<std::string>& args) {
        out.str("");
        err.str("");
        return RunPrefsCommand(args, out, err);
    }

    // Members are built in the order they are declared: `folder` has to stand before `file`, whose
    // initializer asks it for the path.
    prefs_test::TempFolder folder;
    fs::path file = folder.Path() / "prefs.sqlite";
    engine::LogCapture log;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_P(PrefsCommandTest, Runs) {
    const CommandCase& c = GetParam();
    // The store is named here with `--prefs` and the path as two arguments; the closing `list`
    // uses the `--prefs=PATH` form, so each row covers both spellings.
    std::vector<std::string> args = {"--prefs", file.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());

    EXPECT_EQ(Run(args), c.exitCode);
    EXPECT_EQ(out.str(), c.out);
    if (c.errContains.empty()) {
        EXPECT_EQ(err.str(), "");
    } else {
        const std::string text = err.str();
        EXPECT_NE(text.find(c.errContains), std::string::npos) << text;
        // Exactly one newline means the error is a single line, even where the usage text follows
        // the message.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    }
    // `log` also captured what SetUp did, so neither seeding the store nor the command may have
    // logged a line.
    EXPECT_TRUE(log.Lines().empty());

    // Lays the row's changes over the seed: a new key is added, a known one replaced, so `-lots`
    // takes the place of 250 under TotalMoney. With no changes the listing must equal the seed,
    // which shows that a refused command wrote nothing.
    Listing after = kSeed;
    for (const auto& [key, value] : c.changes) after[key] = value;
    ASSERT_EQ(Run({"--prefs=" + file.string(), "list"}), 0);
    EXPECT_EQ(out.str(), Render(after));
}

INSTANTIATE_TEST_SUITE_P(Prefs, PrefsCommandTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrefsCommand, WithoutPrefsOptionUsesThePlayersStore) {
    const prefs_test::TempFolder folder;
    const prefs_test::ScopedEnv xdg("XDG_DATA_HOME", folder.Path().string());
    std::ostringstream out, err;
    EXPECT_EQ(RunPrefsCommand({"set", "SessionCount", "4"}, out, err), 0) << err.str();
    // Opens the expected path directly instead of asking the command, so the test fails if the
    // value was written to another place.
    EXPECT_EQ(engine::PrefsStore::Open(folder.Path() / "cellstrike" / "prefs.sqlite")->GetInt("SessionCount"),
              4);
}

TEST(PrefsCommand, ReadingAStoreThatIsNotThereCreatesNothing) {
    const prefs_test::TempFolder folder;
    const fs::path missing = folder.Path() / "nowhere" / "prefs.sqlite";
    std::ostringstream out, err;
    EXPECT_EQ(RunPrefsCommand({"--prefs", missing.string(), "list"}, out, err), 0);
    // Listing a missing store succeeds with no output, while getting a key from it fails with 1.
    // Both runs share `out`, so the empty check below covers them together.
    EXPECT_EQ(RunPrefsCommand({"--prefs", missing.string(), "get", "SessionCount"}, out, err), 1);
    EXPECT_EQ(out.str(), "");
    // Looks for the folder and not just the file: a read must not even create the parent
    // directory.
    EXPECT_FALSE(fs::exists(folder.Path() / "nowhere"));
}

TEST(PrefsCommand, PrefsOptionNeedsAPath) {
    std::ostringstream out, err;
    EXPECT_EQ(RunPrefsCommand({"--prefs"}, out, err), 2);
    EXPECT_EQ(RunPrefsCommand({"--prefs=", "list"}, out, err), 2);
    EXPECT_NE(err.str().find("--prefs needs a path"), std::string::npos) << err.str();
}

}  // namespace
