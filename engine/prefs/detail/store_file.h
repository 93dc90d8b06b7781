// StoreFile: the SQLite side of a preferences store. Opens one store file, checks that it is ours and
// usable, creates the schema in a new one, loads its rows and makes each write a durable commit.
// Private to engine/prefs: the public header shows no SQLite type.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine::prefs_detail {

// The three value types a key can hold; the variant's alternative is the key's type.
using StoredValue = std::variant<int, std::string, float>;

struct StoredRow {
    std::string key;
    StoredValue value;
};

struct OpenFailure {
    std::string reason;  // for the log line, e.g. "not a database (file is not a database)"
    // True when the file itself is the problem (corrupted, foreign, read-only, unreadable) and should
    // be moved aside; false for conditions that say nothing about the file (busy, disk full), where
    // moving a good store aside would hide the player's progress.
    bool fileIsBad = false;
};

class StoreFile {
public:
    // Opens or creates `file`. Returns null and fills `failure` when it cannot be used.
    static std::unique_ptr<StoreFile> Open(const std::filesystem::path& file, OpenFailure& failure);
    // Opens an existing `file` for reading only (the file or its folder cannot be written): nothing
    // of it changes, no journal is made next to it, and every write fails.
    static std::unique_ptr<StoreFile> OpenReadOnly(const std::filesystem::path& file, OpenFailure& failure);
    bool readOnly() const { return readOnly_; }
    ~StoreFile();
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;

    // Every row. Rows this build cannot represent (hand-edited files) are left out, each described
    // in `skipped`.
    std::vector<StoredRow> LoadAll(std::vector<std::string>& skipped);

    // One write as its own committed transaction. False with `reason` when it did not reach the disk.
    bool Write(std::string_view key, const StoredValue& value, std::string& reason);

    // A read-modify-write of one integer key in one transaction that holds the file's write lock, so a
    // second process writing the same store cannot slip in between the read and the write. `change`
    // gets the value on disk (null while absent) and returns the value to write, or null to write
    // nothing. `stored` is then what the disk holds for the key.
    enum class UpdateResult { Written, Unchanged, Failed };
    UpdateResult UpdateInt(std::string_view key, const std::function<std::optional<int>(std::optional<int>)>& change,
                           std::optional<int>& stored, std::string& reason);

private:
    StoreFile(sqlite3* db, std::filesystem::path file, bool readOnly);
    bool Prepare(OpenFailure& failure);
    bool StillAtPath(std::string& reason) const;

    sqlite3* db_;
    std::filesystem::path file_;
    bool readOnly_ = false;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    // Identity of the file at open: a store file removed or replaced under a running game must not
    // swallow writes silently (in WAL mode SQLite would keep writing to the unlinked file).
    unsigned long long device_ = 0;
    unsigned long long inode_ = 0;
};

}  // namespace engine::prefs_detail
