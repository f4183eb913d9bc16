#pragma once
// The bridge to a Java runtime (Android): static calls on a Java class by class and method name,
// and the reverse channel by which Java hands a named message with one text argument to a named
// node.
//
//   if (auto* java = eng::JavaBridge::Current(); java && java->Available())
//       java->CallStatic("com.example.Support", "showToast", {std::string("Hi"), int32_t(3)});
//
// The desktop build has no Java runtime: Current() is null until a platform layer (or a test)
// installs one with SetCurrent().
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace eng {

/// One argument of a Java static call: a java.lang.String or a Java int.
using JavaArg = std::variant<std::string, int32_t>;

class JavaBridge {
  public:
    virtual ~JavaBridge() = default;

    /// True when calls reach a Java runtime. The base bridge has none and answers false.
    virtual bool Available() const { return false; }
    /// Calls the static void method `method` of `className` with `args` in order.
    /// The base bridge logs one error line and does nothing.
    virtual void CallStatic(const std::string& className, const std::string& method,
                            const std::vector<JavaArg>& args);
    /// Calls a static method returning boolean. The base bridge logs one error line and gives false.
    virtual bool CallStaticBool(const std::string& className, const std::string& method,
                                const std::vector<JavaArg>& args);
    /// Attaches / detaches the calling thread to the Java runtime (for calls from other threads).
    /// Nothing to do on the main thread, nor in the base bridge.
    virtual void AttachCurrentThread() {}
    virtual void DetachCurrentThread() {}

    /// The installed bridge, or null (the desktop build).
    static JavaBridge* Current();
    /// Installs `bridge` (not owned: it must outlive its use, or be replaced by null first).
    static void SetCurrent(JavaBridge* bridge);

    /// The reverse channel: sends `method` with `arg` to the root node named `nodeName`
    /// (Node::SendMessage). Main thread only. False (and a warning line) when there is no such node.
    static bool DeliverMessage(const std::string& nodeName, const std::string& method,
                               const std::string& arg);

    /// "ClassName.method(a, 7)": a readable form of a call, for logs and test failures.
    static std::string Describe(const std::string& className, const std::string& method,
                                const std::vector<JavaArg>& args);
};

}  // namespace eng
