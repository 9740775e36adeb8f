// Writing the side file from the metadata of the file and its channels, and reading it back into them after the
// parser has validated it against the installation's own copy of the schema.
#include "base/gdb/raster/xmlmetadata.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/XMLGrammarPool.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLString.hpp>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"

namespace xc = XERCES_CPP_NAMESPACE;

namespace {

// Carries metadata entries between an open image and the XML file beside it. Writing builds the
// whole text in memory from the entries and then puts it on disk in one go. Reading validates
// against the installed schema, checks the channel numbers, and only then stores entries,
// file-level ones directly and band ones through ReadBand. Both directions share the name tables
// below, whose group members become entry keys of the form group_member. Errors are raised inside
// the trap that each of the two public functions sets up.
const char kNamespace[] = "urn:zyq:ImageMetadata";
const char kSchemaName[] = "ZYQImageMetadata.xsd";

const char* const kLocation[] = {"Latitude", "Longitude", "Height"};
// ReadDocument picks out Month and Day by their indexes 1 and 2, so the order of this table
// matters beyond the order of writing.
const char* const kTime[] = {"Year", "Month", "Day", "Hour", "Minute"};
const char* const kFieldOfView[] = {"Left", "Right", "Fore", "Aft"};

// A parent element whose members are separate file-level entries: member Month of NominalTime is
// kept under the key NominalTime_Month. The count must match the length of the member table, as
// both loops rely on it.
struct Group {
  const char* name;
  const char* const* members;
  int count;
};
// BuildDocument takes these by position, so a group inserted or moved here changes what it writes
// at each place.
const Group kGroups[] = {
    {"NominalLocation", kLocation, 3}, {"NominalTime", kTime, 5}, {"FieldOfView", kFieldOfView, 4}};
const char* const kSimple[] = {"DatasetDescription", "SensorModelName", "SensorType",
                               "NumberOfRadTrans",   "NominalHeading",  "ForeAftTilt"};

// The image's name with the extension "xml".
std::string SideFileName(FILE* fp) {
  std::string name = fp2filename(fp);
  size_t slash = name.find_last_of("/\\");
  size_t dot = name.find_last_of('.');
  // Only a dot after the last slash starts an extension: /data.v2/scene becomes
  // /data.v2/scene.xml, while /data/scene.pix becomes /data/scene.xml.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.erase(dot);
  return name + ".xml";
}

// When the entry is absent the value keeps its former content, so callers must test the answer
// before using the string they share between calls.
bool Entry(FILE* fp, int type, int number, const std::string& key, std::string* value) {
  const char* v = GDBFetchMetaDataEntry(fp, type, number, key.c_str());
  if (!v) return false;
  *value = v;
  return true;
}

// Element text with the characters that would end or open markup escaped.
std::string Escaped(const std::string& text) {
  // Each input character is looked at once and the result goes to a separate string, so the
  // ampersands of the replacements are not escaped a second time.
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

class Writer {
 public:
  // The text goes in as given, two blanks per level before it; only Element escapes, and only the
  // value. Names and anything passed here directly must already be well-formed markup.
  void Line(int level, const std::string& text) { text_ += std::string(2 * level, ' ') + text + "\n"; }
  void Element(int level, const std::string& name, const std::string& value) {
    Line(level, "<" + name + ">" + Escaped(value) + "</" + name + ">");
  }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

std::string BuildDocument(FILE* fp) {
  Writer w;
  w.Line(0, "<?xml version=\"1.0\"?>");
  w.Line(0, std::string("<ZYQ-ImageMetadata xmlns=\"") + kNamespace + "\"");
  w.Line(0, std::string(18, ' ') + "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"");
  // The attribute value runs on into the next line. XML turns the line break into a blank, which
  // together with the indentation separates the namespace from the schema's file name, the pair
  // that schemaLocation expects.
  w.Line(0, std::string(18, ' ') + "xsi:schemaLocation=\"" + kNamespace);
  w.Line(0, std::string(39, ' ') + kSchemaName + "\">");
  w.Line(0, "");
  w.Line(0, "<!-- *************** -->");
  w.Line(0, "<!-- global metadata -->");

  int channels = GDBChanNum(fp);
  std::vector<int> bands;
  std::string value;
  // A channel counts as a band only when it has an ID entry. With IDs on channels 1 and 3 of 4,
  // NumberOfBands is 2 and the bands carry StorageChannel 1 and 3; other entries of channels 2 and
  // 4 are not written.
  for (int c = 1; c <= channels; ++c)
    if (Entry(fp, GDB_LAYERTYPE_IMAGE, c, "ID", &value)) bands.push_back(c);

  auto simple = [&](const char* name) {
    if (!Entry(fp, GDB_LAYERTYPE_FILE, 0, name, &value)) return;
    // Only this exact spelling of zero is shortened; a value such as 0.00 goes out unchanged.
    if (strcasecmp(value.c_str(), "0.0") == 0) value = "0";
    w.Line(0, "");
    w.Element(0, name, value);
  };
  auto group = [&](const Group& g) {
    // The members are gathered before anything is written, so a group with no entries leaves no
    // empty element behind, and a partly filled one lists just the members it has.
    std::vector<std::pair<const char*, std::string>> present;
    for (int i = 0; i < g.count; ++i)
      if (Entry(fp, GDB_LAYERTYPE_FILE, 0, std::string(g.name) + "_" + g.members[i], &value))
        present.push_back({g.members[i], value});
    if (present.empty()) return;
    w.Line(0, "");
    w.Line(0, std::string("<") + g.name + ">");
    for (auto& [member, v] : present) w.Element(1, member, v);
    w.Line(0, std::string("</") + g.name + ">");
  };
  simple("DatasetDescription");
  if (!bands.empty()) {
    w.Line(0, "");
    w.Element(0, "NumberOfBands", std::to_string(bands.size()));
  }
  simple("NumberOfRadTrans");
  simple("SensorModelName");
  simple("SensorType");
  group(kGroups[0]);
  group(kGroups[1]);
  simple("NominalHeading");
  simple("ForeAftTilt");
  group(kGroups[2]);

  w.Line(0, "");
  w.Line(0, "<!-- ********************** -->");
  w.Line(0, "<!-- band-specific metadata -->");
  for (int c : bands) {
    w.Line(0, "<Band>");
    w.Element(1, "StorageChannel", std::to_string(c));
    if (Entry(fp, GDB_LAYERTYPE_IMAGE, c, "ID", &value)) w.Element(1, "ID", value);
    if (Entry(fp, GDB_LAYERTYPE_IMAGE, c, "Quality", &value)) w.Element(1, "Quality", value);
    // The type decides whether there is a profile at all: a centre or width stored without a type
    // is not written.
    if (Entry(fp, GDB_LAYERTYPE_IMAGE, c, "ResponseProfile_Type", &value)) {
      w.Line(1, "<ResponseProfile>");
      w.Element(2, "Type", value);
      if (Entry(fp, GDB_LAYERTYPE_IMAGE, c, "ResponseProfile_Centre", &value)) w.Element(2, "Centre", value);
      if (Entry(fp, GDB_LAYERTYPE_IMAGE, c, "ResponseProfile_FWHM", &value)) w.Element(2, "FWHM", value);
      w.Line(1, "</ResponseProfile>");
    }
    // The transforms are numbered from 1 and the first missing quantity ends the loop. With
    // quantities 1, 2 and 4 present only the first two are written. Gain and offset are optional
    // for each.
    for (int k = 1; Entry(fp, GDB_LAYERTYPE_IMAGE, c, "RadiometricTrans_Quantity_" + std::to_string(k), &value); ++k) {
      w.Line(1, "<RadiometricTrans>");
      w.Element(2, "Index", std::to_string(k));
      w.Element(2, "Quantity", value);
      if (Entry(fp, GDB_LAYERTYPE_IMAGE, c, "RadiometricTrans_Gain_" + std::to_string(k), &value))
        w.Element(2, "Gain", value);
      if (Entry(fp, GDB_LAYERTYPE_IMAGE, c, "RadiometricTrans_Offset_" + std::to_string(k), &value))
        w.Element(2, "Offset", value);
      w.Line(1, "</RadiometricTrans>");
    }
    w.Line(0, "</Band>");
  }
  w.Line(0, "</ZYQ-ImageMetadata>");
  return w.Text();
}

// ---- reading ----

std::string Utf8(const XMLCh* text) {
  if (!text) return "";
  // The transcoder owns the converted bytes and releases them on return, so the text has to be
  // copied into the answer here.
  xc::TranscodeToStr utf8(text, "UTF-8");
  return reinterpret_cast<const char*>(utf8.str());
}

// The local name drops a namespace prefix, so prefixed and unprefixed elements compare alike; the
// DOM has no local name for nodes made without namespace support, hence the tag name as fallback.
std::string NameOf(const xc::DOMElement* e) { return Utf8(e->getLocalName() ? e->getLocalName() : e->getTagName()); }

// The text of the element's first child, as the file writes it.
std::string FirstText(const xc::DOMElement* e) {
  const xc::DOMNode* child = e->getFirstChild();
  // An empty element has no child and reads as an empty string, as does one whose first child is
  // itself an element, because the node value is then null.
  return child ? Utf8(child->getNodeValue()) : "";
}

std::vector<const xc::DOMElement*> ChildElements(const xc::DOMElement* e) {
  std::vector<const xc::DOMElement*> children;
  for (const xc::DOMElement* c = e->getFirstElementChild(); c; c = c->getNextElementSibling()) children.push_back(c);
  return children;
}

bool Is(const std::string& name, const char* wanted) { return strcasecmp(name.c_str(), wanted) == 0; }

std::string Trimmed(std::string text, char c) {
  size_t first = text.find_first_not_of(c);
  if (first == std::string::npos) return "";
  size_t last = text.find_last_not_of(c);
  return text.substr(first, last - first + 1);
}

void Store(FILE* fp, int type, int number, const std::string& key, const std::string& value) {
  GDBSetMetaDataEntry(fp, type, number, key.c_str(), value.c_str());
}

// The first error the parser reports; warnings are passed over.
class FirstError : public xc::ErrorHandler {
 public:
  void warning(const xc::SAXParseException&) override {}
  void error(const xc::SAXParseException& e) override { Keep(e); }
  void fatalError(const xc::SAXParseException& e) override { Keep(e); }
  // Does nothing on purpose of the record: a reset by the parser must not forget an error already
  // kept.
  void resetErrors() override {}
  bool failed = false;
  std::string systemId, message;
  long line = 0, column = 0;

 private:
  void Keep(const xc::SAXParseException& e) {
    // Later errors often only follow from the first, so they are ignored. Position and texts are
    // copied, because the exception does not outlive the callback.
    if (failed) return;
    failed = true;
    systemId = Utf8(e.getSystemId());
    message = Utf8(e.getMessage());
    line = static_cast<long>(e.getLineNumber());
    column = static_cast<long>(e.getColumnNumber());
  }
};

// Keeps the XML platform up for a scope.
class XercesScope {
 public:
  XercesScope() {
    try {
      xc::XMLPlatformUtils::Initialize();
      up_ = true;
    } catch (const xc::XMLException& e) {
      Debug("Error during Xerces-c Initialization.\n  Exception message: %s", Utf8(e.getMessage()).c_str());
    }
  }
  ~XercesScope() {
    // Terminate has to pair with a successful Initialize, so it is skipped when the start failed.
    // For the same reason the scope cannot be copied: a copy would terminate twice.
    if (up_) xc::XMLPlatformUtils::Terminate();
  }
  XercesScope(const XercesScope&) = delete;
  XercesScope& operator=(const XercesScope&) = delete;
  bool Up() const { return up_; }

 private:
  bool up_ = false;
};

void Fail177(const std::string& text) { IMPError(177, IMP_ERROR, "%s", text.c_str()); }

void ReadBand(FILE* fp, const xc::DOMElement* band) {
  // The entries below go to whatever channel has been read so far, so StorageChannel has to
  // precede the other members of its band.
  int channel = -1;
  for (const xc::DOMElement* child : ChildElements(band)) {
    std::string name = NameOf(child);
    if (Is(name, "StorageChannel")) {
      channel = std::atoi(FirstText(child).c_str());
    } else if (Is(name, "ID") || Is(name, "Quality")) {
      Store(fp, GDB_LAYERTYPE_IMAGE, channel, Is(name, "ID") ? "ID" : "Quality", FirstText(child));
    } else if (Is(name, "ResponseProfile")) {
      for (const xc::DOMElement* p : ChildElements(child)) {
        std::string member = NameOf(p);
        std::string text = FirstText(p);
        if (Is(member, "Type")) {
          Store(fp, GDB_LAYERTYPE_IMAGE, channel, "ResponseProfile_Type", text);
        } else if (Is(member, "Centre") || Is(member, "FWHM")) {
          // Centre and width are normalised to three decimals, so a text of 0.55 is stored as
          // 0.550; text that is no number becomes 0.000.
          Store(fp, GDB_LAYERTYPE_IMAGE, channel,
                Is(member, "Centre") ? "ResponseProfile_Centre" : "ResponseProfile_FWHM",
                MkName("%.*f", 3, std::atof(text.c_str())));
        }
      }
    } else if (Is(name, "RadiometricTrans")) {
      // The schema puts Index first; members before it have no index and
      // are passed over.
      int index = 0;
      for (const xc::DOMElement* t : ChildElements(child)) {
        std::string member = NameOf(t);
        if (Is(member, "Index")) {
          index = std::atoi(FirstText(t).c_str());
        } else if (index > 0 && (Is(member, "Quantity") || Is(member, "Gain") || Is(member, "Offset"))) {
          const char* key = Is(member, "Quantity") ? "Quantity" : Is(member, "Gain") ? "Gain" : "Offset";
          // The key takes the same form that BuildDocument looks up: a Gain under Index 2 is
          // stored as RadiometricTrans_Gain_2.
          Store(fp, GDB_LAYERTYPE_IMAGE, channel, MkName("RadiometricTrans_%s_%d", key, index), FirstText(t));
        }
      }
    }
  }
}

void ReadDocument(FILE* fp, const std::string& xmlName, const std::string& schema) {
  // Declared first so that it is destroyed last: the parser and its document must be gone before
  // the platform is shut down. The error handler and the limits likewise stand before the parser,
  // which keeps pointers to them.
  XercesScope platform;
  if (!platform.Up()) Fail177(MkName(NLSLookup("@FailedToParse_FLN_:Failed to parse file %s.\n"), xmlName.c_str()));
  FirstError errors;
  xc::SecurityManager limits;
  auto parser = std::make_unique<xc::XercesDOMParser>();
  parser->setValidationScheme(xc::XercesDOMParser::Val_Always);
  parser->setDoNamespaces(true);
  parser->setDoSchema(true);
  parser->setValidationSchemaFullChecking(true);
  parser->setErrorHandler(&errors);
  parser->setLoadExternalDTD(false);
  parser->setCreateEntityReferenceNodes(false);
  parser->setSecurityManager(&limits);
  bool parsed = true;
  try {
    // The last argument puts the grammar into the parser's cache, where the parse finds it once
    // cached grammars are switched on. Errors in the schema reach the same handler, so a bad
    // schema also stops the work before the document is opened.
    if (!parser->loadGrammar(schema.c_str(), xc::Grammar::SchemaGrammarType, true) || errors.failed) parsed = false;
    // Only the installed schema counts: no schema hints of the document,
    // no external entities (DTDs are refused below), and a bound on
    // entity expansion.
    parser->useCachedGrammarInParse(true);
    parser->setLoadSchema(false);
    parser->setDisableDefaultEntityResolution(true);
    if (parsed) parser->parse(xmlName.c_str());
  } catch (...) {
    parsed = false;
  }
  // An error with a position is reported in preference to the general failure below, which covers
  // exceptions, a missing root and a document type declaration.
  if (errors.failed)
    Fail177(MkName(NLSLookup("@ErrAt_FLN_Line_NUM_Column_NUM_Message_EXP_:Error at file %s, line %d, column "
                             "%d\n\tMessage:%s\n"),
                   errors.systemId.c_str(), static_cast<int>(errors.line), static_cast<int>(errors.column),
                   errors.message.c_str()));
  xc::DOMDocument* doc = parser->getDocument();
  if (!parsed || !doc || !doc->getDocumentElement() || doc->getDoctype())
    Fail177(MkName(NLSLookup("@FailedToParse_FLN_:Failed to parse file %s.\n"), xmlName.c_str()));

  XMLCh* any = xc::XMLString::transcode("*");
  xc::DOMNodeList* all = doc->getElementsByTagName(any);
  xc::XMLString::release(&any);
  std::vector<const xc::DOMElement*> elements;
  // The tag name search answers elements only, which makes the cast valid. The vector holds them
  // in document order for the two passes that follow.
  for (XMLSize_t i = 0; i < all->getLength(); ++i) elements.push_back(static_cast<const xc::DOMElement*>(all->item(i)));

  int channels = GDBChanNum(fp);
  int storage = 0;
  // This pass runs over the whole document before anything is stored, so a band number beyond the
  // image, such as 5 for a file of 4 channels, leaves the existing entries as they were.
  for (const xc::DOMElement* e : elements) {
    if (!Is(NameOf(e), "StorageChannel")) continue;
    ++storage;
    int channel = std::atoi(FirstText(e).c_str());
    if (channel > channels)
      Fail177(MkName(NLSLookup("@BandNumber_NUM_NotInImageFile:Band number (%d) not in image file"), channel));
  }
  // A document with file-level elements alone is refused too.
  if (!storage)
    Fail177(MkName(NLSLookup("@NoStorageBandsTagXML_FLN_:No storage bands tag in XML file %s.\n"), xmlName.c_str()));

  // The list is flat and holds nested elements as well. Members of groups and bands match nothing
  // here by themselves; they are read through their parent, which gives them their group or
  // channel.
  for (const xc::DOMElement* e : elements) {
    std::string name = NameOf(e);
    bool done = false;
    for (const char* simple : kSimple)
      if (Is(name, simple)) {
        // The key is the table's spelling, not the document's, since names are compared without
        // regard to case.
        Store(fp, GDB_LAYERTYPE_FILE, 0, simple, FirstText(e));
        done = true;
      }
    if (done) continue;
    for (const Group& g : kGroups) {
      if (!Is(name, g.name)) continue;
      for (const xc::DOMElement* member : ChildElements(e)) {
        std::string memberName = NameOf(member);
        for (int i = 0; i < g.count; ++i) {
          if (!Is(memberName, g.members[i])) continue;
          std::string text = FirstText(member);
          // Schema months and days are written "--05" and "---12".
          if (g.members == kTime && (i == 1 || i == 2)) text = Trimmed(text, '-');
          Store(fp, GDB_LAYERTYPE_FILE, 0, std::string(g.name) + "_" + g.members[i], text);
        }
      }
      done = true;
    }
    if (!done && Is(name, "Band")) ReadBand(fp, e);
  }
}

}  // namespace

int GDBLoadXMLMetaData(FILE* fp) {
  return IMPTrap([&] {
    if (!fp || !fpValidate(fp)) IMPErrChar(11, IMP_ERROR, "fp", "");
    std::string xmlName = SideFileName(fp);
    if (!DKCheck(xmlName.c_str())) IMPError(3, IMP_ERROR, "%s.\n", xmlName.c_str());
    // The installation's own schema; a user's file of that name beside
    // the XML is neither read nor touched.
    char schema[4096];
    std::snprintf(schema, sizeof schema, "$ZYQHOME/etc/%s", kSchemaName);
    if (!IMPPathExpand(schema, sizeof schema) || !DKCheck(schema)) IMPError(3, IMP_ERROR, "%s.\n", schema);
    ReadDocument(fp, xmlName, schema);
  });
}

int GDBUnloadXMLMetaData(FILE* fp) {
  return IMPTrap([&] {
    if (!fp || !fpValidate(fp)) IMPErrChar(11, IMP_ERROR, "fp", "");
    std::string xmlName = SideFileName(fp);
    // The text is complete before the file is opened, because opening empties an existing side
    // file; an error while collecting entries thus leaves the old one intact.
    std::string document = BuildDocument(fp);
    std::FILE* out = std::fopen(xmlName.c_str(), "w");
    if (!out) IMPError(3, IMP_ERROR, "%s.\n", xmlName.c_str());
    bool written = std::fwrite(document.data(), 1, document.size(), out) == document.size();
    // Output is buffered, so a full disk may show only when closing flushes the rest; the result
    // of the close therefore counts as much as that of the write.
    if (std::fclose(out) != 0) written = false;
    if (!written) IMPError(3, IMP_ERROR, "%s.\n", xmlName.c_str());
  });
}
