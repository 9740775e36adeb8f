// The ADRG driver: ISO 8211 records read into digests with the first record's field descriptions, fields and
// subfields looked up by record and tag, the image chosen by the number after the name, its tiles read through
// the tile map into three channels, the georeferencing from the general record, the list of images, and the
// registration.
#include "base/gdbfrmts/adrg/adrg.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/geosys.h"

// One subfield as the descriptive record lays it out: `width` bytes starting `offset` bytes into
// the field's text. ParseDescription adds up the widths to get the offsets, and DigestGetField
// cuts the text with them.
struct ADRGSubfield {
  std::string label;
  char format = 'A';
  int width = 0;
  int offset = 0;
};

struct ADRGFieldDesc {
  std::string tag, longName;
  std::vector<ADRGSubfield> subfields;
};

struct ADRGField {
  std::string tag;
  // Both in bytes, with `position` counted from the start of the file and not of the record.
  int64_t size = 0, position = 0;
};

struct ADRGRecord {
  // The text of the record's first field without its last byte, such as "GIN01"; lookups by key
  // compare against it.
  std::string name;
  // Set for a record whose leader gives length 0; reading stops after it.
  bool last = false;
  std::vector<ADRGField> fields;
};

// An index of an ISO 8211 file: field texts are not held but read again from the file at each
// lookup, so the file must stay open as long as the digest is in use.
struct ADRGDigest {
  // Borrowed: ADRGFreeDigest leaves it open, and whoever opened it closes it.
  FILE* fp = nullptr;
  std::string path;
  int64_t size = 0;
  std::vector<ADRGRecord> records;
  std::vector<ADRGFieldDesc> descriptions;
};

// One open image. It owns both files and both digests; `gen` describes the images, and `img` holds
// the pixels of the chosen one.
struct ADRGFileInfo {
  ADRGFileInfo* next = nullptr;
  FILE* handle = nullptr;
  FILE* gen = nullptr;
  FILE* img = nullptr;
  int width = 0, height = 0;
  int tileColumns = 0, tileRows = 0;
  int startSample = 0, startLine = 0, endSample = 0, endLine = 0;
  int image = 1;
  bool overview = false;
  std::string key;
  // Where the GEN file was found, set by ADRGOpenDigest; the image file is then opened below it.
  std::string cdDirectory;
  ADRGDigest* genDigest = nullptr;
  ADRGDigest* imgDigest = nullptr;
  // Tile numbers in row order, counted from 1; 0 marks a tile with no data.
  std::vector<int> tiles;
  int64_t imagePosition = 0, imageSize = 0;
};

namespace {

constexpr int kTile = 128;
// 128 * 128 = 16384 bytes, one channel of one tile.
constexpr int64_t kPlane = kTile * kTile;
constexpr int64_t kDirectoryLimit = 64512;
constexpr char kUnit = 31, kFieldEnd = 30;

ADRGFileInfo* gFiles = nullptr;

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

// The directory part of a path, without its last separator; "" for none.
std::string Directory(const std::string& path) {
  const size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? std::string() : path.substr(0, at);
}

// Serves ADRGClose and the unwinding of a failed open, so the digests and files may still be null
// here.
void Release(ADRGFileInfo* r) {
  ADRGFreeDigest(r->genDigest);
  ADRGFreeDigest(r->imgDigest);
  r->genDigest = r->imgDigest = nullptr;
  if (r->gen) DKClose(r->gen);
  if (r->img) DKClose(r->img);
  r->gen = r->img = nullptr;
}

struct Pending : FpRecordUnwind<ADRGFileInfo> {
  explicit Pending(const char* name) : FpRecordUnwind(&gFiles, name, ADRG_FORMAT, false, Release), r(record()) {}
  ADRGFileInfo* r;
};

ADRGFileInfo* Find(const void* fp) {
  return fp && IMPHandleValid(const_cast<void*>(fp)) && Promote(fp, &gFiles) ? gFiles : nullptr;
}

// Skips characters that are not digits yet counts them towards `count`: in "+4 30", two characters
// from index 1 give 4. It stops at the end of the text.
int Digits(const char* text, int from, int count) {
  int value = 0;
  for (int i = from; i < from + count && text[i]; ++i)
    if (std::isdigit(static_cast<unsigned char>(text[i]))) value = value * 10 + (text[i] - '0');
  return value;
}

// Degrees of a text "sDDMMSS.ss" (a latitude, 2 digits of degrees) or
// "sDDDMMSS.ss" (a longitude, 3).
double Angle(const char* text, int degreeDigits) {
  // Needs the sign, the degrees and two digits of minutes; a shorter text, such as "" for a
  // missing subfield, gives 0.
  if (!text || std::strlen(text) < static_cast<size_t>(degreeDigits + 3)) return 0;
  // "+423015.00" with 2 digits of degrees gives 42 + 30 / 60 + 15 / 3600 = 42.504167. The sign is
  // applied to the sum, so "-003000.00" becomes -0.5.
  const double value = Digits(text, 1, degreeDigits) + Digits(text, 1 + degreeDigits, 2) / 60.0 +
                       std::atof(text + 3 + degreeDigits) / 3600;
  return text[0] == '-' ? -value : value;
}

const ADRGFieldDesc* Description(const ADRGDigest* d, const char* tag) {
  for (const ADRGFieldDesc& f : d->descriptions)
    if (f.tag == tag) return &f;
  return nullptr;
}

// Compares only as many letters as the key has, ignoring case, so "GIN" fits "GIN01". An
// occurrence of 0 or less takes the first match; 2 takes the second.
const ADRGRecord* RecordByKey(const ADRGDigest* d, const char* key, int occurrence) {
  const size_t n = std::strlen(key);
  int seen = 0;
  for (const ADRGRecord& r : d->records)
    if (strncasecmp(r.name.c_str(), key, n) == 0 && (occurrence <= 0 || ++seen == occurrence)) return &r;
  return nullptr;
}

const ADRGField* FieldOf(const ADRGRecord* r, const char* tag) {
  if (!r) return nullptr;
  for (const ADRGField& f : r->fields)
    if (f.tag == tag) return &f;
  return nullptr;
}

// A short read shortens the text and a failed one empties it, so callers must look at the size.
// The field's terminator, if the size counts it, is still there.
std::string ReadField(const ADRGDigest* d, const ADRGField& f) {
  std::string text(static_cast<size_t>(std::max<int64_t>(f.size, 0)), '\0');
  const int64_t got = DKRead(d->fp, text.data(), f.position, f.size);
  text.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
  return text;
}

// DigestGetField's result lives in a shared buffer, so it is copied here before the next lookup
// overwrites it; a missing field becomes "".
std::string Subfield(ADRGDigest* d, const char* label, const char* tag, const char* key) {
  const char* text = DigestGetField(d, label, tag, key, 0);
  return text ? text : "";
}

int IntSubfield(ADRGDigest* d, const char* label, const char* tag, const char* key) {
  return std::atoi(Subfield(d, label, tag, key).c_str());
}

// Runs inside ADRGOpen's trap. The order matters: opening the GEN file sets the directory, its SPR
// field gives the raster size and the image file's name, and only then can the image file be
// opened and the raster defined.
FILE* OpenImage(const char* path) {
  DebugOver(0, "ADRG open '%s'\n", path);
  std::vector<char> name(path, path + std::strlen(path) + 1);
  const int number = ADRGImageNumber(name.data());
  Pending pending(path);
  ADRGFileInfo* r = pending.r;
  char* full = nullptr;
  r->gen = ADRGOpenDigest(name.data(), r, 0, &full);
  const std::string genPath = full ? full : name.data();
  std::free(full);
  r->genDigest = ADRGReadDigest(r->gen, genPath.c_str());
  if (GetDebugMode() >= 1) ADRGPrintDigest(r->genDigest);
  if (number < 0) IMPError(34, IMP_ERROR, NLSLookup("@ThereNo_NUM_Image:There is no %d image"), number);
  // A number from 1 picks a GIN record by name and 0 picks the overview, "OVV01"; number 2 becomes
  // the key "GIN02".
  if (number >= 1) {
    const int count = ADRGCountRecords(r->genDigest, "GIN");
    if (count < number)
      IMPError(34, IMP_ERROR,
               NLSLookup("@UserRequested_NUM_ImageOnly_NUM_Exist:User requested %d image.  Only %d exist"), number,
               count);
    char key[16];
    std::snprintf(key, sizeof key, "GIN%2.2d", number);
    r->key = key;
    DebugOver(0, "Selecting '%s' image\n", key);
  } else {
    DebugOver(0, "Selecting overview image\n");
    r->key = "OVV01";
    r->overview = true;
  }
  r->image = number;
  const char* key = r->key.c_str();
  if (const char* spr = DigestGetField(r->genDigest, nullptr, "SPR", key, 0)) DebugOver(0, "SPR info is '%s'\n", spr);
  r->tileColumns = IntSubfield(r->genDigest, "NFC", "SPR", key);
  r->tileRows = IntSubfield(r->genDigest, "NFL", "SPR", key);
  r->startSample = IntSubfield(r->genDigest, "NLS", "SPR", key);
  r->startLine = IntSubfield(r->genDigest, "NUL", "SPR", key);
  r->endSample = IntSubfield(r->genDigest, "NUS", "SPR", key);
  r->endLine = IntSubfield(r->genDigest, "NLL", "SPR", key);
  // The scan parameters name the first and the last sample and line.
  r->width = std::abs(r->endSample - r->startSample) + 1;
  r->height = std::abs(r->endLine - r->startLine) + 1;
  DebugOver(0, "Image xBlock=%d, yBlock=%d, xStart = %d, yStart = %d\n", r->tileColumns, r->tileRows, r->startSample,
            r->startLine);
  DebugOver(0, "Image xMax = %d, yMax = %d, xSize = %d, ySize = %d\n", r->endSample, r->endLine, r->width, r->height);
  // A missing subfield reads as 0 and is refused here. The 64-bit product cannot overflow, and the
  // limit bounds the table allocated below.
  if (r->tileColumns < 1 || r->tileRows < 1 || int64_t{r->tileColumns} * r->tileRows > 1000000)
    IMPError(34, IMP_ERROR, NLSLookup("@ErrParsing_EXP_SubFields:Error parsing %s subfields"), "SPR");
  const size_t tiles = static_cast<size_t>(r->tileColumns) * static_cast<size_t>(r->tileRows);
  r->tiles.assign(tiles, 0);
  // The map holds five characters per tile: "0000100000" gives tile 1, then a missing one. Tiles
  // past the end of the text keep the 0 set above.
  if (const char* map = DigestGetField(r->genDigest, nullptr, "TIM", key, 0)) {
    const size_t length = std::strlen(map);
    for (size_t i = 0; i < tiles && 5 * i < length; ++i) r->tiles[i] = ScanInt(map + 5 * i, 5);
  } else {
    for (size_t i = 0; i < tiles; ++i) r->tiles[i] = static_cast<int>(i) + 1;
  }
  const std::string tif = Subfield(r->genDigest, "TIF", "SPR", key);
  if (tif.empty() || tif[0] != 'N') DebugOver(0, "<Some tiles missing according to TIF field of SPR>\n");
  std::string bad = Subfield(r->genDigest, "BAD", "SPR", key);
  while (!bad.empty() && bad.back() == ' ') bad.pop_back();
  char* imgPath = nullptr;
  // The 1 makes the path relative to cdDirectory, which the first ADRGOpenDigest call has set.
  r->img = ADRGOpenDigest(bad.c_str(), r, 1, &imgPath);
  const std::string imgName = imgPath ? imgPath : bad;
  std::free(imgPath);
  r->imgDigest = ADRGReadDigest(r->img, imgName.c_str());
  ADRGFindField(r->imgDigest, "SCN", "IMG01", &r->imagePosition, &r->imageSize);
  DebugOver(0, "Image at %lld and is %lld in size\n", static_cast<long long>(r->imagePosition),
            static_cast<long long>(r->imageSize));
  FILE* fp = r->handle;
  if (RawDefine(fp, r->width, r->height, 3, 1, RAW_INTERLEAVE_PIXEL, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  // Each channel registers the same reader and passes its own number, which comes back as
  // `channel` in ADRGReadTile.
  for (int c = 1; c <= 3; ++c) FCNSetTileInfo(fp, c, 1, 0, kTile, kTile, ADRGReadTile, nullptr, c);
  return pending.Keep();
}

// The field descriptions of a descriptive record's field text.
void ParseDescription(const std::string& tag, const std::string& text, ADRGDigest* d) {
  // What precedes the "&" is skipped; after it come the long name, the labels and the formats,
  // separated by unit terminators.
  const size_t amp = text.find('&');
  if (amp == std::string::npos) {
    DebugOver(0, "Bad parsing in %s, ignored\n", tag.c_str());
    return;
  }
  const size_t unit1 = text.find(kUnit, amp);
  if (unit1 == std::string::npos) {
    DebugOver(0, "Bad parsing in %s, ignored\n", tag.c_str());
    return;
  }
  ADRGFieldDesc desc;
  desc.tag = tag;
  desc.longName = text.substr(amp + 1, unit1 - amp - 1);
  DebugOver(1, "Got long name `%s`\n", desc.longName.c_str());
  const size_t unit2 = text.find(kUnit, unit1 + 1);
  const std::string labels = text.substr(unit1 + 1, unit2 == std::string::npos ? std::string::npos : unit2 - unit1 - 1);
  // When no field terminator follows, npos - unit2 - 1 is still a huge count, so substr takes the
  // rest of the text.
  std::string formats =
      unit2 == std::string::npos ? std::string() : text.substr(unit2 + 1, text.find(kFieldEnd, unit2) - unit2 - 1);
  std::vector<std::string> names;
  for (size_t from = 0;;) {
    const size_t bang = labels.find('!', from);
    std::string label = labels.substr(from, bang == std::string::npos ? std::string::npos : bang - from);
    if (!label.empty() && label[0] == '*') label.erase(0, 1);
    names.push_back(label);
    if (bang == std::string::npos) break;
    from = bang + 1;
  }
  // Text without a second unit terminator has empty formats and ends here too, as an error rather
  // than a skipped field.
  if (formats.empty() || formats[0] != '(')
    IMPError(34, IMP_ERROR, NLSLookup("@ErrParsing_EXP_SubFields:Error parsing %s subfields"), tag.c_str());
  size_t next = 0;
  int offset = 0;
  // Walks formats such as "(A(3),2I(2))": with the labels "X!Y!Z" that gives X at offset 0 with
  // width 3, then Y at 3 and Z at 5, each of width 2. Brackets, commas and other characters
  // between formats are stepped over.
  for (size_t i = 1; i < formats.size();) {
    int count = 1;
    if (std::isdigit(static_cast<unsigned char>(formats[i]))) {
      count = formats[i] - '0';
      ++i;
      if (count > 1) DebugOver(2, "Found multi-spec\n");
    }
    if (i >= formats.size() || !std::isalpha(static_cast<unsigned char>(formats[i]))) {
      ++i;
      continue;
    }
    const char kind = formats[i++];
    int width = 0;
    if (i < formats.size() && formats[i] == '(') {
      width = std::atoi(formats.c_str() + i + 1);
      const size_t close = formats.find(')', i);
      i = close == std::string::npos ? formats.size() : close + 1;
    }
    for (int k = 0; k < count; ++k) {
      // More formats than labels is an error; labels left over get no subfield.
      if (next >= names.size())
        IMPError(34, IMP_ERROR, NLSLookup("@ErrParsing_EXP_SubFields:Error parsing %s subfields"), tag.c_str());
      desc.subfields.push_back({names[next++], kind, width, offset});
      offset += width;
    }
  }
  d->descriptions.push_back(std::move(desc));
}

}  // namespace

// Cuts the name at the separator and returns the number: "X.GEN;1/2" becomes "X.GEN;1" and 2.
// Without a separator right after the GEN name the text stays whole and the answer is 1.
int ADRGImageNumber(char* name) {
  if (!name) return 1;
  // The number follows the GEN file's name after a "/" or a "\"; a "/"
  // elsewhere is a directory of the path.
  char* gen = nullptr;
  for (char* at = strcasestr(name, ".gen"); at; at = strcasestr(at + 1, ".gen")) gen = at;
  if (!gen) return 1;
  char* cut = gen + 4;
  if (*cut == ';')
    for (++cut; std::isdigit(static_cast<unsigned char>(*cut));) ++cut;
  if (*cut != '/' && *cut != '\\') return 1;
  const char* after = cut + 1;
  while (*after == ' ') ++after;
  const int number = std::isdigit(static_cast<unsigned char>(*after)) ? std::atoi(after) : 1;
  *cut = '\0';
  return number;
}

// Returns an open file that the caller must close. With `fullPath` it also hands back the path
// found, allocated by strdup for the caller to free. A failure raises an error instead of
// returning null.
FILE* ADRGOpenDigest(const char* path, ADRGFileInfo* state, int relative, char** fullPath) {
  if (!path) IMPError(4, IMP_ERROR, "%s", NLSLookup("@CouldNotOpenNullFile:Could not open null file\n"));
  DebugOver(0, "ADRG open '%s'\n", path);
  std::string name;
  if (state && !state->cdDirectory.empty() && relative) {
    std::vector<char> buffer(351, '\0');
    std::snprintf(buffer.data(), buffer.size(), "%s/%s", state->cdDirectory.c_str(), path);
    CDPathExpand(buffer.data(), 350);
    name = buffer.data();
    if (!Exists(name)) IMPError(4, IMP_ERROR, NLSLookup("@CouldNotOpen_EXP_:Could not open '%s'\n"), name.c_str());
  } else {
    char* merged = IMPMergeRelativePath(nullptr, path);
    name = merged ? merged : path;
    std::free(merged);
    if (!Exists(name)) {
      // A CD's files may be named in another case or with versions: the
      // token before the last directory lets the expansion find them.
      const std::string directory = Directory(name);
      if (directory.empty())
        IMPError(3, IMP_ERROR, NLSLookup("@CDpathParseFailedOn_FLN_:CD path parse failed on %s\n"), path);
      const std::string parent = Directory(directory);
      name = parent + "/%CD%/" + directory.substr(parent.size() + (parent.empty() ? 0 : 1)) + "/" +
             name.substr(directory.size() + 1);
      // Taken before the expansion, so it keeps the token: "/cd/DISC/X.GEN" leaves "/cd/%CD%/DISC"
      // here, and the image file's path is expanded in its turn.
      if (state) state->cdDirectory = Directory(name);
      std::vector<char> buffer(name.begin(), name.end());
      // CDPathExpand works in place and is told it has 350 characters, so the buffer is padded
      // even when the path is short.
      buffer.resize(std::max<size_t>(buffer.size() + 1, 351), '\0');
      CDPathExpand(buffer.data(), 350);
      name = buffer.data();
      if (!Exists(name))
        IMPError(3, IMP_ERROR, NLSLookup("@DigestFileOpenFailedOn_EXP_:Digest File Open failed on %s"), path);
    } else if (state) {
      state->cdDirectory = Directory(name);
    }
  }
  FILE* fp = DKOpen(name.c_str(), ADRG_FORMAT, "r");
  if (!fp) IMPError(4, IMP_ERROR, NLSLookup("@CouldNotOpen_EXP_:Could not open '%s'\n"), name.c_str());
  if (fullPath) *fullPath = strdup(name.c_str());
  return fp;
}

ADRGDigest* ADRGReadDigest(FILE* fp, const char* path) {
  auto* d = new ADRGDigest;
  // Frees a half-read digest when an error leaves the function; it is disarmed just before the
  // return.
  struct Guard {
    ADRGDigest* d;
    ~Guard() {
      if (d) ADRGFreeDigest(d);
    }
  } guard{d};
  d->fp = fp;
  d->path = path ? path : "";
  d->size = DKSize(d->path.c_str());
  // A size that cannot be had counts as 0: the loop does not run and the digest comes back without
  // records.
  if (d->size < 0) d->size = 0;
  int64_t position = 0;
  bool first = true;
  while (position < d->size) {
    char leader[25] = {};
    const int64_t got = DKRead(fp, leader, position, 24);
    // Only the first leader is checked for "L" at 6 and "06" at 10, the same test that
    // ADRGDBTestOpen makes. A short read on a later record just ends the loop.
    if (first && (got < 24 || leader[6] != 'L' || leader[10] != '0' || leader[11] != '6'))
      IMPError(34, IMP_ERROR, "%s", NLSLookup("@CantFindMagicNumForADRG:Can't find magic number for ADRG"));
    if (got < 24) break;
    // The leader's decimal fields: the record length at 0, the base of the data at 12, and at 20
    // to 23 the widths by which a directory entry is cut.
    const int64_t length = ScanInt(leader, 5), base = ScanInt(leader + 12, 5);
    const int sizeLength = leader[20] - '0', sizePosition = leader[21] - '0', sizeTag = ScanInt(leader + 22, 2);
    ADRGRecord record;
    DebugOver(1, "Creating new record\n");
    DebugOver(1, "Read %lld %lld %d %d %d %d\n", static_cast<long long>(length), static_cast<long long>(base),
              sizeLength, sizePosition, sizeTag, static_cast<int>(d->records.size()));
    // A record of length 0 is still read when its base is usable, but it has to be the last one,
    // since `position` could not move on.
    if (length == 0) {
      DebugOver(0, "Found zero size record, stopping search\n");
      record.last = true;
    }
    if (base < 25) {
      if (record.last) break;
      IMPError(34, IMP_ERROR, NLSLookup("@SizeOfRec_NUM_Appears_NUM_:Size of record %d appears to be %d\n"),
               static_cast<int>(d->records.size()), static_cast<int>(base - 24));
    }
    // With widths 4, 5 and 3 an entry takes 12 characters; a base of 61 leaves 61 - 24 = 37, which
    // is three entries and the terminator.
    const int entry = sizeLength + sizePosition + sizeTag;
    // A directory longer than the buffer it was always read into is not
    // an ADRG record.
    if (base - 24 > kDirectoryLimit || entry <= 0 || sizeLength <= 0 || sizePosition <= 0 || sizeTag <= 0)
      IMPError(34, IMP_ERROR, NLSLookup("@SizeOfRec_NUM_Appears_NUM_:Size of record %d appears to be %d\n"),
               static_cast<int>(d->records.size()), static_cast<int>(base - 24));
    std::string directory(static_cast<size_t>(base - 24), '\0');
    directory.resize(static_cast<size_t>(std::max<int64_t>(DKRead(fp, directory.data(), position + 24, base - 24), 0)));
    for (size_t at = 0; at + static_cast<size_t>(entry) <= directory.size() && directory[at] != kFieldEnd;
         at += static_cast<size_t>(entry)) {
      ADRGField field;
      field.tag = directory.substr(at, static_cast<size_t>(sizeTag));
      field.size = ScanInt(directory.c_str() + at + sizeTag, sizeLength);
      // Stored positions count from the record's data area: a record at 1000 with base 61 and an
      // entry position of 6 gives 1067.
      field.position = position + base + ScanInt(directory.c_str() + at + sizeTag + sizeLength, sizePosition);
      DebugOver(1, "Creating New Field\n");
      DebugOver(1, "Read '%s' %lld %lld\n", field.tag.c_str(), static_cast<long long>(field.size),
                static_cast<long long>(field.position));
      record.fields.push_back(field);
    }
    if (!record.fields.empty()) {
      std::string text = ReadField(d, record.fields[0]);
      // Drops the trailing terminator; ADRGFindField compares names exactly and would not match
      // with it.
      if (!text.empty()) text.pop_back();
      record.name = text;
    }
    DebugOver(0, "Record name '%s'\n +new pos %lld\n\n", record.name.c_str(),
              static_cast<long long>(position + length));
    d->records.push_back(std::move(record));
    // Comes after the push because ADRGParseDDR reads the descriptions from records.front(). The
    // `last` test below likewise uses the stored record, as `record` has been moved from.
    if (first) ADRGParseDDR(d);
    first = false;
    if (d->records.back().last) break;
    position += length;
  }
  guard.d = nullptr;
  return d;
}

void ADRGParseDDR(ADRGDigest* d) {
  if (!d || d->records.empty()) return;
  d->descriptions.clear();
  for (const ADRGField& f : d->records.front().fields) {
    if (f.size >= 350) {
      DebugOver(0, "Field too large %s, ignored\n", f.tag.c_str());
      continue;
    }
    // Tags that do not start with a capital, such as "001", are passed over, so DigestGetField can
    // return their whole text but no subfield of theirs.
    if (f.tag.empty() || !std::isupper(static_cast<unsigned char>(f.tag[0]))) {
      DebugOver(0, "Suspect field %s is not subfield desc\n", f.tag.c_str());
      continue;
    }
    ParseDescription(f.tag, ReadField(d, f), d);
  }
}

void ADRGFreeDigest(ADRGDigest* digest) { delete digest; }

// The result points into one static buffer and lasts only until the next lookup in whichever
// digest, so copy it to keep it. It is null when the record, the field or the label is missing.
const char* DigestGetField(ADRGDigest* d, const char* subfield, const char* tag, const char* key, int occurrence) {
  static std::string text;
  if (!d || !tag || !key) return nullptr;
  const ADRGRecord* record = RecordByKey(d, key, occurrence);
  // For "GIN02" with no record of that name, this takes the second record that starts with "GIN".
  if (!record && strncasecmp(key, "GIN", 3) == 0 && std::strlen(key) > 3)
    record = RecordByKey(d, "GIN", std::atoi(key + 3));
  const ADRGField* field = FieldOf(record, tag);
  if (!field) return nullptr;
  text = ReadField(d, *field);
  if (!subfield) {
    return text.c_str();
  }
  const ADRGFieldDesc* desc = Description(d, tag);
  if (!desc) return nullptr;
  for (const ADRGSubfield& s : desc->subfields)
    if (s.label == subfield) {
      // With offset 3 and width 2 the text must hold 5 characters; less is an error, not a partial
      // value.
      if (static_cast<int64_t>(text.size()) < s.offset + s.width)
        IMPError(34, IMP_ERROR,
                 NLSLookup("@DigestGetFieldTooShort_EXP_EXP_EXP_:DigestGetField field too short %s %s %s"), key, tag,
                 subfield);
      text = text.substr(static_cast<size_t>(s.offset), static_cast<size_t>(s.width));
      return text.c_str();
    }
  return nullptr;
}

void ADRGFindField(const ADRGDigest* d, const char* tag, const char* name, int64_t* position, int64_t* size) {
  *position = *size = -1;
  if (!d) return;
  for (const ADRGRecord& r : d->records)
    if (r.name == name)
      if (const ADRGField* f = FieldOf(&r, tag)) {
        *position = f->position;
        *size = f->size;
        return;
      }
}

int ADRGCountRecords(const ADRGDigest* d, const char* prefix) {
  int count = 0;
  const size_t n = std::strlen(prefix);
  if (d)
    for (const ADRGRecord& r : d->records) count += strncasecmp(r.name.c_str(), prefix, n) == 0;
  return count;
}

void ADRGPrintDigest(const ADRGDigest* d) {
  if (!d) return;
  Debug("=== Start digest print ===\n");
  Debug("Fp = %p, size = %lld, numRecord = %d\n", static_cast<void*>(d->fp), static_cast<long long>(d->size),
        static_cast<int>(d->records.size()));
  for (const ADRGRecord& r : d->records) {
    Debug("--Name '%s' fields %d\n", r.name.c_str(), static_cast<int>(r.fields.size()));
    for (const ADRGField& f : r.fields) {
      Debug("----Name '%s' pos %lld size %lld\n", f.tag.c_str(), static_cast<long long>(f.position),
            static_cast<long long>(f.size));
      if (f.size < 350)
        Debug("------`%s`\n", ReadField(d, f).c_str());
      else
        Debug("------Field to large to print\n");
    }
  }
  Debug("=== End digest print ===\n");
}

// Answers from the name and the first bytes of the file. An error counts as "not this format" and
// does not reach the caller.
int ADRGDBTestOpen(const GDBTestInfo* probe) {
  if (!probe || !probe->path) return 0;
  int result = 0;
  const bool ok = IMPTrapHere([&] {
    std::vector<char> name(probe->path, probe->path + std::strlen(probe->path) + 1);
    const int number = ADRGImageNumber(name.data());
    // Measured after the image number is cut off, so "X.GEN/2" passes; mixed case such as ".Gen"
    // does not.
    const size_t n = std::strlen(name.data());
    const auto endsWith = [&](const char* tail) {
      const size_t t = std::strlen(tail);
      return n >= t && std::strcmp(name.data() + n - t, tail) == 0;
    };
    if (number < 0 || !(endsWith(".GEN") || endsWith(".gen") || endsWith(".gen;1") || endsWith(".GEN;1"))) return;
    char leader[25] = {};
    if (probe->kind == GDB_PROBE_FILE && probe->header) {
      // The test below reads up to leader[11], so 12 bytes are needed; what the header does not
      // fill stays zero.
      if (probe->headerLength < 12) return;
      std::memcpy(leader, probe->header, static_cast<size_t>(std::min<int64_t>(probe->headerLength, 24)));
    } else {
      IMPFatalScope quiet(0);
      FILE* fp = nullptr;
      if (!IMPTrapHere([&] { fp = ADRGOpenDigest(name.data(), nullptr, 0, nullptr); }) || !fp) {
        DebugOver(0, "ADRG test open '%s' failed\n", name.data());
        return;
      }
      DKRead(fp, leader, 0, 24);
      DKClose(fp);
      DebugOver(1, "Got '%s' from ADRG file\n", leader);
    }
    result = leader[6] == 'L' && leader[10] == '0' && leader[11] == '6';
  });
  if (!ok) {
    DebugOver(0, "IMP Violation in ADRGDBTestOpen somewhere\n");
    return 0;
  }
  return result;
}

FILE* ADRGOpen(const char* path, const char*) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = OpenImage(path); })) return nullptr;
  return fp;
}

int ADRGClose(FILE* fp) {
  return IMPTrapHere([&] {
    ADRGFileInfo* r = Find(fp);
    if (!r) IMPErrChar(177, IMP_ERROR, "fp", "");
    UnlinkRecord(&gFiles, r);
    // The inner trap keeps an error in the raw engine from skipping the release below. The
    // handle's entry goes last, since RawClose still needs it.
    IMPTrapHere([&] {
      if (RawPromote(fp)) RawClose(fp);
    });
    Release(r);
    delete r;
    fpDealloc(fp);
  })
             ? 0
             : -1;
}

int ADRGReadTile(FILE* fp, intptr_t channel, int column, int row, void* buffer) {
  ADRGFileInfo* r = Find(fp);
  if (!r) IMPErrChar(11, IMP_ERROR, "fp", "");
  // Row 2, column 3 of 10 columns gives 23. A position outside the map counts as a missing tile.
  const int64_t index = column + int64_t{row} * r->tileColumns;
  const int b = index >= 0 && index < static_cast<int64_t>(r->tiles.size()) ? r->tiles[static_cast<size_t>(index)] : 0;
  DebugOver(1, "<ADRGReadTile(%d,%d,%d) - %lld/%d>\n", column, row, static_cast<int>(channel),
            static_cast<long long>(index), b);
  // Zeroed first, so a missing tile reads as 0, the value ADRGMetaDataIO reports as no data.
  std::memset(buffer, 0, kPlane);
  // The three planes of a tile lie together: channel 1 of tile 1 gives 1 + 3 - 4 = 0, and channel
  // 3 of tile 2 gives 3 + 6 - 4 = 5 planes, 81920 bytes in.
  if (b != 0) DKRead(r->img, buffer, r->imagePosition + (channel + 3 * int64_t{b} - 4) * kPlane, kPlane);
  return 1;
}

// Returns 0 after a trapped error, 5 for the overview in pixels and 3 for an image in degrees.
int ADRGGeorefIO(FILE* fp, int mode, char* units, double* upperLeftX, double* pixelWidth, double* upperLeftY,
                 double* pixelHeight) {
  int kind = 0;
  IMPTrapHere([&] {
    ADRGFileInfo* r = Find(fp);
    if (!r) IMPErrChar(11, IMP_ERROR, "fp", "");
    if (mode != 0) IMPError(46, IMP_ERROR, "%s", NLSLookup("@CanNotWriteTaCDROM:Can not write to a CDROM"));
    if (r->overview) {
      std::strcpy(units, "PIXEL");
      *upperLeftX = *upperLeftY = 0;
      *pixelWidth = *pixelHeight = 1.0;
      kind = 5;
      return;
    }
    const char* key = r->key.c_str();
    // The corner comes from PSO and LSO, the pixel size from the spans NWA to SEA and NWO to SEO
    // over the raster size. South is below north, so the height comes out negative: from 43 to 42
    // over 1000 lines it is -0.001.
    const double up = Angle(Subfield(r->genDigest, "PSO", "GEN", key).c_str(), 2);
    const double left = Angle(Subfield(r->genDigest, "LSO", "GEN", key).c_str(), 3);
    const double north = Angle(Subfield(r->genDigest, "NWA", "GEN", key).c_str(), 2);
    const double west = Angle(Subfield(r->genDigest, "NWO", "GEN", key).c_str(), 3);
    const double south = Angle(Subfield(r->genDigest, "SEA", "GEN", key).c_str(), 2);
    const double east = Angle(Subfield(r->genDigest, "SEO", "GEN", key).c_str(), 3);
    DebugOver(0, "Georef full image up %g ", up);
    DebugOver(0, "full image left %g\n", left);
    DebugOver(0, "Georef up %g ", north);
    DebugOver(0, "left %g ", west);
    DebugOver(0, "down %g ", south);
    DebugOver(0, "right %g\n", east);
    *upperLeftX = left;
    *upperLeftY = up;
    *pixelWidth = (east - west) / r->width;
    *pixelHeight = (south - north) / r->height;
    DecodeGeosys("LONG E12", units);
    kind = 3;
  });
  return kind;
}

StringList ADRGListNames(const char* path, int) {
  StringList list = nullptr;
  IMPTrapHere([&] {
    FILE* fp = ADRGOpenDigest(path, nullptr, 0, nullptr);
    struct Closer {
      FILE* fp;
      ADRGDigest* d = nullptr;
      ~Closer() {
        ADRGFreeDigest(d);
        DKClose(fp);
      }
    } closer{fp};
    closer.d = ADRGReadDigest(fp, path);
    if (DigestGetField(closer.d, nullptr, "SPR", "OVV", 0)) list = AddStringToList(list, " ADRG:Image 0:Overview");
    const int count = ADRGCountRecords(closer.d, "GIN");
    // The number in each entry is the one that can follow the GEN name in ADRGOpen, just as 0 is
    // for the overview.
    for (int i = 1; i <= count; ++i) {
      char key[16];
      std::snprintf(key, sizeof key, "GIN%2.2d", i);
      std::string bad = Subfield(closer.d, "BAD", "SPR", key);
      while (!bad.empty() && bad.back() == ' ') bad.pop_back();
      char entry[400];
      std::snprintf(entry, sizeof entry, " ADRG:Image %d:%s", i, bad.c_str());
      list = AddStringToList(list, entry);
    }
  });
  // A list of one entry offers no choice, so the result is null. After an error the entries
  // gathered so far are still counted.
  if (CountStringList(list) < 2) {
    DestroyStringList(list);
    return nullptr;
  }
  return list;
}

StringList ADRGMetaDataIO(FILE* fp, int mode, int layerType, int channel, StringList list) {
  if (layerType != GDB_LAYERTYPE_IMAGE) return list;
  if (mode != 0) return RawMetaDataIO(fp, mode, layerType, channel, list);
  return SetAuxEntry(RawMetaDataIO(fp, 0, layerType, channel, list), "NO_DATA_VALUE", "0");
}

void ADRGRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(ADRG_FORMAT);
    if (!info) return;
    // Size, type and pixels are served by the raw engine from what OpenImage defined; it gets the
    // tiles through ADRGReadTile.
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->ByteChanIO = RawByteChanIO;
    info->Hint = RawHint;
    info->BitmapIO = RawBitmapIO;
    info->Close = ADRGClose;
    info->Open = ADRGOpen;
    info->Test = ADRGDBTestOpen;
    info->GeorefIO = ADRGGeorefIO;
    info->ListNames = ADRGListNames;
    info->MetaDataIO = ADRGMetaDataIO;
    info->GetChanInfo = nullptr;
    info->PctIO = nullptr;
    info->SegNext = nullptr;
    info->SegDescIO = nullptr;
    info->ReopenWord = 224;
    std::strcpy(info->ShortName, "ADRG");
    std::strcpy(info->Extension, "GEN");
    info->Description = "ARC Digitized Raster Graphics CD";
  });
}
