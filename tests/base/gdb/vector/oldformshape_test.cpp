#include "base/gdb/vector/oldformshape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"

namespace oldformshape_test {

namespace {

// A driver of the record-window interface only (format 181): structure k
// has k % 3 + 1 vertices (k + v, v + 0.5), group 10 k and attribute k + 7.
enum { kRecords = 181 };

std::vector<int> gReads;  // the first structure of every window read

int ReadRecords(GDBVecInfo* info, int, int first, int count, int* vertexCounts, int*, int* groups, int* attributes,
                double** positions, double* buffer, int capacity) {
  gReads.push_back(first);
  int moved = 0, used = 0;
  for (int k = first; k < std::min(first + count, info->structureCount); ++k, ++moved) {
    int n = k % 3 + 1;
    if (used + 2 * n > capacity) break;
    vertexCounts[moved] = n;
    groups[moved] = 10 * k;
    attributes[moved] = k + 7;
    positions[moved] = buffer + used;
    for (int v = 0; v < n; ++v) {
      buffer[used++] = k + v;
      buffer[used++] = v + 0.5;
    }
  }
  return moved;
}

class OldFormShapeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (GDBInfo_s* r = GDBRegister(kRecords)) {
      std::strcpy(r->ShortName, "OLD");
      r->VectorIO = ReadRecords;
    }
    fatal_ = IMPFatal(0);
    fp_ = static_cast<FILE*>(fpAlloc("old vectors", kRecords, nullptr));
    info_.fp = fp_;
    info_.structureCount = 2500;
    gReads.clear();
  }
  void TearDown() override {
    GDBFreeOldFormWindow();
    fpDealloc(fp_);
    IMPFatal(fatal_);
  }
  FILE* fp_ = nullptr;
  GDBVecInfo info_ = {};
  int fatal_ = 0;
};

TEST_F(OldFormShapeTest, ShapesAreReadInWindowsOfAThousand) {
  GDBShape* shape = GetGDBShape(&info_, 5);
  ASSERT_NE(shape, nullptr);
  ASSERT_EQ(shape->nVertices, 3);
  EXPECT_EQ(shape->pasVertices[2].x, 7);
  EXPECT_EQ(shape->pasVertices[2].y, 2.5);
  EXPECT_EQ(shape->pasVertices[2].z, 0);
  EXPECT_EQ(shape->pasRecord[0].i, 12);                         // the attribute
  EXPECT_EQ(shape->pasRecord[1].i, 50);                         // the group
  EXPECT_EQ(GetGDBShape(&info_, 1004)->pasRecord[1].i, 10040);  // the window's last
  EXPECT_EQ(GetGDBShape(&info_, 1005)->pasRecord[0].i, 1012);
  EXPECT_NE(GetGDBShape(&info_, 2004), nullptr);
  EXPECT_EQ(gReads, (std::vector<int>{5, 1005}));

  // The last structure releases the window: the one before is read again.
  EXPECT_EQ(GetGDBShape(&info_, 2499)->nVertices, 2499 % 3 + 1);
  EXPECT_NE(GetGDBShape(&info_, 2498), nullptr);
  EXPECT_EQ(gReads, (std::vector<int>{5, 1005, 2499, 2498}));

  // Another segment's record is read on its own.
  GDBVecInfo other = info_;
  EXPECT_NE(GetGDBShape(&other, 2498), nullptr);
  EXPECT_EQ(gReads.size(), 5u);
}

TEST_F(OldFormShapeTest, OutsideTheSegmentThereIsNoShape) {
  EXPECT_EQ(GetGDBShape(&info_, -1), nullptr);
  EXPECT_EQ(GetGDBShape(&info_, 2500), nullptr);
  EXPECT_EQ(GetGDBShape(nullptr, 0), nullptr);
  EXPECT_TRUE(gReads.empty());
  // A handle whose driver cannot read records.
  FILE* unknown = static_cast<FILE*>(fpAlloc("no driver", 199, nullptr));
  GDBVecInfo info = info_;
  info.fp = unknown;
  EXPECT_EQ(GetGDBShape(&info, 0), nullptr);
  fpDealloc(unknown);
}

}  // namespace

}  // namespace oldformshape_test
