#pragma once
// AutoDestroy: destroys its node `delayTime` seconds after it starts (nothing for 0 or less).
// Template: { "type": "AutoDestroy", "delayTime": 1.5 }
#include "engine/core/component.h"

class AutoDestroy : public eng::Component {
  public:
    float delayTime = 1;

    void Start() override;
    void Load(const eng::Json& props) override;
    void Save(eng::Json& props) const override;
};
