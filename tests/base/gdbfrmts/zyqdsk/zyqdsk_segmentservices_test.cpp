// The data access layer's segment services on native files: an airphoto
// model written into a new segment and found in the file's bytes, array
// segments checked before the driver, and bitmaps moved through the
// generic calls.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/sensor/segdata.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/proj/apinfo.h"
#include "testsupport.h"
#include "zyqdsk_reader.h"
#include "zyqdsk_testutil.h"

namespace zyqdsk_segmentservices_test {

namespace {

// Writes segment contents through the generic GDB calls on native files, then checks them twice:
// as raw bytes read by zyqtest::File once the driver has closed the file, and as values read back
// through GDBOpen. The writable handle comes from NewBandFile, and the later "r" handle also
// serves to show that writes are refused with error 46. ErrText turns a null imp_errstring into an
// empty string so that it can be searched and printed.
std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

TEST(ZyqdskSegmentServices, AirphotoModelSegmentInANativeFile) {
  IDBRegister();
  TempDir dir;
  const std::string path = dir.file("ap.zyq");
  FILE* fp = zyqtest::NewBandFile(path, 20, 10, 1);
  ASSERT_NE(fp, nullptr);
  APInfo* model = APAllocate(nullptr);
  model->params[0] = 152.824;
  model->params[1] = -4.1e-7;
  model->switches[2] = 1;
  std::strcpy(model->text, "RC30");
  std::strcpy(model->geosys, "METRE");
  ASSERT_EQ(GDBAPModelIO(fp, 1, 0, model), model) << ErrText();
  // A successful write hands back the caller's own pointer, so the model still belongs to the test
  // and is freed once. The read further down passes null instead and frees the model it is given.
  GDBFreeAPInfo(model);

  int count = 0, dims[4] = {};
  double* values = nullptr;
  EXPECT_FALSE(IMPTrap([&] { GDBArrayIO(fp, 0, 1, &count, dims, &values); }));
  EXPECT_EQ(imp_errno, 23);
  EXPECT_NE(ErrText().find("Array segment 1 does not exist on\nfile `"), std::string::npos) << ErrText();
  IDBClose(fp);

  const zyqtest::File f(path);
  const zyqtest::Entry e = f.entry(1);
  EXPECT_EQ(e.type, 180);
  EXPECT_EQ(e.size, 2 + 7) << "the two header blocks and 3,584 bytes";
  const std::string data = f.segmentData(e, 1, 7);
  EXPECT_EQ(data.substr(0, 9), std::string("APMODEL \0", 9));
  // params[0] fills a 22-character field with 14 decimals, right-aligned, hence the two leading
  // blanks.
  EXPECT_EQ(data.substr(556, 22), "  1.52824000000000e+02");
  EXPECT_EQ(data.substr(2064, 5), std::string("RC30\0", 5));

  fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  APInfo* back = GDBAPModelIO(fp, 0, 1, nullptr);
  ASSERT_NE(back, nullptr) << ErrText();
  EXPECT_EQ(back->params[0], 152.824);
  EXPECT_EQ(back->params[1], -4.1e-7);
  EXPECT_EQ(back->switches[2], 1);
  EXPECT_STREQ(back->text, "RC30");
  GDBFreeAPInfo(back);
  // Read-only: no model is written.
  EXPECT_EQ(GDBAPModelIO(fp, 1, 1, back = APAllocate(nullptr)), nullptr);
  EXPECT_EQ(imp_errno, 46);
  GDBFreeAPInfo(back);
  GDBClose(fp);
}

TEST(ZyqdskSegmentServices, BitmapsThroughTheGenericCalls) {
  IDBRegister();
  TempDir dir;
  const std::string path = dir.file("mask.zyq");
  FILE* fp = zyqtest::NewBandFile(path, 10, 10, 1);
  ASSERT_NE(fp, nullptr);
  const int s = IDBSegCreate(fp, "MASK", "", 101, 0);
  // One set pixel in every 2 x 2 cell.
  std::vector<uint8_t> bits(13, 0);
  // Pixels are packed row by row, high bit first, with no padding between rows: 100 bits in 13
  // bytes. Pixel (2, 2) is bit 22, so it sets 0x80 >> 6 = 0x02 in byte 2.
  for (int y = 0; y < 10; y += 2)
    for (int x = 0; x < 10; x += 2) bits[static_cast<size_t>((y * 10 + x) / 8)] |= 0x80 >> ((y * 10 + x) % 8);
  GDBBitmapIO(fp, 1, s, 0, 0, 10, 10, bits.data(), 10, 10);
  ASSERT_EQ(imp_errno, 0) << ErrText();
  std::vector<uint8_t> cells(25, 0);
  GDBBitChanIO(fp, 0, 0, 0, 10, 10, cells.data(), 5, 5, 1, &s);
  // One pixel in four is set in each cell, and 255 / 4 with the fraction dropped is 63.
  EXPECT_EQ(cells, std::vector<uint8_t>(25, 63)) << ErrText();
  IDBClose(fp);

  fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  GDBBitmapIO(fp, 1, s, 0, 0, 10, 10, bits.data(), 10, 10);
  EXPECT_EQ(imp_errno, 46);
  EXPECT_NE(ErrText().find("GDBBitmapIO() called on read-only file.\nFile = `"), std::string::npos) << ErrText();
  EXPECT_NE(ErrText().find("mask.zyq'"), std::string::npos) << ErrText();
  GDBClose(fp);
}

}  // namespace

}  // namespace zyqdsk_segmentservices_test
