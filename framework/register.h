#pragma once
// Registers the framework's components under their template type names ("TouchDispather",
// "TimerSchedule", "MoveHelper"). The app calls it once at start-up, before any scene loads.
void RegisterFrameworkComponents();
