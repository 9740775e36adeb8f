// The database size manager: the mode menu, the size and pixel-size fields
// and the recomputation that keeps them, the bounds and the georef in step.
#include "gearkit/dbsizeman.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/low/nls.h"
#include "base/proj/angles.h"
#include "gearkit/compat.h"
#include "gearkit/geoedit.h"
#include "gearkit/geoeditdialog.h"
#include "gearkit/legacygeoref.h"
#include "gearkit/wuevents.h"
#include "gearkit/wuutil.h"
#include "wux/events.h"
#include "wux/list.h"
#include "wux/parent.h"

namespace {

// The native raster file keeps its size in fields of eight digits.
constexpr double kLargestNativeSize = 99999999;

// The order is that of the menu, not of the mode numbers: SizeModeCB turns entries 0, 1 and 2 into
// modes 1, 0 and 2.
const char* const kModeTexts[] = {"@DBSM-PLGeo:Use pixels/lines and bounds.",
                                  "@DBSM-PLRes:Use pixels/lines and resolution.",
                                  "@DBSM-GeoRes:Use bounds and resolution."};

// Kind 3 is the geographic one, whose pixel sizes are shown and read as degrees, minutes and
// seconds. Without an editor or a georef the answer is false and plain numbers are used.
bool Geographic(const DBSizeMan* m) { return m->editor && m->editor->georef && m->editor->georef->kind == 3; }

void ShowPixelSize(DBSizeMan* m, WUXElement* field, double value) {
  // Sizes are shown without their sign, so a line height of -30 appears as 30.0000. SizeFieldsCB
  // puts the minus back when it reads the field.
  if (!field) return;
  char text[40];
  if (Geographic(m)) {
    DecToDMS(std::fabs(value), 6, text);
    // Cuts the text to 15 characters, the width the pixel-size fields are created with.
    text[15] = '\0';
  } else {
    std::snprintf(text, sizeof text, "%-.4f", std::fabs(value));
  }
  field->SetText(text, 0);
}

void ShowSize(WUXElement* field, int value) {
  if (!field) return;
  char text[24];
  std::snprintf(text, sizeof text, "%d", value);
  field->SetText(text, 0);
}

void ShowAll(DBSizeMan* m, double x, double y, int pixels, int lines) {
  // While this is set, SizeFieldsCB and GeorefChangedCB return at once, so the manager's own
  // writing does not start another recomputation.
  m->writing = 1;
  ShowPixelSize(m, m->xPixelSizeField, x);
  ShowPixelSize(m, m->yPixelSizeField, y);
  ShowSize(m->pixelsField, pixels);
  ShowSize(m->linesField, lines);
  m->writing = 0;
}

void ShowFromGeoref(DBSizeMan* m) {
  GeoEdit_t* e = m->editor;
  if (!e) return;
  if (e->georef)
    ShowAll(m, e->georef->transform[Georef_t::A], e->georef->transform[Georef_t::E], e->width, e->height);
  else
    ShowAll(m, 0, 0, e->width, e->height);
  // ShowAll has just written zeros and cleared the flag, so it is set again while the two pixel
  // sizes are blanked; without a georef there is no pixel size to show.
  if (!e->georef) {
    m->writing = 1;
    if (m->xPixelSizeField) m->xPixelSizeField->SetText("", 0);
    if (m->yPixelSizeField) m->yPixelSizeField->SetText("", 0);
    m->writing = 0;
  }
}

// A typed pixel size: degrees, minutes and seconds on a geographic georef,
// where an unreadable text is one second of arc.
double ReadPixelSize(const DBSizeMan* m, const WUXElement* field, bool absolute) {
  const char* text = field && field->GetText() ? field->GetText() : "";
  if (Geographic(m)) {
    double value = 0;
    // Neither of the two low bits set means the text could not be read. One second is 1/3600,
    // about 0.000278 degrees, which keeps the size away from zero.
    if (!(DMSToDec(text, &value) & 3)) value = 1.0 / 3600;
    return std::fabs(value);
  }
  // An unreadable text gives 0, which SizeFieldsCB replaces before it divides.
  const double value = std::atof(text);
  return absolute ? std::fabs(value) : value;
}

int ReadSize(const WUXElement* field) {
  const char* text = field && field->GetText() ? field->GetText() : "";
  // An unreadable text gives 0, which SizeFieldsCB raises to 1.
  return std::atoi(text);
}

void GeorefChangedCB(XOMEvent* event) {
  auto* m = static_cast<DBSizeMan*>(event->GetUserData());
  // SizeFieldsCB changes the georef itself with the flag set; reacting then would refill the
  // fields in the middle of its update.
  if (!m->writing) ShowFromGeoref(m);
}

void GeorefWatchCB(XOMEvent* event);

// Follows the georef the editor is bound to.
void Watch(DBSizeMan* m) {
  Georef_t* georef = m->editor ? m->editor->georef : nullptr;
  if (georef == m->watched) return;
  // The -1, null and EvAny match any code, function and priority, so this drops both callbacks
  // that carry this manager as user data. It must happen before the pointer moves on, or the old
  // georef would go on calling the manager.
  if (m->watched) m->watched->RemoveCallback(-1, nullptr, EvAny, nullptr, m);
  m->watched = georef;
  if (georef) {
    georef->AddCallback(WGeorefChangeEvent::Code, GeorefChangedCB, EvImmediate, nullptr, m);
    georef->AddCallback(WObjectDestroyEvent::Code, GeorefWatchCB, EvImmediate, nullptr, m);
  }
}

void GeorefWatchCB(XOMEvent* event) {
  auto* m = static_cast<DBSizeMan*>(event->GetUserData());
  // A georef that goes is no longer watched; a new binding is announced
  // by the editor.
  if (event->GetCode() == WObjectDestroyEvent::Code) {
    // Only the pointer is cleared, since the georef is already being destroyed. The comparison
    // keeps the end of some other georef from dropping the one now watched.
    if (event->GetSource() == m->watched) m->watched = nullptr;
    return;
  }
  Watch(m);
}

void ManagerDestroyCB(XOMEvent* event) {
  auto* m = static_cast<DBSizeMan*>(event->GetUserData());
  // The georef may outlive the manager, so its callbacks go first. Then the editor is deleted, and
  // the manager's own memory is released later because its destroy event is still being delivered.
  if (m->watched) m->watched->RemoveCallback(-1, nullptr, EvAny, nullptr, m);
  m->watched = nullptr;
  if (m->editor) {
    delete m->editor;
    m->editor = nullptr;
  }
  m->RequestDeferredDelete();
}

}  // namespace

DBSizeMan* CreateSizeControl(WUXParent* parent, Georef_t* georef, int flags, int pixels, int lines, WUXArea** out) {
  auto* m = new DBSizeMan;
  auto* area = new WUXArea(parent, "SizeControlA", wuxEnd);
  {
    StringList items = nullptr;
    for (const char* text : kModeTexts) items = AddStringToList(items, NLSLookup(text));
    m->modeMenu = new WUXOptionMenu(area, "ModeOM", wuxStringList, items, wuxEnd);
    DestroyStringList(items);
    // Entry 0 corresponds to mode 1, the manager's initial mode. The menu has no callback yet, so
    // the two must agree from the start.
    m->modeMenu->SetSelection(0, 0, 0);
  }
  WUXElement* sizeLabel = MakeFactoryElement(0, area, "SizeL", "@SizeL:Size:", 0, m->modeMenu, nullptr);
  m->pixelsField = MakeFactoryElement(1, area, "XSizeTF", nullptr, 7, m->modeMenu, sizeLabel);
  WUXElement* pixelsLabel = MakeFactoryElement(0, area, "XSizeL", "@@Pixels", 0, m->modeMenu, m->pixelsField);
  m->linesField = MakeFactoryElement(1, area, "YSizeTF", nullptr, 7, m->modeMenu, pixelsLabel);
  MakeFactoryElement(0, area, "YSizeL", "@@Lines", 0, m->modeMenu, m->linesField);
  WUXElement* resLabel = MakeFactoryElement(0, area, "ResL", "@PixelSizeL:Pixel Size:", 0, sizeLabel, nullptr);
  m->xPixelSizeField = MakeFactoryElement(1, area, "ResXTF", nullptr, 15, sizeLabel, resLabel);
  WUXElement* xLabel = MakeFactoryElement(0, area, "ResXL", "@@X", 0, sizeLabel, m->xPixelSizeField);
  m->yPixelSizeField = MakeFactoryElement(1, area, "ResYTF", nullptr, 15, sizeLabel, xLabel);
  MakeFactoryElement(0, area, "ResYL", "@@Y", 0, sizeLabel, m->yPixelSizeField);
  m->editor = CreateGeoEdit(pixels, lines, georef, area, flags);
  // The editor's rows go below the pixel-size row, not over the menu.
  if (m->editor->area && m->yPixelSizeField) m->editor->area->Place(wuxTopAttach, m->yPixelSizeField, wuxEnd);
  // The first fill comes before the callbacks are attached, so it cannot trigger a recomputation.
  ShowFromGeoref(m);
  for (WUXElement* field : {m->pixelsField, m->linesField, m->xPixelSizeField, m->yPixelSizeField})
    if (field) field->AddCallback(WUXValueChangedEvent::Code, SizeFieldsCB, EvImmediate, nullptr, m);
  m->modeMenu->AddCallback(WUXValueChangedEvent::Code, SizeModeCB, EvImmediate, nullptr, m);
  m->AddCallback(WObjectDestroyEvent::Code, ManagerDestroyCB, EvImmediate, nullptr, m);
  // The editor announces a new binding with this event, and GeorefWatchCB then moves the callbacks
  // to the new georef. The Watch call below covers the georef bound at creation.
  m->editor->AddCallback(WDataMappingEvent::Code, GeorefWatchCB, EvImmediate, nullptr, m);
  Watch(m);
  if (out) *out = area;
  return m;
}

GeoEdit_t* GetSizeControlEditor(DBSizeMan* m) { return m ? m->editor : nullptr; }

void SizeModeCB(XOMEvent* event) {
  auto* m = static_cast<DBSizeMan*>(event->GetUserData());
  const int index = m->modeMenu->GetSelection();
  m->mode = index == 0 ? 1 : index == 1 ? 0 : 2;
}

// Runs when any of the four fields changes. The upper-left corner stays fixed in all modes; the
// mode decides which of lower-right corner, pixel size and image size is derived from the others.
void SizeFieldsCB(XOMEvent* event) {
  auto* m = static_cast<DBSizeMan*>(event->GetUserData());
  GeoEdit_t* e = m->editor;
  if (m->writing || !e || !e->georef) return;
  Georef_t* g = e->georef;
  int pixels = ReadSize(m->pixelsField), lines = ReadSize(m->linesField);
  double x = ReadPixelSize(m, m->xPixelSizeField, false);
  // Lines run downwards on the map, so the height is read without its sign and then negated.
  double y = -ReadPixelSize(m, m->yPixelSizeField, true);
  const double x0 = g->transform[Georef_t::X0], y0 = g->transform[Georef_t::Y0];
  // The old lower-right corner, from the size and transform before this edit: 100 pixels of 30
  // from 500000 end at 503000.
  double x1 = e->width * g->transform[Georef_t::A] + x0, y1 = e->height * g->transform[Georef_t::E] + y0;
  // A zero extent would give a zero pixel size or count, so it is opened slightly, to the right
  // here and downwards for y.
  if (std::fabs(x1 - x0) < 1e-7) x1 = x0 + 0.0001;
  if (std::fabs(y1 - y0) < 1e-7) y1 = y0 - 0.0001;
  if (pixels < 1) pixels = 1;
  if (lines < 1) lines = 1;
  // Mode 2 divides by this value.
  if (x == 0) x = 1.0;
  if (y == 0) y = 1.0;
  // Starting from the typed size lets the limit below apply to modes 0 and 1 as well.
  double nx = pixels, ny = lines;
  switch (m->mode) {
    case 1:
      // With the extent of 3000 from above and 200 pixels typed, the pixel size becomes 15.
      x = (x1 - x0) / pixels;
      y = (y1 - y0) / lines;
      break;
    case 0:
      // With 200 pixels of 10 typed, the right edge moves to 502000.
      x1 = pixels * x + x0;
      y1 = lines * y + y0;
      break;
    case 2: {
      // The signs of extent and pixel size do not matter for a count: 3000 at a size of 40 gives
      // 75 pixels.
      nx = std::fabs((x1 - x0) / x);
      ny = std::fabs((y1 - y0) / y);
      break;
    }
    default:
      break;
  }
  // A pixel size far below the extent asks for more pixels than a native
  // file can hold: refused before any integer is made of it.
  if (!(nx <= kLargestNativeSize && ny <= kLargestNativeSize)) {
    // The test is written as a negated "not larger", so a NaN is refused too. The fields then go
    // back to the georef's values, and no change event is sent.
    PopupWarning(NLSLookup("@DBSM-TooLarge:The pixel size gives a database larger than 99999999 pixels or lines."),
                 nullptr);
    ShowFromGeoref(m);
    return;
  }
  if (m->mode == 2) {
    // Rounds to the nearest whole count; 0.3 would round to 0 and is raised to 1.
    pixels = static_cast<int>(nx + 0.5);
    lines = static_cast<int>(ny + 0.5);
    if (pixels < 1) pixels = 1;
    if (lines < 1) lines = 1;
    // 3000 at a size of 70 gives 42.857, rounded to 43. Changing the resolution makes the size
    // 3000/43, about 69.77; changing the lower right keeps 70 and moves the edge to 503010.
    if (nx - std::floor(nx) > 0.001 || ny - std::floor(ny) > 0.001) {
      // The question appears once per manager; later edits reuse the stored answer.
      if (!m->asked) {
        m->answer =
            PopupQuestion(NLSLookup("@DMG-ResOrLR:The provided pixel size, and georeferenced bounds imply\na "
                                    "non-integral database size.  Either the pixel size can\nbe rounded off or lower "
                                    "right corner can be changed slightly."),
                          "@ChRes:Change Resolution", "@ChLowerRight:Change Lower Right", nullptr) == 1
                ? 1
                : 0;
        m->asked = 1;
      }
      if (m->answer) {
        x = (x1 - x0) / pixels;
        y = (y1 - y0) / lines;
      } else {
        x1 = pixels * x + x0;
        y1 = lines * y + y0;
      }
    }
  }
  m->writing = 1;
  SetGeoEditImageSize(e, pixels, lines);
  // The next edit works out the old lower-right corner from these, so they must change together
  // with the transform.
  e->width = pixels;
  e->height = lines;
  // The scale is taken from the corners, so in each mode the size times the pixel size ends on the
  // chosen corner.
  GeorefSetIfChanged(g, x0, (x1 - x0) / pixels, y0, (y1 - y0) / lines, 1);
  m->writing = 0;
  ShowAll(m, x, y, pixels, lines);
  UpdateGeoEdit(e);
  // Sent last, so that listeners find fields, editor and georef already in step.
  m->SendEvent(new WDataChangeEvent(m));
}
