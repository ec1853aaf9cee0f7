// The region replay engine: plays recorded AIS traffic back into the live target store at a chosen
// speed, for the region playback (every ship of a rectangle over a period) and the single-ship
// playback (one ship's track, with the traffic of a box that follows it). A replay thread advances
// the replay clock by one history second per step; history arrives in blocks from "/replay" and
// static ship data from "/ships"; while the replay runs, CurrentTime gives the replay second.
//
// Threads: the public operations are called on the user-interface thread, which also runs the reply
// handlers. The replay thread runs ReplayThreadMain. Locks (never nested): the go mutex (go flag and
// the thread's wake-up), the block mutex (block table, requests in flight), the static mutex (static
// table), the track mutex (the followed ship's positions), the state mutex (area, followed position),
// the callback mutex (the four callbacks are copied under it and called outside it), and the target
// store's and own ship's mutexes around every change of their records. Callbacks run on the replay
// thread or the user-interface thread; a callback may call StopReplay from either.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "services/history_records.h"
#include "services/ship_playback_track.h"

namespace Vantir {

struct ShipRecord;

// The replay's messages to the operator.
inline constexpr char kReplayBuffering[] = "数据缓冲中，请稍后";
inline constexpr char kReplayLoading[] = "正在加载数据，请稍后";
inline constexpr char kReplayNoData[] = "没有数据";
inline constexpr char kReplayAreaTooLarge[] = "查询区域太大";
inline constexpr char kReplayFetchFailed[] = "读取回放数据失败，稍后重试";

// While the block of the current second is missing (its request failed, its reply was unreadable,
// or the area is too large to ask for), the replay asks again after a pause that starts at the
// first and doubles after every attempt up to the last; an arriving block resets it.
inline constexpr int kFirstRetryMs = 1000;
inline constexpr int kMaxRetryMs = 30000;

inline constexpr float kMaxReplaySpeed = 64.0f;
inline constexpr double kMaxReplaySpan = 3.0;  // degrees, each direction
inline constexpr int32_t kNoFollowedShip = 0x7FFFFFFF;

struct ReplayArea {
  double minLon = 0, minLat = 0, maxLon = 0, maxLat = 0;
};

class RegionReplay {
 public:
  using MessageFn = std::function<void(const std::string&)>;
  using SecondFn = std::function<void(int64_t)>;
  using PositionFn = std::function<void(double lon, double lat)>;
  using FinishedFn = std::function<void()>;
  // A millisecond clock for the pause between steps and before asking again for a missing block
  // (the steady clock unless a test sets another; after moving it, the test calls ClockAdvanced).
  using StepClockFn = std::function<int64_t()>;
  // A block request's hold on its seconds: while the claim lives they count as asked for and are not
  // asked for again. The request's reply (StoreReplayBlock) or failure (OnReplayFailed) settles it;
  // a request that ends without either (its reply handler threw, or the task was dropped) gives the
  // seconds back when its claim goes, and the replay asks for them again as after a failure. A
  // claim outliving its engine does nothing. It ends on the thread that drops the request.
  class BlockClaim {
   public:
    BlockClaim(RegionReplay* engine, uint64_t id) : engine_(engine), alive_(engine->alive_), id_(id) {}
    ~BlockClaim();
    BlockClaim(const BlockClaim&) = delete;
    BlockClaim& operator=(const BlockClaim&) = delete;

   private:
    RegionReplay* engine_;
    std::weak_ptr<int> alive_;
    uint64_t id_;
  };
  // Posts a "/replay" request for the area and block, which keeps the claim until it has ended; the
  // default posts an HTTP task.
  using BlockRequestFn =
      std::function<void(const ReplayArea&, int64_t start, int64_t end, std::shared_ptr<BlockClaim> claim)>;

  static RegionReplay& Instance();

  RegionReplay();
  // Stops the thread. Tasks in flight refer to the engine: the owner keeps it alive until they ended.
  ~RegionReplay();
  RegionReplay(const RegionReplay&) = delete;
  RegionReplay& operator=(const RegionReplay&) = delete;

  void StartReplay();
  void StopReplay();
  bool IsReplayStopped() const { return stopped_.load(); }
  void HoldReplay(bool hold);
  // Speeds outside (0, 64] are brought to 64 (above) or refused (0, negative, not a number).
  void SetReplaySpeed(float speed);
  void SeekReplay(double percent);
  void SetReplayPeriod(double start, double end, const ReplayArea& area);
  void LoadShipPlayback(int32_t shipId, double start, double end, const std::vector<HistoryPoint>& track);
  void RefreshReplayStep();

  // The block policy: asks for the block that holds `second` when it is not held or asked for yet.
  void RequestReplayBlock(int64_t second, bool force);
  void StoreReplayBlock(double blockStart, double blockEnd, const std::vector<ReplayRecord>& records);
  bool IsSecondCached(int64_t second);
  bool ApplyReplaySecond(int64_t second);
  void ApplyShipPlaybackSecond(int64_t second);
  void ApplySecondNow(int64_t second);
  void ReportFollowedPosition(double lon, double lat);

  // Replies (user-interface thread): a "/replay" body for the block [start, end], or a failed
  // request for it; a "/ships" result.
  void OnReplayReply(const std::string& body, double blockStart, double blockEnd);
  void OnReplayFailed(double blockStart, double blockEnd);
  void RequestShipStatics(const ReplayReply& reply);
  void StoreShipStatics(const QueryShipsResult* result);

  void SetMessageCallback(MessageFn f);
  void SetSecondCallback(SecondFn f);
  void SetPositionCallback(PositionFn f);
  void SetFinishedCallback(FinishedFn f);
  void SetStepClock(StepClockFn f) { stepClock_ = std::move(f); }
  void ClockAdvanced();
  void SetBlockRequester(BlockRequestFn f) { blockRequester_ = std::move(f); }

  // State, for the panels and tests.
  int64_t CurrentSecond() const { return current_.load(); }
  int64_t FetchPosition() const { return fetch_.load(); }
  int64_t StartSecond() const { return start_.load(); }
  int64_t EndSecond() const { return end_.load(); }
  float Speed() const { return speed_.load(); }
  int32_t FollowedShipId() const { return followedId_.load(); }
  bool SingleShipMode() const { return singleShip_.load(); }
  ReplayArea Area();
  std::pair<double, double> FollowedPosition();
  // Whether a single-ship playback's track is loaded, and the followed ship's position at a second
  // of it (false where the track holds none).
  bool HasShipTrack();
  bool TrackPositionAt(int64_t second, HistoryPoint* out);
  bool HasStatic(const std::string& id);
  // Seconds of history per block: the speed's whole part times 10, at least 1.
  int64_t BlockLength() const;
  // The pause between two steps: 1000 / speed milliseconds, truncated.
  int StepMilliseconds() const { return int(1000.0f / speed_.load()); }
  // The pause before the next attempt at a missing block.
  int RetryDelayMs() const { return retryDelayMs_.load(); }
  // The step clock's value when the replay thread last looked at it while waiting to ask again for
  // a missing block (-1 before): a test that moved the clock waits for the thread to have seen it.
  int64_t RetryClockSeen() const { return retryClockSeen_.load(); }

 private:
  struct BlockEntry {
    bool loaded = false;
    std::vector<ReplayRecord> records;
  };

  void ReplayThreadMain();
  void Wake();
  void Hold();
  void Message(const char* text);
  void ApplyReplayPosition(ShipRecord& ship, int32_t id, const HistoryPoint& p);
  // Applies a static record at the replayed `second`.
  void ApplyShipStatic(ShipRecord& ship, int32_t id, const ShipStaticRecord& s, int64_t second);
  void ApplyStoreShipStatic(int32_t id, const ShipStaticRecord& s, int64_t second);
  void ApplyOwnShipStatic(const ShipStaticRecord& s, int64_t second);
  bool FindStatic(const std::string& id, ShipStaticRecord* out);
  // Whether the record's second lies outside the block [first, last].
  static bool OutsideBlock(const ReplayRecord& record, int64_t first, int64_t last);
  // Whether a request in flight covers the second (block mutex held by the caller).
  bool InFlightLocked(int64_t second) const;
  // A block request in flight: its claim's id and its seconds.
  struct InFlight {
    uint64_t claim = 0;
    int64_t first = 0, last = 0;
  };
  // Drops the requests in flight for exactly [first, last] (block mutex held by the caller).
  void SettleLocked(int64_t first, int64_t last);
  // The end of a claim: a request still in flight ended without an answer.
  void ReleaseClaim(uint64_t id);
  void PostBlockRequest(const ReplayArea& area, int64_t start, int64_t end, std::shared_ptr<BlockClaim> claim);
  // Waits for the next step: go set, stop requested, or a retry of a missing block.
  void WaitForGo();
  // Waits until the step clock reaches `untilMs`; a stop ends the wait.
  void PauseBetweenSteps(int64_t untilMs);
  // The step clock now, in milliseconds.
  int64_t ClockMs() const;
  // Waits on the go condition (goMutex_ held through `lock`) until `done(now)` holds or the step
  // clock reaches `deadlineMs`; true when `done` held at the last look. Each look reads the clock
  // once and gives that reading to `done`, so the deadline test and `done` see the same moment.
  template <typename Done>
  bool WaitUntilClock(std::unique_lock<std::mutex>& lock, int64_t deadlineMs, Done done);
  // Asks again for the block of the current second, and makes the next pause longer.
  void RetryMissingBlock();
  // The end of an outage (a block arrived, or a new replay began): the next retry comes after the
  // first pause, and the next failure is told again.
  void ResetRetries();

  std::atomic<int64_t> start_{-1}, end_{-1};
  std::atomic<float> speed_{1.0f};
  std::atomic<int64_t> current_{0};
  std::atomic<int64_t> fetch_{0};
  std::atomic<bool> running_{false};
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> stopped_{true};
  std::atomic<bool> singleShip_{false};
  std::atomic<int32_t> followedId_{kNoFollowedShip};
  std::atomic<bool> finishedReported_{false};

  std::mutex stateMutex_;
  ReplayArea area_;
  double followedLon_ = 0, followedLat_ = 0;

  std::mutex goMutex_;
  std::condition_variable goCv_;
  bool go_ = false;  // under goMutex_; written without it only to hold the thread back
  std::atomic<bool> waitingForData_{false};
  std::atomic<bool> held_{false};  // the operator holds the playback: arriving blocks do not resume it
  std::atomic<int> retryDelayMs_{kFirstRetryMs};
  std::atomic<int64_t> retryClockSeen_{-1};
  // Told once per outage: a failed or unreadable block, an area too large to ask for.
  std::atomic<bool> fetchFailureTold_{false};
  std::atomic<bool> areaTooLargeTold_{false};
  std::thread thread_;

  std::mutex blockMutex_;
  std::unordered_map<int64_t, BlockEntry> blocks_;
  std::vector<InFlight> inFlight_;
  uint64_t lastClaim_ = 0;

  std::mutex staticMutex_;
  std::unordered_map<std::string, ShipStaticRecord> statics_;

  std::mutex trackMutex_;
  ShipPlaybackTrack track_;

  std::mutex callbackMutex_;
  MessageFn onMessage_;
  SecondFn onSecond_;
  PositionFn onPosition_;
  FinishedFn onFinished_;

  StepClockFn stepClock_;
  BlockRequestFn blockRequester_;
  // Lives as long as the engine: a block claim looks at it before it reaches the engine.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The MMSI of a record's id text: decimal digits only, 1 .. 2147483646; false for anything else.
bool ParseShipIdText(const std::string& text, int32_t* id);

}  // namespace Vantir
