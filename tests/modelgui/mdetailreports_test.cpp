// The neural-network segment of the layer detail reports: its fields are
// parsed into the report's lines, and counts beyond the report's bounds or
// beyond the data are refused before anything is sized from them; the
// signature report, and the tables of lookup, colour and control-point
// segments.
#include "modelgui/mdetailreports.h"

#include <gtest/gtest.h>

#include "../model/pftest.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/core/textaccess.h"
#include "base/gdbfrmts/common/sigrecord.h"
#include "base/gdbfrmts/registration.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_georef.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_segdata.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_signatures.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "gearkit/yxttviewtable.h"
#include "modelgui/modelapp.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace mdetailreports_test {
namespace {

// Cuts or pads text to exactly 16 characters, the width of every field that Net writes, so one
// field of the wrong length would shift all that follow it.
std::string Field(const std::string& text) {
  std::string f = text.substr(0, 16);
  f.resize(16, ' ');
  return f;
}

// Builds the bytes of a network segment from a few settings. The defaults describe a consistent
// network, so a test changes one member to get one departure from it. A negative weights means the
// count that fits the layer sizes is written.
struct Net {
  int cycles = 0, layers = 3, channels = 1, inputUnits = 2, hidden = 2, outputs = 1, weights = -1;
  bool truncate = false;
  std::string Bytes() const {
    std::string s = Field("ZYQ NEURAL NET");
    s += Field(std::to_string(cycles)) + Field("0") + Field("5") + Field("0");
    s += Field("0.25") + Field("0.5") + Field("0.9") + Field("0.1");
    s += Field(std::to_string(layers)) + Field(std::to_string(channels));
    // At most two channel groups are written whatever count was declared, so a huge count stays
    // cheap to build and claims more data than is there.
    for (int c = 0; c < std::min(channels, 2); ++c)
      s += Field(std::to_string(c + 1)) + Field(std::to_string(inputUnits)) + Field("0") + Field("0");
    if (layers == 3) s += Field(std::to_string(hidden));
    s += Field(std::to_string(outputs));
    // Output pairs are capped at two in the same way as the channel groups.
    for (int u = 0; u < std::min(outputs, 2); ++u) s += Field("7") + Field("1");
    // Each unit has one weight per unit of the layer before it plus a threshold, hence the + 1.
    // The defaults give (2 + 1) * 2 + (2 + 1) * 1 = 9. Any layer count other than 3 is sized as if
    // input led straight to output.
    const int expected = layers == 3 ? (inputUnits + 1) * hidden + (hidden + 1) * outputs : (inputUnits + 1) * outputs;
    s += Field(std::to_string(weights < 0 ? expected : weights));
    // Weight w has the value w + 0.5, so a value in the report shows which position it was read
    // from. Truncating writes half of them, 4 of the default 9, and leaves the count field as it
    // was.
    for (int w = 0; w < (truncate ? expected / 2 : expected); ++w) s += Field(std::to_string(w) + ".5");
    return s;
  }
};

TEST(NeuralNetReport, OneHiddenLayerIsReportedFromTheInputThroughToTheOutput) {
  const std::string data = Net().Bytes();
  MNeuralNet net;
  ASSERT_EQ(MParseNeuralNet(data.data(), static_cast<int64_t>(data.size()), &net), 1);
  // Input, hidden and output layer sizes, in that order.
  EXPECT_EQ(net.units, (std::vector<int>{2, 2, 1}));
  ASSERT_EQ(net.weights.size(), 9u);
  EXPECT_DOUBLE_EQ(net.weights[8], 8.5);
  const std::vector<std::string> lines = MNeuralNetReportLines(net);
  // Matches whole entries, so column spacing and the newlines inside some entries must agree
  // exactly.
  auto has = [&](const std::string& text) { return std::find(lines.begin(), lines.end(), text) != lines.end(); };
  EXPECT_TRUE(has(" Normalized total error to date     :        N/A"));
  EXPECT_TRUE(has("  Max number of samples (buffer)    :          5"));
  EXPECT_TRUE(has("   Max number of samples (bits set) :    Default\n"));
  EXPECT_TRUE(has("                    hidden layer   1:  2"));
  // The single channel feeds input units 1 to 2, and the two zero fields after its unit count are
  // printed as Default.
  EXPECT_TRUE(has("    1         1 to   2      Default     Default"));
  EXPECT_TRUE(has("    7             1                1"));
  EXPECT_TRUE(has("\n Weights between unit 1 of hidden layer 1 and units of the input layer"));
  EXPECT_TRUE(has("\n Weights between unit 1 of the output layer and units of hidden layer 1"));
  // A unit's threshold follows its input weights. Hidden unit 1 takes weights 0 to 2 and unit 2
  // takes 3 to 5, so its threshold is 5.5; the output unit takes 6 to 8 and ends with 8.5.
  EXPECT_TRUE(has(" Threshold of unit 2 of hidden layer 1 is 5.500000"));
  EXPECT_TRUE(has(" Threshold of unit 1 of the output layer is 8.500000"));

  // Without hidden layers the weights go straight to the output layer.
  Net flat;
  // Two layers drop the hidden size field and leave (2 + 1) * 1 = 3 weights. The same net is
  // parsed into again, so the new result has to replace the old one.
  flat.layers = 2;
  const std::string two = flat.Bytes();
  ASSERT_EQ(MParseNeuralNet(two.data(), static_cast<int64_t>(two.size()), &net), 1);
  const std::vector<std::string> direct = MNeuralNetReportLines(net);
  EXPECT_NE(std::find(direct.begin(), direct.end(),
                      "\n Weights between unit 1 of the output layer and units of the input layer"),
            direct.end());
}

TEST(NeuralNetReport, CountsBeyondTheBoundsOrTheDataAreRefused) {
  struct Case {
    const char* what;
    Net net;
  } cases[] = {
      {"1025 channels",
       [] {
         Net n;
         // Only two channel groups follow this count.
         n.channels = 1025;
         return n;
       }()},
      {"255 outputs",
       [] {
         Net n;
         // The weight count agrees with this size, 6 + 3 * 255 = 771, and all of those weights are
         // written, but only two output pairs are.
         n.outputs = 255;
         return n;
       }()},
      {"a million layers",
       [] {
         Net n;
         n.layers = 1000000;
         return n;
       }()},
      {"one layer",
       [] {
         Net n;
         n.layers = 1;
         return n;
       }()},
      {"negative units",
       [] {
         Net n;
         // The computed weight count becomes (-5 + 1) * 2 + 3 = -5, so a negative count is written
         // as well and no weights follow.
         n.inputUnits = -5;
         return n;
       }()},
      {"a weight count that disagrees",
       [] {
         Net n;
         // Nine weights are present and the layer sizes call for nine; only the declared count
         // differs.
         n.weights = 1000000000;
         return n;
       }()},
      {"weights cut short",
       [] {
         Net n;
         // The declared count of 9 matches the layers, so the shortage shows only against the
         // length of the data.
         n.truncate = true;
         return n;
       }()},
  };
  for (const Case& c : cases) {
    const std::string data = c.net.Bytes();
    MNeuralNet net;
    EXPECT_EQ(MParseNeuralNet(data.data(), static_cast<int64_t>(data.size()), &net), 0) << c.what;
  }
  const std::string other = "Not a network at all, long enough to hold fields";
  MNeuralNet net;
  EXPECT_EQ(MParseNeuralNet(other.data(), static_cast<int64_t>(other.size()), &net), 0);
  // Just one field long, with nothing after it, and in a different letter case from the header
  // that Net writes.
  EXPECT_EQ(MParseNeuralNet("ZYQ neural net  ", 16, &net), 0);
}

// The body sets the application's display and installs a warning handler, state that could
// otherwise reach other tests.
TEST(ViewDetailPanel, ATextSegmentIsShownAndAnUnknownKindIsTold) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    const std::string path = dir.file("notes.zyq");
    // The raster only provides a file to hold segments; its pixel values are not checked here.
    pftest::WriteRaster(path, 4, 4, 1, 1, [](int, int x, int y) { return x + y; });
    FILE* fp = GDBOpen(path.c_str(), "r+");
    ASSERT_NE(fp, nullptr);
    GDBTextHandle out{};
    const int segment = GDBTextAccess(fp, &out, "w", 0, nullptr);
    ASSERT_GT(segment, 0);
    GDBTextWrite(&out, "first line");
    GDBTextWrite(&out, "second line");
    // The closing null adds no line of its own: the panel's text below ends after the second line.
    GDBTextWrite(&out, nullptr);
    auto* app = GetModelApp();
    app->SetDisplay(new WUXDisplay("Screen", wuxEnd));
    // The kind number, here 140, decides whether the panel builds a text block or a table.
    auto* panel = new ViewDetailPanel(fp, segment, "Notes", 140, 500, 500);
    ASSERT_NE(panel->GetWindow(), nullptr);
    EXPECT_STREQ(panel->GetWindow()->GetText(), "Notes");
    EXPECT_STREQ(panel->GetTextBlock()->GetText(), "first line\nsecond line\n");
    panel->DestroyNow();
    // Static, so that the handler can reach it without a capture and still convert to a plain
    // function pointer.
    static std::string warned;
    InstallIMPWarningHandler([](const char* text) { warned += text; });
    auto* other = new ViewDetailPanel(fp, 1, "Other", 999, 500, 500);
    // A kind it does not know is shown as an empty table.
    EXPECT_EQ(other->GetTextBlock(), nullptr);
    ASSERT_NE(other->GetTable(), nullptr);
    EXPECT_EQ(other->GetTable()->GetMode(), int(YXTTViewTable::kReset));
    EXPECT_NE(warned.find("Attempt to view a non-raster cache not supported yet."), std::string::npos) << warned;
    other->DestroyNow();
    // Balances the install above, once the panel that raised the warning is gone.
    PopIMPWarningHandler();
    GDBClose(fp);
  });
}

TEST(ViewDetailPanel, ASignatureIsReportedAsTextAndTablesFillTheTableView) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    const std::string path = dir.file("tables.zyq");
    pftest::WriteRaster(path, 4, 4, 1, 1, [](int, int x, int y) { return x + y; });
    FILE* fp = GDBOpen(path.c_str(), "r+");
    ASSERT_NE(fp, nullptr);
    GetModelApp()->SetDisplay(new WUXDisplay("Screen", wuxEnd));

    const int sig = GDBSegCreate(fp, "FOREST", "Forest", GDB_SEG_SIGNATURE);
    SigRecord* r = SigCreate();
    r->Channels = 2;
    // Channels 1 and 3 leave a gap, so a report that printed list positions instead of channel
    // numbers would show 2 for the second row.
    r->ChannelList[0] = 1;
    r->ChannelList[1] = 3;
    r->Mean[0] = 42.5;
    r->StdDev[0] = 3.25;
    r->LowerPP[0] = -2;
    r->UpperPP[0] = 2;
    r->Samples = 77;
    r->Encoding = 5;
    // The record owns its strings on the C heap: the old one is freed before it is replaced, and
    // strdup gives SigFree something it can free.
    std::free(r->Name);
    r->Name = strdup("FOREST");
    std::free(r->Description);
    r->Description = strdup("Forest");
    ASSERT_EQ(IDBSignatureIO(fp, 1, sig, r), 1);
    // The record can go before the panel opens, because the panel is given only the file and the
    // segment number.
    SigFree(r);
    auto* panel = new ViewDetailPanel(fp, sig, "Forest", 121, 500, 500);
    ASSERT_NE(panel->GetTextBlock(), nullptr);
    EXPECT_EQ(panel->GetTable(), nullptr);
    const std::string text = panel->GetTextBlock()->GetText();
    // The stored description carries the file's date stamp after the text.
    EXPECT_EQ(text.rfind("Name: FOREST\nDescription: Forest", 0), 0u) << text;
    // Threshold and bias were not set above, so 3.00 and 1.00 are defaults.
    EXPECT_NE(text.find("Sample Size:77  Encoding:5  Threshold:   3.00   Bias:    1.00 \n"), std::string::npos) << text;
    EXPECT_NE(text.find("Channel      Mean           Deviation       Lo-Limit     Up-Limit\n"), std::string::npos);
    // The limits appear as stored, -2 and 2, and are not converted to pixel values such as 42.5 -
    // 2 * 3.25 = 36.
    EXPECT_NE(text.find(" 1       42.5000000        3.2500000        -2.000         2.000\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\n 3 "), std::string::npos) << text;
    panel->DestroyNow();
    // A layer that holds no signature gives no report.
    EXPECT_EQ(SignatureReport(fp, 999), nullptr);

    const int lut = GDBSegCreate(fp, "LUT", "stretch", GDB_SEG_LUT);
    uint8_t table[256];
    // An inverting table: entry 40 holds 255 - 40 = 215, the value looked up below.
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(255 - i);
    ASSERT_EQ(GDBLutIO(fp, 1, lut, table), 1);
    const int pct = GDBSegCreate(fp, "PCT", "colours", GDB_SEG_PCT);
    // Three runs of 256 values, one per colour, so entry 5 sits at 5, 261 and 517. The middle run
    // is green.
    uint8_t colours[768] = {};
    colours[5] = 200;
    colours[256 + 5] = 100;
    colours[512 + 5] = 50;
    ASSERT_EQ(GDBPctIO(fp, 1, pct, colours), 1);
    const int gcps = GDBSegCreate(fp, "GCP", "points", GDB_SEG_GCP);
    std::vector<int> ids{7, 8, 9};
    std::vector<double> c[6];
    // Column k starts at 1 + k, so each column's first value identifies it; the fourth starts at
    // 4, which is expected as x2 of the first point.
    for (int k = 0; k < 6; ++k) c[k] = {1.0 + k, 2.0 + k, 3.0 + k};
    int count = 3;
    char raster[17] = "PIXEL", ground[17] = "UTM 17 E000", rasterUnit[17] = "METRE", groundUnit[17] = "METRE";
    // Success is 0 here, unlike the neighbouring calls, which return 1.
    ASSERT_EQ(IDBGDBGcpIO(fp, 1, gcps, &count, raster, ground, rasterUnit, groundUnit, ids.data(), c[0].data(),
                          c[1].data(), c[2].data(), c[3].data(), c[4].data(), c[5].data()),
              0);
    const int emptyGcps = GDBSegCreate(fp, "GCP", "none", GDB_SEG_GCP);
    const int breaks = GDBSegCreate(fp, "BPLUT", "breaks", GDB_SEG_BREAKPOINT_LUT);
    GDBLutBreakPoint bp[2] = {{10, 20}, {200, 250}};
    // The call takes the address of a pointer, which an array cannot supply directly.
    GDBLutBreakPoint* bpp = bp;
    int bpKind = 1, bpCount = 2;
    ASSERT_EQ(GDBBreakPointLutIO(fp, 1, breaks, &bpKind, &bpCount, &bpp), 1);

    // Kinds 170 and 172 share the lookup table mode, while kind 214 depends on content: a segment
    // with no points leaves the table in its reset mode.
    struct Case {
      int segment, type, mode;
    } cases[] = {{lut, 170, YXTTViewTable::kLUT},
                 {pct, 171, YXTTViewTable::kPCT},
                 {gcps, 214, YXTTViewTable::kGCP},
                 {emptyGcps, 214, YXTTViewTable::kReset},
                 {breaks, 172, YXTTViewTable::kLUT}};
    for (const Case& k : cases) {
      auto* shown = new ViewDetailPanel(fp, k.segment, "Table", k.type, 500, 500);
      ASSERT_NE(shown->GetTable(), nullptr) << k.type;
      EXPECT_EQ(shown->GetTextBlock(), nullptr);
      YXTTViewTable* t = shown->GetTable();
      EXPECT_EQ(t->GetMode(), k.mode) << k.type;
      if (k.type == 170) EXPECT_EQ(t->GetLUTValue(40), 215);
      if (k.type == 172) {
        // One row per breakpoint rather than one per input level. Rows and columns count from
        // zero, so cell (1, 1) is the output of the second pair, 250.
        EXPECT_EQ(t->GetRows(), 2);
        EXPECT_EQ(t->CellText(1, 1), "   250.0000000");
      }
      if (k.type == 171) {
        EXPECT_EQ(t->GetPCTCopy()[5], 200);
        EXPECT_EQ(t->GetRowColor(5).GetGreen(), 100);
      }
      // The segment is tested too, because the empty one has the same kind but no rows to read.
      if (k.type == 214 && k.segment == gcps) {
        EXPECT_EQ(t->GetGCPRow(0).id, 7);
        EXPECT_EQ(t->GetGCPRow(2).id, 9);
        EXPECT_DOUBLE_EQ(t->GetGCPRow(0).x2, 4.0);
      }
      shown->DestroyNow();
    }
    GDBClose(fp);
  });
}

TEST(ViewDetailPanel, ALongLatFilesReportGivesItsCornersAndPixelSizeInDegrees) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    const std::string path = dir.file("lonlat.zyq");
    pftest::WriteRaster(path, 100, 50, 1, 1, [](int, int x, int y) { return x + y; });
    FILE* fp = GDBOpen(path.c_str(), "r+");
    ASSERT_NE(fp, nullptr);
    char geosys[17] = "LONG/LAT D000";
    // Origin and step for each axis; the y step is negative because latitude falls from line to
    // line.
    double x0 = -120, x1 = 0.5, y0 = 50, y2 = -0.25;
    IDBGeorefIO(fp, 1, geosys, &x0, &x1, &y0, &y2);
    // The native file's georeferencing is its first segment.
    const int segment = 1;
    // Reads the georeferencing back first, so a wrong segment number stops the test here and not
    // in the report's text.
    ProjInfo_t back{};
    IDBProjectionIO(fp, 0, segment, &back);
    ASSERT_EQ(back.ul_x, -120);
    GetModelApp()->SetDisplay(new WUXDisplay("Screen", wuxEnd));
    auto* panel = new ViewDetailPanel(fp, segment, "Georef", 150, 500, 500);
    ASSERT_NE(panel->GetTextBlock(), nullptr);
    const std::string text = panel->GetTextBlock()->GetText();
    for (const char* label : {" Upper Left  Corner             :    ", " Upper Right Corner             :    ",
                              " Image Centre                   :    ", " Lower Left  Corner             :    ",
                              " Lower Right Corner             :    "}) {
      const size_t at = text.find(label);
      ASSERT_NE(at, std::string::npos) << label << "\n" << text;
      const std::string line = text.substr(at, text.find('\n', at) - at);
      EXPECT_EQ(line.substr(line.size() - 4), " Lat") << line;
      EXPECT_NE(line.find(" Lon  "), std::string::npos) << line;
    }
    // Upper left at 120 W, 50 N; the far corner 100 pixels of 0.5 east and
    // 50 lines of 0.25 south.
    const size_t ul = text.find(" Upper Left");
    EXPECT_NE(text.substr(ul, 80).find("120"), std::string::npos) << text.substr(ul, 80);
    const size_t lr = text.find(" Lower Right");
    // The far corner lies at -120 + 100 * 0.5 = -70 and 50 - 50 * 0.25 = 37.5, so 70 and 37 are
    // looked for. The 80 character window keeps the search near this label.
    EXPECT_NE(text.substr(lr, 80).find("70"), std::string::npos) << text.substr(lr, 80);
    EXPECT_NE(text.substr(lr, 80).find("37"), std::string::npos) << text.substr(lr, 80);
    // Later searches start from this position, so matching text earlier in the report cannot
    // satisfy them.
    const size_t size = text.find(" Pixel Size (in Degrees)        :    ");
    ASSERT_NE(size, std::string::npos) << text;
    EXPECT_NE(text.find("0.50000 Lon", size), std::string::npos) << text.substr(size, 200);
    EXPECT_NE(text.find("0.25000 Lat", size), std::string::npos) << text.substr(size, 200);
    const size_t dms = text.find("   (Equivalent Deg,Min,Sec)     :      ", size);
    ASSERT_NE(dms, std::string::npos) << text;
    const std::string sizes = text.substr(dms, text.find('\n', dms) - dms);
    // A size has no hemisphere, so no compass letter may follow. The search starts at 30 to pass
    // the label, whose own words contain E and S.
    EXPECT_EQ(sizes.find_first_of("NSEW", 30), std::string::npos) << sizes;
    // The projection's description follows the blank line.
    EXPECT_NE(text.find("\n\n"), std::string::npos) << text;
    panel->DestroyNow();
    GDBClose(fp);
  });
}

}  // namespace
}  // namespace mdetailreports_test
