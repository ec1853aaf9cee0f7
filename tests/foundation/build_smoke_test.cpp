// Checks that the embedded resource table links and answers its bounds correctly.
#include <gtest/gtest.h>

#include "platform/resource_table.h"

TEST(EmbeddedResourceTable, RefusesRowsOutOfRange) {
  Vantir::Platform::EmbeddedResource r;
  EXPECT_FALSE(Vantir::Platform::EmbeddedResourceAt(-1, &r));
  EXPECT_FALSE(Vantir::Platform::EmbeddedResourceAt(Vantir::Platform::EmbeddedResourceCount(), &r));
  EXPECT_FALSE(Vantir::Platform::EmbeddedResourceAt(0, nullptr));
}
