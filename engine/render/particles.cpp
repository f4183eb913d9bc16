/*
 * Simulates and draws a simple particle effect. Play starts emission, Update ages and moves the
 * living particles and then emits new ones through Emit, and Draw turns them all into one mesh.
 * Two flags carry the state: emitting_ says new particles still come, while playing_ stays set
 * until the last one has died. Load and Save use the same property keys.
 */
#include "engine/render/particles.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/render/draw.h"
#include "engine/render/props.h"

namespace eng {

void ParticleEffect::Awake() {
    if (playOnAwake) Play();
}

// Restarts the clock and the emission but keeps particles that are still alive.
void ParticleEffect::Play() {
    playing_ = emitting_ = true;
    time_ = 0;
    emitDebt_ = 0;
    // A negative maxParticles would turn into a huge size_t without the clamp. Reserving up to the
    // cap keeps Emit from reallocating.
    particles_.reserve((size_t)std::max(0, maxParticles));
    if (burst > 0) Emit(burst);
}

// Living particles finish their time; Update clears playing_ once the last is gone.
void ParticleEffect::Stop() {
    emitting_ = false;
    if (particles_.empty()) playing_ = false;
}

// Particles beyond maxParticles are dropped, not queued for later.
void ParticleEffect::Emit(int count) {
    Vec2 origin{0, 0};
    if (worldSpace && node()) origin = node()->position().xy();
    for (int i = 0; i < count && (int)particles_.size() < maxParticles; ++i) {
        Particle p;
        // The spread is centred on the direction: 90 with a spread of 40 gives angles from 70 to
        // 110 degrees.
        float deg = direction + Cosmetic::Range(-0.5f, 0.5f) * spread;
        float rad = deg * 3.14159265358979f / 180.0f;
        float speed = Cosmetic::Range(speedMin, speedMax);
        p.pos = origin;
        p.vel = Vec2{std::cos(rad), std::sin(rad)} * speed;
        // Keeps life above zero, since Draw divides by it.
        p.life = std::max(0.001f, lifetime);
        particles_.push_back(p);
    }
}

void ParticleEffect::Update() {
    float dt = Time::deltaTime();
    if (!playing_ || dt <= 0) return;
    // Age and move what is alive (swap-remove the dead; no allocation).
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.life) {
            // The last particle takes the dead one's place and i stays put, so the moved one is
            // handled next. This does not preserve the particles' order.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.vel.y += gravity * dt;
        p.pos = p.pos + p.vel * dt;
        ++i;
    }
    if (emitting_) {
        time_ += dt;
        // Carries the fraction over between frames: rate 10 at dt 0.25 makes 2.5, emits 2 and
        // keeps 0.5, so the next frame reaches 3 and emits 3. Without it, a low rate at a high
        // frame rate would emit nothing.
        emitDebt_ += rate * dt;
        int n = (int)emitDebt_;
        emitDebt_ -= (float)n;
        if (n > 0) Emit(n);
        if (!loop && time_ >= duration) emitting_ = false;
    }
    if (!emitting_ && particles_.empty()) playing_ = false;
}

void ParticleEffect::Draw(const DrawContext& ctx) {
    if (particles_.empty()) return;
    SDL_Texture* tex = nullptr;
    if (sprite) {
        // A sprite without a texture skips the whole draw; with no sprite set, tex stays null and
        // the quads are drawn untextured.
        tex = render::TextureOf(*sprite);
        if (!tex) return;
    }
    // World-space particles keep their world size: the node's scale applies only to local ones.
    const Affine& m = worldSpace ? ctx.worldToPixels : ctx.toPixels;
    render::Mesh& mesh = render::ScratchMesh();
    mesh.Clear();
    for (const Particle& p : particles_) {
        float t = Clamp01(p.age / p.life);
        float size = startSize + (endSize - startSize) * t;
        // Size may cross zero on the way: from 1 to -1 the particle vanishes halfway through its
        // life.
        if (size <= 0) continue;
        Color c{startColor.r + (endColor.r - startColor.r) * t,
                startColor.g + (endColor.g - startColor.g) * t,
                startColor.b + (endColor.b - startColor.b) * t,
                (startColor.a + (endColor.a - startColor.a) * t) * ctx.alpha};
        if (c.a <= 0) continue;
        // pos is the centre: size 2 at (5, 5) covers (4, 4) to (6, 6).
        mesh.AddRect(m, {p.pos - Vec2{size, size} * 0.5f, {size, size}}, {}, render::ToSDL(c));
    }
    mesh.Flush(tex);
}

void ParticleEffect::Load(const Json& p) {
    if (auto it = p.find("sprite"); it != p.end() && it->is_string()) {
        std::string path = it->get<std::string>();
        sprite = Resources::LoadSprite(path);
        // A failed load leaves sprite null, so the effect still runs, with plain quads.
        if (!sprite) Log::Error("render: sprite " + path + " not found");
    }
    props::Read(p, "rate", rate);
    props::Read(p, "burst", burst);
    props::Read(p, "lifetime", lifetime);
    // A single number fixes both ends of the range. An array counts only with exactly two entries;
    // other shapes leave the speeds as they were.
    if (auto it = p.find("speed"); it != p.end()) {
        if (it->is_number()) {
            speedMin = speedMax = it->get<float>();
        } else if (it->is_array() && it->size() == 2) {
            speedMin = (*it)[0].get<float>();
            speedMax = (*it)[1].get<float>();
        }
    }
    props::Read(p, "direction", direction);
    props::Read(p, "spread", spread);
    props::Read(p, "gravity", gravity);
    props::Read(p, "startSize", startSize);
    props::Read(p, "endSize", endSize);
    startColor = props::ReadColor(p, "startColor", startColor);
    endColor = props::ReadColor(p, "endColor", endColor);
    props::Read(p, "duration", duration);
    props::Read(p, "loop", loop);
    props::Read(p, "playOnAwake", playOnAwake);
    props::Read(p, "maxParticles", maxParticles);
    props::Read(p, "worldSpace", worldSpace);
    props::Read(p, "sortingLayerID", sortingLayerID);
    props::Read(p, "sortingOrder", sortingOrder);
}

void ParticleEffect::Save(Json& p) const {
    if (sprite && !sprite->path.empty()) p["sprite"] = sprite->path;
    p["rate"] = rate;
    p["burst"] = burst;
    p["lifetime"] = lifetime;
    // Written as a pair even when both are equal: a loaded 3 is saved as [3, 3], which Load reads
    // back to the same range.
    p["speed"] = Json::array({speedMin, speedMax});
    p["direction"] = direction;
    p["spread"] = spread;
    p["gravity"] = gravity;
    p["startSize"] = startSize;
    p["endSize"] = endSize;
    p["startColor"] = props::WriteColor(startColor);
    p["endColor"] = props::WriteColor(endColor);
    p["duration"] = duration;
    p["loop"] = loop;
    p["playOnAwake"] = playOnAwake;
    p["maxParticles"] = maxParticles;
    p["worldSpace"] = worldSpace;
    p["sortingLayerID"] = sortingLayerID;
    p["sortingOrder"] = sortingOrder;
}

}  // namespace eng
