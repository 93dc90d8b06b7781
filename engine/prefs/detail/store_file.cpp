// StoreFile: schema, checks at open and the durable write path of a preferences store file.
//
// Durability: journal_mode=WAL with synchronous=FULL. Every write is its own autocommit transaction;
// in WAL mode the commit appends the changed page to the log and fsyncs the log once before the call
// returns, so a returned write survives a kill, a crash or a power cut. (WAL with synchronous=NORMAL
// would not: the last commits may roll back after a power cut.) A rollback journal (DELETE) with FULL
// is as durable, but every write then costs two or three fsyncs plus creating and deleting the
// journal, and locks out readers such as `cellstrike prefs` while the game writes. The price of WAL
// is the -wal and -shm files next to the store, which the move-aside in prefs_store.cpp carries
// along, and that SQLite keeps writing to a WAL store whose file was unlinked; StillAtPath covers it.
#include "engine/prefs/detail/store_file.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "engine/core/log.h"

namespace engine::prefs_detail {

namespace {

constexpr int kApplicationId = 0x43535046;  // "CSPF": tells our stores from other SQLite files
constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 2000;  // `cellstrike prefs` may hold the file for a moment

// The value column has no declared type, so SQLite keeps each value in its own storage class and the
// storage class is the key's type; the check keeps anything else out. One transaction, so a crash
// while creating it leaves an empty file, which the next open treats as new.
std::string CreateSchemaSql() {
    // Two games may find the same new file empty at once: the second waits for the first's
    // transaction and then finds the table there, so creating it must not fail on that.
    return "BEGIN IMMEDIATE;"
           "CREATE TABLE IF NOT EXISTS prefs ("
           "  key TEXT PRIMARY KEY NOT NULL,"
           "  value NOT NULL CHECK (typeof(value) IN ('integer', 'text', 'real'))"
           ") WITHOUT ROWID;"
           "PRAGMA application_id = " +
           std::to_string(kApplicationId) + ";PRAGMA user_version = " + std::to_string(kSchemaVersion) +
           ";COMMIT;";
}

constexpr const char* kUpsert = "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)";
constexpr const char* kSelectAll = "SELECT key, value FROM prefs ORDER BY key";
constexpr const char* kSelectOne = "SELECT value FROM prefs WHERE key = ?1";

std::string Describe(sqlite3* db, int rc) {
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    const int primary = rc & 0xff;
    const bool fromSystem = primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR || primary == SQLITE_FULL ||
                            primary == SQLITE_READONLY || primary == SQLITE_PERM;
    // Only these codes come from a failed system call; for others the errno would be a stale one.
    if (db && fromSystem) {
        if (const int error = sqlite3_system_errno(db); error != 0)
            message += std::string(": ") + std::strerror(error);
    }
    return message;
}

// Whether an error at open says the file is unusable, as opposed to the moment being bad.
bool IsFileProblem(sqlite3* db, int rc) {
    switch (rc & 0xff) {
        case SQLITE_CANTOPEN: {
            // Out of descriptors or memory says nothing about the file.
            const int error = db ? sqlite3_system_errno(db) : 0;
            return error != EMFILE && error != ENFILE && error != ENOMEM && error != EINTR;
        }
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_FULL:
        case SQLITE_INTERRUPT:
            return false;
        case SQLITE_IOERR:
            return rc == SQLITE_IOERR_READ || rc == SQLITE_IOERR_SHORT_READ;
        default:
            return true;
    }
}

// A text column as a string; text before bytes, the order SQLite asks for.
std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
}

// Runs a statement that yields one row and reads its first column.
int QueryFirst(sqlite3* db, const char* sql, long long* intOut, std::string* textOut) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            if (intOut) *intOut = sqlite3_column_int64(stmt, 0);
            if (textOut) *textOut = ColumnText(stmt, 0);
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(stmt);
    return rc;
}

// sqlite3_bind_text64 binds NULL for a null pointer, which an empty string_view may carry.
const char* NonNull(std::string_view text) {
    return text.data() ? text.data() : "";
}

}  // namespace

StoreFile::StoreFile(sqlite3* db, std::filesystem::path file, bool readOnly)
    : db_(db), file_(std::move(file)), readOnly_(readOnly) {}

StoreFile::~StoreFile() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(select_);
    sqlite3_close(db_);  // the last connection checkpoints the WAL into the store and removes it
}

std::unique_ptr<StoreFile> StoreFile::Open(const std::filesystem::path& file, OpenFailure& failure) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        failure = {Describe(db, rc), IsFileProblem(db, rc)};
        sqlite3_close(db);
        return nullptr;
    }
    std::unique_ptr<StoreFile> store(new StoreFile(db, file, false));
    if (!store->Prepare(failure)) {
        // A rejected file is moved aside as it was found: closing must not checkpoint its log into it.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        return nullptr;
    }
    return store;
}

std::unique_ptr<StoreFile> StoreFile::OpenReadOnly(const std::filesystem::path& file, OpenFailure& failure) {
    // immutable: SQLite takes no locks and makes no -shm or -wal file, which a folder that cannot be
    // written would refuse. A store closed by the game has its log checkpointed into the file, so the
    // file alone holds everything saved.
    std::string uri = "file:";
    for (const char c : file.string()) {
        if (c == '%' || c == '?' || c == '#') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        } else {
            uri += c;
        }
    }
    uri += "?immutable=1";
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) {
        failure = {Describe(db, rc), IsFileProblem(db, rc)};
        sqlite3_close(db);
        return nullptr;
    }
    std::unique_ptr<StoreFile> store(new StoreFile(db, file, true));
    if (!store->Prepare(failure)) return nullptr;
    return store;
}

bool StoreFile::Prepare(OpenFailure& failure) {
    auto fail = [&](std::string reason, bool fileIsBad) {
        failure = {std::move(reason), fileIsBad};
        return false;
    };
    auto failRc = [&](int rc) { return fail(Describe(db_, rc), IsFileProblem(db_, rc)); };

    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);

    // The store is a handful of rows, so a full check costs nothing and catches damage at open
    // rather than at the first unlucky write.
    std::string check;
    if (const int rc = QueryFirst(db_, "PRAGMA quick_check(1)", nullptr, &check); rc != SQLITE_OK)
        return failRc(rc);
    if (check != "ok") {
        std::replace(check.begin(), check.end(), '\n', ' ');  // the report spans lines; the log line must not
        return fail("corrupted: " + check, true);
    }
    if (!readOnly_ && sqlite3_db_readonly(db_, "main") == 1) return fail("the file is read-only", true);

    long long applicationId = 0, version = 0, objects = 0;
    for (auto [sql, out] :
         {std::pair{"PRAGMA application_id", &applicationId}, std::pair{"PRAGMA user_version", &version},
          std::pair{"SELECT count(*) FROM sqlite_master", &objects}}) {
        if (const int rc = QueryFirst(db_, sql, out, nullptr); rc != SQLITE_OK) return failRc(rc);
    }
    if (readOnly_ && applicationId == 0 && version == 0 && objects == 0) {
        return true;  // an empty file: nothing to read, and nothing may be created in it
    }
    if (applicationId == 0 && version == 0 && objects == 0) {
        // A new (or empty) file.
        if (const int rc = sqlite3_exec(db_, CreateSchemaSql().c_str(), nullptr, nullptr, nullptr);
            rc != SQLITE_OK) {
            const std::string reason = Describe(db_, rc);
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return fail(reason, IsFileProblem(db_, rc));
        }
    } else if (applicationId != kApplicationId) {
        return fail("not a preferences store: a SQLite database with application id " +
                        std::to_string(applicationId) + " and " + std::to_string(objects) + " schema objects",
                    true);
    } else if (version != kSchemaVersion) {
        return fail("schema version " + std::to_string(version) + ", this build reads version " +
                        std::to_string(kSchemaVersion),
                    true);
    }

    long long others = 0;
    if (const int rc =
            QueryFirst(db_, "SELECT count(*) FROM sqlite_master WHERE name <> 'prefs'", &others, nullptr);
        rc != SQLITE_OK) {
        return failRc(rc);
    }
    if (others != 0)
        return fail("schema does not match: " + std::to_string(others) + " unexpected schema objects", true);
    if (const int rc = sqlite3_prepare_v3(db_, kSelectOne, -1, SQLITE_PREPARE_PERSISTENT, &select_, nullptr);
        rc != SQLITE_OK) {
        return fail("schema does not match: " + Describe(db_, rc), true);
    }
    if (readOnly_) return true;
    if (const int rc = sqlite3_prepare_v3(db_, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
        rc != SQLITE_OK) {
        return fail("schema does not match: " + Describe(db_, rc), true);
    }

    // Only now, with the file known to be ours, change its journal mode: a file that fails the checks
    // above is moved aside exactly as it was found.
    std::string mode;
    if (const int rc = QueryFirst(db_, "PRAGMA journal_mode = WAL", nullptr, &mode); rc != SQLITE_OK)
        return failRc(rc);
    if (mode != "wal") {
        Log::Warning("Preferences store \"", file_.string(),
                     "\": the WAL journal is not available here, using ", mode,
                     " (writes stay durable, only slower)");
    }
    if (const int rc = sqlite3_exec(db_, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
        rc != SQLITE_OK) {
        return failRc(rc);
    }

    struct stat info {};
    if (::stat(file_.c_str(), &info) != 0)
        return fail(std::string("cannot stat the file: ") + std::strerror(errno), true);
    device_ = static_cast<unsigned long long>(info.st_dev);
    inode_ = static_cast<unsigned long long>(info.st_ino);
    return true;
}

std::vector<StoredRow> StoreFile::LoadAll(std::vector<std::string>& skipped) {
    std::vector<StoredRow> rows;
    if (!select_) return rows;  // an empty read-only file has no table yet
    sqlite3_stmt* select = nullptr;
    int rc = sqlite3_prepare_v2(db_, kSelectAll, -1, &select, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(select)) == SQLITE_ROW) {
        rc = SQLITE_OK;
        std::string key = ColumnText(select, 0);
        switch (sqlite3_column_type(select, 1)) {
            case SQLITE_INTEGER: {
                const long long value = sqlite3_column_int64(select, 1);
                if (value < INT_MIN || value > INT_MAX) {
                    skipped.push_back("key \"" + key + "\" holds " + std::to_string(value) +
                                      ", outside the 32-bit integer range");
                } else {
                    rows.push_back({std::move(key), static_cast<int>(value)});
                }
                break;
            }
            case SQLITE_FLOAT:
                rows.push_back({std::move(key), static_cast<float>(sqlite3_column_double(select, 1))});
                break;
            case SQLITE_TEXT:
                rows.push_back({std::move(key), ColumnText(select, 1)});
                break;
            default:
                skipped.push_back("key \"" + key + "\" holds a value of no supported type");
                break;
        }
    }
    if (rc != SQLITE_DONE) skipped.push_back("reading stopped early: " + Describe(db_, rc));
    sqlite3_finalize(select);
    return rows;
}

bool StoreFile::Write(std::string_view key, const StoredValue& value, std::string& reason) {
    if (readOnly_) return reason = "the store is read-only for this run", false;
    if (!StillAtPath(reason)) return false;
    if (const float* number = std::get_if<float>(&value); number && std::isnan(*number)) {
        reason = "NaN cannot be stored";  // SQLite would turn it into NULL
        return false;
    }
    sqlite3_bind_text64(upsert_, 1, NonNull(key), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (const int* number = std::get_if<int>(&value)) {
        sqlite3_bind_int(upsert_, 2, *number);
    } else if (const float* real = std::get_if<float>(&value)) {
        sqlite3_bind_double(upsert_, 2, *real);
    } else {
        const std::string& text = std::get<std::string>(value);
        sqlite3_bind_text64(upsert_, 2, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
    const int rc = sqlite3_step(upsert_);
    if (rc != SQLITE_DONE) reason = Describe(db_, rc);
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);  // the bound text belongs to the caller
    return rc == SQLITE_DONE;
}

StoreFile::UpdateResult StoreFile::UpdateInt(std::string_view key,
                                             const std::function<std::optional<int>(std::optional<int>)>& change,
                                             std::optional<int>& stored, std::string& reason) {
    if (readOnly_) return reason = "the store is read-only for this run", UpdateResult::Failed;
    if (!StillAtPath(reason)) return UpdateResult::Failed;
    // IMMEDIATE takes the write lock before the read: another process's write waits for this one
    // (up to the busy timeout) instead of landing between the read and the write.
    if (const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); rc != SQLITE_OK)
        return reason = Describe(db_, rc), UpdateResult::Failed;
    const auto abandon = [&](int rc) {
        reason = Describe(db_, rc);
        sqlite3_reset(select_);
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return UpdateResult::Failed;
    };
    std::optional<int> current;
    sqlite3_bind_text64(select_, 1, NonNull(key), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    int rc = sqlite3_step(select_);
    if (rc == SQLITE_ROW) {
        const long long value = sqlite3_column_int64(select_, 0);
        // A key of another type, or out of range, reads as absent, as the loaded view does.
        if (sqlite3_column_type(select_, 0) == SQLITE_INTEGER && value >= INT_MIN && value <= INT_MAX)
            current = static_cast<int>(value);
        rc = sqlite3_step(select_);
    }
    if (rc != SQLITE_DONE) return abandon(rc);
    sqlite3_reset(select_);
    sqlite3_clear_bindings(select_);
    const std::optional<int> next = change(current);
    stored = current;
    if (!next || next == current) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return UpdateResult::Unchanged;
    }
    sqlite3_bind_text64(upsert_, 1, NonNull(key), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    sqlite3_bind_int(upsert_, 2, *next);
    rc = sqlite3_step(upsert_);
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    if (rc != SQLITE_DONE) return abandon(rc);
    if (rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr); rc != SQLITE_OK) return abandon(rc);
    stored = next;
    return UpdateResult::Written;
}

bool StoreFile::StillAtPath(std::string& reason) const {
    struct stat info {};
    if (::stat(file_.c_str(), &info) != 0) {
        reason = std::string("the file is gone since the store opened: ") + std::strerror(errno);
        return false;
    }
    if (static_cast<unsigned long long>(info.st_dev) != device_ ||
        static_cast<unsigned long long>(info.st_ino) != inode_) {
        reason = "the file was replaced since the store opened";
        return false;
    }
    return true;
}

}  // namespace engine::prefs_detail
