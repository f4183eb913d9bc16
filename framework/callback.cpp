/*
 * Runs lists of callbacks and reads typed values out of boxed arguments. std::any_cast matches the
 * exact type only, so the readers try one type after another: AnyNumber, AnyString and AnyInt64 do
 * the shared unboxing, and the Arg functions add the position check and the fallback. Bad input
 * therefore ends in a fallback or null, not in an exception from the cast.
 */
#include "framework/callback.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/core/charconv.h"
#include "engine/core/node.h"

bool MulticastCallback::Remove(const Callback& cb) {
    // Searches from the back, so removing A from [A, B, A] leaves [A, B]. A reverse iterator's
    // base() is one element further on, hence the std::next before erasing.
    for (auto it = list_.rbegin(); it != list_.rend(); ++it) {
        if (*it == cb) {
            list_.erase(std::next(it).base());
            return true;
        }
    }
    return false;
}

bool MulticastCallback::Contains(const Callback& cb) const {
    for (const auto& c : list_)
        if (c == cb) return true;
    return false;
}

void MulticastCallback::operator()(const Args& args) const {
    // The copy lets a callback add to or clear this list while it runs. A member removed midway is
    // still called in this round; an added one waits for the next.
    const std::vector<Callback> snapshot = list_;
    for (const auto& c : snapshot) c(args);
}

Callback MulticastCallback::ToCallback() const {
    // The lambda owns its copy, so later changes to this list do not reach it. Each conversion
    // makes a new callable that equals no earlier one; keep the result if it must be removed
    // later.
    return Callback([list = list_](const Args& args) {
        for (const auto& c : list) c(args);
    });
}

namespace {

template <class F>
std::string ShortestText(F v) {
    char buf[64];
    auto res = eng::ToChars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

/// A boxed number as double (with the integer value kept exact separately where it matters).
std::optional<long double> AnyNumber(const std::any& a) {
    if (auto* v = std::any_cast<int>(&a)) return *v;
    if (auto* v = std::any_cast<long>(&a)) return *v;
    if (auto* v = std::any_cast<long long>(&a)) return *v;
    if (auto* v = std::any_cast<unsigned>(&a)) return *v;
    if (auto* v = std::any_cast<unsigned long>(&a)) return *v;
    if (auto* v = std::any_cast<unsigned long long>(&a)) return *v;
    if (auto* v = std::any_cast<short>(&a)) return *v;
    if (auto* v = std::any_cast<float>(&a)) return *v;
    if (auto* v = std::any_cast<double>(&a)) return *v;
    if (auto* v = std::any_cast<bool>(&a)) return *v ? 1 : 0;
    return std::nullopt;
}

std::optional<std::string> AnyString(const std::any& a) {
    if (auto* v = std::any_cast<std::string>(&a)) return *v;
    // A null pointer counts as empty text, because building a std::string from null is undefined.
    if (auto* v = std::any_cast<const char*>(&a)) return *v ? std::string(*v) : std::string();
    if (auto* v = std::any_cast<char*>(&a)) return *v ? std::string(*v) : std::string();
    if (auto* v = std::any_cast<std::string_view>(&a)) return std::string(*v);
    return std::nullopt;
}

const std::any* At(const Args& args, size_t i) {
    return i < args.size() ? &args[i] : nullptr;
}

}  // namespace

std::optional<std::string> AnyToText(const std::any& a) {
    if (auto s = AnyString(a)) return s;
    if (auto* v = std::any_cast<bool>(&a)) return std::string(*v ? "true" : "false");
    if (auto* v = std::any_cast<float>(&a)) return ShortestText(*v);
    if (auto* v = std::any_cast<double>(&a)) return ShortestText(*v);
    if (auto* v = std::any_cast<int>(&a)) return std::to_string(*v);
    if (auto* v = std::any_cast<long>(&a)) return std::to_string(*v);
    if (auto* v = std::any_cast<long long>(&a)) return std::to_string(*v);
    if (auto* v = std::any_cast<unsigned>(&a)) return std::to_string(*v);
    if (auto* v = std::any_cast<unsigned long>(&a)) return std::to_string(*v);
    if (auto* v = std::any_cast<unsigned long long>(&a)) return std::to_string(*v);
    if (auto* v = std::any_cast<short>(&a)) return std::to_string(*v);
    if (auto* v = std::any_cast<char>(&a)) return std::string(1, *v);
    return std::nullopt;
}

eng::Node* ArgNode(const Args& args, size_t i) {
    const std::any* a = At(args, i);
    if (!a) return nullptr;
    // A handle gives null once its node is destroyed. A raw pointer is passed on unchecked, so its
    // sender must keep the node alive.
    if (auto* h = std::any_cast<eng::Handle<eng::Node>>(a)) return h->get();
    if (auto* p = std::any_cast<eng::Node*>(a)) return *p;
    return nullptr;
}

namespace {

std::optional<int64_t> AnyInt64(const std::any& a) {
    // These two skip the long double step, which on platforms where long double is no wider than
    // double would round 9007199254740993 to 9007199254740992.
    if (auto* v = std::any_cast<long>(&a)) return *v;
    if (auto* v = std::any_cast<long long>(&a)) return *v;
    if (auto n = AnyNumber(a)) {
        if (std::isnan(static_cast<double>(*n))) return std::nullopt;
        // Fractions are cut toward zero: 2.9 gives 2 and -2.9 gives -2.
        long double t = std::trunc(*n);
        if (t > static_cast<long double>(std::numeric_limits<int64_t>::max()) ||
            t < static_cast<long double>(std::numeric_limits<int64_t>::min()))
            return std::nullopt;
        return static_cast<int64_t>(t);
    }
    if (auto s = AnyString(a)) {
        int64_t v = 0;
        auto res = std::from_chars(s->data(), s->data() + s->size(), v);
        // The whole text must be one integer: "12" is read, while "12px", " 12", "+12", "1.5" and
        // the empty text are refused.
        if (res.ec == std::errc() && res.ptr == s->data() + s->size()) return v;
    }
    return std::nullopt;
}

}  // namespace

int64_t ArgInt64(const Args& args, size_t i, int64_t fallback) {
    const std::any* a = At(args, i);
    if (!a) return fallback;
    return AnyInt64(*a).value_or(fallback);
}

int ArgInt(const Args& args, size_t i, int fallback) {
    const std::any* a = At(args, i);
    if (!a) return fallback;
    if (auto* v = std::any_cast<int>(a)) return *v;
    // Values too wide for int keep their low 32 bits instead of taking the fallback: 4294967297
    // becomes 1 and 3000000000 becomes -1294967296.
    if (auto wide = AnyInt64(*a)) return static_cast<int>(static_cast<uint32_t>(*wide));
    return fallback;
}

bool ArgBool(const Args& args, size_t i, bool fallback) {
    const std::any* a = At(args, i);
    if (!a) return fallback;
    if (auto* v = std::any_cast<bool>(a)) return *v;
    if (auto n = AnyNumber(*a)) return *n != 0;
    // Only these six spellings are understood; a text such as "2" or "yes" gives the fallback,
    // although a boxed number 2 is true.
    if (auto s = AnyString(*a)) {
        if (*s == "true" || *s == "True" || *s == "1") return true;
        if (*s == "false" || *s == "False" || *s == "0") return false;
    }
    return fallback;
}

float ArgFloat(const Args& args, size_t i, float fallback) {
    const std::any* a = At(args, i);
    if (!a) return fallback;
    if (auto* v = std::any_cast<float>(a)) return *v;
    if (auto n = AnyNumber(*a)) return static_cast<float>(*n);
    if (auto s = AnyString(*a)) {
        float v = 0;
        auto res = eng::FromChars(s->data(), s->data() + s->size(), v);
        if (res.ec == std::errc() && res.ptr == s->data() + s->size()) return v;
    }
    return fallback;
}

std::string ArgString(const Args& args, size_t i, const std::string& fallback) {
    const std::any* a = At(args, i);
    if (!a) return fallback;
    // Values without a text form, such as node handles, give the fallback; a boxed null char
    // pointer gives empty text instead.
    if (auto s = AnyToText(*a)) return *s;
    return fallback;
}
