#include "base/render/objects/tyrnaddressset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

namespace tyrnaddressset_test {

namespace {

const void* Address(uint64_t key) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(key)); }

// Random addresses fill the table to half, again and again as it grows, so
// that runs of neighbours form; removing keys from the middle of runs in
// another order must leave every other key reachable.
TEST(TYRNAddressSet, KeysStayFoundAsTheSetGrowsAndShrinks) {
  std::mt19937_64 random(17);
  std::vector<uint64_t> keys;
  std::set<uint64_t> unique;
  while (keys.size() < 1500) {
    // Aligned like heap addresses, and a few close neighbours.
    const uint64_t key = (random() & 0x00007FFFFFFFFFF0ull) | 0x10;
    for (uint64_t k : {key, key + 16})
      if (unique.insert(k).second) keys.push_back(k);
  }
  TYRNAddressSet set;
  for (uint64_t k : keys) EXPECT_TRUE(set.Insert(Address(k)));
  EXPECT_FALSE(set.Insert(Address(keys[7]))) << "a key already in";
  EXPECT_EQ(set.Size(), keys.size());

  std::vector<uint64_t> order = keys;
  std::shuffle(order.begin(), order.end(), random);
  std::set<uint64_t> gone(order.begin(), order.begin() + 1000);
  for (size_t i = 0; i < 1000; ++i) set.Erase(Address(order[i]));
  set.Erase(Address(order[0]));
  set.Erase(Address(0x12345670));
  size_t missing = 0, stale = 0;
  for (uint64_t k : keys) {
    const bool in = set.Contains(Address(k));
    if (gone.count(k))
      stale += in;
    else
      missing += !in;
  }
  EXPECT_EQ(missing, 0u);
  EXPECT_EQ(stale, 0u);
  EXPECT_EQ(set.Size(), keys.size() - 1000);

  std::vector<void*> all = set.All();
  std::set<uint64_t> listed;
  for (void* p : all) listed.insert(reinterpret_cast<uintptr_t>(p));
  std::set<uint64_t> kept;
  for (uint64_t k : keys)
    if (!gone.count(k)) kept.insert(k);
  EXPECT_EQ(all.size(), kept.size());
  EXPECT_EQ(listed, kept);
}

}  // namespace

}  // namespace tyrnaddressset_test
