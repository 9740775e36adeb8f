// SpotSAR images from an independent writer: the size from the header, 16-bit unsigned magnitudes most
// significant byte first after 4096 bytes, the 39 header fields as channel metadata (texts cut at their field
// length), no other metadata, and a file without the magic number refused.
#include "base/gdbfrmts/spotsar/spotsar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/imperror.h"
#include "base/low/sidefile.h"
#include "testsupport.h"

namespace spotsar_test {

namespace {

// The status is zero only when python3 starts and its import succeeds, so a missing interpreter
// leads to a skip instead of a failure.
bool HavePython() { return std::system("/usr/bin/python3 -c 'import struct' >/dev/null 2>&1") == 0; }

// Pixel (x, y) holds (x * 131 + y * 257) % 65536.
const char kWriter[] =
    "h = bytearray(4096)\n"
    "h[0:4] = bytes([0xAF, 0xBE, 0xCD, 0x09])\n"
    "h[16:20] = struct.pack('>f', 0.75)\n"
    "h[32:36] = struct.pack('>i', -3)\n"
    "h[40:48] = b'MISSION1'; h[48:52] = struct.pack('>i', 7)\n"
    "h[116:160] = b'P' * 44; h[160:164] = struct.pack('>i', 12)\n"
    "h[2088:2096] = bytes([0, 0, 4, 0, 0, 0, 2, 0])\n"
    "w, n = 1024, 512\n"
    "px = b''.join(struct.pack('>H', (x * 131 + y * 257) % 65536) for y in range(n) for x in range(w))\n"
    "open(sys.argv[0].replace('script.py', 's.sar'), 'wb').write(bytes(h) + px)\n"
    "print('made')\n";

TEST(SpotSARDriver, TheImageAndItsHeaderFieldsOpen) {
  TempDir dir;
  IMPFatalScope trappable;
  SPSRegister();
  // The script prints "made" after writing s.sar beside itself, so a writer that stops early also
  // skips the test. It stores the width as bytes 0, 0, 4, 0, which is 4 * 256 = 1024.
  if (!HavePython() || GdalPython(dir, kWriter) != "made\n") GTEST_SKIP() << "python3 is not installed";
  FILE* fp = GDBOpen(dir.file("s.sar").c_str(), "r");
  ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
  ASSERT_EQ(GDBChanXSize(fp), 1024);
  ASSERT_EQ(GDBChanYSize(fp), 512);
  EXPECT_EQ(GDBChanType(fp, 1), 3);
  std::vector<int32_t> values(1024 * 512);
  const int channel = 1;
  GDBIntChanIO(fp, 0, 0, 0, 1024, 512, values.data(), 1024, 512, 1, &channel);
  int wrong = 0;
  // The sums pass 65536, so both bytes matter: pixel (1023, 511) is 265340 % 65536 = 3196. Pixel
  // (1, 0) is 131, which would read as 33536 with its bytes swapped.
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 1024; ++x) wrong += values[static_cast<size_t>(y) * 1024 + x] != (x * 131 + y * 257) % 65536;
  EXPECT_EQ(wrong, 0);
  StringList meta = GDBMetaDataIO(fp, 0, 2, 1, nullptr);
  EXPECT_EQ(CountStringList(meta), 39);
  // 0.75 is exact in binary, so the fifteen decimals carry no rounding; the leading blanks belong
  // to the expected text.
  EXPECT_STREQ(FetchAuxEntry(meta, "SpotSAR_PixelRangeSpacing"), "   7.500000000000000E-01");
  EXPECT_STREQ(FetchAuxEntry(meta, "SpotSAR_SARMode"), "-3");
  EXPECT_STREQ(FetchAuxEntry(meta, "SpotSAR_MissionID"), "MISSION1");
  // The letters fill bytes 116 to 159 completely, so the field has no terminator of its own and
  // its length must end the text.
  EXPECT_STREQ(FetchAuxEntry(meta, "SpotSAR_SecondaryParamFile"), std::string(44, 'P').c_str());
  EXPECT_STREQ(FetchAuxEntry(meta, "SpotSAR_SpotlightPulses"), "12");
  DestroyStringList(meta);
  EXPECT_EQ(SPSMetaDataIO(fp, 0, 1, 0, nullptr), nullptr);
  // This is the call that listed the 39 fields, except that its second argument is 1 instead of 0.
  EXPECT_EQ(SPSMetaDataIO(fp, 1, 2, 1, nullptr), nullptr);
  GDBClose(fp);
  std::string bytes = ReadFile(dir.file("s.sar"));
  // Just the first magic byte changes; the sizes and pixels stay valid, so nothing else can cause
  // the refusal.
  bytes[0] = 0;
  WriteFile(dir.file("not.sar"), bytes);
  EXPECT_EQ(SPSOpen(dir.file("not.sar").c_str(), "r"), nullptr);
  EXPECT_EQ(IMPErrno(), 54);
  EXPECT_NE(std::string(imp_errstring ? imp_errstring : "").find("expected SpotSAR magic number"), std::string::npos);
}

}  // namespace

}  // namespace spotsar_test
