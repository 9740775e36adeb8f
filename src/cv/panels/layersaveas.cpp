// The save-as window's items (input, output file and format), their save through the layers' save criteria, the
// window that shows them one at a time, and the hooks through which the map model reaches it.
#include "cv/panels/layersaveas.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbtransfer.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapeselected.h"
#include "base/low/debug.h"
#include "base/low/directory.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/textutil.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/rsttable.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnbitmaplayer.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/xom/containers.h"
#include "base/xom/dispatcher.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/projectsave.h"
#include "cv/mapmodel/saveaspanel.h"
#include "cv/mapmodel/savecollected.h"
#include "cv/mapmodel/savelayers.h"
#include "cv/mapmodel/styleduos.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/formatselect.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/monitor.h"
#include "wux/yxt/yxtfilecombo.h"
#include "wux/yxt/yxthelp.h"
#include "wux/yxt/yxtresources.h"

namespace {

// The one save-as window of the session, or null. The constructor sets it, End() and the
// destructor clear it, and while it is set the window's factory functions build no second window.
LYRSaveAsPanel* gPanel = nullptr;

// A vector layer is asked for with the kind of its layer: a topological
// area layer only the native file holds, any other layer every format
// with geometry.
constexpr int kTopoAreaLayers = 2097268;
// KindOf hands one of these two values to the file and format selectors as the segment type to ask
// files for.
constexpr int kAnyGeometry = 4063348;
constexpr int kChannel = 2;
constexpr int kThreeChannels = 3;
constexpr int kBitmap = 101;
// Dialog kinds for PopupDialog. The code below takes an answer of 1 as the first button, which is
// Yes in the questions.
constexpr int kQuestion = 2;
constexpr int kError = 4;

// These codes travel as the buttons' callback data, cast to a pointer in AddButtons and back to a
// number in ButtonCB.
enum Button { kBack, kNext, kSave, kCancel, kHelp };

// Without a display the message is dropped, so callers must report failure through their return
// value as well.
void ShowError(WUXDisplay* screen, const char* message) {
  if (screen) screen->PopupDialog(kError, "@@Error", message, "@@OK", 1);
}

// Gives null for a null layer, a layer without a map, or a map whose parent is not a project.
// InstanceFor relies on the null case, because a table's item has no map layer.
TYRNProject* ProjectOf(TYRNMapLayer* layer) {
  TYRNMap* map = layer ? layer->GetMap() : nullptr;
  return map ? dynamic_cast<TYRNProject*>(map->GetParent()) : nullptr;
}

// Compares device and inode rather than names, so two spellings of a path, or a link and its
// target, count as the same file. If either file can't be examined the answer is 0, which is also
// what a name not yet on disk gets.
int SameFile(const char* a, const char* b) {
  struct stat first {};
  struct stat second {};
  return a && b && DKStat(a, &first) && DKStat(b, &second) && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// The first source layer's class decides a thematic layer's kind.
int FirstSourceIs(TYRNMapLayer* layer, const char* className) {
  // The array is the caller's to delete, but the layers in it are not. A layer without sources
  // answers 0.
  XOMArray* sources = layer->GetSourceLayers();
  auto* first = sources && sources->GetCount() > 0 ? static_cast<TYRNObject*>((*sources)[0]) : nullptr;
  const int is = first && first->IsA(className);
  delete sources;
  return is;
}

// The element name serves twice: it names the item's area, and it is the key under which another
// maker for that kind of item can be registered.
struct Kind {
  const char* element;
  int segmentType;
  const char* help;
};

// The item's element name, the segment kind its file is asked for, and its
// help topic, by the map layer's class.
Kind KindOf(TYRNMapLayer* layer) {
  // The layer must not be null. Classes are tested in turn and the first match decides; whatever
  // matches none of them is treated as a grey-scale image.
  if (layer->IsA("TYRNMapVectorLayer")) {
    GDBLayer_t* gdb = static_cast<TYRNMapVectorLayer*>(layer)->GetGDBLayer();
    // A vector layer whose GDB layer is missing counts as not topological and is offered the wider
    // choice of formats.
    const int topoAreas = gdb && GDBGetLayerType(gdb, 0) == 2;
    return {"VectorSaveAsA", topoAreas ? kTopoAreaLayers : kAnyGeometry, "Vezide_Rozezi|Vector_Save_As_Panel"};
  }
  if (layer->IsA("TYRNMapRGBLayer")) {
    // An RGB map layer can show a single grey channel; it is then saved as one channel instead of
    // three.
    if (static_cast<TYRNMapRGBLayer*>(layer)->IsGreyLayer())
      return {"GreySaveAsA", kChannel, "Vezide_Rozezi|Gray_Scale_Save_As_Panel"};
    return {"RGBSaveAsA", kThreeChannels, "Vezide_Rozezi|RGB_Save_As_Panel"};
  }
  if (layer->IsA("TYRNMapBitmapLayer")) return {"BitmapSaveAsA", kBitmap, "Vezide_Rozezi|Bitmap_Save_As_Panel"};
  if (layer->IsA("TYRNMapPCTLayer")) return {"PCTSaveAsA", kChannel, "Vezide_Rozezi|PCT_Save_As_Panel"};
  // A thematic layer over a bitmap is saved as a bitmap. With another first source, or none, it
  // falls through to the grey-scale kind.
  if (layer->IsA("TYRNMapThematicLayer") && FirstSourceIs(layer, "TYRNBitmapLayer"))
    return {"BitmapSaveAsA", kBitmap, "Vezide_Rozezi|Bitmap_Save_As_Panel"};
  return {"GreySaveAsA", kChannel, "Vezide_Rozezi|Gray_Scale_Save_As_Panel"};
}

// The same for any object the window takes: a style table and a symbol
// set go to files of their own kind.
int IsTableObject(TYRNObject* object) {
  return dynamic_cast<RSTAbstract*>(object) != nullptr || dynamic_cast<TYRNSymbolDataSet*>(object) != nullptr;
}

// The final cast is unchecked: an object that is neither a style table nor a symbol set must be a
// map layer. Saveable() is the test that ensures this for objects passed to InstanceFor.
Kind KindOfObject(TYRNObject* object) {
  if (dynamic_cast<RSTAbstract*>(object)) return {"RSTSaveAsA", 0, "Vezide_Rozezi|RST_Save_As_Panel"};
  if (dynamic_cast<TYRNSymbolDataSet*>(object)) return {"SYMSaveAsA", 0, "Vezide_Rozezi|SYM_Save_As_Panel"};
  return KindOf(static_cast<TYRNMapLayer*>(object));
}

// InstanceFor uses this test twice, once to count and once to add, and the two passes must agree
// because the item array is sized from the count.
int Saveable(TYRNObject* object) { return object && (object->IsA("TYRNMapLayer") || IsTableObject(object)); }

// What a style table's or a symbol set's item names as its input.
std::string TableName(TYRNObject* object) {
  if (auto* rst = dynamic_cast<RSTAbstract*>(object)) return rst->GetName() ? rst->GetName() : "";
  auto* set = dynamic_cast<TYRNSymbolDataSet*>(object);
  return set && set->GetFileName() ? set->GetFileName() : "";
}

// Prefers a non-empty description, then the layer's name, then an empty string, so the result is
// never null. Save() also passes it on as the name that goes with the destination, not just as
// text for the window.
const char* ShownName(TYRNMapLayer* layer) {
  const char* description = layer->GetDescription();
  return description && *description ? description : (layer->GetNameRef() ? layer->GetNameRef() : "");
}

// Where the file selector starts: beside the project file when the
// project has one, else in the current folder.
std::string StartFolder(TYRNProject* project) {
  // A project saved as /data/maps/city.x gives /data/maps. A project without a real name, or with
  // a name that has no slash, falls back to the current folder, and to an empty string if that is
  // unknown.
  const char* name = project ? project->GetNameRef() : nullptr;
  if (name && IsNamedProject(name)) {
    const std::string path = name;
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos) return path.substr(0, slash);
  }
  const char* here = IMPGetCWD();
  return here ? here : "";
}

}  // namespace

// ------------------------------------------------------------ the items

LYRSaveAsEntry::LYRSaveAsEntry(WUXParent* parent, const char* name, TYRNMapLayer* layer, SVLLayerSaveCriteria* criteria)
    : WUXArea(parent, name, wuxEnd), layer(layer), criteria(criteria) {
  // The kind is worked out once here and steers the rest of the constructor: the segment type for
  // both selectors and the help topic.
  const Kind kind = KindOf(layer);
  vector = layer->IsA("TYRNMapVectorLayer");
  helpTopic = kind.help;
  // The item holds plain pointers to the layer and the criteria, neither of which it owns. These
  // immediate callbacks clear the pointers while the object is being destroyed, before a later
  // Save() could use them.
  layer->AddCallback(WObjectDestroyEvent::Code, LayerGoneCB, EvImmediate, nullptr, this);
  if (criteria) criteria->AddCallback(WObjectDestroyEvent::Code, CriteriaGoneCB, EvImmediate, nullptr, this);

  auto* input = new WUXArea(this, "InputA", wuxTitle, "@@Input", wuxEnd);
  const HeapText inputText(HSPrintf("%s:  %s", NLSLookup("@@Layer"), ShownName(layer)));
  new WUXLabel(input, "InputLayerL", wuxText, inputText.get(), wuxEnd);

  auto* output = new WUXArea(this, "OutputA", wuxTitle, "@@Output", wuxEnd);
  auto* fileArea = new WUXArea(output, "FileA", wuxMargin, 0, wuxEnd);
  const HeapText fileText(HSPrintf("%s:", NLSLookup("@File:File")));
  auto* fileLabel = new WUXLabel(fileArea, "FileL", wuxText, fileText.get(), wuxEnd);
  fileSelector = new YXTFileComboSelector(fileArea, "FileCB", "zyq", YXTResEditable, 1, wuxEnd);
  // A data file: a name with a format's own extension keeps it.
  fileSelector->SetFileSelectionOptions(YXTFSOOutput | YXTFSODataFile);
  // The file selector checks names against this segment type in OutputFileName(), so it has to
  // describe the layer being saved, not the file's present contents.
  fileSelector->SetSegmentType(kind.segmentType);
  fileSelector->SetPath(StartFolder(ProjectOf(layer)).c_str());
  fileSelector->Resize(320, fileSelector->GetYSize());
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, fileLabel, wuxElement, fileSelector, wuxEnd);

  formatSelector = new YXTFormatComboSelector(output, "FormatOptionsA", fileSelector);
  if (vector) {
    formatSelector->SetSegmentType(kind.segmentType);
  } else {
    // Image and bitmap layers are written channel by channel into a file
    // that takes new channels: the native one.
    const HeapText native(GDBFormatMaskEntry(GDB_FORMAT_NATIVE));
    // The menu is cut down to one entry before that entry is selected. Leaving the full list would
    // offer formats that the channel-by-channel save is not made for.
    formatSelector->GetMenu()->SetList(1, wuxTokenString, native ? native.get() : "", wuxEnd);
    formatSelector->SelectFormat(GDB_FORMAT_NATIVE);
  }
  // For vector layers the menu has several formats, so a change of format must also reach the file
  // name; FormatPickedCB does that.
  formatSelector->AddCallback(WUXValueChangedEvent::Code, FormatPickedCB, EvNormal, nullptr, this);
  WUXArrangeGrid(WUXOVertical, 1, 0, 0, wuxElement, fileArea, wuxElement, formatSelector, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, input, wuxElement, output, wuxEnd);
}

// The item for a style table or symbol set. It has no map layer, no criteria and no format menu,
// so code that handles items of both sorts must test GetLayer() first, as FileNameChanged does.
LYRSaveAsEntry::LYRSaveAsEntry(WUXParent* parent, const char* name, TYRNObject* table)
    : WUXArea(parent, name, wuxEnd), table(table) {
  const int symbols = dynamic_cast<TYRNSymbolDataSet*>(table) != nullptr;
  helpTopic = KindOfObject(table).help;
  table->AddCallback(WObjectDestroyEvent::Code, LayerGoneCB, EvImmediate, nullptr, this);

  auto* input = new WUXArea(this, "InputA", wuxTitle, "@@Input", wuxEnd);
  const HeapText inputText(
      HSPrintf("%s:  %s", NLSLookup(symbols ? "@Symbols:Symbols" : "@RST:RST"), TableName(table).c_str()));
  new WUXLabel(input, "InputLayerL", wuxText, inputText.get(), wuxEnd);

  auto* output = new WUXArea(this, "OutputA", wuxTitle, "@@Output", wuxEnd);
  auto* fileArea = new WUXArea(output, "FileA", wuxMargin, 0, wuxEnd);
  const HeapText fileText(HSPrintf("%s:", NLSLookup("@File:File")));
  auto* fileLabel = new WUXLabel(fileArea, "FileL", wuxText, fileText.get(), wuxEnd);
  // The default extension follows the object: sym for a symbol set, rst for a style table.
  fileSelector = new YXTFileComboSelector(fileArea, "FileCB", symbols ? "sym" : "rst", YXTResEditable, 1, wuxEnd);
  fileSelector->SetFileSelectionOptions(YXTFSOOutput);
  // A table has no map to lead to its project, so the current project supplies the starting
  // folder.
  fileSelector->SetPath(StartFolder(TYRNGetCurrentProject()).c_str());
  fileSelector->Resize(320, fileSelector->GetYSize());
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, fileLabel, wuxElement, fileSelector, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, input, wuxElement, output, wuxEnd);
}

// The layer, table or criteria may outlive the item. Without this their destroy events would call
// back into a freed item.
LYRSaveAsEntry::~LYRSaveAsEntry() { ForgetLayer(); }

// An item has either a map layer or a table, depending on its constructor, and null once that
// object is gone.
TYRNObject* LYRSaveAsEntry::GetObject() const { return layer ? static_cast<TYRNObject*>(layer) : table; }

// Takes the item's callbacks off whatever it still points to, then clears all three pointers. It
// can be called repeatedly, and afterwards Save() finds no layer and answers 0.
void LYRSaveAsEntry::ForgetLayer() {
  if (layer) layer->RemoveCallback(-1, LayerGoneCB, EvAny, nullptr, this);
  if (table) table->RemoveCallback(-1, LayerGoneCB, EvAny, nullptr, this);
  if (criteria) criteria->RemoveCallback(-1, CriteriaGoneCB, EvAny, nullptr, this);
  layer = nullptr;
  table = nullptr;
  criteria = nullptr;
}

// The save the criteria belonged to is over: nothing is left to record.
void LYRSaveAsEntry::CriteriaGoneCB(XOMEvent* event) {
  // The layer is let go together with the criteria. If it were kept, Save() would see a layer
  // without criteria and start a save of its own instead of recording a destination.
  static_cast<LYRSaveAsEntry*>(event->GetUserData())->ForgetLayer();
}

void LYRSaveAsEntry::LayerGoneCB(XOMEvent* event) { static_cast<LYRSaveAsEntry*>(event->GetUserData())->ForgetLayer(); }

// A format picked from the menu gives the file name its extension, so
// that the file made is the one named.
void LYRSaveAsEntry::FormatPickedCB(XOMEvent* event) {
  auto* item = static_cast<LYRSaveAsEntry*>(event->GetUserData());
  const std::string extension = item->formatSelector->GetExtension();
  if (extension.empty()) return;
  // The selector learns the extension before the typed name is looked at, so the choice counts
  // even while the name is still empty.
  item->fileSelector->SetExtension(extension.c_str());
  const std::string typed = item->fileSelector->GetText() ? item->fileSelector->GetText() : "";
  // A name without a base part is left alone, as is one whose extension already matches in either
  // case. With shp picked, roads.zyq becomes roads.shp and roads.SHP stays as typed.
  const GlobPtr glob(typed.empty() ? nullptr : IMPFile2Glob(typed.c_str(), IMP_PATH_PARSE));
  if (!glob || !glob->name || !*glob->name ||
      strcasecmp(glob->extension ? glob->extension : "", extension.c_str()) == 0)
    return;
  const HeapText named(IMPSetExtension(typed.c_str(), extension.c_str()));
  if (named) item->fileSelector->SetText(named.get(), 1);
}

void LYRSaveAsEntry::Help() {
  if (helpTopic) YXTShowHelp(helpTopic);
}

// Tells Save() how the file is to be written. 0 means a file to create or replace, 1 means an open
// native file that gains the layer, and -1 means no save, because the name is the input file or
// the user declined. The project must not be null; Save() has checked it.
int LYRSaveAsEntry::DestinationKind(const char* name, TYRNProject* project) {
  if (!DKCheck(name)) return 0;
  WUXDisplay* screen = GetDisplay();
  // The input is tested before anything is asked, so the user can't agree to overwrite the file
  // the layer is being read from.
  TYRNLayer* source = GetMainPortLayer(layer);
  if (source && SameFile(source->GetFilename(), name)) {
    ShowError(screen,
              "@OututFileCanNotBeSameAsInputFile:The Output file can't be the\nsame as the input file.\nPlease "
              "specify a different output file.");
    return -1;
  }
  // A native file the project has open for writing takes the layer beside
  // what it holds; any other existing file is replaced, if the user agrees.
  FMFileManager* files = project->GetFileManager();
  FMGDBFile* open = files ? files->FindByName(name) : nullptr;
  FILE* handle = open ? open->GetGDBFile() : nullptr;
  // All three conditions are needed: the project has the file open, its handle carries the write
  // flag, and it tests as native. A native file open just for reading goes on to the overwrite
  // question.
  if (handle && fpTestFlag(handle, 2) && IMPWithoutFatal([&] { return GDBTestOpen(name); }) == GDB_FORMAT_NATIVE)
    return 1;
  const HeapText question(HSPrintf("%s %s?", NLSLookup("@@Overwrite"), name));
  // Without a display nobody can agree to the overwrite, so the existing file is kept.
  if (!screen ||
      screen->PopupDialog(kQuestion, "@FileExistsWarning:Warning: File exists", question.get(), "@@Yes|@@No", 1) != 1)
    return -1;
  return 0;
}

// Returns the full name to write, or an empty string after a refusal. Blank names, relative names
// and the selector's checks are dealt with in that order, so Validate sees the completed path.
std::string LYRSaveAsEntry::OutputFileName() {
  WUXDisplay* screen = GetDisplay();
  std::string name = fileSelector->GetText() ? fileSelector->GetText() : "";
  if (name.empty() || LSCIsEmptyString(name.c_str())) {
    ShowError(screen, "@YouMustSpecifyAValidOutputFileName:You must specify a valid output file name.");
    return "";
  }
  // A name typed with a folder of its own is taken from the folder the
  // selector starts in, as a name without one is.
  const GlobPtr glob(IMPFile2Glob(name.c_str(), IMP_PATH_PARSE));
  // With the selector in /data, a typed out/roads.zyq becomes /data/out/roads.zyq. Without this
  // step it would be resolved against the process's current folder.
  if (glob && glob->relative && fileSelector->GetPath()) name = std::string(fileSelector->GetPath()) + "/" + name;
  // The selector's own checks, with their messages (a read-only file, a
  // format that cannot hold the layer).
  if (!fileSelector->Validate(screen, name.c_str())) return "";
  return name;
}

// Answers 1 when the item is done and 0 when the window should stay on it. With criteria the
// destination is merely recorded, for the save that owns them to carry out; without criteria the
// layer is written before the call returns.
int LYRSaveAsEntry::Save() {
  WUXDisplay* screen = GetDisplay();
  TYRNProject* project = ProjectOf(layer);
  // The layer may have been destroyed while the window was up, and an item made for a table has
  // none; both end here.
  if (!layer || !project) return 0;
  const std::string name = OutputFileName();
  if (name.empty()) return 0;
  const int kind = DestinationKind(name.c_str(), project);
  if (kind < 0) return 0;
  const int format = formatSelector->GetFormatIndex();
  // Writes the chosen destination into a criteria object. Adding to an open native file forces the
  // native format, empty options and a 0 in place of the 1 passed for a new or replaced file,
  // since that file's format and creation options are settled already.
  auto record = [&](SVLLayerSaveCriteria* into) {
    into->SetDestinationFormat(kind == 1 || format <= 0 ? GDB_FORMAT_NATIVE : format);
    into->SetDestinationOptions(kind == 1 ? "" : formatSelector->GetOptions());
    if (into->SetDestination(ShownName(layer), name.c_str(), kind == 1 ? 0 : 1, 0)) return 1;
    ShowError(screen, "@YouMustSpecifyAValidOutputFileName:You must specify a valid output file name.");
    return 0;
  };
  if (criteria) return record(criteria);
  // A save of its own goes through the same machinery as a project save: a list built for this one
  // layer, whose first child receives the destination. The list lives on the stack and so lasts
  // just for the run.
  SVLLayerSaveCriteriaList list(project, project->GetNameRef(), layer);
  auto* own = list.GetChildCount() > 0 ? dynamic_cast<SVLLayerSaveCriteria*>(list.GetChild(0)) : nullptr;
  if (!own || !record(own)) return 0;
  // The saver names a file it could not write in its own message.
  return SVLNewLayersSaver(&list, project).Run() > 0;
}

// ------------------------------------------------------------ what the kinds' saves call

namespace {

constexpr int kVectorSegment = 116;
constexpr int kImageChannel = 2;
constexpr int kTableLayer = 7;
constexpr int kGeodatabaseFormat = 70;

// The map is a local static, so it exists as soon as the first caller needs it, even if a maker is
// registered during the start-up of another source file.
std::map<std::string, LYRSaveAsEntryMaker>& EntryKinds() {
  static std::map<std::string, LYRSaveAsEntryMaker> kinds;
  return kinds;
}

LYRHighlightedColumnsFunc gHighlightedColumns = nullptr;

// The save's progress: the monitor, how many parts the save has and how
// much of it the earlier parts did.
struct Progress {
  // Progress is shared by the whole file because TransferProgress is passed as a plain function.
  // SetProgress has to run before each part of a save, or the bar keeps the previous part's
  // offset.
  WUXElement* monitor = nullptr;
  int parts = 1;
  double done = 0;
} gProgress;

// The fields the copy running now takes, one flag per source field; null
// for all of them. The transfer's structure callback has no data of its
// own to carry it.
const unsigned char* gMarkedFields = nullptr;

// Matches the signature the transfer calls for copying a layer's structure, and adds the field
// flags that signature has no room for.
void CopyMarkedFields(GDBLayer_t* source, GDBLayer_t* destination) {
  LYRSaveAsEntry::CopyFieldDefinitions(source, destination, gMarkedFields);
}

// The transfer asks this for each shape of the source; 0 leaves the shape out. The selection read
// is that of the source layer.
int SelectedShape(GDBLayer_t* source, int id, GDBShape*, GDBLayer_t*, GDBShape*, int, void**, int) {
  return GDBIsShapeSelected(source, id);
}

// The six field roles the layer record keeps.
int32_t* SpecialField(GDBLayer_t* layer, int role) {
  switch (role) {
    case 0:
      return &layer->nREPCodeField;
    case 1:
      return &layer->nGroupIdField;
    case 2:
      return &layer->nChildListField;
    case 3:
      return &layer->nTextField;
    case 4:
      return &layer->nAngleField;
    default:
      return &layer->nHeightField;
  }
}

// The class name must be that of T, because the cast after the check is static. A missing file, a
// missing layer or a layer of another class all give null.
template <class T>
T* LayerOfClass(TYRNFile* file, int type, int number, const char* className) {
  TYRNLayer* layer = file ? file->GetLayerRef(type, number) : nullptr;
  return layer && layer->IsA(className) ? static_cast<T*>(layer) : nullptr;
}

}  // namespace

// A second maker for the same element replaces the first, and a null maker removes the entry,
// which brings back the built-in item. AddItem looks the maker up when it adds an item, so a
// window already filled is not affected.
void LYRRegisterSaveAsEntryKind(const char* element, LYRSaveAsEntryMaker maker) {
  if (!element) return;
  if (maker)
    EntryKinds()[element] = maker;
  else
    EntryKinds().erase(element);
}

void LYRSetHighlightedColumnsFunc(LYRHighlightedColumnsFunc func) { gHighlightedColumns = func; }

LYRHighlightedColumnsFunc LYRGetHighlightedColumnsFunc() { return gHighlightedColumns; }

// Makes a new file of the source's size and copies its projection and metadata. A path passed in
// takes precedence over the selector's text. Null means no file was made; a missing source or a
// name already on disk gives it without a message, the other failures with one.
TYRNFile* LYRSaveAsEntry::CreateOutputFile(TYRNFile* source, int channels, int channelType, const char* path) {
  const std::string name = path ? path : fileSelector->GetText() ? fileSelector->GetText() : "";
  if (!source || (!name.empty() && DKCheck(name.c_str()))) return nullptr;
  WUXDisplay* screen = GetDisplay();
  if (name.empty() || HasEmptyBaseName(name.c_str())) {
    ShowError(screen, "@YouMustSpecifyAValidOutputFileName:You must specify a valid output file name.");
    return nullptr;
  }
  TYRNProject* project = ProjectOf(layer);
  FMFileManager* files = project ? project->GetFileManager() : nullptr;
  // Format numbers of 0 or below mean that nothing usable is picked, and the native format stands
  // in.
  const int format = formatSelector->GetFormatIndex() > 0 ? formatSelector->GetFormatIndex() : GDB_FORMAT_NATIVE;
  const int id = files ? IMPWithoutFatal([&] {
    // Width and height come from the source, while channel count and type come from the caller, so
    // a file can be made with 0 channels to hold just segments.
    return files->CreateFile(format, name.c_str(), source->GetXSize(), source->GetYSize(), channels, channelType,
                             formatSelector->GetOptions());
  })
                       : -1;
  FMGDBFile* entry = id >= 0 ? files->FindById(id) : nullptr;
  TYRNFile* made = entry ? entry->GetTYRNFile() : nullptr;
  if (made) {
    FILE* from = source->GetFilePointer();
    FILE* into = made->GetFilePointer();
    const int placed = IMPWithoutFatal([&] {
      ProjInfo_t projection{};
      // The error number is cleared first because it alone decides success below; one left by
      // earlier work would make a good file look failed. A source without a projection is no error
      // and leaves the new file's own.
      IMPSetErrno(0);
      if (GDBProjectionIO(from, 0, &projection)) GDBProjectionIO(into, 1, &projection);
      return IMPErrno() == 0;
    });
    if (placed) {
      // Metadata is copied on a best-effort basis: its result is ignored and the file is kept. The
      // projection is treated more strictly, since its failure discards the file.
      IMPWithoutFatal([&] { return GDBTransferMetaData(1, from, 0, into, 0, 0); });
      made->Commit();
      return made;
    }
    // The entry is closed before the file is deleted, so the file manager holds no handle to a
    // file that is gone.
    files->CloseFile(id, 1);
    IMPWithoutFatal([&] {
      GDBDelete(format, name.c_str());
      return 0;
    });
  }
  const HeapText text(HSPrintf("%s\n%s", NLSLookup("@ErrorCreatingFile:Error creating file."), IMPErrString()));
  ShowError(screen, text.get());
  return nullptr;
}

// Three outcomes are told apart by the result and *replace. A file means it is open for writing
// and can take the layer. Null with *replace 1 means the user agreed to overwrite. Null with
// *replace 0 means refused, no name, or nothing there yet.
TYRNFile* LYRSaveAsEntry::CheckExistingOutputFile(TYRNFile* input, int* replace) {
  if (replace) *replace = 0;
  const std::string name = fileSelector->GetText() ? fileSelector->GetText() : "";
  TYRNProject* project = ProjectOf(layer);
  FMFileManager* files = project ? project->GetFileManager() : nullptr;
  FMGDBFile* entry = files && !name.empty() ? files->FindByName(name.c_str()) : nullptr;
  WUXDisplay* screen = GetDisplay();
  if (input && SameFile(input->GetFilename(), name.c_str())) {
    ShowError(screen,
              "@OututFileCanNotBeSameAsInputFile:The Output file can't be the\nsame as the input file.\nPlease "
              "specify a different output file.");
    return nullptr;
  }
  FILE* handle = entry ? entry->GetGDBFile() : nullptr;
  // A file open for writing is returned without a question, because the layer is added to it and
  // its other contents stay.
  if (handle && fpTestFlag(handle, 2)) return entry->GetTYRNFile();
  if (name.empty() || !DKCheck(name.c_str())) return nullptr;
  const HeapText question(HSPrintf("%s %s?", NLSLookup("@@Overwrite"), name.c_str()));
  if (!screen ||
      screen->PopupDialog(kQuestion, "@FileExistsWarning:Warning: File exists", question.get(), "@@Yes|@@No", 1) != 1)
    return nullptr;
  // The old file stays on disk: the save that follows writes the new one
  // beside it and puts it in place once complete, so a failed save keeps
  // it.
  if (entry) {
    // Pending edits are discarded before the entry is released, so that they are not written to a
    // file about to be replaced.
    if (TYRNFile* open = entry->GetTYRNFile()) open->DiscardChanges();
    files->ReleaseEntry(entry, 1);
  }
  if (replace) *replace = 1;
  return nullptr;
}

// Answers 1 for Yes alone; another answer, or no display to ask on, is a refusal.
int LYRSaveAsEntry::ConfirmOverwriteLayer(const char* name) {
  WUXDisplay* screen = GetDisplay();
  const HeapText question(HSPrintf("%s %s?", NLSLookup("@@Overwrite"), name ? name : ""));
  return screen && screen->PopupDialog(kQuestion, "@LayerExistsWarning:Warning: Layer exists!", question.get(),
                                       "@@Yes|@@No", 1) == 1;
}

TYRNImageLayer* LYRSaveAsEntry::AddChannel(TYRNFile* file, int channelType) {
  if (!file) return nullptr;
  // An unmodified file gets its channel without a question. For a modified one the user must agree
  // first, because adding the channel saves the pending edits too, and without a display the
  // channel is not added.
  if (file->GetModified()) {
    WUXDisplay* screen = GetDisplay();
    if (!screen || screen->PopupDialog(kQuestion, "@FileModifiedWarning:Warning: File modified",
                                       "@CreateNewChannelSyncFile:Create a new channel will cause the entire\nfile "
                                       "to be saved to disk, including any edits\ndone in this Centrix "
                                       "session.\nDo you wish to continue?",
                                       "@@Yes|@@No", 1) != 1)
      return nullptr;
  }
  const int number = AddChannelWithProgress(file, channelType, nullptr);
  return number > 0 ? GetImageLayer(file, number) : nullptr;
}

void LYRSaveAsEntry::ReportTooManyLayers() {
  ShowError(GetDisplay(),
            "@OutputFileHasReachedItsMaxNumberOfLayers:The output file has reached\nits maximum number of layers.");
}

void LYRSaveAsEntry::ReportCannotOverwriteLayer() {
  ShowError(GetDisplay(), "@YouCanNotOverwriteExistingLayer:You can't overwrite an existing layer.");
}

void LYRSaveAsEntry::ReportMustOverwriteLayer() {
  ShowError(GetDisplay(),
            "@YouMustOverwriteExistingLayerFormatDoesNotSupportCreationOfLayers:You must overwrite an existing "
            "layer.\nThe format doesn't support creation of layers.");
}

void LYRSaveAsEntry::ReportSameLayer() {
  ShowError(GetDisplay(),
            "@OutputLayerCanNotBeSameAsInputLayer:The output layer can't be the\nsame as the input layer.");
}

// Closes the file behind a layer and opens it again, then looks up the layer with the same type
// and number. Pointers into the old file must not be used afterwards, and null can mean that the
// file was released but failed to reopen.
TYRNLayer* LYRSaveAsEntry::ReopenLayer(TYRNLayer* old) {
  TYRNProject* project = TYRNGetCurrentProject();
  FMFileManager* files = project ? project->GetFileManager() : nullptr;
  if (!old || !files || !old->GetFilename()) return nullptr;
  // Path, type and number are copied first, because releasing the entry may take the old layer
  // with it.
  const std::string path = old->GetFilename();
  const int type = old->GetType();
  const int number = old->GetIndex();
  if (FMGDBFile* entry = files->FindByHandle(old->GetFilePointer())) files->ReleaseEntry(entry, 1);
  const int id = IMPWithoutFatal([&] { return files->OpenForDisplay(path.c_str()); });
  TYRNFile* file = id >= 0 ? files->GetTYRNFile(id) : nullptr;
  return file ? file->GetLayerRef(type, number) : nullptr;
}

// CreateLayer hands back the GDB record; its segment number is then used to find the render layer
// that callers work with.
TYRNVectorLayer* LYRSaveAsEntry::CreateVectorLayer(TYRNFile* file, const char* name, const char* description) {
  GDBLayer_t* made = file ? file->CreateLayer(name, description, "") : nullptr;
  return made ? GetVectorLayer(file, made->nSegment) : nullptr;
}

TYRNBitmapLayer* LYRSaveAsEntry::CreateBitmapSegment(TYRNFile* file, const char* description) {
  // A segment number of 0 or below means that none was created, and no lookup is tried.
  const int segment = file ? file->SegCreate("NEWSEG", description, kBitmap) : 0;
  return segment > 0 ? GetBitmapLayer(file, segment) : nullptr;
}

TYRNVectorLayer* LYRSaveAsEntry::GetVectorLayer(TYRNFile* file, int number) {
  return LayerOfClass<TYRNVectorLayer>(file, kVectorSegment, number, "TYRNVectorLayer");
}

TYRNImageLayer* LYRSaveAsEntry::GetImageLayer(TYRNFile* file, int number) {
  return LayerOfClass<TYRNImageLayer>(file, kImageChannel, number, "TYRNImageLayer");
}

TYRNBitmapLayer* LYRSaveAsEntry::GetBitmapLayer(TYRNFile* file, int number) {
  return LayerOfClass<TYRNBitmapLayer>(file, kBitmap, number, "TYRNBitmapLayer");
}

// Adds the source's fields to the destination and keeps names, types, defaults, formats,
// descriptions and roles. Null for marked takes every field; otherwise it needs one flag for each
// source field. A field that can't be added is skipped and the rest go on.
void LYRSaveAsEntry::CopyFieldDefinitions(GDBLayer_t* source, GDBLayer_t* destination, const unsigned char* marked) {
  if (!source || !destination) return;
  const int table = static_cast<int>(GDBGetLayerType(destination, 0)) == kTableLayer;
  const int sourceFormat = source->fp ? fp2type(source->fp) : 0;
  for (int k = 0; k < GDBGetNumFields(source); ++k) {
    const std::string name = GDBGetFieldName(source, k);
    const int chosen = !marked || marked[k];
    // An unmarked system field is still copied into a layer with geometry, while a plain table
    // receives just the marked fields.
    if (!chosen && (table || !GDBIsSysField(name.c_str(), source, k))) continue;
    // In a source of this format the SHAPE column holds the geometry, which the shapes themselves
    // carry over.
    if (sourceFormat == kGeodatabaseFormat && strcasecmp(name.c_str(), "SHAPE") == 0) continue;
    const int type = GDBGetFieldType(source, k);
    const int existing = GDBGetFieldIndex(destination, name.c_str());
    // A field with the same name and type is already there and is used as it stands. With the same
    // name but another type, the loop below looks for a free name: AREA becomes AREA-1, or AREA-2
    // if that is taken too.
    if (existing >= 0 && GDBGetFieldType(destination, existing) == type) continue;
    std::string given = name;
    for (int n = 1; existing >= 0 && GDBGetFieldIndex(destination, given.c_str()) >= 0; ++n)
      given = name + "-" + std::to_string(n);
    const int added =
        GDBAddField(destination, given.c_str(), type, GDBGetFieldDefault(source, k), GDBGetFieldFormat(source, k));
    if (added < 0) continue;
    // Roles are stored as field numbers, and a field can land elsewhere in the destination. If the
    // source's text field is number 3 and is added as number 5, the destination's text role
    // becomes 5.
    for (int role = 0; role < 6; ++role)
      if (*SpecialField(source, role) == k) *SpecialField(destination, role) = added;
    if (const char* description = GDBGetFieldDesc(source, k)) GDBSetFieldDesc(destination, added, description);
    if (const char* format = GDBGetFieldFormat(source, k)) GDBSetFieldFormat(destination, added, format);
  }
}

// Copies one vector layer into an open file through a transfer request and answers 1 on success.
// The request is filled with the flags, the progress function, the shape filter and the field
// filter before the transfer runs, and is destroyed on the one path out after it was made.
int LYRSaveAsEntry::TransferVectorLayer(TYRNVectorLayer* source, TYRNFile* destination, int selectedOnly,
                                        int chosenFieldsOnly, int outputLayer, int exporting) {
  GDBLayer_t* gdb = source ? source->GetGDBLayer() : nullptr;
  if (!gdb || !destination) return 0;
  GDBTransferInfo* request = GDBCreateTransfer();
  request->pszWorkingText = "Saving";
  request->pszDoneText = "Finished";
  // Georeferencing and description are switched off for the file as a whole, so the destination
  // keeps its own. The georeferencing flag is then set on the layer's item, so it travels with the
  // layer.
  request->nFlags = (request->nFlags & ~(GDB_TRANSFER_GEOREF | GDB_TRANSFER_DESCRIPTION)) | GDB_TRANSFER_HISTORY | 0x40;
  if (exporting) request->nFlags |= GDB_TRANSFER_AS_TABLE;
  request->pfnProgress = TransferProgress;
  request->fpDst = destination->GetFilePointer();
  GDBTransferLayerInfo* item =
      GDBAddTransferLayer(request, source->GetFilePointer(), kVectorSegment, source->GetIndex(), nullptr, outputLayer);
  item->nFlags |= GDB_TRANSFER_GEOREF;
  if (selectedOnly) item->pfnShape = SelectedShape;
  std::vector<unsigned char> marked;
  // The hook allocates the column list, which is freed below; it stays null when no hook runs, and
  // freeing null does nothing.
  int* columns = nullptr;
  int count = 0;
  if (chosenFieldsOnly && gHighlightedColumns && gHighlightedColumns(gdb, &columns, &count)) {
    // Column 0 is the shape id; a column beyond the layer's fields (a
    // computed one) marks nothing.
    marked.assign(static_cast<size_t>(std::max(0, GDBGetNumFields(gdb))), 0);
    int any = 0;
    for (int i = 0; i < count; ++i)
      if (columns[i] >= 1 && columns[i] <= static_cast<int>(marked.size())) any = marked[columns[i] - 1] = 1;
    // With no field highlighted any more the box asks for nothing: every
    // field goes, not none of them.
    if (any)
      item->pfnCopyStructure = CopyMarkedFields;
    else
      marked.clear();
  }
  std::free(columns);
  // Points into the local vector, so it must be set after the vector has its final size and
  // cleared before this method returns. A pointer left behind would make a later transfer read
  // freed memory.
  gMarkedFields = marked.empty() ? nullptr : marked.data();
  const int done = IMPWithoutFatal([&] { return GDBTransferLayers(request); });
  gMarkedFields = nullptr;
  GDBDestroyTransfer(request);
  return done ? 1 : 0;
}

// A part count below 1 is raised to 1, since TransferProgress divides by it. The done value is the
// share of the whole save already finished, from 0 to 1.
void LYRSaveAsEntry::SetProgress(WUXElement* monitor, int parts, double done) {
  gProgress.monitor = monitor;
  gProgress.parts = parts > 0 ? parts : 1;
  gProgress.done = done;
}

// The transfer takes 0 for a cancel: a save without a monitor goes on,
// one with a monitor stops when the user cancels there.
int LYRSaveAsEntry::TransferProgress(double fraction, const char* text, void*) {
  if (!gProgress.monitor) return 1;
  // Scales the part's progress into the whole. With 4 parts and 0.5 already done, a part that is
  // halfway reports 0.5 / 4 + 0.5 = 0.625.
  return WUXMonitorProgress(fraction / gProgress.parts + gProgress.done, text, gProgress.monitor);
}

// For copies that have no way to stop: the monitor moves, but a cancel there is not passed back.
void LYRSaveAsEntry::CopyProgress(double fraction) { TransferProgress(fraction, "", nullptr); }

// Blanks, in place, the pixels whose shape is not selected in the raster's attribute layer. The
// buffer must hold width times height values of the given element type; an element type outside 1
// to 4 leaves it unchanged.
void LYRSaveAsEntry::MaskUnselectedPixels(int width, int height, int elementType, void* pixels,
                                          TYRNRasterLayer* raster) {
  GDBLayer_t* shapes = raster ? raster->GetGDBLayer() : nullptr;
  if (!pixels || !shapes || width <= 0 || height <= 0) return;
  const char* noData = raster->GetMetaDataEntryRef("NO_DATA");
  // Without a NO_DATA entry the blank value is 0, and text that is not a number gives 0 as well.
  const double blank = noData && *noData ? std::atof(noData) : 0.0;
  // The product is taken in 64 bits: 50000 by 50000 pixels are 2,500,000,000, more than a 32-bit
  // int can hold.
  const int64_t count = static_cast<int64_t>(width) * height;
  // One generic body serves the four element types; the value type is taken from the pointer each
  // case passes in.
  auto mask = [&](auto* values) {
    using Value = std::remove_pointer_t<decltype(values)>;
    for (int64_t i = 0; i < count; ++i)
      if (!GDBIsShapeSelected(shapes, raster->ValueToShapeId(static_cast<double>(values[i]))))
        values[i] = static_cast<Value>(blank);
  };
  switch (elementType) {
    case 1:
      mask(static_cast<uint8_t*>(pixels));
      break;
    case 2:
      mask(static_cast<int32_t*>(pixels));
      break;
    case 3:
      mask(static_cast<uint32_t*>(pixels));
      break;
    case 4:
      mask(static_cast<float*>(pixels));
      break;
    default:
      break;
  }
}

// Returns the new channel's number, or 0. Success is judged by the count: from 3 channels to 4
// gives 4, while an unchanged count means the channel was not added, for instance after a failure
// or a cancel.
int AddChannelWithProgress(TYRNFile* file, int channelType, int (*progress)(double, const char*, void*)) {
  if (!file) return 0;
  const int before = file->GetChanNum();
  file->ChanAdd(channelType, 1, progress);
  const int after = file->GetChanNum();
  return after == before + 1 ? after : 0;
}

// A null path, or one that can't be parsed, counts as having no base name, so callers can refuse
// it with the same test.
int HasEmptyBaseName(const char* path) {
  const GlobPtr glob(path ? IMPFile2Glob(path, IMP_PATH_PARSE) : nullptr);
  return !glob || !glob->name || !*glob->name;
}

int HasExtension(const char* path) {
  const GlobPtr glob(path ? IMPFile2Glob(path, IMP_PATH_PARSE) : nullptr);
  return glob && glob->extension && *glob->extension;
}

// The test opens the file and goes by its content, not its extension. An empty, missing or
// unreadable file answers 0.
int IsNativeFile(const char* path) {
  return path && *path && IMPWithoutFatal([&] { return GDBTestOpen(path); }) == GDB_FORMAT_NATIVE;
}

// The object has to exist but has no other influence on the answer.
int IsNativeFileFor(TYRNObject* object, const char* path) { return object && IsNativeFile(path); }

// The first source stands for the whole map layer. The array is deleted before the layer is used,
// which works because deleting it does not delete the layers.
TYRNLayer* GetMapLayerSourceLayer(TYRNMapLayer* mapLayer) {
  XOMArray* sources = mapLayer ? mapLayer->GetSourceLayers() : nullptr;
  auto* first = sources && sources->GetCount() > 0 ? static_cast<TYRNObject*>((*sources)[0]) : nullptr;
  delete sources;
  return first && first->IsA("TYRNLayer") ? static_cast<TYRNLayer*>(first) : nullptr;
}

// ------------------------------------------------------------ the window

LYRSaveAsPanel::LYRSaveAsPanel(WUXParent* parent, int newItems)
    : WUXWindow(parent, "LYRSaveAsP", wuxTitle, newItems ? "@NewItemDetected:New Item Detected" : "@SaveAs:Save As",
                wuxEnd),
      newItems(newItems) {
  gPanel = this;
  // Both popdown and the close box lead to PopdownCB, which tells them apart by the event code.
  AddCallback(WUXPopupEvent::Code, PopupCB, EvImmediate, nullptr, this);
  AddCallback(WUXPopdownEvent::Code, PopdownCB, EvImmediate, nullptr, this);
  AddCallback(WUXCloseRequestEvent::Code, PopdownCB, EvImmediate, nullptr, this);
}

LYRSaveAsPanel::~LYRSaveAsPanel() {
  // The project must lose its callback into this window first. The array holds pointers to items
  // that are children of the window, so just the array is deleted here.
  Watch(nullptr);
  delete[] items;
  items = nullptr;
  if (gPanel == this) gPanel = nullptr;
}

LYRSaveAsPanel* LYRSaveAsPanel::Current() { return gPanel; }

// If a window is already up it is returned with the items it has, and the object passed in is not
// added to it.
LYRSaveAsPanel* LYRSaveAsPanel::Instance(TYRNObject* object, int newItems, int) {
  if (gPanel) return gPanel;
  XOMArray one;
  if (object) one.Add(object);
  return InstanceFor(&one, newItems);
}

// Creates the window with room for exactly count items but adds none. The caller must add no more
// than that, since AddItem doesn't check. Null means a window is already up, there is no display,
// or there is nothing to save.
LYRSaveAsPanel* LYRSaveAsPanel::Make(int count, int newItems) {
  WUXDisplay* screen = WUXDisplay::GetDefaultDisplay();
  if (gPanel || !screen || count <= 0) return nullptr;
  auto* panel = new LYRSaveAsPanel(screen, newItems);
  panel->items = new LYRSaveAsEntry*[static_cast<size_t>(count)];
  return panel;
}

LYRSaveAsPanel* LYRSaveAsPanel::InstanceFor(const XOMArray* objects, int newItems) {
  if (gPanel) return gPanel;
  if (!objects) return nullptr;
  int saveable = 0;
  for (int i = 0; i < objects->GetCount(); ++i) saveable += Saveable(static_cast<TYRNObject*>((*objects)[i]));
  LYRSaveAsPanel* panel = Make(saveable, newItems);
  if (!panel) return nullptr;
  for (int i = 0; i < objects->GetCount(); ++i) {
    auto* object = static_cast<TYRNObject*>((*objects)[i]);
    if (Saveable(object)) panel->AddItem(object, nullptr);
  }
  panel->AddButtons();
  // A table's item has no map layer: the window follows the current
  // project once it shows.
  panel->Watch(ProjectOf(panel->items[0]->GetLayer()));
  return panel;
}

// Builds one item for each criteria that has a map layer; the others are passed over. They are
// collected first because the array must be sized before the first item goes in. With none left,
// the result is null.
LYRSaveAsPanel* LYRSaveAsPanel::InstanceForCriteria(SVLLayerSaveCriteriaList* list) {
  std::vector<SVLLayerSaveCriteria*> asked;
  {
    SVLCriteriaIterator criteria(list, 1);
    for (SVLLayerSaveCriteria* c = criteria.First(); c; c = criteria.Next())
      if (c->GetMapLayer()) asked.push_back(c);
  }
  LYRSaveAsPanel* panel = Make(static_cast<int>(asked.size()), 1);
  if (!panel) return nullptr;
  for (SVLLayerSaveCriteria* c : asked) panel->AddItem(c->GetMapLayer(), c);
  panel->AddButtons();
  panel->Watch(list->GetOwner());
  return panel;
}

// Tries three sources in turn: a registered maker, the built-in table item, the built-in layer
// item. A maker may return null to decline, and the built-in item is then used.
void LYRSaveAsPanel::AddItem(TYRNObject* object, SVLLayerSaveCriteria* criteria) {
  const char* element = KindOfObject(object).element;
  const auto kind = EntryKinds().find(element);
  LYRSaveAsEntry* item = kind != EntryKinds().end() ? kind->second(this, element, object, criteria) : nullptr;
  if (!item && IsTableObject(object)) item = new LYRSaveAsEntry(this, element, object);
  if (!item) item = new LYRSaveAsEntry(this, element, static_cast<TYRNMapLayer*>(object), criteria);
  // Every item reports its file name to the window, whichever of the three made it, so the buttons
  // follow custom items too.
  item->GetFileSelector()->AddCallback(WUXValueChangedEvent::Code, FileNameCB, EvNormal, nullptr, this);
  items[itemCount++] = item;
}

void LYRSaveAsPanel::AddButtons() {
  auto add = [this](const char* name, const char* text, Button which) {
    return AddActionButton(name, wuxText, text, wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction, ButtonCB,
                           wuxCallbackTarget, this, wuxCallbackData, reinterpret_cast<void*>(intptr_t{which}), wuxEnd);
  };
  // The items must be in place before this runs: their number decides whether Back and Next exist.
  // Those pointers are tested for null wherever they are used.
  if (itemCount > 1) {
    backButton = add("BackB", "@Back_Arrow:< Back", kBack);
    nextButton = add("NextB", "@Next_Arrow:Next >", kNext);
  }
  saveButton = add("SaveB", "@@Save", kSave);
  cancelButton = add("CancelB", "@@Cancel", kCancel);
  add("HelpB", "@@Help", kHelp);
  // Save stays grey until a file name is there; ShowItem and FileNameChanged switch it on.
  if (saveButton) saveButton->SetSensitive(0);
  // A single item is shown directly and the window keeps the title from its constructor. Several
  // start hidden, and ShowItem brings up the first with its place in the title.
  for (int i = 0; i < itemCount; ++i) items[i]->SetVisible(itemCount == 1);
  if (itemCount == 1)
    currentItem = 0;
  else
    ShowItem(0);
}

LYRSaveAsEntry* LYRSaveAsPanel::GetItem(int index) const {
  return index >= 0 && index < itemCount ? items[index] : nullptr;
}

// Brings one item to the front and sets title and buttons to suit. The second of three reads (2 of
// 3). An index outside the list does nothing, so Back and Next need no checks of their own.
void LYRSaveAsPanel::ShowItem(int index) {
  LYRSaveAsEntry* item = GetItem(index);
  if (!item) return;
  const HeapText title(HSPrintf("%s (%d %s %d)",
                                NLSLookup(newItems ? "@NewItemsDetected:New Items Detected" : "@SaveAs:Save As"),
                                index + 1, NLSLookup("@@of"), itemCount));
  SetText(title.get(), 0);
  if (LYRSaveAsEntry* shown = GetItem(currentItem)) shown->SetVisible(0);
  item->SetVisible(1);
  currentItem = index;
  const char* name = item->GetFileSelector()->GetText();
  const int named = name && *name;
  const int last = index == itemCount - 1;
  // A named item allows Next, and on the last item Save instead. Saving is thus reached by passing
  // through the items in order.
  if (nextButton) nextButton->SetSensitive(named && !last);
  if (backButton) backButton->SetSensitive(index > 0);
  if (saveButton) saveButton->SetSensitive(named && last);
}

void LYRSaveAsPanel::FileNameChanged(LYRSaveAsEntry* item) {
  // Changes in hidden items stop here. Without this check the names copied to the other items
  // below could start copying in their turn.
  if (item != GetItem(currentItem)) return;
  const std::string name = item->GetFileSelector()->GetText() ? item->GetFileSelector()->GetText() : "";
  // The button that leads on from the front item is Save on the last one and Next before it.
  WUXElement* next = currentItem == itemCount - 1 ? saveButton : nextButton;
  if (next) next->SetSensitive(!name.empty());
  // Layers usually go to one file: the name is offered to the other
  // layers' items. A style table and a symbol set each have a file of
  // their own kind.
  if (!item->GetLayer()) return;
  for (int i = 0; i < itemCount; ++i)
    if (items[i] != item && items[i]->GetLayer()) items[i]->GetFileSelector()->SetText(name.c_str(), 0);
}

// Saves the items in order and closes the window once all are done. After a failure the saved
// items are dropped and the failed one becomes the first, so pressing Save again does not repeat
// finished work.
void LYRSaveAsPanel::SaveItems() {
  // A save can put up dialogs, and a second press of Save arriving meanwhile must not start
  // another pass over the same items.
  if (saving) return;
  saving = 1;
  int done = 0;
  int left = itemCount;
  // The front item is saved and leaves the list, until one fails: the
  // window then stays on it.
  while (left > 0) {
    // The item being saved is brought to the front first, so that its messages appear over the
    // right file name.
    if (itemCount > 1) ShowItem(done);
    if (!items[done]->Save()) break;
    if (itemCount > 1) items[done]->SetVisible(0);
    ++done;
    --left;
  }
  saving = 0;
  if (left > 0) {
    // Presses made while the failed save showed its message would save
    // again behind the user's back.
    if (XOMDispatcher* dispatcher = XOMGetDispatcher())
      if (XOMContainer* queued =
              dispatcher->FetchMatchingEvents(EvAny, WUXSelectEvent::Code, saveButton, nullptr, nullptr, nullptr)) {
        queued->DestroyContents();
        delete queued;
      }
    if (done > 0) {
      // The saved items are gone from the list.
      for (int i = done; i < itemCount; ++i) items[i - done] = items[i];
      itemCount -= done;
      // The old index no longer fits the shifted list; with -1, ShowItem has no earlier item to
      // hide.
      currentItem = -1;
      ShowItem(0);
    }
    return;
  }
  // Cleared here alone, after the last item succeeded. PanelFailed reads it, so a window closed in
  // another way is not taken for a finished save.
  cancelled = 0;
  Close();
}

void LYRSaveAsPanel::Close() {
  // A window never shown gets no popdown to end it.
  if (IsShowing())
    Popdown();
  else
    End();
}

// The single way out for the window. Callbacks registered with the window as their data come off
// before Destroy(), and gPanel is cleared first, so code that reacts to the destroy event can
// already open a new window.
void LYRSaveAsPanel::End() {
  Watch(nullptr);
  RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  if (gPanel == this) gPanel = nullptr;
  Destroy();
}

void LYRSaveAsPanel::ButtonCB(XOMEvent* event) {
  auto* panel = static_cast<LYRSaveAsPanel*>(event->GetTarget());
  // A press that arrives for a window that is no longer the current one is ignored.
  if (!panel || panel != gPanel) return;
  switch (static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case kBack:
      panel->ShowItem(panel->currentItem - 1);
      break;
    case kNext:
      panel->ShowItem(panel->currentItem + 1);
      break;
    case kSave:
      panel->SaveItems();
      break;
    case kCancel:
      panel->Close();
      break;
    case kHelp:
      if (LYRSaveAsEntry* item = panel->GetItem(panel->currentItem)) item->Help();
      break;
    default:
      break;
  }
}

// The event names the file selector and not its item, so the item is found by comparing selectors.
void LYRSaveAsPanel::FileNameCB(XOMEvent* event) {
  auto* panel = static_cast<LYRSaveAsPanel*>(event->GetUserData());
  for (int i = 0; i < panel->itemCount; ++i)
    if (panel->items[i]->GetFileSelector() == event->GetSource()) panel->FileNameChanged(panel->items[i]);
}

// Moves the destroy callback from the old project to the new one, so at most one project is
// watched. Null stops watching, and the same project again changes nothing.
void LYRSaveAsPanel::Watch(TYRNProject* project) {
  if (watched == project) return;
  if (watched) watched->RemoveCallback(-1, ProjectGoneCB, EvAny, nullptr, this);
  watched = project;
  if (watched) watched->AddCallback(WObjectDestroyEvent::Code, ProjectGoneCB, EvImmediate, nullptr, this);
}

void LYRSaveAsPanel::PopupCB(XOMEvent* event) {
  auto* panel = static_cast<LYRSaveAsPanel*>(event->GetUserData());
  // A window made for map layers usually has its project by now and keeps it.
  if (!panel->watched) panel->Watch(TYRNGetCurrentProject());
}

// Popped down, by its buttons, its close box or its project's end, the
// window goes; whoever waits for it learns the result from its destroy
// event.
void LYRSaveAsPanel::PopdownCB(XOMEvent* event) {
  auto* panel = static_cast<LYRSaveAsPanel*>(event->GetUserData());
  // A close request comes while the window is still up, so Close() pops it down first and the
  // popdown event that follows leads here again, to End().
  if (event->GetCode() == WUXCloseRequestEvent::Code)
    panel->Close();
  else
    panel->End();
}

void LYRSaveAsPanel::ProjectGoneCB(XOMEvent* event) {
  auto* panel = static_cast<LYRSaveAsPanel*>(event->GetUserData());
  // The project is let go before the window closes, so nothing later on the way out reaches for
  // it.
  panel->Watch(nullptr);
  panel->Close();
}

// ------------------------------------------------------------ the hooks

namespace {

// The export of a layer's attributes, which writes them without the map
// layer following, has no item here: the caller learns there is no panel.
WUXWindow* PanelFor(TYRNObject* object, int, int exporting) {
  return exporting ? nullptr : LYRSaveAsPanel::Instance(object, 0, 0);
}

WUXWindow* PanelOver(const XOMArray* objects, int newItems) { return LYRSaveAsPanel::InstanceFor(objects, newItems); }

// A null window or one of another class counts as failed, so callers can pass on what PanelFor
// gave them without a check.
int PanelFailed(WUXWindow* window) {
  auto* panel = dynamic_cast<LYRSaveAsPanel*>(window);
  return !panel || panel->IsCancelled();
}

const LYRSaveAsPanelHooks kPanelHooks{PanelFor, PanelFailed, PanelOver};

void SaveAsClosedCB(XOMEvent* event) {
  auto* panel = dynamic_cast<WUXWindow*>(event->GetSource());
  // The callback was added with null as its data, so End() does not remove it with the window's
  // own. It takes itself off here and then tells the save in progress how the window ended.
  if (panel) panel->RemoveCallback(-1, SaveAsClosedCB, EvAny, nullptr, nullptr);
  if (TYRNProjectSaveCoordinator* save = TYRNProjectSaveCoordinator::Current()) save->SaveAsClosed(PanelFailed(panel));
}

// The layers a project's save collected get their files named; the save
// goes on once the window closed, and ends when it was cancelled. Style
// tables and symbol files find their names beside the project file.
void ShowCollected(TYRNProject*) {
  TYRNProjectSaveCoordinator* save = TYRNProjectSaveCoordinator::Current();
  // Another save's window is up: this save ends, nothing written or lost.
  if (LYRSaveAsPanel::Current()) {
    if (save) save->SaveAsClosed(1);
    return;
  }
  const SVLProjectSaveLists* lists = SVLGetProjectSaveLists();
  LYRSaveAsPanel* panel = lists->layers ? LYRSaveAsPanel::InstanceForCriteria(lists->layers) : nullptr;
  // No window means there was no layer to name, or no display. The save is told 0, not cancelled,
  // and goes on.
  if (!panel) {
    if (save) save->SaveAsClosed(0);
    return;
  }
  // The callback is in place before the window pops up, so even a window closed at once reports
  // back to the save.
  panel->AddCallback(WObjectDestroyEvent::Code, SaveAsClosedCB, EvImmediate, nullptr, nullptr);
  panel->Popup(1, static_cast<const WUXArray*>(nullptr));
}

}  // namespace

// The table of hooks is a constant with static lifetime, so the map model may keep the pointer.
void LYRInstallSaveAsPanel() { LYRSetSaveAsPanelHooks(&kPanelHooks); }

void LYRFillProjectSaveHooks(TYRNProjectSaveHooks* hooks) {
  // A function that is already set is kept, so a caller can put in its own before this runs.
  if (hooks && !hooks->showSaveAs) hooks->showSaveAs = ShowCollected;
}
