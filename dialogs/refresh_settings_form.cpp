// The refresh settings form: its rows, the field check and drawing, and the save.
#include "dialogs/refresh_settings_form.h"

#include <string>

#include "app/app_config.h"
#include "foundation/sqlite_base.h"
#include "render/canvas/canvas.h"
#include "ui/forms/dialog_frame.h"
#include "ui/host/edit_view.h"
#include "ui/widgets/form_text_view.h"
#include "ui/widgets/form_title.h"
#include "ui/forms/number_text.h"
#include "ui/widgets/standard_toast.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {

namespace {

// Builds a small dialog that edits two whole numbers of the application configuration and writes
// them back on confirmation. The constructor makes each row with BuildRow and then BuildField,
// whose views are anchored to one another by id. Each field's change handler keeps an invalid flag
// in the form; the field's drawing reads that flag for its tint, and Save reads it before parsing
// the texts again. Save goes from the config database to the configuration in memory, then to
// OnSaved, and pops the form last.
constexpr float kRefreshFormWidthMm = 60;
constexpr float kRefreshFormHeightMm = 40;
constexpr float kRefreshFormRowMm = 6;
constexpr float kRowGapMm = 3;
constexpr float kFieldWidthMm = 21;
constexpr float kFieldFrameMm = 0.2f;
constexpr Color kLabelColor{200, 200, 200, 200};
constexpr Color kFieldFrame{255, 255, 255, 232};
constexpr Color kInvalidTint{128, 0, 0, 128};

constexpr const char* kInvalidText = "时长设置错误";
constexpr const char* kNegativeHours = "查询时长不能为负值";
constexpr const char* kNegativeMinutes = "刷新时长不能为负值";
constexpr const char* kRefreshWriteFailed = "刷新设置保存失败";

TextView* MakeLabel(int32_t id, const std::string& text) {
  auto* label = new TextView(id);
  label->Text = text;
  label->TextColor = kLabelColor;
  label->HAlign = 0;
  return label;
}

// Puts the view's top on the top of `topId` with the common row height, so that label, field and
// unit stand on one line.
void AnchorRow(uiView* v, int32_t topId) {
  v->SetYAnchor1(PointAnchor(0, LayoutRef(topId, 0)));
  v->SetYSize(SizeAnchor(LayoutLength::Mm(kRefreshFormRowMm)));
}

// The field's text is a number the form takes: a whole number that fits an int32.
bool IsValidDuration(const std::string& text) {
  // Only the outcome counts here; Save parses the text again to get the number.
  int32_t ignored = 0;
  return ParseWholeNumber(text, &ignored);
}

}  // namespace

ServerForm::ServerForm() : uiForm(kViewId) {
  PlaceDialog(this, kRefreshFormWidthMm, kRefreshFormHeightMm);
  Pack().Root()->onDraw = [](uiView* v, Canvas* canvas) { FillDialogBody(v, canvas); };

  AddClosableTitle(Pack(), "刷新设置", [this] { Close(); });

  const AppConfig& config = GetAppConfig();
  BuildRow(kHoursLabelId, kHoursEditId, kHoursUnitId, kFormTitleId, "  查询时长", "小时");
  HoursEdit = BuildField(kHoursEditId, kHoursLabelId, config.queryHour, &HoursInvalid, "单位：小时");
  // The hours field has the top and height of its label, so hanging this row under the field
  // leaves the same 3 mm gap as hanging it under the label.
  BuildRow(kMinutesLabelId, kMinutesEditId, kMinutesUnitId, kHoursEditId, "  刷新间隔", "分钟");
  MinutesEdit = BuildField(kMinutesEditId, kMinutesLabelId, config.refreshTime, &MinutesInvalid, "时间间隔");
  BuildButtons();
}

ServerForm::~ServerForm() { OnSaved = nullptr; }

// A label at the left (to 0.3 of the width), 3 mm under the view `aboveId`, and the unit after the
// field that BuildField puts beside the label.
void ServerForm::BuildRow(int32_t labelId, int32_t editId, int32_t unitId, int32_t aboveId, const char* label,
                          const char* unit) {
  TextView* l = MakeLabel(labelId, label);
  l->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0)));
  // Across the 60 mm form the label ends at 18 mm, the 21 mm field runs from there to 39 mm, and
  // the unit takes 39.5 to 55 mm.
  l->SetXAnchor2(PointAnchor(1, LayoutRef(0, 0.3f)));
  l->SetYAnchor1(PointAnchor(0, LayoutRef(aboveId, 1), LayoutLength::Mm(kRowGapMm)));
  l->SetYSize(SizeAnchor(LayoutLength::Mm(kRefreshFormRowMm)));
  Pack().AddView(l);

  TextView* u = MakeLabel(unitId, unit);
  // The unit is anchored to a field that BuildField adds only afterwards, so each BuildRow call
  // needs a BuildField call with the same `editId`.
  u->SetXAnchor1(PointAnchor(0, LayoutRef(editId, 1), LayoutLength::Mm(0.5f)));
  u->SetXAnchor2(PointAnchor(1, LayoutRef(0, 1), LayoutLength::Mm(-5)));
  AnchorRow(u, labelId);
  Pack().AddView(u);
}

uiEditView* ServerForm::BuildField(int32_t id, int32_t labelId, int32_t value, bool* invalid,
                                   const char* placeholder) {
  auto* field = new uiEditView(id);
  field->SetXAnchor1(PointAnchor(0, LayoutRef(labelId, 1)));
  field->SetXSize(SizeAnchor(LayoutLength::Mm(kFieldWidthMm)));
  AnchorRow(field, labelId);
  StyleDialogField(field);
  Pack().AddView(field);
  // The value goes in before the check is installed: both flags start false.
  field->SetText(std::to_string(value));
  // The handler writes through a pointer to a flag of the form, so the field must not outlive the
  // form.
  field->onTextChanged = [invalid](uiEditView* f) {
    *invalid = false;
    // Clearing the field leads to a nested run with "0", which is not empty and parses, so the
    // flag ends up false and the outer run has nothing left to check.
    if (f->Text().empty()) {
      // The "0" stands selected, so that what the operator types next replaces it.
      f->SetText("0");  // runs this check again with "0"
      f->SelectAll();
      return;
    }
    *invalid = !IsValidDuration(f->Text());
  };
  // Copied into a string so that the drawing closure owns its text and does not depend on the
  // caller's pointer.
  const std::string hint = placeholder;
  field->onDraw = [invalid, hint](uiView* v, Canvas* canvas) {
    auto* f = static_cast<uiEditView*>(v);
    const RectF r = f->Frame();
    if (r.Width() <= 0 || r.Height() <= 0) return;
    if (!f->IsEditing()) {
      const uiWindow* w = f->GetWindow();
      // The width is set in millimetres and divided by the window's unit scale; a field without a
      // window falls back to the default scale.
      canvas->SetStrokeWidth(kFieldFrameMm / (w ? w->GetUnitScale() : kDefaultUnitScale));
      canvas->SetStrokeColor(kFieldFrame);
      // The tint goes in before the stroke, so the frame stays visible on top of it.
      if (*invalid) {
        canvas->SetFillColor(kInvalidTint);
        canvas->DrawRect(r, Canvas::DrawMode::kFill);
      }
      canvas->DrawRect(r, Canvas::DrawMode::kStroke);
    }
    DrawDialogFieldText(canvas, f, hint);
  };
  return field;
}

void ServerForm::BuildButtons() {
  // Cancel comes first because the confirm button is placed to the left of it by id.
  TextView* cancel = MakeDialogButton(kCancelId, "取消");
  PlaceBottomRightButton(cancel, 3);
  cancel->onClick = [this](uiView*, float, float) { Close(); };
  Pack().AddView(cancel);

  TextView* ok = MakeDialogButton(kOkId, "确定");
  PlaceLeftOfButton(ok, kCancelId);
  ok->onDoubleClick = [](uiView*, float, float) {};
  ok->onClick = [this](uiView*, float, float) { Save(); };
  Pack().AddView(ok);
}

void ServerForm::Save() {
  uiWindow* window = GetWindow();
  if (!window) return;
  int32_t hours = 0, minutes = 0;
  // The flags follow only text changes made after the fields were built, so the texts are parsed
  // here in any case, which also yields the two values.
  if (HoursInvalid || MinutesInvalid || !ParseWholeNumber(HoursEdit->Text(), &hours) ||
      !ParseWholeNumber(MinutesEdit->Text(), &minutes)) {
    ShowStandardToast(window, kInvalidText);
    return;
  }
  // Hours are checked before minutes, so when both are negative only the hours message appears.
  if (hours < 0) {
    ShowStandardToast(window, kNegativeHours);
    return;
  }
  if (minutes < 0) {
    ShowStandardToast(window, kNegativeMinutes);
    return;
  }
  SqliteBase& db = GetConfigDb();
  // With the database closed the writes are skipped; the values still change in memory and the
  // form closes.
  if (db.IsOpen()) {
    AppConfig& config = GetAppConfig();
    // Both values or neither: a refused second write takes the first one back.
    if (!db.SetConfigInt(ConfigKey::kRefreshTime, minutes)) {
      ShowStandardToast(window, kRefreshWriteFailed);
      return;
    }
    if (!db.SetConfigInt(ConfigKey::kQueryHour, hours)) {
      // The configuration in memory still holds the old interval at this point. With 5 stored, 10
      // entered and the hours refused, 5 is written back.
      db.SetConfigInt(ConfigKey::kRefreshTime, config.refreshTime);
      ShowStandardToast(window, kRefreshWriteFailed);
      return;
    }
  }
  AppConfig& config = GetAppConfig();
  config.queryHour = hours;
  config.refreshTime = minutes;
  // OnSaved runs while the form still exists and finds the new values already in the
  // configuration.
  if (OnSaved) OnSaved();
  window->PopForm();  // deletes this form
}

void ServerForm::Close() {
  if (uiWindow* window = GetWindow()) window->PopForm();
}

}  // namespace Vantir::UI
