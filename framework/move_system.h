#pragma once
// MoveSystem: drives registered movers every frame (Update Method). Each frame every mover, in
// registration order, gets BeforeMove, OnMoving and AfterMove with [frame time (float seconds)].
// The frame step is MoveHelper, a component on the persistent node "MoveHelper", made on first use.
//
// CCChar registers itself when taken into use and leaves when recycled or released. The game
// creates no character, so the service stays dormant unless something uses it.
#include <vector>

#include "engine/core/component.h"
#include "framework/callback.h"
#include "framework/cc_object.h"
#include "framework/enum_traits.h"

class IMove {
  public:
    virtual ~IMove() = default;
    virtual IMove* OnStartMove(const Args& args) = 0;
    virtual IMove* BeforeMove(const Args& args) = 0;
    virtual IMove* OnMoving(const Args& args) = 0;
    virtual IMove* AfterMove(const Args& args) = 0;
    virtual IMove* OnStopMove(const Args& args) = 0;
};

class IState {
  public:
    virtual ~IState() = default;
    virtual IState* OnStateEnter(const Args& args) = 0;
    virtual IState* OnStateStay(const Args& args) = 0;
    virtual IState* OnStateExit(const Args& args) = 0;
    virtual IState* SwitchState(const Args& args) = 0;
};

class IContact {
  public:
    virtual ~IContact() = default;
    virtual IMove* BeforeContact(const Args& args) = 0;
    virtual IMove* OnContactEnter(const Args& args) = 0;
    virtual IMove* OnContactStay(const Args& args) = 0;
    virtual IMove* OnContactExit(const Args& args) = 0;
    virtual IMove* AfterContact(const Args& args) = 0;
};

enum class CharState : int { IDLE = 0, MOVE = 1, ATTACK = 2, HURT = 3, DIE = 4 };

template <>
struct EnumTraits<CharState> {
    using E = CharState;
    static constexpr EnumEntry<E> entries[] = {FIZZ_ENUM_ENTRY(E, IDLE), FIZZ_ENUM_ENTRY(E, MOVE),
                                               FIZZ_ENUM_ENTRY(E, ATTACK), FIZZ_ENUM_ENTRY(E, HURT),
                                               FIZZ_ENUM_ENTRY(E, DIE)};
};

class MoveSystem {
  public:
    /// OnStartMove([]) and registration; nothing when already registered. Not owned.
    static void Add(IMove* iMove);
    /// OnStopMove([]) and unregistration; nothing when not registered.
    static void Remove(IMove* iMove);
    /// With stopDynamic, OnStopMove([frame time]) on each mover in order; then empties the table.
    static void Clear(bool stopDynamic);
    /// Unregisters without calling anything (a mover that is being destroyed).
    static void Forget(IMove* iMove);
    static bool Contains(const IMove* iMove);
    static size_t Count();
    /// The frame step: BeforeMove, OnMoving, AfterMove per mover, each with [dt].
    static void Step(float deltaTime);
};

/// The frame-step component on "MoveHelper".
class MoveHelper : public eng::Component {
  public:
    void Update() override;
};

/// A character: registers with MoveSystem when taken into use, leaves when recycled or released.
/// Its movement and state operations do nothing and return itself; subclasses fill them in.
class CCChar : public CCStaticObject, public IMove, public IState {
  public:
    ~CCChar() override;
    void OnFirstUse() override { MoveSystem::Add(this); }
    void OnReuse() override { MoveSystem::Add(this); }
    void OnRecycle() override { MoveSystem::Remove(this); }
    void OnRelease() override { MoveSystem::Remove(this); }

    IMove* OnStartMove(const Args&) override { return this; }
    IMove* BeforeMove(const Args&) override { return this; }
    IMove* OnMoving(const Args&) override { return this; }
    IMove* AfterMove(const Args&) override { return this; }
    IMove* OnStopMove(const Args&) override { return this; }
    IState* OnStateEnter(const Args&) override { return this; }
    IState* OnStateStay(const Args&) override { return this; }
    IState* OnStateExit(const Args&) override { return this; }
    IState* SwitchState(const Args&) override { return this; }
};

class CCPlayer : public CCChar {};
