// The classification window's building and events, the supervised and unsupervised choices with their
// parameter tables, the bitmap mask, and the runs that classify into the result channel.
#include "cv/classification/classifypanel.h"

#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/core/segments.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/common/sigrecord.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/raster/clustering.h"
#include "base/raster/sigclassify.h"
#include "base/raster/siggenerate.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/dispatcher.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/metalayer.h"
#include "cv/classification/session.h"
#include "cv/classification/sessionevents.h"
#include "cv/classification/sigcalc.h"
#include "cv/mapmodel/maprasterlayer.h"
#include "gearkit/wuevents.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/monitor.h"
#include "wux/win/winmain.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxthelp.h"
#include "wux/yxt/yxtresources.h"
#include "wux/yxt/yxttable.h"

namespace {

// Runs an image classification from a window and writes the classes into the session's result
// channel. One panel is current at a time; a popup event refreshes it from the session with fresh
// options and parameter records, which the controls and the run then fill in. Classify takes one
// of two paths: copies of the classes' own signatures, or signatures made by a clustering
// generator. Both end in the same classifier, followed by the channel description, the history
// entry and the outputs that are ticked. The mask state is shared by the whole process, so runs
// must not overlap.
TYRNClassifyPanel* gPanel = nullptr;

// The items, the keys and the titles below share one order. A position in it stands for the
// algorithm throughout the panel, so an insertion must be made in all three.
const char kSupervisedItems[] =
    "@@Parallelepiped|@MinimumDistance:Minimum Distance|@MaximumLikelihood:Maximum Likelihood";
const char* const kSupervisedKeys[] = {"@@Parallelepiped", "@MinimumDistance:Minimum Distance",
                                       "@MaximumLikelihood:Maximum Likelihood"};
const char kUnsupervisedItems[] = "@Alg-KMeans:K-Means|@Alg-FuzzyKMeans:Fuzzy K-Means|@Alg-ISOData:IsoData";
const char* const kUnsupervisedKeys[] = {"@Alg-KMeans:K-Means", "@Alg-FuzzyKMeans:Fuzzy K-Means",
                                         "@Alg-ISOData:IsoData"};
const char* const kSupervisedTitles[] = {"@Classify_ParallelepipedParams:Parallelepiped Parameters",
                                         "@Classify_MinimumDistanceParams:Minimum Distance Parameters",
                                         "@Classify_MaxLikelihoodParams:Maximum Likelihood Parameters"};
const char* const kUnsupervisedTitles[] = {"@Alg-KMeansParameters:K-Means Parameters",
                                           "@Alg-FuzzyKMeansParameters:Fuzzy K-Means Parameters",
                                           "@Alg-IsoDataParameters:IsoData Parameters"};

// The position of a radio item by its shown text, compared with the
// catalogue texts of the keys; an unknown text is the first item.
int ItemIndex(const char* text, const char* const* keys) {
  // Both key arrays hold three entries, which this loop takes for granted. The comparison ignores
  // case and uses the translated text, because that is what the radio manager returns.
  for (int i = 0; i < 3; ++i)
    if (text && strcasecmp(text, NLSLookup(keys[i])) == 0) return i;
  return 0;
}

// One row of a parameter table: an integer, a real or the shared
// background text.
enum Kind { kInteger, kReal, kText };
// Pointers to members let one loop show and read any parameter. A kInteger row sets the first
// pointer, a kReal row the second, and a kText row neither, so the kind must be tested before
// either is used.
struct KMeansRow {
  const char* label;
  Kind kind;
  int32_t KMeansParms::*integer;
  double KMeansParms::*real;
};
// Serves both K-Means and Fuzzy K-Means, which have separate records of the same type. The order
// is that of the table's rows.
const KMeansRow kKMeansRows[] = {
    {"@MaxClass:Max Class", kInteger, &KMeansParms::numClusters, nullptr},
    {"@MaxIteration:Max Iteration", kInteger, &KMeansParms::maxIterations, nullptr},
    {"@MinThreshold:Min Threshold", kReal, nullptr, &KMeansParms::moveThreshold},
    {"@MaxSampleSize:Max Sample Size", kInteger, &KMeansParms::sampleSize, nullptr},
    {"@@Background", kText, nullptr, nullptr},
};
struct IsoDataRow {
  const char* label;
  Kind kind;
  int32_t IsoDataParms::*integer;
  double IsoDataParms::*real;
};
// The type of each member must agree with the row's kind, since reading and formatting go by the
// kind alone.
const IsoDataRow kIsoDataRows[] = {
    {"@TableIsoData-MinCluster:Min Clusters", kInteger, &IsoDataParms::minClusters, nullptr},
    {"@TableIsoData-MaxClusters:Max Clusters", kInteger, &IsoDataParms::maxClusters, nullptr},
    {"@TableIsoData-DesiredClusters:Desired Clusters", kInteger, &IsoDataParms::numClusters, nullptr},
    {"@TableIsoData-MaxIterations:Max Iterations", kInteger, &IsoDataParms::maxIterations, nullptr},
    {"@MovementThreshold:Movement Threshold", kReal, nullptr, &IsoDataParms::moveThreshold},
    {"@MinThreshold:Min Threshold", kInteger, &IsoDataParms::minSamples, nullptr},
    {"@StandardDeviation:Standard Deviation", kReal, nullptr, &IsoDataParms::stdDevThreshold},
    {"@TableIsoData-LumpingThreshold:Lumping Threshold", kReal, nullptr, &IsoDataParms::lumpDistance},
    {"@TableIsoData-MaxLumpPairs:Max Lump Pairs", kInteger, &IsoDataParms::maxPairs, nullptr},
    {"@@Background", kText, nullptr, nullptr},
};
// The row counts must match the two arrays above; they size the table and bound each loop over the
// rows.
enum { kKMeansRowCount = 5, kIsoDataRowCount = 10, kBackgroundLimit = 31 };

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  va_list args, again;
  va_start(args, format);
  // The first vsnprintf uses up its argument list, so the second pass needs a copy of its own.
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  // A formatting error gives a negative length and so an empty string.
  std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(&out[0], out.size() + 1, format, again);
  va_end(again);
  return out;
}

// The number at the start of a text, 0 when there is none.
int LeadingInteger(const char* text) { return text ? static_cast<int>(std::strtol(text, nullptr, 10)) : 0; }
double LeadingReal(const char* text) { return text ? std::strtod(text, nullptr) : 0.0; }

// What the mask test reads: one run at a time uses it.
struct MaskState {
  FILE* fp = nullptr;
  int segment = 0;
  int width = 0;
  // 1 accepts the pixels set in the bitmap, 0 those that are not set.
  int inside = 1;
  // The line now held in bits; -1 matches no real line and so forces the first read.
  int line = -1;
  // One line of the bitmap at one bit a pixel, the highest bit of a byte being the leftmost pixel.
  std::vector<uint8_t> bits;
};
MaskState gMask;

int ClassifyMaskTest(int column, int line, void*) {
  // Reads the bitmap once per line and answers the other columns from the buffer, which is cheap
  // as long as the caller goes through the image line by line.
  if (line != gMask.line) {
    // Cleared first, so a read that fills nothing leaves the line unset and not filled with the
    // former line's bits.
    std::fill(gMask.bits.begin(), gMask.bits.end(), 0);
    GDBBitmapIO(gMask.fp, 0, gMask.segment, 0, line, gMask.width, 1, gMask.bits.data(), gMask.width, 1);
    gMask.line = line;
  }
  // A column beyond the bitmap counts as an unset pixel: refused for the inside, accepted for the
  // outside.
  if (column < 0 || column >= gMask.width) return !gMask.inside;
  // Column 10 is in byte 1, shifted right by 7 - 2 = 5.
  const int set = (gMask.bits[static_cast<size_t>(column) / 8] >> (7 - column % 8)) & 1;
  return set ? gMask.inside : !gMask.inside;
}

int DummyProgress(double, const char*, void*) { return 1; }

void IgnoreWarning(const char*) {}
// The handler receives nothing but the text, so the panel has to be reached through the global
// pointer.
void PanelWarning(const char* text) {
  if (gPanel) gPanel->AddWarning(text);
}

// The warning handler of the signature calculation for the life of a
// scope.
class WarningScope {
 public:
  // The setter returns the handler it replaces. The destructor puts that one back on every way out
  // of the scope, so scopes can be nested.
  explicit WarningScope(IMPReportHandler handler) : former(TYRNSetClassWarningHandler(handler)) {}
  ~WarningScope() { TYRNSetClassWarningHandler(former); }
  WarningScope(const WarningScope&) = delete;
  WarningScope& operator=(const WarningScope&) = delete;

 private:
  IMPReportHandler former;
};

// The toolkit's own pending events (the insensitive buttons drawn), not
// the dispatcher's queue.
void DrainToolkitEvents() {
  while (WUXProcessEvent()) {
  }
}

// Each record goes back through SigFree and the array through free, so it suits arrays allocated
// with malloc. It must not be given the supervised run's array, which is the storage of a vector.
// Clearing both fields makes a second call do nothing.
void FreeSignatureArray(SigClassifyOptions* o) {
  if (!o || !o->signatures) return;
  for (int i = 0; i < o->signatureCount; ++i) SigFree(o->signatures[i]);
  std::free(o->signatures);
  o->signatures = nullptr;
  o->signatureCount = 0;
}

}  // namespace

// ---------------------------------------------------------------- opener

TYRNClassifyPanel* TYRNClassifyPanel::GetCurrent() { return gPanel; }

TYRNClassifyPanel* TYRNClassifyPanel::Open(TYRNSession* session, TYRNObject* metaLayer) {
  if (!session) return nullptr;
  // A panel is bound to its session and meta layer for life, so another pair needs a new panel.
  if (gPanel && (gPanel->session != session || gPanel->metaLayer != metaLayer)) {
    TYRNClassifyPanel* former = gPanel;
    // Cleared before the former panel is destroyed, so nothing that runs during its destruction
    // finds it as the current one.
    gPanel = nullptr;
    former->DestroyNow();
  }
  if (!gPanel) gPanel = new TYRNClassifyPanel(session, metaLayer);
  // The event handler does the real opening: it reads the session afresh before showing the
  // window, on a first opening and on a repeated one alike.
  gPanel->SendEvent(new WPopupEvent(gPanel));
  return gPanel;
}

TYRNClassifyPanel* TYRNOpenClassifyPanel(TYRNSession* session, TYRNObject* metaLayer) {
  return TYRNClassifyPanel::Open(session, metaLayer);
}

// ---------------------------------------------------------------- building

TYRNClassifyPanel::TYRNClassifyPanel(TYRNSession* s, TYRNObject* meta)
    : TYRNObject(meta, "ClassifyPanel"), session(s), metaLayer(meta) {
  mcRegisterTYRNClass("TYRNClassifyPanel", "TYRNObject", nullptr);
  // The meta layer's child for its commands to find, never part of a
  // saved project.
  SetSerializable(0);
  if (!gPanel) gPanel = this;
  // The two destroy callbacks clear the pointers, so the destructor and the handlers do not reach
  // into an object that is gone.
  if (metaLayer) metaLayer->AddCallback(WObjectDestroyEvent::Code, MetaLayerGoneCB, EvImmediate, nullptr, this);
  supervised = session ? session->IsSupervised() : 1;
  helpTopic = supervised ? "Vezide_Rozezi|Classify_Panel" : "Vezide_Rozezi|Classify_Panel_Unsupervised";
  if (session) session->AddCallback(WObjectDestroyEvent::Code, SessionGoneCB, EvImmediate, nullptr, this);
  Build();
  for (int code : {static_cast<int>(WPopdownEvent::Code), static_cast<int>(WPopupEvent::Code),
                   static_cast<int>(WUXPopupEvent::Code)})
    AddCallback(code, EventCB, EvImmediate, nullptr, this);
}

TYRNClassifyPanel::~TYRNClassifyPanel() {
  // Open may have cleared the pointer already, so it is touched only while it still names this
  // panel.
  if (gPanel == this) gPanel = nullptr;
  // Null here if the session was destroyed first, see SessionGoneCB; otherwise the session must
  // forget this panel.
  if (session) session->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  if (metaLayer) metaLayer->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  WatchMaskLayer(nullptr);
  FreeRecords();
  ClearWarnings();
  if (window) {
    window->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
    if (window->IsShowing()) window->Popdown();
    window->RequestDeferredDelete();
  }
}

WUXElement* TYRNClassifyPanel::Keep(WUXElement* element) {
  // Files the control under its name for GetControl. Names must be unique within the window, as a
  // later control of the same name takes the former's place. The element is returned so that calls
  // can be wrapped around its creation.
  if (element && element->GetName()) controls[element->GetName()] = element;
  return element;
}

WUXElement* TYRNClassifyPanel::GetControl(const char* name) const {
  // A null name is accepted and finds nothing, which SelectSupervised relies on for the algorithm
  // without a check box.
  auto at = name ? controls.find(name) : controls.end();
  return at == controls.end() ? nullptr : at->second;
}

void TYRNClassifyPanel::Build() {
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  if (!display) return;
  window = new WUXWindow(display, "ClassifyW", wuxTitle, "@@Classify", wuxEnd);
  Keep(window);
  // Controls share one handler, which tells them apart by name, so a control renamed here must be
  // renamed there too.
  auto listen = [this](WUXElement* element, int code) {
    element->AddCallback(code, ControlCB, EvImmediate, nullptr, this);
  };
  WUXResList actions;
  for (const auto& b : {std::make_pair("ClassifyB", "@@Classify"), std::make_pair("CancelB", "@@Cancel"),
                        std::make_pair("HelpB", "@@Help")}) {
    auto* button = new WUXButton(window, b.first, wuxText, b.second, wuxEnd);
    listen(Keep(button), WUXSelectEvent::Code);
    actions.AddPtr(wuxElement, button);
  }
  auto* main = static_cast<WUXArea*>(Keep(new WUXArea(window, "MainA", wuxTitle, "@@Supervised", wuxEnd)));
  auto* algorithm = static_cast<WUXArea*>(Keep(new WUXArea(main, "AlgorithmA", wuxTitle, "@@Algorithm", wuxEnd)));
  auto* supervisedRM =
      Keep(new WUXRadioManager(algorithm, "AlgSupervisedRM", wuxTokenString, kSupervisedItems, wuxEnd));
  listen(supervisedRM, WUXSelectEvent::Code);
  listen(supervisedRM, WUXValueChangedEvent::Code);
  auto* unsupervisedRM =
      Keep(new WUXRadioManager(algorithm, "AlgUnsupervisedRM", wuxTokenString, kUnsupervisedItems, wuxEnd));
  listen(unsupervisedRM, WUXSelectEvent::Code);
  listen(unsupervisedRM, WUXValueChangedEvent::Code);
  auto* params = static_cast<WUXArea*>(Keep(new WUXArea(main, "ParamsA", wuxTitle, kSupervisedTitles[0], wuxEnd)));
  Keep(new WUXCheckBox(params, "WithMaxCheckBox", wuxText,
                       "@Classify_WithMaxLikelihood:With Maximum Likelihood as tie breaker", wuxEnd));
  Keep(new WUXCheckBox(params, "WithNullCheckBox", wuxText, "@Classify_WithNULLclass:With NULL class", wuxEnd));
  // One value column beside the row headings. The size is a start value; SelectUnsupervised
  // changes it to suit the algorithm.
  auto* table = new YXTTable(params, "TableParamsTBL", YXTResColumns, 1, YXTResRows, kKMeansRowCount);
  Keep(table);
  table->SetContainerMode(1);
  table->ShowHeadings(1, 1);
  listen(table, YXTCellChangeEvent::Code);
  auto* optionsArea = static_cast<WUXArea*>(
      Keep(new WUXArea(main, "OptionsA", wuxTitle, "@Classify_Options:Classification Options", wuxEnd)));
  auto* report = static_cast<WUXCheckBox*>(
      Keep(new WUXCheckBox(optionsArea, "ShowReportCheckBox", wuxText, "@ClassOpt-ShowReport:Show Report", wuxEnd)));
  // The report is the one output that is ticked from the start.
  report->SetPressed(1, 0);
  auto* save = Keep(new WUXCheckBox(optionsArea, "SaveSignaturesCheckBox", wuxText,
                                    "@ClassOpt-SaveSignatures:Save Signatures", wuxEnd));
  auto* pct = Keep(new WUXCheckBox(optionsArea, "CreatePCTCB", wuxText, "@ClassOpt-CreatePCT:Create PCT", wuxEnd));
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, report, wuxElement, save, wuxElement, pct, wuxEnd);
  auto* bitmapLabel = Keep(
      new WUXLabel(optionsArea, "UseBitmapLabel", wuxText, "@ClassOpt-UseBitmapAsMask:Use Bitmap As Mask", wuxEnd));
  auto* bitmapMenu = Keep(new WUXOptionMenu(optionsArea, "BitmapMenu", wuxTokenString, "@@None", wuxEnd));
  listen(bitmapMenu, WUXSelectEvent::Code);
  listen(bitmapMenu, WUXValueChangedEvent::Code);
  auto* regionLabel =
      Keep(new WUXLabel(optionsArea, "InOutLabel", wuxText, "@ClassOpt-ClassifyRegion:Classify Region", wuxEnd));
  auto* regionMenu = Keep(new WUXOptionMenu(optionsArea, "InOutMenu", wuxTokenString,
                                            "@Region-In:Inside Bitmap|@Region-Out:Outside Bitmap", wuxEnd));
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, bitmapLabel, wuxElement, bitmapMenu, wuxElement, regionLabel,
                 wuxElement, regionMenu, wuxEnd);
  // The region has no meaning without a bitmap, so both stay disabled until one is chosen, see
  // UpdateRegionControls.
  regionLabel->SetSensitive(0);
  regionMenu->SetSensitive(0);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, supervisedRM, wuxElement, unsupervisedRM, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, GetControl("WithMaxCheckBox"), wuxElement,
                 GetControl("WithNullCheckBox"), wuxElement, table, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, algorithm, wuxElement, params, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, algorithm, wuxElement, optionsArea, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, actions);
  WUXArrangeGrid(WUXOVertical, 1, 0, 0, wuxElement, main, wuxEnd);
  window->AddCallback(WUXCloseRequestEvent::Code, ControlCB, EvImmediate, nullptr, this);
  window->AddCallback(WUXGeometryEvent::Code, ControlCB, EvImmediate, nullptr, this);

  // The algorithm the session last ran: 1 minimum distance, 3 and 4
  // maximum likelihood, anything else parallelepiped.
  const int stored = session ? session->GetAlgorithm() : 0;
  const int item = stored == kMinimumDistance ? 1 : (stored == kMaxLikelihoodNull || stored == kMaxLikelihood) ? 2 : 0;
  supervisedRM->SetSelection(item, 0, 0);
  // Set by hand as well, so the check boxes and the title agree with the selection from the start.
  SelectSupervised(NLSLookup(kSupervisedKeys[item]));
  // The size as built is the smallest that Layout will accept.
  minimumWidth = window->GetXSize();
  minimumHeight = window->GetYSize();
}

// ---------------------------------------------------------------- events

void TYRNClassifyPanel::EventCB(XOMEvent* event) {
  auto* self = static_cast<TYRNClassifyPanel*>(event->GetUserData());
  const int code = event->GetCode();
  if (code == WPopupEvent::Code || code == WUXPopupEvent::Code) {
    // The session is read before the window appears, so the controls show its present state. This
    // also replaces the options and parameters of an earlier opening.
    self->InitSession();
    self->Layout();
    if (self->window) self->window->Popup(0, static_cast<const WUXArray*>(nullptr));
    if (self->session) self->session->SendEvent(new WMSClassifyPanelUp(self));
  } else if (code == WPopdownEvent::Code) {
    if (self->window && self->window->IsShowing()) self->window->Popdown();
  } else if (code == WSessionModifiedEvent::Code) {
    // A run writes the session itself; it is not a change to follow.
    if (self->running) return;
    self->InitSession();
    self->Layout();
  }
}

void TYRNClassifyPanel::MetaLayerGoneCB(XOMEvent* event) {
  auto* self = static_cast<TYRNClassifyPanel*>(event->GetUserData());
  // Its member layers, the mask among them, go with it.
  self->metaLayer = nullptr;
}

void TYRNClassifyPanel::SessionGoneCB(XOMEvent* event) {
  auto* self = static_cast<TYRNClassifyPanel*>(event->GetUserData());
  // The methods that need the session test this pointer, so the panel can stay behind, hidden,
  // until it is destroyed.
  self->session = nullptr;
  if (self->window && self->window->IsShowing()) self->window->Popdown();
}

void TYRNClassifyPanel::ControlCB(XOMEvent* event) {
  auto* self = static_cast<TYRNClassifyPanel*>(event->GetUserData());
  auto* element = static_cast<WUXElement*>(event->GetSource());
  const int code = event->GetCode();
  if (element == self->window) {
    // Closing hides the window and keeps the panel, which the next Open can show again.
    if (code == WUXCloseRequestEvent::Code) self->Popdown();
    if (code == WUXGeometryEvent::Code) self->Layout();
    return;
  }
  const char* name = element && element->GetName() ? element->GetName() : "";
  if (!std::strcmp(name, "ClassifyB")) {
    self->Classify();
  } else if (!std::strcmp(name, "CancelB")) {
    self->Cancel();
  } else if (!std::strcmp(name, "HelpB")) {
    YXTShowHelp(self->helpTopic.c_str());
  } else if (!std::strcmp(name, "AlgSupervisedRM")) {
    self->SelectSupervised(element->GetText());
  } else if (!std::strcmp(name, "AlgUnsupervisedRM")) {
    self->SelectUnsupervised(element->GetText());
    self->SendEvent(new WResizeEvent(self));
  } else if (!std::strcmp(name, "BitmapMenu")) {
    self->BitmapMenuChanged();
  } else if (!std::strcmp(name, "TableParamsTBL") && code == YXTCellChangeEvent::Code) {
    const XOMRect& r = static_cast<YXTCellChangeEvent*>(event)->rect;
    // A change with no height still counts as one row: y = 3 with height 0 reads row 3. Rows
    // outside the table, the heading row -1 among them, are turned away by ReadParameterRow.
    for (int row = r.y; row < r.y + (r.height > 0 ? r.height : 1); ++row) self->ReadParameterRow(row);
  }
}

void TYRNClassifyPanel::AddWarning(const char* text) {
  // The list may get a new head when a text is added, so the result has to be stored.
  if (text) warnings = AddStringToList(warnings, text);
}

void TYRNClassifyPanel::ClearWarnings() {
  DestroyStringList(warnings);
  warnings = nullptr;
}

// Sends an event rather than hiding the window here; EventCB does that when it handles the event.
void TYRNClassifyPanel::Popdown() { SendEvent(new WPopdownEvent(this)); }

void TYRNClassifyPanel::Cancel() {
  // Leaves the panel without options, which Classify makes good by calling InitSession.
  FreeRecords();
  Popdown();
}

void TYRNClassifyPanel::SetButtonsSensitive(int on) {
  for (const char* name : {"ClassifyB", "CancelB"})
    if (WUXElement* b = GetControl(name)) b->SetSensitive(on);
}

void TYRNClassifyPanel::FreeRecords() {
  if (options) {
    delete[] options->channels;
    // The output window is the same object, see PrepareOptions, so it is deleted once.
    delete options->inputWindow;
    // Unsupervised signatures were made by a generator and belong to the options. Those of a
    // supervised run belong to the run itself and must not be freed here.
    FreeSignatureArray(supervised ? nullptr : options);
    delete options;
    options = nullptr;
  }
  delete kmeans;
  delete fuzzy;
  delete isodata;
  kmeans = fuzzy = nullptr;
  isodata = nullptr;
}

// ---------------------------------------------------------------- session

void TYRNClassifyPanel::InitSession() {
  if (!session) return;
  supervised = session->IsSupervised();
  Debug("\nInitializing session %s\n", supervised ? "Supervised" : "Unsupervised");
  // Removed before it is added, so repeated openings leave a single registration and a change is
  // handled once.
  session->RemoveCallback(WSessionModifiedEvent::Code, EventCB, EvAny, nullptr, this);
  session->AddCallback(WSessionModifiedEvent::Code, EventCB, EvLow, nullptr, this);
  SetButtonsSensitive(1);
  background.clear();
  FreeRecords();
  options = new SigClassifyOptions();
  std::memset(static_cast<void*>(options), 0, sizeof *options);
  WUXElement* supervisedRM = GetControl("AlgSupervisedRM");
  WUXElement* unsupervisedRM = GetControl("AlgUnsupervisedRM");
  WUXElement* main = GetControl("MainA");
  if (supervised) {
    if (unsupervisedRM) unsupervisedRM->SetSensitive(0), unsupervisedRM->SetVisible(0);
    if (supervisedRM) supervisedRM->SetSensitive(1), supervisedRM->SetVisible(1);
    if (main) main->SetText("@@Supervised", 0);
    // Keeps the algorithm that is selected now, whereas the unsupervised branch goes back to the
    // first one with fresh parameters.
    SelectSupervised(supervisedRM ? supervisedRM->GetText() : nullptr);
  } else {
    if (supervisedRM) supervisedRM->SetSensitive(0), supervisedRM->SetVisible(0);
    if (unsupervisedRM) unsupervisedRM->SetSensitive(1), unsupervisedRM->SetVisible(1);
    if (main) main->SetText("@@Unsupervised", 0);
    // Two records, so values typed for K-Means and for Fuzzy K-Means do not overwrite each other
    // when the user switches.
    kmeans = InitKMeansParms(new KMeansParms());
    fuzzy = InitKMeansParms(new KMeansParms());
    isodata = new IsoDataParms();
    InitIsoDataParms(isodata);
    InitSigClassifyOptions(options);
    // Has to follow the creation of the records, because it fills the table from them.
    SelectUnsupervised(NLSLookup(kUnsupervisedKeys[0]));
  }
  if (auto* menu = static_cast<WUXOptionMenu*>(GetControl("BitmapMenu"))) {
    StringList items = AddStringToList(nullptr, "@@None");
    if (FILE* fp = session->GetFile())
      for (int seg = GDBSegNext(fp, GDB_SEG_BITMAP, 0); seg > 0; seg = GDBSegNext(fp, GDB_SEG_BITMAP, seg)) {
        char description[GDB_DESCRIPTION_SIZE + 1] = "";
        GDBSegDescIO(fp, 0, GDB_SEG_BITMAP, seg, description);
        // Each item starts with its segment number, as in "3:Lakes". LeadingInteger reads the 3
        // back later, and gives 0 for the item that stands for no bitmap.
        items = AddStringToList(items, Format("%d:%s", seg, description).c_str());
      }
    menu->SetList(0, wuxStringList, items, wuxEnd);
    DestroyStringList(items);
    // The new list need not hold the segment chosen before, so the selection starts again at no
    // bitmap.
    menu->SetSelection(0, 0, 0);
    UpdateRegionControls();
  }
}

void TYRNClassifyPanel::SelectSupervised(const char* itemText) {
  const int item = ItemIndex(itemText, kSupervisedKeys);
  // Hides all three first and then brings back at most one, so nothing is left over from the
  // algorithm shown before.
  for (const char* name : {"WithMaxCheckBox", "WithNullCheckBox", "TableParamsTBL"})
    if (WUXElement* e = GetControl(name)) e->SetSensitive(0), e->SetVisible(0);
  // Minimum distance has no option of its own; the null name then finds no control.
  const char* box = item == 0 ? "WithMaxCheckBox" : item == 2 ? "WithNullCheckBox" : nullptr;
  if (WUXElement* e = GetControl(box)) e->SetSensitive(1), e->SetVisible(1);
  if (WUXElement* params = GetControl("ParamsA")) params->SetText(kSupervisedTitles[item], 0);
}

void TYRNClassifyPanel::SelectUnsupervised(const char* itemText) {
  // Remembered as an index, because the table, the parameter records and the run all choose by it:
  // 0 K-Means, 1 Fuzzy K-Means, 2 IsoData.
  shownAlgorithm = ItemIndex(itemText, kUnsupervisedKeys);
  for (const char* name : {"WithMaxCheckBox", "WithNullCheckBox"})
    if (WUXElement* e = GetControl(name)) e->SetSensitive(0), e->SetVisible(0);
  if (WUXElement* t = GetControl("TableParamsTBL")) t->SetSensitive(1), t->SetVisible(1);
  if (WUXElement* params = GetControl("ParamsA")) params->SetText(kUnsupervisedTitles[shownAlgorithm], 0);
  if (WUXElement* rm = GetControl("AlgUnsupervisedRM")) rm->SetSelection(shownAlgorithm, 0, 0);
  if (auto* table = static_cast<YXTTable*>(GetControl("TableParamsTBL"))) {
    const int rows = shownAlgorithm == 2 ? kIsoDataRowCount : kKMeansRowCount;
    // The table needs its new size before it is filled: 10 rows for IsoData, 5 for the other two.
    table->SetSize(1, rows);
    table->ResizeInNumberOfCells(1, rows);
  }
  FillParameterTable();
}

// ---------------------------------------------------------------- parameters

void TYRNClassifyPanel::FillParameterTable() {
  auto* table = static_cast<YXTTable*>(GetControl("TableParamsTBL"));
  // Supervised algorithms have no table, and their sessions create no parameter records to read
  // from.
  if (!table || supervised) return;
  const int rows = shownAlgorithm == 2 ? kIsoDataRowCount : kKMeansRowCount;
  KMeansParms* k = shownAlgorithm == 1 ? fuzzy : kmeans;
  int widest = 0;
  table->SetCellValues(-1, -1, wuxText, "", wuxEnd);
  table->SetCellValues(-1, -1, wuxText, "@TableHeader_Parameter:Parameter", wuxEnd);
  table->SetCellValues(0, -1, wuxText, "@@Value", wuxEnd);
  // Column -1 holds the row headings and column 0 the values. Numbers are formatted just as
  // ReadParameterRow writes them back, so a row looks the same before and after it is read.
  for (int row = 0; row < rows; ++row) {
    const char* label = shownAlgorithm == 2 ? kIsoDataRows[row].label : kKMeansRows[row].label;
    const Kind kind = shownAlgorithm == 2 ? kIsoDataRows[row].kind : kKMeansRows[row].kind;
    std::string value;
    if (kind == kText)
      value = background;
    else if (shownAlgorithm == 2 && isodata)
      value = kind == kInteger ? Format("%d", isodata->*kIsoDataRows[row].integer)
                               : Format("%f", isodata->*kIsoDataRows[row].real);
    else if (k)
      value = kind == kInteger ? Format("%d", k->*kKMeansRows[row].integer) : Format("%f", k->*kKMeansRows[row].real);
    table->SetCellValues(-1, row, wuxText, label, wuxEnd);
    table->SetCellValues(0, row, wuxText, value.c_str(), wuxEnd);
    widest = std::max(widest, static_cast<int>(std::strlen(NLSLookup(label))));
  }
  (void)widest;
  table->Draw(0);
}

// Parses the cell into the current record and writes the result back, so the table shows what will
// be used. An integer cell with "12abc" becomes 12, one with "abc" becomes 0, and a real of "0.5"
// becomes 0.500000. No range is checked here.
void TYRNClassifyPanel::ReadParameterRow(int row) {
  auto* table = static_cast<YXTTable*>(GetControl("TableParamsTBL"));
  if (!table || supervised) return;
  const int rows = shownAlgorithm == 2 ? kIsoDataRowCount : kKMeansRowCount;
  if (row < 0 || row >= rows) return;
  const char* text = static_cast<const char*>(table->GetCellValue(0, row, wuxText));
  KMeansParms* k = shownAlgorithm == 1 ? fuzzy : kmeans;
  std::string shown;
  const Kind kind = shownAlgorithm == 2 ? kIsoDataRows[row].kind : kKMeansRows[row].kind;
  if (kind == kText) {
    // Keeps the first 31 characters. The text is common to the three algorithms and is turned into
    // a number only when a run is prepared.
    background = text ? std::string(text).substr(0, kBackgroundLimit) : std::string();
    shown = background;
  } else if (shownAlgorithm == 2 && isodata) {
    if (kind == kInteger) {
      isodata->*kIsoDataRows[row].integer = LeadingInteger(text);
      shown = Format("%d", isodata->*kIsoDataRows[row].integer);
    } else {
      isodata->*kIsoDataRows[row].real = LeadingReal(text);
      shown = Format("%f", isodata->*kIsoDataRows[row].real);
    }
  } else if (k) {
    if (kind == kInteger) {
      k->*kKMeansRows[row].integer = LeadingInteger(text);
      shown = Format("%d", k->*kKMeansRows[row].integer);
    } else {
      k->*kKMeansRows[row].real = LeadingReal(text);
      shown = Format("%f", k->*kKMeansRows[row].real);
    }
  }
  table->SetCellValues(0, row, wuxText, shown.c_str(), wuxEnd);
}

// Reads the rows again just before a run, so the records hold what the cells show at that moment.
void TYRNClassifyPanel::ReadParameterTable() {
  const int rows = shownAlgorithm == 2 ? kIsoDataRowCount : kKMeansRowCount;
  for (int row = 0; row < rows; ++row) ReadParameterRow(row);
}

void TYRNClassifyPanel::UpdateRegionControls() {
  WUXElement* menu = GetControl("BitmapMenu");
  // Segment numbers start at 1, so 0 means that no bitmap is chosen.
  const int chosen = menu ? LeadingInteger(menu->GetText()) : 0;
  for (const char* name : {"InOutLabel", "InOutMenu"})
    if (WUXElement* e = GetControl(name)) e->SetSensitive(chosen >= 1);
}

void TYRNClassifyPanel::BitmapMenuChanged() {
  UpdateRegionControls();
  WUXElement* menu = GetControl("BitmapMenu");
  const int chosen = menu ? LeadingInteger(menu->GetText()) : 0;
  // The chosen bitmap is also displayed as a layer. The run itself does not depend on that layer:
  // SetupMask reads the menu again.
  if (chosen >= 1)
    ShowMaskLayer(chosen);
  else
    RemoveMaskLayer();
}

void TYRNClassifyPanel::Layout() {
  if (!window) return;
  // Only ever enlarges the window, and makes no call once it is large enough, so the geometry
  // event caused by the resize does not lead to another one.
  if (window->GetXSize() < minimumWidth || window->GetYSize() < minimumHeight)
    window->Size(wuxXSize, std::max(window->GetXSize(), minimumWidth), wuxYSize,
                 std::max(window->GetYSize(), minimumHeight), wuxEnd);
}

// Turns the radio choice and its check box into the classifier's code. The description is a string
// literal, so the pointer stays valid after the call, and the supervised run writes it to the
// channel and its history.
int TYRNClassifyPanel::GetMethod(const char** description) const {
  WUXElement* rm = GetControl("AlgSupervisedRM");
  const int item = ItemIndex(rm ? rm->GetText() : nullptr, kSupervisedKeys);
  auto pressed = [this](const char* name) {
    auto* box = static_cast<WUXCheckBox*>(GetControl(name));
    return box && box->GetPressed();
  };
  // Stands for the first item without its box ticked; the other cases replace it.
  int code = kParallelepiped;
  const char* text = "Parallelpiped Classification";
  if (item == 0 && pressed("WithMaxCheckBox")) {
    code = kParallelepipedTies;
    text = "Parallelpiped Classification with MLC Tie Resolution";
  } else if (item == 1) {
    code = kMinimumDistance;
    text = "Minimum Distance Classification";
  } else if (item == 2) {
    code = pressed("WithNullCheckBox") ? kMaxLikelihoodNull : kMaxLikelihood;
    text = code == kMaxLikelihoodNull ? "Maximum Likelihood Classification (with NULL class"
                                      : "Maximum Likelihood Classification";
  }
  if (description) *description = text;
  return code;
}

// ---------------------------------------------------------------- runs

int TYRNClassifyPanel::PrepareOptions() {
  FILE* fp = session ? session->GetFile() : nullptr;
  if (!fp || !options) return 0;
  options->inputFile = fp;
  options->outputFile = fp;
  // The options live from one run to the next, so the former channel list is released before a new
  // one is made.
  delete[] options->channels;
  int count = 0;
  int* channels = session->GetInputChannels(&count);
  // At least one element, so the pointer is valid even for a session without input channels.
  options->channels = new int32_t[count > 0 ? count : 1];
  for (int i = 0; i < count; ++i) options->channels[i] = channels[i];
  delete[] channels;
  options->channelCount = count;
  options->outputChannel = session->GetResultChannel();
  int width = 0, height = 0;
  GDBSizeInfo(fp, &width, &height, nullptr);
  // Made once and reused; each run sets it to the whole image again.
  if (!options->inputWindow) options->inputWindow = new ChannelWindow();
  *options->inputWindow = ChannelWindow{0, 0, width, height};
  // Input and output share one window object, so a change to either applies to both.
  options->outputWindow = options->inputWindow;
  WUXMonitor* monitor = TYRNSession::GetMonitor(1);
  if (monitor) {
    monitor->SetText("@Classifying_SuspensionPoints:Classifying ...", 0);
    options->progress = WUXMonitorProgress;
    options->progressData = monitor;
  } else {
    // Gives the classifier a function to call even when there is no monitor. RunUnsupervised
    // compares the progress function to learn whether the data is a monitor.
    options->progress = DummyProgress;
    options->progressData = nullptr;
  }
  SetupMask();
  const char* b = background.c_str();
  // An empty text or one that starts with N means no background value. "255" gives 255, and any
  // other text without a number gives 0, which is then a real background value.
  if (background.empty() || b[0] == 'N' || b[0] == 'n') {
    options->backgroundValue = nullptr;
  } else {
    backgroundValue = static_cast<float>(LeadingReal(b));
    // Points to a member and not to a local, because the classifier reads it after this method has
    // returned.
    options->backgroundValue = &backgroundValue;
  }
  return 1;
}

void TYRNClassifyPanel::SetupMask() {
  WUXElement* menu = GetControl("BitmapMenu");
  const int segment = menu ? LeadingInteger(menu->GetText()) : 0;
  // Cleared first, so a run without a bitmap does not inherit the filter of the run before.
  options->pixelFilter = nullptr;
  options->pixelFilterData = nullptr;
  if (segment < 1) return;
  FILE* fp = session->GetFile();
  int width = 0;
  GDBSizeInfo(fp, &width, nullptr, nullptr);
  WUXElement* region = GetControl("InOutMenu");
  const char* text = region && region->GetText() ? region->GetText() : "";
  gMask.fp = fp;
  gMask.segment = segment;
  gMask.width = width;
  // Rounded up to whole bytes: a width of 10 needs 2.
  gMask.bits.assign((static_cast<size_t>(width) + 7) / 8, 0);
  // Forces a fresh read, as the buffer may hold the same line number of another bitmap.
  gMask.line = -1;
  gMask.inside = strncasecmp(text, "In", 2) == 0;
  options->pixelFilter = ClassifyMaskTest;
}

void TYRNClassifyPanel::ReleaseMask() {
  // Drops the file pointer and the buffer along with the filter, so neither is used after the run.
  gMask = MaskState();
  if (options) options->pixelFilter = nullptr;
}

void TYRNClassifyPanel::Classify() {
  // The mask state is process-wide: a second run cannot start while one
  // runs (the progress monitor pumps events, a Classify press among them).
  static int gRunning = 0;
  // The second test covers a panel whose session was destroyed while the window was still there.
  if (gRunning || !session) return;
  // Undoes the run's state on every return path of the two run methods, of which there are
  // several.
  struct Running {
    int& global;
    int& own;
    TYRNClassifyPanel* panel;
    ~Running() {
      panel->ReleaseMask();
      global = own = 0;
    }
  } guard{gRunning, running, this};
  // The panel's own flag makes EventCB ignore session changes during the run. Without it, a change
  // made by the run would call InitSession, which frees the options that the classifier is using.
  gRunning = running = 1;
  // The options are missing after Cancel, or if the panel was never popped up.
  if (!options) InitSession();
  if (supervised)
    RunSupervised();
  else
    RunUnsupervised();
}

int TYRNClassifyPanel::RunSupervised() {
  TYRNClassInfoList* list = session->GetClassList();
  // Kept so that it can be made current again once the run is over.
  TYRNClassInfo* current = list ? list->GetCurrentClass() : nullptr;
  // Stays 0 if the run stops before it is ready; the real method is stored after the options are
  // prepared.
  session->SetAlgorithm(0);
  ClearWarnings();
  int count = 0;
  SigRecord** shared = nullptr;
  {
    // Only warnings raised while the signatures are fetched go to the panel's list; the former
    // handler is back before the classification starts.
    WarningScope scope(PanelWarning);
    shared = session->GetSignatures(&count);
  }
  // The run classifies with copies: pending events (drained below and by
  // the progress monitor) may recompute the classes' own records.
  std::vector<SigRecord*> owned;
  for (int i = 0; shared && i < count; ++i)
    if (SigRecord* copy = TYRNCopySignature(shared[i])) owned.push_back(copy);
  // Frees the array alone, since the records in it still belong to the classes.
  delete[] shared;
  // Declared after the vector, so it is destroyed first and can still walk the records.
  struct Owned {
    std::vector<SigRecord*>& records;
    ~Owned() {
      for (SigRecord* r : records) SigFree(r);
    }
  } release{owned};
  // Happens when no class has a signature that could be copied. Nothing has been written to the
  // channel yet.
  if (owned.empty()) return 0;
  SigRecord** signatures = owned.data();
  count = static_cast<int>(owned.size());
  const char* description = nullptr;
  const int method = GetMethod(&description);
  if (!PrepareOptions()) return 0;
  options->method = method;
  options->signatureCount = count;
  // Borrowed from the vector above. Both ways out below this point must clear it, or the options
  // would keep a pointer to freed records.
  options->signatures = signatures;
  session->SetAlgorithm(method);
  // Every code of the result is drawn, the channel's no-data value too.
  if (auto* shown = dynamic_cast<TYRNMapRasterLayer*>(session->GetResultMapLayer())) shown->SetNoDataTransparent(0);
  FILE* fp = session->GetFile();
  const int result = session->GetResultChannel();
  // The history entry goes first: the native file takes a description
  // shaped like a history record ("Aborted:") for one and would replace it
  // by the newer entry.
  std::string aborted = Format("Aborted: %s", description);
  GDBWriteHistory(fp, GDB_LAYERTYPE_IMAGE, result, "");
  // The channel is marked as aborted before the work starts, and the mark is replaced only on
  // success. A run that stops halfway therefore leaves a truthful description.
  GDBChanDescIO(fp, 1, result, &aborted[0]);
  SetButtonsSensitive(0);
  // Lets the disabled buttons be drawn before the long call begins.
  DrainToolkitEvents();
  const int ok = SigClassify(options);
  SetButtonsSensitive(1);
  if (!ok) {
    // What the failed run wrote on its way out (an aborted history entry)
    // must not take the description's place.
    GDBChanDescIO(fp, 1, result, &aborted[0]);
    options->signatures = nullptr;
    options->signatureCount = 0;
    return 0;
  }
  // The filter is still set at this point, because the mask is released only when Classify
  // returns.
  if (options->pixelFilter && list) list->AddSpecialClass(0);
  if (auto* meta = dynamic_cast<TYRNClassMetaLayer*>(metaLayer)) meta->SetSessionKind(1);
  // The call takes a writable buffer, so the literal is copied first.
  std::string text = description;
  GDBChanDescIO(fp, 1, result, &text[0]);
  GDBWriteHistory(fp, GDB_LAYERTYPE_IMAGE, result, description);
  auto pressed = [this](const char* name) {
    auto* box = static_cast<WUXCheckBox*>(GetControl(name));
    return box && box->GetPressed();
  };
  // Saving and the report both need the signatures, so they must come before the options are
  // cleared below.
  if (pressed("SaveSignaturesCheckBox")) SaveSignatures(options, description);
  session->Sync(1);
  if (pressed("CreatePCTCB")) CreatePCTSegment();
  if (pressed("ShowReportCheckBox")) {
    Debug("Generating Supervised Report.\n");
    char* report = GetSupervisedReport(options);
    Debug("Done Generateing SupervisedReport \n");
    ShowReport(report);
    // The report is allocated with malloc and belongs to the caller.
    std::free(report);
  }
  ClearWarnings();
  UpdateClassPCT();
  // The records are freed when this method returns, so the options must let go of them now.
  options->signatures = nullptr;
  options->signatureCount = 0;
  Popdown();
  // Puts back the class that was current when the run began.
  if (list && current) list->SetCurrentClass(current);
  return 1;
}

int TYRNClassifyPanel::RunUnsupervised() {
  ReadParameterTable();
  if (!PrepareOptions()) return 0;
  // The generator only finds the clusters; each pixel is then assigned to one by minimum distance,
  // whichever algorithm made the signatures.
  options->method = kMinimumDistance;
  SetButtonsSensitive(0);
  static const char* const kTexts[] = {"K-Means: Classifying ...", "Fuzzy K-Means: Classifying ...",
                                       "IsoData: Classifying ..."};
  static const char* const kDescriptions[] = {"@K-MeansUnsupervised:K-Means Unsupervised",
                                              "@FuzzyK-MeansUnsupervised:Fuzzy K-Means Unsupervised",
                                              "@IsodataUnsupervised:Isodata Unsupervised"};
  // The progress data is a monitor only together with this function; with DummyProgress it is
  // null.
  if (options->progress == WUXMonitorProgress)
    static_cast<WUXMonitor*>(options->progressData)->SetText(kTexts[shownAlgorithm], 0);
  // Copied into a string, because further lookups follow while the text is still needed.
  std::string description = NLSLookup(kDescriptions[shownAlgorithm]);
  // Signatures left from an earlier run are released before the generator stores new ones.
  FreeSignatureArray(options);
  int generated = 0;
  if (shownAlgorithm == 0)
    generated = KMeansSigGenerate(options, kmeans);
  else if (shownAlgorithm == 1)
    generated = FuzzyKMeansSigGenerate(options, fuzzy);
  else {
    // The generator's own report and callback are switched off; the panel makes its report after
    // the run.
    isodata->report = nullptr;
    isodata->reportText = nullptr;
    isodata->discardCallback = nullptr;
    isodata->discardData = nullptr;
    generated = IsoDataSigGenerate(options, isodata);
  }
  // A generator that refused its parameters leaves no signatures to
  // classify with.
  if (!generated || options->signatureCount < 1 || !options->signatures) {
    // Some signatures may exist even after a failure, so they are freed here and the buttons
    // enabled again. The channel's description and history have not been touched.
    FreeSignatureArray(options);
    SetButtonsSensitive(1);
    return 0;
  }
  FILE* fp = session->GetFile();
  const int result = session->GetResultChannel();
  if (!SigClassify(options)) {
    std::string text = Format(NLSLookup("@ClassifyingAborted:Aborted: %s"), description.c_str());
    // The empty history entry comes before the description for the reason given in RunSupervised.
    GDBWriteHistory(fp, GDB_LAYERTYPE_IMAGE, result, "");
    GDBChanDescIO(fp, 1, result, &text[0]);
    FreeSignatureArray(options);
    SetButtonsSensitive(1);
    return 0;
  }
  SetButtonsSensitive(1);
  TYRNClassInfoList* list = session->GetClassList();
  if (options->pixelFilter && list) list->AddSpecialClass(0);
  {
    std::string text = description;
    GDBChanDescIO(fp, 1, result, &text[0]);
    GDBWriteHistory(fp, GDB_LAYERTYPE_IMAGE, result, description.c_str());
  }
  if (list) {
    TYRNClassInfo* first = nullptr;
    for (int i = 0; i < options->signatureCount; ++i) {
      // Each cluster becomes a class with the signature's code as its value, which ties the class
      // list to the codes in the result channel.
      TYRNClassInfo* c = list->AddClass(options->signatures[i]->Encoding, 1);
      if (i == 0) first = c;
    }
    if (first) list->SetCurrentClass(first);
  }
  session->Sync(1);
  // Follows the classes just added and the sync, so the scan meets the finished channel and a
  // complete list.
  if (list) list->ScanChannel(fp, result, 1);
  TYRNSigCalc::Open(session, nullptr, 1);
  {
    // Warnings from this pass are dropped, in contrast to the supervised run, which collects them.
    WarningScope scope(IgnoreWarning);
    int width = 0, height = 0;
    GDBSizeInfo(fp, &width, &height, nullptr);
    // Runs over the whole image with the result channel, which now holds the classes, in place of
    // drawn training areas. The saved signatures and the report below use the records as this call
    // leaves them.
    SigGenerate(fp, fp, options->signatureCount, options->signatures, options->channelCount, options->channels, result,
                0, 0, width, height, nullptr, nullptr);
  }
  auto pressed = [this](const char* name) {
    auto* box = static_cast<WUXCheckBox*>(GetControl(name));
    return box && box->GetPressed();
  };
  if (pressed("SaveSignaturesCheckBox")) SaveSignatures(options, description.c_str());
  if (pressed("CreatePCTCB")) CreatePCTSegment();
  if (pressed("ShowReportCheckBox")) {
    Debug("Generating Unsupervised Report.\n");
    char* report = GetUnsupervisedReport(options, description.c_str());
    Debug("Done Generateing SupervisedReport \n");
    ShowReport(report);
    std::free(report);
  }
  UpdateClassPCT();
  // Must stay behind the saving and the report, which read these records. Unlike in the supervised
  // run they belong to the options, so they are freed and not just let go.
  FreeSignatureArray(options);
  Popdown();
  return 1;
}
