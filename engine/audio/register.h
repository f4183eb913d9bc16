#pragma once

namespace eng {
/// Registers this module's component types with the ComponentRegistry (called by Engine init).
void RegisterMediaComponents();
}  // namespace eng
