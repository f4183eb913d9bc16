#pragma once

namespace eng {

/// Registers "Rigidbody2D", "CircleCollider2D", "BoxCollider2D" and "EdgeCollider2D" with the
/// ComponentRegistry, so templates can name them. Safe to call more than once.
void RegisterPhysicsComponents();

}  // namespace eng
