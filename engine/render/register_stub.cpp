// Temporary empty registration so the engine links before the module's own register.cpp exists.
// Delete this file when the real RegisterRenderComponents() lands.
#include "engine/render/register.h"

namespace eng {
void RegisterRenderComponents() {}
}  // namespace eng
