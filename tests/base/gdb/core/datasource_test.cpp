#include <gtest/gtest.h>

#include <strings.h>
#include <cstdlib>
#include <cstring>

#include "base/gdb/core/gdbinfo.h"
#include "base/low/paths.h"

namespace datasource_test {

namespace {

int ClaimsDataSourceNames(const GDBTestInfo* probe) {
  return probe->path && strncasecmp(probe->path, "FAKEDS:", 7) == 0;
}

// A name a driver claims is a data source: path merging leaves it alone,
// while a plain relative name is joined to the base.
TEST(DataSourceNames, PathMergingAsksTheDrivers) {
  GDBInfo_s* info = GDBRegister(169);
  ASSERT_NE(info, nullptr);
  info->Test = ClaimsDataSourceNames;
  char* merged = IMPMergeRelativePath("/data/base", "FAKEDS:tables/one");
  ASSERT_NE(merged, nullptr);
  EXPECT_STREQ(merged, "FAKEDS:tables/one");
  std::free(merged);
  merged = IMPMergeRelativePath("/data/base", "tables/one");
  ASSERT_NE(merged, nullptr);
  EXPECT_STREQ(merged, "/data/tables/one");  // relative to the base file's folder
  std::free(merged);
}

}  // namespace

}  // namespace datasource_test
