// Laser-Scan IFF text files read as layers: the header, split features
// with their ChildList, text features and damaged files.
#include "base/gdbfrmts/iff/ifft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace ifft_test {

namespace {

// Checks a text vector driver from both ends: small files are built from the two constants, then
// read shape by shape, or edited, closed and compared as text. The header sets an origin of 1000,
// 2000, so shapes carry absolute positions while the file holds relative ones. The update tests
// read the text after IFFTClose, since that is the state they compare. IFFTRegister comes before
// the first open in each test.
const char kHeader[] =
    "RA 0.0 100.0 0.0 50.0\n"
    "HI File created by test\n"
    "!MD LO 1000.0 2000.0\n"
    "!   SC 1.0\n"
    "!   PR 1\n";

// Feature 11 has three ST blocks but two parts: a second number of 0 starts a part and 1 continues
// it, which gives 3 and 2 + 2 vertices. Feature 12 is a text with one point and its string cut in
// two. A test below searches for "TS\n" and "ST 3 0", so changes here must keep both.
const char kLayer[] =
    "NO 1 0\n"
    "NF 11 1\n"
    "FS 5 0 0 0\n"
    "AC 3 1.0\n"
    "TH 2.5\n"
    "ST 3 0\n"
    "  1.0 1.0\n  2.0 2.0\n  3.0 3.0\n"
    "ST 2 0\n"
    "  10.0 10.0\n  11.0 11.0\n"
    "ST 2 1\n"
    "  12.0 12.0\n  13.0 13.0\n"
    "EF\n"
    "NF 12 2\n"
    "FS 7 0 -32768 0\n"
    "TS\n"
    "ST 1 0\n"
    "  5.0 5.0\n"
    "RO 0.0\n"
    "TX Bri\n"
    "TX dge\n"
    "EF\n"
    "EO\n"
    "EM\n"
    "EJ\n";

// Field 5 is a counted list: l[0] is the number of entries that follow, so {2, 0, 1} gives 0 and
// 1. A null pointer and a count of 0 both give an empty vector.
std::vector<int> List(const GDBShape* s) {
  const int32_t* l = s->pasRecord[5].l;
  return l ? std::vector<int>(l + 1, l + 1 + l[0]) : std::vector<int>();
}

// The sample written at the path and opened for update through the
// driver's own slots: an update open through the data access layer would
// also fold the ChildList parts into rings.
FILE* OpenForUpdate(const std::string& path) {
  WriteFile(path, std::string(kHeader) + kLayer);
  IFFTRegister();
  FILE* fp = nullptr;
  // A failed open leaves fp null, so callers assert on it first; otherwise the handle is theirs to
  // close.
  IMPTrapHere([&] { fp = IFFTOpen(path.c_str(), "r+"); });
  return fp;
}

}  // namespace

TEST(IFFT, SplitFeaturesAndTextFeaturesRead) {
  TempDir dir;
  std::string path = dir.file("map.iff");
  WriteFile(path, std::string(kHeader) + kLayer);
  IFFTRegister();
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(fp2type(fp), IFFT_FORMAT);
  // The search starts after the given number: 0 finds segment 1, and after 1 there is none.
  EXPECT_EQ(IFFTSegNext(fp, 116, 0), 1);
  EXPECT_EQ(IFFTSegNext(fp, 116, 1), -1);
  char text[GDB_DESCRIPTION_SIZE];
  ASSERT_EQ(IFFTSegDescIO(fp, 0, 116, 1, text), 1);
  EXPECT_STREQ(text, "IFF Vector Layer 1");
  GDBLayer_t* layer = IFFTGetLayer(fp, 1);
  ASSERT_NE(layer, nullptr);
  // The RA range is relative as well: 100 plus the origin's 1000.
  EXPECT_DOUBLE_EQ(layer->sExtentMax.x, 1100.0);

  std::vector<int> ids;
  for (int id = IFFTGetNextShapeId(layer, -1); id != -1; id = IFFTGetNextShapeId(layer, id)) ids.push_back(id);
  ASSERT_EQ(ids, (std::vector<int>{0, 1, 2}));
  GDBShape* feature = IFFTGetShape(layer, 0);
  ASSERT_EQ(feature->nVertices, 3);
  EXPECT_DOUBLE_EQ(feature->pasVertices[0].x, 1001.0);  // the origin is added
  EXPECT_DOUBLE_EQ(feature->pasVertices[0].y, 2001.0);
  EXPECT_EQ(feature->pasRecord[0].i, 5);
  EXPECT_EQ(feature->pasRecord[1].i, 11);
  EXPECT_FLOAT_EQ(feature->pasRecord[2].f, 2.5f);  // TH after AC 3 wins
  // The first part lists the whole feature, itself included; the second part lists just shape 0.
  EXPECT_EQ(List(feature), (std::vector<int>{0, 1}));
  GDBShape* part = IFFTGetShape(layer, 1);
  ASSERT_EQ(part->nVertices, 4);  // ST 2 0 then ST 2 1 continue one part
  EXPECT_DOUBLE_EQ(part->pasVertices[3].x, 1013.0);
  EXPECT_EQ(List(part), (std::vector<int>{0}));
  EXPECT_EQ(part->pasRecord[1].i, 11);

  GDBShape* label = IFFTGetShape(layer, 2);
  ASSERT_EQ(label->nVertices, 2);  // RO adds a point at unit distance
  // The point lies at 5 + 1000 = 1005, and a rotation of 0 puts the added vertex one unit further
  // along x.
  EXPECT_DOUBLE_EQ(label->pasVertices[1].x, 1006.0);
  // The two TX lines are joined with nothing between them.
  EXPECT_STREQ(label->pasRecord[4].s, "Bridge");
  EXPECT_EQ(List(label), std::vector<int>());

  // Through the data access layer, as a viewer reads it.
  GDBLayer_t* through = GDBGetLayer(fp, 1);
  ASSERT_NE(through, nullptr);
  // Opened for reading, the parts stay separate shapes: two for feature 11 and one for feature 12.
  int count = 0;
  for (int id = GDBGetFirst(through); id != -1; id = GDBGetNext(through, id)) ++count;
  EXPECT_EQ(count, 3);
  GDBClose(fp);
  EXPECT_FALSE(fpValidate(fp));
}

TEST(IFFT, BadHeadersAndDamagedFilesAreRefused) {
  TempDir dir;
  IFFTRegister();
  struct Case {
    const char* what;
    std::string text;
  } refused[] = {
      {"an empty line before NO", std::string(kHeader) + "\n" + kLayer},
      {"no NO line", kHeader},
      {"three numbers of range", std::string("RA 0 1 2\nHI x\n") + kLayer},
      {"LO without its numbers", std::string("RA 0 1 0 1\n!MD LO 1\n") + kLayer},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    WriteFile(dir.file("bad.iff"), c.text);
    // Reset for each case, since an open that raises under the trap assigns nothing.
    FILE* fp = nullptr;
    IMPTrapHere([&] { fp = IFFTOpen(dir.file("bad.iff").c_str(), "r"); });
    EXPECT_EQ(fp, nullptr);
  }
  FILE* fp = nullptr;
  IMPTrapHere([&] { fp = IFFTOpen(dir.file("bad.iff").c_str(), "w"); });
  EXPECT_EQ(fp, nullptr);
  EXPECT_EQ(IMPErrno(), 43);

  // A file ending inside its second feature keeps the first, says so,
  // and a count larger than the file reads nothing past it.
  std::string layer = kLayer;
  // The first text stops after the FS line of feature 12; the second announces 99999 vertices
  // where three follow.
  for (const std::string& cut :
       {layer.substr(0, layer.find("TS\n")), std::string(layer).replace(layer.find("ST 3 0"), 6, "ST 99999 0")}) {
    WriteFile(dir.file("cut.iff"), std::string(kHeader) + cut);
    fp = nullptr;
    IMPTrapHere([&] { fp = IFFTOpen(dir.file("cut.iff").c_str(), "r"); });
    ASSERT_NE(fp, nullptr);
    GDBLayer_t* l = IFFTGetLayer(fp, 1);
    int first = 0;
    // Opening and IFFTGetLayer succeed; the error appears at the first request for a shape id,
    // which is when the damage is met.
    EXPECT_EQ(IMPTrapHere([&] { first = IFFTGetNextShapeId(l, -1); }), 0);
    EXPECT_EQ(IMPErrno(), 11);
    int kept = 0;
    for (int id = IFFTGetNextShapeId(l, -1); id != -1; id = IFFTGetNextShapeId(l, id)) ++kept;
    // The shortened text keeps both parts of feature 11 and a shape begun for feature 12; the
    // false count keeps one shape.
    EXPECT_EQ(kept, cut.find("99999") == std::string::npos ? 3 : 1);
    IFFTClose(fp);
  }
}

TEST(IFFT, ModifiedLayersAreWrittenBack) {
  TempDir dir;
  std::string path = dir.file("map.iff");
  FILE* fp = OpenForUpdate(path);
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* layer = IFFTGetLayer(fp, 1);
  ASSERT_EQ(IFFTGetNextShapeId(layer, -1), 0);
  int slot = IFFTCreateShape(layer, -1);
  EXPECT_EQ(slot, 3);
  GDBShape* made = IFFTGetShape(layer, slot);
  std::vector<GDBVertex> points;
  // 450 vertices fill two ST blocks of 200 and part of a third, so the writer must continue a part
  // twice.
  for (int i = 0; i < 450; ++i) points.push_back(GDBVertex{1000.0 + i, 2000.0, 0});
  made->nVertices = 450;
  made->pasVertices = GDBVertexCopy(points.data(), 450);
  made->pasRecord[1].i = 40;
  EXPECT_EQ(IFFTSetShape(layer, slot, made), 1);
  int mill = IFFTCreateShape(layer, -1);
  // This shape is changed through the returned pointer alone, without IFFTSetShape, and still
  // reaches the file.
  GDBShape* one = IFFTGetShape(layer, mill);
  GDBVertex at{1001, 2001, 0};
  one->nVertices = 1;
  one->pasVertices = GDBVertexCopy(&at, 1);
  // The text field holds malloc memory, so the old string is freed and strdup supplies the new
  // one.
  std::free(one->pasRecord[4].s);
  one->pasRecord[4].s = strdup("Mill");
  IFFTClose(fp);

  std::string text = ReadFile(path);
  std::vector<std::string> lines = TextLines(text);
  std::vector<std::string> blocks;
  for (const std::string& l : lines)
    if (l.compare(0, 3, "ST ") == 0) blocks.push_back(l);
  // In shape order: 3 vertices, the 2 + 2 part now in one block, the label with its added vertex,
  // 450 as 200 + 200 + 50, and the single point of Mill.
  EXPECT_EQ(blocks,
            (std::vector<std::string>{"ST 3 0", "ST 4 0", "ST 2 0", "ST 200 0", "ST 200 1", "ST 50 1", "ST 1 0"}));
  // Mill has one vertex and gets -32768 as the third FS value, where the two-vertex label gets 0.
  // Its point is 1001 - 1000, 2001 - 2000.
  EXPECT_NE(text.find("FS 0  0  -32768  0\nAC 3 0.000000 \nTH 0.000000 \nST 1 0\n  1.00000000 1.00000000\nTX Mill\n"),
            std::string::npos);
  EXPECT_NE(text.find("FS 7  0  0  0\n"), std::string::npos);  // the text feature has its rotation point
  EXPECT_NE(text.find("TX Bridge\n"), std::string::npos);
  EXPECT_NE(text.find("NF 40  "), std::string::npos);
  EXPECT_NE(text.find("  1.00000000 1.00000000\n"), std::string::npos);  // the origin is taken off

  // The rewritten file reads back the same shapes.
  fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  layer = IFFTGetLayer(fp, 1);
  int count = 0;
  for (int id = IFFTGetNextShapeId(layer, -1); id != -1; id = IFFTGetNextShapeId(layer, id)) ++count;
  EXPECT_EQ(count, 5);
  EXPECT_EQ(IFFTGetShape(layer, 1)->nVertices, 4);
  EXPECT_EQ(IFFTGetShape(layer, 3)->nVertices, 450);
  IFFTClose(fp);
}

// A layer made here starts without the fields of a layer read from a file, so Height becomes field
// 0, the place where the sample's shapes keep their FS number.
TEST(IFFT, NewLayersTakeTheFieldsAddedToThem) {
  TempDir dir;
  std::string path = dir.file("map.iff");
  FILE* fp = OpenForUpdate(path);
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* layer = IFFTCreateLayer(fp, "roads", "Roads", nullptr);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(IFFTSegNext(fp, 116, 1), 2);
  int slot = IFFTCreateShape(layer, -1);
  ASSERT_EQ(slot, 0);
  GDBField height{};
  height.f = 7.5f;
  // The field comes after the shape: the shape's record grows with it.
  ASSERT_EQ(GDBAddField(layer, "Height", GDB_FIELD_FLOAT, &height), 0);
  GDBVertex line[2] = {{1010, 2010, 0}, {1020, 2020, 0}};
  EXPECT_EQ(IFFTSetVertices(layer, slot, 2, line), 1);
  ASSERT_NE(IFFTGetRecord(layer, slot), nullptr);
  EXPECT_FLOAT_EQ(IFFTGetRecord(layer, slot)[0].f, 7.5f);
  IFFTClose(fp);
  std::string text = ReadFile(path);
  // Searching from the second layer's NO line on keeps the first layer's lines from matching.
  size_t second = text.find("NO 2 0\n");
  ASSERT_NE(second, std::string::npos);
  EXPECT_NE(text.find("NF 0  ", second), std::string::npos);
  // The one float field goes out on both the AC 3 and the TH line.
  EXPECT_NE(text.find("FS 1  0  0  0\nAC 3 7.500000 \nTH 7.500000 \nST 2 0\n", second), std::string::npos);
}

TEST(IFFT, CreatedFilesTakeALayerAndOpenAgain) {
  TempDir dir;
  std::string path = dir.file("new.iff");
  IFFTRegister();
  FILE* fp = nullptr;
  IMPTrapHere([&] { fp = IFFTCreate(path.c_str(), 0, 0, 0, 0, nullptr); });
  ASSERT_NE(fp, nullptr);
  // The header is already on disk while the file is still open; 26 is the length of the line with
  // its newline.
  EXPECT_EQ(ReadFile(path).compare(0, 26, "RA  0.0   1.0   0.0   1.0\n"), 0);
  GDBLayer_t* layer = IFFTCreateLayer(fp, "a", "", nullptr);
  int slot = IFFTCreateShape(layer, -1);
  GDBVertex at[2] = {{3, 4, 0}, {5, 6, 0}};
  IFFTSetVertices(layer, slot, 2, at);
  IFFTClose(fp);
  fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  layer = IFFTGetLayer(fp, 1);
  ASSERT_EQ(IFFTGetNextShapeId(layer, -1), 0);
  EXPECT_DOUBLE_EQ(IFFTGetShape(layer, 0)->pasVertices[1].y, 6.0);
  GDBClose(fp);
}

// PR 1 with a third PA value of 17 must come out as UTM zone 17. The zone is looked for anywhere
// in geosys, so its column is not tested here.
TEST(IFFT, HeaderCodesGiveTheProjection) {
  TempDir dir;
  std::string path = dir.file("utm.iff");
  WriteFile(path,
            "RA 0 1 0 1\nHI x\n!MD LO 500000 0\n!   PR 1\n!   UN 2\n!   SP 0\n!   PA 0 0 17\n" + std::string(kLayer));
  IFFTRegister();
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  ProjInfo_t info{};
  EXPECT_GT(IFFTGetProjectionInfo(IFFTGetLayer(fp, 1), &info), 0);
  EXPECT_EQ(std::string(info.geosys).substr(0, 3), "UTM");
  EXPECT_NE(std::string(info.geosys).find("17"), std::string::npos) << info.geosys;
  GDBClose(fp);
}

}  // namespace ifft_test
