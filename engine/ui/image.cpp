/*
 * Draws a sprite or a flat colour into a node's rectangle: whole, cut into nine parts, or partly
 * filled. Draw settles the colour, texture and rectangle, then hands them to DrawSliced or
 * DrawFilled where a plain quad is not enough. Those lay out their shapes in node space and map
 * them to pixels with the context's matrix. The sliced and radial paths take their mesh from
 * ScratchMesh, so they clear it before adding vertices and flush it before returning.
 */
#include "engine/ui/image.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/render/draw.h"
#include "engine/render/props.h"

namespace eng {

using render::Mesh;
using render::ScratchMesh;
using render::ToSDL;

void Image::SetSprite(const std::string& path) {
    // An empty path clears the sprite silently; a failed load also leaves it null, and the image
    // then draws as a flat colour.
    sprite = path.empty() ? nullptr : Resources::LoadSprite(path);
    if (!sprite && !path.empty()) Log::Error("render: sprite " + path + " not found");
}

void Image::SetNativeSize() {
    if (!sprite || !node()) return;
    node()->SetSize({(float)sprite->width, (float)sprite->height});
}

Rect Image::DrawRect() const {
    Rect r;
    if (node() && node()->hasRect()) {
        r = node()->localRect();
    } else if (sprite) {
        Vec2 size{(float)sprite->width, (float)sprite->height};
        // Centres the sprite on the local origin: 100 by 40 spans -50 to 50 and -20 to 20.
        r = {size * -0.5f, size};
    }
    // The size checks protect the divisions below. Sliced images are exempt and keep the full
    // rectangle.
    if (preserveAspect && sprite && sprite->width > 0 && sprite->height > 0 && r.size.x > 0 && r.size.y > 0 &&
        type != ImageType::Sliced) {
        float aspect = (float)sprite->width / sprite->height;
        Vec2 size = r.size;
        // Shrinks whichever side is too long, so the result stays inside the rectangle. A square
        // sprite in 200 by 100 compares 2 with 1, so the width drops to 100 and centring leaves 50
        // free on each side.
        if (size.x / size.y > aspect)
            size.x = size.y * aspect;
        else
            size.y = size.x / aspect;
        r = {r.center() - size * 0.5f, size};
    }
    return r;
}

void Image::Draw(const DrawContext& ctx) {
    Color c = drawColor(ctx.alpha);
    if (c.a <= 0) return;
    SDL_Texture* tex = nullptr;
    if (sprite) {
        tex = render::TextureOf(*sprite);
        // A null texture means flat colour further down, so a sprite without its texture must stop
        // here or it would show as a solid block.
        if (!tex) return;
    }
    Rect r = DrawRect();
    if (r.size.x == 0 || r.size.y == 0) return;
    switch (type) {
        case ImageType::Simple:
            render::DrawRect(ctx.toPixels, r, tex, {}, c);
            break;
        case ImageType::Sliced:
            DrawSliced(ctx.toPixels, r, tex, c);
            break;
        case ImageType::Filled:
            DrawFilled(ctx.toPixels, r, tex, c);
            break;
    }
}

void Image::DrawSliced(const Affine& m, Rect r, SDL_Texture* tex, Color c) {
    if (!sprite || (sprite->borderL + sprite->borderR + sprite->borderB + sprite->borderT) <= 0 ||
        sprite->width <= 0 || sprite->height <= 0) {
        render::DrawRect(m, r, tex, {}, c);
        return;
    }
    float W = (float)sprite->width, H = (float)sprite->height;
    float l = sprite->borderL, rt = sprite->borderR, b = sprite->borderB, t = sprite->borderT;
    // Borders are in sprite pixels = canvas units; squeeze them when the rectangle is too small.
    float sx = l + rt > r.size.x ? r.size.x / (l + rt) : 1.0f;
    // Borders of 30 and 30 in a height of 40 give 2/3, so each becomes 20 and the middle row has
    // no height.
    float sy = b + t > r.size.y ? r.size.y / (b + t) : 1.0f;
    float xs[4] = {r.min.x, r.min.x + l * sx, r.max().x - rt * sx, r.max().x};
    float ys[4] = {r.min.y, r.min.y + b * sy, r.max().y - t * sy, r.max().y};
    // Texture cuts use the unsqueezed borders, so a squeezed corner still shows all of its art. A
    // border of 10 on a sprite 100 wide cuts at 0.1.
    float us[4] = {0, l / W, 1 - rt / W, 1};
    float vs[4] = {0, b / H, 1 - t / H, 1};
    Mesh& mesh = ScratchMesh();
    mesh.Clear();
    SDL_Color sc = ToSDL(c);
    int base = (int)mesh.vertexCount();
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) mesh.Add(m.Apply({xs[i], ys[j]}), sc, {us[i], vs[j]});
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1 && !fillCenter) continue;
            // Vertices lie in rows of four, so a + 4 is the one directly above a. The middle cell
            // has a = base + 5 and uses vertices 5, 6, 10 and 9 from base.
            int a = base + j * 4 + i;
            mesh.Quad(a, a + 1, a + 5, a + 4);
        }
    mesh.Flush(tex);
}

namespace {
// Point on the border of the square [-1, 1]^2 in the direction of `deg`.
Vec2 SquareEdge(float deg) {
    float rad = deg * 3.14159265358979f / 180.0f;
    Vec2 d{std::cos(rad), std::sin(rad)};
    // Dividing by the larger component pushes the unit vector out to the square's edge: 45 degrees
    // gives (1, 1). The larger component is at least about 0.7, so it cannot be zero.
    float m = std::max(std::abs(d.x), std::abs(d.y));
    return d / m;
}
}  // namespace

void Image::DrawFilled(const Affine& m, Rect r, SDL_Texture* tex, Color c) {
    float f = Clamp01(fillAmount);
    if (f <= 0) return;
    if (f >= 1) {
        render::DrawRect(m, r, tex, {}, c);
        return;
    }
    if (fillMethod == FillMethod::Horizontal) {
        // The quad and its uv are cut by the same fraction, so the picture is uncovered rather
        // than squeezed. A width of 200 at 0.25 from the right draws the right 50 units with u
        // from 0.75 to 1.
        Rect part = r;
        part.size.x = r.size.x * f;
        render::UV uv{0, 0, f, 1};
        if (fillOrigin == kOriginRight) {
            part.min.x = r.max().x - part.size.x;
            uv = {1 - f, 0, 1, 1};
        }
        render::DrawRect(m, part, tex, uv, c);
        return;
    }
    if (fillMethod == FillMethod::Vertical) {
        Rect part = r;
        part.size.y = r.size.y * f;
        render::UV uv{0, 0, 1, f};
        if (fillOrigin == kOriginTop) {
            part.min.y = r.max().y - part.size.y;
            uv = {0, 1 - f, 1, 1};
        }
        render::DrawRect(m, part, tex, uv, c);
        return;
    }
    // Radial: a fan around the centre over the rectangle's corners, angles taken in the unit
    // square so a wide image still fills a quarter at 0.25.
    static constexpr float kStart[4] = {-90, 0, 90, 180};  // bottom, right, top, left
    // The double modulo brings negative origins into range too: -1 becomes 3.
    float start = kStart[((fillOrigin % 4) + 4) % 4];
    float dir = fillClockwise ? -1.0f : 1.0f;
    float sweep = 360.0f * f;
    Mesh& mesh = ScratchMesh();
    mesh.Clear();
    SDL_Color sc = ToSDL(c);
    Vec2 centre = r.center(), half = r.size * 0.5f;
    // Takes a point in the [-1, 1] square to both the rectangle and the uv, so (-1, -1) is the
    // minimum corner with uv (0, 0).
    auto add = [&](Vec2 sq) {
        return mesh.Add(m.Apply(centre + sq * half), sc, {(sq.x + 1) * 0.5f, (sq.y + 1) * 0.5f});
    };
    int hub = add({0, 0});
    int prev = add(SquareEdge(start));
    // Corners sit at 45 + 90k degrees; walk those strictly inside the sweep.
    float first = dir > 0 ? std::floor((start - 45) / 90.0f + 1) * 90 + 45
                          : std::ceil((start - 45) / 90.0f - 1) * 90 + 45;
    // Starting at 90, clockwise, with fillAmount 0.5, the sweep is 180: the walk visits 45 and
    // -45, stops at -135, and the closing triangle ends at -90. That covers the right half.
    for (float a = first; (a - start) * dir < sweep; a += 90 * dir) {
        int cur = add(SquareEdge(a));
        mesh.Tri(hub, prev, cur);
        prev = cur;
    }
    int last = add(SquareEdge(start + dir * sweep));
    mesh.Tri(hub, prev, last);
    mesh.Flush(tex);
}

void Image::Load(const Json& p) {
    Graphic::Load(p);
    // A missing key keeps the current sprite, while an explicit null clears it.
    if (auto it = p.find("sprite"); it != p.end()) {
        if (it->is_string())
            SetSprite(it->get<std::string>());
        else if (it->is_null())
            sprite = nullptr;
    }
    // "type" names the component itself, so the image's kind is "imageType".
    if (auto type_ = p.find("imageType"); type_ != p.end()) {
        // Unrecognised text falls back to Simple; a missing key leaves the type alone.
        if (props::Is(*type_, "sliced"))
            type = ImageType::Sliced;
        else if (props::Is(*type_, "filled"))
            type = ImageType::Filled;
        else
            type = ImageType::Simple;
    }
    if (auto it = p.find("fillMethod"); it != p.end()) {
        if (props::Is(*it, "horizontal"))
            fillMethod = FillMethod::Horizontal;
        else if (props::Is(*it, "vertical"))
            fillMethod = FillMethod::Vertical;
        else
            fillMethod = FillMethod::Radial360;
    }
    props::Read(p, "fillOrigin", fillOrigin);
    props::Read(p, "fillAmount", fillAmount);
    props::Read(p, "fillClockwise", fillClockwise);
    props::Read(p, "preserveAspect", preserveAspect);
    props::Read(p, "fillCenter", fillCenter);
}

void Image::Save(Json& p) const {
    Graphic::Save(p);
    // A sprite without a path cannot be loaded again by name, so it is written as null, which Load
    // reads as no sprite.
    p["sprite"] = sprite && !sprite->path.empty() ? Json(sprite->path) : Json();
    p["imageType"] = type == ImageType::Simple ? "simple" : type == ImageType::Sliced ? "sliced" : "filled";
    p["fillMethod"] = fillMethod == FillMethod::Horizontal ? "horizontal"
                      : fillMethod == FillMethod::Vertical ? "vertical"
                                                           : "radial360";
    p["fillOrigin"] = fillOrigin;
    p["fillAmount"] = fillAmount;
    p["fillClockwise"] = fillClockwise;
    p["preserveAspect"] = preserveAspect;
    p["fillCenter"] = fillCenter;
}

}  // namespace eng
