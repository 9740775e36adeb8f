// The add-layer wizard: the kind page, the source page with its file and channel lists and the RGB colour
// assignment, and the layers made from the choice and added to the map area.
#include "cv/panels/addlayerwizard.h"

#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/gdbfrmts/cmb/cmb.h"
#include "base/low/heap.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/containers.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/layerviewer.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/maplayerfactory.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/resources.h"
#include "wux/window.h"
#include "wux/yxt/yxthelp.h"

namespace {

const char* const kHelpTopic = "Vezide_Rozezi|Add_Layer_Wizard";

// The page that last opened the file browser, or null. It is cleared from both DestroyRespond and
// the destructor, so GetCurrent does not hand out a page that is gone.
AddLayerSelectSourcePanel* gCurrentSource = nullptr;

// Asked for anew at each use, because the current project can change or be absent while the wizard
// is open.
FMFileManager* Files() {
  TYRNProject* project = TYRNGetCurrentProject();
  return project ? project->GetFileManager() : nullptr;
}

// The default text serves kNone, the state in which the source page is built. SetLayerKind
// replaces it once a kind is chosen.
const char* SegmentLabelText(int kind) {
  switch (kind) {
    case AddLayerWizard::kVector:
      return "@SelectVECSL:The following vector segments are available:";
    case AddLayerWizard::kRGB:
    case AddLayerWizard::kGrey:
      return "@SelectChannelsL:The following channels are available:";
    case AddLayerWizard::kPseudo:
      return "@SelectBitChansL:The following channels and bitmaps are available:";
    case AddLayerWizard::kBitmap:
      return "@SelectBITSL:The following bitmap segments are available:";
    default:
      return "@AddLyrChannelSegmentL:The following channels and segments are available:";
  }
}

// Style tables and symbol files hold no layer of their own to show.
bool OffersLayers(FMGDBFile* entry) {
  if (entry->GetFileType() == GDB_FORMAT_RST) return false;
  const char* path = entry->GetPath() ? entry->GetPath() : "";
  const size_t n = strlen(path);
  // The length test keeps the pointer from going before the start of a short path. Case is
  // ignored, so "a.SYM" is left out like "a.sym".
  return !(n >= 4 && strcasecmp(path + n - 4, ".sym") == 0);
}

// The file manager tells the page whose browse button opened a file which
// file that was and whether the project had it open before.
void SourceChosen(TYRNObject* panel, int id, int unknownByName) {
  // The cast lets the hook be called for other panels, which are ignored. unknownByName becomes
  // the openedHere mark of the file's items.
  if (auto* page = dynamic_cast<AddLayerSelectSourcePanel*>(panel)) page->MarkFileItems(id, unknownByName ? 1 : 0);
}

// Without an element above, the label gets no top attachment.
WUXLabel* Label(WUXParent* parent, const char* name, const char* text, const WUXElement* above) {
  if (above) return new WUXLabel(parent, name, wuxText, text, wuxTopAttach, above, wuxEnd);
  return new WUXLabel(parent, name, wuxText, text, wuxEnd);
}

}  // namespace

// =================================================================== wizard

AddLayerWizard::AddLayerWizard(WUXParent* parent, TYRNMapArea* area, const char* title, const char* image,
                               const XOMColor* colour)
    : Wizard(parent, title, image, colour),
      area(area),
      map(area ? dynamic_cast<TYRNMap*>(area->GetParent()) : nullptr) {
  mcRegisterTYRNClass("AddLayerWizard", "Wizard", nullptr);
  typePage = new AddLayerSelectTypePanel(this);
  sourcePage = new AddLayerSelectSourcePanel(this, map);
  if (WUXElement* help = GetHelpButton()) help->AddCallback(WUXSelectEvent::Code, HelpCB, EvImmediate, this, nullptr);
  // Finish starts disabled, and the source page's UpdateFinish enables it once a choice is
  // complete.
  if (WUXElement* finish = GetFinishButton()) finish->SetSensitive(0);
}

AddLayerWizard::~AddLayerWizard() = default;

void AddLayerWizard::HelpCB(XOMEvent*) { YXTShowHelp(kHelpTopic); }

void AddLayerWizard::Next() {
  // The page is noted before Wizard::Next moves on. The kind is handed over only when the step
  // really led from the kind page to the source page, which then rebuilds its lists.
  const bool fromType = GetCurrentPanel() == typePage && typePage;
  Wizard::Next();
  if (fromType && sourcePage && GetCurrentPanel() == sourcePage) sourcePage->SetLayerKind(typePage->GetLayerKind());
}

int AddLayerWizard::CanFinish() { return sourcePage && GetCurrentPanel() == sourcePage && sourcePage->IsComplete(); }

// Returns how many choices were taken up, not how many layers came into being. An RGB layer counts
// as 1 although it uses three channels, and an empty choice or no kind gives 0.
int AddLayerWizard::AddLayers() {
  kind = typePage ? typePage->GetLayerKind() : kNone;
  std::vector<AddLayerItem> chosen;
  const int count = sourcePage ? sourcePage->GetSelection(&chosen) : -1;
  if (count <= 0 || kind == kNone) return 0;
  TKVBusyCursor busy;
  FMFileManager* manager = Files();
  TYRNProject* project = TYRNGetCurrentProject();
  if (!manager || !project) return count;
  TYRNMapLayerFactory* factory = TYRNMapLayerFactory::Instance(project);
  TYRNLayerViewer* viewer = TYRNLayerViewer::GetInstance(project);
  if (kind == kRGB) {
    FILE* handles[3] = {nullptr, nullptr, nullptr};
    int channels[3] = {0, 0, 0};
    for (int c = 0; c < 3 && c < static_cast<int>(chosen.size()); ++c) {
      // A colour without a channel keeps its null handle and channel 0, and the factory is still
      // called with the others.
      if (chosen[c].fileId == -1) continue;
      handles[c] = manager->GetFileHandle(chosen[c].fileId);
      channels[c] = chosen[c].layer;
    }
    TYRNMapLayer* layer =
        factory->CreateRGBLayerFromChannels(handles[0], channels[0], handles[1], channels[1], handles[2], channels[2]);
    // The three channels may come from different files, and the viewer is given the first colour's
    // file for the layer.
    if (layer) viewer->AddLayerToMap(handles[0], layer, map, area);
    return 1;
  }
  for (const AddLayerItem& item : chosen) {
    // A file that is no longer in the manager is skipped, and the remaining choices still go on.
    if (!manager->GetTYRNFile(item.fileId)) continue;
    FILE* file = manager->GetFileHandle(item.fileId);
    TYRNMapLayer* layer = nullptr;
    switch (kind) {
      case kVector:
        layer = factory->CreateVectorLayer(file, item.layer);
        // A combined layer shows the shapes of other layers: it cannot be
        // edited even in a file open for update.
        if (layer && !(manager->GetOpenMode(item.fileId) == 2 && GDBGetNumCmb(file, item.layer) == 0))
          layer->SetWritable(0);
        break;
      case kGrey:
        layer = factory->CreateGreyLayer(file, item.layer);
        break;
      case kPseudo:
        // The number goes in with its sign, because this kind lists channels and bitmaps together:
        // channel 4 arrives as 4 and bitmap segment 4 as -4.
        layer = factory->CreatePCTLayer(file, item.layer, 3);
        break;
      case kBitmap:
        // Undoes the negative sign that FillChannelList gives bitmap segments: an item holding -7
        // asks for segment 7.
        layer = factory->CreateBitmapLayer(file, -item.layer);
        break;
      default:
        break;
    }
    // A layer that could not be made is passed over without stopping the others.
    if (layer) viewer->AddLayerToMap(file, layer, map, area);
  }
  return count;
}

// The wizard is made on the heap and ends itself through one of the two callbacks, so no caller
// keeps or frees it.
void AddLayerWizard::Open(TYRNMapArea* area, WUXParent* parent) {
  const XOMColor background(0, 40, 86);
  auto* wizard = new AddLayerWizard(parent, area, "@ADDLYRWIZT:Add Layer Wizard", "addlayer.bmp", &background);
  // The lambdas capture nothing and so can serve as plain callbacks, with the wizard taken from
  // the event's source. AddLayers must come before DestroyNow because the choice is held by the
  // wizard's pages.
  const auto finished = [](XOMEvent* event) {
    auto* ended = static_cast<AddLayerWizard*>(event->GetSource());
    ended->AddLayers();
    ended->DestroyNow();
  };
  const auto cancelled = [](XOMEvent* event) { static_cast<AddLayerWizard*>(event->GetSource())->DestroyNow(); };
  wizard->AddCallback(WIZTerminateEvent::Code, finished, EvImmediate, nullptr, nullptr);
  wizard->AddCallback(WIZCancelEvent::Code, cancelled, EvImmediate, nullptr, nullptr);
  wizard->ShowCurrentPanel();
}

// =================================================================== kind page

AddLayerSelectTypePanel::AddLayerSelectTypePanel(AddLayerWizard* wizard) : WizardPanel(wizard, "Type") {
  mcRegisterTYRNClass("AddLayerSelectTypePanel", "WizardPanel", nullptr);
  WUXArea* area = GetArea();
  if (!area) return;
  WUXLabel* question =
      Label(area, "ADDLYRSelectTypeL", "@ADDLYRSelectType:What type of layer would you like to add?", nullptr);
  // The order of these entries is tied to the kind numbers in AddLayerWizard, because GetLayerKind
  // calculates the kind from the position. A new entry needs its constant at the same place.
  types = new WUXRadioManager(area, "ADDLYRSelecTypeRM", wuxTokenString,
                              "@@Vector|@@RGB|@@Grayscale|@@Pseudocolored|@@Bitmap", wuxTopAttach, question, wuxEnd);
  // The first entry is chosen beforehand, so the page has a valid kind without a click.
  types->SetSelection(0, 0, 0);
}

// Kinds count from 1 and the selection from 0: the third entry, selection 2, is kind 3. No
// selection or no radio manager gives kNone.
int AddLayerSelectTypePanel::GetLayerKind() const {
  const int chosen = types ? types->GetSelection() : -1;
  return chosen < 0 ? AddLayerWizard::kNone : chosen + 1;
}

// =================================================================== source page

AddLayerSelectSourcePanel::AddLayerSelectSourcePanel(AddLayerWizard* wizard, TYRNMap* map)
    : WizardPanel(wizard, "Source"), owner(wizard), map(map) {
  mcRegisterTYRNClass("AddLayerSelectSourcePanel", "WizardPanel", nullptr);
  FMSourceChosenHook former = FMSetSourceChosenHook(SourceChosen);
  // The hook can only be inspected by replacing it. If another function was installed it is put
  // back, so this page's hook takes effect only where none was set.
  if (former && former != SourceChosen) FMSetSourceChosenHook(former);
  WUXArea* area = GetArea();
  // Without an area no controls are made. The later methods test files, single and multiple for
  // this case.
  if (!area) return;
  WUXLabel* sourceLabel = Label(area, "AddLyrSourceL", "@ADDLYRSelectSourceFile:Files available:", nullptr);
  files =
      new WUXList(area, "AddLyrFilesLST", wuxWidthInChars, 40, wuxHeightInChars, 4, wuxTopAttach, sourceLabel, wuxEnd);
  files->AddCallback(WUXValueChangedEvent::Code, FileChosenCB, EvImmediate, this, nullptr);
  browse = new WUXButton(area, "AddLyrBrowseB", wuxText, "@@Browse...", wuxTopAttach, sourceLabel, wuxLeftAttach, files,
                         wuxEnd);
  browse->AddCallback(WUXSelectEvent::Code, BrowseCB, EvImmediate, this, nullptr);
  segmentLabel = Label(area, "AddLyrSegmentL", SegmentLabelText(AddLayerWizard::kNone), files);
  // The two lists share one place and the same lines. RGB uses this one, where each click gives a
  // channel to a colour, and the other kinds use the multiple one.
  single = new WUXList(area, "AddLyrChannel1LSTS", wuxWidthInChars, 40, wuxHeightInChars, 6, wuxTopAttach, segmentLabel,
                       wuxEnd);
  single->AddCallback(WUXSelectEvent::Code, ChannelCB, EvImmediate, this, nullptr);
  multiple = new WUXList(area, "AddLyrChannel1LSTM", wuxWidthInChars, 40, wuxHeightInChars, 6, wuxListStyle, WUXLSMulti,
                         wuxTopAttach, segmentLabel, wuxEnd);
  // A click on a line already the list's current one changes what is
  // selected without changing the current line: both events are heard.
  multiple->AddCallback(WUXValueChangedEvent::Code, SelectionCB, EvImmediate, this, nullptr);
  multiple->AddCallback(WUXSelectEvent::Code, SelectionCB, EvImmediate, this, nullptr);
  mapping = new WUXArea(area, "AddLyrRGBMappingA", wuxTopAttach, single, wuxEnd);
  const AddLayerColourRow* kColours = kAddLayerColourRows;
  WUXElement* left = nullptr;
  for (int c = 0; c < 3; ++c) {
    // The colour index travels in the callback's user data and is cast back through intptr_t. The
    // same index selects the button, the field and the entry in colours, so these must keep one
    // order.
    void* tag = reinterpret_cast<void*>(static_cast<intptr_t>(c));
    WUXButton* button =
        left ? new WUXButton(mapping, kColours[c].button, wuxText, kColours[c].text, wuxLeftAttach, left, wuxEnd)
             : new WUXButton(mapping, kColours[c].button, wuxText, kColours[c].text, wuxEnd);
    button->AddCallback(WUXSelectEvent::Code, ColourButtonCB, EvImmediate, this, tag);
    colourFields[c] =
        new WUXTextField(mapping, kColours[c].field, wuxText, "", wuxMaxChars, 5, wuxLeftAttach, button, wuxEnd);
    colourFields[c]->AddCallback(WUXValueChangedEvent::Code, ColourTypedCB, EvImmediate, this, tag);
    // The next colour's button attaches to this field, which puts the three pairs side by side.
    left = colourFields[c];
  }
  single->SetVisible(0);
  mapping->SetVisible(0);
  // Only the files are listed now. The channels wait for SetLayerKind, as the kind decides what
  // may be shown.
  FillFileList();
}

AddLayerSelectSourcePanel::~AddLayerSelectSourcePanel() {
  if (gCurrentSource == this) gCurrentSource = nullptr;
}

void AddLayerSelectSourcePanel::DestroyRespond() {
  if (gCurrentSource == this) gCurrentSource = nullptr;
  WizardPanel::DestroyRespond();
}

AddLayerSelectSourcePanel* AddLayerSelectSourcePanel::GetCurrent() { return gCurrentSource; }

// Follows the same rule as the visibility set in SetLayerKind, and the two have to agree.
WUXList* AddLayerSelectSourcePanel::ShownList() const { return kind == AddLayerWizard::kRGB ? single : multiple; }

void AddLayerSelectSourcePanel::SetLayerKind(int newKind) {
  // Stored first because the label, the channel list and the Finish test below all depend on it.
  kind = newKind;
  if (!files) return;
  segmentLabel->SetText(SegmentLabelText(kind), 0);
  const bool rgb = kind == AddLayerWizard::kRGB;
  single->SetVisible(rgb);
  mapping->SetVisible(rgb);
  multiple->SetVisible(!rgb);
  FillChannelList();
}

void AddLayerSelectSourcePanel::FillFileList() {
  FMFileManager* manager = Files();
  if (!files) return;
  // Entry i of listedFiles is the file on line i of the list, so it is rebuilt together with the
  // names. Hidden files and those without layers enter neither.
  listedFiles.clear();
  StringList names = nullptr;
  int firstFile = -1;
  for (int n = 0; manager && n < manager->GetChildCount(); ++n) {
    FMGDBFile* entry = manager->GetEntryAt(n);
    if (!entry || entry->IsHidden()) continue;
    if (firstFile == -1) firstFile = entry->GetFileId();
    if (!OffersLayers(entry)) continue;
    HeapText shown(entry->GetDisplayName());
    // The path stands in when there is no display name, and an empty text when there is no path
    // either. A line is added in any case, to stay in step with listedFiles.
    names = AddStringToList(names, shown ? shown.get() : (entry->GetPath() ? entry->GetPath() : ""));
    listedFiles.push_back(entry->GetFileId());
  }
  if (currentFile == -1) currentFile = firstFile;
  // While filling is above zero the callbacks ignore events, so changes made by the program are
  // not taken for the user's. Being a counter, it would also bear nested use.
  ++filling;
  files->SetList(0, wuxStringList, names, wuxEnd);
  DestroyStringList(names);
  // Stays -1, which means no selection, when the current file is not among the listed ones.
  int line = -1;
  for (size_t i = 0; i < listedFiles.size(); ++i)
    if (listedFiles[i] == currentFile) line = static_cast<int>(i);
  files->SetSelection(line, 0, 0);
  --filling;
}

// Rebuilds items and both lists from the selected file line. The colours already assigned are kept
// in their own array, so a user can switch files between the channels of one RGB layer.
void AddLayerSelectSourcePanel::FillChannelList() {
  if (!files) return;
  items.clear();
  FMFileManager* manager = Files();
  const int line = files->GetSelection();
  const int fileId = line >= 0 && line < static_cast<int>(listedFiles.size()) ? listedFiles[line] : -1;
  FMGDBFile* entry = manager && fileId != -1 ? manager->FindById(fileId) : nullptr;
  StringList lines = nullptr;
  if (entry && kind != AddLayerWizard::kNone) {
    // The layer details are built on first need, so files that are never selected cost nothing
    // here.
    if (!entry->HasLayerInfos()) entry->BuildLayerInfos();
    std::vector<int> kinds;
    if (kind == AddLayerWizard::kVector)
      kinds = {GDB_SEG_VECTOR};
    else if (kind == AddLayerWizard::kBitmap)
      kinds = {GDB_SEG_BITMAP};
    else if (kind == AddLayerWizard::kPseudo)
      kinds = {GDB_LAYERTYPE_IMAGE, GDB_SEG_BITMAP};
    else
      kinds = {GDB_LAYERTYPE_IMAGE};
    // The order of kinds is the order of lines: for a pseudocolored layer all channels come first,
    // then the bitmaps.
    for (int layerKind : kinds) {
      std::unique_ptr<XOMArray> infos(entry->GetLayerInfos(layerKind));
      for (int i = 0; infos && i < infos->GetCount(); ++i) {
        auto* info = dynamic_cast<FMLayerInfo*>((*infos)[i]);
        // Skipped before either list grows, because line i must remain items[i].
        if (!info) continue;
        const int number = info->GetLayerNumber();
        // Bitmap segments are stored negative so that segment 3 (-3) and channel 3 (3) stay
        // distinct in one list. openedHere starts at 0 and is set by MarkFileItems.
        items.push_back({fileId, layerKind == GDB_SEG_BITMAP ? -number : number, 0});
        const char* description = info->GetFullDescription();
        lines = AddStringToList(lines, description ? description : "");
      }
    }
  }
  ++filling;
  // Both lists are filled whichever is visible. The old selection is dropped because its line
  // numbers belonged to the former items, and an empty list is made insensitive.
  for (WUXList* list : {single, multiple}) {
    list->SetList(0, wuxStringList, lines, wuxEnd);
    list->SetSelection(-1, 0, 0);
    list->SetSensitive(!items.empty());
  }
  --filling;
  DestroyStringList(lines);
  UpdateFinish();
}

// Reaches only the items listed at the moment. The next FillChannelList builds them anew with 0,
// and AssignChannel copies the mark into a colour.
void AddLayerSelectSourcePanel::MarkFileItems(int fileId, int openedHere) {
  for (AddLayerItem& item : items)
    if (item.fileId == fileId) item.openedHere = openedHere;
}

// Gives the item at index to the colour whose turn it is. An index of -1 means the single list's
// selection, and any index outside the items clears the colour.
void AddLayerSelectSourcePanel::AssignChannel(int index) {
  if (index == -1) index = single ? single->GetSelection() : -1;
  const int colour = nextColour;
  // Without this guard SetText could trigger ColourTypedCB, which would read the channel number
  // just written as a line number and assign another channel.
  ++filling;
  if (index < 0 || index >= static_cast<int>(items.size())) {
    colours[colour] = {-1, -1, 0};
    colourFields[colour]->SetText("", 0);
  } else {
    // The file is stored with the channel, since the three colours may be picked from different
    // files.
    colours[colour] = {currentFile, items[index].layer, items[index].openedHere};
    char text[32];
    std::snprintf(text, sizeof text, "%d", items[index].layer);
    colourFields[colour]->SetText(text, 0);
    // The turn passes on only after a successful pick and wraps round: colour 2 is followed by 0.
    // After a cleared colour it stays, so the next click fills the same one.
    nextColour = (colour + 1) % 3;
  }
  --filling;
  UpdateFinish();
}

int AddLayerSelectSourcePanel::GetSelection(std::vector<AddLayerItem>* out) {
  out->clear();
  if (kind == AddLayerWizard::kRGB) {
    // All three colours are returned, with -1 as file id in those cleared by AssignChannel. The
    // caller has to test for that.
    out->assign(colours, colours + 3);
    return 3;
  }
  if (!multiple) return -1;
  int* chosen = nullptr;
  // The list allocates the array of selected lines and ends it with -1. It is freed below, and a
  // null array counts as no selection.
  multiple->GetSelection(&chosen);
  for (int i = 0; chosen && chosen[i] != -1; ++i)
    if (chosen[i] >= 0 && chosen[i] < static_cast<int>(items.size())) out->push_back(items[chosen[i]]);
  std::free(chosen);
  // An empty choice is reported as -1, never as 0, so callers test for a value above zero.
  return out->empty() ? -1 : static_cast<int>(out->size());
}

int AddLayerSelectSourcePanel::IsComplete() {
  if (kind == AddLayerWizard::kRGB) {
    // For RGB the fields decide: AssignChannel empties a field whenever it clears the colour, so
    // three filled fields mean three assigned channels.
    for (WUXTextField* field : colourFields) {
      const char* text = field ? field->GetText() : nullptr;
      if (!text || !*text) return 0;
    }
    return 1;
  }
  std::vector<AddLayerItem> chosen;
  return GetSelection(&chosen) > 0;
}

void AddLayerSelectSourcePanel::UpdateFinish() {
  WUXElement* finish = owner ? owner->GetFinishButton() : nullptr;
  // The button is shared by the wizard's pages, so this page changes it only while it is the
  // current one.
  if (finish && owner->GetCurrentPanel() == this) finish->SetSensitive(IsComplete());
}

void AddLayerSelectSourcePanel::Browse() {
  FMFileManager* manager = Files();
  // Set before the browser opens, so GetCurrent already names this page while the file is being
  // opened.
  gCurrentSource = this;
  if (manager) manager->SelectAndOpenFile(this, BrowsedCB);
}

// An id of -1 means no file was opened and leaves the page as it was. Otherwise currentFile must
// be set first, since FillFileList selects its line and FillChannelList then reads that selection.
void AddLayerSelectSourcePanel::BrowsedCB(TYRNObject* target, int id) {
  auto* page = dynamic_cast<AddLayerSelectSourcePanel*>(target);
  if (!page || id == -1) return;
  page->currentFile = id;
  page->FillFileList();
  page->FillChannelList();
}

void AddLayerSelectSourcePanel::FileChosenCB(XOMEvent* event) {
  auto* page = static_cast<AddLayerSelectSourcePanel*>(event->GetTarget());
  if (page->filling) return;
  const int line = page->files->GetSelection();
  // Keeps currentFile in step with the list, because AssignChannel records it and FillFileList
  // selects it again.
  if (line >= 0 && line < static_cast<int>(page->listedFiles.size())) page->currentFile = page->listedFiles[line];
  page->FillChannelList();
}

void AddLayerSelectSourcePanel::ChannelCB(XOMEvent* event) {
  auto* page = static_cast<AddLayerSelectSourcePanel*>(event->GetTarget());
  // The index -1 makes AssignChannel read the clicked line from the list itself.
  if (!page->filling && page->kind == AddLayerWizard::kRGB) page->AssignChannel(-1);
}

void AddLayerSelectSourcePanel::SelectionCB(XOMEvent* event) {
  auto* page = static_cast<AddLayerSelectSourcePanel*>(event->GetTarget());
  if (!page->filling) page->UpdateFinish();
}

void AddLayerSelectSourcePanel::BrowseCB(XOMEvent* event) {
  static_cast<AddLayerSelectSourcePanel*>(event->GetTarget())->Browse();
}

void AddLayerSelectSourcePanel::ColourButtonCB(XOMEvent* event) {
  auto* page = static_cast<AddLayerSelectSourcePanel*>(event->GetTarget());
  // Only picks the colour that the next channel click fills. Nothing is assigned yet.
  page->nextColour = static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData()));
}

// The typed number counts the list's lines from 1; the field's colour is
// the one it sets.
void AddLayerSelectSourcePanel::ColourTypedCB(XOMEvent* event) {
  auto* page = static_cast<AddLayerSelectSourcePanel*>(event->GetTarget());
  if (page->filling) return;
  const int colour = static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData()));
  const char* text = page->colourFields[colour]->GetText();
  // Typing "3" takes the third line, index 2, and the field then shows that line's channel number,
  // which may differ from 3. Text that is no number gives 0 and so clears the colour.
  const int line = text && *text ? std::atoi(text) : 0;
  // Must precede AssignChannel, which takes its colour from nextColour.
  page->nextColour = colour;
  // -1 would ask for the list's selection: 0 and below lie outside.
  page->AssignChannel(line >= 1 ? line - 1 : -2);
}
