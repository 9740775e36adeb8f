// Headers of the raster formats read through the raw engine set against
// the length of their files: sizes far past the file are refused as a
// damaged file, while a file that holds its image, or one cut a little
// short, still opens.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/bil/bil.h"
#include "base/gdbfrmts/elas/elas.h"
#include "base/gdbfrmts/envi/envi.h"
#include "base/gdbfrmts/erdas/erdas.h"
#include "base/gdbfrmts/ermapper/ermapper.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace imagelength_test {

namespace {

std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

void Put(std::string& s, size_t at, uint32_t v, int bytes, bool big) {
  for (int i = 0; i < bytes; ++i) s[at + (big ? bytes - 1 - i : i)] = static_cast<char>(v >> (8 * i));
}

// An ERDAS header of 8-bit (pack 0) or 16-bit (pack 2) pixels, one channel.
std::string Erdas(uint32_t pixels, uint32_t lines, int pack) {
  std::string s(128, ' ');
  s.replace(0, 6, "HEAD74");
  Put(s, 6, static_cast<uint32_t>(pack), 2, false);
  Put(s, 8, 1, 2, false);
  Put(s, 16, pixels, 4, false);
  Put(s, 20, lines, 4, false);
  return s;
}

// An ELAS header of one 8-bit channel, each line a record of its pixels.
std::string Elas(uint32_t pixels, uint32_t lines) {
  std::string s(1024, '\0');
  Put(s, 0, 1024, 4, true);
  Put(s, 4, pixels, 4, true);
  Put(s, 8, 1, 4, true);
  Put(s, 12, lines, 4, true);
  Put(s, 16, 1, 4, true);
  Put(s, 20, pixels, 4, true);
  Put(s, 24, 1, 4, true);
  Put(s, 28, 4321, 4, true);
  s[74] = 1 << 2;
  s[75] = 1;
  return s;
}

std::string ErMapper(const std::string& lines, const std::string& pixels) {
  return "DatasetHeader Begin\n\tDataSetType\t= ERStorage\n\tDataType\t= Raster\n\tRasterInfo Begin\n"
         "\t\tCellType\t= Unsigned8BitInteger\n\t\tNrOfLines\t= " +
         lines + "\n\t\tNrOfCellsPerLine\t= " + pixels + "\n\t\tNrOfBands\t= 1\n\tRasterInfo End\nDatasetHeader End\n";
}

std::string Envi(const std::string& samples, const std::string& lines) {
  return "ENVI\nsamples = " + samples + "\nlines = " + lines +
         "\nbands = 1\ndata type = 1\ninterleave = bsq\nbyte order = 0\n";
}

std::string Bil(const std::string& rows, const std::string& columns) {
  return "NROWS " + rows + "\nNCOLS " + columns + "\nNBANDS 1\nNBITS 8\n";
}

class ImageLength : public ::testing::Test {
 protected:
  void SetUp() override {
    ERDRegister();
    SPVRegister();
    NVIRegister();
    ELASRegister();
    BILRegister();
    ERSRegister();
  }
  IMPFatalScope trappable_;
};

TEST_F(ImageLength, SizesFarPastTheFileAreRefusedAsDamagedAndFilesThatHoldTheirImageOpen) {
  using Files = std::vector<std::pair<std::string, std::string>>;  // name, bytes; the first is opened
  struct Case {
    const char* name;
    Files files;
    bool opens;
  } cases[] = {
      // 1,476,412,416 x 27,776 16-bit pixels in 231 bytes.
      {"ERDAS far past", {{"far.lan", Erdas(1476412416u, 27776, 2) + std::string(103, '\1')}}, false},
      {"ERDAS whole", {{"whole.lan", Erdas(4, 2, 0) + std::string(8, '\1')}}, true},
      {"ERDAS cut short", {{"short.lan", Erdas(4, 2, 0) + std::string(5, '\1')}}, true},
      {"ELAS far past", {{"far.elas", Elas(1000, 2000000000) + std::string(100, '\1')}}, false},
      {"ELAS whole", {{"whole.elas", Elas(8, 2) + std::string(16, '\1')}}, true},
      {"ELAS cut short", {{"short.elas", Elas(8, 2) + std::string(10, '\1')}}, true},
      {"ER Mapper far past", {{"far.ers", ErMapper("2000000000", "2000000000")}, {"far", std::string(6, '\1')}}, false},
      {"ER Mapper whole", {{"whole.ers", ErMapper("2", "3")}, {"whole", std::string(6, '\1')}}, true},
      {"ER Mapper cut short", {{"short.ers", ErMapper("2", "3")}, {"short", std::string(4, '\1')}}, true},
      {"ENVI far past", {{"far.hdr", Envi("100000", "100000")}, {"far", std::string(8, '\1')}}, false},
      {"ENVI whole", {{"whole.hdr", Envi("4", "2")}, {"whole", std::string(8, '\1')}}, true},
      {"ENVI cut short", {{"short.hdr", Envi("4", "2")}, {"short", std::string(3, '\1')}}, true},
      {"BIL far past", {{"far.bil", std::string(8, '\1')}, {"far.hdr", Bil("100000", "100000")}}, false},
      {"BIL whole", {{"whole.bil", std::string(8, '\1')}, {"whole.hdr", Bil("2", "4")}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (const auto& [name, bytes] : c.files) WriteFile(dir.file(name), bytes);
    const std::string path = dir.file(c.files[0].first);
    IMPSetErrno(0);
    FILE* fp = GDBOpen(path.c_str(), "r");
    if (!c.opens) {
      EXPECT_EQ(fp, nullptr);
      EXPECT_EQ(IMPErrno(), 19);
      EXPECT_NE(ErrText().find("damaged"), std::string::npos) << ErrText();
      EXPECT_NE(ErrText().find(path), std::string::npos) << ErrText();
      EXPECT_NE(ErrText().find("bytes"), std::string::npos) << ErrText();
    } else {
      ASSERT_NE(fp, nullptr) << ErrText();
      int pixels = 0, lines = 0, channels = 0;
      GDBSizeInfo(fp, &pixels, &lines, &channels);
      EXPECT_GT(pixels, 0);
      EXPECT_GT(lines, 0);
      EXPECT_EQ(channels, 1);
    }
    if (fp) GDBClose(fp);
  }
}

// A data set made and closed before any pixel was written opens again:
// its data file has its whole length from the start, sparse here, and
// lacks more than the 64 MiB a file cut short may lack.
TEST_F(ImageLength, ANewDataSetLeftUnwrittenOpensAgain) {
  struct Case {
    int format;
    const char* made;
    const char* opened;
  } cases[] = {{ERD_FORMAT, "new.lan", "new.lan"},
               {NVI_FORMAT, "new.img", "new.hdr"},
               {ERS_FORMAT, "new.ers", "new.ers"},
               {BIL_FORMAT, "new.bil", "new.bil"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.made);
    TempDir dir;
    FILE* fp = GDBCreate(c.format, dir.file(c.made).c_str(), 9000, 9000, 1, 1, "");
    ASSERT_NE(fp, nullptr) << ErrText();
    GDBClose(fp);
    fp = GDBOpen(dir.file(c.opened).c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    int pixels = 0, lines = 0, channels = 0;
    GDBSizeInfo(fp, &pixels, &lines, &channels);
    EXPECT_EQ(pixels, 9000);
    EXPECT_EQ(lines, 9000);
    GDBClose(fp);
  }
}

}  // namespace

}  // namespace imagelength_test
