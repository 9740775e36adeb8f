#include "modelgui/mcacheview.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../model/modeltest.h"
#include "../model/pftest.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_segdata.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/m_portarea.h"
#include "model/m_staticport.h"
#include "modelgui/mviewerpf.h"
#include "testsupport.h"

namespace mcacheview_test {

namespace {

using pftest::Key;
using pftest::Port;
using pftest::Tree;

// The request is kept as a copy, so it can still be read after its viewer has closed. The viewer
// pointer is set to null once the window is destroyed, which marks it as not to be destroyed
// again.
struct Shown {
  MFileViewRequest request;
  XOMEvObject* viewer;
};
std::vector<Shown> gShown;

struct ViewerWindow : XOMEvObject {
  const char* GetClassName() const override { return "FileViewer"; }
};
std::string gWarned;

// The file viewer of later work: it records what it was asked and stands
// for a window until the test closes it.
XOMEvObject* Record(const MFileViewRequest& request) {
  auto* viewer = new ViewerWindow();
  gShown.push_back(Shown{request, viewer});
  return viewer;
}

// Reads one channel, counted from 1, line by line into a buffer where pixel x,y stands at y * w +
// x. A file that cannot be opened gives an empty vector, so callers that index the result check
// its size or rely on a file they know exists.
std::vector<uint8_t> Bytes(const std::string& path, int channel) {
  FILE* fp = GDBOpen(path.c_str(), "r");
  if (!fp) return {};
  const int w = GDBChanXSize(fp), h = GDBChanYSize(fp);
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) GDBByteChanIO(fp, 0, 0, y, w, 1, pixels.data() + y * w, w, 1, 1, &channel);
  GDBClose(fp);
  return pixels;
}

class CacheViewTest : public ::testing::Test {
 protected:
  // Each raster is 4 by 2 with two channels and holds 10 * i + c + x + y, with c counted from 1.
  // Channel 2 of r1 therefore runs from 12 to 16 and channel 1 of r2 from 21 to 25, so a link to
  // the wrong file or channel shows in the pixels.
  void SetUp() override {
    IDBRegister();
    gShown.clear();
    gWarned.clear();
    former_ = MSetFileViewer(Record);
    InstallIMPWarningHandler([](const char* text) { gWarned += text; });
    for (int i = 0; i < 3; ++i)
      pftest::WriteRaster(dir_.file("r" + std::to_string(i) + ".zyq"), 4, 2, 2, 1,
                          [i](int c, int x, int y) { return 10 * i + c + x + y; });
  }
  void TearDown() override {
    // The viewers close while the warning handler is still installed and before the fixture's
    // modules go, which happens only when the fixture itself is destroyed.
    CloseViewers();
    PopIMPWarningHandler();
    MSetFileViewer(former_);
  }
  // Safe to call again: the second loop sets the pointers to null, so a later call, such as the
  // one in TearDown, passes over windows already gone. The entries stay in gShown and their
  // requests can still be read.
  void CloseViewers() {
    for (Shown& s : gShown)
      if (s.viewer) s.viewer->DestroyNow();
    for (Shown& s : gShown) s.viewer = nullptr;
  }
  // A module holding one port of the kind, with the layers given.
  MPort* Holding(const char* kind, const std::vector<std::pair<std::string, int>>& layers, int layerType,
                 const char* moduleName = "Viewer") {
    // Two ports of the kind are defined and the second is handed out, so that the port number in a
    // title, [2], cannot be right by accident of a default of 1.
    definitions_.push_back(std::unique_ptr<MStaticModule>(modeltest::MakeDefinition(
        Key("Name", "String", moduleName) + Tree("OutputPorts", Port("Out1", kind) + Port("Out2", kind)))));
    modules_.push_back(std::make_unique<MModule>(1, definitions_.back().get(), nullptr));
    MPort* port = modules_.back()->GetNamedPort("Out2");
    // The position in the list becomes the layer's position in the port's cache, which is what the
    // index given to MViewPortCache refers to. With an empty list the loop does nothing and the
    // cache stays empty.
    for (size_t i = 0; i < layers.size(); ++i) {
      FILE* fp = GDBOpen(layers[i].first.c_str(), "r");
      port->SetLayer(fp, layers[i].second, layerType, static_cast<int>(i), kMDefaultLayers);
      GDBClose(fp);
    }
    return port;
  }

  pftest::Dispatching events_;
  TempDir dir_;
  MFileViewerFunc former_ = nullptr;
  // Declared before modules_ so that it is destroyed after it: the modules are built from pointers
  // to these definitions.
  std::vector<std::unique_ptr<MStaticModule>> definitions_;
  std::vector<std::unique_ptr<MModule>> modules_;
};

TEST_F(CacheViewTest, RasterCachesShowGreyOrThroughOneThreeChannelFile) {
  // Two layers shown whole are a grey picture of the first; three of one
  // file their colours; three of three files go through a file of links.
  struct Case {
    std::vector<std::pair<std::string, int>> layers;
    int index;
    int red, green, blue;
    bool ownFile;
  };
  // An index of -1 views the whole cache, any other value the layer at that position: index 1 of
  // layers 2 and 1 is layer 1, shown grey as 1, 1, 1. In the last case the layers are 1, 2 and 1
  // of three files, but the request says 1, 2, 3, because the channels are counted in the file of
  // links.
  const Case cases[] = {
      {{{dir_.file("r0.zyq"), 2}, {dir_.file("r0.zyq"), 1}}, -1, 2, 2, 2, true},
      {{{dir_.file("r0.zyq"), 2}, {dir_.file("r0.zyq"), 1}}, 1, 1, 1, 1, true},
      {{{dir_.file("r0.zyq"), 2}, {dir_.file("r0.zyq"), 1}, {dir_.file("r0.zyq"), 2}}, -1, 2, 1, 2, true},
      {{{dir_.file("r0.zyq"), 1}, {dir_.file("r1.zyq"), 2}, {dir_.file("r2.zyq"), 1}}, -1, 1, 2, 3, false},
  };
  for (const Case& c : cases) {
    // The viewers of the case before are destroyed ahead of the clear, since clearing gShown would
    // lose the only pointers to them. After it gShown[0] belongs to this case.
    CloseViewers();
    gShown.clear();
    MPort* port = Holding("Raster", c.layers, 2);
    MViewPortCache(port, c.index);
    ASSERT_EQ(gShown.size(), 1u) << gWarned << port->GetLayerCount(kMDefaultLayers);
    const MFileViewRequest& r = gShown[0].request;
    EXPECT_EQ(r.flags, 0);
    EXPECT_EQ(std::vector<int>({r.red, r.green, r.blue}), std::vector<int>({c.red, c.green, c.blue}));
    // The picture is 4 by 2, yet the window asked for is square: a raster view does not fit the
    // window to the proportions, unlike the bitmap view in the next test.
    EXPECT_EQ(r.width, 256);
    EXPECT_EQ(r.height, 256);
    char title[128];
    std::snprintf(title, sizeof title, "`Viewer' Output Port [2] cache: Layer [%d,%d,%d]", c.red, c.green, c.blue);
    EXPECT_EQ(r.title, title);
    if (c.ownFile) {
      EXPECT_EQ(r.file, c.layers[0].first);
    } else {
      // One temporary file links the three channels, in order.
      for (const auto& layer : c.layers) EXPECT_NE(r.file, layer.first);
      // Red comes from r0, so green and blue are the channels that prove the links: channel 2 of
      // the new file must read as channel 2 of r1, and channel 3 as channel 1 of r2.
      EXPECT_EQ(Bytes(r.file, 2), Bytes(dir_.file("r1.zyq"), 2));
      EXPECT_EQ(Bytes(r.file, 3), Bytes(dir_.file("r2.zyq"), 1));
    }
  }
}

TEST_F(CacheViewTest, BitmapsArePaintedInTheirColoursTheNineteenthRedAgain) {
  const std::string path = dir_.file("bits.zyq");
  pftest::WriteRaster(path, 20, 1, 1, 1, [](int, int, int) { return 0; });
  FILE* fp = GDBOpen(path.c_str(), "r+");
  std::vector<int> segments;
  // Mask i covers pixel i alone. The bits run from the high end of each byte: mask 10 sets byte 1
  // to 0x80 >> 2 = 0x20. Nineteen masks on 20 pixels leave pixel 19 uncovered.
  for (int i = 0; i < 19; ++i) {
    const int s = IDBSegCreate(fp, "MASK", "", 101, 0);
    uint8_t bits[3] = {};
    bits[i / 8] = static_cast<uint8_t>(0x80 >> (i % 8));
    ASSERT_TRUE(IMPTrap([&] { IDBBitmapIO(fp, 1, s, 0, 0, 20, 1, bits, 20, 1); }));
    segments.push_back(s);
  }
  GDBClose(fp);
  std::vector<std::pair<std::string, int>> layers;
  for (int s : segments) layers.push_back({path, s});
  MPort* port = Holding("Bitmap", layers, 101);
  MViewPortCache(port, -1);
  ASSERT_EQ(gShown.size(), 1u);
  const MFileViewRequest& r = gShown[0].request;
  EXPECT_EQ(std::vector<int>({r.red, r.green, r.blue}), std::vector<int>({1, 2, 3}));
  // 20 by 1 pixels fit 256 by 256 at 12.8.
  EXPECT_EQ(r.width, 256);
  // 256 / 20 gives 12.8 screen pixels for each picture pixel, and the single row becomes 12
  // because the fraction is cut off, not rounded up.
  EXPECT_EQ(r.height, 12);
  // The title lists nine segments and then three dots. A bitmap title has no blank between Layer
  // and the bracket, while a raster title has one, so the two formats are checked separately.
  std::string numbers;
  for (int i = 0; i < 9; ++i) numbers += (i ? ", " : "") + std::to_string(segments[i]);
  EXPECT_EQ(r.title, "`Viewer' Output Port [2] cache: Layer[" + numbers + " ...]");
  const std::vector<uint8_t> red = Bytes(r.file, 1), green = Bytes(r.file, 2), blue = Bytes(r.file, 3);
  ASSERT_EQ(red.size(), 20u);
  // The colours of the first four masks, pixel by pixel. There are 18 different ones: mask 18
  // starts again with the red of mask 0, and the uncovered pixel 19 stays black.
  const unsigned char expected[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(std::vector<int>({red[i], green[i], blue[i]}),
              std::vector<int>({expected[i][0], expected[i][1], expected[i][2]}))
        << i;
  EXPECT_EQ(std::vector<int>({red[18], green[18], blue[18]}), std::vector<int>({255, 0, 0}));
  EXPECT_EQ(std::vector<int>({red[19], green[19], blue[19]}), std::vector<int>({0, 0, 0}));
  // The picture goes with its viewer.
  const std::string picture = r.file;
  CloseViewers();
  EXPECT_FALSE(DKCheck(picture.c_str()));
}

TEST_F(CacheViewTest, AVectorCacheOfOnePointIsAPictureOf1024SquarePixelsOfOne) {
  const std::string path = dir_.file("v.zyq");
  FILE* fp = GDBCreate(3, path.c_str(), 10, 10, 0, 1, "");
  std::vector<int> segments;
  // Two layers with one point each, at 5,5 and at 0,0. They become segments[0] and segments[1] in
  // that order, which the extents written later depend on.
  for (double at : {5.0, 0.0}) {
    GDBLayer_t* layer = GDBCreateLayer(fp, "points", "", "");
    ASSERT_NE(layer, nullptr);
    GDBCreateShape(layer, 1);
    GDBVertex point[1] = {{at, at, 0}};
    GDBSetVertices(layer, 1, 1, point);
    segments.push_back(layer->nSegment);
  }
  GDBClose(fp);
  // Extents that are one point, as other writers store them (ours pads a
  // lone point), and all 0.
  fp = GDBOpen(path.c_str(), "r+");
  GDBSetMetaDataEntry(fp, GDB_SEG_VECTOR, segments[0], "Extents", "5 5 5 5");
  GDBSetMetaDataEntry(fp, GDB_SEG_VECTOR, segments[1], "Extents", "0 0 0 0");
  GDBClose(fp);
  MPort* port = Holding("Vector", {{path, segments[0]}, {path, segments[1]}}, 116);
  std::vector<MCompatibleLayer> list;
  // The call fills list with the layers it accepts and returns an open file to draw them on.
  // Extents of 5 5 5 5 have no width to divide into pixels, so the picture takes pixels of size 1
  // with its upper left corner at 5,5.
  FILE* view = CreateDummyFile(port, list, -1);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(GDBChanXSize(view), 1024);
  EXPECT_EQ(GDBChanYSize(view), 1024);
  ProjInfo_t georef{};
  ASSERT_GE(GDBProjectionIO(view, 0, &georef), 0);
  EXPECT_EQ(georef.pixel_x, 1.0);
  EXPECT_EQ(georef.pixel_y, 1.0);
  EXPECT_EQ(georef.ul_x, 5.0);
  EXPECT_EQ(georef.ul_y, 5.0);
  // The layer whose extents are all 0 is left out without a word.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].layer, segments[0]);
  EXPECT_TRUE(gWarned.empty()) << gWarned;
  // The file came from CreateDummyFile, so it is given back through its own release call and not
  // through GDBClose.
  MReleaseLayerFile(view);
}

TEST_F(CacheViewTest, AnEmptyCacheWarnsAndShowsNothing) {
  // The port exists but no layer is set on it, so the view ends in the warning before a viewer is
  // asked for.
  MPort* port = Holding("Raster", {}, 2);
  MViewPortCache(port, -1);
  EXPECT_TRUE(gShown.empty());
  EXPECT_NE(gWarned.find("No layers currently in the cache, view failed."), std::string::npos) << gWarned;
}

// The report window of later work: what it was asked, as a window.
struct Report {
  FILE* fp;
  int layer, type, width, height;
  std::string title;
};
std::vector<Report> gReports;

// The window is not kept in gReports. The model's window list is what closes it, which the end of
// the next test relies on.
XOMEvObject* RecordReport(FILE* fp, int layer, const char* title, int type, int width, int height) {
  gReports.push_back({fp, layer, type, width, height, title ? title : ""});
  return new ViewerWindow();
}

TEST_F(CacheViewTest, ViewersStayInTheModelsWindowListUntilTheyOrTheModelGo) {
  auto model = std::make_unique<MModel>(nullptr, "windows.mod");
  MPort* port = Holding("Raster", {{dir_.file("r0.zyq"), 1}}, 2);
  // The model takes the module over. It is released from its unique_ptr before the entry is
  // popped, otherwise the module would be deleted twice.
  model->AddModule(modules_.back().release());
  modules_.pop_back();
  MViewPortCache(port, -1);
  ASSERT_EQ(gShown.size(), 1u);
  ASSERT_EQ(model->GetWindows().GetCount(), 1);
  EXPECT_EQ(static_cast<XOMEvObject*>(model->GetWindows()[0]), gShown[0].viewer);
  // Closed by the user, it leaves the list.
  gShown[0].viewer->DestroyNow();
  gShown[0].viewer = nullptr;
  EXPECT_EQ(model->GetWindows().GetCount(), 0);

  // A text layer opens a report window of 500 by 500; without one the user
  // is told it is not available.
  const std::string path = dir_.file("text.zyq");
  pftest::WriteRaster(path, 4, 2, 1, 1, [](int, int x, int) { return x; });
  FILE* fp = GDBOpen(path.c_str(), "r+");
  const int segment = IDBSegCreate(fp, "Notes", "", 140, 0);
  GDBClose(fp);
  definitions_.push_back(std::unique_ptr<MStaticModule>(
      modeltest::MakeDefinition(Key("Name", "String", "Texts") + Tree("OutputPorts", Port("Out1", "Text")))));
  auto* texts = new MModule(2, definitions_.back().get(), nullptr);
  model->AddModule(texts);
  fp = GDBOpen(path.c_str(), "r");
  texts->GetNamedPort("Out1")->SetLayer(fp, segment, 140, 0, kMDefaultLayers);
  GDBClose(fp);
  MViewPortCache(texts->GetNamedPort("Out1"), 0);
  EXPECT_NE(gWarned.find("not available"), std::string::npos) << gWarned;
  gReports.clear();
  MDetailPanelFunc former = MSetDetailPanel(RecordReport);
  // The same call as the one that was refused with a warning; now that a report function is
  // installed it opens a window. The former function is put back straight after, so no other test
  // sees RecordReport.
  MViewPortCache(texts->GetNamedPort("Out1"), 0);
  MSetDetailPanel(former);
  ASSERT_EQ(gReports.size(), 1u);
  EXPECT_EQ(gReports[0].layer, segment);
  EXPECT_EQ(gReports[0].type, 140);
  EXPECT_EQ(gReports[0].width, 500);
  EXPECT_EQ(gReports[0].height, 500);
  ASSERT_EQ(model->GetWindows().GetCount(), 1);

  // The model's end closes what is still open.
  auto* report = static_cast<XOMEvObject*>(model->GetWindows()[0]);
  bool closed = false;
  // EvImmediate makes the callback run during the destruction itself, so the flag is already set
  // when model.reset() returns and no event loop is needed.
  report->AddCallback(
      WObjectDestroyEvent::Code, [](XOMEvent* event) { *static_cast<bool*>(event->GetUserData()) = true; }, EvImmediate,
      nullptr, &closed);
  model.reset();
  EXPECT_TRUE(closed);
}

// ------------------------------------------------------------ viewer modules

class ViewerModuleTest : public CacheViewTest {
 protected:
  // Builds a viewer module with the given input ports. The viewer's name and size parameters are
  // declared but get no values here, so the titles and sizes in the requests are those used
  // without a setting.
  MModule* Viewer(const std::string& ports, const char* name = "BWViewer") {
    definitions_.push_back(std::unique_ptr<MStaticModule>(
        modeltest::MakeDefinition(Key("Name", "String", name) + Tree("InputPorts", ports) +
                                  pftest::Parameters({"ViewerName", "ViewerXSize", "ViewerYSize"}))));
    modules_.push_back(std::make_unique<MModule>(1, definitions_.back().get(), nullptr));
    return modules_.back().get();
  }
  // Sets the numbered layers on one port in the order given, all through a single open of the
  // file. A later layer does not replace an earlier one because each gets its own position.
  static void Give(MModule* module, const char* port, const std::string& path, std::vector<int> numbers, int type) {
    FILE* fp = GDBOpen(path.c_str(), "r");
    for (size_t i = 0; i < numbers.size(); ++i)
      module->GetNamedPort(port)->SetLayer(fp, numbers[i], type, static_cast<int>(i), kMDefaultLayers);
    GDBClose(fp);
  }
};

TEST_F(ViewerModuleTest, TheGreyViewerTellsWhatItCannotShow) {
  MModule* tableOnly = Viewer(Port("Input1") + Port("Table1", "Table"));
  // No layer was given to either port: having a table port without any usable picture is enough
  // for the refusal. A refusal shows in three places, the result 0, the failed state and the
  // module's log.
  EXPECT_EQ(ViewBWPF(tableOnly, nullptr), 0);
  EXPECT_TRUE(tableOnly->IsFailed());
  EXPECT_NE(std::string(tableOnly->GetLog()).find("Table layers are not supported for image viewing."),
            std::string::npos);
  EXPECT_TRUE(gShown.empty());
}

TEST_F(ViewerModuleTest, TheGreyViewerOpensWithBothTablesAndFlagsFour) {
  const std::string path = dir_.file("tables.zyq");
  pftest::WriteRaster(path, 4, 2, 1, 1, [](int, int x, int) { return x; });
  FILE* fp = GDBOpen(path.c_str(), "r+");
  // Patterns that an empty or untouched table would not match: pct[300] is 100 and lut[10] is 245.
  std::vector<uint8_t> pct(768), lut(256);
  for (int i = 0; i < 768; ++i) pct[i] = static_cast<uint8_t>(i / 3);
  for (int i = 0; i < 256; ++i) lut[i] = static_cast<uint8_t>(255 - i);
  const int p = IDBSegCreate(fp, "PCT", "", 171, 0);
  IDBPctIO(fp, 1, p, pct.data());
  const int l = IDBSegCreate(fp, "LUT", "", 170, 0);
  IDBLutIO(fp, 1, l, lut.data());
  GDBClose(fp);
  MModule* module = Viewer(Port("Input1") + Port("InputPCT", "PCT") + Port("InputLUT", "LUT"));
  Give(module, "Input1", path, {1}, 2);
  Give(module, "InputPCT", path, {p}, 171);
  Give(module, "InputLUT", path, {l}, 170);
  ASSERT_EQ(ViewBWPF(module, nullptr), 1) << module->GetLog();
  ASSERT_EQ(gShown.size(), 1u);
  const MFileViewRequest& r = gShown[0].request;
  EXPECT_EQ(r.flags, 4);
  EXPECT_EQ(r.file, path);
  EXPECT_EQ(r.title, "BW Viewer");
  EXPECT_EQ(std::vector<uint8_t>(r.pct.begin(), r.pct.end()), pct);
  // One lookup table was given, and the request carries it for all of its colour planes.
  for (const auto& table : r.lut) EXPECT_EQ(std::vector<uint8_t>(table.begin(), table.end()), lut);
}

TEST_F(ViewerModuleTest, TheColourViewerRefusesWhatItCannotCombine) {
  const std::string ports = Port("Input1") + Port("Input2") + Port("Input3") + Port("InputLUTRed", "LUT") +
                            Port("InputLUTGreen", "LUT") + Port("InputLUTBlue", "LUT");
  MModule* two = Viewer(ports, "RGBViewer");
  // One layer in two of the three raster ports is neither of the accepted arrangements: three or
  // more in the first port, or one in each.
  Give(two, "Input1", dir_.file("r0.zyq"), {1}, 2);
  Give(two, "Input2", dir_.file("r1.zyq"), {1}, 2);
  EXPECT_EQ(ViewRGBPF(two, nullptr), 0);
  EXPECT_EQ(std::string(two->GetLog()),
            "\nYou must have either 3 or more raster layers\nin the first port or 1 layer in every raster port\n.");
  EXPECT_TRUE(two->IsFailed());

  const std::string path = dir_.file("luts.zyq");
  pftest::WriteRaster(path, 4, 2, 1, 1, [](int, int x, int) { return x; });
  FILE* fp = GDBOpen(path.c_str(), "r+");
  std::vector<int> luts;
  for (int i = 0; i < 4; ++i) luts.push_back(IDBSegCreate(fp, "LUT", "", 170, 0));
  GDBClose(fp);
  MModule* four = Viewer(ports, "RGBViewer");
  // The raster side is complete here, so that the refusal can come only from the tables: two for
  // red, one for green and one for blue make four.
  for (const char* port : {"Input1", "Input2", "Input3"}) Give(four, port, dir_.file("r0.zyq"), {1}, 2);
  Give(four, "InputLUTRed", path, {luts[0], luts[1]}, 170);
  Give(four, "InputLUTGreen", path, {luts[2]}, 170);
  Give(four, "InputLUTBlue", path, {luts[3]}, 170);
  EXPECT_EQ(ViewRGBPF(four, nullptr), 0);
  EXPECT_NE(std::string(four->GetLog()).find("Unable to use more than 3 LUTs."), std::string::npos);
  EXPECT_TRUE(gShown.empty());
}

TEST_F(ViewerModuleTest, AViewerAlwaysOffersOneFreeVectorInput) {
  MModel model(nullptr, "viewer.mod");
  definitions_.push_back(std::unique_ptr<MStaticModule>(modeltest::MakeDefinition(
      Key("Name", "String", "Lines") + Tree("OutputPorts", Port("Out1", "Vector") + Port("Out2", "Vector")))));
  auto* source = new MModule(model.GetNewModuleId(), definitions_.back().get(), nullptr);
  model.AddModule(source);
  const std::string vector =
      Tree("MStaticPort", Key("Name", "String", "Vector1") + Key("Type", "String", "Vector") +
                              "(IsTemplate Bool TRUE)\n(IsMandatory Bool FALSE)\n(LayerMax Integer 1024)\n");
  definitions_.push_back(std::unique_ptr<MStaticModule>(
      modeltest::MakeDefinition(Key("Name", "String", "BWViewer") + Tree("InputPorts", Port("Input1") + vector))));
  auto* viewer = new MModule(model.GetNewModuleId(), definitions_.back().get(), nullptr);
  model.AddModule(viewer);
  // Counts the vector inputs in the module's input area as a pair: those without a pipe first,
  // then all of them. The raster input is passed over.
  auto freeVectors = [&] {
    int free = 0, all = 0;
    MPortArea* area = viewer->GetPortAreaAt(0);
    for (int i = 0; i < area->GetPortCount(); ++i) {
      if (!MIsVectorType(area->GetPort(i)->GetType())) continue;
      ++all;
      free += !area->GetPort(i)->IsConnected();
    }
    return std::make_pair(free, all);
  };
  // A new viewer is configured once: it gets its free vector input.
  ImageViewBWConfigPF(viewer, nullptr);
  EXPECT_EQ(freeVectors(), std::make_pair(1, 1));
  // Port 0 is the raster input, so the vector input that the configuration added stands at 1.
  ASSERT_TRUE(model.ConnectPorts(source->GetNamedPort("Out1"), viewer->GetPortAreaAt(0)->GetPort(1)));
  ImageViewBWConfigPF(viewer, nullptr);
  EXPECT_EQ(freeVectors(), std::make_pair(1, 2)) << "a new free input beside the connected one";
  // Two free inputs (the first one's pipe gone) fold back into one.
  model.DeletePipe(viewer->GetPortAreaAt(0)->GetPort(1)->GetPipe());
  // Events queued by the deletion are delivered before the viewer counts its inputs again.
  events_.dispatcher.DispatchLoop(EvAllButLowest);
  ImageViewBWConfigPF(viewer, nullptr);
  EXPECT_EQ(freeVectors(), std::make_pair(1, 1));
  // The model is a local object, so it is cleaned up and the queue emptied while it still exists.
  model.Cleanup();
  events_.dispatcher.DispatchLoop(EvAllButLowest);
}

TEST_F(ViewerModuleTest, TwoViewersOfBitmapsGetPicturesOfTheirOwn) {
  const std::string path = dir_.file("mask.zyq");
  pftest::WriteRaster(path, 8, 1, 1, 1, [](int, int, int) { return 0; });
  FILE* fp = GDBOpen(path.c_str(), "r+");
  const int s = IDBSegCreate(fp, "MASK", "", 101, 0);
  // The high bit is the leftmost pixel, so pixel 0 alone is painted. As the first mask it is red,
  // which is the 255 looked for in channel 1 below.
  uint8_t bits[1] = {0x80};
  IDBBitmapIO(fp, 1, s, 0, 0, 8, 1, bits, 8, 1);
  GDBClose(fp);
  for (int i = 0; i < 2; ++i) {
    MModule* module = Viewer(Port("Input1") + Port("InputBIT", "Bitmap"));
    Give(module, "InputBIT", path, {s}, 101);
    ASSERT_EQ(ViewBWPF(module, nullptr), 1) << module->GetLog();
  }
  ASSERT_EQ(gShown.size(), 2u);
  // With a shared file, closing one viewer would take the other's picture away, since a picture
  // goes with its viewer.
  EXPECT_NE(gShown[0].request.file, gShown[1].request.file);
  for (const Shown& shown : gShown) {
    EXPECT_EQ(shown.request.flags, 0);
    EXPECT_EQ(Bytes(shown.request.file, 1)[0], 255);
    // 8 by 1 keeps its proportions in 256 by 256.
    EXPECT_EQ(shown.request.width, 256);
    // 256 / 8 gives a factor of 32, so the single row becomes 32 high.
    EXPECT_EQ(shown.request.height, 32);
  }
}

}  // namespace

}  // namespace mcacheview_test
