// The command-file map: reading the header and opening its vector, label, raster and RGB layers, building
// style tables from the legend tables, masking by the base map, and its lifetime and stored form.
#include "cv/mapmodel/cmdmap.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/lutkeyindex.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/core/stylepools.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdbfrmts/vembl/studyarea.h"
#include "base/low/debug.h"
#include "base/low/directory.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/repbuilders.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/xom/events.h"
#include "base/xom/omxcolor.h"
#include "base/xom/parsetree.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/maplayerfactory.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstmgr.h"

namespace {

// Turns a text file of map commands into layers, style tables and surrounds. Open reads the study
// area's projection, checks the header and makes the area; Load then reads the lines again,
// carries options from one to the next and hands each command to an opening and a styling method.
// Layers are added to that area, so Open has to succeed before Load. Legend and point tables come
// from separate files or from one shared access file, as separateFiles decides. Titles, arrows,
// scale bars, borders, legends and regions go through the hooks held here.
CmdMapHooks gHooks{};
// Kept beside the table because a table of nulls alone could not tell installed hooks from none.
bool gHooksSet = false;

// The palette's fixed entries; the others run through a hue wheel in
// three lightness bands.
const struct {
  // The table is searched by this number, not by position; 7 to 252 are absent and so get computed
  // colours.
  int index;
  unsigned char rgb[3];
} kPaletteAnchors[] = {{0, {255, 255, 255}},   {1, {255, 0, 0}},   {2, {255, 104, 0}}, {3, {255, 185, 0}},
                       {4, {255, 255, 0}},     {5, {174, 255, 0}}, {6, {0, 255, 0}},   {253, {255, 255, 255}},
                       {254, {215, 215, 215}}, {255, {0, 0, 0}}};

// Indexed by symbol number less 156: number 156 gives 511003 and number 205 the last entry,
// 542063. Order and length must therefore agree with the ranges in CmdMapSymbolCode.
const int kUsgsCodes[50] = {511003, 523020, 541036, 541236, 512017, 512052, 512054, 512055, 542055, 512069,
                            512080, 512081, 512082, 512084, 512085, 542051, 512100, 512102, 512136, 542052,
                            512254, 512255, 512504, 512506, 512508, 512513, 512515, 512516, 512536, 512539,
                            542053, 511004, 542054, 512566, 512567, 541040, 522002, 523025, 523026, 523027,
                            523028, 542056, 523105, 542057, 542058, 514005, 542060, 542061, 542062, 542063};

// Compares a prefix, regardless of case, so a longer word such as "displegend" passes as
// "displeg". A new command that begins with an existing one has to be tested before it in Load.
bool CommandIs(const std::string& command, const char* name, size_t characters) {
  return strncasecmp(command.c_str(), name, characters) == 0 && command.size() >= characters;
}

OMXColor2_t PaletteRecord(int index) {
  unsigned char rgb[3];
  CmdMapPaletteColour(index, rgb);
  OMXColor2_t colour{};
  colour.space = OMX_RGB;
  for (int i = 0; i < 3; ++i) colour.c.byte[i] = rgb[i];
  return colour;
}

// A map whose parent is not a project falls back on the shared project file manager; callers still
// test the result for null.
FMFileManager* FilesOf(TYRNObject* map) {
  auto* project = dynamic_cast<TYRNProject*>(map->GetParent());
  return project ? project->GetFileManager() : GetProjectFileManager();
}

int ChannelCount(FILE* handle) {
  int pixels = 0, lines = 0, channels = 0;
  if (!handle) return 0;
  // A failing size query counts as no channels, so the callers' band checks refuse the file
  // instead of the error ending the load.
  if (!IMPTrapCallBody([&] { IMPWithoutFatal([&] { return GDBSizeInfo(handle, &pixels, &lines, &channels); }); }))
    return 0;
  return channels;
}

bool Exists(const std::string& name) { return access(name.c_str(), F_OK) == 0; }

// A layer file of its own keeps the layer at the kind's number in the
// study area's own format; in any other format it is the file's first
// vector segment.
int VectorSegmentOf(FILE* handle, int number) {
  // The wanted number wins wherever it stands in the file; otherwise the first vector segment
  // does. With segments 4 and 7, asking for 7 gives 7 and asking for 2 gives 4.
  return IMPWithoutFatal([&] {
    int first = 0;
    for (int segment = GDBSegNext(handle, GDB_SEG_VECTOR, 0); segment > 0;
         segment = GDBSegNext(handle, GDB_SEG_VECTOR, segment)) {
      if (segment == number) return number;
      if (!first) first = segment;
    }
    // Without a vector segment the number goes back unchanged, and the layer factory has to answer
    // for it.
    return first ? first : number;
  });
}

}  // namespace

// ------------------------------------------------------------ the tables

const CmdMapHooks* CmdMapSetHooks(const CmdMapHooks* hooks) {
  static CmdMapHooks former;
  former = gHooks;
  const bool had = gHooksSet;
  gHooks = hooks ? *hooks : CmdMapHooks{};
  gHooksSet = hooks != nullptr;
  return had ? &former : nullptr;
}

// Tries the fixed entries first, then computes a fully saturated colour from hue and level. Index
// 40 gives step 33, hue 135 and level 0.92; h is 2.25 and x 0.25, so the result is 0, 235, 59.
void CmdMapPaletteColour(int index, unsigned char rgb[3]) {
  // A colour number the palette does not hold draws black rather than
  // whatever lies beyond the table.
  if (index < 0 || index > 255) index = 255;
  for (const auto& anchor : kPaletteAnchors)
    if (anchor.index == index) {
      std::memcpy(rgb, anchor.rgb, 3);
      return;
    }
  const int step = index - 7;  // 0 .. 245
  // Twenty-four steps of 15 degrees go once round the wheel, ending at 345, so h stays below 6.
  const double hue = (step % 24) * 15.0;
  // The integer division counts completed turns, 0 to 10 for steps up to 245, so the level falls
  // from 1.0 to 0.2 and does not reach black.
  const double level = 1.0 - (step / 24) * 0.08;
  const double h = hue / 60.0;
  // The weaker component of the sector: it rises from 0 to 1 across even sectors and falls back
  // across odd ones, so that neighbouring sectors meet in the same colour.
  const double x = 1.0 - std::fabs(std::fmod(h, 2.0) - 1.0);
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(h)) {
    case 0:
      r = 1, g = x;
      break;
    case 1:
      r = x, g = 1;
      break;
    case 2:
      g = 1, b = x;
      break;
    case 3:
      g = x, b = 1;
      break;
    case 4:
      r = x, b = 1;
      break;
    // Sector 5, from 300 degrees up to the end of the wheel.
    default:
      r = 1, b = x;
      break;
  }
  rgb[0] = static_cast<unsigned char>(std::lround(r * level * 255));
  rgb[1] = static_cast<unsigned char>(std::lround(g * level * 255));
  rgb[2] = static_cast<unsigned char>(std::lround(b * level * 255));
}

// Maps a symbol number to a file and the code inside it. Test the code before using the file name:
// a line number out of range returns -1 with the name already set, while a point number out of
// range leaves the name untouched.
int CmdMapSymbolCode(int kind, int number, const char** fileName) {
  if (kind == 1) {
    // The leading -1 makes the table count from 1, as the symbol numbers in CmdMapLineParts do;
    // number 3 gives code 9.
    static const int kLine[5] = {-1, 4, 2, 9, 7};
    *fileName = "ZYQLineStyles.sym";
    return number >= 1 && number <= 4 ? kLine[number] : -1;
  }
  // Three files share one run of numbers: 0 to 49, 50 to 155 and 156 to 205. The first two use the
  // number plus one as code, so 49 becomes 50 in one file and 50 becomes 51 in the next.
  if (number < 0 || number > 205) return -1;
  if (number <= 49) {
    *fileName = "symdata.sym";
    return number + 1;
  }
  if (number <= 155) {
    *fileName = "tourism.sym";
    return number + 1;
  }
  *fileName = "usgs.sym";
  return kUsgsCodes[number - 156];
}

const char* CmdMapNorthArrowSymbol(int style) {
  // Styles 0 and 8 have no symbol here; style 8 passes the range test and still ends at the
  // fallback "150", which is why the entry itself is tested too.
  static const char* const kCodes[16] = {nullptr, "101", "105", "110", "170", "115", "125", "130",
                                         nullptr, "155", "135", "140", "160", "165", "120", "146"};
  return style >= 1 && style <= 15 && kCodes[style] ? kCodes[style] : "150";
}

// Describes a line type as up to two parts and returns how many were filled in; the caller
// provides room for two. Negative types listed here have their own pattern, and other non-zero
// types draw a solid line.
int CmdMapLineParts(int type, double lineWidth, CmdMapLinePart parts[2]) {
  // A width of 0 means unspecified and becomes 0.7; others are scaled, so 4 becomes 0.6.
  const double w = lineWidth == 0 ? 0.7 : lineWidth * 0.15;
  auto dashed = [](double width, double dash, double space) {
    // Symbol 0 tells BuildStyle that this part has no symbol to link.
    return CmdMapLinePart{25, width, dash, space, 0, 0, 1, 1, 0};
  };
  auto symbols = [](double offset, int symbol, double scale, double step) {
    return CmdMapLinePart{30, 0, 0, 0, offset, symbol, scale, step, 1};
  };
  const CmdMapLinePart solid{1010, w, 2, 3, 0, 0, 1, 1, 0};
  switch (type) {
    case 0:
      // No parts means no style at all: BuildStyle then returns null.
      return 0;
    case -2:
      parts[0] = symbols(0, 1, 3.2, 7);
      return 1;
    case -3:
      parts[0] = dashed(lineWidth, 5, 7);
      // The symbol step equals dash plus gap, 5 + 7 = 12, and the offset 8.5 is the dash plus half
      // the gap, so symbols sit in the middle of the gaps. Types -7 and -12 are built the same
      // way; change such numbers together.
      parts[1] = symbols(8.5, 2, 3.2, 12);
      return 2;
    case -4:
      parts[0] = dashed(w, 5, 4);
      return 1;
    case -5:
      parts[0] = dashed(w, 10, 4);
      return 1;
    case -6:
      parts[0] = symbols(0, 1, 1, 4);
      return 1;
    case -7:
      parts[0] = dashed(w, 5, 6);
      parts[1] = symbols(8, 1, 1, 11);
      return 2;
    case -10:
      parts[0] = solid;
      parts[1] = symbols(7, 4, 3, 14);
      return 2;
    case -11:
      // Both symbols repeat every 12 and the second starts at 6, so the two alternate at even
      // distances.
      parts[0] = symbols(0, 1, 2, 12);
      parts[1] = symbols(6, 2, 3.2, 12);
      return 2;
    case -12:
      parts[0] = dashed(w, 6, 9);
      parts[1] = symbols(10.5, 3, 3, 15);
      return 2;
    default:
      parts[0] = solid;
      return 1;
  }
}

// Splits on blanks, commas and equals signs, so "n=5" and "n 5" read alike. The line cline p "my
// roads" n=5 gives cline, p, my roads, n and 5.
std::vector<std::string> CmdMapTokens(const char* line) {
  std::vector<std::string> tokens;
  if (!line) return tokens;
  const char* p = line;
  auto separator = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == '='; };
  while (*p) {
    while (*p && separator(*p)) ++p;
    if (!*p) break;
    // A quote counts only at the start of a token. It may enclose separators, an empty pair gives
    // an empty token, and an unclosed one runs to the end of the line.
    if (*p == '"') {
      const char* close = std::strchr(p + 1, '"');
      tokens.emplace_back(p + 1, close ? close : p + std::strlen(p));
      p = close ? close + 1 : p + std::strlen(p);
      continue;
    }
    const char* start = p;
    while (*p && !separator(*p)) ++p;
    tokens.emplace_back(start, p);
  }
  return tokens;
}

// ------------------------------------------------------------ the map

// The options of one command line over those carried from earlier lines.
struct CmdMap::Line {
  std::string text;
  std::string command;
  int hidden = 0;
  std::string window;
  // Holds the carried values together with this line's own, whereas given names just the letters
  // written on this line.
  std::map<char, std::string> options;
  // Lets a caller tell a fresh option from an inherited one, as StyleVectorLayer must for the
  // class count.
  std::set<char> given;
  int Has(char letter) const { return given.count(letter) != 0; }
  std::string Text(char letter) const {
    auto found = options.find(letter);
    return found == options.end() ? std::string() : found->second;
  }
  // The fallback covers a missing or an empty value; text that is not a number gives 0 through
  // atoi, not the fallback.
  int Number(char letter, int otherwise) const {
    auto found = options.find(letter);
    return found == options.end() || found->second.empty() ? otherwise : std::atoi(found->second.c_str());
  }
  // Prefers p over v. Load drops both letters before reading a line, so a layer cannot inherit the
  // name of the one before it.
  std::string LayerName() const { return Has('p') ? Text('p') : Text('v'); }
};

// The constructor CreateFromTree uses: the map has no project yet, and RestoreNew supplies parent,
// name and tree afterwards.
CmdMap::CmdMap() {
  Construct();
  SetPaperSize(0, 0, 215.9, 279.4);
}

CmdMap::CmdMap(TYRNObject* project, const char* name) : TYRNMap(project, name) { Construct(); }

// Run by both constructors, so that the registry knows how to create this class from a stored
// tree.
void CmdMap::Construct() { mcRegisterTYRNClass("CmdMap", "TYRNMap", CreateFromTree); }

// Closes just the command text; the access file belongs to the file manager and is given back in
// DestroyRespond.
CmdMap::~CmdMap() { CloseFile(); }

TYRNObject* CmdMapCreate(TYRNProject* project, const char* name) { return new CmdMap(project, name); }

TYRNObject* CmdMap::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  return RestoreNew(new CmdMap(), parent, name, tree);
}

void CmdMap::DestroyRespond() {
  DebugOver(2, "<CmdMap::DestroyRespond()>\n");
  if (accessFileId >= 0)
    if (FMFileManager* files = FilesOf(this)) files->CloseFile(accessFileId, 0);
  // Back to -1 so that the id is not closed a second time and AccessFile would open the file
  // afresh.
  accessFileId = -1;
  // The map's own response closes this map first.
  TYRNMap::DestroyRespond();
}

TYRNMapArea* CmdMap::GetArea() const { return area; }

// Runs when the area is destroyed by someone else. Clearing the pointer makes later layer and
// surround commands fail their area test instead of using a dead object.
void CmdMap::AreaGoneCB(XOMEvent* event) {
  auto* map = static_cast<CmdMap*>(event->GetTarget());
  map->area = nullptr;
  map->areaId = -1;
}

// Returns 1 only with a checked header and an area in place. The command lines themselves are left
// to Load.
int CmdMap::Open(const char* name, void*) {
  if (!name) return 0;
  // A map opened again must first let go of the text file it held.
  CloseFile();
  file = OpenMapText(name);
  if (!file) return 0;
  path = name;
  ProjInfo_t projection{};
  int internalTables = 0;
  // If the projection cannot be read, separateFiles keeps its earlier value and opening goes on.
  if (IMPWithoutFatal(
          [&] { return GetVEMBLStudyAreaProjection(name, &projection, nullptr, nullptr, &internalTables); }))
    separateFiles = internalTables;
  // Set before the header is read, so that a title found there replaces the path as the map's
  // name.
  SetName(name);
  if (!ReadHeader()) return 0;
  areaId = -1;
  const int made = NewArea(-1, -1);
  area = made >= 0 ? FindAreaByIndex(made) : nullptr;
  if (!area) return 0;
  areaId = made;
  // Close has to remove this callback with the same arguments.
  area->AddCallback(WObjectDestroyEvent::Code, AreaGoneCB, EvImmediate, this, this);
  return 1;
}

int CmdMap::Close() {
  // The callback goes and the pointer is cleared before the base class closes, so AreaGoneCB does
  // not run during that close.
  if (area) area->RemoveCallback(WObjectDestroyEvent::Code, AreaGoneCB, EvImmediate, this, this);
  area = nullptr;
  areaId = -1;
  // Both results are taken before they are combined, so a failing base close does not keep the
  // text file open.
  const int closed = TYRNMap::Close();
  const int fileClosed = CloseFile();
  return closed && fileClosed;
}

// Also reached with no file open, as on a first Open.
int CmdMap::CloseFile() { return CloseMapText(&file); }

// Checks the first three lines by their leading words, regardless of case. A mismatch posts a
// message and closes the file, after which Load has nothing to read.
int CmdMap::ReadHeader() {
  if (!file) return 0;
  static const struct {
    const char* word;
    const char* message;
  } kHeader[3] = {{"PARAMS", "@VEMBLMapParams:The first line of a VEMBL Map file should be 'PARAMS', not '%s'.\n"},
                  {": TITLE", "@VEMBLMapTitle:The second line of a VEMBL Map file should be ': TITLE', not '%s'.\n"},
                  {": WINDOW", "@VEMBLMapWindow:The third line of a VEMBL Map file should be ': WINDOW', not '%s'.\n"}};
  std::rewind(file);
  for (int i = 0; i < 3; ++i) {
    const char* read = IMPWithoutFatal([&] { return DKReadLine(file); });
    // A file that ends early is accepted: just the lines present are checked.
    if (!read) break;
    const std::string line(read);
    if (strncasecmp(line.c_str(), kHeader[i].word, std::strlen(kHeader[i].word)) != 0) {
      PostMessageF(kHeader[i].message, line.c_str());
      CloseFile();
      return 0;
    }
    // ": TITLE" is seven characters and one separator follows, so the title starts at position 8:
    // ": TITLE Roads" names the map "Roads". A line without more text leaves the name alone.
    if (i == 1 && line.size() > 8) {
      SetName(line.c_str() + 8);
      SetDescription(line.c_str() + 8);
    }
  }
  return 1;
}

// Keeps the trailing slash, so callers append a file name directly; "/maps/a.map" gives "/maps/".
// A path without a slash gives an empty string, and names then resolve against the working
// directory.
std::string CmdMap::Directory() const {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Opens the file on first use and keeps its id for later calls. The handle belongs to the file
// manager, so callers must not close it.
FILE* CmdMap::AccessFile() {
  FMFileManager* files = FilesOf(this);
  if (!files) return nullptr;
  if (accessFileId < 0) {
    HeapText name(IMPWithoutFatal([&] { return VEMBLGetAccessName(path.c_str()); }));
    if (!name || !Exists(name.get())) return nullptr;
    accessFileId = files->OpenFile(name.get(), "r");
    // An id without a handle is not kept, so the next call tries again.
    if (!files->GetFileHandle(accessFileId)) accessFileId = -1;
  }
  return accessFileId >= 0 ? files->GetFileHandle(accessFileId) : nullptr;
}

// Opens a file for display, creates the layer and adds it to the area; null means nothing was
// added. Priority is left to the caller, which is why Load sorts at the end.
TYRNMapLayer* CmdMap::OpenLayer(const std::string& layerPath, int kind, int number, int displayable) {
  FMFileManager* files = FilesOf(this);
  if (!files || !area) return nullptr;
  const int id = files->OpenForDisplay(layerPath.c_str());
  FILE* handle = files->GetFileHandle(id);
  if (!handle) return nullptr;
  // A band beyond the file's channels is refused here: band 4 of a three-channel file returns
  // null, and OpenRasterLayer then tries the number as a bitmap segment.
  if (kind == GDB_LAYERTYPE_IMAGE && ChannelCount(handle) < number) return nullptr;
  if (kind == GDB_SEG_VECTOR) number = VectorSegmentOf(handle, number);
  TYRNMapLayer* layer = TYRNMapLayerFactory::Instance(GetParent())->CreateLayer(handle, kind, number);
  if (!layer) return nullptr;
  layer->SetDisplayable(displayable);
  if (AddLayer(layer, area, 1, 1, 1) < 0) {
    // The area did not take the layer, so it is still this method's to destroy.
    layer->DestroyNow();
    return nullptr;
  }
  return layer;
}

TYRNMapVectorLayer* CmdMap::OpenVectorLayer(const Line& line, const char* extension, int number) {
  const std::string name = line.LayerName();
  if (name.empty() || !area) return nullptr;
  TYRNMapLayer* layer = nullptr;
  // Line and area layers have files of their own in both arrangements; point and label tables do
  // so only with separateFiles, and are otherwise looked up by name in the access file.
  if (separateFiles || std::strcmp(extension, "vtx") == 0) {
    layer = OpenLayer(Directory() + name + "." + extension, GDB_SEG_VECTOR, number, 1);
  } else if (FILE* access = AccessFile()) {
    const int segment = IMPWithoutFatal([&] { return GDBLayerNameToSeg(access, name.c_str()); });
    TYRNMapLayer* made = segment > 0
                             ? TYRNMapLayerFactory::Instance(GetParent())->CreateLayer(access, GDB_SEG_VECTOR, segment)
                             : nullptr;
    if (made && AddLayer(made, area, 1, 1, 1) >= 0) {
      layer = made;
    } else if (made) {
      made->DestroyNow();
    }
  }
  auto* vector = dynamic_cast<TYRNMapVectorLayer*>(layer);
  if (!vector) return nullptr;
  vector->SetDisplayable(1);
  const int n = line.Number('n', 0), m = line.Number('m', 0);
  // Limits apply only when n is non-zero and above m: n 50000 with m 0 sets the range 0 to 50000.
  // Both letters carry over from earlier lines, so one line can limit the layers after it.
  if (n != 0 && n > m) {
    vector->SetDisplayWithinZoomScale(1);
    vector->SetMinimumZoomScale(m);
    vector->SetMaximumZoomScale(n);
  }
  vector->SetUserVisible(!line.hidden);
  return vector;
}

namespace {

// One record of a legend table.
struct LegendRecord {
  int colour = 0;
  int symbol = 0;
  double width = 0;
  std::string className;
  std::string label;  // "llabel", blanks trimmed
};

// Copies the table into plain records, so the file behind it can be closed before the styles are
// built. A null table gives no records, and an error part way keeps those already read.
std::vector<LegendRecord> ReadLegend(GDBLayer_t* table) {
  std::vector<LegendRecord> records;
  if (!table) return records;
  IMPTrapCallBody([&] {
    IMPWithoutFatal([&] {
      const int labelField = GDBGetFieldIndex(table, "llabel");
      for (int id = GDBGetFirst(table); id >= 0; id = GDBGetNext(table, id)) {
        auto text = [&](int field) {
          // Columns are read by position; one the table lacks reads as empty text, which atoi and
          // atof turn into 0.
          const char* value = field < GDBGetNumFields(table) ? GDBGetValueString(table, id, field) : nullptr;
          return std::string(value ? value : "");
        };
        LegendRecord record;
        record.colour = std::atoi(text(1).c_str());
        record.symbol = std::atoi(text(2).c_str());
        record.width = std::atof(text(3).c_str());
        record.className = text(5);
        if (labelField >= 0) {
          record.label = text(labelField);
          // For a label of blanks alone the search returns npos; the minimum turns that into the
          // length and the label becomes empty.
          record.label.erase(0, std::min(record.label.find_first_not_of(' '), record.label.size()));
          while (!record.label.empty() && record.label.back() == ' ') record.label.pop_back();
        }
        // A blank fifth column falls back on the fourth. If both are blank the class name stays
        // empty, which StyleVectorLayer takes as the layer's own colour.
        if (record.className.find_first_not_of(' ') == std::string::npos) record.className = text(4);
        while (!record.className.empty() && record.className.back() == ' ') record.className.pop_back();
        records.push_back(record);
      }
      return 0;
    });
  });
  return records;
}

}  // namespace

// Looks for the exact name first and then compares directory entries regardless of case. The
// caller frees the returned path; null means not found.
char* CmdMapFindFile(const char* name) {
  if (!name || !*name) return nullptr;
  if (char* exact = IMPFindFile("etc", name)) return exact;
  // The same places, in the same order, as the configuration search.
  for (const char* place : {".", "$USERHOME", "$ZYQGROUP/etc", "$ZYQHOME/etc", "$ZYQMASTER/etc"}) {
    const std::string directory = IMPMunge("%s", place);
    // A place that still begins with '$' was not expanded and cannot be listed.
    if (directory.empty() || directory[0] == '$') continue;
    HeapList names(IMPDirectory(directory.c_str()));
    for (char** entry = names.get(); entry && *entry; ++entry)
      if (strcasecmp(*entry, name) == 0) return _HString((directory + "/" + *entry).c_str());
  }
  return nullptr;
}

namespace {

// Links the symbol file of a VEMBL symbol number to the table; the code,
// or -1 when there is no symbol.
int SymbolFor(RSTAbstract* table, int kind, int number, ARTSymbolStruct_t* symbol, std::string* fileName) {
  // A missing or unlinkable symbol file gives -1, and BuildStyle then makes the style without a
  // symbol.
  const char* name = nullptr;
  const int code = CmdMapSymbolCode(kind, number, &name);
  if (code < 0) return -1;
  HeapText found(CmdMapFindFile(name));
  if (!found || !table->LinkSymbolDataSet(found.get())) return -1;
  *fileName = found.get();
  symbol->id = code;
  // Points into the caller's string, which therefore has to outlive the use of the symbol and must
  // not be changed in between.
  symbol->fileName = fileName->data();
  return code;
}

// A style of the kind (0 point, 1 line, 2 area) of a legend record, with
// the second part of a two-part line; null for line type 0.
ARTStyle_t* BuildStyle(RSTAbstract* table, int kind, int code, const char* name, const LegendRecord& record,
                       ARTStyle_t** extra) {
  // The result and *extra both pass to the caller, which hands them to AddStyleToTable to be
  // merged or destroyed. Point and area styles have no second part, so *extra stays null.
  const OMXColor2_t colour = PaletteRecord(record.colour);
  *extra = nullptr;
  if (kind == 0) {
    ARTSymbolStruct_t symbol{};
    std::string file;
    const int found = SymbolFor(table, 0, record.symbol, &symbol, &file);
    return table->SetPointStyle(1200, code, name, 0, &colour, 1, found >= 0 ? &symbol : nullptr, 0);
  }
  if (kind == 2) return table->SetAreaStyle(1100, code, name, 0, &colour, 100, nullptr, 0, 0, 0, 0, 0);
  CmdMapLinePart parts[2];
  const int count = CmdMapLineParts(record.symbol, record.width, parts);
  ARTStyle_t* styles[2] = {nullptr, nullptr};
  // The two parts of a line are built as separate styles under one code, with i as the part index,
  // and are joined later.
  for (int i = 0; i < count; ++i) {
    ARTSymbolStruct_t symbol{};
    std::string file;
    const CmdMapLinePart& p = parts[i];
    const int found = p.symbol ? SymbolFor(table, 1, p.symbol, &symbol, &file) : -1;
    styles[i] = table->SetLineStyle(p.primitive, code, name, i, &colour, p.width, 0, 0, 0, p.dash, p.space, p.offset,
                                    found >= 0 ? &symbol : nullptr, p.scale, p.step,
                                    static_cast<ARTOrientation>(p.orientation), static_cast<ARTArrowEndStyle>(0), 0, 1);
  }
  *extra = styles[1];
  return styles[0];
}

// Puts the style into the table: in a default table it stands for the
// default style of its kind, elsewhere it joins under its code.
void AddStyleToTable(RSTAbstract* table, ARTStyle_t* style, ARTStyle_t* extra, int kind, const char* key = nullptr) {
  // With no main style there is nothing to join the second part to, so it is destroyed here.
  if (!style) {
    if (extra) ARTDestroyStyle(extra);
    return;
  }
  int code = style->id;
  if (table->GetRSTType() == 8) {
    ARTStyle_t* current = table->GetStyleById(kind);
    style->id = kind;
    // Takes over the priority of the style being replaced, so the drawing order set by the table
    // survives the change.
    if (style->partCount > 0 && current && current->partCount > 0)
      style->parts[0]->priority = current->parts[0]->priority;
    code = kind;
    // On success the table keeps the style; on failure it is still ours to destroy.
    if (!table->ModifyStyle(style, 1)) ARTDestroyStyle(style);
  } else {
    static const int kPriority[3] = {50, 40, 30};
    if (style->partCount > 0) style->parts[0]->priority = kPriority[kind];
    if (table->AddStyle(style, key, 1) < 0) {
      ARTDestroyStyle(style);
      // Marks the failure for the step below, which would otherwise add a second part to a style
      // that is not there.
      style = nullptr;
    } else {
      // The style's number is read again after adding, and used if the table knows it, so the
      // second part joins the right entry.
      code = table->GetStyleById(style->id) ? style->id : code;
    }
  }
  if (extra) {
    if (style && extra->partCount > 0) table->AddPart(code, extra->parts[0], 1);
    ARTDestroyStyle(extra);
  }
}

// A new shared table the user sees, with one group of styles.
RSTIndirect* NewStyleTable(const char* group) {
  // Null when no shared table can be had; callers then leave the layer's styles as they are.
  RSTIndirect* rst = RSTMgr::GetIndirectRST(1, nullptr, 0);
  if (!rst) return nullptr;
  rst->SetUserVisible(1);
  rst->CreateGroup(group, -1, 0);
  return rst;
}

}  // namespace

namespace {

// Styles of a classified field, one per class of the study area's class
// scheme; 0, with nothing made, without the scheme.
int AddClassRangeStyles(TYRNMap* map, const std::string& path, TYRNMapVectorLayer* layer,
                        const std::vector<LegendRecord>& records, const std::string& field, int scheme, int kind) {
  double* limits = nullptr;
  int count = 0;
  char* title = nullptr;
  if (!IMPWithoutFatal([&] { return RetrieveClassScheme(path.c_str(), scheme, &limits, &count, &title); })) return 0;
  // The scheme's limits and title are heap memory handed to this function; these owners free them
  // on every return below.
  std::unique_ptr<double, HeapFree> ownedLimits(limits);
  HeapText ownedTitle(title);
  if (count < 1) return 0;
  RSTIndirect* rst = NewStyleTable("Vembl");
  if (!rst) return 0;
  rst->SetClassificationRST();
  rst->SetClassificationSource(field.c_str());
  rst->SetClassificationValue(1);
  rst->SetClassificationClassCount(count);
  // Tells the layer which field supplies the value that picks a style.
  if (GDBLayer_t* gdb = layer->GetGDBLayer()) IMPWithoutFatal([&] { return GDBSetRepCodeField(gdb, field.c_str()); });
  // Stops at the shorter of the two lists: surplus legend records are ignored, and surplus classes
  // get no style.
  for (size_t k = 0; k < records.size() && k < static_cast<size_t>(count); ++k) {
    // The class's range is its key, so that a value finds its class.
    HeapText name(k + 1 < static_cast<size_t>(count) ? HSPrintf("%g - %g", limits[k], limits[k + 1])
                                                     : HSPrintf(">%g", limits[k]));
    ARTStyle_t* extra = nullptr;
    // Codes count from 1 in record order, which is how the label step below finds the style again.
    ARTStyle_t* style = BuildStyle(rst, kind, static_cast<int>(k) + 1, name.get(), records[k], &extra);
    AddStyleToTable(rst, style, extra, kind, name.get());
    // The label is what the legend shows; the range stays the key.
    if (!records[k].label.empty())
      rst->ChangeREPCodeDesc(name.get(), rst->GetStyleById(static_cast<int>(k) + 1), records[k].label.c_str());
  }
  layer->SetRST(rst);
  map->AddRST(rst);
  return 1;
}

}  // namespace

// Reads the legend, then picks one of three looks: a style per named class, a style per range of a
// class scheme, or a single style from the first record. Without a legend name or records the
// layer keeps its present look.
void CmdMap::StyleVectorLayer(TYRNMapVectorLayer* layer, const Line& line, int kind) {
  const std::string legend = line.Text('l');
  if (legend.empty()) return;
  GDBLayer_t* table = nullptr;
  FILE* own = nullptr;
  if (separateFiles) {
    const std::string name = Directory() + legend + ".tbb";
    own = Exists(name) ? IMPWithoutFatal([&] { return GDBOpen(name.c_str(), "r"); }) : nullptr;
    // A separate legend file is expected to hold its table in the first vector segment.
    const int first = own ? IMPWithoutFatal([&] { return GDBSegNext(own, GDB_SEG_VECTOR, 0); }) : 0;
    table = first > 0 ? IMPWithoutFatal([&] { return GDBGetLayer(own, first); }) : nullptr;
  } else if (FILE* access = AccessFile()) {
    const int segment = IMPWithoutFatal([&] { return GDBLayerNameToSeg(access, legend.c_str()); });
    table = segment > 0 ? IMPWithoutFatal([&] { return GDBGetLayer(access, segment); }) : nullptr;
  }
  const std::vector<LegendRecord> records = ReadLegend(table);
  // Possible this early because the records are copies. The access file is not closed here, since
  // the file manager holds it.
  if (own) IMPWithoutFatal([&] { return GDBClose(own); });
  if (records.empty()) return;
  const std::string attribute = line.Text('a'), field = line.Text('t');
  // Asks whether c was written on this very line, since a class count carried from an earlier
  // layer must not change this one's look.
  const int classCount = line.Has('c') ? line.Number('c', -1) : -1;
  // The word NULL, in either case, stands for no value.
  auto named = [](const std::string& text) { return !text.empty() && strcasecmp(text.c_str(), "NULL") != 0; };
  // Needs no class count at all: c 0 fails here and in the range test below, and so ends at the
  // single look.
  if (named(attribute) && named(field) && classCount < 0) {
    RSTIndirect* rst = NewStyleTable("Vembl");
    if (!rst) return;
    // Without the kind the source and value would not be kept.
    rst->SetClassificationRST();
    rst->SetClassificationSource(field.c_str());
    rst->SetClassificationValue(0);
    if (GDBLayer_t* gdb = layer->GetGDBLayer()) IMPWithoutFatal([&] { return GDBSetRepCodeField(gdb, field.c_str()); });
    for (size_t k = 0; k < records.size(); ++k) {
      const LegendRecord& record = records[k];
      // A record without a class name colours the layer itself. It still uses up its place, so
      // later codes keep to the record number: the third record has code 3.
      if (record.className.empty()) {
        TYRNColor colour(nullptr, nullptr, PaletteRecord(record.colour));
        layer->SetColor(&colour, 0, 1);
        continue;
      }
      ARTStyle_t* extra = nullptr;
      ARTStyle_t* style = BuildStyle(rst, kind, static_cast<int>(k) + 1, record.className.c_str(), record, &extra);
      AddStyleToTable(rst, style, extra, kind);
    }
    layer->SetRST(rst);
    return;
  }
  // If the scheme is missing nothing was made, and control goes on to the single look.
  if (classCount >= 1 && named(field) && AddClassRangeStyles(this, path, layer, records, field, classCount, kind))
    return;
  // A single look from the first record, in the layer's own table.
  RSTAbstract* current = layer->GetActiveRST();
  if (!current) return;
  ARTStyle_t* extra = nullptr;
  // The kind serves as the code too, matching the number of the default style in AddStyleToTable.
  ARTStyle_t* style = BuildStyle(current, kind, kind, records[0].className.c_str(), records[0], &extra);
  AddStyleToTable(current, style, extra, kind);
}

// Reads style, colour, height and font from the label records themselves and makes one text style
// per distinct style number.
void CmdMap::StyleLabelLayer(TYRNMapVectorLayer* layer) {
  GDBLayer_t* gdb = layer->GetGDBLayer();
  if (!gdb) return;
  RSTIndirect* rst = NewStyleTable("VemblLabel");
  if (!rst) return;
  std::set<int> seen;
  IMPTrapCallBody([&] {
    IMPWithoutFatal([&] {
      GDBSetRepCodeField(gdb, "style");
      GDBSetTextField(gdb, "label");
      GDBSetAngleField(gdb, "angle");
      const int label = GDBGetFieldIndex(gdb, "label"), style = GDBGetFieldIndex(gdb, "style");
      const int colour = GDBGetFieldIndex(gdb, "color"), height = GDBGetFieldIndex(gdb, "height");
      const int font = GDBGetFieldIndex(gdb, "font");
      // Without these two fields no styles can be made; the layer still gets the new, empty table.
      if (label < 0 || style < 0) return 0;
      for (int id = GDBGetFirst(gdb); id >= 0; id = GDBGetNext(gdb, id)) {
        const char* text = GDBGetValueString(gdb, id, label);
        // Records without text draw nothing and must not decide a style's look.
        if (!text || !*text) continue;
        const int value = std::atoi(GDBGetValueString(gdb, id, style));
        // The first record with a style number settles its colour, size and font; later ones with
        // the same number are passed over.
        if (!seen.insert(value).second) continue;
        const char* colourText = colour >= 0 ? GDBGetValueString(gdb, id, colour) : nullptr;
        const OMXColor2_t record = PaletteRecord(colourText ? std::atoi(colourText) : 0);
        const char* heightText = height >= 0 ? GDBGetValueString(gdb, id, height) : nullptr;
        // The sign of the height is dropped: 240 and -240 both give size 2.
        const double size = std::fabs(heightText ? std::atof(heightText) : 0.0) / 120.0;
        const char* fontText = font >= 0 ? GDBGetValueString(gdb, id, font) : nullptr;
        const TKVLutGroup_t* group = rst->GetFirstGroup();
        ARTStyle_t* made = group ? REPCreateVectorText(nullptr, value + 1, 0, 0, group->id, nullptr, &record,
                                                       fontText ? fontText : "", size, nullptr)
                                 : nullptr;
        if (made && rst->AddStyle(made, nullptr, 1) < 0) ARTDestroyStyle(made);
      }
      return 0;
    });
  });
  layer->SetRST(rst);
}

// Returns null when the file opens neither as an image nor as a bitmap. The index becomes the
// layer's priority.
TYRNMapLayer* CmdMap::OpenRasterLayer(const std::string& name, int band, int displayable, int index) {
  std::string file = Directory() + name;
  // The extension is added only when the name has no dot and no such file exists: "relief" becomes
  // "relief.rnl", while "relief.map" stays as it is.
  if (!Exists(file) && name.find('.') == std::string::npos) file += ".rnl";
  TYRNMapLayer* layer = OpenLayer(file, GDB_LAYERTYPE_IMAGE, band, displayable);
  if (!layer) layer = OpenLayer(file, GDB_SEG_BITMAP, band, displayable);
  if (layer) layer->SetPriority(index, 1);
  return layer;
}

// Connects the first image channel of the study area's base map to the layer's AOI port. If the
// name, the file, the port or the file manager is missing, the layer simply stays unmasked.
void CmdMap::MaskByBasemap(TYRNMapLayer* layer) {
  HeapText basemap(IMPWithoutFatal([&] { return GetVEMBLBasemapName(path.c_str()); }));
  std::string name = basemap ? basemap.get() : "";
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
  FMFileManager* files = FilesOf(this);
  TYRNMapLayerPort* aoi = layer->FindPort("AOI");
  const std::string file = Directory() + name + ".map";
  if (name.empty() || !files || !aoi || !Exists(file)) return;
  const int id = files->OpenForDisplay(file.c_str());
  TYRNFile* opened = id >= 0 ? files->GetTYRNFile(id) : nullptr;
  if (TYRNLayer* channel = opened ? opened->GetLayerRef(GDB_LAYERTYPE_IMAGE, 1) : nullptr) aoi->SetObject(channel);
}

// The three guns come from channels of a single file. The layer gets no priority here and takes no
// place in Load's layer count.
int CmdMap::OpenRGBLayer(const Line& line) {
  FMFileManager* files = FilesOf(this);
  if (!files || !area) return 0;
  const int id = files->OpenForDisplay((Directory() + line.Text('f')).c_str());
  FILE* handle = files->GetFileHandle(id);
  const int channels = ChannelCount(handle);
  const int guns[3] = {line.Number('r', 1), line.Number('g', 2), line.Number('b', 3)};
  // This also covers a file that failed to open: its channel count is 0, so the first gun already
  // fails.
  for (int gun : guns)
    if (gun < 1 || gun > channels) return 0;
  TYRNMapLayer* layer = TYRNMapLayerFactory::Instance(GetParent())
                            ->CreateRGBLayerFromChannels(handle, guns[0], handle, guns[1], handle, guns[2]);
  if (!layer) return 0;
  layer->SetUserVisible(!line.hidden);
  if (AddLayer(layer, area, 1, 1, 1) < 0) {
    layer->DestroyNow();
    return 0;
  }
  return 1;
}

// Works through the whole file even when single commands fail, posting a message for those. The
// result is therefore non-null whenever a file is open, and does not mean that every layer was
// loaded.
void* CmdMap::Load() {
  if (!file) return nullptr;
  std::vector<std::string> lines;
  IMPWithoutFatal([&] {
    // ReadHeader has moved the position past the first lines. Copying the text before acting on it
    // keeps the reading apart from the opening of other files.
    std::rewind(file);
    while (const char* read = DKReadLine(file)) lines.emplace_back(read);
    return 0;
  });
  std::map<char, std::string> carried;
  // Band 1 holds until a line names another, because b is not among the letters dropped for each
  // line.
  carried['b'] = "1";
  int layerIndex = 0, wantLegend = 0;
  std::string window;
  for (const std::string& text : lines) {
    std::vector<std::string> tokens = CmdMapTokens(text.c_str());
    if (tokens.empty()) continue;
    Line line;
    line.text = text;
    // Where the options start: after the command word, or one token later when a directive comes
    // before it.
    size_t first = 1;
    if (text[0] == ':') {
      // The colon may stand alone or lead the directive's word.
      if (tokens[0] == ":")
        tokens.erase(tokens.begin());
      else
        tokens[0].erase(0, 1);
      if (tokens.empty()) continue;
      if (strcasecmp(tokens[0].c_str(), "hidden_layer") == 0 && tokens.size() > 1) {
        // In ": hidden_layer cline p roads" the second word is the command, so cline is run as
        // usual but its layer starts out invisible.
        line.hidden = 1;
        line.command = tokens[1];
        first = 2;
      } else if (!strcasecmp(tokens[0].c_str(), "WINDOW") && tokens.size() > 1) {
        line.command = "WINDOW";
        line.window = tokens[1];
        first = 2;
      } else {
        // Other directives, the title among them, are passed over without a message and leave the
        // carried options untouched.
        continue;
      }
    } else {
      line.command = tokens[0];
    }
    // Names, attribute, legend and field belong to one line. Other letters stay: after "cline p
    // roads n 50000", the line "cline p rivers" still has n 50000 but its own name.
    for (char reset : {'p', 'v', 'a', 'l', 't'}) carried.erase(reset);
    const bool labels = CommandIs(line.command, "dislab", 6) || CommandIs(line.command, "sc_dislab", 9);
    for (size_t i = first; i < tokens.size(); ++i) {
      const std::string& option = tokens[i];
      // An option is one letter with a token after it; anything else is stepped over.
      if (option.size() != 1 || i + 1 >= tokens.size()) {
        if (labels) DebugOver(2, "Skipping dislab option '%s'\n", option.c_str());
        continue;
      }
      const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(option[0])));
      if (labels && !std::strchr("pmnabcfhirst", letter)) DebugOver(2, "Skipping dislab option '%s'\n", option.c_str());
      // Taking the value advances i, so a one-letter value is not mistaken for an option: "p a"
      // sets p to "a".
      carried[letter] = tokens[++i];
      line.given.insert(letter);
    }
    line.options = carried;
    const std::string& command = line.command;
    struct VectorKind {
      const char* word;
      const char* scaled;
      int kind;
      const char* message;
    };
    static const VectorKind kVectors[] = {
        {"cpoint", "sc_cpoint", 0, "@VemblMapErrPoint:Error loading point layer %s.\n"},
        {"cline", "sc_cline", 1, "@VemblMapErrLine:Error loading line layer %s.\n"},
        {"chatch", "sc_chatch", 2, "@VemblMapErrArea:Error loading area layer %s.\n"}};
    const VectorKind* vector = nullptr;
    for (const VectorKind& k : kVectors)
      if (CommandIs(command, k.word, std::strlen(k.word)) || CommandIs(command, k.scaled, std::strlen(k.scaled)))
        vector = &k;
    if (vector) {
      // Counted before the layer is opened, so a layer that fails leaves a gap and the others keep
      // their order from the file.
      const int index = layerIndex++;
      // The segment number is kind plus one: 1 for points, 2 for lines, 3 for areas.
      TYRNMapVectorLayer* layer = OpenVectorLayer(line, vector->kind == 0 ? "tbb" : "vtx", vector->kind + 1);
      if (!layer) {
        PostMessageF(vector->message, line.LayerName().c_str());
        continue;
      }
      layer->SetPriority(index, 1);
      StyleVectorLayer(layer, line, vector->kind);
    } else if (labels) {
      const int index = layerIndex++;
      TYRNMapVectorLayer* layer = OpenVectorLayer(line, "tbb", 1);
      if (!layer) {
        PostMessageF("@Vembl-VemblMapErrLayer2:Error with the Layer.\nLayer : %s", line.Text('p').c_str());
        continue;
      }
      layer->SetPriority(index, 0);
      StyleLabelLayer(layer);
    } else if (CommandIs(command, "dispttle", 8) || CommandIs(command, "fdispttle", 9)) {
      // Stored before the hook is called, which receives just the area and the text. The north
      // arrow and the scale bar set the same pair, so it holds the latest position.
      titleX = std::atof(line.Text('x').c_str());
      titleY = std::atof(line.Text('y').c_str());
      if (!area || !gHooks.title || !gHooks.title(area, line.Text('t').c_str()))
        PostMessageF("@Vembl-VemblMapErrTitle2:Error with title.\nTitle : %s", line.Text('t').c_str());
    } else if (CommandIs(command, "north", 5) || CommandIs(command, "fnorth", 6)) {
      titleX = std::atof(line.Text('x').c_str());
      titleY = std::atof(line.Text('y').c_str());
      const char* symbol = CmdMapNorthArrowSymbol(line.Number('s', 0));
      if (!area || !gHooks.northArrow || !gHooks.northArrow(area, symbol))
        PostMessageF("@Vembl-VemblMapErrNorth:Error with the North Arrow.");
    } else if (CommandIs(command, "scale", 5) || CommandIs(command, "fscale", 6)) {
      titleX = std::atof(line.Text('x').c_str());
      titleY = std::atof(line.Text('y').c_str());
      if (!area || !gHooks.scaleBar || !gHooks.scaleBar(area, line.Number('b', -1)))
        PostMessageF("@LoadScaleBar:Cannot load the scale bar.\n");
    } else if (CommandIs(command, "displeg", 7) || CommandIs(command, "fdispleg", 8)) {
      // Only noted here; the legend is made after the loop, once the layers it shows have been
      // added.
      wantLegend = 1;
    } else if (CommandIs(command, "mapframe", 8)) {
      if (!area || !gHooks.border || !gHooks.border(area)) PostMessageF("@LoadBorder:Cannot load the border.\n");
    } else if (CommandIs(command, "rasdis", 6)) {
      const int index = layerIndex++;
      const int band = line.Number('b', 1);
      if (!OpenRasterLayer(line.Text('r'), band, !line.hidden, index))
        PostMessageF("@LoadImage:Cannot load the Image layer.\nLayer : %s  Band : %d", line.Text('r').c_str(), band);
    } else if (CommandIs(command, "rasrgb", 6)) {
      if (!OpenRGBLayer(line))
        PostMessageF("@LoadRGBImage:Cannot load the Image layer.\nLayer : %s Bands : %d %d %d", line.Text('f').c_str(),
                     line.Number('r', 1), line.Number('g', 2), line.Number('b', 3));
    } else if (CommandIs(command, "display", 7)) {
      const int index = layerIndex++;
      // The name already contains a dot, so OpenRasterLayer does not add its own extension.
      TYRNMapLayer* quadtree = OpenRasterLayer(line.Text('m') + ".map", 1, !line.hidden, index);
      if (!quadtree)
        PostMessageF("@LoadQuadtree:Cannot load the quadtree layer.\nLayer : %s", line.Text('m').c_str());
      else
        MaskByBasemap(quadtree);
    } else if (command == "WINDOW") {
      // A later WINDOW line replaces an earlier one; the regions are made after the loop.
      window = line.window;
    } else if (!strcasecmp(command.c_str(), "PARAMS") || !strcasecmp(command.c_str(), "clears") ||
               !strcasecmp(command.c_str(), "setwindow")) {
      // Known commands that need no action, listed so that they do not draw the message for
      // skipped lines.
      continue;
    } else {
      PostMessageF("@VemblMapErrSkip:Skipping VEMBL Map line '%s'.\n", text.c_str());
    }
  }
  if (wantLegend && (!area || !gHooks.legend || !gHooks.legend(area)))
    PostMessageF("@LoadSurroundLegend:Cannot load the legend.\n");
  // The first pair and the second pair are filled through separate pointers, and the hook receives
  // the four together.
  double corners[4] = {0, 0, 0, 0};
  if (!window.empty() && area && gHooks.namedRegion &&
      IMPWithoutFatal([&] { return RetrieveWindow(path.c_str(), window.c_str(), corners, corners + 2); })) {
    HeapText description(HSPrintf("VEMBL Window %s", window.c_str()));
    gHooks.namedRegion(area, corners, description.get());
    // The chosen window comes first, then one region per window of the study area, described by
    // title and name. This list is read only when the chosen window could be found.
    HeapList all(IMPWithoutFatal([&] { return RetrieveAllWindows(path.c_str()); }));
    for (char** name = all.get(); name && *name; ++name) {
      // A window that cannot be read is passed over, so the corners of the one before are not used
      // for it.
      if (!IMPWithoutFatal([&] { return RetrieveWindow(path.c_str(), *name, corners, corners + 2); })) continue;
      HeapText title(IMPWithoutFatal([&] { return RetrieveWindowName(path.c_str(), *name); }));
      HeapText text(HSPrintf("%s %s", title ? title.get() : "", *name));
      gHooks.namedRegion(area, corners, text.get());
    }
  }
  // Layers were added first and given their priority afterwards, so the area has to be put in
  // order once the last one is in.
  SortAreaByPrio();
  return this;
}
