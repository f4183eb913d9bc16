/*
 * Binds three component classes to string keys; each key is its own literal, so renaming a class
 * leaves it unchanged.
 */
#include "framework/register.h"

#include "engine/core/component.h"
#include "framework/move_system.h"
#include "framework/timer_system.h"
#include "framework/touch_dispather.h"

void RegisterFrameworkComponents() {
    eng::ComponentRegistry::Register<TouchDispather>("TouchDispather");
    eng::ComponentRegistry::Register<TimerSchedule>("TimerSchedule");
    eng::ComponentRegistry::Register<MoveHelper>("MoveHelper");
}
