// The per-tile S-52 pass: draws the chart features of one cell into one raster tile (area fills
// and patterns, area boundaries and lines with every shared edge stroked once in the style of the
// highest priority, point symbols, the output of the conditional procedures that need the feature
// itself, and soundings). Texts and the symbols placed on lines and areas are left to the
// per-frame pass.
//
// The tile driver runs, for every cell reaching the tile: CollectCell, DrawTile, then Clear (also
// after an interruption). Render thread only.
#pragma once

#include <cstdint>

#include "presentation/instruction_list.h"
#include "render/s52/s57_draw.h"

namespace Vantir {

class DrawItemL;
class VTCFile;

// Whether a style list has something the tile pass draws for a geometry kind: 1 point symbols or a
// procedure, 2 lines or a procedure, 3 lines, fills or a procedure other than RESTRN.
bool HasInstructionKind(uint8_t kind, const InstructionList& list);

class S57DrawT : public S57Draw {
 public:
  static S57DrawT& Instance();

  // Refuse line work for the frame pass's lists (pass flag 0) that hold nothing the tile draws.
  bool AddFeature(uint32_t edgeOffset, uint32_t edgeSize, bool lineWork, bool reversed, uint8_t priority,
                  const InstructionList* list, uint32_t featureRef) override;
  bool AddFeatureList(uint8_t primitive, bool lineWork, uint8_t priority, const InstructionList* list,
                      uint32_t featureRef) override;

  void CollectCell(VTCFile& cell);
  // The four phases in order; each returns false when the render thread was interrupted.
  void DrawTile();
  bool DrawAreaItems();
  bool DrawLineItems();
  bool DrawEdges();
  void DrawPointItems();

  void DrawAreaFeature(const InstructionList& list, uint8_t priority, uint32_t featureKey, bool& loaded);
  void DrawLineFeature(const InstructionList& list, int32_t objectCode, uint8_t priority, uint32_t featureKey,
                       bool& loaded);
  void DrawEdge(const EdgeEntry& entry);
  void DrawPointFeature(int32_t x, int32_t y, const DrawItemL& item, uint32_t featureKey, uint8_t flags,
                        bool& loaded);

 private:
  // Sets the drawing state's query rectangle for the list's extent; returns it.
  const RectI& QueryFor(const InstructionList& list, uint8_t geometryClass);
  void DrawPlainSoundings(const DrawItemL& item);
};

}  // namespace Vantir
