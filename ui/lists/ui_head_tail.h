// The pull-out head and tail of a list: a pack shown when the list is pulled past its start (head)
// or its end (tail). It decides how far the list can be pulled, how the pull is damped, and what
// happens when a drag is released, when the wheel pushes into it and when the list rests pulled
// out. Five ready-made behaviours are shared constants that owners assign (or write their own).
//
// Ownership: shared by the list's `head` or `tail` field and its owner; the list positions and
// draws the pack itself while it is pulled out. UI thread only.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>

#include "ui/core/ui_pack.h"

namespace Vantir {

class uiList;

class uiHeadTail : public uiPack {
 public:
  using RestAction = std::function<void(uiList*, uiHeadTail*)>;
  using DirAction = std::function<void(uiList*, uiHeadTail*, int32_t direction)>;
  using PullCurve = std::function<float(uiList*, uiHeadTail*, float pull)>;

  // Back to the bound at once in 0.5 s, whatever the direction.
  static const DirAction SnapBack;
  // Opens fully or closes, by the direction and by how far it is pulled.
  static const DirAction SnapOpen;
  // Closes a partly open head or tail at once and a fully open one after `holdMs`.
  static const RestAction AutoClose;
  // The displayed distance equals the pull.
  static const PullCurve Linear;
  // Cubic out from 0 to `size` (a third of the pull length without a size) over the pull length.
  static const PullCurve Resist;

  static constexpr int64_t kHoldForever = INT_MAX;

  uiHeadTail();
  ~uiHeadTail() override;

  float size = 0;        // length along the list axis when shown; 0 or less: the viewport length
  float pullLength = 0;  // how far the offset may pass the bound; 0 or less: the viewport length
  RestAction restAction;
  DirAction releaseAction;
  DirAction wheelAction;
  PullCurve pullCurve;
  int64_t holdMs = 1000;  // a fully open one stays this long after the last scroll (kHoldForever)

  bool IsHeadOf(const uiList* list) const;
  // The pull length P (`pullLength`, or the viewport length when not positive).
  float PullLengthIn(const uiList* list) const;
  // The shown length (`size`, or the viewport length when not positive).
  float SizeIn(const uiList* list) const;
  // How far the list's offset lies past this side's bound (0 when not pulled on this side).
  float PullOf(const uiList* list) const;
  // The list's display offset lies beyond this side's bound.
  bool IsPulledOut(const uiList* list) const;
};

}  // namespace Vantir
