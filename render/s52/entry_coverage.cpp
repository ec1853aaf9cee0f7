// Coverage rings of catalogue entries in screen pixels.
#include "render/s52/entry_coverage.h"

#include "chartdata/cell_catalog.h"
#include "chartdata/cell_file.h"
#include "chartdata/source_cache.h"
#include "foundation/shape.h"
#include "render/thread/render_thread.h"
#include "render/s52/screen_geometry.h"

namespace Vantir {

// Fetches the coverage rings of a catalogue entry, projects them to screen pixels and hands them
// to the sink. A cell delivers ring sets one by one through a callback, while a store loads its
// coverage into the scratch geometry in one go.
bool WalkEntryCoverage(const CellEntry& entry, const std::function<bool(GeometryI& rings)>& sink) {
  CellCatalog& catalog = CellCatalog::Instance();
  if (entry.type == 0) {
    VTCFile* cell = catalog.OpenCell(entry);
    if (!cell) return false;
    cell->CollectCoverage(
        [&](GeometryI& rings) {
          if (rings.PointCount() > 0) {
            ProjectScratchGeometry();
            // Points are counted again because projection may leave none; a false from the sink
            // ends the walk.
            if (rings.PointCount() > 0 && !sink(rings)) return false;
          }
          return !RenderThread::IsInterrupted();
        },
        [] { return RenderThread::IsInterrupted(); });
    // True means only that the cell was opened: the sink or an interruption may have cut the walk
    // short.
    return true;
  }
  if (entry.type == 1) {
    DataSource* source = OpenChartSource(catalog, entry);
    if (!source) return false;
    if (source->ReadCoverage() && ScratchGeometry().PointCount() > 0) {
      ProjectScratchGeometry();
      if (ScratchGeometry().PointCount() > 0) sink(ScratchGeometry());
    }
    return true;
  }
  return true;
}

}  // namespace Vantir
