// The per-frame S-52 pass: what cannot live in raster tiles, drawn once per frame over them, cell
// by cell: texts, the centred symbols of areas and the symbols at the label points of lines. Label
// points covered by finer cells (the frame's coverage mask) are skipped, and texts are placed
// against the frame's declutter plane, shared by every cell of the frame.
//
// The frame driver runs, for every cell of the frame: CollectCell, DrawCell, then Clear. Render
// thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "presentation/instruction.h"
#include "render/s52/s57_draw.h"

namespace Vantir {

class CoverageMask;
class DrawItemL;
class Plane;
class VTCFile;

// One collected text: its anchor on the screen, the feature it belongs to (record offset; 0 or
// less for none) and its TX or TE instruction, owned when it is a copy made for this text.
struct TextItem {
  int32_t x = 0, y = 0;
  int32_t featureKey = 0;
  const InstTX* instruction = nullptr;
  std::unique_ptr<InstBS> owned;
  uint8_t priority = 0;
};

class S57DrawC : public S57Draw {
 public:
  static S57DrawC& Instance();
  ~S57DrawC() override;

  void Clear() override;
  // Only lists that hold something this pass draws, and never line work of the tile pass.
  bool AddFeature(uint32_t edgeOffset, uint32_t edgeSize, bool lineWork, bool reversed, uint8_t priority,
                  const InstructionList* list, uint32_t featureRef) override;
  bool AddFeatureList(uint8_t primitive, bool lineWork, uint8_t priority, const InstructionList* list,
                      uint32_t featureRef) override;

  void CollectCell(VTCFile& cell);
  void DrawCell(Plane& plane);
  // Places and draws the collected texts (last phase of DrawCell).
  void DrawTexts(Plane& plane);
  void ReleaseTexts() { texts.clear(); }

  void CollectAreaFeature(const InstructionList& list, uint8_t priority, uint32_t featureKey);
  void CollectLineFeature(const InstructionList& list, int32_t objectCode, uint8_t priority, uint32_t featureKey,
                          bool& loaded);
  void CollectEdgeEntry(const EdgeEntry& entry, uint32_t& lastKey);
  void CollectPointFeature(int32_t x, int32_t y, const DrawItemL& item, uint32_t featureKey, uint8_t flags);

  std::vector<TextItem> texts;
  const CoverageMask* coverageMask = nullptr;

 private:
  bool DrawAreaItems();
  bool DrawLineItems();
  bool DrawEdgeItems();
  bool DrawPointItems();
  void AddText(int32_t x, int32_t y, uint32_t featureKey, const InstBS& inst, uint8_t priority, bool copy);
};

}  // namespace Vantir
