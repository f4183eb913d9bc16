#pragma once
// Object pools. Both pools keep the idle instances and the instances in use, start from a
// template that is itself the first instance, and decide by PoolScaleType what to do when nothing
// is idle.
//
//   CCPool balls(ShareComponent(ballTemplate), 30);           // reusable objects
//   auto ball = balls.Add(PoolScaleType::RECYCLE);            // caller runs ball->Init()
//   balls.Put(ball);                                          // OnRecycle
//
//   CCNodePool pops(popTemplateNode, 6);                      // plain nodes
//   eng::Node* pop = pops.Add(PoolScaleType::RECYCLE, {x, y}, 0.6f);  // back by itself after 0.6 s
//                                                                     // of level time
#include <memory>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "framework/callback.h"
#include "framework/cc_object.h"
#include "framework/enum_traits.h"

namespace eng {
class Node;
}

/// What Add does when nothing is idle.
enum class PoolScaleType : int {
    STATIC = 0,   ///< give nothing
    SCALEUP = 1,  ///< make one more instance
    RECYCLE = 2,  ///< take back an instance in use (the oldest unless told otherwise)
};

template <>
struct EnumTraits<PoolScaleType> {
    using E = PoolScaleType;
    static constexpr EnumEntry<E> entries[] = {FIZZ_ENUM_ENTRY(E, STATIC), FIZZ_ENUM_ENTRY(E, SCALEUP),
                                               FIZZ_ENUM_ENTRY(E, RECYCLE)};
};

/// A pool of reusable objects.
///
/// Growing: when the template is a component on a node, the node is cloned (under the template
/// node's parent, keeping its world placement) and the clone's first IReuseObject component is the
/// new instance; otherwise the template's CreateSibling() makes it. Instances that are components
/// are watched: once their node is destroyed the pool forgets them.
class CCPool {
  public:
    using Item = std::shared_ptr<IReuseObject>;

    /// Runs item->Init() (its first use), puts it in, and grows to childNum instances (at least 1).
    CCPool(Item item, int childNum);

    /// Takes an idle instance (by scaleType when none is idle) into use, last of the in-use list.
    /// `position` is not used. Null when nothing could be given.
    Item Add(PoolScaleType scaleType, eng::Vec2 position = {}, int recycleDirection = 0);
    /// Back to the idle list (end) with OnRecycle. An instance already idle is left as it is.
    Item Put(const Item& instance);
    Item Put(IReuseObject* instance);
    /// Every instance in use becomes idle (after the idle ones); no hooks run.
    void Clear();
    /// Forgets every instance; no hooks run.
    void Release();

    /// The template; null once it was a component whose node is gone.
    Item model() const { return model_.alive() ? model_.obj : nullptr; }
    size_t IdleCount() const;
    size_t ActiveCount() const;
    Item FirstIdle() const;
    Item LastIdle() const;
    Item FirstActive() const;
    Item LastActive() const;
    bool IsActive(const IReuseObject* instance) const;

  private:
    struct Slot {
        Item obj;
        std::weak_ptr<char> life;
        bool watched = false;
        bool alive() const { return obj && (!watched || !life.expired()); }
    };
    static Slot MakeSlot(Item obj);
    void Prune();
    void Scale(int addNum);
    Item Get(PoolScaleType scaleType, int recycleDirection);
    void Recycle(int recycleDirection);
    Item MakeInstance() const;

    Slot model_;
    std::vector<Slot> cachPool_;     // idle, next to give out first
    std::vector<Slot> activedPool_;  // in use, in the order given out
};

/// A pool of nodes cloned from a template node (effects, pop-ups, list entries). Idle nodes are
/// inactive, nodes in use active. The pool never destroys a node except in Release.
///
/// Non-copyable: automatic returns are timers that call back into this pool; they are skipped
/// once the pool is gone.
class CCNodePool {
  public:
    /// Puts item in (making it inactive) and grows to childNum nodes (at least 1).
    CCNodePool(eng::Node* item, int childNum);
    CCNodePool(const CCNodePool&) = delete;
    CCNodePool& operator=(const CCNodePool&) = delete;

    /// Takes a node into use: active, at local (position.x, position.y, 0). When autoRecycleTime
    /// > 0 a one-run GAME timer of autoRecycleTime x 10 ticks puts it back, so it returns after
    /// that many seconds of level time.
    eng::Node* Add(PoolScaleType scaleType, eng::Vec2 position = {}, float autoRecycleTime = 0,
                   int recycleDirection = 0);
    /// args[0]: the node (eng::Handle<eng::Node> or eng::Node*). Anything else, or a destroyed
    /// node, is ignored. A node already idle is left as it is.
    void Put(const Args& args);
    /// Put for a node at hand.
    void PutNode(eng::Node* node);
    /// Puts every node in use back, newest first.
    void Clear();
    /// Destroys every node of the pool and forgets them.
    void Release();

    eng::Node* model() const { return model_.get(); }
    size_t IdleCount() const;
    size_t ActiveCount() const;
    eng::Node* FirstIdle() const;
    eng::Node* LastIdle() const;
    eng::Node* FirstActive() const;
    eng::Node* LastActive() const;

  private:
    void Prune();
    void Scale(int addNum);
    eng::Node* Get(PoolScaleType scaleType, int recycleDirection);
    void Recycle(int recycleDirection);

    eng::Handle<eng::Node> model_;
    std::vector<eng::Handle<eng::Node>> cachPool_;
    std::vector<eng::Handle<eng::Node>> activedPool_;
    eng::Lifetime life_;  // watched by the automatic-return timers
};
