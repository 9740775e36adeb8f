// The subset bounds selector's elements, its coordinate forms and the
// buttons and fields that change the window of the source file.
#include "gearkit/fbbounds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/gdb/raster/chansize.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "gearkit/geoeditdialog.h"
#include "gearkit/legacygeoref.h"
#include "gearkit/subwindow.h"
#include "gearkit/wuevents.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/list.h"
#include "wux/parent.h"

namespace {

// The lengths of a pixel's sides on the map, signed as the transform's
// straight terms.
double PixelWidth(const Georef_t* g) {
  // On a rotated image one step along a line moves in both map directions, so the length combines
  // both terms: A = 3 and D = 4 give 5, and A = -3 gives -5.
  return std::copysign(std::hypot(g->transform[Georef_t::A], g->transform[Georef_t::D]), g->transform[Georef_t::A]);
}
double PixelHeight(const Georef_t* g) {
  // The sign follows E: B = 0 and E = -30 give -30.
  return std::copysign(std::hypot(g->transform[Georef_t::B], g->transform[Georef_t::E]), g->transform[Georef_t::E]);
}

// The system says how coordinates are written: 1 as pixels, 3 in the georef's own units, 4 as
// longitude and latitude. With corners set, the second pair of fields is the lower-right corner,
// otherwise a width and a height.
struct SystemEntry {
  const char* text;
  int system;
  int corners;
};

// The order is that of the menu, and SetSystem uses the selection as an index, so its limit of 5
// has to follow the number of rows.
const SystemEntry kSystems[] = {{"@DatabaseCorners:Database Corners", 1, 1},
                                {"@GeocodedCorners:Geocoded Corners", 3, 1},
                                {"@Long/LatCorners:Long/Lat Corners", 4, 1},
                                {"@DatabaseOffset/Size:Database Offset/Size", 1, 0},
                                {"@GeocodedOffset/Size:Geocoded Offset/Size", 3, 0}};

// ButtonCB tells the buttons apart by these names. The constructor puts the first three in a row
// with texts and the other five, without texts, in the cross area, so its loops depend on this
// order.
const char* const kButtons[] = {"SquareB", "OverViewB", "BisectB", "UpB", "LeftB", "CenterB", "RightB", "DownB"};

FBDataBaseBounds* Of(XOMEvent* event) { return static_cast<FBDataBaseBounds*>(event->GetUserData()); }

// Gives an empty text for a missing field or a null text, so the decoders always get a string.
const char* TextOf(const WUXElement* field) { return field && field->GetText() ? field->GetText() : ""; }

}  // namespace

FBDataBaseBounds::FBDataBaseBounds(WUXParent* parent, WUXElement* below, WUXElement* firstAction,
                                   WUXElement* secondAction, int (*testFn)(void*), void* data)
    : actions{firstAction, secondAction}, test(testFn), testData(data) {
  // Owned by the widget and freed in the destructor; SetSourceFile refills this same object for
  // each file.
  georef = CreateGeoref();
  WUXElement* title =
      MakeFactoryElement(0, parent, "DataBaseT", "@FBDBBnds-DataBaseT:Database Size", 0, below, nullptr);
  previewButton = new WUXButton(parent, "ViewB", wuxText, "@@Preview", wuxEnd);
  previewButton->AddCallback(WUXSelectEvent::Code, PreviewCB, EvImmediate, nullptr, this);
  mainArea = new WUXArea(parent, "DataBaseMainA", wuxTopAttach, title, wuxEnd);
  area = CreateSubWindowArea(mainArea, 512, 512, 160, 3);
  // The central link: whatever changes the area's window sends this event, and Update then
  // rewrites the fields from it. The buttons, typed values and a new system all go this way.
  area->AddCallback(WViewChangeEvent::Code, BoundsChangedCB, EvImmediate, nullptr, this);
  auto* control = new WUXArea(mainArea, "ControlA", wuxLeftAttach, area->area, wuxEnd);
  auto* sub = new WUXArea(control, "SubAreaA", wuxEnd);
  const char* texts[] = {"@@Square", "@@Overview", "@FBDBBnds-BisectB:Bisect"};
  WUXElement* left = nullptr;
  for (int i = 0; i < 3; ++i) {
    WUXResList place(wuxText, texts[i], wuxEnd);
    if (left) place.AddPtr(wuxLeftAttach, left);
    left = new WUXButton(sub, kButtons[i], place);
    left->AddCallback(WUXSelectEvent::Code, ButtonCB, EvImmediate, nullptr, this);
  }
  auto* cross = new WUXArea(control, "CrossAreaA", wuxTopAttach, sub, wuxEnd);
  for (int i = 3; i < 8; ++i)
    (new WUXButton(cross, kButtons[i], wuxText, "", wuxEnd))
        ->AddCallback(WUXSelectEvent::Code, ButtonCB, EvImmediate, nullptr, this);

  auto* bounds = new WUXArea(mainArea, "BoundsA", wuxTopAttach, control, wuxEnd);
  StringList items = nullptr;
  for (const SystemEntry& entry : kSystems) items = AddStringToList(items, NLSLookup(entry.text));
  systemMenu = new WUXOptionMenu(bounds, "FBDBSystemOM", wuxStringList, items, wuxEnd);
  DestroyStringList(items);
  systemMenu->SetSelection(0, 0, 0);
  systemMenu->AddCallback(WUXValueChangedEvent::Code, SystemChangedCB, EvImmediate, nullptr, this);
  // The sample is a long coordinate text of 15 characters, so with two to spare the fields are 17
  // wide.
  const int chars = static_cast<int>(std::strlen("180d55'30.00\" W")) + 2;
  WUXElement* ul = MakeFactoryElement(0, bounds, "FBDBUpperLeftL", "@UpperLeft:Upper Left", 0, systemMenu, nullptr);
  fields[0] = MakeFactoryElement(1, bounds, "FBDBUpperLeftXTF", nullptr, chars, ul, nullptr);
  units[0] = MakeFactoryElement(0, bounds, "FBDBUpperLeftXL", "@@X", 0, ul, fields[0]);
  fields[1] = MakeFactoryElement(1, bounds, "FBDBUpperLeftYTF", nullptr, chars, fields[0], nullptr);
  units[1] = MakeFactoryElement(0, bounds, "FBDBUpperLeftYL", "@@Y", 0, fields[0], fields[1]);
  lowerRightLabel = MakeFactoryElement(0, bounds, "FBDBLowerRightL", "@LowerRight:Lower Right", 0, fields[1], nullptr);
  fields[2] = MakeFactoryElement(1, bounds, "FBDBLowerRightXTF", nullptr, chars, lowerRightLabel, nullptr);
  units[2] = MakeFactoryElement(0, bounds, "FBDBLowerRightXL", "@@X", 0, lowerRightLabel, fields[2]);
  // Empty in corner form; SetSystem writes the height caption here for the offset and size form.
  secondLabel = MakeFactoryElement(0, bounds, "FBDBSecondLowerRightL", "", 0, fields[2], nullptr);
  fields[3] = MakeFactoryElement(1, bounds, "FBDBLowerRightYTF", nullptr, chars, secondLabel, nullptr);
  units[3] = MakeFactoryElement(0, bounds, "FBDBLowerRightYL", "@@Y", 0, secondLabel, fields[3]);
  for (WUXElement* field : fields)
    if (field) field->AddCallback(WUXSelectEvent::Code, FieldsEnteredCB, EvImmediate, nullptr, this);
  // Until SetSourceFile is given a file, the controls stay insensitive.
  EnableForFile(nullptr);
}

FBDataBaseBounds::~FBDataBaseBounds() {
  if (area) {
    // Unhooked before the area is deleted, so no event from it can reach a widget that is half
    // gone.
    area->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
    delete area;
  }
  delete georef;
}

void FBDataBaseBounds::PreviewCB(XOMEvent* event) {
  FBDataBaseBounds* b = Of(event);
  // The choice outlasts the file: SetSourceFile passes the same flag on for the next one.
  b->preview = !b->preview;
  const XOMRect r = b->GetWindow();
  SubWindowFileRequest request;
  request.file = b->source;
  request.showImage = b->preview;
  request.area = b->area;
  request.element = b->previewButton;
  SetSubWindowFile(&request);
  b->areaWindow = 1;
  b->SetWindow(r.x, r.y, r.width, r.height);
}

void FBDataBaseBounds::EnableForFile(FILE* file) {
  if (mainArea) mainArea->SetSensitive(file ? 1 : 0);
  // The button sits in the parent rather than in the main area, so it has to be switched
  // separately.
  if (previewButton) previewButton->SetSensitive(file ? 1 : 0);
  if (!file && area) SetSubWindowImage(area, nullptr, 0);
}

void FBDataBaseBounds::SetSourceFile(FILE* file, const XOMRect* rectangle) {
  source = file;
  const IMPFatalScope quiet(0);
  sourceWidth = file ? GDBChanXSize(file) : 0;
  sourceHeight = file ? GDBChanYSize(file) : 0;
  // Clears any error number left by reading the sizes, so that later code does not take it for its
  // own.
  IMPSetErrno(0);
  window = rectangle ? *rectangle : XOMRect(0, 0, sourceWidth, sourceHeight);
  // With a rectangle given, the next Update reads the window member, in source pixels; otherwise
  // it reads the window of the area.
  areaWindow = rectangle ? 0 : 1;
  CreateGeorefFromFile(file, 0, georef);
  EnableForFile(file);
  SubWindowFileRequest request;
  request.file = file;
  request.showImage = preview;
  request.area = area;
  request.element = previewButton;
  // Must come before Update, which needs the area's new image width to scale its window.
  SetSubWindowFile(&request);
  Update();
}

void FBDataBaseBounds::Update() {
  // The action buttons go off first and come back only when there is a source, both halves of the
  // fields could be written and the caller's test, if any, agrees.
  for (WUXElement* action : actions)
    if (action) action->SetSensitive(0);
  if (!source) return;
  // When the first half cannot be shown in the current system, the second is not attempted and
  // keeps its old text.
  valid = WriteCornerFields(0, 0, XOMRect()) && WriteCornerFields(1, 0, XOMRect());
  if (valid)
    for (WUXElement* action : actions)
      if (action && (!test || test(testData))) action->SetSensitive(1);
  // The exact window counts for one update only; from then on the area's window is the reference,
  // since the user may change it there.
  areaWindow = 1;
}

void FBDataBaseBounds::BoundsChangedCB(XOMEvent* event) { Of(event)->Update(); }

// One corner (second 0: the upper left) or the second half in the current
// system; the rectangle is the area's or the widget's own window.
int FBDataBaseBounds::WriteCornerFields(int second, double, const XOMRect&) {
  // The area's window is in pixels of its image, the widget's own in source pixels.
  const XOMRect r = areaWindow ? area->window : window;
  // Source pixels per image pixel: a source 10000 wide shown 512 wide gives about 19.53. The
  // window member needs no scaling, and without an image the scale stays 1 instead of dividing by
  // zero.
  const double scale = areaWindow && area->imageWidth > 0 ? double(sourceWidth) / area->imageWidth : 1.0;
  WUXElement* x = fields[second ? 2 : 0];
  WUXElement* y = fields[second ? 3 : 1];
  WUXElement* ux = units[second ? 2 : 0];
  WUXElement* uy = units[second ? 3 : 1];
  double px = r.x * scale, py = r.y * scale;
  if (second) {
    if (corners) {
      // The corner lies just past the last pixel: x 10 and width 20 give 30, and GetWindow
      // subtracts again to get 20.
      px = (r.x + r.width) * scale;
      py = (r.y + r.height) * scale;
    } else {
      px = r.width * scale;
      py = r.height * scale;
    }
  }
  char tx[32], ty[32], ax[16] = "", ay[16] = "";
  if (system == 3 && second && !corners) {
    // Sizes in map units.
    if (georef->kind <= 0 || georef->kind == 5) return 0;
    // A size has no position, so it is scaled by the pixel length instead of being sent through
    // the transform: 20 pixels of length 30 give 600.
    EncodeOneCoordinate(georef->kind, std::fabs(r.width * scale * PixelWidth(georef)), 1, 8, tx, nullptr);
    EncodeOneCoordinate(georef->kind, std::fabs(r.height * scale * PixelHeight(georef)), 0, 8, ty, nullptr);
    std::strcpy(ax, "m");
    std::strcpy(ay, "m");
  } else if (system == 1 || (second && !corners)) {
    // A scaled position is rarely whole and is rounded up, so 996.09 is shown as 997.
    std::snprintf(tx, sizeof tx, "%d", static_cast<int>(std::ceil(px)));
    std::snprintf(ty, sizeof ty, "%d", static_cast<int>(std::ceil(py)));
    std::snprintf(ax, sizeof ax, "%s", NLSLookup("@@P"));
    std::snprintf(ay, sizeof ay, "%s", NLSLookup("@@L"));
  } else {
    if (georef->kind <= 0 || georef->kind == 5) return 0;
    double mx, my;
    DataToGeoref(georef, px, py, &mx, &my);
    int kind = georef->kind;
    if (system == 4) {
      Georef_t* geographic = LongLatGeorefOf(georef);
      const int moved = geographic && GeorefToGeoref(georef, mx, my, geographic, &mx, &my);
      // The temporary georef is freed before the result is tested, so the failing path does not
      // leak it.
      delete geographic;
      if (!moved) return 0;
      // The values are now longitude and latitude, so they are written in the geographic form
      // whatever the file's own kind is.
      kind = 3;
    }
    EncodeOneCoordinate(kind, mx, 1, 8, tx, ax);
    EncodeOneCoordinate(kind, my, 0, 8, ty, ay);
  }
  // Nothing has been written up to here, so a failure above leaves both fields of this half as
  // they were.
  x->SetText(tx, 0);
  y->SetText(ty, 0);
  if (ux) ux->SetText(ax, 0);
  if (uy) uy->SetText(ay, 0);
  return 1;
}

// The fields as pixel positions (or, in offset/size form, a position and a
// size); 0 when a text does not read in the current system.
int FBDataBaseBounds::ReadFields(double values[4]) {
  // Cleared first, so that each early return below leaves the fields marked as unreadable.
  valid = 0;
  // The first pass reads the upper left, the second the lower right or the size.
  for (int half = 0; half < 2; ++half) {
    double a = 0, b = 0;
    const char* ta = TextOf(fields[2 * half]);
    const char* tb = TextOf(fields[2 * half + 1]);
    if (system == 1 || (half && !corners && system == 1)) {
      if (!DecodeOneCoordinate(4, ta, 1, &a) || !DecodeOneCoordinate(4, tb, 0, &b)) return 0;
    } else if (half && !corners) {
      if (!DecodeOneCoordinate(4, ta, 1, &a) || !DecodeOneCoordinate(4, tb, 0, &b)) return 0;
      const double pw = std::fabs(PixelWidth(georef)), ph = std::fabs(PixelHeight(georef));
      // A georef without a pixel size cannot turn map lengths into pixels, and the divisions below
      // would fail.
      if (pw == 0 || ph == 0) return 0;
      // Reverses what WriteCornerFields does for sizes: 600 with pixels of length 30 is 20 again.
      a = std::fabs(a / pw);
      b = std::fabs(b / ph);
    } else {
      const int kind = system == 4 ? 3 : georef->kind;
      if (!DecodeOneCoordinate(kind, ta, 1, &a) || !DecodeOneCoordinate(kind, tb, 0, &b)) return 0;
      if (system == 4) {
        Georef_t* geographic = LongLatGeorefOf(georef);
        // The way back takes two steps: from longitude and latitude into the file's georef here,
        // then from there to pixels below.
        const int moved = geographic && GeorefToGeoref(geographic, a, b, georef, &a, &b);
        delete geographic;
        if (!moved) return 0;
      }
      GeorefToData(georef, a, b, &a, &b);
    }
    values[2 * half] = a;
    values[2 * half + 1] = b;
  }
  valid = 1;
  return 1;
}

XOMRect FBDataBaseBounds::GetWindow() {
  double v[4];
  // Unreadable fields give an empty rectangle, so callers can tell by its zero size.
  if (!ReadFields(v)) return XOMRect(0, 0, 0, 0);
  int r[4];
  for (int i = 0; i < 4; ++i) {
    // Typed pixels are rounded up. Values converted from the map may be off by a trace, so 29.9999
    // and 30.0001 both become 30; an exact half goes up for the position, 10.5 to 11, and down for
    // the second pair, 10.5 to 10.
    if (system == 1)
      r[i] = static_cast<int>(std::ceil(v[i]));
    else if (i < 2)
      r[i] = static_cast<int>(std::floor(v[i] + 0.5));
    else
      r[i] = static_cast<int>(std::ceil(v[i] - 0.5));
  }
  if (corners) return XOMRect(r[0], r[1], r[2] - r[0], r[3] - r[1]);
  return XOMRect(r[0], r[1], r[2], r[3]);
}

void FBDataBaseBounds::FieldsEnteredCB(XOMEvent* event) { Of(event)->FieldsEntered(); }

void FBDataBaseBounds::FieldsEntered() {
  double v[4];
  if (!source || !ReadFields(v)) return;
  int r[4];
  for (int i = 0; i < 4; ++i) r[i] = std::abs(static_cast<int>(std::ceil(v[i])));
  const int w = sourceWidth, h = sourceHeight;
  // The position is held on the image, at most on its last pixel. The inner max keeps the upper
  // limit from falling below 0 for an empty source, where clamp would be undefined.
  int x = std::clamp(r[0], 0, std::max(0, w - 1)), y = std::clamp(r[1], 0, std::max(0, h - 1));
  int width = corners ? r[2] - x : r[2], height = corners ? r[3] - y : r[3];
  // The window ends at the image's edge: in a source 1000 wide, x 990 with width 50 is cut to 10.
  width = std::min(width, w - x);
  height = std::min(height, h - y);
  window = XOMRect(x, y, width, height);
  const double scale = w > 0 ? double(area->imageWidth) / w : 1.0;
  // Makes the Update started by SetWindow show the exact window instead of the scaled one. Through
  // the image, 1001 in a source 10000 wide shown at 512 would become 51 and come back as 997.
  areaWindow = 0;
  SetWindow(static_cast<int>(x * scale), static_cast<int>(y * scale), static_cast<int>(width * scale),
            static_cast<int>(height * scale));
}

// Takes pixels of the area's image, not of the source, so FieldsEntered scales its values before
// calling.
void FBDataBaseBounds::SetWindow(int x, int y, int width, int height) {
  const int aw = area->imageWidth, ah = area->imageHeight;
  const int rx = std::clamp(x, 0, std::max(0, aw - 1)), ry = std::clamp(y, 0, std::max(0, ah - 1));
  area->window = XOMRect(rx, ry, std::min(width, aw - x), std::min(height, ah - y));
  // Runs BoundsChangedCB and so Update, which brings the fields and action buttons in line with
  // the new window.
  area->SendEvent(new WViewChangeEvent(area));
}

// Tells whether the current system suits the file, and on success also rewrites the first pair of
// fields.
int FBDataBaseBounds::CheckSystem() { return WriteCornerFields(0, 0, XOMRect()); }

void FBDataBaseBounds::SetSystem(int index) {
  if (index < 0 || index >= 5) return;
  system = kSystems[index].system;
  corners = kSystems[index].corners;
  if (lowerRightLabel) lowerRightLabel->SetText(NLSLookup(corners ? "@LowerRight:Lower Right" : "@@Width"), 0);
  if (secondLabel) secondLabel->SetText(corners ? "" : NLSLookup("@@Height"), 0);
  // The window itself is unchanged; the event only makes Update write it again in the new system.
  area->SendEvent(new WViewChangeEvent(area));
}

void FBDataBaseBounds::SystemChangedCB(XOMEvent* event) {
  FBDataBaseBounds* b = Of(event);
  b->SetSystem(b->systemMenu->GetSelection());
}

void FBDataBaseBounds::ButtonCB(XOMEvent* event) {
  FBDataBaseBounds* b = Of(event);
  auto* button = dynamic_cast<WUXElement*>(event->GetSource());
  if (!button) return;
  // The name selects the action, so renaming a button in kButtons means changing it here as well.
  // An unknown name just sets the present window again.
  const std::string name = button->GetName();
  XOMRect r = b->area->window;
  const int aw = b->area->imageWidth, ah = b->area->imageHeight;
  if (name == "SquareB") {
    // The upper-left corner stays and the longer side shrinks to the shorter.
    r.width = r.height = std::min(r.width, r.height);
  } else if (name == "OverViewB") {
    r = XOMRect(0, 0, aw, ah);
  } else if (name == "BisectB") {
    // Halves each side from the upper-left corner, 5 becoming 2, and stops at one pixel.
    if (r.width > 1) r.width /= 2;
    if (r.height > 1) r.height /= 2;
  } else if (name == "RightB") {
    // At the right edge nothing happens. Otherwise the window moves by its own width, or as far as
    // it fits: in an image 512 wide, x 300 with width 150 would need 600, so x becomes 362.
    if (r.x + r.width >= aw) return;
    r.x = r.x + 2 * r.width > aw ? aw - r.width : r.x + r.width;
  } else if (name == "DownB") {
    if (r.y + r.height >= ah) return;
    // The same step as to the right, applied to lines.
    r.y = r.y + 2 * r.height > ah ? ah - r.height : r.y + r.height;
  } else if (name == "LeftB") {
    // This may go below 0, and SetWindow then holds it at the edge: x 100 with width 150 gives
    // -50, which becomes 0.
    r.x -= r.width;
  } else if (name == "UpB") {
    r.y -= r.height;
  } else if (name == "CenterB") {
    // Keeps the size and splits the rest evenly: width 200 in an image of 512 starts at 156.
    r.x = (aw - r.width) / 2;
    r.y = (ah - r.height) / 2;
  }
  b->SetWindow(r.x, r.y, r.width, r.height);
}
