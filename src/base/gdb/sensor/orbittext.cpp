// The orbit record as labelled lines. One table per record kind serves both
// directions, so that every label written is a label read.
#include "base/gdb/sensor/orbittext.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/fixedfields.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/sensor/ephemeris.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "base/low/stringlistbuilder.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"

namespace {

// Turns an orbit record into "label: value" lines and applies such lines to a record again. The
// Field tables drive both directions: AddField prints a member by its kind and place, and SetField
// stores one by the same entry. OrbitToText reads the segment, then prints the common fields, the
// Type line and, depending on level, the type's own part. TextToOrbit passes the lines one by one
// through ApplyLine, which tries the common table, then Type, then the handler for the record's
// current type. A Type line must therefore come before the lines of its type, and a row count
// before its numbered rows.
enum Kind { kText, kFlag, kReal, kShortReal, kInt };

// A field of a record: its label, kind, place and (for texts) width.
struct Field {
  // Both the printed label and the key for reading. SetFromTable compares it without regard to
  // case.
  const char* label;
  // Chooses the C type used to reach the member as well as its print format, so it must agree with
  // the member's declaration.
  Kind kind;
  // Byte offset inside the struct the table was written for. Pairing a table with a base pointer
  // of another struct would read and write the wrong memory.
  size_t offset;
  // Longest text in bytes, without the NUL. SetField clears width + 1 bytes, so the member must be
  // at least that large. The other kinds leave it 0.
  size_t width;
};

// The label is the member's own name made into a string, so renaming a member also changes the
// text format and lines saved under the old name are no longer recognised.
#define EPH_TEXT(name, width) \
  { #name, kText, offsetof(GDBSatEphemeris, name), width }
// For members that are no text: double for kReal and kShortReal, int32_t for kFlag and kInt, as
// AddField and SetField access them.
#define EPH(name, kind) \
  { #name, kind, offsetof(GDBSatEphemeris, name), 0 }

// The common fields, in the order of the lines.
const Field kCommon[] = {EPH_TEXT(SatelliteDesc, 32),
                         EPH_TEXT(SceneID, 32),
                         EPH_TEXT(SatelliteSensor, 16),
                         EPH_TEXT(SensorNumber, 2),
                         EPH_TEXT(DateImageTaken, 22),
                         EPH(SupSegExist, kFlag),
                         EPH(FieldOfView, kReal),
                         EPH(ViewAngle, kReal),
                         EPH(NumColCentre, kReal),
                         EPH(RadialSpeed, kReal),
                         EPH(Eccentricity, kReal),
                         EPH(Height, kReal),
                         EPH(Inclination, kReal),
                         EPH(TimeInterval, kReal),
                         EPH(NumLineCentre, kReal),
                         EPH(LongCentre, kReal),
                         EPH(AngularSpd, kReal),
                         EPH(AscNodeLong, kReal),
                         EPH(ArgPerigee, kReal),
                         EPH(LatCentre, kReal),
                         EPH(EarthSatelliteDist, kReal),
                         EPH(NominalPitch, kReal),
                         EPH(TimeAtCentre, kReal),
                         EPH(SatelliteArg, kReal),
                         EPH(XCentre, kReal),
                         EPH(YCentre, kReal),
                         EPH(UtmXCentre, kReal),
                         EPH(UtmYCentre, kReal),
                         EPH(PixelRes, kReal),
                         EPH(LineRes, kReal),
                         EPH(CornerAvail, kFlag),
                         EPH_TEXT(MapUnit, 16),
                         EPH(XUL, kReal),
                         EPH(YUL, kReal),
                         EPH(XUR, kReal),
                         EPH(YUR, kReal),
                         EPH(XLR, kReal),
                         EPH(YLR, kReal),
                         EPH(XLL, kReal),
                         EPH(YLL, kReal),
                         EPH(UtmXUL, kReal),
                         EPH(UtmYUL, kReal),
                         EPH(UtmXUR, kReal),
                         EPH(UtmYUR, kReal),
                         EPH(UtmXLR, kReal),
                         EPH(UtmYLR, kReal),
                         EPH(UtmXLL, kReal),
                         EPH(UtmYLL, kReal),
                         EPH(LongCentreDeg, kShortReal),
                         EPH(LatCentreDeg, kShortReal),
                         EPH(LongUL, kShortReal),
                         EPH(LatUL, kShortReal),
                         EPH(LongUR, kShortReal),
                         EPH(LatUR, kShortReal),
                         EPH(LongLR, kShortReal),
                         EPH(LatLR, kShortReal),
                         EPH(LongLL, kShortReal),
                         EPH(LatLL, kShortReal),
                         EPH(ImageRecordLength, kInt),
                         EPH(NumberImageLine, kInt),
                         EPH(NumberBytePerPixel, kInt),
                         EPH(NumberSamplePerLine, kInt),
                         EPH(NumberPrefixData, kInt),
                         EPH(NumberSuffixData, kInt)};

// NumberBlockData and NumberData are handled by hand in AddAttitude and ApplyAttitude, since they
// are printed from level 2 only and a new NumberData must also replace the row array.
const Field kAttitude[] = {{"Roll", kReal, offsetof(AttSeg, Roll), 0},
                           {"Pitch", kReal, offsetof(AttSeg, Pitch), 0},
                           {"Yaw", kReal, offsetof(AttSeg, Yaw), 0}};
// kShortReal shortens the printed digits, not the storage: these members are still accessed as
// double, whereas the angles in the radar rows are float.
const Field kRadar[] = {{"Identifier", kText, offsetof(RadarSeg, Identifier), 16},
                        {"Facility", kText, offsetof(RadarSeg, Facility), 16},
                        {"Ellipsoid", kText, offsetof(RadarSeg, Ellipsoid), 16},
                        {"EquatorialRadius", kShortReal, offsetof(RadarSeg, EquatorialRadius), 0},
                        {"PolarRadius", kShortReal, offsetof(RadarSeg, PolarRadius), 0},
                        {"IncidenceAngle", kShortReal, offsetof(RadarSeg, IncidenceAngle), 0},
                        {"LineSpacing", kShortReal, offsetof(RadarSeg, LineSpacing), 0},
                        {"PixelSpacing", kShortReal, offsetof(RadarSeg, PixelSpacing), 0},
                        {"ClockAngle", kShortReal, offsetof(RadarSeg, ClockAngle), 0}};
// Kept apart from the other AVHRR fields because they are plain integers. ApplyAvhrr watches
// AvhNumScanlineRecords around the table lookup to resize the row array when it changes.
const Field kAvhrrCounts[] = {{"AvhRecordSize", kInt, offsetof(AvhrrSeg, AvhRecordSize), 0},
                              {"AvhBlockSize", kInt, offsetof(AvhrrSeg, AvhBlockSize), 0},
                              {"AvhNumRecordsPerBlock", kInt, offsetof(AvhrrSeg, AvhNumRecordsPerBlock), 0},
                              {"AvhNumBlocks", kInt, offsetof(AvhrrSeg, AvhNumBlocks), 0},
                              {"AvhNumScanlineRecords", kInt, offsetof(AvhrrSeg, AvhNumScanlineRecords), 0}};

// Indexed by the record's Type, so the order must follow the GDB_ORBIT_ constants from
// GDB_ORBIT_NO_DATA to GDB_ORBIT_AVHRR. ApplyLine searches the same array when reading.
const char* const kTypeNames[] = {"NO_DATA", "ATTITUDE", "RADAR", "AVHRR"};

// Reaches a member through its byte offset. Nothing checks T against the member, so the caller has
// to derive it from f.kind.
template <class T>
T& At(void* base, const Field& f) {
  return *reinterpret_cast<T*>(static_cast<char*>(base) + f.offset);
}
template <class T>
const T& At(const void* base, const Field& f) {
  return *reinterpret_cast<const T*>(static_cast<const char*>(base) + f.offset);
}

// ---- writing out ----

void AddField(StringListBuilder& out, const Field& f, const void* base, int labelWidth) {
  // Each format here has its counterpart in SetField. A new kind needs a case in both, or its
  // fields would be dropped without notice in one direction.
  switch (f.kind) {
    case kText: {
      const char* text = &At<char>(base, f);
      // The precision stops the print after width bytes, even when the member holds no NUL within
      // them.
      out.Add(MkName("%-*s: %.*s", labelWidth, f.label, static_cast<int>(f.width), text));
      break;
    }
    case kFlag:
      // The corner flag's line has always ended in a line feed when false.
      if (At<int32_t>(base, f))
        out.Add(MkName("%-*s: TRUE", labelWidth, f.label));
      else
        out.Add(
            MkName(std::strcmp(f.label, "CornerAvail") == 0 ? "%-*s: FALSE\n" : "%-*s: FALSE", labelWidth, f.label));
      break;
    case kReal:
      // Fifteen significant digits: 1.0 becomes 1.00000000000000E+00, 20 characters padded to 22.
      out.Add(MkName("%-*s: %22.14E", labelWidth, f.label, At<double>(base, f)));
      break;
    case kShortReal:
      // Eight significant digits, so a trip through text rounds the stored double: 45.123456789 is
      // printed as 4.5123457E+01 and comes back as 45.123457.
      out.Add(MkName("%-*s: %16.7E", labelWidth, f.label, At<double>(base, f)));
      break;
    case kInt:
      out.Add(MkName("%-*s: %d", labelWidth, f.label, At<int32_t>(base, f)));
      break;
  }
}

// Takes the table by reference to an array so that its length is deduced. The AVHRR part passes a
// width of 32, because labels such as AvhNumRecordsPerBlock have 21 characters and would break the
// alignment at 20.
template <size_t N>
void AddFields(StringListBuilder& out, const Field (&fields)[N], const void* base, int labelWidth = 20) {
  for (const Field& f : fields) AddField(out, f, base, labelWidth);
}

// Level 1 stops after the three angles. Higher levels add the counts and one numbered row per
// entry, which ApplyAttitude finds again by row number.
void AddAttitude(StringListBuilder& out, const AttSeg* a, int level) {
  AddFields(out, kAttitude, a);
  if (level < 2) return;
  out.Add(MkName("%-20s: %d", "NumberBlockData", a->NumberBlockData));
  out.Add(MkName("%-20s: %d", "NumberData", a->NumberData));
  if (a->NumberData == 0) return;
  // Neither the heading nor the rule below it contains a colon, and that is what makes ApplyLine
  // pass over them when the text is read back.
  out.Add("Line     Change in attitude     Change in earth-satellite distance");
  out.Add(std::string(65, '-').c_str());
  // A record can carry a count without an array, so the pointer is tested too. Rows are numbered
  // from 1, because LineNumber answers 0 for a label that is no number.
  for (int i = 0; a->Line && i < a->NumberData; ++i)
    out.Add(MkName("%5d: %22.14E, %22.14E", i + 1, a->Line[i].ChangeInAttitude, a->Line[i].ChangeEarthSatelliteDist));
}

// Built like AddAttitude: table fields first, then counts and rows from level 2 on. Headings must
// stay free of colons, or ApplyLine would take them for labelled lines.
void AddRadar(StringListBuilder& out, const RadarSeg* r, int level) {
  AddFields(out, kRadar, r);
  if (level < 2) return;
  out.Add(" ");
  out.Add(MkName("%-20s: %d", "NumberBlockData", r->NumberBlockData));
  out.Add(MkName("%-20s: %d", "NumberData", r->NumberData));
  if (r->NumberData == 0) return;
  out.Add("Line    Slant   Slant");
  out.Add(
      "        Range   Range      First          Middle             Last           First           Middle    "
      "    Last");
  out.Add("\tFirst\tLast       Pixel          Pixel              Pixel          Pixel           Pixel         Pixel");
  out.Add(
      "\tPixel   Pixel       Lat\t           Lat               Lat            Long            Long          "
      "Long");
  out.Add(std::string(117, '-').c_str());
  for (int i = 0; r->Line && i < r->NumberData; ++i) {
    const GDBRadarLine& l = r->Line[i];
    // Eight values separated by commas, the exact number ApplyRadar demands of a row. Adding a
    // column here means changing the count and the indices there.
    out.Add(MkName("%5d: %6d, %6d, %14.7e, %14.7e, %14.7e, %14.7e, %14.7e, %14.7e", i + 1, l.SlantRangeFstPixel,
                   l.SlantRangeLastPixel, l.LatFstPixel, l.LatMidPixel, l.LatLastPixel, l.LongFstPixel, l.LongMidPixel,
                   l.LongLastPixel));
  }
}

// Prints the whole header at any level it is called with; level 2 adds the scan line records,
// which are for viewing and are not read back.
void AddAvhrr(StringListBuilder& out, const AvhrrSeg* a, int level) {
  out.Add(" ");
  out.Add(MkName("%-32s: %.51s", "AvhImageFormat", a->AvhImageFormat));
  out.Add(MkName("%-32s: %d", "AvhImageXSize", a->AvhImageXSize));
  out.Add(MkName("%-32s: %d", "AvhImageYSize", a->AvhImageYSize));
  // The words matter to ApplyAvhrr, which tests how the value begins: DESCEND for this line and
  // ROTATED for the next, which NOT ROTATED does not match.
  out.Add(MkName("%-32s: %s", "AvhIsAscending", a->AvhIsAscending ? "ASCENDING" : "DESCENDING"));
  out.Add(MkName("%-32s: %s", "AvhIsImageRotated", a->AvhIsImageRotated ? "ROTATED" : "NOT ROTATED"));
  for (int k = 0; k < GDB_AVHRR_TEXT_FIELDS; ++k) out.Add(MkName("%-32s: %.16s", GDBAvhrrTextLabels[k], a->AvhText[k]));
  AddFields(out, kAvhrrCounts, a, 32);
  if (level < 2 || !a->Line || a->AvhNumScanlineRecords <= 0) return;
  out.Add(" ");
  out.Add("!Indx: Line GMT-msec | PRT counts  | Target Scans   | Space Scans              | Quality (10 bytes, hex)");
  for (int i = 0; i < a->AvhNumScanlineRecords; ++i) {
    const GDBAvhrrLine& l = a->Line[i];
    const uint8_t* q = l.Quality;
    // The leading exclamation mark makes ApplyLine skip these rows and their heading, although
    // both contain colons. The index starts at 0 here, unlike the attitude and radar rows.
    out.Add(
        MkName("!%4d: %4d %8d | %3d %3d %3d | %4d %4d %4d | %4d %4d %4d %4d %4d | %02x %02x %02x %02x %02x "
               "%02x %02x %02x %02x %02x",
               i, l.ScanLineNum, l.StartScanTimeGMTMsec, l.PRT[0], l.PRT[1], l.PRT[2], l.TargetScans[0],
               l.TargetScans[1], l.TargetScans[2], l.SpaceScans[0], l.SpaceScans[1], l.SpaceScans[2], l.SpaceScans[3],
               l.SpaceScans[4], q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7], q[8], q[9]));
  }
}

// ---- reading in ----

bool StartsWith(const std::string& value, const char* word) {
  // Compares as many characters as word has, ignoring case. A longer value matches, a shorter one
  // does not: DESCENDING begins with DESCEND, DESC fails.
  return strncasecmp(value.c_str(), word, std::strlen(word)) == 0;
}

void SetField(const Field& f, void* base, const std::string& value) {
  switch (f.kind) {
    case kText: {
      char* text = &At<char>(base, f);
      // Clearing one byte more than the width ends the text with a NUL even when the value fills
      // it, and removes the rest of a longer old text. For SensorNumber, width 2, the value 123 is
      // stored as 12.
      std::memset(text, 0, f.width + 1);
      std::memcpy(text, value.data(), std::min(value.size(), f.width));
      break;
    }
    case kFlag:
      // The first letter alone decides. Anything not beginning with T or t is false, the value 1
      // included.
      At<int32_t>(base, f) = value[0] == 'T' || value[0] == 't';
      break;
    case kReal:
    case kShortReal:
      // Both real kinds are stored as double. atof gives 0 for text that is no number, so such a
      // value sets the field to 0 and raises no error.
      At<double>(base, f) = std::atof(value.c_str());
      break;
    case kInt:
      At<int32_t>(base, f) = std::atoi(value.c_str());
      break;
  }
}

// Stores the value under the first entry whose label matches and answers whether there was one,
// which lets the callers try their next group of labels.
template <size_t N>
bool SetFromTable(const Field (&fields)[N], void* base, const std::string& label, const std::string& value) {
  for (const Field& f : fields)
    if (strcasecmp(f.label, label.c_str()) == 0) {
      SetField(f, base, value);
      return true;
    }
  return false;
}

// Makes `type` the record's type with the type record the text asks for.
void SwitchType(GDBSatEphemeris* r, int type) {
  GDBOrbitLine* holder = r->OrbitLine;
  const bool keepAvhrr = type == GDB_ORBIT_AVHRR && holder && holder->AvhrrSegment;
  if (!keepAvhrr) {
    // Gives up what the record holds but not the record itself, which is used again right below.
    // It must run before OrbitLine is assigned, or the old holder would be lost.
    GDBSatEphemerisFree(r);
    if (type != GDB_ORBIT_NO_DATA) {
      holder = r->OrbitLine = GDBNewZeroed<GDBOrbitLine>();
      if (type == GDB_ORBIT_ATTITUDE) holder->AttitudeSeg = GDBNewZeroed<AttSeg>();
      if (type == GDB_ORBIT_RADAR) holder->RadarSegment = GDBNewZeroed<RadarSeg>();
      if (type == GDB_ORBIT_AVHRR) holder->AvhrrSegment = GDBNewZeroed<AvhrrSeg>();
    }
  }
  // Set last, so that it changes only once the matching holder is in place. ApplyLine chooses the
  // handler by this value.
  r->Type = type;
}

// The numbers of a data line's value, separated by commas.
std::vector<std::string> Items(const std::string& value) {
  std::vector<std::string> items;
  size_t start = 0;
  for (;;) {
    const size_t comma = value.find(',', start);
    items.push_back(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return items;
    start = comma + 1;
  }
}

// The line number of a data line's label, 0 when the label is no number.
int LineNumber(const std::string& label) {
  size_t i = label.find_first_not_of(' ');
  if (i == std::string::npos || !std::isdigit(static_cast<unsigned char>(label[i]))) return 0;
  for (size_t j = i; j < label.size(); ++j)
    if (!std::isdigit(static_cast<unsigned char>(label[j]))) return 0;
  return std::atoi(label.c_str() + i);
}

// Answers false when the label is unknown. A numbered row with the wrong number of items, or
// beyond the count, is dropped but still counts as recognised, so no unknown label is reported for
// it.
bool ApplyAttitude(AttSeg* a, const std::string& label, const std::string& value) {
  if (SetFromTable(kAttitude, a, label, value)) return true;
  if (strcasecmp(label.c_str(), "NumberBlockData") == 0) {
    a->NumberBlockData = std::atoi(value.c_str());
    return true;
  }
  if (strcasecmp(label.c_str(), "NumberData") == 0) {
    const int n = std::atoi(value.c_str());
    if (n < 1) IMPErrInt(11, IMP_ERROR, "NoLine", n, -1);
    std::free(a->Line);
    // Cleared before allocating, so that the record does not keep a freed pointer if the
    // allocation leaves with an error.
    a->Line = nullptr;
    a->Line = GDBNewZeroed<GDBAttLine>(static_cast<size_t>(n));
    a->NumberData = n;
    return true;
  }
  const int n = LineNumber(label);
  if (n == 0) return false;
  const std::vector<std::string> items = Items(value);
  // The row must lie within the NumberData given earlier; rows that come before that line find no
  // room and are dropped. Row 1 goes to Line[0].
  if (items.size() == 2 && n <= a->NumberData && a->Line)
    a->Line[n - 1] = {std::atof(items[0].c_str()), std::atof(items[1].c_str())};
  return true;
}

// Same scheme as ApplyAttitude, except that a negative row count is taken as 0 instead of being
// refused.
bool ApplyRadar(RadarSeg* r, const std::string& label, const std::string& value) {
  if (SetFromTable(kRadar, r, label, value)) return true;
  if (strcasecmp(label.c_str(), "NumberBlockData") == 0) {
    r->NumberBlockData = std::atoi(value.c_str());
    return true;
  }
  if (strcasecmp(label.c_str(), "NumberData") == 0) {
    const int n = std::max(std::atoi(value.c_str()), 0);
    std::free(r->Line);
    r->Line = nullptr;
    r->Line = GDBNewZeroed<GDBRadarLine>(static_cast<size_t>(n));
    r->NumberData = n;
    return true;
  }
  const int n = LineNumber(label);
  if (n == 0) return false;
  const std::vector<std::string> items = Items(value);
  // All eight items or none: a row with a missing or extra comma leaves the stored row untouched.
  if (items.size() == 8 && n <= r->NumberData && r->Line) {
    GDBRadarLine& l = r->Line[n - 1];
    l.SlantRangeFstPixel = std::atoi(items[0].c_str());
    l.SlantRangeLastPixel = std::atoi(items[1].c_str());
    // In the order AddRadar prints them, latitudes before longitudes. Items 0 and 1 are the slant
    // ranges, hence the offset of 2 in the loop.
    float* angles[6] = {&l.LatFstPixel,  &l.LatMidPixel,  &l.LatLastPixel,
                        &l.LongFstPixel, &l.LongMidPixel, &l.LongLastPixel};
    for (int k = 0; k < 6; ++k) *angles[k] = static_cast<float>(std::atof(items[static_cast<size_t>(k) + 2].c_str()));
  }
  return true;
}

// Tries the labels with special handling first, then the text labels, then the count table. Only
// the final lookup can answer false for an unknown label.
bool ApplyAvhrr(AvhrrSeg* a, const std::string& label, const std::string& value) {
  const char* l = label.c_str();
  if (strcasecmp(l, "AvhImageFormat") == 0) {
    std::memset(a->AvhImageFormat, 0, sizeof a->AvhImageFormat);
    std::memcpy(a->AvhImageFormat, value.data(), std::min<size_t>(value.size(), 49));
  } else if (strcasecmp(l, "AvhImageXSize") == 0) {
    a->AvhImageXSize = std::atoi(value.c_str());
  } else if (strcasecmp(l, "AvhImageYSize") == 0) {
    a->AvhImageYSize = std::atoi(value.c_str());
  } else if (strcasecmp(l, "AvhIsAscending") == 0) {
    // Anything that does not begin with DESCEND counts as ascending. The rotation flag below works
    // the other way round and needs ROTATED to be set.
    a->AvhIsAscending = StartsWith(value, "DESCEND") ? 0 : 1;
  } else if (strcasecmp(l, "AvhIsImageRotated") == 0) {
    a->AvhIsImageRotated = StartsWith(value, "ROTATED") ? 1 : 0;
  } else {
    for (int k = 0; k < GDB_AVHRR_TEXT_FIELDS; ++k)
      if (strcasecmp(l, GDBAvhrrTextLabels[k]) == 0) {
        // The whole member is cleared first, so a shorter value leaves no tail of the old one.
        std::memset(a->AvhText[k], 0, sizeof a->AvhText[k]);
        std::memcpy(a->AvhText[k], value.data(), std::min<size_t>(value.size(), 16));
        return true;
      }
    // Remembered before SetFromTable overwrites it, because it is the length of the old array.
    // Going from 3 to 5 copies 3 records and leaves 2 zeroed; going from 5 to 2 keeps the first 2.
    const int before = a->AvhNumScanlineRecords;
    if (!SetFromTable(kAvhrrCounts, a, label, value)) return false;
    // The records cannot be edited as text, but their count can: the array
    // follows it, so that the count never claims records it lacks.
    const int after = a->AvhNumScanlineRecords = std::max(a->AvhNumScanlineRecords, 0);
    if (after != before) {
      GDBAvhrrLine* lines = GDBNewZeroed<GDBAvhrrLine>(static_cast<size_t>(after));
      if (a->Line && lines)
        std::memcpy(lines, a->Line, sizeof(GDBAvhrrLine) * static_cast<size_t>(std::min(before, after)));
      std::free(a->Line);
      a->Line = lines;
    }
  }
  return true;
}

// Cuts at the end only, and gives an empty string when the text consists of nothing but blanks.
std::string Trimmed(const std::string& text, const char* blanks) {
  const size_t end = text.find_last_not_of(blanks);
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// Takes one line apart and offers it to the handlers in turn. Common labels come first, so a
// type-specific field cannot reuse one of their names.
void ApplyLine(GDBSatEphemeris* r, const char* line) {
  // The first colon separates label and value, so a value such as a time of day may contain
  // further colons.
  const char* colon = std::strchr(line, ':');
  if (!colon) return;
  const std::string label = Trimmed(std::string(line, colon), " \t");
  const char* v = colon + 1;
  while (*v == ' ' || *v == '\t') ++v;
  // Line ends go, including the line feed that a false CornerAvail carries, but trailing blanks
  // stay part of the value.
  const std::string value = Trimmed(v, "\r\n");
  // An empty value leaves the field as it was, so a text cannot be emptied this way. Lines
  // starting with ! or # are comments.
  if (value.empty() || label.empty() || label[0] == '!' || label[0] == '#') return;
  if (SetFromTable(kCommon, r, label, value)) return;
  if (strcasecmp(label.c_str(), "Type") == 0) {
    // A name not in the list means NO_DATA, and SwitchType then drops the type record the orbit
    // had.
    int type = GDB_ORBIT_NO_DATA;
    for (int t = GDB_ORBIT_ATTITUDE; t <= GDB_ORBIT_AVHRR; ++t)
      if (strcasecmp(value.c_str(), kTypeNames[t]) == 0) type = t;
    SwitchType(r, type);
    return;
  }
  GDBOrbitLine* holder = r->OrbitLine;
  bool known = false;
  if (holder && r->Type == GDB_ORBIT_ATTITUDE && holder->AttitudeSeg)
    known = ApplyAttitude(holder->AttitudeSeg, label, value);
  else if (holder && r->Type == GDB_ORBIT_RADAR && holder->RadarSegment)
    known = ApplyRadar(holder->RadarSegment, label, value);
  else if (holder && r->Type == GDB_ORBIT_AVHRR && holder->AvhrrSegment)
    known = ApplyAvhrr(holder->AvhrrSegment, label, value);
  // Reported for debugging only; the remaining lines are still applied. Lines for a type other
  // than the current one end up here as well.
  if (!known) Debug("Unknown label: %s\n", label.c_str());
}

}  // namespace

// The record is filled as a side effect and stays with the caller, who also owns the returned
// lines. The checks rely on the IMPErr calls not returning: they leave the lambda for the trap,
// which answers null.
char** OrbitToText(FILE* fp, int segment, GDBSatEphemeris* record, int level) {
  return IMPTrapValue<char**>(nullptr, [&]() -> char** {
    GDBHandleInfo(fp, 46);
    if (segment < 0) IMPErrInt(11, IMP_ERROR, "segno", segment, -1);
    if (!record) IMPErrChar(11, IMP_ERROR, "segment", fp2name(fp));
    // Segment 0 asks for the first orbit segment. When there is none, the check that follows
    // raises error 20.
    if (segment == 0) segment = GDBSegNext(fp, GDB_SEG_ORBIT, 0);
    if (segment < 1 || !GDBSegExist(fp, GDB_SEG_ORBIT, segment)) IMPErrInt(20, IMP_ERROR, "segno", segment, -1);
    GDBSatEphemerisIO(fp, 0, segment, record);

    StringListBuilder out;
    AddFields(out, kCommon, record);
    // A type outside the known range is shown as NO_DATA, since it would otherwise index past
    // kTypeNames. The record itself keeps its value.
    const int type = record->Type >= GDB_ORBIT_NO_DATA && record->Type <= GDB_ORBIT_AVHRR ? record->Type : 0;
    out.Add(MkName("%-20s: %s", "Type", kTypeNames[type]));
    const GDBOrbitLine* holder = record->OrbitLine;
    if (level >= 1 && holder) {
      if (type == GDB_ORBIT_ATTITUDE && holder->AttitudeSeg) AddAttitude(out, holder->AttitudeSeg, level);
      if (type == GDB_ORBIT_RADAR && holder->RadarSegment) AddRadar(out, holder->RadarSegment, level);
      if (type == GDB_ORBIT_AVHRR && holder->AvhrrSegment) AddAvhrr(out, holder->AvhrrSegment, level);
    }
    return out.Release();
  });
}

// For segment 0 the lines are applied on top of whatever the caller's record already contains, so
// it must be initialised beforehand.
int TextToOrbit(FILE* fp, int segment, GDBSatEphemeris* record, char** lines, const char* name,
                const char* description) {
  if (IMPTrap([&] {
        GDBHandleInfo(fp, 46);
        if (!fpTestFlag(fp, FPF_WRITE)) IMPErrChar(46, IMP_ERROR, "fp", fp2name(fp));
        if (!lines || !lines[0]) IMPErrChar(11, IMP_ERROR, "stringList", fp2name(fp));
        if (segment < 0) IMPErrInt(11, IMP_ERROR, "segno", segment, -1);
        if (!record) IMPErrChar(11, IMP_ERROR, "segment", fp2name(fp));
        if (segment > 0) {
          if (!GDBSegExist(fp, GDB_SEG_ORBIT, segment)) IMPErrInt(20, IMP_ERROR, "segno", segment, -1);
          // Read first, so that fields no line mentions are written back with the segment's own
          // values.
          GDBSatEphemerisIO(fp, 0, segment, record);
        }
        for (char** line = lines; *line; ++line) ApplyLine(record, *line);
        // Created only after the lines have been applied, so an error raised by one of them leaves
        // no new segment in the file. Name and description are cut to 8 and 64 characters.
        if (segment == 0) {
          const std::string segmentName = std::string(name ? name : "ORBIT").substr(0, 8);
          const std::string text = std::string(description ? description : "").substr(0, 64);
          segment = GDBSegCreate(fp, segmentName.c_str(), text.c_str(), GDB_SEG_ORBIT);
          if (segment < 1) IMPErrInt(23, IMP_ERROR, "segno", segment, -1);
        }
        GDBSatEphemerisIO(fp, 1, segment, record);
      }))
    return 0;
  return imp_errno;
}
