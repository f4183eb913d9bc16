/*
 * Gives the fallback for a bridge without a Java runtime: both static calls only log the call as
 * text, and the boolean one answers false. The installed bridge is a plain pointer in run state,
 * so installing one replaces the last without deleting it. Messages coming back don't use that
 * pointer; they go straight to the scene's root nodes.
 */
#include "engine/platform/java_bridge.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"

namespace eng {
namespace {
struct BridgeSlot {
    JavaBridge* current = nullptr;  // each run's platform installs its own
};
}  // namespace

void JavaBridge::CallStatic(const std::string& className, const std::string& method,
                            const std::vector<JavaArg>& args) {
    Log::Error("engine: no Java runtime for " + Describe(className, method, args));
}

bool JavaBridge::CallStaticBool(const std::string& className, const std::string& method,
                                const std::vector<JavaArg>& args) {
    Log::Error("engine: no Java runtime for " + Describe(className, method, args));
    return false;
}

JavaBridge* JavaBridge::Current() {
    return RunState<BridgeSlot>().current;
}

void JavaBridge::SetCurrent(JavaBridge* bridge) {
    RunState<BridgeSlot>().current = bridge;
}

bool JavaBridge::DeliverMessage(const std::string& nodeName, const std::string& method,
                                const std::string& arg) {
    // The first live root with the name gets the message; children aren't searched, and true means
    // a node was found, not that it handled the method.
    for (Node* root : SceneManager::Roots()) {
        if (root && !root->IsDestroyed() && root->name() == nodeName) {
            root->SendMessage(method, arg);
            return true;
        }
    }
    Log::Write(LogLevel::Warn, "engine: no node \"" + nodeName + "\" to receive " + method);
    return false;
}

// Strings are quoted without escaping: class A, method f with Hi and 7 gives A.f("Hi", 7).
std::string JavaBridge::Describe(const std::string& className, const std::string& method,
                                 const std::vector<JavaArg>& args) {
    std::string out = className + "." + method + "(";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) out += ", ";
        if (const auto* s = std::get_if<std::string>(&args[i])) {
            out += '"' + *s + '"';
        } else {
            out += std::to_string(std::get<int32_t>(args[i]));
        }
    }
    return out + ")";
}

}  // namespace eng
