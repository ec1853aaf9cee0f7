// Leak-checker suppressions of the program in sanitizer builds: fontconfig, D-Bus, X11 and SDL's video
// libraries keep blocks until the process ends. Nothing of ours is suppressed. Unused otherwise.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libSDL2-2.0.so\nleak:libdbus-1.so\n";
}
