// The import and link panels: the destination completed to a native file
// name and checked against the source by file identity, the copy or link
// made under a progress window, its overviews built as chosen.
#include "cv/viewer/fbimport.h"

#include <strings.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_import.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "cv/viewer/fbexport.h"
#include "cv/viewer/fbselectors.h"
#include "cv/viewer/legacycontext.h"
#include "gearkit/compat.h"
#include "gearkit/textformat.h"
#include "gearkit/wpref.h"
#include "gearkit/wuevents.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/monitor.h"
#include "wux/parent.h"
#include "wux/win/winmain.h"
#include "wux/window.h"
#include "wux/yxt/yxthelp.h"

namespace {

// Runs the two panels from opening to a finished file. An open function makes or reuses the panel
// of its kind, the buttons reach it through ButtonCB, and Run leads to ImportFile or LinkFile.
// Both first pass the destination through CompletedName, then do the work inside an error trap
// with a progress window up. These two pointers hold the open panel of each kind, or null, and
// Close clears them so that the next open call makes a new panel.
FBImport* gImport = nullptr;
FBLink* gLink = nullptr;

enum { kClose = 1, kAction = 2, kHelp = 3 };

// Indexed by the position of the format menu, so the order must match kLayoutLabels: position 4,
// "Tiled (JPEG Compressed)", gives "TILED JPEG".
const char* const kLayouts[] = {"BAND", "PIXEL", "FILE", "TILED", "TILED JPEG", "TILED RLE"};
const char* const kLayoutLabels =
    "@FBI-BandF:Band Interleaved|@FBI-PixelF:Pixel Interleaved|@FBI-FileF:File Interleaved|@@Tiled|"
    "@FBI-TiledJPEGF:Tiled (JPEG Compressed)|@FBI-TiledRLEF:Tiled (Run Length Compressed)";

// Tests that something exists under the name, not that it can be read or written; a directory
// counts too.
bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// A missing menu or a menu without text leaves the stored preference as it was.
void Store(WUXOptionMenu* menu, const char* key) {
  if (menu && menu->GetText()) WPrefSet(key, menu->GetText());
}

// A progress window drawn before the work starts.
WUXMonitor* ShowMonitor(const char* name, const char* text) {
  auto* monitor = new WUXMonitor(WUXDisplay::GetDefaultDisplay(), name, wuxText, text, wuxEnd);
  monitor->Popup(0, static_cast<const WUXArray*>(nullptr));
  // The work that follows blocks the event loop, so queued events are run now, then again after a
  // tenth of a second for those that arrive late. Without this the window could stay blank.
  while (WUXProcessEvent()) {
  }
  usleep(100 * 1000);
  while (WUXProcessEvent()) {
  }
  return monitor;
}

// Ends what ShowMonitor began. The window is deleted later by the event loop, so the caller must
// not use the pointer after this.
void EndMonitor(WUXMonitor* monitor) {
  monitor->Popdown();
  monitor->RequestDeferredDelete();
}

// Names that differ in case alone count as the same file, even where the file system tells them
// apart. The second test catches different spellings that the name comparison matches. A null b
// matches nothing.
bool SameFile(const std::string& a, const char* b) {
  return b && (strcasecmp(a.c_str(), b) == 0 || IMPFilenameCompare(a.c_str(), b));
}

}  // namespace

// Lays out the window from top to bottom: file selector, options, buttons. The help topic and
// context name are kept as pointers without a copy, so callers must pass strings that outlive the
// panel, as the literals of the derived classes do.
FBNativeOutPanel::FBNativeOutPanel(Context_t* owner, const char* windowName, const char* title, const char* actionName,
                                   const char* actionText, const char* help, const char* ownName)
    : context(owner), contextName(ownName), helpTopic(help) {
  window = new WUXWindow(WUXDisplay::GetDefaultDisplay(), windowName, wuxTitle, title, wuxResizable, 3, wuxEnd);
  auto* area = new WUXArea(window, "SrcDstA", wuxResizable, 1, wuxEnd);
  srcdst = new FBSrcDst(6, context, area, nullptr, nullptr, nullptr);
  auto* grid = new WUXArea(window, "OptionsA", wuxTopAttach, area, wuxEnd);
  auto* label = new WUXLabel(grid, "POptionsL", wuxText, "@FBI-POptionsL:Overview Options:", wuxEnd);
  overviews = new WUXOptionMenu(grid, "POptionsOM", wuxTokenString, FBOverviewResamplingLabels(true), wuxLeftAttach,
                                label, wuxEnd);
  overviews->SetSelection(0, 0, 0);
  FBRestoreChoice(overviews, "POptionsOM");
  lowest = overviews;
  auto* actions = new WUXArea(window, "ActionA", wuxTopAttach, grid, wuxEnd);
  WUXElement* previous = nullptr;
  const struct {
    const char* name;
    const char* text;
    int which;
  } buttons[] = {{"CloseB", "@@Close", kClose}, {actionName, actionText, kAction}, {"HelpB", "@@Help", kHelp}};
  for (const auto& b : buttons) {
    auto* made = previous ? new WUXButton(actions, b.name, wuxText, b.text, wuxLeftAttach, previous, wuxEnd)
                          : new WUXButton(actions, b.name, wuxText, b.text, wuxEnd);
    // The button's code travels as the callback's pointer-sized user data; ButtonCB casts it back
    // to an int.
    made->AddCallback(WUXSelectEvent::Code, ButtonCB, EvNormal, this, reinterpret_cast<void*>(intptr_t{b.which}));
    previous = made;
  }
  // Closing the window from its frame takes the same path as the Close button, so preferences are
  // stored either way.
  window->AddCallback(WUXCloseRequestEvent::Code, ButtonCB, EvNormal, this, reinterpret_cast<void*>(intptr_t{kClose}));
  if (context) context->AddCallback(WObjectDestroyEvent::Code, ContextGoneCB, EvImmediate, this, nullptr);
}

FBNativeOutPanel::~FBNativeOutPanel() = default;

const char* FBNativeOutPanel::Resampling() const {
  const int position = overviews->GetSelection();
  return FBOverviewResampling(position);
}

void FBNativeOutPanel::StorePreferences() { Store(overviews, "POptionsOM"); }

// Shared by the buttons and the window's close request. Run is virtual, so the one action code
// starts an import or a link depending on the panel.
void FBNativeOutPanel::ButtonCB(XOMEvent* event) {
  auto* self = static_cast<FBNativeOutPanel*>(event->GetTarget());
  if (!self) return;
  switch (static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case kClose:
      self->Close();
      break;
    case kAction:
      self->Run();
      break;
    case kHelp:
      YXTShowHelp(self->helpTopic);
      break;
  }
}

void FBNativeOutPanel::ContextGoneCB(XOMEvent* event) {
  auto* self = static_cast<FBNativeOutPanel*>(event->GetTarget());
  if (!self) return;
  // Cleared before Close, which would otherwise remove a callback from the dying context and might
  // send it a second destroy event.
  self->context = nullptr;
  self->Close();
}

// A null window marks a closed panel, so a second call does nothing. The preferences are stored
// first because they are read from menus that go with the window.
void FBNativeOutPanel::Close() {
  if (!window) return;
  StorePreferences();
  // Compared before clearing because deletion is deferred: by the time an old panel is destroyed,
  // a newer one may already be registered. The destructors test for the same reason.
  if (gImport == this) gImport = nullptr;
  if (gLink == this) gLink = nullptr;
  delete srcdst;
  srcdst = nullptr;
  if (context) {
    // Must come before the destroy event below, which would otherwise come back through
    // ContextGoneCB into this function.
    context->RemoveCallback(WObjectDestroyEvent::Code, ContextGoneCB, EvImmediate, this, nullptr);
    // A context made for this panel goes with it.
    if (context->name && strcasecmp(context->name, contextName) == 0)
      context->SendEvent(new WObjectDestroyEvent(context));
    context = nullptr;
  }
  window->Popdown();
  window->RequestDeferredDelete();
  window = nullptr;
  // Deferred because Close is often called from the panel's own callbacks, which still need the
  // object until they return.
  RequestDeferredDelete();
}

// Runs the checks in order and stops at the first that fails. refuseBlanks affects just the
// message for a name made of blanks: the import passes 1 and gets the invalid name warning, the
// link passes 0 and gets its own. A name that is returned has no blanks at either end, and a file
// that stood there has been removed.
std::string FBNativeOutPanel::CompletedName(const char* noSourceKey, const char* noNameKey, int refuseBlanks) {
  FILE* source = context ? context->file : nullptr;
  if (!source) {
    PopupWarning(NLSLookup(noSourceKey), nullptr);
    return "";
  }
  const std::string typed = srcdst->GetDestinationName();
  if (typed.empty()) {
    PopupWarning(NLSLookup(noNameKey), nullptr);
    return "";
  }
  const char* sourceName = fp2filename(source);
  if (SameFile(typed, sourceName)) {
    PopupWarning(NLSLookup("@DestFileNotEqualSourceFile:Destination file cannot equal source file."), nullptr);
    return "";
  }
  std::string name = typed;
  const size_t first = name.find_first_not_of(' ');
  name = first == std::string::npos ? "" : name.substr(first, name.find_last_not_of(' ') - first + 1);
  if (name.empty()) {
    if (refuseBlanks) PopupWarning(NLSLookup("@FBI-DstWarning2-Error:Invalid destination filename."), nullptr);
    if (!refuseBlanks) PopupWarning(NLSLookup(noNameKey), nullptr);
    return "";
  }
  // An existing file keeps the name as typed, and so does a name of 900 characters or more.
  // Otherwise the suffix is added unless it is there in some case: "map" becomes "map.zyq",
  // "map.tif" becomes "map.tif.zyq", "MAP.ZYQ" stays. The length test below keeps size() - 4 from
  // wrapping round on short names.
  if (!Exists(name) && name.size() < 900) {
    std::string lower = name;
    // tolower is undefined for negative values, which a plain char above 127 can be, hence the
    // cast.
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".zyq") != 0) name += ".zyq";
  }
  // Checked again because trimming and the suffix can turn a different name into the source's:
  // with source "/d/a.zyq", a typed "/d/a" can pass the first test and is caught here.
  if (SameFile(name, sourceName)) {
    PopupWarning(NLSLookup("@DestFileNotEqualSourceFile:Destination file cannot equal source file."), nullptr);
    return "";
  }
  if (Exists(name)) {
    const std::string question = GKFormat(NLSLookup("@WarningOverWrite:OverWrite %s ?"), name.c_str());
    if (PopupQuestion(question.c_str(), "@@Yes", "@@No", nullptr) != 1) return "";
    // The old file goes as soon as the user agrees, before the import or link starts.
    std::remove(name.c_str());
  }
  return name;
}

FBImport::FBImport(Context_t* owner)
    : FBNativeOutPanel(owner, "FBImportW", "@FBI-Title:Import File", "ImportB", "@@Import", "Vezide_Rozezi|Import_File",
                       "ZAdavuvContext") {
  // The base constructor made this area; it is found by name, so the name there and here must
  // agree.
  WUXElement* grid = window->FindElement("OptionsA");
  auto* label = new WUXLabel(static_cast<WUXParent*>(grid), "FormatL", wuxText,
                             "@FBI-FormatL:Format Options:", wuxTopAttach, overviews, wuxEnd);
  formats = new WUXOptionMenu(static_cast<WUXParent*>(grid), "FormatOM", wuxTokenString, kLayoutLabels, wuxLeftAttach,
                              label, wuxTopAttach, overviews, wuxEnd);
  formats->SetSelection(0, 0, 0);
  FBRestoreChoice(formats, "FormatOM");
  gImport = this;
}

FBImport::~FBImport() {
  if (gImport == this) gImport = nullptr;
}

// Called by the base Close while the object is still whole, so this override runs and the format
// is stored along with the overview choice.
void FBImport::StorePreferences() {
  FBNativeOutPanel::StorePreferences();
  Store(formats, "FormatOM");
}

int FBImport::ImportFile() {
  const std::string name = CompletedName("@FBI-SrcWarning:Please select a source file to import.",
                                         "@FBI-DstWarning2:Please specify a destination file to import to.", 1);
  if (name.empty()) return 0;
  const int position = formats->GetSelection();
  // A position outside the table, such as a menu with no selection, falls back to band
  // interleaving.
  const char* layout = position >= 0 && position < 6 ? kLayouts[position] : "BAND";
  // The name must be one the user may create.
  FILE* probe = std::fopen(name.c_str(), "w");
  if (!probe) {
    PopupWarning(GKFormat(NLSLookup("@FBImport-DestFileInvalid:Unable to create destination file, %s.\nPlease check "
                                    "directory path and access permissions."),
                          name.c_str())
                     .c_str(),
                 nullptr);
    return 0;
  }
  std::fclose(probe);
  // The probe leaves an empty file behind, removed so that the import creates its own. Opening for
  // writing would empty an existing file, so the probe must stay after CompletedName has ruled out
  // the source.
  std::remove(name.c_str());
  WUXMonitor* monitor = ShowMonitor("ImportM", NLSLookup("@FBI-Counter:Importing ..."));
  FILE* made = nullptr;
  FILE* source = context->file;
  const char* resampling = Resampling();
  // If an error cuts the import short, the assignment does not happen and made stays null, which
  // selects the warning below.
  IMPTrapCallHere([&] {
    made = IDBImport(source, nullptr, 0, 0, 0, name.c_str(), layout, resampling, WUXMonitorProgress, monitor);
  });
  if (made) {
    GDBClose(made);
  } else {
    PopupWarning(
        GKFormat("%s\n%s", NLSLookup("@FBI-GenError:Import aborted, output file may exist but might be corrupt."),
                 IMPErrString() ? IMPErrString() : "")
            .c_str(),
        nullptr);
  }
  EndMonitor(monitor);
  return made != nullptr;
}

FBLink::FBLink(Context_t* owner)
    : FBNativeOutPanel(owner, "FBLinkW", "@FBL-Title:Create ZYQDSK Link", "LinkB", "@@Link",
                       "Vezide_Rozezi|Create_ZYQDSK_Link", "FLinkContext") {
  gLink = this;
}

FBLink::~FBLink() {
  if (gLink == this) gLink = nullptr;
}

// Makes the link file first and its overviews after, in two separate traps. The result depends on
// the link alone: an error while building overviews still returns 1.
int FBLink::LinkFile() {
  const std::string name = CompletedName("@FBL-SrcWarning:Please select a source file to link to.",
                                         "@FBL-DstWarning2:Please specify a name for the link file.", 0);
  if (name.empty()) return 0;
  WUXMonitor* monitor = ShowMonitor("LinkM", NLSLookup("@FBL-Counter:Linking ..."));
  FILE* made = nullptr;
  FILE* source = context->file;
  const std::string resampling = Resampling();
  IMPTrapCallHere([&] { made = IDBLink(source, name.c_str(), nullptr, 0, WUXMonitorProgress, monitor); });
  if (made) {
    std::vector<int> channels;
    // Channels are numbered from 1, so a file with three gives 1, 2, 3. With none, the overview
    // call is skipped.
    for (int c = 1; c <= GDBChanNum(made); ++c) channels.push_back(c);
    if (!channels.empty())
      IMPTrapCallHere([&] {
        GDBBuildOverviews(made, int(channels.size()), channels.data(), 0, 0, resampling.c_str(), WUXMonitorProgress,
                          monitor);
      });
    GDBClose(made);
  } else {
    PopupWarning(
        GKFormat("%s\n%s", NLSLookup("@FBL-GenError:Link aborted, output file may exist but might be corrupt."),
                 IMPErrString() ? IMPErrString() : "")
            .c_str(),
        nullptr);
  }
  EndMonitor(monitor);
  // After a failure the panel stays open for another try. After Close just the local pointer is
  // tested, not a member.
  if (made) Close();
  return made != nullptr;
}

FBImport* OpenImportPanel(Context_t* context) {
  // A panel belongs to one context for life. Close clears gImport, so the next line then makes a
  // new panel for the new context.
  if (gImport && gImport->GetContext() != context) gImport->Close();
  FBImport* panel = gImport ? gImport : new FBImport(context);
  panel->GetWindow()->Popup(0, static_cast<const WUXArray*>(nullptr));
  return panel;
}

FBImport* GetImportPanel() { return gImport; }

FBLink* OpenLinkPanel(Context_t* context) {
  if (gLink && gLink->GetContext() != context) gLink->Close();
  FBLink* panel = gLink ? gLink : new FBLink(context);
  panel->GetWindow()->Popup(0, static_cast<const WUXArray*>(nullptr));
  return panel;
}

FBLink* GetLinkPanel() { return gLink; }

// The context name equals the one the FBImport constructor passes to its base; that match is how
// Close knows the context was made for the panel and destroys it. LinkFileUtility and FBLink are
// paired in the same way.
void ImportFileUtility(FILE* file) {
  if (Context_t* context = BindUtilityContext("ZAdavuvContext", file)) OpenImportPanel(context);
}

void LinkFileUtility(FILE* file) {
  if (Context_t* context = BindUtilityContext("FLinkContext", file)) OpenLinkPanel(context);
}
