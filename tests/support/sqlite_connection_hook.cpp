// The connection hook rides on SQLite's automatic extensions, which the library runs for every
// connection it opens.
#include "tests/support/sqlite_connection_hook.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace Vantir::TestSupport {
namespace {

std::mutex& HookMutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<void(sqlite3*)>& HookFunction() {
  static std::function<void(sqlite3*)> hook;
  return hook;
}

int RunHook(sqlite3* db, char** /*error*/, const sqlite3_api_routines* /*api*/) {
  std::function<void(sqlite3*)> hook;
  {
    std::lock_guard<std::mutex> lock(HookMutex());
    hook = HookFunction();
  }
  if (hook) hook(db);
  return SQLITE_OK;
}

// SQLite takes the entry point as a function of no arguments and calls it with the three above.
void (*EntryPoint())() { return reinterpret_cast<void (*)()>(&RunHook); }

}  // namespace

NewConnectionHook::NewConnectionHook(std::function<void(sqlite3*)> onOpen) {
  {
    std::lock_guard<std::mutex> lock(HookMutex());
    if (HookFunction()) {
      std::fputs("NewConnectionHook: only one may live at a time\n", stderr);
      std::abort();
    }
    HookFunction() = std::move(onOpen);
  }
  sqlite3_auto_extension(EntryPoint());
}

NewConnectionHook::~NewConnectionHook() {
  sqlite3_cancel_auto_extension(EntryPoint());
  std::lock_guard<std::mutex> lock(HookMutex());
  HookFunction() = nullptr;
}

}  // namespace Vantir::TestSupport
