// The file and layer selector's window, its file and layer lists filled from the project's file manager, the
// browse for a further file, its layout, and the answer it gives on OK.
#include "cv/attrtables/flsselect.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/low/pattern.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/xom/containers.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/project.h"
#include "gearkit/sfselector.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/window.h"

namespace {

// Lets the user pick one vector layer from the project's files and returns the answer as one text.
// The constructor builds the window, lists the files, lists the layers of the selected file and
// lays the elements out, in that order because each step reads what the one before made. The
// elements that are listened to report through EventCB, where the action carried as callback data
// picks the method to run. The rows of the layer list and the entries of choices share their
// indexes, which is how Accept turns a selected row into a name and segment. ParseResult takes
// such an answer apart again.
enum Action { kBrowse = 1, kFileChosen, kOk, kCancel, kGeometry, kWindowGone };

constexpr int kMinWidth = 450, kMinHeight = 550, kMargin = 15;

}  // namespace

FLSSelect::FLSSelect(WUXParent* parentOf, int modalFlag)
    : parent(parentOf), modal(modalFlag), files(GetProjectFileManager()) {
  BuildFLSDialog();
  FillFileList();
  FillLayerList();
  Layout();
  if (window) window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

FLSSelect::~FLSSelect() {
  DestroyStringList(fileNames);
  DestroyStringList(layerNames);
  std::free(result);
  if (window) {
    // Nothing the window still sends (its pop-down when it goes) may reach
    // the dialog that is gone.
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    // Deferred because this destructor can run inside the window's own pop-down callback
    // (kWindowGone), and the window must outlive the event it is still sending.
    window->RequestDeferredDelete();
  }
}

void FLSSelect::BuildFLSDialog() {
  Debug("<FLSSelect::BuildFLSDialog()>\n");
  window = new WUXWindow(parent, "FLSDialog", wuxTitle, "@SelectLayer:Select Layer", wuxResizable, 3, wuxEnd);
  // The action number travels inside the data pointer itself, so there is nothing to allocate or
  // free; EventCB casts it back the same way.
  auto listen = [this](XOMEvObject* source, int code, Action action, EvPriority priority = EvImmediate) {
    source->AddCallback(code, EventCB, priority, this, reinterpret_cast<void*>(intptr_t{action}));
  };
  listen(window, WUXGeometryEvent::Code, kGeometry, EvUrgent);
  listen(window, WUXPopdownEvent::Code, kWindowGone);
  instruction =
      new WUXLabel(window, "FLSInstructionLabel", wuxText,
                   "@FLS_SelectFile:You can now select the file which you\nwould like to choose and specify\nwhich "
                   "Segment/Channel(s) to use.",
                   wuxEnd);
  fileLabel = new WUXLabel(window, "FLSSecondFileLabel", wuxText, "@FileList:File List", wuxEnd);
  browse = new WUXButton(window, "FLSAddNewFileButton", wuxText, "@@Browse...", wuxHintText,
                         "@FLS_AddNewFile:Add a New File", wuxEnd);
  listen(browse, WUXSelectEvent::Code, kBrowse);
  fileList = new WUXList(window, "FLSFileGroupList", wuxHintText, "@FileList:File List", wuxEnd);
  listen(fileList, WUXSelectEvent::Code, kFileChosen);
  layerLabel = new WUXLabel(window, "FLSSecondLay", wuxText, "@LayerList:Layer List", wuxEnd);
  layerList = new WUXList(window, "FLSLayGroupList", wuxHintText, "@LayerList:Layer List", wuxEnd);
  space = new WUXLabel(window, "FLSSpace", wuxText, "", wuxEnd);
  const struct {
    const char* name;
    const char* text;
    Action action;
  } kButtons[] = {{"OKB", "@@OK", kOk}, {"CancelB", "@@Cancel", kCancel}};
  // OK and Cancel get their callback through the button's resources, with the same function,
  // target and data form that listen uses, so they also arrive in EventCB.
  for (const auto& b : kButtons)
    window->AddActionButton(b.name, wuxText, b.text, wuxCallbackCode, int(WUXSelectEvent::Code), wuxCallbackFunction,
                            EventCB, wuxCallbackTarget, this, wuxCallbackData,
                            reinterpret_cast<void*>(intptr_t{b.action}), wuxEnd);
}

void FLSSelect::FillFileList() {
  DestroyStringList(fileNames);
  fileNames = nullptr;
  // Without a file manager the loop does not run and the list is set empty.
  for (int n = 0; files && n < files->GetChildCount(); ++n) {
    const int id = files->GetFileIdAt(n);
    FMGDBFile* entry = files->FindById(id);
    const char* name = files->GetFileName(id);
    // Style tables and symbol sets hold no layers to pick.
    if (!entry || !name || entry->GetFileType() == GDB_FORMAT_RST || IMPRegex("*.sym", name, 0)) continue;
    // A skipped file takes no row, so the list's row numbers match the indexes of fileNames, as
    // ChosenFile expects.
    fileNames = AddStringToList(fileNames, name);
  }
  if (!fileList) return;
  fileList->SetList(0, wuxStringList, fileNames, wuxEnd);
  if (CountStringList(fileNames) > 0) fileList->SetSelection(0, 0, 0);
}

// Turns the list's selection into a path. The pointer belongs to fileNames and must not be kept
// across a refill or an added file.
const char* FLSSelect::ChosenFile() const {
  const int chosen = fileList ? fileList->GetSelection() : -1;
  return chosen >= 0 && chosen < CountStringList(fileNames) ? fileNames[chosen] : nullptr;
}

void FLSSelect::FillLayerList() {
  // Emptied together with layerNames, since row n of the layer list has to describe choices[n].
  choices.clear();
  DestroyStringList(layerNames);
  layerNames = nullptr;
  const char* chosen = ChosenFile();
  // With no file chosen the id stays -1, no layers are asked for, and the list ends up empty and
  // greyed out.
  const int id = chosen && files ? files->FindFileIdByName(chosen) : -1;
  // The array is owned here and goes on return; the name and segment that Accept needs later are
  // copied into choices.
  std::unique_ptr<XOMArray> layers(id >= 0 ? files->GetLayers(id, GDB_SEG_VECTOR) : nullptr);
  for (int i = 0; layers && i < layers->GetCount(); ++i) {
    auto* info = static_cast<FMLayerInfo*>((*layers)[i]);
    const char* description = info->GetFullDescription();
    // A layer without a description still gets an empty row; leaving it out would shift the later
    // rows against choices.
    layerNames = AddStringToList(layerNames, description ? description : "");
    // The name as the layer has it: its description in the list may hold
    // blanks and colons of its own.
    auto* vector = dynamic_cast<TYRNVectorLayer*>(info->GetLayer());
    GDBLayer_t* gdb = vector ? vector->GetGDBLayer() : nullptr;
    const char* name = gdb && gdb->pszName ? gdb->pszName : info->GetLayerName();
    choices.push_back({info->GetLayerNumber(), name ? name : ""});
  }
  if (!layerList) return;
  layerList->SetList(0, wuxStringList, layerNames, wuxEnd);
  const int any = CountStringList(layerNames) > 0;
  if (any) layerList->SetSelection(0, 0, 0);
  layerList->SetSensitive(any);
  // The entries are the list's own copies now.
  DestroyStringList(layerNames);
  // Reset so that the destructor and the next refill do not free the same list twice.
  layerNames = nullptr;
}

void FLSSelect::Layout() {
  if (!window || !instruction || !fileList) return;
  int width = window->GetClientXSize(), height = window->GetClientYSize();
  // A window below the minimum is enlarged first, so the positions below are worked out from the
  // size it will have.
  if (width < kMinWidth || height < kMinHeight) {
    width = std::max(width, kMinWidth);
    height = std::max(height, kMinHeight);
    window->ResizeClientRegion(width, height);
  }
  const int labelHeight = fileLabel->GetYSize();
  const int listWidth = width - 2 * kMargin;
  // What the fixed elements leave is shared by the two lists. With a height of 550, labels of 20,
  // an instruction of 50 and a button of 25, that is (550 - 60 - 50 - 25 - 90) / 2 = 162 pixels
  // for either list, and 20 at the least.
  const int listHeight =
      std::max(20, (height - 3 * labelHeight - instruction->GetYSize() - browse->GetYSize() - 90) / 2);
  int y = kMargin;
  instruction->Move(kMargin, y);
  y += instruction->GetYSize() + kMargin;
  browse->Move(width - kMargin - browse->GetXSize(), y);
  // The label's lower edge meets that of the taller button beside it, so both stand directly on
  // the file list.
  fileLabel->Move(kMargin, y + browse->GetYSize() - labelHeight);
  y += browse->GetYSize();
  fileList->Move(kMargin, y);
  fileList->Resize(listWidth, listHeight);
  y += listHeight + kMargin;
  layerLabel->Move(kMargin, y);
  y += labelHeight;
  layerList->Move(kMargin, y);
  layerList->Resize(listWidth, listHeight);
  y += listHeight + 30;
  space->Move(kMargin, y);
}

void FLSSelect::Show() {
  if (!window) return;
  window->Popup(modal, static_cast<const WUXArray*>(nullptr));
  SendEvent(new WUXPopupEvent);
}

void FLSSelect::Browse() {
  // The text reads "Project Files (.gpr) *.gpr|TKV Map Files (.mah) *.mah|" when the lookups give
  // their English defaults. HeapText frees both texts at the end of the method.
  const HeapText own(HSPrintf("%s (.%s) *.%s|%s (.mah) *.mah|", NLSLookup("@ProjectFiles:Project Files"), "gpr", "gpr",
                              NLSLookup("@TKVMapFiles:TKV Map Files")));
  const HeapText mask(GDBListFileMask(1, 0, 1, own.get(), 0));
  SFSelector::Open(SFS_MUST_EXIST, mask.get(), FileChosenCB, this, nullptr, 0, 0, nullptr);
}

void FLSSelect::FileChosenCB(const char* path, XOMEvObject* self) {
  if (path && self) static_cast<FLSSelect*>(self)->AddFile(path);
}

int FLSSelect::AddFile(const char* path) {
  if (!files || !path || !*path) return 0;
  const int id = files->OpenForDisplay(path);
  // An id without a file handle counts as not opened, and the lists stay as they were.
  if (id < 0 || !files->GetFileHandle(id)) return 0;
  // The name the project knows the file by: the same file reached by
  // another path is the entry already listed.
  const char* name = files->GetFileName(id);
  if (!name) name = path;
  int index = FindEntryInStringList(fileNames, name);
  if (index < 0) {
    fileNames = AddStringToList(fileNames, name);
    index = CountStringList(fileNames) - 1;
    // The whole list is set anew, so the selection has to be made after it.
    if (fileList) fileList->SetList(0, wuxStringList, fileNames, wuxEnd);
  }
  if (fileList) fileList->SetSelection(index, 0, 0);
  // Called directly, so the layer list follows the new file without depending on a selection
  // event.
  FillLayerList();
  return 1;
}

void FLSSelect::Accept() {
  // OK can be pressed more than once, so the former answer is freed first. Afterwards result is a
  // text in either case, an empty one meaning that no layer was chosen.
  std::free(result);
  const int entry = layerList ? layerList->GetSelection() : -1;
  const char* file = ChosenFile();
  if (entry >= 0 && entry < static_cast<int>(choices.size()) && file) {
    const Choice& c = choices[static_cast<size_t>(entry)];
    result = HSPrintf("%s,LayName:%s,SegNum:%d", file, c.name.c_str(), c.segment);
  } else {
    result = _HString("");
  }
  // Sent last, because a listener reads the result on this event and may then ask for the dialog's
  // deletion.
  SendEvent(new WUXSelectEvent);
}

void FLSSelect::Cancel() { SendEvent(new WUXPopdownEvent); }

bool FLSSelect::ParseResult(const char* text, std::string* path, std::string* layerName, int* segment) {
  if (!text || !*text) return false;
  const std::string all(text);
  const size_t seg = all.rfind(",SegNum:");
  // The search runs backwards from the segment part, so the name part has to stand before it.
  // "/d/a,b.zyq,LayName:Roads,SegNum:7" gives the path "/d/a,b.zyq", the name "Roads" and segment
  // 7.
  const size_t lay = seg == std::string::npos ? std::string::npos : all.rfind(",LayName:", seg);
  if (lay == std::string::npos) return false;
  char* end = nullptr;
  const char* digits = text + seg + std::strlen(",SegNum:");
  const long number = std::strtol(digits, &end, 10);
  // Refuses a missing number and anything after it. The outputs are written only past this point,
  // so a failed parse leaves them untouched, and any of them may be null.
  if (end == digits || *end) return false;
  if (path) *path = all.substr(0, lay);
  if (layerName) *layerName = all.substr(lay + std::strlen(",LayName:"), seg - lay - std::strlen(",LayName:"));
  if (segment) *segment = static_cast<int>(number);
  return true;
}

void FLSSelect::EventCB(XOMEvent* event) {
  auto* self = static_cast<FLSSelect*>(event->GetTarget());
  switch (static_cast<Action>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case kBrowse:
      self->Browse();
      break;
    case kFileChosen:
      self->FillLayerList();
      break;
    case kOk:
      self->Accept();
      break;
    case kCancel:
      self->Cancel();
      break;
    case kGeometry:
      self->Layout();
      break;
    case kWindowGone:
      // The frame closed it: the dialog goes without an answer, and its
      // callers' registrations on it go with it.
      self->window->RemoveCallback(-1, nullptr, EvAny, self, nullptr);
      // This destroys self, so nothing may use it afterwards.
      self->DestroyNow();
      break;
  }
}
