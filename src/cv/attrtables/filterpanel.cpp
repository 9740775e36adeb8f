// The filter panel: its window, the kernel size rules, the custom kernel
// table with its file, and the filters it sets on the layer's ports or
// hands to the filter job.
#include "cv/attrtables/filterpanel.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/nls.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnundo.h"
#include "base/render/renderers/abstractmap.h"
#include "base/render/renderers/tyrnfilter.h"
#include "base/render/renderers/tyrnfilters.h"
#include "base/xom/events.h"
#include "cv/classification/vornfilter.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapthematiclayer.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/rastercommands.h"
#include "gearkit/compat.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/window.h"

namespace {

// The kind of the filter last set on a view, kNone for none. It is one value for the whole
// program, not one for each panel or layer, and ShowViewFilter derives the label and the Remove
// View Filter button from it.
int gViewFilterKind = 0;

struct KindInfo {
  const char* radio;
  const char* text;
  int largest;
};

// Indexed by kind, so the rows must stand in the order of the panel's kind constants. The number
// is the largest kernel side that the kind accepts.
const KindInfo kKinds[TYRNFilterPanel::kKindCount] = {
    {"NoneRB", "@NoFilter:No Filter", 33},
    {"AverageRB", "@AverageFilter:Average Filter", 33},
    {"MedianRB", "@MedianFilter:Median Filter", 33},
    {"ModeRB", "@ModeFilter:Mode Filter", 7},
    {"GammaRB", "@GammaFilter:Gamma Filter", 11},
    {"GaussianRB", "@GaussianFilterSIGMSQ4:Gaussian Filter (SIGMSQ = 4)", 33},
    {"Laplace1RB", "@LaplacianType1:Type 1 - Laplacian Edge Detector Filter", 33},
    {"Laplace2RB", "@LaplacianType2:Type 2 - Laplacian Edge Detector Filter", 33},
    {"SobelRB", "@SobelEdgeDetector:Sobel Edge Detector Filter", 3},
    {"PrewittRB", "@filt-pf:Prewitt Edge Detector Filter", 3},
    {"EdgeSharpRB", "@EdgeSharpeningFilter:Edge Sharpening Filter", 33},
};

constexpr int kMaxSide = 33;

void Warn(const char* text) { PopupWarning(NLSLookup(text), nullptr); }

// A whole number with nothing after it.
bool ParseNumber(const char* text, double* value) {
  // strtod also takes fractions and exponents, so 3.5 passes here and a caller truncates where it
  // needs a whole number. Trailing text, as in 3x, or a trailing blank fails, and value may have
  // been changed by then.
  if (!text || !*text) return false;
  char* end = nullptr;
  *value = std::strtod(text, &end);
  return end != text && *end == '\0';
}

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// A value with a fraction gets nine decimals and a whole one five: 0.125 gives 0.125000000 and 2
// gives 2.00000.
std::string Shown(double value) {
  return Format(std::fabs(value - std::floor(value)) >= 1e-9 ? "%.9f" : "%.5f", value);
}

std::string IntText(int value) { return std::to_string(value); }

}  // namespace

int TYRNFilterPanel::GetViewFilterKind() { return gViewFilterKind; }

int TYRNFilterPanel::LargestSize(int kind) { return kind >= 0 && kind < kKindCount ? kKinds[kind].largest : kMaxSide; }

// The panel becomes a child of the layer under the name that OpenFilterPanel looks up. The destroy
// callback lets it drop its layer pointer when the layer goes first.
TYRNFilterPanel::TYRNFilterPanel(TYRNMapLayer* layer) : TYRNObject(layer, "FilterPanel"), mapLayer(layer) {
  // kernel holds the numbers and cells their text, row by row, with a cell at row * columns +
  // column. Both must keep the size columns * rows.
  kernel.assign(9, 0.0);
  cells.assign(9, Format("%.5f", 0.0));
  if (layer) layer->AddCallback(WObjectDestroyEvent::Code, LayerGoneCB, EvImmediate, this, nullptr);
  BuildWindow();
  ResetKernel();
}

// The callbacks on the layer, the job and the window come off before the window is destroyed, so
// that none of them calls into a dying panel. A running job is not stopped here; only its link to
// the panel is cut.
TYRNFilterPanel::~TYRNFilterPanel() {
  if (mapLayer) mapLayer->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (task) task->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (window) {
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    window->Popdown();
    window->DestroyNow();
  }
}

void TYRNFilterPanel::BuildWindow() {
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  if (!display) return;
  char title[128];
  std::snprintf(title, sizeof title, NLSLookup("@FilterF:Filter: %-40s"),
                mapLayer && mapLayer->GetDescription() ? mapLayer->GetDescription() : "");
  window = new WUXWindow(display, "FilterW", wuxTitle, title, wuxResizable, 1, wuxEnd);
  auto* sizeArea = new WUXArea(window, "SizeA", wuxTitle, "@filter-size:Filter Size", wuxEnd);
  kernelX = new WUXTextField(sizeArea, "KernelXTF", wuxText, "@@3", wuxWidthInChars, 10, wuxEnd);
  auto* by = new WUXLabel(sizeArea, "ByL", wuxText, "@@by", wuxEnd);
  kernelY = new WUXTextField(sizeArea, "KernelYTF", wuxText, "@@3", wuxWidthInChars, 10, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, kernelX, wuxElement, by, wuxElement, kernelY, wuxEnd);
  for (WUXTextField* field : {kernelX, kernelY}) {
    // Bounds of 3 to 33 with a step of 2 keep the clicks on odd sizes: 3, 5, 7 and so on. Typed
    // text still goes through CheckKernelSize, which also applies the kind's own limit.
    field->SetMin(3);
    field->SetMax(kMaxSide);
    field->SetClickInc(2);
    field->AddCallback(WUXValueChangedEvent::Code, SizeCB, EvImmediate, this, nullptr);
  }

  auto* lowPass = new WUXArea(window, "LowPassA", wuxTitle, "@filt-lp:Low Pass", wuxTopAttach, sizeArea, wuxEnd);
  auto* highPass = new WUXArea(window, "seHighPassA", wuxTitle, "@filt-hp:High Pass", wuxTopAttach, lowPass, wuxEnd);
  auto* lowEnhance = new WUXArea(lowPass, "EnhanceA", wuxEnd);
  auto* speckle = new WUXArea(lowPass, "SpeckleA", wuxTitle, "@filt-sf:Speckle Filter", wuxEnd);
  auto* setup = new WUXArea(lowPass, "SpeckleSetupA", wuxTitle, "@filt-sfs:Speckle Filter Setup", wuxEnd);
  speckleSetup = setup;
  auto* looksLabel = new WUXLabel(setup, "LooksL", wuxText, "@filt-nol:Number of Looks:", wuxEnd);
  looks = new WUXTextField(setup, "LooksTF", wuxText, "@@1", wuxWidthInChars, 10, wuxEnd);
  auto* formLabel = new WUXLabel(setup, "IFormL", wuxText, "@filt-if:Image Format:", wuxEnd);
  formats = new WUXOptionMenu(setup, "FormsOM", wuxTokenString, "@@Amplitude|@@Power|@@DB", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, looksLabel, wuxElement, looks, wuxElement, formLabel, wuxElement,
                 formats, wuxEnd);
  auto* highEnhance = new WUXArea(highPass, "EnhanceA", wuxEnd);
  auto* custom = new WUXArea(window, "CustomA", wuxTitle, "@@Custom", wuxTopAttach, highPass, wuxEnd);
  (void)custom;

  radios = new WUXRadioManager(window, "FilterRM", wuxEnd);
  // The buttons are added in kind order, and GetChosenKind takes the manager's selection as the
  // kind itself. This is why No Filter is added too, though it is hidden below. Kinds before
  // kGamma go to the low-pass area, the later ones to the high-pass area.
  for (int kind = 0; kind < kKindCount; ++kind) {
    WUXParent* area = kind == kGamma ? speckle : kind < kGamma ? lowEnhance : highEnhance;
    radioButtons[kind] = new WUXRadioButton(area, kKinds[kind].radio, wuxText, kKinds[kind].text, wuxEnd);
    radios->AddRadioButton(radioButtons[kind]);
  }
  radioButtons[kNone]->SetVisible(0);
  radios->SetSelection(kAverage, 0, 0);
  radios->AddCallback(WUXValueChangedEvent::Code, RadioCB, EvImmediate, this, nullptr);

  auto* buttons = new WUXArea(window, "ButtonA", wuxTopAttach, custom, wuxEnd);
  viewLabel = new WUXLabel(buttons, "ViewTF", wuxText, "", wuxEnd);
  struct Button {
    const char* name;
    const char* text;
    WUXElement** slot;
  } const actions[] = {{"CloseB", "@@Close", nullptr},
                       {"ApplyViewB", "@ApplyToView:Apply to View", &applyViewButton},
                       {"RemoveViewB", "@RemoveViewFilter:Remove View Filter", &removeViewButton},
                       {"ApplyFileB", "@ApplyToFile:Apply to File", &applyFileButton},
                       {"ImportB", "@@Import", nullptr},
                       {"ExportB", "@@Export", nullptr},
                       {"NormalB", "@IWFilter-Normalize:Normalize", nullptr},
                       {"ResetB", "@@Reset", nullptr}};
  // ButtonCB tells the buttons apart by these names, so a name changed here must change there too.
  // Buttons with a slot are kept because their sensitivity changes later.
  for (const Button& b : actions) {
    WUXElement* button = window->AddActionButton(b.name, wuxText, b.text, wuxEnd);
    if (!button) continue;
    button->AddCallback(WUXSelectEvent::Code, ButtonCB, EvImmediate, this, nullptr);
    if (b.slot) *b.slot = button;
  }
  if (removeViewButton) removeViewButton->SetSensitive(0);
  window->AddCallback(WUXCloseRequestEvent::Code, CloseRequestCB, EvImmediate, this, nullptr);
}

void TYRNFilterPanel::Popup() {
  if (!window) return;
  window->Popup(0, static_cast<WUXWindow*>(nullptr));
  Relayout();
  ChoiceChanged(0);
  ShowViewFilter();
}

void TYRNFilterPanel::Relayout() {}

void TYRNFilterPanel::Close() {
  // A second close request during the teardown stops here. DestroyNow ends the panel, so a caller
  // must not use it afterwards.
  if (closing) return;
  closing = 1;
  DestroyNow();
}

int TYRNFilterPanel::GetChosenKind() const {
  const int chosen = radios ? const_cast<WUXRadioManager*>(radios)->GetSelection() : kAverage;
  return chosen < 0 ? kNone : chosen;
}

int TYRNFilterPanel::IsGammaSelected() const { return GetChosenKind() == kGamma; }

void TYRNFilterPanel::ChooseKind(int kind) {
  if (radios && kind >= 0 && kind < kKindCount) radios->SetSelection(kind, 1, 0);
}

// Each pass tab remembers its last filter. Going from Low Pass with Median to High Pass stores
// Median in lastLowPass and selects lastHighPass; going back selects Median again. The custom tab
// leaves the radio selection alone, so code that acts on a kind must test the tab first.
void TYRNFilterPanel::SelectTab(int newTab) {
  if (newTab < kLowPassTab || newTab > kCustomTab) return;
  const int kind = GetChosenKind();
  tab = newTab;
  if (tab == kLowPassTab) {
    if (kind > kGamma) lastHighPass = kind;
    if (radios) radios->SetSelection(lastLowPass, 0, 0);
  } else if (tab == kHighPassTab) {
    if (kind <= kGamma && kind != kNone) lastLowPass = kind;
    if (radios) radios->SetSelection(lastHighPass, 0, 0);
  }
  ChoiceChanged(1);
}

// Runs after a change of filter or tab, and at popup. The size check comes first because the new
// kind can have a smaller limit: going from a 9 by 9 Average to Mode shrinks the kernel to 7 by 7.
// After a tab switch the selection is not recorded, as SelectTab has already done so.
void TYRNFilterPanel::ChoiceChanged(int tabSwitched) {
  CheckKernelSize();
  const int kind = GetChosenKind();
  if (!tabSwitched && kind != kNone) {
    if (kind <= kGamma)
      lastLowPass = kind;
    else
      lastHighPass = kind;
  }
  if (speckleSetup) speckleSetup->SetSensitive(kind == kGamma);
  // On the custom tab the size and Apply to File work without a radio choice; elsewhere they need
  // a kind other than kNone.
  const int sizable = kind != kNone || tab == kCustomTab;
  for (WUXElement* e : {applyFileButton, static_cast<WUXElement*>(kernelX), static_cast<WUXElement*>(kernelY)})
    if (e) e->SetSensitive(sizable);
  if (radioButtons[kNone]) radioButtons[kNone]->SetVisible(0);
}

// Either takes the size in the two fields, clamped to the kind's limits, or writes the old one
// back. With Mode chosen, 9 by 5 becomes 7 by 5; a side of 1 becomes 3, and 5.7 is cut to 5. An
// even side such as 4 is refused with a warning, and both fields return to the former size.
void TYRNFilterPanel::CheckKernelSize() {
  double x = 0, y = 0;
  const bool valid = kernelX && kernelY && ParseNumber(kernelX->GetText(), &x) && ParseNumber(kernelY->GetText(), &y) &&
                     static_cast<long>(x) % 2 != 0 && static_cast<long>(y) % 2 != 0;
  int newColumns = columns, newRows = rows;
  if (!valid) {
    Warn("@filt-check:Invalid kernel size.\n\nPlease enter only odd integers.");
  } else {
    const int kind = tab == kCustomTab ? kCustom : GetChosenKind();
    if (kind == kNone) return;
    const int largest = LargestSize(kind);
    // Only odd sides get this far, and 3 and the limits in the table are odd too, so a clamped
    // side stays odd and the kernel keeps a middle cell.
    auto clamp = [largest](double v) {
      const double whole = std::trunc(v);
      return whole < 3 ? 3 : whole > largest ? largest : static_cast<int>(whole);
    };
    newColumns = clamp(x);
    newRows = clamp(y);
    if (newColumns != columns || newRows != rows) ResizeKernel(newColumns, newRows);
  }
  if (kernelX) kernelX->SetText(IntText(newColumns).c_str(), 0);
  if (kernelY) kernelY->SetText(IntText(newRows).c_str(), 0);
  columns = newColumns;
  rows = newRows;
}

// Keeps the kernel centred. From 3 to 5 columns dx is 1, so old columns 0 to 2 land in 1 to 3 and
// the new rim is zero; from 5 to 3, old columns 1 to 3 are kept. Columns and rows are handled
// apart, so one may grow while the other shrinks.
void TYRNFilterPanel::ResizeKernel(int newColumns, int newRows) {
  const std::vector<double> old = kernel;
  const int oldColumns = columns, oldRows = rows;
  const int dx = std::abs(newColumns - oldColumns) / 2, dy = std::abs(newRows - oldRows) / 2;
  kernel.assign(static_cast<size_t>(newColumns) * newRows, 0.0);
  cells.assign(kernel.size(), Format("%.5f", 0.0));
  const int copyColumns = std::min(newColumns, oldColumns), copyRows = std::min(newRows, oldRows);
  for (int r = 0; r < copyRows; ++r)
    for (int c = 0; c < copyColumns; ++c) {
      const int oldC = newColumns >= oldColumns ? c : c + dx, newC = newColumns >= oldColumns ? c + dx : c;
      const int oldR = newRows >= oldRows ? r : r + dy, newR = newRows >= oldRows ? r + dy : r;
      const double value = old[static_cast<size_t>(oldR) * oldColumns + oldC];
      kernel[static_cast<size_t>(newR) * newColumns + newC] = value;
      cells[static_cast<size_t>(newR) * newColumns + newC] = Shown(value);
    }
  columns = newColumns;
  rows = newRows;
  LabelKernelTable();
}

void TYRNFilterPanel::LabelKernelTable() {
  // The table's rows and columns are numbered from 1; a plain table of
  // cells shows them as its row and column headings.
}

// Makes an identity kernel of the present size: one at the centre, zero elsewhere. For 3 by 3 the
// centre is 1 * 3 + 1 = 4, the fifth of nine cells.
void TYRNFilterPanel::ResetKernel() {
  kernel.assign(static_cast<size_t>(columns) * rows, 0.0);
  cells.assign(kernel.size(), Format("%.5f", 0.0));
  const size_t centre = static_cast<size_t>(rows / 2) * columns + columns / 2;
  kernel[centre] = 1.0;
  cells[centre] = Format("%.5f", 1.0);
}

// Text that does not parse leaves the kernel value as it was, and the cell is written again from
// that value. The cell shows five decimals, so 0.1234567 appears as 0.12346 while the kernel holds
// the full number.
void TYRNFilterPanel::SetCell(int column, int row, const char* text) {
  if (column < 0 || column >= columns || row < 0 || row >= rows) return;
  const size_t k = static_cast<size_t>(row) * columns + column;
  double value = 0;
  if (ParseNumber(text, &value))
    kernel[k] = value;
  else
    Warn("@InvalidTableEntry:Invalid table entry");
  cells[k] = Format("%.5f", kernel[k]);
}

// The reference points into cells and holds only until the table is next resized or replaced. A
// position outside the table gives an empty string.
const std::string& TYRNFilterPanel::GetCell(int column, int row) const {
  static const std::string none;
  if (column < 0 || column >= columns || row < 0 || row >= rows) return none;
  return cells[static_cast<size_t>(row) * columns + column];
}

int TYRNFilterPanel::Normalize() {
  double sum = 0;
  for (double v : kernel) sum += v;
  // Edge-detecting kernels commonly add to zero, and dividing by that sum would give no usable
  // number; the kernel is then left as it was.
  if (sum == 0) {
    Warn("@IWFilter-CantNormalize:Coefficients add to zero: Cannot Normalize");
    return 0;
  }
  for (size_t k = 0; k < kernel.size(); ++k) {
    kernel[k] /= sum;
    cells[k] = Format("%.5f", kernel[k]);
  }
  return 1;
}

// Reads the lines before touching the panel, so a refusal leaves the present kernel and size as
// they were. The first line fixes the number of columns, which must be odd and at most 33. In
// later rows missing words count as zero and surplus ones are dropped, with a warning at the end.
int TYRNFilterPanel::ImportKernel(const char* fileName) {
  FILE* fp = fileName ? std::fopen(fileName, "r") : nullptr;
  if (!fp) {
    Warn("@IWFilter-NoFile:File does not exist: Cannot open");
    return 0;
  }
  std::vector<std::vector<std::string>> lines;
  char buffer[8192];
  int fileColumns = 0, inconsistent = 0, ok = 1;
  while (std::fgets(buffer, sizeof buffer, fp)) {
    std::vector<std::string> words;
    for (char* word = std::strtok(buffer, " \t\r\n"); word; word = std::strtok(nullptr, " \t\r\n"))
      words.emplace_back(word);
    if (lines.empty()) {
      fileColumns = static_cast<int>(words.size());
      if (fileColumns > kMaxSide) {
        Warn("@IWFilter-TooManyCols:File contains more than 30 columns");
        ok = 0;
      } else if (fileColumns % 2 == 0) {
        Warn("@IWFilter-EvenNumCols:File contains an even number of columns");
        ok = 0;
      }
      if (!ok) break;
    } else if (static_cast<int>(lines.size()) == kMaxSide) {
      Warn("@IWFilter-TooManyRows:File contains more than 30 rows");
      // Reading stops here, but the import goes on with the 33 rows already held.
      break;
    } else if (static_cast<int>(words.size()) != fileColumns) {
      inconsistent = 1;
    }
    lines.push_back(words);
  }
  std::fclose(fp);
  if (!ok) return 0;
  if (lines.empty()) {
    Warn("@IWFilter-EmptyFile:Specified file is empty");
    return 0;
  }
  int evenRows = 0;
  if (lines.size() % 2 == 0) {
    // A row of zeros makes the number of rows odd, so that the kernel has a middle row: 4 lines
    // become 5 rows. An even count is 32 at most, so this cannot pass 33.
    lines.emplace_back(static_cast<size_t>(fileColumns), "0");
    evenRows = 1;
  }
  columns = fileColumns;
  rows = static_cast<int>(lines.size());
  kernel.assign(static_cast<size_t>(columns) * rows, 0.0);
  cells.assign(kernel.size(), "0.00000");
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns && c < static_cast<int>(lines[r].size()); ++c) {
      // strtod gives 0 for a word that is not a number. The cell keeps the file's own spelling,
      // which CoefficientsFromCells parses again.
      kernel[static_cast<size_t>(r) * columns + c] = std::strtod(lines[r][c].c_str(), nullptr);
      cells[static_cast<size_t>(r) * columns + c] = lines[r][c];
    }
  if (kernelX) kernelX->SetText(IntText(columns).c_str(), 0);
  if (kernelY) kernelY->SetText(IntText(rows).c_str(), 0);
  LabelKernelTable();
  if (evenRows) Warn("@IWFilter-EvenNumRows:Even number of rows in file; added extra row to compensate");
  if (inconsistent) Warn("@IWFilter-BadRows:Inconsistent Rows in File");
  return 1;
}

// Writes a line for each row with blanks between the numbers, a form that ImportKernel can split
// again. Digits past the fifth decimal do not survive the round trip. A failing fclose counts as
// failure, since buffered output may only be written then.
int TYRNFilterPanel::ExportKernel(const char* fileName) {
  FILE* fp = fileName ? std::fopen(fileName, "w") : nullptr;
  if (!fp) return 0;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c)
      std::fprintf(fp, c == 0 ? "%.5f" : "  %.5f", kernel[static_cast<size_t>(r) * columns + c]);
    std::fputc('\n', fp);
  }
  return std::fclose(fp) == 0;
}

// Works from the shown text rather than from kernel, so a custom filter uses the digits in the
// table: after nine ones are normalized, each coefficient is 0.11111.
std::vector<double> TYRNFilterPanel::CoefficientsFromCells() const {
  std::vector<double> values(cells.size());
  for (size_t k = 0; k < cells.size(); ++k) values[k] = std::strtod(cells[k].c_str(), nullptr);
  return values;
}

// Records the kind even when the result is null, so that ShowViewFilter then reports no filter.
// The filter has no parent yet: ApplyToView hands it to a port or destroys it.
TYRNFilter* TYRNFilterPanel::CreateFilter(const char* name) {
  const int kind = GetChosenKind();
  gViewFilterKind = kind;
  TYRNFilter* filter = nullptr;
  switch (kind) {
    case kAverage:
      filter = new TYRNAverageFilter(nullptr, name);
      break;
    case kMedian:
      filter = new TYRNMedianFilter(nullptr, name);
      break;
    case kMode:
      filter = new TYRNModeFilter(nullptr, name);
      break;
    case kGamma: {
      auto* gamma = new TYRNGammaFilter(nullptr, name);
      gamma->SetLook(looks ? std::strtod(looks->GetText(), nullptr) : 1.0);
      gamma->SetImageFormat(formats ? formats->GetSelection() : 0);
      filter = gamma;
      break;
    }
    case kGaussian:
      filter = new TYRNGaussianFilter(nullptr, name);
      break;
    case kLaplace1:
      filter = new TYRNLaplacian1Filter(nullptr, name);
      break;
    case kLaplace2:
      filter = new TYRNLaplacian2Filter(nullptr, name);
      break;
    case kSobel:
      filter = new TYRNSEdgeDetectFilter(nullptr, name);
      break;
    case kPrewitt:
      filter = new TYRNPEdgeDetectFilter(nullptr, name);
      break;
    case kEdgeSharp:
      filter = new TYRNEdgeSharpFilter(nullptr, name);
      break;
    default:
      return nullptr;
  }
  filter->ResizeKernel(columns, rows);
  return filter;
}

// removeSensitive doubles as the order to apply or remove: with 1 new filters are made, with 0 the
// array stays null and the ports are given null. An RGB layer gets a filter for each of its three
// ports, another layer a single one for its Process port.
void TYRNFilterPanel::ApplyToView() {
  if (!mapLayer) return;
  const bool rgb = dynamic_cast<TYRNMapRGBLayer*>(mapLayer) != nullptr;
  const char* const names[3] = {"RedAuxFilter", "GreenAuxFilter", "BlueAuxFilter"};
  TYRNFilter* filters[3] = {nullptr, nullptr, nullptr};
  const int count = rgb ? 3 : 1;
  if (removeSensitive) {
    for (int i = 0; i < count; ++i) {
      if (tab == kCustomTab) {
        gViewFilterKind = kCustom;
        const std::vector<double> values = CoefficientsFromCells();
        auto* coefficients = static_cast<double*>(std::malloc(values.size() * sizeof(double)));
        std::memcpy(coefficients, values.data(), values.size() * sizeof(double));
        auto* coef = new TYRNCoefFilter(nullptr, names[i]);
        coef->SetKernel(coefficients, columns, rows);
        filters[i] = coef;
      } else {
        filters[i] = CreateFilter(names[i]);
      }
    }
  }
  if (TYRNMap* map = mapLayer->GetMap()) map->DestroyViewLayers();
  // The undo step and the mark come before the ports change, so that the mark is made on the state
  // to return to.
  if (TYRNUndoManager* undo = TYRNUndoManager::Get()) undo->StartNewUndoStep(NLSLookup("@@Filtering"), nullptr);
  mapLayer->UndoMark();
  const char* const rgbPorts[3] = {"RedProcess", "GreenProcess", "BlueProcess"};
  for (int i = 0; i < count; ++i) {
    TYRNMapLayerPort* port = mapLayer->FindPort(rgb ? rgbPorts[i] : "Process");
    if (!port) {
      // With no port to take it, this filter has no parent and would leak if it were not destroyed
      // here.
      if (filters[i]) filters[i]->DestroyNow();
      continue;
    }
    if (filters[i]) filters[i]->ChangeParent(port);
    port->SetObject(filters[i]);
  }
  ShowViewFilter();
}

// Goes on only with a writable layer, no filter job already running and a kind other than kNone.
// The custom tab overrides the radio choice, which may still name a filter from another tab.
void TYRNFilterPanel::ApplyToFile() {
  if (!mapLayer) return;
  if (!mapLayer->IsWritable()) {
    Warn("@Read-Only-check:File is read only");
    return;
  }
  if (TYRNVornFilter::IsRunning()) return;
  const int kind = tab == kCustomTab ? kCustom : GetChosenKind();
  if (kind == kNone) return;
  auto* job = new TYRNVornFilter(window, mapLayer, kind, columns, rows);
  task = job;
  // The callback and the settings are in place before Start, so a job that ends quickly still
  // reports to the panel. TaskDoneCB turns the two apply buttons on again.
  job->AddCallback(JGenPtrEvent::Code, TaskDoneCB, EvImmediate, this, nullptr);
  if (kind == kCustom) job->SetKernel(CoefficientsFromCells());
  if (kind == kGamma) job->SetLooks(looks ? std::atoi(looks->GetText()) : 1, formats ? formats->GetSelection() : 0);
  for (WUXElement* e : {applyViewButton, applyFileButton})
    if (e) e->SetSensitive(0);
  job->Start();
}

// Also sets removeSensitive from the recorded kind, so a caller that removes a filter has to clear
// gViewFilterKind and call this once more.
void TYRNFilterPanel::ShowViewFilter() {
  removeSensitive = gViewFilterKind != kNone;
  if (removeViewButton) removeViewButton->SetSensitive(removeSensitive);
  if (!viewLabel) return;
  const std::string current = NLSLookup("@CurrentViewFilter:Current View Filter: ");
  std::string text;
  if (tab == kCustomTab || gViewFilterKind == kCustom)
    text = current + " " + NLSLookup("@CustomFilter:Custom Filter");
  else if (gViewFilterKind == kNone)
    text = current + " " + NLSLookup("@NoFilter:No Filter");
  else if (gViewFilterKind > 0 && gViewFilterKind < kKindCount)
    text = current + (kernelX ? kernelX->GetText() : "") + " " + NLSLookup("@@by") + " " +
           (kernelY ? kernelY->GetText() : "") + " " +
           NLSLookup(gViewFilterKind == kPrewitt ? "@PrewitEdgeDetector:Prewit Edge Detector Filter"
                                                 : kKinds[gViewFilterKind].text);
  viewLabel->SetText(text.c_str(), 0);
}

void TYRNFilterPanel::ButtonCB(XOMEvent* event) {
  auto* self = static_cast<TYRNFilterPanel*>(event->GetTarget());
  auto* source = dynamic_cast<WUXElement*>(event->GetSource());
  const char* name = source ? source->GetName() : "";
  if (!std::strcmp(name, "CloseB")) {
    self->Close();
  } else if (!std::strcmp(name, "ApplyViewB")) {
    self->removeSensitive = 1;
    self->ApplyToView();
  } else if (!std::strcmp(name, "RemoveViewB")) {
    // ApplyToView reads this 0 as a removal, but its own call of ShowViewFilter sets the flag back
    // from the old kind. Clearing the kind and showing it again settles both the label and the
    // button.
    self->removeSensitive = 0;
    self->ApplyToView();
    gViewFilterKind = kNone;
    self->ShowViewFilter();
  } else if (!std::strcmp(name, "ApplyFileB")) {
    self->ApplyToFile();
  } else if (!std::strcmp(name, "NormalB")) {
    self->Normalize();
  } else if (!std::strcmp(name, "ResetB")) {
    self->ResetKernel();
  }
}

void TYRNFilterPanel::RadioCB(XOMEvent* event) { static_cast<TYRNFilterPanel*>(event->GetTarget())->ChoiceChanged(0); }

void TYRNFilterPanel::SizeCB(XOMEvent* event) { static_cast<TYRNFilterPanel*>(event->GetTarget())->CheckKernelSize(); }

// From here on the apply methods return at once, and the destructor does not reach for the lost
// layer.
void TYRNFilterPanel::LayerGoneCB(XOMEvent* event) {
  auto* self = static_cast<TYRNFilterPanel*>(event->GetTarget());
  self->mapLayer = nullptr;
}

void TYRNFilterPanel::CloseRequestCB(XOMEvent* event) { static_cast<TYRNFilterPanel*>(event->GetTarget())->Close(); }

void TYRNFilterPanel::RefreshDoneCB(XOMEvent* event) {
  static_cast<TYRNFilterPanel*>(event->GetTarget())->ShowViewFilter();
}

// Lets go of the job first. A filter still set on the view is then removed by the same steps as in
// ButtonCB, so the view does not filter the job's result a second time.
void TYRNFilterPanel::TaskDoneCB(XOMEvent* event) {
  auto* self = static_cast<TYRNFilterPanel*>(event->GetTarget());
  if (self->task) self->task->RemoveCallback(-1, nullptr, EvAny, self, nullptr);
  self->task = nullptr;
  if (self->removeSensitive) {
    self->removeSensitive = 0;
    self->ApplyToView();
    gViewFilterKind = kNone;
    self->ShowViewFilter();
  }
  for (WUXElement* e : {self->applyViewButton, self->applyFileButton})
    if (e) e->SetSensitive(1);
  // Comes last because it decides again whether Apply to File is sensitive: with no kind chosen it
  // takes back the 1 just set.
  self->ChoiceChanged(0);
}

// Gives null for an object that is none of the three layer kinds tested. A panel the layer already
// has is shown again instead of a second one being made.
TYRNFilterPanel* OpenFilterPanel(TYRNObject* object) {
  auto* layer = dynamic_cast<TYRNMapLayer*>(object);
  if (!dynamic_cast<TYRNMapRGBLayer*>(object) && !dynamic_cast<TYRNMapPCTLayer*>(object) &&
      !dynamic_cast<TYRNMapThematicLayer*>(object))
    return nullptr;
  auto* panel = dynamic_cast<TYRNFilterPanel*>(layer->GetNamedChild("FilterPanel"));
  if (!panel) panel = new TYRNFilterPanel(layer);
  panel->Popup();
  return panel;
}

// Setting null first is how the former table is obtained; its entries are copied so that hooks
// installed by others stay, including a filter panel hook already there. hooks is static because
// its address is handed over and must stay valid after the return.
void TYRNInstallFilterPanel() {
  static TYRNRasterToolHooks hooks{};
  const TYRNRasterToolHooks* former = TYRNSetRasterToolHooks(nullptr);
  hooks = former ? *former : TYRNRasterToolHooks{};
  if (!hooks.filterPanel) hooks.filterPanel = [](TYRNObject* layer) { OpenFilterPanel(layer); };
  TYRNSetRasterToolHooks(&hooks);
}
