// "cells.cat" loading, the quadtree, cell selection and chart file names.
#include "chartdata/cell_catalog.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "chartdata/cell_cache.h"
#include "chartdata/cell_file.h"
#include "chartdata/chart_file_problems.h"
#include "foundation/app_folder.h"
#include "foundation/byte_cursor.h"
#include "foundation/file_system.h"

namespace Vantir {

namespace {

// Loads the list of chart cells, indexes their extents in a quadtree and picks the cells to draw
// for a view, in drawing order. Loading resets everything, reads the records and then builds the
// tree, whose nodes hold plain pointers into the entry table; these, and the pointers a selection
// returns, are valid only until the next reset or load. A selection walks the tree, filters by
// display scale, sorts, and then thins out cells that a coarser one covers. Cells are opened
// through a cache created on first use, which reads the projection kept here.
constexpr int32_t kMaxCatalogRecord = 256;
// Four single bytes, four doubles, a 16-bit name length and four 32-bit integers: 4 + 32 + 2 + 16
// = 54.
constexpr int32_t kCatalogFixedBody = 54;  // body bytes besides the name
constexpr size_t kMaxNodeEntries = 16;
// Identical extents pile up one level per 16 entries; past this depth a node keeps them all.
constexpr int kMaxQuadDepth = 48;

struct DisplayHooks {
  std::mutex mutex;
  std::function<bool(const std::string&)> hiddenCellTest;
  SourceCacheHooks sources;
};

DisplayHooks& Hooks() {
  static DisplayHooks hooks;
  return hooks;
}

// Extents that merely share an edge do not overlap, so a cell ending exactly where the rectangle
// begins is left out.
bool StrictlyOverlaps(const CellEntry& e, const RectD& r) {
  return e.x1 < r.right && r.left < e.x2 && e.y1 < r.bottom && r.top < e.y2;
}

// The length is checked twice: first for the 38 bytes up to and including the name length, then,
// once that is known, for the whole record. A name of 8 bytes needs 62; bytes beyond that are
// ignored.
bool DecodeEntry(const uint8_t* b, int32_t length, CellEntry* e) {
  if (length < kCatalogFixedBody - 16) return false;
  ByteCursor in(b, size_t(length));
  uint16_t n = 0;
  if (!(in.U8(e->type) && in.U8(e->level) && in.U8(e->hidden) && in.U8(e->flag) && in.F64(e->x1) &&
        in.F64(e->y1) && in.F64(e->x2) && in.F64(e->y2) && in.U16(n)))
    return false;
  if (length < kCatalogFixedBody + n) return false;
  return in.Text(n, e->name) && in.I32(e->compilationScale) && in.I32(e->largestScale) &&
         in.I32(e->smallestScale) && in.I32(e->orderKey);
}

}  // namespace

void SetSourceCacheHooks(SourceCacheHooks hooks) {
  std::lock_guard<std::mutex> lock(Hooks().mutex);
  Hooks().sources = std::move(hooks);
}

SourceCacheHooks CurrentSourceCacheHooks() {
  std::lock_guard<std::mutex> lock(Hooks().mutex);
  return Hooks().sources;
}

void SetHiddenCellTest(std::function<bool(const std::string&)> test) {
  std::lock_guard<std::mutex> lock(Hooks().mutex);
  Hooks().hiddenCellTest = std::move(test);
}

// The entry's own flag decides first. The registered test is asked only for the rest, and with
// none registered they count as shown.
bool IsCellHidden(const CellEntry* entry) {
  if (entry == nullptr) return false;
  if (entry->hidden) return true;
  std::function<bool(const std::string&)> test;
  {
    // Only the copy is made under the lock, so the test may itself use the hook functions without
    // a deadlock.
    std::lock_guard<std::mutex> lock(Hooks().mutex);
    test = Hooks().hiddenCellTest;
  }
  return test && test(entry->name);
}

CellCatalog::CellCatalog(std::string dataFolder) : dataFolder_(EnsureTrailingSlash(dataFolder)) {
  ellipsoid_.InitWgs84();
  projection_.SetTrueScaleLatitude(0);
}

// At process exit other subsystems' objects may already be gone: only what the manager owns is
// released here, no registered hook is called.
CellCatalog::~CellCatalog() {
  cellCache_.reset();
  root_.reset();
  entries_.clear();
}

// The data folder is asked for once, at the first call; later changes go through SetDataFolder.
CellCatalog& CellCatalog::Instance() {
  static CellCatalog catalog(GetDataFolder());
  return catalog;
}

// Kind 0 is the WGS 84 ellipsoid, and every other value a sphere with the same semi-major axis.
// The true-scale latitude is kept, but set again once the new eccentricity is in place.
void CellCatalog::SetEllipsoid(uint8_t kind) {
  // Other threads (the user-interface thread's scale bar and pointer read-outs, the feeds placing
  // ships) read the projection without pausing with the render thread: it is written only when the
  // ellipsoid really changes, not on every reset or load of the same one.
  if (kind == ellipsoidKind_) return;
  ellipsoidKind_ = kind;
  projection_.semiMajorAxis = Mercator::kWgs84A;
  if (kind == 0) {
    projection_.eccentricity = Mercator::kWgs84E;
    projection_.eccentricitySquared = Mercator::kWgs84E2;
    ellipsoid_.InitWgs84();
  } else {
    projection_.eccentricity = 0;
    projection_.eccentricitySquared = 0;
    ellipsoid_.InitSphere(Mercator::kWgs84A);
  }
  projection_.SetTrueScaleLatitude(projection_.trueScaleLatitude);
}

void CellCatalog::Reset() {
  SetEllipsoid(0);
  CloseCellCache();
  CloseSourceCache();
  root_.reset();
  entries_.clear();
}

bool CellCatalog::Load() {
  const std::string path = dataFolder_ + "cells.cat";
  if (!ReadCatalogue(path)) {
    // Without the catalogue the chart shows sea only: the operator is told which file is at fault.
    ReportChartFileProblem(path, FileExists(path) ? ChartFileFault::kDamaged : ChartFileFault::kMissing);
    return false;
  }
  ClearChartFileProblem(path);
  return true;
}

bool CellCatalog::ReadCatalogue(const std::string& path) {
  Reset();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  // Drops what was read so far and puts the ellipsoid back to WGS 84, as the header may already
  // have changed it.
  auto fail = [&] {
    std::fclose(f);
    Reset();
    return false;
  };
  uint8_t header[8];
  if (std::fread(header, 1, 8, f) != 8 || header[0] != 'C' || header[1] != 'A' || header[2] != 'T') return fail();
  SetEllipsoid(header[3]);
  uint8_t countBytes[4];
  if (std::fread(countBytes, 1, 4, f) != 4) {
    std::fclose(f);
    root_.reset();
    entries_.clear();
    return false;
  }
  int32_t count = 0;
  // A count of zero or less reads no records and still succeeds, with an empty catalogue.
  ByteCursor(countBytes).I32(count);
  uint8_t body[kMaxCatalogRecord];
  // Records are read one by one into a fixed buffer: a lying count costs nothing until the file ends.
  for (int32_t i = 0; i < count; ++i) {
    uint8_t lengthBytes[4];
    if (std::fread(lengthBytes, 1, 4, f) != 4) return fail();
    int32_t length = 0;
    ByteCursor(lengthBytes).I32(length);
    // The length is checked before the read because it comes from the file: more than 256 would
    // overrun the buffer, and a negative one would turn into a huge size.
    if (length < 1 || length > kMaxCatalogRecord || std::fread(body, 1, size_t(length), f) != size_t(length)) {
      return fail();
    }
    auto entry = std::make_unique<CellEntry>();
    if (!DecodeEntry(body, length, entry.get())) return fail();
    // A name that would open a file outside the data folder is refused on its own; the record
    // itself was whole, so the rest of the catalogue stands.
    if (!IsPlainChartName(entry->name)) continue;
    // Names are the keys for finding and opening cells, so a repeated one refuses the whole
    // catalogue.
    if (entries_.count(entry->name)) return fail();
    std::string name = entry->name;
    entries_.emplace(std::move(name), std::move(entry));
  }
  std::fclose(f);
  BuildIndex();
  return true;
}

void CellCatalog::BuildIndex() {
  if (!root_) root_ = std::make_unique<CellQuadNode>();
  *root_ = CellQuadNode{};
  if (entries_.empty()) return;
  std::vector<CellEntry*> list;
  list.reserve(entries_.size());
  for (auto& [name, e] : entries_) list.push_back(e.get());
  // The largest extents come first, so they get the limited places in the upper nodes before
  // smaller ones do.
  std::stable_sort(list.begin(), list.end(),
                   [](const CellEntry* a, const CellEntry* b) { return a->Width() * a->Height() > b->Width() * b->Height(); });
  // The bounds start from a real extent; starting from zeros would stretch the box to the origin.
  root_->x1 = list[0]->x1;
  root_->y1 = list[0]->y1;
  root_->x2 = list[0]->x2;
  root_->y2 = list[0]->y2;
  for (const CellEntry* e : list) {
    root_->x1 = std::min(root_->x1, e->x1);
    root_->y1 = std::min(root_->y1, e->y1);
    root_->x2 = std::max(root_->x2, e->x2);
    root_->y2 = std::max(root_->y2, e->y2);
  }
  // A fifth of the whole extent is the size below which nodes stop splitting by fit: for charts
  // spanning 100 by 50, a node splits while it is at least 20 wide or 10 high.
  Fill(root_.get(), list, (root_->x2 - root_->x1) / 5, (root_->y2 - root_->y1) / 5, 0);
}

// An entry that fits wholly inside a quarter goes down to it, and the others stay here until the
// node is full. Forty identical extents end up as 16, 16 and 8 on three levels.
void CellCatalog::Fill(CellQuadNode* node, std::vector<CellEntry*>& list, double minWidth, double minHeight,
                       int depth) {
  enum { kUpperRight, kUpperLeft, kLowerLeft, kLowerRight };
  std::vector<CellEntry*> quarters[4];
  const double cx = (node->x1 + node->x2) / 2, cy = (node->y1 + node->y2) / 2;
  const bool splits = (node->x2 - node->x1) >= minWidth || (node->y2 - node->y1) >= minHeight;
  for (CellEntry* e : list) {
    if (depth >= kMaxQuadDepth) {
      node->entries.push_back(e);
      continue;
    }
    if (splits) {
      int q = -1;
      // The centre lines belong to the right and upper quarters. With the centre at 50, an extent
      // from 50 to 90 fits the right side, while one from 10 to 50 fits neither.
      if (e->x1 >= node->x1 && e->y1 >= node->y1 && e->x2 < cx && e->y2 < cy) {
        q = kLowerLeft;
      } else if (e->x1 >= cx && e->y1 >= node->y1 && e->x2 <= node->x2 && e->y2 < cy) {
        q = kLowerRight;
      } else if (e->x1 >= node->x1 && e->y1 >= cy && e->x2 < cx && e->y2 <= node->y2) {
        q = kUpperLeft;
      } else if (e->x1 >= cx && e->y1 >= cy && e->x2 <= node->x2 && e->y2 <= node->y2) {
        q = kUpperRight;
      }
      if (q >= 0) {
        quarters[q].push_back(e);
        continue;
      }
    }
    // A full node passes the entry on by its centre, even if it reaches across the centre lines.
    if (node->entries.size() >= kMaxNodeEntries) {
      double ex = (e->x1 + e->x2) / 2, ey = (e->y1 + e->y2) / 2;
      int q = ex < cx ? (ey < cy ? kLowerLeft : kUpperLeft) : (ey < cy ? kLowerRight : kUpperRight);
      quarters[q].push_back(e);
    } else {
      node->entries.push_back(e);
    }
  }
  for (int q = 0; q < 4; ++q) {
    if (quarters[q].empty()) continue;
    auto child = std::make_unique<CellQuadNode>();
    // The child's box is the union of its entries, not the geometric quarter. An entry passed on
    // by its centre is thus still covered, though sibling boxes may overlap.
    child->x1 = quarters[q][0]->x1;
    child->y1 = quarters[q][0]->y1;
    child->x2 = quarters[q][0]->x2;
    child->y2 = quarters[q][0]->y2;
    for (const CellEntry* e : quarters[q]) {
      child->x1 = std::min(child->x1, e->x1);
      child->y1 = std::min(child->y1, e->y1);
      child->x2 = std::max(child->x2, e->x2);
      child->y2 = std::max(child->y2, e->y2);
    }
    Fill(child.get(), quarters[q], minWidth, minHeight, depth + 1);
    node->children[q] = std::move(child);
  }
}

// Appends to the output without clearing it. Without a view the scale filter is skipped and only
// the overlap counts.
void CellCatalog::Query(const CellQuadNode* node, const RectD& r, const Viewport* view, float pixelSizeMm,
                        std::vector<const CellEntry*>* out) const {
  if (node == nullptr) return;
  // A node's box covers everything beneath it, so a miss here rules out the whole branch. Touching
  // edges pass, and the stricter test is left to the entries.
  if (!(node->x1 <= r.right && r.left <= node->x2 && node->y1 <= r.bottom && r.top <= node->y2)) return;
  for (const CellEntry* e : node->entries) {
    if (!StrictlyOverlaps(*e, r)) continue;
    if (view && !PassesScaleFilter(*e, *view, pixelSizeMm)) continue;
    out->push_back(e);
  }
  for (const auto& child : node->children) Query(child.get(), r, view, pixelSizeMm, out);
}

void CellCatalog::CollectIntersecting(const CellQuadNode* node, const RectD& mapRect,
                                      std::vector<const CellEntry*>* out) const {
  Query(node, mapRect, nullptr, 0, out);
}

// Gives the denominator of the display scale at the cell's centre, and k, the shrinking of the
// parallel there. With 0.2 mm pixels and 0.1 pixels per map unit, 1000 / 0.2 / 0.1 is 50000 at the
// equator, and 25000 where k is 0.5.
double CellCatalog::DisplayScaleAt(const CellEntry& e, const Viewport& view, float p, double* kOut) const {
  double cx = (e.x1 + e.x2) / 2, cy = (e.y1 + e.y2) / 2;
  double k = 1;
  if (std::fabs(cy) > 1e-6) {
    double lon, lat;
    projection_.Inverse(cx, cy, &lon, &lat);
    k = projection_.ParallelRadius(lat) / projection_.semiMajorAxis;
  }
  if (kOut) *kOut = k;
  return k * (1000.0 / p) / view.scale;
}

bool CellCatalog::PassesScaleFilter(const CellEntry& e, const Viewport& view, float p) const {
  double k;
  double d = DisplayScaleAt(e, view, p, &k);
  double w = e.Width(), h = e.Height();
  auto smaller = [&](double mm) {
    // Turns millimetres of screen into map length: 30 mm with 0.2 mm pixels at 0.1 pixels per unit
    // is 1500. A cell counts as smaller only if both its sides are.
    double limit = mm / p / view.scale;
    return w < limit && h < limit;
  };
  // With no upper limit of its own, a cell is judged by its size on the screen. One compiled at
  // 1:50000 must reach 30 mm on a side, and 100 mm once the display passes 1:200000; world-sized
  // cells need only 10 mm.
  if (e.largestScale < 1) {
    if (w > kWorldCircumferenceLimit || h > kWorldCircumferenceLimit) {
      if (smaller(10)) return false;
    } else if (smaller(30) || (d > 4.0 * e.compilationScale && smaller(100))) {
      return false;
    }
  } else {
    // The limit is multiplied by k because d carries the same factor. The tolerance keeps a cell
    // from vanishing through rounding when the display stands exactly at its limit.
    double u = double(e.largestScale) * k;
    if (d > u && !AgreeWithin(d, u, 1)) return false;
  }
  if (e.smallestScale > 0) {
    double s = double(e.smallestScale) * k;
    if (d < s && !AgreeWithin(d, s, 1)) return false;
  }
  return true;
}

bool CellDrawsBefore(const CellEntry& a, const CellEntry& b) {
  // Order keys count only if at least one is not negative, and a cell with a negative key then
  // goes before one that has a key.
  if ((a.orderKey >= 0 || b.orderKey >= 0) && a.orderKey != b.orderKey) return a.orderKey < b.orderKey;
  // Coarser cells are drawn first, so 1:100000 comes before 1:50000 and the finer one lies on top.
  // The last comparison, by name, settles the remaining ties, as names are unique in the
  // catalogue.
  if (a.compilationScale != b.compilationScale) return a.compilationScale > b.compilationScale;
  if (a.level != b.level) return a.level < b.level;
  if (a.type != b.type) return a.type < b.type;
  return a.name < b.name;
}

void CellCatalog::SelectCellsInView(const Viewport& view, float pixelSizeMm, std::vector<const CellEntry*>* out) const {
  RectD screen{double(view.screenX), double(view.screenY), double(view.screenX) + view.screenWidth,
               double(view.screenY) + view.screenHeight};
  RectD map = view.ScreenRectToMap(screen, false);
  RectD bounds = root_ ? RectD{root_->x1, root_->y1, root_->x2, root_->y2} : RectD{};
  // For a view wholly beside the charts the clipped rectangle comes out reversed, its left beyond
  // its right or its top beyond its bottom, and Query rejects it at the root.
  RectD r{std::max(map.left, bounds.left), std::max(map.top, bounds.top), std::min(map.right, bounds.right),
          std::min(map.bottom, bounds.bottom)};
  SelectCells(view, pixelSizeMm, r, out);
}

void CellCatalog::SelectCells(const Viewport& view, float p, const RectD& r, std::vector<const CellEntry*>* out) const {
  out->clear();
  if (!root_) return;
  Query(root_.get(), r, &view, p, out);
  std::sort(out->begin(), out->end(), [](const CellEntry* a, const CellEntry* b) { return CellDrawsBefore(*a, *b); });

  const double screenSpan = 600.0 / p / view.scale;  // map length of 600 mm of screen
  // Goes from the last drawn cell down to index 1; the first has nothing beneath it that could
  // replace it. Going backwards, an erase does not shift the entries still to be visited.
  for (size_t i = out->size(); i-- > 1;) {
    const CellEntry& c = *(*out)[i];
    if (c.largestScale >= 1) continue;
    // Ends the whole pass, not just this cell's turn. A cell compiled at 1:50000 is considered for
    // removal only while the display is coarser than 1:100000.
    if (c.level <= 1 || 2.0 * c.compilationScale >= DisplayScaleAt(c, view, p, nullptr)) break;
    for (size_t j = i; j-- > 0;) {
      // Looks for the nearest cell beneath that has a lower level, contains this one entirely and
      // is less than 8 times coarser: for 1:50000, finer than 1:400000.
      const CellEntry& m = *(*out)[j];
      if (m.flag != 0 || m.level >= c.level) continue;
      if (!(m.x1 <= c.x1 && m.y1 <= c.y1 && m.x2 >= c.x2 && m.y2 >= c.y2)) continue;
      if (!(double(m.compilationScale) < 8.0 * c.compilationScale)) continue;
      // A cell that spans 600 mm of screen or more in either direction stays even though it is
      // covered.
      if (c.Width() < screenSpan && c.Height() < screenSpan) out->erase(out->begin() + long(i));
      break;
    }
  }
}

VTCFile* CellCatalog::OpenCell(const CellEntry& entry) {
  if (!cellCache_) {
    cellCache_ = std::make_unique<CellCache>(dataFolder_, &projection_);
    // The tables must be in place before the first cell opens, since they are applied during
    // opening.
    cellCache_->LoadTables(true, true);
  }
  return cellCache_->OpenCell(entry.name);
}

// The caches go first, as they would otherwise keep serving the old folder's files under the same
// names. The entries stay those of the old catalogue until Load is called.
void CellCatalog::SetDataFolder(const std::string& folder) {
  CloseCellCache();
  CloseSourceCache();
  dataFolder_ = EnsureTrailingSlash(folder);
}

// Every pointer OpenCell returned becomes invalid; the next OpenCell builds a new cache and reads
// the tables again.
void CellCatalog::CloseCellCache() { cellCache_.reset(); }

void CellCatalog::CloseSourceCache() {
  SourceCacheHooks sources = CurrentSourceCacheHooks();
  if (sources.closeAll) sources.closeAll();
}

bool IsPlainChartName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The length is given because the third character is a zero byte, which would otherwise end the
  // literal. A name holding one would be cut short when passed to the C file functions.
  return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::string FileBaseName(const std::string& path) {
  if (path.empty()) return std::string();
  size_t start = 0;
  // Skips a drive prefix that has no slash after it, so C:CN123.vtc gives CN123.
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) start = 2;
  size_t slash = path.find_last_of("/\\");
  if (slash != std::string::npos && slash + 1 > start) start = slash + 1;
  std::string file = path.substr(start);
  size_t dot = file.rfind('.');
  // A leading dot does not start an extension, so .vtc is returned whole; only the last one is
  // cut, so a.b.vtc gives a.b.
  if (dot == std::string::npos || dot == 0) return file;
  return file.substr(0, dot);
}

// Returns 1 for the catalogue, 2 for a vtc cell, 3 for the scale minimums, 4 for a vtd file, 5 for
// the feature tables and 0 for anything else. The base name is filled only for 2 and 4.
// Comparisons are case-sensitive, so CN123.VTC gives 0.
int ClassifyChartFile(const std::string& fileName, std::string* baseName) {
  baseName->clear();
  if (fileName == "cells.cat") return 1;
  if (fileName == "global.smc") return 3;
  if (fileName == "global.ftb") return 5;
  // A name in the data folder is taken whole: here a backslash or a leading "C:" is part of the
  // name (an archive packed on Windows unpacks to names like old\CN123.vtc), not a folder or a
  // drive, so such a file is never taken for the cell CN123. A name the catalogue could not give a
  // cell or store is no chart file at all.
  if (!IsPlainChartName(fileName)) return 0;
  const size_t dot = fileName.rfind('.');
  if (dot == std::string::npos || dot == 0) return 0;
  const std::string ext = fileName.substr(dot + 1);
  const int kind = ext == "vtc" ? 2 : ext == "vtd" ? 4 : 0;
  if (kind != 0) *baseName = fileName.substr(0, dot);
  return kind;
}

}  // namespace Vantir
