/*
 * Maps asset names without extension to files under a root folder, reads their text and keeps
 * parsed templates in memory. Beside that it holds a ledger of files still on their way: Expect
 * enters one, Arrived strikes it out and drops the remembered misses it could now satisfy, so a
 * later LoadTemplate goes back to disk. The functions share one ResState, reached through R().
 */
#include "engine/core/resources.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/file_read.h"
#include "engine/core/log.h"

namespace eng {
namespace {
struct ResState {
    std::filesystem::path root = "resources";
    std::map<std::string, TemplatePtr> templates;         // null entries remember misses
    std::map<std::string, Resources::Expected> expected;  // by path under the root
    // Equals the number of entries in `expected` marked startup; Expect and Arrived must change
    // both together.
    int startupExpected = 0;
    void (*wanted)(const std::string&) = nullptr;
    std::vector<void (*)()> cacheClearers;  // AddCacheClearer: the modules' own caches
};
ResState& R() {
    return RunState<ResState>();
}
}  // namespace

// Templates cached under the old root would answer for the new one, hence the clearing. Expected
// entries stay.
void Resources::SetRoot(const std::filesystem::path& root) {
    R().root = root;
    ClearCache();
}

const std::filesystem::path& Resources::Root() {
    return R().root;
}

std::optional<std::filesystem::path> Resources::Resolve(const std::string& path,
                                                        std::initializer_list<const char*> exts) {
    // Two dots anywhere are refused, so a name like "a..b" never resolves either.
    if (path.empty() || path.find("..") != std::string::npos) return std::nullopt;
    for (const char* ext : exts) {
        std::filesystem::path p = R().root / (path + ext);
        // With an error code, a failed query counts as no match instead of throwing, and the next
        // extension is tried.
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(const std::string& path) {
    // The empty extension comes last so a full name works too: "Data/a.txt" is tried as
    // "Data/a.txt.json", "Data/a.txt.txt", then as itself.
    auto file = Resolve(path, {".json", ".txt", ""});
    if (!file) return std::nullopt;
    std::string text, error;
    if (ReadBoundedFile(*file, MaxInputFileBytes, FollowLinks::yes, text, error) != ReadStatus::ok) {
        Log::Error("engine: cannot read " + file->string() + " (" + (error.empty() ? "no such file" : error) +
                   ")");
        return std::nullopt;
    }
    return text;
}

TemplatePtr Resources::LoadTemplate(const std::string& path) {
    auto& cache = R().templates;
    // A null hit returns as well, so a broken template is logged once, not on every request.
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    TemplatePtr result;
    auto file = Resolve(path, {".json"});
    if (!file) {
        Log::Error("engine: template " + path + " not found");
    } else if (auto text = LoadText(path)) {
        try {
            auto t = std::make_shared<Template>();
            t->path = path + ".json";
            t->root = ParseJson(*text);
            std::string err;
            // `result` is set only after validation; a parse error or a rejected tree leaves it
            // null, and that null is cached below.
            if (ValidateNodeJson(t->root, err))
                result = t;
            else
                Log::Error("engine: template " + t->path + ": " + err);
        } catch (const std::exception& e) {
            Log::Error("engine: template " + path + ".json is not valid JSON: " + e.what());
        }
    }
    cache[path] = result;
    return result;
}

void Resources::Expect(const std::string& file, Expected what) {
    auto& r = R();
    // Expecting a startup file twice must count once: the count goes 1, 0, 1 rather than to 2.
    if (auto it = r.expected.find(file); it != r.expected.end() && it->second.startup) --r.startupExpected;
    r.expected[file] = what;
    if (what.startup) ++r.startupExpected;
}

void Resources::Arrived(const std::string& file) {
    auto& r = R();
    auto it = r.expected.find(file);
    // A repeated arrival stops here, so the count is not lowered twice.
    if (it == r.expected.end()) return;
    if (it->second.startup) --r.startupExpected;
    r.expected.erase(it);
    // A text or template asked for early was remembered as missing: it is read afresh.
    for (auto t = r.templates.begin(); t != r.templates.end();)
        t = !t->second && file.starts_with(t->first + ".") ? r.templates.erase(t) : std::next(t);
}

// The pointer holds until Arrived erases that entry; adding other files does not move it.
const Resources::Expected* Resources::FindExpected(const std::string& file) {
    auto& r = R();
    auto it = r.expected.find(file);
    return it == r.expected.end() ? nullptr : &it->second;
}

std::vector<std::string> Resources::ExpectedIn(const std::string& dir) {
    std::vector<std::string> out;
    std::string prefix = dir;
    while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
    // The closing slash keeps "Atlas/ball" from matching "Atlas/ball2/1.webp". An empty `dir`
    // lists files directly in the root.
    if (!prefix.empty()) prefix += '/';
    for (auto it = R().expected.lower_bound(prefix); it != R().expected.end(); ++it) {
        // Keys are sorted, so those sharing the prefix are adjacent and the first mismatch ends
        // the search.
        if (!it->first.starts_with(prefix)) break;
        std::string name = it->first.substr(prefix.size());
        if (name.find('/') == std::string::npos) out.push_back(name);
    }
    return out;
}

int Resources::StartupExpected() {
    return R().startupExpected;
}

void Resources::SetWantedHook(void (*hook)(const std::string& file)) {
    R().wanted = hook;
}

void Resources::Want(const std::string& file) {
    if (R().wanted && FindExpected(file)) R().wanted(file);
}

void Resources::ClearCache() {
    R().templates.clear();
    // A clearer must not register a new one from here: growing the list would invalidate this
    // loop.
    for (auto clear : R().cacheClearers) clear();
}

void Resources::AddCacheClearer(void (*clear)()) {
    auto& list = R().cacheClearers;
    if (std::find(list.begin(), list.end(), clear) == list.end()) list.push_back(clear);
}

}  // namespace eng
