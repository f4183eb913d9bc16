/*
 * Turns a list of points into a thick line made of triangles. Draw copies the points, closes the
 * loop if asked, and measures the distance run at each point; width and colour are blended by that
 * distance, not by point index. The body is either one mitred strip or separate quads with arcs at
 * the joints, and the caps come last. It all goes into the shared scratch mesh, cleared first and
 * flushed once. Load and Save carry the settings and points from and to JSON.
 */
#include "engine/render/line_renderer.h"

#include <cmath>

#include "engine/render/draw.h"
#include "engine/render/props.h"

namespace eng {

namespace {
constexpr float kPi = 3.14159265358979f;

// A quarter turn from x towards y: (1, 0) gives (0, 1).
Vec2 Perp(Vec2 d) {
    return {-d.y, d.x};
}
// A length near zero gives the zero vector instead of a division by zero; Draw tests for it to
// spot points that coincide.
Vec2 Norm(Vec2 v) {
    float l = v.Length();
    return l > 1e-9f ? v / l : Vec2{0, 0};
}
float Dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
float Cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}
Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// A fan of `steps` segments around `centre` from direction `from` turning by `angle` radians.
void Arc(render::Mesh& mesh, const Affine& m, Vec2 centre, Vec2 from, float radius, float angle, int steps,
         SDL_Color c) {
    if (steps <= 0 || radius <= 0) return;
    int hub = mesh.Add(m.Apply(centre), c);
    // Just the direction of `from` counts here; the distance from the centre comes from `radius`.
    float a0 = std::atan2(from.y, from.x);
    int prev = mesh.Add(m.Apply(centre + Vec2{std::cos(a0), std::sin(a0)} * radius), c);
    for (int i = 1; i <= steps; ++i) {
        float a = a0 + angle * (float)i / (float)steps;
        int cur = mesh.Add(m.Apply(centre + Vec2{std::cos(a), std::sin(a)} * radius), c);
        mesh.Tri(hub, prev, cur);
        prev = cur;
    }
}
}  // namespace

void LineRenderer::Draw(const DrawContext& ctx) {
    size_t n = positions_.size();
    if (n < 2) return;
    const Affine& m = useWorldSpace ? ctx.worldToPixels : ctx.toPixels;
    pts_.clear();
    for (auto& p : positions_) pts_.push_back(p.xy());
    // The copy of the first point makes the closing segment an ordinary one. From here pts_[n - 1]
    // equals pts_[0], and the last distinct point is pts_[n - 2].
    if (loop) pts_.push_back(pts_.front());
    n = pts_.size();
    len_.assign(n, 0);
    for (size_t i = 1; i < n; ++i) len_[i] = len_[i - 1] + Distance(pts_[i], pts_[i - 1]);
    // When all points coincide, 1 stands in for the length, so the divisions below give 0 and the
    // start width and colour.
    float total = len_.back() > 0 ? len_.back() : 1;

    render::Mesh& mesh = render::ScratchMesh();
    mesh.Clear();
    auto colorAt = [&](size_t i) {
        Color c = Mix(startColor, endColor, len_[i] / total);
        c.a *= ctx.alpha;
        return render::ToSDL(c);
    };
    auto halfAt = [&](size_t i) { return 0.5f * (startWidth + (endWidth - startWidth) * (len_[i] / total)); };

    if (numCornerVertices <= 0) {
        // Mitred: one pair of vertices per point, shared by the two segments that meet there.
        int prevL = -1, prevR = -1;
        for (size_t i = 0; i < n; ++i) {
            Vec2 dIn = i > 0 ? Norm(pts_[i] - pts_[i - 1]) : Vec2{};
            Vec2 dOut = i + 1 < n ? Norm(pts_[i + 1] - pts_[i]) : Vec2{};
            // The two ends of a closed line are one corner, so each borrows the segment across the
            // seam, skipping the repeated point.
            if (loop && i == 0) dIn = Norm(pts_[0] - pts_[n - 2]);
            if (loop && i == n - 1) dOut = Norm(pts_[1] - pts_[0]);
            Vec2 nIn = Perp(dIn), nOut = Perp(dOut);
            Vec2 miter = Norm(nIn + nOut);
            float hw = halfAt(i), scale = 1;
            // The normals cancel where the line turns straight back, so one segment's own normal
            // is used. At an open end one normal is zero, and the other has already become the
            // mitre.
            if (miter == Vec2{0, 0}) miter = nOut == Vec2{0, 0} ? nIn : nOut;
            // This is the cosine of half the turn. Dividing by it keeps the edges parallel to the
            // segments: a 90 degree turn gives 0.707 and a scale of 1.41. The limit of 4 is
            // reached at about 151 degrees, so that a sharp corner does not shoot out a long
            // spike.
            float cosHalf = Dot(miter, nOut == Vec2{0, 0} ? nIn : nOut);
            if (cosHalf > 0.25f)
                scale = 1 / cosHalf;  // sharper corners get a bevel-like limit
            else
                scale = 4;
            Vec2 off = miter * hw * scale;
            SDL_Color c = colorAt(i);
            int l = mesh.Add(m.Apply(pts_[i] + off), c), r = mesh.Add(m.Apply(pts_[i] - off), c);
            if (prevL >= 0) mesh.Quad(prevL, l, r, prevR);
            prevL = l;
            prevR = r;
        }
    } else {
        // Rounded: each segment its own quad, and an arc on the outside of every joint.
        for (size_t i = 0; i + 1 < n; ++i) {
            Vec2 d = Norm(pts_[i + 1] - pts_[i]);
            if (d == Vec2{0, 0}) continue;
            Vec2 nn = Perp(d);
            float h0 = halfAt(i), h1 = halfAt(i + 1);
            SDL_Color c0 = colorAt(i), c1 = colorAt(i + 1);
            int a = mesh.Add(m.Apply(pts_[i] + nn * h0), c0), b = mesh.Add(m.Apply(pts_[i] - nn * h0), c0);
            int e = mesh.Add(m.Apply(pts_[i + 1] - nn * h1), c1),
                f = mesh.Add(m.Apply(pts_[i + 1] + nn * h1), c1);
            mesh.Quad(a, b, e, f);
        }
        for (size_t i = 1; i < n; ++i) {
            if (i == n - 1 && !loop) break;
            Vec2 dIn = Norm(pts_[i] - pts_[i - 1]);
            // At the closing joint of a loop the next point is pts_[1], since pts_[0] lies on this
            // one.
            Vec2 dOut = Norm(pts_[i + 1 < n ? i + 1 : 1] - pts_[i]);
            if (dIn == Vec2{0, 0} || dOut == Vec2{0, 0}) continue;
            // The signed angle between the segments: from (1, 0) to (0, 1) it is plus a quarter
            // turn.
            float turn = std::atan2(Cross(dIn, dOut), Dot(dIn, dOut));
            if (std::abs(turn) < 1e-4f) continue;
            // Turning left opens the right side (and the other way round).
            Vec2 from = turn > 0 ? Perp(dIn) * -1.0f : Perp(dIn);
            // Sweeping by `turn` starts at the outer edge of the incoming quad and ends at that of
            // the outgoing one, filling the wedge between them. n extra vertices split the arc
            // into n + 1 steps.
            Arc(mesh, m, pts_[i], from, halfAt(i), turn, numCornerVertices + 1, colorAt(i));
        }
    }
    if (numCapVertices > 0 && !loop) {
        Vec2 d0 = Norm(pts_[1] - pts_[0]), d1 = Norm(pts_[n - 1] - pts_[n - 2]);
        // Both caps turn by plus half a circle, so their starting sides are opposite: the first
        // swings round behind the start, the second round ahead of the end.
        Arc(mesh, m, pts_[0], Perp(d0), halfAt(0), kPi, numCapVertices + 1, colorAt(0));
        Arc(mesh, m, pts_[n - 1], Perp(d1) * -1.0f, halfAt(n - 1), kPi, numCapVertices + 1, colorAt(n - 1));
    }
    mesh.Flush(nullptr);
}

void LineRenderer::Load(const Json& p) {
    props::Read(p, "useWorldSpace", useWorldSpace);
    props::Read(p, "startWidth", startWidth);
    props::Read(p, "endWidth", endWidth);
    // Read after the separate widths, so a single "width" overrides both.
    if (auto it = p.find("width"); it != p.end() && it->is_number()) startWidth = endWidth = it->get<float>();
    startColor = props::ReadColor(p, "startColor", startColor);
    endColor = props::ReadColor(p, "endColor", endColor);
    props::Read(p, "numCornerVertices", numCornerVertices);
    props::Read(p, "numCapVertices", numCapVertices);
    props::Read(p, "loop", loop);
    props::Read(p, "sortingLayerID", sortingLayerID);
    props::Read(p, "sortingOrder", sortingOrder);
    if (auto it = p.find("positions"); it != p.end() && it->is_array()) {
        // An array replaces the old points even when it is empty; without one they stay as they
        // were.
        positions_.clear();
        for (auto& v : *it)
            if (v.is_array() && v.size() >= 2)
                positions_.push_back(
                    {v[0].get<float>(), v[1].get<float>(), v.size() > 2 ? v[2].get<float>() : 0});
    }
}

void LineRenderer::Save(Json& p) const {
    p["useWorldSpace"] = useWorldSpace;
    p["startWidth"] = startWidth;
    p["endWidth"] = endWidth;
    p["startColor"] = props::WriteColor(startColor);
    p["endColor"] = props::WriteColor(endColor);
    p["numCornerVertices"] = numCornerVertices;
    p["numCapVertices"] = numCapVertices;
    p["loop"] = loop;
    p["sortingLayerID"] = sortingLayerID;
    p["sortingOrder"] = sortingOrder;
    Json ps = Json::array();
    for (auto& v : positions_) ps.push_back(Json::array({v.x, v.y, v.z}));
    p["positions"] = ps;
}

}  // namespace eng
