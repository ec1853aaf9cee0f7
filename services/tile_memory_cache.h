// The two cache levels of one web tile source: a memory cache of a few hundred tile values,
// ordered by the time each was last put (a lookup does not reorder), and an optional disk level
// that receives the tiles pushed out of memory and survives restarts.
//
// Not locked itself: the owning tile source calls every operation under its own mutex, except
// Close, which runs when nobody else holds the source.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "services/tile_disk_db.h"

namespace Vantir {

class TileMemoryCache {
 public:
  struct Entry {
    std::list<std::string>::iterator node;  // the key's place in the put order
    bool dirty = false;                      // newer than the disk copy
    std::vector<uint8_t> value;
  };

  TileMemoryCache() = default;
  ~TileMemoryCache() { Close(); }
  TileMemoryCache(const TileMemoryCache&) = delete;
  TileMemoryCache& operator=(const TileMemoryCache&) = delete;

  // Stores `value` as the newest entry of `key` (replacing any older one), then trims. An empty
  // value is refused.
  bool Put(const std::string& key, std::vector<uint8_t> value, bool dirty);
  // The entry of `key` in memory, or null; valid until the next change of the cache.
  const Entry* Find(const std::string& key) const;
  // Copies the value of `key` into `value`: from memory, or else from disk, in which case it
  // becomes the newest (clean) memory entry. False when neither level has it.
  bool Load(const std::string& key, std::vector<uint8_t>& value);
  // Memory only: erases the entry and answers whether it was there. Otherwise also deletes the
  // disk row; false only when the disk deletion fails.
  bool Remove(const std::string& key, bool memoryOnly);
  // Pushes the oldest entries out while memory is over its limit, then cuts the disk level down
  // to its capacity.
  void Trim();
  // Attaches the disk level on `path` with room for `capacity` tiles; capacity 0 or less means
  // memory only. False when the capacity is below twice the memory limit or the file cannot be
  // opened or counted.
  bool Open(const std::string& path, int64_t capacity);
  // Writes the dirty entries back, cuts the disk level to its capacity, frees everything and
  // closes the disk level.
  void Close();
  // Closes the disk level and deletes its file; false without a path or when it cannot be deleted.
  bool DeleteFile();

  int64_t Limit() const { return limit_; }
  void SetLimit(int64_t limit) { limit_ = limit; }
  size_t Size() const { return entries_.size(); }
  // Keys from the oldest put to the newest.
  const std::list<std::string>& Order() const { return order_; }
  const TileDiskDb* Disk() const { return disk_.get(); }

 private:
  void PushOutBatch(int64_t count);
  void TrimDisk();
  bool WriteBack(const std::string& key, Entry& entry, int64_t* newRows);
  bool IsInMemory(const std::string& key) const { return entries_.count(key) != 0; }
  void DropDisk();

  std::map<std::string, Entry> entries_;
  std::list<std::string> order_;  // front = oldest, back = newest
  int64_t limit_ = 500;
  std::unique_ptr<TileDiskDb> disk_;
  std::string path_;
};

}  // namespace Vantir
