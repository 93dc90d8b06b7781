// The mission table: the shipped campaign as the pages and the mission manager read it, the
// fallbacks outside the campaign, and what a malformed table is refused for.
#include <gtest/gtest.h>

#include <fstream>

#include "game/common/mission_table.h"
#include "tests/support/harness.h"

namespace {

using game::MissionTable;
using game::Missions::SceneFor;

// Checks the mission table at two levels. Small JSON texts go through the local Parse, which shows
// what a table accepts, what it fills in and how it words a refusal. The shipped table is read
// through game::Missions, which takes its data from the content bound to ContentLibrary, so those
// tests need a Harness, and the one that binds other content has to bind the harness's again. This
// function stands in for the scene list of build.json when a text is parsed.
bool IsScene(std::string_view name) {
    return name == "Theme1" || name == "Theme2" || name == "Theme3";
}

std::optional<MissionTable> Parse(const std::string& text, std::string* error) {
    // The table takes its scene check as a function, so these texts need no content. Theme4 and
    // Menu are refused simply because IsScene doesn't list them.
    return MissionTable::Parse(text, IsScene, error);
}

TEST(MissionTable, TheCampaignPlaysEachMissionInItsTheme) {
    test::Harness h;
    EXPECT_EQ(game::Missions::Count(), 20);
    // Remainder 1 on division by 3 plays in Theme1, remainder 2 in Theme2, divisible in Theme3.
    for (int n = 1; n <= 20; ++n) {
        // Mission 4 leaves remainder 1 and plays in Theme1, 5 leaves 2 and plays in Theme2, 6
        // leaves 0 and plays in Theme3.
        const char* expected = n % 3 == 1 ? "Theme1" : n % 3 == 2 ? "Theme2" : "Theme3";
        EXPECT_EQ(SceneFor(n), expected) << n;
        EXPECT_EQ(game::Missions::StartSoundFor(n), 6) << n;
    }
    // Written out as literals, these hold even if the formula in the loop above is changed along
    // with the table.
    EXPECT_EQ(SceneFor(5), "Theme2");
    EXPECT_EQ(SceneFor(7), "Theme1");
    EXPECT_EQ(game::Missions::FirstGrenadeMission(), 3);
    EXPECT_EQ(SceneFor(20), "Theme2");
    // Any number outside the campaign plays in Theme3 with a target of 2.
    for (const int outside : {0, -1, 21, 25}) {
        // 0 and 21 are the nearest numbers on either side of the campaign, where an off-by-one in
        // the lookup would show.
        EXPECT_EQ(SceneFor(outside), "Theme3") << outside;
        EXPECT_EQ(game::Missions::TargetFor(outside), 2) << outside;
    }
    // Asking for a mission outside the campaign is a normal lookup, so the fallbacks above must
    // not log an error either.
    for (const auto& line : h.log().Lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.message;
}

TEST(MissionTable, AnEntryMayStartWithItsOwnSound) {
    std::string error;
    const auto table = Parse(R"({"startSound": 6, "outsideCampaign": {"killTarget": 3, "scene": "Theme1"},
        "missions": [{"killTarget": 1, "scene": "Theme2"}, {"killTarget": 5, "scene": "Theme3", "startSound": 2}]})",
                             &error);
    ASSERT_TRUE(table) << error;
    EXPECT_EQ(table->Count(), 2);
    // For counts from 1, so mission 1 is entry 0 of the list. It has no startSound and takes the
    // table's 6, while mission 2 keeps its own 2.
    EXPECT_EQ(table->For(1).startSound, 6);
    EXPECT_EQ(table->For(2).startSound, 2);
    EXPECT_EQ(table->For(2).killTarget, 5);
    // With two missions, 3 is already outside: scene and target come from outsideCampaign, the
    // sound from the top-level startSound.
    EXPECT_EQ(table->For(3).scene, "Theme1");
    EXPECT_EQ(table->For(3).killTarget, 3);
    EXPECT_EQ(table->For(3).startSound, 6);
    EXPECT_EQ(table->FirstGrenadeMission(), 1) << "without the field every mission has grenades";
    const auto later = Parse(R"({"startSound": 6, "firstGrenadeMission": 5,
        "outsideCampaign": {"killTarget": 3, "scene": "Theme1"}, "missions": [{"killTarget": 1, "scene": "Theme2"}]})",
                             &error);
    ASSERT_TRUE(later) << error;
    // The first grenade mission may lie beyond the end of the list: 5 is accepted in a table of
    // one mission.
    EXPECT_EQ(later->FirstGrenadeMission(), 5);
}

TEST(MissionTable, RefusalsNameTheEntryAndTheField) {
    // A valid beginning that ends in a comma, so each case adds only the rest and its single
    // mistake is what gets refused.
    const std::string head = R"({"startSound": 6, "outsideCampaign": {"killTarget": 2, "scene": "Theme3"}, )";
    const struct {
        std::string text;
        // A part of the message is enough, as the check searches for it. Some cases leave out the
        // file name, and the empty list's case stops before the upper limit.
        std::string error;
    } cases[] = {
        {"[1, 2]", "missions.json: expected an object"},
        {"{\"startSound\": 6,", "missions.json: malformed JSON"},
        {head + R"("missions": [{"killTarget": 0, "scene": "Theme1"}]})",
         "missions.json: mission 1 (\"missions\" entry 0), field \"killTarget\": expected a whole number "
         "from 1"},
        {head +
             R"("missions": [{"killTarget": 1, "scene": "Theme1"}, {"killTarget": 2.5, "scene": "Theme2"}]})",
         "mission 2 (\"missions\" entry 1), field \"killTarget\""},
        {head + R"("missions": [{"killTarget": 1, "scene": "Theme4"}]})",
         "mission 1 (\"missions\" entry 0), field \"scene\": expected the name of a scene in build.json, got "
         "\"Theme4\""},
        {head + R"("missions": [{"killTarget": 1}]})",
         "mission 1 (\"missions\" entry 0), field \"scene\": missing"},
        {head + R"("missions": [{"scene": "Theme1"}]})", "field \"killTarget\": missing"},
        {head + R"("missions": [{"killTarget": 1, "scene": "Theme1", "theme": 1}]})",
         "mission 1 (\"missions\" entry 0), field \"theme\": unknown key"},
        {head + R"("missions": [{"killTarget": 1, "scene": "Theme1", "startSound": -1}]})",
         "field \"startSound\": expected a whole number from 0"},
        {head + R"("missions": []})", "missions.json: field \"missions\": expected a list of 1 to"},
        {head + R"("firstGrenadeMission": 0, "missions": [{"killTarget": 1, "scene": "Theme1"}]})",
         "missions.json: field \"firstGrenadeMission\": expected a whole number from 1 to 1000, got 0"},
        {head + R"("firstGrenadeMission": "3", "missions": [{"killTarget": 1, "scene": "Theme1"}]})",
         "missions.json: field \"firstGrenadeMission\": expected a whole number"},
        {head + R"("firstGrenadeMission": 2.5, "missions": [{"killTarget": 1, "scene": "Theme1"}]})",
         "missions.json: field \"firstGrenadeMission\": expected a whole number"},
        {head + R"("missions": [3]})", "mission 1 (\"missions\" entry 0): expected an object"},
        {head + R"("missions": [{"killTarget": 1, "scene": "Theme1"}], "count": 20})",
         "missions.json: field \"count\": unknown key"},
        {R"({"startSound": 6, "missions": [{"killTarget": 1, "scene": "Theme1"}]})",
         "missions.json: field \"outsideCampaign\": missing"},
        {R"({"startSound": "six", "outsideCampaign": {"killTarget": 2, "scene": "Theme3"},
             "missions": [{"killTarget": 1, "scene": "Theme1"}]})",
         "missions.json: field \"startSound\": expected a whole number"},
        {R"({"startSound": 6, "outsideCampaign": {"killTarget": 2, "scene": "Menu"},
             "missions": [{"killTarget": 1, "scene": "Theme1"}]})",
         "missions.json: \"outsideCampaign\", field \"scene\""},
        // One start sound serves everything outside the campaign.
        {R"({"startSound": 6, "outsideCampaign": {"killTarget": 2, "scene": "Theme3", "startSound": 2},
             "missions": [{"killTarget": 1, "scene": "Theme1"}]})",
         "\"outsideCampaign\", field \"startSound\": unknown key"},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so a message left by the previous refusal can't satisfy this one.
        std::string error;
        EXPECT_FALSE(Parse(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error << "\nwanted: " << c.error;
    }
}

TEST(MissionTable, AContentWithoutATableLogsOnceAndPlaysTheFallback) {
    test::Harness h;
    const std::filesystem::path dir = h.tempDir() / "content";
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // Content is built on the directory. No missions.json is written beside it.
    std::ofstream(dir / "build.json") << R"({"scenes": ["Theme3"]})";
    engine::Content bare(std::make_shared<engine::DirectoryAssetSource>(dir));

    // Read on first use from whatever content the game runs on, refused once, not once per call.
    engine::ContentLibrary::Bind(&bare);
    EXPECT_EQ(game::Missions::Count(), 0);
    // The shipped table gives mission 1 a target of 1 and Theme1. Getting 2 and Theme3 shows that
    // the fallback answers and no earlier table is still in use.
    EXPECT_EQ(game::Missions::TargetFor(1), 2);
    EXPECT_EQ(SceneFor(1), "Theme3");
    // The three lookups above share this one message: the failed read is remembered until other
    // content is bound.
    EXPECT_EQ(h.log().CountContaining("missions.json: the file is missing"), 1);
    std::string error;
    // Load reports the failure to its caller through the return value and the error text.
    EXPECT_FALSE(game::Missions::Load(bare, &error));
    EXPECT_EQ(error, "missions.json: the file is missing or cannot be read");
    // `bare` is destroyed before the harness, so the library must stop pointing at it here. The
    // checks below also show that binding again brings the shipped table back after a failed read.
    engine::ContentLibrary::Bind(&h.content());
    EXPECT_EQ(game::Missions::Count(), 20);
    EXPECT_EQ(game::Missions::TargetFor(1), 1);
}

}  // namespace
