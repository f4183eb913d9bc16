/*
 * Binds the rigidbody and collider types to fixed name strings in the ComponentRegistry; templates
 * depend on the strings, so renaming a class must not change them.
 */
#include "engine/physics/register.h"

#include "engine/core/component.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"

namespace eng {

void RegisterPhysicsComponents() {
    ComponentRegistry::Register<Rigidbody2D>("Rigidbody2D");
    ComponentRegistry::Register<CircleCollider2D>("CircleCollider2D");
    ComponentRegistry::Register<BoxCollider2D>("BoxCollider2D");
    ComponentRegistry::Register<EdgeCollider2D>("EdgeCollider2D");
}

}  // namespace eng
