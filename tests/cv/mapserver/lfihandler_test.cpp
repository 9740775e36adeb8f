/*
 * Sends feature queries to a running map server and checks the XML that comes back. WriteParcels
 * makes a small native file, the fixture puts it as a layer on a map and starts the server, and
 * Ask sends one request. Query, Layer and Fids nest the request text, and Answer parses the reply
 * for comparison. Two tests at the end call ReadGMLGeometry directly to check how coordinates and
 * reference systems are read. The expected ids rest on the order in which WriteParcels creates its
 * shapes.
 */
#include "cv/mapserver/lfihandler.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../mapmodel/styletablefixture.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/help/domwriter.h"
#include "base/low/vocabulary.h"
#include "base/proj/epsg.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrngeoref.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/initialdisplay.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/mapserver/webserver.h"
#include "serverclient.h"
#include "testsupport.h"

namespace lfihandler_test {

namespace {

namespace xc = XERCES_CPP_NAMESPACE;

using styletabletest::gCurrent;

// Shape ids of the layer below.
enum { kPolygon = 0, kLine = 1, kPoint = 2, kEmpty = 12 };

// A native file of one vector layer "Parcels": a square 100..400 with a
// hole 200..300, an open line, and points at (i, i) for ids 2 to 11, then
// a shape without vertices (id 12). Lanes is the id, Kind# "k" and the id,
// "2 lanes" half the id.
std::string WriteParcels(const TempDir& dir, int* segment) {
  const std::string path = dir.file("parcels.zyq");
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 1, 1, "BAND");
  EXPECT_NE(fp, nullptr);
  // The segment number goes back to the caller, who needs it to find the layer once the file is
  // opened again.
  GDBLayer_t* gdb = GDBCreateLayer(fp, "Parcels", "D", "");
  *segment = GDBLayer2Segment(gdb);
  GDBSetLayerType(gdb, 0);
  // The order of these calls fixes the field numbers used below: 0 is RingStart, 1 Lanes, 2 Kind#
  // and 3 the name with a blank and a leading digit.
  GDBAddField(gdb, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
  GDBAddField(gdb, "Lanes", GDB_FIELD_INTEGER, nullptr);
  GDBAddField(gdb, "Kind#", GDB_FIELD_STRING, nullptr);
  GDBAddField(gdb, "2 lanes", GDB_FIELD_DOUBLE, nullptr);
  GDBShape* shape = GDBShapeAlloc(gdb);
  // Rings are closed, with the first vertex repeated at the end, hence five vertices for a square.
  const GDBVertex outer[] = {{100, 100, 0}, {400, 100, 0}, {400, 400, 0}, {100, 400, 0}, {100, 100, 0}};
  const GDBVertex hole[] = {{200, 200, 0}, {300, 200, 0}, {300, 300, 0}, {200, 300, 0}, {200, 200, 0}};
  GDBAddRingToShape(gdb, shape, outer, 5);
  GDBAddRingToShape(gdb, shape, hole, 5);
  // Shapes get their ids in creation order, which the enum above and the expected lists depend on:
  // the polygon comes first, then the line, then the points.
  GDBSetShape(gdb, GDBCreateShape(gdb, -1), shape);
  GDBShapeFree(gdb, shape);
  const GDBVertex line[] = {{20, 236, 0}, {60, 276, 0}};
  GDBSetVertices(gdb, GDBCreateShape(gdb, -1), 2, line);
  for (int i = 2; i <= 11; ++i) {
    // Id and position agree, so a box from 2.5 to 5.5 must select just the points 3, 4 and 5.
    const GDBVertex point{static_cast<double>(i), static_cast<double>(i), 0};
    GDBSetVertices(gdb, GDBCreateShape(gdb, -1), 1, &point);
  }
  // No vertices are set for this last shape, yet it gets field values below, so an attribute
  // filter can match it while it has no geometry to write.
  GDBCreateShape(gdb, -1);
  for (int id = 0; id <= kEmpty; ++id) {
    GDBField value;
    value.i = id;
    GDBSetFieldValue(gdb, id, 1, value);
    const std::string kind = "k" + std::to_string(id);
    // The field takes a non-const pointer; the string behind it lives until the end of this round,
    // past the call that stores the value.
    value.s = const_cast<char*>(kind.c_str());
    GDBSetFieldValue(gdb, id, 2, value);
    value.d = id / 2.0;
    GDBSetFieldValue(gdb, id, 3, value);
  }
  // Closed here so that the fixture can open the finished file for reading.
  GDBClose(fp);
  return path;
}

// What a client reads of an answer, through a parser of its own.
struct Answer {
  // Kept beside the parsed form for failure messages and for checks on the raw text.
  std::string text;
  std::unique_ptr<xc::XercesDOMParser> parser = std::make_unique<xc::XercesDOMParser>();
  // Belongs to the parser, so elements found through it are valid only while this Answer lives.
  // Null when the text didn't parse.
  xc::DOMDocument* document = nullptr;

  explicit Answer(std::string answer) : text(std::move(answer)) {
    // With namespaces off, a prefixed name such as gml:feature is matched as plain text.
    parser->setDoNamespaces(false);
    // The last argument leaves the buffer with the text member; the source doesn't take it over.
    xc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(), "answer", false);
    parser->parse(source);
    document = parser->getErrorCount() ? nullptr : parser->getDocument();
  }
  std::vector<const xc::DOMElement*> All(const char* tag) const {
    std::vector<const xc::DOMElement*> found;
    // An unparsable answer gives an empty list, so tests check the document first where that
    // difference matters.
    if (!document) return found;
    // Finds the tag at any depth, in document order; the tests index into the result on that
    // basis.
    xc::DOMNodeList* list = document->getElementsByTagName(DOMFromUtf8(tag).c_str());
    for (XMLSize_t i = 0; i < list->getLength(); ++i)
      found.push_back(static_cast<const xc::DOMElement*>(list->item(i)));
    return found;
  }
  std::vector<int> Fids() const {
    std::vector<int> fids;
    // A feature written without a fid attribute counts as -1, so it still takes its place in the
    // list.
    for (const xc::DOMElement* f : All("gml:feature"))
      fids.push_back(f->hasAttribute(DOMFromUtf8("fid").c_str())
                         ? std::stoi(DOMToUtf8(f->getAttribute(DOMFromUtf8("fid").c_str())))
                         : -1);
    return fids;
  }
  std::vector<std::string> Texts(const char* tag) const {
    std::vector<std::string> texts;
    // The text content includes that of nested elements, and trimming removes the indentation
    // around it.
    for (const xc::DOMElement* e : All(tag)) texts.push_back(Trimmed(DOMToUtf8(e->getTextContent())));
    return texts;
  }
  // The element names directly under an element.
  static std::vector<std::string> Children(const xc::DOMElement* element) {
    // Indentation appears as text nodes between the elements, so only element nodes are taken.
    std::vector<std::string> names;
    for (const xc::DOMNode* n = element->getFirstChild(); n; n = n->getNextSibling())
      if (n->getNodeType() == xc::DOMNode::ELEMENT_NODE) names.push_back(DOMToUtf8(n->getNodeName()));
    return names;
  }
  static std::string Trimmed(const std::string& text) {
    const size_t a = text.find_first_not_of(" \n");
    const size_t b = text.find_last_not_of(" \n");
    // Text made up of blanks and line ends has no first character to keep and gives an empty
    // string.
    return a == std::string::npos ? "" : text.substr(a, b - a + 1);
  }
};

std::string Query(const std::string& layerQueries, const std::string& head = "") {
  // The head goes directly behind the element name. It can be attributes with a leading blank, or
  // it can close the tag itself and add a child element, leaving off that child's final bracket
  // because one is supplied here.
  return "FeatureInfo?message=<LayerInfoRequest" + head + ">" + layerQueries + "</LayerInfoRequest>";
}

std::string Layer(const std::string& inside, const std::string& attributes = "") {
  // The id has no blank although the fixture names the layer "Par cels": clients address a layer
  // by its name without blanks.
  return "<LayerQuery layerid=\"Parcels\"" + attributes + ">" + inside + "</LayerQuery>";
}

std::string Fids(std::initializer_list<int> ids) {
  std::string text;
  for (int id : ids) text += "<FeatureID fid=\"" + std::to_string(id) + "\"/>";
  return text;
}

struct LFIApp : styletabletest::StyleFileProject {
  // Runs after the base class has set up its project.
  LFIApp() { TYRNInitialDisplay::Initialize(); }
};

class LFIHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Xerces must be initialised before the first parser is made, including those inside Answer.
    xc::XMLPlatformUtils::Initialize();
    TKVAppInstallMapModel();
    GetTKVApp()->SetProject(gCurrent);
    map = new TYRNMap(gCurrent, "Sheet");
    area = map->FindAreaByIndex(map->NewArea(-1, -1));
    int segment = -1;
    // The call to WriteParcels fills in the segment while the arguments are evaluated, so it is
    // ready for the layer on the next line.
    const int fileId = gCurrent->GetFileManager()->OpenFile(WriteParcels(app.dir, &segment).c_str(), "r");
    layer = new TYRNMapVectorLayer(fileId, segment, nullptr, 0);
    layer->SetName("Par cels");
    map->AddLayer(layer, area, 0, 0, 1);
    // Without an opened vector layer every query would come back empty, so the test stops here
    // instead.
    ASSERT_NE(layer->GetGDBLayer(), nullptr);
    server = serverclient::StartServer();
    ASSERT_NE(server, nullptr);
  }
  void TearDown() override {
    // The server goes first, while the map it answers from still exists. Xerces is terminated
    // last; the parsers of a test body are local and already gone by then.
    DestroyWebServer();
    DestroyWebServerFactory();
    map->DestroyNow();
    xc::XMLPlatformUtils::Terminate();
  }
  std::string Ask(const std::string& body) { return serverclient::Request(server, body); }

  // Built before SetUp and destroyed after TearDown, so its project and temporary folder outlast
  // the map and the server.
  LFIApp app;
  TYRNMap* map = nullptr;
  TYRNMapArea* area = nullptr;
  TYRNMapVectorLayer* layer = nullptr;
  TerravaneSocketServer* server = nullptr;
};

TEST_F(LFIHandlerTest, QueriesSelectByIdsFiltersAndLimits) {
  // Id 12 is missing from the unfiltered list and from "Lanes > 8" because it has no geometry to
  // write. A limit on the request is shared by its queries: with 2, the first query's ids 2 and 3
  // use it up. Filters on the request and on a query must both hold: Lanes below 5 allows 0 to 4,
  // the box allows 3 to 9, which leaves 3 and 4.
  struct Case {
    const char* what;
    std::string body;
    std::vector<int> fids;
  } cases[] = {
      {"no filters: every feature", Query(Layer("")), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"up to maxFeatures", Query(Layer("", " maxFeatures=\"5\"")), {0, 1, 2, 3, 4}},
      {"an id twice is asked twice", Query(Layer(Fids({7, 7}))), {7, 7}},
      {"beginRecord skips lower ids uncounted", Query(Layer("", " beginRecord=\"10\" maxFeatures=\"2\"")), {10, 11}},
      {"one limit over two queries",
       Query(Layer(Fids({2, 3, 4})) + Layer(Fids({5, 6, 7})), " maxFeatures=\"2\""),
       {2, 3}},
      {"a box in the layer's coordinates",
       Query(Layer("<SpatialFilter><Rect><gml:Box><gml:coordinates>2.5,2.5 5.5,5.5</gml:coordinates></gml:Box>"
                   "</Rect></SpatialFilter>")),
       {3, 4, 5}},
      {"a polygon without coordinates adds nothing",
       Query(Layer(Fids({1, 2}) + "<SpatialFilter><Within><gml:Polygon/></Within></SpatialFilter>")),
       {1, 2}},
      {"an attribute query", Query(Layer("<PropertyFilter>Lanes &gt; 8</PropertyFilter>")), {9, 10, 11}},
      {"the request's filter and the query's",
       Query(Layer("<PropertyFilter>Lanes &lt; 5</PropertyFilter>"),
             "><SpatialFilter><Rect><gml:Box><gml:coordinates>2.5,2.5 9,9</gml:coordinates></gml:Box></Rect>"
             "</SpatialFilter"),
       {3, 4}},
      {"an unknown layer adds nothing", Query("<LayerQuery layerid=\"Nope\"/>" + Layer(Fids({3}))), {3}},
  };
  for (const Case& c : cases) {
    const Answer answer(Ask(c.body));
    ASSERT_NE(answer.document, nullptr) << c.what << "\n" << answer.text;
    EXPECT_EQ(answer.Fids(), c.fids) << c.what << "\n" << answer.text;
  }
  // A box in a system nobody knows selects nothing and says so.
  const Answer unknown(
      Ask(Query(Layer("<SpatialFilter><Rect><gml:Box srsName=\"EPSG:999999\"><gml:coordinates>"
                      "2.5,2.5 5.5,5.5</gml:coordinates></gml:Box></Rect></SpatialFilter>"))));
  EXPECT_TRUE(unknown.Fids().empty()) << unknown.text;
  ASSERT_EQ(unknown.Texts("Error").size(), 1u) << unknown.text;
  // Searching backwards from position 0 can match only at the start, so this tests the beginning
  // of the message and leaves its ending open.
  EXPECT_EQ(unknown.Texts("Error")[0].rfind("Query failed on layer Parcels", 0), 0u) << unknown.text;
  // The second query of the shared limit has nothing left.
  const Answer shared(Ask(cases[4].body));
  EXPECT_EQ(shared.Texts("Error"), std::vector<std::string>{"No result found for Parcels"});
}

TEST_F(LFIHandlerTest, FeaturesAreWrittenAsTheResponseFilterAsks) {
  const Answer all(Ask(Query(Layer(Fids({kPolygon, kLine, kPoint, kEmpty})))));
  ASSERT_NE(all.document, nullptr) << all.text;
  EXPECT_EQ(all.Fids(), (std::vector<int>{kPolygon, kLine, kPoint}));
  // The shape without vertices yields a note in place of a feature, and the other three are still
  // written.
  EXPECT_EQ(all.Texts("Error"), std::vector<std::string>{"No geometry for Feature Id 12 on layer Parcels"});
  const auto geometries = all.All("GeometryMember");
  ASSERT_EQ(geometries.size(), 3u);
  EXPECT_EQ(Answer::Children(geometries[0]), std::vector<std::string>{"gml:Polygon"});
  EXPECT_EQ(Answer::Children(geometries[1]), std::vector<std::string>{"gml:LineString"});
  EXPECT_EQ(Answer::Children(geometries[2]), std::vector<std::string>{"gml:Point"});
  // The hole is a boundary of its own.
  EXPECT_EQ(Answer::Children(all.All("gml:Polygon")[0]),
            (std::vector<std::string>{"gml:outerBoundaryIs", "gml:innerBoundaryIs"}));
  // Coordinates are listed in document order: 0 is the outer ring, 1 the hole, 2 the line and 3
  // the point.
  EXPECT_EQ(all.Texts("gml:coordinates")[1],
            "200.000000,200.000000,0.000000 300.000000,200.000000,0.000000 300.000000,300.000000,0.000000 "
            "200.000000,300.000000,0.000000 200.000000,200.000000,0.000000");
  EXPECT_EQ(all.Texts("gml:coordinates")[3], "2.000000,2.000000,0.000000");
  // Field names become element names: "#" as "_", a blank and a leading
  // digit made valid.
  EXPECT_EQ(Answer::Children(all.All("gml:feature")[2]),
            (std::vector<std::string>{"GeometryMember", "RingStart", "Lanes", "Kind_", "_2_lanes"}));
  EXPECT_EQ(all.Texts("Kind_")[2], "k2");
  // Half of id 2, written with six decimals like the coordinates.
  EXPECT_EQ(all.Texts("_2_lanes")[2], "1.000000");

  // Asking for the id alone keeps the fid attribute and leaves the feature without child elements.
  const Answer ids(Ask(Query(Layer(Fids({kPoint}) + "<ResponseFilter><PropertyName>#Id#</PropertyName>"
                                                    "</ResponseFilter>"))));
  EXPECT_EQ(ids.Fids(), std::vector<int>{kPoint});
  EXPECT_TRUE(Answer::Children(ids.All("gml:feature")[0]).empty()) << ids.text;
  const Answer some(Ask(Query(Layer(Fids({kPoint}) + "<ResponseFilter><PropertyName>#GEOMETRY#</PropertyName>"
                                                     "<PropertyName>Lanes</PropertyName></ResponseFilter>"))));
  // A response filter that doesn't name the id drops the fid attribute, which Fids shows as -1.
  EXPECT_EQ(some.Fids(), std::vector<int>{-1});
  EXPECT_EQ(Answer::Children(some.All("gml:feature")[0]), (std::vector<std::string>{"GeometryMember", "Lanes"}));

  // The layer's box is the union of its points' boxes, every corner.
  const Answer boxed(Ask(Query(Layer(Fids({3, 5, 4}), " fullEnvelope=\"true\""))));
  const auto layers = boxed.All("Layer");
  ASSERT_EQ(layers.size(), 1u);
  EXPECT_EQ(Answer::Children(layers[0])[0], "gml:boundedBy");
  // The layer's box is written ahead of its features, so its coordinates are the first in the
  // document.
  EXPECT_EQ(boxed.Texts("gml:coordinates")[0], "3.000000,3.000000 5.000000,5.000000");
}

TEST_F(LFIHandlerTest, TheAnswerIsTheDeclarationAnEmptyLineAndTwoBlanksALevel) {
  const std::string text = Ask(Query(Layer(Fids({kPoint}))));
  const std::vector<std::string> lines = TextLines(text);
  ASSERT_GE(lines.size(), 5u) << text;
  EXPECT_EQ(lines[0], "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "<Response>");
  EXPECT_EQ(lines[3], "  <LayerCollection xmlns:gml=\"http://www.opengis.net/gml\">");
  EXPECT_EQ(lines[4], "    <gml:boundedBy>");
  // Without fullEnvelope the box is written with an empty null element instead of coordinates.
  EXPECT_EQ(lines[5], "      <null/>");
}

TEST_F(LFIHandlerTest, BadRequestsGetTheirNotesOrNoAnswer) {
  const std::string secret = app.dir.file("secret.txt");
  std::ofstream(secret) << "SECRET-CONTENT";
  // Reduces an answer to the text of its root. The two marker strings make a failed comparison
  // tell whether the answer didn't parse or held elements where only a note was expected.
  auto onlyText = [](const std::string& text) {
    const Answer answer(text);
    if (!answer.document) return std::string("<unparsable>");
    const xc::DOMElement* root = answer.document->getDocumentElement();
    if (!Answer::Children(root).empty()) return std::string("<elements>");
    return Answer::Trimmed(DOMToUtf8(root->getTextContent()));
  };
  EXPECT_EQ(onlyText(Ask("FeatureInfo?message=<LayerInfoRequest><LayerQuery")), "Error parsing message");
  // The message declares an external entity that names a local file and uses it inside a filter.
  // It must get the same note as malformed XML, and the file's content must not appear in the raw
  // answer.
  const std::string entity = "FeatureInfo?message=<!DOCTYPE LayerInfoRequest [<!ENTITY x SYSTEM \"file://" + secret +
                             "\">]><LayerInfoRequest>" + Layer("<PropertyFilter>&x;</PropertyFilter>") +
                             "</LayerInfoRequest>";
  const std::string refused = Ask(entity);
  EXPECT_EQ(onlyText(refused), "Error parsing message");
  EXPECT_EQ(refused.find("SECRET"), std::string::npos);
  // Well-formed XML with another root gets an empty answer, unlike a message that can't be parsed.
  EXPECT_EQ(Ask("FeatureInfo?message=<Other/>"), "") << "no LayerInfoRequest, no answer";
  EXPECT_EQ(Ask("FeatureInfo?text=x"), "");
  EXPECT_EQ(serverclient::LastMessage(), "No message");

  // Without an application there is no project either.
  TKVApp* application = SetTKVApp(nullptr);
  EXPECT_EQ(onlyText(Ask(Query(Layer("")))), "No project loaded");
  // Put back at once, since the application is global and the fixture installed it for the code
  // that follows.
  SetTKVApp(application);
}

TEST_F(LFIHandlerTest, CoordinatesAndSystemsOfAGeometry) {
  {
    // Parses a geometry wrapped in a Within element and returns the name of its coordinate system,
    // or an empty string when ReadGMLGeometry returns no georeference. The vertices go to the
    // caller's list.
    auto read = [](const std::string& geometry, GMLVertexList* vertices) {
      xc::XercesDOMParser parser;
      const std::string text = "<Within>" + geometry + "</Within>";
      xc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(), "q", false);
      parser.parse(source);
      TYRNGeoref* georef =
          ReadGMLGeometry("gml:Polygon", parser.getDocument()->getDocumentElement(), vertices, nullptr);
      // Copied into a string before the georeference that holds the name is destroyed.
      std::string projection = georef ? georef->GetProjectionRef()->geosys : "";
      if (georef) georef->DestroyNow();
      return projection;
    };
    GMLVertexList plain;
    // By default a comma separates the numbers of a vertex and a blank separates vertices; a
    // missing third number reads as 0.
    EXPECT_EQ(read("<gml:Polygon><gml:coordinates>1,2 3,4</gml:coordinates></gml:Polygon>", &plain), "");
    ASSERT_EQ(plain.GetCount(), 2);
    EXPECT_EQ(plain.Get()[0].x, 1);
    EXPECT_EQ(plain.Get()[0].y, 2);
    EXPECT_EQ(plain.Get()[0].z, 0);
    EXPECT_EQ(plain.Get()[1].x, 3);
    EXPECT_EQ(plain.Get()[1].y, 4);
    GMLVertexList a, b, c;
    // The cs and ts attributes replace both separators, so "1;2;3|4;5" reads as (1, 2, 3) and (4,
    // 5).
    const std::string coded = read(
        "<gml:Polygon srsName=\"EPSG:4326\"><gml:coordinates cs=\";\" ts=\"|\">1;2;3|4;5</gml:coordinates>"
        "</gml:Polygon>",
        &a);
    EXPECT_FALSE(coded.empty());
    // A bare number is taken as an EPSG code and must name the same system as the prefixed form.
    EXPECT_EQ(read("<gml:Polygon srsName=\"4326\"><gml:coordinates>1,2</gml:coordinates></gml:Polygon>", &b), coded);
    ASSERT_EQ(a.GetCount(), 2);
    EXPECT_EQ(a.Get()[0].z, 3);
    EXPECT_EQ(a.Get()[1].y, 5);
  }
}

TEST_F(LFIHandlerTest, NoneReadsPaperPositionsOfTheLayersArea) {
  xc::XercesDOMParser parser;
  const std::string text =
      "<Rect><gml:Box srsName=\"NONE\"><gml:coordinates>10,20 30,40</gml:coordinates></gml:Box></Rect>";
  xc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(), "q", false);
  parser.parse(source);
  GMLVertexList vertices;
  // The map area is passed here because NONE means positions on its paper; the vertices come back
  // converted to the area's own system.
  TYRNGeoref* georef = ReadGMLGeometry("gml:Box", parser.getDocument()->getDocumentElement(), &vertices, area);
  ASSERT_NE(georef, nullptr);
  EXPECT_STREQ(georef->GetNameRef(), "AreaGeoref");
  EXPECT_TRUE(georef->IsEqual(area->GetGeorefRef()));
  // The caller owns the returned georeference and has to destroy it.
  georef->DestroyNow();
  double x = 0, y = 0;
  // The area's own conversion supplies the expected position of the second vertex, 30,40 on paper.
  ASSERT_TRUE(area->PaperToGeoref(30, 40, &x, &y));
  ASSERT_EQ(vertices.GetCount(), 2);
  EXPECT_DOUBLE_EQ(vertices.Get()[1].x, x);
  EXPECT_DOUBLE_EQ(vertices.Get()[1].y, y);
}

}  // namespace

}  // namespace lfihandler_test
