// Reading a MAH map file: splitting it into sections, then building from them the map, its file table, areas,
// vector and raster layers with their style tables, and an area's surround.
#include "cv/mapmodel/mahmap.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/gdb/raster/chansize.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/lscfiles.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "cv/app/progressstages.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/maplayerfactory.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapthematiclayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"

// Builds a map from a text file of bracketed sections. Open must succeed before Load, which first
// gathers the lines into sections and then handles these in file order. That order matters: file
// lines fill fileIds and area sections fill areaIds, and layers, style tables and surrounds refer
// to those entries by number, so an entry must be read before it is used. A layer or surround
// whose references cannot be resolved is left out, and the load goes on.
struct MahMap::Section {
  std::string name;
  std::vector<std::string> lines;
};

namespace {

// The value of a line that begins with the key (any letter case): the text
// after the "=" that follows, blanks around it dropped; null when the line
// is not that key's.
const char* ValueOf(const std::string& line, const char* key) {
  // Only the start of the line is compared, so a short key also matches a longer word: SHOWB finds
  // "SHOWBORDER = TRUE" and gives "TRUE". Callers must therefore test a longer key before a
  // shorter one that begins it. A matching line without "=" gives an empty string, not null. The
  // result points into the line and lasts no longer than it does.
  const size_t length = std::strlen(key);
  if (strncasecmp(line.c_str(), key, length) != 0) return nullptr;
  const size_t equals = line.find('=', length);
  if (equals == std::string::npos) return line.c_str() + line.size();
  const char* value = line.c_str() + equals + 1;
  while (*value == ' ' || *value == '\t') ++value;
  return value;
}

// A key with a number after its word (FILE2, AREA3, CHANNEL1): the number,
// and the value; -1 when the line is not of that key.
int NumberedKey(const std::string& line, const char* key, const char** value) {
  // For "FILE2=a.pix" and the key FILE the answer is 2 and the value "a.pix". A word without
  // digits gives 0, so each caller decides whether 0 counts. The value is left untouched when the
  // line does not match.
  const size_t length = std::strlen(key);
  if (strncasecmp(line.c_str(), key, length) != 0) return -1;
  *value = ValueOf(line, key);
  return std::atoi(line.c_str() + length);
}

// Four numbers split at commas, blanks or tabs; missing ones are 0.
void ReadRange(const char* text, double range[4]) {
  // strtok_r writes into its text, hence the copy. Separators in a row count as one: "0, 0 210"
  // gives 0, 0, 210, 0.
  std::string copy(text ? text : "");
  char* rest = nullptr;
  char* token = strtok_r(copy.data(), ", \t", &rest);
  for (int i = 0; i < 4; ++i) {
    range[i] = token ? std::atof(token) : 0.0;
    if (token) token = strtok_r(nullptr, ", \t", &rest);
  }
}

// "AREA" and a number (the layers' PAPERRANGE); 0 for anything else.
int AreaNumberOf(const char* text) { return text && strncasecmp(text, "AREA", 4) == 0 ? std::atoi(text + 4) : 0; }

std::vector<char*> LineArray(std::vector<std::string>& lines) {
  std::vector<char*> array;
  for (std::string& line : lines) array.push_back(line.data());
  array.push_back(nullptr);
  return array;
}

}  // namespace

MahMap::MahMap(TYRNObject* project) : TYRNMap(project, nullptr) {
  mcRegisterTYRNClass("MahMap", "TYRNMap", TYRNMap::CreateFromTree);
}

MahMap::~MahMap() { CloseFile(); }

TYRNObject* MahMapCreate(TYRNProject* project) { return new MahMap(project); }

void MahMap::DestroyRespond() {
  DebugOver(2, "<MahMap::DestroyRespond()>\n");
  TYRNMap::DestroyRespond();
}

int MahMap::Open(const char* name, void*) {
  if (!name) return 0;
  // The old file is closed even if the new one then fails to open, while path and the map's name
  // change only on success. Load needs path later, to resolve the names in the file table.
  CloseFile();
  file = OpenMapText(name);
  if (!file) return 0;
  path = name;
  SetName(name);
  return 1;
}

int MahMap::Close() {
  CloseFile();
  return TYRNMap::Close();
}

int MahMap::CloseFile() { return CloseMapText(&file); }

// Entries count from 1, so n = 2 reads fileIds[1]. The answer -1 covers both a number outside the
// table and an entry whose file could not be opened.
int32_t MahMap::GetFileOfEntry(int n) const {
  return n >= 1 && n <= static_cast<int>(fileIds.size()) ? fileIds[n - 1] : -1;
}

namespace {

FMFileManager* FilesOf(TYRNObject* map) {
  auto* project = dynamic_cast<TYRNProject*>(map->GetParent());
  return project ? project->GetFileManager() : GetProjectFileManager();
}

// A file reference "FILE<n>:<segment>" against the file table: false when
// the text is no reference or n is outside the table.
struct FileRef {
  int32_t fileId = -1;
  int segment = 0;
  int entry = 0;
};

// The shortest text accepted has seven characters, such as "FILE1:2"; "FILE12:3" gives entry 12
// and segment 3, and a missing colon gives segment 0. True means only that the entry is in the
// table: its fileId is still -1 when the file could not be opened, so callers test that as well.
bool ReadFileRef(const char* text, const MahMap& map, FileRef* ref) {
  if (!text || std::strlen(text) < 7 || strncasecmp(text, "FILE", 4) != 0) return false;
  ref->entry = std::atoi(text + 4);
  const char* colon = std::strchr(text, ':');
  ref->segment = colon ? std::atoi(colon + 1) : 0;
  ref->fileId = map.GetFileOfEntry(ref->entry);
  return ref->entry >= 1 && ref->entry <= map.GetFileCount();
}

// Null covers a missing handle, a number below 1 and a layer the file does not yield. The result
// is written inside the trapped call, so an error there leaves it at its initial null.
TYRNLayer* LayerOfFile(FMFileManager* files, int32_t fileId, int type, int number) {
  FILE* handle = files && fileId >= 0 ? files->GetFileHandle(fileId) : nullptr;
  if (!handle || number <= 0) return nullptr;
  TYRNLayer* layer = nullptr;
  IMPTrapCallBody([&] {
    IMPWithoutFatal([&] {
      if (TYRNFile* object = fp2TYRNFile(handle)) layer = object->GetLayerRef(type, number);
      return 0;
    });
  });
  return layer;
}

// A failed query gives 0, which makes ReadRasterSection refuse any channel of the file, as none is
// within the count.
int ChannelCountOf(FMFileManager* files, int32_t fileId) {
  FILE* handle = files && fileId >= 0 ? files->GetFileHandle(fileId) : nullptr;
  if (!handle) return 0;
  int pixels = 0, lines = 0, channels = 0;
  if (!IMPTrapCallBody([&] { IMPWithoutFatal([&] { return GDBSizeInfo(handle, &pixels, &lines, &channels); }); }))
    return 0;
  return channels;
}

// Never null, so the result can go straight into the %s of a message.
const char* NameOf(FMFileManager* files, int32_t fileId) {
  const char* name = files && fileId >= 0 ? files->GetFileName(fileId) : nullptr;
  return name ? name : "";
}

}  // namespace

void* MahMap::Load() {
  if (!file) return nullptr;
  areaIds.clear();
  std::vector<Section> sections;
  IMPWithoutFatal([&] {
    std::rewind(file);
    while (const char* line = DKReadLine(file)) {
      if (line[0] == '[') {
        // A header without a closing bracket takes the rest of the line as its name. Lines ahead
        // of the first header are dropped.
        const char* close = std::strchr(line + 1, ']');
        sections.push_back({close ? std::string(line + 1, close) : std::string(line + 1), {}});
      } else if (!sections.empty()) {
        sections.back().lines.emplace_back(line);
      }
    }
    return 0;
  });
  TKVApp* app = GetTKVApp();
  if (app) app->ShowProgress(0.0);
  PushProgressStage(NLSLookup("@ReadingMap:Reading Map"));
  int areas = 0, vectors = 0, rasters = 0;
  for (size_t i = 0; i < sections.size(); ++i) {
    const Section& section = sections[i];
    // With four sections the stage moves through 0, 0.25, 0.5 and 0.75. The division cannot meet
    // zero, as the loop does not run without sections.
    SetProgressStage(static_cast<double>(i) / static_cast<double>(sections.size()));
    const char* name = section.name.c_str();
    DebugOver(2, "[%s] Section found...\n", name);
    // MAP and SURROUND are matched by their beginning, the other names in full, which keeps AREA
    // and AREAS apart. Sections that match nothing are skipped.
    if (strncasecmp(name, "MAP", 3) == 0) {
      ReadMapSection(section);
    } else if (strcasecmp(name, "FILES") == 0) {
      ReadFilesSection(section);
    } else if (strcasecmp(name, "AREA") == 0) {
      ReadAreaSection(section, areas++);
    } else if (strcasecmp(name, "AREAS") == 0) {
      ReadAreasSection(section);
    } else if (strcasecmp(name, "VECTOR") == 0) {
      // The bar climbs by 0.075 with each vector section, reaches 0.75 at the tenth and stays
      // there for later ones.
      if (app) app->ShowProgress(std::min(0.75, (vectors + 1) * 0.075));
      ReadVectorSection(section, vectors++);
    } else if (strcasecmp(name, "RASTER") == 0) {
      ReadRasterSection(section, rasters++);
    } else if (strncasecmp(name, "SURROUND", 8) == 0 && std::atoi(name + 8) == 3) {
      ReadSurroundSection(section);
    }
  }
  PopProgressStage();
  if (app) {
    app->ShowProgress(0.75);
    app->ShowProgress(1.0);
    app->ClearProgress();
  }
  // The numbering of areas holds only during the load. Sorting waits until all sections are read,
  // since any of them may add an area.
  areaIds.clear();
  SortAreaByPrio();
  return this;
}

void MahMap::ReadMapSection(const Section& section) {
  for (const std::string& line : section.lines) {
    if (line[0] == ';' || line[0] == '#') continue;
    if (const char* name = ValueOf(line, "NAME")) {
      const char* text = *name ? name : NLSLookup("@MapName:Map Name");
      DebugOver(2, "Description Map = %s\n", text);
      SetDescription(text);
    } else if (const char* paper = ValueOf(line, "PAPERRANGE")) {
      double range[4];
      ReadRange(paper, range);
      SetPaperSize(range);
    } else if (const char* scale = ValueOf(line, "SCALE")) {
      SetDefaultScale(std::atof(scale));
    }
  }
}

void MahMap::ReadFilesSection(const Section& section) {
  FMFileManager* files = FilesOf(this);
  for (const std::string& line : section.lines) {
    if (line[0] == ';' || line[0] == '#') continue;
    const char* value = nullptr;
    if (NumberedKey(line, "FILE", &value) >= 0) {
      HeapText full(LSCRelativeFilename(path.c_str(), value));
      int id = -1;
      if (files && full) {
        // A file the manager already has is reused rather than opened again.
        id = files->FindFileIdByName(full.get());
        // The entry falls back to reading only, so such data still shows.
        if (id < 0) id = files->OpenFile(full.get(), "r+");
        if (!files->GetFileHandle(id)) id = -1;
      }
      // An entry is added even for a file that would not open, as -1. Entries are numbered by line
      // order, so with the second of three files missing, the third is still entry 3.
      fileIds.push_back(id);
    } else if (const char* rst = ValueOf(line, "DEFAULTRST")) {
      if (strcasecmp(rst, "NONE") == 0) {
        SetDefaultRST(-1, 1);
        continue;
      }
      FileRef ref;
      // The reference is looked up in the table built so far, so DEFAULTRST works only below the
      // FILE line it names.
      if (ReadFileRef(rst, *this, &ref) && ref.fileId >= 0 && files && files->GetFileHandle(ref.fileId)) {
        const int id = AddRSTsOfFile(ref.fileId, ref.segment);
        if (id >= 0) SetDefaultRST(id, 1);
      }
    }
  }
}

TYRNMapArea* MahMap::AreaOfEntry(int n) const {
  return n >= 1 && n <= static_cast<int>(areaIds.size()) && areaIds[n - 1] >= 0 ? FindAreaByIndex(areaIds[n - 1])
                                                                                : nullptr;
}

void MahMap::StoreArea(int n, int32_t areaId) {
  // Each area made so far has a place; numbers beyond them store nothing.
  if (n >= 1 && n <= static_cast<int>(areaIds.size())) areaIds[n - 1] = areaId;
}

void MahMap::ReadAreasSection(const Section& section) {
  for (const std::string& line : section.lines) {
    if (line[0] == ';' || line[0] == '#') continue;
    const char* value = nullptr;
    const int n = NumberedKey(line, "AREA", &value);
    if (n < 0) continue;
    double range[4];
    ReadRange(value, range);
    // The one range serves as both paper and ground range, at scale 1.
    const int id = CreateArea(range, range, 1.0, nullptr);
    if (id < 0) continue;
    // The place is added first because StoreArea writes only within the table: the third area
    // makes a third place, so number 3 fits.
    areaIds.push_back(-1);
    StoreArea(n, id);
  }
}

void MahMap::ReadAreaSection(const Section& section, int count) {
  double paperRange[4] = {0, 0, 0, 0}, groundRange[4] = {0, 0, 0, 0};
  double scale = 0, scaleFactor = 1;
  int priority = 0, border = 0, constantScale = 1, index = 0, hasScale = 0;
  std::string description;
  for (const std::string& line : section.lines) {
    if (line[0] == ';' || line[0] == '#') continue;
    const char* value = nullptr;
    if ((value = ValueOf(line, "INDEX"))) {
      index = std::atoi(value);
    } else if ((value = ValueOf(line, "PAPERRANGE"))) {
      ReadRange(value, paperRange);
    } else if ((value = ValueOf(line, "RWRANGE"))) {
      ReadRange(value, groundRange);
    } else if ((value = ValueOf(line, "SCALEFACTOR"))) {
      // SCALEFACTOR has to be tested ahead of SCALE: by its beginning, "SCALEFACTOR=2" would also
      // match SCALE and be taken as the scale.
      scaleFactor = std::atof(value);
    } else if ((value = ValueOf(line, "SCALE"))) {
      scale = std::atof(value);
      hasScale = 1;
    } else if ((value = ValueOf(line, "DESC"))) {
      description = value;
    } else if ((value = ValueOf(line, "SHOWB"))) {
      border = strcasecmp(value, "TRUE") == 0;
    } else if ((value = ValueOf(line, "CONSTANTSCALE"))) {
      // Only FALSE switches to constant paper; a missing or other value keeps the scale constant.
      if (strcasecmp(value, "FALSE") == 0) constantScale = 0;
    } else if ((value = ValueOf(line, "PRIORITY"))) {
      priority = std::atoi(value);
    }
  }
  // A range without width or height is widened by 1, so that the divisions below have a paper size
  // to work with. A missing PAPERRANGE, 0 0 0 0, becomes 0 0 1 1.
  for (double* range : {paperRange, groundRange}) {
    if (range[2] == range[0]) range[2] = range[0] + 1;
    if (range[3] == range[1]) range[3] = range[1] + 1;
  }
  if (!hasScale) {
    // Without a SCALE line the scale comes from the two ranges, and the larger ratio wins so that
    // the ground range fits both ways. Paper of 200 by 100 for ground of 10000 by 8000 gives 50000
    // across and 80000 down, so 80000.
    const double paperWidth = std::abs(paperRange[2] - paperRange[0]);
    const double paperHeight = std::abs(paperRange[3] - paperRange[1]);
    const double across = paperWidth > 0 ? std::abs(groundRange[2] - groundRange[0]) / paperWidth * 1000 : 1e8;
    const double down = paperHeight > 0 ? std::abs(groundRange[3] - groundRange[1]) / paperHeight * 1000 : 1e8;
    scale = std::max(across, down);
  }
  const int id = CreateArea(paperRange, groundRange, scale, description.c_str());
  TYRNMapArea* area = id >= 0 ? FindAreaByIndex(id) : nullptr;
  if (!area) return;
  char name[32];
  std::snprintf(name, sizeof name, "MapArea_%d", count);
  area->SetName(name);
  area->ShowBorder(border);
  area->SetScaleFactor(scaleFactor);
  area->SetPriority(priority, 0);
  if (constantScale)
    area->SetScaleConstant();
  else
    area->SetPaperConstant();
  areaIds.push_back(-1);
  // An area without INDEX has index 0, which StoreArea ignores: it is on the map, but no layer
  // section can refer to it.
  StoreArea(index, id);
}

// DEFAULT stands for the map's default table, for vector layers only. Otherwise the reference
// names a file and a segment, where segment 0 is read as 1. A table the map already holds is
// reused, so layers naming the same one share it. If it is not held yet, a vector layer's
// reference must also be found as a vector segment of the file before tables are added from it.
RSTAbstract* MahMap::StyleTableOf(const char* reference, int vector) {
  if (vector && reference && strncasecmp(reference, "DEFAULT", 7) == 0) return FindRSTById(GetDefaultRSTIndex());
  FileRef ref;
  if (!ReadFileRef(reference, *this, &ref) || ref.fileId < 0) return nullptr;
  const int segment = ref.segment == 0 ? 1 : ref.segment;
  if (RSTAbstract* held = FindRSTByFileAndSegment(ref.fileId, segment)) return held;
  FMFileManager* files = FilesOf(this);
  if (vector && !LayerOfFile(files, ref.fileId, GDB_SEG_VECTOR, segment)) return nullptr;
  const int id = AddRSTsOfFile(ref.fileId, segment);
  return id >= 0 ? FindRSTById(id) : nullptr;
}

void MahMap::ReadVectorSection(const Section& section, int count) {
  FileRef layer;
  int haveLayer = 0, editable = 0, displayed = 1, areaNumber = 0, haveRepCode = 0, priority = 0;
  std::string rst, reservedName, repCode, special[4];
  int haveSpecial[4] = {0, 0, 0, 0};
  static const char* const kSpecialKeys[4] = {"GROUPID", "TEXTSTRING", "CHILDLIST", "ANGLE"};
  for (const std::string& line : section.lines) {
    if (line[0] == ';' || line[0] == '#') continue;
    const char* value = nullptr;
    if ((value = ValueOf(line, "LAYER"))) {
      haveLayer = ReadFileRef(value, *this, &layer);
    } else if ((value = ValueOf(line, "ACCESS")) || (value = ValueOf(line, "EDITABLE"))) {
      editable = strcasecmp(value, "YES") == 0;
    } else if ((value = ValueOf(line, "DISPLAY"))) {
      displayed = strcasecmp(value, "NO") != 0;
    } else if ((value = ValueOf(line, "RST"))) {
      // Values under six characters, such as NONE, are ignored and do not name a table.
      if (std::strlen(value) >= 6) rst = value;
    } else if ((value = ValueOf(line, "PAPERRANGE"))) {
      areaNumber = AreaNumberOf(value);
    } else if ((value = ValueOf(line, "RESERVED_NAME"))) {
      reservedName = value;
    } else if ((value = ValueOf(line, "REPCODE"))) {
      repCode = value;
      haveRepCode = 1;
    } else if ((value = ValueOf(line, "PRIORITY"))) {
      priority = std::atoi(value);
    } else {
      // The position in kSpecialKeys fixes the field number, k + 1, since field 0 belongs to
      // REPCODE: ANGLE, at 3, becomes field 4.
      for (int k = 0; k < 4; ++k)
        if ((value = ValueOf(line, kSpecialKeys[k]))) {
          special[k] = value;
          haveSpecial[k] = 1;
          break;
        }
    }
  }
  // REPCODE is required. A section without it is dropped here with no message, ahead of the checks
  // that post one.
  if (!haveRepCode) return;
  FMFileManager* files = FilesOf(this);
  if (!haveLayer || layer.fileId < 0 || !files || !files->GetFileHandle(layer.fileId)) {
    PostMessageF("@MAHVecFileNotFound:File for vector layer not found.\n");
    return;
  }
  const char* fileName = NameOf(files, layer.fileId);
  if (!LayerOfFile(files, layer.fileId, GDB_SEG_VECTOR, layer.segment)) {
    PostMessageF("@MAHVecSegmentNotFound:Segment for vector layer not found.\nSegment : %d\nFile    : %s",
                 layer.segment, fileName);
    return;
  }
  TYRNMapArea* area = AreaOfEntry(areaNumber);
  if (!area) {
    PostMessageF("@MAHAreaNoAccess:Unable to access Area for vector layer.\nArea    : %d\nSegment : %d\nFile    : %s",
                 areaNumber, layer.segment, fileName);
    return;
  }
  RSTAbstract* table = rst.empty() ? nullptr : StyleTableOf(rst.c_str(), 1);
  const int id = CreateVectorLayer(layer.fileId, editable, displayed, layer.segment, area, 0, table, 0);
  auto* made = dynamic_cast<TYRNMapVectorLayer*>(FindLayerById(id));
  if (!made) return;
  char name[32];
  // The numbered name is only a default: RESERVED_NAME, applied last, replaces it.
  std::snprintf(name, sizeof name, "LayerVector_%d", count);
  made->SetName(name);
  made->SetSpecialField(0, repCode.c_str(), 0);
  made->SetPriority(priority, 1);
  for (int k = 0; k < 4; ++k)
    if (haveSpecial[k]) made->SetSpecialField(k + 1, special[k].c_str(), 0);
  if (!reservedName.empty()) made->SetName(reservedName.c_str());
}

void MahMap::ReadRasterSection(const Section& section, int count) {
  // The order must match kTypes below, whose index is stored as the type. An unknown TYPE leaves
  // the type as it was, RGB at the start.
  enum { kRGB, kGrey, k8Bits, k1Bit, k16Bits };
  int type = kRGB, displayed = 1, areaNumber = 0, priority = 0;
  std::string description, reservedName, rst;
  FileRef channels[3], luts[3];
  int haveChannel[3] = {0, 0, 0}, haveLUT[3] = {0, 0, 0};
  for (const std::string& line : section.lines) {
    if (line[0] == ';' || line[0] == '#') continue;
    const char* value = nullptr;
    int gun = -1;
    if ((value = ValueOf(line, "TYPE"))) {
      static const char* const kTypes[] = {"RGB", "GREYSCALE", "8BITS", "1BIT", "16BITS"};
      for (int t = 0; t < 5; ++t)
        if (strcasecmp(value, kTypes[t]) == 0) type = t;
    } else if ((value = ValueOf(line, "DISPLAY"))) {
      displayed = strcasecmp(value, "NO") != 0;
    } else if ((value = ValueOf(line, "DESC"))) {
      description = value;
    } else if ((value = ValueOf(line, "RESERVED_NAME"))) {
      reservedName = value;
    } else if ((value = ValueOf(line, "PAPERRANGE"))) {
      areaNumber = AreaNumberOf(value);
    } else if ((gun = NumberedKey(line, "CHANNEL", &value)) >= 1 && gun <= 3) {
      haveChannel[gun - 1] = ReadFileRef(value, *this, &channels[gun - 1]);
    } else if ((gun = NumberedKey(line, "LUT", &value)) >= 1 && gun <= 3) {
      haveLUT[gun - 1] = ReadFileRef(value, *this, &luts[gun - 1]);
    } else if ((value = ValueOf(line, "RST"))) {
      rst = value;
    } else if ((value = ValueOf(line, "PRIORITY"))) {
      priority = std::atoi(value);
    }
  }
  FMFileManager* files = FilesOf(this);
  const int guns = type == kRGB ? 3 : 1;
  if (!haveChannel[0] || channels[0].fileId < 0 || !files || !files->GetFileHandle(channels[0].fileId)) {
    PostMessageF("@MAHRasFileNotFound:File for raster layer not found.\nDescription : %s", description.c_str());
    return;
  }
  const int32_t fileId = channels[0].fileId;
  const int available = ChannelCountOf(files, fileId);
  for (int g = 0; g < guns; ++g) {
    // A channel that was not given counts as 0 and is refused. The upper limit is not applied to a
    // bitmap, since its number is a segment, not a channel.
    const int channel = haveChannel[g] ? channels[g].segment : 0;
    if (channel < 1 || (type != k1Bit && channel > available)) {
      PostMessageF(
          "@CantReadChannel:Unable to read raster layer.\nDescription : %s\nChannel     : %d\nFile        : %s",
          description.c_str(), channel, NameOf(files, fileId));
      return;
    }
  }
  TYRNMapArea* area = AreaOfEntry(areaNumber);
  if (!area) {
    PostMessageF(
        "@MAHRasterAreaNoAccess:Unable to access Area for raster layer.\nArea    : %d\nChannel : %d\nFile    : %s",
        areaNumber, count, NameOf(files, fileId));
    return;
  }
  RSTAbstract* table = rst.empty() ? nullptr : StyleTableOf(rst.c_str(), 0);
  TYRNMapLayer* made = nullptr;
  if (type == k8Bits || type == k1Bit || type == k16Bits) {
    // A class layer: the channel (or bitmap) shown through its colours.
    FILE* handle = files->GetFileHandle(fileId);
    // CreatePCTLayer gets a bitmap as a negative number, so segment 5 goes in as -5.
    const int number = type == k1Bit ? -channels[0].segment : channels[0].segment;
    made = TYRNMapLayerFactory::Instance(GetParent())->CreatePCTLayer(handle, number, 0);
    if (!made) return;
    // With a style table the classes are drawn by it; the image layer
    // stays with the class layer, which turns back into it when the table
    // goes. Without one the image shows its own colours.
    if (table) {
      table->SetUserVisible(0);
      made = new TYRNMapThematicLayer(made, table);
    }
  } else {
    TYRNRasterLayer* images[3] = {nullptr, nullptr, nullptr};
    for (int g = 0; g < 3; ++g) {
      // A grey image is an RGB layer with its first channel in all three guns.
      const FileRef& gun = channels[type == kGrey ? 0 : g];
      images[g] = dynamic_cast<TYRNRasterLayer*>(LayerOfFile(files, gun.fileId, GDB_LAYERTYPE_IMAGE, gun.segment));
    }
    // One missing image drops the whole layer, without a message; no map layer has been made yet,
    // so there is nothing to destroy.
    if (!images[0] || !images[1] || !images[2]) return;
    made = new TYRNMapRGBLayer(images[0], images[1], images[2], -1);
    int lastLUT = -1;
    for (int g = 0; g < 3; ++g)
      if (haveLUT[g]) lastLUT = g;
    if (lastLUT >= 0 && (type == kRGB || type == kGrey)) {
      static const char* const kPorts[3] = {"RedLUT", "GreenLUT", "BlueLUT"};
      const int32_t lutFile = luts[lastLUT].fileId;
      for (int g = 0; g < 3; ++g) {
        const int source = type == kGrey ? 0 : g;
        if (!haveLUT[source]) continue;
        TYRNMapLayerPort* port = made->FindPort(kPorts[g]);
        TYRNLayer* lut = LayerOfFile(files, lutFile, GDB_SEG_LUT, luts[source].segment);
        if (port && lut) port->SetObject(lut);
      }
    }
  }
  if (!description.empty()) made->SetDescription(description.c_str());
  // A layer that the map refuses is destroyed here. Name, display and priority are set only once
  // it has been added.
  if (AddLayer(made, area, 0, 1, 1) < 0) {
    made->DestroyNow();
    return;
  }
  char name[32];
  std::snprintf(name, sizeof name, "LayerImage_%d", count);
  made->SetName(name);
  made->SetDisplayable(displayed);
  made->SetPriority(priority, 1);
}

void MahMap::ReadSurroundSection(const Section& section) {
  if (section.lines.empty()) return;
  // The first line must name the area; the lines after it are the surround's own text.
  const char* value = ValueOf(section.lines[0], "AREA");
  TYRNMapArea* area = value ? AreaOfEntry(std::atoi(value)) : nullptr;
  if (!area) return;
  // LineArray needs strings it can point into as writable text, so the lines are copied. The copy
  // must live until the parsing is done.
  std::vector<std::string> text(section.lines.begin() + 1, section.lines.end());
  std::vector<char*> lines = LineArray(text);
  PTNSubTree tree("Surround");
  // Text that cannot be parsed leaves the area's surround as it was.
  if (!IMPTrapCallBody([&] { tree.AddChildrenFromStringList(lines.data(), path.c_str(), nullptr); })) return;
  if (auto* surround = dynamic_cast<PTNSubTree*>(tree.GetChild("SRDSurround", "PTNSubTree")))
    area->RestoreSurround(surround);
}
