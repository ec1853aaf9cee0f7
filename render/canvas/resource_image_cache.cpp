// Embedded PNG images decoded once and kept by resource id.
#include "render/canvas/resource_image_cache.h"

#include "foundation/resource.h"

namespace Vantir {

ResourceImageCache& ResourceImageCache::Instance() {
  static ResourceImageCache* cache = new ResourceImageCache();  // emptied by Clear at shut-down
  return *cache;
}

Image* ResourceImageCache::GetImage(int32_t id, const std::u16string& type) {
  auto it = images_.find(id);
  if (it != images_.end()) return it->second.get();
  ResourceBlock block;
  const int resourceId = id & 0xFFFF;
  if (resourceId <= 0 || !LoadModuleResource(&block, nullptr, resourceId, type)) return nullptr;
  if (block.Size() <= 0) return nullptr;
  auto image = std::make_unique<Image>();
  if (!image->LoadFromMemory(block.Data(), static_cast<size_t>(block.Size()))) return nullptr;
  Image* result = image.get();
  images_.emplace(id, std::move(image));
  return result;
}

}  // namespace Vantir
