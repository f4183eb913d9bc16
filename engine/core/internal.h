#pragma once
// Engine-internal bookkeeping shared by the core's .cpp files. Not for game code.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/node.h"

namespace eng::detail {

// A counter that moves whenever anything that decides which components run changes: a node made,
// freed, moved, switched on or off, marked for destruction or added to the scene; a component
// added, switched or marked. What is computed from the hierarchy (a node's activeInHierarchy, the
// frame's list of running components) is kept as long as the counter stands still. It belongs to
// the process, not to a run: a value a node remembered must never come round again in a later run.
inline uint64_t g_hierarchyVersion = 1;
inline uint64_t HierarchyVersion() {
    return g_hierarchyVersion;
}
inline void BumpHierarchy() {
    ++g_hierarchyVersion;
}

enum class RoutinePhase { Normal, EndOfFrame };

RoutineId StartRoutine(Component* owner, Routine r);
void StopRoutine(Component* owner, RoutineId id);
void StopAllRoutines(Component* owner);
void RunRoutines(RoutinePhase phase);
size_t RoutineCount();

void ScheduleDestroy(Node* n);
void ScheduleDestroy(Component* c);
void FlushDestroys();
/// Destroys a live subtree at once: OnDisable, OnDestroy, then frees it (parent's child list or
/// scene roots).
void DestroyNow(Node* n);
/// Calls OnDestroy on every component of the subtree (children first) and ends routines.
void RunOnDestroy(Node* n);

bool inFrame();
void SetInFrame(bool f);

}  // namespace eng::detail
