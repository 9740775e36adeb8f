// The file selection panel: its pieces and their layout, the current
// choice and location, accepting a choice, multiple selection by
// patterns, new folders, and its place behind WUXFileSelector.
#include "wux/yxt/yxtfileselector.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/low/debug.h"
#include "base/low/directory.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/impexit.h"
#include "base/low/nls.h"
#include "base/low/pattern.h"
#include "base/xom/dispatcher.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/fileselector.h"
#include "wux/image.h"
#include "wux/label.h"
#include "wux/pixmap.h"
#include "wux/pixmapbutton.h"
#include "wux/scrollbar.h"
#include "wux/win/winfiledialog.h"
#include "wux/window.h"
#include "wux/yxt/yxtcombobox.h"
#include "wux/yxt/yxtfileviews.h"
#include "wux/yxt/yxthelp.h"
#include "wux/yxt/yxtlayout.h"
#include "wux/yxt/yxttable.h"

namespace {

// Where the next panel starts, whichever panel showed it last.
char* gLastLocation = nullptr;
// Makes sure the exit handler is registered once, however often the location changes.
bool gLastLocationWatched = false;
// One layout at a time, for every panel of the process.
bool gInGeometry = false;

// Takes a std::string, so the text passed in cannot be the very buffer that is freed here.
void SetLastLocation(const std::string& location) {
  if (!gLastLocationWatched) {
    gLastLocationWatched = true;
    IMPAtExit(YXTFileSelector::CleanupDefaults);
  }
  std::free(gLastLocation);
  gLastLocation = _HString(location.c_str());
}

// An empty path counts as missing without asking the disk, so callers can pass an unset fileName.
bool Exists(const std::string& path) {
  struct stat status;
  return !path.empty() && DKStat(path.c_str(), &status) == 1;
}

bool IsFolder(const std::string& path) { return !path.empty() && IMPIsDirectory(path.c_str()); }

// Adds a slash where none ends the path: "/a" becomes "/a/", "/a/" stays, and an empty path
// becomes "/".
std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// "/a" and "/a/" joined with "b" both give "/a/b"; without a folder the name stands alone.
std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// "/a/b.tif" gives "b.tif", and a path ending in a slash gives an empty name.
std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder part with its "/", "" when the path has none.
std::string FolderPart(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The path one folder level up, "" when none is left.
std::string OneLevelUp(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // Trailing slashes are gone by now, so "/a/b/" gives "/a" rather than itself. "/a" gives "/",
  // and a bare "a" gives "".
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Lowers the text but not the word, so the word has to be passed in lower case.
bool ContainsIgnoringCase(const std::string& text, const char* word) {
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find(word) != std::string::npos;
}

YXTFileSelector* PanelOf(XOMEvent* event) { return static_cast<YXTFileSelector*>(event->GetTarget()); }

// The panel is registered as the callback's target, which is how PanelOf finds it again when the
// button is pressed.
WUXButton* MakeButton(WUXParent* parent, const char* name, const char* text, XOMEventCallback callback,
                      YXTFileSelector* panel) {
  auto* button = new WUXButton(parent, name, wuxText, text, wuxEnd);
  button->AddCallback(WUXSelectEvent::Code, callback, EvImmediate, panel, nullptr);
  return button;
}

}  // namespace

// --- construction ------------------------------------------------------------------

YXTFileSelector::YXTFileSelector(WUXParent* parent, const char* panelName, const WUXResList& resources)
    : WUXArea(parent, panelName, wuxFrame, 0, wuxMargin, 0, wuxResizable, 3, wuxEnd) {
  // Build and SetupResources use the registered resource keys, so the registration comes first.
  YXTRegisterResources();
  Build(resources);
}

// Creates the pieces in the order they depend on each other: the table before the views that fill
// it, the type box before SetupResources loads the masks into it, and the action buttons after
// SetupResources has settled their text and the selector type. The start location comes last, when
// the box that shows it exists.
void YXTFileSelector::Build(const WUXResList& resources) {
  const XOMColor white(255, 255, 255);
  topArea = new WUXArea(this, "FileSelTopA", wuxRightStretch, 1, wuxFrame, 0, wuxMargin, 0, wuxResizable, 1, wuxEnd);
  locationLabel = new WUXLabel(topArea, "FileSelLocationL", wuxText, "@FileSelLocationL:Look In", wuxEnd);
  locationBox =
      new YXTComboBox(topArea, "FileSelLocationTF", YXTResAddTypedText, 1, YXTResEditable, 1, wuxResizable, 1, wuxEnd);
  locationBox->AddCallback(WUXValueChangedEvent::Code, LocationChangedCB, EvImmediate, this, nullptr);
  toolsPixmap = new WUXPixmap(topArea, "ToolsP", wuxXSize, 1, wuxYSize, 1, wuxEnd);
  // The tool pictures are drawn for the display's control colour, or for a light grey when there
  // is no display.
  const XOMColor face = GetDisplay() ? GetDisplay()->GetCtrlColor(0) : XOMColor(192, 192, 192);
  struct Tool {
    const char* name;
    YXTFilePicture picture;
    XOMEventCallback callback;
  } tools[] = {{"CDUpB", YXTFilePicture::UpOneLevel, LocationUpCB},
               {"NewDirB", YXTFilePicture::NewFolder, NewDirCB},
               {"HomeDirB", YXTFilePicture::Home, HomeDirCB}};
  // The tools stand edge to edge, each starting where the previous one ends: widths of 24 give
  // offsets 0, 24 and 48.
  int x = 0;
  for (int i = 0; i < 3; ++i) {
    std::unique_ptr<WUXImage> icon(YXTFileSelectorPicture(tools[i].picture, &face));
    toolButtons[i] = new WUXPixmapButton(toolsPixmap, tools[i].name, wuxImage, icon.get(), wuxButtonStyle, 5, wuxXOff,
                                         x, wuxYOff, 0, wuxEnd);
    toolButtons[i]->AddCallback(WUXSelectEvent::Code, tools[i].callback, EvImmediate, this, nullptr);
    x += toolButtons[i]->GetXSize();
  }

  centerArea = new WUXArea(this, "FileSelCenterA", wuxFrame, 1, wuxMargin, 0, wuxResizable, 3, wuxEnd);
  table = new YXTTable(centerArea, "ContentTBL", YXTResRows, 12, YXTResColumns, 3, YXTResCellWidth, 100, wuxResizable,
                       3, wuxRightStretch, 1, wuxBackground, &white, YXTResGridStyle, 8, YXTResOptions, 32, wuxXOff, 0,
                       wuxYOff, 0);
  table->UseNLS(0);
  table->ShowHeadings(1, 0);
  table->SetContainerMode(1);
  table->SetSize(3, 10);
  table->SetDefaultCellValues(wuxBackground, &white, wuxEnd);
  if (WUXPixmap* surface = table->GetPixmap()) {
    surface->AddCallback(WUXButtonPressEvent::Code, FileSelectCB, EvLow, this, nullptr);
    surface->AddCallback(WUXDoubleButtonPressEvent::Code, FileDoubleClickedCB, EvImmediate, this, nullptr);
  }
  views = new YXTFileSelectorViews(topArea, "ViewsA", table);
  views->AddCallback(WUXValueChangedEvent::Code, ViewChangedCB, EvUrgent, this, nullptr);
  views->GetCurrentView()->Activate(table);

  bottomArea = new WUXArea(this, "FileSelBottomA", wuxRightStretch, 1, wuxMargin, 0, wuxResizable, 1, wuxEnd);
  nameLabel = new WUXLabel(bottomArea, "FileNameL", wuxText, "@@Name", wuxEnd);
  nameField = new WUXTextField(bottomArea, "FileNameTF", wuxResizable, 1, wuxRightStretch, 1, wuxEnd);
  nameField->AddCallback(WUXValueChangedEvent::Code, FilenameFilterChangedCB, EvImmediate, this, nullptr);
  nameField->AddCallback(WUXSelectEvent::Code, FilenameFilterChangedCB, EvImmediate, this, nullptr);
  typeLabel = new WUXLabel(bottomArea, "FileTypeL", wuxText, "@TypeL:Type:", wuxEnd);
  typeBox =
      new YXTFilterComboBox(bottomArea, "FileTypeCB", wuxResizable, 1, wuxRightStretch, 1, YXTResEditable, 0, wuxEnd);
  typeBox->AddCallback(WUXValueChangedEvent::Code, FileMaskChangedCB, EvImmediate, this, nullptr);

  // The panel follows its parent's size: a geometry event there runs ChangeGeometry, which takes
  // over the parent's client area.
  if (WUXParent* p = GetParent()) p->AddCallback(WUXGeometryEvent::Code, GeometryCB, EvLow, this, nullptr);
  // Has to stand between the type box, which it fills, and the buttons below, which read
  // buttonText, selectorType and showDirectories.
  SetupResources(resources);

  buttonArea = new WUXArea(this, "ButtonA", wuxFrame, 0, wuxMargin, 0, wuxResizable, 3, wuxEnd);
  MakeButton(buttonArea, "SelectB", buttonText.c_str(), SelectCB, this);
  // The two extra choosers appear for selector type 2 or when folders are to be shown.
  if (selectorType == 2 || showDirectories) {
    MakeButton(buttonArea, "ChooseDirB", "@ChooseDirDots:Choose Directory ...", ChooseDirCB, this);
    MakeButton(buttonArea, "ChooseOtherB", "@ChooseOtherDots:Choose Other ...", ChooseOtherCB, this);
  }
  MakeButton(buttonArea, "CancelB", "@@Cancel", CancelCB, this);
  // The class default topic is the empty text, which counts as set.
  MakeButton(buttonArea, "HelpB", "@@Help", HelpCB, this);

  // A name that is already set decides the start; otherwise the place where the last panel stood
  // is used, and the working directory if there was none. In every case gLastLocation is set
  // before the line after this reads it.
  if (!fileName.empty())
    SetLastLocation(fileName);
  else if (!gLastLocation)
    SetLastLocation(WithSlash(IMPGetCWD()));
  fileName = gLastLocation;
  // Reduces fileName to an existing folder and shows that in the location box. The table stays
  // unfilled as long as the panel is not realized, since UpdateTable returns early then.
  UpdateLocation(nullptr);
  table->Change(YXTResHighlightPainter, views->GetCurrentView()->GetHighlightPainter(), wuxEnd);
  // Popping up runs the layout again, and its closing UpdateTable(1) reads the folder afresh.
  if (WUXParent* p = GetParent()) p->AddCallback(WUXPopupEvent::Code, GeometryCB, EvNormal, this, nullptr);
}

// Needs typeBox to exist, as it is filled here without a test. Keys that are missing from the
// resources take the defaults written in the calls.
void YXTFileSelector::SetupResources(const WUXResList& resources) {
  WUXArea::SetResources(resources);
  margin = xOrigin = yOrigin = 0;
  selectorType = resources.GetInt(wuxFileSelectorType, 0);
  // Any type outside 0 to 3 is treated as 0, the open selector.
  if (selectorType < 0 || selectorType > 3) selectorType = 0;
  buttonText = NLSLookup(static_cast<const char*>(resources.GetPtr(YXTResButtonText, const_cast<char*>("@@Open"))));
  if (resources.Exist(YXTResTitle)) {
    title = NLSLookup(static_cast<const char*>(resources.GetPtr(YXTResTitle, const_cast<char*>(""))));
  } else if (selectorType == 1) {
    title = NLSLookup("@YXT-FileSel-SaveFileTitle:Save File Selector");
    buttonText = NLSLookup("@@Save");
  } else if (selectorType == 0) {
    title = NLSLookup("@YXT-FileSel-OpenFileTitle:Open File Selector");
    buttonText = NLSLookup("@@Open");
  }
  fileMask = static_cast<const char*>(
      resources.GetPtr(wuxFileMask, const_cast<char*>("@AllFilesStarDotStar:All Files (*.*) *.*")));
  // The mask is looked up before it is split into the type box's choices, so those appear
  // translated; the first one is then selected.
  fileMask = NLSLookup(fileMask.c_str());
  typeBox->SetList(0, wuxTokenString, fileMask.c_str(), wuxEnd);
  typeBox->SetSelection(0, 0, 0);
  helpTopic = NLSLookup(static_cast<const char*>(resources.GetPtr(YXTResHelpTopic, const_cast<char*>(""))));
  style = resources.GetInt(wuxFileSelectorStyle, 0) == 1 ? 1 : 0;
  showDirectories = resources.GetInt(wuxShowDir, 0);
  selectorOption = resources.GetInt(wuxFileSelectorOption, 0);
}

YXTFileSelector::~YXTFileSelector() {
  if (newDirWindow) {
    WUXWindow* window = newDirWindow;
    // Cleared before the window goes, so that a CancelNewDirCB set off by the closing finds no
    // window and returns instead of destroying it a second time.
    newDirWindow = nullptr;
    window->DestroyNow();
  }
  if (views) views->DestroyNow();
  views = nullptr;
  DebugOver(1, "<Destroy %s>\n", name);
}

const char* YXTFileSelector::GetLastLocation() { return gLastLocation; }

// Registered to run at exit. The pointer is reset as well, so a panel built afterwards starts from
// the working directory rather than from freed text.
void YXTFileSelector::CleanupDefaults() {
  std::free(gLastLocation);
  gLastLocation = nullptr;
}

// Null until the button area exists, for an unknown name, and for an element that is no button.
WUXButton* YXTFileSelector::GetActionButton(const char* buttonName) const {
  return buttonArea ? dynamic_cast<WUXButton*>(buttonArea->FindElement(buttonName)) : nullptr;
}

// --- names and locations -----------------------------------------------------------

std::string YXTFileSelector::GetLocation() const {
  // The text of the location box is the current location; there is no separate member for it. An
  // empty box means the working directory.
  const char* shown = locationBox ? locationBox->GetText() : nullptr;
  return shown && *shown ? std::string(shown) : WithSlash(IMPGetCWD());
}

// A text with a slash anywhere is taken as it stands, even a relative "sub/a.tif"; a bare name is
// put under the current location. The caller owns the result, and null stays null.
char* YXTFileSelector::GetFullName(const char* given) const {
  if (!given) return nullptr;
  const std::string text = given;
  if (text.find('/') != std::string::npos) return _HString(text.c_str());
  return _HString(Join(GetLocation(), text).c_str());
}

// Asks the disk on every call, so the answer follows files that appear or vanish while the panel
// is open.
int YXTFileSelector::GetFileType() const {
  if (!Exists(fileName)) return YXTFileDoesNotExist;
  return IsFolder(fileName) ? YXTFileIsDirectory : YXTFileIsFile;
}

int YXTFileSelector::GetEntryIndex(const char* entryName) const { return entries.GetIndexByName(entryName); }

// Looks for a dot in the last part alone: "/a.b/scan" wants an extension, "scan.tif" does not, and
// a folder never does.
bool YXTFileSelector::TypedExtensionWanted(const std::string& full) const {
  return !IsFolder(full) && BaseName(full).find('.') == std::string::npos;
}

// Two steps: the text is set in the element, and the native field is refreshed just when it has
// been realized.
void YXTFileSelector::ShowInNameField(const char* text) {
  if (nameField) nameField->_SetText(text ? text : "", 0);
  if (nameField && nameField->IsRealized()) nameField->NTVSetText();
}

// The common way to a single name. It completes the name with folder and extension, stores it in
// fileName and as the panel's text, and shows a fitting form in the name field. updateLocation
// also moves the listing there, and notify sends ValueChanged. Null changes nothing.
void YXTFileSelector::SetFileName(const char* given, int updateLocation, int notify) {
  if (!given) return;
  // An empty text is a request to clear: the name, the panel's text, the typed filter and the
  // field all go.
  if (!*given) {
    fileName.clear();
    _SetText("", 0);
    nameFilter.clear();
    ShowInNameField("");
    if (updateLocation) UpdateLocation(nullptr);
    if (notify) SendEvent(new WUXValueChangedEvent);
    return;
  }
  HeapText full(GetFullName(given));
  if (!full) return;
  std::string chosen = full.get();
  if (TypedExtensionWanted(chosen)) {
    // A name typed without extension takes the chosen type's own.
    const char* pattern = typeBox ? typeBox->GetText() : nullptr;
    // The chosen pattern leads to a format, whose short name becomes the extension once its
    // padding blanks are cut and it is lowered: "ABC  " gives ".abc". An unknown format leaves the
    // name as typed.
    const int format = pattern && *pattern ? GDBFilename2Format(pattern) : -1;
    const GDBInfo_s* info = format >= 0 ? GDBGetFormatInfo(format) : nullptr;
    if (info && info->ShortName[0]) {
      std::string code = info->ShortName;
      while (!code.empty() && code.back() == ' ') code.pop_back();
      for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (!code.empty()) chosen += "." + code;
    }
  }
  fileName = chosen;
  _SetText(fileName.c_str(), 0);
  // With multiple selection the file list is kept in step, holding this one name.
  if (style == 1) files.reset(AddStringToList(nullptr, fileName.c_str()));
  if (IsFolder(fileName)) {
    // For a folder the field normally keeps showing the filter, so moving about does not lose it.
    // The folder's own text appears when folders can be chosen and the location stays put.
    const bool filter = (selectorType != 2 && !showDirectories) || updateLocation;
    ShowInNameField(filter ? nameFilter.c_str() : given);
  } else {
    ShowInNameField(BaseName(fileName).c_str());
  }
  // Comes after fileName is stored, since the listing and the remembered location are renewed from
  // here.
  if (updateLocation) UpdateLocation(fileName.c_str());
  if (notify) SendEvent(new WUXValueChangedEvent);
}

// Works for multiple selection alone. Several names live in files, and fileName is emptied so that
// no single name seems chosen. Names a.tif and b.tif appear in the field as "a.tif" "b.tif", each
// in its quotes and without its folder.
void YXTFileSelector::SetFileNames(char** names, int updateLocation, int notify) {
  if (style != 1) return;
  if (names && names[0]) {
    StringList list = nullptr;
    std::string shown;
    for (char** n = names; *n; ++n) {
      HeapText full(GetFullName(*n));
      list = AddStringToList(list, full.get());
      shown += (n == names ? "\"" : " \"") + BaseName(*n) + "\"";
    }
    files.reset(list);
    fileName.clear();
    _SetText("", 0);
    ShowInNameField(shown.c_str());
  } else {
    // Null or an empty list clears the choice and puts fileName on the working directory.
    files.reset();
    ShowInNameField("");
    fileName = WithSlash(IMPGetCWD());
  }
  if (updateLocation) UpdateLocation(nullptr);
  if (notify) SendEvent(new WUXValueChangedEvent);
}

// The caller gets its own copy to free, or null when no files are set.
StringList YXTFileSelector::GetFiles() const { return files ? DuplicateStringList(files.get()) : nullptr; }

// The copy is made before reset drops the old list, so the panel's own list may be passed in.
void YXTFileSelector::SetFiles(char** list) { files.reset(list ? DuplicateStringList(list) : nullptr); }

// Null counts as an empty mask. The type box returns to its first choice, and the folder is read
// again since other files may match.
void YXTFileSelector::SetFileMask(const char* mask) {
  fileMask = mask ? mask : "";
  if (typeBox) {
    typeBox->SetList(0, wuxTokenString, fileMask.c_str(), wuxEnd);
    typeBox->SetSelection(0, 0, 0);
  }
  UpdateTable(1);
}

// Moves the location box to the nearest existing folder of the path, remembers it for the next
// panel and lists it. A null path means fileName, or the present location when that is empty.
void YXTFileSelector::UpdateLocation(const char* path) {
  // Setting the box's text below can raise ValueChanged, whose callback leads back here. The flag
  // stops that round, and it has to be cleared on every way out.
  if (updatingLocation) return;
  updatingLocation = 1;
  if (table) table->RemoveHighlight(-32768, -32768, 0, 0, 0);
  std::string full;
  if (path) {
    HeapText made(GetFullName(path));
    full = made ? made.get() : "";
  } else {
    full = !fileName.empty() ? fileName : GetLocation();
  }
  bool placed = false;
  // Climbs until a folder exists. For "/data/new/scan.tif" with just "/data" present, the path and
  // "/data/new/" fail, then "/data/new" is tried and its folder part "/data/" is shown.
  for (std::string at = full; !at.empty(); at = OneLevelUp(at)) {
    if (IsFolder(at)) {
      locationBox->SetText(WithSlash(at).c_str(), at == full ? 1 : 0);
      placed = true;
      break;
    }
    const std::string folder = FolderPart(at);
    if (!folder.empty() && IsFolder(folder)) {
      locationBox->SetText(folder.c_str(), 0);
      placed = true;
      break;
    }
  }
  // Reached without a place when no part of the path exists, as with a relative name; the box
  // keeps its old text.
  if (!placed && GetDisplay()) GetDisplay()->Beep(100);
  SetLastLocation(GetLocation());
  if (table) {
    // The old cells are emptied and the view is scrolled to its start, so nothing of the previous
    // folder remains if the new one has fewer entries.
    table->ClearCell(0, 0, table->GetColumns(), table->GetRows());
    table->RemoveHighlight(-32768, -32768, 0, 0, 0);
    table->SetStartingCell(0, 0);
  }
  UpdateTable(1);
  updatingLocation = 0;
}

// "/a/b/" leads to "/a/". The root leads to itself, and a relative location with nothing above it
// also goes to "/".
void YXTFileSelector::LocationUp() {
  const std::string up = OneLevelUp(GetLocation());
  SetFileName(up.empty() || up == "/" ? "/" : WithSlash(up).c_str(), 1, 0);
}

// Treats the field's text in two ways. With "*" or "?" it narrows the listing; without them it is
// a name, which is selected right away if it exists. A name not found is merely kept as the
// filter.
void YXTFileSelector::SetFilenameFilter(const char* text) {
  if (!text) return;
  nameFilter = text;
  if (table) table->RemoveHighlight(-32768, -32768, 0, 0, 0);
  // The earlier picks go, because ProcessFileFilter prefers them over a typed text.
  entries.FlushSelection();
  if (std::strpbrk(text, "*?")) {
    UpdateTable(1);
    return;
  }
  HeapText full(GetFullName(text));
  if (*text && full && Exists(full.get())) SelectFile(text, 1);
}

// --- listing -----------------------------------------------------------------------

void YXTFileSelector::UpdateListOfFiles() {
  // Without a realized panel there is nothing to show, so the disk is not read.
  if (!IsRealized()) return;
  std::string location = GetLocation();
  // A box text that names no folder is replaced for this reading by the working directory; the box
  // itself is not changed.
  if (!IsFolder(location)) location = WithSlash(IMPGetCWD());
  entries.FlushEntries();
  // A typed filter takes precedence over the chosen file type, which counts again once the filter
  // is empty.
  const std::vector<std::string> patterns = YXTSplitPatterns(!nameFilter.empty() ? nameFilter.c_str()
                                                             : typeBox           ? typeBox->GetText()
                                                                                 : "");
  // Type 3 lists the entries that are not regular files.
  const std::vector<YXTFileEntry> listed = YXTListFolder(location.c_str(), patterns, selectorType == 3);
  if (!listed.empty()) entries.AddEntries(listed.data(), static_cast<int>(listed.size()));
}

void YXTFileSelector::DestroyFileList() { entries.FlushEntries(); }

// With reread the folder is read from disk; without it the entries in memory are drawn again,
// which is enough after a change of view.
void YXTFileSelector::UpdateTable(int reread) {
  if (!IsRealized() || !table) return;
  if (WUXScrollBar* bar = table->GetHorizontalScrollBar()) bar->SetVisible(0);
  if (WUXScrollBar* bar = table->GetVerticalScrollBar()) bar->SetVisible(0);
  if (reread) UpdateListOfFiles();
  const std::string location = GetLocation();
  views->GetCurrentView()->FillTable(table, &entries, location.c_str(), -1, -1, -1, -1);
}

// --- accepting -----------------------------------------------------------------------

void YXTFileSelector::Accept() {
  // The flag is set before the events, so listeners see it. Select precedes Popdown because a
  // listener may drop its selector on Popdown, as YXTFileSel does, and must have read the name by
  // then.
  WUXFileSelector::SetUsedOther(0);
  SendEvent(new WUXSelectEvent);
  SendEvent(new WUXPopdownEvent);
}

void YXTFileSelector::NoSelection(const char* button) {
  // Without a display the notice is dropped silently.
  if (WUXDisplay* d = GetDisplay())
    d->PopupDialog(YXTDialogInformation, "@FileSelect-NoFileT:No selection to process",
                   "@FileSelect-NoFileMsg:Please select a file and try again", button, 1);
}

// Decides what pressing the select button means. Existing files are accepted except by type 2,
// which wants folders. Type 1 also accepts a new name. Otherwise multiple selection tries the
// picks or patterns, and single selection passes on a name that does not exist.
void YXTFileSelector::SelectFile(const char* given, int notify) {
  if (!given) return;
  WUXFileSelector::SetUsedDirectory(0);
  // An empty text keeps a name that is already set; it is passed on just when there is none.
  if (*given || fileName.empty()) SetFileName(given, 0, notify);
  const char* text = GetText();
  const bool named = text && *text;
  if ((named && Exists(fileName)) || selectorType == 1) {
    // A folder is opened first. Types 1 and 2 then accept it as the answer, while the others try
    // the text as a file filter within it.
    if (IsFolder(fileName)) {
      UpdateLocation(nullptr);
      if (selectorType == 2 || selectorType == 1) {
        _SetText(given, 0);
        Accept();
      } else {
        ProcessFileFilter(given);
      }
    } else if (Exists(fileName)) {
      if (selectorType != 2) Accept();
    } else if (selectorType == 1 && named) {
      Accept();
    }
    return;
  }
  if (style == 1) {
    // Nothing picked and no pattern matched, so the user is told and the panel stays open.
    if (!ProcessFileFilter(nameField ? nameField->GetText() : "")) NoSelection("@@OK");
  } else if (named && !Exists(fileName)) {
    Accept();
  }
}

// Answers with a folder even when the field names a file. Without a usable name the filter is
// tried, and if that yields nothing the user is told; a new name is let through for type 1.
void YXTFileSelector::SelectDir(const char* given) {
  SetFileName(given, 0, 0);
  const char* text = GetText();
  if (!text || !*text || (!Exists(fileName) && selectorType != 1)) {
    if (!ProcessFileFilter(nameField ? nameField->GetText() : "")) {
      NoSelection("@@Ok");
      return;
    }
  }
  // A chosen file stands for the folder it is listed in: "x.tif" with location "/a/" gives "/a/".
  if (Exists(fileName) && !IsFolder(fileName)) {
    fileName = GetLocation();
    _SetText(fileName.c_str(), 0);
  } else if (IsFolder(fileName)) {
    UpdateLocation(nullptr);
    _SetText(fileName.c_str(), 0);
  }
  // Both flags are set before the events are sent, so that a listener can tell a chosen folder
  // from a chosen file.
  WUXFileSelector::SetUsedOther(0);
  WUXFileSelector::SetUsedDirectory(1);
  SendEvent(new WUXValueChangedEvent);
  SendEvent(new WUXSelectEvent);
  SendEvent(new WUXPopdownEvent);
}

// Collects the listed files that were picked or that match the typed patterns and accepts them. It
// returns 1 once they are accepted, and 0 for single selection, an empty listing, no patterns or
// no match.
int YXTFileSelector::ProcessFileFilter(const char* text) {
  if (style != 1 || entries.GetCount() == 0) return 0;
  std::vector<std::string> patterns;
  const bool picked = entries.GetSelectionCount() > 0;
  if (picked) {
    const std::vector<YXTFileEntry>& chosen = entries.GetSelection();
    // The order of the picks does not matter here: the result follows the listing, which the loop
    // below walks from the top.
    for (auto s = chosen.rbegin(); s != chosen.rend(); ++s) patterns.push_back(s->name);
  } else {
    patterns = YXTSplitPatterns(!nameFilter.empty() ? nameFilter.c_str() : text);
  }
  if (patterns.empty()) return 0;
  const std::string location = GetLocation();
  StringList found = nullptr;
  for (int i = 0; i < entries.GetCount(); ++i) {
    const YXTFileEntry* e = entries.GetEntry(i);
    // Folders never enter the result, even when they are among the picks.
    if (e->kind != YXTEntryFile) continue;
    // Picked names are names, not patterns: "[a]*.tif" means itself.
    const bool match = std::any_of(patterns.begin(), patterns.end(), [&](const std::string& p) {
      return picked ? p == e->name : IMPRegex(p.c_str(), e->name.c_str(), 0) != 0;
    });
    if (match) found = AddStringToList(found, Join(location, e->name).c_str());
  }
  if (!found) return 0;
  // The panel takes over the list before Accept, since listeners ask for the files when Select
  // arrives.
  files.reset(found);
  Accept();
  return 1;
}

// --- layout --------------------------------------------------------------------------

void YXTFileSelector::ChangeGeometry() {
  // The resizing below can raise further geometry events that lead back here. The flag ends such a
  // round and has to be cleared before leaving, or no panel of the process would be laid out
  // again.
  if (gInGeometry) return;
  gInGeometry = true;
  DebugOver(1, "YXTFileSelector:ChangeGeometry() %d %d\n", GetXSize(), GetYSize());
  WUXArea::ChangeGeometry();
  if (WUXParent* p = GetParent()) Resize(p->GetClientXSize(), p->GetClientYSize());
  // Geometry events still waiting for this panel are dropped, as the layout that follows already
  // uses the parent's present size.
  DestroyMatchingEvents(EvAny, WUXGeometryEvent::Code, GetParent(), this, GeometryCB, nullptr);
  RepositionElements();
  gInGeometry = false;
}

void YXTFileSelector::RepositionElements() {
  // Everything is placed from top to bottom: top row, listing, name and type rows, buttons, with
  // this gap between them. The heights of the fixed rows are found first, since the listing gets
  // what they leave.
  const int s = GetDisplay() ? GetDisplay()->GetIndent() : 3;
  const int w = GetClientXSize(), h = GetClientYSize();
  // Top row: label, location box, tools and views side by side.
  const int boxHeight = std::max(locationBox->GetYSize(), 22);
  const int toolsWidth = toolButtons[0]->GetXSize() + toolButtons[1]->GetXSize() + toolButtons[2]->GetXSize();
  const int toolsHeight = std::max(boxHeight, toolButtons[0]->GetYSize());
  const int topHeight = std::max(toolsHeight, views->GetYSize());
  YXTPutAt(topArea, 0, 0, w, topHeight);
  YXTPutAt(locationLabel, 0, (topHeight - locationLabel->GetYSize()) / 2, locationLabel->GetXSize(),
           locationLabel->GetYSize());
  const int boxX = locationLabel->GetXSize() + s;
  // The box takes the rest of the row, at least 20. With a client width of 600, views 80, gap 3,
  // tools 72 and boxX 53 it gets 392; the tools then start at 445 and the views at 517.
  const int boxWidth = std::max(20, topArea->GetClientXSize() - views->GetXSize() - s - toolsWidth - boxX);
  YXTPutAt(locationBox, boxX, (topHeight - boxHeight) / 2, boxWidth, boxHeight);
  YXTPutAt(toolsPixmap, boxX + boxWidth, 0, toolsWidth, topHeight);
  YXTPutAt(views, boxX + boxWidth + toolsWidth, 0, views->GetXSize(), views->GetYSize());

  // Bottom: the name and type rows of a two-column grid.
  const int labelWidth = std::max(nameLabel->GetXSize(), typeLabel->GetXSize());
  const int rowHeight = std::max({nameField->GetYSize(), typeBox->GetYSize(), 20});
  // Two rows with a gap between them: rows of 22 and a gap of 3 make 47.
  const int bottomHeight = 2 * rowHeight + s;
  const int fieldWidth = std::max(20, w - labelWidth - s);
  YXTPutAt(nameLabel, 0, (rowHeight - nameLabel->GetYSize()) / 2, nameLabel->GetXSize(), nameLabel->GetYSize());
  YXTPutAt(nameField, labelWidth + s, 0, fieldWidth, rowHeight);
  YXTPutAt(typeLabel, 0, rowHeight + s + (rowHeight - typeLabel->GetYSize()) / 2, typeLabel->GetXSize(),
           typeLabel->GetYSize());
  YXTPutAt(typeBox, labelWidth + s, rowHeight + s, fieldWidth, rowHeight);

  // The action buttons spread over one row.
  const WUXArray& buttons = buttonArea->GetChildren();
  int total = 0, buttonHeight = 0;
  for (int i = 0; i < buttons.GetCount(); ++i) {
    total += buttons[i]->GetXSize();
    buttonHeight = std::max(buttonHeight, buttons[i]->GetYSize());
  }
  const int n = buttons.GetCount();
  // The spare width is shared between the buttons: 600 wide with five buttons totalling 400 leaves
  // gaps of 50. One button has no gap, which also avoids dividing by zero, and a narrow panel
  // gives gaps of 0.
  const int gap = n > 1 ? std::max(0, (w - total) / (n - 1)) : 0;
  for (int i = 0, bx = 0; i < n; ++i) {
    YXTPutAt(buttons[i], bx, 0, buttons[i]->GetXSize(), buttons[i]->GetYSize());
    bx += buttons[i]->GetXSize() + gap;
  }

  // With height 420, gap 3, buttons 25, bottom 47 and top 24 the listing gets 315, and the buttons
  // end exactly at 420. The minimum of 40 means that on a very low panel the lower rows run past
  // the edge.
  const int centerHeight = std::max(40, h - 3 * s - buttonHeight - bottomHeight - topHeight);
  YXTPutAt(centerArea, 0, topHeight + s, w, centerHeight);
  // Follows the placing of centerArea, whose client size it reads.
  YXTPutAt(table, 0, 0, centerArea->GetClientXSize(), centerArea->GetClientYSize());
  DebugOver(1, "Center Area = %dx%d\n", centerArea->GetXSize(), centerArea->GetYSize());
  DebugOver(1, "Table = %dx%d\n", table->GetXSize(), table->GetYSize());
  // Removes the geometry events that the placing above has caused for the centre area.
  DestroyMatchingEvents(EvAny, WUXGeometryEvent::Code, centerArea, nullptr, nullptr, nullptr);
  YXTPutAt(bottomArea, 0, topHeight + s + centerHeight + s, w, bottomHeight);
  YXTPutAt(buttonArea, 0, topHeight + s + centerHeight + s + bottomHeight + s, w, buttonHeight);
  // Every layout ends with a fresh reading of the folder, so resizing also picks up changes on
  // disk.
  UpdateTable(1);
}

// --- callbacks -----------------------------------------------------------------------

void YXTFileSelector::LocationChangedCB(XOMEvent* event) {
  // Runs for typed and chosen locations alike. Changes made by UpdateLocation itself come through
  // here too and end at its updatingLocation test.
  YXTFileSelector* self = PanelOf(event);
  self->UpdateLocation(self->locationBox->GetText());
}

void YXTFileSelector::LocationUpCB(XOMEvent* event) { PanelOf(event)->LocationUp(); }

void YXTFileSelector::HomeDirCB(XOMEvent* event) {
  const char* home = nullptr;
  // Takes the first variable with a non-empty value. The last one may leave home null or empty,
  // which is why it is tested again below before the working directory is used.
  for (const char* variable : {"ZYQDATA", "HOME", "ZYQHOME"})
    if ((home = IMPGetEnv(variable)) && *home) break;
  const std::string place = home && *home ? std::string(home) : std::string(IMPGetCWD());
  PanelOf(event)->SetFileName(WithSlash(place).c_str(), 1, 0);
}

void YXTFileSelector::NewDirCB(XOMEvent* event) {
  YXTFileSelector* self = PanelOf(event);
  // One such window per panel: a second press brings up the existing one with whatever was typed
  // into it.
  if (self->newDirWindow) {
    self->newDirWindow->Popup(1, static_cast<const WUXArray*>(nullptr));
    return;
  }
  WUXParent* owner = self->GetDisplay() ? static_cast<WUXParent*>(self->GetDisplay()) : self->GetParent();
  auto* window = new WUXWindow(owner, "NewDirW", wuxTitle, "New Directory", wuxResizable, 0, wuxEnd);
  // Closing by the frame and popping down both lead to CancelNewDirCB, which discards the window,
  // so the next press starts with a new one.
  window->AddCallback(WUXCloseRequestEvent::Code, CancelNewDirCB, EvImmediate, self, nullptr);
  window->AddCallback(WUXPopdownEvent::Code, CancelNewDirCB, EvImmediate, self, nullptr);
  // The location is put into the text, never read as a format.
  std::string label = NLSLookup("@NewDirL:This will create a new folder under:\n\n %s");
  const size_t at = label.find("%s");
  if (at != std::string::npos) label.replace(at, 2, self->GetLocation());
  auto* text = new WUXLabel(window, "NewDirL", wuxText, label.c_str(), wuxEnd);
  self->newDirField = new WUXTextField(window, "NewDirTF", wuxText, "@NewDirTF:New Folder", wuxTopAttach, text,
                                       wuxRightStretch, 1, wuxEnd);
  // The window does not close by itself on Create, so that a name already taken can be corrected;
  // CreateNewDirCB closes it. Cancel does pop it down, and that event does the cleaning up.
  window->AddActionButton("CreateB", wuxText, "@@Create", wuxPopdownWindow, 0, wuxCallbackCode, WUXSelectEvent::Code,
                          wuxCallbackFunction, CreateNewDirCB, wuxCallbackTarget, self, wuxEnd);
  window->AddActionButton("CancelB", wuxText, "@@Cancel", wuxPopdownWindow, 1, wuxEnd);
  self->newDirWindow = window;
  window->Popup(1, static_cast<const WUXArray*>(nullptr));
}

void YXTFileSelector::CancelNewDirCB(XOMEvent* event) {
  YXTFileSelector* self = PanelOf(event);
  WUXWindow* window = self->newDirWindow;
  if (!window) return;
  // Pointers and callbacks go before the window does. One closing can send both CloseRequest and
  // Popdown, and the second must find nothing left to destroy.
  self->newDirWindow = nullptr;
  self->newDirField = nullptr;
  window->RemoveCallback(-1, nullptr, EvAny, self, nullptr);
  window->Destroy();
}

void YXTFileSelector::CreateNewDirCB(XOMEvent* event) {
  YXTFileSelector* self = PanelOf(event);
  if (!self->newDirField) return;
  const std::string folderName = self->newDirField->GetText() ? self->newDirField->GetText() : "";
  // An empty name is ignored and the window stays open.
  if (folderName.empty()) return;
  // The location is shown with its "/", but a typed one may lack it.
  const std::string path = Join(self->GetLocation(), folderName);
  WUXDisplay* d = self->GetDisplay();
  // Tested before creating, to tell a taken name from a failed creation. A plain file of that name
  // counts as well.
  if (Exists(path)) {
    if (d)
      d->PopupDialog(YXTDialogError, "@NewDirT:Error creating new Folder",
                     "@NewDirExistMSG:A folder by that name already exists", "@@OK", 1);
    if (self->newDirWindow) self->newDirWindow->Popup(1, static_cast<const WUXArray*>(nullptr));
    return;
  }
  if (IMPMkDirectory(path.c_str())) {
    // Read again so that the new folder appears in the listing.
    self->UpdateTable(1);
  } else if (d) {
    d->PopupDialog(YXTDialogError, "@NewDirT:Error creating new Folder",
                   "@NewDirNoPermMSG:You do not have the required privileges\nto perform this operation", "@@OK", 1);
  }
  // Closes after success and after a failed creation alike; just the taken name above keeps the
  // window up.
  if (self->newDirWindow) self->newDirWindow->Popdown();
}

void YXTFileSelector::FilenameFilterChangedCB(XOMEvent* event) {
  YXTFileSelector* self = PanelOf(event);
  self->SetFilenameFilter(self->nameField->GetText());
}

// Rereads the folder with the new type's patterns, though a typed filter still takes precedence in
// UpdateListOfFiles.
void YXTFileSelector::FileMaskChangedCB(XOMEvent* event) { PanelOf(event)->UpdateTable(1); }

void YXTFileSelector::SelectCB(XOMEvent* event) {
  YXTFileSelector* self = PanelOf(event);
  // A copy is needed: SelectFile rewrites the name field and still uses the text afterwards.
  const std::string typed = self->nameField->GetText() ? self->nameField->GetText() : "";
  self->SelectFile(typed.c_str(), 1);
}

void YXTFileSelector::ChooseDirCB(XOMEvent* event) {
  YXTFileSelector* self = PanelOf(event);
  const std::string typed = self->nameField->GetText() ? self->nameField->GetText() : "";
  self->SelectDir(typed.c_str());
}

void YXTFileSelector::ChooseOtherCB(XOMEvent* event) {
  YXTFileSelector* self = PanelOf(event);
  const std::string text = self->GetText() ? self->GetText() : "";
  // A data set inside a file or a server address names no file to start from.
  const bool special = ContainsIgnoringCase(text, ":heg:") || ContainsIgnoringCase(text, ":hes:") ||
                       ContainsIgnoringCase(text, ":hdf4:") || strncasecmp(text.c_str(), "gltp:", 5) == 0;
  // The chooser starts with the plain file name, since the folder is passed to it separately.
  const std::string initial = special ? std::string() : BaseName(text);
  const WINChooseOther* chooser = WINGetChooseOther();
  // Without an installed chooser the button does nothing.
  if (!chooser || !chooser->start) return;
  std::vector<char> fileBuffer(4096, '\0');
  std::vector<char> answer(4096, '\0');
  const std::string folder = self->GetLocation();
  // A false result leaves the name, the flag and the panel as they were, and no event is sent.
  if (!chooser->start(self->GetDisplay(), initial.c_str(), fileBuffer.data(), folder.c_str(), answer.data(),
                      answer.size()))
    return;
  // The answer is stored as it came. SetFileName would put the location before a name without a
  // slash and might add an extension.
  self->fileName = answer.data();
  self->_SetText(answer.data(), 0);
  self->SendEvent(new WUXValueChangedEvent);
  // Set before Select goes out; Accept and SelectDir reset it for the other ways of choosing.
  WUXFileSelector::SetUsedOther(1);
  self->SendRecordableEvent(new WUXSelectEvent);
  self->SendRecordableEvent(new WUXPopdownEvent);
}

// Sends Popdown without Select, which is how listeners can tell a cancelled panel from an accepted
// one.
void YXTFileSelector::CancelCB(XOMEvent* event) { PanelOf(event)->SendEvent(new WUXPopdownEvent); }

void YXTFileSelector::HelpCB(XOMEvent* event) { PanelOf(event)->SendRecordableEvent(new WUXHelpEvent); }

void YXTFileSelector::GeometryCB(XOMEvent* event) { PanelOf(event)->ChangeGeometry(); }

void YXTFileSelector::ResizeCB(XOMEvent* event) { PanelOf(event)->RepositionElements(); }

void YXTFileSelector::ViewChangedCB(XOMEvent* event) {
  YXTFileSelector* self = PanelOf(event);
  YXTFileSelectorView* view = self->views->GetCurrentView();
  // The highlights are taken away before the painter is exchanged, so the old view's marks are
  // removed by the painter that drew them.
  self->table->RemoveHighlight(-32768, -32768, 0, 0, 0);
  self->table->Change(YXTResHighlightPainter, view->GetHighlightPainter(), wuxEnd);
  if (WUXPixmap* surface = self->table->GetPixmap()) {
    // Clicks on headings sort the listing, which makes sense in the detailed view alone; for other
    // views the callback is taken off again.
    if (view->IsDetailed())
      surface->AddCallback(WUXButtonPressEvent::Code, MouseClickCB, EvImmediate, self, nullptr);
    else
      surface->RemoveCallback(WUXButtonPressEvent::Code, MouseClickCB, EvImmediate, self, nullptr);
  }
  // The entries in memory are enough here. As they are not read again, the selection still fits
  // and can be highlighted in the new view.
  self->UpdateTable(0);
  view->UpdateFromSelection(self->table, &self->entries);
}

void YXTFileSelector::MouseClickCB(XOMEvent* event) {
  YXTFileSelector* self = PanelOf(event);
  YXTFileSelectorView* view = self->views->GetCurrentView();
  int column = 0, row = 0;
  // Row -1 is the heading row, and the columns 0 to 2 are those that can be sorted. A press that
  // is dragging a column border is not a request to sort.
  if (!view->IsDetailed() || !self->table->ScreenToCell(event, &column, &row) || row != -1 || column < 0 ||
      column > 2 || self->table->AreColumnsBeingResized())
    return;
  // The heading already sorted by turns the direction round; another heading becomes the sort
  // column and keeps the direction.
  if (column == view->GetSortColumn()) {
    view->SetAscending(!view->GetAscending());
  } else {
    view->SetSortColumn(column);
  }
  view->SetNeedsSort(1);
  // The listing comes back sorted by name; the selection outlives it.
  std::vector<YXTFileEntry> kept = self->entries.GetSelection();
  self->UpdateListOfFiles();
  for (const YXTFileEntry& k : kept) {
    // Entries are found again by name, because their positions may have changed on rereading. One
    // that has vanished from the folder is left out.
    const int i = self->entries.GetIndexByName(k.name.c_str());
    if (i >= 0) self->entries.SelectEntry(i);
  }
  self->views->GetCurrentView()->FillTable(self->table, &self->entries, self->GetLocation().c_str(), -1, -1, -1, -1);
  // Sorting moves rows, so the marks are removed and set anew from the selection after the table
  // has been filled.
  self->table->RemoveHighlight(-32768, -32768, 0, 0, 0);
  view->UpdateFromSelection(self->table, &self->entries);
}

void YXTFileSelector::FileSelectCB(XOMEvent* event) {
  YXTFileSelector* self = PanelOf(event);
  auto* press = dynamic_cast<WUXButtonEvent*>(event);
  if (!press) return;
  // The view works out which entries the press selects; the code below just turns that selection
  // into names.
  self->views->GetCurrentView()->HandleSelection(self, self->table, &self->entries, press);
  const std::vector<YXTFileEntry>& chosen = self->entries.GetSelection();
  if (chosen.size() == 1) {
    // Neither moves the location nor notifies: a single click on a folder marks it, and
    // FileDoubleClickedCB opens it.
    self->SetFileName(chosen[0].name.c_str(), 0, 0);
  } else if (chosen.size() > 1) {
    // The pointers borrow the selection's own strings, so the selection must not change until
    // SetFileNames returns. Folders are left out, and if nothing else was picked the list is empty
    // and clears the choice.
    std::vector<char*> names;
    for (auto s = chosen.rbegin(); s != chosen.rend(); ++s)
      if (s->kind == YXTEntryFile) names.push_back(const_cast<char*>(s->name.c_str()));
    names.push_back(nullptr);
    self->SetFileNames(names.data(), 0, 0);
  }
}

void YXTFileSelector::FileDoubleClickedCB(XOMEvent* event) {
  YXTFileSelector* self = PanelOf(event);
  int column = 0, row = 0;
  // Headings have a negative row, so a double click there or outside the cells is ignored.
  if (!self->table->ScreenToCell(event, &column, &row) || column < 0 || row < 0) return;
  YXTFileSelectorView* view = self->views->GetCurrentView();
  // In the detailed view a click anywhere in the row means the name in column 0; in other views
  // the clicked cell holds the name.
  YXTCell_t* cell = self->table->GetYXTCell(view->IsDetailed() ? 0 : column, row);
  if (!cell || !cell->text || !*cell->text) return;
  // Copied because SetFileName moves the location, which clears the table's cells while the name
  // is still in use.
  const std::string picked = cell->text;
  HeapText full(self->GetFullName(picked.c_str()));
  // An existing file is set and accepted at once, except by type 2, which wants folders. Anything
  // else is taken as a place to go to, without notifying.
  if (full && Exists(full.get()) && !IsFolder(full.get())) {
    self->SetFileName(picked.c_str(), 1, 1);
    if (self->selectorType != 2) self->Accept();
  } else {
    self->SetFileName(picked.c_str(), 1, 0);
  }
}

// --- behind WUXFileSelector ----------------------------------------------------------

namespace {

// Null for an element of another class, in which case the functions below do nothing or return
// null.
YXTFileSelector* AsPanel(WUXElement* element) { return dynamic_cast<YXTFileSelector*>(element); }

WUXElement* CreatePanel(WUXParent* parent, const char* name, const WUXResList& resources) {
  // The selector's window comes without a size of its own.
  if (parent && parent->GetClientXSize() < 200) parent->ResizeClientRegion(600, 420);
  return new YXTFileSelector(parent, name, resources);
}

void PanelSetFileName(WUXElement* panel, const char* text, int updateLocation, int notify) {
  if (YXTFileSelector* p = AsPanel(panel)) p->SetFileName(text, updateLocation, notify);
}

// Returns a copy that the caller has to free, unlike PanelGetFilesPtr below, which passes on what
// the panel's GetFilesPtr gives.
StringList PanelGetFiles(WUXElement* panel) {
  YXTFileSelector* p = AsPanel(panel);
  return p ? p->GetFiles() : nullptr;
}

StringList PanelGetFilesPtr(WUXElement* panel) {
  YXTFileSelector* p = AsPanel(panel);
  return p ? p->GetFilesPtr() : nullptr;
}

void PanelSetFiles(WUXElement* panel, const StringList list) {
  if (YXTFileSelector* p = AsPanel(panel)) p->SetFiles(list);
}

}  // namespace

void YXTInstallFileSelectorPanel() {
  // Static because its address is handed over and has to stay valid after this function returns.
  static const WUXFileSelectorPanel panel = {CreatePanel, PanelSetFileName, PanelGetFiles, PanelGetFilesPtr,
                                             PanelSetFiles};
  WUXSetFileSelectorPanel(&panel);
}
