#include "engine/core/prefs.h"

#include <dirent.h>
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
#include <map>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/file_read.h"
#include "engine/core/json.h"
#include "engine/core/log.h"

namespace eng {
namespace {
struct PrefState {
    std::filesystem::path dir;
    bool loaded = false;
    OrderedJson data = OrderedJson::object();
    std::string readRefusal;      // the file could not be read: never save over it
    std::string platformRefusal;  // RefuseSaving
    std::string saveFailure;      // the last save failed (the next one tries again)
    std::function<void()> refusalListener;
    void (*savedHook)() = nullptr;  // SetSavedHook: the platform's flush after each write
    // Top-level keys the file held more than once: every copy as JSON text, in file order.
    std::map<std::string, std::vector<std::string>> copies;
    bool toldBackupDir = false;  // a backups path that is not a real folder is logged once a run
};
PrefState& P() {
    return RunState<PrefState>();
}

std::filesystem::path DefaultDir() {
    // A variable that is set but empty counts as unset and falls through to the next choice.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
        return std::filesystem::path(x) / "fizzlebrook";
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::filesystem::path(h) / ".local/share/fizzlebrook";
    return std::filesystem::current_path() / "fizzlebrook-data";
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
bool WriteNewFile(const std::filesystem::path& file, std::string_view text, int dirFd = AT_FDCWD) {
    int fd = ::openat(dirFd, file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

// The store's text parsed with every top-level key whose value nests deeper than the limit left
// out (named in `dropped`), so one bad value does not cost the rest; the parser skips a too-deep
// element without building it, and keeps only a flag per level while it does. Keys the text holds
// more than once are named in `duplicated`; with `only` set, just copy number `only->second`
// (from 1) of key `only->first` is read and the others are skipped.
OrderedJson ParseStore(std::string_view text, std::vector<std::string>& dropped,
                       std::vector<std::string>& duplicated,
                       const std::pair<std::string, int>* only = nullptr,
                       std::map<std::string, int>* counts = nullptr) {
    std::string topKey;
    std::map<std::string, int> own;
    std::map<std::string, int>& seen = counts ? *counts : own;
    auto callback = [&](int depth, OrderedJson::parse_event_t event, OrderedJson& parsed) {
        if (depth == 1 && event == OrderedJson::parse_event_t::key) {
            topKey = parsed.get<std::string>();
            const int n = ++seen[topKey];
            if (n == 2) duplicated.push_back(topKey);
            if (only && topKey == only->first && n != only->second) return false;
        }
        const bool opens = event == OrderedJson::parse_event_t::object_start ||
                           event == OrderedJson::parse_event_t::array_start;
        if (opens && depth >= MaxJsonDepth) {
            if (dropped.empty() || dropped.back() != topKey) dropped.push_back(topKey);
            return false;
        }
        return true;
    };
    OrderedJson j = OrderedJson::parse(text.begin(), text.end(), callback);
    if (j.is_object())
        for (const auto& k : dropped) j.erase(k);
    return j;
}

// A store text that loads: a JSON object within the depth limit (a key too deep dropped).
bool IsGoodStore(std::string_view text) {
    try {
        std::vector<std::string> dropped, duplicated;
        return ParseStore(text, dropped, duplicated).is_object();
    } catch (const std::exception&) {
        return false;
    }
}

std::string Quoted(const std::vector<std::string>& keys) {
    std::string names;
    for (const auto& k : keys) names += (names.empty() ? "\"" : ", \"") + k + "\"";
    return names;
}

// Every copy of each duplicated key, in file order, as JSON text (a copy nested too deep is left
// out). At most MaxCopies of one key are looked at, the last ones; `counts` says how many there are.
void CollectCopies(std::string_view text, const std::vector<std::string>& duplicated,
                   const std::map<std::string, int>& counts,
                   std::map<std::string, std::vector<std::string>>& copies) {
    constexpr int MaxCopies = 16;
    for (const auto& key : duplicated) {
        std::vector<std::string>& out = copies[key];
        const int occurrences = counts.at(key);
        for (int n = std::max(1, occurrences - MaxCopies + 1); n <= occurrences; ++n) {
            std::vector<std::string> dropped, dup;
            const std::pair<std::string, int> only{key, n};
            OrderedJson j = ParseStore(text, dropped, dup, &only);
            if (auto it = j.find(key); it != j.end())
                out.push_back(it->dump(-1, ' ', false, OrderedJson::error_handler_t::replace));
        }
    }
}

void EnsureLoaded() {
    auto& p = P();
    if (p.loaded) return;
    p.loaded = true;
    p.data = OrderedJson::object();
    p.readRefusal.clear();
    p.copies.clear();
    const std::filesystem::path file = Prefs::FilePath();
    std::string text, error;
    switch (ReadBoundedFile(file, Prefs::MaxFileBytes, FollowLinks::no, text, error)) {
        case ReadStatus::absent:
            return;
        case ReadStatus::failed:
        case ReadStatus::tooLarge:
            p.readRefusal = "the preferences file " + file.string() + " cannot be read (" + error + ")";
            Log::Error("engine: " + p.readRefusal +
                       "; running on defaults, and it is not saved over so nothing in it is lost");
            return;
        case ReadStatus::ok:
            break;
    }
    try {
        std::vector<std::string> dropped, duplicated;
        std::map<std::string, int> counts;
        auto j = ParseStore(text, dropped, duplicated, nullptr, &counts);
        if (!j.is_object()) throw std::runtime_error("the top level is not an object");
        p.data = std::move(j);
        if (!dropped.empty() || !duplicated.empty()) {
            // The whole file is backed up first; then the rest of the store is kept.
            const std::filesystem::path aside = Prefs::SetAside("prefs.json", text, IsGoodStore);
            if (aside.empty())
                p.readRefusal = "the preferences file " + file.string() + " could not be backed up";
            const std::string kept =
                aside.empty() ? std::string("nothing (not saving over it)") : aside.string();
            if (!dropped.empty())
                Log::Error("engine: preferences file " + file.string() + ": " + Quoted(dropped) +
                           " nested deeper than " + std::to_string(MaxJsonDepth) +
                           " levels, dropped; the file is kept as " + kept);
            if (!duplicated.empty()) {
                CollectCopies(text, duplicated, counts, p.copies);
                for (const auto& key : duplicated) {
                    // The plain read keeps the last copy that is there at all.
                    if (!p.copies[key].empty()) p.data[key] = OrderedJson::parse(p.copies[key].back());
                }
                Log::Error("engine: preferences file " + file.string() + ": " + Quoted(duplicated) +
                           " stored more than once; the file is kept as " + kept);
            }
        }
    } catch (const std::exception& e) {
        const std::filesystem::path aside = Prefs::SetAside("prefs.json", text, IsGoodStore);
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
    long seq;           // the order backups were made in; 0 for a name of an older version
    std::string stamp;  // older names only: their order is their stamp, then n
    long n;
    std::string file;
};

bool AllDigits(std::string_view s) {
    return !s.empty() && s.size() < 18 &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The backups of `name` in the folder open as `dirFd`, oldest first. Today's names are
// "<name>.<stamp>.<seq>.bak", ordered by seq whatever the clock said; older ones,
// "<name>.<stamp>[-n].bak", all count as made before those, by their stamp and n.
std::vector<Backup> ListBackups(int dirFd, const std::string& name) {
    std::vector<Backup> found;
    const int fd = ::dup(dirFd);
    DIR* d = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!d) {
        if (fd >= 0) ::close(fd);
        return found;
    }
    ::rewinddir(d);
    const std::string prefix = name + ".", suffix = ".bak";
    while (dirent* e = ::readdir(d)) {
        const std::string f = e->d_name;
        if (f.size() <= prefix.size() + suffix.size() || !f.starts_with(prefix) || !f.ends_with(suffix))
            continue;
        std::string mid = f.substr(prefix.size(), f.size() - prefix.size() - suffix.size());
        if (size_t dot = mid.rfind('.'); dot != std::string::npos) {
            const std::string head = mid.substr(0, dot), seq = mid.substr(dot + 1);
            if (head.find('.') != std::string::npos || !AllDigits(seq)) continue;  // another name's
            found.push_back({std::strtol(seq.c_str(), nullptr, 10), head, 0, f});
            continue;
        }
        long n = 1;
        if (size_t dash = mid.find('-', mid.find('-') + 1); dash != std::string::npos) {
            n = std::strtol(mid.c_str() + dash + 1, nullptr, 10);
            mid.resize(dash);
        }
        found.push_back({0, mid, n, f});
    }
    ::closedir(d);
    std::sort(found.begin(), found.end(), [](const Backup& a, const Backup& b) {
        if (a.seq != b.seq) return a.seq < b.seq;
        return a.stamp != b.stamp ? a.stamp < b.stamp : a.n < b.n;
    });
    return found;
}

// The backups folder of the data folder, open; -1 (and `error`) when it cannot be made or what is
// at its name is not a real folder (a link is never followed).
int OpenBackupDir(std::string& error) {
    const std::filesystem::path data = Prefs::DataDir();
    std::error_code ec;
    std::filesystem::create_directories(data, ec);
    const int dataFd = ::open(data.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dataFd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    if (::mkdirat(dataFd, "backups", 0700) != 0 && errno != EEXIST) {
        error = std::strerror(errno);
        ::close(dataFd);
        return -1;
    }
    const int fd = ::openat(dataFd, "backups", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int err = errno;
    ::close(dataFd);
    if (fd < 0)
        error = err == ELOOP || err == ENOTDIR ? "it is not a real folder (a link or a file is there)"
                                               : std::strerror(err);
    return fd;
}

void Rotate(int dirFd, const std::string& name, const std::string& justWritten,
            const Prefs::BackupCheck& loads) {
    const std::vector<Backup> all = ListBackups(dirFd, name);
    std::vector<bool> keep(all.size(), false);
    for (size_t i = all.size() > size_t(Prefs::MaxBackups) ? all.size() - Prefs::MaxBackups : 0;
         i < all.size(); ++i)
        keep[i] = true;
    // Besides the newest ones: the newest backup that still loads, whatever rotates.
    if (loads)
        for (size_t i = all.size(); i-- > 0;) {
            std::string text, error;
            if (ReadBoundedFileAt(dirFd, all[i].file.c_str(), Prefs::MaxFileBytes, text, error) ==
                    ReadStatus::ok &&
                loads(text)) {
                keep[i] = true;
                break;
            }
        }
    for (size_t i = 0; i < all.size(); ++i)
        if (!keep[i] && all[i].file != justWritten) ::unlinkat(dirFd, all[i].file.c_str(), 0);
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
    EnsureLoaded();
    P().copies.erase(key);  // a value set now is the only copy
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
    P().copies.erase(key);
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
    P().copies.erase(key);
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
    P().copies.erase(key);
    P().data.erase(key);
}

void Prefs::DeleteAll() {
    EnsureLoaded();
    P().copies.clear();
    P().data = OrderedJson::object();
}

void Prefs::Reload() {
    // Nothing is read here; the next access reads the file again and discards unsaved changes.
    P().loaded = false;
}

void Prefs::RefuseSaving(const std::string& reason) {
    P().platformRefusal = reason.empty() ? "saving is not possible here" : reason;
    Log::Error("engine: preferences will not be saved: " + P().platformRefusal);
    // Called after the reason is stored, so the listener can already ask SavingRefused.
    if (P().refusalListener) P().refusalListener();
}

void Prefs::SetSavedHook(void (*hook)()) {
    P().savedHook = hook;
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

void Prefs::ReportSaveFailure(const std::string& reason) {
    P().saveFailure = reason.empty() ? "the save failed" : reason;
    Log::Error("engine: progress not saved: " + P().saveFailure);
    if (P().refusalListener) P().refusalListener();
}

std::string Prefs::SaveFailure() {
    return P().saveFailure;
}

std::vector<std::string> Prefs::GetJsonCopies(const std::string& key) {
    EnsureLoaded();
    if (auto it = P().copies.find(key); it != P().copies.end() && !it->second.empty()) return it->second;
    if (!HasKey(key)) return {};
    return {GetJsonText(key)};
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
    // A store the next launch would refuse to read is not written.
    if (text.size() > MaxFileBytes) {
        ReportSaveFailure("the preferences would be " + std::to_string(text.size()) + " bytes, more than " +
                          std::to_string(MaxFileBytes));
        return false;
    }
    // A temp file left by a crash, or anything else at that name (a link), is removed first: the
    // new one is created afresh and never through a link.
    if (::unlink(tmp.c_str()) != 0 && errno != ENOENT) {
        ReportSaveFailure("cannot replace the stale " + tmp.string() + " (" + std::strerror(errno) + ")");
        return false;
    }
    if (!WriteNewFile(tmp, text)) {
        ReportSaveFailure("cannot write preferences to " + tmp.string() + " (" + std::strerror(errno) + ")");
        ::unlink(tmp.c_str());
        return false;
    }
    if (std::rename(tmp.c_str(), file.c_str()) != 0) {
        ReportSaveFailure("saving preferences to " + file.string() + " failed (" + std::strerror(errno) +
                          ")");
        ::unlink(tmp.c_str());
        return false;
    }
    SyncDir(dir);
    P().saveFailure.clear();
    if (P().savedHook) P().savedHook();
    return true;
}

std::filesystem::path Prefs::SetAside(std::string_view name, std::string_view content,
                                      const BackupCheck& loads) {
    std::string error;
    const int dirFd = OpenBackupDir(error);
    const std::filesystem::path dir = BackupDir();
    if (dirFd < 0) {
        if (!P().toldBackupDir)
            Log::Error("engine: cannot keep backups in " + dir.string() + " (" + error + ")");
        P().toldBackupDir = true;
        return {};
    }
    const std::string key(name), stamp = StampNow();
    const std::vector<Backup> existing = ListBackups(dirFd, key);
    long seq = 1;
    for (const auto& b : existing) seq = std::max(seq, b.seq + 1);
    for (long n = seq; n < seq + 1000; ++n) {
        const std::string f = key + "." + stamp + "." + std::to_string(n) + ".bak";
        if (WriteNewFile(f, content, dirFd)) {
            ::fsync(dirFd);
            Rotate(dirFd, key, f, loads);
            ::close(dirFd);
            if (P().savedHook) P().savedHook();
            return dir / f;
        }
        if (errno != EEXIST) {
            Log::Error("engine: cannot keep a backup at " + (dir / f).string() + " (" + std::strerror(errno) +
                       ")");
            ::unlinkat(dirFd, f.c_str(), 0);
            ::close(dirFd);
            return {};
        }
    }
    ::close(dirFd);
    Log::Error("engine: cannot keep a backup of " + key + " in " + dir.string());
    return {};
}

}  // namespace eng
