// Joining the user marks and the corrections to the program.
#include "marks/marks_startup.h"

#include <memory>

#include "app/engine_lifecycle.h"
#include "app/map_layers.h"
#include "chartdata/chart_data_hooks.h"
#include "chartdata/correction_list.h"
#include "marks/edited_object_layer.h"
#include "marks/mark_edit_input.h"
#include "marks/plot_list.h"
#include "marks/selected_marks_layer.h"
#include "marks/user_mark_layer.h"
#include "marks/user_mark_store.h"
#include "presentation/mark_styles.h"
#include "render/frame/chart.h"
#include "render/overlays/correction_layer.h"

namespace Vantir {
namespace {

// Hooks the marks and corrections into the chart and the engine. RegisterUserMarks hands over
// layer factories, the source of the selection and the input handlers, and passes StartMarks and
// StopMarks on as the engine's steps. The corrections list is filled at start, emptied or refilled
// by the file callbacks while running, and cleared at stop.
void RedrawMainChart() { MainChart().Invalidate(false); }

void StartMarks() {
  // The catalogues are read by the render thread's layers, so they are filled before it starts.
  LoadEmbeddedMarkStyles();
  // The first callback leaves the list empty, the second refills it from scratch. Both redraw, or
  // the chart would keep showing the old corrections.
  RegisterDataFileCallbacks(
      "correct.lst",
      [] {
        CorrectionList::Instance().Clear();
        RedrawMainChart();
      },
      [] {
        CorrectionList::Instance().Clear();
        CorrectionList::Instance().Reload();
        RedrawMainChart();
      });
  CorrectionList::Instance().Reload();
  UserMarkStore::Instance().Open(true);
}

void StopMarks() {
  // The callbacks are replaced by null before the lists are emptied, so that a later file event
  // cannot refill the corrections.
  RegisterDataFileCallbacks("correct.lst", nullptr, nullptr);
  CorrectionList::Instance().Clear();
  UserMarkStore::Instance().Clear();
}

}  // namespace

void RegisterUserMarks() {
  RegisterMapLayer(MapLayerSlot::kCorrections, [] { return std::make_shared<CORLyr>(); });
  RegisterMapLayer(MapLayerSlot::kUserMarks, [] { return std::make_shared<UserMarkLayer>(); });
  RegisterMapLayer(MapLayerSlot::kEditedMark, [] { return std::make_shared<OP::CObjLyr>(); });
  RegisterMapLayer(MapLayerSlot::kSelectObject, [] { return std::make_shared<OP::SelectObjectLyr>(); });
  // Passes the function, not its result: each call looks up the plot list afresh, so this can be
  // registered before the main window exists.
  SetSelectedMarksSource(UI::MainWindowPlotSelection);
  RegisterEngineExtension(StartMarks, StopMarks);
  RegisterMarkEditingHooks();
}

}  // namespace Vantir
