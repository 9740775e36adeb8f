// The export manager, the map formats it lists and the export panel with
// its file name check.
#include "cv/printing/exportpanel.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/low/directory.h"
#include "base/low/nls.h"
#include "base/omxrst/lscfiles.h"
#include "cv/printing/exportformats.h"
#include "cv/printing/hprtlexport.h"
#include "cv/printing/htmlexport.h"
#include "cv/printing/rasterexport.h"
#include "gearkit/sfselector.h"
#include "gearkit/wuutil.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/fileselector.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/window.h"

namespace {

// Runs the dialog that turns a typed file name and a chosen kind of file into an export. The
// manager owns the formats and keeps one options area visible; choosing another resizes the
// manager, and its geometry event makes the panel fit the window around it. OK checks the name,
// then hands the path to the current format through the manager. Formats must be added before
// SelectFormat is called, since that call makes one of them current.
enum { kOk = 1, kCancel = 2, kSelectCode = 213 };
constexpr int kQuestionDialog = 2, kErrorDialog = 3;

// The toolkit's standard spacing between rows.
int Spacing(const WUXElement* element) {
  // An element without a display of its own uses the default display, and 3 stands in when there
  // is none either.
  const WUXDisplay* display = element->GetDisplay() ? element->GetDisplay() : WUXDisplay::GetDefaultDisplay();
  return display ? display->GetIndent() : 3;
}

bool IsDirectory(const std::string& path) {
  // A failed stat counts as no directory; stat follows symbolic links, so a link to a folder is
  // accepted.
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

// Resizable: the manager takes the size of the options it shows.
TKVExportManager::TKVExportManager(WUXParent* parent, const char* name)
    : WUXArea(parent, name, wuxResizable, 3, wuxEnd) {
  auto* label = new WUXLabel(this, "LabelExportAsL", wuxText, "@TKVExport-ExportAs:Export as type", wuxEnd);
  menu = new WUXOptionMenu(this, "TKVExportManagerOM", wuxTokenString, "No format", wuxEnd);
  menu->Place(wuxLeftAttach, label, wuxEnd);
  // Taken while only the menu row exists; SelectFormat adds the options' height to this, not to
  // the present size, so repeated choices do not pile up.
  minWidth = GetXSize();
  minHeight = GetYSize();
}

TKVExportManager::~TKVExportManager() {
  // The formats go here, before the base destructor runs, because each one destroys an options
  // area that is a child of this manager.
  for (TKVExportFormat* format : formats) delete format;
}

void TKVExportManager::AddFormat(TKVExportFormat* format) {
  if (!format) return;
  formats.push_back(format);
  // A format may have no options area; it is then listed in the menu all the same.
  if (WUXArea* area = format->GetOptionsArea()) {
    area->Place(wuxTopAttach, menu, wuxEnd);
    format->Show(0);
  }
  std::string items;
  // The whole list is built again with "|" between the entries, in the order of the formats
  // vector, so that a menu index is also an index into formats.
  for (TKVExportFormat* f : formats) items += (items.empty() ? "" : "|") + std::string(NLSLookup(f->GetDescription()));
  menu->SetList(0, wuxTokenString, items.c_str(), wuxEnd);
}

void TKVExportManager::SelectFormat() {
  const int chosen = menu->GetSelection();
  // current starts at -1, so the first call goes through even for entry 0. A selection outside the
  // list changes nothing.
  if (chosen == current || chosen < 0 || chosen >= FormatCount()) return;
  if (TKVExportFormat* former = GetCurrentFormat()) former->Show(0);
  current = chosen;
  if (WUXArea* area = formats[current]->GetOptionsArea()) {
    // With a minimum width of 200, an area 150 wide is stretched to 200, while one 260 wide makes
    // the manager 260. With a spacing of 5, a menu row of 30 and an area of 80, the height becomes
    // 115.
    const int width = std::max(minWidth, area->GetXSize());
    if (area->GetXSize() < minWidth) area->Resize(minWidth, area->GetYSize());
    Resize(width, Spacing(this) + minHeight + area->GetYSize());
  }
  formats[current]->Show(1);
  // The estimate is worked out on each change of format, as the formats here leave it blank when
  // they are built.
  formats[current]->UpdateEstimate();
  SendEvent(new WUXValueChangedEvent(this));
}

TKVExportFormat* TKVExportManager::GetCurrentFormat() const {
  // Null until the first selection; Export and GetExtension rely on this check and answer 0 and
  // null then.
  return current >= 0 && current < FormatCount() ? formats[current] : nullptr;
}

int TKVExportManager::Export(const char* fileName) {
  TKVExportFormat* format = GetCurrentFormat();
  return format ? format->Export(fileName) : 0;
}

const char* TKVExportManager::GetExtension() {
  TKVExportFormat* format = GetCurrentFormat();
  return format ? format->GetExtension() : nullptr;
}

void TKVAddMapFormats(TKVExportManager* manager, TYRNViewWindow* window) {
  manager->AddFormat(new TKVExportEPS(manager, window));
  manager->AddFormat(new TKVExportZYQDSK(manager, window));
  manager->AddFormat(new TKVExportTIFF(manager, window));
  manager->AddFormat(new TKVExportHPRTL(manager, window));
  manager->AddFormat(new TKVExportBITMAP(manager, window));
  manager->AddFormat(new TKVExportJPEG(manager, window));
  manager->AddFormat(new TKVExportHTML(manager, window));
}

TKVExportPanel::TKVExportPanel(WUXParent* parent, const char* title, void (*addFormats)(TKVExportManager*, void*),
                               void* data) {
  window = new WUXWindow(parent, "TKVExportPanelW", wuxTitle, title, wuxResizable, 3, wuxEnd);
  auto* label = new WUXLabel(window, "FileNameL", wuxText, "@FilenameL:Filename:", wuxEnd);
  fileField = new WUXTextField(window, "FileNameTF", wuxXSize, 200, wuxEnd);
  fileField->Place(wuxLeftAttach, label, wuxEnd);
  auto* browse = new WUXButton(window, "AskFileB", wuxText, "@@Browse...", wuxCallbackCode, WUXSelectEvent::Code,
                               wuxCallbackFunction, BrowseCB, wuxCallbackTarget, this, wuxEnd);
  browse->Place(wuxLeftAttach, fileField, wuxEnd);
  manager = new TKVExportManager(window, "ExportManagerEM");
  manager->Place(wuxTopAttach, fileField, wuxEnd);
  // Connects the menu to SelectFormat; the panel travels as the event's target, which is how the
  // static callbacks find their object.
  manager->GetMenu()->AddCallback(WUXValueChangedEvent::Code, MenuCB, EvImmediate, this, nullptr);
  const struct {
    const char* name;
    const char* text;
    intptr_t role;
  } actions[] = {{"okB", "@@OK", kOk}, {"CancelB", "@@Cancel", kCancel}};
  // Both buttons share one callback, and the role in the user data tells them apart.
  for (const auto& a : actions)
    window->AddActionButton(a.name, wuxText, a.text, wuxCallbackCode, kSelectCode, wuxCallbackFunction, ButtonCB,
                            wuxCallbackTarget, this, wuxCallbackData, reinterpret_cast<void*>(a.role), wuxEnd);
  window->AddActionButton("HelpB", wuxText, "@@Help", wuxEnd);
  // Measured before the formats come: their areas, hidden, still widen
  // the window they are made in.
  minWidth = window->GetXSize();
  // The height of all but the manager and one row spacing. A window of 200 with a manager of 30
  // and a spacing of 5 leaves 165, to which FitWindow adds the manager's present height and the
  // spacing again.
  extraHeight = window->GetYSize() - manager->GetYSize() - Spacing(window);
  if (addFormats) addFormats(manager, data);
  // Registered after the formats are added, so the size changes they cause do not call FitWindow.
  manager->AddCallback(WUXGeometryEvent::Code, GeometryCB, EvImmediate, this, nullptr);
}

void TKVExportPanel::GeometryCB(XOMEvent* event) {
  if (auto* self = static_cast<TKVExportPanel*>(event->GetTarget())) self->FitWindow();
}

void TKVExportPanel::FitWindow() {
  // The width counts the margin on both sides and does not fall below the width measured at the
  // start.
  const int width = std::max(minWidth, manager->GetXSize() + 2 * window->GetMargin());
  const int height = manager->GetYSize() + Spacing(window) + extraHeight;
  // An unchanged size asks for no resize, which spares needless layout work when geometry events
  // repeat.
  if (width != window->GetXSize() || height != window->GetYSize()) window->Resize(width, height);
}

void TKVExportPanel::BrowseCB(XOMEvent* event) {
  if (auto* self = static_cast<TKVExportPanel*>(event->GetTarget())) self->Browse();
}

void TKVExportPanel::Browse() {
  const char* extension = manager->GetExtension();
  // "ai" gives the filter "*.ai"; a format without an extension, or no current format, gives
  // "*.*".
  const std::string filter = std::string("*.") + (extension ? extension : "*");
  const char* folder = LSCGetPWD();
  // The working directory kept by the application comes first; the process's own directory serves
  // when that is null or empty.
  WUXFileSelector::SetLastDirectory(strdup(folder && *folder ? folder : IMPGetCWD()));
  SFSelector::Open(SFS_SAVE, filter.c_str(), ChosenCB, this, nullptr, 0, 0, nullptr);
}

void TKVExportPanel::ChosenCB(const char* path, XOMEvObject* data) {
  auto* self = static_cast<TKVExportPanel*>(data);
  // A null path leaves the typed name as it was.
  if (!self || !path) return;
  self->fileField->SetText(path, 0);
  LSCSetPWD(path);
}

TKVExportPanel::~TKVExportPanel() {
  if (window) window->DestroyNow();
}

void TKVExportPanel::MenuCB(XOMEvent* event) {
  if (auto* self = static_cast<TKVExportPanel*>(event->GetTarget())) self->manager->SelectFormat();
}

void TKVExportPanel::ButtonCB(XOMEvent* event) {
  auto* self = static_cast<TKVExportPanel*>(event->GetTarget());
  if (!self) return;
  if (reinterpret_cast<intptr_t>(event->GetUserData()) == kOk) {
    self->Ok();
  } else {
    self->window->Popdown();
    // Popdown comes first and the event last, because a listener may destroy the panel on it, as
    // the cube viewer's does; nothing after it may use the members.
    self->SendEvent(new WUXPopdownEvent(self));
  }
}

// Splits the name at its last slash or backslash, checks the folder, completes the base name and
// clears the way for the new file. With the extension "ai", "out.v2/map" becomes "out.v2/map.ai",
// since the dot in the folder is not looked at, while "map.eps" keeps its own ending. An empty
// result tells Ok to stop and leave the window up.
std::string TKVExportPanel::CheckFileName(const char* typed) {
  std::string name = typed ? typed : "";
  const char* extension = manager->GetExtension();
  const size_t slash = name.find_last_of("/\\");
  // The folder keeps its closing slash, so that folder and base can simply be joined below.
  std::string folder = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  if (folder.empty()) folder = std::string(IMPGetCWD()) + "/";
  WUXDisplay* display = window->GetDisplay() ? window->GetDisplay() : WUXDisplay::GetDefaultDisplay();
  // Gives the empty result even when no display can show the message.
  auto refuse = [&](const char* message) {
    if (display)
      display->PopupDialog(kErrorDialog, NLSLookup("@PrintPan-Msg01:Error | File"), NLSLookup(message),
                           NLSLookup("@@OK"), 1);
    return std::string();
  };
  if (!IsDirectory(folder)) return refuse("@InvalidPathName:Invalid Path Name");
  if (base.empty()) return refuse("@InvalidFileName:Invalid File Name");
  // An extension is the base name's last dot; a dot in a folder is not one.
  if (base.find('.') == std::string::npos && extension) base += std::string(".") + extension;
  const std::string path = folder + base;
  // A name not yet in use needs no question and is returned at once.
  if (access(path.c_str(), F_OK) != 0) return path;
  const int answer =
      display ? display->PopupDialog(kQuestionDialog, NLSLookup("@OverwriteConfirm:Overwrite Confirm"),
                                     NLSLookup("@OverwriteQuestion:Do you really want to overwrite?"), "@@Yes|@@No", 1)
              : 0;
  // Only the first button, Yes, lets the export go on; without a display the answer is 0 and the
  // existing file is kept.
  if (answer != 1) return std::string();
  unlink(path.c_str());
  // Looks for the file itself instead of the result of unlink, so a file that vanished in the
  // meantime is no obstacle.
  if (access(path.c_str(), F_OK) == 0) {
    PopupWarningF("%s", NLSLookup("@Validate-Msg17Num:Output file already exists : Unable to delete"));
    return std::string();
  }
  return path;
}

void TKVExportPanel::Ok() {
  const char* typed = fileField->GetText();
  if (!typed || !*typed) {
    PopupWarningF("%s", NLSLookup("@TKVExportPanel-NoFile:No file specified"));
    return;
  }
  const std::string path = CheckFileName(typed);
  // The user has been told why or has declined to overwrite, so the window stays open for another
  // name.
  if (path.empty()) return;
  manager->Export(path.c_str());
  window->Popdown();
  SendEvent(new WUXPopdownEvent(this));
}

namespace {

void AddMapFormatsCB(TKVExportManager* manager, void* window) {
  TKVAddMapFormats(manager, static_cast<TYRNViewWindow*>(window));
}

// One panel at a time; the one closed before goes when the next opens,
// outside the callbacks of its own buttons.
TKVExportPanel* gLatest = nullptr;

}  // namespace

TKVExportPanel* TKVLatestExportPanel() { return gLatest; }

TKVExportPanel* TKVOpenMapExportPanel(TYRNViewWindow* window, WUXParent* parent) {
  // The former panel is deleted here and not when it closes, as its button callbacks are still
  // running then. On the first call the pointer is null and delete does nothing.
  delete gLatest;
  auto* panel =
      new TKVExportPanel(parent, NLSLookup("@TKVExport-PrintMapToFile:Print map to file"), AddMapFormatsCB, window);
  panel->GetWindow()->Popup(1, static_cast<const WUXArray*>(nullptr));
  // Shows the options of the entry the menu starts on, without waiting for the user to change it.
  panel->GetManager()->SelectFormat();
  gLatest = panel;
  return panel;
}
