// The raster modelling intrinsics as scripts call them: flow accumulation
// and flow directions of elev.tif written into channels of an open file
// and read back against an independent numpy D8, and the errors of a file
// not open for writing and of a channel that is not there.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "slvorn/vornintrinsic.h"
#include "testsupport.h"
#include "vornrun.h"

namespace vornraster_test {

namespace {

std::vector<float> Floats(const std::string& bytes) {
  // A trailing partial float is dropped: 10 bytes give 2 values. Empty bytes give an empty vector,
  // and the copy is then skipped because data() may be null.
  std::vector<float> v(bytes.size() / 4);
  if (!v.empty()) std::memcpy(v.data(), bytes.data(), v.size() * 4);
  return v;
}

struct RasterModel : vorntest::Scripted {
  void TearDown() override {
    // The files the scripts left open leave the table the other suites
    // number their files in.
    for (int n = 1; n <= 64; ++n) {
      VORNNode number = {};
      number.kind = VORN_NUMBER;
      number.value.number = n;
      if (FILE* fp = EvalFileSpecifier(&number, -1)) {
        // Unregister before closing, so that the table never holds a FILE pointer that is already
        // closed. Numbers with no open file yield null and are passed over.
        UnregisterScriptFile(fp);
        GDBClose(fp);
      }
    }
    Scripted::TearDown();
  }
  // Channel 1 the mask, 2 the elevations, 3 and 4 for the results, all
  // from the oracle's files in the folder.
  std::string MakeFile(int w, int h) {
    IDBRegister();
    const std::string path = dir.file("flow.zyq");
    // One byte channel and three real ones, in that order: the mask goes through the byte call
    // into channel 1, and channels 2 to 4 go through the real calls.
    FILE* fp = IDBCreate(path.c_str(), w, h, 1, 0, 0, 3, "BAND");
    EXPECT_NE(fp, nullptr) << IMPErrString();
    ProjInfo_t proj{};
    // Pixels are 30 metres square with north up. The top edge lies at h * 30, so the bottom edge
    // falls on 0: 90 lines start at 2700.
    Geosys2ProjInfo2(&proj, "METRE", 0, h * 30.0, 30, -30, 0, 0);
    GDBProjectionIO(fp, 1, &proj);
    std::string mask = ReadFile(dir.file("mask.u8"));
    std::vector<float> dem = Floats(ReadFile(dir.file("dem.f32")));
    const int maskChannel = 1, demChannel = 2;
    // Without the oracle's output both buffers are empty and nothing is written, which is how the
    // 6 by 5 file of the refusal test is made. The check also keeps the writes from reading past a
    // buffer of another size.
    if (mask.size() == static_cast<size_t>(w * h) && dem.size() == mask.size()) {
      GDBByteChanIO(fp, 1, 0, 0, w, h, reinterpret_cast<uint8_t*>(&mask[0]), w, h, 1, &maskChannel);
      GDBRealChanIO(fp, 1, 0, 0, w, h, dem.data(), w, h, 1, &demChannel);
    }
    GDBClose(fp);
    return path;
  }
  TempDir dir;
};

bool HaveGdalNumpy() {
  int status = 0;
  // A failed import makes python exit with a non-zero status; its traceback is discarded.
  CommandOutput("/usr/bin/python3 -c 'import numpy, osgeo.gdal' 2>/dev/null", &status);
  return status == 0;
}

}  // namespace

TEST_F(RasterModel, FlowAccumulationOfElevTifFromAScript) {
  const std::string tif = ZYQ_TERRA_DIR "/elev.tif";
  if (!HaveGdalNumpy()) GTEST_SKIP() << "numpy and python3-gdal are not installed";
  if (ReadFile(tif).empty()) GTEST_SKIP() << tif << " was not fetched (tools/install-deps.sh test)";
  const std::string here = __FILE__;
  const std::string oracle = here.substr(0, here.rfind('/')) + "/../base/raster/d8_oracle.py";
  // The oracle has to run before MakeFile, which reads the mask and elevations it leaves in the
  // folder. Its printed size must match the w and h below.
  ASSERT_EQ("95 90\n", CommandOutput("/usr/bin/python3 " + ShellWord(oracle) + " " + ShellWord(tif) + " " +
                                     ShellWord(dir.path())));
  const int w = 95, h = 90;
  const std::string path = MakeFile(w, h);
  const std::vector<float> directions = Floats(ReadFile(dir.file("directions.f32")));
  const std::vector<float> accumulation = Floats(ReadFile(dir.file("accumulation.f32")));
  int ends = 0;
  // Counts the cells the oracle marks with direction 8; the script's CreateFlowDirectionRaster
  // must return the same number.
  for (float d : directions) ends += d == 8;

  std::string error;
  EXPECT_EQ("0 " + std::to_string(ends),
            Printed("LOCAL f\nf = DBOpen(\"" + path +
                        "\", \"r+\")\n"
                        "PRINTF \"%g %g\", SumRasterDirectionaly(f, 2, 3, 1), CreateFlowDirectionRaster(f, 2, 4, 1)\n"
                        "CALL DBClose(f)\n",
                    &error));
  EXPECT_EQ("", error);

  // Reopened after the script's DBClose, so the comparison sees what reached the file.
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  std::vector<float> sums(static_cast<size_t>(w) * h), dirs(sums.size());
  const int sumChannel = 3, directionChannel = 4;
  GDBRealChanIO(fp, 0, 0, 0, w, h, sums.data(), w, h, 1, &sumChannel);
  GDBRealChanIO(fp, 0, 0, 0, w, h, dirs.data(), w, h, 1, &directionChannel);
  GDBClose(fp);
  for (size_t i = 0; i < sums.size(); ++i) {
    ASSERT_EQ(accumulation[i], sums[i]) << "pixel " << i % w << ", line " << i / w;
    if (directions[i] >= 0) ASSERT_EQ(directions[i], dirs[i]) << "pixel " << i % w << ", line " << i / w;
  }
}

TEST_F(RasterModel, ReadOnlyFilesAndMissingChannelsAreRefused) {
  const std::string path = MakeFile(6, 5);
  // The file has four channels, so 9 as the output and 5 as the last argument are both out of
  // range.
  const Case cases[] = {
      {"LOCAL f\nf = DBOpen(\""
       "%s"
       "\", \"r\")\nPRINTF \"%g\", SumRasterDirectionaly(f, 2, 3)",
       "", "SumRasterDirectionaly() needs a file open for writing."},
      {"LOCAL f\nf = DBOpen(\""
       "%s"
       "\", \"r+\")\nPRINTF \"%g\", CreateFlowDirectionRaster(f, 2, 9)",
       "", "Invalid Channel Number"},
      {"LOCAL f\nf = DBOpen(\""
       "%s"
       "\", \"r+\")\nPRINTF \"%g\", SumRasterDirectionaly(f, 2, 3, 5)",
       "", "Invalid Channel Number"},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    // Only the path placeholder is replaced; the "%g" stays for the script's own PRINTF.
    text.replace(text.find("%s"), 2, path);
    std::string error;
    EXPECT_EQ(c.printed, Printed(text + "\nCALL DBClose(f)\n", &error)) << c.text;
    EXPECT_NE(std::string::npos, error.find(c.error)) << error;
  }
}

}  // namespace vornraster_test
