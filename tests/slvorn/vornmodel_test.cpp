// MODEL blocks over raster files: the tiles they step through, the files
// they open and close, and the pixels their statements compute, checked
// against numpy on the same file read through python3-gdal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/envi/envi.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "slvorn/vorndb.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornmodel.h"
#include "slvorn/vornsession.h"
#include "slvorn/vornsymbols.h"
#include "testsupport.h"
#include "vornrun.h"

namespace vornmodel_test {

namespace {

// The fixture gives each test its own directory and two raster formats. Native writes a file and
// closes it, Run puts a script through a MODEL block on it, and Channel opens the file afresh to
// see what was stored. A test must therefore let the model or its own handle close the file before
// it calls Channel.
struct Model : vorntest::Scripted {
  void SetUp() override {
    Scripted::SetUp();
    // Both formats have to be registered before a test creates or opens a file.
    IDBRegister();
    NVIRegister();
  }
  void TearDown() override {
    // A test may stop with a model still open or a default database set. Both are undone before
    // the base class shuts down, so the next test starts from neither.
    VORNEndModel();
    VORNSetDefaultDatabase(-1);
    Scripted::TearDown();
  }

  // A native file of 32-bit real channels, channel c pixel i = f(c, i).
  template <class F>
  std::string Native(const std::string& name, int width, int height, int channels, F f) {
    const std::string path = dir.file(name);
    // The four counts are channels per pixel type, and the last one is for 32-bit reals. EXPECT is
    // used because a gtest ASSERT cannot return from a function that has a value to return.
    FILE* fp = IDBCreate(path.c_str(), width, height, 0, 0, 0, channels, "BAND");
    EXPECT_NE(fp, nullptr) << IMPErrString();
    // The cast comes before the product, so the multiplication is done in size_t and not in int.
    std::vector<float> pixels(static_cast<size_t>(width) * height);
    for (int c = 1; c <= channels; ++c) {
      // Channels count from 1, but pixels count from 0 and run along the rows: in a raster 5 wide,
      // i = 7 is the third pixel of the second row.
      for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = f(c, static_cast<int>(i));
      // The second argument chooses the direction, 1 to write and 0 to read, and the last two are
      // a channel count and list, here one channel.
      GDBRealChanIO(fp, 1, 0, 0, width, height, pixels.data(), width, height, 1, &c);
    }
    // Closed before the path is handed out, so that a model opening it by name finds the pixels in
    // the file.
    GDBClose(fp);
    return path;
  }
  std::vector<float> Channel(const std::string& path, int channel, int width, int height) {
    std::vector<float> pixels(static_cast<size_t>(width) * height);
    FILE* fp = GDBOpen(path.c_str(), "r");
    EXPECT_NE(fp, nullptr);
    GDBRealChanIO(fp, 0, 0, 0, width, height, pixels.data(), width, height, 1, &channel);
    GDBClose(fp);
    return pixels;
  }
  std::string Run(const std::string& text, std::string* error) { return Printed(text, error); }

  // Members are destroyed after TearDown has run, so the directory outlives any file a model still
  // held open.
  TempDir dir;
};

// The lines of every tile a block runs over, and where the tile lies.
TEST_F(Model, TilesHoldAboutSevenThousandPixelsAndOverSetsTheWindow) {
  struct Case {
    int width, height;
    const char* over;
    const char* printed;
  } cases[] = {
      {1000, 20, "", "1-1000 1-7;1-1000 8-14;1-1000 15-20;"},
      {8000, 3, "", "1-8000 1-1;1-8000 2-2;1-8000 3-3;"},
      {100, 140, "", "1-100 1-70;1-100 71-140;"},
      {300, 200, " OVER 10, 20, 100, 50", "11-110 21-70;"},
  };
  for (const Case& c : cases) {
    const std::string path = Native("t.zyq", c.width, c.height, 1, [](int, int) { return 0.0f; });
    std::string error;
    // The block's statements run once per tile, so a PRINTF inside it writes out the sequence of
    // tiles.
    const std::string text = std::string("MODEL ON \"") + path + "\"" + c.over +
                             "\nPRINTF \"%d-%d %d-%d;\", @xmin, @xmax, @ymin, @ymax\nENDMODEL\n";
    EXPECT_EQ(Run(text, &error), c.printed) << c.width << " x " << c.height << c.over;
    EXPECT_EQ(error, "");
    // The next case creates a file of the same name with another size.
    std::remove(path.c_str());
  }
}

// A model variable is made again, quietly, for the shorter last tile.
TEST_F(Model, AModelVariableFollowsTheTileSize) {
  const std::string path = Native("v.zyq", 1000, 20, 1, [](int, int) { return 0.0f; });
  std::string error;
  // The 20 lines fall into tiles of 7, 7 and 6, so the buffer of t no longer fits when the third
  // tile begins.
  EXPECT_EQ(Run("MODEL ON \"" + path + "\"\nLOCAL MVAR t\nt = @y\n%1 = t\nENDMODEL\n", &error), "");
  EXPECT_EQ(error, "");
  const std::vector<float> rows = Channel(path, 1, 1000, 20);
  EXPECT_EQ(rows[6 * 1000], 7.0f);
  EXPECT_EQ(rows[19 * 1000 + 999], 20.0f);
}

TEST_F(Model, NestingFailsAndOnlyFilesOpenedByNameAreClosedAtTheEnd) {
  const std::string path = Native("n.zyq", 10, 10, 1, [](int, int) { return 1.0f; });
  std::string error;
  Run("MODEL ON \"" + path + "\"\nMODEL ON \"" + path + "\"\nENDMODEL\nENDMODEL\n", &error);
  EXPECT_NE(error.find("Nesting MODEL's illegal"), std::string::npos) << error;
  // The refused inner MODEL must also end the outer one, or the scripts that follow would be taken
  // as nested.
  EXPECT_FALSE(VORNModelActive());

  // By name: the model's own, gone from the script files afterwards.
  Run("MODEL ON \"" + path + "\"\n%1 = 2\nENDMODEL\n", &error);
  EXPECT_EQ(error, "");
  // The lookup is made through a hand-built node, the form in which the interpreter passes a file
  // argument. A null result means no registered script file has this path any more.
  VORNNode name = {};
  name.kind = VORN_STRING;
  name.value.text = const_cast<char*>(path.c_str());
  EXPECT_EQ(EvalFileSpecifier(&name, 0), nullptr);
  EXPECT_EQ(Channel(path, 1, 10, 10)[55], 2.0f);

  // By number: the caller's, still open.
  FILE* fp = GDBOpen(path.c_str(), "r+");
  // The script can name the file by this number because the handle was registered. The handle
  // stays the test's own to unregister and close.
  const int number = RegisterScriptFile(fp);
  Run("MODEL ON " + std::to_string(number) + "\n%1 = 3\nENDMODEL\n", &error);
  EXPECT_EQ(error, "");
  VORNNode byNumber = {};
  byNumber.kind = VORN_NUMBER;
  byNumber.value.number = number;
  EXPECT_EQ(EvalFileSpecifier(&byNumber, 0), fp);
  // Unregistered before it is closed, so the table never holds a closed handle.
  UnregisterScriptFile(fp);
  GDBClose(fp);
  EXPECT_EQ(Channel(path, 1, 10, 10)[0], 3.0f);

  Run("MODEL ON \"" + dir.file("none.zyq") + "\"\n%1 = 3\nENDMODEL\n", &error);
  EXPECT_NE(error.find("Unable to open file:"), std::string::npos) << error;
}

// The arithmetic of whole tiles against numpy on the file as GDAL reads
// it: the hard pixels are zeros, negatives and fractions.
TEST_F(Model, ArithmeticAgreesWithNumpyOnTheSameFile) {
  // At 97 columns a tile has about 72 lines, so 150 lines take several tiles and the last one is
  // short.
  const int width = 97, height = 150;
  const std::string path = dir.file("calc");
  {
    // The path has no extension. The model opens the same data through the .hdr name, while GDAL
    // is given the bare path.
    FILE* fp = GDBCreate(NVI_FORMAT, path.c_str(), width, height, 3, 4, "");
    ASSERT_NE(fp, nullptr) << IMPErrString();
    std::vector<float> pixels(static_cast<size_t>(width) * height);
    // A fixed seed gives the same pixels on every run, and unsigned arithmetic wraps without
    // undefined behaviour.
    unsigned seed = 262;
    for (int c = 1; c <= 2; ++c) {
      for (float& v : pixels) {
        seed = seed * 1103515245u + 12345u;
        // r lies between -20 and 20. Multiples of 7 become 0, so zero divisors do occur, and the
        // others become quarters, such as 5 to 1.25, which a float holds exactly.
        const int r = static_cast<int>((seed >> 16) % 41) - 20;
        v = r % 7 == 0 ? 0.0f : static_cast<float>(r) / 4.0f;
      }
      GDBRealChanIO(fp, 1, 0, 0, width, height, pixels.data(), width, height, 1, &c);
    }
    GDBClose(fp);
  }
  struct Case {
    const char* expression;
    // Python that leaves the expected pixels in r. A division by zero is 0 in the model, so
    // np.where puts 0 there, and the inner np.where keeps numpy itself from dividing by zero.
    const char* numpy;
  } cases[] = {
      {"(%1 - %2) / (%1 + %2 + 1)", "d = a - b; e = a + b + 1; r = np.where(e == 0, 0, d / np.where(e == 0, 1, e))"},
      {"%1 / %2", "r = np.where(b == 0, 0, a / np.where(b == 0, 1, b))"},
      {"%1 ^ 3", "r = a.astype(np.float64) ** 3"},
      {"%1 * 2 + %2 * 0.5 - 1", "r = a * 2 + b * np.float32(0.5) - 1"},
  };
  for (const Case& c : cases) {
    std::string error;
    Run(std::string("MODEL ON \"") + path + ".hdr\"\n%3 = " + c.expression + "\nENDMODEL\n", &error);
    EXPECT_EQ(error, "") << c.expression;
    // The tolerance is 1e-5 of the expected value, or 1e-5 outright where that value is below 1 in
    // magnitude. The shape is printed too, rows first, so a file of the wrong size fails as well.
    const std::string script = std::string("import numpy as np\nd = gdal.Open('") + path +
                               "')\n"
                               "a = d.GetRasterBand(1).ReadAsArray().astype(np.float32)\n"
                               "b = d.GetRasterBand(2).ReadAsArray().astype(np.float32)\n"
                               "got = d.GetRasterBand(3).ReadAsArray()\n" +
                               c.numpy +
                               "\nr = r.astype(np.float32)\n"
                               "bad = np.count_nonzero(np.abs(got - r) > 1e-5 * np.maximum(1, np.abs(r)))\n"
                               "print('bad', bad, got.shape)\n";
    EXPECT_EQ(GdalPython(dir, script), "bad 0 (150, 97)\n") << c.expression;
  }
}

// A root of a negative pixel is 0 and the tile's operation reports it
// once; the statement it was part of stops there.
TEST_F(Model, ARootOfNegativePixelsIsZeroWithError613) {
  // Builds an operand as the evaluator sees it: a channel buffer node with a pixel count and a
  // calloc block of floats. The test frees just the result of an operation, not the operands it
  // passed in.
  auto tile = [](std::vector<float> pixels) {
    VORNNode* v = NewNode(VORN_CHANNEL_BUFFER, VT_FLOAT);
    v->value.pointer.count = static_cast<intptr_t>(pixels.size());
    v->value.pointer.address = std::calloc(pixels.size(), sizeof(float));
    std::copy(pixels.begin(), pixels.end(), static_cast<float*>(v->value.pointer.address));
    return v;
  };
  VORNSetErrorState(0);
  // With exponent 0.5 the pixels -4, 4, 0 and 9 give 0, 2, 0 and 3. The bad pixel does not spoil
  // its neighbours.
  VORNNode* root = EvalModelOperation('^', tile({-4, 4, 0, 9}), tile({0.5f, 0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(VORNLastErrorNumber(VORNCurrentSession()), 613);
  const float* r = static_cast<const float*>(root->value.pointer.address);
  EXPECT_EQ((std::vector<float>(r, r + 4)), (std::vector<float>{0, 2, 0, 3}));
  FreeValueNode(root);
  // The 613 from above is still set and would hide whether the next operation raises an error.
  VORNSetErrorState(0);
  // A negative base is no error in itself: with the whole exponent 3, -2 gives -8.
  VORNNode* cube = EvalModelOperation('^', tile({-2, 3}), tile({3, 3}));
  EXPECT_EQ(VORNGetErrorState(), 0);
  const float* c = static_cast<const float*>(cube->value.pointer.address);
  EXPECT_EQ((std::vector<float>(c, c + 2)), (std::vector<float>{-8, 27}));
  FreeValueNode(cube);

  // Channel 1 holds -2, -1, 0 and 1. Two of its pixels have no real root, yet the message says at
  // least 1, since it does not give the count.
  const std::string path = Native("r.zyq", 4, 1, 2, [](int c, int i) { return c == 1 ? i - 2.0f : 7.0f; });
  std::string error;
  Run("MODEL ON \"" + path + "\"\n%2 = %1 ^ 0.5\nENDMODEL\n", &error);
  EXPECT_NE(error.find("Modelling operator '^' encountered at least 1 NAN (Not-a-Number) result."), std::string::npos)
      << error;
}

// A model value as the subscript of an array or a field reads, for every
// pixel, the element its value selects (values below 1 take the first);
// characters, structures and a subscript past the end are refused.
TEST_F(Model, AModelSubscriptReadsTheElementEachPixelSelects) {
  const std::string path = Native(
      "index.zyq", 6, 1, 2, [](int c, int i) { return c == 1 ? std::vector<float>{-3, 0, 1, 2.9f, 3, 2}[i] : 0; });
  const std::string on = "MODEL ON \"" + path + "\"\n";
  std::string defined;
  // Defined once, outside the loop, because the type outlives the script that defines it and
  // several cases below declare variables of it.
  Run("DEFINE STRUCTURE Scales\nFLOAT Factor(3)\nVertex Corner(2)\nENDDEFINE\n", &defined);
  ASSERT_EQ(defined, "");
  // Channel 1 holds -3, 0, 1, 2.9, 3 and 2. Subscripts are cut to whole numbers, so 2.9 selects
  // element 2, while -3 and 0 select element 1. In the BYTE case 255 * 2 gives 510: the product is
  // not held to the range of a byte. For an array of two, the pixel 3 is the one that is refused.
  struct Case {
    const char* declarations;
    const char* expression;
    std::vector<float> written;
    const char* error;
  } const cases[] = {
      {"LOCAL INTEGER t[3]\nt[1] = -10\nt[2] = 20\nt[3] = 30\n", "t[%1]", {-10, -10, -10, 20, 30, 20}, ""},
      {"LOCAL BYTE t[3]\nt[1] = 1\nt[2] = 2\nt[3] = 255\n", "t[%1] * 2", {2, 2, 2, 4, 510, 4}, ""},
      {"LOCAL DOUBLE t[3]\nt[1] = 0.5\nt[2] = 1.5\nt[3] = 2.5\n", "t[%1]", {0.5f, 0.5f, 0.5f, 1.5f, 2.5f, 1.5f}, ""},
      {"LOCAL INT16S t[3]\nt[1] = -1\nt[2] = -2\nt[3] = -3\n", "t[%1]", {-1, -1, -1, -2, -3, -2}, ""},
      {"LOCAL Scales S\nS.Factor(1) = 4\nS.Factor(2) = 5\nS.Factor(3) = 6\n", "S.Factor(%1)", {4, 4, 4, 5, 6, 5}, ""},
      {"LOCAL INTEGER t[2]\n", "t[%1]", {0, 0, 0, 0, 0, 0}, "Array subscript (3) larger than array max (2)."},
      {"LOCAL CHAR t[3]\n", "t[%1]", {0, 0, 0, 0, 0, 0}, "Illegal modelling type."},
      {"LOCAL Scales S\n", "S.Corner(%1).X", {0, 0, 0, 0, 0, 0}, "Use of non-terminal modelling subscript."},
  };
  for (const Case& c : cases) {
    std::string error;
    Run(std::string(c.declarations) + on + "%2 = " + c.expression + "\nENDMODEL\n", &error);
    // A refused case is judged by its message alone, and its written column is not compared.
    if (*c.error) {
      EXPECT_NE(error.find(c.error), std::string::npos) << c.expression << ": " << error;
      continue;
    }
    EXPECT_EQ(error, "") << c.expression;
    EXPECT_EQ(Channel(path, 2, 6, 1), c.written) << c.expression;
  }
}

// Windows, no-data, bitmaps, IF and the history, each on a small file.
TEST_F(Model, WindowsNoDataBitmapsAndIfWriteWhatThePixelsSay) {
  const int width = 5, height = 3;
  // Channel 1 reads as row and column: 1 to 5, then 11 to 15, then 21 to 25. Pixel 7 is 7 % 5 + 1
  // + 10 = 13.
  auto ramp = [](int c, int i) { return c == 1 ? static_cast<float>(i % 5 + 1 + 10 * (i / 5)) : 0.0f; };
  const std::string path = Native("w.zyq", width, height, 3, ramp);
  const std::string on = "MODEL ON \"" + path + "\"\n";
  std::string error;

  // The first window shifts each row right by one. Column 0 does not exist, so the edge pixel is
  // repeated and the row starts 1, 1, 2. The second reads column 6 - @x, which mirrors the row.
  Run(on + "%2 = %1[@x - 1, @y]\n%3 = %1[@dbx + 1 - @x, @y]\nENDMODEL\n", &error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(Channel(path, 2, width, height),
            (std::vector<float>{1, 1, 2, 3, 4, 11, 11, 12, 13, 14, 21, 21, 22, 23, 24}));
  EXPECT_EQ(Channel(path, 3, width, height),
            (std::vector<float>{5, 4, 3, 2, 1, 15, 14, 13, 12, 11, 25, 24, 23, 22, 21}));

  // The block form and the one-line form must pick a branch for each pixel, not for the tile.
  // Channel 2 is set to 0 first, so a pixel that neither branch wrote would stand out.
  for (const char* text : {"IF %1 > 12 THEN\n%2 = 1\nELSE\n%2 = 2\nENDIF\n", "IF %1 > 12 %2 = 1 ELSE %2 = 2\n"}) {
    Run(on + "%2 = 0\n" + text + "ENDMODEL\n", &error);
    EXPECT_EQ(error, "") << text;
    EXPECT_EQ(Channel(path, 2, width, height), (std::vector<float>{2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1}))
        << text;
  }

  // Channel 1 pixel 0 is set to 0, the no-data value.
  {
    FILE* fp = GDBOpen(path.c_str(), "r+");
    float zero = 0;
    int one = 1;
    GDBRealChanIO(fp, 1, 0, 0, 1, 1, &zero, 1, 1, 1, &one);
    GDBSetMetaDataEntry(fp, GDB_LAYERTYPE_IMAGE, 1, "NO_DATA_VALUE", "0");
    GDBClose(fp);
  }
  // The setting outlasts a script, so the former value is kept and put back right after the run.
  const int former = VORNSetModelNoData(1);
  Run(on + "%3 = %1 + 5\nENDMODEL\n", &error);
  VORNSetModelNoData(former);
  EXPECT_EQ(error, "");
  const std::vector<float> shifted = Channel(path, 3, width, height);
  // With no-data on, pixel 0 stays 0 instead of becoming 5, while its neighbour is 2 + 5 = 7. The
  // run after it, with the setting restored, gives 5 for the same pixel.
  EXPECT_EQ(shifted[0], 0.0f);
  EXPECT_EQ(shifted[1], 7.0f);
  Run(on + "%3 = %1 + 5\nENDMODEL\n", &error);
  EXPECT_EQ(Channel(path, 3, width, height)[0], 5.0f);
  // Writing the channel keeps its metadata.
  Run(on + "%1 = %1\nENDMODEL\n", &error);
  {
    FILE* fp = GDBOpen(path.c_str(), "r");
    const char* kept = GDBFetchMetaDataEntry(fp, GDB_LAYERTYPE_IMAGE, 1, "NO_DATA_VALUE");
    // Compared while the file is open, so the check does not depend on the string outliving the
    // handle.
    EXPECT_STREQ(kept ? kept : "(none)", "0");
    GDBClose(fp);
  }

  // Bits: above 0.001 in magnitude is set.
  {
    FILE* fp = GDBOpen(path.c_str(), "r+");
    const int segment = IDBGDBSegCreate(fp, "MASK", "", 101);
    GDBClose(fp);
    ASSERT_GT(segment, 0);
    // Column 1 gives 0.0005, below the limit, and column 2 gives -0.4995, which is set although it
    // is negative.
    Run(on + "%%" + std::to_string(segment) + " = (@x - 1) * -0.5 + 0.0005\nENDMODEL\n", &error);
    EXPECT_EQ(error, "");
    fp = GDBOpen(path.c_str(), "r");
    // Fifteen pixels fit in two bytes because rows follow each other without padding, first pixel
    // in the highest bit. The last bit is unused and stays 0.
    uint8_t bits[2] = {};
    GDBBitmapIO(fp, 0, segment, 0, 0, width, height, bits, width, height);
    GDBClose(fp);
    // 01111 01111 01111: the first pixel of each row clear.
    EXPECT_EQ(bits[0], 0x7b);
    EXPECT_EQ(bits[1], 0xde);
    Run(on + "%3 = %%" + std::to_string(segment) + "\nENDMODEL\n", &error);
    EXPECT_EQ(Channel(path, 3, width, height), (std::vector<float>{0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1}));
  }

  // A model variable carries a tile's pixels from statement to statement.
  Run(on + "LOCAL MVAR t\nt = %1 * 2\nIF %1 > 12 THEN\nt = 0\nENDIF\n%3 = t + 1\nENDMODEL\n", &error);
  EXPECT_EQ(error, "");
  // Pixel 0 was set to 0 above, so it gives 0 * 2 + 1 = 1. Pixel 5 is 11 and gives 23, and from 13
  // on the IF has cleared t, which leaves 1.
  EXPECT_EQ(Channel(path, 3, width, height), (std::vector<float>{1, 5, 7, 9, 11, 23, 25, 1, 1, 1, 1, 1, 1, 1, 1}));
  Run("LOCAL MVAR t\n", &error);
  EXPECT_NE(error.find("Use of MODEL variable illegal outside model."), std::string::npos) << error;

  Run(on + "%9 = 1\nENDMODEL\n", &error);
  EXPECT_NE(error.find("Channel does not exist"), std::string::npos) << error;
  // The file of the last model must not linger as the default database, so a channel used outside
  // a block finds none.
  Run("%1 = 1\n", &error);
  EXPECT_NE(error.find("No default database file"), std::string::npos) << error;
}

TEST_F(Model, TheSameProcedureRunTwiceLeavesOneHistoryRecord) {
  const std::string path = Native("h.zyq", 4, 4, 1, [](int, int i) { return static_cast<float>(i); });
  const std::string procedure = dir.file("twice.vrn");
  WriteFile(procedure, "MODEL ON \"" + path + "\"\n%1 = %1 + 1\nENDMODEL\n");
  std::string error;
  for (int run = 0; run < 2; ++run) {
    // The procedure is loaded anew each time, so the repeat has to be recognised from the history
    // in the file.
    Run("LOAD \"" + procedure + "\"\nCALL twice\n", &error);
    EXPECT_EQ(error, "");
  }
  FILE* fp = GDBOpen(path.c_str(), "r");
  int models = 0;
  for (int line = 1; line <= 8; ++line) {
    // Cleared for each line, so text from the previous record cannot be counted again.
    char record[96] = {};
    IDBChanReadHis(fp, 1, line, record);
    if (std::string(record).find("Model - ") != std::string::npos) ++models;
  }
  GDBClose(fp);
  EXPECT_EQ(models, 1);
  // Pixel 3 went from 3 to 5, which shows that both runs computed although one record remains.
  EXPECT_EQ(Channel(path, 1, 4, 4)[3], 5.0f);
}

}  // namespace

}  // namespace vornmodel_test
