// The model editor's script intrinsics, and the table through which the
// program's start-up and its "LaunchModeller" command reach the editor.
#include "base/low/debug.h"
#include "base/low/imptrapcall.h"
#include "base/proj/projinfo.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/shellbase/scriptrun.h"
#include "model/m_marshall.h"
#include "model/m_module.h"
#include "model/m_point.h"
#include "model/m_scriptclasses.h"
#include "modelgui/mcanvas.h"
#include "modelgui/modelapp.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornsymbols.h"

namespace {

VORNNode* LaunchModellerIntrinsic(int, VORNNode**) {
  StartModelEditor(nullptr);
  return nullptr;
}

int TypeOf(const char* name) {
  int id = FindSymbolId(name);
  if (!id) {
    AddSymbolName(name, 0);
    id = FindSymbolId(name);
  }
  return id;
}

bool IsReference(const VORNNode* value) { return value && value->kind == VORN_POINTER; }

// A reference of the type to what the editor holds; without an editor an
// error and a null reference. The editor is never made here.
VORNNode* EditorReference(const char* type, void* (*pick)(ModelApp*)) {
  ModelApp* app = FindModelApp();
  if (!app) {
    VORNScriptError(608, "Modeller intrinsic used outside of Modeller.");
    return NewPointerValue(TypeOf(type), 0, nullptr);
  }
  return NewPointerValue(TypeOf(type), 1, pick(app));
}

VORNNode* GetCanvasIntrinsic(int, VORNNode**) {
  return EditorReference("MCanvas", [](ModelApp* app) -> void* { return app->GetCanvas(0); });
}

VORNNode* GetCurrentModelIntrinsic(int, VORNNode**) {
  return EditorReference("MModel", [](ModelApp* app) -> void* { return app->GetCurrentModel(); });
}

VORNNode* ModuleProgressIntrinsic(int argc, VORNNode** argv) {
  if (argc < 3 || !argv[0] || !IsReference(argv[2]) || !argv[2]->value.pointer.address) return NewNumberValue(0);
  auto* module = static_cast<MModule*>(argv[2]->value.pointer.address);
  const char* message =
      argv[1] && IsStringValue(argv[1]) && argv[1]->kind == VORN_STRING ? argv[1]->value.text : nullptr;
  return NewNumberValue(module->SetProgress(argv[0]->value.number, message) ? 1 : 0);
}

// The georeferencing text of a parameter into a script GeoInfo record, at
// the map position of the pixel and line given; answers the record's
// system text (empty when the record was not one).
VORNNode* TextToGeoInfoIntrinsic(int argc, VORNNode** argv) {
  if (argc < 4) return NewStringValue("");
  const int pixel = static_cast<int>(argv[1]->value.number), line = static_cast<int>(argv[2]->value.number);
  VORNNode* record = argv[3];
  if (!IsReference(record) || (record->code & VORN_TYPE_MASK) != VT_GeoInfo || (record->code & ~VORN_TYPE_MASK) ||
      !record->value.pointer.address) {
    VORNScriptError(600, "Expecting GeoInfo structure in TextToGeoInfo call.");
    return NewStringValue("");
  }
  ProjInfo_t georef;
  InitProjInfo(&georef, 0);
  if (!ParseGeoEditValue(argv[0]->value.text, &georef, nullptr, nullptr)) {
    DebugOver(1, "Could not create ProjInfo in IntMTextToGeoInfo\n");
    InitProjInfo(&georef, 0);
  }
  ProjInfoToGeoInfo(&georef, record->value.pointer.address, pixel, line);
  return NewStringValue(static_cast<const char*>(record->value.pointer.address));
}

// A model point of the script in window coordinates of the canvas.
VORNNode* PointToView(int argc, VORNNode** argv, int y) {
  if (argc < 2 || !IsReference(argv[1]) || (argv[1]->code & VORN_TYPE_MASK) != TypeOf("MPoint")) {
    const char* name = argc >= 2 && IsReference(argv[1]) ? SymbolIdName(argv[1]->code & VORN_TYPE_MASK) : nullptr;
    VORNScriptError(600,
                    "Expecting a pointer to MPoint to transform its\ncoordinates from MCS to VCS.\nBut got a pointer "
                    "to a %s.\n",
                    name ? name : "value");
    return NewNumberValue(0);
  }
  auto* point = static_cast<MPoint*>(argv[1]->value.pointer.address);
  if (!point) {
    VORNScriptError(608, "MPoint* is null.  Please check for the validity\nof your MPoint pointer.");
    return NewNumberValue(0);
  }
  MPoint copy = *point;
  auto* canvas = IsReference(argv[0]) ? static_cast<MCanvas*>(argv[0]->value.pointer.address) : nullptr;
  if (canvas) canvas->GetViewTransform()->Forward(copy);
  return NewNumberValue(y ? copy.y : copy.x);
}

VORNNode* GetXCoordIntrinsic(int argc, VORNNode** argv) { return PointToView(argc, argv, 0); }
VORNNode* GetYCoordIntrinsic(int argc, VORNNode** argv) { return PointToView(argc, argv, 1); }

// A menu command runs outside every script: an error of the start is
// shown and ends here rather than unwinding through the dispatcher.
void StartFromCommand() {
  IMPTrapCallHere([] { StartModelEditor(nullptr); });
}

const TKVModelEditorHooks kHooks = {RegisterModellerIntrinsics, StartFromCommand};

// The program's shell finds the editor through this table as soon as the
// editor is part of the program.
struct InstallAtStart {
  InstallAtStart() {
    if (!TKVGetModelEditorHooks()) TKVSetModelEditorHooks(&kHooks);
  }
} gInstallAtStart;

}  // namespace

void RegisterModellerIntrinsics() {
  static int registered = 0;
  if (registered) return;
  VORNInitInterpreter();
  const VORNScriptTables* tables = VORNGetScriptTables();
  if (!tables || !tables->AddIntrinsic) return;
  registered = 1;
  MRegisterMarshallIntrinsics();
  tables->AddIntrinsic("ModuleProgressFunc", ModuleProgressIntrinsic, "NSR");
  tables->AddIntrinsic("GetCanvas", GetCanvasIntrinsic, "");
  tables->AddIntrinsic("GetCurrentModel", GetCurrentModelIntrinsic, "");
  tables->AddIntrinsic("TextToGeoInfo", TextToGeoInfoIntrinsic, "SNNR");
  if (tables->AddSymbolName && tables->DefineScriptClass && tables->AddIntrinsicMethod) {
    const int id = tables->AddSymbolName("MCanvas", 0);
    tables->DefineScriptClass(id, tables->AddSymbolName("XOMEvObject", 0), 16, 9);
    tables->AddIntrinsicMethod(id, "GetXCoordVCS", GetXCoordIntrinsic, "RR");
    tables->AddIntrinsicMethod(id, "GetYCoordVCS", GetYCoordIntrinsic, "RR");
  }
  for (const char* name : {"LaunchModeller", "LaunchModeler"}) tables->AddIntrinsic(name, LaunchModellerIntrinsic, "");
  MRegisterModelScriptClasses();
}
