/*
 * Gives a target's Image a new sprite, skipping the load when that path is already shown and doing
 * nothing without an Image.
 */
#include "engine/anim/sprite_apply.h"

#include "engine/core/node.h"
#include "engine/core/resources.h"
#include "engine/core/sprite.h"
#include "engine/ui/image.h"

namespace eng::detail {

void ApplyAnimSprite(Node* target, const std::string& path) {
    auto* image = target->GetComponent<Image>();
    if (!image || (image->sprite && image->sprite->path == path)) return;
    image->SetSprite(Resources::LoadSprite(path));
}

}  // namespace eng::detail
