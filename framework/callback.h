#pragma once
// Callback: the one handler shape of the message bus, the timers, the pools and the screens.
// It takes an argument array (Args) and returns nothing (CallbackR<T> returns a T).
//
// A callback is comparable, so a handler added under a key is found again on removal:
//
//   auto cb = Callback::Of<&LevelManager::OnTouchStart>(this);  // equal to any other Of<same>(this)
//   MsgSystem::Add("CC_TOUCH_START", cb);  ...  MsgSystem::Remove("CC_TOUCH_START", cb);
//
// - Of<&T::Method>(target): a member `void (T::*)(const Args&)` bound to target. The routine is a
//   thunk instantiated per method, whose address is its identity.
// - Of<&Function>(): a free routine `void(const Args&)`; its target is null.
// - Callback(lambda): wraps any callable; it equals only itself and its copies.
//
// Targets that die: when the target has handle() (components, nodes) its life token is kept
// automatically, and a call after the target has been destroyed does nothing. Other targets can
// pass a token explicitly: Of<&T::M>(this, handle) or Of<&T::M>(this, lifetime.Watch()).
#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/handle.h"

namespace eng {
class Node;
}

/// Positional arguments of a callback or message; values boxed, nodes as eng::Handle<eng::Node>.
using Args = std::vector<std::any>;

namespace callback_detail {

template <class M>
struct MemberOf;
template <class C, class R, class A>
struct MemberOf<R (C::*)(A)> {
    using Class = C;
};
template <class C, class R, class A>
struct MemberOf<R (C::*)(A) const> {
    using Class = const C;
};

/// The life token of a target that has one (handle() of nodes and components).
template <class T>
std::optional<std::weak_ptr<char>> LifeOf(T* target) {
    if constexpr (requires { target->handle().life(); }) {
        if (!target) return std::nullopt;
        return std::weak_ptr<char>(target->handle().life());
    } else {
        return std::nullopt;
    }
}

}  // namespace callback_detail

template <class R>
class BasicCallback {
  public:
    using Function = std::function<R(const Args&)>;

    /// An empty callback: calling it does nothing (returns R{}).
    BasicCallback() = default;

    /// Wraps a callable. The result equals only itself and its copies.
    template <class F>
    requires(!std::is_same_v<std::decay_t<F>, BasicCallback> && std::is_invocable_r_v<R, F&, const Args&>)
        BasicCallback(F&& fn)  // NOLINT: implicit on purpose, so lambdas pass where a Callback is expected
        : routine_(&FunctionThunk), fn_(std::make_shared<const Function>(std::forward<F>(fn))) {}

    /// A member routine bound to `target`. Targets with handle() are watched for destruction.
    template <auto M, class T>
    static BasicCallback Of(T* target) {
        BasicCallback cb = Bind<M>(target);
        if (auto life = callback_detail::LifeOf(target)) cb.Watch(std::move(*life));
        return cb;
    }
    /// A member routine that is skipped once `handle` has expired.
    template <auto M, class T, class H>
    static BasicCallback Of(T* target, const eng::Handle<H>& handle) {
        BasicCallback cb = Bind<M>(target);
        cb.Watch(handle.life());
        return cb;
    }
    /// A member routine that is skipped once the life token `life` has expired.
    template <auto M, class T>
    static BasicCallback Of(T* target, std::weak_ptr<char> life) {
        BasicCallback cb = Bind<M>(target);
        cb.Watch(std::move(life));
        return cb;
    }
    /// A free routine (no target).
    template <auto F>
    static BasicCallback Of() {
        BasicCallback cb;
        cb.routine_ = &FreeThunk<F>;
        return cb;
    }

    /// Calls the routine; does nothing (returns R{}) when empty or when the target has died.
    R operator()(const Args& args) const {
        if (!routine_ || Expired()) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                return R{};
        }
        return routine_(target_, fn_.get(), args);
    }
    R Invoke(const Args& args) const { return (*this)(args); }

    explicit operator bool() const { return routine_ != nullptr; }
    /// True when the callback watches a target that has been destroyed.
    bool Expired() const { return watched_ && life_.expired(); }
    const void* target() const { return target_; }

    /// Same target and same routine (for wrapped callables: the same wrapped object).
    bool operator==(const BasicCallback& o) const {
        return target_ == o.target_ && routine_ == o.routine_ && fn_ == o.fn_;
    }

  private:
    using Routine = R (*)(void* target, const Function* fn, const Args& args);

    template <auto M, class T>
    static BasicCallback Bind(T* target) {
        using C = typename callback_detail::MemberOf<decltype(M)>::Class;
        static_assert(std::is_convertible_v<T*, C*>, "the target must be of the method's class");
        BasicCallback cb;
        C* typed = target;
        cb.target_ = const_cast<void*>(static_cast<const void*>(typed));
        cb.routine_ = &MemberThunk<M>;
        return cb;
    }
    void Watch(std::weak_ptr<char> life) {
        life_ = std::move(life);
        watched_ = true;
    }

    template <auto M>
    static R MemberThunk(void* target, const Function*, const Args& args) {
        using C = typename callback_detail::MemberOf<decltype(M)>::Class;
        return (static_cast<C*>(target)->*M)(args);
    }
    template <auto F>
    static R FreeThunk(void*, const Function*, const Args& args) {
        return F(args);
    }
    static R FunctionThunk(void*, const Function* fn, const Args& args) { return (*fn)(args); }

    void* target_ = nullptr;
    Routine routine_ = nullptr;
    std::shared_ptr<const Function> fn_;
    std::weak_ptr<char> life_;
    bool watched_ = false;
};

using Callback = BasicCallback<void>;
/// A callback with a result, used by the asset loaders.
template <class T>
using CallbackR = BasicCallback<T>;

/// Several callbacks called in the order they were added.
class MulticastCallback {
  public:
    void Add(const Callback& cb) { list_.push_back(cb); }
    /// Removes the last entry equal to `cb`; false when there is none.
    bool Remove(const Callback& cb);
    bool Contains(const Callback& cb) const;
    void Clear() { list_.clear(); }
    size_t size() const { return list_.size(); }
    bool empty() const { return list_.empty(); }
    /// Calls every member with `args`, on the list as it was when the call began.
    void operator()(const Args& args) const;
    /// The list as one Callback (holding a copy of the current members).
    Callback ToCallback() const;

  private:
    std::vector<Callback> list_;
};

// --- reading arguments -------------------------------------------------------------------------
// Each helper returns the fallback when the position is missing or holds something it cannot
// convert; numbers convert between the boxed numeric types, texts are parsed.

/// The node at position i (an eng::Handle<eng::Node> or eng::Node*); null if absent or destroyed.
eng::Node* ArgNode(const Args& args, size_t i);
int ArgInt(const Args& args, size_t i, int fallback = 0);
int64_t ArgInt64(const Args& args, size_t i, int64_t fallback = 0);
bool ArgBool(const Args& args, size_t i, bool fallback = false);
float ArgFloat(const Args& args, size_t i, float fallback = 0);
std::string ArgString(const Args& args, size_t i, const std::string& fallback = "");

/// A pointer to the T at position i, held as T, T*, std::shared_ptr<T> or eng::Handle<T>.
template <class T>
T* ArgPtr(const Args& args, size_t i) {
    if (i >= args.size()) return nullptr;
    const std::any& a = args[i];
    if (auto* v = std::any_cast<T>(&a)) return const_cast<T*>(v);
    if (auto* v = std::any_cast<T*>(&a)) return *v;
    if (auto* v = std::any_cast<std::shared_ptr<T>>(&a)) return v->get();
    if (auto* v = std::any_cast<eng::Handle<T>>(&a)) return v->get();
    return nullptr;
}

/// The text form of a boxed value (texts, numbers, bools); none for anything else.
std::optional<std::string> AnyToText(const std::any& value);
