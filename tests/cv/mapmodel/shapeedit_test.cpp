/*
 * Exercises the editing methods of map vector layers against memory files: changing attributes,
 * splitting, adding, breaking, grouping and attaching shapes, linking style tables, and computing
 * extents and symbol margins. EditBench ties the parts together: an application, the undo manager
 * and an EditLayer whose GetGDBLayer hands the map layer a data layer made by NewEditLayer. A
 * typical editing test opens an undo step, edits through the map layer, reads the result from the
 * data layer and then undoes it. Two side effects are watched on the way: events, collected by
 * ShapeLog, and the undo manager's memory use, which stays put when nothing was recorded.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/groups.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/imperror.h"
#include "base/omxrst/tkvlut.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnundo.h"
#include "cv/mapmodel/deltas.h"
#include "cv/mapmodel/initialdisplay.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstdefault.h"
#include "cv/mapmodel/selection.h"
#include "cv/mapmodel/shapeevents.h"
#include "cv/mapmodel/tyrnmap.h"
#include "defaulttablefixture.h"
#include "dialoglog.h"
#include "eventlog.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/win/winmain.h"

namespace shapeedit_test {
namespace {

struct EditApp : defaulttabletest::DefaultTableApp {
  EditApp() {
    IMPSetZYQHome(dir.path().c_str());
    TYRNInitialDisplay::Initialize();
    TYRNInstallVectorLayerHooks();
    MRYRegister();
  }
};

// A vector map layer over a memory layer with every special field, so that
// each setter has a field to write.
struct EditLayer : TYRNMapVectorLayer {
  // Handed in from outside; EditLayer itself neither closes nor frees it.
  GDBLayer_t* gdb;
  explicit EditLayer(GDBLayer_t* layer) : TYRNMapVectorLayer(-1, -1, nullptr, 0), gdb(layer) {}
  GDBLayer_t* GetGDBLayer() override { return gdb; }
};

// Position of "Value" in the order in which NewEditLayer adds the fields, counted from 0;
// inserting a field before it shifts this number.
enum { kValueField = 4 };

GDBLayer_t* NewEditLayer(FILE* fp) {
  GDBLayer_t* gdb = GDBCreateLayer(fp, "L", "D", "");
  GDBSetLayerType(gdb, 2);
  GDBAddField(gdb, "Style", GDB_FIELD_STRING, nullptr);
  GDBAddField(gdb, "Angle", GDB_FIELD_DOUBLE, nullptr);
  GDBAddField(gdb, "Height", GDB_FIELD_DOUBLE, nullptr);
  GDBAddField(gdb, "Label", GDB_FIELD_STRING, nullptr);
  GDBAddField(gdb, "Value", GDB_FIELD_INTEGER, nullptr);
  GDBAddField(gdb, "Group", GDB_FIELD_INTEGER, nullptr);
  GDBAddField(gdb, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
  LUTSetRepCodeField(gdb, "Style");
  GDBSetGroupIdField(gdb, "Group");
  // Gets only the layer, so the group field has to be named before the index is built.
  GDBBuildGroupIndex(gdb);
  GDBSetAngleField(gdb, "Angle");
  GDBSetHeightField(gdb, "Height");
  GDBSetTextField(gdb, "Label");
  return gdb;
}

// The application, undo on, and one edit layer over a memory file.
struct EditBench {
  // Declared first, so the application is set up before the other members and torn down after
  // them; the destructor's Close runs while it is still there.
  EditApp app;
  TYRNUndoManager* manager = TYRNUndoManager::Get();
  GDBLayer_t* gdb = nullptr;
  EditLayer* layer = nullptr;
  explicit EditBench(const char* name) {
    manager->EnableUndo();
    gdb = NewEditLayer(GDBCreate(GDB_FORMAT_MEMORY, name, 10, 10, 0, 1, ""));
    layer = new EditLayer(gdb);
  }
  ~EditBench() { Close(); }
  // May be called twice: clearing the pointer turns the second call into a no-op. Tests call it
  // early when a map, display or style table must be destroyed after the layer, and the destructor
  // then calls it again.
  void Close() {
    if (layer) layer->DestroyNow();
    layer = nullptr;
  }
};

// Writes straight to the data layer, not through the map layer's own editing methods, so tests can
// prepare shapes without mixing them into the edits they check. The id is picked by the layer and
// returned.
int AddLine(GDBLayer_t* gdb, std::vector<GDBVertex> vertices) {
  const int id = GDBCreateShape(gdb, -1);
  GDBSetVertices(gdb, id, static_cast<int>(vertices.size()), vertices.data());
  return id;
}

int VertexCount(GDBLayer_t* gdb, int id) {
  // Stays 0 if the call sets no count, so a deleted shape reads as one without vertices.
  int n = 0;
  GDBGetVerticesRef(gdb, id, &n);
  return n;
}

std::string Code(GDBLayer_t* gdb, int id) {
  const char* code = LUTGetRepCode2(gdb, id);
  return code ? code : "";
}

// Adds shape ids and style codes to the event numbers that the tests read from the inherited codes
// list; codes_ holds the style codes. The entries of ids and codes_ run in step, one per event. A
// null code is logged as "(null)" to keep it apart from an empty one.
struct ShapeLog : ModelEventLog {
  std::vector<std::string> codes_;
  std::vector<int> ids;
  void Seen(XOMEvent* event) override {
    // The cast relies on WatchAll, whose four codes belong to shape events.
    auto* shape = static_cast<VLYRShapeEvent*>(event);
    ids.push_back(shape->GetShapeId());
    EXPECT_EQ(shape->GetSecond(), -1);
    codes_.push_back(shape->GetREPCode() ? shape->GetREPCode() : "(null)");
  }
  void WatchAll(XOMEvObject* object) {
    for (int code : {1058, 1059, 1060, 1061}) Watch(object, code);
  }
};

TEST(VLYRShapeEvent, CarriesShapeMinusOneAndCodeAndACopyOwnsItsText) {
  std::string text = "Road";
  VLYRShapeDeletedEvent event(nullptr, 7, -1, text.c_str());
  // Overwrites the four letters in place, so an event that had kept the pointer would now read
  // Rail.
  text = "Rail";
  std::unique_ptr<XOMEvent> copy(event.Duplicate());
  auto* shape = static_cast<VLYRShapeEvent*>(copy.get());
  EXPECT_EQ(copy->GetCode(), 1059);
  EXPECT_STREQ(copy->GetClassName(), "VLYRShapeDeletedEvent");
  EXPECT_EQ(shape->GetShapeId(), 7);
  EXPECT_EQ(shape->GetSecond(), -1);
  EXPECT_STREQ(shape->GetREPCode(), "Road");
  EXPECT_NE(shape->GetREPCode(), event.GetREPCode());
  EXPECT_EQ(VLYRShapeCreatedEvent(nullptr, 0, -1, nullptr).GetREPCode(), nullptr);
  EXPECT_EQ(VLYRShapeModifiedEvent::Code, 1060);
  EXPECT_EQ(VLYRREPCodeModifiedEvent::Code, 1061);
}

// Setters given the value the shape already has record nothing and send
// nothing; the events that do go out come from the map layer.
TEST(TYRNMapVectorLayer, EditsThatChangeNothingRecordAndSendNothing) {
  IN_FRESH_PROCESS([] {
    EditBench bench("edits");
    TYRNUndoManager* manager = bench.manager;
    GDBLayer_t* gdb = bench.gdb;
    EditLayer* layer = bench.layer;
    const int id = AddLine(gdb, {{0, 0, 0}, {10, 0, 0}});
    LUTSetRepCode(gdb, id, "Road");
    GDBSetAngle(gdb, id, 0.5);
    GDBSetHeight(gdb, id, 2.0);
    GDBSetText(gdb, id, "Main");
    GDBField five;
    five.i = 5;
    GDBSetFieldValue(gdb, id, kValueField, five);
    manager->StartNewUndoStep("@Test:Same");
    // Read after the step is opened, so whatever the step itself takes is already counted.
    const int64_t used = manager->GetMemUsed();
    ShapeLog log;
    log.WatchAll(layer);
    struct Case {
      const char* what;
      std::function<void()> edit;
    };
    // Half of 1e-9 lies inside the tolerance, ROAD equals Road because case is ignored, and shape
    // -1 is turned down although 3.0 would be a new angle.
    const Case cases[] = {
        {"angle within 1e-9", [&] { layer->SetShapeAngle(id, 0.5 + 5e-10); }},
        {"height within 1e-9", [&] { layer->SetShapeHeight(id, 2.0 - 5e-10); }},
        {"negative height", [&] { layer->SetShapeHeight(id, -3.0); }},
        {"code in another case", [&] { EXPECT_EQ(layer->SetShapeRepCode(id, "ROAD"), 0); }},
        {"same text, recorded", [&] { layer->SetShapeText(id, "Main", 1); }},
        {"identical field value", [&] { layer->SetShapeFieldValue(id, kValueField, &five); }},
        {"shape -1", [&] { layer->SetShapeAngle(-1, 3.0); }},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      c.edit();
      EXPECT_TRUE(log.codes.empty());
      EXPECT_EQ(manager->GetMemUsed(), used);
    }
    double value = 0;
    EXPECT_EQ(layer->GetShapeHeight(id, &value), 1);
    EXPECT_DOUBLE_EQ(value, 2.0);
    EXPECT_EQ(Code(gdb, id), "Road");

    // Unrecorded, the text is written and announced even when unchanged.
    layer->SetShapeText(id, "Main", 0);
    EXPECT_EQ(log.codes, (std::vector<int>{1060}));
    EXPECT_EQ(log.codes_, (std::vector<std::string>{"Road"}));
    EXPECT_EQ(manager->GetMemUsed(), used);

    // A real change is announced with the old code before it is written.
    EXPECT_EQ(layer->SetShapeRepCode(id, "Rail"), 1);
    EXPECT_EQ(log.codes.back(), 1061);
    EXPECT_EQ(log.codes_.back(), "Road");
    EXPECT_EQ(Code(gdb, id), "Rail");

    // A new shape without a code keeps the one the data layer gave it
    // while the layer draws with the initial display.
    ASSERT_STREQ(layer->GetDrawingRepCode(), "InitialDisplay");
    const int fresh = layer->CreateShape(-1, nullptr);
    ASSERT_NE(fresh, -1);
    EXPECT_EQ(Code(gdb, fresh), "");
    EXPECT_EQ(log.codes.back(), 1058);
    EXPECT_EQ(log.ids.back(), fresh);
    const int coded = layer->CreateShape(-1, "Path");
    EXPECT_EQ(Code(gdb, coded), "Path");
  });
}

TEST(TYRNMapVectorLayer, SplitShapeFindsOnePlaceOnTheLineOrFails) {
  IN_FRESH_PROCESS([] {
    EditBench bench("split");
    GDBLayer_t* gdb = bench.gdb;
    EditLayer* layer = bench.layer;
    // At an inner vertex the line splits there.
    const int line = AddLine(gdb, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}});
    // The split vertex ends up in both halves: the vertices at x 0, 10 and 20 stay, and those at
    // 20 and 30 go to the new shape, 3 + 2 from a line of 4.
    const GDBVertex inner{20, 0, 0};
    const int second = layer->SplitShape(line, &inner);
    ASSERT_NE(second, -1);
    EXPECT_EQ(VertexCount(gdb, line), 3);
    EXPECT_EQ(VertexCount(gdb, second), 2);
    int n = 0;
    EXPECT_DOUBLE_EQ(GDBGetVerticesRef(gdb, second, &n)[0].x, 20);

    struct Case {
      std::vector<GDBVertex> line;
      GDBVertex at;
      const char* message;
    };
    // The first line doubles back over itself, so (5, 0) lies on both of its segments and the
    // place is ambiguous. The last has a single vertex and thus no segment, so even a point equal
    // to that vertex is refused.
    const Case cases[] = {
        {{{0, 0, 0}, {10, 0, 0}, {0, 0, 0}},
         {5, 0, 0},
         "Split vertex lies between vertices 0 and 1 and also between vertices 1 and 2 of shape %d.\n"},
        {{{0, 0, 0}, {10, 0, 0}}, {5, 3, 0}, "Split vertex does not lie on any line segment of shape %d.\n"},
        {{{0, 0, 0}}, {0, 0, 0}, "Split vertex does not lie on any line segment of shape %d.\n"},
    };
    for (const Case& c : cases) {
      const int id = AddLine(gdb, c.line);
      const int shapes = GDBGetNumShapes(gdb);
      EXPECT_EQ(layer->SplitShape(id, &c.at), -1) << c.message;
      char expected[200];
      // The expected messages are format strings, because the shape id is not known until the line
      // is added.
      std::snprintf(expected, sizeof expected, c.message, id);
      EXPECT_EQ(imp_errno, 11);
      const std::string text = imp_errstring ? imp_errstring : "";
      EXPECT_NE(text.find(expected), std::string::npos) << text;
      EXPECT_EQ(GDBGetNumShapes(gdb), shapes);
    }
  });
}

// A line digitised on a topological layer is added as arcs cut where it
// meets the arcs there, its first vertex taking the z of the arc it starts
// on.
TEST(TYRNMapVectorLayer, DigitisingOnATopologyCutsTheArcsItMeets) {
  IN_FRESH_PROCESS([] {
    EditApp app;
    FILE* fp = GDBCreate(GDB_FORMAT_MEMORY, "topo", 10, 10, 0, 1, "");
    GDBLayer_t* arcs = GDBCreateTopoLayers(fp, "", 1, "", 1, "");
    ASSERT_NE(arcs, nullptr);
    auto* layer = new EditLayer(arcs);
    // Its z climbs from 0 to 10 along x, so at x 5 the arc is at z 5.
    const GDBVertex across[] = {{0, 5, 0}, {10, 5, 10}};
    EXPECT_EQ(layer->AddShape(-1, 2, across, nullptr, 1), -1);
    const GDBVertex up[] = {{5, 5, 99}, {5, 10, 99}};
    layer->AddShape(-1, 2, up, nullptr, 1);
    // The first arc is cut in two at (5, 5) and the new line is the third.
    ASSERT_EQ(GDBGetNumShapes(arcs), 3);
    int starts = 0;
    for (int id = GDBGetFirst(arcs); id != -1; id = GDBGetNext(arcs, id)) {
      int n = 0;
      const GDBVertex* v = GDBGetVerticesRef(arcs, id, &n);
      // Each comparison adds 1 when true. Both ends are tried because an arc can meet the point
      // with either one.
      for (const GDBVertex* end : {&v[0], &v[n - 1]}) starts += end->x == 5 && end->y == 5;
      // Picks out the new line: the two halves of the first arc end at y 5.
      if (v[0].x == 5 && v[n - 1].y == 10) {
        EXPECT_DOUBLE_EQ(v[0].z, 5) << "the z of the arc under the start";
      }
    }
    EXPECT_EQ(starts, 3) << "three arcs meet where the new line starts";
    // The map layer goes first, while the data layer it reads still exists; the file is closed
    // last.
    layer->DestroyNow();
    GDBUnlinkTopoLayers(arcs);
    GDBClose(fp);
  });
}

// A line drawn across a whole polygon splits it, a break cuts two lines
// where they cross, and each is one undo step.
TEST(TYRNMapVectorLayer, UnstructuredLayersAreSplitAndBrokenInOneUndoStep) {
  IN_FRESH_PROCESS([] {
    EditBench bench("unstructured");
    GDBLayer_t* gdb = bench.gdb;
    auto count = [&] {
      int n = 0;
      for (int id = GDBGetFirst(gdb); id != -1; id = GDBGetNext(gdb, id)) ++n;
      return n;
    };
    GDBSetLayerType(gdb, GDB_LTYPE_WHOLE_POLYGONS);
    const int square = AddLine(gdb, {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {0, 0, 0}});
    // Runs past both sides of the square, from x -1 to 11, so it crosses the outline twice and
    // cuts it into two pieces.
    const GDBVertex across[] = {{-1, 4, 0}, {11, 4, 0}};
    bench.manager->StartNewUndoStep("@Test:Split");
    EXPECT_EQ(bench.layer->AddShape(square, 2, across, nullptr, 1), -1);
    EXPECT_EQ(count(), 2);
    // A single Undo has to take back the new piece and the changed outline together.
    ASSERT_EQ(bench.manager->Undo(), 1);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(VertexCount(gdb, square), 5);

    // The layer is emptied before its type changes, so no polygon is left among the arcs.
    GDBDeleteShape(gdb, square);
    GDBSetLayerType(gdb, GDB_LTYPE_ARCS);
    // The diagonals cross at (5, 5), and cutting each there gives four lines.
    const int a = AddLine(gdb, {{0, 0, 0}, {10, 10, 0}}), b = AddLine(gdb, {{0, 10, 0}, {10, 0, 0}});
    bench.manager->StartNewUndoStep("@Test:Break");
    bench.layer->BreakShapes(a, b);
    EXPECT_EQ(count(), 4);
    ASSERT_EQ(bench.manager->Undo(), 1);
    EXPECT_EQ(count(), 2);
    int n = 0;
    const GDBVertex* line = GDBGetVerticesRef(gdb, a, &n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(line[1].x, 10);
  });
}

// A global, since the hook lambda captures nothing and could not reach a local counter.
int gLabelsDeleted = 0;

TEST(TYRNMapVectorLayer, DeletingAShapeOfALabelLayerGoesToTheLabelManager) {
  IN_FRESH_PROCESS([] {
    EditBench bench("labels");
    TYRNUndoManager* manager = bench.manager;
    GDBLayer_t* gdb = bench.gdb;
    EditLayer* layer = bench.layer;
    const int id = AddLine(gdb, {{0, 0, 0}, {10, 0, 0}});
    TYRNMapVectorLayer::SetLabelDeleteHook([](TYRNMapVectorLayer*, int) { return ++gLabelsDeleted; });
    layer->SetName("label_layer_roads");
    manager->StartNewUndoStep("@Test:Label");
    const int64_t used = manager->GetMemUsed();
    layer->DeleteShape(id);
    // The hook above only counts, so the shape is still there and nothing was recorded: the
    // deletion is left entirely to the hook.
    EXPECT_EQ(gLabelsDeleted, 1);
    EXPECT_EQ(GDBGetNumShapes(gdb), 1);
    EXPECT_EQ(manager->GetMemUsed(), used);
    // Any other name deletes the shape itself.
    layer->SetName("Roads");
    layer->DeleteShape(id);
    EXPECT_EQ(gLabelsDeleted, 1);
    EXPECT_EQ(GDBGetNumShapes(gdb), 0);
    // The hook belongs to the class, not to this layer, so it is taken off again.
    TYRNMapVectorLayer::SetLabelDeleteHook(nullptr);
  });
}

// Each kind of change, made in a step of its own, undoes to the value
// before it and redoes to the value after; when every step is gone the
// undo account is where it started.
TEST(TYRNMapVectorLayer, EveryRecordedKindUndoesAndRedoes) {
  IN_FRESH_PROCESS([] {
    EditBench bench("undo");
    TYRNUndoManager* manager = bench.manager;
    GDBLayer_t* gdb = bench.gdb;
    EditLayer* layer = bench.layer;
    // The drawing angle is kept only in a map.
    auto* map = new TYRNMap(styletabletest::gCurrent, "Sheet");
    layer->ChangeParent(new TYRNMapArea(map, 0, 0, 0, 0, 0, 0, 100, 100, 1, "A", 1));
    // Read after the map and area are in place and before the first step is opened, to be compared
    // once the layer and the map are gone.
    const int64_t startUsed = manager->GetMemUsed();
    const int id = AddLine(gdb, {{0, 0, 0}, {10, 0, 0}});
    LUTSetRepCode(gdb, id, "Road");
    GDBSetText(gdb, id, "Main");
    // The readers return text so that unlike values fit one Case type. std::to_string keeps six
    // decimals, so an edit has to change a real value by more than that to be seen.
    auto angle = [&] {
      double a = 0;
      layer->GetShapeAngle(id, &a);
      return std::to_string(a);
    };
    auto height = [&] {
      double h = 0;
      layer->GetShapeHeight(id, &h);
      return std::to_string(h);
    };
    auto value = [&] {
      const GDBField* f = layer->GetShapeFieldValue(id, kValueField);
      return std::to_string(f ? f->i : -99);
    };
    // Shape count and the line's vertex count, such as 3:2. An edit that moves vertices without
    // changing their number would not show.
    auto shapes = [&] { return std::to_string(GDBGetNumShapes(gdb)) + ":" + std::to_string(VertexCount(gdb, id)); };
    auto selected = [&] {
      std::string ids;
      Selection* selection = layer->GetSelection();
      for (int i = 0; i < selection->GetCount(); ++i) ids += std::to_string(selection->GetShapeId(i)) + " ";
      return ids;
    };
    // Two squares to group and attach, the second kept apart from the line.
    const int square = AddLine(gdb, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}});
    const int other = AddLine(gdb, {{5, 5, 0}, {6, 5, 0}, {6, 6, 0}, {5, 6, 0}, {5, 5, 0}});
    const int pair[] = {square, other};
    auto grouped = [&] {
      const int a = GDBGetGroupId(gdb, square), b = GDBGetGroupId(gdb, other);
      return std::to_string(a > 0 && a == b);
    };
    auto parts = [&] {
      GDBShape* shape = GDBGetShapeRef(gdb, square);
      return std::to_string(GDBGetNumShapes(gdb)) + ":" +
             std::to_string(shape ? GDBGetRingCount(gdb, shape, nullptr) : -1);
    };
    int made = -1;
    struct Case {
      // Only labels a failure through SCOPED_TRACE.
      int kind;
      std::function<void()> edit;
      std::function<std::string()> state;
    };
    GDBField seven;
    seven.i = 7;
    const Case cases[] = {
        {2, [&] { layer->SetShapeRepCode(id, "Rail"); }, [&] { return Code(gdb, id); }},
        {6, [&] { made = layer->CreateShape(-1, "Path"); }, shapes},
        {7,
         [&] {
           // The change is made on the data layer by hand, so the old shape has to be copied
           // before it and passed on; that copy is what undo can restore from. It stays the
           // caller's to free.
           GDBShape* old = GDBGetShape(gdb, id);
           GDBDeleteShape(gdb, id);
           layer->NotifyShapeChange(1, gdb, id, old);
           GDBShapeFree(gdb, old);
         },
         shapes},
        {8,
         [&] {
           GDBShape* old = GDBGetShape(gdb, id);
           const GDBVertex longer[] = {{0, 0, 0}, {10, 0, 0}, {20, 5, 0}};
           GDBSetVertices(gdb, id, 3, longer);
           layer->NotifyShapeChange(2, gdb, id, old);
           GDBShapeFree(gdb, old);
         },
         shapes},
        {10, [&] { layer->SetShapeText(id, "High", 1); }, [&] { return std::string(layer->GetShapeText(id)); }},
        {11, [&] { layer->SetShapeAngle(id, 1.25); }, angle},
        {12, [&] { layer->SetShapeHeight(id, 4.5); }, height},
        {13, [&] { layer->SetShapeFieldValue(id, kValueField, &seven); }, value},
        {32, [&] { layer->DeleteShape(id); }, shapes},
        {32,
         [&] {
           const GDBVertex bent[] = {{0, 0, 0}, {4, 4, 0}, {10, 0, 0}};
           layer->SetShapeVertices(id, 3, bent);
         },
         shapes},
        {32,
         [&] {
           const GDBVertex tail[] = {{20, 20, 0}, {30, 20, 0}};
           made = layer->AddShape(-1, 2, tail, "Path", 0);
         },
         shapes},
        {4, [&] { layer->SetDrawingRepCode("Forest"); }, [&] { return std::string(layer->GetDrawingRepCode()); }},
        {5, [&] { layer->SetDrawingAngle(0.75); }, [&] { return std::to_string(layer->GetDrawingAngle()); }},
        {14, [&] { layer->AddToSelection(id); }, selected},
        {16, [&] { layer->SetSelection(pair, 2); }, selected},
        {27, [&] { layer->GroupShapes(pair, 2, gdb); }, grouped},
        {29, [&] { layer->AttachShapes(pair, 2, gdb, square); }, parts},
        {32,
         [&] {
           // (5, 0) is inside the only segment, not at a vertex, so the split has to make one
           // there.
           const GDBVertex middle{5, 0, 0};
           layer->SplitShape(id, &middle);
         },
         shapes},
    };
    // Takes one edit through do, undo, redo and undo. The last undo returns the bench to the state
    // it was in, so the cases can share the same shapes and run in a row. It wants an edit that
    // changes c.state(), as the later comparisons would otherwise prove nothing.
    auto run = [&](const Case& c) {
      SCOPED_TRACE(c.kind);
      const std::string before = c.state();
      manager->StartNewUndoStep("@Test:Edit");
      c.edit();
      const std::string after = c.state();
      ASSERT_NE(before, after);
      ASSERT_EQ(manager->Undo(), 1);
      EXPECT_EQ(c.state(), before);
      ASSERT_EQ(manager->Redo(), 1);
      EXPECT_EQ(c.state(), after);
      ASSERT_EQ(manager->Undo(), 1);
      EXPECT_EQ(c.state(), before);
    };
    for (const Case& c : cases) run(c);
    // The inverse kinds, each from the state its partner leaves.
    layer->SetSelection(pair, 2);
    run({17, [&] { layer->RemoveFromSelection(other); }, selected});
    // The previous run ended undone, so both squares are selected again here.
    run({18, [&] { layer->ClearSelection(); }, selected});
    layer->ClearSelection();
    GDBGroupEntities(gdb, pair, 2);
    run({28, [&] { layer->UngroupShapes(gdb, pair, 2, 0); }, grouped});
    GDBAttachEntities(gdb, pair, 2, square);
    run({30, [&] { layer->DetachShape(square, gdb); }, parts});
    (void)made;

    // The marker of a style made from a shape id is only traced.
    manager->StartNewUndoStep("@Test:Marker");
    layer->SetShapeAngle(id, 2.0);
    layer->AddDelta(0, new DeltaString("CreateRepCodeFromShapeId"));
    // Tracing must be on before Undo, which is when the message is written.
    GetTYRNRegistry()->SetDebugMode("TYRNMapVectorLayer", 1);
    {
      TraceCapture trace(1);
      ASSERT_EQ(manager->Undo(), 1);
      // The line has no lasting angle from before, because the earlier runs were undone, so
      // undoing 2.0 gives 0. The marker in the same step does not stop that.
      EXPECT_EQ(angle(), std::to_string(0.0));
      EXPECT_NE(trace.text().find("Don't know what to do with Delta from CreateRepCodeFromShapeId.\n"),
                std::string::npos)
          << trace.text();
    }
    // Clears bench.layer before the map goes, so the destructor has nothing left to touch.
    bench.Close();
    map->DestroyNow();
    EXPECT_EQ(manager->GetMemUsed(), startUsed);
  });
}

// Shapes of different vertex forms are not attached: one warning, and
// every shape stays as it was.
TEST(TYRNMapVectorLayer, AttachingShapesOfDifferentFormsWarnsAndKeepsThem) {
  IN_FRESH_PROCESS([] {
    EditBench bench("attach");
    NWTestReset(640, 480, 24);
    WINInstallNativeLayer();
    WINGetStartup()->hInstance = NWGetModuleHandle();
    auto* display = new WUXDisplay("Screen", wuxEnd);
    WUXSetDialogShower(DialogLog::Show);
    const int line = AddLine(bench.gdb, {{0, 0, 0}, {10, 0, 0}});
    const int ring = AddLine(bench.gdb, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}});
    const int both[] = {line, ring};
    // Selected before the step is opened and used is read, so the selection does not count as a
    // recorded change.
    bench.layer->GetSelection()->SetShapes(both, 2);
    bench.manager->StartNewUndoStep("@Test:Attach");
    const int64_t used = bench.manager->GetMemUsed();
    bench.layer->AttachSelected();
    ASSERT_EQ(DialogLog::texts.size(), 1u);
    EXPECT_EQ(DialogLog::texts[0], "Shapes of different types have been selected. Attach operation is not possible.");
    EXPECT_EQ(GDBGetNumShapes(bench.gdb), 2);
    EXPECT_EQ(bench.manager->GetMemUsed(), used);
    WUXSetDialogShower(nullptr);
    bench.Close();
    display->DestroyNow();
  });
}

// Linking another style table is one undo step: undoing it links the
// table the layer had (here none) again.
TEST(TYRNMapVectorLayer, LinkingAStyleTableIsUndone) {
  IN_FRESH_PROCESS([] {
    EditBench bench("tables");
    bench.layer->SetRST(nullptr);
    ASSERT_EQ(bench.layer->GetIndirectRST(), nullptr);
    auto* other = new RSTIndirect(1, "Other", 0);
    bench.manager->StartNewUndoStep("@Test:Table");
    bench.layer->SetRST(other);
    ASSERT_EQ(bench.layer->GetIndirectRST(), other);
    ASSERT_EQ(bench.manager->Undo(), 1);
    EXPECT_EQ(bench.layer->GetIndirectRST(), nullptr);
    bench.Close();
    // The test made this table and destroys it itself, after the layer that linked it is gone.
    other->DestroyNow();
  });
}

// ------------------------------------------------------------------ extents

TEST(TYRNMapVectorLayer, ExtentsOfEmptyLayersAndShapesWithoutVertices) {
  IN_FRESH_PROCESS([] {
    EditBench bench("extents");
    EXPECT_EQ(bench.layer->HasValidExtents(), 1);
    auto* bare = new TYRNMapVectorLayer(-1, -1, nullptr, 0);
    EXPECT_EQ(bare->HasValidExtents(), 1);
    bare->DestroyNow();
    // Shapes without vertices count for nothing: the extreme values stay.
    GDBCreateShape(bench.gdb, -1);
    GDBCreateShape(bench.gdb, -1);
    // Start values that differ from the expected ones show that the call does write its outputs.
    GDBVertex min{1, 2, 3}, max{4, 5, 6};
    EXPECT_EQ(bench.layer->GetShapesExtents(&min, &max), 0);
    EXPECT_EQ(min.x, -1e35);
    EXPECT_EQ(min.y, -1e35);
    EXPECT_EQ(max.x, 1e35);
    EXPECT_EQ(max.y, 1e35);
    EXPECT_EQ(min.z, 0.0);
    EXPECT_EQ(max.z, 0.0);
    // One line counts with its vertices (widened by its pen, if any).
    const int line = AddLine(bench.gdb, {{10, 40, 0}, {30, 20, 0}});
    // The line runs downwards, so the smallest x and the smallest y come from different vertices.
    // The two empty shapes are still there, yet one shape with vertices is enough for the answer
    // 1.
    EXPECT_EQ(bench.layer->GetShapesExtents(&min, &max), 1);
    EXPECT_LE(min.x, 10);
    EXPECT_LE(min.y, 20);
    EXPECT_GE(max.x, 30);
    EXPECT_GE(max.y, 40);
    double rect[4] = {0, 0, 0, 0};
    bench.layer->GetShapeVertexRect(line, rect);
    EXPECT_EQ(std::vector<double>(rect, rect + 4), (std::vector<double>{10, 20, 30, 40}));
  });
}

// The default table's margins grow with the area's scale factor; a point
// symbol, which may be drawn turned, reaches as far as its diagonal.
TEST(TYRNMapVectorLayer, DefaultSymbolMarginsFollowTheScaleFactor) {
  IN_FRESH_PROCESS([] {
    EditBench bench("margins");
    auto* map = new TYRNMap(styletabletest::gCurrent, "Sheet");
    auto* area = new TYRNMapArea(map, 0, 0, 0, 0, 1000, 5000, 2000, 4000, 1000, "A", 1);
    bench.layer->ChangeParent(area);
    RSTDefault* table = bench.layer->GetDefaultRST();
    ASSERT_NE(table, nullptr);
    double w = 0, h = 0;
    ASSERT_EQ(table->GetMaxPartSize(0, &w, &h), 1);
    ASSERT_GT(std::hypot(w, h), 0);
    double perUnit = 1.0;
    // Sizes of unit type 1 are measured on paper and converted; others are compared as they are.
    if (table->GetRstUnit().type == 1) bench.layer->PaperDistanceToLayer(&perUnit);
    double x1 = 0, y1 = 0, x3 = 0, y3 = 0;
    ASSERT_NE(bench.layer->GetDefaultSymbolMargin(table, 0, &x1, &y1), 0);
    // A symbol of 3 by 4 would reach hypot(3, 4) = 5 in each direction, whatever its turn.
    EXPECT_NEAR(x1, perUnit * std::hypot(w, h), 1e-9);
    EXPECT_NEAR(y1, x1, 1e-9);
    area->SetScaleFactor(3);
    ASSERT_NE(bench.layer->GetDefaultSymbolMargin(table, 0, &x3, &y3), 0);
    // perUnit was taken before the factor changed, so the new margin is checked against the old
    // one.
    EXPECT_NEAR(x3, 3 * x1, 1e-9);
    EXPECT_NEAR(y3, 3 * y1, 1e-9);
    GDBVertex min{100, 100, 0}, max{200, 200, 0};
    EXPECT_EQ(bench.layer->ExpandByDefaultSymbol(table, 0, &min, &max), 1);
    EXPECT_NEAR(min.x, 100 - x3, 1e-9);
    EXPECT_NEAR(max.y, 200 + y3, 1e-9);
    // A hairline pen has no size: the answer is the size query's and the
    // outputs keep what they held.
    double lineW = 0, lineH = 0;
    // The pen comes from the default table, so the check runs only if it has no size.
    if (table->GetMaxPartSize(1, &lineW, &lineH) && lineW == 0 && lineH == 0) {
      // -7 cannot be a margin, so finding it again proves that the outputs were not written.
      double lx = -7, ly = -7;
      EXPECT_EQ(bench.layer->GetDefaultSymbolMargin(table, 1, &lx, &ly), 1);
      EXPECT_EQ(lx, -7);
      EXPECT_EQ(ly, -7);
    }
    // Only the default table has margins, and only for its three kinds.
    EXPECT_EQ(bench.layer->GetDefaultSymbolMargin(bench.layer->GetDirectRST(), 1, &x1, &y1), 0);
    // The kinds are 0, 1 and 2, so 3 is the first one out of range.
    EXPECT_EQ(bench.layer->GetDefaultSymbolMargin(table, 3, &x1, &y1), 0);
    bench.Close();
    map->DestroyNow();
  });
}

}  // namespace
}  // namespace shapeedit_test
