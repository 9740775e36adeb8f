// The layer chooser: its file list from the project's files, the layer box
// filled from the chosen file, Display and Save, the new-layer and
// temporary-layer names, and the output layers it creates.
#include "cv/panels/layerchooser.h"

#include <strings.h>

#include <sys/stat.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/diskfile.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnlayer.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/mapthematiclayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "gearkit/wuutil.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/resources.h"
#include "wux/yxt/yxthelp.h"
#include "wux/yxt/yxtresources.h"

namespace {

// Layers of this kind are also fetched as a GDBLayer_t when chosen; for other kinds ChooseLayer
// keeps just the TYRNLayer.
const int kVectorKind = 116;
const int kFileAddedCode = 2820;
// These entries are recognised later by comparing the box text with the looked-up text, so filling
// a box and testing it must go through the same lookup.
const char* const kActiveLayer = "@ActiveLayer:(Active Layer)";
const char* const kNewLayer = "@NewLayer:New Layer";

int IsActiveText(const char* text) { return text && strcasecmp(text, NLSLookup(kActiveLayer)) == 0; }

// Style tables, ground-control and symbol files are no layers' files; they
// are told by the file's own extension, in any letter case.
int IsStyleFile(const char* path) {
  if (!path) return 0;
  const char* base = std::strrchr(path, '/');
  // Cutting at the last slash first keeps a dot in a directory name from being taken for the
  // extension: "/a.rst/map" has none.
  base = base ? base + 1 : path;
  const char* dot = std::strrchr(base, '.');
  if (!dot) return 0;
  for (const char* ext : {".rst", ".gtd", ".sym"})
    if (strcasecmp(dot, ext) == 0) return 1;
  return 0;
}

std::string FormatExtension(int format) {
  const GDBInfo_s* info = GDBGetFormatInfo(format);
  if (!info) return "";
  // A format whose extension is blank goes by its short name. An unknown format gives "", which
  // Listable refuses under any mask but "*.*".
  std::string ext = info->Extension[0] && info->Extension[0] != ' ' ? info->Extension : info->ShortName;
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// "New Layer(3)" gives 3; 0 when the name is not of that form.
int NumberAfter(const char* name, const char* base) {
  const size_t n = std::strlen(base);
  // Once the first n characters match, name[n] is at worst the closing null, so reading it stays
  // inside the string.
  if (strncasecmp(name, base, n) != 0 || name[n] != '(') return 0;
  char* end = nullptr;
  const long value = std::strtol(name + n + 1, &end, 10);
  // The bracket must end the name, so "New Layer(3)x" gives 0. The upper limit of a million keeps
  // the cast to int, and the one that TemporaryLayerName adds, from overflowing.
  return end && *end == ')' && end[1] == '\0' && value > 0 && value < 1000000 ? static_cast<int>(value) : 0;
}

// The entry's layers of the kinds, kinds in order.
std::vector<FMLayerInfo*> LayersOf(FMGDBFile* entry, const std::vector<int>& kinds) {
  std::vector<FMLayerInfo*> found;
  if (!entry) return found;
  // The layer infos are built the first time an entry is asked for them. The order of the result
  // matters, because FileChanged selects the first one.
  if (!entry->HasLayerInfos()) entry->BuildLayerInfos();
  for (int kind : kinds) {
    std::unique_ptr<XOMArray> layers(entry->GetLayerInfos(kind));
    for (int i = 0; layers && i < layers->GetMaxIndex(); ++i)
      if (auto* info = static_cast<FMLayerInfo*>((*layers)[i])) found.push_back(info);
  }
  return found;
}

// Gives null when no label factory is set; Build tests for that and then places the boxes without
// the label.
WUXElement* MakeLabel(WUXParent* parent, const char* name, const char* text) {
  const WUElementFactories* factories = WUGetElementFactories();
  return factories && factories->label ? factories->label(parent, name, WUXResList(wuxText, text, wuxEnd)) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- layer box

YXTComboBoxEx::YXTComboBoxEx(WUXParent* parent, const char* name, const int* kinds, int count,
                             const WUXResList& resources)
    : YXTComboBox(parent, name, resources) {
  SetValues(kinds, count);
}

YXTComboBoxEx::~YXTComboBoxEx() = default;

void YXTComboBoxEx::SetValues(const int* kinds, int count) {
  // A null array gives an empty list and a negative count is taken as 0.
  values.assign(kinds ? kinds : nullptr, kinds ? kinds + std::max(0, count) : nullptr);
}

void YXTComboBoxEx::SetList(int notify, const WUXResList& resources) {
  StringList given = resources.GetList();
  // The new-layer entry is put in front only of a list that has entries; an empty list stays
  // empty.
  if (newLayer && given && given[0]) {
    std::vector<std::string> entries{NLSLookup(kNewLayer)};
    for (int i = 0; given[i]; ++i) entries.push_back(given[i]);
    // The strings were copied into entries above, so the list can go before the box is filled.
    DestroyStringList(given);
    SetEntries(entries, notify);
    return;
  }
  DestroyStringList(given);
  YXTComboBox::SetList(notify, resources);
}

// Goes straight to the base class's SetList, so the new-layer entry is not added here and a caller
// that wants it must put it in. The pointers lead into the caller's strings and hold only as long
// as those do.
void YXTComboBoxEx::SetEntries(const std::vector<std::string>& entries, int notify) {
  std::vector<char*> list;
  for (const std::string& e : entries) list.push_back(const_cast<char*>(e.c_str()));
  list.push_back(nullptr);
  YXTComboBox::SetList(notify, WUXResList(wuxStringList, list.data(), wuxEnd));
}

void YXTComboBoxEx::SetText(const char* text, int notify) { YXTComboBox::SetText(text ? text : "", notify); }

int LayerChooserFileBox::Validate(WUXElement* display, const char* text) {
  if (!text || !*text) return 0;
  // The active-layer text names no file, so it has to be accepted before the file check of the
  // base class sees it.
  if (IsActiveText(text)) return 1;
  return YXTFileComboSelector::Validate(display, text);
}

// ---------------------------------------------------------------- chooser

LayerChooser::LayerChooser(WUXParent* parent, const char* name, const int* layerKinds, int kindCount, int mode,
                           const WUXResList& resources)
    : WUXArea(parent, name, resources), outputMode(mode) {
  // The kinds come before Build, which hands them to the layer box and already uses them to fill
  // the file list.
  SetLayerKinds(layerKinds, kindCount);
  Build(resources);
}

LayerChooser::LayerChooser(WUXParent* parent, const char* name, int kind, int mode, const WUXResList& resources)
    : WUXArea(parent, name, resources), outputMode(mode) {
  SetLayerKinds(&kind, 1);
  Build(resources);
}

LayerChooser::~LayerChooser() {
  // ManagerGoneCB clears the pointer when the manager goes first, so callbacks are removed only
  // from one that still exists.
  if (manager) manager->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  delete projectionFilter;
}

FMFileManager* LayerChooser::Files() const { return manager; }

void LayerChooser::Build(const WUXResList& resources) {
  if (const char* mask = static_cast<const char*>(resources.GetPtr(wuxFileMask, nullptr))) extension = mask;
  fileBoxOption = resources.GetInt(wuxShowDir, 0);
  TYRNProject* project = TYRNGetCurrentProject();
  manager = project ? project->GetFileManager() : nullptr;
  FindActiveLayer();
  WUXElement* above = nullptr;
  if (outputMode) {
    outputArea = new WUXArea(this, "OutputTypeA", wuxEnd);
    outputType = new WUXRadioManager(outputArea, "LyrSelectOutputTypeRM", wuxTokenString, "@@Display|@@Save", wuxEnd);
    // Display is 0 and Save is 1, the values GetOutputType returns. The selection is set before
    // the callback is added, so OutputTypeChanged does not run while the boxes are still missing.
    outputType->SetSelection(0, 0, 0);
    outputType->AddCallback(WUXValueChangedEvent::Code, OutputTypeCB, EvImmediate, this, nullptr);
    loadResult = new WUXCheckBox(outputArea, "AAD_LoadResultCK", wuxText,
                                 "@LyrSelect_DisplayResult:Display saved results", wuxEnd);
    loadResult->SetPressed(1, 0);
    // Stays off until Save is chosen, since for Display GetDisplayResults answers 1 without
    // looking at it.
    loadResult->SetSensitive(0);
    above = outputArea;
  }
  WUXElement* fileLabel = MakeLabel(this, "LayerSelectorFileL", "@FileL:File:");
  if (fileLabel && above) fileLabel->Place(wuxTopAttach, above, wuxEnd);
  const int filtered = !extension.empty() && extension != "*.*";
  // A mask other than "*.*" adds 32 to the option: 64 becomes 96 for output, and 2 becomes 34
  // otherwise.
  const int options = outputMode ? (filtered ? 96 : 64) : (filtered ? 34 : 2);
  fileBox = new LayerChooserFileBox(this, "LayerSelectorFileOM", extension.c_str(),
                                    WUXResList(wuxKeyFromList, YXTResEditable, 1, wuxRightStretch, 1, wuxEnd));
  fileBox->SetFileSelectionOptions(options);
  if (fileLabel) fileBox->Place(wuxTopAttach, fileLabel, wuxEnd);
  fileBox->AddCallback(WUXValueChangedEvent::Code, FileChangedCB, EvImmediate, this, nullptr);
  fileBox->AddCallback(WUXSelectEvent::Code, FileChangedCB, EvImmediate, this, nullptr);
  if (manager) {
    manager->AddCallback(kFileAddedCode, FileAddedCB, EvNormal, this, nullptr);
    // Immediate, so that the pointer is cleared before anything else here can use the manager
    // again.
    manager->AddCallback(WObjectDestroyEvent::Code, ManagerGoneCB, EvImmediate, this, nullptr);
  }
  WUXElement* layerLabel = MakeLabel(this, "LayerSelectorLayerL", "@LayerL:Layer:");
  if (layerLabel) layerLabel->Place(wuxTopAttach, fileBox, wuxEnd);
  layerBox = new YXTComboBoxEx(this, "LayerSelectorLayerOM", kinds.data(), static_cast<int>(kinds.size()),
                               WUXResList(wuxKeyFromList, wuxRightStretch, 1, wuxEnd));
  layerBox->Place(wuxTopAttach, layerLabel ? layerLabel : static_cast<WUXElement*>(fileBox), wuxEnd);
  layerBox->AddCallback(WUXValueChangedEvent::Code, LayerChangedCB, EvImmediate, this, nullptr);
  layerBox->AddCallback(WUXSelectEvent::Code, LayerChangedCB, EvImmediate, this, nullptr);
  if (outputMode) {
    fileBox->SetSensitive(0);
    layerBox->SetSensitive(0);
  }
  FitBoxes();
  // Comes last because it selects the first file and runs FileChanged, which returns at once
  // unless both boxes exist.
  FillFileList();
}

void LayerChooser::FitBoxes() {
  const int width = GetClientXSize();
  // The boxes are only ever widened. In a width of 400 a box at offset 80 and 200 wide grows to
  // 320; in a width of 250 there would be room for 170, so it keeps its 200.
  for (YXTComboBox* box : {static_cast<YXTComboBox*>(fileBox), static_cast<YXTComboBox*>(layerBox)})
    if (box && width - box->GetXOff() > box->GetXSize()) box->Resize(width - box->GetXOff(), box->GetYSize());
}

void LayerChooser::FindActiveLayer() {
  activeGDBLayer = nullptr;
  activeImageLayer = nullptr;
  TYRNProject* project = TYRNGetCurrentProject();
  // Null fails all three casts, so having no active object at all goes the same way as having one
  // of the wrong kind.
  auto suitable = [](TYRNObject* o) {
    return dynamic_cast<TYRNMapVectorLayer*>(o) || dynamic_cast<TYRNMapPCTLayer*>(o) ||
           dynamic_cast<TYRNMapThematicLayer*>(o);
  };
  TYRNObject* active = project ? project->GetActiveObject("MapActiveLayer") : nullptr;
  // The project's active object comes first; the active map's layer is asked only when that one is
  // not suitable.
  if (!suitable(active)) {
    TKVApp* app = GetTKVApp();
    auto* map = app ? dynamic_cast<TYRNMap*>(app->GetActiveMap()) : nullptr;
    active = map ? map->GetActiveLayer() : nullptr;
  }
  if (!suitable(active)) return;
  auto* layer = static_cast<TYRNMapLayer*>(active);
  activeGDBLayer = layer->GetGDBLayer();
  // A pseudo-colour or thematic layer's own channel is what it shows.
  if (!dynamic_cast<TYRNMapVectorLayer*>(active))
    if (TYRNMapLayerPort* port = layer->FindPort("PCTImage"))
      activeImageLayer = dynamic_cast<TYRNLayer*>(port->GetObject());
}

void LayerChooser::SetExtension(const char* text) {
  // A blank mask becomes "*.*", which Listable reads as no filter. The file list itself is not
  // refilled here.
  extension = text && *text ? text : "*.*";
  if (fileBox) fileBox->SetExtension(extension.c_str());
}

void LayerChooser::SetLayerKinds(const int* layerKinds, int count) {
  kinds.assign(layerKinds, layerKinds + std::max(0, count));
  if (layerBox) layerBox->SetValues(layerKinds, count);
}

void LayerChooser::SetProjectionFilter(const ProjInfo_t* projection) {
  delete projectionFilter;
  // The filter is a copy owned by the chooser, so the caller's projection need not outlive the
  // call. Null removes the filter.
  projectionFilter = projection ? new ProjInfo_t(*projection) : nullptr;
}

void LayerChooser::SetFlags(int value) {
  flags = value;
  if (layerBox) layerBox->SetNewLayerFlag(value);
}

void LayerChooser::SetLayerText(const char* text, int notify) {
  if (!layerBox) return;
  // The text is set without notice and the event is sent by hand, so LayerChanged runs through its
  // callback only when the caller asks for it.
  layerBox->SetText(text, 0);
  if (notify) layerBox->SendEvent(new WUXValueChangedEvent(layerBox));
}

void LayerChooser::SetFileName(const char* name) {
  // Set without notice because FileChanged is called directly below; a notice would run it a
  // second time.
  if (fileBox) fileBox->SetText(name ? name : "", 0);
  FileChanged();
}

int LayerChooser::Listable(FMGDBFile* entry) const {
  if (!entry || entry->IsHidden() || IsStyleFile(entry->GetPath())) return 0;
  const int format = entry->GetFileType();
  // Files in memory are offered as a place to write to, not as input.
  if (!outputMode && format == GDB_FORMAT_MEMORY) return 0;
  const std::string ext = FormatExtension(format);
  // Looks for the format's extension anywhere in the mask, in any letter case: "tif" is found in
  // "*.pix;*.TIF". It is the format that counts, not the ending of the file's own name.
  if (extension != "*.*" && (ext.empty() || strcasestr(extension.c_str(), ext.c_str()) == nullptr)) return 0;
  if (outputMode && entry->GetAccessMode() != 2) return 0;
  if (projectionFilter) {
    ProjInfo_t own{};
    // With a filter set, a file whose projection cannot be read is left out, just like one that
    // does not match.
    if (!entry->GetGDBFile() || !GDBProjectionIO(entry->GetGDBFile(), 0, &own) ||
        !ProjCompatible(projectionFilter, &own))
      return 0;
  }
  // Tested last because it may have to build the entry's layer infos. A file without a layer of
  // the wanted kinds is not listed, for output either.
  return LayersOf(entry, kinds).empty() ? 0 : 1;
}

void LayerChooser::FillFileList() {
  fileList.clear();
  // Goes in first, and the first entry is the one selected below, so input starts on the active
  // layer when there is one.
  if (activeGDBLayer && !outputMode) fileList.push_back(NLSLookup(kActiveLayer));
  for (int n = 0; manager && manager->GetEntryAt(n); ++n) {
    FMGDBFile* entry = manager->GetEntryAt(n);
    if (!Listable(entry)) continue;
    const std::string path = entry->GetPath() ? entry->GetPath() : "";
    if (std::find(fileList.begin(), fileList.end(), path) == fileList.end()) fileList.push_back(path);
  }
  // An empty result leaves the box with its earlier list and text, and FileChanged does not run.
  if (fileList.empty() || !fileBox) return;
  std::vector<char*> list;
  // The pointers lead into fileList, so they are taken only once it is complete; another push_back
  // could move the strings.
  for (std::string& name : fileList) list.push_back(&name[0]);
  list.push_back(nullptr);
  fileBox->SetList(0, WUXResList(wuxStringList, list.data(), wuxEnd));
  fileBox->SetText(fileList[0].c_str(), 0);
  FileChanged();
}

// Clears only the choice made through the boxes. The temporary layers of Display are kept, so they
// can be used again.
void LayerChooser::Forget() {
  chosenGDBLayer = nullptr;
  chosenLayer = nullptr;
}

// Sorts the file text into blank, active layer, not existing, and existing, in that order, and
// sets the layer box to suit. All box texts are set without notice; the single call of
// LayerChanged at the end then works out the choice from them.
void LayerChooser::FileChanged() {
  if (!fileBox || !layerBox) return;
  const std::string name = fileBox->GetText();
  Forget();
  if (name.empty()) {
    layerBox->SetEntries({}, 0);
    layerBox->SetText("", 0);
    layerBox->SetSensitive(0);
  } else if (!outputMode && IsActiveText(name.c_str())) {
    const char* description = activeGDBLayer ? activeGDBLayer->pszDescription : nullptr;
    layerBox->SetText(description ? description : "", 0);
    layerBox->SetSensitive(0);
  } else if (!fileBox->FileExists(name.c_str()) && !(manager && manager->FindByName(name.c_str()))) {
    newFile = 1;
    layerBox->SetEntries({}, 0);
    if (outputMode) {
      layerBox->SetText("", 0);
      layerBox->SetSensitive(1);
    } else {
      layerBox->SetText(NLSLookup("@LyrSelFileNoExist:File does not exist"), 0);
      layerBox->SetSensitive(0);
    }
  } else {
    newFile = 0;
    FMGDBFile* entry = manager ? manager->FindByName(name.c_str()) : nullptr;
    // A file the project does not have yet is opened through the manager. If that fails entry
    // stays null, and the format is then told from the name.
    if (!entry && manager) {
      const int id = manager->OpenForDisplay(name.c_str());
      entry = id >= 0 ? manager->FindById(id) : nullptr;
    }
    const int format = entry ? entry->GetFileType() : GDBFilename2Format(name.c_str());
    if (outputMode && entry && entry->GetAccessMode() != 2) {
      layerBox->SetEntries({}, 0);
      layerBox->SetText(NLSLookup("@LyrSelUnableWriteToFile:Unable to write to specified file"), 0);
      layerBox->SetSensitive(0);
    } else if (outputMode && std::find(kinds.begin(), kinds.end(), kVectorKind) != kinds.end() &&
               !GDBIsSegmentTypeValid(format, kVectorKind, 1)) {
      layerBox->SetEntries({}, 0);
      layerBox->SetText(NLSLookup("@LyrSelUnableCreateLayer:Unable to create a Layer for specified file"), 0);
      layerBox->SetSensitive(0);
    } else {
      layerBox->SetFileName(name.c_str());
      std::vector<std::string> entries;
      for (FMLayerInfo* info : LayersOf(entry, kinds))
        if (const char* full = info->GetFullDescription()) entries.push_back(full);
      // SetEntries does not add the new-layer entry, so it is put in here. It then becomes the
      // selected text, which LayerChanged replaces with a free name.
      if (!entries.empty() && outputMode && flags) entries.insert(entries.begin(), NLSLookup(kNewLayer));
      layerBox->SetEntries(entries, 0);
      if (!entries.empty()) {
        layerBox->SetSensitive(1);
        layerBox->SetText(entries[0].c_str(), 0);
      } else {
        layerBox->SetText("", 0);
        // A file without suitable layers still takes a typed name for output, but offers nothing
        // to choose for input.
        layerBox->SetSensitive(outputMode ? 1 : 0);
      }
    }
  }
  LayerChanged();
}

void LayerChooser::ChooseLayer(FMLayerInfo* info) {
  chosenLayer = info->GetLayer();
  // Only vector layers have a GDB layer to fetch; for other kinds it is null and chosenLayer alone
  // carries the choice.
  chosenGDBLayer = info->GetLayerType() == kVectorKind && manager
                       ? manager->GetGDBLayer(info->GetFileId(), info->GetLayerNumber())
                       : nullptr;
  if (const char* description = info->GetLayerName()) nameShown = description;
}

void LayerChooser::LayerChanged() {
  Forget();
  const std::string file = fileBox ? fileBox->GetText() : "";
  const std::string text = layerBox ? layerBox->GetText() : "";
  if (file.empty()) {
  } else if (!outputMode && IsActiveText(file.c_str())) {
    chosenGDBLayer = activeGDBLayer;
  } else {
    FMGDBFile* entry = manager ? manager->FindByName(file.c_str()) : nullptr;
    // Blank text and the new-layer entry are never looked up, so they leave nothing chosen even if
    // a layer in the file has that very name.
    if (entry && !text.empty() && text != NLSLookup(kNewLayer)) {
      for (FMLayerInfo* info : LayersOf(entry, kinds)) {
        const char* full = info->GetFullDescription();
        const char* plain = info->GetLayerName();
        // The list shows full descriptions, but a plain layer name set or typed into the box is
        // found too. The first match wins.
        if ((full && text == full) || (plain && text == plain)) {
          ChooseLayer(info);
          break;
        }
      }
    }
    // Messages such as the one for a file that cannot be written are neither blank nor the
    // new-layer entry, so they stay in the box. The name is set without notice, which keeps this
    // method from being started again by its own change.
    if (!chosenLayer && !chosenGDBLayer && outputMode && layerBox && (text.empty() || text == NLSLookup(kNewLayer)))
      layerBox->SetText(NewLayerName(file.c_str()).c_str(), 0);
  }
  // Sent on every path, also when nothing ended up chosen, so listeners must ask for the layer and
  // be ready for null.
  SendEvent(new WUXValueChangedEvent(this));
}

// Finds the lowest free number in one file, where the plain name counts as number 1. With "New
// Layer", "New Layer(2)" and "New Layer(5)" the limit is 4, so 1 and 2 are marked, 5 is ignored
// and the result is "New Layer(3)". If the plain name is free it is used, whatever numbers are
// taken.
std::string LayerChooser::NewLayerName(const char* fileName) const {
  const std::string base = NLSLookup(kNewLayer);
  FMGDBFile* entry = manager && fileName ? manager->FindByName(fileName) : nullptr;
  if (!entry) return base;
  std::vector<std::string> names;
  for (FMLayerInfo* info : LayersOf(entry, kinds))
    if (const char* n = info->GetLayerName()) names.push_back(n);
  const int limit = static_cast<int>(names.size()) + 1;
  std::vector<int> taken(limit + 2, 0);
  for (const std::string& n : names) {
    if (strncasecmp(n.c_str(), base.c_str(), base.size()) != 0) continue;
    if (n.size() == base.size()) {
      taken[1] = 1;
      continue;
    }
    const int k = NumberAfter(n.c_str(), base.c_str());
    if (k >= 2 && k <= limit) taken[k] = 1;
  }
  if (!taken[1]) return base;
  // The slot at limit + 1 is never marked, so the loop finds a free number at the latest there.
  for (int k = 2; k <= limit + 1; ++k)
    if (!taken[k]) return base + "(" + std::to_string(k) + ")";
  return base;
}

// Unlike NewLayerName, this looks through the vector layers of every file the manager has and does
// not fill gaps: with "(2)" and "(5)" taken it gives "(6)".
std::string LayerChooser::TemporaryLayerName(const char* given) const {
  const std::string base = given && *given ? given : NLSLookup("@TemporaryLayer:Temporary Layer");
  int largest = 0, baseTaken = 0;
  for (int n = 0; manager && manager->GetEntryAt(n); ++n) {
    for (FMLayerInfo* info : LayersOf(manager->GetEntryAt(n), {kVectorKind})) {
      const char* name = info->GetLayerName();
      if (!name) continue;
      largest = std::max(largest, NumberAfter(name, base.c_str()));
      // Any name that begins with the base counts, in the same letter case, so a longer name such
      // as the base followed by " old" also leads to "(2)".
      if (std::strncmp(name, base.c_str(), base.size()) == 0) baseTaken = 1;
    }
  }
  if (largest > 0) return base + "(" + std::to_string(largest + 1) + ")";
  if (baseTaken) return base + "(2)";
  return base;
}

const char* LayerChooser::GetFileName() {
  // For Display the boxes do not apply, whatever text they hold. Without output mode the type is
  // -1, so the box text is returned.
  if (GetOutputType() == 0) return "";
  return fileBox ? fileBox->GetText() : "";
}

const char* LayerChooser::GetLayerName() {
  if (GetOutputType() == 0) return "";
  return layerBox ? layerBox->GetText() : "";
}

GDBLayer_t* LayerChooser::GetGDBLayer() {
  if (!outputMode && fileBox && IsActiveText(fileBox->GetText())) return activeGDBLayer;
  // For Display this is null until CreateOutputLayer or GetLayerDef has made the temporary layer.
  return GetOutputType() == 0 ? tempVector : chosenGDBLayer;
}

TYRNLayer* LayerChooser::GetLayer() {
  if (!outputMode && fileBox && IsActiveText(fileBox->GetText())) return activeImageLayer;
  return GetOutputType() == 0 ? tempRaster : chosenLayer;
}

int LayerChooser::GetOutputType() const { return outputType ? outputType->GetSelection(nullptr) : -1; }

int LayerChooser::GetDisplayResults() const {
  if (GetOutputType() == 0) return 1;
  return loadResult ? loadResult->GetPressed() : 0;
}

int LayerChooser::IsActiveLayer() const {
  if (GetOutputType() == 0) return 0;
  return fileBox && IsActiveText(fileBox->GetText());
}

void LayerChooser::OutputTypeChanged() {
  const int save = GetOutputType() == 1;
  if (loadResult) loadResult->SetSensitive(save);
  if (fileBox) fileBox->SetSensitive(save);
  if (layerBox) layerBox->SetSensitive(save);
  // The choice is worked out again and listeners are told when Save is selected; going back to
  // Display sends no event from here.
  if (save) LayerChanged();
}

// Makes the layer the result goes to and returns 1 when there is one. Display uses temporary
// layers, which are kept and reused unless force is set. Save takes the chosen layer if there is
// one, and otherwise adds a layer to the named file, creating that file first if the manager does
// not have it. Force has no effect on Save.
int LayerChooser::CreateOutputLayer(int raster, int xSize, int ySize, int channelType, int force) {
  if (!manager) return 0;
  if (GetOutputType() == 0) {
    if (tempVector && tempRaster && !force) return 1;
    newFile = 1;
    outputMade = 1;
    // The vector and the raster temporary layer are independent: asking for one leaves the other
    // as it is.
    if (!raster && (!tempVector || force)) {
      const std::string description = TemporaryLayerName(NLSLookup("@VectorDesc:Temporary Vector Layer"));
      int id = -1;
      tempVector = manager->CreateTempVectorLayer("@@Vector", description.c_str(), "", &id, 512, 512);
    }
    if (raster && (!tempRaster || force)) {
      // An unset channel type gives 8-bit channels.
      const int id = manager->CreateTempFile(GDB_FORMAT_NATIVE, xSize, ySize, 1, channelType < 0 ? 1 : channelType, "");
      TYRNFile* file = id >= 0 ? manager->GetTYRNFile(id) : nullptr;
      tempRaster = file ? file->GetLayerRef(2, 1) : nullptr;
    }
    return raster ? tempRaster != nullptr : tempVector != nullptr;
  }
  // Choosing an existing layer means writing into it, so nothing new is made.
  if (chosenLayer || chosenGDBLayer) return 1;
  const std::string file = fileBox ? fileBox->GetText() : "";
  if (file.empty()) return 0;
  FMGDBFile* entry = manager->FindByName(file.c_str());
  newFile = entry ? 0 : 1;
  std::string layerName = layerBox ? layerBox->GetText() : "";
  if (layerName.empty() || layerName == NLSLookup(kNewLayer)) layerName = NewLayerName(file.c_str());
  int format = GDBFilename2Format(file.c_str());
  // A name whose format cannot be told is created in the native format.
  if (format < 0) format = GDB_FORMAT_NATIVE;
  int id = entry ? entry->GetFileId() : -1;
  if (!entry) {
    struct stat st;
    if (::stat(file.c_str(), &st) == 0) {
      // A file of that name that the project does not have open is the
      // user's: it is replaced only when they say so.
      WUXDisplay* display = GetDisplay() ? GetDisplay() : WUXDisplay::GetDefaultDisplay();
      const std::string question = std::string(NLSLookup("@@Overwrite")) + " " + file + "?";
      // Any answer but 1 stops here with the file untouched, and so does having no display on
      // which to ask.
      if (!display || display->PopupDialog(YXTDialogQuestion, "@FileExistsWarning:Warning: File exists",
                                           question.c_str(), "@@Yes|@@No", 1) != 1)
        return 0;
      GDBDelete(format, file.c_str());
    }
    outputMade = 1;
    // A raster file starts with its one channel in the wanted size; a vector file is made 512 by
    // 512 without channels, and its layer is added below.
    id = raster ? manager->CreateFile(format, file.c_str(), xSize, ySize, 1, channelType < 0 ? 1 : channelType, "")
                : manager->CreateFile(format, file.c_str(), 512, 512, 0, 1, "");
    if (id < 0) return 0;
    entry = manager->FindById(id);
  }
  TYRNFile* tyrnFile = manager->GetTYRNFile(id);
  if (!tyrnFile) return 0;
  outputMade = 1;
  if (raster) {
    // A new file already has its channel, so 1 is right. An existing file gets one added, and the
    // count after that is the number of the new channel.
    int channel = 1;
    if (!newFile) {
      const int before = tyrnFile->GetChanNum();
      // Counts as failed only when the result is not positive and the number of channels has not
      // grown either.
      if (tyrnFile->ChanAdd(channelType, 1, nullptr) <= 0 && tyrnFile->GetChanNum() == before) return 0;
      channel = tyrnFile->GetChanNum();
    }
    chosenLayer = tyrnFile->GetLayerRef(2, channel);
    if (chosenLayer) chosenLayer->SetDescription(layerName.c_str());
    return chosenLayer != nullptr;
  }
  chosenGDBLayer = tyrnFile->CreateLayer("@@Vector", layerName.c_str(), "");
  return chosenGDBLayer != nullptr;
}

// For Display this may create the temporary layer, 512 by 512, if none exists yet, so it is more
// than a getter. The raster argument matters only there; otherwise the chosen layer decides,
// chosenLayer before chosenGDBLayer, and with nothing chosen the definition is returned unset.
LayerDef LayerChooser::GetLayerDef(int raster) {
  LayerDef def;
  if (GetOutputType() == 0) {
    if (raster && !tempRaster) CreateOutputLayer(1, 512, 512, -1, 0);
    if (!raster && !tempVector) CreateOutputLayer(0, 512, 512, -1, 0);
    if (raster && tempRaster) def.Set(tempRaster->GetFilePointer(), tempRaster->GetType(), tempRaster->GetIndex(), 0);
    if (!raster && tempVector) def.Set(GDBLayer2fp(tempVector), kVectorKind, GDBLayer2Segment(tempVector), 0);
    return def;
  }
  if (chosenLayer)
    def.Set(chosenLayer->GetFilePointer(), chosenLayer->GetType(), chosenLayer->GetIndex(), 0);
  else if (chosenGDBLayer)
    def.Set(GDBLayer2fp(chosenGDBLayer), kVectorKind, GDBLayer2Segment(chosenGDBLayer), 0);
  return def;
}

void LayerChooser::ChangeGeometry() {
  // The base class goes first, so that FitBoxes measures the new client width.
  WUXArea::ChangeGeometry();
  FitBoxes();
}

void LayerChooser::FileChangedCB(XOMEvent* event) { static_cast<LayerChooser*>(event->GetTarget())->FileChanged(); }
void LayerChooser::LayerChangedCB(XOMEvent* event) { static_cast<LayerChooser*>(event->GetTarget())->LayerChanged(); }
void LayerChooser::OutputTypeCB(XOMEvent* event) {
  static_cast<LayerChooser*>(event->GetTarget())->OutputTypeChanged();
}

void LayerChooser::FileAddedCB(XOMEvent* event) {
  auto* self = static_cast<LayerChooser*>(event->GetTarget());
  const std::string shown = self->fileBox ? self->fileBox->GetText() : "";
  self->FillFileList();
  if (!shown.empty() && self->fileBox) self->fileBox->SetText(shown.c_str(), 0);
}

void LayerChooser::ManagerGoneCB(XOMEvent* event) {
  auto* self = static_cast<LayerChooser*>(event->GetTarget());
  self->manager = nullptr;
  // The chosen and the temporary layers were obtained through the manager, so the pointers to them
  // are dropped with it. The methods that use the manager test it for null and go on without
  // files.
  self->Forget();
  self->tempVector = nullptr;
  self->tempRaster = nullptr;
}
