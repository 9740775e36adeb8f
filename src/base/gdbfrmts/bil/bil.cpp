// The SpotView, BIL and BIP drivers: header keywords and layout, the bands described to the raw engine, creation,
// georeferencing from header or world file, ".clr" colour tables, and 32-bit integer windows moved by hand.
#include "base/gdbfrmts/bil/bil.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdbfrmts/common/besidefile.h"
#include "base/gdbfrmts/common/colourmaps.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// How the 32-bit samples of a 32R channel are stored.
enum SampleKind { kPlain = 0, kUnsigned32 = 1, kSigned32 = 2 };

// The state kept for one open handle from open to close. Records are linked through `next` into
// one of two lists, one for BIL and SpotView and one for BIP, and are looked up by handle. What
// cannot be written at once, such as a new placement, waits here until the file is closed.
struct BandFile {
  // The link of the list the record is in; it belongs to `gBilFiles` or `gBipFiles`, not to both.
  BandFile* next = nullptr;
  FILE* handle = nullptr;
  std::string headerPath;
  StringList header = nullptr;
  StringList projectionFile = nullptr;  // the SpotView ".rep" entries
  // Set when a placement was given for a file without a world file; `pending` means something only
  // while this is true. CloseBil then writes it to the header.
  bool georefPending = false;
  // Chosen at creation with the WORLD option: placements then go straight to a ".blw" file and
  // `georefPending` stays false.
  bool world = false;
  bool created = false;  // the header is ours and is rewritten whole
  // A created file is written under a reserved name beside its target
  // (with its header and side files named after that) until it is closed.
  std::string target;
  bool lossTold = false;  // the warning that 32-bit samples lost values
  ProjInfo_t pending{};
  // The kind is fixed at open from NBITS and PIXELTYPE. With kPlain the engine moves real samples
  // itself; the other kinds send them through IntegerChannelIO.
  SampleKind kind = kPlain;
  int dataType = 1;
  int lines = 0;
  // BIP georeferencing: the centre of the upper-left pixel and the pixel size.
  double ulxMap = 0, ulyMap = 0, xDim = 1, yDim = 1;
  // The record owns both lists, so a list handed to it must be released by its former owner first,
  // as OpenBil does with `headerOwner`.
  ~BandFile() {
    DestroyStringList(header);
    DestroyStringList(projectionFile);
  }
};

// Handles of both formats share this list because OpenBil and CloseBil serve both.
BandFile* gBilFiles = nullptr;  // BIL and SpotView
BandFile* gBipFiles = nullptr;

// A null or stale handle gives null without raising an error. A successful Promote leaves the
// record sought at the head of its list, which is why `*head` is the result; each lookup may
// therefore reorder the list.
BandFile* Find(const void* fp, BandFile** head) {
  return fp && IMPHandleValid(fp) && Promote(fp, head) ? *head : nullptr;
}
// As Find, but an unknown handle raises error 177 naming the argument `what`. Callers use the
// result without testing it, so they must run inside an error trap.
BandFile* Known(FILE* fp, BandFile** head, const char* what) {
  BandFile* r = Find(fp, head);
  if (!r) IMPErrChar(177, IMP_ERROR, what, "");
  return r;
}

using Text = std::unique_ptr<char, decltype(&std::free)>;

// The extension of a path's file name, "" when it has none.
std::string Extension(const std::string& path) {
  // A dot in a directory name does not count: "/data.v2/scene" has its last dot before its last
  // slash and so has no extension, while "/data.v2/scene.bil" gives "bil".
  const size_t slash = path.rfind('/'), dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return path.substr(dot + 1);
}
// IMPSetExtension hands back allocated text, which the temporary `Text` frees once the string has
// been copied from it.
std::string WithExtension(const std::string& path, const char* extension) {
  return Text(IMPSetExtension(path.c_str(), extension), std::free).get();
}
bool Exists(const std::string& path) { return DKCheck(path.c_str()) == 1; }
// Matches either text anywhere in the path, not just at its end, so the probes use it as a first
// sieve and then look for the companion files.
bool Contains(const char* path, const char* a, const char* b) { return std::strstr(path, a) || std::strstr(path, b); }

// The companion of a data file: the lower-case name beside "bil"/"bip",
// else the upper-case one.
std::string Companion(const std::string& data, const char* dataExtension, const char* lower, const char* upper) {
  // The comparison is exact: "scene.bil" leads to "scene.hdr", while "scene.BIL", or a name with
  // some other extension, leads to "scene.HDR".
  return WithExtension(data, Extension(data) == dataExtension ? lower : upper);
}

// Case is ignored and a null text matches nothing, so an absent keyword can be passed straight in.
// Prefixes are enough: "SIGNEDINT" begins with "SIGNED", but "UNSIGNEDINT" does not.
bool Begins(const char* text, const char* prefix) {
  return text && strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

// A whole integer entry; false when absent. A value that is not a number
// is refused rather than read as 0.
bool Integer(StringList header, const char* key, int64_t* out, const char* path) {
  // When the keyword is absent `*out` is left alone, so callers set their default first and may
  // ignore the result.
  const char* v = FetchAuxEntry(header, key);
  if (!v) return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old value would make a
  // good number look bad.
  errno = 0;
  const long long n = std::strtoll(v, &end, 10);
  while (end && std::isspace(static_cast<unsigned char>(*end))) ++end;
  // Refuses an entry with no digits, with text after the number such as "12abc", or with a number
  // beyond 64 bits.
  if (end == v || *end || errno)
    ReportDamaged("BIL", path, MkName(NLSLookup("@BILHeaderValue_TXT_NotNumber:its %s is not a whole number"), key));
  *out = n;
  return true;
}
// Unlike Integer, this does not refuse bad text: an absent entry or one that is not a number gives
// 0, so callers that must tell absence from zero look for the entry first.
double Real(StringList list, const char* key) {
  const char* v = FetchAuxEntry(list, key);
  return v ? std::atof(v) : 0.0;
}

// Error 177: what is wrong with the header, and the file.
[[noreturn]] void HeaderError(const char* what, const char* path) {
  // The word "filename" selects the plain form of the error, in which the path is the offending
  // value; other texts are printed as the reason before the path.
  if (std::strcmp(what, "filename") == 0)
    IMPErrChar(177, IMP_ERROR, what, path);
  else
    IMPError(177, IMP_ERROR, NLSLookup("@BILHeader_TXT_File_FLN_:%s: %s\n"), what, path);
  // Keeps the [[noreturn]] promise should an error call come back, since callers go on as if the
  // header were good.
  std::abort();
}

// The checked form of the layout keywords, passed from ReadLayout to DefineBands. The defaults are
// those of a header that gives just its rows and columns: one band of 8-bit samples, interleaved
// by line, with nothing to skip.
struct Layout {
  int64_t pixels = 0, lines = 0, bands = 1;
  int dataType = 1, size = 1, byteSwapped = 1, interleave = RAW_INTERLEAVE_LINE;
  SampleKind kind = kPlain;
  int64_t skip = 0;
};

// Reads the layout keywords; `bip` gives the BIP driver's messages and
// defaults.
Layout ReadLayout(StringList header, const char* path, bool bip) {
  Layout l;
  // Rows and columns are the two keywords without a default; a header lacking either is refused.
  if (!Integer(header, "NROWS", &l.lines, path)) HeaderError(bip ? "Header File No NROWS" : "filename", path);
  if (!Integer(header, "NCOLS", &l.pixels, path)) HeaderError(bip ? "Header File No NCOLS" : "filename", path);
  int64_t bits = 8;
  Integer(header, "NBITS", &bits, path);
  // Other depths are refused here, so the code below need tell apart 8, 16 and 32 alone. The BIP
  // driver also words 1 and 4 bits differently from a meaningless depth.
  if (bits != 8 && bits != 16 && bits != 32) {
    if (!bip) HeaderError("filename", path);
    HeaderError(bits == 1 || bits == 4 ? "Header File NBITS Not Supported" : "Header File NBITS Error", path);
  }
  Integer(header, "NBANDS", &l.bands, path);
  Integer(header, "SKIPBYTES", &l.skip, path);
  // The counts are read as 64-bit numbers and bounded here because DefineBands and the open
  // functions narrow them to int.
  if (l.lines < 1 || l.lines > INT32_MAX)
    ReportDamaged("BIL", path, MkName(NLSLookup("@BILLinesOf_NUM_:it gives %lld lines"), (long long)l.lines));
  if (l.pixels < 1 || l.pixels > INT32_MAX)
    ReportDamaged("BIL", path,
                  MkName(NLSLookup("@BILPixelsOf_NUM_:it gives %lld pixels per line"), (long long)l.pixels));
  if (l.bands < 1 || l.bands > 65535)
    ReportDamaged("BIL", path, MkName(NLSLookup("@BILBandsOf_NUM_:it gives %lld bands"), (long long)l.bands));
  if (l.skip < 0)
    ReportDamaged("BIL", path, MkName(NLSLookup("@BILSkipOf_NUM_:it skips %lld bytes"), (long long)l.skip));

  const char* type = FetchAuxEntry(header, "PIXELTYPE");
  // The three are all false when PIXELTYPE is absent or unknown, and the driver's own default then
  // applies.
  const bool isFloat = Begins(type, "FLOAT"), isSigned = Begins(type, "SIGNED"), isUnsigned = Begins(type, "UNSIGNED");
  if (bits == 8) {
    l.dataType = 1;
  } else if (bits == 16) {
    l.size = 2;
    // Type 2 is signed and type 3 unsigned. Without a usable PIXELTYPE a BIL file is taken as
    // signed and a BIP file as unsigned.
    l.dataType = isSigned || (!isUnsigned && !bip) ? 2 : 3;
  } else {
    l.size = 4;
    // All 32-bit samples are presented as type 4, real; `kind` records whether the stored bits are
    // really whole numbers. With no PIXELTYPE, BIL samples count as unsigned whole numbers and BIP
    // samples as reals.
    l.dataType = 4;
    if (isSigned)
      l.kind = kSigned32;
    else if (isUnsigned || (!isFloat && !bip))
      l.kind = kUnsigned32;
  }
  // Byte order has no meaning for single bytes, so BYTEORDER is not even checked for 8-bit files.
  if (l.size > 1) {
    const char* order = FetchAuxEntry(header, "BYTEORDER");
    if (order && !Begins(order, "I") && !Begins(order, "M")) HeaderError("Header File BYTEORDER Not Supported", path);
    // 1 stands for least significant byte first, which is "I" and also the default; "M" gives 0.
    l.byteSwapped = Begins(order, "M") ? 0 : 1;
  }
  const char* layout = FetchAuxEntry(header, "LAYOUT");
  if (!layout || Begins(layout, "BIL"))
    l.interleave = RAW_INTERLEAVE_LINE;
  else if (Begins(layout, "BIP"))
    l.interleave = RAW_INTERLEAVE_PIXEL;
  else if (Begins(layout, "BSQ"))
    l.interleave = RAW_INTERLEAVE_BAND;
  else
    HeaderError("Header File LAYOUT Not Supported", path);
  return l;
}

// Multiplies sizes taken from the header, none of them negative, and reports the file as damaged
// when the product does not fit 64 bits. Every offset in DefineBands goes through this or Add
// before it is used.
int64_t Mul(int64_t a, int64_t b, const char* path) {
  int64_t out;
  if (__builtin_mul_overflow(a, b, &out) || out < 0)
    ReportDamaged("BIL", path, NLSLookup("@BILImageTooLarge:its sizes give an image larger than any file"));
  return out;
}
int64_t Add(int64_t a, int64_t b, const char* path) {
  int64_t out;
  if (__builtin_add_overflow(a, b, &out) || out < 0)
    ReportDamaged("BIL", path, NLSLookup("@BILImageTooLarge:its sizes give an image larger than any file"));
  return out;
}

// Describes the bands to the engine. A file that is not new must hold
// every sample the header describes: a short file is refused at open, not
// read as zeros or past its end.
void DefineBands(FILE* fp, const Layout& l, StringList header, const char* path, bool checkSize) {
  // -1 marks TOTALROWBYTES as absent, so that a stated 0 is still checked against the size of a
  // row.
  int64_t recordSkip = 0, totalRowBytes = -1;
  Integer(header, "RECORDSKIPBYTES", &recordSkip, path);
  Integer(header, "TOTALROWBYTES", &totalRowBytes, path);
  if (recordSkip < 0)
    ReportDamaged("BIL", path,
                  MkName(NLSLookup("@BILRecordSkipOf_NUM_:it skips %lld bytes after rows"), (long long)recordSkip));
  const int64_t row = Mul(l.pixels, l.size, path);
  int64_t bandStep, pixelStep = l.size, lineStep;
  if (l.interleave == RAW_INTERLEAVE_LINE) {
    // Padding from RECORDSKIPBYTES follows each band's row, not each full line, so it is part of
    // the distance between bands.
    bandStep = Add(row, recordSkip, path);
    const int64_t minimum = Mul(l.bands, bandStep, path);
    if (totalRowBytes >= 0 && totalRowBytes < Mul(l.bands, row, path))
      ReportDamaged("BIL", path,
                    MkName(NLSLookup("@BILRowBytesOf_NUM_:its rows of %lld bytes cannot hold their samples"),
                           (long long)totalRowBytes));
    // A stated TOTALROWBYTES sets the distance between lines; otherwise lines follow each other
    // directly, padding included.
    lineStep = totalRowBytes >= 0 ? totalRowBytes : minimum;
  } else if (l.interleave == RAW_INTERLEAVE_PIXEL) {
    bandStep = l.size;
    pixelStep = Mul(l.bands, l.size, path);
    lineStep = Mul(l.bands, row, path);
  } else {
    bandStep = Mul(row, l.lines, path);
    lineStep = row;
  }
  // Where the last sample of the last band ends.
  const int64_t end = Add(Add(Add(l.skip, Mul(l.bands - 1, bandStep, path), path),
                              Add(Mul(l.lines - 1, lineStep, path), Mul(l.pixels - 1, pixelStep, path), path), path),
                          l.size, path);
  if (checkSize) {
    const int64_t have = DKSize(fp2filename(fp));
    // A negative size means the length is not known, and the check is then passed over.
    if (have >= 0 && have < end)
      ReportDamaged("BIL", path,
                    MkName(NLSLookup("@BILFileShort_NUM_NUM_:its header describes %lld bytes of image but the data "
                                     "file holds %lld"),
                           (long long)end, (long long)have));
  }
  if (RawDefine(fp, static_cast<int>(l.pixels), static_cast<int>(l.lines), static_cast<int>(l.bands), l.dataType,
                l.interleave, l.skip) != 0) {
    // The message is copied before the error is raised again, since raising it may overwrite the
    // text it comes from.
    const std::string why = IMPErrString() ? IMPErrString() : "";
    IMPError(IMPErrno(), IMP_ERROR, "%s", why.c_str());
  }
  // RawDefine is not told of row padding or byte order; this gives each channel its true start,
  // steps and order. It must come second, once the channels exist.
  for (int k = 1; k <= l.bands; ++k)
    RawSetChanInfo(fp, k, l.skip + (k - 1) * bandStep, pixelStep, lineStep, l.dataType, l.byteSwapped);
}

// SpotView and BIL share the open; the handle's format is the one whose
// probe takes the file, so that each is served by its own record.
bool HasProjectionFile(const std::string& data) {
  // The ".rep" file is what marks a BIL image as SpotView; both it and the header must be there.
  return Exists(Companion(data, "bil", "rep", "REP")) && Exists(Companion(data, "bil", "hdr", "HDR"));
}

// Opens the image whether it is named by its data file or its header. The header is read and
// checked before the data file is opened, so a bad one costs no handle. `created` is true only
// when CreateBil has just written the file, and then the length check is left out.
FILE* OpenBil(const char* path, const char* mode, bool created) {
  std::string data = path;
  const std::string extension = Extension(data);
  // A header's name is turned into its image's in the same case: "scene.hdr" opens "scene.bil" and
  // "scene.HDR" opens "scene.BIL".
  if (extension == "hdr") data = WithExtension(data, "bil");
  if (extension == "HDR") data = WithExtension(data, "BIL");
  const std::string headerPath = Companion(data, "bil", "hdr", "HDR");
  StringList header = BILReadHeader(headerPath.c_str());
  std::unique_ptr<char*, StringListFree> headerOwner(header);
  if (!header) HeaderError("filename", path);
  const Layout l = ReadLayout(header, path, false);

  FILE* fp = DKOpen(data.c_str(), HasProjectionFile(data) ? SPV_FORMAT : BIL_FORMAT, mode);
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", data.c_str());
  // From here to Keep an error must undo both the open and the record, which is the task of
  // `unwind`; steps that can raise belong between the two.
  OpenUnwind<BandFile> unwind(&gBilFiles, fp);
  BandFile* r = unwind.NewRecord();
  // Ownership passes to the record only now that there is one; an earlier error leaves the list to
  // `headerOwner`.
  r->header = headerOwner.release();
  r->headerPath = headerPath;
  // Null when there is no ".rep" file; HeaderProjection then looks for the projection entries in
  // the header itself.
  r->projectionFile = BILReadHeader(Companion(headerPath, "hdr", "rep", "REP").c_str());
  r->kind = l.kind;
  r->dataType = l.dataType;
  r->lines = static_cast<int>(l.lines);
  r->created = created;
  DefineBands(fp, l, r->header, path, !created);
  // BILSegCreate tests this flag before it writes a colour file.
  if (mode && std::strchr(mode, '+')) fpSETflag(fp, FPF_WRITE);
  SPVRegister();
  BILRegister();
  return unwind.Keep();
}

const char* kIllegalOption = "@IllegalFileCreation_OPT_:Illegal file creation option: %s.";

// Makes the image at full length under a reserved name, writes its header, then opens it through
// OpenBil like an existing file, so that the layout in use is the one a later reader will find.
FILE* CreateBil(const char* path, int pixels, int lines, int channels, int dataType, const char* options) {
  bool world = false;
  if (options && *options) {
    if (IMPSameName(options, "WORLD") || IMPSameName(options, "WORLD=Y"))
      world = true;
    else if (!IMPSameName(options, "WORLD=N"))
      IMPError(11, IMP_ERROR, NLSLookup(kIllegalOption), options);
  }
  if (pixels < 1) IMPErrInt(11, IMP_ERROR, "pixels", pixels, -1);
  if (lines < 1) IMPErrInt(11, IMP_ERROR, "lines", lines, -1);
  if (channels < 1 || channels > 65535) IMPErrInt(11, IMP_ERROR, "channels", channels, -1);
  if (dataType < 1 || dataType > 4) IMPErrInt(22, IMP_ERROR, "data_type", dataType, -1);
  // The case of the first letter of the given extension decides the new one: "A.TIF" becomes
  // "A.BIL", while "a.tif" and a bare "a" become "a.bil".
  const std::string extension = Extension(path);
  const std::string data =
      WithExtension(path, !extension.empty() && std::isupper(static_cast<unsigned char>(extension[0])) ? "BIL" : "bil");
  const int size = dataType == 1 ? 1 : dataType == 4 ? 4 : 2;
  const int64_t bytes = int64_t{pixels} * lines * channels * size;
  if (bytes / lines / channels / size != pixels) IMPErrInt(11, IMP_ERROR, "pixels", pixels, -1);
  // The image and its header are written beside the target and take its
  // place at close: a file of that name (an earlier export) stays whole
  // until the new one is.
  DKTempFile reserved(ReserveNameBeside(data).c_str());
  DKTempFile reservedHeader(Companion(reserved.name, "bil", "hdr", "HDR").c_str());
  // The file gets its whole length at once (sparse where never written),
  // so that every reader finds all the samples its header describes.
  FILE* out = DKOpen(reserved.name.c_str(), GDB_FORMAT_PLAIN_FILE, "w");
  if (!out) IMPErrChar(3, IMP_ERROR, "filename", data.c_str());
  const uint8_t zero = 0;
  // One zero byte at the last position gives the length: 100 by 50 pixels, 3 channels of 2 bytes
  // make 30000 bytes, so it goes to offset 29999.
  const bool written = DKWrite(out, &zero, bytes - 1, 1) == 1;
  // Close stands first in the test so that the file is closed even if the write failed, and a
  // failure seen only at close counts too.
  if (DKCloser(out).Close() != 0 || !written) IMPErrChar(3, IMP_ERROR, "filename", data.c_str());
  BILWriteHeader(reserved.name.c_str(), lines, pixels, dataType, channels, nullptr, nullptr);
  FILE* fp = OpenBil(reserved.name.c_str(), "r+", true);
  BandFile* r = Find(fp, &gBilFiles);
  // These are set before the reserved names are kept: CloseBil needs `target` to put the files in
  // place.
  r->world = world;
  r->target = data;
  // From here the files are CloseBil's to place or remove; an error before this point leaves both
  // to be deleted with their DKTempFile objects.
  reserved.kept = reservedHeader.kept = true;
  return fp;
}

// The side files a created file may have beside its image, each named
// after it.
const char* const kCreatedSides[] = {"hdr", "blw", "clr"};

// A created file's companion (header, world file, colour file) as the
// image's name gives it.
std::string CreatedSide(const std::string& data, const char* side) {
  return std::strcmp(side, "hdr") == 0 ? Companion(data, "bil", "hdr", "HDR") : WithExtension(data, side);
}

// Puts a created file and the side files written for it in place of the
// target's; the image goes last, and its handle takes the target's name.
void PlaceCreated(FILE* fp, const BandFile& f) {
  // A copy of the name is needed, since placing the image changes the name the handle gives.
  const std::string written = fp2filename(fp);
  for (const char* side : kCreatedSides)
    if (Exists(CreatedSide(written, side))) PutInPlace(CreatedSide(written, side), CreatedSide(f.target, side));
  PutInPlace(written, f.target, fp);
}

// The header lines of a placement: the centre of the upper-left pixel.
std::string GeorefLines(const ProjInfo_t& p) {
  // With 10-unit pixels and a corner at (500000, 4000000), ULXMAP is 500005 and ULYMAP 3999995.
  // `pixel_y` may be negative, so its size alone is used. HeaderProjection takes the half pixels
  // off again.
  return std::string(MkName("XDIM          %lf\nYDIM          %lf\n", p.pixel_x, std::fabs(p.pixel_y))) +
         MkName("ULXMAP        %lf\nULYMAP        %lf\n", p.ul_x + p.pixel_x / 2, p.ul_y - std::fabs(p.pixel_y) / 2);
}

void WriteText(const std::string& path, const std::string& text) {
  FILE* out = DKOpen(path.c_str(), GDB_FORMAT_PLAIN_FILE, "w");
  if (!out) IMPErrChar(3, IMP_ERROR, "filename", path.c_str());
  DKCloser closer(out);
  // Data may reach the disk only at close, so the result of Close counts as part of the write.
  if (DKFWrite(text.data(), 1, static_cast<int64_t>(text.size()), out) != static_cast<int64_t>(text.size()) ||
      closer.Close() != 0)
    IMPErrChar(3, IMP_ERROR, "filename", path.c_str());
}

// Replaces the georeferencing lines of a header another program wrote,
// keeping every other line as it stands.
void UpdateHeaderGeoref(const std::string& headerPath, const ProjInfo_t& p) {
  // The whole header is in memory before WriteText opens the same path for writing, which empties
  // it.
  std::unique_ptr<char*, StringListFree> lines(TextFileToStringList(headerPath.c_str()));
  std::string text;
  for (int i = 0; lines && lines.get()[i]; ++i) {
    const char* line = lines.get()[i];
    // The keyword runs to the first blank or tab. A line that starts with one has an empty keyword
    // and is kept, as are comment lines.
    const size_t n = std::strcspn(line, " \t");
    const std::string key(line, n);
    if (IMPSameName(key.c_str(), "XDIM") || IMPSameName(key.c_str(), "YDIM") || IMPSameName(key.c_str(), "ULXMAP") ||
        IMPSameName(key.c_str(), "ULYMAP"))
      continue;
    text += line;
    text += '\n';
  }
  WriteText(headerPath, text + GeorefLines(p));
}

// Writes whatever placement is pending, moves a created file to its target and drops the record.
// `unplaced` is declared before CloseRecord is called, so its destructor also runs when an error
// leaves the function.
void CloseBil(FILE* fp) {
  BandFile* r = Known(fp, &gBilFiles, "fp");
  // A created file that does not reach its target goes, with its side
  // files, once its handle is closed.
  struct Unplaced {
    std::string written;
    ~Unplaced() {
      // Empty for a file that was opened rather than created, or one already placed; nothing is
      // removed then.
      if (written.empty()) return;
      for (const char* side : kCreatedSides) std::remove(CreatedSide(written, side).c_str());
      std::remove(written.c_str());
    }
  } unplaced{r->target.empty() ? std::string() : std::string(fp2filename(fp))};
  CloseRecord(&gBilFiles, r, [&](BandFile& f) {
    // A header from another program has only its placement lines replaced, and is untouched if no
    // placement was given.
    if (f.georefPending && !f.created) UpdateHeaderGeoref(f.headerPath, f.pending);
    if (f.georefPending && f.created) {
      int pixels = 0, lines = 0, channels = 0;
      RawSizeInfo(fp, &pixels, &lines, &channels);
      // The value is copied into `kept` before the next calls, so that the header text does not
      // depend on how long the fetched pointer stays good.
      const char* noData = GDBFetchMetaDataEntry(fp, GDB_LAYERTYPE_IMAGE, 1, "NO_DATA_VALUE");
      const std::string kept = noData ? noData : "";
      BILWriteHeader(fp2filename(fp), lines, pixels, RawChanType(fp, 1), channels, noData ? kept.c_str() : nullptr,
                     &f.pending);
    }
    if (f.target.empty()) return;
    PlaceCreated(fp, f);
    // Reached only when every file is in place; an error in PlaceCreated skips it and the reserved
    // files are removed.
    unplaced.written.clear();
  });
}

// The georeferencing a header gives (no world file).
int HeaderProjection(const BandFile* r, ProjInfo_t* p) {
  // Start from plain pixel coordinates, which remain the answer when the header's placement is
  // missing or cannot be understood.
  Geosys2ProjInfo(p, "PIXEL", 0, 0, 1, 1);
  StringList h = r->header;
  // The four values are of use only together; if one is missing the image stays in pixel
  // coordinates.
  if (!FetchAuxEntry(h, "ULXMAP") || !FetchAuxEntry(h, "ULYMAP") || !FetchAuxEntry(h, "XDIM") ||
      !FetchAuxEntry(h, "YDIM"))
    return DecodeGeosys(p->geosys, p->geosys);
  const char* units = FetchAuxEntry(h, "MAPUNITS");
  const bool degrees = Begins(units, "DEG");
  // Units that DecodeGeosys does not recognise leave the placement out rather than guess at a
  // system.
  if (units && !degrees && DecodeGeosys(units, nullptr) == 0) return DecodeGeosys(p->geosys, p->geosys);
  const double xDim = Real(h, "XDIM"), yDim = Real(h, "YDIM");
  std::string text;
  if (units)
    text = degrees ? "LONG" : std::string(units).substr(0, 6);
  else
    text = xDim >= 0.01 ? "METER" : "LONG";
  StringList projection = r->projectionFile ? r->projectionFile : h;
  const char* id = FetchAuxEntry(projection, "PROJ_ID");
  const char* zone = FetchAuxEntry(projection, "PROJ_ZONE");
  if (id && *id) {
    // The first character of the value is skipped, whatever it is, and the name is compared from
    // the second. An entry of "UTM" in quotes with zone 11, and a spheroid of "WGS84" in quotes,
    // gives "UTM 11 E012".
    const char* name = id + 1;
    if (Begins(name, "UTM") || Begins(name, "Universal T"))
      text = MkName("UTM %d ", zone ? std::atoi(zone) : 0);
    else if (Begins(name, "State Plane"))
      text = MkName("SPCS %d ", zone ? std::atoi(zone) : 0);
  }
  const char* spheroid = FetchAuxEntry(projection, "SPHEROID_NAME");
  if (spheroid && *spheroid) {
    const char* name = spheroid + 1;
    if (Begins(name, "WGS84"))
      text += "E012";
    else if (std::strstr(name, "Clarke 1866"))
      text += "E000";
    else if (std::strstr(name, "GRS 1980"))
      text += "E008";
  }
  // The header gives the centre of the first pixel and ProjInfo_t its outer corner: ULXMAP 500005
  // with XDIM 10 gives 500000. The vertical size is negated because lines run downwards.
  Geosys2ProjInfo(p, text.c_str(), Real(h, "ULXMAP") - xDim / 2, Real(h, "ULYMAP") + yDim / 2, xDim, -yDim);
  return DecodeGeosys(p->geosys, p->geosys);
}

// With `func` 1 the placement goes to the world file at once or waits in the record for CloseBil;
// otherwise it is read.
int BilProjection(FILE* fp, int func, ProjInfo_t* p) {
  BandFile* r = Known(fp, &gBilFiles, "fp");
  if (func == 1) {
    if (r->world) {
      WriteESRIWorldFile(fp, p, "blw");
    } else {
      r->pending = *p;
      r->georefPending = true;
    }
    return DecodeGeosys(p->geosys, nullptr);
  }
  const std::string world = WithExtension(fp2filename(fp), "blw");
  // A world file beside the image takes precedence over whatever the header says.
  if (Exists(world)) return ReadESRIWorldFile(world.c_str(), p, fp);
  return HeaderProjection(r, p);
}

// Built from the handle's present name, so the colours of a created file lie beside its reserved
// name until PlaceCreated moves them.
std::string ColourFile(FILE* fp) { return WithExtension(fp2filename(fp), "clr"); }

void ReadColourFile(const std::string& path, uint8_t* table) {
  std::unique_ptr<char*, StringListFree> lines(TextFileToStringList(path.c_str()));
  // Entries the file does not mention stay black.
  std::memset(table, 0, 768);
  for (int i = 0; lines && lines.get()[i]; ++i) {
    const char* line = lines.get()[i];
    while (*line == ' ' || *line == '\t') ++line;
    if (!*line || *line == '!' || *line == '#') continue;
    // A line holds an index, then red, green and blue. "10 255 128 0" sets table[10] to 255,
    // table[266] to 128 and table[522] to 0, since the table keeps 256 reds, then the greens, then
    // the blues.
    long v[4];
    char* at = const_cast<char*>(line);
    int n = 0;
    for (; n < 4; ++n) {
      char* end = nullptr;
      v[n] = std::strtol(at, &end, 10);
      if (end == at) break;
      at = end;
    }
    // The first line that lacks four numbers ends the reading; entries before it are kept.
    if (n < 4) break;
    // Out-of-range numbers are moved to the nearest limit, so an index of 300 writes entry 255 and
    // cannot leave the table.
    const int index = static_cast<int>(std::clamp(v[0], 0L, 255L));
    for (int c = 0; c < 3; ++c) table[c * 256 + index] = static_cast<uint8_t>(std::clamp(v[c + 1], 0L, 255L));
  }
}

void WriteColourFile(const std::string& path, const uint8_t* table) {
  FILE* out = DKOpen(path.c_str(), GDB_FORMAT_PLAIN_FILE, "w");
  if (!out) IMPErrChar(3, IMP_ERROR, "filename", path.c_str());
  DKCloser closer(out);
  DKFPrintf(out, "#   Value      Red     Green    Blue\n");
  // A null table writes the heading alone. The file then exists, which is enough for BILSegNext to
  // report a colour table, and it reads back as all black.
  if (table)
    for (int i = 0; i < 256; ++i) DKFPrintf(out, "%7d%9d%9d%9d\n", i, table[i], table[256 + i], table[512 + i]);
  if (closer.Close() != 0) IMPErrChar(3, IMP_ERROR, "filename", path.c_str());
}

// BILRealChanIO serves both drivers and is given just the handle, so both lists are searched; a
// handle in neither is treated as plain.
SampleKind KindOf(FILE* fp) {
  if (BandFile* r = Find(fp, &gBilFiles)) return r->kind;
  if (BandFile* r = Find(fp, &gBipFiles)) return r->kind;
  return kPlain;
}

// ---- BIP ----

FILE* OpenBip(const char* path, const char* mode) {
  // Opens a BIP image by its data file's name only. The header list is freed on return, so
  // everything needed later is copied into the record.
  const std::string headerPath = Companion(path, "bip", "hdr", "HDR");
  std::unique_ptr<char*, StringListFree> header(BILReadHeader(headerPath.c_str()));
  if (!header) HeaderError("Header File No NROWS", path);
  const Layout l = ReadLayout(header.get(), path, true);
  FILE* fp = DKOpen(path, BIP_FORMAT, mode);
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", path);
  OpenUnwind<BandFile> unwind(&gBipFiles, fp);
  BandFile* r = unwind.NewRecord();
  r->headerPath = headerPath;
  r->kind = l.kind;
  r->dataType = l.dataType;
  r->lines = static_cast<int>(l.lines);
  StringList h = header.get();
  r->ulxMap = FetchAuxEntry(h, "ULXMAP") ? Real(h, "ULXMAP") : 0.0;
  // The default places the last line at 0: with 100 lines and pixels of size 1 the first line's
  // centre is at 99, and the image spans 99.5 down to -0.5.
  r->ulyMap = FetchAuxEntry(h, "ULYMAP") ? Real(h, "ULYMAP") : static_cast<double>(l.lines - 1);
  r->xDim = FetchAuxEntry(h, "XDIM") ? Real(h, "XDIM") : 1.0;
  r->yDim = FetchAuxEntry(h, "YDIM") ? Real(h, "YDIM") : 1.0;
  DefineBands(fp, l, h, path, true);
  BIPRegister();
  return unwind.Keep();
}

int BipProjection(FILE* fp, int func, ProjInfo_t* p) {
  BandFile* r = Known(fp, &gBipFiles, "fp");
  if (func == 1) return DecodeGeosys(p->geosys, nullptr);
  const std::string world = WithExtension(fp2filename(fp), "bpw");
  if (Exists(world)) return ReadESRIWorldFile(world.c_str(), p, fp);
  // The record keeps pixel centres, so half a pixel is taken off to reach the upper-left corner.
  Geosys2ProjInfo(p, "METER", r->ulxMap - r->xDim / 2, r->ulyMap + r->yDim / 2, r->xDim, -r->yDim);
  return DecodeGeosys(p->geosys, p->geosys);
}

// 32-bit integer samples move between the file and the float buffer
// here: the engine's real samples would make those whose bits look like
// not-a-number or infinity zeros. Windows are sampled as the engine
// samples them (the nearest sample to each buffer element's centre).
float IntegerValue(const uint8_t* p, bool leastFirst, SampleKind kind) {
  // The four bytes are assembled as an unsigned number first and reinterpreted as signed only if
  // the kind says so: all bits set is -1 signed and 4294967295 unsigned. A float holds 24
  // significant bits, so larger values may be rounded.
  const uint32_t bits = GetOrdered(p, 4, !leastFirst);
  if (kind == kSigned32) return static_cast<float>(static_cast<int32_t>(bits));
  return static_cast<float>(bits);
}
// The range of 32-bit whole numbers of a kind.
double Lowest(SampleKind kind) { return kind == kSigned32 ? -2147483648.0 : 0.0; }
double Highest(SampleKind kind) { return kind == kSigned32 ? 2147483647.0 : 4294967295.0; }

// The 32-bit whole number a value is stored as: its fraction cut, clipped
// to the range, 0 for what is not a number.
double Stored(float value, SampleKind kind) {
  // The test for not-a-number comes first because clamp cannot order such a value; infinities end
  // at the limits. For unsigned samples 2.7 is stored as 2 and -5 as 0.
  return std::isnan(value) ? 0.0 : std::clamp(std::trunc(static_cast<double>(value)), Lowest(kind), Highest(kind));
}

// Stores a value as a 32-bit whole number; false when that is not the
// value.
bool PutInteger(uint8_t* p, float value, bool leastFirst, SampleKind kind) {
  const double v = Stored(value, kind);
  // Stored has already brought the value into range, without which these conversions would be
  // undefined. Signed values pass through int32_t to keep their bit pattern.
  const uint32_t bits = kind == kSigned32 ? static_cast<uint32_t>(static_cast<int32_t>(v)) : static_cast<uint32_t>(v);
  PutOrdered(p, bits, 4, !leastFirst);
  // Not-a-number equals nothing, so it counts as a loss too.
  return v == static_cast<double>(value);
}

// Samples stored as whole numbers that were not what was written: said
// once per file, with the first of them, so that a real-valued image saved
// here is not taken for a copy.
void TellLoss(FILE* fp, SampleKind kind, float given) {
  BandFile* r = Find(fp, &gBilFiles);
  if (!r) r = Find(fp, &gBipFiles);
  // Called for each altered sample; after the first the flag ends it here.
  if (!r || r->lossTold) return;
  r->lossTold = true;
  IMPError(-1, IMP_WARNING,
           NLSLookup("@BIL32BitWhole_FLN_NUM_NUM_NUM_NUM_:`%s' holds its 32-bit samples as whole numbers from %.0f "
                     "to %.0f: fractions are cut and values outside that range clipped (%.9g is stored as %.0f).\n"),
           r->target.empty() ? fp2name(fp) : r->target.c_str(), Lowest(kind), Highest(kind), static_cast<double>(given),
           Stored(given, kind));
}

// Moves one channel's window a row at a time. `step` is the distance in floats between
// neighbouring buffer elements, which lets several channels share an interleaved buffer. The
// caller has checked the window and the channel number.
void IntegerChannelIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, float* first, int bufferWidth,
                      int bufferHeight, int step, int channel, SampleKind kind) {
  char name[256];
  int64_t start = 0, pixel = 0, line = 0;
  int leastFirst = 1;
  RawGetChanInfo(fp, channel, name, sizeof name, &start, &pixel, &line, &leastFirst);
  // Reads may shrink or enlarge the window, but a write must supply exactly one value per sample,
  // or some would be left unwritten.
  if (func == 1 && (bufferWidth != xSize || bufferHeight != ySize))
    IMPErrInt(11, IMP_ERROR, "bufferWidth", bufferWidth, -1);
  // From the first byte of the first sample to the last byte of the last. With 12 bytes between
  // pixels and 5 pixels that is 4 * 12 + 4 = 52, which takes in other bands' samples lying
  // between.
  const int64_t span = int64_t{xSize - 1} * pixel + 4;
  std::vector<uint8_t> row(static_cast<size_t>(span));
  for (int64_t j = 0; j < bufferHeight; ++j) {
    const int64_t y = yOffset + (2 * j + 1) * ySize / (2 * int64_t{bufferHeight});
    const int64_t at = start + y * line + int64_t{xOffset} * pixel;
    // Bytes past the end of a file being filled read as zeros.
    std::fill(row.begin(), row.end(), 0);
    // A write reads the row first when samples are not adjacent; otherwise the other bands' bytes
    // between them would be overwritten with zeros.
    if (func == 0 || pixel != 4) DKRead(fp, row.data(), at, span);
    float* out = first + j * bufferWidth * step;
    for (int64_t i = 0; i < bufferWidth; ++i) {
      const int64_t x = (2 * i + 1) * xSize / (2 * int64_t{bufferWidth});
      uint8_t* p = row.data() + x * pixel;
      if (func == 0)
        out[i * step] = IntegerValue(p, leastFirst != 0, kind);
      else if (!PutInteger(p, out[i * step], leastFirst != 0, kind))
        TellLoss(fp, kind, out[i * step]);
    }
    if (func == 1 && DKWrite(fp, row.data(), at, span) != span) IMPErrChar(3, IMP_ERROR, "fp", fp2filename(fp));
  }
}

}  // namespace

// Turns header lines into keyword entries. Null means the file could not be read, which the open
// functions treat as a missing header; the caller owns the list returned.
StringList BILReadHeader(const char* headerPath) {
  std::unique_ptr<char*, StringListFree> lines(TextFileToStringList(headerPath));
  if (!lines) return nullptr;
  std::unique_ptr<char*, StringListFree> owner(DuplicateStringList(nullptr));
  for (int i = 0; lines.get()[i]; ++i) {
    std::string line = lines.get()[i];
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    // Comment lines, and lines that start with a blank or tab, carry no entry.
    if (line.empty() || line[0] == ' ' || line[0] == '\t' || line[0] == '!' || line[0] == '#') continue;
    // "NROWS   512" splits into "NROWS" and "512"; a keyword standing alone gets an empty value.
    const size_t n = line.find_first_of(" \t");
    std::string key = line.substr(0, n);
    const size_t v = n == std::string::npos ? line.size() : line.find_first_not_of(" \t", n);
    const std::string value = v == std::string::npos ? "" : line.substr(v);
    // Stored under the name CloseBil fetches; BILWriteHeader turns it back into NODATA.
    if (IMPSameName(key.c_str(), "NODATA")) key = "NO_DATA_VALUE";
    // The list is released before the call and the result taken back, because adding an entry may
    // return a different list.
    owner.reset(AddAuxEntry(owner.release(), key.c_str(), value.c_str()));
  }
  return owner.release();
}

// Writes the whole header afresh, so it is used only for files made here. CreateBil calls it
// without placement, and CloseBil calls it again if one was set. The layout is by line with no
// padding, as CreateBil sized the file.
void BILWriteHeader(const char* dataPath, int lines, int pixels, int dataType, int channels, const char* noData,
                    const ProjInfo_t* projection) {
  const std::string headerPath = Companion(dataPath, "bil", "hdr", "HDR");
  const int bits = dataType == 1 ? 8 : dataType == 2 || dataType == 3 ? 16 : 32;
  // The engine writes least significant byte first; the sample type is
  // said for other readers, who take a 16-bit sample as unsigned without
  // it.
  std::string text = "BYTEORDER     I\nLAYOUT        BIL\n";
  text +=
      MkName("NROWS         %d\nNCOLS         %d\nNBANDS        %d\nNBITS         %d\n", lines, pixels, channels, bits);
  if (dataType == 2) text += "PIXELTYPE     SIGNEDINT\n";
  if (dataType == 3) text += "PIXELTYPE     UNSIGNEDINT\n";
  text += "SKIPBYTES     0\n";
  // Without a value the line is left out altogether, so a reader finds no such entry rather than
  // an empty one.
  if (noData) text += MkName("NODATA        %s\n", noData);
  if (projection) text += GeorefLines(*projection);
  WriteText(headerPath, text);
}

int SPVProbe(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->path) return 0;
  // The data file must be named, not the header, and its ".rep" and ".hdr" files must both exist.
  return Contains(probe->path, ".bil", ".BIL") && HasProjectionFile(probe->path) ? 1 : 0;
}

int BILProbe(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->path) return 0;
  const char* path = probe->path;
  if (!Contains(path, ".bil", ".BIL") && !Contains(path, ".hdr", ".HDR")) return 0;
  const std::string extension = Extension(path);
  // Either half of the pair may be given, and the other is sought in the same case. A mixed-case
  // extension such as "Bil" finds no partner and is turned down.
  const char* other = extension == "bil"   ? "hdr"
                      : extension == "BIL" ? "HDR"
                      : extension == "hdr" ? "bil"
                      : extension == "HDR" ? "BIL"
                                           : nullptr;
  return other && Exists(WithExtension(path, other)) ? 1 : 0;
}

int BIPProbe(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->path) return 0;
  return Contains(probe->path, ".bip", ".BIP") && Exists(Companion(probe->path, "bip", "hdr", "HDR")) ? 1 : 0;
}

// A null mode means read only. The trap turns an error raised inside OpenBil into a null result,
// so none passes on to the caller.
FILE* BILOpen(const char* path, const char* mode) {
  return IMPTrapValue<FILE*>(nullptr, [&] { return OpenBil(path, mode ? mode : "r", false); });
}

int BILClose(FILE* fp) {
  return IMPTrapHere([&] { CloseBil(fp); }) ? 0 : -1;
}

FILE* BILCreate(const char* path, int pixels, int lines, int channels, int dataType, const char* options) {
  return IMPTrapValue<FILE*>(nullptr, [&] { return CreateBil(path, pixels, lines, channels, dataType, options); });
}

char* BILDataSetName(const char* path) {
  if (!path) return nullptr;
  const std::string extension = Extension(path);
  // The returned text is allocated by IMPSetExtension and is the caller's to free.
  return IMPSetExtension(path,
                         !extension.empty() && std::islower(static_cast<unsigned char>(extension[0])) ? "bil" : "BIL");
}

int BILProjectionIO(FILE* fp, int func, ProjInfo_t* projection) {
  return IMPTrapValue<int>(0, [&] { return BilProjection(fp, func, projection); });
}

int BILSegNext(FILE* fp, int segmentType, int previous) {
  return IMPTrapValue<int>(-1, [&] {
    Known(fp, &gBilFiles, "file");
    // The one segment offered is number 1, a colour table, and only if the first channel is 8-bit
    // and the ".clr" file exists. A `previous` above 0 means it has already been given.
    return segmentType == GDB_SEG_PCT && previous <= 0 && RawChanType(fp, 1) == 1 && Exists(ColourFile(fp)) ? 1 : -1;
  });
}

// Returns 0 when the table was moved and -1 when there is no colour file or an error was raised.
int BILPctIO(FILE* fp, int func, int /*segment*/, uint8_t* table768) {
  return IMPTrapValue<int>(-1, [&] {
    Known(fp, &gBilFiles, "file");
    const std::string path = ColourFile(fp);
    if (func == 1) {
      WriteColourFile(path, table768);
      return 0;
    }
    if (!Exists(path)) return -1;
    ReadColourFile(path, table768);
    return 0;
  });
}

int BILSegCreate(FILE* fp, const char* /*name*/, const char* /*description*/, int segmentType) {
  return IMPTrapValue<int>(-1, [&] {
    Known(fp, &gBilFiles, "file");
    // Only colour tables can be made, and only on a handle opened for update.
    if (segmentType != GDB_SEG_PCT || !fpTestFlag(fp, FPF_WRITE)) return -1;
    // The empty file makes the segment exist at once; BILPctIO fills it later.
    WriteColourFile(ColourFile(fp), nullptr);
    return 1;
  });
}

int BILRealChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, float* buffer, int bufferWidth,
                  int bufferHeight, int listLength, const int* channels) {
  const SampleKind kind = KindOf(fp);
  // The engine handles plain files, and also calls with missing buffers or an unknown `func`, so
  // that it answers those in its own way.
  if (kind == kPlain || !buffer || !channels || listLength < 1 || (func != 0 && func != 1))
    return RawRealChanIO(fp, func, xOffset, yOffset, xSize, ySize, buffer, bufferWidth, bufferHeight, listLength,
                         channels);
  int pixels = 0, lines = 0, count = 0;
  RawSizeInfo(fp, &pixels, &lines, &count);
  // The offsets are compared with a difference rather than by adding the size, which could
  // overflow an int.
  if (xOffset < 0 || yOffset < 0 || xSize < 1 || ySize < 1 || xOffset > pixels - xSize || yOffset > lines - ySize ||
      bufferWidth < 1 || bufferHeight < 1)
    IMPErrInt(11, IMP_ERROR, "xSize", xSize, -1);
  // Channels go into the buffer interleaved: the j-th one listed starts at element j and advances
  // by `listLength`.
  for (int j = 0; j < listLength; ++j) {
    if (channels[j] < 1 || channels[j] > count) IMPErrInt(21, IMP_ERROR, "channel", channels[j], j + 1);
    if (RawChanType(fp, channels[j]) == 4)
      IntegerChannelIO(fp, func, xOffset, yOffset, xSize, ySize, buffer + j, bufferWidth, bufferHeight, listLength,
                       channels[j], kind);
    else
      RawChanIO_1(fp, func, func == 0 ? 4 : -4, xOffset, yOffset, xSize, ySize, buffer + j, bufferWidth, bufferHeight,
                  channels[j], listLength);
  }
  return 0;
}

StringList BILWorldKeywords() { return AddStringToList(nullptr, "WORLD"); }
StringList BILWorldValues(const char* keyword) {
  return IMPSameName(keyword, "WORLD") ? AddStringToList(AddStringToList(nullptr, "Y"), "N") : nullptr;
}
const char* BILWorldDefault(const char* keyword) { return IMPSameName(keyword, "WORLD") ? "N" : nullptr; }

FILE* BIPOpen(const char* path, const char* mode) {
  return IMPTrapValue<FILE*>(nullptr, [&] { return OpenBip(path, mode ? mode : "r"); });
}

// Unlike BIL, nothing waits to be written for a BIP file, so closing needs no step of its own.
int BIPClose(FILE* fp) { return CloseInTrap(&gBipFiles, fp); }

// Uses Find, not Known, so an unknown handle answers -1 without raising an error.
int BIPSegNext(FILE* fp, int segmentType, int previous) {
  BandFile* r = Find(fp, &gBipFiles);
  return r && segmentType == r->dataType && previous <= 0 ? 1 : -1;
}

int BIPProjectionIO(FILE* fp, int func, ProjInfo_t* projection) {
  return IMPTrapValue<int>(0, [&] { return BipProjection(fp, func, projection); });
}

namespace {

// Fills the entries SpotView and BIL have in common. Their handles live in the same record list,
// so these functions must stay the same for both; the callers add the probe and the names.
void FillBilSlots(GDBInfo_s* info) {
  info->SizeInfo = RawSizeInfo;
  info->ChanType = RawChanType;
  info->ByteChanIO = RawByteChanIO;
  info->IntChanIO = RawIntChanIO;
  // SpotView files are BIL files: their 32-bit samples are integers too.
  info->RealChanIO = BILRealChanIO;
  info->Hint = RawHint;
  info->GetChanInfo = RawGetChanInfo;
  info->MetaDataIO = RawMetaDataIO;
  info->Close = BILClose;
  info->Open = BILOpen;
  info->Create = BILCreate;
  info->DataSetName = BILDataSetName;
  info->ProjectionIO = BILProjectionIO;
  info->SegNext = BILSegNext;
  info->SegCreate = BILSegCreate;
  info->PctIO = BILPctIO;
  info->GetOptionKeywords = BILWorldKeywords;
  info->GetOptionKeywordValues = BILWorldValues;
  info->GetOptionKeywordDefault = BILWorldDefault;
  info->Caps.CanModifyOverlayOutput = 0;
}

}  // namespace

void SPVRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(SPV_FORMAT);
    // Without a record to fill there is nothing to do; the other two registrations do the same.
    if (!info) return;
    FillBilSlots(info);
    info->Test = SPVProbe;
    std::strcpy(info->ShortName, "SPV");
    std::strcpy(info->Extension, "HDR");
    info->Description = "SpotView 4.0";
  });
}

void BILRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(BIL_FORMAT);
    if (!info) return;
    FillBilSlots(info);
    info->Test = BILProbe;
    std::strcpy(info->ShortName, "BIL");
    info->Description = "Arc/Info BIL";
  });
}

// The Create, SegCreate and PctIO entries are not set here, so this driver offers neither new
// files nor colour tables.
void BIPRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(BIP_FORMAT);
    if (!info) return;
    info->Open = BIPOpen;
    info->Close = BIPClose;
    info->SegNext = BIPSegNext;
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->ByteChanIO = RawByteChanIO;
    info->IntChanIO = RawIntChanIO;
    // 32-bit integer samples (PIXELTYPE SIGNEDINT or UNSIGNEDINT) read as
    // their values, as in BIL files.
    info->RealChanIO = BILRealChanIO;
    info->GetChanInfo = RawGetChanInfo;
    info->Hint = RawHint;
    info->Test = BIPProbe;
    info->ProjectionIO = BIPProjectionIO;
    std::strcpy(info->ShortName, "BIP");
    info->Description = "Arc/Info BIP";
    info->Caps.CanModifyOverlayOutput = 0;
  });
}
