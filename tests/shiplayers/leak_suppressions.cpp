// Leak-checker suppressions of this test program: fontconfig loses a few blocks while it parses
// its configuration at initialisation, once per process. Nothing of ours is suppressed.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
