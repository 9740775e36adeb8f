// The plotter format's panel, its estimate, and the export: the paper
// rendered through the "GDI HPRTL" device into a temporary file, turned
// for landscape, and the plotting program started on the parameters.
#include "cv/printing/hprtlexport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_segdata.h"
#include "base/low/console.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/impinfo.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/paper.h"
#include "base/low/prmfile.h"
#include "base/low/process.h"
#include "base/low/stringlist.h"
#include "base/low/tasksearch.h"
#include "base/low/units.h"
#include "base/omxrst/lscfiles.h"
#include "base/omxrst/mapscale.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/viewwindow.h"
#include "gearkit/unitswidget.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"

namespace {

// Turns the panel's choices into a plot: the map paper is rendered into a temporary native file of
// one-bit bitmaps, turned by a quarter if landscape is chosen, and described to a separate program
// through a parameter file. Export prepares that parameter file and puts the former one back;
// Plot, called in between, renders, turns and starts the program. The panel's callbacks reach the
// format through Dispatch and keep the size fields in step with the paper, the units and the roll
// box. The helpers before the class code run file work inside traps, so that a failure comes back
// as an empty list or a status.
enum { kBitmapSegment = 101, kBlackWhiteItem = 1, kLandscapeItem = 1, kHalfToneItem = 1 };
constexpr int kWarningDialog = 3;
// The parameter file keeps at most this many characters of a text.
constexpr size_t kPrmTextLength = 64;

// The papers a plotter takes, rows of the paper table: Letter to A4, B to
// E, and the custom paper last.
constexpr int kPaperRows[] = {1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16};
// A row of the paper table, not an item of the menu: PaperRow's result is compared with the
// table's address plus this number.
constexpr int kCustomRow = 16;
constexpr const char* kPrinterModels[] = {"DEFAULT", "PCL5", "PCL5E", "HPGL2", "HPGL2E", "NOVAJET"};

const char* Millimetres() { return NLSLookup("@@Millimeters"); }

// One bit for each listed table row: rows 1 to 7 and 12 to 16 give 0x1F0FE.
int PaperMask() {
  int mask = 0;
  for (int row : kPaperRows) mask |= 1 << row;
  return mask;
}

// Turns a menu item into a table row: item 0 is row 1, item 7 is row 12, item 11 the custom row.
// This holds only while kPaperRows ascends like the papers in the menu. An item out of range gives
// null, which the callers treat as the custom paper.
const PaperSize_t* PaperRow(int item) {
  if (item < 0 || item >= static_cast<int>(sizeof kPaperRows / sizeof kPaperRows[0])) return nullptr;
  return GetPaperListRef() + kPaperRows[item];
}

void Warn(const char* title, const char* message) {
  if (WUXDisplay* display = WUXDisplay::GetDefaultDisplay())
    display->PopupDialog(kWarningDialog, NLSLookup(title), NLSLookup(message), NLSLookup("@@OK"), 1);
}

// AddCallback is given the format as the target, and the cast brings it back to call the member on
// it. An event with another target is ignored.
template <class Member>
void Dispatch(XOMEvent* event, Member member) {
  if (auto* format = dynamic_cast<TKVExportHPRTL*>(event->GetTarget())) (format->*member)();
}
void EstimateCB(XOMEvent* event) { Dispatch(event, &TKVExportHPRTL::UpdateEstimate); }
void PaperCB(XOMEvent* event) { Dispatch(event, &TKVExportHPRTL::SelectPaper); }
void UnitsCB(XOMEvent* event) { Dispatch(event, &TKVExportHPRTL::SelectUnits); }
void RollCB(XOMEvent* event) { Dispatch(event, &TKVExportHPRTL::ToggleRoll); }

// Parameters the plotting program reads. A parameter file made from the
// installed copy holds none of them: they are defined on first use, a
// numeric one with a default below its range, which ends its list.
void PutText(const char* key, const std::string& value) {
  // An answer of '*' is taken as "not defined yet"; defining the key only then leaves an existing
  // definition alone.
  if (IMPGetDefault(key, nullptr, nullptr, nullptr, nullptr, nullptr) == '*') IMPDefParm(key, "", 'C', 0, 0, 0, "");
  IMPPutChar(key, value.c_str());
}
void PutNumbers(const char* key, const std::vector<float>& values) {
  if (IMPGetDefault(key, nullptr, nullptr, nullptr, nullptr, nullptr) == '*')
    IMPDefParm(key, "", 'N', -1, 0, 1.0e6, "");
  // The length goes along with the values, so one call serves a single section as well as one or
  // three segment numbers.
  IMPPutReal(key, values.data(), static_cast<int>(values.size()));
}

std::string TempName() {
  const char* folder = LSCGetTempDir();
  // The name is handed over as C memory and copied before it is freed. An empty result means that
  // no name could be made, and the callers test for it.
  char* made = LSCTempFileName((std::string(folder ? folder : "") + "rtl").c_str());
  std::string name = made ? made : "";
  std::free(made);
  return name;
}

// Closes after the trap that read or wrote the file, so that a failing
// close is trapped as well.
void CloseNative(FILE** fp) {
  // A null handle is skipped, so callers need not know whether the open succeeded. The handle is
  // cleared afterwards even if the close was trapped.
  if (*fp) IMPTrapCallHere([&] { IDBClose(*fp); });
  *fp = nullptr;
}

// The bitmaps of the file's segments turned clockwise by a quarter into a
// new native file; its segments in the same order. 0 on success.
int TurnBitmaps(const std::string& from, const std::string& to, const std::vector<int>& segments,
                std::vector<int>* turned) {
  // Both handles live outside the trapped function, so that they can still be closed after a
  // failure has cut it short.
  FILE* in = nullptr;
  FILE* out = nullptr;
  const int ran = IMPTrapCallHere([&] {
    in = IDBOpen(from.c_str(), "r");
    int width = 0, height = 0, channels = 0;
    if (in) GDBSizeInfo(in, &width, &height, &channels);
    // Width and height change places: a 300 by 200 source makes a 200 by 300 target. If the source
    // did not open or has no size, no target is made and the result is -1.
    if (width > 0 && height > 0) out = IDBCreate(to.c_str(), height, width, 0, 0, 0, 0, "pixel");
    if (!out) return;
    // The bits are packed without padding at the end of a row: 10 by 3 pixels are 30 bits, rounded
    // up to 4 bytes. The product is taken in 64 bits because a large plot can exceed an int.
    const size_t bytes = static_cast<size_t>((int64_t{width} * height + 7) / 8);
    std::vector<uint8_t> source(bytes), target(bytes);
    for (int segment : segments) {
      const int made = IDBSegCreate(out, "", "", kBitmapSegment, 0);
      IDBBitmapIO(in, 0, segment, 0, 0, width, height, source.data(), width, height);
      // The loop below only sets bits, so what the previous segment left in the buffer has to be
      // cleared first.
      std::fill(target.begin(), target.end(), 0);
      // Source (x, y) lands at column height - 1 - y of row x.
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          // The highest bit of a byte is its first pixel: k = 10 is byte 1 under the mask 0x20.
          const int64_t k = int64_t{y} * width + x;
          if (!(source[k >> 3] & (0x80 >> (k & 7)))) continue;
          // For a source 4 wide and 3 high, (0, 0) goes to bit 2, the end of the first target row,
          // and (3, 2) to bit 3 * 3 + 0 = 9, the start of the last.
          const int64_t t = int64_t{x} * height + (height - 1 - y);
          target[t >> 3] |= static_cast<uint8_t>(0x80 >> (t & 7));
        }
      IDBBitmapIO(out, 1, made, 0, 0, height, width, target.data(), height, width);
      turned->push_back(made);
    }
  });
  // Comparing the counts catches a run that stopped between two segments; a partly filled target
  // is not a success.
  const bool written = ran && out && turned->size() == segments.size();
  CloseNative(&out);
  CloseNative(&in);
  return written ? 0 : -1;
}

// Walks the chain from segment 0 until no positive number follows. A file that does not open gives
// an empty list, and a trapped failure the segments found so far; Plot rejects both by the count.
std::vector<int> BitmapSegments(const std::string& file) {
  std::vector<int> segments;
  FILE* fp = nullptr;
  IMPTrapCallHere([&] {
    fp = IDBOpen(file.c_str(), "r");
    for (int s = fp ? IDBSegNext(fp, kBitmapSegment, 0) : 0; s > 0; s = IDBSegNext(fp, kBitmapSegment, s))
      segments.push_back(s);
  });
  CloseNative(&fp);
  return segments;
}

}  // namespace

TKVExportHPRTL::TKVExportHPRTL(WUXParent* manager, TYRNViewWindow* window)
    : TKVExportRaster(manager, "TKVExportHPRTLEF", window) {
  WUXArea* area = GetOptionsArea();
  // Without an options area all the controls stay null, which is why the other methods test them
  // before use.
  if (!area) return;
  auto* dpiArea = new WUXArea(area, "ExportDPIA", wuxEnd);
  auto* dpiLabel = new WUXLabel(dpiArea, "ExportDPIL", wuxText, "@TKVExport-DotPerInch:DPI: ", wuxEnd);
  dpiField = new WUXTextField(dpiArea, "ExportDPITF", wuxWidthInChars, 8, wuxEnd);
  dpiField->SetText("300.0", 0);
  auto* colourLabel = new WUXLabel(dpiArea, "ColorL", wuxText, "@ColorL:Color:", wuxEnd);
  colour = new WUXOptionMenu(dpiArea, "PrinterColorOM", wuxTokenString, "@@Color|@@BW", wuxEnd);
  auto* orientLabel = new WUXLabel(dpiArea, "OrientationL", wuxText, "@OrientationL:Orientation:", wuxEnd);
  orientation = new WUXOptionMenu(dpiArea, "PaperListOM", wuxTokenString, "@@Portrait|@@Landscape", wuxEnd);
  auto* printerLabel =
      new WUXLabel(dpiArea, "HPRTLOptionsL", wuxText, "@TKVExport-HPRTLOptions:HPRTL Options:", wuxEnd);
  // The order of the items must match kPrinterModels, since Plot uses the selected index to pick
  // the model's name.
  printer = new WUXOptionMenu(dpiArea, "PrinterListOM", wuxTokenString,
                              "@@DEFAULT|@@PCL5|@@PCL5E|@@HPGL2|@@HPGL2E|@@NOVAJET", wuxEnd);
  auto* ditherLabel = new WUXLabel(dpiArea, "DitheringL", wuxText, "@TKVExport-Dithering:Dithering:", wuxEnd);
  dithering =
      new WUXOptionMenu(dpiArea, "Dithering OM", wuxTokenString, "@@Ordered|@TKVExport-HalfTone:Half Tone", wuxEnd);
  dithering->SetSelection(kHalfToneItem, 0, 0);
  WUXArrangeGrid(WUXOHorizontal, 4, 0, 0, wuxElement, dpiLabel, wuxElement, dpiField, wuxElement, colourLabel,
                 wuxElement, colour, wuxElement, orientLabel, wuxElement, orientation, wuxElement, printerLabel,
                 wuxElement, printer, wuxElement, ditherLabel, wuxElement, dithering, wuxEnd);

  auto* paperArea = new WUXArea(area, "ExportWorkspaceA", wuxEnd);
  paperArea->Place(wuxLeftAttach, dpiArea, wuxEnd);
  auto* paperLabel = new WUXLabel(paperArea, "PaperL", wuxText, "@TKVExport-Paper:Paper:", wuxEnd);
  // The list is built from the mask, while PaperRow looks the choice up in kPaperRows; a paper
  // added to that array reaches both.
  StringList papers = GetPaperList(PaperMask());
  paper = new WUXOptionMenu(paperArea, "PaperListOM", wuxStringList, papers, wuxEnd);
  DestroyStringList(papers);
  auto* widthLabel = new WUXLabel(paperArea, "WidthL", wuxText, "@@W", wuxEnd);
  widthField = new WUXTextField(paperArea, "WidthTF", wuxWidthInChars, 8, wuxEnd);
  widthField->SetText("1.000", 0);
  StringList unitNames = GetPaperUnitsList();
  units = new WUXOptionMenu(paperArea, "UnitsOM", wuxStringList, unitNames, wuxEnd);
  DestroyStringList(unitNames);
  auto* dummy1 = new WUXLabel(paperArea, "DummyL1", wuxText, "", wuxEnd);
  auto* dummy2 = new WUXLabel(paperArea, "DummyL2", wuxText, "", wuxEnd);
  auto* heightLabel = new WUXLabel(paperArea, "HeightL", wuxText, "@@H", wuxEnd);
  heightField = new WUXTextField(paperArea, "HeightTF", wuxWidthInChars, 8, wuxEnd);
  heightField->SetText("1.000", 0);
  roll = new WUXCheckBox(paperArea, "PaperYSizeRollTF", wuxText, "@PaperRoll:Paper Roll", wuxEnd);
  workspace = new WUXLabel(paperArea, "ExportWorkspaceL", wuxText, "@TKVExport-Workspace:Workspace\nNeeded  ", wuxEnd);
  estimate = new WUXLabel(paperArea, "ExportWorkspaceLFileSizeL", wuxText, "", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 5, 0, 0, wuxElement, paperLabel, wuxElement, paper, wuxElement, widthLabel, wuxElement,
                 widthField, wuxElement, units, wuxElement, dummy1, wuxElement, dummy2, wuxElement, heightLabel,
                 wuxElement, heightField, wuxElement, roll, wuxElement, workspace, wuxElement, estimate, wuxEnd);

  // The converter has to exist before SelectPaper is called at the end, because that method writes
  // both size fields through it.
  unitsWidget = new UpdateUnitsWidget(0);
  unitsWidget->AddField(widthField, 0, 1.0e9, 0);
  unitsWidget->AddField(heightField, 0, 1.0e9, 0);
  unitsWidget->SetUnitIndex(units->GetText());

  dpiField->AddCallback(WUXValueChangedEvent::Code, EstimateCB, EvImmediate, this, nullptr);
  orientation->AddCallback(WUXValueChangedEvent::Code, EstimateCB, EvImmediate, this, nullptr);
  paper->AddCallback(WUXValueChangedEvent::Code, PaperCB, EvImmediate, this, nullptr);
  units->AddCallback(WUXValueChangedEvent::Code, UnitsCB, EvImmediate, this, nullptr);
  roll->AddCallback(WUXSelectEvent::Code, RollCB, EvImmediate, this, nullptr);
  // Brings the size fields and their sensitivity in line with the paper the menu starts with.
  SelectPaper();
}

TKVExportHPRTL::~TKVExportHPRTL() { delete unitsWidget; }

// A listed paper shows its own size in locked fields. The custom paper opens the fields and starts
// them at the size of the map's paper, or at 0 without a map.
void TKVExportHPRTL::SelectPaper() {
  if (!paper) return;
  const PaperSize_t* row = PaperRow(paper->GetSelection());
  const bool custom = !row || row == GetPaperListRef() + kCustomRow;
  widthField->SetSensitive(custom);
  roll->SetSensitive(custom);
  // With the roll box pressed the height stays locked even for the custom paper, since a roll has
  // no fixed length.
  heightField->SetSensitive(custom && !roll->GetPressed());
  double width = custom ? 0 : row->width, height = custom ? 0 : row->height;
  if (custom) {
    TYRNViewWindow* window = GetViewWindow();
    TYRNMap* map = window ? window->GetMap() : nullptr;
    width = map ? map->GetPaperWidth() : 0;
    height = map ? map->GetPaperHeight() : 0;
  }
  // Both sizes are handed over in millimetres, whatever unit the panel shows; the chosen unit is
  // applied after them.
  unitsWidget->SetValue(Millimetres(), widthField, width);
  unitsWidget->SetValue(Millimetres(), heightField, height);
  unitsWidget->SetUnits(units->GetText());
}

void TKVExportHPRTL::SelectUnits() {
  if (unitsWidget && units) unitsWidget->SetUnits(units->GetText());
}

// Needs no look at the paper: SelectPaper makes the box insensitive unless the custom paper is
// chosen.
void TKVExportHPRTL::ToggleRoll() {
  if (heightField && roll) heightField->SetSensitive(!roll->GetPressed());
}

double TKVExportHPRTL::FieldMillimetres(WUXTextField* field) const {
  return unitsWidget ? unitsWidget->GetValueAsDouble(Millimetres(), field) : 0;
}

std::string TKVExportHPRTL::PaperSizeValue() const {
  const PaperSize_t* row = PaperRow(paper ? paper->GetSelection() : -1);
  // A listed paper without a short name falls through to the typed size, as the custom paper does.
  if (row && row != GetPaperListRef() + kCustomRow && row->shortName) return row->shortName;
  const double width = FieldMillimetres(widthField), height = FieldMillimetres(heightField);
  char text[64];
  // The height is tested first: without a panel it is 0, so the null check box is never reached.
  // Typed sizes of 914.4 and 600 give "914.4mm,600.0mm", and "914.4mm" alone for a roll.
  if (height > 0 && !roll->GetPressed())
    std::snprintf(text, sizeof text, "%.1fmm,%.1fmm", width, height);
  else
    std::snprintf(text, sizeof text, "%.1fmm", width);
  return text;
}

TKVRasterParams_t* TKVExportHPRTL::GetRasterParameters() {
  TKVRasterParams_t* p = GetParams();
  *p = TKVRasterParams_t{};
  // One bit for each of the three bitmaps.
  p->bitsPerPixel = 3;
  TYRNViewWindow* window = GetViewWindow();
  TYRNMap* map = window ? window->GetMap() : nullptr;
  // The size comes from the map's paper, not from the paper menu, which only tells the plotting
  // program what it prints on.
  if (map) {
    TYRNPaperRect rect{};
    map->GetPaperRect(&rect);
    p->paperWidth = rect.width;
    p->paperHeight = rect.height;
  }
  p->resolution = ReadDPI(p->paperWidth, p->paperHeight, 300, "300.0");
  // Without a paper size the pixel and row counts stay 0 from the reset above.
  if (p->paperWidth > 0 && p->paperHeight > 0)
    ComputeOffsetParams(p->paperWidth, p->paperHeight, p->resolution, &p->pixels, &p->bandRows, &p->rows,
                        &p->bandHeight);
  return p;
}

void TKVExportHPRTL::UpdateEstimate() {
  const TKVRasterParams_t* p = GetRasterParameters();
  // Bits become bytes, then blocks of 512 with two added, counted three times over since 1536 is 3
  // * 512. In doubles nothing is cut off: 2400 by 3200 pixels are 960,000 bytes a bitmap and give
  // about 2.78.
  double megabytes = ((((double(p->pixels) * p->rows + 7) / 8 + 511) / 512 + 2) * 1536) / 1048576 + 0.031;
  // While a landscape plot is being turned, the source file and the turned one exist side by side.
  if (orientation && orientation->GetSelection() == kLandscapeItem) megabytes *= 2;
  ShowEstimate(megabytes);
}

// The raster name goes in and out: after a turn it names the turned file, so that the caller
// deletes the one that is left. The result is 1 only if the plotting program could be run.
int TKVExportHPRTL::Plot(const char* fileName, std::string* raster) {
  const bool blackWhite = colour && colour->GetSelection() == kBlackWhiteItem;
  Debug("HPRTL paper %.1f x %.1f mm\n", FieldMillimetres(widthField), FieldMillimetres(heightField));
  // Has to come before ExportThrough, which does the rendering.
  SetWholePaper(1);
  // The device takes the dithering by the menu's index.
  ExportThrough("GDI HPRTL", 0, "", raster->c_str(), 3, blackWhite ? 1 : 0, dithering ? dithering->GetSelection() : 0);
  std::vector<int> segments = BitmapSegments(*raster);
  // Any other count means that the rendering did not complete.
  if (segments.size() != 3) return 0;
  // A black and white plot uses the first bitmap only; dropping the others here also spares
  // turning them.
  if (blackWhite) segments.resize(1);
  if (orientation && orientation->GetSelection() == kLandscapeItem) {
    const std::string turned = TempName();
    std::vector<int> made;
    const int status = turned.empty() ? -1 : TurnBitmaps(*raster, turned, segments, &made);
    // The unturned file is of no further use whether or not the turn succeeded, and once the name
    // is replaced nobody could delete it.
    DKDelete(raster->c_str());
    *raster = turned;
    if (status != 0) {
      Warn("@@Warning!",
           "@TKVExport-ErrorDiskFreeSpace:An error occured while printing\nPlease check that you have enough free "
           "disk space");
      return 0;
    }
    // The new file gives its segments numbers of its own, and those are the ones to hand over.
    segments = made;
  }
  PutText("MAPFILE;", *raster);
  PutText("OVERLAP;", "NO");
  PutText("PRINTDEV;", fileName);
  PutText("PLOTFILE;", fileName);
  PutNumbers("MAPSEG;", std::vector<float>(segments.begin(), segments.end()));
  PutNumbers("SECTIONS;", {0});
  PutText("PAPERSIZ;", PaperSizeValue());
  // The colour letter and the resolution as typed form one text, such as "C300.0" for colour at
  // the default.
  PutText("MAPDEVIC;", std::string(blackWhite ? "B" : "C") + (dpiField ? dpiField->GetText() : "300"));
  const int model = printer ? printer->GetSelection() : 0;
  PutText("HPRTLOPT;", kPrinterModels[model >= 0 && model < 6 ? model : 0]);
  // The wait matters: the caller deletes the raster file as soon as this method returns.
  if (!IMPRunTask("HPRTL", "", IMP_TASK_WAIT)) {
    Warn("@@Warning!",
         "@TKVExport-ExecutableNotFound:An error occured while printing\nExecutable not found or memory "
         "exhausted");
    return 0;
  }
  return 1;
}

int TKVExportHPRTL::Export(const char* fileName) {
  if (!fileName) return 0;
  // The plotting program reads "PRM.PRM"; the runtime's own file and its
  // name come back afterwards.
  const char* former = IMPGetEnv("ZYQ_PRMPRM");
  // The text is copied before the variable is changed, and the flag below tells an empty value
  // from one that was not set.
  const std::string formerName = former ? former : "";
  const bool hadName = former != nullptr;
  IMPInfo_t* info = IMPGetInfo();
  const int wasOpen = info->prmOpen;
  // IMPOpen(0) goes before each change of the name and IMPOpen(-1) after it, so that the open file
  // always belongs to the name in force.
  IMPOpen(0);
  IMPSetEnv("ZYQ_PRMPRM", "PRM.PRM");
  // True only if there was no such file and this call made it; a file already in the folder is
  // used but not deleted at the end.
  const bool made = !DKCheck("PRM.PRM") && IMPAcquirePRMFile("PRM.PRM", 0);
  info->prmOpen = IMPOpen(-1) == 0 ? 1 : 0;

  std::string raster = TempName();
  char program[IMP_SEARCH_PATH_SIZE];
  int done = 0;
  // Looked up before the rendering, so that a missing program is reported without the long work.
  if (!IMPExeSearch("HPRTL", program)) {
    Warn("@@Warning", "@TKVExport-ExecError:An error occured while printing\nExecutable not found");
  } else if (raster.empty() || raster.size() > kPrmTextLength || std::strlen(fileName) > kPrmTextLength) {
    // The parameter file keeps 64 characters of a text: a longer name
    // would send the plot elsewhere.
    Warn("@@Warning!", "@TKVExport-NameTooLong:An error occured while printing\nThe file name is too long");
  } else {
    // In debug mode no console is opened and the raster file is kept for inspection.
    const bool tracing = GetDebugMode() != 0;
    if (!tracing) CreateConsole();
    done = Plot(fileName, &raster);
    if (!tracing) {
      DKDelete(raster.c_str());
      DestroyConsole();
    }
  }
  IMPOpen(0);
  // Deleted between the close above and the return of the former name, while nothing holds the
  // file open.
  if (made) DKDelete("PRM.PRM");
  IMPSetEnv("ZYQ_PRMPRM", hadName ? formerName.c_str() : nullptr);
  // Opened again only if a parameter file was open on entry, and the flag records whether that
  // worked.
  info->prmOpen = wasOpen && IMPOpen(-1) == 0 ? 1 : 0;
  return done;
}
