// The session scatter plot: its window and controls, the channels and the
// sample of the plot, and the class means and threshold ellipses drawn
// over it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "base/gdbfrmts/common/sigrecord.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/color.h"
#include "base/xom/dispatcher.h"
#include "base/xom/events.h"
#include "cv/classification/analysiswindow.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/classlisttable.h"
#include "cv/classification/scatterplotjt.h"
#include "cv/classification/session.h"
#include "cv/classification/sessionevents.h"
#include "cv/classification/sigobject.h"
#include "cv/classification/sigstats.h"
#include "gearkit/wuevents.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"

namespace {

// The first scatter plot shown while none is registered takes this place, and its class table
// follows the list's current class. Closing it empties the place, which stays empty until another
// plot is shown.
JTClassifyScatter* gMainScatter = nullptr;
const int kPlotSize = 350;
const int kEllipsePoints = 200;
const int kSpacing = 4;
const int kControlHeight = 160;

// Every callback in this file is registered with the scatter object as user data, which makes this
// cast valid.
JTClassifyScatter* Of(XOMEvent* event) { return static_cast<JTClassifyScatter*>(event->GetUserData()); }

TYRNRasterLayer* ImageLayer(TYRNSession* session, int channel) {
  // A missing session or file, a channel of 0 or a layer that is not a raster gives null, which is
  // passed on to the plot as "no layer".
  TYRNFile* file = session && session->GetFile() ? fp2TYRNFile(session->GetFile()) : nullptr;
  return file && channel > 0 ? dynamic_cast<TYRNRasterLayer*>(file->GetLayerRef(2, channel)) : nullptr;
}

// The position of a channel in the record's channel list, the last match.
int PositionOf(const SigRecord* record, int channel) {
  int at = -1;
  for (int i = 0; i < record->Channels; ++i)
    if (record->ChannelList[i] == channel) at = i;
  return at;
}

}  // namespace

// x and y are positions in the record's channel list, not channel numbers; DrawGraph converts them
// with PositionOf first. The points are those whose Mahalanobis distance from the mean equals the
// threshold.
void GenerateSigEllipse(const SigRecord* record, int x, int y, int count, double* points) {
  if (!record || !points || count <= 0) return;
  const int n = record->Channels;
  auto covariance = [&](int r, int c) {
    // One triangle of the symmetric matrix is stored, so an index pair below the diagonal is
    // mirrored.
    if (r > c) std::swap(r, c);
    // Row i of the packed triangle starts after the i earlier rows.
    const int start = r * n - r * (r - 1) / 2;
    // With 4 channels, row 1 starts at 1 * 4 - 0 = 4, after the four values of row 0, and (1, 3)
    // is found at 4 + 2 = 6.
    return record->Covariance[start + (c - r)];
  };
  GenerateEllipse(record->Mean[x], record->Mean[y], covariance(x, x), covariance(x, y), covariance(y, y),
                  record->Threshold * record->Threshold, count, points);
}

// Walks around the mean by angle and works out the radius at which the squared distance reaches
// k2. The array takes x and y in turn, so it needs room for 2 * count values.
void GenerateEllipse(double meanX, double meanY, double a, double b, double c, double k2, int count, double* points) {
  if (!points || count <= 0) return;
  const double det = a * c - b * b;
  // The determinant is zero for fully correlated channels or the same channel on both axes. No
  // ellipse exists then, and every point becomes 0, 0 instead of the result of a division by zero.
  if (det == 0) {
    Debug("<rdeter is zero in GenerateSigEllipse>\n");
    std::fill(points, points + 2 * count, 0.0);
    return;
  }
  const double pi2 = 2.0 * std::acos(-1.0);
  for (int i = 0; i < count; ++i) {
    // Dividing by count - 1 puts the last point at the full circle, on top of the first one. A
    // single point would divide by zero and gets angle 0.
    const double angle = count > 1 ? static_cast<double>(i) / (count - 1) * pi2 : 0.0;
    const double co = std::cos(angle), si = std::sin(angle);
    // This is the direction vector multiplied through the inverse covariance matrix. With a = 4, b
    // = 0, c = 1 and k2 = 9, angle 0 gives u = 0.25 and a radius of 6, three standard deviations
    // of 2.
    const double u = (c * co * co - 2 * b * co * si + a * si * si) / det;
    double radius = 0;
    // A covariance matrix that is not positive definite can make the quotient negative; the point
    // then falls on the mean instead of becoming NaN.
    if (u != 0 && k2 / u >= 0)
      radius = std::sqrt(k2 / u);
    else
      Debug("<GenerateSigEllipse:radius set to zero>\n");
    points[2 * i] = meanX + radius * co;
    points[2 * i + 1] = meanY + radius * si;
  }
}

JTClassifyScatter* JTClassifyScatter::GetMain() { return gMainScatter; }

JTClassifyScatter* OpenClassifyScatter(TYRNSession* session) {
  if (!session) return nullptr;
  auto* scatter = new JTClassifyScatter(session);
  scatter->Show();
  // Without a default display Show creates no window; the object is then destroyed at once and the
  // caller gets null. Otherwise the object lives until its window closes, when Close destroys it.
  if (!scatter->GetWindow()) {
    scatter->DestroyNow();
    return nullptr;
  }
  // Building the window just sets layers and titles, so the first plot is computed here.
  if (scatter->GetPlot()) scatter->GetPlot()->RefreshPlot();
  return scatter;
}

JTClassifyScatter::JTClassifyScatter(TYRNSession* s) : TYRNObject(s, "JTClassifyScatter"), session(s) {
  mcRegisterTYRNClass("JTClassifyScatter", "TYRNObject", nullptr);
  classList = session ? session->GetClassList() : nullptr;
}

JTClassifyScatter::~JTClassifyScatter() {
  // Events queued for this window's handlers must not outlive it.
  for (XOMEventCallback handler : {EventCB, ButtonCB, DrawGraphCB})
    DestroyMatchingEvents(EvAny, -1, nullptr, nullptr, handler, this);
  // Close has already detached everything and set the flag if the end came through it. This branch
  // does the same for an object destroyed in another way.
  if (!closing) {
    closing = 1;
    if (gMainScatter == this) gMainScatter = nullptr;
    RemoveCallback(-1, EventCB, EvAny, nullptr, this);
    if (session) session->RemoveCallback(-1, EventCB, EvAny, nullptr, this);
    if (classList) classList->RemoveCallback(-1, EventCB, EvAny, nullptr, this);
    if (WUXWindow* former = window) {
      if (classTable) classTable->SetClassList(nullptr);
      window = nullptr;
      // The callbacks are dropped before the popdown, so that the popdown event can't lead back
      // into an object that is being destroyed.
      ForgetCallbacks(former, this);
      former->Popdown();
      former->Destroy();
    }
  }
}

void JTClassifyScatter::BuildWindow() {
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  // The built flag is set after the display check, so a Show that found no display can be tried
  // again later.
  if (!display || built) return;
  built = 1;
  BuildFrame("MainW", "@ScatterPlot:Scatter Plot");
  BuildControls();
}

void JTClassifyScatter::BuildFrame(const char* name, const char* heading) {
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  if (!display) return;
  window = new WUXWindow(display, name, wuxTitle, heading, wuxXSize, 760, wuxYSize, 520, wuxEnd);
  window->AddCallback(WUXCloseRequestEvent::Code, EventCB, EvNormal, nullptr, this);
  window->AddCallback(WUXPopdownEvent::Code, EventCB, EvNormal, nullptr, this);
  window->AddCallback(WUXGeometryEvent::Code, EventCB, EvImmediate, nullptr, this);
  // The first column is the widget name that ButtonCB compares, so the two have to change
  // together.
  const char* buttons[][3] = {
      {"CloseB", "@@Close", "@ClosePanel:Close Panel"},
      {"HideControlsB", "@HideControls:Hide Controls", "@ToggleSPControls:Toggle Scatter Plot Controls"},
      {"ShowAllB", "@ShowAll:Show All", "@ZommeScattPlotFullView:Zoom Scatter Plot to Full View"},
      {"GraphControlsB", "@GraphControlsLLL:Graph Controls...", "@OpenGraphControls:Open Graph Controls"},
      {"HelpB", "@@Help", "@HelpSessionScatterPlot:Help For Session Scatter Plot"}};
  for (const auto& b : buttons) {
    auto* button = new WUXButton(window, b[0], wuxText, b[1], wuxHintText, b[2], wuxEnd);
    button->AddCallback(WUXSelectEvent::Code, ButtonCB, EvImmediate, nullptr, this);
    if (!std::strcmp(b[0], "HideControlsB")) hideButton = button;
  }
  plot = new YXTScatterPlotJT(window, "ScatterPlotSC",
                              WUXResList(wuxKeyFromList, wuxXSize, kPlotSize, wuxYSize, kPlotSize, wuxEnd));
  plot->SetMaskOn(0);
  plot->SetStatisticsOn(0);
  plot->EnablePopupControl(3, 0);
  // Plot exposures lead to DrawGraph, which puts crosses, ellipses and the stale frame over the
  // density image.
  plot->AddCallback(YXTGraphExposeEvent::Code, DrawGraphCB, EvImmediate, nullptr, this);
}

void JTClassifyScatter::BuildControls() {
  controlArea =
      new WUXArea(window, "ControlArea", wuxTitle, "Control Area", wuxXSize, 380, wuxYSize, kControlHeight, wuxEnd);
  // Layout tells the groups apart by their order: the first child of the control area is laid out
  // as a row, the later ones as columns. The channel area must therefore be created first.
  auto* channelArea = new WUXArea(controlArea, "ChannelControlArea", wuxEnd);
  int count = 0;
  int* channels = session ? session->GetInputChannels(&count) : nullptr;
  std::string items;
  // The menus show plain channel numbers, for example "4|3|2", because ChannelsChanged turns the
  // chosen text back into a number. The text for an empty list converts to 0.
  for (int i = 0; i < count; ++i) items += std::string(i ? "|" : "") + MkName("%d", channels[i]);
  if (count == 0) items = "No input channels";
  new WUXLabel(channelArea, "XChanLabel", wuxText, "X", wuxEnd);
  xMenu = new WUXOptionMenu(channelArea, "XChanOption", wuxTokenString, items.c_str(), wuxEnd);
  new WUXLabel(channelArea, "YChanLabel", wuxText, "Y", wuxEnd);
  yMenu = new WUXOptionMenu(channelArea, "YChanOption", wuxTokenString, items.c_str(), wuxEnd);
  // Channels 4, 3, 2 start as X 4 and Y 3; a single channel goes on both axes. The Y menu is moved
  // to its second item to agree.
  xChannel = count > 0 ? channels[0] : 0;
  yChannel = count > 1 ? channels[1] : xChannel;
  if (count > 1) yMenu->SetSelection(1, 0, 0);
  // The session hands over a new array that belongs to the caller.
  delete[] channels;
  for (WUXOptionMenu* menu : {xMenu, yMenu}) menu->AddCallback(WUXSelectEvent::Code, EventCB, EvNormal, nullptr, this);
  auto* colourArea = new WUXArea(controlArea, "ColorArea", wuxEnd);
  new WUXLabel(colourArea, "ColorLabel", wuxText, "@MSScPlot-ColourScheme:Color Scheme", wuxEnd);
  BuildColourAndSample(colourArea);
  BuildClassTable();

  // The classes the plot knows: every class of the list in the key channel.
  if (classList) {
    std::vector<int> all;
    for (int i = 0; i < classList->GetClassCount(); ++i)
      if (TYRNClassInfo* c = classList->GetClass(i)) all.push_back(c->GetValue());
    maskValues = all;
  }
  // A supervised session takes the classes from its training channel, any other from its result
  // channel. Without a session the channel is 0 and the plot gets no mask layer.
  const int keyChannel =
      session && session->IsSupervised() ? session->GetTrainingChannel() : (session ? session->GetResultChannel() : 0);
  plot->SetMask(ImageLayer(session, keyChannel), maskValues.data(), static_cast<int>(maskValues.size()));
  // The mask is prepared but off, which matches the initial choice of the entire file.
  plot->SetMaskOn(0);
  SetChannels(xChannel, yChannel);
  plot->SetLUTs(nullptr, nullptr);
  // Session and class list events are subscribed to last, when the plot and table that the
  // handlers use exist.
  Subscribe();
}

void JTClassifyScatter::BuildColourAndSample(WUXParent* colourArea) {
  // The order of the items matters: EventCB takes selection 0 as grey and anything else as
  // pseudo-colour, and SampleModeChanged takes 0 as the entire file.
  colourRadio = new WUXRadioManager(colourArea, "ColorRM", wuxTokenString, "@@Gray|@@Pseudo", wuxEnd);
  colourRadio->SetSelection(1, 0, 0);
  colourRadio->AddCallback(WUXSelectEvent::Code, EventCB, EvNormal, nullptr, this);
  auto* sampleArea = new WUXArea(controlArea, "SampleArea", wuxEnd);
  new WUXLabel(sampleArea, "SampleLabel", wuxText, "@@Sample", wuxEnd);
  sampleRadio = new WUXRadioManager(sampleArea, "SampleRM", wuxTokenString,
                                    "@EntireFile:Entire File|@SelectedClasses:Selected Classes", wuxEnd);
  sampleRadio->SetSelection(0, 0, 0);
  sampleRadio->AddCallback(WUXSelectEvent::Code, EventCB, EvNormal, nullptr, this);
}

void JTClassifyScatter::BuildClassTable() {
  classTable = new TYRNYXTClassListTable(window, "ClassTable", wuxXSize, 380, wuxYSize, 200);
  classTable->SetEditable(0);
  classTable->SetSignatureColumns(0);
  classTable->SetPlotColumns(1);
  classTable->SetClassList(classList);
  // Several classes can be highlighted together, since UpdateClasses builds the sample mask from
  // all of them.
  classTable->SetMultiSelect(1);
  classTable->AddCallback(WUXSelectEvent::Code, EventCB, EvNormal, nullptr, this);
}

void JTClassifyScatter::Subscribe() {
  if (session) {
    // Destruction is handled immediately, while the pointers are still of use. The change events
    // are queued instead, which lets EventCB drop duplicates and redraw once.
    session->AddCallback(WObjectDestroyEvent::Code, EventCB, EvImmediate, nullptr, this);
    session->AddCallback(WSessionSyncEvent::Code, EventCB, EvNormal, nullptr, this);
  }
  if (classList) {
    classList->AddCallback(WColorChangeEvent::Code, EventCB, EvNormal, nullptr, this);
    classList->AddCallback(WSigObjectChangeEvent::Code, EventCB, EvNormal, nullptr, this);
    classList->AddCallback(WSigInvalidEvent::Code, EventCB, EvNormal, nullptr, this);
  }
  AddCallback(WObjectDestroyEvent::Code, EventCB, EvImmediate, nullptr, this);
}

// Sets layers and titles but computes nothing, so a caller that changes a visible plot has to call
// RefreshPlot afterwards, as ChannelsChanged does.
void JTClassifyScatter::SetChannels(int x, int y) {
  xChannel = x;
  yChannel = y;
  if (plot) plot->SetLayers(ImageLayer(session, x), ImageLayer(session, y));
  UpdateTitles();
}

void JTClassifyScatter::Show() {
  BuildWindow();
  if (!window) return;
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
  controlArea->SetVisible(1);
  classTable->SetVisible(1);
  plot->SetVisible(1);
  Layout();
  // The size after the first layout is kept as the size to return to when ToggleControls brings
  // the controls back.
  shownWidth = minimumWidth = window->GetClientXSize();
  shownHeight = minimumHeight = window->GetClientYSize();
  hiddenWidth = hiddenHeight = kPlotSize;
  if (!gMainScatter) {
    gMainScatter = this;
    classTable->SetFollowCurrent(1);
    if (classList && classList->GetCurrentClass()) classTable->HighlightClass(classList->GetCurrentClass(), 1, 1);
  }
}

// Runs on show, on toggling and on every geometry event. The plot keeps its fixed size, the class
// table takes up the remaining height and the buttons stay at the bottom.
void JTClassifyScatter::Layout() {
  if (!window || !plot) return;
  const int height = window->GetClientYSize();
  const int buttonRow = 32;
  plot->Move(0, 0);
  plot->Resize(kPlotSize, kPlotSize);
  if (!controlsHidden) {
    controlArea->Move(kPlotSize + kSpacing, 0);
    controlArea->Resize(380, kControlHeight);
    // The channel choices in one row, the colour and sample choices in two
    // columns below them, each a label over its radio buttons.
    const int rowTops[] = {18, 50};
    int column = 0;
    for (int i = 0; i < controlArea->GetChildren().GetCount(); ++i) {
      auto* group = dynamic_cast<WUXParent*>(controlArea->GetChildren()[i]);
      if (!group) continue;
      const int first = column == 0;
      // The first group starts at x = 8 in the upper row; the second and third share the lower row
      // at x = 8 and x = 188.
      group->Move(first ? 8 : 8 + 180 * (column - 1), first ? rowTops[0] : rowTops[1]);
      group->Resize(first ? 360 : 170, first ? 30 : kControlHeight - rowTops[1]);
      int x = 0, y = 0;
      for (int k = 0; k < group->GetChildren().GetCount(); ++k) {
        WUXElement* e = group->GetChildren()[k];
        e->Move(x, y);
        if (first)
          x += std::max(24, e->GetXSize()) + 8;
        else
          y += std::max(18, e->GetYSize()) + 2;
      }
      ++column;
    }
    const int tableTop = kControlHeight + kSpacing;
    classTable->Move(kPlotSize + kSpacing, tableTop);
    // At a client height of 520 the table starts at 164 and gets 520 - 164 - 32 - 4 = 320; in a
    // small window it keeps at least 60.
    classTable->Resize(380, std::max(60, height - tableTop - buttonRow - kSpacing));
  }
  int x = 4;
  for (int i = 0; i < window->GetChildren().GetCount(); ++i) {
    WUXElement* e = window->GetChildren()[i];
    if (!dynamic_cast<WUXButton*>(e)) continue;
    // The buttons follow the bottom edge but do not rise above y = 354, where they would cover the
    // plot.
    e->Move(x, std::max(kPlotSize + kSpacing, height - buttonRow + 4));
    x += 110;
  }
}

void JTClassifyScatter::UpdateClasses(int refresh) {
  if (!plot || !classTable) return;
  XOMArray highlighted;
  classTable->GetSelectedClasses(&highlighted);
  // The mask values are rebuilt from the highlighted classes, so the full list set up by
  // BuildControls lasts until the first call.
  maskValues.clear();
  for (int i = 0; i < highlighted.GetCount(); ++i)
    if (auto* c = static_cast<TYRNClassInfo*>(highlighted[i])) maskValues.push_back(c->GetValue());
  highlighted.Empty();
  int channel = session ? session->GetTrainingChannel() : 0;
  // The training channel is preferred; the result channel steps in when there is none.
  if (channel == 0 && session) channel = session->GetResultChannel();
  plot->SetMask(ImageLayer(session, channel), maskValues.data(), static_cast<int>(maskValues.size()));
  if (refresh) {
    plot->SetMaskOn(1);
    plot->RefreshPlot();
  }
}

void JTClassifyScatter::SampleModeChanged() {
  if (!plot || !sampleRadio) return;
  if (sampleRadio->GetSelection() == 0) {
    // The mask is switched off and its layer released, so the next plot counts the whole file.
    plot->SetMaskOn(0);
    plot->SetMask(nullptr, nullptr, 0);
    plot->RefreshPlot();
  } else {
    plot->SetMaskOn(1);
    UpdateClasses(1);
  }
}

void JTClassifyScatter::ClassSelectionChanged() {
  // Selecting classes changes the plot just while the sample is limited to them. If nothing is
  // selected, the previous sample stays.
  if (!plot || !classTable || !plot->GetMaskOn()) return;
  if (!classTable->GetFirstSelectedClass()) return;
  UpdateClasses(1);
  // UpdateClasses has read the whole current selection, so select events still queued for the
  // table would just repeat the work.
  DestroyMatchingEvents(EvAny, WUXSelectEvent::Code, classTable, nullptr, EventCB, this);
}

void JTClassifyScatter::UpdateTitles() {
  if (!plot) return;
  int count = 0;
  // The call is made for the count alone, so the array is deleted at once; deleting null is
  // harmless. A count above zero also proves that the session exists, which the branch below
  // relies on.
  delete[](session ? session->GetInputChannels(&count) : nullptr);
  if (count > 0 && xChannel > 0 && yChannel > 0) {
    const char* name = session->GetFile() ? fp2filename(session->GetFile()) : nullptr;
    title = MkName("%s: Channel %d versus Channel %d", name ? name : "", xChannel, yChannel);
    plot->SetXAxisTitle(MkName("Channel %d", xChannel));
    plot->SetYAxisTitle(MkName("Channel %d", yChannel));
  } else {
    title = "N/A";
    plot->SetXAxisTitle("N/A");
    plot->SetYAxisTitle("N/A");
  }
  plot->SetText(title.c_str(), 0);
  plot->SetLegendTitle("Scale");
}

void JTClassifyScatter::ChannelsChanged() {
  if (!xMenu || !yMenu) return;
  const char* x = xMenu->GetText();
  const char* y = yMenu->GetText();
  // A missing text or one without a number gives channel 0, which means no layer and "N/A" titles.
  SetChannels(x ? std::atoi(x) : 0, y ? std::atoi(y) : 0);
  if (plot) plot->RefreshPlot();
}

void JTClassifyScatter::ToggleControls() {
  if (!window || !controlArea) return;
  controlsHidden = !controlsHidden;
  controlArea->SetVisible(!controlsHidden);
  classTable->SetVisible(!controlsHidden);
  // Resize takes the outer size, while the stored sizes are client sizes, so the frame is measured
  // and added.
  const int frameX = window->GetXSize() - window->GetClientXSize();
  const int frameY = window->GetYSize() - window->GetClientYSize();
  if (controlsHidden) {
    minimumWidth = hiddenWidth;
    minimumHeight = hiddenHeight;
    // The hidden form is as wide as the plot and 40 higher, which leaves room for the buttons: at
    // a client height of 390 Layout puts them at y = 362.
    window->Resize(kPlotSize + frameX, kPlotSize + 40 + frameY);
    hideButton->SetText(NLSLookup("@ShowControls:Show Controls"), 0);
  } else {
    minimumWidth = shownWidth;
    minimumHeight = shownHeight;
    window->Resize(shownWidth + frameX, shownHeight + frameY);
    hideButton->SetText(NLSLookup("@HideControls:Hide Controls"), 0);
  }
  Layout();
}

void JTClassifyScatter::OpenGraphControls() {
  if (plot) plot->OpenGraphControls(0);
}

void JTClassifyScatter::Close() {
  // Closing causes events of its own, such as the popdown. The flag keeps them from starting a
  // second pass, and the destructor uses it to skip the detaching.
  if (closing) return;
  closing = 1;
  if (gMainScatter == this) gMainScatter = nullptr;
  RemoveCallback(-1, EventCB, EvAny, nullptr, this);
  if (session) session->RemoveCallback(-1, EventCB, EvAny, nullptr, this);
  if (classList) {
    classList->RemoveCallback(-1, EventCB, EvAny, nullptr, this);
    for (int i = 0; i < classList->GetClassCount(); ++i) {
      TYRNClassInfo* c = classList->GetClass(i);
      if (TYRNSigObject* sig = c ? c->GetSigObject() : nullptr) {
        // The signature objects record per window whether their mean and ellipse are plotted, so
        // the marks are cleared while the window pointer is still valid.
        sig->PlotEllipse(0, window);
        sig->PlotMean(0, window);
      }
    }
  }
  if (WUXWindow* former = window) {
    if (classTable) classTable->SetClassList(nullptr);
    window = nullptr;
    plot = nullptr;
    classTable = nullptr;
    ForgetCallbacks(former, this);
    former->Popdown();
    former->Destroy();
  }
  // The object is gone after this call, so nothing may follow it here, and callers must not touch
  // the scatter again.
  DestroyNow();
}

void JTClassifyScatter::DrawGraph() {
  // The density image itself is drawn by the plot's own handler of the
  // same event, which runs first.
  if (!plot || !classList || !window) return;
  crossesDrawn = ellipsesDrawn = 0;
  int staleNow = 0, request = 0;
  for (int i = 0; i < classList->GetClassCount(); ++i) {
    TYRNClassInfo* c = classList->GetClass(i);
    TYRNSigObject* sig = c ? c->GetSigObject() : nullptr;
    if (!sig) continue;
    // The marks are kept per window, so several scatter plots of one session can show different
    // classes.
    const int mean = sig->IsMeanPlottedIn(window), ellipse = sig->IsEllipsePlottedIn(window);
    if (!mean && !ellipse) continue;
    // An outdated signature is still drawn from its last record, but the plot is marked as stale.
    // A new sync is requested just if none is pending for that signature.
    if (!sig->IsValid()) {
      staleNow = 1;
      if (!sig->IsPending()) request = 1;
    }
    const SigRecord* record = sig->GetSignature();
    if (!record) continue;
    const int x = PositionOf(record, xChannel), y = PositionOf(record, yChannel);
    // A signature that was built without one of the two plotted channels has no position on this
    // plot.
    if (x < 0 || y < 0) continue;
    const XOMColor colour = c->GetColor();
    if (mean) {
      plot->DrawCross(record->Mean[x], record->Mean[y], &colour, 7);
      ++crossesDrawn;
    }
    if (ellipse) {
      std::vector<double> points(2 * kEllipsePoints);
      GenerateSigEllipse(record, x, y, kEllipsePoints, points.data());
      plot->DrawLineArray(points.data(), kEllipsePoints, &colour);
      // Joins the first and last points, so the outline is closed even if rounding keeps them
      // apart.
      plot->DrawLine(points[0], points[1], points[2 * kEllipsePoints - 2], points[2 * kEllipsePoints - 1], &colour, 0);
      ++ellipsesDrawn;
    }
  }
  // Highlighted classes define the sample while the mask is on, so an outdated one makes the plot
  // stale even if its mean and ellipse are not plotted.
  if (!staleNow && plot->GetMaskOn() && classTable) {
    XOMArray highlighted;
    classTable->GetSelectedClasses(&highlighted);
    for (int i = 0; i < highlighted.GetCount(); ++i) {
      auto* c = static_cast<TYRNClassInfo*>(highlighted[i]);
      TYRNSigObject* sig = c ? c->GetSigObject() : nullptr;
      if (sig && !sig->IsValid()) {
        staleNow = 1;
        if (!sig->IsPending()) request = 1;
        break;
      }
    }
    highlighted.Empty();
  }
  stale = staleNow;
  if (staleNow) {
    if (WUXDrawContext* context = plot->GetDrawContext()) {
      const XOMRect r = plot->GetPlotRect();
      const XOMColor red(255, 0, 0);
      // A thick red frame just outside the plot area marks the stale state; the line width goes
      // back to 1 for later drawing.
      context->Change(wuxDrawColor, &red, wuxLineWidth, 4, wuxEnd);
      context->DrawRectangle(r.x - 1, r.y - 1, r.width + 2, r.height + 2);
      context->Change(wuxLineWidth, 1, wuxEnd);
    }
  }
  // Sent once after the loops, however many classes are outdated.
  if (request && session) session->SendEvent(new WSessionSyncRequestEvent(session));
}

void JTClassifyScatter::EventCB(XOMEvent* event) {
  JTClassifyScatter* self = Of(event);
  if (self->closing) return;
  const int code = event->GetCode();
  XOMEvObject* source = event->GetSource();
  if (code == WObjectDestroyEvent::Code || code == WUXCloseRequestEvent::Code || code == WUXPopdownEvent::Code) {
    // A session that is being destroyed must not be called again, so the pointer is cleared before
    // Close, which then leaves out its RemoveCallback.
    if (code == WObjectDestroyEvent::Code && source == self->session) self->session = nullptr;
    self->Close();
    return;
  }
  if (code == WUXGeometryEvent::Code) {
    self->Layout();
    return;
  }
  if (code == WSessionSyncEvent::Code) {
    if (self->classList) self->classList->RequestSignatures();
    // New signatures can go with changed class pixels, so a masked plot is sampled again; an
    // unmasked one needs just its overlay redrawn.
    if (self->plot && self->plot->GetMaskOn())
      self->UpdateClasses(1);
    else if (self->plot)
      self->plot->Refresh(0);
    return;
  }
  if (code == WColorChangeEvent::Code || code == WSigObjectChangeEvent::Code || code == WSigInvalidEvent::Code) {
    // One redraw covers all changes so far, so further queued events of the same kind are
    // discarded.
    DestroyMatchingEvents(EvAny, code, nullptr, nullptr, EventCB, self);
    if (self->plot) self->plot->Refresh(0);
    return;
  }
  if (code != WUXSelectEvent::Code) return;
  if (source == self->xMenu || source == self->yMenu) {
    self->ChannelsChanged();
  } else if (source == self->colourRadio) {
    // A new colour table leaves the sample as it is, so Refresh is enough and RefreshPlot is not
    // needed.
    self->plot->SetColorTable(self->colourRadio->GetSelection() == 0 ? YXTScatterPlotJT::GreyTable()
                                                                     : YXTScatterPlotJT::PseudoColourTable());
    self->plot->Refresh(0);
  } else if (source == self->sampleRadio) {
    self->SampleModeChanged();
  } else if (source == self->classTable) {
    self->ClassSelectionChanged();
  }
}

void JTClassifyScatter::ButtonCB(XOMEvent* event) {
  JTClassifyScatter* self = Of(event);
  if (self->closing) return;
  auto* source = dynamic_cast<WUXElement*>(event->GetSource());
  const std::string name = source && source->GetName() ? source->GetName() : "";
  if (name == "CloseB") {
    // Close destroys the scatter object, so this branch ends without using it again.
    self->Close();
  } else if (name == "HideControlsB") {
    self->ToggleControls();
  } else if (name == "ShowAllB") {
    if (self->plot) self->plot->ViewAll();
  } else if (name == "GraphControlsB") {
    self->OpenGraphControls();
  } else if (name == "HelpB") {
    ::DebugOver(2, "help topic %s\n", "Vezide_Rozezi|Class_Analysis|Scatter_Plot_Panel");
  }
}

void JTClassifyScatter::DrawGraphCB(XOMEvent* event) {
  JTClassifyScatter* self = Of(event);
  if (self->closing) return;
  self->DrawGraph();
}
