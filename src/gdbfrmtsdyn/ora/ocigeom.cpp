// The call-interface layer's numbers, number collections and geometry
// values, and the geometry values to and from the server's geometry texts.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "gdbfrmtsdyn/ora/oci.h"

namespace {

void Fail(OCIError*, const char*) {}

// Geometry values made by OCIObjectNew, by their address.
std::map<const void*, std::unique_ptr<OCISdoObject>>& Objects() {
  // Built on first use and kept for the life of the program. The key is the address of the value
  // inside the OCISdoObject, the same pointer callers hold as their instance, so OCIObjectGetInd
  // and OCIObjectFree can find the whole object from it.
  static std::map<const void*, std::unique_ptr<OCISdoObject>> objects;
  return objects;
}

// ---- extended well-known binary, read ----

struct Reader {
  std::vector<unsigned char> bytes;
  size_t at = 0;
  // Once false it stays false, so a caller can read several values in a row and test it once at
  // the end.
  bool ok = true;
  // Set again by each ReadHeader, because every nested member carries its own byte-order mark.
  bool little = true;
  bool Has(size_t n) {
    // Only tests, without moving at. After one failure even a request that would fit is refused.
    if (at + n > bytes.size()) ok = false;
    return ok;
  }
  // n bytes in the value's byte order.
  uint64_t Word(int n) {
    // Past the end the result is 0 and at stays where it is; the caller must look at ok to tell
    // this from a real 0.
    if (!Has(static_cast<size_t>(n))) return 0;
    uint64_t v = 0;
    // Builds the value from its lowest byte up. With n = 4, the bytes 01 00 00 00 read
    // little-endian and 00 00 00 01 read big-endian both give 1, since the big-endian case starts
    // at index 3.
    for (int i = 0; i < n; ++i)
      v |= static_cast<uint64_t>(bytes[at + static_cast<size_t>(little ? i : n - 1 - i)]) << (8 * i);
    at += static_cast<size_t>(n);
    return v;
  }
  uint32_t U32() { return static_cast<uint32_t>(Word(4)); }
  double F64() {
    const uint64_t v = Word(8);
    double d;
    // Copying the bits turns the 64-bit word into a double without reading it through a pointer of
    // the wrong type.
    std::memcpy(&d, &v, sizeof d);
    return d;
  }
};

// The element info and ordinates being built; dims is 2 or 3.
struct Builder {
  int dims = 2;
  std::vector<double> elem, ord;
  // Offsets in the element info count ordinates from 1: an empty list gives 1, and two 2D points
  // (four ordinates) give 5.
  int NextOffset() const { return static_cast<int>(ord.size()) + 1; }
  void Triplet(int offset, int type, int interpretation) {
    elem.push_back(offset);
    elem.push_back(type);
    elem.push_back(interpretation);
  }
};

struct Header {
  uint32_t type = 0;
  bool z = false, m = false;
};

// Leaves the reader on the first byte after the header and sets the byte order for the counts and
// coordinates that follow, so it must run before any of them is read.
bool ReadHeader(Reader& r, Header* h) {
  if (!r.Has(1)) return false;
  r.little = r.bytes[r.at++] == 1;
  const uint32_t word = r.U32();
  // The top bits of the type word are the extended format's flags for Z, M and an SRID.
  h->z = (word & 0x80000000u) != 0;
  h->m = (word & 0x40000000u) != 0;
  // The SRID is read here only to step over it; OCISdoFromServerText takes its value in a separate
  // pass.
  if (word & 0x20000000u) r.U32();
  uint32_t t = word & 0x0fffffffu;
  // ISO codes: 1000 Z, 2000 M, 3000 ZM.
  if (t >= 1000) {
    // For example 3002 gives k = 3, which sets both z and m, and leaves type 2, a line.
    const uint32_t k = t / 1000;
    h->z = h->z || k == 1 || k == 3;
    h->m = h->m || k == 2 || k == 3;
    t %= 1000;
  }
  h->type = t;
  return r.ok;
}

// count points of the header's layout, appended with the builder's dims;
// skip the first point when asked (a compound part's shared start).
void Points(Reader& r, const Header& h, uint32_t count, Builder& b, bool skipFirst) {
  // The test of r.ok ends the loop soon after the bytes run out, however large the stored count
  // is. Zeros appended by a failed read do no harm because the callers return r.ok.
  for (uint32_t i = 0; i < count && r.ok; ++i) {
    const double x = r.F64(), y = r.F64(), z = h.z ? r.F64() : 0;
    // The measure has no place in the result but must be consumed, or the next point would start
    // eight bytes early.
    if (h.m) r.F64();
    // The point has already been read at this step, so the reader moves on even though nothing is
    // stored.
    if (skipFirst && i == 0) continue;
    b.ord.push_back(x);
    b.ord.push_back(y);
    // dims comes from the top header, so a member without Z inside a 3D geometry gets 0 here and
    // the ordinates keep an even stride.
    if (b.dims == 3) b.ord.push_back(z);
  }
}

bool Geometry(Reader& r, Builder& b, int role);

// A curve (line, arc string or compound curve) as an element of the given
// simple and compound types (2 and 4 for lines, 1003/2003 and 1005/2005
// for rings).
bool Curve(Reader& r, Builder& b, const Header& h, int simple, int compound) {
  if (h.type == 2 || h.type == 8) {
    const uint32_t n = r.U32();
    // An empty curve succeeds without a triplet, leaving the builder as it was.
    if (!r.ok || n == 0) return r.ok;
    // Interpretation 1 means straight segments and 2 means arcs.
    b.Triplet(b.NextOffset(), simple, h.type == 8 ? 2 : 1);
    Points(r, h, n, b, false);
    return r.ok;
  }
  if (h.type != 9) return false;
  const uint32_t parts = r.U32();
  if (!r.ok || parts == 0) return r.ok;
  // The compound's own triplet holds the number of parts that follow. A 2D line of two points
  // joined to an arc of three gives (1,4,2), (1,2,1), (3,2,2): after the line NextOffset is 5, and
  // stepping back one vertex gives 3.
  b.Triplet(b.NextOffset(), compound, static_cast<int>(parts));
  for (uint32_t k = 0; k < parts && r.ok; ++k) {
    Header p;
    // Only lines and arc strings may be parts; a compound inside a compound is refused.
    if (!ReadHeader(r, &p) || (p.type != 2 && p.type != 8)) return false;
    const uint32_t n = r.U32();
    // Each part after the first starts at the previous part's end vertex.
    const int offset = k == 0 ? b.NextOffset() : b.NextOffset() - b.dims;
    b.Triplet(offset, 2, p.type == 8 ? 2 : 1);
    Points(r, p, n, b, k > 0);
  }
  return r.ok;
}

// Rings of a plain polygon (type 3) are bare point counts in the polygon's layout, while rings of
// a curve polygon have headers of their own and go through Curve. The first ring is the outer one
// and the rest are holes.
bool Surface(Reader& r, Builder& b, const Header& h) {
  const uint32_t rings = r.U32();
  for (uint32_t i = 0; i < rings && r.ok; ++i) {
    const int outer = i == 0;
    if (h.type == 3) {
      const uint32_t n = r.U32();
      b.Triplet(b.NextOffset(), outer ? 1003 : 2003, 1);
      Points(r, h, n, b, false);
      continue;
    }
    Header ring;
    if (!ReadHeader(r, &ring) || !Curve(r, b, ring, outer ? 1003 : 2003, outer ? 1005 : 2005)) return false;
  }
  return r.ok;
}

// One member of the geometry (role 0: the whole geometry).
bool Geometry(Reader& r, Builder& b, int role) {
  Header h;
  if (!ReadHeader(r, &h)) return false;
  switch (h.type) {
    case 1: {
      // Remembers the length so that an empty point can be taken back out. Points appends at least
      // an x here, because ReadHeader has just succeeded, so the test below has an element to look
      // at.
      const size_t before = b.ord.size();
      Points(r, h, 1, b, false);
      // An empty point is stored with NaN coordinates; it leaves neither ordinates nor a triplet.
      if (std::isnan(b.ord[before])) {
        b.ord.resize(before);
        return r.ok;
      }
      b.Triplet(static_cast<int>(before) + 1, 1, 1);
      return r.ok;
    }
    case 2:
    case 8:
    case 9:
      return Curve(r, b, h, 2, 4);
    case 3:
    case 10:
      return Surface(r, b, h);
    case 4: {
      const uint32_t n = r.U32();
      // The triplet is added before the points so that its offset is that of the first one.
      if (!r.ok || n == 0) return r.ok;
      // The points of a multi-point are one cluster.
      b.Triplet(b.NextOffset(), 1, static_cast<int>(n));
      for (uint32_t i = 0; i < n && r.ok; ++i) {
        Header p;
        if (!ReadHeader(r, &p) || p.type != 1) return false;
        Points(r, p, 1, b, false);
      }
      return r.ok;
    }
    case 5:
    case 6:
    case 7:
    case 11:
    case 12: {
      // Members of a collection are written one after another into the same builder. The nesting
      // is not kept; only the element types show where a new line or polygon starts.
      const uint32_t n = r.U32();
      for (uint32_t i = 0; i < n && r.ok; ++i)
        if (!Geometry(r, b, role + 1)) return false;
      return r.ok;
    }
    default:
      return false;
  }
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// ---- extended well-known text, written ----

std::string Number(double v) {
  char text[40];
  // Seventeen significant digits are enough for a double to read back as the same value.
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// offset counts from 1 as in the element info, and end is the exclusive limit that Coordinates
// stops at.
struct Element {
  int offset, type, interpretation, end;
};

// The elements of the element info with their end offsets: a part of a
// compound element also takes the first vertex of the part after it.
bool Elements(const std::vector<OCINumber>& info, int ordinates, int dims, std::vector<Element>* out) {
  if (info.size() % 3 != 0) return false;
  const size_t n = info.size() / 3;
  // The number of parts still expected in the current compound element. Its header sets it and
  // each following element takes one off.
  int left = 0;
  for (size_t i = 0; i < n; ++i) {
    if (left > 0) --left;
    Element e{static_cast<int>(info[3 * i].value), static_cast<int>(info[3 * i + 1].value),
              static_cast<int>(info[3 * i + 2].value), 0};
    if (e.type == 4 || e.type == 5 || e.type == 1005 || e.type == 2005) {
      left = e.interpretation;
      e.end = e.offset;
    } else if (i + 1 == n) {
      // The last vertex starts before this limit in both layouts: with 8 ordinates in 2D it starts
      // at 7, with 9 in 3D also at 7.
      e.end = ordinates;
    } else {
      // While parts remain, the end reaches one vertex into the next part. For (1,4,2), (1,2,1),
      // (3,2,2) in 2D the line ends at 3 + 2 = 5, so it covers the vertices at 1 and 3.
      e.end = static_cast<int>(info[3 * (i + 1)].value) + (left > 0 ? dims : 0);
    }
    if (e.offset < 1 || e.end > ordinates + 1) return false;
    out->push_back(e);
  }
  return true;
}

// The vertices at offsets from, from + dims, ... below end.
std::string Coordinates(const std::vector<OCINumber>& ord, int from, int end, int dims) {
  std::string text;
  // p counts from 1, so x is ord[p - 1] and y is ord[p]; the size test makes sure y exists.
  for (int p = from; p < end && p + 1 <= static_cast<int>(ord.size()); p += dims) {
    if (!text.empty()) text += ",";
    text += Number(ord[p - 1].value) + " " + Number(ord[p].value);
    if (dims == 3 && p + 2 <= static_cast<int>(ord.size())) text += " " + Number(ord[p + 1].value);
  }
  return text;
}

}  // namespace

sword OCINumberToInt(OCIError* err, const OCINumber* number, ub4 size, ub4, void* out) {
  if (!number || !out) return OCI_INVALID_HANDLE;
  // Fractions are cut towards zero: 2.9 becomes 2 and -2.9 becomes -2.
  const double v = std::trunc(number->value);
  // The limit lies just inside the 64-bit range, so the conversion is defined. NaN fails this
  // comparison and the one for 4 bytes, and so ends as an error with out untouched.
  if (size == 8 && std::fabs(v) < 9.2e18) {
    *static_cast<int64_t*>(out) = static_cast<int64_t>(v);
    return OCI_SUCCESS;
  }
  if (size == 4 && v >= -2147483648.0 && v <= 2147483647.0) {
    *static_cast<int32_t*>(out) = static_cast<int32_t>(v);
    return OCI_SUCCESS;
  }
  Fail(err, "number out of range");
  return OCI_ERROR;
}

// Size 4 writes a float; every other size writes a full double, so the buffer must have room for
// eight bytes.
sword OCINumberToReal(OCIError*, const OCINumber* number, ub4 size, void* out) {
  if (!number || !out) return OCI_INVALID_HANDLE;
  if (size == 4)
    *static_cast<float*>(out) = static_cast<float>(number->value);
  else
    *static_cast<double*>(out) = number->value;
  return OCI_SUCCESS;
}

sword OCINumberFromInt(OCIError*, const void* in, ub4 size, ub4, OCINumber* number) {
  if (!in || !number) return OCI_INVALID_HANDLE;
  // The value passes through a double, which holds whole numbers exactly only up to 2 to the power
  // 53.
  number->value = size == 8 ? static_cast<double>(*static_cast<const int64_t*>(in))
                            : static_cast<double>(*static_cast<const int32_t*>(in));
  return OCI_SUCCESS;
}

sword OCINumberFromReal(OCIError*, const void* in, ub4 size, OCINumber* number) {
  if (!in || !number) return OCI_INVALID_HANDLE;
  number->value = size == 4 ? *static_cast<const float*>(in) : *static_cast<const double*>(in);
  return OCI_SUCCESS;
}

sword OCICollSize(OCIEnv*, OCIError*, const OCIColl* collection, sb4* size) {
  if (!collection || !size) return OCI_INVALID_HANDLE;
  *size = static_cast<sb4>(collection->items.size());
  return OCI_SUCCESS;
}

// The index counts from 0. One out of range is no error: the call succeeds with exists 0 and a
// null element. The element returned points into the collection's own vector, so an append may
// leave it dangling.
sword OCICollGetElem(OCIEnv*, OCIError*, const OCIColl* collection, sb4 index, int* exists, void** element,
                     void** elementIndicator) {
  if (!collection || !exists || !element) return OCI_INVALID_HANDLE;
  // Shared by all elements; a single number in a collection has no null state of its own here.
  static sb2 present = 0;
  *exists = index >= 0 && static_cast<size_t>(index) < collection->items.size();
  *element = *exists ? const_cast<OCINumber*>(&collection->items[static_cast<size_t>(index)]) : nullptr;
  if (elementIndicator) *elementIndicator = &present;
  return OCI_SUCCESS;
}

sword OCICollAppend(OCIEnv*, OCIError*, const void* element, const void*, OCIColl* collection) {
  if (!element || !collection) return OCI_INVALID_HANDLE;
  collection->items.push_back(*static_cast<const OCINumber*>(element));
  return OCI_SUCCESS;
}

sword OCIObjectNew(OCIEnv* env, OCIError*, const OCISvcCtx*, ub4 typeCode, const OCIType* type, void*, int, int,
                   void** instance) {
  // Only object types are served, and each instance made is a geometry whatever type names.
  if (!env || !type || !instance || typeCode != OCI_TYPECODE_OBJECT) return OCI_INVALID_HANDLE;
  auto object = std::make_unique<OCISdoObject>();
  *instance = &object->value;
  // The map takes ownership. The object itself stays at its heap address, so the instance pointer
  // already handed out remains good until OCIObjectFree.
  Objects()[&object->value] = std::move(object);
  return OCI_SUCCESS;
}

sword OCIObjectGetInd(OCIEnv*, OCIError*, void* instance, void** indicator) {
  auto it = Objects().find(instance);
  if (it == Objects().end() || !indicator) return OCI_INVALID_HANDLE;
  *indicator = &it->second->indicator;
  return OCI_SUCCESS;
}

sword OCIObjectFree(OCIEnv*, OCIError*, void* instance, ub2) {
  // Erasing destroys the value together with its indicator, so a pointer from OCIObjectGetInd ends
  // here too. Freeing the same instance again returns OCI_INVALID_HANDLE.
  return Objects().erase(instance) ? OCI_SUCCESS : OCI_INVALID_HANDLE;
}

bool OCISdoFromServerText(const std::string& text, OCISdoGeometry* g, OCISdoGeometryInd* ind) {
  *ind = OCISdoGeometryInd{};
  // Both collections must already exist. They are emptied first so that nothing of an earlier row
  // shows through when the text is empty or is refused.
  g->elemInfo->items.clear();
  g->ordinates->items.clear();
  if (text.empty()) return true;
  Reader r;
  if (text.size() % 2 != 0) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = Hex(text[i]), lo = Hex(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    // Two digits make one byte: "4B" gives 4 * 16 + 11 = 75.
    r.bytes.push_back(static_cast<unsigned char>(hi * 16 + lo));
  }
  // The top header gives the type, the dimensions and the SRID.
  Reader top = r;
  // One byte of order mark and four of type word. The copy is read so that r itself stays at the
  // start.
  if (!top.Has(5)) return false;
  top.little = top.bytes[top.at++] == 1;
  const uint32_t word = top.U32();
  const int srid = (word & 0x20000000u) ? static_cast<int>(top.U32()) : 0;
  Header h;
  if (!ReadHeader(r, &h)) return false;
  // Geometry reads the header again by itself, so the reader goes back to the first byte.
  r.at = 0;
  Builder b;
  b.dims = h.z ? 3 : 2;
  // Maps the binary type code to the last digit of the gtype: for example multi-point 4 becomes 5,
  // collection 7 becomes 4 and curve polygon 10 becomes 3.
  static const int kKinds[] = {0, 1, 2, 3, 5, 6, 7, 4, 2, 2, 3, 6, 7};
  // Keeps the index into kKinds within its 13 entries.
  if (h.type == 0 || h.type > 12) return false;
  if (!Geometry(r, b, 0) || !r.ok) return false;
  if (b.ord.empty()) return true;  // an empty geometry
  ind->atomic = 0;
  ind->gtype = 0;
  // A 3D multi-polygon gives 3 * 1000 + 7 = 3007.
  g->gtype.value = b.dims * 1000 + kKinds[h.type];
  ind->srid = srid ? 0 : -1;
  g->srid.value = srid;
  // A single point goes into the point field, and the two collections stay empty.
  if (h.type == 1) {
    ind->point = OCISdoPointInd{0, 0, 0, static_cast<sb2>(b.dims == 3 ? 0 : -1)};
    g->point.x.value = b.ord[0];
    g->point.y.value = b.ord[1];
    g->point.z.value = b.dims == 3 ? b.ord[2] : 0;
    return true;
  }
  for (double v : b.elem) g->elemInfo->items.push_back({v});
  for (double v : b.ord) g->ordinates->items.push_back({v});
  ind->elemInfo = ind->ordinates = 0;
  return true;
}

bool OCISdoToServerText(const OCISdoGeometry* g, const OCISdoGeometryInd* ind, std::string* text) {
  if (!g || !ind || ind->atomic == -1 || ind->gtype == -1) return false;
  const int gtype = static_cast<int>(g->gtype.value);
  // 3007 splits into 3 dimensions and kind 7. The second remainder drops the hundreds and tens
  // digits, so 3302 gives kind 2.
  const int dims = gtype / 1000 == 3 ? 3 : 2, kind = gtype % 1000 % 10;
  std::string srid = ind->srid == 0 ? "SRID=" + std::to_string(static_cast<int>(g->srid.value)) + ";" : "";
  const std::string z = dims == 3 ? " Z" : "";
  // A filled point field is written at once, before the element info is looked at.
  if (ind->point.atomic == 0 && ind->point.x == 0 && ind->point.y == 0) {
    *text = srid + "POINT" + (dims == 3 && ind->point.z == 0 ? " Z" : "") + "(" + Number(g->point.x.value) + " " +
            Number(g->point.y.value) + (dims == 3 && ind->point.z == 0 ? " " + Number(g->point.z.value) : "") + ")";
    return true;
  }
  if (ind->elemInfo != 0 || ind->ordinates != 0 || !g->elemInfo || !g->ordinates) return false;
  const std::vector<OCINumber>& ord = g->ordinates->items;
  std::vector<Element> elements;
  if (!Elements(g->elemInfo->items, static_cast<int>(ord.size()), dims, &elements)) return false;
  // Each element as a member: its kind (P point, L line, R ring of a new
  // polygon, H hole) and its text; curved members make curved types.
  struct Member {
    char role;
    std::string text;
    bool curved;
  };
  std::vector<Member> members;
  for (size_t i = 0; i < elements.size(); ++i) {
    const Element& e = elements[i];
    const bool compound = e.type == 4 || e.type == 1005 || e.type == 2005;
    // Types 3, 1003 and 1005 are outer rings, 2003 and 2005 holes.
    const char role = e.type == 1                                               ? 'P'
                      : (e.type == 2 || e.type == 4)                            ? 'L'
                      : (e.type % 1000 == 3 || e.type == 1005) && e.type < 2000 ? 'R'
                                                                                : 'H';
    if (e.type == 1) {
      // A cluster of n points becomes n members, each taking one vertex by way of the limit p + 1.
      const int n = e.interpretation > 1 ? e.interpretation : 1;
      for (int k = 0; k < n; ++k) {
        const int p = e.offset + k * dims;
        members.push_back({'P', Coordinates(ord, p, p + 1, dims), false});
      }
      continue;
    }
    if (compound) {
      std::string parts;
      // The parts are the elements right after the header; the count is cut to those that exist.
      const size_t last = std::min(elements.size(), i + 1 + static_cast<size_t>(e.interpretation));
      for (size_t k = i + 1; k < last; ++k) {
        const Element& p = elements[k];
        if (!parts.empty()) parts += ",";
        const std::string c = Coordinates(ord, p.offset, p.end, dims);
        // Inside a compound curve an arc needs its keyword, while a straight part is a bare list.
        parts += p.interpretation == 2 ? "CIRCULARSTRING(" + c + ")" : "(" + c + ")";
      }
      members.push_back({role, "COMPOUNDCURVE(" + parts + ")", true});
      // The parts are used up, so the loop's own step must land on the element after them.
      i = last - 1;
      continue;
    }
    if (e.type != 2 && e.type != 3 && e.type != 1003 && e.type != 2003) return false;
    // Interpretation 3 is a rectangle given by two opposite corners. Corners 0 0 and 10 5 are
    // written as the closed ring 0 0, 10 0, 10 5, 0 5, 0 0.
    if (e.interpretation == 3) {
      const double ax = ord[e.offset - 1].value, ay = ord[e.offset].value;
      const double bx = ord[e.offset + dims - 1].value, by = ord[e.offset + dims].value;
      const std::string c = Number(ax) + " " + Number(ay) + "," + Number(bx) + " " + Number(ay) + "," + Number(bx) +
                            " " + Number(by) + "," + Number(ax) + " " + Number(by) + "," + Number(ax) + " " +
                            Number(ay);
      members.push_back({role, "(" + c + ")", false});
      continue;
    }
    if (e.interpretation != 1 && e.interpretation != 2) return false;
    const std::string c = Coordinates(ord, e.offset, e.end, dims);
    members.push_back(
        {role, e.interpretation == 2 ? "CIRCULARSTRING(" + c + ")" : "(" + c + ")", e.interpretation == 2});
  }
  if (members.empty()) return false;
  bool curved = false;
  for (const Member& m : members) curved = curved || m.curved;
  // Straight members start with a bracket and need the keyword; arcs and compounds already carry
  // theirs.
  auto Line = [](const Member& m) { return m.text[0] == '(' ? "LINESTRING" + m.text : m.text; };
  // Polygons: each outer ring starts one, holes follow it.
  std::vector<std::string> polygons;
  // Roles R, H, R give two polygons, the first with two rings. A hole that comes before any outer
  // ring starts a polygon of its own.
  for (const Member& m : members)
    if (m.role == 'R' || (m.role == 'H' && polygons.empty()))
      polygons.push_back(m.text);
    else if (m.role == 'H')
      polygons.back() += "," + m.text;
  std::string body;
  switch (kind) {
    case 1:
    case 5: {
      for (const Member& m : members) body += (body.empty() ? "" : ",") + std::string("(") + m.text + ")";
      // One point of kind 1 gives POINT(1 2); several give MULTIPOINT((1 2),(3 4)).
      body = (kind == 1 && members.size() == 1 ? "POINT" + z + members[0].text.insert(0, "(") + ")"
                                               : "MULTIPOINT" + z + "(" + body + ")");
      break;
    }
    case 2:
      if (members.size() != 1) return false;
      body = Line(members[0]);
      // Ten is the length of the keyword, so the mark lands before the bracket, as in LINESTRING
      // Z(0 0 1,5 5 1).
      if (body.compare(0, 10, "LINESTRING") == 0) body.insert(10, z);
      break;
    case 3:
    case 7:
      if (polygons.empty()) return false;
      // A kind 3 geometry with more than one outer ring is written as a multi type instead.
      if (kind == 3 && polygons.size() == 1) {
        body = (curved ? "CURVEPOLYGON" : "POLYGON" + z) + std::string("(") + polygons[0] + ")";
      } else {
        for (const std::string& p : polygons) body += (body.empty() ? "" : ",") + std::string("(") + p + ")";
        body = (curved ? "MULTISURFACE(" : "MULTIPOLYGON" + z + "(") + body + ")";
      }
      break;
    case 6:
      for (const Member& m : members) body += (body.empty() ? "" : ",") + m.text;
      body = (curved ? "MULTICURVE(" : "MULTILINESTRING" + z + "(") + body + ")";
      break;
    default:
      // Kinds without a branch above, collections (4) among them, are refused and text is left as
      // it was.
      return false;
  }
  *text = srid + body;
  return true;
}
