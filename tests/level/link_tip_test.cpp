// The link's score tip keeps clear of the link: over many link shapes, across the jar, with the
// finger on and past the last ball, the tip's rectangle meets no linked ball, no piece of the
// line and not the finger, and stays on the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "level/link_tip.h"

namespace {

constexpr float kBall = 0.57f;  // a ball's radius on the board

struct Shape {
    std::string name;
    std::vector<eng::Vec2> link;
    std::optional<eng::Vec2> finger;
};

std::vector<eng::Vec2> Line(eng::Vec2 from, eng::Vec2 step, int n) {
    std::vector<eng::Vec2> out;
    for (int i = 0; i < n; ++i) out.push_back({from.x + step.x * i, from.y + step.y * i});
    return out;
}

// A link as a player draws one: each ball touching the one before, none on top of another, all
// inside the jar.
std::vector<eng::Vec2> Walk(std::mt19937& rng, int n) {
    std::uniform_real_distribution<float> x(-2.6f, 2.6f), y(-4.2f, 3.2f), turn(0, 6.2831853f),
        step(1.1f, 1.19f);
    std::vector<eng::Vec2> out{{x(rng), y(rng)}};
    for (int tries = 0; static_cast<int>(out.size()) < n && tries < 400; ++tries) {
        const float a = turn(rng), d = step(rng);
        const eng::Vec2 p{out.back().x + d * std::cos(a), out.back().y + d * std::sin(a)};
        if (std::abs(p.x) > 2.6f || p.y < -4.2f || p.y > 3.2f) continue;
        bool free = true;
        for (eng::Vec2 q : out) free = free && std::hypot(p.x - q.x, p.y - q.y) >= 1.1f;
        if (free) out.push_back(p);
    }
    return out;
}

std::vector<Shape> Shapes() {
    std::vector<Shape> shapes = {
        {"lone ball mid-jar", {{0, 0}}, std::nullopt},
        {"row along the floor", Line({-2.3f, -4.1f}, {1.15f, 0}, 5), eng::Vec2{2.5f, -4.2f}},
        {"row under the rim", Line({-2.3f, 3.1f}, {1.15f, 0}, 5), eng::Vec2{2.4f, 3.0f}},
        {"column up the middle", Line({0, -4.1f}, {0, 1.15f}, 7), eng::Vec2{0, 3.3f}},
        {"column down the side", Line({2.5f, 3.1f}, {0, -1.15f}, 7), eng::Vec2{2.5f, -4.3f}},
        {"diagonal", Line({-2.4f, -3.8f}, {0.8f, 0.8f}, 7), eng::Vec2{3.0f, 1.9f}},
        {"zigzag",
         {{-2, -1}, {-1.2f, -0.2f}, {-0.4f, -1}, {0.4f, -0.2f}, {1.2f, -1}, {2, -0.2f}},
         eng::Vec2{2.3f, 0.2f}},
        {"hook back under its start",
         {{0, 1}, {1.1f, 1}, {1.1f, -0.1f}, {0, -0.1f}, {-1.1f, -0.1f}},
         eng::Vec2{-1.4f, -0.5f}},
    };
    std::mt19937 rng(22);
    for (int i = 0; i < 400; ++i) {
        Shape s{"walk " + std::to_string(i), Walk(rng, 2 + i % 11), std::nullopt};
        std::uniform_real_distribution<float> off(-0.6f, 0.6f);
        if (i % 3 != 0) s.finger = eng::Vec2{s.link.back().x + off(rng), s.link.back().y + off(rng)};
        shapes.push_back(std::move(s));
    }
    return shapes;
}

}  // namespace

TEST(LinkTipTest, TheTipMeetsNoLinkedBallNoLineAndNotTheFinger) {
    for (const Shape& s : Shapes()) {
        LinkTipQuery q;
        q.link = s.link;
        q.finger = s.finger;
        // Neighbours all around the end pull the tip about; the rules above must still hold.
        for (float dx : {-1.2f, 0.0f, 1.2f})
            for (float dy : {-1.2f, 0.0f, 1.2f})
                q.others.push_back({{s.link.back().x + dx, s.link.back().y + dy}, 3});
        for (int current : {-1, 0, 3, 10}) {
            q.current = current;
            const LinkTipPlace p = PlaceLinkTip(q);
            SCOPED_TRACE(s.name + ", held spot " + std::to_string(current) + ", tip at " +
                         std::to_string(p.centre.x) + "," + std::to_string(p.centre.y));
            for (size_t i = 0; i < s.link.size(); ++i) {
                EXPECT_FALSE(LinkTipMeetsCircle(p.centre, s.link[i], kBall)) << "covers ball " << i;
                if (i > 0) {
                    EXPECT_FALSE(LinkTipMeetsSegment(p.centre, s.link[i - 1], s.link[i], 0.06f))
                        << "line " << i;
                }
            }
            if (s.finger) {
                EXPECT_FALSE(LinkTipMeetsCircle(p.centre, *s.finger, 0.45f)) << "covers the finger";
                EXPECT_FALSE(LinkTipMeetsSegment(p.centre, s.link.back(), *s.finger, 0.06f))
                    << "line to the finger";
            }
            EXPECT_LE(std::abs(p.centre.x) + kLinkTipHalfW, 3.6f) << "off the screen's side";
            EXPECT_LE(p.centre.y, kLinkTipBandY) << "into the HUD";
        }
    }
}

// Where there is room, the tip sits next to the end of the link, and it does not hop between
// two spots that are about as good.
TEST(LinkTipTest, NearTheEndWhenThereIsRoomAndSteadyWhileAsGood) {
    LinkTipQuery q;
    q.link = Line({-1.15f, -3}, {1.15f, 0}, 3);
    LinkTipPlace p = PlaceLinkTip(q);
    EXPECT_NEAR(p.centre.x, 1.15f, 0.01f);
    EXPECT_NEAR(p.centre.y, -3 + 1.45f, 0.01f) << "just above the last ball";

    q.others.push_back({{1.15f, -1.55f}, 1});  // one ball now lies where the tip is
    q.current = p.spot;
    EXPECT_EQ(PlaceLinkTip(q).spot, p.spot) << "one ball less hidden is not worth a hop";
    q.others.push_back({{1.5f, -1.55f}, 3});
    EXPECT_NE(PlaceLinkTip(q).spot, p.spot) << "a ball the link could take next is";
}
