// What the program uses of SDL's video layer outside the host window itself: a counted start and
// stop of the video subsystem (the host window, the screen-size query and the clipboard each hold
// it while they need it), the size of the primary screen, the clipboard, and the translation of
// SDL key codes into the Windows-style virtual key codes the toolkit's key handlers receive.
// UI thread only (SDL's video functions belong to the thread that started video).
#pragma once

#include <cstdint>
#include <string>

namespace Vantir::Platform {

// Starts SDL's video subsystem (counted); false with the reason in *error when no display can be
// reached. Each successful call is paired with ReleaseVideo.
bool AcquireVideo(std::string* error = nullptr);
void ReleaseVideo();

struct DesktopSize {
  int width = 0;
  int height = 0;
};
// The desktop display mode of the primary screen; 0, 0 when no display can be reached.
DesktopSize PrimaryDesktopSize();

// UTF-8 text of the clipboard (empty when none or no display); set: false when it failed.
std::string ClipboardText();
bool SetClipboardText(const std::string& text);

// Windows-style virtual key codes of the keys the toolkit reacts to.
enum VirtualKey : int32_t {
  kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkShift = 0x10, kVkControl = 0x11, kVkEscape = 0x1B,
  kVkSpace = 0x20, kVkPrior = 0x21, kVkNext = 0x22, kVkEnd = 0x23, kVkHome = 0x24, kVkLeft = 0x25,
  kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28, kVkInsert = 0x2D, kVkDelete = 0x2E, kVkF1 = 0x70,
  kVkOemSlash = 0xBF
};
// The virtual key code of an SDL key code (SDL_Keycode): letters 0x41-0x5A, digits 0x30-0x39,
// F1-F12 0x70-0x7B and the keys above; 0 for keys without one.
int32_t VirtualKeyFromSdl(int32_t sdlKeycode);

}  // namespace Vantir::Platform
