/*
 * Works opacity out afresh on each request by walking the parent chain, caching nothing, and loads
 * and saves the component's one key.
 */
#include "engine/anim/alpha_group.h"

#include <algorithm>

#include "engine/core/node.h"

namespace eng {

float AlphaGroup::Effective(const Node* node) {
    float a = 1;
    // Nested groups multiply: 0.5 under 0.5 gives 0.25.
    for (const Node* n = node; n; n = n->parent())
        for (auto& c : n->components())
            if (auto* g = dynamic_cast<const AlphaGroup*>(c.get()); g && g->enabled())
                a *= std::clamp(g->alpha, 0.0f, 1.0f);
    return a;
}

void AlphaGroup::Load(const Json& p) {
    if (auto it = p.find("alpha"); it != p.end() && it->is_number()) alpha = it->get<float>();
}

void AlphaGroup::Save(Json& p) const {
    p["alpha"] = alpha;
}

}  // namespace eng
