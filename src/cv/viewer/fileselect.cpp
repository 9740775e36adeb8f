// The context database selector: the record of a context, its file
// selector and the choice of a file (opened, created, handed to the
// creation manager or offered for a raw definition), and the File
// Utility's entry for requests without a context.
#include "cv/viewer/fileselect.h"

#include <strings.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "cv/app/tkvapp.h"
#include "cv/viewer/dbcreate.h"
#include "cv/viewer/filebrowser.h"
#include "cv/viewer/legacycontext.h"
#include "cv/viewer/legacyload.h"
#include "gearkit/compat.h"
#include "gearkit/textformat.h"
#include "gearkit/wpref.h"
#include "gearkit/wuevents.h"
#include "gearkit/wuutil.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/fileselector.h"
#include "wux/window.h"

namespace {

// Compared with fp2type to tell whether an opened file may hold HDF channels.
constexpr int kHdf4 = 124;
constexpr int kShapes = 65;

// Selectors made so far, for the names of later ones.
int gSelectorsMade = 0;

// The application's display comes first, and the default display serves when there is no
// application or it has no display. The answer can still be null, and MakeRecord then makes no
// record.
WUXDisplay* SelectorDisplay() {
  TKVApp* app = GetTKVApp();
  return app && app->GetDisplay() ? app->GetDisplay() : WUXDisplay::GetDefaultDisplay();
}

// The extension of the path's base name, without the dot.
std::string ExtensionOf(const std::string& path) {
  // Both separators count, and a dot before the last of them belongs to a folder: "/a.b/file"
  // gives "", "/a.b/file.shp" gives "shp".
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return path.substr(dot + 1);
}

std::string FilterFor(Context_t* context, int mode) {
  (void)context;
  if (mode == 1) return "ZYQDSK (.zyq) *.zyq|ESRI Shape File (.shp) *.shp|AutoCad (.dxf) *.dxf";
  // An empty preference counts as unset, so the second name is tried for both cases.
  const char* extra = WPrefFetch("DefaultExtension");
  if (!extra || !*extra) extra = WPrefFetch("DefaultExtensions");
  // The mask is heap text: it is copied into the string and then freed, and a null mask falls back
  // to "*".
  char* mask = GDBListFileMask(GDB_LAYERTYPE_FILE, 0, 1, extra && *extra ? extra : nullptr, 0);
  std::string filter = mask ? mask : "*";
  std::free(mask);
  return filter;
}

// The mode travels as the callback's data. The former callback goes first, or a reused selector
// could answer one selection under the old mode as well. Negative modes are passed on as 0.
void SetSelectCallback(FileSelect_t* record, int mode) {
  record->selector->RemoveCallback(WUXSelectEvent::Code, FileSelect_t::SelectCB, EvAny, record, nullptr);
  record->mode = mode;
  record->selector->AddCallback(WUXSelectEvent::Code, FileSelect_t::SelectCB, EvImmediate, record,
                                reinterpret_cast<void*>(intptr_t{mode > 0 ? mode : 0}));
}

FileSelect_t* MakeRecord(Context_t* context, int mode) {
  WUXDisplay* display = SelectorDisplay();
  if (!display) return nullptr;
  auto* record = new FileSelect_t;
  record->context = context;
  // The count is read before it is raised, so the names run "DatabaseFS", "Database1FS",
  // "Database2FS".
  const std::string name = gSelectorsMade == 0 ? "DatabaseFS" : GKFormat("Database%dFS", gSelectorsMade);
  ++gSelectorsMade;
  const std::string filter = FilterFor(context, mode);
  record->selector = new WUXFileSelector(display, name.c_str(), wuxTitle, "@FileSel-Title:Database File Selection",
                                         wuxShowDir, 1, wuxShowOth, 1, wuxFileMask, filter.c_str(), wuxFileSelectorType,
                                         WUXFileSelectorOpen, wuxCallbackCode, WUXHelpEvent::Code, wuxCallbackFunction,
                                         WUHelpTopicCB, wuxCallbackData, "GEAR|data file|file sel", wuxEnd);
  record->selector->AddCallback(WUXPopdownEvent::Code, FileSelect_t::SelectorPopdownCB, EvNormal, record, nullptr);
  SetSelectCallback(record, mode);
  // The record listens to itself: OpenContextDatabaseSelector and the handlers steer it by sending
  // it popup, popdown and file change events.
  record->AddCallback(WPopupEvent::Code, FileSelect_t::ShowCB, EvNormal, record, nullptr);
  record->AddCallback(WPopdownEvent::Code, FileSelect_t::ShowCB, EvNormal, record, nullptr);
  record->AddCallback(WFileChangeEvent::Code, FileSelect_t::FileChangeCB, EvNormal, record, nullptr);
  // Attached to the context, the record is found again by its class name at the next request.
  // Without a context each request makes a new one.
  if (context) context->AddObject(record);
  return record;
}

// Closes by the way the file was opened, a database or a plain file. A failure is trapped and the
// error number cleared, so it cannot be taken for the failure of a later step.
void CloseQuietly(FILE* file) {
  if (!file) return;
  IMPTrapCallHere([&] {
    if (fpTestFlag(file, FPF_GDB))
      GDBClose(file);
    else
      DKClose(file);
  });
  IMPSetErrno(0);
}

FILE* OpenQuietly(const char* path) {
  FILE* file = nullptr;
  IMPFatalScope quiet(0);
  // Cleared first, so that an error found afterwards comes from this open. It is left set, because
  // SelectCB reads it.
  IMPSetErrno(0);
  file = GDBOpen(path, "r");
  return file;
}

// A one-channel HDF file is bound as its channel.
void TakeHdfChannel(FileSelect_t* record) {
  FILE* file = record->file;
  if (!file || fp2type(file) != kHdf4 || std::strstr(fp2filename(file) ? fp2filename(file) : "", ":hdf4")) return;
  StringList channels = ListHDFChannels(file);
  int count = 0;
  while (channels && channels[count]) ++count;
  // With no channel or several, the file itself stays the choice.
  if (count == 1) {
    FILE* channel = OpenQuietly(channels[0]);
    if (channel) {
      // The container is closed only once its channel is open, so a failed open leaves the record
      // with a usable file.
      CloseQuietly(file);
      record->file = channel;
    } else {
      PopupWarningF("%s %s", NLSLookup("@HDFLoadChannel-CantOpen:Unable to open HDF file channel: "), channels[0]);
      IMPSetErrno(0);
    }
  }
  DestroyStringList(channels);
}

// Mode 1: a missing ".zyq" or ".shp" file is made at once when the user
// agrees; answers whether a file is now open.
bool OfferMinimalFile(FileSelect_t* record, const std::string& path) {
  const std::string extension = ExtensionOf(path);
  const bool zyq = strcasecmp(extension.c_str(), "zyq") == 0, shp = strcasecmp(extension.c_str(), "shp") == 0;
  if (!zyq && !shp) {
    PopupWarningF("@SRA-NonZyqFile:The selected file must be ZYQDSK file.");
    return false;
  }
  const std::string question = GKFormat(
      NLSLookup("@SRA-UnableToOpenFileDoICreate:The file:%s does not exist.\nDo you want to create it?"), path.c_str());
  // Only the first button answers 1; any other answer makes no file.
  if (PopupQuestion(question.c_str(), NLSLookup("@@Yes"), NLSLookup("@@No"), nullptr) != 1) return false;
  IMPSetErrno(0);
  {
    IMPFatalScope quiet(0);
    record->file = GDBCreate(zyq ? GDB_FORMAT_NATIVE : kShapes, path.c_str(), 1, 1, 0, 1, zyq ? "PIXEL" : "");
  }
  if (!record->file) {
    PopupWarningF("@SRA-UnableToOpenFile:Unable to open file:%s\n\n%s\n", path.c_str(),
                  IMPErrString() ? IMPErrString() : "");
    IMPSetErrno(0);
    return false;
  }
  return true;
}

// An existing file no driver reads: the raw definition when the user
// wants it.
void OfferRawDefinition(FileSelect_t* record, const std::string& path) {
  FILE* plain = nullptr;
  {
    IMPFatalScope quiet(0);
    // Opened without a driver, to learn whether the file can be read at all. If the user agrees,
    // this same handle becomes the record's pending file.
    plain = DKOpen(path.c_str(), GDB_FORMAT_PLAIN_FILE, "ru");
  }
  IMPSetErrno(0);
  if (!plain) {
    PopupWarningF("@FileSel-NotReadable:File '%s' is not readable.\nCheck the permissions on the file.", path.c_str());
    record->SendEvent(new WPopdownEvent(record));
    return;
  }
  const std::string question = GKFormat(
      NLSLookup("@FileSel-NotRecognised:File '%s' is not a recognised database.\nDo you wish to define it as a raw "
                "image file?"),
      path.c_str());
  if (PopupQuestion(question.c_str(), "@@Yes", "@@Cancel", nullptr) != 1) {
    DKClose(plain);
    record->SendEvent(new WPopdownEvent(record));
    return;
  }
  // From here the record owns the handle: with plain set, the destructor closes it.
  record->file = plain;
  record->plain = 1;
  // SelectCB has already cleared shown, so SelectorPopdownCB ignores this popdown and the request
  // goes on in the raw panel.
  record->selector->Popdown();
  if (!record->rawPanel) CreateRawPanel(record);
  if (!record->rawPanel) return;
  PopupElement(record->rawPanel);
  record->rawPanel->SetText(GKFormat(NLSLookup("@File_FLN_:File: %s"), path.c_str()).c_str(), 0);
}

}  // namespace

FileSelect_t::~FileSelect_t() {
  // Only a pending plain file is the record's to close. A database goes to the context in
  // FileChangeCB, which also clears the field.
  if (plain) CloseQuietly(file);
  if (rawPanel) {
    // The callbacks that carry this record go before the window does, so that nothing sent while
    // it is destroyed reaches a record half gone.
    rawPanel->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    rawPanel->DestroyNow();
  }
  if (selector) {
    selector->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    selector->DestroyNow();
  }
}

// Showing starts a fresh request, with no file and no pending definition. Hiding clears shown
// before the selector goes down, so SelectorPopdownCB does not send a second popdown event.
void FileSelect_t::ShowCB(XOMEvent* event) {
  auto* record = static_cast<FileSelect_t*>(event->GetTarget());
  if (event->GetCode() == WPopupEvent::Code) {
    record->file = nullptr;
    record->plain = 0;
    record->shown = 1;
    record->selector->Popup(0, static_cast<const WUXArray*>(nullptr));
    return;
  }
  record->shown = 0;
  if (record->selector->IsShowing()) record->selector->Popdown();
  if (record->rawPanel) PopdownElement(record->rawPanel);
}

void FileSelect_t::SelectorPopdownCB(XOMEvent* event) {
  auto* record = static_cast<FileSelect_t*>(event->GetTarget());
  // Tells a selector closed by the user from one taken down by this code, which clears shown
  // beforehand.
  if (!record->shown) return;
  record->shown = 0;
  record->SendEvent(new WPopdownEvent(record));
}

void FileSelect_t::FileChangeCB(XOMEvent* event) {
  auto* record = static_cast<FileSelect_t*>(event->GetTarget());
  FILE* file = record->file;
  // The record forgets the file before handing it over, so neither the popdown event nor the
  // destructor can act on it again.
  record->file = nullptr;
  record->plain = 0;
  if (record->context && file) record->context->AttachFile(file, 1);
  record->SendEvent(new WPopdownEvent(record));
}

// Opens the chosen path and sorts out failures. An open file ends in a file change event, a
// missing one in a warning, a new minimal file or the creation manager, and an unreadable format
// in the raw definition.
void FileSelect_t::SelectCB(XOMEvent* event) {
  auto* record = static_cast<FileSelect_t*>(event->GetTarget());
  const int mode = static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData()));
  record->shown = 0;
  const std::string path = record->selector->GetText() ? record->selector->GetText() : "";
  record->file = OpenQuietly(path.c_str());
  // Number and text are saved now, because TakeHdfChannel may clear them before they are reported.
  const int error = IMPErrno();
  const std::string reason = IMPErrString() ? IMPErrString() : "";
  IMPSetErrno(0);
  TakeHdfChannel(record);
  // Mode 2 and error 177 pass over this step and are decided below by whether the file exists.
  if (!record->file && mode < 2 && error != 177) {
    if (mode <= 0) {
      PopupWarningF("@SRA-UnableToOpenFile:Unable to open file:%s\n\n%s\n", path.c_str(), reason.c_str());
      // Set again for the reopened selector, so that closing it is reported as the end of the
      // request.
      record->shown = 1;
      record->selector->Popup(0, static_cast<const WUXArray*>(nullptr));
      return;
    }
    if (!OfferMinimalFile(record, path)) return;
  }
  if (!record->file) {
    // DKCheck parts the two remaining cases: nothing at the path goes to the creation manager, an
    // existing file no driver opened to the raw definition.
    if (!DKCheck(path.c_str())) {
      record->selector->Popdown();
      OpenCreationManager(record->context, path.c_str(), 0);
      return;
    }
    OfferRawDefinition(record, path);
    return;
  }
  if (record->selector->IsShowing()) record->selector->Popdown();
  record->SendEvent(new WFileChangeEvent(record));
}

// A record already kept by the context is reused with its select callback set to the new mode; its
// file mask stays as it was made. Answers null when there is no display.
FileSelect_t* OpenContextDatabaseSelector(Context_t* context, int mode) {
  auto* record = context ? dynamic_cast<FileSelect_t*>(context->FindObjectByClass("FileSelect_t")) : nullptr;
  if (record)
    SetSelectCallback(record, mode);
  else
    record = MakeRecord(context, mode);
  if (record) record->SendEvent(new WPopupEvent(record));
  return record;
}

void ContextDatabaseSelectCB(XOMEvent* event) {
  auto* context = dynamic_cast<Context_t*>(static_cast<XOMEvObject*>(event->GetTarget()));
  OpenContextDatabaseSelector(context, static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData())));
}

StringList ListHDFChannels(FILE* file) {
  StringList meta = nullptr;
  IMPTrapCallHere([&] { meta = GDBMetaDataIO(file, 0, GDB_LAYERTYPE_FILE, 0, nullptr); });
  IMPSetErrno(0);
  int count = 0;
  while (meta && meta[count]) ++count;
  DestroyStringList(meta);
  StringList names = nullptr;
  // The metadata is only counted, three entries to a channel: 6 entries give channels 1 and 2,
  // since 3*2-1 = 5 is below 6 and 3*3-1 = 8 is not. Two entries give none.
  for (int n = 1; 3 * n - 1 < count; ++n) {
    HeapText name(HDFChildDataSetName(file, n));
    if (name) names = AddStringToList(names, name.get());
  }
  return names;
}

void FileBrowserRequestCB(XOMEvent* event) {
  XOMEvObject* target = event ? static_cast<XOMEvObject*>(event->GetTarget()) : nullptr;
  Context_t* context = nullptr;
  // The class name is tested before the cast. Any other target, or none, falls through to the
  // named contexts, and the last resort is made on the spot.
  if (target && strcasecmp(target->GetClassName(), "Context_t") == 0) context = static_cast<Context_t*>(target);
  if (!context) context = FindContext("CONTEXT");
  if (!context) context = FindContext("FUtilityDefault");
  if (!context) context = CreateNamedContext("FUtilityDefault", 512, 512, 0);
  OpenFileBrowser(context);
}
