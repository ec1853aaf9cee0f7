// Background lookups in the ship static-data cache: naming a ship whose record has no name yet
// (from the cache, else from the tile server's object query) and finding a ship's MMSI by its
// call sign for the pilot-plan panel.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "foundation/async_task.h"
#include "net/http_client.h"

namespace Vantir {

class TaskManager;

// Type id of the call-sign lookup task. Ship lookups use the MMSI as their type id, and no MMSI
// or other task type is negative.
inline constexpr int32_t kCallSignLookupTaskType = -2;

// Finds the ship's name and call sign and writes them into its record. Type id and key are the
// MMSI, so that at most one lookup per ship runs. Its finishing step hands the MMSI to `onFinish`.
class ShipSearchTask : public AsyncTask {
 public:
  ShipSearchTask(int32_t mmsi, std::function<void(int32_t)> onFinish);

  int32_t TypeId() const override { return mmsi_; }
  void RequestCancel() override;
  bool IsCancelled() const override { return cancelled_.load(); }
  void Run() override;
  void Finish() override;

 private:
  // The name and call sign from the cache file; false when the file, its layers or the ship are
  // missing or nothing could be written.
  bool ApplyFromCache();
  void QueryServer();

  RawHttp http_;
  int32_t mmsi_;
  std::function<void(int32_t)> onFinish_;
  // Never cleared, unlike the client's own flag, which each request clears when it begins.
  std::atomic<bool> cancelled_{false};
};

// A task that runs a callable on a worker and, when set, calls `onFinish(argument)` as its
// finishing step.
class NormalTask : public AsyncTask {
 public:
  NormalTask(int32_t typeId, std::function<void()> run, std::function<void(int32_t)> onFinish = {},
             int32_t argument = 0);

  int32_t TypeId() const override { return typeId_; }
  void RequestCancel() override;
  bool IsCancelled() const override { return cancelled_.load(); }
  void Run() override;
  void Finish() override;

 private:
  RawHttp http_;
  int32_t typeId_;
  std::function<void()> run_;
  std::function<void(int32_t)> onFinish_;
  int32_t argument_;
  std::atomic<bool> cancelled_{false};
};

// How many ship lookups finished for each MMSI (1 to 3). User-interface thread only.
std::unordered_map<int32_t, int32_t>& ShipLookupAttempts();

// Installs the receiver of call-sign lookups (an empty function removes it). It is called on a
// task worker, so it must hand the MMSI over to the user-interface thread itself.
void SetCallSignLookupReceiver(std::function<void(int32_t)> receiver);
bool HasCallSignLookupReceiver();

// User-interface thread: starts a ship lookup unless one for the MMSI is queued or running, or
// three have already finished for it in this run of the program.
void LookupShipStatic(TaskManager& manager, int32_t mmsi);
void LookupShipStatic(int32_t mmsi);

// User-interface thread: looks the call sign up in the cache on a worker; the MMSI (0x7FFFFFFF
// when no row matches) goes to the receiver. Without a readable cache the receiver is not called.
void LookupMmsiByCallSign(TaskManager& manager, const std::string& callSign);
void LookupMmsiByCallSign(const std::string& callSign);

// Writes the name (cut to 20 bytes) and call sign (cut to 7 bytes), both at a UTF-8 character
// boundary, into the ship's record, adding the ship when it is not in the store. Takes
// ShipStore::mutex.
bool ApplyShipNameCallSign(int32_t mmsi, const std::string& name, const std::string& callSign);

// Applies the first usable row of an object-query reply ([.., mmsi, .., .., .., .., name,
// call sign, ..]) when the status is 200 and the body is as long as its Content-Length.
void ParseShipQueryReply(const std::string& body, const HttpCli& response);

}  // namespace Vantir
