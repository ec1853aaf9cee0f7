// The put order, push-outs to disk and disk trimming of a web tile source's cache.
#include "services/tile_memory_cache.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Vantir {

// Keeps tile values in entries_ and their keys in order_, which hold the same keys; each entry
// stores its list position, so a tile is moved or erased without searching the list. A put goes to
// the back, and Trim pushes batches out from the front, writing dirty values to disk if there is a
// disk level. Changes to the disk level run in transactions, and its row count is corrected only
// after a commit, so a rollback leaves the count as it was.
bool TileMemoryCache::Put(const std::string& key, std::vector<uint8_t> value, bool dirty) {
  if (value.empty()) return false;
  auto found = entries_.find(key);
  if (found != entries_.end()) {
    order_.erase(found->second.node);
  } else {
    found = entries_.emplace(key, Entry{}).first;
  }
  Entry& entry = found->second;
  entry.node = order_.insert(order_.end(), key);
  entry.dirty = dirty;
  entry.value = std::move(value);
  Trim();
  return true;
}

const TileMemoryCache::Entry* TileMemoryCache::Find(const std::string& key) const {
  const auto found = entries_.find(key);
  return found == entries_.end() ? nullptr : &found->second;
}

bool TileMemoryCache::Load(const std::string& key, std::vector<uint8_t>& value) {
  // Memory is asked first because a dirty entry is newer than its disk row.
  if (const Entry* entry = Find(key)) {
    value = entry->value;
    return true;
  }
  if (!disk_ || !disk_->Read(key, value)) return false;
  // Put clean, since the disk already holds this value and pushing it out again needs no write.
  Put(key, value, false);
  return true;
}

// The memory entry goes first and is not restored, so a failed disk deletion leaves the tile on
// disk only.
bool TileMemoryCache::Remove(const std::string& key, bool memoryOnly) {
  const auto found = entries_.find(key);
  const bool wasInMemory = found != entries_.end();
  if (wasInMemory) {
    order_.erase(found->second.node);
    entries_.erase(found);
  }
  if (memoryOnly) return wasInMemory;
  if (!disk_) return true;
  if (!disk_->Begin()) return false;
  const int64_t deleted = disk_->Delete(key);
  if (deleted >= 0 && disk_->Commit()) {
    disk_->AddRows(-deleted);
    return true;
  }
  disk_->Rollback();
  return false;
}

void TileMemoryCache::Trim() {
  while (static_cast<int64_t>(entries_.size()) > limit_ && !order_.empty()) {
    // Half the limit goes at once, so the disk sees one larger transaction now and then: with a
    // limit of 500, the 501st tile pushes out 250 and leaves 251. The minimum of 1 keeps the loop
    // advancing when the limit is 0 or 1.
    PushOutBatch(std::max<int64_t>(limit_ / 2, 1));
  }
  if (disk_) TrimDisk();
}

bool TileMemoryCache::WriteBack(const std::string& key, Entry& entry, int64_t* newRows) {
  bool isNew = false;
  if (!disk_->Write(key, entry.value, &isNew)) return false;
  if (isNew) ++*newRows;
  return true;
}

// Writes the dirty ones of the `count` oldest entries in one transaction and drops them from
// memory. After a failed write the rest of the batch is dropped unwritten and the transaction is
// rolled back, so the file never holds half a batch.
void TileMemoryCache::PushOutBatch(int64_t count) {
  // Without a disk level or a transaction the batch is still dropped from memory, only unwritten,
  // so memory always shrinks.
  const bool begun = disk_ && disk_->Begin();
  bool writing = begun;
  int64_t newRows = 0;
  for (int64_t i = 0; i < count && !order_.empty(); ++i) {
    // Copied, because Remove erases the list node that owns the string.
    const std::string key = order_.front();
    Entry& entry = entries_.find(key)->second;
    if (writing && entry.dirty) writing = WriteBack(key, entry, &newRows);
    if (!Remove(key, true)) break;
  }
  if (!begun) return;
  if (writing && disk_->Commit()) {
    disk_->AddRows(newRows);
  } else {
    disk_->Rollback();
  }
}

void TileMemoryCache::TrimDisk() {
  if (disk_->MaxRows() < 1) {
    DropDisk();
    return;
  }
  if (disk_->RowCount() <= disk_->MaxRows()) return;
  if (!disk_->Begin()) return;
  // Rows of tiles in memory are spared: a clean entry is not written when pushed out, so without
  // its row the tile would be lost.
  const int64_t deleted = disk_->DeleteUnkept(disk_->RowCount() - disk_->MaxRows(),
                                              [this](const std::string& key) { return IsInMemory(key); });
  if (deleted >= 0 && disk_->Commit()) {
    disk_->AddRows(-deleted);
  } else {
    disk_->Rollback();
  }
}

bool TileMemoryCache::Open(const std::string& path, int64_t capacity) {
  // Recorded even for memory only, so that DeleteFile can still find the file.
  path_ = path;
  if (capacity <= 0) {
    DropDisk();
    return true;
  }
  // Leaves enough rows to delete besides those spared for memory. With a limit of 500, a capacity
  // of 1000 and 1100 rows, 100 must go and at least 600 are not in memory.
  if (capacity < 2 * limit_) return false;
  if (disk_ && disk_->IsOpen() && disk_->Path() == path) {
    disk_->SetMaxRows(capacity);
    Trim();
    return true;
  }
  if (!disk_) disk_ = std::make_unique<TileDiskDb>();
  if (!disk_->Open(path)) {
    DropDisk();
    return false;
  }
  // Must come before Trim: opening resets the capacity to 0, and TrimDisk drops a disk level
  // without capacity.
  disk_->SetMaxRows(capacity);
  Trim();
  return true;
}

void TileMemoryCache::Close() {
  if (disk_ && !entries_.empty() && disk_->Begin()) {
    int64_t newRows = 0;
    bool ok = true;
    for (auto it = order_.rbegin(); ok && it != order_.rend(); ++it) {
      Entry& entry = entries_.find(*it)->second;
      if (entry.dirty) ok = WriteBack(*it, entry, &newRows);
    }
    int64_t deleted = 0;
    // RowCount does not yet include the rows written above: 990 counted plus 30 new against a
    // capacity of 1000 leaves 20 to delete. Write-back and deletion share one transaction, so both
    // take effect or neither does.
    const int64_t surplus = disk_->RowCount() + newRows - disk_->MaxRows();
    if (ok && surplus > 0) {
      deleted = disk_->DeleteUnkept(surplus, [this](const std::string& key) { return IsInMemory(key); });
      ok = deleted >= 0;
    }
    if (ok && disk_->Commit()) {
      disk_->AddRows(newRows - deleted);
    } else {
      disk_->Rollback();
    }
  }
  // Memory is emptied even if the write-back failed. A second Close then finds no entries and no
  // disk level and does nothing.
  entries_.clear();
  order_.clear();
  DropDisk();
}

bool TileMemoryCache::DeleteFile() {
  // Closed first so that the file is not removed while this cache has it open; the entries in
  // memory stay.
  DropDisk();
  if (path_.empty()) return false;
  std::error_code error;
  // The char8_t string makes the path read as UTF-8 whatever the platform's narrow encoding is.
  const std::u8string utf8(path_.begin(), path_.end());
  return std::filesystem::remove(std::filesystem::path(utf8), error) && !error;
}

void TileMemoryCache::DropDisk() {
  if (disk_) disk_->Close();
  disk_.reset();
}

}  // namespace Vantir
