/*
 * Builds small map sheets as fixed-column text, opens them through the DVD driver and checks the
 * layers, metadata and projection that come back, then writes sets through the driver and reads
 * them again. MakeSet lays down four section files and gathers the same text in whole, so one
 * sheet can be tried as a directory or as a single file. Tests that read a set keep its handle in
 * the fixture's fp, which Layer searches and TearDown closes. Tests that write a set and reopen it
 * close the output handle first.
 */
#include "base/gdbfrmts/dvd/dvd.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbtransfer.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/directory.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace dvd_test {

namespace {

// Formats into a fixed buffer, so a result longer than 511 characters is cut. The attribute lets
// the compiler check the arguments against the format, as it does for printf.
std::string F(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string F(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// Gives the two 72-column lines that open a section. A precision as in %-60.60s pads a short text
// and cuts a long one, so the columns after it do not shift. The line count lands in columns 24 to
// 35, counted from 0 (7 + 2 + 6 + 3 + 6 = 24), where WrittenSetReadsBack looks for it. The number
// after it is 1 for sections with DATA in their name.
std::string Header(const char* section, int lines) {
  return F("%-60.60s%4d%8d\n", "53H/1 TEST SHEET", 2, 1999) +
         F("%7.7s  %6.6d   %6d%12d%6d%30.30s\n", section, 1, 0, lines, std::strstr(section, "DATA") ? 1 : 0, "");
}

// The header line of one feature: 3 x 6, 8, 3 x 6 and 2 x 12 columns with four blanks make 72. The
// last two numbers stay zero because the points follow on lines of their own; the text record in
// MakeSet is formatted separately, as it carries its position there.
std::string Record(int major, int minor, int kind, double value, int count) {
  return F("%6d%6d%6d%8.2f%6d%6d%6d%12.2f%12.2f    \n", major, minor, kind, value, count, 0, 0, 0.0, 0.0);
}

// A set laid out as the sections' tables give them: seven roads points
// (kind 1, three to a line), four kind 2 points (two to a line), a purple
// road of four vertices in touching 12-column fields, and a text.
class DVDTest : public ::testing::Test {
 protected:
  void SetUp() override { DVDRegister(); }
  // Runs before dir is destroyed, so the handle is closed while the files still exist. A handle
  // that a test closes itself has to stay out of fp, or it would be closed twice.
  void TearDown() override {
    if (fp) GDBClose(fp);
  }
  std::string MakeSet() {
    std::string set = dir.file("sheet");
    mkdir(set.c_str(), 0755);
    Put(set + "/VOLDTRY.TXT", Header("VOLDTRY", 4) + F("%6d%6d%6d%6d%6d%42.42s\n", 1, 1, 0, 0, 0, "") +
                                  F("%6d    %-50.50s%6d%6d\n", 1, "", 0, 0));
    // The state line announces three districts, but two names follow. The projection numbers use D
    // as the exponent mark: 0.285D+02 is 28.5 and 0.775D+02 is 77.5, expected later in parms[3]
    // and parms[2].
    std::string general = F("%-60.60s %1d %9d\n", "Test sheet", 1, 50000) + F("%-68.68s%4d\n", "KARNATAKA", 3) +
                          F("%-72.72s\n", "MYSORE") + F("%-72.72s\n", "MANDYA") +
                          // the district list ends early at the year line
                          F("%-60.60s%8d\n", "1998 survey", 7) +
                          F("%6d  %-4.4s  %-6.6s  %8.2f%6d%6d     %-25.25s\n", 1, "POLY", "METRES", 1.25, 0, 1, "") +
                          "  0.285000000000000D+02  0.775000000000000D+02  0.000000000000000D+00\n" +
                          "  0.000000000000000D+00  0.000000000000000D+00  0.000000000000000D+00\n" +
                          "  0.000000000000000D+00  0.000000000000000D+00  0.000000000000000D+00\n" +
                          F("%12.2f%12.2f%48.48s\n", -100.0, 250.0, "") +
                          F("%6.2f %1c%4d  %-6d%-24.24s%6d%6d%3d%3d  %1c  %-5.5s\n", 1.5, 'W', 2, 1980, "(C) Copyright",
                            2001, 20, 3, 15, 'E', "GRID") +
                          F("%-64.64s%2d  %1c  %1c\n", "Surveyor General of India", 1, 'Y', 'N') +
                          F("%-72.72s\n", "A,B,C,D") + F("%-72.72s\n", "E,F,G,H") + F("%-72.72s\n", "Y,Y") +
                          "\"SW\"    12.000000   76.000000      1000.00      2000.00\n";
    Put(set + "/GENINFO.TXT", Header("GENINFO", 20) + general);
    // Only major code 11 gets a name here, so a description such as Hydrography for code 21 comes
    // from the driver and not from the set.
    Put(set + "/DATACAT.TXT", Header("DATACAT", 5) + F("%6d%6d%60.60s\n", 0, 1, "") +
                                  F("%2d      %-64.64s\n", 11, "Roads") + F("%8d%8d%8d%8d%40.40s\n", 0, 0, 0, 0, ""));
    std::string data = Record(11, 2100, 1, 0, 7);
    // Seven points at three pairs to a line give lines of 3, 3 and 1. Point n has x = 10n, so the
    // x alone shows that shape ids follow the file order.
    for (int line = 0; line < 3; ++line) {
      for (int p = 0; p < 3 && line * 3 + p < 7; ++p) data += F("%12.2f%12.2f", 10.0 * (line * 3 + p), 1.0);
      data += "\n";
    }
    data += Record(21, 100, 2, 0, 4);
    // Each point takes three fields here, x, y and orientation, which makes the fourth point 7, 8
    // with the angle 70.
    data += F("%12.2f%12.2f%12.2f%12.2f%12.2f%12.2f\n", 1.0, 2.0, 30.0, 3.0, 4.0, 40.0);
    data += "\n";  // blank lines are passed over
    data += F("%12.2f%12.2f%12.2f%12.2f%12.2f%12.2f\n", 5.0, 6.0, 50.0, 7.0, 8.0, 70.0);
    data += Record(111, 2200, 0, 12.5, 4);
    // The first line has no blanks: cut every 12 columns it gives 1234567.5000, 2345678.2500,
    // 1.0000000000 and 2.0000000000. The second line is padded with blanks, so one feature covers
    // both layouts.
    data += "1234567.50002345678.25001.00000000002.0000000000\n" + F("%12.2f%12.2f%12.2f%12.2f\n", 3.0, 4.0, 5.0, 4.0);
    // For a text the count is a number of characters: 5 keeps Hills out of "Hills and more". The 9
    // is read back as Height and the 500 as the x of the text's only vertex.
    data += F("%6d%6d%6d%8.2f%6d%6d%6d%12.2f%12.2f    \n", 35, 1, 5, 45.0, 5, 1, 9, 500.0, 600.0) + "Hills and more\n";
    Put(set + "/DATAFIL.TXT", Header("DATAFIL", 13) + data);
    return set;
  }
  // Appends as well as writes, so the order of the calls in MakeSet is the order of the sections
  // in whole. A second MakeSet in the same test would double that text.
  void Put(const std::string& path, const std::string& text) {
    WriteFile(path, text);
    whole += text;
  }
  // The layer whose description is the text.
  GDBLayer_t* Layer(const char* description) {
    // The walk starts from segment 0 and ends when GDBSegNext gives no positive number. A
    // description that is not found gives null, which tests also use to show that a layer is
    // absent.
    for (int s = GDBSegNext(fp, GDB_SEG_VECTOR, 0); s > 0; s = GDBSegNext(fp, GDB_SEG_VECTOR, s)) {
      char text[100] = {};
      DVDSegDescIO(fp, 0, GDB_SEG_VECTOR, s, text);
      if (std::string(text) == description) return GDBGetLayer(fp, s);
    }
    return nullptr;
  }
  TempDir dir;
  FILE* fp = nullptr;
  std::string whole;  // the sections one after another
};

}  // namespace

TEST_F(DVDTest, DirectoryOfFourSectionsOpensAsLayers) {
  std::string set = MakeSet();
  // The probe is asked directly first; GDBOpen then has to settle on the same format by itself.
  GDBTestInfo* probe = GDBTestInfoMarshal(set.c_str(), nullptr);
  EXPECT_EQ(DVDProbe(probe), 1);
  GDBTestInfoDestroy(probe);
  fp = GDBOpen(set.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(fp2type(fp), DVD_FORMAT);

  GDBLayer_t* roads = Layer("Roads SPF: No orientation, no height");
  ASSERT_NE(roads, nullptr);
  EXPECT_EQ(GDBGetNumShapes(roads), 7);
  for (int id = 0; id < 7; ++id) {
    GDBShape* s = GDBGetShape(roads, id);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->nVertices, 1);
    EXPECT_DOUBLE_EQ(s->pasVertices[0].x, 10.0 * id);
    EXPECT_EQ(s->pasRecord[GDBGetFieldIndex(roads, "MinorCode")].i, 2100);
    // RepCode joins the two codes: 11 x 10000 + 2100 = 112100.
    EXPECT_EQ(s->pasRecord[GDBGetFieldIndex(roads, "RepCode")].i, 112100);
    GDBShapeFree(roads, s);
  }

  GDBLayer_t* oriented = Layer("Hydrography SPF: Orientation, no height");
  ASSERT_NE(oriented, nullptr);
  GDBShape* fourth = GDBGetShape(oriented, 3);  // second point of the second line
  ASSERT_NE(fourth, nullptr);
  EXPECT_DOUBLE_EQ(fourth->pasVertices[0].x, 7);
  EXPECT_DOUBLE_EQ(fourth->pasRecord[GDBGetFieldIndex(oriented, "Orientation")].d, 70);
  GDBShapeFree(oriented, fourth);

  GDBLayer_t* purple = Layer("Purple Roads Multi-point features");
  ASSERT_NE(purple, nullptr);
  GDBShape* road = GDBGetShape(purple, 0);
  ASSERT_NE(road, nullptr);
  ASSERT_EQ(road->nVertices, 4);
  EXPECT_DOUBLE_EQ(road->pasVertices[0].x, 1234567.5);
  EXPECT_DOUBLE_EQ(road->pasVertices[0].y, 2345678.25);
  EXPECT_DOUBLE_EQ(road->pasVertices[1].x, 1.0);
  EXPECT_DOUBLE_EQ(road->pasVertices[3].y, 4.0);
  // For this feature the value column of the record header, 12.5, comes back as a height.
  EXPECT_DOUBLE_EQ(road->pasRecord[GDBGetFieldIndex(purple, "LineHeight")].d, 12.5);
  GDBShapeFree(purple, road);

  GDBLayer_t* texts = Layer("Hypso Text Text");
  ASSERT_NE(texts, nullptr);
  GDBShape* text = GDBGetShape(texts, 0);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text->pasRecord[GDBGetFieldIndex(texts, "Text")].s, "Hills");
  EXPECT_DOUBLE_EQ(text->pasVertices[0].x, 500);
  EXPECT_EQ(text->pasRecord[GDBGetFieldIndex(texts, "Height")].i, 9);
  GDBShapeFree(texts, text);
  // Id 1 lies past the layer's single text. The read has to raise an error, which IMPTrapHere
  // catches and reports as false.
  EXPECT_FALSE(IMPTrapHere([&] { DVDGetShape(texts, 1); }));

  // The GENINFO lines come back as keys and values. Flags are spelled out (Y as Yes, N as No), 3
  // and 15 join as 3d 15m, and the control point's numbers are laid out anew, so their spacing
  // differs from the file's.
  StringList meta = DVDMetaDataIO(fp, 0, GDB_LAYERTYPE_FILE, 0, nullptr);
  struct Expect {
    const char* key;
    const char* value;
  } expected[] = {{"Scale", "50000"},
                  {"State_1", "KARNATAKA"},
                  {"KARNATAKA_District_2", "MANDYA"},
                  {"Surveyed Year", "1998 survey"},
                  {"Security Classification", "Unknown"},
                  {"Year of magnetic variation", "1980"},
                  {"Copyright", "(C) Copyright"},
                  {"Contour interval", "20"},
                  {"Mean grid North alignment", "3d 15m"},
                  {"Heights adjusted", "Yes"},
                  {"Includes territorial water", "No"},
                  {"Major Code 11", "Roads"},
                  {"Control point SW", "   12.000000    76.000000    1000.00    2000.00"}};
  for (const Expect& e : expected) {
    // A missing key is compared as "(none)", so the failure shows what happened and the loop goes
    // on to the other keys.
    const char* v = FetchAuxEntry(meta, e.key);
    EXPECT_STREQ(v ? v : "(none)", e.value) << e.key;
  }
  DestroyStringList(meta);
  ProjInfo_t projection;
  DVDGetProjectionInfo(roads, &projection);
  // POLY in the projection line comes back as a system starting with PC, and parms[6] takes the
  // -100.00 from the line under the nine parameters.
  EXPECT_EQ(std::strncmp(projection.geosys, "PC", 2), 0);
  EXPECT_DOUBLE_EQ(projection.parms[3], 28.5);
  EXPECT_DOUBLE_EQ(projection.parms[2], 77.5);
  EXPECT_DOUBLE_EQ(projection.parms[6], -100);
}

// The same sections in one file read as the directory does.
TEST_F(DVDTest, SectionsInOneFile) {
  // Called for its effect on whole; the directory it also makes is not opened in this test.
  MakeSet();
  std::string path = dir.file("whole.dvd");
  WriteFile(path, whole);
  fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(fp2type(fp), DVD_FORMAT);
  int layers = 0;
  for (int s = GDBSegNext(fp, GDB_SEG_VECTOR, 0); s > 0; s = GDBSegNext(fp, GDB_SEG_VECTOR, s)) ++layers;
  EXPECT_EQ(layers, 4);
  GDBLayer_t* roads = Layer("Roads SPF: No orientation, no height");
  ASSERT_NE(roads, nullptr);
  EXPECT_EQ(GDBGetNumShapes(roads), 7);
  StringList meta = DVDMetaDataIO(fp, 0, GDB_LAYERTYPE_FILE, 0, nullptr);
  const char* point = FetchAuxEntry(meta, "Control point SW");
  EXPECT_STREQ(point ? point : "", "   12.000000    76.000000    1000.00    2000.00");
  // In one file the DATACAT header, which begins with 53H/1, comes right after the last control
  // point. The reader has to stop there and not take that header for another point.
  EXPECT_EQ(FetchAuxEntry(meta, "Control point 53H/1"), nullptr);
  DestroyStringList(meta);
  // Only polyconic and Lambert conformal conic projections are written.
  ProjInfo_t utm;
  InitProjInfo(&utm, 0);
  std::snprintf(utm.geosys, sizeof utm.geosys, "UTM 43 D000");
  EXPECT_FALSE(IMPTrapHere([&] { DVDSetProjectionInfo(roads, &utm); }));
}

// A file is taken by its two header lines as lines: a plain text of
// numbers that reads through the scan formats, a plain PPM image among
// them, is not a sheet.
TEST_F(DVDTest, TheProbeTakesTheHeaderLinesAsLines) {
  MakeSet();
  std::string numbers = "P3\n# plain\n4 4\n255\n";
  for (int i = 0; i < 48; ++i) numbers += "12 200 7\n";
  // The field taken is the probe's expected result. The second case is a GENINFO header over a
  // line of zeros: one section is enough, and the odd line beneath does not count against it.
  const struct {
    const char* name;
    std::string text;
    int taken;
  } cases[] = {{"whole.dvd", whole, 1},
               {"geninfo.txt", Header("GENINFO", 1) + Record(0, 0, 0, 0, 0), 1},
               {"plain.ppm", numbers, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(c.name);
    WriteFile(path, c.text);
    GDBTestInfo* probe = GDBTestInfoMarshal(path.c_str(), nullptr);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(DVDProbe(probe), c.taken);
    GDBTestInfoDestroy(probe);
  }
}

// A record that claims more points than the rest of the file could hold
// ends the index there; the records before it stay.
TEST_F(DVDTest, CountBeyondTheFileEndsTheIndex) {
  std::string set = MakeSet();
  std::string data = ReadFile(set + "/DATAFIL.TXT");
  // At 24 columns a point, 2000000000 points would need about 48 GB, while a single point follows.
  // The bad record has major code 16, so an indexed one would show up as a Railways layer.
  WriteFile(set + "/DATAFIL.TXT", data + Record(16, 2100, 1, 0, 2000000000) + F("%12.2f%12.2f\n", 1.0, 2.0));
  fp = GDBOpen(set.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  EXPECT_NE(Layer("Roads SPF: No orientation, no height"), nullptr);
  EXPECT_EQ(Layer("Railways SPF: No orientation, no height"), nullptr);
}

TEST_F(DVDTest, SetWithoutRecordsDoesNotOpen) {
  std::string set = MakeSet();
  // Two header lines are all that is left, so there is no record to make a layer from.
  WriteFile(set + "/DATAFIL.TXT", Header("DATAFIL", 2));
  EXPECT_EQ(DVDOpen(set.c_str(), "r"), nullptr);
  // Mode "r" gives a plain null, while "r+" raises an error. IMPErrno is read straight after,
  // before another call can replace the 43.
  EXPECT_FALSE(IMPTrapHere([&] { DVDOpen(set.c_str(), "r+"); }));
  EXPECT_EQ(IMPErrno(), 43);
}

// Fields parted by blanks stay as written, so 100.50 keeps its zero. The third line has 25
// characters without a blank: two 12-column fields, expected without their trailing zeros, and a
// leftover 0 that makes the count 3.
TEST(DVDLines, SplitAndNumbers) {
  struct Case {
    const char* line;
    int count;
    const char* first;
    const char* second;
  } cases[] = {
      {"      100.50      200.25", 2, "100.50", "200.25"},
      {"100.50 200.25", 2, "100.50", "200.25"},
      {"000100.50000000200.250000", 3, "000100.5", "000200.25"},
  };
  for (const Case& c : cases) {
    std::string t[6];
    EXPECT_EQ(DVDSplitLine(c.line, t), c.count) << c.line;
    EXPECT_EQ(t[0], c.first) << c.line;
    EXPECT_EQ(t[1], c.second) << c.line;
  }
  // Lines holding just a tab or blanks are skipped, the tab after ab is widened to column 8, and
  // the result is padded to 72 columns. The position in at moves along, so the second call finds
  // nothing more and gives false.
  std::string text = "\t\n  \nab\tc\n";
  size_t at = 0;
  std::string line;
  ASSERT_TRUE(DVDReadLine(text, &at, &line));
  EXPECT_EQ(line.substr(0, 10), "ab      c ");
  EXPECT_EQ(line.size(), 72u);
  EXPECT_FALSE(DVDReadLine(text, &at, &line));
}

// ---- the writer ----

TEST_F(DVDTest, WrittenSetReadsBack) {
  std::string path = dir.file("out/sheet.txt");
  mkdir(dir.file("out").c_str(), 0755);
  // The name given ends in sheet.txt, yet the set becomes the directory out/sheet: the extension
  // is dropped.
  FILE* out = GDBCreate(DVD_FORMAT, path.c_str(), 1, 1, 0, 1, "");
  ASSERT_NE(out, nullptr);
  GDBLayer_t* layer = GDBCreateLayer(out, "features", "", "");
  ASSERT_NE(layer, nullptr);
  // MajorCode has a place in the format's records and Colour has none; a negative result is the
  // refusal.
  EXPECT_GE(GDBAddField(layer, "MajorCode", GDB_FIELD_INTEGER, nullptr), 0);
  EXPECT_LT(GDBAddField(layer, "Colour", GDB_FIELD_INTEGER, nullptr), 0);
  int major = GDBGetFieldIndex(layer, "MajorCode");
  // A failed ASSERT_NE in here leaves the lambda only, not the test. The old vertices are released
  // with free and the new ones come from malloc, so both belong to the same allocator. GDBSetShape
  // hands the changed shape back to the layer before it is freed.
  auto add = [&](std::vector<GDBVertex> v, int code) {
    int id = GDBCreateShape(layer, -1);
    GDBShape* s = GDBGetShape(layer, id);
    ASSERT_NE(s, nullptr);
    std::free(s->pasVertices);
    s->pasVertices = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex) * v.size()));
    std::memcpy(s->pasVertices, v.data(), sizeof(GDBVertex) * v.size());
    s->nVertices = static_cast<int>(v.size());
    s->pasRecord[major].i = code;
    GDBSetShape(layer, id, s);
    GDBShapeFree(layer, s);
  };
  // Both shapes go into one layer; their vertex counts, seven and one, decide whether a line or a
  // point is written.
  add({{1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 4, 0}, {5, 5, 0}, {6, 6, 0}, {7, 7, 0}}, 11);
  add({{9, 8, 0}}, 16);
  GDBClose(out);

  std::string set = dir.file("out/sheet");
  // The writer ends its names in .txt where MakeSet uses .TXT, and the reader has to find the
  // sections either way.
  for (const char* name : {"VOLDTRY.txt", "GENINFO.txt", "DATACAT.txt", "DATAFIL.txt"})
    EXPECT_FALSE(ReadFile(set + "/" + name).empty()) << name;
  std::string data = ReadFile(set + "/DATAFIL.txt");
  std::vector<std::string> lines;
  for (size_t at = 0; at < data.size();) {
    size_t end = data.find('\n', at);
    lines.push_back(data.substr(at, end - at));
    at = end + 1;
  }
  // Two header lines, the line's header and three coordinate lines, the
  // point's header and its line.
  ASSERT_EQ(lines.size(), 8u);
  // The count in the header includes the two header lines themselves: 2 + 1 + 3 + 1 + 1 = 8.
  EXPECT_EQ(std::atoi(lines[1].substr(24, 12).c_str()), 8);
  EXPECT_EQ(lines[2].substr(0, 18), F("%6d%6d%6d", 11, 2200, 0));
  EXPECT_EQ(lines[6].substr(0, 18), F("%6d%6d%6d", 16, 2100, 1));
  std::string general = ReadFile(set + "/GENINFO.txt");
  EXPECT_NE(general.find("Surveyor General of India"), std::string::npos);
  // No projection was set on the layer, so the writer supplies these numbers itself.
  EXPECT_NE(general.find("    6.25"), std::string::npos);
  // The central latitude and longitude in the exponent form.
  EXPECT_NE(general.find("   0.285000000000000D+02   0.775000000000000D+02   0.000000000000000D+00\n"),
            std::string::npos);

  fp = GDBOpen(set.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  // The one layer written comes back as two, since the reader parts features by major code and
  // kind.
  GDBLayer_t* line = Layer("Roads Multi-point features");
  ASSERT_NE(line, nullptr);
  GDBShape* s = GDBGetShape(line, 0);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->nVertices, 7);
  EXPECT_DOUBLE_EQ(s->pasVertices[6].x, 7);
  GDBShapeFree(line, s);
  GDBLayer_t* point = Layer("Railways SPF: No orientation, no height");
  ASSERT_NE(point, nullptr);
  s = GDBGetShape(point, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_DOUBLE_EQ(s->pasVertices[0].y, 8);
  GDBShapeFree(point, s);
}

TEST_F(DVDTest, CreateKeepsToTheNamedPath) {
  // A file where the set's directory would go: nothing is written.
  WriteFile(dir.file("taken"), "mine");
  EXPECT_EQ(DVDCreate(dir.file("taken.txt").c_str(), 0, 0, 0, 0, ""), nullptr);
  EXPECT_EQ(ReadFile(dir.file("taken")), "mine");
  // A name of two dots is refused with null. The next name has no extension, so it becomes the
  // directory as it stands.
  EXPECT_EQ(DVDCreate(dir.file("..").c_str(), 0, 0, 0, 0, ""), nullptr);
  FILE* made = DVDCreate(dir.file("plain").c_str(), 0, 0, 0, 0, "");
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(IMPIsDirectory(dir.file("plain").c_str()));
  DVDClose(made);
}

}  // namespace dvd_test

namespace dvd_test {

// What the save-as window does with a layer: a transfer into a new set,
// fields without a role left behind, and the set reopens.
TEST_F(DVDTest, LayerTransferredIntoANewSetReopens) {
  // The source layer lives in the memory format, which needs registering besides the DVD format
  // that SetUp takes care of.
  MRYRegister();
  FILE* memory = GDBCreate(GDB_FORMAT_MEMORY, "InMemory", 512, 512, 0, 1, "");
  GDBLayer_t* source = GDBCreateLayer(memory, "features", "", "");
  ASSERT_NE(source, nullptr);
  GDBAddField(source, "MajorCode", GDB_FIELD_INTEGER, nullptr);
  GDBAddField(source, "Colour", GDB_FIELD_INTEGER, nullptr);
  std::vector<std::vector<GDBVertex>> shapes = {{{1, 2, 0}, {3, 4, 0}}, {{5, 6, 0}}};
  for (const auto& v : shapes) {
    int id = GDBCreateShape(source, -1);
    GDBShape* s = GDBGetShape(source, id);
    ASSERT_NE(s, nullptr);
    s->pasVertices = static_cast<GDBVertex*>(std::realloc(s->pasVertices, v.size() * sizeof(GDBVertex)));
    std::memcpy(s->pasVertices, v.data(), v.size() * sizeof(GDBVertex));
    s->nVertices = static_cast<int>(v.size());
    // Records are indexed in the order the fields were added: 0 is MajorCode and 1 is Colour, the
    // field a DVD layer refuses.
    s->pasRecord[0].i = 21;
    s->pasRecord[1].i = 3;
    GDBSetShape(source, id, s);
    GDBShapeFree(source, s);
  }
  std::string path = dir.file("saved.txt");
  FILE* out = GDBCreate(DVD_FORMAT, path.c_str(), 1, 1, 0, 1, "");
  ASSERT_NE(out, nullptr);
  GDBTransferInfo* request = GDBCreateTransfer();
  // The transfer reads from memory and writes to out, so both stay open until it is done. Closing
  // out then comes before the set is opened again.
  request->fpDst = out;
  GDBAddTransferLayer(request, memory, GDB_SEG_VECTOR, source->nSegment, nullptr, 0);
  EXPECT_EQ(GDBTransferLayers(request), 1);
  GDBDestroyTransfer(request);
  GDBClose(out);
  GDBClose(memory);

  fp = GDBOpen(dir.file("saved").c_str(), "r");
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* line = Layer("Hydrography Multi-point features");
  ASSERT_NE(line, nullptr);
  GDBShape* s = GDBGetShape(line, 0);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->nVertices, 2);
  EXPECT_DOUBLE_EQ(s->pasVertices[1].y, 4);
  // The source has no MinorCode field; the writer fills in 2200 for a shape of two vertices, as it
  // does for the seven-vertex line in WrittenSetReadsBack.
  EXPECT_EQ(s->pasRecord[GDBGetFieldIndex(line, "MinorCode")].i, 2200);
  GDBShapeFree(line, s);
  EXPECT_NE(Layer("Hydrography SPF: No orientation, no height"), nullptr);
}

}  // namespace dvd_test
