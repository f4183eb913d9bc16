#pragma once
// GraphicSystem: polylines drawn on request, two ways.
// - GlGrapher: thin segments in screen pixels, drawn straight onto the picture each time a camera
//   has finished rendering.
// - LrGrapher: a LineRenderer strip (start and end width and colour) in world space, rendered by
//   the camera "LRCamera" into a transparent texture that the raw image "GrapherRawImage" shows over
//   the whole canvas (sorting order 2).
// Each kind comes from a pool holding one grapher, so at most one line of each kind shows, and a
// new request takes over the line already showing.
//
//   GlGrapher* g = GraphicSystem::Add(eng::Color{1, 0, 0, 1}, nullptr, {{10, 10, 0}, {200, 80, 0}});
//   GraphicSystem::Remove(g);   // back in its pool: the line is gone
//
// Pools and scene switches. The two pools are registered with the scene-lifetime pool registry
// (the cache system) that the app hands in with SetPoolRegistry: the line-renderer pool as
// "GraphicPool", the immediate one as "GraphicPoolGl", so both are released at every scene switch.
// The graphers, the camera and the raw image belong to the scene being left. Before handing a
// grapher out the service checks its pool: when the pool was released, unregistered, or its grapher
// went with the old scene, the leftovers are destroyed and the pool is built again (and registered
// again). Without a registry the pools simply live on their own, with the same check.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "framework/cc_object.h"
#include "framework/cc_pool.h"
#include "framework/enum_traits.h"

namespace eng {
class Camera;
class LineRenderer;
}  // namespace eng

enum class DrawType : int { LINE = 0, TRIANGLES = 1 };

template <>
struct EnumTraits<DrawType> {
    using E = DrawType;
    static constexpr EnumEntry<E> entries[] = {FIZZ_ENUM_ENTRY(E, LINE), FIZZ_ENUM_ENTRY(E, TRIANGLES)};
};

/// How a line is drawn: a plain colour with ordinary alpha blending (source alpha, one minus
/// source alpha), no culling, no depth writes. Our renderer always draws lines that way; the
/// record says so and lets a caller hand in its own.
struct GraphicMaterial {
    std::string shader = "Hidden/Internal-Colored";
    int hideFlags = 61;  ///< hidden, never saved
    int srcBlend = 5;    ///< source alpha
    int dstBlend = 10;   ///< one minus source alpha
    int cull = 0;
    int zWrite = 0;
};
using GraphicMaterialPtr = std::shared_ptr<GraphicMaterial>;

/// Base of both graphers: a component that follows the reuse protocol.
class Grapher : public eng::Component, public CCObject {
  public:
    GraphicMaterialPtr mat;                  ///< null until the grapher first draws or a caller hands one in
    eng::Color color = eng::Color::White();  ///< (the start colour of an LrGrapher)
    bool actived = false;                    ///< a GlGrapher draws only while set
    std::vector<eng::Vec3> vectors;          ///< the points
    DrawType drawType = DrawType::LINE;

    virtual void DrawLine() = 0;

  protected:
    void CreateMaterial();
};

class GlGrapher : public Grapher {
  public:
    void AddPoint(eng::Vec3 point) { vectors.push_back(point); }
    /// The segments drawn: points 0-1, 1-2, ... as pairs (n points: n - 1 segments).
    std::vector<eng::Vec2> Segments() const;

    void DrawLine() override;
    void OnPostRender(eng::Camera* camera) override;

    void OnFirstUse() override { actived = false; }
    void OnReuse() override {}
    void OnRecycle() override;
    void OnRelease() override;
};

class LrGrapher : public Grapher {
  public:
    eng::LineRenderer* lineRender() const;
    eng::Color endColor = eng::Color::White();
    float startWidth = 1.0f;
    float endWidth = 1.0f;

    void DrawLine() override;

    void OnFirstUse() override;
    void OnReuse() override;
    void OnRecycle() override;
    void OnRelease() override;

  private:
    eng::Handle<eng::Component> lineRender_;
};

class GraphicSystem {
  public:
    static constexpr const char* LrPoolName = "GraphicPool";
    static constexpr const char* GlPoolName = "GraphicPoolGl";

    /// Where the pools are registered (the cache system). add: false when the name is refused.
    struct PoolRegistry {
        std::function<bool(const std::string&, std::shared_ptr<CCPool>)> add;
        std::function<std::shared_ptr<CCPool>(const std::string&)> get;
        std::function<void(const std::string&)> remove;
    };
    static void SetPoolRegistry(PoolRegistry registry);

    /// An immediate-mode line through `points` (screen pixels), or null.
    static GlGrapher* Add(eng::Color color, GraphicMaterialPtr mat, const std::vector<eng::Vec3>& points);
    /// A line-renderer line through `points` (world units), drawn at once, or null.
    static LrGrapher* Add(eng::Color color, eng::Color endColor, float startWidth, float endWidth,
                          GraphicMaterialPtr mat, const std::vector<eng::Vec3>& points);
    /// Back into the pool, which hides the line.
    static void Remove(GlGrapher* grapher);
    static void Remove(LrGrapher* grapher);
    /// Takes back whatever is showing, line renderer first, then immediate mode. A pool that does
    /// not exist yet is not made for this.
    static void Clear();

    /// The pools as they are now (null before first use or after their scene went).
    static std::shared_ptr<CCPool> glGrapherPool();
    static std::shared_ptr<CCPool> lrGrapherPool();
};
