// The signature statistics window: the general and matrix tabs of the
// chosen class, the class matrices and their formats, and the report of all
// classes.
#include "cv/classification/sigstats.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "base/gdbfrmts/common/sigrecord.h"
#include "base/low/debug.h"
#include "base/low/matrix.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/color.h"
#include "base/xom/dispatcher.h"
#include "base/xom/events.h"
#include "cv/classification/analysiswindow.h"
#include "cv/classification/classhist.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/classlisttable.h"
#include "cv/classification/jms_saverep.h"
#include "cv/classification/session.h"
#include "cv/classification/sessionevents.h"
#include "cv/classification/sigobject.h"
#include "cv/classification/sigseparability.h"
#include "cv/classification/trainp.h"
#include "gearkit/wuevents.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/parent.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxttabcontrol.h"
#include "wux/yxt/yxttable.h"

namespace {

// The window that follows the session's current class, or null. The constructor claims it when it
// is free and the window could be built; Close and the destructor release it. A window that is
// already open does not take over afterwards, only one constructed later can.
TYRNSignatureStats* gMain = nullptr;
const int kMaxChannels = 100;
const int kCellWidth = 100;
const int kButtonRow = 32;
const XOMColor kRed(255, 0, 0);
const XOMColor kBlack(0, 0, 0);
const XOMColor kShade(240, 240, 240);

// Holds only for callbacks registered with the TYRNSignatureStats object as user data, as all
// registrations in this class do.
TYRNSignatureStats* Of(XOMEvent* event) { return static_cast<TYRNSignatureStats*>(event->GetUserData()); }

// A null colour means black text; the background is the same light grey in either case, which sets
// titles and the sample row apart from the values.
void ShadedCell(YXTTable* table, int column, int row, const char* text, const XOMColor* colour) {
  table->SetCellValues(column, row, wuxText, text, wuxForeground, colour ? colour : &kBlack, wuxBackground, &kShade,
                       wuxEnd);
}

// Has the plain function form that JMSReportOwner takes, so the owner comes back as its base type;
// an owner of another class writes nothing.
void ReportWriter(XOMEvObject* owner, FILE* file) {
  if (auto* self = dynamic_cast<TYRNSignatureStats*>(owner)) self->WriteReport(file);
}

// The inverse of the covariance, and its determinant.
std::vector<double> Inverse(const SignatureMatrices& m, double* determinant) {
  // MatrixInv works in the array it is given, so the covariance is copied first and the caller can
  // still print the original.
  std::vector<double> inverse = m.covariance;
  *determinant = 0;
  // With no channels the call is skipped, which leaves an empty inverse and a determinant of 0.
  if (m.n > 0) MatrixInv(inverse.data(), m.n, determinant);
  return inverse;
}

}  // namespace

// A null record gives n = 0 and three empty vectors, so callers can loop up to n without another
// test.
SignatureMatrices TYRNBuildSignatureMatrices(const SigRecord* record) {
  SignatureMatrices m;
  if (!record) return m;
  const int n = std::max(0, std::min<int>(record->Channels, SIG_MAX_CHANNELS));
  m.n = n;
  const size_t nn = static_cast<size_t>(n) * n;
  m.covariance.assign(nn, 0.0);
  m.correlation.assign(nn, 0.0);
  m.factor.assign(nn, 0.0);
  // k runs through the packed upper triangle row by row. For n = 3 the six packed values belong to
  // (0,0), (0,1), (0,2), (1,1), (1,2) and (2,2), so the inner loop has to start at j = i.
  int k = 0;
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j, ++k) {
      // Each packed value goes to both mirrored cells. With n = 3, k = 4 stands for i = 1, j = 2
      // and fills elements 5 and 7; on the diagonal both indexes are the same.
      m.covariance[i * n + j] = m.covariance[j * n + i] = record->Covariance[k];
      m.factor[i * n + j] = m.factor[j * n + i] = record->ICovariance[k];
    }
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      const double a = record->StdDev[r], b = record->StdDev[c];
      // Covariance divided by the product of the deviations: 6 with deviations 2 and 4 gives 0.75.
      // The test avoids dividing by almost nothing, and it also makes the diagonal 0 instead of 1
      // for a channel that hardly varies.
      m.correlation[r * n + c] = std::fabs(a) < 1e-8 || std::fabs(b) < 1e-8 ? 0.0 : m.covariance[r * n + c] / (a * b);
    }
  return m;
}

const char* TYRNSignatureMatrixFormat(const std::vector<double>& values, int triangular) {
  double largest = 0;
  // Magnitudes are compared, so a single -250000 switches the whole matrix to exponents. One
  // format serves the entire matrix, which keeps its cells comparable.
  for (double v : values) largest = std::max(largest, std::fabs(v));
  // An empty or all-zero matrix has a largest magnitude of 0 and therefore also gets the exponent
  // format.
  if (largest < 1e-5 || largest >= 1e5) return "%13.5e  ";
  return triangular ? "%12.8f  " : "%11.7f  ";
}

TYRNSignatureStats* TYRNSignatureStats::GetMain() { return gMain; }

// Returns null without a session or when no window could be built. Otherwise the object looks
// after its own end: Close destroys it when the user dismisses the window, so the caller must not
// count on the pointer staying valid.
TYRNSignatureStats* OpenSignatureStats(TYRNSession* session) {
  if (!session) return nullptr;
  auto* stats = new TYRNSignatureStats(session);
  if (!stats->GetWindow()) {
    stats->DestroyNow();
    return nullptr;
  }
  return stats;
}

TYRNSignatureStats::TYRNSignatureStats(TYRNSession* s) : TYRNObject(s, "SigStats"), session(s) {
  mcRegisterTYRNClass("TYRNSignatureStats", "TYRNObject", nullptr);
  classList = session ? session->GetClassList() : nullptr;
  BuildWindow();
  // Without a window the object stays inert: it registers no callbacks and does not become the
  // main window. OpenSignatureStats then destroys it.
  if (!window) return;
  const int first = gMain == nullptr;
  // Has to come before the first Redraw, because Shown compares gMain with this object to decide
  // whether to follow the current class.
  if (first) gMain = this;
  AddCallback(WPopdownEvent::Code, EventCB, EvNormal, nullptr, this);
  if (classList) {
    classList->AddCallback(WSigObjectChangeEvent::Code, EventCB, EvNormal, nullptr, this);
    classList->AddCallback(WSigInvalidEvent::Code, EventCB, EvNormal, nullptr, this);
    // Immediate, unlike the two signature events, so that the pointer to the class list is dropped
    // while the list is still being destroyed and not at some later turn of the queue.
    classList->AddCallback(WObjectDestroyEvent::Code, EventCB, EvImmediate, nullptr, this);
  }
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
  // The size the window really got when it popped up becomes the smallest size allowed from now
  // on, if it exceeds the defaults in the header.
  minimumWidth = std::max(minimumWidth, window->GetClientXSize());
  minimumHeight = std::max(minimumHeight, window->GetClientYSize());
  // Every new window starts on the current class, also one that is not the main window; after that
  // only the main window is kept on it by Shown.
  if (classList && classList->GetCurrentClass()) classTable->HighlightClass(classList->GetCurrentClass(), 1, 1);
  Layout();
  Redraw();
}

TYRNSignatureStats::~TYRNSignatureStats() {
  // Events queued for this window's handlers must not outlive it.
  for (XOMEventCallback handler : {EventCB, WindowCB, ButtonCB})
    DestroyMatchingEvents(EvAny, -1, nullptr, nullptr, handler, this);
  if (gMain == this) gMain = nullptr;
  RemoveCallback(-1, EventCB, EvAny, nullptr, this);
  if (classList) classList->RemoveCallback(-1, EventCB, EvAny, nullptr, this);
  // The fields are cleared before the window is popped down and destroyed, so that a handler
  // reached on the way finds no window and returns. The class table lets go of the class list
  // first.
  if (WUXWindow* former = window) {
    ForgetCallbacks(former, this);
    if (classTable) classTable->SetClassList(nullptr);
    window = nullptr;
    classTable = nullptr;
    former->Popdown();
    former->Destroy();
  }
}

// Leaves window null when there is no display; the constructor checks for that. Besides the
// widgets it registers the handlers: EventCB for table and tab selections, WindowCB for the window
// itself and ButtonCB for the buttons.
void TYRNSignatureStats::BuildWindow() {
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  if (!display) return;
  window = new WUXWindow(display, "TYRNSignatureStatsW", wuxTitle, "@SignatureStatistics:Signature Statistics",
                         wuxXSize, 520, wuxYSize, 520, wuxEnd);
  window->AddCallback(WUXPopdownEvent::Code, WindowCB, EvNormal, nullptr, this);
  window->AddCallback(WUXCloseRequestEvent::Code, WindowCB, EvNormal, nullptr, this);
  // Geometry and popup events are handled at once, so WindowCB can already run during the Popup
  // call in the constructor, while the minimum size is still the header's default.
  window->AddCallback(WUXGeometryEvent::Code, WindowCB, EvImmediate, nullptr, this);
  window->AddCallback(WUXPopupEvent::Code, WindowCB, EvImmediate, nullptr, this);
  classTable = new TYRNYXTClassListTable(window, "SignatureStatisticsYXTTable", wuxXSize, 500, wuxYSize, 150);
  classTable->SetEditable(0);
  classTable->SetSignatureColumns(0);
  classTable->SetClassList(classList);
  classTable->SetMultiSelect(0);
  classTable->AddCallback(WUXSelectEvent::Code, EventCB, EvNormal, nullptr, this);
  tabs = new YXTTabControl(window, "TabControl", WUXResList(wuxKeyFromList, wuxXSize, 500, wuxYSize, 300, wuxEnd));
  generalTab = new WUXArea(tabs, "GeneralTab", wuxText, "@@General", wuxEnd);
  matrixTab = new WUXArea(tabs, "MatrixA", wuxText, "@@Matrices", wuxEnd);
  generalTable = new YXTTable(generalTab, "GeneralTBL", wuxXSize, 480, wuxYSize, 240);
  // The tables keep the texts they are given.
  generalTable->SetContainerMode(1);
  generalTable->ShowHeadings(1, 0);
  matrixTable = new YXTTable(matrixTab, "TableMatrixTBL", wuxXSize, 480, wuxYSize, 240);
  matrixTable->SetContainerMode(1);
  matrixTable->ShowHeadings(0, 0);
  tabs->AddCallback(YXTTabSelectEvent::Code, EventCB, EvNormal, nullptr, this);
  // The first string of each pair is the name that ButtonCB compares, so a button renamed here
  // must be renamed there too; the second is only the caption.
  const char* buttons[][2] = {{"SaveRepB", "@SaveReport:Save Report"},
                              {"CloseB", "@@Close"},
                              {"SeparabilityB", "@@Separability"},
                              {"NewPanelB", "@NewPanel:New Panel"},
                              {"HelpB", "@@Help"}};
  for (const auto& b : buttons) {
    auto* button = new WUXButton(window, b[0], wuxText, b[1], wuxEnd);
    button->AddCallback(WUXSelectEvent::Code, ButtonCB, EvImmediate, nullptr, this);
  }
}

// Stacks class table, tabs and button row. For a client height of 520 the table gets 173, the tabs
// 520 - 173 - 32 = 315, and the buttons sit at y = 492.
void TYRNSignatureStats::Layout() {
  if (!window || !tabs) return;
  const int width = window->GetClientXSize(), height = window->GetClientYSize();
  const int tableHeight = std::max(60, height / 3);
  classTable->Move(0, 0);
  classTable->Resize(std::max(1, width), tableHeight);
  tabs->Move(0, tableHeight);
  tabs->Resize(std::max(1, width), std::max(1, height - tableHeight - kButtonRow));
  // Read only after the tabs were resized, since the pages and their tables must fill the new
  // client area and not the former one. The lower bound of 1 keeps sizes positive in a tiny
  // window.
  const int tabWidth = std::max(1, tabs->GetClientXSize()), tabHeight = std::max(1, tabs->GetClientYSize());
  generalTab->Resize(tabWidth, tabHeight);
  matrixTab->Resize(tabWidth, tabHeight);
  for (YXTTable* table : {generalTable, matrixTable}) {
    table->Move(0, 0);
    table->Resize(tabWidth, tabHeight);
  }
  int x = 4;
  // Buttons are not kept in fields, so they are found by type among the window's children. They
  // are placed 96 apart in child order: x = 4, 100, 196 and so on.
  for (int i = 0; i < window->GetChildren().GetCount(); ++i) {
    WUXElement* e = window->GetChildren()[i];
    if (!dynamic_cast<WUXButton*>(e)) continue;
    e->Move(x, height - kButtonRow + 4);
    x += 96;
  }
}

// The class whose signature both tabs show, or null when nothing is selected; the fill methods
// treat null like a class without a signature.
TYRNClassInfo* TYRNSignatureStats::Shown() {
  if (!classTable) return nullptr;
  // The table learns its rows when drawn.
  classTable->Draw(1);
  // The main window follows the session's current class.
  TYRNClassInfo* current = classList ? classList->GetCurrentClass() : nullptr;
  // The highlight is touched only when it differs from the current class. Other windows skip this
  // and keep the class chosen in their own table.
  if (gMain == this && current && classTable->GetFirstSelectedClass() != current)
    classTable->HighlightClass(current, 1, 1);
  return classTable->GetFirstSelectedClass();
}

// Asks the session to synchronise before asking the class list to compute. It returns no result:
// the fill methods carry on with the record they hold, and a signature event from the list brings
// the window back to Redraw.
void TYRNSignatureStats::AskForSignatures() {
  if (session) session->SendEvent(new WSessionSyncRequestEvent(session));
  if (classList) classList->SendEvent(new WSigComputeEvent(classList));
}

void TYRNSignatureStats::FillGeneral() {
  if (!generalTable) return;
  TYRNClassInfo* shown = Shown();
  TYRNSigObject* sig = shown ? shown->GetSigObject() : nullptr;
  SigRecord* record = sig ? sig->GetSignature() : nullptr;
  if (!record) {
    // No record: the three columns stay, but without rows.
    generalTable->SetSize(3, 0);
    generalTable->Draw(1);
    return;
  }
  const int n = std::max(0, std::min<int>(record->Channels, kMaxChannels));
  // One row per channel, and row n below them for the sample count.
  generalTable->SetSize(3, n + 1);
  for (int c = 0; c < 3; ++c) generalTable->SetContentWidth(c, kCellWidth);
  // An outdated signature is still shown, but in red, and a new computation is requested.
  const int valid = sig->IsValid();
  const XOMColor* colour = valid ? &kBlack : &kRed;
  if (!valid) AskForSignatures();
  const char* headings[3] = {"@@Channel", "@@Mean", "@Std_Dev:Std.Dev"};
  // Row -1 is the heading row, which takes the same colour as the values.
  for (int c = 0; c < 3; ++c)
    generalTable->SetCellValues(c, -1, wuxText, NLSLookup(headings[c]), wuxForeground, colour, wuxEnd);
  for (int i = 0; i < n; ++i) {
    generalTable->SetCellValues(0, i, wuxText, MkName("%d", record->ChannelList[i]), wuxForeground, colour, wuxEnd);
    generalTable->SetCellValues(1, i, wuxText, MkName("%g", record->Mean[i]), wuxForeground, colour, wuxEnd);
    generalTable->SetCellValues(2, i, wuxText, MkName("%g", record->StdDev[i]), wuxForeground, colour, wuxEnd);
  }
  std::string last;
  const XOMColor* lastColour = colour;
  // A custom signature shows "Custom" in place of a count. Otherwise the count must exceed the
  // number of channels, since the covariance of n channels estimated from n or fewer samples is
  // singular: with 4 channels, 4 samples give the red warning and 5 do not. A count of 0 is shown
  // without the warning.
  if (sig->IsCustom()) {
    last = "Custom";
  } else if (record->Samples != 0 && record->Samples <= record->Channels) {
    last = MkName("Samples: %d - Sample Size is too small.", record->Samples);
    lastColour = &kRed;
  } else {
    last = MkName("Samples: %d", record->Samples);
  }
  for (int c = 0; c < 3; ++c) ShadedCell(generalTable, c, n, c == 0 ? last.c_str() : "", lastColour);
  generalTable->Draw(1);
}

void TYRNSignatureStats::FillMatrices() {
  if (!matrixTable) return;
  TYRNClassInfo* shown = Shown();
  TYRNSigObject* sig = shown ? shown->GetSigObject() : nullptr;
  SigRecord* record = sig ? sig->GetSignature() : nullptr;
  // Asked before the channel count is looked at, so a signature object that has no record yet also
  // triggers the computation.
  if (sig && !sig->IsValid()) AskForSignatures();
  const int n = record ? std::max(0, std::min<int>(record->Channels, kMaxChannels)) : 0;
  if (n == 0) {
    // The table shrinks to one cell, three columns wide, to hold the message.
    matrixTable->SetSize(1, 1);
    matrixTable->SetContentWidth(0, 3 * kCellWidth);
    matrixTable->SetCellValues(0, 0, wuxText, "No Samples for this signature", wuxEnd);
    matrixTable->Draw(1);
    return;
  }
  const SignatureMatrices m = TYRNBuildSignatureMatrices(record);
  double determinant = 0;
  const std::vector<double> inverse = Inverse(m, &determinant);
  // Four matrices of n rows, five title rows and three blank rows make 4n + 8, which is 20 for
  // three channels. Adding or removing a title, blank or matrix below means changing this number.
  matrixTable->SetSize(n, 4 * n + 8);
  for (int c = 0; c < n; ++c) matrixTable->SetContentWidth(c, kCellWidth);
  // The three helpers below share this row counter and advance it, so the order in which they are
  // called is the layout of the table.
  int row = 0;
  auto title = [&](const char* text) {
    for (int c = 0; c < n; ++c) ShadedCell(matrixTable, c, row, c == 0 ? text : "", nullptr);
    ++row;
  };
  auto blank = [&] {
    for (int c = 0; c < n; ++c) matrixTable->SetCellValues(c, row, wuxText, "", wuxEnd);
    ++row;
  };
  auto lower = [&](const std::vector<double>& values, int triangular) {
    // Chosen from all n x n values, although only the cells on and below the diagonal are printed;
    // the matrices are symmetric, so the rest would repeat them.
    const char* format = TYRNSignatureMatrixFormat(values, triangular);
    for (int r = 0; r < n; ++r, ++row)
      for (int c = 0; c < n; ++c)
        matrixTable->SetCellValues(c, row, wuxText, c <= r ? MkName(format, values[r * n + c]) : "", wuxEnd);
  };
  title("Class Correlation Matrix");
  lower(m.correlation, 0);
  blank();
  title("Class Covariance Matrix");
  lower(m.covariance, 0);
  title(MkName("Determinant of Covariance Matrix = %16.8e", determinant));
  blank();
  title("Inverse of Covariance Matrix");
  lower(inverse, 0);
  blank();
  title("Triangular Inverse-Covariance Matrix");
  lower(m.factor, 1);
  matrixTable->Draw(1);
}

// Fills only the visible tab. The other one is brought up to date when it is selected, because the
// tab event also ends here through EventCB.
void TYRNSignatureStats::Redraw() {
  if (!tabs) return;
  if (tabs->GetSelectedTabIndex() == 1)
    FillMatrices();
  else
    FillGeneral();
}

// Covers every class of the list, whatever the window shows. Signatures are requested first, so
// that the loop reads the records afterwards.
void TYRNSignatureStats::WriteReport(FILE* file) {
  if (!file || !classList) return;
  classList->RequestSignatures();
  auto lower = [&](const std::vector<double>& values, int n) {
    for (int r = 0; r < n; ++r) {
      for (int c = 0; c <= r; ++c) std::fprintf(file, "%14.7g ", values[r * n + c]);
      std::fprintf(file, "\n");
    }
  };
  for (int i = 0; i < classList->GetClassCount(); ++i) {
    TYRNClassInfo* c = classList->GetClass(i);
    if (!c) continue;
    std::fprintf(file, "Value:       %d\nName:        %s\nDescription: %s\n", c->GetValue(),
                 c->GetName() ? c->GetName() : "", c->GetDescription() ? c->GetDescription() : "");
    SigRecord* record = c->GetSigObject() ? c->GetSigObject()->GetSignature() : nullptr;
    // A class without a record keeps its value, name and description in the report and has no
    // statistics below them.
    if (!record) continue;
    const SignatureMatrices m = TYRNBuildSignatureMatrices(record);
    std::fprintf(file, "Channel         Mean           Std. Dev.\n");
    for (int k = 0; k < m.n; ++k)
      std::fprintf(file, "  %3d        %9.5f       %9.5f\n", record->ChannelList[k], record->Mean[k],
                   record->StdDev[k]);
    std::fprintf(file, "Samples: %d\n\n", record->Samples);
    std::fprintf(file, "Correllation Matrix\n");
    lower(m.correlation, m.n);
    std::fprintf(file, "Covariance Matrix\n");
    lower(m.covariance, m.n);
    double determinant = 0;
    const std::vector<double> inverse = Inverse(m, &determinant);
    std::fprintf(file, "Determinant of Covariance Matrix: %16.8e\n", determinant);
    std::fprintf(file, "Inverse of Covariance Matrix\n");
    lower(inverse, m.n);
    std::fprintf(file, "Triangular Inverse-Covariance Matrix\n");
    lower(m.factor, m.n);
    std::fprintf(file, "\n\n");
  }
}

// May be reached several times for one dismissal, so the flag is set before Popdown: the popdown
// event that this causes finds closing set and is ignored. The main role is given up here and not
// left to the destructor, so a window opened in the meantime can claim it.
void TYRNSignatureStats::Close() {
  if (closing) return;
  closing = 1;
  if (gMain == this) gMain = nullptr;
  if (window) window->Popdown();
  Destroy();
}

void TYRNSignatureStats::EventCB(XOMEvent* event) {
  TYRNSignatureStats* self = Of(event);
  if (self->closing) return;
  const int code = event->GetCode();
  if (code == WPopdownEvent::Code) {
    self->Close();
    return;
  }
  if (code == WObjectDestroyEvent::Code) {
    // Table and window both drop the list before Close, so that the destructor does not call
    // RemoveCallback on an object that no longer exists.
    if (self->classTable) self->classTable->SetClassList(nullptr);
    self->classList = nullptr;
    self->Close();
    return;
  }
  if (code == WSigObjectChangeEvent::Code || code == WSigInvalidEvent::Code) {
    // One redraw covers all signature changes still queued for this window, so a run of twenty
    // events does not fill the table twenty times. Only events for this object are removed; other
    // windows keep theirs.
    DestroyMatchingEvents(EvAny, WSigObjectChangeEvent::Code, nullptr, nullptr, EventCB, self);
    DestroyMatchingEvents(EvAny, WSigInvalidEvent::Code, nullptr, nullptr, EventCB, self);
  }
  // Class and tab selections arrive here directly, without clearing the queue.
  self->Redraw();
}

void TYRNSignatureStats::WindowCB(XOMEvent* event) {
  TYRNSignatureStats* self = Of(event);
  if (self->closing || !self->window) return;
  const int code = event->GetCode();
  if (code == WUXPopdownEvent::Code || code == WUXCloseRequestEvent::Code) {
    self->Close();
    return;
  }
  // The layout runs only when GrowToMinimum returns 0, that is, when it had nothing to change
  // about the window.
  if (!GrowToMinimum(self->window, self->minimumWidth, self->minimumHeight)) self->Layout();
}

void TYRNSignatureStats::ButtonCB(XOMEvent* event) {
  TYRNSignatureStats* self = Of(event);
  auto* source = dynamic_cast<WUXElement*>(event->GetSource());
  // A source without a name gives an empty string, which matches no button.
  const std::string name = source && source->GetName() ? source->GetName() : "";
  if (name == "SaveRepB") {
    // The report is written later through ReportWriter, which hands the opened file to WriteReport
    // of this object.
    new JMSSaveReport("@SignatureSeparability-SaveStatReport:Save Statistics Report",
                      JMSReportOwner{self, ReportWriter}, "Vezide_Rozezi|Signature_Statistics_Save_Report", 0);
  } else if (name == "CloseB") {
    // Sends the event instead of calling Close directly, so the button takes the same path through
    // EventCB as a popdown event sent to this object.
    self->SendEvent(new WPopdownEvent(self));
  } else if (name == "SeparabilityB") {
    OpenSignatureSeparability(self->session);
  } else if (name == "NewPanelB") {
    // The new window does not become the main one while gMain is set, so it can stay on another
    // class for comparison.
    OpenSignatureStats(self->session);
  } else if (name == "HelpB") {
    ::DebugOver(2, "help topic %s\n",
                self->tabs && self->tabs->GetSelectedTabIndex() == 1 ? "Vezide_Rozezi|Signature_Statistics|Matrix"
                                                                     : "Vezide_Rozezi|Signature_Statistics");
  }
}

// The strings are the keys under which the openers are registered. Each opener checks the panel
// and what it needs from it, and does nothing when that is absent.
void TYRNInstallSignatureWindowOpeners() {
  RegisterTrainingPanelOpener("SignatureSeparability", [](ClassChoice* panel) {
    if (panel && panel->GetSession()) OpenSignatureSeparability(panel->GetSession());
  });
  RegisterTrainingPanelOpener("SignatureStatistics", [](ClassChoice* panel) {
    if (panel && panel->GetSession()) OpenSignatureStats(panel->GetSession());
  });
  RegisterTrainingPanelOpener("ScatterPlot", [](ClassChoice* panel) {
    if (panel && panel->GetSession()) OpenClassifyScatter(panel->GetSession());
  });
  RegisterTrainingPanelOpener("ClassHistogram", [](ClassChoice* panel) {
    // This one depends on the class list, because the histogram opens on the list's current class.
    TYRNClassInfoList* list = panel ? panel->GetClassList() : nullptr;
    if (list) OpenClassMultiHist(panel->GetSession(), list->GetCurrentClass());
  });
}
