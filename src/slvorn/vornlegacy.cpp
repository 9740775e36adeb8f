// Scripts over the legacy image layer: its contexts with their planes and
// tied vector data, georeferences, image windows with their guns, view,
// cursor and zoom, the file utility's launcher and the preference list.
#include "slvorn/vornlegacy.h"

#include <strings.h>

#include <cctype>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/debug.h"
#include "base/proj/projinfo.h"
#include "cv/viewer/filebrowser.h"
#include "cv/viewer/fileviewer.h"
#include "cv/viewer/imagewindow.h"
#include "cv/viewer/legacycontext.h"
#include "cv/viewer/legacycoords.h"
#include "cv/viewer/legacyload.h"
#include "cv/viewer/legacyvecdata.h"
#include "cv/viewer/taskpanel.h"
#include "gearkit/compat.h"
#include "gearkit/legacygeoref.h"
#include "gearkit/wpref.h"
#include "gearkit/wuevents.h"
#include "gearkit/wuutil.h"
#include "slvorn/vorndb.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornsymbols.h"

namespace {

int Id(const char* name) {
  AddSymbolName(name, 0);
  return FindSymbolId(name);
}

// A pointer value of the class or one derived from it; its address is the
// native object.
XOMEvObject* Native(VORNNode* value, const char* className) {
  if (!value || value->kind != VORN_POINTER || !value->value.pointer.address) return nullptr;
  const int type = value->code & VORN_TYPE_MASK, wanted = FindSymbolId(className);
  if (type != wanted && !VORNIsDerivedFrom(type, wanted)) return nullptr;
  return static_cast<XOMEvObject*>(value->value.pointer.address);
}
Context_t* ContextArg(VORNNode* value) { return dynamic_cast<Context_t*>(Native(value, "Context_t")); }
ImageWindow_t* WindowArg(VORNNode* value) { return dynamic_cast<ImageWindow_t*>(Native(value, "ImageWindow_t")); }
Georef_t* GeorefArg(VORNNode* value) { return dynamic_cast<Georef_t*>(Native(value, "Georef_t")); }
GDBVecData* VecDataArg(VORNNode* value) { return dynamic_cast<GDBVecData*>(Native(value, "XOMEvObject")); }

int Int(VORNNode* value) { return value && value->kind == VORN_NUMBER ? static_cast<int>(value->value.number) : 0; }
double Number(VORNNode* value) { return value && value->kind == VORN_NUMBER ? value->value.number : 0.0; }
const char* Text(VORNNode* value) { return value && value->kind == VORN_STRING ? value->value.text : ""; }

// A result object, with count 1 when there is one; always 1 where callers
// expect the count regardless.
VORNNode* Typed(const char* className, XOMEvObject* object, int alwaysCounted = 0) {
  return NewPointerValue(Id(className), object || alwaysCounted ? 1 : 0, object);
}

// The script's GeoInfo structure argument (one of them), or null.
void* GeoInfoArg(VORNNode* value) {
  if (!value || value->kind != VORN_POINTER || (value->code & VORN_TYPE_MASK) != VT_GeoInfo) return nullptr;
  return value->value.pointer.count == 1 ? value->value.pointer.address : nullptr;
}
// The two doubles of a point argument, or null.
double* PointArg(VORNNode* value) {
  if (!value || value->code != VT_DOUBLE || VORNElementCount(value) != 2) return nullptr;
  return static_cast<double*>(value->value.pointer.address);
}

// ---- Context_t ----

// A load request of the kind for the context, run and let go at once.
void RunLoad(LoadPanel_t* request) {
  if (request->load) request->load(request);
  request->sourceWindow = nullptr;
  request->destinationWindow = nullptr;
  SendDestroy(request);
}

VORNNode* LoadImage(int argc, VORNNode** argv) {
  Context_t* context = ContextArg(argv[0]);
  FILE* file = EvalFileSpecifier(argv[1], -1);
  if (!context || !file || VORNGetErrorState()) return nullptr;
  XOMRect source(0, 0, GDBChanXSize(file), GDBChanYSize(file));
  if (argc >= 8) source = XOMRect(Int(argv[4]), Int(argv[5]), Int(argv[6]), Int(argv[7]));
  XOMRect target;
  if (argc >= 12) target = XOMRect(Int(argv[8]), Int(argv[9]), Int(argv[10]), Int(argv[11]));
  LoadPanel_t* request = CreateLoadPanel(context, LOAD_IMAGE_CHANNELS, 0);
  request->file = file;
  // A plane the context lacks takes no channel: writing past the list
  // would corrupt the request.
  const int plane = Int(argv[3]);
  if (plane >= 1 && plane <= static_cast<int>(request->entries.size()))
    request->entries[static_cast<size_t>(plane - 1)] = Int(argv[2]);
  request->sourceWindow = &source;
  if (argc >= 12) request->destinationWindow = &target;
  RunLoad(request);
  return nullptr;
}

VORNNode* LoadVector(int, VORNNode** argv) {
  Context_t* context = ContextArg(argv[0]);
  FILE* file = EvalFileSpecifier(argv[1], -1);
  if (!context || !file || VORNGetErrorState()) return nullptr;
  LoadPanel_t* request = CreateLoadPanel(context, LOAD_VECTOR_SEGMENT, 0);
  request->file = file;
  request->entries[0] = Int(argv[2]);
  RunLoad(request);
  return nullptr;
}

VORNNode* ContextUntieVecData(int, VORNNode** argv) {
  Context_t* context = ContextArg(argv[0]);
  if (GDBVecData* data = context ? VecDataArg(argv[1]) : nullptr) context->UntieVecData(data);
  return nullptr;
}
VORNNode* ContextTieVecData(int, VORNNode** argv) {
  Context_t* context = ContextArg(argv[0]);
  if (GDBVecData* data = context ? VecDataArg(argv[1]) : nullptr) context->TieVecData(data, ContextManager);
  return nullptr;
}
VORNNode* ContextGetIWindow(int, VORNNode** argv) {
  Context_t* context = ContextArg(argv[0]);
  return Typed("ImageWindow_t", context ? context->imageWindow : nullptr);
}

// The selected vector data's place from 1 in the context's list; -1 for
// none or one no longer tied.
int SelectedPosition(const Context_t* context) {
  if (!context || !context->activeVecData) return -1;
  for (size_t i = 0; i < context->vecData.size(); ++i)
    if (context->vecData[i] == context->activeVecData) return static_cast<int>(i) + 1;
  return -1;
}
VORNNode* ContextGetSelectedLayer(int, VORNNode** argv) {
  const int position = SelectedPosition(ContextArg(argv[0]));
  Debug("<GetSelectedLayer() returning %d>\n", position);
  return NewNumberValue(position);
}
VORNNode* ContextSetSelectedLayer(int, VORNNode** argv) {
  Context_t* context = ContextArg(argv[0]);
  if (!context) return nullptr;
  const int n = Int(argv[1]);
  if (n >= 1 && n <= static_cast<int>(context->vecData.size())) {
    Debug("<SetSelectedLayer() to %d>\n", n);
    context->SetActiveVecData(context->vecData[static_cast<size_t>(n - 1)]);
  } else {
    Debug("<SetSelectedLayer() to none>\n");
    context->SetActiveVecData(nullptr);
  }
  return nullptr;
}

GDBVecData* Selected(VORNNode* context) {
  Context_t* c = ContextArg(context);
  return c ? c->activeVecData : nullptr;
}
VORNNode* ContextGetSelectedShapes(int, VORNNode** argv) {
  int count = 0;
  int* ids = Selected(argv[0]) ? Selected(argv[0])->GetActiveEntities(&count) : nullptr;
  Debug("<GetSelectedShapes() nShapeCount=%d>\n", count);
  // The script owns its copy; the vector data's list stays its own.
  void* block = ids && count > 0 ? VORNAllocateScriptBlock(VT_INTEGER, count) : nullptr;
  if (block) std::memcpy(block, ids, sizeof(int) * static_cast<size_t>(count));
  std::free(ids);
  return NewPointerValue(VT_INTEGER, block ? count : 0, block);
}
VORNNode* ContextSetSelectedShapes(int, VORNNode** argv) {
  GDBVecData* data = Selected(argv[0]);
  if (!data) return nullptr;
  VORNNode* buffer = argv[1];
  if (buffer->code != VT_INTEGER) return nullptr;
  // Never more ids than the buffer holds.
  int count = Int(argv[2]);
  const int64_t held = VORNElementCount(buffer);
  if (count > held) count = static_cast<int>(held);
  if (count < 0) count = 0;
  Debug("<SetSelectedShapes() nShapeCount=%d>\n", count);
  data->SetActiveEntities(static_cast<const int*>(buffer->value.pointer.address), count);
  return nullptr;
}
VORNNode* ContextGetCurrentVertex(int, VORNNode** argv) {
  GDBVecData* data = Selected(argv[0]);
  const int vertex = data ? data->GetActiveVertex() + 1 : -1;
  Debug("<GetCurrentVertex() returned %d>\n", vertex);
  return NewNumberValue(vertex);
}
VORNNode* ContextSetCurrentVertex(int, VORNNode** argv) {
  GDBVecData* data = Selected(argv[0]);
  if (!data || data->activeIds.size() != 1) return nullptr;
  int vertices = 0;
  data->GetVerticesRef(data->activeIds[0], &vertices);
  const int n = Int(argv[1]);
  const int index = n <= 0 ? -1 : n > vertices ? vertices - 1 : n - 1;
  Debug("<SetCurrentVertex() to %d>\n", index + 1);
  data->SetActiveVertex(index);
  return nullptr;
}
VORNNode* ContextGetVecData(int, VORNNode** argv) {
  Context_t* context = ContextArg(argv[0]);
  const int n = Int(argv[1]);
  GDBVecData* data =
      context && n >= 1 && n <= static_cast<int>(context->vecData.size()) ? context->vecData[size_t(n - 1)] : nullptr;
  return Typed("XOMEvObject", data);
}
VORNNode* GetContext(int, VORNNode** argv) { return Typed("Context_t", FindContext(Text(argv[0])), 1); }
VORNNode* GetIWindowForPixmap(int, VORNNode** argv) {
  void* pixmap = argv[0]->kind == VORN_POINTER ? argv[0]->value.pointer.address : nullptr;
  return Typed("ImageWindow_t", FindImageWindowForPixmap(static_cast<XOMEvObject*>(pixmap)), 1);
}

// ---- Georef_t ----

VORNNode* GeorefToDataMethod(int, VORNNode** argv) {
  double* point = PointArg(argv[1]);
  if (!point) {
    ScriptError(600, "Expecting array of double[2] in GeorefToData().");
    return nullptr;
  }
  const double x = point[0], y = point[1];
  if (Georef_t* georef = GeorefArg(argv[0])) GeorefToData(georef, x, y, &point[0], &point[1]);
  Debug("<IntGeorefToData(%f, %f) => (%f, %f)>\n", x, y, point[0], point[1]);
  return nullptr;
}
VORNNode* DataToGeorefMethod(int, VORNNode** argv) {
  double* point = PointArg(argv[1]);
  if (!point) {
    ScriptError(600, "Expecting array of double[2] in DataToGeoref().");
    return nullptr;
  }
  const double x = point[0], y = point[1];
  if (Georef_t* georef = GeorefArg(argv[0])) DataToGeoref(georef, x, y, &point[0], &point[1]);
  Debug("<IntDataToGeoref(%f, %f) => (%f, %f)>\n", x, y, point[0], point[1]);
  return nullptr;
}

// ---- ImageWindow_t ----

VORNNode* WindowGetGeoInfo(int, VORNNode** argv) {
  void* info = GeoInfoArg(argv[1]);
  if (!info) {
    ScriptError(600, "Expecting GeoInfo structure in GetGeoInfo().");
    return nullptr;
  }
  ImageWindow_t* window = WindowArg(argv[0]);
  if (!window || !window->georef) return nullptr;
  ProjInfo_t projection{};
  window->georef->GetProjInfo(&projection);
  ProjInfoToGeoInfo(&projection, info, window->width, window->height);
  return nullptr;
}
VORNNode* WindowSetGeoInfo(int, VORNNode** argv) {
  void* info = GeoInfoArg(argv[1]);
  if (!info) {
    ScriptError(600, "Expecting GeoInfo structure in SetGeoInfo().");
    return nullptr;
  }
  ImageWindow_t* window = WindowArg(argv[0]);
  if (!window || !window->georef) return nullptr;
  ProjInfo_t projection{};
  GeoInfoToProjInfo(info, &projection, window->width, window->height);
  SetGeorefUnits(window->georef, nullptr, &projection);
  return nullptr;
}
VORNNode* WindowGetGeoref(int, VORNNode** argv) {
  ImageWindow_t* window = WindowArg(argv[0]);
  return Typed("Georef_t", window ? window->georef : nullptr);
}
VORNNode* WindowMoveCursor(int, VORNNode** argv) {
  ImageWindow_t* window = WindowArg(argv[0]);
  const double x = Number(argv[1]), y = Number(argv[2]);
  if (!window || (x == window->cursor[0] && y == window->cursor[1])) return NewNumberValue(0);
  SetImageWindowCursor(window, 0, x, y);
  return NewNumberValue(1);
}
VORNNode* WindowGetCursorX(int, VORNNode** argv) {
  return NewNumberValue(WindowArg(argv[0]) ? WindowArg(argv[0])->cursor[0] : 0);
}
VORNNode* WindowGetCursorY(int, VORNNode** argv) {
  return NewNumberValue(WindowArg(argv[0]) ? WindowArg(argv[0])->cursor[1] : 0);
}
VORNNode* WindowGetXSize(int, VORNNode** argv) {
  return NewNumberValue(WindowArg(argv[0]) ? WindowArg(argv[0])->windowWidth : 0);
}
VORNNode* WindowGetYSize(int, VORNNode** argv) {
  return NewNumberValue(WindowArg(argv[0]) ? WindowArg(argv[0])->windowHeight : 0);
}
VORNNode* WindowGetMode(int, VORNNode** argv) {
  return NewNumberValue(WindowArg(argv[0]) ? WindowArg(argv[0])->mode : 0);
}

// Shows the plane on the gun (1 red, 2 green, 3 blue) unless it shows it
// already.
void BindGun(ImageWindow_t* window, ImageData_t* plane, int gun) {
  if (window->guns[gun - 1] == plane) return;
  UntieImageFromGun(window, gun);
  TieImageToGun(window, plane, ImageWindowManage, gun);
}

VORNNode* WindowSetMode(int, VORNNode** argv) {
  static const char* const kModes[] = {"OFF", "RGB", "PCT", "BW"};
  const char* name = Text(argv[1]);
  int mode = -1;
  for (int i = 0; i < 4; ++i)
    if (strcasecmp(name, kModes[i]) == 0) mode = i;
  if (mode < 0) {
    ScriptError(600, "Expecting one of RGB, PCT, BW, or OFF in SetMode().");
    return nullptr;
  }
  Debug("<IntSetMode(%s)>\n", kModes[mode]);
  ImageWindow_t* window = WindowArg(argv[0]);
  if (!window) return nullptr;
  window->mode = mode;
  // One plane through a table: all three guns show the red gun's plane.
  if ((mode == 2 || mode == 3) && window->guns[0])
    for (int gun = 2; gun <= 3; ++gun) BindGun(window, window->guns[0], gun);
  // The window's handler of the change recomputes its georeferencing
  // from the planes it now shows.
  auto* change = new WModeChangeEvent(window);
  change->value = mode;
  window->SendEvent(change);
  return nullptr;
}

VORNNode* WindowSetImageMapping(int argc, VORNNode** argv) {
  ImageWindow_t* window = WindowArg(argv[0]);
  Context_t* context = nullptr;
  if (argc >= 5) {
    if (argv[4]->kind != VORN_POINTER) {
      ScriptError(600, "Expecting Context_t structure in SetImageMapping().");
      return nullptr;
    }
    context = ContextArg(argv[4]);
  } else {
    context = FindContext("Primary");
  }
  if (!context) {
    ScriptError(608, "Invalid context in SetImageMapping().");
    return nullptr;
  }
  if (!window || context->imageWindow != window) {
    ScriptError(608, "This ImageWindow_t is not the primary window for the specified Context_t in SetImageMapping().");
    return nullptr;
  }
  int planes[3] = {Int(argv[1]), Int(argv[2]), Int(argv[3])};
  for (int plane : planes)
    if (plane < 1 || plane > context->planeCount || plane > static_cast<int>(context->planes.size())) {
      ScriptError(608, "The specified image plane(s) are out of bounds in SetImageMapping().");
      return nullptr;
    }
  if (window->mode == 3 && (planes[0] != planes[1] || planes[0] != planes[2])) {
    ScriptError(608,
                "In BW mode the red, green, and blue image planes should have the same value in SetImageMapping().");
    return nullptr;
  }
  if (window->mode == 2) planes[1] = planes[2] = planes[0];
  for (int gun = 1; gun <= 3; ++gun) BindGun(window, context->planes[static_cast<size_t>(planes[gun - 1] - 1)], gun);
  return nullptr;
}

// Stores the view and, when it changed, has the window repaint and tell
// its listeners.
void StoreView(ImageWindow_t* window, const XOMRect& view) {
  if (!WURectAssign(&view, &window->view)) return;
  SendCompatEvent(CreateCompatEvent(WRepaintEvent::Code, window));
  SendCompatEvent(CreateCompatEvent(WViewChangeEvent::Code, window));
}

bool PowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

VORNNode* WindowSetView(int, VORNNode** argv) {
  ImageWindow_t* window = WindowArg(argv[0]);
  if (!window) return nullptr;
  XOMRect view(Int(argv[1]), Int(argv[2]), Int(argv[3]), Int(argv[4]));
  if (view.width == 0 || !PowerOfTwo(window->windowWidth / view.width)) {
    ScriptError(608, "The window x-size divided by the view x-size must be a power of 2 in SetView().");
    return nullptr;
  }
  if (view.height == 0 || !PowerOfTwo(window->windowHeight / view.height)) {
    ScriptError(608, "The window y-size divided by the view y-size must be a power of 2 in SetView().");
    return nullptr;
  }
  if (ClampRectToImage(&view, window->width, window->height)) {
    ScriptError(608, "Invalid view rectangle specified in SetView().");
    return nullptr;
  }
  if (view.x == window->view.x && view.y == window->view.y && view.width == window->view.width &&
      view.height == window->view.height)
    return nullptr;
  if (window->zoomRequest) window->zoomRequest(window, window->windowWidth / view.width);
  StoreView(window, view);
  return nullptr;
}

VORNNode* WindowSetZoom(int, VORNNode** argv) {
  const int level = Int(argv[1]);
  if (level != 0 && !(PowerOfTwo(level) && level <= 128)) {
    ScriptError(608, "The zoom level must be one of 0, 1, 2, 4, 8, 16, 32, 64, or 128 in SetZoom().");
    return nullptr;
  }
  ImageWindow_t* window = WindowArg(argv[0]);
  if (!window || level == ImageWindowSubsampleFactor(window)) return nullptr;
  if (window->zoomRequest) window->zoomRequest(window, level);
  XOMRect view(0, 0, window->width, window->height);
  if (level > 0) {
    view.width = WUCeilToInt(static_cast<double>(window->windowWidth) / level);
    view.height = WUCeilToInt(static_cast<double>(window->windowHeight) / level);
    view.x = static_cast<int>(window->cursor[0] - view.width / 2);
    view.y = static_cast<int>(window->cursor[1] - view.height / 2);
  }
  ClampRectToImage(&view, window->width, window->height);
  StoreView(window, view);
  return nullptr;
}

VORNNode* WindowTieVecData(int, VORNNode** argv) {
  ImageWindow_t* window = WindowArg(argv[0]);
  if (GDBVecData* data = window ? VecDataArg(argv[1]) : nullptr) data->AddWindow(window);
  return nullptr;
}
VORNNode* WindowUntieVecData(int, VORNNode** argv) {
  ImageWindow_t* window = WindowArg(argv[0]);
  if (GDBVecData* data = window ? VecDataArg(argv[1]) : nullptr) data->RemoveWindow(window);
  return nullptr;
}

// ---- launchers and the size manager ----

// The quick viewer on a file; a file that does not open gives none.
VORNNode* LaunchFileViewer(int argc, VORNNode** argv) {
  FileViewerRequest request;
  request.fileName = Text(argv[0]);
  if (argc >= 2) {
    std::string options = Text(argv[1]);
    for (char& c : options) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (options.find("NO_ZCONTROL") != std::string::npos) request.flags |= FV_NO_ZOOM_CONTROL;
    if (options.find("NO_TRACKER") != std::string::npos) request.flags |= FV_NO_TRACKER;
    if (options.find("PCT_MODE") != std::string::npos) request.flags |= FV_PCT_MODE;
  }
  if (argc >= 3) request.red = Int(argv[2]);
  if (argc >= 4) request.green = Int(argv[3]);
  if (argc >= 5) request.blue = Int(argv[4]);
  if (argc >= 6) request.title = Text(argv[5]);
  auto* viewer = new FileViewer(request);
  if (!viewer->GetWindow()) {
    viewer->DestroyNow();
    viewer = nullptr;
  }
  return Typed("XOMEvObject", viewer);
}

VORNNode* LaunchFileUtility(int argc, VORNNode** argv) {
  FBMainPanel* panel = GetFileBrowser();
  Context_t* context = panel ? panel->GetContext() : nullptr;
  if (!context) context = FindContext("FUtilityDefault");
  if (!context) context = CreateNamedContext("FUtilityDefault", 512, 512, 0);
  if (argc >= 1) {
    context->AttachFile(nullptr, 0);
    FILE* file = nullptr;
    const char* path = Text(argv[0]);
    if (!VORNQuietly([&] { file = GDBOpen(path, "r+"); }) || !file) VORNQuietly([&] { file = GDBOpen(path, "r"); });
    if (file) context->AttachFile(file, 1);
  }
  return Typed("XOMEvObject", OpenFileBrowser(context));
}

// The program has no size manager of georeferenced regions: none is made,
// and the region readers have none to read.
VORNNode* CreateSizeManager(int, VORNNode** argv) {
  if (!GeoInfoArg(argv[3])) ScriptError(600, "Expecting GeoInfo structure in CreateSizeManager() call.");
  return Typed("XOMEvObject", nullptr);
}
VORNNode* GetSizeManagerRegion(int, VORNNode** argv) {
  if (!GeoInfoArg(argv[1])) ScriptError(600, "Expecting GeoInfo structure in GetSizeManagerRegion().");
  return nullptr;
}
VORNNode* GetSizeManagerSize(int, VORNNode**) { return NewNumberValue(0); }

// The program registers no task panels: every name finds none.
VORNNode* QRLaunchTaskPanel(int, VORNNode**) { return Typed("XOMEvObject", nullptr, 1); }

// The panel of a task of the setup file; none when the file cannot be
// read or has no task of that name.
VORNNode* XPLaunchTaskPanel(int, VORNNode** argv) { return Typed("XOMEvObject", OpenTaskPanel(Text(argv[0]))); }

// ---- preferences ----

VORNNode* WRKGetPreference(int, VORNNode** argv) {
  const char* value = WPrefFetch(Text(argv[0]));
  return NewStringValue(value ? value : "");
}

// Where the last WRKGetNextPreference answer lies among its key's values:
// the next call with that answer goes on from there, so that a key
// repeating a value is walked through to its end.
struct NextPreference {
  std::string key;
  std::string value;
  int index = -1;
};
NextPreference& LastNext() {
  static NextPreference last;
  return last;
}

// The value at the index of the key's values (from 0), or null.
const char* PreferenceAt(const char* key, int index) {
  const char* value = WPrefFetch(key);
  for (int i = 0; value && i < index; ++i) value = WPrefFetchNext(key, value);
  return value;
}

VORNNode* WRKGetNextPreference(int, VORNNode** argv) {
  const char* key = Text(argv[0]);
  const char* previous = Text(argv[1]);
  NextPreference& last = LastNext();
  int index = -1;
  if (last.index >= 0 && strcasecmp(last.key.c_str(), key) == 0 && strcasecmp(last.value.c_str(), previous) == 0) {
    const char* there = PreferenceAt(key, last.index);
    if (there && strcasecmp(there, previous) == 0) index = last.index;
  }
  if (index < 0) {
    int i = 0;
    for (const char* value = WPrefFetch(key); value; value = WPrefFetchNext(key, value), ++i)
      if (strcasecmp(value, previous) == 0) {
        index = i;
        break;
      }
  }
  const char* at = index >= 0 ? PreferenceAt(key, index) : nullptr;
  const char* next = at ? WPrefFetchNext(key, at) : nullptr;
  if (!next) {
    last = NextPreference();
    return NewStringValue("");
  }
  last.key = key;
  last.value = next;
  last.index = index + 1;
  return NewStringValue(next);
}
VORNNode* WRKSetPreference(int, VORNNode** argv) {
  WPrefSet(Text(argv[0]), Text(argv[1]));
  return nullptr;
}
VORNNode* WRKAddPreference(int, VORNNode** argv) {
  WPrefAdd(Text(argv[0]), Text(argv[1]));
  return nullptr;
}

struct Method {
  const char* name;
  VORNIntrinsicHandler handler;
  const char* signature;
};

int DefineClass(const char* name, std::initializer_list<Method> methods) {
  const int id = Id(name);
  DefineScriptClass(id, Id("XOMEvObject"), 16, 9);
  for (const Method& m : methods) AddIntrinsicMethod(id, m.name, m.handler, m.signature);
  return id;
}

}  // namespace

void RegisterLegacyWindowIntrinsics() {
  DefineClass("Context_t", {{"LoadImage", LoadImage, "RFNN!NNNNNNNN"},
                            {"LoadVector", LoadVector, "RFN"},
                            {"UntieVecData", ContextUntieVecData, "RR"},
                            {"TieVecData", ContextTieVecData, "RR"},
                            {"GetIWindow", ContextGetIWindow, "R"},
                            {"GetSelectedLayer", ContextGetSelectedLayer, "R"},
                            {"SetSelectedLayer", ContextSetSelectedLayer, "RN"},
                            {"GetSelectedShapes", ContextGetSelectedShapes, "R"},
                            {"SetSelectedShapes", ContextSetSelectedShapes, "RRN"},
                            {"GetCurrentVertex", ContextGetCurrentVertex, "R"},
                            {"SetCurrentVertex", ContextSetCurrentVertex, "RN"},
                            {"GetVecData", ContextGetVecData, "RN"}});
  DefineClass("Georef_t", {{"GeorefToData", GeorefToDataMethod, "RR"}, {"DataToGeoref", DataToGeorefMethod, "RR"}});
  DefineClass("ImageWindow_t", {{"GetGeoInfo", WindowGetGeoInfo, "RR"},
                                {"SetGeoInfo", WindowSetGeoInfo, "RR"},
                                {"GetGeoref", WindowGetGeoref, "R"},
                                {"MoveCursor", WindowMoveCursor, "RNN"},
                                {"GetCursorX", WindowGetCursorX, "R"},
                                {"GetCursorY", WindowGetCursorY, "R"},
                                {"SetMode", WindowSetMode, "RS"},
                                {"GetMode", WindowGetMode, "R"},
                                {"SetImageMapping", WindowSetImageMapping, "RNNN!R"},
                                {"SetView", WindowSetView, "RNNNN"},
                                {"GetXSize", WindowGetXSize, "R"},
                                {"GetYSize", WindowGetYSize, "R"},
                                {"SetZoom", WindowSetZoom, "RN"},
                                {"TieVecData", WindowTieVecData, "RR"},
                                {"UntieVecData", WindowUntieVecData, "RR"}});
  const Method plain[] = {
      {"LoadContextImage", LoadImage, "RFNN!NNNNNNNN"},     {"GetContext", GetContext, "S"},
      {"GetIWindowForPixmap", GetIWindowForPixmap, "R"},    {"LaunchFileViewer", LaunchFileViewer, "S!SNNNS"},
      {"LaunchFileUtility", LaunchFileUtility, "!S"},       {"CreateSizeManager", CreateSizeManager, "RNNR"},
      {"GetSizeManagerRegion", GetSizeManagerRegion, "RR"}, {"GetSizeManagerXSize", GetSizeManagerSize, "R"},
      {"GetSizeManagerYSize", GetSizeManagerSize, "R"},     {"QRLaunchTaskPanel", QRLaunchTaskPanel, "S"},
      {"WRKGetPreference", WRKGetPreference, "S"},          {"WRKGetNextPreference", WRKGetNextPreference, "SS"},
      {"WRKSetPreference", WRKSetPreference, "SS"},         {"WRKAddPreference", WRKAddPreference, "SS"}};
  for (const Method& m : plain) AddIntrinsic(m.name, m.handler, m.signature);
  AddIntrinsic("XPLaunchTaskPanel", XPLaunchTaskPanel, "S");

  struct Global {
    const char* name;
    int code;
  };
  for (const Global& g : {Global{"WRAEntChange", 36}, Global{"WRVertexChange", 37}, Global{"WRVecDataChange", 39}})
    if (FindSymbolId(g.name) <= 0) AddGlobalVariable(g.name, NewNumberValue(g.code));
  for (const Global& g : {Global{"QRRunEvent", 100}, Global{"QRRunBackEvent", 101}, Global{"QRPopupEvent", 102},
                          Global{"QRPopdownEvent", 103}, Global{"QRSetParmEvent", 104}, Global{"QRAbortEvent", 105},
                          Global{"QRFinishEvent", 106}})
    AddGlobalVariable(g.name, NewNumberValue(g.code));
  for (const Global& g : {Global{"XPRunEvent", XPRunEvent::Code}, Global{"XPRunBackEvent", XPRunBackEvent::Code},
                          Global{"XPPopupEvent", XPPopupEvent::Code}, Global{"XPPopdownEvent", XPPopdownEvent::Code},
                          Global{"XPSetParmEvent", XPSetParmEvent::Code}, Global{"XPAbortEvent", XPAbortEvent::Code},
                          Global{"XPFinishEvent", XPFinishEvent::Code}})
    AddGlobalVariable(g.name, NewNumberValue(g.code));
}
