// Script classes of map layers and their ports, with the intrinsics that
// make grey, RGB, PCT, bitmap and vector layers over a file's layers, and
// the viewer windows, their message bars and the views scripts are handed.
#include <strings.h>

#include <array>
#include <cstdio>
#include <utility>

#include "base/low/debug.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/tyrnenhancement.h"
#include "cv/classification/metalayer.h"
#include "cv/classification/sigcalc.h"
#include "cv/mapmodel/clipbitmaplayer.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/layerlegend.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapbitmaplayer.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapthematiclayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/rastertools/atcormetalayer.h"
#include "cv/viewer/dockingstations.h"
#include "cv/viewer/messagebar.h"
#include "cv/viewer/projectview.h"
#include "cv/viewer/toolbars.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/viewwindowcommands.h"
#include "cv/viewer/wuxview.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornmap.h"
#include "slvorn/vornsymbols.h"
#include "slvorn/vorntyrn.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxttree.h"

namespace {

// Turns script calls on layers, ports, viewer windows and message bars into calls on the C++
// objects behind them. A method handler unwraps its receiver from argv[0] with a checked cast and
// answers with a number, string or pointer node, or with null when it has nothing to return. A
// receiver that is null or of another class makes setters do nothing and getters answer 0, an
// empty string or a null pointer. The layer makers resolve a file and its channel or segment
// before creating anything. The registration functions at the end bind all handlers to script
// names and signatures, once per interpreter start.
TYRNBaseLayer* Layer(VORNNode* value) {
  void* address = value && value->kind == VORN_POINTER ? value->value.pointer.address : nullptr;
  return dynamic_cast<TYRNBaseLayer*>(static_cast<TYRNObject*>(address));
}
// The result is the node's own text, not a copy, so it must not be used after the node is gone.
// Any node that is not a string, and a null node, reads as an empty text.
const char* LayerText(VORNNode* value) { return value && value->kind == VORN_STRING ? value->value.text : ""; }

VORNNode* LayerGetDescription(int, VORNNode** argv) {
  // A layer without a description and a value that is no layer both end up as an empty string, so
  // scripts get a string node in either case.
  const char* text = Layer(argv[0]) ? Layer(argv[0])->GetDescription() : nullptr;
  return NewStringValue(text ? text : "");
}
VORNNode* LayerSetDescription(int, VORNNode** argv) {
  if (TYRNBaseLayer* layer = Layer(argv[0])) layer->SetDescription(LayerText(argv[1]));
  return nullptr;
}
// Narrower than Layer: an object that is a TYRNBaseLayer but no TYRNMapLayer gives null here. For
// such a layer the editable pair answers 0 or does nothing, while description, priority and
// displayable still work.
TYRNMapLayer* MapLayer(VORNNode* value) { return dynamic_cast<TYRNMapLayer*>(Layer(value)); }
// The cast drops any fraction, so 2.9 reads as 2 and 0.5 as 0, which the Show calls take as off. A
// node that is not a number also counts as 0.
int LayerNumber(VORNNode* value) {
  return value && value->kind == VORN_NUMBER ? static_cast<int>(value->value.number) : 0;
}

VORNNode* LayerGetPriority(int, VORNNode** argv) {
  return NewNumberValue(Layer(argv[0]) ? Layer(argv[0])->GetPriority() : 0);
}
VORNNode* LayerSetPriority(int, VORNNode** argv) {
  if (TYRNBaseLayer* layer = Layer(argv[0])) layer->SetPriority(LayerNumber(argv[1]), 1);
  return nullptr;
}
VORNNode* LayerIsDisplayable(int, VORNNode** argv) {
  return NewNumberValue(Layer(argv[0]) ? Layer(argv[0])->IsDisplayable() : 0);
}
VORNNode* LayerSetDisplayable(int, VORNNode** argv) {
  if (TYRNBaseLayer* layer = Layer(argv[0])) layer->SetDisplayable(LayerNumber(argv[1]));
  return nullptr;
}
VORNNode* LayerIsEditable(int, VORNNode** argv) {
  return NewNumberValue(MapLayer(argv[0]) ? MapLayer(argv[0])->IsWritable() : 0);
}
VORNNode* LayerSetEditable(int, VORNNode** argv) {
  if (TYRNMapLayer* layer = MapLayer(argv[0])) layer->SetWritable(LayerNumber(argv[1]));
  return nullptr;
}
VORNNode* LayerGetPortRef(int, VORNNode** argv) {
  TYRNBaseLayer* layer = Layer(argv[0]);
  // The name is looked up among the layer's named children. A child that is not a port gives the
  // same null pointer as a name that is not found.
  return CreateTYRNPtrNode(layer ? dynamic_cast<TYRNMapLayerPort*>(layer->GetNamedChild(LayerText(argv[1]))) : nullptr);
}

TYRNMapLayerPort* Port(VORNNode* value) {
  void* address = value && value->kind == VORN_POINTER ? value->value.pointer.address : nullptr;
  // A void pointer carries no type, so the static cast must name the type the address was stored
  // under before the dynamic cast can check the class. Layers, ports, maps and windows travel as
  // TYRNObject; toolkit elements travel as XOMEvObject and need the cast used in Bar.
  return dynamic_cast<TYRNMapLayerPort*>(static_cast<TYRNObject*>(address));
}
VORNNode* PortIsSet(int, VORNNode** argv) {
  return NewNumberValue(Port(argv[0]) && Port(argv[0])->GetObject() ? 1 : 0);
}
VORNNode* PortGetObject(int, VORNNode** argv) {
  return CreateTYRNPtrNode(Port(argv[0]) ? Port(argv[0])->GetObject() : nullptr);
}
VORNNode* PortSetObject(int, VORNNode** argv) {
  // Any second argument that is not a pointer node reaches SetObject as null.
  void* address = argv[1]->kind == VORN_POINTER ? argv[1]->value.pointer.address : nullptr;
  if (TYRNMapLayerPort* port = Port(argv[0])) port->SetObject(static_cast<TYRNObject*>(address));
  return nullptr;
}

// The port's "Uses" link to its object, taken and released by scripts
// that keep the object while the port changes.
VORNNode* PortReference(int, VORNNode** argv) {
  TYRNMapLayerPort* port = Port(argv[0]);
  if (port && port->GetObject()) port->MakeLink(port->GetObject(), "Uses", 1);
  return nullptr;
}
VORNNode* PortDereference(int, VORNNode** argv) {
  TYRNMapLayerPort* port = Port(argv[0]);
  // Both link calls act on the object the port holds at the moment of the call, not on one
  // remembered from before. A Reference and its Dereference therefore match only while the port
  // holds the same object.
  if (port && port->GetObject()) port->BreakLink(port->GetObject(), "Uses");
  return nullptr;
}

// Pairs a word scripts may pass to Enhance with the type number handed to TYRNEnhancement.
struct EnhancementWord {
  const char* word;
  int type;
};
// Type numbers here must stay non-negative, because RGBEnhance uses -1 to mean that no word
// matched. The error message there spells the words out by hand, so a new row needs a matching
// edit in that text.
const EnhancementWord kEnhancements[] = {
    {"NONE", 1},          {"LINEAR", 2},        {"EQUALIZATION", 3}, {"ROOT", 4},      {"INVERSION", 5},
    {"SQUARE", 7},        {"NORMALIZATION", 9}, {"DEFAULT", 10},     {"ADAPTIVE", 11}, {"LESSCONTRAST", 20},
    {"MORECONTRAST", 21}, {"BRIGHTEN", 22},     {"DARKEN", 23},
};

// The word is checked before the layer, so an unknown word is reported even when the receiver is
// no RGB layer. A known word on such a receiver does nothing and reports nothing.
VORNNode* RGBEnhance(int, VORNNode** argv) {
  const char* word = LayerText(argv[1]);
  int type = -1;
  // Whole words are compared without regard to case: "linear" gives type 2, while "LIN" matches no
  // row, leaves -1 and ends in error 608. The loop runs on after a match, which is harmless as no
  // word occurs twice.
  for (const EnhancementWord& e : kEnhancements)
    if (strcasecmp(word, e.word) == 0) type = e.type;
  if (type < 0) {
    ScriptError(608,
                "TYRNMapRGBLayer.Enhance() called with unknown enhancement\ntype `%s'.  Should be one of LINEAR, "
                "EQUALIZATION, ROOT,\nINVERSION, SQUARE, ADAPTIVE, NORMALIZATION, DEFAULT,\nLESSCONTRAST, "
                "MORECONTRAST, BRIGHTEN, DARKEN.\n",
                word);
    return nullptr;
  }
  if (auto* layer = dynamic_cast<TYRNMapRGBLayer*>(Layer(argv[0]))) {
    // The enhancement lives on the stack and is passed by address, so the layer must not hold on
    // to that pointer once ApplyEnhancement has returned.
    TYRNEnhancement enhancement(type, nullptr, 0.0, 0, 0, 0);
    layer->ApplyEnhancement(&enhancement, 0, nullptr);
  }
  return nullptr;
}

VORNNode* RGBIsGreyLayer(int, VORNNode** argv) {
  auto* layer = dynamic_cast<TYRNMapRGBLayer*>(Layer(argv[0]));
  return NewNumberValue(layer ? layer->IsGreyLayer() : 0);
}

// The file a layer-making call names (argument 1); null after reporting
// that it names none.
TYRNFile* LayerFile(VORNNode** argv, FILE** handle) {
  FILE* file = EvalFileSpecifier(argv[1], -1);
  // The lookup takes two steps: the script's file argument becomes a C file handle, and the handle
  // is then mapped to its TYRNFile. Failure of either step leads to the same report.
  TYRNFile* tyrnFile = file ? fp2TYRNFile(file) : nullptr;
  if (!tyrnFile) {
    // The message repeats the file as the script gave it. A string is quoted as it stands, and
    // anything else is printed as a whole number, so a handle of 12 reads "12 is not a valid
    // Lanthry file".
    const bool named = argv[1]->kind == VORN_STRING;
    char number[32];
    std::snprintf(number, sizeof number, "%d", named ? 0 : static_cast<int>(argv[1]->value.number));
    ScriptError(609, "%s is not\na valid Lanthry file.", named ? LayerText(argv[1]) : number);
  }
  // The handle is written on failure as well, so callers must judge success by the returned file
  // and not by the handle. Callers that need only the file pass null.
  if (handle) *handle = file;
  return tyrnFile;
}

// The layers of a kind named by the arguments from first on (red, green
// and blue in turn for channels); false after reporting the first that the
// file lacks.
bool FindLayers(int argc, VORNNode** argv, int kind, int first, int count, TYRNObject** layers) {
  TYRNFile* tyrnFile = LayerFile(argv, nullptr);
  if (!tyrnFile) return false;
  for (int i = 0; i < count; ++i) {
    // Numbers the script left out count as 0 and are still looked up. With first 2, count 3 and
    // argc 3, the first round reads argv[2] and the other two ask the file for number 0.
    const int number = first + i < argc ? static_cast<int>(argv[first + i]->value.number) : 0;
    layers[i] = tyrnFile->GetLayerRef(kind, number);
    if (!layers[i]) {
      const char* name = tyrnFile->GetNameRef();
      ScriptError(609, "Channel %d is not a valid channel on\n%s.\n", number, name ? name : "");
      // Entries found before the failing one stay filled in, so a caller must ignore the whole
      // array when the answer is false.
      return false;
    }
  }
  return true;
}

// Looks up layers of kind 2 and hands them back as raster layers. The local array has three slots,
// so count must not exceed 3.
bool FindChannels(int argc, VORNNode** argv, int first, int count, TYRNRasterLayer** channels) {
  TYRNObject* found[3] = {nullptr, nullptr, nullptr};
  if (!FindLayers(argc, argv, 2, first, count, found)) return false;
  for (int i = 0; i < count; ++i) channels[i] = dynamic_cast<TYRNRasterLayer*>(found[i]);
  return true;
}

// The last step of every layer maker: the script's name becomes both description and name, and the
// layer goes out as a pointer node. The layer is used without a test, so it must not be null.
VORNNode* Named(TYRNMapLayer* layer, VORNNode* name) {
  layer->SetDescription(LayerText(name));
  layer->SetName(LayerText(name), nullptr);
  return CreateTYRNPtrNode(layer);
}

VORNNode* CreateGreyLayer(int argc, VORNNode** argv) {
  TYRNRasterLayer* channel = nullptr;
  // An argc of 2 or more means the script named a file. With a name alone the lookup is skipped
  // and the layer starts without a channel. After a failed lookup the error is already reported,
  // so nothing is created and null goes back.
  if (argc >= 2 && !FindChannels(argc, argv, 2, 1, &channel)) return nullptr;
  // The same channel feeds red, green and blue, which is what makes an RGB layer show grey.
  auto* layer = channel ? new TYRNMapRGBLayer(channel, channel, channel, -1) : new TYRNMapRGBLayer();
  // Only the grey maker sets a colour mode; CreateRGBLayer leaves the one its constructor chose.
  layer->SetLayerColourMode(1);
  return Named(layer, argv[0]);
}
VORNNode* CreateRGBLayer(int argc, VORNNode** argv) {
  TYRNRasterLayer* channels[3] = {nullptr, nullptr, nullptr};
  // Arguments 2, 3 and 4 are the red, green and blue channel numbers in that order. The first one
  // alone decides below whether the layer is built on channels or empty.
  if (argc >= 2 && !FindChannels(argc, argv, 2, 3, channels)) return nullptr;
  auto* layer = channels[0] ? new TYRNMapRGBLayer(channels[0], channels[1], channels[2], -1) : new TYRNMapRGBLayer();
  return Named(layer, argv[0]);
}

VORNNode* CreatePCTLayer(int argc, VORNNode** argv) {
  TYRNRasterLayer* channel = nullptr;
  if (argc >= 2 && !FindChannels(argc, argv, 2, 1, &channel)) return nullptr;
  return Named(channel ? new TYRNMapPCTLayer(channel) : new TYRNMapPCTLayer(), argv[0]);
}
VORNNode* CreateBitmapLayer(int argc, VORNNode** argv) {
  TYRNObject* bitmap = nullptr;
  // Bitmaps are looked up as kind 101 and kept as plain TYRNObject pointers, so this goes to
  // FindLayers directly and not through FindChannels, which asks for kind 2 and casts to raster
  // layers.
  if (argc >= 2 && !FindLayers(argc, argv, 101, 2, 1, &bitmap)) return nullptr;
  return Named(bitmap ? new TYRNMapBitmapLayer(bitmap) : new TYRNMapBitmapLayer(), argv[0]);
}
// A vector layer reads its segment through the project's file manager,
// which learns the file here when it did not know it.
VORNNode* CreateVectorLayer(int argc, VORNNode** argv) {
  // These values describe a layer made from a name alone. The file id also stays -1 when there is
  // no current project or the project has no file manager.
  int fileId = -1, segment = 0;
  if (argc >= 2) {
    FILE* handle = nullptr;
    TYRNFile* tyrnFile = LayerFile(argv, &handle);
    if (!tyrnFile) return nullptr;
    segment = argc >= 3 ? static_cast<int>(argv[2]->value.number) : 0;
    // The lookup only proves that the segment exists. The object found is not kept, because the
    // layer is built from a file id and a segment number.
    if (!tyrnFile->GetLayerRef(116, segment)) {
      const char* name = tyrnFile->GetNameRef();
      ScriptError(609, "Segment %d is not a valid vector layer on\n%s.\n", segment, name ? name : "");
      return nullptr;
    }
    TYRNProject* project = TYRNGetCurrentProject();
    FMFileManager* manager = project ? project->GetFileManager() : nullptr;
    // The manager identifies files by their C handle, which is why LayerFile is asked for the
    // handle here as well as for the TYRNFile.
    fileId = manager ? manager->GetFileIdOfHandle(handle) : -1;
  }
  return Named(new TYRNMapVectorLayer(fileId, segment, nullptr, 0), argv[0]);
}

TYRNViewWindow* Window(VORNNode* value) {
  void* address = value && value->kind == VORN_POINTER ? value->value.pointer.address : nullptr;
  return dynamic_cast<TYRNViewWindow*>(static_cast<TYRNObject*>(address));
}
// Does the cast of Layer and Port for any class T derived from TYRNObject. A null argument and an
// object of another class both come out as null, so callers cannot tell the two apart.
template <class T>
T* ObjectArg(VORNNode* value) {
  void* address = value && value->kind == VORN_POINTER ? value->value.pointer.address : nullptr;
  return dynamic_cast<T*>(static_cast<TYRNObject*>(address));
}

VORNNode* WindowGetProject(int, VORNNode** argv) {
  return CreateTYRNPtrNode(Window(argv[0]) ? Window(argv[0])->GetParent() : nullptr);
}
VORNNode* WindowGetViewRef(int, VORNNode** argv) {
  return CreateTYRNPtrNode(Window(argv[0]) ? Window(argv[0])->GetView() : nullptr);
}
VORNNode* WindowSetCurrentMap(int, VORNNode** argv) {
  // No area is passed along with the map. A script that wants one calls SetViewArea afterwards,
  // since that call compares the area's map with the map the window has by then.
  if (TYRNViewWindow* window = Window(argv[0])) window->ShowArea(ObjectArg<TYRNMap>(argv[1]), nullptr);
  return nullptr;
}
// An area of another map would show that map's ground in this window's
// frame: such a call changes nothing.
VORNNode* WindowSetViewArea(int, VORNNode** argv) {
  TYRNViewWindow* window = Window(argv[0]);
  auto* area = ObjectArg<TYRNMapArea>(argv[1]);
  // With the window on map A, an area of map B is ignored. A null area skips the map test and is
  // handed on to SetArea; an argument that is no map area counts as null too.
  if (window && (!area || area->GetMap() == window->GetMap())) window->SetArea(area);
  return nullptr;
}
VORNNode* WindowGetViewArea(int, VORNNode** argv) {
  return CreateTYRNPtrNode(Window(argv[0]) ? Window(argv[0])->GetArea() : nullptr);
}
VORNNode* WindowGetCurrentMap(int, VORNNode** argv) {
  return CreateTYRNPtrNode(Window(argv[0]) ? Window(argv[0])->GetMap() : nullptr);
}
VORNNode* WindowGetNameRef(int, VORNNode** argv) {
  const char* name = Window(argv[0]) ? Window(argv[0])->GetNameRef() : nullptr;
  return NewStringValue(name ? name : "");
}
VORNNode* WindowSetOffset(int, VORNNode** argv) {
  if (TYRNViewWindow* window = Window(argv[0]))
    window->Move(static_cast<int>(argv[1]->value.number), static_cast<int>(argv[2]->value.number));
  return nullptr;
}
VORNNode* WindowPopdown(int, VORNNode** argv) {
  if (TYRNViewWindow* window = Window(argv[0])) window->Popdown();
  return nullptr;
}

// The window's flags and parts; its toolkit elements go to scripts as
// element references.
VORNNode* ElementRef(XOMEvObject* element) {
  // The address stored is that of the XOMEvObject part, and Bar and CreateWUXView cast it back
  // from exactly that type. Storing a pointer of another type could shift the address and break
  // that round trip. The 1 or 0 before it tells whether there is an element at all.
  return NewPointerValue(FindSymbolId("WUXElement"), element ? 1 : 0, element);
}
VORNNode* WindowHasButconBar(int, VORNNode** argv) {
  return NewNumberValue(Window(argv[0]) ? Window(argv[0])->HasButconBar() : 0);
}
VORNNode* WindowHasTreeList(int, VORNNode** argv) {
  return NewNumberValue(Window(argv[0]) ? Window(argv[0])->HasProjectView() : 0);
}
VORNNode* WindowHasMessageBar(int, VORNNode** argv) {
  return NewNumberValue(Window(argv[0]) ? Window(argv[0])->HasMessageBar() : 0);
}
VORNNode* WindowShowButconBar(int, VORNNode** argv) {
  // Any number that is non-zero after truncation shows the bar; 0 or a value that is not a number
  // hides it. The tree list and message bar calls below follow the same rule.
  if (TYRNViewWindow* window = Window(argv[0])) window->SetButconBarState(LayerNumber(argv[1]) != 0);
  return nullptr;
}
VORNNode* WindowShowTreeList(int, VORNNode** argv) {
  if (TYRNViewWindow* window = Window(argv[0])) window->ShowProjectView(LayerNumber(argv[1]) != 0);
  return nullptr;
}
VORNNode* WindowShowMessageBar(int, VORNNode** argv) {
  if (TYRNViewWindow* window = Window(argv[0])) window->ShowMessageBar(LayerNumber(argv[1]) != 0, 1);
  return nullptr;
}
VORNNode* WindowGetPixmapRef(int, VORNNode** argv) {
  return ElementRef(Window(argv[0]) ? Window(argv[0])->GetPixmap() : nullptr);
}
VORNNode* WindowGetMessageBarRef(int, VORNNode** argv) {
  return ElementRef(Window(argv[0]) ? Window(argv[0])->GetMessageBar() : nullptr);
}
VORNNode* WindowGetWindowRef(int, VORNNode** argv) {
  return ElementRef(Window(argv[0]) ? Window(argv[0])->GetToolkitWindow() : nullptr);
}
VORNNode* WindowPopup(int, VORNNode** argv) {
  if (TYRNViewWindow* window = Window(argv[0])) window->Activate();
  return nullptr;
}
// The "Standard" tool bar's buttons and the tree of the project view's
// current tab; null when the window has none.
VORNNode* WindowGetButconBarRef(int, VORNNode** argv) {
  TYRNViewWindow* window = Window(argv[0]);
  TBDSManager* docking = window ? window->GetDockingManager() : nullptr;
  // The tool bar is found by its title, so renaming the "Standard" bar would make this call answer
  // a null reference.
  TBToolbar* toolbar = docking ? docking->FindToolbar("Standard") : nullptr;
  return ElementRef(toolbar ? toolbar->GetElement() : nullptr);
}
VORNNode* WindowGetTreeListRef(int, VORNNode** argv) {
  TYRNProjectView* view = TYRNGetProjectView(Window(argv[0]));
  return ElementRef(view ? view->GetCurrentTree() : nullptr);
}

// The edit mode a selection icon stands for, installed in the viewer's
// edit machine.
VORNNode* WindowSelectionIconPressed(int, VORNNode** argv) {
  // The window serves only as a guard here: ElementCB receives the icon's name from argv[2] and is
  // not told which window the call came from.
  if (Window(argv[0])) ElementCB(1, LayerText(argv[2]));
  return nullptr;
}

// The window's drawing and measuring icons, each starting the drawing
// command of the tool bar's button of that shape.
struct IconCommand {
  const char* method;
  const char* command;
};
// A row's position ties it to its handler: row N is served by WindowIcon with index N. Handlers
// and registration are both derived from this table, so adding an icon takes one new row. Two
// icons may share a command, as NewLineIcon and NewAreaIcon both start NewLine.
constexpr IconCommand kIcons[] = {{"NewPointsIcon", "NewPoints"},
                                  {"NewVertexIcon", "NewPoints"},
                                  {"NewLineIcon", "NewLine"},
                                  {"NewAreaIcon", "NewLine"},
                                  {"NewTraceIcon", "NewTrace"},
                                  {"NewArcIcon", "NewArc3P"},
                                  {"NewCurveIcon", "NewBezierSpline"},
                                  {"NewRectIcon", "NewRectangle"},
                                  {"NewSquareIcon", "NewSquare"},
                                  {"NewEllipseIcon", "NewEllipse"},
                                  {"NewCircleIcon", "NewCircle"},
                                  {"MeasureLineIcon", "MeasureLine"},
                                  {"MeasurePolygonIcon", "MeasurePolygon"},
                                  {"MeasureRectangleIcon", "MeasureRectangleSquare"},
                                  {"MeasureEllipseIcon", "MeasureEllipseCircle"}};
constexpr int kIconCount = sizeof kIcons / sizeof kIcons[0];

// A script handler is a plain function pointer with no room for extra data, so the row index is
// built in as a template argument and each icon gets a function of its own. WindowIcon<5>, for
// instance, serves NewArcIcon and starts NewArc3P.
template <int N>
VORNNode* WindowIcon(int, VORNNode** argv) {
  if (TYRNViewWindow* window = Window(argv[0])) ViewerStartDrawingMode(window, kIcons[N].command);
  return nullptr;
}
// Expands the indexes 0 to N-1 into an array of handlers at compile time. For the 15 rows of
// kIcons that is WindowIcon<0> up to WindowIcon<14>, in table order.
template <int... N>
constexpr std::array<VORNNode* (*)(int, VORNNode**), sizeof...(N)> IconHandlers(std::integer_sequence<int, N...>) {
  return {WindowIcon<N>...};
}
constexpr auto kIconHandlers = IconHandlers(std::make_integer_sequence<int, kIconCount>());

// The message bar's panes by the names scripts know them by.
MessageBar* Bar(VORNNode* value) {
  void* address = value && value->kind == VORN_POINTER ? value->value.pointer.address : nullptr;
  // Message bars reach scripts through ElementRef, so the address must be read back as an
  // XOMEvObject; going through TYRNObject as the window handlers do would misread it.
  return dynamic_cast<MessageBar*>(static_cast<XOMEvObject*>(address));
}
VORNNode* PaneVisible(VORNNode* bar, const char* pane) {
  return NewNumberValue(Bar(bar) ? Bar(bar)->IsPaneVisible(pane) : 0);
}
VORNNode* ShowPane(VORNNode** argv, const char* pane) {
  if (MessageBar* bar = Bar(argv[0])) bar->SetPaneVisible(pane, LayerNumber(argv[1]) != 0);
  return nullptr;
}
// The pane names are the keys the message bar finds its panes by, so their spelling must match the
// bar's own. "Messages" is also the key BarSetMessage uses.
VORNNode* BarIsMessageVisible(int, VORNNode** argv) { return PaneVisible(argv[0], "Messages"); }
VORNNode* BarIsCursorMessageVisible(int, VORNNode** argv) { return PaneVisible(argv[0], "Cursor Position"); }
VORNNode* BarIsValueMessageVisible(int, VORNNode** argv) { return PaneVisible(argv[0], "Selection Value"); }
VORNNode* BarShowMessage(int, VORNNode** argv) { return ShowPane(argv, "Messages"); }
VORNNode* BarShowCursorMessage(int, VORNNode** argv) { return ShowPane(argv, "Cursor Position"); }
VORNNode* BarShowValueMessage(int, VORNNode** argv) { return ShowPane(argv, "Selection Value"); }
// The number, when given, is passed on as the pane's notify flag.
VORNNode* BarSetMessage(int argc, VORNNode** argv) {
  MessageBar* bar = Bar(argv[0]);
  MessageBarPane* pane = bar ? bar->FindPane("Messages") : nullptr;
  // argv[2] may be read only when argc says it was given; without it the flag is 0. When the bar
  // or its pane is missing, the text is dropped without a report.
  if (pane) pane->SetText(LayerText(argv[1]), argc >= 3 ? LayerNumber(argv[2]) : 0);
  return nullptr;
}

// A viewer window of its own under the project, as a script lays it out.
VORNNode* CreateViewWindow(int argc, VORNNode** argv) {
  auto* project = ObjectArg<TYRNProject>(argv[0]);
  // Without a project no window is created, and the script gets a null pointer node it can test.
  if (!project) return CreateTYRNPtrNode(nullptr);
  auto* window = new TYRNViewWindow(project, "Intre_CommonViewer");
  // Build takes the optional last pair of numbers ahead of the required pair. A script call ending
  // in 10, 20, 300, 200 reaches it as 300, 200, 10, 20. Each optional number that is left out is
  // passed as -1.
  window->Build(project, ObjectArg<TYRNMap>(argv[2]), nullptr, LayerText(argv[3]),
                argc >= 7 ? LayerNumber(argv[6]) : -1, argc >= 8 ? LayerNumber(argv[7]) : -1, LayerNumber(argv[4]),
                LayerNumber(argv[5]));
  return CreateTYRNPtrNode(window);
}

// A view of the map on a pixmap the script gives, sized to the map's paper.
VORNNode* CreateWUXView(int, VORNNode** argv) {
  void* parent = argv[0]->kind == VORN_POINTER ? argv[0]->value.pointer.address : nullptr;
  // The pixmap arrives as an element reference and the parent as a TYRNObject, so the two
  // addresses need different casts although both come out of pointer nodes.
  void* pixmap = argv[3]->kind == VORN_POINTER ? argv[3]->value.pointer.address : nullptr;
  auto* view = new TYRNWUXView(static_cast<TYRNObject*>(parent), LayerText(argv[1]), ObjectArg<TYRNMap>(argv[2]),
                               nullptr, dynamic_cast<WUXPixmap*>(static_cast<XOMEvObject*>(pixmap)), 0, 0);
  return CreateTYRNPtrNode(view);
}
VORNNode* ViewGetPixmapRef(int, VORNNode** argv) {
  auto* view = ObjectArg<TYRNWUXView>(argv[0]);
  return ElementRef(view ? view->GetPixmap() : nullptr);
}

// Answers true once per interpreter start for each counter. With a counter of -1 and a start
// number of 1, the first call stores 1 and answers true, the next answers false, and after a
// restart numbered 2 it is true again. The number is stored before the caller registers anything,
// so a nested call finds the work already marked as done.
bool FirstRun(int* done) {
  if (*done == VORNStartNumber()) return false;
  *done = VORNStartNumber();
  return true;
}

// The class names serialized trees of views, windows and layers are made
// again by; a class the program registered already keeps what it has.
struct ClassName {
  const char* name;
  const char* base;
  // Null for classes listed only so that others can name them as their base; such a row supplies
  // no way to create an object.
  TYRNCreateFunc create;
};
// Each base defined in this table stands above the classes derived from it; keep that order for
// new rows. TYRNMainView shares the create function of TYRNViewWindow, so both names lead to the
// same factory.
const ClassName kViewClassNames[] = {
    {"TYRNView", "TYRNObject", nullptr},
    {"TYRNRasterView", "TYRNView", nullptr},
    {"TYRNWUXView", "TYRNRasterView", TYRNWUXView::CreateTYRNWUXView},
    {"TYRNViewWindow", "TYRNObject", TYRNViewWindow::CreateTYRNViewWindow},
    {"TYRNMainView", "TYRNViewWindow", TYRNViewWindow::CreateTYRNViewWindow},
};
// Bases from this table come before their subclasses here too, as TYRNMapBitmapLayer does before
// TYRNMapClipBitmapLayer. TYRNUndo, TYRNObject and TYRNProcess have no row of their own.
const ClassName kLayerClassNames[] = {
    {"TYRNBaseLayer", "TYRNUndo", nullptr},
    {"TYRNMapLayer", "TYRNBaseLayer", nullptr},
    {"TYRNMapRasterLayer", "TYRNMapLayer", nullptr},
    {"TYRNMapLayerPort", "TYRNObject", nullptr},
    {"TYRNMapVectorLayer", "TYRNMapLayer", TYRNMapVectorLayer::CreateFromTree},
    {"TYRNMapRGBLayer", "TYRNMapRasterLayer", TYRNMapRGBLayer::Create},
    {"TYRNMapPCTLayer", "TYRNMapRasterLayer", TYRNMapPCTLayer::CreateFromTree},
    {"TYRNMapBitmapLayer", "TYRNMapRasterLayer", TYRNMapBitmapLayer::CreateFromTree},
    {"TYRNMapClipBitmapLayer", "TYRNMapBitmapLayer", TYRNMapClipBitmapLayer::CreateFromTree},
    {"TYRNMapThematicLayer", "TYRNMapRasterLayer", TYRNMapThematicLayer::CreateFromTree},
    {"TYRNMetaLayer", "TYRNBaseLayer", TYRNMetaLayer::CreateFromTree},
    {"TYRNClassMetaLayer", "TYRNMetaLayer", TYRNClassMetaLayer::CreateFromTree},
    {"TYRNAtcorMetaLayer", "TYRNMetaLayer", TYRNAtcorMetaLayer::CreateFromTree},
    {"SupervisedClassProcess", "TYRNProcess", SupervisedClassProcess::Create},
    {"TYRNLayerLegend", "TYRNObject", TYRNLayerLegend::CreateByName},
    {"TYRNLayerItem", "TYRNObject", nullptr},
    {"TYRNPCTLayerItem", "TYRNLayerItem", TYRNPCTLayerItem::CreateFromTree},
    {"TYRNVectorLayerItem", "TYRNLayerItem", TYRNVectorLayerItem::CreateFromTree},
    {"TYRNThematicLayerItem", "TYRNLayerItem", TYRNThematicLayerItem::CreateFromTree},
    {"TYRNRGBLayerItem", "TYRNLayerItem", TYRNRGBLayerItem::CreateFromTree},
};
// The table's length is deduced from the array type, so rows can be added without keeping a count
// anywhere.
template <size_t N>
void RegisterClassNames(const ClassName (&names)[N]) {
  TYRNRegistry* registry = GetTYRNRegistry();
  for (const ClassName& c : names) registry->RegisterClass(nullptr, c.name, c.base, c.create);
}

}  // namespace

void RegisterLayerScriptClasses() {
  // Each registration function needs a counter of its own. With a shared one, whichever ran first
  // would make the other skip its work.
  static int done = -1;
  if (!FirstRun(&done)) return;
  RegisterClassNames(kLayerClassNames);
  DefineTYRNClass("TYRNBaseLayer", "TYRNUndo", 16, {});
  // The first letter of a signature covers the receiver in argv[0], so "JN" is a method called
  // with one number. The raster and vector layer classes defined below name this class as their
  // base, which is how their objects come by these methods.
  DefineTYRNClass("TYRNMapLayer", "TYRNUndo", 16,
                  {{"GetDescription", LayerGetDescription, "J"},
                   {"SetDescription", LayerSetDescription, "JS"},
                   {"GetPriority", LayerGetPriority, "J"},
                   {"SetPriority", LayerSetPriority, "JN"},
                   {"IsDisplayable", LayerIsDisplayable, "J"},
                   {"SetDisplayable", LayerSetDisplayable, "JN"},
                   {"IsEditable", LayerIsEditable, "J"},
                   {"SetEditable", LayerSetEditable, "JN"},
                   {"GetPortRef", LayerGetPortRef, "JS"}});
  DefineTYRNClass("TYRNMapLayerPort", "TYRNObject", 16,
                  {{"IsSet", PortIsSet, "J"},
                   {"GetObject", PortGetObject, "J"},
                   {"SetObject", PortSetObject, "JJ"},
                   {"Reference", PortReference, "J"},
                   {"Dereference", PortDereference, "J"}});
  for (const char* name : {"TYRNMapVectorLayer", "TYRNMapPCTLayer", "TYRNMapBitmapLayer"})
    DefineTYRNClass(name, "TYRNMapLayer", 16, {});
  DefineTYRNClass("TYRNMapRGBLayer", "TYRNMapLayer", 16,
                  {{"Enhance", RGBEnhance, "JS"}, {"IsGreyLayer", RGBIsGreyLayer, "J"}});
  // Arguments after the exclamation mark may be left out, and the handlers find out by looking at
  // argc. A name alone makes an empty layer.
  AddIntrinsic("CreateTYRNMapGreyLayer", CreateGreyLayer, "S!FN");
  AddIntrinsic("CreateTYRNMapRGBLayer", CreateRGBLayer, "S!FNNN");
  AddIntrinsic("CreateTYRNMapVectorLayer", CreateVectorLayer, "S!FN");
  AddIntrinsic("CreateTYRNMapPCTLayer", CreatePCTLayer, "S!FN");
  AddIntrinsic("CreateTYRNMapBitmapLayer", CreateBitmapLayer, "S!FN");
}

void RegisterViewScriptClasses() {
  static int done = -1;
  if (!FirstRun(&done)) return;
  RegisterClassNames(kViewClassNames);
  DefineTYRNClass("TYRNWUXView", "TYRNRasterView", 16, {{"GetPixmapRef", ViewGetPixmapRef, "J"}});
  AddIntrinsic("CreateTYRNWUXView", CreateWUXView, "JSJ(TYRNAbstractMap)R");
  AddIntrinsic("CreateViewWindow", CreateViewWindow, "J(TYRNProject)SJ(TYRNMap)SNN!NN");
  // The class id is kept because the icon methods are added to the class afterwards, one for each
  // row of kIcons.
  const int window = DefineTYRNClass("TYRNViewWindow", "TYRNObject", 16,
                                     {{"GetProject", WindowGetProject, "J"},
                                      {"GetViewRef", WindowGetViewRef, "J"},
                                      {"SetCurrentMap", WindowSetCurrentMap, "JJ(TYRNMap)"},
                                      {"SetViewArea", WindowSetViewArea, "JJ(TYRNMapArea)"},
                                      {"GetViewArea", WindowGetViewArea, "J"},
                                      {"GetCurrentMap", WindowGetCurrentMap, "J"},
                                      {"GetNameRef", WindowGetNameRef, "J"},
                                      {"SetOffset", WindowSetOffset, "JNN"},
                                      {"Popdown", WindowPopdown, "J"},
                                      {"Popup", WindowPopup, "J"},
                                      {"HasButconBar", WindowHasButconBar, "J"},
                                      {"HasTreeList", WindowHasTreeList, "J"},
                                      {"HasMessageBar", WindowHasMessageBar, "J"},
                                      {"ShowButconBar", WindowShowButconBar, "JN"},
                                      {"ShowTreeList", WindowShowTreeList, "JN"},
                                      {"ShowMessageBar", WindowShowMessageBar, "JN"},
                                      {"GetPixmapRef", WindowGetPixmapRef, "J"},
                                      {"GetMessageBarRef", WindowGetMessageBarRef, "J"},
                                      {"GetWindowRef", WindowGetWindowRef, "J"},
                                      {"GetButconBarRef", WindowGetButconBarRef, "J"},
                                      {"GetTreeListRef", WindowGetTreeListRef, "J"},
                                      {"SelectionIconPressed", WindowSelectionIconPressed, "JRS"}});
  for (int i = 0; i < kIconCount; ++i) AddIntrinsicMethod(window, kIcons[i].method, kIconHandlers[i], "J");
  // The message bar class builds on WUXElement and is defined only when that class is already
  // known. FirstRun has marked this start as done by now, so WUXElement has to be defined before
  // this function is called; a later call would not add the class. Its receivers are marked R, not
  // J, because bars are element references.
  if (VORNClassFlags(FindSymbolId("WUXElement")) >= 0)
    DefineTYRNClass("TYRNMessageBar", "WUXElement", 16,
                    {{"IsMessageVisible", BarIsMessageVisible, "R"},
                     {"IsCursorMessageVisible", BarIsCursorMessageVisible, "R"},
                     {"IsValueMessageVisible", BarIsValueMessageVisible, "R"},
                     {"ShowMessage", BarShowMessage, "RN"},
                     {"ShowCursorMessage", BarShowCursorMessage, "RN"},
                     {"ShowValueMessage", BarShowValueMessage, "RN"},
                     {"SetMessage", BarSetMessage, "RS!N"}});
}

// Both names of a registration share one counter, so calling the two in the same start registers
// the classes once.
void RegisterMapLayerIntrinsics() { RegisterLayerScriptClasses(); }
void RegisterViewIntrinsics() { RegisterViewScriptClasses(); }
