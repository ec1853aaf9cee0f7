// Reaching the SQLite connections that the program's stores open for themselves: while a
// NewConnectionHook lives, every connection the process opens is handed to its function first, so
// that a test can watch a store's statements or writes without the store handing its connection out.
#pragma once

#include <functional>

struct sqlite3;

namespace Vantir::TestSupport {

// One at a time. The function runs on the thread that opens the connection, as the open completes,
// before the opener runs a statement; it may install hooks and traces on the connection.
class NewConnectionHook {
 public:
  explicit NewConnectionHook(std::function<void(sqlite3*)> onOpen);
  ~NewConnectionHook();
  NewConnectionHook(const NewConnectionHook&) = delete;
  NewConnectionHook& operator=(const NewConnectionHook&) = delete;
};

}  // namespace Vantir::TestSupport
