// "global.ftb" reader, the join with a cell's feature-link table, and the suppression tests.
#include "chartdata/feature_links.h"

#include <cstdio>
#include <cstdlib>

#include "chartdata/cell_file.h"

namespace Vantir {

namespace {

constexpr size_t kTableRecordSize = 20;
constexpr size_t kLinkEntrySize = 12;

uint32_t U32At(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
int32_t I32At(const uint8_t* p) { return static_cast<int32_t>(U32At(p)); }
FeatureId IdAt(const uint8_t* p) {
  return FeatureId{U32At(p), static_cast<uint16_t>(p[4] | p[5] << 8), static_cast<uint16_t>(p[6] | p[7] << 8)};
}

// A file read through stdio with its size known, so counts can be checked before reading.
class TableFile {
 public:
  explicit TableFile(const std::string& path) : f_(std::fopen(path.c_str(), "rb")) {
    if (f_ && std::fseek(f_, 0, SEEK_END) == 0) {
      long end = std::ftell(f_);
      remaining_ = end > 0 ? uint64_t(end) : 0;
      std::fseek(f_, 0, SEEK_SET);
    }
  }
  ~TableFile() {
    if (f_) std::fclose(f_);
  }
  bool IsOpen() const { return f_ != nullptr; }
  uint64_t Remaining() const { return remaining_; }
  bool Read(void* buffer, size_t n) {
    if (!f_ || n > remaining_) return false;
    if (n != 0 && std::fread(buffer, 1, n, f_) != n) return false;
    remaining_ -= n;
    return true;
  }

 private:
  FILE* f_;
  uint64_t remaining_ = 0;
};

bool ReadTableRecords(TableFile& file, int32_t count, std::map<FeatureId, std::vector<uint8_t>>* out) {
  if (count <= 0) return true;
  if (file.Remaining() / kTableRecordSize < uint64_t(count)) return false;
  uint8_t r[kTableRecordSize];
  for (int32_t i = 0; i < count; ++i) {
    if (!file.Read(r, sizeof r)) return false;
    out->emplace(IdAt(r), std::vector<uint8_t>(r + 8, r + kTableRecordSize));  // first record wins
  }
  return true;
}

}  // namespace

void FeatureLinkTables::Clear() {
  points_.clear();
  soundings_.clear();
  lines_.clear();
  areas_.clear();
}

const std::vector<PointI>* FeatureLinkTables::Soundings(const FeatureId& id) const {
  auto it = soundings_.find(id);
  return it == soundings_.end() ? nullptr : &it->second;
}

bool FeatureLinkTables::Load(const std::string& path) {
  Clear();
  TableFile file(path);
  if (!file.IsOpen()) return false;
  uint8_t header[8];
  if (!file.Read(header, 8) || header[0] != 'F' || header[1] != 'T' || header[2] != 'B' ||
      I32At(header + 4) < kMinVersion) {
    return false;
  }
  uint8_t counts[16];
  if (!file.Read(counts, 16)) return false;
  int32_t p = I32At(counts), s = I32At(counts + 4), l = I32At(counts + 8), a = I32At(counts + 12);
  bool ok = ReadTableRecords(file, p, &points_);
  for (int32_t i = 0; ok && i < s; ++i) {
    uint8_t group[12];
    if (!file.Read(group, 12)) {
      ok = false;
      break;
    }
    int32_t m = I32At(group + 8);
    if (m <= 0 || file.Remaining() / 8 < uint64_t(m)) {
      ok = false;
      break;
    }
    std::vector<uint8_t> raw(size_t(m) * 8);
    if (!file.Read(raw.data(), raw.size())) {
      ok = false;
      break;
    }
    std::vector<PointI> positions(static_cast<size_t>(m));
    for (int32_t j = 0; j < m; ++j) positions[size_t(j)] = PointI{I32At(&raw[8 * size_t(j)]), I32At(&raw[8 * size_t(j) + 4])};
    soundings_[IdAt(group)] = std::move(positions);  // a repeated identifier keeps its last list
  }
  ok = ok && ReadTableRecords(file, l, &lines_) && ReadTableRecords(file, a, &areas_);
  if (!ok) Clear();
  return ok;
}

bool FeatureSuppressionSets::SuppressesFeature(uint8_t primitive, int32_t offset) const {
  switch (primitive) {
    case 1:
      return points.count(offset) != 0;
    case 2:
      return lines.count(offset) != 0;
    case 3:
      return areas.count(offset) != 0;
    default:
      return false;
  }
}

bool FeatureSuppressionSets::SuppressesSounding(int32_t recordOffset, int32_t x, int32_t y) const {
  auto it = soundings.find(recordOffset);
  if (it == soundings.end() || it->second == nullptr) return false;
  for (const PointI& p : *it->second) {
    if (std::llabs(int64_t(p.x) - x) <= 100 && std::llabs(int64_t(p.y) - y) <= 100) return true;
  }
  return false;
}

bool VTCFile::LoadFeatureLinks(const FeatureLinkTables& tables) {
  suppression_.reset();
  if (tables.Empty()) return true;
  if (!IsOpen() || featureLinkOffset_ <= 0) return false;
  uint8_t counts[16];
  if (!file_.ReadAt(uint64_t(featureLinkOffset_) + 8, counts, 16)) return false;
  int64_t n[4];
  int64_t total = 0;
  for (int i = 0; i < 4; ++i) {
    n[i] = I32At(counts + 4 * i);
    if (n[i] < 0) return false;
    total += n[i];
  }
  if (total * int64_t(kLinkEntrySize) < 4) return true;
  uint64_t bytes = uint64_t(total) * kLinkEntrySize;
  uint64_t start = uint64_t(featureLinkOffset_) + 24;
  // The table ends where the file ends at the latest: a count past it is a damaged table.
  if (!file_.Holds(start, bytes)) return false;
  std::vector<uint8_t> raw(static_cast<size_t>(bytes));
  if (!file_.ReadAt(start, raw.data(), raw.size())) return false;

  auto sets = std::make_unique<FeatureSuppressionSets>();
  const uint8_t* e = raw.data();
  for (int group = 0; group < 4; ++group) {
    for (int64_t i = 0; i < n[group]; ++i, e += kLinkEntrySize) {
      FeatureId id = IdAt(e);
      int32_t offset = I32At(e + 8);
      switch (group) {
        case 0:
          if (tables.HasPoint(id)) sets->points.insert(offset);
          break;
        case 1:
          if (const std::vector<PointI>* list = tables.Soundings(id)) sets->soundings[offset] = list;
          break;
        case 2:
          if (tables.HasLine(id)) sets->lines.insert(offset);
          break;
        default:
          if (tables.HasArea(id)) sets->areas.insert(offset);
          break;
      }
    }
  }
  if (!sets->points.empty() || !sets->soundings.empty() || !sets->lines.empty() || !sets->areas.empty()) {
    suppression_ = std::move(sets);
  }
  return true;
}

}  // namespace Vantir
