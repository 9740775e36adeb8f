// The NTX reader: logical offsets over the records' framing words, the byte order from the first header word,
// layer headers checked against the first layer's, the entity index of each layer, and entities decoded on
// demand into the layer's one shape with their twelve fields and scaled coordinates.
#include "base/gdbfrmts/ntx/ntx.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/common/textlines.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/promote.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpaux.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// This one value ends both the entity chain in ScanEntities and the step or point lists in Decode.
// The lists test only the first word of each group against it, so a line point cannot have an x of
// -2147483648.
constexpr uint32_t kEnd = 0x80000000u;
constexpr int kCacheBytes = 8192;
// An entity longer than this many words (1200 bytes) ends the scan of its layer.
constexpr uint32_t kMaxEntityWords = 300;
// The order is a contract: it matches the definitions in NewLayer and the record slots written in
// ShapeOf. The seven integer fields must come first and the three real ones directly after,
// because ShapeOf copies them as two runs starting at 0 and at kAngle.
enum Field {
  kCodeType,
  kUserNumber,
  kGroupId,
  kMaxScale,
  kFontNumber,
  kFontSize,
  kAlignment,
  kAngle,
  kHeight,
  kWidth,
  kTextString,
  kFeatureString
};

// The one shape is reused for whichever entity was asked for last, and `last` says which that is
// (-1 before the first). The box is held as min x, min y, max x, max y. The layer and shape
// pointers are freed by Release, not by a destructor, so the vector may move these records freely.
struct NTXLayer {
  GDBLayer_t* layer = nullptr;
  std::string projection, datum;
  double scale = 0, meridian = 0, latitude = 0;
  double box[4] = {0, 0, 0, 0};
  std::vector<int64_t> entities;  // logical offsets
  int last = -1;                  // the entity in the shape
  GDBShape* shape = nullptr;
};

// The link and the handle come first for Promote, which Find relies on. The values from
// headerWords to falseY are set by the first layer's header, and later layers must repeat them.
// The cache holds raw file bytes, before any byte swap.
struct NTXFile {
  NTXFile* next = nullptr;
  FILE* handle = nullptr;
  std::string path;
  bool swap = false;
  uint32_t headerWords = 0, entityHeaderWords = 0;
  int kind = 0;
  // Scale and offset alternate: index 0 is the x scale, 1 the x offset, 2 the y scale and so on,
  // as Point uses them.
  double numbers[6] = {0, 0, 0, 0, 0, 0};  // x, y, z scale and offset
  double falseX = 0, falseY = 0;
  std::vector<NTXLayer> layers;
  std::vector<uint8_t> cache;
  int64_t cacheStart = -1, size = 0;
};

NTXFile* gFiles = nullptr;

// Relies on Promote bringing the matching record to the head of the list, so the head is the
// answer after a hit.
NTXFile* Find(const void* fp) { return fp && fpValidate(fp) && Promote(fp, &gFiles) ? gFiles : nullptr; }

// Reverses the four bytes: 0x11223344 becomes 0x44332211.
uint32_t Swap(uint32_t v) { return v >> 24 | (v >> 8 & 0xFF00) | (v << 8 & 0xFF0000) | v << 24; }

// The word at a logical offset (data bytes only); false past the end.
bool Word(NTXFile& f, int64_t logical, uint32_t* out) {
  if (logical < 0) return false;
  // Each 1024 data bytes sit between a 4-byte word before and another after. Logical 0 is at byte
  // 4 and logical 1020 at byte 1024, but logical 1024 is at byte 1036, past two framing words.
  // Offsets have to be multiples of 4, or a word could straddle the framing.
  const int64_t physical = logical + 8 * (logical / 1024) + 4;
  if (physical + 4 > f.size) return false;
  if (f.cacheStart < 0 || physical < f.cacheStart ||
      physical + 4 > f.cacheStart + static_cast<int64_t>(f.cache.size())) {
    // The window starts at the word asked for, so reading forward mostly stays inside it, while a
    // step back before it refills. Near the end of the file it shrinks to the bytes that are left.
    f.cacheStart = physical;
    f.cache.resize(static_cast<size_t>(std::min<int64_t>(kCacheBytes, f.size - physical)));
    if (DKRead(f.handle, f.cache.data(), physical, static_cast<int64_t>(f.cache.size())) !=
        static_cast<int64_t>(f.cache.size())) {
      // The buffer no longer matches its old range after a short read, so it is marked empty and
      // the next call reads afresh.
      f.cacheStart = -1;
      return false;
    }
  }
  // Built byte by byte as little-endian, so the result does not depend on the host's own byte
  // order.
  const uint8_t* p = &f.cache[static_cast<size_t>(physical - f.cacheStart)];
  const uint32_t v = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
  *out = f.swap ? Swap(v) : v;
  return true;
}

int32_t Signed(uint32_t v) { return static_cast<int32_t>(v); }

// A text of n characters: the bytes of each word from the least
// significant up.
std::string Text(NTXFile& f, int64_t at, int characters) {
  // Only whole words are read, so a count that is not a multiple of 4 is rounded down. Past the
  // end of the file the text comes back shorter, which makes the fixed comparisons in ReadHeader
  // fail. Zero bytes are kept.
  std::string s;
  for (int k = 0; k < characters / 4; ++k) {
    uint32_t w = 0;
    if (!Word(f, at + 4 * k, &w)) break;
    for (int b = 0; b < 4; ++b) s += static_cast<char>(w >> (8 * b) & 0xFF);
  }
  return s;
}

// Header numbers are stored as 24 characters of text; one that is blank or cannot be read gives 0.
double Number(NTXFile& f, int64_t at) { return std::atof(Text(f, at, 24).c_str()); }

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n' || s.back() == 0))
    s.pop_back();
  return s;
}

GDBLayer_t* NewLayer(NTXFile& f) {
  GDBLayer_t** array = nullptr;
  int count = 0;
  // The layers live in the file's list; the array only carries the new one.
  GDBLayer_t* layer =
      DriverAddNamedLayer(f.handle, &array, &count, MkName("NTX Layer #%d", static_cast<int>(f.layers.size()) + 1));
  // Only the pointer array is released here; the layer itself lives on until Release frees it.
  std::free(array);
  struct Def {
    const char* name;
    int type;
  } defs[] = {{"CodeType", GDB_FIELD_INTEGER},  {"UserNumber", GDB_FIELD_INTEGER}, {"GroupId", GDB_FIELD_INTEGER},
              {"MaxScale", GDB_FIELD_INTEGER},  {"FontNumber", GDB_FIELD_INTEGER}, {"FontSize", GDB_FIELD_INTEGER},
              {"Alignment", GDB_FIELD_INTEGER}, {"Angle", GDB_FIELD_FLOAT},        {"Height", GDB_FIELD_FLOAT},
              {"Width", GDB_FIELD_FLOAT},       {"TextString", GDB_FIELD_STRING},  {"FeatureString", GDB_FIELD_STRING}};
  for (const Def& d : defs) {
    GDBField value{};
    // A string field gets an empty string as its default in place of the null pointer that the
    // zeroed value holds.
    if (d.type == GDB_FIELD_STRING) value.s = const_cast<char*>("");
    GDBDefineNewField(layer, d.name, "", d.type, &value, nullptr);
  }
  return layer;
}

// Reads the header of the layer at a; false when it fails a requirement.
bool ReadHeader(NTXFile& f, NTXLayer& l, int64_t a, bool first) {
  uint32_t w = 0;
  if (!Word(f, a, &w)) return false;
  // A header length is 184 to 198 words, and such a number with its bytes reversed is far outside
  // that range: 184 would read as 0xB8000000. So an out-of-range first word means the other byte
  // order, and the word is read again with the swap on. This must come before any other field is
  // read, text included.
  if (first) f.swap = !(w >= 184 && w <= 198), Word(f, a, &w);
  uint32_t entityHeader = 0, five = 0;
  if (!Word(f, a + 4, &entityHeader) || !Word(f, a + 8, &five)) return false;
  const std::string kind = Text(f, a + 104, 4);
  // Any other text is accepted as kind 0. Only kind 2 makes Point add the false origin.
  const int kindCode = kind == "LLDG" ? 1 : kind == "NEMR" ? 2 : 0;
  double numbers[6];
  for (int i = 0; i < 6; ++i) numbers[i] = Number(f, a + 112 + 24 * i);
  // The two texts take bytes 740 to 787, which is 197 words, so a header of 196 words or fewer
  // does not hold them and both stay 0.
  const double falseX = w > 196 ? Number(f, a + 740) : 0, falseY = w > 196 ? Number(f, a + 764) : 0;
  if (first) {
    // Thirteen words is the least an entity header can have, since the code read at byte 48 is its
    // thirteenth word.
    if (w < 184 || w > 198 || entityHeader < 13) return false;
    f.headerWords = w, f.entityHeaderWords = entityHeader, f.kind = kindCode;
    std::copy(numbers, numbers + 6, f.numbers);
    f.falseX = falseX, f.falseY = falseY;
    const std::string title = Trimmed(Text(f, a + 24, 80));
    if (!title.empty()) {
      std::free(l.layer->pszDescription);
      l.layer->pszDescription = _HString(title.c_str());
    }
  } else if (w != f.headerWords || entityHeader != f.entityHeaderWords || kindCode != f.kind ||
             !std::equal(numbers, numbers + 6, f.numbers) || falseX != f.falseX || falseY != f.falseY) {
    return false;
  }
  if (five != 5 || Text(f, a + 108, 4) != "MR  ") return false;
  l.projection = Text(f, a + 256, 4).substr(0, 2);
  l.scale = Number(f, a + 260);
  l.meridian = Number(f, a + 284);
  l.latitude = Number(f, a + 308);
  l.datum = Text(f, a + 356, 4);
  for (int i = 0; i < 4; ++i) {
    uint32_t x = 0, y = 0;
    Word(f, a + 500 + 8 * i, &x), Word(f, a + 504 + 8 * i, &y);
    const double px = Signed(x), py = Signed(y);
    // The first corner seeds the box; otherwise its initial zeros would count as a point, and
    // corners from 100 to 500 would give a box from 0.
    if (i == 0) l.box[0] = l.box[2] = px, l.box[1] = l.box[3] = py;
    l.box[0] = std::min(l.box[0], px), l.box[1] = std::min(l.box[1], py);
    l.box[2] = std::max(l.box[2], px), l.box[3] = std::max(l.box[3], py);
  }
  return true;
}

// Indexes the entities of the layer from its first; the start of the next
// layer when a layer entity announces one, else -1.
int64_t ScanEntities(NTXFile& f, NTXLayer& l, int64_t at) {
  int64_t next = -1;
  for (;;) {
    uint32_t length = 0, flags = 0, code = 0;
    if (!Word(f, at, &length)) break;
    // Tested before the length limit, which this marker would also exceed, so that a normal end is
    // not reported as an overlong entity.
    if (length == kEnd) {
      Debug("[NTX] File processed! (%d entities found)\n", static_cast<int>(l.entities.size()));
      break;
    }
    if (length > kMaxEntityWords) {
      Debug("[NTX] DAD is too long (nLong = %ld)\n", static_cast<long>(length));
      break;
    }
    // An entity of no length would never let the scan move on.
    if (length == 0 || !Word(f, at + 44, &flags) || !Word(f, at + 48, &code)) break;
    if (code == 0) {
      Debug("[NTX] A new layer was found!\n");
      // The layer entity's data follows its header, and the first data word counts the words to
      // skip before the next layer's header. With the entity at 1000, a 13-word header and a count
      // of 2, the next layer starts at 1000 + 52 + 8 = 1060.
      const int64_t d = at + 4 * int64_t{f.entityHeaderWords};
      uint32_t w = 0;
      if (Word(f, d, &w)) next = d + 4 * int64_t{w};
      break;
    }
    // These are the codes Decode has a case for. Codes 5, 10, 1001 and 1003 are stepped over
    // without being indexed, and any other code ends the scan with the entities found so far kept.
    if (code == 1 || code == 3 || code == 4 || code == 6 || code == 7 || code == 8 || code == 11) {
      // Either of the two bits, 0x20 or 0x08, drops the entity, so ids count only the entities
      // that are kept.
      if (flags & 0x28)
        Debug("[NTX] Entity %d is a deleted one! Skipping...\n", static_cast<int>(l.entities.size()));
      else
        l.entities.push_back(at);
    } else if (code != 5 && code != 10 && code != 1001 && code != 1003) {
      Debug("[NTX] Unknown code (%ld) for entity %d... Aborting\n", static_cast<long>(code),
            static_cast<int>(l.entities.size()));
      break;
    }
    // The length counts the whole entity in words, its header included.
    at += 4 * int64_t{length};
  }
  // Reached from every exit of the loop, so the layer's shape count agrees with the index even
  // after an early stop.
  _GDBSetNumShapes(l.layer, static_cast<int>(l.entities.size()));
  return next;
}

void ReadLayers(NTXFile& f) {
  int64_t a = 0;
  // Each layer entity hands on to a further layer; a file could point back.
  while (a >= 0 && f.layers.size() < 4096) {
    Debug("[NTX] Trying to open layer #%d...\n", static_cast<int>(f.layers.size()) + 1);
    f.layers.push_back(NTXLayer{});
    // The reference is taken after the push and used only until the next one, which may move the
    // vector's elements.
    NTXLayer& l = f.layers.back();
    l.layer = NewLayer(f);
    l.shape = GDBShapeAlloc(l.layer);
    if (!ReadHeader(f, l, a, f.layers.size() == 1)) break;
    Debug("[NTX] Layer header correctly read...\n");
    const GDBVertex low{l.box[0], l.box[1], 0}, high{l.box[2], l.box[3], 0};
    _GDBSetExtents(l.layer, &low, &high);
    const int64_t next = ScanEntities(f, l, a + 4 * int64_t{f.headerWords});
    // This covers both -1, for no further layer, and an offset that does not move forward, so the
    // header offsets strictly increase.
    if (next <= a) break;
    a = next;
  }
}

// ---- entities ----

GDBVertex Point(const NTXFile& f, double x, double y, double z) {
  GDBVertex v{x * f.numbers[0] + f.numbers[1], y * f.numbers[2] + f.numbers[3], z * f.numbers[4] + f.numbers[5]};
  if (f.kind == 2) v.x += f.falseX, v.y += f.falseY;
  return v;
}

// Bytes count from 1 at the least significant end and are signed, so 0xFF gives -1.
int8_t Byte(uint32_t w, int k) { return static_cast<int8_t>(w >> (8 * (k - 1)) & 0xFF); }
// Only the low 16 bits count, as a signed number. The upper half may carry something else, such as
// the character in a name entity.
double Angle16(uint32_t w) { return static_cast<int16_t>(w & 0xFFFF) * 1.0471975511965976; }

// The integers are indexed by Field directly and the reals by Field minus kAngle, so reals 0, 1
// and 2 are angle, height and width.
struct Decoded {
  std::vector<GDBVertex> vertices;
  int ints[7] = {0, 0, 0, 0, 0, 0, 0};
  double reals[3] = {0, 0, 0};
  std::string text, feature;
};

// Decodes entity n of the layer; false when it cannot be read.
bool Decode(NTXFile& f, const NTXLayer& l, int n, Decoded* out) {
  // The caller must have checked n against the index, as ShapeOf does.
  const int64_t e = l.entities[static_cast<size_t>(n)];
  uint32_t length = 0, user = 0, flags = 0, code = 0;
  if (!Word(f, e, &length) || !Word(f, e + 4, &user) || !Word(f, e + 44, &flags) || !Word(f, e + 48, &code))
    return false;
  const int64_t end = e + 4 * int64_t{length};
  // Flag 0x40 moves the code up by 20. Codes 21 and 23 share the cases of 1 and 3; other raised
  // codes, such as 26, reach the default and yield attributes without vertices.
  const int entityCode = static_cast<int>(code) + ((flags & 0x40) ? 20 : 0);
  out->ints[kCodeType] = entityCode;
  out->ints[kUserNumber] = Signed(user);
  out->ints[kGroupId] = n;
  out->feature = Text(f, e + 8, 12);
  // The entity's data opens with two words: h, the length of the data header in words, and m, the
  // size of one point. The points start h words in.
  const int64_t d = e + 4 * int64_t{f.entityHeaderWords};
  uint32_t h = 0, m = 0;
  if (!Word(f, d, &h) || !Word(f, d + 4, &m)) return false;
  // Word k of the data header, or 0 when the header is too short to hold it. Callers pass the test
  // on h themselves because the optional words have different defaults.
  auto item = [&](uint32_t k, bool present) -> int32_t {
    uint32_t w = 0;
    return present && Word(f, d + 4 * int64_t{k}, &w) ? Signed(w) : 0;
  };
  // Reads a word only if it lies wholly inside this entity, so a list without an end marker cannot
  // run on into the next entity.
  auto at = [&](int64_t offset, uint32_t* w) { return offset + 4 <= end && Word(f, offset, w); };
  const int64_t body = d + 4 * int64_t{h};
  switch (entityCode) {
    // A curve is a start point followed by signed byte steps, each multiplied by a scale from the
    // data header. With a scale of 10, a step byte of 0xFD moves x from 100 to 70. Here m counts
    // bytes per point, while in the other cases it counts words.
    case 1:
    case 21: {
      Debug("[NTX] Curved line!\n");
      out->ints[kMaxScale] = item(2, h > 2);
      out->reals[kWidth - kAngle] = item(3, h > 3);
      // A missing scale counts as 1, not 0, so that the steps still move the point.
      const double sx = h >= 9 ? item(8, true) : 1, sy = h >= 10 ? item(9, true) : 1, sz = h >= 14 ? item(13, true) : 1;
      double x = item(4, h > 4), y = item(5, h > 5), z = h >= 12 ? item(11, true) : 0;
      const double lx = item(6, h > 6), ly = item(7, h > 7), lz = h >= 13 ? item(12, true) : 0;
      out->vertices.push_back(Point(f, x, y, z));
      // Odd point sizes other than two give no way through the data.
      if (m != 2 && (m == 0 || m % 4 != 0)) break;
      bool ended = false;
      for (int64_t p = body; !ended;) {
        uint32_t w = 0;
        if (!at(p, &w) || w == kEnd) break;
        // With two-byte points one word carries two steps, in bytes 1 and 2 and then 3 and 4.
        // Larger points carry one step per word read, with byte 3 as the z step.
        const int per = m == 2 ? 2 : 1;
        for (int k = 0; k < per; ++k) {
          const int base = m == 2 ? 2 * k + 1 : 1;
          x += Byte(w, base) * sx, y += Byte(w, base + 1) * sy;
          if (m > 2) z += Byte(w, 3) * sz;
          out->vertices.push_back(Point(f, x, y, z));
        }
        p += m == 2 ? 4 : int64_t{m};
      }
      // The last vertex is replaced by the end point stored in the data header, so the line ends
      // exactly there whatever the steps add up to. The start was pushed above, so the list is not
      // empty.
      out->vertices.back() = Point(f, lx, ly, lz);
      break;
    }
    case 3:
    case 23:
    case 4: {
      Debug(entityCode == 4 ? "[NTX] Dashed line! " : "[NTX] Line!\n");
      out->ints[kMaxScale] = item(2, h > 2);
      out->reals[kWidth - kAngle] = item(3, h > 3);
      // A point needs at least x and y, and a size of 0 would keep the loop at the same place.
      if (m < 2) break;
      for (int64_t p = body;; p += 4 * int64_t{m}) {
        uint32_t x = 0, y = 0, z = 0;
        if (!at(p, &x) || x == kEnd || !at(p + 4, &y)) break;
        // If the z word lies past the entity's end, z stays 0 and the point is still kept.
        if (m > 2) at(p + 8, &z);
        out->vertices.push_back(Point(f, Signed(x), Signed(y), m > 2 ? Signed(z) : 0));
      }
      break;
    }
    case 6: {
      out->ints[kMaxScale] = item(2, h > 2);
      out->reals[kWidth - kAngle] = item(3, h > 3);
      out->ints[kFontNumber] = item(4, h > 4);
      out->ints[kFontSize] = item(5, h > 5);
      uint32_t x = 0, y = 0, w = 0;
      if (at(body, &x) && at(body + 4, &y)) out->vertices.push_back(Point(f, Signed(x), Signed(y), 0));
      if (m > 3 && at(body + 12, &w)) out->reals[0] = static_cast<float>(Signed(w) * 62831.85307179586);
      // The starting value stands for a missing word and leads to alignment 1. Stored values below
      // -1 also give 1, values -1 to 1 give 2, and larger ones give 3.
      int32_t a = -3;
      if (m > 4 && at(body + 16, &w)) a = Signed(w);
      out->ints[kAlignment] = a < -1 ? 1 : a < 2 ? 2 : 3;
      // The characters follow the single m-word point and end at a zero word or at the entity's
      // end. Five characters take two words, and the three zero bytes filling the second are cut
      // off afterwards.
      for (int64_t p = body + 4 * int64_t{m}; at(p, &w) && w != 0; p += 4)
        for (int b = 0; b < 4; ++b) out->text += static_cast<char>(w >> (8 * b) & 0xFF);
      while (!out->text.empty() && out->text.back() == 0) out->text.pop_back();
      Debug("[NTX] Text! (\"%s\")\n", out->text.c_str());
      break;
    }
    case 7: {
      out->ints[kMaxScale] = item(2, h > 2);
      out->reals[kWidth - kAngle] = item(3, h > 3);
      out->ints[kFontNumber] = item(4, h > 4);
      out->ints[kFontSize] = item(5, h > 5);
      double x = item(6, h > 6), y = item(7, h > 7);
      const double z = item(8, h > 8);
      out->ints[kAlignment] = 1;
      // Each character has its own point of m words, and the character itself is in the third, so
      // smaller points cannot be read.
      if (m < 3) break;
      for (int64_t p = body;; p += 4 * int64_t{m}) {
        uint32_t w0 = 0, w1 = 0, w2 = 0;
        if (!at(p, &w0) || w0 == kEnd || !at(p + 4, &w1) || !at(p + 8, &w2)) break;
        if (p == body) {
          // A position of 0, 0 in the data header counts as not given, and the first character's
          // own position is used. The angle also comes from the first character alone.
          if (x == 0 && y == 0) x = Signed(w0), y = Signed(w1);
          out->reals[0] = static_cast<float>(Angle16(w2));
        }
        out->text += static_cast<char>(w2 >> 16 & 0xFF);
      }
      out->vertices.push_back(Point(f, x, y, z));
      Debug("[NTX] Name! (\"%s\")\n", out->text.c_str());
      break;
    }
    case 8:
    case 11: {
      out->ints[kMaxScale] = item(2, h > 2);
      out->reals[kWidth - kAngle] = item(3, h > 3);
      if (entityCode == 11) out->ints[kFontNumber] = item(4, h > 4), out->ints[kFontSize] = item(5, h > 5);
      uint32_t x = 0, y = 0, z = 0, w = 0;
      // Unlike a line, this needs all three coordinates; without them the entity keeps its
      // attributes but gets no vertex.
      if (!at(body, &x) || !at(body + 4, &y) || !at(body + 8, &z)) break;
      const GDBVertex v = Point(f, Signed(x), Signed(y), Signed(z));
      out->vertices.push_back(v);
      // The angle is in word 4 of the point for a symbol and in word 8 for a spot height, counted
      // from 0, so the point must have at least 5 or 9 words.
      const uint32_t angleWord = entityCode == 8 ? 4 : 8;
      if (m > angleWord && at(body + 4 * int64_t{angleWord}, &w)) out->reals[0] = static_cast<float>(Angle16(w));
      // The height is the z after scale and offset, not the raw word.
      if (entityCode == 11) out->reals[1] = static_cast<float>(v.z);
      Debug(entityCode == 8 ? "[NTX] Symbol!\n" : "[NTX] Spot heights!\n");
      break;
    }
    default:
      Debug("IMPAsserting on nCode %ld!!!\n", static_cast<long>(entityCode));
      break;
  }
  return true;
}

// Each shape is freed before its layer, because freeing it takes the layer as an argument. The
// handle is cleared after closing so that the record does not keep a closed stream.
void Release(NTXFile* f) {
  for (NTXLayer& l : f->layers) {
    if (l.shape) GDBShapeFree(l.layer, l.shape);
    GDBLayerFree(l.layer);
  }
  f->layers.clear();
  if (f->handle) IMPTrapHere([&] { DKClose(f->handle); });
  f->handle = nullptr;
}

using FileUnwind = RecordUnwind<NTXFile, &gFiles, Release>;

// The layer's stream leads to the file, and the pointer is then matched against that file's own
// layers. `file` is written only on a match.
NTXLayer* LayerOf(NTXFile** file, const GDBLayer_t* layer) {
  NTXFile* f = layer ? Find(layer->fp) : nullptr;
  if (!f) return nullptr;
  for (NTXLayer& l : f->layers)
    if (l.layer == layer) {
      *file = f;
      return &l;
    }
  return nullptr;
}

// ---- the slots ----

bool Fits(const uint8_t* b, bool swap) {
  // Works on raw file bytes, so word 0 is the framing word before the first record and word k here
  // is logical word k - 1. Words 27 and 28 are therefore the texts that ReadHeader takes from
  // logical bytes 104 and 108.
  auto w = [&](int k) {
    const uint32_t v =
        uint32_t{b[4 * k]} | uint32_t{b[4 * k + 1]} << 8 | uint32_t{b[4 * k + 2]} << 16 | uint32_t{b[4 * k + 3]} << 24;
    return swap ? Swap(v) : v;
  };
  if (w(0) != 1024 || w(1) < 184 || w(2) < 13 || w(3) != 5) return false;
  // The groups are the file's text words, turned with the rest.
  char group[9] = {};
  for (int g = 0; g < 2; ++g) {
    const uint32_t v = w(27 + g);
    for (int k = 0; k < 4; ++k) group[4 * g + k] = static_cast<char>(v >> (8 * k) & 0xFF);
  }
  // The second form ignores the first two characters, so "NEMRMR  " fits.
  return std::memcmp(group, "LLDGMR  ", 8) == 0 || std::memcmp(group + 2, "MRMR  ", 6) == 0;
}

int Probe(const GDBTestInfo* probe) {
  // The last word Fits looks at is word 28, which ends at byte 116.
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header || probe->headerLength < 116) return 0;
  const uint8_t* b = reinterpret_cast<const uint8_t*>(probe->header);
  // Either byte order will do; the answer is not kept, because ReadHeader works it out again on
  // opening.
  if (!Fits(b, false) && !Fits(b, true)) return 0;
  Debug("[NTX] This is a NTX file\n");
  return 1;
}

FILE* Open(const char* path, const char* access) {
  FILE* fp = nullptr;
  if (!path) return nullptr;
  IMPTrapHere([&] {
    if (!access || strcasecmp(access, "r") != 0) IMPErrChar(43, IMP_ERROR, "access", access ? access : "");
    FILE* handle = DKOpen(path, NTX_FORMAT, "r");
    if (!handle) IMPErrChar(3, IMP_ERROR, "filename", path);
    // From here the guard owns the record and its handle, so an error raised while reading the
    // layers releases both.
    FileUnwind unwind{new NTXFile};
    NTXFile* f = unwind.f;
    f->handle = handle;
    f->path = path;
    f->size = DKSize(path);
    f->next = gFiles;
    gFiles = f;
    ReadLayers(*f);
    // Still 0 when the first header did not pass its size checks, as nothing else sets it.
    if (f->headerWords == 0) {
      Debug("[NTX] DataSet not opened correctly!\n");
      IMPErrChar(177, IMP_ERROR, "filename", path);
    }
    Debug("[NTX] DataSet opened correctly!\n");
    // Disarms the guard, so that the record stays open in the list after a successful open.
    unwind.f = nullptr;
    fp = handle;
  });
  return fp;
}

int Close(FILE* fp) {
  NTXFile* f = Find(fp);
  if (!f) return -1;
  // The guard does the releasing when it goes out of scope on return.
  FileUnwind release{f};
  return 0;
}

int SegNext(FILE* fp, int layerType, int previous) {
  NTXFile* f = Find(fp);
  if (!f || layerType != GDB_SEG_VECTOR) return -1;
  // Segments count from 1 and 0 asks for the first. With two layers, 0 gives 1, 1 gives 2 and 2
  // gives -1.
  return previous >= 0 && previous < static_cast<int>(f->layers.size()) ? previous + 1 : -1;
}

int SegDescIO(FILE* fp, int mode, int layerType, int segment, char* text) {
  NTXFile* f = Find(fp);
  if (!f || layerType != GDB_SEG_VECTOR || segment < 1 || segment > static_cast<int>(f->layers.size()) || !text)
    return 0;
  GDBLayer_t* layer = f->layers[static_cast<size_t>(segment - 1)].layer;
  // Mode 0 copies the description out, and the buffer must hold 81 bytes: 80 characters and the
  // terminator. Any other mode replaces the description in memory only; the file is not written.
  if (mode == 0) {
    if (layer->pszDescription && *layer->pszDescription)
      std::snprintf(text, 81, "%s", layer->pszDescription);
    else
      std::snprintf(text, 81, "NTX Vector Layer %d", segment);
  } else {
    std::free(layer->pszDescription);
    layer->pszDescription = _HString(text);
  }
  return 1;
}

GDBLayer_t* GetLayer(FILE* fp, int segment) {
  NTXFile* f = Find(fp);
  return f && segment >= 1 && segment <= static_cast<int>(f->layers.size())
             ? f->layers[static_cast<size_t>(segment - 1)].layer
             : nullptr;
}

// The result is the layer's own shape, so asking for another id overwrites what an earlier call
// returned. Callers must not free it, since Release does.
GDBShape* ShapeOf(GDBLayer_t* layer, int id) {
  NTXFile* f = nullptr;
  NTXLayer* l = LayerOf(&f, layer);
  if (!l || id < 0 || id >= static_cast<int>(l->entities.size())) return nullptr;
  // A repeated request returns the shape as it stands, without decoding it again.
  if (l->last == id) return l->shape;
  Decoded d;
  // Decoding goes into a local first, so a failure leaves the shape and `last` as they were.
  if (!Decode(*f, *l, id, &d)) return nullptr;
  GDBShape* s = l->shape;
  std::free(s->pasVertices);
  s->pasVertices = d.vertices.empty() ? nullptr : GDBVertexCopy(d.vertices.data(), static_cast<int>(d.vertices.size()));
  s->nVertices = static_cast<int>(d.vertices.size());
  for (int k = 0; k < 7; ++k) s->pasRecord[k].i = d.ints[k];
  for (int k = 0; k < 3; ++k) s->pasRecord[kAngle + k].f = static_cast<float>(d.reals[k]);
  // The shape owns its strings, so the old one is freed before a new copy takes its place.
  std::free(s->pasRecord[kTextString].s);
  s->pasRecord[kTextString].s = _HString(d.text.c_str());
  std::free(s->pasRecord[kFeatureString].s);
  s->pasRecord[kFeatureString].s = _HString(d.feature.c_str());
  l->last = id;
  return s;
}

int GetNextShapeId(GDBLayer_t* layer, int previous) {
  // This special value decodes the entities from 0 up to the first that gives no shape, then
  // answers -1.
  if (previous == -978) {
    for (int id = 0; ShapeOf(layer, id); ++id) {
    }
    return -1;
  }
  const int id = previous < 0 ? 0 : previous + 1;
  // The entity is decoded to find out whether it exists, which leaves it ready for the GetShape
  // call that follows. One that cannot be decoded ends the walk.
  return ShapeOf(layer, id) ? id : -1;
}

GDBShape* GetShape(GDBLayer_t* layer, int id) { return ShapeOf(layer, id); }

int GetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection) {
  NTXFile* f = nullptr;
  NTXLayer* l = LayerOf(&f, layer);
  if (!l || !projection) return 0;
  InitProjInfo(projection, 0);
  projection->parms[2] = l->meridian;
  projection->parms[3] = l->latitude;
  projection->parms[6] = f->falseY;
  projection->parms[7] = f->falseX;
  projection->parms[8] = l->scale;
  projection->ul_x = l->box[0], projection->ul_y = l->box[1];
  // These hold the width and height of the layer's box, not the size of a cell.
  projection->pixel_x = l->box[2] - l->box[0], projection->pixel_y = l->box[3] - l->box[1];
  static const char* const kProjections[][2] = {{"LC", "LCC"}, {"ME", "MER"},  {"PO", "PC"},  {"PS", "PS"},
                                                {"TM", "TM"},  {"ST", "SGDO"}, {"GN", "GNO"}, {"SE", "EC"}};
  static const char* const kDatums[][2] = {
      {"CL66", "E000"}, {"AT77", "E910"}, {"NA83", "E008"}, {"INTL", "E003"}, {"AUST", "E014"}};
  // A projection or datum found in neither table stays a single blank in the text built below.
  std::string word = " ", datum = " ";
  for (const auto& p : kProjections)
    if (l->projection == p[0]) word = p[1];
  if (l->projection == "UM") {
    long zone = calc_utm_zone(l->meridian);
    if (f->falseX == 10000000.0) zone = -zone;
    word = MkName("UTM %ld", zone);
  }
  for (const auto& p : kDatums)
    if (l->datum == p[0]) datum = p[1];
  // Projection "LC" with datum "NA83" gives "LCC  E008".
  std::snprintf(projection->geosys, sizeof projection->geosys, "%s  %s", word.c_str(), datum.c_str());
  projection->flags = 1;
  return DecodeGeosys(projection->geosys, nullptr);
}

// Reports success without adding anything: the layers keep the twelve fields that NewLayer
// defines.
int AddField(GDBLayer_t*, const char*, int, const GDBField*) { return 1; }

}  // namespace

void NTXRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(NTX_FORMAT);
    if (!info) return;
    info->Test = Probe;
    info->Open = Open;
    info->Close = Close;
    info->SegNext = SegNext;
    info->SegDescIO = SegDescIO;
    info->GetLayer = GetLayer;
    info->GetProjectionInfo = GetProjectionInfo;
    info->GetNextShapeId = GetNextShapeId;
    info->GetShape = GetShape;
    info->AddField = AddField;
    std::strcpy(info->ShortName, "NTX");
    info->Description = "Binary NTX format";
    // Words counted from 1: 1, 3, 5, 10, 16 to 19, 21 and 27 set; 6 to 9,
    // 12, 14, 15, 20, 22, 23, 26 and 28 cleared.
    GDBCaps_t& c = info->Caps;
    c.HasGeometry = c.HasAttributes = c.CapWord4 = c.CanModifyAttributes = 1;
    c.CapWord15 = c.CapWord16 = c.CapWord17 = c.CapWord18 = c.CapWord20 = c.CapWord26 = 1;
    c.CapWord5 = c.CapWord6 = c.CanModifyShapes = c.UpdateModeDefault = c.MaxLayers = 0;
    c.CanModifyOverlayOutput = c.CapWord14 = c.CapWord19 = c.CapWord21 = c.ShapesHandedOver = 0;
    c.CapWord25 = c.CapWord27 = 0;
  });
}
