// The map area's core: its anchors, construction and georeferencing, queries, undoable and plain setters, the
// surround and selection, the relay of its events to the map, and saving and reading it.
#include "cv/mapmodel/maparea.h"

#include <strings.h>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/dispatcher.h"
#include "base/xom/parsetree.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvprefs.h"
#include "cv/mapmodel/clippolygon.h"
#include "cv/mapmodel/fmowner.h"
#include "cv/mapmodel/tyrnmap.h"

namespace {

constexpr double kTolerance = 1e-9;
constexpr const char* kDefaultAreaName = "@TYRNMapArea-DefaultAreaName:Default Area Name";
constexpr int kObjectDestroyed = 6;

struct UnitsRow {
  const char* label;
  double millimetres;
};

// Rows without a factor serve as labels only; no area uses them.
constexpr UnitsRow kUnits[] = {
    {"@@Millimeters", 1.0},
    {"@@Inches", 0.0},
    {"@@Meter", 1000.0},
    {"@@Km", 1000000.0},
    {"@@Mile", 1609344.0},
    {"@@Yards", 0.0},
    {"@NautMile:Nautical mile", 0.0},
    {"@UKNautMile:UK Nautical mile", 0.0},
    {"@USFeet:US feet", 304.800609601},
    {"@@Feet", 304.8},
    {"@@Degrees", 111200000.0},
};
constexpr int32_t kUnitsCount = sizeof kUnits / sizeof kUnits[0];
constexpr int32_t kMetres = 2;
constexpr int32_t kDegrees = 10;

// The events that the area turns into one JMapChangedEvent on itself.
constexpr int kRelayedCodes[] = {
    JChildrenReorderedEvent::Code, ARELayerAddedEvent::Code, ARELayerRemovedEvent::Code,       ANCMovedEvent::Code,
    ANCResizedEvent::Code,         ANCRescaledEvent::Code,   AREScaleFactorModifiedEvent::Code};
constexpr int kGeorefCodes[] = {JProjectionChangedEvent::Code, JTransformChangedEvent::Code};

TYRNMapAreaHooks gSeams{};
int32_t gAreaCounter = 0;

bool Differs(double a, double b) { return std::fabs(a - b) >= kTolerance; }

int32_t UnitsIndexOf(const ProjInfo_t* projection) {
  if (!projection) return kMetres;
  switch (projection->gctp_units) {
    case 1:
      return 8;
    case 4:
      return kDegrees;
    case 5:
      return 9;
    default:
      return kMetres;
  }
}

char* CopyText(const char* text) { return text ? _HString(text) : nullptr; }

TYRNGeoref* NewAreaGeoref(TYRNObject* parent, const char* name) {
  TYRNGeoref* georef = new TYRNGeoref(parent, name);
  ProjInfo_t projection;
  Geosys2ProjInfo(&projection, "METER", 0, 0, 1, 1);
  georef->SetProjection(&projection);
  georef->SetXYSize(1, 1);
  georef->SetULLRCorners(0, 1, 1, 0);
  return georef;
}

// A key of the tree that holds a number (integer, boolean, char or double);
// a key of another type counts as absent, so that it leaves the default.
bool HasNumber(const PTNSubTree* tree, const char* key) {
  const XOMParseTreeNode* node = tree->GetChild(key);
  if (!node) return false;
  const char* cls = node->GetClassName();
  return !std::strcmp(cls, "PTNInteger") || !std::strcmp(cls, "PTNDouble") || !std::strcmp(cls, "PTNBool") ||
         !std::strcmp(cls, "PTNChar");
}

bool HasString(const PTNSubTree* tree, const char* key) {
  const XOMParseTreeNode* node = tree->GetChild(key);
  return node && !std::strcmp(node->GetClassName(), "PTNString");
}

// Runs fn on every child of the class, over a copy of the list so that fn
// may move or destroy the child.
template <class F>
void ForEachChildOf(const TYRNObject* parent, const char* className, F&& fn) {
  XOMArray* children = parent->GetChildrenMatching(nullptr, className);
  if (!children) return;
  for (int i = 0; i < children->GetCount(); ++i) fn(static_cast<TYRNObject*>((*children)[i]));
  delete children;
}

}  // namespace

void TYRNSetMapAreaHooks(const TYRNMapAreaHooks* seams) { gSeams = seams ? *seams : TYRNMapAreaHooks{}; }
const TYRNMapAreaHooks& GetMapAreaHooks() { return gSeams; }

// ------------------------------------------------------------------ anchors

ANCPoint ANCAnchorable::GetAnchorPaperPoint(int) const { return {}; }
ANCPoint ANCAnchorable::GetAnchorGroundPoint(int) const { return {}; }
ANCRect ANCAnchorable::GetPaperRect() const { return {}; }
ANCRect ANCAnchorable::GetGroundRect() const { return {}; }

void NormalizeProjection(ProjInfo_t* projection) {
  if (!projection) return;
  if (projection->flags == 1) ZYQ2GCTP(projection);
  if (projection->flags == 2) GCTP2ZYQ(projection);
}

// ------------------------------------------------------------ construction

TYRNMapArea::TYRNMapArea(TYRNMap* map, double paperX0, double paperY0, double, double, double groundX0, double groundY0,
                         double groundX1, double groundY1, double scaleValue, const char* name, int undo)
    : DeltaStepOwner<TYRNUndo>(map, nullptr) {
  Construct();
  EnableUndo(undo);
  SetDescription(name);
  SetPaperOrigin(paperX0, paperY0, 0);
  SetGroundExtents(groundX0, groundY0, groundX1, groundY1, 0, 1);
  SetScale(scaleValue, 0);
}

TYRNMapArea::TYRNMapArea() : DeltaStepOwner<TYRNUndo>(nullptr, nullptr) { Construct(); }

void TYRNMapArea::Construct() {
  mcRegisterTYRNClass("TYRNMapArea", "TYRNUndo", CreateFromTree);
  areaNumber = gAreaCounter++;
  char objectName[32];
  std::snprintf(objectName, sizeof objectName, "Area_%d", areaNumber);
  SetName(objectName);
  description = CopyText(kDefaultAreaName);
  keepScale = TKVAppPreferences::GetAutomaticResize() ? 1 : 0;
  georef = NewAreaGeoref(this, "GeorefRegion");
  WatchGeoref();
  TYRNUndo::EnableUndo(1);
  for (int code : kRelayedCodes) AddCallback(code, RelayCB, EvNormal, this, nullptr);
}

bool TYRNMapArea::IsGroundRectUsable(double x0, double y0, double x1, double y1) {
  return std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1) && x0 != x1 && y0 != y1;
}

void TYRNMapArea::ForgetGeoref() {
  if (!georef) return;
  for (int code : kGeorefCodes) georef->RemoveCallback(code, RelayCB, EvAny, this, nullptr);
}

void TYRNMapArea::WatchGeoref() {
  if (!georef) return;
  for (int code : kGeorefCodes) georef->AddCallback(code, RelayCB, EvNormal, this, nullptr);
}

TYRNMapArea::~TYRNMapArea() {
  Debug("~TYRNMapArea:  Destroying the area %s\n", GetNameRef() ? GetNameRef() : "");
  CleanupUndoStack();
  std::free(description);
  description = nullptr;
  ClipPolygonFree(clipPolygon);
  clipPolygon = nullptr;
  clipMode = 0;
}

void TYRNMapArea::DestroyRespond() {
  ForEachChildOf(this, "TYRNMapLayer", [](TYRNObject* layer) {
    layer->ChangeParent(nullptr);
    layer->Destroy();
  });
  if (surround) {
    TYRNObject* gone = surround;
    surround = nullptr;
    gone->RemoveCallback(kObjectDestroyed, SurroundDestroyedCB, EvAny, this, nullptr);
    gone->Destroy();
  }
  ForgetSelectionObject();
  clipBitmapLayer = nullptr;
  CleanupUndoStack();
  TYRNObject::DestroyRespond();
}

TYRNMap* TYRNMapArea::GetMap() const { return dynamic_cast<TYRNMap*>(GetParent()); }

// ------------------------------------------------------------------ queries

const char* TYRNMapArea::GetProjectionString() const {
  if (!georef) return nullptr;
  const ProjInfo_t* projection = georef->GetProjectionRef();
  return projection ? projection->geosys : nullptr;
}

void TYRNMapArea::GetPaperPosition(double* x, double* y) const {
  if (x) *x = paperX;
  if (y) *y = paperY;
}

void TYRNMapArea::GetPaperSize(double* width, double* height) const {
  const ANCRect r = GetPaperRect();
  if (width) *width = r.x1 - r.x0;
  if (height) *height = r.y1 - r.y0;
}

int32_t TYRNMapArea::IsDisplayed() const {
  if (userVisible) return 1;
  return GetDebugMode() != 0 ? 1 : 0;
}

double TYRNMapArea::GetUnitsFactor() const {
  return unitsIndex >= 0 && unitsIndex < kUnitsCount ? kUnits[unitsIndex].millimetres : 0.0;
}

const char* TYRNMapArea::GetUnitsLabel() const {
  return unitsIndex >= 0 && unitsIndex < kUnitsCount ? NLSLookup(kUnits[unitsIndex].label) : nullptr;
}

StringList TYRNMapArea::GetUnitsLabels() {
  StringList list = nullptr;
  for (const UnitsRow& row : kUnits) list = AddStringToList(list, NLSLookup(row.label));
  return list;
}

ANCRect TYRNMapArea::GetGroundRect() const {
  ANCRect r;
  if (!georef || !georef->GetExtents(&r.x0, &r.y0, &r.x1, &r.y1)) return ANCRect{};
  if (yReversed) std::swap(r.y0, r.y1);
  return r;
}

ANCRect TYRNMapArea::GetPaperRect() const {
  ANCRect r;
  r.x0 = paperX;
  r.y0 = paperY;
  if (!georef) return r;
  const ANCRect g = GetGroundRect();
  const double factor = GetUnitsFactor();
  r.x1 = r.x0 + factor * std::fabs(g.x1 - g.x0) / scale;
  r.y1 = r.y0 + factor * std::fabs(g.y1 - g.y0) / scale;
  return r;
}

ANCPoint TYRNMapArea::GetAnchorGroundPoint(int kind) const {
  ANCPoint p;
  if (kind < 0 || kind > 8 || !georef) return p;
  const double u = (kind % 3) * 0.5;
  const double v = (kind / 3) * 0.5;
  if (!georef->RasterToGeoref(u, v, &p.x, &p.y)) return ANCPoint{};
  return p;
}

ANCPoint TYRNMapArea::GetAnchorPaperPoint(int kind) const {
  const ANCPoint g = GetAnchorGroundPoint(kind);
  ANCPoint p;
  GeorefToPaper(g.x, g.y, &p.x, &p.y);
  return p;
}

void TYRNMapArea::Dump(FILE* file) const {
  if (!file) return;
  TYRNObject::Dump(file);
  std::fprintf(file, "mnUniqueId=%d, GeoInit=%d, PaperInit=%d, ScaleInit=%d\n", areaNumber, groundInit, paperInit,
               scaleInit);
  std::fprintf(file, "Desc=%s\n", description ? description : "(null)");
  std::fprintf(file, "PaperPosition=%f,%f  Scale=%f  ScaleFactor=%f\n", paperX, paperY, scale, scaleFactor);
  std::fprintf(file, "Priority=%d, Visible=%d, ShowBorder=%d, KeepScale=%d\n", priority, userVisible, showBorder,
               keepScale);
}

// --------------------------------------------------------- project and undo

void TYRNMapArea::MarkProjectModified() {
  TYRNObject* project = FindAncestorMatchingClassName("TYRNProject");
  if (auto* owner = dynamic_cast<TYRNFMOwner*>(project)) SetModifiedAndNotify(owner, 1);
}

void TYRNMapArea::AddDelta(int32_t kind, Delta* delta) {
  UndoMark();
  AppendDelta(kind, delta);
}

void TYRNMapArea::ReplayDelta(int kind, const Delta& delta) {
  switch (kind) {
    case AREA_DELTA_PAPER_ORIGIN: {
      DebugOver(2, "<Undoing Area::SetPaperPosition()> \n");
      const auto& d = static_cast<const DeltaXYPosition&>(delta);
      SetPaperOrigin(d.GetX(), d.GetY(), 0);
      break;
    }
    case AREA_DELTA_PAPER_EXTENTS: {
      DebugOver(2, "<Undoing Area::SetPaperRange()> \n");
      const auto& d = static_cast<const DeltaXYRange&>(delta);
      SetPaperExtents(d.GetValue(0), d.GetValue(1), d.GetValue(2), d.GetValue(3), 0);
      break;
    }
    case AREA_DELTA_GROUND_EXTENTS: {
      DebugOver(2, "<Undoing Area::SetGeoRange()> \n");
      const auto& d = static_cast<const DeltaXYRange&>(delta);
      SetGroundExtents(d.GetValue(0), d.GetValue(1), d.GetValue(2), d.GetValue(3), 0, 1);
      break;
    }
    case AREA_DELTA_DESCRIPTION:
      DebugOver(2, "<Undoing Area::SetDesc()> \n");
      SetDescription(static_cast<const DeltaString&>(delta).GetString());
      break;
    case AREA_DELTA_SCALE:
      DebugOver(2, "<Undoing Area::SetScale()> \n");
      SetScale(static_cast<const DeltaDouble&>(delta).GetValue(), 0);
      break;
    case AREA_DELTA_SCALE_FACTOR:
      DebugOver(2, "<Undoing Area::SetScalingFactor()> \n");
      SetScaleFactor(static_cast<const DeltaDouble&>(delta).GetValue());
      break;
    case AREA_DELTA_PRIORITY:
      DebugOver(2, "<Undoing Area::SetPriority()> \n");
      SetPriority(static_cast<const DeltaInteger&>(delta).GetValue(), 1);
      break;
    case AREA_DELTA_PAPER_CONSTANT:
      DebugOver(2, "<Undoing Area::SetPaperConstant()> \n");
      SetScaleConstant();
      break;
    case AREA_DELTA_SCALE_CONSTANT:
      DebugOver(2, "<Undoing Area::SetScaleConstant()> \n");
      SetPaperConstant();
      break;
    case AREA_DELTA_BORDER:
      DebugOver(2, "<Undoing Area::ShowBorder()> \n");
      ShowBorder(static_cast<const DeltaTBool&>(delta).GetValue());
      break;
    default:
      break;
  }
}

// -------------------------------------------------------- undoable setters

void TYRNMapArea::SetPaperOrigin(double x, double y, int extend) {
  paperInit = 1;
  if (!Differs(x, paperX) && !Differs(y, paperY)) return;
  AddDelta(AREA_DELTA_PAPER_ORIGIN, new DeltaXYPosition(paperX, paperY));
  auto* moved = new ANCMovedEvent(this);
  moved->DeltaX = x - paperX;
  moved->DeltaY = y - paperY;
  paperX = x;
  paperY = y;
  if (extend) ExtendPaper();
  SendEvent(moved);
}

void TYRNMapArea::SetPaperExtents(double x0, double y0, double x1, double y1, int extend) {
  const double dx = x0 - paperX;
  const double dy = y0 - paperY;
  const double w = x1 - x0;
  const double h = y1 - y0;
  const double k = scale / GetUnitsFactor();
  const ANCRect g = GetGroundRect();
  double nx0, nx1, ny0, ny1;
  if (g.x1 - g.x0 > 0) {
    nx0 = g.x0 + dx * k;
    nx1 = g.x0 + (w + dx) * k;
  } else {
    nx0 = g.x0 - dx * k;
    nx1 = g.x0 - (w + dx) * k;
  }
  if (g.y1 - g.y0 > 0) {
    ny0 = g.y0 + dy * k;
    ny1 = g.y0 + (h + dy) * k;
  } else {
    ny0 = g.y0 - dy * k;
    ny1 = g.y0 - (h + dy) * k;
  }
  // A paper rectangle without width or height would leave no ground at
  // all, which no georeferencing can hold.
  if (georef && !IsGroundRectUsable(nx0, ny0, nx1, ny1)) return;
  const ANCRect old = GetPaperRect();
  AddDelta(AREA_DELTA_PAPER_EXTENTS, new DeltaXYRange(old.x0, old.y0, old.x1, old.y1));
  paperX = x0;
  paperY = y0;
  if (!georef) return;
  SetCorners(nx0, ny0, nx1, ny1);
  if (extend) ExtendPaper();
  MarkProjectModified();
  SendEvent(new ANCResizedEvent(this));
}

void TYRNMapArea::SetCorners(double x0, double y0, double x1, double y1) { georef->SetULLRCorners(x0, y1, x1, y0); }

void TYRNMapArea::SetGroundExtents(double x0, double y0, double x1, double y1, int extend, int announce) {
  if (!georef) return;
  const bool usable = IsGroundRectUsable(x0, y0, x1, y1);
  if (!groundInit) {
    if (usable) SetCorners(x0, y0, x1, y1);
    fitToFirstLayer = 0;
    const ANCRect g = GetGroundRect();
    groundInit = usable && g.x0 < g.x1 && g.y0 < g.y1 ? 1 : 0;
    if (extend) ExtendPaper();
    return;
  }
  const ANCRect old = GetGroundRect();
  if (!Differs(x0, old.x0) && !Differs(y0, old.y0) && !Differs(x1, old.x1) && !Differs(y1, old.y1)) return;
  if (!usable) return;
  AddDelta(AREA_DELTA_GROUND_EXTENTS, new DeltaXYRange(old.x0, old.y0, old.x1, old.y1));
  if (!paperInit) return;
  XOMEvent* event = nullptr;
  if (keepScale == 1 && announce) {
    event = new ANCResizedEvent(this);
  } else {
    // The paper size stays; the scale follows the new extents in the
    // tighter direction (always y for degrees, whose x shrinks with
    // latitude). A paper without width or height gives no scale.
    const ANCRect p = GetPaperRect();
    const double factor = GetUnitsFactor();
    const double sx = factor * (x1 - x0) / (p.x1 - p.x0);
    const double sy = factor * (y1 - y0) / (p.y1 - p.y0);
    const double s = unitsIndex != kDegrees && sx > sy ? sx : sy;
    if (std::isfinite(s) && s > 0) scale = s;
    event = new ANCRescaledEvent(this);
  }
  SetCorners(x0, y0, x1, y1);
  SendEvent(event);
  if (announce) ExtendPaper();
}

int TYRNMapArea::SetDescription(const char* text) {
  if (text && description && !std::strcmp(text, description)) return 0;
  AddDelta(AREA_DELTA_DESCRIPTION, new DeltaString(description));
  std::free(description);
  description = CopyText(text);
  MarkProjectModified();
  SendEvent(new JDescriptionChangedEvent(this));
  return 1;
}

void TYRNMapArea::SetScale(double s, int extend) {
  if (!std::isfinite(s) || s <= 0 || !Differs(s, scale)) return;
  AddDelta(AREA_DELTA_SCALE, new DeltaDouble(scale));
  scale = s;
  scaleInit = 1;
  if (extend) ExtendPaper();
  MarkProjectModified();
  SendEvent(new ANCRescaledEvent(this));
}

void TYRNMapArea::SetScaleFactor(double f) {
  if (!std::isfinite(f) || f <= 0 || !Differs(f, scaleFactor)) return;
  AddDelta(AREA_DELTA_SCALE_FACTOR, new DeltaDouble(scaleFactor));
  scaleFactor = f;
  MarkProjectModified();
  SendEvent(new AREScaleFactorModifiedEvent(this));
}

int TYRNMapArea::SetPriority(int32_t p, int announce) {
  if (p < 0 || p > 32000) return 0;
  if (p == priority) return 1;
  AddDelta(AREA_DELTA_PRIORITY, new DeltaInteger(priority));
  priority = p;
  MarkProjectModified();
  if (announce) SendEvent(new JPriorityChangedEvent(this));
  return 1;
}

void TYRNMapArea::SetPaperConstant() {
  if (keepScale != 1) return;
  AddDelta(AREA_DELTA_PAPER_CONSTANT, new DeltaTBool(1));
  keepScale = 0;
  MarkProjectModified();
}

void TYRNMapArea::SetScaleConstant() {
  if (keepScale != 0) return;
  AddDelta(AREA_DELTA_SCALE_CONSTANT, new DeltaTBool(0));
  keepScale = 1;
  MarkProjectModified();
}

void TYRNMapArea::ShowBorder(int32_t b) {
  if (b == showBorder) return;
  MarkProjectModified();
  AddDelta(AREA_DELTA_BORDER, new DeltaTBool(showBorder));
  showBorder = b;
  SendEvent(new MAPAreaBorderChangedEvent(this));
}

// ------------------------------------------------------------ plain setters

void TYRNMapArea::SetDrawable(int32_t flag) {
  drawable = flag;
  if (!gSeams.setLayerDisplayable) return;
  ForEachChildOf(this, "TYRNMapLayer", [flag](TYRNObject* layer) { gSeams.setLayerDisplayable(layer, flag); });
}

void TYRNMapArea::SetUnitsFromProjection() {
  if (georef) unitsIndex = UnitsIndexOf(georef->GetProjectionRef());
}

int32_t TYRNMapArea::SetProjection(const ProjInfo_t* projection) {
  if (!projection || !georef) return 0;
  ProjInfo_t copy = *projection;
  NormalizeProjection(&copy);
  georef->SetProjection(&copy);
  unitsIndex = UnitsIndexOf(&copy);
  return unitsIndex;
}

// ---------------------------------------------------------------- surround

TYRNObject* TYRNMapArea::CreateNewSurround(const char* name, int32_t flag) {
  Debug("%s::CreateNewSurround() called on <%s>.\n", GetClassName(), GetNameRef() ? GetNameRef() : "");
  if (surround) {
    Debug("Warning: Attempting to create a surround on an area that already has one.\n");
    return surround;
  }
  if (!gSeams.createSurround) return nullptr;
  surround = gSeams.createSurround(this, name ? name : "@Surround:Surround", flag);
  if (surround) surround->AddCallback(kObjectDestroyed, SurroundDestroyedCB, EvImmediate, this, nullptr);
  return surround;
}

void TYRNMapArea::SurroundDestroyedCB(XOMEvent* event) {
  auto* area = static_cast<TYRNMapArea*>(event->GetTarget());
  auto* gone = static_cast<TYRNObject*>(event->GetSource());
  if (!area || area->surround != gone) return;
  gone->RemoveCallback(kObjectDestroyed, SurroundDestroyedCB, EvAny, area, nullptr);
  area->surround = nullptr;
}

// ---------------------------------------------------------------- selection

void TYRNMapArea::SetSelectionObject(TYRNObject* object) {
  if (object == selectionObject) return;
  ClearSelection();
  if (!object) return;
  selectionObject = object;
  if (object->GetParent() != this) object->ChangeParent(this);
  object->AddCallback(kObjectDestroyed, SelectionDestroyedCB, EvImmediate, this, nullptr);
}

void TYRNMapArea::ForgetSelectionObject() {
  if (!selectionObject) return;
  selectionObject->RemoveCallback(kObjectDestroyed, SelectionDestroyedCB, EvAny, this, nullptr);
  selectionObject = nullptr;
}

void TYRNMapArea::ClearSelection() {
  TYRNObject* gone = selectionObject;
  if (!gone) return;
  ForgetSelectionObject();
  gone->DestroyNow();
}

void TYRNMapArea::SelectionDestroyedCB(XOMEvent* event) {
  auto* area = static_cast<TYRNMapArea*>(event->GetTarget());
  if (area && area->selectionObject == event->GetSource()) area->ForgetSelectionObject();
}

int TYRNMapArea::RestoreSurround(PTNSubTree* tree) {
  if (!tree) return 0;
  TYRNObject* made = GetTYRNRegistry()->RecreateSerializedObjects(tree, this);
  if (!made || !made->IsA("SRDSurround")) return 0;
  if (gSeams.attachSurround) return gSeams.attachSurround(made, this);
  return 1;
}

void TYRNMapArea::DestroySurround() {
  if (!surround) return;
  TYRNObject* gone = surround;
  if (gSeams.detachSurround) gSeams.detachSurround(gone);
  if (surround == gone) {
    surround = nullptr;
    gone->RemoveCallback(kObjectDestroyed, SurroundDestroyedCB, EvAny, this, nullptr);
  }
  gone->DestroyNow();
}

// ------------------------------------------------------------------- relay

void TYRNMapArea::RelayCB(XOMEvent* event) {
  auto* area = static_cast<TYRNMapArea*>(event->GetTarget());
  if (!area || !area->GetParent()) return;
  DestroyMatchingEvents(EvNormal, -1, nullptr, area, RelayCB, nullptr);
  area->GetParent()->DebugOver(1, "Event = %s\n", event->GetClassName());
  area->SendEvent(new JMapChangedEvent(area, event, area));
}

// ----------------------------------------------------------- serialization

int TYRNMapArea::Serialize(PTNSubTree* tree) const {
  if (!tree) return 1;
  tree->AddChild(new PTNDouble("PapPosition_x", paperX));
  tree->AddChild(new PTNDouble("PapPosition_y", paperY));
  tree->AddChild(new PTNString("Description", description));
  tree->AddChild(new PTNDouble("GeoScale", scale));
  tree->AddChild(new PTNDouble("ScaleFactor", scaleFactor));
  tree->AddChild(new PTNInteger("Priority", priority));
  tree->AddChild(new PTNDouble("Rotation", rotation));
  tree->AddChild(new PTNInteger("UserVisible", userVisible));
  tree->AddChild(new PTNInteger("ShowBorder", showBorder));
  tree->AddChild(new PTNInteger("KeepScale", keepScale));
  tree->AddChild(new PTNInteger("IsClippingEnable", clippingEnable));
  if (!clipPolygon) return 1;
  tree->AddChild(new PTNInteger("CountourCount", clipPolygon->count));
  char key[48];
  char value[64];
  for (int32_t c = 0; c < clipPolygon->count; ++c) {
    const gpc_contour& contour = clipPolygon->contours[c];
    std::snprintf(key, sizeof key, "VerticesCount-%d", c);
    tree->AddChild(new PTNInteger(key, contour.count));
    std::snprintf(key, sizeof key, "HoleCount-%d", c);
    tree->AddChild(new PTNInteger(key, clipPolygon->holes[c]));
    for (int32_t v = 0; v < contour.count; ++v) {
      std::snprintf(key, sizeof key, "%d-%d", c, v);
      std::snprintf(value, sizeof value, "%24.15e %24.15e", contour.vertices[v].x, contour.vertices[v].y);
      tree->AddChild(new PTNString(key, value));
    }
  }
  return 1;
}

const char* const* TYRNMapArea::GetPastableClassList() const {
  static const char* const kPastable[] = {"TYRNMapVectorLayer",
                                          "TYRNMapRGBLayer",
                                          "TYRNMapPCTLayer",
                                          "TYRNMapBitmapLayer",
                                          "TYRNClassMetaLayer",
                                          "TYRNMapThematicLayer",
                                          nullptr};
  return kPastable;
}

void TYRNMapArea::PostDeserializeChildren(const PTNSubTree*) {
  if (gSeams.sortLayers) gSeams.sortLayers(this);
  if (gSeams.rebindMetaLayer) ForEachChildOf(this, "TYRNClassMetaLayer", gSeams.rebindMetaLayer);
}

namespace {

// Reads the clip outline of a restored tree. Counts come from the tree, so
// each is bounded by the leaves the tree actually holds: a huge or negative
// count cannot make the area allocate more than the tree could describe.
void RestoreClipOutline(const PTNSubTree* tree, gpc_polygon* polygon) {
  const int64_t leaves = tree->GetChildren().GetCount();
  int64_t contours = tree->GetChildAsInteger("CountourCount");
  if (contours < 0) contours = 0;
  if (contours > leaves) contours = leaves;
  char key[48];
  for (int32_t c = 0; c < contours; ++c) {
    std::snprintf(key, sizeof key, "VerticesCount-%d", c);
    int64_t count = HasNumber(tree, key) ? tree->GetChildAsInteger(key) : 0;
    if (count < 0) count = 0;
    if (count > leaves) count = leaves;
    std::snprintf(key, sizeof key, "HoleCount-%d", c);
    const int32_t hole = HasNumber(tree, key) ? tree->GetChildAsInteger(key) : 0;
    gpc_vertex* vertices = count ? static_cast<gpc_vertex*>(std::calloc(count, sizeof(gpc_vertex))) : nullptr;
    if (count && !vertices) return;
    for (int32_t v = 0; v < count; ++v) {
      std::snprintf(key, sizeof key, "%d-%d", c, v);
      // A missing vertex stays at the origin.
      if (HasString(tree, key)) std::sscanf(tree->GetChildAsString(key), "%lf %lf", &vertices[v].x, &vertices[v].y);
    }
    ClipPolygonAddContour(polygon, vertices, static_cast<int32_t>(count), hole);
    std::free(vertices);
  }
}

}  // namespace

TYRNObject* TYRNMapArea::CreateFromTree(TYRNObject* mapObject, const char* name, PTNSubTree* tree) {
  auto* map = dynamic_cast<TYRNMap*>(mapObject);
  if (!tree || !map) return nullptr;
  auto* area = new TYRNMapArea();
  area->SetName(name);
  map->AdoptArea(area);
  if (HasString(tree, "Description")) area->SetDescription(tree->GetChildAsString("Description"));
  if (HasNumber(tree, "PapPosition_x") && HasNumber(tree, "PapPosition_y"))
    area->SetPaperOrigin(tree->GetChildAsDouble("PapPosition_x"), tree->GetChildAsDouble("PapPosition_y"), 0);
  if (HasNumber(tree, "GeoScale")) area->SetScale(tree->GetChildAsDouble("GeoScale"), 0);
  if (HasNumber(tree, "ScaleFactor")) area->SetScaleFactor(tree->GetChildAsDouble("ScaleFactor"));
  if (HasNumber(tree, "Priority")) {
    // The map re-sorts its areas on the priority event, so a value equal to
    // the current one must still announce itself.
    const int32_t p = tree->GetChildAsInteger("Priority");
    if (p == area->priority) area->SetPriority(p + 1, 0);
    area->SetPriority(p, 1);
  }
  if (HasNumber(tree, "UserVisible")) area->userVisible = tree->GetChildAsInteger("UserVisible");
  if (HasNumber(tree, "ShowBorder")) area->ShowBorder(tree->GetChildAsInteger("ShowBorder"));
  if (HasNumber(tree, "KeepScale")) {
    if (tree->GetChildAsInteger("KeepScale"))
      area->SetScaleConstant();
    else
      area->SetPaperConstant();
  }
  double g[4] = {0, 0, 1, 1};
  static const char* const kRange[4] = {"GeoRange_XMin", "GeoRange_YMin", "GeoRange_XMax", "GeoRange_YMax"};
  bool all = true;
  for (const char* key : kRange) all = all && HasNumber(tree, key);
  if (all)
    for (int i = 0; i < 4; ++i) g[i] = tree->GetChildAsDouble(kRange[i]);
  area->SetGroundExtents(g[0], g[1], g[2], g[3], 0, 1);
  if (area->georef) area->georef->SetName("HiddenGeoref");
  area->AddCallback(JChildrenChangedEvent::Code, CreateGeorefManagerCB, EvImmediate, area, nullptr);
  area->AddCallback(JCreateCompleteEvent::Code, CreateGeorefManagerCB, EvImmediate, area, nullptr);
  if (HasNumber(tree, "IsClippingEnable")) area->clippingEnable = tree->GetChildAsInteger("IsClippingEnable");
  if (HasNumber(tree, "CountourCount")) {
    area->clipMode = 1;
    if (!area->clipPolygon) area->clipPolygon = static_cast<gpc_polygon*>(std::calloc(1, sizeof(gpc_polygon)));
    if (area->clipPolygon) RestoreClipOutline(tree, area->clipPolygon);
  }
  return area;
}

void TYRNMapArea::CreateGeorefManagerCB(XOMEvent* event) {
  auto* area = static_cast<TYRNMapArea*>(event->GetTarget());
  if (!area) return;
  if (event->GetCode() == JChildrenChangedEvent::Code) {
    TYRNObject* child = area->GetNamedChild("GeorefRegion");
    if (!child || !child->IsA("TYRNGeoref")) return;
    TYRNGeoref* hidden = area->georef;
    area->ForgetGeoref();
    area->georef = static_cast<TYRNGeoref*>(child);
    area->WatchGeoref();
    area->groundInit = 1;
    area->fitToFirstLayer = 0;
    area->SetUnitsFromProjection();
    area->RemoveCallback(JChildrenChangedEvent::Code, CreateGeorefManagerCB, EvAny, area, nullptr);
    area->RemoveCallback(JCreateCompleteEvent::Code, CreateGeorefManagerCB, EvAny, area, nullptr);
    if (hidden && hidden != area->georef) hidden->DestroyNow();
    return;
  }
  if (event->GetCode() == JCreateCompleteEvent::Code) {
    area->Debug("CreateGeorefManagerCB(): unexpectedly, no GeorefRegion was deserialized!\n");
    if (area->georef) area->georef->SetName("GeorefRegion");
    area->RemoveCallback(JChildrenChangedEvent::Code, CreateGeorefManagerCB, EvAny, area, nullptr);
    area->RemoveCallback(JCreateCompleteEvent::Code, CreateGeorefManagerCB, EvAny, area, nullptr);
  }
}
