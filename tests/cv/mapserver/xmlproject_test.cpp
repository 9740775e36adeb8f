/*
 * Asks a running web server for the XMLProject description of a project and checks the text, the
 * refusals and the file it can write. The fixture sets up a map with one area, adds layers with a
 * chosen class name and georeferencing, and sends requests through Ask. A refused request answers
 * with an empty string, and the reason is then read through LastMessage. The last test takes the
 * server's answer as its pattern for the file written by the project command.
 */
#include "cv/mapserver/xmlproject.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../mapmodel/styletablefixture.h"
#include "base/low/netlink.h"
#include "base/proj/epsg.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/mapserver/webserver.h"
#include "cv/shell/projectcommands.h"
#include "gearkit/wpref.h"
#include "serverclient.h"
#include "testsupport.h"

namespace xmlproject_test {

namespace {

using styletabletest::gCurrent;

// A map layer of a chosen class with a georeferencing of the test's own.
class GeoLayer : public TYRNMapLayer {
 public:
  explicit GeoLayer(const char* className) : TYRNMapLayer(nullptr), className(className) {}
  const char* GetClassName() const override { return className; }
  const char* GetTypeDescription() const override { return "Test"; }
  const char* const* GetSourcePortNames() const override {
    static const char* const kNone[] = {nullptr};
    return kNone;
  }
  ProjInfo_t* GetProjection() override { return nullptr; }
  TYRNGeoref* GetGeorefRef() override { return georef; }

  const char* className;
  // Null means a layer without georeferencing. The layer does not delete it; XMLProjectTest keeps
  // those it makes in georefs.
  TYRNGeoref* georef = nullptr;
};

using serverclient::LastMessage;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool HasLineStarting(const std::string& text, const std::string& head) {
  for (const std::string& line : Lines(text))
    if (line.compare(0, head.size(), head) == 0) return true;
  return false;
}

// The numbers are printed with six decimals, so 100 becomes 100.000000; the comparison with the
// served text is exact, down to the spaces.
std::string Box(const char* head, double x0, double x1, double y0, double y1) {
  char text[256];
  std::snprintf(text, sizeof text, "%s minx=\"%f\" maxx=\"%f\" miny=\"%f\" maxy=\"%f\"/>", head, x0, x1, y0, y1);
  return text;
}

// EXPECT is used because a failing ASSERT returns without a value, which this function's return
// type does not allow. An unknown code marks the test failed and info is still returned.
ProjInfo_t Projection(int code) {
  ProjInfo_t info;
  InitProjInfo(&info, 0);
  EXPECT_EQ(EPSGCodeToProjInfo(code, &info), 1) << code;
  return info;
}

class XMLProjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TKVAppInstallMapModel();
    // GeoLayer merely reports this name, so the class is entered in the registry by hand. In the
    // expected text it makes a layer queryable, which plain TYRNMapLayer does not.
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNMapVectorLayer", "TYRNMapLayer", nullptr);
    GetTKVApp()->SetProject(gCurrent);
    GetMessageCentre()->ClearMessages();
    map = new TYRNMap(gCurrent, "Map");
    map->SetPaperSize(0, 0, 100, 100);
    area = map->FindAreaByIndex(map->NewArea(-1, -1));
    ASSERT_NE(area, nullptr);
    server = serverclient::StartServer();
    ASSERT_NE(server, nullptr);
  }
  void TearDown() override {
    // The server goes first so that it cannot answer from a map being destroyed. The
    // georeferencings go after the map because GeoLayer holds plain pointers to them.
    DestroyWebServer();
    DestroyWebServerFactory();
    map->DestroyNow();
    for (TYRNGeoref* g : georefs) g->DestroyNow();
    GetMessageCentre()->ClearMessages();
    WPrefSet("WebServerOutputDirectory", nullptr);
  }
  GeoLayer* Add(const char* name, const char* className = "TYRNMapLayer") {
    auto* layer = new GeoLayer(className);
    layer->SetName(name);
    map->AddLayer(layer, area, 0, 0, 0);
    return layer;
  }
  // 800 x 800 m of UTM 11 from (500000, 4000000).
  TYRNGeoref* Utm() {
    auto* georef = new TYRNGeoref(nullptr, "Utm");
    const ProjInfo_t utm = Projection(32611);
    georef->SetProjection(&utm);
    georef->SetXYSize(8, 8);
    // The corners are given as left, top, right, bottom. Eight pixels across 800 m make each pixel
    // 100 m wide and high.
    georef->SetULLRCorners(500000, 4000800, 500800, 4000000);
    georefs.push_back(georef);
    return georef;
  }
  std::string Ask(const std::string& parameters) { return serverclient::Request(server, "XMLProject?" + parameters); }

  TempDir dir;
  styletabletest::StyleFileProject project;
  TYRNMap* map = nullptr;
  TYRNMapArea* area = nullptr;
  TerravaneSocketServer* server = nullptr;
  std::vector<TYRNGeoref*> georefs;
};

TEST_F(XMLProjectTest, OneMapOfTwoLayersIsDescribedLineByLine) {
  Add("Roads, main", "TYRNMapVectorLayer");
  Add("Image <1>");
  const ANCRect paper = area->GetPaperRect();
  const std::string host = NETHostname();
  const std::string port = std::to_string(server->GetPort());
  auto entry = [&](const std::string& id, bool queryable, const std::string& box) {
    return "\t\t<maplayer layerid=\"" + id + "\" queryable=\"" + (queryable ? "true" : "false") +
           "\">\n\t\t\t<layertype>image</layertype>\n\t\t\t<mapprovider>CentrixConnector</mapprovider>\n"
           "\t\t\t<port>" +
           port + "</port>\n\t\t\t<hostname>" + host + "</hostname>\n\t\t\t" + box +
           "\n\t\t\t<style>\n\t\t\t\t<name>Default</name>\n\t\t\t</style>\n\t\t</maplayer>\n";
  };
  // Neither layer has a georeferencing, so both get the area's paper rectangle. The y values are
  // sorted because the rectangle may hold them in falling order.
  const std::string layerBox =
      Box("<bbox SRS=\"NONE\"", paper.x0, paper.x1, std::min(paper.y0, paper.y1), std::max(paper.y0, paper.y1));
  // AllProject comes first and covers the whole paper, 0 to 100 both ways. Then come the layers in
  // the order added: the first name loses its comma and space, the second loses its space and has
  // its angle brackets escaped.
  const std::string expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mapservice-config>\n\t<map>\n" +
                               entry("AllProject", false, Box("<bbox SRS=\"NONE\"", 0, 100, 0, 100)) +
                               entry("Roadsmain", true, layerBox) + entry("Image&lt;1&gt;", false, layerBox) +
                               "\t</map>\n</mapservice-config>\n";
  EXPECT_EQ(Ask("output=socket"), expected);
  EXPECT_EQ(Ask("output=SOCKET"), expected);
}

// Both layers lie in the same area, and one has no georeferencing, which is what sets their
// entries apart. Easting 500000 is the central meridian of UTM zone 11, 117 degrees west, which
// gives the expected start of minx.
TEST_F(XMLProjectTest, BoxLinesFollowTheLayersGeoreferencing) {
  const ProjInfo_t utm = Projection(32611);
  ASSERT_EQ(ProjInfoToEPSGCode(&utm), 32611);
  GeoLayer* coded = Add("coded");
  coded->georef = Utm();
  Add("plain");
  // Cuts out one layer's entry, up to its closing tag, so that a box line of another layer cannot
  // satisfy a check. An unknown id gives an empty string.
  auto entryOf = [](const std::string& text, const std::string& id) {
    const size_t at = text.find("layerid=\"" + id + "\"");
    return at == std::string::npos ? std::string() : text.substr(at, text.find("</maplayer>", at) - at);
  };
  area->SetProjection(&utm);
  std::string text = Ask("output=socket");
  EXPECT_TRUE(HasLineStarting(entryOf(text, "coded"), "\t\t\t<latlongbbox  minx=\"-117.")) << text;
  EXPECT_TRUE(HasLineStarting(entryOf(text, "coded"), "\t\t\t<bbox SRS=\"32611\" minx=")) << text;
  for (const char* head : {"\t\t\t<latlongbbox", "\t\t\t<bbox SRS=\"3"})
    EXPECT_FALSE(HasLineStarting(entryOf(text, "plain"), head)) << "no georeferencing: " << head;

  // An area in a system without a code keeps the geographic box only.
  const ProjInfo_t metre = [] {
    ProjInfo_t info;
    InitProjInfo(&info, 0);
    std::snprintf(info.geosys, sizeof info.geosys, "METRE");
    return info;
  }();
  // Only the area changes here; the layer named coded keeps its UTM georeferencing, which is why
  // its geographic box remains.
  area->SetProjection(&metre);
  ASSERT_EQ(ProjInfoToEPSGCode(area->GetGeorefRef()->GetProjectionRef()), -1);
  text = Ask("output=socket");
  EXPECT_TRUE(HasLineStarting(entryOf(text, "coded"), "\t\t\t<latlongbbox")) << text;
  EXPECT_FALSE(HasLineStarting(entryOf(text, "coded"), "\t\t\t<bbox SRS=\"3")) << text;
}

TEST_F(XMLProjectTest, MissingOrRefusedOutputWritesNothing) {
  Add("a");
  struct Case {
    std::string parameters;
    std::string message;
  } cases[] = {
      {"file=x.xml", "Parameter output is missing"},
      {"output=printer", "Value printer is invalid for parameter output"},
      // No folder named by the user: no file may be written at all.
      {"output=file&file=" + dir.file("x.xml"), "Value file is invalid for parameter output"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Ask(c.parameters), "") << c.parameters;
    EXPECT_EQ(LastMessage(), c.message) << c.parameters;
  }
  EXPECT_FALSE(std::ifstream(dir.file("x.xml")).good());

  // With a folder set, output=file is accepted, and the checks move on to the name. A step
  // upwards, a subfolder and an absolute path are refused alike.
  WPrefSet("WebServerOutputDirectory", dir.path().c_str());
  for (const char* name : {"../x.xml", "sub/x.xml", "..", "/tmp/x.xml"}) {
    EXPECT_EQ(Ask(std::string("output=file&file=") + name), "") << name;
    EXPECT_EQ(LastMessage(), std::string("Value ") + name + " is invalid for parameter file");
  }
  EXPECT_EQ(Ask("output=file"), "");
  EXPECT_EQ(LastMessage(), "Parameter file is missing");

  // A plain name lands inside the folder, whole, and nothing else stays.
  EXPECT_EQ(Ask("output=file&file=desc.xml"), "");
  // The request itself answers with nothing; the file holds the very text that output=socket
  // returns.
  std::ifstream written(dir.file("desc.xml"));
  std::stringstream content;
  content << written.rdbuf();
  EXPECT_EQ(content.str(), Ask("output=socket"));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"desc.xml"});
}

// The project command "ExportXmlProject" writes the same description into a
// file, with the version number in place of the server's port.
TEST_F(XMLProjectTest, TheProjectCommandWritesTheDescriptionIntoAFile) {
  Add("Roads, main", "TYRNMapVectorLayer");
  const std::string path = dir.file("project.xml");
  ASSERT_EQ(ExportProjectDescription(gCurrent, path.c_str()), 1);
  std::ifstream written(path);
  std::stringstream content;
  content << written.rdbuf();
  std::string expected = Ask("output=socket");
  const std::string port = "<port>" + std::to_string(server->GetPort()) + "</port>";
  for (size_t at; (at = expected.find(port)) != std::string::npos;)
    expected.replace(at, port.size(), "<port>1450</port>");
  char host[256] = "";
  // One byte is held back, so the zero-filled buffer stays terminated even if the name is cut off.
  gethostname(host, sizeof host - 1);
  const std::string served = std::string("<hostname>") + NETHostname() + "</hostname>",
                    own = "<hostname>" + std::string(host) + "</hostname>";
  // The search goes on behind the inserted text. Starting from the front again would never end
  // when both host names are equal.
  for (size_t at = 0; (at = expected.find(served, at)) != std::string::npos; at += own.size())
    expected.replace(at, served.size(), own);
  EXPECT_EQ(content.str(), expected);
  // Guards against two empty texts passing as equal.
  EXPECT_NE(expected.find("layerid=\"Roadsmain\""), std::string::npos);
}

}  // namespace

}  // namespace xmlproject_test
