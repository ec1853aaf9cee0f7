// "global.ftb" reader, the join with a cell's feature-link table, and the suppression tests.
#include "chartdata/feature_links.h"

#include <cstdio>
#include <cstdlib>

#include "chartdata/cell_file.h"
#include "foundation/byte_cursor.h"

namespace Vantir {

namespace {

// Eight bytes of identifier and the 12 trailing bytes that are kept as they are.
constexpr size_t kTableRecordSize = 20;
// Eight bytes of identifier and an int32 record offset.
constexpr size_t kLinkEntrySize = 12;

// A feature identifier: uint32 and two uint16 parts, 8 bytes.
bool ReadId(ByteCursor& in, FeatureId& id) { return in.U32(id.a) && in.U16(id.b) && in.U16(id.c); }

// The four int32 counts of a table header.
bool ReadCounts(const uint8_t (&bytes)[16], int32_t (&n)[4]) {
  ByteCursor in(bytes);
  return in.I32(n[0]) && in.I32(n[1]) && in.I32(n[2]) && in.I32(n[3]);
}

// A file read through stdio with its size known, so counts can be checked before reading.
class TableFile {
 public:
  // When the size can't be found, remaining_ stays 0, so the file counts as open but every read of
  // one byte or more fails.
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
    // A request past the known end is refused before anything is consumed, so remaining_ keeps
    // matching the file position after a refusal.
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
  // Dividing what is left, instead of multiplying the count, rules out overflow. With 50 bytes
  // left, two records fit and a count of 3 fails before any is read.
  if (file.Remaining() / kTableRecordSize < uint64_t(count)) return false;
  uint8_t r[kTableRecordSize];
  for (int32_t i = 0; i < count; ++i) {
    if (!file.Read(r, sizeof r)) return false;
    ByteCursor in(r);
    FeatureId id;
    if (!ReadId(in, id)) return false;
    out->emplace(id, std::vector<uint8_t>(in.Here(), in.Here() + in.Left()));  // first record wins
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

// The pointer leads into the map's own list. It stays good until Clear or Load; LoadFeatureLinks
// stores such pointers in a cell's sets.
const std::vector<PointI>* FeatureLinkTables::Soundings(const FeatureId& id) const {
  auto it = soundings_.find(id);
  return it == soundings_.end() ? nullptr : &it->second;
}

bool FeatureLinkTables::Load(const std::string& path) {
  Clear();
  TableFile file(path);
  if (!file.IsOpen()) return false;
  uint8_t header[8];
  int32_t version = 0;
  // The tests run left to right, so the header bytes are looked at only after a full read. The
  // fourth byte is not compared.
  if (!file.Read(header, 8) || header[0] != 'F' || header[1] != 'T' || header[2] != 'B' ||
      !ByteCursor(header, sizeof header, 4).I32(version) || version < kMinVersion) {
    return false;
  }
  uint8_t counts[16];
  int32_t n[4];
  if (!file.Read(counts, 16) || !ReadCounts(counts, n)) return false;
  const int32_t p = n[0], s = n[1], l = n[2], a = n[3];
  bool ok = ReadTableRecords(file, p, &points_);
  // A sounding group is an identifier and a count, 12 bytes, followed by that many x, y pairs of 8
  // bytes. A negative s runs no pass, as a negative count does in ReadTableRecords.
  for (int32_t i = 0; ok && i < s; ++i) {
    uint8_t group[12];
    ByteCursor groupIn(group);
    FeatureId id;
    int32_t m = 0;
    if (!file.Read(group, 12) || !ReadId(groupIn, id) || !groupIn.I32(m)) {
      ok = false;
      break;
    }
    // A group must list at least one position, so a zero count fails the whole load, unlike a zero
    // count of records.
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
    ByteCursor in(raw);
    for (PointI& position : positions) {
      if (!in.I32(position.x) || !in.I32(position.y)) ok = false;
    }
    if (!ok) break;
    soundings_[id] = std::move(positions);  // a repeated identifier keeps its last list
  }
  // The sections have no offsets of their own and are found only by reading in file order: points,
  // soundings, lines, areas. The short circuit stops at the first failure.
  ok = ok && ReadTableRecords(file, l, &lines_) && ReadTableRecords(file, a, &areas_);
  // Sections read before the failure are dropped too, so a partly read table is never used.
  if (!ok) Clear();
  return ok;
}

// The meaning of the offset depends on the primitive: a feature record for 1, a geometry record
// for 2 and 3. Other primitives are not suppressed.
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
    // The differences are taken in 64 bits because two int32 coordinates can lie further apart
    // than an int32 holds. For a listed x of 1000, 1100 still matches and 1101 does not.
    if (std::llabs(int64_t(p.x) - x) <= 100 && std::llabs(int64_t(p.y) - y) <= 100) return true;
  }
  return false;
}

bool VTCFile::LoadFeatureLinks(const FeatureLinkTables& tables) {
  // The old sets go first, so every early return leaves the cell without suppression instead of
  // with sets from a former join.
  suppression_.reset();
  if (tables.Empty()) return true;
  if (!IsOpen() || featureLinkOffset_ <= 0) return false;
  uint8_t counts[16];
  int32_t n[4];
  // The counts start 8 bytes into the table and take 16, which puts the first entry at 24.
  if (!file_.ReadAt(uint64_t(featureLinkOffset_) + 8, counts, 16) || !ReadCounts(counts, n)) return false;
  int64_t total = 0;
  for (int i = 0; i < 4; ++i) {
    if (n[i] < 0) return false;
    total += n[i];
  }
  // One entry already makes 12 bytes, so this holds only for a total of 0: an empty table is a
  // success.
  if (total * int64_t(kLinkEntrySize) < 4) return true;
  uint64_t bytes = uint64_t(total) * kLinkEntrySize;
  uint64_t start = uint64_t(featureLinkOffset_) + 24;
  // The table ends where the file ends at the latest: a count past it is a damaged table.
  if (!file_.Holds(start, bytes)) return false;
  std::vector<uint8_t> raw(static_cast<size_t>(bytes));
  if (!file_.ReadAt(start, raw.data(), raw.size())) return false;

  // The sets are built aside and handed over at the end, so a failure halfway leaves suppression_
  // empty.
  auto sets = std::make_unique<FeatureSuppressionSets>();
  ByteCursor in(raw);
  // Entries carry no type; their group follows from the order of the four counts, the same order
  // as in the global table.
  for (int group = 0; group < 4; ++group) {
    for (int64_t i = 0; i < n[group]; ++i) {
      FeatureId id;
      int32_t offset = 0;
      if (!ReadId(in, id) || !in.I32(offset)) return false;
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
  // Without a match suppression_ stays null, so a non-null pointer means there is something to
  // hide.
  if (!sets->points.empty() || !sets->soundings.empty() || !sets->lines.empty() || !sets->areas.empty()) {
    suppression_ = std::move(sets);
  }
  return true;
}

}  // namespace Vantir
