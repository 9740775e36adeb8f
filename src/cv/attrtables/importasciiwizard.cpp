// The ASCII table and point import wizard: page navigation and help, the
// input file, output and record options, the delimiters and field widths
// with their previews, the fields' names, types and coordinates, and the
// import into the output layer.
#include "cv/attrtables/importasciiwizard.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbtransfer.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layercache.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/shapeselected.h"
#include "base/gdbfrmts/dbf/dbf.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/tempnames.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/attrtables/yxtsswindow.h"
#include "cv/mapmodel/maplayerfactory.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/panels/layerchooser.h"
#include "cv/viewer/analysiscommands.h"
#include "gearkit/geoedit.h"
#include "gearkit/iconmanager.h"
#include "gearkit/sfselector.h"
#include "gearkit/yxtgeoedit.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/monitor.h"
#include "wux/pixmap.h"
#include "wux/resources.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxthelp.h"
#include "wux/yxt/yxttable.h"

namespace {

// Imports a delimited or fixed-width text file into a vector segment by way of three pages that
// share one parser owned by the wizard. The first page opens the file and sets the records and the
// output, the second decides how a line is split, the third picks coordinates, names and types.
// OpenParsedLayer writes the parser's state as a schema and opens the text through it as a layer,
// which feeds the delimited preview, the third page and the final transfer in CanFinish. Moving to
// a page runs its Enter, which rebuilds the page from the parser.
constexpr int kVectorSegment = 116;
// Both previews of the second page have this fixed number of rows; a shorter file leaves the rest
// blank.
constexpr int kPreviewRows = 100;
const char kHelpTab[] = "ImportASCWizard";
// The open wizard, not owned: set at the end of its constructor and cleared by its destructor, so
// that the command can raise it instead of making a second one.
ImportAsciiTPWizard* gCurrent = nullptr;

const char kWarning[] = "@@Warning";
const char kInvalidRange1[] =
    "@ImpAsc-Warning-InvalidRange1:The header row can not be in record range,\nand the header row has to be a integer "
    "number,\nplease input the range again.";

// Returns the display's answer, where CanFinish takes 1 for the first button, or 0 when there is
// no display at all. A page without a window falls back to the default display.
int Dialog(const WizardPanel* page, int kind, const char* title, const char* text, const char* buttons) {
  WUXWindow* window = page ? page->GetWindow() : nullptr;
  WUXDisplay* display = window && window->GetDisplay() ? window->GetDisplay() : WUXDisplay::GetDefaultDisplay();
  return display ? display->PopupDialog(kind, title, text, buttons, 0) : 0;
}

void Warn(const WizardPanel* page, const char* text) { Dialog(page, YXTDialogWarning, kWarning, text, "@@OK"); }

// Refuses null, empty text, signs and blanks: "12" passes, "-3" and " 4" do not.
bool AllDigits(const char* text) {
  if (!text || !*text) return false;
  for (const char* p = text; *p; ++p)
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  return true;
}

// A missing element or text reads as empty, so callers need no null test.
std::string TextOf(const WUXElement* element) {
  const char* text = element ? element->GetText() : nullptr;
  return text ? text : "";
}

// The parsed fields of the header line the parser names now.
void RebuildFields(ImportTxtTPParser* parser) {
  std::string header;
  // When the parser has no line to offer, the fields stay as they were.
  if (parser->GetHeaderLine(&header)) parser->BuildFields(header.c_str());
}

// The transfer's shape filter, installed when record ranges are set; it answers from the selection
// that SelectRecordRanges made on the source layer.
int SelectedOnly(GDBLayer_t* source, int id, GDBShape*, GDBLayer_t*, GDBShape*, int, void**, int) {
  return GDBIsShapeSelected(source, id);
}

}  // namespace

// =================================================================== page 1

ImportAsciiFileInOut::ImportAsciiFileInOut(ImportAsciiTPWizard* wizard) : WizardPanel(wizard, "Output"), owner(wizard) {
  mcRegisterTYRNClass("ImportAsciiFileInOut", "WizardPanel", nullptr);
  WUXArea* area = GetArea();
  if (!area) return;
  auto* inputArea = new WUXArea(area, "InputFileA", wuxTitle, "@@Input", wuxRightStretch, 1, wuxEnd);
  auto* fileLabel = new WUXLabel(inputArea, "ImpAsc_InputFileL", wuxText, "@FileL:File:", wuxEnd);
  inputField = new WUXTextField(inputArea, "ImpAsc_InputFileTF", wuxText, "", wuxWidthInChars, 70, wuxEnd);
  inputField->Place(wuxLeftAttach, fileLabel, wuxEnd);
  inputField->AddCallback(WUXValueChangedEvent::Code, InputCB, EvImmediate, this, nullptr);
  auto* browse =
      new WUXButton(inputArea, "ImpAsc_InputFileB", wuxText, "@@Browse...", wuxLeftAttach, inputField, wuxEnd);
  browse->AddCallback(WUXSelectEvent::Code, BrowseCB, EvImmediate, this, nullptr);
  // The native format's own files, or its extension when it is missing.
  std::string filter = "*.zyq";
  if (const GDBInfo_s* native = GDBGetFormatInfo(3)) {
    // A blank extension is replaced by the format's short name, then put in lower case. A format
    // described as "Native" with the extension "ZYQ" gives the filter "Native (.zyq) *.zyq".
    std::string code = native->Extension[0] && native->Extension[0] != ' ' ? native->Extension : native->ShortName;
    for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    char text[256];
    std::snprintf(text, sizeof text, "%s (.%-3s) *.%-3s", native->Description ? native->Description : "", code.c_str(),
                  code.c_str());
    filter = text;
  }
  auto* outputArea =
      new WUXArea(area, "OutputFileA", wuxTitle, "@@Output", wuxTopAttach, inputArea, wuxRightStretch, 1, wuxEnd);
  output = new LayerChooser(outputArea, "ImpAsc_OutpuLayerSelector", kVectorSegment, 1,
                            WUXResList(wuxKeyFromList, wuxFileMask, filter.c_str(), wuxEnd));
  output->AddCallback(WUXValueChangedEvent::Code, OutputCB, EvImmediate, this, nullptr);

  auto* formatArea =
      new WUXArea(area, "ImpAsc_DataFrmtA", wuxTitle, "@ImpAsc_DataFrmt:Data Format", wuxTopAttach, outputArea, wuxEnd);
  dataFormat = new WUXRadioManager(formatArea, "ImpAsc_DataTypeRM", wuxEnd);
  auto* delimited = new WUXRadioButton(formatArea, "DelimitedRB", wuxText, "@ImpAsc_Delimited:Delimited", wuxEnd);
  auto* fixed = new WUXRadioButton(formatArea, "FixedWidthRB", wuxText, "@ImpAsc_FixedWidth:Fixed Width", wuxEnd);
  fixed->Place(wuxLeftAttach, delimited, wuxEnd);
  dataFormat->AddRadioButton(delimited);
  dataFormat->AddRadioButton(fixed);
  // Selected before the callback is added, so building the page cannot run DataFormatChanged while
  // no file is open.
  dataFormat->SetSelection(0, 0, 0);
  dataFormat->AddCallback(WUXValueChangedEvent::Code, DataFormatCB, EvImmediate, this, nullptr);

  auto* optionArea = new WUXArea(area, "ImpAsc_ImpOptionA", wuxTitle, "@ImpAsc_ImpOption:Import Options", wuxTopAttach,
                                 outputArea, wuxLeftAttach, formatArea, wuxEnd);
  importOption = new WUXRadioManager(optionArea, "ImpAsc_ImpOptionRM", wuxEnd);
  auto* all = new WUXRadioButton(optionArea, "AllRecordsRB", wuxText, "@AllRecords:All Records", wuxEnd);
  auto* some = new WUXRadioButton(optionArea, "RangesRB", wuxText, "@ImpAsc_RecRang:Range(s) of Records:", wuxEnd);
  some->Place(wuxTopAttach, all, wuxEnd);
  importOption->AddRadioButton(all);
  importOption->AddRadioButton(some);
  importOption->SetSelection(0, 0, 0);
  importOption->AddCallback(WUXValueChangedEvent::Code, ImportOptionCB, EvImmediate, this, nullptr);
  rangeField = new WUXTextField(optionArea, "ImpAsc_RecRangeTF", wuxText, "", wuxWidthInChars, 15, wuxEnd);
  rangeField->Place(wuxTopAttach, all, wuxLeftAttach, some, wuxEnd);
  // Greyed out until the ranges button is chosen; ImportOptionChanged switches it.
  rangeField->SetSensitive(0);
  rangeField->AddCallback(WUXValueChangedEvent::Code, RangeCB, EvImmediate, this, nullptr);
  auto* headerLabel = new WUXLabel(optionArea, "ImpAsc_HRowL", wuxText, "@ImpAsc_HRowL:Header Row:", wuxEnd);
  headerLabel->Place(wuxLeftAttach, all, wuxEnd);
  // Rows are counted from 1 here, and 0 means that the file has no header row.
  headerRowField = new WUXTextField(optionArea, "ImpAsc_HeaderRowTF", wuxText, "0", wuxWidthInChars, 10, wuxEnd);
  headerRowField->Place(wuxLeftAttach, headerLabel, wuxEnd);
  headerRowField->AddCallback(WUXValueChangedEvent::Code, HeaderRowCB, EvImmediate, this, nullptr);

  // Below the options, the taller of the two boxes beside each other.
  auto* previewArea = new WUXArea(area, "ImpAsc_RawPreviewA", wuxTitle, "@DataPreview:Data Preview", wuxTopAttach,
                                  optionArea, wuxRightStretch, 1, wuxBottomStretch, 1, wuxEnd);
  rawTable = new YXTTable(previewArea, "ImpAsc_RawDataTBL", wuxXSize, 500, wuxYSize, 150, wuxEnd);
  rawTable->SetContainerMode(1);
  // One column and no rows until InputFileChanged has read a file; the line numbers go into the
  // row headings.
  rawTable->SetSize(1, 0);
  rawTable->ShowHeadings(0, 1);
  rawTable->SetWidth(-1, 15);
  // The second key has to equal the page's class name, because HelpCB looks the topic up by
  // GetClassName.
  wizard->GetHelpTopics().Add(kHelpTab, "ImportAsciiFileInOut", "Vezide_Rozezi|File|Utility|ImportASCWizard_FileInOut");
}

ImportAsciiFileInOut::~ImportAsciiFileInOut() = default;

void ImportAsciiFileInOut::Enter() { UpdateNext(); }

void ImportAsciiFileInOut::UpdateNext() {
  if (WUXElement* next = owner->GetNextButton()) next->SetSensitive(!TextOf(inputField).empty());
}

// Runs on a change of the file name. A path that does not open leaves the parser and the table
// with the last file that did.
void ImportAsciiFileInOut::InputFileChanged() {
  ImportTxtTPParser* parser = owner->GetParser();
  const std::string path = TextOf(inputField);
  FILE* fp = path.empty() ? nullptr : owner->OpenInput(path.c_str());
  if (fp) {
    DKFSeek64(fp, 0, SEEK_SET);
    StringList lines = parser->ReadLines();
    struct stat status {};
    // No lines from a file that has a size means that it could not be read, whereas an empty file
    // is accepted.
    if (!lines && DKStat(path.c_str(), &status) && status.st_size != 0) {
      Warn(this, "@ImpAsc_InvalidFile:Can not access specified file.\nIt is locked by another user for editing.");
      inputField->SetText("", 0);
      // The early return skips the call at the end, so Next is updated here for the emptied field.
      UpdateNext();
      return;
    }
    // An empty file shows nothing and leaves the parser as it was.
    const int count = lines ? CountStringList(lines) : 0;
    rawTable->SetSize(1, count);
    int widest = 0;
    for (int i = 0; i < count; ++i) {
      char number[16];
      std::snprintf(number, sizeof number, "%d", i + 1);
      rawTable->SetCellValues(-1, i, wuxText, number, wuxEnd);
      // An edited line changes this table, not the input file. HeaderRowEntered reads the header
      // text from here, so an edit can supply better field names.
      rawTable->SetCellValues(0, i, wuxText, lines[i], wuxIsEditable, 1, wuxEnd);
      widest = std::max(widest, static_cast<int>(std::strlen(lines[i])));
    }
    // Allows 8 pixels a character and 8 for the margins: a longest line of 40 characters gives
    // 328, and 50 is the least.
    rawTable->SetWidth(0, std::max(50, widest * 8 + 8));
    rawTable->Draw(0);
    // The former file's widths do not fit the new lines. An empty list makes the second page start
    // with one field as wide as the longest line.
    parser->GetWidths().clear();
    dataFormat->SetSelection(parser->GetFixedWidth(), 0, 0);
    importOption->SetSelection(0, 0, 0);
    // Called by hand so that old ranges are dropped and the record count is taken from the new
    // file.
    ImportOptionChanged();
    headerRowField->SetText("0", 0);
  }
  UpdateNext();
}

void ImportAsciiFileInOut::DataFormatChanged() {
  ImportTxtTPParser* parser = owner->GetParser();
  // Fixed Width was added second, so it is selection 1. The fields are rebuilt afterwards because
  // the same header line now splits differently.
  parser->SetFixedWidth(dataFormat->GetSelection() == 1);
  RebuildFields(parser);
}

void ImportAsciiFileInOut::ImportOptionChanged() {
  ImportTxtTPParser* parser = owner->GetParser();
  const int ranges = importOption->GetSelection() == 1;
  rangeField->SetSensitive(ranges);
  // With ranges chosen the parser is left alone until RangeEntered accepts a text.
  if (ranges) return;
  rangeField->SetText("", 0);
  parser->SetRanges(nullptr);
  // The header row and the lines above it are not records: 100 lines with header row 1 leave 99.
  parser->SetRecordCount(parser->GetTotalLineCount() - parser->GetHeaderRow());
}

void ImportAsciiFileInOut::RangeEntered() {
  // Emptying the field in ImportOptionChanged can arrive here as a change, which must not raise a
  // warning while all records are chosen.
  if (importOption->GetSelection() != 1) return;
  ImportTxtTPParser* parser = owner->GetParser();
  const std::string text = TextOf(rangeField);
  HeapList parts(TokenizeDelim2(text.c_str(), ","));
  if (!parts || !parts.get()[0]) {
    Warn(this, "@ImpAsc-Warning-InvalidRange:Please specify the record range using format:\nstart-end,start-end,...");
    return;
  }
  // The parts are checked before any is stored, so one bad part leaves the parser's former ranges
  // in force. With header row 1, "2-10,15-20" passes and "1-5" is refused, as row 1 is the header.
  for (int i = 0; parts.get()[i]; ++i) {
    HeapList ends(TokenizeDelim2(parts.get()[i], "-"));
    // A part needs exactly two ends: "5" and "1-2-3" are both refused.
    if (!ends || CountStringList(ends.get()) != 2) {
      Dialog(this, YXTDialogError, "@@Error",
             "@ImpAsc-Error-InvalidRange:Invalid range must be \"start row - end row\",\nplease input the range again.",
             "@@OK");
      return;
    }
    const char* first = ends.get()[0];
    const char* last = ends.get()[1];
    const int start = std::atoi(first), end = std::atoi(last);
    if (!AllDigits(first) || !AllDigits(last) || start == 0 || end == 0 || start <= parser->GetHeaderRow() ||
        end <= parser->GetHeaderRow()) {
      Warn(this, kInvalidRange1);
      return;
    }
  }
  parser->SetRanges(text.c_str());
}

void ImportAsciiFileInOut::HeaderRowEntered() {
  ImportTxtTPParser* parser = owner->GetParser();
  const std::string text = TextOf(headerRowField);
  // A text that is not a number becomes -1 and fails the same range test as a row that is out of
  // bounds.
  const int row = AllDigits(text.c_str()) ? std::atoi(text.c_str()) : -1;
  if (row < 0 || row >= parser->GetTotalLineCount()) {
    char message[512];
    std::snprintf(message, sizeof message,
                  "@ImpAsc-Warning-InvalidHeaderrow:Header row has to be an integer and it should\nbe larger than or "
                  "equal to zero and smaller than the number\nof lines which is %d.",
                  parser->GetTotalLineCount());
    Warn(this, message);
    return;
  }
  // Has to come before SetHeaderRow, as it needs the old row: 99 records with header row 1 become
  // 99 + 1 - 3 = 97 for header row 3.
  parser->SetRecordCount(parser->GetRecordCount() + parser->GetHeaderRow() - row);
  parser->SetHeaderRow(row);
  // Row 0 names no line, so the fields stay as they are. Otherwise the row counted from 1 is the
  // table's row one less.
  if (row >= 1 && row - 1 < rawTable->GetRows()) {
    // The line as the table shows it: the user may have edited it.
    const char* line = static_cast<const char*>(rawTable->GetCellValue(0, row - 1, wuxText));
    if (line) parser->BuildFields(line);
  }
}

void ImportAsciiFileInOut::OutputChanged() {
  const char* name = output->GetFileName();
  // An empty name is passed over in silence, while a name whose format is not recognised brings up
  // the error.
  const int format = name && *name ? GDBFilename2Format(name) : -1;
  if (format < 0) {
    if (name && *name)
      Dialog(this, YXTDialogError, "@@Error",
             "@FileNeedExtension:The output File has to have a extension.\nPlease specify a output file with "
             "destination.",
             "@@OK");
    return;
  }
  // A table format keeps the points as coordinate fields.
  owner->GetParser()->SetCoordinatesAsFields(format == DBF_FORMAT);
}

// Makes or finds the output layer and records whether it is new to this import. Both Next and
// CanFinish call it, so it must give the same answer when repeated.
GDBLayer_t* ImportAsciiFileInOut::GetOutputLayer() {
  // Output of type 1 needs a file and a layer name before anything is created.
  if (output->GetOutputType() == 1) {
    const char* file = output->GetFileName();
    const char* layer = output->GetLayerName();
    if (!file || !*file || !layer || !*layer) return nullptr;
  }
  // A layer this import made on an earlier call stays new to it.
  GDBLayer_t* before = output->GetOutputType() == 1 ? output->GetGDBLayer() : nullptr;
  if (!output->CreateOutputLayer(0, 512, 512, -1, 0)) return nullptr;
  GDBLayer_t* layer = output->GetGDBLayer();
  // On a first call with no layer yet, before is null, so the output counts as new and the layer
  // is remembered. On the next call before equals that layer and the answer stands. An existing
  // layer the user picked matches neither case and is marked as not new, which makes CanFinish ask
  // before overwriting.
  if (!before || before != preparedLayer) {
    newOutput = before == nullptr;
    preparedLayer = newOutput ? layer : nullptr;
  }
  return layer;
}

// The event's target is the page given when the callback was added; the callbacks below get their
// object back in the same way.
void ImportAsciiFileInOut::InputCB(XOMEvent* event) {
  static_cast<ImportAsciiFileInOut*>(event->GetTarget())->InputFileChanged();
}
void ImportAsciiFileInOut::BrowseCB(XOMEvent* event) {
  SFSelector::Open(
      34, "Text Files (*.txt) *.txt|All Files (*) *",
      [](const char* path, XOMEvObject* page) {
        // The field's change reads the file, as when it is typed.
        if (path) static_cast<ImportAsciiFileInOut*>(page)->inputField->SetText(path, 1);
      },
      static_cast<ImportAsciiFileInOut*>(event->GetTarget()), nullptr, 0, 0, nullptr);
}
void ImportAsciiFileInOut::DataFormatCB(XOMEvent* event) {
  static_cast<ImportAsciiFileInOut*>(event->GetTarget())->DataFormatChanged();
}
void ImportAsciiFileInOut::ImportOptionCB(XOMEvent* event) {
  static_cast<ImportAsciiFileInOut*>(event->GetTarget())->ImportOptionChanged();
}
void ImportAsciiFileInOut::RangeCB(XOMEvent* event) {
  static_cast<ImportAsciiFileInOut*>(event->GetTarget())->RangeEntered();
}
void ImportAsciiFileInOut::HeaderRowCB(XOMEvent* event) {
  static_cast<ImportAsciiFileInOut*>(event->GetTarget())->HeaderRowEntered();
}
void ImportAsciiFileInOut::OutputCB(XOMEvent* event) {
  static_cast<ImportAsciiFileInOut*>(event->GetTarget())->OutputChanged();
}

// =================================================================== page 2

namespace {
// The delimiter boxes in the order their characters make the text.
const struct {
  const char* name;
  const char* text;
  // Zero for the last entry, whose characters come from the text field beside its box.
  char character;
} kDelimiters[] = {{"TabRB", "@ImpAsc_TabRB:Tab", '\t'},
                   {"CommaRB", "@ImpAsc_CommaRB:Comma", ','},
                   {"SemicolonRB", "@ImpAsc_SemicolonRB:Semicolon", ';'},
                   {"SpaceRB", "@ImpAsc_SpaceRB:Space", ' '},
                   {"ColonRB", "@ImpAsc_ColonRB:Colon", ':'},
                   {"OtherRB", "@ImpAsc_OtherRB:Other:", 0}};
}  // namespace

ImportAsciiOutFormat::ImportAsciiOutFormat(ImportAsciiTPWizard* wizard) : WizardPanel(wizard, "Output"), owner(wizard) {
  mcRegisterTYRNClass("ImportAsciiOutFormat", "WizardPanel", nullptr);
  WUXArea* area = GetArea();
  if (!area) return;
  delimiterLabel =
      new WUXLabel(area, "ImpAsc_Delimiter", wuxText,
                   "@Delimiter:This panel allows you to identify the delimiter that your data contains", wuxEnd);
  auto* delimiters = new WUXArea(area, "DelimitersA", wuxTitle, "@@Delimiters", wuxTopAttach, delimiterLabel, wuxEnd);
  delimitersArea = delimiters;
  for (int i = 0; i < 6; ++i) {
    boxes[i] = new WUXCheckBox(delimiters, kDelimiters[i].name, wuxText, kDelimiters[i].text, wuxEnd);
    // Lays the boxes out in two rows of three: box 4 stands to the right of box 3 and below box 1.
    if (i % 3) boxes[i]->Place(wuxLeftAttach, boxes[i - 1], wuxEnd);
    if (i >= 3) boxes[i]->Place(wuxTopAttach, boxes[i - 3], wuxEnd);
    boxes[i]->AddCallback(WUXSelectEvent::Code, DelimiterCB, EvImmediate, this, nullptr);
  }
  otherField = new WUXTextField(delimiters, "ImpAsc_OtherDelimiterTF", wuxText, "", wuxWidthInChars, 5, wuxEnd);
  otherField->Place(wuxTopAttach, boxes[2], wuxLeftAttach, boxes[5], wuxEnd);
  otherField->SetSensitive(0);
  otherField->AddCallback(WUXValueChangedEvent::Code, DelimiterCB, EvImmediate, this, nullptr);
  consecutive =
      new WUXCheckBox(area, "ImpAsc_TreatasoneDCK", wuxText,
                      "@ImpAsc_TreatasoneDCK:Treat consecutive delimiters as one", wuxTopAttach, delimiters, wuxEnd);
  consecutive->AddCallback(WUXSelectEvent::Code, ConsecutiveCB, EvImmediate, this, nullptr);

  auto* widths = new WUXArea(area, "FieldWidthA", wuxTitle, "@ImpAsc_FieldWidth:Field Widths", wuxTopAttach,
                             consecutive, wuxRightStretch, 1, wuxEnd);
  widthArea = widths;
  auto* help = new WUXLabel(widths, "AddFieldsL", wuxText,
                            "@ImpAsc_AddFields:Click the PLUS button to add fields, and then type the width in "
                            "characters.",
                            wuxEnd);
  widthsTable = new YXTTable(widths, "DataPreviewT", wuxXSize, 300, wuxYSize, 50, wuxTopAttach, help, wuxEnd);
  widthsTable->SetContainerMode(1);
  widthsTable->SetSize(1, 1);
  widthsTable->ShowHeadings(1, 1);
  widthsTable->SetCellValues(-1, -1, wuxText, "@@Field", wuxEnd);
  widthsTable->SetCellValues(-1, 0, wuxText, "@@Width", wuxEnd);
  widthsTable->SetCellValues(0, -1, wuxText, "1", wuxEnd);
  // A first column to give the table its shape; ShowWidths replaces it with the parser's widths
  // when the page is entered for fixed-width data.
  widthsTable->SetCellValues(0, 0, wuxText, "1", wuxIsEditable, 1, wuxEnd);
  widthsTable->AddCallback(YXTCellChangeEvent::Code, WidthCB, EvImmediate, this, nullptr);
  const XOMColor background = widths->GetBackground();
  addButton = MakeIconButton(widths, "ImpAsc_AddB", "as_plus.bmp", "+", "@AddField:Add Field", background);
  addButton->Place(wuxTopAttach, widthsTable, wuxEnd);
  addButton->AddCallback(WUXSelectEvent::Code, AddCB, EvImmediate, this, nullptr);
  removeButton =
      MakeIconButton(widths, "ImpAsc_RemoveB", "as_minus.bmp", "-", "@ImpAsc_RemoveHint:Remove Field", background);
  removeButton->Place(wuxTopAttach, widthsTable, wuxLeftAttach, addButton, wuxEnd);
  // One field has to remain, so removing is possible only from two fields up.
  removeButton->SetSensitive(0);
  removeButton->AddCallback(WUXSelectEvent::Code, RemoveCB, EvImmediate, this, nullptr);
  auto* sum = new WUXArea(widths, "SumA", wuxLeftAttach, widthsTable, wuxEnd);
  sumArea = sum;
  new WUXLabel(sum, "ImpAsc_SumL", wuxText, "@@Sum", wuxEnd);
  char sizing[64];
  // Two six-digit numbers fill the label when it is made, so that it has room for the sum and line
  // length that UpdateValueLabel writes later.
  std::snprintf(sizing, sizeof sizing, "000000\n%s 000000", NLSLookup("@@of"));
  sumValue = new WUXLabel(sum, "ImpAsc_SumValueL", wuxText, sizing, wuxEnd);

  auto* previewBox = new WUXArea(area, "DataPreviewA", wuxTitle, "@DataPreview:Data Preview", wuxTopAttach, widths,
                                 wuxRightStretch, 1, wuxBottomStretch, 1, wuxEnd);
  previewArea = previewBox;
  preview = new YXTTable(previewBox, "DataPreviewT", wuxXSize, 500, wuxYSize, 150, wuxEnd);
  preview->SetContainerMode(1);
  preview->SetSize(1, kPreviewRows);
  preview->ShowHeadings(1, 0);
  wizard->GetHelpTopics().Add(kHelpTab, "ImportAsciiOutFormat",
                              "Vezide_Rozezi|File|Utility|ImportASCWizard_OutputFormat");
}

ImportAsciiOutFormat::~ImportAsciiOutFormat() = default;

void ImportAsciiOutFormat::Enter() {
  ImportTxtTPParser* parser = owner->GetParser();
  const int fixed = parser->GetFixedWidth();
  // The delimiter controls and the width controls exclude each other; the format chosen on the
  // first page decides which are seen.
  delimiterLabel->SetVisible(!fixed);
  delimitersArea->SetVisible(!fixed);
  consecutive->SetVisible(!fixed);
  widthArea->SetVisible(fixed);
  if (fixed) {
    // A file without widths starts with one field over its longest line: 80 characters give the
    // single width 80.
    if (parser->GetWidths().empty()) parser->GetWidths().push_back(parser->GetMaxLineLength());
    ShowWidths();
  } else {
    const char* held = parser->GetDelimiters();
    // Stops before the last box, whose character 0 strchr would find at the end of any text.
    for (int i = 0; i < 5; ++i) boxes[i]->SetPressed(held && std::strchr(held, kDelimiters[i].character) ? 1 : 0, 0);
    // When the parser returns no delimiter text, the last box is pressed alone and its field
    // opened for typing, empty.
    boxes[5]->SetPressed(held ? 0 : 1, 0);
    otherField->SetText("", 0);
    otherField->SetSensitive(held ? 0 : 1);
    consecutive->SetPressed(parser->GetConsecutiveAsOne(), 0);
  }
  // Coordinates are field indexes, which lose their meaning when the line can be split anew on
  // this page.
  parser->SetCoordinate('X', -1);
  parser->SetCoordinate('Y', -1);
  parser->SetCoordinate('Z', -1);
  if (fixed) {
    // Fixed widths are previewed by cutting the lines here, while delimited data goes through the
    // parsed layer.
    RefreshWidthPreview();
    UpdateValueLabel();
  } else {
    RefreshParsedPreview();
  }
}

// Copies the parser's widths into the table. It has to follow every added or removed width, since
// GetSumOfTable reads as many cells as the parser has widths.
void ImportAsciiOutFormat::ShowWidths() {
  const std::vector<int>& widths = owner->GetParser()->GetWidths();
  const int count = static_cast<int>(widths.size());
  widthsTable->SetSize(count, 1);
  for (int k = 0; k < count; ++k) {
    widthsTable->SetCellValues(k, -1, wuxText, std::to_string(k + 1).c_str(), wuxEnd);
    widthsTable->SetCellValues(k, 0, wuxText, std::to_string(widths[static_cast<size_t>(k)]).c_str(), wuxIsEditable, 1,
                               wuxEnd);
  }
  // Leaves the last remaining field without a way to remove it.
  removeButton->SetSensitive(count > 1);
  ResizeTable();
  widthsTable->Draw(0);
}

void ImportAsciiOutFormat::DelimiterChanged() {
  otherField->SetSensitive(boxes[5]->GetPressed());
  std::string text;
  // The characters are joined in the order of the boxes: Comma and Space give ", ". What is typed
  // in the other field is added at the end and may be several characters.
  for (int i = 0; i < 5; ++i)
    if (boxes[i]->GetPressed()) text += kDelimiters[i].character;
  if (boxes[5]->GetPressed()) text += TextOf(otherField);
  owner->GetParser()->SetDelimiters(text.c_str());
  RefreshParsedPreview();
}

void ImportAsciiOutFormat::ConsecutiveChanged() {
  owner->GetParser()->SetConsecutiveAsOne(consecutive->GetPressed());
  RefreshParsedPreview();
}

void ImportAsciiOutFormat::RefreshParsedPreview() {
  // The fields must be current before the layer is opened, because the schema is built from the
  // parser.
  RebuildFields(owner->GetParser());
  // Stored even when null: OpenParsedLayer has closed the former file by then, so the old layer
  // pointer must not survive.
  parsed = owner->OpenParsedLayer();
  if (!parsed) return;
  const int fields = GDBGetNumFields(parsed);
  preview->SetSize(fields, kPreviewRows);
  // The widest text of a column in characters, starting with its heading and raised by the values
  // shown.
  std::vector<int> widest(static_cast<size_t>(std::max(fields, 0)), 0);
  for (int f = 0; f < fields; ++f) {
    const char* name = GDBGetFieldName(parsed, f);
    preview->SetCellValues(f, -1, wuxText, name ? name : "", wuxEnd);
    widest[static_cast<size_t>(f)] = name ? static_cast<int>(std::strlen(name)) : 0;
  }
  int row = 0;
  // Stops after the preview's rows, so a long file is not read to its end for a preview.
  for (int id = GDBGetFirst(parsed); id >= 0 && row < kPreviewRows; id = GDBGetNext(parsed, id), ++row)
    for (int f = 0; f < fields; ++f) {
      const char* value = GDBGetValueString(parsed, id, f);
      const std::string text = value ? value : "";
      preview->SetCellValues(f, row, wuxText, text.c_str(), wuxEnd);
      widest[static_cast<size_t>(f)] = std::max(widest[static_cast<size_t>(f)], static_cast<int>(text.size()));
    }
  // The table still holds the texts of the former preview, so unused rows are emptied.
  for (; row < kPreviewRows; ++row)
    for (int f = 0; f < fields; ++f) preview->SetCellValues(f, row, wuxText, "", wuxEnd);
  // A widest text of 10 characters gives 88 pixels; a column with nothing to show gets 20.
  for (int f = 0; f < fields; ++f) preview->SetWidth(f, std::max(20, widest[static_cast<size_t>(f)] * 8 + 8));
  preview->Draw(0);
}

void ImportAsciiOutFormat::RefreshWidthPreview() {
  ImportTxtTPParser* parser = owner->GetParser();
  RebuildFields(parser);
  const std::vector<int>& widths = parser->GetWidths();
  const int count = parser->GetFieldCount();
  preview->SetSize(count, kPreviewRows);
  for (int k = 0; k < count; ++k) {
    const ImportField& field = parser->GetFields()[static_cast<size_t>(k)];
    // There can be more fields than widths; a field beyond them is treated as one character wide
    // here and in the cutting below.
    const int width = k < static_cast<int>(widths.size()) ? widths[static_cast<size_t>(k)] : 1;
    // A narrow column has no room for a whole name, so "Field12" at width 4 is headed "12".
    const std::string heading = width <= 6 ? ExtractNumber(field.name.c_str()) : field.name;
    preview->SetCellValues(k, -1, wuxText, heading.c_str(), wuxEnd);
    // Without added margin, so that a column is as wide as the characters it cuts out.
    preview->SetWidth(k, width * 8);
  }
  StringList lines = parser->GetPreview();
  int row = 0;
  // The header row counts from 1 and the lines from 0, so header row 1 starts the preview at index
  // 1, the line after it. With header row 0 it starts at the first line.
  for (int i = parser->GetHeaderRow(); lines && i < CountStringList(lines) && row < kPreviewRows; ++i, ++row) {
    const std::string line = lines[i];
    size_t at = 0;
    for (int k = 0; k < count; ++k) {
      const size_t width =
          static_cast<size_t>(k < static_cast<int>(widths.size()) ? widths[static_cast<size_t>(k)] : 1);
      // The test keeps substr from throwing when the line ends before the field starts. Widths 5,
      // 3 and 2 cut "ABCDEFG" into "ABCDE", "FG" and an empty piece.
      const std::string piece = at < line.size() ? line.substr(at, width) : "";
      preview->SetCellValues(k, row, wuxText, piece.c_str(), wuxEnd);
      at += width;
    }
  }
  for (; row < kPreviewRows; ++row)
    for (int k = 0; k < count; ++k) preview->SetCellValues(k, row, wuxText, "", wuxEnd);
  preview->Draw(0);
}

void ImportAsciiOutFormat::AddWidth() {
  // The new field goes at the end with width 1, the smallest that IsNumericValue accepts.
  owner->GetParser()->GetWidths().push_back(1);
  ShowWidths();
  UpdateValueLabel();
  RefreshWidthPreview();
}

void ImportAsciiOutFormat::RemoveWidth() {
  std::vector<int>& widths = owner->GetParser()->GetWidths();
  // Repeats the button's rule, so the parser keeps a field whoever calls this.
  if (widths.size() <= 1) return;
  widths.pop_back();
  ShowWidths();
  UpdateValueLabel();
  RefreshWidthPreview();
}

void ImportAsciiOutFormat::WidthEdited(int column) {
  std::vector<int>& widths = owner->GetParser()->GetWidths();
  if (column < 0 || column >= static_cast<int>(widths.size())) return;
  const char* text = static_cast<const char*>(widthsTable->GetCellValue(column, 0, wuxText));
  if (!IsNumericValue(text)) {
    PopupWarning("@ImpAsc_InvalidInput:Invalid input. It has to be between 1 and 32767");
    // The cell is opened again for correction, and the parser keeps its former width meanwhile.
    widthsTable->EditCell(column, 0);
    return;
  }
  // The sum serves as a check of the whole row: it is -1 when any cell is invalid, and then
  // nothing is stored.
  if (GetSumOfTable() > 0) widths[static_cast<size_t>(column)] = std::atoi(text);
  widthsTable->Draw(0);
  RefreshWidthPreview();
  // Adds up the parser's widths, so it has to come after the new one is stored.
  UpdateValueLabel();
}

// Adds up what the table shows, not what the parser holds. A bad cell is reported here and gives
// -1, so callers stop without a second warning.
int ImportAsciiOutFormat::GetSumOfTable() {
  ::DebugOver(2, "<ImportAsciiOutFormat::GetSumOfTable>\n");
  int sum = 0;
  const int count = static_cast<int>(owner->GetParser()->GetWidths().size());
  for (int k = 0; k < count; ++k) {
    const char* text = static_cast<const char*>(widthsTable->GetCellValue(k, 0, wuxText));
    if (!IsNumericValue(text)) {
      PopupWarning("@ImpAsc_InvalidInput:Invalid input. It has to be between 1 and 32767");
      return -1;
    }
    sum += std::atoi(text);
  }
  return sum;
}

int ImportAsciiOutFormat::IsNumericValue(const char* text) {
  ::DebugOver(2, "<ImportAsciiOutFormat::IsNumericValue>\n");
  // Five digits at most keep the number well within an int before its range is tested. "00012"
  // counts as 12, while "0" and "40000" are refused.
  if (!AllDigits(text) || std::strlen(text) > 5) return 0;
  const int value = std::atoi(text);
  return value >= 1 && value <= 32767;
}

// Returns everything from the first digit on: "Field12" gives "12", "A1B" gives "1B", and a name
// without digits gives an empty text.
std::string ImportAsciiOutFormat::ExtractNumber(const char* name) {
  ::DebugOver(2, "<ImportAsciiOutFormat::ExtractNumber>\n");
  const char* p = name ? name : "";
  while (*p && !std::isdigit(static_cast<unsigned char>(*p))) ++p;
  return p;
}

void ImportAsciiOutFormat::ResizeTable() {
  ::DebugOver(2, "<ImportAsciiOutFormat::ResizeTable>\n");
  int width = 0, height = 0;
  widthsTable->GetMaximumTableSize(&width, &height);
  // Leaves room for the sum beside the table. An area of 400 and a sum box of 60 leave 320, so a
  // table needing 500 is cut to 320.
  const int room = widthArea->GetXSize() - sumArea->GetXSize() - 20;
  // Before the area has a usable size the room is not positive, and the table takes its full
  // width.
  widthsTable->Resize(room > 0 ? std::min(width, room) : width, widthsTable->GetYSize());
}

void ImportAsciiOutFormat::UpdateValueLabel() {
  ::DebugOver(2, "<ImportAsciiOutFormat::UpdateValueLabel>\n");
  int sum = 0;
  for (int width : owner->GetParser()->GetWidths()) sum += width;
  char text[128];
  // Widths 5 and 7 on lines of up to 80 characters show "12", and "of 80" below it.
  std::snprintf(text, sizeof text, "%d\n%s %d", sum, NLSLookup("@@of"), owner->GetParser()->GetMaxLineLength());
  sumValue->SetText(text, 0);
}

void ImportAsciiOutFormat::PopupWarning(const char* text) {
  ::DebugOver(2, "< ImportAsciiOutFormat::PopupWarning>\n");
  Warn(this, text);
}

void ImportAsciiOutFormat::DelimiterCB(XOMEvent* event) {
  static_cast<ImportAsciiOutFormat*>(event->GetTarget())->DelimiterChanged();
}
void ImportAsciiOutFormat::ConsecutiveCB(XOMEvent* event) {
  static_cast<ImportAsciiOutFormat*>(event->GetTarget())->ConsecutiveChanged();
}
void ImportAsciiOutFormat::WidthCB(XOMEvent* event) {
  // The rectangle of a cell event holds the cell's position, so x is the column and thereby the
  // field's index.
  static_cast<ImportAsciiOutFormat*>(event->GetTarget())->WidthEdited(static_cast<XOMRectEvent*>(event)->rect.x);
}
void ImportAsciiOutFormat::AddCB(XOMEvent* event) {
  static_cast<ImportAsciiOutFormat*>(event->GetTarget())->AddWidth();
}
void ImportAsciiOutFormat::RemoveCB(XOMEvent* event) {
  static_cast<ImportAsciiOutFormat*>(event->GetTarget())->RemoveWidth();
}

// =================================================================== page 3

namespace {
const char* const kTypeNames[] = {"@@Text", "@@Integer", "@@Float", "@@Double"};
// Runs parallel to kTypeNames: Text is 3, Integer 4, Float 1 and Double 2. ChooseType uses the
// drop-down's item as an index here, so both arrays must keep the same order.
const int kTypeCodes[] = {3, 4, 1, 2};
const char* ImportTypeName(int code) {
  for (int i = 0; i < 4; ++i)
    if (kTypeCodes[i] == code) return kTypeNames[i];
  // A code outside the table is shown as Text.
  return kTypeNames[0];
}
}  // namespace

ImportAsciiLayerInfo::ImportAsciiLayerInfo(ImportAsciiTPWizard* wizard) : WizardPanel(wizard, "Output"), owner(wizard) {
  mcRegisterTYRNClass("ImportAsciiLayerInfo", "WizardPanel", nullptr);
  WUXArea* area = GetArea();
  if (!area) return;
  auto* coordinates =
      new WUXArea(area, "CoordinateA", wuxTitle, "@ImpAsc_Coordinate:Coordinate Fields", wuxRightStretch, 1, wuxEnd);
  const struct {
    const char* label;
    const char* text;
    const char* menu;
  } kAxes[] = {{"ImpAsc_XFieldL", "@XL:X:", "XFieldOM"},
               {"ImpAsc_YFieldL", "@YL:Y:", "YFieldOM"},
               {"ImpAsc_ZFieldL", "@ZL:Z:", "ZFieldOM"}};
  WUXElement* left = nullptr;
  for (int i = 0; i < 3; ++i) {
    auto* label = new WUXLabel(coordinates, kAxes[i].label, wuxText, kAxes[i].text, wuxEnd);
    if (left) label->Place(wuxLeftAttach, left, wuxEnd);
    menus[i] = new WUXOptionMenu(coordinates, kAxes[i].menu, wuxTokenString, "@@(None)", wuxLeftAttach, label, wuxEnd);
    // The menu's index is its callback data; MenuCB turns it into the axis letter.
    menus[i]->AddCallback(WUXValueChangedEvent::Code, MenuCB, EvImmediate, this, reinterpret_cast<void*>(i));
    left = menus[i];
  }
  auto* projectionBox = new WUXArea(area, "ImpAsc_ProjectA", wuxTitle, "@@Projection", wuxTopAttach, coordinates,
                                    wuxRightStretch, 1, wuxEnd);
  // Owned by the page, while the editor below works on it; the destructor takes care of the order
  // in which the two go.
  georef = new TYRNGeoref(nullptr, "Georef");
  {
    // The projection form: the coordinate system alone, as points have
    // neither corners nor pixel sizes.
    WUXResList resources(wuxKeyFromList, wuxEnd);
    resources.AddPtr(kYXTGeoEditGeorefKey, georef);
    resources.AddInt(kYXTGeoEditFlagsKey, kGeoEditNoBounds | kGeoEditNoPixelSize);
    geoEdit = new YXTGeoEdit(projectionBox, "ImpAsc_GeoEditGE", resources);
    // The editor can be destroyed before the page, together with the elements around it. The
    // callback then clears the pointer, so that the destructor does not destroy it again.
    geoEdit->AddCallback(WObjectDestroyEvent::Code, GeoEditGoneCB, EvImmediate, this, nullptr);
  }
  projectionArea = projectionBox;
  projectionArea->SetSensitive(0);
  auto* attributes = new WUXArea(area, "ImpAsc_AttributesA", wuxTitle, "@ImpAsc_ImpAtt:Import Attributes", wuxTopAttach,
                                 projectionBox, wuxRightStretch, 1, wuxBottomStretch, 1, wuxEnd);
  table = new YXTTable(attributes, "OutputAttributesT", wuxXSize, 480, wuxYSize, 180, wuxEnd);
  table->SetContainerMode(1);
  // The columns are the import box, the name, the description, the type and the arrow that opens
  // the type list; the code below addresses them by these numbers.
  table->SetSize(5, 0);
  table->ShowHeadings(1, 0);
  const char* const headings[] = {"@@Import", "@FieldName:Field Name", "@@Description", "@ImpAsc_DT:DataType", ""};
  // The arrow column holds its picture besides the cell margins.
  const int widths[] = {60, 110, 200, 80, 24};
  for (int c = 0; c < 5; ++c) {
    table->SetCellValues(c, -1, wuxText, headings[c], wuxEnd);
    table->SetWidth(c, widths[c]);
  }
  table->AddCallback(YXTCellChangeEvent::Code, CellCB, EvImmediate, this, nullptr);
  // The check boxes, the arrows and the start of editing depend on presses, which are taken from
  // the surface the table draws on.
  if (WUXPixmap* drawing = table->GetPixmap())
    drawing->AddCallback(WUXButtonPressEvent::Code, PressCB, EvImmediate, this, nullptr);
  const XOMColor cyan(0, 255, 255), grey(240, 240, 240);
  const XOMColor page = area->GetBackground();
  // ShowRow picks by index: 0 for a field left out, 1 for an imported one, 2 for a coordinate that
  // has to stay.
  pictures[0] = PrepareIconRecolored("as_ucksquare.bmp", &cyan, &page);
  pictures[1] = PrepareIconRecolored("as_cksquare.bmp", &cyan, &grey);
  pictures[2] = PrepareIconRecolored("as_ckgsquare.bmp", &cyan, &page);
  arrow = PrepareIconRecolored("cv_vcr_downs.bmp", &cyan, &grey);
  wizard->GetHelpTopics().Add(kHelpTab, "ImportAsciiLayerInfo", "Vezide_Rozezi|File|Utility|ImportASCWizard_LayerInfo");
}

ImportAsciiLayerInfo::~ImportAsciiLayerInfo() {
  // The list's callbacks have this page as their target, so it must be closed before anything else
  // goes.
  PANCloseDropDown(&typeList, this);
  // The editor follows the georeference until it goes, so it goes first.
  if (geoEdit) {
    // Taken off first, so that destroying the editor does not call GeoEditGoneCB on a page that is
    // itself going.
    geoEdit->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    geoEdit->DestroyNow();
  }
  if (georef) georef->DestroyNow();
  if (table) {
    table->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    // The drawing surface has its own registration, which removing the table's callbacks does not
    // cover.
    if (WUXPixmap* drawing = table->GetPixmap()) drawing->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  }
  for (WUXImage* image : {pictures[0], pictures[1], pictures[2], arrow}) delete image;
}

void ImportAsciiLayerInfo::Enter() {
  ImportTxtTPParser* parser = owner->GetParser();
  // Discards the names and types set on an earlier visit to this page, since the second page may
  // have changed the fields.
  RebuildFields(parser);
  GDBLayer_t* layer = owner->OpenParsedLayer();
  // Opening the layer closed the file behind the one the second page held. FillTable reads the
  // layer from there, so it must be replaced before the table is filled.
  owner->GetFormatPage()->SetParsedLayer(layer);
  const int fields = layer ? GDBGetNumFields(layer) : 0;
  // Every field starts as imported, with one flag per parser field because the row methods index
  // by field.
  parser->GetImportFlags().assign(static_cast<size_t>(parser->GetFieldCount()), 1);
  std::string items = "@@(None)";
  // "(None)" is item 0, so field f is item f + 1; ChooseCoordinate takes the one off again.
  for (int f = 0; f < fields; ++f) items += std::string("|") + GDBGetFieldName(layer, f);
  for (int i = 0; i < 3; ++i) {
    menus[i]->SetList(0, wuxTokenString, items.c_str(), wuxEnd);
    // Matches the parser, whose coordinates were cleared when the second page was entered.
    menus[i]->SetSelection(0, 0, 0);
    menuItems[i] = 0;
  }
  // The editor starts from the output's own projection.
  ProjInfo_t current;
  InitProjInfo(&current, 0);
  GDBLayer_t* output = owner->GetFilePage()->GetOutput()->GetGDBLayer();
  // A failed read is trapped, and an output without a coordinate system leaves the editor's
  // georeference unchanged.
  if (output && IMPWithoutFatal([&] { return GDBGetProjectionInfo(output, &current); }) && current.geosys[0])
    georef->SetProjection(&current);
  FillTable(1);
  projectionArea->SetSensitive(0);
  projectionInUse = 0;
}

// Gives the edited projection only while X and Y are both chosen and a coordinate system is set.
// On null, CanFinish leaves the output's projection alone.
const ProjInfo_t* ImportAsciiLayerInfo::GetProjection() const {
  if (!projectionInUse || !georef) return nullptr;
  const ProjInfo_t* held = georef->GetProjectionRef();
  return held && held->geosys[0] ? held : nullptr;
}

void ImportAsciiLayerInfo::GeoEditGoneCB(XOMEvent* event) {
  static_cast<ImportAsciiLayerInfo*>(event->GetTarget())->geoEdit = nullptr;
}

// Table rows and fields differ once coordinates are hidden, so row methods must go through this
// map. Headings and rows out of range give -1.
int ImportAsciiLayerInfo::GetRowField(int row) const {
  return row >= 0 && row < static_cast<int>(rowMap.size()) ? rowMap[static_cast<size_t>(row)] : -1;
}

void ImportAsciiLayerInfo::FillTable(int listCoordinates) {
  ImportTxtTPParser* parser = owner->GetParser();
  GDBLayer_t* layer = owner->GetFormatPage()->GetParsedLayer();
  rowMap.clear();
  const int fields = layer ? GDBGetNumFields(layer) : 0;
  const int x = parser->GetX(), y = parser->GetY(), z = parser->GetZ();
  // When the three coordinates are all the fields there are, no attributes remain to choose and
  // the table stays empty.
  if (!(fields == 3 && x >= 0 && y >= 0 && z >= 0))
    for (int i = 0; i < fields && i < parser->GetFieldCount(); ++i) {
      // With five fields, X as field 0 and Y as field 1, the map becomes 2, 3, 4, so row 0 stands
      // for field 2.
      if (!listCoordinates && (i == x || i == y || i == z)) continue;
      rowMap.push_back(i);
      ImportField& field = parser->GetFields()[static_cast<size_t>(i)];
      const char* name = GDBGetFieldName(layer, i);
      const char* description = GDBGetFieldDesc(layer, i);
      // Taken again from the parsed layer, so a name typed earlier is replaced whenever the table
      // is refilled.
      field.name = name ? name : "";
      field.description = description ? description : field.name;
      // Text, the first of the type names, until ChooseType sets another.
      field.type = 3;
    }
  table->SetSize(5, static_cast<int>(rowMap.size()));
  for (int row = 0; row < static_cast<int>(rowMap.size()); ++row) ShowRow(row);
  table->Draw(0);
}

void ImportAsciiLayerInfo::ShowRow(int row) {
  ImportTxtTPParser* parser = owner->GetParser();
  const int i = GetRowField(row);
  if (i < 0) return;
  const ImportField& field = parser->GetFields()[static_cast<size_t>(i)];
  const int imported = parser->GetImportFlags()[static_cast<size_t>(i)];
  // Where the output keeps coordinates as fields, they have to be imported; such a row gets its
  // own picture and ToggleImport refuses it.
  const int fixedCoordinate =
      parser->GetCoordinatesAsFields() && (i == parser->GetX() || i == parser->GetY() || i == parser->GetZ());
  table->SetCellValues(0, row, wuxImage, pictures[fixedCoordinate ? 2 : imported ? 1 : 0], wuxEnd);
  // Editing starts with a click on an imported field's cell.
  table->SetCellValues(1, row, wuxText, field.name.c_str(), wuxIsEditable, 0, wuxEnd);
  table->SetCellValues(2, row, wuxText, field.description.c_str(), wuxIsEditable, 0, wuxEnd);
  table->SetCellValues(3, row, wuxText, ImportTypeName(field.type), wuxEnd);
  table->SetCellValues(4, row, wuxImage, arrow, wuxEnd);
  static const XOMColor kGrey(240, 240, 240);
  const XOMColor background = imported ? kGrey : GetArea()->GetBackground();
  // Grey marks the imported rows. The arrow column is left out, as its picture carries a
  // background of its own.
  for (int c = 0; c < 4; ++c) table->SetCellValues(c, row, wuxBackground, &background, wuxEnd);
}

int ImportAsciiLayerInfo::ChooseCoordinate(char axis, int item) {
  ImportTxtTPParser* parser = owner->GetParser();
  const int which = axis == 'X' ? 0 : axis == 'Y' ? 1 : 2;
  // "(None)" becomes -1, which the parser takes as no field for this axis.
  const int field = item - 1;
  if (field >= 0) {
    const int type = field < parser->GetFieldCount() ? parser->GetFields()[static_cast<size_t>(field)].type : 3;
    // A listed field is Text until changed, so a column must be given a numeric type in the table
    // before it can serve as a coordinate.
    if (type == 3 || type == 5) {
      Warn(this,
           "@ImpAsc-Warning-InvalidCoorField:Selected field is not an numeric data field.\nplease specify an numeric "
           "data field");
      // Puts the menu back to the last accepted item, which is why menuItems is kept beside the
      // menus.
      menus[which]->SetSelection(menuItems[which], 0, 0);
      return 0;
    }
  }
  menuItems[which] = item;
  // Stored before the table is refilled, because FillTable reads the coordinates from the parser
  // to decide which fields to hide.
  parser->SetCoordinate(axis, field);
  // The types of the listed fields start again from Text, as on entry.
  FillTable(parser->GetCoordinatesAsFields());
  // A projection has meaning for points alone, and points need both X and Y; Z does not matter
  // here.
  const int both = parser->GetX() >= 0 && parser->GetY() >= 0;
  projectionArea->SetSensitive(both);
  projectionInUse = both;
  return 1;
}

void ImportAsciiLayerInfo::ToggleImport(int row) {
  ImportTxtTPParser* parser = owner->GetParser();
  const int i = GetRowField(row);
  if (i < 0) return;
  if (parser->GetCoordinatesAsFields() && (i == parser->GetX() || i == parser->GetY() || i == parser->GetZ())) return;
  // A reference into the parser's flags, so the change reaches the schema and the check in
  // OpenParsedLayer without further copying.
  int& flag = parser->GetImportFlags()[static_cast<size_t>(i)];
  flag = !flag;
  ShowRow(row);
  table->Draw(0);
}

void ImportAsciiLayerInfo::ChooseType(int row, int item) {
  const int i = GetRowField(row);
  // Covers a press outside the rows, a list without a selection (-1) and a field that is not
  // imported.
  if (i < 0 || item < 0 || item >= 4 || !owner->GetParser()->GetImportFlags()[static_cast<size_t>(i)]) return;
  owner->GetParser()->GetFields()[static_cast<size_t>(i)].type = kTypeCodes[item];
  ShowRow(row);
  table->Draw(0);
}

void ImportAsciiLayerInfo::RenameField(int row, const char* name, const char* description) {
  const int i = GetRowField(row);
  if (i < 0) return;
  ImportField& field = owner->GetParser()->GetFields()[static_cast<size_t>(i)];
  // A null argument leaves that part as it is; CellCB passes one of the two.
  if (name) field.name = name;
  if (description) field.description = description;
  ShowRow(row);
}

void ImportAsciiLayerInfo::CellPressed(int column, int row) {
  // While the type list is open, a press on the table closes it and does nothing else.
  if (typeList.window) {
    PANCloseDropDown(&typeList, this);
    return;
  }
  const int i = GetRowField(row);
  if (i < 0) return;
  const int imported = owner->GetParser()->GetImportFlags()[static_cast<size_t>(i)];
  if (column == 0) ToggleImport(row);
  if (column == 4 && imported) {
    std::vector<std::string> entries;
    // Entered in the order of kTypeNames, so the selected entry can go to ChooseType as it is.
    for (const char* name : kTypeNames) entries.push_back(NLSLookup(name));
    // The list reports only its own entry, so the row it was opened for is remembered here.
    editedRow = row;
    // A window of the wizard's own, as the tables' lists are: one parented
    // to the page would sit inside it, one of the display's loses its focus
    // to the wizard before its entry is chosen.
    WUXWindow* top = GetArea()->GetWindow();
    WUXDisplay* display = GetArea()->GetDisplay() ? GetArea()->GetDisplay() : WUXDisplay::GetDefaultDisplay();
    // Just below the row's type and arrow cells, as wide as the two.
    int x = -1000, y = -1000, width = 0;
    XOMRect type, arrowCell;
    WUXPixmap* drawing = table->GetPixmap();
    const WUXWindow* shown = drawing ? drawing->GetWindow() : nullptr;
    // The position is worked out only for a table that is shown and has both cells; otherwise x
    // and y stay at -1000 and the width at 0.
    if (shown && shown->GetXOff() != -1000 && table->GetCellRect(3, row, &type) &&
        table->GetCellRect(4, row, &arrowCell)) {
      x = WUXConvertXOff(drawing, nullptr, type.x) + shown->GetXOff();
      y = WUXConvertYOff(drawing, nullptr, type.y + type.height) + shown->GetYOff();
      // From the left edge of the type cell to the right edge of the arrow: cells at 370 and 450,
      // the second 24 wide, give 450 + 24 - 370 = 104.
      width = arrowCell.x + arrowCell.width - type.x;
    }
    typeList = PANOpenDropDown(top ? static_cast<WUXParent*>(top) : static_cast<WUXParent*>(display), entries, -1,
                               TypeCB, TypeLostCB, this, x, y, width);
  }
  if ((column == 1 || column == 2) && imported) {
    // ShowRow makes the cells read-only again, so editing is allowed just before the editor opens.
    table->SetCellValues(column, row, wuxIsEditable, 1, wuxEnd);
    table->EditCell(column, row);
  }
}

void ImportAsciiLayerInfo::TypeChosen(int item) {
  // Copied before the list closes, so nothing that closing sets off can change the row.
  const int row = editedRow;
  PANCloseDropDown(&typeList, this);
  ChooseType(row, item);
}

void ImportAsciiLayerInfo::PressCB(XOMEvent* event) {
  auto* self = static_cast<ImportAsciiLayerInfo*>(event->GetTarget());
  auto* press = dynamic_cast<WUXButtonEvent*>(event);
  int column = -1, row = -1;
  // Other mouse buttons and presses outside the cells are ignored.
  if (!press || press->button != 1 || !self->table->ScreenToCell(event, &column, &row)) return;
  self->CellPressed(column, row);
}

void ImportAsciiLayerInfo::TypeCB(XOMEvent* event) {
  auto* self = static_cast<ImportAsciiLayerInfo*>(event->GetTarget());
  // The selection is read as the argument, before TypeChosen closes the list it comes from.
  if (self->typeList.list) self->TypeChosen(self->typeList.list->GetSelection());
}

void ImportAsciiLayerInfo::TypeLostCB(XOMEvent* event) {
  auto* self = static_cast<ImportAsciiLayerInfo*>(event->GetTarget());
  // Losing the focus closes the list without changing the type.
  PANCloseDropDown(&self->typeList, self);
}

void ImportAsciiLayerInfo::MenuCB(XOMEvent* event) {
  auto* self = static_cast<ImportAsciiLayerInfo*>(event->GetTarget());
  const int which = static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData()));
  self->ChooseCoordinate("XYZ"[which], self -> menus[which] -> GetSelection());
}

void ImportAsciiLayerInfo::CellCB(XOMEvent* event) {
  auto* self = static_cast<ImportAsciiLayerInfo*>(event->GetTarget());
  const XOMRect& cell = static_cast<XOMRectEvent*>(event)->rect;
  // The text belongs to the table. RenameField copies it into the field before ShowRow writes the
  // cell again.
  const char* text = static_cast<const char*>(self->table->GetCellValue(cell.x, cell.y, wuxText));
  if (cell.x == 1) self->RenameField(cell.y, text, nullptr);
  if (cell.x == 2) self->RenameField(cell.y, nullptr, text);
}

// =================================================================== wizard

ImportAsciiTPWizard::ImportAsciiTPWizard(WUXParent* parent, const char* windowName)
    : Wizard(parent, windowName, nullptr, nullptr) {
  mcRegisterTYRNClass("ImportAsciiTPWizard", "Wizard", nullptr);
  const char* error = IMPErrString();
  errorAtStart = error ? error : "";
  // Made before the pages, since their handlers reach it through GetParser.
  parser = new ImportTxtTPParser();
  filePage = new ImportAsciiFileInOut(this);
  formatPage = new ImportAsciiOutFormat(this);
  layerPage = new ImportAsciiLayerInfo(this);
  if (WUXElement* help = GetHelpButton()) help->AddCallback(WUXSelectEvent::Code, HelpCB, EvUrgent, this, nullptr);
  gCurrent = this;
}

ImportAsciiTPWizard::~ImportAsciiTPWizard() {
  // Tested first, so that a wizard which is not the current one leaves the pointer alone.
  if (gCurrent == this) gCurrent = nullptr;
  if (parsedFile)
    IMPWithoutFatal([&] {
      GDBClose(parsedFile);
      return 0;
    });
  if (input) DKClose(input);
  if (parser) parser->DestroyNow();
}

ImportAsciiTPWizard* ImportAsciiTPWizard::Current() { return gCurrent; }

FILE* ImportAsciiTPWizard::OpenInput(const char* path) {
  FILE* fp = IMPWithoutFatal([&] { return DKOpen(path, 4, "r"); });
  if (!fp) return nullptr;
  // The former file is closed only once the new one is open, so a wrong path keeps the working
  // input. The parser gets the new handle straight after, as it would otherwise hold a closed one.
  if (input) DKClose(input);
  input = fp;
  parser->SetInputFile(fp, path);
  return fp;
}

void ImportAsciiTPWizard::SetPageTitle() {
  const char* titles[] = {"@ImpAscWizardFileInandOut:Import ASCII Table/Points Wizard - Step 1 of 3",
                          "@ImpAscWizardOutputFormat:Import ASCII Table/Points Wizard - Step 2 of 3",
                          "@ImpAscWizardLayerInfo:Import ASCII Table/Points Wizard - Step 3 of 3"};
  // The index is held between 0 and 2, so it cannot run past the titles.
  if (WUXWindow* window = GetWindow()) window->SetText(titles[std::min(std::max(GetIndex(), 0), 2)], 0);
}

void ImportAsciiTPWizard::EnterPage() {
  // Runs after the page index has changed, so the title and the Enter below belong to the new
  // page.
  SetPageTitle();
  WizardPanel* page = GetCurrentPanel();
  if (page == filePage) filePage->Enter();
  if (page == formatPage) formatPage->Enter();
  if (page == layerPage) layerPage->Enter();
}

void ImportAsciiTPWizard::Next() {
  WizardPanel* page = GetCurrentPanel();
  // An output of type 0 needs no names from the user and is left to CanFinish; any other must
  // yield a layer before the page can be left.
  if (page == filePage && filePage->GetOutput()->GetOutputType() != 0 && !filePage->GetOutputLayer()) {
    Warn(filePage, "@Warning-InvalidFile:Please specify proper output file and layer.");
    return;
  }
  if (page == formatPage && parser->GetFixedWidth()) {
    const int sum = formatPage->GetSumOfTable();
    // GetSumOfTable has already shown the warning for the bad cell.
    if (sum < 0) return;
    // Widths 10 and 20 on lines of at most 25 characters add up to 30 and are refused.
    if (sum > parser->GetMaxLineLength()) {
      char text[512];
      std::snprintf(text, sizeof text, "%s %d %s %d.",
                    NLSLookup("@ImpAsc_MoreCharacters:You have assigned more characters"), sum,
                    NLSLookup("@ImpAsc_AvailCharacters:than are available"), parser->GetMaxLineLength());
      Warn(formatPage, text);
      return;
    }
  }
  const int before = GetIndex();
  Wizard::Next();
  // The base class may stay on the page, and entering it again would throw away the choices made
  // there.
  if (GetIndex() != before) EnterPage();
}

void ImportAsciiTPWizard::Back() {
  const int before = GetIndex();
  Wizard::Back();
  if (GetIndex() != before) EnterPage();
}

GDBLayer_t* ImportAsciiTPWizard::OpenParsedLayer() {
  // The former file goes first, and with it every layer pointer taken from it. The member is
  // cleared before closing, so a failing close cannot lead to a second one.
  if (parsedFile) {
    FILE* former = parsedFile;
    parsedFile = nullptr;
    IMPWithoutFatal([&] {
      GDBClose(former);
      return 0;
    });
  }
  const std::vector<int>& flags = parser->GetImportFlags();
  // A schema without fields is of no use. An empty flag list is caught here too, and null tells
  // the caller that there is no layer any more.
  if (std::find(flags.begin(), flags.end(), 1) == flags.end()) {
    Dialog(layerPage, YXTDialogError, "@@Error",
           "@LayerNoFields:The output layer does not contain any fields.\nPlease select at least one field to import.",
           "@@OK");
    return nullptr;
  }
  // A name no other user can guess or take in the meantime; the driver
  // reads the description when it opens the data, so it goes right after.
  const char* directory = IMPGetTempDir();
  std::string pattern = std::string(directory ? directory : "/tmp/");
  if (pattern.back() != '/') pattern += '/';
  pattern += "impascXXXXXX.gav";
  // A writable copy with its end mark, because mkstemps puts the chosen characters into the text
  // itself.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // The 4 is the length of the suffix ".gav", which mkstemps leaves in place after the six
  // characters it replaces.
  const int fd = mkstemps(name.data(), 4);
  if (fd < 0) return nullptr;
  const std::string schema = parser->BuildSchema();
  // A partly written schema counts as a failure and is not opened.
  const bool written = write(fd, schema.data(), schema.size()) == static_cast<ssize_t>(schema.size());
  close(fd);
  const std::string path = name.data();
  if (written) {
    // Names the data and its description in one text, such as
    // "GAV:/data/pts.txt,/tmp/impascAb12Cd.gav".
    const std::string dataSet = "GAV:" + parser->GetInputPath() + "," + path;
    parsedFile = IMPWithoutFatal([&] { return GDBOpen(dataSet.c_str(), "r"); });
  }
  unlink(path.c_str());
  if (!parsedFile) return nullptr;
  // The layer belongs to parsedFile, so it lasts until the next call or the end of the wizard.
  return IMPWithoutFatal([&] { return GDBGetLayer(parsedFile, 1); });
}

void ImportAsciiTPWizard::SelectRecordRanges(GDBLayer_t* layer, const char* ranges) {
  if (!layer) return;
  // Expands the ranges into single record numbers, which become the layer's selection for
  // SelectedOnly to test.
  const std::vector<int> records = parser->RangeRecords(ranges);
  GDBSetLayerSelection(layer, records.data(), static_cast<int>(records.size()));
}

// Makes the checks, the transfer and the display. The checks come first because clearing the
// target cannot be taken back; 0 is returned as long as nothing has been written by them.
int ImportAsciiTPWizard::CanFinish() {
  GDBLayer_t* target = filePage->GetOutputLayer();
  // Opened again so that the schema holds the names, types, flags and coordinates set on the last
  // page.
  GDBLayer_t* source = OpenParsedLayer();
  if (!target || !source) return 0;
  LayerChooser* output = filePage->GetOutput();
  // A layer this import made itself is overwritten without asking.
  if (!filePage->IsNewOutput()) {
    if (Dialog(layerPage, YXTDialogQuestion, "@OverwriteConfirm:Overwrite Confirm",
               "@OverwriteQuestionSeg:Are you sure you want to overwrite existing segment?", "@@Yes|@@No") != 1)
      return 0;
    if (GDBIsTopoLayer(target)) {
      Dialog(layerPage, YXTDialogError, "@@Error",
             "@LayerIsTopoLayer:The output cannot be written to a segment that is topolayic Layer.\nPlease specify a "
             "different output layer.",
             "@@OK");
      return 0;
    }
  }
  const int x = parser->GetX(), y = parser->GetY(), z = parser->GetZ();
  const bool points = x >= 0 && y >= 0;
  // Either X and Y are both set or no coordinate is: X alone, or Z alone, is refused.
  if (!points && !(x < 0 && y < 0 && z < 0)) {
    Warn(layerPage,
         "@ImpAsc-Warning-InvalidCoorField:You have to specify both X and Y field,\nwhen you import x and y "
         "coordinates.");
    return 0;
  }
  GDBClearLayer(target);
  // Without coordinates the records go into a layer of the table type.
  GDBSetLayerType(target, points ? GDB_LTYPE_POINTS : GDB_LTYPE_TABLE);
  GDBTransferInfo* request = GDBCreateTransfer();
  request->fpDst = target->fp;
  request->pszWorkingText = "Transfering";
  request->pszDoneText = "Finished";
  // Georeference and description are taken out of the request's general flags and history is
  // added; the georeference is asked for again on the one layer entry below.
  request->nFlags = (request->nFlags & ~(GDB_TRANSFER_GEOREF | GDB_TRANSFER_DESCRIPTION)) | GDB_TRANSFER_HISTORY | 0x40;
  GDBTransferLayerInfo* entry =
      GDBAddTransferLayer(request, source->fp, kVectorSegment, source->nSegment, nullptr, target->nSegment);
  entry->nFlags |= GDB_TRANSFER_GEOREF;
  // Without ranges no filter is installed, and the transfer takes the records as they come.
  if (parser->GetRanges()) {
    SelectRecordRanges(source, parser->GetRanges());
    entry->pfnShape = SelectedOnly;
  }
  // Only the transfer's own errors are told: preparing the output may
  // have left a trapped one of its own since the wizard opened.
  const char* held = IMPErrString();
  errorAtStart = held ? held : "";
  auto* monitor = new WUXMonitor(WUXDisplay::GetDefaultDisplay(), "ExportM", wuxText, "@FBE-ExportM:Exporting...",
                                 WUXMonitor::OptionsKey, 1, wuxEnd);
  monitor->Popup(0, static_cast<const WUXArray*>(nullptr));
  request->pfnProgress = WUXMonitorProgress;
  request->pProgressData = monitor;
  // Errors are trapped, so the request is still destroyed and the monitor taken down; a failure
  // shows in the error text read below.
  IMPWithoutFatal([&] { return GDBTransferLayers(request); });
  GDBDestroyTransfer(request);
  monitor->Popdown();
  monitor->RequestDeferredDelete();
  const char* error = IMPErrString();
  // The text is compared with the one held before the transfer, so an older error is not reported
  // as this import's.
  if (error && *error && errorAtStart != error) Dialog(layerPage, YXTDialogInformation, "@@Information", error, "@@OK");
  // Set after the transfer, which carries the source's georeference, so that the user's choice is
  // what remains.
  if (const ProjInfo_t* projection = layerPage->GetProjection()) {
    ProjInfo_t copy = *projection;
    IMPWithoutFatal([&] { return GDBSetProjectionInfo(target, &copy); });
  }
  // Committed, so that the file holds the records for any reader now.
  if (TYRNLayer* layer = output->GetLayer())
    layer->Commit();
  else
    GDBSync(target->fp);
  if (!output->GetDisplayResults()) return 1;
  const LayerDef def = output->GetLayerDef(0);
  const int temporary = output->GetOutputType() == 0;
  TYRNProject* project = TYRNGetCurrentProject();
  // The records are already written, so a missing project only means that nothing is shown, and
  // the import still counts as done.
  if (!project || !def.GetFILEPtr()) return 1;
  // A table has nothing to draw, so only points are added to the map.
  if (points) project->AddFileToMap(def.GetFILEPtr(), kVectorSegment, def.GetIndex(), temporary, nullptr, nullptr);
  // The records are shown in an attribute table window, points or not.
  TYRNMapLayerFactory* factory = TYRNMapLayerFactory::Instance(project);
  auto* shown = factory
                    ? dynamic_cast<TYRNMapVectorLayer*>(factory->CreateVectorLayer(def.GetFILEPtr(), def.GetIndex()))
                    : nullptr;
  if (shown) {
    shown->SetSelectable(temporary);
    TKVApp* app = GetTKVApp();
    WUXParent* parent = app && app->GetDisplay() ? app->GetDisplay() : WUXDisplay::GetDefaultDisplay();
    if (parent) OpenSSWindow(parent, shown, shown->IsWritable(), -1, nullptr);
  }
  return 1;
}

void ImportAsciiTPWizard::HelpCB(XOMEvent* event) {
  auto* wizard = static_cast<ImportAsciiTPWizard*>(event->GetTarget());
  WizardPanel* page = wizard->GetCurrentPanel();
  // A page without a registered topic gives an empty text, and no help is opened.
  const std::string topic = wizard->helpTopics.Lookup(kHelpTab, page ? page->GetClassName() : "");
  if (!topic.empty()) YXTShowHelp(topic.c_str());
}

namespace {

int OpenImportAsciiTPWizard(TYRNPanelRequest* request) {
  // One wizard at a time: a second command brings the open one to the front and counts as handled.
  if (ImportAsciiTPWizard* open = ImportAsciiTPWizard::Current()) {
    if (open->GetWindow()) open->GetWindow()->Popup(0, static_cast<const WUXArray*>(nullptr));
    return 1;
  }
  TKVApp* app = GetTKVApp();
  // The parent is the request's element if it has one, then the application's display, then the
  // default display.
  WUXParent* parent = request && request->element ? request->element
                      : app && app->GetDisplay()  ? static_cast<WUXParent*>(app->GetDisplay())
                                                  : WUXDisplay::GetDefaultDisplay();
  if (!parent) return 0;
  auto* wizard = new ImportAsciiTPWizard(parent, "ImportAsciiTPWizard");
  // Finishing and cancelling both end in destruction. The wizard is taken from the event's source,
  // as no target is registered.
  const auto destroy = [](XOMEvent* event) { static_cast<ImportAsciiTPWizard*>(event->GetSource())->DestroyNow(); };
  wizard->AddCallback(WIZTerminateEvent::Code, destroy, EvLow, nullptr, nullptr);
  wizard->AddCallback(WIZCancelEvent::Code, destroy, EvLow, nullptr, nullptr);
  wizard->ShowCurrentPanel();
  // Called by hand because EnterPage runs only on a change of page; the title below is set here
  // for the same reason.
  wizard->GetFilePage()->Enter();
  if (WUXWindow* window = wizard->GetWindow())
    window->SetText("@ImpAscWizardFileInandOut:Import ASCII Table/Points Wizard - Step 1 of 3", 0);
  return 1;
}

}  // namespace

void InstallImportAsciiTPWizard() {
  // A panel already registered under this name is kept, so calling this again changes nothing.
  if (!TYRNGetCommandPanel("ImportAsciiTPWizard")) TYRNSetCommandPanel("ImportAsciiTPWizard", OpenImportAsciiTPWizard);
}
