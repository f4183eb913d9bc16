/*
 * Links the browser page's file loader with the resource loader in both directions. Startup reads
 * the pending list once, then installs a hook that forwards requests to the page and a system that
 * polls for arrivals as each frame begins. Both lists cross as JSON text through one parser.
 */
#include "engine/platform/web_files.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"

// A JSON text (malloc'ed) from the page's file loader, or 0: what is still on its way as
// [[path, width, height, startup], ...], or the paths written since the last call.
EM_JS(char*, fizz_js_files_take, (int expected), {
    var list = expected ? Module.fizzFiles.expected() : Module.fizzFiles.takeArrived();
    if (!list || !list.length) return 0;
    var text = JSON.stringify(list);
    var n = lengthBytesUTF8(text) + 1;
    var p = _malloc(n);
    stringToUTF8(text, p, n);
    return p;
});

EM_JS(void, fizz_js_files_want, (const char* path), { Module.fizzFiles.want(UTF8ToString(path)); });

namespace eng::platform {
namespace {
void Wanted(const std::string& file) {
    // UTF8ToString copies the text during this call, so the pointer need not outlive it.
    fizz_js_files_want(file.c_str());
}

Json Take(bool expected) {
    char* raw = fizz_js_files_take(expected ? 1 : 0);
    if (!raw) return Json::array();
    // JavaScript allocated this with malloc, so free must release it.
    std::unique_ptr<char, decltype(&std::free)> text(raw, &std::free);
    // With exceptions off, malformed text gives a discarded value, not an array, so callers loop
    // over nothing.
    Json list = Json::parse(text.get(), nullptr, false);
    return list.is_array() ? list : Json::array();
}

class FilesSystem : public EngineSystem {
  public:
    void OnFrameBegin() override {
        for (const Json& path : Take(false))
            if (path.is_string()) Resources::Arrived(path.get<std::string>());
    }
};
}  // namespace

void StartFiles() {
    for (const Json& e : Take(true)) {
        // The size test guards the indexing after it: ["a.png", 64, 32, true] passes, a width of
        // 64.5 is logged and skipped.
        if (!e.is_array() || e.size() != 4 || !e[0].is_string() || !e[1].is_number_integer() ||
            !e[2].is_number_integer() || !e[3].is_boolean()) {
            Log::Error("web: a file entry is not [path, width, height, startup]: " + e.dump());
            continue;
        }
        Resources::Expect(e[0].get<std::string>(), {e[1].get<int>(), e[2].get<int>(), e[3].get<bool>()});
    }
    Resources::SetWantedHook(&Wanted);
    Engine::AddSystem(&RunState<FilesSystem>());
}

}  // namespace eng::platform

#else

namespace eng::platform {

void StartFiles() {}

}  // namespace eng::platform
#endif
