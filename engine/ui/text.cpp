/*
 * Renders a string to textures at the pixel size it has on screen, then draws them scaled back
 * into the node's rectangle. Draw gathers the layout inputs, compares them with cache_ and calls
 * Relayout when they differ or a needed texture is gone. The texture sizes then decide where the
 * text is anchored and snapped, and it is painted in the order shadow, outline, fill. Load and
 * Save carry the settings from and to JSON.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"
#include "engine/render/props.h"
#include "engine/render/text_cache.h"

namespace eng {

namespace {
// Load and Save index this by TextAnchor value, so the order must match the enum.
constexpr const char* kAnchorNames[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                        "MiddleLeft", "MiddleCenter", "MiddleRight",
                                        "LowerLeft",  "LowerCenter",  "LowerRight"};
// Works because the enum runs row by row: MiddleRight is 5, giving column 2 here and row 1 below.
int Column(TextAnchor a) {
    return (int)a % 3;
}  // 0 left, 1 centre, 2 right
int Row(TextAnchor a) {
    return (int)a / 3;
}  // 0 upper, 1 middle, 2 lower
}  // namespace

// Measures at the quantized pixel size and scales the result back to fontSize: if 30 stands in for
// 32, a measured width of 150 becomes 160. The outline is not counted.
Vec2 Text::PreferredSize() const {
    std::string file = render::ResolveFontFile(font);
    int px = render::QuantizeFontPx(fontSize);
    Vec2 s = render::MeasureText(file, px, text_);
    return s * (fontSize / (float)px);
}

void Text::Relayout(float pixelScale, Layout& l) const {
    float wanted = fontSize * pixelScale;
    int px = render::QuantizeFontPx(wanted);
    l.scale = wanted / (float)px;
    // Captures px and l by reference, so the second fill request below picks up the shrunken size
    // and scale.
    auto get = [&](int outlinePx) {
        int wrapAt = 0;
        // The wrap width arrives in screen pixels but the key takes texture pixels: 480 at scale
        // 0.96 becomes 500. The lower limit of 1 keeps a tiny width apart from 0, which stands for
        // no wrapping.
        if (l.wrapPx > 0) wrapAt = (int)std::clamp(l.wrapPx / l.scale, 1.0f, (float)render::kMaxTextWrapPx);
        render::TextKey k{l.fontFile, px, outlinePx, wrapAt, l.align, l.text};
        return render::GetText(k);
    };
    l.fill = get(0);
    if (bestFit && l.fill && l.boxW > 0 && l.boxH > 0) {
        // Shrink to fit the rectangle (width, and height when wrapping), not below minSize.
        float w = l.fill->width * l.scale, h = l.fill->height * l.scale;
        // Wrapped text is already held to the width, so only its height counts. Unwrapped text 200
        // wide and 50 high in a 100 by 40 box gives min(0.5, 0.8) = 0.5.
        float fit = std::min(l.wrapPx > 0 ? 1.0f : l.boxW / w, l.boxH / h);
        if (fit < 1) {
            float smaller = std::max(minSize * pixelScale, wanted * fit);
            px = render::QuantizeFontPx(smaller);
            if (px > smaller + 0.5f && px > 1) --px;  // stay inside the box
            l.scale = smaller / (float)px;
            l.fill = get(0);
        }
    }
    // Made last, because best fit may have changed both px and the scale that converts the outline
    // width to texture pixels.
    l.ring = l.outlinePx > 0 ? get(std::max(1, (int)std::lround(l.outlinePx / l.scale))) : nullptr;
}

void Text::Draw(const DrawContext& ctx) {
    if (text_.empty() || !node()) return;
    Color c = drawColor(ctx.alpha);
    if (c.a <= 0) return;
    float ps = ctx.PixelScale();
    if (ps <= 0) return;
    Rect box = node()->localRect();

    // Re-render only when something that shapes the pixels changed (no allocation otherwise).
    if (fontFor_ != font || fontFile_.empty()) {
        // An empty fontFile_ also leads here, so a font that gave no file is looked up again on
        // the next draw.
        fontFor_ = font;
        fontFile_ = render::ResolveFontFile(font);
    }
    int pxKey = (int)std::lround(fontSize * ps * 64);  // fine-grained, just a change detector
    // At least one screen pixel, so an outline of width 2 at scale 0.2 does not round away to 0.
    int outlinePx = outline ? std::max(1, (int)std::lround(outlineWidth * ps)) : 0;
    // A box wider than any texture wraps as if it were as wide as the largest one.
    int wrapPx = 0;
    if (wrap) {
        float w = std::floor(box.size.x * ps);
        wrapPx = w >= 1 ? (int)std::min(w, (float)render::kMaxTextWrapPx) : 0;
    }
    int align = Column(alignment);
    float boxW = box.size.x * ps, boxH = box.size.y * ps;
    // A null texture counts as a change, so a missing fill or ring is requested again on the next
    // draw.
    bool same = cache_.fill && cache_.fill->get() &&
                (!cache_.outlinePx || (cache_.ring && cache_.ring->get())) && cache_.px == pxKey &&
                cache_.outlinePx == outlinePx && cache_.wrapPx == wrapPx && cache_.align == align &&
                cache_.boxW == boxW && cache_.boxH == boxH && cache_.text == text_ &&
                cache_.fontFile == fontFile_;
    if (!same) {
        Layout want;
        want.text = text_;
        want.fontFile = fontFile_;
        want.px = pxKey;
        want.outlinePx = outlinePx;
        want.wrapPx = wrapPx;
        want.align = align;
        want.boxW = boxW;
        want.boxH = boxH;
        Relayout(ps, want);
        cache_ = std::move(want);
    }
    if (!cache_.fill) return;

    // Sizes in local units of the fill and of the outline box around it.
    float toLocal = cache_.scale / ps;
    Vec2 fillSize{cache_.fill->width * toLocal, cache_.fill->height * toLocal};
    Vec2 outer = fillSize;
    float ring = 0;
    if (cache_.ring) {
        outer = {cache_.ring->width * toLocal, cache_.ring->height * toLocal};
        ring = (outer.y - fillSize.y) * 0.5f;
    }
    Vec2 pos;  // lower-left corner of the outer box
    int col = Column(alignment), row = Row(alignment);
    // The outer box is what gets aligned, so an outline does not stick out past the anchored edge.
    // In a box from 0 to 100, an outer width of 60 starts at 0, 20 or 40.
    pos.x = col == 0 ? box.min.x : col == 1 ? box.center().x - outer.x * 0.5f : box.max().x - outer.x;
    pos.y = row == 0 ? box.max().y - outer.y : row == 1 ? box.center().y - outer.y * 0.5f : box.min.y;
    // Keep the glyphs on whole pixels when the node is not rotated, so small text stays crisp.
    const Affine& m = ctx.toPixels;
    // The rounding error is found in pixels and divided back into local units, hence the tests
    // against zero. It shifts pos, from which both the outline and the fill are placed.
    if (m.b == 0 && m.c == 0 && m.a != 0 && m.d != 0) {
        Vec2 px = m.Apply(pos);
        Vec2 snapped{std::round(px.x), std::round(px.y)};
        pos = pos + Vec2{(snapped.x - px.x) / m.a, (snapped.y - px.y) / m.d};
    }
    Rect fillRect{{pos.x + (outer.x - fillSize.x) * 0.5f, pos.y + ring}, fillSize};

    if (shadow) {
        Color sc = shadowColor;
        // Scaled by the text's own alpha so both fade together: 0.5 under a text alpha of 0.5
        // gives 0.25.
        sc.a *= c.a;
        Vec2 off = shadowOffset;
        if (cache_.ring) render::DrawRect(m, {pos + off, outer}, cache_.ring->get(), {}, sc);
        render::DrawRect(m, {fillRect.min + off, fillRect.size}, cache_.fill->get(), {}, sc);
    }
    if (cache_.ring) {
        Color oc = outlineColor;
        oc.a *= c.a;
        render::DrawRect(m, {pos, outer}, cache_.ring->get(), {}, oc);
    }
    render::DrawRect(m, fillRect, cache_.fill->get(), {}, c);
}

void Text::Load(const Json& p) {
    Graphic::Load(p);
    if (auto it = p.find("text"); it != p.end() && it->is_string()) text_ = it->get<std::string>();
    props::Read(p, "size", fontSize);
    props::Read(p, "font", font);
    // A name that matches none of the nine leaves the alignment as it was.
    if (auto it = p.find("alignment"); it != p.end())
        for (int i = 0; i < 9; ++i)
            if (props::Is(*it, kAnchorNames[i])) alignment = (TextAnchor)i;
    props::Read(p, "outline", outline);
    outlineColor = props::ReadColor(p, "outlineColor", outlineColor);
    props::Read(p, "outlineWidth", outlineWidth);
    props::Read(p, "shadow", shadow);
    shadowColor = props::ReadColor(p, "shadowColor", shadowColor);
    shadowOffset = props::ReadVec2(p, "shadowOffset", shadowOffset);
    props::Read(p, "bestFit", bestFit);
    props::Read(p, "minSize", minSize);
    props::Read(p, "wrap", wrap);
}

// Writes the same keys that Load reads, so a new setting has to be added to both.
void Text::Save(Json& p) const {
    Graphic::Save(p);
    p["text"] = text_;
    p["size"] = fontSize;
    p["font"] = font;
    p["alignment"] = kAnchorNames[(int)alignment];
    p["outline"] = outline;
    p["outlineColor"] = props::WriteColor(outlineColor);
    p["outlineWidth"] = outlineWidth;
    p["shadow"] = shadow;
    p["shadowColor"] = props::WriteColor(shadowColor);
    p["shadowOffset"] = props::WriteVec2(shadowOffset);
    p["bestFit"] = bestFit;
    p["minSize"] = minSize;
    p["wrap"] = wrap;
}

}  // namespace eng
