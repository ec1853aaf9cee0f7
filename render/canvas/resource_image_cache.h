// The process-wide cache of the images embedded in the program (resources of type "PNG" found by
// numeric id), decoded once and kept by id until shut-down. Used by the user-interface thread
// only; it has no lock.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "render/canvas/image.h"

namespace Vantir {

class ResourceImageCache {
 public:
  static ResourceImageCache& Instance();

  ResourceImageCache() = default;
  ~ResourceImageCache() { Clear(); }
  ResourceImageCache(const ResourceImageCache&) = delete;
  ResourceImageCache& operator=(const ResourceImageCache&) = delete;

  // The image of the resource `id` (its low 16 bits) of type `type`; null when there is no such
  // resource or it cannot be decoded (nothing is cached then, so a later call tries again).
  // The image stays owned by the cache until Clear.
  Image* GetImage(int32_t id, const std::u16string& type = u"PNG");
  // Destroys every cached image (at shut-down).
  void Clear() { images_.clear(); }
  size_t Size() const { return images_.size(); }

 private:
  std::map<int32_t, std::unique_ptr<Image>> images_;
};

}  // namespace Vantir
