// Texts of spatial layer stores, drawn per frame over the tiles and decluttered together with the
// chart texts of the cells (the topmost layer's last rows are placed first).
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "chartdata/data_source.h"
#include "foundation/planar_geometry.h"
#include "foundation/shape.h"
#include "presentation/display_settings.h"
#include "presentation/instruction.h"
#include "presentation/presentation_library.h"
#include "presentation/text_format.h"
#include "render/s52/chart_drawing_state.h"
#include "render/s52/chart_texts.h"
#include "render/s52/coverage_mask.h"
#include "render/canvas/display_units.h"
#include "render/geometry/polygon_clipper.h"
#include "render/thread/render_thread.h"
#include "render/s52/screen_geometry.h"
#include "render/s52/source_drawing.h"
#include "render/geometry/view_transform.h"

namespace Vantir {

namespace {

// Finds the rows of a store that can carry a text and draws their texts straight onto the frame.
// Layers that may yield text are queried within the drawing state's query rectangle, and each row
// is labelled with its own style if that reads, otherwise with the layer's. A point is labelled at
// its position, a line at the middle of each part that is long enough, an area at one computed
// label point. Line and area rows go through the shared scratch geometry and clipper output, so
// one row must be finished before the next is projected.
bool Quoted(const std::string& s) { return s.size() > 1 && s.front() == '\'' && s.back() == '\''; }

// Tells whether a style has a TX or TE whose text group is switched on, so that rows without one
// skip projection. Both kinds are read through InstTX, which requires InstTE to keep deriving from
// it.
bool ActiveText(const InstructionList& list) {
  const DisplaySettings& settings = DisplaySettings::Instance();
  for (const auto& inst : list) {
    if (inst && (inst->type == kInstTX || inst->type == kInstTE) &&
        settings.IsTextGroupOn(static_cast<const InstTX&>(*inst).textGroup)) {
      return true;
    }
  }
  return false;
}

// The row's extent (line and area layers), from the box columns.
bool RowExtent(DataSourceCursor& cursor, RectI* extent) {
  if (cursor.BoxColumn() < 0 || !cursor.Statement()) return false;
  sqlite3_stmt* st = cursor.Statement();
  // The four columns hold left, right, top and bottom, while RectI takes left, top, right, bottom;
  // hence b + 2 is read before b + 1.
  const int b = cursor.BoxColumn();
  *extent = RectI{sqlite3_column_int(st, b), sqlite3_column_int(st, b + 2), sqlite3_column_int(st, b + 1),
                  sqlite3_column_int(st, b + 3)};
  return true;
}

// Projects the row's geometry of the kind and clips it to the window when the labels must stay in
// view and the row reaches out of the query rectangle; null when it does not decode as that kind.
const GeometryI* ProjectedRow(DataSourceCursor& cursor, uint8_t kind) {
  ShapeView shape;
  if (!cursor.ReadGeometry(&shape) || shape.kind != kind) return nullptr;
  RectI extent{0, 0, 0, 0};
  const bool hasExtent = RowExtent(cursor, &extent);
  ProjectShapeToScratch(shape);
  const GeometryI& g = ScratchGeometry();
  const RectI& q = DrawingState().queryRect;
  // Touching the border still counts as inside. Without box columns the row counts as reaching
  // out, so it is clipped.
  const bool inside = hasExtent && extent.left >= q.left && extent.top >= q.top && extent.right <= q.right &&
                      extent.bottom <= q.bottom;
  // The result refers to process-wide storage, here the scratch geometry and below the clipper's
  // output. It holds until the next projection or clip.
  if (!DisplaySettings::Instance().labelInViewOnly || inside) return &g;
  PolygonClipper& clipper = GetPolygonClipper();
  if (kind == kShapeLine) {
    if (g.PartCount() < 2) {
      clipper.ClipPolyline(g.Points(), g.PointCount());
    } else {
      clipper.ClipPolylineParts(g.Points(), g.PointCount(), g.PartSizes(), g.PartCount());
    }
  } else if (g.PartCount() < 2) {
    clipper.Clip(g.Points(), g.PointCount());
  } else {
    clipper.ClipRings(g.Points(), g.PointCount(), g.PartSizes(), g.PartCount());
  }
  return &clipper.output;
}

}  // namespace

// Builds one value per attribute, in the same order, and formats them with the instruction's text.
// An empty name still adds an empty value, so later values keep their positions: 'No', an empty
// name and a field name give No, an empty string and the field's text.
void FormatSourceText(const InstTE& te, DataSourceCursor& cursor, std::string& out) {
  std::vector<std::string> values;
  for (const std::string& name : te.attributes) {
    if (name.empty()) {
      values.emplace_back();
    } else if (Quoted(name)) {
      values.push_back(name.substr(1, name.size() - 2));
    } else {
      values.push_back(cursor.GetText(name));
    }
  }
  FormatChartText(te.text, values, out);
}

void DrawSourceText(int32_t x, int32_t y, DataSourceCursor& cursor, const InstructionList& list) {
  ChartDrawingState& state = DrawingState();
  // All texts of the list share this anchor, so one mask test settles the whole list.
  if (state.frameMask && state.frameMask->IsCovered(x, y)) return;
  const DisplaySettings& settings = DisplaySettings::Instance();
  for (const auto& inst : list) {
    if (!inst || (inst->type != kInstTX && inst->type != kInstTE)) continue;
    const auto& tx = static_cast<const InstTX&>(*inst);
    if (!settings.IsTextGroupOn(tx.textGroup)) continue;
    std::string text;
    if (inst->type == kInstTE) {
      FormatSourceText(static_cast<const InstTE&>(*inst), cursor, text);
    } else if (Quoted(tx.text)) {
      // A quoted text is a literal and loses its quotes; any other text names a field of the row.
      // A pair of quotes with nothing between gives an empty text, which is skipped below.
      text = tx.text.substr(1, tx.text.size() - 2);
    } else {
      text = cursor.GetText(tx.text);
    }
    if (text.empty()) continue;
    if (settings.declutterText) {
      DrawDeclutteredText(text, x, y, tx, state.framePlane, state.viewRect);
    } else {
      DrawPlainText(text, x, y, tx);
    }
  }
}

void DrawSourcePointLabel(DataSourceCursor& cursor, const InstructionList& list) {
  if (!cursor.Layer() || cursor.Layer()->Type() != 1 || cursor.GeometryColumn() < 0) return;
  sqlite3_stmt* st = cursor.Statement();
  int32_t x = 0, y = 0;
  // A point row keeps x and y in two neighbouring columns, so no shape has to be decoded.
  PassViewTransform().WorldToScreenI(sqlite3_column_int(st, cursor.GeometryColumn()),
                                     sqlite3_column_int(st, cursor.GeometryColumn() + 1), &x, &y);
  DrawSourceText(x, y, cursor, list);
}

void DrawSourceLineLabels(DataSourceCursor& cursor, const InstructionList& list) {
  const GeometryI* g = ProjectedRow(cursor, kShapeLine);
  if (!g) return;
  std::vector<std::pair<const PointI*, int32_t>> parts;
  // The parts are pointers with counts rather than copies, so the geometry must stay untouched
  // until the loop has ended.
  g->CollectPartsLongerThan(MinLabelPixels(), parts);
  for (const auto& [points, count] : parts) {
    const PointI p = PolylineMidpoint(points, count);
    DrawSourceText(p.x, p.y, cursor, list);
  }
}

void DrawSourceAreaLabel(DataSourceCursor& cursor, const InstructionList& list) {
  const GeometryI* g = ProjectedRow(cursor, kShapeArea);
  if (!g || g->PointCount() < 3) return;
  // Starting from the first point instead of zeros keeps the origin out of the box.
  RectI all{g->Points()[0].x, g->Points()[0].y, g->Points()[0].x, g->Points()[0].y};
  for (int32_t i = 1; i < g->PointCount(); ++i) {
    all.left = std::min(all.left, g->Points()[i].x);
    all.top = std::min(all.top, g->Points()[i].y);
    all.right = std::max(all.right, g->Points()[i].x);
    all.bottom = std::max(all.bottom, g->Points()[i].y);
  }
  const double minimum = MinLabelPixels();
  auto bigEnough = [minimum](const RectI& r) {
    // The longer side decides, and it must exceed the minimum: with 40 pixels, a box of 60 by 10
    // passes and one of 40 by 10 fails. Converting to double first keeps the subtraction from
    // overflowing int32_t.
    return std::max(double(r.right) - r.left, double(r.bottom) - r.top) > minimum;
  };
  if (!bigEnough(all)) return;
  RectI used{0, 0, 0, 0};
  const PointI p = g->PartCount() < 2
                       ? PolygonLabelPoint(g->Points(), g->PointCount(), &used)
                       : MultiPolygonLabelPoint(g->Points(), g->PointCount(), g->PartSizes(), g->PartCount(), &used);
  // The label point routine reports the box it used, and this is tested again: an area of several
  // parts may be big enough as a whole and still get no text.
  if (!bigEnough(used)) return;
  DrawSourceText(p.x, p.y, cursor, list);
}

void DrawSourceLabels(DataSource& store) {
  const ChartDrawingState& state = DrawingState();
  const DisplaySettings& settings = DisplaySettings::Instance();
  const double r = PassViewTransform().Resolution();
  const double extentPixels = MinLabelPixels();
  // The pixel minimum turned into world units for the query. At a resolution of 10 and a minimum
  // of 40 pixels, lines get 100 and areas 400. The line and area routines still apply the pixel
  // test to the projected geometry.
  const int32_t lineMinimum = RoundToInt32(r * extentPixels * 0.25);
  const int32_t areaMinimum = RoundToInt32(r * extentPixels);
  const bool declutter = settings.declutterText;

  QueryFilter filter;
  filter.mode = kQueryRectangle;
  filter.suffix = declutter ? "ORDER BY VANTIR_ID DESC" : "ORDER BY VANTIR_ID";
  DataSourceCursor cursor;
  InstructionList rowList;
  const int32_t n = store.LayerCount();
  for (int32_t k = 0; k < n; ++k) {
    if (RenderThread::IsInterrupted()) return;
    // When decluttering, layers are walked from the last to the first, matching the descending row
    // order: of three layers, 2, 1 and 0. Otherwise both orders ascend, so later texts are drawn
    // over earlier ones.
    DataSourceLayer* layer = store.LayerAt(declutter ? n - 1 - k : k);
    if (!layer || !SourceLayerShown(*layer)) continue;
    const uint8_t type = layer->Type();
    FieldSchema* schema = layer->GetFieldSchema();
    const int32_t styleField = schema ? schema->IndexOf("VANTIR_STYLE") : -1;
    const bool rowStyles = styleField >= 0;
    InstructionList layerList;
    std::vector<uint8_t> bytes;
    const bool loads = layer->ReadStyleBytes(&bytes);
    if (loads) ReadInstructionList(layerList, bytes.data(), bytes.size(), ProcessPresentationLibrary());
    if (!loads && !rowStyles) continue;
    const bool active = loads && ActiveText(layerList);
    // A layer style without an active text ends the layer, unless rows bring styles of their own,
    // which are known only once they are read.
    if (!active && !rowStyles) continue;

    FieldSchema collected;
    FieldSchema* fields = schema;
    // With row styles the full schema is queried: a row style may name any field, and ReadRowStyle
    // finds its blob by the index in that schema.
    if (!rowStyles) {
      if (!CollectStyleFields(*layer, layerList, collected, 1)) continue;
      fields = &collected;
    }
    if (type < 1 || type > 3) continue;
    // Has to come before the extent is read below, since the overlap test would otherwise use
    // stale values.
    if (layer->Stale()) layer->RefreshStats();
    const RectI& q = state.queryRect;
    const RectI& e = layer->Extent();
    if (!(e.left < q.right && e.right > q.left && e.top < q.bottom && e.bottom > q.top)) continue;
    filter.rectangle = q;
    filter.minSize = type == 2 ? lineMinimum : type == 3 ? areaMinimum : 0;
    if (!layer->Query(filter, cursor, fields, true, type != 1)) continue;
    while (cursor.Step()) {
      const InstructionList* list = nullptr;
      // A row style that reads replaces the layer's even when it has no active text; such a row
      // stays without a label.
      if (rowStyles && ReadRowStyle(cursor, styleField, rowList)) {
        if (ActiveText(rowList)) list = &rowList;
      } else if (active) {
        list = &layerList;
      }
      if (list) {
        if (type == 1) {
          DrawSourcePointLabel(cursor, *list);
        } else if (type == 2) {
          DrawSourceLineLabels(cursor, *list);
        } else {
          DrawSourceAreaLabel(cursor, *list);
        }
      }
      if (RenderThread::IsInterrupted()) {
        // The cursor is reset before leaving, so no statement stays in the middle of its rows.
        cursor.Reset();
        return;
      }
    }
    cursor.Reset();
  }
}

}  // namespace Vantir
