// The canvas's menu bar and popup menu with the sensitivities of their
// entries, the commands they run (copy, paste, delete, break connection,
// rotate, grid, snap, compact and icon looks, help, windows), the list of
// a pipe's cached layers and the keys of the pixmap.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chancheck.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/paths.h"
#include "base/xom/dispatcher.h"
#include "cv/shell/commandpanel.h"
#include "cv/shellbase/scriptrun.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewerpanels.h"
#include "gearkit/compat.h"
#include "gearkit/iconmanager.h"
#include "gearkit/wpref.h"
#include "gearkit/wuutil.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_pipe.h"
#include "model/m_port.h"
#include "model/m_staticmodule.h"
#include "modelgui/mcacheview.h"
#include "modelgui/mcanvas.h"
#include "modelgui/mlibrarian.h"
#include "modelgui/mmodelview.h"
#include "modelgui/modelapp.h"
#include "modelgui/mpreferences.h"
#include "modelgui/mrecentbuffers.h"
#include "modelgui/mrecentfiles.h"
#include "wux/button.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/htmlhelp.h"
#include "wux/image.h"
#include "wux/menu.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxtaboutpanel.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtbutcondefn.h"
#include "wux/yxt/yxtevents.h"

// Builds the canvas's menu bar, popup menu and tool buttons from constant tables and carries out
// what the user picks there. An entry's number from this enum travels as callback data to
// CommandCB and on to RunCommand, which calls the handler and then works out the sensitivities
// again from the model. The widgets of both menus and of the bar share one map by name, entries_,
// so state is set by name and a name that is absent is passed over. Nothing can be built before
// window_ exists. The remaining code lists and views cached pipe layers, handles keys and plays a
// timed slide show.
enum MCanvasCommand {
  kNoCommand,
  kNewCmd,
  kOpenCmd,
  kCloseCmd,
  kSaveCmd,
  kSaveAsCmd,
  kReadWriteCmd,
  kExitCmd,
  kCopyCmd,
  kPasteCmd,
  kBreakCmd,
  kDeleteCmd,
  kClearCacheCmd,
  kDeleteViewersCmd,
  kDeleteMCPsCmd,
  kSelectAllCmd,
  kRotateCmd,
  kListAllBuffersCmd,
  kLibrarianCmd,
  kModelProfileCmd,
  kConsoleCmd,
  kZoomOutCmd,
  kZoomInCmd,
  kOverviewCmd,
  kRefreshCmd,
  kGridCmd,
  kButtonBarCmd,
  kStatusAreaCmd,
  kSnapGridCmd,
  kCompactCmd,
  kIconVisibleCmd,
  kActivateCmd,
  kAbortCmd,
  kMainPreferenceCmd,
  kSavePreferenceCmd,
  kHelpCommandLineCmd,
  kHelpPreferenceCmd,
  kHelpGeneralCmd,
  kDuplicateCmd,
  kOpenMCPCmd,
  kViewCacheCmd,
  kHelpCmd,
  kCommonImportCmd,
  kCommonExportCmd,
  kCommonViewBWCmd,
  kCommonViewRGBCmd,
  kCommonMergeCmd,
  kCommonSplitCmd,
  kCloseCanvasCmd,
  kBrowseCmd,
  kScriptCommandsCmd,
  kAboutCmd
};

// One entry of a menu: a plain item, a check box, a separator, or a
// submenu whose entries follow until its end marker.
struct MCanvasMenuEntry {
  enum Kind { kItem, kCheck, kSeparator, kMenu, kEnd };
  // Decides how AddMenuEntries reads the other fields: a separator or an end marker uses none of
  // them, and a menu head has no use for its command.
  Kind kind;
  // The widget's name and also its key in entries_, so the sensitivity code must spell it exactly
  // as the table does.
  const char* name;
  const char* text;
  // Zero means no mnemonic. Mnemonics and accelerators reach only menu bar items; popup items and
  // check boxes are made without them.
  char mnemonic;
  // Zero means no shortcut; otherwise the letter is bound together with the Control modifier.
  char accelerator;
  int command;
};

namespace {

using E = MCanvasMenuEntry;

// Upper limit on the layers listed in the popup for one pipe. The notice under the list spells the
// number out in its text and name, so both must change with it.
constexpr int kMaxPipeItems = 32;

// The recent files, the debug entries and the closing entry are not in this table; CreateMenuBar
// appends them under FileMI afterwards, which puts them below these rows.
const E kFileMenu[] = {{E::kMenu, "FileMI", "@@File", 'F', 0, 0},
                       {E::kItem, "NewModelMI", "@Modeller-NewModelMI:New Model", 'N', 'N', kNewCmd},
                       {E::kItem, "OpenModelMI", "@OpenModel_LLL:Open Model ...", 'O', 'O', kOpenCmd},
                       {E::kItem, "CloseModelMI", "@Modeller-CloseModelMI:Close Model ...", 'C', 'C', kCloseCmd},
                       {E::kSeparator, "SEPARATOR", nullptr, 0, 0, 0},
                       {E::kItem, "SaveModelMI", "@Modeller-SaveModelMI:Save Model", 'S', 'S', kSaveCmd},
                       {E::kItem, "SaveModelAsMI", "@SaveModelAs_LLL:Save Model As ...", 'A', 0, kSaveAsCmd},
                       {E::kCheck, "ReadWriteCB", "@Modeller-ReadWriteMI:ReadOnly", 0, 0, kReadWriteCmd},
                       {E::kItem, "BrowseMI", "@Modeller-BrowseMI:Utility...", 0, 0, kBrowseCmd},
                       {E::kSeparator, "SEPARATOR", nullptr, 0, 0, 0},
                       {E::kEnd, nullptr, nullptr, 0, 0, 0}};

// CreateMenuBar measures this table and the four after it by looking for the first kEnd, so none
// of them can hold a nested submenu: its end marker would cut the rest of the table off.
const E kEditMenu[] = {
    {E::kMenu, "EditMI", "@@Edit", 'E', 0, 0},
    {E::kSeparator, "SEPARATOR", nullptr, 0, 0, 0},
    {E::kItem, "CopyMI", "@@Copy", 'y', 0, kCopyCmd},
    {E::kItem, "PasteMI", "@@Paste", 'P', 0, kPasteCmd},
    {E::kItem, "BreakConnectionMI", "@Modeller-BreakConnectionMI:Break Connection", 0, 0, kBreakCmd},
    {E::kItem, "DeleteMI", "@@Delete", 'D', 'D', kDeleteCmd},
    {E::kItem, "ClearCacheMI", "@Modeller-ClearCacheMI:Clear All Caches", 0, 0, kClearCacheCmd},
    {E::kItem, "DeleteViewersMI", "@Modeller-DeleteAllViewersMI:Delete All Model Viewers", 0, 0, kDeleteViewersCmd},
    {E::kItem, "DeleteMCPsMI", "@Modeller-DeleteAllMCPsMI:Close All Module Control Panels", 0, 0, kDeleteMCPsCmd},
    {E::kItem, "SelectAllMI", "@SelectAll:Select All", 0, 0, kSelectAllCmd},
    {E::kItem, "RotateMI", "@@Rotate", 0, 0, kRotateCmd},
    {E::kSeparator, "SEPARATOR", nullptr, 0, 0, 0},
    {E::kItem, "ListAllBuffersMI", "@Modeller-ListAllBuffersMI:All Open Models ...", 0, 0, kListAllBuffersCmd},
    {E::kEnd, nullptr, nullptr, 0, 0, 0}};

const E kViewMenu[] = {
    {E::kMenu, "ViewMI", "@@View", 'V', 0, 0},
    {E::kItem, "LibrarianMI", "@Modeller-LibrarianMI:Module Librarian...", 0, 0, kLibrarianCmd},
    {E::kItem, "ModelProfileMI", "@Modeller-ModelProfileMI:Model Profile ...", 0, 0, kModelProfileCmd},
    {E::kItem, "ConsoleMI", "@Modeller-ConsoleMI:Console ...", 0, 0, kConsoleCmd},
    {E::kItem, "ZoomOutMI", "@ZoomOut:Zoom Out", 0, 0, kZoomOutCmd},
    {E::kItem, "ZoomInMI", "@ZoomIn:Zoom In", 0, 0, kZoomInCmd},
    {E::kItem, "OverviewMI", "@@Overview", 0, 0, kOverviewCmd},
    {E::kItem, "RefreshMI", "@@Refresh", 0, 0, kRefreshCmd},
    {E::kCheck, "GridCB", "@@Grid", 0, 0, kGridCmd},
    {E::kCheck, "ButtonBarCB", "@ButtonBar:Button Bar", 0, 0, kButtonBarCmd},
    {E::kCheck, "StatusAreaCB", "@StatusArea:Status Area", 0, 0, kStatusAreaCmd},
    {E::kCheck, "SnapGridCB", "@SnapGrid:Snap Grid", 0, 0, kSnapGridCmd},
    {E::kCheck, "CompactCB", "@CompactMode:Compact Mode", 0, 0, kCompactCmd},
    {E::kCheck, "IconVisibleCB", "@Modeller-IconVisibleCB:Icon's Visible", 0, 0, kIconVisibleCmd},
    {E::kEnd, nullptr, nullptr, 0, 0, 0}};

const E kExecuteMenu[] = {{E::kMenu, "ExecuteMI", "@@Execute", 0, 0, 0},
                          {E::kItem, "ActivateMI", "@@Run", 0, 0, kActivateCmd},
                          {E::kItem, "AbortMI", "@@Abort", 0, 0, kAbortCmd},
                          {E::kEnd, nullptr, nullptr, 0, 0, 0}};

const E kPreferenceMenu[] = {
    {E::kMenu, "PreferenceMI", "@Modeller-PreferenceMI:Preference", 0, 0, 0},
    {E::kItem, "MainPreferenceMI", "@Modeller-CanvasPreferenceMI:Preference...", 0, 0, kMainPreferenceCmd},
    {E::kItem, "SavePreferenceMI", "@Modeller-SavePreferenceMI:Save Preferences", 0, 0, kSavePreferenceCmd},
    {E::kEnd, nullptr, nullptr, 0, 0, 0}};

const E kHelpMenu[] = {
    {E::kMenu, "HelpMI", "@@Help", 'H', 0, 0},
    {E::kItem, "CommandLineMI", "@Modeller-CommandLineBCD:Command Line...", 0, 0, kHelpCommandLineCmd},
    {E::kItem, "PreferenceMI", "@@Preferences...", 0, 0, kHelpPreferenceCmd},
    {E::kItem, "GeneralMI", "@GeneralLLL:General...", 0, 0, kHelpGeneralCmd},
    {E::kSeparator, "SEPARATOR", nullptr, 0, 0, 0},
    {E::kItem, "AboutMI", "@Modeller-AboutMI:About Terravane Modeler...", 'C', 0, kAboutCmd},
    {E::kEnd, nullptr, nullptr, 0, 0, 0}};

// There is no head row here, because the entries hang directly on the popup made beforehand. With
// two end markers inside, the table has to be passed with its full size. ViewPipePI is empty on
// purpose: its items depend on the chosen pipe and are made by CreatePipeContentsPopupMenu.
const E kPopupMenu[] = {
    {E::kItem, "DuplicateModPI", "@@Duplicate", 0, 0, kDuplicateCmd},
    {E::kItem, "OpemMCPPI", "@Modeller-OpenMCPPI:Open MCP(s)", 0, 0, kOpenMCPCmd},
    {E::kItem, "BreakConnectionPI", "@Modeller-BreakConnectionMI:Break Connection", 0, 0, kBreakCmd},
    {E::kItem, "ViewCachePI", "@Modeller-ViewCachePI:View Cache 1,or 3 Layers", 0, 0, kViewCacheCmd},
    {E::kMenu, "ViewPipePI", "@Modeller-ViewPipePI:View Pipe Contents", 0, 0, 0},
    {E::kEnd, nullptr, nullptr, 0, 0, 0},
    {E::kMenu, "CommonModulesPI", "@Modeller-CommonModulesPI:Common Modules", 0, 0, 0},
    {E::kItem, "ImportPI", "@@Import", 0, 0, kCommonImportCmd},
    {E::kItem, "ExportPI", "@@Export", 0, 0, kCommonExportCmd},
    {E::kItem, "ViewBWPI", "@Modeller-ViewBWPI:ViewBW", 0, 0, kCommonViewBWCmd},
    {E::kItem, "ViewRGBPI", "@Modeller-ViewRGBPI:ViewRGB", 0, 0, kCommonViewRGBCmd},
    {E::kItem, "MergePI", "@@Merge", 0, 0, kCommonMergeCmd},
    {E::kItem, "SplitterPI", "@Modeller-SplitterPI:Split", 0, 0, kCommonSplitCmd},
    {E::kEnd, nullptr, nullptr, 0, 0, 0},
    {E::kItem, "SelectAllPI", "@SelectAll:Select All", 0, 0, kSelectAllCmd},
    {E::kItem, "HelpPI", "@@Help", 0, 0, kHelpCmd}};

// The tool buttons, in the bar's order; the last two are made but not
// shown.
struct MCanvasTool {
  const char* name;
  const char* icon;
  // Serves as the button's text as well as its hint, so a button without an icon still says what
  // it does.
  const char* hint;
  int command;
  // Zero keeps the button off the bar, though it is still created and entered in entries_.
  int shown;
};

const MCanvasTool kTools[] = {
    {"NewModelBCD", "cv_newfolder.bmp", "@Modeller-NewModelBCD:New Model ...", kNewCmd, 1},
    {"OpenModelBCD", "cv_openfolder.bmp", "@OpenModel_LLL:Open Model ...", kOpenCmd, 1},
    {"CloseModelBCD", "cv_closefolder.bmp", "@Modeller-CloseModelMI:Close Model ...", kCloseCmd, 1},
    {"SaveModelBCD", "cv_save.bmp", "@Modeller-SaveModelBCD:Save Model ...", kSaveCmd, 1},
    {"CopyBCD", "cv_copy.bmp", "@@Copy", kCopyCmd, 1},
    {"PasteBCD", "cv_paste.bmp", "@@Paste", kPasteCmd, 1},
    {"DeleteBCD", "cv_delete.bmp", "@@Delete", kDeleteCmd, 1},
    {"RotateBCD", "iw_flicker.bmp", "@@Rotate", kRotateCmd, 1},
    {"LibrarianBCD", "cv_library.bmp", "@Modeller-LibrarianMI:Module Librarian...", kLibrarianCmd, 1},
    {"ActivateBCD", "cv_run.bmp", "@Modeller-ActivateBCD:Run Model", kActivateCmd, 1},
    {"AbortBCD", "ve_stop.bmp", "@Modeller-AbortBCD:Abort Model", kAbortCmd, 1},
    {"HelpBCD", "cv_help.bmp", "@@Help", kHelpGeneralCmd, 1},
    {"CloseCanvasBCD", "cv_closefolder.bmp", "@Modeller-CloseCanvasBCD:Close Canvas ...", kCloseCanvasCmd, 0},
    {"SaveModelAsBCD", "cv_save.bmp", "@SaveModelAs_LLL:Save Model As ...", kSaveAsCmd, 0}};

// Tells the module entries from ordinary commands: a non-null result makes AddMenuEntries route
// the entry to HandleAddMergeModuleCB with this name as its data. The names are string literals,
// so the pointer stored in the callback stays valid for the whole run.
const char* CommonModuleName(int command) {
  switch (command) {
    case kCommonImportCmd:
      return "Import";
    case kCommonExportCmd:
      return "Export";
    case kCommonViewBWCmd:
      return "ViewBW";
    case kCommonViewRGBCmd:
      return "ViewRGB";
    case kCommonMergeCmd:
      return "Merge";
    case kCommonSplitCmd:
      return "Split";
    default:
      return nullptr;
  }
}

void ShowHelp(const char* topic) { WUXHelpSetTopic(topic, nullptr); }

// The cache selected for viewing, else the selected pipe.
MPipe* ChosenPipe(MModel* model) {
  if (!model) return nullptr;
  return model->GetSelectedPipe() ? model->GetSelectedPipe() : model->GetHighlightedPipe();
}

}  // namespace

// Returns null for a null or unknown name, which lets state be set before the menus exist or after
// a preference has removed an entry.
WUXElement* MCanvas::FindEntry(const char* name) const {
  if (!name) return nullptr;
  auto entry = entries_.find(name);
  return entry == entries_.end() ? nullptr : entry->second;
}

// Walks the table once with a small stack of parents. For the popup table, ViewPipePI raises depth
// to 1 and its end marker lowers it to 0, CommonModulesPI raises it again for its six modules, and
// SelectAllPI is back on the popup itself. Menu heads get no callback; other entries get one.
void MCanvas::AddMenuEntries(WUXParent* menu, const MCanvasMenuEntry* entries, int count) {
  auto& named = entries_;
  // Slot 0 is the menu passed in and the other three are open submenus, so tables may nest
  // submenus three deep.
  WUXParent* parents[4] = {menu, nullptr, nullptr, nullptr};
  int depth = 0;
  // Popup and bar need different item classes. The comparison works only because CreatePopupMenu
  // stores popup_ before it calls here.
  const bool popup = menu == popup_;
  for (int i = 0; i < count; ++i) {
    const E& e = entries[i];
    WUXParent* parent = parents[depth];
    WUXElement* made = nullptr;
    switch (e.kind) {
      case E::kEnd:
        // An end marker at the outermost level changes nothing, so a surplus one cannot step below
        // slot 0.
        if (depth > 0) --depth;
        continue;
      case E::kSeparator:
        if (popup)
          new WUXPopupItem(parent, "SEPARATOR", wuxEnd);
        else
          new WUXMenuItem(parent, "SEPARATOR", wuxEnd);
        continue;
      case E::kCheck:
        made = new WUXCheckBox(parent, e.name, wuxText, e.text, wuxEnd);
        break;
      case E::kMenu:
      case E::kItem:
        if (popup)
          made = new WUXPopupItem(parent, e.name, wuxText, e.text, wuxEnd);
        else if (e.accelerator)
          made = new WUXMenuItem(parent, e.name, wuxText, e.text, wuxMnemonic, int(e.mnemonic), wuxAccelerator,
                                 int(e.accelerator), wuxAcceleratorModifiers, int(WUXModControl), wuxEnd);
        else if (e.mnemonic)
          made = new WUXMenuItem(parent, e.name, wuxText, e.text, wuxMnemonic, int(e.mnemonic), wuxEnd);
        else
          made = new WUXMenuItem(parent, e.name, wuxText, e.text, wuxEnd);
        break;
    }
    // A later entry with the same name replaces the earlier one in the map. PreferenceMI, for
    // example, is first the head of the Preference menu and then an item under Help, and the map
    // ends with the Help item.
    named[e.name] = made;
    if (e.kind == E::kMenu) {
      if (depth < 3) parents[++depth] = static_cast<WUXParent*>(made);
      continue;
    }
    if (const char* module = CommonModuleName(e.command))
      made->AddCallback(WUXSelectEvent::Code, HandleAddMergeModuleCB, EvNormal, this, const_cast<char*>(module));
    else
      made->AddCallback(WUXSelectEvent::Code, CommandCB, EvNormal, this,
                        reinterpret_cast<void*>(static_cast<intptr_t>(e.command)));
  }
}

// Builds the bar once; later calls return at the first test. The order matters: tables first, then
// the lists that hang on their menus, then removals and additions from the preferences, and only
// then menusPresent_, which lets the state code touch the entries.
void MCanvas::CreateMenuBar() {
  if (!window_ || menusPresent_) return;
  WUXMenuItem::StartMenuChanges(window_);
  AddMenuEntries(window_, kFileMenu, static_cast<int>(sizeof kFileMenu / sizeof *kFileMenu));
  // Looked up straight after the table is built, since the entries added below need the File menu
  // as their parent.
  auto* file = static_cast<WUXParent*>(FindEntry("FileMI"));
  if (!recentFiles_) recentFiles_ = AddRecentFileList(file, app_);
  WUAddDebugMenu(file);
  // The script entry exists only in debug mode. It goes into entries_ by hand because it does not
  // pass through AddMenuEntries.
  if (GetDebugMode() != 0) {
    WUXElement* commands = new WUXMenuItem(file, "CommandMI", wuxText, "VORN Commands...", wuxEnd);
    commands->AddCallback(WUXSelectEvent::Code, CommandCB, EvNormal, this,
                          reinterpret_cast<void*>(intptr_t(kScriptCommandsCmd)));
    entries_[commands->GetName()] = commands;
  }
  // The editor run alone ends the program; inside the workbench it only
  // closes its window.
  const bool alone = app_ && app_->IsStandalone();
  WUXElement* exit = alone ? new WUXMenuItem(file, "ExitMI", wuxText, "@@Exit", wuxMnemonic, int('x'), wuxAccelerator,
                                             int('X'), wuxAcceleratorModifiers, int(WUXModControl), wuxEnd)
                           : new WUXMenuItem(file, "CloseMI", wuxText, "@@Close", wuxMnemonic, int('w'), wuxAccelerator,
                                             int('W'), wuxAcceleratorModifiers, int(WUXModControl), wuxEnd);
  // Both variants send the same command; they differ in name, text and shortcut, and app_->Exit()
  // decides what happens.
  exit->AddCallback(WUXSelectEvent::Code, CommandCB, EvNormal, this, reinterpret_cast<void*>(intptr_t(kExitCmd)));
  entries_[exit->GetName()] = exit;
  for (auto* menu : {kEditMenu, kViewMenu, kExecuteMenu, kPreferenceMenu, kHelpMenu}) {
    // In this loop the tables have decayed to pointers, so sizeof cannot give their length and the
    // end marker is searched for. For kExecuteMenu the search stops at n = 3, and n + 1 = 4 rows
    // are passed, end marker included.
    int n = 0;
    while (menu[n].kind != E::kEnd || n == 0) ++n;
    AddMenuEntries(window_, menu, n + 1);
  }
  // Kept in a member and made once, like the recent files list; its parent is the Edit menu built
  // in the loop above.
  if (!recentBuffers_) recentBuffers_ = AddRecentBufferList(static_cast<WUXParent*>(FindEntry("EditMI")), app_);
  // The preference may be given several times; each value names one entry to take away. This runs
  // before the "menu" preference adds its own entries, so those are not yet there to be found.
  for (const char* value = WPrefFetch("disable-menu"); value; value = WPrefFetchNext("disable-menu", value)) {
    // The entry goes; forget it first so that no state reaches it.
    if (WUXElement* target = FindDisableMenuTarget(window_, value)) {
      auto& named = entries_;
      // Compares widgets and not names, since the preference value need not be the key. Erasing
      // goes through the returned iterator because the erased one is no longer valid.
      for (auto it = named.begin(); it != named.end();) it = it->second == target ? named.erase(it) : std::next(it);
      target->DestroyNow();
    }
  }
  for (const char* value = WPrefFetch("menu"); value; value = WPrefFetchNext("menu", value))
    AddMenubarEntry(window_, value);
  WUXMenuItem::EndMenuChanges();
  // From here on SetMenuBarItems and UpdateMenuBarCB do their work; before this they return at
  // once.
  menusPresent_ = 1;
  // The cast yields null when the entry was removed by a preference, so a missing check box is
  // skipped.
  if (auto* c = dynamic_cast<WUXCheckBox*>(FindEntry("ButtonBarCB"))) c->SetPressed(buttonBarShown_, 0);
  if (auto* c = dynamic_cast<WUXCheckBox*>(FindEntry("StatusAreaCB"))) c->SetPressed(statusShown_, 0);
  // Changes that do not come through RunCommand, such as a new selection, announce themselves with
  // this event and so refresh the entries too.
  AddCallback(MCanvasChangedEvent::Code, UpdateMenuBarCB, EvLow, this, this);
}

void MCanvas::CreatePopupMenu() {
  if (!window_ || popup_) return;
  // Must be stored before AddMenuEntries runs, which recognises the popup by this pointer and
  // would otherwise make menu bar items under it.
  popup_ = new WUXPopupItem(window_, "PopupPI", wuxEnd);
  AddMenuEntries(popup_, kPopupMenu, static_cast<int>(sizeof kPopupMenu / sizeof *kPopupMenu));
  // Kept so that the layer list can be rebuilt under it without another lookup.
  pipeMenu_ = FindEntry("ViewPipePI");
}

// Refills the layer submenu for the pipe chosen now. Without a chosen pipe the old items stay, but
// SetPopupMenuItems makes their submenu insensitive.
void MCanvas::SetPopupMenuState() {
  if (model_ && ChosenPipe(model_) && pipeMenu_) CreatePipeContentsPopupMenu(static_cast<WUXParent*>(pipeMenu_));
}

// Makes the buttons from kTools once. They are entered in entries_ under names ending in BCD,
// apart from the menu's names, so a command's button and menu entry can be switched separately.
void MCanvas::CreateButtonBar() {
  if (!window_ || buttonBar_) return;
  const XOMColor cyan(0, 255, 255);
  const XOMColor background = window_->GetBackground();
  buttonBar_ = new YXTButconBar(window_, "ModellerButtonBarBCB", wuxButtonStyle, 5, wuxXOff, 0, wuxYOff, 0, wuxEnd);
  for (const MCanvasTool& t : kTools) {
    // Without its icon a tool button shows its text.
    WUXImage* icon = PrepareIconRecolored(t.icon, &cyan, &background);
    YXTButconDefn* tool = icon ? new YXTButconDefn(window_, t.name, wuxText, t.hint, wuxHintText, t.hint, YXTResGroup,
                                                   "Modeller", wuxImage, icon, wuxEnd)
                               : new YXTButconDefn(window_, t.name, wuxText, t.hint, wuxHintText, t.hint, YXTResGroup,
                                                   "Modeller", wuxEnd);
    tool->AddCallback(YXTButconSelectEvent::Code, CommandCB, EvNormal, this,
                      reinterpret_cast<void*>(static_cast<intptr_t>(t.command)));
    entries_[t.name] = tool;
    // The unshown tools are left out of the bar here but can still be found by name.
    if (t.shown) buttonBar_->AddButcon(tool, 0);
  }
  int width = 0, height = 0;
  buttonBar_->CalculateNeededSize(&width, &height, nullptr, nullptr, 0, 0);
  // The bar is at least kMinWidth wide, and a computed height of 0 becomes 1, so the widget is
  // never resized to nothing.
  buttonBar_->Resize(std::max(width, int(kMinWidth)), height > 0 ? height : 1);
  buttonBar_->SetVisible(buttonBarShown_);
  // The bar settles its height once it is shown; the canvas then lays out
  // again so that the pixmap starts below it.
  buttonBar_->AddCallback(WUXGeometryEvent::Code, ButtonBarGeometryCB, EvNormal, this, this);
}

// Lays out again only when the drawing area does not already start at the bar's lower edge. With a
// bar 30 high and the area at offset 30 nothing happens, so geometry events that leave the height
// alone cause no further layout.
void MCanvas::ButtonBarGeometryCB(XOMEvent* event) {
  auto* canvas = static_cast<MCanvas*>(event->GetUserData());
  if (canvas->drawingArea_ && canvas->drawingArea_->GetYOff() != canvas->ButtonBarHeight()) canvas->Geometry();
}

// Zero when the bar is missing or hidden, so the drawing area then starts at the top.
int MCanvas::ButtonBarHeight() const { return buttonBar_ && buttonBarShown_ ? buttonBar_->GetYSize() : 0; }

// The canvas arrives as the event's target because each callback was registered with it as the
// target, and the user data holds the command number.
void MCanvas::CommandCB(XOMEvent* event) {
  auto* canvas = static_cast<MCanvas*>(event->GetTarget());
  canvas->RunCommand(static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData())));
}

// The single place where a command number becomes a call. The entries are refreshed after each
// command, which reads members of the canvas, so a handler called from here must not have deleted
// the canvas by the time it returns.
void MCanvas::RunCommand(int command) {
  DebugOver(2, "<MCanvas::RunCommand(%d)>\n", command);
  switch (command) {
    case kNewCmd:
      HandleNewCB();
      break;
    case kOpenCmd:
      FileOpenModel();
      break;
    case kCloseCmd:
      FileCloseModel();
      break;
    case kSaveCmd:
      FileSaveModel(0);
      break;
    case kSaveAsCmd:
      FileSaveModel(1);
      break;
    case kReadWriteCmd:
      HandleReadWriteCB();
      break;
    case kExitCmd:
      if (app_) app_->Exit();
      break;
    case kCopyCmd:
      HandleCopyCB();
      break;
    case kPasteCmd:
      HandlePasteCB();
      break;
    case kBreakCmd:
      HandleBreakConnectionCB();
      break;
    case kDeleteCmd:
      Delete();
      break;
    case kClearCacheCmd:
      HandleClearCacheCB();
      break;
    case kDeleteViewersCmd:
      HandleDestroyModelViewersCB();
      break;
    case kDeleteMCPsCmd:
      HandleDestroyMCPanelsCB();
      break;
    case kSelectAllCmd:
      HandleSelectAllCB();
      break;
    case kRotateCmd:
      HandleRotateCB();
      break;
    case kListAllBuffersCmd:
      HandleListAllBuffersCB();
      break;
    case kLibrarianCmd:
      HandleLibrarianCB();
      break;
    case kModelProfileCmd:
      HandleModelProfileCB();
      break;
    case kConsoleCmd:
      HandleConsolePopup();
      break;
    case kZoomOutCmd:
      ZoomOut();
      break;
    case kZoomInCmd:
      ZoomIn();
      break;
    case kOverviewCmd:
      HandleOverviewCB();
      break;
    case kRefreshCmd:
      HandleRefreshCB();
      break;
    case kGridCmd:
      HandleHideGridCB();
      break;
    case kButtonBarCmd:
      HandleShowButtonBarCB();
      break;
    case kStatusAreaCmd:
      HandleShowStatusAreaCB();
      break;
    case kSnapGridCmd:
      HandleSnapGridCB();
      break;
    case kCompactCmd:
      HandleCompactModeCB();
      break;
    case kIconVisibleCmd:
      HandleIconVisibilityModeCB();
      break;
    case kActivateCmd:
      HandleActivateCB();
      break;
    case kAbortCmd:
      // The abort command is carried out by the step handler.
      HandleStepCB();
      break;
    case kMainPreferenceCmd:
      HandleMainPreferenceCB();
      break;
    case kSavePreferenceCmd:
      HandleSavePreferenceCB();
      break;
    case kHelpCommandLineCmd:
      ShowHelp("MODELLER|command");
      break;
    case kHelpPreferenceCmd:
      ShowHelp("MODELLER|preference");
      break;
    case kHelpGeneralCmd:
      ShowHelp("MODELLER");
      break;
    case kDuplicateCmd:
      DuplicateSelectedModuleCB();
      break;
    case kOpenMCPCmd:
      OpenSelectedMCPCB();
      break;
    case kViewCacheCmd:
      HandleViewCacheCB();
      break;
    case kHelpCmd:
      ModuleHelp();
      break;
    case kCloseCanvasCmd:
      HandleCloseCanvasCB();
      break;
    case kBrowseCmd:
      // The hook may be unset, in which case the entry does nothing.
      if (TYRNViewerPanels().fileUtility) TYRNViewerPanels().fileUtility("FileUtility", ViewerProject(), nullptr);
      break;
    case kScriptCommandsCmd:
      OpenCommandPanel();
      break;
    case kAboutCmd:
      // A new panel each time; it goes with its OK or its close box.
      if (window_)
        new YXTAboutPanel(window_, "MAboutPanel", "Terravane Modeler", nullptr, nullptr, wuxTitle,
                          "@MainControl-AboutPanel: About Terravane Modeler", wuxEnd);
      break;
    // Numbers without a case, kNoCommand and the common modules among them, do nothing but refresh
    // the entries.
    default:
      break;
  }
  SetMenuBar();
}

// ----------------------------------------------------------- sensitivity

void MCanvas::HandleListAllBuffersCB() {
  // Made on first use and kept, so choosing the entry again reopens the same window.
  if (!bufferList_) bufferList_ = new RBLShowList(this, app_);
  bufferList_->OpenWindow();
}

// Sets the flag that counts as running for the menu and button bars, then refreshes just those
// two; the popup's state does not read it.
void MCanvas::SetBatchRunning(int flag) {
  batchRunning_ = flag ? 1 : 0;
  SetMenuBarItems();
  SetButtonBarItems();
}

// Both sides are reduced to true or false before they are compared, so a flag of 2 on a sensitive
// widget is no change. Widgets already in the wanted state are not touched, which matters because
// this runs for many entries after each command.
void MCanvas::SetSensitive(const char* name, int flag) {
  WUXElement* e = FindEntry(name);
  if (e && (e->IsSensitive() != 0) != (flag != 0)) e->SetSensitive(flag ? 1 : 0);
}

void MCanvas::SetPressed(const char* name, int flag) {
  // Casting the null of an unknown name gives null again, so absent entries and entries that are
  // not check boxes are both ignored.
  if (auto* box = dynamic_cast<WUXCheckBox*>(FindEntry(name))) box->SetPressed(flag ? 1 : 0, 0);
}

void MCanvas::UpdateMenuBarCB(XOMEvent* event) {
  auto* canvas = static_cast<MCanvas*>(event->GetUserData());
  if (canvas->menusPresent_) canvas->SetMenuBar();
}

// Without a model there is nothing to derive the state from, and the entries keep what they had.
void MCanvas::SetMenuBar() {
  if (!model_) return;
  SetMenuBarItems();
  SetButtonBarItems();
  SetPopupMenuItems();
}

namespace {

// A snapshot of what the sensitivities depend on, so that the menu bar, the button bar and the
// popup read the same facts in the same way.
struct ModelState {
  int running, writable, selected, modules, pipeChosen, cached, copied, modified, models;
};

// The model must not be null, as the callers make sure. The rest comes from the model and, for the
// copy list and the number of models, from the app.
ModelState StateOf(MModel* m, ModelApp* app) {
  // Zeroing is needed here: cached is only ever set to 1 below, and otherwise it would stay
  // undefined for a model without filled caches.
  ModelState s{};
  s.running = m->IsRunning();
  s.writable = m->GetPermissions() != 0;
  s.selected = m->GetSelectedModuleCount();
  s.modules = m->GetModuleCount();
  s.pipeChosen = m->GetPipeCount() > 0 && ChosenPipe(m) != nullptr;
  for (int i = 0; i < m->GetPipeCount(); ++i)
    if (m->GetPipeAt(i, 0)->GetLayerCount() > 0) s.cached = 1;
  s.copied = app && app->GetNumCopiedModules() > 0;
  s.modified = m->IsModified();
  // Without an app the model counts as the only one, which keeps Close Model insensitive.
  s.models = app ? app->GetModelCount() : 1;
  return s;
}

}  // namespace

void MCanvas::SetMenuBarItems() {
  if (!menusPresent_ || !model_) return;
  const ModelState s = StateOf(model_, app_);
  // R covers a running model, a running canvas and a batch run. W is write permission, and K means
  // that a pipe is selected or highlighted.
  const int R = s.running || running_ || batchRunning_, W = s.writable, K = s.pipeChosen;
  SetSensitive("ClearCacheMI", !R && s.cached);
  // With no modules both counts are 0 and the entry goes insensitive, as it does when all modules
  // are selected.
  SetSensitive("SelectAllMI", s.selected != s.modules);
  // New needs a model that already has a file name; an unnamed one leaves the entry insensitive.
  SetSensitive("NewModelMI", *model_->GetFileName() != 0);
  SetSensitive("CloseModelMI", !R && s.models != 1);
  // A name here that has no entry in the map is ignored by SetSensitive.
  for (const char* always : {"OpenModelMI", "OpenModelFromTexMI", "SaveModelAsMI"}) SetSensitive(always, 1);
  SetSensitive("SaveModelMI", W && s.modified);
  UpdateZoomMenuItemSensitivities();
  SetSensitive("RotateMI", W && s.selected > 0);
  SetSensitive("ActivateMI", !R);
  SetSensitive("AbortMI", R);
  SetSensitive("BreakConnectionMI", !R && W && K);
  // Either selected modules or a chosen pipe will do, matching the two halves of Delete.
  SetSensitive("DeleteMI", !R && W && (s.selected > 0 || K));
  SetSensitive("CopyMI", s.selected > 0);
  SetSensitive("PasteMI", !R && W && s.copied);
  // The box reads ReadOnly, so it is pressed exactly when the model is not writable.
  SetPressed("ReadWriteCB", !W);
  SetPressed("StatusAreaCB", statusShown_);
  SetPressed("GridCB", model_->IsShowGrid());
  SetPressed("SnapGridCB", model_->IsSnapToGrid());
  SetPressed("CompactCB", model_->IsCompactLook());
  SetPressed("IconVisibleCB", model_->IsIconVisible());
  SetPressed("ButtonBarCB", buttonBarShown_);
}

void MCanvas::SetButtonBarItems() {
  // A hidden bar is not kept up to date. Showing it through its menu command is followed by the
  // refresh at the end of RunCommand, which brings it up to date.
  if (!buttonBar_ || !buttonBarShown_ || !model_) return;
  const ModelState s = StateOf(model_, app_);
  const int R = s.running || running_ || batchRunning_, W = s.writable, K = s.pipeChosen;
  SetSensitive("NewModelBCD", *model_->GetFileName() != 0);
  SetSensitive("OpenModelBCD", 1);
  SetSensitive("CloseModelBCD", !R && s.models != 1);
  SetSensitive("SaveModelBCD", W && s.modified);
  SetSensitive("CopyBCD", W && s.selected > 0);
  SetSensitive("PasteBCD", !R && W && s.copied);
  SetSensitive("DeleteBCD", !R && W && (s.selected > 0 || K));
  SetSensitive("RotateBCD", W && s.selected > 0);
  SetSensitive("ActivateBCD", !R);
  SetSensitive("AbortBCD", R);
}

void MCanvas::SetPopupMenuItems() {
  if (!popup_ || !model_) return;
  const ModelState s = StateOf(model_, app_);
  const int R = s.running || running_, W = s.writable;
  SetSensitive("SelectAllPI", s.selected != s.modules);
  SetSensitive("OpemMCPPI", s.selected > 0);
  // The layer list works for a selected or a highlighted pipe, while the cache entry below asks
  // for a highlighted one.
  SetSensitive("ViewPipePI", ChosenPipe(model_) != nullptr);
  SetSensitive("ViewCachePI", model_->GetHighlightedPipe() != nullptr);
  SetSensitive("CommonModulesPI", W && !R);
  SetSensitive("BreakConnectionPI", W && s.pipeChosen && !R);
  // Duplicate and Help act on a single module, so two selected modules disable them just as none
  // does.
  SetSensitive("DuplicateModPI", W && s.selected == 1 && !R);
  SetSensitive("HelpPI", s.selected == 1);
}

void MCanvas::UpdateZoomMenuItemSensitivities() {
  SetSensitive("ZoomInMI", IsZoomInSensitive());
  if (model_) SetSensitive("ZoomOutMI", IsZoomOutSensitive());
}

void MCanvas::HandleTolvStyleCB(XOMEvent* event) {
  auto* canvas = static_cast<MCanvas*>(event->GetUserData());
  canvas->retainPrevious_ = !canvas->retainPrevious_;
}

// --------------------------------------------------------------- commands

void MCanvas::HandleCopyCB() {
  if (!model_ || model_->GetSelectedModuleCount() == 0) return;
  model_->EmptyCopiedModules();
  for (int i = 0; i < model_->GetSelectedModuleCount(); ++i) model_->CopyModule(model_->GetSelectedModuleAt(i));
  if (app_) app_->SetCopyBufferModel(model_);
  if (menusPresent_) SetMenuBar();
}

// Creates a new module for each copied one, in this model and from the model that copied last. The
// old selection is dropped first, so afterwards exactly the pasted modules are selected and can be
// moved together.
void MCanvas::HandlePasteCB() {
  if (!model_ || !app_) return;
  model_->DeselectAll();
  MModel* source = app_->GetCopyBufferModel();
  if (source) {
    // Over a copy: adding to the model that copied must not move the list.
    XOMArray copied;
    for (int i = 0; i < source->GetCopiedModules().GetCount(); ++i) copied.Add(source->GetCopiedModules()[i]);
    for (int i = 0; i < copied.GetCount(); ++i) {
      auto* p = static_cast<MModule*>(copied[i]);
      // The definition is looked up by short name, and a module whose definition cannot be found
      // is left out while the others are still pasted.
      MStaticModule* def = MStaticModule::GetNamedStaticModule(p->GetShortName());
      if (!def) continue;
      auto* m = new MModule(model_->GetNewModuleId(), def, nullptr);
      model_->AddModule(m);
      MModule::Copy(m, p);
      // The place is taken from the copied module and shifted by 5 each way: a centre at (100, 40)
      // gives (105, 45). A second paste starts from the same centre and not from the first paste.
      const MPoint c = p->GetBBox().GetCenter();
      model_->MoveModule(m, MPoint(c.x + 5, c.y + 5));
      // The module's own flag and the model's list of selected modules are separate and must both
      // be set.
      m->SetSelected(1);
      model_->AddSelectedModule(m);
      m->UpdateExecutionState();
      // Looks belong to the whole model, so the new module takes them from the model it lands in
      // and not from its source.
      m->SetCompactLook(model_->IsCompactLook());
      m->SetIconVisible(model_->IsIconVisible());
    }
    copied.Empty();
  }
  if (menusPresent_) SetMenuBar();
  Repaint();
}

// Modules outside the visible area are not taken, so the entry can stay sensitive after it has
// run.
void MCanvas::HandleSelectAllCB() {
  if (!model_) return;
  // The visible area, in model units, as the rubber band takes it.
  model_->SelectModulesInBBox(VisibleArea(), 1);
  SendEvent(new MCanvasChangedEvent(this));
  Repaint();
}

void MCanvas::HandleRefreshCB() { SendEvent(new MRepaintEvent(this)); }

// Flips the model's flag and keeps showGrid_ equal to it. Switching off has to clear the pixmap,
// where the old grid would otherwise remain; switching on can simply draw over what is there.
void MCanvas::HandleHideGridCB() {
  if (!model_) return;
  if (model_->IsShowGrid()) {
    model_->SetShowGrid(0);
    showGrid_ = 0;
    ClearPixmap();
  } else {
    model_->SetShowGrid(1);
    showGrid_ = 1;
  }
  SendEvent(new MCanvasChangedEvent(this));
  Draw(0, 0);
}

// Changes no picture, so it announces the change for the check box and does not repaint.
void MCanvas::HandleSnapGridCB() {
  if (!model_) return;
  model_->SetSnapToGrid(!model_->IsSnapToGrid());
  SendEvent(new MCanvasChangedEvent(this));
}

// The new value comes from the model and is then forced on each module, so modules that had
// drifted apart agree again. HandleIconVisibilityModeCB works the same way.
void MCanvas::HandleCompactModeCB() {
  if (!model_) return;
  const int flag = !model_->IsCompactLook();
  model_->SetCompactLook(flag);
  for (int i = 0; i < model_->GetModuleCount(); ++i) model_->GetModuleAt(i, 0)->SetCompactLook(flag);
  SendEvent(new MCanvasChangedEvent(this));
  Repaint();
}

void MCanvas::HandleIconVisibilityModeCB() {
  if (!model_) return;
  const int flag = !model_->IsIconVisible();
  model_->SetIconVisible(flag);
  for (int i = 0; i < model_->GetModuleCount(); ++i) model_->GetModuleAt(i, 0)->SetIconVisible(flag);
  SendEvent(new MCanvasChangedEvent(this));
  Repaint();
}

// With modules selected it deletes them; without, it empties the cache of the highlighted pipe,
// and only if there is none does it cut the selected pipe. A read-only model is left alone.
void MCanvas::Delete() {
  if (!model_ || !model_->GetPermissions()) return;
  for (int i = 0; i < model_->GetModuleCount(); ++i)
    if (model_->GetModuleAt(i, 0)->GetExecutionState() == MModule::kRunning) return;
  if (model_->GetSelectedModuleCount() == 0) {
    if (MPipe* cache = model_->GetHighlightedPipe()) {
      ClearCache(cache);
      model_->DeselectAll();
    } else if (MPipe* pipe = model_->GetSelectedPipe()) {
      ConnectToPort(nullptr);
      // A pipe goes as a whole only when all its paths are selected. If it leads to three ports
      // and one is selected, just that one is removed and the pipe stays.
      if (pipe->AreAllPathsSelected()) {
        // The model must let go of its selected pipe before the pipe is deleted, or it would keep
        // a pointer to it.
        model_->DeselectPipe();
        model_->DeletePipe(pipe);
      } else {
        pipe->RemoveSelectedPorts();
      }
    }
  } else {
    // The selected modules are gathered first because DeselectAll takes them off the model's own
    // list.
    std::vector<MModule*> going;
    for (int i = 0; i < model_->GetSelectedModuleCount(); ++i) going.push_back(model_->GetSelectedModuleAt(i));
    model_->DeselectAll();
    ConnectToPort(nullptr);
    // This also means that copying and then deleting in one model leaves nothing from it to paste.
    model_->EmptyCopiedModules();
    for (MModule* m : going) {
      // Whatever the canvas still holds for a drag or a resize is dropped before the module goes,
      // so no later mouse event reaches a deleted module.
      HandleArrowPortDisplay(nullptr);
      if (dragOutlines_.size()) dragOutlines_.clear();
      if (resizing_ == m) resizing_ = nullptr;
      // The control panel works on the module, so it is removed while the module still exists.
      if (app_) app_->RemoveModuleControlPanel(m);
      model_->DeleteModule(m);
    }
  }
  Repaint();
}

// Cuts the selected pipe by the same rule as Delete, and then handles the selected port
// separately, so either may be present without the other. Modules and caches are not touched.
void MCanvas::HandleBreakConnectionCB() {
  if (!model_) return;
  if (MPipe* pipe = model_->GetSelectedPipe()) {
    if (pipe->AreAllPathsSelected()) {
      model_->DeselectPipe();
      model_->DeletePipe(pipe);
    } else {
      pipe->RemoveSelectedPorts();
    }
  }
  if (MPort* port = model_->GetSelectedPort()) {
    model_->SetSensitivities(port);
    ConnectToPort(nullptr);
  }
  Repaint();
}

void MCanvas::HandleRotateCB() {
  for (int i = 0; model_ && i < model_->GetSelectedModuleCount(); ++i) model_->GetSelectedModuleAt(i)->Rotate(1);
}

// The null tests sit in the loop condition, so without a model, an app or a selection the loop
// simply does not start.
void MCanvas::OpenSelectedMCPCB() {
  for (int i = 0; model_ && app_ && i < model_->GetSelectedModuleCount(); ++i)
    app_->OpenModuleControlPanel(model_->GetSelectedModuleAt(i));
}

void MCanvas::HandleDestroyMCPanelsCB() {
  if (app_) app_->CloseModuleControlPanels();
}

// Closes the windows of the app's single model and of each model in its list. A model met both
// ways is no trouble, since its window list is already empty the second time.
void MCanvas::HandleDestroyModelViewersCB() {
  if (!app_) return;
  auto destroy = [](MModel* model) {
    if (!model) return;
    // Each window leaves the list as it goes.
    std::vector<XOMEvObject*> windows;
    for (int i = 0; i < model->GetWindows().GetCount(); ++i)
      windows.push_back(static_cast<XOMEvObject*>(model->GetWindows()[i]));
    for (XOMEvObject* w : windows) {
      // Taken off the list before it is destroyed, so the model never lists a dead window. The
      // loop runs over a copy because the list shrinks as it goes.
      model->RemoveWindow(w);
      w->DestroyNow();
    }
  };
  destroy(app_->GetSingleModel());
  for (int i = 0; i < app_->GetModelCount(); ++i) destroy(app_->GetModel(i));
}

void MCanvas::HandleLibrarianCB() {
  if (!app_) return;
  // Install comes before the window is opened, and it runs on each call, so it has to bear being
  // repeated. HandleMainPreferenceCB follows the same pattern.
  ModuleLibrarian::Install(app_);
  app_->OpenLibrarianWindow();
}

void MCanvas::HandleMainPreferenceCB() {
  if (!app_) return;
  MMainPreference::Install(app_);
  app_->OpenMainPreferenceWindow();
}

void MCanvas::HandleModelProfileCB() {
  if (app_) app_->OpenModelProfileWindow();
}

// Help belongs to one module, so it does nothing unless exactly one is selected and that module
// names a topic.
void MCanvas::ModuleHelp() {
  if (!model_ || model_->GetSelectedModuleCount() != 1) return;
  MModule* m = model_->GetSelectedModuleAt(0);
  const char* topic = m->GetHelpFile();
  if (topic && *topic) ShowHelp(topic);
}

void MCanvas::HandleActivateCB() {
  // Made insensitive before the run starts, so that Run cannot be chosen again from the menu while
  // HandleRun is at work. The refresh afterwards sets it from the real state.
  SetSensitive("ActivateMI", 0);
  HandleRun();
  SetMenuBar();
}

// ----------------------------------------------------- pipe contents list

void MCanvas::CreatePipeContentsPopupMenu(WUXParent* parent) {
  for (WUXElement* item : pipeItems_) item->DestroyNow();
  pipeItems_.clear();
  MPipe* pipe = ChosenPipe(model_);
  // Recorded before the early return, null included, so HandleShowLayerCB can tell whether an item
  // still belongs to the current list.
  pipeItemsPipe_ = pipe;
  if (!pipe || !parent || pipe->GetLayerCount() <= 0) return;
  const int count = pipe->GetLayerCount();
  const int n = count < kMaxPipeItems ? count : kMaxPipeItems;
  for (int i = 0; i < n; ++i) {
    FILE* fp = pipe->GetLayerFile(i);
    const int type = pipe->GetLayerType(i);
    const int k = pipe->GetLayerNumber(i);
    // One character longer than a description and filled with zeros, so the text ends properly
    // even when it uses the full size.
    char description[GDB_DESCRIPTION_SIZE + 1] = {};
    // An error raised while reading a layer ends this block instead of the program, and that layer
    // is then left out of the list.
    const int ok = IMPTrapCallHere([&] {
      // Type 2 is read as an image channel and any other type as a segment whose type is in the
      // low 16 bits: 0x10065 & 0xffff gives 0x65.
      if (type == 2) {
        char name[32];
        std::snprintf(name, sizeof name, "Layer[%d]", k);
        CheckChan(fp, name, &k, 1);
        GDBChanDescIO(fp, 0, k, description);
      } else {
        // A missing segment is turned into an error so that it leaves the trap by the same way as
        // a failed read.
        if (!GDBSegCheck(fp, &k, 1, type & 0xffff, "Layer")) IMPError(-1, IMP_ERROR, "no segment");
        GDBSegDescIO(fp, 0, type & 0xffff, k, description);
      }
    });
    if (!ok) continue;
    const char* path = fp ? fp2filename(fp) : "";
    GlobPtr glob(IMPFile2Glob(path ? path : "", IMP_PATH_HOST));
    // The abbreviated path is freed here once the label is written. The glob frees itself, and
    // freeing a null name is harmless.
    char* shortName = glob ? IMPAbbreviatePath(glob.get(), 3, 20) : nullptr;
    char name[16], label[512];
    // The name is the layer's index in the pipe and not its place in the menu. If layer 1 of three
    // cannot be read, the items are called "0" and "2", and the second still opens layer 2.
    std::snprintf(name, sizeof name, "%d", i);
    std::snprintf(label, sizeof label, "%s: [%d] %s", shortName ? shortName : "", k, description);
    std::free(shortName);
    auto* item = new WUXPopupItem(parent, name, wuxText, label, wuxEnd);
    item->AddCallback(WUXSelectEvent::Code, HandleShowLayerCB, EvNormal, this, pipe);
    pipeItems_.push_back(item);
  }
  // For 40 layers the list holds at most 32 items and this line. It has no callback, so choosing
  // it does nothing, but it sits in pipeItems_ and goes with the next rebuild.
  if (count > kMaxPipeItems) {
    pipeItems_.push_back(new WUXPopupItem(parent, "32", wuxText, "...Only First 32 Layers shown.", wuxEnd));
  }
}

// Recovers the layer index from the item's name. The pipe in the user data is compared by address
// before it is used, so an item made for another pipe is ignored.
void MCanvas::HandleShowLayerCB(XOMEvent* event) {
  auto* canvas = static_cast<MCanvas*>(event->GetTarget());
  auto* item = dynamic_cast<WUXElement*>(event->GetSource());
  auto* pipe = static_cast<MPipe*>(event->GetUserData());
  if (!canvas || !item || !canvas->model_ || pipe != canvas->pipeItemsPipe_) return;
  canvas->ViewCache(pipe, std::atoi(item->GetName()));
}

// ------------------------------------------------------------ cache views

void MCanvas::ViewCache(MPipe* pipe, int index) {
  if (model_ && pipe) ViewPipeCache(pipe, index);
}

// Passes -1 where an item of the layer list passes its index, so no particular layer is asked for.
void MCanvas::HandleViewCacheCB() {
  if (MPipe* pipe = ChosenPipe(model_)) ViewCache(pipe, -1);
}

// A negative index takes the file of the first layer. The three channels are then read from that
// one file.
void MCanvas::ViewRasterLayer(MPipe* pipe, int red, int green, int blue, int index) {
  if (!pipe || pipe->GetLayerCount() == 0) return;
  ViewRasterLayer(pipe->GetLayerFile(index < 0 ? 0 : index), pipe, red, green, blue);
}

void MCanvas::ViewRasterLayer(FILE* fp, MPipe* pipe, int red, int green, int blue) {
  if (!fp || !pipe) return;
  // Each channel is checked first; a bad one is told by the check and no
  // viewer opens.
  for (int channel : {red, green, blue}) {
    char name[32];
    std::snprintf(name, sizeof name, "Layer[%d]", channel);
    if (!IMPTrapCallHere([&] { CheckChan(fp, name, &channel, 1); })) return;
  }
  ViewFileRGB(fp, pipe->GetIncomingPort(), red, green, blue);
}

void MCanvas::ViewBitmapLayer(MPipe* pipe, int index) {
  if (pipe) ViewPipeBitmapCache(pipe, index);
}

void MCanvas::ViewVectorLayer(MPipe* pipe, int index) {
  if (pipe) ViewPipeVectorCache(pipe, index);
}

// All of the pipe's layer numbers are checked in the file of the first layer, and an error raised
// by any check returns before a view is opened. Only the low 16 bits of the type go into the
// check, while the full value is passed on.
void MCanvas::ViewSegmentLayer(MPipe* pipe, int index, int type) {
  if (!pipe || pipe->GetLayerCount() == 0) return;
  FILE* fp = pipe->GetLayerFile(0);
  for (int i = 0; i < pipe->GetLayerCount(); ++i) {
    const int k = pipe->GetLayerNumber(i);
    if (!IMPTrapCallHere([&] { GDBSegCheck(fp, &k, 1, type & 0xffff, "Layer"); })) return;
  }
  ViewPortSegmentCache(pipe->GetIncomingPort(), index, type);
}

// A null pipe means all pipes of the model; Delete passes a single one. Only the cached layers go,
// and the pipes stay connected.
void MCanvas::ClearCache(MPipe* pipe) {
  if (!model_) return;
  if (pipe) {
    pipe->ClearLayers();
    return;
  }
  for (int i = 0; i < model_->GetPipeCount(); ++i) model_->GetPipeAt(i, 0)->ClearLayers();
}

void MCanvas::HandleClearCacheCB() {
  ClearCache(nullptr);
  // The highlight marks a cache, and after clearing there is none left to mark.
  if (model_ && model_->GetHighlightedPipe()) model_->DeselectHighlightedPipe();
  Repaint();
}

// ------------------------------------------------------------------- keys

void MCanvas::KeyPressCB(XOMEvent* event) {
  auto* canvas = static_cast<MCanvas*>(event->GetUserData());
  auto* e = dynamic_cast<WUXKeyEvent*>(event);
  if (canvas && e) canvas->HandleKey(e->GetKey(), e->GetModifier());
}

// Works in two passes: the switch acts on the key whatever the modifier, and the second part looks
// only at keys pressed with Alt. A key can therefore take part in both.
void MCanvas::HandleKey(int key, int modifier) {
  SetStatusHint("KeyPressCB");
  switch (key) {
    case 'd':
      DumpState();
      break;
    case WUXKeyDelete:
      Delete();
      break;
    case WUXKeyF1:
      ModuleHelp();
      break;
    case WUXKeyLeft:
      DebugOver(2, "<MCanvas::KeyPressCB(WUXKLeft)>\n");
      break;
    case WUXKeyRight:
      DebugOver(2, "<MCanvas::KeyPressCB(WUXKRight)>\n");
      break;
    case WUXKeyUp:
      DebugOver(2, "<MCanvas::KeyPressCB(WUXKUp)>\n");
      break;
    case WUXKeyDown:
      DebugOver(2, "<MCanvas::KeyPressCB(WUXKDown)>\n");
      break;
    case WUXKeyPageDown:
      DebugOver(2, "<MCanvas::KeyPressCB(WUXKNext)>\n");
      break;
    case WUXKeyPageUp:
      DebugOver(2, "<MCanvas::KeyPressCB(WUXKPrev)>\n");
      break;
    default:
      DebugOver(2, "<MCanvas::KeyPressCB(%d) -- Ignored>\n", key);
      break;
  }
  // The modifier must be exactly Alt. Other keys return here without touching hiddenStep_, so a
  // plain key between two steps does not break the sequence.
  if (modifier != WUXModAlt) {
    DebugOver(2, "<MCanvas::KeyPressCB(eModifier=%d) -- Ignored>\n", modifier);
    return;
  }
  // The hidden sequence: Alt with t, v, m in turn.
  const int letter = key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key;
  if (letter == 't')
    hiddenStep_ = 1;
  else if (letter == 'v' && hiddenStep_ == 1)
    hiddenStep_ = 2;
  else if (letter == 'm' && hiddenStep_ == 2)
    hiddenStep_ = 3;
  // The step counts the letters matched so far and a t always sets it to 1. Typing t, v, t, m
  // gives 1, 2, 1, 1 and starts nothing, while t, v, m gives 1, 2, 3. It returns to 0 so that the
  // next start needs the whole sequence.
  if (hiddenStep_ == 3) {
    hiddenStep_ = 0;
    StartSlideShow();
  }
}

// -------------------------------------------------------------- slide show

namespace {

// Each picture, where it goes, how long it stays, and whether the pixmap
// is cleared before it.
struct Slide {
  const char* image;
  int x, y;
  // The wait after this picture and before the next tick. Zero lets the next picture join this one
  // at once.
  double seconds;
  int clearBefore;
};

// The first two pictures appear together because the first waits 0 seconds; after 1 second the
// third clears both away. The waits add up to 34 seconds.
const Slide kSlides[] = {
    {"m_exp002.jpg", 350, 50, 0, 0}, {"m_exp001.jpg", 397, 397, 1, 0}, {"m_exp003.jpg", 100, 0, 2, 1},
    {"m_exp004.jpg", 75, 185, 3, 0}, {"m_exp005.jpg", 70, 0, 2, 1},    {"m_exp006.jpg", 70, 0, 2, 0},
    {"m_exp007.jpg", 70, 0, 5, 0},   {"m_exp008.jpg", 70, 0, 5, 0},    {"m_exp009.jpg", 70, 0, 4, 0},
    {"m_exp010.jpg", 70, 0, 4, 0},   {"m_exp011.jpg", 70, 0, 3, 0},    {"m_exp012.jpg", 75, 40, 3, 1}};
constexpr int kSlideCount = static_cast<int>(sizeof kSlides / sizeof *kSlides);

// The canvas's own tick, past the model engine's codes.
class MSlideTickEvent : public MPlainEvent<2290> {
 public:
  using MPlainEvent::MPlainEvent;
  const char* GetClassName() const override { return "MSlideTickEvent"; }
  XOMEvent* Duplicate() const override { return new MSlideTickEvent(*this); }
};

}  // namespace

// The show runs on timed events, so that the program keeps answering
// between its pictures.
void MCanvas::StartSlideShow() {
  // slideStep_ is -1 while no show runs and otherwise the index of the next picture, so a second
  // start during a show is ignored.
  if (slideStep_ >= 0 || !window_) return;
  // Remembered by name and put back by the last tick.
  slideBackground_ = backgroundName_;
  SetBackgroundColourName("black");
  Resize(550, 500);
  ClearPixmap();
  slideStep_ = 0;
  // Registered before the first tick is sent, so that tick finds its handler.
  AddCallback(MSlideTickEvent::Code, SlideShowCB, EvNormal, this, this);
  SendEvent(new MSlideTickEvent(this));
}

void MCanvas::SlideShowCB(XOMEvent* event) { static_cast<MCanvas*>(event->GetUserData())->SlideShowStep(); }

// Shows one picture per tick and orders the next tick itself. The tick that finds no picture left
// ends the show, takes the callback off and restores the background.
void MCanvas::SlideShowStep() {
  // A tick that arrives after the show has ended does nothing.
  if (slideStep_ < 0) return;
  if (slideStep_ >= kSlideCount) {
    slideStep_ = -1;
    RemoveCallback(MSlideTickEvent::Code, SlideShowCB, EvAny, this, this);
    ClearPixmap();
    SetBackgroundColourName(slideBackground_.c_str());
    Repaint();
    return;
  }
  // The step moves on before the picture is drawn. The twelfth tick draws index 11 and leaves the
  // step at 12, so the thirteenth takes the closing branch above.
  const Slide& slide = kSlides[slideStep_++];
  if (slide.clearBefore) ClearPixmap();
  // A picture that cannot be loaded is skipped, but its time still passes and the show goes on.
  // The image belongs to this method and is deleted once drawn.
  if (WUXImage* image = PrepareIcon(slide.image)) {
    if (dc_) dc_->DrawImage(image, 0, 0, slide.x, slide.y, image->GetXSize(), image->GetYSize());
    delete image;
  }
  SendDelayedEvent(new MSlideTickEvent(this), slide.seconds);
}
