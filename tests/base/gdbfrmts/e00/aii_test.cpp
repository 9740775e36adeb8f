// The E00 driver's ClearLayer slot over its list of open files.
#include <gtest/gtest.h>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/e00/aii.h"
#include "base/low/fptable.h"

namespace aii_test {

namespace {

TEST(AIIClearLayer, OnlyADriverlessLayerOfAnOpenFileIsEmpty) {
  FILE* first = static_cast<FILE*>(fpAlloc("first.e00", AII_FORMAT, nullptr));
  FILE* second = static_cast<FILE*>(fpAlloc("second.e00", AII_FORMAT, nullptr));
  FILE* stranger = static_cast<FILE*>(fpAlloc("other.e00", AII_FORMAT, nullptr));
  // The list runs a, then b, so a lookup of second has to pass the head and its move to the front
  // can be seen.
  AIIFileInfo b{nullptr, second};
  AIIFileInfo a{&b, first};
  AIIOpenFiles() = &a;

  AIILayerInfo record{1, nullptr};
  GDBLayer_t* carrying = GDBLayerAlloc(second);
  carrying->pDriverData = &record;
  GDBLayer_t* bare = GDBLayerAlloc(first);
  GDBLayer_t* notHeld = GDBLayerAlloc(stranger);

  EXPECT_EQ(AIIClearLayer(carrying), 0);
  EXPECT_EQ(carrying->pDriverData, &record) << "the record stays in place";
  EXPECT_EQ(AIIOpenFiles(), &b) << "the file found moves to the front";
  // Finding first relinks b, a back to a, b; the failed lookup of stranger below must then leave
  // that order alone.
  EXPECT_EQ(AIIClearLayer(bare), 1);
  EXPECT_EQ(AIIOpenFiles(), &a);
  EXPECT_EQ(AIIClearLayer(notHeld), 0);
  EXPECT_EQ(AIIOpenFiles(), &a);
  EXPECT_EQ(a.next, &b);
  EXPECT_EQ(b.next, nullptr);

  // The record is a local, so the layer lets go of it before being freed.
  carrying->pDriverData = nullptr;
  for (GDBLayer_t* layer : {carrying, bare, notHeld}) GDBLayerFree(layer);
  // The list head outlives this test while a and b do not, so it must not keep pointing at them.
  AIIOpenFiles() = nullptr;
  for (FILE* fp : {first, second, stranger}) fpDealloc(fp);
}

}  // namespace

}  // namespace aii_test
