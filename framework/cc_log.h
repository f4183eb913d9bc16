#pragma once
// The game's coloured log. Every line goes to eng::Log formatted as
//   <color=#4CAF50>QIRV-INFO:GAME LAUNCH...</color>
// D/I/W/E map to the engine's Debug/Info/Warn/Error levels; nothing is filtered by level here.
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/log.h"

class CCLog {
  public:
    /// The line format: {0} colour, {1} tag, {2} message.
    static constexpr std::string_view Tag = "<color={0}>QIRV-{1}:{2}</color>";

    static void D(std::string_view message) { Write(eng::LogLevel::Debug, "#2196F3", "DEBUG", message); }
    static void I(std::string_view message) { Write(eng::LogLevel::Info, "#4CAF50", "INFO", message); }
    static void W(std::string_view message) { Write(eng::LogLevel::Warn, "#FF9800", "WARN", message); }
    static void E(std::string_view message) { Write(eng::LogLevel::Error, "#F44336", "ERROR", message); }

    /// Any other printable value is written in its text form.
    template <class T>
    requires(!std::is_convertible_v<const T&, std::string_view>) static void D(const T& message) {
        D(std::string_view(ToText(message)));
    }
    template <class T>
    requires(!std::is_convertible_v<const T&, std::string_view>) static void I(const T& message) {
        I(std::string_view(ToText(message)));
    }
    template <class T>
    requires(!std::is_convertible_v<const T&, std::string_view>) static void W(const T& message) {
        W(std::string_view(ToText(message)));
    }
    template <class T>
    requires(!std::is_convertible_v<const T&, std::string_view>) static void E(const T& message) {
        E(std::string_view(ToText(message)));
    }

    /// Writes nothing; throws a std::runtime_error carrying `error`.
    [[noreturn]] static void Error(const std::string& error);

    /// The formatted line for a colour, a tag and a message.
    static std::string Format(std::string_view color, std::string_view tag, std::string_view message);

  private:
    static void Write(eng::LogLevel level, std::string_view color, std::string_view tag,
                      std::string_view message);
    template <class T>
    static std::string ToText(const T& v) {
        if constexpr (std::is_same_v<T, bool>) {
            return v ? "true" : "false";
        } else {
            std::ostringstream os;
            os << v;
            return os.str();
        }
    }
};
