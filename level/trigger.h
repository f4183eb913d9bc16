#pragma once
// Trigger: the line trigger a long link fires across the board (the nodes of "Prefab/Trigger").
// The first ball it touches is knocked out and scores; then every trigger vanishes.
#include "engine/core/component.h"

class Trigger : public eng::Component {
  public:
    void OnTriggerEnter2D(eng::Collider2D* other) override;
};
