// Spatial layer stores drawn into raster tiles.
#include <sqlite3.h>

#include <vector>

#include "chartdata/data_source.h"
#include "foundation/shape.h"
#include "presentation/colour_tables.h"
#include "presentation/csp_dispatch.h"
#include "presentation/csp_feature.h"
#include "presentation/csp_procedures.h"
#include "presentation/display_settings.h"
#include "presentation/instruction.h"
#include "presentation/presentation_library.h"
#include "render/s52/chart_drawing_state.h"
#include "render/canvas/display_units.h"
#include "render/s52/instruction_extent.h"
#include "render/geometry/polygon_clipper.h"
#include "render/thread/render_thread.h"
#include "render/s52/screen_geometry.h"
#include "render/s52/source_drawing.h"
#include "render/painter/symbol_renderer.h"
#include "render/geometry/view_transform.h"

namespace Vantir {

namespace {

// Paints the rows of a store into a raster tile. For each shown layer, in store order, it settles
// a style, widens the target rectangle by what that style can reach, queries the rows there and
// hands them to the point, line or area routine. These project the row and work through the
// instruction list in order, so later instructions lie on top of earlier ones. The widened
// rectangle stays in the shared drawing state, where the area routine reads it to decide on
// clipping. Target rectangle and painter must be set beforehand; the scale test and the row style
// reader also serve the per-frame texts.
bool HasType(const InstructionList& list, std::initializer_list<uint8_t> types) {
  for (const auto& inst : list) {
    if (!inst) continue;
    for (uint8_t t : types) {
      if (inst->type == t) return true;
    }
  }
  return false;
}

// Looks the index up in the painter's current palette. The caller chooses the colour for a missing
// painter, a missing palette or an index out of range: strokes pass Color{}, area fills an opaque
// black.
Color PaletteColour(int16_t index, Color outside) {
  const SymbolRenderer* painter = DrawingState().painter;
  const Palette* palette = painter ? painter->CurrentPalette() : nullptr;
  if (!palette || index < 0 || index >= palette->Count()) return outside;
  return palette->ColourAt(index);
}

// Turns a negative lookup result into index 0, so a default style never carries a negative index,
// which the drawing routines would skip or replace.
int16_t Known(int16_t index) { return index < 0 ? 0 : index; }

// The style of a layer without a usable one of its own.
InstructionList DefaultSourceStyle(uint8_t type) {
  InstructionList list;
  if (type == 1) {
    auto sy = std::make_unique<InstSY>();
    sy->symbol = Known(LookupSymbolIndex("DEFSYM01"));
    list.push_back(std::move(sy));
  } else if (type == 2) {
    auto ls = std::make_unique<InstLS>();
    ls->colour = Known(LookupColourIndex("CHRED"));
    list.push_back(std::move(ls));
  } else if (type == 3) {
    auto ac = std::make_unique<InstAC>();
    ac->colour = Known(LookupColourIndex("CHYLW"));
    ac->alpha = 255;
    // The fill goes in before the outline because DrawSourceArea follows the list order; the other
    // way round, the fill would cover the inner half of the line.
    list.push_back(std::move(ac));
    auto ls = std::make_unique<InstLS>();
    ls->colour = Known(LookupColourIndex("CHGRF"));
    list.push_back(std::move(ls));
  }
  return list;
}

float WidthPx(uint8_t width) {
  const SymbolRenderer* painter = DrawingState().painter;
  return painter ? painter->LineWidthPx(width) : 1.0f;
}

// Strokes the LS, LC and SL instructions of a list over a projected line or ring geometry.
void StrokeGeometry(const GeometryI& g, const InstructionList& list) {
  SymbolRenderer& painter = *DrawingState().painter;
  // From two parts on, the painter needs the part sizes to keep the parts separate; with fewer,
  // the point count alone describes the line.
  const bool parts = g.PartCount() >= 2;
  for (const auto& inst : list) {
    if (!inst) continue;
    if (inst->type == kInstLS) {
      const auto& ls = static_cast<const InstLS&>(*inst);
      // Patterns 0 to 2 pass through and anything higher becomes 0, so a stored value of 7 is
      // stroked with pattern 0.
      const LinePattern pattern = LinePattern(ls.pattern <= 2 ? ls.pattern : 0);
      const Color c = PaletteColour(ls.colour, Color{});
      if (parts) {
        painter.DrawMultiPolyline(g.Points(), g.PartSizes(), g.PartCount(), pattern, WidthPx(ls.width), c);
      } else {
        painter.DrawPolyline(g.Points(), g.PointCount(), pattern, WidthPx(ls.width), c);
      }
    } else if (inst->type == kInstLC) {
      const int16_t style = static_cast<const InstLC&>(*inst).lineStyle;
      if (parts) {
        painter.DrawComplexLineParts(g.Points(), g.PartSizes(), g.PartCount(), style);
      } else {
        painter.DrawComplexLine(g.Points(), g.PointCount(), style);
      }
    } else if (inst->type == kInstSL) {
      const auto& sl = static_cast<const InstSL&>(*inst);
      const Color c = PaletteColour(sl.colour, Color{});
      if (parts) {
        painter.DrawMultiPolylineEx(g.Points(), g.PartSizes(), g.PartCount(), WidthPx(sl.width), c, sl.cap, sl.join);
      } else {
        painter.DrawPolylineEx(g.Points(), g.PointCount(), WidthPx(sl.width), c, sl.cap, sl.join);
      }
    }
  }
}

// Lets the point routine skip a rotation or depth instruction whose field is unnamed or not in the
// cursor's schema, instead of drawing it from an empty value.
bool HasField(DataSourceCursor& cursor, const std::string& name) {
  return cursor.Schema() && !name.empty() && cursor.Schema()->IndexOf(name) >= 0;
}

}  // namespace

bool SourceLayerShown(const DataSourceLayer& layer) {
  if (layer.Hidden()) return false;
  const ChartDrawingState& state = DrawingState();
  const double s = state.scaleDenominator;
  const double k = state.latitudeFactor;
  // Both limits are multiplied by the latitude factor before the comparison. With a minimum of
  // 50000 and a factor of 0.5 the limit is 25000: the layer shows at 20000 and is hidden at 40000.
  const double scamin = double(layer.ScaleMinimum()) * k;
  const double scamax = double(layer.ScaleMaximum()) * k;
  // A limit of zero or less means no limit. A scale nearly equal to the limit still shows the
  // layer, so rounding in the product does not hide it right at its limit.
  if (layer.ScaleMinimum() > 0 && s > scamin && !NearlyEqualD(s, scamin, 1.0)) return false;
  if (layer.ScaleMaximum() > 0 && s < scamax && !NearlyEqualD(s, scamax, 1.0)) return false;
  return true;
}

bool ReadRowStyle(DataSourceCursor& cursor, int32_t styleField, InstructionList& list) {
  // Cleared before any test, so a false return leaves an empty list and not the previous row's
  // style.
  ClearInstructionList(list);
  if (styleField < 0 || cursor.FirstFieldColumn() < 0 || !cursor.Statement()) return false;
  // The style field is addressed by its position in the schema, so the query must have selected
  // the fields in schema order, without leaving any out before it.
  const int column = cursor.FirstFieldColumn() + styleField;
  const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(cursor.Statement(), column));
  // The size is asked for after the blob, the order SQLite advises. The pointer holds only until
  // the statement moves on, so the list is read at once.
  const int size = sqlite3_column_bytes(cursor.Statement(), column);
  if (!data || size < 4) return false;
  // The blob starts with the style's length as four bytes, lowest first: 6, 0, 0, 0 means 6 and 0,
  // 1, 0, 0 means 256. The check for at least 4 bytes above keeps the subtraction below from
  // wrapping. A blob of 10 bytes may announce up to 6, and bytes beyond the announced length are
  // ignored.
  const uint32_t n = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
  if (n > uint32_t(size) - 4) return false;  // announces more than it holds
  ReadInstructionList(list, data + 4, n, ProcessPresentationLibrary());
  return true;
}

// Decides whether a style is usable in tiles. A style holding only texts gives false, so
// DrawSourceTile uses the default style for the layer, or the layer's style for a row.
bool HasSourceInstructionKind(uint8_t type, const InstructionList& list) {
  switch (type) {
    case 1:
      return HasType(list, {kInstSY, kInstSYA, kInstSYD, kInstSYS, kInstDP});
    case 2:
      return HasType(list, {kInstLS, kInstLC, kInstSL});
    case 3:
      return HasType(list, {kInstLS, kInstLC, kInstAC, kInstAP, kInstSL});
    default:
      return false;
  }
}

bool CollectStyleFields(DataSourceLayer& layer, const InstructionList& list, FieldSchema& target, uint8_t mode) {
  FieldSchema* schema = layer.GetFieldSchema();
  const DisplaySettings& settings = DisplaySettings::Instance();
  // Copies a field from the layer's schema into the target and reports whether it is there
  // afterwards; an empty or unknown name adds nothing.
  auto add = [&](const std::string& name) {
    if (!schema || name.empty()) return false;
    const int32_t i = schema->IndexOf(name);
    if (i < 0) return false;
    target.AddFieldInfo(schema->FieldAt(i));
    return target.IndexOf(name) >= 0;
  };
  bool text = false;
  for (const auto& inst : list) {
    if (!inst) continue;
    // Texts of a switched-off group are passed over, so their fields are not requested from the
    // store.
    if ((mode & 1) && inst->type == kInstTX && settings.IsTextGroupOn(static_cast<const InstTX&>(*inst).textGroup)) {
      const std::string& name = static_cast<const InstTX&>(*inst).text;
      // A quoted text is a literal: it needs no field but still counts as a text to draw.
      if (name.size() > 1 && name.front() == '\'' && name.back() == '\'') {
        text = true;
      } else if (add(name)) {
        text = true;
      }
    } else if ((mode & 1) && inst->type == kInstTE &&
               settings.IsTextGroupOn(static_cast<const InstTE&>(*inst).textGroup)) {
      for (const std::string& name : static_cast<const InstTE&>(*inst).attributes) {
        if (add(name)) text = true;
      }
    } else if ((mode & 2) && inst->type == kInstSYA) {
      // The result is dropped on purpose: the return value speaks for texts alone, so a call with
      // mode 2 gives false even when fields were added.
      add(static_cast<const InstSYA&>(*inst).rotationAttribute);
    } else if ((mode & 2) && inst->type == kInstDP) {
      add(static_cast<const InstDP&>(*inst).depthAttribute);
    }
  }
  return text;
}

void DrawSourcePoint(DataSourceCursor& cursor, const InstructionList& list) {
  if (!cursor.Layer() || cursor.Layer()->Type() != 1 || cursor.GeometryColumn() < 0) return;
  sqlite3_stmt* st = cursor.Statement();
  int32_t x = 0, y = 0;
  PassViewTransform().WorldToScreenI(sqlite3_column_int(st, cursor.GeometryColumn()),
                                     sqlite3_column_int(st, cursor.GeometryColumn() + 1), &x, &y);
  SymbolRenderer& painter = *DrawingState().painter;
  const double rotation = DrawingState().RotationDegrees();
  auto symbol = [&](int16_t s) {
    // Negative symbol indices are dropped before the cast; as uint16_t, -1 would become 65535.
    if (s >= 0) painter.DrawSymbol(uint16_t(s), x, y, 0);
  };
  for (const auto& inst : list) {
    if (!inst) continue;
    switch (inst->type) {
      case kInstSY:
        symbol(static_cast<const InstSY&>(*inst).symbol);
        break;
      case kInstSYA: {
        const auto& sya = static_cast<const InstSYA&>(*inst);
        if (sya.symbol >= 0 && HasField(cursor, sya.rotationAttribute)) {
          const double heading = LeadingNumber(cursor.GetText(sya.rotationAttribute));
          // The field's heading is reduced by the view's rotation: 90 in a view turned by 30 is
          // drawn at 60. The fixed angle of an SYD below is passed on unchanged.
          painter.DrawSymbolAtHeading(x, y, uint16_t(sya.symbol), heading - rotation);
        }
        break;
      }
      case kInstSYD: {
        const auto& syd = static_cast<const InstSYD&>(*inst);
        if (syd.symbol >= 0) painter.DrawSymbolAtHeading(x, y, uint16_t(syd.symbol), syd.rotation);
        break;
      }
      case kInstSYS:
        for (int16_t s : static_cast<const InstSYS&>(*inst).symbols) symbol(s);
        break;
      case kInstDP: {
        const auto& dp = static_cast<const InstDP&>(*inst);
        if (!HasField(cursor, dp.depthAttribute)) break;
        std::vector<int16_t> digits;
        FormatSoundingDigits(LeadingNumber(cursor.GetText(dp.depthAttribute)), false, false, digits);
        // Each digit symbol is drawn at the same anchor; no offset between digits is added here.
        for (int16_t d : digits) symbol(d);
        break;
      }
      default:
        break;
    }
  }
}

void DrawSourceLine(DataSourceCursor& cursor, const InstructionList& list) {
  ShapeView shape;
  if (!cursor.ReadGeometry(&shape) || shape.kind != kShapeLine) return;
  ProjectShapeToScratch(shape);
  // A line needs at least two points. It goes to the painter unclipped, unlike an area that
  // reaches out of the query rectangle.
  if (ScratchGeometry().PointCount() < 2) return;
  StrokeGeometry(ScratchGeometry(), list);
}

void DrawSourceArea(DataSourceCursor& cursor, const InstructionList& list) {
  // The box is needed to decide on clipping, so the query for areas must supply its columns.
  if (cursor.BoxColumn() < 0) return;
  ShapeView shape;
  if (!cursor.ReadGeometry(&shape) || shape.kind != kShapeArea) return;
  sqlite3_stmt* st = cursor.Statement();
  const int b = cursor.BoxColumn();
  const RectI extent{sqlite3_column_int(st, b), sqlite3_column_int(st, b + 2), sqlite3_column_int(st, b + 1),
                     sqlite3_column_int(st, b + 3)};
  ProjectShapeToScratch(shape);
  const GeometryI& projected = ScratchGeometry();
  if (projected.PointCount() < 3) return;
  const RectI& query = DrawingState().queryRect;
  const bool inside = extent.left >= query.left && extent.top >= query.top && extent.right <= query.right &&
                      extent.bottom <= query.bottom;
  // Fills use this geometry, which may become the clipped one, while strokes below keep using the
  // projected rings.
  const GeometryI* fill = &projected;
  PolygonClipper& clipper = GetPolygonClipper();
  if (!inside) {
    // A little beyond the target, so that the outline the painter gives every fill stays outside.
    const RectI window = clipper.ClipWindow();
    clipper.SetClipWindow(window.Grown(4));
    if (projected.PartCount() < 2) {
      clipper.Clip(projected.Points(), projected.PointCount());
    } else {
      clipper.ClipRings(projected.Points(), projected.PointCount(), projected.PartSizes(), projected.PartCount());
    }
    // The clipper is shared, so its window is put back at once; otherwise each clipped area would
    // widen it by another 4 pixels, 4, then 8, and later clips would use the wrong window.
    clipper.SetClipWindow(window);
    fill = &clipper.output;
  }
  SymbolRenderer& painter = *DrawingState().painter;
  for (const auto& inst : list) {
    if (!inst) continue;
    // Clipping can leave fewer than three points, so the fill is checked for each instruction; the
    // strokes do not depend on it.
    if (inst->type == kInstAC && fill->PointCount() >= 3) {
      const auto& ac = static_cast<const InstAC&>(*inst);
      const Color c = Color::WithAlpha(PaletteColour(ac.colour, Color{0, 0, 0, 255}), ac.alpha);
      if (fill->PartCount() < 2) {
        painter.FillPolygon(fill->Points(), fill->PointCount(), c);
      } else {
        painter.FillPolygonRings(fill->Points(), fill->PartSizes(), fill->PartCount(), c);
      }
    } else if (inst->type == kInstAP && fill->PointCount() >= 3) {
      const int16_t pattern = static_cast<const InstAP&>(*inst).areaPattern;
      if (fill->PartCount() < 2) {
        painter.FillAreaPattern(fill->Points(), fill->PointCount(), pattern);
      } else {
        painter.FillAreaPatternRings(fill->Points(), fill->PartSizes(), fill->PartCount(), pattern);
      }
    } else if (inst->type == kInstLS || inst->type == kInstLC || inst->type == kInstSL) {
      // Each stroke goes through StrokeGeometry as a list of one, which keeps its place among the
      // fills. It follows the projected rings because the clipped ones would also draw lines along
      // the window's edge.
      InstructionList one;
      one.push_back(inst->Clone());
      StrokeGeometry(projected, one);
    }
  }
}

bool DrawSourceTile(DataSource& store) {
  ChartDrawingState& state = DrawingState();
  QueryFilter filter;
  filter.suffix = "ORDER BY VANTIR_ID";
  filter.mode = kQueryRectangle;
  bool drawn = false;
  DataSourceCursor cursor;
  InstructionList rowList;
  for (int32_t i = 0; i < store.LayerCount(); ++i) {
    if (RenderThread::IsInterrupted()) return drawn;
    DataSourceLayer* layer = store.LayerAt(i);
    if (!layer || !SourceLayerShown(*layer)) continue;
    const uint8_t type = layer->Type();
    if (type < 1 || type > 3) continue;
    FieldSchema* schema = layer->GetFieldSchema();
    const int32_t styleField = schema ? schema->IndexOf("VANTIR_STYLE") : -1;
    const bool rowStyles = styleField >= 0;

    InstructionList layerList;
    std::vector<uint8_t> bytes;
    const bool loads = layer->ReadStyleBytes(&bytes);
    if (loads) ReadInstructionList(layerList, bytes.data(), bytes.size(), ProcessPresentationLibrary());
    // The default style steps in when no layer style loads, or when the loaded one has nothing for
    // tiles and there are no row styles. With row styles, a loaded layer style stays as it is and
    // serves the rows whose own style is not usable.
    if (!loads || !(rowStyles || HasSourceInstructionKind(type, layerList))) layerList = DefaultSourceStyle(type);

    RectI box{0, 0, 0, 0};
    FieldSchema collected;
    if (rowStyles) {
      // Row styles are unknown until the rows are read, so their reach cannot be measured here;
      // the extent of one procedure stands in for all of them.
      ProcedureExtent(1, kCspLights, box);
    } else {
      for (const auto& inst : layerList) {
        if (inst) InstructionExtent(*inst, type, box);
      }
      // Among the layer types, points alone have tile instructions that read fields: rotations and
      // depths.
      if (type == 1) CollectStyleFields(*layer, layerList, collected, 2);
    }
    // Widening by the style's reach finds rows that lie outside the tile but whose symbols or
    // strokes extend into it. It is computed anew for each layer, since each style has its own
    // reach, and must be set before the area routine runs.
    state.queryRect = PassViewTransform().ScreenRectToWorld(WidenByExtent(state.targetRect, box));
    if (layer->Stale()) layer->RefreshStats();
    if (!layer->Extent().Meets(state.queryRect)) continue;

    filter.rectangle = state.queryRect;
    filter.minSize = type == 1 ? 0 : PassViewTransform().Decimation();
    // Row styles need the full schema, because the blob is located by its index there. Points get
    // just the collected fields, and lines and areas with a layer style need none.
    FieldSchema* fields = rowStyles ? schema : type == 1 ? &collected : nullptr;
    if (!layer->Query(filter, cursor, fields, true, type == 3)) continue;
    while (cursor.Step()) {
      const InstructionList* list = &layerList;
      // A row style counts only if it reads and holds something drawable for this type; otherwise
      // the row falls back to the layer's list.
      if (rowStyles && ReadRowStyle(cursor, styleField, rowList) && HasSourceInstructionKind(type, rowList)) {
        list = &rowList;
      }
      if (type == 1) {
        DrawSourcePoint(cursor, *list);
      } else if (type == 2) {
        DrawSourceLine(cursor, *list);
      } else {
        DrawSourceArea(cursor, *list);
      }
      // Set for every row handed on, even if its routine found nothing to paint, as those routines
      // report nothing back.
      drawn = true;
      if (RenderThread::IsInterrupted()) {
        cursor.Reset();
        // When interrupted, the result covers the rows handled so far, so true does not mean that
        // the tile is complete.
        return drawn;
      }
    }
    cursor.Reset();
  }
  return drawn;
}

}  // namespace Vantir
