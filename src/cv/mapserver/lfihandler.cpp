// The feature query handler: safe parsing of the query, DOM helpers, reading GML geometries, finding the named
// layers, and applying id, spatial and attribute filters before the answer is written.
#include "cv/mapserver/lfihandler.h"

#include <strings.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>
#include <xercesc/util/XMLException.hpp>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/gdb/vector/gdbgeometry.h"
#include "base/help/domwriter.h"
#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/proj/epsg.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/queryoperators.h"
#include "base/render/objects/shapeidlist.h"
#include "base/render/objects/spatialop.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnwriter.h"
#include "base/xom/containers.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/project.h"
#include "cv/mapserver/gmlanswer.h"
#include "cv/mapserver/webserver.h"

namespace xc = XERCES_CPP_NAMESPACE;

namespace {

// Entity expansions one query may cost before it is refused.
const XMLSize_t kEntityExpansionLimit = 10000;

using XText = std::basic_string<XMLCh>;

// With namespaces off the name keeps its prefix, so a GML polygon compares as "gml:Polygon", not
// "Polygon".
std::string NameOf(const xc::DOMNode* node) { return DOMToUtf8(node->getNodeName()); }

// A null node gives false, so callers may pass a lookup result directly. The comparison is exact,
// case included.
bool Is(const xc::DOMNode* node, const char* name) {
  return node && node->getNodeType() == xc::DOMNode::ELEMENT_NODE && NameOf(node) == name;
}

// The element's attribute, or null when it has none of that name.
const XMLCh* Attribute(const xc::DOMElement* element, const char* name) {
  const xc::DOMAttr* attribute = element->getAttributeNode(DOMFromUtf8(name).c_str());
  return attribute ? attribute->getValue() : nullptr;
}

// The fallback covers a missing attribute, not a malformed one: with a fallback of -1,
// maxFeatures="abc" gives 0 because atoi finds no digits.
int IntAttribute(const xc::DOMElement* element, const char* name, int fallback) {
  const XMLCh* value = Attribute(element, name);
  return value ? std::atoi(DOMToUtf8(value).c_str()) : fallback;
}

// When the attribute is present, "true" in any case is true and any other text, "1" or "yes"
// included, is false.
bool BoolAttribute(const xc::DOMElement* element, const char* name, bool fallback) {
  const XMLCh* value = Attribute(element, name);
  return value ? strcasecmp(DOMToUtf8(value).c_str(), "true") == 0 : fallback;
}

// Searches at any depth in document order and leaves out the element itself. The pointers belong
// to the document and end with it.
std::vector<const xc::DOMElement*> Descendants(const xc::DOMElement* element, const char* tag) {
  std::vector<const xc::DOMElement*> found;
  xc::DOMNodeList* list = element->getElementsByTagName(DOMFromUtf8(tag).c_str());
  for (XMLSize_t i = 0; list && i < list->getLength(); ++i)
    found.push_back(static_cast<const xc::DOMElement*>(list->item(i)));
  return found;
}

// The element itself is not a candidate, which is why Handle tests the document element separately
// for "LayerInfoRequest".
const xc::DOMElement* FirstDescendant(const xc::DOMElement* element, const char* tag) {
  xc::DOMNodeList* list = element->getElementsByTagName(DOMFromUtf8(tag).c_str());
  return list && list->getLength() ? static_cast<const xc::DOMElement*>(list->item(0)) : nullptr;
}

// Direct children only, unlike Descendants. ApplySpatialFilters depends on this to keep the
// filters of the whole request apart from those inside one LayerQuery.
std::vector<const xc::DOMElement*> ChildElements(const xc::DOMElement* element) {
  std::vector<const xc::DOMElement*> children;
  for (const xc::DOMNode* n = element->getFirstChild(); n; n = n->getNextSibling())
    if (n->getNodeType() == xc::DOMNode::ELEMENT_NODE) children.push_back(static_cast<const xc::DOMElement*>(n));
  return children;
}

// The text of the element's first child, "" when that is no text.
std::string FirstChildText(const xc::DOMElement* element) {
  const xc::DOMNode* first = element->getFirstChild();
  if (!first ||
      (first->getNodeType() != xc::DOMNode::TEXT_NODE && first->getNodeType() != xc::DOMNode::CDATA_SECTION_NODE))
    return "";
  return DOMToUtf8(first->getNodeValue());
}

// Elements and comments before the text are skipped; CDATA sections do not count as text here.
std::string FirstTextChild(const xc::DOMElement* element) {
  for (const xc::DOMNode* n = element->getFirstChild(); n; n = n->getNextSibling())
    if (n->getNodeType() == xc::DOMNode::TEXT_NODE) return DOMToUtf8(n->getNodeValue());
  return "";
}

// Text split by comments or child elements forms several text nodes; the last one wins, even when
// it is just white space.
std::string LastTextChild(const xc::DOMElement* element) {
  std::string text;
  for (const xc::DOMNode* n = element->getFirstChild(); n; n = n->getNextSibling())
    if (n->getNodeType() == xc::DOMNode::TEXT_NODE) text = DOMToUtf8(n->getNodeValue());
  return text;
}

// Splits at any character of the separators; empty pieces are dropped.
std::vector<std::string> Split(const std::string& text, const std::string& separators) {
  std::vector<std::string> pieces;
  size_t start = 0;
  // After a trailing separator, start equals the size; substr still accepts that position and
  // yields an empty piece, which is dropped. So "10,20," split at "," gives "10" and "20".
  while (start <= text.size()) {
    const size_t end = text.find_first_of(separators, start);
    const std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!piece.empty()) pieces.push_back(piece);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return pieces;
}

// Records errors instead of throwing them, so parse() can return normally after a failure.
// ParseMessage therefore has to look at the flag afterwards.
class QueryErrors : public xc::ErrorHandler {
 public:
  void warning(const xc::SAXParseException&) override {}
  void error(const xc::SAXParseException&) override { failed = true; }
  void fatalError(const xc::SAXParseException&) override { failed = true; }
  void resetErrors() override { failed = false; }
  bool failed = false;
};

// Every external entity and DTD resolves to nothing: a query reads no
// file and no address, whatever it names.
class NothingOutside : public xc::XMLEntityResolver {
 public:
  xc::InputSource* resolveEntity(xc::XMLResourceIdentifier*) override {
    // Supplying empty content is not the end of it: the flag makes ParseMessage refuse a query
    // that merely asked for something outside.
    asked = true;
    static const XMLByte kNothing[] = {0};
    // The parser takes over the source object. The bytes are static and not adopted (the last
    // argument), so they outlive the source and are not freed with it.
    return new xc::MemBufInputSource(kNothing, 0, "nothing", false);
  }
  bool asked = false;
};

// A Xerces document is given back with release(), not delete, hence the deleter.
struct DocumentRelease {
  void operator()(xc::DOMDocument* document) const {
    if (document) document->release();
  }
};
using OwnedDocument = std::unique_ptr<xc::DOMDocument, DocumentRelease>;

struct GeorefDestroy {
  void operator()(TYRNGeoref* georef) const {
    if (georef) georef->DestroyNow();
  }
};
using OwnedGeoref = std::unique_ptr<TYRNGeoref, GeorefDestroy>;

// kParseError covers Xerces exceptions, recorded errors and refused documents; kUnexpected covers
// any other exception. Handle gives the client a different text for each.
enum ParseOutcome { kParsed, kParseError, kUnexpected };

// The query's document, parsed with namespaces off (the vocabulary uses
// "gml:" without declaring it), without validation, DTDs or entities
// from outside; a document type is refused outright.
ParseOutcome ParseMessage(const char* text, xc::XercesDOMParser* parser, xc::DOMDocument** document) {
  *document = nullptr;
  // These three objects are locals, but the parser belongs to the caller and outlives them. It
  // keeps bare pointers to them, which must be cleared before returning.
  QueryErrors errors;
  NothingOutside resolver;
  xc::SecurityManager limits;
  limits.setEntityExpansionLimit(kEntityExpansionLimit);
  parser->setValidationScheme(xc::XercesDOMParser::Val_Never);
  parser->setDoNamespaces(false);
  parser->setDoSchema(false);
  parser->setLoadExternalDTD(false);
  parser->setLoadSchema(false);
  parser->setSkipDTDValidation(true);
  parser->setCreateEntityReferenceNodes(false);
  parser->setDisableDefaultEntityResolution(true);
  parser->setXMLEntityResolver(&resolver);
  parser->setSecurityManager(&limits);
  parser->setErrorHandler(&errors);
  ParseOutcome outcome = kParsed;
  try {
    // The length comes from strlen, so the text must be null-terminated. The buffer is not adopted
    // and stays with the request.
    xc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text), std::strlen(text), "XML Query", false);
    parser->parse(source);
  } catch (const xc::XMLException&) {
    outcome = kParseError;
  } catch (const xc::SAXParseException&) {
    outcome = kParseError;
  } catch (const xc::DOMException&) {
    outcome = kParseError;
  } catch (...) {
    outcome = kUnexpected;
  }
  // Reached after exceptions too, since the catch blocks only set the outcome. Without these
  // resets the parser would leave here pointing at dead locals.
  parser->setErrorHandler(nullptr);
  parser->setXMLEntityResolver(nullptr);
  parser->setSecurityManager(nullptr);
  // Adopting takes the tree out of the parser, so it can outlive it. This comes before the outcome
  // is judged so that a partly built tree can be released below.
  xc::DOMDocument* parsed = parser->adoptDocument();
  // A parse without exceptions is not yet accepted. The getDoctype test also catches a document
  // type that is wholly internal and never reached the resolver.
  if (outcome == kParsed && (errors.failed || resolver.asked || !parsed || parsed->getDoctype())) outcome = kParseError;
  if (outcome != kParsed) {
    if (parsed) parsed->release();
    return outcome;
  }
  *document = parsed;
  return kParsed;
}

// The project at index 0 is the one queried; null when there is no application or it returns no
// project.
TYRNProject* CurrentProject() {
  TKVApp* app = GetTKVApp();
  return app ? app->GetProject(0) : nullptr;
}

void RegisterClassOnce() {
  // The flag outlives the handlers, so constructing a second LFIHandler does not register the
  // class again.
  static int registered = 0;
  if (registered) return;
  registered = 1;
  GetTYRNRegistry()->RegisterClass(nullptr, "LFIHandler", "RUDHandler", nullptr);
}

RUDHandler* MakeFeatureHandler(const char* name) { return new LFIHandler(nullptr, name); }

// The response filter's names, as a null-terminated list of texts.
struct NameList {
  std::vector<std::string> names;
  // These point into the strings of names, so the list stays valid only while names is unchanged
  // and this object lives.
  std::vector<char*> pointers;
  StringList Get() {
    // Rebuilt on each call, so names added since the last call are included. With no names the
    // result is a list holding just the null terminator.
    pointers.clear();
    for (std::string& name : names) pointers.push_back(&name[0]);
    pointers.push_back(nullptr);
    return pointers.data();
  }
};

}  // namespace

// ---- the layer finder ----

LayerIdFinder::LayerIdFinder(const char* layerId) : layerId(_HString(layerId ? layerId : "")) {}

LayerIdFinder::~LayerIdFinder() { std::free(layerId); }

// Returns 1 for a layer that does not match and 0 once the match is stored. Only the layer's name
// is stripped, not the client's text: a layer "Main Roads" is found by "mainroads" but not by
// "Main Roads".
int LayerIdFinder::Visit(TYRNObject* layer) {
  HeapText stripped(StripBlanksAndCommas(layer->GetNameRef()));
  if (!stripped || strcasecmp(stripped.get(), layerId) != 0) return 1;
  found = layer;
  return 0;
}

// ---- geometries ----

TYRNGeoref* ReadGMLGeometry(const char* tag, const xc::DOMElement* operatorElement, GMLVertexList* vertices,
                            TYRNMapArea* area) {
  // An operator without content leaves the vertex list as it was. Callers judge success by the
  // vertex count, since null is also a valid answer about the georeferencing.
  if (!operatorElement || !operatorElement->getFirstChild()) return nullptr;
  // Declared outside the loop: the coordinates of several geometries go into one list, and the
  // last srsName seen decides the georeferencing returned.
  std::string srs;
  bool haveSrs = false;
  for (const xc::DOMElement* geometry : Descendants(operatorElement, tag)) {
    // Marks where this geometry's vertices begin, so the paper conversion below leaves those of
    // earlier geometries alone.
    const int first = vertices->GetCount();
    for (const xc::DOMElement* coordinates : Descendants(geometry, "gml:coordinates")) {
      std::string cs = DOMToUtf8(Attribute(coordinates, "cs"));
      std::string ts = DOMToUtf8(Attribute(coordinates, "ts"));
      // The GML defaults: "10,20 30,40" splits at the blank into two tuples, then at the commas,
      // giving the vertices (10, 20, 0) and (30, 40, 0).
      if (cs.empty()) cs = ",";
      if (ts.empty()) ts = " ";
      for (const std::string& tuple : Split(FirstTextChild(coordinates), ts)) {
        const std::vector<std::string> parts = Split(tuple, cs);
        // Missing coordinates become 0, so a two-dimensional tuple gets z = 0; parts beyond the
        // third are ignored.
        auto part = [&parts](size_t i) { return i < parts.size() ? std::atof(parts[i].c_str()) : 0.0; };
        vertices->Add(part(0), part(1), part(2));
      }
    }
    const XMLCh* name = Attribute(geometry, "srsName");
    if (!name) continue;
    srs = DOMToUtf8(name);
    haveSrs = true;
    // "EPSG:4326" becomes "4326", ready for atoi below; a bare "4326" works as well.
    if (strncasecmp(srs.c_str(), "EPSG:", 5) == 0) srs.erase(0, 5);
    // Paper positions become the area's own coordinates, in place.
    if (strcasecmp(srs.c_str(), "NONE") == 0 && area) {
      // Taken after the last Add for this geometry, because growing the list may move its storage.
      GDBVertex* v = vertices->Get() + first;
      const int n = vertices->GetCount() - first;
      // The conversion writes over the vertices, so its input is a separate copy, three doubles
      // per vertex. The cast of v needs GDBVertex to be exactly x, y, z as consecutive doubles.
      std::vector<double> in(3 * static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) {
        in[3 * i] = v[i].x;
        in[3 * i + 1] = v[i].y;
        in[3 * i + 2] = v[i].z;
      }
      area->PaperVerticesToGeoref(in.data(), reinterpret_cast<double*>(v), n);
    }
  }
  if (!haveSrs) return nullptr;
  if (strcasecmp(srs.c_str(), "NONE") == 0) {
    if (!area || !area->GetGeorefRef()) return nullptr;
    // A fresh copy, because the caller destroys what it gets and the area must keep its own
    // georeferencing.
    auto* georef = new TYRNGeoref(nullptr, "AreaGeoref");
    georef->SetFrom(area->GetGeorefRef());
    return georef;
  }
  const int code = std::atoi(srs.c_str());
  if (!code) return nullptr;
  ProjInfo_t projection;
  InitProjInfo(&projection, 0);
  // Coordinates of a system nobody knows are not the layer's: the query
  // fails rather than select by the wrong shapes.
  if (!EPSGCodeToProjInfo(code, &projection))
    IMPError(-1, IMP_ERROR, "Unknown spatial reference system %s", srs.c_str());
  auto* georef = new TYRNGeoref(nullptr, "GeometrySRS");
  georef->SetProjection(&projection);
  return georef;
}

// ---- the handler ----

LFIHandler::LFIHandler(TYRNObject* parent, const char* name) : RUDHandler(parent, name) {
  // Runs for each handler made; the static flag makes repeated calls harmless.
  RegisterClassOnce();
  try {
    // Xerces counts its initializations, so each one that succeeds needs one Terminate. platformUp
    // remembers whether the destructor owes it, and Handle does nothing with Xerces while it is 0.
    xc::XMLPlatformUtils::Initialize();
    platformUp = 1;
  } catch (const xc::XMLException& e) {
    Debug("Error during Xerces-c Initialization.\n  Exception message: %s", DOMToUtf8(e.getMessage()).c_str());
  }
}

LFIHandler::~LFIHandler() {
  if (platformUp) xc::XMLPlatformUtils::Terminate();
}

GDBShapeIdList* LFIHandler::GetFeatureIds(const xc::DOMElement* query) {
  const std::vector<const xc::DOMElement*> ids = Descendants(query, "FeatureID");
  // No FeatureID means no restriction by id, so the default list is returned rather than one with
  // zero entries.
  if (ids.empty()) return new GDBShapeIdList();
  auto* array = static_cast<int*>(std::malloc(ids.size() * sizeof(int)));
  if (!array) return new GDBShapeIdList(nullptr, 0, 0);
  // A FeatureID without "fid" still takes its place in the list, as 0.
  for (size_t i = 0; i < ids.size(); ++i) array[i] = IntAttribute(ids[i], "fid", 0);
  return new GDBShapeIdList(array, static_cast<int>(ids.size()), 0);
}

// Only the first PropertyFilter in the query counts, and an empty one adds nothing. The new
// operator wraps the input, so the caller keeps just the returned pointer.
GDBOperatorIF* LFIHandler::ApplyPropertyFilter(const xc::DOMElement* query, GDBOperatorIF* input) {
  const xc::DOMElement* filter = FirstDescendant(query, "PropertyFilter");
  if (!filter) return input;
  const std::string expression = FirstChildText(filter);
  if (expression.empty()) return input;
  // The client's text goes to the attribute query parser and nowhere
  // else: it selects shapes and can do nothing more.
  return new GDBQueryOp(expression.c_str(), input);
}

GDBOperatorIF* LFIHandler::ApplySpatialFilters(const xc::DOMElement* element, GDBOperatorIF* input, TYRNMapArea* area) {
  static const char* const kOperators[] = {"Within", "Intersects", "Overlaps", "Crosses",
                                           "Beyond", "Rect",       "Distance", "Nearest"};
  // Each filter wraps the chain so far: Within followed by Distance yields
  // Distance(Within(input)). The input may be null, which makes the first filter the start of the
  // chain.
  GDBOperatorIF* current = input;
  for (const xc::DOMElement* filter : ChildElements(element)) {
    if (!Is(filter, "SpatialFilter")) continue;
    const xc::DOMElement* chosen = nullptr;
    std::string kind;
    for (const xc::DOMElement* child : ChildElements(filter))
      for (const char* name : kOperators)
        if (NameOf(child) == name) {
          // The search goes on after a match, so if a SpatialFilter holds several known operators,
          // the last one is used.
          chosen = child;
          kind = name;
        }
    if (!chosen) continue;
    GMLVertexList vertices;
    // Destroyed at the end of this turn, as are the vertices and shapes, while the operator lives
    // on in the chain. An operator must therefore take what it needs in its constructor.
    OwnedGeoref georef;
    const bool area2d = kind == "Within" || kind == "Intersects" || kind == "Overlaps" || kind == "Crosses";
    if (area2d || kind == "Beyond") {
      georef.reset(ReadGMLGeometry("gml:Polygon", chosen, &vertices, area));
      // A line is tried only when no polygon gave vertices. Beyond has no such second try and
      // works with polygons alone.
      if (area2d && vertices.GetCount() == 0) georef.reset(ReadGMLGeometry("gml:LineString", chosen, &vertices, area));
    } else if (kind == "Rect") {
      georef.reset(ReadGMLGeometry("gml:Box", chosen, &vertices, area));
    } else {
      georef.reset(ReadGMLGeometry("gml:Point", chosen, &vertices, area));
    }
    const int n = vertices.GetCount();
    // Without enough vertices no operator is added and the chain stays as it is. A Rect needs two,
    // one for each corner.
    if (n == 0 || (kind == "Rect" && n < 2)) continue;
    GDBVertex* v = vertices.Get();
    if (area2d || kind == "Beyond") {
      const GDBGShape shape(v, n);
      // Within and Intersects share one operator class and differ in the flag; Overlaps and
      // Crosses both end in GDBSpatialOpCrosses.
      if (kind == "Within" || kind == "Intersects")
        current = new GDBSpatialOpWithin(&shape, georef.get(), current, kind == "Within", 0);
      else if (kind == "Beyond")
        current = new GDBSpatialOpBeyond(&shape, georef.get(), current);
      else
        current = new GDBSpatialOpCrosses(&shape, georef.get(), current, 0);
    } else if (kind == "Rect") {
      // The first two vertices are the opposite corners; further ones are ignored.
      const GDBGRectangle box(&v[0], &v[1]);
      current = new GDBSpatialOpRect(&box, georef.get(), current, 0, 0);
    } else {
      const GDBGPoint point(&v[0]);
      if (kind == "Nearest") {
        current = new GDBSpatialOpNearest(&point, georef.get(), current);
      } else {
        double distance = 0.0;
        // The search leaves out the operator element itself, so a "Distance" operator holding a
        // point and an inner "Distance" of 500 gives 500. With several inner elements the last
        // wins; with none the distance stays 0.
        for (const xc::DOMElement* d : Descendants(chosen, "Distance")) distance = std::atof(LastTextChild(d).c_str());
        current = new GDBSpatialOpDistance(&point, distance, georef.get(), current, 0, 0);
      }
    }
  }
  return current;
}

void LFIHandler::Handle(RUDRequest* request, RUDConnection* connection) {
  const char* message = request->GetParameter("message");
  // Without a message nothing is written to the client; the text goes to the message centre alone.
  if (!message) {
    PostMessageF("No message");
    return;
  }
  if (!platformUp) return;
  OwnedDocument answer;
  try {
    const XText core = DOMFromUtf8("Core");
    answer.reset(xc::DOMImplementationRegistry::getDOMImplementation(core.c_str())
                     ->createDocument(nullptr, DOMFromUtf8("Response").c_str(), nullptr));
  } catch (...) {
    return;
  }
  xc::DOMElement* root = answer->getDocumentElement();
  // Reports twice: to the message centre and as text under the Response element, so the client
  // sees the reason too.
  auto say = [&](const char* text) {
    PostMessageF("%s", text);
    root->appendChild(answer->createTextNode(DOMFromUtf8(text).c_str()));
  };

  auto parser = std::make_unique<xc::XercesDOMParser>();
  xc::DOMDocument* parsed = nullptr;
  const ParseOutcome outcome = ParseMessage(message, parser.get(), &parsed);
  // Null unless the parse succeeded. It must live through the whole layer loop, because the
  // element pointers used there point into this tree.
  OwnedDocument query(parsed);
  if (outcome == kParseError) say("Error parsing message");
  if (outcome == kUnexpected) say("Unexpected error");
  TYRNProject* project = CurrentProject();
  // Tested whatever the parse gave, so one answer can carry both a parse error and "No project
  // loaded".
  if (!project) {
    say("No project loaded");
  } else if (outcome == kParsed) {
    const xc::DOMElement* infoRequest = FirstDescendant(query->getDocumentElement(), "LayerInfoRequest");
    // The request may be the document element itself, which the descendant search cannot find.
    if (query->getDocumentElement() && Is(query->getDocumentElement(), "LayerInfoRequest"))
      infoRequest = query->getDocumentElement();
    if (!infoRequest) return;
    // The value -1 stands for an attribute not given. This maxFeatures is read from the request as
    // a whole; each LayerQuery has its own, passed to AddLayer below.
    GMLAnswer features(answer.get(), IntAttribute(infoRequest, "maxFeatures", -1));
    for (const xc::DOMElement* layerQuery : Descendants(infoRequest, "LayerQuery")) {
      const XMLCh* layerId = Attribute(layerQuery, "layerid");
      if (!layerId) continue;
      const std::string id = DOMToUtf8(layerId);
      LayerIdFinder finder(id.c_str());
      TYRNLayerVisitor visitor;
      visitor.VisitMaps(&finder, project);
      visitor.ResetStopping();
      // The cast gives null both when no layer was found and when the match is not a map layer. In
      // either case the layer is left out of the answer without an error.
      auto* mapLayer = dynamic_cast<TYRNMapLayer*>(finder.GetFound());
      if (!mapLayer) continue;
      TYRNMapArea* area = mapLayer->GetArea();
      std::unique_ptr<GDBShapeIdList> ids(GetFeatureIds(layerQuery));
      // Declared outside the trapped call because AddLayer receives pointers into its strings.
      NameList names;
      // An absent filter passes null to AddLayer, while a filter without any PropertyName passes
      // an empty list, so the two cases stay distinct.
      const xc::DOMElement* responseFilter = FirstDescendant(layerQuery, "ResponseFilter");
      for (const xc::DOMElement* p :
           responseFilter ? Descendants(responseFilter, "PropertyName") : std::vector<const xc::DOMElement*>{})
        names.names.push_back(FirstChildText(p));
      // The array is owned here and kept until the query has run. Only its first source layer is
      // queried.
      std::unique_ptr<XOMArray> sources(mapLayer->GetSourceLayers());
      auto* source = sources && sources->GetCount() ? dynamic_cast<TYRNLayer*>((*sources)[0]) : nullptr;
      if (!source) continue;
      // A query whose geometry cannot reach the layer's system fails
      // alone; the rest of the answer is still written.
      const int ran = IMPTrapCallHere([&] {
        // The chain begins with the filters of the whole request, then the attribute query, then
        // this layer's own spatial filters. release() hands the chain to each step, which returns
        // the new head.
        std::unique_ptr<GDBOperatorIF> op(ApplySpatialFilters(infoRequest, nullptr, area));
        op.reset(ApplyPropertyFilter(layerQuery, op.release()));
        op.reset(ApplySpatialFilters(layerQuery, op.release(), area));
        // With no filter at all the ids themselves are the result, cloned so that ids and result
        // can each delete their own list.
        std::unique_ptr<GDBShapeIdList> result(op ? op->GetResult(source, ids.get()) : ids->Clone(0));
        if (result)
          features.AddLayer(source, result.get(), id.c_str(), IntAttribute(layerQuery, "maxFeatures", -1),
                            IntAttribute(layerQuery, "beginRecord", -1), BoolAttribute(layerQuery, "envelope", false),
                            BoolAttribute(layerQuery, "fullEnvelope", false), responseFilter ? names.Get() : nullptr);
      });
      if (!ran) {
        // The reason is appended only when there is one: id "roads" with reason "no memory" reads
        // "Query failed on layer roads: no memory".
        const char* reason = IMPErrString();
        features.AddError(
            (std::string("Query failed on layer ") + id + (reason && reason[0] ? std::string(": ") + reason : ""))
                .c_str());
      }
    }
    // Added after the loop, so the root holds one collection for all layers, followed by the
    // errors if there are any.
    root->appendChild(features.GetLayerCollection());
    if (features.GetErrors()) root->appendChild(features.GetErrors());
  }
  // Checked this late, the query still runs and its messages are still posted when there is no
  // client to answer.
  if (!connection || !connection->client) return;
  // Written in one piece: the answer leaves as whole as it was made.
  TYRNCharArrayWriter text(1 << 16);
  DOMWriter(&text).Write(answer.get(), 0);
  TYRNSocketWriter socket(connection->client);
  // Skipped when the writer holds no text, so nothing is sent in that case.
  if (text.GetCharArray()) socket.Write(text.GetCharArray(), 0, text.GetSize());
}

// Hands over the function, not a handler. It has to run before the first feature request, when the
// proxy makes its handler.
void LFIInstallHandlerMaker() { RUDSetFeatureHandlerMaker(MakeFeatureHandler); }
