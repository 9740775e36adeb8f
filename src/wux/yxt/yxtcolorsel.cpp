// The grey, RGB, CMYK and HLS panels with their fields, the selector's
// shared hue and saturation plane, lightness strip, cursors and samples,
// the colour panel around it, and the hooks that offer the panel.
#include "wux/yxt/yxtcolorsel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/low/debug.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/pixmap.h"
#include "wux/yxt/yxthelp.h"
#include "wux/yxt/yxtlayout.h"
#include "wux/yxt/yxtresources.h"
#include "wux/yxt/yxttable.h"

namespace {

// Runs a colour chooser on two colours: current, which the controls edit, and reference, which
// ApplyColor overwrites with current. A press on a sample, a release on the plane, a drag on the
// strip or a changed field alters current, redraws the new sample, places the cursors and sends a
// value-changed event. The field panels hold a pointer to current itself, so they write into it
// directly and notify the selector afterwards. Drawing is skipped until a pixmap is realized; the
// cursor positions are stored meanwhile, and the expose callbacks paint from them. The window
// around the selector applies the colour on OK.
constexpr int kPlaneW = 128, kPlaneH = 100;
// The strip's height is 5 + 100 + 5: one row for each lightness from 99 down to 0, with room above
// and below for the cursor triangle, which reaches 5 rows to either side of its tip. At the top
// row, 5, it spans 0 to 10; at the bottom row, 104, it spans 99 to 109.
constexpr int kStripW = 25, kStripH = 110;
constexpr int kSampleW = 42, kSampleH = 20;
constexpr int kStripTop = 5;
constexpr int kCursorCross = 7;

// The hue and saturation plane is the same for every selector, so the
// first one builds it and the rest draw from it.
struct Plane {
  // One byte per pixel in each channel, stored row by row: 128 * 100 = 12800 entries.
  std::vector<unsigned char> red, green, blue;
  int built = 0;
};
// Fills the plane on the first call and returns the same object afterwards. The vectors are not
// resized once built is set, so the data() pointers handed to a WUXImage stay valid between calls.
Plane& ThePlane() {
  static Plane plane;
  if (!plane.built) {
    const size_t n = size_t(kPlaneW) * kPlaneH;
    plane.red.resize(n);
    plane.green.resize(n);
    plane.blue.resize(n);
    for (int r = 0; r < kPlaneH; ++r)
      for (int c = 0; c < kPlaneW; ++c) {
        // Columns run over hue and rows over saturation, at a fixed lightness of 50: column 64
        // gives hue 180, row 0 gives saturation 99 and row 99 gives 0. ChangeCursors and
        // SetCCursor use the same mapping, so a change here has to be made there too.
        const XOMColorEx hls(float(c * 360.0 / kPlaneW), 50.0f, float(99 - r));
        const size_t i = size_t(r) * kPlaneW + c;
        hls.GetRGBColor(&plane.red[i], &plane.green[i], &plane.blue[i]);
      }
    plane.built = 1;
  }
  return plane;
}

// Both bounds are included, and lo must not exceed hi.
int Clamp(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }
// Halves go away from zero: 2.5 gives 3, and -0.6 gives -1.
int Round(double v) { return int(std::lround(v)); }

void SendValueChanged(XOMEvObject* on) { on->SendEvent(new WUXValueChangedEvent); }

// The four models' panels: their labels, fields and conversions.
class GreyCSpace : public YXTCSpace {
 public:
  explicit GreyCSpace(WUXParent* p) : YXTCSpace(p, "GreyCSpace") {
    AddField("TitleGreyL", "@@G", "GrayTF", 255);
    // This has to follow the last AddField, because the layout covers just the fields counted so
    // far. The other panels keep the same order.
    ChangeGeometry();
  }
  void UpdateValueFromColor() override {
    if (!color) return;
    unsigned char g = 0;
    color->GetGreyColor(&g);
    Show(0, g);
  }
  // Writes the colour only if the clamped field differs from its present grey. The result tells
  // FieldChangedCB whether to send an event, so an entry that changes nothing stays silent. An
  // entry of 300 would count as 255.
  int UpdateColorFromValue() override {
    if (!color) return 0;
    unsigned char g = 0;
    color->GetGreyColor(&g);
    const int v = Clamp(Value(0), 0, 255);
    if (v == g) return 0;
    color->SetGreyColor(static_cast<unsigned char>(v));
    return 1;
  }
  int GetColorSpace() const override { return OMX_GREY; }
};

class RGBCSpace : public YXTCSpace {
 public:
  explicit RGBCSpace(WUXParent* p) : YXTCSpace(p, "RGBCSpace") {
    AddField("RedL", "@@R", "RedTF", 255);
    AddField("GreenL", "@@G", "GreenTF", 255);
    AddField("BlueL", "@@B", "BlueTF", 255);
    ChangeGeometry();
  }
  void UpdateValueFromColor() override {
    if (!color) return;
    unsigned char c[3] = {};
    color->GetRGBColor(&c[0], &c[1], &c[2]);
    for (int i = 0; i < 3; ++i) Show(i, c[i]);
  }
  // Reads all three fields before writing, so the colour changes in one step, even if a single
  // channel differs.
  int UpdateColorFromValue() override {
    if (!color) return 0;
    unsigned char c[3] = {};
    color->GetRGBColor(&c[0], &c[1], &c[2]);
    int v[3], differs = 0;
    for (int i = 0; i < 3; ++i) {
      v[i] = Clamp(Value(i), 0, 255);
      differs |= v[i] != c[i];
    }
    if (!differs) return 0;
    color->SetRGBColor(static_cast<unsigned char>(v[0]), static_cast<unsigned char>(v[1]),
                       static_cast<unsigned char>(v[2]));
    return 1;
  }
  int GetColorSpace() const override { return OMX_RGB; }
};

class CMYKCSpace : public YXTCSpace {
 public:
  explicit CMYKCSpace(WUXParent* p) : YXTCSpace(p, "CMYKCSpace") {
    AddField("CyanL", "@ColorSel-Cyan:C", "CyanTF", 100);
    AddField("MagentaL", "@ColorSel-Magenta:M", "MagentaTF", 100);
    AddField("YellowL", "@@Y", "YellowTF", 100);
    AddField("BlackL", "@ColorSel-Black:K", "BlackTF", 100);
    ChangeGeometry();
  }
  void UpdateValueFromColor() override {
    if (!color) return;
    unsigned char c[4] = {};
    color->GetCMYKColor(&c[0], &c[1], &c[2], &c[3]);
    // Bytes become whole percentages, rounded down by the integer division: 255 gives 100, and 128
    // gives 12800 / 255 = 50.
    for (int i = 0; i < 4; ++i) Show(i, c[i] * 100 / 255);
  }
  int UpdateColorFromValue() override {
    if (!color) return 0;
    unsigned char c[4] = {};
    color->GetCMYKColor(&c[0], &c[1], &c[2], &c[3]);
    unsigned char v[4];
    int differs = 0;
    for (int i = 0; i < 4; ++i) {
      // Clamping before scaling keeps the result within a byte: 100 gives 255, and 50 gives 12750
      // / 100 = 127. The comparison that follows is between bytes, not percentages.
      v[i] = static_cast<unsigned char>(Clamp(Value(i), 0, 100) * 255 / 100);
      differs |= v[i] != c[i];
    }
    if (!differs) return 0;
    color->SetCMYKColor(v[0], v[1], v[2], v[3]);
    return 1;
  }
  int GetColorSpace() const override { return OMX_CMYK; }
};

class HLSCSpace : public YXTCSpace {
 public:
  explicit HLSCSpace(WUXParent* p) : YXTCSpace(p, "HLSCSpace") {
    AddField("HueL", "@@H", "HueTF", 100);
    AddField("LumenL", "@@L", "LumenTF", 100);
    AddField("SaturationL", "@ColorSel-Saturation:S", "SaturationTF", 100);
    ChangeGeometry();
  }
  void UpdateValueFromColor() override {
    if (!color) return;
    float h = 0, l = 0, s = 0;
    color->GetHLSColor(&h, &l, &s);
    // The hue is held in degrees but shown as a percentage of the circle, so 180 appears as 50.
    // Lightness and saturation already run from 0 to 100.
    const double shown[3] = {h * 100.0 / 360.0, l, s};
    for (int i = 0; i < 3; ++i) {
      char text[32];
      // The width of 3 pads short numbers with leading blanks, which atoi in Value skips.
      std::snprintf(text, sizeof text, "%3.0f", shown[i]);
      fields[i]->SetText(text, 0);
    }
  }
  int UpdateColorFromValue() override {
    if (!color) return 0;
    float h = 0, l = 0, s = 0;
    color->GetHLSColor(&h, &l, &s);
    const int v[3] = {Clamp(Value(0), 0, 100), Clamp(Value(1), 0, 100), Clamp(Value(2), 0, 100)};
    // What the fields show is the rounded colour: leaving them as shown
    // must not move the colour.
    if (v[0] == Round(h * 100.0 / 360.0) && v[1] == Round(l) && v[2] == Round(s)) return 0;
    // The hue goes back from percent to degrees, so 25 gives 90. All three values are written, so
    // editing one field also sets the other two to the whole numbers in their fields.
    color->SetHLSColor(float(v[0] * 360.0 / 100.0), float(v[1]), float(v[2]));
    return 1;
  }
  int GetColorSpace() const override { return OMX_HLS; }
};

// The cast is unchecked, so this fits only callbacks registered with the selector as their user
// data.
YXTColorSelector* Sel(XOMEvent* event) { return static_cast<YXTColorSelector*>(event->GetUserData()); }

}  // namespace

// --- colour-space panels -----------------------------------------------------

YXTCSpace::YXTCSpace(WUXParent* parent, const char* name)
    : WUXArea(parent, name, wuxResizable, 3, wuxFrame, 0, wuxMargin, 0, wuxEnd) {
  // Panels start hidden; the selector's SetColorSpace shows the one in use.
  SetVisible(0);
  if (parent) parent->AddCallback(WUXGeometryEvent::Code, ParentGeometryCB, EvImmediate, this, this);
}

// The order of the calls fixes the index that Value and Show take. The arrays have room for four
// pairs, so a panel can add four at most, as the CMYK one does.
void YXTCSpace::AddField(const char* labelName, const char* labelText, const char* fieldName, double maximum) {
  labels[fieldCount] = new WUXLabel(this, labelName, wuxText, labelText, wuxEnd);
  fields[fieldCount] =
      new WUXTextField(this, fieldName, wuxFieldType, 1, wuxMaxChars, 3, wuxMin, 0.0, wuxMax, maximum, wuxCallbackCode,
                       WUXValueChangedEvent::Code, wuxCallbackFunction, FieldChangedCB, wuxCallbackData, this, wuxEnd);
  ++fieldCount;
}

// Puts each label directly before its field, which makes 2 * fieldCount grid elements, 8 for CMYK.
// While there are no fields, only the base class's work is done.
void YXTCSpace::ChangeGeometry() {
  WUXArea::ChangeGeometry();
  WUXResList list;
  for (int i = 0; i < fieldCount; ++i) {
    list.AddPtr(wuxElement, labels[i]);
    list.AddPtr(wuxElement, fields[i]);
  }
  if (fieldCount) WUXArrangeGrid(WUXOHorizontal, 2 * fieldCount, 0, 0, list);
}

// Keeps the pointer rather than a copy: later edits go straight into the caller's colour, which
// must live as long as the panel uses it. With null the fields keep their text, and edits have no
// effect.
void YXTCSpace::SetColor(ColorIF* shown) {
  color = shown;
  UpdateValueFromColor();
}

// A missing field, missing text or text that does not start with a number counts as 0.
int YXTCSpace::Value(int index) const {
  const char* text = fields[index] ? fields[index]->GetText() : nullptr;
  return text ? std::atoi(text) : 0;
}

// The field at index must already have been added; unlike Value, this does not test for it.
void YXTCSpace::Show(int index, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  fields[index]->SetText(text, 0);
}

// The event comes from the parent, but the user data is the panel, which then takes the size of
// the parent's client area.
void YXTCSpace::ParentGeometryCB(XOMEvent* event) {
  auto* self = static_cast<YXTCSpace*>(event->GetUserData());
  const WUXParent* p = self->GetParent();
  if (p) self->Resize(p->GetClientXSize(), p->GetClientYSize());
}

// Turns a field's event into one from the panel, and only if the colour changed. In the selector
// that event arrives at ColorChangedCB.
void YXTCSpace::FieldChangedCB(XOMEvent* event) {
  auto* self = static_cast<YXTCSpace*>(event->GetUserData());
  if (self->UpdateColorFromValue()) SendValueChanged(self);
}

// --- the selector ------------------------------------------------------------

YXTColorSelector::YXTColorSelector(WUXParent* parent, const char* name, const ColorIF* color,
                                   const WUXResList& resources)
    : WUXArea(parent, name, wuxResizable, 3, wuxEnd) {
  YXTRegisterResources();
  // The display's indent is the unit for the gaps between the controls, with 3 used when there is
  // no display.
  const int s = GetDisplay() ? GetDisplay()->GetIndent() : 3;

  topArea = new WUXArea(this, "SWColorSelectorTopA", wuxFrame, 0, wuxResizable, 3, wuxEnd);
  basicLabel = new WUXLabel(topArea, "BasicColorL", wuxText, "@ColourSel-SampleL:Basic Colors", wuxEnd);

  int bytes = 0;
  const unsigned char* samples = WUXGetStandardRGBSamples(&bytes);
  // The samples are three runs of n bytes, all reds, then all greens, then all blues, laid out as
  // a square. With 64 samples, side would be 8 and cell 100 / 8 - 2 = 10.
  const int n = bytes / 3;
  const int side = int(std::sqrt(double(n)));
  const int cell = 100 / side - 2;
  sampleTable = new YXTTable(topArea, "SampleT", YXTResGridStyle, 1, YXTResColumns, side, YXTResRows, side,
                             YXTResCellWidth, cell, YXTResCellHeight, cell, wuxHasScrollBar, 0, wuxTopAttach,
                             basicLabel, wuxLeftAlign, basicLabel, wuxYOff, s);
  sampleTable->SetContainerMode(1);
  sampleTable->ShowHeadings(0, 0);
  // The cells' size is the table's content size; the grid lines come on
  // top, and every cell must show.
  int tableW = 0, tableH = 0;
  sampleTable->GetMaximumTableSize(&tableW, &tableH, 0, 0);
  YXTPutAt(sampleTable, sampleTable->GetXOff(), sampleTable->GetYOff(), tableW, tableH);
  YXTPutAt(sampleTable->GetPixmap(), 0, 0, tableW - 2, tableH - 2);
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j) {
      const int k = i * side + j;
      XOMColor c(samples[k], samples[n + k], samples[2 * n + k]);
      // The table takes the column before the row, hence j before i.
      sampleTable->SetCellValues(j, i, wuxBackground, &c, wuxEnd);
    }
  if (sampleTable->GetPixmap())
    sampleTable->GetPixmap()->AddCallback(WUXButtonPressEvent::Code, SampleChangedCB, EvImmediate, nullptr, this);

  XOMColor white(255, 255, 255), black(0, 0, 0);
  auto* planeLabel = new WUXLabel(topArea, "ColorSelL", wuxText, "@ColourContinuum:Color Continuum", wuxTopAlign,
                                  basicLabel, wuxLeftAttach, sampleTable, wuxXOff, 2 * s, wuxEnd);
  planePixmap = new WUXPixmap(topArea, "ColorSelPM", wuxXSize, kPlaneW, wuxYSize, kPlaneH, wuxBackground, &white,
                              wuxTopAttach, planeLabel, wuxLeftAlign, planeLabel, wuxYOff, s, wuxEnd);
  planeContext = new WUXDrawContext(planePixmap, wuxDrawColor, &white, wuxEnd);
  planePixmap->AddCallback(WUXExposeEvent::Code, CSelExposedCB, EvImmediate, nullptr, this);
  planePixmap->AddCallback(WUXEnterEvent::Code, ShowCursorCB, EvImmediate, nullptr, this);
  planePixmap->AddCallback(WUXLeaveEvent::Code, HideCursorCB, EvImmediate, nullptr, this);
  // The plane picks a colour on release only, while the strip also follows motion during a drag.
  planePixmap->AddCallback(WUXButtonReleaseEvent::Code, SetCCursorCB, EvImmediate, nullptr, this);

  auto* stripLabel = new WUXLabel(topArea, "IntensitySelL", wuxText, "@@Intensity", wuxTopAlign, basicLabel,
                                  wuxLeftAttach, planePixmap, wuxXOff, 2 * s, wuxEnd);
  stripPixmap = new WUXPixmap(topArea, "IntensitySelPM", wuxXSize, kStripW, wuxYSize, kStripH, wuxLeftAttach,
                              planePixmap, wuxXOff, 2 * s, wuxBottomAlign, planePixmap, wuxEnd);
  (void)stripLabel;
  stripContext = new WUXDrawContext(stripPixmap, wuxDrawColor, &black, wuxEnd);
  stripPixmap->AddCallback(WUXExposeEvent::Code, ISelExposedCB, EvImmediate, nullptr, this);
  stripPixmap->AddCallback(WUXButtonPressEvent::Code, MoveICursorCB, EvImmediate, nullptr, this);
  stripPixmap->AddCallback(WUXButtonReleaseEvent::Code, MoveICursorCB, EvImmediate, nullptr, this);
  stripPixmap->AddCallback(WUXButtonMotionEvent::Code, MoveICursorCB, EvNormal, nullptr, this);

  // Without a colour the selector starts from the default colour, in the
  // default colour's own space.
  reference = color ? new XOMColorEx(color) : new XOMColorEx();
  // This is a separate copy, so that edits leave reference alone until ApplyColor.
  current = color ? new XOMColorEx(color) : new XOMColorEx();

  middleArea = new WUXArea(this, "SWColorSelectorMiddleA", wuxFrame, 0, wuxResizable, 3, wuxTopAttach, topArea, wuxEnd);
  modelLabel = new WUXLabel(middleArea, "MenuL", wuxText, "@Model_Colon:Model:", wuxEnd);
  modelMenu = new WUXOptionMenu(
      middleArea, "ColorSpaceOM", wuxTokenString, "@@Gray|@@RGB|@@CMYK|@Color-HLS_IHS:HLS/IHS", wuxCallbackCode,
      WUXValueChangedEvent::Code, wuxCallbackFunction, ColorSpaceChangedCB, wuxCallbackData, this, wuxEnd);
  modelMenu->SetSelection(1, 0, 0);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, modelLabel, wuxElement, modelMenu, wuxEnd);
  oldLabel = new WUXLabel(middleArea, "OldColorLabelL", wuxText, "@@Old", wuxLeftAttach, modelMenu, wuxXOff, 4 * s,
                          wuxVerCenter, modelMenu, wuxEnd);
  XOMColor oldRGB = reference->GetXOMColor(), newRGB = current->GetXOMColor();
  oldPixmap = new WUXPixmap(middleArea, "OldColorPM", wuxXSize, kSampleW, wuxYSize, kSampleH, wuxBackground, &oldRGB,
                            wuxLeftAttach, oldLabel, wuxXOff, 2 * s, wuxVerCenter, modelMenu, wuxEnd);
  newPixmap = new WUXPixmap(middleArea, "NewColorPM", wuxXSize, kSampleW, wuxYSize, kSampleH, wuxBackground, &newRGB,
                            wuxLeftAttach, oldPixmap, wuxVerCenter, modelMenu, wuxEnd);
  newLabel = new WUXLabel(middleArea, "NewColorLabelL", wuxText, "@New:New", wuxLeftAttach, newPixmap, wuxXOff, 2 * s,
                          wuxVerCenter, modelMenu, wuxEnd);
  oldContext = new WUXDrawContext(oldPixmap, wuxEnd);
  newContext = new WUXDrawContext(newPixmap, wuxEnd);
  oldPixmap->AddCallback(WUXExposeEvent::Code, RedrawOldNewSamplesCB, EvImmediate, nullptr, this);
  newPixmap->AddCallback(WUXExposeEvent::Code, RedrawOldNewSamplesCB, EvImmediate, nullptr, this);

  // The index here, the order of the menu's entries and the OMXColorSpace numbers must agree,
  // because SetColorSpace uses one number for all three. A new model has to take the same place in
  // each.
  spaces[0] = new GreyCSpace(this);
  spaces[1] = new RGBCSpace(this);
  spaces[2] = new CMYKCSpace(this);
  spaces[3] = new HLSCSpace(this);
  for (YXTCSpace* p : spaces) {
    p->Place(wuxLeftAlign, sampleTable, wuxTopAttach, middleArea, wuxYOff, s, wuxEnd);
    p->AddCallback(WUXValueChangedEvent::Code, ColorChangedCB, EvImmediate, nullptr, this);
  }
  spaces[1]->SetColor(current);

  // Needs the panels, the menu and current in place, since it shows the matching panel, hands it
  // current and sets the menu. It does not move the cursors, so ChangeCursors follows.
  SetColorSpace(reference->GetColorSpace(), 1);
  ChangeCursors(current);
  // Has the shared plane ready before the first expose needs it.
  ThePlane();
  // The caller's resources are applied last, when all the child controls exist.
  if (!resources.IsEmpty()) SetResources(resources);
}

// The selector owns both colours; the panels only borrow current.
YXTColorSelector::~YXTColorSelector() {
  delete reference;
  delete current;
}

// Gives null for a number outside 0 to 3, which callers use to skip the panel work.
YXTCSpace* YXTColorSelector::GetSpace(int space) const { return space >= 0 && space < 4 ? spaces[space] : nullptr; }

XOMColor YXTColorSelector::GetXOMColor() const { return current->GetXOMColor(); }

void YXTColorSelector::GetCursors(int* x, int* y, int* stripY) const {
  *x = cursorX;
  *y = cursorY;
  *stripY = stripCursorY;
}

void YXTColorSelector::Changed() { SendValueChanged(this); }

// Refreshes only the panel on show. A hidden one catches up when SetColorSpace shows it and calls
// its SetColor.
void YXTColorSelector::UpdatePanel() {
  YXTCSpace* p = GetSpace(colorSpace);
  if (p) p->UpdateValueFromColor();
}

// Replaces the working colour and applies it at once, so old and new samples end up alike. Null is
// ignored, and the event is sent only if the colour differs from reference, as ApplyColor decides.
void YXTColorSelector::SetColor(const ColorIF* color) {
  DebugOver(2, "<YXTColorSelector::SetColor>\n");
  if (!color) return;
  EraseCCursor();
  EraseICursor();
  current->SetColor(color);
  RedrawNewSample();
  DrawIPixmap(current);
  // DrawIPixmap has just drawn the strip cursor at its old row. This call erases it there and
  // draws both cursors where the new colour belongs.
  ChangeCursors(current);
  UpdatePanel();
  ApplyColor();
}

// Commits the working colour together with its colour space. Equal colours end the call early,
// with no event. The copy comes before Changed, so a listener that reads the reference colour gets
// the new value.
void YXTColorSelector::ApplyColor() {
  if (reference->IsEqual(current)) return;
  reference->SetColorAndSpace(current);
  RedrawOldSample();
  Changed();
}

// Swaps the visible panel and sends no event of its own. A number without a panel hides the
// present one and is still stored, while current keeps its space; UpdatePanel then has nothing to
// refresh.
void YXTColorSelector::SetColorSpace(int space, int updateMenu) {
  YXTCSpace* shown = GetSpace(colorSpace);
  if (shown) shown->SetVisible(0);
  YXTCSpace* p = GetSpace(space);
  if (p) {
    // The conversion comes before SetColor, so the fields fill from the colour in its new space.
    current->SetColorSpace(static_cast<OMXColorSpace>(space));
    p->SetVisible(1);
    p->SetColor(current);
  }
  colorSpace = space;
  RedrawNewSample();
  DrawIPixmap(current);
  // The menu's own callback passes 0 for updateMenu, as the menu already shows the choice.
  if (updateMenu && modelMenu) modelMenu->SetSelection(space, 0, 0);
}

// Matches the panels' visibility to colorSpace again, without touching the colour or the fields.
void YXTColorSelector::SetVisibility() {
  for (int i = 0; i < 4; ++i) spaces[i]->SetVisible(i == colorSpace);
}

// --- cursors -----------------------------------------------------------------

void YXTColorSelector::ChangeCursors(const ColorIF* color) {
  float h = 0, l = 0, s = 0;
  color->GetHLSColor(&h, &l, &s);
  // Erasing works from the stored positions, so it has to come before they change, or the old
  // marks would stay on screen.
  EraseCCursor();
  EraseICursor();
  // For hue 180, lightness 50 and saturation 99 this gives x = 180 * 128 / 360 = 64, y = 0 and
  // strip row 49 + 5 = 54.
  cursorX = Round(h * kPlaneW / 360.0);
  cursorY = Round(99.0 - s);
  stripCursorY = Round(99.0 - l) + kStripTop;
  DrawCCursor();
  DrawICursor();
}

// Draws a cross with arms of 4 pixels around the stored position. Before the pixmap is realized
// nothing is drawn; CSelExposedCB draws the cross later.
void YXTColorSelector::DrawCCursor() {
  if (!planePixmap->IsRealized()) return;
  planeContext->DrawLine(cursorX - 4, cursorY, cursorX + 4, cursorY);
  planeContext->DrawLine(cursorX, cursorY - 4, cursorX, cursorY + 4);
}

// Restores the pixels under the cross by copying a 9 by 9 patch from the same place in the shared
// plane, so the whole plane need not be redrawn.
void YXTColorSelector::EraseCCursor() {
  if (!planePixmap->IsRealized()) return;
  Plane& plane = ThePlane();
  WUXImage image(WUXImageRGB, kPlaneW, kPlaneH, plane.red.data(), plane.green.data(), plane.blue.data(), 0);
  // Near the left or top edge the patch starts at 0: for cursorX = 2 it would start at -2, but
  // begins at 0 and still covers the arm that ends at 6.
  const int x = Clamp(cursorX - 4, 0, kPlaneW), y = Clamp(cursorY - 4, 0, kPlaneH);
  planeContext->DrawImage(&image, x, y, x, y, 9, 9);
}

void YXTColorSelector::DrawICursor() {
  if (!stripPixmap->IsRealized()) return;
  const int y = stripCursorY;
  // The tip touches the strip's right edge at x = 10 and the base stands at 15, so the triangle
  // lies beside the colours, which fill columns 0 to 9.
  WUXPoint corners[3] = {{10, y}, {15, y + 5}, {15, y - 5}};
  stripContext->FillPolygon(corners, 3);
}

void YXTColorSelector::EraseICursor() {
  if (!stripPixmap->IsRealized()) return;
  // Clears from x = 10, leaving the strip's colours alone. The rows from 6 above the tip to 5
  // below it cover the whole triangle.
  stripContext->ClearArea(10, std::max(stripCursorY - 6, 0), 12, 12);
}

// Paints the strip for the colour's hue and saturation, then the cursor at its stored row. It does
// not remove an earlier cursor, so a caller that moves the cursor must erase it first.
void YXTColorSelector::DrawIPixmap(const ColorIF* color) {
  if (!stripPixmap->IsRealized()) return;
  float h = 0, l = 0, s = 0;
  color->GetHLSColor(&h, &l, &s);
  WUXImage image(WUXImageRGB, 10, 100, nullptr, nullptr, nullptr, 0);
  for (int k = 0; k < 100; ++k) {
    unsigned char r, g, b;
    // Row k has lightness 99 - k and is drawn at k + 5, so strip row y stands for 104 - y, the
    // formula SetICursor uses.
    XOMColorEx(h, float(99 - k), s).GetRGBColor(&r, &g, &b);
    for (int x = 0; x < 10; ++x) {
      const size_t i = size_t(k) * 10 + x;
      image.GetRedData()[i] = r;
      image.GetGreenData()[i] = g;
      image.GetBlueData()[i] = b;
    }
  }
  stripContext->DrawImage(&image, 0, 0, 0, kStripTop, 10, 100);
  DrawICursor();
}

// Also copes with a pixmap that is not created or not realized yet, so the selector may call it at
// any stage.
void YXTColorSelector::RedrawSample(WUXPixmap* pixmap, WUXDrawContext* context, const ColorIF* color) {
  if (!pixmap || !pixmap->IsRealized()) return;
  unsigned char r, g, b;
  color->GetRGBColor(&r, &g, &b);
  WUXImage image(kSampleW, kSampleH, XOMColor(r, g, b));
  context->DrawImage(&image, 0, 0, 0, 0, pixmap->GetXSize(), pixmap->GetYSize());
}

void YXTColorSelector::RedrawNewSample() { RedrawSample(newPixmap, newContext, current); }
void YXTColorSelector::RedrawOldSample() { RedrawSample(oldPixmap, oldContext, reference); }

// --- the user's actions ------------------------------------------------------

void YXTColorSelector::SetCCursor(int x, int y) {
  // Grey has no hue or saturation to pick, so the plane is inert in that model.
  if (colorSpace == OMX_GREY) return;
  // A release dragged off the plane still picks its nearest edge.
  x = Clamp(x, 0, kPlaneW - 1);
  // Keeps the picked point inside the plane's mapping: y = -5 becomes 0, saturation 99, and x =
  // 200 becomes 127, just short of hue 360.
  y = Clamp(y, 0, kPlaneH - 1);
  current->SetHLSColor(float(x * 360.0 / kPlaneW), 50.0f, float(99 - y));
  UpdatePanel();
  RedrawNewSample();
  EraseCCursor();
  EraseICursor();
  cursorX = x;
  cursorY = y;
  // A pick always sets lightness 50, the one the plane is drawn with, so the strip cursor goes to
  // row 54.
  stripCursorY = 99 - 50 + kStripTop;
  DrawCCursor();
  // A new hue or saturation recolours the whole strip. This draws the strip cursor as well, so
  // DrawICursor is not called here.
  DrawIPixmap(current);
  Changed();
}

// Takes a strip row from 5 to 104. There is no clamp here, so the caller must keep to that range,
// as MoveICursorCB does.
void YXTColorSelector::SetICursor(int y) {
  EraseCCursor();
  EraseICursor();
  float h = 0, l = 0, s = 0;
  current->GetHLSColor(&h, &l, &s);
  // Row 54 gives lightness 50, row 5 gives 99 and row 104 gives 0. Hue and saturation are passed
  // back as read, which is why the strip's colours are not repainted.
  current->SetHLSColor(h, float(104 - y), s);
  UpdatePanel();
  stripCursorY = y;
  DrawCCursor();
  DrawICursor();
  RedrawNewSample();
  Changed();
}

// Takes the colour of the pressed cell into current. Like a pick on the plane it does nothing in
// grey, and it leaves reference alone.
void YXTColorSelector::SampleChangedCB(XOMEvent* event) {
  YXTColorSelector* c = Sel(event);
  if (c->colorSpace == OMX_GREY) return;
  // The cell under the press is the one the table takes as its focus.
  int column = -1, row = -1;
  if (!c->sampleTable->ScreenToCell(event, &column, &row)) return;
  int bytes = 0;
  const unsigned char* samples = WUXGetStandardRGBSamples(&bytes);
  const int n = bytes / 3;
  const int side = int(std::sqrt(double(n)));
  if (column < 0 || row < 0 || column >= side || row >= side) return;
  // The same indexing as when the table was filled: with 64 samples, row 2 and column 3 give k =
  // 19, with green at 83 and blue at 147. The bounds test above keeps k below n.
  const int k = row * side + column;
  c->current->SetRGBColor(samples[k], samples[n + k], samples[2 * n + k]);
  c->UpdatePanel();
  c->RedrawNewSample();
  c->DrawIPixmap(c->current);
  c->ChangeCursors(c->current);
  c->Changed();
}

// Repaints the whole plane first and the cross after it, since the image would cover the cross.
void YXTColorSelector::CSelExposedCB(XOMEvent* event) {
  YXTColorSelector* c = Sel(event);
  Plane& plane = ThePlane();
  WUXImage image(WUXImageRGB, kPlaneW, kPlaneH, plane.red.data(), plane.green.data(), plane.blue.data(), 0);
  c->planeContext->DrawImage(&image, 0, 0, 0, 0, c->planePixmap->GetXSize(), c->planePixmap->GetYSize());
  c->DrawCCursor();
}

void YXTColorSelector::ISelExposedCB(XOMEvent* event) {
  YXTColorSelector* c = Sel(event);
  c->DrawIPixmap(c->current);
}

void YXTColorSelector::ShowCursorCB(XOMEvent* event) {
  YXTColorSelector* c = Sel(event);
  if (c->GetDisplay()) c->GetDisplay()->SetCursor(kCursorCross, nullptr);
}

void YXTColorSelector::HideCursorCB(XOMEvent* event) {
  YXTColorSelector* c = Sel(event);
  if (c->GetDisplay()) c->GetDisplay()->SetCursor(0, nullptr);
}

void YXTColorSelector::SetCCursorCB(XOMEvent* event) {
  auto* e = static_cast<WUXButtonEvent*>(event);
  Sel(event)->SetCCursor(e->GetXPos(), e->GetYPos());
}

// A press only arms the drag. Motion moves the lightness while armed, and the release sets it once
// more and disarms, so a plain click takes effect on its release.
void YXTColorSelector::MoveICursorCB(XOMEvent* event) {
  YXTColorSelector* c = Sel(event);
  auto* e = static_cast<WUXButtonEvent*>(event);
  const int y = e->GetYPos();
  // Only rows 5 to 104 stand for a lightness, and SetICursor relies on this test.
  if (y < kStripTop || y > kStripTop + 99) return;
  const int code = event->GetCode();
  if (e->GetButton() != 1) return;
  if (code == WUXButtonPressEvent::Code) {
    c->stripDrag = 1;
  } else if (code == WUXButtonMotionEvent::Code) {
    if (c->stripDrag) c->SetICursor(y);
  } else if (code == WUXButtonReleaseEvent::Code && c->stripDrag) {
    c->stripDrag = 0;
    c->SetICursor(y);
  }
}

// The panel has already written into current, so only the drawings and the event remain.
// UpdatePanel is left out, so the text the user typed is not rewritten.
void YXTColorSelector::ColorChangedCB(XOMEvent* event) {
  YXTColorSelector* c = Sel(event);
  c->RedrawNewSample();
  c->DrawIPixmap(c->current);
  c->ChangeCursors(c->current);
  c->Changed();
}

void YXTColorSelector::ColorSpaceChangedCB(XOMEvent* event) {
  YXTColorSelector* c = Sel(event);
  c->SetColorSpace(c->modelMenu->GetSelection(), 0);
}

// Serves both sample pixmaps and redraws the pair, whichever was exposed.
void YXTColorSelector::RedrawOldNewSamplesCB(XOMEvent* event) {
  YXTColorSelector* c = Sel(event);
  c->RedrawOldSample();
  c->RedrawNewSample();
}

// --- the panel ---------------------------------------------------------------

YXTColorPanel::YXTColorPanel(WUXParent* parent, const char* name, const ColorIF* color, const WUXResList& resources)
    : WUXWindow(parent, name, wuxResizable, 0, wuxEnd) {
  if (!resources.IsEmpty()) SetResources(resources);
  // A close request from the window deletes the panel, whereas the Cancel button only hides it for
  // reuse.
  AddCallback(WUXCloseRequestEvent::Code, DestroyCB, EvUrgent, nullptr, this);
  selector = new YXTColorSelector(this, "YXTColorSelector", color, wuxResizable, 1, wuxEnd);
  AddActionButton("OkB", wuxText, "@@OK", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction, OkCB,
                  wuxCallbackData, this, wuxEnd);
  AddActionButton("CloseB", wuxText, "@Cancel:Cancel", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                  CloseCB, wuxCallbackData, this, wuxEnd);
  AddActionButton("HelpB", wuxText, "@Help:Help", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction, HelpCB,
                  wuxCallbackData, this, wuxEnd);
}

// Applies first, so a listener reading the panel's colour gets the new one. The panel's event goes
// out on every OK, even if ApplyColor found nothing to change.
void YXTColorPanel::OkCB(XOMEvent* event) {
  auto* p = static_cast<YXTColorPanel*>(event->GetUserData());
  p->selector->ApplyColor();
  SendValueChanged(p);
  p->Popdown();
}

// Applies nothing, so the reference colour stays as last applied.
void YXTColorPanel::CloseCB(XOMEvent* event) { static_cast<YXTColorPanel*>(event->GetUserData())->Popdown(); }

void YXTColorPanel::DestroyCB(XOMEvent* event) {
  auto* p = static_cast<YXTColorPanel*>(event->GetUserData());
  p->Popdown();
  // The window is still handling its own event here, so the delete is requested for later rather
  // than done in place.
  p->RequestDeferredDelete();
}

void YXTColorPanel::HelpCB(XOMEvent*) { YXTShowHelp("Vezide_Rozezi|Color_Panel"); }

// Goes through the selector's SetColor, so the colour is applied at once and not just proposed.
void YXTColorPanel::SetColorRef(const ColorIF* color) {
  if (selector) selector->SetColor(color);
}

void YXTColorPanel::SetColorSpace(int space) {
  if (selector) selector->SetColorSpace(space, 1);
}

// Without a selector the answer is 1, the RGB index.
int YXTColorPanel::GetColorSpace() const { return selector ? selector->GetColorSpace() : 1; }
ColorIF* YXTColorPanel::GetColorRef() const { return selector ? selector->GetColorRef() : nullptr; }
ColorIF* YXTColorPanel::GetCurrentColorRef() const { return selector ? selector->GetCurrentColorRef() : nullptr; }

// --- the colour-panel hooks --------------------------------------------------

namespace {
// The start colour is a local that ends with this call; the selector makes its own two copies
// during construction.
WUXElement* CreatePanel(WUXParent* parent, const char* name, const XOMColor* color) {
  const XOMColorEx start(color);
  return new YXTColorPanel(parent, name, &start, wuxTitle, "@ColorPanel:Color Panel", wuxEnd);
}
// Like PanelColor, this casts without a check, so the element must be one that CreatePanel
// returned.
void PopupPanel(WUXElement* panel) {
  static_cast<YXTColorPanel*>(panel)->Popup(0, static_cast<const WUXArray*>(nullptr));
}
// Reads the applied colour, so edits not yet confirmed do not show. Without one it returns a
// default XOMColor.
XOMColor PanelColor(WUXElement* panel) {
  const ColorIF* c = static_cast<YXTColorPanel*>(panel)->GetColorRef();
  return c ? XOMColorEx(c).GetXOMColor() : XOMColor();
}
const YXTColorPanelHooks kPanelHooks = {CreatePanel, PopupPanel, PanelColor};
}  // namespace

// Every call returns the same static table, which the caller must not free.
const YXTColorPanelHooks* YXTColorPanelStandardHooks() { return &kPanelHooks; }
