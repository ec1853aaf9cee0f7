// Large-page blocks: buffers that grow through the heap into large-page blocks and shrink back keep
// their bytes (and every block goes back the way it came, which the address sanitizer checks), and a
// large block lies on a large-page boundary in a mapping the system may back with large pages.
#include "platform/large_page_blocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace Vantir::Platform {
namespace {

using Bytes = std::vector<uint8_t, LargePageAllocator<uint8_t>>;

uint8_t Pattern(size_t i) { return uint8_t(i * 131 + (i >> 12)); }

TEST(LargePageBlocksTest, BuffersKeepTheirBytesAcrossTheSizes) {
  Bytes bytes;
  // Through the heap, into large-page blocks of one and of several large pages, and back.
  for (size_t size : {size_t(1000), kLargePageBlockBytes - 1, kLargePageBlockBytes, kLargePageBytes + 1,
                      3 * kLargePageBytes, size_t(5000)}) {
    const size_t before = bytes.size();
    bytes.resize(size);
    for (size_t i = before; i < size; ++i) bytes[i] = Pattern(i);
    bytes.shrink_to_fit();
    for (size_t i = 0; i < size; ++i)
      if (bytes[i] != Pattern(i)) FAIL() << "byte " << i << " of " << size;
    // A copy takes a block of its own size.
    const Bytes copy = bytes;
    ASSERT_EQ(copy.size(), size);
    EXPECT_EQ(copy.back(), Pattern(size - 1));
  }
}

// The flag the system gives a mapping that may have large pages, for the mapping holding `address`;
// empty when it cannot be told.
std::string LargePageEligibility(const void* address) {
  std::ifstream smaps("/proc/self/smaps");
  const uintptr_t at = reinterpret_cast<uintptr_t>(address);
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    uintptr_t start = 0, end = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> start >> dash >> end && dash == '-') {
      inside = at >= start && at < end;
      continue;
    }
    if (inside && line.rfind("THPeligible:", 0) == 0) return line.substr(line.find_first_not_of(" \t", 12));
  }
  return {};
}

bool LargePagesOff() {
  std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string text;
  std::getline(setting, text);
  return text.empty() || text.find("[never]") != std::string::npos;
}

TEST(LargePageBlocksTest, ALargeBlockIsMappedForLargePages) {
  const size_t size = kLargePageBytes + 4096;
  void* block = TakeLargePageBlock(size);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kLargePageBytes, 0u);
  static_cast<uint8_t*>(block)[0] = 1;
  static_cast<uint8_t*>(block)[size - 1] = 2;
  const std::string eligible = LargePageEligibility(block);
  GiveLargePageBlock(block, size);
  if (LargePagesOff() || eligible.empty()) GTEST_SKIP() << "the system tells nothing of large pages here";
  EXPECT_EQ(eligible, "1");
}

}  // namespace
}  // namespace Vantir::Platform
