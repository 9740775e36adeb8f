// The combined layer dialog's window and layout, its member list loaded from and written to the combined
// segment's metadata, the members added through the file and layer selector, and the common columns.
#include "cv/attrtables/dclselect.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/layerref.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdbfrmts/cmb/cmb.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_vector.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "cv/attrtables/flsselect.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/panels/dialogbuttons.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/window.h"
#include "wux/yxt/yxthelp.h"

namespace {

// These values travel as the callbacks' user data and are cast back in EventCB, which handles the
// buttons and the window's own events alike.
enum Action { kBrowse = 1, kRemove, kOk, kCancel, kHelp, kGeometry, kWindowGone };

constexpr int kMargin = 10;

// A data set opened for reading on its own, closed when the owner goes.
struct ReadFile {
  FILE* fp = nullptr;
  explicit ReadFile(const std::string& path) {
    IMPFatalScope trappable;
    // A failed open leaves fp null, so users of this struct test fp before reading.
    fp = GDBOpen(path.c_str(), "r");
  }
  ~ReadFile() {
    if (fp) GDBClose(fp);
  }
  ReadFile(const ReadFile&) = delete;
  ReadFile& operator=(const ReadFile&) = delete;
};

// A member item "%s[%d]": the path and the layer number; false when the
// item has no number.
bool SplitMember(const char* item, std::string* path, int* number) {
  const std::string text(item ? item : "");
  // The last bracket counts, because a path may hold brackets itself: "/data/set[old].gdb[12]"
  // splits into "/data/set[old].gdb" and 12.
  const size_t open = text.rfind('[');
  // At least one character must stand between the brackets: in "a[]" the bracket is at 1 and the
  // size is 3, less than 4, so it is refused.
  if (open == std::string::npos || text.size() < open + 3 || text.back() != ']') return false;
  char* end = nullptr;
  const long n = std::strtol(text.c_str() + open + 1, &end, 10);
  // The number has to run right up to the closing bracket, so "a[3x]" is refused. The outputs are
  // written only after all the checks have passed.
  if (end != text.c_str() + text.size() - 1) return false;
  *path = text.substr(0, open);
  *number = static_cast<int>(n);
  return true;
}

// Float and Double values compare as Double.
bool Compatible(int a, int b) {
  // Widening both sides makes the order of the arguments irrelevant. Types other than Float must
  // match exactly.
  auto wide = [](int t) { return t == GDB_FIELD_FLOAT ? GDB_FIELD_DOUBLE : t; };
  return wide(a) == wide(b);
}

std::string ColumnItem(GDBLayer_t* layer, int field) {
  const char* name = GDBGetFieldName(layer, field);
  const char* description = GDBGetFieldDesc(layer, field);
  if (!name) name = "";
  // A field without a description repeats its name, so WIDTH is listed as "WIDTH WIDTH".
  if (!description || !*description) description = name;
  return std::string(name) + " " + description;
}

std::string BaseName(const std::string& path) {
  std::unique_ptr<IMPGlob, GlobFree> glob(IMPFile2Glob(path.c_str(), IMP_PATH_HOST));
  const char* name = glob ? IMPGetFilenameRef(glob.get()) : nullptr;
  // The name points into the glob, so it is copied into the returned string before the glob is
  // freed.
  return name ? name : path;
}

}  // namespace

DCLSelect::DCLSelect(WUXParent* parentOf, FILE* fileOf, int segmentOf, TYRNMapLayer* layerOf)
    : parent(parentOf), file(fileOf), segment(segmentOf), mapLayer(layerOf) {
  if (const char* name = file ? fp2filename(file) : nullptr) path = name;
  BuildDCLDialog();
  // Segment -1 means a new combined layer: the lists start empty, and the segment is created only
  // in Accept.
  if (segment != -1) {
    LoadMembers();
    LoadColumns();
  }
  UpdateButtons();
  if (window) window->Popup(0, static_cast<const WUXArray*>(nullptr));
  Layout();
}

DCLSelect::~DCLSelect() {
  // The chooser and the window are deleted later than this object. Their callbacks are removed
  // first, since a further event would reach a dialog that no longer exists.
  if (chooser) {
    chooser->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    chooser->RequestDeferredDelete();
  }
  DestroyStringList(members);
  DestroyStringList(columns);
  if (mapLayer) mapLayer->DestroyNow();
  if (window) {
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    window->RequestDeferredDelete();
  }
}

void DCLSelect::BuildDCLDialog() {
  Debug("<DCLSelect::BuildDCLDialog()>\n");
  const HeapText title(HSPrintf(NLSLookup("@DCLSelect:Combined Layer - %s"), BaseName(path).c_str()));
  window = new WUXWindow(parent, "DCLDialog", wuxTitle, title.get(), wuxResizable, 3, wuxEnd);
  // Each source is registered with the same EventCB and this dialog as target; only the action
  // packed into the user data pointer tells them apart.
  auto listen = [this](XOMEvObject* source, int code, Action action, EvPriority priority = EvImmediate) {
    source->AddCallback(code, EventCB, priority, this, reinterpret_cast<void*>(intptr_t{action}));
  };
  listen(window, WUXGeometryEvent::Code, kGeometry, EvUrgent);
  listen(window, WUXPopdownEvent::Code, kWindowGone, EvNormal);
  left = new WUXArea(window, "LeftA", wuxEnd);
  includeLabel = new WUXLabel(left, "DCLIncludeLayerLabel", wuxText, "@LayerList_Colon:Layer List:", wuxEnd);
  addButton = new WUXButton(left, "DCLAddNewLayerButton", wuxText, "@@Browse...", wuxHintText,
                            "@AddNewCombinedLyr:Add a New Combined Layer", wuxEnd);
  removeButton = new WUXButton(left, "DCLRemoveLayerButton", wuxText, "@@Remove", wuxHintText,
                               "@RemoveCombinedLyr:Remove Combined Layer", wuxEnd);
  removeButton->SetSensitive(0);
  listen(addButton, WUXSelectEvent::Code, kBrowse);
  listen(removeButton, WUXSelectEvent::Code, kRemove);
  const char* const kCommon[3][2] = {
      {"DCLCommonLabel", "@@Common"}, {"DCLColumnsLabel", "@@Columns"}, {"DCLListLabel", "@List_Colon:List:"}};
  for (int i = 0; i < 3; ++i) commonLabels[i] = new WUXLabel(left, kCommon[i][0], wuxText, kCommon[i][1], wuxEnd);
  memberList = new WUXList(window, "DCLLayerGroupList", wuxHintText, "@LayerList:Layer List", wuxEnd);
  columnList =
      new WUXList(window, "DCLColumnsGroupList", wuxHintText, "@CommonColumnsList:Common Columns List", wuxEnd);
  okButton = AddOkCancelHelpButtons(window, EventCB, this, kOk, kCancel, kHelp);
  // OK and Remove start insensitive and are switched by UpdateButtons as the member list changes.
  if (okButton) okButton->SetSensitive(0);
}

void DCLSelect::Layout() {
  if (!window || !left) return;
  int width = window->GetClientXSize(), height = window->GetClientYSize();
  // A window below the minimum is enlarged, and the rest of the layout uses the corrected size
  // instead of the one read above.
  if (width < minWidth || height < minHeight) {
    width = std::max(width, minWidth);
    height = std::max(height, minHeight);
    window->ResizeClientRegion(width, height);
  }
  // The two buttons equally wide, the labels under them; the left area
  // keeps its width and the lists take the rest.
  const int buttonWidth = std::max(addButton->GetXSize(), removeButton->GetXSize());
  addButton->Resize(buttonWidth, addButton->GetYSize());
  removeButton->Resize(buttonWidth, removeButton->GetYSize());
  int y = 0;
  includeLabel->Move(0, y);
  y += includeLabel->GetYSize() + 4;
  addButton->Move(0, y);
  y += addButton->GetYSize() + 4;
  removeButton->Move(0, y);
  y += removeButton->GetYSize() + 12;
  int leftWidth = std::max(buttonWidth, includeLabel->GetXSize());
  for (WUXLabel* label : commonLabels) {
    label->Move(0, y);
    y += label->GetYSize();
    leftWidth = std::max(leftWidth, label->GetXSize());
  }
  left->Move(kMargin, kMargin);
  left->Resize(leftWidth, y);
  const int listX = 2 * kMargin + leftWidth;
  // With a window 400 wide and a left area of 90, the lists start at 110 and are 400 - 110 - 10 =
  // 280 wide.
  const int listWidth = std::max(40, width - listX - kMargin);
  // Three margins are taken off for the top, the gap and the bottom. At a height of 300 each list
  // gets (300 - 30) / 2 = 135; the second starts at 155 and ends at 290. The lower bounds keep the
  // sizes positive in a small window.
  const int listHeight = std::max(30, (height - 3 * kMargin) / 2);
  memberList->Move(listX, kMargin);
  memberList->Resize(listWidth, listHeight);
  columnList->Move(listX, 2 * kMargin + listHeight);
  columnList->Resize(listWidth, listHeight);
}

void DCLSelect::UpdateButtons() {
  // A combined layer needs two members here, so OK requires them, and Remove is switched off as
  // soon as one member is left.
  const int enough = CountStringList(members) > 1;
  if (removeButton) removeButton->SetSensitive(enough);
  if (okButton) okButton->SetSensitive(enough);
}

void DCLSelect::ShowMembers(int select) {
  if (!memberList) return;
  memberList->SetList(0, wuxStringList, members, wuxEnd);
  // A negative index is raised to 0, and an empty list gets no selection at all.
  if (CountStringList(members) > 0) memberList->SetSelection(std::max(0, select), 0, 0);
}

void DCLSelect::ShowColumns() {
  if (!columnList) return;
  columnList->SetList(0, wuxStringList, columns, wuxEnd);
  if (CountStringList(columns) > 0) columnList->SetSelection(0, 0, 0);
}

void DCLSelect::LoadMembers() {
  const int count = GDBGetNumCmb(file, segment);
  // The metadata keys count from 1, while the member list counts from 0.
  for (int n = 1; n <= count; ++n) {
    const HeapText key(HSPrintf("Combined<%d>_Layer_REF", n));
    const char* text = GDBFetchMetaDataEntry(file, GDB_SEG_VECTOR, segment, key.get());
    std::unique_ptr<GDBLRef, void (*)(GDBLRef*)> ref(text ? GDBParseREF(file, text) : nullptr, GDBDestroyLRef);
    // An entry that is missing, cannot be parsed or has no path is skipped, so the list can be
    // shorter than the count.
    if (!ref || !ref->path) continue;
    const HeapText item(HSPrintf("%s[%d]", ref->path, ref->number));
    members = AddStringToList(members, item.get());
  }
  ShowMembers(0);
}

void DCLSelect::LoadColumns() {
  DestroyStringList(columns);
  columns = nullptr;
  // The stored combined layer is opened like a data set of its own, so the columns are those the
  // segment offers as saved. After an edit of the members, FindCommonColumns works them out from
  // the members instead.
  const HeapText name(HSPrintf("GDB_CMB:gdb:%s/{VEC:%d}", path.c_str(), segment));
  ReadFile combined(name.get());
  if (combined.fp) {
    // The layer is read inside the trap so that an error leaves the list with the columns
    // collected so far, and the dialog still opens.
    IMPTrapCallHere([&] {
      GDBLayer_t* layer = GDBGetLayer(combined.fp, GDBSegNext(combined.fp, GDB_SEG_VECTOR, 0));
      for (int f = 0; layer && f < GDBGetNumFields(layer); ++f)
        columns = AddStringToList(columns, ColumnItem(layer, f).c_str());
    });
  }
  ShowColumns();
}

void DCLSelect::Browse() {
  // One chooser at a time: a second Browse brings back the open one. ChooserCB clears the pointer,
  // after which the next Browse builds a new one.
  if (chooser) {
    chooser->Show();
    return;
  }
  chooser = new FLSSelect(window, 1);
  // A choice, a closed window and a destroyed chooser all end in ChooserCB, so the pointer is not
  // left behind whichever way the chooser goes.
  for (int code : {int{WUXSelectEvent::Code}, int{WUXPopdownEvent::Code}, int{WObjectDestroyEvent::Code}})
    chooser->AddCallback(code, ChooserCB, EvImmediate, this, nullptr);
  chooser->Show();
}

void DCLSelect::ChooserCB(XOMEvent* event) {
  auto* self = static_cast<DCLSelect*>(event->GetTarget());
  FLSSelect* source = self->chooser;
  if (!source || event->GetSource() != source) return;
  // The result is read while the chooser still exists; the lines below let it go.
  if (event->GetCode() == WUXSelectEvent::Code) self->AddMember(source->GetResult());
  // Callbacks are removed before the deletion is requested, so that the chooser's closing does not
  // come back here. After a destroy event it is already on its way out and must not be deleted
  // again.
  source->RemoveCallback(-1, nullptr, EvAny, self, nullptr);
  self->chooser = nullptr;
  if (event->GetCode() != WObjectDestroyEvent::Code) source->RequestDeferredDelete();
}

int DCLSelect::AddMember(const char* answer) {
  std::string memberPath;
  int number = 0;
  // An answer that cannot be parsed changes nothing and returns 0.
  if (!FLSSelect::ParseResult(answer, &memberPath, nullptr, &number)) return 0;
  const HeapText item(HSPrintf("%s[%d]", memberPath.c_str(), number));
  members = AddStringToList(members, item.get());
  // New members are appended, so the last index selects the one just added.
  ShowMembers(CountStringList(members) - 1);
  FindCommonColumns();
  return 1;
}

void DCLSelect::RemoveSelectedMember() {
  const int chosen = memberList ? memberList->GetSelection() : -1;
  // Covers a missing list, no selection and an index beyond the members.
  if (chosen < 0 || chosen >= CountStringList(members)) return;
  members = DeleteStringListEntry(members, chosen);
  ShowMembers(0);
  if (CountStringList(members) == 0) {
    DestroyStringList(columns);
    columns = nullptr;
    ShowColumns();
    UpdateButtons();
    return;
  }
  FindCommonColumns();
}

void DCLSelect::FindCommonColumns() {
  UpdateButtons();
  DestroyStringList(columns);
  columns = nullptr;
  // A layer is used only while its file is open, so both are kept together until the comparison
  // ends. The file sits behind a pointer because ReadFile cannot be copied or moved, while the
  // vector has to move its elements.
  struct Member {
    std::unique_ptr<ReadFile> file;
    GDBLayer_t* layer = nullptr;
  };
  std::vector<Member> opened;
  for (int i = 0; i < CountStringList(members); ++i) {
    std::string memberPath;
    int number = 0;
    Member m;
    if (SplitMember(members[i], &memberPath, &number)) {
      m.file = std::make_unique<ReadFile>(memberPath);
      if (m.file->fp) IMPTrapCallHere([&] { m.layer = GDBGetLayer(m.file->fp, number); });
    }
    // A member that could not be opened is kept with a null layer instead of being dropped. It
    // then matches no column, so the common list comes out empty instead of ignoring that member.
    opened.push_back(std::move(m));
  }
  GDBLayer_t* first = opened.empty() ? nullptr : opened.front().layer;
  // The first member sets the order, names and descriptions of the list. Each of its fields stays
  // only if every other member has a field of that name with a compatible type; a single member
  // therefore lists all its named fields.
  for (int f = 0; first && f < GDBGetNumFields(first); ++f) {
    const char* name = GDBGetFieldName(first, f);
    const int type = GDBGetFieldType(first, f);
    bool common = name != nullptr;
    for (size_t k = 1; common && k < opened.size(); ++k) {
      GDBLayer_t* other = opened[k].layer;
      const int at = other ? GDBGetFieldIndex(other, name) : -1;
      common = at >= 0 && Compatible(type, GDBGetFieldType(other, at));
    }
    if (common) columns = AddStringToList(columns, ColumnItem(first, f).c_str());
  }
  ShowColumns();
}

void DCLSelect::Accept() {
  // With no members or no file nothing is written and the dialog just closes.
  if (CountStringList(members) == 0 || !file) {
    RequestDeferredDelete();
    return;
  }
  // All the writing runs in one trap, so an error at any step ends the rest of it and control
  // comes back here.
  const int trapped = !IMPTrapCallHere([&] {
    GDBLayer_t* combined = nullptr;
    int oldCount = 0;
    if (segment == -1) {
      // Made through the file object, so that the project's trees show it.
      const char* name = NLSLookup("@CombinedLayerName:Combined");
      const char* description = NLSLookup("@NewCombinedVectorLayer:New Combined Vector Layer");
      TYRNFile* owner = fp2TYRNFile(file);
      combined =
          owner ? owner->CreateLayer(name, description, nullptr) : GDBCreateLayer(file, name, description, nullptr);
      if (!combined) return;
      // The new segment number is kept in the dialog, since the metadata calls below address the
      // layer by it. A new layer has no old entries, so oldCount stays 0.
      segment = GDBLayer2Segment(combined);
      if (owner) owner->SetNewSegmentAdded(segment);
    } else {
      oldCount = GDBGetNumCmb(file, segment);
      combined = GDBGetLayer(file, segment);
    }
    // The old entries are cleared before the members are written. Otherwise a list cut from four
    // members to two would leave entries 3 and 4 in the metadata.
    for (int n = 1; n <= oldCount; ++n)
      for (const char* form : {"Combined<%d>_Layer_REF", "Attribute<%d>_Query"}) {
        const HeapText key(HSPrintf(form, n));
        GDBSetMetaDataEntry(file, GDB_SEG_VECTOR, segment, key.get(), nullptr);
      }
    for (int i = 0; i < CountStringList(members); ++i) {
      std::string memberPath;
      int number = 0;
      if (SplitMember(members[i], &memberPath, &number))
        GDBAddCombinedLayer(file, segment, memberPath.c_str(), number, nullptr);
    }
    if (!combined) return;
    // The segment is written by its own layer, which keeps the file's
    // segment table in step with what it holds.
    combined->nFlags |= GDB_LAYER_MODIFIED;
    GDBSyncLayer(combined);
    // For the native format the layer is read again from the segment, so the map is given what was
    // just written. Other formats pass on the layer at hand.
    GDBLayer_t* reread = fp2type(file) == GDB_FORMAT_NATIVE ? IDBReGetLayer(file, segment) : combined;
    // The cast gives null both without a map layer and for one that is not a vector layer; then
    // nobody is notified.
    if (auto* shown = dynamic_cast<TYRNMapVectorLayer*>(mapLayer); shown && reread)
      shown->SendEvent(new JVectorChangeEvent(reread, -1, nullptr, nullptr));
  });
  // A failure is reported to the debug output, and the dialog closes in either case.
  if (trapped) Debug("DCLSelect: the combined layer could not be written: %s\n", IMPErrString());
  RequestDeferredDelete();
}

void DCLSelect::EventCB(XOMEvent* event) {
  auto* self = static_cast<DCLSelect*>(event->GetTarget());
  switch (static_cast<Action>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case kBrowse:
      self->Browse();
      break;
    case kRemove:
      self->RemoveSelectedMember();
      break;
    case kOk:
      self->Accept();
      break;
    case kCancel:
      // The dialog is still handling its own window's event here, so the deletion is deferred
      // instead of done on the spot.
      self->RequestDeferredDelete();
      break;
    case kHelp:
      YXTShowHelp("Vezide_Rozezi|Modify_Combined_Layer_Panel");
      break;
    case kGeometry:
      self->Layout();
      break;
    case kWindowGone:
      // Closing the window by other means ends the dialog just as Cancel does, without writing
      // anything.
      self->RequestDeferredDelete();
      break;
  }
}
