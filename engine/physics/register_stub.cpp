// Temporary empty registration so the engine links before the module's own register.cpp exists.
// Delete this file when the real RegisterPhysicsComponents() lands.
#include "engine/physics/register.h"

namespace eng {
void RegisterPhysicsComponents() {}
}  // namespace eng
