// The accuracy assessment panel with its sample layer and sample table, the random sample panel and
// its draws, and the report panel that lists the samples and prints the error matrix and accuracies.
#include "cv/classification/jms_accuracy.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/random.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/xom/containers.h"
#include "cv/app/tkvapp.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/classlisttable.h"
#include "cv/classification/jms_saverep.h"
#include "cv/classification/metalayer.h"
#include "cv/classification/postclasssetup.h"
#include "cv/classification/posteditload.h"
#include "cv/classification/session.h"
#include "cv/classification/sessionevents.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayerfactory.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/layersaveas.h"
#include "cv/viewer/imagewindow.h"
#include "cv/viewer/legacycounter.h"
#include "gearkit/compat.h"
#include "gearkit/vtextfield.h"
#include "gearkit/wuevents.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/textblock.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxthelp.h"
#include "wux/yxt/yxttabcontrol.h"
#include "wux/yxt/yxttable.h"

namespace {

// Holds the one live assessment panel. The constructor sets it and the destructor clears it if it
// still points to that panel, so Open can raise an existing panel instead of building a second
// one.
JMSAccuracyAssessment* gAccuracyPanel = nullptr;

const char kAccuracyMetaName[] = "Accuracy Assessment MetaLayer";
const char kAccuracyWrongVector[] = "@aa_war2:Wrong Vector Segment.\n";

// These values travel as callback user data and come back in ButtonCB. A value without a case
// there, such as kAccClose, takes the default branch and closes the panel after the check for
// unsaved samples.
enum AccuracyButton {
  kAccInitial,
  kAccLoadPCT,
  kAccVector,
  kAccRandom,
  kAccReport,
  kAccClear,
  kAccTransfer,
  kAccSave,
  kAccClose,
  kAccHelp,
};

// The first three values do more than name buttons: they are passed unchanged to Generate, index
// the text blocks, filters and report texts, and are compared with the selected tab index. Their
// order must therefore stay 0, 1, 2 and match the order in which Build adds the tabs.
enum ReportButton { kRepListing, kRepMatrix, kRepStatistics, kRepClose, kRepSave, kRepHelp };

// Prefers the application's display and falls back to the default one. The result may be null, and
// the code that builds the windows then leaves them unbuilt, which is why the methods here test
// their window pointer before use.
WUXDisplay* AccuracyDisplay() {
  TKVApp* app = GetTKVApp();
  return app && app->GetDisplay() ? app->GetDisplay() : WUXDisplay::GetDefaultDisplay();
}

// Packs a small number into the pointer-sized user data of a callback, so nothing is allocated and
// nothing has to be freed. AccuracyTagOf reverses it, and a callback registered with null data
// reads as 0.
void* AccuracyTag(int which) { return reinterpret_cast<void*>(static_cast<intptr_t>(which)); }
int AccuracyTagOf(XOMEvent* event) { return static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData())); }

// The classes of a list in list order.
std::vector<AccuracyClass> AccuracyClassesOf(TYRNClassInfoList* list) {
  // A null list gives an empty result and null entries are skipped, so a position in the result
  // need not equal the position in the list. A class without a name gets an empty one.
  std::vector<AccuracyClass> classes;
  for (int i = 0; list && i < list->GetClassCount(); ++i)
    if (TYRNClassInfo* c = list->GetClass(i)) classes.push_back({c->GetValue(), c->GetName() ? c->GetName() : ""});
  return classes;
}

// The image of the session's training channel, read a pixel at a time.
AccuracyImage AccuracyImageOf(FILE* fp, int channel) {
  // Without a file or with a channel below 1 the default-made image is returned, so callers must
  // be ready for an image without pixels.
  AccuracyImage image;
  if (!fp || channel < 1) return image;
  image.width = GDBChanXSize(fp);
  image.height = GDBChanYSize(fp);
  char geosys[64] = {};
  // The corner and pixel size read here turn pixels into map coordinates and back. The text in
  // geosys is required by the call but not used afterwards.
  GDBGeorefIO(fp, 0, geosys, &image.upperLeftX, &image.pixelWidth, &image.upperLeftY, &image.pixelHeight);
  // The reader captures the file pointer, so the image must not be used after that file is closed.
  // Each call reads a single pixel from the file, which suits scattered sample points; passes over
  // whole rows use a row buffer instead.
  image.value = [fp, channel](int column, int row) {
    uint8_t v = 0;
    GDBByteChanIOLow(fp, 0, column, row, 1, 1, &v, 1, 1, 1, &channel);
    return static_cast<int>(v);
  };
  return image;
}

// The samples of a sample layer in shape order, each with its shape id.
std::vector<AccuracySample> AccuracySamplesOf(GDBLayer_t* layer, int classField, int referenceField,
                                              std::vector<int>* ids) {
  std::vector<AccuracySample> samples;
  // A negative id ends the walk, and a null layer starts with one, so it yields no samples.
  for (int id = layer ? GDBGetFirst(layer) : -1; id >= 0; id = GDBGetNext(layer, id)) {
    AccuracySample s;
    int count = 0;
    // Only the first vertex gives the sample its position. A shape without vertices is still
    // returned and keeps the sample's default coordinates, so the result has one entry per shape.
    if (GDBVertex* v = GDBGetVerticesRef(layer, id, &count); v && count > 0) {
      s.x = v[0].x;
      s.y = v[0].y;
    }
    s.classValue = static_cast<int32_t>(GDBGetValue(layer, id, classField));
    const char* text = GDBGetValueString(layer, id, referenceField);
    s.reference = text ? text : "";
    samples.push_back(s);
    // The ids are appended in step with the samples: entry i of both belongs to the same shape.
    // FillTable depends on that to tie table rows to shapes.
    if (ids) ids->push_back(id);
  }
  return samples;
}

// A progress counter for one run, closed and ended with it.
class AccuracyCounter {
 public:
  // Makes its counter the current one, because CounterSetValue takes no counter argument, and
  // remembers the one that was current so the destructor can put it back.
  explicit AccuracyCounter(const char* message)
      : counter(CreateCounter(nullptr, NLSLookup(message))), previous(GetCurrentCounter()) {
    SetCurrentCounter(counter);
    CounterSetValue(0);
  }
  AccuracyCounter(const AccuracyCounter&) = delete;
  AccuracyCounter& operator=(const AccuracyCounter&) = delete;
  // The final value is set while this counter is still the current one; restoring the previous
  // counter first would send the 1.0 there. Because this is the destructor, an early return from a
  // run also ends its counter.
  ~AccuracyCounter() {
    CounterSetValue(1.0);
    if (counter) counter->SendEvent(new WObjectDestroyEvent(counter));
    SetCurrentCounter(previous);
  }
  // Values of 1 or more are dropped, so that completion is reported by the destructor alone.
  void Set(double fraction) const {
    if (fraction < 1) CounterSetValue(fraction);
  }

 private:
  Counter_t* counter;
  Counter_t* previous;
};

}  // namespace

// ---------------------------------------------------------------- random sample panel

RandomSamplePanel::RandomSamplePanel(int classes) : classCount(classes) {
  // If there is no display the constructor stops here with nothing built; the other methods test
  // the window and the controls before touching them.
  WUXDisplay* display = AccuracyDisplay();
  if (!display) return;
  window = new WUXWindow(display, "RandomSampleW", wuxTitle, "@aa-stitle:Generate Random Samples", wuxEnd);
  const struct {
    const char* name;
    const char* text;
    int which;
  } kActions[] = {{"AcceptB", "@@Accept", 0}, {"CancelB", "@@Cancel", 1}, {"HelpB", "@@Help", 2}};
  for (const auto& a : kActions)
    window->AddActionButton(a.name, wuxText, a.text, wuxCallbackCode, int(WUXSelectEvent::Code), wuxCallbackFunction,
                            ButtonCB, wuxCallbackTarget, this, wuxCallbackData, AccuracyTag(a.which), wuxEnd);
  auto* countArea = new WUXArea(window, "RandomSampleA", wuxText, "@NumberOfSamples:Number of Samples", wuxEnd);
  slider = new REPSliderTextField(countArea, 1, 512, 1, "SampleCountSTF", WUXResList(wuxEnd));
  // The starting value is set before the callback is attached, so SliderCB does not run while the
  // radio buttons below are still to be made.
  slider->SetValue(1);
  slider->AddCallback(WUXValueChangedEvent::Code, SliderCB, EvImmediate, this, nullptr);
  auto* options =
      new WUXArea(window, "SampleControlA", wuxText, "@@Options", wuxTopAttach, countArea, wuxRightStretch, 1, wuxEnd);
  nullBox = new WUXCheckBox(options, "WithNullCheckBox", wuxText,
                            "@JMSAccuracy_ExistingClassese:Include only existing classes?", wuxEnd);
  auto* label = new WUXLabel(options, "StratifyL", wuxText, "@stratifyL:Stratify Samples to Class Percentages ?",
                             wuxTopAttach, nullBox, wuxEnd);
  stratify = new WUXRadioManager(options, "StratifyRM", wuxEnd);
  auto* yes = new WUXRadioButton(options, "seStratifyRB", wuxText, "@@Yes", wuxTopAttach, label, wuxEnd);
  auto* no =
      new WUXRadioButton(options, "seRandomRB", wuxText, "@@No", wuxTopAttach, label, wuxLeftAttach, yes, wuxEnd);
  // The selection is an index in the order of these calls, and kStratified and kSimple are used as
  // such indexes. Swapping the two calls would swap the meaning of the answers.
  stratify->AddRadioButton(yes);
  stratify->AddRadioButton(no);
  // Starts with simple sampling and the choice disabled; SetSampleCount enables it once the sample
  // count is large enough for the number of classes by the shared rule.
  stratify->SetSelection(kSimple, 0, 0);
  stratify->SetSensitive(0);
  // A request to close the window carries the tag of the Cancel button, so both take the same path
  // and only hide the window.
  window->AddCallback(WUXCloseRequestEvent::Code, ButtonCB, EvLow, this, AccuracyTag(1));
}

// The window is deleted later, not here, so its callbacks are removed first; otherwise an event
// arriving in between would reach a destroyed panel. The slider has its own callback and needs the
// same treatment.
RandomSamplePanel::~RandomSamplePanel() {
  if (window) {
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    if (slider) slider->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    window->RequestDeferredDelete();
  }
}

void RandomSamplePanel::Popup() {
  if (window) window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

// Keeps the slider, the stored count and the stratify choice in step. The slider is written only
// when its value differs, which stops the circle of slider change, SliderCB and this method. Each
// call also resets the choice: stratified when the rule allows it for this count and class number,
// otherwise simple and disabled.
void RandomSamplePanel::SetSampleCount(int n) {
  samples = n;
  if (slider && slider->GetValue() != n) slider->SetValue(n);
  if (!stratify) return;
  const int allowed = RandomSampleStratifiedAllowed(n, classCount);
  stratify->SetSelection(allowed ? kStratified : kSimple, 0, 0);
  stratify->SetSensitive(allowed);
}

// The permission to stratify depends on the class count as well as the sample count, so the
// unchanged sample count is applied again to recompute it.
void RandomSamplePanel::SetClassCount(int classes) {
  classCount = classes;
  SetSampleCount(samples);
}

int RandomSamplePanel::IsWithoutNull() const { return nullBox && nullBox->GetPressed() ? 1 : 0; }

// Settles the method before the event is sent, because the listener, RandomAcceptCB, reads count,
// method and null option back through the getters. The rule is tested once more here, so a
// stratified selection that is not allowed falls back to simple.
void RandomSamplePanel::Accept() {
  const int chosen = stratify ? stratify->GetSelection() : kSimple;
  method = chosen == kStratified && RandomSampleStratifiedAllowed(samples, classCount) ? kStratified : kSimple;
  SendEvent(new WDataChangeEvent(this));
  if (window && window->IsShowing()) window->Popdown();
}

void RandomSamplePanel::ButtonCB(XOMEvent* event) {
  auto* self = static_cast<RandomSamplePanel*>(event->GetTarget());
  switch (AccuracyTagOf(event)) {
    case 0:
      self->Accept();
      break;
    case 2:
      YXTShowHelp("Vezide_Rozezi|Random_Sample_Panel");
      break;
    // Cancel and a closed window only hide the panel. The object and its settings stay for the
    // next Popup.
    default:
      if (self->window && self->window->IsShowing()) self->window->Popdown();
      break;
  }
}

void RandomSamplePanel::SliderCB(XOMEvent* event) {
  auto* self = static_cast<RandomSamplePanel*>(event->GetTarget());
  if (self->slider) self->SetSampleCount(self->slider->GetValue());
}

// ---------------------------------------------------------------- report panel

AccuracyReportPanel::AccuracyReportPanel(TYRNObject* assessment) : TYRNObject(assessment, "AccuracyReportPanel") {
  // The class is registered with the registry once per process, by the first panel built.
  static bool registered = false;
  if (!registered) {
    GetTYRNRegistry()->RegisterClass(nullptr, "AccuracyReportPanel", "TYRNObject", nullptr);
    registered = true;
  }
  Build();
  // Takes over what the owning assessment has at this moment. Popup repeats this each time the
  // window is shown, and the assessment pushes later changes through the same setters.
  if (auto* owner = dynamic_cast<JMSAccuracyAssessment*>(assessment)) {
    SetSession(owner->GetSession());
    SetVecData(owner->GetSampleData());
    SetClassList(owner->GetClassList());
  }
}

// Setting both objects to null removes this panel's callbacks from them. Without that, a session
// or class list that outlives the panel would call FollowedGoneCB on a deleted object.
AccuracyReportPanel::~AccuracyReportPanel() {
  SetSession(nullptr);
  SetClassList(nullptr);
  if (window) {
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    window->RequestDeferredDelete();
    window = nullptr;
  }
}

void AccuracyReportPanel::DestroyRespond() {
  if (window && window->IsShowing()) window->Popdown();
  TYRNObject::DestroyRespond();
}

void AccuracyReportPanel::Build() {
  WUXDisplay* display = AccuracyDisplay();
  if (!display) return;
  window = new WUXWindow(display, "AccuracyRep", wuxTitle, "@accuracya-stitle:Produce Accuracy Report", wuxResizable, 3,
                         wuxEnd);
  const struct {
    const char* name;
    const char* text;
    int which;
  } kActions[] = {{"CloseB", "@@Close", kRepClose},
                  {"SaveRepB", "@aa_saverep:Save Report...", kRepSave},
                  {"HelpReportB", "@@Help", kRepHelp}};
  for (const auto& a : kActions)
    window->AddActionButton(a.name, wuxText, a.text, wuxCallbackCode, int(WUXSelectEvent::Code), wuxCallbackFunction,
                            ButtonCB, wuxCallbackTarget, this, wuxCallbackData, AccuracyTag(a.which), wuxEnd);
  tabs = new YXTTabControl(window, "ReportTab", wuxRightStretch, 1, wuxBottomStretch, 1, wuxEnd);
  const struct {
    const char* area;
    const char* label;
    const char* filterArea;
    const char* filter;
    const char* reportArea;
    const char* button;
    const char* block;
    int which;
  } kTabs[] = {{"RandomListA", "@SampleReportListing:Sample Report Listing", nullptr, nullptr, "RandomReportA",
                "RandomListB", "RandomListTB", kRepListing},
               {"ErrorA", "@aa_error:Error (Confusion) Matrix", "ErrorFilterA", "SampleModeFilterRM", "ErrorReportA",
                "ErrorMatrixB", "ErrorTB", kRepMatrix},
               {"AccuracyStatisticsA", "@aa_accuracyStat:Accuracy Statistics", "StatsFilterA", "StatsFilterRM",
                "StatsReportA", "AccuracyStatB", "AccuracyStatisticsTB", kRepStatistics}};
  // The order of the table is the order of the tabs, and each entry's position must equal its
  // which value, since WriteReport uses the selected tab index to pick a text. The listing has no
  // filter area, so its filter stays unset and every use of a filter tests for that.
  for (const auto& t : kTabs) {
    auto* area = new WUXArea(tabs, t.area, wuxText, t.label, wuxEnd);
    WUXElement* above = nullptr;
    if (t.filterArea) {
      auto* filterArea = new WUXArea(area, t.filterArea, wuxText, "@aa-modeL:Mode Filter Classified Values?", wuxEnd);
      filters[t.which] = new WUXRadioManager(filterArea, t.filter, wuxTokenString, "@@Yes|@@No", wuxEnd);
      // Index 0 is Yes in the token string, so the mode filter is on until the user turns it off.
      // Generate and SetModeFilter rely on the same order.
      filters[t.which]->SetSelection(0, 0, 0);
      above = filterArea;
    }
    auto* reportArea =
        above ? new WUXArea(area, t.reportArea, wuxText, "@@Report", wuxTopAttach, above, wuxRightStretch, 1,
                            wuxBottomStretch, 1, wuxEnd)
              : new WUXArea(area, t.reportArea, wuxText, "@@Report", wuxRightStretch, 1, wuxBottomStretch, 1, wuxEnd);
    auto* button = new WUXButton(reportArea, t.button, wuxText, "@GenerateReport:Generate Report", wuxEnd);
    button->AddCallback(WUXSelectEvent::Code, ButtonCB, EvImmediate, this, AccuracyTag(t.which));
    blocks[t.which] = new WUXTextBlock(reportArea, t.block, wuxXSize, 640, wuxYSize, 320, wuxIsEditable, 0,
                                       wuxTopAttach, button, wuxRightStretch, 1, wuxBottomStretch, 1, wuxEnd);
  }
  window->AddCallback(WUXCloseRequestEvent::Code, WindowCB, EvLow, this, nullptr);
}

// The session is followed, not owned. Leaving early for the same session keeps exactly one
// callback registered, and the old session is released before the new one is stored, so
// FollowedGoneCB is heard from the current session alone.
void AccuracyReportPanel::SetSession(TYRNSession* fresh) {
  if (fresh == session) return;
  DebugOver(2, "AccuracyReportPanel::SetSession called on %s\n", GetNameRef());
  if (session) session->RemoveCallback(-1, FollowedGoneCB, EvAny, this, nullptr);
  session = fresh;
  if (session) session->AddCallback(WObjectDestroyEvent::Code, FollowedGoneCB, EvImmediate, this, nullptr);
}

// A different layer makes the generated reports stale, so all three texts and their blocks are
// emptied. Null only detaches the panel from a layer that is going: the reports already shown
// stay, but Generate does nothing until a layer is set again.
void AccuracyReportPanel::SetVecData(GDBLayer_t* fresh) {
  if (fresh == samples) return;
  DebugOver(2, "AccuracyReportPanel::SetVecData called on %s\n", GetNameRef());
  samples = fresh;
  if (!samples) return;
  for (int i = 0; i < 3; ++i) {
    texts[i].clear();
    if (blocks[i]) blocks[i]->SetText("", 0);
  }
}

// Swaps the followed list in the same way as SetSession. The assessment calls this with null
// before it destroys its list, so no pointer to the destroyed list remains here.
void AccuracyReportPanel::SetClassList(TYRNClassInfoList* list) {
  if (list == classList) return;
  DebugOver(2, "AccuracyReportPanel::SetClassList called on %s\n", GetNameRef());
  if (classList) classList->RemoveCallback(-1, FollowedGoneCB, EvAny, this, nullptr);
  classList = list;
  if (classList) classList->AddCallback(WObjectDestroyEvent::Code, FollowedGoneCB, EvImmediate, this, nullptr);
}

// The owner's session, samples or classes may have changed while the window was hidden, so they
// are fetched again before it is shown.
void AccuracyReportPanel::Popup() {
  if (auto* owner = dynamic_cast<JMSAccuracyAssessment*>(GetParent())) {
    SetSession(owner->GetSession());
    SetVecData(owner->GetSampleData());
    SetClassList(owner->GetClassList());
  }
  if (window) window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

// Builds one report from the current state: classes, samples and image are read anew on each call,
// so edits made in the sample table since the last run are included. Without samples, without an
// assessment as parent or with an unknown report number nothing changes. A missing session or
// class list only leaves the image or the classes empty.
void AccuracyReportPanel::Generate(int report) {
  auto* owner = dynamic_cast<JMSAccuracyAssessment*>(GetParent());
  if (!samples || !owner || report < kListing || report > kStatistics) return;
  const std::vector<AccuracyClass> classes = AccuracyClassesOf(classList);
  const std::vector<AccuracySample> sampled =
      AccuracySamplesOf(samples, owner->GetClassField(), owner->GetReferenceField(), nullptr);
  // The classified values come from the session's training channel, which the assessment sets to
  // the channel of the classified image when it opens the session.
  const AccuracyImage image =
      AccuracyImageOf(session ? session->GetFile() : nullptr, session ? session->GetTrainingChannel() : 0);
  if (report == kListing) {
    texts[report] = AccuracyListingText(classes, sampled, image);
  } else {
    // The counter lives until the end of this block, so it covers both the filling of the matrix
    // and the writing of its text. The listing needs no matrix and shows no counter.
    AccuracyCounter counter("@aa_confusionmatrix:Confusion Matrix");
    // Selection 0 is the Yes button, so index 0 turns into the flag 1.
    const int modeFilter = filters[report] && filters[report]->GetSelection() == 0 ? 1 : 0;
    const AccuracyMatrix matrix = AccuracyFillMatrix(classes, sampled, image, modeFilter);
    texts[report] = report == kMatrix ? AccuracyMatrixText(classes, matrix) : AccuracyStatisticsText(classes, matrix);
  }
  if (blocks[report]) blocks[report]->SetText(texts[report].c_str(), 0);
}

void AccuracyReportPanel::ShowTab(int report) {
  if (tabs && report >= 0 && report < tabs->GetNumTabs()) tabs->SelectTab(report);
}

// Reports without a filter, the listing among them, are ignored. The flag is turned into a button
// index: on gives 0 for Yes, off gives 1 for No.
void AccuracyReportPanel::SetModeFilter(int report, int on) {
  if (report > kListing && report <= kStatistics && filters[report]) filters[report]->SetSelection(on ? 0 : 1, 0, 0);
}

// Writes the stored text of the tab in front and generates nothing, so a tab whose report was
// never generated gives an empty file. Without tabs, or with an index out of range, the listing is
// written. The text goes through a %s format because class names may contain percent signs.
void AccuracyReportPanel::WriteReport(FILE* file) {
  if (!file) return;
  const int shown = tabs ? tabs->GetSelectedTabIndex() : kListing;
  const int report = shown >= kListing && shown <= kStatistics ? shown : kListing;
  fprintf(file, "%s", texts[report].c_str());
}

// The save panel knows its owner only as a general event object, so the type is checked before the
// report is written; any other object writes nothing.
void AccuracyReportPanel::WriteCB(XOMEvObject* owner, FILE* file) {
  if (auto* self = dynamic_cast<AccuracyReportPanel*>(owner)) self->WriteReport(file);
}

void AccuracyReportPanel::ButtonCB(XOMEvent* event) {
  auto* self = static_cast<AccuracyReportPanel*>(event->GetTarget());
  const int which = AccuracyTagOf(event);
  switch (which) {
    case kRepListing:
    case kRepMatrix:
    case kRepStatistics:
      self->Generate(which);
      break;
    case kRepSave: {
      JMSReportOwner owner{self, WriteCB};
      new JMSSaveReport("@Accuracy-SaveReport:Save Accuracy Report", owner, "Vezide_Rozezi|Accuracy_Report_Save_Panel",
                        1);
      break;
    }
    case kRepHelp: {
      // The help page depends on the tab in front; the listing, or a panel without tabs, opens the
      // general page.
      const int tab = self->tabs ? self->tabs->GetSelectedTabIndex() : 0;
      YXTShowHelp(tab == kRepMatrix       ? "Vezide_Rozezi|Accuracy_Report_Panel|Error"
                  : tab == kRepStatistics ? "Vezide_Rozezi|Accuracy_Report_Panel|Statistics"
                                          : "Vezide_Rozezi|Accuracy_Report_Panel");
      break;
    }
    default:
      if (self->window && self->window->IsShowing()) self->window->Popdown();
      break;
  }
}

void AccuracyReportPanel::WindowCB(XOMEvent* event) {
  auto* self = static_cast<AccuracyReportPanel*>(event->GetTarget());
  if (self->window && self->window->IsShowing()) self->window->Popdown();
}

// Runs while the followed object is being destroyed, so it only forgets the pointer. Generate
// accepts both as null.
void AccuracyReportPanel::FollowedGoneCB(XOMEvent* event) {
  auto* self = static_cast<AccuracyReportPanel*>(event->GetTarget());
  if (event->GetSource() == self->session) self->session = nullptr;
  if (event->GetSource() == self->classList) self->classList = nullptr;
}

// ---------------------------------------------------------------- assessment panel

JMSAccuracyAssessment* JMSAccuracyAssessment::GetPanel() { return gAccuracyPanel; }

// The new panel is not assigned here because its constructor stores itself in gAccuracyPanel. An
// existing panel is raised as it is, and the file and meta layer passed in are then ignored.
// Without a file no panel is made, so the result may be null.
JMSAccuracyAssessment* JMSAccuracyAssessment::Open(TYRNFile* file, TYRNObject* metaLayer) {
  if (!gAccuracyPanel && file) new JMSAccuracyAssessment(file, metaLayer);
  if (gAccuracyPanel) gAccuracyPanel->SendEvent(new WPopupEvent(gAccuracyPanel));
  return gAccuracyPanel;
}

// Opens or raises the panel for the file of the classified image, then leaves the layer and the
// setup's meta layer as pending and sends itself an event. AdoptCB takes them from there.
void JMSAccuracyAssessment::OpenFromSetup(TYRNMapLayer* classified, TYRNMapLayer*, TYRNObject* meta) {
  TYRNLayer* image = PostClassSourceImage(classified);
  JMSAccuracyAssessment* panel = Open(image ? image->GetTYRNFile() : nullptr, nullptr);
  if (!panel || !classified) return;
  // The setup is still inside its Accept: its meta layer is replaced in a
  // later round.
  panel->pendingClassified = classified;
  panel->pendingMeta = meta;
  panel->SendEvent(new WDataChangeEvent(panel));
}

void JMSAccuracyAssessment::AdoptCB(XOMEvent* event) {
  auto* self = static_cast<JMSAccuracyAssessment*>(event->GetTarget());
  TYRNMapLayer* classified = self->pendingClassified;
  TYRNObject* meta = self->pendingMeta;
  // Cleared before anything can return, so the pair is used at most once and a further event finds
  // nothing to adopt.
  self->pendingClassified = nullptr;
  self->pendingMeta = nullptr;
  // Both are taken only while the setup's meta layer still holds the
  // layer: either may have gone meanwhile.
  auto* setupMeta =
      self->area ? dynamic_cast<TYRNClassMetaLayer*>(self->area->GetNamedChild("Class Labelling MetaLayer")) : nullptr;
  bool present = false;
  // The pending pointer may point to a destroyed layer, so it is first only compared by address
  // with the area's children. The test below calls a method on it only after a match; a null
  // pointer matches no child and ends there too.
  for (int i = 0; self->area && i < self->area->GetChildCount(); ++i)
    present = present || self->area->GetChild(i) == classified;
  if (!present || !setupMeta || setupMeta != meta || classified->GetMetaLayer() != setupMeta) return;
  // The setup's meta layer goes; the layer it made stays.
  classified->SetMetaLayerName(nullptr, nullptr);
  // If the setup's meta layer is the one this panel already follows, it is left alone here:
  // SetClassifiedLayer replaces it, and removes the panel's callback from it first.
  if (setupMeta != self->metaLayer) {
    if (setupMeta->GetParent()) setupMeta->GetParent()->RemoveChild(setupMeta);
    setupMeta->DestroyNow();
  }
  self->SetClassifiedLayer(classified);
}

// Follows the map and its area, builds the window, and only then binds a meta layer, because
// binding fills the class and sample tables. Without a file no window is built, but the panel
// still exists and is registered as the current one.
JMSAccuracyAssessment::JMSAccuracyAssessment(TYRNFile* imageFile, TYRNObject* meta)
    : TYRNObject(nullptr, "JMSAccuracyAssessment"), file(imageFile) {
  static bool registered = false;
  if (!registered) {
    GetTYRNRegistry()->RegisterClass(nullptr, "JMSAccuracyAssessment", "TYRNObject", nullptr);
    registered = true;
  }
  gAccuracyPanel = this;
  handle = file ? file->GetFilePointer() : nullptr;
  area = GetMapAndArea();
  map = area ? area->GetParent() : nullptr;
  // Both are watched, since the panel cannot go on without them: FollowedGoneCB then closes and
  // deletes it.
  for (TYRNObject* followed : {map, static_cast<TYRNObject*>(area)})
    if (followed) followed->AddCallback(WObjectDestroyEvent::Code, FollowedGoneCB, EvImmediate, this, nullptr);
  if (file) Build();
  AddCallback(WPopupEvent::Code, EventCB, EvUrgent, this, nullptr);
  AddCallback(WPopdownEvent::Code, EventCB, EvLow, this, nullptr);
  AddCallback(WDataChangeEvent::Code, AdoptCB, EvLow, this, nullptr);
  // An accuracy meta layer brings its layers back; any other is only
  // replaced once a classified image is chosen.
  auto* classMeta = dynamic_cast<TYRNClassMetaLayer*>(meta);
  if (classMeta && classMeta->GetMetaLayerType() == 2) {
    BindMetaLayer(classMeta);
  } else if (meta) {
    metaLayer = meta;
    metaLayer->AddCallback(WObjectDestroyEvent::Code, FollowedGoneCB, EvImmediate, this, nullptr);
  }
}

JMSAccuracyAssessment::~JMSAccuracyAssessment() {
  // Each object that may outlive the panel must lose its callbacks here, or its later events would
  // reach freed memory. This covers the map, area and meta layer, then the sample layer, the save
  // panel and the session.
  for (TYRNObject* followed : {map, static_cast<TYRNObject*>(area), metaLayer})
    if (followed) followed->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  WatchSampleMapLayer(nullptr);
  // A save panel may still be open, with SavedCB waiting for its end.
  if (LYRSaveAsPanel* saving = LYRSaveAsPanel::Current()) saving->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (session) session->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  DropClassList();
  // The slot is emptied and the callbacks removed before the chooser is destroyed, so nothing it
  // sends while going can lead back into this half-destroyed object.
  for (PostEditLoadPanel*& chooser : choosers)
    if (PostEditLoadPanel* gone = chooser) {
      chooser = nullptr;
      gone->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
      gone->DestroyNow();
    }
  delete randomPanel;
  randomPanel = nullptr;
  if (window) {
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    window->RequestDeferredDelete();
    window = nullptr;
  }
  if (gAccuracyPanel == this) gAccuracyPanel = nullptr;
}

void JMSAccuracyAssessment::DestroyRespond() {
  // The report window goes first, so that nothing here reaches it after.
  if (AccuracyReportPanel* report = reportPanel) {
    reportPanel = nullptr;
    RemoveChild(report);
    report->DestroyNow();
  }
  if (window && window->IsShowing()) window->Popdown();
  TYRNObject::DestroyRespond();
}

// Returns the current area of the project's first map, and creates the map or the area where one
// is missing. Without a current project the result is null, and the panel then has neither map nor
// area.
TYRNMapArea* JMSAccuracyAssessment::GetMapAndArea() {
  TYRNProject* project = TYRNGetCurrentProject();
  if (!project) return nullptr;
  TYRNMap* first = nullptr;
  for (int i = 0; !first && i < project->GetMaps().GetCount(); ++i)
    first = dynamic_cast<TYRNMap*>(project->GetMaps()[i]);
  if (!first) {
    first = new TYRNMap(project, "Classification Map");
    TYRNPaperRect paper{};
    first->GetPaperRect(&paper);
    // The rectangle holds origin and size while SetPaperSize takes two corners, so the size is
    // added to the origin: x 10 with width 200 gives the right edge 210.
    first->SetPaperSize(paper.x, paper.y, paper.x + paper.width, paper.y + paper.height);
  }
  if (!first->GetCurrentArea()) first->NewArea(-1, -1);
  return first->GetCurrentArea();
}

void JMSAccuracyAssessment::Build() {
  WUXDisplay* display = AccuracyDisplay();
  if (!display) return;
  window = new WUXWindow(display, "Dialog", wuxTitle, "@aa_title:Accuracy Assessment", wuxResizable, 3, wuxEnd);
  const struct {
    const char* name;
    const char* text;
    int which;
  } kActions[] = {{"CloseSaveB", "@@Close", kAccClose}, {"SaveB", "@@Save", kAccSave}, {"HelpB", "@@Help", kAccHelp}};
  for (const auto& a : kActions)
    window->AddActionButton(a.name, wuxText, a.text, wuxCallbackCode, int(WUXSelectEvent::Code), wuxCallbackFunction,
                            ButtonCB, wuxCallbackTarget, this, wuxCallbackData, AccuracyTag(a.which), wuxEnd);
  auto* operations = new WUXArea(window, "OperationButtonsA", wuxText, "@@Operations", wuxEnd);
  const struct {
    const char* name;
    const char* text;
    int which;
  } kOperations[] = {{"InitialB", "@SelectClassifiedImageLLL:Select Classified Image...", kAccInitial},
                     {"LoadPCT", "@aa_loadB:Load Reference Image...", kAccLoadPCT},
                     {"RandomB", "@aa_randomB:Generate Random Sample...", kAccRandom},
                     {"VectorB", "@aa_vectorB:Samples from Vector Seg...", kAccVector},
                     {"AccuracyRepB", "@aa_accuracyrepB:Produce Accuracy Report...", kAccReport},
                     {"ClearVecB", "@ClearSampleList:Clear Sample List", kAccClear}};
  WUXResList column;
  for (const auto& o : kOperations) {
    auto* b = new WUXButton(operations, o.name, wuxText, o.text, wuxEnd);
    if (o.which >= 0) b->AddCallback(WUXSelectEvent::Code, ButtonCB, EvImmediate, this, AccuracyTag(o.which));
    column.AddPtr(wuxElement, b);
  }
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, column);
  auto* classArea = new WUXArea(window, "ClassLstA", wuxText, "@aa_value-ClassLstA:Assign Reference Class to Sample",
                                wuxLeftAttach, operations, wuxBottomStretch, 1, wuxEnd);
  classTable = new TYRNYXTClassListTable(classArea, "ClassListLT", wuxXSize, 280, wuxYSize, 240, wuxRightStretch, 1,
                                         wuxBottomStretch, 1);
  auto* transfer =
      new WUXButton(window, "TransferB", wuxText, "@aa_value-TransferB:Transfer>>", wuxLeftAttach, classArea, wuxEnd);
  transfer->AddCallback(WUXSelectEvent::Code, ButtonCB, EvImmediate, this, AccuracyTag(kAccTransfer));
  auto* sampleArea = new WUXArea(window, "SampleLstA", wuxText, "@aa_randomsample-SampleLstA:Random Sample List",
                                 wuxLeftAttach, transfer, wuxRightStretch, 1, wuxBottomStretch, 1, wuxEnd);
  sampleTable = new YXTTable(sampleArea, "SampleLst", wuxResizable, 3, YXTResRows, 0, YXTResColumns, 4, wuxXSize, 420,
                             wuxYSize, 240, wuxEnd);
  sampleTable->ShowHeadings(1, 1);
  sampleTable->AddCallback(WUXSelectEvent::Code, TableCB, EvImmediate, this, nullptr);
  sampleTable->AddCallback(YXTCellChangeEvent::Code, TableCB, EvLow, this, nullptr);
  // ClassTableCB needs all three events: the selection assigns a class, the other two mark the
  // start and end of a re-sort during which selections must not count.
  for (int code : {static_cast<int>(WUXSelectEvent::Code), static_cast<int>(JClassChangeEvent::Code),
                   static_cast<int>(JClassValueChangeEvent::Code)})
    classTable->AddCallback(code, ClassTableCB, EvImmediate, this, nullptr);
  const char* headings[] = {"@@Class", "@@Name", "Y", "X"};
  // Row -1 is the heading row. Y stands before X, and FillTable writes its cells in that same
  // order.
  for (int c = 0; c < 4; ++c) sampleTable->SetCellValues(c, -1, wuxText, NLSLookup(headings[c]), wuxEnd);
  window->AddCallback(WUXCloseRequestEvent::Code, WindowCB, EvLow, this, nullptr);
  // The tag 1 tells WindowCB that the window is really going, in contrast to the close request
  // above, whose null data reads as 0.
  window->AddCallback(WUXDestroyEvent::Code, WindowCB, EvImmediate, this, AccuracyTag(1));
  UpdateButtons();
}

void JMSAccuracyAssessment::UpdateButtons() {
  if (!window) return;
  // Random sampling needs at least one class, as GenerateRandomSample returns at once without any.
  // Report, clearing and transfer depend only on a sample layer being present.
  const int classes = classList && classList->GetClassCount() > 0 ? 1 : 0;
  const int samples = sampleLayer ? 1 : 0;
  const struct {
    const char* name;
    int on;
  } kStates[] = {{"OperationButtonsA|LoadPCT", 0},         {"OperationButtonsA|RandomB", classes},
                 {"OperationButtonsA|VectorB", 0},         {"OperationButtonsA|AccuracyRepB", samples},
                 {"OperationButtonsA|ClearVecB", samples}, {"TransferB", samples}};
  for (const auto& s : kStates)
    if (WUXElement* e = window->FindElement(s.name)) e->SetSensitive(s.on);
}

// The table and the report panel let go of the list before it is destroyed. The member is set to
// null first too, so nothing called during the destruction finds the old list, and the list is
// taken off its parent, the session, before it goes. It may be called without a list.
void JMSAccuracyAssessment::DropClassList() {
  if (classTable) classTable->SetClassList(nullptr);
  if (reportPanel) reportPanel->SetClassList(nullptr);
  if (!classList) return;
  TYRNClassInfoList* gone = classList;
  classList = nullptr;
  gone->ChangeParent(nullptr);
  gone->DestroyNow();
}

// The looked-up text is kept in a member, so it stays available after the popup as the last
// warning given.
void JMSAccuracyAssessment::Warn(const char* text) {
  lastWarning = NLSLookup(text);
  PopupWarning(lastWarning.c_str(), nullptr);
}

// Puts a layer into one named slot of the accuracy meta layer. A different layer already in that
// slot is destroyed, so each slot holds at most one. Without an accuracy meta layer or area
// nothing happens and the layer stays where it was.
void JMSAccuracyAssessment::AddMapLayer(TYRNMapLayer* layer, const char* name) {
  auto* meta = dynamic_cast<TYRNClassMetaLayer*>(metaLayer);
  if (!layer || !meta || !area) return;
  if (TYRNMapLayer* older = meta->FindMapLayer(name); older && older != layer && older->GetMetaLayer() == meta) {
    // The watch ends before the old sample layer is destroyed. Otherwise FollowedGoneCB would take
    // the replacement for a loss and drop the sample data.
    if (older == sampleMapLayer) WatchSampleMapLayer(nullptr);
    if (older == classifiedLayer) classifiedLayer = nullptr;
    if (older->GetParent()) older->GetParent()->RemoveChild(older);
    older->DestroyNow();
  }
  // A layer from elsewhere is taken off its old parent before it is added, so it never hangs under
  // two parents.
  if (layer->GetParent() != area) {
    if (layer->GetParent()) layer->GetParent()->RemoveChild(layer);
    if (auto* m = dynamic_cast<TYRNMap*>(area->GetParent())) m->AddLayerToArea(layer, area, 0);
  }
  layer->SetName(name);
  layer->SetMetaLayerName(meta->GetNameRef(), name);
  area->MoveLayer(layer, nullptr, 1);
  // The channel names keep their fixed order, whatever came first.
  std::vector<const char*> names;
  for (const char* slot : {"Vector Layer", "Reference Image", "Classified Image"})
    if (meta->FindMapLayer(slot)) names.push_back(slot);
  // The list is passed without a length, so a null pointer marks its end.
  names.push_back(nullptr);
  meta->SetChannelNames(const_cast<char**>(names.data()));
}

namespace {

// The member of the meta layer under the name, or null.
TYRNMapLayer* AccuracyMember(TYRNMetaLayer* meta, const char* name) {
  // The name alone is not enough: another layer in the area may carry the same name, so the layer
  // must also belong to this meta layer.
  TYRNMapArea* area = meta ? meta->GetArea() : nullptr;
  for (int i = 0; area && i < area->GetChildCount(); ++i) {
    auto* layer = dynamic_cast<TYRNMapLayer*>(area->GetChild(i));
    if (layer && layer->GetNameRef() && !strcmp(layer->GetNameRef(), name) && layer->GetMetaLayer() == meta)
      return layer;
  }
  return nullptr;
}

}  // namespace

// The panel follows the session but does not destroy it. Null is allowed and just ends the watch
// on the old one.
void JMSAccuracyAssessment::TakeSession(TYRNSession* fresh) {
  if (session) session->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  session = fresh;
  if (session) session->AddCallback(WObjectDestroyEvent::Code, FollowedGoneCB, EvImmediate, this, nullptr);
}

// Rebuilds the panel's state from an accuracy meta layer that already exists: area, classified
// layer, image file, session, class list and samples. It ignores other kinds of meta layer. Each
// part may be missing; without a classified image there is no session and no class list, while the
// samples are still picked up.
void JMSAccuracyAssessment::BindMetaLayer(TYRNObject* object) {
  auto* meta = dynamic_cast<TYRNClassMetaLayer*>(object);
  if (!meta || meta->GetMetaLayerType() != 2) return;
  metaLayer = meta;
  metaLayer->AddCallback(WObjectDestroyEvent::Code, FollowedGoneCB, EvImmediate, this, nullptr);
  // The meta layer may lie in another area than the one found by the constructor. The watch moves
  // with it, so the panel reacts to the end of the area it really uses.
  if (meta->GetArea() && meta->GetArea() != area) {
    if (area) area->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    area = meta->GetArea();
    area->AddCallback(WObjectDestroyEvent::Code, FollowedGoneCB, EvImmediate, this, nullptr);
  }
  classifiedLayer = AccuracyMember(meta, "Classified Image");
  TYRNLayer* image = PostClassSourceImage(classifiedLayer);
  if (image) {
    classifiedChannel = image->GetIndex();
    if (image->GetTYRNFile()) {
      file = image->GetTYRNFile();
      handle = file->GetFilePointer();
    }
    // The session the meta layer already has is preferred, and a new one is opened only if there
    // is none.
    TakeSession(meta->GetSession() ? meta->GetSession() : TYRNSession::OpenForImage(classifiedLayer));
    if (session) {
      meta->SetWatchedObject(session);
      session->SetSupervised(1);
      session->SetTrainingChannel(classifiedChannel);
      classList = new TYRNClassInfoList(session, nullptr);
      if (classTable) classTable->SetClassList(classList);
    }
  }
  WatchSampleMapLayer(AccuracyMember(meta, "Vector Layer"));
  sampleLayer = sampleMapLayer ? sampleMapLayer->GetGDBLayer() : nullptr;
  if (sampleLayer) {
    FILE* fp = GDBLayer2fp(sampleLayer);
    const int segment = GDBLayer2Segment(sampleLayer);
    // These entries are the ones WriteFieldMetadata stores as text. Where an entry is missing, the
    // member keeps the value it had.
    if (const char* text = GDBFetchMetaDataEntry(fp, 116, segment, "ACC_Class_Field")) recordedClassField = atoi(text);
    if (const char* text = GDBFetchMetaDataEntry(fp, 116, segment, "ACC_Reference_Field"))
      recordedReferenceField = atoi(text);
    FillTable();
  }
  UpdateButtons();
}

// Starts a new assessment for another classified image. The old state is taken down first, class
// list, then samples, then session, and the new meta layer, session and class list are built
// after. A layer without a source image, or a panel without an area, leaves everything as it was.
void JMSAccuracyAssessment::SetClassifiedLayer(TYRNMapLayer* classified) {
  TYRNLayer* image = PostClassSourceImage(classified);
  if (!image || !area) return;
  DropClassList();
  // This must happen while the old meta layer is still set, since ClearSamples also removes the
  // vector slot from it.
  ClearSamples();
  TakeSession(nullptr);
  classifiedChannel = image->GetIndex();
  if (image->GetTYRNFile()) {
    file = image->GetTYRNFile();
    handle = file->GetFilePointer();
  }
  // A new meta layer in place of the old one, which goes with its other
  // layers; the classified layer itself is kept.
  int number = 1;
  if (metaLayer) {
    TYRNObject* old = metaLayer;
    metaLayer = nullptr;
    // The callback has to go before the old meta layer does. FollowedGoneCB treats the end of a
    // meta layer as the end of the assessment and would close and delete the panel in the middle
    // of this replacement.
    old->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    auto* oldMeta = dynamic_cast<TYRNMetaLayer*>(old);
    // The value of the old meta layer carries over to the new one but is raised to at least 1: 0
    // becomes 1, and 3 stays 3.
    if (auto* oldClass = dynamic_cast<TYRNClassMetaLayer*>(old)) number = std::max(oldClass->IsSupervised(), 1);
    if (oldMeta && oldMeta->GetArea()) area = oldMeta->GetArea();
    // The old meta layer takes its members with it, the chosen layer not.
    classified->SetMetaLayerName(nullptr, nullptr);
    if (old->GetParent()) old->GetParent()->RemoveChild(old);
    old->DestroyNow();
  }
  auto* meta = new TYRNClassMetaLayer(area, kAccuracyMetaName, 2, number);
  metaLayer = meta;
  metaLayer->AddCallback(WObjectDestroyEvent::Code, FollowedGoneCB, EvImmediate, this, nullptr);
  classifiedLayer = classified;
  AddMapLayer(classified, "Classified Image");
  TakeSession(TYRNSession::OpenForImage(classified));
  meta->SetWatchedObject(session);
  if (session) {
    session->SetSupervised(1);
    session->SetTrainingChannel(classifiedChannel);
    classList = new TYRNClassInfoList(session, nullptr);
    if (classTable) classTable->SetClassList(classList);
  }
  // An open random panel must learn the new number of classes, because it decides whether
  // stratified sampling is offered.
  if (randomPanel) randomPanel->SetClassCount(classList ? classList->GetClassCount() : 0);
  if (reportPanel) {
    reportPanel->SetSession(session);
    reportPanel->SetClassList(classList);
  }
  UpdateButtons();
}

// Makes a temporary vector layer with the two sample fields, gives it the image's projection and
// shows it on the map. Returns 1 when the layer is ready and 0 otherwise.
int JMSAccuracyAssessment::CreateSampleLayer() {
  TYRNProject* project = TYRNGetCurrentProject();
  FMFileManager* files = project ? project->GetFileManager() : nullptr;
  GDBLayer_t* made = files ? files->CreateTempVectorLayer("RSam", "Random Sample", "", &tempFileId, 512, 512) : nullptr;
  if (!made) return 0;
  // The layer is accepted only if the two fields come out as numbers 0 and 1, in this order.
  if (GDBAddField(made, "Class", 4, nullptr) != 0 || GDBAddField(made, "Reference", 3, nullptr) != 1) return 0;
  // The samples lie in the image's coordinates.
  ProjInfo_t projection;
  InitProjInfo(&projection, 0);
  // A projection that cannot be read or set is tolerated: both calls are trapped, the second runs
  // only if the first succeeded, and the error number is cleared below so that it is not taken for
  // a failure of a later step.
  if (handle && IMPTrapCallHere([&] { GDBProjectionIO(handle, 0, &projection); }))
    IMPTrapCallHere([&] { GDBSetProjectionInfo(made, &projection); });
  IMPSetErrno(0);
  sampleLayer = made;
  TYRNMapLayerFactory* factory = TYRNMapLayerFactory::Instance(project);
  // The map layer serves the display only. If none can be made, the samples still exist in
  // sampleLayer and the table and reports work with them.
  TYRNMapLayer* layer = factory ? factory->CreateVectorLayer(GDBLayer2fp(made), GDBLayer2Segment(made)) : nullptr;
  if (layer) {
    WatchSampleMapLayer(layer);
    AddMapLayer(layer, "Vector Layer");
  }
  if (reportPanel) reportPanel->SetVecData(sampleLayer);
  return 1;
}

// Stores the two field numbers as text with the segment itself, so BindMetaLayer can read them
// back when the assessment is opened again.
void JMSAccuracyAssessment::WriteFieldMetadata() {
  if (!sampleLayer) return;
  FILE* fp = GDBLayer2fp(sampleLayer);
  const int segment = GDBLayer2Segment(sampleLayer);
  GDBSetMetaDataEntry(fp, 116, segment, "ACC_Class_Field", std::to_string(recordedClassField).c_str());
  GDBSetMetaDataEntry(fp, 116, segment, "ACC_Reference_Field", std::to_string(recordedReferenceField).c_str());
}

// Adds n samples to the sample layer, creating it if needed; samples already there are kept. The
// shapes are made first, without class and position, and then placed by one of two methods: simple
// draws any pixel, stratified draws a quota of pixels from each class value. At the end the table,
// the buttons and the report panel are brought up to date.
void JMSAccuracyAssessment::GenerateRandomSample(int n, int method, int withoutNull) {
  if (!classList || classList->GetClassCount() == 0 || n < 1) return;
  modified = 1;
  // Seeding on each run makes it repeatable: the same seed, image and settings draw the same
  // pixels.
  IMPInitRandom(randomSeed);
  if (!sampleLayer && !CreateSampleLayer()) {
    Warn(kAccuracyWrongVector);
    return;
  }
  if (classifiedChannel < 1 || classifiedChannel > 10000 || !handle) {
    Warn("@aa_ClassChan:Classification Channel must be selected.\n");
    return;
  }
  const AccuracyImage image = AccuracyImageOf(handle, classifiedChannel);
  const int w = image.width, h = image.height;
  if (w < 1 || h < 1) return;
  std::vector<int> made;
  // If a shape cannot be created the loop ends early, and the placing below works with the shapes
  // made so far. Class value -1 marks a sample not yet assigned; FillTable shows it as an empty
  // cell.
  for (int k = 0; k < n; ++k) {
    const int id = GDBCreateShape(sampleLayer, -1);
    if (id < 0) break;
    GDBSetValue(sampleLayer, id, GetClassField(), -1);
    GDBSetValueString(sampleLayer, id, GetReferenceField(), "");
    made.push_back(id);
  }
  const auto place = [&](int id, double x, double y) {
    GDBVertex v{x, y, 0};
    GDBSetVertices(sampleLayer, id, 1, &v);
  };
  AccuracyCounter counter("@aa_loadcounter:Generate Random Sample");
  // One buffer holds one image row and each readRow call overwrites it, so its content is valid
  // only until the next call.
  std::vector<uint8_t> row(static_cast<size_t>(w));
  const int channel = classifiedChannel;
  const auto readRow = [&](int y) { GDBByteChanIOLow(handle, 0, 0, y, w, 1, row.data(), w, 1, 1, &channel); };
  if (method == RandomSamplePanel::kSimple) {
    // A draw that falls on a null or tied pixel when those are left out
    // is drawn again, so that every new sample gets a position; a bounded
    // number of tries keeps an image of nothing else from looping.
    for (size_t k = 0; k < made.size(); ++k) {
      counter.Set(static_cast<double>(k) / static_cast<double>(made.size()));
      for (int attempt = 0; attempt < 1000; ++attempt) {
        // The draw is a single index over all pixels, counted row by row. In an image 100 pixels
        // wide, index 250 gives row 2 and column 50.
        const int64_t index = RandomSampleSimpleIndex(IMPRandom(), w, h);
        const int y = static_cast<int>(index / w), x = static_cast<int>(index % w);
        const int v = image.value(x, y);
        if (withoutNull && (v == 0 || v == 255)) continue;
        // The half pixel moves the point from the pixel's corner to its centre. With a pixel width
        // of 30 and a left edge at 1000, column 50 gives 50.5 * 30 + 1000 = 2515.
        place(made[k], (x + 0.5) * image.pixelWidth + image.upperLeftX,
              (y + 0.5) * image.pixelHeight + image.upperLeftY);
        break;
      }
    }
  } else {
    // Counts per row, then the records (row, instance in row, value),
    // placed in a second pass that reads each row once.
    std::vector<std::array<int64_t, 256>> perRow(static_cast<size_t>(h));
    int64_t totals[256] = {};
    for (int y = 0; y < h; ++y) {
      readRow(y);
      perRow[static_cast<size_t>(y)].fill(0);
      for (uint8_t v : row) ++perRow[static_cast<size_t>(y)][v];
      for (int v = 0; v < 256; ++v) totals[v] += perRow[static_cast<size_t>(y)][v];
    }
    // The strata and the record counts run in parallel: records[s] tells how many pixels to draw
    // from strata[s]. Neither may be reordered on its own after this.
    const std::vector<RandomStratum> strata = RandomSampleStrata(totals, n, withoutNull, IMPRandom);
    const std::vector<int> records = RandomSampleRecords(strata, n);
    {
      // Sorted as a copy, because this block only writes debug output and the order of strata must
      // stay in step with records.
      std::vector<RandomStratum> byValue = strata;
      std::sort(byValue.begin(), byValue.end(),
                [](const RandomStratum& a, const RandomStratum& b) { return a.value < b.value; });
      int64_t pixels = 0;
      double fractions = 0;
      int quotas = 0;
      for (size_t i = 0; i < byValue.size(); ++i) {
        Debug("i %d, dfPercent %lf, pixel numbers %lld\n", static_cast<int>(i), byValue[i].fraction,
              static_cast<long long>(byValue[i].count));
        pixels += byValue[i].count;
        fractions += byValue[i].fraction;
        quotas += byValue[i].quota;
      }
      Debug("TotalPixelCheck %lld, TotalFractionCheck %f\n", static_cast<long long>(pixels), fractions);
      Debug("TotalSampleNumber %d\n", quotas);
      Debug("nSample %d, nCalculatedSampleNum %d\n", n, static_cast<int>(strata.size()));
      for (const RandomStratum& stratum : strata) Debug("nMaxSample %d\n", stratum.quota);
    }
    struct Record {
      int row;
      int64_t instance;
      int value;
    };
    std::vector<Record> wanted;
    for (size_t s = 0; s < strata.size(); ++s) {
      // Drawing covers the first half of the progress range at most, as it comes before the second
      // pass over the image.
      counter.Set(0.5 * static_cast<double>(s) / static_cast<double>(strata.size()));
      for (int r = 0; r < records[s]; ++r) {
        Debug("nCurrentInst %d, iSampleCount %d\n", static_cast<int>(wanted.size()) + 1, r);
        // t counts from 1 over all pixels of this value, from the top row down. The loop below
        // finds its row: with 3, 0 and 5 such pixels in the first rows and t = 5, rows 0 and 1
        // reach only 3, row 2 reaches 8, so the record is row 2, instance 5 - 3 = 2.
        const int64_t t = RandomSampleInstance(IMPRandom(), strata[s].count);
        int64_t above = 0;
        for (int y = 0; y < h; ++y) {
          const int64_t here = perRow[static_cast<size_t>(y)][strata[s].value];
          if (above + here >= t) {
            wanted.push_back({y, t - above, strata[s].value});
            break;
          }
          above += here;
        }
      }
    }
    // Records of the same row must stand together, since the pass below handles them in one go
    // after a single read of that row.
    std::stable_sort(wanted.begin(), wanted.end(), [](const Record& a, const Record& b) { return a.row < b.row; });
    size_t next = 0;
    auto* raster = dynamic_cast<TYRNRasterLayer*>(PostClassSourceImage(classifiedLayer));
    // The loop has no step of its own; the inner loop advances i past all records of the row. It
    // always takes at least one, the record that gave y, so the outer loop comes to an end.
    for (size_t i = 0; i < wanted.size() && next < made.size();) {
      const int y = wanted[i].row;
      readRow(y);
      for (; i < wanted.size() && wanted[i].row == y; ++i) {
        int64_t seen = 0;
        for (int x = 0; x < w; ++x) {
          // The order of the tests matters: seen is raised only for pixels that hold the wanted
          // value. In a row 7 4 7 7, value 7 and instance 2 stop at column 2. If the same record
          // was drawn twice, both samples land on that pixel.
          if (row[static_cast<size_t>(x)] != wanted[i].value || ++seen != wanted[i].instance) continue;
          double gx = x * image.pixelWidth + image.upperLeftX, gy = y * image.pixelHeight + image.upperLeftY;
          // Where the file has its own georeferencing, it replaces the position computed from
          // corner and pixel size.
          if (raster && raster->GetFileGeorefRef()) raster->GetFileGeorefRef()->RasterToGeoref(x, y, &gx, &gy);
          if (next < made.size()) place(made[next++], gx, gy);
          break;
        }
      }
    }
  }
  // An earlier load from a segment may have recorded that segment's field numbers, so they are set
  // to the sample layer's own fields before they are written.
  recordedClassField = GetClassField();
  recordedReferenceField = GetReferenceField();
  WriteFieldMetadata();
  FillTable();
  UpdateButtons();
  if (reportPanel) reportPanel->SetVecData(sampleLayer);
}

std::vector<AccuracySample> JMSAccuracyAssessment::ReadSamples() const {
  return AccuracySamplesOf(sampleLayer, GetClassField(), GetReferenceField(), nullptr);
}

AccuracyImage JMSAccuracyAssessment::GetImage() const { return AccuracyImageOf(handle, classifiedChannel); }

std::vector<AccuracyClass> JMSAccuracyAssessment::GetClasses() const { return AccuracyClassesOf(classList); }

// Rebuilds the table and rowIndex together. rowIndex maps a table row to a shape id, and samples
// outside the image get no row, so a row number must never be used as a shape id or as a sample
// number.
void JMSAccuracyAssessment::FillTable() {
  std::vector<int> ids;
  const std::vector<AccuracySample> samples =
      AccuracySamplesOf(sampleLayer, GetClassField(), GetReferenceField(), &ids);
  const AccuracyImage image = GetImage();
  rowIndex.clear();
  // Without a table, as after the window was destroyed, rowIndex is still built by the same rule,
  // so the row based methods keep working.
  if (!sampleTable) {
    for (size_t i = 0; i < samples.size(); ++i) {
      int column = 0, row = 0;
      if (AccuracyPixelOf(image, samples[i].x, samples[i].y, &column, &row)) rowIndex.push_back(ids[i]);
    }
    return;
  }
  // Sized for all samples before it is known how many lie in the image. With 10 samples and 2 of
  // them outside, rows 0 to 7 are filled and the last two stay blank.
  sampleTable->SetSize(4, static_cast<int>(samples.size()));
  sampleTable->ClearCell(0, 0, 4, static_cast<int>(samples.size()));
  for (size_t i = 0; i < samples.size(); ++i) {
    int column = 0, row = 0;
    if (!AccuracyPixelOf(image, samples[i].x, samples[i].y, &column, &row)) continue;
    const int r = static_cast<int>(rowIndex.size());
    rowIndex.push_back(ids[i]);
    char text[64];
    // Column -1 is the heading column; rows are numbered from 1 for the user.
    sampleTable->SetCellValues(-1, r, wuxText, std::to_string(r + 1).c_str(), wuxEnd);
    sampleTable->SetCellValues(
        0, r, wuxText, samples[i].classValue == -1 ? "" : std::to_string(samples[i].classValue).c_str(), wuxEnd);
    sampleTable->SetCellValues(1, r, wuxText, samples[i].reference.c_str(), wuxEnd);
    snprintf(text, sizeof text, "%10.2f", samples[i].y);
    sampleTable->SetCellValues(2, r, wuxText, text, wuxJustify, 2, wuxEnd);
    snprintf(text, sizeof text, "%10.2f", samples[i].x);
    sampleTable->SetCellValues(3, r, wuxText, text, wuxJustify, 2, wuxEnd);
  }
}

// Gives the selected class, value and name, to the current sample and moves on to the next, so
// that a series of samples can be assigned by choosing one class after another. Nothing happens
// without a class or rows, or while the class table is being sorted.
void JMSAccuracyAssessment::Transfer() {
  TYRNClassInfo* chosen = classTable ? classTable->GetFirstSelectedClass() : nullptr;
  if (!chosen || !sampleLayer || rowIndex.empty() || sorting) return;
  // If no row was chosen, or the chosen one no longer exists, the first row is used.
  const int target = currentRow >= 0 && currentRow < static_cast<int>(rowIndex.size()) ? currentRow : 0;
  const int id = rowIndex[static_cast<size_t>(target)];
  GDBSetValue(sampleLayer, id, GetClassField(), chosen->GetValue());
  GDBSetValueString(sampleLayer, id, GetReferenceField(), chosen->GetName() ? chosen->GetName() : "");
  FillTable();
  // Selected only after FillTable, which rebuilds rowIndex. The last row wraps round: with 5 rows,
  // row 4 is followed by row 0.
  SelectRow(target + 1 < static_cast<int>(rowIndex.size()) ? target + 1 : 0);
  modified = 1;
}

// Remembers the row for the next Transfer and selects its shape, and only that one, in the layer.
// A row out of range leaves the old choice in place.
void JMSAccuracyAssessment::SelectRow(int row) {
  if (!sampleLayer || row < 0 || row >= static_cast<int>(rowIndex.size())) return;
  currentRow = row;
  const int id = rowIndex[static_cast<size_t>(row)];
  GDBSetLayerSelection(sampleLayer, &id, 1);
}

void JMSAccuracyAssessment::EditCell(int column, int row, const char* text) {
  if (!sampleLayer || row < 0 || row >= static_cast<int>(rowIndex.size()) || !text) return;
  const int id = rowIndex[static_cast<size_t>(row)];
  while (*text == ' ') ++text;
  // A changed class number also sets the name if the class list knows the number; otherwise the
  // old name stays. Text that does not start with a number counts as 0.
  if (column == 0) {
    const int value = atoi(text);
    GDBSetValue(sampleLayer, id, GetClassField(), value);
    if (TYRNClassInfo* c = classList ? classList->FindClass(value) : nullptr)
      GDBSetValueString(sampleLayer, id, GetReferenceField(), c->GetName() ? c->GetName() : "");
  } else if (column == 1) {
    GDBSetValueString(sampleLayer, id, GetReferenceField(), text);
    // A typed name is stored as it is, and the first class whose name matches regardless of case
    // supplies the number. Without a match the old number stays.
    for (int i = 0; classList && i < classList->GetClassCount(); ++i) {
      TYRNClassInfo* c = classList->GetClass(i);
      if (c && c->GetName() && !strcasecmp(c->GetName(), text)) {
        GDBSetValue(sampleLayer, id, GetClassField(), c->GetValue());
        break;
      }
    }
  }
  // Reading everything back shows what was really stored. An edit of the Y or X column changes no
  // sample and is undone by this.
  FillTable();
}

void JMSAccuracyAssessment::TableCB(XOMEvent* event) {
  auto* self = static_cast<JMSAccuracyAssessment*>(event->GetTarget());
  if (event->GetCode() == YXTCellChangeEvent::Code) {
    const XOMRect& cell = static_cast<YXTCellChangeEvent*>(event)->rect;
    YXTCell_t* changed = self->sampleTable ? self->sampleTable->GetYXTCell(cell.x, cell.y) : nullptr;
    // The text is copied because EditCell ends in FillTable, which clears and rewrites the very
    // cells it came from.
    const std::string text = changed && changed->text ? changed->text : "";
    self->EditCell(cell.x, cell.y, text.c_str());
    return;
  }
  int count = 0;
  int* rows = self->sampleTable ? self->sampleTable->GetHighlightedRows(&count) : nullptr;
  if (rows && count > 0) self->SelectRow(rows[0]);
  // The array of rows belongs to the caller and is released on every path; for null this does
  // nothing.
  free(rows);
}

void JMSAccuracyAssessment::ClassTableCB(XOMEvent* event) {
  auto* self = static_cast<JMSAccuracyAssessment*>(event->GetTarget());
  // A click on the heading row re-sorts the table: the selection it makes
  // meanwhile is no choice of a class.
  if (event->GetCode() == JClassChangeEvent::Code) {
    self->sorting = 1;
  } else if (event->GetCode() == JClassValueChangeEvent::Code) {
    self->sorting = 0;
  } else if (!self->sorting) {
    self->Transfer();
  }
}

// The one place where the watched map layer changes, so that the member and the callback always go
// together. Null ends the watch.
void JMSAccuracyAssessment::WatchSampleMapLayer(TYRNMapLayer* layer) {
  if (sampleMapLayer) sampleMapLayer->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  sampleMapLayer = layer;
  if (sampleMapLayer)
    sampleMapLayer->AddCallback(WObjectDestroyEvent::Code, FollowedGoneCB, EvImmediate, this, nullptr);
}

// Forgets the samples without destroying any layer, so it can also run when the map layer is
// already on its way out. ClearSamples adds the destruction.
void JMSAccuracyAssessment::DropSampleData() {
  sampleLayer = nullptr;
  rowIndex.clear();
  currentRow = -1;
  if (reportPanel) reportPanel->SetVecData(nullptr);
  if (sampleTable) sampleTable->SetSize(4, 0);
  UpdateButtons();
}

// The field numbers are written first, so they are already in the segment when the save panel
// copies it. SavedCB takes over when that panel is destroyed.
void JMSAccuracyAssessment::Save() {
  WriteFieldMetadata();
  if (LYRSaveAsPanel* panel = sampleMapLayer ? LYRSaveAsPanel::Instance(sampleMapLayer, 0, 0) : nullptr) {
    panel->AddCallback(WUXDestroyEvent::Code, SavedCB, EvImmediate, this, nullptr);
    panel->Popup(1, static_cast<const WUXArray*>(nullptr));
  }
  modified = 0;
}

void JMSAccuracyAssessment::SavedCB(XOMEvent* event) {
  auto* self = static_cast<JMSAccuracyAssessment*>(event->GetTarget());
  // A save into another file moves the map layer onto the saved layer.
  if (!self->sampleMapLayer) return;
  self->sampleLayer = self->sampleMapLayer->GetGDBLayer();
  if (self->reportPanel) self->reportPanel->SetVecData(self->sampleLayer);
  self->FillTable();
  self->UpdateButtons();
}

void JMSAccuracyAssessment::ClearSamples() {
  if (!sampleLayer) return;
  DropSampleData();
  if (TYRNMapLayer* gone = sampleMapLayer) {
    // The watch ends before the layer is destroyed, since its samples have already been dropped
    // above and FollowedGoneCB must not do it again.
    WatchSampleMapLayer(nullptr);
    if (gone->GetParent()) gone->GetParent()->RemoveChild(gone);
    gone->DestroyNow();
  }
  if (auto* meta = dynamic_cast<TYRNClassMetaLayer*>(metaLayer)) meta->RemoveChannelName("Vector Layer");
  UpdateButtons();
}

namespace {

// Maps a mode to its place in choosers: 0 for the classified image, 1 for the reference image, 2
// for everything else, which is the vector mode.
int AccuracyChooserSlot(int mode) {
  return mode == PostEditLoadPanel::kClassified ? 0 : mode == PostEditLoadPanel::kReferencePCT ? 1 : 2;
}

}  // namespace

PostEditLoadPanel* JMSAccuracyAssessment::GetChooser(int mode) const { return choosers[AccuracyChooserSlot(mode)]; }

PostEditLoadPanel* JMSAccuracyAssessment::OpenChooser(int mode) {
  if (!handle) return nullptr;
  // A reference to the slot, so the new chooser is stored in the array. There is one chooser per
  // mode, kept and raised again on later calls. Without an open image file there is none.
  PostEditLoadPanel*& chooser = choosers[AccuracyChooserSlot(mode)];
  if (!chooser) {
    chooser = new PostEditLoadPanel(AccuracyDisplay(), handle, mode);
    chooser->AddCallback(WDataChangeEvent::Code, ChooserCB, EvImmediate, this, nullptr);
  }
  chooser->SendEvent(new WPopupEvent(chooser));
  return chooser;
}

// One handler serves all choosers; the mode of the sender decides which of its channels or fields
// are read and which loading method gets them.
void JMSAccuracyAssessment::ChooserCB(XOMEvent* event) {
  auto* self = static_cast<JMSAccuracyAssessment*>(event->GetTarget());
  auto* chooser = dynamic_cast<PostEditLoadPanel*>(event->GetSource());
  if (!chooser) return;
  switch (chooser->GetMode()) {
    case PostEditLoadPanel::kClassified:
      self->ChooseClassifiedChannel(chooser->GetFirstChannel());
      break;
    case PostEditLoadPanel::kReferencePCT:
      self->LoadReferenceImage(chooser->GetFirstChannel(), chooser->GetGreenChannel(), chooser->GetBlueChannel());
      break;
    default:
      self->LoadSamplesFromSegment(chooser->GetVectorSegment(), chooser->GetClassField(), chooser->GetReferenceField());
      break;
  }
}

void JMSAccuracyAssessment::ChooseClassifiedChannel(int channel) {
  auto* image =
      dynamic_cast<TYRNImageLayer*>(file && channel >= 1 ? file->GetLayerRef(GDB_LAYERTYPE_IMAGE, channel) : nullptr);
  auto* m = area ? dynamic_cast<TYRNMap*>(area->GetParent()) : nullptr;
  if (!image || !m) return;
  auto* classified = new TYRNMapPCTLayer(image);
  // The new layer joins the area first, so AddMapLayer later finds it in place and does not have
  // to move it.
  m->AddLayerToArea(classified, area, 0);
  SetClassifiedLayer(classified);
}

void JMSAccuracyAssessment::LoadReferenceImage(int red, int green, int blue) {
  if (!classifiedLayer || !metaLayer || !handle) return;
  // One channel is shown grey: it stands in all three places.
  const int first = red ? red : green ? green : blue;
  TYRNMapLayerFactory* factory = TYRNMapLayerFactory::Instance(TYRNGetCurrentProject());
  TYRNMapLayer* layer =
      factory ? factory->CreateRGBLayer(handle, red ? red : first, green ? green : first, blue ? blue : first)
              : nullptr;
  if (!layer) return;
  referenceLayer = layer;
  AddMapLayer(layer, "Reference Image");
}

// Copies the shapes of a vector segment into the sample layer, which is created if needed, and
// returns 1, or 0 after a warning. Existing samples are kept. If the segment is the sample layer
// itself, nothing is copied.
int JMSAccuracyAssessment::LoadSamplesFromSegment(int segment, int classField, int referenceField) {
  GDBLayer_t* source = nullptr;
  {
    IMPFatalScope quiet(0);
    source = handle && segment > 0 ? GDBGetLayer(handle, segment) : nullptr;
  }
  if (!source) {
    Warn(kAccuracyWrongVector);
    return 0;
  }
  recordedClassField = classField;
  recordedReferenceField = referenceField;
  if (!sampleLayer && !CreateSampleLayer()) {
    Warn(kAccuracyWrongVector);
    return 0;
  }
  if (source != sampleLayer) {
    for (int id = GDBGetFirst(source); id >= 0; id = GDBGetNext(source, id)) {
      // The shape keeps its id if the sample layer accepts it; otherwise any free id is taken. If
      // that fails too, the shape is left out and the copy goes on.
      int made = GDBCreateShape(sampleLayer, id);
      if (made < 0) made = GDBCreateShape(sampleLayer, -1);
      if (made < 0) continue;
      int count = 0;
      if (GDBVertex* v = GDBGetVerticesRef(source, id, &count); v && count > 0)
        GDBSetVertices(sampleLayer, made, count, v);
      // A negative field number means the segment has no such field: the class then becomes -1,
      // the mark for an unassigned sample, and the reference stays empty.
      GDBSetValue(sampleLayer, made, GetClassField(), classField >= 0 ? GDBGetValue(source, id, classField) : -1);
      const char* text = referenceField >= 0 ? GDBGetValueString(source, id, referenceField) : nullptr;
      GDBSetValueString(sampleLayer, made, GetReferenceField(), text ? text : "");
    }
  }
  // The reference text follows the class value wherever a class has it.
  for (int id = GDBGetFirst(sampleLayer); id >= 0; id = GDBGetNext(sampleLayer, id)) {
    TYRNClassInfo* c =
        classList ? classList->FindClass(static_cast<int>(GDBGetValue(sampleLayer, id, GetClassField()))) : nullptr;
    GDBSetValueString(sampleLayer, id, GetReferenceField(), c && c->GetName() ? c->GetName() : "");
  }
  modified = 1;
  WriteFieldMetadata();
  FillTable();
  UpdateButtons();
  return 1;
}

// The panel is made once and then reused with its last settings. It gets the class count here, and
// SetClassifiedLayer updates it later.
void JMSAccuracyAssessment::OpenRandomPanel() {
  if (!classList || classList->GetClassCount() == 0) return;
  if (!randomPanel) {
    randomPanel = new RandomSamplePanel(classList->GetClassCount());
    randomPanel->AddCallback(WDataChangeEvent::Code, RandomAcceptCB, EvImmediate, this, nullptr);
  }
  randomPanel->Popup();
}

void JMSAccuracyAssessment::OpenReportPanel() {
  if (!sampleLayer) return;
  // The report panel becomes a child of this object, which it asks for samples and fields;
  // DestroyRespond takes it down first.
  if (!reportPanel) reportPanel = new AccuracyReportPanel(this);
  reportPanel->Popup();
}

// Only hides the window. The panel with its samples stays, and Open raises it again.
void JMSAccuracyAssessment::Close() {
  if (window && window->IsShowing()) window->Popdown();
}

void JMSAccuracyAssessment::ButtonCB(XOMEvent* event) {
  auto* self = static_cast<JMSAccuracyAssessment*>(event->GetTarget());
  switch (AccuracyTagOf(event)) {
    case kAccInitial:
      self->OpenChooser(PostEditLoadPanel::kClassified);
      break;
    case kAccLoadPCT:
      self->OpenChooser(PostEditLoadPanel::kReferencePCT);
      break;
    case kAccVector:
      self->OpenChooser(PostEditLoadPanel::kVector);
      break;
    case kAccRandom:
      self->OpenRandomPanel();
      break;
    case kAccReport:
      self->OpenReportPanel();
      break;
    case kAccClear:
      self->ClearSamples();
      break;
    case kAccTransfer:
      self->Transfer();
      break;
    case kAccSave:
      self->Save();
      break;
    case kAccHelp:
      YXTShowHelp("Vezide_Rozezi|Accuracy_Assessment_Panel");
      break;
    default:
      // Only the answer 1 lets the panel close; any other result leaves it open. Without a display
      // there is no question and the panel closes.
      if (self->modified) {
        WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
        if (display && display->PopupDialog(2, NLSLookup("@aa_nosave:Vectors Not Saved"),
                                            NLSLookup("@aa_exitconfirm:Vectors not saved.\nAre you sure you want to "
                                                      "quit?\n"),
                                            "@@Yes|@@No", 1) != 1)
          return;
      }
      self->Close();
      break;
  }
}

void JMSAccuracyAssessment::WindowCB(XOMEvent* event) {
  auto* self = static_cast<JMSAccuracyAssessment*>(event->GetTarget());
  // The window takes its elements with it, so the table pointers are cleared as well. The methods
  // test them and go on without a display.
  if (AccuracyTagOf(event) == 1) {
    self->window = nullptr;
    self->sampleTable = nullptr;
    self->classTable = nullptr;
    return;
  }
  self->Close();
}

void JMSAccuracyAssessment::EventCB(XOMEvent* event) {
  auto* self = static_cast<JMSAccuracyAssessment*>(event->GetTarget());
  if (event->GetCode() == WPopupEvent::Code) {
    if (self->window) self->window->Popup(0, static_cast<const WUXArray*>(nullptr));
    return;
  }
  self->Close();
}

void JMSAccuracyAssessment::RandomAcceptCB(XOMEvent* event) {
  auto* self = static_cast<JMSAccuracyAssessment*>(event->GetTarget());
  RandomSamplePanel* panel = self->randomPanel;
  if (panel) self->GenerateRandomSample(panel->GetSampleCount(), panel->GetMethod(), panel->IsWithoutNull());
}

// Sorts out what has gone. The end of the session only clears its pointer, and the end of the
// sample map layer drops the samples, but in both cases the panel lives on. The end of the map,
// area or meta layer ends the panel itself.
void JMSAccuracyAssessment::FollowedGoneCB(XOMEvent* event) {
  auto* self = static_cast<JMSAccuracyAssessment*>(event->GetTarget());
  XOMEvObject* source = event->GetSource();
  if (source == self->session) {
    self->session = nullptr;
    return;
  }
  if (source == self->map) self->map = nullptr;
  if (source == self->area) self->area = nullptr;
  if (source == self->metaLayer) self->metaLayer = nullptr;
  if (source == self->sampleMapLayer) {
    // The sample layer went from the map: its samples go with it.
    self->sampleMapLayer = nullptr;
    self->DropSampleData();
    return;
  }
  // The samples' layers went with the area or meta layer.
  self->WatchSampleMapLayer(nullptr);
  self->classifiedLayer = nullptr;
  self->sampleLayer = nullptr;
  self->Close();
  // Deleted later, not at once, because this code still runs inside an event handled by the panel.
  self->RequestDeferredDelete();
}
