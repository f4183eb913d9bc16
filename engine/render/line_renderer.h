#pragma once
// LineRenderer: a thick polyline, its width and colour blended from start to end along its
// length, with mitred or rounded corners and optional round caps.
//
//   { "type": "LineRenderer", "positions": [[0, 0, 0], [1, 1, 0]], "useWorldSpace": true,
//     "startWidth": 0.1, "endWidth": 0.1, "startColor": [1, 1, 1, 1], "endColor": [1, 1, 1, 1],
//     "numCornerVertices": 0, "numCapVertices": 0, "loop": false,
//     "sortingLayerID": 0, "sortingOrder": 0 }
#include <vector>

#include "engine/render/drawable.h"

namespace eng {

class LineRenderer : public Drawable {
  public:
    bool useWorldSpace = true;  ///< positions in world space (else in the node's local space)
    float startWidth = 0.1f, endWidth = 0.1f;
    Color startColor = Color::White(), endColor = Color::White();
    int numCornerVertices = 0;  ///< 0: mitred corners; n: rounded with n extra vertices
    int numCapVertices = 0;     ///< 0: square ends; n: rounded with n extra vertices
    bool loop = false;          ///< joins the last point back to the first
    int sortingLayerID = 0;
    int sortingOrder = 0;

    void SetPositionCount(int n) { positions_.resize(n > 0 ? n : 0); }
    int positionCount() const { return (int)positions_.size(); }
    void SetPosition(int i, Vec3 p) {
        if (i >= 0 && i < (int)positions_.size()) positions_[i] = p;
    }
    Vec3 GetPosition(int i) const { return i >= 0 && i < (int)positions_.size() ? positions_[i] : Vec3{}; }
    void SetPositions(const std::vector<Vec3>& ps) { positions_ = ps; }
    const std::vector<Vec3>& positions() const { return positions_; }

    void Draw(const DrawContext& ctx) override;
    bool hasOwnSorting() const override { return true; }
    int ownSortingLayer() const override { return sortingLayerID; }
    int ownSortingOrder() const override { return sortingOrder; }
    void Load(const Json& p) override;
    void Save(Json& p) const override;

  private:
    std::vector<Vec3> positions_;
    std::vector<Vec2> pts_;   // scratch: points in drawing space
    std::vector<float> len_;  // scratch: distance along the line
};

}  // namespace eng
