// The handlers of the editing commands: the vector tools' modes and commands, rotating and closing shapes, symbol
// data sets, new text, the style chooser and the drawing colour, with their registration.
#include "cv/viewer/editcommands.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/nearest.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnundo.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/render/renderers/tyrnenhance.h"
#include "cv/app/appevents.h"
#include "cv/attrtables/vtxpanel.h"
#include "cv/editing/digitizepolyline.h"
#include "cv/editing/entityeditor.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/pedmeasure.h"
#include "cv/editing/pedtext.h"
#include "cv/editing/pedvectortoolsgui.h"
#include "cv/editing/pointconstraint.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/selection.h"
#include "cv/mapmodel/selectionnode.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/colorselect.h"
#include "cv/styles/stylecommands.h"
#include "cv/styles/stylepanels.h"
#include "cv/viewer/rotationpanel.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/viewwindowcommands.h"
#include "wux/events.h"
#include "wux/window.h"

namespace {

void InstallOwnMode(TYRNViewWindow* window, const char* name) {
  if (FSMPED* machine = window->GetEditMachine()) machine->InstallModeByName(name, 1, 1);
}

// The tools are named after the manager of the window's tool panel.
void* OwnCurrentTool(TYRNViewWindow* window) {
  PEDVectorToolsGUI* panel = window->GetVectorToolsPanel();
  return panel ? panel->GetManager() : nullptr;
}

SelectionNode* EditedNode(TYRNViewWindow* window) {
  PEDVectorToolsGUI* panel = window->GetVectorToolsPanel();
  SelectionNode* node = panel && panel->GetManager() ? panel->GetManager()->GetSelectionNode() : nullptr;
  return node && node->GetLayer() && node->GetLayer()->GetGDBLayer() && node->GetShapeId() >= 0 ? node : nullptr;
}

int OwnEditedLayerType(TYRNViewWindow* window) {
  SelectionNode* node = EditedNode(window);
  return node ? static_cast<int>(GDBGetLayerType(node->GetLayer()->GetGDBLayer(), 0)) : -1;
}

int OwnEditedShapeClosed(TYRNViewWindow* window) {
  SelectionNode* node = EditedNode(window);
  GDBLayer_t* data = node ? node->GetLayer()->GetGDBLayer() : nullptr;
  GDBShape* shape = data ? GDBGetShapeRef(data, node->GetShapeId()) : nullptr;
  return shape ? GDBIsShapeClosed(data, shape) : 0;
}

// The commands the tools carry out themselves; the others wait for their
// own tools.
void OwnToolCommand(TYRNViewWindow* window, const char* command) {
  if (ViewerStartDrawingMode(window, command)) return;
  if (command && !strcasecmp(command, "RotationByAngle")) {
    if (RotationPanel* panel = RotationPanel::GetInstance()) panel->Popup(0, static_cast<const WUXArray*>(nullptr));
    return;
  }
  if (command && !strcasecmp(command, "VertexPanel")) {
    if (VTXPanel* panel = VTXPanel::GetInstance()) panel->Popup(0, static_cast<const WUXArray*>(nullptr));
    return;
  }
  PEDVectorToolsGUI* panel = window->GetVectorToolsPanel();
  PEDVectorToolsMgr* manager = panel ? panel->GetManager() : nullptr;
  if (!manager || !command) return;
  const struct {
    const char* command;
    void (PEDVectorToolsMgr::*step)();
  } steps[] = {
      {"StartVertex", &PEDVectorToolsMgr::GoToStartVertex}, {"PreviousVertex", &PEDVectorToolsMgr::GoToPreviousVertex},
      {"MidVertex", &PEDVectorToolsMgr::GoToMidVertex},     {"NextVertex", &PEDVectorToolsMgr::GoToNextVertex},
      {"EndVertex", &PEDVectorToolsMgr::GoToEndVertex},     {"ShowVertices", &PEDVectorToolsMgr::ToggleShowVertices}};
  for (const auto& s : steps)
    if (!strcasecmp(command, s.command)) return (manager->*s.step)();
  SelectionNode* node = EditedNode(window);
  NodeEditor* editor = manager->GetNodeEditor();
  if (!strcasecmp(command, "VETReverse") && node && editor) {
    // The highlights are drawn for the old order.
    node->UnHighlightAllNodes();
    editor->ReverseVertices();
    node->HighlightAllNodes();
  }
}

RSTAbstract* AsTable(TYRNObject* table) { return dynamic_cast<RSTAbstract*>(table); }

const TYRNEditToolHooks kOwnEditTools = [] {
  TYRNEditToolHooks hooks{};
  hooks.newSymbol = [](TYRNObject* table) { NewSymbol(AsTable(table)); };
  hooks.linkSymbolSet = [](TYRNObject* table) { LinkSymbolSet(nullptr, AsTable(table)); };
  hooks.unlinkSymbolSet = [](TYRNObject* table, int index) { UnlinkSymbolSet(AsTable(table), index); };
  hooks.editSymbolSet = [](TYRNObject* table, int index) { OpenSymbolEditor(nullptr, AsTable(table), index); };
  hooks.symbolFileIndex = [](TYRNObject* table, const char* name) {
    RSTAbstract* rst = AsTable(table);
    return rst ? rst->GetSymbolFileIndex(name) : -1;
  };
  hooks.installMode = InstallOwnMode;
  hooks.currentTool = OwnCurrentTool;
  hooks.editedLayerType = OwnEditedLayerType;
  hooks.editedShapeClosed = OwnEditedShapeClosed;
  hooks.toolCommand = OwnToolCommand;
  hooks.startTextEditing = TextMgrStart;
  return hooks;
}();
const TYRNEditToolHooks* gEdit = &kOwnEditTools;

// Each vector tool has its own instance of a mode, found under the mode's
// name and the tool.
void InstallToolMode(TYRNViewWindow* window, const char* mode) {
  if (!window || !mode || !gEdit->installMode) return;
  void* tool = gEdit->currentTool ? gEdit->currentTool(window) : nullptr;
  char name[160];
  if (tool)
    std::snprintf(name, sizeof name, "%s-%p", mode, tool);
  else
    std::snprintf(name, sizeof name, "%s", mode);
  gEdit->installMode(window, name);
}

struct ModeCommand {
  const char* command;
  const char* mode;
};
const ModeCommand kToolModes[] = {{"VETFind", "PEDFind"},
                                  {"VETAddVertex", "PEDAddVertex"},
                                  {"VETExtend", "PEDSnap"},
                                  {"VETMerge", "PEDMerge"},
                                  {"VETBreak", "PEDBreak"}};

VORNNode* ToolModeCB(TYRNAction* action, TYRNObject*, int, VORNNode**) {
  const char* name = action ? action->GetNameRef() : nullptr;
  TYRNViewWindow* window = ViewerWindow();
  if (!name || !window) return nullptr;
  for (const ModeCommand& entry : kToolModes)
    if (!strcasecmp(name, entry.command)) InstallToolMode(window, entry.mode);
  if (!strcasecmp(name, "VETJoin") || !strcasecmp(name, "VETSplit")) {
    const int type = gEdit->editedLayerType ? gEdit->editedLayerType(window) : -1;
    const int closed = gEdit->editedShapeClosed ? gEdit->editedShapeClosed(window) : 0;
    InstallToolMode(window, JoinSplitMode(!strcasecmp(name, "VETSplit"), type, closed));
  }
  return nullptr;
}

VORNNode* OpenVecEditToolsCB(TYRNAction*, TYRNObject*, int, VORNNode**) {
  if (TYRNViewWindow* window = ViewerWindow()) window->ShowVectorTools(nullptr);
  return nullptr;
}

VORNNode* RotateCB(TYRNAction* action, TYRNObject*, int, VORNNode**) {
  TYRNViewWindow* window = ViewerWindow();
  if (!window || !gEdit->installMode) return nullptr;
  gEdit->installMode(window, "PEDRotate");
  if (action && !strcasecmp(action->GetNameRef(), "RotationByAngle") && gEdit->toolCommand)
    gEdit->toolCommand(window, "RotationByAngle");
  return nullptr;
}

VORNNode* ToolCommandCB(TYRNAction* action, TYRNObject*, int, VORNNode**) {
  TYRNViewWindow* window = ViewerWindow();
  if (window && action && gEdit->toolCommand) gEdit->toolCommand(window, action->GetNameRef());
  return nullptr;
}

// Two vertices are the same point when x and y both differ by less than
// this.
const double kCloseTolerance = 1e-9;

VORNNode* CloseShapeCB(TYRNAction*, TYRNObject*, int, VORNNode**) {
  TYRNProject* project = ViewerProject();
  auto* layer = project ? dynamic_cast<TYRNMapVectorLayer*>(project->GetActiveObject("MapActiveLayer")) : nullptr;
  Selection* selection = layer ? layer->GetSelection() : nullptr;
  if (!selection || selection->GetCount() != 1 || !layer->GetGDBLayer()) return nullptr;
  const int id = selection->GetShapeId(0);
  int count = 0;
  const GDBVertex* vertices = GDBGetVerticesRef(layer->GetGDBLayer(), id, &count);
  if (!vertices || count <= 0) return nullptr;
  const GDBVertex& first = vertices[0];
  const GDBVertex& last = vertices[count - 1];
  if (std::fabs(first.x - last.x) < kCloseTolerance && std::fabs(first.y - last.y) < kCloseTolerance) return nullptr;
  std::vector<GDBVertex> closed(vertices, vertices + count);
  closed.push_back(first);
  if (TYRNUndoManager* undo = TYRNUndoManager::Get()) undo->StartNewUndoStep("@CloseShape:Close Shape");
  layer->SetShapeVertices(id, static_cast<int>(closed.size()), closed.data());
  return nullptr;
}

// ---------------------------------------------------------- symbol data sets

// The target when given (never replaced), else the active object; either
// must be a style table.
TYRNObject* StyleTable(TYRNObject* target) {
  TYRNProject* project = ViewerProject();
  TYRNObject* table = target ? target : project ? project->GetActiveObject(nullptr) : nullptr;
  return table && table->IsA("RST") ? table : nullptr;
}

VORNNode* SymbolDatasetCB(TYRNAction* action, TYRNObject* target, int argc, VORNNode** argv) {
  const char* name = action ? action->GetNameRef() : "";
  TYRNObject* table = StyleTable(target);
  if (!table) return nullptr;
  if (!strcasecmp(name, "CreateSymbolDataset")) {
    if (gEdit->newSymbol) gEdit->newSymbol(table);
    return nullptr;
  }
  if (!strcasecmp(name, "LinkSymbolDataset")) {
    if (gEdit->linkSymbolSet) gEdit->linkSymbolSet(table);
    return nullptr;
  }
  int index = -1;
  const bool byName = strcasestr(name, "ByName") != nullptr;
  if (byName) {
    const char* file = ViewerArgText(argc, argv, 0);
    if (!file || !gEdit->symbolFileIndex) return nullptr;
    index = gEdit->symbolFileIndex(table, file);
  } else if (argc >= 1 && argv && argv[0] && argv[0]->kind == VORN_NUMBER) {
    index = static_cast<int>(argv[0]->value.number);
  }
  if (index < 0) return nullptr;
  void (*operation)(TYRNObject*, int) = !strncasecmp(name, "Unlink", 6) ? gEdit->unlinkSymbolSet : gEdit->editSymbolSet;
  if (operation) operation(table, index);
  return nullptr;
}

// ---------------------------------------------------------- text and styles

// The text-editing manager the first NewText made; its mode's start and end
// press and release the command's button.
XOMEvObject* gTextManager = nullptr;

void TextModeCB(XOMEvent* event) {
  ViewerSetCommandButtonPressed(ViewerWindow(), static_cast<TYRNAction*>(event->GetUserData()),
                                event->GetCode() == PEDEnteringModeEvent::Code);
}

void TextManagerGoneCB(XOMEvent* event) {
  if (event->GetSource() == gTextManager) gTextManager = nullptr;
}

VORNNode* NewTextCB(TYRNAction* action, TYRNObject*, int, VORNNode**) {
  XOMEvObject* manager = gEdit->startTextEditing ? gEdit->startTextEditing() : nullptr;
  if (manager && !gTextManager) {
    gTextManager = manager;
    manager->AddCallback(WObjectDestroyEvent::Code, TextManagerGoneCB, EvImmediate, nullptr, nullptr);
  }
  if (!gTextManager || !ViewerWindow()) return nullptr;
  // A callback registered again is kept once: the button is bound once,
  // however often the command runs.
  gTextManager->AddCallback(PEDEnteringModeEvent::Code, TextModeCB, EvNormal, nullptr, action);
  gTextManager->AddCallback(PEDLeavingModeEvent::Code, TextModeCB, EvNormal, nullptr, action);
  return nullptr;
}

// A program without the text editor greys the command.
int TextEditingAvailable(TYRNAction*, TYRNObject*) { return gTextManager || gEdit->startTextEditing; }

struct StyleChooser {
  const char* command;
  int kind;
};
const StyleChooser kStyleChoosers[] = {{"SymbolDisplayInterface", 1},
                                       {"LineDisplayInterface", 2},
                                       {"AreaDisplayInterface", 3},
                                       {"TextDisplayInterface", 4}};

WUXParent* WindowElement() {
  TYRNViewWindow* window = ViewerWindow();
  return window ? static_cast<WUXParent*>(window->GetToolkitWindow()) : nullptr;
}

VORNNode* StyleChooserCB(TYRNAction* action, TYRNObject*, int, VORNNode**) {
  const char* name = action ? action->GetNameRef() : "";
  for (const StyleChooser& chooser : kStyleChoosers)
    if (!strcasecmp(name, chooser.command) && gEdit->openStyleChooser && WindowElement())
      gEdit->openStyleChooser(chooser.kind, WindowElement(), ViewerCurrentMap());
  return nullptr;
}

void (*gGeneralizationOpener)(WUXParent* parent) = nullptr;

VORNNode* GeneralizationModulesCB(TYRNAction*, TYRNObject*, int, VORNNode**) {
  void (*open)(WUXParent*) = gEdit->generalizationModules ? gEdit->generalizationModules : gGeneralizationOpener;
  if (GetDebugMode() && open && WindowElement()) open(WindowElement());
  return nullptr;
}

// ---------------------------------------------------------- colour

void PanelColourCB(XOMEvent* event) {
  auto* panel = dynamic_cast<ColorPanel*>(event->GetSource());
  TYRNProject* project = ViewerProject();
  if (panel && project && panel->GetColorObject()) project->SetCurrentColor(panel->GetColorObject());
}

VORNNode* ColorSelectorCB(TYRNAction*, TYRNObject*, int, VORNNode**) {
  TYRNProject* project = ViewerProject();
  TYRNViewWindow* window = ViewerWindow();
  if (!project) return nullptr;
  TYRNColor* current = project->GetCurrentColor();
  const XOMColor colour = current ? current->GetXOMColor() : XOMColor{};
  if (TYRNObject* former = project->GetNamedChild("CurrentColorPanel")) former->DestroyNow();
  auto* panel = new ColorPanel(window ? static_cast<WUXParent*>(window->GetToolkitWindow()) : nullptr, project,
                               "CurrentColorPanel", "@ColorSelection:Color Selection", &colour);
  // The kind the layer is drawn with, known before its first drawing too.
  auto* rgb = dynamic_cast<TYRNMapRGBLayer*>(project->GetActiveObject(nullptr));
  if (rgb && rgb->GetEnhancementKind() > TYRN_ENHANCE_NONE) panel->SetColorSpace(3);
  panel->AddCallback(WUXValueChangedEvent::Code, PanelColourCB, EvNormal, nullptr, nullptr);
  panel->Popup(0);
  return nullptr;
}

}  // namespace

void TYRNSetGeneralizationModulesOpener(void (*open)(WUXParent* parent)) { gGeneralizationOpener = open; }

const TYRNEditToolHooks* TYRNSetEditToolHooks(const TYRNEditToolHooks* hooks) {
  const TYRNEditToolHooks* former = gEdit;
  gEdit = hooks ? hooks : &kOwnEditTools;
  return former;
}

const char* JoinSplitMode(int split, int layerType, int closed) {
  int polygon = -1;
  if (layerType == 0) polygon = closed ? 1 : 0;
  if (layerType == 2 || layerType == 4) polygon = 1;
  if (layerType == 1 || layerType == 6) polygon = 0;
  if (polygon < 0) return nullptr;
  if (split) return polygon ? "PEDSplitPolygon" : "PEDSplit";
  return polygon ? "PEDJoinPolygon" : "PEDJoin";
}

void RegisterEditCommands() {
  for (const ModeCommand& entry : kToolModes) BindActionHandler(entry.command, ToolModeCB, nullptr);
  BindActionHandler("OpenVecEditTools", OpenVecEditToolsCB, nullptr);
  BindActionHandler("VETJoin", ToolModeCB, nullptr);
  BindActionHandler("VETSplit", ToolModeCB, nullptr);
  BindActionHandler("FreeRotation", RotateCB, nullptr);
  BindActionHandler("RotationByAngle", RotateCB, nullptr);
  for (const char* name : {"VETReverse",         "MirrorX",    "MirrorY",   "StartVertex",      "PreviousVertex",
                           "MidVertex",          "NextVertex", "EndVertex", "ShowVertices",     "VertexPanel",
                           "NewPoints",          "NewLine",    "NewTrace",  "NewRectangle",     "NewSquare",
                           "NewRectangleSquare", "NewEllipse", "NewCircle", "NewEllipseCircle", "NewPolygon",
                           "PolygonSeeding",     "EraseLine",  "EraseFill", "ErasePolygon",     "RasterFill"})
    BindActionHandler(name, ToolCommandCB, nullptr);
  BindActionHandler("CloseShape", CloseShapeCB, nullptr);
  for (const char* name : {"CreateSymbolDataset", "LinkSymbolDataset", "UnlinkSymbolDatasetByIndex",
                           "UnlinkSymbolDatasetByName", "EditSymbolDatasetByIndex", "EditSymbolDatasetByName"})
    BindActionHandler(name, SymbolDatasetCB, nullptr);
  BindActionHandler("ColorSelector", ColorSelectorCB, nullptr);
  BindActionHandler("NewText", NewTextCB, TextEditingAvailable);
  for (const StyleChooser& chooser : kStyleChoosers) BindActionHandler(chooser.command, StyleChooserCB, nullptr);
  // A developers' list: users never see it.
  if (GetDebugMode()) BindActionHandler("LaunchGeneralizationModules", GeneralizationModulesCB, nullptr);
}
