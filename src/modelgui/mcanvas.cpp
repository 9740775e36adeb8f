// The canvas's window with its scroll bars and status area, zoom and
// overview, the console beside it, new, open, save, revert and close of
// models with their questions, the run under progress, and its link.
#include "modelgui/mcanvas.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/xom/dispatcher.h"
#include "base/xom/parsetree.h"
#include "gearkit/compat.h"
#include "gearkit/questions.h"
#include "gearkit/reportsave.h"
#include "gearkit/sfselector.h"
#include "gearkit/wpref.h"
#include "gearkit/wuevents.h"
#include "gearkit/wuutil.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_pipe.h"
#include "model/m_port.h"
#include "model/m_staticmodule.h"
#include "modelgui/mcacheview.h"
#include "modelgui/mdetailreports.h"
#include "modelgui/mdrawprims.h"
#include "modelgui/mlogger.h"
#include "modelgui/mmessagebar.h"
#include "modelgui/mmodelview.h"
#include "modelgui/modelapp.h"
#include "modelgui/mportview.h"
#include "modelgui/mrecentbuffers.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/element.h"
#include "wux/events.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/scrollbar.h"
#include "wux/textblock.h"
#include "wux/window.h"
#include "wux/yxt/yxtbutconbar.h"

namespace {

// While null, questions go to MultiQuestion; a function set here through MCanvasSetQuestion
// answers them instead.
MCanvasQuestion gQuestion = nullptr;

// The answer is the position of the chosen label in the string split at the bars, counted from 0.
// Callers switch on these numbers, so changing the order of labels means changing the cases as
// well.
int Ask(const char* title, const char* message, const char* labels) {
  return gQuestion ? gQuestion(title, message, labels) : MultiQuestion(title, message, labels);
}

// Told as a warning: an error report outside a trap would end the program
// and one inside a trap is shown to nobody, while the user must learn why
// the file was not opened.
void ReportError(const char* text) { IMPError(-1, IMP_WARNING, "%s", text); }

// Keeps the end of a long name, where the file name stands. A name of 40 characters becomes three
// dots and its last 29, again 32 in all; a name of exactly 32 stays whole, and null gives an empty
// string.
std::string ShortName(const char* name) {
  std::string s = name ? name : "";
  if (s.size() > 32) s = "..." + s.substr(s.size() - 29);
  return s;
}

}  // namespace

// Answers the function set before, so that a caller can put it back afterwards; null returns to
// MultiQuestion.
MCanvasQuestion MCanvasSetQuestion(MCanvasQuestion question) {
  MCanvasQuestion before = gQuestion;
  gQuestion = question;
  return before;
}

// ---------------------------------------------------------------- console

MConsole::MConsole(MCanvas* canvas) : canvas_(canvas) {
  // The window's text is brought up to date through this event alone. Write, Clear and GeometryCB
  // post it instead of touching the text block, so they work before the window exists.
  AddCallback(MConsoleEvent::Code, RefreshCB, EvNormal, this, this);
}

MConsole::~MConsole() {
  if (window_) window_->DestroyNow();
}

// The window is built on the first call and only popped up on later ones. Without a display
// nothing is built, and a later call tries again.
void MConsole::Show() {
  if (window_) {
    up_ = 1;
    window_->Popup(0, static_cast<const WUXArray*>(nullptr));
    return;
  }
  WUXDisplay* display = canvas_->GetApp() ? canvas_->GetApp()->GetDisplay() : nullptr;
  if (!display) return;
  window_ = new WUXWindow(display, "MainW", wuxTitle, "Warning Messages", wuxResizable, WUXOBoth, wuxPopdownWindow, 0,
                          wuxEnd);
  textBlock_ = new WUXTextBlock(window_, "ConsoleTB", wuxXSize, 70, wuxYSize, 24, wuxResizable, WUXOBoth, wuxEnd);
  window_->AddActionButton("SaveLogB", wuxText, "Save", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                           SReportAppend::OpenCB, wuxCallbackTarget, textBlock_, wuxEnd);
  window_->AddActionButton("ClearLogB", wuxText, "Clear", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                           ClearCB, wuxCallbackData, this, wuxEnd);
  window_->AddActionButton("CloseB", wuxText, "Close", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                           CloseCB, wuxCallbackData, this, wuxEnd);
  window_->AddActionButton("HelpB", wuxText, "Help", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                           WUHelpTopicCB, wuxCallbackData, "MODELLER|Console", wuxEnd);
  window_->AddCallback(WUXCloseRequestEvent::Code, CloseCB, EvImmediate, this, this);
  window_->Popup(0, static_cast<const WUXArray*>(nullptr));
  // The client size right after the popup becomes the least size. It has to be known before
  // GeometryCB is registered, because that callback compares against it.
  minWidth_ = window_->GetClientXSize();
  minHeight_ = window_->GetClientYSize();
  window_->AddCallback(WUXGeometryEvent::Code, GeometryCB, EvNormal, this, this);
  up_ = 1;
  // Brings in what was logged before the window existed.
  SendEvent(new MConsoleEvent(this));
}

// Fetches the whole log from the logger each time; the console keeps no copy of its own.
void MConsole::RefreshText() {
  if (!textBlock_) return;
  textBlock_->SetText(GetText(), 0);
}

void MConsole::RefreshCB(XOMEvent* event) { static_cast<MConsole*>(event->GetUserData())->RefreshText(); }

void MConsole::ClearCB(XOMEvent* event) { static_cast<MConsole*>(event->GetUserData())->Clear(); }

// Serves both the Close button and the window's close request. The window is only popped down, so
// the next Show finds it with its text block.
void MConsole::CloseCB(XOMEvent* event) {
  auto* console = static_cast<MConsole*>(event->GetUserData());
  console->up_ = 0;
  if (console->window_) console->window_->Popdown();
}

// Raises each side on its own: with a least size of 500 by 300, a window drawn to 400 by 350
// becomes 500 by 350. The text is refreshed in either case.
void MConsole::GeometryCB(XOMEvent* event) {
  auto* console = static_cast<MConsole*>(event->GetUserData());
  WUXWindow* w = console->window_;
  const int width = w->GetClientXSize(), height = w->GetClientYSize();
  if (width < console->minWidth_ || height < console->minHeight_)
    w->ResizeClientRegion(width < console->minWidth_ ? console->minWidth_ : width,
                          height < console->minHeight_ ? console->minHeight_ : height);
  console->SendEvent(new MConsoleEvent(console));
}

// Null when the canvas has no application or the application's logger is of another type. Write
// and Clear then only post the refresh event, and GetText answers an empty string.
MLogger* MConsole::Logger() const {
  return canvas_->GetApp() ? dynamic_cast<MLogger*>(canvas_->GetApp()->GetLogger()) : nullptr;
}

void MConsole::Write(const char* text) {
  if (MLogger* log = Logger()) log->Write(text);
  SendEvent(new MConsoleEvent(this));
}

void MConsole::Clear() {
  if (MLogger* log = Logger()) log->Clear();
  SendEvent(new MConsoleEvent(this));
}

const char* MConsole::GetText() const {
  MLogger* log = Logger();
  return log ? log->GetText() : "";
}

// A callback that HandleRun puts on the modules for the length of a run, with the console as user
// data. A log event of kind "Info", in upper or lower case, lists the module's number and
// parameters; other kinds copy the module's own log text.
void MConsole::ShowModuleLog(XOMEvent* event) {
  auto* console = static_cast<MConsole*>(event->GetUserData());
  auto* module = dynamic_cast<MModule*>(event->GetSource());
  auto* log = dynamic_cast<MModuleLogEvent*>(event);
  if (!console || !module) return;
  const std::string kind = log ? log->kind : "";
  DebugOver(2, "%s\n", kind.c_str());
  char line[1024];
  if (strcasecmp(kind.c_str(), "Info") == 0) {
    std::snprintf(line, sizeof line, "\n%s: %d\n", module->GetShortName(), module->GetModuleId());
    console->Write(line);
    // A mega module reports the parameters of the module it shows.
    MModule* shown = module->GetCurrentModule();
    for (int i = 0; i < shown->GetParameterCount(0); ++i) {
      MParameter* p = shown->GetInputParameter(i);
      if (!p) continue;
      const std::string text = std::string("\t") + p->GetName() + ":" + p->GetValue() + "\n";
      console->Write(text.c_str());
    }
    return;
  }
  const char* text = module->GetLog();
  if (!text || !*text) return;
  // Each line of the log gets a leading newline and tab. "a\nb\n" is written as two pieces, for a
  // and for b: after the last newline the loop meets the end of the string, so no blank entry
  // follows.
  const char* start = text;
  while (*start) {
    const char* end = std::strchr(start, '\n');
    const std::string one(start, end ? static_cast<size_t>(end - start) : std::strlen(start));
    console->Write(("\n\t" + one).c_str());
    if (!end) break;
    start = end + 1;
  }
}

// ----------------------------------------------------------------- canvas

MCanvas::MCanvas(ModelApp* app) : app_(app) {
  // The two setters used below answer the function installed so far. Calling them with null is
  // therefore a question that also empties the slot, which is why the answer must be set again at
  // once when there is one.
  DebugOver(2, "<MCanvas::MCanvas>\n");
  canvasId_ = app_ ? app_->GetNewCanvasId() : 0;
  console_ = new MConsole(this);
  // Cached layers that are no picture open in the detail panel unless
  // another one was installed.
  if (MDetailPanelFunc before = MSetDetailPanel(nullptr))
    MSetDetailPanel(before);
  else
    MSetDetailPanel(MOpenViewDetailPanel);
  // A cache shown as a picture opens in the quick image viewer likewise.
  if (MFileViewerFunc before = MSetFileViewer(nullptr))
    MSetFileViewer(before);
  else
    MSetFileViewer(MOpenFileViewer);
  // These three run at EvLow, while the model's change callbacks use EvImmediate and EvNormal.
  // Repaint and ModelChangedCB only post events; the drawing itself happens in the callbacks
  // registered here.
  AddCallback(MRepaintEvent::Code, RepaintCB, EvLow, this, this);
  AddCallback(MPartialRepaintEvent::Code, PartialRepaintCB, EvLow, this, this);
  AddCallback(MHoverTimerEvent::Code, HoverTimerCB, EvLow, this, this);
  if (app_) app_->SetCurrentCanvas(this);
}

// The model is let go first, while the view, the scroll bars and the window that DetachModel may
// touch still exist. The model itself is not destroyed. The view and the draw context go before
// the window that holds the pixmap.
MCanvas::~MCanvas() {
  DebugOver(2, "<MCanvas::~MCanvas>\n");
  DetachModel();
  DestroyModuleToPlace();
  delete view_;
  delete dc_;
  if (window_) {
    // Its going is the canvas's end, not a request to end the program.
    window_->RemoveCallback(-1, nullptr, EvAny, this, this);
    window_->DestroyNow();
  }
  console_->DestroyNow();
  if (bufferList_) bufferList_->DestroyNow();
}

// Builds the parts once; later calls only pop the window up. The sizes given to the pixmap and the
// scroll bars are provisional, as Resize lays everything out for the real client size.
void MCanvas::OpenWindow() {
  if (window_) {
    window_->Popup(0, static_cast<const WUXArray*>(nullptr));
    return;
  }
  WUXDisplay* display = app_ ? app_->GetDisplay() : nullptr;
  if (!display) return;
  // The window stays up until the program's exit was agreed to.
  window_ = new WUXWindow(display, "CanvasW", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxMargin, 0, wuxResizable,
                          WUXOBoth, wuxPopdownWindow, 0, wuxEnd);
  // The canvas lays its parts out itself, for every client size.
  drawingArea_ = new WUXArea(window_, "DrawingA", wuxXOff, 0, wuxYOff, 0, wuxXSize, 600, wuxYSize, 400, wuxMargin, 0,
                             wuxResizable, WUXOBoth, wuxEnd);
  pixmap_ = new WUXPixmap(drawingArea_, "PrimaryP", wuxXSize, 300, wuxYSize, 300, wuxXOff, 0, wuxYOff, 0, wuxBackground,
                          &background_, wuxDoubleBuffer, 1, wuxResizable, WUXOBoth, wuxEnd);
  // The box must always match the pixmap's size, since scrolling, zooming and clearing calculate
  // with it and not with the pixmap.
  pixmapBox_.Set(0, 0, pixmap_->GetXSize(), pixmap_->GetYSize());
  dc_ = new WUXDrawContext(pixmap_, wuxEnd);
  RegisterPixmapCallbacks();
  // When either bar is left out, the functions that show, hide or set the bars do nothing for the
  // other one too, because they need both.
  if (hBarPresent_) {
    hBar_ = new WUXScrollBar(drawingArea_, "HorPixmapSB", wuxOrientation, 1, wuxXOff, 0, wuxYOff, 300, wuxXSize,
                             kMinWidth, wuxResizable, WUXOHorizontal, wuxEnd);
    hBar_->AddCallback(WUXSelectEvent::Code, HorScrollBarValueChangedCB, EvImmediate, this, this);
    hBar_->AddCallback(WUXValueChangedEvent::Code, HorScrollBarValueChangedCB, EvImmediate, this, this);
  }
  if (vBarPresent_) {
    vBar_ = new WUXScrollBar(drawingArea_, "VerPixmapSB", wuxOrientation, 2, wuxXOff, 300, wuxYOff, 0, wuxYSize,
                             kMinHeight, wuxResizable, WUXOVertical, wuxEnd);
    vBar_->AddCallback(WUXSelectEvent::Code, VerScrollBarValueChangedCB, EvImmediate, this, this);
    vBar_->AddCallback(WUXValueChangedEvent::Code, VerScrollBarValueChangedCB, EvImmediate, this, this);
  }
  status_ = new YXTMessageBar1(window_, "StatusBar", wuxEnd);
  // Hints go right, the access mode and mouse mode left.
  status_->SetOwnTextRight(1);
  // Must come before the preferences for the window's size are fetched below.
  LoadPreferenceFile();
  CreateMenuBar();
  CreatePopupMenu();
  CreateButtonBar();
  const char* wx = WPrefFetch("WindowX");
  const char* wy = WPrefFetch("WindowY");
  // Measured before the popup and put back after it when the preferences do not give both a width
  // and a height.
  const int ownWidth = window_->GetClientXSize(), ownHeight = window_->GetClientYSize();
  window_->Popup(0, static_cast<const WUXArray*>(nullptr));
  if (wx && wy)
    window_->ResizeClientRegion(std::atoi(wx), std::atoi(wy));
  else if (ownWidth > 0 && ownHeight > 0)
    window_->ResizeClientRegion(ownWidth, ownHeight);
  view_ = new MModelView(this);
  // Registered only once the window has its size and the view exists. The geometry event sent by
  // hand a few lines down then brings about the first layout.
  window_->AddCallback(WUXGeometryEvent::Code, GeometryCB, EvImmediate, this, this);
  window_->AddCallback(WUXCloseRequestEvent::Code, WindowCloseCB, EvImmediate, this, this);
  window_->AddCallback(WUXPopdownEvent::Code, WindowCloseCB, EvImmediate, this, this);
  // Leads to Geometry and from there to Resize, which places the button bar, drawing area and
  // status area for the first time.
  window_->SendEvent(new WUXGeometryEvent(window_));
  if (status_) status_->SetVisible(statusShown_);
  EnablePixmapScrollBars(model_ ? 1 : 0);
  SetTitleBar();
}

void MCanvas::GeometryCB(XOMEvent* event) { static_cast<MCanvas*>(event->GetUserData())->Geometry(); }

// The one way from a window size to a layout. The handlers that show or hide a bar call it too,
// although the window has not changed, so that the freed or needed rows are shared out again.
void MCanvas::Geometry() {
  if (!window_) return;
  const int w = window_->GetClientXSize(), h = window_->GetClientYSize();
  // Smaller than the least useful size, the window springs back; the new
  // size comes back as a further geometry event.
  if (h < kMinHeight)
    window_->ResizeClientRegion(w > kMinWidth ? w : kMinWidth, kMinHeight);
  else if (w < kMinWidth)
    window_->ResizeClientRegion(kMinWidth, h);
  else
    Resize(w, h);
}

// The thickness is the height of a horizontal bar and the width of a vertical one. A hidden bar
// still counts, so the pixmap keeps its size when the bars are switched off with the model; a bar
// that was never made counts 0.
int MCanvas::BarThickness(WUXScrollBar* bar, int horizontal) const {
  if (!bar) return 0;
  return horizontal ? bar->GetYSize() : bar->GetXSize();
}

// Zero while the status area is switched off, which hands its rows to the drawing area at the next
// layout.
int MCanvas::StatusHeight() const { return status_ && statusShown_ ? status_->GetYSize() : 0; }

// Stacks the button bar, the drawing area and the status area from top to bottom. With a client of
// 600 by 400, a button bar of 30, a status area of 20 and scroll bars 15 thick, the drawing area
// is 350 high and the pixmap 585 by 335. Sizes are kept at 1 or more, so later divisions by the
// pixmap's size hold.
void MCanvas::Resize(int width, int height) {
  clientWidth_ = width;
  clientHeight_ = height;
  const int S = StatusHeight(), B = ButtonBarHeight();
  const int areaHeight = std::max(1, height - B - S);
  if (drawingArea_) {
    drawingArea_->Move(0, B);
    drawingArea_->Resize(width, areaHeight);
  }
  if (buttonBar_ && B > 0) {
    buttonBar_->Move(0, 0);
    buttonBar_->Resize(width, B);
  }
  if (status_) {
    // With the status area hidden S is 0, so it is parked just below the client's lower edge.
    status_->Move(0, height - S);
    status_->Resize(width, status_->GetYSize());
  }
  const int h = BarThickness(hBar_, 1), v = BarThickness(vBar_, 0);
  const int pw = std::max(1, width - v), ph = std::max(1, areaHeight - h);
  pixmapBox_.Set(0, 0, pw, ph);
  if (pixmap_ && (pixmap_->GetXSize() != pw || pixmap_->GetYSize() != ph)) pixmap_->Resize(pw, ph);
  // Comes after the pixmap's box is set, because the slider sizes and positions are calculated
  // from it.
  UpdatePixmapScrollBars();
  if (hBar_) {
    // The bars are children of the drawing area, so these positions count from its corner and not
    // from the window's.
    hBar_->Resize(pw, h);
    hBar_->Move(0, ph);
  }
  if (vBar_) {
    vBar_->Resize(v, ph);
    vBar_->Move(pw, 0);
  }
  Repaint();
}

// Makes room for the model at scale 1, measured from the model's origin and not from its left
// edge: a box at x 50 with width 400 needs 450 pixels plus the vertical bar. The current zoom is
// not considered.
void MCanvas::ResizeToModelBounds() {
  if (!model_) return;
  const MBBox& box = model_->GetBBox();
  const int w = box.x + box.width + BarThickness(vBar_, 0);
  const int h = box.y + box.height + BarThickness(hBar_, 1) + StatusHeight() + ButtonBarHeight();
  // Through the window, so that its least size still holds.
  if (window_)
    window_->ResizeClientRegion(w, h);
  else
    Resize(w, h);
}

// Acts only when both bars exist. Switching on skips what is already on, as this is called with
// every layout and every scroll bar update.
void MCanvas::EnablePixmapScrollBars(int on) {
  if (!hBar_ || !vBar_) return;
  for (WUXScrollBar* bar : {hBar_, vBar_}) {
    if (on) {
      if (!bar->IsVisible()) bar->SetVisible(1);
      if (!bar->IsSensitive()) bar->SetSensitive(1);
    } else {
      bar->SetVisible(0);
      bar->SetSensitive(0);
    }
  }
}

// Sets both bars from the model's box and the visible area. The whole range is the union of the
// two, so the slider stays within the bar even when the view lies partly or wholly beside the
// model.
void MCanvas::UpdatePixmapScrollBars() {
  if (!model_) {
    EnablePixmapScrollBars(0);
    return;
  }
  if (!hBar_ || !vBar_) return;
  EnablePixmapScrollBars(1);
  const MBBox m = model_->GetBBox(), v = VisibleArea();
  MBBox u = m;
  u.Unite(v);
  const int pw = pixmapBox_.width, ph = pixmapBox_.height;
  const int right = std::max(0, pw - 1), bottom = std::max(0, ph - 1);
  // Scales model units to bar units, which are pixels of the pixmap. With 500 pixels, a model from
  // 0 to 1000 and the view from 250 to 750, the slider is 500 * 500 / 1000 = 250 and the value 250
  // * 500 / 1000 = 125. A slider is at least 1, even for a huge model.
  auto set = [](WUXScrollBar* bar, int extent, int visible, int offset, int whole, int last) {
    const int slider = std::max(1, static_cast<int>(static_cast<double>(extent) * visible / whole + 0.5));
    const int value = static_cast<int>(static_cast<double>(offset) * extent / whole + 0.5);
    bar->SetValues(0, last, 1, std::min(slider, last + 1), value, 0);
  };
  set(hBar_, pw, v.width, v.x - u.x, u.width, right);
  set(vBar_, ph, v.height, v.y - u.y, u.height, bottom);
}

// The reverse of UpdatePixmapScrollBars: turns the bar's value into the offset of the view. It
// must use the same union of model and visible area, or the picture would jump when a bar is
// touched.
void MCanvas::ScrollViewTransform(int horizontal) {
  WUXScrollBar* bar = horizontal ? hBar_ : vBar_;
  if (!bar || !model_) return;
  MBBox u = model_->GetBBox();
  u.Unite(VisibleArea());
  MBBox view = u;
  transform_.Forward(view);
  // With the model from 0 to 1000 at scale 1 and a pixmap of 500, the value 125 gives 125 * 1000 /
  // 500 = 250, hence an offset of -250, and the view starts at 250 again.
  const int b = bar->GetValue();
  if (horizontal) {
    const int d = static_cast<int>(transform_.GetScaleX() * u.x + 0.5);
    const int pw = std::max(1, pixmapBox_.width);
    // The product is taken in 64 bits, as a bar value times the width of a large model can pass
    // the range of an int.
    transform_.SetOffsetX(-(d + static_cast<int64_t>(b) * view.width / pw));
  } else {
    const int d = static_cast<int>(transform_.GetScaleY() * u.y + 0.5);
    const int ph = std::max(1, pixmapBox_.height);
    transform_.SetOffsetY(-(d + static_cast<int64_t>(b) * view.height / ph));
  }
}

void MCanvas::ScrollXViewTransform() { ScrollViewTransform(1); }
void MCanvas::ScrollYViewTransform() { ScrollViewTransform(0); }

// The position is read from the bar and not from the event, so the queued events dropped here take
// nothing with them. Both event codes are dropped, because both lead to the same callback.
void MCanvas::ScrollBarChanged(XOMEvent* event, int horizontal) {
  auto* canvas = static_cast<MCanvas*>(event->GetUserData());
  WUXScrollBar* bar = horizontal ? canvas->hBar_ : canvas->vBar_;
  XOMEventCallback callback = horizontal ? HorScrollBarValueChangedCB : VerScrollBarValueChangedCB;
  // Only the latest position of a fast drag counts.
  for (int code : {static_cast<int>(WUXSelectEvent::Code), static_cast<int>(WUXValueChangedEvent::Code)})
    DestroyMatchingEvents(EvAny, code, bar, nullptr, callback, canvas);
  canvas->ScrollViewTransform(horizontal);
  canvas->Repaint();
}

void MCanvas::HorScrollBarValueChangedCB(XOMEvent* event) { ScrollBarChanged(event, 1); }
void MCanvas::VerScrollBarValueChangedCB(XOMEvent* event) { ScrollBarChanged(event, 0); }

// A model that grows or shrinks changes the whole range of the bars, even when the view stays
// where it is.
void MCanvas::ModelBBoxChangedCB(XOMEvent* event) {
  auto* canvas = static_cast<MCanvas*>(event->GetUserData());
  if (canvas->model_) canvas->UpdatePixmapScrollBars();
}

void MCanvas::HandleShowButtonBarCB() {
  buttonBarShown_ = !buttonBarShown_;
  if (buttonBar_) buttonBar_->SetVisible(buttonBarShown_);
  Geometry();
  SendEvent(new MCanvasChangedEvent(this));
}

void MCanvas::HandleShowStatusAreaCB() {
  statusShown_ = !statusShown_;
  if (status_) status_->SetVisible(statusShown_);
  Geometry();
  SendEvent(new MCanvasChangedEvent(this));
}

// A lasting setting and not a single act: while it is on, OpenModel and FileCloseModel fit the
// window to the model they end up with. Switching it off leaves the window as it is.
void MCanvas::HandleResizeBndsCB() {
  resizeToModelBounds_ = !resizeToModelBounds_;
  if (resizeToModelBounds_) ResizeToModelBounds();
  SendEvent(new MCanvasChangedEvent(this));
}

// Inverts pixels directly on the front buffer, so a second call with the same rectangle and line
// style removes it without a repaint. Calls must therefore come in pairs. The context is put back
// to copying on the back buffer, which ordinary drawing relies on.
void MCanvas::DrawXorRectangle(const MBBox& rect, int lineStyle) {
  if (!dc_) return;
  dc_->Change(wuxDrawFunction, WUXDrawInvert, wuxLineStyle, lineStyle, wuxDrawBuffer, WUXDrawFront, wuxEnd);
  dc_->DrawRectangle(rect.x, rect.y, rect.width, rect.height);
  dc_->Change(wuxDrawFunction, WUXDrawCopy, wuxLineStyle, 0, wuxDrawBuffer, WUXDrawBack, wuxEnd);
}

// Lines marked VCS are in pixels of the pixmap, those marked MCS in model units. The two views of
// one box differ just by the transform printed first.
void MCanvas::DumpState() {
  DebugOver(0, "Start dump of MCanvas current state ------------------------------\n");
  DebugOver(0, "View transform: %f %f %f %f\n", transform_.GetScaleX(), transform_.GetScaleY(), transform_.GetOffsetX(),
            transform_.GetOffsetY());
  const MBBox& p = pixmapBox_;
  DebugOver(0, "Pixmap BBox VCS: %d %d %d %d\n", p.x, p.y, p.width, p.height);
  const MBBox pm = VisibleArea();
  DebugOver(0, "Pixmap BBox MCS: %d %d %d %d\n", pm.x, pm.y, pm.width, pm.height);
  const MBBox m = model_ ? model_->GetBBox() : MBBox();
  DebugOver(0, "Model BBox MCS: %d %d %d %d\n", m.x, m.y, m.width, m.height);
  MBBox mv = m;
  transform_.Forward(mv);
  DebugOver(0, "Model BBox VCS: %d %d %d %d\n", mv.x, mv.y, mv.width, mv.height);
  DebugOver(0, "End dump of MCanvas current state --------------------------------\n");
}

// The title is a copy of the model's file name, so it has to be called again whenever the shown
// model or its name changes.
void MCanvas::SetTitleBar() {
  title_ = model_ ? model_->GetFileName() : "";
  if (window_) window_->SetText(title_.c_str(), 0);
}

// The text may be a message key with its default wording after the colon, which is looked up here.
// The result is kept in hint_ even when there is no status area to show it.
void MCanvas::SetStatusHint(const char* text) {
  hint_ = NLSLookup(text ? text : "");
  if (status_) status_->SetText(hint_.c_str(), 0);
}
WUXDisplay* MCanvas::GetDisplay() const { return app_ ? app_->GetDisplay() : nullptr; }

void MCanvas::SetCursor(int cursor) {
  cursor_ = cursor;
  if (WUXDisplay* display = GetDisplay()) display->SetCursor(cursor, nullptr);
}

void MCanvas::SetStateText(const char* text) {
  state_ = text ? text : "";
  if (status_) status_->SetSecondMessage(state_.c_str());
}

// Only posts an event and may be called freely: RepaintCB draws once and then drops the canvas's
// other repaint events still waiting.
void MCanvas::Repaint() { SendEvent(new MRepaintEvent(this)); }

void MCanvas::ClearPixmap() {
  if (!dc_) return;
  dc_->Change(wuxDrawColor, &background_, wuxDrawFunction, WUXDrawCopy, wuxEnd);
  dc_->FillRectangle(0, 0, pixmapBox_.width, pixmapBox_.height);
}

// Does nothing without a model or before OpenWindow has made the view. With clear set, the
// collected damage is dropped and the pixmap emptied, so that everything is drawn anew; without it
// the damage noted by the change callbacks is kept for the view.
void MCanvas::Draw(int updateScrollBars, int clear) {
  if (!model_ || !view_) return;
  if (updateScrollBars) UpdatePixmapScrollBars();
  if (clear) {
    view_->ResetDamage();
    ClearPixmap();
  }
  view_->Draw(model_);
}

// Answers repaint events of the canvas and also those of the attached model. The waiting ones are
// removed after drawing, as the full picture just made covers them.
void MCanvas::RepaintCB(XOMEvent* event) {
  auto* canvas = static_cast<MCanvas*>(event->GetUserData());
  if (event->GetCode() != MRepaintEvent::Code || !canvas->model_) return;
  canvas->Draw(static_cast<MRepaintEvent*>(event)->updateScrollBars, 1);
  DestroyMatchingEvents(EvAny, MRepaintEvent::Code, canvas, nullptr, RepaintCB, canvas);
}

// One drawing covers the areas gathered by all changes so far, so the partial repaint events still
// waiting are dropped as well.
void MCanvas::PartialRepaintCB(XOMEvent* event) {
  auto* canvas = static_cast<MCanvas*>(event->GetUserData());
  if (event->GetCode() != MPartialRepaintEvent::Code || !canvas->model_) return;
  auto* e = static_cast<MPartialRepaintEvent*>(event);
  canvas->Draw(e->updateScrollBars, e->clear);
  DestroyMatchingEvents(EvAny, MPartialRepaintEvent::Code, canvas, nullptr, PartialRepaintCB, canvas);
}

// ------------------------------------------------------------------- view

MBBox MCanvas::VisibleArea() const {
  // The part of the model the pixmap shows, in model units. At scale 0.5 a pixmap of 600 by 400
  // shows an area of 1200 by 800.
  MBBox v = pixmapBox_;
  transform_.Inverse(v);
  return v;
}

void MCanvas::ZoomChanged() {
  UpdatePixmapScrollBars();
  Repaint();
}

// Zooming in stops at about one model unit per pixel; an overview of a
// small model may already be past it.
int MCanvas::IsZoomInSensitive() const {
  // A scale of 0.8 still allows zooming in; 0.995 counts as 1 and does not, and neither does 1.5.
  const double sx = transform_.GetScaleX();
  return !(std::fabs(sx - 1) < 0.01 || sx > 1);
}

// Zooming out ends only when the view is larger than the model in both directions. A model of 800
// by 300 in a view of 1000 by 300 may still be zoomed out, as the heights are equal.
int MCanvas::IsZoomOutSensitive() const {
  if (!model_) return 0;
  const MBBox m = model_->GetBBox(), v = VisibleArea();
  return !(m.width < v.width && m.height < v.height);
}

// Scales by f while the model point under p stays in place; p is in pixels of the pixmap, and a
// point outside it is ignored. The visible area is scaled by 1 / f about that point and then
// fitted to the pixmap again: with f 1.25 an area 1000 wide shrinks to 800.
void MCanvas::ZoomAboutPoint(double f, const MPoint& p) {
  if (!pixmapBox_.Contains(p.x, p.y)) return;
  // Has to be found with the old transform, before Fit replaces it.
  MPoint q = p;
  transform_.Inverse(q);
  MBBox v = VisibleArea();
  if (f >= 1) {
    if (std::fabs(transform_.GetScaleX() - 1) < 0.01) return;
    // Keeps the last step from passing scale 1. At 0.9 a factor of 1.25 would give 1.125, so f
    // becomes 1 / 0.9 and the scale ends at 1.
    if (f * transform_.GetScaleX() > 1) f = 1 / transform_.GetScaleX();
  } else {
    if (!IsZoomOutSensitive()) return;
  }
  v.ScaleAbout(1 / f, q);
  transform_.Fit(v, pixmapBox_, 1);
  ZoomChanged();
}

// The factors 1.25 and 0.8 are reciprocal, so one step in and one step out lead back to the same
// scale unless a limit cut one of them short.
void MCanvas::ZoomIn() { ZoomAboutPoint(1.25, pixmapBox_.GetCenter()); }
void MCanvas::ZoomOut() { ZoomAboutPoint(0.8, pixmapBox_.GetCenter()); }

// A model smaller than the view both ways has its box grown by the difference, 300 by 300 for a
// model of 200 by 100 in a view of 500 by 400, instead of being enlarged to fill the pixmap.
// Otherwise its box first takes the pixmap's proportions, so that Fit shows all of it undistorted.
void MCanvas::HandleOverviewCB() {
  if (!model_) return;
  const MBBox v = VisibleArea();
  MBBox m = model_->GetBBox();
  if (m.width < v.width && m.height < v.height)
    m.Grow(v.width - m.width, v.height - m.height, 1);
  else
    m.FitAspect(static_cast<double>(pixmapBox_.width) / pixmapBox_.height, 1, 1);
  transform_.Fit(m, pixmapBox_, 1);
  ZoomChanged();
}

// ----------------------------------------------------------------- models

void MCanvas::AttachModel(MModel* model) {
  // The model shown before is only let go, not destroyed; it stays with the application and can be
  // attached again. Null leaves the canvas without a model.
  if (model_ && model_ != model) DetachModel();
  model_ = model;
  if (!model) return;
  // Immediate, because the handler needs the place an object occupies before the change is made; a
  // queued event would come too late.
  model->AddCallback(MModelPreChangeEvent::Code, ModelPreChangeCB, EvImmediate, this, this);
  model->AddCallback(MModelChangedEvent::Code, ModelChangedCB, EvNormal, this, this);
  // Immediate as well: the canvas must give up its pointer while the model's end is being
  // announced, not after.
  model->AddCallback(6, ModelDestroyCB, EvImmediate, this, this);
  model->AddCallback(2225, ModuleExecutedCB, EvNormal, this, this);
  model->AddCallback(MRepaintEvent::Code, RepaintCB, EvLow, this, this);
  model->AddCallback(MModelBBoxChangedEvent::Code, ModelBBoxChangedCB, EvNormal, this, this);
  // Menu states follow what the model shows and whether it runs.
  model->AddCallback(MModelChangedEvent::Code, UpdateMenuBarCB, EvLow, this, this);
  model->AddCallback(MModelExecutionEvent::Code, UpdateMenuBarCB, EvLow, this, this);
  UpdatePixmapScrollBars();
  SendEvent(new MCanvasChangedEvent(this));
}

// Ends everything that points into the model and then takes off the canvas's callbacks. The model
// lives on. The mouse modes are ended while model_ is still set, since ending a placement may need
// it.
void MCanvas::DetachModel() {
  if (!model_) return;
  // What the mouse modes hold belongs to the model that goes.
  if (mode_ == kPlacementMode) EndPlacingModuleMode(0);
  DestroyModuleToPlace();
  HandleArrowPortDisplay(nullptr);
  hoveredModule_ = nullptr;
  // The port may outlive this canvas's interest in it, so its callback goes before the pointer is
  // forgotten.
  if (hoveredPort_) hoveredPort_->RemoveCallback(MPortDestroyEvent::Code, HoveredPortDestroyCB, EvAny, this, this);
  hoveredPort_ = nullptr;
  resizing_ = nullptr;
  // Marks the temporary outlines as not drawn, so that no later step tries to remove an outline
  // belonging to the old model.
  resizeDrawn_ = bandDrawn_ = dragDrawn_ = placeDrawn_ = 0;
  dragOutlines_.clear();
  mode_ = kNormalMode;
  // The code -1 with a null source and EvAny matches every callback this canvas put on the model,
  // so callbacks added in AttachModel need no line of their own here.
  model_->RemoveCallback(-1, nullptr, EvAny, this, this);
  model_ = nullptr;
  // With no model left this hides and disables the scroll bars.
  UpdatePixmapScrollBars();
}

namespace {

// Calls one function for modules and another for pipes. The kind is told by the first five letters
// of the class name, so a new module or pipe class must keep that beginning or its changes will
// not be redrawn. Empty entries and other classes are skipped.
template <class F, class G>
void ForObjects(MModelRegionEvent* e, F module, G pipe) {
  for (int i = 0; i < e->objects.GetCount(); ++i) {
    XOMObject* o = e->objects[i];
    if (!o) continue;
    if (strncasecmp(o->GetClassName(), "MModu", 5) == 0)
      module(static_cast<MModule*>(o));
    else if (strncasecmp(o->GetClassName(), "MPipe", 5) == 0)
      pipe(static_cast<MPipe*>(o));
  }
}

}  // namespace

// First half of a redraw: notes where the changing objects stand now. ModelChangedCB notes where
// they stand afterwards, so that a moved module is erased at its old place and drawn at its new
// one.
void MCanvas::ModelPreChangeCB(XOMEvent* event) {
  auto* canvas = static_cast<MCanvas*>(event->GetUserData());
  auto* e = dynamic_cast<MModelRegionEvent*>(event);
  if (!canvas->model_ || !canvas->view_ || !e) return;
  MModelView* view = canvas->view_;
  ForObjects(
      e, [view](MModule* m) { view->AddModuleEraseArea(m); }, [view](MPipe* p) { view->AddPipeEraseArea(p); });
  if (e->rectSet) view->AddEraseArea(e->rect);
}

// Second half of the redraw begun in ModelPreChangeCB. The drawing is only posted, so several
// changes in a row can share one.
void MCanvas::ModelChangedCB(XOMEvent* event) {
  auto* canvas = static_cast<MCanvas*>(event->GetUserData());
  auto* e = dynamic_cast<MModelRegionEvent*>(event);
  if (!canvas->model_ || !canvas->view_ || !e) return;
  MModelView* view = canvas->view_;
  ForObjects(
      e, [view](MModule* m) { view->AddModuleRedrawArea(m); }, [view](MPipe* p) { view->AddPipeRedrawArea(p); });
  if (e->rectSet) view->AddRedrawArea(e->rect);
  canvas->SendEvent(new MPartialRepaintEvent(canvas));
}

// Reached from any DestroyNow on the shown model, as in FileCloseModel or after a failed load. The
// choice of the next model is made here and not by those callers.
void MCanvas::ModelDestroyCB(XOMEvent* event) {
  auto* canvas = static_cast<MCanvas*>(event->GetUserData());
  if (event->GetSource() == canvas->model_) canvas->RevertToLastModel();
}

// Sounds the bell when the event asks for it and clears the abort request and the progress
// display, so that an aborted run does not stop the next one.
void MCanvas::ModuleExecutedCB(XOMEvent* event) {
  auto* canvas = static_cast<MCanvas*>(event->GetUserData());
  if (!canvas->model_) return;
  if (auto* e = dynamic_cast<MModelExecutionEvent*>(event)) {
    if (e->beep > 0 && canvas->app_ && canvas->app_->GetDisplay()) canvas->app_->GetDisplay()->Beep(e->beep);
  }
  canvas->abortRequested_ = 0;
  if (canvas->status_) canvas->status_->ResetMonitor();
}

void MCanvas::SetModulesSensitive(int flag) {
  for (int i = 0; model_ && i < model_->GetModuleCount(); ++i) model_->GetModuleAt(i, 0)->SetSensitive(flag);
}

// The model is made known to the application before it becomes the current one and is attached.
// The canvas's grid settings are then copied to it, as they belong to the canvas and should look
// the same in each new model.
int MCanvas::CreateNewModel(const char* name) {
  auto* model = new MModel(app_, name);
  model->SetModelId(app_->GetNewModelId());
  app_->AddModel(model);
  app_->SetCurrentModel(model);
  AttachModel(model);
  model->SetGridSpacing(gridX_, gridY_);
  model->SetShowGrid(showGrid_);
  model->SetSnapToGrid(snapToGrid_);
  return 1;
}

void MCanvas::FileNewModel(const char* name) {
  CreateNewModel(name);
  newModelCreated_ = 1;
  SetTitleBar();
  SetStatusHint("@Modeller-NewModel:new model created");
  Repaint();
}

void MCanvas::HandleNewCB() {
  char name[64];
  // The application hands out the number, so 3 gives "Untitled3.mod".
  std::snprintf(name, sizeof name, "%s%d%s", "Untitled", app_->TakeUntitledNumber(), ".mod");
  FileNewModel(name);
}

// Checks that the file exists, can be read and is of the right kind before a model is made, so a
// file refused here leaves the shown model alone. After that the new model is already attached,
// and a failed load has to destroy it again.
int MCanvas::OpenModel(const char* path) {
  struct stat st;
  if (!path || stat(path, &st) != 0) {
    PopupWarningF("Unable to load model\n%s.\nThis file does not exist.", path ? path : "");
    return 0;
  }
  FILE* f = std::fopen(path, "r");
  if (!f) {
    ReportError("Unable to read model.\nPlease check permissions or ownership.");
    return 0;
  }
  const int valid = PTNSubTree::PTNValidateFile(f, "Model");
  std::fclose(f);
  if (!valid) {
    ReportError("Unable to read model.\nInvalid file type.");
    return 0;
  }
  CreateNewModel(path);
  MModel* model = model_;
  // Read-only when this user may not write it, and also when nobody may:
  // a privileged user passes the access check on any file.
  const int writable = access(path, W_OK) == 0 && (st.st_mode & 0222) != 0;
  // For a file of mode 0444 a privileged user passes the access check, but 0444 & 0222 is 0, so
  // the model is opened read-only.
  model->SetPermissions(writable);
  // An error while reading (a module library that cannot be read) fails
  // this open, not the program.
  int loaded = 0;
  // When an error leaves the reading early, loaded keeps its 0 and the failure is handled just
  // like a refused file.
  IMPTrapCallHere([&] { loaded = model->LoadModel(path); });
  if (!loaded) {
    PopupWarningF("Unable to Load Model %s", path);
    // The canvas is attached to this model, so its end reaches ModelDestroyCB, which chooses what
    // is shown next.
    model->DestroyNow();
    return 0;
  }
  SetModulesSensitive(writable);
  if (resizeToModelBounds_ && window_) ResizeToModelBounds();
  SetStatusHint("@Modeller-LoadingModel:loading model...");
  SetTitleBar();
  Repaint();
  SetStateText(writable ? " Writeable" : " ReadOnly");
  // The recent model files follow what was opened.
  if (app_) app_->SendEvent(new WFileChangeEvent(this));
  return 1;
}

// Answers 1 only when the file was written; the callers that close a model depend on it. The title
// is set again afterwards, as the model may now go by a new name.
int MCanvas::SaveModel(const char* path) {
  if (!model_ || !path) return 0;
  SetStatusHint("@Modeller-SavingModel:saving model...");
  // Taken before saving, while the model still has its earlier name. Names that differ only in
  // upper and lower case count as the same.
  if (strcasecmp(path, model_->GetFileName()) != 0) app_->SetPreviousModel(model_->GetFileName());
  if (!model_->SaveModel(path)) {
    SetStatusHint("@Modeller-NoModelLoaded:no model loaded");
    return 0;
  }
  SetStatusHint("@Modeller-SaveModel:model saved");
  app_->SendEvent(new MBufferChangedEvent(app_));
  SetTitleBar();
  return 1;
}

// Shared by open and save, told apart by pendingOpen_, which has to be set before the selector
// opens. A null path means the user gave up. For a save the result is stored and then saveWaiting_
// cleared, which ends the loop in FileSaveModel.
void MCanvas::FileChosenCB(const char* path, XOMEvObject* object) {
  auto* canvas = static_cast<MCanvas*>(object);
  if (canvas->pendingOpen_) {
    if (path) canvas->OpenModel(path);
    return;
  }
  canvas->saveResult_ = path ? canvas->SaveModel(path) : 0;
  canvas->saveWaiting_ = 0;
}

// Returns as soon as the selector is up; the model is opened later, in FileChosenCB.
void MCanvas::FileOpenModel() {
  pendingOpen_ = 1;
  SFSelector::Open(SFS_MUST_EXIST, "Model Files (*.mod) *.mod", FileChosenCB, this, "MODELLER|Open", 0, 0, nullptr);
}

// Saves straight away under the model's own name when ask is 0 and it has one; otherwise it asks
// for a file and waits. Answers 1 only when a file was really written.
int MCanvas::FileSaveModel(int ask) {
  if (!model_) return 0;
  if (!ask && !model_->IsUntitled()) return SaveModel(model_->GetFileName());
  // The question that asked for this goes on only once the user chose a
  // file or gave up, so that nothing is closed before it is saved.
  pendingOpen_ = 0;
  // Set before the selector opens, so that an answer arriving during the call is not overwritten.
  // The flag SFS_NOTIFY_CANCEL below matters as well: without a call for a cancelled selection the
  // loop would keep waiting.
  saveWaiting_ = 1;
  saveResult_ = 0;
  if (!SFSelector::Open(SFS_SAVE | SFS_CONFIRM_OVERWRITE | SFS_NOTIFY_CANCEL, "Model Files (*.mod) *.mod", FileChosenCB,
                        this, "MODELLER|Save", 0, 0, model_->GetFileName())) {
    saveWaiting_ = 0;
    return 0;
  }
  // Events are dispatched from inside this call until the choice is made. Other handlers run
  // meanwhile, so callers should not rely on state they read before it.
  XOMDispatcher* dispatcher = XOMGetDispatcher();
  while (saveWaiting_ && dispatcher) dispatcher->Dispatch(EvLow);
  return saveResult_;
}

// Answers 1 when closing may go on and 0 when the model must stay. Nothing is asked without a
// current model or when that is "__single.mod".
int MCanvas::AskSaveChanges() {
  if (!app_->GetCurrentModel() || strcasecmp(app_->GetCurrentModel()->GetFileName(), "__single.mod") == 0) return 1;
  const std::string message = ShortName(model_->GetFileName()) + NLSLookup("@HasBeenMod:has been modified!");
  const int answer = Ask(NLSLookup("@MCanvas-PromptUser-SaveFile:ZYQ Modeler Warning"), message.c_str(),
                         "@@Save|@SaveAs:Save As|@DiscardChanges:Discard Changes|@@Cancel");
  // A save that failed or was given up keeps the model, so that closing
  // never loses what the user asked to keep.
  switch (answer) {
    case 0:
      return FileSaveModel(0) ? 1 : 0;
    case 1:
      return FileSaveModel(1) ? 1 : 0;
    case 3:
      return 0;
    default:
      return 1;
  }
}

// Like AskSaveChanges, 1 lets the exit go on and 0 stops it. The labels differ, though: here 1 is
// Yes To All, 2 is Save As, 3 discards and 4 cancels.
int MCanvas::AskSaveOnExit() {
  const std::string message =
      ShortName(model_ ? model_->GetFileName() : "") + NLSLookup("@HasBeenMod_Save: has been modified!  Save?");
  const int answer = Ask(NLSLookup("@ModepApp-Exit-SaveFile: ZYQ Modeler Warning"), message.c_str(),
                         "@@Yes|@YesToAll:Yes To All|@SaveAs:Save As|@DiscardChanges:Discard Changes|@@Cancel");
  switch (answer) {
    case 0:
      return FileSaveModel(0) ? 1 : 0;
    case 1:
      // FileSaveModel works on the model shown, so each one is made current and attached before it
      // is saved.
      for (int i = app_->GetModelCount() - 1; i >= 0; --i) {
        MModel* m = app_->GetModel(i);
        app_->SetCurrentModel(m);
        AttachModel(m);
        // Only the exact name "Untitled.mod" is passed over; a numbered one such as
        // "Untitled1.mod" goes to FileSaveModel.
        if (strcasecmp(m->GetFileName(), "Untitled.mod") != 0) FileSaveModel(0);
      }
      return 1;
    case 2:
      return FileSaveModel(1) ? 1 : 0;
    case 4:
      return 0;
    default:
      return 1;
  }
}

// Answers 0 when the model stays: it is the only one, it is running, or the user kept it at the
// question. With no model shown there is nothing to do and the answer is 1.
int MCanvas::FileCloseModel() {
  if (app_->GetModelCount() == 1) return 0;
  if (!model_) return 1;
  if (running_) return 0;
  if (model_->IsModified() && AskSaveChanges() != 1) return 0;
  app_->SendEvent(new MBufferChangedEvent(app_));
  // The control panels belong to the model's modules, so they are taken down while the modules
  // still exist.
  for (int i = 0; i < model_->GetModuleCount(); ++i) {
    MModule* module = model_->GetModuleAt(i, 0);
    if (app_->GetModuleControlPanel(module)) app_->RemoveModuleControlPanel(module);
  }
  // Through ModelDestroyCB this already attaches another model, so model_ points to a different
  // one in the lines below.
  model_->DestroyNow();
  if (resizeToModelBounds_ && window_) ResizeToModelBounds();
  return 1;
}

// During a run the question about aborting comes first, and HandleRun calls this again once the
// run is over. DestroyNow comes last, because the canvas must not be used after it.
void MCanvas::HandleCloseCanvasCB() {
  if (running_) {
    HandleCloseRequest();
    return;
  }
  FileCloseModel();
  DestroyNow();
}

// Answers 1 when the user agreed. The run is then only asked to stop and is still under way, so
// the caller notes in closeAfterRun_ what HandleRun should do at its end.
int MCanvas::AskAbortForClose() {
  const int answer = Ask(NLSLookup("@MCanvas-PromptUser-SaveFile:ZYQ Modeler Warning"),
                         NLSLookup("@AbortRunning:A model is running. Abort it?"), "@@Yes|@@No");
  if (answer != 0) return 0;
  HandleStepCB();
  return 1;
}

void MCanvas::HandleCloseRequest() {
  if (!running_) {
    HandleCloseCanvasCB();
    return;
  }
  if (AskAbortForClose()) closeAfterRun_ = kCloseCanvas;
}

void MCanvas::HandleExitRequest() {
  if (running_) {
    if (AskAbortForClose()) closeAfterRun_ = kExitProgram;
    return;
  }
  if (app_) app_->Exit();
}

// Closing the canvas's window is a request to leave the program, not just to close this canvas.
void MCanvas::WindowCloseCB(XOMEvent* event) { static_cast<MCanvas*>(event->GetUserData())->HandleExitRequest(); }

// Reads the file into a second model and destroys the old one only when that worked, so a failed
// revert does not cost the user the old model. An untitled model has no file to go back to.
void MCanvas::HandleRevertCB() {
  if (!model_ || model_->IsUntitled()) return;
  // A copy, as the name belongs to a model that is replaced while the path is still needed.
  const std::string path = model_->GetFileName();
  MModel* old = model_;
  if (OpenModel(path.c_str()) && old != model_) {
    // Keeps the end of the old model from reaching this canvas, which already shows the new one.
    old->RemoveCallback(-1, nullptr, EvAny, this, this);
    old->DestroyNow();
  }
}

// Shows the last model in the application's list, or a new unnamed one so that the canvas is not
// left empty. While the application is closing no new model is made.
void MCanvas::RevertToLastModel() {
  DetachModel();
  if (app_->GetModelCount() >= 2) {
    MModel* last = app_->GetModel(app_->GetModelCount() - 1);
    app_->SetCurrentModel(last);
    // The model shown must tell the canvas of its changes and its end.
    AttachModel(last);
    SetTitleBar();
    Repaint();
  } else if (!app_->IsClosing()) {
    FileNewModel(nullptr);
  }
}

// Switches the model between writeable and read-only and moves the file's mode along with it; the
// modules' sensitivity and the status text follow.
void MCanvas::HandleReadWriteCB() {
  if (!model_) return;
  const int writable = !model_->GetPermissions();
  model_->SetPermissions(writable);
  struct stat st;
  const char* path = model_->GetFileName();
  // Read-only takes away all write bits, and writeable gives back the owner's alone: 0640 becomes
  // 0440 and then 0640 again, while 0664 becomes 0444 and then 0644.
  if (stat(path, &st) == 0) {
    // Only the owner's write bit moves, so that a private file stays
    // private.
    const mode_t mode = writable ? (st.st_mode | S_IWUSR) : (st.st_mode & ~mode_t(0222));
    // The mask drops the file type bits that st_mode also carries. When the mode cannot be changed
    // only a debug line tells of it, and the model keeps its new setting.
    if (chmod(path, mode & 07777) != 0)
      DebugOver(2, writable ? "Error changing file to read/write mode\n" : "Error changing file to read mode\n");
  }
  SetModulesSensitive(writable);
  SetStateText(writable ? " Writeable" : " ReadOnly");
}

// ---------------------------------------------------------------- running

int MCanvas::ProgressCB(double x, const char* message, void* data) {
  // Called by the model during a run, with the canvas as data; 0 asks for the run to stop and 1
  // lets it go on. A fraction of 0.425 is shown as 42%.
  auto* canvas = static_cast<MCanvas*>(data);
  int p = static_cast<int>(x * 100);
  p = p < 0 ? 0 : (p > 100 ? 100 : p);
  char text[512];
  std::snprintf(text, sizeof text, "%3d%% %s", p, message ? message : "");
  // A value outside 0 to 1 still shows its message, with the percentage held at 0 or 100, but
  // neither moves the bar nor looks at the abort request.
  if (x >= 0 && x <= 1) {
    ++canvas->progressShown_;
    if (canvas->status_) canvas->status_->UpdateMonitor(x);
    // The bar's own Abort asks the same as the Abort command.
    if (canvas->abortRequested_ || (canvas->status_ && canvas->status_->IsAborted())) return 0;
  }
  canvas->hint_ = text;
  if (canvas->status_) canvas->status_->SetText(text, 0);
  // Lets waiting events through in the middle of a run; this is how an abort or a repaint gets its
  // turn. Any handler may therefore run inside Execute, even one that closes the model.
  if (XOMDispatcher* d = XOMGetDispatcher()) d->DispatchLoop(EvLow);
  return 1;
}

// Stops the run on three ways: the running module is told, the next ProgressCB finds the flag and
// answers 0, and the status area shows the abort.
void MCanvas::HandleStepCB() {
  if (!model_) return;
  if (MModule* m = model_->GetRunningModule()) m->SetAbort(1);
  abortRequested_ = 1;
  if (status_) status_->SetAborted(1);
}

// Runs the shown model to its end before returning. A second call is refused while running_ is
// set, since events are still handled during the run and could start it again.
void MCanvas::HandleRun() {
  if (!model_ || running_) return;
  // A module being placed goes where its outline was; a pending
  // connection ends.
  SetMode(kNormalMode);
  ConnectToPort(nullptr);
  MModel* model = model_;
  model->SetProgressFunction(ProgressCB, this);
  model->DeselectAll();
  const int n = model->GetModuleCount();
  // Prepares the modules: their log events go to the console and failures of an earlier run are
  // cleared. Those of a read-only model keep their present sensitivity.
  for (int i = 0; i < n; ++i) {
    MModule* m = model->GetModuleAt(i, 0);
    m->AddCallback(2226, MConsole::ShowModuleLog, EvNormal, console_, console_);
    if (model->GetPermissions()) m->SetSensitive(1);
    if (m->IsFailed()) m->SetFailed(0);
  }
  const std::string rule = "/* " + std::string(68, '-') + " */";
  const std::string name = model->GetFileName();
  // Centres the name about column 36: 20 characters get 36 - 10 = 26 blanks. Names over 72 get
  // none, as the unsigned subtraction would otherwise wrap round to a huge count.
  const size_t blanks = name.size() > 72 ? 0 : 36 - name.size() / 2;
  console_->Write(("\n" + rule).c_str());
  console_->Write(("\n" + std::string(blanks, ' ') + name).c_str());
  console_->Write(("\n" + rule + "\n").c_str());
  // Set before Execute, because the close and exit handlers that may run during it test this flag
  // to decide between closing now and asking for an abort.
  running_ = 1;
  abortRequested_ = 0;
  model->Execute();
  running_ = 0;
  // The model may have gone with a nested close; then only the run's end
  // is left to do.
  if (model_ == model) {
    // Taken off again so that the next run, which adds the callback anew, does not log everything
    // twice.
    for (int i = 0; i < model->GetModuleCount(); ++i)
      model->GetModuleAt(i, 0)->RemoveCallback(2226, MConsole::ShowModuleLog, EvAny, console_, console_);
    Repaint();
  }
  SetStatusHint("Execution Complete");
  // Copied and cleared before it is acted on, since closing may destroy this canvas. As running_
  // is 0 by now, the handlers called below close or exit at once instead of asking about an abort,
  // and nothing may follow them here.
  const int after = closeAfterRun_;
  closeAfterRun_ = 0;
  if (after == kCloseCanvas)
    HandleCloseCanvasCB();
  else if (after == kExitProgram)
    HandleExitRequest();
}

// ------------------------------------------------------------------- link

namespace {

// These functions let the application work with the canvas through the plain XOMEvObject type.
// Their casts are unchecked, so they may be given only objects that LinkCreate made.
XOMEvObject* LinkCreate(ModelApp* app) { return new MCanvas(app); }
int LinkId(XOMEvObject* c) { return static_cast<MCanvas*>(c)->GetCanvasId(); }
void LinkOpen(XOMEvObject* c) { static_cast<MCanvas*>(c)->OpenWindow(); }
void LinkShow(XOMEvObject* c, MModel* m) {
  static_cast<MCanvas*>(c)->AttachModel(m);
  static_cast<MCanvas*>(c)->Repaint();
}
// Draws at once, unlike LinkShow, which posts a repaint.
void LinkRedraw(XOMEvObject* c) { static_cast<MCanvas*>(c)->Draw(0, 1); }
// The model is attached first because the question and a save that follows both concern the model
// shown.
int LinkAskExit(XOMEvObject* c, MModel* m) {
  static_cast<MCanvas*>(c)->AttachModel(m);
  return static_cast<MCanvas*>(c)->AskSaveOnExit();
}
void LinkNew(XOMEvObject* c, const char* name) { static_cast<MCanvas*>(c)->FileNewModel(name); }

// Filled by position, so the order here must match the order of the fields in ModelAppCanvasLink.
const ModelAppCanvasLink kLink{LinkCreate, LinkId, LinkOpen, LinkShow, LinkRedraw, LinkAskExit, LinkNew};

}  // namespace

const ModelAppCanvasLink* MCanvasLink() { return &kLink; }
