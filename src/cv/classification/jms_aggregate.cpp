// The class aggregation window's session and class lists, the assignment buttons, the writing of the
// output channel in strips with its classes and colour table, the viewing modes and the export.
#include "cv/classification/jms_aggregate.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnpct.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/containers.h"
#include "base/xom/dispatcher.h"
#include "cv/app/tkvapp.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/classlisttable.h"
#include "cv/classification/jms_classlistpct.h"
#include "cv/classification/metalayer.h"
#include "cv/classification/postclasssetup.h"
#include "cv/classification/session.h"
#include "cv/classification/sessionevents.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mappctlayer.h"
#include "gearkit/compat.h"
#include "gearkit/wuevents.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/monitor.h"
#include "wux/resources.h"
#include "wux/window.h"
#include "wux/yxt/yxtfilesel.h"
#include "wux/yxt/yxthelp.h"

namespace {

JMSAggregatePanel* gAggregatePanel = nullptr;

enum AggregateButton {
  kAggClose,
  kAggApply,
  kAggSetup,
  kAggHelp,
  kAggAdd,
  kAggRemove,
  kAggNew,
  kAggDelete,
  kAggExport,
  kAggPCT
};

const int kAggregationStripRows = 5;

TYRNClassInfo* FirstPartner(TYRNClassInfo* c) {
  XOMArray& partners = c->GetAssociatedClasses();
  partners.Pack();
  return partners.GetCount() > 0 ? static_cast<TYRNClassInfo*>(partners[0]) : nullptr;
}

// A path shown in 40 characters: its end, after "...".
std::string ShortPath(const std::string& path) {
  return path.size() <= 40 ? path : "..." + path.substr(path.size() - 37);
}

void Selected(TYRNYXTClassListTable* table, XOMArray* out) {
  if (table) table->GetSelectedClasses(out);
  out->Pack();
}

}  // namespace

std::vector<int> JMSAggregationStrips(int height) {
  std::vector<int> strips;
  for (int y = 0; y < height; y += kAggregationStripRows) strips.push_back(std::min(kAggregationStripRows, height - y));
  return strips;
}

JMSAggregatePanel* JMSAggregatePanel::GetPanel() { return gAggregatePanel; }

void JMSAggregatePanel::Open(TYRNMapLayer* input, TYRNMapLayer* output, TYRNObject* metaLayer) {
  JMSAggregatePanel* panel = gAggregatePanel;
  if (metaLayer) {
    panel = dynamic_cast<JMSAggregatePanel*>(metaLayer->GetNamedChild("JMSAggregatePanel"));
    if (panel) gAggregatePanel = panel;
  }
  if (!panel) panel = new JMSAggregatePanel(input, output, metaLayer);
  panel->SendEvent(new WPopupEvent(panel));
}

JMSAggregatePanel::JMSAggregatePanel(TYRNMapLayer* input, TYRNMapLayer* output, TYRNObject* meta)
    : TYRNObject(meta, "JMSAggregatePanel"), inputLayer(input), outputLayer(output), metaLayer(meta) {
  static bool registered = false;
  if (!registered) {
    GetTYRNRegistry()->RegisterClass(nullptr, "JMSAggregatePanel", "TYRNObject", nullptr);
    registered = true;
  }
  gAggregatePanel = this;
  TYRNLayer* inputImage = PostClassSourceImage(inputLayer);
  TYRNLayer* outputImage = PostClassSourceImage(outputLayer);
  inputChannel = inputImage ? inputImage->GetIndex() : 0;
  outputChannel = outputImage ? outputImage->GetIndex() : 0;
  if (outputImage && outputImage->GetFilename()) outputPath = outputImage->GetFilename();
  if (metaLayer) metaLayer->AddCallback(WObjectDestroyEvent::Code, MetaLayerGoneCB, EvImmediate, this, nullptr);
  AddCallback(WPopupEvent::Code, EventCB, EvUrgent, this, nullptr);
  AddCallback(WPopdownEvent::Code, EventCB, EvLow, this, nullptr);
  AddCallback(WDataChangeEvent::Code, EventCB, EvLow, this, nullptr);
  // The classified image on top, where the viewing modes show.
  if (auto* area = inputLayer ? dynamic_cast<TYRNMapArea*>(inputLayer->GetParent()) : nullptr)
    area->MoveLayer(inputLayer, nullptr, 1);
}

JMSAggregatePanel::~JMSAggregatePanel() {
  if (gAggregatePanel == this) gAggregatePanel = nullptr;
  if (metaLayer) metaLayer->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  DropLists();
  if (updateHandle) GDBClose(updateHandle);
  if (window) {
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    if (window->IsShowing()) window->Popdown();
    window->RequestDeferredDelete();
  }
}

void JMSAggregatePanel::Warn(const std::string& text) {
  lastWarning = text;
  PopupWarning(text.c_str(), nullptr);
}

void JMSAggregatePanel::DropLists() {
  for (TYRNYXTClassListTable* table : {inputTable, aggregateTable})
    if (table) table->SetClassList(nullptr);
  for (TYRNClassInfoList** list : {&aggregateList, &inputList}) {
    if (!*list) continue;
    TYRNClassInfoList* gone = *list;
    ::DebugOver(2, list == &inputList ? "AGG-JMSAggregatePanel::DestroyInputClassList"
                                      : "AGG-JMSAggregatePanel::DestroyAggregClassList");
    *list = nullptr;
    gone->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    gone->ChangeParent(nullptr);
    gone->DestroyNow();
  }
}

void JMSAggregatePanel::Setup() {
  setupDone = 1;
  TYRNLayer* inputImage = PostClassSourceImage(inputLayer);
  updateHandle = OpenFileForUpdate(outputPath.c_str());
  if (!updateHandle) {
    Warn(MkName(NLSLookup("@CannotOpenForUpdate:Unable to open %s\nfor update."), outputPath.c_str()));
    return;
  }
  auto* meta = dynamic_cast<TYRNClassMetaLayer*>(metaLayer);
  TYRNSession* own = meta ? meta->GetSession() : nullptr;
  if (own && own->GetKeyLayer() == inputImage) {
    session = own;
  } else {
    session = inputLayer ? TYRNSession::OpenForImage(inputLayer) : nullptr;
    if (meta) meta->SetWatchedObject(session);
  }
  if (!session) return;
  session->SetSupervised(1);
  session->SetTrainingChannel(inputChannel);
  session->SetResultChannel(outputChannel);
  session->ReloadClasses();
  int count = 0;
  if (int* inputs = session->GetInputChannels(&count)) {
    for (int s = 0; s < 3 && s < count; ++s) colourChannels[s] = inputs[s];
    delete[] inputs;
  }
  ::DebugOver(2, "AGG-JMSAggregatePanel::CreateInputClassList\n");
  inputList = new TYRNClassInfoList(session, nullptr);
  inputList->SetRole(1);
  ::DebugOver(2, "AGG-JMSAggregatePanel::CreateAggregClassList\n");
  aggregateList = new TYRNClassInfoList(updateHandle, outputChannel, inputList);
  aggregateList->SetRole(2);
  aggregateList->RelinkAggregateSources();
  ::DebugOver(2, "AGG-JMSAggregatePanel::Created AggregClassList\n");
  for (TYRNClassInfoList* list : {inputList, aggregateList}) {
    list->AddCallback(WObjectDestroyEvent::Code, ListGoneCB, EvImmediate, this, nullptr);
    list->AddCallback(JClassChangeEvent::Code, ClassChangeCB, EvLow, this, nullptr);
    list->AddCallback(JClassCreationEvent::Code, ClassChangeCB, EvLow, this, nullptr);
    list->AddCallback(JClassDeletionEvent::Code, ClassChangeCB, EvLow, this, nullptr);
  }
  if (inputTable) inputTable->SetClassList(inputList);
  if (aggregateTable) aggregateTable->SetClassList(aggregateList);
}

void JMSAggregatePanel::Build() {
  TKVApp* app = GetTKVApp();
  WUXDisplay* display = app && app->GetDisplay() ? app->GetDisplay() : WUXDisplay::GetDefaultDisplay();
  if (!display) return;
  window = new WUXWindow(display, "TYRNAggPanelW", wuxTitle, "@@Aggregate", wuxResizable, 3, wuxEnd);
  auto button = [this](WUXParent* parent, const char* name, const char* text, int which) {
    auto* b = new WUXButton(parent, name, wuxText, text, wuxEnd);
    b->AddCallback(WUXSelectEvent::Code, ButtonCB, EvImmediate, this, reinterpret_cast<void*>(intptr_t(which)));
    return b;
  };
  const struct {
    const char* name;
    const char* text;
    int which;
  } kActions[] = {{"AcceptB", "@@Close", kAggClose},
                  {"ApplyToOutputChannelB", "@Aggreg-ApplyActionB:Apply to Output Channel", kAggApply},
                  {"SetupB", "@Setup_LLL:Setup ...", kAggSetup},
                  {"HelpB", "@@Help", kAggHelp}};
  for (const auto& a : kActions)
    window->AddActionButton(a.name, wuxText, a.text, wuxCallbackCode, int(WUXSelectEvent::Code), wuxCallbackFunction,
                            ButtonCB, wuxCallbackTarget, this, wuxCallbackData,
                            reinterpret_cast<void*>(intptr_t(a.which)), wuxEnd);
  auto* fileArea = new WUXArea(window, "JMSAggFileA", wuxEnd);
  WUXResList fileGrid;
  const struct {
    const char* name;
    const char* text;
    const char* value;
    std::string shown;
  } kFileRows[] = {
      {"AggregFileL1", "@FileL_:File: ", "JMSAggregFilenameL", ShortPath(outputPath)},
      {"JMSAggFileL2", "@InputChanL:Input Channel: ", "JMSAggregInputChanL", std::to_string(inputChannel)},
      {"JMSAggFileL3", "@OutputChannelL_:Output Channel: ", "JMSAggregOutputChanL", std::to_string(outputChannel)}};
  for (const auto& row : kFileRows) {
    fileGrid.AddPtr(wuxElement, new WUXLabel(fileArea, row.name, wuxText, row.text, wuxEnd));
    fileGrid.AddPtr(wuxElement, new WUXLabel(fileArea, row.value, wuxText, row.shown.c_str(), wuxEnd));
  }
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, fileGrid);
  auto* viewing = new WUXArea(window, "JMSAggViewingA", wuxText, "@Aggreg-ViewingA:Viewing Options", wuxTopAttach,
                              fileArea, wuxEnd);
  viewingRadio = new WUXRadioManager(viewing, "JMSAggViewingRM", wuxTokenString,
                                     "@NormalMode__:Normal Mode     |@InputClasses_:Input Classes     |"
                                     "@Aggreg-ViewingCurrentClassesRB:Current Classes    |"
                                     "@UnassignedClasses_:Unassigned Classes     |"
                                     "@ViewingAggregClassesRB_:Aggregate Classes   |"
                                     "@Aggreg-ViewingCurrentAggregClassesRB:Current Aggregate Classes     ",
                                     wuxEnd);
  viewingRadio->SetSelection(0, 0, 0);
  viewingRadio->AddCallback(WUXSelectEvent::Code, SelectionCB, EvImmediate, this, nullptr);
  auto* inputArea =
      new WUXArea(window, "JMSAggInputClassesA", wuxText, "@InputClasses:Input Classes", wuxTopAttach, viewing, wuxEnd);
  inputTable = new TYRNYXTClassListTable(inputArea, "JMSAggInputClassesCLT", wuxXSize, 320, wuxYSize, 220);
  inputTable->SetMultiSelect(1);
  inputTable->SetShowReserved(1);
  highlightToggle = new WUXCheckBox(inputArea, "JMSAggInputClassesHighlightClassB", wuxText,
                                    "@HighlightClasses:Highlight Classes", wuxEnd);
  auto* pctButton = button(inputArea, "JMSAggInputClassesPCTB", "@Aggreg-InputClassesPCTB:PCT ...", kAggPCT);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, inputTable, wuxElement, highlightToggle, wuxElement, pctButton,
                 wuxEnd);
  highlightToggle->AddCallback(WUXSelectEvent::Code, SelectionCB, EvImmediate, this, nullptr);
  auto* middle = new WUXArea(window, "JMSAggAddRemoveA", wuxTopAttach, viewing, wuxLeftAttach, inputArea, wuxEnd);
  auto* add = button(middle, "JMSAggAddB", "@AddB:Add >>", kAggAdd);
  auto* remove = button(middle, "JMSAggRemoveB", "@@Remove", kAggRemove);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, add, wuxElement, remove, wuxEnd);
  auto* aggregateArea = new WUXArea(window, "JMSAggAggregClassesA", wuxText, "@AggregClasses:Aggregate Classes",
                                    wuxTopAttach, viewing, wuxLeftAttach, middle, wuxEnd);
  aggregateTable = new TYRNYXTClassListTable(aggregateArea, "JMSAggAggregClassesCLT", wuxXSize, 320, wuxYSize, 220);
  aggregateTable->SetMultiSelect(1);
  aggregateTable->SetEditable(1);
  aggregateTable->SetShowReserved(1);
  auto* fresh = button(aggregateArea, "JMSAggAggregClassesNewB", "@@New", kAggNew);
  auto* del = button(aggregateArea, "JMSAggAggregClassesDeleteB", "@@Delete", kAggDelete);
  auto* save = button(aggregateArea, "JMSAggAggregClassesExportB", "@Save_LLL:Save ...", kAggExport);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, fresh, wuxElement, del, wuxElement, save, wuxTopAttach,
                 aggregateTable, wuxEnd);
  for (TYRNYXTClassListTable* table : {inputTable, aggregateTable})
    table->AddCallback(WUXSelectEvent::Code, SelectionCB, EvLow, this, nullptr);
  window->AddCallback(WUXPopdownEvent::Code, EventCB, EvLow, this, nullptr);
  window->AddCallback(WUXCloseRequestEvent::Code, EventCB, EvLow, this, nullptr);
}

void JMSAggregatePanel::CloseWindow() {
  if (pctPanel) {
    JMSClassListPCTPanel* gone = pctPanel;
    pctPanel = nullptr;
    gone->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    gone->DestroyNow();
  }
  if (exportPanel) {
    JMSExportPanel* gone = exportPanel;
    exportPanel = nullptr;
    gone->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    delete gone;
  }
  DebugOver(2, "<JMSAggregatePanel::CloseWindow>\n");
  ::DebugOver(2, "<JMSAggregatePanel::CloseWindow>\n");
  if (window && window->IsShowing()) window->Popdown();
}

// ---------------------------------------------------------------- assignment

void JMSAggregatePanel::SelectedInputs(XOMArray* out) const { Selected(inputTable, out); }

void JMSAggregatePanel::Add() {
  XOMArray inputs, aggregates;
  SelectedInputs(&inputs);
  Selected(aggregateTable, &aggregates);
  auto* target = aggregates.GetCount() == 1 ? static_cast<TYRNClassInfo*>(aggregates[0]) : nullptr;
  for (int i = 0; target && i < inputs.GetCount(); ++i) {
    auto* c = static_cast<TYRNClassInfo*>(inputs[i]);
    if (c->IsAssociated(target)) continue;
    c->DisassociateAll();
    c->AssociateClass(target);
  }
  inputs.Empty();
  aggregates.Empty();
  UpdateButtons();
  UpdateViewingMethod();
}

void JMSAggregatePanel::Remove() {
  XOMArray inputs;
  SelectedInputs(&inputs);
  for (int i = 0; i < inputs.GetCount(); ++i) static_cast<TYRNClassInfo*>(inputs[i])->DisassociateAll();
  inputs.Empty();
  UpdateButtons();
  UpdateViewingMethod();
}

int JMSAggregatePanel::NewAggregateClass() {
  if (!aggregateList) return 0;
  int largest = 0;
  for (int i = 0; inputList && i < inputList->GetClassCount(); ++i) {
    const int v = inputList->GetClass(i)->GetValue();
    if (!TYRNClassInfo::IsReservedValue(v)) largest = std::max(largest, v);
  }
  int value = largest + 1;
  while (value <= 255 && aggregateList->FindClass(value)) ++value;
  TYRNClassInfo* made = value < 255 ? aggregateList->AddClass(value, 1) : nullptr;
  if (!made) made = aggregateList->AddClass(-1, 1);
  if (!made) {
    Warn(NLSLookup("@UnableCreateNewClassL:Unable to create new class."));
    return 0;
  }
  UpdateButtons();
  return 1;
}

void JMSAggregatePanel::DeleteAggregateClasses() {
  XOMArray chosen;
  Selected(aggregateTable, &chosen);
  for (int i = 0; aggregateList && i < chosen.GetCount(); ++i) {
    auto* c = static_cast<TYRNClassInfo*>(chosen[i]);
    c->DisassociateAll();
    aggregateList->DeleteClass(c->GetValue());
  }
  chosen.Empty();
  UpdateButtons();
  UpdateViewingMethod();
}

void JMSAggregatePanel::UpdateButtons() {
  if (!window) return;
  XOMArray inputs, aggregates;
  SelectedInputs(&inputs);
  Selected(aggregateTable, &aggregates);
  auto* target = aggregates.GetCount() == 1 ? static_cast<TYRNClassInfo*>(aggregates[0]) : nullptr;
  int canAdd = 0, canRemove = 0;
  for (int i = 0; i < inputs.GetCount(); ++i) {
    auto* c = static_cast<TYRNClassInfo*>(inputs[i]);
    if (target && !c->IsAssociated(target)) canAdd = 1;
    if (FirstPartner(c)) canRemove = 1;
  }
  auto sensitive = [this](const char* path, int on) {
    if (WUXElement* e = window->FindElement(path)) e->SetSensitive(on);
  };
  sensitive("JMSAggInputClassesA|JMSAggInputClassesHighlightClassB", inputs.GetCount() > 0);
  sensitive("JMSAggAddRemoveA|JMSAggAddB", canAdd);
  sensitive("JMSAggAddRemoveA|JMSAggRemoveB", canRemove);
  sensitive("JMSAggAggregClassesA|JMSAggAggregClassesExportB", aggregates.GetCount() > 0);
  sensitive("JMSAggAggregClassesA|JMSAggAggregClassesDeleteB",
            aggregates.GetCount() > 0 && aggregateTable && aggregateTable->GetRowCount() > 0);
  inputs.Empty();
  aggregates.Empty();
}

// ---------------------------------------------------------------- apply

void JMSAggregatePanel::BuildValueMap(uint8_t map[256]) const {
  for (int v = 0; v < 256; ++v) map[v] = static_cast<uint8_t>(v);
  for (int i = 0; inputList && i < inputList->GetClassCount(); ++i) {
    TYRNClassInfo* c = inputList->GetClass(i);
    TYRNClassInfo* to = FirstPartner(c);
    if (to && c->GetValue() >= 0 && c->GetValue() < 256) map[c->GetValue()] = static_cast<uint8_t>(to->GetValue());
  }
}

// An unassigned input class joins the aggregate list so that the output
// describes every value it holds. A class of the same value made by an
// earlier Apply (or any aggregate class of that value gathering nothing)
// is the one its pixels keep; only when the value names an aggregate of
// other classes does it move to a value of its own.
void JMSAggregatePanel::CarryOverUnassigned() {
  if (!inputList || !aggregateList) return;
  int carried = 0;
  for (int i = 0; i < inputList->GetClassCount(); ++i) {
    TYRNClassInfo* c = inputList->GetClass(i);
    if (FirstPartner(c)) continue;
    TYRNClassInfo* same = aggregateList->FindClass(c->GetValue());
    if (same && (c->IsReserved() || !FirstPartner(same))) continue;
    TYRNClassInfo* made = same              ? aggregateList->AddClass(-1, 1)
                          : c->IsReserved() ? aggregateList->AddSpecialClass(c->GetValue())
                                            : aggregateList->AddClass(c->GetValue(), 1);
    if (!made) continue;
    made->SetName(c->GetName(), 0);
    made->SetDescription(c->GetDescription(), 0);
    made->SetColor(c->GetColor(), 0);
    if (same) c->AssociateClass(made);
    carried = 1;
  }
  if (carried) {
    aggregateList->SortByValue();
    if (aggregateTable) aggregateTable->SetClassList(aggregateList);
  }
}

int JMSAggregatePanel::Apply() {
  if (inputChannel == outputChannel) {
    WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
    const char* question =
        "@Aggreg:The input and output channels are the same.\nDo you want to overwrite the input channel?";
    // The first button is "No".
    if (!display || display->PopupDialog(2, nullptr, question, "@@No|@@Yes", 1) == 1) return 0;
  }
  if (!updateHandle) {
    Warn(NLSLookup("@CurrentFileNotOpenForUpdate:Current file is not open for update."));
    return 0;
  }
  FILE* fp = updateHandle;
  CarryOverUnassigned();
  uint8_t map[256];
  BuildValueMap(map);
  const int width = GDBChanXSize(fp), height = GDBChanYSize(fp);
  const bool bytes = GDBChanType(fp, inputChannel) == 1;
  WUXMonitor* monitor = TYRNSession::GetMonitor(0);
  const char* progress = NLSLookup("@Aggreg-ApplyProgress:Applying aggregation to output channel");
  std::vector<uint8_t> byteRows;
  std::vector<int32_t> intRows;
  int y = 0;
  int in = inputChannel, out = outputChannel;
  for (int rows : JMSAggregationStrips(height)) {
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(rows);
    if (bytes) {
      byteRows.resize(count);
      GDBByteChanIO(fp, 0, 0, y, width, rows, byteRows.data(), width, rows, 1, &in);
      for (uint8_t& v : byteRows) v = map[v];
      GDBByteChanIO(fp, 1, 0, y, width, rows, byteRows.data(), width, rows, 1, &out);
    } else {
      // Only class values are mapped; anything a 16-bit or real channel
      // holds beyond them passes unchanged.
      intRows.resize(count);
      GDBIntChanIO(fp, 0, 0, y, width, rows, intRows.data(), width, rows, 1, &in);
      for (int32_t& v : intRows)
        if (v >= 0 && v < 256) v = map[v];
      GDBIntChanIO(fp, 1, 0, y, width, rows, intRows.data(), width, rows, 1, &out);
    }
    y += rows;
    if (monitor) WUXMonitorProgress(static_cast<double>(y) / std::max(height, 1), progress, monitor);
  }
  char description[GDB_DESCRIPTION_SIZE + 1] = {};
  std::snprintf(description, sizeof description, "Aggregation result from Channel %d", inputChannel);
  GDBChanDescIO(fp, 1, outputChannel, description);
  GDBSetMetaDataEntry(fp, GDB_LAYERTYPE_IMAGE, outputChannel, "SCALING_MIN", "0");
  GDBSetMetaDataEntry(fp, GDB_LAYERTYPE_IMAGE, outputChannel, "SCALING_MAX", "255");
  aggregateList->WriteMetadata(fp, outputChannel);
  if (auto* pctLayer = dynamic_cast<TYRNMapPCTLayer*>(outputLayer))
    if (TYRNPCT* pct = pctLayer->GetPCT()) {
      std::vector<TYRNPCTEntry> entries = aggregateList->BuildPCTEntries();
      pct->SetEntries(static_cast<int>(entries.size()), entries.data());
    }
  GDBSync(fp);
  if (TYRNFile* file = fp2TYRNFile(fp)) file->FlushReadCache();
  return 1;
}

// ---------------------------------------------------------------- viewing

void JMSAggregatePanel::SetViewingMode(int mode) {
  if (mode < kNormalMode || mode > kCurrentAggregateClasses) return;
  viewingMode = mode;
  UpdateViewingMethod();
}

void JMSAggregatePanel::SetHighlight(int on) {
  highlight = on ? 1 : 0;
  UpdateViewingMethod();
}

std::vector<TYRNPCTEntry> JMSAggregatePanel::MakePCTEntries() {
  std::vector<TYRNPCTEntry> entries;
  if (!inputList) return entries;
  ::DebugOver(2, "AGG-JMSAggregatePanel::GetNormalEntries()\n");
  entries = inputList->BuildPCTEntries();
  auto entryOf = [&entries](int value) -> TYRNPCTEntry* {
    for (TYRNPCTEntry& e : entries)
      if (std::abs(e.dfBoundary - value) < 1e-9) return &e;
    return nullptr;
  };
  auto paint = [](TYRNPCTEntry* e, uint8_t r, uint8_t g, uint8_t b) {
    if (!e) return;
    e->red = r;
    e->green = g;
    e->blue = b;
  };
  auto black = [&](TYRNPCTEntry& e) { paint(&e, 0, 0, 0); };
  XOMArray selectedInputs, selectedAggregates;
  SelectedInputs(&selectedInputs);
  Selected(aggregateTable, &selectedAggregates);
  // Each aggregate class's colour on the entries of its input classes.
  auto paintAggregates = [&](bool onlySelected) {
    for (int i = 0; aggregateList && i < aggregateList->GetClassCount(); ++i) {
      TYRNClassInfo* a = aggregateList->GetClass(i);
      if (onlySelected && !selectedAggregates.IsMember(a)) continue;
      XOMArray& sources = a->GetAssociatedClasses();
      for (int k = 0; k < sources.GetCount(); ++k)
        if (auto* s = static_cast<TYRNClassInfo*>(sources[k]))
          paint(entryOf(s->GetValue()), static_cast<uint8_t>(a->GetColor().red),
                static_cast<uint8_t>(a->GetColor().green), static_cast<uint8_t>(a->GetColor().blue));
    }
  };
  switch (viewingMode) {
    case kNormalMode:
      paintAggregates(false);
      break;
    case kCurrentClasses:
      for (int i = 0; i < inputList->GetClassCount(); ++i)
        if (!selectedInputs.IsMember(inputList->GetClass(i)))
          paint(entryOf(inputList->GetClass(i)->GetValue()), 0, 0, 0);
      break;
    case kUnassignedClasses:
      for (int i = 0; i < inputList->GetClassCount(); ++i)
        if (FirstPartner(inputList->GetClass(i))) paint(entryOf(inputList->GetClass(i)->GetValue()), 0, 0, 0);
      break;
    case kAggregateClasses:
    case kCurrentAggregateClasses:
      for (TYRNPCTEntry& e : entries) black(e);
      paintAggregates(viewingMode == kCurrentAggregateClasses);
      break;
    default:
      break;
  }
  if (highlight)
    for (int i = 0; i < selectedInputs.GetCount(); ++i)
      paint(entryOf(static_cast<TYRNClassInfo*>(selectedInputs[i])->GetValue()), highlightRed, highlightGreen,
            highlightBlue);
  selectedInputs.Empty();
  selectedAggregates.Empty();
  return entries;
}

void JMSAggregatePanel::UpdateViewingMethod() {
  if (!inputList) return;
  ::DebugOver(2, "AGG-JMSAggregatePanel::UpdateViewingMethod\n");
  auto* pctLayer = dynamic_cast<TYRNMapPCTLayer*>(inputLayer);
  TYRNPCT* pct = pctLayer ? pctLayer->GetPCT() : nullptr;
  if (!pct) return;
  std::vector<TYRNPCTEntry> entries = MakePCTEntries();
  pct->SetEntries(static_cast<int>(entries.size()), entries.data());
}

// ---------------------------------------------------------------- export

int JMSAggregatePanel::WriteExport(const char* path) {
  if (!path || !*path || !aggregateList) return 0;
  if (DKCheck(path)) {
    WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
    if (!display ||
        display->PopupDialog(2, "File Exists", "@FileExistsWishToWverwrite:File exists. Do you wish to overwrite?",
                             "@@Yes|@@No", 1) != 1)
      return 0;
  }
  FILE* out = DKOpen(path, 4, "w");
  if (!out) return 0;
  aggregateList->WriteText(out);
  DKClose(out);
  return 1;
}

void JMSAggregatePanel::OpenExport() {
  if (exportPanel) return;
  exportPanel = new JMSExportPanel();
  exportPanel->AddCallback(WDataChangeEvent::Code, ExportCB, EvImmediate, this, nullptr);
  exportPanel->AddCallback(WObjectDestroyEvent::Code, ExportCB, EvImmediate, this, nullptr);
}

// The export window's Accept: the file written, then the window goes; a
// "No" to overwriting keeps it up.
void JMSAggregatePanel::ExportCB(XOMEvent* event) {
  auto* self = static_cast<JMSAggregatePanel*>(event->GetTarget());
  JMSExportPanel* panel = self->exportPanel;
  if (!panel || event->GetSource() != panel) return;
  if (event->GetCode() == WObjectDestroyEvent::Code) {
    self->exportPanel = nullptr;
    return;
  }
  if (!self->WriteExport(panel->GetFileName())) return;
  self->exportPanel = nullptr;
  panel->RemoveCallback(-1, nullptr, EvAny, self, nullptr);
  if (XOMDispatcher* dispatcher = XOMGetDispatcher()) dispatcher->RequestDeferredDelete(panel);
}

JMSExportPanel::JMSExportPanel() {
  TKVApp* app = GetTKVApp();
  WUXDisplay* display = app && app->GetDisplay() ? app->GetDisplay() : WUXDisplay::GetDefaultDisplay();
  if (!display) return;
  window = new WUXWindow(display, "AggExportClassW", wuxTitle, "@Aggreg-Export:Save Aggregate Session", wuxEnd);
  selector = new YXTFileSel(window, "AggregFileSelExp", wuxFileMask, "*.txt", wuxWidthInChars, 30, wuxEnd);
  selector->AddCallback(WUXValueChangedEvent::Code, ControlCB, EvImmediate, this, nullptr);
  for (const auto& b : {std::make_pair("AcceptB", "@@Accept"), std::make_pair("CancelB", "@@Cancel"),
                        std::make_pair("HelpB", "@@Help")}) {
    WUXElement* made = window->AddActionButton(b.first, wuxText, b.second, wuxCallbackCode, int(WUXSelectEvent::Code),
                                               wuxCallbackFunction, ControlCB, wuxCallbackTarget, this, wuxEnd);
    if (!std::strcmp(b.first, "AcceptB")) acceptButton = made;
  }
  if (acceptButton) acceptButton->SetSensitive(0);
  window->AddCallback(WUXCloseRequestEvent::Code, ControlCB, EvImmediate, this, nullptr);
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

JMSExportPanel::~JMSExportPanel() {
  if (!window) return;
  window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (window->IsShowing()) window->Popdown();
  window->RequestDeferredDelete();
}

void JMSExportPanel::ControlCB(XOMEvent* event) {
  auto* self = static_cast<JMSExportPanel*>(event->GetTarget());
  XOMObject* source = event->GetSource();
  if (source == self->selector) {
    if (self->acceptButton) self->acceptButton->SetSensitive(*self->selector->GetFileName() != 0);
    return;
  }
  const char* name = source == self->window ? "CancelB" : static_cast<WUXElement*>(source)->GetName();
  if (name && !std::strcmp(name, "AcceptB")) {
    self->fileName = self->selector ? self->selector->GetFileName() : "";
    if (!self->fileName.empty()) self->SendEvent(new WDataChangeEvent(self));
  } else if (name && !std::strcmp(name, "CancelB")) {
    self->SendEvent(new WObjectDestroyEvent(self));
    if (self->window && self->window->IsShowing()) self->window->Popdown();
    if (XOMDispatcher* dispatcher = XOMGetDispatcher()) dispatcher->RequestDeferredDelete(self);
  } else if (name && !std::strcmp(name, "HelpB")) {
    YXTShowHelp("Vezide_Rozezi|Aggregate_Save_Panel");
  }
}

// ---------------------------------------------------------------- colour table

void JMSAggregatePanel::OpenPCTPanel() {
  if (!pctPanel) {
    pctPanel = new JMSClassListPCTPanel(window, this);
    pctPanel->SetChannelFile(session ? session->GetFile() : nullptr);
    pctPanel->AddCallback(WUXSelectEvent::Code, PCTChosenCB, EvImmediate, this, nullptr);
    pctPanel->AddCallback(WObjectDestroyEvent::Code, PCTChosenCB, EvImmediate, this, nullptr);
  }
  pctPanel->SendEvent(new WPopupEvent(pctPanel));
}

// Each input class takes the table's colour at its value; a generated
// table's three channels become the panel's colour channels.
void JMSAggregatePanel::TakePCT(const uint8_t* table, int generated, const int* channels) {
  for (int i = 0; inputList && i < inputList->GetClassCount(); ++i) {
    TYRNClassInfo* c = inputList->GetClass(i);
    const int v = c->GetValue();
    if (v < 0 || v > 255) continue;
    c->SetColor(XOMColor(table[v], table[256 + v], table[512 + v]), 0);
  }
  if (generated && channels)
    for (int s = 0; s < 3; ++s) colourChannels[s] = channels[s];
  if (inputTable) inputTable->SetClassList(inputList);
  UpdateViewingMethod();
}

void JMSAggregatePanel::PCTChosenCB(XOMEvent* event) {
  auto* self = static_cast<JMSAggregatePanel*>(event->GetTarget());
  JMSClassListPCTPanel* panel = self->pctPanel;
  if (!panel || event->GetSource() != panel) return;
  if (event->GetCode() == WObjectDestroyEvent::Code) {
    self->pctPanel = nullptr;
    return;
  }
  int chosen[3];
  panel->GetChannels(&chosen[0], &chosen[1], &chosen[2]);
  self->TakePCT(panel->GetTable(), panel->IsGenerated(), chosen);
}

// ---------------------------------------------------------------- events

void JMSAggregatePanel::EventCB(XOMEvent* event) {
  auto* self = static_cast<JMSAggregatePanel*>(event->GetTarget());
  const int code = event->GetCode();
  if (code == WPopupEvent::Code) {
    if (!self->window) self->Build();
    if (!self->setupDone) self->Setup();
    if (self->window) self->window->Popup(0, static_cast<const WUXArray*>(nullptr));
    self->UpdateButtons();
    self->UpdateViewingMethod();
  } else if (code == WDataChangeEvent::Code) {
    self->UpdateButtons();
  } else {
    self->CloseWindow();
  }
}

void JMSAggregatePanel::ButtonCB(XOMEvent* event) {
  auto* self = static_cast<JMSAggregatePanel*>(event->GetTarget());
  switch (static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case kAggClose:
      self->CloseWindow();
      break;
    case kAggApply:
      self->Apply();
      break;
    case kAggSetup:
      if (TYRNLayer* image = PostClassSourceImage(self->inputLayer))
        PostClassificationSetupPanel::Open(Open, PostClassificationSetupPanel::kAggregation, image->GetTYRNFile(),
                                           self->metaLayer);
      self->CloseWindow();
      break;
    case kAggHelp:
      YXTShowHelp("Vezide_Rozezi|Aggregate_Panel");
      break;
    case kAggAdd:
      self->Add();
      break;
    case kAggRemove:
      self->Remove();
      break;
    case kAggNew:
      self->NewAggregateClass();
      break;
    case kAggDelete:
      self->DeleteAggregateClasses();
      break;
    case kAggExport:
      self->OpenExport();
      break;
    case kAggPCT:
      self->OpenPCTPanel();
      break;
    default:
      break;
  }
}

void JMSAggregatePanel::SelectionCB(XOMEvent* event) {
  auto* self = static_cast<JMSAggregatePanel*>(event->GetTarget());
  XOMObject* source = event->GetSource();
  if (source == self->viewingRadio) {
    self->SetViewingMode(self->viewingRadio->GetSelection());
    return;
  }
  if (source == self->highlightToggle) {
    self->SetHighlight(self->highlightToggle->GetPressed());
    return;
  }
  self->UpdateButtons();
  const bool inputSide = source == self->inputTable;
  if ((inputSide && (self->viewingMode == kCurrentClasses || self->highlight)) ||
      (!inputSide && self->viewingMode == kCurrentAggregateClasses))
    self->UpdateViewingMethod();
}

void JMSAggregatePanel::ClassChangeCB(XOMEvent* event) {
  auto* self = static_cast<JMSAggregatePanel*>(event->GetTarget());
  DestroyMatchingEvents(EvAny, event->GetCode(), nullptr, self, ClassChangeCB, nullptr);
  const bool inputSide = event->GetSource() == self->inputList;
  if (!inputSide) ::DebugOver(2, "AGG-JMSAggregatePanel::AggregClassChangeCB()\n");
  const int m = self->viewingMode;
  if (inputSide ? m <= kUnassignedClasses : (m == kNormalMode || m >= kAggregateClasses)) self->UpdateViewingMethod();
  self->UpdateButtons();
}

void JMSAggregatePanel::ListGoneCB(XOMEvent* event) {
  auto* self = static_cast<JMSAggregatePanel*>(event->GetTarget());
  if (event->GetSource() == self->inputList) {
    ::DebugOver(2, "AGG:JMSAggregatePanel::InputClassDestroyedCB()  \n");
    self->inputList = nullptr;
  }
  if (event->GetSource() == self->aggregateList) {
    ::DebugOver(2, "AGG:JMSAggregatePanel::AggregClassDestroyedCB()  \n");
    self->aggregateList = nullptr;
  }
}

void JMSAggregatePanel::MetaLayerGoneCB(XOMEvent* event) {
  auto* self = static_cast<JMSAggregatePanel*>(event->GetTarget());
  self->metaLayer = nullptr;
  self->session = nullptr;
  self->DropLists();
  if (self->window) {
    self->window->RemoveCallback(-1, nullptr, EvAny, self, nullptr);
    if (self->window->IsShowing()) self->window->Popdown();
    self->window->RequestDeferredDelete();
    self->window = nullptr;
    self->inputTable = self->aggregateTable = nullptr;
    self->viewingRadio = nullptr;
    self->highlightToggle = nullptr;
  }
}
