// The data access layer's tests exercise the layer on its own, with fake
// drivers: the rendering library's file and layer objects, which install
// themselves into the layer's seams when the library loads, are taken out
// before any test runs. Tests that want a file object install their own.
#include <gtest/gtest.h>

#include "base/gdb/core/gdbseams.h"
#include "base/gdb/core/infoseams.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/vector/vectorhooks.h"

namespace isolation_test {

namespace {

class DataAccessOnItsOwn : public ::testing::Environment {
 public:
  void SetUp() override {
    GDBSetFileObjectHooks(nullptr);
    GDBSetFileServiceHooks(nullptr);
    GDBSetFrameHooks(nullptr);
    GDBSetVectorLayerHooks(nullptr);
    GDBSetVectorEditHooks(nullptr);
  }
};

const ::testing::Environment* const gIsolation = ::testing::AddGlobalTestEnvironment(new DataAccessOnItsOwn);

}  // namespace

}  // namespace isolation_test
