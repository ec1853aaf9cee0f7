// The per-frame S-52 pass: collection and drawing of the symbols placed at label points.
#include "render/s52/s57_draw_frame.h"

#include "chartdata/cell_file.h"
#include "chartdata/cell_geometry.h"
#include "chartdata/feature_record.h"
#include "presentation/csp_dispatch.h"
#include "presentation/csp_feature.h"
#include "presentation/display_settings.h"
#include "presentation/style_record.h"
#include "render/s52/chart_drawing_state.h"
#include "render/s52/coverage_mask.h"
#include "render/thread/render_thread.h"
#include "render/s52/screen_geometry.h"
#include "render/painter/symbol_renderer.h"
#include "render/geometry/view_transform.h"

namespace Vantir {

namespace {

bool IsText(const InstBS& inst) { return inst.type == kInstTX || inst.type == kInstTE; }

// Callers test IsText first, because the cast to InstTX is unchecked.
bool TextGroupOn(const InstBS& inst) {
  return DisplaySettings::Instance().IsTextGroupOn(static_cast<const InstTX&>(inst).textGroup);
}

}  // namespace

S57DrawC& S57DrawC::Instance() {
  static S57DrawC drawer;
  return drawer;
}

S57DrawC::~S57DrawC() { ReleaseTexts(); }

// Texts go first: those not copied hold plain pointers into instruction lists, some of which the
// base class then destroys.
void S57DrawC::Clear() {
  ReleaseTexts();
  S57Draw::Clear();
}

// Turns away line work, missing lists and lists the frame pass has no use for, so the edge table
// holds only what can give symbols or texts at edge labels. The list is judged as a line's
// (primitive 2); false here means that nothing was stored.
bool S57DrawC::AddFeature(uint32_t edgeOffset, uint32_t edgeSize, bool lineWork, bool reversed, uint8_t priority,
                          const InstructionList* list, uint32_t featureRef) {
  if (lineWork || !list || !PassConsidersRecord(CspPass::kFrame, 2, *list)) return false;
  return S57Draw::AddFeature(edgeOffset, edgeSize, false, reversed, priority, list, featureRef);
}

// Filters as AddFeature does: the list is judged as a line's even when primitive says otherwise,
// and primitive goes on unchanged to the base class.
bool S57DrawC::AddFeatureList(uint8_t primitive, bool lineWork, uint8_t priority, const InstructionList* list,
                              uint32_t featureRef) {
  if (lineWork || !list || !PassConsidersRecord(CspPass::kFrame, 2, *list)) return false;
  return S57Draw::AddFeatureList(primitive, false, priority, list, featureRef);
}

// Queues only the position, the feature key and the instruction; DrawTexts builds the wording
// later from the feature's attributes. Without copy the instruction must outlive the queue, so
// callers ask for a copy when it comes from a local output list.
void S57DrawC::AddText(int32_t x, int32_t y, uint32_t featureKey, const InstBS& inst, uint8_t priority, bool copy) {
  TextItem item;
  item.x = x;
  item.y = y;
  item.featureKey = int32_t(featureKey);
  item.priority = priority;
  if (copy) {
    item.owned = inst.Clone();
    item.instruction = static_cast<const InstTX*>(item.owned.get());
  } else {
    item.instruction = static_cast<const InstTX*>(&inst);
  }
  texts.push_back(std::move(item));
}

// Turns index records into items along three routes: a style without an area-level procedure
// becomes one item per record, expanded while drawing; depth and restricted areas run their
// procedure per feature now; other procedures go to the obstruction and wreck builders. Items are
// appended to what the lists hold, so the previous cell's must have been cleared. An interruption
// leaves the lists partly filled.
void S57DrawC::CollectCell(VTCFile& cell) {
  currentCell = &cell;
  scaleDenominator = DrawingState().scaleDenominator;
  const DisplaySettings& settings = DisplaySettings::Instance();
  const RectI& query = DrawingState().queryRect;
  for (const IndexRecord& record : cell.IndexRecords()) {
    if (RenderThread::IsInterrupted()) return;
    if (record.scaleMinimum < 0) continue;
    const int32_t reference = StyleReference(record, settings);
    if (reference < 1 || !cell.LoadStyles()) continue;
    const StyleRecord* style = cell.Style(reference);
    if (!style || !PassConsidersRecord(CspPass::kFrame, record.primitive, style->instructions)) continue;
    const uint8_t procedure = AreaLevelProcedure(style->instructions);
    if (procedure == 0) {
      if (!IsStyleDisplayed(record, *style)) continue;
      DrawItemList& items = record.primitive == 1 ? pointItems : record.primitive == 2 ? lineItems : areaItems;
      // The item points at the record and the style inside the cell, which must stay loaded until
      // the items are gone.
      items.push_back(std::make_unique<DrawItemL>(&record, style));
      continue;
    }
    const int32_t objectCode = int32_t(record.objectCode);
    FeatureIterator it;
    it.InitInRect(&cell, record, query);
    if (procedure == kCspDepare || procedure == kCspResare) {
      if (record.primitive != 3) continue;
      const bool displayed = IsStyleDisplayed(record, *style);
      bool contours = true;
      settings.FindViewingGroup(13010, contours);
      // A restricted area needs its own display; a depth area is kept while either it or the
      // contours are shown. With displayed false and contours true, ApplyDepare still runs and is
      // told both.
      if (procedure == kCspResare ? !displayed : (!displayed && !contours)) continue;
      while (it.Next()) {
        if (RenderThread::IsInterrupted()) return;
        const LineEntry e = it.CurrentLine();
        AreaData& area = CurrentAreaData();
        if (!area.Read(cell.File(), e.geometryOffset, e.geometrySize)) continue;
        const uint32_t key = e.geometryOffset + uint32_t(e.geometrySize);
        if (!FeatureRecord::Current().Load(cell.File(), key)) continue;
        bool loaded = true;
        if (IsFeatureHidden(3, area.FeatureFlags(), e.geometryOffset, key, loaded)) continue;
        InstructionList out;
        // Starts afresh from the style for each feature, because the procedure is handed this
        // variable and the item stores what it holds afterwards.
        uint8_t priority = style->displayPriority;
        if (procedure == kCspDepare) {
          ApplyDepare(displayed, priority, contours, objectCode, out);
        } else {
          ApplyResare(out, priority);
        }
        if (!out.empty()) {
          areaItems.push_back(std::make_unique<DrawItemA>(e.geometryOffset, e.geometrySize, std::move(out), priority));
        }
      }
      continue;
    }
    if (record.primitive == 1) continue;  // point dangers are symbols of the tile pass
    const bool obstruction = procedure == kCspObstrn;
    while (it.Next()) {
      if (RenderThread::IsInterrupted()) return;
      if (record.primitive == 2) {
        // A wreck procedure on a line adds nothing; only obstructions have a line form.
        if (obstruction) AddLineObstruction(it, objectCode, *style, record.scaleMinimum);
      } else if (record.primitive == 3) {
        AddAreaObstruction(it, objectCode, obstruction, *style, record.scaleMinimum);
      }
    }
  }
  // Only the area items are sorted here. The point items wait for DrawPointItems, because the area
  // and edge stages still append to them.
  SortDrawItems(areaItems);
}

// The order follows the data: areas and edges add symbol items to pointItems, lines fill the edge
// table that DrawEdgeItems empties, and the point stage then paints the symbols. Texts gather
// along the way and are drawn last, over the symbols. A stage returns false only when interrupted,
// and then the remaining stages and the texts are skipped.
void S57DrawC::DrawCell(Plane& plane) {
  if (!currentCell) return;
  if (!DrawAreaItems() || !DrawLineItems() || !DrawEdgeItems() || !DrawPointItems()) return;
  if (!texts.empty()) DrawTexts(plane);
}

// Paints nothing itself. Items already built by a procedure yield their symbols at the area's
// label point, while record items are expanded here into the features within the query rectangle.
bool S57DrawC::DrawAreaItems() {
  CellFileHandle& file = currentCell->File();
  const RectI& query = DrawingState().queryRect;
  for (const auto& item : areaItems) {
    if (RenderThread::IsInterrupted()) return false;
    if (item->Kind() == kItemArea) {
      const auto& a = static_cast<const DrawItemA&>(*item);
      if (!PassConsidersRecord(CspPass::kFrame, 3, a.list)) continue;
      if (!CurrentAreaData().Read(file, a.geometryOffset, a.geometrySize)) continue;
      AreaLabel& label = CurrentAreaLabel();
      // One label object serves all areas, so the previous point is dropped first; Compute is not
      // passed the area and depends on the read just above.
      label.Reset();
      std::vector<int16_t> symbols;
      for (const auto& inst : a.list) {
        if (inst->type == kInstSY) {
          symbols.push_back(static_cast<const InstSY&>(*inst).symbol);
        } else if (inst->type == kInstSYS) {
          const auto& more = static_cast<const InstSYS&>(*inst).symbols;
          symbols.insert(symbols.end(), more.begin(), more.end());
        }
      }
      if (!symbols.empty() && label.Compute(file, coverageMask)) {
        AppendSymbolItems(pointItems, label.x, label.y, std::move(symbols), a.priority);
      }
    } else if (item->Kind() == kItemRecord) {
      const auto& l = static_cast<const DrawItemL&>(*item);
      FeatureIterator it;
      it.InitInRect(currentCell, *l.record, query);
      while (it.Next()) {
        if (RenderThread::IsInterrupted()) return false;
        const LineEntry e = it.CurrentLine();
        AreaData& area = CurrentAreaData();
        if (!area.Read(file, e.geometryOffset, e.geometrySize)) continue;
        const uint32_t key = e.geometryOffset + uint32_t(e.geometrySize);
        bool loaded = false;
        if (IsFeatureHidden(3, area.FeatureFlags(), e.geometryOffset, key, loaded)) continue;
        CollectAreaFeature(l.style->instructions, l.style->displayPriority, key);
      }
    }
  }
  areaItems.clear();
  return true;
}

// Texts are queued as they are met, while symbols are gathered and appended together at the end.
// If the label point or the record fails midway, the gathered symbols are dropped but texts
// already queued stay. The label is computed only when an instruction needs it, so an area with
// its text groups off and no symbols costs no computation.
void S57DrawC::CollectAreaFeature(const InstructionList& list, uint8_t priority, uint32_t featureKey) {
  CellFileHandle& file = currentCell->File();
  AreaLabel& label = CurrentAreaLabel();
  label.Reset();
  bool loaded = false;
  auto load = [&] {
    if (!loaded) loaded = FeatureRecord::Current().Load(file, featureKey);
    return loaded;
  };
  const double rotation = DrawingState().RotationDegrees();
  std::vector<int16_t> symbols;
  std::vector<uint32_t> turned;
  // Collects one SY or SYA at the label point; false when the feature can give nothing more.
  auto collectSymbol = [&](const InstBS& inst) {
    if (!label.Compute(file, coverageMask)) return false;
    if (inst.type == kInstSY) {
      symbols.push_back(static_cast<const InstSY&>(inst).symbol);
      return true;
    }
    if (!load()) return false;
    uint16_t angle = 0;
    const auto& sya = static_cast<const InstSYA&>(inst);
    // A symbol whose attribute gives no angle is left out, yet the feature goes on.
    if (SymbolAngleFromAttribute(rotation, sya, &angle)) turned.push_back(DrawItemSYSA::Element(sya.symbol, angle));
    return true;
  };
  bool going = true;
  for (const auto& inst : list) {
    if (!inst) continue;
    if (IsText(*inst)) {
      if (!TextGroupOn(*inst)) continue;
      if (!label.Compute(file, coverageMask)) {
        going = false;
        break;
      }
      AddText(label.x, label.y, featureKey, *inst, priority, false);
    } else if (inst->type == kInstSY || inst->type == kInstSYA) {
      if (!collectSymbol(*inst)) {
        going = false;
        break;
      }
    }
  }
  // load() stands last so that the record is read only when the frame pass has a procedure to run.
  if (going && PrimitiveProcedure(CspPass::kFrame, 3, list) != 0 && load()) {
    AreaProcedureOutput out;
    RunAreaProcedure(CspPass::kFrame, *this, priority, list, featureKey, out);
    for (const auto& inst : out.texts) {
      if (!label.Compute(file, coverageMask)) {
        going = false;
        break;
      }
      // Copied because out dies with this block, while the text waits for DrawTexts.
      AddText(label.x, label.y, featureKey, *inst, priority, true);
    }
    for (const auto& inst : out.centred) {
      if (!going || !collectSymbol(*inst)) {
        going = false;
        break;
      }
    }
  }
  if (!going) return;
  AppendSymbolItems(pointItems, label.x, label.y, std::move(symbols), priority);
  AppendTurnedSymbolItems(pointItems, label.x, label.y, std::move(turned), priority);
}

// Expands the line records into entries of the edge table and paints nothing; labels wait until
// all lines are in, when edges shared by several features have been settled by priority.
bool S57DrawC::DrawLineItems() {
  CellFileHandle& file = currentCell->File();
  const RectI& query = DrawingState().queryRect;
  for (const auto& item : lineItems) {
    if (RenderThread::IsInterrupted()) return false;
    if (item->Kind() != kItemRecord) continue;
    const auto& l = static_cast<const DrawItemL&>(*item);
    FeatureIterator it;
    it.InitInRect(currentCell, *l.record, query);
    while (it.Next()) {
      if (RenderThread::IsInterrupted()) return false;
      const LineEntry e = it.CurrentLine();
      LineData& line = CurrentLineData();
      if (!line.Read(file, e.geometryOffset, e.geometrySize)) continue;
      const uint32_t key = e.geometryOffset + uint32_t(e.geometrySize);
      bool loaded = false;
      if (IsFeatureHidden(2, line.FeatureFlags(), e.geometryOffset, key, loaded)) continue;
      CollectLineFeature(l.style->instructions, int32_t(l.record->objectCode), l.style->displayPriority, key, loaded);
    }
  }
  lineItems.clear();
  return true;
}

// Without a procedure the style's own list goes straight to the edges and no record is read here.
// Otherwise the procedure gets this object as its drawer, so the edges it adds come back through
// AddFeature and AddFeatureList and their filter.
void S57DrawC::CollectLineFeature(const InstructionList& list, int32_t objectCode, uint8_t priority,
                                  uint32_t featureKey, bool& loaded) {
  if (PrimitiveProcedure(CspPass::kFrame, 2, list) == 0) {
    AddFeatureList(2, false, priority, &list, featureKey);
    return;
  }
  if (!loaded && !FeatureRecord::Current().Load(currentCell->File(), featureKey)) return;
  loaded = true;
  RunLineProcedure(CspPass::kFrame, *this, objectCode, priority, list, featureKey);
}

bool S57DrawC::DrawEdgeItems() {
  // Pointers are sorted instead of the table itself; they stay valid because collecting an entry
  // adds to pointItems and texts, not to the edges.
  std::vector<const EdgeEntry*> entries;
  entries.reserve(Edges().size());
  for (const auto& [offset, entry] : Edges()) entries.push_back(&entry);
  SortEdgeEntries(entries);
  uint32_t lastKey = 0;
  for (const EdgeEntry* entry : entries) {
    if (RenderThread::IsInterrupted()) return false;
    CollectEdgeEntry(*entry, lastKey);
  }
  // Queued texts point into the entries' instruction lists, so those lists have to outlive this
  // call, up to ReleaseTexts.
  ClearEdges();
  return true;
}

// lastKey names the record now loaded, so that consecutive entries of one feature share a single
// load; 0 means none. A missing label point or record ends the entry before its symbols are
// appended, though texts queued earlier remain.
void S57DrawC::CollectEdgeEntry(const EdgeEntry& entry, uint32_t& lastKey) {
  if (entry.lineWork || !entry.list || !currentCell) return;
  CellFileHandle& file = currentCell->File();
  EdgeLabel& label = CurrentEdgeLabel();
  label.Reset();
  const double rotation = DrawingState().RotationDegrees();
  std::vector<int16_t> symbols;
  std::vector<uint32_t> turned;
  for (const auto& inst : *entry.list) {
    if (!inst) continue;
    if (IsText(*inst)) {
      if (!TextGroupOn(*inst)) continue;
      if (!label.Compute(entry, file, coverageMask)) return;
      AddText(label.x, label.y, entry.featureRef, *inst, entry.priority, false);
    } else if (inst->type == kInstSY || inst->type == kInstSYS) {
      if (!label.Compute(entry, file, coverageMask)) return;
      if (inst->type == kInstSY) {
        symbols.push_back(static_cast<const InstSY&>(*inst).symbol);
      } else {
        const auto& more = static_cast<const InstSYS&>(*inst).symbols;
        symbols.insert(symbols.end(), more.begin(), more.end());
      }
    } else if (inst->type == kInstSYA && entry.featureRef > 0) {
      if (!label.Compute(entry, file, coverageMask)) return;
      if (entry.featureRef != lastKey) {
        if (!FeatureRecord::Current().Load(file, entry.featureRef)) {
          lastKey = 0;
          return;
        }
        lastKey = entry.featureRef;
      }
      uint16_t angle = 0;
      const auto& sya = static_cast<const InstSYA&>(*inst);
      if (SymbolAngleFromAttribute(rotation, sya, &angle)) turned.push_back(DrawItemSYSA::Element(sya.symbol, angle));
    }
  }
  AppendSymbolItems(pointItems, label.x, label.y, std::move(symbols), entry.priority);
  AppendTurnedSymbolItems(pointItems, label.x, label.y, std::move(turned), entry.priority);
}

// Sorted only now, since the earlier stages were still appending. Symbol items are painted at
// once, whereas record items only queue texts; CollectPointFeature must not add to pointItems,
// because this loop is walking it. The drawing state's painter must be set.
bool S57DrawC::DrawPointItems() {
  SortDrawItems(pointItems);
  SymbolRenderer& painter = *DrawingState().painter;
  const RectI& query = DrawingState().queryRect;
  for (const auto& item : pointItems) {
    if (RenderThread::IsInterrupted()) return false;
    if (item->Kind() == kItemSymbols) {
      const auto& s = static_cast<const DrawItemSYS&>(*item);
      for (int16_t symbol : s.symbols) {
        if (symbol >= 0) painter.DrawSymbol(uint16_t(symbol), s.x, s.y, 0);
      }
    } else if (item->Kind() == kItemTurnedSymbols) {
      const auto& s = static_cast<const DrawItemSYSA&>(*item);
      for (uint32_t e : s.elements) {
        const int16_t symbol = DrawItemSYSA::SymbolOf(e);
        if (symbol >= 0) painter.DrawSymbol(uint16_t(symbol), s.x, s.y, DrawItemSYSA::AngleOf(e));
      }
    } else if (item->Kind() == kItemRecord) {
      const auto& l = static_cast<const DrawItemL&>(*item);
      if (l.record->objectCode == kSoundingObjectCode) continue;  // soundings live in the tiles
      FeatureIterator it;
      it.InitInRect(currentCell, *l.record, query);
      while (it.Next()) {
        if (RenderThread::IsInterrupted()) return false;
        const PointEntry p = it.CurrentPoint();
        int32_t x = 0, y = 0;
        PassViewTransform().WorldToScreenI(p.x, p.y, &x, &y);
        bool loaded = false;
        if (IsFeatureHidden(1, p.flags, p.recordOffset, p.recordOffset, loaded)) continue;
        CollectPointFeature(x, y, l, p.recordOffset, p.flags);
      }
    }
  }
  pointItems.clear();
  return true;
}

// A point under the coverage mask gives nothing, and without a mask no point is covered. Texts
// come first from the style's list, which needs no record, then from the procedure, which needs
// both the record and the point flags in place. Symbols in the style's list are not handled here.
void S57DrawC::CollectPointFeature(int32_t x, int32_t y, const DrawItemL& item, uint32_t featureKey, uint8_t flags) {
  if (coverageMask && coverageMask->IsCovered(x, y)) return;
  const InstructionList& list = item.style->instructions;
  const uint8_t priority = item.style->displayPriority;
  for (const auto& inst : list) {
    if (inst && IsText(*inst) && TextGroupOn(*inst)) AddText(x, y, featureKey, *inst, priority, false);
  }
  if (PrimitiveProcedure(CspPass::kFrame, 1, list) == 0) return;
  if (!FeatureRecord::Current().Load(currentCell->File(), featureKey)) return;
  SetCurrentPointFlags(flags);
  InstructionList out;
  RunPointProcedure(CspPass::kFrame, *this, int32_t(item.record->objectCode), list, out);
  for (const auto& inst : out) {
    if (IsText(*inst) && TextGroupOn(*inst)) AddText(x, y, featureKey, *inst, priority, true);
  }
}

}  // namespace Vantir
