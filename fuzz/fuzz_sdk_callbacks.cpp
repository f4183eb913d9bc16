// Arbitrary answers from the platform through the bridge's reverse channel: the input's first line
// names the callback, the rest is its text argument, delivered by Node::SendMessage to the
// "SdkBridger" node. Every answer either becomes bus messages of the documented shape or is
// logged and dropped. Restoring a list of plain product ids restores each of them once.
#include <any>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/setup/modules.h"
#include "framework/msg_system.h"
#include "sdk/sdk_bridger.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz_sdk_callbacks: %s\n", what.c_str());
    std::abort();
}

struct Seen {
    std::string key;
    Args args;
};
std::vector<Seen> g_seen;

template <class T>
const T& Arg(const Seen& s, size_t i) {
    if (i >= s.args.size()) Fail(s.key + ": argument " + std::to_string(i) + " is missing");
    const T* v = std::any_cast<T>(&s.args[i]);
    if (!v) Fail(s.key + ": argument " + std::to_string(i) + " has type " + s.args[i].type().name());
    return *v;
}

// The shapes listeners rely on.
void CheckShape(const Seen& s) {
    if (s.key == "ADS_VIDEO" || s.key == "ADS_INTER") {
        if (s.args.size() != 2) Fail(s.key + ": expected [tag, success]");
        (void)Arg<std::string>(s, 0);
        (void)Arg<bool>(s, 1);
    } else if (s.key == "PRODUCT_IGNORE" || s.key == "PRODUCT_RESTORE") {
        if (s.args.size() != 4) Fail(s.key + ": expected [productID, purchaseDate, success, transactionID]");
        (void)Arg<std::string>(s, 0);
        (void)Arg<int>(s, 1);
        (void)Arg<std::string>(s, 3);
        if (!Arg<bool>(s, 2) && s.key == "PRODUCT_RESTORE") Fail("a restored purchase reported failure");
    } else if (s.key == "SHARE_COMMON") {
        if (s.args.size() != 1) Fail(s.key + ": expected [success]");
        (void)Arg<bool>(s, 0);
    }
}

SdkBridger* Bridge() {
    static SdkBridger* bridge = [] {
        if (!std::getenv("FIZZ_FUZZ_LOG")) eng::Log::SetQuiet(true);
        eng::InstallEngineModules();
        eng::Engine::InitForTests();
        std::atexit(eng::Engine::Shutdown);
        SdkBridger* b = SdkBridger::Init();
        for (const char* key :
             {"ADS_VIDEO", "ADS_INTER", "PRODUCT_IGNORE", "PRODUCT_RESTORE", "SHARE_COMMON"}) {
            std::string k = key;
            MsgSystem::Add(k, Callback([k](const Args& a) { g_seen.push_back({k, a}); }));
        }
        return b;
    }();
    return bridge;
}

bool Blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The ids of a comma-joined list when every one is plain printable ASCII (the ids a store uses);
// none when some piece is not, as then no promise is made about it.
bool PlainIds(std::string_view list, std::vector<std::string>& ids) {
    size_t start = 0;
    while (true) {
        size_t comma = list.find(',', start);
        std::string_view piece =
            list.substr(start, comma == std::string_view::npos ? list.npos : comma - start);
        while (!piece.empty() && Blank(piece.front())) piece.remove_prefix(1);
        while (!piece.empty() && Blank(piece.back())) piece.remove_suffix(1);
        for (char c : piece)
            if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') return false;
        if (!piece.empty()) ids.emplace_back(piece);
        if (comma == std::string_view::npos) return true;
        start = comma + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SdkBridger* bridge = Bridge();
    if (SdkBridger::GetInstance() != bridge) Fail("the bridge went away");
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t nl = input.find('\n');
    const std::string method(input.substr(0, nl));
    const std::string arg(nl == std::string_view::npos ? std::string_view() : input.substr(nl + 1));

    g_seen.clear();
    bridge->node()->SendMessage(method, arg);
    for (const Seen& s : g_seen) CheckShape(s);

    std::vector<std::string> ids;
    if (method == "RestoreAllExchangeCB" && PlainIds(arg, ids)) {
        if (g_seen.size() != ids.size())
            Fail("restoring " + std::to_string(ids.size()) + " ids gave " + std::to_string(g_seen.size()) +
                 " messages");
        for (size_t i = 0; i < ids.size(); ++i)
            if (g_seen[i].key != "PRODUCT_RESTORE" || Arg<std::string>(g_seen[i], 0) != ids[i])
                Fail("restore " + std::to_string(i) + " does not name \"" + ids[i] + "\"");
    }
    // Answers may start routines or timers; let a frame pass so they run too.
    eng::Engine::RunFrame();
    return 0;
}
