// PrefsStore: the typed view of a preferences store held in memory, what happens to a store file that
// cannot be used (moved aside, fresh store, else memory only), the player's default store path and
// the engine::Prefs facade the game calls.
#include "engine/prefs/prefs.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <functional>
#include <cassert>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <utility>

#include "engine/core/log.h"
#include "engine/prefs/detail/store_file.h"

namespace engine {

namespace fs = std::filesystem;
using prefs_detail::StoredValue;
using prefs_detail::StoreFile;

struct PrefsStore::Impl {
    fs::path path;                    // empty in memory
    std::unique_ptr<StoreFile> file;  // null in memory
    mutable std::mutex mutex;
    std::map<std::string, StoredValue, std::less<>> values;
    bool writesFailing = false;  // the last write failed and was logged; quiet until one succeeds
    mutable std::set<std::string, std::less<>> toldTextForNumber;  // keys already logged as such

    template <class T>
    const T* Find(std::string_view key) const {
        const auto it = values.find(key);
        return it == values.end() ? nullptr : std::get_if<T>(&it->second);
    }

    bool Put(std::string_view key, StoredValue value);
    void Remember(std::string_view key, StoredValue value);
    // Logs the first of a run of failed writes, and the write that ends the run.
    void NoteWrite(bool saved, std::string_view key, const std::string& reason);
    // The transactional read-modify-write on disk, or on memory when there is no file.
    // What the key holds afterwards; `saved` false when the disk refused the write.
    int UpdateInt(std::string_view key, const std::function<std::optional<int>(std::optional<int>)>& change,
                  bool& saved);
};

namespace {

// Files SQLite keeps next to a store; they belong to it and travel with it when it is moved aside.
constexpr const char* kSidecars[] = {"-wal", "-shm", "-journal"};

std::string Quoted(const fs::path& path) {
    std::string quoted = path.string();
    quoted.insert(quoted.begin(), '"');
    quoted.push_back('"');
    return quoted;
}

bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

// Best effort: makes a new directory entry in `folder` survive a power cut.
void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Creates `folder` and its missing parents. SQLite makes the store's own entry durable, not those of
// the folders above it, so a first install could otherwise lose the whole folder to a power cut.
bool MakeFolders(const fs::path& folder, std::error_code& ec) {
    std::vector<fs::path> missing;
    for (fs::path p = folder; !p.empty() && !Exists(p) && p != p.parent_path(); p = p.parent_path())
        missing.push_back(p);
    fs::create_directories(folder, ec);
    if (ec) return false;
    for (const fs::path& p : missing) SyncFolder(p.parent_path());
    return true;
}

// "prefs.sqlite" -> "prefs.sqlite.bad-20261223-084512", with "-2", "-3"... if that is taken.
fs::path AsidePath(const fs::path& file) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = file.string() + ".bad-" + stamp;
    fs::path candidate = base;
    for (int n = 2; Exists(candidate); ++n) candidate = base + "-" + std::to_string(n);
    return candidate;
}

bool MoveAside(const fs::path& file, const fs::path& aside, std::string& error) {
    std::error_code ec;
    fs::rename(file, aside, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    for (const char* suffix : kSidecars) {
        const fs::path from = file.string() + suffix;
        if (!Exists(from)) continue;
        fs::rename(from, aside.string() + suffix, ec);
        // These belong to the old file and must not meet the fresh store: if they cannot travel, drop them.
        if (ec) fs::remove(from, ec);
    }
    return true;
}

}  // namespace

void PrefsStore::Impl::Remember(std::string_view key, StoredValue value) {
    if (const auto it = values.find(key); it != values.end()) {
        it->second = std::move(value);
    } else {
        values.emplace(std::string(key), std::move(value));
    }
}

void PrefsStore::Impl::NoteWrite(bool saved, std::string_view key, const std::string& reason) {
    if (file && file->readOnly()) return;  // said once at open
    if (!saved && !writesFailing) {
        Log::Error("Preferences: could not save \"", key, "\" to ", Quoted(path), " (", reason,
                   "); the last saved progress stays on disk and this run keeps its values in memory");
    } else if (saved && writesFailing) {
        Log::Info("Preferences: saving to ", Quoted(path), " works again");
    }
    writesFailing = !saved;
}

bool PrefsStore::Impl::Put(std::string_view key, StoredValue value) {
    std::string reason;
    bool saved = true;
    std::lock_guard lock(mutex);
    if (file) saved = file->Write(key, value, reason);
    // The run keeps the value even when the disk refused it, so the game stays consistent.
    Remember(key, std::move(value));
    if (file) NoteWrite(saved, key, reason);
    return saved;
}

int PrefsStore::Impl::UpdateInt(std::string_view key,
                                const std::function<std::optional<int>(std::optional<int>)>& change, bool& saved) {
    std::lock_guard lock(mutex);
    saved = file != nullptr && !file->readOnly();
    const auto inMemory = [&]() -> std::optional<int> {
        const int* v = Find<int>(key);
        return v ? std::optional<int>(*v) : std::nullopt;
    };
    std::optional<int> result;
    if (file && !file->readOnly()) {
        std::string reason;
        std::optional<int> stored;
        const auto outcome = file->UpdateInt(key, change, stored, reason);
        NoteWrite(outcome != StoreFile::UpdateResult::Failed, key, reason);
        saved = outcome != StoreFile::UpdateResult::Failed;
        if (saved) {
            result = stored;
        } else {
            result = change(inMemory());  // the disk refused: the run goes on from what it knows
            if (!result) result = inMemory();
        }
    } else {
        result = change(inMemory());
        if (!result) result = inMemory();
    }
    if (result) Remember(key, *result);
    return result.value_or(0);
}

PrefsStore::PrefsStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PrefsStore::~PrefsStore() = default;

std::unique_ptr<PrefsStore> PrefsStore::OpenInMemory() {
    return std::unique_ptr<PrefsStore>(new PrefsStore(std::make_unique<Impl>()));
}

namespace {

// A store the game may read but not write: opened read-only rather than moved aside, which would
// leave an empty store in its place and every later run starting from nothing.
bool ReadableButNotWritable(const fs::path& file) {
    // By the effective user, the one SQLite opens files as.
    const auto allows = [](const fs::path& p, int mode) { return ::faccessat(AT_FDCWD, p.c_str(), mode, AT_EACCESS) == 0; };
    if (!allows(file, R_OK)) return false;
    // The journal lives next to the file, so the folder must take new files too.
    return !allows(file, W_OK) || !allows(file.parent_path(), W_OK | X_OK);
}

}  // namespace

std::unique_ptr<PrefsStore> PrefsStore::Open(const fs::path& requested) {
    std::error_code ec;
    fs::path file = fs::absolute(requested, ec);  // SQLite and the file checks must agree on it
    if (ec) file = requested;
    file = file.lexically_normal();
    const char* const memoryOnly = "; progress is kept in memory only for this run";

    if (!MakeFolders(file.parent_path(), ec)) {
        Log::Error("Cannot create the folder of the preferences store ", Quoted(file), " (", ec.message(),
                   ")", memoryOnly);
        return OpenInMemory();
    }
    const bool existed = Exists(file);

    prefs_detail::OpenFailure failure;
    std::unique_ptr<StoreFile> storeFile;
    if (existed && ReadableButNotWritable(file)) {
        storeFile = StoreFile::OpenReadOnly(file, failure);
        if (!storeFile) {
            // Nothing can be moved aside or created here; the file stays for whoever can fix it.
            Log::Error("Preferences store ", Quoted(file), " cannot be used (", failure.reason,
                       ") and cannot be moved aside: the file or its folder cannot be written", memoryOnly);
            return OpenInMemory();
        }
        Log::Warning("Preferences store ", Quoted(file),
                     " can be read but not written; progress will not be saved this run");
    } else {
        storeFile = StoreFile::Open(file, failure);
    }
    if (!storeFile) {
        if (!existed || !failure.fileIsBad) {
            Log::Error(existed ? "Cannot open" : "Cannot create", " the preferences store ", Quoted(file),
                       " (", failure.reason, ")", memoryOnly);
            return OpenInMemory();
        }
        // The file is unusable: keep it for whoever wants to look at it, and start over.
        const fs::path aside = AsidePath(file);
        std::string moveError;
        if (!MoveAside(file, aside, moveError)) {
            Log::Error("Preferences store ", Quoted(file), " cannot be used (", failure.reason,
                       ") and cannot be moved aside to ", Quoted(aside), " (", moveError, ")", memoryOnly);
            return OpenInMemory();
        }
        prefs_detail::OpenFailure freshFailure;
        storeFile = StoreFile::Open(file, freshFailure);
        if (!storeFile) {
            Log::Error("Preferences store ", Quoted(file), " cannot be used (", failure.reason,
                       "); moved it aside to ", Quoted(aside), " but cannot start a fresh store there (",
                       freshFailure.reason, ")", memoryOnly);
            return OpenInMemory();
        }
        Log::Error("Preferences store ", Quoted(file), " cannot be used (", failure.reason,
                   "); moved it aside to ", Quoted(aside), " and started a fresh store");
    }

    auto impl = std::make_unique<Impl>();
    impl->path = file;
    std::vector<std::string> skipped;
    for (auto& row : storeFile->LoadAll(skipped))
        impl->values.emplace(std::move(row.key), std::move(row.value));
    if (!skipped.empty()) {
        std::string list;
        for (const std::string& s : skipped) list += (list.empty() ? "" : "; ") + s;
        Log::Warning("Preferences store ", Quoted(file), ": ignored ", skipped.size(), " entries (", list,
                     ")");
    }
    impl->file = std::move(storeFile);
    return std::unique_ptr<PrefsStore>(new PrefsStore(std::move(impl)));
}

int PrefsStore::GetInt(std::string_view key, int defaultValue) const {
    std::lock_guard lock(impl_->mutex);
    const int* value = impl_->Find<int>(key);
    if (!value) {
        // A number kept as text (a hand-edited store) reads as the default; say what is there, once.
        const std::string* text = impl_->Find<std::string>(key);
        if (text && impl_->toldTextForNumber.insert(std::string(key)).second)
            Log::Warning("Preferences: \"", key, "\" holds the text \"", *text, "\" where a number is read; it reads as ",
                         defaultValue);
    }
    return value ? *value : defaultValue;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    std::lock_guard lock(impl_->mutex);
    const std::string* value = impl_->Find<std::string>(key);
    return value ? *value : std::string(defaultValue);
}

float PrefsStore::GetFloat(std::string_view key, float defaultValue) const {
    std::lock_guard lock(impl_->mutex);
    const float* value = impl_->Find<float>(key);
    return value ? *value : defaultValue;
}

bool PrefsStore::HasKey(std::string_view key) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->values.find(key) != impl_->values.end();
}

bool PrefsStore::SetInt(std::string_view key, int value) {
    return impl_->Put(key, value);
}
bool PrefsStore::SetString(std::string_view key, std::string_view value) {
    return impl_->Put(key, std::string(value));
}
bool PrefsStore::SetFloat(std::string_view key, float value) {
    return impl_->Put(key, value);
}

std::vector<PrefsStore::Entry> PrefsStore::List() const {
    std::lock_guard lock(impl_->mutex);
    std::vector<Entry> entries;
    entries.reserve(impl_->values.size());
    for (const auto& [key, value] : impl_->values) {
        Entry entry;
        entry.key = key;
        if (const int* number = std::get_if<int>(&value)) {
            entry.kind = Entry::Kind::Int;
            entry.intValue = *number;
        } else if (const float* real = std::get_if<float>(&value)) {
            entry.kind = Entry::Kind::Float;
            entry.floatValue = *real;
        } else {
            entry.kind = Entry::Kind::String;
            entry.stringValue = std::get<std::string>(value);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

const fs::path& PrefsStore::Path() const {
    return impl_->path;
}
bool PrefsStore::IsInMemory() const {
    return impl_->file == nullptr;
}
bool PrefsStore::IsReadOnly() const {
    return impl_->file && impl_->file->readOnly();
}

PrefsStore::IntChange PrefsStore::RaiseInt(std::string_view key, int value) {
    bool applied = false, saved = true;
    const int result = impl_->UpdateInt(
        key,
        [&](std::optional<int> current) -> std::optional<int> {
            if (current && *current >= value) return std::nullopt;
            applied = true;
            return value;
        },
        saved);
    return {applied, result, saved};
}

PrefsStore::IntChange PrefsStore::AddInt(std::string_view key, int delta, std::optional<int> floor) {
    bool applied = false, saved = true;
    const int value = impl_->UpdateInt(key, [&](std::optional<int> current) -> std::optional<int> {
        const long long next = static_cast<long long>(current.value_or(0)) + delta;
        // Saturate rather than wrap: a balance never flips sign by overflow.
        const long long clamped = std::clamp<long long>(next, INT_MIN, INT_MAX);
        if (floor && clamped < *floor) return std::nullopt;  // refused: nothing is written
        applied = true;
        return static_cast<int>(clamped);
    }, saved);
    return {applied, value, saved};
}

fs::path DefaultStorePath() {
    const fs::path tail = fs::path("cellstrike") / "prefs.sqlite";
    // The XDG rule: a relative XDG_DATA_HOME is invalid and must be ignored.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data && fs::path(data).is_absolute()) {
        return fs::path(data) / tail;
    }
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / tail;
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir && *user->pw_dir) {
        return fs::path(user->pw_dir) / ".local" / "share" / tail;
    }
    return tail;  // no home at all: the working directory is all that is left
}

namespace Prefs {

namespace {

std::atomic<PrefsStore*> boundStore{nullptr};

PrefsStore& Target() {
    PrefsStore* store = boundStore.load(std::memory_order_acquire);
    assert(store &&
           "engine::Prefs used while no store is bound: call engine::Prefs::Bind(store) at app start");
    if (store) return *store;
    static const std::unique_ptr<PrefsStore> unboundStore = [] {
        Log::Error("engine::Prefs used while no store is bound; values are kept in memory only for this run");
        return PrefsStore::OpenInMemory();
    }();
    return *unboundStore;
}

}  // namespace

void Bind(PrefsStore* store) {
    boundStore.store(store, std::memory_order_release);
}
PrefsStore* Bound() {
    return boundStore.load(std::memory_order_acquire);
}

int GetInt(std::string_view key, int defaultValue) {
    return Target().GetInt(key, defaultValue);
}
std::string GetString(std::string_view key, std::string_view defaultValue) {
    return Target().GetString(key, defaultValue);
}
float GetFloat(std::string_view key, float defaultValue) {
    return Target().GetFloat(key, defaultValue);
}
bool HasKey(std::string_view key) {
    return Target().HasKey(key);
}

void SetInt(std::string_view key, int value) {
    Target().SetInt(key, value);
}
void SetString(std::string_view key, std::string_view value) {
    Target().SetString(key, value);
}
void SetFloat(std::string_view key, float value) {
    Target().SetFloat(key, value);
}
PrefsStore::IntChange RaiseInt(std::string_view key, int value) {
    return Target().RaiseInt(key, value);
}
PrefsStore::IntChange AddInt(std::string_view key, int delta, std::optional<int> floor) {
    return Target().AddInt(key, delta, floor);
}

}  // namespace Prefs

}  // namespace engine
