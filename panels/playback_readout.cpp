// The playback ship readout: texts from the own-ship accessors and the draw handlers that show them.
#include "panels/playback_readout.h"

#include <cstdio>
#include <utility>

#include "app/app_facade.h"
#include "render/canvas/canvas.h"
#include "ui/widgets/form_text_view.h"
#include "ui/widgets/ui_palette.h"

namespace Vantir::UI {
namespace {

// GpsVector fields.
enum GpsField : size_t { kAge = 0, kSog = 3, kCog = 4, kHdg = 5, kRot = 6, kSource = 7, kGpsFields = 8 };

constexpr int32_t kMaxAngle = 35900;     // hundredths of a degree; above: not available
constexpr int32_t kMaxSpeed = 52576;     // mm/s; above: not available
constexpr int32_t kMaxTurn = 6500;       // raw rate of turn, either sign
// 1,852,000 mm make a nautical mile and 3,600 s an hour, so the limit kMaxSpeed, 52576 mm/s, comes
// out as 102.2 knots.
constexpr double kMmPerSecondToKnots = 3600.0 / 1852000.0;
constexpr char kPlaybackReadoutDegree[] = "°";
constexpr char kKnots[] = "节";
constexpr char kNoValue[] = "---";
constexpr char kNoTurn[] = "-.-";
constexpr char kPlaybackReadoutFontName[] = "Consolas";
constexpr float kDimensionsFontScale = 0.5f;

std::string Fixed1(double v) {
  char text[48];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

// Degrees with one decimal, at least four characters, zero-padded: 05.0, 123.4.
std::string Angle(int32_t hundredths) {
  // The width 4 counts the point and the decimal: 500 hundredths give "05.0", 12340 give "123.4".
  char text[48];
  std::snprintf(text, sizeof text, "%04.1f", hundredths / 100.0);
  return text;
}

// Values other than 1 and 2 share the dashes, among them the 0 that FillHeadingTurn passes when
// its vector has the wrong length.
const char* SourceTag(int32_t source) {
  switch (source) {
    case 1:
      return "(AIS)";
    case 2:
      return "(GPS)";
    default:
      return "(---)";
  }
}

// Centres the whole text by its measured width, then draws it piece by piece from that left edge,
// because each piece needs its own colour. The font has to be set before the first measurement,
// since both the centring and the steps between pieces depend on it.
void DrawDimensionPieces(TextView* label, Canvas* canvas) {
  const RectF r = label->GetFrameRect();
  const std::string text = OwnShipDimensionsText();
  canvas->SetFont(kPlaybackReadoutFontName, kDimensionsFontScale * r.Height(), Canvas::FontStyle{.bold = true});
  // A text 120 wide in a frame 200 wide starts 40 to the right of the frame's left edge.
  float x = r.left + (r.Width() - canvas->MeasureText(0, 0, text).Width()) / 2;
  const std::vector<std::string> pieces = DimensionPieces(text);
  for (size_t i = 0; i < pieces.size(); ++i) {
    // Relies on the order DimensionPieces keeps: values at even indices, separators at odd ones.
    canvas->SetTextColor(i % 2 == 0 ? UiPalette::white : UiPalette::lightGray);
    canvas->DrawAlignedText(pieces[i], RectF{x, r.top, r.right, r.bottom},
                            Canvas::LabelStyle{.align = Canvas::TextAlign::kLeading,
                                               .vAlign = Canvas::TextVAlign::kCentre});
    x += canvas->MeasureText(0, 0, pieces[i]).Width();
  }
}

// Wraps the view's draw handler: `fill` runs first, then the handler it replaced.
template <typename View, typename Fill>
void DrawAfter(View* view, Fill fill) {
  // Copied before the assignment below overwrites it. Installing twice therefore chains the
  // handlers, the newest fill running first.
  uiDrawHandler replaced = view->onDraw;
  view->onDraw = [view, fill = std::move(fill), replaced = std::move(replaced)](uiView* v, Canvas* canvas) {
    fill(view, canvas);
    if (replaced) replaced(v, canvas);
  };
}

}  // namespace

// 1805, 302 and 10500 give "180.5 x 30.2 / 10.5". DimensionPieces searches for the " x" and " /"
// written here, so the format and that search must change together.
std::string FormatDimensions(int32_t lengthDm, int32_t widthDm, int32_t draughtMm) {
  char text[96];
  std::snprintf(text, sizeof text, "%.1f x %.1f / %.1f", lengthDm / 10.0, widthDm / 10.0, draughtMm / 1000.0);
  return text;
}

std::string OwnShipDimensionsText() {
  std::vector<int32_t> dims;
  OwnShipDimensions(&dims);
  // A length or width absent from the vector counts as 0 and shows as "0.0".
  return FormatDimensions(dims.size() > 0 ? dims[0] : 0, dims.size() > 1 ? dims[1] : 0, OwnShipDraught());
}

// In "180.5 x 30.2 / 10.5" cross is 5 and slash is 12, so the middle value is the five characters
// from index 7, " 30.2". The pieces joined together give the text back unchanged; blanks stay with
// the piece they precede.
std::vector<std::string> DimensionPieces(const std::string& text) {
  const size_t cross = text.find(" x");
  if (cross == std::string::npos) return {text};
  const size_t slash = text.find(" /", cross + 2);
  if (slash == std::string::npos) return {text.substr(0, cross), " x", text.substr(cross + 2)};
  return {text.substr(0, cross), " x", text.substr(cross + 2, slash - cross - 2), " /", text.substr(slash + 2)};
}

std::string ShipNameText(const std::string& name) { return name.empty() ? kNoValue : name; }

void FillHeadingTurn(const std::vector<int32_t>& gps, ParallelView& view) {
  // Guards every index below: a vector of another length is never read, and a number just past the
  // limit stands in for each value so that the ordinary range test picks the dashes.
  const bool valid = gps.size() == kGpsFields;
  view.left.title = std::string("HDG") + SourceTag(valid ? gps[kSource] : 0);
  const int32_t hdg = valid ? gps[kHdg] : kMaxAngle + 1;
  view.left.value = hdg <= kMaxAngle ? Angle(hdg) : kNoValue;
  // The degree sign goes away together with the value, whereas FillCourseSpeed keeps its units
  // beside the dashes.
  view.left.unit = hdg <= kMaxAngle ? kPlaybackReadoutDegree : "";

  view.right.arrow = true;
  // This tag depends on the age entry, with -1 giving dashes, and not on the source entry that the
  // HDG tag uses.
  view.right.title = std::string("ROT") + (valid && gps[kAge] != -1 ? "(AIS)" : "(---)");
  const int32_t rot = valid ? gps[kRot] : kMaxTurn + 1;
  // A raw 50 shows as "30.0" and the limits of 6500 either way as 3900.0 with their sign.
  view.right.value = rot >= -kMaxTurn && rot <= kMaxTurn ? Fixed1(rot * 60 / 100.0) : kNoTurn;
  view.right.unit.clear();
}

void FillCourseSpeed(const std::vector<int32_t>& gps, ParallelView& view) {
  const bool valid = gps.size() == kGpsFields;
  view.left.title = "COG";
  const int32_t cog = valid ? gps[kCog] : kMaxAngle + 1;
  view.left.value = cog >= 0 && cog <= kMaxAngle ? Angle(cog) : kNoValue;
  view.left.unitPlacement = ParallelView::kUnitTop;
  view.left.unit = kPlaybackReadoutDegree;

  view.right.title = "SOG";
  const int32_t sog = valid ? gps[kSog] : kMaxSpeed + 1;
  // 5144 mm/s shows as "10.0"; a negative speed gets the dashes, as a negative course does above.
  view.right.value = sog >= 0 && sog <= kMaxSpeed ? Fixed1(sog * kMmPerSecondToKnots) : kNoValue;
  view.right.unitPlacement = ParallelView::kUnitBottom;
  view.right.unit = kKnots;
}

void InstallSeparatorDraw(uiView* separator) {
  // Assigned directly and not through DrawAfter, so a handler the view had before no longer runs.
  separator->onDraw = [](uiView* v, Canvas* canvas) {
    const RectF r = v->GetFrameRect();
    if (r.Width() <= 0 || r.Height() <= 0) return;
    canvas->SetStrokeWidth(1);
    canvas->SetStrokeColor(UiPalette::lightGray);
    canvas->DrawLine(r.left, r.bottom, r.right, r.bottom);
  };
}

void InstallShipNameDraw(TextView* label) {
  // Only sets the colour and the text; the drawing is left to the replaced handler, which is why
  // the fill has to run first.
  DrawAfter(label, [](TextView* l, Canvas*) {
    l->TextColor = UiPalette::white;
    l->Text = ShipNameText(OwnShipName());
  });
}

void InstallDimensionsDraw(TextView* label) {
  DrawAfter(label, [](TextView* l, Canvas* canvas) {
    l->TextColor = UiPalette::white;
    // The pieces are drawn here in the fill itself, and the label's Text is left untouched.
    DrawDimensionPieces(l, canvas);
  });
}

void InstallHeadingTurnDraw(ParallelView* readout) {
  DrawAfter(readout, [](ParallelView* v, Canvas*) {
    // A fresh local vector for each repaint: if the accessor leaves it empty, the readout falls
    // back to dashes and does not keep old values.
    std::vector<int32_t> gps;
    GpsVector(&gps);
    FillHeadingTurn(gps, *v);
  });
}

void InstallCourseSpeedDraw(ParallelView* readout) {
  DrawAfter(readout, [](ParallelView* v, Canvas*) {
    std::vector<int32_t> gps;
    GpsVector(&gps);
    FillCourseSpeed(gps, *v);
  });
}

}  // namespace Vantir::UI
