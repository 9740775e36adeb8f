// The edit-mode observer, the trim settings and the map-file helpers.
#include "cv/viewer/viewerhelpers.h"

#include <strings.h>
#include <cstdlib>

#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/debug.h"
#include "base/low/impexit.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/renderers/rasterview.h"
#include "base/xom/events.h"
#include "cv/app/appevents.h"

// ------------------------------------------------------------ the observer

namespace {

// Passes a raster view's drawing events to an edit-mode machine through a replaceable table, and
// keeps a settings object, field lookups, a growable integer list and a colour table. The observer
// reads the installed table at each event, so a change of table reaches observers that already
// exist. FindFieldIndex answers an index or -1, and the two field getters accept that -1 and
// answer their own "no value". A list goes through IntListInit before its first IntListAdd and
// ends with IntListFree.
const FSMPedObserverHooks* gPedSeams = nullptr;

// Null for an event that carries no rectangle; the refresh cases in Update then skip the hook.
const XOMRect* RectOf(XOMEvent* event) {
  auto* rectEvent = dynamic_cast<XOMRectEvent*>(event);
  return rectEvent ? &rectEvent->rect : nullptr;
}

}  // namespace

// Keeps the pointer, not a copy: the table must stay alive for as long as it is installed.
const FSMPedObserverHooks* FSMPedSetObserverHooks(const FSMPedObserverHooks* seams) {
  const FSMPedObserverHooks* former = gPedSeams;
  gPedSeams = seams;
  return former;
}

FSMPedObserver::FSMPedObserver(TYRNObject* parent, const char* name, TYRNRasterView* view, FSMPED* machine)
    : TYRNObserver(parent, name, view), machine(machine) {}

FSMPedObserver::~FSMPedObserver() = default;

void FSMPedObserver::Update(TYRNObject* subject, XOMEvent* event) {
  // Events of any other object, or of a view that is not a raster view,
  // are none of the machine's business.
  auto* view = dynamic_cast<TYRNRasterView*>(subject);
  if (!event || !view || subject != GetSubject() || !gPedSeams || !machine) return;
  switch (event->GetCode()) {
    case JViewportChangedEvent::Code:
      // The offsets are read from the view at delivery, not from the event, so the machine gets
      // the view's present position.
      if (gPedSeams->viewportChanged) gPedSeams->viewportChanged(machine, view->GetXOff(), view->GetYOff());
      break;
    case JImpendingRefreshEvent::Code:
      if (gPedSeams->impendingRefresh && RectOf(event)) gPedSeams->impendingRefresh(machine, *RectOf(event));
      break;
    case JCompletedRefreshEvent::Code:
      if (gPedSeams->completedRefresh && RectOf(event)) gPedSeams->completedRefresh(machine, *RectOf(event));
      break;
    default:
      break;
  }
}

// -------------------------------------------------------- the trim holder

namespace {
TrimHolder* gTrimHolder = nullptr;
}

TrimHolder::TrimHolder() { DebugOver(2, "<TrimHolder::TrimHolder>\n"); }

TrimHolder::~TrimHolder() { DebugOver(2, "<TrimHolder::~TrimHolder>\n"); }

TrimHolder* TrimHolder::Instance() {
  if (!gTrimHolder) {
    gTrimHolder = new TrimHolder();
    // Registered together with the creation, so an exit without any use of the settings has
    // nothing to release.
    IMPAtExit(Release);
  }
  return gTrimHolder;
}

void TrimHolder::Release() {
  delete gTrimHolder;
  // Cleared so that a later Instance() makes a new holder instead of handing out the deleted one.
  gTrimHolder = nullptr;
}

// ----------------------------------------------------- attribute helpers

int FindFieldIndex(const GDBLayer_t* layer, const char* name) {
  if (!layer || !name) return -1;
  for (int i = 0; i < layer->nFields; ++i) {
    const char* fieldName = layer->pasFieldDefn[i].pszName;
    // Fields without a name are passed over, and the lowest index wins among names that differ
    // only in case.
    if (fieldName && strcasecmp(fieldName, name) == 0) return i;
  }
  return -1;
}

int GetNonNegativeIntField(GDBLayer_t* layer, const GDBShape* shape, int field) {
  if (field == -1 || !layer || field >= layer->nFields) return -1;
  // The type is checked before the value's integer member is read; a field of another type answers
  // -1 like a missing value.
  if (layer->pasFieldDefn[field].nType != GDB_FIELD_INTEGER) return -1;
  const GDBField* value = GDBGetFieldValueQuickly(layer, shape, field);
  return value && value->i >= 0 ? value->i : -1;
}

const char* GetStringField(GDBLayer_t* layer, const GDBShape* shape, int field) {
  if (field == -1 || !layer || field < 0 || field >= layer->nFields) return nullptr;
  if (layer->pasFieldDefn[field].nType != GDB_FIELD_STRING) return nullptr;
  const GDBField* value = GDBGetFieldValueQuickly(layer, shape, field);
  return value ? value->s : nullptr;
}

namespace {
const int kIntListStep = 32;
}

void IntListInit(IntList* list) {
  list->values = static_cast<int32_t*>(std::calloc(kIntListStep, sizeof(int32_t)));
  list->count = 0;
  // When the allocation fails the capacity is 0, so the first IntListAdd tries again: realloc of a
  // null pointer allocates afresh.
  list->capacity = list->values ? kIntListStep : 0;
}

void IntListAdd(IntList* list, int32_t value) {
  // With 32 values in a capacity of 32, the next one grows the block to 64 before it is stored.
  if (list->count >= list->capacity) {
    const int grown = list->capacity + kIntListStep;
    auto* values = static_cast<int32_t*>(std::realloc(list->values, sizeof(int32_t) * grown));
    // Out of memory keeps the list as it was rather than losing it.
    if (!values) return;
    list->values = values;
    list->capacity = grown;
  }
  list->values[list->count++] = value;
}

void IntListFree(IntList* list) {
  std::free(list->values);
  // The cleared list can be filled again: IntListAdd sees capacity 0 and allocates 32 places.
  list->values = nullptr;
  list->count = 0;
  list->capacity = 0;
}

// -------------------------------------------------------- map-file palette

namespace {

struct PaletteEntry {
  uint8_t red, green, blue;
};

// The entries the viewer relies on; the rest of the format's table is not
// known here and reads black.
const PaletteEntry* MapFilePalette() {
  static PaletteEntry palette[256] = {};
  static int filled = 0;
  if (!filled) {
    const PaletteEntry first[9] = {{255, 255, 255}, {255, 0, 0}, {255, 104, 0}, {255, 185, 0}, {255, 255, 0},
                                   {174, 255, 0},   {0, 255, 0}, {0, 191, 0},   {0, 122, 0}};
    for (int i = 0; i < 9; ++i) palette[i] = first[i];
    for (int i = 184; i <= 215; ++i) {
      // A grey ramp in steps of 8: index 184 gives 0, 200 gives 128 and 215 gives 248.
      const auto v = static_cast<uint8_t>(8 * (i - 184));
      palette[i] = {v, v, v};
    }
    palette[253] = {255, 255, 255};
    palette[254] = {215, 215, 215};
    palette[255] = {0, 0, 0};
    filled = 1;
  }
  return palette;
}

}  // namespace

OMXColor2_t PaletteColor(int index) {
  OMXColor2_t colour{};
  colour.space = OMX_RGB;
  // An index outside the table answers the zeroed colour, which is black, still marked as RGB.
  if (index < 0 || index > 255) return colour;
  const PaletteEntry& entry = MapFilePalette()[index];
  colour.c.byte[0] = entry.red;
  colour.c.byte[1] = entry.green;
  colour.c.byte[2] = entry.blue;
  return colour;
}
