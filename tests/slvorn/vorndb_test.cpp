// The DB intrinsics as scripts call them: files opened and created,
// lines and windows moved through script arrays, tables and arrays kept
// in segments, and the default database that models fall back on.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/checksums.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/shp/shp.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_segdata.h"
#include "base/low/imperror.h"
#include "slvorn/vorndb.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornmodel.h"
#include "testsupport.h"
#include "vornrun.h"

namespace vorndb_test {

namespace {

struct DB : vorntest::Scripted {
  void SetUp() override {
    Scripted::SetUp();
    // Both formats are registered before a file is opened: most tests use the first, and the
    // vector hash test reads a shapefile.
    IDBRegister();
    SHPRegister();
    path = dir.file("db.zyq");
    FILE* fp = IDBCreate(path.c_str(), 20, 10, 0, 0, 0, 3, "BAND");
    ASSERT_NE(fp, nullptr) << IMPErrString();
    std::vector<float> pixels(200);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<float>(i);
    // The second argument is 1 to write and 0 to read. All three channels get the same values, so
    // a test cannot tell from a value alone which channel it came from.
    for (int c = 1; c <= 3; ++c) GDBRealChanIO(fp, 1, 0, 0, 20, 10, pixels.data(), 20, 10, 1, &c);
    // Closed here so that the scripts work on a handle they open themselves.
    GDBClose(fp);
  }
  void TearDown() override {
    // The model and the default database refer to files the scripts opened, so both are dropped
    // before those files are closed. The base fixture is taken down last.
    VORNEndModel();
    VORNSetDefaultDatabase(-1);
    vorntest::CloseScriptFiles();
    Scripted::TearDown();
  }
  // What the script printed after opening the fixture as f, and the
  // error it ended with.
  std::string Opened(const std::string& body, std::string* error, const char* mode = "r+") {
    // The body can use f at once. With the default mode it may also write, and a body that fails
    // leaves its message in error.
    return Printed("LOCAL f\nf = DBOpen(\"" + path + "\", \"" + mode + "\")\n" + body + "\n", error);
  }
  // A script run on the open fixture, what it printed and a part of its
  // error text ("" for none).
  struct Step {
    const char* body;
    const char* printed;
    const char* error;
  };
  TempDir dir;
  std::string path;
};

TEST_F(DB, LinesAndWindowsCheckTheirArgumentsBeforeMovingPixels) {
  const Step cases[] = {
      {"LOCAL FLOAT line[20]\nCALL DBReadLine(f, 2, 3, 0, 20, line)\nPRINTF \"%g %g\", line[1], line[20]", "60 79", ""},
      {"LOCAL FLOAT line[20]\nline[1] = 7\nCALL DBReadLine(f, 1, 0, 10, 0, line)\nPRINTF \"%g\", line[1]", "7", ""},
      {"LOCAL DOUBLE line[20]\nCALL DBReadLine(f, 1, 0, 0, 20, line)", "", "Illegal buffer type"},
      {"LOCAL FLOAT line[19]\nCALL DBReadLine(f, 1, 0, 0, 20, line)", "",
       "Buffer not large enough to hold request number of pixels."},
      {"LOCAL FLOAT line[20]\nCALL DBReadLine(f, 4, 0, 0, 20, line)", "", "Invalid Channel Number"},
      {"LOCAL FLOAT line[20]\nCALL DBReadLine(f, 1, 10, 0, 20, line)", "", "Illegal scanline offset value."},
      {"LOCAL FLOAT line[20]\nCALL DBReadLine(f, 1, 0, 5, 16, line)", "", "Illegal number of pixels."},
      {"LOCAL INTEGER chans[3]\nLOCAL FLOAT win[300]\nchans[1] = 1\nchans[2] = 2\nchans[3] = 3\n"
       "CALL DBReadWindow(f, 0, 0, 10, 10, 3, chans, win, \"PIXEL\")\nPRINTF \"%g %g\", win[4], win[300]",
       "1 189", ""},
      {"LOCAL INTEGER chans[3]\nLOCAL FLOAT win[300]\nchans[1] = 1\nchans[2] = 2\nchans[3] = 3\n"
       "CALL DBReadWindow(f, 0, 0, 10, 10, 3, chans, win, \"CHANNEL\")\nPRINTF \"%g %g\", win[101], win[300]",
       "0 189", ""},
      {"LOCAL INTEGER chans[3]\nLOCAL FLOAT win[299]\nchans[1] = 1\nchans[2] = 2\nchans[3] = 3\n"
       "CALL DBReadWindow(f, 0, 0, 10, 10, 3, chans, win, \"PIXEL\")",
       "", "Buffer not large enough to hold request number of pixels."},
      {"LOCAL INTEGER chans[2]\nLOCAL FLOAT win[300]\nchans[1] = 1\nchans[2] = 2\n"
       "CALL DBReadWindow(f, 0, 0, 10, 10, 3, chans, win, \"PIXEL\")",
       "", "Invalid Channel Number"},
      {"LOCAL FLOAT line[20]\nline[3] = 42\nCALL DBWriteLine(f, 2, 9, 0, 20, line)\nCALL DBReadLine(f, 2, 9, 0, 20, "
       "line)\nPRINTF \"%g\", line[3]",
       "42", ""},
  };
  for (const Step& c : cases) {
    std::string error;
    // The output is compared for failing rows too, which shows that nothing was printed before the
    // error.
    EXPECT_EQ(Opened(c.body, &error), c.printed) << c.body;
    // A row's error is only a part of the message. An empty one demands that there was no error at
    // all.
    if (*c.error)
      EXPECT_NE(error.find(c.error), std::string::npos) << c.body << "\n" << error;
    else
      EXPECT_EQ(error, "") << c.body;
  }
}

TEST_F(DB, OpenCreateAndCloseKeepTheDefaultDatabase) {
  std::string error;
  // "W" is an update: the write of the line lands.
  const std::string number = Opened(
      "LOCAL FLOAT line[20]\nline[1] = 5\nCALL DBWriteLine(f, 1, 0, 0, 20, line)\nPRINTF \"%d\", f", &error, "W");
  // Opening a file makes it the default database, so the number printed for f has to be the same.
  EXPECT_EQ(number, std::to_string(VORNDefaultDatabase()));
  EXPECT_EQ(error, "");
  // A second, read-only handle looks at the file itself, so the value is not taken from the
  // script's own handle.
  FILE* fp = GDBOpen(path.c_str(), "r");
  float first = 0;
  int one = 1;
  GDBRealChanIO(fp, 0, 0, 0, 1, 1, &first, 1, 1, 1, &one);
  GDBClose(fp);
  EXPECT_EQ(first, 5.0f);

  // Remembered for two uses: a failed open must not change it, and it is the handle closed further
  // down.
  const int before = VORNDefaultDatabase();
  // The error ends the script before its PRINTF, hence the empty output.
  EXPECT_EQ(Printed("LOCAL g\ng = DBOpen(\"" + path + "\", \"a\")\nPRINTF \"%d\", g\n", &error), "");
  EXPECT_NE(error.find("Illegal DBOpen() access string."), std::string::npos) << error;
  EXPECT_EQ(VORNDefaultDatabase(), before);

  // A model without a file runs on the default database; closing it
  // leaves none.
  EXPECT_EQ(Printed("%1 = 9\nPRINTF \"%g\", %1[1, 1]\n", &error), "9");
  EXPECT_EQ(error, "");
  // The number stands in for f, which was local to the earlier script.
  Printed("CALL DBClose(" + std::to_string(before) + ")\n", &error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(VORNDefaultDatabase(), -1);
  // The model line that worked above now has no file to run on.
  Printed("%1 = 9\n", &error);
  EXPECT_NE(error.find("No default database file"), std::string::npos) << error;

  // The type names are accepted in lower case, and the channel type is reported back in capitals.
  // Pixels, lines and channels are given different sizes so that a mix-up would show.
  const std::string made = dir.file("made.zyq");
  EXPECT_EQ(Printed("LOCAL n\nn = DBCreate(\"" + made + "\", \"zyq\", 4, 3, 2, \"16u\")\nPRINTF \"%d %d %d %s\", " +
                        "DBPixels(n), DBLines(n), DBChannels(n), DBChanType(n, 2)\n",
                    &error),
            "4 3 2 16U");
  EXPECT_EQ(error, "");
  // An unknown file type and an unknown channel type are refused with different messages, so each
  // call has just one wrong argument.
  Printed("LOCAL n\nn = DBCreate(\"" + dir.file("x.zyq") + "\", \"nope\", 4, 3, 2, \"8U\")\n", &error);
  EXPECT_NE(error.find("File Type ``nope'' not recognised."), std::string::npos) << error;
  Printed("LOCAL n\nn = DBCreate(\"" + dir.file("y.zyq") + "\", \"ZYQ\", 4, 3, 2, \"64R\")\n", &error);
  EXPECT_NE(error.find("Illegal data type (64R) in DBCreate()."), std::string::npos) << error;
}

TEST_F(DB, TablesAndArraysLiveInSegmentsOfTheirType) {
  std::string error;
  // A new LUT is "NONAME"; a segment that is no LUT is refused.
  const std::string lut = "LOCAL BYTE lut[256]\nlut[1] = 3\nlut[256] = 250\nPRINTF \"%d\", DBWriteLUT(f, 0, lut)";
  // Segment 0 asks for a new segment, and the script prints the number it was given.
  const std::string number = Opened(lut, &error);
  EXPECT_EQ(error, "");
  // Text that is no number turns into 0, so the assertion below also catches a script that printed
  // nothing.
  const int segment = std::atoi(number.c_str());
  ASSERT_GT(segment, 0) << number;
  // The table is read back through the library rather than a script, so an error shared by the
  // script's reader and writer could not hide.
  FILE* fp = GDBOpen(path.c_str(), "r");
  char state[8] = {}, name[16] = {};
  int type = 0, start = 0, size = 0;
  IDBSegInfo(fp, segment, state, &type, name, &start, &size);
  uint8_t table[256] = {};
  GDBLutIO(fp, 0, segment, table);
  GDBClose(fp);
  // Only the first six characters are compared, so whatever follows the name in its field does not
  // matter.
  EXPECT_EQ(std::string(name).substr(0, 6), "NONAME");
  EXPECT_EQ(type, 170);
  // Script arrays count from 1 and C arrays from 0: lut[1] is table[0] and lut[256] is table[255].
  EXPECT_EQ(table[0], 3);
  EXPECT_EQ(table[255], 250);

  // Each call of Opened runs a new script, so the table has to come from the file and not from a
  // variable left behind.
  EXPECT_EQ(Opened("LOCAL BYTE lut[256]\nCALL DBReadLUT(f, " + number + ", lut)\nPRINTF \"%d\", lut[256]", &error),
            "250");
  EXPECT_EQ(error, "");
  // A number other than 0 has to name a segment that exists, and 7 does not.
  Opened("LOCAL BYTE lut[256]\nCALL DBWriteLUT(f, 7, lut)", &error);
  EXPECT_NE(error.find("Invalid Segment Number"), std::string::npos) << error;
  fp = GDBOpen(path.c_str(), "r");
  // The refused write must not have created the segment on its way to the error.
  EXPECT_EQ(GDBSegExist(fp, 170, 7), 0);
  GDBClose(fp);

  // A colour table takes three times 256 bytes, which makes 768.
  Opened("LOCAL BYTE pct[768]\nCALL DBWritePCT(f, 0, pct)", &error);
  EXPECT_EQ(error, "");
  // One byte short of a full table. DBNextSeg finds the segment written just above, so the two
  // scripts have to stay in this order.
  Opened("LOCAL BYTE pct[767]\nCALL DBReadPCT(f, DBNextSeg(f, \"PCT\", 0), pct)", &error);
  EXPECT_NE(error.find("Buffer not large enough to hold a look-up table."), std::string::npos) << error;

  // The count is checked against the array's length, so asking for 12 elements of a 10-element
  // array is refused.
  Opened("LOCAL DOUBLE a[10]\nCALL DBWriteArray(f, 0, a, 12)", &error);
  EXPECT_NE(error.find("Passed buffer too small (10) to hold the\nindicated number of array elements (12)."),
            std::string::npos)
      << error;
  // Without a count the whole array is written. The second element is never set and is expected
  // back as 0.
  const std::string array = Opened(
      "LOCAL s\nLOCAL DOUBLE a[3]\na[1] = 1.5\na[3] = -2\ns = DBWriteArray(f, 0, a)\nCALL DBReadArray(f, s)\n"
      "PRINTF \"%d\", s",
      &error);
  EXPECT_EQ(error, "");
  fp = GDBOpen(path.c_str(), "r");
  int dimensionCount = 0, dimensions[8] = {};
  double* values = nullptr;
  // Called with a null pointer, the read allocates the values itself. The test owns them and frees
  // them below.
  IDBArrayIO(fp, 0, std::atoi(array.c_str()), &dimensionCount, dimensions, &values);
  GDBClose(fp);
  // The number of dimensions and the length are checked before three values are read through the
  // pointer.
  ASSERT_EQ(dimensionCount, 1);
  ASSERT_EQ(dimensions[0], 3);
  EXPECT_EQ((std::vector<double>(values, values + 3)), (std::vector<double>{1.5, 0, -2}));
  std::free(values);

  // The fixture is an image file and not a display, so the call is refused whatever the event
  // holds.
  Opened("LOCAL DBMouseEvent e\nCALL DBMouseEventRead(f, e)", &error);
  EXPECT_NE(error.find("DBMouseEventRead() can only be invoked on video displays."), std::string::npos) << error;
}

// The lines of a MetaData object as a script prints them.
TEST_F(DB, MetaDataSetReplacesTheFirstLineOfAKeyAndRemoveMatchesPatterns) {
  // Keys match without regard to case: setting "a" replaces the first "A" line and brings its own
  // spelling, while the line made by Add stays. Fetch then gives 3 and FetchNext gives 2, printed
  // together as 32. "A*" removes both A and AB. A name that is no field of the object, such as
  // Colour, is kept as a key.
  const Case cases[] = {
      {"LOCAL MetaData m\nCALL m.Set(\"A\", \"1\")\nCALL m.Set(\"B\", \"2\")\nPRINT m.Data___\n", "A: 1\nB: 2\n", ""},
      {"LOCAL MetaData m\nCALL m.Set(\"A\", \"1\")\nCALL m.Add(\"A\", \"2\")\nCALL m.Set(\"a\", \"3\")\n"
       "PRINT m.Data___\nPRINT m.Fetch(\"A\"), m.FetchNext(\"A\")\n",
       "a: 3\nA: 2\n32\n", ""},
      {"LOCAL MetaData m\nCALL m.Set(\"A\", \"1\")\nCALL m.Set(\"AB\", \"2\")\nCALL m.Set(\"C\", \"3\")\n"
       "CALL m.Remove(\"A*\")\nPRINT m.Data___\nCALL m.Remove(\"*\")\nPRINT \"[\", m.Data___, \"]\"\n",
       "C: 3\n[]\n", ""},
      {"LOCAL MetaData m\nm.Colour = \"red\"\nPRINT m.Colour, \"|\", m.Fetch(\"Colour\")\n", "red|red\n", ""},
  };
  Check(cases, sizeof cases / sizeof cases[0]);

  // Through a channel's layer and back.
  std::string error;
  // The object made here ends with its script, so what the next script reads has to come from the
  // file.
  Opened("LOCAL MetaData m\nCALL m.Set(\"NO_DATA_VALUE\", \"-9\")\nCALL m.WriteDBLayer(f, \"IMG\", 2)", &error);
  EXPECT_EQ(error, "");
  // The same value is read in two ways: through an object filled from the layer, and directly by
  // key.
  EXPECT_EQ(Opened("LOCAL MetaData m\nCALL m.ReadDBLayer(f, \"IMG\", 2)\nPRINT m.Fetch(\"NO_DATA_VALUE\")\n"
                   "PRINT DBReadMetaData(f, \"IMG\", 2, \"NO_DATA_VALUE\")",
                   &error),
            "-9\n-9\n");
  EXPECT_EQ(error, "");
}

TEST_F(DB, BinariesHistogramsHistoryAndGeoreferencing) {
  // A binary read needs a buffer of at least 512 bytes even when only 50 are asked for, and one as
  // large as the request beyond that. Both histogram forms return 200, the 20 * 10 pixels of the
  // channel, although the values go up to 199 and the range ends at 50. The units text comes back
  // spaced out to fixed columns, so it differs from what was set.
  const Step cases[] = {
      {"LOCAL BYTE data[100]\nCALL DBReadBinary(f, 1, 0, 50, data)", "",
       "Data argument to DBReadBinary() only 100 bytes. Should be at least 512.\n"},
      {"LOCAL BYTE data[600]\nCALL DBReadBinary(f, 1, 0, 601, data)", "",
       "Data argument to DBReadBinary() only 600 bytes, but\nrequest was for 601 bytes.\n"},
      {"LOCAL INTEGER hist[4]\nCALL DBImageHistogram(f, 1, 5, hist)", "",
       "Histogram passed to DBImageHistogram() is 4 items long,\nbut it is supposed to be at least 5 items long."},
      // Nine arguments: neither a bitmap nor a window, the whole channel.
      {"LOCAL INTEGER hist[4], whole[4]\nPRINTF \"%d %d\", DBImageHistogram(f, 1, 4, hist, 0, 50, 1, 3, 0), "
       "DBImageHistogram(f, 1, 4, whole, 0, 50, 1)",
       "200 200", ""},
      {"CALL DBWriteHistory(f, \"IMG\", 1, \"scripted\")\nPRINT DBReadHistory(f, \"IMG\", 1)", "", ""},
      {"CALL DBReadHistory(f, \"NOPE\", 1)", "", "Unrecognised layer type `NOPE' in DBReadMetaData()."},
      // Reading the georeferencing keeps the default database for a model.
      {"LOCAL GeoInfo g\nCALL DBReadGeoInfo(f, g)\n%1 = 4\nPRINTF \"%g\", %1[2, 2]", "4", ""},
      // Written and read back: the corners of the 20 by 10 image.
      {"LOCAL GeoInfo g\ng.Units = \"UTM 11 S E000\"\ng.ULX = 500000\ng.ULY = 4000000\ng.LRX = 500200\n"
       "g.LRY = 3999900\nCALL DBWriteGeoInfo(f, g)\nLOCAL GeoInfo back\nPRINTF \"%s|%.0f %.0f %.0f %.0f\", "
       "DBReadGeoInfo(f, back), back.ULX, back.ULY, back.LRX, back.LRY\n%1 = 4",
       "UTM    11 S E000|500000 4000000 500200 3999900", ""},
      {"LOCAL ChanLayoutInfo c\nPRINTF \"%d %s\", DBGetChanInfo(f, 2, c), c.ChanType", "1 32R", ""},
      {"LOCAL ChanLayoutInfo c\nCALL DBGetChanInfo(f, 4, c)", "", "Illegal channel number `4' on"},
      {"LOCAL ChanLayoutInfo c\nc.ChanType = \"64U\"\nCALL DBSetChanInfo(f, 1, c)", "",
       "Illegal channel type `64U', must be 8U, 16U, 16S or 32R."},
      {"LOCAL INTEGER e[16]\nCALL DBExecuteScript(f, \"x\", 0)", "",
       "DBExecuteScript() can only be invoked on video displays."},
  };
  for (const Step& c : cases) {
    std::string error;
    const std::string printed = Opened(c.body, &error);
    // A history entry holds more than the text given, so that row is only searched for its
    // message, and its printed column is not used.
    if (std::string(c.body).find("DBWriteHistory") != std::string::npos)
      EXPECT_NE(printed.find("scripted"), std::string::npos) << printed;
    else
      EXPECT_EQ(printed, c.printed) << c.body;
    if (*c.error)
      EXPECT_NE(error.find(c.error), std::string::npos) << c.body << "\n" << error;
    else
      EXPECT_EQ(error, "") << c.body;
  }
}

TEST_F(DB, AVectorHashOfVerticesAndProjectionUsesMaskSeventeen) {
  // The directory comes from a macro that the build has to define.
  const std::string shapes = std::string(ZYQ_SF_DIR) + "/nc.shp";
  FILE* fp = GDBOpen(shapes.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  // Searching from 0 gives the first vector layer. Its number is then used in the scripts as well.
  const int layer = GDBSegNext(fp, 116, 0);
  // Hashed once with mask 17 and once with 31. A script that names "VERT+PROJ" has to match the
  // first, and one that names nothing the second.
  const double wanted = GDBLayerHash(GDBGetLayer(fp, layer), 17);
  const double all = GDBLayerHash(GDBGetLayer(fp, layer), 31);
  GDBClose(fp);
  std::string error;
  const std::string open = "LOCAL f\nf = DBOpen(\"" + shapes + "\")\n";
  // Both sides are compared as text with three decimals, the format the scripts print with, so no
  // digits are lost on one side only.
  auto text = [](double hash) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", hash);
    return std::string(buffer);
  };
  // If the two hashes looked the same, the checks below could not tell which mask a script had
  // used.
  EXPECT_NE(text(wanted), text(all));
  EXPECT_EQ(Printed(open + "PRINTF \"%.3f\", DBHashVector(f, " + std::to_string(layer) + ", \"VERT+PROJ\")\n", &error),
            text(wanted));
  EXPECT_EQ(Printed(open + "PRINTF \"%.3f\", DBHashVector(f, " + std::to_string(layer) + ")\n", &error), text(all));
  // A layer number the file does not have gives an error and not a hash.
  Printed(open + "PRINTF \"%d\", DBHashVector(f, 99)\n", &error);
  EXPECT_NE(error.find("Unable to find vector layer `99'"), std::string::npos) << error;
}

// A transfer request made by EAlloc: a channel of the fixture copied into
// a file of the script's, the new channel's number read back, and the
// request's checks and its end.
TEST_F(DB, TransferInfoCopiesALayerIntoTheDestinationFile) {
  const std::string into = dir.file("into.zyq");
  // The destination has the same size as the fixture and a single channel, which stays empty until
  // the transfer writes to it.
  FILE* made = IDBCreate(into.c_str(), 20, 10, 0, 0, 0, 1, "BAND");
  ASSERT_NE(made, nullptr) << IMPErrString();
  GDBClose(made);
  // Shared opening of the scripts below. Whole is never set, and as the window argument it asks
  // for the whole layer. Two has only two elements, which is too short for a window.
  const std::string start =
      "LOCAL DBTransferInfo PTR T\nLOCAL INTEGER PTR Whole\nLOCAL INTEGER Two(2)\nLOCAL g\n"
      "g = DBOpen(\"" +
      into + "\", \"r+\")\nT = EAlloc(DBTransferInfo, 1)\n";
  std::string error;
  // The layer type is accepted in lower case. The first 1 printed is the result of the transfer
  // and the second is the number of the channel written. The request is destroyed before its
  // destination file is closed.
  EXPECT_EQ(Opened(start + "CALL T.SetDestFile(g)\nCALL T.AddLayer(f, \"img\", 2, Whole, 1)\nPRINT T.Transfer()\n"
                           "PRINT T.GetNewLayerNumber(1)\nCALL T.Destroy()\nCALL DBClose(g)",
                   &error),
            "1\n1\n")
      << error;
  EXPECT_EQ(error, "");
  FILE* fp = GDBOpen(into.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  std::vector<float> pixels(200);
  int channel = 1;
  GDBRealChanIO(fp, 0, 0, 0, 20, 10, pixels.data(), 20, 10, 1, &channel);
  GDBClose(fp);
  EXPECT_EQ(pixels[0], 0.0f);
  EXPECT_EQ(pixels[57], 57.0f);
  EXPECT_EQ(pixels[199], 199.0f);

  // Each row begins with a new request, so one row's failure does not reach the next. No layer has
  // been added when the fifth asks for number 1. The last two use a request after its end, which
  // has to give an error of its own.
  const Step refused[] = {
      {"CALL T.AddLayer(f, \"XYZ\", 1, Whole, 1)", "", "DBTransferInfo AddLayer given unknown layer type XYZ."},
      {"CALL T.AddLayer(f, \"IMG\", 0, Whole, 1)", "", "unknown input channel/segment 0."},
      {"CALL T.AddLayer(f, \"IMG\", 1, Whole, -1)", "", "unknown output channel/segment -1."},
      {"CALL T.AddLayer(f, \"IMG\", 1, Two, 1)", "", "DBTransferInfo AddLayer given illegal DBIW."},
      {"PRINT T.GetNewLayerNumber(1)", "", "DBTransferInfo GetNewLayer given illegal layer index 1."},
      {"CALL T.Destroy()\nCALL T.Destroy()", "", "DBTransferInfo Destroy given a transfer that does not exist"},
      {"CALL T.Destroy()\nPRINT T.Transfer()", "", "DBTransferInfo Transfer given a transfer that does not exist"},
  };
  // Only the message is checked here. What the scripts print is ignored.
  for (const Step& step : refused) {
    Opened(start + step.body, &error);
    EXPECT_NE(error.find(step.error), std::string::npos) << step.body << ": " << error;
  }
  // A request is made singly, so asking EAlloc for two is refused.
  Printed("LOCAL DBTransferInfo PTR Many\nMany = EAlloc(DBTransferInfo, 2)\n", &error);
  EXPECT_NE(error.find("only one object"), std::string::npos) << error;
  // The requests the failed scripts left go with the interpreter.
  VORNDestroyTransferRequests();
}

}  // namespace

}  // namespace vorndb_test
