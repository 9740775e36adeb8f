// Copies of the segment value classes.
#include "base/geomodel/avlvalues.h"

#include <gtest/gtest.h>

#include <memory>

namespace avlvalues_test {

TEST(AvlValues, CopiesKeepEveryValue) {
  AVLS s;
  for (int i = 0; i < 8; ++i) s.v[i] = i * 11 - 40;
  const AVLS copy(s);
  AVLS assigned;
  assigned = s;
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(copy.v[i], s.v[i]);
    EXPECT_EQ(assigned.v[i], s.v[i]);
  }

  AVLU u;
  for (int i = 0; i < 7; ++i) u.v[i] = 1000 - i;
  AVLU& self = u;
  u = self;
  for (int i = 0; i < 7; ++i) EXPECT_EQ(u.v[i], 1000 - i);
  AVLU other(u);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(other.v[i], u.v[i]);

  // Instances in generic lists go through the virtual destructor.
  std::unique_ptr<AVLS[]> many(new AVLS[4]);
  many[3] = s;
  EXPECT_EQ(many[3].v[7], s.v[7]);
}

}  // namespace avlvalues_test
