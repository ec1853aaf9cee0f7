// UI::RangeGroup: a numeric range typed as two one-line fields side by side, the minimum on the
// left and the maximum on the right, with a short dash between them; each of the three takes a
// third of the group's width. Every change of a field's text re-checks it against the number rule
// (ui/forms/number_text.h): a field whose text is not a finite number is tinted dark red, and the owner
// asks HasInvalid before it takes the values. Both fields start disabled with the text "0"; the
// group knows nothing of units.
//
// An owner that keeps the limits as whole counts of a smaller unit says how many of them make one
// (SetStepsPerUnit): then a field is also marked when its number could not come back as typed
// from such a count, that is, when it has more decimal places than the count keeps or its count
// does not fit a signed 32-bit integer, and limits are shown at the places the count keeps.
//
// Calling order: construct, add to the owner's pack, Build once. UI thread only. The group's pack
// owns the fields and the dash; the field pointers live as long as the group.
#pragma once

#include <climits>
#include <cstdint>
#include <string>

#include "ui/core/ui_view.h"

namespace Vantir {
class uiEditView;
}

namespace Vantir::UI {

class RangeGroup : public uiGroup {
 public:
  explicit RangeGroup(int32_t id = INT_MAX);
  ~RangeGroup() override;

  // Creates the minimum field, the dash and the maximum field. False when they cannot be attached
  // (the group is in no pack, or it was built already).
  bool Build();

  // Lets the operator edit both fields, or not; the fields still draw and read either way.
  void SetEnabled(bool enabled);
  // Each limit is kept as the signed 32-bit count round(limit x stepsPerUnit), halves away from
  // zero; a count keeps the decimal places p with 10^p <= stepsPerUnit (10 steps: one place,
  // 514.4 steps: two). Re-checks both fields. 0 (the default): no such count.
  void SetStepsPerUnit(double stepsPerUnit);
  // Shows both limits in their shortest exact decimal form (12.7 stays 12.7, 500 is 500), rounded
  // to the places a count keeps when there is one; each write re-checks its field as typing does.
  // A limit that is not finite is shown as 0.
  void SetValues(double minimum, double maximum);
  // The leading decimal number of each field (ui/forms/number_text.h LeadingNumber): an empty field or
  // one that does not start with a number reads 0. The marks are not consulted.
  void GetValues(double& minimum, double& maximum) const;
  // Either field holds a text that is not a finite number.
  bool HasInvalid() const { return minInvalid_ || maxInvalid_; }

  uiEditView* MinEdit() const { return minEdit_; }
  uiEditView* MaxEdit() const { return maxEdit_; }
  bool MinInvalid() const { return minInvalid_; }
  bool MaxInvalid() const { return maxInvalid_; }

 private:
  uiEditView* MakeField(bool* invalid);
  void Check(const uiEditView* field, bool* invalid) const;
  void DrawDash(const uiView* dash, Canvas* canvas) const;

  uiEditView* minEdit_ = nullptr;
  uiEditView* maxEdit_ = nullptr;
  bool minInvalid_ = false;
  bool maxInvalid_ = false;
  double stepsPerUnit_ = 0;
};

// True when the text of a range field is refused: not empty and not a finite number, or, with
// stepsPerUnit above 0, a number that a count of those steps does not give back (see
// RangeGroup::SetStepsPerUnit).
bool IsRefusedRangeText(const std::string& text, double stepsPerUnit = 0);

}  // namespace Vantir::UI
