#pragma once
// ParticleEffect: a small sprite particle system. Particles are emitted at a rate and in bursts
// from the node, fly at a random speed within a cone, fall with gravity, and grow and fade from
// their start to their end size and colour over their lifetime. Drawn in the node's space (world
// or canvas), or left behind where they were emitted when worldSpace is set.
//
//   { "type": "ParticleEffect", "sprite": "Atlas/fx/spark", "rate": 20, "burst": 10,
//     "lifetime": 1, "speed": [1, 3], "direction": 90, "spread": 360, "gravity": -9.8,
//     "startSize": 0.3, "endSize": 0, "startColor": [1, 1, 1, 1], "endColor": [1, 1, 1, 0],
//     "duration": 1, "loop": false, "playOnAwake": true, "maxParticles": 200,
//     "worldSpace": false, "sortingLayerID": 0, "sortingOrder": 0 }
#include <vector>

#include "engine/core/resources.h"
#include "engine/core/sprite.h"
#include "engine/render/drawable.h"

namespace eng {

class ParticleEffect : public Drawable {
  public:
    SpritePtr sprite;    ///< null: flat squares
    float rate = 10;     ///< particles per second while emitting
    int burst = 0;       ///< emitted at once by Play()
    float lifetime = 1;  ///< seconds
    float speedMin = 1, speedMax = 1;
    float direction = 90;  ///< degrees, 90 = up
    float spread = 360;    ///< cone width in degrees around direction
    float gravity = 0;     ///< units per second² along y (negative falls)
    float startSize = 0.2f, endSize = 0.2f;
    Color startColor = Color::White(), endColor = Color::White();
    float duration = 1;  ///< seconds of emission when not looping
    bool loop = true;
    bool playOnAwake = true;
    int maxParticles = 200;
    bool worldSpace = false;  ///< particles stay where they were emitted when the node moves
    int sortingLayerID = 0;
    int sortingOrder = 0;

    void Play();
    /// Stops emitting; live particles finish their lives.
    void Stop();
    /// Removes every particle at once.
    void Clear() { particles_.clear(); }
    /// Emits `count` particles now.
    void Emit(int count);
    /// Emitting, or not looping and still with live particles after emitting.
    bool isPlaying() const { return playing_; }
    int particleCount() const { return (int)particles_.size(); }

    void Awake() override;
    void Update() override;
    void Draw(const DrawContext& ctx) override;
    bool hasOwnSorting() const override { return true; }
    int ownSortingLayer() const override { return sortingLayerID; }
    int ownSortingOrder() const override { return sortingOrder; }
    void Load(const Json& p) override;
    void Save(Json& p) const override;

  private:
    struct Particle {
        Vec2 pos, vel;
        float age = 0, life = 1;
    };
    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    float time_ = 0;
    float emitDebt_ = 0;
};

}  // namespace eng
