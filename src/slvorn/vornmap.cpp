// Script classes over the application's own objects: the application, the
// project, maps and map areas, raster export of a map, the edit-mode
// machine and tree widgets, with the application's event-code globals.
#include "slvorn/vornmap.h"

#include <strings.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/gdb/core/segments.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/mapscale.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/clipboard.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntask.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/editing/fsmped.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/printing/printview.h"
#include "cv/printing/rasterexport.h"
#include "cv/viewer/projectview.h"
#include "cv/viewer/viewwindow.h"
#include "gearkit/wuutil.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornsymbols.h"
#include "slvorn/vorntyrn.h"
#include "wux/yxt/yxttree.h"

namespace {

// Lets scripts work on the application's objects by wrapping C++ calls in handlers. A handler gets
// its arguments as value nodes with the object in argv[0], unwraps them with small helpers, makes
// the call and returns a new node, or null when there is nothing to give. The registration
// functions near the end bind the handlers to class and method names with signatures, once per
// start of the interpreter. They also create the globals theApp and theProject, and a hook in the
// application keeps theProject pointing at the current project.
int Id(const char* name) {
  AddSymbolName(name, 0);
  return FindSymbolId(name);
}

// Null for a missing node and for any kind that holds no address, so callers can cast the result
// without looking at the kind.
void* Address(VORNNode* value) {
  return value && (value->kind == VORN_POINTER || value->kind == VORN_BUFFER) ? value->value.pointer.address : nullptr;
}
// Entries a pointer argument holds.
int64_t Entries(VORNNode* value) {
  return value && (value->kind == VORN_POINTER || value->kind == VORN_BUFFER) ? value->value.pointer.count : 0;
}
// The address must have been stored as a TYRNObject pointer, because the static cast trusts that.
// The dynamic cast then checks the real class and gives null for an object of another one.
template <class T>
T* As(VORNNode* value) {
  return dynamic_cast<T*>(static_cast<TYRNObject*>(Address(value)));
}
// A missing argument or one of another kind reads as an empty text, and below as the number 0, so
// handlers need no kind checks of their own.
const char* Text(VORNNode* value) { return value && value->kind == VORN_STRING ? value->value.text : ""; }
double Number(VORNNode* value) { return value && value->kind == VORN_NUMBER ? value->value.number : 0.0; }
// The fraction is cut off towards zero: 2.9 gives 2 and -2.9 gives -2.
int Integer(VORNNode* value) { return static_cast<int>(Number(value)); }
VORNNode* Truth(int on) { return NewNumberValue(on ? 1 : 0); }
VORNNode* TextValue(const char* text) { return NewStringValue(text ? text : ""); }

// ---- TKVApp ----

TKVApp* App(VORNNode* value) { return As<TKVApp>(value); }

VORNNode* AppNewProject(int, VORNNode** argv) {
  TKVApp* app = App(argv[0]);
  // The node the action returns is not needed and is freed here. If no action has this name, the
  // project that is already there is returned.
  if (TYRNAction* action = FindAction("NewProject")) FreeValueNode(action->Invoke(nullptr, 0, nullptr));
  // The action asks the application for the new project by an event: it
  // is delivered here, so that the project given is the new one.
  WUDispatchEvents(EvAllButLowest);
  return CreateTYRNPtrNode(app ? app->GetProject(0) : nullptr);
}
// Walks from the application to project 0, its view window and that window's edit machine. A
// missing link, or a window of another class, ends in a null pointer value rather than an error.
VORNNode* AppGetPedMgrRef(int, VORNNode** argv) {
  TKVApp* app = App(argv[0]);
  TYRNProject* project = app ? app->GetProject(0) : nullptr;
  auto* window = project ? dynamic_cast<TYRNViewWindow*>(project->GetViewWindow()) : nullptr;
  return CreateTYRNPtrNode(window ? window->GetEditMachine() : nullptr);
}
VORNNode* AppIsProjectModified(int, VORNNode** argv) {
  TYRNProject* project = App(argv[0]) ? App(argv[0])->GetProject(0) : nullptr;
  return Truth(project && project->IsModified());
}
VORNNode* AppIsProjectNamed(int, VORNNode** argv) {
  TYRNProject* project = App(argv[0]) ? App(argv[0])->GetProject(0) : nullptr;
  const char* name = project ? project->GetNameRef() : nullptr;
  // The empty-name test comes first, so IsNamedProject is asked only about a real text.
  return Truth(name && *name && IsNamedProject(name));
}
// The XY array must hold two entries.
bool HasTwoEntries(VORNNode* array, const char* method) {
  // To be called before the array is written, since the handlers store xy[0] and xy[1] without a
  // further check. On failure the error is already raised and the handler just returns null.
  const int64_t entries = Entries(array);
  if (entries >= 2) return true;
  ScriptError(608, "TYRNMap.%s() ... XY argument\n has only %d entries but requires 2.", method,
              static_cast<int>(entries));
  return false;
}
VORNNode* AppGetCursorPaperPosition(int, VORNNode** argv) {
  if (!HasTwoEntries(argv[1], "GetCursorPaperPosition")) return nullptr;
  auto* xy = static_cast<double*>(Address(argv[1]));
  if (TKVApp* app = App(argv[0])) app->GetCursorPosition(&xy[0], &xy[1]);
  return NewNumberValue(1);
}
VORNNode* AppGetCursorGeorefPosition(int argc, VORNNode** argv) {
  if (!HasTwoEntries(argv[1], "GetCursorGeorefPosition")) return nullptr;
  auto* xy = static_cast<double*>(Address(argv[1]));
  // The map area is optional; null tells the application that the script named none.
  TYRNObject* given = argc >= 3 ? static_cast<TYRNObject*>(Address(argv[2])) : nullptr;
  TYRNObject* used = nullptr;
  TKVApp* app = App(argv[0]);
  // When a position was found but no area was reported back, the area the script gave counts as
  // the one used.
  if (app && app->GetCursorGeoPosition(&xy[0], &xy[1], given, &used) && !used) used = given;
  if (!app) used = nullptr;
  // With no area the result is a pointer value with a count of 0 and a null address, so a script
  // can test it.
  return NewPointerValue(Id("TYRNMapArea"), used ? 1 : 0, used);
}

// ---- TYRNProject ----

TYRNProject* Project(VORNNode* value) { return As<TYRNProject>(value); }

VORNNode* ProjWriteToFile(int, VORNNode** argv) {
  if (TYRNProject* project = Project(argv[0])) project->SaveProject(Text(argv[1]));
  return nullptr;
}
VORNNode* ProjCreateMap(int argc, VORNNode** argv) {
  TYRNProject* project = Project(argv[0]);
  if (!project) return CreateTYRNPtrNode(nullptr);
  // A missing name is passed as null, not as an empty text, which keeps the two cases apart for
  // the constructor.
  return CreateTYRNPtrNode(new TYRNMap(project, argc >= 2 ? Text(argv[1]) : nullptr));
}
VORNNode* ProjOpenMap(int, VORNNode** argv) {
  TYRNProject* project = Project(argv[0]);
  return CreateTYRNPtrNode(project ? project->LoadMapFile(Text(argv[1])) : nullptr);
}
VORNNode* ProjSetCurrentViewWindow(int, VORNNode** argv) {
  if (TYRNProject* project = Project(argv[0])) project->SetViewWindow(static_cast<TYRNObject*>(Address(argv[1])));
  return nullptr;
}
VORNNode* ProjGetCurrentViewWindow(int, VORNNode** argv) {
  TYRNProject* project = Project(argv[0]);
  return CreateTYRNPtrNode(project ? project->GetViewWindow() : nullptr);
}
VORNNode* ProjGetDefaultMap(int, VORNNode** argv) {
  TYRNProject* project = Project(argv[0]);
  return CreateTYRNPtrNode(project ? project->GetCurrentMap() : nullptr);
}
VORNNode* ProjGetActiveObject(int, VORNNode** argv) {
  TYRNProject* project = Project(argv[0]);
  return CreateTYRNPtrNode(project ? project->GetActiveObject(nullptr) : nullptr);
}
VORNNode* ProjSetActiveObject(int, VORNNode** argv) {
  if (TYRNProject* project = Project(argv[0])) project->SetActiveObject(static_cast<TYRNObject*>(Address(argv[1])));
  return nullptr;
}
VORNNode* ProjGetLanthryFiles(int, VORNNode** argv) {
  TYRNProject* project = Project(argv[0]);
  FMFileManager* manager = project ? project->GetFileManager() : nullptr;
  StringList names = nullptr;
  const int count = manager ? manager->GetChildCount() : 0;
  // Goes from index to file id to name. Files without a name are left out, so the list can be
  // shorter than the child count.
  for (int n = 0; n < count; ++n)
    if (const char* name = manager->GetFileName(manager->GetFileIdAt(n))) names = AddStringToList(names, name);
  HeapList owned(names);
  return NewStringListValue(owned.get());
}
VORNNode* ProjGetFileLayers(int, VORNNode** argv) {
  // The file and the segment type are both checked before the error state is looked at, so a call
  // with two bad arguments raises both messages.
  FILE* file = EvalFileSpecifier(argv[1], -1);
  TYRNFile* tyrnFile = file ? fp2TYRNFile(file) : nullptr;
  if (!tyrnFile) ScriptError(608, "Invalid FileId `%d' in GetFileLayers().\n", static_cast<int>(Number(argv[1])));
  const int type = GDBShortNameToLayerType(Text(argv[2]));
  if (type == -1) ScriptError(608, "Unrecognised segment type `%s' in GetFileLayers().\n", Text(argv[2]));
  StringList descriptions = nullptr;
  // After an error the walk is skipped, and the script still gets a list value, an empty one.
  if (!VORNGetErrorState() && tyrnFile) {
    for (TYRNLayer* layer = tyrnFile->GetLayerRef(type, -1); layer; layer = tyrnFile->GetNextLayerRef(layer)) {
      char* text = layer->GetFullDescription(0, 1);
      descriptions = AddStringToList(descriptions, text ? text : "");
      // The description belongs to the caller and was allocated for free(). The list must have its
      // entry before this line.
      std::free(text);
    }
  }
  HeapList owned(descriptions);
  return NewStringListValue(owned.get());
}
VORNNode* ReadProjectFile(int, VORNNode** argv) { return CreateTYRNPtrNode(LoadProject(Text(argv[0]))); }

// ---- TYRNMap ----

TYRNMap* Map(VORNNode* value) { return As<TYRNMap>(value); }

VORNNode* MapGetDescription(int, VORNNode** argv) { return TextValue(Map(argv[0])->GetDescription()); }
VORNNode* MapSetDescription(int, VORNNode** argv) {
  Map(argv[0])->SetDescription(Text(argv[1]));
  return nullptr;
}
VORNNode* MapSetPaperSize(int, VORNNode** argv) {
  // The origin is set to 0, 0 and the script gives only width and height.
  Map(argv[0])->SetPaperSize(0, 0, Number(argv[1]), Number(argv[2]));
  return nullptr;
}
VORNNode* MapGetPaperXSize(int, VORNNode** argv) {
  TYRNPaperRect rect{};
  Map(argv[0])->GetPaperRect(&rect);
  return NewNumberValue(rect.width);
}
VORNNode* MapGetPaperYSize(int, VORNNode** argv) {
  TYRNPaperRect rect{};
  Map(argv[0])->GetPaperRect(&rect);
  return NewNumberValue(rect.height);
}
VORNNode* MapCreateArea(int argc, VORNNode** argv) {
  TYRNMap* map = Map(argv[0]);
  // NewArea gives an index, which is turned into the object here. If none is found, naming is
  // skipped and a null pointer value goes back.
  TYRNMapArea* area = map->FindAreaByIndex(map->NewArea(-1, -1));
  if (area && argc >= 2) {
    // The one optional text serves as both name and description.
    area->SetName(Text(argv[1]));
    area->SetDescription(Text(argv[1]));
  }
  return CreateTYRNPtrNode(area);
}
VORNNode* MapAddLayer(int, VORNNode** argv) {
  auto* layer = static_cast<TYRNObject*>(Address(argv[1]));
  Map(argv[0])->AddLayer(dynamic_cast<TYRNMapLayer*>(layer), As<TYRNMapArea>(argv[2]), 1, 1, 0);
  return nullptr;
}
VORNNode* MapGetDefaultArea(int, VORNNode** argv) { return CreateTYRNPtrNode(Map(argv[0])->GetCurrentArea()); }
VORNNode* MapGetDefaultLayer(int argc, VORNNode** argv) {
  return CreateTYRNPtrNode(Map(argv[0])->GetCurrentLayer(argc >= 2 ? Text(argv[1]) : nullptr));
}
VORNNode* MapCreateExportRaster(int, VORNNode** argv) {
  TYRNMap* map = Map(argv[0]);
  if (!map) return nullptr;
  auto* exporter = new TYRNExportRaster(map, nullptr);
  // The exporter becomes a child of the map it renders; the script receives a plain pointer to it.
  exporter->ChangeParent(map);
  return CreateTYRNPtrNode(exporter);
}

// ---- TYRNMapArea ----

TYRNMapArea* Area(VORNNode* value) { return As<TYRNMapArea>(value); }

VORNNode* AreaGetDescription(int, VORNNode** argv) { return TextValue(Area(argv[0])->GetDescription()); }
VORNNode* AreaSetDescription(int, VORNNode** argv) {
  Area(argv[0])->SetDescription(Text(argv[1]));
  return nullptr;
}
VORNNode* AreaGetScale(int, VORNNode** argv) { return NewNumberValue(Area(argv[0])->GetScale()); }
VORNNode* AreaSetScale(int, VORNNode** argv) {
  Area(argv[0])->SetScale(Number(argv[1]), 0);
  return nullptr;
}
VORNNode* AreaGetGeorefRef(int, VORNNode** argv) { return CreateTYRNPtrNode(Area(argv[0])->GetGeorefRef()); }
// Writes four doubles in the order of the XYRange fields XMin, YMin, XMax and YMax, as
// RegisterMapIntrinsics defines them. A change to either order has to be made in both places and
// in SetPaperRange.
VORNNode* AreaGetPaperRange(int, VORNNode** argv) {
  const ANCRect rect = Area(argv[0])->GetPaperRect();
  auto* range = static_cast<double*>(Address(argv[1]));
  range[0] = rect.x0;
  range[1] = rect.y0;
  range[2] = rect.x1;
  range[3] = rect.y1;
  return nullptr;
}
VORNNode* AreaSetPaperRange(int argc, VORNNode** argv) {
  const auto* range = static_cast<const double*>(Address(argv[1]));
  // The flag after the range is optional and counts as 0 when left out.
  Area(argv[0])->SetPaperExtents(range[0], range[1], range[2], range[3], argc >= 3 ? Integer(argv[2]) : 0);
  return nullptr;
}
VORNNode* AreaSetPaperPosition(int argc, VORNNode** argv) {
  Area(argv[0])->SetPaperOrigin(Number(argv[1]), Number(argv[2]), argc >= 4 ? Integer(argv[3]) : 0);
  return nullptr;
}
// Converts count points of the two arrays in place; 1 when every point was
// inside the area.
VORNNode* ConvertPoints(VORNNode** argv, const char* method,
                        int (TYRNMapArea::*convert)(double, double, double*, double*) const) {
  const int count = Integer(argv[3]);
  const char* axis[] = {"X", "Y"};
  // Both arrays are measured before a point is converted, so a call that fails here leaves both
  // unchanged. With 5 X entries, 3 Y entries and a count of 4, the message names Y, 3 and 4.
  for (int i = 0; i < 2; ++i) {
    const int64_t entries = Entries(argv[1 + i]);
    if (entries < count) {
      ScriptError(608, "TYRNMapArea.%s() ... %s argument\n has only %d entries, while count is %d.", method, axis[i],
                  static_cast<int>(entries), count);
      return nullptr;
    }
  }
  TYRNMapArea* area = Area(argv[0]);
  auto* x = static_cast<double*>(Address(argv[1]));
  auto* y = static_cast<double*>(Address(argv[2]));
  int inside = 1;
  // A count of 0 or less converts nothing and the result is 1.
  for (int i = 0; i < count; ++i) {
    double cx = 0, cy = 0;
    // One point outside turns the result to 0 for good, but the loop goes on, so the remaining
    // points are converted as well.
    if (!(area->*convert)(x[i], y[i], &cx, &cy)) inside = 0;
    // The results replace the inputs even for a point outside; what the conversion did not set
    // becomes 0.
    x[i] = cx;
    y[i] = cy;
  }
  return Truth(inside);
}
VORNNode* AreaPaperToGeoref(int, VORNNode** argv) {
  return ConvertPoints(argv, "PaperToGeoref", &TYRNMapArea::PaperToGeoref);
}
VORNNode* AreaGeorefToPaper(int, VORNNode** argv) {
  return ConvertPoints(argv, "GeorefToPaper", &TYRNMapArea::GeorefToPaper);
}

// The position in this table is the anchor number given to the map area: row by row from the top,
// so TopLeft is 0, MiddleCentre 4 and BottomRight 8. Reordering the names would silently move the
// anchors.
const char* const kAnchorNames[] = {"TopLeft",     "TopCentre",  "TopRight",     "MiddleLeft", "MiddleCentre",
                                    "MiddleRight", "BottomLeft", "BottomCentre", "BottomRight"};

// The anchor's georeferenced point into the Vertex (X, Y, Z); false after
// an unknown name.
bool AnchorInto(VORNNode** argv) {
  int index = -1;
  // Case is ignored and the loop ends at the first match; "bottomright" gives 8. An index still at
  // -1 afterwards means an unknown name.
  for (int i = 0; i < 9 && index < 0; ++i)
    if (strcasecmp(Text(argv[1]), kAnchorNames[i]) == 0) index = i;
  if (index < 0) {
    ScriptError(608,
                "Unknown anchor id:%s.  Use one of\nTopLeft, TopCentre, TopRight, MiddleLeft, MiddleCentre,\n"
                "MiddleRight, BottomLeft, BottomCentre or BottomRight.",
                Text(argv[1]));
    return false;
  }
  const ANCPoint point = Area(argv[0])->GetAnchorGroundPoint(index);
  // If an error is set by now, the script's Vertex is left as it was.
  if (VORNGetErrorState()) return false;
  auto* vertex = static_cast<double*>(Address(argv[2]));
  vertex[0] = point.x;
  vertex[1] = point.y;
  vertex[2] = point.z;
  return true;
}
VORNNode* AreaGetAnchorCoord(int, VORNNode** argv) {
  AnchorInto(argv);
  return nullptr;
}
VORNNode* AreaGetAnchorCoordPaper(int, VORNNode** argv) {
  if (!AnchorInto(argv)) return nullptr;
  auto* vertex = static_cast<double*>(Address(argv[2]));
  // Converts in place, which works because X and Y go in by value before the results are written
  // over them. Z keeps the ground value.
  Area(argv[0])->GeorefToPaper(vertex[0], vertex[1], &vertex[0], &vertex[1]);
  return nullptr;
}
VORNNode* AreaSetProjection(int, VORNNode** argv) {
  TYRNMapArea* area = Area(argv[0]);
  TYRNGeoref* georef = area->GetGeorefRef();
  ProjInfo_t projection{};
  // The conversion wants the raster size of the area's georeference; an area without one passes 0
  // by 0.
  GeoInfoToProjInfo(Address(argv[1]), &projection, georef ? static_cast<int>(georef->GetXSize()) : 0,
                    georef ? static_cast<int>(georef->GetYSize()) : 0);
  area->SetProjection(&projection);
  return nullptr;
}
VORNNode* AreaSetGeoULLR(int, VORNNode** argv) {
  // The second and fourth numbers change places: a script's 100, 900, 500, 200 is passed on as
  // 100, 200, 500, 900, so the corners' Y values arrive with the last one first.
  Area(argv[0])->SetGroundExtents(Number(argv[1]), Number(argv[4]), Number(argv[3]), Number(argv[2]), 0, 1);
  return nullptr;
}

// ---- TYRNExportRaster ----

// Format numbers of the raster files the export writes through the data
// access layer's device.
enum { kExportTIFF = 7, kExportJPEG = 26 };

// Shared by the raster formats, which differ only in device name and format number. If the size
// cannot be computed or the device does not open, nothing is rendered and no script error is
// raised here.
void RenderToFile(VORNNode** argv, const char* device, int format) {
  auto* exporter = As<TYRNExportRaster>(argv[0]);
  TYRNMap* map = exporter ? exporter->GetMap() : nullptr;
  if (!map) return;
  const char* path = Text(argv[1]);
  // Created only after the map is known to exist, so the early return above has nothing to
  // release; from here on the code always reaches the destroy call.
  VDS_t* vds = OMXCreateVDS();
  // An existing file is removed before the size is computed and the device opened, so it is gone
  // even when one of those steps fails.
  if (DKCheck(path)) DKDelete(path);
  const double width = map->GetPaperWidth(), height = map->GetPaperHeight();
  // The checked resolution, not the script's number, is used both for the band sizes and for the
  // device, so the two agree.
  const double dpi = Validate_DPI(Number(argv[2]), width, height);
  int pixels = 0, bandRows = 0, rows = 0;
  double bandMm = 0;
  if (ComputeOffsetParams(width, height, dpi, &pixels, &bandRows, &rows, &bandMm)) {
    // The exporter gets the same pixel and row counts as the device opened next; a change to one
    // call needs the same change in the other.
    exporter->SetUp({pixels, bandRows, rows, static_cast<double>(pixels), static_cast<double>(rows)}, vds, nullptr);
    if (OMXOpenDevice(vds, device, format, path, 24, pixels, bandRows, rows, dpi, 0, "", -1)) {
      // The guard lives to the end of this block, so it covers the redraw, the bands and the
      // closing of the device.
      const TYRNScaleRangeOff scaleRange(map);
      OMXRedraw(vds);
      exporter->RunBands();
      // The exporter's task, if there is one, is uninstalled while the device is still open; the
      // device and then the VDS go after it.
      if (exporter->GetTask()) exporter->GetTask()->Uninstall();
      OMXCloseDevice(vds);
    }
  }
  OMXDestroyVDS(vds);
}
VORNNode* RenderZYQDSK(int, VORNNode** argv) {
  RenderToFile(argv, "GDIZYQDSK file", 0);
  return nullptr;
}
VORNNode* RenderTIFF(int, VORNNode** argv) {
  RenderToFile(argv, "GDIGDB file", kExportTIFF);
  return nullptr;
}
// Each method writes the format it names.
VORNNode* RenderBITMAP(int, VORNNode** argv) {
  RenderToFile(argv, "GDIGDB file", GDB_FORMAT_BMP);
  return nullptr;
}
VORNNode* RenderJPEG(int, VORNNode** argv) {
  RenderToFile(argv, "GDIGDB file", kExportJPEG);
  return nullptr;
}
VORNNode* RenderHPRTL(int, VORNNode**) { return nullptr; }

// ---- FSMPED ----

VORNNode* PedRemoveCurrentMode(int, VORNNode** argv) {
  if (auto* machine = As<FSMPED>(argv[0])) machine->RemoveCurrentMode();
  return nullptr;
}

// ---- YXTTree and YXTTreeItem ----

XOMEvObject* Element(VORNNode* value) { return static_cast<XOMEvObject*>(Address(value)); }
// Widget values hold an XOMEvObject address, not a TYRNObject one, so they are unwrapped through
// Element. Using As on them would misread the address.
YXTTreeItem* Item(VORNNode* value) { return dynamic_cast<YXTTreeItem*>(Element(value)); }
VORNNode* ItemValue(YXTTreeItem* item) {
  // Cast back to XOMEvObject before storing, because Element reads the address as that type and a
  // base class can lie at another address than the item. The count is 1 even for a null item.
  return NewPointerValue(Id("YXTTreeItem"), 1, item ? static_cast<XOMEvObject*>(item) : nullptr);
}

VORNNode* TreeGetRoot(int, VORNNode** argv) {
  auto* tree = dynamic_cast<YXTTree*>(Element(argv[0]));
  return ItemValue(tree ? tree->GetRoot() : nullptr);
}
VORNNode* ItemGetText(int, VORNNode** argv) {
  YXTTreeItem* item = Item(argv[0]);
  return TextValue(item ? item->GetText() : nullptr);
}
VORNNode* ItemGetCount(int, VORNNode** argv) {
  YXTTreeItem* item = Item(argv[0]);
  return NewNumberValue(item ? item->GetCount() : 0);
}
VORNNode* ItemGetItem(int, VORNNode** argv) {
  YXTTreeItem* item = Item(argv[0]);
  const int index = Integer(argv[1]);
  // Indices start at 0. With three children 0 to 2 give an item, and anything else gives a null
  // pointer value instead of an error.
  return ItemValue(item && index >= 0 && index < item->GetCount() ? item->GetItem(index) : nullptr);
}
VORNNode* ItemSetText(int argc, VORNNode** argv) {
  YXTTreeItem* item = Item(argv[0]);
  if (item && argc >= 2) item->SetText(Text(argv[1]), 1);
  return nullptr;
}
VORNNode* ItemSelect(int argc, VORNNode** argv) {
  const char* word = argc >= 2 ? Text(argv[1]) : "NONE";
  // Stays -1 only for an unknown word, which raises an error before the item is touched. A missing
  // word counts as NONE, and case is ignored.
  int modifier = -1;
  if (strcasecmp(word, "NONE") == 0)
    modifier = 0;
  else if (strcasecmp(word, "SHIFT") == 0)
    modifier = 1;
  else if (strcasecmp(word, "CONTROL") == 0)
    modifier = 4;
  if (modifier < 0) {
    ScriptError(607, "Unexpected argument");
    return nullptr;
  }
  if (YXTTreeItem* item = Item(argv[0])) item->SelectAndHighligth(modifier);
  return nullptr;
}
VORNNode* ItemPopupMenu(int, VORNNode** argv) {
  if (YXTTreeItem* item = Item(argv[0])) item->PopupMenu(-1, -1, 0, 0);
  return nullptr;
}
VORNNode* ItemGetObject(int, VORNNode** argv) {
  // Only a GenericItem carries an application object; other tree items give a null pointer value.
  auto* item = dynamic_cast<GenericItem*>(Element(argv[0]));
  TYRNObject* object = item ? item->GetObject() : nullptr;
  // Typed as the base class TYRNObject, whatever the object really is, and stored in the form that
  // As expects.
  return NewPointerValue(Id("TYRNObject"), 1, object);
}
VORNNode* ItemSetChecked(int, VORNNode** argv) {
  // Any number above 0 checks the item, while 0 and negative numbers uncheck it.
  if (YXTTreeItem* item = Item(argv[0])) item->SetChecked(Number(argv[1]) > 0, 1);
  return NewNumberValue(0);
}
VORNNode* ItemIsChecked(int, VORNNode** argv) {
  YXTTreeItem* item = Item(argv[0]);
  return NewNumberValue(item ? item->IsChecked() : 0);
}

// ---- the registry's class names ----

struct ClassName {
  const char* name;
  // Where a base is itself in the table, its row comes before the classes built on it, as with
  // TYRNRenderer, TYRNOMXRenderer and then TYRNOMXPrintRenderer. New rows should keep to that.
  const char* base;
};

// In this order; a name the registry already knows keeps what its own
// subsystem registered, create function included.
const ClassName kClassNames[] = {
    {"TYRNUndo", "CLPBDExternalizable"},
    {"TYRNAbstractMap", "TYRNUndo"},
    {"TYRNMap", "TYRNAbstractMap"},
    {"MahMap", "TYRNMap"},
    {"CmdMap", "TYRNMap"},
    {"TYRNMapArea", "TYRNUndo"},
    {"TKVApp", "TYRNObject"},
    {"TYRNFMOwner", "CLPBDExternalizable"},
    {"TYRNProject", "TYRNFMOwner"},
    {"TYRNFactoryBuilder", "TYRNUndo"},
    {"FMGDBFile", "TYRNFactoryBuilder"},
    {"FMLayerInfo", "TYRNFactoryBuilder"},
    {"FMFileManager", "TYRNObject"},
    {"TYRNNamedRegion", "TYRNObject"},
    {"TYRNMapNR", "TYRNNamedRegion"},
    {"TYRNAreaNR", "TYRNNamedRegion"},
    {"TYRNGraphObject", "TYRNObject"},
    {"TYRNGraphObjectComposite", "TYRNGraphObject"},
    {"JGOLayoutGrid", "TYRNGraphObject"},
    {"JGOLayoutGuide", "TYRNGraphObject"},
    {"TYRNRasterEditing", "TYRNObject"},
    {"TYRNEraseEditing", "TYRNObject"},
    {"TYRNTieDown", "TYRNObject"},
    {"TYRNTabletDigitizer", "TYRNObject"},
    {"TYRNWysiwyg", "TYRNObject"},
    {"TYRNRenderer", "TYRNObject"},
    {"TYRNRGBRenderer", "TYRNRenderer"},
    {"TYRNOMXRenderer", "TYRNRenderer"},
    {"TYRNOMXPrintRenderer", "TYRNOMXRenderer"},
    {"TYRNOMXDisplayRenderer", "TYRNOMXRenderer"},
    {"TYRNHighLightRenderer", "TYRNOMXRenderer"},
    {"TYRNHighlightRasterRenderer", "TYRNRenderer"},
    {"TYRNPCTRenderer", "TYRNRenderer"},
    {"TYRNBitmapRenderer", "TYRNRenderer"},
    {"TYRNThematicRenderer", "TYRNRenderer"},
    {"TYRNPixelOperator", "TYRNObject"},
    {"TYRNPixelDecorator", "TYRNPixelOperator"},
    {"TYRNPixelBlend", "TYRNPixelOperator"},
    {"TYRNPixelNoDataValueColor", "TYRNPixelDecorator"},
    {"TYRNMapRasterLayerTransparency", "TYRNObject"},
    {"TYRNGraphObjectRenderer", "TYRNRenderer"},
    {"TYRNRenderingParams", "TYRNObject"},
};

// Ties a class name to its create function. The name must match a row of kClassNames exactly, case
// included, or the function is not picked up.
struct Create {
  const char* name;
  TYRNCreateFunc create;
};
// The create functions this library knows of for recreation from
// serialized trees; others come with their own subsystems' registration.
const Create kCreates[] = {
    {"TYRNMap", TYRNMap::CreateFromTree},
    {"TYRNMapArea", TYRNMapArea::CreateFromTree},
    {"TYRNProject", TYRNProject::CreateTYRNProject},
};

void RegisterClassNames() {
  RegisterClipboardClasses();
  TYRNRegistry* registry = GetTYRNRegistry();
  for (const ClassName& c : kClassNames) {
    // A superclass on record means the class is already registered, and the row is skipped whole.
    if (registry->GetSuperClassRef(c.name)) continue;
    // Stays null for a class without a row in kCreates. TYRNMap gets its function this way, while
    // MahMap, though derived from it, is registered with none.
    TYRNCreateFunc create = nullptr;
    for (const Create& k : kCreates)
      if (std::strcmp(k.name, c.name) == 0) create = k.create;
    registry->RegisterClass(nullptr, c.name, c.base, create);
  }
}

// The interpreter's side of the application's table of event-code names.
int SymbolIdOrNone(const char* name) {
  // The application's side expects -1 for an unknown name, where the symbol table gives 0.
  const int id = FindSymbolId(name);
  return id > 0 ? id : -1;
}
void AddNumberGlobal(const char* name, double value) { AddGlobalVariable(name, NewNumberValue(value)); }
const JScriptSymbols kEventSymbols = {SymbolIdOrNone, AddNumberGlobal};

// The signature lists the argument types, the object itself first: J a TYRN object, S a text, N a
// number and, in other tables, R a pointer, with the class or type in parentheses. Arguments after
// '!' may be left out, which is why those handlers test argc. A row added here reaches TYRNMap,
// MahMap and CmdMap alike.
const TYRNMethod kMapMethods[] = {
    {"GetDescription", MapGetDescription, "J"},
    {"SetDescription", MapSetDescription, "JS"},
    {"SetPaperSize", MapSetPaperSize, "JNN"},
    {"GetPaperXSize", MapGetPaperXSize, "J"},
    {"GetPaperYSize", MapGetPaperYSize, "J"},
    {"CreateArea", MapCreateArea, "J!S"},
    {"AddLayer", MapAddLayer, "JJ(TYRNMapLayer)J(TYRNMapArea)"},
    {"GetDefaultArea", MapGetDefaultArea, "J"},
    {"GetDefaultLayer", MapGetDefaultLayer, "J!S"},
};

// The map methods again on a class derived from TYRNMap.
void AddMapMethods(const char* name) {
  const int id = DefineTYRNClass(name, "TYRNMap", 16, {});
  for (const TYRNMethod& m : kMapMethods) AddIntrinsicMethod(id, m.name, m.handler, m.signature);
}

// Once per start of the language: a shutdown takes the names away.
bool FirstSince(int* done) {
  // The caller's static keeps the number of the start it last registered for. It begins at -1, so
  // the first call returns true; a second call in the same start returns false, and a changed
  // start number makes it true again.
  if (*done == VORNStartNumber()) return false;
  *done = VORNStartNumber();
  return true;
}

// Points a global object variable of the scripts at the value; the
// application calls it whenever its current project changes.
int SetScriptObjectVariable(const char* name, TYRNObject* value) {
  const int id = name ? FindSymbolId(name) : 0;
  VORNNode* entry = id > 0 ? FindInList(7, id) : nullptr;
  // The kind is checked before the cast below, since only such an entry is laid out as a
  // VORNVariable. An unknown name or another kind changes nothing and gives 0.
  if (!entry || entry->kind != 532) return 0;
  // Only the address is replaced. The class and the count stay as they were registered, so the
  // variable must be created with the right ones even while it is null.
  reinterpret_cast<VORNVariable*>(entry)->address = value;
  return 1;
}

void InstallProjectVariable() {
  // Static, because the application is given its address and not a temporary.
  static TKVAppHooks links;
  // The present hooks are copied first so that setting one does not drop the others. If the
  // application already holds this same struct, the copy is onto itself and harmless.
  links = TKVGetAppHooks() ? *TKVGetAppHooks() : TKVAppHooks{};
  links.setScriptObjectVariable = SetScriptObjectVariable;
  TKVSetAppHooks(&links);
}

}  // namespace

void RegisterAppEventGlobals() {
  // The lookup and add functions go in first, because the constants registered next become script
  // globals through them.
  JSetScriptSymbols(&kEventSymbols);
  RegisterApplicationEventConstants();
}

void RegisterMapIntrinsics() {
  // Each registration function has its own mark, so running one does not keep the other from
  // running.
  static int done = -1;
  if (!FirstSince(&done)) return;
  DebugOver(2, "<Entering RegisterMapIntrinsics()>\n");
  RegisterTYRNIntrinsics();
  RegisterClassNames();

  DefineTYRNClass("TKVApp", "TYRNObject", 16,
                  {{"NewProject", AppNewProject, "J"},
                   {"GetPedMgrRef", AppGetPedMgrRef, "J"},
                   {"IsProjectModified", AppIsProjectModified, "J"},
                   {"IsProjectNamed", AppIsProjectNamed, "J"},
                   {"GetCursorPaperPosition", AppGetCursorPaperPosition, "JR(double)"},
                   {"GetCursorGeorefPosition", AppGetCursorGeorefPosition, "JR(double)!J(TYRNMapArea)"}});
  DefineTYRNClass("TYRNProject", "TYRNObject", 16,
                  {{"WriteToFile", ProjWriteToFile, "JS"},
                   {"CreateMap", ProjCreateMap, "J!S"},
                   {"OpenMap", ProjOpenMap, "JS"},
                   {"SetCurrentViewWindow", ProjSetCurrentViewWindow, "JJ(TYRNViewWindow)"},
                   {"GetCurrentViewWindow", ProjGetCurrentViewWindow, "J"},
                   {"GetDefaultMap", ProjGetDefaultMap, "J"},
                   {"GetActiveObject", ProjGetActiveObject, "J"},
                   {"SetActiveObject", ProjSetActiveObject, "JJ"},
                   {"GetLanthryFiles", ProjGetLanthryFiles, "J"},
                   {"GetFileLayers", ProjGetFileLayers, "JNS"}});
  AddIntrinsic("ReadTYRNProjectFile", ReadProjectFile, "S");

  // Bases are defined before the classes that name them: TYRNAbstractMap, then TYRNMap, then
  // MahMap and CmdMap.
  DefineTYRNClass("TYRNAbstractMap", "TYRNUndo", 16, {});
  const int map = DefineTYRNClass("TYRNMap", "TYRNAbstractMap", 16, {});
  for (const TYRNMethod& m : kMapMethods) AddIntrinsicMethod(map, m.name, m.handler, m.signature);
  // Kept out of the shared table, so it is added to TYRNMap alone and not repeated on the derived
  // map classes.
  AddIntrinsicMethod(map, "CreateExportRaster", MapCreateExportRaster, "J");
  AddMapMethods("MahMap");
  AddMapMethods("CmdMap");

  DefineTYRNClass("TYRNMapArea", "TYRNUndo", 16,
                  {{"GetDescription", AreaGetDescription, "J"},
                   {"SetDescription", AreaSetDescription, "JS"},
                   {"GetScale", AreaGetScale, "J"},
                   {"SetScale", AreaSetScale, "JN"},
                   {"GetGeorefRef", AreaGetGeorefRef, "J"},
                   {"GetPaperRange", AreaGetPaperRange, "JR(XYRange)"},
                   {"SetPaperRange", AreaSetPaperRange, "JR(XYRange)!N"},
                   {"SetPaperPosition", AreaSetPaperPosition, "JNN!N"},
                   {"PaperToGeoref", AreaPaperToGeoref, "JR(double)R(double)N"},
                   {"GeorefToPaper", AreaGeorefToPaper, "JR(double)R(double)N"},
                   {"GetAnchorCoord", AreaGetAnchorCoord, "JSR(Vertex)"},
                   {"GetAnchorCoordPaper", AreaGetAnchorCoordPaper, "JSR(Vertex)"},
                   {"SetProjection", AreaSetProjection, "JR(GeoInfo)"},
                   {"SetGeoULLR", AreaSetGeoULLR, "JNNNN"}});
  DefineTYRNClass("TYRNExportRaster", "TYRNObject", 16,
                  {{"RenderFileToZYQDSK", RenderZYQDSK, "JSN"},
                   {"RenderFileToTIFF", RenderTIFF, "JSN"},
                   {"RenderFileToBITMAP", RenderBITMAP, "JSN"},
                   {"RenderFileToJPEG", RenderJPEG, "JSN"},
                   {"RenderFileToHPRTL", RenderHPRTL, "JSN"}});
  DefineTYRNClass("TYRNAOP", "TYRNObject", 16, {});
  DefineTYRNClass("FSMPED", "TYRNObject", 16, {{"RemoveCurrentMode", PedRemoveCurrentMode, "J"}});

  const int range = Id("XYRange");
  DefineScriptClass(range, 0, 0, 9);
  // Four doubles in this order make up the memory that GetPaperRange and SetPaperRange treat as a
  // plain array.
  for (const char* field : {"XMin", "YMin", "XMax", "YMax"}) VORNAddField(range, Id(field), VT_DOUBLE, 1, 0);

  // The cast to TYRNObject matters: As reads the stored address as that type, and the
  // application's own address could differ from it.
  AddGlobalVariable("theApp", NewPointerValue(Id("TKVApp"), 1, static_cast<TYRNObject*>(GetTKVApp())));
  // Created with its class and a null address, because SetScriptObjectVariable can only change a
  // variable that exists.
  AddGlobalVariable("theProject", NewPointerValue(Id("TYRNProject"), 1, nullptr));
  InstallProjectVariable();
  // A project opened before the hook was installed would otherwise stay unknown to the scripts
  // until the next change, so the current one is fetched once here.
  if (TKVApp* app = GetTKVApp()) SetScriptObjectVariable("theProject", app->GetProject(0));

  RegisterMapLayerIntrinsics();
  RegisterViewIntrinsics();
  RegisterAppEventGlobals();
}

void RegisterTreeItemIntrinsics() {
  static int done = -1;
  if (!FirstSince(&done)) return;
  // The widgets are no TYRN objects, so their methods take the object itself as a plain pointer,
  // R, where the other classes have J.
  DefineTYRNClass("YXTTree", "WUXElement", 16, {{"GetRoot", TreeGetRoot, "R"}});
  DefineTYRNClass("YXTTreeItem", "WUXElement", 16,
                  {{"GetText", ItemGetText, "R"},
                   {"GetCount", ItemGetCount, "R"},
                   {"GetItem", ItemGetItem, "RN"},
                   {"SetText", ItemSetText, "RS"},
                   {"Select", ItemSelect, "R!S"},
                   {"PopupMenu", ItemPopupMenu, "R"},
                   {"GetObject", ItemGetObject, "R"},
                   {"SetChecked", ItemSetChecked, "RN"},
                   {"IsChecked", ItemIsChecked, "R"}});
}

// The index is the position in the table, 0 to 4. Outside that range the result is null, which the
// caller has to test before using it as a text.
const char* ArrowHeadingAngleName(int index) {
  static const char* const kNames[] = {"Perpendicular", "Parallel", "Horizontal", "Vertical", "Custom"};
  return index >= 0 && index < 5 ? kNames[index] : nullptr;
}

const char* ArrowHeadingAlignmentName(int index) {
  static const char* const kNames[] = {"Left", "Right", "Horizontal Centre", "Top", "Bottom", "Vertical Centre"};
  // Valid from 0 to 5. The bound is written out, so a name added to the table needs a new limit
  // here, as in the function above.
  return index >= 0 && index < 6 ? kNames[index] : nullptr;
}
