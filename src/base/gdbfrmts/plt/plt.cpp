// The plot file driver: the word stream of blocks read through a 4096-byte buffer, the plot-to-map transform, the
// drawing blocks decoded one object at a time into one reused shape with its style, the attribute table of the
// side file, the writer of blocks, attributes and headers, and the slots and registration.
#include "base/gdbfrmts/plt/plt.h"

#include <strings.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbhelpers.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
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
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// Size of a stream's buffer; the file is read in pieces of this many bytes.
constexpr int kChunk = 4096;
// The low half of every block header word; the high half is the block's code, so 0x00158001 opens
// a block of code 21.
constexpr uint32_t kMark = 0x8001;
// Both codes end a stream when read, but only 9999 is written. The two differ in form: 999 has no
// count word, while 9999 is followed by a count of 0.
constexpr int kEnd = 999, kEndWritten = 9999;
constexpr int kFirstPen = 1000, kLastPen = 1255;
// Style code of the solid line put into the list at open; PLTGetRst deletes it after its own pass
// over the shapes.
constexpr int kSeedStyle = 1000;
constexpr uint32_t kDefaultColour = 0xFF;  // the flag byte set, black
constexpr double kDegree = M_PI / 180;

// Codes whose header is a single word, with no count after it. Reader and writer both ask here, so
// a code added on one side only would put the other out of step by a word.
bool NoCountWord(int code) { return code == 2 || code == 3 || code == kEnd || (code >= kFirstPen && code <= kLastPen); }

const char* PastEnd() {
  return NLSLookup("@TryingToReadPast_FLN_:Trying to read past end of file %s\nFile may be corrupted or truncated.");
}

// One file's blocks, read forward through a buffer; a header can be put
// back once, so that a reader can look at the block after its own.
struct Stream {
  FILE* fp = nullptr;
  std::string name;
  uint8_t buffer[kChunk];
  // The unread bytes are buffer[pos] up to buffer[fill - 1]; both at 0 force a read at the next
  // byte.
  int fill = 0, pos = 0;
  int64_t offset = 0;  // of buffer[0] in the file
  // The current block's code and the number of its data words. Data and Skip set the count to 0
  // when they have used the words up; Word leaves it alone.
  int code = 0, count = 0;
  // Set by a caller that has read a header it does not want: the next Header call then gives the
  // same code and count again. This holds only while none of the block's data words has been
  // taken.
  bool held = false;
  // A word that is no block header stands for a line to itself.
  bool pending = false;
  uint32_t pendingWord = 0;

  // Back to the first byte of the file; the handle and the name stay. A held header or pending
  // word must go too, or it would be handed out before the first block.
  void Restart() {
    fill = pos = 0;
    offset = 0;
    held = pending = false;
    code = count = 0;
  }
  bool Byte(uint8_t* b) {
    if (pos >= fill) {
      // The offset moves on by what was really read, so after a short last piece of 100 bytes the
      // next read starts 100 bytes further. At the end fill becomes 0, and repeated calls go on
      // failing at the same place.
      offset += fill;
      pos = 0;
      const int64_t n = DKRead(fp, buffer, offset, kChunk);
      fill = n > 0 ? static_cast<int>(n) : 0;
      if (fill == 0) return false;
    }
    *b = buffer[pos++];
    return true;
  }
  // Little-endian on any host. One to three stray bytes at the end make no word and count as the
  // end of the file.
  bool RawWord(uint32_t* w) {
    uint8_t b[4];
    for (uint8_t& x : b)
      if (!Byte(&x)) return false;
    *w = b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
    return true;
  }
  // The next block's code and count: false at the end of the file.
  bool Header() {
    if (held) {
      held = false;
      return true;
    }
    uint32_t w = 0;
    if (!RawWord(&w)) return false;
    if ((w & 0xFFFF) != kMark) {
      // Consecutive line points may come as bare words without a header. Each is presented as a
      // block of code 2 with one data word, and Word hands the word back, so callers see one form
      // for both.
      code = 2;
      count = 1;
      pending = true;
      pendingWord = w;
      return true;
    }
    code = static_cast<int>(w >> 16);
    if (NoCountWord(code)) {
      // Codes 2 and 3 carry one point word straight after the header; an end mark or a pen code
      // carries nothing. With the count set this way Skip works for these blocks as well.
      count = code == 2 || code == 3 ? 1 : 0;
      return true;
    }
    // A count with the top bit set, or a missing one, is an error: without it the start of the
    // next block cannot be found.
    uint32_t n = 0;
    if (!RawWord(&n) || static_cast<int32_t>(n) < 0)
      IMPError(-1, IMP_ERROR, "%s",
               NLSLookup("@InvalidPMFBlockHeaderIn_FLN_:Invalid PMF block header in file \nFile may be corrupted "
                         "or truncated."));
    count = static_cast<int>(n);
    return true;
  }
  uint32_t Word() {
    if (pending) {
      pending = false;
      return pendingWord;
    }
    uint32_t w = 0;
    // Running out inside a block is an error, unlike in Header, where it is the ordinary end of
    // the stream.
    if (!RawWord(&w)) IMPError(-1, IMP_ERROR, PastEnd(), name.c_str());
    return w;
  }
  // The block's data words as bytes.
  std::vector<uint8_t> Data() {
    std::vector<uint8_t> d;
    // The bytes grow word by word instead of being reserved from the count, so an absurd count
    // fails at the end of the file and not in one huge allocation.
    for (int i = 0; i < count; ++i) {
      const uint32_t w = Word();
      // Low byte first, which undoes RawWord and gives the bytes in file order, as Cursor and the
      // text blocks expect.
      for (int k = 0; k < 4; ++k) d.push_back(static_cast<uint8_t>(w >> (8 * k)));
    }
    count = 0;
    return d;
  }
  void Skip() {
    // Reads the words instead of jumping over them, so a block cut short is reported even when its
    // contents are not wanted.
    for (int i = 0; i < count; ++i) Word();
    count = 0;
  }
};

// Little-endian values taken in turn from a block's bytes; zeros past the
// end, so that a short block gives zeros and not a crash.
struct Cursor {
  // A reference, not a copy: the byte vector must outlive the cursor.
  const std::vector<uint8_t>& d;
  size_t at = 0;
  uint32_t U32() {
    uint32_t v = 0;
    // The position moves on past the end as well, so loops that compare it with the size do stop.
    for (int k = 0; k < 4; ++k, ++at)
      if (at < d.size()) v |= static_cast<uint32_t>(d[at]) << (8 * k);
    return v;
  }
  int16_t I16() {
    uint16_t v = 0;
    for (int k = 0; k < 2; ++k, ++at)
      if (at < d.size()) v = static_cast<uint16_t>(v | d[at] << (8 * k));
    return static_cast<int16_t>(v);
  }
  float F32() {
    const uint32_t v = U32();
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
  }
  double F64() {
    // Two statements' worth of order in one declaration: the low word is taken before the high
    // one, as declarators are evaluated from left to right.
    const uint64_t lo = U32(), hi = U32();
    const uint64_t v = lo | hi << 32;
    double f;
    std::memcpy(&f, &v, sizeof f);
    return f;
  }
  std::string Chars(size_t n) {
    std::string s;
    for (size_t k = 0; k < n; ++k, ++at) s += at < d.size() ? static_cast<char>(d[at]) : '\0';
    return s;
  }
};

// The drawing attributes of one record.
struct Attributes {
  // Colour words hold a flag in the low byte and the three channels above it; Rgb and ColourWord
  // convert them.
  uint32_t line = kDefaultColour;
  int16_t width = 0;  // thousandths
  int16_t type = 0;
  float pattern = 0;
  uint32_t fill = kDefaultColour;
  // Only the first value is used when reading: as the text size and as the factor on a symbol's
  // size.
  float text[4] = {0, 0, 0, 0};
  std::string font;
};

// Drops the flag byte and turns the other three round: 0x332211FF becomes 0x112233.
int Rgb(uint32_t word) { return static_cast<int>((word >> 8 & 0xFF) << 16 | (word >> 16 & 0xFF) << 8 | word >> 24); }
// The inverse of Rgb, with the flag byte set: 0x112233 becomes 0x332211FF.
uint32_t ColourWord(int rgb) {
  return 0xFFu | static_cast<uint32_t>(rgb >> 16 & 0xFF) << 8 | static_cast<uint32_t>(rgb >> 8 & 0xFF) << 16 |
         static_cast<uint32_t>(rgb & 0xFF) << 24;
}

std::string FontName(const std::string& chars) {
  // The length of 5 is needed to get the zero byte into the set; built from the literal alone, the
  // string would stop before it. With none of the characters found the whole text is kept.
  const size_t end = chars.find_first_of(std::string(" \t\r\n\0", 5));
  return chars.substr(0, end);
}

// Takes the value of one tag from the cursor. Attribute records call it with tags 1 to 7 in turn,
// 40 bytes in all; inline blocks name each tag. An unknown tag consumes nothing, so the next two
// bytes are then taken as a tag.
void ReadValue(Cursor& c, int tag, Attributes* a) {
  switch (tag) {
    case 1:
      a->line = c.U32();
      break;
    case 2:
      a->width = c.I16();
      break;
    case 3:
      a->type = c.I16();
      break;
    case 4:
      a->pattern = c.F32();
      break;
    case 5:
      a->fill = c.U32();
      break;
    case 6:
      for (float& f : a->text) f = c.F32();
      break;
    case 7:
      a->font = FontName(c.Chars(8));
      break;
    default:
      break;
  }
}

struct PLTFile {
  // Link of the list headed by gFiles.
  PLTFile* next = nullptr;
  FILE* handle = nullptr;
  // Both paths come from the one path given by the caller, with the extension changed.
  std::string plotPath, attPath;
  Stream plot, att;
  GDBLayer_t* layer = nullptr;
  ARTStyleList_t* styles = nullptr;
  // No further pass over the plot is needed to complete the style list.
  bool allRead = false;
  // Entry k is the style code of attribute record k + 1; ShapeBlock turns a shape's code into a
  // record index through it.
  std::vector<int> writtenCodes;
  // When reading, the last shape's id, meaningful once endKnown is set; when writing, the last id
  // given out by PLTCreateShape.
  int lastId = -1;
  bool endKnown = false;
  // When reading, the id of the shape now in the buffer; when writing, the last id set. It is -1
  // before the first.
  int currentId = -1;
  // The one shape every read decodes into, so a pointer handed out earlier shows the newest
  // object.
  GDBShape* shape = nullptr;
  // S, U, X0, Y0 and R come from block 4. The c and s are derived from them by Transform, which
  // has to run again after a change; the defaults give the identity.
  double S = 1000, U = 1, X0 = 0, Y0 = 0, R = 0, c = 1, s = 0;
  // The 16-bit coordinate that stands for plot position 0; a block of code 32767 replaces it.
  int origin16 = -23000;
  // The pen's position in plot units, not yet passed through Map.
  double penU = 0, penV = 0;
  int pen = 0;
  ProjInfo_t projection{};
  // Valid only when haveExtents is set.
  GDBVertex low{}, high{};
  bool haveExtents = false;
  std::vector<Attributes> records;
  // Writing.
  bool writing = false;
  // The file header and the attribute file have been written, and the style list can no longer be
  // replaced.
  bool started = false;
  // Where the next shape's blocks go. WriteEnd writes at this place without moving it.
  int64_t writeAt = 0;
  // Field positions in the layer, -1 while not looked up or not present.
  int textField = -1, repField = -1, angleField = -1;
};

PLTFile* gFiles = nullptr;

// Promote brings the record it finds to the head of the list, which is why the head is the answer.
PLTFile* Find(const void* fp) { return fp && Promote(fp, &gFiles) ? gFiles : nullptr; }
PLTFile* OwnerOf(const GDBLayer_t* layer) { return layer ? Find(layer->fp) : nullptr; }

// The first point sets both corners. After that fmin and fmax pass over a NaN when the other value
// is a number, so a bad coordinate does not stick.
void Widen(PLTFile* f, const GDBVertex* v, int n) {
  for (int i = 0; i < n; ++i) {
    if (!f->haveExtents) {
      f->low = f->high = v[i];
      f->haveExtents = true;
      continue;
    }
    f->low.x = std::fmin(f->low.x, v[i].x);
    f->low.y = std::fmin(f->low.y, v[i].y);
    f->high.x = std::fmax(f->high.x, v[i].x);
    f->high.y = std::fmax(f->high.y, v[i].y);
  }
}

// ---- reading ----

void Transform(PLTFile* f) {
  // Scale and rotation folded into two numbers for Map. With S 50000 and U 1 the factor is 50. U
  // must not be 0; ReadLeadingBlocks sees to that.
  const double factor = f->S / (f->U * 1000);
  f->c = factor * std::cos(f->R * kDegree);
  f->s = factor * std::sin(f->R * kDegree);
}

GDBVertex Map(const PLTFile* f, double u, double v) {
  // Turns by R, scales and then shifts. With a factor of 50, no rotation and X0 of 1000, u = 2
  // gives x = 1100.
  return GDBVertex{u * f->c - v * f->s + f->X0, v * f->c + u * f->s + f->Y0, 0};
}

// The low half is x and the high half y, both signed, in steps of 0.05 from the origin. With the
// origin at -23000, -22980 gives 20 steps, that is 1.0.
void PenPoint(PLTFile* f, uint32_t word) {
  const auto x = static_cast<int16_t>(word & 0xFFFF), y = static_cast<int16_t>(word >> 16);
  f->penU = (x - f->origin16) * 0.05;
  f->penV = (y - f->origin16) * 0.05;
}

// Fills the record table. The handle is closed and cleared at the end, so later calls return at
// once and the records are not added twice.
void ReadAttributeFile(PLTFile* f) {
  if (!f->att.fp) return;
  Stream& a = f->att;
  int n = 0;
  while (a.Header() && a.code != kEnd && a.code != kEndWritten) {
    if (a.code == 3000 && a.count >= 1) {
      const std::vector<uint8_t> d = a.Data();
      Cursor c{d};
      c.I16();
      // The second 16-bit value is the number of records; their data follow in a block of code
      // 2001.
      n = c.I16();
      if (n > 0 && a.Header()) {
        if (a.code != 2001) {
          // Not the expected data block: its header is put back, and the loop looks at it in its
          // own right.
          a.held = true;
          continue;
        }
        // The record length comes from the block, so longer records are stepped over rightly: 24
        // words for 2 records gives 12 each, and the second starts at byte 48. It has to be worked
        // out before Data sets the count to 0.
        const int words = a.count / n;
        const std::vector<uint8_t> r = a.Data();
        for (int i = 0; i < n && words > 0; ++i) {
          Cursor rc{r, static_cast<size_t>(i) * static_cast<size_t>(words) * 4};
          Attributes at;
          for (int tag = 1; tag <= 7; ++tag) ReadValue(rc, tag, &at);
          f->records.push_back(at);
        }
      }
      continue;
    }
    a.Skip();
  }
  DKClose(a.fp);
  a.fp = nullptr;
}

// The attributes a drawing block's index gives, with the inline block
// that follows it when the index is 0 or less.
Attributes AttributesOf(PLTFile* f, int index) {
  // Record numbers start at 1; a number outside the table gives the defaults.
  const auto record = [&](int k) {
    return k >= 1 && k <= static_cast<int>(f->records.size()) ? f->records[k - 1] : Attributes{};
  };
  // A positive index is complete in itself, so the stream is not touched.
  if (index > 0) return record(index);
  // A negative index names the record to start from: -3 takes record 3 and lets the inline block
  // change single values. An index of 0 starts from the defaults.
  Attributes a = record(-index);
  Stream& p = f->plot;
  if (!p.Header()) return a;
  if (p.code != 2000) {
    p.held = true;
    return a;
  }
  const std::vector<uint8_t> d = p.Data();
  Cursor c{d};
  // Tag 0 closes the list. The check on the position ends it also for a block without that tag.
  for (int tag = c.I16(); tag != 0 && c.at < d.size(); tag = c.I16()) ReadValue(c, tag, &a);
  return a;
}

// The data of the 2001 block that follows, empty when another comes.
std::vector<uint8_t> Continuation(Stream& p) {
  if (!p.Header()) return {};
  if (p.code != 2001) {
    p.held = true;
    return {};
  }
  return p.Data();
}

// Gives the code of a style equal to the part, and 0 when there is no style list or no hook, or
// when the hook fails.
int FindOrInsert(PLTFile* f, const GDBStylePart& part) {
  const GDBStyleHooks& hooks = GDBGetStyleHooks();
  if (!f->styles || !hooks.FindOrInsertPartStyle) return 0;
  const int code = hooks.FindOrInsertPartStyle(f->styles, &part);
  return code < 0 ? 0 : code;
}

// Types 2 to 6 are patterned, any other is solid. AttributeValues holds the inverse of the dash
// and dot sums, so the two have to change together.
int LineStyle(PLTFile* f, const Attributes& a) {
  GDBStylePart p{};
  p.color = Rgb(a.line);
  p.width = a.width / 1000.0;
  // The pattern length divided by the transform's factor: with S 50000 and U 1, a pattern of 500
  // gives 10. One shorter than the line is wide is replaced by ten widths.
  double length = a.pattern * f->U * 1000 / f->S;
  if (length < p.width) length = 10 * p.width;
  switch (a.type) {
    case 3:
      p.kind = GDBStylePart::kDottedLine;
      p.dash = 0.25 * length;
      break;
    case 2:
    case 6:
      p.kind = GDBStylePart::kDashedLine;
      // A length of 10 gives dashes of 8 and gaps of 2.
      p.space = 0.2 * length;
      p.dash = 0.8 * length;
      break;
    case 4:
    case 5:
      p.kind = GDBStylePart::kDashedLine;
      p.space = p.dash = 0.25 * length;
      break;
    default:
      p.kind = GDBStylePart::kSolidLine;
      break;
  }
  return FindOrInsert(f, p);
}

int SymbolStyle(PLTFile* f, const Attributes& a, bool alongLine, int symbol, double size) {
  GDBStylePart p{};
  p.kind = alongLine ? GDBStylePart::kSpacedSymbols : GDBStylePart::kPointSymbol;
  p.color = Rgb(a.line);
  p.symbol = symbol;
  // The symbol's own size scaled by the record's first text value; along a line, the symbols stand
  // ten times that apart.
  p.width = a.text[0] * size;
  p.dash = 10 * p.width;
  return FindOrInsert(f, p);
}

void PenStyle(PLTFile* f, int pen) {
  const GDBStyleHooks& hooks = GDBGetStyleHooks();
  if (!f->styles || !hooks.AddElementStyle) return;
  // The pen's low three bits switch the channels on and the rest sets their common level, starting
  // from 128. Pen 7 gives 0x808080, pen 4 gives 0x800000, and pen 121 has level 248, so 0x0000F8.
  const int k = ((pen / 8) * 8 + 128) % 256 / 8 * 8;
  GDBStylePart p{};
  p.kind = GDBStylePart::kSolidLine;
  p.color = k * ((pen >> 2 & 1) * 0x10000 + (pen >> 1 & 1) * 0x100 + (pen & 1));
  char name[32];
  std::snprintf(name, sizeof name, "%s %d", "Pen", pen);
  // The style's code is the pen number itself, which is what ReadObject stores as the shape's
  // REPCode.
  hooks.AddElementStyle(f->styles, pen, name, name, &p, 1);
}

// Turns noise around zero, and a negative zero, into a plain 0.
double Rounded(double angle) { return std::fabs(angle) <= 1e-9 ? 0 : angle; }

// Replaces the vertices of the reused shape. The array is made with malloc because it is released
// with free on the next call.
void SetVertices(GDBShape* shape, const std::vector<GDBVertex>& v) {
  std::free(shape->pasVertices);
  shape->pasVertices = nullptr;
  shape->nVertices = 0;
  if (v.empty()) return;
  shape->pasVertices = static_cast<GDBVertex*>(std::malloc(v.size() * sizeof(GDBVertex)));
  std::memcpy(shape->pasVertices, v.data(), v.size() * sizeof(GDBVertex));
  shape->nVertices = static_cast<int32_t>(v.size());
}

// The type given must be that of the field's definition, as it decides which member of the value
// is set. A field that is not in the layer is passed over.
void SetField(PLTFile* f, const char* name, int type, double number, const std::string* text) {
  const int k = GDBGetFieldIndex(f->layer, name);
  if (k < 0) return;
  GDBField& v = f->shape->pasRecord[k];
  if (type == GDB_FIELD_STRING) {
    std::free(v.s);
    v.s = _HString(text ? text->c_str() : "");
  } else if (type == GDB_FIELD_FLOAT) {
    v.f = static_cast<float>(number);
  } else {
    v.i = static_cast<int32_t>(number);
  }
}

std::vector<GDBVertex> Points(const PLTFile* f, const std::vector<uint8_t>& d) {
  std::vector<GDBVertex> v;
  Cursor c{d};
  // Eight bytes a point; a remainder too short for a pair is ignored.
  for (size_t n = d.size() / 8; n > 0; --n) {
    // Read into named values first, as the order in which call arguments are evaluated is not
    // fixed.
    const double x = c.F32(), y = c.F32();
    v.push_back(Map(f, x, y));
  }
  return v;
}

// The next drawing object into the shape buffer: false at the end.
bool ReadObject(PLTFile* f) {
  // Pen state is kept in the record, because a pen chosen or moved before one object still counts
  // for later ones.
  Stream& p = f->plot;
  std::vector<GDBVertex> v;
  std::string text;
  double angle = 0;
  int rep = 0;
  for (;;) {
    if (!p.Header() || p.code == kEnd || p.code == kEndWritten) return false;
    const int code = p.code;
    if (code >= kFirstPen && code <= kLastPen) {
      f->pen = code - kFirstPen;
      continue;
    }
    if (code == 3) {
      PenPoint(f, p.Word());
      continue;
    }
    if (code == 2) {
      // A line starts where the pen stands, so even a single line word gives two vertices.
      v.push_back(Map(f, f->penU, f->penV));
      do {
        PenPoint(f, p.Word());
        v.push_back(Map(f, f->penU, f->penV));
      } while (p.Header() && (p.code == 2 || (p.held = true, false)));
      rep = f->pen;
      PenStyle(f, f->pen);
      break;
    }
    // Blocks that are not drawn here, the leading ones and the end of names among them, are read
    // past.
    if (code < 20 || code > 29 || code == 23 || code == 24 || code == 25) {
      p.Skip();
      continue;
    }
    // The block's data must be taken whole before the attributes, since those may come from the
    // next block in the stream.
    const std::vector<uint8_t> d = p.Data();
    Cursor c{d};
    // The first 16-bit value is not used; the writer puts 0 there.
    c.I16();
    const int index = c.I16();
    if (code == 20) {
      const double x1 = c.F32(), y1 = c.F32(), x2 = c.F32(), y2 = c.F32();
      v = {Map(f, x1, y1), Map(f, x2, y2)};
      rep = LineStyle(f, AttributesOf(f, index));
    } else if (code == 21 || code == 22) {
      // Attributes before points: the inline 2000 block, when present, stands between the drawing
      // block and its 2001 block.
      const Attributes a = AttributesOf(f, index);
      v = Points(f, Continuation(p));
      if (code == 21) {
        rep = LineStyle(f, a);
      } else {
        GDBStylePart s{};
        s.kind = GDBStylePart::kPolygonFill;
        s.color = Rgb(a.fill);
        s.opacity = 100;
        rep = FindOrInsert(f, s);
      }
    } else if (code == 26) {
      const double x = c.F32(), y = c.F32(), a = c.F32(), b = c.F32();
      const int mode = c.I16();
      GDBVertex at = Map(f, x, y);
      // Modes from 3 up give two points, and the text runs along the line between them: 4 puts it
      // at the middle, 5 at the second point, others at the first. Lower modes give one point and
      // an angle in degrees.
      if (mode >= 3) {
        const GDBVertex second = Map(f, a, b);
        angle = std::atan2(second.y - at.y, second.x - at.x);
        if (mode == 4) at = GDBVertex{(at.x + second.x) / 2, (at.y + second.y) / 2, 0};
        if (mode == 5) at = second;
      } else {
        angle = a * kDegree;
      }
      v = {at};
      const Attributes attributes = AttributesOf(f, index);
      const std::vector<uint8_t> t = Continuation(p);
      for (uint8_t ch : t) {
        // The zero bytes that pad the block to whole words are not part of the text.
        if (!ch) break;
        text += static_cast<char>(ch);
      }
      GDBStylePart s{};
      s.kind = GDBStylePart::kVectorText;
      s.color = Rgb(attributes.line);
      // Points into the attributes above, which live until the style has been looked up.
      s.font = attributes.font.c_str();
      s.width = attributes.text[0];
      s.alignment = mode == 0 || mode == 2 || mode == 4 ? 1 : mode == 1 || mode == 5 ? 2 : 0;
      rep = FindOrInsert(f, s);
    } else if (code == 27) {
      const double radius = c.F32(), start = c.F32(), end = c.F32();
      c.I16();
      const double cx = c.F32(), cy = c.F32();
      int n = 0;
      GDBVertex* arc = _GDBEllipse(cx, cy, radius, radius, start * kDegree, end * kDegree, 120, &n);
      v.assign(arc, arc + n);
      std::free(arc);
      rep = LineStyle(f, AttributesOf(f, index));
    } else if (code == 28 || code == 29) {
      const int symbol = c.I16();
      const double size = c.F32();
      angle = c.F32() * kDegree;
      // A single symbol has its position in the block itself; symbols along a line take theirs
      // from the following 2001 block.
      if (code == 28) {
        const double x = c.F32(), y = c.F32();
        v = {Map(f, x, y)};
      }
      const Attributes a = AttributesOf(f, index);
      if (code == 29) v = Points(f, Continuation(p));
      rep = SymbolStyle(f, a, code == 29, symbol, size);
    } else {
      continue;
    }
    break;
  }
  // Every field is set for every object, also to 0 or an empty text, since the buffer still holds
  // the values of the object before.
  SetVertices(f->shape, v);
  SetField(f, "REPCode", GDB_FIELD_INTEGER, rep, nullptr);
  SetField(f, "Angle", GDB_FIELD_FLOAT, Rounded(angle), nullptr);
  SetField(f, "TextString", GDB_FIELD_STRING, 0, &text);
  // The extents grow only until the end has been seen once; from then on the points are all known.
  if (!f->endKnown && !v.empty()) Widen(f, v.data(), static_cast<int>(v.size()));
  return true;
}

// The pen has to go back with the stream, as its state is built up by the blocks read. The
// transform and the attribute records stay valid.
void RestartPlot(PLTFile* f) {
  f->plot.Restart();
  f->currentId = -1;
  f->pen = 0;
  f->penU = f->penV = 0;
}

// Moves to the shape of the id: the id, or -1 when the stream ends before.
int SeekShape(PLTFile* f, int id) {
  // The stream only runs forward: going from shape 5 to shape 3 starts again and decodes 0 to 3,
  // so access in rising order is much the cheapest.
  if (id < 0) return -1;
  if (id == f->currentId) return id;
  if (f->endKnown && id > f->lastId) return -1;
  // Before the first drawing is decoded, because drawing blocks refer to the records by number.
  ReadAttributeFile(f);
  if (f->currentId < 0 || id < f->currentId) RestartPlot(f);
  while (f->currentId < id) {
    if (!ReadObject(f)) {
      // Has to come before the restart, which sets the current id to -1. With shapes 0 to 6 read,
      // the last id is 6 and the layer gets a count of 7.
      f->lastId = f->currentId;
      f->endKnown = f->allRead = true;
      RestartPlot(f);
      if (f->haveExtents) _GDBSetExtents(f->layer, &f->low, &f->high);
      _GDBSetNumShapes(f->layer, f->lastId + 1);
      return -1;
    }
    ++f->currentId;
  }
  return id;
}

// The transform and offset from the blocks before the first drawing.
void ReadLeadingBlocks(PLTFile* f) {
  Stream& p = f->plot;
  while (p.Header()) {
    if (p.code == 1 || p.code == 5 || p.code == 2001) {
      p.Skip();
    } else if (p.code == 3) {
      PenPoint(f, p.Word());
    } else if (p.code == 4 && p.count == 10) {
      const std::vector<uint8_t> d = p.Data();
      Cursor c{d};
      f->S = c.F64();
      f->U = c.F64();
      f->X0 = c.F64();
      f->Y0 = c.F64();
      f->R = c.F64();
    } else if (p.code == 32767 && p.count == 3) {
      const std::vector<uint8_t> d = p.Data();
      Cursor c{d};
      f->origin16 = c.I16();
    } else {
      if (p.code == 2) PenPoint(f, p.Word());
      break;
    }
  }
  // Transform divides by U and LineStyle by S, so a zero in either puts both back to the values
  // that leave plot coordinates unscaled.
  if (f->S == 0 || f->U == 0) {
    f->S = 1000;
    f->U = 1;
  }
  Transform(f);
  // The object reader starts from the first block again and skips the leading ones itself.
  p.Restart();
}

// ---- writing ----

struct Block {
  std::vector<uint8_t> bytes;
  void U32(uint32_t w) {
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(w >> (8 * k)));
  }
  void I16(int v) {
    // Only the low 16 bits are kept, so the caller has to stay within that range.
    bytes.push_back(static_cast<uint8_t>(v & 0xFF));
    bytes.push_back(static_cast<uint8_t>(v >> 8 & 0xFF));
  }
  void F32(double v) {
    const auto f = static_cast<float>(v);
    uint32_t w;
    std::memcpy(&w, &f, sizeof w);
    U32(w);
  }
  void Pair(int a, int b) {
    I16(a);
    I16(b);
  }
  void Header(int code, int count) {
    U32(kMark | static_cast<uint32_t>(code) << 16);
    // The count is in words of 4 bytes and is left out for the same codes as in the reader.
    if (!NoCountWord(code)) U32(static_cast<uint32_t>(count));
  }
  void Bytes(const std::vector<uint8_t>& data) { bytes.insert(bytes.end(), data.begin(), data.end()); }
  // A block of the data, padded with zeros to whole words.
  void Whole(int code, std::vector<uint8_t> data) {
    while (data.size() % 4) data.push_back(0);
    // Five bytes of text become eight, with a count of 2.
    Header(code, static_cast<int>(data.size() / 4));
    Bytes(data);
  }
};

void Put(FILE* fp, const std::string& name, int64_t at, const Block& b) {
  if (b.bytes.empty()) return;
  // A short write is an error too; without an error number of its own it is reported as 3.
  if (DKWrite(fp, b.bytes.data(), at, static_cast<int64_t>(b.bytes.size())) != static_cast<int64_t>(b.bytes.size()))
    IMPError(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "Error writing to file %s.", name.c_str());
}

// The file header: blocks 1, 2001 with the length in words less one, and
// the extents when given.
Block FileHeader(int64_t bytes, const GDBVertex* low, const GDBVertex* high) {
  // The size does not depend on the length put in: 24 bytes without extents and 48 with them. That
  // is why the header can be written first with a length of 0 and replaced later in place.
  Block b;
  b.Header(1, 1);
  b.Pair(2, 1);
  b.Header(2001, 1);
  const int64_t words = bytes / 4;
  // A file of 60 bytes has 15 words and gets 14; a length not yet known gives 0.
  b.U32(static_cast<uint32_t>(words < 2 ? 0 : words - 1));
  if (low && high) {
    b.Header(5, 4);
    b.F32(low->x);
    b.F32(low->y);
    b.F32(high->x);
    b.F32(high->y);
  }
  return b;
}

// When the style is not found the summary is not to be relied on, so callers test found before
// they compare its primitive.
GDBStyleSummary Describe(const PLTFile* f, int code, bool* found) {
  GDBStyleSummary s{};
  const GDBStyleHooks& hooks = GDBGetStyleHooks();
  *found = f->styles && hooks.DescribeStyle && hooks.DescribeStyle(f->styles, code, &s);
  return s;
}

bool Is(const GDBStyleSummary& s, const char* primitive) { return std::strcmp(s.primitive, primitive) == 0; }

// The seven values of a style, with their tags or without.
std::vector<uint8_t> AttributeValues(const GDBStyleSummary& s, bool found, bool tagged) {
  // Keeps the order of tags 1 to 7 in ReadValue. Untagged it is the 40-byte record of the
  // attribute file; tagged it is 56 bytes, an inline 2000 block of 14 words.
  Block b;
  const auto tag = [&](int t) {
    if (tagged) b.I16(t);
  };
  const uint32_t colour = found ? ColourWord(s.color) : kDefaultColour;
  const bool dash = found && Is(s, "Line - Dash"), dotted = found && Is(s, "Line - Dotted");
  const bool text = found && Is(s, "Vector - Text");
  tag(1);
  b.U32(colour);
  tag(2);
  const double width = s.hasWidth ? s.width : s.diameter;
  // In thousandths, so 0.25 becomes 250; styles of another family get 0.
  b.I16(found && s.family == 2 ? static_cast<int>(std::lround(width * 1000)) : 0);
  tag(3);
  b.I16(dash ? 2 : dotted ? 3 : 0);
  tag(4);
  // Undoes the shares LineStyle takes: a dash of 8 gives a length of 10, of which 0.8 is 8 again,
  // and a dot step of 2.5 gives 10 as well.
  b.F32(dash ? s.dash * 1.25 : dotted ? s.step * 4 : 1.0);
  tag(5);
  b.U32(colour);
  tag(6);
  const double size = text && s.size > 0 ? s.size : 1;
  b.F32(size);
  b.F32(text && s.size > 0 ? 0.67 * size : 1);
  b.F32(1);
  b.F32(0);
  tag(7);
  char font[9];
  // Padded with blanks or cut to exactly eight characters; the ninth place takes the closing zero,
  // which is not copied. FontName drops the blanks when reading.
  std::snprintf(font, sizeof font, "%-8.8s", text ? s.font : "");
  for (int k = 0; k < 8; ++k) b.bytes.push_back(static_cast<uint8_t>(font[k]));
  // The closing tag that ends the loop in AttributesOf.
  if (tagged) b.I16(0);
  return b.bytes;
}

void WriteAttributeFile(PLTFile* f) {
  const GDBStyleHooks& hooks = GDBGetStyleHooks();
  // Without this file the list of written codes stays empty, and every shape carries its
  // attributes in an inline block.
  if (!f->styles || !f->layer || !hooks.StyleAt) return;
  if (f->textField < 0) f->textField = GDBGetFieldIndex(f->layer, "TextString");
  if (f->repField < 0) f->repField = GDBGetFieldIndex(f->layer, "REPCode");
  if (f->angleField < 0) f->angleField = GDBGetFieldIndex(f->layer, "Angle");
  if (f->repField < 0) return;
  // An existing file is not overwritten.
  if (DKCheck(f->attPath.c_str())) IMPErrChar(2, IMP_ERROR, "FILE", f->attPath.c_str());
  FILE* fp = DKOpen(f->attPath.c_str(), GDB_FORMAT_PLAIN_FILE, "w+");
  if (!fp) IMPError(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "%s", IMPErrString());
  struct Closer {
    FILE* fp;
    ~Closer() { DKClose(fp); }
  } closer{fp};
  std::vector<uint8_t> records, names;
  int code = 0;
  char name[256];
  for (int i = 0; hooks.StyleAt(f->styles, i, &code, name, sizeof name); ++i) {
    bool found = false;
    const GDBStyleSummary s = Describe(f, code, &found);
    const std::vector<uint8_t> r = AttributeValues(s, found, false);
    records.insert(records.end(), r.begin(), r.end());
    names.insert(names.end(), name, name + std::strlen(name));
    names.push_back(0);
    if (!*name) names.push_back(0);
    // Added in the same order as the records, as the position in this list becomes the record
    // number in the plot file.
    f->writtenCodes.push_back(code);
  }
  Block b = FileHeader(0, nullptr, nullptr);
  b.Header(3000, 1);
  b.Pair(7, static_cast<int>(f->writtenCodes.size()));
  b.Whole(2001, records);
  b.Header(3002, 0);
  b.Whole(2001, names);
  b.Header(kEndWritten, 0);
  Put(fp, f->attPath, 0, b);
  // Now that the size is known, the header is written again over the first one.
  Put(fp, f->attPath, 0, FileHeader(static_cast<int64_t>(b.bytes.size()), nullptr, nullptr));
}

// The angle is in radians, and 0 when the layer has no such field; callers turn it into degrees.
double AngleField(const PLTFile* f, const GDBShape* shape) {
  if (f->angleField < 0 || !shape->pasRecord) return 0;
  const GDBField& v = shape->pasRecord[f->angleField];
  return f->layer->pasFieldDefn[f->angleField].nType == GDB_FIELD_DOUBLE ? v.d : v.f;
}

// Pairs of floats as Points reads them. The writer puts out no transform block, so map coordinates
// go in as they are.
std::vector<uint8_t> Coordinates(const GDBShape* shape) {
  Block b;
  for (int i = 0; i < shape->nVertices; ++i) {
    b.F32(shape->pasVertices[i].x);
    b.F32(shape->pasVertices[i].y);
  }
  return b.bytes;
}

Block ShapeBlock(PLTFile* f, const GDBShape* shape) {
  const int rep = f->repField >= 0 && shape->pasRecord ? shape->pasRecord[f->repField].i : 0;
  // Stays 0 when the style is not in the attribute file, which tells the reader that an inline
  // block may follow.
  int index = 0;
  for (size_t k = 0; k < f->writtenCodes.size(); ++k)
    if (f->writtenCodes[k] == rep) {
      index = static_cast<int>(k) + 1;
      break;
    }
  bool found = false;
  const GDBStyleSummary s = Describe(f, rep, &found);
  // To be called right after the drawing block is complete and before any 2001 block, the order in
  // which the reader looks for them.
  const auto inlineAttributes = [&](Block& b) {
    if (index < 1) b.Whole(2000, AttributeValues(s, found, true));
  };
  const GDBVertex* v = shape->pasVertices;
  Block b;
  if (found && Is(s, "Vector - Text") && f->textField >= 0) {
    // Two vertices or more give the text's direction; with one it comes from the Angle field.
    const double degrees = Rounded(shape->nVertices >= 2 ? std::atan2(v[1].y - v[0].y, v[1].x - v[0].x) / kDegree
                                                         : AngleField(f, shape) / kDegree);
    b.Header(26, 6);
    b.Pair(0, index);
    b.F32(v[0].x);
    b.F32(v[0].y);
    b.F32(degrees);
    b.F32(0.0);
    // The reverse of the reader's choice of alignment: 1 becomes mode 0, 2 becomes mode 1 and the
    // rest -1, which is read back as 0.
    b.Pair(s.alignment == 1 ? 0 : s.alignment == 2 ? 1 : -1, 0);
    inlineAttributes(b);
    const char* text = shape->pasRecord[f->textField].s ? shape->pasRecord[f->textField].s : "";
    std::vector<uint8_t> t(text, text + std::strlen(text));
    // The closing zero makes sure that even an empty text gives a block of one word.
    t.push_back(0);
    b.Whole(2001, t);
  } else if (shape->nVertices != 1 && !(found && Is(s, "Line - Spaced Symbols"))) {
    // Both forms have the same layout; only the code tells a filled polygon from a line.
    b.Header(found && s.family == 3 ? 22 : 21, 1);
    b.Pair(0, index);
    inlineAttributes(b);
    b.Whole(2001, Coordinates(shape));
  } else {
    const bool symbol = found && Is(s, "Point - Symbol");
    const bool one = shape->nVertices == 1;
    // The words must match what follows: 16 bytes of values make 4 words, and the position of a
    // single symbol adds 2. The 16-bit zero at the end fills up the last word.
    b.Header(one ? 28 : 29, one ? 6 : 4);
    b.Pair(0, index);
    b.I16(symbol ? s.symbol : 0);
    b.F32(symbol ? s.scale : 0.0);
    b.F32(Rounded(AngleField(f, shape) / kDegree));
    if (one) {
      b.F32(v[0].x);
      b.F32(v[0].y);
    }
    b.I16(0);
    inlineAttributes(b);
    if (!one) b.Whole(2001, Coordinates(shape));
  }
  return b;
}

// Can run more than once: the write position stays before the end block, so a shape set after a
// sync overwrites it, and the next call puts a new one behind.
void WriteEnd(PLTFile* f) {
  Block end;
  end.Header(kEndWritten, 0);
  Put(f->plot.fp, f->plotPath, f->writeAt, end);
  const int64_t length = f->writeAt + static_cast<int64_t>(end.bytes.size());
  Put(f->plot.fp, f->plotPath, 0, FileHeader(length, &f->low, &f->high));
}

// ---- slots ----

int PLTTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->path || !probe->header || probe->headerLength <= 16) return 0;
  const char* slash = std::strrchr(probe->path, '/');
  const char* base = slash ? slash + 1 : probe->path;
  // The extension may stand anywhere in the file name, but only in all small or all capital
  // letters; the directory part is not looked at.
  if (!std::strstr(base, ".plt") && !std::strstr(base, ".PLT") && !std::strstr(base, ".att") &&
      !std::strstr(base, ".ATT"))
    return 0;
  const auto* h = reinterpret_cast<const uint8_t*>(probe->header);
  const int words = probe->headerLength / 4;
  const auto word = [&](int i) {
    return static_cast<uint32_t>(h[4 * i] | h[4 * i + 1] << 8 | h[4 * i + 2] << 16) |
           static_cast<uint32_t>(h[4 * i + 3]) << 24;
  };
  // Walks the words as Stream would: bare line words and code 2 with its point prove nothing and
  // are passed over, while a pen move or a pen choice settles it.
  for (int i = 0; i < words;) {
    const uint32_t w = word(i);
    if ((w & 0xFFFF) != kMark) {
      ++i;  // a line word
      continue;
    }
    const int code = static_cast<int>(w >> 16);
    if (code == 3 || (code >= kFirstPen && code <= kLastPen)) return 1;
    if (code == 2) {
      i += 2;
      continue;
    }
    // Any other block is accepted only as the very first, and only with its count inside the
    // probed bytes.
    if (i > 0 || i + 1 >= words) return 0;
    const auto count = static_cast<int32_t>(word(i + 1));
    return (code == 1 && count == 1) || (code == 32767 && count == 3) ? 1 : 0;
  }
  return 0;
}

// Also runs for a record whose opening failed half way, so each member may still be null. The
// shape goes before the layer, which is needed to free it, and the raw part before the handle it
// hangs on.
void Release(PLTFile* f) {
  if (f->layer) {
    if (f->shape) GDBShapeFree(f->layer, f->shape);
    GDBLayerFree(f->layer);
  }
  if (f->styles) {
    const GDBStyleHooks& hooks = GDBGetStyleHooks();
    if (hooks.DestroyStyleList) hooks.DestroyStyleList(f->styles);
  }
  if (f->plot.fp) DKClose(f->plot.fp);
  if (f->att.fp) DKClose(f->att.fp);
  if (f->handle) {
    IMPTrapHere([&] {
      if (RawPromote(f->handle)) RawClose(f->handle);
    });
    fpDealloc(f->handle);
  }
  delete f;
}

// Builds the record and its handle but does not link it; the caller's LinkedRecord does that and
// releases it on failure.
PLTFile* Enter(const char* path, int flags) {
  auto* f = new PLTFile();
  HeapText plot(_GDBChangeFileExt(path, "PLT", 1)), att(_GDBChangeFileExt(path, "ATT", 1));
  f->plotPath = plot.get() ? plot.get() : path;
  f->attPath = att.get() ? att.get() : "";
  f->plot.name = f->plotPath;
  f->att.name = f->attPath;
  InitProjInfo(&f->projection, 0);
  DecodeGeosys("METER", f->projection.geosys);
  f->handle = static_cast<FILE*>(fpAlloc(path, PLT_FORMAT, f));
  fpSETflag(f->handle, flags);
  return f;
}

GDBLayer_t* NewLayer(PLTFile* f) {
  f->layer = GDBLayerAlloc(f->handle);
  f->layer->nSegment = 1;
  return f->layer;
}

FILE* PLTOpen(const char* path, const char* access) {
  FILE* result = nullptr;
  IMPTrapHere([&] {
    if (!access || strcasecmp(access, "r") != 0)
      IMPError(11, IMP_ERROR,
               NLSLookup("@UnableToOpenPLT-ATTFileForUpdateAccess_EXP_:Unable to open PLT/ATT files for update "
                         "access\nAccess string `%s' illegal."),
               access ? access : "");
    PLTFile* f = Enter(path, FPF_GDB);
    // Until Keep is called, leaving this scope unlinks the record and releases it, so any error
    // below cleans up after itself.
    LinkedRecord<PLTFile> pending(&gFiles, f, Release);
    f->plot.fp = DKOpen(f->plotPath.c_str(), GDB_FORMAT_PLAIN_FILE, "r");
    if (!f->plot.fp) IMPError(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "%s", IMPErrString());
    // The attribute file is optional. Its opening has a trap of its own, so a failure leaves the
    // default attributes and does not stop the plot from opening.
    if (!f->attPath.empty() && DKCheck(f->attPath.c_str()))
      IMPTrapHere([&] { f->att.fp = DKOpen(f->attPath.c_str(), GDB_FORMAT_PLAIN_FILE, "r"); });
    DefineEmptyRaster(f->handle);
    ReadLeadingBlocks(f);
    GDBLayer_t* layer = NewLayer(f);
    // SetField finds these three by name and sets them by type, so a change here must be made in
    // ReadObject too.
    GDBDefineNewField(layer, "REPCode", "REPCode", GDB_FIELD_INTEGER, nullptr, nullptr);
    GDBDefineNewField(layer, "Angle", "Angle", GDB_FIELD_FLOAT, nullptr, nullptr);
    GDBDefineNewField(layer, "TextString", "TextString", GDB_FIELD_STRING, nullptr, nullptr);
    GDBInitSpecialFields(layer);
    const GDBStyleHooks& hooks = GDBGetStyleHooks();
    if (hooks.NewGroundStyleList) f->styles = hooks.NewGroundStyleList(2);
    if (f->styles && hooks.AddElementStyle) {
      GDBStylePart seed{};
      seed.kind = GDBStylePart::kSolidLine;
      hooks.AddElementStyle(f->styles, kSeedStyle, "Code 1000", "Code 1000", &seed, 1);
    }
    // After the fields are defined, since ReadObject fills the shape's record by their positions.
    f->shape = GDBShapeAlloc(layer);
    pending.Keep();
    result = f->handle;
  });
  return result;
}

FILE* PLTCreate(const char* path, int, int, int, int, const char*) {
  FILE* result = nullptr;
  IMPTrapHere([&] {
    PLTFile* f = Enter(path, FPF_GDB | FPF_WRITE);
    LinkedRecord<PLTFile> pending(&gFiles, f, Release);
    // Both paths are checked before anything is created, though the attribute file is only written
    // with the first shape.
    for (const std::string& p : {f->plotPath, f->attPath})
      if (!p.empty() && DKCheck(p.c_str())) IMPErrChar(2, IMP_ERROR, "FILE", p.c_str());
    f->plot.fp = DKOpen(f->plotPath.c_str(), GDB_FORMAT_PLAIN_FILE, "w+");
    if (!f->plot.fp) IMPError(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "%s", IMPErrString());
    f->writing = true;
    DefineEmptyRaster(f->handle);
    pending.Keep();
    result = f->handle;
  });
  return result;
}

int PLTSync(FILE* fp) {
  PLTFile* f = Find(fp);
  if (!f) return 0;
  return IMPTrapHere([&] {
    // Nothing to do for a file opened for reading, which counts as success.
    if (f->writing && f->started) WriteEnd(f);
  });
}

int PLTClose(FILE* fp) {
  PLTFile* f = Find(fp);
  if (!f) return -1;
  // Before the record is unlinked, as PLTSync looks it up by the handle. The record is released
  // even when the sync fails; only the result tells of it.
  const int ok = PLTSync(fp);
  UnlinkRecord(&gFiles, f);
  Release(f);
  return ok ? 0 : -1;
}

GDBLayer_t* PLTCreateLayer(FILE* fp, const char*, const char*, const char*) {
  PLTFile* f = Find(fp);
  // One layer a file, and only in a file being created.
  if (!f || f->layer || !f->writing) return nullptr;
  GDBLayer_t* layer = NewLayer(f);
  _GDBSetNumShapes(layer, 0);
  return layer;
}

GDBLayer_t* PLTGetLayer(FILE* fp, int segment) {
  PLTFile* f = Find(fp);
  return f && segment == 1 ? f->layer : nullptr;
}

int PLTSegNext(FILE* fp, int type, int previous) {
  PLTFile* f = Find(fp);
  return f && type == GDB_SEG_VECTOR && f->layer && previous == 0 ? f->layer->nSegment : -1;
}

int PLTGetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection) {
  PLTFile* f = OwnerOf(layer);
  if (!f || !projection) return 0;
  *projection = f->projection;
  return DecodeGeosys(projection->geosys, projection->geosys);
}

int PLTSetProjectionInfo(GDBLayer_t* layer, const ProjInfo_t* projection) {
  PLTFile* f = OwnerOf(layer);
  if (!f || !projection) return 0;
  // Kept in the record only; none of the blocks written here carries the projection.
  f->projection = *projection;
  return 1;
}

int PLTGetNextShapeId(GDBLayer_t* layer, int previous) {
  PLTFile* f = OwnerOf(layer);
  if (!f) return -1;
  // Any negative id asks for the first shape.
  const int wanted = previous < 0 ? 0 : previous + 1;
  if (f->writing) return wanted <= f->lastId ? wanted : -1;
  // Finding out whether the next shape exists means decoding it, so the shared shape buffer is
  // overwritten here.
  return IMPTrapValue(-1, [&] { return SeekShape(f, wanted); });
}

int PLTCreateShape(GDBLayer_t* layer, int) {
  PLTFile* f = OwnerOf(layer);
  if (!f || !f->writing) return -1;
  // Only gives out the number; PLTSetShape then expects the numbers one by one in the same order.
  return ++f->lastId;
}

GDBShape* PLTGetShape(GDBLayer_t* layer, int id) {
  PLTFile* f = OwnerOf(layer);
  if (!f || f->writing || id < 0) return nullptr;
  // The result is the file's own buffer: the next read replaces its contents, and closing the file
  // frees it.
  return IMPTrapValue<GDBShape*>(nullptr, [&] { return SeekShape(f, id) == id ? f->shape : nullptr; });
}

int PLTSetShape(GDBLayer_t* layer, int id, const GDBShape* shape) {
  PLTFile* f = OwnerOf(layer);
  if (!f || !f->writing || !shape) return 0;
  return IMPTrapHere([&] {
    if (!f->started) {
      // Room for the header is taken now, with zero extents and length; WriteEnd fills in the real
      // values. The attribute file has to follow at once, because the shape's index refers to its
      // records.
      f->writeAt = static_cast<int64_t>(FileHeader(0, &f->low, &f->high).bytes.size());
      Put(f->plot.fp, f->plotPath, 0, FileHeader(0, &f->low, &f->high));
      f->started = true;
      WriteAttributeFile(f);
    }
    if (id != f->currentId + 1 || id > f->lastId)
      IMPError(11, IMP_ERROR,
               NLSLookup("@ErrWritingTo_FLN_OnlySequential:Error writing to file %s.\nThe PLT format supports only "
                         "sequential access."),
               f->plotPath.c_str());
    if (f->textField < 0) f->textField = GDBGetFieldIndex(layer, "TextString");
    if (f->repField < 0) f->repField = GDBGetFieldIndex(layer, "REPCode");
    if (f->angleField < 0) f->angleField = GDBGetFieldIndex(layer, "Angle");
    // Moved on before the check for vertices, so an empty shape uses up its id without writing
    // anything and the next one is still in sequence.
    f->currentId = id;
    if (shape->nVertices <= 0 || !shape->pasVertices) return;
    const Block b = ShapeBlock(f, shape);
    Put(f->plot.fp, f->plotPath, f->writeAt, b);
    f->writeAt += static_cast<int64_t>(b.bytes.size());
    Widen(f, shape->pasVertices, shape->nVertices);
  });
}

int PLTAddField(GDBLayer_t* layer, const char*, int, const GDBField*) {
  PLTFile* f = OwnerOf(layer);
  // Fields can be added only until the first shape id has been given out.
  return f && f->writing && f->lastId < 0 ? 1 : 0;
}

ARTStyleList_t* PLTGetRst(GDBLayer_t* layer) {
  PLTFile* f = OwnerOf(layer);
  if (!f) return nullptr;
  if (!f->writing && !f->allRead) {
    IMPTrapHere([&] {
      // Styles enter the list as objects are decoded, so the list is complete only after a pass
      // over the whole file. The pass uses the shared shape buffer.
      for (int id = 0; SeekShape(f, id) == id; ++id) {
      }
    });
    const GDBStyleHooks& hooks = GDBGetStyleHooks();
    if (f->styles && hooks.DeleteStyle) hooks.DeleteStyle(f->styles, kSeedStyle);
    f->allRead = true;
  }
  return f->styles;
}

int PLTSetRst(GDBLayer_t* layer, ARTStyleList_t* styles) {
  PLTFile* f = OwnerOf(layer);
  // Too late once the first shape is written, since the attribute file already holds the old
  // styles.
  if (!f || f->started) return 0;
  const GDBStyleHooks& hooks = GDBGetStyleHooks();
  if (f->styles && hooks.DestroyStyleList) hooks.DestroyStyleList(f->styles);
  // The record keeps a copy of its own; a null list leaves the file without styles.
  f->styles = styles && hooks.CopyStyleList ? hooks.CopyStyleList(styles) : nullptr;
  return 1;
}

StringList PLTMetaDataIO(FILE* fp, int mode, int, int, StringList) {
  PLTFile* f = Find(fp);
  if (!f || mode != 0 || f->writing) return nullptr;
  char scale[32];
  // The fraction is cut off. U is never 0 here, as the leading blocks have been read and checked
  // at open.
  std::snprintf(scale, sizeof scale, "%d", static_cast<int>(f->S / f->U));
  return SetAuxEntry(nullptr, "Map_Scale", scale);
}

}  // namespace

GDBInfo_s* PLTRegister() {
  GDBInfo_s* info = GDBRegister(PLT_FORMAT);
  if (!info) return nullptr;
  info->SizeInfo = RawSizeInfo;
  info->Test = PLTTestOpen;
  info->Open = PLTOpen;
  info->Close = PLTClose;
  info->Create = PLTCreate;
  info->CreateLayer = PLTCreateLayer;
  info->GetLayer = PLTGetLayer;
  info->Sync = PLTSync;
  info->GetProjectionInfo = PLTGetProjectionInfo;
  info->SetProjectionInfo = PLTSetProjectionInfo;
  info->GetNextShapeId = PLTGetNextShapeId;
  info->CreateShape = PLTCreateShape;
  info->SegNext = PLTSegNext;
  info->GetShape = PLTGetShape;
  info->SetShape = PLTSetShape;
  info->AddField = PLTAddField;
  info->GetRst = PLTGetRst;
  info->SetRst = PLTSetRst;
  info->MetaDataIO = PLTMetaDataIO;
  std::strcpy(info->ShortName, "PLT");
  info->Description = "Geosoft Neutral Plot File";
  // The capabilities are addressed as consecutive 32-bit words from this member on, with positions
  // counted from 1. Moving or adding members in that structure changes what the numbers below set.
  int32_t* words = &info->Caps.HasGeometry;
  for (int w : {1, 3, 5, 7, 8, 10, 27, 28}) words[w - 1] = 1;
  words[12 - 1] = 1;
  for (int w : {6, 9, 14, 15, 16, 17, 18, 19, 20, 22, 23}) words[w - 1] = 0;
  return info;
}
