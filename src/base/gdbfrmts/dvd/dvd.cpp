// The reading half of the Survey of India driver: the probe, the file set
// and its sections, the index of the feature records, and the shapes,
// descriptions, projection and metadata of the layers.
#include "base/gdbfrmts/dvd/dvd.h"

#include <fnmatch.h>
#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/openlayers.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/dvd/dvdfile.h"
#include "base/low/debug.h"
#include "base/low/directory.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

// Turns column-oriented text sections into vector layers that are read on demand. DVDProbe
// recognises a file or directory, and DVDOpen reads the sections into a DVDFileInfo, keeps the
// text of the data files in memory and indexes feature records by kind and major code; a non-empty
// group becomes a layer. DVDGetShape later goes back to the indexed position in that text and
// parses one shape. Open files sit in a linked list, and a lookup moves the match to its head,
// which later code relies on. A directory probe also leaves a file extension behind for the next
// open, so probing and opening are linked by state.
const char* const kDVDSections[DVD_SECTION_COUNT] = {"VOLDTRY", "GENINFO", "COMPIND", "ADMNIND",
                                                     "SPLFTNT", "CROSMRK", "DATACAT", "DATAFIL"};

namespace {

// Head of the list of open files. Known moves the file it finds to this place, so after a
// successful lookup gFiles is that file; DVDClose, DVDLayerOf and DVDGetShape depend on it.
DVDFileInfo* gFiles = nullptr;
// The extension a directory probe found, used by the next open.
std::string gExtension;

// Indexed by record kind, in the same order as kPointsPerLine. The first %s takes the "Purple "
// prefix or nothing, the second the name of the major code, so an entry must keep exactly two %s.
const char* const kKindTexts[DVD_KIND_COUNT] = {"%s%s Multi-point features",
                                                "%s%s SPF: No orientation, no height",
                                                "%s%s SPF: Orientation, no height",
                                                "%s%s SPF: No orientation, height",
                                                "%s%s SPF: Orientation, height",
                                                "%s%s Text",
                                                "%s%s Line features"};

// Points a data line holds, by kind (0 for the text kind).
const int kPointsPerLine[DVD_KIND_COUNT] = {3, 3, 2, 2, 1, 0, 3};

// Takes the code without its hundreds; KindDescription reduces it first. A code outside the table
// gives "Unknown" rather than null, so the result can go straight into a format.
const char* MajorName(int code) {
  static const struct {
    int code;
    const char* name;
  } kNames[] = {{10, "General Information"},
                {11, "Roads"},
                {12, "Road Constructions"},
                {13, "Road Border"},
                {14, "Embankment"},
                {15, "Roads Under Construction"},
                {16, "Railways"},
                {17, "Railway Constructions"},
                {18, "Railway Structures"},
                {19, "Railway Under Construction"},
                {20, "Airfields"},
                {21, "Hydrography"},
                {22, "Hydro Constructions"},
                {23, "River Banks"},
                {24, "Coast"},
                {25, "Blue Wash"},
                {30, "Vegetation"},
                {31, "Structures"},
                {32, "Special Sites"},
                {33, "Landforms"},
                {34, "Hypsography"},
                {35, "Hypso Text"},
                {36, "Geodetic Control"},
                {37, "Built Up Areas And Buildings"},
                {38, "Antiquities"},
                {39, "Administrative Boundaries"},
                {40, "Boundary Demarcation"},
                {41, "Administrative Divisions"},
                {50, "Transmission Lines"}};
  for (const auto& n : kNames)
    if (n.code == code) return n.name;
  return "Unknown";
}

// Strips white space at both ends. Lines from DVDReadLine are padded to 72 columns, so fields cut
// from them need this before they are stored or compared.
std::string Trimmed(std::string s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  size_t first = 0;
  while (first < s.size() && std::isspace(static_cast<unsigned char>(s[first]))) ++first;
  return s.substr(first);
}

// A substr that gives an empty string when the start lies beyond the end, where
// std::string::substr would throw.
std::string Cut(const std::string& s, size_t from, size_t length) {
  return from < s.size() ? s.substr(from, length) : std::string();
}

// Loads a whole file into memory. An error while opening is trapped and answered with false, so
// callers can try files that may not exist. An empty file still counts as read and gives an empty
// text.
bool ReadText(const std::string& path, std::string* text) {
  FILE* fp = nullptr;
  IMPTrapHere([&] { fp = DKOpen(path.c_str(), DVD_FORMAT, "ru"); });
  if (!fp) return false;
  DKCloser closer{fp};
  int64_t size = DKSize(path.c_str());
  text->assign(static_cast<size_t>(size > 0 ? size : 0), '\0');
  int64_t got = size > 0 ? DKRead(fp, &(*text)[0], 0, size) : 0;
  // A short read shrinks the text to the bytes really obtained, so no zero padding is left to be
  // parsed as lines.
  text->resize(static_cast<size_t>(got > 0 ? got : 0));
  return true;
}

void SetMeta(DVDFileInfo* file, const std::string& key, const std::string& value) {
  file->metadata = SetAuxEntry(file->metadata, key.c_str(), value.c_str());
}

// ---- section bodies ----

// The lines of one section file, read with the driver's line reader.
struct Lines {
  // Keeps a pointer to the text, not a copy: the string must outlive the reader and must not be
  // moved or replaced while Next is still being called.
  explicit Lines(const std::string* t, size_t p = 0) : text(t), position(p) {}
  const std::string* text;
  size_t position;
  std::string line;
  bool Next() { return DVDReadLine(*text, &position, &line); }
};

// Columns 0 to 59 hold the sheet name, followed by the edition number and year. Any metadata
// already present means an earlier header was taken, so in a set of files the first header read
// wins.
void ReadFirstHeaderLine(DVDFileInfo* file, const std::string& line) {
  if (file->metadata) return;
  int edition = 0, year = 0;
  std::sscanf(Cut(line, 60, std::string::npos).c_str(), "%d %d", &edition, &year);
  SetMeta(file, "Topo sheet number", Trimmed(Cut(line, 0, 60)));
  SetMeta(file, "Edition number", std::to_string(edition));
  SetMeta(file, "Edition year", std::to_string(year));
}

// The entries go to the debug output only, but they still have to be read: this leaves the reader
// at the header of the section that follows.
void ReadVolumeDirectory(Lines* in) {
  if (!in->Next()) return;
  int entries = 0;
  std::sscanf(in->line.c_str(), "%d", &entries);
  for (int i = 0; i < entries && i < 10000 && in->Next(); ++i) DebugOver(1, "DVD nBase %d: %s\n", i, in->line.c_str());
}

// Tests the first four characters only; a longer number or text behind them still passes. It is
// used to tell a year from a name.
bool FourDigits(const std::string& s) {
  return s.size() >= 4 && std::isdigit(static_cast<unsigned char>(s[0])) &&
         std::isdigit(static_cast<unsigned char>(s[1])) && std::isdigit(static_cast<unsigned char>(s[2])) &&
         std::isdigit(static_cast<unsigned char>(s[3]));
}

const char* SecurityText(int code) {
  static const char* const kTexts[] = {"Not classified", "Restricted", "Restricted and for Defense Forces only",
                                       "Secret", "Top Secret"};
  return code >= 0 && code <= 4 ? kTexts[code] : "Unknown";
}

// Reads the section line by line in fixed order, so a line must be consumed even when its content
// is not used. A text that ends early makes it return with whatever was stored up to then. On the
// normal way out the reader stands behind the last line that belongs to the section, because
// ReadSections goes on from there.
void ReadGeneralInformation(DVDFileInfo* file, Lines* in) {
  int controls = 0;  // control points the projection line announces
  if (!in->Next()) return;
  file->description = Trimmed(Cut(in->line, 0, 60));
  int states = 0, scale = 0;
  std::sscanf(Cut(in->line, 60, std::string::npos).c_str(), "%d %d", &states, &scale);
  SetMeta(file, "Scale", std::to_string(scale));
  std::vector<std::pair<std::string, int>> stateList;
  int districts = 0;
  for (int s = 0; s < states && s < 1000 && in->Next(); ++s) {
    std::string name = Trimmed(Cut(in->line, 0, 68));
    // The district count of the state stands from column 68 on. The sum of these counts says how
    // many district lines follow the list of states.
    int count = std::atoi(Cut(in->line, 68, std::string::npos).c_str());
    stateList.push_back({name, count});
    districts += count;
    SetMeta(file, "State_" + std::to_string(s + 1), name);
  }
  bool pending = false;  // the surveyed year line is already read
  size_t state = 0;
  int within = 0;
  for (int d = 0; d < districts && in->Next(); ++d) {
    // A line starting with four digits is taken as the surveyed year, which means fewer districts
    // were listed than announced. It is already consumed, so pending keeps the code below from
    // reading another line over it.
    if (FourDigits(in->line)) {
      pending = true;
      break;
    }
    // Moves on to the state the next district belongs to, and passes over states without
    // districts. With counts 2, 0 and 1 the third district line finds within at 2, skips the
    // second state and becomes District_1 of the third.
    while (state < stateList.size() && within >= stateList[state].second) {
      ++state;
      within = 0;
    }
    if (state >= stateList.size()) break;
    ++within;
    SetMeta(file, stateList[state].first + "_District_" + std::to_string(within), Trimmed(Cut(in->line, 0, 72)));
  }
  if (!pending && !in->Next()) return;
  {
    std::string year = Cut(in->line, 0, 60);
    int code = -1;
    // The classification code normally stands from column 60 on. When nothing is there, the last
    // character of the trimmed line is the code and the text before its separator is the year:
    // "1975-76 2" gives the year "1975-76" and code 2.
    if (std::sscanf(Cut(in->line, 60, std::string::npos).c_str(), "%d", &code) != 1) {
      year = Trimmed(in->line);
      code = year.empty() ? -1 : year.back() - '0';
      year = year.size() >= 2 ? year.substr(0, year.size() - 2) : std::string();
    }
    SetMeta(file, "Surveyed Year", Trimmed(year));
    SetMeta(file, "Security Classification", SecurityText(code));
  }
  if (!in->Next()) return;
  {
    int topology = 0, accuracy = 0;
    char name[64] = "", units[64] = "", resolution[64] = "";
    std::sscanf(in->line.c_str(), "%d %63s %63s %63s %d %d", &topology, name, units, resolution, &accuracy, &controls);
    static const char* const kTopology[] = {"DVD data with no topology", "DVD data with partial topology",
                                            "DVD data with full topology"};
    if (topology >= 1 && topology <= 3)
      DebugOver(1, "%s - value may be incorrect.\n", kTopology[topology - 1]);
    else
      DebugOver(1, "DVD %d is an unknown topology type\n - value may be incorrect.\n", topology);
    // Keeps the first four characters of the name, which is the length of the "POLY" and "LAMB"
    // that DVDGetProjectionInfo compares with.
    std::snprintf(file->projection, sizeof file->projection, "%.4s", name);
    DebugOver(1, "DVD units %s, resolution %8.2f, accuracy %d\n", units, DVDNumber(resolution), accuracy);
  }
  // This line is read whatever the projection is, to keep the reader in step; its numbers are used
  // as latitude and longitude for the polyconic case alone.
  if (!in->Next()) return;
  if (strncasecmp(file->projection, "POLY", 4) == 0) {
    std::string t[6];
    if (DVDSplitLine(in->line, t) >= 2) {
      file->centralLatitude = DVDNumber(t[0]);
      file->centralLongitude = DVDNumber(t[1]);
    }
  }
  // Two lines are passed over, and the third holds the false easting and northing.
  if (!in->Next() || !in->Next() || !in->Next()) return;
  {
    std::string t[6];
    if (DVDSplitLine(in->line, t) >= 2) {
      file->falseEasting = DVDNumber(t[0]);
      file->falseNorthing = DVDNumber(t[1]);
    }
  }
  // Remembers the place in front of the line read ahead next. If no control points are announced,
  // that line belongs to the next section and the reader is set back to here.
  size_t before = in->position;
  if (!in->Next()) return;
  auto isControlPoint = [](const std::string& l) {
    std::string s = Trimmed(l);
    for (const char* label : {"\"SW\"", "\"SE\"", "\"NE\"", "\"NW\""})
      if (strncasecmp(s.c_str(), label, 4) == 0) return true;
    return false;
  };
  if (!isControlPoint(in->line)) {
    char variation[64] = "", direction[64] = "";
    int change = 0, year = 0;
    std::sscanf(in->line.c_str(), "%63s %63s %d %d", variation, direction, &change, &year);
    SetMeta(file, "Magnetic variation from True North", variation);
    SetMeta(file, "Magnetic variation E or W of True North", direction);
    SetMeta(file, "Annual change in magnetic variation", std::to_string(change));
    SetMeta(file, "Year of magnetic variation", std::to_string(year));
    // The copyright text runs from behind the year of variation to the
    // four digits of the year of copyright.
    std::string year4 = std::to_string(year);
    size_t at = in->line.find(year4);
    at = at == std::string::npos ? in->line.size() : at + year4.size();
    size_t copyrightYear = at;
    while (copyrightYear < in->line.size() && !FourDigits(in->line.substr(copyrightYear))) ++copyrightYear;
    std::string copyright = Trimmed(in->line.substr(at, copyrightYear - at));
    // In a long text, runs of blanks shrink to one: a pass erases one blank of a pair, and the
    // loop ends when no pair is left.
    if (copyright.size() > 24)
      for (size_t p; (p = copyright.find("  ")) != std::string::npos;) copyright.erase(p, 1);
    SetMeta(file, "Copyright", copyright);
    int copyYear = 0, interval = 0, degrees = 0, minutes = 0;
    char eastWest[64] = "", grid[64] = "";
    std::string rest = Cut(in->line, copyrightYear, std::string::npos);
    int got =
        std::sscanf(rest.c_str(), "%d %d %d %d %63s %63s", &copyYear, &interval, &degrees, &minutes, eastWest, grid);
    if (got != 6) std::sscanf(rest.c_str(), "%d %d", &copyYear, &interval);
    SetMeta(file, "Year of copyright", std::to_string(copyYear));
    SetMeta(file, "Contour interval", std::to_string(interval));
    // The grid alignment values are stored only if all six items were read, so a line that ends
    // after the contour interval does not produce an alignment of zero degrees.
    if (got == 6) {
      SetMeta(file, "Mean grid North alignment", std::to_string(degrees) + "d " + std::to_string(minutes) + "m");
      SetMeta(file, "East or west of True North", eastWest);
      SetMeta(file, "Grid name", grid);
    }
    if (!in->Next()) return;
    // The surveyor's name varies in length and is followed by a flag of 0 or 1, so the first such
    // digit marks where the name ends. A line with neither digit is cut at column 64 instead.
    size_t digit = in->line.find('0');
    if (digit == std::string::npos) digit = in->line.find('1');
    int verified = 0;
    char heights[64] = "", water[64] = "";
    std::string surveyor;
    if (digit != std::string::npos) {
      surveyor = in->line.substr(0, digit);
      std::sscanf(in->line.c_str() + digit, "%d %63s %63s", &verified, heights, water);
    } else {
      surveyor = Cut(in->line, 0, 64);
      std::sscanf(Cut(in->line, 64, std::string::npos).c_str(), "%d %63s %63s", &verified, heights, water);
    }
    SetMeta(file, "Surveyor General", Trimmed(surveyor));
    SetMeta(file, "Administrative boundary verification remark", verified ? "Verified" : "Not verified");
    SetMeta(file, "Heights adjusted", strcasecmp(heights, "Y") == 0 ? "Yes" : "No");
    SetMeta(file, "Includes territorial water", strcasecmp(water, "Y") == 0 ? "Yes" : "No");
    for (const char* key : {"Adjoining sheets(NW to E)", "Adjoining sheets(SE to W)", "Adjoining international sheets"})
      if (in->Next()) SetMeta(file, key, Trimmed(in->line));
    // The optional block has been consumed, so the place to return to moves behind it. The line
    // read next is either the first control point or the start of another section.
    before = in->position;
    if (!in->Next()) return;
  }
  // The projection line says how many control points follow; a section
  // after them in the same file is left to the caller.
  if (controls <= 0) {
    // Gives the line read ahead back to the caller, who expects to find the header of the next
    // section there.
    in->position = before;
    return;
  }
  for (int i = 0; i < controls && i < 1000; ++i) {
    // The first control point line was already read above, so reading starts with the second.
    if (i > 0 && !in->Next()) return;
    char label[64] = "", lat[64] = "", lon[64] = "", x[64] = "", y[64] = "";
    // A line without five words is passed over but still counts as one of the announced control
    // points.
    if (std::sscanf(in->line.c_str(), "%63s %63s %63s %63s %63s", label, lat, lon, x, y) != 5) continue;
    std::string l = label;
    // Takes off a matching pair of quotes, so that "SW" in quotes is stored under the key "Control
    // point SW".
    if (l.size() > 2 && (l[0] == '"' || l[0] == '\'') && l.back() == l[0]) l = l.substr(1, l.size() - 2);
    char value[128];
    std::snprintf(value, sizeof value, "%12.6f %12.6f %10.2f %10.2f", DVDNumber(lat), DVDNumber(lon), DVDNumber(x),
                  DVDNumber(y));
    SetMeta(file, "Control point " + l, value);
  }
}

// Stores the names of the major codes as metadata. The closing line of totals is only reported,
// but reading it puts the reader at the next section.
void ReadCatalogue(DVDFileInfo* file, Lines* in) {
  if (!in->Next()) return;
  int zero = 0, codes = 0;
  std::sscanf(in->line.c_str(), "%d %d", &zero, &codes);
  for (int i = 0; i < codes && i < 1000 && in->Next(); ++i) {
    int code = 0, n = 0;
    // The %n stores where the number ended, so the rest of the line, which may contain blanks, can
    // be taken as the name.
    if (std::sscanf(in->line.c_str(), "%d%n", &code, &n) < 1) continue;
    SetMeta(file, "Major Code " + std::to_string(code), Trimmed(in->line.substr(static_cast<size_t>(n))));
  }
  if (in->Next()) {
    int nodes = 0, arcs = 0, areas = 0, texts = 0;
    std::sscanf(in->line.c_str(), "%d %d %d %d", &nodes, &arcs, &areas, &texts);
    DebugOver(1, "DVD 3 num nodes %d, num arcs %d, num areas %d, num texts %d\n", nodes, arcs, areas, texts);
  }
}

// ---- the feature index ----

struct Slots {
  // One slot for each pair of kind and major code, at index kind * DVD_MAJOR_COUNT + major.
  // IndexData uses the same formula, and DVDOpen walks the slots in this order, so layers are
  // numbered by kind first and by major code within a kind.
  std::vector<DVDLayerInfo> slots{DVD_KIND_COUNT * DVD_MAJOR_COUNT};
  Slots() {
    for (size_t i = 0; i < slots.size(); ++i) {
      slots[i].kind = static_cast<int>(i) / DVD_MAJOR_COUNT;
      slots[i].major = static_cast<int>(i) % DVD_MAJOR_COUNT;
    }
  }
};

// Where the next line holding more than white space begins.
size_t NextLineStart(const std::string& text, size_t position) {
  while (position < text.size()) {
    size_t end = text.find('\n', position);
    if (end == std::string::npos) end = text.size();
    if (text.find_first_not_of(" \t\r", position) < end) return position;
    position = end + 1;
  }
  return text.size();
}

// Indexes the records of a data file; with toEnd false it stops where the
// section's header says it ends.
void IndexData(DVDFileInfo* file, Slots* slots, int dataFile, size_t start, bool toEnd) {
  // The file is named by its index because entries refer to it that way; a pointer to the text
  // would not survive dataFiles growing.
  const std::string& text = file->dataFiles[static_cast<size_t>(dataFile)].text;
  Lines in{&text, start};
  // The line total in the section header includes the two header lines, which were read before
  // start, so the count begins at 2.
  int count = 2;
  while (toEnd || count < file->expectedLines) {
    size_t lineStart = NextLineStart(text, in.position);
    in.position = lineStart;
    if (!in.Next()) break;
    int major = 0, minor = 0, kind = 0, n = 0;
    char value[64];
    // A line that does not parse as a record header ends the index. With toEnd set, this or the
    // end of the text is what stops the loop.
    if (std::sscanf(in.line.c_str(), "%d %d %d %63s %d", &major, &minor, &kind, value, &n) < 5) break;
    // The kind indexes kPointsPerLine, and kind and major together index the slots, so both are
    // checked against their ranges before use.
    if (kind < 0 || kind >= DVD_KIND_COUNT || major < 0 || major >= DVD_MAJOR_COUNT || n < 0) {
      DebugOver(1, "DVD record of kind %d, major code %d passed over\n", kind, major);
      ++count;
      continue;
    }
    int shapes, lines;
    // Works out how many shapes a record gives and how many lines follow its header. Text is one
    // shape on one line; kinds 0 and 6 make a single shape from n points, three to a line; the
    // others make a shape of each point. Kind 2 with 5 points gives 5 shapes on (5 + 1) / 2 = 3
    // lines.
    if (kind == 5) {
      shapes = lines = 1;
    } else if (kind == 0 || kind == 6) {
      shapes = 1;
      lines = (n + 2) / 3;
    } else {
      shapes = n;
      lines = (n + kPointsPerLine[kind] - 1) / kPointsPerLine[kind];
    }
    // A count that the rest of the file could not hold is damage: the
    // index is not sized by it.
    if (static_cast<size_t>(lines) * 2 > text.size() - in.position + 2) {
      DebugOver(1, "DVD record at %zu claims %d points beyond the end of the file\n", lineStart, n);
      break;
    }
    DVDLayerInfo& slot = slots->slots[static_cast<size_t>(kind * DVD_MAJOR_COUNT + major)];
    // Shapes of one record share the position of its header and differ in the ordinal, which
    // counts from 1. DVDGetShape uses the ordinal to find the point's line and its place on that
    // line.
    for (int k = 1; k <= shapes; ++k) slot.entries.push_back({static_cast<int64_t>(lineStart), k, dataFile});
    // Counts the header line together with the data lines, the same way as the section header's
    // total.
    count += lines + 1;
    for (int l = 0; l < lines; ++l)
      if (!in.Next()) break;
  }
  if (toEnd && count != file->expectedLines) {
    if (count > file->expectedLines)
      DebugOver(1, "Found extra records in datafil: found %d but expecting %d\n", count, file->expectedLines);
    else
      DebugOver(1, "Found less records than expected in datafil: found %d but expecting %d\n", count,
                file->expectedLines);
    // After reading to the end, the counted total replaces the announced one.
    file->expectedLines = count;
  }
}

// The second line of a data section holds the section word and three numbers, the last being its
// total number of lines. A line that cannot be read gives 0.
int ExpectedLines(const std::string& secondLine) {
  char word[128];
  int a = 0, b = 0, c = 0;
  std::sscanf(secondLine.c_str(), "%127s %d %d %d", word, &a, &b, &c);
  return c;
}

bool Contains(const std::string& word, const char* a, const char* b) {
  return word.find(a) != std::string::npos || word.find(b) != std::string::npos;
}

std::string FirstWord(const std::string& line) {
  char word[128] = "";
  std::sscanf(line.c_str(), "%127s", word);
  return word;
}

std::string Join(const std::string& directory, const std::string& name) {
  return directory.empty() ? name : directory + "/" + name;
}

// Reads every section of one text (a whole set in one file, or one
// section file); answers how many sections it held.
int ReadSections(DVDFileInfo* file, Slots* slots, const std::string& name, bool* hasData) {
  // The text is stored in the file's list before it is parsed, since the entries made by IndexData
  // refer to it by its place there. It is taken out again if it cannot be read or holds no data
  // section.
  file->dataFiles.push_back({name, std::string()});
  std::string& text = file->dataFiles.back().text;
  if (!ReadText(name, &text)) {
    file->dataFiles.pop_back();
    return 0;
  }
  Lines in{&text};
  int sections = 0;
  if (!in.Next()) return 0;
  for (;;) {
    // At the top of a pass the reader's current line is the first header line of a section; the
    // line read next carries the section word.
    ReadFirstHeaderLine(file, in.line);
    if (!in.Next()) break;
    std::string word = FirstWord(in.line);
    if (word == "VOLDTRY") {
      ReadVolumeDirectory(&in);
    } else if (word == "GENINFO" || Contains(word, "GENIN", "genin")) {
      ReadGeneralInformation(file, &in);
    } else if (word == "DATACAT") {
      // DATACAT has to be tested before the data section, because the looser test there accepts
      // any word containing "DATA".
      ReadCatalogue(file, &in);
    } else if (word == "DATAFIL" || Contains(word, "DATA", "data")) {
      file->expectedLines = ExpectedLines(in.line);
      *hasData = true;
      IndexData(file, slots, static_cast<int>(file->dataFiles.size()) - 1, in.position, false);
      // Lines left after the indexed ones: the next section's header.
      Lines rest{&text};
      rest.position = in.position;
      // Passes over the data section by its announced length, from the same start as the index.
      // The reader thus reaches the following section even when indexing stopped early at a
      // damaged record.
      int skip = file->expectedLines - 2;
      for (int i = 0; i < skip && rest.Next(); ++i) {
      }
      in.position = rest.position;
    } else {
      DebugOver(1, "Unexpected file section \"%s\" from line %s in DATAFIL\n", word.c_str(), in.line.c_str());
    }
    ++sections;
    if (!in.Next()) break;
  }
  // Without a data section no entry refers to this text, so it need not stay in memory.
  if (!*hasData) file->dataFiles.pop_back();
  return sections;
}

// A section file of the set: "<SECTION>.<ext>" when it exists, else the
// one entry matching a pattern.
std::string SectionPath(const std::string& directory, const char* section, const std::string& extension,
                        std::initializer_list<const char*> patterns) {
  // The exact name is tried first, for example VOLDTRY.txt for the extension "txt". The patterns
  // follow in the order given, and one counts only if a single file matches it; an empty result
  // means the section was not found.
  std::string exact = Join(directory, std::string(section) + "." + extension);
  if (DKCheck(exact.c_str()) && !IMPIsDirectory(exact.c_str())) return exact;
  for (const char* pattern : patterns) {
    std::string found = DVDFindSectionFile(directory.c_str(), pattern, section);
    if (!found.empty()) return Join(directory, found);
  }
  return std::string();
}

// Reads a set kept as one file per section, in the order volume directory, general information,
// catalogue, data. With dataDone the data was already indexed from the opened file, and the
// function stops after the catalogue so that no shape is listed twice.
void ReadFileSet(DVDFileInfo* file, Slots* slots, const std::string& directory, const std::string& extension,
                 bool dataDone) {
  std::string kept;  // the first header line of the set
  std::vector<std::string> used;
  // An empty path stands for a section that was not found, and reads as a failure without touching
  // the disk.
  auto open = [&](const std::string& path, std::string* text) { return !path.empty() && ReadText(path, text); };
  std::string text;
  std::string path = SectionPath(directory, "VOLDTRY", extension, {"*vold*"});
  if (open(path, &text)) {
    Lines in{&text};
    if (in.Next()) {
      ReadFirstHeaderLine(file, in.line);
      kept = in.line;
      if (in.Next() && strncasecmp(in.line.c_str(), "VOLDTRY", 7) == 0) ReadVolumeDirectory(&in);
    }
    used.push_back(path);
  }
  path = SectionPath(directory, "GENINFO", extension, {"*genin*"});
  if (open(path, &text)) {
    Lines in{&text};
    if (in.Next()) {
      ReadFirstHeaderLine(file, in.line);
      // Falls back to this header when the set has no volume directory. The search for feature
      // files at the end needs some first line to compare with.
      if (kept.empty()) kept = in.line;
      std::string word = FirstWord(in.Next() ? in.line : std::string());
      if (strncasecmp(word.c_str(), "GENINFO", 7) == 0 || Contains(word, "GENIN", "genin"))
        ReadGeneralInformation(file, &in);
    }
    used.push_back(path);
  }
  path = SectionPath(directory, "DATACAT", extension, {"*datac*"});
  if (open(path, &text)) {
    Lines in{&text};
    if (in.Next() && in.Next() && strncmp(in.line.c_str(), "DATACAT", 7) == 0) ReadCatalogue(file, &in);
    used.push_back(path);
  }
  if (dataDone) return;
  // "*data*" also matches the catalogue, and two matches count as none; "*dataf*" then picks the
  // data file alone.
  path = SectionPath(directory, "DATAFIL", extension, {"*data*", "*dataf*"});
  DVDDataFile data{path, std::string()};
  if (open(path, &data.text)) {
    Lines in{&data.text};
    if (in.Next() && in.Next() && strncmp(in.line.c_str(), "DATAFIL", 7) == 0) {
      file->expectedLines = ExpectedLines(in.line);
      // Moves the text away from under the reader, so from here on only its position is used. The
      // text itself is found through dataFiles.
      file->dataFiles.push_back(std::move(data));
      IndexData(file, slots, static_cast<int>(file->dataFiles.size()) - 1, in.position, true);
      return;
    }
  }
  // Without a DATAFIL section every other file of the set that begins
  // like the set's first line holds features.
  StringList names = IMPDirectory(directory.c_str());
  for (int i = 0; names && names[i]; ++i) {
    std::string candidate = Join(directory, names[i]);
    bool isUsed = false;
    for (const std::string& u : used) isUsed |= u == candidate;
    if (isUsed || IMPIsDirectory(candidate.c_str())) continue;
    DVDDataFile more{candidate, std::string()};
    if (!ReadText(candidate, &more.text)) continue;
    Lines in{&more.text};
    if (!in.Next()) continue;
    // Compares over the length of the shorter line, ignoring case. DVDReadLine pads lines to 72
    // columns, so at least 72 characters have to agree.
    size_t n = std::min(in.line.size(), kept.size());
    if (kept.empty() || strncasecmp(in.line.c_str(), kept.c_str(), n) != 0) continue;
    if (!in.Next()) continue;
    file->expectedLines = ExpectedLines(in.line);
    file->dataFiles.push_back(std::move(more));
    IndexData(file, slots, static_cast<int>(file->dataFiles.size()) - 1, in.position, true);
  }
  DestroyStringList(names);
}

// The order of the fields is a contract with DVDGetShape, which fills a record by counting
// upwards. A field added or moved here needs the same change there. RepCode must stay last, since
// it is reached as nFields - 1.
void DefineFields(GDBLayer_t* layer, int kind) {
  // Defines a field with a default in the union member that fits its type and answers the field's
  // index, which is that of the last field defined.
  auto add = [&](const char* name, int type, double fallback = 0) {
    GDBField value;
    if (type == GDB_FIELD_DOUBLE)
      value.d = fallback;
    else
      value.i = static_cast<int32_t>(fallback);
    GDBDefineNewField(layer, name, nullptr, type, &value, nullptr);
    return layer->nFields - 1;
  };
  add("MajorCode", GDB_FIELD_INTEGER);
  add("MinorCode", GDB_FIELD_INTEGER);
  switch (kind) {
    case 0:
    case 6:
      // The default of -1 stands for no height; DVDGetShape stores the same value when the
      // record's height is negative.
      add("LineHeight", GDB_FIELD_DOUBLE, -1);
      break;
    case 2:
      layer->nAngleField = add("Orientation", GDB_FIELD_DOUBLE);
      layer->nAngleUnit = 1;
      break;
    case 3:
      add("SpotHeight", GDB_FIELD_DOUBLE);
      break;
    case 4:
      layer->nAngleField = add("Orientation", GDB_FIELD_DOUBLE);
      layer->nAngleUnit = 1;
      add("SpotHeight", GDB_FIELD_DOUBLE);
      break;
    case 5: {
      GDBDefineNewField(layer, "Text", nullptr, GDB_FIELD_STRING, nullptr, nullptr);
      layer->nTextField = layer->nFields - 1;
      layer->nAngleField = add("Angle", GDB_FIELD_DOUBLE);
      layer->nAngleUnit = 1;
      layer->nHeightField = add("Height", GDB_FIELD_INTEGER);
      add("Justification", GDB_FIELD_INTEGER);
      break;
    }
    default:
      break;
  }
  layer->nREPCodeField = add("RepCode", GDB_FIELD_INTEGER);
}

std::string KindDescription(int kind, int major) {
  char text[256];
  // Codes from 100 on share the names of the codes below 100: 111 with kind 6 becomes "Purple
  // Roads Line features". The cut to 80 characters fits the 81 bytes DVDSegDescIO writes.
  std::snprintf(text, sizeof text, kKindTexts[kind], major >= 100 ? "Purple " : "", MajorName(major % 100));
  return std::string(text).substr(0, 80);
}

// Finds the open file for a handle, or null. A lookup changes the order of the list, so a
// DVDFileInfo other than the returned one must not be assumed to be at the head afterwards.
DVDFileInfo* Known(const void* handle) { return handle && Promote(handle, &gFiles) ? gFiles : nullptr; }

// Frees a file and what it owns. The file must not be in the list any more, or not yet: DVDClose
// unlinks it first, and DVDOpen calls this for files it never added. Errors are trapped so that
// one failure does not keep the rest from being freed.
void Release(DVDFileInfo* file) {
  for (GDBLayer_t* layer : file->layers) {
    // The layer is unregistered while both the handle and the layer still exist. Its driver data
    // is deleted with its real type and cleared before the layer itself is freed.
    IMPTrapHere([&] { GDBUnregisterOpenLayer(file->handle, layer); });
    delete static_cast<DVDLayerInfo*>(layer->pDriverData);
    layer->pDriverData = nullptr;
    GDBLayerFree(layer);
  }
  // An output file may use the main handle itself; it is left out here because that handle is
  // closed just below.
  for (DVDOutFile& out : file->outFiles)
    if (out.fp && out.fp != file->handle) IMPTrapHere([&] { DKClose(out.fp); });
  // A handle from DKOpen has to be closed, while one made by fpAlloc, as in DVDOpen, is only
  // deallocated.
  if (file->handleIsFile)
    IMPTrapHere([&] { DKClose(file->handle); });
  else if (file->handle)
    fpDealloc(file->handle);
  DestroyStringList(file->metadata);
  delete file;
}

}  // namespace

// ---- shared with the writer ----

DVDFileInfo* DVDFindFile(const void* handle) { return Known(handle); }

// Puts the file at the head of the list, which takes over ownership until DVDClose.
void DVDAddFile(DVDFileInfo* file) {
  file->next = gFiles;
  gFiles = file;
}

// Answers the driver data only if the layer really belongs to an open file, and null otherwise. On
// success that file is at the head of the list, which DVDGetShape uses.
DVDLayerInfo* DVDLayerOf(GDBLayer_t* layer) {
  if (!layer || !Known(layer->fp)) return nullptr;
  for (GDBLayer_t* l : gFiles->layers)
    if (l == layer) return static_cast<DVDLayerInfo*>(layer->pDriverData);
  return nullptr;
}

// ---- lines and numbers ----

bool DVDReadLine(const std::string& text, size_t* position, std::string* line) {
  // Goes on until a line with visible content is found, so blank lines are never returned or
  // counted. The position always ends up behind the line consumed, and a last line without a line
  // end is accepted.
  while (*position < text.size()) {
    size_t end = text.find('\n', *position);
    if (end == std::string::npos) end = text.size();
    std::string raw = text.substr(*position, end - *position);
    *position = end < text.size() ? end + 1 : end;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    bool blank = true;
    for (char c : raw) blank &= std::isspace(static_cast<unsigned char>(c)) != 0;
    if (blank) continue;
    line->clear();
    for (char c : raw) {
      if (c != '\t') {
        line->push_back(c);
        continue;
      }
      // Tabs advance to the next multiple of 8, since fields are cut by column. At length 10 the
      // line grows to 16, and at length 8 also to 16, because a tab adds at least one blank.
      size_t to = (line->size() / 8 + 1) * 8;
      DebugOver(1, "tab at pos %zu substituting %zu spaces\n", line->size(), to - line->size());
      line->append(to - line->size(), ' ');
    }
    // Pads to 72 columns so that callers can cut fixed fields from lines whose trailing blanks
    // were dropped.
    if (line->size() < 72) line->append(72 - line->size(), ' ');
    return true;
  }
  return false;
}

// Splits a line into at most six texts and answers how many were set; the others are left as they
// were, so callers check the count before using one. The padding has to go first, or the test for
// blanks would always succeed.
int DVDSplitLine(const std::string& line, std::string texts[6]) {
  std::string s = line;
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  int n = 0;
  if (s.find(' ') != std::string::npos) {
    size_t at = 0;
    while (n < 6) {
      at = s.find_first_not_of(" \t", at);
      if (at == std::string::npos) break;
      size_t end = s.find_first_of(" \t", at);
      texts[n++] = s.substr(at, end == std::string::npos ? std::string::npos : end - at);
      at = end;
    }
    return n;
  }
  // No blank inside the line means that the numbers fill their 12-column fields and touch.
  // "123456.00000234567.00000" becomes "123456.0" and "234567.0": trailing zeros are dropped, but
  // one digit stays behind the point.
  for (size_t at = 0; at < s.size() && n < 6; at += 12) {
    std::string field = s.substr(at, 12);
    size_t point = field.find('.');
    if (point != std::string::npos)
      while (field.size() > point + 2 && field.back() == '0') field.pop_back();
    texts[n++] = field;
  }
  return n;
}

// Accepts exponents written with D as in Fortran, so "1.5D+03" gives 1500. Text that is not a
// number gives 0 without an error.
double DVDNumber(const std::string& text) {
  std::string s = text;
  for (char& c : s)
    if (c == 'D' || c == 'd') c = 'E';
  return std::strtod(s.c_str(), nullptr);
}

// Looks for one file by pattern, ignoring case. Several matches are treated like none, because
// nothing tells which is meant. The result is the bare name without the directory.
std::string DVDFindSectionFile(const char* directory, const char* pattern, const char* section) {
  StringList names = IMPDirectory(directory);
  std::string found;
  int matches = 0;
  for (int i = 0; names && names[i]; ++i)
    if (fnmatch(pattern, names[i], FNM_CASEFOLD) == 0) {
      ++matches;
      found = names[i];
    }
  DestroyStringList(names);
  if (matches == 0) {
    DebugOver(1, "Could not find %s file nor any other file matching \"%s\"\nin directory %s\n", section, pattern,
              directory);
    return std::string();
  }
  if (matches > 1) {
    DebugOver(1, "Could not find %s file and found more than one file matching \"%s\"\nin directory %s\n", section,
              pattern, directory);
    return std::string();
  }
  // The first file found sets the extension, taken from behind its first dot; later finds leave it
  // alone. DVDOpen then uses it to look for the exact section names.
  if (gExtension.empty()) {
    size_t dot = found.find('.');
    if (dot != std::string::npos) gExtension = found.substr(dot + 1);
  }
  DebugOver(1, "Could not find %s file: using %s instead\n", section, found.c_str());
  return found;
}

// ---- slots ----

int DVDProbe(const GDBTestInfo* probe) {
  if (!probe) return 0;
  if (probe->kind == GDB_PROBE_FILE) {
    if (!probe->header) return 0;
    // The section name in the header is enough. The checks below are for files that do not begin
    // with a volume directory.
    if (std::strstr(probe->header, "VOLDTRY")) return 1;
    if (probe->headerLength < 144) return 0;
    for (int i = 0; i < 144; ++i) {
      unsigned char c = static_cast<unsigned char>(probe->header[i]);
      if (!std::isprint(c) && !std::isspace(c)) return 0;
    }
    // The scan formats let a blank or a line end stand for any white
    // space, so a plain text of numbers (a plain PPM image, say) reads
    // through them too: the lines are checked as lines as well. The first
    // holds the 60-character sheet name and two numbers, the second a
    // name of 7 to 9 characters and four numbers.
    const std::string head(probe->header, static_cast<size_t>(probe->headerLength));
    const size_t end1 = head.find('\n');
    const size_t end2 = end1 == std::string::npos ? std::string::npos : head.find('\n', end1 + 1);
    if (end1 == std::string::npos || end1 < 60 || end2 == std::string::npos) return 0;
    // Counts the whole numbers in a text, or gives -1 if anything but white space is left behind
    // them. A line thus needs the right number of values and nothing else.
    auto numbers = [](const std::string& text) {
      int count = 0;
      const char* at = text.c_str();
      char* next = nullptr;
      for (;;) {
        std::strtol(at, &next, 10);
        if (next == at) break;
        ++count;
        at = next;
      }
      while (*at == ' ' || *at == '\r' || *at == '\t') ++at;
      return *at ? -1 : count;
    };
    if (numbers(head.substr(60, end1 - 60)) != 2) return 0;
    const std::string second = head.substr(end1 + 1, end2 - end1 - 1);
    bool shaped = false;
    // The name may be 7, 8 or 9 characters wide and must be followed by two blanks and exactly
    // four numbers.
    for (size_t width : {7u, 8u, 9u})
      shaped = shaped ||
               (second.size() > width + 2 && second.compare(width, 2, "  ") == 0 && numbers(second.substr(width)) == 4);
    if (!shaped) return 0;
    for (const char* form :
         {"%60c%d%d\n%7c  %d %d %d %d \n", "%60c%d%d\n%8c  %d %d %d %d \n", "%60c%d%d\n%9c  %d %d %d %d \n"}) {
      char sheet[61], name[10];
      int a, b, c, d, e, f;
      // Eight conversions must succeed: the sheet name, two numbers, the section name and four
      // numbers. The %c fields add no terminating zero, so sheet and name are not to be used as
      // strings.
      if (std::sscanf(probe->header, form, sheet, &a, &b, name, &c, &d, &e, &f) == 8) return 1;
    }
    return 0;
  }
  if (probe->kind != GDB_PROBE_DIRECTORY) return 0;
  // Forgets the extension of an earlier probe, since DVDFindSectionFile sets it only while it is
  // empty.
  gExtension.clear();
  bool volume = !DVDFindSectionFile(probe->path, "*vold*", "VOLDTRY").empty();
  bool general = !DVDFindSectionFile(probe->path, "*genin*", "GENINFO").empty();
  bool data = !DVDFindSectionFile(probe->path, "*data*", "DATAFIL").empty() ||
              !DVDFindSectionFile(probe->path, "*dataf*", "DATAFIL").empty();
  bool yes = volume && general && data;
  // Without a volume directory the set is accepted only if the directory holds exactly two files,
  // the general information and the data. This keeps out directories where a pair of names matches
  // by chance among others.
  if (!volume && general && data) {
    StringList names = IMPDirectory(probe->path);
    int files = 0;
    for (int i = 0; names && names[i]; ++i)
      if (!IMPIsDirectory(Join(probe->path, names[i]).c_str())) ++files;
    DestroyStringList(names);
    yes = files == 2;
  }
  // A rejected directory must not leave its extension behind for the next open.
  if (!yes) gExtension.clear();
  return yes ? 1 : 0;
}

FILE* DVDOpen(const char* path, const char* mode) {
  if (!mode || strcasecmp(mode, "r") != 0) IMPErrChar(43, IMP_ERROR, "access", mode ? mode : "");
  bool directory = IMPIsDirectory(path) != 0;
  if (!directory && !DKCheck(path)) IMPError(-1, IMP_ERROR, "%s  %s.\n", "@CannotOpen:Cannot open", path);
  auto* file = new DVDFileInfo;
  // Releases the half-built file on any way out, be it an error or an early return, until f is
  // cleared at the end.
  struct Unwind {
    DVDFileInfo* f;
    ~Unwind() {
      if (f) Release(f);
    }
  } unwind{file};
  // The handle identifies the open set and does not stand for an open disk file; the texts are
  // read through handles of their own and closed again.
  file->handle = static_cast<FILE*>(fpAlloc(path, DVD_FORMAT, nullptr));
  Slots slots;
  if (directory) {
    ReadFileSet(file, &slots, path, gExtension.empty() ? "txt" : gExtension, false);
  } else {
    bool hasData = false;
    int sections = ReadSections(file, &slots, path, &hasData);
    // One section alone means the path names one member of a set, so the other sections are looked
    // for beside it with the same extension. A file with several sections is taken to be complete
    // in itself.
    if (sections == 1) {
      std::string p = path;
      size_t slash = p.find_last_of("/\\");
      std::string dir = slash == std::string::npos ? std::string(".") : p.substr(0, slash);
      size_t dot = p.find_last_of('.');
      // A dot counts only behind the last slash; one in a directory name is not the start of an
      // extension.
      std::string ext =
          dot != std::string::npos && (slash == std::string::npos || dot > slash) ? p.substr(dot + 1) : "";
      // The data section of the file is indexed once: the set's reading
      // passes over its DATAFIL when the file held it.
      ReadFileSet(file, &slots, dir, ext, hasData);
    }
  }
  for (DVDLayerInfo& slot : slots.slots) {
    if (slot.entries.empty()) continue;
    GDBLayer_t* layer = GDBLayerAlloc(file->handle);
    // Segments count from 1 without gaps, as empty slots are skipped; DVDGetLayer subtracts 1 to
    // get back to the index.
    layer->nSegment = static_cast<int>(file->layers.size()) + 1;
    std::string text = KindDescription(slot.kind, slot.major);
    std::free(layer->pszName);
    layer->pszName = _HString(text.c_str());
    std::free(layer->pszDescription);
    layer->pszDescription = _HString(text.c_str());
    DefineFields(layer, slot.kind);
    // Moves the slot's entries to the heap, where the layer owns them through pDriverData until
    // Release. The count is taken from info because the slot has been emptied.
    auto* info = new DVDLayerInfo(std::move(slot));
    info->shapeCount = static_cast<int>(info->entries.size());
    layer->pDriverData = info;
    file->layers.push_back(layer);
    _GDBSetNumShapes(layer, info->shapeCount);
  }
  // A set without any feature is not an error here: the caller gets null, and unwind frees what
  // was built.
  if (file->layers.empty()) return nullptr;
  // The file passes from unwind to the list; without this it would be freed on return while still
  // listed.
  unwind.f = nullptr;
  DVDAddFile(file);
  return file->handle;
}

int DVDClose(FILE* fp) {
  if (!fp) return 0;
  if (!Known(fp)) IMPErrChar(177, IMP_ERROR, "fp", fp2name(fp));
  // Known has just moved this file to the head, so taking off the head removes the right one.
  DVDFileInfo* file = gFiles;
  gFiles = file->next;
  gExtension.clear();
  Release(file);
  return 0;
}

GDBLayer_t* DVDGetLayer(FILE* fp, int segment) {
  DVDFileInfo* file = Known(fp);
  if (!file || segment < 1 || segment > static_cast<int>(file->layers.size())) return nullptr;
  return file->layers[static_cast<size_t>(segment - 1)];
}

// Steps through the segments: 0 or less starts at 1, and -1 means there are no more. Only vector
// segments exist, so other types end at once.
int DVDSegNext(FILE* fp, int layerType, int previous) {
  DVDFileInfo* file = Known(fp);
  if (!file) IMPErrChar(177, IMP_ERROR, "file", fp2name(fp));
  int count = static_cast<int>(file->layers.size());
  if (layerType != GDB_SEG_VECTOR || count == 0) return -1;
  if (previous <= 0) return 1;
  return previous < count ? previous + 1 : -1;
}

// Shape ids count from 0. Passing -1 asks for the first one, and -1 comes back at the end or for a
// layer that is not known.
int DVDGetNextShapeId(GDBLayer_t* layer, int previous) {
  DVDLayerInfo* info = DVDLayerOf(layer);
  if (!info) return -1;
  if (previous == -1) return info->shapeCount > 0 ? 0 : -1;
  return previous >= 0 && previous + 1 < info->shapeCount ? previous + 1 : -1;
}

// Parses one shape anew from the stored text at every call. The caller gets the shape with its own
// copies of vertices and record, and nothing is kept here.
GDBShape* DVDGetShape(GDBLayer_t* layer, int id) {
  DVDLayerInfo* info = DVDLayerOf(layer);
  if (!info) IMPErrChar(177, IMP_ERROR, "file", layer ? fp2name(layer->fp) : "");
  // DVDLayerOf has moved the layer's file to the head of the list.
  DVDFileInfo* file = gFiles;
  if (id < 0 || id >= static_cast<int>(info->entries.size()))
    IMPError(-1, IMP_ERROR, "%s %d.\n", "@InvalidShapeId:Invalid shape id:", id);
  const DVDEntry& entry = info->entries[static_cast<size_t>(id)];
  const std::string& text = file->dataFiles[static_cast<size_t>(entry.dataFile)].text;
  Lines in{&text, static_cast<size_t>(entry.position)};
  int major = 0, minor = 0, kind = 0, count = 0;
  char value[64] = "";
  if (!in.Next() || std::sscanf(in.line.c_str(), "%d %d %d %63s %d", &major, &minor, &kind, value, &count) < 5)
    IMPError(-1, IMP_ERROR, "%s  %d.\n", "@CannotReadRecord:Cannot read datafil record for shape ", id);
  std::vector<GDBVertex> vertices;
  GDBField* record = GDBRecordAlloc(layer);
  int f = 0;
  record[f++].i = major;
  record[f++].i = minor;
  std::string header = in.line;
  if (kind >= 1 && kind <= 4) {
    int n = kPointsPerLine[kind];
    // Turns the ordinal into a line and a place on it. For kind 2, with two points to a line,
    // ordinal 5 skips (5 + 1) / 2 - 1 = 2 lines and is the first point on the third. For kind 1,
    // ordinal 6 skips one line and is the third point, starting at text 4.
    int k = entry.ordinal;
    for (int skip = (k + n - 1) / n - 1; skip > 0; --skip) in.Next();
    std::string t[6];
    int got = in.Next() ? DVDSplitLine(in.line, t) : 0;
    int j = k % n == 0 ? n : k % n;
    // Numbers per point: x and y, with orientation or height added for kinds 2 and 3, and both for
    // kind 4.
    int width = kind == 1 ? 2 : kind == 4 ? 4 : 3;
    int first = (j - 1) * width;
    // A line too short for this point yields a shape without vertices instead of reading texts
    // that were not set.
    if (got >= first + width) {
      vertices.push_back({DVDNumber(t[first]), DVDNumber(t[first + 1]), 0});
      if (kind == 2 || kind == 3) record[f++].d = DVDNumber(t[first + 2]);
      if (kind == 4) {
        record[f++].d = DVDNumber(t[2]);
        record[f++].d = DVDNumber(t[3]);
      }
    }
  } else if (kind == 0 || kind == 6) {
    for (int l = 0, lines = (count + 2) / 3; l < lines && in.Next(); ++l) {
      std::string t[6];
      int got = DVDSplitLine(in.line, t);
      // Takes complete pairs only and stops at the announced number of points, so extra numbers on
      // the last line add nothing.
      for (int p = 0; p + 1 < got && static_cast<int>(vertices.size()) < count; p += 2)
        vertices.push_back({DVDNumber(t[p]), DVDNumber(t[p + 1]), 0});
    }
    double height = DVDNumber(value);
    record[f++].d = height >= 0 ? height : -1;
  } else if (kind == 5) {
    int length = 0, justification = 0, height = 0;
    char a[64], x[64] = "", y[64] = "";
    // The header of a text record has nine items. When they cannot be separated by blanks, because
    // wide numbers touch, the height and the position are taken from fixed columns starting at 38:
    // 6 characters, then twice 12. The buffers have 13 bytes set to zero, which ends the strings.
    if (std::sscanf(header.c_str(), "%d %d %d %63s %d %d %d %63s %63s", &major, &minor, &kind, a, &length,
                    &justification, &height, x, y) != 9) {
      char fx[13] = "", fy[13] = "";
      std::sscanf(Cut(header, 38, std::string::npos).c_str(), "%6d%12c%12c", &height, fx, fy);
      std::snprintf(x, sizeof x, "%s", fx);
      std::snprintf(y, sizeof y, "%s", fy);
    }
    vertices.push_back({DVDNumber(x), DVDNumber(y), 0});
    // The text line as it stands: neither padded nor expanded.
    size_t at = in.position;
    std::string line;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      line = text.substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      at = end + 1;
      if (!Trimmed(line).empty()) break;
    }
    // The string already in the record is freed before it is replaced. The text is cut to the
    // length given in the header, so trailing characters beyond it are dropped.
    std::free(record[f].s);
    record[f++].s = _HString(line.substr(0, static_cast<size_t>(length > 0 ? length : 0)).c_str());
    record[f++].d = DVDNumber(value);
    record[f++].i = height;
    record[f++].i = justification;
  } else {
    // A kind outside the known ones gives no shape, so the record is freed here; otherwise it
    // passes to the shape.
    GDBRecordFree(layer, record);
    return nullptr;
  }
  // Combines both codes into one number in the last field: major 11 with minor 5 gives 110005.
  record[layer->nFields - 1].i = major * 10000 + minor;
  auto* shape = static_cast<GDBShape*>(std::calloc(1, sizeof(GDBShape)));
  shape->nVertices = static_cast<int32_t>(vertices.size());
  if (!vertices.empty()) {
    shape->pasVertices = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex) * vertices.size()));
    std::memcpy(shape->pasVertices, vertices.data(), sizeof(GDBVertex) * vertices.size());
  }
  shape->pasRecord = record;
  return shape;
}

// Builds the projection from the name and values of the general information section. A polyconic
// one takes its origin and false offsets from the file, while "LAMB" uses fixed parameters. Any
// other name is an error.
int DVDGetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection) {
  DVDFileInfo* file = layer ? Known(layer->fp) : nullptr;
  if (!file) IMPErrChar(177, IMP_ERROR, "file", layer ? fp2name(layer->fp) : "");
  InitProjInfo(projection, 0);
  if (std::strcmp(file->projection, "POLY") == 0) {
    std::snprintf(projection->geosys, sizeof projection->geosys, "%s", "PC     D076");
    projection->parms[3] = file->centralLatitude;
    projection->parms[2] = file->centralLongitude;
    projection->parms[6] = file->falseEasting;
    projection->parms[7] = file->falseNorthing;
  } else if (std::strcmp(file->projection, "LAMB") == 0) {
    std::snprintf(projection->geosys, sizeof projection->geosys, "%s", "LCC     D076");
    projection->parms[4] = 10;
    projection->parms[5] = 35;
  } else {
    IMPError(-1, IMP_ERROR, "%s %s\n", file->projection, "is an unexpected projection name.");
  }
  projection->flags |= 1;
  // The normalised form goes to a separate buffer, so DecodeGeosys does not write over the string
  // it reads. Being zero-filled, the buffer can be copied back whole.
  char normal[20] = {};
  int code = DecodeGeosys(projection->geosys, normal);
  std::memcpy(projection->geosys, normal, sizeof normal);
  return code;
}

// Reads with mode 0 and writes otherwise. Segment 0 at file level is the description of the set,
// and other segments are layers. The caller's buffer must hold 81 bytes for reading.
int DVDSegDescIO(FILE* fp, int mode, int layerType, int segment, char* text) {
  DVDFileInfo* file = Known(fp);
  if (!file) IMPErrChar(177, IMP_ERROR, "file", fp2name(fp));
  if (!text) return 0;
  if (layerType == GDB_LAYERTYPE_FILE && segment == 0) {
    if (mode == 0)
      std::snprintf(text, 81, "%s", file->description.c_str());
    else
      file->description = std::string(text).substr(0, 60);
    return 0;
  }
  if (layerType != GDB_SEG_VECTOR && layerType != GDB_LAYERTYPE_FILE) return 0;
  if (segment < 1 || segment > static_cast<int>(file->layers.size()))
    IMPError(-1, IMP_ERROR, "@Invalid_SEG_:Invalid segment %d.", segment);
  if (mode == 0) {
    auto* info = static_cast<DVDLayerInfo*>(file->layers[static_cast<size_t>(segment - 1)]->pDriverData);
    // The text is worked out anew from kind and major code, so a description written for a layer,
    // which goes to the metadata, is not what a later read returns. A negative kind gives an empty
    // text.
    std::string d = info->kind >= 0 ? KindDescription(info->kind, info->major) : std::string();
    std::snprintf(text, 81, "%s", d.c_str());
  } else {
    SetMeta(file, "LayerDescription" + std::to_string(segment), text);
  }
  return 0;
}

StringList DVDMetaDataIO(FILE* fp, int mode, int layerType, int segment, StringList entries) {
  DVDFileInfo* file = Known(fp);
  if (!file) IMPErrChar(177, IMP_ERROR, "file", fp2name(fp));
  bool fileLevel = layerType == GDB_LAYERTYPE_FILE && segment == 0;
  // The caller gets a copy of its own, so freeing or changing it does not touch the file's list.
  // Layers have no metadata to read and give null.
  if (mode == 0) return fileLevel ? DuplicateStringList(file->metadata) : nullptr;
  for (int i = 0; entries && entries[i]; ++i) {
    if (fileLevel) {
      file->metadata = AddStringToList(file->metadata, entries[i]);
      continue;
    }
    // Entries written for a layer go into the file's metadata too, without the segment number.
    // They are split at the first colon, so a value may contain more of them; an entry without a
    // colon is ignored.
    std::string entry = entries[i];
    size_t colon = entry.find(':');
    if (colon == std::string::npos) continue;
    SetMeta(file, entry.substr(0, colon), Trimmed(entry.substr(colon + 1)));
  }
  return nullptr;
}

GDBInfo_s* DVDRegister() {
  GDBInfo_s* info = nullptr;
  // An error from registering is trapped and leaves info null, which is then passed on to the
  // caller.
  IMPTrap([&] { info = GDBRegister(DVD_FORMAT); });
  if (!info) return nullptr;
  info->Create = DVDCreate;
  info->Close = DVDClose;
  info->Open = DVDOpen;
  info->Delete = DVDDelete;
  info->Test = DVDProbe;
  info->GetLayer = DVDGetLayer;
  info->CreateLayer = DVDCreateLayer;
  info->AddField = DVDAddField;
  info->GetNextShapeId = DVDGetNextShapeId;
  info->SegNext = DVDSegNext;
  info->GetShape = DVDGetShape;
  info->CreateShape = DVDCreateShape;
  info->SetShape = DVDSetShape;
  info->GetProjectionInfo = DVDGetProjectionInfo;
  info->SetProjectionInfo = DVDSetProjectionInfo;
  info->SegDescIO = DVDSegDescIO;
  info->MetaDataIO = DVDMetaDataIO;
  std::strcpy(info->ShortName, "DVD");
  info->Description = "Survey of India Digital Vector Data";
  info->Caps.ShapesHandedOver = 1;
  return info;
}
