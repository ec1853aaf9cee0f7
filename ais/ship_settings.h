// Display and ageing settings of targets and the own ship. Every field is atomic: the user-interface
// thread writes while the render and upkeep threads read without a lock.
#pragma once

#include <atomic>
#include <cstdint>

namespace Vantir {

struct ShipSettings {
  static ShipSettings& Instance();

  std::atomic<bool> ownHeadLine{true};
  std::atomic<bool> ownVecLine{true};
  std::atomic<int32_t> ownVecPeriod{360};
  std::atomic<bool> ownBeamLine{true};
  std::atomic<bool> ownMarkStyle{true};
  std::atomic<bool> ownPastTrack{true};
  std::atomic<bool> ownRangeRing{false};
  std::atomic<int32_t> ownRingRadius{10};
  std::atomic<bool> preShipOn{false};
  std::atomic<int32_t> preShipStep{0};
  std::atomic<int32_t> preShipCount{0};
  std::atomic<bool> headLine{true};
  std::atomic<bool> vecLine{true};
  std::atomic<int32_t> vecPeriod{360};
  std::atomic<bool> pastTrack{true};
  std::atomic<int32_t> trackRecordTime{180};
  std::atomic<int32_t> shipExpiry{1200};
  // Ship label mode as stored under "LabelType": 0 no labels, 1 and 2 the two label forms.
  std::atomic<int32_t> labelType{1};
  std::atomic<int32_t> atonExpiry{7200};

  // Stores a label mode, clamped into 0..2.
  void SetLabelType(int32_t value) { labelType.store(value < 0 ? 0 : value > 2 ? 2 : value); }
};

}  // namespace Vantir
