// The user-mark store: load, add, vertex updates and removal, each in one transaction inside the
// render pause.
#include "marks/user_mark_store.h"

#include <algorithm>
#include <charconv>

#include "chartdata/mark_database.h"
#include "foundation/planar_geometry.h"
#include "foundation/app_folder.h"
#include "foundation/clock.h"
#include "foundation/file_system.h"
#include "render/thread/render_thread.h"

namespace Vantir {
namespace {

// A transaction that rolls back unless committed.
class MarkTransaction {
 public:
  // Whether Begin succeeded is kept in open_, so a transaction that never started is neither
  // committed nor rolled back.
  explicit MarkTransaction(MarkDatabase& db) : db_(db), open_(db.Begin()) {}
  ~MarkTransaction() {
    if (open_) db_.Rollback();
  }
  bool Opened() const { return open_; }
  // Brings the table's row count up to date inside the transaction, then commits.
  bool Commit() {
    if (!open_) return false;
    // A failed refresh returns with open_ still set, and the destructor then rolls back the row
    // changes as well. The same holds when the commit itself fails.
    if (DataSourceLayer* table = db_.Table(); table && table->Stale() && !table->RefreshStats()) return false;
    if (!db_.Commit()) return false;
    open_ = false;
    return true;
  }

 private:
  MarkDatabase& db_;
  bool open_;
};

// Starts a fresh row buffer on the table: id 0 inserts, a positive id updates that row.
void ResetRow(DataSourceLayer* table, int32_t id) {
  auto row = std::make_unique<FeatureRow>();
  row->id = id;
  table->SetRow(std::move(row));
}

}  // namespace

std::string RadiusText(double radius) {
  char buffer[64];
  // to_chars writes no terminating zero, so the string is cut at the returned pointer. The
  // characters searched for next mark text that needs no suffix: 12.5 and 1e+22 stay as they are,
  // 500 becomes 500.0.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, radius);
  std::string text(buffer, result.ptr);
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

UserMarkStore& UserMarkStore::Instance() {
  static UserMarkStore store;
  return store;
}

std::string UserMarkStore::DatabasePath() { return GetAppFolder() + "userdb/usermark.lst"; }

UserMark* UserMarkStore::At(int32_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return marks_[static_cast<size_t>(index)].get();
}

UserMark* UserMarkStore::FindById(int32_t id) const {
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

// True with `create` does not prove that marks are in memory: a newly created file is not read
// here. Callers that need the collection must still go through EnsureLoaded, as Add does.
bool UserMarkStore::Open(bool create) {
  if (loaded_.load()) return true;
  if (!create) return Load();
  const std::string path = DatabasePath();
  if (FileExists(path)) return Load();
  MarkDatabase db;
  if (db.Create(path)) return true;
  // When creation fails, the result depends on whether a readable file can be loaded after all.
  return Load();
}

// Called before a change enters its own pause and takes the mutex. Load locks the same
// non-recursive mutex, so calling this from one of the Body methods would deadlock.
bool UserMarkStore::EnsureLoaded() { return loaded_.load() || Load(); }

bool UserMarkStore::Load() {
  RenderThread::RunPaused([this] {
    std::lock_guard<std::mutex> lock(mutex_);
    LoadBody();
  });
  // The paused function passes no result out; loaded_ is set only at the end of a complete read
  // and serves as the result.
  return loaded_.load();
}

void UserMarkStore::Clear() {
  RenderThread::RunPaused([this] {
    std::lock_guard<std::mutex> lock(mutex_);
    ClearUnlocked();
  });
}

void UserMarkStore::ClearUnlocked() {
  // The flag drops before the contents go, and the index of raw pointers is emptied before the
  // vector that owns the marks.
  loaded_.store(false);
  byId_.clear();
  marks_.clear();
}

bool UserMarkStore::LoadBody() {
  // The old collection is gone before the file is opened, so a refused file leaves no earlier
  // marks behind. The caller must hold the mutex and the render pause.
  ClearUnlocked();
  MarkDatabase db;
  if (!db.OpenChecked(DatabasePath())) return false;
  const bool read = db.ReadRows([this](MarkRow& row) {
    if (row.json.empty()) return;
    auto mark = std::make_unique<UserMark>();
    // A row with an unreadable document is passed over without failing the load; the remaining
    // rows are still read.
    if (!ReadMarkDocument(row.json, mark.get())) return;
    mark->id = row.id;
    mark->kind = static_cast<uint8_t>(row.prim);
    mark->style = std::move(row.name);
    mark->last = row.last;
    mark->vertices = std::move(row.vertices);
    // The radius a circle was last given lives in "Reserved1"; the document keeps the one it
    // was added with.
    if (mark->kind == kMarkCircle) mark->radius = row.reserved1;
    // Computed from the vertices just moved in, so this must come after that assignment.
    mark->bounds = BoundingRect(mark->vertices);
    // A row id seen twice cannot happen in one table; keep the first should a file manage it.
    if (!byId_.emplace(mark->id, mark.get()).second) return;
    // Moving the unique_ptr leaves the mark at the same address, so the pointer already put in
    // byId_ stays valid, even when the vector grows.
    marks_.push_back(std::move(mark));
  });
  // An error part way through discards the rows read so far, so the store never counts as loaded
  // with half a file.
  if (!read) {
    ClearUnlocked();
    return false;
  }
  loaded_.store(true);
  return true;
}

int32_t UserMarkStore::Add(const UserMark& mark, const std::string* style) {
  if (mark.kind < kMarkPoint || mark.kind > kMarkCircle || !style) return -1;
  // Both calls are needed: Open makes the file if it is missing, and EnsureLoaded then reads it,
  // so that the new mark joins a loaded collection.
  if (!Open(true) || !EnsureLoaded()) return -1;
  int32_t id = -1;
  RenderThread::RunPaused([&] { id = AddBody(mark, *style); });
  return id;
}

int32_t UserMarkStore::AddBody(const UserMark& mark, const std::string& style) {
  MarkDatabase db;
  if (!db.OpenChecked(DatabasePath())) return -1;
  std::lock_guard<std::mutex> lock(mutex_);
  // The order of the locals matters here and in the other changes: they are destroyed in reverse,
  // so a rollback runs while the mutex is held and the database object still exists.
  MarkTransaction transaction(db);
  if (!transaction.Opened()) return -1;
  DataSourceLayer* table = db.Table();
  ResetRow(table, 0);
  const int64_t now = NowSeconds();
  if (!table->SetFieldText(db.FieldIndex(kMarkName), style) ||
      !table->SetFieldText(db.FieldIndex(kMarkJson), MarkDocument(mark)) ||
      !table->SetFieldInt(db.FieldIndex(kMarkPrim), mark.kind) ||
      !table->SetFieldInt64(db.FieldIndex(kMarkLast), now)) {
    return -1;
  }
  const int32_t id = table->SaveRow();
  // A non-positive id counts as a failed save. Each return before this commit rolls the insert
  // back and leaves memory alone.
  if (id <= 0 || !transaction.Commit()) return -1;

  // The copy takes over no vertices, so UserMarkLayer::Drawable passes the mark over until
  // UpdateGeometry supplies them.
  auto stored = std::make_unique<UserMark>();
  stored->id = id;
  stored->kind = mark.kind;
  stored->style = style;
  stored->markType = mark.markType;
  stored->markName = mark.markName;
  stored->toDistance = mark.toDistance;
  stored->active = mark.active;
  stored->last = now;
  byId_[id] = stored.get();
  marks_.push_back(std::move(stored));
  return id;
}

bool UserMarkStore::UpdateGeometry(int32_t id, const std::vector<PointI>& vertices, double radius) {
  if (!EnsureLoaded()) return false;
  bool ok = false;
  RenderThread::RunPaused([&] { ok = UpdateGeometryBody(id, vertices, radius); });
  return ok;
}

bool UserMarkStore::UpdateGeometryBody(int32_t id, const std::vector<PointI>& vertices, double radius) {
  MarkDatabase db;
  if (!db.OpenChecked(DatabasePath())) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  MarkTransaction transaction(db);
  if (!transaction.Opened()) return false;
  UserMark* mark = FindById(id);
  // An id that is not in memory ends the change before any row is written; the open transaction
  // rolls back.
  if (!mark) return false;
  const bool circle = mark->kind == kMarkCircle;
  DataSourceLayer* table = db.Table();
  ResetRow(table, id);
  const int64_t now = NowSeconds();
  if (!table->SetFieldInt64(db.FieldIndex(kMarkLast), now) ||
      !table->SetFieldBlob(db.FieldIndex(kMarkGeom), EncodeMarkVertices(vertices))) {
    return false;
  }
  // Circles alone write this column. LoadBody takes a circle's radius from it in preference to the
  // document, which is not rewritten here.
  if (circle && !table->SetFieldText(db.FieldIndex(kMarkReserved1), RadiusText(radius))) return false;
  // The save must report the very row that was addressed; another id counts as failure and is
  // rolled back.
  if (table->SaveRow() != id || !transaction.Commit()) return false;

  // Only now, with the file changed, does memory follow (the radius included).
  mark->last = now;
  mark->vertices = vertices;
  // HitTest and the layer read the vertices, but bounds is a separate copy of their extent and
  // must be renewed with them.
  mark->bounds = BoundingRect(mark->vertices);
  if (circle) mark->radius = radius;
  return true;
}

bool UserMarkStore::Remove(const std::set<int32_t>& ids) {
  if (!EnsureLoaded()) return false;
  bool ok = false;
  RenderThread::RunPaused([&] { ok = RemoveBody(ids); });
  return ok;
}

bool UserMarkStore::RemoveBody(const std::set<int32_t>& ids) {
  MarkDatabase db;
  if (!db.OpenChecked(DatabasePath())) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  MarkTransaction transaction(db);
  if (!transaction.Opened()) return false;
  for (int32_t id : ids) {
    // One unknown id fails the whole set: with 3 and 99, where 99 does not exist, the deletion of
    // row 3 is rolled back. An empty set deletes nothing and succeeds if the commit does.
    if (!FindById(id) || !db.Table()->DeleteRow(id)) return false;
  }
  if (!transaction.Commit()) return false;

  // This destroys the marks, so pointers to them obtained from At or FindById end here. The index
  // still holds such pointers until the loop below, which erases by id and does not follow them.
  marks_.erase(std::remove_if(marks_.begin(), marks_.end(),
                              [&ids](const std::unique_ptr<UserMark>& m) { return ids.count(m->id) != 0; }),
               marks_.end());
  for (int32_t id : ids) byId_.erase(id);
  return true;
}

}  // namespace Vantir
