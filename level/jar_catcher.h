#pragma once
// JarCatcher: the sensor along the jar's floor (tagged "Trigger", so fruit that reach the bottom
// are caught). It stays off while the first fill pours in, so fruit that drop straight to an
// empty floor are not caught before play begins; it switches on when the level first opens input.
#include "engine/core/component.h"

class JarCatcher : public eng::Component {
  public:
    void Start() override;
    void Update() override;

  private:
    bool armed_ = false;
};
