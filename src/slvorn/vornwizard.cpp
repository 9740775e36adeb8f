// The wizard intrinsics: a guided procedure shows the user where to click
// by moving the cursor there in small steps, and tells what to do in its
// information panel.
#include "slvorn/vornwizard.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/debug.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "gearkit/legacylayer.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornsymbols.h"
#include "wux/display.h"
#include "wux/element.h"
#include "wux/textblock.h"
#include "wux/window.h"

namespace {

// The one information panel; cleared when it goes, so that a script never
// reaches a panel that was destroyed.
WizardInfoPanel* gInfoPanel = nullptr;

// The copy comes from strdup and belongs to the caller, who must release it with std::free, as the
// panels' destructors do; null stays null.
char* Copy(const char* text) { return text ? strdup(text) : nullptr; }

// Steps longer than this many pixels are cut into tenths, so that a short
// move is still seen.
constexpr int kShortMove = 40;

// Gives the direction of the shorter axis as a double, since WIZCursorPath may scale the step to a
// tenth of a pixel.
double Sign(int value) { return value > 0 ? 1.0 : value < 0 ? -1.0 : 0.0; }

// The offset has not yet reached the distance, in the distance's direction.
bool Short(double offset, int distance) {
  // The offset is cut to whole pixels before the comparison: with a distance of 3, an offset of
  // 2.9 counts as 2 and is still short, while 3.0 has arrived. A distance of 0 counts as reached,
  // which ends the loop in WIZCursorPath when its steps are 0 and would not advance.
  const long whole = static_cast<long>(offset);
  return distance > 0 ? whole < distance : distance < 0 ? whole > distance : false;
}

bool IsPointer(const VORNNode* v) { return v && (v->kind == VORN_POINTER || v->kind == VORN_BUFFER); }
bool IsNumber(const VORNNode* v) { return v && v->kind == VORN_NUMBER; }

// Raises the error itself, but the caller must still test for null before using the display.
WUXDisplay* DisplayOrError() {
  WUXDisplay* display = WUGetPrimaryDisplay();
  if (!display) ScriptError(608, "Invalid Display.");
  return display;
}

// Takes either an element, whose centre becomes the target, or a pair of coordinates. Wrong
// arguments raise an error and return null; the other ways out return the number 0, whether or not
// the cursor moved.
VORNNode* WIZMoveCursor(int argc, VORNNode** argv) {
  if (argc < 1) {
    ScriptError(608,
                "Wrong number of argmnets.\nExpecting a pointer to WUXElement, or\nthe new x and y coordinates for "
                "the\ncursor.\n");
    return nullptr;
  }
  WUXDisplay* display = DisplayOrError();
  if (!display) return nullptr;
  int x = 0, y = 0;
  if (argc == 1 && IsPointer(argv[0])) {
    auto* element = static_cast<WUXElement*>(argv[0]->value.pointer.address);
    if (!element) return NewNumberValue(0);
    DebugOver(1, "<IntWIZMoveCursor: WUXElement = %s>\n", element->GetName() ? element->GetName() : "");
    int ex = 0, ey = 0;
    // An element whose two display offsets are both 0 or less is left alone and the cursor stays.
    // One positive offset is enough to go on, so (0, 120) is accepted.
    if (!element->GetDisplayOffsets(&ex, &ey) || (ex <= 0 && ey <= 0)) return NewNumberValue(0);
    const XOMRect r = element->GetRect();
    // The middle of the element: an offset of 100 and a width of 50 give x = 125.
    x = ex + r.width / 2;
    y = ey + r.height / 2;
  } else if (argc == 2 && IsNumber(argv[0]) && IsNumber(argv[1])) {
    x = static_cast<int>(argv[0]->value.number);
    y = static_cast<int>(argv[1]->value.number);
  } else {
    ScriptError(600,
                "Illegal argument to WIZMoveCursor()\nExpecting a pointer to WUXElement, or\nthe new x and y "
                "coordinates for the\ncursor.\n");
    return nullptr;
  }
  int cx = 0, cy = 0;
  display->GetCursorPos(&cx, &cy);
  int64_t pause = 0;
  const std::vector<WIZCursorPosition> path = WIZCursorPath(cx, cy, x, y, &pause);
  for (size_t i = 0; i < path.size(); ++i) {
    display->MoveCursor(path[i].x, path[i].y);
    // The pause lies between two positions, so a path of 100 positions sleeps 99 times and the
    // script goes on as soon as the target is reached.
    if (i + 1 < path.size()) USleep(static_cast<int>(pause));
  }
  return NewNumberValue(0);
}

VORNNode* WIZGetDisplayXSize(int, VORNNode**) {
  WUXDisplay* display = DisplayOrError();
  // Without a display the script still receives a number, 0, after the error has been raised.
  return NewNumberValue(display ? display->GetRect().width : 0);
}
VORNNode* WIZGetDisplayYSize(int, VORNNode**) {
  WUXDisplay* display = DisplayOrError();
  return NewNumberValue(display ? display->GetRect().height : 0);
}

VORNNode* WIZUpdate(int argc, VORNNode** argv) {
  if (!gInfoPanel) {
    ScriptError(600, "The Wizard Information Panel does not exist!");
    return NewNumberValue(0);
  }
  VORNNode* message = argc >= 1 ? argv[0] : nullptr;
  std::string joined;
  bool isText = true;
  if (message && message->kind == VORN_STRING) {
    // The texts are joined without a separator, up to the first argument that is not a string or
    // has no text: "Click " and "here" show as "Click here".
    for (int i = 0; i < argc && argv[i]->kind == VORN_STRING && argv[i]->value.text; ++i) joined += argv[i]->value.text;
  } else if (message && (message->kind == VORN_STRINGLIST || message->kind == VORN_STRINGLIST_REF)) {
    // A missing list gives an empty message and a null entry counts as an empty text; neither is
    // an error.
    const VORNStringList* list = message->value.list;
    for (int i = 0; list && i < list->count; ++i) joined += list->texts[i] ? list->texts[i] : "";
  } else {
    isText = false;
  }
  if (!isText) {
    ScriptError(600, "Illegal message argument to UpdateWizInfoTB()\nArgument must be a String, MString value.");
    return NewNumberValue(0);
  }
  // The window must be popped up first, since that makes the text block. The other way round, the
  // first message would be stored but not displayed.
  gInfoPanel->PopupWindow();
  gInfoPanel->UpdateInfoTB(joined.c_str());
  return NewNumberValue(0);
}

}  // namespace

// The shorter axis advances one pixel a step and the longer one by the ratio of the two. For a
// move of 200 by 100 the step is (2, 1), which gives 99 positions on the way and then the target,
// with a pause of about 11180 microseconds.
std::vector<WIZCursorPosition> WIZCursorPath(int cx, int cy, int x, int y, int64_t* pause) {
  const int dx = x - cx, dy = y - cy;
  // Converted to double before multiplying, because the square of a large pixel distance could
  // overflow an int.
  const double distance = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
  // The pause shrinks as the distance grows: 250 pixels give 10000 microseconds. A distance of 0
  // gets no pause, which avoids the division by zero.
  double wait = distance > 0 ? 2.5 / distance * 1000000.0 : 0.0;
  double sx = 0, sy = 0;
  int n = 0;
  if (std::abs(dx) >= std::abs(dy)) {
    sx = dy != 0 ? static_cast<double>(dx) / std::abs(dy) : 0.0;
    sy = Sign(dy);
    n = std::abs(dy);
  } else {
    sy = dx != 0 ? static_cast<double>(dy) / std::abs(dx) : 0.0;
    sx = Sign(dx);
    n = std::abs(dx);
  }
  // The test looks at the shorter axis, not the whole length, so a move of 300 by 10 is cut as
  // well. For 80 by 20 the step (4, 1) becomes (0.4, 0.1): about 200 steps with a fifth of the
  // pause. Successive positions may then fall on the same pixel.
  if (n <= kShortMove) {
    sx *= 0.1;
    sy *= 0.1;
    wait *= 0.2;
  }
  std::vector<WIZCursorPosition> path;
  for (double px = sx, py = sy; Short(px, dx) && Short(py, dy); px += sx, py += sy)
    path.push_back({cx + static_cast<int>(px), cy + static_cast<int>(py)});
  // The exact target is added last, so that accumulated fractions don't leave the cursor beside
  // it. The path therefore holds at least one position, even when there is no distance to cover.
  path.push_back({x, y});
  if (pause) *pause = static_cast<int64_t>(wait);
  return path;
}

void RegisterWizardIntrinsics() {
  AddIntrinsic("WIZUpdate", WIZUpdate, "*!ssssssssssssssssssssssss");
  AddIntrinsic("WIZMoveCursor", WIZMoveCursor, "!*n");
  AddIntrinsic("WIZGetDisplayXSize", WIZGetDisplayXSize, "");
  AddIntrinsic("WIZGetDisplayYSize", WIZGetDisplayYSize, "");
}

void VORNRegisterWizardIntrinsics() {
  // Once per start of the language: a shutdown takes the names away.
  static int done = -1;
  if (done == VORNStartNumber()) return;
  done = VORNStartNumber();
  RegisterWizardIntrinsics();
}

WizardInfoPanel* GetWizardInfoPanel() { return gInfoPanel; }

// Does not enter the panel in gInfoPanel; the main panel's constructor does that. The window waits
// until PopupWindow is called.
WizardInfoPanel::WizardInfoPanel(const char* panelName) : name(Copy(panelName)) {
  DebugOver(2, "<WizardInfoPanel::WizardInfoPanel>\n");
  // Immediate: a queued call would reach the panel after it is gone.
  AddCallback(WObjectDestroyEvent::Code, ObjectDestroyCB, EvImmediate, this, nullptr);
}

WizardInfoPanel::~WizardInfoPanel() {
  DebugOver(2, "<WizardInfoPanel::~WizardInfoPanel>\n");
  // Compared first, since gInfoPanel may already be null or name a newer panel, which has to stay
  // reachable.
  if (gInfoPanel == this) gInfoPanel = nullptr;
  if (window) window->Destroy();
  for (char* text : {name, shown, title, help, spare}) std::free(text);
  DestroyStringList(lines);
}

const char* WizardInfoPanel::GetClassName() const {
  DebugOver(2, "<WizardInfoPanel::GetClassName>\n");
  return "WizardInfoPanel";
}

void WizardInfoPanel::ObjectDestroyCB(XOMEvent* event) {
  DebugOver(2, "<WizardInfoPanel::ObjectDestroyCB>\n");
  // A static callback has no panel of its own to look at, so the event's source tells which panel
  // is going. The shared pointer is cleared when it names that one.
  if (gInfoPanel == event->GetSource()) gInfoPanel = nullptr;
}

// The window and its text block are made once and popped up again by later calls. Without a
// display nothing is made, and the next call tries again.
void WizardInfoPanel::PopupWindow() {
  WUXDisplay* display = WUGetPrimaryDisplay();
  if (!window && display) {
    window = new WUXWindow(display, "WizardInfoW", wuxTitle, name ? name : "", wuxResizable, 3, wuxEnd);
    textBlock = new WUXTextBlock(window, "InfoTB", wuxResizable, 3, wuxHasScrollBar, 2, wuxHeightInChars, 12,
                                 wuxWidthInChars, 50, wuxEnd);
  }
  if (window) window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

void WizardInfoPanel::UpdateInfoTB(const char* text) {
  DebugOver(2, "<WizardInfoPanel::UpdateInfoTB>\n");
  if (!text) return;
  std::free(shown);
  // The text is kept even when there is no text block yet, so GetShownText answers with it without
  // a display.
  shown = Copy(text);
  if (textBlock) textBlock->SetText(text, 0);
}

WizardMainPanel::WizardMainPanel(const char* panelName) : name(Copy(panelName)) {
  DebugOver(2, "<WizardMainPanel::WizardMainPanel>\n");
  // One information panel at a time: a former one goes.
  if (WizardInfoPanel* former = gInfoPanel) former->DestroyNow();
  // Set after the former panel has been destroyed, because that panel's destruction clears
  // gInfoPanel. In the other order the new panel could be lost or taken for the former one.
  gInfoPanel = new WizardInfoPanel(panelName);
  AddCallback(WObjectDestroyEvent::Code, ObjectDestroyCB, EvImmediate, this, nullptr);
}

WizardMainPanel::~WizardMainPanel() {
  DebugOver(2, "<WizardMainPanel::~WizardMainPanel>\n");
  std::free(name);
}

const char* WizardMainPanel::GetClassName() const {
  DebugOver(2, "<WizardMainPanel::GetClassName>\n");
  return "WizardMainPanel";
}

void WizardMainPanel::ObjectDestroyCB(XOMEvent*) {
  DebugOver(2, "<WizardMainPanel::ObjectDestroyCB>\n");
  if (WizardInfoPanel* info = gInfoPanel) {
    // Cleared before the panel is destroyed, so that code running during the destruction no longer
    // finds it through GetWizardInfoPanel. The local pointer keeps it in hand for the call below.
    gInfoPanel = nullptr;
    info->DestroyNow();
  }
}
