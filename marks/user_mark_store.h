// The user marks in memory and on disk: every mark of "usermark.lst" (in "userdb/" of the
// application folder, beside "data/"), loaded once, drawn every frame by the user-mark layer and changed only from the
// user-interface thread.
//
// Every change is written to the database first, in one transaction, and applied to memory only
// after the commit: a change that fails leaves file and memory as they were. Loads and changes run
// while the render thread is paused (RenderThread::RunPaused), which is why the render thread may
// read the marks without a lock: nothing changes while it draws. Each operation opens the
// database, works and closes it; no connection stays open in between.
//
// Lock order: the render pause is taken first, then the store mutex; the store never waits for the
// render thread while holding its mutex.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "marks/user_mark.h"

namespace Vantir {

class UserMarkStore {
 public:
  // The process-wide store, created on first use.
  static UserMarkStore& Instance();

  UserMarkStore() = default;
  UserMarkStore(const UserMarkStore&) = delete;
  UserMarkStore& operator=(const UserMarkStore&) = delete;

  // Application folder + "userdb/usermark.lst" (the folder is made by the engine start-up).
  static std::string DatabasePath();

  // True at once when loaded. Without `create`: Load(). With it: loads an existing file, or
  // creates a missing one and returns true without loading (the next change loads the empty file).
  bool Open(bool create);
  // Replaces the whole collection with the file's rows (rows whose document is empty or not JSON
  // are skipped); false, with the store empty and not loaded, when the file is refused.
  bool Load();
  // Stores a new mark without vertices: its kind (1..4), style, name, type, warning distance and
  // active flag. Returns the new id, or -1 (nothing written, nothing in memory).
  int32_t Add(const UserMark& mark, const std::string* style);
  // Replaces the vertices (world centimetres) of a stored mark and, for a circle, its radius in
  // centimetres. Memory changes only after the commit.
  bool UpdateGeometry(int32_t id, const std::vector<PointI>& vertices, double radius);
  // Deletes all of the marks or none.
  bool Remove(const std::set<int32_t>& ids);
  // Deletes every mark from memory (not from the file) inside the render pause; not loaded after.
  void Clear();

  // Readers without a lock: user-interface thread, or the render thread while it draws.
  bool IsLoaded() const { return loaded_.load(); }
  int32_t Count() const { return static_cast<int32_t>(marks_.size()); }
  // Null for an index outside 0 .. Count() - 1. The pointer stays the store's and is valid until
  // the next load or the removal of that mark.
  UserMark* At(int32_t index) const;
  UserMark* FindById(int32_t id) const;

  // Held by every change; the plot list holds it while it walks the marks.
  std::mutex& Mutex() { return mutex_; }

 private:
  bool EnsureLoaded();
  void ClearUnlocked();
  bool LoadBody();
  int32_t AddBody(const UserMark& mark, const std::string& style);
  bool UpdateGeometryBody(int32_t id, const std::vector<PointI>& vertices, double radius);
  bool RemoveBody(const std::set<int32_t>& ids);

  std::mutex mutex_;
  std::vector<std::unique_ptr<UserMark>> marks_;
  std::map<int32_t, UserMark*> byId_;
  std::atomic<bool> loaded_{false};
};

// A circle radius in the text form kept in "Reserved1": the shortest decimal that reads back as
// the same double, with ".0" for a whole number.
std::string RadiusText(double radius);

}  // namespace Vantir
