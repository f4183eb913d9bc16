#pragma once
// AlphaGroup: one opacity for a whole subtree. Whatever draws a node (images, text, sprites)
// multiplies its colour's alpha by AlphaGroup::Effective(node): the product of the alphas of the
// AlphaGroups on the node and its ancestors. The colours themselves are never changed, so a fade
// can always be undone. Template key: "alpha".
#include "engine/core/component.h"
#include "engine/render/drawable.h"

namespace eng {

class AlphaGroup : public Component, public AlphaSource {
  public:
    float alpha = 1;  ///< in [0, 1]
    float GroupAlpha() const override { return alpha; }

    /// Product of the alphas of the enabled AlphaGroups on `node` and its ancestors (1: none).
    static float Effective(const Node* node);

    void Load(const Json& p) override;
    void Save(Json& p) const override;
};

}  // namespace eng
