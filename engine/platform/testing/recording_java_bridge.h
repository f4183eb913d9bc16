#pragma once
// A Java bridge for tests: records every static call (class, method, arguments) and answers the
// boolean calls from a script.
//
//   eng::RecordingJavaBridge java;            // installs itself as JavaBridge::Current()
//   java.SetAnswer("hasAvailableVideo", true);
//   ... code under test ...
//   ASSERT_EQ(java.calls().size(), 1u);
//   EXPECT_EQ(java.calls()[0].method, "hasAvailableVideo");
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/java_bridge.h"

namespace eng {

class RecordingJavaBridge : public JavaBridge {
  public:
    struct Call {
        std::string className;
        std::string method;
        std::vector<JavaArg> args;
        bool returnsBool = false;  ///< made through CallStaticBool
    };

    /// Installs itself as the current bridge when `install`; the destructor uninstalls it.
    explicit RecordingJavaBridge(bool install = true) {
        if (install) SetCurrent(this);
    }
    ~RecordingJavaBridge() override {
        if (Current() == this) SetCurrent(nullptr);
    }

    bool Available() const override { return available_; }
    void SetAvailable(bool available) { available_ = available; }

    void CallStatic(const std::string& className, const std::string& method,
                    const std::vector<JavaArg>& args) override {
        calls_.push_back({className, method, args, false});
    }
    bool CallStaticBool(const std::string& className, const std::string& method,
                        const std::vector<JavaArg>& args) override {
        calls_.push_back({className, method, args, true});
        auto it = answers_.find(method);
        return it != answers_.end() && it->second;
    }
    void AttachCurrentThread() override { ++attached_; }
    void DetachCurrentThread() override { --attached_; }

    /// The answer of CallStaticBool for `method` (false when not scripted).
    void SetAnswer(const std::string& method, bool answer) { answers_[method] = answer; }

    const std::vector<Call>& calls() const { return calls_; }
    /// The calls to `method`, each as its arguments in text joined by "|" ("GUI|OPEN_GUI|PauseUI").
    std::vector<std::string> JoinedCalls(const std::string& method) const {
        std::vector<std::string> out;
        for (const auto& c : calls_) {
            if (c.method != method) continue;
            std::string joined;
            for (const auto& a : c.args) {
                if (!joined.empty()) joined += "|";
                if (auto* s = std::get_if<std::string>(&a))
                    joined += *s;
                else
                    joined += std::to_string(std::get<int32_t>(a));
            }
            out.push_back(joined);
        }
        return out;
    }
    void ClearCalls() { calls_.clear(); }
    /// Attach calls minus detach calls.
    int attachedThreads() const { return attached_; }

  private:
    bool available_ = true;
    std::map<std::string, bool> answers_;
    std::vector<Call> calls_;
    int attached_ = 0;
};

}  // namespace eng
