// Open-cell cache, "global.smc" reading and the scale-minimum rewrite.
#include "chartdata/cell_cache.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "chartdata/cell_catalog.h"
#include "chartdata/cell_file.h"
#include "chartdata/chart_file_problems.h"
#include "foundation/byte_cursor.h"
#include "foundation/file_system.h"

namespace Vantir {

namespace {

// Hands out chart cells by name and keeps a bounded number of them open. LoadTables fills the
// scale-minimum and suppression tables, and OpenCell applies both to each cell as it opens it, so
// a changed table reaches a cell only by closing and reopening it. The map holds open and failed
// cells while the use list names only the open ones, so the two must change together. Pointers
// from OpenCell belong to the cache and die when their cell is evicted or closed.
constexpr size_t kScaleRecordSize = 9;

struct OverrideSlot {
  std::mutex mutex;
  ScaleOverrideSource source;
};

OverrideSlot& Overrides() {
  static OverrideSlot slot;
  return slot;
}

void ReadScaleMinimumFile(const std::string& path, ScaleMinimumMap* map) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return;
  uint8_t header[12];
  ByteCursor in(header);
  uint32_t count = 0;
  // The count sits at offset 8; the bytes between the three letters and it are not looked at.
  if (std::fread(header, 1, 12, f) == 12 && header[0] == 'S' && header[1] == 'M' && header[2] == 'C' &&
      in.Seek(8) && in.U32(count)) {
    // Records are read one by one, so a lying count costs no memory; a short record ends it.
    uint8_t r[kScaleRecordSize];
    for (uint32_t i = 0; i < count; ++i) {
      if (std::fread(r, 1, kScaleRecordSize, f) != kScaleRecordSize) {
        // A file cut short leaves no table rather than half of one: with three records promised
        // and two present, the two already stored go as well.
        map->clear();
        break;
      }
      ByteCursor record(r);
      int32_t objectCode = 0, scaleMinimum = 0;
      uint8_t primitive = 0;
      if (record.I32(objectCode) && record.I32(scaleMinimum) && record.U8(primitive))
        (*map)[ScaleMinimumKey(objectCode, primitive)] = scaleMinimum;
    }
  }
  std::fclose(f);
}

}  // namespace

void SetScaleOverrideSource(ScaleOverrideSource source) {
  std::lock_guard<std::mutex> lock(Overrides().mutex);
  Overrides().source = std::move(source);
}

// The factor k is the radius of the parallel through the cell's centre relative to the equator's.
// On a sphere at 60 degrees it is 0.5, so a table value of 50000 is stored as 25000.
void ApplyScaleMinimums(const ScaleMinimumMap& table, const Mercator& projection, VTCFile* cell) {
  if (table.empty() || cell == nullptr) return;
  const RectD& e = cell->Extent();
  double cx = (e.left + e.right) / 2, cy = (e.top + e.bottom) / 2;
  double k = 1;
  if (std::fabs(cy) > 1e-6) {
    double lon, lat;
    projection.Inverse(cx, cy, &lon, &lat);
    if (std::fabs(lat) > 1e-10) {
      lat = std::clamp(lat, -Mercator::kMaxLatitude, Mercator::kMaxLatitude) * 0.017453292519943295;
      double s = std::sin(lat);
      k = std::cos(lat) / std::sqrt(1 - projection.eccentricitySquared * s * s);
    }
  }
  for (IndexRecord& r : cell->IndexRecords()) {
    auto it = table.find(ScaleMinimumKey(int32_t(r.objectCode), r.primitive));
    if (it == table.end()) continue;
    int32_t v = it->second;
    // Only denominators are scaled; zero and negative values are markers and pass through as they
    // are.
    r.scaleMinimum = v >= 1 ? RoundToInt32(v * k) : v;
  }
}

CellCache::CellCache(std::string dataFolder, const Mercator* projection)
    : dataFolder_(std::move(dataFolder)), projection_(projection) {}

CellCache::~CellCache() { CloseAll(); }

void CellCache::CloseAll() {
  cells_.clear();  // each VTCFile closes its file when destroyed
  useList_.clear();
}

bool CellCache::HasOpenCell() const {
  for (const auto& [name, cell] : cells_) {
    if (cell) return true;
  }
  return false;
}

VTCFile* CellCache::OpenCell(const std::string& name) {
  auto found = cells_.find(name);
  if (found != cells_.end()) {
    if (found->second) {
      auto at = std::find(useList_.begin(), useList_.end(), name);
      // Moves the name to the back and keeps the order of the rest: after a use of A, the list A,
      // B, C reads B, C, A.
      if (at != useList_.end()) std::rotate(at, at + 1, useList_.end());
    }
    return found->second.get();
  }
  if (!IsPlainChartName(name)) {
    // The null entry makes later calls return at once, without trying the disk or reporting again.
    cells_[name] = nullptr;
    return nullptr;
  }
  auto cell = std::make_unique<VTCFile>();
  const std::string path = dataFolder_ + name + ".vtc";
  if (!cell->Open(path)) {
    cells_[name] = nullptr;
    ReportChartFileProblem(path, FileExists(path) ? ChartFileFault::kDamaged : ChartFileFault::kMissing);
    return nullptr;
  }
  ClearChartFileProblem(path);
  ApplyScaleMinimums(scaleMinimums_, *projection_, cell.get());
  cell->LoadFeatureLinks(tables_);  // a cell without usable links simply suppresses nothing
  // Runs only after the new cell has opened, so a failed open evicts nothing. Failed entries are
  // not in the use list and do not count towards the limit.
  if (useList_.size() >= kMaxOpenCells) {
    std::string oldest = useList_.front();
    useList_.erase(useList_.begin());
    cells_.erase(oldest);
  }
  useList_.push_back(name);
  VTCFile* raw = cell.get();
  cells_[name] = std::move(cell);
  return raw;
}

// Dropping a failed entry lets the next OpenCell try the file again.
bool CellCache::CloseCell(const std::string& name) {
  auto found = cells_.find(name);
  if (found == cells_.end()) return false;
  if (found->second) {
    auto at = std::find(useList_.begin(), useList_.end(), name);
    if (at != useList_.end()) useList_.erase(at);
  }
  cells_.erase(found);
  return true;
}

void CellCache::LoadTables(bool reloadScaleMinimums, bool reloadSuppression) {
  CloseAll();
  if (reloadScaleMinimums) {
    scaleMinimums_.clear();
    ReadScaleMinimumFile(dataFolder_ + "global.smc", &scaleMinimums_);
    // The source is copied under the lock and called outside it, so it may take its time or
    // register another without a deadlock.
    ScaleOverrideSource source;
    {
      std::lock_guard<std::mutex> lock(Overrides().mutex);
      source = Overrides().source;
    }
    if (source) source(&scaleMinimums_);
  }
  if (reloadSuppression) {
    tables_.Clear();
    tables_.Load(dataFolder_ + "global.ftb");
  }
}

}  // namespace Vantir
