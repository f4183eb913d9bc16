/*
 * Keeps a table of non-owned movers and passes each frame's time to them. Every access except
 * Forget goes through State, so even Count or Contains can set the service up. MoveHelper::Update
 * feeds Step, which makes the three calls on one mover before going on to the next.
 */
#include "framework/move_system.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/core/time.h"
#include "framework/cc_log.h"

namespace {

struct MoveState;
MoveState* g_state = nullptr;

struct MoveState {
    std::vector<IMove*> moveTable;
    MoveState() {
        CCLog::I("MoveSystem Awake");
        eng::Node* helper = eng::Node::Create("MoveHelper");
        helper->AddComponent<MoveHelper>();
        helper->DontDestroyOnLoad();
    }
    // Resetting the pointer turns Forget into a no-op for movers destroyed after the table.
    ~MoveState() { g_state = nullptr; }
};

MoveState& State() {
    g_state = &eng::RunState<MoveState>();
    return *g_state;
}

}  // namespace

void MoveSystem::Add(IMove* iMove) {
    auto& table = State().moveTable;
    if (!iMove || std::find(table.begin(), table.end(), iMove) != table.end()) return;
    iMove->OnStartMove({});
    table.push_back(iMove);
}

void MoveSystem::Remove(IMove* iMove) {
    auto& table = State().moveTable;
    auto it = std::find(table.begin(), table.end(), iMove);
    if (it == table.end()) return;
    iMove->OnStopMove({});
    // Erases by value because OnStopMove may have changed the table, which would leave the
    // iterator found above invalid.
    std::erase(table, iMove);
}

void MoveSystem::Clear(bool stopDynamic) {
    auto& table = State().moveTable;
    if (stopDynamic) {
        const std::vector<IMove*> snapshot = table;
        for (IMove* m : snapshot) m->OnStopMove({eng::Time::deltaTime()});
    }
    table = {};
}

void MoveSystem::Forget(IMove* iMove) {
    if (g_state) std::erase(g_state->moveTable, iMove);  // never sets the service up
}

bool MoveSystem::Contains(const IMove* iMove) {
    auto& table = State().moveTable;
    return std::find(table.begin(), table.end(), iMove) != table.end();
}

size_t MoveSystem::Count() {
    return State().moveTable.size();
}

void MoveSystem::Step(float deltaTime) {
    // The copy keeps the loop valid when a mover changes the table; one added during the pass gets
    // its first calls in the next Step.
    const std::vector<IMove*> snapshot = State().moveTable;
    for (IMove* m : snapshot) {
        m->BeforeMove({deltaTime});
        m->OnMoving({deltaTime});
        m->AfterMove({deltaTime});
    }
}

void MoveHelper::Update() {
    MoveSystem::Step(eng::Time::deltaTime());
}

CCChar::~CCChar() {
    // Uses Forget, not Remove: during destruction a virtual OnStopMove would no longer reach a
    // subclass override.
    MoveSystem::Forget(this);
}
