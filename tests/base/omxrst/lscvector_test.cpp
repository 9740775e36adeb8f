#include "base/omxrst/lscvector.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../gdb/vectorfakes.h"
#include "base/gdb/gdbseams.h"
#include "base/gdb/groups.h"

using namespace vecfakes;

namespace {

class LSCVectorTest : public VectorTest {
 protected:
  // The fake layers live without the rendering library's file objects.
  void SetUp() override {
    saved_ = GDBGetFileObjectHooks();
    GDBSetFileObjectHooks(nullptr);
    VectorTest::SetUp();
    GDBInstallGroupHooks();
    gNextFields = {{"Name", GDB_FIELD_STRING}, {"00000000", GDB_FIELD_INTEGER}, {"ChildList", GDB_FIELD_COUNTED_INT}};
    layer_ = GDBGetLayer(Open("VEC:lsc"), 1);
    ASSERT_NE(layer_, nullptr);
    ASSERT_GE(layer_->nChildListField, 0);
  }
  void TearDown() override {
    VectorTest::TearDown();
    GDBSetFileObjectHooks(&saved_);
  }
  GDBLayer_t* layer_ = nullptr;
  GDBFileObjectHooks saved_;
};

TEST_F(LSCVectorTest, UniqueFieldNameAndShapeSize) {
  char* name = LSCGenerateUniqueGDBFieldName(layer_);
  EXPECT_STREQ(name, "00000001");
  std::free(name);

  Seed(layer_, 1, {{0, 0, 0}, {1, 0, 0}});
  GDBShape* shape = GDBGetShape(layer_, 1);
  ASSERT_NE(shape, nullptr);
  // Three values, two vertices, "seed" and its terminator, one list field.
  EXPECT_EQ(LSCGetGDBSize(shape, layer_), 3 * 8 + 2 * 24 + 5 + 4);
  GDBShapeFree(layer_, shape);
}

}  // namespace
