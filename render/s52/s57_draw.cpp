// The S-52 pass collector: clearing, the display filter, the date and suppression checks of a
// feature, and the obstruction and wreck item builders.
#include "render/s52/s57_draw.h"

#include "chartdata/cell_file.h"
#include "chartdata/cell_geometry.h"
#include "chartdata/feature_links.h"
#include "chartdata/feature_record.h"
#include "presentation/csp_feature.h"
#include "presentation/display_settings.h"
#include "presentation/instruction.h"
#include "presentation/style_record.h"
#include "render/geometry/view_transform.h"

namespace Vantir {

// The derived part is already gone when this runs, so the call is bound to this class's own Clear.
S57Draw::~S57Draw() { S57Draw::Clear(); }

void S57Draw::Clear() {
  areaItems.clear();
  lineItems.clear();
  // Edge entries point at instruction lists, so they are dropped before CspDrawer::Clear destroys
  // the interned ones.
  ClearEdges();
  pointItems.clear();
  CspDrawer::Clear();
  currentCell = nullptr;
}

// Lines have a single style and ignore both settings. A result below 1 means no style, as for
// primitive 0 or 4, and CollectCell skips the record.
int32_t S57Draw::StyleReference(const IndexRecord& record, const DisplaySettings& settings) {
  switch (record.primitive) {
    case 1: return settings.simplifiedPoints ? record.style1 : record.style2;
    case 2: return record.style1;
    case 3: return settings.symbolizedBoundaries ? record.style1 : record.style2;
    default: return 0;
  }
}

bool S57Draw::IsStyleDisplayed(const IndexRecord& record, const StyleRecord& style) const {
  return IsFeatureDisplayed(style.displayCategory, record.scaleMinimum, style.viewingGroup);
}

// loaded works in both directions: a caller that already holds the record passes true, and one
// that passes false learns whether the record was read and can then use it without a second load.
bool S57Draw::IsDateHidden(uint32_t featureKey, bool& loaded) {
  if (!loaded) {
    if (!currentCell || !FeatureRecord::Current().Load(currentCell->File(), featureKey)) return true;
    loaded = true;
  }
  const int64_t date = DisplaySettings::Instance().displayDate;
  // A negative display date means now; 0 is a real date, the start of 1970.
  return DateLimitsHide(FeatureRecord::Current(), date >= 0 ? std::time_t(date) : std::time(nullptr));
}

// The record is read only for a feature flagged as dated while dates are respected, so loaded may
// still be false on return. The suppression key is separate because lines and areas are suppressed
// by their geometry offset, while their record lies at another one.
bool S57Draw::IsFeatureHidden(uint8_t primitive, uint8_t flags, uint32_t suppressionKey, uint32_t featureKey,
                              bool& loaded) {
  if (!DisplaySettings::Instance().ignoreDates && (flags & kFeatureDated) && IsDateHidden(featureKey, loaded)) {
    return true;
  }
  const FeatureSuppressionSets* sets = currentCell ? currentCell->Suppression() : nullptr;
  return sets && sets->SuppressesFeature(primitive, int32_t(suppressionKey));
}

// The procedures are handed neither the record nor the point flags, so both must be current before
// the call. The item is stored with the context's priority, which starts as the style's and is
// read back after the procedure has run.
void S57Draw::AddPointObstruction(FeatureIterator& it, int32_t objectCode, bool obstruction, const StyleRecord& style,
                                  int32_t scaleMinimum) {
  if (!currentCell) return;
  const PointEntry p = it.CurrentPoint();
  int32_t x = 0, y = 0;
  PassViewTransform().WorldToScreenI(p.x, p.y, &x, &y);
  if (!FeatureRecord::Current().Load(currentCell->File(), p.recordOffset)) return;
  bool loaded = true;
  if (IsFeatureHidden(1, p.flags, p.recordOffset, p.recordOffset, loaded)) return;
  SetCurrentPointFlags(p.flags);
  ProcedureContext context{style.displayPriority, style.displayCategory, style.viewingGroup, scaleMinimum, {}};
  const bool made = obstruction ? ApplyObstrn(objectCode, 1, context) : ApplyWrecks(1, context);
  if (made && !context.output.empty()) {
    pointItems.push_back(std::make_unique<DrawItemP>(x, y, std::move(context.output), context.priority));
  }
}

void S57Draw::AddLineObstruction(FeatureIterator& it, int32_t objectCode, const StyleRecord& style,
                                 int32_t scaleMinimum) {
  if (!currentCell) return;
  const LineEntry e = it.CurrentLine();
  LineData& line = CurrentLineData();
  if (!line.Read(currentCell->File(), e.geometryOffset, e.geometrySize)) return;
  // The feature record starts where its geometry ends: geometry at 1000 with 240 bytes gives key
  // 1240.
  const uint32_t key = e.geometryOffset + uint32_t(e.geometrySize);
  if (!FeatureRecord::Current().Load(currentCell->File(), key)) return;
  bool loaded = true;
  if (IsFeatureHidden(2, line.FeatureFlags(), e.geometryOffset, key, loaded)) return;
  ProcedureContext context{style.displayPriority, style.displayCategory, style.viewingGroup, scaleMinimum, {}};
  ApplyObstrn(objectCode, 2, context);  // records its line work itself
}

void S57Draw::AddAreaObstruction(FeatureIterator& it, int32_t objectCode, bool obstruction, const StyleRecord& style,
                                 int32_t scaleMinimum) {
  if (!currentCell) return;
  const LineEntry e = it.CurrentLine();
  AreaData& area = CurrentAreaData();
  if (!area.Read(currentCell->File(), e.geometryOffset, e.geometrySize)) return;
  const uint32_t key = e.geometryOffset + uint32_t(e.geometrySize);
  if (!FeatureRecord::Current().Load(currentCell->File(), key)) return;
  bool loaded = true;
  if (IsFeatureHidden(3, area.FeatureFlags(), e.geometryOffset, key, loaded)) return;
  ProcedureContext context{style.displayPriority, style.displayCategory, style.viewingGroup, scaleMinimum, {}};
  const bool made = obstruction ? ApplyObstrn(objectCode, 3, context) : ApplyWrecks(3, context);
  if (made && !context.output.empty()) {
    // Only the geometry's offset and size are kept; DrawAreaItems reads the area again when it
    // needs the label point.
    areaItems.push_back(
        std::make_unique<DrawItemA>(e.geometryOffset, e.geometrySize, std::move(context.output), context.priority));
  }
}

}  // namespace Vantir
