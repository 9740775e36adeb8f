// The CGM reader: the binary elements parsed through the metafile's states into element records with the
// attributes in force, edge outlines added, shapes built and normalised from them (arcs stroked by the degree),
// colour texts and groups from the COLOR.TXT beside the file, one style per element, and the registration.
#include "base/gdbfrmts/cgm/cgm.h"

#include "base/gdbfrmts/cgm/cgmelements.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/openlayers.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorseams.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/vocabulary.h"

namespace {

// Turns a binary CGM file into one read-only vector layer. Open parses the whole file at once:
// Parse walks the elements through a state machine and stores each primitive with a copy of the
// attributes then in force. ColourTable and Styles then add the colour text, group and style
// number to those stored elements. Geometry is built later, when GetShape asks Vertices for the
// points of one element. The open files hang on the list at gFiles, where Find looks them up by
// handle, and Close unlinks a record before Release frees it.
constexpr int kOutline = 20;
// Radians in one degree, the step between two points of a stroked arc.
constexpr double kDegree = 0.017453292519943295;

// Slots of the attribute array that Parse keeps and copies into elements; a slot holds -1 until
// the file sets it. kAttributes is the number of slots and sizes the arrays, so it has to stay
// last.
enum Attribute {
  kLineType,
  kLineWidth,
  kLineColour,
  kTextFont,
  kTextColour,
  kCharHeight,
  kInterior,
  kFillColour,
  kEdgeType,
  kEdgeWidth,
  kEdgeColour,
  kEdgeVisible,
  kAttributes
};

// One primitive, or an outline added after a filled area. The meaning of `values` depends on `id`:
// coordinate pairs for 1 and 7, x, y, flag triples for 8, a centre followed by radius or axis data
// for the curves. `attributes` has no initial value, so whoever creates an element must fill it.
// Group 0 means no colour text was found, and rep -1 means no style.
struct Element {
  int id = 0;
  std::vector<double> values;
  std::string text;
  int attributes[kAttributes];
  std::string colour;
  int group = 0;
  int rep = -1;
};

// Everything kept for one open file. The position of an entry in `elements` is also its shape id,
// so the vector must not be reordered or shortened after Parse: an outline finds its area at the
// id just before its own.
struct CGMFileInfo {
  CGMFileInfo* next = nullptr;
  FILE* handle = nullptr;
  std::string path;
  GDBLayer_t* layer = nullptr;
  std::string metafileName, pictureName;
  std::vector<Element> elements;
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  double halfWidth = 1, halfHeight = 1;
  ARTStyleList_t* styles = nullptr;
  int version = 0;
  std::string description, elementList;
  std::vector<std::string> fonts;
};

CGMFileInfo* gFiles = nullptr;

// A successful Promote leaves the matching record at the head of the list, which is why gFiles
// itself is the answer. A lookup can therefore change the order of the list.
CGMFileInfo* Find(const void* fp) { return fp && Promote(fp, &gFiles) ? gFiles : nullptr; }

// Finds the record through the layer's handle, then checks that the record's layer is this very
// one, so another layer carrying the same handle is turned away.
CGMFileInfo* OwnerOf(const GDBLayer_t* layer) {
  CGMFileInfo* f = layer ? Find(layer->fp) : nullptr;
  return f && f->layer == layer ? f : nullptr;
}

// Reads a signed big-endian 16-bit value: bytes FF FE give -2. A position without two bytes left
// gives 0, so short parameters need no check by the caller.
int Word(const std::vector<uint8_t>& b, size_t at) {
  return at + 1 < b.size() ? static_cast<int16_t>(b[at] << 8 | b[at + 1]) : 0;
}

std::string String(const std::vector<uint8_t>& b, size_t at) { return CGMReadString(b.data(), b.size(), at, nullptr); }

// The area primitives, drawn with interior and edge attributes instead of line attributes.
bool Closed(int id) { return id == 7 || id == 8 || id == 11 || id == 12 || id == 16 || id == 17 || id == 19; }

enum State { kBefore, kDescriptor, kPictureDescriptor, kBody, kAfter };

// Fills the record from the file. The modal attributes live in a local array: class 5 elements
// change it, and each class 4 element takes a snapshot, so a later change does not reach
// primitives already stored. Damaged or truncated input ends the loop early and keeps what was
// read up to there.
void Parse(CGMFileInfo& f) {
  std::vector<uint8_t> all;
  {
    const int64_t size = DKSize(f.path.c_str());
    all.resize(static_cast<size_t>(std::max<int64_t>(size, 0)));
    // The buffer is cut to the bytes really read, and a negative size or result becomes 0, so the
    // loop below can rely on all.size().
    all.resize(static_cast<size_t>(std::max<int64_t>(DKRead(f.handle, all.data(), 0, size), 0)));
  }
  int attributes[kAttributes];
  std::fill(attributes, attributes + kAttributes, -1);
  State state = kBefore;
  CGMReaderState reader;
  size_t at = 0;
  // The value one past kAfter is the finished state, entered when the end of the metafile is met
  // after the picture.
  while (at + 2 <= all.size() && state != kAfter + 1) {
    const int header = all[at] << 8 | all[at + 1];
    at += 2;
    // The header word packs class (4 bits), id (7 bits) and length (5 bits). For example 0x0029 is
    // class 0, id 1, with 9 parameter bytes.
    const int cls = header >> 12 & 0xF, id = header >> 5 & 0x7F;
    size_t length = header & 0x1F;
    // Length 31 announces the long form: the next word holds the real length in its low 15 bits,
    // and its top bit is masked off.
    if (length == 31) {
      if (at + 2 > all.size()) break;
      length = (all[at] << 8 | all[at + 1]) & 0x7FFF;
      at += 2;
    }
    if (at + length > all.size()) break;
    const std::vector<uint8_t> p(all.begin() + static_cast<long>(at), all.begin() + static_cast<long>(at + length));
    // Elements start on even offsets, so an odd length is followed by one padding byte: 9
    // parameter bytes advance the position by 10.
    at += length + (length & 1);
    // Takes at most n signed words from the parameters. An odd last byte is dropped, and short
    // input gives fewer values, so users of the result check its size.
    const auto words = [&](size_t n) {
      std::vector<double> v;
      for (size_t i = 0; i + 1 < p.size() && v.size() < n; i += 2) v.push_back(Word(p, i));
      return v;
    };
    // The state is updated before the class 4 and class 5 handling below, which therefore already
    // sees the state this element led to.
    switch (state) {
      case kBefore:
        CGMBeginMetafile(&reader, cls, id, p.data(), p.size());
        // Until a valid first element has been accepted the reader stays in kBefore and offers it
        // the next element.
        if (reader.parserState == 2) {
          f.metafileName = reader.metafileName;
          state = kDescriptor;
        }
        break;
      case kDescriptor:
        if (cls == 1 && id == 1) f.version = Word(p, 0);
        // The description serves as the picture name until a begin-picture element brings a name
        // that is not empty.
        if (cls == 1 && id == 2) f.description = f.pictureName = String(p, 0);
        if (cls == 1 && id == 11) {
          char text[64];
          // Only the first three words are kept, as text: 00 01 FF FF 00 01 becomes "1,-1,1".
          std::snprintf(text, sizeof text, "%d,%d,%d", Word(p, 0), Word(p, 2), Word(p, 4));
          f.elementList = text;
          // Has to be set before the begin-picture element arrives, because CGMDelimiter records a
          // format error when it is still 0.
          reader.elementListSeen = 1;
        }
        if (cls == 1 && id == 13) {
          CGMFontList(&reader, p.data(), static_cast<int>(p.size()));
          f.fonts = reader.fonts;
        }
        if (cls == 0) {
          CGMDelimiter(&reader, id, p.data(), p.size());
          if (reader.parserState == 3) {
            if (!reader.pictureName.empty()) f.pictureName = reader.pictureName;
            state = kPictureDescriptor;
          }
        }
        break;
      case kPictureDescriptor:
        if (cls == 2 && id == 6) {
          const std::vector<double> v = words(4);
          if (v.size() == 4) {
            // The two corners may come in any order, so they are sorted here; Vertices and the
            // half extents count on the minimum being the smaller value.
            f.xMin = std::min(v[0], v[2]);
            f.xMax = std::max(v[0], v[2]);
            f.yMin = std::min(v[1], v[3]);
            f.yMax = std::max(v[1], v[3]);
          }
        }
        if (cls == 0 && id == 4) state = kBody;
        if (cls == 0 && id == 5) state = kAfter;
        break;
      case kBody:
        if (cls == 0 && id == 5) state = kAfter;
        break;
      case kAfter:
        if (cls == 0 && id == 2) state = static_cast<State>(kAfter + 1);
        break;
    }
    // A class 4 element is stored in whatever state it appears, but it gets values only inside the
    // picture body. Elsewhere it stays without coordinates and gives a shape without vertices.
    if (cls == 4) {
      Element e;
      e.id = id;
      std::copy(attributes, attributes + kAttributes, e.attributes);
      if (state == kBody) {
        switch (id) {
          case 1:
          case 7:
            e.values = words(p.size() / 2);
            break;
          case 4:
            e.values = words(2);
            // The first six bytes are the position and one more word; the string starts behind
            // them.
            if (p.size() > 6) e.text = String(p, 6);
            break;
          case 11: {
            const std::vector<double> c = words(4);
            // Two opposite corners become four: 0, 0, 10, 5 gives (0,0), (10,0), (10,5), (0,5).
            // The first corner is not repeated at the end.
            if (c.size() == 4) e.values = {c[0], c[1], c[2], c[1], c[2], c[3], c[0], c[3]};
            break;
          }
          case 8:
            e.values = words(p.size() / 2);
            break;
          case 12:
            e.values = words(3);
            break;
          case 15:
            e.values = words(7);
            break;
          case 16:
            e.values = words(8);
            break;
          case 17:
            e.values = words(6);
            break;
          case 18:
            e.values = words(10);
            break;
          case 19:
            e.values = words(11);
            break;
          default:
            break;
        }
      }
      f.elements.push_back(e);
      // Points into the local element, not into the vector, so it stays valid when the push_back
      // below moves the stored elements.
      const int* a = e.attributes;
      // A solid area shows its edge only through a second element. It is added when the edge is
      // switched on, has a width and differs in colour from the fill. It must directly follow its
      // area, because Vertices takes the points from the shape with the id before it.
      if (state == kBody && (id == 7 || id == 11 || id == 12 || id == 16 || id == 17 || id == 19) &&
          a[kEdgeVisible] == 1 && a[kEdgeWidth] != 0 && a[kInterior] == 1 && a[kEdgeColour] != a[kFillColour]) {
        Element outline;
        outline.id = kOutline;
        std::copy(a, a + kAttributes, outline.attributes);
        f.elements.push_back(outline);
      }
    }
    if (cls == 5) {
      // Colours are single-byte table numbers, so they are taken from the first byte and not from
      // the word.
      const int v = Word(p, 0), colour = p.empty() ? 0 : p[0];
      switch (id) {
        case 2:
          attributes[kLineType] = v == 2 ? 2 : 1;
          break;
        case 3:
          attributes[kLineWidth] = v < 1 ? 2 : v;
          break;
        case 4:
          attributes[kLineColour] = colour;
          break;
        case 10:
          // Font numbers count from 1 into the font list, which must have been read already. A
          // number outside the list leaves the previous font in force.
          if (v >= 1 && v <= static_cast<int>(f.fonts.size())) attributes[kTextFont] = v;
          break;
        case 14:
          attributes[kTextColour] = colour;
          break;
        case 15:
          // Heights outside 10 to 38 are replaced by 18.
          attributes[kCharHeight] = v < 10 || v > 38 ? 18 : v;
          break;
        case 22:
          attributes[kInterior] = v == 1 ? 1 : v == 2 ? 2 : 0;
          break;
        case 23:
          attributes[kFillColour] = colour;
          break;
        case 27:
          attributes[kEdgeType] = v == 2 ? 2 : 1;
          break;
        case 28:
          attributes[kEdgeWidth] = v < 1 ? 2 : v;
          break;
        case 29:
          attributes[kEdgeColour] = colour;
          break;
        case 30:
          attributes[kEdgeVisible] = v;
          break;
        default:
          break;
      }
    }
  }
}

// The colour an element's colour text is chosen by.
int RelevantColour(const Element& e) {
  const int* a = e.attributes;
  if (e.id == 1 || e.id == 15 || e.id == 18) return a[kLineColour];
  if (e.id == 4) return a[kTextColour];
  if (e.id == kOutline) return a[kEdgeColour];
  if (Closed(e.id)) return a[kInterior] == 1 ? a[kFillColour] : a[kEdgeColour];
  // An id without a colour rule gets -2, which differs from the -1 of an attribute that was never
  // set.
  return -2;
}

// Each row reads number|name|red|green|blue, and "3|Red|255|0|0" gives the elements of colour 3
// the text "Red(255,0,0)". When two rows share a number the later one wins. Without the table the
// file still opens, with empty colour texts and group 0.
void ColourTable(CGMFileInfo& f) {
  const size_t slash = f.path.find_last_of("/\\");
  // The slash is kept as part of the folder; a path without one looks for the table in the current
  // directory.
  const std::string table = (slash == std::string::npos ? std::string() : f.path.substr(0, slash + 1)) + "COLOR.TXT";
  FILE* t = std::fopen(table.c_str(), "r");
  if (!t) {
    IMPError(-1, IMP_WARNING, NLSLookup("@CanNotFind_FLN_:Can not find file: %s."), table.c_str());
    return;
  }
  char line[512];
  while (std::fgets(line, sizeof line, t)) {
    std::vector<std::string> parts;
    std::string current;
    for (const char* c = line; *c && *c != '\n' && *c != '\r'; ++c) {
      if (*c == '|') {
        parts.push_back(current);
        current.clear();
      } else {
        current += *c;
      }
    }
    parts.push_back(current);
    if (parts.size() < 2) continue;
    // Pads a short row so that parts 2 to 4 can be read; "4|Blue" becomes "Blue(,,)".
    parts.resize(std::max<size_t>(parts.size(), 5));
    const int number = std::atoi(parts[0].c_str());
    const std::string text = parts[1] + "(" + parts[2] + "," + parts[3] + "," + parts[4] + ")";
    for (Element& e : f.elements)
      if (RelevantColour(e) == number) e.colour = text;
  }
  std::fclose(t);
  std::vector<std::string> seen;
  for (Element& e : f.elements) {
    if (e.colour.empty()) continue;
    // Groups number the distinct colour texts from 1 in the order the elements first use them,
    // ignoring case.
    size_t k = 0;
    while (k < seen.size() && strcasecmp(seen[k].c_str(), e.colour.c_str()) != 0) ++k;
    if (k == seen.size()) seen.push_back(e.colour);
    e.group = static_cast<int>(k) + 1;
  }
}

// Needs the half extents, so it runs after Open has set them. When a hook or the symbol list is
// missing, every element keeps rep -1 and the layer has no styles.
void Styles(CGMFileInfo& f) {
  const GDBStyleHooks& hooks = GDBGetStyleHooks();
  if (!hooks.CopyGlobalSymbolList || !hooks.AddOnePartStyle) return;
  f.styles = hooks.CopyGlobalSymbolList();
  if (!f.styles) return;
  // Widths and heights are divided by the larger half extent, the same scale Vertices applies to
  // coordinates. With half extents 500 and 250 a width of 10 becomes 0.02.
  const double s = std::max(f.halfWidth, f.halfHeight);
  for (Element& e : f.elements) {
    const int* a = e.attributes;
    const auto line = [&](int type, int width) {
      // No style is made for a line or edge whose type was never set.
      if (type < 0) return -1;
      return hooks.AddOnePartStyle(f.styles, "Line - Solid", type == 2 ? "Dash-Line" : "Symbol-Line", 0, "Width",
                                   width / s);
    };
    if (e.id == 1 || e.id == 15 || e.id == 18)
      e.rep = line(a[kLineType], a[kLineWidth]);
    else if (e.id == 4)
      e.rep = hooks.AddOnePartStyle(f.styles, "Vector - Text", "Vector - Text", 2, "Size", a[kCharHeight] / s);
    else if (e.id == kOutline)
      e.rep = line(a[kEdgeType], a[kEdgeWidth]);
    else if (Closed(e.id))
      e.rep = a[kInterior] == 1 ? hooks.AddOnePartStyle(f.styles, "Polygon - Fill", "Polygon", 1, nullptr, 0)
              : a[kInterior] == 2
                  ? hooks.AddOnePartStyle(f.styles, "Polygon - Patterned Fill", "Polygon", 1, nullptr, 0)
                  : line(a[kEdgeType], a[kEdgeWidth]);
  }
}

// An arc of 3 + the whole degrees of its sweep points, one degree apart.
void Arc(std::vector<GDBVertex>* out, double cx, double cy, double r1, double r2, double start, double sweep,
         double turn) {
  // The factor turns radians into degrees. A sweep of 1 radian gives 57 + 3 = 60 points, the last
  // one 59 degrees after the start.
  const int n = 3 + static_cast<int>(sweep * 57.29577951308232);
  for (int i = 0; i < n; ++i) {
    const double t = start + i * kDegree;
    double x = r1 * std::cos(t), y = r2 * std::sin(t);
    // The rotation is applied around the origin, before the centre is added; the other order would
    // swing the arc away from its centre.
    if (turn != 0) {
      const double xr = x * std::cos(turn) - y * std::sin(turn);
      y = x * std::sin(turn) + y * std::cos(turn);
      x = xr;
    }
    out->push_back({x + cx, y + cy, 0});
  }
}

// The start direction and the counter-clockwise sweep between two vectors.
void Angles(double sx, double sy, double ex, double ey, double* start, double* sweep) {
  if (sy == 0 && ey == 0) {
    *start = 0;
    *sweep = sx == ex ? 2 * M_PI : M_PI;
    return;
  }
  *start = std::atan2(sy, sx);
  // The end is raised by full turns until it lies beyond the start, so the sweep is above 0 and at
  // most one turn. From (0,1) to (1,0) the angles are 90 and 0 degrees, the end becomes 360 and
  // the sweep 270. Equal directions give a full turn.
  double end = std::atan2(ey, ex);
  while (end <= *start) end += 2 * M_PI;
  *sweep = end - *start;
}

// Builds the points of one element and maps them into the normalised square. An element with too
// few values gives no points. `id` is the element's shape id and is needed only for outlines.
std::vector<GDBVertex> Vertices(CGMFileInfo& f, const Element& e, int id) {
  std::vector<GDBVertex> v;
  const std::vector<double>& p = e.values;
  switch (e.id) {
    case 1:
    case 4:
    case 7:
    case 11:
      for (size_t i = 0; i + 1 < p.size(); i += 2) v.push_back({p[i], p[i + 1], 0});
      break;
    case 8:
      // The values are triples of x, y and a flag, and only those with flag 1 give a vertex.
      for (size_t i = 0; i + 2 < p.size(); i += 3)
        if (p[i + 2] == 1) v.push_back({p[i], p[i + 1], 0});
      break;
    case 12:
      if (p.size() >= 3) Arc(&v, p[0], p[1], p[2], p[2], 0, 2 * M_PI, 0);
      break;
    case 15:
    case 16:
      if (p.size() >= 7) {
        double start = 0, sweep = 0;
        Angles(p[2], p[3], p[4], p[5], &start, &sweep);
        Arc(&v, p[0], p[1], p[6], p[6], start, sweep, 0);
        // The closed arc becomes a wedge: from the last arc point to the centre and back to the
        // first point.
        if (e.id == 16 && !v.empty()) {
          const GDBVertex first = v.front();
          v.push_back({p[0], p[1], 0});
          v.push_back(first);
        }
      }
      break;
    case 17:
    case 18:
    case 19:
      if (p.size() >= 6) {
        // The values give the centre and one end point of each axis, so the radii are the
        // distances from the centre.
        const double r1 = std::hypot(p[2] - p[0], p[3] - p[1]), r2 = std::hypot(p[4] - p[0], p[5] - p[1]);
        double start = 0, sweep = 2 * M_PI, turn = 0;
        // Turning the second axis by an angle t moves its end to x = -r2 * sin(t) from the centre,
        // which is solved for t here. With centre (0,0) and end (-10,0) the turn is 90 degrees.
        // The clamp keeps rounding from pushing the argument outside the range of asin.
        if (e.id == 17 && r2 > 0) turn = std::asin(std::clamp((p[0] - p[4]) / r2, -1.0, 1.0));
        if (e.id != 17 && p.size() >= 10) Angles(p[6], p[7], p[8], p[9], &start, &sweep);
        Arc(&v, p[0], p[1], r1, r2, start, sweep, turn);
        if (e.id == 19 && !v.empty()) {
          const GDBVertex first = v.front();
          v.push_back({p[0], p[1], 0});
          v.push_back(first);
        }
      }
      break;
    case kOutline: {
      GDBShape* before = id > 0 ? GDBGetShapeRef(f.layer, id - 1) : nullptr;
      if (before)
        for (int k = 0; k < before->nVertices; ++k) v.push_back(before->pasVertices[k]);
      // The copied vertices are already normalised, so the scaling below must not be applied a
      // second time.
      return v;
    }
    default:
      break;
  }
  // A flat or absent extent counts as 1, which avoids a division by zero.
  const double hw = f.halfWidth > 0 ? f.halfWidth : 1, hh = f.halfHeight > 0 ? f.halfHeight : 1;
  // The longer side spans -1 to 1 and the shorter one is reduced to keep the proportions. For an
  // extent of 0 to 200 by 0 to 100, sx is 1 and sy is 0.5, so the corner (200,100) maps to (1,
  // 0.5) and (0,0) to (-1, -0.5).
  const double sx = hw > hh ? 1 : hw / hh, sy = hw > hh ? hh / hw : 1;
  for (GDBVertex& q : v) {
    q.x = sx * ((q.x - f.xMin) / hw - 1);
    q.y = sy * ((q.y - f.yMin) / hh - 1);
  }
  return v;
}

// Frees the string already in the record before replacing it; a field the layer does not have is
// passed over.
void SetText(GDBShape* s, int field, const std::string& text) {
  if (field < 0) return;
  std::free(s->pasRecord[field].s);
  s->pasRecord[field].s = _HString(text.c_str());
}

// Builds a new shape on every call, with its own vertex array. An element without points still
// gives a shape, with its fields filled and no vertices.
GDBShape* GetShape(GDBLayer_t* layer, int id) {
  CGMFileInfo* f = OwnerOf(layer);
  if (!f || id < 0 || id >= static_cast<int>(f->elements.size())) return nullptr;
  const Element& e = f->elements[static_cast<size_t>(id)];
  const std::vector<GDBVertex> v = Vertices(*f, e, id);
  GDBShape* s = GDBShapeAlloc(layer);
  if (!v.empty()) {
    s->pasVertices = static_cast<GDBVertex*>(std::calloc(v.size(), sizeof(GDBVertex)));
    std::memcpy(s->pasVertices, v.data(), v.size() * sizeof(GDBVertex));
    s->nVertices = static_cast<int32_t>(v.size());
  }
  const int rep = GDBGetFieldIndex(layer, "REPCode"), group = GDBGetFieldIndex(layer, "GroupId");
  if (rep >= 0) s->pasRecord[rep].i = e.rep;
  if (group >= 0) s->pasRecord[group].i = e.group;
  SetText(s, GDBGetFieldIndex(layer, "Color"), e.colour);
  SetText(s, GDBGetFieldIndex(layer, "Text"), e.text);
  return s;
}

// Beside "cgm" or "CGM" somewhere in the path, the file must start with 00 29 08: a begin-metafile
// element of 9 bytes whose name has 8 characters.
int Probe(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->path || !probe->header || probe->headerLength < 3) return 0;
  if (!std::strstr(probe->path, "cgm") && !std::strstr(probe->path, "CGM")) return 0;
  const auto* h = reinterpret_cast<const uint8_t*>(probe->header);
  return h[0] == 0x00 && h[1] == 0x29 && h[2] == 0x08 ? 1 : 0;
}

// Also serves as the cleanup for an Open that fails half way, so each member is tested before use.
// The handle is needed by the layer and raster steps and is closed after them.
void Release(CGMFileInfo* f) {
  if (f->layer) {
    IMPTrapHere([&] { GDBUnregisterOpenLayer(f->handle, f->layer); });
    GDBLayerFree(f->layer);
  }
  if (f->styles) {
    const GDBStyleHooks& hooks = GDBGetStyleHooks();
    if (hooks.DestroyStyleList) hooks.DestroyStyleList(f->styles);
  }
  IMPTrapHere([&] {
    if (RawPromote(f->handle)) RawClose(f->handle);
  });
  if (f->handle) DKClose(f->handle);
  delete f;
}

// `result` is set as the very last step, so an error raised anywhere before leaves the answer
// null. Only mode "r", in either case, is accepted.
FILE* Open(const char* path, const char* mode) {
  FILE* result = nullptr;
  IMPTrapHere([&] {
    if (!mode || strcasecmp(mode, "r") != 0) IMPErrChar(43, IMP_ERROR, "access", mode ? mode : "");
    FILE* fp = DKOpen(path, CGM_FORMAT, "r");
    if (!fp)
      IMPError(176, IMP_ERROR, NLSLookup("@FailedOpenRequested_FLN_:Failed to open requested file(%s).\n"), path);
    auto* f = new CGMFileInfo;
    f->handle = fp;
    f->path = path;
    // The guard holds the record, with Release as its cleanup, until Keep is called once all steps
    // are done.
    LinkedRecord<CGMFileInfo> pending(&gFiles, f, Release);
    DefineEmptyRaster(fp);
    Parse(*f);
    f->layer = GDBLayerAlloc(fp);
    f->layer->nSegment = 1;
    std::free(f->layer->pszName);
    f->layer->pszName = _HString(f->pictureName.c_str());
    std::free(f->layer->pszDescription);
    f->layer->pszDescription = _HString(f->metafileName.c_str());
    GDBDefineNewField(f->layer, "GroupId", "GroupId", GDB_FIELD_INTEGER, nullptr,
                      GDBGenFieldFormat(GDB_FIELD_INTEGER, 6, 0, 0));
    GDBDefineNewField(f->layer, "REPCode", "REPCode", GDB_FIELD_INTEGER, nullptr,
                      GDBGenFieldFormat(GDB_FIELD_INTEGER, 6, 0, 0));
    GDBDefineNewField(f->layer, "Color", "Element Color", GDB_FIELD_STRING, nullptr,
                      GDBGenFieldFormat(GDB_FIELD_STRING, 32, 0, 0));
    GDBDefineNewField(f->layer, "Text", "Text for Text Element", GDB_FIELD_STRING, nullptr,
                      GDBGenFieldFormat(GDB_FIELD_STRING, 64, 0, 0));
    // The layer extents are the full square, even when the shorter side of the picture fills only
    // part of it.
    const GDBVertex low{-1, -1, 0}, high{1, 1, 0};
    _GDBSetExtents(f->layer, &low, &high);
    _GDBSetNumShapes(f->layer, static_cast<int>(f->elements.size()));
    // Must come after Parse, which finds the extent, and before Styles and the first GetShape,
    // which scale by these values.
    f->halfWidth = (f->xMax - f->xMin) / 2;
    f->halfHeight = (f->yMax - f->yMin) / 2;
    ColourTable(*f);
    Styles(*f);
    pending.Keep();
    result = fp;
  });
  return result;
}

int Close(FILE* fp) {
  int result = 0;
  IMPTrapHere([&] {
    CGMFileInfo* f = Find(fp);
    if (!f) return;
    if (!IMPHandleValid(fp)) IMPErrChar(177, IMP_ERROR, "fp", "");
    // Unlinking comes first because Release deletes the record, and the list would otherwise point
    // at freed memory.
    UnlinkRecord(&gFiles, f);
    Release(f);
  });
  return result;
}

// The file has a single vector segment, number 1: a previous value of 0 or less answers 1,
// anything else ends the walk with -1.
int SegNext(FILE* fp, int layerType, int previous) {
  CGMFileInfo* f = Find(fp);
  if (!f || layerType != GDB_SEG_VECTOR || !f->layer) return -1;
  return previous <= 0 ? 1 : -1;
}

GDBLayer_t* GetLayer(FILE* fp, int segment) {
  CGMFileInfo* f = Find(fp);
  return f && segment == 1 ? f->layer : nullptr;
}

// Ids run from 0, so a walk starts with -1; for three elements the answers are 0, 1, 2 and then
// -1.
int GetNextShapeId(GDBLayer_t* layer, int previous) {
  CGMFileInfo* f = OwnerOf(layer);
  if (!f) return -1;
  return previous + 1 < static_cast<int>(f->elements.size()) ? previous + 1 : -1;
}

// The list stays with the file record, and Release destroys it.
ARTStyleList_t* GetRst(GDBLayer_t* layer) {
  CGMFileInfo* f = OwnerOf(layer);
  return f ? f->styles : nullptr;
}

// Handles only mode 0 for the vector segment; other requests return the list unchanged. Font
// entries count from 0 while font numbers in the file count from 1, so font 1 is FONT_0.
StringList MetaDataIO(FILE* fp, int mode, int layerType, int, StringList list) {
  CGMFileInfo* f = Find(fp);
  if (!f || mode != 0 || layerType != GDB_SEG_VECTOR) return list;
  if (f->version > 0) list = SetAuxEntry(list, "VERSION", std::to_string(f->version).c_str());
  list = SetAuxEntry(list, "DESCRIPTION", f->description.c_str());
  list = SetAuxEntry(list, "ELEMENTL_LIST", f->elementList.c_str());
  for (size_t i = 0; i < f->fonts.size(); ++i)
    list = SetAuxEntry(list, ("FONT_" + std::to_string(i)).c_str(), f->fonts[i].c_str());
  return list;
}

}  // namespace

GDBInfo_s* CGMRegister() {
  GDBInfo_s* info = GDBRegister(CGM_FORMAT);
  if (!info) return nullptr;
  info->SizeInfo = RawSizeInfo;
  info->Test = Probe;
  info->Open = Open;
  info->Close = Close;
  info->SegNext = SegNext;
  info->GetLayer = GetLayer;
  info->GetNextShapeId = GetNextShapeId;
  info->GetShape = GetShape;
  info->GetRst = GetRst;
  info->MetaDataIO = MetaDataIO;
  std::strcpy(info->ShortName, "CGM");
  info->Description = "Computer Graphic Metafile";
  // Words counted from 1: 1, 3, 5, 12, 16 to 19 and 23 (shapes handed over)
  // set; 6 to 10, 14, 15, 20, 22, 27 and 28 cleared.
  GDBCaps_t& c = info->Caps;
  c.HasGeometry = c.HasAttributes = c.CapWord4 = c.MaxLayers = 1;
  c.CapWord15 = c.CapWord16 = c.CapWord17 = c.CapWord18 = c.ShapesHandedOver = 1;
  c.CapWord5 = c.CapWord6 = c.CanModifyShapes = c.UpdateModeDefault = c.CanModifyAttributes = 0;
  c.CanModifyOverlayOutput = c.CapWord14 = c.CapWord19 = c.CapWord21 = c.CapWord26 = c.CapWord27 = 0;
  return info;
}
