/*
 * Checks how ZYQDSK files are made from other files, either by importing a copy or by linking to
 * samples that stay in the source. The tests build small source files in a temporary directory,
 * fill them with a repeating pattern, run the import or link, and compare pixels read through both
 * handles. Where the stored form matters, they close the new file first and then parse its bytes
 * with the separate zyqtest reader, so a mistake shared by the driver's writing and reading code
 * can still show up.
 */
#include "base/gdbfrmts/zyqdsk/zyqdsk_import.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/layerref.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/core/textaccess.h"
#include "base/gdb/core/textread.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/sensor/ephemeris.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/common/sigrecord.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_signatures.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "testsupport.h"
#include "zyqdsk_reader.h"
#include "zyqdsk_testutil.h"

namespace zyqdsk_import_test {

namespace {

// Reads a window without resampling, because the buffer size given to GDBIntChanIO equals the
// window size. The result is widened to 32 bits, so channels of different types compare directly.
std::vector<int32_t> Read(FILE* fp, int channel, int x, int y, int w, int h) {
  std::vector<int32_t> data(static_cast<size_t>(w) * h);
  GDBIntChanIO(fp, 0, x, y, w, h, data.data(), w, h, 1, &channel);
  return data;
}

// Writes base plus the pixel index modulo 97. As 97 does not divide the width of 64 used with it,
// neighbouring lines differ and a window read from the wrong line shows up. With base 20, pixel
// (10, 20) has index 20 * 64 + 10 = 1290 and gets 20 + 1290 % 97 = 49.
void Fill(FILE* fp, int channel, int base) {
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  std::vector<int32_t> data(static_cast<size_t>(pixels) * lines);
  for (size_t i = 0; i < data.size(); ++i) data[i] = base + static_cast<int32_t>(i % 97);
  GDBIntChanIO(fp, 1, 0, 0, pixels, lines, data.data(), pixels, lines, 1, &channel);
}

// A source whose channels are 16U, 8U, 8U: a FILE-layout file keeps added
// channels after the existing ones.
FILE* MixedSource(const std::string& path) {
  FILE* fp = IDBCreate(path.c_str(), 64, 48, 0, 0, 1, 0, "FILE");
  EXPECT_NE(fp, nullptr) << imp_errstring;
  // Two 8U channels are added after the single 16U one, which gives an order of types that the
  // import has to change.
  EXPECT_EQ(IDBChanAdd(fp, 2, 0, 0, 0, nullptr), 1) << imp_errstring;
  IDBClose(fp);
  // Reopened through the generic layer and for update, so that the tests can fill the channels
  // with the GDB calls.
  fp = GDBOpen(path.c_str(), "r+");
  EXPECT_NE(fp, nullptr) << imp_errstring;
  return fp;
}

TEST(ZyqdskImport, OrdersChannelsByTypeAndBuildsOverviews) {
  IDBRegister();
  TempDir dir;
  FILE* src = MixedSource(dir.file("mixed.zyq"));
  ASSERT_NE(src, nullptr);
  // Guards the premise of the test: if channel 1 were not 16U (type 3), there would be nothing to
  // reorder.
  ASSERT_EQ(GDBChanType(src, 1), 3);
  // Bases 100, 200 and 300 tell the channels apart. Sums above 255 do no harm in the 8U channels,
  // since the copy is compared with what the source reads back and not with these numbers.
  for (int c = 1; c <= 3; ++c) Fill(src, c, c * 100);
  std::string out = dir.file("imported.zyq");
  FILE* made = IDBImport(src, nullptr, 0, 0, 0, out.c_str(), "", "AVERAGE", nullptr, nullptr);
  ASSERT_NE(made, nullptr) << imp_errstring;
  EXPECT_EQ(GDBChanType(made, 1), 1);
  EXPECT_EQ(GDBChanType(made, 2), 1);
  EXPECT_EQ(GDBChanType(made, 3), 3);
  // The 8U channels move to the front and keep their order, and the 16U channel goes last: new 1,
  // 2, 3 come from old 2, 3, 1.
  EXPECT_EQ(Read(made, 1, 0, 0, 64, 48), Read(src, 2, 0, 0, 64, 48));
  EXPECT_EQ(Read(made, 2, 0, 0, 64, 48), Read(src, 3, 0, 0, 64, 48));
  EXPECT_EQ(Read(made, 3, 0, 0, 64, 48), Read(src, 1, 0, 0, 64, 48));
  int overviews = 0;
  // Only the count is wanted here, but the returned list belongs to the caller and has to be
  // freed.
  std::free(GDBGetOverviews(made, &overviews));
  EXPECT_GT(overviews, 0);
  // The history of new channel 3 must name source channel 1, its number before the reordering.
  const char* record = GDBReadHistory(made, 2, 3, 1);
  ASSERT_NE(record, nullptr);
  EXPECT_NE(std::string(record).find("Imported from 1 on"), std::string::npos) << record;

  // The new path must be new.
  EXPECT_EQ(IDBImport(src, nullptr, 0, 0, 0, out.c_str(), "", "OFF", nullptr, nullptr), nullptr);
  // The first import already made this path and still has it open, so the second call must be
  // refused instead of overwriting it.
  EXPECT_EQ(imp_errno, 2);
  EXPECT_NE(std::string(imp_errstring).find("NewFile"), std::string::npos) << imp_errstring;
  GDBClose(made);
  GDBClose(src);
}

TEST(ZyqdskLink, RawLinksFollowTheWindowOrigin) {
  IDBRegister();
  TempDir dir;
  FILE* src = GDBCreate(3, dir.file("band.zyq").c_str(), 64, 48, 2, 1, "BAND");
  ASSERT_NE(src, nullptr);
  Fill(src, 1, 10);
  Fill(src, 2, 20);
  char name[1024];
  int64_t offset = 0, pixelStep = 0, lineStep = 0;
  int swapped = 0;
  // The position and steps of the source channel are the base from which the expected link offset
  // is worked out below.
  ASSERT_EQ(GDBGetChanInfo(src, 2, name, sizeof name, &offset, &pixelStep, &lineStep, &swapped), 1);
  std::string out = dir.file("link.zyq");
  // The order is x, y, width, height.
  int window[4] = {10, 20, 30, 16};
  FILE* made = IDBLink(src, out.c_str(), window, 0, nullptr, nullptr);
  ASSERT_NE(made, nullptr) << imp_errstring;
  char linked[1024];
  int64_t newOffset = 0, newPixel = 0, newLine = 0;
  ASSERT_EQ(IDBGetChanInfo(made, 2, linked, sizeof linked, &newOffset, &newPixel, &newLine, &swapped), 1);
  // The link starts 20 lines down and 10 pixels across. With steps of 1 and 64 bytes, for
  // instance, that would be 20 * 64 + 10 = 1290 bytes past the source offset. The steps themselves
  // stay those of the source, because lines of the window are still a full source line apart.
  EXPECT_EQ(newOffset, offset + 20 * lineStep + 10 * pixelStep);
  EXPECT_EQ(newPixel, pixelStep);
  EXPECT_EQ(newLine, lineStep);
  EXPECT_EQ(Read(made, 2, 0, 0, 30, 16), Read(src, 2, 10, 20, 30, 16));
  // Closed before the raw bytes are parsed, so that the header on disk is complete.
  GDBClose(made);
  const zyqtest::File f(out);
  EXPECT_EQ(f.h.layout, "FILE");
  EXPECT_EQ(f.h.width, 30);
  EXPECT_EQ(f.h.height, 16);
  // The image header keeps the offset as text in a field of 16 characters, and it must agree with
  // what the driver reported.
  EXPECT_EQ(zyqtest::Num(f.image(2).offset, 0, 16), offset + 20 * lineStep + 10 * pixelStep);
  GDBClose(src);
}

TEST(ZyqdskLink, SourcesWithoutPlainSamplesOrChannels) {
  IDBRegister();
  TempDir dir;
  // Tiled samples have no position a raw link could name.
  FILE* tiled = GDBCreate(3, dir.file("tiled.zyq").c_str(), 40, 30, 1, 1, "TILED");
  ASSERT_NE(tiled, nullptr) << imp_errstring;
  Fill(tiled, 1, 5);
  // A null window links the whole raster.
  FILE* made = IDBLink(tiled, dir.file("viaset.zyq").c_str(), nullptr, 0, nullptr, nullptr);
  ASSERT_NE(made, nullptr) << imp_errstring;
  char name[1024];
  int type = 0, window[4] = {}, channel = 0;
  // The link names the source file and its channel number, so reading goes through that file
  // instead of a byte offset.
  EXPECT_EQ(IDBGetGDBChanInfo(made, 1, name, sizeof name, &type, window, &channel), 1);
  EXPECT_EQ(channel, 1);
  EXPECT_EQ(Read(made, 1, 0, 0, 40, 30), Read(tiled, 1, 0, 0, 40, 30));
  GDBClose(made);
  GDBClose(tiled);

  FILE* empty = GDBCreate(3, dir.file("empty.zyq").c_str(), 8, 8, 0, 1, "BAND");
  ASSERT_NE(empty, nullptr) << imp_errstring;
  EXPECT_EQ(IDBLink(empty, dir.file("none.zyq").c_str(), nullptr, 0, nullptr, nullptr), nullptr);
  EXPECT_EQ(imp_errno, 7);
  EXPECT_NE(std::string(imp_errstring).find("which has no image data"), std::string::npos) << imp_errstring;
  // The refused link must not leave a new file behind.
  EXPECT_FALSE(DKCheck(dir.file("none.zyq").c_str()));
  GDBClose(empty);
}

TEST(ZyqdskImport, CarriesEveryKindOfSegmentIntoTheNewFile) {
  IDBRegister();
  TempDir dir;
  std::string in = dir.file("full.zyq");
  FILE* src = GDBCreate(3, in.c_str(), 32, 24, 2, 1, "BAND");
  ASSERT_NE(src, nullptr);
  Fill(src, 1, 1);
  Fill(src, 2, 2);
  uint8_t lut[256], pct[768];
  // An inverse table cannot be mistaken for an identity ramp that a new segment might hold by
  // default.
  for (int i = 0; i < 256; ++i) lut[i] = static_cast<uint8_t>(255 - i);
  // Each run of three bytes shares a value, so entry 5 is bytes 15 to 17, all 5.
  for (int i = 0; i < 768; ++i) pct[i] = static_cast<uint8_t>(i / 3);
  int lutSeg = GDBSegCreate(src, "MYLUT", "inverse", 170);
  int pctSeg = GDBSegCreate(src, "MYPCT", "grey", 171);
  ASSERT_EQ(GDBLutIO(src, 1, lutSeg, lut), 1) << imp_errstring;
  ASSERT_EQ(GDBPctIO(src, 1, pctSeg, pct), 1) << imp_errstring;
  int gcpSeg = GDBSegCreate(src, "MYGCP", "points", 214);
  {
    int count = 2, ids[2] = {1, 2};
    char a[20] = "PIXEL", b[20] = "UTM    11 D000", c[20] = "METRE", d[20] = "METRE";
    double p[2] = {1, 20}, l[2] = {2, 10}, e[2] = {0, 0}, x[2] = {500000, 500600}, y[2] = {4e6, 4.0003e6},
           z[2] = {0, 0};
    GDBGcpIO(src, 1, 0, gcpSeg, &count, a, b, c, d, ids, p, l, e, x, y, z);
  }
  ASSERT_NE(GDBCreateTopoLayers(src, "", 1, "", 1, ""), nullptr) << imp_errstring;
  GDBSatEphemeris orbit = {};
  std::strcpy(orbit.SatelliteDesc, "Test satellite");
  std::strcpy(orbit.DateImageTaken, "2001 02 03");
  // This call answers 0 on success, unlike the table calls above, which answer 1.
  ASSERT_EQ(GDBSatEphemerisIO(src, 1, 0, &orbit), 0) << imp_errstring;
  {
    int sig = GDBSegCreate(src, "MYSIG", "class", 121);
    SigRecord* s = SigCreate();
    // A signature names its segment.
    std::free(s->Name);
    // The replacement is a heap string like the one just freed, so the record goes on owning
    // memory that free accepts.
    s->Name = strdup("MYSIG");
    s->Channels = 1;
    s->ChannelList[0] = 1;
    s->Mean[0] = 42.5;
    s->Samples = 9;
    ASSERT_EQ(IDBSignatureIO(src, 1, sig, s), 1) << imp_errstring;
    SigFree(s);
  }
  {
    GDBTextHandle text = {};
    // Segment 0 with mode "w" asks for a new text segment, and the null line below ends the text.
    ASSERT_GT(GDBTextAccess(src, &text, "w", 0, nullptr), 0) << imp_errstring;
    GDBTextWrite(&text, "first line");
    GDBTextWrite(&text, "second line");
    GDBTextWrite(&text, nullptr);
  }
  std::string out = dir.file("copy.zyq");
  FILE* made = IDBImport(src, nullptr, 0, 0, 0, out.c_str(), "", "OFF", nullptr, nullptr);
  ASSERT_NE(made, nullptr) << imp_errstring;
  GDBClose(made);
  GDBClose(src);

  // From outside the driver: the header and the segment table.
  const zyqtest::File f(out);
  EXPECT_EQ(f.h.magic.substr(0, 6), "ZYQDSK");
  EXPECT_EQ(f.h.width, 32);
  EXPECT_EQ(f.h.height, 24);
  EXPECT_EQ(f.h.counts[0], 2);
  struct Wanted {
    const char* name;
    int type;
  } wanted[] = {{"MYLUT", 170}, {"MYPCT", 171}, {"MYGCP", 214}, {"MYSIG", 121}};
  for (const Wanted& w : wanted) {
    int s = f.segmentNamed(w.name);
    ASSERT_GT(s, 0) << w.name;
    EXPECT_EQ(f.entry(s).type, w.type) << w.name;
  }

  // Read back after reopening.
  FILE* back = GDBOpen(out.c_str(), "r");
  ASSERT_NE(back, nullptr) << imp_errstring;
  // The source handle is already closed, so the lambda reopens the file just long enough to read
  // the pixels to compare.
  EXPECT_EQ(Read(back, 2, 0, 0, 32, 24), [&] {
    FILE* again = GDBOpen(in.c_str(), "r");
    std::vector<int32_t> v = Read(again, 2, 0, 0, 32, 24);
    GDBClose(again);
    return v;
  }());
  uint8_t lutBack[256] = {}, pctBack[768] = {};
  ASSERT_EQ(GDBLutIO(back, 0, f.segmentNamed("MYLUT"), lutBack), 1) << imp_errstring;
  EXPECT_EQ(std::memcmp(lut, lutBack, 256), 0);
  ASSERT_EQ(GDBPctIO(back, 0, f.segmentNamed("MYPCT"), pctBack), 1) << imp_errstring;
  EXPECT_EQ(std::memcmp(pct, pctBack, 768), 0);
  {
    // The count goes in as the 16 places of the arrays and comes back as the 2 points stored.
    int count = 16, ids[16] = {};
    char a[20], b[20], c[20], d[20];
    double p[16], l[16], e[16], x[16], y[16], z[16];
    GDBGcpIO(back, 0, 0, f.segmentNamed("MYGCP"), &count, a, b, c, d, ids, p, l, e, x, y, z);
    ASSERT_EQ(count, 2);
    EXPECT_DOUBLE_EQ(x[1], 500600);
  }
  {
    SigRecord* s = SigCreate();
    ASSERT_EQ(IDBSignatureIO(back, 0, f.segmentNamed("MYSIG"), s), 1) << imp_errstring;
    EXPECT_DOUBLE_EQ(s->Mean[0], 42.5);
    SigFree(s);
  }
  GDBSatEphemeris orbitBack = {};
  ASSERT_EQ(GDBSatEphemerisIO(back, 0, 0, &orbitBack), 0) << imp_errstring;
  // Only the 14 characters of the text are compared, so padding after them does not matter.
  EXPECT_EQ(std::string(orbitBack.SatelliteDesc).substr(0, 14), "Test satellite");
  GDBSatEphemerisFree(&orbitBack);
  {
    // The text segment was made without a name, so it is looked up by its type, 140, and not by
    // name.
    int textSeg = GDBSegNext(back, 140, 0);
    ASSERT_GT(textSeg, 0);
    GDBTextHandle text = {};
    ASSERT_GT(GDBTextAccess(back, &text, "r", textSeg, nullptr), 0);
    char line[256];
    std::vector<std::string> lines;
    while (GDBTextRead(&text, line, sizeof line)) lines.emplace_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"first line", "second line"}));
  }
  // The topology came over as linked layers naming each other in the copy.
  int arcs = GDBTopoSegNext(back, GDB_TOPO_ARCS, 0);
  ASSERT_GT(arcs, 0);
  const char* nodeRef = GDBFetchMetaDataEntry(back, 116, arcs, "NODE_REF");
  ASSERT_NE(nodeRef, nullptr);
  GDBLRef* ref = GDBParseREF(back, nodeRef);
  ASSERT_NE(ref, nullptr) << nodeRef;
  // The reference must name the copy. Metadata carried over word for word would still point at
  // full.zyq.
  EXPECT_STREQ(ref->path, out.c_str()) << nodeRef;
  GDBDestroyLRef(ref);
  GDBClose(back);
}

}  // namespace

}  // namespace zyqdsk_import_test
