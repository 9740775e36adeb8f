/*
 * Tests the table that leads from a format number to its driver record: GDBRegister reserves a
 * record, GDBGetFormatInfo finds it, and GDBHandleInfo reaches it from an open handle.
 * Reservations last as long as the process, so each test takes numbers of its own, and the one
 * about the empty table runs in a fresh process. Tests that provoke errors switch IMPFatal off,
 * catch the error with IMPTrap and put the old setting back.
 */
#include "base/gdb/core/gdbinfo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace gdbinfo_test {

namespace {

// Only its address matters: it marks a record, to show that a second registration did not reset
// it.
int OwnTest(const GDBTestInfo*) { return 0; }

TEST(GDBInfoTest, TableIsEmptyUntilTheFirstRegistration) {
  IN_FRESH_PROCESS([] {
    EXPECT_EQ(GDBGetFormatInfo(5), nullptr);
    EXPECT_EQ(GDBGetFormatInfo(250), nullptr);  // no range check before the table exists
    GDBRegister(7);
    EXPECT_EQ(GDBGetFormatInfo(5), nullptr);
    EXPECT_NE(GDBGetFormatInfo(7), nullptr);
  });
}

TEST(GDBInfoTest, FreshRecordCarriesTheDefaults) {
  GDBInfo_s* r = GDBRegister(183);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(GDBGetFormatInfo(183), r);
  EXPECT_STREQ(r->ShortName, "");
  EXPECT_STREQ(r->Extension, "");
  ASSERT_NE(r->Description, nullptr);
  EXPECT_STREQ(r->Description, "");
  EXPECT_EQ(r->Open, nullptr);
  EXPECT_EQ(r->Test, nullptr);
  EXPECT_EQ(r->DataSetName, nullptr);

  // Words numbered from 0 in the block's order; those not listed are 0.
  const int32_t* words = reinterpret_cast<const int32_t*>(&r->Caps);
  // Pairs of word index and default value. The loop below checks all 43 words, so a default that
  // moves to another word shows up twice: once where it is missing and once where it appears.
  const std::pair<int, int32_t> set[] = {{0, 1}, {2, 1}, {6, 1}, {12, -1}, {16, 1}, {23, 1}, {41, 1}};
  for (int i = 0; i < 43; ++i) {
    int32_t expected = 0;
    for (auto& s : set)
      if (s.first == i) expected = s.second;
    EXPECT_EQ(words[i], expected) << "word " << i;
  }
  EXPECT_EQ(r->Caps.HasGeometry, 1);
  EXPECT_EQ(r->Caps.HasAttributes, 1);
  EXPECT_EQ(r->Caps.MaxChannels, -1);
  EXPECT_EQ(r->Caps.MetadataWhenReadOnly, 1);
  EXPECT_EQ(r->Caps.NoCreateList, 0);
  // Pins two fields to words 29 and 30; a field added before them would shift both.
  EXPECT_EQ(&r->Caps.NoCreateList, &words[29]);
  EXPECT_EQ(&r->Caps.NoFileMask, &words[30]);
}

TEST(GDBInfoTest, FirstRegistrationWins) {
  GDBInfo_s* first = GDBRegister(184);
  ASSERT_NE(first, nullptr);
  first->Test = OwnTest;
  std::strcpy(first->ShortName, "ONE");
  EXPECT_EQ(GDBRegister(184), nullptr);
  EXPECT_EQ(GDBGetFormatInfo(184), first);
  EXPECT_EQ(first->Test, OwnTest);
  EXPECT_STREQ(first->ShortName, "ONE");
  // Numbers outside the table are never reserved.
  EXPECT_EQ(GDBRegister(200), nullptr);
  EXPECT_EQ(GDBRegister(-1), nullptr);
}

TEST(GDBInfoTest, NumbersOutsideTheTableAreError11) {
  GDBRegister(185);
  int fatal = IMPFatal(0);
  for (int format : {200, -1, 1000}) {
    GDBInfo_s* got = reinterpret_cast<GDBInfo_s*>(1);
    // IMPTrap gives 0 when the body raised an error and 1 when it ran to its end.
    EXPECT_EQ(IMPTrap([&] { got = GDBGetFormatInfo(format); }), 0) << format;
    EXPECT_EQ(imp_errno, 11);
    std::string expected = "Call to GDBGetFormatInfo() for an FL_ code (" + std::to_string(format) +
                           ") that is\noutside the range of the current table size (200).\n";
    EXPECT_NE(std::string(imp_errstring).find(expected), std::string::npos) << imp_errstring;
  }
  // 199 is the last number in a table of 200, so it is merely unregistered.
  EXPECT_EQ(GDBGetFormatInfo(199), nullptr);
  IMPFatal(fatal);
}

TEST(GDBInfoTest, HandleDispatchNamesTheHandle) {
  GDBRegister(186);
  int fatal = IMPFatal(0);
  FILE* fp = static_cast<FILE*>(fpAlloc("dispatch.tst", 186, nullptr));
  GDBInfo_s* got = nullptr;
  EXPECT_EQ(IMPTrap([&] { got = GDBHandleInfo(fp, 12); }), 1);
  EXPECT_EQ(got, GDBGetFormatInfo(186));
  // The address of a local variable, which the handle table cannot know.
  FILE* unknown = reinterpret_cast<FILE*>(&got);
  EXPECT_EQ(IMPTrap([&] { GDBHandleInfo(unknown, 12); }), 0);
  // The error carries the number that the caller passed to GDBHandleInfo.
  EXPECT_EQ(imp_errno, 12);
  EXPECT_NE(std::string(imp_errstring).find("fp"), std::string::npos);
  fpDealloc(fp);
  IMPFatal(fatal);
}

}  // namespace

}  // namespace gdbinfo_test
