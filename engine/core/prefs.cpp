#include "engine/core/prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/platform/storage.h"

namespace eng {
namespace {
struct PrefState {
    std::filesystem::path dir;
    bool loaded = false;
    OrderedJson data = OrderedJson::object();
};
PrefState& P() {
    static PrefState p;
    return p;
}

std::filesystem::path DefaultDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
        return std::filesystem::path(x) / "fizzlebrook";
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::filesystem::path(h) / ".local/share/fizzlebrook";
    return std::filesystem::current_path() / "fizzlebrook-data";
}

void EnsureLoaded() {
    auto& p = P();
    if (p.loaded) return;
    p.loaded = true;
    p.data = OrderedJson::object();
    std::filesystem::path file = Prefs::FilePath();
    std::ifstream in(file, std::ios::binary);
    if (!in) return;
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    try {
        auto j = OrderedJson::parse(text);
        if (!j.is_object()) throw std::runtime_error("the top level is not an object");
        p.data = std::move(j);
    } catch (const std::exception& e) {
        std::filesystem::path aside = file;
        aside += ".corrupt";
        std::error_code ec;
        std::filesystem::copy_file(file, aside, std::filesystem::copy_options::overwrite_existing, ec);
        Log::Error("engine: preferences file " + file.string() + " is unreadable (" + e.what() +
                   "); kept as " + aside.string() + ", starting empty");
    }
}

bool WriteAll(int fd, const std::string& s) {
    size_t off = 0;
    while (off < s.size()) {
        ssize_t n = ::write(fd, s.data() + off, s.size() - off);
        if (n <= 0) return false;
        off += size_t(n);
    }
    return true;
}
}  // namespace

void Prefs::SetDataDir(const std::filesystem::path& dir) {
    P().dir = dir;
    P().loaded = false;
}

std::filesystem::path Prefs::DataDir() {
    if (P().dir.empty()) P().dir = DefaultDir();
    return P().dir;
}

std::filesystem::path Prefs::FilePath() {
    return DataDir() / "prefs.json";
}

void Prefs::SetString(const std::string& key, const std::string& value) {
    EnsureLoaded();
    P().data[key] = value;
}

std::string Prefs::GetString(const std::string& key, const std::string& fallback) {
    EnsureLoaded();
    auto it = P().data.find(key);
    return (it != P().data.end() && it->is_string()) ? it->get<std::string>() : fallback;
}

void Prefs::SetInt(const std::string& key, int value) {
    EnsureLoaded();
    P().data[key] = value;
}

int Prefs::GetInt(const std::string& key, int fallback) {
    EnsureLoaded();
    auto it = P().data.find(key);
    return (it != P().data.end() && it->is_number_integer()) ? it->get<int>() : fallback;
}

void Prefs::SetFloat(const std::string& key, float value) {
    EnsureLoaded();
    P().data[key] = double(value);
}

float Prefs::GetFloat(const std::string& key, float fallback) {
    EnsureLoaded();
    auto it = P().data.find(key);
    return (it != P().data.end() && it->is_number()) ? it->get<float>() : fallback;
}

bool Prefs::HasKey(const std::string& key) {
    EnsureLoaded();
    return P().data.contains(key);
}

void Prefs::DeleteKey(const std::string& key) {
    EnsureLoaded();
    P().data.erase(key);
}

void Prefs::DeleteAll() {
    EnsureLoaded();
    P().data = OrderedJson::object();
}

void Prefs::Reload() {
    P().loaded = false;
}

bool Prefs::Save() {
    EnsureLoaded();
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
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        Log::Error("engine: cannot write preferences to " + tmp.string());
        return false;
    }
    bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || std::rename(tmp.c_str(), file.c_str()) != 0) {
        Log::Error("engine: saving preferences to " + file.string() + " failed");
        std::filesystem::remove(tmp, ec);
        return false;
    }
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    platform::SavedToDisk();
    return true;
}

}  // namespace eng
