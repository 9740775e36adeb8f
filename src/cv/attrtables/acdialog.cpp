// The calculator dialog: its element tree, the view over it that the model
// edits through, its commands and the rules that keep it sensitive; and
// the spreadsheet window's column-compute command.
#include "cv/attrtables/acdialog.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/xom/dispatcher.h"
#include "cv/attrtables/acbandcompute.h"
#include "cv/attrtables/acfieldcompute.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/panels/layerchooser.h"
#include "cv/viewer/analysiscommands.h"
#include "gearkit/sfselector.h"
#include "gearkit/wpref.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/menu.h"
#include "wux/parent.h"
#include "wux/textblock.h"
#include "wux/window.h"
#include "wux/yxt/yxtcombobox.h"
#include "wux/yxt/yxtfilecombo.h"
#include "wux/yxt/yxthelp.h"
#include "wux/yxt/yxtmessagebar.h"

namespace {

// The output chooser lists channels and bitmap segments.
constexpr int kBitmapSegment = 101;
const int kOutputKinds[] = {2, kBitmapSegment};
// The data types of the Type menu's channel entries.
const int kChannelTypes[] = {1, 3, 2, 4};

// Only one calculation of any calculator runs at a time.
int gBusy = 0;
// Inside a dialog's event handler: a window closed there goes later.
int gHandling = 0;

// The name finds the key again in Handle, the token is what goes to the calculator's
// KeypadPressed. Operators carry their blanks in the token, so "/" types " / ", and a label may
// differ from its token: "+/-" sends "P".
struct Key {
  const char* name;
  const char* text;
  const char* token;
  const char* hint;
};

// The keypad, six rows of four; a null name is a blank cell.
const Key kKeys[24] = {
    {"ClearB", "C", "C", "@@Clear"},
    {"ClearEntryB", " CE ", "E", "@ACSelect-ClearEntry:Clear Entry"},
    {"NewLineB", "@NewLine:New Line", "N", "@NewLine:New Line"},
    {nullptr, nullptr, nullptr, nullptr},
    {"BackspaceB", "@@Backspace", "B", "@@Backspace"},
    {nullptr, nullptr, nullptr, nullptr},
    {"OpenBracketB", "(", "(", "@ACSelect-OpenBracket:Open Bracket"},
    {"CloseBracketB", ")", ")", "@ACSelect-CloseBracket:Close Bracket"},
    {"SevenB", "7", "7", nullptr},
    {"EightB", "8", "8", nullptr},
    {"NineB", "9", "9", nullptr},
    {"DivideB", "/", " / ", "@@Division"},
    {"FourB", "4", "4", nullptr},
    {"FiveB", "5", "5", nullptr},
    {"SixB", "6", "6", nullptr},
    {"MultiplyB", "*", " * ", "@ACSelect-Multiplication:Multiplication"},
    {"OneB", "1", "1", nullptr},
    {"TwoB", "2", "2", nullptr},
    {"ThreeB", "3", "3", nullptr},
    {"MinusB", "-", " - ", "@ACSelect-Substraction:Subtraction"},
    {"ZeroB", "0", "0", nullptr},
    {"PosNegB", "+/-", "P", nullptr},
    {"DecimalB", ".", ".", nullptr},
    {"PlusB", "+", " + ", "@ACSelect-Addition:Addition"},
};

// The field types of the Type menu, in its order.
const int kFieldTypes[4] = {GDB_FIELD_STRING, GDB_FIELD_INTEGER, GDB_FIELD_FLOAT, GDB_FIELD_DOUBLE};

// The named expressions of a vector layer, in its segment's metadata.
struct LayerStore : ACExpressionStore {
  GDBLayer_t* layer;
  TYRNMapLayer* mapLayer;
  LayerStore(GDBLayer_t* l, TYRNMapLayer* m) : layer(l), mapLayer(m) {}
  const char* Get(const char* key) override {
    // A layer without an open file reads as having no such entry. Errors of the metadata call are
    // kept from ending the program.
    FILE* fp = GDBLayer2fp(layer);
    return fp ? IMPWithoutFatal([&] { return GDBFetchMetaDataEntry(fp, 116, layer->nSegment, key); }) : nullptr;
  }
  void Set(const char* key, const char* value) override {
    if (FILE* fp = GDBLayer2fp(layer))
      IMPWithoutFatal([&] { return GDBSetMetaDataEntry(fp, 116, layer->nSegment, key, value); });
  }
  // Set hands each value to the metadata call at once and this store holds nothing back, so there
  // is nothing left to commit.
  void Commit() override {}
  // The layer's own flag must allow writing, and so must the map layer when there is one.
  bool Editable() override { return (layer->nFlags & GDB_LAYER_WRITABLE) && (!mapLayer || mapLayer->IsWritable()); }
};

// The named expressions of the raster calculator, in the metadata of its
// source file, whichever file that is at the moment.
struct SourceFileStore : ACExpressionStore {
  // The source file is asked of the calculator in each call and not kept here, so choosing another
  // source file moves the named expressions to that file without a new store.
  const ACSelect* calc;
  explicit SourceFileStore(const ACSelect* c) : calc(c) {}
  const char* Get(const char* key) override {
    TYRNFile* file = calc->GetSourceFile();
    return file ? file->GetMetaDataEntryRef(key) : nullptr;
  }
  void Set(const char* key, const char* value) override {
    if (TYRNFile* file = calc->GetSourceFile()) file->SetMetaDataEntry(key, value);
  }
  void Commit() override {
    if (TYRNFile* file = calc->GetSourceFile()) file->CommitMetaData();
  }
  bool Editable() override { return calc->GetSourceFile() && calc->GetSourceFile()->IsEditable(); }
};

// The one calculator opened by ColumnComputeCB, cleared in its destructor. Raster calculators are
// not tracked here, so several of them may be open at once.
ACDialog* gFieldCalculator = nullptr;

// A dialog closed inside one of its own handlers goes in a later round,
// announced by this event from one source that lives as long as the
// process; until then it still follows its window's destruction.
class ACCloseEvent : public XOMEvent {
 public:
  enum { Code = 2236 };
  explicit ACCloseEvent(XOMEvObject* source) : XOMEvent(source) {}
  const char* GetClassName() const override { return "ACCloseEvent"; }
  XOMEvent* Duplicate() const override { return new ACCloseEvent(*this); }
  int GetCode() const override { return Code; }
};

// It only serves as a source to hang callbacks on, apart from the dialogs' own elements, which go
// away with their dialogs.
class ACCloser : public XOMEvObject {
 public:
  const char* GetClassName() const override { return "ACCloser"; }
};

XOMEvObject* Closer() {
  static XOMEvObject* closer = new ACCloser;
  return closer;
}

// "ComputeResult", else "ComputeResult" and the first number that no field
// of the source has.
std::string NextFreeFieldName(const ACSelect* calc) {
  // The numbers begin at 0: when ComputeResult and ComputeResult0 both exist, the name is
  // "ComputeResult1". A negative type from FieldTypeOf means that no field has the name.
  std::string name = "ComputeResult";
  for (int n = 0; calc->FieldTypeOf(name) >= 0; ++n) name = "ComputeResult" + std::to_string(n);
  return name;
}

}  // namespace

// The flag is shared by the whole process, so it also tells of a run started from another dialog.
int ACDialog::Busy() { return gBusy; }

namespace {

// The raster and the field calculator remember their views apart from each other.
const char* ViewPreferenceKey(const ACSelect* calc) {
  return calc->GetKind() == ACSelect::kRaster ? "AC_Band_View_Preference" : "AC_View_Preference";
}

}  // namespace

// The dialog takes over the calculator and deletes it in its destructor. The order counts: Build
// makes the elements that FillLists and SwitchView reach without testing them, and the width is
// measured only after Popup. A field calculator must already have its layer and expression store,
// since the title and the lists are read from it here.
ACDialog::ACDialog(WUXParent* parent, ACSelect* calculator) : calc(calculator) {
  // The view chosen last, Basic when none was.
  const char* stored = WPrefFetch(ViewPreferenceKey(calc));
  // With nothing stored the view is Basic and that choice is written down. A stored text other
  // than "AC_View_Basic" gives Advanced.
  view = !stored || strcasecmp(stored, "AC_View_Basic") == 0 ? ACSelect::kBasic : ACSelect::kAdvanced;
  if (!stored) WPrefAdd(ViewPreferenceKey(calc), "AC_View_Basic");
  calc->SetView(this);
  if (calc->GetKind() == ACSelect::kRaster) {
    expressionStore = std::make_unique<SourceFileStore>(calc);
    calc->SetExpressionStore(expressionStore.get());
  }
  Build(parent);
  FillLists();
  SwitchView(view);
  calc->SetMode(ACSelect::kNone);
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
  // The areas were laid out for the Advanced view; the Basic view leaves
  // out the function column on the right. Each view's size is the least
  // it may be given.
  const int fullWidth = window->GetXSize();
  WUXElement* centerArea = Find("CenterA");
  const int functionColumn =
      centerArea && functionArea ? std::max(0, centerArea->GetXSize() - functionArea->GetXOff()) : 0;
  // With a full width of 900, a center area 880 wide and the function area beginning at 600, the
  // function column takes 280 and the Basic width is max(450, 620) = 620. The half width is a
  // floor for the case that the column takes up more than half of the window.
  viewWidth[ACSelect::kAdvanced] = fullWidth;
  viewWidth[ACSelect::kBasic] = std::max(fullWidth / 2, fullWidth - functionColumn);
  viewHeight[ACSelect::kAdvanced] = viewHeight[ACSelect::kBasic] = window->GetYSize();
  if (viewWidth[view] != fullWidth) window->Resize(viewWidth[view], viewHeight[view]);
  // Registered after the first resize, and at low priority so that the events of one drag can pile
  // up and be handled as one.
  window->AddCallback(WUXGeometryEvent::Code, EventCB, EvLow, nullptr, this);
  SetRunSensitive(false);
  SetStopSensitive(false);
}

ACDialog::~ACDialog() {
  if (gFieldCalculator == this) gFieldCalculator = nullptr;
  // Takes back a pending deferred close. Otherwise an ACCloseEvent still in the queue would call
  // back for this dialog after it is gone.
  Closer()->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  // The window's callbacks are removed before it is destroyed: its destroy event would otherwise
  // come back through Handle to Close and start a second deletion. The window is already null when
  // its destruction is what brought the dialog down.
  if (window) {
    window->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
    window->DestroyNow();
  }
  WPrefSet(ViewPreferenceKey(calc), view == ACSelect::kBasic ? "AC_View_Basic" : "AC_View_Advanced");
  // The calculator is told that it has no view before it is deleted, so nothing it does while
  // going can reach the half-destroyed dialog.
  calc->SetView(nullptr);
  delete calc;
}

// Creates the elements once, for both kinds of calculator; which ones exist depends on the kind.
// Handle recognizes many of them by the names given here, and Find looks them up by name, so
// changing a name here means changing it there too.
void ACDialog::Build(WUXParent* parent) {
  const bool raster = calc->GetKind() == ACSelect::kRaster;
  std::string title = NLSLookup(raster ? "@ACRasterCalculator:Raster Calculator" : "@ACFieldCompute:Compute");
  if (!raster) {
    // "Compute - file : layer" for a calculator on a layer.
    auto* field = dynamic_cast<ACFieldCompute*>(calc);
    const std::string file = field ? field->SourceFileName() : "";
    const std::string layer = field ? field->SourceLayerDescription() : "";
    if (!file.empty() || !layer.empty()) {
      const size_t slash = file.find_last_of("/\\");
      // Only the last part of the path goes into the title, giving for example "Compute -
      // roads.pix : " and then the layer's description.
      title += " - " + (slash == std::string::npos ? file : file.substr(slash + 1)) + " : " + layer;
    }
  }
  window = new WUXWindow(parent, "ACDialog", wuxTitle, title.c_str(), wuxResizable, 3, wuxEnd);
  // Every element reports to the same EventCB with the dialog as user data, at once and not
  // through the queue.
  auto listen = [this](XOMEvObject* e, int code) { e->AddCallback(code, EventCB, EvImmediate, nullptr, this); };
  listen(window, WUXCloseRequestEvent::Code);
  // The window goes with its parent: the dialog then goes too.
  listen(window, WObjectDestroyEvent::Code);

  // Menus.
  auto* expressionMenu =
      new WUXMenuItem(window, "ExpressionMI", wuxText, "@ACMenu-ExpressionMI:Expression", wuxMnemonic, 'F', wuxEnd);
  // An entry with a null text stands for a separator, and an accelerator of 0 means that the item
  // gets neither accelerator nor mnemonic.
  struct Item {
    const char* name;
    const char* text;
    int mnemonic;
    int accelerator;
  };
  const Item expressionItems[] = {
      {"NewExpressionMI", "@@New", 'N', 'N'},
      {"OpenExpressionMI", "@@Open...", 'O', 'O'},
      {"SaveExpressionMI", "@@Save", 'S', 'S'},
      {"SaveAsExpressionMI", "@SaveAsLLL:Save As...", 0, 0},
      {"SEPARATOR", nullptr, 0, 0},
      {"RunExpressionMI", "@@Run", 'R', 'R'},
      {"RunCloseExpressionMI", "@ACMenu-Expression-RunCloseMI:Run and Close", 'u', 'u'},
      {"CloseExpressionMI", "@CloseWindow:Close Window", 'W', 'W'},
  };
  for (const Item& i : expressionItems) {
    if (!i.text && raster) {
      // Export stands before the separator in the raster calculator.
      auto* exportItem = new WUXMenuItem(expressionMenu, "ExportExpressionMI", wuxText,
                                         "@ACMenu-Expression-ExportMI:Export to VORN", wuxEnd);
      listen(exportItem, WUXSelectEvent::Code);
    }
    if (!i.text) {
      new WUXMenuItem(expressionMenu, "SEPARATOR");
      continue;
    }
    WUXMenuItem* item = i.accelerator
                            ? new WUXMenuItem(expressionMenu, i.name, wuxText, i.text, wuxMnemonic, i.mnemonic,
                                              wuxAccelerator, i.accelerator, wuxAcceleratorModifiers, 4, wuxEnd)
                            : new WUXMenuItem(expressionMenu, i.name, wuxText, i.text, wuxEnd);
    listen(item, WUXSelectEvent::Code);
  }
  auto* editMenu = new WUXMenuItem(window, "EditMI", wuxText, "@@Edit", wuxMnemonic, 'E', wuxEnd);
  const Item editItems[] = {
      {"UndoMI", "@@Undo", 'U', 'Z'},   {"SEPARATOR", nullptr, 0, 0},
      {"CutMI", "@@Cut", 't', 'X'},     {"CopyMI", "@@Copy", 'C', 'C'},
      {"PasteMI", "@@Paste", 'P', 'V'}, {"DeleteMI", "@@Delete", 'D', 'D'},
      {"SEPARATOR", nullptr, 0, 0},     {"SelectAllMI", "@SelectAll:Select All", 'A', 'A'},
  };
  for (const Item& i : editItems) {
    if (!i.text) {
      new WUXMenuItem(editMenu, "SEPARATOR");
      continue;
    }
    listen(new WUXMenuItem(editMenu, i.name, wuxText, i.text, wuxMnemonic, i.mnemonic, wuxAccelerator, i.accelerator,
                           wuxAcceleratorModifiers, 4, wuxEnd),
           WUXSelectEvent::Code);
  }
  auto* viewMenu = new WUXMenuItem(window, "ViewMI", wuxText, "@@View", wuxMnemonic, 'V', wuxEnd);
  basicItem = new WUXCheckBox(viewMenu, "BasicCB", wuxText, "@ACMenu-View-BasicCB:Basic", wuxMnemonic, 'B', wuxEnd);
  advancedItem = new WUXCheckBox(viewMenu, "AdvancedCB", wuxText, "@@Advanced", wuxMnemonic, 'A', wuxEnd);
  listen(basicItem, WUXSelectEvent::Code);
  listen(advancedItem, WUXSelectEvent::Code);
  auto* helpMenu = new WUXMenuItem(window, "HelpMI", wuxText, "@@Help", wuxMnemonic, 'H', wuxEnd);
  listen(new WUXMenuItem(helpMenu, "HHelpMI", wuxText, "@@Help", wuxMnemonic, 'h', wuxEnd), WUXSelectEvent::Code);

  // The tool buttons.
  auto* buttons = new WUXArea(window, "ButtonsA", wuxEnd);
  const Item tools[] = {{"NewB", "@@New", 0, 0},
                        {"OpenB", "@@Open", 0, 0},
                        {"SaveB", "@@Save", 0, 0},
                        {"RunB", "@@Run", 0, 0},
                        {"StopB", "@@Stop", 0, 0}};
  // Matched to the tools by position, so both lists must keep the same order and length.
  const char* const hints[] = {"@ACSelect-NewEqu:New Expression", "@ACSelect-OpenEqu:Open Expression",
                               "@ACSelect-SaveEqu:Save Expression", "@ACSelect-RunExp:Run Expression",
                               "@ACSelect-StopCalc:Stop Calculation"};
  WUXResList toolRow;
  for (int t = 0; t < 5; ++t) {
    auto* b = new WUXButton(buttons, tools[t].name, wuxText, tools[t].text, wuxHintText, hints[t], wuxEnd);
    listen(b, WUXSelectEvent::Code);
    toolRow.AddPtr(wuxElement, b);
  }
  WUXArrangeGrid(WUXOHorizontal, 5, 0, 0, toolRow);

  auto* center = new WUXArea(window, "CenterA", wuxResizable, 3, wuxEnd);
  auto* expressionArea = new WUXArea(center, "ExpressionA", wuxResizable, 1, wuxEnd);
  auto* expressionLabel =
      new WUXLabel(expressionArea, "ExpressionL", wuxText, "@ACSelect-ExpressionColon:Expression:", wuxEnd);
  // Both expression elements are made at once: the one-line field serves the Basic view and the
  // text block the Advanced view. SwitchView shows one of them and hides the other.
  expressionField = new WUXTextField(expressionArea, "ExpressionTF", wuxWidthInChars, 50, wuxResizable, 1, wuxEnd);
  expressionBox = new WUXTextBlock(expressionArea, "ExpressionTB", wuxWidthInChars, 50, wuxHeightInChars, 5,
                                   wuxResizable, 3, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, expressionLabel, wuxElement, expressionField, wuxElement,
                 expressionBox, wuxEnd);
  listen(expressionField, WUXValueChangedEvent::Code);
  listen(expressionBox, WUXValueChangedEvent::Code);

  auto* inputArea = new WUXArea(center, "InputA", wuxText, "@@Input", wuxResizable, 3, wuxEnd);
  WUXResList inputColumn;
  // The source file box and the channel list belong to the raster calculator alone, and code used
  // by both kinds tests these pointers before it uses them.
  if (raster) {
    auto* fileLabel = new WUXLabel(inputArea, "SourceFile", wuxText, "@FileL:File:", wuxEnd);
    sourceFiles = new YXTFileComboBrowseUpSelector(inputArea, "SourceFileFCS", "*.*", wuxEnd);
    // Room for the browse button above the field.
    if (WUXButton* browse = sourceFiles->GetBrowseButton())
      sourceFiles->Resize(std::max(sourceFiles->GetXSize(), 2 * browse->GetXSize()),
                          sourceFiles->GetYSize() + browse->GetYSize() + 3);
    FillSourceFiles();
    // Listening begins after the first filling, so a change reported by the filling itself cannot
    // run SourceFileChanged while the dialog is half built.
    listen(sourceFiles, WUXValueChangedEvent::Code);
    inputColumn.AddPtr(wuxElement, fileLabel);
    inputColumn.AddPtr(wuxElement, sourceFiles);
    auto* layersLabel =
        new WUXLabel(inputArea, "Layers", wuxText, "@ACSelect-ChannelsBitmaps:Channels and Bitmaps:", wuxEnd);
    layerList = new WUXList(inputArea, "LayersL", wuxHintText,
                            "@ACSelect-ChannelsBitmapsHint:Channels and Bitmaps from source file", wuxEnd);
    listen(layerList, WUXDoubleButtonPressEvent::Code);
    // The two events mean different things in Handle: choosing a row loads its attribute table, a
    // double press inserts the channel into the expression.
    listen(layerList, WUXSelectEvent::Code);
    inputColumn.AddPtr(wuxElement, layersLabel);
    inputColumn.AddPtr(wuxElement, layerList);
  }
  fieldLabel = new WUXLabel(inputArea, "FieldNames", wuxText, "@AttributesL:Attributes:", wuxEnd);
  fieldList = new WUXList(inputArea, "FieldNamesL", wuxHintText, "@ACSelect-FieldNames:Field Names from source layer",
                          wuxWidthInChars, 24, wuxHeightInChars, 6, wuxEnd);
  listen(fieldList, WUXDoubleButtonPressEvent::Code);
  inputColumn.AddPtr(wuxElement, fieldLabel);
  inputColumn.AddPtr(wuxElement, fieldList);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, inputColumn);

  auto* keypad = new WUXArea(center, "ButtonA", wuxEnd);
  WUXResList keys;
  for (const Key& k : kKeys) {
    WUXElement* cell = nullptr;
    if (!k.name) {
      // A blank cell still needs an element, since the grid places keys purely by their order,
      // four to a row.
      cell = new WUXLabel(keypad, "OutputDummy", wuxText, "", wuxEnd);
    } else {
      auto* key = k.hint ? new WUXButton(keypad, k.name, wuxText, k.text, wuxHintText, k.hint, wuxEnd)
                         : new WUXButton(keypad, k.name, wuxText, k.text, wuxEnd);
      listen(key, WUXSelectEvent::Code);
      // Kept because SwitchView hides this key in the Basic view, whose field has just one line.
      if (std::strcmp(k.name, "NewLineB") == 0) newLineKey = key;
      cell = key;
    }
    keys.AddPtr(wuxElement, cell);
  }
  WUXArrangeGrid(WUXOHorizontal, 4, 1, 1, keys);

  functionArea = new WUXArea(center, "FunctionArea", wuxResizable, 3, wuxEnd);
  auto* categoriesLabel =
      new WUXLabel(functionArea, "Categories", wuxText, "@ACSelect-CategoriesColon:Categories:", wuxEnd);
  WUXElement* categories = nullptr;
  // The raster calculator offers its categories in an option menu, the field calculator in a list.
  // Just one of the two pointers is set here, and FillLists and Handle work with whichever exists.
  if (raster) {
    categoryMenu = new WUXOptionMenu(functionArea, "CategoriesOM", wuxTokenString, "@@Relational", wuxHintText,
                                     "@ACSelect-CatFunc:Categories of Functions", wuxEnd);
    categories = categoryMenu;
  } else {
    categoryList = new WUXList(functionArea, "CategoriesL", wuxWidthInChars, 20, wuxHeightInChars, 6, wuxEnd);
    categories = categoryList;
  }
  listen(categories, WUXSelectEvent::Code);
  auto* functionsLabel =
      new WUXLabel(functionArea, "Functions", wuxText, "@ACSelect-FunctionsColon:Functions:", wuxEnd);
  functionList = new WUXList(functionArea, "FunctionsL", wuxWidthInChars, 20, wuxHeightInChars, 6, wuxEnd);
  listen(functionList, WUXDoubleButtonPressEvent::Code);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, categoriesLabel, wuxElement, categories, wuxElement,
                 functionsLabel, wuxElement, functionList, wuxEnd);

  auto* outputArea = new WUXArea(center, "OutputA", wuxText, "@ACSelect-OutputParameters:Output Parameters", wuxEnd);
  auto* outputFields = new WUXArea(outputArea, "OutputTFA", wuxEnd);
  singleValue = new WUXCheckBox(outputFields, "SingleValueCB", wuxText, "@SingleValue:Single Value", wuxEnd);
  listen(singleValue, WUXSelectEvent::Code);
  // Fills the cell beside the check box, so that the two-column grid starts its next row with the
  // mask area or the name label.
  auto* blank = new WUXLabel(outputFields, "OutputDummy", wuxText, "", wuxEnd);
  WUXResList outputGrid;
  outputGrid.AddPtr(wuxElement, singleValue);
  outputGrid.AddPtr(wuxElement, blank);
  if (raster) {
    auto* maskArea = new WUXArea(outputFields, "MaskA", wuxEnd);
    auto* maskLabel = new WUXLabel(maskArea, "Mask", wuxText, "@MaskL:Mask:", wuxEnd);
    maskMenu = new WUXOptionMenu(maskArea, "MaskOM", wuxTokenString, "@@None", wuxEnd);
    auto* typeLabel = new WUXLabel(maskArea, "Type", wuxText, "@TypeL:Type:", wuxEnd);
    // The order of these entries is relied on elsewhere: OutputLayer uses the row as an index into
    // kChannelTypes and takes row 4 for a bitmap, and OutputLayerChanged selects rows by the same
    // numbers.
    typeMenu = new WUXOptionMenu(maskArea, "TypeOM", wuxTokenString,
                                 "@BandType8U:8 bit unsigned channel|@BandType16U:16 bit unsigned chanel|"
                                 "@BandType16S:16 bit signed channel|@BandType32R:32 bit real channel|@@Bitmap",
                                 wuxEnd);
    WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, maskLabel, wuxElement, maskMenu, wuxElement, typeLabel,
                   wuxElement, typeMenu, wuxEnd);
    outputGrid.AddPtr(wuxElement, maskArea);
    outputGrid.AddPtr(wuxElement, new WUXLabel(outputFields, "OutputDummy", wuxText, "", wuxEnd));
    // The output: a channel or bitmap of a file, or a new temporary one.
    char* fileMask = GDBMultiListFileMask(kOutputKinds, 2, 1, 1, nullptr, 0);
    outputChooser = new LayerChooser(outputFields, "OutputSLS", kOutputKinds, 2, 1,
                                     WUXResList(wuxKeyFromList, wuxFileMask, fileMask ? fileMask : "*.*", wuxEnd));
    std::free(fileMask);
    listen(outputChooser, WUXValueChangedEvent::Code);
    outputGrid.AddPtr(wuxElement, outputChooser);
  } else {
    auto* nameLabel = new WUXLabel(outputFields, "Name", wuxText, "@ACSelect-FieldName:Field Name:", wuxEnd);
    nameBox = new YXTComboBox(outputFields, "NameC", YXTResEditable, 1, wuxWidthInChars, 20, wuxEnd);
    listen(nameBox, WUXValueChangedEvent::Code);
    auto* descLabel = new WUXLabel(outputFields, "Desc", wuxText, "@ACSelect-FieldDesc:Field Description:", wuxEnd);
    descriptionBox = new WUXTextField(outputFields, "DescTF", wuxWidthInChars, 20, wuxEnd);
    auto* typeLabel = new WUXLabel(outputFields, "Type", wuxText, "@ACSelect-FieldType:Field Type:", wuxEnd);
    // The rows follow kFieldTypes, which TakeOutputSettings indexes with the selection.
    typeMenu = new WUXOptionMenu(outputFields, "TypeOM", wuxTokenString, "@@Text|@@Integer|@@Float|@@Double", wuxEnd);
    for (WUXElement* e : {static_cast<WUXElement*>(nameLabel), static_cast<WUXElement*>(nameBox),
                          static_cast<WUXElement*>(descLabel), static_cast<WUXElement*>(descriptionBox),
                          static_cast<WUXElement*>(typeLabel), static_cast<WUXElement*>(typeMenu)})
      outputGrid.AddPtr(wuxElement, e);
  }
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, outputGrid);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, outputFields, wuxEnd);

  // Three columns: the expression on top, the sources, the keypad and the
  // functions side by side below it, the output under the sources.
  WUXResList centerGrid;
  // In three columns the two empty labels fill the first row beside the expression. The second row
  // then holds input, keypad and functions, and the output begins the third.
  for (WUXElement* e : {static_cast<WUXElement*>(expressionArea),
                        static_cast<WUXElement*>(new WUXLabel(center, "OutputDummy", wuxText, "", wuxEnd)),
                        static_cast<WUXElement*>(new WUXLabel(center, "OutputDummy", wuxText, "", wuxEnd)),
                        static_cast<WUXElement*>(inputArea), static_cast<WUXElement*>(keypad),
                        static_cast<WUXElement*>(functionArea), static_cast<WUXElement*>(outputArea)})
    centerGrid.AddPtr(wuxElement, e);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, centerGrid);
  messageBar = new YXTMessageBar(window, "ACMessageBar", wuxEnd);
  messageBar->HasAbortButton(0);
  messageBar->HasProgressMonitor(0);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, buttons, wuxElement, center, wuxElement, messageBar, wuxEnd);
}

// Walks the element tree with a stack of its own and returns the first element of that name, or
// null. Some names occur more than once, such as "SEPARATOR" and "OutputDummy", so only a name
// used once gives a definite element.
WUXElement* ACDialog::Find(const char* name) const {
  std::vector<WUXParent*> stack{window};
  while (!stack.empty()) {
    WUXParent* p = stack.back();
    stack.pop_back();
    const WUXArray& children = p->GetChildren();
    for (int i = 0; i < children.GetCount(); ++i) {
      auto* e = static_cast<WUXElement*>(children[i]);
      if (e->GetName() && std::strcmp(e->GetName(), name) == 0) return e;
      if (auto* child = dynamic_cast<WUXParent*>(e)) stack.push_back(child);
    }
  }
  return nullptr;
}

void ACDialog::FillSourceFiles() {
  if (!sourceFiles) return;
  int current = -1;
  const std::vector<std::string> files = calc->GetFilesAndSelection(&current);
  // The rows point into the strings of files, so that vector must live until SetList has been
  // called. The null pointer added at the end marks the end of the list. The other lists of this
  // dialog are filled in the same way.
  std::vector<const char*> rows;
  for (const std::string& f : files) rows.push_back(f.c_str());
  rows.push_back(nullptr);
  sourceFiles->SetList(0, wuxStringList, const_cast<char**>(rows.data()), wuxEnd);
  // A source file that is not among the listed ones is shown as plain text instead of a selected
  // row.
  if (current >= 0)
    sourceFiles->SetSelection(current, 0, 0);
  else if (!calc->SourceFileName().empty())
    sourceFiles->SetText(calc->SourceFileName().c_str(), 0);
}

void ACDialog::SourceFileChanged() {
  std::string name = sourceFiles && sourceFiles->GetText() ? sourceFiles->GetText() : "";
  // The text may hold more than one line; only what stands before the first line break is taken as
  // the file name.
  name = name.substr(0, name.find('\n'));
  TYRNProject* project = TYRNGetCurrentProject();
  FMFileManager* files = project ? project->GetFileManager() : nullptr;
  if (name.empty() || !files) return;
  int id = -1;
  {
    IMPFatalScope nonFatal;
    // A file that cannot be opened leaves the former source in place, since the calculator is
    // changed only once there is a file to give it.
    id = files->OpenFileRelative(name.c_str(), "r+");
  }
  TYRNFile* file = id >= 0 ? files->GetTYRNFile(id) : nullptr;
  if (!file) return;
  calc->SetSource(file, 1);
  // A new source starts with its first channel as the source layer. It has to be set before
  // FillLists, which reads the field list from it.
  calc->SetSourceLayer(file->GetLayerRef(GDB_LAYERTYPE_IMAGE, 1));
  FillLists();
}

void ACDialog::FillFieldList() {
  calc->SetFieldNames();
  std::vector<const char*> entries;
  for (const std::string& e : calc->FieldEntries()) entries.push_back(e.c_str());
  entries.push_back(nullptr);
  fieldList->SetList(0, wuxStringList, const_cast<char**>(entries.data()), wuxEnd);
  // The closing null counts as an entry, so a size above 1 means that there is at least one field
  // to select.
  if (entries.size() > 1) fieldList->SetSelection(0, 0, 0);
}

void ACDialog::ChannelChosen() {
  // The entry's leading number names a channel, or a bitmap when it says
  // so; its attribute table fills the field list.
  const char* entry = layerList ? layerList->GetText() : nullptr;
  TYRNFile* file = calc->GetSourceFile();
  // The entry's number comes from its leading digits. No selection, or a text without a number,
  // gives 0 and changes nothing.
  const int number = entry ? std::atoi(entry) : 0;
  if (!file || number < 1) return;
  const bool bitmap = std::strstr(entry, "BIT") != nullptr;
  // The layer is set before FillFieldList, which shows the attributes of whatever source layer the
  // calculator has at that moment.
  calc->SetSourceLayer(file->GetLayerRef(bitmap ? kBitmapSegment : GDB_LAYERTYPE_IMAGE, number));
  calc->SelectChannel(layerList->GetSelection());
  FillFieldList();
}

// Refills what depends on the source: channels and masks, fields, categories with their functions,
// and the output names. It is called when the dialog opens and again after a change of source
// file, so the selections fall back to their first or default rows.
void ACDialog::FillLists() {
  if (layerList) {
    std::vector<std::string> channels = calc->ChannelEntriesOfSource();
    calc->SetChannelEntries(channels);
    std::vector<const char*> rows;
    for (const std::string& c : channels) rows.push_back(c.c_str());
    rows.push_back(nullptr);
    layerList->SetList(0, wuxStringList, const_cast<char**>(rows.data()), wuxEnd);
    if (rows.size() > 1) {
      layerList->SetSelection(0, 0, 0);
      calc->SelectChannel(0);
    }
    // The mask menu: None and the bitmaps.
    std::vector<std::string> masks{NLSLookup("@@None")};
    // The mask keeps the whole channel entry as its text, because TakeOutputSettings later reads
    // the bitmap's number from its beginning.
    for (const std::string& c : channels)
      if (c.find("[BIT]") != std::string::npos) masks.push_back(c);
    std::vector<const char*> maskRows;
    for (const std::string& m : masks) maskRows.push_back(m.c_str());
    maskRows.push_back(nullptr);
    if (maskMenu) {
      maskMenu->SetList(0, wuxStringList, const_cast<char**>(maskRows.data()), wuxEnd);
      maskMenu->SetSelection(0, 0, 0);
    }
  }
  FillFieldList();
  std::vector<std::string> categories = calc->Categories();
  std::vector<const char*> names;
  for (const std::string& c : categories) names.push_back(c.c_str());
  names.push_back(nullptr);
  // The Relational category is the one shown first.
  const int relational = static_cast<int>(std::find(categories.begin(), categories.end(), NLSLookup("@@Relational")) -
                                          categories.begin()) %
                         static_cast<int>(std::max<size_t>(categories.size(), 1));
  if (categoryList) {
    categoryList->SetList(0, wuxStringList, const_cast<char**>(names.data()), wuxEnd);
    categoryList->SetSelection(relational, 0, 0);
  }
  if (categoryMenu) {
    categoryMenu->SetList(0, wuxStringList, const_cast<char**>(names.data()), wuxEnd);
    categoryMenu->SetSelection(relational, 0, 0);
  }
  // The function list must belong to the category shown, since a function is later chosen by
  // category and row number.
  std::vector<std::string> functions = calc->FillFunctionList(categories[relational]);
  std::vector<const char*> rows;
  for (const std::string& f : functions) rows.push_back(f.c_str());
  rows.push_back(nullptr);
  functionList->SetList(0, wuxStringList, const_cast<char**>(rows.data()), wuxEnd);
  if (nameBox) {
    // New Field and the fields the calculator may write; the next free
    // name stands ready as the output.
    std::vector<std::string> names{NLSLookup("@NewField:New Field")};
    if (auto* field = dynamic_cast<ACFieldCompute*>(calc))
      if (GDBLayer_t* gdb = field->AttributeLayer())
        for (int i = 0; i < GDBGetNumFields(gdb); ++i) {
          const int type = GDBGetFieldType(gdb, i);
          const char* name = GDBGetFieldName(gdb, i);
          const GDBDefn* defn = GDBGetFieldDefn(gdb, i);
          // Offers only the four plain field types and leaves out system, joined and read-only
          // fields. OutputNameChanged refuses the last three again, because the box can also be
          // typed into.
          if (type < 1 || type > 4 || !name || GDBIsSysField(name, gdb, i) || GDBIsJoinedField(gdb, i) ||
              (defn && defn->bReadOnly))
            continue;
          names.push_back(name);
        }
    std::vector<const char*> rows;
    for (const std::string& n : names) rows.push_back(n.c_str());
    rows.push_back(nullptr);
    nameBox->SetList(0, wuxStringList, const_cast<char**>(rows.data()), wuxEnd);
    nameBox->SetText(NextFreeFieldName(calc).c_str(), 0);
  }
}

// Moves the expression from one view's element to the other and shows what the new view has. It
// leaves the window's size alone; the constructor and Handle see to that.
void ACDialog::SwitchView(int newView) {
  view = newView;
  const bool advanced = view == ACSelect::kAdvanced;
  basicItem->SetPressed(!advanced, 0);
  advancedItem->SetPressed(advanced, 0);
  // The item of the current view is made insensitive, so it cannot be chosen again and unchecked,
  // which would leave neither view marked.
  basicItem->SetSensitive(advanced);
  advancedItem->SetSensitive(!advanced);
  // The text is asked of the calculator and not of the dialog's own ExpressionText, because view
  // already names the new element, which may still hold an older text.
  const std::string text = calc->ExpressionText();
  expressionField->SetVisible(!advanced);
  expressionBox->SetVisible(advanced);
  newLineKey->SetVisible(advanced);
  functionArea->SetVisible(advanced);
  if (calc->GetKind() == ACSelect::kRaster) {
    fieldLabel->SetVisible(advanced);
    fieldList->SetVisible(advanced);
    for (const char* name : {"Mask", "MaskOM"})
      if (WUXElement* e = Find(name)) e->SetVisible(advanced);
  }
  SetExpressionText(text);
  if (text.empty()) calc->ClearExpression();
}

// ------------------------------------------------------------------- view

std::string ACDialog::ExpressionText() {
  if (view == ACSelect::kAdvanced) {
    const char* t = expressionBox->GetText();
    return t ? t : "";
  }
  const char* t = expressionField->GetText();
  return t ? t : "";
}

void ACDialog::SetExpressionText(const std::string& text) {
  if (view == ACSelect::kAdvanced)
    expressionBox->SetText(text.c_str(), 0);
  else
    expressionField->SetText(text.c_str(), 0);
}

// A false result tells the calculator to go by its own caret. That happens in the Basic view,
// before the text block is realized, and when the block reports a negative position.
bool ACDialog::GetCaret(int* line, int* column) {
  // The one-line field has no lines of its own: the caret stays the
  // model's.
  if (view != ACSelect::kAdvanced || !expressionBox->IsRealized()) return false;
  expressionBox->GetCaretPos(column, line);
  return *line >= 0 && *column >= 0;
}

void ACDialog::SetCaret(int line, int column) {
  if (view == ACSelect::kAdvanced)
    expressionBox->SetCaretPos(column, line);
  else
    expressionField->SetCaretPos(column, 0);
}

void ACDialog::SetStatus(const std::string& text) {
  // The text is remembered even when there is no message bar to show it.
  statusText = text;
  if (messageBar) messageBar->SetText(text.c_str(), 0);
}

void ACDialog::SetRunSensitive(bool on) {
  for (const char* name : {"RunB", "RunExpressionMI", "RunCloseExpressionMI"})
    if (WUXElement* e = Find(name)) e->SetSensitive(on);
}

void ACDialog::SetSaveSensitive(bool on) {
  for (const char* name : {"SaveB", "SaveExpressionMI"})
    if (WUXElement* e = Find(name)) e->SetSensitive(on);
}

void ACDialog::SetStopSensitive(bool on) {
  if (WUXElement* e = Find("StopB")) e->SetSensitive(on);
}

void ACDialog::SetSingleValueSensitive(bool on) {
  if (singleValue) singleValue->SetSensitive(on);
}

// A pressed box that is not visible does not count.
bool ACDialog::SingleValuePressed() { return singleValue && singleValue->IsVisible() && singleValue->GetPressed(); }

void ACDialog::Warn(const std::string& text) {
  if (WUXDisplay* d = window ? window->GetDisplay() : nullptr) d->PopupDialog(3, "@@Warning", text.c_str(), "@@OK", 1);
}

int ACDialog::Ask(const std::string& title, const std::string& text, const std::string& buttons) {
  WUXDisplay* d = window ? window->GetDisplay() : nullptr;
  // Without a window or display nothing can be asked, and the answer is then 1.
  return d ? d->PopupDialog(2, title.c_str(), text.c_str(), buttons.c_str(), 1) : 1;
}

void ACDialog::Inform(const std::string& title, const std::string& text) {
  if (WUXDisplay* d = window ? window->GetDisplay() : nullptr)
    d->PopupDialog(4, title.c_str(), text.c_str(), "@@OK", 1);
}

void ACDialog::Beep() {
  if (WUXDisplay* d = window ? window->GetDisplay() : nullptr) d->Beep(90);
}

void ACDialog::ShowProgressMonitor(bool on) {
  if (!messageBar) return;
  messageBar->HasProgressMonitor(on ? 1 : 0);
  // The monitor is reset when it is shown, so a new run does not begin with the last run's
  // progress.
  if (on) messageBar->ResetMonitor();
}

void ACDialog::SetProgress(double fraction) {
  if (messageBar) messageBar->UpdateMonitor(fraction);
}

// --------------------------------------------------------------- commands

bool ACDialog::TakeOutputSettings() {
  // Hands the output choices to the calculator just before a run. A false result keeps Run from
  // computing. For a raster, the other file's georeferencing is checked before OutputLayer is
  // called, because that call may already create a channel or bitmap, and a refused run should
  // leave nothing behind.
  if (auto* raster = dynamic_cast<ACBandCompute*>(calc)) {
    // The mask counts in the Advanced view only.
    const char* mask = maskMenu && view == ACSelect::kAdvanced ? maskMenu->GetText() : nullptr;
    const bool masked = mask && std::strcmp(mask, NLSLookup("@@None")) != 0;
    const bool single = SingleValuePressed();
    TYRNFile* source = calc->GetSourceFile();
    ProjInfo_t sourceGeoref{};
    const bool placed = source && source->GetGeorefRef(&sourceGeoref);
    // Another existing file takes the result only where it lies in the
    // source's georeferencing.
    // The file of the chosen layer, else the one the chooser names.
    TYRNLayer* chosen = outputChooser ? outputChooser->GetLayer() : nullptr;
    // The chooser's file name is taken only for output type 1. A displayed result has no named
    // file to compare with.
    const char* named = chosen                                                 ? chosen->GetFilename()
                        : outputChooser && outputChooser->GetOutputType() == 1 ? outputChooser->GetFileName()
                                                                               : nullptr;
    if (!single && placed && named && *named && strcasecmp(named, calc->SourceFileName().c_str()) != 0 &&
        DKCheck(named)) {
      // Through the project's handle when the file is open there: what it
      // holds may not be on disk yet.
      TYRNProject* project = TYRNGetCurrentProject();
      FMFileManager* files = project ? project->GetFileManager() : nullptr;
      FMGDBFile* entry = files ? files->FindByName(named) : nullptr;
      ProjInfo_t other{};
      int read = 0;
      {
        IMPFatalScope nonFatal;
        if (FILE* open = entry ? entry->GetGDBFile() : nullptr) {
          read = GDBProjectionIO(open, 0, &other);
        } else if (FILE* fp = GDBOpen(named, "r")) {
          read = GDBProjectionIO(fp, 0, &other);
          GDBClose(fp);
        }
      }
      // A file whose georeferencing cannot be read is not refused here; only one that was read and
      // does not fit is.
      if (read && !ProjCompatible(&sourceGeoref, &other)) return false;
    }
    std::string file, target;
    bool bitmap = false;
    // The layer is kept for ShowComputedLayer, which runs after the calculation. A single value
    // has no output layer, so none is created for it.
    runOutput = single ? nullptr : OutputLayer();
    if (TYRNLayer* layer = runOutput) {
      bitmap = layer->GetType() == kBitmapSegment;
      target = std::to_string(layer->GetIndex());
      file = layer->GetFilename() ? layer->GetFilename() : "";
      // A new output file takes the source's georeferencing.
      TYRNFile* output = layer->GetTYRNFile();
      ProjInfo_t outputGeoref{};
      if (placed && output && output != source &&
          (!output->GetGeorefRef(&outputGeoref) || !ProjCompatible(&sourceGeoref, &outputGeoref)))
        output->SetGeoref(&sourceGeoref);
    }
    // The mask's number is read from the front of its menu text: an entry beginning with "5 [BIT]"
    // becomes "5". An empty text means no mask.
    raster->SetOutputTarget(file, target, bitmap, masked ? std::to_string(std::atoi(mask)) : "");
    return true;
  }
  auto* field = dynamic_cast<ACFieldCompute*>(calc);
  if (!field || !nameBox) return true;
  const int type = typeMenu ? typeMenu->GetSelection() : 0;
  const char* description = descriptionBox ? descriptionBox->GetText() : nullptr;
  // A selection outside the four rows falls back to the first type, text.
  field->SetOutput(nameBox->GetText() ? nameBox->GetText() : "", description ? description : "",
                   kFieldTypes[type >= 0 && type < 4 ? type : 0]);
  return true;
}

// Returns the layer that takes the result, creating it when the chooser has none yet; null when it
// cannot be made. A call can therefore change a file, which is why it is made for a run and not
// while the user is still choosing.
TYRNLayer* ACDialog::OutputLayer() {
  if (!outputChooser) return nullptr;
  if (TYRNLayer* chosen = outputChooser->GetLayer()) return chosen;
  // A new channel of the chosen type, or a new bitmap, as large as the
  // source file.
  const int type = typeMenu ? typeMenu->GetSelection() : 0;
  if (type < 0 || type > 4) return nullptr;
  int pixels = 512, lines = 512, channels = 0;
  if (TYRNFile* source = calc->GetSourceFile())
    if (FILE* fp = source->GetFilePointer()) {
      IMPFatalScope nonFatal;
      // The size stays 512 by 512 when there is no source file or its size cannot be read.
      if (!GDBSizeInfo(fp, &pixels, &lines, &channels) || pixels < 1 || lines < 1) pixels = lines = 512;
    }
  if (type < 4) {
    // The menu row is turned into the channel's type code: row 1, 16 bit unsigned, gives
    // kChannelTypes[1], which is 3.
    if (!outputChooser->CreateOutputLayer(1, pixels, lines, kChannelTypes[type], 0)) return nullptr;
    return outputChooser->GetLayer();
  }
  // The bitmap goes into the named file, or for a displayed result into
  // a temporary raster file of the source's size: a bitmap of another size
  // would not cover the source's pixels.
  TYRNFile* file = nullptr;
  if (outputChooser->GetOutputType() == 0) {
    // A channel is created here merely to get a temporary file of the right size; the bitmap
    // segment is then added to that same file.
    if (!outputChooser->CreateOutputLayer(1, pixels, lines, 1, 0)) return nullptr;
    TYRNLayer* made = outputChooser->GetLayer();
    file = made ? made->GetTYRNFile() : nullptr;
  } else {
    TYRNProject* project = TYRNGetCurrentProject();
    FMFileManager* files = project ? project->GetFileManager() : nullptr;
    const char* name = outputChooser->GetFileName();
    // A named file must already be known to the file manager. If it is not, no bitmap is made and
    // the method returns null.
    FMGDBFile* entry = files && name && *name ? files->FindByName(name) : nullptr;
    file = entry ? entry->GetTYRNFile() : nullptr;
  }
  FILE* fp = file ? file->GetFilePointer() : nullptr;
  if (!fp) return nullptr;
  int segment = -1;
  {
    IMPFatalScope nonFatal;
    segment = GDBSegCreate(fp, "Bitmap", "Temporary Bitmap Segment", kBitmapSegment);
  }
  // Only a positive segment number counts as created, so a failed creation gives null and not a
  // layer on a segment that does not exist.
  return segment > 0 ? file->GetLayerRef(kBitmapSegment, segment) : nullptr;
}

// Keeps the Type menu in step with the chooser: fixed to the type of an existing layer, switched
// off when the chooser reports that the file cannot be used, and free to choose for a new layer.
void ACDialog::OutputLayerChanged() {
  if (!outputChooser || !typeMenu) return;
  if (TYRNLayer* layer = outputChooser->GetLayer()) {
    // An existing layer keeps its type.
    if (layer->GetType() == kBitmapSegment) {
      typeMenu->SetSelection(4, 0, 0);
    } else {
      const char* shortType = layer->GetShortTypeDescription();
      // The texts are compared whole, so the blank in front of "8U" is needed. Their order is that
      // of the Type menu's rows.
      static const char* const kShortTypes[] = {" 8U", "16U", "16S", "32R"};
      for (int i = 0; i < 4; ++i)
        if (shortType && std::strcmp(shortType, kShortTypes[i]) == 0) typeMenu->SetSelection(i, 0, 0);
    }
    typeMenu->SetSensitive(0);
    return;
  }
  const char* status = outputChooser->GetLayerBox() ? outputChooser->GetLayerBox()->GetText() : nullptr;
  // The chooser's refusals are recognized by their text, which is why the messages are translated
  // before they are compared.
  for (const char* refusal : {"@LyrSelUnableWriteToFile:Unable to write to specified file",
                              "@LyrSelUnableCreateLayer:Unable to create a Layer for specified file",
                              "@LyrSelFileNoExist:File does not exist"})
    if (status && std::strcmp(status, NLSLookup(refusal)) == 0) {
      typeMenu->SetSensitive(0);
      return;
    }
  typeMenu->SetSelection(0, 0, 0);
  typeMenu->SetSensitive(1);
}

// Checks the name whenever the box changes. A free name lets the user set description and type;
// the name of an existing field shows that field's own and locks both; a name that may not be
// written is reported and cleared. Clearing leaves an empty text, which the method ignores.
void ACDialog::OutputNameChanged() {
  if (!nameBox) return;
  auto* field = dynamic_cast<ACFieldCompute*>(calc);
  const std::string name = nameBox->GetText() ? nameBox->GetText() : "";
  // "New Field" is a command in the list and not a name, so it is replaced at once by the next
  // free name.
  if (name == NLSLookup("@NewField:New Field")) {
    nameBox->SetText(NextFreeFieldName(calc).c_str(), 0);
    return;
  }
  if (name.empty()) return;
  const int type = calc->FieldTypeOf(name);
  if (type < 0) {
    if (GDBIsSysField(name.c_str(), nullptr, -1)) {
      Warn(name + " " + NLSLookup("@IsSystemField:is a system field"));
      nameBox->SetText("", 0);
      return;
    }
    descriptionBox->SetText("", 0);
    descriptionBox->SetSensitive(1);
    typeMenu->SetSelection(0, 0, 0);
    typeMenu->SetSensitive(1);
    return;
  }
  // An existing field must be one the calculator may write.
  GDBLayer_t* gdb = field ? field->AttributeLayer() : nullptr;
  const int index = gdb ? GDBGetFieldIndex(gdb, name.c_str()) : -1;
  const GDBDefn* defn = index >= 0 ? GDBGetFieldDefn(gdb, index) : nullptr;
  const char* refusal = GDBIsJoinedField(gdb, index)              ? "@IsJoinedField:is a joined field"
                        : GDBIsSysField(name.c_str(), gdb, index) ? "@IsSystemField:is a system field"
                        : defn && defn->bReadOnly                 ? "@IsReadOnlyField:is a read-only field"
                                                                  : nullptr;
  if (refusal) {
    Warn(name + " " + NLSLookup(refusal));
    nameBox->SetText("", 0);
    return;
  }
  const char* description = gdb ? GDBGetFieldDesc(gdb, index) : nullptr;
  // A field without a description shows its name instead.
  descriptionBox->SetText(description && *description ? description : name.c_str(), 0);
  for (int i = 0; i < 4; ++i)
    if (kFieldTypes[i] == type) typeMenu->SetSelection(i, 0, 0);
  typeMenu->SetSensitive(0);
  descriptionBox->SetSensitive(0);
}

void ACDialog::ShowLoadPrompt() {
  const std::vector<std::string> names = calc->OpenExpressionNames();
  if (names.empty()) return;
  auto listen = [this](XOMEvObject* e, int code) { e->AddCallback(code, EventCB, EvImmediate, nullptr, this); };
  // The prompt is built at its first use and afterwards only hidden and shown, while its list is
  // filled anew each time, so expressions saved in between appear in it.
  if (!loadPrompt) {
    loadPrompt = new WUXWindow(window, "Expression Name Prompt", wuxTitle, "Expression Name", wuxEnd);
    auto* label = new WUXLabel(loadPrompt, "Description", wuxText, "Load Expression:", wuxEnd);
    loadList = new WUXList(loadPrompt, "InputL", wuxWidthInChars, 24, wuxHeightInChars, 6, wuxEnd);
    auto* accept = new WUXButton(loadPrompt, "AcceptB", wuxText, "@@Accept", wuxEnd);
    auto* cancel = new WUXButton(loadPrompt, "CancelB", wuxText, "@@Cancel", wuxEnd);
    WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, label, wuxElement, loadList, wuxEnd);
    WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, accept, wuxElement, cancel, wuxEnd);
    listen(loadList, WUXDoubleButtonPressEvent::Code);
    listen(accept, WUXSelectEvent::Code);
    listen(cancel, WUXSelectEvent::Code);
    listen(loadPrompt, WUXCloseRequestEvent::Code);
  }
  std::vector<const char*> rows;
  for (const std::string& n : names) rows.push_back(n.c_str());
  rows.push_back(nullptr);
  loadList->SetList(0, wuxStringList, const_cast<char**>(rows.data()), wuxEnd);
  loadList->SetSelection(0, 0, 0);
  loadPrompt->Popup(0, static_cast<const WUXArray*>(nullptr));
}

void ACDialog::ShowNamePrompt() {
  if (calc->Lines().empty()) {
    Beep();
    return;
  }
  auto listen = [this](XOMEvObject* e, int code) { e->AddCallback(code, EventCB, EvImmediate, nullptr, this); };
  if (!namePrompt) {
    namePrompt =
        new WUXWindow(window, "New Expression Name Prompt", wuxTitle, "@NewExpressionName:New Expression Name", wuxEnd);
    auto* label =
        new WUXLabel(namePrompt, "DescriptionL", wuxText, "@NewExpressionName_Colon:New Expression Name:", wuxEnd);
    nameField = new WUXTextField(namePrompt, "InputTF", wuxWidthInChars, 24, wuxEnd);
    auto* accept = new WUXButton(namePrompt, "AcceptB", wuxText, "@@Accept", wuxEnd);
    auto* cancel = new WUXButton(namePrompt, "CancelB", wuxText, "@@Cancel", wuxEnd);
    WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, label, wuxElement, nameField, wuxElement, accept, wuxElement,
                   cancel, wuxEnd);
    listen(nameField, WUXSelectEvent::Code);
    listen(accept, WUXSelectEvent::Code);
    listen(cancel, WUXSelectEvent::Code);
    listen(namePrompt, WUXCloseRequestEvent::Code);
  }
  const std::string& current = calc->ExpressionName();
  // "New" is the name of an expression not yet saved. It is not offered, because an expression
  // saved under it would be taken for an unnamed one again.
  nameField->SetText(strcasecmp(current.c_str(), "New") == 0 ? "" : current.c_str(), 0);
  namePrompt->Popup(0, static_cast<const WUXArray*>(nullptr));
}

// While Compute runs, CheckStopCB lets events through, so Handle can be entered again from inside
// this call. gBusy keeps a second run from starting there, and running makes Close wait.
void ACDialog::Run(bool close) {
  if (gBusy) return;
  gBusy = 1;
  running = true;
  if (!close) SetStopSensitive(true);
  const int result = TakeOutputSettings() ? calc->Compute(nullptr, 1) : 0;
  // The flags are cleared before Close is called below; with running still set, Close would merely
  // note the request again and the dialog would stay open.
  gBusy = 0;
  running = false;
  // Nothing is shown when the user closed the dialog during the run, even if the calculation
  // finished.
  if (result && !closeRequested) ShowComputedLayer();
  runOutput = nullptr;
  // The views of the layer draw what changed.
  if (result && !closeRequested && calc->GetMapLayer())
    calc->GetMapLayer()->SendEvent(new JVectorChangeEvent(calc->GetMapLayer()));
  if (closeRequested || close) {
    // Close may delete the dialog, so nothing of it may be used after this call and the method
    // returns at once.
    Close();
    return;
  }
  SetStopSensitive(false);
}

void ACDialog::ShowComputedLayer() {
  TYRNLayer* layer = runOutput;
  // The layer is let go first, so an early return below cannot leave it behind for a later run.
  runOutput = nullptr;
  if (!outputChooser || SingleValuePressed() || !outputChooser->GetDisplayResults()) return;
  TYRNProject* project = TYRNGetCurrentProject();
  if (!layer || !project || !layer->GetFilePointer()) return;
  const int kind = layer->GetType() == kBitmapSegment ? kBitmapSegment : 2;
  project->AddFileToMap(layer->GetFilePointer(), kind, layer->GetIndex(), outputChooser->GetOutputType() == 0, nullptr,
                        nullptr);
  if (TYRNFile* file = layer->GetTYRNFile()) file->Commit();
}

// There are three ways out. During a calculation the wish is noted and the calculation stopped,
// and Run closes the dialog afterwards. Inside an event handler the window is hidden and the
// deletion waits for a queued event. Otherwise the dialog is deleted at once.
void ACDialog::Close() {
  if (running) {
    // The calculation touches the dialog when it returns.
    closeRequested = true;
    calc->Stop();
    return;
  }
  if (gHandling > 0) {
    if (window) window->Popdown();
    // An earlier registration is removed first, so closing twice before the event arrives still
    // deletes the dialog just once.
    Closer()->RemoveCallback(ACCloseEvent::Code, nullptr, EvAny, nullptr, this);
    Closer()->AddCallback(
        ACCloseEvent::Code, [](XOMEvent* event) { delete static_cast<ACDialog*>(event->GetUserData()); }, EvNormal,
        nullptr, this);
    Closer()->SendEvent(new ACCloseEvent(Closer()));
    return;
  }
  delete this;
}

void ACDialog::EventCB(XOMEvent* event) {
  auto* dialog = static_cast<ACDialog*>(event->GetUserData());
  auto* element = dynamic_cast<WUXElement*>(event->GetSource());
  if (!dialog || !element) return;
  // This is a count and not a flag, because a handler can run inside another one while a
  // calculation lets events through. The dialog lives until the count is lowered, since Close
  // defers the deletion while it is above zero.
  ++gHandling;
  dialog->Handle(element, event->GetCode());
  --gHandling;
}

// The order of the tests is part of the behavior. Window events, Stop, Close, Help and Select All
// come before the gBusy test and work during a calculation; what follows it does not. Most
// elements are told apart by name, the prompts' elements by the window they stand in.
void ACDialog::Handle(WUXElement* element, int code) {
  const char* name = element->GetName() ? element->GetName() : "";
  // The window is being destroyed by its parent. The pointers to it and to the prompts inside it
  // are dropped before Close, so that neither Close nor the destructor touches them again.
  if (element == window && code == WObjectDestroyEvent::Code) {
    window = nullptr;
    loadPrompt = nullptr;
    namePrompt = nullptr;
    Close();
    return;
  }
  if ((element == loadPrompt || element == namePrompt) && code == WUXCloseRequestEvent::Code) {
    // The prompts are hidden and kept, to be shown again by their Show methods.
    static_cast<WUXWindow*>(element)->Popdown();
    return;
  }
  if (element == window && code == WUXCloseRequestEvent::Code) {
    Close();
    return;
  }
  if (element == window && code == WUXGeometryEvent::Code) {
    // A burst of geometry events is one: the queued rest are dropped.
    if (XOMDispatcher* d = XOMGetDispatcher())
      if (XOMContainer* queued =
              d->FetchMatchingEvents(EvLow, WUXGeometryEvent::Code, window, nullptr, EventCB, this)) {
        queued->DestroyContents();
        delete queued;
      }
    const int w = window->GetXSize();
    const int h = window->GetYSize();
    // Brings the window back to the least size of the current view. With a least size of 620 by
    // 400, a window dragged to 500 by 450 becomes 620 by 450. The event caused by this resize then
    // finds both sizes large enough and changes nothing.
    if (w < viewWidth[view] || h < viewHeight[view])
      window->Resize(std::max(w, viewWidth[view]), std::max(h, viewHeight[view]));
    return;
  }
  if (std::strcmp(name, "StopB") == 0) {
    calc->Stop();
    return;
  }
  if (std::strcmp(name, "CloseExpressionMI") == 0) {
    Close();
    return;
  }
  if (std::strcmp(name, "HHelpMI") == 0) {
    YXTShowHelp(calc->GetKind() == ACSelect::kRaster ? "Vezide_Rozezi|Raster_Calculator"
                                                     : "Vezide_Rozezi|Compute_Attribute_Panel");
    return;
  }
  if (!std::strcmp(name, "SelectAllMI")) {
    if (view == ACSelect::kBasic) expressionField->SelectAllText();
    return;
  }
  // Everything else waits while a calculation runs.
  if (gBusy) return;
  // The Edit menu works on the one-line field; the box edits natively.
  struct EditCommand {
    const char* item;
    // Pointers to the field's methods let one loop serve the five commands.
    void (WUXTextField::*run)();
  };
  static const EditCommand kEdits[] = {{"UndoMI", &WUXTextField::Undo},
                                       {"CutMI", &WUXTextField::CutSelectedText},
                                       {"CopyMI", &WUXTextField::CopySelectedText},
                                       {"PasteMI", &WUXTextField::PasteSelectedText},
                                       {"DeleteMI", &WUXTextField::ClearSelectedText}};
  for (const EditCommand& e : kEdits)
    if (!std::strcmp(name, e.item)) {
      if (view == ACSelect::kBasic) (expressionField->*e.run)();
      // An edit changes the element alone, so the calculator is brought level with the text
      // afterwards, also in the Advanced view where the box did the edit itself.
      calc->SyncFromText();
      return;
    }
  for (const Key& k : kKeys)
    if (k.name && std::strcmp(name, k.name) == 0) {
      calc->KeypadPressed(k.token);
      return;
    }
  if (!std::strcmp(name, "RunB") || !std::strcmp(name, "RunExpressionMI")) {
    Run(false);
  } else if (!std::strcmp(name, "RunCloseExpressionMI")) {
    Run(true);
  } else if (!std::strcmp(name, "NewB") || !std::strcmp(name, "NewExpressionMI")) {
    calc->NewExpression();
  } else if (!std::strcmp(name, "SaveB") || !std::strcmp(name, "SaveExpressionMI")) {
    // An expression still called "New" has no name to be saved under, so the name prompt comes
    // first.
    if (strcasecmp(calc->ExpressionName().c_str(), "New") == 0)
      ShowNamePrompt();
    else
      calc->SaveExpression(calc->ExpressionName().c_str());
  } else if (!std::strcmp(name, "ExportExpressionMI")) {
    // The chosen file becomes the expression's name and receives the
    // program.
    const std::string current = calc->ExpressionName();
    SFSelector::Open(
        104, "*.vrn",
        [](const char* path, XOMEvObject* owner) {
          // The function cannot capture the dialog, so the calculator travels along as the owner.
          // A missing path becomes an empty one, which ExportTo refuses.
          if (auto* raster = dynamic_cast<ACBandCompute*>(owner)) raster->ExportTo(path ? path : "");
        },
        calc, "Vezide_Rozezi|Raster_Calculator", 0, 0, strcasecmp(current.c_str(), "New") == 0 ? "" : current.c_str());
  } else if (!std::strcmp(name, "SaveAsExpressionMI")) {
    ShowNamePrompt();
  } else if (!std::strcmp(name, "OpenB") || !std::strcmp(name, "OpenExpressionMI")) {
    ShowLoadPrompt();
  } else if (element->GetWindow() == loadPrompt && loadPrompt) {
    // Both prompts have buttons named AcceptB and CancelB, which is why the window is tested
    // first. Accept, or a double press in the list, loads the expression; Cancel does nothing but
    // let the prompt be hidden below.
    if (!std::strcmp(name, "AcceptB") || element == loadList) {
      const char* chosen = loadList->GetText();
      if (chosen) calc->_LoadExpression(chosen);
    }
    loadPrompt->Popdown();
  } else if (element->GetWindow() == namePrompt && namePrompt) {
    if (!std::strcmp(name, "AcceptB") || element == nameField) {
      const char* typed = nameField->GetText();
      calc->SaveExpressionAs(typed ? typed : "");
    }
    namePrompt->Popdown();
  } else if (!std::strcmp(name, "BasicCB") || !std::strcmp(name, "AdvancedCB")) {
    const int chosen = !std::strcmp(name, "BasicCB") ? ACSelect::kBasic : ACSelect::kAdvanced;
    // The view is switched before the resize: the geometry handler goes by the current view's
    // least size and would otherwise widen a window that is shrinking to Basic.
    SwitchView(chosen);
    window->Resize(viewWidth[chosen], viewHeight[chosen]);
  } else if (element == expressionField || element == expressionBox) {
    // Typing brings the calculator level with the text, and then the Single Value box and the Run
    // commands follow what the expression now is. An empty expression cannot be run.
    calc->SyncFromText();
    calc->UpdateSingleValueAvailability();
    SetRunSensitive(!ExpressionText().empty());
  } else if (element == functionList && code == WUXDoubleButtonPressEvent::Code) {
    const char* category = categoryList ? categoryList->GetText() : categoryMenu ? categoryMenu->GetText() : nullptr;
    // The calculator takes over typed text before something is inserted, so that the insertion is
    // made into what the user sees. Fields and channels are handled the same way below.
    calc->SyncFromText();
    calc->FunctionEntryChosen(category ? category : "", functionList->GetSelection());
  } else if (element == categoryList || element == categoryMenu) {
    const char* category = element == categoryList ? categoryList->GetText() : categoryMenu->GetText();
    std::vector<std::string> functions = calc->FillFunctionList(category ? category : "");
    std::vector<const char*> rows;
    for (const std::string& f : functions) rows.push_back(f.c_str());
    rows.push_back(nullptr);
    functionList->SetList(0, wuxStringList, const_cast<char**>(rows.data()), wuxEnd);
  } else if (element == fieldList && code == WUXDoubleButtonPressEvent::Code) {
    const char* entry = fieldList->GetText();
    calc->SyncFromText();
    if (entry) calc->InsertFieldFromList(entry);
  } else if (element == layerList && code == WUXSelectEvent::Code) {
    ChannelChosen();
  } else if (element == layerList && code == WUXDoubleButtonPressEvent::Code) {
    const char* entry = layerList->GetText();
    calc->SyncFromText();
    if (entry) calc->InsertChannel(entry);
  } else if (element == singleValue) {
    const int on = singleValue->GetPressed();
    // Each calculator has only some of these elements, so missing ones are skipped. A single value
    // is printed and not stored, so the output settings have no use while the box is pressed.
    for (WUXElement* e : {static_cast<WUXElement*>(nameBox), static_cast<WUXElement*>(descriptionBox),
                          static_cast<WUXElement*>(typeMenu), static_cast<WUXElement*>(outputChooser)})
      if (e) e->SetSensitive(!on);
    if (WUXElement* masks = maskMenu ? Find("MaskA") : nullptr) masks->SetSensitive(!on);
  } else if (element == nameBox) {
    OutputNameChanged();
  } else if (element == outputChooser) {
    OutputLayerChanged();
  } else if (element == sourceFiles) {
    SourceFileChanged();
  }
}

// ------------------------------------------------------ the spreadsheet's

ACDialog* ColumnComputeCB(WUXParent* window, TYRNObject* layerObject) {
  // There is one spreadsheet calculator at a time. A new request replaces an idle one, whose
  // destructor also clears the pointer. One that is running is returned unchanged, because its
  // Compute is still on the stack and would return into a deleted dialog.
  if (gFieldCalculator) {
    if (gFieldCalculator->GetCalculator()->Running()) return gFieldCalculator;
    delete gFieldCalculator;
  }
  auto* field = new ACFieldCompute(layerObject);
  // An object that is not a vector layer still gets a calculator, but one without attribute layer,
  // map layer or expression store.
  if (auto* mapLayer = dynamic_cast<TYRNMapVectorLayer*>(layerObject)) {
    if (GDBLayer_t* gdb = mapLayer->GetGDBLayer()) {
      field->SetAttributeLayer(gdb);
      field->SetMapLayer(mapLayer);
      // The calculator is given a bare pointer to its store, so the stores are kept in this list,
      // which does not shrink, and so outlive the calculators that use them.
      static std::vector<std::unique_ptr<LayerStore>> stores;
      stores.push_back(std::make_unique<LayerStore>(gdb, mapLayer));
      field->SetExpressionStore(stores.back().get());
    }
  }
  // The layer and the store are set before the dialog is made, since its constructor reads the
  // title and the lists from them.
  gFieldCalculator = new ACDialog(window, field);
  return gFieldCalculator;
}

// Null when no spreadsheet calculator is open.
ACDialog* CurrentFieldCalculator() { return gFieldCalculator; }

namespace {

// "BandCalculate" of the viewer: the raster calculator on the file.
int OpenRasterCalculator(TYRNPanelRequest* request) {
  // The request may carry the file manager's entry or the file itself. With neither, the
  // calculator still opens, just without a source file.
  TYRNFile* file = nullptr;
  if (auto* entry = dynamic_cast<FMGDBFile*>(request ? request->object : nullptr)) file = entry->GetTYRNFile();
  if (!file) file = dynamic_cast<TYRNFile*>(request ? request->object : nullptr);
  // Without an element to stand on, the dialog is placed on the default display. The parent is
  // settled before the calculator is created, so returning 0 leaves nothing to clean up.
  WUXParent* parent = request && request->element ? request->element : WUXDisplay::GetDefaultDisplay();
  if (!parent) return 0;
  auto* raster = new ACBandCompute(file);
  // No pointer is kept here: the dialog owns the calculator and deletes itself through Close. Each
  // request opens a dialog of its own.
  new ACDialog(parent, raster);
  return 1;
}

}  // namespace

// Has to be called before the command is used, as this is what ties the panel's name to
// OpenRasterCalculator.
void ACInstallCalculatorPanels() { TYRNSetCommandPanel("BandCalculationPanel", OpenRasterCalculator); }
