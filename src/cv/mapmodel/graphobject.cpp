// The view converters between map, raster, georeferenced and device coordinates, the graph-object base with its
// saving, bounds and priority order, and two small helpers: reopening hidden files of selectable layers and the
// classification report's tie to the current project.
#include "cv/mapmodel/graphobject.h"

#include <memory>
#include <string>

#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/viewlayer.h"
#include "base/xom/containers.h"
#include "base/xom/parsetree.h"
#include "cv/app/appevents.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/project.h"

namespace {

constexpr const char* kPriorityKey = "GOPriority";
constexpr const char* kDisplayableKey = "GODisplayable";

}  // namespace

// ------------------------------------------------------------ converters

ViewConverter::~ViewConverter() = default;

// Shifts x by the tile's corner and flips y, since raster y runs the other way from device y. With
// x0 = 256, y0 = 512 and h = 256, the point (300, 600) becomes (44, 168); y = 512 gives 256 and y
// = 768 gives 0.
int ViewConverter::RasterToDevice(double x, double y, double* outX, double* outY) {
  if (outX) *outX = x - x0;
  if (outY) *outY = h - (y - y0);
  return 1;
}

int ViewConverter::MapToRaster(double x, double y, double* outX, double* outY) {
  // Without a view the answer is 0 and the outputs are left as they were.
  return view ? view->MapToRaster(x, y, outX, outY) : 0;
}

int ViewConverter::RasterToMap(double x, double y, double* outX, double* outY) {
  return view ? view->RasterToMap(x, y, outX, outY) : 0;
}

// Goes through raster coordinates using the two virtual steps, so a subclass that overrides either
// one changes this result too.
int ViewConverter::MapToDevice(double x, double y, double* outX, double* outY) {
  double rx = 0, ry = 0;
  const int done = MapToRaster(x, y, &rx, &ry);
  // Runs even when the first step failed, so the outputs are written either way and only the
  // returned value tells whether they mean anything. With no view they come from raster (0, 0):
  // -x0 and h + y0.
  RasterToDevice(rx, ry, outX, outY);
  return done;
}

int ViewConverter::GeorefToRaster(double, double, double*, double*) { return 0; }
int ViewConverter::RasterToGeoref(double, double, double*, double*) { return 0; }
int ViewConverter::GeorefToDevice(double, double, double*, double*) { return 0; }

int GeorefViewConverter::GeorefToRaster(double x, double y, double* outX, double* outY) {
  // The result goes to locals first, so the caller's outputs change only on success and either may
  // be null.
  double rx = 0, ry = 0;
  if (!georef || !georef->GeorefToRaster(x, y, &rx, &ry)) return 0;
  if (outX) *outX = rx;
  if (outY) *outY = ry;
  return 1;
}

int GeorefViewConverter::RasterToGeoref(double x, double y, double* outX, double* outY) {
  double gx = 0, gy = 0;
  if (!georef || !georef->RasterToGeoref(x, y, &gx, &gy)) return 0;
  if (outX) *outX = gx;
  if (outY) *outY = gy;
  return 1;
}

int GeorefViewConverter::GeorefToDevice(double x, double y, double* outX, double* outY) {
  double rx = 0, ry = 0;
  const int done = GeorefToRaster(x, y, &rx, &ry);
  // As in MapToDevice, the outputs are written even on failure; callers must test the result.
  RasterToDevice(rx, ry, outX, outY);
  return done;
}

// ------------------------------------------------------------ graph object

TYRNGraphObject::TYRNGraphObject(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  mcRegisterTYRNClass("TYRNGraphObject", "TYRNObject", CreateGraphObject);
}

TYRNGraphObject::~TYRNGraphObject() = default;

int TYRNGraphObject::Serialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  tree->AddChild(new PTNInteger(kPriorityKey, priority));
  tree->AddChild(new PTNBool(kDisplayableKey, displayable));
  return 1;
}

// A missing key keeps the present value, so a tree with neither key leaves a new object at
// priority 0 and displayable. Only a null tree gives 0, which makes RestoreGraphObject destroy the
// object.
int TYRNGraphObject::Deserialize(const PTNSubTree* tree) {
  if (!tree) return 0;
  if (tree->GetChild(kPriorityKey)) priority = tree->GetChildAsInteger(kPriorityKey);
  if (tree->GetChild(kDisplayableKey)) displayable = tree->GetChildAsBool(kDisplayableKey) ? 1 : 0;
  return 1;
}

void TYRNGraphObject::Prepare(TYRNViewLayer*) {}

void TYRNGraphObject::Draw(VDS_t*, const double*, ViewConverter*) {}

// Setting the value it already has sends nothing, even with notify set. The field changes before
// the event goes out, so listeners that ask GetDisplayable get the new value.
void TYRNGraphObject::SetDisplayable(int value, int notify) {
  if (value == displayable) return;
  displayable = value;
  if (notify) SendEvent(new JGOVisibilityChangedEvent(this));
}

void TYRNGraphObject::GetBoundingBox(double* box) const {
  if (box) box[0] = box[1] = box[2] = box[3] = 0.0;
}

int TYRNGraphObject::NeedsSorting(XOMContainer* container) {
  if (!container) return 0;
  // Takes the container over so that both returns below destroy it. It is declared before the
  // iterator, which therefore goes first and never outlives what it walks.
  std::unique_ptr<XOMContainer> owned(container);
  XOMIter it(container);
  int seen = 0, previous = 0;
  for (XOMObject* o = it.Start(); o; o = it.Next()) {
    auto* object = dynamic_cast<TYRNGraphObject*>(o);
    // An object that is not a graph object counts as priority 0.
    const int p = object ? object->priority : 0;
    // Comparing neighbours is enough: 0, 5, 3 stops at 3 because 3 < 5. The seen flag keeps a
    // first object with a negative priority from being compared with the initial 0.
    if (seen && p < previous) return 1;
    previous = p;
    seen = 1;
  }
  return 0;
}

int TYRNGraphObject::ComparePriority(TYRNObject* a, TYRNObject* b) {
  auto* ga = dynamic_cast<TYRNGraphObject*>(a);
  auto* gb = dynamic_cast<TYRNGraphObject*>(b);
  // Priorities 7 and 3 give 1, but 4 and 4 give -1 whichever way round they are passed.
  if (ga && gb) return ga->priority > gb->priority ? 1 : -1;
  if (ga) return -1;
  if (gb) return 1;
  return -1;
}

bool TYRNGraphObject::PriorityLess(TYRNObject* a, TYRNObject* b) {
  auto* ga = dynamic_cast<TYRNGraphObject*>(a);
  auto* gb = dynamic_cast<TYRNGraphObject*>(b);
  // The comparison must stay strict: a standard sort needs false both ways for equal priorities,
  // and answering true for ties would break it.
  if (ga && gb) return ga->priority < gb->priority;
  // Two objects that are not graph objects give false both ways, so a stable sort leaves them in
  // their order after the graph objects.
  return ga && !gb;
}

TYRNObject* CreateGraphObject(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  return RestoreGraphObject<TYRNGraphObject>(parent, name, tree);
}

// ---- hidden files of selectable layers ----

int ReopenHiddenFilesVisitor::Test(const TYRNObject& object) {
  const auto* layer = dynamic_cast<const TYRNMapLayer*>(&object);
  return layer && layer->IsSelectable() ? 1 : 0;
}

int ReopenHiddenFilesVisitor::Visit(const TYRNObject& object) {
  const auto* layer = dynamic_cast<const TYRNMapLayer*>(&object);
  // Every path of the visit returns 1, whether a file was reopened or the object was passed over.
  if (!layer) return 1;
  const int id = layer->GetFileId();
  // An id of -1 means the layer has no file, and the project's manager is then not even asked for.
  FMFileManager* files = id != -1 ? GetProjectFileManager() : nullptr;
  if (!files || !files->IsHidden(id)) return 1;
  const char* name = files->GetFileName(id);
  if (!name) return 1;
  // The name belongs to the entry, which the open may change.
  const std::string path(name);
  // The layer count is an argument, so it is read before the open can alter the entry: a count of
  // 1 gives "r", 2 gives "r+".
  files->OpenHiddenFile(path.c_str(), files->GetLayerCount(id) == 1 ? "r" : "r+");
  return 1;
}

// ---- the classification report's tie ----

void ClassificationReportTieDestroyedCB(XOMEvent* event) {
  if (!event) return;
  // The source is the tied object now being destroyed and the target is the report given at
  // registration; both are needed to name the callback to take off.
  XOMEvObject* tie = event->GetSource();
  XOMEvObject* report = event->GetTarget();
  if (!tie || !report) return;
  tie->RemoveCallback(JCurrentProjectChangedEvent::Code, nullptr, EvImmediate, report, nullptr);
}
