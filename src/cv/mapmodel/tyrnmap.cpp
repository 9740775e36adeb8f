// The map's construction and reading, opening and closing its map text, properties and paper, making and ordering
// areas, its layers, undo, active objects and serialization.
#include "cv/mapmodel/tyrnmap.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include <sys/stat.h>

#include <ctime>

#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/omxrst/artcolortable.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/omxcolor.h"
#include "base/xom/parsetree.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/activeobjects.h"
#include "cv/mapmodel/drawstyleset.h"
#include "cv/mapmodel/fmowner.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/selectionnode.h"
#include "cv/mapmodel/tkvviewlayer.h"

namespace {

// Doubles of the map model closer than this are the same value.
constexpr double kTolerance = 1e-9;
// A quarter inch: the margin of a new area when none is given.
constexpr double kDefaultMargin = 6.35;

// Ids count up while the program runs and are not serialized, so an id names a map only within one
// session.
int32_t gNextUniqueId = 0;
// Held by value, so the caller's structure need not outlive the call that installs it. Entries may
// be null and are tested before use.
TYRNMapHooks gSeams{};

// The tolerance is absolute. 1.0 and 1.000000000001 are the same value, 1.0 and 1.00001 are not.
int Differs(double a, double b) { return std::fabs(a - b) >= kTolerance; }

// Naming a new area reads every area of the map, so this runs once per
// child and must be cheap: a plain area is told by its type at once, only
// other classes take the full cast (an area has two bases).
TYRNMapArea* AsArea(TYRNObject* child) {
  // The exact type match makes the static cast correct without a search through the bases. A null
  // child gives null.
  if (child && typeid(*child) == typeid(TYRNMapArea)) return static_cast<TYRNMapArea*>(child);
  return dynamic_cast<TYRNMapArea*>(child);
}

// A number a tree may hold for a key: an integer or a double leaf, finite.
// Anything else leaves the caller's default.
int ReadNumber(const PTNSubTree* tree, const char* key, double* value) {
  const XOMParseTreeNode* node = tree->GetChild(key);
  if (!node) return 0;
  const char* kind = node->GetClassName();
  // A leaf of another kind, such as a string, is refused here rather than converted to some
  // number.
  if (strcasecmp(kind, "PTNDouble") != 0 && strcasecmp(kind, "PTNInteger") != 0) return 0;
  const double v = tree->GetChildAsDouble(key);
  // Infinity and NaN are refused as well. The caller's value is written only on success.
  if (!std::isfinite(v)) return 0;
  *value = v;
  return 1;
}

// Areas sort before every other child and by ascending priority; children
// of equal rank keep their order.
bool SortsBefore(TYRNObject* a, TYRNObject* b) {
  TYRNMapArea* areaA = AsArea(a);
  TYRNMapArea* areaB = AsArea(b);
  // Two children that are not areas must compare as false both ways, or the sort would have no
  // consistent order to work with.
  if (!areaA || !areaB) return areaA && !areaB;
  return areaA->GetPriority() < areaB->GetPriority();
}

}  // namespace

// Null takes all hooks away again and leaves an empty table, so code that reads it needs no null
// test for the table itself.
void TYRNSetMapHooks(const TYRNMapHooks* seams) { gSeams = seams ? *seams : TYRNMapHooks{}; }

const TYRNMapHooks& TYRNGetMapHooks() { return gSeams; }

TYRNLayer* TYRNMap::CreateLayerFromFile(const char* fileReference, int kind, int number, const char* name) {
  if (!fileReference || !gSeams.createLayerFromFile) return nullptr;
  return gSeams.createLayerFromFile(this, fileReference, kind, number, name);
}

// ------------------------------------------------------------ construction

TYRNMap::TYRNMap(TYRNObject* project, const char* name) {
  // Name and description are set while the map has no parent, so MarkModified finds no owner and
  // does nothing. The last call, made after the parent is known, marks the owner once.
  Construct();
  if (name) {
    SetName(name);
    SetDescription(name);
  }
  ChangeParent(project);
  MarkModified(0);
}

// Leaves the map without name and parent; RestoreNew supplies both.
TYRNMap::TYRNMap() { Construct(); }

void TYRNMap::Construct() {
  mcRegisterTYRNClass("TYRNMap", "TYRNAbstractMap", CreateFromTree);
  description = _HString("Default Description");
  fileText = _HString("N/A");
  fileTimeText = _HString("N/A");
  uniqueId = gNextUniqueId++;
  // Runs the initial sheet through the setter, which works out paperInitialised.
  SetPaperSize(paper.x, paper.y, paper.x + paper.width, paper.y + paper.height);
  TKVApp* app = GetTKVApp();
  // Without an application object the selector gets a snap tolerance of zero.
  if (gSeams.createSelector) selector = gSeams.createSelector(this, app ? app->GetSnapTolerance() : 0.0);
  selectionNode = new SelectionNode();
  EnableUndo(1);
  scaleRangeDisplay = 1;
  viewLayerSwitch = 1;
  // The map listens to itself: changes of its list and removed areas are sent on as
  // JMapChangedEvent, so a listener can follow that one event.
  AddCallback(JGOListChangedEvent::Code, ChangeRelayCB, EvNormal, this, nullptr);
  AddCallback(MAPAreaRemovedEvent::Code, ChangeRelayCB, EvNormal, this, nullptr);
  if (gSeams.bindClipboardSelection) gSeams.bindClipboardSelection(this);
}

TYRNObject* TYRNMap::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  return RestoreNew(new TYRNMap(), parent, name, tree);
}

// The map gets its name and parent before its contents are read. If reading fails, which Restore
// reports only for a null tree, the map is destroyed and null is returned, so the caller has
// nothing to clean up.
TYRNObject* TYRNMap::RestoreNew(TYRNMap* map, TYRNObject* parent, const char* name, PTNSubTree* tree) {
  map->SetName(name);
  map->ChangeParent(parent);
  if (!map->Restore(tree)) {
    map->DestroyNow();
    return nullptr;
  }
  return map;
}

// Made on first use and owned by the map; the destructor deletes it.
DrawStyleSet& TYRNMap::GetDrawingSettings() {
  if (!drawingSettings) drawingSettings = new DrawStyleSet;
  return *drawingSettings;
}

TYRNMap::~TYRNMap() {
  DebugOver(2, "<TYRNMap::~TYRNMap()>\n");
  CleanupUndoStack();
  free(description);
  free(fileText);
  free(fileTimeText);
  // The selector goes back through the hook table that made it, so destroySelector has to stay
  // installed until the last map is gone.
  if (selector && gSeams.destroySelector) gSeams.destroySelector(selector);
  selector = nullptr;
  if (selectionNode) selectionNode->DestroyNow();
  selectionNode = nullptr;
  delete drawingSettings;
  drawingSettings = nullptr;
  // A map deleted without being destroyed still lets go of its tables.
  for (int i = 0; i < rstSlotCount; ++i)
    if (rstSlots[i]) DropRST(rstSlots[i]);
  // The slot array is freed last, after the loop has dropped the tables it still refers to.
  free(rstSlots);
}

// The base class comes last: MarkModified needs the parent, and Close still sends its event to
// listeners.
void TYRNMap::DestroyRespond() {
  CleanupUndoStack();
  MarkModified(0);
  defaultRST = -1;
  Close();
  TYRNAbstractMap::DestroyRespond();
}

void TYRNMap::Dump(FILE* file) const {
  TYRNObject::Dump(file);
  std::fprintf(file, "UniqueId=%d\n", uniqueId);
  std::fprintf(file, "Desc=%s\n", description ? description : "");
  std::fprintf(file, "Paper: Init=%d Size=%g,%g,%g,%g\n", paperInitialised, paper.x, paper.y, paper.width,
               paper.height);
  std::fprintf(file, "Default Scale=%f\n", defaultScale);
}

const char* const* TYRNMap::GetPastableClassList() const {
  static const char* const kPastable[] = {"TYRNMapArea", nullptr};
  return kPastable;
}

int TYRNMap::Open(const char*, void*) { return 0; }

int TYRNMap::Close() {
  // A table for a surround belongs to its surround element, which keeps it.
  for (int i = 0; i < rstSlotCount; ++i) {
    RSTAbstract* rst = rstSlots[i];
    if (!rst) continue;
    // An ordinary table is dropped here. For a surround table only the map's side is undone: the
    // slot is cleared, the live count is lowered by hand since DropRST is not called, and the
    // table lives on.
    if (!rst->IsForSurround()) {
      DropRST(rst);
      continue;
    }
    rstSlots[i] = nullptr;
    --rstLiveCount;
    // The surviving table must not call back into a map that may soon be gone.
    rst->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  }
  // Sent even when the map held no tables.
  SendEvent(new MAPClosedEvent(nullptr));
  return 1;
}

void* TYRNMap::Load() { return nullptr; }

FILE* TYRNMap::OpenMapText(const char* path) {
  if (!path) return nullptr;
  // A missing or unreadable file must come back as null instead of ending in a fatal error.
  FILE* file = IMPWithoutFatal([&] { return DKOpen(path, 4, "r"); });
  if (!file) return nullptr;
  struct stat status {};
  std::string when = "N/A";
  if (DKStat(path, &status)) {
    // The time text from ctime ends with a line break, which is stripped so that it can be shown
    // in a line. If the status cannot be read the text stays "N/A".
    when = std::ctime(&status.st_mtime);
    while (!when.empty() && when.back() == '\n') when.pop_back();
  }
  // The stored path and time change only after a successful open; a failed one keeps those of the
  // former file. The path must not be the map's own fileText, which is freed before the copy.
  free(fileText);
  free(fileTimeText);
  fileText = _HString(path);
  fileTimeText = _HString(when.c_str());
  return file;
}

int TYRNMap::CloseMapText(FILE** file) {
  // The caller's pointer is cleared before the file is closed, so a second call answers 0 and does
  // not close twice. Errors of closing are not reported.
  if (!file || !*file) return 0;
  FILE* open = *file;
  *file = nullptr;
  IMPWithoutFatal([&] { return DKClose(open); });
  return 1;
}

int TYRNMap::CloseFile() { return 0; }

TYRNViewLayer* TYRNMap::CreateViewLayer(TYRNObject* view, XOMEvObject* area, double xSize, double ySize,
                                        int printMode) {
  DebugOver(2, "<TYRNMap::CreateViewLayer()>\n");
  // A height below 1 is worked out from the paper's proportions: for a sheet of 200 by 100 and a
  // width of 400 it is 100 * 400 / 200 = 200. A sheet without width, or a very flat one, gives 1.
  if (ySize < 1) {
    ySize = paper.width > 0 ? paper.height * xSize / paper.width : 0;
    if (ySize < 1) ySize = 1;
  }
  // The cast gives null for an object that is not an area, and the view layer is then made without
  // one.
  return new TYRNTKVViewLayer(this, dynamic_cast<TYRNMapArea*>(area), nullptr, view, xSize, ySize, 0, 255, 255, 255,
                              printMode);
}

// -------------------------------------------------------------- properties

int TYRNMap::MarkModified(int notify) {
  // A map without a parent does nothing, not even send the event that was asked for. An owner that
  // is no TYRNFMOwner is not marked, but the event still goes out.
  TYRNObject* owner = GetParent();
  if (!owner) return 0;
  if (owner->IsA("TYRNFMOwner")) SetModifiedAndNotify(static_cast<TYRNFMOwner*>(owner), 1);
  if (notify) SendEvent(new JMapChangedEvent(nullptr));
  return 0;
}

int TYRNMap::SetDescription(const char* text) {
  // Besides saving an empty undo step, this covers a caller that passes the map's own description,
  // which would otherwise be freed before it is copied.
  if (description && text && std::strcmp(description, text) == 0) return 0;
  // The old text has to be recorded before it is freed.
  AddDelta(MAP_DELTA_DESCRIPTION, new DeltaString(description));
  free(description);
  description = text ? _HString(text) : nullptr;
  MarkModified(0);
  SendEvent(new JDescriptionChangedEvent(nullptr));
  // The change is announced twice: plainly, and with the map's id for listeners that tell maps
  // apart by it.
  auto* event = new MAPDescriptionChangedEvent(nullptr);
  event->MapId = uniqueId;
  SendEvent(event);
  return 0;
}

void TYRNMap::GetPaperRect(TYRNPaperRect* rect) const {
  if (rect) *rect = paper;
}

// The four numbers are two corners, not a corner and a size.
void TYRNMap::SetPaperSize(const double* rect) {
  if (rect) SetPaperSize(rect[0], rect[1], rect[2], rect[3]);
}

void TYRNMap::SetPaperSize(double x0, double y0, double x1, double y1) {
  // The far corner can be compared with width and height because a stored sheet begins at 0,0.
  if (paperInitialised && !Differs(x0, paper.x) && !Differs(y0, paper.y) && !Differs(x1, paper.width) &&
      !Differs(y1, paper.height))
    return;
  // The old sheet is recorded as corners, the form in which ReplayDelta hands it back to this
  // method.
  AddDelta(MAP_DELTA_PAPER_SIZE, new DeltaXYRange(paper.x, paper.y, paper.x + paper.width, paper.y + paper.height));
  // The sheet is shifted to the origin and its areas go with it. Corners 10,20 and 220,317 store a
  // sheet of 210 by 297, and each area moves by -10,-20, which keeps its place on the sheet.
  paper = {0.0, 0.0, x1 - x0, y1 - y0};
  paperInitialised = paper.width > 0 && paper.height > 0 ? 1 : 0;
  if (Differs(x0, 0.0) || Differs(y0, 0.0))
    for (int i = 0; i < GetChildCount(); ++i)
      if (TYRNMapArea* area = AsArea(GetChild(i))) area->MoveBy(-x0, -y0, 0, 0);
  // View layers were made for the former sheet and have to be built anew.
  DestroyViewLayers();
  MarkModified(0);
  SendEvent(new MAPPaperSizeChangedEvent(nullptr));
}

void TYRNMap::SetDefaultScale(double scale) {
  // An infinite scale would make every new area's ground infinite.
  if (!(scale > 0) || !std::isfinite(scale) || !Differs(scale, defaultScale)) return;
  // Undo needs the value from before, so it is recorded ahead of the assignment.
  AddDelta(MAP_DELTA_DEFAULT_SCALE, new DeltaDouble(defaultScale));
  defaultScale = scale;
  MarkModified(0);
  SendEvent(new MAPDefaultScaleChangedEvent(nullptr));
}

// Pulls a point onto the nearest edge and tells whether it moved. On a sheet of 210 by 297 the
// point -5,300 becomes 0,297 with answer 1; a point on the edge stays and gives 0.
int TYRNMap::ClampToPaper(double* x, double* y) const {
  int moved = 0;
  if (*x < paper.x)
    *x = paper.x, moved = 1;
  else if (*x > paper.width)
    *x = paper.width, moved = 1;
  if (*y < paper.y)
    *y = paper.y, moved = 1;
  else if (*y > paper.height)
    *y = paper.height, moved = 1;
  return moved;
}

// ------------------------------------------------------------------- areas

char* TYRNMap::MakeUniqueAreaName() const {
  // Compares descriptions, not object names, with case ignored. With "New Area" alone the result
  // is "New Area(2)"; with "New Area(4)" present it is "New Area(5)", and gaps are not filled. The
  // base text is translated, so areas named in another language do not count. The caller frees the
  // result.
  const char* base = NLSLookup("@NewArea:New Area");
  const size_t length = std::strlen(base);
  int plain = 0;
  int numbered = 0;
  long largest = 0;
  for (int i = 0; i < GetChildCount(); ++i) {
    TYRNMapArea* area = AsArea(GetChild(i));
    const char* text = area ? area->GetDescription() : nullptr;
    if (!text || strncasecmp(text, base, length) != 0) continue;
    if (text[length] == '(') {
      // A number too large for the name scheme counts as the largest one
      // that still leaves room for the next.
      errno = 0;
      long n = std::strtol(text + length + 1, nullptr, 10);
      // With the cap the next number is at most INT_MAX.
      if (errno == ERANGE || n > INT_MAX - 1) n = INT_MAX - 1;
      if (!numbered || n > largest) largest = n;
      numbered = 1;
    } else {
      // Whatever else begins with the base text counts as a plain use, "New Area North" included.
      plain = 1;
    }
  }
  if (numbered) return HSPrintf("%s(%ld)", base, largest + 1);
  if (plain) return HSPrintf("%s(2)", base);
  return _HString(base);
}

int TYRNMap::NewArea(double marginX, double marginY) {
  // One margin that is missing or negative resets both.
  if (marginX <= 0 || marginY <= 0) marginX = marginY = kDefaultMargin;
  double px0 = paper.x, py0 = paper.y, px1 = paper.x + paper.width, py1 = paper.y + paper.height;
  // When a margin is as large as the sheet or larger, the area takes the whole sheet.
  if (marginX < paper.width && marginY < paper.height) {
    px0 = paper.x + marginX;
    py0 = paper.y + marginY;
    px1 = paper.width - marginX;
    py1 = paper.height - marginY;
  }
  // Paper lengths are in millimetres, and the factor 0.001 turns them into metres on the ground.
  // On a sheet 210 wide with margin 10 the area runs from 10 to 200; at scale 1000 the ground runs
  // from 10 to 10 + 190 * 1000 * 0.001 = 200.
  const double gx1 = px0 + (px1 - px0) * defaultScale * 0.001;
  const double gy1 = py0 + defaultScale * (py1 - py0) * 0.001;
  HeapText name(MakeUniqueAreaName());
  auto* area = new TYRNMapArea(this, px0, py0, px1, py1, px0, py0, gx1, gy1, defaultScale, name.get(), 1);
  area->SetFitToFirstLayer(1);
  area->CentreOnPaper();
  area->SetPriority(GetLastVisibleAreaNumber() + 1, 1);
  return AdoptArea(area);
}

// Both rectangles are read as two corners. Unlike NewArea it neither centres the area nor sets a
// priority. The answer is the new area's id, or -1.
int TYRNMap::CreateArea(const double* paperRect, const double* groundRect, double scale, const char* name) {
  if (!paperRect || !groundRect) return -1;
  auto* area = new TYRNMapArea(this, paperRect[0], paperRect[1], paperRect[2], paperRect[3], groundRect[0],
                               groundRect[1], groundRect[2], groundRect[3], scale, name, 1);
  return AdoptArea(area);
}

int TYRNMap::AdoptArea(TYRNMapArea* area) {
  if (!area) return -1;
  area->ChangeParent(this);
  // AreaDestroyedCB reads the id from the area itself, so it is installed as an immediate
  // callback.
  area->AddCallback(WObjectDestroyEvent::Code, AreaDestroyedCB, EvImmediate, this, this);
  area->AddCallback(JPriorityChangedEvent::Code, AreaPriorityChangedCB, EvImmediate, this, nullptr);
  area->AddCallback(JMapChangedEvent::Code, ChangeRelayCB, EvNormal, this, nullptr);
  area->AddCallback(JGOListChangedEvent::Code, ChangeRelayCB, EvNormal, this, nullptr);
  RefreshActiveObjectLinks();
  // Announced after the area has become a child, so that a listener can look it up by the id in
  // the event.
  auto* event = new MAPAreaAddedEvent(nullptr);
  event->MapId = uniqueId;
  event->AreaId = area->GetAreaId();
  SendEvent(event);
  area->ShowBorder(borderSetting);
  MarkModified(0);
  return area->GetAreaId();
}

// Neither this nor RemoveAreaObject deletes the area. It is handed back, or null when no area has
// that id.
TYRNMapArea* TYRNMap::RemoveArea(int number) {
  TYRNMapArea* area = FindAreaByIndex(number);
  if (area) RemoveAreaObject(area);
  return area;
}

void TYRNMap::RemoveAreaObject(TYRNMapArea* area) {
  area->RemoveCallback(-1, nullptr, EvAny, this, this);
  // The map listens for this event itself and follows it with a JMapChangedEvent, so none is sent
  // here.
  auto* event = new MAPAreaRemovedEvent(nullptr);
  event->AreaId = area->GetAreaId();
  SendEvent(event);
  MarkModified(0);
}

int TYRNMap::AreasOutOfOrder() const {
  const int n = GetChildCount();
  if (n == 0) return 0;
  TYRNMapArea* first = AsArea(GetChild(0));
  int running = first ? first->GetPriority() : 0;
  for (int i = first ? 1 : 0; i < n; ++i) {
    TYRNMapArea* area = AsArea(GetChild(i));
    if (!area) continue;
    // Priorities must rise strictly: 1, 3, 7 is in order, while 1, 2, 2 is not. Children that are
    // no areas are passed over.
    if (area->GetPriority() <= running) return 1;
    running = area->GetPriority();
  }
  return 0;
}

void TYRNMap::SortAreaByPrio() {
  DebugOver(2, "<TYRNMap::SortAreaByPrio> called on %s\n", GetNameRef() ? GetNameRef() : "");
  std::vector<TYRNObject*> order;
  for (int i = 0; i < GetChildCount(); ++i) order.push_back(GetChild(i));
  // The sort must be stable, as equal priorities and the children behind the areas rely on keeping
  // their order.
  std::stable_sort(order.begin(), order.end(), SortsBefore);
  XOMArray sorted;
  for (TYRNObject* child : order) sorted.Add(child);
  ReorderChildren(&sorted);
}

int TYRNMap::MoveArea(TYRNMapArea* area, TYRNMapArea* before) {
  if (!area || !HasChild(area) || (before && !HasChild(before))) return 0;
  int position = before ? GetChildren().GetIndex(before) : GetChildCount();
  // An area sent to the end takes the priority of the last one. Since equal priorities keep their
  // order, a later sort leaves it behind that area.
  if (!before) area->SetPriority(GetLastAreaPriority(), 0);
  const int current = GetChildren().GetIndex(area);
  if (position == -1 || position == current) return 0;
  XOMArray order(GetChildren());
  // Works on a copy of the list. The index of the other area is looked up again after the removal,
  // since it may have shifted: moving A before C in A, B, C gives B, A, C.
  order.Remove(area);
  if (before)
    order.InsertAt(order.GetIndex(before), area);
  else
    order.Add(area);
  order.Pack();
  ReorderChildren(&order);
  // Sent by the area, so it reaches the map through AreaPriorityChangedCB, which sorts again if
  // priorities and order disagree.
  area->SendEvent(new JPriorityChangedEvent(nullptr));
  return 1;
}

// The number is the id from GetAreaId, not the position among the children.
TYRNMapArea* TYRNMap::FindAreaByIndex(int number) const {
  for (int i = 0; i < GetChildCount(); ++i)
    if (TYRNMapArea* area = AsArea(GetChild(i)))
      if (area->GetAreaId() == number) return area;
  return nullptr;
}

// Compares object names, not descriptions, with case ignored; the first match in child order wins.
TYRNMapArea* TYRNMap::FindAreaByName(const char* name) const {
  if (!name) return nullptr;
  for (int i = 0; i < GetChildCount(); ++i)
    if (TYRNMapArea* area = AsArea(GetChild(i)))
      if (area->GetNameRef() && strcasecmp(area->GetNameRef(), name) == 0) return area;
  return nullptr;
}

// The caller deletes the array; the areas in it still belong to the map.
XOMArray* TYRNMap::GetAreas() const {
  auto* areas = new XOMArray;
  for (int i = 0; i < GetChildCount(); ++i)
    if (TYRNMapArea* area = AsArea(GetChild(i))) areas->Add(area);
  return areas;
}

int TYRNMap::GetAreaCount() const {
  int count = 0;
  for (int i = 0; i < GetChildCount(); ++i)
    if (AsArea(GetChild(i))) ++count;
  return count;
}

// Looks from the end, so the answer is the highest priority as long as the areas are sorted. -1
// means there are none.
int TYRNMap::GetLastAreaPriority() const {
  for (int i = GetChildCount() - 1; i >= 0; --i)
    if (TYRNMapArea* area = AsArea(GetChild(i))) return area->GetPriority();
  return -1;
}

// Answers an id, not a priority. Generation areas and hidden ones are passed over.
int TYRNMap::GetLastVisibleAreaNumber() const {
  for (int i = GetChildCount() - 1; i >= 0; --i)
    if (TYRNMapArea* area = AsArea(GetChild(i)))
      if (!area->IsGenerationArea() && area->IsDisplayed()) return area->GetAreaId();
  return -1;
}

void TYRNMap::AreaDestroyedCB(XOMEvent* event) {
  auto* map = static_cast<TYRNMap*>(event->GetTarget());
  auto* area = static_cast<TYRNMapArea*>(event->GetSource());
  map->RemoveArea(area->GetAreaId());
}

void TYRNMap::AreaPriorityChangedCB(XOMEvent* event) {
  auto* map = static_cast<TYRNMap*>(event->GetTarget());
  // Without a broken order there is nothing to move, and no change event is sent.
  if (!map->AreasOutOfOrder()) return;
  map->SortAreaByPrio();
  map->SendEvent(new JMapChangedEvent(nullptr, event, static_cast<TYRNObject*>(event->GetSource())));
}

void TYRNMap::ChangeRelayCB(XOMEvent* event) {
  auto* map = static_cast<TYRNMap*>(event->GetTarget());
  map->MarkModified(0);
  XOMEvent* cause = event;
  // When an area already reports a change with a cause, that cause is passed on instead of the
  // area's event, so listeners see what happened first and not a chain of relays. The map does not
  // listen to its own JMapChangedEvent, so this cannot run in a circle.
  if (event->GetCode() == JMapChangedEvent::Code)
    if (const XOMEvent* inner = static_cast<JMapChangedEvent*>(event)->GetCause()) cause = const_cast<XOMEvent*>(inner);
  map->SendEvent(new JMapChangedEvent(nullptr, cause));
}

// ------------------------------------------------------------------ layers

XOMArray* TYRNMap::GetLayersOf(const char* className) const {
  // Looks only at direct children of the areas. The caller deletes the array but not the layers.
  auto* layers = new XOMArray;
  for (int i = 0; i < GetChildCount(); ++i)
    if (TYRNMapArea* area = AsArea(GetChild(i)))
      for (int k = 0; k < area->GetChildCount(); ++k)
        if (area->GetChild(k)->Verify(className)) layers->Add(area->GetChild(k));
  return layers;
}

XOMArray* TYRNMap::GetMapLayers() const { return GetLayersOf("TYRNMapLayer"); }

XOMArray* TYRNMap::GetVectorLayers() const { return GetLayersOf("TYRNMapVectorLayer"); }

XOMArray* TYRNMap::GetRasterLayers() const { return GetLayersOf("TYRNMapRasterLayer"); }

int TYRNMap::GetVectorLayerCount() const {
  XOMArray* layers = GetVectorLayers();
  const int count = layers->GetCount();
  delete layers;
  return count;
}

namespace {

// Two colours name one ink: palette colours by their palette and number,
// whatever their tint; others when equal in their space.
bool SameInk(const OMXColor2_t& a, const OMXColor2_t& b) {
  if (a.space != b.space) return false;
  // The tint is left out on purpose: number 5 of a palette at half and at full tint counts once.
  if (a.space == OMX_PALETTE) return a.palette == b.palette && a.c.index[0] == b.c.index[0];
  return OMXAreColorsEqual(&a, &b) != 0;
}

}  // namespace

OMXColor2_t* TYRNMap::GetColorList(int space, int* count) const {
  std::vector<OMXColor2_t> found;
  std::vector<const RSTAbstract*> seen;
  XOMArray* layers = GetMapLayers();
  for (int i = 0; i < layers->GetCount(); ++i) {
    auto* layer = static_cast<TYRNMapLayer*>((*layers)[i]);
    for (int kind : {0, 1}) {
      const RSTAbstract* table = layer->GetRST(kind);
      // Layers may share a table, and each table needs to be read only once.
      if (!table || std::find(seen.begin(), seen.end(), table) != seen.end()) continue;
      seen.push_back(table);
      int n = 0;
      OMXColor2_t** colors = GetListOfColorbyRST(table->GetREPStyleList(), space, &n);
      for (int k = 0; k < n; ++k)
        if (std::none_of(found.begin(), found.end(), [&](const OMXColor2_t& c) { return SameInk(c, *colors[k]); }))
          found.push_back(*colors[k]);
      // Only the array of pointers is freed; the colours were copied by value into the result.
      std::free(colors);
    }
  }
  delete layers;
  // The extra zeroed entry keeps the allocation from being empty when no colour is found. The
  // caller releases the list with free.
  auto* list = static_cast<OMXColor2_t*>(std::calloc(found.size() + 1, sizeof(OMXColor2_t)));
  std::copy(found.begin(), found.end(), list);
  if (count) *count = static_cast<int>(found.size());
  return list;
}

// --------------------------------------------------------- active objects

TYRNObject* TYRNMap::GetActiveObjectLink() const { return GetLink("MapActiveObjectLink", 0); }

TYRNObject* TYRNMap::GetActiveObject(const char* member) const {
  // The link child keeps its members as links of the member's name, after
  // the prefix of the window it serves: it alone knows that prefix.
  TYRNObject* link = GetActiveObjectLink();
  if (!link || !member) return nullptr;
  if (auto* active = dynamic_cast<TYRNActiveObjectLink*>(link)) return active->GetActiveObject(member);
  // A link child of another class is asked for the plain member name, without a window prefix.
  return link->GetLink(member, 0);
}

// Tries three sources in turn: the active area if it belongs to this map and is no generation
// area, then the area holding the active layer, then the first ordinary area. Null means that none
// of them fits.
TYRNMapArea* TYRNMap::GetCurrentArea() const {
  TYRNMapArea* active = AsArea(GetActiveArea());
  if (active && active->GetParent() == this && !active->IsGenerationArea()) return active;
  if (TYRNObject* layer = GetActiveLayer())
    if (TYRNMapArea* area = AsArea(layer->GetParent()))
      if (area->GetParent() == this) return area;
  for (int i = 0; i < GetChildCount(); ++i)
    if (TYRNMapArea* area = AsArea(GetChild(i)))
      if (!area->IsGenerationArea()) return area;
  return nullptr;
}

TYRNObject* TYRNMap::GetCurrentLayer(const char* classes) const {
  TYRNObject* active = GetActiveLayer();
  // An active layer of this map is the answer whatever classes asks for; the class list only
  // guides the search that follows.
  if (active && active->Verify("TYRNMapLayer") && active->IsDescendant(this)) return active;
  TYRNMapArea* area = GetCurrentArea();
  if (!area || !classes) return nullptr;
  std::vector<std::string> names;
  // Splits the list at its bars: "TYRNMapVectorLayer|TYRNMapRasterLayer" gives two names. Empty
  // parts match nothing.
  for (const char* start = classes;;) {
    const char* bar = std::strchr(start, '|');
    names.emplace_back(start, bar ? bar - start : std::strlen(start));
    if (!bar) break;
    start = bar + 1;
  }
  // The order of the layers decides, not that of the names: the first layer of any wanted class is
  // taken.
  for (int i = 0; i < area->GetChildCount(); ++i) {
    TYRNObject* child = area->GetChild(i);
    if (!child->Verify("TYRNMapLayer")) continue;
    for (const std::string& name : names)
      if (!name.empty() && child->Verify(name.c_str())) return child;
  }
  return nullptr;
}

void TYRNMap::RefreshActiveObjectLinks() {
  if (gSeams.refreshActiveObjectLink)
    for (int i = 0; i < GetChildCount(); ++i)
      if (GetChild(i)->IsA("TYRNActiveMapObjectLink")) gSeams.refreshActiveObjectLink(GetChild(i));
  // Sent even when no refresh hook is installed.
  SendEvent(new JActiveChildChangedEvent(nullptr));
}

// ----------------------------------------------------------- serialization

int TYRNMap::Serialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  tree->AddChild(new PTNString("Description", description));
  // Width and height are enough, since the sheet begins at 0,0; Restore sets it from there.
  tree->AddChild(new PTNDouble("PaperSizeX", paper.width));
  tree->AddChild(new PTNDouble("PaperSizeY", paper.height));
  tree->AddChild(new PTNDouble("DefaultScale", defaultScale));
  tree->AddChild(new PTNInteger("UserVisible", userVisible));
  SerializeDefaultRST(tree);
  return 1;
}

// Writes generation areas first, then the other areas, then the remaining children. Views of class
// TYRNGWSView are left out, and a child that yields no tree is skipped.
void TYRNMap::SerializeChildren(PTNSubTree* node) const {
  auto add = [node](TYRNObject* child) {
    if (PTNSubTree* tree = child->SerializeTree()) node->AddChild(tree);
  };
  for (int i = 0; i < GetChildCount(); ++i)
    if (TYRNMapArea* area = AsArea(GetChild(i)))
      if (area->IsGenerationArea()) add(area);
  for (int i = 0; i < GetChildCount(); ++i)
    if (TYRNMapArea* area = AsArea(GetChild(i)))
      if (!area->IsGenerationArea()) add(area);
  for (int i = 0; i < GetChildCount(); ++i) {
    TYRNObject* child = GetChild(i);
    if (!child->IsA("TYRNMapArea") && !child->IsA("TYRNGWSView")) add(child);
  }
}

// Missing or unusable entries leave the present values, and only a null tree is a failure. Values
// go through the ordinary setters, so their events are sent and the owner is marked. A width
// without a height is ignored.
int TYRNMap::Restore(const PTNSubTree* tree) {
  if (!tree) return 0;
  const XOMParseTreeNode* text = tree->GetChild("Description", "PTNString");
  if (text) SetDescription(static_cast<const PTNString*>(text)->GetValue());
  double width = 0, height = 0;
  // A sheet of negative size is no sheet: the default stays.
  if (ReadNumber(tree, "PaperSizeX", &width) && ReadNumber(tree, "PaperSizeY", &height) && width >= 0 && height >= 0)
    SetPaperSize(0, 0, width, height);
  double value = 0;
  if (ReadNumber(tree, "DefaultScale", &value)) SetDefaultScale(value);
  if (tree->GetChild("UserVisible", "PTNInteger")) SetUserVisible(tree->GetChildAsInteger("UserVisible"));
  RestoreDefaultRST(tree);
  return 1;
}

TYRNMap* TYRNMap::Clone() {
  // The copy is made by writing the map to a tree and letting the registry build it again under
  // the same parent, so it holds what serialization keeps and nothing else.
  PTNSubTree* tree = SerializeTree();
  TYRNObject* made = nullptr;
  if (tree) {
    // Building the copy is no user change: nothing of it may land in the
    // open undo step.
    TYRNUndoManager* manager = TYRNUndoManager::Get();
    // The former state is remembered so that undo which was off is not switched on at the end.
    const int undoWasOn = manager && manager->IsUndoEnabled();
    if (manager) manager->DisableUndo();
    {
      IMPFatalScope quiet(0);
      made = GetTYRNRegistry()->RecreateSerializedObjects(tree, GetParent());
    }
    if (manager && undoWasOn) manager->EnableUndo();
  }
  UndoMark();
  // Null when writing or rebuilding failed; the tree is deleted in either case.
  auto* copy = dynamic_cast<TYRNMap*>(made);
  if (copy) {
    HeapText name(HSPrintf("Clone of %s", GetNameRef() ? GetNameRef() : ""));
    copy->SetName(name.get());
    HeapText text(HSPrintf("Clone of %s", description ? description : ""));
    copy->SetDescription(text.get());
    copy->SendEvent(new JMapChangedEvent(nullptr));
  }
  delete tree;
  return copy;
}

// -------------------------------------------------------------------- undo

void TYRNMap::EnableUndo(int on) {
  TYRNUndo::EnableUndo(on);
  EnableUndoChildren(on);
}

void TYRNMap::UndoMark() {
  // The base class may add no step. Only when the latest step really changed are it and the
  // manager's step noted, and AddDelta records nothing unless both still match.
  const void* before = Peek();
  TYRNUndo::UndoMark();
  if (Peek() != before) {
    TYRNUndoManager* manager = TYRNUndoManager::Get();
    markedManagerStep = manager ? manager->GetCurrentStep() : nullptr;
    markedState = Peek();
  }
}

void* TYRNMap::RestoreState(void* state, int isUndo, int keepCurrent) {
  // The replayed step is gone: a later setter needs a new mark.
  markedState = nullptr;
  markedManagerStep = nullptr;
  return DeltaStepOwner<TYRNAbstractMap>::RestoreState(state, isUndo, keepCurrent);
}

// Takes ownership of the delta: it is either appended to the step or deleted here, so callers must
// not touch it afterwards.
void TYRNMap::AddDelta(int kind, Delta* delta) {
  // Peek answers the map's latest step even when the caller did not mark
  // the map for the step now open: recording there would make undoing an
  // earlier step revert this change too.
  TYRNUndoManager* manager = TYRNUndoManager::Get();
  // The map's latest step must be the one it marked, and the manager must still have the same step
  // open. While a step is replayed these tests do not apply, because the setters then record the
  // opposite change.
  const int marked = markedState && markedState == Peek() && manager && markedManagerStep == manager->GetCurrentStep();
  if (!IsRestoringState() && !marked) {
    delete delta;
    return;
  }
  AppendDelta(kind, delta);
}

// Replays through the ordinary setters, which record the value they replace. If the scale went
// from 1000 to 500, the step holds 1000; undoing it sets 1000 and records 500 for the way back.
void TYRNMap::ReplayDelta(int kind, const Delta& delta) {
  switch (kind) {
    case MAP_DELTA_DESCRIPTION:
      SetDescription(static_cast<const DeltaString&>(delta).GetString());
      break;
    case MAP_DELTA_DEFAULT_SCALE:
      SetDefaultScale(static_cast<const DeltaDouble&>(delta).GetValue());
      break;
    case MAP_DELTA_PAPER_SIZE: {
      double x0, y0, x1, y1;
      static_cast<const DeltaXYRange&>(delta).Get(&x0, &y0, &x1, &y1);
      SetPaperSize(x0, y0, x1, y1);
      break;
    }
    case MAP_DELTA_DEFAULT_RST:
      SetDefaultRST(static_cast<const DeltaInteger&>(delta).GetValue(), 1);
      break;
    default:
      DebugOver(1, "<Undo not yet implemented for this operation...>\n");
      break;
  }
}
