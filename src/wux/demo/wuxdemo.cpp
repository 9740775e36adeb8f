// wuxdemo: a window of the toolkit to look at. Titled areas laid out as a
// grid, and a full-width action area below them; the "View" and "Tools"
// areas hold pixmaps with the toolkit's self-drawn widgets (a region, the
// message area, the pixmap monitor, pixmap buttons and a field that the
// pixmap text editor edits when clicked). "wuxdemo --screenshot FILE"
// writes the window's picture once the loop is first idle and ends.
// "--page NAME" shows one family of native widgets instead: "fields" (a
// label, a text field, a numeric field and a title bar), "lists" (a
// list and an option menu), "buttons" (push buttons with text, image and
// arrow, a check box and a radio group), "menus" (a menu bar, and a
// pop-up menu on the right button of a pixmap), "scrolling" (a text
// block, a slider whose value a label shows, and a scroll bar),
// "dialogs" (an "Open..." button whose file dialog's choice shows in a
// label, and a "Progress" button that runs a monitor with Quit),
// "toolbars" (two tool-button bars sharing a row, the second cut off
// behind its expand button, and a vertical bar, with separators and a
// combo-mode button), "choosers" (a graphic list of the 49 standard
// colours in 7 x 7 with None and More, an image list, an editable combo
// box and a filter combo box) or "graphs" (a graph of three curves with a
// legend, x markers and a right axis of its own, whose pop-up menu opens
// its controls window, whose format menu, Export button and their
// reports it prints as "controls ..." lines); the page prints where
// each widget lies and every change and choice its widgets report, one
// line each; "graphs" also prints the x range it shows after every redraw
// ("shows LO HI") and the presses and releases it forwards in graph units
// ("press X Y BUTTON", "release X Y BUTTON").
// "trees" shows a tree three levels deep with check boxes and two icons
// of the demo's own, one branch collapsed and more rows than fit, and a
// second tree whose layers are dragged between each other and renamed in
// place ("Tree dropped NAME", "Tree renamed NAME"); "row NAME X Y H" gives
// where each of its rows' text starts.
// "panels" shows a colour selector, a splitter, a message bar with its
// monitor at one half and Abort, and buttons that ask a question of their
// own ("Ask answered N") and open the button bar configuration; it gives
// the red sample's middle ("sample 1 2 X Y"), the left pane's width after
// each change ("Split left W") and the bar's state after Abort ("Status
// aborted N").
// "tables" shows a table of 10,000 rows whose cells it hands over as the
// table asks for them, with an editable name column and a column of check
// marks; it prints "cell C R X Y" (the middle of a cell), "border X Y"
// (the heading border right of column 1), "Table CellChange C R TEXT" for
// each accepted edit and "Table widths W0 W1 W2 W3" when they change;
// "corner X Y" is the corner cell, whose pop-up prints the table, and once
// the print panel shows, "panel place NAME X Y W H" and "panel origin X Y"
// tell where its name field and Print button lie.
// "opengl" shows an OpenGL pixmap drawing a shaded triangle (red at the
// bottom left, green at the bottom right, blue at the top) when OpenGL is
// available, else a label saying it is not; each press on the pixmap
// prints "GL press X Y BUTTON MODIFIER".
// Pages that programs above the toolkit add (demopages.h) are named like
// the others: "wizard" runs a two-page wizard with a layer chooser and a
// calculation table ("wizard place NAME X Y W H" in the wizard's window,
// "wizard origin X Y", and "Wizard page N", "Wizard layer TEXT", "Wizard
// rows NAME|..." as the user moves).
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/gdbfrmts/bmp/bmp.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/utilities.h"
#include "base/xom/dispatcher.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "wux/button.h"
#include "wux/demo/demopages.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/fileselector.h"
#include "wux/glpixmap.h"
#include "wux/image.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/menu.h"
#include "wux/monitor.h"
#include "wux/opengl.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/pixmapbutton.h"
#include "wux/pixmapeditor.h"
#include "wux/region.h"
#include "wux/scrollbar.h"
#include "wux/textblock.h"
#include "wux/titlebar.h"
#include "wux/win/winmain.h"
#include "wux/window.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtbutconconfig.h"
#include "wux/yxt/yxtbutcondefn.h"
#include "wux/yxt/yxtcolorsel.h"
#include "wux/yxt/yxtcombobox.h"
#include "wux/yxt/yxtcustomdialog.h"
#include "wux/yxt/yxtdraw.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxtfilesel.h"
#include "wux/yxt/yxtgraph.h"
#include "wux/yxt/yxtgraphcontrols.h"
#include "wux/yxt/yxtgraphiclist.h"
#include "wux/yxt/yxtmessagebar.h"
#include "wux/yxt/yxtresources.h"
#include "wux/yxt/yxtsplitter.h"
#include "wux/yxt/yxttable.h"
#include "wux/yxt/yxttableprint.h"
#include "wux/yxt/yxttree.h"

namespace {

bool gClosed = false;

struct AddedPage {
  const char* name;
  WuxDemoPageBuilder builder;
};
std::vector<AddedPage>& AddedPages() {
  static std::vector<AddedPage> pages;
  return pages;
}
WuxDemoPageBuilder AddedBuilder(const char* name) {
  for (const AddedPage& p : AddedPages())
    if (std::strcmp(p.name, name) == 0) return p.builder;
  return nullptr;
}

void OnCloseRequest(XOMEvent*) { gClosed = true; }

int Usage() {
  fprintf(stderr,
          "usage: wuxdemo [--screenshot FILE] [--page "
          "fields|lists|buttons|menus|scrolling|dialogs|toolbars|choosers|graphs|trees|tables|panels|opengl|wizard]\n");
  return 2;
}

// "NAME ValueChanged TEXT" or "NAME Select TEXT" for each report; sliders
// and scroll bars report their value.
void PrintReport(XOMEvent* event) {
  auto* element = static_cast<WUXElement*>(event->GetSource());
  std::string shown = element->GetText() ? element->GetText() : "";
  if (auto* slider = dynamic_cast<WUXSlider*>(element)) shown = std::to_string(static_cast<int>(slider->GetValue()));
  if (auto* bar = dynamic_cast<WUXScrollBar*>(element)) shown = std::to_string(bar->GetValue());
  printf("%s %s %s\n", element->GetName(), event->GetCode() == WUXSelectEvent::Code ? "Select" : "ValueChanged",
         shown.c_str());
  fflush(stdout);
}

// The label beside the slider shows its value as the thumb moves.
void ShowSliderValue(XOMEvent* event) {
  auto* slider = static_cast<WUXSlider*>(event->GetSource());
  auto* label = static_cast<WUXElement*>(event->GetUserData());
  label->SetText(std::to_string(static_cast<int>(slider->GetValue())).c_str(), 1);
}

// A text block, a slider with its value beside it, and a scroll bar.
void BuildScrolling(WUXWindow* window, std::vector<WUXElement*>* shown) {
  auto* notes = new WUXTextBlock(window, "Notes", wuxIsEditable, 1, wuxWidthInChars, 30, wuxHeightInChars, 4,
                                 wuxHasScrollBar, 2, wuxXOff, 10, wuxYOff, 10, wuxEnd);
  const int below = notes->GetYOff() + notes->GetYSize() + 20;
  auto* level =
      new WUXSlider(window, "Level", wuxMin, 0.0, wuxMax, 100.0, wuxSize, 200, wuxXOff, 10, wuxYOff, below, wuxEnd);
  auto* value = new WUXLabel(window, "Value", wuxText, "0", wuxXSize, 40, wuxXOff, 230, wuxYOff, below, wuxEnd);
  level->AddCallback(WUXSelectEvent::Code, ShowSliderValue, EvImmediate, nullptr, value);
  level->AddCallback(WUXValueChangedEvent::Code, ShowSliderValue, EvImmediate, nullptr, value);
  auto* scroll = new WUXScrollBar(window, "Scroll", wuxMin, 0, wuxMax, 100, wuxScrollPageInc, 10, wuxSize, 200, wuxXOff,
                                  10, wuxYOff, below + 40, wuxEnd);
  for (WUXElement* e : std::initializer_list<WUXElement*>{notes, level, value, scroll}) shown->push_back(e);
}

void Report(WUXElement* element) {
  element->AddCallback(WUXValueChangedEvent::Code, PrintReport, EvImmediate, nullptr, nullptr);
  element->AddCallback(WUXSelectEvent::Code, PrintReport, EvImmediate, nullptr, nullptr);
}

// "place NAME X Y WIDTH HEIGHT" in the window's client coordinates.
void PrintPlace(const WUXElement* element) {
  printf("place %s %d %d %d %d\n", element->GetName(), element->GetWinXOff(), element->GetWinYOff(),
         element->GetXSize(), element->GetYSize());
}

// A right click on the pixmap opens its pop-up menu where it was clicked.
void OnPixmapPress(XOMEvent* event) {
  auto* press = static_cast<WUXButtonPressEvent*>(event);
  if (press->GetButton() != 3) return;
  auto* pixmap = static_cast<WUXElement*>(event->GetSource());
  auto* popup = static_cast<WUXPopupItem*>(event->GetUserData());
  popup->Popup(pixmap->GetWinXOff() + press->GetXPos(), pixmap->GetWinYOff() + press->GetYPos(), 3);
}

void PrintPopdown(XOMEvent* event) {
  printf("%s Popdown\n", static_cast<WUXElement*>(event->GetSource())->GetName());
  fflush(stdout);
}

// The menu bar and the pop-up menu of the "menus" page.
void BuildMenus(WUXWindow* window, std::vector<WUXElement*>* shown, std::vector<WUXElement*>* reporting) {
  auto* file = new WUXMenuItem(window, "FileMI", wuxEnd);
  for (const char* name : {"NewMI", "OpenMI", "SaveMI", "SEPARATOR", "ExitMI"})
    reporting->push_back(new WUXMenuItem(file, name, wuxEnd));
  auto* view = new WUXMenuItem(window, "ViewMI", wuxText, "View", wuxMnemonic, 'V', wuxEnd);
  reporting->push_back(new WUXCheckBox(view, "GridCB", wuxText, "Grid", wuxMnemonic, 'G', wuxEnd));
  auto* zoom = new WUXMenuItem(view, "ZoomMI", wuxText, "Zoom", wuxMnemonic, 'Z', wuxEnd);
  for (const char* name : {"In", "Out"}) reporting->push_back(new WUXMenuItem(zoom, name, wuxText, name, wuxEnd));
  auto* area = new WUXArea(window, "Canvas", wuxTitle, "Canvas", wuxFrameStyle, 4, wuxXOff, 10, wuxYOff, 10, wuxEnd);
  auto* pixmap = new WUXPixmap(area, "Map", wuxXSize, 200, wuxYSize, 120, wuxEnd);
  auto* popup = new WUXPopupItem(window, "Context", wuxEnd);
  for (const char* name : {"Centre", "Measure"})
    reporting->push_back(new WUXPopupItem(popup, name, wuxText, name, wuxEnd));
  reporting->push_back(new WUXCheckBox(popup, "Labels", wuxText, "Labels", wuxEnd));
  popup->AddCallback(WUXPopdownEvent::Code, PrintPopdown, EvImmediate, nullptr, nullptr);
  pixmap->AddCallback(WUXButtonPressEvent::Code, OnPixmapPress, EvImmediate, nullptr, popup);
  shown->push_back(pixmap);
}

// Push buttons, a check box and a radio group in a framed area.
void BuildButtons(WUXWindow* window, std::vector<WUXElement*>* shown) {
  auto* area = new WUXArea(window, "Buttons", wuxTitle, "Buttons", wuxFrameStyle, 4, wuxXOff, 10, wuxYOff, 10, wuxEnd);
  shown->push_back(
      new WUXButton(area, "Push", wuxText, "Push me", wuxXOff, 10, wuxYOff, 20, wuxXSize, 80, wuxYSize, 24, wuxEnd));
  static WUXImage picture(16, 12, XOMColor(0, 0, 255));
  shown->push_back(new WUXButton(area, "Picture", wuxImage, &picture, wuxXOff, 100, wuxYOff, 20, wuxEnd));
  shown->push_back(
      new WUXButton(area, "Down", wuxArrow, 1, wuxXSize, 20, wuxYSize, 20, wuxXOff, 140, wuxYOff, 20, wuxEnd));
  shown->push_back(new WUXCheckBox(area, "Check", wuxText, "Check me", wuxXOff, 10, wuxYOff, 60, wuxEnd));
  auto* mode = new WUXRadioManager(area, "Mode", wuxTokenString, "Points|Lines|Areas", wuxXOff, 10, wuxYOff, 90,
                                   wuxText, "Points", wuxEnd);
  for (int i = 0; i < mode->GetRadioButtons().GetCount(); ++i) shown->push_back(mode->GetRadioButtons()[i]);
  shown->push_back(mode);
}

// The "dialogs" page: the chosen path goes into the label.
void OnFileChosen(XOMEvent* event) {
  auto* selector = static_cast<WUXFileSelector*>(event->GetSource());
  static_cast<WUXElement*>(event->GetUserData())->SetText(selector->GetText(), 1);
}

void OnOpen(XOMEvent* event) {
  static_cast<WUXFileSelector*>(event->GetUserData())->Popup(1, static_cast<const WUXArray*>(nullptr));
}

// A run of about six seconds that its monitor's Quit button stops; the
// monitor's Quit button is placed in screen coordinates.
void OnProgress(XOMEvent* event) {
  auto* monitor = static_cast<WUXMonitor*>(event->GetUserData());
  const int steps = 300;
  for (int i = 0; i <= steps; ++i) {
    if (!WUXMonitorProgress(static_cast<double>(i) / steps, "Working", monitor)) {
      printf("Progress stopped %d\n", i);
      fflush(stdout);
      return;
    }
    if (i == 0) {
      NWPoint at{0, 0};
      auto* quit = static_cast<NWHWND>(monitor->GetQuitButton()->GetNTVElement());
      NWClientToScreen(quit, &at);
      printf("quit %d %d %d %d\n", at.x, at.y, monitor->GetQuitButton()->GetXSize(),
             monitor->GetQuitButton()->GetYSize());
      fflush(stdout);
    }
    USleep(20000);
  }
  printf("Progress done\n");
  fflush(stdout);
}

void BuildDialogs(WUXWindow* window, std::vector<WUXElement*>* shown) {
  auto* path = new WUXLabel(window, "PathL", wuxText, "(nothing chosen)", wuxXSize, 420, wuxXOff, 10, wuxYOff, 50,
                            wuxJustify, 1, wuxEnd);
  auto* selector = new WUXFileSelector(window, "OpenFS", wuxTitle, "Open", wuxFileMask, "Images *.tif|All *.*", wuxEnd);
  selector->AddCallback(WUXSelectEvent::Code, OnFileChosen, EvImmediate, nullptr, path);
  auto* monitor = new WUXMonitor(window->GetDisplay(), "Run", wuxText, "Working", WUXMonitor::OptionsKey, 1, wuxEnd);
  shown->push_back(new WUXButton(window, "OpenB", wuxText, "Open...", wuxXOff, 10, wuxYOff, 10, wuxCallbackCode,
                                 WUXSelectEvent::Code, wuxCallbackFunction, OnOpen, wuxCallbackData, selector, wuxEnd));
  shown->push_back(new WUXButton(window, "ProgressB", wuxText, "Progress", wuxXOff, 120, wuxYOff, 10, wuxCallbackCode,
                                 WUXSelectEvent::Code, wuxCallbackFunction, OnProgress, wuxCallbackData, monitor,
                                 wuxEnd));
  shown->push_back(path);
}

// "Select NAME" when a tool button is chosen.
void PrintChosen(XOMEvent* event) {
  printf("Select %s\n", static_cast<WUXElement*>(event->GetSource())->GetName());
  fflush(stdout);
}

// Tool-button definitions of small coloured squares, each with its tip.
void Definitions(const char* bar, std::initializer_list<const char*> names, std::vector<YXTButconDefn*>* out) {
  static const XOMColor colors[] = {XOMColor(200, 40, 40), XOMColor(40, 150, 40), XOMColor(40, 40, 200),
                                    XOMColor(200, 160, 0)};
  int i = 0;
  for (const char* name : names) {
    // A name starting with "|" has a separator before it, one ending in
    // "+" is a flat combo-mode button.
    const bool gap = name[0] == '|';
    std::string own = gap ? name + 1 : name;
    const bool combo = !own.empty() && own.back() == '+';
    if (combo) own.pop_back();
    auto* image = new WUXImage(16, 16, colors[i++ % 4]);
    out->push_back(new YXTButconDefn(nullptr, MkName("%s-%s", bar, own.c_str()), wuxText, own.c_str(), wuxHintText,
                                     own.c_str(), wuxImage, image, YXTResGapBefore, gap ? 1 : 0, wuxButtonStyle,
                                     combo ? 5 : 1, wuxComboMode, combo ? 1 : 0, wuxEnd));
    out->back()->AddCallback(YXTButconSelectEvent::Code, PrintChosen, EvImmediate, nullptr, nullptr);
  }
}

YXTButconBar* ToolBar(WUXParent* parent, const char* name, const std::vector<YXTButconDefn*>& shown, int vertical) {
  auto* bar = new YXTButconBar(parent, name, wuxOrientation, vertical ? 2 : 1, wuxEnd);
  for (YXTButconDefn* d : shown) bar->AddButcon(d, 0);
  return bar;
}

// Two bars in one row of an area too narrow for both, and a vertical bar
// beside them.
void BuildToolBars(WUXWindow* window, std::vector<WUXElement*>* shown) {
  window->GetDisplay()->SetShowToolTip(1);
  auto* top = new WUXArea(window, "Top", wuxXOff, 10, wuxYOff, 10, wuxXSize, 300, wuxYSize, 34, wuxEnd);
  auto* side = new WUXArea(window, "Side", wuxXOff, 10, wuxYOff, 60, wuxXSize, 34, wuxYSize, 150, wuxEnd);
  std::vector<YXTButconDefn*> main, extra, tools;
  Definitions("Main", {"Open", "Save", "|Zoom+", "Pan"}, &main);
  Definitions("Extra", {"Cut", "Copy", "Paste", "|Undo", "Redo", "Find", "Next", "Mark", "Clear", "Help"}, &extra);
  Definitions("Tools", {"Point", "Line", "|Area", "Text"}, &tools);
  YXTButconBar* bars[3] = {ToolBar(top, "Main", main, 0), ToolBar(top, "Extra", extra, 0),
                           ToolBar(side, "Tools", tools, 1)};
  for (YXTButconBar* bar : bars) {
    shown->push_back(bar);
    for (int i = 0; i < bar->GetButcons().GetCount(); ++i)
      shown->push_back(static_cast<WUXElement*>(bar->GetButcons()[i]));
  }
  shown->push_back(bars[1]->GetExpandButton());
}

// "Names list A|B|..." each time the editable combo box changes.
void PrintComboList(XOMEvent* event) {
  auto* combo = static_cast<YXTComboBox*>(event->GetSource());
  std::string joined;
  for (int i = 0; i < combo->GetListSize(); ++i) joined += (i ? "|" : "") + std::string(combo->GetOptionFromList(i));
  printf("%s list %s\n", combo->GetName(), joined.c_str());
  fflush(stdout);
}

// The drop-down choosers: colours, images and two combo boxes.
void BuildChoosers(WUXWindow* window, std::vector<WUXElement*>* shown) {
  auto* colours = new YXTGraphicList(window, "Colours", YXTResColumns, 7, YXTResRows, 7, YXTResCellHeight, 14, wuxXOff,
                                     10, wuxYOff, 10, wuxXSize, 150, wuxYSize, 22, wuxEnd);
  int count = 0;
  const unsigned char* samples = WUXGetStandardRGBSamples(&count);
  colours->Add(samples, count, 0);
  colours->SetSelection(0, 0);
  auto* images = new YXTGraphicList(window, "Images", YXTResColumns, 3, YXTResRows, 1, YXTResCellHeight, 20, wuxXOff,
                                    200, wuxYOff, 10, wuxXSize, 100, wuxYSize, 22, wuxEnd);
  images->SetStyle(YXTGLNoButtons);
  for (const XOMColor& c : {XOMColor(0, 0, 255), XOMColor(0, 160, 0), XOMColor(200, 0, 0)}) {
    WUXImage picture(16, 12, c);
    images->Add(&picture, 0);
  }
  images->SetSelection(0, 0);
  auto* names = new YXTComboBox(window, "Names", wuxTokenString, "Band 1|Band 2|Band 3", YXTResEditable, 1,
                                YXTResAddTypedText, 1, wuxXOff, 10, wuxYOff, 60, wuxXSize, 150, wuxYSize, 22, wuxEnd);
  names->AddCallback(WUXValueChangedEvent::Code, PrintComboList, EvImmediate, nullptr, nullptr);
  auto* filter = new YXTFilterComboBox(window, "Filter", wuxTokenString, "ASCII File (*.txt) *.txt|All Files *",
                                       wuxXOff, 200, wuxYOff, 60, wuxXSize, 150, wuxYSize, 22, wuxEnd);
  for (WUXElement* e : std::initializer_list<WUXElement*>{colours, images, names, filter}) shown->push_back(e);
}

void PrintOrigin(const char* prefix, WUXWindow* window);

// "PREFIX place NAME X Y W H" for each element of another window, and
// "PREFIX origin X Y" for where its client area starts.
void PrintWindowSpots(const std::string& prefix, WUXWindow* window, const std::vector<WUXElement*>& elements) {
  for (const WUXElement* element : elements) {
    if (!element) continue;
    printf("%s ", prefix.c_str());
    PrintPlace(element);
  }
  PrintOrigin((prefix + " origin").c_str(), window);
}

// The "graphs" page: two curves on the left axis and one on the right.
const XOMColor kCurveColors[3] = {XOMColor(200, 0, 0), XOMColor(0, 140, 0), XOMColor(0, 0, 220)};

void OnGraphExpose(XOMEvent* event) {
  auto* graph = static_cast<YXTGraph*>(event->GetSource());
  std::vector<double> points;
  for (int curve = 0; curve < 3; ++curve) {
    points.clear();
    for (int i = 0; i <= 200; ++i) {
      const double x = i * 0.05;
      const double y = curve == 0 ? std::sin(x) : curve == 1 ? std::cos(x) * 0.5 : x * x;
      points.push_back(x);
      points.push_back(y);
    }
    graph->UseRightAxisRange(curve == 2);
    graph->DrawLineArray(points.data(), static_cast<int>(points.size()), &kCurveColors[curve]);
  }
  graph->UseRightAxisRange(0);
  double lo = 0, hi = 0;
  graph->GetCurXRange(&lo, &hi);
  printf("shows %g %g\n", lo, hi);
  fflush(stdout);
}

// "press X Y BUTTON" and "release X Y BUTTON", in graph units.
void OnGraphButton(XOMEvent* event) {
  auto* b = static_cast<WUXButtonEvent*>(event);
  printf("%s %d %d %d\n", event->GetCode() == WUXButtonPressEvent::Code ? "press" : "release", b->x, b->y, b->button);
  fflush(stdout);
}

void OnGraphLegend(XOMEvent* event) {
  auto* entry = static_cast<YXTGraphDrawLegendEvent*>(event);
  const XOMRect& cell = entry->rect;
  entry->drawContext->Change(wuxDrawColor, &kCurveColors[entry->index % 3]);
  entry->drawContext->FillRectangle(cell.x, cell.y + cell.height / 2 - 2, cell.width, 4);
}

// The panels' action rows get plain buttons, as the program's own factory
// gives them.
void UsePlainActionButtons() {
  WUXSetActionButtonFactory([](WUXWindow* w, const char* name, const WUXResList& list) {
    return static_cast<WUXElement*>(new WUXButton(w, name, list));
  });
}

// Once the pop-up has opened the controls window, where its format menu
// and Export button lie ("controls place ...", "controls origin X Y"); the
// two report their choices, Export once the file is written.
void OnGraphControlsShown(XOMEvent* event) {
  YXTGraphControls* controls = static_cast<YXTGraph*>(event->GetUserData())->GetControls();
  WUXWindow* window = controls ? controls->GetWindow() : nullptr;
  if (!window) return;
  static bool reporting = false;
  WUXElement* exportButton = window->FindElement("ExportB");
  if (!reporting) {
    reporting = true;
    for (WUXElement* e : {static_cast<WUXElement*>(controls->GetFormatMenu()), exportButton})
      if (e) Report(e);
  }
  PrintWindowSpots("controls", window, {controls->GetFormatMenu(), exportButton});
}

void BuildGraphs(WUXWindow* window, std::vector<WUXElement*>* shown) {
  UsePlainActionButtons();
  // The controls window exports into the native format and BMP.
  IDBRegister();
  BMPDBRegister();
  auto* graph = new YXTGraph(window, "Graph", wuxXOff, 10, wuxYOff, 10, wuxXSize, 560, wuxYSize, 360, YXTResYAxisLayout,
                             4, wuxEnd);
  graph->AddCallback(YXTGraphExposeEvent::Code, OnGraphExpose, EvImmediate, nullptr, nullptr);
  graph->AddCallback(YXTGraphDrawLegendEvent::Code, OnGraphLegend, EvImmediate, nullptr, nullptr);
  graph->AddCallback(WUXButtonPressEvent::Code, OnGraphButton, EvImmediate, nullptr, nullptr);
  graph->AddCallback(WUXButtonReleaseEvent::Code, OnGraphButton, EvImmediate, nullptr, nullptr);
  graph->SetText("Curves", 0);
  graph->SetXAxisTitle("Time");
  graph->SetYAxisTitle("Wave");
  graph->SetRtYAxisTitle("Square");
  graph->SetXRange(0, 10);
  graph->SetYRange(-1.5, 1.5);
  graph->SetRightYRange(0, 100);
  const XOMColor white(255, 255, 255);
  graph->SetGraphBackground(&white);
  const char* legend[] = {"Sine", "Cosine", "Square", nullptr};
  graph->SetLegendText(legend);
  const double marks[] = {2.5, 7.5};
  graph->SetXMarkers(2, marks);
  graph->EnablePopupControl(3, 0);
  if (WUXElement* item = graph->GetPopupControl()->FindElement("GraphControls"))
    item->AddCallback(WUXSelectEvent::Code, OnGraphControlsShown, EvImmediate, nullptr, graph);
  shown->push_back(graph->GetPixmap());
}

// A node of the "trees" page: folders and files get small icons drawn by
// the demo itself, and each toggle or tick is reported.
class DemoNode : public YXTTreeItem {
 public:
  template <class P, class... A>
  DemoNode(P parent, const char* text, int folder, A... args) : YXTTreeItem(parent, text, args...), folder(folder) {}
  // The tree gives every row an icon column of 14 pixels; a folder is a
  // yellow tab and body, a file a blue sheet.
  int DrawOnTopOfIcon(WUXDrawContext* dc, XOMRect* rect) override {
    if (rect->x < 0) return -1;
    const XOMColor fill = folder ? XOMColor(230, 180, 40) : XOMColor(70, 110, 210);
    const XOMColor edge(60, 60, 60);
    const int x = rect->x + 1, y = rect->y + rect->height / 2 - 6;
    dc->Change(wuxDrawColor, &fill, wuxEnd);
    dc->FillRectangle(x, y + 2, 12, 10);
    if (folder) dc->FillRectangle(x, y, 5, 2);
    dc->Change(wuxDrawColor, &edge, wuxEnd);
    dc->DrawRectangle(x, y + 2, 12, 10);
    return 14;
  }
  void ActionWhenExpanded() override { Print("expanded"); }
  void ActionWhenCollapsed() override { Print("collapsed"); }
  void ActionWhenChecked() override { Print("checked"); }
  void ActionWhenUnChecked() override { Print("unchecked"); }
  // The layers' parent takes its own children back in a new order.
  int IsValidParent(YXTTreeItem* dragged) override { return accepts && dragged->GetParent() == this; }
  int ActionWhenDroppedInBetween(YXTTreeItem*, YXTTreeItem*) override { return Print("dropped"), 1; }
  void ActionWhenNameChanged() override { Print("renamed"); }
  int accepts = 0;

 private:
  void Print(const char* what) {
    printf("Tree %s %s\n", what, GetText());
    fflush(stdout);
  }
  int folder;
};

// "box NAME X Y" and "check NAME X Y": the middle of the item's expander
// and check box in the window's client coordinates.
void PrintTreeSpots(YXTTree* tree, YXTTreeItem* item) {
  const WUXPixmap* pixmap = tree->GetPixmap();
  for (const auto& spot :
       {std::make_pair("box", item->GetBoxRegion()), std::make_pair("check", item->GetCheckRegion())})
    if (spot.second)
      printf("%s %s %d %d\n", spot.first, item->GetText(),
             pixmap->GetWinXOff() + spot.second->GetXOff() + spot.second->GetXSize() / 2,
             pixmap->GetWinYOff() + spot.second->GetYOff() + spot.second->GetYSize() / 2);
}

// The "trees" page: more rows than the tree's height holds, "Vectors"
// collapsed.
void BuildTrees(WUXWindow* window, std::vector<WUXElement*>* shown) {
  auto* tree = new YXTTree(window, "Tree", wuxXOff, 10, wuxYOff, 10, wuxXSize, 260, wuxYSize, 200, YXTResUseCheckMark,
                           1, YXTResImageAlignment, 0, YXTResImageXSize, 14);
  auto* root = new DemoNode(tree, "Project", 1);
  auto* rasters = new DemoNode(root, "Rasters", 1);
  new DemoNode(rasters, "dem.zyq", 0);
  auto* ortho = new DemoNode(rasters, "Ortho", 1);
  for (const char* name : {"north.zyq", "south.zyq"}) new DemoNode(ortho, name, 0);
  auto* vectors = new DemoNode(root, "Vectors", 1, YXTResInitialState, 0);
  for (const char* name : {"roads.shp", "rivers.shp", "parcels.shp"}) new DemoNode(vectors, name, 0);
  auto* maps = new DemoNode(root, "Maps", 1);
  for (const char* name : {"overview.mah", "detail.mah", "legend.mah", "print.mah"}) new DemoNode(maps, name, 0);
  shown->push_back(tree);
  auto* layers = new YXTTree(window, "Layers", wuxXOff, 280, wuxYOff, 10, wuxXSize, 150, wuxYSize, 200,
                             YXTResDragAndDropMode, 0, wuxIsEditable, 1);
  auto* top = new DemoNode(layers, "Map", 1);
  top->accepts = 1;
  for (const char* name : {"roads", "rivers", "parcels", "elevation contours of the whole county"})
    new DemoNode(top, name, 0);
  shown->push_back(layers);
}

// "row NAME X Y H" for every row of the tree: where its text's frame starts
// and how high it is.
void PrintTreeRows(YXTTree* tree) {
  const WUXPixmap* pixmap = tree->GetPixmap();
  int count = 0;
  YXTTreeItem** items = tree->GetChildren(&count);
  for (int i = 0; i < count; ++i) {
    const XOMRect& r = items[i]->GetTextRect();
    if (items[i]->IsDrawn() && r.x >= 0)
      printf("row %s %d %d %d\n", items[i]->GetText(), pixmap->GetWinXOff() + r.x, pixmap->GetWinYOff() + r.y,
             r.height);
  }
}

// The "tables" page: the owner keeps only what was typed; every other
// text is made when the table asks for it.
std::map<int64_t, std::string> gTableEdits;
const int kTableColumns = 4;

int64_t TableKey(int column, int row) { return int64_t{row} * kTableColumns + column; }

void OnTableFetch(XOMEvent* event) {
  auto* fetch = static_cast<YXTTableDataFetchEvent*>(event);
  auto* table = static_cast<YXTTable*>(event->GetSource());
  static const char* const headings[kTableColumns] = {"Id", "Name", "Value", "Done"};
  char text[64];
  for (int r = fetch->firstRow; r <= fetch->lastRow; ++r)
    for (int c = fetch->firstColumn; c <= fetch->lastColumn; ++c) {
      const auto edit = gTableEdits.find(TableKey(c, r));
      if (r == -1 && c == -1)
        text[0] = 0;
      else if (r == -1)
        snprintf(text, sizeof text, "%s", headings[c]);
      else if (r == -1 || c == -1)
        snprintf(text, sizeof text, "%d", r + 1);
      else if (edit != gTableEdits.end())
        snprintf(text, sizeof text, "%s", edit->second.c_str());
      else if (c == 0)
        snprintf(text, sizeof text, "%d", 1000 + r);
      else if (c == 1)
        snprintf(text, sizeof text, "Scene %d", r);
      else if (c == 2)
        snprintf(text, sizeof text, "%.2f", r * 0.37);
      else
        text[0] = 0;
      if (r >= 0 && c == 3) {
        if (r % 3 == 0) table->SetCellValues(c, r, YXTResCellDrawFunction, CheckMark, wuxEnd);
        continue;
      }
      table->SetCellValues(c, r, wuxText, text, wuxIsEditable, c == 1 && r >= 0 ? 1 : 0, wuxEnd);
    }
}

void OnTableChange(XOMEvent* event) {
  auto* table = static_cast<YXTTable*>(event->GetSource());
  const XOMRect& r = static_cast<YXTCellChangeEvent*>(event)->rect;
  const char* text = static_cast<const char*>(table->GetCellValue(r.x, r.y, wuxText));
  gTableEdits[TableKey(r.x, r.y)] = text ? text : "";
  printf("Table CellChange %d %d %s\n", r.x, r.y, text ? text : "");
  fflush(stdout);
}

void OnTableUpdate(XOMEvent* event) {
  auto* table = static_cast<YXTTable*>(event->GetSource());
  static std::string last;
  std::string widths = "Table widths";
  for (int c = 0; c < table->GetColumns(); ++c) widths += " " + std::to_string(table->GetCellWidth(c));
  if (widths == last) return;
  last = widths;
  printf("%s\n", widths.c_str());
  fflush(stdout);
}

// Once the corner's pop-up has shown the print panel, where its file name
// field and its Print button lie ("panel place NAME X Y W H") and where
// its client area starts ("panel origin X Y").
void OnPrintPanelShown(XOMEvent*) {
  WUXWindow* panel = YXTGetPrintPanelWindow();
  if (!panel) return;
  std::vector<WUXElement*> spots;
  for (const char* name : {"FileSelYXT", "PrintB"}) {
    WUXElement* element = panel->FindElement(name);
    if (auto* files = dynamic_cast<YXTFileSel*>(element)) element = files->GetNameElement();
    spots.push_back(element);
  }
  PrintWindowSpots("panel", panel, spots);
}

void BuildTables(WUXWindow* window, std::vector<WUXElement*>* shown) {
  UsePlainActionButtons();
  // 0x200: button 3 on the corner cell opens the table's main pop-up.
  auto* table = new YXTTable(window, "Table", wuxXOff, 10, wuxYOff, 10, wuxXSize, 520, wuxYSize, 300, YXTResColumns,
                             kTableColumns, YXTResRows, 10000, YXTResGridStyle, 6, YXTResOptions, 0xA23);
  table->AddCallback(YXTTableDataFetchEvent::Code, OnTableFetch, EvImmediate, nullptr, nullptr);
  table->AddCallback(YXTCellChangeEvent::Code, OnTableChange, EvImmediate, nullptr, nullptr);
  table->AddCallback(YXTUpdateEvent::Code, OnTableUpdate, EvImmediate, nullptr, nullptr);
  table->SetContentWidth(1, 140);
  if (WUXPopupItem* popup = table->GetMainPopup())
    if (WUXElement* print = popup->FindElement("PrintPI"))
      print->AddCallback(WUXSelectEvent::Code, OnPrintPanelShown, EvImmediate, nullptr, nullptr);
  shown->push_back(table);
}

// "cell C R X Y" and "border X Y" in the window's client coordinates.
void PrintTableSpots(YXTTable* table) {
  const WUXPixmap* pixmap = table->GetPixmap();
  XOMRect r;
  table->GetCellRect(1, 2, &r);
  printf("cell 1 2 %d %d\n", pixmap->GetWinXOff() + r.x + r.width / 2, pixmap->GetWinYOff() + r.y + r.height / 2);
  table->GetCellRect(1, -1, &r);
  printf("border %d %d\n", pixmap->GetWinXOff() + r.x + r.width - 2, pixmap->GetWinYOff() + r.y + r.height / 2);
  table->GetCellRect(-1, -1, &r);
  printf("corner %d %d\n", pixmap->GetWinXOff() + r.x + r.width / 2, pixmap->GetWinYOff() + r.y + r.height / 2);
}

// "PREFIX X Y": where the window's client area starts in it, its frame and
// menu bar included.
void PrintOrigin(const char* prefix, WUXWindow* window) {
  auto* hwnd = static_cast<NWHWND>(window->GetNTVElement());
  NWRect outer{};
  NWGetWindowRect(hwnd, &outer);
  NWPoint origin{0, 0};
  NWClientToScreen(hwnd, &origin);
  printf("%s %d %d\n", prefix, origin.x - outer.left, origin.y - outer.top);
  fflush(stdout);
}

// The "panels" page: a colour selector, a splitter, a message bar with an
// icon, its monitor at one half and Abort, and buttons that ask a question
// ("Ask answered N") and open the button bar configuration.
void OnAsk(XOMEvent*) {
  auto* ask = new YXTCustomDialog(WUXDisplay::GetDefaultDisplay(), "AskW", "Question", 1, 2, "Keep the changes?",
                                  "Yes|No|Later", 0, nullptr);
  std::printf("Ask answered %d\n", ask->PopupDialog());
  std::fflush(stdout);
}
void OnConfig(XOMEvent*) { YXTButconConfig::Launch(nullptr); }

// "Split left W" whenever the splitter's left pane changes its width.
void OnLeftPane(XOMEvent* event) {
  static int last = -1;
  const int width = static_cast<WUXElement*>(event->GetSource())->GetXSize();
  if (width == last) return;
  last = width;
  std::printf("Split left %d\n", width);
  std::fflush(stdout);
}

// "Status aborted N" after a press of the bar's Abort, from the bar itself.
void OnAbort(XOMEvent* event) {
  std::printf("Status aborted %d\n", static_cast<YXTMessageBar*>(event->GetUserData())->IsAborted());
  std::fflush(stdout);
}

// Where the red sample, the new-colour sample, the left pane and Abort
// lie: "sample 1 2 X Y" (the middle of the cell) and "place" lines.
void PrintPanelSpots(const std::vector<WUXElement*>& shown) {
  auto* selector = static_cast<YXTColorSelector*>(shown[0]);
  const WUXPixmap* pixmap = selector->GetSampleTable()->GetPixmap();
  XOMRect r;
  selector->GetSampleTable()->GetCellContentRect(1, 2, &r);
  printf("sample 1 2 %d %d\n", pixmap->GetWinXOff() + r.x + r.width / 2, pixmap->GetWinYOff() + r.y + r.height / 2);
  PrintPlace(selector->GetNewPixmap());
  PrintPlace(static_cast<YXTSplitter*>(shown[1])->GetLeftArea());
  PrintPlace(static_cast<YXTMessageBar*>(shown[2])->GetAbortButton());
}

void BuildPanels(WUXWindow* window, std::vector<WUXElement*>* shown) {
  const XOMColorEx start(int(0), int(0), int(255));
  shown->push_back(new YXTColorSelector(window, "ColourSel", &start, wuxXOff, 10, wuxYOff, 10, wuxEnd));
  auto* splitter = new YXTSplitter(window, "Split", wuxXOff, 10, wuxYOff, 330, wuxXSize, 300, wuxYSize, 80, wuxMargin,
                                   0, wuxResizable, 3, wuxEnd);
  splitter->GetLeftArea()->Resize(100, 80);
  splitter->GetLeftArea()->AddCallback(WUXGeometryEvent::Code, OnLeftPane, EvImmediate, nullptr, nullptr);
  new WUXLabel(splitter->GetLeftArea(), "LeftL", wuxText, "Left", wuxXOff, 4, wuxYOff, 4, wuxEnd);
  new WUXLabel(splitter->GetRightArea(), "RightL", wuxText, "Right", wuxXOff, 4, wuxYOff, 4, wuxEnd);
  shown->push_back(splitter);
  WUXImage icon(16, 16, XOMColor(0, 120, 220));
  auto* bar = new YXTMessageBar(window, "Status", wuxImage, &icon, wuxXOff, 10, wuxYOff, 420, wuxXSize, 400, wuxEnd);
  bar->SetText("Working", 0);
  bar->UpdateMonitor(0.5);
  bar->GetAbortButton()->AddCallback(WUXSelectEvent::Code, OnAbort, EvImmediate, nullptr, bar);
  shown->push_back(bar);
  auto* ask = new WUXButton(window, "AskB", wuxText, "Ask...", wuxXOff, 10, wuxYOff, 460, wuxEnd);
  ask->AddCallback(WUXSelectEvent::Code, OnAsk, EvNormal, nullptr, nullptr);
  auto* config = new WUXButton(window, "ConfigB", wuxText, "Bars...", wuxXOff, 120, wuxYOff, 460, wuxEnd);
  config->AddCallback(WUXSelectEvent::Code, OnConfig, EvNormal, nullptr, nullptr);
  shown->push_back(ask);
  shown->push_back(config);
}

// The "opengl" page: the triangle is drawn whenever the pixmap asks.
void OnGLExpose(XOMEvent* event) {
  auto* pixmap = static_cast<WUXGLPixmap*>(event->GetSource());
  OpenGLWrapper* gl = OpenGLWrapper::GetInstance();
  if (!gl || !pixmap->IsRealized()) return;
  pixmap->MakeCurrent();
  gl->glViewport(0, 0, pixmap->GetXSize(), pixmap->GetYSize());
  gl->glMatrixMode(GL_PROJECTION);
  gl->glLoadIdentity();
  gl->glOrtho(0, 1, 0, 1, -1, 1);
  gl->glMatrixMode(GL_MODELVIEW);
  gl->glLoadIdentity();
  gl->glShadeModel(GL_SMOOTH);
  gl->glClearColor(0.2f, 0.2f, 0.2f, 1);
  gl->glClear(GL_COLOR_BUFFER_BIT);
  gl->glBegin(GL_TRIANGLES);
  gl->glColor3f(1, 0, 0);
  gl->glVertex2d(0.1, 0.1);
  gl->glColor3f(0, 1, 0);
  gl->glVertex2d(0.9, 0.1);
  gl->glColor3f(0, 0, 1);
  gl->glVertex2d(0.5, 0.9);
  gl->glEnd();
  pixmap->SwapBuffers();
}

void OnGLPress(XOMEvent* event) {
  const auto* press = static_cast<const WUXButtonPressEvent*>(event);
  std::printf("GL press %d %d %d %d\n", press->GetXPos(), press->GetYPos(), press->GetButton(), press->GetModifier());
  std::fflush(stdout);
}

void BuildOpenGL(WUXWindow* window, std::vector<WUXElement*>* shown) {
  if (!OpenGLWrapper::IsOpenGLAvailable()) {
    shown->push_back(
        new WUXLabel(window, "NoGL", wuxText, "OpenGL is not available", wuxXOff, 10, wuxYOff, 10, wuxEnd));
    return;
  }
  auto* pixmap = new WUXGLPixmap(window, "GL", wuxXSize, 240, wuxYSize, 180, wuxXOff, 10, wuxYOff, 10, wuxEnd);
  pixmap->AddCallback(WUXExposeEvent::Code, OnGLExpose, EvImmediate, nullptr, nullptr);
  pixmap->AddCallback(WUXButtonPressEvent::Code, OnGLPress, EvImmediate, nullptr, nullptr);
  shown->push_back(pixmap);
}

// One page of native widgets, by its name.
void BuildPage(WUXWindow* window, const std::string& page, std::vector<WUXElement*>* shown) {
  std::vector<WUXElement*> reporting;
  if (page == "fields") {
    auto* bar = new WUXTitleBar(window, "Bar", wuxText, "Fields", wuxEnd);
    const int top = bar->GetYSize() + 10;
    shown->push_back(bar);
    shown->push_back(new WUXLabel(window, "Label", wuxText, "Name:", wuxXOff, 10, wuxYOff, top + 4, wuxEnd));
    shown->push_back(
        new WUXTextField(window, "Field", wuxMaxChars, 20, wuxXOff, 80, wuxYOff, top, wuxHintText, "A name", wuxEnd));
    shown->push_back(new WUXTextField(window, "Number", wuxText, "5", wuxFieldType, 1, wuxMin, 0, wuxMax, 10, wuxXOff,
                                      80, wuxYOff, top + 40, wuxEnd));
  } else if (page == "lists") {
    shown->push_back(new WUXList(window, "List", wuxTokenString, "first|second|third|fourth", wuxHeightInChars, 6,
                                 wuxWidthInChars, 16, wuxXOff, 10, wuxYOff, 10, wuxEnd));
    shown->push_back(
        new WUXOptionMenu(window, "Choice", wuxTokenString, "Red|Green|Blue", wuxXOff, 200, wuxYOff, 10, wuxEnd));
  } else if (page == "buttons") {
    BuildButtons(window, shown);
  } else if (page == "menus") {
    BuildMenus(window, shown, &reporting);
  } else if (page == "scrolling") {
    BuildScrolling(window, shown);
  } else if (page == "dialogs") {
    BuildDialogs(window, shown);
  } else if (page == "toolbars") {
    BuildToolBars(window, shown);
    return;
  } else if (page == "choosers") {
    BuildChoosers(window, shown);
  } else if (page == "graphs") {
    BuildGraphs(window, shown);
  } else if (page == "trees") {
    BuildTrees(window, shown);
  } else if (page == "tables") {
    BuildTables(window, shown);
  } else if (page == "panels") {
    BuildPanels(window, shown);
  } else if (page == "opengl") {
    BuildOpenGL(window, shown);
  } else if (WuxDemoPageBuilder builder = AddedBuilder(page.c_str())) {
    builder(window, shown);
  }
  for (WUXElement* element : *shown) Report(element);
  for (WUXElement* element : reporting) Report(element);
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

// Runs until the window is closed, or until the first idle moment when a
// screenshot is asked for; answers the exit status.
int RunLoop(WUXWindow* window, WUXDisplay* display, XOMDispatcher& dispatcher, const char* screenshot, Field* field) {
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
  if (field) delete field->editor;
  delete display;
  return exitCode;
}

}  // namespace

int WuxDemoAddPage(const char* name, WuxDemoPageBuilder builder) {
  AddedPages().push_back(AddedPage{name, builder});
  return 1;
}

int main(int argc, char** argv) {
  const char* screenshot = nullptr;
  const char* page = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc)
      screenshot = argv[++i];
    else if (std::strcmp(argv[i], "--page") == 0 && i + 1 < argc)
      page = argv[++i];
    else
      return Usage();
  }
  const char* const pages[] = {"fields",   "lists",  "buttons", "menus",  "scrolling", "dialogs", "toolbars",
                               "choosers", "graphs", "trees",   "tables", "panels",    "opengl"};
  if (page && !AddedBuilder(page) &&
      std::none_of(std::begin(pages), std::end(pages), [&](const char* p) { return std::strcmp(page, p) == 0; }))
    return Usage();
  int wargc = 0;
  char** wargv = nullptr;
  WuxWinMain(NWGetModuleHandle(), 0, "", NW_SW_SHOWNORMAL, &wargc, &wargv);
  // The editor's caret and the buttons' long presses run on timed events.
  XOMDispatcher dispatcher;
  auto* display = new WUXDisplay("wuxdemo", wuxEnd);

  auto* window =
      new WUXWindow(display, "Demo", wuxTitle, "Toolkit demo", wuxXOff, 40, wuxYOff, 40, wuxPopdownWindow, 0, wuxEnd);
  window->AddCallback(WUXCloseRequestEvent::Code, OnCloseRequest, EvImmediate, window, nullptr);
  if (page) {
    std::vector<WUXElement*> shown;
    // Cut-off layer names show in full in a tip.
    if (std::strcmp(page, "trees") == 0) display->SetShowToolTip(1);
    BuildPage(window, page, &shown);
    window->Popup(0, static_cast<const WUXArray*>(nullptr));
    // Tool-button bars arrange themselves from the queue.
    while (WUXProcessEvent() || dispatcher.Dispatch(EvLow)) {
    }
    for (const WUXElement* element : shown) PrintPlace(element);
    if (std::strcmp(page, "trees") == 0) {
      auto* tree = static_cast<YXTTree*>(shown.front());
      tree->Draw();
      for (const char* name : {"Vectors", "Rasters"})
        PrintTreeSpots(tree, tree->GetRoot()->FindImmediateChildByText(name));
      auto* layers = static_cast<YXTTree*>(shown.back());
      layers->Draw();
      PrintTreeRows(layers);
    }
    if (std::strcmp(page, "tables") == 0) PrintTableSpots(static_cast<YXTTable*>(shown.front()));
    if (std::strcmp(page, "panels") == 0) PrintPanelSpots(shown);
    PrintOrigin("origin", window);
    return RunLoop(window, display, dispatcher, screenshot, nullptr);
  }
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

  return RunLoop(window, display, dispatcher, screenshot, &field);
}
