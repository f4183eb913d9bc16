/*
 * Stretches a render texture, a sprite's texture or a flat colour over the node's rectangle, with
 * uvRect choosing the part shown. Draw uses one quad while uvRect stays inside the texture and
 * otherwise cuts the rectangle into pieces that each stay within one repeat.
 */
#include "engine/ui/raw_image.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/render/draw.h"
#include "engine/render/props.h"
#include "engine/render/render_texture.h"

namespace eng {

void RawImage::Draw(const DrawContext& ctx) {
    Color c = drawColor(ctx.alpha);
    if (c.a <= 0 || !node()) return;
    SDL_Texture* tex = nullptr;
    // A blank render texture ends the draw even when a sprite is set; the sprite is not a
    // fallback.
    if (renderTexture && renderTexture->blank()) return;  // nothing to show
    if (renderTexture)
        tex = renderTexture->texture();
    else if (texture)
        tex = render::TextureOf(*texture);
    // Passing a null texture on would paint a flat block in place of the picture.
    if ((renderTexture || texture) && !tex) return;
    Rect r = node()->localRect();
    if (r.size.x == 0 || r.size.y == 0) return;

    float u0 = uvRect.min.x, v0 = uvRect.min.y, uw = uvRect.size.x, vh = uvRect.size.y;
    bool inside = u0 >= 0 && v0 >= 0 && u0 + uw <= 1 && v0 + vh <= 1;
    // A uv size of zero or less would break the divisions and the loops below, and the limit of 16
    // bounds the number of pieces.
    if (inside || uw <= 0 || vh <= 0 || uw > 16 || vh > 16) {
        render::DrawRect(ctx.toPixels, r, tex, {u0, v0, u0 + uw, v0 + vh}, c);
        return;
    }
    // SDL does not wrap texture coordinates: cut the rectangle where the uv crosses whole numbers.
    render::Mesh& mesh = render::ScratchMesh();
    mesh.Clear();
    SDL_Color sc = render::ToSDL(c);
    for (float ua = u0; ua < u0 + uw - 1e-6f;) {
        // For u0 = 0.75 and uw = 1, the first piece runs from 0.75 to 1 and fills a quarter of the
        // width; the second runs from 1 to 1.75, drawn as 0 to 0.75. The small epsilon stops
        // rounding from producing a sliver at a boundary.
        float cellU = std::floor(ua + 1e-6f), ub = std::min(cellU + 1, u0 + uw);
        for (float va = v0; va < v0 + vh - 1e-6f;) {
            float cellV = std::floor(va + 1e-6f), vb = std::min(cellV + 1, v0 + vh);
            Rect piece{{r.min.x + (ua - u0) / uw * r.size.x, r.min.y + (va - v0) / vh * r.size.y},
                       {(ub - ua) / uw * r.size.x, (vb - va) / vh * r.size.y}};
            mesh.AddRect(ctx.toPixels, piece, {ua - cellU, va - cellV, ub - cellU, vb - cellV}, sc);
            va = vb;
        }
        ua = ub;
    }
    mesh.Flush(tex);
}

void RawImage::Load(const Json& p) {
    Graphic::Load(p);
    if (auto it = p.find("texture"); it != p.end() && it->is_string()) {
        std::string path = it->get<std::string>();
        texture = Resources::LoadSprite(path);
        if (!texture) Log::Error("render: texture " + path + " not found");
    }
    if (auto it = p.find("renderTexture"); it != p.end() && it->is_string())
        renderTexture = RenderTexture::Named(it->get<std::string>());
    // Anything but a four-element array leaves uvRect as it was.
    if (auto it = p.find("uvRect"); it != p.end() && it->is_array() && it->size() == 4)
        uvRect = {{(*it)[0].get<float>(), (*it)[1].get<float>()},
                  {(*it)[2].get<float>(), (*it)[3].get<float>()}};
}

void RawImage::Save(Json& p) const {
    Graphic::Save(p);
    if (texture && !texture->path.empty()) p["texture"] = texture->path;
    if (renderTexture && !renderTexture->name().empty()) p["renderTexture"] = renderTexture->name();
    p["uvRect"] = Json::array({uvRect.min.x, uvRect.min.y, uvRect.size.x, uvRect.size.y});
}

}  // namespace eng
