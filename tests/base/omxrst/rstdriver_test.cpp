// Style table files opened as data sets.
#include "base/omxrst/rstdriver.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "testsupport.h"

namespace rstdriver_test {

namespace {

// Holds one style, code 3, with a width of 0.75. It is far shorter than 300 bytes, which the test
// with the file size limit relies on.
const char kTable[] =
    "GDBRST 3.0 Representation Style Table\n"
    "Table \"Rivers\"\n"
    "Repcodes\n"
    "3, 0, -1, 1010, 2, \"stream\"\n"
    "\tWidth = 0.75\n"
    "EndTable\n";

class RstDriver : public ::testing::Test {
 protected:
  void SetUp() override { ARTInitSystem(); }
  // The buffer starts zeroed, and the 0 passed to GDBSegDescIO asks for reading, so the text comes
  // from the open file.
  std::string Description(FILE* fp) {
    char text[GDB_DESCRIPTION_SIZE] = {};
    EXPECT_EQ(GDBSegDescIO(fp, 0, GDB_SEG_VECTOR, 1, text), 1);
    return text;
  }
  // Builds a list with one style, code 17 and width 1.25. The caller owns it and must destroy it,
  // even after handing it to GDBSetRepTable.
  static ARTStyleList_t* Roads() {
    ARTStyleList_t* list = ARTAllocStyleList();
    ARTSetStyleListName(list, "Roads");
    const ARTParamArg_t args[] = {{"Width", ART_TYPE_DOUBLE, ARTValue_t::Double(1.25)}};
    ARTPart_t* part = ARTBuildPart(4, 1010, 1, args);
    ARTAddStyle(list, ARTBuildStyle("road", 17, -1, 1, &part));
    return list;
  }
  static double Width(const ARTStyleList_t* list, int id) {
    // The -1 survives if the parameter is not found, so a failed lookup cannot pass for a real
    // width.
    double width = -1;
    ARTGetStyleParam(ARTGetStyleById(list, id), 0, ART_PARAM_WIDTH, &width);
    return width;
  }
  TempDir dir_;
};

}  // namespace

TEST_F(RstDriver, RegisteredOnceAsFormat62) {
  // The format is already registered at this point, so a further call adds nothing and answers 0.
  EXPECT_EQ(GDBRSTRegister(), 0);
  GDBInfo_s* info = GDBGetFormatInfo(GDB_FORMAT_RST);
  ASSERT_NE(info, nullptr);
  EXPECT_STREQ(info->Description, "RST ASCII format");
  EXPECT_STREQ(info->ShortName, "RST");
}

// The probe ignores case and needs all six characters: exactly GDBRST passes, while GDBRS is too
// short. A missing file is refused whatever its name.
TEST_F(RstDriver, ProbeLooksAtTheFirstSixCharacters) {
  const GDBInfo_s* info = GDBGetFormatInfo(GDB_FORMAT_RST);
  struct Case {
    const char* header;
    int kind;
    int accepted;
  } cases[] = {
      {"gdbrst 3.0 lower case\n", GDB_PROBE_FILE, 1},
      {"GDBRST", GDB_PROBE_FILE, 1},
      {"GDBRSX 3.0\n", GDB_PROBE_FILE, 0},
      {"GDBRS", GDB_PROBE_FILE, 0},
      {"GDBRST 3.0\n", GDB_PROBE_MISSING, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    // The probe takes a writable pointer, so the literal is copied into a string that lives
    // through the call.
    std::string header(c.header);
    GDBTestInfo probe{
        c.kind,  "x.rst", c.kind == GDB_PROBE_FILE ? header.data() : nullptr, static_cast<int32_t>(header.size()),
        nullptr, 0};
    EXPECT_EQ(info->Test(&probe), c.accepted);
  }
}

TEST_F(RstDriver, OpenReadsTheTableOnce) {
  const std::string path = dir_.file("rivers.rst");
  WriteFile(path, kTable);
  // The driver's own Open refuses mode "w"; new tables come from GDBCreate instead.
  EXPECT_EQ(GDBGetFormatInfo(GDB_FORMAT_RST)->Open(path.c_str(), "w"), nullptr);

  // Must be in place before the file is opened, or a read during opening would escape the count
  // below.
  TraceCapture traces(1);
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(fp2type(fp), GDB_FORMAT_RST);
  EXPECT_EQ(GDBSegNext(fp, GDB_SEG_VECTOR, 0), 1);
  EXPECT_EQ(GDBSegNext(fp, GDB_SEG_VECTOR, 1), -1);
  EXPECT_EQ(GDBSegNext(fp, GDB_SEG_BITMAP, 0), -1);
  // This is a fixed text although the table is called Rivers, as the table has not been asked for
  // yet.
  EXPECT_EQ(Description(fp), "ART Segment");
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(GDBGetFirst(layer), -1);
  ARTStyleList_t* list = GDBGetRepTable(layer);
  ASSERT_NE(list, nullptr);
  // The second request answers the same object, so the list is kept with the layer and the file is
  // not parsed again.
  EXPECT_EQ(GDBGetRepTable(layer), list);
  EXPECT_DOUBLE_EQ(Width(list, 3), 0.75);
  size_t reads = 0;
  for (const std::string& t : traces.calls())
    if (t.find("Opening ART ") != std::string::npos) ++reads;
  EXPECT_EQ(reads, 1u);
  // A read-only table takes no list.
  ARTStyleList_t* roads = Roads();
  GDBSetRepTable(layer, roads);
  EXPECT_EQ(ReadFile(path), kTable);
  ARTDestroyStyleList(roads);
  GDBClose(fp);
}

TEST_F(RstDriver, CreatedTableWrittenWhenAListIsSet) {
  const std::string path = dir_.file("roads.rst");
  FILE* fp = GDBCreate(GDB_FORMAT_RST, path.c_str(), 10, 10, 0, 1, "");
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  ASSERT_NE(layer, nullptr);
  EXPECT_STREQ(layer->pszName, "ART Layer");
  // A new file has no table at all until one is set, so the answer is null and not an empty list.
  EXPECT_EQ(GDBGetRepTable(layer), nullptr);

  ARTStyleList_t* roads = Roads();
  GDBSetRepTable(layer, roads);
  // Once a list is set, its name serves as the segment description.
  EXPECT_EQ(Description(fp), "Roads");
  const std::string written = ReadFile(path);
  // Searching backwards from position 0 can only match at the start, which makes this a prefix
  // test.
  EXPECT_EQ(written.rfind("GDBRST 3.0 Representation Style Table\n", 0), 0u) << written;
  // The same list object again writes nothing.
  WriteFile(path, "kept");
  GDBSetRepTable(layer, GDBGetRepTable(layer));
  EXPECT_EQ(ReadFile(path), "kept");
  // Puts the real table back over the marker text, so that the file can be opened again below.
  WriteFile(path, written);
  GDBClose(fp);
  ARTDestroyStyleList(roads);

  // Reading from disk shows that the name, the code and the width all survived the write.
  fp = GDBOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr);
  ARTStyleList_t* again = GDBGetRepTable(GDBGetLayer(fp, 1));
  ASSERT_NE(again, nullptr);
  EXPECT_STREQ(ARTGetStyleListName(again), "Roads");
  EXPECT_STREQ(ARTGetStyleById(again, 17)->name, "road");
  EXPECT_DOUBLE_EQ(Width(again, 17), 1.25);
  GDBClose(fp);
}

TEST_F(RstDriver, FailedWriteKeepsTheFile) {
  // The size limit and the ignored signal hold for a whole process, so they are confined to one
  // that ends with this test.
  IN_FRESH_PROCESS([&] {
    ARTInitSystem();
    const std::string path = dir_.file("small.rst");
    WriteFile(path, kTable);
    FILE* fp = GDBOpen(path.c_str(), "r+");
    ASSERT_NE(fp, nullptr);
    // Files may grow to a few hundred bytes only: the new table does not
    // fit.
    std::signal(SIGXFSZ, SIG_IGN);
    // Set only after the old table is written and opened. From here a write past byte 300 fails;
    // had SIGXFSZ not been ignored, it would end the process instead.
    const rlimit limit = {300, 300};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    Warnings warnings;
    ARTStyleList_t* roads = Roads();
    GDBSetRepTable(GDBGetLayer(fp, 1), roads);
    ARTDestroyStyleList(roads);
    // The old text must be there whole, neither cut off nor partly overwritten, and the failure is
    // reported by exactly one warning.
    EXPECT_EQ(ReadFile(path), kTable);
    EXPECT_EQ(warnings.seen.size(), 1u);
    GDBClose(fp);
  });
}

}  // namespace rstdriver_test
