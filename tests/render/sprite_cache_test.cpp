// The sprite cache: least-recently-used eviction, the memory of evicted boxes and its limit.
#include "render/painter/sprite_cache.h"

#include <gtest/gtest.h>

#include "render/canvas/image.h"

namespace Vantir {
namespace {

RectS Box(int16_t n) { return RectS{n, n, int16_t(n + 1), int16_t(n + 1)}; }

TEST(SpriteCacheTest, EvictsTheLeastRecentlyUsedAndRemembersItsBox) {
  SpriteCache cache(2, 2);
  auto bitmap = std::make_shared<Image>();
  cache.Insert(10, Box(10), bitmap);
  cache.Insert(20, Box(20), nullptr);
  ASSERT_NE(cache.Find(10, nullptr), nullptr);  // 10 is now the most recent
  cache.Insert(30, Box(30), nullptr);            // evicts 20
  RectS remembered;
  EXPECT_EQ(cache.Find(20, &remembered), nullptr);
  EXPECT_EQ(remembered.left, 20);
  // A remembered box is handed out once.
  EXPECT_EQ(cache.Find(20, &remembered), nullptr);
  EXPECT_EQ(remembered.left, 0);
  EXPECT_NE(cache.Find(10, nullptr), nullptr);
  EXPECT_EQ(bitmap.use_count(), 2);  // still held by the cache

  // At its limit the memory drops its smallest key first.
  cache.Insert(40, Box(40), nullptr);  // evicts 30
  cache.Insert(50, Box(50), nullptr);  // evicts 10: its bitmap is released
  EXPECT_EQ(bitmap.use_count(), 1);
  EXPECT_EQ(cache.RememberedBoxes(), 2u);
  cache.Insert(60, Box(60), nullptr);  // evicts 40; memory full (10, 30): 10 goes
  EXPECT_EQ(cache.Find(10, &remembered), nullptr);
  EXPECT_EQ(remembered.left, 0);
  EXPECT_EQ(cache.Find(30, &remembered), nullptr);
  EXPECT_EQ(remembered.left, 30);

  cache.Clear();
  EXPECT_EQ(cache.Size(), 0u);
  EXPECT_EQ(cache.RememberedBoxes(), 0u);
  SymbolSprite sprite{Box(1), nullptr};
  sprite.Release();  // nothing to release
  EXPECT_EQ(sprite.box.left, 1);
}

}  // namespace
}  // namespace Vantir
