// The separability window: the two measures computed from the session's
// signatures, the pair list and its sorts, the matrix and list views, the
// summary and the report.
#include "cv/classification/sigseparability.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/gdbfrmts/common/sigrecord.h"
#include "base/low/debug.h"
#include "base/low/matrix.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/dispatcher.h"
#include "base/xom/events.h"
#include "cv/classification/analysiswindow.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/jms_saverep.h"
#include "cv/classification/session.h"
#include "cv/classification/sessionevents.h"
#include "cv/classification/sigcalc.h"
#include "cv/classification/sigobject.h"
#include "gearkit/wuevents.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/monitor.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxttabcontrol.h"
#include "wux/yxt/yxttable.h"

namespace {

// The three per-measure arrays and the tabs share one index: 0 is the Bhattacharyya measure and 1
// the divergence, as in the class's enum. Reordering one without the others would put labels on
// the wrong results.
const char* const kMeasureLabels[2] = {"@BhattacharryaDistance:Bhattacharrya Distance",
                                       "@TransformedDivergence:Transformed Divergence"};
const char kHelpTopics[2][64] = {"Vezide_Rozezi|Signature_Separability|Bhattacharrya_Distance",
                                 "Vezide_Rozezi|Signature_Separability|Transformed_Divergence"};
const int kCellWidth = 96;
// Height in pixels that Layout keeps free below the tabs for the buttons.
const int kButtonRow = 32;

// The cast is unchecked, so every AddCallback that leads to one of these handlers must pass the
// window object itself as user data.
TYRNSignatureSeparability* Of(XOMEvent* event) { return static_cast<TYRNSignatureSeparability*>(event->GetUserData()); }

// What one class contributes: its mean, covariance and inverse covariance
// over the n channels, and its covariance determinant.
struct ClassStats {
  // 0 marks a class without a usable distribution; Bhattacharyya tests for it before it takes the
  // logarithm.
  double determinant = 0;
  // The matrices are stored by rows, n x n, so element (r, c) is at r * n + c.
  std::vector<double> mean, covariance, inverse;
};

// The packed upper triangle (row i holds columns i to n - 1) as a full
// symmetric n x n matrix.
void Unpack(const double* packed, int n, double* full) {
  // k walks the packed values in order. For n = 3, packed 0 to 5 are (0,0), (0,1), (0,2), (1,1),
  // (1,2), (2,2), and each is mirrored across the diagonal. A null array gives a zero matrix.
  int k = 0;
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) {
      full[i * n + j] = full[j * n + i] = packed ? packed[k] : 0.0;
      ++k;
    }
}

// Reads at most the first n channels' worth of a signature into full matrices, so that the two
// measures can index them freely. The result has vectors of full size even when the record can't
// be used.
ClassStats StatsOf(const SigRecord* record, int n) {
  ClassStats s;
  const size_t nn = static_cast<size_t>(n) * n;
  s.mean.assign(n, 0.0);
  s.covariance.assign(nn, 0.0);
  s.inverse.assign(nn, 0.0);
  // A missing record, one without samples or one with fewer than n channels leaves all values
  // zero. The vectors are already sized, so later indexing stays within bounds.
  if (!record || record->Samples <= 0 || record->Channels < n) return s;
  s.determinant = record->Determinant;
  for (int i = 0; i < n; ++i) s.mean[i] = record->Mean[i];
  Unpack(record->Covariance, n, s.covariance.data());
  // The factor is upper triangular: T'T is the inverse covariance.
  std::vector<double> t(nn, 0.0);
  // The packed order is the same as in Unpack, but the values are not mirrored: the elements below
  // the diagonal must stay zero for the product that follows.
  int k = 0;
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) t[i * n + j] = record->ICovariance[k++];
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      double sum = 0;
      // Element (r, c) of T'T sums t(m, r) * t(m, c). Both factors are zero once m passes the
      // smaller of r and c, so the sum can stop there.
      for (int m = 0; m <= std::min(r, c); ++m) sum += t[m * n + r] * t[m * n + c];
      s.inverse[r * n + c] = sum;
    }
  return s;
}

// Divergence of two normal distributions, scaled to 2. With one channel, both variances 1 and
// means 4 apart, q is 4 * (1 + 1) * 4 = 32 and s is 2, so d is 16 and the result 2 * (1 -
// exp(-2)), about 1.729.
double Divergence(const ClassStats& a, const ClassStats& b, int n) {
  double q = 0, s = 0;
  for (int r = 0; r < n; ++r) {
    double t = 0;
    // t is row r of (inverse A + inverse B) times the difference of the means; q collects the
    // difference times t, which is the part due to the means.
    for (int c = 0; c < n; ++c) t += (a.inverse[r * n + c] + b.inverse[r * n + c]) * (a.mean[c] - b.mean[c]);
    q += (a.mean[r] - b.mean[r]) * t;
    // Adds the traces of inverse B times A and inverse A times B. Each trace is n when the
    // covariances are equal, so subtracting 2n below leaves nothing for equal covariances.
    for (int c = 0; c < n; ++c)
      s += b.inverse[r * n + c] * a.covariance[c * n + r] + a.inverse[r * n + c] * b.covariance[c * n + r];
  }
  const double d = 0.5 * (s - 2.0 * n + q);
  return 2.0 * (1.0 - std::exp(-d / 8.0));
}

// Bhattacharyya distance B turned into 2 * (1 - exp(-B)). Identical distributions give 0. With one
// channel, both variances 1 and means 4 apart, q is 16, B is 2 and the result about 1.729, the
// same as Divergence gives, because the covariances are equal.
double Bhattacharyya(const ClassStats& a, const ClassStats& b, int n) {
  // A class whose covariance has no positive determinant has no
  // distribution to compare; any positive determinant has, also one below
  // 1, whose logarithm is negative.
  if (n <= 0 || !(a.determinant > 0) || !(b.determinant > 0)) return 2.0;
  std::vector<double> m(static_cast<size_t>(n) * n);
  for (size_t k = 0; k < m.size(); ++k) m[k] = (a.covariance[k] + b.covariance[k]) / 2.0;
  double det = 0;
  // From here on m holds the inverse of the averaged covariance, and det the determinant of the
  // average before inversion. The loop below relies on both.
  MatrixInv(m.data(), n, &det);
  // Written as a negated comparison so that a NaN determinant also ends here, with the pair
  // counted as fully separable.
  if (!(det > 0)) return 2.0;
  double q = 0;
  for (int r = 0; r < n; ++r) {
    double t = 0;
    for (int c = 0; c < n; ++c) t += m[r * n + c] * (a.mean[c] - b.mean[c]);
    q += (a.mean[r] - b.mean[r]) * t;
  }
  // The first term measures the distance of the means, the logarithms the difference in shape.
  // When both covariances are equal the three determinants agree and the logarithms cancel: 1/2 -
  // 1/4 - 1/4.
  const double distance = q / 8.0 + std::log(det) / 2.0 - std::log(a.determinant) / 4.0 - std::log(b.determinant) / 4.0;
  return 2.0 * (1.0 - std::exp(-distance));
}

// The target must hold 13 bytes: up to 12 characters and the terminator. Longer names are cut, and
// a null name becomes empty.
void CopyName(char* to, const char* name) { std::snprintf(to, 13, "%.12s", name ? name : ""); }

void HelpCB(XOMEvent* event) {
  TYRNSignatureSeparability* self = Of(event);
  DebugOver(2, "help topic %s\n", kHelpTopics[self->GetMeasure() & 1]);
}

// Adapter for the save dialog, which knows its owner only as an event object; an owner of another
// type writes nothing.
void ReportWriter(XOMEvObject* owner, FILE* file) {
  if (auto* self = dynamic_cast<TYRNSignatureSeparability*>(owner)) self->WriteReport(file);
}

}  // namespace

// The constructor can't report failure, so a null window is the sign that there was no display.
// The half-built object is then destroyed here and the caller gets null.
TYRNSignatureSeparability* OpenSignatureSeparability(TYRNSession* session) {
  if (!session) return nullptr;
  auto* window = new TYRNSignatureSeparability(session);
  if (!window->GetWindow()) {
    window->DestroyNow();
    return nullptr;
  }
  return window;
}

TYRNSignatureSeparability::TYRNSignatureSeparability(TYRNSession* s)
    : TYRNObject(nullptr, "TYRNSignatureSeparability"), session(s) {
  mcRegisterTYRNClass("TYRNSignatureSeparability", "TYRNObject", nullptr);
  classList = session ? session->GetClassList() : nullptr;
  BuildWindow();
  // Without a window nothing is subscribed, so the object can be destroyed at once by
  // OpenSignatureSeparability.
  if (!window) return;
  Watch(1);
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
  // The size after popup becomes the lower limit if it exceeds the defaults of 270 by 325;
  // WindowCB hands it to GrowToMinimum on geometry changes.
  minimumWidth = std::max(minimumWidth, window->GetClientXSize());
  minimumHeight = std::max(minimumHeight, window->GetClientYSize());
  Layout();
  // The first fill of the table goes through the event queue: EventCB receives this event and
  // calls Redraw.
  SendEvent(new WResizeEvent(this));
}

TYRNSignatureSeparability::~TYRNSignatureSeparability() {
  // Events queued for this window's handlers must not outlive it.
  for (XOMEventCallback handler : {EventCB, WindowCB, ButtonCB, ControlCB, HeadingCB, HelpCB})
    DestroyMatchingEvents(EvAny, -1, nullptr, nullptr, handler, this);
  Watch(0);
  // The member is cleared before the window goes down, so a late call to WindowCB or Layout finds
  // null and returns. The callbacks are dropped first for the same reason.
  if (WUXWindow* former = window) {
    ForgetCallbacks(former, this);
    window = nullptr;
    former->Popdown();
    former->Destroy();
  }
}

void TYRNSignatureSeparability::Watch(int on) {
  // Removal comes first in both cases, so calling Watch(1) twice doesn't register a handler twice.
  // The session and class list must still exist, or their pointers be null, when this runs.
  RemoveCallback(-1, EventCB, EvAny, nullptr, this);
  if (session) session->RemoveCallback(-1, EventCB, EvAny, nullptr, this);
  if (classList) classList->RemoveCallback(-1, EventCB, EvAny, nullptr, this);
  if (!on) return;
  AddCallback(WPopupEvent::Code, EventCB, EvNormal, nullptr, this);
  AddCallback(WResizeEvent::Code, EventCB, EvNormal, nullptr, this);
  AddCallback(WPopdownEvent::Code, EventCB, EvNormal, nullptr, this);
  AddCallback(WSigObjectChangeEvent::Code, EventCB, EvNormal, nullptr, this);
  if (session) {
    // Immediate, because the pointer to the session has to be dropped while the session still
    // exists; a queued event would arrive too late. The same holds for the destruction of the
    // class list below.
    session->AddCallback(WObjectDestroyEvent::Code, EventCB, EvImmediate, nullptr, this);
    session->AddCallback(WSessionSyncEvent::Code, EventCB, EvNormal, nullptr, this);
  }
  if (classList) {
    classList->AddCallback(WSigObjectChangeEvent::Code, EventCB, EvNormal, nullptr, this);
    classList->AddCallback(WSigInvalidEvent::Code, EventCB, EvNormal, nullptr, this);
    classList->AddCallback(JClassDeletionEvent::Code, EventCB, EvImmediate, nullptr, this);
    classList->AddCallback(WObjectDestroyEvent::Code, EventCB, EvImmediate, nullptr, this);
  }
}

void TYRNSignatureSeparability::BuildWindow() {
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  // Leaves window null, which the constructor and OpenSignatureSeparability take as failure.
  if (!display) return;
  window = new WUXWindow(display, "TYRNSignatureSeparabilityW", wuxTitle,
                         "@SignatureSeparability:Signature Separability", wuxXSize, 460, wuxYSize, 400, wuxEnd);
  window->AddCallback(WUXPopdownEvent::Code, WindowCB, EvNormal, nullptr, this);
  window->AddCallback(WUXCloseRequestEvent::Code, WindowCB, EvNormal, nullptr, this);
  window->AddCallback(WUXGeometryEvent::Code, WindowCB, EvImmediate, nullptr, this);
  window->AddCallback(WUXPopupEvent::Code, WindowCB, EvImmediate, nullptr, this);
  tabs = new YXTTabControl(window, "TabCon", WUXResList(wuxKeyFromList, wuxXSize, 460, wuxYSize, 360, wuxEnd));
  const char* tabNames[2] = {"BhattTab", "TransA"};
  const char* radioAreas[2] = {"BhattRadioManA", "TransRadioManA"};
  const char* summaryNames[2] = {"BhattAverageL", "TransAverageL"};
  const char* radioNames[2] = {"RadioManBhattRM", "RadioManTransRM"};
  const char* tableNames[2] = {"TableBhattTBL", "TableTransTBL"};
  for (int m = 0; m < 2; ++m) {
    auto* tab = new WUXArea(tabs, tabNames[m], wuxText, kMeasureLabels[m], wuxEnd);
    tabAreas[m] = tab;
    auto* radioArea = new WUXArea(tab, radioAreas[m], wuxEnd);
    summaries[m] = new WUXLabel(tab, summaryNames[m], wuxText, "", wuxEnd);
    radios[m] = new WUXRadioManager(radioArea, radioNames[m], wuxTokenString,
                                    "@ReportRM_Matrix:Matrix|@ReportRM_SortedList:Sorted List", wuxEnd);
    // Selected before the callback is attached, so that the initial choice doesn't reach ControlCB
    // while the window is still being built.
    radios[m]->SetSelection(0, 0, 0);
    radios[m]->AddCallback(WUXSelectEvent::Code, ControlCB, EvImmediate, nullptr, this);
    tables[m] = new YXTTable(tab, tableNames[m], wuxXSize, 400, wuxYSize, 200);
    tables[m]->SetContainerMode(1);
    tables[m]->ShowHeadings(1, 1);
    // Clicks are caught on the table's own pixmap; HeadingCB works out which cell was hit.
    if (WUXPixmap* pixmap = tables[m]->GetPixmap())
      pixmap->AddCallback(WUXButtonPressEvent::Code, HeadingCB, EvImmediate, nullptr, this);
  }
  tabs->AddCallback(YXTTabSelectEvent::Code, ControlCB, EvImmediate, nullptr, this);
  struct Button {
    const char* name;
    const char* text;
    XOMEventCallback callback;
  } buttons[] = {{"CloseB", "@@Close", ButtonCB},
                 {"SaveReportB", "@SaveReport:Save Report", ButtonCB},
                 {"HelpB", "@@Help", HelpCB}};
  for (const Button& b : buttons) {
    auto* button = new WUXButton(window, b.name, wuxText, b.text, wuxEnd);
    button->AddCallback(WUXSelectEvent::Code, b.callback, EvImmediate, nullptr, this);
  }
  // SummaryText describes the current measure, so measure is switched for each label and then put
  // back. With no classes counted yet, both labels get the form with empty values.
  for (int m = 0; m < 2; ++m) {
    measure = m;
    summaries[m]->SetText(SummaryText().c_str(), 0);
  }
  measure = 0;
}

void TYRNSignatureSeparability::Layout() {
  if (!window || !tabs) return;
  const int width = window->GetClientXSize(), height = window->GetClientYSize();
  tabs->Move(0, 0);
  tabs->Resize(std::max(1, width), std::max(1, height - kButtonRow));
  // The buttons are placed in child order at x = 4, 104 and 204; children that aren't buttons are
  // skipped.
  int x = 4;
  for (int i = 0; i < window->GetChildren().GetCount(); ++i) {
    WUXElement* e = window->GetChildren()[i];
    if (!dynamic_cast<WUXButton*>(e)) continue;
    e->Move(x, height - kButtonRow + 4);
    x += 100;
  }
  const int tabWidth = std::max(1, tabs->GetClientXSize()), tabHeight = std::max(1, tabs->GetClientYSize());
  // The table starts at 52 + 110 + 4 = 166 pixels from the top of the tab, under the view choice
  // and the summary. The minimum of 1 in the sizes keeps a very small window from giving zero or
  // negative extents.
  const int radioHeight = 52, summaryHeight = 110, tableTop = radioHeight + summaryHeight + 4;
  for (int m = 0; m < 2; ++m) {
    tabAreas[m]->Resize(tabWidth, tabHeight);
    radios[m]->GetParent()->Move(0, 0);
    radios[m]->GetParent()->Resize(tabWidth, radioHeight);
    summaries[m]->Move(4, radioHeight);
    summaries[m]->Resize(std::max(1, tabWidth - 8), summaryHeight);
    tables[m]->Move(0, tableTop);
    tables[m]->Resize(tabWidth, std::max(1, tabHeight - tableTop - 8));
  }
}

// Counts ordinary classes while scanning the values 0 to 255. With ordinary classes at values 1, 4
// and 9, position 1 is the class with value 4 and position 3 is null. Compute and FillCells rely
// on that null to find the end.
TYRNClassInfo* TYRNSignatureSeparability::GetClassAt(int position) const {
  if (!classList || position < 0) return nullptr;
  int p = 0;
  for (int value = 0; value < 256; ++value) {
    TYRNClassInfo* c = classList->FindClass(value);
    // The NULL and tied classes have no training areas of their own:
    // they are not compared.
    if (!c || TYRNClassInfo::IsReservedValue(value)) continue;
    if (p++ == position) return c;
  }
  return nullptr;
}

// Works in four passes: class statistics, pair values, extremes and average, then the pair
// records. The results are stored under the current measure, but classCount is shared by both.
void TYRNSignatureSeparability::Compute() {
  const int m = measure;
  std::vector<TYRNClassInfo*> classes;
  for (TYRNClassInfo* c; (c = GetClassAt(static_cast<int>(classes.size()))) != nullptr;) classes.push_back(c);
  classCount = static_cast<int>(classes.size());
  // Old results are dropped before the count is checked, so with fewer than two classes the
  // measure stays marked as not computed.
  pairs[m].clear();
  computed[m] = 0;
  if (classCount < 2) return;
  const int k = classCount;
  // The progress display is used from 76 classes on, which is 2850 pairs. Each of the four passes
  // advances it by a quarter.
  WUXMonitor* monitor = k > 75 ? TYRNSession::GetMonitor(0) : nullptr;
  auto progress = [&](double fraction, const char* text) {
    if (monitor) WUXMonitorProgress(fraction, text, monitor);
  };
  auto signatureOf = [&](TYRNClassInfo* c) -> SigRecord* {
    TYRNSigObject* sig = c->GetSigObject();
    // Only a signature that isn't valid is calculated, so a valid custom one is used as it stands.
    // The signature object is fetched again afterwards rather than trusting the earlier pointer.
    if (sig && !sig->IsValid()) TYRNSigCalc::Open(session, c, 1);
    sig = c->GetSigObject();
    return sig ? sig->GetSignature() : nullptr;
  };
  SigRecord* second = signatureOf(classes[1]);
  // The channel count comes from the class at position 1 and applies to all classes. StatsOf
  // leaves a class with fewer channels at zero; without a record n is 0 and Bhattacharyya returns
  // 2 for each pair.
  const int n = second ? std::max(0, std::min<int>(second->Channels, SIG_MAX_CHANNELS)) : 0;
  std::vector<ClassStats> stats;
  for (int v = 0; v < k; ++v) {
    progress(0.25 * v / k, MkName("Generate a detail line for %d class from %d", v, k));
    stats.push_back(StatsOf(signatureOf(classes[v]), n));
  }
  // Only the elements below the diagonal are filled and read: row i holds the pairs of class i
  // with the classes before it.
  std::vector<double> values(static_cast<size_t>(k) * k, 0.0);
  for (int i = 1; i < k; ++i) {
    progress((static_cast<double>(i) / k + 1) * 0.25,
             MkName(m ? "Calculate transformed divergence matrix for %d class from %d"
                      : "Calculate Bhattacharrya distance matrix for %d class from %d",
                    i, k));
    for (int j = 0; j < i; ++j)
      values[static_cast<size_t>(i) * k + j] =
          m ? Divergence(stats[i], stats[j], n) : Bhattacharyya(stats[i], stats[j], n);
  }
  double sum = 0;
  // Both starting values lie outside the 0 to 2 scale, so the first pair on that scale replaces
  // them.
  maximum[m] = -1.0;
  minimum[m] = 2.5;
  for (int i = 1; i < k; ++i) {
    progress(0.5 + 0.25 * i / k, MkName("Find out the average, maximum, minimum for %d class from %d", i, k));
    for (int j = 0; j < i; ++j) {
      const double value = values[static_cast<size_t>(i) * k + j];
      sum += value;
      if (value > maximum[m]) maximum[m] = value;
      // The comparison is strict, so among equal minimums the first pair found is kept: the lowest
      // i, then the lowest j.
      if (value < minimum[m]) {
        minimum[m] = value;
        minimumPair[m][0] = j;
        minimumPair[m][1] = i;
      }
    }
  }
  // The divisor is the number of unordered pairs: 4 classes give 4 * 3 / 2 = 6.
  average[m] = sum / (k * (k - 1) / 2.0);
  for (int i = 1; i < k; ++i) {
    progress(0.75 + 0.25 * i / k, "Matrix initializing");
    for (int j = 0; j < i; ++j) {
      SeparabilityPair pair{};
      CopyName(pair.firstName, classes[i]->GetName());
      CopyName(pair.secondName, classes[j]->GetName());
      pair.separability = values[static_cast<size_t>(i) * k + j];
      // The index identifies the pair however the list is sorted. With 4 classes, the pair of
      // positions 2 and 1 has index 2 * 4 + 1 = 9. It can be decoded only with the same class
      // count.
      pair.pairIndex = i * k + j;
      pairs[m].push_back(pair);
    }
  }
  progress(1.0, nullptr);
  computed[m] = 1;
  // -2 matches no sort key, so the call below can't return early on a key left over from the
  // previous results.
  sortKey[m] = -2;
  SortPairs(-1);
}

void TYRNSignatureSeparability::SortPairs(int key) {
  const int m = measure;
  // Remembered before the early return and for both measures together, so the list view can return
  // to it after the matrix view. Key -1 leaves the choice untouched.
  if (key >= 0 && key <= 2) chosenSort = key;
  if (key == sortKey[m]) return;
  auto names = [](const char* a, const char* b) { return std::strcmp(a, b); };
  auto less = [&](const SeparabilityPair& a, const SeparabilityPair& b) {
    int order = 0;
    switch (key) {
      // Each key falls back on the other columns when values tie. Names compare by byte value and
      // only over the 12 characters kept, so longer names that differ later count as equal.
      case 0:
        if ((order = names(a.firstName, b.firstName)) == 0 && (order = names(a.secondName, b.secondName)) == 0)
          return a.separability < b.separability;
        return order < 0;
      case 1:
        if ((order = names(a.secondName, b.secondName)) != 0) return order < 0;
        if (a.separability != b.separability) return a.separability < b.separability;
        return names(a.firstName, b.firstName) < 0;
      case 2:
        if (a.separability != b.separability) return a.separability < b.separability;
        if ((order = names(a.firstName, b.firstName)) != 0) return order < 0;
        return names(a.secondName, b.secondName) < 0;
      default:
        return a.pairIndex < b.pairIndex;
    }
  };
  std::stable_sort(pairs[m].begin(), pairs[m].end(), less);
  sortKey[m] = key;
}

std::string TYRNSignatureSeparability::SummaryText() const {
  const int m = measure;
  // Before any count of classes the text is an empty form; once classes have been counted and
  // there are too few, the message below replaces it.
  if (!computed[m] && classCount == 0)
    return MkName("%s: %s\n-\n%s: \n%s: \n%s: \n-\n-\n",
                  NLSLookup("@Separability_SeparabilityMeasure:Separability Measure"), NLSLookup(kMeasureLabels[m]),
                  NLSLookup("@Separability_AverageSeparability:Average Separability"),
                  NLSLookup("@Separability_MinimumSeparability:Minimum Separability"),
                  NLSLookup("@Separability_MaximumSeparability:Maximum Separability"));
  if (!computed[m] || classCount < 2)
    return NLSLookup(
        "@Separability_NoClasses:Not enough classes to produce report.\nThere must be more than one class.");
  // The stored positions are looked up again in the class list, so a class no longer found is
  // shown with an empty name.
  TYRNClassInfo* low = GetClassAt(minimumPair[m][0]);
  TYRNClassInfo* high = GetClassAt(minimumPair[m][1]);
  std::string text = NLSLookup("@Separability_SeparabilityMeasure:Separability Measure");
  text += MkName(": %s\n\n", NLSLookup(kMeasureLabels[m]));
  text += MkName("%s: %8.6f\n", NLSLookup("@Separability_AverageSeparability:Average Separability"), average[m]);
  text += MkName("%s: %8.6f\n", NLSLookup("@Separability_MinimumSeparability:Minimum Separability"), minimum[m]);
  text += MkName("%s: %8.6f\n", NLSLookup("@Separability_MaximumSeparability:Maximum Separability"), maximum[m]);
  text += NLSLookup("@Separability_SignaturePairWith:Signature pair with");
  text += MkName("\n%s: (%s,%s)", NLSLookup("@Separability_MinimumSeparability:Minimum Separability"),
                 low && low->GetName() ? low->GetName() : "", high && high->GetName() ? high->GetName() : "");
  return text;
}

// Brings the current measure's table and summary up to date. It computes only when the results are
// marked stale, so resizing or switching the view reuses them.
void TYRNSignatureSeparability::FillCells() {
  const int m = measure;
  YXTTable* table = tables[m];
  if (!table) return;
  // Counted afresh from the class list, because classCount only reflects the last Compute.
  int listed = 0;
  while (GetClassAt(listed)) ++listed;
  if (listed < 2) {
    classCount = listed;
    pairs[m].clear();
    computed[m] = 0;
    table->SetSize(0, 0);
  } else {
    if (!computed[m]) {
      TYRNSigCalc::Open(session, nullptr, 1);
      Compute();
      // Compute leaves the pairs in pair order, so a sort chosen earlier has to be applied again
      // for the list view.
      SortPairs(mode == kSortedList ? chosenSort : -1);
    }
    const int k = classCount;
    if (mode == kMatrix) {
      // Lets the matrix find a pair by index whatever the sort order. The pointers refer into the
      // pairs vector, so it must not be sorted or refilled while they are in use. classCount must
      // still be the K used for the indexes.
      std::vector<const SeparabilityPair*> byIndex(static_cast<size_t>(k) * k, nullptr);
      for (const SeparabilityPair& p : pairs[m]) byIndex[static_cast<size_t>(p.pairIndex)] = &p;
      table->ShowHeadings(1, 1);
      // The first class needs no row and the last no column: rows stand for positions 1 to K - 1,
      // columns for 0 to K - 2.
      table->SetSize(k - 1, k - 1);
      table->SetCellValues(-1, -1, wuxText, NLSLookup("@@Name"), wuxEnd);
      for (int c = 0; c < k - 1; ++c) {
        table->SetContentWidth(c, kCellWidth);
        // Column c takes its heading from the pair (c + 1, c), whose second name is class c. With
        // 4 classes and c = 1 that is index 9. Index -1 in the cell calls addresses the headings.
        const SeparabilityPair* p = byIndex[static_cast<size_t>(c + 1) * k + c];
        table->SetCellValues(c, -1, wuxText, p ? MkName("%-12s", p->secondName) : "", wuxEnd);
      }
      for (int r = 0; r < k - 1; ++r) {
        // The pair (r + 1, 0) exists for each row and has the class of that row as its first name.
        const SeparabilityPair* head = byIndex[static_cast<size_t>(r + 1) * k];
        table->SetCellValues(-1, r, wuxText, head ? MkName("%-12s", head->firstName) : "", wuxEnd);
        for (int c = 0; c < k - 1; ++c) {
          // Cells to the right of the diagonal have no pair of their own and are written empty.
          const SeparabilityPair* p = c <= r ? byIndex[static_cast<size_t>(r + 1) * k + c] : nullptr;
          table->SetCellValues(c, r, wuxText, p ? MkName("%12.6f", p->separability) : "", wuxEnd);
        }
      }
    } else {
      table->ShowHeadings(1, 0);
      const int rows = static_cast<int>(pairs[m].size());
      table->SetSize(3, rows);
      const char* headings[3] = {"@SortedList_Name1:Name 1", "@SortedList_Name2:Name 2", "@@Separability"};
      for (int c = 0; c < 3; ++c) {
        table->SetContentWidth(c, kCellWidth);
        table->SetCellValues(c, -1, wuxText, NLSLookup(headings[c]), wuxEnd);
      }
      for (int r = 0; r < rows; ++r) {
        const SeparabilityPair& p = pairs[m][static_cast<size_t>(r)];
        table->SetCellValues(0, r, wuxText, p.firstName, wuxEnd);
        table->SetCellValues(1, r, wuxText, p.secondName, wuxEnd);
        table->SetCellValues(2, r, wuxText, MkName("%12.6f", p.separability), wuxEnd);
      }
    }
  }
  // Set after the computation, since the text reads its average, extremes and class count.
  if (summaries[m]) summaries[m]->SetText(SummaryText().c_str(), 0);
  table->Draw(1);
}

// Prints what has been computed, in the current measure, view and sort order; it doesn't start a
// computation. Without results only the summary text is written.
void TYRNSignatureSeparability::WriteReport(FILE* file) {
  if (!file) return;
  const int m = measure;
  std::fprintf(file, "%s\n\n", SummaryText().c_str());
  if (!computed[m] || classCount < 2) return;
  const int k = classCount;
  if (mode == kMatrix) {
    std::vector<const SeparabilityPair*> byIndex(static_cast<size_t>(k) * k, nullptr);
    for (const SeparabilityPair& p : pairs[m]) byIndex[static_cast<size_t>(p.pairIndex)] = &p;
    std::fprintf(file, "  |  %12s", "");
    // The heading names all K classes, while row i has only i values, so the last column stays
    // empty.
    for (int c = 0; c < k; ++c) {
      TYRNClassInfo* info = GetClassAt(c);
      char name[13];
      CopyName(name, info ? info->GetName() : "");
      std::fprintf(file, "  |  %-12s", name);
    }
    std::fprintf(file, "  |  \n");
    for (int i = 1; i < k; ++i) {
      const SeparabilityPair* head = byIndex[static_cast<size_t>(i) * k];
      std::fprintf(file, "  |  %-12s", head ? head->firstName : "");
      for (int j = 0; j < i; ++j) {
        const SeparabilityPair* p = byIndex[static_cast<size_t>(i) * k + j];
        std::fprintf(file, "  |  %12.6f", p ? p->separability : 0.0);
      }
      std::fprintf(file, "  |  \n");
    }
  } else {
    std::fprintf(file, "  |  %-12s  |  %-12s  |  %12s  |  \n", "Name 1", "Name 2", "Separability");
    for (const SeparabilityPair& p : pairs[m])
      std::fprintf(file, "  |  %-12s  |  %-12s  |  %12.6f  |  \n", p.firstName, p.secondName, p.separability);
  }
}

void TYRNSignatureSeparability::SetMeasure(int m) {
  m = m ? 1 : 0;
  if (m == measure) return;
  // Both tabs show the same order: the measure left behind hands on its sort.
  const int key = sortKey[measure];
  // Set before the tab is selected: if that raises a tab event, ControlCB calls back with the same
  // measure and the test above ends it.
  measure = m;
  if (tabs && tabs->GetSelectedTabIndex() != m) tabs->SelectTab(m);
  // A measure not yet computed has nothing to sort; FillCells sorts it after computing.
  if (computed[m]) SortPairs(key);
  Redraw();
}

void TYRNSignatureSeparability::SetMode(int md) {
  mode = md ? kSortedList : kMatrix;
  // Keeps the choice on both tabs equal. A radio that already shows the mode, such as the one the
  // user just clicked, isn't set again.
  for (WUXRadioManager* radio : radios)
    if (radio && radio->GetSelection() != mode) radio->SetSelection(mode, 0, 0);
  // The list uses the last clicked column, or pair order if none was clicked; the matrix always
  // goes back to pair order.
  if (computed[measure]) SortPairs(mode == kSortedList ? chosenSort : -1);
  Redraw();
}

void TYRNSignatureSeparability::Redraw() {
  // An unsupervised session, or one already gone, leaves the table as it is.
  if (session && session->IsSupervised()) FillCells();
}

void TYRNSignatureSeparability::EventCB(XOMEvent* event) {
  TYRNSignatureSeparability* self = Of(event);
  if (self->closing) return;
  const int code = event->GetCode();
  if (code == WObjectDestroyEvent::Code) {
    self->closing = 1;
    // Must come before the pointers are cleared, because Watch removes the callbacks through them.
    self->Watch(0);
    self->session = nullptr;
    self->classList = nullptr;
    self->DestroyNow();
    return;
  }
  if (code == WPopdownEvent::Code) {
    self->closing = 1;
    self->Watch(0);
    self->Destroy();
    return;
  }
  if (code == WSessionSyncEvent::Code) {
    // Further queued events of this kind are dropped, so a burst leads to one request for
    // signatures.
    DestroyMatchingEvents(EvAny, code, nullptr, nullptr, EventCB, self);
    if (self->classList) self->classList->RequestSignatures();
    return;
  }
  if (code == WPopupEvent::Code && self->window) self->window->Popup(0, static_cast<const WUXArray*>(nullptr));
  if (code == WSigObjectChangeEvent::Code || code == JClassDeletionEvent::Code || code == WSigInvalidEvent::Code) {
    // A series of changes with the same code leads to one recomputation. Both measures become
    // stale because they are derived from the same signatures.
    DestroyMatchingEvents(EvAny, code, nullptr, nullptr, EventCB, self);
    self->computed[0] = self->computed[1] = 0;
  }
  // Resize and popup events arrive here too and redraw from the existing results.
  self->Redraw();
}

void TYRNSignatureSeparability::WindowCB(XOMEvent* event) {
  TYRNSignatureSeparability* self = Of(event);
  if (self->closing || !self->window) return;
  const int code = event->GetCode();
  if (code == WUXPopdownEvent::Code || code == WUXCloseRequestEvent::Code) {
    self->closing = 1;
    self->Watch(0);
    self->Destroy();
    return;
  }
  // The layout runs only when GrowToMinimum returns 0.
  if (!GrowToMinimum(self->window, self->minimumWidth, self->minimumHeight)) self->Layout();
}

void TYRNSignatureSeparability::ButtonCB(XOMEvent* event) {
  TYRNSignatureSeparability* self = Of(event);
  auto* source = dynamic_cast<WUXElement*>(event->GetSource());
  const char* name = source ? source->GetName() : nullptr;
  if (name && !std::strcmp(name, "SaveReportB")) {
    new JMSSaveReport("@SignatureSeparability-SaveSepReport:Save Separability Report",
                      JMSReportOwner{self, ReportWriter}, "Vezide_Rozezi|Signature_Separability_Saving_Reports", 0);
    return;
  }
  // Closing is posted as an event instead of destroying the window here, inside the callback of
  // its own button.
  self->SendEvent(new WPopdownEvent(self));
}

void TYRNSignatureSeparability::ControlCB(XOMEvent* event) {
  TYRNSignatureSeparability* self = Of(event);
  if (self->closing) return;
  // Tabs and view choices share this handler: the event code tells the tabs apart, the source's
  // type the radios.
  if (event->GetCode() == YXTTabSelectEvent::Code) {
    self->SetMeasure(self->tabs->GetSelectedTabIndex());
    return;
  }
  auto* radio = dynamic_cast<WUXRadioManager*>(event->GetSource());
  if (radio) self->SetMode(radio->GetSelection());
}

void TYRNSignatureSeparability::HeadingCB(XOMEvent* event) {
  TYRNSignatureSeparability* self = Of(event);
  auto* press = dynamic_cast<WUXButtonEvent*>(event);
  YXTTable* table = self->tables[self->measure];
  if (!press || !table || self->mode != kSortedList || press->GetButton() != 1) return;
  int column = -1, row = -1;
  // Only a click on a column heading counts, which is row -1. Columns 0 to 2 are at the same time
  // the sort keys.
  if (!table->ScreenToCell(event, &column, &row) || row != -1 || column < 0 || column > 2) return;
  self->SortPairs(column);
  // Asks for a redraw through EventCB, outside the handling of the mouse click.
  self->SendEvent(new WResizeEvent(self));
}
