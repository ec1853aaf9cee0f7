// UI::ParallelView: two readouts side by side (course and speed, heading and rate of turn in the
// single-ship playback), each a small title over a large value with an optional unit after it. A
// readout with its arrow on shows its value with one decimal and its sign as a direction arrow in
// its own half: right (green) above 0, left (red) below 0, none at 0. The owner writes the fields
// directly and repaints. UI thread only; owned by its pack.
#pragma once

#include <climits>
#include <cstdint>
#include <string>

#include "ui/core/ui_view.h"

namespace Vantir::UI {

class ParallelView : public uiView {
 public:
  // Where a unit sits in the box beside its value.
  enum UnitPlacement : int32_t { kUnitTop = 0, kUnitCentre = 1, kUnitBottom = 2 };

  struct Readout {
    std::string title = "---";   // UTF-8
    std::string value = "--.--";
    std::string unit;
    int32_t unitPlacement = kUnitCentre;
    bool arrow = false;  // show the value's sign as an arrow
  };

  explicit ParallelView(int32_t kind, int32_t id = INT_MAX);
  ~ParallelView() override;

  int32_t ReadoutKind() const { return kind_; }

  Readout left;
  Readout right;
  bool background = true;  // fill the view
  bool separator = true;   // vertical line between the readouts
  float titleFontFactor = 0.6f;
  float valueFontFactor = 0.4f;

  // The value as a readout with its arrow shows it: "0.0" for a number within 1e-6 of 0, else the
  // number with one decimal and its sign; a text that is not a number stays as it is (no arrow).
  // `number` receives the value when it is one.
  static std::string SignedValueText(const std::string& value, double* number);

 private:
  void Draw(Canvas* canvas) const;
  void DrawReadout(Canvas* canvas, const Readout& readout, const RectF& half) const;
  void DrawArrow(Canvas* canvas, double value, const RectF& half) const;

  int32_t kind_;
};

}  // namespace Vantir::UI
