#pragma once
// Plane geometry helpers on 32-bit floats.
#include "engine/core/math.h"

namespace eng {
class Camera;
}

class Formula {
  public:
    /// The lowest bit of a is 0.
    static bool IsEven(int a) { return (a & 1) == 0; }
    /// With d = dir on entry: dir becomes target - origion; returns the unsigned angle in degrees
    /// between d and the new dir, negated unless the new dir's y is above 0.
    static float GetAngle(eng::Vec2 origion, eng::Vec2 target, eng::Vec2& dir);
    /// w = world point of screen point `target` through `cam`, minus origion; dir becomes
    /// (|w.x|, w.y); returns the angle in degrees from the x axis to dir, negated unless w.y > 0.
    static float GetAngleFromPointToMouse(eng::Vec3 origion, eng::Vec3 target, eng::Vec2& dir,
                                          const eng::Camera& cam);
    /// Distance from p to the line through s and e.
    static float DistanceToVector(eng::Vec2 p, eng::Vec2 s, eng::Vec2 e);
    /// The same on the (x, z) projections.
    static float DistanceToVector(eng::Vec3 p, eng::Vec3 s, eng::Vec3 e);
    /// length² / angle + offset.
    static float GetParabolaPoint(float length, float angle, float offset) {
        return length * length / angle + offset;
    }
    /// With o = originPoint, v = vector2, B = (o.x, -v.x·o.x / v.y), A = point - o: whether the
    /// normalised B and A point away from each other (negative dot product).
    static bool PointOnLeftSide(eng::Vec2 vector2, eng::Vec2 originPoint, eng::Vec2 point);
    /// The same on the (x, z) projections.
    static bool PointOnLeftSide(eng::Vec3 vector3, eng::Vec3 originPoint, eng::Vec3 point);
    /// The unsigned angle in degrees between two vectors (0 when either is zero).
    static float Angle(eng::Vec2 a, eng::Vec2 b);
};
