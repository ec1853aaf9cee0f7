// The graphics resources of one thread. Text is laid out with Pango, whose font maps must not be
// shared between threads: each thread that draws or measures text gets its own font map, made on
// first use and released when the thread ends. Fontconfig is initialised once per process before
// the first font map exists.
#pragma once

typedef struct _PangoFontMap PangoFontMap;

namespace Vantir {

// Initialises fontconfig for the process. Call it on the main thread before any thread draws
// text (the engine does at start-up); later calls do nothing. ComThreadResources::Get calls it
// too, as a safety net.
void InitGraphicsProcess();

class ComThreadResources {
 public:
  // The calling thread's resources, created on its first call.
  static ComThreadResources& Get();

  // The thread's Pango font map (a PangoCairoFontMap), made on first use; null when it cannot be
  // made. Owned by this object; released when the thread ends.
  PangoFontMap* FontMap();

  ~ComThreadResources();

 private:
  ComThreadResources() = default;
  PangoFontMap* fontMap_ = nullptr;
};

}  // namespace Vantir
