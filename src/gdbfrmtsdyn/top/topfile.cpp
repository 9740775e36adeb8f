// Reading VEMBL topology and vertex file pairs: finding the two files,
// telling the DOS, Alpha and big-endian variants apart, and the records,
// lists and vertices of nodes, arcs, areas and islands.
#include "gdbfrmtsdyn/top/topfile.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/imptrapcall.h"

namespace {

constexpr int kFormat = 63;

// Widths of a record in each variant: header, node, arc, area.
constexpr int kHeaderBytes[3] = {60, 92, 72};
constexpr int kSectionStart[3] = {60, 96, 72};
// Indexed by TopVariant, like the tables around it. A DOS node is 4+4+2+4+4+4+4 = 26 bytes, an
// Alpha node 8+4+4+4+8+8+8 = 44 and a big-endian one 28, in the order TopReadNode takes them. A
// change to the fields read there must be matched here and in its 44-byte buffer.
constexpr int kNodeBytes[3] = {26, 44, 28};
constexpr int kArcBytes[3] = {54, 80, 56};
constexpr int kAreaBytes[3] = {50, 80, 52};

// The casts come before the shifts so that a top byte of 0x80 or more is shifted as unsigned and
// not into the sign of an int. Built byte by byte, the value does not depend on the host's byte
// order or on alignment.
uint32_t LittleEndian32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

uint32_t BigEndian32(const uint8_t* p) {
  return static_cast<uint32_t>(p[3]) | static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[0]) << 24;
}

// The fields of one record, one after another at the widths of the variant.
class Fields {
 public:
  // Keeps only a pointer into the caller's buffer and checks no bounds, so the buffer must hold
  // the whole record and outlive the reader.
  Fields(const uint8_t* bytes, int variant) : p_(bytes), variant_(variant) {}

  // Takes two bytes in a DOS file but four in the other two variants, where the low 16 bits are
  // kept. The result is unsigned: stored 0xFFFF gives 65535, not -1.
  uint32_t Short() {
    if (variant_ == TOP_VARIANT_DOS) {
      uint32_t v = static_cast<uint32_t>(p_[at_]) | static_cast<uint32_t>(p_[at_ + 1]) << 8;
      at_ += 2;
      return v;
    }
    return Word() & 0xFFFF;
  }
  int32_t Int() { return static_cast<int32_t>(Word()); }
  // Offsets, positions and bounds; the Alpha's high half must be zero.
  uint32_t Long() {
    // DOS and big-endian files keep these in four bytes. The result is unsigned, so an offset
    // above 2 GB stays positive once it is put in an int64_t.
    if (variant_ != TOP_VARIANT_ALPHA) return Word();
    // The two initialisers run left to right, which matters because each Word moves the position
    // on: the low half comes first in the file.
    uint32_t low = Word(), high = Word();
    if (high != 0) IMPError(-1, IMP_ERROR, "Number too large reading DEC alpha format .top file.");
    return low;
  }
  // The bytes are put in order as an integer first and the bits then copied, since a float cannot
  // be byte-swapped in place without risking a changed pattern.
  float Float() {
    uint32_t bits = Word();
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
  }
  // Writes n bytes and a terminator, so out needs room for n + 1; the header's Version has 9 for
  // its 8.
  void Text(char* out, int n) {
    std::memcpy(out, p_ + at_, static_cast<size_t>(n));
    out[n] = 0;
    at_ += static_cast<size_t>(n);
  }

 private:
  uint32_t Word() {
    uint32_t v = variant_ == TOP_VARIANT_BIG_ENDIAN ? BigEndian32(p_ + at_) : LittleEndian32(p_ + at_);
    at_ += 4;
    return v;
  }
  const uint8_t* p_;
  int variant_;
  size_t at_ = 0;
};

// A short read counts as a failure, so callers never work on a half-filled buffer. A count of zero
// succeeds without touching the file.
bool ReadAt(FILE* fp, int64_t offset, void* buffer, int64_t count) {
  if (offset < 0 || count < 0) return false;
  return count == 0 || DKRead(fp, buffer, offset, count) == count;
}

// The bytes [offset, offset + count × width) lie inside a file of the size.
bool Inside(int64_t offset, int64_t count, int64_t width, int64_t size) {
  // Dividing the room left avoids the overflow that count × width could cause. With size 100,
  // offset 60 and width 26, 40 / 26 = 1, so one record fits and two do not. The width must not be
  // zero.
  return offset >= 0 && count >= 0 && offset <= size && count <= (size - offset) / width;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A directory or device that happens to carry the right name is passed over, so the search in
// Existing can go on to its next candidate.
bool IsRegularFile(const std::string& name) {
  struct stat status;
  return DKStat(name.c_str(), &status) == 1 && S_ISREG(status.st_mode);
}

// The file of the base path with the extension: the name as given with the
// extension in lower or upper case, or the name in lower case (the form
// the maps were written in); empty when none exists.
std::string Existing(const std::string& directory, const std::string& name, const char* extension) {
  std::string upper = extension;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The first hit wins, so the name as given goes before its lower-case form. Only the name is
  // lowered, never the directory, which must be empty or end in a separator.
  for (const std::string& candidate :
       {directory + name + "." + extension, directory + name + "." + upper, directory + Lower(name) + "." + extension})
    if (IsRegularFile(candidate)) return candidate;
  return "";
}

FILE* OpenQuietly(const std::string& name) {
  FILE* fp = nullptr;
  if (name.empty()) return nullptr;
  // An error raised by the open is caught here and fp keeps its null, which lets TopOpenPair
  // answer with a status instead.
  IMPTrapCallHere([&] { fp = DKOpen(name.c_str(), kFormat, "rb"); });
  return fp;
}

// ---- variant detection ----

int Detect(TopFile* f) {
  const char* name = f->baseName.c_str();
  if (f->topSize <= 0) {
    Debug("%s.top is an empty file", name);
    return TOP_EMPTY;
  }
  uint8_t head[96] = {};
  // The head is zero-filled and may be filled only in part. Twelve bytes are the least that can be
  // judged: eight of version text and up to four of flags.
  const int64_t have = std::min<int64_t>(f->topSize, sizeof head);
  if (!ReadAt(f->top, 0, head, have)) return TOP_READ_FAILED;
  if (have < 12) return TOP_READ_FAILED;
  char version[9];
  std::memcpy(version, head, 8);
  version[8] = 0;
  const char* letter = std::strchr(version, 'v');
  if (!letter) letter = std::strchr(version, 'V');
  // The version text must hold a v in either case with 5.0 somewhere after it; a 5.0 that stands
  // before the letter is refused.
  const char* five = std::strstr(version, "5.0");
  if (!letter || !five || five < letter) {
    Debug("%s.top is not VEMBL file since version string %s is missing 'V' or '5'.", name, version);
    return TOP_NOT_VEMBL;
  }
  // A big-endian file keeps the 16-bit flags in a four-byte word, high half first, so bytes 8 and
  // 9 are zero. In the other two variants the flags start at byte 8, and zeros there would mean no
  // nodes, arcs or areas, so the test cannot mistake a usable file of theirs.
  if (head[8] == 0 && head[9] == 0) {
    if (head[10] == 0 && head[11] == 0) {
      Debug("%s.top is an empty file", name);
      return TOP_EMPTY;
    }
    f->variant = TOP_VARIANT_BIG_ENDIAN;
    // Fields goes by the variant, while ListEntry and Vertices go by this switch, so the two must
    // be set together. The flag checks further down are not made for this variant.
    f->swap = true;
    return TOP_OK;
  }
  const unsigned flags = head[8] | head[9] << 8;
  // True when one of the low four bits is set without the network bit: 0x0002 gives true, 0x000A
  // false.
  const bool lowBits = (flags & 0x000F) && !(flags & TOP_FLAG_NETWORK);
  // The messages count bits from the top, starting at 1 with 0x8000, which makes 0x1000 bit 4 and
  // 0x0400 bit 6.
  if (flags & (TOP_FLAG_REJECT_4 | TOP_FLAG_REJECT_6)) {
    if (flags & TOP_FLAG_REJECT_4) Debug("%s.top is not a VEMBL file since bit 4 of the file type is set.\n", name);
    if (flags & TOP_FLAG_REJECT_6) Debug("%s.top is not a VEMBL file since bit 6 of the file type is set.\n", name);
    if (lowBits)
      Debug("%s.top is not a VEMBL file some of the last four bits except the network bit of the file type is set.\n",
            name);
    return TOP_NOT_VEMBL;
  }
  // Stray low bits alone are only logged and the file is still tried; they add a message to a
  // refusal but do not cause one.
  if (lowBits)
    Debug("%s.top is may not be a VEMBL file some of the lastfour bits except the network bit of the file type is set",
          name);
  if (!(flags & (TOP_FLAG_NODES | TOP_FLAG_ARCS | TOP_FLAG_AREAS))) {
    Debug("%s.top has no nodes, no arcs and no areas", name);
    return TOP_EMPTY;
  }
  // Telling DOS from Alpha looks at bytes as far as 87, so a file too short to fill the head is
  // refused here even though a DOS header ends at byte 60.
  if (f->topSize < static_cast<int64_t>(sizeof head)) return TOP_READ_FAILED;
  auto zero4 = [&](int at) { return head[at] == 0 && head[at + 1] == 0 && head[at + 2] == 0 && head[at + 3] == 0; };
  int againstDOS = 0, againstAlpha = 0;
  // Where the node, arc and area counts lie in each layout. The DOS node count follows a two-byte
  // flags field at 8 and so sits at 10; the Alpha's flags take four bytes, which puts it at 12.
  const struct {
    unsigned bit;
    int dos, alpha;
  } counts[] = {{TOP_FLAG_NODES, 10, 12}, {TOP_FLAG_ARCS, 32, 48}, {TOP_FLAG_AREAS, 42, 64}};
  // A flag bit and its count must agree: bit set and count not zero, or bit clear and count zero.
  // Each disagreement speaks against that layout. With the node bit set and bytes 10 to 13 all
  // zero, againstDOS goes up by one.
  for (const auto& c : counts) {
    const bool set = (flags & c.bit) != 0;
    againstDOS += set == zero4(c.dos);
    againstAlpha += set == zero4(c.alpha);
  }
  // NodeWord1 lies at 14 in a DOS header and at 16 in an Alpha one. A value from 4 to 255 there
  // also counts against the layout.
  if (head[14] > 3 && head[15] == 0) ++againstDOS;
  if (head[16] > 3 && head[17] == 0 && head[18] == 0 && head[19] == 0) ++againstAlpha;
  // One layout is chosen only when there is evidence against the other and none against itself.
  // Evidence against both refuses the file, and none at all leads to the offset test.
  if (againstDOS > 0 && againstAlpha == 0) {
    f->variant = TOP_VARIANT_ALPHA;
  } else if (againstAlpha > 0 && againstDOS == 0) {
    f->variant = TOP_VARIANT_DOS;
  } else if (againstDOS > 0) {
    Debug("%s.top is inconsistent with being either a DOS or an Alpha format file", name);
    return TOP_NOT_VEMBL;
  } else {
    int sd = 0, sa = 0;
    // The first section starts where the header ends, at 60 in a DOS file and 96 in an Alpha one.
    // These are the places of the five section offsets in each layout; for Alpha the low four
    // bytes of each are compared.
    for (int at : {18, 28, 38, 48, 56}) sd += LittleEndian32(head + at) == 60;
    for (int at : {24, 40, 56, 72, 84}) sa += LittleEndian32(head + at) == 96;
    if (sd > 0 && sa == 0) {
      if (sd > 1) Debug("%s.top has %d sections starting at offset %d", name, sd, 60);
      f->variant = TOP_VARIANT_DOS;
    } else if (sd == 0 && sa > 0) {
      if (sa > 1) Debug("%s.top has %d sections starting at offset %d", name, sa, 96);
      f->variant = TOP_VARIANT_ALPHA;
    } else if (sd == 1 && sa == 1) {
      Debug("%s.top has 1 section at %d and 1 at %d so assuming DOS", name, 60, 96);
      f->variant = TOP_VARIANT_DOS;
    } else {
      Debug(
          "%s.top could be either DOS or an Alpha format file. Checking the offsets found that the file could be "
          "either DOS or Alpha",
          name);
      return TOP_NOT_VEMBL;
    }
  }
  // Logged only: the variant is accepted and read at its own widths.
  if (f->variant == TOP_VARIANT_ALPHA) Debug("%s.top is DEC Alpha format which we can't read correctly yet.", name);
  return TOP_OK;
}

int ReadHeader(TopFile* f) {
  // Detect must have set the variant before this, since the size and every field width depend on
  // it. The buffer covers the largest header, 92 bytes.
  uint8_t bytes[96];
  const int size = kHeaderBytes[f->variant];
  if (!ReadAt(f->top, 0, bytes, size)) return TOP_READ_FAILED;
  Fields in(bytes, f->variant);
  TopHeader& h = f->header;
  // The order of these calls is the layout of the header. Each call moves the position on, so none
  // can be left out, even for a field that is not used later.
  in.Text(h.Version, 8);
  h.Flags = static_cast<uint16_t>(in.Short());
  h.NodeCount = in.Int();
  h.NodeWord1 = static_cast<int32_t>(in.Short());
  h.NodeWord2 = static_cast<int32_t>(in.Short());
  h.NodeOffset = in.Long();
  h.Spare2Count = in.Int();
  h.Spare2Word = static_cast<int32_t>(in.Short());
  h.Spare2Offset = in.Long();
  h.ArcCount = in.Int();
  h.ArcWord = static_cast<int32_t>(in.Short());
  h.ArcOffset = in.Long();
  h.AreaCount = in.Int();
  h.AreaWord = static_cast<int32_t>(in.Short());
  h.AreaOffset = in.Long();
  h.IslandCount = in.Int();
  h.IslandOffset = in.Long();
  const bool topology = (h.Flags & TOP_FLAG_TOPOLOGY) != 0;
  // A whole-polygon file accepts ids from 0 to AreaCount, one more than the count, while a
  // topology file stops at AreaCount - 1. The 64-bit sum cannot overflow at a count of 2147483647.
  const int64_t areaRecords = topology ? h.AreaCount : h.AreaCount != 0 ? int64_t{h.AreaCount} + 1 : 0;
  if (h.ArcCount < 0 || areaRecords < 0 || h.NodeCount < 0) return TOP_NOT_VEMBL;
  // A section the header places beyond the end of the file cannot be read.
  const struct {
    int64_t offset, count;
    int width;
  } sections[] = {{h.NodeOffset, h.NodeCount, kNodeBytes[f->variant]},
                  {h.ArcOffset, h.ArcCount, kArcBytes[f->variant]},
                  {h.AreaOffset, h.AreaCount, kAreaBytes[f->variant]},
                  {h.IslandOffset, h.IslandCount, kAreaBytes[f->variant]}};
  // A section without records is not checked, so its offset may hold anything. Islands are
  // measured with the area width because the two share one layout.
  for (const auto& s : sections)
    if (s.count > 0 && !Inside(s.offset, s.count, s.width, f->topSize)) return TOP_READ_FAILED;
  return TOP_OK;
}

// ---- the arc cache ----

struct ArcCache {
  std::string owner;  // the base name of the pair the arcs belong to
  // Indexed by arc id, with slot 0 left unused. An Id of 0 marks a slot whose arc has not been
  // read yet.
  std::vector<TopArc> arcs;
  bool registered = false;
};

// One cache serves every open pair and belongs to the pair that last read an arc. Reading arcs
// from two pairs in turn throws the arcs away at each change.
ArcCache& Cache() {
  static ArcCache cache;
  return cache;
}

void ReleaseArcCache() {
  Cache().owner.clear();
  // Swapping with an empty vector gives the memory back, which clear() would not. The registered
  // mark stays set, so the exit hook is not added a second time.
  std::vector<TopArc>().swap(Cache().arcs);
}

int ReadArcRecord(TopFile* f, int n, TopArc* a) {
  uint8_t bytes[80];
  const int size = kArcBytes[f->variant];
  // Ids start at 1. In a DOS file whose arcs begin at 60, arc 3 lies at 60 + 2 × 54 = 168.
  // TopReadArc has checked the range of n.
  if (!ReadAt(f->top, f->header.ArcOffset + int64_t{n - 1} * size, bytes, size)) return TOP_READ_FAILED;
  Fields in(bytes, f->variant);
  a->Id = n;
  a->Value0 = in.Long();
  a->Value1 = in.Int();
  a->Value2 = static_cast<int32_t>(in.Short());
  a->StartNodeId = in.Int();
  a->EndNodeId = in.Int();
  a->LeftAreaId = in.Int();
  a->RightAreaId = in.Int();
  for (int64_t& b : a->Bound) b = in.Long();
  a->Value3 = in.Int();
  a->VertexCount = in.Int();
  a->VertexOffset = in.Long();
  // A vertex is two 32-bit numbers, hence 8 bytes. Inside also refuses a negative count, so
  // callers can size buffers from VertexCount as it stands.
  if (!Inside(a->VertexOffset, a->VertexCount, 8, f->vtxSize)) return TOP_READ_FAILED;
  return TOP_OK;
}

// Serves areas and islands alike. Id is left to the caller, and Orientation starts at 0 until the
// caller has worked it out.
int ReadAreaRecord(TopFile* f, int64_t offset, TopArea* a) {
  uint8_t bytes[80];
  const int size = kAreaBytes[f->variant];
  if (!ReadAt(f->top, offset, bytes, size)) return TOP_READ_FAILED;
  Fields in(bytes, f->variant);
  a->Value0 = in.Long();
  a->Value1 = in.Int();
  a->Value2 = static_cast<int32_t>(in.Short());
  for (int64_t& b : a->Bound) b = in.Long();
  a->AreaValue = in.Float();
  a->LinkId = in.Int();
  a->IslandCount = in.Int();
  a->IslandListOffset = in.Long();
  a->BoundaryCount = in.Int();
  a->BoundaryOffset = in.Long();
  a->Orientation = 0;
  const bool topology = (f->header.Flags & TOP_FLAG_TOPOLOGY) != 0;
  // An empty list may carry any offset. A negative count fails too, because Inside rejects it and
  // it is not zero.
  if (!Inside(a->IslandListOffset, a->IslandCount, 4, f->topSize) && a->IslandCount != 0) return TOP_READ_FAILED;
  // With topology the boundary is a list of four-byte arc ids in the .top file; without it, a run
  // of vertices in the .vtx file, 16 bytes each for Alpha and 8 otherwise.
  const bool boundaryFits =
      topology ? Inside(a->BoundaryOffset, a->BoundaryCount, 4, f->topSize)
               : Inside(a->BoundaryOffset, a->BoundaryCount, f->variant == TOP_VARIANT_ALPHA ? 16 : 8, f->vtxSize);
  if (!boundaryFits && a->BoundaryCount != 0) return TOP_READ_FAILED;
  if (a->IslandCount < 0 || a->BoundaryCount < 0) return TOP_READ_FAILED;
  return TOP_OK;
}

// Entry i of a list of 32-bit ids at the offset.
int ListEntry(TopFile* f, int64_t offset, int count, int i, int32_t* entry) {
  if (i < 0) return -1;
  if (i >= count) return 0;
  uint8_t bytes[4];
  if (!ReadAt(f->top, offset + int64_t{i} * 4, bytes, 4)) return -1;
  *entry = static_cast<int32_t>(f->swap ? BigEndian32(bytes) : LittleEndian32(bytes));
  return 1;
}

// The right-hand area of the first boundary arc, the arc taken in the
// direction its list entry gives; false when the list is empty.
int FirstArcRightArea(TopFile* f, const TopArea& a, bool* found, int32_t* right) {
  *found = false;
  int32_t first = 0;
  // Entry 0 is taken in stored order. TopBoundaryArc cannot be used, since it needs the
  // orientation that this result helps to decide.
  const int got = ListEntry(f, a.BoundaryOffset, a.BoundaryCount, 0, &first);
  if (got < 0) return TOP_READ_FAILED;
  if (got == 0 || first == 0) return TOP_OK;
  TopArc arc;
  // The signed id matters: for a negative entry TopReadArc swaps the sides, so the right-hand area
  // is the one seen when walking the boundary.
  const int status = TopReadArc(f, first, &arc);
  if (status != TOP_OK) return status;
  *found = true;
  *right = arc.RightAreaId;
  return TOP_OK;
}

// Up to maxCount pairs of the stored run [offset + first, offset + count),
// reversed when asked; each pair of `width` bytes.
int Vertices(TopFile* f, int64_t offset, int count, int first, int maxCount, bool reversed, int32_t* xy) {
  if (first < 0 || maxCount < 0 || !xy) return -1;
  if (first >= count) return 0;
  const int n = std::min(maxCount, count - first);
  if (n == 0) return 0;
  // The block is read forwards in one go even when reversed. With count 10, first 2 and room for
  // 3, the start is 10 - 2 - 3 = 5: stored vertices 5, 6 and 7 are read and handed out as 7, 6, 5.
  const int64_t start = reversed ? int64_t{count} - first - n : first;
  std::vector<uint8_t> bytes(static_cast<size_t>(n) * 8);
  if (!ReadAt(f->vtx, offset + start * 8, bytes.data(), static_cast<int64_t>(bytes.size()))) return -1;
  for (int k = 0; k < n; ++k) {
    const int from = reversed ? n - 1 - k : k;
    const uint8_t* p = bytes.data() + static_cast<size_t>(from) * 8;
    xy[2 * k] = static_cast<int32_t>(f->swap ? BigEndian32(p) : LittleEndian32(p));
    xy[2 * k + 1] = static_cast<int32_t>(f->swap ? BigEndian32(p + 4) : LittleEndian32(p + 4));
  }
  return n;
}

}  // namespace

int TopOpenPair(const char* path, const char* mode, TopFile* f) {
  if (!path || !f) return TOP_CANNOT_OPEN;
  if (!mode || std::strcmp(mode, "r") != 0) return TOP_BAD_ID;
  std::string base = path;
  // Drops any three-letter extension, so either file of the pair can be named. A longer or shorter
  // extension stays part of the name.
  if (base.size() > 4 && base[base.size() - 4] == '.') base.erase(base.size() - 4);
  const size_t slash = base.find_last_of("/\\");
  const std::string directory = slash == std::string::npos ? "" : base.substr(0, slash + 1);
  const std::string name = base.substr(directory.size());
  std::string prefix;
  const char* vectorPath = IMPGetEnv("VECTORPATH");
  // VECTORPATH is tried only when the path as given has no .top file. Its value is put straight in
  // front, with no separator added between.
  if (vectorPath && *vectorPath && Existing(directory, name, "top").empty()) prefix = vectorPath;
  const std::string topName = Existing(prefix + directory, name, "top");
  const std::string vtxName = Existing(prefix + directory, name, "vtx");
  *f = TopFile{};
  // The lowered name identifies the pair in messages and as the owner of the arc cache, whichever
  // of the two files the caller named.
  f->baseName = prefix + directory + Lower(name);
  f->top = OpenQuietly(topName);
  if (!f->top) return TOP_CANNOT_OPEN;
  f->vtx = OpenQuietly(vtxName);
  if (!f->vtx) {
    // The guard further down does not exist yet, so the first file has to be closed by hand.
    DKClose(f->top);
    f->top = nullptr;
    return TOP_CANNOT_OPEN;
  }
  f->topSize = DKSize(topName.c_str());
  f->vtxSize = DKSize(vtxName.c_str());
  // The arcs of an earlier open of this pair may no longer be what the file holds.
  if (strcasecmp(Cache().owner.c_str(), f->baseName.c_str()) == 0) ReleaseArcCache();
  // Closes both files on a bad status, and also when an oversized Alpha number raises an error out
  // of ReadHeader. Clearing its pointer at the end keeps the pair open.
  struct Guard {
    TopFile* f;
    ~Guard() {
      if (f) TopClosePair(f);
    }
  } guard{f};
  int status = Detect(f);
  if (status == TOP_OK) status = ReadHeader(f);
  if (status != TOP_OK) return status;
  guard.f = nullptr;
  return TOP_OK;
}

// The handles are set to null, so a second call closes nothing. The arc cache is not touched;
// TopOpenPair drops it when the same pair is opened again.
void TopClosePair(TopFile* f) {
  if (!f) return;
  if (f->top) DKClose(f->top);
  if (f->vtx) DKClose(f->vtx);
  f->top = f->vtx = nullptr;
  f->baseName.clear();
}

int TopReadNode(TopFile* f, int id, TopNode* node) {
  if (id < 1 || id > f->header.NodeCount) return TOP_BAD_ID;
  uint8_t bytes[44];
  const int size = kNodeBytes[f->variant];
  if (!ReadAt(f->top, f->header.NodeOffset + int64_t{id - 1} * size, bytes, size)) return TOP_READ_FAILED;
  Fields in(bytes, f->variant);
  node->Id = id;
  node->Value0 = in.Long();
  node->Value1 = in.Int();
  node->Value2 = static_cast<int32_t>(in.Short());
  node->ArcCount = in.Int();
  node->ArcListOffset = in.Long();
  // Long is unsigned; the cast brings a negative 32-bit coordinate back to its sign. It is used in
  // place of Int because an Alpha file gives each coordinate eight bytes.
  node->X = static_cast<int32_t>(in.Long());
  node->Y = static_cast<int32_t>(in.Long());
  if (node->ArcCount < 0 || (node->ArcCount > 0 && !Inside(node->ArcListOffset, node->ArcCount, 4, f->topSize)))
    return TOP_READ_FAILED;
  return TOP_OK;
}

int TopReadArc(TopFile* f, int signedId, TopArc* arc) {
  const int n = signedId < 0 ? -signedId : signedId;
  if (signedId == INT32_MIN || n == 0 || n > f->header.ArcCount) return TOP_BAD_ID;
  ArcCache& cache = Cache();
  // The cached arcs are used only when both the name and the arc count match; otherwise the cache
  // is emptied and taken over by this pair.
  if (cache.owner.empty() || strcasecmp(cache.owner.c_str(), f->baseName.c_str()) != 0 ||
      cache.arcs.size() != static_cast<size_t>(f->header.ArcCount) + 1) {
    if (!cache.registered) {
      IMPAtExit(ReleaseArcCache);
      cache.registered = true;
    }
    std::vector<TopArc>(static_cast<size_t>(f->header.ArcCount) + 1, TopArc{}).swap(cache.arcs);
    cache.owner = f->baseName;
  }
  TopArc& entry = cache.arcs[static_cast<size_t>(n)];
  // Arcs are read one at a time, when first asked for. The record goes into a local first because
  // ReadArcRecord sets Id before its last check, and a failed read in the slot itself would later
  // pass for a good one.
  if (entry.Id != n) {
    TopArc read{};
    const int status = ReadArcRecord(f, n, &read);
    if (status != TOP_OK) return status;
    entry = read;
  }
  *arc = entry;
  // Only the caller's copy is turned; the cache keeps the stored direction. If arc 5 runs from
  // node 1 to 2 with areas 3 left and 4 right, asking for -5 gives nodes 2 to 1 and areas 4 left,
  // 3 right.
  if (signedId < 0) {
    arc->Id = -n;
    std::swap(arc->StartNodeId, arc->EndNodeId);
    std::swap(arc->LeftAreaId, arc->RightAreaId);
  }
  return TOP_OK;
}

int TopReadArea(TopFile* f, int id, TopArea* area, bool wantReverse) {
  const TopHeader& h = f->header;
  const bool topology = (h.Flags & TOP_FLAG_TOPOLOGY) != 0;
  if (topology ? (id < 0 || id >= h.AreaCount) : (id < 0 || id > h.AreaCount)) return TOP_BAD_ID;
  // Area 0 of a whole-polygon file has no record, so a zeroed one is returned. Area 1 is then the
  // first record, whereas with topology area 0 is.
  if (!topology && id == 0) {
    *area = TopArea{};
  } else {
    const int64_t index = topology ? id : id - 1;
    const int status = ReadAreaRecord(f, h.AreaOffset + index * kAreaBytes[f->variant], area);
    if (status != TOP_OK) return status;
  }
  area->Id = id;
  bool reverse = false;
  // The first rule that applies decides: fixed orientation means never reversed, signed areas go
  // by the sign of AreaValue, and topology looks at the first arc. A boundary counts as stored in
  // reverse when that arc does not have this area on its right.
  if (h.Flags & TOP_FLAG_FIXED_ORIENTATION) {
    reverse = false;
  } else if (h.Flags & TOP_FLAG_SIGNED_AREAS) {
    reverse = area->AreaValue < 0;
  } else if (topology) {
    bool found = false;
    int32_t right = 0;
    const int status = FirstArcRightArea(f, *area, &found, &right);
    if (status != TOP_OK) return status;
    reverse = found && right != id;
  }
  // The two bits are kept apart and cancel each other: a boundary is turned only when exactly one
  // of them is set.
  area->Orientation = (reverse ? TOP_REVERSE_STORED : 0) | (wantReverse ? TOP_REVERSE_ASKED : 0);
  return TOP_OK;
}

int TopReadIsland(TopFile* f, int id, TopArea* island, bool wantReverse) {
  const TopHeader& h = f->header;
  if (id < 1 || id > h.IslandCount) return TOP_BAD_ID;
  const int status = ReadAreaRecord(f, h.IslandOffset + int64_t{id - 1} * kAreaBytes[f->variant], island);
  if (status != TOP_OK) return status;
  island->Id = -id;
  // Islands start from the opposite default to areas: fixed orientation, or no rule at all, means
  // reversed. With topology the boundary is turned when the first arc has the LinkId area on its
  // right; an empty boundary is not turned.
  bool reverse = true;
  if (h.Flags & TOP_FLAG_FIXED_ORIENTATION) {
    reverse = true;
  } else if (h.Flags & TOP_FLAG_SIGNED_AREAS) {
    reverse = island->AreaValue < 0;
  } else if (h.Flags & TOP_FLAG_TOPOLOGY) {
    bool found = false;
    int32_t right = 0;
    const int read = FirstArcRightArea(f, *island, &found, &right);
    if (read != TOP_OK) return read;
    reverse = found && island->LinkId == right;
  }
  island->Orientation = (reverse ? TOP_REVERSE_STORED : 0) | (wantReverse ? TOP_REVERSE_ASKED : 0);
  return TOP_OK;
}

int TopNodeArc(TopFile* f, const TopNode& node, int i, int32_t* entry) {
  if (!(f->header.Flags & TOP_FLAG_TOPOLOGY) || f->header.NodeCount <= 0) return -1;
  return ListEntry(f, node.ArcListOffset, node.ArcCount, i, entry);
}

int TopAreaIsland(TopFile* f, const TopArea& area, int i, int32_t* entry) {
  return ListEntry(f, area.IslandListOffset, area.IslandCount, i, entry);
}

int TopBoundaryArc(TopFile* f, const TopArea& area, int i, int32_t* entry) {
  const int c = area.BoundaryCount;
  const bool asStored = ((area.Orientation & TOP_REVERSE_STORED) != 0) == ((area.Orientation & TOP_REVERSE_ASKED) != 0);
  // Both range tests must come before the index is mirrored. For a count of 4, i = 4 would become
  // -1 and read as a failure instead of the end of the list.
  if (i < 0) return -1;
  if (i >= c) return 0;
  const int got = ListEntry(f, area.BoundaryOffset, c, asStored ? i : c - 1 - i, entry);
  // Walking backwards also reverses each arc, hence the sign. Stored entries 7, -3, 5, 2 come out
  // as -2, -5, 3, -7.
  if (got == 1 && !asStored) *entry = -*entry;
  return got;
}

int TopArcVertices(TopFile* f, const TopArc& arc, int first, int maxCount, int32_t* xy) {
  if (!(f->header.Flags & TOP_FLAG_TOPOLOGY)) return -1;
  // The direction comes from the sign TopReadArc left in Id, so the record must be passed on as it
  // was returned.
  return Vertices(f, arc.VertexOffset, arc.VertexCount, first, maxCount, arc.Id < 0, xy);
}

// Meaningful only without topology, where the boundary count is a number of vertices and not of
// arcs.
int TopAreaVertexCount(TopFile*, const TopArea& area) { return area.BoundaryCount; }

int TopAreaVertices(TopFile* f, const TopArea& area, int first, int maxCount, int32_t* xy) {
  const bool reversed = ((area.Orientation & TOP_REVERSE_STORED) != 0) != ((area.Orientation & TOP_REVERSE_ASKED) != 0);
  if (f->variant != TOP_VARIANT_ALPHA)
    return Vertices(f, area.BoundaryOffset, area.BoundaryCount, first, maxCount, reversed, xy);
  // An Alpha whole polygon keeps each coordinate as an 8-byte value, so a
  // vertex takes 16 bytes in the reads and in the offsets alike.
  if (first < 0 || maxCount < 0 || !xy) return -1;
  if (first >= area.BoundaryCount) return 0;
  const int n = std::min(maxCount, area.BoundaryCount - first);
  const int64_t start = reversed ? int64_t{area.BoundaryCount} - first - n : first;
  std::vector<uint8_t> bytes(static_cast<size_t>(n) * 16);
  if (!ReadAt(f->vtx, area.BoundaryOffset + start * 16, bytes.data(), static_cast<int64_t>(bytes.size()))) return -1;
  for (int k = 0; k < n; ++k) {
    // A fresh reader per vertex lets the reversed order pick any 16-byte slot while x still comes
    // before y. A coordinate whose high half is not zero raises the error from Long.
    Fields in(bytes.data() + static_cast<size_t>(reversed ? n - 1 - k : k) * 16, TOP_VARIANT_ALPHA);
    xy[2 * k] = static_cast<int32_t>(in.Long());
    xy[2 * k + 1] = static_cast<int32_t>(in.Long());
  }
  return n;
}
