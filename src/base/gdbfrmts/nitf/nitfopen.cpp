// The NITF driver's file structure: the probe, the file header and image
// subheader read with every length checked against the file, the RPF
// location section of frame files, the RPC extension, metadata, the header
// written for a created file, close and registration.
#include "base/gdbfrmts/nitf/nitf.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/nitf/nitfinternal.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptime.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"

namespace {

// Reads and writes the structure of NITF files and leaves the pixels mostly to the raw engine.
// NITFRegister installs the slots; NITFOpen runs OpenFile in a trap, which splits off the image
// number, checks the magic, lets NITFReadHeaders fill a new record and then hands that record to
// NITFOpenImage. Open records hang on the list headed by gFiles, and NITFFind brings the wanted
// one to the front before it is used. NITFWriteHeader works the other way, from a record already
// on the list with its metadata, georeferencing and compression set. NITFClose flushes first and
// drops the record last.
NITFFile* gFiles = nullptr;

// How much of the file is read before the header's own length is known. A header longer than this
// is read again in full by NITFReadHeaders.
constexpr int64_t kFirstRead = 2736;
// The length of the header NITFWriteHeader makes, with one image entry and no other segments. It
// must agree with the text "000404" written there at byte 354.
constexpr int64_t kHeaderLength = 404;
const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";

// The length is tested before the comparison, so a short buffer gives false and is not read past
// its end.
bool StartsNoCase(const uint8_t* p, size_t n, const char* text) {
  const size_t k = std::strlen(text);
  return n >= k && strncasecmp(reinterpret_cast<const char*>(p), text, k) == 0;
}

// Just the start of the magic is compared for the 2.x files, so "NITF02.00" and "NITF02.10" both
// pass here and are told apart later by NITFReadHeaders.
bool IsNITFMagic(const uint8_t* p, size_t n) {
  return StartsNoCase(p, n, "NITF01.10") || StartsNoCase(p, n, "NITF02.") || StartsNoCase(p, n, "NSIF");
}

std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// The fields of a header buffer, each checked to lie inside it: a header
// that claims more than the file holds is damaged, not read past its end.
class Fields {
 public:
  Fields(const std::vector<uint8_t>& bytes, const char* path, const char* part) : b_(bytes), path_(path), part_(part) {}
  // The sum is formed in 64 bits, so offsets built from ten-digit header fields do not wrap round
  // before the comparison.
  bool Has(int64_t at, int64_t width) const {
    return at >= 0 && width >= 0 && at + width <= static_cast<int64_t>(b_.size());
  }
  // Does not return when the field is missing: NITFDamaged raises the error. Text counts on that,
  // since it takes the bytes without a second check.
  void Need(int64_t at, int64_t width) const {
    if (!Has(at, width))
      NITFDamaged(path_, MkName(NLSLookup("@NITFShort_TXT_NUM_:its %s ends before byte %lld"), part_,
                                static_cast<long long>(at + width)));
  }
  std::string Text(int64_t at, int64_t width) const {
    Need(at, width);
    return std::string(reinterpret_cast<const char*>(b_.data() + at), static_cast<size_t>(width));
  }
  // A field of decimal digits (blanks allowed around them); anything else
  // is a damaged header.
  int64_t Number(int64_t at, int64_t width) const {
    // "  12 " gives 12 and "-5" gives -5, while "1 2", "12A" and an all-blank field are damage.
    // The widths passed in this driver's header reader are ten digits at most, so the sum cannot
    // overflow.
    const std::string t = Text(at, width);
    int64_t v = 0;
    bool digits = false, negative = false;
    size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    // The sign is read and stepped over in one expression; a sign with no digit after it still
    // fails the test below.
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
    for (; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i) {
      v = v * 10 + (t[i] - '0');
      digits = true;
    }
    while (i < t.size() && t[i] == ' ') ++i;
    if (!digits || i != t.size())
      NITFDamaged(path_, MkName(NLSLookup("@NITFField_NUM_TXT_:byte %lld of its %s holds `%s' for a number"),
                                static_cast<long long>(at), part_, t.c_str()));
    return negative ? -v : v;
  }
  int64_t Size() const { return static_cast<int64_t>(b_.size()); }

 private:
  // A reference, not a copy: the vector must outlive this object, and a vector filled anew is seen
  // with its new contents.
  const std::vector<uint8_t>& b_;
  const char* path_;
  const char* part_;
};

// The result holds the bytes really read, which may be fewer than asked for, so callers check its
// size or go through Fields.
std::vector<uint8_t> ReadAt(FILE* fp, int64_t offset, int64_t count) {
  std::vector<uint8_t> b(static_cast<size_t>(std::max<int64_t>(count, 0)));
  const int64_t got = count > 0 ? DKRead(fp, b.data(), offset, count) : 0;
  // A negative result from the read becomes an empty buffer.
  b.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
  return b;
}

// Header fields are padded with blanks, so the value is trimmed on the right before it is stored.
// The list returned replaces the one in the record.
void SetMeta(NITFFile* r, const char* key, const std::string& value) {
  r->metadata = SetAuxEntry(r->metadata, key, TrimRight(value).c_str());
}

// IDATIM as the workbench shows acquisition dates.
std::string AcquisitionDate(const std::string& t, int version) {
  // A field too short for all its parts gives an empty text, which NITFMetaDataIO takes as no
  // date. Before version 2.1 the order is day, time, "Z", month name, year: "15103045ZJUL97"
  // becomes "(1997/07/15 10:30:45)". Version 2.1 has the digits in plain order from the year down
  // to the seconds.
  if (t.size() < 14) return "";
  if (version == 21)
    return MkName("(%.4s/%.2s/%.2s %.2s:%.2s:%.2s)", t.c_str(), t.c_str() + 4, t.c_str() + 6, t.c_str() + 8,
                  t.c_str() + 10, t.c_str() + 12);
  // A month name that matches none of the twelve leaves 13 in the text.
  int month = 13;
  for (int m = 0; m < 12; ++m)
    if (strncasecmp(kMonths + 3 * m, t.c_str() + 9, 3) == 0) month = m + 1;
  // Two-digit years below 50 belong to the 2000s: 49 is read as 2049 and 50 as 1950.
  const int yy = std::atoi(t.substr(12, 2).c_str());
  return MkName("(%2d%.2s/%.2d/%.2s %.2s:%.2s:%.2s)", yy < 50 ? 20 : 19, t.c_str() + 12, month, t.c_str(),
                t.c_str() + 2, t.c_str() + 4, t.c_str() + 6);
}

// Looks for the tag at every byte of the extension area instead of stepping from one extension to
// the next. If several complete ones are present, the last one found stays in the record.
void ReadRPC(NITFFile* r, const Fields& f, int64_t from, int64_t length) {
  // The length comes from the header and may claim more than was read, so the search stops at the
  // end of the buffer.
  const int64_t end = std::min(from + length, f.Size());
  for (int64_t s = from; s + 6 <= end; ++s) {
    const std::string tag = f.Text(s, 6);
    if (strcasecmp(tag.c_str(), "RPC00A") != 0 && strcasecmp(tag.c_str(), "RPC00B") != 0) continue;
    // The coefficients start 92 bytes in and take 80 times 12, so 1052 bytes are needed. A cut-off
    // extension is passed over here; without this test, reading its fields would fail the whole
    // open as damage.
    if (!f.Has(s, 92 + 80 * 12)) continue;
    auto real = [&](int64_t at, int64_t w) { return std::atof(f.Text(at, w).c_str()); };
    auto integer = [&](int64_t at, int64_t w) { return static_cast<int32_t>(std::atol(f.Text(at, w).c_str())); };
    NITFRPC& m = r->rpc;
    m.present = true;
    m.LINE_OFF = integer(s + 26, 6);
    m.SAMP_OFF = integer(s + 32, 5);
    m.LAT_OFF = real(s + 37, 8);
    m.LONG_OFF = real(s + 45, 9);
    m.HEIGHT_OFF = integer(s + 54, 5);
    m.LINE_SCALE = integer(s + 59, 6);
    m.SAMP_SCALE = integer(s + 65, 5);
    m.LAT_SCALE = real(s + 70, 8);
    m.LONG_SCALE = real(s + 78, 9);
    m.HEIGHT_SCALE = integer(s + 87, 5);
    double* sets[4] = {m.LINE_NUM_COEF, m.LINE_DEN_COEF, m.SAMP_NUM_COEF, m.SAMP_DEN_COEF};
    // The 80 coefficients lie one set of 20 after another: k = 45 is read at s + 632 and goes to
    // SAMP_NUM_COEF[5].
    for (int k = 0; k < 80; ++k) sets[k / 20][k % 20] = real(s + 92 + 12 * k, 12);
  }
}

// Expects the file header from byte 0, because the location found in it is a file offset and is
// used as an index into the same buffer. If the marker text occurs more than once, the last one
// counts.
void FindRPF(NITFFile* r, FILE* fp, const std::vector<uint8_t>& head) {
  const int64_t n = static_cast<int64_t>(head.size());
  int64_t location = 0;
  for (int64_t p = 0; p + 40 <= n; ++p)
    if (StartsNoCase(head.data() + p, 11, "MIL-C-89041") || StartsNoCase(head.data() + p, 11, "MIL-C-89038"))
      location = NITFBig32(head.data() + p + 28);
  // No marker, or a location section whose first 14 bytes are not in the header, leaves the
  // record's RPF offsets as they were.
  if (location <= 0 || location + 14 > n) return;
  const int count = NITFBig16(head.data() + location + 6);
  // The records may run past the bytes read; they are read where they lie.
  const std::vector<uint8_t> records = ReadAt(fp, location + 14, int64_t{count} * 10);
  // The place of an id in this table is its place in r->rpf: 138 stands at index 4, so its offset
  // goes to rpf[4].
  static const int ids[NITF_RPF_COUNT] = {130, 131, 132, 140, 138, 135, 136, 137};
  // The count is the file's claim; the second test stops at the last complete record. With 25
  // bytes read, two records are used.
  for (int k = 0; k < count && (k + 1) * 10 <= static_cast<int>(records.size()); ++k) {
    // A record is a two-byte id, a four-byte length and a four-byte offset. The length goes no
    // further than the debug trace, and ids missing from the table are passed over.
    const uint8_t* rec = records.data() + 10 * k;
    const int id = NITFBig16(rec);
    const uint32_t length = NITFBig32(rec + 2), at = NITFBig32(rec + 6);
    DebugOver(2, "<Location %d : %d for %d bytes>\n", id, static_cast<int>(at), static_cast<int>(length));
    for (int c = 0; c < NITF_RPF_COUNT; ++c)
      if (ids[c] == id) r->rpf[c] = at;
  }
}

// A path "file:n" names image n; a number below 1, or none, leaves the
// whole path as the file name (a drive letter and its colon stay).
void SplitImage(const std::string& path, std::string* file, int* image) {
  *file = path;
  *image = 1;
  // The last colon is the one that counts: "a.ntf:3" is image 3 of "a.ntf", while "C:\a.ntf" has
  // no number after its colon and stays whole.
  const size_t colon = path.rfind(':');
  if (colon == std::string::npos) return;
  const std::string tail = path.substr(colon + 1);
  // A colon with nothing after it is dropped from the name, and the image stays 1.
  if (tail.empty()) {
    *file = path.substr(0, colon);
    return;
  }
  char* end = nullptr;
  const long n = std::strtol(tail.c_str(), &end, 10);
  // The whole tail must be a number, and 999 is the most that the header's three-digit image count
  // can hold.
  if (end == tail.c_str() || *end != '\0' || n < 1 || n > 999) return;
  *file = path.substr(0, colon);
  *image = static_cast<int>(n);
}

// Errors are raised to the trap in NITFOpen; a file that is absent, is not NITF or lacks the
// wanted image gives a null return instead.
FILE* OpenFile(const char* path, const char* mode) {
  if (!IMPSameName(mode, "r") && !IMPSameName(mode, "r+")) IMPErrChar(11, IMP_ERROR, "access", mode ? mode : "");
  std::string file;
  int image = 1;
  SplitImage(path, &file, &image);
  if (!DKCheck(file.c_str())) return nullptr;
  FILE* fp = nullptr;
  IMPTrapHere([&] { fp = DKOpen(file.c_str(), NITF_FORMAT, IMPSameName(mode, "r") ? "r" : "r+"); });
  if (!fp) return nullptr;
  // From here on, each early return or raised error leaves the handle and the record to this
  // object, until Keep hands them over.
  OpenUnwind<NITFFile> unwind(&gFiles, fp);
  uint8_t magic[9] = {};
  // Four bytes are enough for the shortest magic, "NSIF". The rest of the array is zero, so
  // comparing all nine after a short read is still defined.
  if (DKRead(fp, magic, 0, 9) < 4 || !IsNITFMagic(magic, 9)) return nullptr;
  NITFFile* r = unwind.NewRecord();
  r->imageNumber = image;
  const NITFHeaders h = NITFReadHeaders(fp, image, r);
  // In this case NITFReadHeaders has returned before looking for a subheader, so the layout in h
  // must not be used.
  if (h.images < image) {
    IMPErrInt(212, IMP_WARNING, "  Image ", image, -1);
    IMPErrInt(212, IMP_WARNING, "# Images", h.images, -1);
    return nullptr;
  }
  NITFOpenImage(r);
  return unwind.Keep();
}

// ---- the header of a created file ---------------------------------------------------

void Put(std::string& b, size_t at, const std::string& text, size_t width, char pad = ' ') {
  // The buffer grows with blanks as needed, which lets the subheader be built without knowing its
  // length. Text longer than the field is cut on the right, shorter text is padded.
  if (b.size() < at + width) b.resize(at + width, ' ');
  std::string t = text.substr(0, width);
  t.resize(width, pad);
  b.replace(at, width, t);
}
// Writes leading zeros: 512 in eight places is "00000512". The value must fit the width, because
// Put would cut off its last digits.
void PutNumber(std::string& b, size_t at, int64_t value, size_t width) {
  Put(b, at, MkName("%0*lld", static_cast<int>(width), static_cast<long long>(value)), width);
}

// Returns a copy, so the text stays good when the metadata list is changed afterwards.
std::string Meta(const NITFFile* r, const char* key, const char* otherwise) {
  const char* v = FetchAuxEntry(r->metadata, key);
  return v ? v : otherwise;
}

// The FDT of the moment, in the form of the version.
std::string FileDateTime(int version) {
  char now[20];
  // "yyyy-mm-dd hh:mm:ss" with its separators dropped.
  std::string t;
  for (const char* c = IMPTime(now, 13); *c; ++c)
    if (std::isdigit(static_cast<unsigned char>(*c))) t += *c;
  // The fourteen digits are already the form of version 2.1. A time text with fewer digits is
  // passed on as it is, since the pieces below could not be cut from it.
  if (version == 21 || t.size() < 14) return t;
  static const char upper[] = "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC";
  const int month = std::atoi(t.substr(4, 2).c_str());
  const std::string mon = month >= 1 && month <= 12 ? std::string(upper + 3 * (month - 1), 3) : "JAN";
  // "19970715103045" becomes "15103045ZJUL97".
  return t.substr(6, 2) + t.substr(8, 6) + "Z" + mon + t.substr(2, 2);
}

// The acquisition date as reading gives it, "(CCYY/MM/DD hh:mm:ss)", back
// into IDATIM; empty when it is not in that form.
std::string IDATIMFromDate(const std::string& d, int version) {
  // The form is 21 characters long with both brackets. The digits are then taken by position,
  // without a look at the separators between them.
  if (d.size() < 21 || d[0] != '(') return "";
  const std::string cc = d.substr(1, 4), mm = d.substr(6, 2), dd = d.substr(9, 2), hh = d.substr(12, 2),
                    mi = d.substr(15, 2), ss = d.substr(18, 2);
  if (version == 21) return cc + mm + dd + hh + mi + ss;
  static const char upper[] = "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC";
  const int month = std::atoi(mm.c_str());
  // A month outside 1 to 12, such as the 13 that AcquisitionDate gives for an unknown name, is
  // written as JAN.
  const std::string mon = month >= 1 && month <= 12 ? std::string(upper + 3 * (month - 1), 3) : "JAN";
  return dd + hh + mi + ss + "Z" + mon + cc.substr(2, 2);
}

// Size counts before sample type. In version 2.0 an 8-bit image of 1000 by 1000 gets "01" with one
// band and "02" with more; 16-bit samples at that size give "04". A longer side of 5000 gives "05"
// and one of 9000 gives "06", whatever the samples are.
std::string CLevel(int version, int width, int height, int bands, int dataType) {
  if (version == 21 || width > 1024 || height > 1024 || dataType != GDB_CHAN_8U) {
    const int big = std::max(width, height);
    if (big > 2048) {
      if (big <= 8192) return "05";
      if (big <= 65536) return "06";
      return "07";
    }
    return dataType != GDB_CHAN_8U && version != 21 ? "04" : "03";
  }
  return bands == 1 ? "01" : "02";
}

}  // namespace

// ---- shared with the image access ----------------------------------------------------

NITFFile::~NITFFile() { DestroyStringList(metadata); }

// Reports error 19 and does not come back. The abort stands behind the raise so that callers can
// treat the call as the end of their path.
void NITFDamaged(const char* path, const char* what) {
  IMPError(19, IMP_ERROR, NLSLookup("@NITFFile_FLN_Damaged_TXT_:The NITF file %s is damaged:\n%s.\n"), path, what);
  std::abort();
}

// Gives out the address of the list head, so that code elsewhere can add to and search the same
// list.
NITFFile** NITFFileList() { return &gFiles; }

// Promote puts the record it finds at the head of the list, which is why the head is the answer.
// The handle is tested before the list is searched.
NITFFile* NITFFind(const void* handle) {
  return handle && IMPHandleValid(handle) && Promote(handle, &gFiles) ? gFiles : nullptr;
}

// The form for callers that cannot go on without a record: it raises an error where NITFFind
// returns null.
NITFFile* NITFKnown(FILE* handle) {
  NITFFile* r = NITFFind(handle);
  if (!r) IMPErrChar(11, IMP_ERROR, "file", IMPHandleValid(handle) ? fp2filename(handle) : "");
  return r;
}

// With a null record, the layout alone is worked out and returned. With a record, the metadata,
// image size and sample type are stored too, and sample types that cannot be read are refused. The
// image number counts from 1.
NITFHeaders NITFReadHeaders(FILE* fp, int image, NITFFile* r) {
  const char* path = DKName(fp);
  const int64_t size = DKSize(path);
  NITFHeaders h;
  std::vector<uint8_t> head = ReadAt(fp, 0, std::min(size, kFirstRead));
  if (StartsNoCase(head.data(), head.size(), "NITF01.10"))
    h.version = 11;
  else if (StartsNoCase(head.data(), head.size(), "NITF02.10"))
    h.version = 21;
  else
    h.version = 20;
  // When these six bytes read "999998" the header holds 40 more bytes at this point, so later
  // fixed positions are moved by s.
  const int64_t s = head.size() >= 286 && std::memcmp(head.data() + 280, "999998", 6) == 0 ? 40 : 0;
  {
    const Fields f(head, path, NLSLookup("@NITFFileHeader:file header"));
    h.headerLength = f.Number(354 + s, 6);
    // The claimed length is compared with the file's size before the second read, so a false
    // length cannot ask for a buffer larger than the file.
    if (h.headerLength > static_cast<int64_t>(head.size())) {
      if (h.headerLength > size) NITFDamaged(path, NLSLookup("@NITFHeaderPastEnd:its header runs past its end"));
      head = ReadAt(fp, 0, h.headerLength);
    }
  }
  const Fields f(head, path, NLSLookup("@NITFFileHeader:file header"));
  h.images = static_cast<int32_t>(f.Number(360 + s, 3));
  if (r) {
    r->version = h.version;
    SetMeta(r, "OSTAID", f.Text(15, 10));
    r->title = TrimRight(f.Text(39, 80));
    // In version 2.1 the three bytes from 297 are a field of their own, so the name starts at 300
    // and is 24 characters instead of 27.
    SetMeta(r, "ONAME", h.version == 21 ? f.Text(300 + s, 24) : f.Text(297 + s, 27));
    SetMeta(r, "OPHONE", f.Text(324 + s, 18));
  }
  // The record has its version, title and originator by now, but no image; the caller must compare
  // the count itself.
  if (h.images < image) return h;
  int64_t at = h.headerLength;
  // Each image is its subheader followed by its data, and each table entry is 6 + 10 digits. After
  // a 420-byte header, a first image with lengths 500 and 1000 puts the second subheader at 1920.
  for (int k = 1; k <= image; ++k) {
    const int64_t lish = f.Number(363 + s + 16 * (k - 1), 6), li = f.Number(369 + s + 16 * (k - 1), 10);
    if (k == image) {
      h.subheaderOffset = at;
      h.subheaderLength = lish;
      h.dataLength = li;
    }
    at += lish + li;
  }
  h.dataOffset = h.subheaderOffset + h.subheaderLength;
  // Two bytes are the least that can hold "IM". This tests the end of the subheader, not the end
  // of the image data.
  if (h.subheaderLength < 2 || h.dataOffset > size)
    NITFDamaged(path, NLSLookup("@NITFSubheaderPastEnd:its image subheader runs past its end"));
  if (r) FindRPF(r, fp, head);

  h.subheader = ReadAt(fp, h.subheaderOffset, h.subheaderLength);
  const Fields g(h.subheader, path, NLSLookup("@NITFImageSubheader:image subheader"));
  if (g.Text(0, 2) != "IM") NITFDamaged(path, NLSLookup("@NITFNoIM:its image subheader does not begin with IM"));
  // The subheader has the same 40-byte extension, marked at its own byte 284. The shift is kept in
  // the result because fixed positions after it depend on it.
  h.shift = g.Has(284, 6) && g.Text(284, 6) == "999998" ? 40 : 0;
  const int64_t t = h.shift;
  const std::string pvtype = g.Text(349 + t, 3);
  h.ICORDS = g.Text(371 + t, 1)[0];
  // From here the fields have no fixed place: corners, comments, compression rate and band tables
  // may each be absent or vary in length, so p must be moved past every one of them.
  int64_t p = 372 + t;
  // In version 2.1 "N" and "S" are UTM corners of the northern and southern
  // hemisphere, which carry IGEOLO as "U" does.
  const bool corners =
      std::strchr("CDGU", h.ICORDS) != nullptr || (h.version == 21 && (h.ICORDS == 'N' || h.ICORDS == 'S'));
  // The test for a zero byte is needed because strchr finds the end of its string when asked for
  // '\0', which would pass for a corner code.
  if (h.ICORDS != '\0' && corners) {
    // The position is stored when corners are present, and the 60 bytes are checked at once.
    h.igeoloAt = p;
    g.Need(p, 60);
    p += 60;
  }
  h.NICOMAt = p;
  // One digit, so nine comments at most, each of 80 characters. They are stored as ICOM1, ICOM2
  // and so on, the keys NITFWriteHeader looks up again.
  const int64_t comments = g.Number(p, 1);
  ++p;
  if (r)
    for (int64_t k = 0; k < comments; ++k)
      SetMeta(r, MkName("ICOM%d", static_cast<int>(k + 1)), g.Text(p + 80 * k, 80));
  p += 80 * comments;
  const std::string ic = g.Text(p, 2);
  p += 2;
  std::string comrat = "1.00";
  // The four-character rate is in the file for any code but NC. Skipping it wrongly would shift
  // every field after it.
  if (strcasecmp(ic.c_str(), "NC") != 0) {
    comrat = g.Text(p, 4);
    p += 4;
  }
  int64_t bands = g.Number(p, 1);
  ++p;
  // A single digit cannot say more than nine bands; 0 means that the count follows in five digits.
  if (bands == 0) {
    bands = g.Number(p, 5);
    p += 5;
  }
  if (bands < 1) NITFDamaged(path, NLSLookup("@NITFNoBands:its image has no bands"));
  // A band takes 13 bytes, and with lookup tables 5 more plus the tables: two of 256 entries make
  // 13 + 5 + 512 = 530. A band count that is too large ends in damage at the first field outside
  // the subheader.
  for (int64_t b = 0; b < bands; ++b) {
    if (r) SetMeta(r, MkName("ISUBCAT%d", static_cast<int>(b + 1)), g.Text(p + 2, 6));
    const int64_t luts = g.Number(p + 12, 1);
    p += 13;
    if (luts > 0) {
      const int64_t entries = g.Number(p, 5);
      p += 5 + luts * entries;
    }
  }
  ++p;  // ISYNC
  const char imode = g.Text(p, 1)[0];
  ++p;
  h.NBPR = static_cast<int32_t>(g.Number(p, 4));
  h.NBPC = static_cast<int32_t>(g.Number(p + 4, 4));
  h.NPPBH = static_cast<int32_t>(g.Number(p + 8, 4));
  h.NPPBV = static_cast<int32_t>(g.Number(p + 12, 4));
  p += 16;
  h.NBPP = static_cast<int32_t>(g.Number(p, 2));
  // Passes the 2 digits just read and 20 bytes that are not used, up to the length of the
  // user-defined data.
  p += 2 + 3 + 3 + 10 + 4;
  h.bands = static_cast<int32_t>(bands);
  // Blocks of 0 pixels stand for the whole row or column of an image
  // larger than four digits can say.
  if (h.NPPBH == 0 && h.NBPR == 1) h.NPPBH = static_cast<int32_t>(g.Number(341 + t, 8));
  if (h.NPPBV == 0 && h.NBPC == 1) h.NPPBV = static_cast<int32_t>(g.Number(333 + t, 8));
  // Sizes and line lengths are computed from these numbers, so zero and negative values are
  // refused before any use, also for callers without a record.
  if (h.NBPR < 1 || h.NBPC < 1 || h.NPPBH < 1 || h.NPPBV < 1 || h.NBPP < 1 || h.NBPP > 64)
    NITFDamaged(path, NLSLookup("@NITFBlocking:its blocking or bits per pixel are not usable"));
  if (!r) return h;

  r->subheaderOffset = h.subheaderOffset;
  r->dataOffset = h.dataOffset;
  SetMeta(r, "IID1", g.Text(2, 10));
  r->acquisitionDate = AcquisitionDate(g.Text(12, 14), h.version);
  r->ENCRYP = g.Text(290 + t, 1)[0];
  SetMeta(r, "ISORCE", g.Text(291 + t, 10));
  // Two and four characters are copied without a terminator. Comparing r->IC as a string needs the
  // byte after them to be zero in the record already.
  std::memcpy(r->IC, ic.c_str(), 2);
  std::memcpy(r->COMRAT, comrat.c_str(), 4);
  r->IMODE = imode;
  r->bands = h.bands;
  r->NBPP = h.NBPP;
  r->NBPR = h.NBPR;
  r->NBPC = h.NBPC;
  r->NPPBH = h.NPPBH;
  r->NPPBV = h.NPPBV;
  // The size is that of the block grid: two blocks of 1024 across give a width of 2048, whatever
  // column count the subheader states.
  const int64_t width = int64_t{h.NBPR} * h.NPPBH, height = int64_t{h.NBPC} * h.NPPBV;
  if (width > INT32_MAX || height > INT32_MAX) NITFDamaged(path, NLSLookup("@NITFTooLarge:its image is too large"));
  r->width = static_cast<int32_t>(width);
  r->height = static_cast<int32_t>(height);
  // Rounded up to whole bytes: 100 samples of 1 bit take 13 bytes.
  r->lineLength = (width * h.NBPP + 7) / 8;
  // Up to 8 bits is treated as unsigned bytes whatever the type text says. With 16 bits "SI" means
  // signed and other types unsigned; 32 bits must be real. Other depths end the open as damage.
  if (h.NBPP <= 8)
    r->dataType = GDB_CHAN_8U;
  else if (h.NBPP == 16)
    r->dataType = strncasecmp(pvtype.c_str(), "SI", 2) == 0 ? GDB_CHAN_16S : GDB_CHAN_16U;
  else if (h.NBPP == 32 && (pvtype[0] == 'R' || pvtype[0] == 'r'))
    r->dataType = GDB_CHAN_32R;
  else
    NITFDamaged(path, MkName(NLSLookup("@NITFPixels_NUM_TXT_:its %d-bit samples of type `%s' are not read"), h.NBPP,
                             TrimRight(pvtype).c_str()));

  const int64_t udidl = g.Number(p, 5);
  p += 5 + (udidl > 0 ? udidl : 0);
  // The subheader may end right after the user-defined data; a missing length counts as 0.
  const int64_t ixshdl = g.Has(p, 5) ? g.Number(p, 5) : 0;
  p += 5;
  // The first three bytes of the extension area are not part of an extension but are counted in
  // its length, so 3 or less means there is nothing to search.
  if (ixshdl > 3) ReadRPC(r, g, p + 3, ixshdl - 3);
  return h;
}

// ---- slots ------------------------------------------------------------------------------

int NITFTestOpen(const GDBTestInfo* probe) {
  if (!probe || !probe->path) return 0;
  // A name such as "a.ntf:2" is no file on disk and arrives as missing. The part before the last
  // colon is then tried, and the plain file opened for its magic is closed again before the
  // answer.
  if (probe->kind == GDB_PROBE_MISSING) {
    const std::string path = probe->path;
    const size_t colon = path.rfind(':');
    if (colon == std::string::npos) return 0;
    const std::string file = path.substr(0, colon);
    if (!DKCheck(file.c_str())) return 0;
    int accepted = 0;
    IMPTrapHere([&] {
      FILE* fp = DKOpen(file.c_str(), GDB_FORMAT_PLAIN_FILE, "r");
      if (!fp) return;
      uint8_t b[9] = {};
      const int64_t got = DKRead(fp, b, 0, 9);
      DKClose(fp);
      accepted = got > 0 && IsNITFMagic(b, static_cast<size_t>(got)) ? 1 : 0;
    });
    return accepted;
  }
  if (probe->kind != GDB_PROBE_FILE || !probe->header) return 0;
  if (!IsNITFMagic(reinterpret_cast<const uint8_t*>(probe->header), static_cast<size_t>(probe->headerLength))) return 0;
  const size_t n = std::strlen(probe->path);
  // A table of contents of RPF frames is another format's.
  return n >= 5 && strcasecmp(probe->path + n - 5, "a.toc") == 0 ? 0 : 1;
}

// The trap turns raised errors into a null return, so the caller sees the same result for a
// damaged file as for one that is not NITF.
FILE* NITFOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = OpenFile(path, mode ? mode : "r"); })) return nullptr;
  return fp;
}

int NITFClose(FILE* handle) {
  return IMPTrapHere([&] {
    NITFFile* r = NITFFind(handle);
    if (!r) IMPErrChar(177, IMP_ERROR, "fp", "");
    // Blocks the engine still holds and the end of a JPEG stream go out
    // while the record can still be found by the block functions.
    IMPFirstFailure steps;
    for (int b = 1; b <= r->bands; ++b) steps.Run([&] { RawSyncTiles(handle, b); });
    if (strcasecmp(r->IC, "C3") == 0) steps.Run([&] { NITFFinishJPEG(r); });
    CloseRecord(&gFiles, r);
    steps.Raise();
  })
             ? 0
             : -1;
}

int NITFData(FILE* handle, NITFFile** out) {
  NITFFile* r = NITFFind(handle);
  if (out) *out = r;
  return r ? 1 : 0;
}

// There is at most one segment of each kind, and its number is 1, so any search that starts after
// a segment ends at once.
int NITFSegNext(FILE* handle, int layerType, int after) {
  NITFFile* r = NITFFind(handle);
  if (!r || after > 0) return -1;
  if (layerType == GDB_SEG_LUT && r->hasLut) return 1;
  if (layerType == GDB_SEG_PCT && r->hasPct) return 1;
  return -1;
}

// Lists are copied in both directions: the caller keeps the list it passes in, and owns the one it
// gets back. An error gives a null list or what had been built so far.
StringList NITFMetaDataIO(FILE* handle, int write, int objectType, int objectNumber, StringList list) {
  StringList result = nullptr;
  IMPTrapHere([&] {
    NITFFile* r = NITFFind(handle);
    if (!r) IMPErrChar(11, IMP_ERROR, "fp", "");
    if (write) {
      if (objectType == GDB_LAYERTYPE_FILE) {
        DestroyStringList(r->metadata);
        r->metadata = DuplicateStringList(list);
      } else {
        result = RawMetaDataIO(handle, write, objectType, objectNumber, list);
      }
      return;
    }
    if (objectType == GDB_LAYERTYPE_FILE) {
      result = DuplicateStringList(r->metadata);
      // The date read from the file is kept outside the metadata list and is added to the copy
      // handed out.
      if (!r->acquisitionDate.empty()) result = SetAuxEntry(result, "ACQUISITION_DATE", r->acquisitionDate.c_str());
      return;
    }
    result = RawMetaDataIO(handle, 0, objectType, objectNumber, list);
    if (objectType == GDB_LAYERTYPE_IMAGE && objectNumber == 1 && r->hasLut) {
      result = SetAuxEntry(result, "DEFAULT_LUT_REF", "gdb:/{LUT:1}");
      result = SetAuxEntry(result, "NO_DATA_VALUE", "216");
    }
  });
  return result;
}

// Returns the length of both headers together, which is also where the pixels start. The title,
// metadata, georeferencing, IC, IMODE, sample size and blocking come from the record and must be
// set before the call.
int64_t NITFWriteHeader(FILE* handle, int version, int width, int height, int bands, int dataType) {
  NITFFile* r = NITFKnown(handle);
  std::string b(kHeaderLength, ' ');
  const std::string fdt = FileDateTime(version);
  Put(b, 0, version == 11 ? "NITF01.10" : version == 21 ? "NITF02.10" : "NITF02.00", 9);
  Put(b, 9, CLevel(version, width, height, bands, dataType), 2);
  Put(b, 11, version == 21 ? "BF01" : "    ", 4);
  Put(b, 15, Meta(r, "OSTAID", "0000000001"), 10);
  Put(b, 25, fdt, 14);
  Put(b, 39, r->title, 80);
  Put(b, 119, "U", 1);
  Put(b, 286, "00001", 5);
  Put(b, 291, "00001", 5);
  Put(b, 296, "0", 1);
  // Without an originator in the metadata the fields stay blank.
  if (version == 21) {
    Put(b, 297, "000", 3);
    Put(b, 300, Meta(r, "ONAME", ""), 24);
  } else {
    Put(b, 297, Meta(r, "ONAME", ""), 27);
  }
  Put(b, 324, Meta(r, "OPHONE", ""), 18);
  Put(b, 354, "000404", 6);
  Put(b, 360, "001", 3);
  Put(b, 379, "000000000000000", 15);
  Put(b, 394, "00000", 5);
  Put(b, 399, "00000", 5);

  // The first factor is widened, so the whole product is 64-bit: 20000 by 20000 with 3 bands of 2
  // bytes is 2400000000, too much for an int.
  const int bytes = r->bitsPerPixel / 8;
  const int64_t li = int64_t{width} * bytes * height * bands;
  // The 404 blanks in front make every position in s the position in the file: height at 737 here
  // is byte 333 for NITFReadHeaders. They are cut off before writing.
  std::string s(kHeaderLength, ' ');  // the subheader, at its file offset
  Put(s, 404, "IM", 2);
  Put(s, 406, Meta(r, "IID1", "0000000001"), 10);
  // Without a usable acquisition date, and in version 1.1 regardless, the time of writing is used.
  std::string idatim = version == 11 ? "" : IDATIMFromDate(Meta(r, "ACQUISITION_DATE", ""), version);
  Put(s, 416, idatim.empty() ? fdt : idatim, 14);
  Put(s, 527, "U", 1);
  Put(s, 694, "0", 1);
  // Both layouts end at byte 775, where the variable part starts: 695 + 80 in version 1.1, and the
  // last fixed field at 774 in the others.
  if (version == 11) {
    Put(s, 695, Meta(r, "ISORCE", ""), 80);
  } else {
    Put(s, 695, Meta(r, "ISORCE", ""), 42);
    PutNumber(s, 737, height, 8);
    PutNumber(s, 745, width, 8);
    // Signed samples say so, or every reader would take them for unsigned.
    Put(s, 753, dataType == GDB_CHAN_32R ? "R  " : dataType == GDB_CHAN_16S ? "SI " : "INT", 3);
    Put(s, 756, bands == 1 ? "MONO" : bands == 3 ? "RGB" : "MULTI", 8);
    Put(s, 764, bands > 3 ? "MS" : "VIS", 8);
    PutNumber(s, 772, r->bitsPerPixel, 2);
    Put(s, 774, "R", 1);
  }
  const std::string geosys = r->georef.geosys;
  const bool utm = strncasecmp(geosys.c_str(), "UTM", 3) == 0, geographic = strncasecmp(geosys.c_str(), "LON", 3) == 0;
  size_t p = 775;
  // An image without corners gets a blank in version 2.1, because "N" there means northern UTM
  // corners and a reader would expect 60 more bytes.
  Put(s, p++, utm ? "U" : geographic ? "G" : version == 21 ? " " : "N", 1);
  if (utm || geographic) {
    Put(s, p, NITFCornerText(r, r->georef), 60);
    p += 60;
  }
  std::vector<std::string> comments;
  // Stops at the first gap: with ICOM1 and ICOM3 set, one comment is written. Nine is the most the
  // one-digit count can say.
  for (int k = 1; k <= 9; ++k) {
    const char* c = FetchAuxEntry(r->metadata, MkName("ICOM%d", k));
    if (!c) break;
    comments.push_back(c);
  }
  PutNumber(s, p++, static_cast<int64_t>(comments.size()), 1);
  for (const std::string& c : comments) {
    Put(s, p, c, 80);
    p += 80;
  }
  Put(s, p, r->IC, 2);
  p += 2;
  // NITFReadHeaders expects a rate after any code but NC, so each compressed code written here
  // needs its four characters.
  if (strcasecmp(r->IC, "C3") == 0) {
    Put(s, p, "00.0", 4);
    p += 4;
  }
  // The counterpart of the reader's rule: above nine bands, a 0 and then five digits.
  if (bands > 9) {
    Put(s, p++, "0", 1);
    PutNumber(s, p, bands, 5);
    p += 5;
  } else {
    PutNumber(s, p++, bands, 1);
  }
  // Each entry is 13 bytes and ends with a table count of 0, so no lookup table follows.
  for (int k = 1; k <= bands; ++k) {
    std::string rep = "  ";
    if (bands == 1 && version == 21) rep = "M ";
    if (bands == 3) rep = k == 1 ? "R " : k == 2 ? "G " : "B ";
    Put(s, p, rep, 2);
    Put(s, p + 2, Meta(r, bands == 1 ? "ISUBCAT01" : MkName("ISUBCAT0%d", k), ""), 6);
    Put(s, p + 8, "N", 1);
    Put(s, p + 9, "   ", 3);
    Put(s, p + 12, "0", 1);
    p += 13;
  }
  Put(s, p++, "0", 1);
  Put(s, p++, std::string(1, r->IMODE), 1);
  // A tiled file gives its grid in blocks of 1024, so 2048 by 3072 becomes 2 across and 3 down.
  // Otherwise the whole image is a single block.
  if (r->tiled) {
    PutNumber(s, p, width / 1024, 4);
    PutNumber(s, p + 4, height / 1024, 4);
    Put(s, p + 8, "1024", 4);
    Put(s, p + 12, "1024", 4);
  } else {
    Put(s, p, "0001", 4);
    Put(s, p + 4, "0001", 4);
    PutNumber(s, p + 8, width, 4);
    PutNumber(s, p + 12, height, 4);
  }
  p += 16;
  PutNumber(s, p, r->bitsPerPixel, 2);
  Put(s, p + 2, "001", 3);
  Put(s, p + 5, "000", 3);
  Put(s, p + 8, "0000000000", 10);
  Put(s, p + 18, "1.0 ", 4);
  Put(s, p + 22, "00000", 5);
  Put(s, p + 27, "00000", 5);
  // 2 + 3 + 3 + 10 + 4 + 5 + 5 bytes; the last two fields are zero lengths, meaning no
  // user-defined data and no extensions.
  p += 32;
  // The lengths are known once the last field is placed, so they are filled in now. One untiled,
  // uncompressed band without corners or comments ends at 843, which makes a subheader of 439
  // bytes.
  const int64_t lish = static_cast<int64_t>(p) - kHeaderLength;
  PutNumber(b, 342, static_cast<int64_t>(p) + li, 12);
  PutNumber(b, 363, lish, 6);
  PutNumber(b, 369, li, 10);
  const std::string all = b + s.substr(kHeaderLength, static_cast<size_t>(lish));
  if (DKWrite(handle, all.data(), 0, static_cast<int64_t>(all.size())) != static_cast<int64_t>(all.size()))
    IMPErrChar(IMPErrno(), IMP_ERROR, "fp", fp2filename(handle));
  // Set after the write has succeeded, so a failed write does not mark the header as done or move
  // the offsets in the record.
  r->headerWritten = true;
  r->subheaderOffset = kHeaderLength;
  r->dataOffset = static_cast<int64_t>(all.size());
  if (strcasecmp(r->IC, "NC") == 0 && (r->NBPR > 1 || r->NBPC > 1)) NITFBuildBlockTable(r);
  return static_cast<int64_t>(all.size());
}

namespace {

// Reports success as 1, unlike the segment slots below, which use 0. A write request is accepted
// and ignored. The caller's buffer needs 81 bytes.
int ChanDescSlot(FILE* handle, int mode, int, char* text) {
  return IMPTrapHere([&] {
    NITFFile* r = NITFKnown(handle);
    if (mode != 0 || !text) return;
    const size_t n = std::min<size_t>(r->title.size(), 80);
    std::memcpy(text, r->title.data(), n);
    text[n] = '\0';
  })
             ? 1
             : 0;
}

int SegDescSlot(FILE* handle, int mode, int, int segment, char* text) {
  return IMPTrapHere([&] {
    NITFFile* r = NITFKnown(handle);
    if (segment != 1 || !text) return;
    if (mode == 0) {
      const size_t n = std::min<size_t>(r->title.size(), 80);
      std::memcpy(text, r->title.data(), n);
      text[n] = '\0';
    } else {
      // At most 80 characters are looked at, so a full field needs no terminator. This changes the
      // record; NITFWriteHeader puts the title in the file.
      r->title.assign(text, strnlen(text, 80));
    }
  })
             ? 0
             : -1;
}

// Copies 256 bytes out. A write request changes nothing and still counts as success.
int LutSlot(FILE* handle, int mode, int, uint8_t* table) {
  return IMPTrapHere([&] {
    NITFFile* r = NITFKnown(handle);
    if (mode == 0 && table) std::memcpy(table, r->lut, 256);
  })
             ? 0
             : -1;
}

// Works like LutSlot, with three times 256 bytes.
int PctSlot(FILE* handle, int mode, int, uint8_t* table) {
  return IMPTrapHere([&] {
    NITFFile* r = NITFKnown(handle);
    if (mode == 0 && table) std::memcpy(table, r->pct, 768);
  })
             ? 0
             : -1;
}

StringList Keywords() {
  return AddStringToList(AddStringToList(AddStringToList(nullptr, "Version"), "Compression"), "TILED");
}
StringList KeywordValues(const char* keyword) {
  if (IMPSameName(keyword, "Version"))
    return AddStringToList(AddStringToList(AddStringToList(nullptr, "1.1"), "2.0"), "2.1");
  if (IMPSameName(keyword, "Compression")) return AddStringToList(AddStringToList(nullptr, "NONE"), "JPEG#");
  if (IMPSameName(keyword, "TILED")) return AddStringToList(AddStringToList(nullptr, "Y"), "N");
  return nullptr;
}
// "JPEG#" is answered here although Keywords does not list it; it appears as a value of
// Compression.
const char* KeywordDefault(const char* keyword) {
  if (IMPSameName(keyword, "Version")) return "2.0";
  if (IMPSameName(keyword, "Compression")) return "NONE";
  if (IMPSameName(keyword, "JPEG#")) return "75";
  if (IMPSameName(keyword, "TILED")) return "N";
  return nullptr;
}

}  // namespace

// Size, channel types and pixel access go straight to the raw engine, while opening, closing,
// georeferencing, segments and metadata pass through this driver first.
void NITFRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(NITF_FORMAT);
    if (!info) return;
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->ByteChanIO = RawByteChanIO;
    info->IntChanIO = RawIntChanIO;
    info->RealChanIO = RawRealChanIO;
    info->Hint = RawHint;
    info->Test = NITFTestOpen;
    info->Open = NITFOpen;
    info->Create = NITFCreate;
    info->Close = NITFClose;
    info->GeorefIO = NITFGeorefIO;
    info->ChanDescIO = ChanDescSlot;
    info->SegDescIO = SegDescSlot;
    info->SegNext = NITFSegNext;
    info->LutIO = LutSlot;
    info->PctIO = PctSlot;
    info->MetaDataIO = NITFMetaDataIO;
    info->GetOptionKeywords = Keywords;
    info->GetOptionKeywordValues = KeywordValues;
    info->GetOptionKeywordDefault = KeywordDefault;
    std::strcpy(info->ShortName, "NIT");
    std::strcpy(info->Extension, "NTF");
    info->Description = "Nat.'l Imagery Transmission Format (.ntf)";
  });
}
