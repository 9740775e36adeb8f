#include "cv/mapserver/wmthandler.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <jpeglib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <future>
#include <random>
#include <thread>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../mapmodel/eventlog.h"
#include "../mapmodel/polygonfilefixture.h"
#include "../mapmodel/styletablefixture.h"
#include "../mapmodel/utmrgbfile.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnstreams.h"
#include "base/render/objects/tyrnwriter.h"
#include "base/render/renderers/viewlayer.h"
#include "base/xom/containers.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/mapserver/gwsview.h"
#include "cv/mapserver/imageencoder.h"
#include "cv/mapserver/srsconvert.h"
#include "cv/mapserver/webserver.h"
#include "gearkit/gdidevice.h"
#include "testsupport.h"

namespace wmthandler_test {

namespace {

// Every pixel of channel c at c * 60: the file's colour survives any
// resampling.
uint8_t ChannelGrey(int c, int, int) { return static_cast<uint8_t>(c * 60); }

using styletabletest::gCurrent;
using styletabletest::StyleFileProject;

// Everything the message centre holds, one line per message.
std::vector<std::string> Messages() {
  std::vector<std::string> lines;
  TYRNMessageCentre* centre = GetMessageCentre();
  for (int i = 0; i < centre->GetChildCount(); ++i) {
    auto* message = dynamic_cast<TYRNMessage*>(centre->GetChild(i));
    if (!message) continue;
    std::string text;
    for (const std::string& line : TakeList(message->GetAllLines())) text += (text.empty() ? "" : " ") + line;
    lines.push_back(text);
  }
  return lines;
}

// A layer that only has a name and an id, for requests that never draw.
class NamedLayer : public TYRNMapLayer {
 public:
  explicit NamedLayer(const char* className = "TYRNMapLayer") : TYRNMapLayer(nullptr), className(className) {}
  const char* GetClassName() const override { return className; }
  const char* GetTypeDescription() const override { return "Test"; }
  const char* const* GetSourcePortNames() const override {
    static const char* const kNone[] = {nullptr};
    return kNone;
  }
  ProjInfo_t* GetProjection() override { return nullptr; }
  GDBLayer_t* GetGDBLayer() override { return gdb; }

  const char* className;
  GDBLayer_t* gdb = nullptr;
};

// A map of 100 x 100 mm holding one area over the sheet, an application
// whose project it is, and a fresh image handler.
class WMTHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TKVAppInstallMapModel();
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNMapVectorLayer", "TYRNMapLayer", nullptr);
    GetTKVApp()->SetProject(gCurrent);
    GetMessageCentre()->ClearMessages();
    map = NewMap("Map");
    area = areas.back();
    handler = new WMTHandler(nullptr, "Image");
  }
  void TearDown() override {
    handler->DestroyNow();
    for (TYRNMap* m : maps) m->DestroyNow();
    for (TYRNObject* o : late) o->DestroyNow();
    Pump();
    GetMessageCentre()->ClearMessages();
  }

  TYRNMap* NewMap(const char* name) {
    auto* made = new TYRNMap(gCurrent, name);
    made->SetPaperSize(0, 0, 100, 100);
    areas.push_back(made->FindAreaByIndex(made->NewArea(-1, -1)));
    EXPECT_NE(areas.back(), nullptr);
    maps.push_back(made);
    return made;
  }
  NamedLayer* AddNamed(const char* name, TYRNMap* to = nullptr, TYRNMapArea* in = nullptr,
                       const char* className = "TYRNMapLayer") {
    auto* layer = new NamedLayer(className);
    layer->SetName(name);
    (to ? to : map)->AddLayer(layer, in ? in : area, 0, 0, 0);
    layer->SetDisplayable(1);
    return layer;
  }
  // An RGB layer over a native file of 8 x 8 pixels in UTM 11 whose
  // ground is 800 x 800 m from (500000, 4000000).
  TYRNMapRGBLayer* AddImage(const char* name) {
    const std::string path = project.dir.file("rgb" + std::to_string(files++) + ".zyq");
    WriteUTMRGBFile(path, 8, 8, 4000800, 100, ChannelGrey);
    const int id = project.Files()->OpenFile(path.c_str(), "r");
    auto channel = [&](int c) {
      return static_cast<TYRNRasterLayer*>(project.Files()->GetTYRNFile(id)->GetLayerRef(2, c));
    };
    auto* layer = new TYRNMapRGBLayer(channel(1), channel(2), channel(3), -1);
    layer->SetName(name);
    map->AddLayer(layer, area, 0, 0, 0);
    layer->SetDisplayable(1);
    return layer;
  }
  void Ask(const std::string& text) {
    RUDRequest request(text.c_str(), "localhost", 0);
    handler->Handle(&request, nullptr);
  }

  StyleFileProject project;
  int files = 0;
  std::vector<TYRNMap*> maps;
  std::vector<TYRNMapArea*> areas;
  TYRNMap* map = nullptr;
  TYRNMapArea* area = nullptr;
  WMTHandler* handler = nullptr;
  // What the maps' layers use, destroyed after them.
  std::vector<TYRNObject*> late;
};

const char* const kWidthRange = "Valid range is between 1 and 1500";

TEST_F(WMTHandlerTest, EveryFailedCheckPostsItsMessageAndNothingIsAnswered) {
  AddNamed("a");
  const std::string good = "Request=Map&SRS=NONE&Width=10&Height=10&Format=GIF&Layers=a";
  struct Case {
    std::string text;
    std::vector<std::string> messages;
  } cases[] = {
      {good + "&BBox=0,0,10", {"A valid BBox must be at least 4 values"}},
      {good + "&BBox=5,0,5,10", {"BBox minimum shouldn't be greater than the maximum"}},
      {good + "&BBox=0,nan,10,10", {"Value 0,nan,10,10 is invalid for parameter BBox"}},
      {good + "&BBox=0,0,inf,10", {"Value 0,0,inf,10 is invalid for parameter BBox"}},
      {"Request=Map&SRS=NONE&BBox=0,0,1,1&Height=10&Format=GIF&Layers=a&Width=1501",
       {"Value 1501 is invalid for parameter Width", kWidthRange}},
      {"Request=Feature_Info&SRS=NONE&BBox=0,0,1,1&Height=1500&Format=GIF&Layers=a&Query_Layers=a&X=0&Y=0"
       "&FEATURE_COUNT=1&Width=1500",
       {}},
      {"Request=Map&SRS=NONE&BBox=0,0,1,1&Height=10&Format=GIF&Layers=a&Width=0",
       {"Value 0 is invalid for parameter Width", kWidthRange}},
      {"Request=Map&SRS=NONE&BBox=0,0,1,1&Height=10&Format=GIF&Layers=a&Width=99999999999",
       {"Value 99999999999 is invalid for parameter Width", kWidthRange}},
      {"Request=Map&BBox=0,0,1,1&Width=10&Height=10&Format=PNG&Layers=a&SRS=0",
       {"Value 0 is invalid for parameter SRS", "Value PNG is invalid for parameter Format"}},
      {"Request=Map&BBox=0,0,1,1&Width=10&Height=10&Format=GIF&Layers=a&SRS=EPSG:abc",
       {"Value EPSG:abc is invalid for parameter SRS"}},
      // A code the projection tables do not know is kept nowhere.
      {"Request=Map&BBox=0,0,1,1&Width=10&Height=10&Format=GIF&Layers=a&SRS=999999",
       {"Value 999999 is invalid for parameter SRS"}},
      {"Request=Print&BBox=0,0,1,1&SRS=NONE&Width=10&Height=10&Format=GIF&Layers=nosuch",
       {"Value Print is invalid for parameter Request", "Layers nosuch is unavailable"}},
      // Several missing parameters: one message each.
      {"BBox=0,0,1,1",
       {"Parameter Request is missing", "Parameter SRS is missing", "Parameter Width is missing",
        "Parameter Height is missing", "Parameter Format is missing", "Parameter Layers is missing"}},
      {"Request=Feature_Info&SRS=NONE&BBox=0,0,1,1&Width=10&Height=10&Format=GIF&Layers=a&Query_Layers=a"
       "&X=nan&Y=1e999",
       {"Value nan is invalid for parameter X", "Value 1e999 is invalid for parameter Y",
        "Parameter FEATURE_COUNT is missing"}},
  };
  for (const Case& c : cases) {
    GetMessageCentre()->ClearMessages();
    Ask(c.text);
    EXPECT_EQ(Messages(), c.messages) << c.text;
  }
}

TEST_F(WMTHandlerTest, SystemsAreKeptOncePerCodeAndClampedAtTheEdgesOfTheGlobe) {
  AddNamed("a");
  for (const char* srs : {"4326", "EPSG:4326", "epsg:4326", "NONE", "none", "04326"})
    Ask(std::string("Request=Feature_Info&BBox=0,0,1,1&Width=10&Height=10&Format=GIF&Layers=a&SRS=") + srs);
  TYRNObject* list = handler->GetNamedChild("SRSList");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetChildCount(), 2);
  EXPECT_STREQ(list->GetChild(0)->GetNameRef(), "EPSG:4326");
  EXPECT_STREQ(list->GetChild(1)->GetNameRef(), "NONE");

  struct Case {
    const char* text;
    int code;
  } codes[] = {{"NONE", 0},   {"4326", 4326}, {"EPSG:32611", 32611}, {"0", -1},          {"EPSG:0", -1}, {"x4326", -1},
               {"4326x", -1}, {"", -1},       {"-4326", -1},         {"99999999999", -1}};
  for (const Case& c : codes) EXPECT_EQ(SRSGeneric::ParseCode(c.text), c.code) << c.text;

  // The area takes the georeferencing of a long/lat layer.
  SRSGeneric geographic(nullptr, "EPSG:4326", "4326");
  ASSERT_TRUE(geographic.IsGeoreferenced());
  EXPECT_TRUE(geographic.IsGeographic());
  TYRNGeoref* areaGeoref = area->GetGeorefRef();
  ASSERT_NE(areaGeoref, nullptr);
  ProjInfo_t longLat;
  Geosys2ProjInfo(&longLat, "LONG/LAT    E012", -180, 90, 1, -1);
  areaGeoref->SetProjection(&longLat);
  double edge[2] = {0, 0}, inside[2] = {0, 0};
  EXPECT_EQ(geographic.ToPaper(-179.999999999, 0, area, &inside[0], &inside[1]),
            geographic.ToPaper(-180, 0, area, &edge[0], &edge[1]));
  EXPECT_DOUBLE_EQ(edge[0], inside[0]);
  EXPECT_DOUBLE_EQ(edge[1], inside[1]);
  double px = 0, py = 0;
  EXPECT_FALSE(geographic.ToPaper(180.5, 0, area, &px, &py));
  EXPECT_FALSE(geographic.ToPaper(0, -90.5, area, &px, &py));
  EXPECT_FALSE(geographic.ToPaper(0, 0, nullptr, &px, &py)) << "a georeferenced system needs an area";
  SRSGeneric none(nullptr, "NONE", "NONE");
  EXPECT_TRUE(none.ToPaper(12.5, 7, nullptr, &px, &py));
  EXPECT_EQ(px, 12.5);
  EXPECT_EQ(py, 7);
}

TEST_F(WMTHandlerTest, LayersAreChosenByClientNameAndOrderedAsAsked) {
  NamedLayer* roads = AddNamed("Roads, main 2");
  NamedLayer* b = AddNamed("b");
  NamedLayer* hidden = AddNamed("hidden");
  hidden->SetDisplayable(0);
  NamedLayer* a = AddNamed("a");
  const std::string info = "Request=Feature_Info&SRS=NONE&BBox=0,0,1,1&Width=10&Height=10&Format=GIF";

  Ask(info + "&Layers=AllProject");
  EXPECT_EQ(TakeList(DuplicateStringList(handler->GetProjectLayerNames())),
            (std::vector<std::string>{"Roadsmain2", "b", "a"}))
      << "only layers visible when the names are collected";
  EXPECT_EQ(roads->GetPriority(), 0);
  EXPECT_EQ(b->GetPriority(), 1);
  EXPECT_EQ(a->GetPriority(), 2);

  StringList asked = AddStringToList(AddStringToList(nullptr, "ROADSMAIN2"), "A");
  std::unique_ptr<XOMBag> chosen(handler->SelectLayers(asked));
  DestroyStringList(asked);
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->GetCount(), 2);

  // Feature_Info places the view and leaves visibility to the picks; a map
  // request shows exactly what it asked for.
  Ask("Request=Map&SRS=NONE&BBox=0,0,1,1&Width=10&Height=10&Format=GIF&Layers=b,a");
  EXPECT_EQ(b->GetPriority(), 0);
  EXPECT_EQ(a->GetPriority(), 1);
  EXPECT_TRUE(a->IsDisplayable());
  EXPECT_TRUE(b->IsDisplayable());
  EXPECT_FALSE(roads->IsDisplayable());
  EXPECT_FALSE(hidden->IsDisplayable());
  TYRNObject* view = map->GetNamedChild("RUDView");
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->IsA("TYRNGWSView"));
  EXPECT_EQ(gCurrent->GetActiveView(), nullptr) << "outside web-server mode the viewer's view stays active";
}

TEST_F(WMTHandlerTest, LayersOfTwoMapsOrAnImpossibleBoxGetNoPicture) {
  AddNamed("a");
  TYRNMap* other = NewMap("Other");
  AddNamed("z", other, areas.back());
  Ask("Request=Map&SRS=NONE&BBox=0,0,10,10&Width=10&Height=10&Format=GIF&Layers=a,z");
  EXPECT_EQ(Messages(), (std::vector<std::string>{"No unique map could be found for requested layers",
                                                  "Error processing request"}));

  GetMessageCentre()->ClearMessages();
  // A box of a billionth of a millimetre at 1500 pixels needs a raster far
  // wider than any raster can be.
  Ask("Request=Map&SRS=NONE&BBox=0,0,0.000000001,0.000000001&Width=1500&Height=1500&Format=GIF&Layers=a");
  const std::vector<std::string> messages = Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].find("Value "), 0u) << messages[0];
  EXPECT_NE(messages[0].find("is invalid for parameter BBox"), std::string::npos) << messages[0];
  EXPECT_EQ(messages[1], "Error processing request");
}

// Keeps what it is asked to encode.
class CaptureEncoder : public ImageEncoder {
 public:
  CaptureEncoder() : ImageEncoder(nullptr, "Capture") {}
  InputStream* Encode(const uint8_t* red, const uint8_t* green, const uint8_t* blue, const XOMRect& data,
                      const XOMRect& output, uint8_t, uint8_t, uint8_t) override {
    width = output.width;
    height = output.height;
    EXPECT_EQ(data.width, output.width);
    EXPECT_EQ(data.height, output.height);
    const size_t n = static_cast<size_t>(data.width) * data.height;
    planes[0].assign(red, red + n);
    planes[1].assign(green, green + n);
    planes[2].assign(blue, blue + n);
    auto* bytes = static_cast<unsigned char*>(std::malloc(1));
    bytes[0] = 'x';
    return new ByteArrayInputStream(bytes, 1, 0);
  }
  // How many pixels of a plane hold the value.
  int Count(int plane, int value) const {
    int n = 0;
    for (uint8_t v : planes[plane]) n += v == value;
    return n;
  }
  int width = 0, height = 0;
  std::vector<uint8_t> planes[3];
};

TEST_F(WMTHandlerTest, TheBoxIsDrawnAtTheAskedSizeInPaperUnitsOrByCode) {
  TYRNMapRGBLayer* image = AddImage("scene");
  XOMBag layers;
  layers.Add(image);
  const ANCRect paper = area->GetPaperRect();
  struct Case {
    const char* srs;
    RUDBBox box;
  } cases[] = {
      {"NONE", {paper.x0, paper.y0, paper.x1, paper.y1}},
      {"32611", {500000, 4000000, 500800, 4000800}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.srs);
    SRSGeneric srs(nullptr, c.srs, c.srs);
    CaptureEncoder encoder;
    std::unique_ptr<InputStream> stream(handler->GetViewHolder()->Render(&layers, &srs, &c.box, 40, 30, &encoder, 1));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(encoder.width, 40);
    EXPECT_EQ(encoder.height, 30);
    // The file's colour fills the picture but for a rim where the edge
    // pixels are resampled.
    EXPECT_GT(encoder.Count(0, 60), 40 * 30 * 8 / 10);
    EXPECT_GT(encoder.Count(1, 120), 40 * 30 * 8 / 10);
    EXPECT_GT(encoder.Count(2, 180), 40 * 30 * 8 / 10);
  }
  // Without the render flag the view is placed and nothing is encoded.
  CaptureEncoder encoder;
  SRSGeneric none(nullptr, "NONE", "NONE");
  const RUDBBox box{paper.x0, paper.y0, paper.x1, paper.y1};
  EXPECT_EQ(handler->GetViewHolder()->Render(&layers, &none, &box, 40, 30, &encoder, 0), nullptr);
  EXPECT_EQ(encoder.width, 0);
  ASSERT_NE(handler->GetViewHolder()->GetView(), nullptr);
  EXPECT_EQ(handler->GetViewHolder()->GetView()->GetViewport().width, 40);
  // The view goes with its map, and the holder forgets it.
  map->DestroyNow();
  maps.clear();
  EXPECT_EQ(handler->GetViewHolder()->GetView(), nullptr);
}

TEST_F(WMTHandlerTest, WindowsOfOneScaleShareTheViewLayerThatDrawsThem) {
  TYRNMapRGBLayer* image = AddImage("scene");
  XOMBag layers;
  layers.Add(image);
  SRSGeneric srs(nullptr, "32611", "32611");
  // Windows of 4 x 4 file pixels inside the file, each drawn 1:1 in the
  // file's colours, and all by one view layer.
  for (int i = 0; i < 9; ++i) {
    const double x = 500100 + 100 * (i % 3), y = 4000100 + 100 * (i / 3);
    const RUDBBox box{x, y, x + 400, y + 400};
    CaptureEncoder encoder;
    std::unique_ptr<InputStream> stream(handler->GetViewHolder()->Render(&layers, &srs, &box, 4, 4, &encoder, 1));
    ASSERT_NE(stream, nullptr) << i;
    EXPECT_EQ(encoder.Count(0, 60) + encoder.Count(1, 120) + encoder.Count(2, 180), 3 * 16) << i;
  }
  int viewLayers = 0;
  for (int i = 0; i < map->GetChildCount(); ++i) {
    auto* layer = dynamic_cast<TYRNViewLayer*>(map->GetChild(i));
    viewLayers += layer && layer->GetView() == handler->GetViewHolder()->GetView();
  }
  EXPECT_EQ(viewLayers, 1);
}

// The editing tools' pick stands in here: a list of hits handed out in
// turn, starting over once it has run through them.
struct PickScript {
  std::vector<std::pair<int32_t, int32_t>> hits;  // layer id, shape id
  int cycle = 0;
  size_t next = 0;
  int asked = 0;
};
PickScript gPick;

class ScriptedPick : public RUDSelection {
 public:
  int32_t NextHit(double, double, int32_t* layerId) override {
    ++gPick.asked;
    if (gPick.next >= gPick.hits.size()) {
      if (!gPick.cycle || gPick.hits.empty()) return -1;
      gPick.next = 0;
    }
    *layerId = gPick.hits[gPick.next].first;
    return gPick.hits[gPick.next++].second;
  }
};

const RUDSelectionHooks kPickSeams = {[](TYRNMap*, double tolerance) -> RUDSelection* {
  EXPECT_EQ(tolerance, 5.0);
  return new ScriptedPick;
}};

TEST_F(WMTHandlerTest, FeatureInfoWritesOneTableRowPerHitWithItsTextsEscaped) {
  MRYRegister();
  FILE* fp = GDBCreate(GDB_FORMAT_MEMORY, "roads", 10, 10, 0, 1, "");
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* table = GDBCreateLayer(fp, "Roads", "D", "");
  ASSERT_NE(table, nullptr);
  GDBAddField(table, "Name", GDB_FIELD_STRING, nullptr);
  GDBAddField(table, "Lanes", GDB_FIELD_INTEGER, nullptr);
  GDBAddField(table, "Width", GDB_FIELD_DOUBLE, nullptr);
  ASSERT_EQ(GDBCreateShape(table, 7), 7);
  GDBField value;
  value.s = const_cast<char*>("<b>Main & \"First\"</b>");
  GDBSetFieldValue(table, 7, 0, value);
  value.i = 4;
  GDBSetFieldValue(table, 7, 1, value);
  value.d = 12.5;
  GDBSetFieldValue(table, 7, 2, value);

  NamedLayer* roads = AddNamed("Roads<x>", map, area, "TYRNMapVectorLayer");
  roads->gdb = table;
  NamedLayer* other = AddNamed("other");
  RUDSetSelectionHooks(&kPickSeams);
  const int id = roads->GetLayerId();
  auto query = [&](int count) {
    XOMBag layers;
    layers.Add(roads);
    std::unique_ptr<TYRNCharArrayWriter> writer(RUDFeatureInfoWriter().Query(&layers, 10, 20, count));
    EXPECT_NE(writer, nullptr);
    return writer ? std::string(writer->GetCharArray()) : std::string();
  };
  const std::string row =
      "\t<TR>\n\t\t<TD>7</TD>\n\t\t<TD>&lt;b&gt;Main &amp; &quot;First&quot;&lt;/b&gt;</TD>\n"
      "\t\t<TD>4</TD>\n\t\t<TD>12.500000</TD>\n\t</TR>\n";
  const std::string head =
      "Roads&lt;x&gt;<TABLE BORDER=1>\n\t<TR>\n\t\t<TH>Shape Id</TH>\n\t\t<TH>Name</TH>\n"
      "\t\t<TH>Lanes</TH>\n\t\t<TH>Width</TH>\n\t</TR>\n";

  gPick = PickScript{{{id, 7}}};
  EXPECT_EQ(query(3), "<HTML>\n\t<BODY>\n" + head + row + "</TABLE>\n1 feature sent\n\t</BODY>\n</HTML>\n");
  EXPECT_EQ(gPick.asked, 2) << "the search after the last hit ends the answer";
  EXPECT_FALSE(other->IsDisplayable()) << "only the queried layers stay visible";

  // A pick that starts over is stopped at its first repeated hit, and a
  // huge count is cut to what can be answered.
  gPick = PickScript{{{id, 7}}, 1};
  const std::string page = query(2000000000);
  EXPECT_NE(page.find("1 feature sent\n"), std::string::npos);
  EXPECT_EQ(gPick.asked, 2);

  // Over the socket-less connection nothing is sent, and nothing breaks.
  gPick = PickScript{{{id, 7}}};
  Ask("Request=Feature_Info&SRS=NONE&BBox=0,0,10,10&Width=10&Height=10&Format=GIF&Layers=other"
      "&Query_Layers=Roads<x>&X=1&Y=2&FEATURE_COUNT=3");
  EXPECT_EQ(Messages(), std::vector<std::string>{});
  EXPECT_EQ(gPick.asked, 2);
  RUDSetSelectionHooks(nullptr);
  roads->gdb = nullptr;
  GDBClose(fp);
}

// One request as a client makes it: the framed body out, the answer in up
// to the server's close. Connected tells whether anybody listened.
std::string Request(int port, const std::string& body, bool* connected = nullptr) {
  std::string answer;
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (connected) *connected = ok;
  if (ok) {
    timeval limit{30, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    const uint32_t n = static_cast<uint32_t>(body.size());
    const unsigned char prefix[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                                     static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
    const std::string framed = std::string(reinterpret_cast<const char*>(prefix), 4) + body;
    send(s, framed.data(), framed.size(), MSG_NOSIGNAL);
    char buffer[4096];
    for (ssize_t got; (got = recv(s, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<size_t>(got));
  }
  close(s);
  return answer;
}

// The client on a thread of its own while the test polls the server.
std::string Exchange(TerravaneSocketServer* server, const std::string& body) {
  const int port = server->GetPort();
  auto client = std::async(std::launch::async, [port, body] { return Request(port, body); });
  for (int i = 0; i < 500 && client.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready; ++i)
    server->Poll();
  return client.get();
}

// Planes of a JPEG, decoded by the codec library itself.
bool DecodeJpeg(const std::string& bytes, int* width, int* height, std::vector<uint8_t>* rgb) {
  if (bytes.size() < 4 || static_cast<uint8_t>(bytes[0]) != 0xFF || static_cast<uint8_t>(bytes[1]) != 0xD8)
    return false;
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  *width = static_cast<int>(info.output_width);
  *height = static_cast<int>(info.output_height);
  rgb->assign(static_cast<size_t>(*width) * *height * 3, 0);
  while (info.output_scanline < info.output_height) {
    unsigned char* row = rgb->data() + static_cast<size_t>(info.output_scanline) * *width * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

// The planes of a native-file answer, read back through a file at path.
bool ReadNativeAnswer(const std::string& bytes, const std::string& path, int* width, int* height,
                      std::vector<uint8_t> planes[3]) {
  if (bytes.empty()) return false;
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
  FILE* fp = GDBOpen(path.c_str(), "r");
  if (!fp) return false;
  *width = GDBChanXSize(fp);
  *height = GDBChanYSize(fp);
  for (int c = 1; c <= 3; ++c) {
    planes[c - 1].assign(static_cast<size_t>(*width) * *height, 0);
    GDBByteChanIO(fp, 0, 0, 0, *width, *height, planes[c - 1].data(), *width, *height, 1, &c);
  }
  GDBClose(fp);
  return true;
}

TEST_F(WMTHandlerTest, ClientsGetTheMapOverTheSocketAsJpegOrNativeFile) {
  TYRNMapRGBLayer* image = AddImage("scene");
  const ANCRect paper = area->GetPaperRect();
  const int width = 64, height = 48;
  // What the view draws for the box, taken before any encoding.
  CaptureEncoder drawn;
  {
    XOMBag layers;
    layers.Add(image);
    SRSGeneric none(nullptr, "NONE", "NONE");
    const RUDBBox box{paper.x0, paper.y0, paper.x1, paper.y1};
    delete handler->GetViewHolder()->Render(&layers, &none, &box, width, height, &drawn, 1);
    ASSERT_EQ(drawn.width, width);
  }
  SetWebServerFactory(new WebServerFactory(-1));
  StartWebServer();
  auto* server = dynamic_cast<TerravaneSocketServer*>(GetWebServer());
  ASSERT_NE(server, nullptr);
  char box[200];
  std::snprintf(box, sizeof box, "%.17g,%.17g,%.17g,%.17g", paper.x0, paper.y0, paper.x1, paper.y1);
  const std::string map = std::string("Image?Request=Map&SRS=NONE&BBox=") + box + "&Width=64&Height=48&Layers=scene";

  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(DecodeJpeg(Exchange(server, map + "&Format=JPEG"), &w, &h, &rgb));
  EXPECT_EQ(w, width);
  EXPECT_EQ(h, height);
  double squares = 0;
  for (int i = 0; i < width * height; ++i)
    for (int c = 0; c < 3; ++c) {
      const double d = double(rgb[static_cast<size_t>(i) * 3 + c]) - drawn.planes[c][static_cast<size_t>(i)];
      squares += d * d;
    }
  const double mse = squares / (width * height * 3.0);
  EXPECT_GT(10 * std::log10(255.0 * 255.0 / std::max(mse, 1e-9)), 30.0) << "mean square error " << mse;

  // The native file comes back byte for byte as the view drew it.
  std::vector<uint8_t> planes[3];
  ASSERT_TRUE(ReadNativeAnswer(Exchange(server, map + "&Format=zyq"), project.dir.file("answer.zyq"), &w, &h, planes));
  EXPECT_EQ(w, width);
  EXPECT_EQ(h, height);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(planes[c], drawn.planes[c]) << "channel " << c + 1;

  // A request that fails its checks is closed without a byte.
  EXPECT_EQ(Exchange(server, map + "&Format=TIFF"), "");
  DestroyWebServer();
  DestroyWebServerFactory();
}

// A vector layer comes back in its styles' colours: the server draws it
// through the same memory device as a viewer window.
TEST_F(WMTHandlerTest, TheImageAnswerShowsAVectorLayerInItsColours) {
  static bool devices = (GDIRegisterDevices(), true);
  (void)devices;
  using polygonfiletest::Square;
  const std::string path = project.dir.file("parcels.zyq");
  const int segment =
      polygonfiletest::WritePolygonFile(path, {{Square(0, 0, 100, 100), "low"}, {Square(10, 60, 40, 90), "high"}});
  RSTIndirect* table = polygonfiletest::PolygonFillTable({{"low", 1, 0xFF0000}, {"high", 5, 0x0000FF}});
  auto* layer = new TYRNMapVectorLayer(project.Files()->OpenFile(path.c_str(), "r"), segment, table, 1);
  layer->SetName("parcels");
  map->AddLayer(layer, area, 1, 0, 0);
  layer->SetRST(table);
  layer->SetDisplayable(1);
  late.push_back(table);

  SetWebServerFactory(new WebServerFactory(-1));
  StartWebServer();
  auto* server = dynamic_cast<TerravaneSocketServer*>(GetWebServer());
  ASSERT_NE(server, nullptr);
  const ANCRect paper = area->GetPaperRect();
  char box[200];
  std::snprintf(box, sizeof box, "%.17g,%.17g,%.17g,%.17g", std::min(paper.x0, paper.x1), std::min(paper.y0, paper.y1),
                std::max(paper.x0, paper.x1), std::max(paper.y0, paper.y1));
  const int size = 50;
  int w = 0, h = 0;
  std::vector<uint8_t> planes[3];
  ASSERT_TRUE(ReadNativeAnswer(Exchange(server, std::string("Image?Request=Map&SRS=NONE&BBox=") + box +
                                                    "&Width=50&Height=50&Format=zyq&Layers=parcels"),
                               project.dir.file("answer.zyq"), &w, &h, planes));
  DestroyWebServer();
  DestroyWebServerFactory();
  ASSERT_EQ(w, size);
  ASSERT_EQ(h, size);
  // The pixel that shows ground point (x, y): the box spans the area's
  // paper, north up.
  auto at = [&](double x, double y) {
    double px = 0, py = 0;
    area->GeorefToPaper(x, y, &px, &py);
    const double x0 = std::min(paper.x0, paper.x1), x1 = std::max(paper.x0, paper.x1);
    const double y0 = std::min(paper.y0, paper.y1), y1 = std::max(paper.y0, paper.y1);
    const int col = static_cast<int>((px - x0) / (x1 - x0) * size),
              row = static_cast<int>((y1 - py) / (y1 - y0) * size);
    const size_t i = static_cast<size_t>(std::clamp(row, 0, size - 1)) * size + std::clamp(col, 0, size - 1);
    return (uint32_t{planes[0][i]} << 16) | (uint32_t{planes[1][i]} << 8) | planes[2][i];
  };
  struct Probe {
    double x, y;
    uint32_t rgb;
  } const probes[] = {{25, 75, 0x0000FF}, {75, 25, 0xFF0000}, {75, 75, 0xFF0000}, {25, 25, 0xFF0000}};
  for (const Probe& p : probes) EXPECT_EQ(at(p.x, p.y), p.rgb) << p.x << "," << p.y;
}

// The program as a user starts it on a machine without a display: a map
// server on a free port over one image file of the work folder, with no
// stretch, so that the pictures keep the file's values.
class BriselServer {
 public:
  BriselServer(const TempDir& work, const char* file) : log(work.file("brisel.log")) {
    WriteFile(work.file("test.prf"), "DefaultEnhancement: 1\n");
    // A port nobody holds: the system's choice for a socket closed again.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    EXPECT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&a), &length), 0);
    port = ntohs(a.sin_port);
    close(s);
    pid = fork();
    if (pid == 0) {
      const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out, 1);
      dup2(out, 2);
      if (chdir(work.path().c_str()) != 0) _exit(90);
      unsetenv("DISPLAY");
      setenv("ZYQGROUP", ZYQ_TEST_SHARE, 1);
      setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      const std::string portText = std::to_string(port);
      // A lone file is only opened as the program's one argument; after
      // other options "-f" names it.
      execl(BRISEL_PROGRAM, "brisel", "-rpreffile", "test.prf", "-webserver", portText.c_str(), "-f", file,
            static_cast<char*>(nullptr));
      _exit(91);
    }
    EXPECT_GT(pid, 0);
  }
  ~BriselServer() { Stop(); }

  // Until the program listens and has its project, a request gets
  // nothing: the first one is asked again until it is answered.
  // A program that ended meanwhile answers nobody: its log tells why. A
  // loaded machine may take long to start a sanitized program, so the
  // bound is a time and not a number of tries.
  std::string First(const std::string& ask) {
    std::string answer;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    while (answer.empty() && pid > 0 && std::chrono::steady_clock::now() < end) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        break;
      }
      answer = Request(port, ask);
      if (answer.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return answer;
  }
  std::string Ask(const std::string& ask) const { return Request(port, ask); }
  // Interrupts the program as Ctrl+C would; its wait status.
  int Stop() {
    if (pid <= 0) return status;
    kill(pid, SIGINT);
    waitpid(pid, &status, 0);
    pid = -1;
    return status;
  }
  std::string Log() const { return ReadFile(log); }

 private:
  std::string log;
  int port = 0;
  pid_t pid = -1;
  int status = -1;
};

TEST(BriselMapServer, AnswersAJpegOfTheOpenedFile) {
  ALLRegister();
  TempDir work;
  ASSERT_TRUE(WriteUTMRGBFile(work.file("sample.zyq"), 16, 16, 4001600, 100, ChannelGrey));
  BriselServer server(work, "sample.zyq");
  const std::string answer = server.First(
      "Image?Request=Map&SRS=EPSG:32611&BBox=500000,4000000,501600,4001600&Width=120&Height=90&Format=JPEG"
      "&Layers=AllProject");
  const int status = server.Stop();
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(DecodeJpeg(answer, &w, &h, &rgb)) << server.Log();
  EXPECT_EQ(w, 120);
  EXPECT_EQ(h, 90);
  // The centre of the picture is the file's colour.
  const size_t centre = (static_cast<size_t>(45) * 120 + 60) * 3;
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(rgb[centre + c], (c + 1) * 60, 4) << "channel " << c;
  EXPECT_TRUE(WIFEXITED(status)) << server.Log();
}

// Every pixel unlike its neighbours, in each channel apart: a picture one
// row or one column off shows at once.
uint8_t Noise(int c, int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
               static_cast<uint32_t>(c) * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  return static_cast<uint8_t>(h >> 24);
}

// A client asking for a box of whole file pixels at one picture pixel each
// gets exactly those pixels. The image lies on whole view pixels, but the
// box's way from the ground over the sheet to view pixels is not exact in
// binary; the smaller the pixels, the farther it strays.
TEST(BriselMapServer, UnscaledWindowsHoldExactlyTheFilePixels) {
  ALLRegister();
  struct Case {
    int side;
    double pixel;
  } cases[] = {{800, 10}, {800, 0.7}};
  for (const Case& c : cases) {
    SCOPED_TRACE("pixels of " + std::to_string(c.pixel) + " m");
    TempDir work;
    const double top = 4000000 + c.side * c.pixel;
    ASSERT_TRUE(WriteUTMRGBFile(work.file("noise.zyq"), c.side, c.side, top, c.pixel, Noise));
    BriselServer server(work, "noise.zyq");
    std::mt19937 random(13122);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    int wrong = 0;
    std::string first;
    for (int i = 0; i < 40; ++i) {
      const int w = uniform(1, 64), h = uniform(1, 64), x0 = uniform(0, c.side - w), y0 = uniform(0, c.side - h);
      char ask[300];
      std::snprintf(ask, sizeof ask,
                    "Image?Request=Map&SRS=32611&BBox=%.17g,%.17g,%.17g,%.17g&Width=%d&Height=%d&Format=ZYQ"
                    "&Layers=AllProject",
                    500000 + x0 * c.pixel, top - (y0 + h) * c.pixel, 500000 + (x0 + w) * c.pixel, top - y0 * c.pixel, w,
                    h);
      int gotW = 0, gotH = 0;
      std::vector<uint8_t> planes[3];
      ASSERT_TRUE(
          ReadNativeAnswer(i == 0 ? server.First(ask) : server.Ask(ask), work.file("window.zyq"), &gotW, &gotH, planes))
          << ask << "\n"
          << server.Log();
      ASSERT_EQ(gotW, w) << ask;
      ASSERT_EQ(gotH, h) << ask;
      bool same = true;
      for (int b = 0; b < 3 && same; ++b)
        for (int y = 0; y < h && same; ++y)
          for (int x = 0; x < w && same; ++x) {
            same = planes[b][static_cast<size_t>(y) * w + x] == Noise(b + 1, x0 + x, y0 + y);
            if (!same && first.empty())
              first = std::string(ask) + ": pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") of channel " +
                      std::to_string(b + 1) + " is not the file's";
          }
      wrong += !same;
    }
    EXPECT_EQ(wrong, 0) << "windows of 40 off the file's pixels; the first: " << first;
    EXPECT_TRUE(WIFEXITED(server.Stop())) << server.Log();
  }
}

}  // namespace

}  // namespace wmthandler_test
