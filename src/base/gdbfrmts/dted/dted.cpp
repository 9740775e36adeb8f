// The DTED driver: the labels found with or without a tape header, the cell's origin and spacings, the
// elevation grid loaded from the sign-magnitude records and written back with their checksums, the
// georeferencing snapped to whole degrees with the labels rewritten, the creation of a void cell, and the
// registration.
#include "base/gdbfrmts/dted/dted.h"

#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/vocabulary.h"
#include "base/proj/geosys.h"

namespace {

// The label sizes and where the first data record starts without a tape
// header in front.
constexpr int kHeaderSize = 80, kDataSetSize = 648, kAccuracySize = 2700;
// 80 + 648 + 2700 = 3428 bytes of labels come before the first record; OpenFile adds another 80
// when a tape header leads.
constexpr int kFirstRecord = kHeaderSize + kDataSetSize + kAccuracySize;
// Each record opens with a sentinel byte, a three-byte column number and two two-byte counts,
// eight bytes in all, ahead of the elevations.
constexpr int kRecordHead = 8;
// The file's FF FF in sign-magnitude form: magnitude 7FFF = 32767 with the sign bit set.
constexpr int16_t kVoid = -32767;
constexpr int kNativeOrder = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? 1 : 0;

// One record per open file, linked through next from gFiles. west and north are the centre of the
// north-west post, not the pixel's outer edge; DTEDGeorefIO converts between the two by half a
// spacing.
struct DTEDInfo {
  DTEDInfo* next = nullptr;
  FILE* handle = nullptr;
  double west = 0, north = 0;
  double xSpacing = 0, ySpacing = 0;  // ySpacing is negative
  int pixels = 0, lines = 0;
  // Set by DTEDIntChanIO after a write request and cleared once WriteElevations has stored the
  // whole grid.
  int modified = 0;
  std::vector<int16_t> grid;  // lines x pixels, north row first; empty until first use
  // File offset of column 0's first elevation, past the record head: 3436 without a tape header,
  // 3516 with one.
  int64_t firstElevation = kFirstRecord + kRecordHead;
  // Set when DTEDGeorefIO moves the origin, so that the next sync or close rewrites the coordinate
  // fields of the labels.
  int georefChanged = 0;
  // Where the user header starts: 0, or 80 behind a tape header.
  int labelOffset = 0;
  bool writable = false;
  std::string name;
};

DTEDInfo* gFiles = nullptr;

// Promote brings the matching record to the front of the list, which is why gFiles is the answer.
// The order therefore changes with each lookup, and DTEDClose relies on the record being in front.
DTEDInfo* Find(const void* fp) {
  return fp && IMPHandleValid(const_cast<void*>(fp)) && Promote(fp, &gFiles) ? gFiles : nullptr;
}

// Raises error 11 for an unknown handle. Callers use the result without a null test, so they
// depend on the error not returning to them.
DTEDInfo* Known(FILE* fp) {
  DTEDInfo* r = Find(fp);
  if (!r) IMPErrChar(11, IMP_ERROR, "Fp", "");
  return r;
}

// The length test comes first, so memcmp stays within the bytes actually read; a negative length
// from a failed read simply gives false.
bool At(const char* buffer, int64_t length, int offset, const char* text) {
  const int64_t n = static_cast<int64_t>(std::strlen(text));
  return offset + n <= length && std::memcmp(buffer + offset, text, static_cast<size_t>(n)) == 0;
}

// Characters other than digits are skipped, not treated as an end, so the blank-padded " 601"
// gives 601 and an all-blank field gives 0. Signs are ignored as well. The text needs no
// terminating zero.
int Digits(const char* text, int width) {
  int value = 0;
  for (int i = 0; i < width; ++i)
    if (std::isdigit(static_cast<unsigned char>(text[i]))) value = value * 10 + (text[i] - '0');
  return value;
}

// Degrees, minutes and seconds of the widths given; the hemisphere letter
// (W or S) negates.
double Angle(const char* text, int degreeWidth, char negative) {
  // "1180000W" with a degree width of 3 reads as 118 + 0/60 + 0/3600, and the letter at index 3 +
  // 4 = 7 makes it -118. Fields with tenths of seconds have their letter elsewhere and can't be
  // read here.
  const double value =
      Digits(text, degreeWidth) + Digits(text + degreeWidth, 2) / 60.0 + Digits(text + degreeWidth + 2, 2) / 3600.0;
  const char hemisphere = static_cast<char>(std::toupper(static_cast<unsigned char>(text[degreeWidth + 4])));
  return hemisphere == negative ? -value : value;
}

// Two bytes per elevation plus the 8-byte head and the 4-byte checksum: 1201 lines give 2414
// bytes.
int64_t RecordSize(const DTEDInfo& r) { return 2 * int64_t{r.lines} + 12; }
// Points at a column's elevations, not at its record head. Without a tape header, column 1 of a
// 1201-line cell is at 3436 + 2414 = 5850.
int64_t ColumnOffset(const DTEDInfo& r, int column) { return r.firstElevation + column * RecordSize(r); }

// Reads the whole cell once. The early return keeps edits from being overwritten by a second load,
// and keeps the address that DTEDMemChanInfo has handed out valid.
void LoadGrid(DTEDInfo& r) {
  if (!r.grid.empty()) return;
  r.grid.assign(static_cast<size_t>(r.lines) * static_cast<size_t>(r.pixels), 0);
  std::vector<uint8_t> bytes(2 * static_cast<size_t>(r.lines));
  // A record holds one column of the cell, so the file is read column by column while the grid is
  // stored row by row.
  for (int c = 0; c < r.pixels; ++c) {
    const int64_t got = DKRead(r.handle, bytes.data(), ColumnOffset(r, c), static_cast<int64_t>(bytes.size()));
    // A short cell reads as void past its end.
    for (int i = 0; i < r.lines; ++i) {
      int16_t value = kVoid;
      // Both bytes of a value must have arrived: with 5 bytes read, elevations 0 and 1 are taken
      // and the third is void. A failed read leaves the column void.
      if (2 * int64_t{i} + 1 < got) {
        // High byte first, with the top bit as the sign and the other 15 bits as the magnitude,
        // not two's complement: 80 05 is -5.
        const int magnitude = (bytes[2 * i] & 0x7F) * 256 + bytes[2 * i + 1];
        value = static_cast<int16_t>(bytes[2 * i] & 0x80 ? -magnitude : magnitude);
      }
      // Records run from south to north but the grid starts with the north row, so i = 0 lands in
      // the last row.
      r.grid[static_cast<size_t>(r.lines - 1 - i) * static_cast<size_t>(r.pixels) + static_cast<size_t>(c)] = value;
    }
  }
}

// Stores every column in place, elevations and checksum together, and leaves the record heads as
// they are. The grid must be loaded, since it is indexed without a test.
void WriteElevations(DTEDInfo& r) {
  std::vector<uint8_t> bytes(2 * static_cast<size_t>(r.lines) + 4);
  for (int c = 0; c < r.pixels; ++c) {
    // Starts the checksum with the head's share, computed rather than read: AA = 170, plus the
    // column number's two low bytes, which the head holds twice. Column 300 is 01 2C, so 170 + 2 *
    // (44 + 1) = 260. This must agree with the head that CreateFile lays out.
    uint32_t sum = 170 + 2 * ((c & 0xFF) + (c >> 8));
    for (int i = 0; i < r.lines; ++i) {
      const int value =
          r.grid[static_cast<size_t>(r.lines - 1 - i) * static_cast<size_t>(r.pixels) + static_cast<size_t>(c)];
      // The mask keeps the magnitude out of the sign bit. -32768 has no sign-magnitude form; it is
      // stored as 80 00 and loads as 0.
      const int magnitude = std::abs(value) & 0x7FFF;
      // For -300 the magnitude is 012C, so the two bytes become 81 2C.
      bytes[2 * i] = static_cast<uint8_t>((value < 0 ? 0x80 : 0) | (magnitude >> 8));
      bytes[2 * i + 1] = static_cast<uint8_t>(magnitude & 0xFF);
      sum += bytes[2 * i] + bytes[2 * i + 1];
    }
    const size_t at = 2 * static_cast<size_t>(r.lines);
    // The sum goes high byte first directly behind the last elevation, so one write covers both.
    bytes[at] = static_cast<uint8_t>(sum >> 24);
    bytes[at + 1] = static_cast<uint8_t>(sum >> 16);
    bytes[at + 2] = static_cast<uint8_t>(sum >> 8);
    bytes[at + 3] = static_cast<uint8_t>(sum);
    DKWrite(r.handle, bytes.data(), ColumnOffset(r, c), static_cast<int64_t>(bytes.size()));
  }
  r.modified = 0;
}

// Writes `text` into the label at `at` without its terminating zero.
void Put(char* label, int at, const char* text) { std::memcpy(label + at, text, std::strlen(text)); }

// Patches the coordinates in the user header and the data set label by reading them, replacing
// fields of fixed width and writing them back, which keeps the other fields. Counts and spacings
// are not touched.
void WriteLabels(DTEDInfo& r) {
  // The small addition before floor absorbs rounding, so 33.9999999 becomes 34 and not 33. South
  // is taken as one degree below north, as a cell spans one degree.
  const int west = static_cast<int>(std::floor(r.west + 0.001));
  const int south = static_cast<int>(std::floor(r.north - 1 + 0.001));
  // One letter per axis serves all corners, because a one-degree cell on whole degrees doesn't
  // cross zero: south -1 gives 01 S and 00 S.
  const char ew = west < 0 ? 'W' : 'E', ns = south < 0 ? 'S' : 'N';
  char text[32];
  char header[kHeaderSize];
  // A short read skips this label but still lets the data set label be tried.
  if (DKRead(r.handle, header, r.labelOffset, kHeaderSize) == kHeaderSize) {
    std::snprintf(text, sizeof text, "%03d0000%c", std::abs(west), ew);
    Put(header, 4, text);
    std::snprintf(text, sizeof text, "%03d0000%c", std::abs(south), ns);
    Put(header, 12, text);
    DKWrite(r.handle, header, r.labelOffset, kHeaderSize);
  }
  // The last field changed ends at byte 256 + 8 = 264, so the first 400 of the label's 648 bytes
  // are enough.
  char dataSet[400];
  // Leaving here keeps georefChanged set, so a later sync tries again.
  if (DKRead(r.handle, dataSet, r.labelOffset + kHeaderSize, sizeof dataSet) != sizeof dataSet) return;
  // The origin fields carry tenths of seconds, and latitude has two degree digits here against
  // three in the user header: "340000.0N" fills bytes 185 to 193, right up to the longitude at
  // 194.
  std::snprintf(text, sizeof text, "%02d0000.0%c", std::abs(south), ns);
  Put(dataSet, 185, text);
  std::snprintf(text, sizeof text, "%03d0000.0%c", std::abs(west), ew);
  Put(dataSet, 194, text);
  const struct {
    // Corners in the order south-west, north-west, north-east, south-east; north and east are the
    // degrees added to the south-west corner.
    int latitudeAt, longitudeAt, north, east;
  } corners[] = {{204, 211, 0, 0}, {219, 226, 1, 0}, {234, 241, 1, 1}, {249, 256, 0, 1}};
  for (const auto& corner : corners) {
    std::snprintf(text, sizeof text, "%02d0000%c", std::abs(south + corner.north), ns);
    Put(dataSet, corner.latitudeAt, text);
    std::snprintf(text, sizeof text, "%03d0000%c", std::abs(west + corner.east), ew);
    Put(dataSet, corner.longitudeAt, text);
  }
  DKWrite(r.handle, dataSet, r.labelOffset + kHeaderSize, sizeof dataSet);
  r.georefChanged = 0;
}

// Writes whatever is pending, and nothing for a file opened without '+'. The test for an empty
// grid keeps WriteElevations from indexing a grid that was never loaded.
void SyncRecord(DTEDInfo& r) {
  if (!r.writable) return;
  if (r.modified && !r.grid.empty()) WriteElevations(r);
  if (r.georefChanged) WriteLabels(r);
}

FILE* OpenFile(const char* path, const char* mode) {
  FILE* fp = DKOpen(path, DTED_FORMAT, mode);
  if (!fp) IMPErrChar(177, IMP_ERROR, "Filename", path);
  OpenUnwind<DTEDInfo> unwind(&gFiles, fp);
  char labels[1024] = {};
  const int64_t length = DKRead(fp, labels, 0, sizeof labels);
  int offset = 0;
  // A tape header shifts each label by 80 bytes, so ACC is looked for at 808 instead of 728.
  // Matching ACC also proves that enough was read for all the fields parsed below.
  if (At(labels, length, 0, "HDR") && At(labels, length, 80, "UHL") && At(labels, length, 160, "DSI") &&
      At(labels, length, 808, "ACC"))
    offset = kHeaderSize;
  else if (!(At(labels, length, 0, "UHL") && At(labels, length, 80, "DSI") && At(labels, length, 728, "ACC")))
    IMPErrChar(177, IMP_ERROR, "Filename", path);
  DTEDInfo* r = unwind.NewRecord();
  r->labelOffset = offset;
  r->firstElevation = kFirstRecord + kRecordHead + offset;
  r->writable = mode && std::strchr(mode, '+');
  r->name = path;
  const char* header = labels + offset;
  const char* dataSet = header + kHeaderSize;
  r->pixels = Digits(header + 47, 4);
  r->lines = Digits(header + 51, 4);
  // The spacing fields are in tenths of arc seconds, 36000 to the degree: "0030" is 3 seconds, or
  // 1/1200 degree.
  r->xSpacing = Digits(header + 20, 4) / 36000.0;
  r->ySpacing = -Digits(header + 24, 4) / 36000.0;
  double longitude = Angle(header + 4, 3, 'W'), latitude = Angle(header + 12, 3, 'S');
  // Where the user header and the data set's south-west corner disagree,
  // the corner is taken.
  const double cornerLatitude = Angle(dataSet + 204, 2, 'S'), cornerLongitude = Angle(dataSet + 211, 3, 'W');
  // Magnitudes are compared, so a difference in the hemisphere letter alone leaves the user
  // header's value in force.
  if (std::fabs(std::fabs(longitude) - std::fabs(cornerLongitude)) > 1e-9) longitude = cornerLongitude;
  if (std::fabs(std::fabs(latitude) - std::fabs(cornerLatitude)) > 1e-9) latitude = cornerLatitude;
  // Blank count fields parse as 0 and are stopped here, before the size reaches the raw engine.
  if (r->pixels < 2 || r->lines < 2)
    IMPError(19, IMP_ERROR, NLSLookup("@DTEDFile_FLN_Size_NUM_NUM_:The DTED file %s gives a cell of %d by %d.\n"), path,
             r->pixels, r->lines);
  r->west = longitude;
  // ySpacing is negative, so this moves north: 34 + 1200 / 1200 = 35 for a 1201-line cell.
  r->north = latitude - (r->lines - 1) * r->ySpacing;
  // Describes the file to the raw engine as one channel of type 2, the signed 16-bit type; its
  // generic functions in the driver record serve this handle.
  if (RawDefine(fp, r->pixels, r->lines, 1, 2, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  DTEDRegister();
  return unwind.Keep();
}

// The label filled with blanks and the fields given.
std::vector<char> Label(int size, std::initializer_list<std::pair<int, std::string>> fields) {
  // Fields are copied without a bounds check, so each offset plus text length must stay within
  // size.
  std::vector<char> label(static_cast<size_t>(size), ' ');
  for (const auto& [at, text] : fields) std::memcpy(label.data() + at, text.data(), text.size());
  return label;
}

std::string Format(const char* format, int value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

bool OneOf(int value, std::initializer_list<int> list) {
  for (int v : list)
    if (v == value) return true;
  return false;
}

// The cell a name like "w118n034.dt1" covers (a point ninth, the
// hemispheres first and fifth): the south-west corner's longitude and
// latitude in whole degrees. The name is the path's last part.
bool CellFromName(const char* path, int* longitude, int* latitude) {
  // Either kind of slash may end the directory part; the later one counts.
  const char* base = std::strrchr(path, '/');
  const char* back = std::strrchr(path, '\\');
  if (back && (!base || back > base)) base = back;
  base = base ? base + 1 : path;
  // Ten characters guarantee that the indexes used below exist and that something follows the
  // point.
  if (std::strlen(base) < 10 || base[8] != '.') return false;
  const char ew = static_cast<char>(std::tolower(static_cast<unsigned char>(base[0])));
  const char ns = static_cast<char>(std::tolower(static_cast<unsigned char>(base[4])));
  // Both outputs stay untouched on a refusal. Past this test, atoi stops at the next letter or
  // point, so "w118n034.dt1" gives -118 and 34.
  if ((ew != 'w' && ew != 'e') || (ns != 'n' && ns != 's')) return false;
  *longitude = std::atoi(base + 1) * (ew == 'w' ? -1 : 1);
  // A southern cell lies below the equator.
  *latitude = std::atoi(base + 5) * (ns == 's' ? -1 : 1);
  return true;
}

// Size and channel count are checked before the file is opened with "w", so a refused request
// doesn't truncate an existing file. The labels and void records are then written, and the result
// is reopened through OpenFile.
FILE* CreateFile(const char* path, int pixels, int lines, int channels, int dataType) {
  if (lines != 1201 && lines != 3601)
    IMPError(11, IMP_ERROR, "%s",
             NLSLookup("@DTEDfilesOnlyCreatedWithLevel1Level2:DTED files can only be created with \n1201 (Level 1), "
                       "or 3601 (Level 2).lines\n"));
  // Each permitted count divides 3600 seconds evenly, which keeps the integer division for the
  // intervals exact: 401 pixels give 9 seconds, 901 give 4.
  if ((lines == 1201 && !OneOf(pixels, {201, 301, 401, 601, 1201})) ||
      (lines == 3601 && !OneOf(pixels, {601, 901, 1201, 1801, 3601})))
    IMPError(11, IMP_ERROR, "%s",
             NLSLookup("@DTEDFilesOnlyCreatedWithXXXLevel1OrXXXLevel2Pixels:DTED files can only be created with "
                       "\n1201, 601, 401, 301, 201 for Level 1, or\n3601, 1801, 1201, 901, 601 for Level 2 Pixels.\n"));
  // A warning, not an error: creation goes on with signed 16-bit data whatever type was asked for.
  if (dataType != 2)
    IMPError(11, IMP_WARNING,
             NLSLookup("@DTEDChanCanOnlyBe16bit_FLN_CreatedWith16Chan:DTED channels can only be 16 bit signed.  File\n"
                       "%s created with 16S channel."),
             path);
  if (channels != 1)
    IMPError(11, IMP_ERROR,
             NLSLookup("@DTEDFilesMustHave1BandNot_NUM_:DTED files can must have exactly 1 band, not %d\nbands as you "
                       "have requested.  Creation failed.\n"),
             channels);
  FILE* fp = DKOpen(path, DTED_FORMAT, "w");
  if (!fp) IMPErrChar(3, IMP_ERROR, "Filename", path);
  {
    // Closes the file at the end of this block, before OpenFile opens it again by name.
    struct Closer {
      FILE* fp;
      ~Closer() { DKClose(fp); }
    } closer{fp};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Six characters: a blank, the two-digit year and a fixed 001.
    const std::string date = " " + Format("%02d", local.tm_year % 100) + "001";
    // The 0 after the whole seconds makes the unit tenths: 1201 lines give 3600 / 1200 = 3,
    // written as "0030", which OpenFile reads as 1/1200 degree.
    const std::string xInterval = Format("%03d0", 3600 / (pixels - 1)), yInterval = Format("%03d0", 3600 / (lines - 1));
    const std::vector<char> tape = Label(kHeaderSize, {{0, "HDR1"},
                                                       {4, "DMATERRAIN"},
                                                       {21, "UNIVAC"},
                                                       {27, "0001"},
                                                       {31, "0001"},
                                                       {35, "000100"},
                                                       {41, date},
                                                       {47, date}});
    // The origin starts at 0 E, 0 N and stays there unless the file name gives a cell.
    const std::vector<char> header = Label(kHeaderSize, {{0, "UHL1"},
                                                         {4, "0000000E"},
                                                         {12, "0000000N"},
                                                         {20, xInterval},
                                                         {24, yInterval},
                                                         {28, "NA  "},
                                                         {32, "U  "},
                                                         {47, Format("%4d", pixels)},
                                                         {51, Format("%4d", lines)},
                                                         {55, "0"}});
    const std::vector<char> dataSet = Label(kDataSetSize, {{0, "DSI"},
                                                           {3, "U"},
                                                           {59, lines == 3601 ? "DTED2" : "DTED1"},
                                                           {98, "0000"},
                                                           {141, "MSL"},
                                                           {144, "WGS84"},
                                                           {185, "000000.0N"},
                                                           {194, "0000000.0E"},
                                                           {204, "000000N"},
                                                           {211, "0000000E"},
                                                           {219, "010000N"},
                                                           {226, "0000000E"},
                                                           {234, "010000N"},
                                                           {241, "0010000E"},
                                                           {249, "000000N"},
                                                           {256, "0010000E"},
                                                           {264, "0000000.0"},
                                                           {273, xInterval},
                                                           {277, yInterval},
                                                           {281, Format("%04d", pixels)},
                                                           {285, Format("%04d", lines)},
                                                           {289, "00"}});
    const std::vector<char> accuracy =
        Label(kAccuracySize, {{0, "ACC"}, {3, "NA  "}, {7, "NA  "}, {11, "NA  "}, {15, "NA  "}, {55, "00"}});
    // After the four labels this is 80 + 3428 = 3508, the first record's head; its elevations
    // start at 3516, as OpenFile computes.
    int64_t at = 0;
    for (const std::vector<char>* label : {&tape, &header, &dataSet, &accuracy}) {
      if (DKWrite(fp, label->data(), at, static_cast<int64_t>(label->size())) != static_cast<int64_t>(label->size()))
        IMPErrChar(3, IMP_ERROR, "Filename", path);
      at += static_cast<int64_t>(label->size());
    }
    // Filling with FF makes each elevation the void value, since FF FF reads as -32767.
    std::vector<uint8_t> record(2 * static_cast<size_t>(lines) + 12, 0xFF);
    for (int c = 0; c < pixels; ++c) {
      record[0] = 0xAA;
      // The column number goes in twice, as three bytes and then as two, followed by a zero
      // latitude count. WriteElevations counts on this layout for its checksum.
      record[1] = static_cast<uint8_t>(c >> 16);
      record[2] = static_cast<uint8_t>(c >> 8);
      record[3] = static_cast<uint8_t>(c);
      record[4] = static_cast<uint8_t>(c >> 8);
      record[5] = static_cast<uint8_t>(c);
      record[6] = record[7] = 0;
      uint32_t sum = 0;
      // Sums every byte except the four that hold the sum. Column 0 of a 1201-line cell gives 170
      // + 2402 * 255 = 612680, stored as 00 09 59 48.
      for (size_t i = 0; i + 4 < record.size(); ++i) sum += record[i];
      const size_t end = record.size() - 4;
      record[end] = static_cast<uint8_t>(sum >> 24);
      record[end + 1] = static_cast<uint8_t>(sum >> 16);
      record[end + 2] = static_cast<uint8_t>(sum >> 8);
      record[end + 3] = static_cast<uint8_t>(sum);
      if (DKWrite(fp, record.data(), at, static_cast<int64_t>(record.size())) != static_cast<int64_t>(record.size()))
        IMPErrChar(3, IMP_ERROR, "Filename", path);
      at += static_cast<int64_t>(record.size());
      // Void elevations follow the head of the next record.
      std::memset(record.data(), 0xFF, record.size());
    }
    if (DKWrite(fp, "EOF1", at, 4) != 4) IMPErrChar(3, IMP_ERROR, "Filename", path);
  }
  // Opened for update so that the record is writable and the origin set below can reach the labels
  // on sync or close.
  FILE* made = OpenFile(path, "r+");
  int longitude = 0, latitude = 0;
  if (CellFromName(path, &longitude, &latitude)) {
    char units[64] = "LONG        D000";
    // DTEDGeorefIO expects the outer edge of the corner pixel, hence half a spacing outward: for
    // "w118n034" at 1201 by 1201, x is -118 - 1/2400 and y is 35 + 1/2400.
    double x = longitude - 1.0 / (pixels - 1) / 2, width = 1.0 / (pixels - 1);
    double y = latitude + 1 + 1.0 / (lines - 1) / 2, height = -1.0 / (lines - 1);
    DTEDGeorefIO(made, 1, units, &x, &width, &y, &height);
  }
  return made;
}

}  // namespace

// The 163 bytes required reach the end of "DSI" at 160 behind a tape header. ACC is not tested, so
// a file accepted here can still be refused by OpenFile.
int DTEDTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header || probe->headerLength < 163) return 0;
  const char* h = probe->header;
  const int64_t n = probe->headerLength;
  return (At(h, n, 0, "UHL") && At(h, n, 80, "DSI")) ||
                 (At(h, n, 0, "HDR") && At(h, n, 80, "UHL") && At(h, n, 160, "DSI"))
             ? 1
             : 0;
}

FILE* DTEDOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = OpenFile(path, mode ? mode : "r"); })) return nullptr;
  return fp;
}

int DTEDClose(FILE* fp) {
  int result = -1;
  IMPTrapHere([&] {
    // Besides checking the handle, Find puts its record in front, which makes gFiles the right
    // record to close on the next line.
    if (!Find(fp)) IMPErrChar(11, IMP_ERROR, "Fp", "");
    // SyncRecord is passed along so that pending elevations and labels are written as part of
    // closing.
    CloseRecord(&gFiles, gFiles, [](DTEDInfo& r) { SyncRecord(r); });
    result = 0;
  });
  return result;
}

int DTEDSync(FILE* fp) {
  int result = -1;
  IMPTrapHere([&] {
    SyncRecord(*Known(fp));
    result = 0;
  });
  return result;
}

// Loads the grid on first use and hands out a pointer into it, with strides in bytes. The pointer
// must not be used after the file is closed. Errors go to the caller's trap, as none is set here.
int DTEDMemChanInfo(FILE* fp, int channel, void** address, int64_t* pixelStride, int64_t* lineStride,
                    int* byteSwapped) {
  DTEDInfo* r = Known(fp);
  if (channel != 1) IMPErrChar(21, IMP_ERROR, "Channel", "");
  LoadGrid(*r);
  *address = r->grid.data();
  *pixelStride = 2;
  *lineStride = 2 * int64_t{r->pixels};
  // The grid holds its values in this machine's byte order.
  *byteSwapped = kNativeOrder;
  return 1;
}

int DTEDIntChanIO(FILE* fp, int mode, int xOffset, int yOffset, int xSize, int ySize, int32_t* buffer, int bufferWidth,
                  int bufferHeight, int listLength, const int* channels) {
  const int result =
      RawIntChanIO(fp, mode, xOffset, yOffset, xSize, ySize, buffer, bufferWidth, bufferHeight, listLength, channels);
  // Mode 1 is a write. The grid is marked even when the result reports a failure, since part of it
  // may have changed; the file itself is updated on sync or close.
  if (mode == 1)
    if (DTEDInfo* r = Find(fp)) r->modified = 1;
  return result;
}

// Mode 0 reads and any other value writes. It returns -1 after a trapped error and 3 for a write,
// even one refused with a warning over its units.
int DTEDGeorefIO(FILE* fp, int mode, char* units, double* upperLeftX, double* pixelWidth, double* upperLeftY,
                 double* pixelHeight) {
  int kind = -1;
  IMPTrapHere([&] {
    DTEDInfo* r = Known(fp);
    if (mode == 0) {
      kind = DecodeGeosys("LONG        D000", units);
      *upperLeftX = r->west - r->xSpacing / 2;
      *pixelWidth = r->xSpacing;
      *upperLeftY = r->north - r->ySpacing / 2;
      *pixelHeight = r->ySpacing;
      return;
    }
    kind = 3;
    // Null units count as empty and are refused. The first four letters decide, in any case.
    if (strncasecmp(units ? units : "", "LONG", 4) != 0) {
      IMPError(11, IMP_WARNING,
               NLSLookup("@AttemptToWrite_EXP_GeoRefDTED_FLN_Failed:Attempt to write ``%s'' georeferencing to DTED "
                         "file\n ``%s'' has failed.  Only LONG coordinates are\nsupported in DTED files."),
               units ? units : "", r->name.c_str());
      return;
    }
    // Turns the pixel's outer edge back into the post's centre; ySpacing is negative, so adding
    // half of it moves south.
    const double west = *upperLeftX + r->xSpacing / 2, north = *upperLeftY + r->ySpacing / 2;
    // Must come before west and north are replaced, as it compares with the old origin.
    if (std::fabs(west - r->west) > 0.0001 || std::fabs(north - r->north) > 0.0001) r->georefChanged = 1;
    // Snaps to whole degrees with a little tolerance: 34.9995 becomes 35, while 35.4 drops to 35.
    r->west = std::floor(west + 0.001);
    r->north = std::floor(north + 0.001);
    // Warns when snapping moved the corner or the spacing differs from the file's. The spacing
    // passed in is compared but not stored.
    if (std::fabs(r->west - west) > 0.00001 || std::fabs(r->north - north) > 0.00001 ||
        std::fabs(*pixelWidth - r->xSpacing) > 1e-7 || std::fabs(*pixelHeight - r->ySpacing) > 1e-7)
      IMPError(11, IMP_WARNING,
               NLSLookup("@AttemptToWriteInapropriateCornerCoodIn_FLN_:Attempt to write inappropriate corner "
                         "coordinates to DTED file\n``%s'' has been corrected.\nBounds must map to a one degree by "
                         "one degree box on integer\ngrid lines.\n"),
               r->name.c_str());
  });
  return kind;
}

StringList DTEDMetaDataIO(FILE* fp, int mode, int layerType, int index, StringList entries) {
  StringList list = RawMetaDataIO(fp, mode, layerType, index, entries);
  // Adds the void value to what the raw engine returns; the text must stay in step with kVoid.
  if (mode == 0 && layerType == 2 && index == 1) list = SetAuxEntry(list, "NO_DATA_VALUE", "-32767");
  return list;
}

// The last argument, unnamed here, is ignored. A null path or a trapped error gives null.
FILE* DTEDCreate(const char* path, int pixels, int lines, int channels, int dataType, const char*) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = CreateFile(path, pixels, lines, channels, dataType); })) return nullptr;
  return fp;
}

GDBInfo_s* DTEDRegister() {
  GDBInfo_s* info = nullptr;
  IMPTrapHere([&] {
    info = GDBRegister(DTED_FORMAT);
    // Without a new record there is nothing to fill in, which lets OpenFile call this on each
    // open.
    if (!info) return;
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->IntChanIO = DTEDIntChanIO;
    info->ChanDescIO = RawChanDescIO;
    info->GeorefIO = DTEDGeorefIO;
    info->Create = DTEDCreate;
    info->Open = DTEDOpen;
    info->Close = DTEDClose;
    info->Test = DTEDTestOpen;
    info->Sync = DTEDSync;
    info->MemChanInfo = DTEDMemChanInfo;
    info->MetaDataIO = DTEDMetaDataIO;
    std::strcpy(info->ShortName, "DTD");
    info->Description = "DMA DTED (CD-ROM)";
  });
  return info;
}
