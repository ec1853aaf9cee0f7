// Reading the chart corrections from "correct.lst".
#include "chartdata/correction_list.h"

#include "chartdata/mark_database.h"
#include "foundation/planar_geometry.h"
#include "foundation/app_folder.h"
#include "foundation/byte_cursor.h"
#include "foundation/ui_wake.h"

namespace Vantir {

// Turns the rows of the corrections file into a list in memory, decoding a label blob for point
// rows. A load empties the old list, marks it loaded, reads the rows with only the load mutex
// held, and then takes the list mutex to swap the result in. The generation rises at the clearing
// and again at the swap, so a watcher sees both the empty and the filled list.
bool ReadCorrectionLabel(const uint8_t* data, size_t size, CorrectionLabel* out) {
  if (!data || !out) return false;
  ByteCursor in(data, size);
  uint16_t n = 0;
  // After the text come 4 bytes of size, 4 flag bytes and 2 offsets, hence 10: a 5-byte text needs
  // a blob of at least 17 bytes.
  if (!in.U16(n) || n == 0 || in.Left() < static_cast<size_t>(n) + 10) return false;
  CorrectionLabel label;
  uint8_t bold = 0, italic = 0, h = 0, v = 0;
  in.Text(n, label.text);
  in.F32(label.size);
  in.U8(bold);
  in.U8(italic);
  in.U8(h);
  in.U8(v);
  in.I8(label.xOffset);
  in.I8(label.yOffset);
  if (!in.Ok()) return false;
  label.bold = bold == 1;
  label.italic = italic == 1;
  label.hJustify = h;
  label.vJustify = v;
  *out = std::move(label);
  return true;
}

CorrectionList& CorrectionList::Instance() {
  static CorrectionList list;
  return list;
}

std::string CorrectionList::FilePath() { return GetDataFolder() + "correct.lst"; }

void CorrectionList::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  loaded_.store(false);
  items_.clear();
  generation_.fetch_add(1);
  WakeUiThread();  // its tick reads the list again
}

void CorrectionList::Load() {
  std::lock_guard<std::mutex> load(loadMutex_);
  LoadLocked();
}

bool CorrectionList::Reload() {
  if (loaded_.load()) return false;
  std::lock_guard<std::mutex> load(loadMutex_);
  // Another thread may have loaded while this one waited: its list is new, so still redraw.
  if (!loaded_.load()) LoadLocked();
  return true;
}

void CorrectionList::LoadLocked() {
  // Clear locks mutex_ itself, so that mutex must not be held here. It also resets the loaded
  // flag, which is why the flag is set after it.
  Clear();
  loaded_.store(true);
  MarkDatabase db;
  if (!db.OpenChecked(FilePath())) return;
  std::vector<std::unique_ptr<ChartCorrection>> read;
  db.ReadRows([&read](MarkRow& row) {
    auto c = std::make_unique<ChartCorrection>();
    c->id = row.id;
    c->orderNumber = row.orderNumber;
    // Only the low byte counts: 257 is kept as 1, a point.
    c->primitive = static_cast<uint8_t>(row.prim & 0xFF);
    c->styleName = std::move(row.name);
    c->last = row.last;
    c->scaleLimit = static_cast<uint32_t>(row.jsonInteger);
    c->points = std::move(row.vertices);
    c->bounds = BoundingRect(c->points);
    if (c->primitive == 1) {
      auto label = std::make_unique<CorrectionLabel>();
      if (ReadCorrectionLabel(row.reserved2.data(), row.reserved2.size(), label.get())) c->label = std::move(label);
    }
    read.push_back(std::move(c));
  });
  std::lock_guard<std::mutex> lock(mutex_);
  items_ = std::move(read);
  generation_.fetch_add(1);
}

}  // namespace Vantir
