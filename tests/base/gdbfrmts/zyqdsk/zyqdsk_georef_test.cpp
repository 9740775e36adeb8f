// The georeferencing segment of ZYQDSK files: both text forms written and
// read back, checked from the bytes with the independent reader, the
// choice of form by the driver slot, and damaged segments.
#include "base/gdbfrmts/zyqdsk/zyqdsk_georef.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"
#include "zyqdsk_reader.h"

namespace zyqdsk_georef_test {

namespace {

using zyqtest::File;

// Files made by Create stay in open_ until Closed or TearDown closes them, so a test that stops
// early leaves none open.
class ZyqdskGeorefTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Errors must come back to the tests, which look at imp_errno and the return values. The old
    // setting is kept for TearDown.
    fatal_ = IMPFatal(0);
    IDBRegister();
    // Fills in the georeferencing slots of the format's table entry, so it follows the
    // registration that GDBGetFormatInfo relies on. The tests through GDBProjectionIO need these
    // slots.
    IDBGeorefRegister(GDBGetFormatInfo(3));
    IMPSetErrno(0);
  }
  void TearDown() override {
    for (FILE* fp : open_) IDBClose(fp);
    gbSuppressIDBCreateGeoref = 0;
    IMPFatal(fatal_);
  }
  // A new 10 x 10 file of one channel, with or without its georeferencing.
  FILE* Create(const std::string& name, bool georef = true) {
    // The global switch is set for this one IDBCreate and cleared straight after, so that it does
    // not reach later files.
    gbSuppressIDBCreateGeoref = georef ? 0 : 1;
    FILE* fp = IDBCreate(dir_.file(name).c_str(), 10, 10, 1, 0, 0, 0, "BAND");
    gbSuppressIDBCreateGeoref = 0;
    EXPECT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
    if (fp) open_.push_back(fp);
    return fp;
  }
  // Closes the file and reads its bytes from outside the driver.
  File Closed(FILE* fp, const std::string& name) {
    // The file is closed first so that its bytes are complete on disk, and taken off the list so
    // that TearDown does not close it a second time.
    IDBClose(fp);
    open_.erase(std::remove(open_.begin(), open_.end(), fp), open_.end());
    return File(dir_.file(name));
  }
  // The six data blocks of segment 1, 3072 bytes; the offsets in the tests count from their start.
  static std::string Data(const File& f) { return f.segmentData(f.entry(1), 1, 6); }
  // Writes bytes into the data of segment 1 behind the driver's back.
  static void Patch(FILE* fp, int offset, const std::string& bytes) {
    // Reads the six blocks, changes the bytes and writes the blocks back, so the rest of the data
    // stays. offset plus the length must not pass 3072.
    std::vector<char> data(3072);
    IDBSegIO(fp, 1, 1, 6, data.data(), 0);
    std::memcpy(data.data() + offset, bytes.data(), bytes.size());
    IDBSegIO(fp, 1, 1, 6, data.data(), 1);
  }
  TempDir dir_;
  std::vector<FILE*> open_;
  int fatal_ = 0;
};

// The terms of x = x0 + x1 * pixel + x2 * line, and the same for y. They start at -1, which the
// identity does not contain, so a term the read leaves out is noticed.
struct Terms {
  double x0 = -1, x1 = -1, y0 = -1, y2 = -1, x2 = -1, y1 = -1;
};

// Mind the order of the arguments: origin and pixel size of x, then of y, and the two rotation
// terms last.
int Read(FILE* fp, char* geosys, Terms* t) {
  return IDBGeorefIO2(fp, 0, geosys, &t->x0, &t->x1, &t->y0, &t->y2, &t->x2, &t->y1);
}

void ExpectIdentity(const Terms& t) {
  EXPECT_EQ(t.x0, 0);
  EXPECT_EQ(t.x1, 1);
  EXPECT_EQ(t.x2, 0);
  EXPECT_EQ(t.y0, 0);
  EXPECT_EQ(t.y1, 0);
  EXPECT_EQ(t.y2, 1);
}

TEST_F(ZyqdskGeorefTest, NewFilesAndFilesWithoutTheSegmentReadAsPixel) {
  FILE* fp = Create("new.zyq");
  char geosys[17] = "garbage";
  Terms t;
  EXPECT_EQ(Read(fp, geosys, &t), 5);
  EXPECT_STREQ(geosys, "PIXEL           ");
  ExpectIdentity(t);

  const File f = Closed(fp, "new.zyq");
  const zyqtest::Entry e = f.entry(1);
  EXPECT_EQ(e.state, 'A');
  EXPECT_EQ(e.type, 150);
  EXPECT_EQ(e.name, "GEOref");
  // Two header blocks and six data blocks.
  EXPECT_EQ(e.size, 8);
  const std::string d = Data(f);
  // Three fields of 16 characters for the form, the input side and the output system, then two
  // counts of 8 characters, one for the x terms and one for the y terms.
  EXPECT_EQ(d.substr(0, 64), std::string("POLYNOMIAL      PIXEL           PIXEL                  3       3"));
  // Terms are 26 characters wide. The x terms start at 212, so x1 is at 212 + 26 = 238; the y
  // terms start at 1642, so y2 is at 1642 + 2 * 26 = 1694.
  EXPECT_EQ(d.substr(238, 26), "  1.000000000000000000D+00");
  EXPECT_EQ(d.substr(1694, 26), "  1.000000000000000000D+00");
  EXPECT_EQ(d.substr(212, 26), "  0.000000000000000000D+00");

  FILE* bare = Create("bare.zyq", false);
  Terms u;
  EXPECT_EQ(Read(bare, geosys, &u), 5);
  EXPECT_STREQ(geosys, "PIXEL           ");
  ExpectIdentity(u);
  ProjInfo_t info;
  // Without a segment the direct call returns 0, while the driver's version below falls back to
  // PIXEL and its code 5.
  EXPECT_EQ(IDBProjectionIO(bare, 0, 1, &info), 0);
  EXPECT_EQ(IDBGDBProjectionIO(bare, 0, &info), 5);
  EXPECT_EQ(info.pixel_x, 1);
}

TEST_F(ZyqdskGeorefTest, Utm17With30MetrePixelsRoundTripsAndSetsThePixelSize) {
  FILE* fp = Create("utm.zyq");
  // A projection form first: the polynomial write replaces it.
  ProjInfo_t tm;
  Geosys2ProjInfo(&tm, "TM E012", 0, 0, 5, -5);
  ASSERT_EQ(IDBProjectionIO(fp, 1, 1, &tm), 38);

  char geosys[17] = "UTM 17 E000";
  double x0 = 500000, x1 = 30, y0 = 4000000, y2 = -30, x2 = 0.25, y1 = -0.5;
  EXPECT_EQ(IDBGeorefIO2(fp, 1, geosys, &x0, &x1, &y0, &y2, &x2, &y1), 2);
  Terms t;
  char back[17] = {};
  EXPECT_EQ(Read(fp, back, &t), 2);
  // The system comes back in its normal 16-character layout, not as the caller spelled it.
  EXPECT_STREQ(back, "UTM    17   E000");
  EXPECT_EQ(t.x0, 500000);
  EXPECT_EQ(t.x1, 30);
  EXPECT_EQ(t.y0, 4000000);
  EXPECT_EQ(t.y2, -30);
  EXPECT_EQ(t.x2, 0.25);
  EXPECT_EQ(t.y1, -0.5);

  // Without the rotation terms, and through the data access layer.
  double ux = 0, px = 0, uy = 0, py = 0;
  // This call has no rotation arguments; it still succeeds on a file whose rotation terms are not
  // zero.
  EXPECT_EQ(IDBGeorefIO(fp, 0, back, &ux, &px, &uy, &py), 2);
  EXPECT_EQ(px, 30);
  ProjInfo_t info;
  EXPECT_EQ(GDBProjectionIO(fp, 0, &info), 2);
  EXPECT_EQ(info.pixel_y, -30);
  EXPECT_EQ(info.rot_y, -0.5);

  const File f = Closed(fp, "utm.zyq");
  const std::string d = Data(f);
  EXPECT_EQ(d.substr(0, 16), "POLYNOMIAL      ");
  EXPECT_EQ(d.substr(32, 16), "UTM    17   E000");
  EXPECT_EQ(d.substr(238, 26), "  3.000000000000000000D+01");
  EXPECT_EQ(d.substr(1694, 26), " -3.000000000000000000D+01");
  // The x terms end at 212 + 3 * 26 = 290. Then comes nothing but blanks up to y0 at 1642, whose
  // two leading blanks put the first digit at 1644. Leftovers of the projection form would show up
  // earlier.
  EXPECT_EQ(d.find_first_not_of(' ', 290), 1644u);  // the projection fields are gone
  EXPECT_EQ(f.h.unit, "METRE");
  EXPECT_EQ(f.h.pixelX, 30);
  // The file header keeps the size without its sign: y2 is -30, and 30 is stored.
  EXPECT_EQ(f.h.pixelY, 30);
}

TEST_F(ZyqdskGeorefTest, LongLatLeavesThePixelSizeAlone) {
  FILE* fp = Create("ll.zyq");
  char geosys[17] = "LONG/LAT D000";
  double x0 = -80, x1 = 0.001, y0 = 45, y2 = -0.001;
  // 0.001 is in degrees here, so the write leaves the header's pixel size at its first value of 1.
  EXPECT_EQ(IDBGeorefIO(fp, 1, geosys, &x0, &x1, &y0, &y2), 3);
  const File f = Closed(fp, "ll.zyq");
  EXPECT_EQ(f.h.pixelX, 1);
  EXPECT_EQ(f.h.pixelY, 1);
}

TEST_F(ZyqdskGeorefTest, ProjectionFormKeepsItsTailAndSettlesTheSpheroid) {
  FILE* fp = Create("tm.zyq");
  // Marks the last 468 bytes, from 2604 to 3072, before the write. The projection form must leave
  // them as they are, which is checked at the end.
  Patch(fp, 2604, std::string(468, '#'));
  ProjInfo_t tm;
  Geosys2ProjInfo(&tm, "TM E012", 300000, 5000000, 10, -10);
  tm.parms[2] = -81;
  tm.parms[8] = 0.9996;
  tm.lsat_number = 7;
  // The driver slot picks the projection form for a transverse Mercator.
  EXPECT_EQ(IDBGDBProjectionIO(fp, 1, &tm), 38);

  ProjInfo_t back;
  EXPECT_EQ(IDBGDBProjectionIO(fp, 0, &back), 38);
  EXPECT_STREQ(back.geosys, tm.geosys);
  EXPECT_EQ(back.parms[2], -81);
  EXPECT_EQ(back.parms[8], 0.9996);
  EXPECT_EQ(back.lsat_number, 7);
  EXPECT_EQ(back.ul_x, 300000);
  EXPECT_EQ(back.pixel_y, -10);
  EXPECT_EQ(back.flags, 3);
  EXPECT_EQ(back.gctp_sys, tm.gctp_sys);
  EXPECT_EQ(back.gctp_datum, 12);

  // A stored spheroid code that disagrees with the earth model E012.
  Patch(fp, 1926, "  3.000000000000000000D+00");
  EXPECT_EQ(IDBProjectionIO(fp, 0, 1, &back), 38);
  EXPECT_EQ(back.gctp_datum, 12);
  EXPECT_EQ(back.gctp_parms[4], tm.gctp_parms[4]);

  const File f = Closed(fp, "tm.zyq");
  const std::string d = Data(f);
  EXPECT_EQ(d.substr(0, 48), std::string("PROJECTION      PIXEL           ") + tm.geosys);
  EXPECT_EQ(d.substr(2604), std::string(468, '#'));
  // The last number of the form, the y pixel size, fills 2578 to 2604 and so ends where the marked
  // tail begins.
  EXPECT_EQ(d.substr(2578, 26), " -1.000000000000000000D+01");
  EXPECT_EQ(f.h.pixelX, 10);
}

TEST_F(ZyqdskGeorefTest, DamagedSegmentsFailWithTheirErrors) {
  // A readError of 0 means that the read falls back to PIXEL with code 5. The write is stricter
  // and refuses each of these segments, naming the check that failed.
  struct Case {
    const char* what;
    int offset;
    const char* bytes;
    int readError, writeError;
    const char* name;  // in the write error's text
  } cases[] = {
      {"unknown form", 0, "GARBAGE   ", 32, 54, "SD.GEO.P1"},
      {"input side", 16, "LINES", 0, 54, "SD.GEO.P2"},
      {"x terms", 48, "       4", 0, 54, "SD.GEO.P4"},
      {"y terms", 56, "      33", 0, 54, "SD.GEO.P5"},
      // Neither form although the input side says PIXEL: an error, not an
      // endless chase between the two readers.
      {"pixel without form", 0, "PROJECTIO?", 32, 54, "SD.GEO.P1"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FILE* fp = Create("bad" + std::to_string(n++) + ".zyq");
    Patch(fp, c.offset, c.bytes);
    char geosys[17] = {};
    Terms t;
    // Cleared so that a 0 after the read means that this read raised no error, not that an old
    // code was kept.
    IMPSetErrno(0);
    EXPECT_EQ(Read(fp, geosys, &t), c.readError ? -1 : 5);
    EXPECT_EQ(imp_errno, c.readError);
    double x0 = 0, x1 = 30, y0 = 0, y2 = -30;
    std::strcpy(geosys, "UTM 17 E000");
    // Good arguments, so the refusal comes from what is already stored: the write checks the old
    // segment before replacing it.
    EXPECT_EQ(IDBGeorefIO(fp, 1, geosys, &x0, &x1, &y0, &y2), -1);
    EXPECT_EQ(imp_errno, c.writeError);
    EXPECT_NE(std::string(imp_errstring ? imp_errstring : "").find(c.name), std::string::npos) << imp_errstring;
  }

  // A projection form whose code fields no integer can hold.
  FILE* fp = Create("codes.zyq");
  ProjInfo_t tm;
  Geosys2ProjInfo(&tm, "TM E012", 0, 0, 1, 1);
  ASSERT_EQ(IDBProjectionIO(fp, 1, 1, &tm), 38);
  Patch(fp, 1458, "  1.000000000000000000D+99");
  // A failure is 0 here, where the IDBGeorefIO calls return -1.
  EXPECT_EQ(IDBProjectionIO(fp, 0, 1, &tm), 0);
  EXPECT_EQ(imp_errno, 32);

  // A georeferencing entry too short for its six data blocks.
  FILE* shorter = Create("short.zyq", false);
  // Three blocks are asked for, against the eight of a normal entry. The read must fail rather
  // than run into what lies behind it.
  ASSERT_EQ(IDBSegCreate(shorter, "GEOref", "short", 150, 3), 1);
  char geosys[17] = {};
  Terms t;
  EXPECT_EQ(Read(shorter, geosys, &t), -1);
  EXPECT_NE(imp_errno, 0);
}

TEST_F(ZyqdskGeorefTest, SegmentOneOfAnotherTypeIsNotOverwritten) {
  // Made without georeferencing, so that number 1 is free and the text segment gets it.
  FILE* fp = Create("text.zyq", false);
  ASSERT_EQ(IDBSegCreate(fp, "NOTES", "text", 140, 0), 1);
  // The handler is a plain function pointer, so its lambda cannot capture; a static variable can
  // be used without that. It is cleared in case the test runs more than once in a process.
  static std::string printed;
  printed.clear();
  DKPrintfHandler old = InstallPrintfHandler([](const char* text) { printed += text; });
  char geosys[17] = "UTM 17 E000";
  double x0 = 0, x1 = 30, y0 = 0, y2 = -30;
  EXPECT_EQ(IDBGeorefIO(fp, 1, geosys, &x0, &x1, &y0, &y2), -1);
  InstallPrintfHandler(old);
  EXPECT_EQ(imp_errno, 111);
  EXPECT_EQ(printed, "Database already as a segment 1, which is not\na georeferencing segment.\n");
  Terms t;
  EXPECT_EQ(Read(fp, geosys, &t), 5);  // not a georeferencing segment: PIXEL

  // The calls run while the table is built. The values in braces are evaluated from left to right,
  // so each imp_errno is read right after its own call. The null terms show that both calls fail
  // before they use them.
  struct BadCall {
    const char* what;
    int result, error;
  } calls[] = {
      {"func 2", IDBGeorefIO2(fp, 2, geosys, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), imp_errno},
      {"not a native handle", IDBGeorefIO2(stdout, 0, geosys, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
       imp_errno},
  };
  for (const BadCall& c : calls) {
    EXPECT_EQ(c.result, -1) << c.what;
    EXPECT_EQ(c.error, std::string(c.what) == "func 2" ? 43 : 12) << c.what;
  }
  ProjInfo_t info;
  Geosys2ProjInfo(&info, "TM E012", 0, 0, 1, 1);
  // The projection write refuses the foreign segment as well, but with 0 and error 32 instead of
  // the -1 and 111 above.
  EXPECT_EQ(IDBProjectionIO(fp, 1, 1, &info), 0);
  EXPECT_EQ(imp_errno, 32);
}

}  // namespace

}  // namespace zyqdsk_georef_test
