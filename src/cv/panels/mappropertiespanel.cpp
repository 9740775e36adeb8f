// The map properties panel: the General, Page Setup and Default RST pages, the page-size matching, the default
// style-table list with its browse for a style file, and Apply of the shown page as one undo step.
#include "cv/panels/mappropertiespanel.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/low/paper.h"
#include "base/low/stringlist.h"
#include "base/low/units.h"
#include "base/omxrst/rstevents.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnundo.h"
#include "base/xom/events.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/savelayers.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/propertypages.h"
#include "gearkit/iconmanager.h"
#include "gearkit/wpref.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/resources.h"
#include "wux/window.h"
#include "wux/yxt/yxtcustomdialog.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxttabcontrol.h"

namespace {

// BuildPages registers the help topics of the pages under this name, and TabHelpCB has to look
// them up with the same one.
const char kPanelName[] = "MapPropertiesPanel";
const char kHelpTopic[] = "Vezide_Rozezi|Map_Properties_Panel";
// The menu text UpdatePageSetup selects when no row of the paper table has the map's size.
const char kCustom[] = "@@Custom";
// The paper table's rows the page menu offers: from US Letter to Custom.
const int kOfferedPapers = 0x1FFFE;

struct TabTopic {
  const char* area;
  const char* label;
  const char* topic;
};
// The labels repeat the texts that the Build methods give their pages, because TabHelpCB finds a
// topic by the text of the selected page. A page's text has to change in both places, or its tab
// loses its help topic.
const TabTopic kTabs[] = {
    {"MAPPropGeneralA", "@@General", "Vezide_Rozezi|Map_Properties_Panel"},
    {"MAPPropPageSetupA", "@MAPPropPageSetupA:Page Setup", "Vezide_Rozezi|Map_Properties_Panel|PageSetup"},
    {"MAPPropDefaultRSTA", "@MAPPropDefaultRSTA:Default RST", "Vezide_Rozezi|Map_Properties_Panel|Default_RST"},
};

MapPropertiesPanel* PanelOf(XOMEvent* event) { return static_cast<MapPropertiesPanel*>(event->GetTarget()); }

// Sizes go through unit conversions, so they are compared with a small tolerance: 8.5 and
// 8.5000000001 are the same, 8.5 and 8.51 are not.
bool SameSize(double a, double b) { return std::fabs(a - b) < 1e-9; }

std::string Fixed2(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

void Tell(const char* name, const char* message) {
  TKVApp* app = GetTKVApp();
  WUXParent* parent = app && app->GetDisplay() ? app->GetDisplay() : WUXDisplay::GetDefaultDisplay();
  if (!parent) return;
  SVLAskQuestion(new YXTCustomDialog(parent, name, "@@Error", 1, 2, message, "@@OK", 0, nullptr));
}

// The looked-up text is itself the format, so a translation has to keep the one %s that takes the
// value. HeapText holds the buffer of HSPrintf only until the return, hence the copy into the
// result. A null value prints as empty text.
std::string Filled(const char* key, const char* value) {
  const HeapText text(HSPrintf(NLSLookup(key), value ? value : ""));
  return text.get() ? text.get() : "";
}

}  // namespace

// The paper size is read at once so that GetPaperWidth and GetPaperHeight answer before a page is
// built. With a null map the panel watches nothing, and BuildPages makes no pages.
MapPropertiesPanel::MapPropertiesPanel(TYRNMap* map, WUXParent* parent, const char* title)
    : PropertiesPanel(parent, title, 0, kHelpTopic, 1), map(map) {
  mcRegisterTYRNClass("MapPropertiesPanel", "PropertiesPanel", nullptr);
  if (!map) return;
  TYRNPaperRect paper{};
  map->GetPaperRect(&paper);
  paperWidth = paper.width;
  paperHeight = paper.height;
  // The map's events reach Update; its end takes the panel along.
  SetWatched(map);
}

MapPropertiesPanel::~MapPropertiesPanel() {
  // If DestroyRespond has run, the table list is already empty and this call does nothing. The
  // images are not elements of the window, as the pixmaps are, so they are deleted here.
  StopListeningToTables();
  delete portraitImage;
  delete landscapeImage;
}

void MapPropertiesPanel::DestroyRespond() {
  StopListeningToTables();
  // The callbacks go before the file panel is destroyed, so that its closing cannot call
  // FilePanelGoneCB on a panel that is itself being torn down.
  if (filePanel) {
    filePanel->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    filePanel->Destroy();
    filePanel = nullptr;
  }
  // The null pointers mark the panel as finished. Update, UpdatePageSetup, Apply and the list
  // filling each test for them before touching the map or a control, so an event that arrives late
  // changes nothing.
  map = nullptr;
  fileNameLabel = createDateLabel = unitsLabel = nullptr;
  descriptionField = widthField = heightField = nullptr;
  orientationRadio = nullptr;
  paperSizeMenu = unitsMenu = nullptr;
  portraitPixmap = landscapePixmap = nullptr;
  defaultRSTList = nullptr;
  PropertiesPanel::DestroyRespond();
}

// Takes this panel's callbacks off the listed tables, then forgets the tables. It has to run
// before the list is refilled or dropped; otherwise a table would go on calling the panel, and
// after a refill would call it twice. The null entry for "None" is skipped.
void MapPropertiesPanel::StopListeningToTables() {
  for (RSTAbstract* rst : listedStyleTables)
    if (rst) rst->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  listedStyleTables.clear();
}

// ------------------------------------------------------------ the pages

void MapPropertiesPanel::BuildPages() {
  if (!GetTabs() || !map) return;
  // The order of these three calls fixes the tab indices that the switch in Apply relies on: 0 for
  // General, 1 for Page Setup, 2 for Default RST.
  BuildGeneralTab();
  BuildPageSetupTab();
  BuildDefaultRSTTab();
  for (const TabTopic& tab : kTabs) AddHelpTopic(kPanelName, tab.label, tab.topic);
  GetTabs()->AddCallback(YXTTabSelectEvent::Code, TabHelpCB, EvImmediate, this, nullptr);
  // The preferred unit, where the menu has it.
  const char* preferred = WPrefFetch("Units");
  // If the preferred unit is refused, or the menu does not offer it, the menu keeps the choice it
  // has. The label and the factor are then taken from the menu, not from the preference, so that
  // the three agree.
  const char* unit = ValidateUnit(preferred ? preferred : "mm");
  if (unit && unitsMenu->GetOptionItemIndex(unit) >= 0) unitsMenu->SetText(unit, 0);
  unitsLabel->SetText(unitsMenu->GetText(), 0);
  unitFactor = GetConversionFactor(unitsMenu->GetText());
}

void MapPropertiesPanel::BuildGeneralTab() {
  auto* page = new WUXArea(GetTabs(), "MAPPropGeneralA", wuxText, "@@General", wuxEnd);
  auto* generic = new WUXArea(page, "MAPPropGeneralGenericA", wuxTitle, "@@Generic", wuxFrame, 1, wuxEnd);
  auto* descLabel = new WUXLabel(generic, "MAPPropGeneralDescL", wuxText, "@@Description", wuxEnd);
  descriptionField = new WUXTextField(generic, "MAPPropGeneralDescTF", wuxWidthInChars, 25, wuxEnd);
  PANArrangeColumns(2, {descLabel, descriptionField});
  const PANFileInfoLabels info = PANBuildFileInfoArea(page, "MAPPropGeneralFileInfoA", generic, "MAPPropGeneralCreateL",
                                                      "@MAPPropGeneralCreateL:Created");
  fileNameLabel = info.name;
  createDateLabel = info.date;
}

void MapPropertiesPanel::BuildPageSetupTab() {
  auto* page = new WUXArea(GetTabs(), "MAPPropPageSetupA", wuxText, "@MAPPropPageSetupA:Page Setup", wuxEnd);
  auto* setup =
      new WUXArea(page, "MAPPropPaperSetupA", wuxTitle, "@MAPPropPaperSetupA:Page Selection", wuxFrame, 1, wuxEnd);

  auto* orient = new WUXArea(setup, "MAPPropPageSetupOrientA", wuxEnd);
  auto* orientLabel = new WUXLabel(orient, "MAPPropPageSetupOrientL", wuxText, "@@Orientation", wuxEnd);
  orientationRadio = new WUXRadioManager(orient, "MAPPropPageSetupOrientationRM", wuxEnd);
  auto* portrait = new WUXRadioButton(orient, "MAPPropPageSetupPortraitRB", wuxText, "@@Portrait", wuxEnd);
  auto* landscape = new WUXRadioButton(orient, "MAPPropPageSetupLandscapeRB", wuxText, "@@Landscape", wuxEnd);
  // Selection numbers follow the order of adding: portrait gets 0 and landscape 1, which have to
  // equal kPortrait and kLandscape.
  orientationRadio->AddRadioButton(portrait);
  orientationRadio->AddRadioButton(landscape);
  auto* dummy = new WUXLabel(orient, "MAPPropPageSetupDummyL", wuxText, "", wuxEnd);
  portraitImage = PrepareIcon("portrait.ppm");
  landscapeImage = PrepareIcon("landscape.ppm");
  // The pictures are shown both or not at all: if one icon is missing, the other is deleted and
  // both pointers become null. In either layout the empty dummy label fills the first cell of the
  // second row, below the Orientation label.
  if (portraitImage && landscapeImage) {
    portraitPixmap = new WUXPixmap(orient, "MAPPropPageSetupPortraitP", wuxXSize, portraitImage->GetXSize(), wuxYSize,
                                   portraitImage->GetYSize(), wuxEnd);
    landscapePixmap = new WUXPixmap(orient, "MAPPropPageSetupLandscapeP", wuxXSize, landscapeImage->GetXSize(),
                                    wuxYSize, landscapeImage->GetYSize(), wuxEnd);
    portraitPixmap->AddCallback(WUXExposeEvent::Code, ExposeCB, EvLow, this, nullptr);
    landscapePixmap->AddCallback(WUXExposeEvent::Code, ExposeCB, EvLow, this, nullptr);
    PANArrangeColumns(3, {orientLabel, portraitPixmap, portrait, dummy, landscapePixmap, landscape});
  } else {
    delete portraitImage;
    delete landscapeImage;
    portraitImage = landscapeImage = nullptr;
    PANArrangeColumns(2, {orientLabel, portrait, dummy, landscape});
  }

  auto* sizeLabel =
      new WUXLabel(setup, "MAPPropPageSetupPaperSizeL", wuxText, "@MAPPropPageSetupPaperSizeL:Page Size", wuxEnd);
  StringList papers = GetPaperList(kOfferedPapers);
  paperSizeMenu = new WUXOptionMenu(setup, "MAPPropPageSetupPaperSizeOM", wuxStringList, papers, wuxEnd);
  DestroyStringList(papers);

  auto* widthLabel = new WUXLabel(setup, "MAPPropPageSetupPaperWidthL", wuxText, "@@Width", wuxEnd);
  auto* widthArea = new WUXArea(setup, "MAPPropPageSetupPaperWidthA", wuxEnd);
  widthField = new WUXTextField(widthArea, "MAPPropPageSetupPaperWidthTF", wuxWidthInChars, 4, wuxFieldType, 1, wuxMin,
                                0.0, wuxClickInc, 0.1, wuxEnd);
  StringList units = GetPaperUnitsList();
  unitsMenu = new WUXOptionMenu(widthArea, "MAPPropPageSetupPaperUnitsOM", wuxStringList, units, wuxEnd);
  DestroyStringList(units);
  PANArrangeColumns(2, {widthField, unitsMenu});

  auto* heightLabel = new WUXLabel(setup, "MAPPropPageSetupPaperHeightL", wuxText, "@@Height", wuxEnd);
  auto* heightArea = new WUXArea(setup, "MAPPropPageSetupPaperHeightA", wuxEnd);
  heightField = new WUXTextField(heightArea, "MAPPropPageSetupPaperHeightTF", wuxWidthInChars, 4, wuxFieldType, 1,
                                 wuxMin, 0.0, wuxClickInc, 0.1, wuxEnd);
  // The height has no unit menu of its own. This label repeats the choice of the menu and takes
  // its width, so that the two rows line up.
  unitsLabel =
      new WUXLabel(heightArea, "MAPPropPageSetupPaperUnitsL", wuxText, "", wuxXSize, unitsMenu->GetXSize(), wuxEnd);
  PANArrangeColumns(2, {heightField, unitsLabel});
  PANArrangeColumns(2, {orient, new WUXLabel(setup, "MAPPropPageSetupGapL", wuxText, "", wuxEnd), sizeLabel,
                        paperSizeMenu, widthLabel, widthArea, heightLabel, heightArea});

  // The width and height fields are not among these controls. Typing in them recalculates nothing,
  // and the numbers stay until Apply reads them or one of these three controls refills them.
  for (WUXElement* control : {static_cast<WUXElement*>(orientationRadio), static_cast<WUXElement*>(paperSizeMenu),
                              static_cast<WUXElement*>(unitsMenu)})
    control->AddCallback(WUXValueChangedEvent::Code, PageSetupChangedCB, EvImmediate, this, nullptr);
}

void MapPropertiesPanel::BuildDefaultRSTTab() {
  auto* page = new WUXArea(GetTabs(), "MAPPropDefaultRSTA", wuxText, "@MAPPropDefaultRSTA:Default RST", wuxEnd);
  auto* line1 = new WUXLabel(page, "MAPPropDefaultRSTDescLine1", wuxText,
                             "@MAPPropDefaultREPDescLine1:Please select the Representation File that", wuxEnd);
  auto* line2 = new WUXLabel(page, "MAPPropDefaultRSTDescLine2", wuxText,
                             "@MAPPropDefaultREPDescLine2:should be used as the default for the map.", wuxEnd);
  line2->Place(wuxTopAttach, line1);
  defaultRSTList = new WUXList(page, "MAPPropRSTDefaultRSTListLST", wuxHeightInChars, 7, wuxWidthInChars, 40, wuxEnd);
  defaultRSTList->Place(wuxTopAttach, line2);
  auto* browse = new WUXButton(page, "MAPPropRSTDefaultRSTSelectB", wuxText, "@@Browse...", wuxCallbackCode,
                               WUXSelectEvent::Code, wuxCallbackFunction, BrowseCB, wuxCallbackTarget, this, wuxEnd);
  browse->Place(wuxTopAttach, defaultRSTList);
  FillDefaultRSTList();
}

// ------------------------------------------------------------ filling

void MapPropertiesPanel::Update(XOMEvent* event) {
  if (!map || !descriptionField) return;
  // Only a table added to the map or removed from it refills anything here. Other events return
  // without touching the fields, so text the user is still typing is not replaced.
  if (event) {
    const int code = event->GetCode();
    if (code == MAPRSTAddedEvent::Code || code == MAPRSTRemovedEvent::Code) FillDefaultRSTList();
    return;
  }
  fileNameLabel->SetText(map->GetFileText() ? map->GetFileText() : "", 0);
  createDateLabel->SetText(map->GetFileTimeText() ? map->GetFileTimeText() : "", 0);
  descriptionField->SetText(map->GetDescription() ? map->GetDescription() : "", 0);
  UpdatePageSetup(1);
  FillDefaultRSTList();
}

// Both directions start from the size stored in the map, not from the rounded fields, so switching
// orientation or unit back and forth does not pile up rounding. paperWidth and paperHeight are
// kept here in the map's unit and multiplied by unitFactor only for display.
void MapPropertiesPanel::UpdatePageSetup(int fromMap) {
  if (!map || !widthField) return;
  TYRNPaperRect paper{};
  map->GetPaperRect(&paper);
  const double w = paper.width, h = paper.height;
  unitFactor = GetConversionFactor(unitsMenu->GetText());
  if (fromMap) {
    paperWidth = w;
    paperHeight = h;
    // Each row is tried as it stands, then with its sides exchanged. Against a row of 8.5 by 11, a
    // map of 8.5 by 11 is portrait and one of 11 by 8.5 is landscape. Without a match the longer
    // side decides, and a square page counts as landscape.
    const PaperSize_t* match = nullptr;
    int orientation = h > w ? kPortrait : kLandscape;
    for (const PaperSize_t* row = GetPaperListRef(); row->name && std::string(row->name) != "EOL"; ++row) {
      if (SameSize(row->width, w) && SameSize(row->height, h)) {
        match = row;
        orientation = kPortrait;
        break;
      }
      if (SameSize(row->width, h) && SameSize(row->height, w)) {
        match = row;
        orientation = kLandscape;
        break;
      }
    }
    paperSizeMenu->SetText(match ? match->name : kCustom, 0);
    orientationRadio->SetSelection(orientation, 0, 0);
  } else {
    // A row is read as the portrait form, so landscape takes its height as the width: 8.5 by 11
    // becomes 11 wide and 8.5 high. An unknown size, or one without positive sides, goes to the
    // custom branch.
    const PaperSize_t* size = GetPaperSize(paperSizeMenu->GetText());
    const int portrait = orientationRadio->GetSelection() == kPortrait;
    if (size && size->width > 0 && size->height > 0) {
      paperWidth = portrait ? size->width : size->height;
      paperHeight = portrait ? size->height : size->width;
    } else {
      // A custom page keeps the map's sizes, turned to the orientation.
      paperWidth = w;
      paperHeight = h;
      // The sides change places only when the shape disagrees with the orientation: 20 by 10 under
      // portrait becomes 10 by 20, while 10 by 20 stays as it is.
      if ((portrait && h <= w) || (!portrait && h > w)) std::swap(paperWidth, paperHeight);
    }
  }
  widthField->SetText(Fixed2(paperWidth * unitFactor).c_str(), 0);
  heightField->SetText(Fixed2(paperHeight * unitFactor).c_str(), 0);
  unitsLabel->SetText(unitsMenu->GetText(), 0);
}

void MapPropertiesPanel::FillDefaultRSTList() { FillDefaultRSTListWithout(nullptr); }

void MapPropertiesPanel::FillDefaultRSTListWithout(const RSTAbstract* leaving) {
  if (!map || !defaultRSTList) return;
  // The old listeners go before the vector is rebuilt. From here on the vector and the shown texts
  // grow together, both beginning with "None", so a position in the list is also an index into
  // listedStyleTables.
  StopListeningToTables();
  listedStyleTables.push_back(nullptr);
  StringList texts = AddStringToList(nullptr, NLSLookup("@@None"));
  int selected = 0;
  for (int i = 0; i < map->GetRSTCount(); ++i) {
    RSTAbstract* rst = map->GetRST(i);
    // A table that announces its end can still be among the map's tables, so it is passed over by
    // pointer; listing it again would keep a pointer to a dead object.
    if (!rst || rst == leaving || !rst->IsVectorRST() || !rst->IsUserVisible() || rst->IsClassificationRST() ||
        !rst->GetName())
      continue;
    texts = AddStringToList(texts, rst->GetName());
    // The vector's size before the push is the position this table is about to take: the first one
    // accepted gets 1, since "None" holds 0. If the map's default is not listed, "None" stays
    // selected.
    if (rst->GetUniqueId() == map->GetDefaultRSTIndex()) selected = static_cast<int>(listedStyleTables.size());
    listedStyleTables.push_back(rst);
    rst->AddCallback(RSTNameChangedEvent::Code, TableChangedCB, EvNormal, this, nullptr);
    rst->AddCallback(WObjectDestroyEvent::Code, TableGoneCB, EvImmediate, this, nullptr);
  }
  defaultRSTList->SetList(0, wuxStringList, texts, wuxEnd);
  DestroyStringList(texts);
  defaultRSTList->SetSelection(selected, 0, 0);
}

void MapPropertiesPanel::TableChangedCB(XOMEvent* event) { PanelOf(event)->FillDefaultRSTList(); }

void MapPropertiesPanel::TableGoneCB(XOMEvent* event) {
  PanelOf(event)->FillDefaultRSTListWithout(static_cast<RSTAbstract*>(event->GetSource()));
}

void MapPropertiesPanel::PageSetupChangedCB(XOMEvent* event) { PanelOf(event)->UpdatePageSetup(0); }

void MapPropertiesPanel::TabHelpCB(XOMEvent* event) {
  auto* panel = PanelOf(event);
  WUXElement* page = panel->GetTabs() ? panel->GetTabs()->GetSelectedTabElement() : nullptr;
  if (page && panel->GetHelpTopics())
    panel->SetHelpTopic(panel->GetHelpTopics()->Lookup(kPanelName, NLSLookup(page->GetText())).c_str());
}

// ------------------------------------------------------------ Apply

void MapPropertiesPanel::Apply() {
  if (!map || !GetTabs() || !descriptionField) return;
  // The undo step is opened and the map marked before a setter runs, or the change would fall
  // outside the step. Without an undo manager the change is still made.
  if (TYRNUndoManager* undo = TYRNUndoManager::Get()) undo->StartNewUndoStep("@MapProperties:Map Properties", map);
  map->UndoMark();
  switch (GetTabs()->GetSelectedTabIndex()) {
    case 0:
      map->SetDescription(descriptionField->GetText());
      break;
    case 1: {
      // The fields hold the shown unit, and dividing by unitFactor leads back to the map's: with a
      // factor of 25.4, a field of 254.00 sets 10. Empty or unreadable text gives 0, and the map
      // then keeps its page size.
      paperWidth = std::atof(widthField->GetText() ? widthField->GetText() : "");
      paperHeight = std::atof(heightField->GetText() ? heightField->GetText() : "");
      // A page of no size cannot be laid out or drawn.
      if (paperWidth > 0 && paperHeight > 0 && unitFactor > 0)
        map->SetPaperSize(0, 0, paperWidth / unitFactor, paperHeight / unitFactor);
      break;
    }
    case 2: {
      const int i = defaultRSTList->GetSelection();
      const int count = static_cast<int>(listedStyleTables.size());
      // Position 0 is "None" and a negative one means no selection; both store -1. The map gets
      // the table's unique id, not its position, since positions shift when tables come and go.
      map->SetDefaultRST(i > 0 && i < count && listedStyleTables[i] ? listedStyleTables[i]->GetUniqueId() : -1, 1);
      break;
    }
    default:
      break;
  }
  PropertiesPanel::Apply();
}

// ------------------------------------------------------------ browse

void MapPropertiesPanel::BrowseCB(XOMEvent* event) { PanelOf(event)->Browse(); }

void MapPropertiesPanel::Browse() {
  // A file panel that is still there is brought up again instead of a second one being made. Once
  // it closes, FilePanelGoneCB clears the pointer and the next Browse builds a new one.
  if (filePanel) {
    filePanel->Popup();
    return;
  }
  filePanel = new SelectFilePanel(GetWindow(), "@MAPPropBrowseRST:Select ", "RUZedo|File_Selection",
                                  "ZYQ Representation Style Table (.rst) *.rst|All Files (*.*) *.*", nullptr, nullptr,
                                  PANFileMustExist, 0, 0);
  if (!filePanel->GetSelector()) {
    filePanel->DestroyNow();
    filePanel = nullptr;
    return;
  }
  filePanel->AddCallback(PANTerminateEvent::Code, FileChosenCB, EvNormal, this, nullptr);
  filePanel->AddCallback(WUXPopdownEvent::Code, FilePanelGoneCB, EvLow, this, nullptr);
  filePanel->Popup();
}

void MapPropertiesPanel::FileChosenCB(XOMEvent* event) {
  auto* panel = PanelOf(event);
  auto* chooser = static_cast<SelectFilePanel*>(event->GetSource());
  // The name is copied first, so that the path stays valid while the tables are added, whatever
  // the chooser does with its own text.
  if (chooser && chooser->GetChosenFile()) panel->AddStyleTableFile(std::string(chooser->GetChosenFile()).c_str());
}

void MapPropertiesPanel::FilePanelGoneCB(XOMEvent* event) {
  auto* panel = PanelOf(event);
  if (panel->filePanel) {
    panel->filePanel->RemoveCallback(-1, nullptr, EvAny, panel, nullptr);
    panel->filePanel->Destroy();
  }
  panel->filePanel = nullptr;
}

void MapPropertiesPanel::AddStyleTableFile(const char* path) {
  auto* project = map ? dynamic_cast<TYRNProject*>(map->GetParent()) : nullptr;
  FMFileManager* files = project ? project->GetFileManager() : nullptr;
  if (!path || !files) return;
  // A file already open in the project is used under its id. Another is opened for update first
  // and for reading only if that fails, so a write-protected file can still supply its tables.
  int id = files->FindFileIdByName(path);
  if (id < 0) id = files->OpenFile(path, "r+");
  if (id < 0) id = files->OpenFile(path, "r");
  if (id < 0) {
    Tell("FailedOpenD", Filled("@FailedOpen_FLN_:Failed to open file `%s'.", path).c_str());
    return;
  }
  // Adding a table announces itself, and the list refills from that.
  if (map->AddRSTsOfFile(id, 0) < 0)
    Tell("NoRSTInFileD",
         Filled("@NoRSTinFile_FLN_HasBeenAddToProj:No RST in file `%s',\nbut file has been added to project.", path)
             .c_str());
}

// ------------------------------------------------------------ pictures

void MapPropertiesPanel::ExposeCB(XOMEvent* event) { PanelOf(event)->DrawOrientationPictures(); }

void MapPropertiesPanel::DrawOrientationPictures() {
  const std::pair<WUXPixmap*, WUXImage*> pictures[] = {{portraitPixmap, portraitImage},
                                                       {landscapePixmap, landscapeImage}};
  for (const auto& [pixmap, image] : pictures) {
    if (!pixmap || !image) continue;
    WUXDrawContext context(pixmap, wuxEnd);
    context.DrawImage(image, 0, 0, 0, 0, image->GetXSize(), image->GetYSize());
  }
}
