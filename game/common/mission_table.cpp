// MissionTable: reading and checking content/missions.json (see mission_table.h).
#include "game/common/mission_table.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "engine/content/asset_cache.h"
#include "engine/content/content.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"

namespace game {

namespace {

using engine::AssetKind;
using nlohmann::json;

// Sane bounds: a table outside them is a typing slip, not a campaign.
constexpr int kMaxMissions = 1000;
constexpr int kMaxKillTarget = 1000;
constexpr int kMaxSoundNumber = 1000;

// Where a refusal points: the file, then the entry, then the field.
struct Place {
    std::string entry;  // empty: the top level
    // Each part is joined only when present, so a bad scene in the second mission reads
    // `missions.json: mission 2 ("missions" entry 1), field "scene": ...`, while a fault in the
    // document as a whole is just the file name and the message.
    std::string Say(std::string_view field, std::string_view message) const {
        std::string s = Missions::kFile;
        if (!entry.empty()) s += ": " + entry;
        if (!field.empty())
            s += std::string(entry.empty() ? ": " : ", ") + "field \"" + std::string(field) + "\"";
        return s + ": " + std::string(message);
    }
};

// Both bounds are inclusive. `out` is written only on success, so a refused value leaves the
// caller's default in place. The codec gets no error string because callers word the refusal
// themselves, with the range and the place.
bool ReadWhole(const json& v, int low, int high, int& out) {
    int n = 0;
    if (!engine::FieldCodec<int>::Read(v, n, nullptr, nullptr) || n < low || n > high) return false;
    out = n;
    return true;
}

std::string Range(int low, int high) {
    return "expected a whole number from " + std::to_string(low) + " to " + std::to_string(high);
}

// One mission entry (or the outside-campaign one). `startSound` arrives holding the default.
bool ReadMission(const json& def, const Place& at, bool soundAllowed,
                 const std::function<bool(std::string_view)>& isScene, MissionInfo& out, std::string* error) {
    // Walks the keys present instead of looking up the known ones, so a misspelt key is refused
    // too. `out` is filled as the walk goes and may be half written on false; Parse then drops the
    // whole table.
    if (!def.is_object()) {
        *error = at.Say({}, "expected an object {\"killTarget\": n, \"scene\": \"Theme1\"}, got " +
                                engine::detail::Describe(def));
        return false;
    }
    // `out` can't show that a field was missing: the outside-campaign entry arrives with a usable
    // target and scene already in it. These flags record what the file really gave.
    bool hasTarget = false, hasScene = false;
    for (auto it = def.begin(); it != def.end(); ++it) {
        const std::string& key = it.key();
        const json& v = it.value();
        if (key == "killTarget") {
            if (!ReadWhole(v, 1, kMaxKillTarget, out.killTarget)) {
                *error = at.Say(key, Range(1, kMaxKillTarget) + ", got " + engine::detail::Describe(v));
                return false;
            }
            hasTarget = true;
        } else if (key == "scene") {
            // The type test must come first: get<std::string>() throws on a value that is not a
            // string.
            if (!v.is_string() || !isScene(v.get<std::string>())) {
                *error = at.Say(
                    key, "expected the name of a scene in build.json, got " + engine::detail::Describe(v));
                return false;
            }
            out.scene = v.get<std::string>();
            hasScene = true;
        } else if (key == "startSound" && soundAllowed) {
            // Reached only for entries of "missions". In the outside-campaign entry the same key
            // falls through to the unknown-key refusal, since that entry takes the top-level
            // sound. Zero is accepted here, unlike for a kill target.
            if (!ReadWhole(v, 0, kMaxSoundNumber, out.startSound)) {
                *error = at.Say(key, Range(0, kMaxSoundNumber) + ", got " + engine::detail::Describe(v));
                return false;
            }
        } else {
            *error = at.Say(key, soundAllowed ? "unknown key (a mission has killTarget, scene, startSound)"
                                              : "unknown key (this entry has killTarget, scene)");
            return false;
        }
    }
    // With both fields absent, only killTarget is named.
    if (!hasTarget || !hasScene) {
        *error = at.Say(hasTarget ? "scene" : "killTarget", "missing");
        return false;
    }
    return true;
}

}  // namespace

// Stops at the first refusal and returns no partial table. `error` is written without a null test,
// so the caller must pass a string.
std::optional<MissionTable> MissionTable::Parse(std::string_view text,
                                                const std::function<bool(std::string_view)>& isScene,
                                                std::string* error) {
    const Place top;
    json doc;
    std::string parseError;
    if (!engine::ParseJson(text, doc, parseError)) {
        *error = top.Say({}, parseError);
        return std::nullopt;
    }
    if (!doc.is_object()) {
        *error = top.Say({}, "expected an object with \"startSound\", \"outsideCampaign\" and \"missions\"");
        return std::nullopt;
    }
    // Unknown keys are looked for before missing ones, so a misspelt "missions" is reported under
    // the spelling in the file and not as a missing field.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it.key() != "startSound" && it.key() != "outsideCampaign" && it.key() != "missions" &&
            it.key() != "firstGrenadeMission") {
            *error = top.Say(it.key(),
                             "unknown key (the table has startSound, firstGrenadeMission, outsideCampaign, "
                             "missions)");
            return std::nullopt;
        }
    }
    // "firstGrenadeMission" is left out because it is optional. The lookups by doc[...] below rely
    // on these three being present.
    for (const char* key : {"startSound", "outsideCampaign", "missions"}) {
        if (!doc.contains(key)) {
            *error = top.Say(key, "missing");
            return std::nullopt;
        }
    }
    // Read ahead of the entries because it is the default that the outside-campaign entry and each
    // mission start from.
    int startSound = 0;
    if (!ReadWhole(doc["startSound"], 0, kMaxSoundNumber, startSound)) {
        *error = top.Say("startSound",
                         Range(0, kMaxSoundNumber) + ", got " + engine::detail::Describe(doc["startSound"]));
        return std::nullopt;
    }
    MissionTable table;
    table.outside_.startSound = startSound;
    if (const auto grenades = doc.find("firstGrenadeMission");
        grenades != doc.end() && !ReadWhole(*grenades, 1, kMaxMissions, table.firstGrenadeMission_)) {
        *error = top.Say("firstGrenadeMission",
                         Range(1, kMaxMissions) + ", got " + engine::detail::Describe(*grenades));
        return std::nullopt;
    }
    if (!ReadMission(doc["outsideCampaign"], Place{"\"outsideCampaign\""}, false, isScene, table.outside_,
                     error))
        return std::nullopt;
    const json& missions = doc["missions"];
    // An empty list is refused, so a table that passed has a Count() of at least 1.
    if (!missions.is_array() || missions.empty() || missions.size() > kMaxMissions) {
        *error = top.Say("missions", "expected a list of 1 to " + std::to_string(kMaxMissions) +
                                         " missions, got " + engine::detail::Describe(missions));
        return std::nullopt;
    }
    // `info` is made anew on each pass, so a mission's own startSound doesn't carry over to the
    // next one.
    for (size_t i = 0; i < missions.size(); ++i) {
        MissionInfo info;
        info.startSound = startSound;
        const Place at{"mission " + std::to_string(i + 1) + " (\"missions\" entry " + std::to_string(i) +
                       ")"};
        if (!ReadMission(missions[i], at, true, isScene, info, error)) return std::nullopt;
        table.missions_.push_back(std::move(info));
    }
    return table;
}

// With 20 missions, 1 reads entry 0 and 20 reads entry 19, while 0, -1 and 21 get the outside
// entry. An empty table sends every number there. The reference lives only as long as the table.
const MissionInfo& MissionTable::For(int mission) const {
    if (mission < 1 || mission > Count()) return outside_;
    return missions_[static_cast<size_t>(mission - 1)];
}

namespace Missions {

bool Load(const engine::Content& content, std::string* error) {
    std::optional<MissionTable> table;
    if (const auto text = content.assets().ReadText(kFile)) {
        auto isScene = [&content](std::string_view name) { return content.BuildIndexOf(name) >= 0; };
        table = MissionTable::Parse(*text, isScene, error);
    } else {
        *error = std::string(kFile) + ": the file is missing or cannot be read";
    }
    // A refused table is kept as an empty one, so it is told once, not once per call.
    engine::AssetCache::Current().Store(
        AssetKind::Data, &content.assets(), kFile,
        std::make_shared<const MissionTable>(table ? std::move(*table) : MissionTable{}));
    // Still true after the move above: moving the value out of an optional leaves it engaged.
    return table.has_value();
}

const MissionTable& Table() {
    // Handed out while no content is bound, and not put in the cache, so the first call after
    // content is bound reads the real table.
    static const MissionTable kNoContent;
    const engine::Content* content = engine::ContentLibrary::Bound();
    if (!content) return kNoContent;
    engine::AssetCache& cache = engine::AssetCache::Current();
    std::shared_ptr<const MissionTable> table;
    if (!cache.Find(AssetKind::Data, &content->assets(), kFile, table)) {
        std::string error;
        if (!Load(*content, &error))
            engine::Log::Error(error, "; every mission plays as one outside the campaign");
        // Load stores a table even when it refuses the file, so this second lookup has one to find
        // and the dereference below relies on it.
        cache.Find(AssetKind::Data, &content->assets(), kFile, table);
    }
    // The local shared_ptr ends here, so the reference is good only while the cache keeps the
    // table. Ask again instead of holding on to it.
    return *table;
}

int Count() {
    return Table().Count();
}
int TargetFor(int mission) {
    return Table().For(mission).killTarget;
}
const std::string& SceneFor(int mission) {
    // Refers into the cached table, so copy the name if it must outlast that table.
    return Table().For(mission).scene;
}
int StartSoundFor(int mission) {
    return Table().For(mission).startSound;
}
int FirstGrenadeMission() {
    return Table().FirstGrenadeMission();
}

}  // namespace Missions

}  // namespace game
