// The per-tile S-52 pass.
#include "render/s52/s57_draw_tile.h"

#include <algorithm>
#include <vector>

#include "chartdata/cell_file.h"
#include "chartdata/cell_geometry.h"
#include "chartdata/feature_links.h"
#include "chartdata/feature_record.h"
#include "foundation/shape.h"
#include "presentation/colour_tables.h"
#include "presentation/csp_dispatch.h"
#include "presentation/csp_feature.h"
#include "presentation/csp_procedures.h"
#include "presentation/display_settings.h"
#include "presentation/instruction.h"
#include "presentation/style_record.h"
#include "render/s52/chart_drawing_state.h"
#include "render/s52/instruction_extent.h"
#include "render/geometry/polygon_clipper.h"
#include "render/thread/render_thread.h"
#include "render/s52/screen_geometry.h"
#include "render/painter/symbol_renderer.h"
#include "render/s52/tile_soundings.h"
#include "render/geometry/view_transform.h"

namespace Vantir {

namespace {

// Pixels beyond the target to which fills are clipped (the painter's fill outline is 2 pixels).
constexpr int32_t kFillMargin = 4;

// Falls back to a default-constructed Color while the painter has no current palette, so callers
// need no null check.
Color PaletteColour(const SymbolRenderer& painter, int16_t index) {
  const Palette* palette = painter.CurrentPalette();
  return palette ? palette->ColourAt(index) : Color{};
}

// Projected points of one edge, reused from edge to edge.
std::vector<PointI>& EdgeScreenPoints() {
  // The buffer grows to the largest edge seen and is not shrunk, so its size says nothing about
  // the current edge. Use the point count returned by the projection, and finish with the points
  // before the next edge overwrites them.
  static std::vector<PointI> points;
  return points;
}

// Fills the rings with one AC or AP instruction.
void FillRings(SymbolRenderer& painter, const GeometryI& rings, const InstBS& inst) {
  // Fewer than three points enclose no area; this also catches rings that clipping has emptied.
  if (rings.PointCount() < 3) return;
  if (inst.type == kInstAC) {
    FillAreaColour(rings, static_cast<const InstAC&>(inst));
    return;
  }
  // The cast holds because FillArea passes on AC and AP instructions alone, and AC has returned
  // above.
  const int16_t pattern = static_cast<const InstAP&>(inst).areaPattern;
  // A part count of 0 or 1 means a single ring. BuildScreenRings records part sizes when an area
  // has two or more rings, so this branch must not read them.
  if (rings.PartCount() < 2) {
    painter.FillAreaPattern(rings.Points(), rings.PointCount(), pattern);
  } else {
    painter.FillAreaPatternRings(rings.Points(), rings.PartSizes(), rings.PartCount(), pattern);
  }
}

// Draws the AC and AP instructions of a list over the current area record's rings, built at the
// first fill that needs them.
void FillArea(SymbolRenderer& painter, CellFileHandle& file, const InstructionList& list, GeometryI*& rings,
              bool& built) {
  // Works on whatever CurrentAreaData() holds, so the caller must have read the area first. Lists
  // without a fill cost no geometry work at all.
  for (const auto& inst : list) {
    if (!inst || (inst->type != kInstAC && inst->type != kInstAP)) continue;
    // The flag is kept apart from the pointer because a failed build leaves the pointer null:
    // later fills of the same area then skip quietly instead of reading all its edges again.
    if (!built) {
      // Clipped a little beyond the target: the painter outlines every fill, and the outline of a
      // ring cut at the tile's edge must not show inside the tile (a seam between tiles).
      PolygonClipper& clipper = GetPolygonClipper();
      // Taken by value, because the clipper's own window is replaced on the next line and the old
      // one is needed to restore it.
      const RectI window = clipper.ClipWindow();
      clipper.SetClipWindow(window.Grown(kFillMargin));
      RectI bounds;
      rings = BuildClippedScreenRings(file, &bounds);
      // The clipper is shared with other users such as the label code, so its window goes back at
      // once, whether or not the build succeeded.
      clipper.SetClipWindow(window);
      built = true;
    }
    if (rings) FillRings(painter, *rings, *inst);
  }
}

bool HoldsLineWork(const InstructionList& list) {
  for (const auto& inst : list) {
    if (inst && (inst->type == kInstLS || inst->type == kInstLC)) return true;
  }
  return false;
}

}  // namespace

// CollectCell and both Add methods go through this one test, so what is collected and what is
// recorded as line work follow the same rule for the tile pass.
bool HasInstructionKind(uint8_t kind, const InstructionList& list) {
  return PassConsidersRecord(CspPass::kTile, kind, list);
}

S57DrawT& S57DrawT::Instance() {
  static S57DrawT drawer;
  return drawer;
}

bool S57DrawT::AddFeature(uint32_t edgeOffset, uint32_t edgeSize, bool lineWork, bool reversed, uint8_t priority,
                          const InstructionList* list, uint32_t featureRef) {
  // Line work is accepted for any non-null list. Without the flag the list must pass the test for
  // kind 2, lines, whatever primitive the feature has, because what gets recorded here is stroked
  // along edges.
  if (!list || (!lineWork && !HasInstructionKind(2, *list))) return false;
  return S57Draw::AddFeature(edgeOffset, edgeSize, lineWork, reversed, priority, list, featureRef);
}

bool S57DrawT::AddFeatureList(uint8_t primitive, bool lineWork, uint8_t priority, const InstructionList* list,
                              uint32_t featureRef) {
  if (!list || (!lineWork && !HasInstructionKind(2, *list))) return false;
  return S57Draw::AddFeatureList(primitive, lineWork, priority, list, featureRef);
}

// Gathers the extents of the instructions in one box, widens the tile by it and converts the
// result to world coordinates, so that a feature lying outside the tile is still found when its
// symbol reaches in. The reference is to the shared drawing state, so the next call changes the
// rectangle behind it.
const RectI& S57DrawT::QueryFor(const InstructionList& list, uint8_t geometryClass) {
  ChartDrawingState& state = DrawingState();
  RectI box{0, 0, 0, 0};
  for (const auto& inst : list) {
    if (inst) InstructionExtent(*inst, geometryClass, box);
  }
  state.queryRect = PassViewTransform().ScreenRectToWorld(WidenByExtent(state.targetRect, box));
  return state.queryRect;
}

// Sorts the cell's index records into two paths. A style without an area-level procedure is queued
// as one item for the whole record, and its features are read in the draw phases. With such a
// procedure the features are walked here, since their instructions depend on their own data.
// Queued items point at the cell's records and styles, so the cell must stay loaded until the
// lists are cleared.
void S57DrawT::CollectCell(VTCFile& cell) {
  currentCell = &cell;
  scaleDenominator = DrawingState().scaleDenominator;
  const DisplaySettings& settings = DisplaySettings::Instance();
  for (const IndexRecord& record : cell.IndexRecords()) {
    if (RenderThread::IsInterrupted()) return;
    if (record.scaleMinimum < 0) continue;
    const int32_t reference = StyleReference(record, settings);
    // The reference is tested first, so a cell with no usable style reference does not load its
    // styles.
    if (reference < 1 || !cell.LoadStyles()) continue;
    const StyleRecord* style = cell.Style(reference);
    if (!style || !HasInstructionKind(record.primitive, style->instructions)) continue;
    const InstructionList& list = style->instructions;
    const uint8_t procedure = AreaLevelProcedure(list);
    if (procedure == 0) {
      if (!IsStyleDisplayed(record, *style)) continue;
      DrawItemList& items = record.primitive == 1 ? pointItems : record.primitive == 2 ? lineItems : areaItems;
      items.push_back(std::make_unique<DrawItemL>(&record, style));
      continue;
    }
    const int32_t objectCode = int32_t(record.objectCode);
    FeatureIterator it;
    it.InitInRect(&cell, record, QueryFor(list, record.primitive));
    if (procedure == kCspResare || procedure == kCspDepare) {
      if (record.primitive != 3) continue;
      const bool displayed = IsStyleDisplayed(record, *style);
      bool contours = true;
      settings.FindViewingGroup(13010, contours);
      // RESARE needs a displayed style. DEPARE also goes on for an undisplayed style while
      // contours are on: displayed false with contours true continues, both false skips the
      // record. ApplyDepare receives both flags to tell the cases apart.
      if (procedure == kCspResare ? !displayed : (!displayed && !contours)) continue;
      while (it.Next()) {
        const LineEntry e = it.CurrentLine();
        AreaData& area = CurrentAreaData();
        if (!area.Read(cell.File(), e.geometryOffset, e.geometrySize)) continue;
        // The feature record starts right after its geometry: geometry at offset 1000 with size
        // 240 gives key 1240. The same sum is used for areas and lines in the draw phases.
        const uint32_t key = e.geometryOffset + uint32_t(e.geometrySize);
        if (!FeatureRecord::Current().Load(cell.File(), key)) continue;
        // True from the start, because the record was loaded just above; the procedures below read
        // the current feature record and would otherwise work on the previous feature.
        bool loaded = true;
        if (IsFeatureHidden(3, area.FeatureFlags(), e.geometryOffset, key, loaded)) continue;
        InstructionList out;
        uint8_t priority = style->displayPriority;
        if (procedure == kCspResare) {
          ApplyResare(out, priority);  // records its line work itself
        } else {
          ApplyDepare(displayed, priority, contours, objectCode, out);
          // An empty result queues nothing. Otherwise the list moves into the item, which has to
          // own it because it was made for this one feature and no style holds it.
          if (!out.empty()) {
            areaItems.push_back(std::make_unique<DrawItemA>(e.geometryOffset, e.geometrySize, std::move(out), priority));
          }
        }
      }
      continue;
    }
    const bool obstruction = procedure == kCspObstrn;
    while (it.Next()) {
      if (record.primitive == 1) {
        AddPointObstruction(it, objectCode, obstruction, *style, record.scaleMinimum);
      } else if (record.primitive == 2) {
        // Line features are handled for OBSTRN alone; under the other procedures that reach this
        // loop they are passed over.
        if (obstruction) AddLineObstruction(it, objectCode, *style, record.scaleMinimum);
      } else if (record.primitive == 3) {
        AddAreaObstruction(it, objectCode, obstruction, *style, record.scaleMinimum);
      }
    }
  }
  // Fills paint over one another, so area items need their drawing order before DrawAreaItems
  // runs. Point items are sorted later, in DrawPointItems, and line work is ordered edge by edge
  // in DrawEdges.
  SortDrawItems(areaItems);
}

// The order matters twice. Fills come first so that lines and symbols end up on top, and the area
// and line phases both record line work that DrawEdges then strokes, so it has to follow them. An
// interrupted phase stops the rest and leaves its list filled, which is why Clear must still run.
void S57DrawT::DrawTile() {
  if (!currentCell) return;
  if (!DrawAreaItems() || !DrawLineItems() || !DrawEdges()) return;
  DrawPointItems();
}

bool S57DrawT::DrawAreaItems() {
  SymbolRenderer& painter = *DrawingState().painter;
  CellFileHandle& file = currentCell->File();
  for (const auto& item : areaItems) {
    if (RenderThread::IsInterrupted()) return false;
    if (item->Kind() == kItemArea) {
      const auto& a = static_cast<const DrawItemA&>(*item);
      // The item keeps just the offset and size, so the area is read again here; FillArea builds
      // its rings from the current area record.
      if (!CurrentAreaData().Read(file, a.geometryOffset, a.geometrySize)) continue;
      GeometryI* rings = nullptr;
      bool built = false;
      FillArea(painter, file, a.list, rings, built);
    } else if (item->Kind() == kItemRecord) {
      const auto& l = static_cast<const DrawItemL&>(*item);
      FeatureIterator it;
      it.InitInRect(currentCell, *l.record, QueryFor(l.style->instructions, 3));
      while (it.Next()) {
        if (RenderThread::IsInterrupted()) return false;
        const LineEntry e = it.CurrentLine();
        AreaData& area = CurrentAreaData();
        if (!area.Read(file, e.geometryOffset, e.geometrySize)) continue;
        const uint32_t key = e.geometryOffset + uint32_t(e.geometrySize);
        // Tells DrawAreaFeature whether the current feature record already belongs to this
        // feature, so that a record read for the hidden test is not read twice.
        bool loaded = false;
        if (IsFeatureHidden(3, area.FeatureFlags(), e.geometryOffset, key, loaded)) continue;
        DrawAreaFeature(l.style->instructions, l.style->displayPriority, key, loaded);
      }
    }
  }
  areaItems.clear();
  return true;
}

void S57DrawT::DrawAreaFeature(const InstructionList& list, uint8_t priority, uint32_t featureKey, bool& loaded) {
  SymbolRenderer& painter = *DrawingState().painter;
  CellFileHandle& file = currentCell->File();
  const bool boundary = HoldsLineWork(list);
  GeometryI* rings = nullptr;
  bool built = false;
  // The style's own fills go down before the procedure runs, so fills the procedure adds lie over
  // them.
  FillArea(painter, file, list, rings, built);
  const uint8_t procedure = PrimitiveProcedure(CspPass::kTile, 3, list);
  // If the record cannot be loaded, control drops to the end of the method and the boundary is
  // still recorded from the plain style; the area does not lose its outline along with its
  // procedure.
  if (procedure != 0 && (loaded || FeatureRecord::Current().Load(file, featureKey))) {
    loaded = true;
    AreaProcedureOutput out;
    // Records the boundary (feature key 0: area boundaries go before line features of equal
    // priority) and runs SLCONS or SYMINS.
    RunAreaProcedure(CspPass::kTile, *this, priority, list, 0, out);
    // Passing the same pointer and flag lets these fills reuse rings built for the style's fills,
    // or build them now if the style had none.
    FillArea(painter, file, out.fills, rings, built);
    return;
  }
  // Reached without a procedure, or when its record failed to load. Key 0 places the boundary
  // before line features of equal priority, as in the procedure's case.
  if (boundary) AddFeatureList(3, true, priority, &list, 0);
}

bool S57DrawT::DrawLineItems() {
  CellFileHandle& file = currentCell->File();
  for (const auto& item : lineItems) {
    if (RenderThread::IsInterrupted()) return false;
    if (item->Kind() != kItemRecord) continue;
    const auto& l = static_cast<const DrawItemL&>(*item);
    FeatureIterator it;
    it.InitInRect(currentCell, *l.record, QueryFor(l.style->instructions, 2));
    while (it.Next()) {
      if (RenderThread::IsInterrupted()) return false;
      const LineEntry e = it.CurrentLine();
      LineData& line = CurrentLineData();
      if (!line.Read(file, e.geometryOffset, e.geometrySize)) continue;
      const uint32_t key = e.geometryOffset + uint32_t(e.geometrySize);
      bool loaded = false;
      if (IsFeatureHidden(2, line.FeatureFlags(), e.geometryOffset, key, loaded)) continue;
      DrawLineFeature(l.style->instructions, int32_t(l.record->objectCode), l.style->displayPriority, key, loaded);
    }
  }
  lineItems.clear();
  return true;
}

void S57DrawT::DrawLineFeature(const InstructionList& list, int32_t objectCode, uint8_t priority, uint32_t featureKey,
                               bool& loaded) {
  // A style without a procedure is not stroked here: its list is recorded against the feature's
  // edges and drawn by DrawEdges, where a shared edge is settled between the features using it.
  const uint8_t procedure = PrimitiveProcedure(CspPass::kTile, 2, list);
  if (procedure == 0) {
    AddFeatureList(2, true, priority, &list, featureKey);
    return;
  }
  // Unlike for areas, there is no fallback to the plain style: a line whose record fails to load
  // is left out.
  if (!loaded && !FeatureRecord::Current().Load(currentCell->File(), featureKey)) return;
  loaded = true;
  RunLineProcedure(CspPass::kTile, *this, objectCode, priority, list, featureKey);
}

bool S57DrawT::DrawEdges() {
  // Sorting pointers avoids copying the entries, but they point into the edge map, so nothing may
  // add or remove edges until the loop is done and ClearEdges has run.
  std::vector<const EdgeEntry*> entries;
  entries.reserve(Edges().size());
  for (const auto& [offset, entry] : Edges()) entries.push_back(&entry);
  SortEdgeEntries(entries);
  for (const EdgeEntry* entry : entries) {
    if (RenderThread::IsInterrupted()) return false;
    DrawEdge(*entry);
  }
  ClearEdges();
  return true;
}

void S57DrawT::DrawEdge(const EdgeEntry& entry) {
  if (!entry.list || !currentCell) return;
  PointArray& edge = EdgePoints();
  if (!edge.Read(currentCell->File(), entry.offset, int32_t(entry.size))) return;
  std::vector<PointI>& points = EdgeScreenPoints();
  // Grows the buffer and does not shrink it, so a long edge is paid for once.
  if (points.size() < size_t(edge.Count())) points.resize(size_t(edge.Count()));
  RectI bounds;
  const int32_t n = ProjectPointsBounded(edge.Points(), edge.Count(), points.data(), &bounds);
  // The projection may keep fewer points than the edge has; with fewer than two there is no
  // segment to stroke.
  if (n < 2) return;
  // Reverses the first n points and no more: the buffer can be longer, and turning all of it would
  // bring leftovers of an earlier edge to the front.
  if (entry.reversed) std::reverse(points.begin(), points.begin() + n);
  SymbolRenderer& painter = *DrawingState().painter;
  for (const auto& inst : *entry.list) {
    if (!inst) continue;
    if (inst->type == kInstLS) {
      const auto& ls = static_cast<const InstLS&>(*inst);
      // Patterns 0 to 2 pass through and anything larger is drawn as 0, so a pattern of 5 gives
      // the same stroke as 0.
      painter.DrawPolyline(points.data(), n, LinePattern(ls.pattern <= 2 ? ls.pattern : 0), painter.LineWidthPx(ls.width),
                           PaletteColour(painter, ls.colour));
    } else if (inst->type == kInstLC) {
      painter.DrawComplexLine(points.data(), n, static_cast<const InstLC&>(*inst).lineStyle);
    }
  }
}

void S57DrawT::DrawPointItems() {
  // Sorted at the last moment, so that the order covers all point items queued up to now.
  SortDrawItems(pointItems);
  SymbolRenderer& painter = *DrawingState().painter;
  const DisplaySettings& settings = DisplaySettings::Instance();
  for (const auto& item : pointItems) {
    if (RenderThread::IsInterrupted()) return;
    switch (item->Kind()) {
      case kItemPoint: {
        const auto& p = static_cast<const DrawItemP&>(*item);
        for (const auto& inst : p.list) {
          // A negative number means no symbol and must be caught before the cast: -1 would turn
          // into symbol 65535. The same check guards the other symbol calls in this pass.
          if (inst && inst->type == kInstSY && static_cast<const InstSY&>(*inst).symbol >= 0) {
            painter.DrawSymbol(uint16_t(static_cast<const InstSY&>(*inst).symbol), p.x, p.y, 0);
          } else if (inst && inst->type == kInstSYS) {
            for (int16_t s : static_cast<const InstSYS&>(*inst).symbols) {
              if (s >= 0) painter.DrawSymbol(uint16_t(s), p.x, p.y, 0);
            }
          }
        }
        break;
      }
      case kItemSymbols: {
        const auto& s = static_cast<const DrawItemSYS&>(*item);
        for (int16_t symbol : s.symbols) {
          if (symbol >= 0) painter.DrawSymbol(uint16_t(symbol), s.x, s.y, 0);
        }
        break;
      }
      case kItemTurnedSymbols: {
        const auto& s = static_cast<const DrawItemSYSA&>(*item);
        for (uint32_t e : s.elements) {
          if (DrawItemSYSA::SymbolOf(e) >= 0) {
            painter.DrawSymbol(uint16_t(DrawItemSYSA::SymbolOf(e)), s.x, s.y, DrawItemSYSA::AngleOf(e));
          }
        }
        break;
      }
      case kItemRecord: {
        const auto& l = static_cast<const DrawItemL&>(*item);
        FeatureIterator it;
        // Needed for soundings too, although they do not use this iterator: the call sets the
        // shared query rectangle from which DrawPlainSoundings starts its own search.
        it.InitInRect(currentCell, *l.record, QueryFor(l.style->instructions, 1));
        if (l.record->objectCode == kSoundingObjectCode) {
          if (settings.declutterSoundings) {
            DrawTileSoundings(*currentCell, *l.record);
          } else {
            DrawPlainSoundings(l);
          }
          break;
        }
        while (it.Next()) {
          if (RenderThread::IsInterrupted()) return;
          const PointEntry p = it.CurrentPoint();
          bool loaded = false;
          // For points the record offset serves as both geometry offset and feature key, so no
          // size is added as for lines and areas.
          if (IsFeatureHidden(1, p.flags, p.recordOffset, p.recordOffset, loaded)) continue;
          int32_t x = 0, y = 0;
          PassViewTransform().WorldToScreenI(p.x, p.y, &x, &y);
          DrawPointFeature(x, y, l, p.recordOffset, p.flags, loaded);
        }
        break;
      }
      default:
        break;
    }
  }
  pointItems.clear();
}

void S57DrawT::DrawPlainSoundings(const DrawItemL& item) {
  const uint32_t divisor = currentCell->SoundingDivisor();
  if (divisor == 0) return;  // a cell without a sounding factor has no readable depths
  SymbolRenderer& painter = *DrawingState().painter;
  const FeatureSuppressionSets* sets = currentCell->Suppression();
  FeatureIterator it;
  it.InitInRect(currentCell, *item.record, DrawingState().queryRect);
  std::vector<int16_t> digits;
  while (it.Next()) {
    if (RenderThread::IsInterrupted()) return;
    const PointEntry p = it.CurrentPoint();
    if (sets && sets->SuppressesSounding(int32_t(p.recordOffset), p.x, p.y)) continue;
    // Depths are stored as whole numbers scaled by the cell's divisor: 125 with divisor 10 is
    // 12.5. The conversion to double comes first because integer division would give 12.
    FormatSoundingDigits(double(p.depth) / divisor, (p.flags & 0x40) != 0, (p.flags & 0x80) != 0, digits);
    int32_t x = 0, y = 0;
    PassViewTransform().WorldToScreenI(p.x, p.y, &x, &y);
    // The digit symbols share one anchor, so their places side by side come from the symbols
    // themselves and not from an offset here.
    for (int16_t d : digits) {
      if (d >= 0) painter.DrawSymbol(uint16_t(d), x, y, 0);
    }
  }
}

void S57DrawT::DrawPointFeature(int32_t x, int32_t y, const DrawItemL& item, uint32_t featureKey, uint8_t flags,
                                bool& loaded) {
  SymbolRenderer& painter = *DrawingState().painter;
  CellFileHandle& file = currentCell->File();
  const double rotation = DrawingState().RotationDegrees();
  const InstructionList& list = item.style->instructions;
  // Reads the feature record on first need, so a point with nothing but plain symbols costs no
  // read. The result goes back through the reference, and once true it prevents further reads for
  // this feature.
  auto load = [&] {
    if (!loaded) loaded = FeatureRecord::Current().Load(file, featureKey);
    return loaded;
  };
  for (const auto& inst : list) {
    if (!inst) continue;
    if (inst->type == kInstSY) {
      const int16_t s = static_cast<const InstSY&>(*inst).symbol;
      if (s >= 0) painter.DrawSymbol(uint16_t(s), x, y, 0);
    } else if (inst->type == kInstSYA) {
      // A record that fails to load ends the feature here; symbols already drawn from the list
      // stay, and the procedure is not run.
      if (!load()) return;
      DrawOrientedSymbol(rotation, x, y, static_cast<const InstSYA&>(*inst));
    }
  }
  if (PrimitiveProcedure(CspPass::kTile, 1, list) == 0 || !load()) return;
  const int32_t objectCode = int32_t(item.record->objectCode);
  // The flags are not among the procedure's arguments, so they must be set for this point before
  // it runs, or those of an earlier point would still stand.
  SetCurrentPointFlags(flags);
  InstructionList scratch;
  RunPointProcedure(CspPass::kTile, *this, objectCode, list, scratch);
  for (const auto& inst : scratch) {
    switch (inst->type) {
      case kInstSY: {
        const int16_t s = static_cast<const InstSY&>(*inst).symbol;
        if (s >= 0) painter.DrawSymbol(uint16_t(s), x, y, 0);
        break;
      }
      case kInstSYA:
        // Lights are turned by half a circle: with a view rotation of 30 degrees the symbol gets
        // -150. This applies to symbols from the procedure; an oriented symbol in the style's own
        // list above uses the plain rotation.
        DrawOrientedSymbol(objectCode == kLightsClassCode ? rotation - 180.0 : rotation, x, y,
                           static_cast<const InstSYA&>(*inst));
        break;
      case kInstSYD: {
        const auto& syd = static_cast<const InstSYD&>(*inst);
        if (syd.symbol >= 0) painter.DrawSymbolAtHeading(x, y, uint16_t(syd.symbol), syd.rotation);
        break;
      }
      case kInstDIR:
        DrawDirectionLine(rotation, x, y, static_cast<const InstDIR&>(*inst));
        break;
      case kInstSEC:
        DrawLightSector(rotation, x, y, static_cast<const InstSEC&>(*inst));
        break;
      // Other kinds, such as texts, are not drawn by the tile pass and are passed over.
      default:
        break;
    }
  }
}

}  // namespace Vantir
