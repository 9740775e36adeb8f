// The message bar: its panes, their placement and the sharing of each
// row's width.
#include "cv/viewer/messagebar.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/low/environment.h"
#include "base/low/heap.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "wux/diagnostics.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/region.h"
#include "wux/win/wincontrols.h"
#include "wux/window.h"

namespace {

// Room around a pane's text: the sunken border and the text's indent.
const int kPaneBorder = 8;

// Both results are zeroed first, so a caller gets 0 by 0 rather than stale numbers if the
// measuring writes nothing.
void TextSize(const WUXElement* element, const char* text, int* width, int* height) {
  *width = 0;
  *height = 0;
  WINTextExtent(element, element->GetFont(), text, width, height);
}

}  // namespace

// ------------------------------------------------------------------ panes

MessageBarPane::MessageBarPane(WUXParent* bar, const char* name, const char* sample, int row, int fixed)
    : WUXPixmap(bar, name, wuxEnd), row(row), fixed(fixed) {
  int textWidth = 0, textHeight = 0;
  TextSize(this, sample, &textWidth, &textHeight);
  textArea = new WUXMessageArea(this, "Text");
  // A sample measuring 100 by 14 gives a pane of 108 by 18: the full border across, half of it in
  // height. The text area has to exist by now, or it would miss this first size.
  Resize(textWidth + kPaneBorder, textHeight + kPaneBorder / 2);
}

MessageBarPane::~MessageBarPane() = default;

void MessageBarPane::Resize(int newWidth, int newHeight) {
  // The text area first: a shown pane repaints as it takes its new size,
  // and the area's frame must be drawn at the new size then, or the part
  // the pane grew by stays blank until something else repaints it.
  if (textArea) textArea->Resize(newWidth, newHeight);
  WUXPixmap::Resize(newWidth, newHeight);
}

void MessageBarPane::SetText(const char* shown, int notify) {
  WUXPixmap::SetText(shown, notify);
  if (textArea) textArea->SetText(shown ? shown : "", 0);
}

void MessageBarPane::ShowText(const char* shown) { SetText(shown, 0); }

void MessageBarPane::SetFraction(double fraction) {
  // Nothing done is how the application clears the progress: an empty
  // pane, as an empty bar would be.
  if (!(fraction > 0.0)) {
    // The negated test above also sends a NaN here, since a NaN compares false with everything.
    SetText("", 0);
    return;
  }
  if (fraction > 1.0) fraction = 1.0;
  char percent[8];
  // Adding a half before the cut to int rounds the value: 0.456 gives 46.1 and shows 46%, 0.004
  // gives 0.9 and shows 0%. The clamp keeps the longest text at 100%, which fits the buffer.
  std::snprintf(percent, sizeof percent, "%d%%", static_cast<int>(fraction * 100.0 + 0.5));
  SetText(percent, 0);
}

const char* MessageBarPane::GetShownText() const { return textArea ? textArea->GetText() : ""; }

void MessageBarPane::Update(int) {
  if (textArea) textArea->Redraw();
}

// -------------------------------------------------------------------- bar

MessageBar::MessageBar(TYRNViewWindow* window, const char* name, int withButton, WUXParent* parent)
    : WUXArea(parent ? parent : (window ? static_cast<WUXParent*>(window->GetToolkitWindow()) : nullptr), name,
              wuxMargin, 0, wuxResizable, 3, wuxEnd),
      viewWindow(window) {
  if (withButton) MakeButton();
  AddCallback(WUXRealizeEvent::Code, RealizeCB, EvUrgent, this, nullptr);
  if (window) {
    if (WUXWindow* toolkitWindow = window->GetToolkitWindow()) {
      // The toolkit window's size drives the bar's width through WindowGeometryCB. The destroy
      // callbacks here and below are immediate, so that each stored pointer is dropped while its
      // object is going; the destructor calls through these pointers.
      toolkitWindow->AddCallback(WUXGeometryEvent::Code, WindowGeometryCB, EvNormal, this, nullptr);
      toolkitWindow->AddCallback(WObjectDestroyEvent::Code, WatchedGoneCB, EvImmediate, this, nullptr);
      watchedToolkitWindow = toolkitWindow;
    }
    window->AddCallback(JActiveObjectChangedEvent::Code, ViewChangedCB, EvNormal, this, nullptr);
    window->AddCallback(WObjectDestroyEvent::Code, WatchedGoneCB, EvImmediate, this, nullptr);
    watchedWindow = window;
    // The project reports a change of the current view, the window a change of its active object;
    // both end in ViewChangedCB.
    if (TYRNObject* project = window->GetParent()) {
      project->AddCallback(JCurrentViewChangedEvent::Code, ViewChangedCB, EvNormal, this, nullptr);
      project->AddCallback(WObjectDestroyEvent::Code, WatchedGoneCB, EvImmediate, this, nullptr);
      watchedProject = project;
    }
  }
}

MessageBar::~MessageBar() {
  // WatchedGoneCB has nulled the pointers of objects already destroyed, so callbacks are taken
  // only from those still there. Left in place, they would call a deleted bar.
  if (watchedToolkitWindow) watchedToolkitWindow->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (watchedWindow) watchedWindow->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (watchedProject) watchedProject->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  delete buttonImage;
  panes.clear();
}

void MessageBar::MakeButton() {
  hasButton = 1;
  buttonPixmap = new WUXPixmap(this, "MessageBarP", wuxResizable, 3, wuxEnd);
  int textWidth = 0, textHeight = 0;
  // One line of text plus the margin is the least height the button starts with: a line of 16 and
  // a margin of 3 give 19, which wins over a picture 12 high.
  TextSize(this, "MessageBar", &textWidth, &textHeight);
  textHeight += GetMargin();
  HeapText path(IMPFindFile("etc", "moredown.bmp"));
  if (path) {
    buttonImage = new WUXImage(path.get(), -1, -1, -1, -1, -1);
    // Pure cyan in the picture stands for its background. It is exchanged for the window's colour,
    // or the bar's own without a toolkit window, so that the button blends in.
    const XOMColor cyan(0, 255, 255);
    const XOMColor background = viewWindow && viewWindow->GetToolkitWindow()
                                    ? viewWindow->GetToolkitWindow()->GetBackground()
                                    : GetBackground();
    buttonImage->ReplaceColor(&cyan, &background);
    iconRegion = new WUXRegion(buttonPixmap, "IconR", wuxImage, buttonImage, wuxXSize, buttonImage->GetXSize(),
                               wuxYSize, buttonImage->GetYSize(), wuxEnd);
    iconRegion->SetSensitive(1);
    iconRegion->SetVisible(1);
    buttonPixmap->Resize(buttonImage->GetXSize(),
                         textHeight > buttonImage->GetYSize() ? textHeight : buttonImage->GetYSize());
  } else {
    // Without its picture the button keeps the height of a line of text.
    buttonPixmap->Resize(buttonPixmap->GetXSize(), textHeight);
  }
}

void MessageBar::AddPane(MessageBarPane* pane) {
  if (!pane) return;
  // upper_bound keeps panes of one row in the order they came.
  panes.insert(panes.upper_bound(pane->GetRow()), {pane->GetRow(), pane});
  // From here on a change of the pane's size shares out the row widths again through
  // PaneGeometryCB. The sizing in the pane's constructor came earlier and goes unseen.
  pane->AddCallback(WUXGeometryEvent::Code, PaneGeometryCB, EvNormal, this, nullptr);
}

MessageBarPane* MessageBar::FindPane(const char* paneName) const {
  if (!paneName) return nullptr;
  for (const auto& entry : panes)
    if (entry.second->GetName() && strcasecmp(entry.second->GetName(), paneName) == 0) return entry.second;
  return nullptr;
}

void MessageBar::SetPaneVisible(const char* paneName, int on) {
  MessageBarPane* pane = FindPane(paneName);
  if (!pane) return;
  pane->SetVisible(on);
  // PlacePanes skips hidden panes, so those after this one need a new left neighbour.
  PlacePanes();
}

int MessageBar::IsPaneVisible(const char* paneName) const {
  MessageBarPane* pane = FindPane(paneName);
  return pane ? pane->IsVisible() : 0;
}

void MessageBar::SetVisible(int on) {
  WUXArea::SetVisible(on);
  if (iconRegion) iconRegion->SetSensitive(on ? 1 : 0);
  PlacePanes();
}

void MessageBar::UpdatePanes(int flag) {
  for (const auto& entry : panes) entry.second->Update(flag);
}

// Attaches each visible pane to its left neighbour, and in a lower row also to the first pane of
// the row above. With the viewer's panes, Messages goes right of the button and Progress right of
// Messages; Zoom Scale goes below Messages and right of the button, Zoom Image Pixel below
// Messages and right of Zoom Scale.
void MessageBar::PlacePanes() {
  WUXElement* lastPlaced = nullptr;
  WUXElement* rowStart = nullptr;
  if (buttonPixmap) {
    buttonPixmap->Place(wuxLeftFlush, 1, wuxTopFlush, 1, wuxEnd);
    buttonPixmap->SetSensitive(1);
    buttonPixmap->SetVisible(1);
    lastPlaced = buttonPixmap;
  }
  int firstRow = 1;
  int currentRow = 0;
  WUXElement* above = nullptr;
  WUXElement* left = nullptr;
  for (const auto& entry : panes) {
    MessageBarPane* pane = entry.second;
    if (!pane->IsVisible()) continue;
    if (firstRow || entry.first != currentRow) {
      // A new row: below what the rows before it placed, right of the
      // button.
      above = firstRow && entry.first == 0 ? nullptr : lastPlaced;
      left = buttonPixmap;
      currentRow = entry.first;
      firstRow = 0;
      rowStart = pane;
    }
    if (above && left)
      pane->Place(wuxTopAttach, above, wuxLeftAttach, left, wuxEnd);
    else if (above)
      pane->Place(wuxTopAttach, above, wuxLeftFlush, 1, wuxEnd);
    else if (left)
      pane->Place(wuxLeftAttach, left, wuxTopAlign, left, wuxEnd);
    else
      pane->Place(wuxLeftFlush, 1, wuxTopFlush, 1, wuxEnd);
    left = pane;
    lastPlaced = rowStart;
  }
}

// Spreads the difference between a row's room and its present width over the stretching panes.
// Take a client width of 500, spacing 5, a button of 20, a stretching pane of 300 and a fixed one
// of 100: two gaps leave 490, 420 are used, so the stretching pane grows by 70 to 370.
void MessageBar::LayoutRows() {
  const int spacing = GetMargin();
  const int buttonWidth = buttonPixmap ? buttonPixmap->GetXSize() : 0;
  // Taken once: before realisation the bar fits itself around its panes
  // as they change, and the next row must share the same width.
  const int clientWidth = GetClientXSize();
  for (auto rowBegin = panes.begin(); rowBegin != panes.end();) {
    const auto rowEnd = panes.upper_bound(rowBegin->first);
    int visible = 0, stretching = 0, used = buttonWidth;
    for (auto it = rowBegin; it != rowEnd; ++it) {
      // A hidden pane takes no width, no gap and no share.
      if (!it->second->IsVisible()) continue;
      ++visible;
      used += it->second->GetXSize();
      if (!it->second->IsFixed()) ++stretching;
    }
    if (visible > 0) {
      const int available = clientWidth - (visible - 1 + (hasButton ? 1 : 0)) * spacing;
      if (available != used) {
        // The division drops the remainder: 7 pixels over two panes give 3 each, and one stays
        // unused. A negative change narrows the panes. The divisor 1 avoids a division by zero in
        // a row of fixed panes, where nothing is resized anyway.
        const int change = (available - used) / (stretching > 1 ? stretching : 1);
        for (auto it = rowBegin; it != rowEnd; ++it) {
          MessageBarPane* pane = it->second;
          if (!pane->IsVisible() || pane->IsFixed()) continue;
          const int width = pane->GetXSize() + change;
          // The floor of one pixel means that a very narrow window can leave a row wider than the
          // bar.
          pane->Resize(width < 1 ? 1 : width, pane->GetYSize());
        }
      }
    }
    rowBegin = rowEnd;
  }
}

void MessageBar::Relayout() {
  if (buttonPixmap) buttonPixmap->Resize(buttonPixmap->GetXSize(), GetClientYSize());
  PlacePanes();
  if (IsRealized()) ComputeGeometry();
}

WUXElement* MessageBar::BuildPopup(WUXParent*) {
  // The pane menu needs the toolkit's menus and check boxes; until they
  // exist the button opens nothing.
  return nullptr;
}

void MessageBar::RealizeCB(XOMEvent* event) {
  auto* bar = dynamic_cast<MessageBar*>(event->GetTarget());
  if (!bar || !bar->hasButton || !bar->viewWindow || bar->popup) return;
  bar->popup = bar->BuildPopup(bar->viewWindow->GetToolkitWindow());
  if (bar->popup && bar->buttonPixmap)
    bar->buttonPixmap->AddCallback(WUXButtonPressEvent::Code, ButtonPressCB, EvNormal, bar, nullptr);
}

void MessageBar::ButtonPressCB(XOMEvent*) {}

void MessageBar::WindowGeometryCB(XOMEvent* event) {
  auto* bar = dynamic_cast<MessageBar*>(event->GetTarget());
  auto* window = dynamic_cast<WUXParent*>(event->GetSource());
  if (!bar || !window) return;
  // The width must be set first, as LayoutRows shares out the bar's own client width; Relayout
  // then places the panes at their new sizes.
  bar->Resize(window->GetClientXSize(), bar->GetYSize());
  bar->LayoutRows();
  bar->Relayout();
}

void MessageBar::PaneGeometryCB(XOMEvent* event) {
  auto* bar = dynamic_cast<MessageBar*>(event->GetTarget());
  if (!bar) return;
  bar->LayoutRows();
  bar->Relayout();
}

// The bar may outlive what it watches (the project goes before the
// toolkit's windows at the end): it forgets each as it goes.
void MessageBar::WatchedGoneCB(XOMEvent* event) {
  auto* bar = static_cast<MessageBar*>(event->GetTarget());
  XOMEvObject* gone = event->GetSource();
  for (XOMEvObject** slot : {&bar->watchedToolkitWindow, &bar->watchedWindow, &bar->watchedProject})
    if (*slot == gone) *slot = nullptr;
  // The typed pointer goes too, or ViewChangedCB would ask a destroyed window for its view.
  if (gone == bar->viewWindow) bar->viewWindow = nullptr;
}

void MessageBar::ViewChangedCB(XOMEvent* event) {
  auto* bar = dynamic_cast<MessageBar*>(event->GetTarget());
  TKVApp* app = GetTKVApp();
  if (!bar || !bar->viewWindow || !app) return;
  TYRNObject* view = bar->viewWindow->GetView();
  // Each window can have its own bar; only one whose view is the application's active view
  // refreshes its panes.
  if (view && view == app->GetActiveWUXView()) bar->UpdatePanes(1);
}

// ------------------------------------------------------ the viewer's bar

MessageBar* CreateViewerMessageBar(TYRNViewWindow* window, WUXParent* parent) {
  // In each row one pane stretches, Messages in row 0 and Selection Value in row 1, and takes up
  // what the fixed ones leave. The order within a row is the order on screen from left to right.
  static const MessageBarPaneLayout kPanes[] = {
      {"Messages", "A Full Message Bar Description Component...", 0, 0},
      {"Progress", "ProgressMonitor", 0, 1},
      {"Zoom Scale", "12345678901234567890", 1, 1},
      {"Zoom Image Pixel", "12345678", 1, 1},
      {"Cursor Position", "CursorMessage", 1, 1},
      {"Selection Value", "R: 888 G: 888 B: 8888", 1, 0},
  };
  return CreateMessageBarWithPanes(window, parent, 1, kPanes, static_cast<int>(sizeof kPanes / sizeof kPanes[0]));
}

MessageBar* CreateMessageBarWithPanes(TYRNViewWindow* window, WUXParent* parent, int withButton,
                                      const MessageBarPaneLayout* panes, int count) {
  auto* bar = new MessageBar(window, "MessageBar", withButton, parent);
  for (int i = 0; i < count; ++i) {
    const MessageBarPaneLayout& layout = panes[i];
    auto* pane = new MessageBarPane(bar, layout.name, layout.sample, layout.row, layout.fixed);
    bar->AddPane(pane);
    // The name must match exactly, case included, unlike in FindPane. The pane joins the window's
    // hint broadcaster, which then becomes the toolkit window's hint element.
    if (std::strcmp(layout.name, "Messages") == 0 && window) {
      if (WUXHintBroadcaster* hints = window->GetHintBroadcaster()) {
        hints->Add(pane);
        if (WUXWindow* toolkitWindow = window->GetToolkitWindow()) toolkitWindow->SetHintElement(hints);
      }
    }
  }
  bar->PlacePanes();
  return bar;
}
