// Leak-checker suppressions of this test program: fontconfig loses a few blocks while it parses
// its configuration, and the X11 and SDL video libraries keep theirs until the process ends (the
// host window tests open a display). Nothing of ours is suppressed.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libSDL2-2.0.so\nleak:libdbus-1.so\n";
}
