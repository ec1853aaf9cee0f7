// The focused-area list, its MessagePack form and its one-write save.
#include "panels/focused_area_store.h"

#include <climits>

#include "app/app_config.h"
#include "foundation/sqlite_base.h"
#include "foundation/msgpack_reader.h"
#include "services/msgpack_writer.h"

namespace Vantir {

namespace {

// Changing the number of stored values means changing PackFocusedAreas and ReadArea together,
// since a list whose areas have any other count is refused as a whole.
constexpr uint32_t kAreaFields = 5;
// An area's fewest bytes: its array header, an empty name and four one-byte numbers.
constexpr size_t kSmallestAreaBytes = 1 + kAreaFields;

// Takes the values in the order PackFocusedAreas writes them. On failure the area may be half
// filled, so the caller has to drop it. ReadInt is given the int32_t limits, which keeps the later
// cast from cutting the rotation.
bool ReadArea(MsgReader& in, OP::AreaItem* area) {
  uint32_t fields = 0;
  int64_t rotation = 0;
  if (!in.ReadArray(&fields) || fields != kAreaFields) return false;
  if (!in.ReadText(&area->name) || !in.ReadNumber(&area->lon) || !in.ReadNumber(&area->lat) ||
      !in.ReadNumber(&area->scale) || !in.ReadInt(INT32_MIN, INT32_MAX, &rotation))
    return false;
  area->rotation = static_cast<int32_t>(rotation);
  return true;
}

}  // namespace

std::vector<OP::AreaItem>& FocusedAreas() {
  static std::vector<OP::AreaItem> areas;
  return areas;
}

// Empty until a receiver is set, and calling an empty std::function throws, so test it first.
std::function<void()>& FocusedAreasChanged() {
  static std::function<void()> receiver;
  return receiver;
}

std::string PackFocusedAreas(const std::vector<OP::AreaItem>& areas) {
  MsgWriter out;
  out.Array(static_cast<uint32_t>(areas.size()));
  for (const OP::AreaItem& a : areas) {
    out.Array(kAreaFields);
    out.Text(a.name);
    out.Float64(a.lon);
    out.Float64(a.lat);
    out.Float64(a.scale);
    out.Int(a.rotation);
  }
  return out.Bytes();
}

bool UnpackFocusedAreas(const uint8_t* data, size_t size, std::vector<OP::AreaItem>* out) {
  out->clear();
  MsgReader in(data, size);
  uint32_t count = 0;
  // An area takes at least 6 bytes, so 13 remaining bytes can hold no more than 2. Testing this
  // before reserve keeps a damaged count from requesting a huge allocation.
  if (!in.ReadArray(&count) || count > in.Remaining() / kSmallestAreaBytes) return false;
  std::vector<OP::AreaItem> areas;
  areas.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    OP::AreaItem area;
    if (!ReadArea(in, &area)) return false;
    areas.push_back(std::move(area));
  }
  if (!in.AtEnd()) return false;
  *out = std::move(areas);
  return true;
}

bool SaveFocusedAreas() {
  SqliteBase& db = GetConfigDb();
  if (!db.IsOpen()) return false;
  const std::string bytes = PackFocusedAreas(FocusedAreas());
  return db.SetConfigBlob(ConfigKey::kFocusedArea, bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace Vantir
