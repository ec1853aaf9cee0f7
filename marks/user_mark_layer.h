// The frame layer that draws every stored user mark in the style it names: point symbols, lines,
// areas and circles (circles in line styles). A warning mark within its warning distance of the
// selected ship or the own ship is outlined in the alarm colour over its own drawing. Drawn by the
// render thread into each frame, above the chart and the corrections.
//
// It reads the user-mark store and the style catalogues without locks: the store changes only
// while the render thread is paused, the catalogues never after start-up. A pause request stops
// the walk after the mark being drawn.
#pragma once

#include <vector>

#include "foundation/value_types.h"
#include "render/frame/tracking_layer.h"

namespace Vantir {

class SymbolRenderer;
class UserMark;
class ViewTransform;

class UserMarkLayer : public TrackingLayer {
 public:
  void Draw(Canvas& canvas, Chart& view, const Viewport& viewport) override;
  // The marks change only while the render thread is paused (which redraws every view); between
  // frames only the alarm outlines may change, as the ships move: true when one would be drawn or
  // left out otherwise than in the last frame.
  bool ChangedSinceLastFrame() override;
  // The drawing itself, for a canvas and viewport of any frame (render thread, or a test).
  void DrawMarks(Canvas& canvas, const Viewport& viewport);

 private:
  // Whether the mark is drawn at all (it has vertices and a known style).
  static bool Drawable(const UserMark* mark);

  void DrawMark(SymbolRenderer& painter, const UserMark& mark, const ViewTransform& transform,
                const Viewport& viewport, const RectI& world);
  void DrawCircle(SymbolRenderer& painter, const UserMark& mark, const Viewport& viewport);
  // The alarm outline of a warning mark a ship is near, over the points DrawMark projected.
  void DrawWarning(Canvas& canvas, const UserMark& mark, const ViewTransform& transform, int32_t projected);

  int32_t projected_ = 0;  // how many of screenPoints_ the last DrawMark filled

  std::vector<PointI> screenPoints_;  // reused from mark to mark
  std::vector<int32_t> arc_;
  // The alarm outlines of the last frame, one per mark drawn; valid when that draw went through
  // every mark.
  std::vector<bool> warnings_;
  bool warningsValid_ = false;
  std::vector<bool> probe_;
};

}  // namespace Vantir
