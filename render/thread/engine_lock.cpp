// The engine mutex.
#include "render/thread/engine_lock.h"

namespace Vantir {

std::mutex& EngineMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace Vantir
