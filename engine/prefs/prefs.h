// Prefs: the persistent preferences store, a flat map from string keys to one typed value each
// (32-bit signed integer, string or float) that survives between runs of the app.
//
// A PrefsStore is one store file (SQLite underneath; nothing of it shows here). The game reaches the
// store the app bound through the static facade engine::Prefs, the way a platform's player-prefs
// API is used. Needs: engine/core (log).
//
// Guarantees the game relies on:
// - a read of an absent key, or of a key holding another type, gives the caller's default;
// - every write is durable when the call returns: a crash or kill right after it loses nothing;
// - opening never fails: an unusable file is moved aside (kept, next to itself) and a fresh store
//   started; if no file can be used at all the store lives in memory for this run. Either way one
//   error line is logged and the game goes on. A store that can be read but not written (a read-only
//   file or folder) is read and left as it is: one line says progress will not be saved this run.
// - a write that fails (a full disk) keeps the last good store on disk and its value for the rest of
//   the run; one line is logged for a run of failures, not one per write;
// - RaiseInt and AddInt are safe against another process writing the same store: they read the key
//   from the file and write it in one locked transaction, so "LevelsUnlocked" never goes down and
//   two instances spending coins cannot spend the same coins twice.
//
// Values are read from memory (loaded once at open), so reads are cheap enough for every frame.
// Changes another process makes to the file while it is open are not seen until it is reopened.
// A store is safe to use from several threads, though the game uses it from the main thread.
//
//   auto store = PrefsStore::Open(DefaultStorePath());
//   Prefs::Bind(store.get());
//   Prefs::SetInt("TotalMoney", Prefs::GetInt("TotalMoney") + reward);
//   const int level = Prefs::GetInt("SelectedLevel", 1);
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class PrefsStore {
public:
    struct Entry {
        enum class Kind { Int, String, Float };
        std::string key;
        Kind kind = Kind::Int;
        int intValue = 0;  // meaningful when kind is Int, and so on
        std::string stringValue;
        float floatValue = 0.0f;
    };

    // Opens or creates the store at `file`, creating its parent folders. Never fails; see the banner.
    static std::unique_ptr<PrefsStore> Open(const std::filesystem::path& file);
    // A store that lives in memory only (tests, tools, the fallback when no file can be used).
    static std::unique_ptr<PrefsStore> OpenInMemory();

    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    bool HasKey(std::string_view key) const;

    // Each write replaces the key's value and type, and is on disk when the call returns. Returns
    // false when the file could not be written (already logged; the value holds for this run).
    bool SetInt(std::string_view key, int value);
    bool SetString(std::string_view key, std::string_view value);
    bool SetFloat(std::string_view key, float value);

    struct IntChange {
        bool applied = false;  // false when nothing changed (already higher; the floor refused it)
        int value = 0;         // what the key holds afterwards
        bool saved = true;     // false when the file could not be written (logged; the run keeps `value`)
    };

    // Raises the key to `value` unless it already holds more (on disk, whoever wrote it). For
    // counters that must never go down.
    IntChange RaiseInt(std::string_view key, int value);

    // Adds `delta` to the key (absent reads 0) on disk, unless the result would fall below `floor`,
    // in which case nothing changes. For coins: AddInt("TotalMoney", -price, 0) is a purchase that is
    // refused when the balance, as the file holds it now, cannot pay it.
    IntChange AddInt(std::string_view key, int delta, std::optional<int> floor = std::nullopt);

    // Every entry, sorted by key (byte order).
    std::vector<Entry> List() const;

    // The absolute path of the store file; empty when the store lives in memory.
    const std::filesystem::path& Path() const;
    // True when nothing is saved to disk: OpenInMemory, or Open found no usable file.
    bool IsInMemory() const;
    // True when the store file is read but never written this run (a read-only file or folder).
    bool IsReadOnly() const;

private:
    struct Impl;
    explicit PrefsStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The player's store: $XDG_DATA_HOME/cellstrike/prefs.sqlite, else
// $HOME/.local/share/cellstrike/prefs.sqlite. Platforms with an app data folder of their own pass
// that path to PrefsStore::Open instead.
std::filesystem::path DefaultStorePath();

// The store the running game reads and writes through. The app binds its store at start and unbinds
// it (Bind(nullptr)) before destroying it. Use while unbound is a programming error: it asserts in
// debug builds and acts on a private in-memory store in release builds.
namespace Prefs {

void Bind(PrefsStore* store);
PrefsStore* Bound();

int GetInt(std::string_view key, int defaultValue = 0);
std::string GetString(std::string_view key, std::string_view defaultValue = "");
float GetFloat(std::string_view key, float defaultValue = 0.0f);
bool HasKey(std::string_view key);

void SetInt(std::string_view key, int value);
void SetString(std::string_view key, std::string_view value);
void SetFloat(std::string_view key, float value);
// The safe read-modify-writes of PrefsStore (unlocks, coins).
PrefsStore::IntChange RaiseInt(std::string_view key, int value);
PrefsStore::IntChange AddInt(std::string_view key, int delta, std::optional<int> floor = std::nullopt);

}  // namespace Prefs

}  // namespace engine
