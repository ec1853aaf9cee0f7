// The bounded store of decoded web tile pictures.
#include "services/decoded_tiles.h"

#include <utility>

namespace Vantir {

int64_t DecodedTiles::BytesOf(const Image* picture) {
  return picture ? int64_t{picture->Stride()} * picture->Height() : 0;
}

const DecodedTiles::Tile* DecodedTiles::Find(const TileKey& key) {
  auto it = tiles_.find(key);
  if (it == tiles_.end()) return nullptr;
  // Splicing relinks the existing node without copying it or invalidating iterators, so the
  // position held in the tile's entry stays usable.
  uses_.splice(uses_.begin(), uses_, it->second.use);
  return &it->second.tile;
}

uint64_t DecodedTiles::Add(const TileKey& key, std::shared_ptr<const Image> picture, int64_t expiry) {
  // An entry already under this key goes first: emplace would leave it in place, while its bytes
  // and its use node would be counted a second time.
  if (auto it = tiles_.find(key); it != tiles_.end()) Drop(it);
  bytes_ += BytesOf(picture.get());
  uses_.push_front(key);
  const uint64_t serial = nextSerial_++;
  tiles_.emplace(key, Kept{Tile{std::move(picture), expiry, serial}, uses_.begin()});
  while (bytes_ > budgetBytes_ && uses_.size() > 1) Drop(tiles_.find(uses_.back()));
  return serial;
}

void DecodedTiles::Forget(const TileKey& key) {
  ++changes_;
  if (auto it = tiles_.find(key); it != tiles_.end()) Drop(it);
}

void DecodedTiles::Drop(std::map<TileKey, Kept>::iterator it) {
  // The bytes are taken off while the entry still holds its picture, and the use node goes before
  // the entry that locates it.
  bytes_ -= BytesOf(it->second.tile.picture.get());
  uses_.erase(it->second.use);
  tiles_.erase(it);
}

}  // namespace Vantir
