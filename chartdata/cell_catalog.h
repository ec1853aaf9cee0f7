// The chart data manager: the cell catalogue "cells.cat" with its quadtree, cell selection by
// view and scale, the projection and ellipsoid of the chart data, and the open-cell cache.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chartdata/mercator.h"
#include "chartdata/viewport.h"
#include "foundation/ellipsoid.h"

namespace Vantir {

class CellCache;
class VTCFile;

// One record of "cells.cat".
struct CellEntry {
  uint8_t type = 0;    // 0 chart cell (".vtc"), 1 spatial layer store (".vtd")
  uint8_t level = 0;   // lower is more general
  uint8_t hidden = 0;  // non-zero: never drawn
  uint8_t flag = 0;    // non-zero: does not hide finer cells
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // extent, map metres
  std::string name;
  int32_t compilationScale = 0;
  int32_t largestScale = 0;   // largest display scale denominator drawn; < 1 none
  int32_t smallestScale = 0;  // smallest display scale denominator drawn; <= 0 none
  int32_t orderKey = -1;

  double Width() const { return x2 - x1; }
  double Height() const { return y2 - y1; }
};

// A quadtree node: bounds are the union of the extents below it; children upper-right,
// upper-left, lower-left, lower-right (larger y is up).
struct CellQuadNode {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::vector<CellEntry*> entries;  // at most 16 (non-owning)
  std::unique_ptr<CellQuadNode> children[4];
};

// The operations on spatial layer stores that the manager's change handling needs; registered by
// the spatial layer store when it exists (without it there is no source cache).
struct SourceCacheHooks {
  std::function<bool()> hasOpenSource;
  std::function<bool(const std::string& name)> closeSource;  // true when an entry was erased
  std::function<void()> closeAll;
};
void SetSourceCacheHooks(SourceCacheHooks hooks);
SourceCacheHooks CurrentSourceCacheHooks();

// The display settings' set of hidden cells; registered by the presentation library.
void SetHiddenCellTest(std::function<bool(const std::string& name)> test);

// Process-wide through Instance(); other instances serve tests. No lock of its own: it is read on
// the render thread, and loaded, reset and released only while the render thread is paused.
class CellCatalog {
 public:
  static constexpr double kWorldCircumferenceLimit = 40000000.0;

  explicit CellCatalog(std::string dataFolder);
  ~CellCatalog();
  CellCatalog(const CellCatalog&) = delete;
  CellCatalog& operator=(const CellCatalog&) = delete;

  // The manager on the application's data folder, created on first use.
  static CellCatalog& Instance();

  // Reads "cells.cat" of the data folder. A catalogue that is missing or damaged leaves the manager
  // empty, returns false and is reported once (chart_file_problems.h).
  bool Load();
  void Reset();
  void BuildIndex();
  void SelectCellsInView(const Viewport& view, float pixelSizeMm, std::vector<const CellEntry*>* out) const;
  void SelectCells(const Viewport& view, float pixelSizeMm, const RectD& mapRect,
                   std::vector<const CellEntry*>* out) const;
  // Every entry whose extent strictly overlaps the rectangle, without scale tests.
  void CollectIntersecting(const CellQuadNode* node, const RectD& mapRect, std::vector<const CellEntry*>* out) const;

  VTCFile* OpenCell(const CellEntry& entry);
  void CloseCellCache();
  void CloseSourceCache();
  CellCache* Cells() { return cellCache_.get(); }

  // Display scale denominator at the centre of an entry, and the latitude factor k there.
  double DisplayScaleAt(const CellEntry& entry, const Viewport& view, float pixelSizeMm, double* k) const;
  bool PassesScaleFilter(const CellEntry& entry, const Viewport& view, float pixelSizeMm) const;

  const std::map<std::string, std::unique_ptr<CellEntry>>& Entries() const { return entries_; }
  const CellQuadNode* Root() const { return root_.get(); }
  int32_t EllipsoidKind() const { return ellipsoidKind_; }
  const Mercator& Projection() const { return projection_; }
  const Ellipsoid& ReferenceEllipsoid() const { return ellipsoid_; }
  const std::string& DataFolder() const { return dataFolder_; }
  // Points the manager at another data folder (closes the caches; the catalogue stays).
  void SetDataFolder(const std::string& folder);

 private:
  bool ReadCatalogue(const std::string& path);
  void SetEllipsoid(uint8_t kind);
  void Fill(CellQuadNode* node, std::vector<CellEntry*>& list, double minWidth, double minHeight, int depth);
  void Query(const CellQuadNode* node, const RectD& r, const Viewport* view, float pixelSizeMm,
             std::vector<const CellEntry*>* out) const;

  std::unique_ptr<CellQuadNode> root_;
  std::map<std::string, std::unique_ptr<CellEntry>> entries_;
  int32_t ellipsoidKind_ = 0;
  Mercator projection_;
  Ellipsoid ellipsoid_;
  std::string dataFolder_;
  std::unique_ptr<CellCache> cellCache_;
};

// True when the entry's hidden byte is set or the display settings hide its name; false for null.
bool IsCellHidden(const CellEntry* entry);

// True when a cell or store name read from the catalogue names a file directly in the data folder:
// not empty, not "." or "..", and without '/', '\\' or NUL, so that folder + name + extension
// cannot reach outside the folder.
bool IsPlainChartName(const std::string& name);

// Kinds of chart data files, by the name of a file in the data folder: 1 "cells.cat", 2 cell,
// 3 "global.smc", 4 spatial layer store, 5 "global.ftb", 0 other, which includes every name that
// is not IsPlainChartName. The base name (the whole name without ".vtc" / ".vtd") is set for
// kinds 2 and 4, emptied otherwise.
int ClassifyChartFile(const std::string& fileName, std::string* baseName);
// The file name of a stored path without folder and extension ("a.b.vtd" -> "a.b"; ".vtc" stays);
// '\\' and a drive prefix count as separators, as in paths written on Windows.
std::string FileBaseName(const std::string& path);

// Drawing order of selected entries: true when a comes before b.
bool CellDrawsBefore(const CellEntry& a, const CellEntry& b);

}  // namespace Vantir
