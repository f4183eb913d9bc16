#pragma once

namespace eng {
/// Registers "SkeletonAnimation" and "AlphaGroup" with the ComponentRegistry (called through the
/// engine's module table).
void RegisterAnimComponents();
}  // namespace eng
