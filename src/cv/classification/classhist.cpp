// The class histogram window: its channel buttons and percentage controls,
// the grid of panes, and each pane's histogram of the class's training
// pixels and its bars.
#include "cv/classification/classhist.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/debug.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/renderers/tyrnhistogram.h"
#include "base/xom/color.h"
#include "base/xom/dispatcher.h"
#include "base/xom/events.h"
#include "cv/classification/analysiswindow.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/session.h"
#include "cv/classification/sessionevents.h"
#include "gearkit/wuevents.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/scrollbar.h"
#include "wux/window.h"

namespace {

// Shows how the training pixels of a session's current class spread over the values of each input
// channel. Opening finds or makes the session's panel, which builds a pane per channel and
// computes a pane's histogram when it is first shown. Class list events reach the panel's handler,
// which queues a recompute; that fans out to the panes, and each pane recomputes and then repaints
// from its own events. A change of percentage needs just the repaint, because the bin counts stay
// as they are. Channels, shown flags, buttons and panes are matched by index, so they must keep
// the same order and length.
int gPanelCounter = 0;
const int kSpacing = 6;
const int kPaneTitle = 40;
const int kControlsHeight = 90;
const char kPanelName[] = "TYRNClassMultiHistPanel";

// Gives null for a missing session or file, for a channel of 0 or below, and for a layer that is
// not a raster layer, so callers need a single null test.
TYRNRasterLayer* ImageLayer(TYRNSession* session, int channel) {
  TYRNFile* file = session && session->GetFile() ? fp2TYRNFile(session->GetFile()) : nullptr;
  return file && channel > 0 ? dynamic_cast<TYRNRasterLayer*>(file->GetLayerRef(2, channel)) : nullptr;
}

// Typed text without a number arrives as 0 and becomes 1; 250 becomes 100.
int ClampPercent(int value) { return std::max(1, std::min(100, value)); }

// Serves both the Close button and the window's own close request. Destroying the panel runs its
// destructor, which takes the window down.
void CloseCB(XOMEvent* event) {
  auto* panel = static_cast<TYRNClassMultiHistPanel*>(event->GetUserData());
  panel->DestroyNow();
}

void HelpCB(XOMEvent*) { DebugOver(2, "help topic %s\n", "Vezide_Rozezi|Class_Analysis|Class_Histogram_Panel"); }

}  // namespace

// ---- one pane ----

TYRNClassHistogram::TYRNClassHistogram(TYRNObject* panel, WUXArea* parentArea, const char* label, int ch, int percent,
                                       TYRNClassInfo* c, TYRNSession* s)
    : TYRNObject(panel, "TYRNClassHistogram"), channel(ch), maxPercent(percent), session(s), classInfo(c) {
  mcRegisterTYRNClass("TYRNClassHistogram", "TYRNObject", nullptr);
  const std::string areaName = std::string(GetNameRef() ? GetNameRef() : "TYRNClassHistogram") + "A";
  // The extra 8 and 40 pixels leave room around the pixmap for the title and labels. Layout uses
  // the same sums, 266 by 174, so change both together.
  area = new WUXArea(parentArea, areaName.c_str(), wuxTitle, label, wuxXSize, kWidth + 8, wuxYSize,
                     kHeight + kPaneTitle, wuxEnd);
  topLabel = new WUXLabel(area, "MaxL", wuxText, MkName("%3d%%", maxPercent), wuxEnd);
  bottomLabel = new WUXLabel(area, "MinL", wuxText, "0%", wuxEnd);
  pixmap = new WUXPixmap(area, "HistPix", wuxXSize, kWidth, wuxYSize, kHeight, wuxEnd);
  const XOMColor black(0, 0, 0);
  context = new WUXDrawContext(pixmap, wuxDrawColor, &black, wuxEnd);
  // An expose is drawn at once, while repaint and recompute go through the other handler, where
  // repeated requests are merged.
  pixmap->AddCallback(WUXExposeEvent::Code, ExposeCB, EvImmediate, nullptr, this);
  AddCallback(WRepaintEvent::Code, EventCB, EvNormal, nullptr, this);
  AddCallback(WRecomputeEvent::Code, EventCB, EvNormal, nullptr, this);
}

TYRNClassHistogram::~TYRNClassHistogram() {
  // Events queued for this window's handlers must not outlive it.
  for (XOMEventCallback handler : {EventCB, ExposeCB})
    DestroyMatchingEvents(EvAny, -1, nullptr, nullptr, handler, this);
  RemoveCallback(-1, EventCB, EvAny, nullptr, this);
  if (pixmap) pixmap->RemoveCallback(-1, ExposeCB, EvAny, nullptr, this);
  delete context;
  context = nullptr;
}

// Swaps the pointer and nothing else: the histogram still counts the former class until a
// recompute event arrives. A null class is allowed and leaves the pane with an empty frame after
// that.
void TYRNClassHistogram::SetClass(TYRNClassInfo* c) { classInfo = c; }

void TYRNClassHistogram::SetMaxPercent(int percent) {
  maxPercent = percent;
  if (topLabel) topLabel->SetText(MkName("%d%%", percent), 0);
  // The counts do not depend on the percentage, so redrawing with a new scale is enough.
  SendEvent(new WRepaintEvent(this));
}

// Multiplies before dividing, in 64 bits. A total of 1000 at 5 percent gives 50; a total of 19
// gives 95 / 100, which is 0, the case where each non-empty bin is drawn full.
int64_t TYRNClassHistogram::Scale(int64_t total, int percent) { return total * percent / 100; }

int TYRNClassHistogram::BarHeight(int64_t count, int64_t scale) {
  if (count <= 0) return 0;
  if (scale <= 0) return kFullBar;
  // Counts of large layers times the bar height pass 32 bits.
  const int64_t height = count * kFullBar / scale;
  // With a scale of 50, a count of 25 gives 64 and a count of 80 gives 204, cut to 128. A small
  // count can round down to 0, as 1 does at a scale of 200, and then has no bar.
  return static_cast<int>(std::min<int64_t>(height, kFullBar));
}

void TYRNClassHistogram::Compute() {
  // An existing histogram is kept, so whoever wants new counts must destroy it first, as EventCB
  // does. ArrangePanes relies on this method to fill a pane on first showing.
  if (!classInfo || histogram || !session) return;
  TYRNRasterLayer* channelLayer = ImageLayer(session, channel);
  int trainingChannel = session->GetTrainingChannel();
  // Without a training channel the class areas are taken from the key channel instead.
  if (trainingChannel <= 0) trainingChannel = session->GetKeyChannel();
  TYRNRasterLayer* trainingLayer = ImageLayer(session, trainingChannel);
  TYRNTileLayer* channelTiles = channelLayer ? channelLayer->GetTileLayerRef() : nullptr;
  TYRNTileLayer* trainingTiles = trainingLayer ? trainingLayer->GetTileLayerRef() : nullptr;
  if (!channelTiles || !trainingTiles) return;
  histogram = new TYRNHistogram(this, "ClassHist", channelLayer->GetDataType(), 0);
  histogram->ConfigureBinning(channelTiles, nullptr);
  // The training tiles and the class's value together select which pixels of the channel are
  // counted.
  if (!histogram->GenerateHistogram(channelTiles, nullptr, nullptr, nullptr, trainingTiles, classInfo->GetValue(), 0)) {
    histogram->DestroyNow();
    // Left null after a failure, so Draw stops at the empty frame and a later ArrangePanes tries
    // again.
    histogram = nullptr;
  }
}

void TYRNClassHistogram::Draw() {
  // Reset before the early returns, so GetBars gives 256 zeros rather than an earlier drawing when
  // there is nothing to show.
  bars.assign(256, 0);
  if (!context || !pixmap) return;
  const XOMColor black(0, 0, 0);
  context->ClearArea(0, 0, kWidth, kHeight);
  context->Change(wuxDrawColor, &black, wuxEnd);
  context->DrawRectangle(0, 0, kWidth, 130);
  // Bin j is drawn in column j + 1, so these marks at columns 1, 65, 129, 193 and 257 stand at bin
  // positions 0, 64, 128, 192 and 256.
  for (int i = 0; i < 5; ++i) context->FillRectangle(64 * i + 1, 130, 1, 4);
  if (!histogram || !classInfo) return;
  const int64_t* counts = histogram->GetDataRef();
  if (!counts) return;
  // The total runs over all the bins, although no more than the first 256 are drawn.
  const TYRNHistoStats& stats = histogram->GetStatisticsRef(0, histogram->GetBinCount());
  const int64_t scale = Scale(stats.total, maxPercent);
  const XOMColor colour = classInfo->GetColor();
  context->Change(wuxDrawColor, &colour, wuxEnd);
  for (int j = 0; j < 256 && j < histogram->GetBinCount(); ++j) {
    const int height = BarHeight(counts[j], scale);
    bars[static_cast<size_t>(j)] = height;
    // A full bar of 128 starts at row 1 and ends at row 128, which keeps it clear of the frame's
    // top line at row 0.
    if (height > 0) context->FillRectangle(j + 1, 129 - height, 1, height);
  }
  context->Change(wuxDrawColor, &black, wuxEnd);
}

void TYRNClassHistogram::EventCB(XOMEvent* event) {
  auto* self = static_cast<TYRNClassHistogram*>(event->GetUserData());
  if (event->GetCode() == WRecomputeEvent::Code) {
    // The old histogram has to go first, since Compute returns at once while one exists.
    if (self->histogram) {
      self->histogram->DestroyNow();
      self->histogram = nullptr;
    }
    self->Compute();
    // Drops the recompute requests still waiting for this pane, so a burst of class changes costs
    // one pass over the tiles.
    DestroyMatchingEvents(EvAny, WRecomputeEvent::Code, nullptr, nullptr, EventCB, self);
    self->SendEvent(new WRepaintEvent(self));
    return;
  }
  // One drawing answers all the repaints queued so far.
  DestroyMatchingEvents(EvAny, WRepaintEvent::Code, nullptr, nullptr, EventCB, self);
  self->Draw();
}

void TYRNClassHistogram::ExposeCB(XOMEvent* event) { static_cast<TYRNClassHistogram*>(event->GetUserData())->Draw(); }

// ---- the window ----

void OpenClassMultiHist(TYRNSession* session, TYRNClassInfo* classInfo) {
  if (!session || !classInfo) return;
  // Looking the panel up by name among the session's children is what keeps it to one per session.
  // A panel found this way is only popped up; the class passed in is used just for a new one.
  auto* panel = dynamic_cast<TYRNClassMultiHistPanel*>(session->GetNamedChild(kPanelName));
  if (!panel) panel = new TYRNClassMultiHistPanel(session, classInfo);
  panel->Popup();
}

// Columns are the whole part of the square root of k, and a remainder adds a row. Five panes give
// 2 columns, then 5 / 2 = 2 rows, and the remainder 1 makes it 3. For k = 0 both come out as 1, so
// ArrangePanes can divide by the columns.
void TYRNClassMultiHistPanel::GridOf(int k, int* c, int* r) {
  *c = std::max(1, std::min(4, static_cast<int>(std::floor(std::sqrt(static_cast<double>(k))))));
  *r = std::max(1, std::min(4, k / *c));
  if (k % *r != 0) ++*r;
}

TYRNClassMultiHistPanel::TYRNClassMultiHistPanel(TYRNSession* s, TYRNClassInfo* classInfo)
    : TYRNObject(s, kPanelName), session(s), initialClass(classInfo) {
  mcRegisterTYRNClass(kPanelName, "TYRNObject", nullptr);
  int count = 0;
  int* list = session ? session->GetInputChannels(&count) : nullptr;
  channels.assign(list, list + count);
  // The channel list is an array handed over to the caller, copied above and released here.
  delete[] list;
  shown.assign(channels.size(), 0);
  // The window opens with the first channel alone; the other panes are built but stay hidden and
  // uncomputed until their button is pressed.
  if (!shown.empty()) shown[0] = 1;
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  // Without a display the panel still exists, with no window and no controls, which is why the
  // methods test those pointers.
  if (!display) return;
  // The running number gives the windows of several sessions different names.
  window = new WUXWindow(display, MkName("ClassMultiHist-%d", gPanelCounter++), wuxTitle,
                         "@MCLHis-Classhist:Class Histogram Display", wuxXSize, 300, wuxYSize, 300, wuxEnd);
  window->AddCallback(WUXCloseRequestEvent::Code, CloseCB, EvNormal, nullptr, this);
  auto* close = new WUXButton(window, "CloseB", wuxText, "@@Close", wuxEnd);
  close->AddCallback(WUXSelectEvent::Code, CloseCB, EvNormal, nullptr, this);
  auto* help = new WUXButton(window, "HelpB", wuxText, "@@Help", wuxEnd);
  help->AddCallback(WUXSelectEvent::Code, HelpCB, EvImmediate, nullptr, this);
  controlArea = new WUXArea(window, "HistControlA", wuxEnd);
  new WUXLabel(controlArea, "ImageChannelT", wuxText, "@ImageChan:Image Channels", wuxEnd);
  for (size_t i = 0; i < channels.size(); ++i) {
    auto* button =
        new WUXCheckBox(controlArea, MkName("Channel%dB", channels[i]), wuxText, MkName("%d", channels[i]), wuxEnd);
    button->SetPressed(shown[i], 0);
    button->AddCallback(WUXSelectEvent::Code, ControlCB, EvNormal, nullptr, this);
    channelButtons.push_back(button);
  }
  // Made with its text, so that it is sized to hold it.
  classTitle = new WUXLabel(controlArea, "ClassNameL", wuxText, "@MCLHis-NoClass:No Class Selected", wuxEnd);
  SetClassTitle(classInfo);
  BuildPanes();
  // Needs the panes just built, and sets the columns and rows that Layout reads at the end.
  ArrangePanes();
  new WUXLabel(controlArea, "PerCentT", wuxText, "@MaxPercentageShown:Maximum Percentage Shown", wuxEnd);
  percentField = new WUXTextField(controlArea, "MaxPercentTF", wuxText, MkName("%d", maxPercent), wuxEnd);
  percentField->AddCallback(WUXSelectEvent::Code, ControlCB, EvNormal, nullptr, this);
  slider = new WUXSlider(controlArea, "MaxPercentS", wuxEnd);
  slider->SetRange(1.0, 100.0, maxPercent);
  slider->AddCallback(WUXValueChangedEvent::Code, ControlCB, EvNormal, nullptr, this);
  new WUXLabel(controlArea, "PercentL", wuxText, "%", wuxEnd);
  AddCallback(WRepaintEvent::Code, EventCB, EvNormal, nullptr, this);
  AddCallback(WRecomputeEvent::Code, EventCB, EvNormal, nullptr, this);
  if (TYRNClassInfoList* list = session->GetClassList()) {
    // Changes to the list or its classes arrive at the same handler as the panel's own events,
    // which tells them apart by code.
    list->AddCallback(WSigObjectChangeEvent::Code, EventCB, EvNormal, nullptr, this);
    list->AddCallback(WSigInvalidEvent::Code, EventCB, EvNormal, nullptr, this);
    list->AddCallback(WCurrentClassChangeEvent::Code, EventCB, EvNormal, nullptr, this);
  }
  Layout();
}

TYRNClassMultiHistPanel::~TYRNClassMultiHistPanel() {
  // Events queued for this window's handlers must not outlive it.
  for (XOMEventCallback handler : {EventCB, ControlCB, CloseCB, HelpCB})
    DestroyMatchingEvents(EvAny, -1, nullptr, nullptr, handler, this);
  // Makes the static handlers return at once should one still be called while the window is being
  // torn down.
  closing = 1;
  RemoveCallback(-1, EventCB, EvAny, nullptr, this);
  if (session)
    if (TYRNClassInfoList* list = session->GetClassList()) list->RemoveCallback(-1, EventCB, EvAny, nullptr, this);
  // The panes are children of the panel and go with it; their areas go
  // with the window.
  panes.Empty();
  if (WUXWindow* former = window) {
    // Cleared before the window is popped down, so a method that tests it during the teardown does
    // nothing.
    window = nullptr;
    ForgetCallbacks(former, this);
    former->Popdown();
    former->Destroy();
  }
}

TYRNClassHistogram* TYRNClassMultiHistPanel::GetPane(int index) const {
  return index >= 0 && index < panes.GetCount() ? static_cast<TYRNClassHistogram*>(panes[index]) : nullptr;
}

void TYRNClassMultiHistPanel::SetClassTitle(TYRNClassInfo* classInfo) {
  if (!classTitle) return;
  // The looked-up text serves as the format, so each translation must keep exactly one string
  // conversion. Names shorter than 8 characters are padded with blanks.
  if (classInfo)
    classTitle->SetText(
        MkName(NLSLookup("@HisFor_EXP_:Histograms for %-8s"), classInfo->GetName() ? classInfo->GetName() : ""), 0);
  else
    classTitle->SetText(NLSLookup("@MCLHis-NoClass:No Class Selected"), 0);
}

void TYRNClassMultiHistPanel::BuildPanes() {
  if (!window) return;
  // Panes go before their area, because a pane's destructor still takes its callback off a pixmap
  // that lies inside it.
  for (int i = 0; i < panes.GetCount(); ++i) static_cast<TYRNClassHistogram*>(panes[i])->DestroyNow();
  panes.Empty();
  if (paneArea) paneArea->Destroy();
  paneArea = new WUXArea(window, "HistA", wuxEnd);
  TYRNClassInfoList* list = session ? session->GetClassList() : nullptr;
  TYRNClassInfo* current = list ? list->GetCurrentClass() : nullptr;
  // Falls back to the class the window was opened for when the list has no current one.
  if (!current) current = initialClass;
  for (int channel : channels) {
    auto* pane =
        new TYRNClassHistogram(this, paneArea, MkName(NLSLookup("@MCLHis-ImageTableT:Image Channel %d"), channel),
                               channel, maxPercent, current, session);
    panes.Add(pane);
  }
}

void TYRNClassMultiHistPanel::ArrangePanes() {
  int k = 0;
  for (int s : shown) k += s ? 1 : 0;
  GridOf(k, &columns, &rows);
  int place = 0;
  for (int i = 0; i < panes.GetCount(); ++i) {
    TYRNClassHistogram* pane = GetPane(i);
    WUXArea* area = pane->GetArea();
    if (!shown[static_cast<size_t>(i)]) {
      area->SetVisible(0);
      continue;
    }
    // Histograms are made here on demand, so channels that are never shown cost no counting.
    if (!pane->GetHistogram()) pane->Compute();
    // Hidden panes take no place, so the shown ones close up. With 2 columns, place 2 lands in
    // column 0 of row 1.
    area->Move((place % columns) * (area->GetXSize() + kSpacing), (place / columns) * (area->GetYSize() + kSpacing));
    area->SetVisible(1);
    ++place;
  }
}

void TYRNClassMultiHistPanel::Layout() {
  if (!window || !paneArea) return;
  const int w = TYRNClassHistogram::kWidth + 8, h = TYRNClassHistogram::kHeight + kPaneTitle;
  // Uses the grid that ArrangePanes left, so it must run after it. Two columns and one row give 2
  // * 266 + 6 = 538 by 174.
  const int width = columns * w + (columns - 1) * kSpacing, height = rows * h + (rows - 1) * kSpacing;
  paneArea->Move(0, 0);
  paneArea->Resize(width, height);
  controlArea->Move(0, height + kSpacing);
  controlArea->Resize(std::max(width, 460), kControlsHeight);
  // Three rows: the channel buttons, the class title, the percentage.
  int x = 4, y = 4;
  // Children are placed in the order they were made. The class title and the percentage caption
  // each start a new row, so the constructor's creation order decides which row a control falls
  // in.
  for (int i = 0; i < controlArea->GetChildren().GetCount(); ++i) {
    WUXElement* e = controlArea->GetChildren()[i];
    const char* name = e->GetName() ? e->GetName() : "";
    if (!std::strcmp(name, "ClassNameL") || !std::strcmp(name, "PerCentT")) {
      x = 4;
      y += 28;
    }
    e->Move(x, y);
    const char* text = e->GetText();
    // Estimates 7 pixels a character; a label narrower than that is widened to hold its text.
    const int textWidth = text ? static_cast<int>(std::strlen(text)) * 7 : 0;
    if (dynamic_cast<WUXLabel*>(e) && e->GetXSize() < textWidth) e->Resize(textWidth, e->GetYSize());
    x += std::max({30, e->GetXSize(), textWidth}) + 6;
  }
  int bx = 4;
  const int buttonsY = height + kSpacing + kControlsHeight + kSpacing;
  for (int i = 0; i < window->GetChildren().GetCount(); ++i) {
    WUXElement* e = window->GetChildren()[i];
    // Finds just the Close and Help buttons, as the channel boxes are children of the control area
    // and not of the window.
    if (!dynamic_cast<WUXButton*>(e)) continue;
    e->Move(bx, buttonsY);
    bx += 90;
  }
  // With a single pane the buttons sit at 174 + 6 + 90 + 6 = 276 and the window becomes 460 by
  // 308.
  window->ResizeClientRegion(std::max(width, 460), buttonsY + 32);
}

void TYRNClassMultiHistPanel::Popup() {
  if (!window) return;
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

// Takes the value as given and leaves the slider and field alone: callers bring it into range and
// update the other control.
void TYRNClassMultiHistPanel::SetMaxPercent(int percent) {
  maxPercent = percent;
  for (int i = 0; i < panes.GetCount(); ++i) GetPane(i)->SetMaxPercent(percent);
}

void TYRNClassMultiHistPanel::ApplyTypedPercent() {
  const char* text = percentField ? percentField->GetText() : nullptr;
  const int percent = ClampPercent(text ? std::atoi(text) : 0);
  SetMaxPercent(percent);
  if (slider) slider->SetValue(percent, 0);
  // Written back so the field shows the value in force, for example 100 after 250 was typed.
  if (percentField) percentField->SetText(MkName("%d", percent), 0);
}

void TYRNClassMultiHistPanel::ToggleChannel(int channel) {
  const char* text = percentField ? percentField->GetText() : nullptr;
  // A number typed but not yet confirmed with Enter takes effect with the click as well.
  const int percent = ClampPercent(text ? std::atoi(text) : 0);
  size_t at = 0;
  for (size_t i = 0; i < channels.size(); ++i)
    if (channels[i] == channel) {
      at = i;
      break;
    }
  if (at >= shown.size()) return;
  shown[at] = !shown[at];
  if (at < channelButtons.size()) channelButtons[at]->SetPressed(shown[at], 0);
  // The grid has to be settled before the window is sized from it.
  ArrangePanes();
  Layout();
  SetMaxPercent(percent);
  if (window) {
    window->Popdown();
    window->Popup(0, static_cast<const WUXArray*>(nullptr));
  }
}

void TYRNClassMultiHistPanel::EventCB(XOMEvent* event) {
  auto* self = static_cast<TYRNClassMultiHistPanel*>(event->GetUserData());
  if (self->closing) return;
  const int code = event->GetCode();
  if (code == WRepaintEvent::Code || code == WRecomputeEvent::Code) {
    for (int i = 0; i < self->panes.GetCount(); ++i) {
      // Each pane gets an event of its own, so the merging of repeated requests happens per pane.
      TYRNClassHistogram* pane = self->GetPane(i);
      if (code == WRepaintEvent::Code)
        pane->SendEvent(new WRepaintEvent(pane));
      else
        pane->SendEvent(new WRecomputeEvent(pane));
    }
    return;
  }
  if (code == WCurrentClassChangeEvent::Code) {
    TYRNClassInfoList* list = self->session ? self->session->GetClassList() : nullptr;
    TYRNClassInfo* current = list ? list->GetCurrentClass() : nullptr;
    // The panes must hold the new class before the recompute queued below reaches them.
    for (int i = 0; i < self->panes.GetCount(); ++i) self->GetPane(i)->SetClass(current);
    self->SetClassTitle(current);
  }
  // Reached by every code other than repaint and recompute. The event comes back to this handler
  // and is then passed on to the panes.
  self->SendEvent(new WRecomputeEvent(self));
}

void TYRNClassMultiHistPanel::ControlCB(XOMEvent* event) {
  auto* self = static_cast<TYRNClassMultiHistPanel*>(event->GetUserData());
  if (self->closing) return;
  XOMEvObject* source = event->GetSource();
  if (source == self->percentField) {
    self->ApplyTypedPercent();
    return;
  }
  if (source == self->slider) {
    // Fractions are dropped, so 7.9 applies as 7. The field is then set to match, as
    // ApplyTypedPercent does for the slider in the other direction.
    const int percent = static_cast<int>(self->slider->GetValue());
    self->SetMaxPercent(percent);
    self->percentField->SetText(MkName("%d", percent), 0);
    return;
  }
  for (size_t i = 0; i < self->channelButtons.size(); ++i)
    if (source == self->channelButtons[i]) {
      self->ToggleChannel(self->channels[i]);
      return;
    }
}
