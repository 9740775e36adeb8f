/*
 * Checks what the raw engine keeps beside the samples: georeferencing, projections, descriptions,
 * metadata and the projections of vector layers. The usual path is to store a value through one of
 * the IO functions, close the file so that its side file is written, open it again from there and
 * compare. In these functions 1 as the direction stores and 0 reads, and the same arguments carry
 * the values both ways. Some tests also read the side file itself, since its keys and number
 * formats must stay readable for later opens.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbseams.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/proj/projinfo.h"
#include "rawtestutil.h"
#include "testsupport.h"

namespace rawgeoref_test {

using namespace rawtest;

namespace {

// Holds one open image of 100 x 200 with a single 8U channel. The size matters to the tests, as
// the corner coordinates are worked out from it.
class RawGeorefTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RawRegister();
    path_ = dir_.file("geo.img");
    fp_ = RawCreate(path_.c_str(), 100, 200, 1, 1, nullptr);
    ASSERT_NE(fp_, nullptr) << ErrText();
    // Writes the side file at once, so the image is fully described before a test adds anything.
    RawSync(fp_);
  }
  void TearDown() override {
    // The handle is null when SetUp or Reopen could not open the file, and then there is nothing
    // to close.
    if (fp_) RawClose(fp_);
  }
  // Closes and opens the file again from its side file.
  void Reopen() {
    RawClose(fp_);
    fp_ = RawOpenDescribed(path_.c_str(), "r");
    ASSERT_NE(fp_, nullptr) << ErrText();
  }
  TempDir dir_;
  std::string path_;
  FILE* fp_ = nullptr;
};

TEST_F(RawGeorefTest, NoGeoreferencingReadsAsPixels) {
  char units[20] = "junk";
  // Filled with wrong values first, so the defaults below must really have been stored. They are
  // corner 0, 0 and a size of 1 by 1.
  double ulx = 9, uly = 9, xs = 9, ys = 9;
  EXPECT_EQ(RawGeorefIO(fp_, 0, units, &ulx, &xs, &uly, &ys), 5);  // PIXEL
  EXPECT_STREQ(units, "PIXEL");
  EXPECT_EQ(ulx, 0);
  EXPECT_EQ(uly, 0);
  EXPECT_EQ(xs, 1);
  EXPECT_EQ(ys, 1);
  FILE* unknown = static_cast<FILE*>(fpAlloc("x", 4, nullptr));
  EXPECT_EQ(RawGeorefIO(unknown, 0, units, &ulx, &xs, &uly, &ys), 0);
  fpDealloc(unknown);
}

TEST_F(RawGeorefTest, GeoreferencingIsKeptAsCornerEntries) {
  struct Case {
    double ulx, uly, xs, ys;
    const char *upLeftX, *loRightX, *loRightY;
  };
  // The lower right corner is the upper left plus size times count: 500000 + 100 x 30 = 503000 and
  // 4200000 - 200 x 30 = 4194000. In the second case X ends at 500000.25 + 50 = 500050.25. Whole
  // numbers are written plainly, others with 14 decimals in a field of 24, which is why those
  // texts begin with blanks.
  const Case cases[] = {
      {500000, 4200000, 30, -30, "500000", "503000", "4194000"},
      {500000.25, 4200000, 0.5, -0.5, "    5.00000250000000E+05", "    5.00050250000000E+05", "4199900"},
  };
  for (const Case& c : cases) {
    char units[20] = "UTM    11 S E000";
    double ulx = c.ulx, uly = c.uly, xs = c.xs, ys = c.ys;
    EXPECT_EQ(RawGeorefIO(fp_, 1, units, &ulx, &xs, &uly, &ys), 2);  // UTM with a zone
    Reopen();
    EXPECT_EQ(AuxValue(path_, "MapUnits"), "UTM    11 S E000");
    EXPECT_EQ(AuxValue(path_, "UpLeftX"), c.upLeftX);
    EXPECT_EQ(AuxValue(path_, "UpLeftY"), "4200000");
    EXPECT_EQ(AuxValue(path_, "LoRightX"), c.loRightX);
    EXPECT_EQ(AuxValue(path_, "LoRightY"), c.loRightY);
    // Fresh variables, so the values can come only from the reopened file. The pixel size must
    // survive the way over the corners, as in (503000 - 500000) / 100 = 30.
    char back[20] = {};
    double bulx = 0, buly = 0, bxs = 0, bys = 0;
    EXPECT_EQ(RawGeorefIO(fp_, 0, back, &bulx, &bxs, &buly, &bys), 2);
    EXPECT_STREQ(back, "UTM    11 S E000");
    EXPECT_DOUBLE_EQ(bulx, c.ulx);
    EXPECT_DOUBLE_EQ(buly, c.uly);
    EXPECT_DOUBLE_EQ(bxs, c.xs);
    EXPECT_DOUBLE_EQ(bys, c.ys);
  }
}

TEST_F(RawGeorefTest, ProjectionRecordsRoundTrip) {
  ProjInfo_t out;
  InitProjInfo(&out, 0);
  std::strcpy(out.geosys, "LCC         D122");
  // Fifteen different values from 0 to 21, so a parameter that is lost or changes its place is
  // noticed.
  for (int i = 0; i < 15; ++i) out.parms[i] = i * 1.5;
  out.ul_x = 1000;
  out.ul_y = 2000;
  out.pixel_x = 2.5;
  out.pixel_y = -2.5;
  int code = RawProjectionIO(fp_, 1, &out);
  EXPECT_EQ(code, 27);
  Reopen();
  ProjInfo_t in;
  InitProjInfo(&in, 0);
  EXPECT_EQ(RawProjectionIO(fp_, 0, &in), 27);
  EXPECT_STREQ(in.geosys, "LCC         D122");
  for (int i = 0; i < 15; ++i) EXPECT_DOUBLE_EQ(in.parms[i], i * 1.5) << i;
  EXPECT_DOUBLE_EQ(in.ul_x, 1000);
  EXPECT_DOUBLE_EQ(in.ul_y, 2000);
  EXPECT_DOUBLE_EQ(in.pixel_x, 2.5);
  EXPECT_DOUBLE_EQ(in.pixel_y, -2.5);
}

TEST_F(RawGeorefTest, DescriptionsRoundTripAndHaveDefaults) {
  char text[GDB_DESCRIPTION_SIZE];
  EXPECT_EQ(RawChanDescIO(fp_, 0, 1, text), 1);
  // A channel without a description gets a translated default text, while a segment without one
  // gets an empty string.
  EXPECT_STREQ(text, NLSLookup("@ContentsNotSpecified:Contents Not Specified"));
  RawSegDescIO(fp_, 0, 101, 3, text);
  EXPECT_STREQ(text, "");
  // The second half looks like a side file entry. If the line break were kept, the next open could
  // take the image for 1 x 1.
  char desc[] = "Near infrared\nRawDefinition: 1 1 1";
  EXPECT_EQ(RawChanDescIO(fp_, 1, 1, desc), 1);
  char seg[] = "Cloud mask";
  RawSegDescIO(fp_, 1, 101, 3, seg);
  Reopen();
  EXPECT_EQ(RawChanDescIO(fp_, 0, 1, text), 1);
  // A line break cannot start an entry of its own in the side file.
  EXPECT_STREQ(text, "Near infrared RawDefinition: 1 1 1");
  EXPECT_EQ(AuxValue(path_, "RawDefinition"), "100 200 1");
  RawSegDescIO(fp_, 0, 101, 3, text);
  EXPECT_STREQ(text, "Cloud mask");
  // A long description is cut to the text size.
  std::string longText(300, 'x');
  EXPECT_EQ(RawChanDescIO(fp_, 1, 1, longText.data()), 1);
  EXPECT_EQ(RawChanDescIO(fp_, 0, 1, text), 1);
  EXPECT_EQ(std::strlen(text), static_cast<size_t>(GDB_DESCRIPTION_SIZE - 1));
  FILE* unknown = static_cast<FILE*>(fpAlloc("x", 4, nullptr));
  EXPECT_EQ(RawChanDescIO(unknown, 0, 1, text), 0);
  EXPECT_EQ(imp_errno, 11);
  fpDealloc(unknown);
}

// Objects 1 and 10 are chosen because one number begins with the other: matching keys without the
// underscore after the number would mix them. Type 2 is written as IMG in the key, and a type with
// no such word, like 12345, as its number.
TEST_F(RawGeorefTest, MetadataIsKeptPerObject) {
  StringList one = nullptr;
  one = AddStringToList(one, "NO_DATA_VALUE: -9999");
  one = AddStringToList(one, "Sensor: TM");
  StringList ten = AddStringToList(nullptr, "Sensor: ETM");
  EXPECT_EQ(RawMetaDataIO(fp_, 1, 2, 1, one), nullptr);
  EXPECT_EQ(RawMetaDataIO(fp_, 1, 2, 10, ten), nullptr);
  StringList other = AddStringToList(nullptr, "Kind: 7");
  EXPECT_EQ(RawMetaDataIO(fp_, 1, 12345, 2, other), nullptr);
  DestroyStringList(one);
  DestroyStringList(ten);
  DestroyStringList(other);
  Reopen();
  EXPECT_EQ(AuxValue(path_, "METADATA_IMG_1_Sensor"), "TM");
  EXPECT_EQ(AuxValue(path_, "METADATA_12345_2_Kind"), "7");
  EXPECT_EQ(TakeList(RawMetaDataIO(fp_, 0, 2, 1, nullptr)),
            (std::vector<std::string>{"NO_DATA_VALUE: -9999", "Sensor: TM"}));
  EXPECT_EQ(TakeList(RawMetaDataIO(fp_, 0, 2, 10, nullptr)), (std::vector<std::string>{"Sensor: ETM"}));
  // An object without metadata gives an empty list rather than null, and the caller has to destroy
  // it as well.
  StringList none = RawMetaDataIO(fp_, 0, 2, 3, nullptr);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(CountStringList(none), 0);
  DestroyStringList(none);

  // An empty list removes an object's metadata, and that reaches the file.
  StringList empty = DuplicateStringList(nullptr);
  RawMetaDataIO(fp_, 1, 2, 1, empty);
  DestroyStringList(empty);
  // The reopened file has the newest record, so it is at the head of RawList. Without this mark
  // the removal would exist in memory only.
  EXPECT_EQ(RawList->entriesChanged, 1);
  Reopen();
  EXPECT_EQ(AuxValue(path_, "METADATA_IMG_1_Sensor"), "<none>");
  // Removing the entries of object 1 must leave those of object 10 alone.
  EXPECT_EQ(TakeList(RawMetaDataIO(fp_, 0, 2, 10, nullptr)), (std::vector<std::string>{"Sensor: ETM"}));
}

// ---- vector layers of a file the engine knows ----

TEST_F(RawGeorefTest, VectorLayerProjectionsAndTheirGuess) {
  // The layer's extents are known, so they are what the guess reads.
  GDBLayer_t layer{};
  layer.fp = fp_;
  layer.nSegment = 4;
  struct Case {
    GDBVertex low, high;
    const char* geosys;
  };
  // The guess is LONG when the extents look like degrees and METRE otherwise. The last case lies
  // half a degree outside 180 and 90 and still counts as degrees, while extents that are all zero
  // say nothing and give METRE.
  const Case cases[] = {
      {{10, 40, 0}, {20, 50, 0}, "LONG"},
      {{500000, 40, 0}, {500010, 50, 0}, "METRE"},
      {{0, 0, 0}, {0, 0, 0}, "METRE"},
      {{-180.5, -90.5, 0}, {180.5, 90.5, 0}, "LONG"},
  };
  for (const Case& c : cases) {
    layer.sExtentMin = c.low;
    layer.sExtentMax = c.high;
    ProjInfo_t p;
    InitProjInfo(&p, 0);
    RawGetProjectionInfo(&layer, &p);
    // Compares just the beginning, because geosys may hold more text after the unit name.
    EXPECT_EQ(std::string(p.geosys).substr(0, std::strlen(c.geosys)), c.geosys) << p.geosys;
  }
  ProjInfo_t set;
  InitProjInfo(&set, 0);
  std::strcpy(set.geosys, "UTM    11 S E000");
  // From here on the stored projection must win over the guess, which for the last extents set
  // above would be LONG.
  EXPECT_EQ(RawSetProjectionInfo(&layer, &set), 1);
  ProjInfo_t got;
  InitProjInfo(&got, 0);
  EXPECT_EQ(RawGetProjectionInfo(&layer, &got), 2);
  EXPECT_STREQ(got.geosys, "UTM    11 S E000");
  // This layer's file handle is null, so the engine has no record for it and answers 0.
  GDBLayer_t stranger{};
  EXPECT_EQ(RawGetProjectionInfo(&stranger, &got), 0);
}

// A driver whose files carry a pseudo-colour table segment.
const int kPctFormat = 186;
// Acts as a file with exactly one segment of type 171, number 5: a search starting below 5 finds
// it, and going on from 5 ends with -1.
int PctSegNext(FILE*, int type, int previous) { return type == 171 && previous < 5 ? 5 : -1; }

TEST_F(RawGeorefTest, DefaultColourTableReference) {
  if (GDBInfo_s* info = GDBRegister(kPctFormat)) {
    info->SegNext = PctSegNext;
    info->MetaDataIO = RawMetaDataIOWithPCT;
  }
  std::string path = dir_.file("pct.img");
  WriteFile(path, std::string(16, '\0'));
  FILE* fp = DKOpen(path.c_str(), kPctFormat, "r+b");
  ASSERT_NE(fp, nullptr);
  ASSERT_EQ(RawDefine(fp, 4, 4, 1, 1, RAW_INTERLEAVE_BAND, 0), 0);
  // The reference to segment 5 is made up on reading, since no metadata was stored. It is given
  // for channel 1, and the next check expects nothing for object 2.
  std::vector<std::string> meta = TakeList(RawMetaDataIOWithPCT(fp, 0, 2, 1, nullptr));
  EXPECT_EQ(meta, (std::vector<std::string>{"DEFAULT_PCT_REF: gdb:{PCT:5}"}));
  EXPECT_TRUE(TakeList(RawMetaDataIOWithPCT(fp, 0, 2, 2, nullptr)).empty());
  // The record goes before the handle, which was opened here and not by the engine.
  RawClose(fp);
  DKClose(fp);
}

}  // namespace

}  // namespace rawgeoref_test
