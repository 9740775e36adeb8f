// Channel identifiers and default colour tables: the stored checksum, the
// strip it covers, formats whose channels never renumber, overviews that a
// changed identifier outdates, and the default-table references.
#include "base/gdb/raster/chanpid.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/gdb/core/checksums.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/layerref.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/low/utilities.h"
#include "chanfakes.h"
#include "testsupport.h"

namespace chanpid_test {

namespace {

// A fixture around one real file on disk: Create keeps the handle in fp_ and TearDown closes it,
// so a test must not close it itself. dir_ is destroyed after TearDown has run, so the file is
// closed before its directory object goes.
class ChanPid : public ::testing::Test {
 protected:
  void SetUp() override { IDBRegister(); }
  void TearDown() override {
    if (fp_) GDBClose(fp_);
  }
  FILE* Create(int width, int height, int channels) {
    fp_ = GDBCreate(3, dir_.file("p.zyq").c_str(), width, height, channels, 1, "BAND");
    EXPECT_NE(fp_, nullptr) << imp_errstring;
    return fp_;
  }
  TempDir dir_;
  FILE* fp_ = nullptr;
};

TEST_F(ChanPid, StoredIdentifiersAreReadFoundAndAssigned) {
  FILE* fp = Create(4, 3, 3);
  uint8_t lines[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  int one = 1;
  GDBByteChanIO(fp, 1, 0, 0, 4, 3, lines, 4, 3, 1, &one);
  uint32_t value = 99;
  ASSERT_EQ(GenerateCRC(fp, 1, &value), 1);
  EXPECT_EQ(value, static_cast<uint32_t>(HashGDBImage(fp, 1, 0, 1, 4, 2)));

  ASSERT_EQ(GDBSetMetaDataEntry(fp, 2, 2, "LAYER_CRC", "0x1a2b"), 0);
  EXPECT_EQ(GetChanCRC(fp, 2, &value), 1);
  // 0x1a2b is 4096 + 2560 + 32 + 11 = 6699, and the search below takes that number back to channel
  // 2.
  EXPECT_EQ(value, 6699u);
  EXPECT_EQ(GDBFindChanFromPID(fp, 6699), 2);
  EXPECT_EQ(GDBFindChanFromPID(fp, 6698), -1);
  ASSERT_EQ(GDBSetMetaDataEntry(fp, 2, 3, "LAYER_CRC", ""), 0);
  // value still holds 6699 from channel 2, so the 0 below shows that a lookup without a result
  // overwrites it.
  EXPECT_EQ(GetChanCRC(fp, 3, &value), 0);
  EXPECT_EQ(value, 0u);

  // Here 0 means success. Channel 1 receives its checksum, while channel 2 keeps the 6699 stored
  // earlier.
  EXPECT_EQ(GDBAssignAllPIDs(fp), 0);
  uint32_t first = 0, second = 0, third = 0;
  EXPECT_EQ(GDBGetChanPID(fp, 1, &first), 1);
  EXPECT_EQ(first, static_cast<uint32_t>(HashGDBImage(fp, 1, 0, 1, 4, 2)));
  EXPECT_EQ(GDBGetChanPID(fp, 2, &second), 1);
  EXPECT_EQ(second, 6699u);
  EXPECT_EQ(GDBGetChanPID(fp, 3, &third), 1);
  EXPECT_STREQ(GDBFetchMetaDataEntry(fp, 2, 1, "LAYER_CRC"), MkName("0x%x", first));
}

class FixedChannels : public chanfakes::ChanTest {};

TEST_F(FixedChannels, FormatsThatNeverRenumberGetNoIdentifier) {
  FILE* fp = Open(chanfakes::kInts, 4, 4, 2);
  // Starts away from 0, so the check for 0 below proves that a call cleared it.
  uint32_t value = 7;
  EXPECT_EQ(GenerateCRC(fp, 1, &value), 0);
  EXPECT_EQ(GDBAutoSetChanPID(fp, 1, &value), 0);
  EXPECT_EQ(value, 0u);
  EXPECT_EQ(GDBAssignAllPIDs(fp), 0);
  EXPECT_EQ(GDBGetChanPID(fp, 1, &value), 0);
  EXPECT_EQ(GDBGetChanPID(nullptr, 1, &value), 0);
  EXPECT_EQ(imp_errno, 11);
}

TEST_F(ChanPid, OverviewsOfAChangedChannelAreOutOfDate) {
  FILE* fp = Create(90, 60, 1);
  ASSERT_EQ(GDBBuildOverviews(fp, -1, nullptr, 3, 0, "NEAREST", nullptr, nullptr), 1) << imp_errstring;
  ASSERT_EQ(GDBAutoSetChanPID(fp, 1, nullptr), 1);
  // Answers -1 unless exactly one overview is listed, so a lost overview cannot pass for an
  // outdated one, which gives 0. The list belongs to the caller and is freed here.
  auto valid = [&] {
    int count = 0;
    GDBOverview* list = GDBGetOverviews(fp, &count);
    const int v = count == 1 ? list[0].valid : -1;
    std::free(list);
    return v;
  };
  // Asking for the identifier after the overview was built leaves the overview valid; replacing
  // the stored identifier below does not.
  EXPECT_EQ(valid(), 1);
  ASSERT_EQ(GDBSetMetaDataEntry(fp, 2, 1, "LAYER_CRC", "0x7fff0"), 0);
  EXPECT_EQ(valid(), 0);
}

TEST_F(ChanPid, DefaultTablesFollowTheirReferences) {
  FILE* fp = Create(8, 8, 1);
  TraceCapture trace(1);
  EXPECT_EQ(GDBDefaultPCT(fp, 1), nullptr);
  const int pct = GDBSegCreate(fp, "PCT", "colours", 171);
  ASSERT_GT(pct, 0) << imp_errstring;
  GDBLRef* ref = GDBDefaultPCT(fp, 1);
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->type, 171);
  EXPECT_EQ(ref->number, pct);
  EXPECT_EQ(ref->accessed, 1);
  // The reference belongs to the caller, who must destroy it before reusing the pointer.
  GDBDestroyLRef(ref);
  // A lone PCT segment serves as the default. With two there is no single candidate, so the answer
  // is null again.
  ASSERT_GT(GDBSegCreate(fp, "PCT", "more", 171), 0);
  EXPECT_EQ(GDBDefaultPCT(fp, 1), nullptr);

  const int lut = GDBSegCreate(fp, "LUT", "stretch", 170);
  ASSERT_GT(lut, 0);
  ASSERT_EQ(GDBSetMetaDataEntry(fp, 2, 1, "DEFAULT_LUT_REF", MkName("gdb:/{LUT:%d}", lut)), 0);
  ref = GDBDefaultLUT(fp, 1);
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->number, lut);
  GDBDestroyLRef(ref);
  ASSERT_EQ(GDBSetMetaDataEntry(fp, 2, 1, "DEFAULT_LUT_REF", "gdb:/{LUT:40}"), 0);
  // Cleared so that the text searched below comes from the next call alone.
  trace.clear();
  EXPECT_EQ(GDBDefaultLUT(fp, 1), nullptr);
  EXPECT_NE(trace.text().find("GDBDefaultLUT(" + std::string(fp2filename(fp)) +
                              ",gdb:/{LUT:40}):segment missing ... returning NULL."),
            std::string::npos)
      << trace.text();
  ASSERT_EQ(GDBSetMetaDataEntry(fp, 2, 1, "DEFAULT_LUT_REF", "gdb:missing.zyq/{LUT:1}"), 0);
  trace.clear();
  EXPECT_EQ(GDBDefaultLUT(fp, 1), nullptr);
  EXPECT_NE(trace.text().find(",gdb:missing.zyq/{LUT:1}) failed ... returning NULL."), std::string::npos);
}

}  // namespace

}  // namespace chanpid_test
