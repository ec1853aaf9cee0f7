// The engine's base, application and data folders.
#include "foundation/app_folder.h"

#include <cstdlib>
#include <mutex>

#include "foundation/resource.h"

namespace Vantir {

namespace {

// One process-wide record, filled under its mutex by InitAppFolder or the first getter; getters
// return copies, so a later recompute leaves strings already handed out unchanged.
struct Folders {
  std::mutex mutex;
  bool ready = false;
  std::string base;
  std::string app;
};

Folders& TheFolders() {
  static Folders folders;
  return folders;
}

// Caller holds the mutex.
void ComputeLocked(Folders& f) {
  const char* env = std::getenv("CORVANE_BASE");
  // An empty CORVANE_BASE counts as unset; "/srv/x" gives base "/srv/x/" and app
  // "/srv/x/Vantir.Corvane/".
  f.base = EnsureTrailingSlash(env && *env ? std::string(env) : ProgramFolder());
  // An empty base keeps app empty, since the bare suffix would be a path relative to the working
  // directory.
  f.app = f.base.empty() ? std::string() : f.base + "Vantir.Corvane/";
  f.ready = true;
}

std::string AppFolderCopy() {
  Folders& f = TheFolders();
  std::lock_guard<std::mutex> lock(f.mutex);
  if (!f.ready) ComputeLocked(f);
  return f.app;
}

}  // namespace

void InitAppFolder() {
  Folders& f = TheFolders();
  std::lock_guard<std::mutex> lock(f.mutex);
  // Recomputes even when ready is already set.
  ComputeLocked(f);
}

std::string GetBaseFolder() {
  Folders& f = TheFolders();
  std::lock_guard<std::mutex> lock(f.mutex);
  if (!f.ready) ComputeLocked(f);
  return f.base;
}

std::string GetAppFolder() { return AppFolderCopy(); }

std::string GetDataFolder() {
  const std::string app = AppFolderCopy();
  return app.empty() ? app : app + "data/";
}

std::string EnsureTrailingSlash(const std::string& path) {
  // An empty path stays empty because "/" alone would name the filesystem root.
  if (path.empty() || path.back() == '/' || path.back() == '\\') return path;
  return path + '/';
}

}  // namespace Vantir
