// Creating ZYQDSK files: the bytes of block 1, the image headers and the
// segment pointer table, checked with the independent reader, and the
// errors of bad requests.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_format.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "testsupport.h"
#include "zyqdsk_reader.h"

namespace zyqdsk_create_test {

namespace {

using zyqtest::File;

// Sets the global georeferencing switch for one scope. The default initializer of old runs before
// the constructor body, so it holds the former value, which the destructor puts back even when an
// ASSERT leaves the test early.
struct SuppressGeoref {
  int old = gbSuppressIDBCreateGeoref;
  explicit SuppressGeoref(int on) { gbSuppressIDBCreateGeoref = on; }
  ~SuppressGeoref() { gbSuppressIDBCreateGeoref = old; }
};

// The arguments a to d are the channel counts in type order: 8U, 16S, 16U, 32R. The image headers
// follow the same order.
FILE* Create(const std::string& path, int w, int h, int a, int b, int c, int d, const char* options) {
  return IDBCreate(path.c_str(), w, h, a, b, c, d, options);
}

TEST(ZyqdskCreate, BlockOneAndHeadersOfEachLayout) {
  TempDir dir;
  struct Case {
    const char* options;
    int counts[4];
    const char* layout;
    // Each channel takes two header blocks, so three channels need 6; a FILE file gets at least
    // 128, room for 64 channels, and 65 channels need 130. BAND rounds the whole image up to
    // blocks, (7000 + 511) / 512 = 14, while PIXEL rounds up each line, 10 * 2 = 20.
    int64_t headerBlocks, dataBlocks;
  };
  // 100 x 10: B = 1 + 2 + 4 = 7 bytes per pixel.
  const Case cases[] = {
      {"BAND", {1, 1, 0, 1}, "BAND", 6, (100 * 10 * 7 + 511) / 512},
      {"pixel", {1, 1, 0, 1}, "PIXEL", 6, 10 * ((100 * 7 + 511) / 512)},
      {"FILENOCREATE", {1, 1, 0, 1}, "FILE", 128, 0},
      {"filenocreate", {65, 0, 0, 0}, "FILE", 130, 0},
      {nullptr, {2, 0, 0, 0}, "BAND", 4, (100 * 10 * 2 + 511) / 512},
  };
  // Numbers the files so that each case has a fresh name; creating over an existing file is
  // refused.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options ? c.options : "(null)");
    std::string path = dir.file("f" + std::to_string(n++) + ".zyq");
    SuppressGeoref suppress(1);
    FILE* fp = Create(path, 100, 10, c.counts[0], c.counts[1], c.counts[2], c.counts[3], c.options);
    ASSERT_NE(fp, nullptr) << imp_errstring;
    ASSERT_EQ(IDBClose(fp), 0);
    File f(path);
    EXPECT_EQ(f.h.magic, "ZYQDSK  ");
    EXPECT_EQ(f.h.version, "TOLVV9.1");
    EXPECT_EQ(f.h.layout, c.layout);
    EXPECT_EQ(f.h.dataType, "MIXED");
    EXPECT_EQ(f.h.headerStart, 2);
    EXPECT_EQ(f.h.headerBlocks, c.headerBlocks);
    // The parts follow one another: block 1, headers from block 2, 64 table blocks, then data. For
    // the first case the headers are blocks 2 to 7, the table starts at 8 and the data at 72.
    EXPECT_EQ(f.h.tableStart, c.headerBlocks + 2);
    EXPECT_EQ(f.h.tableBlocks, 64);
    EXPECT_EQ(f.h.dataStart, c.headerBlocks + 66);
    EXPECT_EQ(f.h.dataBlocks, c.dataBlocks);
    // The 65 is block 1 plus the 64 table blocks, so the first case comes to 14 + 65 + 6 = 85
    // blocks.
    EXPECT_EQ(f.h.fileBlocks, c.dataBlocks + 65 + c.headerBlocks);
    EXPECT_EQ(f.h.channels, c.counts[0] + c.counts[1] + c.counts[2] + c.counts[3]);
    EXPECT_EQ(f.h.width, 100);
    EXPECT_EQ(f.h.height, 10);
    EXPECT_EQ(f.h.unit, "METRE");
    EXPECT_EQ(f.h.pixelX, 1.0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(f.h.counts[i], c.counts[i]);
    // A new file's table is blank and the file is as long as it says
    // (a zero-filled data area included).
    for (int s = 1; s <= 1024; ++s) ASSERT_EQ(f.entry(s).state, ' ') << s;
    EXPECT_EQ(static_cast<int64_t>(f.bytes.size()), f.h.fileBlocks * 512);
    // A FILE file has no data area of its own here, so there is nothing to scan for zeros.
    if (std::strcmp(c.layout, "FILE") != 0) {
      EXPECT_EQ(f.bytes.find_first_not_of('\0', f.Block(f.h.dataStart)), std::string::npos);
    }
    // Image headers: types in type order, description, links of FILE files.
    const char* types[] = {"8U      ", "16S     ", "16U     ", "32R     "};
    // Channel numbers start at 1 and run on across the types, so the counter is kept outside both
    // loops.
    int channel = 1;
    for (int t = 0; t < 4; ++t)
      for (int k = 0; k < c.counts[t]; ++k, ++channel) {
        zyqtest::Image im = f.image(channel);
        EXPECT_EQ(im.type, types[t]);
        EXPECT_EQ(im.description, "Contents Not Specified");
        EXPECT_EQ(im.link, std::strcmp(c.layout, "FILE") == 0 ? "<uninitialized>" : "");
      }
    // Where more headers were reserved than channels made, the first spare one must have a blank
    // type. With three channels a FILE file has 64 headers, so channel 4 is checked; a BAND file
    // has 3 and the check is skipped.
    if (f.h.headerBlocks / 2 >= channel) {
      EXPECT_EQ(f.image(channel).type, "        ");
    }
  }
}

TEST(ZyqdskCreate, EmptyFileWithAndWithoutGeoreferencing) {
  TempDir dir;
  {
    SuppressGeoref suppress(1);
    FILE* fp = Create(dir.file("plain.zyq"), 0, 0, 0, 0, 0, 0, "BAND");
    ASSERT_NE(fp, nullptr) << imp_errstring;
    IDBClose(fp);
    File f(dir.file("plain.zyq"));
    EXPECT_EQ(f.h.fileBlocks, 65);
    EXPECT_EQ(f.h.headerBlocks, 0);
    EXPECT_EQ(f.bytes.size(), 65u * 512);
  }
  // Switches georeferencing on explicitly, so the result does not depend on the value the global
  // had before.
  SuppressGeoref suppress(0);
  FILE* fp = Create(dir.file("geo.zyq"), 0, 0, 0, 0, 0, 0, "BAND");
  ASSERT_NE(fp, nullptr) << imp_errstring;
  IDBClose(fp);
  File f(dir.file("geo.zyq"));
  zyqtest::Entry e = f.entry(1);
  EXPECT_EQ(e.state, 'A');
  EXPECT_EQ(e.type, 150);
  EXPECT_EQ(e.name, "GEOref");
  // With no channels there are no header blocks: block 1 and the table fill blocks 1 to 65. The
  // segment's 8 blocks are therefore 66 to 73, which makes the file 73 blocks long.
  EXPECT_EQ(e.start, 66);
  EXPECT_EQ(e.size, 8);
  EXPECT_EQ(f.h.fileBlocks, 73);
  EXPECT_EQ(zyqtest::Trim(f.bytes.substr(f.Block(e.start), 64)), "Master Georeferencing Segment for File");
  std::string data = f.segmentData(e, 1, 6);
  EXPECT_EQ(data.substr(0, 10), "POLYNOMIAL");
  EXPECT_EQ(data.substr(16, 5), "PIXEL");
  EXPECT_EQ(data.substr(48, 16), "       3       3");
  // The numbers are 26 characters wide, starting at 212. Offset 238 is one field on and 1694 is 57
  // fields on (212 + 57 * 26); these two hold one, the first holds zero.
  EXPECT_EQ(data.substr(238, 26), "  1.000000000000000000D+00");
  EXPECT_EQ(data.substr(1694, 26), "  1.000000000000000000D+00");
  EXPECT_EQ(data.substr(212, 26), "  0.000000000000000000D+00");
}

TEST(ZyqdskCreate, RefusedRequests) {
  TempDir dir;
  WriteFile(dir.file("exists.zyq"), "x");
  struct Case {
    const char* name;
    int width, height, counts[4];
    const char* options;
    int error;
  };
  // A size of 99,999,999 passes the check that gives 162 and fails later, with 68, on the total
  // size; 100,000,000 already fails the first check. The last case shows that the total is limited
  // for FILE too, although its pixels lie outside the ZYQDSK file.
  const Case cases[] = {
      {"exists.zyq", 10, 10, {1, 0, 0, 0}, "BAND", 2},
      {"a.zyq", -1, 10, {1, 0, 0, 0}, "BAND", 162},
      {"a.zyq", 10, 100000000, {1, 0, 0, 0}, "BAND", 162},
      {"a.zyq", 10, 10, {1, 0, 10000, 0}, "BAND", 49},
      {"a.zyq", 10, 10, {1, 0, 0, 0}, "BAND SIDEWAYS", 33},
      // 1,024 GB and more: 99,999,999 x 99,999,999 bytes.
      {"a.zyq", 99999999, 99999999, {1, 0, 0, 0}, "BAND", 68},
      {"a.zyq", 99999999, 99999999, {0, 0, 0, 1}, "FILE", 68},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.options);
    FILE* fp =
        Create(dir.file(c.name), c.width, c.height, c.counts[0], c.counts[1], c.counts[2], c.counts[3], c.options);
    EXPECT_EQ(fp, nullptr);
    EXPECT_EQ(imp_errno, c.error);
    // A refused request must leave no file behind. The cases share the name a.zyq, so a leftover
    // would also turn the next error into 2, the code for an existing file.
    EXPECT_FALSE(DKCheck(dir.file("a.zyq").c_str()));
  }
  // The index of the count that was out of range is named.
  Create(dir.file("a.zyq"), 10, 10, 0, 0, 10000, 0, "BAND");
  // The index counts from zero, so the third count is reported as 2.
  EXPECT_NE(std::string(imp_errstring).find("(2)"), std::string::npos) << imp_errstring;
  // The key of an encryption option never shows in the error.
  Create(dir.file("a.zyq"), 10, 10, 1, 0, 0, 0, "ENCRYPT=secret SIDEWAYS");
  EXPECT_EQ(std::string(imp_errstring).find("secret"), std::string::npos) << imp_errstring;
}

TEST(ZyqdskCreate, FileLayoutMakesOneRawFilePerChannel) {
  TempDir dir;
  SuppressGeoref suppress(1);
  std::string path = dir.file("multi.zyq");
  FILE* fp = Create(path, 7, 3, 1, 1, 0, 0, "FILE");
  ASSERT_NE(fp, nullptr) << imp_errstring;
  IDBClose(fp);
  File f(path);
  EXPECT_EQ(f.h.layout, "FILE");
  zyqtest::Image one = f.image(1), two = f.image(2);
  // Links are stored relative to the ZYQDSK file's directory.
  EXPECT_EQ(one.link, "multi.001");
  // The channel files take the stem of the main file and the channel number in three digits as
  // extension.
  EXPECT_EQ(two.link, "multi.002");
  EXPECT_EQ(two.offset, "               0");
  EXPECT_EQ(two.pixelStep, "       2");
  // Channel 2 is 16S, two bytes per pixel, so a line of 7 pixels takes 14 bytes.
  EXPECT_EQ(two.lineStep, "      14");
  EXPECT_EQ(two.order, 'S');
  // The raw file is created one zero byte long, not at the 7 * 3 = 21 bytes its channel covers.
  EXPECT_EQ(zyqtest::Slurp(dir.file("multi.001")), std::string(1, '\0'));
  // An existing channel file is never overwritten.
  WriteFile(dir.file("other.002"), "keep");
  // Two channels need other.001 and other.002. The second name is taken, so the whole request
  // fails with the existing-file error and the main file must not remain.
  EXPECT_EQ(Create(dir.file("other.zyq"), 7, 3, 2, 0, 0, 0, "FILE"), nullptr);
  EXPECT_EQ(imp_errno, 2);
  EXPECT_EQ(zyqtest::Slurp(dir.file("other.002")), "keep");
  EXPECT_FALSE(DKCheck(dir.file("other.zyq").c_str()));
}

// The warning handler is a lambda without captures, so it can reach only variables of static
// storage. A test clears the list before installing its handler.
std::vector<std::string> gWarnings;

TEST(ZyqdskCreate, TiledLayoutLinksEveryChannelToItsLayer) {
  TempDir dir;
  SuppressGeoref suppress(1);
  std::string path = dir.file("tiled.zyq");
  gWarnings.clear();
  InstallIMPWarningHandler([](const char* text) { gWarnings.push_back(text); });
  FILE* fp = Create(path, 30, 20, 1, 0, 0, 1, "TILED256 JPEG75 NOZERO");
  // The handler is removed before the first ASSERT, which could otherwise return from the test
  // with it still installed.
  PopIMPWarningHandler();
  ASSERT_NE(fp, nullptr) << imp_errstring;
  IDBClose(fp);
  // One tiled layer per channel, made with the layout and compression
  // only (a layer warns of an option it does not know).
  File f(path);
  zyqtest::BlockMap map(f);
  ASSERT_EQ(map.layers.size(), 2u);
  for (const std::string& w : gWarnings) EXPECT_EQ(w.find("NOZERO"), std::string::npos) << w;
  const char* const types[] = {"8U", "32R"};
  for (int layer = 0; layer < 2; ++layer) {
    const zyqtest::TiledLayer l(map.stream(layer));
    EXPECT_EQ(l.width, 30);
    EXPECT_EQ(l.height, 20);
    EXPECT_EQ(l.type, types[layer]);
  }
  EXPECT_EQ(zyqtest::TiledLayer(map.stream(0)).compression, "JPEG75");
  EXPECT_EQ(f.h.layout, "FILE");
  EXPECT_EQ(f.h.headerBlocks, 128);
  // Links count layers from 0 while channels count from 1, so channel 2 points to layer 1. The
  // offset stays blank, unlike the zero written for a raw channel file.
  EXPECT_EQ(f.image(1).link, "/SIS=0");
  EXPECT_EQ(f.image(2).link, "/SIS=1");
  EXPECT_EQ(f.image(2).offset, std::string(16, ' '));
  // Each channel has two header blocks, so channel 2's header begins two blocks after the first.
  // The 40 characters checked there are five numbers of 8 characters.
  size_t at = f.Block(f.h.headerStart + 2);
  EXPECT_EQ(f.bytes.substr(at + 250, 40), "       0       0      30      20       1");
  // The tiled layers' system segments take the last pointer entries.
  zyqtest::Entry meta = f.entry(f.segmentNamed("METADATA"));
  // The line end directly after JPEG75 shows that NOZERO was left out of the stored layout.
  EXPECT_NE(f.segmentData(meta, 1, 1).find("METADATA_FIL_0__DBLayout: TILED256 JPEG75\n"), std::string::npos);
}

TEST(ZyqdskCreate, DriverCreateTakesOneTypeAndDefaultsToBand) {
  TempDir dir;
  SuppressGeoref suppress(1);
  // The two threes are the channel count and the type code. Type codes start at 1, so type 3 is
  // counted in counts[2].
  FILE* fp = IDBGDBCreate(dir.file("g.zyq").c_str(), 5, 5, 3, 3, "");
  ASSERT_NE(fp, nullptr) << imp_errstring;
  EXPECT_EQ(IDBChanType(fp, 3), 3);
  EXPECT_EQ(IDBHint(fp), 2);
  IDBClose(fp);
  File f(dir.file("g.zyq"));
  EXPECT_EQ(f.h.layout, "BAND");
  EXPECT_EQ(f.h.counts[2], 3);
}

// Without zero fill the data area is not written, yet the file is as long
// as its header says (else it would be a damaged file), and still sparse.
TEST(ZyqdskCreate, NozeroFileIsWholeButSparse) {
  TempDir dir;
  SuppressGeoref suppress(1);
  const std::string path = dir.file("nozero.zyq");
  FILE* fp = Create(path, 2000, 2000, 1, 0, 0, 0, "BAND NOZERO");
  ASSERT_NE(fp, nullptr) << imp_errstring;
  IDBClose(fp);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, File(path).h.fileBlocks * 512);
  // st_blocks counts units of 512 bytes. The image needs 7,813 blocks, but only block 1, two
  // header blocks and the table need writing, so holes keep the allocation far below half of the
  // length.
  EXPECT_LT(st.st_blocks * 512, st.st_size / 2);
  fp = IDBOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr) << imp_errstring;
  // A file shorter than its header says would be opened read-only, with access 0, even in mode
  // "r+"; access 1 shows that this one counts as whole.
  EXPECT_EQ(IDBGetInfo(fp)->access, 1);
  IDBClose(fp);
}

}  // namespace

}  // namespace zyqdsk_create_test
