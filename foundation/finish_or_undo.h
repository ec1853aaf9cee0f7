// FinishOrUndo: the finishing step of a background task that may throw, and what to take back when
// it does. User-interface thread, like the finishing steps themselves.
#pragma once

namespace Vantir {

// Runs `finish`; when it throws, runs `undo` and lets the exception go on to the task manager,
// which names it. The undo takes back what the caller marked when it posted the task (a request in
// flight, a busy flag, a count), so that nothing waits for an answer that will never come.
template <typename Finish, typename Undo>
void FinishOrUndo(Finish&& finish, Undo&& undo) {
  try {
    finish();
  } catch (...) {
    undo();
    throw;
  }
}

}  // namespace Vantir
