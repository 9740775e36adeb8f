// The open-file lists of the file combos and their rebuild on the file manager's events, the checks of a chosen
// file against a reference, and the layer combos' lists with their kind, input-layer and writable-file checks.
#include "cv/panels/fmcombos.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/xom/containers.h"
#include "base/xom/dispatcher.h"
#include "cv/app/appevents.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/project.h"
#include "cv/panels/formatselect.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/yxt/yxthelp.h"

namespace {

// Fills combo boxes with the files open in the project or the layers of one file, and judges
// chosen names against a reference. Events drive the first two groups of boxes: the file manager
// and the linked elements call static callbacks, which store the new value and rebuild the list
// from the names that pass Validate. These boxes point to objects they do not own, so each link
// comes with a destroy callback that nulls it and is undone in the destructor. Lookups may open a
// file through the manager, which makes the use counts matter. The last class works from given
// names and the file's mode alone.
const char* const kNewLayer = "@NewLayer:New Layer";
// Kinds no output layer may be of, whatever a combo accepts.
constexpr int kFileKind = 1;
constexpr int kNeverAccepted = 150;
// Selection options every open-file combo adds: a data file, and for the
// style-table and symbol variants a fixed extension.
constexpr int kDataFileOption = 4;
constexpr int kFixedExtensionOption = 0x20;

FMFileManager* ProjectFiles() {
  TYRNProject* project = TYRNGetCurrentProject();
  return project ? project->GetFileManager() : nullptr;
}

// A missing name is not the same as an empty one: two missing names match, a missing and an empty
// one do not. Case is ignored.
int SameName(const std::string& stored, int hasStored, const char* name) {
  if (!hasStored || !name) return !hasStored && !name;
  return strcasecmp(stored.c_str(), name) == 0;
}

// Exact and case-sensitive, unlike the layer lookup, so "Roads" and "roads" can stand side by side
// in a list.
int Contains(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// A symbol file is told by its own name's extension, never by a folder.
int IsSymbolFileName(const char* name) {
  const GlobPtr glob(name && *name ? IMPFile2Glob(name, IMP_PATH_PARSE) : nullptr);
  return glob && glob->extension && strcasecmp(glob->extension, "sym") == 0;
}

WUXDisplay* DisplayOf(WUXElement* element) { return dynamic_cast<WUXDisplay*>(element); }

// Silent when the element is null or no display. The list rebuilds use this: they pass null to
// test names without raising a dialog for each one refused.
void Tell(WUXElement* where, const char* message) {
  if (WUXDisplay* screen = DisplayOf(where))
    screen->PopupDialog(static_cast<WUXDialogType>(YXTDialogError), "@@Error", message, "@@OK", 1);
}

// The caller frees the result with DestroyStringList; no names give null.
StringList ToStringList(const std::vector<std::string>& names) {
  StringList list = nullptr;
  for (const std::string& name : names) list = AddStringToList(list, name.c_str());
  return list;
}

std::vector<std::string> FromStringList(char** list) {
  std::vector<std::string> names;
  for (char** n = list; n && *n; ++n) names.emplace_back(*n);
  return names;
}

// Sets the box's list and keeps what it shows: a new list must not
// replace the text with its first entry.
void ShowList(YXTComboBox* box, const std::vector<std::string>& entries, int notify) {
  // Copied, because the box's text is emptied below before it is put back.
  const std::string kept = box->GetText();
  StringList list = ToStringList(entries);
  // The class-qualified call avoids the override: YXTFMLayerComboSelector::SetList calls
  // UpdateList, which leads back here and would never end.
  box->YXTComboBox::SetList(notify, WUXResList(wuxStringList, list, wuxEnd));
  DestroyStringList(list);
  box->YXTComboBox::SetText("", 0);
  box->SetSelection(-1, 0, 0);
  box->YXTComboBox::SetText(kept.c_str(), notify);
}

}  // namespace

// ------------------------------------------------------------ open files

YXTFMFileComboSelector::YXTFMFileComboSelector(WUXParent* parent, const char* name, const char* extension,
                                               const WUXResList& resources)
    : YXTFMFileComboSelector(parent, name, extension, resources, 0) {}

// The base gets an empty resource list; the real resources are applied last, when the options, the
// callbacks and the first list are in place.
YXTFMFileComboSelector::YXTFMFileComboSelector(WUXParent* parent, const char* name, const char* extension,
                                               const WUXResList& resources, int extra)
    : YXTFileComboSelector(parent, name, extension, WUXResList()), extraOptions(extra) {
  YXTFileComboSelector::SetFileSelectionOptions(GetFileSelectionOptions() | kDataFileOption | extraOptions);
  files = ProjectFiles();
  if (files) {
    // Changes come at low priority, so several can queue up and be served by one rebuild. The
    // manager's end comes at once, so that the pointer is nulled before anyone uses it again.
    files->AddCallback(FMFileAddedEvent::Code, FilesChangedCB, EvLow, nullptr, this);
    files->AddCallback(FMFileRemovedEvent::Code, FilesChangedCB, EvLow, nullptr, this);
    files->AddCallback(WObjectDestroyEvent::Code, ManagerGoneCB, EvImmediate, nullptr, this);
  }
  // While this constructor runs, ListsOpenFile is this class's own even for a derived box, which
  // therefore has to build its list again.
  BuildOpenFileList();
  if (!resources.IsEmpty()) SetupResources(resources);
}

YXTFMFileComboSelector::~YXTFMFileComboSelector() {
  openFiles.clear();
  UnlinkReferenceElement();
  UnlinkFormatSelector();
  ForgetReference();
  // Null once the manager has gone, when there is neither a callback to remove nor a use to give
  // back. Ids are kept rather than pointers, so an entry closed in the meantime is simply not
  // found.
  if (files) {
    files->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
    // The ids this box opened are given back without closing: the files
    // may be shown meanwhile.
    for (int id : idsToRelease)
      if (FMGDBFile* entry = files->FindById(id)) entry->ReleaseUse();
  }
}

// The three versions of this test divide the open files among the boxes, so that no file is listed
// by two of them. A ".sym" name opened as GDB_FORMAT_RST is listed by none.
int YXTFMFileComboSelector::ListsOpenFile(int format, const char* name) const {
  return format != GDB_FORMAT_RST && !IsSymbolFileName(name);
}

YXTFMRSTFileComboSelector::YXTFMRSTFileComboSelector(WUXParent* parent, const char* name, const char* extension,
                                                     const WUXResList& resources)
    : YXTFMFileComboSelector(parent, name, extension, resources, kFixedExtensionOption) {
  // Repeated here because the base constructor filtered with its own ListsOpenFile; only now does
  // this class's version apply.
  BuildOpenFileList();
}

int YXTFMRSTFileComboSelector::ListsOpenFile(int format, const char* name) const {
  return format == GDB_FORMAT_RST && !IsSymbolFileName(name);
}

YXTFMSymbolFileComboSelector::YXTFMSymbolFileComboSelector(WUXParent* parent, const char* name, const char* extension,
                                                           const WUXResList& resources)
    : YXTFMFileComboSelector(parent, name, extension, resources, kFixedExtensionOption) {
  // Needed for the same reason as in the style-table box: the first list was built with the base
  // filter.
  BuildOpenFileList();
}

int YXTFMSymbolFileComboSelector::ListsOpenFile(int format, const char* name) const {
  return format != GDB_FORMAT_RST && IsSymbolFileName(name);
}

// Takes the manager's entries in their order, leaving out hidden ones and those without an open
// handle or a path. Without a manager no open files remain, but the other names are still checked
// and shown.
void YXTFMFileComboSelector::BuildOpenFileList() {
  openFiles.clear();
  ++rebuilds;
  for (int n = 0; files && n < files->GetChildCount(); ++n) {
    FMGDBFile* entry = files->GetEntryAt(n);
    FILE* handle = entry ? entry->GetGDBFile() : nullptr;
    const char* path = entry ? entry->GetPath() : nullptr;
    if (!handle || !path || entry->IsHidden()) continue;
    if (ListsOpenFile(fp2type(handle), path)) openFiles.emplace_back(path);
  }
  BuildUserFileList(0);
}

// Puts the valid open files first and then the box's other names that are valid and not already
// among them. With a and b open and b and c in names, the box shows a, b, c and names shrinks to
// c. A name dropped here is gone for good, since names is replaced.
void YXTFMFileComboSelector::BuildUserFileList(int notify) {
  std::vector<std::string> shown;
  if (listOpenFiles)
    for (const std::string& name : openFiles)
      if (Validate(nullptr, name.c_str())) shown.push_back(name);
  std::vector<std::string> typed;
  for (const std::string& name : FromStringList(names))
    if (!Contains(shown, name) && Validate(nullptr, name.c_str())) typed.push_back(name);
  DestroyStringList(names);
  names = ToStringList(typed);
  shown.insert(shown.end(), typed.begin(), typed.end());
  ShowList(this, shown, notify);
}

void YXTFMFileComboSelector::FilesChangedCB(XOMEvent* event) {
  auto* self = static_cast<YXTFMFileComboSelector*>(event->GetUserData());
  self->BuildOpenFileList();
  // One list serves the whole burst of opens and closes queued behind this
  // one.
  if (XOMDispatcher* dispatcher = XOMGetDispatcher())
    for (int code : {static_cast<int>(FMFileAddedEvent::Code), static_cast<int>(FMFileRemovedEvent::Code)})
      if (XOMContainer* queued =
              dispatcher->FetchMatchingEvents(EvAny, code, self->files, nullptr, FilesChangedCB, self)) {
        // The fetched events now belong to this box: first the events are freed, then their
        // container.
        queued->DestroyContents();
        delete queued;
      }
}

// The ids meant something only to that manager, so they are forgotten, not released. The entries
// shown stay until the next rebuild.
void YXTFMFileComboSelector::ManagerGoneCB(XOMEvent* event) {
  auto* self = static_cast<YXTFMFileComboSelector*>(event->GetUserData());
  self->files = nullptr;
  self->idsToRelease.clear();
}

// The fixed options are added again on each change, so a caller cannot switch them off.
void YXTFMFileComboSelector::SetFileSelectionOptions(int options) {
  YXTFileComboSelector::SetFileSelectionOptions(options | kDataFileOption | extraOptions);
}

void YXTFMFileComboSelector::SetListOpenFiles(int on) {
  listOpenFiles = on;
  BuildOpenFileList();
}

// Answers the entry with a use that the caller has to give back, whether the file was already open
// or is opened here. GetFileEntry and CheckFormat release it themselves, while _InsertString notes
// the id for later. Null means an empty path, one that fails DKCheck, or a file that cannot be
// opened.
FMGDBFile* YXTFMFileComboSelector::FindOpenEntry(const char* path) {
  if (!files || !path || !*path || !DKCheck(path)) return nullptr;
  if (FMGDBFile* open = files->FindByName(path)) {
    open->AddUse();
    return open;
  }
  // A file no driver reads never reaches the manager's warnings from here.
  if (IMPWithoutFatal([&] { return GDBTestOpen(path); }) <= 0) return nullptr;
  const int id = IMPWithoutFatal([&] { return files->OpenForDisplay(path); });
  return id >= 0 ? files->FindById(id) : nullptr;
}

// The use is given back before the entry is answered, so the pointer is only borrowed and does not
// keep the file open.
FMGDBFile* YXTFMFileComboSelector::GetFileEntry() {
  FMGDBFile* entry = FindOpenEntry(GetText());
  if (entry) entry->ReleaseUse();
  return entry;
}

// The use taken by the lookup is held for the life of the box, and the destructor gives it back. A
// name inserted twice takes two uses and notes its id twice, so the counts stay even.
void YXTFMFileComboSelector::_InsertString(const char* name, int interactive) {
  if (files && name && DKCheck(name)) {
    FMGDBFile* entry = FindOpenEntry(name);
    if (entry) idsToRelease.push_back(entry->GetFileId());
  }
  YXTFileComboSelector::_InsertString(name, interactive);
}

int YXTFMFileComboSelector::CloseAndDeleteFile(const char* name) {
  if (FMGDBFile* entry = files && name ? files->FindByName(name) : nullptr) {
    const int id = entry->GetFileId();
    // All notes of this id go before the entry is released, or the destructor would release it
    // once more. The manager also lets go of the file before the base class deletes it.
    idsToRelease.erase(std::remove(idsToRelease.begin(), idsToRelease.end(), id), idsToRelease.end());
    files->ReleaseEntry(entry, 1);
  }
  return YXTFileComboSelector::CloseAndDeleteFile(name);
}

// Answers 1 to accept and 0 to refuse. A file that does not exist yet passes after the base check,
// as there is nothing to compare. An existing one must open, and its size and projection are
// compared only when its handle has flag 2 set. Both comparisons are made, so the user may get two
// messages.
int YXTFMFileComboSelector::CheckFormat(WUXDisplay* display, const char* name) {
  if (!YXTFileComboSelector::CheckFormat(display, name)) return 0;
  if (!FileExists(name)) return 1;
  FMGDBFile* entry = FindOpenEntry(name);
  if (!entry) {
    const HeapText text(HSPrintf("%s\n%s", NLSLookup("@CantOpenFile:Can't open file."), name));
    Tell(display, text.get());
    return 0;
  }
  int result = 1;
  FILE* handle = entry->GetGDBFile();
  if (handle && fpTestFlag(handle, 2)) {
    TYRNFile* file = entry->GetTYRNFile();
    if (reference && file && (reference->GetXSize() != file->GetXSize() || reference->GetYSize() != file->GetYSize())) {
      Tell(display, "@InOutFilesNotSameSize:Input and Output files\nare not the same size.");
      result = 0;
    }
    if (referenceProjection) {
      ProjInfo_t own{};
      // A projection that cannot be read counts as incompatible.
      if (!IMPWithoutFatal([&] { return GDBProjectionIO(handle, 0, &own); }) ||
          !ProjCompatible(&own, referenceProjection.get())) {
        Tell(display, "@ProjectionIsNotCompatible:Projection is not compatible.");
        result = 0;
      }
    }
  }
  // Gives back the use from FindOpenEntry; the failed comparisons only set result and do not
  // return early, so that this line is reached.
  entry->ReleaseUse();
  return result;
}

void YXTFMFileComboSelector::ForgetReference() {
  if (reference) reference->RemoveCallback(-1, ReferenceGoneCB, EvAny, nullptr, this);
  reference = nullptr;
}

// A new reference rebuilds the list, while clearing it leaves the entries as they are. Setting the
// same file again does nothing.
void YXTFMFileComboSelector::SetReferenceFile(TYRNFile* file) {
  if (file == reference) return;
  ForgetReference();
  reference = file;
  if (!reference) return;
  reference->AddCallback(WObjectDestroyEvent::Code, ReferenceGoneCB, EvImmediate, nullptr, this);
  BuildOpenFileList();
}

// Looks only among files already open and never opens one. A name not found there clears the
// reference.
void YXTFMFileComboSelector::SetReferenceFileName(const char* name) {
  FMGDBFile* entry = files && name && *name ? files->FindByName(name) : nullptr;
  SetReferenceFile(entry ? entry->GetTYRNFile() : nullptr);
}

// The element is unlinked too, so later changes of its text no longer set a reference.
void YXTFMFileComboSelector::ReferenceGoneCB(XOMEvent* event) {
  auto* self = static_cast<YXTFMFileComboSelector*>(event->GetUserData());
  self->reference = nullptr;
  self->UnlinkReferenceElement();
}

void YXTFMFileComboSelector::UnlinkReferenceElement() {
  if (referenceElement) referenceElement->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  referenceElement = nullptr;
}

// The element's present text is used at once, without waiting for its first change. A null element
// clears the reference as well.
void YXTFMFileComboSelector::SetReferenceElement(WUXElement* element) {
  if (element == referenceElement) return;
  UnlinkReferenceElement();
  referenceElement = element;
  if (!element) {
    SetReferenceFile(nullptr);
    return;
  }
  element->AddCallback(WUXValueChangedEvent::Code, ReferenceElementCB, EvNormal, nullptr, this);
  element->AddCallback(WObjectDestroyEvent::Code, ReferenceElementGoneCB, EvImmediate, nullptr, this);
  SetReferenceFileName(element->GetText());
}

void YXTFMFileComboSelector::ReferenceElementCB(XOMEvent* event) {
  auto* self = static_cast<YXTFMFileComboSelector*>(event->GetUserData());
  if (self->referenceElement) self->SetReferenceFileName(self->referenceElement->GetText());
}

// The element is already being destroyed, so the pointer is just nulled and no callback is removed
// from it.
void YXTFMFileComboSelector::ReferenceElementGoneCB(XOMEvent* event) {
  auto* self = static_cast<YXTFMFileComboSelector*>(event->GetUserData());
  self->referenceElement = nullptr;
  self->SetReferenceFile(nullptr);
}

// Keeps its own copy, so the caller's structure may go away. Null switches the projection
// comparison off.
void YXTFMFileComboSelector::SetReferenceProjection(const ProjInfo_t* projection) {
  referenceProjection.reset(projection ? new ProjInfo_t(*projection) : nullptr);
}

void YXTFMFileComboSelector::UnlinkFormatSelector() {
  if (formatSelector) formatSelector->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  formatSelector = nullptr;
}

// Takes over the selector's present extension at once and then follows its changes. Unlinking
// keeps the last extension.
void YXTFMFileComboSelector::SetFormatSelector(YXTFormatComboSelector* selector) {
  if (selector == formatSelector) return;
  UnlinkFormatSelector();
  formatSelector = selector;
  if (!selector) return;
  selector->AddCallback(WUXValueChangedEvent::Code, FormatChangedCB, EvNormal, nullptr, this);
  selector->AddCallback(WObjectDestroyEvent::Code, FormatGoneCB, EvImmediate, nullptr, this);
  SetExtension(selector->GetExtension());
}

void YXTFMFileComboSelector::FormatChangedCB(XOMEvent* event) {
  auto* self = static_cast<YXTFMFileComboSelector*>(event->GetUserData());
  if (self->formatSelector) self->SetExtension(self->formatSelector->GetExtension());
}

void YXTFMFileComboSelector::FormatGoneCB(XOMEvent* event) {
  static_cast<YXTFMFileComboSelector*>(event->GetUserData())->formatSelector = nullptr;
}

// ------------------------------------------------------------ layers of a file

YXTFMLayerComboSelector::YXTFMLayerComboSelector(WUXParent* parent, const char* name, WUXElement* element,
                                                 const WUXResList& resources)
    : YXTComboBox(parent, name, YXTResAddTypedText, 1, wuxEnd) {
  files = ProjectFiles();
  if (files) files->AddCallback(WObjectDestroyEvent::Code, FileElementGoneCB, EvImmediate, nullptr, this);
  // Comes before the file element, whose layers are checked against the kinds as soon as they are
  // read. Kind 1 lets through all but the two barred kinds.
  SetLayerKind(1);
  SetFileElement(element);
  if (!resources.IsEmpty()) SetupResources(resources);
  Resize(GetXSize(), GetYSize());
  // Added last, so text set while the box is being built is not taken for a name the user entered.
  AddCallback(WUXValueChangedEvent::Code, OwnTextCB, EvImmediate, nullptr, this);
}

YXTFMLayerComboSelector::~YXTFMLayerComboSelector() {
  UnlinkFileElement();
  UnlinkInputElement();
  // May still rebuild the list, which looks up layers through the manager, so the manager is let
  // go only afterwards.
  SetInputLayer(nullptr);
  if (files) files->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
}

// The names are copied and the list from the resources is freed here. Those that do not pass
// Validate are dropped in UpdateList.
void YXTFMLayerComboSelector::SetList(int notify, const WUXResList& resources) {
  DebugOver(2, "<YXTFMLayerComboSelector::SetList>\n");
  char** given = resources.GetList();
  userList = FromStringList(given);
  DestroyStringList(given);
  UpdateList(notify);
}

void YXTFMLayerComboSelector::OwnTextCB(XOMEvent* event) {
  auto* self = static_cast<YXTFMLayerComboSelector*>(event->GetUserData());
  self->AddName(self->GetText(), 0);
}

void YXTFMLayerComboSelector::AddName(const char* text, int select) {
  if (!text || !*text) return;
  // Copied first: OwnTextCB passes the box's own text, which UpdateList empties and sets again.
  const std::string name = text;
  if (Validate(select ? static_cast<WUXElement*>(display) : nullptr, text) && !Contains(userList, name)) {
    userList.push_back(name);
    UpdateList(0);
  }
  if (select) YXTComboBox::SetText(name.c_str(), 1);
}

const char* YXTFMLayerComboSelector::GetValidText() { return Validate(nullptr, GetText()) ? GetText() : ""; }

FMLayerInfo* YXTFMLayerComboSelector::GetLayerEntry() { return FindLayerEntry(GetText()); }

// A file the manager lacks must pass a trial open before it is opened for display, and a negative
// id means that failed. The layer entries are built on first need, so that the callers find them
// in place.
FMGDBFile* YXTFMLayerComboSelector::FileEntry() {
  if (!files || !hasFileName || fileName.empty() || !DKCheck(fileName.c_str())) return nullptr;
  FMGDBFile* entry = files->FindByName(fileName.c_str());
  if (!entry) {
    if (IMPWithoutFatal([&] { return GDBTestOpen(fileName.c_str()); }) <= 0) return nullptr;
    const int id = IMPWithoutFatal([&] { return files->OpenForDisplay(fileName.c_str()); });
    entry = id >= 0 ? files->FindById(id) : nullptr;
  }
  if (entry && !entry->HasLayerInfos()) entry->BuildLayerInfos();
  return entry;
}

// Compares with both the full description and the layer's own name, ignoring case. The first match
// wins, so of two layers with the same own name the later one is reached only by its full
// description. Only the array is freed on return; the entry answered is not part of it.
FMLayerInfo* YXTFMLayerComboSelector::FindLayerEntry(const char* text) {
  if (!text || !*text) return nullptr;
  FMGDBFile* entry = FileEntry();
  std::unique_ptr<XOMArray> layers(entry ? entry->GetLayerInfos(0) : nullptr);
  for (int i = 0; layers && i < layers->GetCount(); ++i) {
    auto* info = static_cast<FMLayerInfo*>((*layers)[i]);
    const char* full = info->GetFullDescription();
    const char* own = info->GetLayerName();
    if ((full && strcasecmp(full, text) == 0) || (own && strcasecmp(own, text) == 0)) return info;
  }
  return nullptr;
}

void YXTFMLayerComboSelector::RebuildFileLayers() {
  fileLayers.clear();
  if (!files || fileName.empty() || !DKCheck(fileName.c_str())) return;
  if (!files->FindByName(fileName.c_str()) && IMPWithoutFatal([&] { return GDBTestOpen(fileName.c_str()); }) <= 0)
    return;
  FMGDBFile* entry = FileEntry();
  std::unique_ptr<XOMArray> layers(entry ? entry->GetLayerInfos(0) : nullptr);
  for (int i = 0; layers && i < layers->GetCount(); ++i)
    if (const char* full = static_cast<FMLayerInfo*>((*layers)[i])->GetFullDescription()) fileLayers.emplace_back(full);
  UpdateList(0);
}

// Shows the valid file layers first, then the user's names that are valid and not among them, and
// the new-layer entry last. File layers A and B with user names B and C give A, B, C and New
// Layer. The user list is replaced by what was kept, so a refused name does not come back when the
// conditions change.
void YXTFMLayerComboSelector::UpdateList(int notify) {
  std::vector<std::string> shown;
  if (includeFileLayers)
    for (const std::string& name : fileLayers)
      if (Validate(nullptr, name.c_str())) shown.push_back(name);
  const std::string newLayer = NLSLookup(kNewLayer);
  std::vector<std::string> kept;
  for (const std::string& name : userList)
    if (!Contains(shown, name) && Validate(nullptr, name.c_str())) kept.push_back(name);
  userList = kept;
  shown.insert(shown.end(), kept.begin(), kept.end());
  if (offerNewLayer) {
    // The user may have entered or chosen this text before, in whatever case; removing it first
    // keeps it to one entry at the end.
    shown.erase(std::remove_if(shown.begin(), shown.end(),
                               [&](const std::string& n) { return strcasecmp(n.c_str(), newLayer.c_str()) == 0; }),
                shown.end());
    shown.push_back(newLayer);
  }
  ShowList(this, shown, notify);
}

int YXTFMLayerComboSelector::Validate(WUXElement* where, const char* text) {
  return text && *text ? ValidateLayer(where, text) : 0;
}

int YXTFMLayerComboSelector::ValidateLayer(WUXElement* where, const char* text) {
  FMLayerInfo* entry = FindLayerEntry(text);
  // Text that matches no layer is accepted, since it can name a layer still to be made.
  if (!entry) return 1;
  const int kind = entry->GetLayerType();
  int accepted = 0;
  // A kind passes when all its bits lie within one accepted value, or when 1 is among the accepted
  // values. With 6 accepted, kind 2 passes (2 & 6 is 2) and kind 8 does not (8 & 6 is 0). An empty
  // list of kinds accepts no existing layer.
  if (kind != kFileKind && kind != kNeverAccepted)
    for (int m : kinds) accepted = accepted || m == 1 || (kind & m) == kind;
  if (!accepted) {
    Tell(where, "@FormatIsNotSupported:The format is not supported.");
    return 0;
  }
  // Compared as objects, not by name, so a layer of the same name in another file is not refused.
  if (inputLayer && entry->GetLayer() == inputLayer) {
    Tell(where, "@OutputLayerCanNotBeSameAsInputLayer:The output layer can't be the\nsame as the input layer.");
    return 0;
  }
  return 1;
}

// An unchanged name returns early, which saves reading the file's layers again.
void YXTFMLayerComboSelector::SetFileName(const char* name) {
  if (SameName(fileName, hasFileName, name)) return;
  hasFileName = name != nullptr;
  fileName = name ? name : "";
  RebuildFileLayers();
}

void YXTFMLayerComboSelector::UnlinkFileElement() {
  if (fileElement) fileElement->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  fileElement = nullptr;
}

// Null only unlinks: the file name and its layers stay, whereas SetInputElement clears the input
// layer.
void YXTFMLayerComboSelector::SetFileElement(WUXElement* element) {
  if (element == fileElement) return;
  UnlinkFileElement();
  fileElement = element;
  if (!element) return;
  element->AddCallback(WUXValueChangedEvent::Code, FileElementCB, EvNormal, nullptr, this);
  element->AddCallback(WObjectDestroyEvent::Code, FileElementGoneCB, EvImmediate, nullptr, this);
  SetFileName(element->GetText());
}

void YXTFMLayerComboSelector::FileElementCB(XOMEvent* event) {
  auto* self = static_cast<YXTFMLayerComboSelector*>(event->GetUserData());
  if (self->fileElement) self->SetFileName(self->fileElement->GetText());
}

// Serves the end of both the manager and the file element, told apart by the event's source. When
// the element goes, the file name and the layers read from it remain.
void YXTFMLayerComboSelector::FileElementGoneCB(XOMEvent* event) {
  auto* self = static_cast<YXTFMLayerComboSelector*>(event->GetUserData());
  if (event->GetSource() == self->files) {
    self->files = nullptr;
    return;
  }
  self->fileElement = nullptr;
}

void YXTFMLayerComboSelector::SetLayerKinds(const int* given, int count) {
  // A negative count is taken as zero and empties the list of kinds.
  kinds.assign(given, given + std::max(0, count));
  UpdateList(0);
}

// The list is rebuilt because the input layer is left out of it; the former one may appear again.
void YXTFMLayerComboSelector::SetInputLayer(TYRNLayer* layer) {
  if (layer == inputLayer) return;
  if (inputLayer) inputLayer->RemoveCallback(-1, InputLayerGoneCB, EvAny, nullptr, this);
  inputLayer = layer;
  if (inputLayer) inputLayer->AddCallback(WObjectDestroyEvent::Code, InputLayerGoneCB, EvImmediate, nullptr, this);
  UpdateList(0);
}

void YXTFMLayerComboSelector::InputLayerGoneCB(XOMEvent* event) {
  static_cast<YXTFMLayerComboSelector*>(event->GetUserData())->inputLayer = nullptr;
}

// The text is looked up among the layers of this box's own file; if it is not found there, the
// input layer is cleared.
void YXTFMLayerComboSelector::SetInputLayerName(const char* text) {
  FMLayerInfo* entry = FindLayerEntry(text);
  SetInputLayer(entry ? entry->GetLayer() : nullptr);
}

void YXTFMLayerComboSelector::UnlinkInputElement() {
  if (inputElement) inputElement->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  inputElement = nullptr;
}

// Works like SetFileElement, but the text names the layer that must not be chosen as output.
void YXTFMLayerComboSelector::SetInputElement(WUXElement* element) {
  if (element == inputElement) return;
  UnlinkInputElement();
  inputElement = element;
  if (!element) {
    SetInputLayer(nullptr);
    return;
  }
  element->AddCallback(WUXValueChangedEvent::Code, InputElementCB, EvNormal, nullptr, this);
  element->AddCallback(WObjectDestroyEvent::Code, InputElementGoneCB, EvImmediate, nullptr, this);
  SetInputLayerName(element->GetText());
}

void YXTFMLayerComboSelector::InputElementCB(XOMEvent* event) {
  auto* self = static_cast<YXTFMLayerComboSelector*>(event->GetUserData());
  if (self->inputElement) self->SetInputLayerName(self->inputElement->GetText());
}

void YXTFMLayerComboSelector::InputElementGoneCB(XOMEvent* event) {
  auto* self = static_cast<YXTFMLayerComboSelector*>(event->GetUserData());
  self->inputElement = nullptr;
  self->SetInputLayer(nullptr);
}

void YXTFMLayerComboSelector::SetOfferNewLayer(int on) {
  offerNewLayer = on;
  UpdateList(0);
}

// The layers read stay stored while this is off, so switching it on again needs no new look at the
// file.
void YXTFMLayerComboSelector::SetIncludeFileLayers(int on) {
  includeFileLayers = on;
  UpdateList(0);
}

// ------------------------------------------------------------ given names

YXTLayerComboSelector::YXTLayerComboSelector(WUXParent* parent, const char* name, const int* given, int count,
                                             const WUXResList& resources)
    : YXTComboBox(parent, name, YXTResAddTypedText, 1, wuxEnd) {
  if (given && count > 0) kinds.assign(given, given + count);
  offerNewLayer = 1;
  if (!resources.IsEmpty()) SetupResources(resources);
  Resize(GetXSize(), GetYSize());
  AddCallback(WUXValueChangedEvent::Code, OwnTextCB, EvImmediate, nullptr, this);
}

// Worked out afresh on each change, so any other text clears the flag again.
void YXTLayerComboSelector::OwnTextCB(XOMEvent* event) {
  auto* self = static_cast<YXTLayerComboSelector*>(event->GetUserData());
  self->newLayerChosen = self->offerNewLayer && strcasecmp(self->GetText(), NLSLookup(kNewLayer)) == 0;
}

void YXTLayerComboSelector::SetList(int notify, const WUXResList& resources) {
  DebugOver(2, "<YXTLayerComboSelector::SetList>\n");
  char** given = resources.GetList();
  names = FromStringList(given);
  DestroyStringList(given);
  UpdateList(notify);
}

// Refused text leaves nothing selected. A name already present is only selected, not added twice.
// Validate comes first and also turns away null, which the string comparison below could not take.
void YXTLayerComboSelector::InsertString(const char* text) {
  if (!Validate(nullptr, text)) {
    SetSelection(-1, 0, 0);
    return;
  }
  if (!Contains(names, text)) {
    names.emplace_back(text);
    UpdateList(0);
  }
  if (!YXTComboBox::SetSelection(text)) SetSelection(-1, 0, 0);
}

// Only stores the name: whether the new-layer entry is offered is decided at the next UpdateList.
void YXTLayerComboSelector::SetFileName(const char* name) { fileName = name ? name : ""; }

// Looks at the owner's write bit in the file's mode: 0644 gives 1 and 0444 gives 0. An empty name
// or a failed DKStat also gives 0.
int YXTLayerComboSelector::IsFileWritable() const {
  struct stat st {};
  if (fileName.empty() || !DKStat(fileName.c_str(), &st)) return 0;
  return (st.st_mode & S_IWUSR) != 0;
}

// With a file name set, the answer depends on the file alone and not on the text; without one, any
// text that is not empty passes.
int YXTLayerComboSelector::Validate(WUXElement*, const char* text) {
  if (!text || !*text) return 0;
  return fileName.empty() ? 1 : IsFileWritable();
}

void YXTLayerComboSelector::UpdateList(int notify) {
  std::vector<std::string> shown = names;
  const std::string newLayer = NLSLookup(kNewLayer);
  // The new-layer entry goes in front only when there are other names, so an empty list stays
  // empty. It is stored in names as well, and the look at the first entry stops the next update
  // from adding it again: A, B becomes New Layer, A, B and stays so.
  if (!shown.empty() && IsFileWritable() && offerNewLayer && strcasecmp(shown[0].c_str(), newLayer.c_str()) != 0)
    shown.insert(shown.begin(), newLayer);
  names = shown;
  const std::string former = GetText();
  StringList list = ToStringList(shown);
  YXTComboBox::SetList(notify, WUXResList(wuxStringList, list, wuxEnd));
  DestroyStringList(list);
  // The former text is selected again if the new list still has it; otherwise nothing is selected.
  if (!YXTComboBox::SetSelection(former.c_str())) SetSelection(-1, 1, 0);
}
