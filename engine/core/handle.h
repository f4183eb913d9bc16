#pragma once
// Weak handles: whatever keeps a node or component past the current call (timers, tweens, pools,
// routines, callbacks) keeps a Handle and checks it before use.
#include <memory>

namespace eng {

/// A life token owned by an object; handles watch it. Reset when the object is destroyed.
class Lifetime {
  public:
    Lifetime() : token_(std::make_shared<char>(0)) {}
    Lifetime(const Lifetime&) : token_(std::make_shared<char>(0)) {}  // a copy is a new life
    Lifetime& operator=(const Lifetime&) { return *this; }
    void End() { token_.reset(); }
    std::weak_ptr<char> Watch() const { return token_; }

  private:
    std::shared_ptr<char> token_;
};

/// Weak reference to a Node or Component. get() is null once the target is destroyed.
template <class T>
class Handle {
  public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* p, std::weak_ptr<char> life) : ptr_(p), life_(std::move(life)) {}
    template <class U>
    Handle(const Handle<U>& o) : ptr_(o.raw()), life_(o.life()) {}
    T* get() const { return (ptr_ && !life_.expired()) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Handle& o) const { return ptr_ == o.ptr_; }
    T* raw() const { return ptr_; }
    const std::weak_ptr<char>& life() const { return life_; }

  private:
    T* ptr_ = nullptr;
    std::weak_ptr<char> life_;
};

}  // namespace eng
