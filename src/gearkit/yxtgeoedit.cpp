// The georeferencing edit widget: binding a rendering-library georef and
// copying changes between it and the editor without echoes.
#include "gearkit/yxtgeoedit.h"

#include <strings.h>

#include <cmath>

#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrngeoref.h"
#include "gearkit/dbsizeman.h"
#include "gearkit/geoedit.h"
#include "gearkit/legacygeoref.h"
#include "gearkit/wuevents.h"

namespace {

// The list the widget's area is built with: the caller's resources, and
// behind them the class defaults (no margin, not resizable).
WUXResList WithDefaults(const WUXResList& resources) {
  // Built on the first call and kept for the life of the program, so later widgets share this one
  // list.
  static WUXResList* defaults = nullptr;
  if (!defaults) defaults = new WUXResList(wuxKeyFromList, wuxMargin, 0, wuxResizable, 0, wuxEnd);
  // A key the caller gave wins even when its value is 0, because the test is for its presence.
  WUXResList list(resources);
  for (int key : {int(wuxMargin), int(wuxResizable)})
    if (!list.Exist(key)) list.AddInt(key, defaults->GetInt(key, 0));
  return list;
}

// Cuts off the fraction, so 512.9 gives 512; a value below 1, or a NaN, gives the fallback.
int SizeOf(double value, int fallback) { return value >= 1 ? static_cast<int>(value) : fallback; }

}  // namespace

// Converts the object into a temporary Georef_t and compares in that form. Units must match apart
// from case. A corner may differ by ten times the pixel tolerance: 1e-7 against 1e-8 for units
// starting with LONG, otherwise 0.001 against 0.0001. So in metres a corner off by 0.0005 passes,
// while a pixel size off by 0.0005 fails. Null on either side gives 0.
int EqualsTYRNGeoref(const Georef_t* georef, const TYRNGeoref* object) {
  if (!georef || !object) return 0;
  Georef_t other;
  other.SetFromTYRNGeoref(object, 0);
  if (strcasecmp(georef->units, other.units) != 0) return 0;
  const bool geographic = strncasecmp(georef->units, "LONG", 4) == 0;
  const double size = geographic ? 1e-8 : 0.0001;
  const double corner = 10 * size;
  const double* a = georef->transform;
  const double* b = other.transform;
  return std::fabs(a[Georef_t::X0] - b[Georef_t::X0]) <= corner &&
         std::fabs(a[Georef_t::Y0] - b[Georef_t::Y0]) <= corner && std::fabs(a[Georef_t::A] - b[Georef_t::A]) <= size &&
         std::fabs(a[Georef_t::E] - b[Georef_t::E]) <= size && std::fabs(a[Georef_t::B] - b[Georef_t::B]) <= size &&
         std::fabs(a[Georef_t::D] - b[Georef_t::D]) <= size;
}

YXTGeoEdit::YXTGeoEdit(WUXParent* parent, const char* name, const WUXResList& resources)
    : WUXArea(parent, name, WithDefaults(resources)) {
  auto* bound = static_cast<TYRNGeoref*>(resources.GetPtr(kYXTGeoEditGeorefKey, nullptr));
  const int flags = resources.GetInt(kYXTGeoEditFlagsKey, 0);
  const int width = bound ? SizeOf(bound->GetXSize(), 512) : 512;
  const int height = bound ? SizeOf(bound->GetYSize(), 512) : 512;
  if (flags & kYXTGeoEditSizeManager) {
    sizeManager = CreateSizeControl(this, nullptr, flags, width, height, nullptr);
    editor = GetSizeControlEditor(sizeManager);
  } else {
    editor = CreateGeoEdit(width, height, nullptr, this, flags);
  }
  // Has to follow the creation of the editor, because SetGeoref returns at once without one.
  if (bound) SetGeoref(bound, 1);
}

YXTGeoEdit::~YXTGeoEdit() {
  // The callbacks go first, so that nothing torn down below can call GeoEditSyncCB on a
  // half-destroyed widget.
  if (geoRef) geoRef->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  Georef_t* georef = editor ? editor->georef : nullptr;
  if (georef) georef->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  if (editor) editor->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  // SetGeoref made this record, so it is destroyed here; the bound object is left alive. The
  // editor's pointer is cleared first so that its own teardown does not meet a dead record.
  if (geoRef && georef) {
    if (editor) editor->georef = nullptr;
    georef->DestroyNow();
  }
  // The size manager owns its editor; an editor made here goes with the
  // widget.
  if (sizeManager)
    sizeManager->DestroyNow();
  else
    delete editor;
  sizeManager = nullptr;
  editor = nullptr;
}

Georef_t* YXTGeoEdit::GetGeorefRecord() const { return editor ? editor->georef : nullptr; }

void YXTGeoEdit::SetGeoref(TYRNGeoref* georef, int copy) {
  if (!editor || !georef) return;
  // The first binding makes the record and hooks up record and editor; a later one reuses them, so
  // their callbacks are not added twice. The record is filled before its callback is added, which
  // keeps that fill away from GeoEditSyncCB.
  if (!geoRef || !editor->georef) {
    Georef_t* record = CreateGeoref();
    record->SetFromTYRNGeoref(georef, 1);
    record->AddCallback(WGeorefChangeEvent::Code, GeoEditSyncCB, EvImmediate, nullptr, this);
    SetGeoEditGeoref(editor, record);
    editor->AddCallback(WResizeEvent::Code, GeoEditSyncCB, EvImmediate, nullptr, this);
  }
  if (geoRef) geoRef->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  geoRef = georef;
  for (int code : {int(JProjectionChangedEvent::Code), int(JTransformChangedEvent::Code), int(JResizeEvent::Code)})
    geoRef->AddCallback(code, GeoEditSyncCB, EvImmediate, nullptr, this);
  // The callbacks are immediate, so a change event raised by the writes below reaches
  // GeoEditSyncCB before the write returns; the flag makes it leave at once.
  synchronising = 1;
  SetGeoEditImageSize(editor, SizeOf(geoRef->GetXSize(), editor->width), SizeOf(geoRef->GetYSize(), editor->height));
  if (!EqualsTYRNGeoref(editor->georef, geoRef)) editor->georef->SetFromTYRNGeoref(geoRef, copy);
  synchronising = 0;
}

// Picks the direction by the event's source: a change of the bound object goes to the editor's
// side, and a change of the record or of the editor's size goes to the object.
void YXTGeoEdit::GeoEditSyncCB(XOMEvent* event) {
  auto* self = static_cast<YXTGeoEdit*>(event->GetUserData());
  if (!self || self->synchronising || !self->editor || !self->geoRef) return;
  self->synchronising = 1;
  if (event->GetSource() == self->geoRef && event->GetCode() == JResizeEvent::Code) {
    // A new raster size keeps the extent: the editor turns it into new
    // pixel sizes, which the object then takes, so that both agree.
    SetGeoEditImageSize(self->editor, SizeOf(self->geoRef->GetXSize(), self->editor->width),
                        SizeOf(self->geoRef->GetYSize(), self->editor->height));
    if (self->editor->georef) self->editor->georef->CopyToTYRNGeoref(self->geoRef);
  } else if (event->GetSource() == self->geoRef) {
    if (self->editor->georef) self->editor->georef->SetFromTYRNGeoref(self->geoRef, 1);
  } else if (self->editor->georef) {
    self->geoRef->SetXYSize(self->editor->width, self->editor->height);
    self->editor->georef->CopyToTYRNGeoref(self->geoRef);
  }
  self->synchronising = 0;
}
