// The spectral plot panel: its binding to one image file, the spectra it
// samples and shows, its plotting ranges, its window and the opener the
// viewer's "Spectralplot" command calls.
#include "cv/rastertools/spectralpanel.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/xom/dispatcher.h"
#include "base/xom/events.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/cursorvalue.h"
#include "cv/classification/jthsgraph.h"
#include "cv/classification/metalayer.h"
#include "cv/classification/roieditpanel.h"
#include "cv/classification/roiminibitmap.h"
#include "cv/classification/roiscatter.h"
#include "cv/classification/selectspectrum.h"
#include "cv/classification/session.h"
#include "cv/classification/spectrasave.h"
#include "cv/classification/tyrnspectrum.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"
#include "cv/rastertools/atcorlib.h"
#include "cv/rastertools/atcormetalayer.h"
#include "cv/viewer/rastercommands.h"
#include "cv/viewer/viewercommands.h"
#include "gearkit/compat.h"
#include "gearkit/wuevents.h"
#include "spekra/hyroi.h"
#include "spekra/hyspec.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/element.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxtcolorsel.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxthelp.h"
#include "wux/yxt/yxtresources.h"
#include "wux/yxt/yxttable.h"

namespace {

// The gap, in pixels, between the areas. Layout, Popup and ToggleControls add it when they work
// out sizes from the areas' own.
constexpr int kSpacing = 4;
// The panel that Current() hands out. BecomeCurrent sets it, and Reset and the destructor clear it
// when it is this panel. The constructor takes the place only when it is empty, so a second panel
// does not displace the first.
TYRNSpectralPanel* gCurrent = nullptr;

// Red, green and blue of the colours given to displayed spectra in turn. PaletteColour wraps the
// index, so the seventeenth spectrum is red again like the first. The 16 here and the 16 in
// PaletteColour have to change together.
const int kPalette[16][3] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},     {255, 255, 0},
                             {255, 0, 255}, {0, 255, 255}, {64, 64, 64},    {0, 77, 255},
                             {200, 255, 0}, {153, 0, 125}, {139, 10, 50},   {39, 99, 139},
                             {255, 50, 50}, {0, 178, 139}, {255, 255, 100}, {100, 255, 255}};

// The range fields in the order the panel keeps its ranges.
const char* const kRangeFields[6] = {"XAxisMinTF", "XAxisMaxTF",   "ImageMinTF",
                                     "ImageMaxTF", "LibraryMinTF", "LibraryMaxTF"};
// The read-out's value labels.
enum { kCurSpectrum, kSpecChannel, kSpecIntensity, kCurPixel, kCurLine, kPixelChannel, kPixelIntensity, kTemperature };

// The format must hold exactly one conversion, and one for a double: whole numbers such as pixel
// positions are passed as doubles with "%.0f". A text longer than 63 characters is cut by
// snprintf, not overrun.
std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The leading number of a text; none reads as 0.
double LeadingNumber(const char* text) { return text ? std::strtod(text, nullptr) : 0.0; }

// The object connected to a layer's port. A null layer and a missing port both give null, so
// callers can pass the result straight to dynamic_cast and test once.
TYRNObject* PortObject(TYRNMapLayer* layer, const char* port) {
  TYRNMapLayerPort* p = layer ? layer->FindPort(port) : nullptr;
  return p ? p->GetObject() : nullptr;
}

// The file is taken through the red port alone. If that port holds no TYRNLayer the result is
// null, whatever the green and blue ports hold.
TYRNFile* FileOfRGB(TYRNMapRGBLayer* layer) {
  auto* red = dynamic_cast<TYRNLayer*>(PortObject(layer, "RedImage"));
  return red ? red->GetTYRNFile() : nullptr;
}

TYRNFile* FileOfSession(TYRNClassMetaLayer* meta) {
  TYRNSession* session = meta ? meta->GetSession() : nullptr;
  return session && session->GetFile() ? fp2TYRNFile(session->GetFile()) : nullptr;
}

// The table's columns.
enum { kIdColumn, kNameColumn, kColourColumn, kShowColumn };
// This lives as long as the program because the table is given its address, not a value, in the
// constructor.
const XOMColor kTableBlack(0, 0, 0);

// The colour column's swatch: the cell filled with the spectrum's colour.
void SwatchCell(WUXDrawContext* context, int, int, const XOMRect* r, YXTCell_t* cell, int) {
  // The user data points into the panel's swatches vector, which FillTable sizes and fills. A cell
  // without user data is left unpainted.
  if (!context || !r || !cell || !cell->userData) return;
  context->Change(wuxDrawColor, static_cast<const XOMColor*>(cell->userData), wuxEnd);
  context->FillRectangle(r->x, r->y, r->width, r->height);
}

// The show column's mark: a filled blue pentagon shaped as a tick.
void ShownMark(WUXDrawContext* context, int, int, const XOMRect* r, YXTCell_t* cell, int) {
  if (!context || !r || !cell) return;
  // The mark is scaled by the shorter side and centred across the cell. For a cell 20 wide and 10
  // high s is 10 and the left edge lies int((20 - 13) / 2) = 3 in; the points are then (3, 4), (7,
  // 10), (15, -1), (7, 6) and (3, 4) relative to the cell. The last point repeats the first, which
  // closes the shape.
  const double s = std::min(r->width, r->height);
  const int xb = r->x + static_cast<int>((r->width - 1.3 * s) / 2), y = r->y;
  WUXPoint points[] = {{xb, y + static_cast<int>(0.43 * s)},
                       {xb + static_cast<int>(0.4 * s), y + static_cast<int>(s)},
                       {xb + static_cast<int>(1.2 * s), y - 1},
                       {xb + static_cast<int>(0.4 * s), y + static_cast<int>(0.67 * s)},
                       {xb, y + static_cast<int>(0.43 * s)}};
  const XOMColor blue(0, 0, 255);
  context->Change(wuxDrawColor, &blue, wuxEnd);
  context->FillPolygon(points, 5);
}

// A highlighted cell keeps a light background; its row is outlined in red
// from the name column to the show column.
void HighlightedCell(YXTTable* table, WUXDrawContext* context, int column, int row, const XOMRect* r, YXTCell_t* cell,
                     int) {
  if (!context || !r) return;
  const XOMColor light(240, 240, 240), red(255, 0, 0);
  // The fill comes first, since the red lines drawn below would otherwise be painted over. A
  // cell's own background wins over the light grey.
  context->Change(wuxDrawColor, cell && cell->background ? cell->background : &light, wuxEnd);
  context->FillRectangle(r->x, r->y, r->width, r->height);
  // Headings have a negative row, and the ID column lies left of the name column. Both get the
  // background but no outline.
  if (column < kNameColumn || row < 0 || !table) return;
  // The last pixel inside the cell: a cell at x = 10 that is 5 wide covers 10 to 14, so the line
  // goes at 14 and not into the next cell.
  const int right = r->x + r->width - 1, bottom = r->y + r->height - 1;
  context->Change(wuxDrawColor, &red, wuxEnd);
  context->DrawLine(r->x, r->y, right, r->y);
  context->DrawLine(r->x, bottom, right, bottom);
  // The vertical lines are drawn at the two ends of the outlined row only, so that the cells
  // between them join into one frame.
  if (column == kNameColumn) context->DrawLine(r->x, r->y, r->x, bottom);
  if (column == kShowColumn) context->DrawLine(right, r->y, right, bottom);
}

int TextWidthOf(WUXElement* element, const char* text) {
  int width = 0, height = 0;
  WUXStringSize(element, text, &width, &height, 0);
  return width;
}

}  // namespace

TYRNSpectralPanel* TYRNSpectralPanel::Current() { return gCurrent; }

void TYRNSpectralPanel::PaletteColour(int n, int* red, int* green, int* blue) {
  // The remainder of a negative number is negative in C++, so 16 is added and the remainder taken
  // again. For n = 17 this gives entry 1, for n = -1 entry 15.
  const int* c = kPalette[((n % 16) + 16) % 16];
  *red = c[0];
  *green = c[1];
  *blue = c[2];
}

// The order here matters. The fields are reset, the object is bound and the file's wavelengths are
// read before any control exists, because the wavelength fields and the report area are built from
// those values. The callbacks that can change the binding are added last, when the controls they
// update are there.
TYRNSpectralPanel::TYRNSpectralPanel(TYRNObject* object) : TYRNObject(nullptr, "SpectralPanel") {
  mcRegisterTYRNClass("TYRNSpectralPanel", "TYRNObject", nullptr);
  SetSerializable(0);
  ResetState();
  TYRNProject* project = ViewerProject();
  // Without an object of its own the panel binds to whatever is active in the project. With
  // neither, it opens unbound and keeps the default ranges.
  if (!object && project) object = project->GetActiveObject(nullptr);
  BindObject(object);
  // BindObject sets rgbLayer for RGB layers and, through their "RGB Slot", for the meta layers it
  // accepts. Without one there is no file, and SetFileParameters falls back to its defaults.
  if (rgbLayer) {
    file = FileOfRGB(rgbLayer);
    CollectImages();
  }
  // This takes a trial spectrum while the mask menu does not exist yet. ApplyMask tests for that
  // and leaves the trial region unmasked.
  SetFileParameters();

  window = new WUXWindow(WUXDisplay::GetDefaultDisplay(), "TYRNSpectralPlotW", wuxTitle,
                         "@SpecPanel-SpecPlotW:Spectra Plotting", wuxResizable, 3, wuxEnd);
  // Name, text and hint of the buttons along the window's edge. ControlCB recognises a button by
  // its name, so a name changed here must be changed there too. A null hint selects the call
  // without wuxHintText below.
  static const char* const kButtons[6][3] = {{"CloseB", "@@Close", "@ClosePanel:Close Panel"},
                                             {"HideControlsB", "@HideControls:Hide Controls", nullptr},
                                             {"ZoomInB", "@ZoomIn:Zoom In", nullptr},
                                             {"ZoomOutB", "@ZoomOut:Zoom Out", nullptr},
                                             {"ZoomOverviewB", "@SpecPanel-ZoomOverviewB:Zoom Overview", nullptr},
                                             {"HelpB", "@@Help", "@SpecPanel-HelpHint:Help For Spectra Plot"}};
  for (const auto& b : kButtons) {
    WUXElement* button =
        b[2] ? window->AddActionButton(b[0], wuxText, b[1], wuxHintText, b[2], wuxCallbackCode, WUXSelectEvent::Code,
                                       wuxCallbackFunction, ControlCB, wuxCallbackData, this, wuxEnd)
             : window->AddActionButton(b[0], wuxText, b[1], wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                                       ControlCB, wuxCallbackData, this, wuxEnd);
    // ToggleControls changes this button's text between hiding and showing, so its pointer is
    // kept.
    if (!std::strcmp(b[0], "HideControlsB")) toggleButton = button;
  }
  graph = new JTHSGraph(window, "ROISpectralGraph",
                        // Layout 4: the library axis on the left, the image's on the right.
                        // Resizable, so that the layout can give it what the window holds.
                        WUXResList(wuxKeyFromList, wuxXSize, 512, wuxYSize, 320, wuxXOff, 0, wuxYOff, 0, wuxResizable,
                                   3, YXTResYAxisLayout, 4, wuxEnd));
  graph->SetText("@JTSpecPanel-HSGraphTitle1:Radiometric Quantity vs. Wavelength", 0);
  graph->SetYAxisTitle(NLSLookup("@JTSpecPanel-YAxis:Library"));
  graph->SetRtYAxisTitle(NLSLookup("@@Image"));
  // Library spectra are measured against the left axis and image spectra against the right one.
  // SetGraphRanges gives them separate ranges, so reflectances near 1 and image values in the
  // thousands can share a plot.
  graph->SetRightAxis(1);
  graph->UseRightAxisRange(1);
  XOMColor white(255, 255, 255);
  graph->SetGraphBackground(&white);

  spectralArea = new WUXArea(window, "SpectralA", wuxLeftAttach, graph, wuxEnd);
  auto* tableLabel =
      new WUXLabel(spectralArea, "SpecPanelTableL", wuxText, "@SpecPanel-TableL:Displayed Spectra", wuxEnd);
  table = new YXTTable(spectralArea, "SpecPanelSWLT", wuxResizable, 3, YXTResRows, 8, YXTResColumns, 4, YXTResGridStyle,
                       6, YXTResOptions, 2051, wuxEnd);
  table->Change(YXTResHighlightPainter, reinterpret_cast<void*>(HighlightedCell), YXTResHighlightTextColor,
                &kTableBlack, wuxEnd);
  table->Place(wuxTopAttach, tableLabel, wuxEnd);
  table->ShowHeadings(1, 0);
  table->SetContainerMode(1);
  {
    static const char* const kHeadings[4] = {"@@ID", "@@Name", "@@Color", "@@Show"};
    // The ID and name columns hold their longest expected texts.
    const char* const widest[4] = {"XXX", "This is an average target name.", "", ""};
    for (int c = 0; c < 4; ++c) {
      table->SetCellValues(c, -1, wuxText, NLSLookup(kHeadings[c]), wuxEnd);
      // A column is as wide as the wider of its sample text and its translated heading, plus 8
      // pixels. The colour and show columns have an empty sample, so there the heading decides.
      const int width = std::max(TextWidthOf(table, widest[c]), TextWidthOf(table, NLSLookup(kHeadings[c])));
      table->SetWidth(c, width + 8);
    }
  }
  // Eight rows show; the table holds a row a displayed spectrum.
  table->ResizeInNumberOfCells(4, 8);
  table->SetSize(4, 0);
  // Edited cells are reported by the table itself, mouse presses by the pixmap it draws on.
  // TableCB serves both and tells them apart by the event code; Close has to remove the callback
  // from both.
  table->AddCallback(YXTCellChangeEvent::Code, TableCB, EvNormal, nullptr, this);
  if (WUXPixmap* cells = table->GetPixmap())
    cells->AddCallback(WUXButtonPressEvent::Code, TableCB, EvNormal, nullptr, this);
  auto* left = new WUXArea(spectralArea, "ButtonsA", wuxEnd);
  auto* right = new WUXArea(spectralArea, "ButtonsA", wuxEnd);
  // The first three go into the left column and the last three into the right one. As with the
  // window's buttons, ControlCB and UpdateSensitivity find them by these names.
  static const char* const kSpectra[6][2] = {{"SpecLibraryB", "@SpecPanel-SpecLibB:From Spectra File"},
                                             {"RegionB", "@SpecPanel-RegionB:From Regions"},
                                             {"ImageB", "@FromImage:From Image"},
                                             {"ClearSpecB", "@SpecPanel-ClearSpecB:Clear Spectrum"},
                                             {"ClearAllB", "@ClearAll:Clear All"},
                                             {"SaveSpecB", "@SpecPanel-SaveSpecB:Save Spectra..."}};
  WUXElement* columns[2][3] = {};
  for (int i = 0; i < 6; ++i) {
    auto* button = new WUXButton(i < 3 ? left : right, kSpectra[i][0], wuxText, kSpectra[i][1], wuxEnd);
    button->AddCallback(WUXSelectEvent::Code, ControlCB, EvImmediate, nullptr, this);
    // Index 4, "ClearAllB", goes to columns[1][1]: second column, second place.
    columns[i / 3][i % 3] = button;
  }
  for (auto& column : columns)
    WUXArrangeGrid(WUXOVertical, 3, 1, 0, wuxElement, column[0], wuxElement, column[1], wuxElement, column[2], wuxEnd);
  auto* cursorLabel =
      new WUXLabel(spectralArea, "CursorLL", wuxText, "@SpecPanel-CursorL:Window Size Around Cursor", wuxEnd);
  // SpectrumAtCursor reads the chosen entry's text with atoi, so the entries have to stay plain
  // numbers.
  cursorMenu = new WUXOptionMenu(spectralArea, "CursorOM", wuxTokenString, "1|3|5|7|9|11", wuxEnd);
  auto* quantityLabel =
      new WUXLabel(spectralArea, "QuantityL", wuxText, "@SpecPanel-QuantityL:Spectra Quantity to Sample", wuxEnd);
  // "Uncal" holds the place until SetQuantityList fills the menu at the end of the constructor.
  // The position of the chosen entry, not its text, is what the sampler receives.
  quantityMenu = new WUXOptionMenu(spectralArea, "QuantityOM", wuxTokenString, "Uncal", wuxEnd);
  left->Place(wuxTopAttach, table, wuxEnd);
  right->Place(wuxTopAttach, table, wuxLeftAttach, left, wuxEnd);
  cursorLabel->Place(wuxTopAttach, left, wuxEnd);
  cursorMenu->Place(wuxTopAttach, left, wuxLeftAttach, cursorLabel, wuxEnd);
  quantityLabel->Place(wuxTopAttach, cursorMenu, wuxEnd);
  quantityMenu->Place(wuxTopAttach, cursorMenu, wuxLeftAttach, quantityLabel, wuxEnd);

  imageArea = new WUXArea(window, "ImageA", wuxTitle, "Image Area", wuxTopAttach, graph, wuxEnd);
  auto* firstLabel = new WUXLabel(imageArea, "FirstChanL", wuxText, "@SpecPanel-FirstChanL:Wavelength First:", wuxEnd);
  firstField = new WUXTextField(imageArea, "FirstWaveTF", wuxWidthInChars, 10, wuxText,
                                Format("%0.03f", firstWave).c_str(), wuxEnd);
  auto* lastLabel = new WUXLabel(imageArea, "LastChanL", wuxText, "@LastL:Last:", wuxEnd);
  lastField = new WUXTextField(imageArea, "LastWaveTF", wuxWidthInChars, 10, wuxText,
                               Format("%.03lf", lastWave).c_str(), wuxEnd);
  auto* maskLabel = new WUXLabel(imageArea, "MaskL", wuxText, "@MaskL:Mask:", wuxEnd);
  // GetBitmapStringList also refills bitmaps, so that the menu's entries and that vector match
  // from the start.
  maskMenu = new WUXOptionMenu(imageArea, "MaskOM", wuxTokenString, GetBitmapStringList().c_str(), wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 6, 0, 0, wuxElement, firstLabel, wuxElement, firstField, wuxElement, lastLabel,
                 wuxElement, lastField, wuxElement, maskLabel, wuxElement, maskMenu, wuxEnd);

  optionsArea =
      new WUXArea(window, "OptionsA", wuxTitle, "@GraphOptions:Graph Options", wuxTopAttach, imageArea, wuxEnd);
  overlay = new WUXRadioManager(optionsArea, "OverlayRM", wuxTokenString, "@SpecPanel-Overlay:Overlay|@@Stack", wuxEnd);
  auto* offsetLabel = new WUXLabel(optionsArea, "OffsetL", wuxText, "@@Offset", wuxEnd);
  offsetField = new WUXTextField(optionsArea, "OffsetTF", wuxWidthInChars, 6, wuxText, "1.0", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, overlay, wuxElement, offsetLabel, wuxElement, offsetField,
                 wuxEnd);

  rangeArea =
      new WUXArea(window, "PlotRangeA", wuxTitle, "@PlottingRanges:Plotting Ranges", wuxTopAttach, optionsArea, wuxEnd);
  rangeToData = new WUXCheckBox(rangeArea, "RangeToDataCB", wuxText,
                                "@SpecPanel-RangeToDataCB:Adjust Plot Range To Data", wuxEnd);
  static const char* const kRangeLabels[6][2] = {{"XAxisMinL", "@SpecPanel-XAxisminL:X-Axis Min"},
                                                 {"XAxisMaxL", "@@Max"},
                                                 {"ImageMinL", "@ImageMin:Image Min"},
                                                 {"ImageMaxL", "@@Max"},
                                                 {"LibraryMinL", "@LibraryMin:Library Min"},
                                                 {"LibraryMaxL", "@@Max"}};
  WUXElement* rangeCells[12] = {};
  for (int i = 0; i < 6; ++i) {
    rangeCells[2 * i] = new WUXLabel(rangeArea, kRangeLabels[i][0], wuxText, kRangeLabels[i][1], wuxEnd);
    // The fields are kept in the order x minimum, x maximum, image minimum, image maximum, library
    // minimum, library maximum. SetRangeTextBoxes, UpdateRangeTextBoxActivity and RangeEdited all
    // rely on that order.
    rangeFields[i] = new WUXTextField(rangeArea, kRangeFields[i], wuxWidthInChars, 10, wuxText, "", wuxEnd);
    rangeCells[2 * i + 1] = rangeFields[i];
  }
  sameAsImage = new WUXCheckBox(rangeArea, "SameAsImageCB", wuxText, "@SpecPanel-SameAsImageCB:Same As Image", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 4, 0, 0, wuxElement, rangeCells[0], wuxElement, rangeCells[1], wuxElement,
                 rangeCells[2], wuxElement, rangeCells[3], wuxElement, rangeCells[4], wuxElement, rangeCells[5],
                 wuxElement, rangeCells[6], wuxElement, rangeCells[7], wuxElement, rangeCells[8], wuxElement,
                 rangeCells[9], wuxElement, rangeCells[10], wuxElement, rangeCells[11], wuxEnd);
  rangeCells[0]->Place(wuxTopAttach, rangeToData, wuxEnd);
  // Cell 8 is the label of the library minimum (field 4, so cell 2 * 4), which puts the check box
  // under the library row.
  sameAsImage->Place(wuxTopAttach, rangeCells[8], wuxEnd);

  reportArea =
      new WUXArea(window, "ReportA", wuxTitle, "@@Report", wuxTopAttach, optionsArea, wuxLeftAttach, rangeArea, wuxEnd);
  // Apart from the spacer, the rows have to follow the order of the read-out enum, because the
  // value labels are numbered as they are made.
  static const char* const kReport[8][4] = {
      {"CurSpecL", "@CurrentSpectrum:Current Spectrum:", "CurSpectrumL", "        "},
      {"SpecChanL", "@SpecPanel-SpecChanL:Wavelength:", "SpectChannelL", "          "},
      {"SpecIntL", "@SpecPanel-SpecIntL:Intensity:", "SpecIntensityL", "          "},
      {"SpacerL", "", "SpacerL", ""},
      {"CurPixL", "@SpecPanel-CurPixL:Current Pixel:", "CurPixelL", "          "},
      {"LineL", "@SpecPanel-LineL:Current Line:", "CurLineL", "          "},
      {"PixChanL", "@@Wavelength", "PixelChannelL", "  "},
      {"CurSpecL", "@@Intensity", "PixelIntensityL", "  "}};
  WUXElement* reportCells[18] = {};
  int valueIndex = 0, cells = 0;
  static_assert(sizeof reportCells / sizeof reportCells[0] >= 16, "two cells a row");
  for (const auto& r : kReport) {
    reportCells[cells++] = new WUXLabel(reportArea, r[0], wuxText, r[1], wuxEnd);
    auto* value = new WUXLabel(reportArea, r[2], wuxText, r[3], wuxEnd);
    reportCells[cells++] = value;
    // The spacer row fills two cells of the grid but takes no place in values. "CurPixelL" is the
    // fifth row and so still becomes values[3], which is kCurPixel.
    if (std::strcmp(r[2], "SpacerL") != 0) values[valueIndex++] = value;
  }
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, reportCells[0], wuxElement, reportCells[1], wuxElement,
                 reportCells[2], wuxElement, reportCells[3], wuxElement, reportCells[4], wuxElement, reportCells[5],
                 wuxElement, reportCells[6], wuxElement, reportCells[7], wuxElement, reportCells[8], wuxElement,
                 reportCells[9], wuxElement, reportCells[10], wuxElement, reportCells[11], wuxElement, reportCells[12],
                 wuxElement, reportCells[13], wuxElement, reportCells[14], wuxElement, reportCells[15], wuxEnd);
  // The temperature label is made only for a panel that was opened on a corrected image.
  // SpectrumAtCursor therefore tests the label before writing to it.
  if (atcor) {
    auto* label = new WUXLabel(reportArea, "AtcorL", wuxText, "@JTSpecPanel-AtcorL:Temperature:", wuxTopAttach,
                               reportCells[14], wuxEnd);
    values[kTemperature] = new WUXLabel(reportArea, "AtcorTempL", wuxText, "XXX.X (C)", wuxTopAttach, reportCells[14],
                                        wuxLeftAttach, label, wuxEnd);
  }

  // Controls pass the panel as user data, the last argument, and ControlCB, TableCB and ColourCB
  // read it from there. Callbacks on TYRN objects further down pass it as the target instead. A
  // callback has to be removed with the panel in the same place where it was added.
  for (WUXElement* e : {static_cast<WUXElement*>(cursorMenu), static_cast<WUXElement*>(quantityMenu),
                        static_cast<WUXElement*>(maskMenu), static_cast<WUXElement*>(overlay),
                        static_cast<WUXElement*>(rangeToData), static_cast<WUXElement*>(sameAsImage)})
    e->AddCallback(WUXSelectEvent::Code, ControlCB, EvImmediate, nullptr, this);
  for (WUXElement* e : {static_cast<WUXElement*>(firstField), static_cast<WUXElement*>(lastField),
                        static_cast<WUXElement*>(offsetField)})
    e->AddCallback(WUXValueChangedEvent::Code, ControlCB, EvImmediate, nullptr, this);
  for (WUXTextField* f : rangeFields) f->AddCallback(WUXValueChangedEvent::Code, ControlCB, EvImmediate, nullptr, this);
  // The presses reach the graph's picture, not the area around it.
  drawing = graph->GetPixmap() ? static_cast<WUXElement*>(graph->GetPixmap()) : graph;
  // The press draws the read-out line and the release takes it off, so both are needed.
  drawing->AddCallback(WUXButtonPressEvent::Code, ControlCB, EvImmediate, nullptr, this);
  drawing->AddCallback(WUXButtonReleaseEvent::Code, ControlCB, EvImmediate, nullptr, this);
  window->AddCallback(WUXCloseRequestEvent::Code, ControlCB, EvImmediate, nullptr, this);
  window->AddCallback(WUXPopdownEvent::Code, ControlCB, EvImmediate, nullptr, this);
  window->AddCallback(WUXGeometryEvent::Code, ControlCB, EvImmediate, nullptr, this);

  // A data set without band responses is plotted by band number. Without any data set the title
  // speaks of wavelengths.
  graph->SetXAxisTitle(NLSLookup(dataSet && !dataSet->HasBandResponses() ? "@JTSpecPanel-NometaXAxis:Band Number"
                                                                         : "@JTSpecPanel-XAxis:Wavelength (nm)"));
  graph->SetSpectra(&displayed);
  SetPanelAndImageAreaTitles();
  SetQuantityList();
  SetGraphRanges();
  SetRangeTextBoxes();
  UpdateRangeTextBoxActivity();

  // Showing and closing can also be asked for by event: OpenSpectralPanel sends a WPopupEvent,
  // which EventCB turns into Popup.
  AddCallback(WPopdownEvent::Code, EventCB, EvNormal, this, nullptr);
  AddCallback(WPopupEvent::Code, EventCB, EvNormal, this, nullptr);
  if (project) {
    if (TYRNObject* viewer = project->GetViewWindow())
      viewer->AddCallback(JActiveObjectChangedEvent::Code, EventCB, EvNormal, this, nullptr);
    // When the project is destroyed, EventCB closes the panel, since the layers and the file it
    // works on belong to that project's view.
    project->AddCallback(WObjectDestroyEvent::Code, EventCB, EvImmediate, this, nullptr);
  }
  if (TKVApp* app = GetTKVApp()) app->AddCallback(JCursorPositionChangedEvent::Code, EventCB, EvNormal, this, nullptr);
  if (!gCurrent) BecomeCurrent();
}

// The observed object, the file, the application and the project can all outlive the panel. Their
// callbacks name it as target, so they are removed here; an event sent afterwards would otherwise
// reach a deleted object.
TYRNSpectralPanel::~TYRNSpectralPanel() {
  if (gCurrent == this) gCurrent = nullptr;
  if (observed) observed->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (mappingFile) mappingFile->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (TKVApp* app = GetTKVApp()) app->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (TYRNProject* project = ViewerProject()) {
    project->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    if (TYRNObject* viewer = project->GetViewWindow()) viewer->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  }
}

// Besides setting gCurrent this tells the region editor, if one is open, that there is now a
// spectral panel.
void TYRNSpectralPanel::BecomeCurrent() {
  gCurrent = this;
  NotifyROIEditPanel();
}

void TYRNSpectralPanel::NotifyROIEditPanel() {
  // The region editor's own save-spectra entry gives way to this panel's.
  if (auto* editor = dynamic_cast<ROIEditPanel*>(ClassChoice::GetInstance())) editor->SpectralPanelOpened();
}

// ---------------------------------------------------------------- binding

void TYRNSpectralPanel::ResetState() {
  rgbLayer = nullptr;
  metaLayer = nullptr;
  classMeta = nullptr;
  file = nullptr;
  atcor = 0;
  images.clear();
  dataSet = nullptr;
  imageSchema = nullptr;
  firstWave = 0.0f;
  lastWave = 1.0f;
  lowestWave = 0.0f;
  highestWave = 1.0f;
  channels.clear();
  selectedIndex = -1;
  current = nullptr;
  libraryName.clear();
  specFile = nullptr;
  librarySchema = nullptr;
  library.clear();
  libraryShown.clear();
  xMin = 0;
  xMax = 1;
  imageMin = -32768;
  imageMax = 32767;
  libraryMin = 0;
  libraryMax = 1;
  // Set so that the first fit after a new binding runs even with the check box clear; see the end
  // of FitRangesToData.
  autoFit = 1;
  readoutWave = -1.0;
  readoutLine = 0;
  bitmaps.clear();
}

// The old object is let go before the new one is watched, so one object at a time reports its
// destruction to the panel. A null object, or one of a type not handled here, leaves the layers as
// ResetState left them.
void TYRNSpectralPanel::BindObject(TYRNObject* object) {
  if (observed) observed->RemoveCallback(-1, ObjectGoneCB, EvAny, this, nullptr);
  observed = object;
  if (observed) observed->AddCallback(WObjectDestroyEvent::Code, ObjectGoneCB, EvImmediate, this, nullptr);
  if (auto* meta = dynamic_cast<TYRNClassMetaLayer*>(object)) {
    // A class meta layer of another type is still watched, but nothing is taken from it.
    if (meta->GetMetaLayerType() != 6) return;
    SetMetaLayer(meta);
    if (TYRNSession* session = meta->GetSession()) session->ReloadClasses();
  } else if (auto* atcorMeta = dynamic_cast<TYRNAtcorMetaLayer*>(object)) {
    SetMetaLayer(atcorMeta);
    atcor = 1;
  } else if (auto* rgb = dynamic_cast<TYRNMapRGBLayer*>(object)) {
    SetRGBLayer(rgb);
    // An RGB layer may belong to a meta layer. If it does, that layer is remembered as well;
    // FromRegions works only if it is a class meta layer.
    if (auto* meta = dynamic_cast<TYRNMetaLayer*>(rgb->GetMetaLayer())) {
      metaLayer = meta;
      classMeta = dynamic_cast<TYRNClassMetaLayer*>(meta);
    }
  }
}

// The three pointers are set together. A null layer clears all of them, and classMeta is null for
// a meta layer that is not a class meta layer.
void TYRNSpectralPanel::SetMetaLayer(TYRNMetaLayer* meta) {
  metaLayer = meta;
  classMeta = dynamic_cast<TYRNClassMetaLayer*>(meta);
  rgbLayer = meta ? dynamic_cast<TYRNMapRGBLayer*>(meta->FindMapLayer("RGB Slot")) : nullptr;
}

void TYRNSpectralPanel::SetRGBLayer(TYRNMapRGBLayer* layer) { rgbLayer = layer; }

// Ports without a raster layer are skipped, so images[0] is the first one present in the order
// red, green, blue. SpectrumAtCursor uses it to turn the cursor's place into a pixel.
void TYRNSpectralPanel::CollectImages() {
  images.clear();
  for (const char* port : {"RedImage", "GreenImage", "BlueImage"})
    if (auto* image = dynamic_cast<TYRNRasterLayer*>(PortObject(rgbLayer, port))) images.push_back(image);
}

// Nonzero means that the panel may bind anew. For the same file that holds only while nothing is
// displayed, so spectra are not thrown away for a mere change of layer. For another file the user
// is asked, and only if there are spectra to lose.
int TYRNSpectralPanel::ConfirmImageChange(TYRNFile* newFile) {
  if (newFile == file) return displayed.GetCount() == 0;
  if (displayed.GetCount() == 0) return 1;
  return PopupQuestion("@JTSpecPanel-Reset: Image has changed.Do you wish to discard the existing spectra?", "@@Yes",
                       "@@No", nullptr) == 1;
}

void TYRNSpectralPanel::OnActiveObjectChanged() {
  // While another panel is the current one, that panel follows the active object and this one
  // keeps its binding.
  if (gCurrent && gCurrent != this) return;
  TYRNProject* project = ViewerProject();
  TYRNObject* active = project ? project->GetActiveObject(nullptr) : nullptr;
  auto* rgb = dynamic_cast<TYRNMapRGBLayer*>(active);
  auto* meta = dynamic_cast<TYRNClassMetaLayer*>(active);
  if (meta && meta->GetMetaLayerType() != 6) meta = nullptr;
  // Activating any other kind of object leaves the panel as it is.
  if (!rgb && !meta) return;
  TYRNFile* newFile = rgb ? FileOfRGB(rgb) : FileOfSession(meta);
  if (!ConfirmImageChange(newFile)) return;
  TYRNObject* keepObserved = observed;
  if (rgb) {
    SetRGBLayer(rgb);
    metaLayer = nullptr;
    classMeta = nullptr;
  } else {
    SetMetaLayer(meta);
  }
  // ResetState clears both layer pointers, so they are held here and put back after it.
  TYRNMapRGBLayer* keepRGB = rgbLayer;
  TYRNMetaLayer* keepMeta = metaLayer;
  // Reset frees what belongs to the old file while its pointers are still there; only then may
  // ResetState clear them. Reset also gives up the place as current panel, which is why
  // BecomeCurrent is called at the end.
  Reset();
  ResetState();
  rgbLayer = keepRGB;
  metaLayer = keepMeta;
  classMeta = dynamic_cast<TYRNClassMetaLayer*>(keepMeta);
  observed = keepObserved;
  CollectImages();
  ClearReadout();
  // This has to follow Reset, which stops watching any file.
  SetDataFile(newFile);
  file = newFile;
  Rebound();
  if (!gCurrent) BecomeCurrent();
}

// The steps after the file changed: parameters, titles, menus, ranges.
void TYRNSpectralPanel::Rebound() {
  SetFileParameters();
  graph->SetXAxisTitle(NLSLookup(dataSet && !dataSet->HasBandResponses() ? "@JTSpecPanel-NometaXAxis:Band Number"
                                                                         : "@JTSpecPanel-XAxis:Wavelength (nm)"));
  SetPanelAndImageAreaTitles();
  // GetBitmapStringList refills bitmaps along with the menu. Without a file it is not called, so
  // the vector is emptied on the next line to match the single "None" entry.
  maskMenu->SetList(0, wuxTokenString, file ? GetBitmapStringList().c_str() : "@@None", wuxEnd);
  if (!file) bitmaps.clear();
  SetQuantityList();
  SetGraphRanges();
  UpdateSensitivity();
  Refresh();
  SetRangeTextBoxes();
  UpdateRangeTextBoxActivity();
}

// The pointers to the dying object are cleared before anything else runs, so that the steps below
// do not use it. The panel stays open but unbound: without a file, Rebound gives default titles,
// menus and ranges.
void TYRNSpectralPanel::OnObjectDestroyed(TYRNObject* object) {
  if (object) object->RemoveCallback(-1, ObjectGoneCB, EvAny, this, nullptr);
  if (object == observed) observed = nullptr;
  if (object == metaLayer) SetMetaLayer(nullptr);
  if (object == rgbLayer) rgbLayer = nullptr;
  Reset();
  ResetState();
  ClearReadout();
  Rebound();
}

// Watches one file at a time for changed data mappings. Null only ends the watching, which is how
// Reset uses it.
void TYRNSpectralPanel::SetDataFile(TYRNFile* newFile) {
  if (mappingFile) mappingFile->RemoveCallback(-1, DataMappingCB, EvAny, this, nullptr);
  mappingFile = newFile;
  if (mappingFile) mappingFile->AddCallback(JDataMappingEvent::Code, DataMappingCB, EvNormal, this, nullptr);
}

void TYRNSpectralPanel::DataMappingCB(XOMEvent* event) {
  auto* self = static_cast<TYRNSpectralPanel*>(event->GetTarget());
  if (!self->dataSet) return;
  // The metadata is read again before the schema is rebuilt, because SelectBands describes the
  // bands from the data set. The old schema is the panel's and is freed first.
  self->dataSet->RefreshMetadata();
  HYFreeSTSchema(self->imageSchema);
  self->imageSchema = self->dataSet->SelectBands(nullptr, 0);
}

void TYRNSpectralPanel::Reset() {
  channels.clear();
  if (current) {
    // The graph is told to let go before the spectrum is destroyed, so that it keeps no pointer to
    // it.
    graph->SetCurrentSpectrum(nullptr);
    current->DestroyNow();
    current = nullptr;
  }
  // The loop runs to GetMaxIndex and tests for null, because RemoveSpectrum leaves empty slots
  // until the array is packed.
  for (int i = 0; i < displayed.GetMaxIndex(); ++i)
    if (auto* s = static_cast<TYRNBaseSpectrum*>(displayed[i])) s->DestroyNow();
  displayed.Empty();
  if (graph) graph->SetSpectra(nullptr);
  // The displayed spectra are gone by now, including those from the library. FreeLibrarySpectra
  // skips the ones marked as shown, so no spectrum is destroyed twice; the marks must not be
  // cleared before this.
  FreeLibrarySpectra();
  if (specFile) specFile->DestroyNow();
  specFile = nullptr;
  libraryName.clear();
  HYFreeSTSchema(librarySchema);
  librarySchema = nullptr;
  // The watching ends before the data set goes, since DataMappingCB works on the data set.
  SetDataFile(nullptr);
  if (dataSet) dataSet->DestroyNow();
  dataSet = nullptr;
  HYFreeSTSchema(imageSchema);
  imageSchema = nullptr;
  if (gCurrent == this) gCurrent = nullptr;
}

// Only spectra that are not displayed are destroyed here. The displayed ones are left to whoever
// empties the displayed array.
void TYRNSpectralPanel::FreeLibrarySpectra() {
  for (size_t i = 0; i < library.size(); ++i)
    if (!libraryShown[i]) library[i]->DestroyNow();
  library.clear();
  libraryShown.clear();
}

// ------------------------------------------------------------- parameters

void TYRNSpectralPanel::SetFileParameters() {
  DebugOver(3, "TYRNSpectralPanel::SetFileParameters()\n");
  if (!file) {
    firstWave = 0.0f;
    lastWave = 1.0f;
    SetDefaultValues();
    return;
  }
  // The data set is made new each time, as a view of the present file. Both branches below sample
  // through it, so it has to exist before them.
  if (dataSet) dataSet->DestroyNow();
  dataSet = new TYRNHYDataSet(file);
  if (atcor)
    SetAtcorFileParameters();
  else
    SetHyperspectralFileParameters();
}

// Sets two pairs of wavelengths. firstWave and lastWave, the interval the user can edit, come from
// the schema; lowestWave and highestWave, the limits for such edits, come from a one-pixel
// spectrum at the middle of the image. The limits also become the plot's x range.
void TYRNSpectralPanel::SetHyperspectralFileParameters() {
  DebugOver(3, "TYRNSpectralPanel::SetHyperspectralFileParameters()\n");
  HYFreeSTSchema(imageSchema);
  imageSchema = dataSet->SelectBands(nullptr, 0);
  if (imageSchema && imageSchema->nNumMeasFlds > 0) {
    firstWave = imageSchema->pMeasFlds[0].fWavelength;
    lastWave = imageSchema->pMeasFlds[imageSchema->nNumMeasFlds - 1].fWavelength;
  }
  const HYDataSet* ds = dataSet->GetDataSet();
  if (TYRNBaseSpectrum* sample = ds ? NewSpectrumFromImage(ds->nXSize / 2, ds->nYSize / 2, 1, 0) : nullptr) {
    auto* hy = dynamic_cast<TYRNHYSpectrum*>(sample);
    const int n = sample->GetCount();
    const float* w = hy ? hy->GetWavelengthsRef() : nullptr;
    if (w && n >= 2) {
      lowestWave = w[0];
      highestWave = w[n - 1];
    } else if (w && n == 1) {
      // A single band has no interval, so one is made from zero to twice its wavelength: 550 gives
      // 0 to 1100, and -5 gives -10 to 0.
      lowestWave = w[0] > 0 ? 0.0f : 2 * w[0];
      highestWave = w[0] > 0 ? 2 * w[0] : 0.0f;
    }
    xMin = lowestWave;
    xMax = highestWave;
    // The trial spectrum was needed for its wavelengths alone; the caller of NewSpectrumFromImage
    // has to destroy what it gets.
    sample->DestroyNow();
  }
  SetDefaultValues();
}

void TYRNSpectralPanel::SetAtcorFileParameters() {
  DebugOver(3, "TYRNSpectralPanel::SetAtcorFileParameters()\n");
  const HYDataSet* ds = dataSet->GetDataSet();
  if (TYRNBaseSpectrum* sample = ds ? NewSpectrumFromImage(ds->nXSize / 2, ds->nYSize / 2, 1, 1) : nullptr) {
    // For a corrected image the interval and its limits both come from the trial spectrum, so they
    // start out equal. The quantity passed above has no effect, since NewSpectrumFromImage does
    // not use it for such images.
    firstWave = lowestWave = sample->GetFirstWavelength();
    lastWave = highestWave = sample->GetLastWavelength();
    xMin = firstWave;
    xMax = lastWave;
    sample->DestroyNow();
  }
  SetDefaultValues();
}

void TYRNSpectralPanel::SetDefaultValues() {
  DebugOver(3, "TYRNSpectralPanel::SetDefaultValues()\n");
  libraryMin = 0;
  libraryMax = 1;
  // The x range is set here only when there is no file. With a file the callers have already set
  // it from the trial spectrum, and it must not be overwritten.
  if (!file) {
    imageMin = -32768;
    imageMax = 32767;
    xMin = 0;
    xMax = 1;
    return;
  }
  // The image range follows the highest type code among the channels. A code not listed, or 0 when
  // there are no channels, leaves the range as it was.
  switch (GetMaxDataType()) {
    case 1:
      imageMin = 0, imageMax = 255;
      break;
    case 2:
      imageMin = -32768, imageMax = 32767;
      break;
    case 3:
      imageMin = 0, imageMax = 65535;
      break;
    case 4:
      imageMin = 0, imageMax = 1;
      break;
    default:
      break;
  }
}

// Channels count from 1. With channels of types 1, 3 and 2 the result is 3, which gives an image
// range of 0 to 65535. Without a file pointer the result is 0.
int TYRNSpectralPanel::GetMaxDataType() const {
  FILE* fp = file ? file->GetFilePointer() : nullptr;
  int largest = 0;
  const int count = fp ? GDBChanNum(fp) : 0;
  for (int c = 1; c <= count; ++c) largest = std::max(largest, GDBChanType(fp, c));
  return largest;
}

// Turns the interval from firstWave to lastWave into the list of channels that later samples read.
// The list is emptied first, so without a data set it stays empty.
void TYRNSpectralPanel::SelectBandRange() {
  channels.clear();
  if (!dataSet) return;
  const float interval[2] = {firstWave, lastWave};
  int count = 0;
  int* bands = nullptr;
  dataSet->PickBands(interval, 0, 0, nullptr, &count, &bands);
  for (int i = 0; i < count; ++i) channels.push_back(dataSet->BandToChan(bands[i]));
  // The data set allocates the band list with malloc and leaves it to the caller.
  std::free(bands);
}

// --------------------------------------------------------------- sampling

namespace {

void NameSample(TYRNBaseSpectrum* spectrum, int pixel, int line) {
  char name[96];
  std::snprintf(name, sizeof name, "Image Sample (%d, %d)", pixel, line);
  spectrum->SetSpectrumName(name);
}

}  // namespace

// Samples a square region of the file and returns a named spectrum that the caller owns, or null.
// The size is in pixels and must be at least 1. The mask chosen in the menu is applied on the way.
TYRNBaseSpectrum* TYRNSpectralPanel::NewSpectrumFromImage(int pixel, int line, int size, int quantity) {
  DebugOver(3, "TYRNSpectralPanel::NewSpectrumFromImage()\n");
  if (!dataSet || size < 1) return nullptr;
  HYROI* roi = HYCreateROI();
  if (!roi) return nullptr;
  roi->eROIType = HY_ROI_POINT;
  roi->nXOff = pixel;
  roi->nYOff = line;
  roi->nXSize = roi->nYSize = size;
  // The library makes bitmaps only for bitmap regions; this one is the
  // window's own, every pixel set, for a mask to clear.
  roi->pbyBitmap = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(HYROIBitmapBytes(size, size)), 1));
  for (int y = 0; roi->pbyBitmap && y < size; ++y)
    for (int x = 0; x < size; ++x) HYSetROIBit(roi, x, y);
  ApplyMask(roi);
  // With the correction library at hand the library computes the
  // reflectance spectrum of the region.
  auto* atcorMeta = atcor ? dynamic_cast<TYRNAtcorMetaLayer*>(metaLayer) : nullptr;
  // The library's own path is taken only when it is loaded and has a record. Its result is
  // returned even if it is null; there is no second try with the plain path below.
  AtcorLib* lib = atcorMeta ? atcorMeta->GetAtcorLib() : nullptr;
  if (lib && lib->IsLoaded() && lib->GetRecord()) {
    AtcorSpectrum* corrected = AtcorSpectrum::CreateAtcorSpectrum(lib, dataSet, roi);
    if (corrected) NameSample(corrected, pixel, line);
    return corrected;
  }
  // A corrected image's spectra are reflectances of every band.
  const int level = atcor ? 0 : quantity;
  TYRNHYSpectrum* hy = TYRNHYSpectrum::CreateSpectrumFromDataSet(dataSet, roi, level, channels.data(),
                                                                 static_cast<int>(channels.size()));
  if (!hy) return nullptr;
  TYRNBaseSpectrum* spectrum = hy;
  if (atcor) {
    // A corrected image without a usable library still gives an AtcorSpectrum, made by copying the
    // wavelengths and values read from the file, so that callers meet one type for such images.
    std::vector<float> w(static_cast<size_t>(hy->GetCount()));
    std::vector<double> v(w.size());
    hy->GetWavelengths(w.data());
    hy->GetValues(v.data());
    auto* plain = new AtcorSpectrum();
    plain->SetSamples(static_cast<int>(w.size()), w.data(), v.data());
    HYROI* copy = HYCreateROI();
    if (copy) {
      *copy = *hy->GetROI();
      // The copied structure would share the bitmap with the original, which goes with its
      // spectrum just below. The copy therefore keeps the position and size only, which is what
      // ShowPixelPosition needs.
      copy->pbyBitmap = nullptr;
    }
    plain->SetROI(copy);
    // Only now, after the samples and the region have been copied out of it.
    hy->DestroyNow();
    spectrum = plain;
  }
  NameSample(spectrum, pixel, line);
  return spectrum;
}

// Entry 0 of the menu is "None" and the bitmaps follow, so entry k stands for bitmaps[k - 1]:
// choice 2 uses bitmaps[1]. Without a menu, a file or a valid choice the region stays as it is.
void TYRNSpectralPanel::ApplyMask(HYROI* roi) const {
  const int k = maskMenu ? Selection(maskMenu) : 0;
  if (k <= 0 || k > static_cast<int>(bitmaps.size()) || !file) return;
  ApplyMaskSegment(file->GetFilePointer(), roi, bitmaps[static_cast<size_t>(k - 1)]->GetIndex());
}

int TYRNSpectralPanel::Selection(WUXOptionMenu* menu) const { return menu ? menu->GetSelection() : 0; }

// Replaces the spectrum that follows the cursor. The old one goes first, so when the cursor is off
// the image its curve disappears and nothing takes its place.
void TYRNSpectralPanel::SpectrumAtCursor() {
  if (!file) return;
  if (current) {
    graph->SetCurrentSpectrum(nullptr);
    current->DestroyNow();
    current = nullptr;
  }
  int pixel = 0, line = 0;
  TYRNRasterLayer* image = images.empty() ? nullptr : images[0];
  if (!image || !TYRNImagePixelAtCursor(image, &pixel, &line)) {
    graph->Refresh(0);
    return;
  }
  const char* size = cursorMenu->GetText();
  current = NewSpectrumFromImage(pixel, line, size ? std::atoi(size) : 1, Selection(quantityMenu));
  if (!current) {
    graph->Refresh(0);
    return;
  }
  if (auto* a = dynamic_cast<AtcorSpectrum*>(current))
    if (a->HasTemperature() && values[kTemperature])
      values[kTemperature]->SetText(Format("%0.1f (C)", a->GetTemperature()).c_str(), 0);
  // The cursor's curve is black; it gets a palette colour when FromImage adds it to the displayed
  // ones.
  current->SetColor(XOMColor(0, 0, 0));
  graph->SetCurrentSpectrum(current);
  // This comes after current is set, since SeedRanges starts from it.
  FitRangesToData();
  graph->Refresh(0);
  ShowPixelPosition();
}

void TYRNSpectralPanel::ShowPixelPosition() {
  HYROI* roi = current ? current->GetROI() : nullptr;
  if (!roi) return;
  values[kCurPixel]->SetText(Format("%.0f", roi->nXOff).c_str(), 0);
  values[kCurLine]->SetText(Format("%.0f", roi->nYOff).c_str(), 0);
}

// Keeps the spectrum at the cursor by moving it from current to the displayed ones. If there is
// none yet, one is sampled first.
void TYRNSpectralPanel::FromImage() {
  if (!file) return;
  if (!current) SpectrumAtCursor();
  if (!current) return;
  graph->SetCurrentSpectrum(nullptr);
  AddSpectrum(current);
  // The displayed array owns the spectrum now. If current still pointed to it, the next cursor
  // move would destroy a spectrum that is on show.
  current = nullptr;
  FitRangesToData();
  Refresh();
  UpdateSensitivity();
}

// Adds the mean of no single pixel but one spectrum per training class, over the class's pixels.
// It needs a class session, so it does nothing for corrected images or without a class meta layer.
void TYRNSpectralPanel::FromRegions() {
  if (!classMeta || atcor || !dataSet) return;
  TYRNSession* session = classMeta->GetSession();
  TYRNClassInfoList* list = session ? session->GetClassList() : nullptr;
  FILE* fp = session ? session->GetFile() : nullptr;
  const HYDataSet* ds = dataSet->GetDataSet();
  if (!list || !fp || !ds) return;
  const int width = ds->nXSize, height = ds->nYSize;
  // The whole training channel is read at once, one byte a pixel, and then searched for each class
  // in turn.
  std::vector<uint8_t> training(static_cast<size_t>(width) * height);
  int channel = session->GetTrainingChannel();
  GDBByteChanIO(fp, 0, 0, 0, width, height, training.data(), width, height, 1, &channel);
  for (int c = 0; c < list->GetClassCount(); ++c) {
    TYRNClassInfo* info = list->GetClass(c);
    if (!info) continue;
    // The box starts inside out, so the first matching pixel sets all four sides. If x1 is still
    // -1 afterwards the class has no pixel. Pixels (3, 5) and (7, 6) give an offset of (3, 5) and
    // a size of 5 by 2.
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (training[static_cast<size_t>(y) * width + x] == info->GetValue()) {
          x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    // A class without pixels gives no spectrum; the others still do.
    if (x1 < 0) continue;
    HYROI* roi = HYCreateROI();
    if (!roi) continue;
    *roi = {HY_ROI_BITMAP, x0, y0, x1 - x0 + 1, y1 - y0 + 1, nullptr, 0};
    HYAllocROIBitmap(roi);
    // Bits count from the corner of the box: in the example above pixel (7, 6) is bit (4, 1).
    // Pixels of other classes inside the box stay unset.
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (training[static_cast<size_t>(y) * width + x] == info->GetValue()) HYSetROIBit(roi, x - x0, y - y0);
    DebugOver(0, "ROISIZE - Class %d dimensions XOff %d, YOff %d, XSize %d, YSize %d\n", c, roi->nXOff, roi->nYOff,
              roi->nXSize, roi->nYSize);
    // The mask has to come after the class's bits are set, because it works by clearing bits.
    ApplyMask(roi);
    TYRNHYSpectrum* s = TYRNHYSpectrum::CreateSpectrumFromDataSet(dataSet, roi, Selection(quantityMenu),
                                                                  channels.data(), static_cast<int>(channels.size()));
    if (!s) continue;
    s->SetColor(info->GetColor());
    s->SetSpectrumName(info->GetName());
    // Added directly and not through AddSpectrum, which would replace the class's colour with one
    // from the palette.
    displayed.Add(s);
  }
  FitRangesToData();
  UpdateSensitivity();
  Refresh();
}

// Shows chosen spectra of a library file. The indices refer to the order in which the file's
// spectra were read, and a negative one ends the list.
void TYRNSpectralPanel::FromSpectraFile(const char* fileName, const std::vector<int>& indices) {
  if (!fileName) return;
  // The same file, compared without regard to case, is not read again, so the marks of what is
  // already shown stay valid.
  if (libraryName.empty() || strcasecmp(fileName, libraryName.c_str()) != 0) LoadSpectraFile(fileName);
  for (int index : indices) {
    if (index < 0) break;
    // A spectrum already on show is passed over. Twice in the displayed array, it would also be
    // destroyed twice.
    if (index >= static_cast<int>(library.size()) || libraryShown[static_cast<size_t>(index)] == 1) continue;
    AddSpectrum(library[static_cast<size_t>(index)]);
    libraryShown[static_cast<size_t>(index)] = 1;
  }
  FitRangesToData();
  Refresh();
  UpdateRangeTextBoxActivity();
  UpdateSensitivity();
}

void TYRNSpectralPanel::LoadSpectraFile(const char* fileName) {
  if (specFile) {
    specFile->ChangeParent(nullptr);
    specFile->DestroyNow();
    specFile = nullptr;
  }
  HYFreeSTSchema(librarySchema);
  librarySchema = nullptr;
  libraryName = fileName;
  FMFileManager* files = GetProjectFileManager();
  const int id = files ? files->OpenFileRelative(fileName, "r+") : -1;
  TYRNFile* opened = id >= 0 ? files->GetTYRNFile(id) : nullptr;
  if (opened) specFile = new TYRNSpecFile(opened->GetFilePointer());
  if (!specFile || !specFile->GetLayer()) {
    // Forgotten, so that choosing the same file again tries it again.
    if (specFile) specFile->DestroyNow();
    specFile = nullptr;
    libraryName.clear();
    return;
  }
  // Kept for GetSaveSchema, which returns it when library spectra are to be saved.
  librarySchema = HYSTSchemaFromLayer(specFile->GetLayer());
  // The spectra still shown stay the panel's; the others go with the old
  // library.
  for (size_t i = 0; i < library.size(); ++i)
    if (!libraryShown[i]) library[i]->DestroyNow();
  // Spectra of the old library that are still displayed are no longer found here afterwards.
  // RemoveSpectrum then treats them like sampled ones and destroys them.
  library.clear();
  libraryShown.clear();
  XOMArray* read = specFile->GetSpectra();
  for (int i = 0; i < read->GetMaxIndex(); ++i)
    if (auto* s = static_cast<TYRNBaseSpectrum*>((*read)[i])) {
      library.push_back(s);
      // The two vectors run in parallel: an entry here says whether the spectrum at the same index
      // is displayed.
      libraryShown.push_back(0);
    }
}

void TYRNSpectralPanel::AddSpectrum(TYRNBaseSpectrum* spectrum) {
  int r = 0, g = 0, b = 0;
  // The colour follows the count before the new spectrum is added, so the first gets entry 0, red,
  // and the fourth entry 3, yellow.
  PaletteColour(displayed.GetCount(), &r, &g, &b);
  spectrum->SetColor(XOMColor(r, g, b));
  displayed.Add(spectrum);
}

// Gives null outside the displayed spectra. The limit is the count, so an index fits a table row
// only while the array has no empty slots; that is why the clearing methods pack it.
TYRNBaseSpectrum* TYRNSpectralPanel::GetSpectrum(int index) const {
  return index >= 0 && index < displayed.GetCount() ? static_cast<TYRNBaseSpectrum*>(displayed[index]) : nullptr;
}

// The slot is emptied, not closed up, so that a caller looping over several indices still finds
// the right ones. The caller has to call Pack afterwards.
void TYRNSpectralPanel::RemoveSpectrum(int index) {
  auto* s = static_cast<TYRNBaseSpectrum*>(displayed[index]);
  if (!s) return;
  displayed.SetAt(index, nullptr);
  const auto found = std::find(library.begin(), library.end(), s);
  // A library spectrum goes back to the library and can be shown again without reading the file.
  // Any other is owned by the display alone and is destroyed.
  if (found != library.end())
    libraryShown[static_cast<size_t>(found - library.begin())] = 0;
  else
    s->DestroyNow();
}

void TYRNSpectralPanel::ClearAll() {
  const int count = displayed.GetMaxIndex();
  for (int i = 0; i < count; ++i) RemoveSpectrum(i);
  displayed.Pack();
  selectedIndex = -1;
  Refresh();
  UpdateSensitivity();
}

// Removes the spectra of the highlighted rows. The row list comes from the table and is freed
// here; the highlight is dropped because after packing the same rows would stand for other
// spectra.
void TYRNSpectralPanel::ClearHighlighted() {
  int count = 0;
  int* rows = table ? table->GetHighlightedRows(&count) : nullptr;
  for (int i = 0; i < count; ++i)
    if (rows[i] < displayed.GetMaxIndex()) RemoveSpectrum(rows[i]);
  free(rows);
  displayed.Pack();
  if (table) table->RemoveHighlight(-32768, -32768, 0, 0, 0);
  selectedIndex = -1;
  values[kCurSpectrum]->SetText("", 0);
  Refresh();
  UpdateSensitivity();
}

// ------------------------------------------------------------------ table

void TYRNSpectralPanel::FillTable() {
  if (!table) return;
  const int n = displayed.GetCount();
  // The table is resized only when the number of spectra has changed. The highlight goes with it,
  // since the rows then no longer mean the same spectra.
  if (n != table->GetPrintRows()) {
    table->RemoveHighlight(-32768, -32768, 0, 0, 0);
    table->SetSize(4, n);
  }
  // Every swatch points into the vector, so it is sized before any is set.
  swatches.assign(static_cast<size_t>(n), XOMColor());
  for (int i = 0; i < n; ++i) {
    TYRNBaseSpectrum* s = GetSpectrum(i);
    swatches[static_cast<size_t>(i)] = s->GetColor();
    const char* name = s->GetSpectrumName();
    table->SetCellValues(kIdColumn, i, wuxText, std::to_string(i + 1).c_str(), wuxEnd);
    // The name can be edited in place; TableCB passes the new text on to the spectrum.
    table->SetCellValues(kNameColumn, i, wuxText, name ? name : "", wuxIsEditable, 1, wuxEnd);
    table->SetCellValues(kColourColumn, i, YXTResCellDrawFunction, reinterpret_cast<void*>(SwatchCell),
                         YXTResCellUserData, &swatches[static_cast<size_t>(i)], wuxEnd);
    // A hidden spectrum gets a null draw function, which also removes the tick of an earlier fill.
    table->SetCellValues(kShowColumn, i, YXTResCellDrawFunction,
                         s->IsVisible() ? reinterpret_cast<void*>(ShownMark) : nullptr, wuxEnd);
  }
  table->Draw(1);
}

void TYRNSpectralPanel::SelectRow(int row) {
  selectedIndex = row;
  // Rows count from 0 but are shown from 1, as in the ID column: row 2 reads "3".
  values[kCurSpectrum]->SetText(std::to_string(row + 1).c_str(), 0);
}

// A press selects the row in whichever column it falls. In the show column it also switches the
// curve on or off, and in the colour column it opens a chooser. Rows without a spectrum are
// ignored.
void TYRNSpectralPanel::TablePress(int column, int row, int modifier) {
  TYRNBaseSpectrum* s = GetSpectrum(row);
  if (!table || !s) return;
  table->SetHighlight(-1, row, 1, 1, 1, (modifier & WUXModControl) ? 0 : 1);
  SelectRow(row);
  if (column == kShowColumn) {
    s->SetVisible(!s->IsVisible());
    Refresh();
  } else if (column == kColourColumn) {
    ChooseColour(row);
  }
}

void TYRNSpectralPanel::ChooseColour(int row) {
  TYRNBaseSpectrum* s = GetSpectrum(row);
  if (!s) return;
  const char* spectrumName = s->GetSpectrumName();
  // The name is both the chooser's title and its key, for example "2 Water" for row 2. Pressing
  // the same row again finds the open chooser instead of making another. ColourCB reads the row
  // back from the front of it, so the number has to come first.
  const std::string name = std::to_string(row) + " " + (spectrumName ? spectrumName : "");
  YXTColorPanel* chooser = nullptr;
  for (const auto& entry : colourPanels)
    if (entry.first == name) chooser = entry.second;
  const XOMColorEx start(&s->GetColor());
  if (!chooser) {
    chooser = new YXTColorPanel(WUXDisplay::GetDefaultDisplay(), name.c_str(), &start, wuxTitle, name.c_str(), wuxEnd);
    chooser->AddCallback(WUXValueChangedEvent::Code, ColourCB, EvNormal, nullptr, this);
    // A chooser that is destroyed on its own is taken off the list by ColourCB, so that the list
    // holds no dead pointers.
    chooser->AddCallback(WObjectDestroyEvent::Code, ColourCB, EvImmediate, nullptr, this);
    colourPanels.emplace_back(name, chooser);
  } else {
    chooser->SetColorRef(&start);
  }
  chooser->Popup(0, static_cast<const WUXArray*>(nullptr));
}

void TYRNSpectralPanel::ForgetColourPanels() {
  for (const auto& entry : colourPanels) {
    // The callbacks go first: otherwise the chooser's destruction would make ColourCB erase an
    // entry from the list while this loop is running over it.
    entry.second->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
    entry.second->Popdown();
    entry.second->RequestDeferredDelete();
  }
  colourPanels.clear();
}

void TYRNSpectralPanel::ColourCB(XOMEvent* event) {
  auto* self = static_cast<TYRNSpectralPanel*>(event->GetUserData());
  auto* chooser = dynamic_cast<YXTColorPanel*>(event->GetSource());
  if (!self || !chooser) return;
  // Only choosers still on the list are served; an event from any other is dropped.
  auto entry = std::find_if(self->colourPanels.begin(), self->colourPanels.end(),
                            [chooser](const std::pair<std::string, YXTColorPanel*>& e) { return e.second == chooser; });
  if (entry == self->colourPanels.end()) return;
  if (event->GetCode() == WObjectDestroyEvent::Code) {
    self->colourPanels.erase(entry);
    return;
  }
  // The chooser's name starts with the row it was opened for.
  TYRNBaseSpectrum* s = self->GetSpectrum(std::atoi(entry->first.c_str()));
  const ColorIF* chosen = chooser->GetColorRef();
  if (!s || !chosen) return;
  s->SetColor(XOMColorEx(chosen).GetXOMColor());
  self->Refresh();
}

void TYRNSpectralPanel::TableCB(XOMEvent* event) {
  auto* self = static_cast<TYRNSpectralPanel*>(event->GetUserData());
  if (!self || !self->table) return;
  if (event->GetCode() == YXTCellChangeEvent::Code) {
    // The rectangle is in cells, not pixels: x is the column and y the row. Only the name column
    // can change a spectrum.
    const XOMRect& cells = static_cast<YXTCellChangeEvent*>(event)->rect;
    TYRNBaseSpectrum* s = self->GetSpectrum(cells.y);
    if (cells.x != kNameColumn || !s) return;
    const auto* text = static_cast<const char*>(self->table->GetCellValue(kNameColumn, cells.y, wuxText));
    s->SetSpectrumName(text ? text : "");
    self->FillTable();
    return;
  }
  auto* press = dynamic_cast<WUXButtonEvent*>(event);
  int column = -1, row = -1;
  // Only the first button counts, and presses on the headings, whose row is negative, are ignored.
  if (!press || press->GetButton() != 1 || !self->table->ScreenToCell(event, &column, &row) || row < 0) return;
  self->TablePress(column, row, press->GetModifier());
}

// The array returned is a member that the next call empties and fills again, and the spectrum in
// it still belongs to the panel. It is empty when no row is selected.
XOMArray* TYRNSpectralPanel::GetSelectedSpectra() {
  selected.Empty();
  if (TYRNBaseSpectrum* s = GetSpectrum(selectedIndex)) selected.Add(s);
  return &selected;
}

// One schema serves the whole saving, and it is chosen by the origin of a single spectrum: the
// selected one if asked for, otherwise the first. Without spectra the result is null. The schema
// stays the panel's.
const HYSTSchema* TYRNSpectralPanel::GetSaveSchema(int selectedOnly) const {
  TYRNBaseSpectrum* first = selectedOnly ? GetSpectrum(selectedIndex) : nullptr;
  if (!first) first = GetSpectrum(0);
  if (!first) return nullptr;
  return first->IsFromImage() ? imageSchema : librarySchema;
}

// ----------------------------------------------------------------- ranges

void TYRNSpectralPanel::SeedRanges() {
  int from = 0;
  if (current) {
    xMin = current->GetFirstWavelength();
    xMax = current->GetLastWavelength();
    imageMin = current->GetValueMin();
    imageMax = current->GetValueMax();
  } else {
    // Looks for the first image spectrum. With library A, image B and library C displayed and no
    // current one, from is 1: B starts the image range, and C, the first library spectrum from
    // there on, starts the library range. A is taken in by the later widening.
    for (from = 0; from < displayed.GetCount(); ++from)
      if (GetSpectrum(from)->IsFromImage()) break;
    if (from == displayed.GetCount()) from = 0;
    TYRNBaseSpectrum* s = GetSpectrum(from);
    if (!s) return;
    if (s->IsFromImage()) {
      xMin = s->GetFirstWavelength();
      xMax = s->GetLastWavelength();
      imageMin = s->GetValueMin();
      imageMax = s->GetValueMax();
    }
  }
  for (int i = from; i < displayed.GetCount(); ++i) {
    TYRNBaseSpectrum* s = GetSpectrum(i);
    if (s->IsFromImage()) continue;
    xMin = s->GetFirstWavelength();
    xMax = s->GetLastWavelength();
    libraryMin = s->GetValueMin();
    libraryMax = s->GetValueMax();
    break;
  }
}

void TYRNSpectralPanel::FitRangesToData() {
  if (!autoFit) return;
  SeedRanges();
  for (int i = 0; i < displayed.GetCount(); ++i) {
    TYRNBaseSpectrum* s = GetSpectrum(i);
    xMin = std::min(xMin, static_cast<double>(s->GetFirstWavelength()));
    xMax = std::max(xMax, static_cast<double>(s->GetLastWavelength()));
    DebugOver(3, "RANGES: %d. WaveMin %lf, WaveMax %lf MeasMin %lf, MeasMax %lf\n", i,
              static_cast<double>(s->GetFirstWavelength()), static_cast<double>(s->GetLastWavelength()),
              s->GetValueMin(), s->GetValueMax());
    // The references pick the pair of limits by origin, so image and library values do not stretch
    // each other's axis. The x range is common to both.
    double& lo = s->IsFromImage() ? imageMin : libraryMin;
    double& hi = s->IsFromImage() ? imageMax : libraryMax;
    lo = std::min(lo, s->GetValueMin());
    hi = std::max(hi, s->GetValueMax());
  }
  DebugOver(0, "RANGES: %d  ImageMin %lf, ImageMax %lf libraryMin %lf, LibraryMax %lf\n", displayed.GetCount(),
            imageMin, imageMax, libraryMin, libraryMax);
  SetGraphRanges();
  SetRangeTextBoxes();
  // With the check box clear a fit happens once: ResetState allows it, and it is switched off
  // here, so that later curves leave the user's ranges alone. With the box pressed each call fits
  // again.
  if (!rangeToData->GetPressed()) autoFit = 0;
}

void TYRNSpectralPanel::SetGraphRanges() {
  DebugOver(3, "TYRNSpectralPanel::SetGraphRanges()\n");
  if (!graph) return;
  // A flat spectrum still needs an axis of some height.
  graph->SetXRange(xMin, xMax > xMin ? xMax : xMin + 1);
  // Here too a maximum that does not exceed its minimum is replaced for the graph alone, so 5 to 5
  // is drawn as 5 to 6 while the panel's own values and the fields stay as they are.
  graph->SetYRange(libraryMin, libraryMax > libraryMin ? libraryMax : libraryMin + 1);
  graph->SetRightYRange(imageMin, imageMax > imageMin ? imageMax : imageMin + 1);
}

void TYRNSpectralPanel::SetRangeTextBoxes() {
  DebugOver(3, "TYRNSpectralPanel::SetRangeTextBoxes()\n");
  if (!firstField) return;
  firstField->SetText(Format("%0.03f", firstWave).c_str(), 0);
  lastField->SetText(Format("%0.03f", lastWave).c_str(), 0);
  const int same = sameAsImage->GetPressed();
  // With "Same As Image" pressed the library fields show the image's limits. libraryMin and
  // libraryMax themselves are not changed, so releasing the box brings their values back.
  const double shown[6] = {xMin, xMax, imageMin, imageMax, same ? imageMin : libraryMin, same ? imageMax : libraryMax};
  for (int i = 0; i < 6; ++i) rangeFields[i]->SetText(Format("%0.03lf", shown[i]).c_str(), 0);
}

// While the ranges follow the data, no field can be edited. Otherwise the image fields need an RGB
// layer, and the library fields need a loaded file and "Same As Image" released.
void TYRNSpectralPanel::UpdateRangeTextBoxActivity() {
  DebugOver(3, "TYRNSpectralPanel::UpdateRangeTextBoxActivity()\n");
  if (!rangeToData) return;
  const int fitting = rangeToData->GetPressed();
  const int sensitive[6] = {!fitting,
                            !fitting,
                            !fitting && rgbLayer != nullptr,
                            !fitting && rgbLayer != nullptr,
                            !fitting && specFile != nullptr && !sameAsImage->GetPressed(),
                            !fitting && specFile != nullptr && !sameAsImage->GetPressed()};
  for (int i = 0; i < 6; ++i) rangeFields[i]->SetSensitive(sensitive[i]);
}

void TYRNSpectralPanel::UpdateSensitivity() {
  auto named = [this](const char* name) { return GetControl(name); };
  if (WUXElement* e = named("RegionB")) e->SetSensitive(metaLayer && !atcor);
  for (const char* name : {"ImageB", "SameAsImageCB", "QuantityOM", "CursorOM"})
    if (WUXElement* e = named(name)) e->SetSensitive(rgbLayer != nullptr);
  imageArea->SetSensitive(rgbLayer != nullptr && !atcor);
  if (!metaLayer && !rgbLayer) graph->SetText("@JTSpecPanel-HSGraphTitle1:Radiometric Quantity vs. Wavelength", 0);
  if (atcor) graph->SetText("@JTSpecPanel-HSGraphAtcorTitle:Reflectance vs. Wavelength", 0);
  // The curve at the cursor counts here, because stacking and its offset make sense from two
  // curves on. Clearing and saving below concern the displayed ones only.
  const int curves = displayed.GetCount() + (current ? 1 : 0);
  overlay->SetSensitive(curves >= 2);
  offsetField->SetSensitive(curves >= 2);
  for (const char* name : {"ClearSpecB", "ClearAllB", "SaveSpecB"})
    if (WUXElement* e = named(name)) e->SetSensitive(displayed.GetCount() > 0);
}

void TYRNSpectralPanel::Refresh() {
  // The array is handed over on every refresh, because Reset takes it away from the graph.
  graph->SetSpectra(&displayed);
  graph->Refresh(0);
  FillTable();
}

void TYRNSpectralPanel::ClearReadout() {
  // The loop stops before kTemperature, so the temperature label keeps its text.
  for (int i = kCurSpectrum; i <= kPixelIntensity; ++i)
    if (values[i]) values[i]->SetText("", 0);
}

// ----------------------------------------------------------------- titles

std::string TYRNSpectralPanel::ShortFileName() const { return TYRNShortFileName(file ? file->GetFilename() : nullptr); }

void TYRNSpectralPanel::SetPanelAndImageAreaTitles() {
  DebugOver(3, "TYRNSpectralPanel::SetPanelAndImageAreaTitles()\n");
  if (!file) {
    window->SetText("@SpecPanel-SpecPlotW:Spectra Plotting", 0);
    imageArea->SetText("@HyperspectralImage:Hyperspectral Image", 0);
    return;
  }
  const std::string name = ShortFileName();
  // The file's channel count: the band list is empty right after a reset.
  const int layers = file->GetFilePointer() ? GDBChanNum(file->GetFilePointer()) : 0;
  char title[512];
  // The looked-up text is used as the format, so every translation has to keep one %s followed by
  // one %d. Long file names are cut at the size of the buffer.
  std::snprintf(title, sizeof title,
                NLSLookup(atcor ? "@SpecPanel-SpecPlotAtcorImageW:Atcor Spectra Plotting  (File: %s, Image Layers: %d)"
                                : "@SpecPanel-SpecPlotFileImageW:Spectra Plotting  (File: %s, Image Layers: %d)"),
                name.c_str(), layers);
  window->SetText(title, 0);
  std::snprintf(title, sizeof title,
                NLSLookup(atcor ? "@SpecPanel-ImageAreaAtcorFile:Atcor Image: %s"
                                : "@SpecPanel-ImageAreaTitleFile:Hyperspectral Image: %s"),
                name.c_str());
  imageArea->SetText(title, 0);
}

// Builds the mask menu's items and, as a side effect, the bitmaps vector that ApplyMask indexes.
// Both are filled in one loop so that they match. Without a file the menu has "None" alone and the
// vector is empty.
std::string TYRNSpectralPanel::GetBitmapStringList() {
  DebugOver(3, "TYRNSpectralPanel::GetBitmapStringList()\n");
  bitmaps.clear();
  std::string items = "@@None";
  if (!file) return items;
  const std::string name = ShortFileName();
  for (TYRNLayer* bitmap = file->GetLayerRef(101, -1); bitmap; bitmap = file->GetNextLayerRef(bitmap)) {
    bitmaps.push_back(bitmap);
    char item[512];
    std::snprintf(item, sizeof item, "|@_EXP_NUM_:%s:%d", name.c_str(), bitmap->GetIndex());
    items += item;
  }
  return items;
}

void TYRNSpectralPanel::SetQuantityList() {
  std::string items;
  if (atcor) {
    items = "Atcor";
  } else if (dataSet) {
    char** list = dataSet->RadTransDescList();
    // The list ends with a null pointer, and its entries are joined with "|": A and B become
    // "A|B". The strings and the list itself are then freed here.
    for (char** l = list; l && *l; ++l) items += (items.empty() ? "" : "|") + std::string(*l);
    for (char** l = list; l && *l; ++l) std::free(*l);
    std::free(list);
  }
  if (items.empty()) items = "Uncal";
  quantityMenu->SetList(0, wuxTokenString, items.c_str(), wuxEnd);
  // The former choice may not exist in the new list, and its position is what the sampler gets, so
  // the choice goes back to the first entry.
  quantityMenu->SetSelection(0, 0, 0);
}

// ----------------------------------------------------------------- window

WUXElement* TYRNSpectralPanel::GetControl(const char* name) const {
  if (!window || !name) return nullptr;
  std::vector<WUXParent*> pending{window};
  while (!pending.empty()) {
    WUXParent* parent = pending.back();
    pending.pop_back();
    const WUXArray& children = parent->GetChildren();
    for (int i = 0; i < children.GetCount(); ++i) {
      WUXElement* e = children[i];
      if (!e) continue;
      if (e->GetName() && !std::strcmp(e->GetName(), name)) return e;
      if (auto* p = dynamic_cast<WUXParent*>(e)) pending.push_back(p);
    }
  }
  return nullptr;
}

void TYRNSpectralPanel::Popup() {
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
  // The window is shown and laid out before its sizes are read. fullWidth, fullHeight, smallWidth
  // and smallHeight then serve as the least sizes that ControlCB allows with and without the
  // controls.
  Layout();
  fullWidth = window->GetClientXSize();
  fullHeight = reportArea->GetYSize() + spectralArea->GetYSize() + kSpacing;
  smallWidth = 512;
  smallHeight = spectralArea->GetYSize();
  if (window->GetClientYSize() < fullHeight) window->ResizeClientRegion(fullWidth, fullHeight);
  UpdateSensitivity();
}

void TYRNSpectralPanel::Layout() {
  if (controlsHidden) {
    graph->Resize(window->GetClientXSize(), window->GetClientYSize());
    return;
  }
  const int w = window->GetClientXSize(), h = window->GetClientYSize();
  const int side = spectralArea->GetXSize() + kSpacing;
  // The graph gets what the areas beside and below it leave. A client region of 900 by 800, with a
  // spectra area 300 wide and areas 60, 50 and 150 high, leaves 900 - 304 = 596 by 800 - 272 =
  // 528. Less than 100 is not given either way.
  const int below = imageArea->GetYSize() + optionsArea->GetYSize() + reportArea->GetYSize() + 3 * kSpacing;
  const int gw = std::max(w - side, 100), gh = std::max(h - below, 100);
  graph->Resize(gw, gh);
}

void TYRNSpectralPanel::ToggleControls() {
  WUXArea* areas[5] = {spectralArea, imageArea, optionsArea, rangeArea, reportArea};
  if (!controlsHidden) {
    // The flag is changed before the window is resized, because the geometry callback uses it to
    // choose the least size and the kind of layout.
    controlsHidden = 1;
    for (WUXArea* a : areas) a->SetVisible(0);
    DebugOver(3, "TYRNSpectralPanel:nSmallXSize %d, nSmallYSize %d\n", smallWidth, smallHeight);
    // The spectra area, and so the reduced size, can be taller than the
    // graph: the graph then fills what the window keeps.
    window->ResizeClientRegion(std::max(graph->GetXSize(), smallWidth), std::max(graph->GetYSize(), smallHeight));
    Layout();
    toggleButton->SetText("@ShowControls:Show Controls", 0);
  } else {
    controlsHidden = 0;
    for (WUXArea* a : areas) a->SetVisible(1);
    // The size is worked out from the graph, with the report area added on both sides, so the
    // graph is not squeezed when the controls return.
    window->ResizeClientRegion(graph->GetXSize() + reportArea->GetXSize(),
                               graph->GetYSize() + reportArea->GetYSize() + kSpacing);
    toggleButton->SetText("@HideControls:Hide Controls", 0);
  }
}

// Reads out the curves at the pressed wavelength. Screen2Graph replaces the pixel position in gx
// and gy with graph coordinates, so from there on gx is a wavelength, or a band number.
void TYRNSpectralPanel::GraphPress(int button, int x, int y) {
  if (button != 1) return;
  double gx = x, gy = y;
  graph->Screen2Graph(&gx, &gy);
  readoutWave = gx;
  values[kSpecChannel]->SetText(Format("%.03lf", gx).c_str(), 0);
  values[kPixelChannel]->SetText(Format("%.03lf", gx).c_str(), 0);
  auto valueText = [&](TYRNBaseSpectrum* s) {
    // A missing spectrum counts as -1, and a value below zero gives an empty text.
    const double v = s ? s->GetValueAt(static_cast<float>(gx)) : -1.0;
    return v < 0 ? std::string() : Format("%.03f", v);
  };
  values[kSpecIntensity]->SetText(valueText(GetSpectrum(selectedIndex)).c_str(), 0);
  values[kPixelIntensity]->SetText(valueText(current).c_str(), 0);
  XOMColor black(0, 0, 0);
  // The line spans the library range because that is the graph's left axis. GraphRelease repeats
  // this call with the stored wavelength, so the arguments of the two have to stay the same.
  graph->DrawLine(gx, libraryMin, gx, libraryMax, &black, 1);
  readoutLine = 1;
  graph->Refresh(1);
}

void TYRNSpectralPanel::GraphRelease() {
  // A release can come without a line, for example after pressing another button; there is then
  // nothing to take off.
  if (!readoutLine) return;
  XOMColor black(0, 0, 0);
  graph->DrawLine(readoutWave, libraryMin, readoutWave, libraryMax, &black, 1);
  readoutLine = 0;
  graph->Refresh(1);
}

void TYRNSpectralPanel::WavelengthEdited(int last) {
  WUXTextField* field = last ? lastField : firstField;
  const float value = static_cast<float>(LeadingNumber(field->GetText()));
  // The two ends must not meet or cross. With an interval of 400 to 900, typing 950 as the first
  // wavelength is refused and the field goes back to 400.000. A text without a number reads as 0.
  const bool accepted = last ? (firstWave < value && value < highestWave) : (lowestWave <= value && value < lastWave);
  if (!accepted) {
    field->SetText(Format("%0.03f", last ? lastWave : firstWave).c_str(), 0);
    return;
  }
  (last ? lastWave : firstWave) = value;
  // The new channels apply to spectra sampled from now on; those already displayed keep their
  // bands.
  SelectBandRange();
  graph->Refresh(0);
}

void TYRNSpectralPanel::RangeEdited(WUXElement* field) {
  int which = 0;
  while (which < 6 && rangeFields[which] != field) ++which;
  if (which == 6) return;
  double* pairs[3][2] = {{&xMin, &xMax}, {&imageMin, &imageMax}, {&libraryMin, &libraryMax}};
  // Two fields share a pair of limits: field 3, the image maximum, gives pair 1 and, as 3 % 2 is
  // 1, its upper limit.
  double** pair = pairs[which / 2];
  const double value = LeadingNumber(field->GetText());
  const int isMax = which % 2;
  double& target = *pair[isMax];
  if (value == target) return;
  // A limit is taken only if the minimum stays below the maximum. With an image range of 0 to 255,
  // a minimum of 300 leaves the 0 in place.
  if (isMax ? value > *pair[0] : value < *pair[1]) target = value;
  SetGraphRanges();
  graph->Refresh(0);
  if (which < 2)
    field->SetText(Format("%g", value).c_str(), 0);
  else
    SetRangeTextBoxes();
}

void TYRNSpectralPanel::GraphOption(int stack) {
  if (stack) {
    // atoi keeps the whole part, so "1.0" gives an offset of 1. A negative text counts as 0.
    graph->SetOffsetStep(std::max(0, std::atoi(offsetField->GetText() ? offsetField->GetText() : "0")));
    // Shifted curves no longer agree with the numbers on the y axis, so the labels are taken off
    // and the ranges cannot be edited while stacked.
    graph->UseYAxisLabels(0);
    rangeArea->SetSensitive(0);
  } else {
    graph->SetOffsetStep(0);
    graph->UseYAxisLabels(1);
    rangeArea->SetSensitive(1);
    // Making the area sensitive again is not enough, since its fields have rules of their own.
    UpdateRangeTextBoxActivity();
  }
  graph->Refresh(0);
}

void TYRNSpectralPanel::Close() {
  // Popping the window down or destroying the panel can lead back here; the flag makes the second
  // call harmless.
  if (closing) return;
  closing = 1;
  // The callbacks are removed before the window goes down, so that its popdown event does not come
  // back to a panel that is being taken apart.
  window->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  drawing->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  table->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  if (WUXPixmap* cells = table->GetPixmap()) cells->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  ForgetColourPanels();
  // Deletion is put off, because Reset below still speaks to the graph in this window, and the
  // click on "Close" being handled may come from one of its buttons.
  window->RequestDeferredDelete();
  if (window->IsShowing()) window->Popdown();
  Reset();
  ResetState();
  // The panel no longer exists after this, so it has to be the last step, and callers return at
  // once.
  DestroyNow();
}

// -------------------------------------------------------------- callbacks

void TYRNSpectralPanel::EventCB(XOMEvent* event) {
  auto* self = static_cast<TYRNSpectralPanel*>(event->GetTarget());
  const int code = event->GetCode();
  // The panel's own popup and popdown events are the only ones of these codes that count. Each
  // branch returns, because self may be gone after Close.
  if (code == WPopupEvent::Code && event->GetSource() == self) return self->Popup();
  if (code == WPopdownEvent::Code && event->GetSource() == self) return self->Close();
  if (code == WObjectDestroyEvent::Code) return self->Close();
  if (code == JActiveObjectChangedEvent::Code) return self->OnActiveObjectChanged();
  if (code == JCursorPositionChangedEvent::Code) {
    // Only the cursor's last place counts.
    DestroyMatchingEvents(EvAny, JCursorPositionChangedEvent::Code, event->GetSource(), self, EventCB, nullptr);
    self->SpectrumAtCursor();
  }
}

void TYRNSpectralPanel::ObjectGoneCB(XOMEvent* event) {
  auto* self = static_cast<TYRNSpectralPanel*>(event->GetTarget());
  self->OnObjectDestroyed(dynamic_cast<TYRNObject*>(event->GetSource()));
}

void TYRNSpectralPanel::ControlCB(XOMEvent* event) {
  auto* self = static_cast<TYRNSpectralPanel*>(event->GetUserData());
  auto* element = dynamic_cast<WUXElement*>(event->GetSource());
  const int code = event->GetCode();
  // The controls are told apart by pointer first, and the plain buttons by name at the end. From
  // the window itself, a change of size is handled here, and the other two registered events,
  // close request and popdown, close the panel.
  if (element == self->window) {
    if (code == WUXGeometryEvent::Code) {
      const int w = self->window->GetClientXSize(), h = self->window->GetClientYSize();
      const int minW = self->controlsHidden ? self->smallWidth : self->fullWidth;
      const int minH = self->controlsHidden ? self->smallHeight : self->fullHeight;
      // A window made too small is pushed back to its least size instead of being laid out.
      if (w >= minW && h >= minH)
        self->Layout();
      else
        self->window->ResizeClientRegion(std::max(w, minW), std::max(h, minH));
      return;
    }
    return self->Close();
  }
  if (element == self->drawing) {
    auto* press = dynamic_cast<WUXButtonEvent*>(event);
    if (code == WUXButtonPressEvent::Code && press)
      return self->GraphPress(press->GetButton(), press->GetXPos(), press->GetYPos());
    if (code == WUXButtonReleaseEvent::Code) return self->GraphRelease();
    return;
  }
  if (element == self->firstField) return self->WavelengthEdited(0);
  if (element == self->lastField) return self->WavelengthEdited(1);
  if (element == self->offsetField) {
    int offset = std::atoi(self->offsetField->GetText() ? self->offsetField->GetText() : "0");
    if (offset < 0) {
      offset = 0;
      self->offsetField->SetText("0", 0);
    }
    // The offset is applied at once only while stacked. Otherwise it stays in the field, and
    // GraphOption reads it when stacking is switched on.
    if (self->overlay->GetSelection() == 1) {
      self->graph->SetOffsetStep(offset);
      self->graph->Refresh(0);
    }
    return;
  }
  if (element == self->overlay) return self->GraphOption(self->overlay->GetSelection() == 1);
  if (element == self->rangeToData) {
    if (self->rangeToData->GetPressed()) {
      // autoFit has to be set before the call, since FitRangesToData returns at once without it.
      self->autoFit = 1;
      self->FitRangesToData();
      self->sameAsImage->SetSensitive(0);
      self->graph->Refresh(0);
    } else {
      self->autoFit = 0;
      self->sameAsImage->SetSensitive(1);
    }
    self->SetRangeTextBoxes();
    self->UpdateRangeTextBoxActivity();
    return;
  }
  if (element == self->sameAsImage) {
    const int on = self->sameAsImage->GetPressed();
    // Fitting to the data and "Same As Image" exclude each other, so whichever is on makes the
    // other insensitive.
    self->rangeToData->SetSensitive(!on);
    self->SetRangeTextBoxes();
    self->UpdateRangeTextBoxActivity();
    self->graph->Refresh(0);
    return;
  }
  for (WUXTextField* f : self->rangeFields)
    if (element == f) return self->RangeEdited(element);
  // These menus are read when the next spectrum is sampled, so a change needs no action here.
  if (element == self->maskMenu || element == self->cursorMenu || element == self->quantityMenu) return;
  const char* name = element && element->GetName() ? element->GetName() : "";
  // Zooming keeps the middle of the panel's ranges in place, in units of the library axis: 400 to
  // 800 and 0 to 1 give (600, 0.5).
  double cx = (self->xMin + self->xMax) / 2, cy = (self->libraryMin + self->libraryMax) / 2;
  if (!std::strcmp(name, "CloseB"))
    self->Close();
  else if (!std::strcmp(name, "HideControlsB"))
    self->ToggleControls();
  else if (!std::strcmp(name, "ZoomInB"))
    self->graph->Zoom(cx, cy, 2.0, 2.0);
  else if (!std::strcmp(name, "ZoomOutB"))
    self->graph->Zoom(cx, cy, 0.5, 0.5);
  else if (!std::strcmp(name, "ZoomOverviewB"))
    self->graph->ViewAll();
  else if (!std::strcmp(name, "HelpB"))
    YXTShowHelp("Vezide_Rozezi|Spectral_Plot_Panel");
  else if (!std::strcmp(name, "ImageB"))
    self->FromImage();
  else if (!std::strcmp(name, "RegionB"))
    self->FromRegions();
  else if (!std::strcmp(name, "ClearAllB"))
    self->ClearAll();
  else if (!std::strcmp(name, "ClearSpecB"))
    self->ClearHighlighted();
  else if (!std::strcmp(name, "SaveSpecB"))
    OpenROISaveSpecPanel(self);
  else if (!std::strcmp(name, "SpecLibraryB"))
    self->OpenSpectraSelection();
}

// The chooser is a named child of the panel and is looked up before one is made. The callback is
// added only on creation; added on each opening, it would report a choice several times.
void TYRNSpectralPanel::OpenSpectraSelection() {
  auto* selection = dynamic_cast<SelectSpectrumPanel*>(GetNamedChild("SelectSpectrumPanel"));
  if (!selection) {
    selection = new SelectSpectrumPanel(this);
    selection->AddCallback(WDataChangeEvent::Code, SpectraChosenCB, EvNormal, this, nullptr);
  }
  selection->Popup();
}

void TYRNSpectralPanel::SpectraChosenCB(XOMEvent* event) {
  auto* self = static_cast<TYRNSpectralPanel*>(event->GetTarget());
  auto* selection = dynamic_cast<SelectSpectrumPanel*>(event->GetSource());
  // Without a loaded file there is nothing to choose from, and the displayed spectra stay as they
  // are.
  if (selection && selection->GetLoadedName())
    self->FromSpectraFile(selection->GetLoadedName(), selection->GetChosen());
}

// ----------------------------------------------------------------- opener

void OpenSpectralPanel(TYRNObject* object) {
  // Only an atmospheric meta layer is checked beforehand; other objects go straight to a panel,
  // which can also open unbound.
  if (auto* meta = dynamic_cast<TYRNAtcorMetaLayer*>(object)) {
    TYRNFile* input = meta->GetInputFile();
    FILE* fp = input ? input->GetFilePointer() : nullptr;
    // The message says "at least 1" but a one-channel file has no
    // spectrum to plot either.
    if (!fp || GDBChanNum(fp) <= 1) {
      PopupWarning("@FLNMustHave1ImageLayer:File must have at least 1 image layer.", nullptr);
      return;
    }
  }
  // Nobody keeps this pointer: the panel destroys itself in Close. It is shown by the event, which
  // the callback added in its constructor answers.
  auto* panel = new TYRNSpectralPanel(object);
  panel->SendEvent(new WPopupEvent(panel));
}

void TYRNInstallSpectralPanel() {
  // The hooks are handed over by address, so they have to outlive this call.
  static TYRNRasterToolHooks hooks{};
  // Setting null returns the hooks installed before. They are copied and put back with the
  // spectral plot filled in if it was empty, so other tools' hooks, and an earlier opener, are
  // kept.
  const TYRNRasterToolHooks* former = TYRNSetRasterToolHooks(nullptr);
  hooks = former ? *former : TYRNRasterToolHooks{};
  if (!hooks.spectralPlot) hooks.spectralPlot = OpenSpectralPanel;
  TYRNSetRasterToolHooks(&hooks);
}
