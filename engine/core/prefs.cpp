/*
 * Keeps a process-wide key-value store in memory and mirrors it to a JSON file. The accessors load
 * the file on first use, and changes reach the disk only through Save, which writes a temporary
 * file and renames it over the old one. Content that cannot be used in full is first copied to a
 * backup; if the read or that copy fails, a refusal text is set and Save declines, so the existing
 * file stays untouched. The state has no lock, so calls must not overlap between threads.
 */
#include "engine/core/prefs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/platform/storage.h"

namespace eng {
namespace {
// The two refusals are kept apart because they end differently: a fresh load clears readRefusal,
// while platformRefusal stays until Close.
struct PrefState {
    std::filesystem::path dir;
    // True once a load was attempted, even a failed one, so a bad file is not read and reported
    // again on every access.
    bool loaded = false;
    OrderedJson data = OrderedJson::object();
    std::string readRefusal;      // the file could not be read: never save over it
    std::string platformRefusal;  // RefuseSaving
    std::function<void()> refusalListener;
};
PrefState& P() {
    static PrefState p;
    return p;
}

std::filesystem::path DefaultDir() {
    // A variable that is set but empty counts as unset and falls through to the next choice.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
        return std::filesystem::path(x) / "fizzlebrook";
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::filesystem::path(h) / ".local/share/fizzlebrook";
    return std::filesystem::current_path() / "fizzlebrook-data";
}

// The difference decides about saving: an absent file may be created by Save, a failed read blocks
// it.
enum class ReadResult { ok, absent, failed };

// The whole of a regular file. `error` says why it could not be read.
ReadResult ReadFile(const std::filesystem::path& file, std::string& text, std::string& error) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Only a missing file counts as absent. Any other error, such as denied permission, may
        // hide existing data.
        if (errno == ENOENT) return ReadResult::absent;
        error = std::strerror(errno);
        return ReadResult::failed;
    }
    struct stat st {};
    // Opening a folder for reading can succeed, so the type is checked on the open descriptor. st
    // starts zeroed, so a failed fstat ends up with the second message.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
        ::close(fd);
        return ReadResult::failed;
    }
    char buf[65536];
    // One read may return less than asked for, so reading goes on until 0 marks the end; an
    // interrupted call is repeated.
    while (true) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            error = std::strerror(errno);
            ::close(fd);
            return ReadResult::failed;
        }
        text.append(buf, size_t(n));
    }
    ::close(fd);
    return ReadResult::ok;
}

// One write may take only part of the data, so off tracks what is done. On failure errno is left
// for the caller to report.
bool WriteAll(int fd, std::string_view s) {
    size_t off = 0;
    while (off < s.size()) {
        ssize_t n = ::write(fd, s.data() + off, s.size() - off);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        off += size_t(n);
    }
    return true;
}

// A new or renamed entry is only sure to survive a power loss once its folder is synced. This is
// best effort: a failure is not reported.
void SyncDir(const std::filesystem::path& dir) {
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

// Creates `file` (which must not exist yet, and is never a link followed), writes and syncs it.
// errno tells why it failed.
bool WriteNewFile(const std::filesystem::path& file, std::string_view text) {
    // An existing name fails with EEXIST, which SetAside uses to move on to the next number. Mode
    // 0600 leaves access to the owner alone.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    // close may overwrite errno, so the value from the failed write or sync is carried across it.
    int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

// A store file nested past the depth limit somewhere: parsed with every top-level key whose value
// is too deep left out (named in `dropped`), so one bad value does not cost the rest. The parser
// skips a too-deep element without building it, and keeps only a flag per level while it does.
OrderedJson ParseKeepingShallowKeys(std::string_view text, std::vector<std::string>& dropped) {
    std::string topKey;
    auto callback = [&](int depth, OrderedJson::parse_event_t event, OrderedJson& parsed) {
        if (depth == 1 && event == OrderedJson::parse_event_t::key) topKey = parsed.get<std::string>();
        const bool opens = event == OrderedJson::parse_event_t::object_start ||
                           event == OrderedJson::parse_event_t::array_start;
        // The outermost container reports depth 0, so MaxJsonDepth nested containers still pass
        // and the next one inside is refused.
        if (opens && depth >= MaxJsonDepth) {
            // A key's value is parsed in one stretch, so comparing with the last entry is enough
            // to list a key once when it has several deep spots.
            if (dropped.empty() || dropped.back() != topKey) dropped.push_back(topKey);
            return false;
        }
        return true;
    };
    OrderedJson j = OrderedJson::parse(text.begin(), text.end(), callback);
    // The parser left out only the deep element, so the rest of that value would be incomplete;
    // the whole key is removed instead.
    if (j.is_object())
        for (const auto& k : dropped) j.erase(k);
    return j;
}

void EnsureLoaded() {
    auto& p = P();
    if (p.loaded) return;
    // Set before the work, so every exit below counts as loaded and a nested call returns at once.
    p.loaded = true;
    p.data = OrderedJson::object();
    p.readRefusal.clear();
    const std::filesystem::path file = Prefs::FilePath();
    std::string text, error;
    switch (ReadFile(file, text, error)) {
        case ReadResult::absent:
            // The store is empty and no refusal is set, so the first Save creates the file.
            return;
        case ReadResult::failed:
            p.readRefusal = "the preferences file " + file.string() + " cannot be read (" + error + ")";
            Log::Error("engine: " + p.readRefusal +
                       "; running on defaults, and it is not saved over so nothing in it is lost");
            return;
        case ReadResult::ok:
            break;
    }
    try {
        std::vector<std::string> dropped;
        // The depth is measured on the text first, so the callback parser is used only when some
        // value is too deep.
        auto j = JsonDepth(text) > MaxJsonDepth ? ParseKeepingShallowKeys(text, dropped)
                                                : ParseJson<OrderedJson>(text);
        // Valid JSON of another kind, such as an array, is sent down the same path as a syntax
        // error.
        if (!j.is_object()) throw std::runtime_error("the top level is not an object");
        p.data = std::move(j);
        if (!dropped.empty()) {
            // The rest of the store is kept; the whole file is backed up first.
            std::string names;
            for (const auto& k : dropped) names += (names.empty() ? "\"" : ", \"") + k + "\"";
            // The dropped keys would vanish from the file at the next Save, so the original text
            // is copied first. If that fails, the kept keys remain readable but saving is refused.
            const std::filesystem::path aside = Prefs::SetAside("prefs.json", text);
            if (aside.empty())
                p.readRefusal = "the preferences file " + file.string() + " could not be backed up";
            Log::Error("engine: preferences file " + file.string() + ": " + names + " nested deeper than " +
                       std::to_string(MaxJsonDepth) + " levels, dropped; the file is kept as " +
                       (aside.empty() ? std::string("nothing (not saving over it)") : aside.string()));
        }
    } catch (const std::exception& e) {
        // After a parse error p.data is still the empty object set above, so getters return their
        // fallbacks.
        const std::filesystem::path aside = Prefs::SetAside("prefs.json", text);
        if (aside.empty()) {
            p.readRefusal = "the unreadable preferences file " + file.string() + " could not be backed up";
            Log::Error("engine: preferences file " + file.string() + " is unreadable (" + e.what() +
                       ") and could not be backed up; running on defaults, not saving over it");
        } else {
            Log::Error("engine: preferences file " + file.string() + " is unreadable (" + e.what() +
                       "); kept as " + aside.string() + ", starting empty");
        }
    }
}

// "20261225-074611" (UTC) for the current time.
std::string StampNow() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    // Fixed-width fields from year down to second make plain string order the same as time order,
    // which ListBackups relies on.
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

struct Backup {
    std::string stamp;
    // Kept as a number so that 10 sorts after 9; a name without a counter has 1.
    long n;
    std::filesystem::path path;
};

// The backups of `name` ("<name>.<stamp>[-n].bak"), oldest first: by stamp, then n.
std::vector<Backup> ListBackups(const std::filesystem::path& dir, const std::string& name) {
    std::vector<Backup> found;
    std::error_code ec;
    const std::string prefix = name + ".", suffix = ".bak";
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        const std::string f = e.path().filename().string();
        // The length test requires something between prefix and suffix. "prefs.json.bak" has 14
        // characters against 11 + 4, so it is skipped before the two could share a dot.
        if (f.size() <= prefix.size() + suffix.size() || !f.starts_with(prefix) || !f.ends_with(suffix))
            continue;
        std::string mid = f.substr(prefix.size(), f.size() - prefix.size() - suffix.size());
        if (mid.find('.') != std::string::npos) continue;  // another name's backup
        long n = 1;
        // The stamp itself holds one dash, so the counter follows the second: "20261225-074611-3"
        // splits into the stamp and 3.
        if (size_t dash = mid.find('-', mid.find('-') + 1); dash != std::string::npos) {
            n = std::strtol(mid.c_str() + dash + 1, nullptr, 10);
            mid.resize(dash);
        }
        found.push_back({mid, n, e.path()});
    }
    std::sort(found.begin(), found.end(), [](const Backup& a, const Backup& b) {
        return a.stamp != b.stamp ? a.stamp < b.stamp : a.n < b.n;
    });
    return found;
}
}  // namespace

void Prefs::SetDataDir(const std::filesystem::path& dir) {
    P().dir = dir;
    // The next access loads from the new folder, and changes not yet saved are lost.
    P().loaded = false;
}

std::filesystem::path Prefs::DataDir() {
    // Resolved once and remembered, so later changes to the environment have no effect on it.
    if (P().dir.empty()) P().dir = DefaultDir();
    return P().dir;
}

std::filesystem::path Prefs::FilePath() {
    return DataDir() / "prefs.json";
}

std::filesystem::path Prefs::BackupDir() {
    return DataDir() / "backups";
}

void Prefs::SetString(const std::string& key, const std::string& value) {
    // Loading has to come before the write; a load afterwards would replace the store and lose the
    // new value.
    EnsureLoaded();
    P().data[key] = value;
}

std::string Prefs::GetString(const std::string& key, const std::string& fallback) {
    EnsureLoaded();
    auto it = P().data.find(key);
    // A value of another type yields the fallback and stays stored as it is.
    return (it != P().data.end() && it->is_string()) ? it->get<std::string>() : fallback;
}

void Prefs::SetInt(const std::string& key, int value) {
    EnsureLoaded();
    P().data[key] = value;
}

int Prefs::GetInt(const std::string& key, int fallback) {
    EnsureLoaded();
    auto it = P().data.find(key);
    if (it == P().data.end() || !it->is_number_integer()) return fallback;
    // Unsigned values are capped on their own, since a very large one would turn negative as
    // int64_t. A stored 5000000000 returns 2147483647.
    if (it->is_number_unsigned()) return int(std::min<uint64_t>(it->get<uint64_t>(), INT_MAX));
    return int(std::clamp<int64_t>(it->get<int64_t>(), INT_MIN, INT_MAX));
}

void Prefs::SetFloat(const std::string& key, float value) {
    EnsureLoaded();
    // Every float fits a double exactly, so a finite value comes back unchanged.
    P().data[key] = double(value);
}

float Prefs::GetFloat(const std::string& key, float fallback) {
    EnsureLoaded();
    auto it = P().data.find(key);
    if (it == P().data.end() || !it->is_number()) return fallback;
    const double d = it->get<double>();
    // Converting a double beyond float's range is undefined, so a stored 1e39 yields the fallback.
    return std::isfinite(d) && std::fabs(d) <= 3.4e38 ? float(d) : fallback;
}

bool Prefs::HasKey(const std::string& key) {
    EnsureLoaded();
    return P().data.contains(key);
}

std::string Prefs::GetJsonText(const std::string& key) {
    EnsureLoaded();
    auto it = P().data.find(key);
    if (it == P().data.end()) return "";
    // Returns JSON text, so a string value comes back in quotes. Bytes that are not valid UTF-8
    // are replaced, where the default would throw.
    return it->dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

void Prefs::DeleteKey(const std::string& key) {
    EnsureLoaded();
    P().data.erase(key);
}

void Prefs::DeleteAll() {
    // Marks the store as loaded, so a later access does not bring the old keys back from the file.
    EnsureLoaded();
    P().data = OrderedJson::object();
}

void Prefs::Reload() {
    // Nothing is read here; the next access reads the file again and discards unsaved changes.
    P().loaded = false;
}

void Prefs::Close() {
    // Does not save, so pending changes have to be saved before this call.
    Reload();
    P().platformRefusal.clear();
    P().refusalListener = {};
}

void Prefs::RefuseSaving(const std::string& reason) {
    P().platformRefusal = reason.empty() ? "saving is not possible here" : reason;
    Log::Error("engine: preferences will not be saved: " + P().platformRefusal);
    // Called after the reason is stored, so the listener can already ask SavingRefused.
    if (P().refusalListener) P().refusalListener();
}

void Prefs::SetRefusalListener(std::function<void()> listener) {
    // An earlier refusal is not reported to a new listener; SavingRefused tells about it.
    P().refusalListener = std::move(listener);
}

std::string Prefs::SavingRefused() {
    // A read refusal is known only after a load, so the load is forced before answering.
    EnsureLoaded();
    return !P().readRefusal.empty() ? P().readRefusal : P().platformRefusal;
}

bool Prefs::Save() {
    EnsureLoaded();
    if (std::string why = SavingRefused(); !why.empty()) {
        Log::Error("engine: preferences not saved: " + why);
        return false;
    }
    std::filesystem::path dir = DataDir();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::filesystem::path file = FilePath();
    // Placed beside the target so that the rename stays within one file system, where it replaces
    // the old file in one step.
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    std::string text;
    try {
        text = P().data.dump();
    } catch (const OrderedJson::type_error& e) {
        // A value that is not valid UTF-8 cannot be written as JSON text as it is; keep the rest of
        // the store and write that value with U+FFFD in place of the bad bytes.
        Log::Error(std::string("engine: a preferences value is not valid UTF-8 (") + e.what() +
                   "); saving it with replacement characters");
        text = P().data.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
    }
    // A temp file left by a crash, or anything else at that name (a link), is removed first: the
    // new one is created afresh and never through a link.
    if (::unlink(tmp.c_str()) != 0 && errno != ENOENT) {
        Log::Error("engine: cannot replace the stale " + tmp.string() + " (" + std::strerror(errno) + ")");
        return false;
    }
    if (!WriteNewFile(tmp, text)) {
        Log::Error("engine: cannot write preferences to " + tmp.string() + " (" + std::strerror(errno) + ")");
        ::unlink(tmp.c_str());
        return false;
    }
    // The new text is complete and synced by now, so an interruption leaves either the old file or
    // the new one, not a partial mix.
    if (std::rename(tmp.c_str(), file.c_str()) != 0) {
        Log::Error("engine: saving preferences to " + file.string() + " failed (" + std::strerror(errno) +
                   ")");
        ::unlink(tmp.c_str());
        return false;
    }
    SyncDir(dir);
    platform::SavedToDisk();
    return true;
}

// Returns the path of the copy, or an empty path on failure, which EnsureLoaded takes as the sign
// to refuse saving.
std::filesystem::path Prefs::SetAside(std::string_view name, std::string_view content) {
    const std::filesystem::path dir = BackupDir();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string stamp = StampNow(), base = std::string(name) + "." + stamp;
    // Within one second the counter goes on from the newest backup, so names never repeat.
    std::vector<Backup> existing = ListBackups(dir, std::string(name));
    long first = 1;
    // With counters 1 and 2 already present for this second, numbering starts at 3. Lower numbers
    // freed by pruning are not used again.
    for (const auto& b : existing)
        if (b.stamp == stamp) first = std::max(first, b.n + 1);
    for (long n = first; n < first + 1000; ++n) {
        // The first copy in a second has no counter, the next ends in "-2.bak", matching how
        // ListBackups reads the names.
        std::filesystem::path file = dir / (base + (n == 1 ? "" : "-" + std::to_string(n)) + ".bak");
        if (WriteNewFile(file, content)) {
            SyncDir(dir);
            existing = ListBackups(dir, std::string(name));
            // The list is oldest first, so the surplus is removed from the front. Adding
            // MaxBackups to i, not subtracting it from the size, avoids an unsigned wrap when
            // there are few files.
            for (size_t i = 0; i + size_t(MaxBackups) < existing.size(); ++i)
                std::filesystem::remove(existing[i].path, ec);
            platform::SavedToDisk();
            return file;
        }
        // Only a taken name is worth another number; an error such as a full disk would just
        // repeat, so it ends the attempt.
        if (errno != EEXIST) {
            Log::Error("engine: cannot keep a backup at " + file.string() + " (" + std::strerror(errno) +
                       ")");
            ::unlink(file.c_str());
            return {};
        }
    }
    Log::Error("engine: cannot keep a backup of " + std::string(name) + " in " + dir.string());
    return {};
}

}  // namespace eng
