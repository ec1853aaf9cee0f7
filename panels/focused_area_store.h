// Focused areas: saved views of the main chart (a name, the view centre in degrees, the scale and
// the rotation), the process-wide list of them in the order they were added, its stored form under
// the settings key "FoucsedArea" and the one receiver of its changes.
//
// Stored form: a MessagePack array with one element per area, each an array of exactly five
// values: name (str), longitude, latitude, scale (float 64 each) and rotation (an integer in its
// shortest form). The empty list is the one byte 0x90.
//
// User-interface thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Vantir::OP {

struct AreaItem {
  std::string name;  // UTF-8; unique within the list
  double lon = 0;    // degrees
  double lat = 0;    // degrees
  double scale = 0;  // the scale denominator at the view centre
  int32_t rotation = 0;  // hundredths of a degree

  friend bool operator==(const AreaItem&, const AreaItem&) = default;
};

}  // namespace Vantir::OP

namespace Vantir {

std::vector<OP::AreaItem>& FocusedAreas();

// Called by whoever changed FocusedAreas; the focused-areas form registers itself when it is empty.
std::function<void()>& FocusedAreasChanged();

std::string PackFocusedAreas(const std::vector<OP::AreaItem>& areas);
// Reads a stored list; false, with `out` empty, when the bytes are not such a list (damaged,
// truncated, wrong types, or bytes left over).
bool UnpackFocusedAreas(const uint8_t* data, size_t size, std::vector<OP::AreaItem>* out);

// Writes FocusedAreas under "FoucsedArea" in one write, so the stored list is either the old or
// the new one. False when the configuration store is closed or the write failed.
bool SaveFocusedAreas();

// What the operator reads when the list could not be stored.
inline constexpr char kFocusedAreasNotSavedText[] = "重点区域未能保存";

}  // namespace Vantir
