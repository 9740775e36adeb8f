// The style-code hash: unsigned codes modulo the bucket count.
#include "base/gdbfrmts/common/stylekeyhash.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace stylekeyhash_test {

TEST(StyleKeyHash, CodesAreUnsignedModuloTheBuckets) {
  struct Case {
    uint32_t key;
    int buckets, bucket;
  } cases[] = {{17, 8, 1}, {0, 8, 0}, {4294967295u, 10, 5}, {30010, 30011, 30010}, {5, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(ARTHashStyleKey(&c.key, c.buckets), c.bucket);
  }
}

}  // namespace stylekeyhash_test
