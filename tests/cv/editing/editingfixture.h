// What the editing cases stand on: the application with the map model and
// the vector layers' hooks, a current project with one map of one area,
// and vector layers over small native files that the case writes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/topo/topoarea.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/groups.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/tkvlut.h"
#include "base/render/objects/tyrnundo.h"
#include "base/xom/containers.h"
#include "base/xom/dispatcher.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/pedmode.h"
#include "cv/editing/selectionsbox.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/initialdisplay.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/selection.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/wuxview.h"
#include "defaulttablefixture.h"
#include "gearkit/gdidevice.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/pixmap.h"
#include "wux/win/winmain.h"
#include "wux/window.h"

namespace editingtest {

struct Shape {
  std::vector<GDBVertex> vertices;
  int group = 0;
};

inline std::vector<GDBVertex> Square(double x0, double y0, double x1, double y1) {
  return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}};
}

struct EditingApp : defaulttabletest::DefaultTableApp {
  TYRNProject* project = nullptr;
  TYRNMap* map = nullptr;
  int files = 0;

  EditingApp() {
    IMPSetZYQHome(dir.path().c_str());
    TYRNInitialDisplay::Initialize();
    TYRNInstallVectorLayerHooks();
    MRYRegister();
    TKVAppInstallMapModel();
    project = styletabletest::gCurrent;
    map = new TYRNMap(project, "Sheet");
    map->NewArea(-1, -1);
  }

  // A writable vector layer on the map over a native file of the shapes
  // (ids 0, 1, ...), with a group field when any shape has a group; the
  // file is the case's own unless a path is given.
  TYRNMapVectorLayer* AddLayer(const std::vector<Shape>& shapes, unsigned type = 0, const std::string& at = "") {
    const std::string path = at.empty() ? dir.file("v" + std::to_string(files++) + ".zyq") : at;
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 1, 1, "BAND");
    EXPECT_NE(fp, nullptr);
    if (!fp) return nullptr;
    GDBLayer_t* gdb = GDBCreateLayer(fp, "L", "D", "");
    if (type) GDBSetLayerType(gdb, type);
    GDBAddField(gdb, "Group", GDB_FIELD_INTEGER, nullptr);
    GDBAddField(gdb, "Key", GDB_FIELD_STRING, nullptr);
    GDBAddField(gdb, "Angle", GDB_FIELD_DOUBLE, nullptr);
    for (const Shape& s : shapes) {
      const int id = GDBCreateShape(gdb, -1);
      GDBSetVertices(gdb, id, static_cast<int>(s.vertices.size()), s.vertices.data());
    }
    GDBClose(fp);
    FMFileManager* manager = project->GetFileManager();
    FILE* handle = manager->GetFileHandle(manager->OpenFile(path.c_str(), "r+"));
    EXPECT_NE(handle, nullptr);
    const int before = map->GetVectorLayerCount();
    EXPECT_EQ(project->AddFileToMap(handle, GDB_SEG_VECTOR, 0, 1, nullptr, nullptr), 0);
    std::unique_ptr<XOMArray> layers(map->GetVectorLayers());
    if (layers->GetCount() != before + 1) return nullptr;
    auto* layer = dynamic_cast<TYRNMapVectorLayer*>((*layers)[before]);
    GDBLayer_t* data = layer->GetGDBLayer();
    GDBSetGroupIdField(data, "Group");
    LUTSetRepCodeField(data, "Key");
    GDBSetAngleField(data, "Angle");
    for (size_t i = 0; i < shapes.size(); ++i)
      if (shapes[i].group) GDBSetGroupId(data, static_cast<int>(i), shapes[i].group);
    GDBBuildGroupIndex(data);
    return layer;
  }
};

// A 20-pixel icon as the installation keeps them: a 24-bit Windows bitmap,
// cyan (the see-through colour) but for a black diagonal.
inline void WriteIcon(const std::string& path) {
  constexpr int kSide = 20, kRow = kSide * 3;  // rows of 60 bytes need no padding
  std::string bmp(54 + kRow * kSide, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<char>(v >> (8 * i));
  };
  bmp[0] = 'B', bmp[1] = 'M';
  put32(2, static_cast<uint32_t>(bmp.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, kSide);
  put32(22, kSide);
  bmp[26] = 1, bmp[28] = 24;
  for (int row = 0; row < kSide; ++row)  // bottom row first
    for (int x = 0; x < kSide; ++x) {
      const int y = kSide - 1 - row;
      const bool ink = x == y;
      const size_t at = 54 + static_cast<size_t>(row) * kRow + x * 3;
      bmp[at] = ink ? 0 : static_cast<char>(255);      // blue
      bmp[at + 1] = ink ? 0 : static_cast<char>(255);  // green
      bmp[at + 2] = 0;                                 // red
    }
  WriteFile(path, bmp);
}

// Shapes whose code is "label" draw as texts: the layer gets a shared
// table with a text style under that key.
inline void AddTextStyle(TYRNMapVectorLayer* layer) {
  auto* table = new RSTIndirect(1, "labels", 0);
  table->CreateGroup("Group", 0, 0);
  table->AddStyle(REPCreateVectorText("label", 1, 0, 0, 0, "", nullptr, "Arial\tWestern", 3.0, nullptr), "label", 0);
  layer->SetRST(table);
}

// A view of the map on a pixmap shown on the headless screen, made the
// application's active view; what the screen device draws is read back
// from the window.
struct ScreenView {
  static inline TYRNObject* active = nullptr;
  TKVAppHooks links{};
  WUXDisplay* display = nullptr;
  WUXWindow* window = nullptr;
  WUXPixmap* pixmap = nullptr;
  TYRNWUXView* view = nullptr;
  int size = 0;

  ScreenView(TYRNMap* map, TYRNMapArea* area, int side) : size(side) {
    NWTestReset(1280, 1024, 24);
    WINInstallNativeLayer();
    WINGetStartup()->hInstance = NWGetModuleHandle();
    static const bool registered = (GDIRegisterDevices(), true);
    (void)registered;
    links = *TKVGetAppHooks();
    links.activeView = [](TKVApp*) { return active; };
    TKVSetAppHooks(&links);
    display = new WUXDisplay("Screen", wuxEnd);
    window = new WUXWindow(display, "W", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxMargin, 0, wuxEnd);
    pixmap = new WUXPixmap(window, "ViewP", wuxXSize, side, wuxYSize, side, wuxXOff, 0, wuxYOff, 0, wuxEnd);
    window->Popup(0, static_cast<const WUXArray*>(nullptr));
    NWTestPumpUntilIdle(1000);
    view = new TYRNWUXView(nullptr, "View", map, area, pixmap, side, side);
    active = view;
    NWTestPumpUntilIdle(1000);
    // The window shows the device's store, white, before anything is drawn.
    if (VDS_t* device = view->GetScreenDevice()) {
      OMXRedraw(device);
      OMXFlush(device);
    }
  }
  // Every pixel of the window, where the device's inverting lines go.
  std::vector<uint32_t> Pixels() {
    std::vector<uint32_t> all;
    auto* hwnd = static_cast<NWHWND>(pixmap->GetNTVElement());
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) all.push_back(NWTestWindowPixel(hwnd, x, y));
    return all;
  }
  static int Holds(const std::vector<uint32_t>& pixels, uint32_t rgb) {
    for (uint32_t p : pixels)
      if (p == rgb) return 1;
    return 0;
  }
};

// An edit-mode machine fed left-button gestures and keys from a stand-in
// cursor, each followed by the queues' work. A scene starts it once the
// mode classes are registered, so that the machine makes the real modes.
struct MachineDriver {
  TYRNObject* source = nullptr;
  FSMPED* machine = nullptr;
  MachineDriver() = default;
  ~MachineDriver() { Stop(); }
  void Start() {
    source = new TYRNObject(nullptr, "Cursor");
    machine = new FSMPED(nullptr, "FSMPED");
    machine->SetEventSource(source);
  }
  // A scene that owns the view stops the machine before the view goes.
  void Stop() {
    if (machine) machine->DestroyNow();
    if (source) source->DestroyNow();
    machine = nullptr;
    source = nullptr;
  }
  MachineDriver(const MachineDriver&) = delete;
  MachineDriver& operator=(const MachineDriver&) = delete;
  static void Pump() {
    XOMGetDispatcher()->InstallAppDispatcher([](int) { return 0; });
    XOMGetDispatcher()->DispatchLoop(EvAllButLowest);
  }
  template <class Event>
  void Mouse(double x, double y) {
    auto* e = new Event(source);
    e->Button = 1;
    e->RasterX = x;
    e->RasterY = y;
    source->SendEvent(e);
    Pump();
  }
  void Click(double x, double y) {
    Mouse<CURMouseButtonMotionEvent>(x, y);
    Mouse<CURMouseButtonPressEvent>(x, y);
    Mouse<CURMouseButtonReleaseEvent>(x, y);
  }
  void Key(int key) {
    auto* e = new WUXKeyPressEvent(source);
    e->key = key;
    source->SendEvent(e);
    Pump();
  }
};

// The vertices of a shape as the layer holds them.
inline std::vector<GDBVertex> Vertices(TYRNMapVectorLayer* layer, int id) {
  int count = 0;
  const GDBVertex* v = GDBGetVerticesRef(layer->GetGDBLayer(), id, &count);
  return std::vector<GDBVertex>(v, v + count);
}

// Where a layer point shows in the view, in view pixels.
inline void LayerToScreen(TYRNMapVectorLayer* layer, TYRNWUXView* view, double x, double y, double* vx, double* vy) {
  double px = 0, py = 0;
  layer->GetArea()->LayerGeorefToPaper(layer, x, y, &px, &py);
  view->MapToRaster(px, py, vx, vy);
}

// Three squares and two frame points on a view of 200 pixels with a
// selections box, undo on, and the machine in the mode; fed gestures with
// modifiers.
struct SquaresScene : MachineDriver {
  EditingApp app;
  TYRNMapVectorLayer* layer = nullptr;
  std::unique_ptr<ScreenView> shown;
  TYRNWUXViewHooks former{};
  int announced = 0;
  explicit SquaresScene(const char* mode) {
    layer = app.AddLayer({{Square(10, 10, 20, 20)},
                          {Square(40, 40, 50, 50)},
                          {Square(70, 70, 80, 80)},
                          {{{0, 0, 0}}},
                          {{{100, 100, 0}}}});
    TYRNWUXViewHooks hooks = TYRNSetWUXViewHooks(nullptr);
    former = hooks;
    hooks.createSelectionBox = [](TYRNWUXView* view) -> TYRNObject* { return new SelectionsBoundingBox(view); };
    TYRNSetWUXViewHooks(&hooks);
    shown = std::make_unique<ScreenView>(app.map, layer->GetArea(), 200);
    TYRNUndoManager::Get()->EnableUndo();
    app.map->AddCallback(
        MAPSelectionChangedEvent::Code, [](XOMEvent* e) { ++*static_cast<int*>(e->GetUserData()); }, EvImmediate,
        nullptr, &announced);
    Pump();
    Start();
    machine->InstallModeByName(mode, 1, 1);
  }
  ~SquaresScene() {
    Stop();
    shown.reset();
    TYRNSetWUXViewHooks(&former);
  }
  GDBVertex At(double x, double y) const {
    GDBVertex v{0, 0, 0};
    LayerToScreen(layer, shown->view, x, y, &v.x, &v.y);
    return v;
  }
  template <class Event>
  void Send(const GDBVertex& p, int modifiers) {
    auto* e = new Event(source);
    e->Button = 1;
    e->Modifiers = modifiers;
    e->RasterX = p.x;
    e->RasterY = p.y;
    source->SendEvent(e);
    Pump();
  }
  void Click(const GDBVertex& p, int modifiers) {
    Send<CURMouseButtonMotionEvent>(p, modifiers);
    Send<CURMouseButtonPressEvent>(p, modifiers);
    Send<CURMouseButtonReleaseEvent>(p, modifiers);
  }
  // Press at a, drag through the points, release at the last.
  void Drag(const GDBVertex& a, const std::vector<GDBVertex>& through, int modifiers) {
    Send<CURMouseButtonMotionEvent>(a, modifiers);
    Send<CURMouseButtonPressEvent>(a, modifiers);
    for (const GDBVertex& p : through) Send<CURMouseButtonMotionEvent>(p, modifiers);
    Send<CURMouseButtonReleaseEvent>(through.back(), modifiers);
  }
  std::vector<int> Selected() const {
    Selection* s = layer->GetSelection();
    return std::vector<int>(s->GetShapeIds(), s->GetShapeIds() + s->GetCount());
  }
  const char* ModeName() const { return machine->GetCurrentMode()->GetNameRef(); }
};

// The vertices of an area of a polygon topology.
inline std::vector<GDBVertex> WholeRing(GDBLayer_t* areas, int id) {
  int error = 0;
  GDBShape* whole = GDBGetWholePolygon(areas, id, nullptr, 0, &error);
  std::vector<GDBVertex> vertices;
  if (whole) vertices.assign(whole->pasVertices, whole->pasVertices + whole->nVertices);
  if (whole) GDBShapeFree(areas, whole);
  return vertices;
}

// Two squares side by side as a polygon topology: A (0, 0)-(10, 10) and
// B (10, 0)-(20, 10) share the arc from (10, 0) to (10, 10); the area
// layer shown in the map, and A's id.
inline TYRNMapVectorLayer* AddTopology(EditingApp& app, int* left) {
  const std::string path = app.dir.file("topology.zyq");
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 1, 1, "BAND");
  GDBLayer_t* arcs = fp ? GDBCreateTopoLayers(fp, "", 1, "", 1, "") : nullptr;
  if (!arcs) return nullptr;
  const std::vector<std::vector<GDBVertex>> lines = {{{0, 0, 0}, {10, 0, 0}},
                                                     {{10, 0, 0}, {10, 10, 0}},
                                                     {{10, 10, 0}, {0, 10, 0}, {0, 0, 0}},
                                                     {{10, 0, 0}, {20, 0, 0}, {20, 10, 0}, {10, 10, 0}}};
  for (const auto& line : lines) EXPECT_NE(GDBAddTopoArc(arcs, static_cast<int>(line.size()), line.data()), -1);
  GDBLayer_t *nodes = nullptr, *areas = nullptr;
  EXPECT_EQ(GDBGetTopoLayers(arcs, nullptr, &nodes, &areas), 1);
  const int segment = areas ? areas->nSegment : -1;
  GDBClose(fp);
  FMFileManager* manager = app.project->GetFileManager();
  FILE* handle = manager->GetFileHandle(manager->OpenFile(path.c_str(), "r+"));
  if (!handle || segment < 0) return nullptr;
  app.project->AddFileToMap(handle, GDB_SEG_VECTOR, segment, 1, nullptr, nullptr);
  std::unique_ptr<XOMArray> layers(app.map->GetVectorLayers());
  auto* layer = layers->GetCount() ? dynamic_cast<TYRNMapVectorLayer*>((*layers)[layers->GetCount() - 1]) : nullptr;
  GDBLayer_t* gdb = layer ? layer->GetGDBLayer() : nullptr;
  for (int id = gdb ? GDBGetFirst(gdb) : -1; id != -1; id = GDBGetNext(gdb, id)) {
    const std::vector<GDBVertex> ring = WholeRing(gdb, id);
    double right = -1;
    for (const GDBVertex& v : ring) right = std::max(right, v.x);
    if (!ring.empty() && right == 10) *left = id;
  }
  return layer;
}

}  // namespace editingtest
