// wuxdemo: a window of the toolkit to look at. Titled areas laid out as a
// grid, and a full-width action area below them; the "View" and "Tools"
// areas hold pixmaps with the toolkit's self-drawn widgets (a region, the
// message area, the pixmap monitor, pixmap buttons and a field that the
// pixmap text editor edits when clicked). "wuxdemo --screenshot FILE"
// writes the window's picture once the loop is first idle and ends.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/low/utilities.h"
#include "base/xom/dispatcher.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/pixmapbutton.h"
#include "wux/pixmapeditor.h"
#include "wux/region.h"
#include "wux/win/winmain.h"
#include "wux/window.h"

namespace {

bool gClosed = false;

void OnCloseRequest(XOMEvent*) { gClosed = true; }

int Usage() {
  fprintf(stderr, "usage: wuxdemo [--screenshot FILE]\n");
  return 2;
}

// The field shows its text as a region; a click hands it to the editor,
// and the edited text comes back when the editor lets go.
struct Field {
  WUXRegion* region;
  XOMRect rect;
  WUXPixmapEditor* editor;
};

// The demo draws nothing of its own on its pixmaps: a part is cleared and
// each region there draws itself.
void RedrawPart(WUXPixmap* pixmap, const XOMRect& rect) {
  const XOMColor back = pixmap->GetBackground();
  WUXDrawContext clearer(pixmap, wuxDrawColor, &back, wuxEnd);
  clearer.ClearArea(rect.x, rect.y, rect.width, rect.height);
  WUXExposeEvent part;
  part.rect = rect;
  pixmap->PropogateWUXEvents(&part);
}

// A store-backed pixmap asks once, at its first paint, for everything;
// later it shows its store. (Regions ask for parts of their own and draw
// themselves after.)
void OnExpose(XOMEvent* event) {
  const XOMRect& rect = static_cast<const WUXExposeEvent*>(event)->rect;
  if (rect.width > 0 && rect.height > 0) return;
  auto* pixmap = static_cast<WUXPixmap*>(event->GetSource());
  RedrawPart(pixmap, XOMRect(0, 0, pixmap->GetXSize(), pixmap->GetYSize()));
}

void OnEditorDone(XOMEvent* event) {
  auto* field = static_cast<Field*>(event->GetUserData());
  field->region->SetText(field->editor->GetText(), 0);
  RedrawPart(field->region->GetPixmap(), field->region->GetRect());
}

void OnFieldPress(XOMEvent* event) {
  auto* field = static_cast<Field*>(event->GetUserData());
  // A click while editing places the editor's caret.
  if (field->editor && field->editor->IsEnabled()) return;
  // The editor is made at the first edit: only a shown pixmap has its
  // background, which the editor fills its rectangle with.
  if (!field->editor) {
    field->editor = new WUXPixmapEditor(field->region->GetPixmap(), wuxClipRect, &field->rect, wuxEnd);
    field->editor->AddCallback(WUXLoseFocusEvent::Code, OnEditorDone, EvImmediate, nullptr, field);
  }
  field->editor->SetText(field->region->GetText(), 0);
  field->editor->Enable(1);
  // The whole text is selected, so that typing replaces it and a key that
  // moves the caret keeps it.
  field->editor->HighlightText();
}

}  // namespace

int main(int argc, char** argv) {
  const char* screenshot = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc)
      screenshot = argv[++i];
    else
      return Usage();
  }
  int wargc = 0;
  char** wargv = nullptr;
  WuxWinMain(NWGetModuleHandle(), 0, "", NW_SW_SHOWNORMAL, &wargc, &wargv);
  // The editor's caret and the buttons' long presses run on timed events.
  XOMDispatcher dispatcher;
  auto* display = new WUXDisplay("wuxdemo", wuxEnd);

  auto* window =
      new WUXWindow(display, "Demo", wuxTitle, "Toolkit demo", wuxXOff, 40, wuxYOff, 40, wuxPopdownWindow, 0, wuxEnd);
  window->AddCallback(WUXCloseRequestEvent::Code, OnCloseRequest, EvImmediate, window, nullptr);
  const char* titles[] = {"Files", "View", "Layers", "Tools"};
  WUXArea* areas[4];
  for (int i = 0; i < 4; ++i)
    areas[i] = new WUXArea(window, titles[i], wuxTitle, titles[i], wuxXSize, 220, wuxYSize, 120, wuxEnd);

  auto* view = new WUXPixmap(areas[1], "Map", wuxBackingStore, 1, wuxXSize, 200, wuxYSize, 84, wuxEnd);
  new WUXRegion(view, "Region", wuxText, "A region of the pixmap", wuxXOff, 4, wuxYOff, 4, wuxXSize, 190, wuxYSize, 18,
                wuxEnd);
  auto* status = new WUXMessageArea(view, "Status");
  status->Move(4, 28);
  auto* monitor = new WUXPixmapMonitor(view, "Monitor", wuxEnd);
  monitor->Move(4, 58);

  view->AddCallback(WUXExposeEvent::Code, OnExpose, EvImmediate, nullptr, nullptr);

  auto* tools = new WUXPixmap(areas[3], "Tools", wuxBackingStore, 1, wuxXSize, 200, wuxYSize, 84, wuxEnd);
  new WUXPixmapButton(tools, "Zoom", wuxText, "Zoom", wuxXOff, 4, wuxYOff, 4, wuxEnd);
  new WUXPixmapButton(tools, "Pan", wuxText, "Pan", wuxButtonStyle, 5, wuxComboMode, 1, wuxXOff, 70, wuxYOff, 4,
                      wuxEnd);
  tools->AddCallback(WUXExposeEvent::Code, OnExpose, EvImmediate, nullptr, nullptr);
  const XOMRect fieldRect(4, 50, 190, 22);
  Field field{new WUXRegion(tools, "Field", wuxText, "Click to edit", wuxXOff, fieldRect.x, wuxYOff, fieldRect.y,
                            wuxXSize, fieldRect.width, wuxYSize, fieldRect.height, wuxEnd),
              fieldRect, nullptr};
  field.region->AddCallback(WUXButtonPressEvent::Code, OnFieldPress, EvImmediate, nullptr, &field);

  WUXArrangeGrid(WUXOHorizontal, 2, 1, 1, wuxElement, areas[0], wuxElement, areas[1], wuxElement, areas[2], wuxElement,
                 areas[3], wuxEnd);
  const int left = areas[0]->GetXOff();
  const int right = areas[1]->GetXOff() + areas[1]->GetXSize();
  const int below = areas[2]->GetYOff() + areas[2]->GetYSize() + display->GetIndent();
  new WUXArea(window, "Actions", wuxTitle, "Actions", wuxXOff, left, wuxYOff, below, wuxXSize, right - left, wuxYSize,
              50, wuxEnd);
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
  status->SetText("Ready", 0);
  monitor->Resize(120, 19);
  monitor->UpdateMonitor(0.5);

  int exitCode = 0;
  while (!gClosed) {
    if (WUXProcessEvent()) continue;
    if (dispatcher.Dispatch(EvLow)) continue;
    if (screenshot) {
      auto* hwnd = static_cast<NWHWND>(window->GetNTVElement());
      if (!NWTestWritePNG(hwnd, screenshot)) {
        fprintf(stderr, "wuxdemo: cannot write %s\n", screenshot);
        exitCode = 1;
      }
      break;
    }
    USleep(20000);
  }
  delete field.editor;
  delete display;
  return exitCode;
}
