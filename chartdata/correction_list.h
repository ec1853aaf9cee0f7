// The manual chart corrections: points, lines and areas read from "correct.lst" in the data
// folder (a store of the mark layout, read only), drawn over the chart in the user-mark styles by
// the correction layer.
//
// One process-wide list. Load, Clear and Reload run on the user-interface thread and on the thread
// that raises the chart-data notifications; loads are serialised by their own mutex, so two never
// run at once. The list mutex guards the corrections: a load holds it only to swap in what it
// read, Clear while it frees, and the layer while it draws one correction.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/value_types.h"

namespace Vantir {

// Text shown beside a point correction.
struct CorrectionLabel {
  std::string text;  // UTF-8, never empty in a kept label
  float size = 10.0f;  // points
  bool bold = false;
  bool italic = false;
  int32_t hJustify = 3;  // 1 centred, 2 right-aligned, else left at the point
  int32_t vJustify = 2;  // 1 bottom at the point, 2 centred, else top
  int8_t xOffset = 1;    // half text heights to the right
  int8_t yOffset = 0;    // text heights downwards
};

// Reads a label blob: u16 text length n, n bytes of text, float size, bold, italic, horizontal and
// vertical justification (unsigned bytes), x and y offsets (signed bytes), all little-endian.
// False, `out` untouched, when the blob is shorter than n + 12 bytes or the text is empty.
bool ReadCorrectionLabel(const uint8_t* data, size_t size, CorrectionLabel* out);

struct ChartCorrection {
  int32_t id = 0;
  int32_t orderNumber = 0;
  uint8_t primitive = 0;  // 1 point, 2 line, 3 area; others draw nothing
  std::string styleName;
  int64_t last = 0;
  RectI bounds;                  // of the points; zero without points
  std::vector<PointI> points;    // world centimetres
  std::unique_ptr<CorrectionLabel> label;  // points only; may be null
  uint32_t scaleLimit = 0;       // largest scale denominator drawn at; 0 for no limit
};

class CorrectionList {
 public:
  static CorrectionList& Instance();

  // Data folder + "correct.lst".
  static std::string FilePath();

  // Clears the list, marks it loaded (also when nothing can be read, so a bad file is not read
  // again until the next Clear) and reads the file into it.
  void Load();
  // Frees every correction and clears the loaded flag.
  void Clear();
  // False at once while loaded; otherwise loads and returns true (the caller redraws).
  bool Reload();
  bool IsLoaded() const { return loaded_.load(); }
  // Counts the list's changes (every Clear and every load); any thread.
  uint64_t Generation() const { return generation_.load(); }

  // ---- readers: hold Mutex() around Count and At ----
  std::mutex& Mutex() { return mutex_; }
  size_t Count() const { return items_.size(); }
  const ChartCorrection* At(size_t index) const { return index < items_.size() ? items_[index].get() : nullptr; }

 private:
  void LoadLocked();

  std::mutex loadMutex_;  // one load at a time; taken before mutex_
  std::mutex mutex_;
  std::atomic<bool> loaded_{false};
  std::atomic<uint64_t> generation_{0};
  std::vector<std::unique_ptr<ChartCorrection>> items_;
};

}  // namespace Vantir
