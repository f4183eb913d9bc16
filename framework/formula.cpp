/*
 * Computes angles, line distances and side tests on plane vectors and keeps no state between
 * calls. Both signed angles take their size from Angle and their sign from the y of the new
 * direction.
 */
#include "framework/formula.h"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.h"

namespace {
constexpr float kRadToDeg = 57.29578f;

eng::Vec2 Normalized(eng::Vec2 v) {
    const float l = v.Length();
    return l > 1e-5f ? v / l : eng::Vec2{};
}
float Dot(eng::Vec2 a, eng::Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
eng::Vec2 XZ(eng::Vec3 v) {
    return {v.x, v.z};
}
}  // namespace

float Formula::Angle(eng::Vec2 a, eng::Vec2 b) {
    const float denom = std::sqrt(Dot(a, a) * Dot(b, b));
    if (denom < 1e-15f) return 0;
    // Rounding can push the quotient slightly past 1, where acos would give NaN.
    const float c = std::clamp(Dot(a, b) / denom, -1.0f, 1.0f);
    return std::acos(c) * kRadToDeg;
}

float Formula::GetAngle(eng::Vec2 origion, eng::Vec2 target, eng::Vec2& dir) {
    const eng::Vec2 before = dir;
    dir = target - origion;
    const float angle = Angle(before, dir);
    return dir.y > 0 ? angle : -angle;
}

float Formula::GetAngleFromPointToMouse(eng::Vec3 origion, eng::Vec3 target, eng::Vec2& dir,
                                        const eng::Camera& cam) {
    const eng::Vec3 w = cam.ScreenToWorldPoint(target) - origion;
    // Dropping the sign of x folds the left half onto the right, so results stay within -90 to 90:
    // an offset of (-3, 3) gives 45, not 135.
    dir = {std::abs(w.x), w.y};
    const float angle = Angle({1, 0}, dir);
    return w.y > 0 ? angle : -angle;
}

float Formula::DistanceToVector(eng::Vec2 p, eng::Vec2 s, eng::Vec2 e) {
    // The numerator is twice the area of the triangle p, s, e, so dividing by its base gives the
    // height: p (1, 3), s (0, 0), e (4, 0) gives 12 / 4 = 3.
    const float num = std::abs(s.y * e.x - s.x * e.y + p.x * (e.y - s.y) + p.y * (s.x - e.x));
    return num / (e - s).Length();
}

float Formula::DistanceToVector(eng::Vec3 p, eng::Vec3 s, eng::Vec3 e) {
    return DistanceToVector(XZ(p), XZ(s), XZ(e));
}

bool Formula::PointOnLeftSide(eng::Vec2 v, eng::Vec2 o, eng::Vec2 point) {
    const eng::Vec2 b{o.x, -v.x * o.x / v.y};
    const eng::Vec2 a = point - o;
    return Dot(Normalized(b), Normalized(a)) < 0;
}

bool Formula::PointOnLeftSide(eng::Vec3 v, eng::Vec3 o, eng::Vec3 point) {
    return PointOnLeftSide(XZ(v), XZ(o), XZ(point));
}
