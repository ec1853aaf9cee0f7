// Leak-checker suppressions of this test program: fontconfig loses a few blocks while it parses
// its configuration (the toasts and the chrome measure text), and X11 and SDL's video libraries
// keep blocks until the process ends (the main window tests open a real window). Nothing of ours
// is suppressed.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libSDL2-2.0.so\nleak:libdbus-1.so\n";
}
