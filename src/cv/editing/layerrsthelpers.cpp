// The shared style-table helpers of map layers: geometry type, the
// classification field, range keys, colour ramps, symbol styles, the
// tables of files and of the project, the shared-table question and the
// thematic field lists.
#include "cv/editing/layerrsthelpers.h"

#include <strings.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/textutil.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/tkvlut.h"
#include "base/render/objects/tyrnpct.h"
#include "base/xom/containers.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/mapthematiclayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstdefault.h"
#include "cv/mapmodel/rstmgr.h"
#include "cv/mapmodel/tyrnmap.h"
#include "wux/display.h"
#include "wux/image.h"

namespace {

// Layers and tables arrive here as base pointers; functions cast them to the kind they need and
// mostly answer null, 0 or nothing done when the cast fails. ThemeDataLayer and ThemeFields stand
// behind both public field lists. Original and CountUses treat a working copy as its source table,
// and the shared-table question rests on their count. CollectProjectRSTs runs CollectFileRSTs for
// the project's files and then adds the maps' own tables, both growing one array through Append.
// The hook in gQuestion is the one state that lasts between calls.
int SameNoCase(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

// ---- geometry and fields ----

// A range bound formatted as the field shows it; the text has no blanks.
std::string FormatBound(double value, const char* format, int type) {
  char text[128] = "";
  // An integer format reads an int from the arguments, so the double is converted first; 10.7 is
  // shown as 10.
  if (type == 4)
    std::snprintf(text, sizeof text, format, static_cast<int>(value));
  else
    std::snprintf(text, sizeof text, format, value);
  // A format with a width pads the text: "%8.2f" makes four blanks and "1.50" of 1.5, and the
  // blanks go here.
  LSCEatAllWS(text);
  return text;
}

// A field format holds one conversion for one value; anything else would
// read arguments that are not there.
int IsSingleConversion(const char* format, int type) {
  int conversions = 0;
  for (const char* c = format; c && *c; ++c) {
    if (*c != '%') continue;
    // A doubled percent sign prints itself and takes no argument, so it is not counted.
    if (c[1] == '%') {
      ++c;
      continue;
    }
    const char* conversion = c + 1;
    while (*conversion && std::strchr("-+ #0123456789.", *conversion)) ++conversion;
    // The character after flags, width and precision decides. "%8.2f" passes for a real field and
    // "%5d" for type 4, while "%s", "%ld" and "%*d" are refused, the last because the star would
    // read an argument of its own.
    const bool integer = *conversion == 'd' || *conversion == 'i';
    // The test for the end of the text matters: strchr also finds the terminating zero, so a
    // format ending in a bare percent sign would pass as real.
    const bool real = *conversion && std::strchr("eEfgG", *conversion);
    if (type == 4 ? !integer : !real) return 0;
    ++conversions;
    c = conversion;
  }
  return conversions == 1;
}

// Reports through isVector whether the data is a vector layer's own, which decides if ThemeFields
// offers an entry for no field.
GDBLayer_t* ThemeDataLayer(TYRNObject* layer, int* isVector) {
  *isVector = 0;
  if (auto* vector = dynamic_cast<TYRNMapVectorLayer*>(layer)) {
    *isVector = 1;
    return vector->GetGDBLayer();
  }
  // A thematic layer without attributes of its own offers those joined to
  // its image.
  if (auto* thematic = dynamic_cast<TYRNMapThematicLayer*>(layer)) return thematic->GetGDBLayer();
  return nullptr;
}

StringList ThemeFields(TYRNObject* layer, int numericOnly) {
  int isVector = 0;
  GDBLayer_t* data = ThemeDataLayer(layer, &isVector);
  // Without attribute data the pixel value is the one thing left to classify by. The numeric list
  // answers null in that case.
  if (!data) return numericOnly ? nullptr : AddStringToList(nullptr, "<Pixel Value>");
  StringList names = nullptr;
  if (isVector) names = AddStringToList(names, NLSLookup("@@None"));
  if (!numericOnly) names = AddStringToList(names, "<Shape Id>");
  const int fields = GDBGetNumFields(data);
  for (int i = 0; i < fields; ++i) {
    const char* name = GDBGetFieldName(data, i);
    // Fields that hold the layer's own bookkeeping, the group id among them, are not offered as
    // themes.
    if (!name || IsReservedFieldName(name) || i == data->nGroupIdField) continue;
    const int type = GDBGetFieldType(data, i);
    // Types 1, 2 and 4 count as numeric; type 3 is added for the full list only.
    if (type == 1 || type == 2 || type == 4 || (type == 3 && !numericOnly)) names = AddStringToList(names, name);
  }
  // A lone null pointer is an empty list, so a layer that has data but no suitable field differs
  // from one without data, which answers null.
  if (!names) names = static_cast<StringList>(std::calloc(1, sizeof(char*)));
  return names;
}

// ---- style tables ----

// The user's table, seen through a working copy.
RSTAbstract* Original(RSTAbstract* rst) {
  // Working copies can be stacked. The bound ends the walk after 16 steps even if the sources form
  // a ring.
  for (int guard = 0; guard < 16; ++guard) {
    auto* working = dynamic_cast<RSTWorking*>(rst);
    if (!working || !working->GetSource()) break;
    rst = working->GetSource();
  }
  return rst;
}

// The references to the table, counted until there are more than limit.
int CountUses(RSTAbstract* rst, int limit) {
  // Both sides of the comparison go through Original, so a layer showing a working copy counts as
  // a user of the source table.
  RSTAbstract* target = Original(rst);
  TYRNProject* project = TYRNGetCurrentProject();
  if (!target || !project) return 0;
  int uses = 0;
  const XOMArray& maps = project->GetMaps();
  for (int m = 0; m < maps.GetCount() && uses <= limit; ++m) {
    auto* map = dynamic_cast<TYRNMap*>(maps[m]);
    if (!map) continue;
    // The list of layers is made for the caller, who has to delete it.
    std::unique_ptr<XOMArray> layers(map->GetMapLayers());
    for (int l = 0; layers && l < layers->GetCount() && uses <= limit; ++l) {
      auto* layer = dynamic_cast<TYRNMapLayer*>((*layers)[l]);
      if (!layer) continue;
      static const int kVectorKinds[] = {1, 0, 8};
      static const int kOtherKinds[] = {0};
      const bool vector = dynamic_cast<TYRNMapVectorLayer*>(layer) != nullptr;
      const int* kinds = vector ? kVectorKinds : kOtherKinds;
      const int kindCount = vector ? 3 : 1;
      // References are counted, not layers: a vector layer holding the table under two kinds adds
      // 2. As the limit is checked between layers, a count above it only says that there are more.
      for (int k = 0; k < kindCount; ++k)
        if (RSTAbstract* used = layer->GetRST(kinds[k]); used && Original(used) == target) ++uses;
    }
  }
  return uses;
}

SharedRSTQuestion gQuestion = nullptr;

// An installed hook takes the place of the dialog and its answer is passed on as it is. Without a
// display nobody can be asked, and the change goes ahead.
int AskUser(const char* name, const char* message, const char* question) {
  if (gQuestion) return gQuestion(name, message, question);
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  if (!display) return 1;
  const std::string text = std::string(message) + question;
  return display->PopupDialog(2, name, text.c_str(), "Yes|No", 1) == 1 ? 1 : 0;
}

void Append(RSTAbstract*** tables, int* count, RSTAbstract* rst) {
  // The array grows by one slot per call and must be null or come from new[]. Whoever receives it
  // in the end releases it with delete[]; the tables in it are not copied.
  auto** grown = new RSTAbstract*[*count + 1];
  for (int i = 0; i < *count; ++i) grown[i] = (*tables)[i];
  grown[*count] = rst;
  delete[] * tables;
  *tables = grown;
  ++*count;
}

int Holds(RSTAbstract* const* tables, int count, const RSTAbstract* rst) {
  for (int i = 0; i < count; ++i)
    if (tables[i] == rst) return 1;
  return 0;
}

}  // namespace

// A thematic layer answers 4, and 0 stands for a vector layer without data or an object of another
// kind.
int GetVectorLayerGeometryType(TYRNObject* layer) {
  if (auto* vector = dynamic_cast<TYRNMapVectorLayer*>(layer)) {
    GDBLayer_t* data = vector->GetGDBLayer();
    return data ? static_cast<int>(GDBGetLayerType(data, 1)) : 0;
  }
  return dynamic_cast<TYRNMapThematicLayer*>(layer) ? 4 : 0;
}

void SetLayerRepCodeField(TYRNObject* object, RSTAbstract* rst) {
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(object);
  auto* table = dynamic_cast<RST*>(rst);
  if (!layer || !table || !table->IsClassificationRST()) return;
  const char* source = table->GetClassificationSource();
  if (!source || !*source) return;
  const char* present = layer->GetSpecialFieldName(0);
  // The layer's own spelling is kept, so that a field matched without
  // regard to case is not reported as changed.
  const std::string name = SameNoCase(present, source) ? present : source;
  layer->SetSpecialField(0, name.c_str(), 1);
}

// Finds the first entry whose range contains either bound of the new range. Keys that are not
// ranges are passed over. When an entry is being edited, exclude and its old bounds keep it from
// colliding with itself.
TKVLutEntry_t* FindOverlappingRangeEntry(RSTAbstract* rst, double low, double high, int exclude, double excludedLow,
                                         double excludedHigh) {
  if (!rst || !rst->GetREPStyleList() || !rst->GetLut()) return nullptr;
  for (TKVLutGroup_t* g = rst->GetFirstGroup(); g; g = rst->GetNextGroup(g))
    for (TKVLutEntry_t* e = rst->GetFirstEntryByGroup(g->id); e; e = rst->GetNextEntryByGroup(e, g->id)) {
      double range[2];
      if (!e->key || !LUTGetKeyRange(e->key, range)) continue;
      if (exclude && std::fabs(range[0] - excludedLow) < 1e-9 && std::fabs(range[1] - excludedHigh) < 1e-9) continue;
      // Ranges may touch. Against 10 to 20, a new range 20 to 30 is free, because its low bound
      // must lie below 20 to count, while 15 to 25 is reported.
      const bool lowInside = low >= range[0] && low < range[1];
      const bool highInside = range[0] < high && high <= range[1];
      if (lowInside || highInside) return e;
    }
  return nullptr;
}

// Accepts digits, points and a leading sign. ".5" and "-3.25" pass; "12.", "1e5" and text with
// blanks do not.
int IsNumericText(const char* text) {
  if (!text || !*text) return 0;
  const size_t length = std::strlen(text);
  for (size_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') continue;
    if (c == '.') {
      if (i > 0 && i == length - 1) return 0;
      continue;
    }
    if (i == 0 && (c == '+' || c == '-')) continue;
    return 0;
  }
  return 1;
}

// Fills range with the bounds of a key and answers its display text, which the caller must free. A
// key that cannot be read gives null and leaves range unchanged.
char* ParseRangeKey(const char* key, double range[2], GDBLayer_t* layer, int field) {
  if (!key || !range) return nullptr;
  if ((key[0] == '>' || key[0] == '<') && IsNumericText(key + 1)) {
    const double number = std::atof(key + 1);
    // An open range keeps clear of its bound by 0.001: ">100" becomes 100.001 up to DBL_MAX, and
    // "<100" becomes -DBL_MAX up to 99.999.
    range[0] = key[0] == '>' ? number + 0.001 : -DBL_MAX;
    range[1] = key[0] == '>' ? DBL_MAX : number - 0.001;
    return strdup(key);
  }
  double low = 0, high = 0;
  char separator = 0;
  // Any single character separates the bounds, with or without blanks: "10 - 20" and "10-20" both
  // give 10 and 20.
  if (std::sscanf(key, "%lg %c %lg", &low, &separator, &high) != 3) return nullptr;
  range[0] = low;
  range[1] = high;
  const char* format = "%g";
  int type = 2;
  if (layer && field >= 0 && field < GDBGetNumFields(layer)) {
    type = GDBGetFieldType(layer, field);
    format = GDBGetFieldFormat(layer, field);
  }
  std::string text;
  // The field's format shapes the text alone. In an integer field "10.7 - 20" is shown as "10 -
  // 20", while range keeps 10.7.
  if ((type == 1 || type == 2 || type == 4) && IsSingleConversion(format, type)) {
    text = FormatBound(low, format, type) + " - " + FormatBound(high, format, type);
  } else if (type == 4) {
    text = FormatBound(low, "%d", 4) + " - " + FormatBound(high, "%d", 4);
  } else {
    // A string field has no number format: the bounds are shown as read.
    text = FormatBound(low, "%g", 2) + " - " + FormatBound(high, "%g", 2);
  }
  return strdup(text.c_str());
}

// Draws each predefined colour table as a ramp of 128 by 20 pixels. The caller owns the images and
// their array; with no tables the answer is null and the count 0.
WUXImage** BuildPredefinedPCTRamps(int* count) {
  const int n = TYRNPCT::GetNumberPredefinedPCTs();
  if (count) *count = 0;
  if (n <= 0) return nullptr;
  constexpr int kWidth = 128, kHeight = 20;
  auto** images = new WUXImage*[n];
  auto* pct = new TYRNPCT(nullptr, "THMGenerate");
  std::vector<unsigned char> classic(3 * 256);
  std::vector<unsigned char> planes(3 * kWidth * kHeight);
  for (int i = 0; i < n; ++i) {
    pct->SetKnownPCT(static_cast<TYRNKnownPCT>(TYRNPCT::GetKnownPCT(i)), 0, 255);
    pct->GetClassicPCT(classic.data());
    // The colours lie in planes, 256 bytes apart in the table and 2560 in the image. A column
    // takes every second table entry, so column 127 shows entry 254.
    for (int plane = 0; plane < 3; ++plane)
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          planes[plane * kWidth * kHeight + y * kWidth + x] = classic[plane * 256 + 2 * x];
    images[i] = new WUXImage(WUXImageRGB, kWidth, kHeight, planes.data(), planes.data() + kWidth * kHeight,
                             planes.data() + 2 * kWidth * kHeight, 1);
  }
  pct->DestroyNow();
  if (count) *count = n;
  return images;
}

void AddSymbolStyles(RSTAbstract* rst, const char* fileName) {
  ARTStyleList_t* list = rst ? rst->GetREPStyleList() : nullptr;
  if (!list || !fileName) return;
  rst->CreateGroup("Permanent Symbol Styles", 0, 1);
  TKVLutGroup_t* group = rst->GetFirstGroup();
  const int index = ARTGetSymbolFileIndex(list, fileName);
  if (!group || index < 0) return;
  int code = 0;
  for (int id = ARTGetFirstSymbolUsingIndex(list, index); id != -1; id = ARTGetNextSymbolUsingIndex(list, id, index)) {
    const char* name = ARTGetSymbolNameUsingIndex(list, id, index);
    ARTSymbolStruct_t symbol{id, const_cast<char*>(fileName)};
    ARTPart_t* part = REPCreatePointSymbolPart(1, nullptr, 1.0, &symbol, -1.0);
    if (!part) continue;
    // The code rises only for symbols that gave a part, so skipped symbols leave no gap in the
    // numbers.
    ARTStyle_t* style = ARTBuildStyle(name ? name : "", code++, group->id, 1, &part);
    // A negative answer means that the table did not take the style, which then has to be
    // destroyed here.
    if (style && rst->AddStyle(style, nullptr, 1) < 0) ARTDestroyStyle(style);
  }
}

void CollectFileRSTs(RSTAbstract*** tables, int* count, const char* fileName) {
  TYRNProject* project = TYRNGetCurrentProject();
  FMFileManager* files = project ? project->GetFileManager() : nullptr;
  if (!tables || !count || !fileName || !files) return;
  int fileId = files->FindFileIdByName(fileName);
  // A file that was open before stays open; only one opened for this search is closed at the end.
  const bool openedHere = fileId < 0;
  if (openedHere) fileId = files->OpenFile(fileName, "r+");
  if (fileId < 0) return;
  const char* path = files->GetFileName(fileId);
  const std::string name = path ? path : fileName;
  std::unique_ptr<XOMArray> segments(files->GetLayers(fileId, GDB_SEG_VECTOR));
  for (int i = 0; segments && i < segments->GetCount(); ++i) {
    const int layer = static_cast<FMLayerInfo*>((*segments)[i])->GetLayerNumber();
    if (!files->GetRepTable(fileId, layer)) continue;
    RSTMgr* manager = RSTMgr::Instance();
    // A table the manager already has for this file and layer is preferred; asking by name is the
    // fallback.
    RSTAbstract* rst = manager ? manager->FindIndirectRSTForFile(fileId, layer) : nullptr;
    if (!rst) rst = RSTMgr::GetIndirectRSTByName(name.c_str(), layer);
    if (rst && !rst->IsForSurround()) Append(tables, count, rst);
  }
  if (openedHere) files->CloseFile(fileId, 0);
}

RSTAbstract** CollectProjectRSTs(int* count) {
  RSTAbstract** tables = nullptr;
  int n = 0;
  if (count) *count = 0;
  TYRNProject* project = TYRNGetCurrentProject();
  if (!project) return nullptr;
  if (FMFileManager* files = project->GetFileManager()) {
    // The paths are gathered before any file is searched, because CollectFileRSTs may open and
    // close files, which must not happen during the walk over the file list.
    std::vector<std::string> paths;
    FMFileIterator walk;
    walk.Start(files, 6);
    for (FMGDBFile* entry = walk.First(); entry; entry = walk.Next())
      if (entry->GetPath()) paths.emplace_back(entry->GetPath());
    walk.Destroy();
    for (const std::string& path : paths) CollectFileRSTs(&tables, &n, path.c_str());
  }
  const XOMArray& maps = project->GetMaps();
  for (int m = 0; m < maps.GetCount(); ++m) {
    auto* map = dynamic_cast<TYRNMap*>(maps[m]);
    for (int i = 0; map && i < map->GetRSTCount(); ++i) {
      RSTAbstract* rst = map->GetRST(i);
      // A map may use a table already collected from a file, so tables held by the array are
      // skipped, as are default and surround tables.
      if (!rst || rst->IsForSurround() || dynamic_cast<RSTDefault*>(rst) || Holds(tables, n, rst)) continue;
      Append(&tables, &n, rst);
    }
  }
  if (count) *count = n;
  return tables;
}

int CountRSTUses(RSTAbstract* rst) { return CountUses(rst, 1 << 30); }

// Answers the former hook so that the caller can put it back; null brings the dialog back.
SharedRSTQuestion SetSharedRSTQuestion(SharedRSTQuestion hook) {
  SharedRSTQuestion former = gQuestion;
  gQuestion = hook;
  return former;
}

int ConfirmSharedRSTChange(RSTAbstract* rst) {
  // One reference is the layer being edited, so the question comes from the second on, and
  // counting can stop there. A limit of 1 is therefore enough.
  if (!rst || CountUses(rst, 1) <= 1) return 1;
  return AskUser("DDAWARNING_MODIFY_REPEDITOR",
                 NLSLookup("@DDAWARNING_MODIFY_REPEDITOR_MESSAGE:The modification you are about to make could affect "
                           "other layers.\n\n"),
                 NLSLookup("@DDAWARNING_MODIFY_REPEDITOR_QUESTION:Proceed with modification anyway?"));
}

StringList GetThemeFieldNames(TYRNObject* layer) { return ThemeFields(layer, 0); }

StringList GetNumericThemeFieldNames(TYRNObject* layer) { return ThemeFields(layer, 1); }

int IsReservedFieldName(const char* name) {
  return SameNoCase(name, "_TKV") || SameNoCase(name, "ArcIdList") || SameNoCase(name, "RingStart");
}

int CountStringMatches(const StringList list, const char* text) {
  int matches = 0;
  // The list ends with a null pointer. A null list or text gives no matches.
  for (int i = 0; list && text && list[i]; ++i)
    if (SameNoCase(list[i], text)) ++matches;
  return matches;
}
