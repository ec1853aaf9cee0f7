// The engine mutex: guards the chart views' viewports and the front pictures of their frame
// renderers. View changes, the render thread's viewport copy and front-picture writes, and the
// chart paint hold it for short sections only. Never held together with the render thread's pause
// mutex: whoever holds one releases it before taking the other. A change run while the render
// thread is parked may take it for a short section (it holds no pause mutex then); nobody asks for
// a pause while holding it.
#pragma once

#include <mutex>

namespace Vantir {

std::mutex& EngineMutex();

}  // namespace Vantir
