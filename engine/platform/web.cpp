#include "engine/platform/web.h"

#include <SDL.h>

#include <utility>

#include "engine/platform/storage.h"
#include "engine/platform/web_files.h"

namespace eng::platform {
namespace {
PageCalls& Calls() {
    static PageCalls* calls = new PageCalls;
    return *calls;
}
}  // namespace

void SetPageCalls(PageCalls calls) {
    Calls() = std::move(calls);
}
}  // namespace eng::platform

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/platform/java_bridge.h"

// --- the page's side (engine/platform/web/fizzlebrook_pre.js defines Module.fizz) -------------

EM_JS(int, fizz_js_host_present, (), { return Module.fizz.hostPresent() ? 1 : 0; });
EM_JS(int, fizz_js_host_call, (const char* cls, const char* method, const char* argsJson), {
    return Module.fizz.hostCall(UTF8ToString(cls), UTF8ToString(method), JSON.parse(UTF8ToString(argsJson)))
               ? 1
               : 0;
});
// The next queued answer as a JSON text [node, method, arg] (malloc'ed), or 0.
EM_JS(char*, fizz_js_take_message, (), {
    var m = Module.fizz.takeMessage();
    if (!m) return 0;
    var text = JSON.stringify(m);
    var n = lengthBytesUTF8(text) + 1;
    var p = _malloc(n);
    stringToUTF8(text, p, n);
    return p;
});
EM_JS(int, fizz_js_storage_ok, (), { return Module.fizz.storageOk() ? 1 : 0; });
EM_JS(void, fizz_js_storage_flush, (), { Module.fizz.flushStorage(); });
EM_JS(int, fizz_js_share, (const char* title, const char* text, const char* url, const char* path), {
    return Module.fizz.shareImage(UTF8ToString(title), UTF8ToString(text), UTF8ToString(url),
                                  UTF8ToString(path))
               ? 1
               : 0;
});

EM_JS(int, fizz_js_leave_replay, (), { return Module.fizz.leaveReplay() ? 1 : 0; });
// The page's own address without its fragment (malloc'ed).
EM_JS(char*, fizz_js_page_address, (), {
    var text = Module.fizz.pageAddress();
    var n = lengthBytesUTF8(text) + 1;
    var p = _malloc(n);
    stringToUTF8(text, p, n);
    return p;
});

namespace eng::platform {
namespace {
// The twin of the Java bridge: the same calls, made on the host page's object.
class WebJavaBridge : public JavaBridge {
  public:
    bool Available() const override { return fizz_js_host_present() != 0; }
    void CallStatic(const std::string& className, const std::string& method,
                    const std::vector<JavaArg>& args) override {
        Call(className, method, args);
    }
    bool CallStaticBool(const std::string& className, const std::string& method,
                        const std::vector<JavaArg>& args) override {
        return Call(className, method, args);
    }

  private:
    static bool Call(const std::string& className, const std::string& method,
                     const std::vector<JavaArg>& args) {
        Json list = Json::array();
        for (const JavaArg& a : args) {
            if (const auto* s = std::get_if<std::string>(&a))
                list.push_back(*s);
            else
                list.push_back(std::get<int32_t>(a));
        }
        const std::string text = list.dump(-1, ' ', false, Json::error_handler_t::replace);
        return fizz_js_host_call(className.c_str(), method.c_str(), text.c_str()) != 0;
    }
};

// Delivers the host's answers at the start of each frame, on the main loop.
class WebSystem : public EngineSystem {
  public:
    void OnFrameBegin() override {
        while (char* raw = fizz_js_take_message()) {
            std::unique_ptr<char, decltype(&std::free)> text(raw, &std::free);
            Json m = Json::parse(text.get(), nullptr, false);
            if (!m.is_array() || m.size() != 3 || !m[0].is_string() || !m[1].is_string() ||
                !m[2].is_string()) {
                Log::Error(std::string("web: a host answer is not [node, method, text]: ") + text.get());
                continue;
            }
            JavaBridge::DeliverMessage(m[0].get<std::string>(), m[1].get<std::string>(),
                                       m[2].get<std::string>());
        }
        // Saves that cannot last are refused like an unreadable store: the game tells the
        // player once and plays on with what it has.
        if (!lostSeen && fizz_js_storage_ok() == 0) {
            lostSeen = true;
            Prefs::RefuseSaving("this device does not keep saved data (browser storage refused)");
        }
    }
    bool lostSeen = false;
};

WebSystem& System() {
    return RunState<WebSystem>();  // each run tells the store again
}
}  // namespace

void StartPlatform() {
    static WebJavaBridge* bridge = new WebJavaBridge;  // holds nothing of a run
    JavaBridge::SetCurrent(bridge);
    Engine::AddSystem(&System());
    Prefs::SetSavedHook(SavedToDisk);
    StartFiles();
}

bool ShareImage(const std::string& title, const std::string& text, const std::string& url,
                const std::string& imagePath) {
    return fizz_js_share(title.c_str(), text.c_str(), url.c_str(), imagePath.c_str()) != 0;
}

void SavedToDisk() {
    fizz_js_storage_flush();
}

bool LeaveReplay() {
    return fizz_js_leave_replay() != 0;
}

std::string PageAddress() {
    char* p = fizz_js_page_address();
    std::string address = p ? p : "";
    std::free(p);
    return address;
}

}  // namespace eng::platform

// Called by the page (fizzlebrook_pre.js) between frames, once the game runs. The text stays
// valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* fizz_state_dump() {
    static std::string text;
    const auto& state = eng::platform::Calls().state;
    text = state ? state() : "null";
    return text.c_str();
}
extern "C" EMSCRIPTEN_KEEPALIVE void fizz_set_autoplay(int on) {
    if (const auto& set = eng::platform::Calls().setAutoplay) set(on != 0);
}

#else  // natively: a real folder, no page

namespace eng::platform {

void StartPlatform() {}

bool ShareImage(const std::string&, const std::string&, const std::string&, const std::string&) {
    return false;
}

void SavedToDisk() {}

bool LeaveReplay() {
    return false;
}

std::string PageAddress() {
    return "";
}

}  // namespace eng::platform
#endif
