// The desktop session's message bus as SDL's video layer finds it. SDL's input-method and
// screensaver support connect to the session bus; with none configured, libdbus starts one through
// dbus-launch, forking the calling process first. A fork of a process whose other threads hold the
// allocator's lock (as under the sanitizers) may never reach its exec, and the video start then
// waits for the launcher for ever. A program without a session has no use for a bus started for it.
#pragma once

namespace Vantir::Platform {

// The address set when no bus is configured: a socket that cannot exist, so that a connection
// fails at once instead of launching a bus.
inline constexpr const char* kNoSessionBus = "unix:path=/nonexistent/corvane-no-session-bus";

// Sets DBUS_SESSION_BUS_ADDRESS to kNoSessionBus when neither it nor the per-user bus socket
// ($XDG_RUNTIME_DIR/bus) names a bus; true when it did. It sets an environment variable: call it
// before other threads start.
bool KeepSessionBusFromLaunching();

}  // namespace Vantir::Platform
