// The save-as window's items (input, output file and format), their save through the layers' save criteria, the
// window that shows them one at a time, and the hooks through which the map model reaches it.
#include "cv/panels/layersaveas.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/layertype.h"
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
#include "base/render/objects/tyrnlayer.h"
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
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/formatselect.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/yxt/yxtfilecombo.h"
#include "wux/yxt/yxthelp.h"
#include "wux/yxt/yxtresources.h"

namespace {

LYRSaveAsPanel* gPanel = nullptr;

// A vector layer is asked for with the kind of its layer: a topological
// area layer only the native file holds, any other layer every format
// with geometry.
constexpr int kTopoAreaLayers = 2097268;
constexpr int kAnyGeometry = 4063348;
constexpr int kChannel = 2;
constexpr int kThreeChannels = 3;
constexpr int kBitmap = 101;
constexpr int kQuestion = 2;
constexpr int kError = 4;

enum Button { kBack, kNext, kSave, kCancel, kHelp };

void ShowError(WUXDisplay* screen, const char* message) {
  if (screen) screen->PopupDialog(kError, "@@Error", message, "@@OK", 1);
}

TYRNProject* ProjectOf(TYRNMapLayer* layer) {
  TYRNMap* map = layer ? layer->GetMap() : nullptr;
  return map ? dynamic_cast<TYRNProject*>(map->GetParent()) : nullptr;
}

int SameFile(const char* a, const char* b) {
  struct stat first {};
  struct stat second {};
  return a && b && DKStat(a, &first) && DKStat(b, &second) && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// The first source layer's class decides a thematic layer's kind.
int FirstSourceIs(TYRNMapLayer* layer, const char* className) {
  XOMArray* sources = layer->GetSourceLayers();
  auto* first = sources && sources->GetCount() > 0 ? static_cast<TYRNObject*>((*sources)[0]) : nullptr;
  const int is = first && first->IsA(className);
  delete sources;
  return is;
}

struct Kind {
  const char* element;
  int segmentType;
  const char* help;
};

// The item's element name, the segment kind its file is asked for, and its
// help topic, by the map layer's class.
Kind KindOf(TYRNMapLayer* layer) {
  if (layer->IsA("TYRNMapVectorLayer")) {
    GDBLayer_t* gdb = static_cast<TYRNMapVectorLayer*>(layer)->GetGDBLayer();
    const int topoAreas = gdb && GDBGetLayerType(gdb, 0) == 2;
    return {"VectorSaveAsA", topoAreas ? kTopoAreaLayers : kAnyGeometry, "Vezide_Rozezi|Vector_Save_As_Panel"};
  }
  if (layer->IsA("TYRNMapRGBLayer")) {
    if (static_cast<TYRNMapRGBLayer*>(layer)->IsGreyLayer())
      return {"GreySaveAsA", kChannel, "Vezide_Rozezi|Gray_Scale_Save_As_Panel"};
    return {"RGBSaveAsA", kThreeChannels, "Vezide_Rozezi|RGB_Save_As_Panel"};
  }
  if (layer->IsA("TYRNMapBitmapLayer")) return {"BitmapSaveAsA", kBitmap, "Vezide_Rozezi|Bitmap_Save_As_Panel"};
  if (layer->IsA("TYRNMapPCTLayer")) return {"PCTSaveAsA", kChannel, "Vezide_Rozezi|PCT_Save_As_Panel"};
  if (layer->IsA("TYRNMapThematicLayer") && FirstSourceIs(layer, "TYRNBitmapLayer"))
    return {"BitmapSaveAsA", kBitmap, "Vezide_Rozezi|Bitmap_Save_As_Panel"};
  return {"GreySaveAsA", kChannel, "Vezide_Rozezi|Gray_Scale_Save_As_Panel"};
}

const char* ShownName(TYRNMapLayer* layer) {
  const char* description = layer->GetDescription();
  return description && *description ? description : (layer->GetNameRef() ? layer->GetNameRef() : "");
}

// Where the file selector starts: beside the project file when the
// project has one, else in the current folder.
std::string StartFolder(TYRNProject* project) {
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
  const Kind kind = KindOf(layer);
  vector = layer->IsA("TYRNMapVectorLayer");
  helpTopic = kind.help;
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
    formatSelector->GetMenu()->SetList(1, wuxTokenString, native ? native.get() : "", wuxEnd);
    formatSelector->SelectFormat(GDB_FORMAT_NATIVE);
  }
  formatSelector->AddCallback(WUXValueChangedEvent::Code, FormatPickedCB, EvNormal, nullptr, this);
  WUXArrangeGrid(WUXOVertical, 1, 0, 0, wuxElement, fileArea, wuxElement, formatSelector, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, input, wuxElement, output, wuxEnd);
}

LYRSaveAsEntry::~LYRSaveAsEntry() { ForgetLayer(); }

void LYRSaveAsEntry::ForgetLayer() {
  if (layer) layer->RemoveCallback(-1, LayerGoneCB, EvAny, nullptr, this);
  if (criteria) criteria->RemoveCallback(-1, CriteriaGoneCB, EvAny, nullptr, this);
  layer = nullptr;
  criteria = nullptr;
}

// The save the criteria belonged to is over: nothing is left to record.
void LYRSaveAsEntry::CriteriaGoneCB(XOMEvent* event) {
  static_cast<LYRSaveAsEntry*>(event->GetUserData())->ForgetLayer();
}

void LYRSaveAsEntry::LayerGoneCB(XOMEvent* event) { static_cast<LYRSaveAsEntry*>(event->GetUserData())->ForgetLayer(); }

// A format picked from the menu gives the file name its extension, so
// that the file made is the one named.
void LYRSaveAsEntry::FormatPickedCB(XOMEvent* event) {
  auto* item = static_cast<LYRSaveAsEntry*>(event->GetUserData());
  const std::string extension = item->formatSelector->GetExtension();
  if (extension.empty()) return;
  item->fileSelector->SetExtension(extension.c_str());
  const std::string typed = item->fileSelector->GetText() ? item->fileSelector->GetText() : "";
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

int LYRSaveAsEntry::DestinationKind(const char* name, TYRNProject* project) {
  if (!DKCheck(name)) return 0;
  WUXDisplay* screen = GetDisplay();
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
  if (handle && fpTestFlag(handle, 2) && IMPWithoutFatal([&] { return GDBTestOpen(name); }) == GDB_FORMAT_NATIVE)
    return 1;
  const HeapText question(HSPrintf("%s %s?", NLSLookup("@@Overwrite"), name));
  if (!screen ||
      screen->PopupDialog(kQuestion, "@FileExistsWarning:Warning: File exists", question.get(), "@@Yes|@@No", 1) != 1)
    return -1;
  return 0;
}

int LYRSaveAsEntry::Save() {
  WUXDisplay* screen = GetDisplay();
  TYRNProject* project = ProjectOf(layer);
  if (!layer || !project) return 0;
  std::string name = fileSelector->GetText() ? fileSelector->GetText() : "";
  if (name.empty() || LSCIsEmptyString(name.c_str())) {
    ShowError(screen, "@YouMustSpecifyAValidOutputFileName:You must specify a valid output file name.");
    return 0;
  }
  // A name typed with a folder of its own is taken from the folder the
  // selector starts in, as a name without one is.
  const GlobPtr glob(IMPFile2Glob(name.c_str(), IMP_PATH_PARSE));
  if (glob && glob->relative && fileSelector->GetPath()) name = std::string(fileSelector->GetPath()) + "/" + name;
  // The selector's own checks, with their messages (a read-only file, a
  // format that cannot hold the layer).
  if (!fileSelector->Validate(screen, name.c_str())) return 0;
  const int kind = DestinationKind(name.c_str(), project);
  if (kind < 0) return 0;
  const int format = formatSelector->GetFormatIndex();
  auto record = [&](SVLLayerSaveCriteria* into) {
    into->SetDestinationFormat(kind == 1 || format <= 0 ? GDB_FORMAT_NATIVE : format);
    if (into->SetDestination(ShownName(layer), name.c_str(), kind == 1 ? 0 : 1, 0)) return 1;
    ShowError(screen, "@YouMustSpecifyAValidOutputFileName:You must specify a valid output file name.");
    return 0;
  };
  if (criteria) return record(criteria);
  SVLLayerSaveCriteriaList list(project, project->GetNameRef(), layer);
  auto* own = list.GetChildCount() > 0 ? dynamic_cast<SVLLayerSaveCriteria*>(list.GetChild(0)) : nullptr;
  if (!own || !record(own)) return 0;
  // The saver names a file it could not write in its own message.
  return SVLNewLayersSaver(&list, project).Run() > 0;
}

// ------------------------------------------------------------ the window

LYRSaveAsPanel::LYRSaveAsPanel(WUXParent* parent, int newItems)
    : WUXWindow(parent, "LYRSaveAsP", wuxTitle, newItems ? "@NewItemDetected:New Item Detected" : "@SaveAs:Save As",
                wuxEnd),
      newItems(newItems) {
  gPanel = this;
  AddCallback(WUXPopupEvent::Code, PopupCB, EvImmediate, nullptr, this);
  AddCallback(WUXPopdownEvent::Code, PopdownCB, EvImmediate, nullptr, this);
  AddCallback(WUXCloseRequestEvent::Code, PopdownCB, EvImmediate, nullptr, this);
}

LYRSaveAsPanel::~LYRSaveAsPanel() {
  Watch(nullptr);
  delete[] items;
  items = nullptr;
  if (gPanel == this) gPanel = nullptr;
}

LYRSaveAsPanel* LYRSaveAsPanel::Current() { return gPanel; }

LYRSaveAsPanel* LYRSaveAsPanel::Instance(TYRNObject* object, int newItems, int) {
  if (gPanel) return gPanel;
  XOMArray one;
  if (object) one.Add(object);
  return InstanceFor(&one, newItems);
}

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
  int layers = 0;
  for (int i = 0; i < objects->GetCount(); ++i) {
    auto* object = static_cast<TYRNObject*>((*objects)[i]);
    layers += object && object->IsA("TYRNMapLayer");
  }
  LYRSaveAsPanel* panel = Make(layers, newItems);
  if (!panel) return nullptr;
  for (int i = 0; i < objects->GetCount(); ++i) {
    auto* object = static_cast<TYRNObject*>((*objects)[i]);
    if (object && object->IsA("TYRNMapLayer")) panel->AddItem(static_cast<TYRNMapLayer*>(object), nullptr);
  }
  panel->AddButtons();
  panel->Watch(ProjectOf(panel->items[0]->GetLayer()));
  return panel;
}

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

void LYRSaveAsPanel::AddItem(TYRNMapLayer* layer, SVLLayerSaveCriteria* criteria) {
  auto* item = new LYRSaveAsEntry(this, KindOf(layer).element, layer, criteria);
  item->GetFileSelector()->AddCallback(WUXValueChangedEvent::Code, FileNameCB, EvNormal, nullptr, this);
  items[itemCount++] = item;
}

void LYRSaveAsPanel::AddButtons() {
  auto add = [this](const char* name, const char* text, Button which) {
    return AddActionButton(name, wuxText, text, wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction, ButtonCB,
                           wuxCallbackTarget, this, wuxCallbackData, reinterpret_cast<void*>(intptr_t{which}), wuxEnd);
  };
  if (itemCount > 1) {
    backButton = add("BackB", "@Back_Arrow:< Back", kBack);
    nextButton = add("NextB", "@Next_Arrow:Next >", kNext);
  }
  saveButton = add("SaveB", "@@Save", kSave);
  cancelButton = add("CancelB", "@@Cancel", kCancel);
  add("HelpB", "@@Help", kHelp);
  if (saveButton) saveButton->SetSensitive(0);
  for (int i = 0; i < itemCount; ++i) items[i]->SetVisible(itemCount == 1);
  if (itemCount == 1)
    currentItem = 0;
  else
    ShowItem(0);
}

LYRSaveAsEntry* LYRSaveAsPanel::GetItem(int index) const {
  return index >= 0 && index < itemCount ? items[index] : nullptr;
}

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
  if (nextButton) nextButton->SetSensitive(named && !last);
  if (backButton) backButton->SetSensitive(index > 0);
  if (saveButton) saveButton->SetSensitive(named && last);
}

void LYRSaveAsPanel::FileNameChanged(LYRSaveAsEntry* item) {
  if (item != GetItem(currentItem)) return;
  const std::string name = item->GetFileSelector()->GetText() ? item->GetFileSelector()->GetText() : "";
  WUXElement* next = currentItem == itemCount - 1 ? saveButton : nextButton;
  if (next) next->SetSensitive(!name.empty());
  // The items usually go to one file: the name is offered to the others.
  for (int i = 0; i < itemCount; ++i)
    if (items[i] != item) items[i]->GetFileSelector()->SetText(name.c_str(), 0);
}

void LYRSaveAsPanel::SaveItems() {
  if (saving) return;
  saving = 1;
  int done = 0;
  int left = itemCount;
  // The front item is saved and leaves the list, until one fails: the
  // window then stays on it.
  while (left > 0) {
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
      currentItem = -1;
      ShowItem(0);
    }
    return;
  }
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

void LYRSaveAsPanel::End() {
  Watch(nullptr);
  RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  if (gPanel == this) gPanel = nullptr;
  Destroy();
}

void LYRSaveAsPanel::ButtonCB(XOMEvent* event) {
  auto* panel = static_cast<LYRSaveAsPanel*>(event->GetTarget());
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

void LYRSaveAsPanel::FileNameCB(XOMEvent* event) {
  auto* panel = static_cast<LYRSaveAsPanel*>(event->GetUserData());
  for (int i = 0; i < panel->itemCount; ++i)
    if (panel->items[i]->GetFileSelector() == event->GetSource()) panel->FileNameChanged(panel->items[i]);
}

void LYRSaveAsPanel::Watch(TYRNProject* project) {
  if (watched == project) return;
  if (watched) watched->RemoveCallback(-1, ProjectGoneCB, EvAny, nullptr, this);
  watched = project;
  if (watched) watched->AddCallback(WObjectDestroyEvent::Code, ProjectGoneCB, EvImmediate, nullptr, this);
}

void LYRSaveAsPanel::PopupCB(XOMEvent* event) {
  auto* panel = static_cast<LYRSaveAsPanel*>(event->GetUserData());
  if (!panel->watched) panel->Watch(TYRNGetCurrentProject());
}

// Popped down, by its buttons, its close box or its project's end, the
// window goes; whoever waits for it learns the result from its destroy
// event.
void LYRSaveAsPanel::PopdownCB(XOMEvent* event) {
  auto* panel = static_cast<LYRSaveAsPanel*>(event->GetUserData());
  if (event->GetCode() == WUXCloseRequestEvent::Code)
    panel->Close();
  else
    panel->End();
}

void LYRSaveAsPanel::ProjectGoneCB(XOMEvent* event) {
  auto* panel = static_cast<LYRSaveAsPanel*>(event->GetUserData());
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

int PanelFailed(WUXWindow* window) {
  auto* panel = dynamic_cast<LYRSaveAsPanel*>(window);
  return !panel || panel->IsCancelled();
}

const LYRSaveAsPanelHooks kPanelHooks{PanelFor, PanelFailed, PanelOver};

void SaveAsClosedCB(XOMEvent* event) {
  auto* panel = dynamic_cast<WUXWindow*>(event->GetSource());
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
  if (!panel) {
    if (save) save->SaveAsClosed(0);
    return;
  }
  panel->AddCallback(WObjectDestroyEvent::Code, SaveAsClosedCB, EvImmediate, nullptr, nullptr);
  panel->Popup(1, static_cast<const WUXArray*>(nullptr));
}

}  // namespace

void LYRInstallSaveAsPanel() { LYRSetSaveAsPanelHooks(&kPanelHooks); }

void LYRFillProjectSaveHooks(TYRNProjectSaveHooks* hooks) {
  if (hooks && !hooks->showSaveAs) hooks->showSaveAs = ShowCollected;
}
