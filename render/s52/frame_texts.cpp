// The texts of one cell in the per-frame pass: built from the feature's attributes and drawn in
// place, or placed against the frame's declutter plane (texts collected later are placed first).
#include <string>

#include "chartdata/cell_file.h"
#include "chartdata/feature_record.h"
#include "presentation/display_settings.h"
#include "render/s52/chart_drawing_state.h"
#include "render/s52/chart_texts.h"
#include "render/s52/feature_text.h"
#include "render/s52/s57_draw_frame.h"

namespace Vantir {

void S57DrawC::DrawTexts(Plane& plane) {
  if (!currentCell) return;
  const bool declutter = DisplaySettings::Instance().declutterText;
  const RectI view = DrawingState().viewRect;
  int32_t lastKey = 0;
  const size_t n = texts.size();
  for (size_t k = 0; k < n; ++k) {
    const TextItem& item = texts[declutter ? n - 1 - k : k];
    if (item.featureKey <= 0 || !item.instruction) continue;
    if (item.instruction->type != kInstTX && item.instruction->type != kInstTE) continue;
    if (item.featureKey != lastKey) {
      if (!FeatureRecord::Current().Load(currentCell->File(), uint32_t(item.featureKey))) {
        lastKey = 0;
        continue;
      }
      lastKey = item.featureKey;
    }
    const std::string text = FeatureText(*item.instruction);
    if (text.empty()) continue;
    if (declutter) {
      DrawDeclutteredText(text, item.x, item.y, *item.instruction, plane, view);
    } else {
      DrawPlainText(text, item.x, item.y, *item.instruction);
    }
  }
}

}  // namespace Vantir
