// The two columns of the ship information form: ShipStaGroup shows the focused ship's static data
// (lines of ShipStaticInfoLines with a unit), ShipDynGroup its motion values (OwnShipVector). Each
// row is a label and a value view, 8 mm high, stacked below the row added last; the values are
// asked of the target store again at every repaint, the groups keep none of them.
// UI thread only; the rows belong to the pack of the group.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <string>

#include "ui/core/ui_view.h"

namespace Vantir::UI {

// Indices of the static text lines (ShipStaticInfoLines) the form shows.
enum StaticLine : int32_t {
  kLineMmsi = 0, kLineLength = 1, kLineBeam = 2, kLineDraught = 3, kLineImo = 4, kLineShipType = 5,
  kLineCallSign = 9
};
// Indices of the motion values (OwnShipVector) the form shows.
enum MotionValue : int32_t {
  kValueAge = 0, kValueLongitude = 1, kValueLatitude = 2, kValueSpeed = 3, kValueCourse = 4, kValueHeading = 5,
  kValueNavStatus = 7
};

// The text of a static row: the line ("---" when empty), a blank and the unit.
std::string StaticValueText(const std::string& line, const std::string& unit);
// The text of a motion row for the raw value (heading, speed, course, latitude, longitude, age,
// navigational status); empty for any other index.
std::string MotionValueText(int32_t index, int32_t value);

// The value view of a row: its text is asked for again at every drawing (empty: nothing drawn).
class ShipValueView : public uiView {
 public:
  explicit ShipValueView(std::function<std::string()> text);
  ~ShipValueView() override;

  std::string Text() const { return text_(); }

 private:
  std::function<std::string()> text_;
};

class ShipStaGroup : public uiGroup {
 public:
  ShipStaGroup() = default;
  ~ShipStaGroup() override;

  // Adds a row showing static line `line` followed by `unit` (UTF-8, may be empty).
  void AddRow(const std::string& label, int32_t line, const std::string& unit);

  int32_t LastRowId = INT_MAX;  // label view of the row added last; INT_MAX before the first
};

class ShipDynGroup : public uiGroup {
 public:
  ShipDynGroup() = default;
  ~ShipDynGroup() override;

  // Adds a row showing motion value `index`.
  void AddRow(const std::string& label, int32_t index);

  int32_t LastRowId = INT_MAX;
};

}  // namespace Vantir::UI
