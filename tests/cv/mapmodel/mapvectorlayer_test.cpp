/*
 * Drives map vector layers through their life: creation, styling, georeferencing, clipboard paste,
 * deletion, saving and the loss of their file. Each test body runs in a fresh process around a
 * VectorApp, so static state set by one test cannot reach the next. Data comes in by two routes:
 * MemoryLayer hands the layer a data layer directly, while other tests write a native file, reopen
 * it through the project's file manager and let AddFileToMap() build the layer. Results are read
 * from return values and from event logs, with Pump() run first where an event is queued instead
 * of delivered inside the call. Objects made with plain new are ended with DestroyNow().
 */
#include "cv/mapmodel/mapvectorlayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artsymbols.h"
#include "base/render/objects/clipboard.h"
#include "base/render/objects/tyrnaffine.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/xom/parsetree.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/defaultcolour.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/initialdisplay.h"
#include "cv/mapmodel/layerlegend.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstdefault.h"
#include "cv/mapmodel/shapeclipboard.h"
#include "cv/mapmodel/tyrnmap.h"
#include "defaulttablefixture.h"
#include "dialoglog.h"
#include "eventlog.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/win/winmain.h"

namespace mapvectorlayer_test {
namespace {

// The application with its initial display template and the vector
// layers' hooks.
struct VectorApp : defaulttabletest::DefaultTableApp {
  // The fixture's own directory becomes the home before the display template and the layer hooks
  // are set up, so a test that changes hooks or template defaults has to do so after this
  // constructor has run.
  VectorApp() {
    IMPSetZYQHome(dir.path().c_str());
    TYRNInitialDisplay::Initialize();
    TYRNInstallVectorLayerHooks();
    MRYRegister();
  }
};

// A layer whose data is a vector layer of a memory file, without a file
// manager entry.
struct MemoryLayer : TYRNMapVectorLayer {
  GDBLayer_t* gdb;
  // The two -1 arguments mean that no file or segment of the file manager stands behind the layer.
  // A table passed with explicitRST set to 1 becomes the only one that styles the layer, as the
  // paste test shows.
  explicit MemoryLayer(GDBLayer_t* layer, RSTAbstract* rst = nullptr, int explicitRST = 0)
      : TYRNMapVectorLayer(-1, -1, rst, explicitRST), gdb(layer) {}
  // Overriding this one method is enough to give the base class its data. The data layer is
  // borrowed: tests wrap the same GDBLayer_t in several layers in turn, and destroying a layer
  // leaves the data usable for the next one.
  GDBLayer_t* GetGDBLayer() override { return gdb; }
};

GDBLayer_t* NewMemoryLayer(FILE* fp, unsigned type) {
  // Returns null when the layer cannot be created, in which case the type is left unset. Despite
  // the name it serves native files as well, since the format depends on how fp was created.
  GDBLayer_t* gdb = GDBCreateLayer(fp, "L", "D", "");
  if (gdb) GDBSetLayerType(gdb, type);
  return gdb;
}

// Builds a layer with no file and no data, then checks what still works: legends, default and
// direct tables, and saving. The last part changes the shared display template and shows that a
// commit reaches layers constructed afterwards.
TEST(TYRNMapVectorLayer, WithoutDataItIsKindSixAndKeepsItsLegendsAndDefaultTable) {
  IN_FRESH_PROCESS([] {
    VectorApp app;
    auto* layer = new TYRNMapVectorLayer(-1, -1, nullptr, 0);
    EXPECT_EQ(layer->GetLayerKind(0), 6);
    EXPECT_TRUE(layer->HasNoShapes());
    // Zero is also what this call returns when there is data behind the layer, so a layer without
    // data takes the setting without reporting an error.
    EXPECT_EQ(layer->SetSpecialField(1, "GroupId", 1), 0);
    EXPECT_EQ(layer->SetSpecialField(3, "ChildList", 1), 0);
    EXPECT_STREQ(layer->GetDrawingRepCode(), "InitialDisplay");
    ASSERT_NE(layer->GetIndirectLegend(), nullptr);
    EXPECT_EQ(layer->GetNamedChild("TYRNIndirectRSTLayerLegend"), layer->GetIndirectLegend());
    EXPECT_EQ(layer->GetNamedChild("TYRNDirectRSTLayerLegend"), layer->GetDirectLegend());
    ASSERT_NE(layer->GetDefaultRST(), nullptr);
    EXPECT_EQ(layer->GetDefaultRST()->GetNumREPStyles(), 3);
    // With no shape and no other table to consult, the lookup for an id ends at the default table,
    // although the active table is the direct one.
    EXPECT_EQ(layer->GetRST(8), layer->GetDefaultRST());
    ASSERT_NE(layer->GetDirectRST(), nullptr);
    EXPECT_EQ(layer->GetActiveRST(), layer->GetDirectRST());
    // Styles that cannot be written into the file stay unsaved.
    layer->GetDirectRST()->SetModifiedFlag(1);
    EXPECT_EQ(layer->WriteRepTable(), 0);
    EXPECT_TRUE(layer->GetDirectRST()->IsModified());
    EXPECT_TRUE(layer->IsModified());
    // An empty layer keeps the identity.
    TYRNGeoref* georef = layer->GetGeorefRef();
    ASSERT_NE(georef, nullptr);
    const TYRNAffineTransform* transform = georef->GetAffineTransformRef();
    // Either form counts as the identity here: no transform at all, or one that is set to the
    // identity.
    EXPECT_TRUE(!transform || transform->IsIdentity());
    // Saved, it cannot come back without its file.
    std::unique_ptr<PTNSubTree> tree(layer->SerializeTree());
    ASSERT_NE(tree, nullptr);
    const PTNSubTree* info = static_cast<const PTNSubTree*>(tree->GetChild("InstanceInfo", "PTNSubTree"));
    ASSERT_NE(info, nullptr);
    for (const char* key : {"UseDefaultRST", "Selectable", "DrawingREPCode"})
      EXPECT_NE(info->GetChild(key), nullptr) << key;
    // The holder only serves as the parent to recreate under. The tree itself is well formed, so
    // the null result comes from the absent file; the same round trip succeeds further down, where
    // the file is still open.
    TYRNObject holder(nullptr, "holder");
    EXPECT_EQ(GetTYRNRegistry()->RecreateSerializedObjects(tree.get(), &holder), nullptr);
    layer->DestroyNow();

    // Layers made after a commit take the committed defaults.
    TYRNInitialDisplay* display = TYRNInitialDisplay::GetInitialDisplay();
    // The edit goes to the working copy of the line style, and Commit() publishes it. The layer
    // must be constructed after the commit; its style 1 then carries the width 2.5 in its first
    // part.
    ModifySimpleLineParams(display->GetWorkingLineStyle(), 0, nullptr, 2.5, 0, 0);
    ASSERT_EQ(display->Commit(), 1);
    auto* later = new TYRNMapVectorLayer(-1, -1, nullptr, 0);
    ARTStyle_t* line = later->GetDefaultRST() ? later->GetDefaultRST()->GetStyleById(1) : nullptr;
    ASSERT_NE(line, nullptr);
    double width = 0;
    ASSERT_EQ(ARTGetPartParam(line->parts[0], ART_PARAM_WIDTH, &width), 0);
    EXPECT_DOUBLE_EQ(width, 2.5);
    later->DestroyNow();
  });
}

// Vector layers count the pool colours on their own, and a new project
// starts them again at the first colour.
TEST(TYRNMapVectorLayer, NewLayersTakeThePoolColoursInTurnPerProject) {
  IN_FRESH_PROCESS([] {
    // A project that goes saves its style-file list in the user's tree:
    // the case's own.
    TempDir user;
    setenv("ZYQUSER", user.path().c_str(), 1);
    VectorApp app;
    // Three colours but two layers per project: a cycle that simply went on would give the third
    // layer colour 2, so getting colour 0 proves a restart and not a wrap past the end.
    WriteFile(defaulttabletest::gEtc + "/colours.cfg", "255 0 0\n0 160 0\n0 0 255\n");
    ASSERT_EQ(GetPoolSize(), 3);
    // A missing colour turns into 0, 0, 0, which is none of the three colours written above, so a
    // layer without a colour cannot pass for one that took its turn.
    auto rgb = [](const TYRNColor* colour) {
      unsigned char r = 0, g = 0, b = 0;
      if (colour) colour->GetRGBColor(&r, &g, &b);
      return std::vector<int>{r, g, b};
    };
    std::vector<TYRNObject*> made;
    // Layers stay in `made` until the end of the test, so the restart after the second
    // SetProject() cannot be due to earlier layers having gone away.
    auto next = [&] {
      auto* layer = new TYRNMapVectorLayer(-1, -1, nullptr, 0);
      made.push_back(layer);
      return rgb(layer->GetColor());
    };
    TKVApp* shell = GetTKVApp();
    shell->SetProject(new TYRNProject(shell, "First"));
    EXPECT_EQ(next(), rgb(GetPoolColour(0)));
    EXPECT_EQ(next(), rgb(GetPoolColour(1)));
    shell->SetProject(new TYRNProject(shell, "Second"));
    EXPECT_EQ(next(), rgb(GetPoolColour(0))) << "a new project starts the cycle again";
    EXPECT_EQ(next(), rgb(GetPoolColour(1)));
    for (TYRNObject* layer : made) layer->DestroyNow();
  });
}

// Checks three things that derive from the data: the layer kind from the data type, the change
// event from the representation-code field, and the transform from the extents of the shapes.
TEST(TYRNMapVectorLayer, DataLayerTypesGiveKindsAndExtentsGiveTheGeoreferencing) {
  IN_FRESH_PROCESS([] {
    VectorApp app;
    FILE* fp = GDBCreate(GDB_FORMAT_MEMORY, "vectors", 10, 10, 0, 1, "");
    ASSERT_NE(fp, nullptr);
    struct Case {
      unsigned type;
      int kind;
    };
    // The six data types fall into three pairs: 1 and 6 give kind 2, 2 and 4 give kind 3, 3 and 5
    // give kind 1. Kind 6 is left for a layer without data.
    const Case cases[] = {{1, 2}, {6, 2}, {2, 3}, {4, 3}, {3, 1}, {5, 1}};
    for (const Case& c : cases) {
      auto* layer = new MemoryLayer(NewMemoryLayer(fp, c.type));
      EXPECT_EQ(layer->GetLayerKind(0), c.kind) << c.type;
      layer->DestroyNow();
    }
    GDBLayer_t* gdb = NewMemoryLayer(fp, 2);
    // A new representation-code field is announced at once, notify or not.
    GDBAddField(gdb, "Style", GDB_FIELD_STRING, nullptr);
    {
      auto* coded = new MemoryLayer(gdb);
      ModelEventLog log;
      log.Watch(coded, VLYRREPCodeFieldModifiedEvent::Code);
      EXPECT_EQ(coded->SetSpecialField(0, "Style", 0), 0);
      EXPECT_EQ(log.Count(VLYRREPCodeFieldModifiedEvent::Code), 1);
      // Naming the same field a second time changes nothing, so the count stays at 1 even though
      // notification is asked for. No Pump() is needed: the event is delivered inside the call.
      coded->SetSpecialField(0, "Style", 1);
      EXPECT_EQ(log.Count(VLYRREPCodeFieldModifiedEvent::Code), 1);
      coded->DestroyNow();
    }
    ASSERT_EQ(GDBCreateShape(gdb, 1), 1);
    GDBShape* shape = GDBShapeAlloc(gdb);
    // The ring repeats its first vertex to close itself. Its extents run from 0 to 100 in x and
    // from 0 to 50 in y, and the expected transforms below are worked out from these.
    const GDBVertex ring[] = {{0, 0, 0}, {100, 0, 0}, {100, 50, 0}, {0, 0, 0}};
    GDBAddRingToShape(gdb, shape, ring, 4);
    GDBSetShape(gdb, 1, shape);
    GDBShapeFree(gdb, shape);
    struct Margin {
      int inMemory;
      double m00, m02, m11, m12;
    };
    // The transform takes the unit square to the ground, with y running down from the top. Kept in
    // memory, the layer gets the bare extents: width 100 from x 0, height -50 from y 50. Otherwise
    // a margin of 2 in x and 1 in y is added on every side: 100 + 2 * 2 = 104 starting at -2, and
    // -(50 + 2 * 1) = -52 starting at 51.
    const Margin margins[] = {{0, 104, -2, -52, 51}, {1, 100, 0, -50, 50}};
    for (const Margin& m : margins) {
      auto* layer = new MemoryLayer(gdb);
      EXPECT_FALSE(layer->HasNoShapes());
      layer->SetInMemory(m.inMemory);
      double m00, m01, m02, m10, m11, m12;
      layer->GetGeorefRef()->GetAffineTransformRef()->GetTransform(&m00, &m01, &m02, &m10, &m11, &m12);
      EXPECT_NEAR(m00, m.m00, 1e-9);
      EXPECT_NEAR(m02, m.m02, 1e-9);
      EXPECT_NEAR(m11, m.m11, 1e-9);
      EXPECT_NEAR(m12, m.m12, 1e-9);
      layer->DestroyNow();
    }
    // The -1 start values lie outside the range of a colour, so the 0 expected for red shows that
    // it was really written. A text with one of the three parts missing is refused as a whole.
    int rgb[3] = {-1, -1, -1};
    ASSERT_TRUE(TYRNMapVectorLayer::ParseDefaultColour("R:0;G:128;B:255", rgb));
    EXPECT_EQ(rgb[0], 0);
    EXPECT_EQ(rgb[1], 128);
    EXPECT_EQ(rgb[2], 255);
    EXPECT_FALSE(TYRNMapVectorLayer::ParseDefaultColour("R:0;G:128", rgb));
    GDBClose(fp);
  });
}

// Walks a layer through the ways its indirect table can change: taken from the map on AddLayer(),
// dropped, taken again, and replaced. The events sent along the way are checked as well.
TEST(TYRNMapVectorLayer, TablesFollowTheMapsDefaultUntilAnotherIsSet) {
  IN_FRESH_PROCESS([] {
    VectorApp app;
    auto* map = new TYRNMap(nullptr, "Sheet");
    TYRNMapArea* area = map->FindAreaByIndex(map->NewArea(-1, -1));
    // NewRST() returns an id, which must be made the map's default before the layer is added. The
    // layer is constructed without a table and picks this one up in AddLayer().
    const int defaultId = map->NewRST(1, 0, 1);
    map->SetDefaultRST(defaultId, 0);
    RSTAbstract* mapDefault = map->FindRSTById(defaultId);
    ASSERT_NE(mapDefault, nullptr);
    auto* layer = new TYRNMapVectorLayer(-1, -1, nullptr, 0);
    map->AddLayer(layer, area, 1, 1, 0);
    EXPECT_EQ(layer->GetIndirectRST(), mapDefault);

    // Setting no table also switches off the use of the map's default; otherwise the layer would
    // go on following it. Turning the use back on links the map's current default again without
    // naming it.
    layer->SetRST(nullptr);
    EXPECT_EQ(layer->UsesDefaultRST(), 0);
    layer->SetUseDefaultRST(1);
    EXPECT_EQ(layer->GetIndirectRST(), mapDefault);
    EXPECT_EQ(layer->UsesDefaultRST(), 1);

    struct Log : ModelEventLog {
      // The ids start at -2, so an event that did not arrive cannot be confused with one that
      // carried -1, the value used for no id.
      RST* previous = nullptr;
      int layerId = -2, rstId = -2;
      // The fields are copied out while the event is being delivered, so the checks below do not
      // depend on how long the event object lives.
      void Seen(XOMEvent* e) override {
        if (e->GetCode() == LYRRSTChangedEvent::Code) previous = static_cast<LYRRSTChangedEvent*>(e)->PreviousRST;
        if (e->GetCode() == MAPRSTLinkingChangedEvent::Code) {
          layerId = static_cast<MAPRSTLinkingChangedEvent*>(e)->LayerId;
          rstId = static_cast<MAPRSTLinkingChangedEvent*>(e)->RSTId;
        }
      }
    } log;
    log.Watch(layer, LYRRSTChangedEvent::Code);
    log.Watch(map, MAPRSTLinkingChangedEvent::Code);
    // Both event checks run without Pump(). The second one finds its events as soon as SetRST()
    // returns, which gives the empty log here its meaning: nothing was sent, rather than not yet
    // delivered.
    layer->SetRST(static_cast<RST*>(mapDefault));
    EXPECT_TRUE(log.codes.empty()) << "the current table changes nothing";
    auto* other = new RSTIndirect(1, "Other", 0);
    layer->SetRST(other);
    EXPECT_EQ(layer->UsesDefaultRST(), 0);
    // The layer reports its new table first and the map reports the new link second; listeners on
    // the map can rely on the layer having announced the change already.
    EXPECT_EQ(log.codes, (std::vector<int>{LYRRSTChangedEvent::Code, MAPRSTLinkingChangedEvent::Code}));
    EXPECT_EQ(log.previous, mapDefault);
    EXPECT_EQ(log.layerId, layer->GetLayerId());
    EXPECT_EQ(log.rstId, other->GetUniqueId());
    map->DestroyNow();
    Pump();
  });
}

// The selection tools' clipboard content: shapes of one layer kind with
// their styles.
struct PastedShapes : ShapeSelectionClipboard {
  unsigned kind = 0;
  std::vector<GDBFatShape*> shapes;
  std::vector<ARTStyle_t*> styles;
  int freed = 0;
  // Offers the content only to data layers of the type stored in `kind`, so a test has to set
  // `kind` before it asks a layer whether it can paste.
  int AcceptsLayer(GDBLayer_t* layer) const override { return GDBGetLayerType(layer, 0) == kind; }
  int GetCount() const override { return static_cast<int>(shapes.size()); }
  const GDBFatShape* GetShape(int i) const override { return shapes[i]; }
  const ARTStyle_t* GetStyle(int i) const override { return styles[i]; }
  // Frees the shapes and styles that the lists own and empties the lists, so the object can be
  // filled again for another paste. There is no destructor to do this, and `freed` lets the test
  // see that the layer made the call.
  void FreeList() override {
    for (GDBFatShape* shape : shapes) GDBFatShapeFree(shape);
    for (ARTStyle_t* style : styles) ARTDestroyStyle(style);
    shapes.clear();
    styles.clear();
    ++freed;
  }
};

// Copied shapes go into a writable layer of their kind as new shapes with
// their vertices and record, each drawn by a copy of its style kept in the
// direct table under the new id; a layer styled only by the table it was
// made with gives a code that table lacks its first style.
TEST(TYRNMapVectorLayer, ShapesOnTheClipboardArePastedWithTheirStyles) {
  IN_FRESH_PROCESS([] {
    VectorApp app;
    CLPBDFlavourRegistry::InitializeClass(GetTKVApp());
    CLPBDNativeFlavour::InitializeClass();
    // The flavour name must match the one the filler is given below and the one the layer looks
    // for. The callback does nothing: `pasted` lives on the stack and is emptied through
    // FreeList().
    CLPBDFlavourRegistry::Instance()->RegisterNewFlavour("FLVRShapeSelection", [](void*) {});
    FILE* fp = GDBCreate(GDB_FORMAT_MEMORY, "vectors", 10, 10, 0, 1, "");
    ASSERT_NE(fp, nullptr);
    // Makes a line layer whose first field, index 0, holds the representation code. Source and
    // target share this layout, so the record of a shape can be carried over with its code.
    auto lines = [&] {
      GDBLayer_t* gdb = NewMemoryLayer(fp, 1);
      GDBAddField(gdb, "REPCode", GDB_FIELD_INTEGER, nullptr);
      GDBSetRepCodeField(gdb, "REPCode");
      return gdb;
    };
    GDBLayer_t* source = lines();
    const GDBVertex road[] = {{0, 0, 0}, {80, 40, 0}};
    PastedShapes pasted;
    pasted.kind = GDBGetLayerType(source, 0);
    // The codes are deliberately out of order, so the result 9, 3 shows that the pasting order is
    // kept. The styles are numbered 49 and 43, matching neither the codes nor the new shape ids,
    // which makes the renumbering on paste visible.
    for (int code : {9, 3}) {
      const int id = GDBCreateShape(source, -1);
      GDBSetVertices(source, id, 2, road);
      GDBField value{};
      value.i = code;
      GDBSetFieldValue(source, id, 0, value);
      pasted.shapes.push_back(GDBGetFatShape(source, id));
      ARTStyle_t* style = ARTBuildStyle("road", 40 + code, 77, 0, nullptr);
      ARTAddPart(style, ARTBuildPart(1, 1010, 0, nullptr));
      pasted.styles.push_back(style);
    }
    auto* filler = new CLPBDFiller;
    // The filler carries the address of `pasted` and not its contents, hence the size of a
    // pointer. Refilling `pasted` later therefore changes what this same filler offers, which the
    // second paste makes use of.
    ASSERT_EQ(filler->SetDataFlavour("FLVRShapeSelection", &pasted, sizeof(void*)), 1);
    CLPBDFiller plain;

    GDBLayer_t* target = lines();
    auto* layer = new MemoryLayer(target);
    auto* areas = new MemoryLayer(NewMemoryLayer(fp, 2));
    // A layer accepts the content when three things hold together: the filler has the flavour, the
    // content accepts the data type, and the layer is writable. Each refusal below breaks one of
    // them. Writability is restored before the actual paste.
    EXPECT_EQ(layer->IsPastable(filler), 1);
    EXPECT_EQ(layer->IsPastable(&plain), 0);
    EXPECT_EQ(areas->IsPastable(filler), 0) << "another kind of shapes";
    layer->SetWritable(0);
    EXPECT_EQ(layer->IsPastable(filler), 0) << "a read-only layer";
    layer->SetWritable(1);
    EXPECT_EQ(layer->Internalize(&plain), 0);

    ASSERT_EQ(layer->Internalize(filler), 1);
    EXPECT_EQ(pasted.freed, 1);
    ASSERT_EQ(GDBGetNumShapes(target), 2);
    RST* direct = layer->GetDirectRST();
    ASSERT_NE(direct, nullptr);
    std::vector<int> codes;
    // The record keeps its old code, 9 or 3, while the copied style goes into the direct table
    // under the new shape id, with that id as text for its key. Two shapes with equal codes can
    // thus keep different styles.
    for (int id = GDBGetFirst(target); id != -1; id = GDBGetNext(target, id)) {
      int count = 0;
      const GDBVertex* vertices = GDBGetVerticesRef(target, id, &count);
      ASSERT_EQ(count, 2);
      EXPECT_EQ(vertices[1].x, 80);
      codes.push_back(GDBGetRepCode(target, id));
      ARTStyle_t* kept = direct->GetStyleById(id);
      ASSERT_NE(kept, nullptr) << id;
      EXPECT_EQ(kept->partCount, 1);
      EXPECT_STREQ(direct->GetKeyByREPCode(id), std::to_string(id).c_str());
      // In spite of its name the call yields the table that styles the shape, which is the direct
      // one after a paste.
      EXPECT_EQ(layer->GetShapeRepCode(id), direct);
    }
    EXPECT_EQ(codes, (std::vector<int>{9, 3}));

    // Only the table given at construction styles the explicit layer.
    auto* shared = new RSTIndirect(1, "Shared", 0);
    shared->CreateGroup("Group", 0, 0);
    // Style 7 is added first and so becomes the fallback. Of the two source codes, 9 is in this
    // table and 3 is not, which covers both outcomes.
    for (int code : {7, 9}) shared->AddStyle(ARTBuildStyle("s", code, 0, 0, nullptr), std::to_string(code).c_str(), 0);
    GDBLayer_t* own = lines();
    auto* strict = new MemoryLayer(own, shared, 1);
    pasted.kind = GDBGetLayerType(own, 0);
    // The first paste emptied the lists through FreeList(), so they are filled again from the
    // source. This time no styles come along; the explicit table has to supply them.
    for (int id = GDBGetFirst(source); id != -1; id = GDBGetNext(source, id)) {
      pasted.shapes.push_back(GDBGetFatShape(source, id));
      pasted.styles.push_back(nullptr);
    }
    ASSERT_EQ(strict->Internalize(filler), 1);
    codes.clear();
    for (int id = GDBGetFirst(own); id != -1; id = GDBGetNext(own, id)) codes.push_back(GDBGetRepCode(own, id));
    // Code 9 is found in the shared table and stays. Code 3 is not found and is replaced by 7, the
    // first style of the table.
    EXPECT_EQ(codes, (std::vector<int>{9, 7}));
    for (TYRNMapVectorLayer* made : {static_cast<TYRNMapVectorLayer*>(layer), static_cast<TYRNMapVectorLayer*>(areas),
                                     static_cast<TYRNMapVectorLayer*>(strict)})
      made->DestroyNow();
    filler->DestroyNow();
  });
}

// A native file of one image channel and a line segment with one shape.
std::string WriteRoadsFile(const TempDir& dir, const char* name) {
  const std::string path = dir.file(name);
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 1, 1, "BAND");
  // An ASSERT would need a function that returns void, so the failure is recorded with EXPECT and
  // the early return keeps the null file from being used.
  EXPECT_NE(fp, nullptr);
  if (!fp) return path;
  GDBLayer_t* gdb = NewMemoryLayer(fp, 1);
  const GDBVertex road[] = {{0, 0, 0}, {80, 40, 0}};
  // Passing -1 lets the library choose the id of the new shape. The file is closed right after, so
  // the tests read it back through the project's file manager.
  GDBSetVertices(gdb, GDBCreateShape(gdb, -1), 2, road);
  GDBClose(fp);
  return path;
}

// A native file added through the project lands on the current map as a
// vector layer of its first segment, with the map's default table; opened
// read-only it cannot be edited; its data layer's events come from the map
// layer too, once from each map layer when the file is added twice; saved and made again from the tree it keeps its
// keys, legends and shapes.
// Deleting several shapes of a file's layer tells the data layer's
// watchers once, with every id, and each shape's own change not at all.
TEST(TYRNMapVectorLayer, DeletingSeveralShapesSendsOneDeletedEvent) {
  IN_FRESH_PROCESS([] {
    VectorApp app;
    TKVAppInstallMapModel();
    TYRNProject* project = styletabletest::gCurrent;
    auto* map = new TYRNMap(project, "Sheet");
    map->NewArea(-1, -1);
    const std::string path = WriteRoadsFile(app.dir, "three.zyq");
    FMFileManager* files = project->GetFileManager();
    // Opened for update, because a layer on a file opened with "r" is not writable and this test
    // adds and deletes shapes.
    FILE* handle = files->GetFileHandle(files->OpenFile(path.c_str(), "r+"));
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(project->AddFileToMap(handle, GDB_SEG_VECTOR, 0, 1, nullptr, nullptr), 0);
    // GetVectorLayers() returns a new array that the caller has to delete; the layers in it still
    // belong to the map.
    std::unique_ptr<XOMArray> layers(map->GetVectorLayers());
    ASSERT_EQ(layers->GetCount(), 1);
    auto* layer = dynamic_cast<TYRNMapVectorLayer*>(static_cast<TYRNObject*>((*layers)[0]));
    ASSERT_NE(layer, nullptr);
    GDBLayer_t* gdb = layer->GetGDBLayer();
    const GDBVertex more[] = {{1, 1, 0}, {2, 2, 0}};
    // The list starts with the shape already in the file and gains two new ones, which makes the
    // three that DeleteShapes() is told about.
    std::vector<int> ids = {GDBGetFirst(gdb)};
    for (int i = 0; i < 2; ++i) {
      ids.push_back(GDBCreateShape(gdb, -1));
      GDBSetVertices(gdb, ids.back(), 2, more);
    }
    // Lets events from building the shapes run out before watching starts, so the log holds just
    // what the deletion causes.
    Pump();
    struct Deleted : ModelEventLog {
      std::vector<int> ids;
      void Seen(XOMEvent* event) override {
        if (event->GetCode() != JVectorsDeletedEvent::Code) return;
        auto* deleted = static_cast<JVectorsDeletedEvent*>(event);
        ids.assign(deleted->ids, deleted->ids + deleted->count);
      }
    } log;
    // Both kinds of event are watched on the data layer, and the log must equal a single deleted
    // event. One change event for any of the shapes would make the comparison fail.
    log.Watch(layer->GetDataLayer(), JVectorsDeletedEvent::Code);
    log.Watch(layer->GetDataLayer(), JVectorChangeEvent::Code);
    layer->DeleteShapes(ids.data(), 3);
    Pump();
    EXPECT_EQ(log.codes, std::vector<int>{JVectorsDeletedEvent::Code});
    EXPECT_EQ(log.ids, ids);
    EXPECT_EQ(GDBGetNumShapes(gdb), 0);
    map->DestroyNow();
    Pump();
  });
}

// Runs the same checks on a read-only file and on one open for update: adding, event forwarding, a
// second layer on the same data, and two round trips through the saved tree.
TEST(TYRNMapVectorLayer, ANativeFileAddedThroughTheProjectBecomesALayerOfItsFirstSegment) {
  IN_FRESH_PROCESS([] {
    VectorApp app;
    TKVAppInstallMapModel();
    TYRNProject* project = styletabletest::gCurrent;
    auto* map = new TYRNMap(project, "Sheet");
    map->NewArea(-1, -1);
    const int defaultId = map->NewRST(1, 0, 1);
    map->SetDefaultRST(defaultId, 0);
    ASSERT_EQ(project->GetCurrentMap(), map);

    struct Case {
      const char* file;
      const char* mode;
      int writable;
    };
    for (const Case& c : {Case{"roads.zyq", "r", 0}, Case{"paths.zyq", "r+", 1}}) {
      SCOPED_TRACE(c.mode);
      const std::string path = WriteRoadsFile(app.dir, c.file);
      FMFileManager* files = project->GetFileManager();
      FILE* handle = files->GetFileHandle(files->OpenFile(path.c_str(), c.mode));
      ASSERT_NE(handle, nullptr);
      ModelEventLog log;
      log.Watch(map, MAPVectorLayerListChangedEvent::Code);
      log.Watch(map, MAPVectorLayerAddedEvent::Code);
      // The layer of the first pass stays on the map, so counts and indexes in the second pass are
      // taken relative to this number.
      const int before = map->GetVectorLayerCount();
      EXPECT_EQ(project->AddFileToMap(handle, GDB_SEG_VECTOR, 0, 1, nullptr, nullptr), 0);
      EXPECT_EQ(log.codes, (std::vector<int>{1999, 1036}));
      ASSERT_EQ(map->GetVectorLayerCount(), before + 1);
      std::unique_ptr<XOMArray> layers(map->GetVectorLayers());
      ASSERT_EQ(layers->GetCount(), before + 1);
      auto* layer = dynamic_cast<TYRNMapVectorLayer*>(static_cast<TYRNObject*>((*layers)[before]));
      ASSERT_NE(layer, nullptr);
      EXPECT_EQ(layer->GetIndirectRST(), map->FindRSTById(defaultId));
      EXPECT_EQ(layer->IsWritable(), c.writable);
      ASSERT_NE(layer->GetGDBLayer(), nullptr);
      EXPECT_EQ(GDBGetNumShapes(layer->GetGDBLayer()), 1);
      EXPECT_FALSE(layer->HasNoShapes());

      TYRNVectorLayer* data = layer->GetDataLayer();
      ASSERT_NE(data, nullptr);
      ModelEventLog forwarded;
      forwarded.Watch(layer, JVectorChangeEvent::Code);
      forwarded.Watch(layer, JVectorsDeletedEvent::Code);
      // The events are sent on the data layer but watched on the map layer, so they show up only
      // if the map layer passes them on. They are queued, and the log is complete after Pump().
      data->SendEvent(new JVectorChangeEvent(data));
      data->SendEvent(new JVectorsDeletedEvent(data));
      Pump();
      EXPECT_EQ(forwarded.codes, (std::vector<int>{JVectorChangeEvent::Code, JVectorsDeletedEvent::Code}));

      // The file added again is a second map layer on the same data
      // layer: each of the two hears each event once.
      EXPECT_EQ(project->AddFileToMap(handle, GDB_SEG_VECTOR, 0, 1, nullptr, nullptr), 0);
      ASSERT_EQ(map->GetVectorLayerCount(), before + 2);
      std::unique_ptr<XOMArray> both(map->GetVectorLayers());
      auto* second = dynamic_cast<TYRNMapVectorLayer*>(static_cast<TYRNObject*>((*both)[before + 1]));
      ASSERT_NE(second, nullptr);
      EXPECT_EQ(second->GetDataLayer(), data);
      // Each layer has its own log. A data layer forwarding twice through one map layer would show
      // as 2 in that log, which a shared log could hide.
      ModelEventLog first, twice;
      first.Watch(layer, JVectorChangeEvent::Code);
      twice.Watch(second, JVectorChangeEvent::Code);
      data->SendEvent(new JVectorChangeEvent(data));
      Pump();
      EXPECT_EQ(first.codes.size(), 1u);
      EXPECT_EQ(twice.codes.size(), 1u);
      // The second layer goes before the round trips, so that they concern a single layer on the
      // file.
      second->DestroyNow();
      Pump();

      // The map's default table has no file: the layer is saved and read
      // back all the same.
      {
        std::unique_ptr<PTNSubTree> withNewTable(layer->SerializeTree());
        ASSERT_NE(withNewTable, nullptr) << "the layer dropped out of the saved tree";
        auto* kept =
            dynamic_cast<TYRNMapVectorLayer*>(GetTYRNRegistry()->RecreateSerializedObjects(withNewTable.get(), map));
        ASSERT_NE(kept, nullptr);
        kept->DestroyNow();
      }
      // A style table without a file cannot be saved with the layer: the
      // round trip is of the layer on its own.
      layer->SetRST(nullptr);
      std::unique_ptr<PTNSubTree> tree(layer->SerializeTree());
      ASSERT_NE(tree, nullptr);
      const auto* info = static_cast<const PTNSubTree*>(tree->GetChild("InstanceInfo", "PTNSubTree"));
      ASSERT_NE(info, nullptr);
      for (const char* key : {"UseDefaultRST", "Selectable", "DrawingREPCode"})
        EXPECT_NE(info->GetChild(key), nullptr) << key;
      TYRNObject* back = GetTYRNRegistry()->RecreateSerializedObjects(tree.get(), map);
      auto* again = dynamic_cast<TYRNMapVectorLayer*>(back);
      ASSERT_NE(again, nullptr) << "the file is still open";
      // The recreated layer finds the open file again and takes its access from it: still
      // read-only for "r", writable for "r+". A layer without data would give -1 below and fail
      // against the one shape expected.
      EXPECT_EQ(again->IsWritable(), c.writable);
      EXPECT_NE(again->GetIndirectLegend(), nullptr);
      EXPECT_NE(again->GetDirectLegend(), nullptr);
      EXPECT_EQ(again->GetGDBLayer() ? GDBGetNumShapes(again->GetGDBLayer()) : -1, 1);
      again->DestroyNow();
    }
    Pump();
  });
}

// When the file of a layer's data leaves the project the viewer's handler
// hears of it while the file is still whole, once for each layer on it;
// a layer already gone hears nothing.
TEST(TYRNMapVectorLayer, AFileLeavingTheProjectReachesTheRemovedFileHandler) {
  IN_FRESH_PROCESS([] {
    VectorApp app;
    TKVAppInstallMapModel();
    // These are static because the hook is a lambda without captures and can reach nothing else in
    // the test.
    static std::vector<std::pair<TYRNMapLayer*, FMGDBFile*>> heard;
    static int shapesSeen = -1;
    // Starts from the hooks already installed and replaces just one entry, so the others go on
    // working as before.
    TYRNMapLayerHooks seams = TYRNGetMapLayerHooks();
    seams.fileRemoved = [](TYRNMapLayer* layer, FMGDBFile* entry) {
      heard.emplace_back(layer, entry);
      // What the handler offers to save is still readable.
      GDBLayer_t* gdb = layer->GetGDBLayer();
      shapesSeen = gdb ? GDBGetNumShapes(gdb) : -1;
      // The handler destroys the layer while CloseFile() is still telling the layers, so closing
      // must cope with layers vanishing during its walk. Afterwards the recorded pointers are
      // compared as addresses and no longer followed.
      if (TYRNMap* map = layer->GetMap()) map->DestroyLayer(layer);
    };
    TYRNSetMapLayerHooks(&seams);
    TYRNProject* project = styletabletest::gCurrent;
    auto* map = new TYRNMap(project, "Sheet");
    map->NewArea(-1, -1);
    FMFileManager* files = project->GetFileManager();
    const int id = files->OpenFile(WriteRoadsFile(app.dir, "roads.zyq").c_str(), "r");
    FILE* handle = files->GetFileHandle(id);
    ASSERT_NE(handle, nullptr);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(project->AddFileToMap(handle, GDB_SEG_VECTOR, 0, 1, nullptr, nullptr), 0);
    std::unique_ptr<XOMArray> layers(map->GetVectorLayers());
    ASSERT_EQ(layers->GetCount(), 3);
    auto at = [&](int i) { return static_cast<TYRNMapLayer*>(static_cast<TYRNObject*>((*layers)[i])); };
    // The layers to be kept are noted before the middle one is destroyed. That one must not appear
    // among those heard, which leaves the first and third, in this order.
    TYRNMapLayer* kept[] = {at(0), at(2)};
    map->DestroyLayer(at(1));
    Pump();
    FMGDBFile* entry = files->GetEntry(id);
    ASSERT_NE(entry, nullptr);
    // The handler runs inside this call: the two entries and the shape count are checked before
    // any Pump(). The entry pointer was fetched beforehand, since the file manager gives up the
    // entry here.
    files->CloseFile(id, 1);
    ASSERT_EQ(heard.size(), 2u);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(heard[i].first, kept[i]);
      EXPECT_EQ(heard[i].second, entry);
    }
    EXPECT_EQ(shapesSeen, 1);
    Pump();
    EXPECT_EQ(map->GetVectorLayerCount(), 0);
    map->DestroyNow();
    Pump();
  });
}

// New layers in temporary files: numbered names, the special fields, kept
// in memory, and the area's ground rectangle as their extents.
TEST(TYRNMapVectorLayer, NewLayersTakeUniqueNamesSpecialFieldsAndTheAreasGround) {
  IN_FRESH_PROCESS([] {
    VectorApp app;
    TKVAppInstallMapModel();
    auto* map = new TYRNMap(styletabletest::gCurrent, "Sheet");
    // The ground's corners given upper left first, as areas keep them.
    auto* area = new TYRNMapArea(map, 0, 0, 0, 0, 1000, 5000, 2000, 4000, 1000, "A", 1);
    std::vector<std::string> names;
    for (int i = 0; i < 2; ++i) {
      const int id = map->NewVectorLayer(area, nullptr, nullptr);
      ASSERT_GE(id, 0);
      auto* layer = dynamic_cast<TYRNMapVectorLayer*>(map->FindLayerById(id));
      ASSERT_NE(layer, nullptr);
      EXPECT_EQ(layer->GetArea(), area);
      EXPECT_TRUE(layer->IsInMemory());
      // A missing description becomes an empty text, as a std::string must not be built from a
      // null pointer.
      names.push_back(layer->GetDescription() ? layer->GetDescription() : "");
      GDBLayer_t* gdb = layer->GetGDBLayer();
      ASSERT_NE(gdb, nullptr);
      for (const char* field : {"REPCode", "GroupId", "TextString", "Angle"})
        EXPECT_GE(GDBGetFieldIndex(gdb, field), 0) << field;
      GDBVertex low{}, high{};
      GDBGetExtents(gdb, &low, &high);
      EXPECT_EQ(low.x, 1000);
      EXPECT_EQ(low.y, 4000);
      EXPECT_EQ(high.x, 2000);
      EXPECT_EQ(high.y, 5000);
    }
    // The first layer takes the plain name; the second finds it in use and gets a number starting
    // at 2.
    EXPECT_EQ(names, (std::vector<std::string>{"New Vector Layer", "New Vector Layer(2)"}));
    map->SetLayerGeoref(nullptr, area);  // nothing to do
    map->DestroyNow();
    Pump();
  });
}

// A native file of a topology (arcs, nodes, areas) whose layers were let
// go of once opened, and whose arc layer carries a stored colour.
struct TopologyFile {
  FILE* handle = nullptr;
  int fileId = -1;
  int arcSegment = -1;
  TopologyFile(VectorApp& app, const char* name, const char* mode) {
    const std::string path = app.dir.file(name);
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 1, 1, "BAND");
    // A constructor cannot use ASSERT, so failures are recorded with EXPECT and the members keep
    // their empty values. The test checks the handle before going on.
    EXPECT_NE(fp, nullptr);
    if (!fp) return;
    GDBLayer_t* arcs = GDBCreateTopoLayers(fp, "", 1, "", 1, "");
    EXPECT_NE(arcs, nullptr);
    if (arcs) GDBSetMetaDataEntry(fp, 116, arcs->nSegment, "DEFAULT_COLOR", "R:1;G:2;B:3");
    GDBClose(fp);
    FMFileManager* files = styletabletest::gCurrent->GetFileManager();
    fileId = files->OpenFile(path.c_str(), mode);
    handle = files->GetFileHandle(fileId);
    EXPECT_NE(handle, nullptr);
    if (!handle) return;
    // The segment is looked up anew because `arcs` belonged to the file just closed. The layers
    // are then unlinked, so that the test can tell whether adding the file to the map links them
    // again.
    arcSegment = GDBTopoSegNext(handle, GDB_TOPO_ARCS, 0);
    GDBUnlinkTopoLayers(GDBGetLayer(handle, arcSegment));
  }
};

// Returns the layer added last, or null when the map has none. The temporary array is freed here,
// while the layer remains the map's.
TYRNMapVectorLayer* LastVectorLayer(TYRNMap* map) {
  std::unique_ptr<XOMArray> layers(map->GetVectorLayers());
  const int n = layers->GetCount();
  return n ? dynamic_cast<TYRNMapVectorLayer*>(static_cast<TYRNObject*>((*layers)[n - 1])) : nullptr;
}

// A layer on a topology relinks it, follows the data layer's selection
// lock both ways, and drops its stored colour only from a file open for
// update.
TEST(TYRNMapVectorLayer, ALayerOnAFileFollowsItsTopologySelectionLockAndStoredColour) {
  IN_FRESH_PROCESS([] {
    VectorApp app;
    TKVAppInstallMapModel();
    TYRNProject* project = styletabletest::gCurrent;
    auto* map = new TYRNMap(project, "Sheet");
    map->NewArea(-1, -1);
    for (const char* mode : {"r", "r+"}) {
      SCOPED_TRACE(mode);
      // The second character tells the modes apart: it is the terminating zero in "r" and a plus
      // sign in "r+". The same test gives `update` further down.
      TopologyFile file(app, mode[1] ? "update.zyq" : "read.zyq", mode);
      ASSERT_NE(file.handle, nullptr);
      GDBLayer_t* arcs = GDBGetLayer(file.handle, file.arcSegment);
      ASSERT_EQ(GDBIsTopoLayerLinked(arcs), 0);
      ASSERT_EQ(project->AddFileToMap(file.handle, GDB_SEG_VECTOR, file.arcSegment, 1, nullptr, nullptr), 0);
      TYRNMapVectorLayer* layer = LastVectorLayer(map);
      ASSERT_NE(layer, nullptr);
      GDBLayer_t* gdb = layer->GetGDBLayer();
      ASSERT_EQ(gdb, arcs);
      EXPECT_EQ(GDBIsTopoLayerLinked(gdb), GDB_TOPO_ARCS);

      // Lock and selectability are opposites: locked 1 means selectable 0. A change on the data
      // layer reaches the map layer through an event, so Pump() must run before the layer is
      // asked.
      GDBSetLockLayerSelectionStatus(gdb, 1);
      Pump();
      EXPECT_EQ(layer->IsSelectable(), 0);
      GDBSetLockLayerSelectionStatus(gdb, 0);
      Pump();
      EXPECT_EQ(layer->IsSelectable(), 1);
      layer->SetSelectable(0);
      Pump();
      EXPECT_EQ(GDBGetLockLayerSelectionStatus(gdb), 1);
      EXPECT_EQ(layer->IsSelectable(), 0);
      layer->SetSelectable(1);
      EXPECT_EQ(GDBGetLockLayerSelectionStatus(gdb), 0);

      const int update = mode[1] != 0;
      // The return value and the stored entry must agree: 1 and no entry left with the file open
      // for update, 0 and the entry untouched with it read-only.
      EXPECT_EQ(layer->RemoveColorFromFile(), update);
      const char* kept = GDBFetchMetaDataEntry(file.handle, 116, gdb->nSegment, "DEFAULT_COLOR");
      EXPECT_EQ(kept != nullptr, !update);

      map->DestroyLayer(layer);
      Pump();
    }
    map->DestroyNow();
    Pump();
  });
}

// The special fields' names, the shared table's symbol files reaching the
// layer's own table (also when linked later), and clearing the own table
// only once the user agrees.
TEST(TYRNMapVectorLayer, SpecialFieldNamesSymbolFilesAndClearingTheOwnTable) {
  IN_FRESH_PROCESS([] {
    VectorApp app;
    auto* map = new TYRNMap(styletabletest::gCurrent, "Sheet");
    auto* area = new TYRNMapArea(map, 0, 0, 0, 0, 0, 0, 100, 100, 1, "A", 1);
    FILE* fp = GDBCreate(GDB_FORMAT_MEMORY, "named", 10, 10, 0, 1, "");
    GDBLayer_t* gdb = NewMemoryLayer(fp, 1);
    for (const char* field : {"Style", "Label", "Turn"})
      GDBAddField(gdb, field, std::strcmp(field, "Turn") ? GDB_FIELD_STRING : GDB_FIELD_DOUBLE, nullptr);
    auto* layer = new MemoryLayer(gdb);
    layer->ChangeParent(area);
    layer->SetSpecialField(0, "Style", 0);
    layer->SetSpecialField(2, "Label", 0);
    struct Case {
      int kind;
      const char* name;
    } before[] = {{0, "Style"}, {1, nullptr}, {2, "Label"}, {3, nullptr}, {4, nullptr}, {5, nullptr}, {6, nullptr}};
    for (const Case& c : before) {
      const char* name = layer->GetSpecialFieldName(c.kind);
      EXPECT_STREQ(name, c.name) << c.kind;
    }
    layer->SetSpecialField(4, "Turn", 0);
    // Kind 5 takes a unit and not a field name. No field called "degree" exists; the value goes to
    // the data layer as its angle unit and is read back from there. The separate null check is
    // needed because EXPECT_STREQ accepts two null pointers as equal.
    layer->SetSpecialField(5, "degree", 0);
    EXPECT_STREQ(layer->GetSpecialFieldName(4), "Turn");
    EXPECT_STREQ(layer->GetSpecialFieldName(5), GDBGetAngleUnitStr(gdb));
    EXPECT_NE(layer->GetSpecialFieldName(5), nullptr);

    auto symbols = [&](const char* name) {
      const std::string path = defaulttabletest::gEtc + "/" + name;
      ARTStyleList_t* list = ARTAllocStyleList();
      ARTCreateSymbolDataSet(list, path.c_str(), GDB_FORMAT_NATIVE);
      ARTDestroyStyleList(list);
      return path;
    };
    auto* shared = new RSTIndirect(1, "Shared", 0);
    const std::string trees = symbols("trees.sym"), rocks = symbols("rocks.sym");
    // One symbol file is linked before the layer takes the shared table and one after it. The
    // first arrives with SetRST() itself, the second by an event, which is why only the later
    // check needs Pump().
    ASSERT_EQ(shared->LinkSymbolDataSet(trees.c_str()), 1);
    layer->SetRST(shared);
    RST* own = layer->GetDirectRST();
    ASSERT_NE(own, nullptr);
    EXPECT_GE(own->GetSymbolFileIndex(trees.c_str()), 0);
    ASSERT_EQ(shared->LinkSymbolDataSet(rocks.c_str()), 1);
    Pump();
    EXPECT_GE(own->GetSymbolFileIndex(rocks.c_str()), 0);

    own->CreateGroup("Mine", 0, 0);
    own->AddStyle(ARTBuildStyle("mine", 1, 0, 0, nullptr), "mine", 0);
    ASSERT_FALSE(own->IsEmpty());
    NWTestReset(640, 480, 24);
    WINInstallNativeLayer();
    WINGetStartup()->hInstance = NWGetModuleHandle();
    auto* display = new WUXDisplay("Screen", wuxEnd);
    // Static so that the lambda, which captures nothing, can read the answer at the time of each
    // call. An answer of 0 leaves the table as it is and 1 lets it be cleared.
    static int answer = 0;
    WUXSetDialogShower([](WUXDisplay* d, WUXDialogType t, const char* title, char** lines, char** buttons, int b) {
      DialogLog::Show(d, t, title, lines, buttons, b);
      return answer;
    });
    layer->ClearDirectRST();
    EXPECT_FALSE(own->IsEmpty()) << "the user said no";
    answer = 1;
    layer->ClearDirectRST();
    EXPECT_TRUE(own->IsEmpty());
    layer->ClearDirectRST();  // nothing to ask about
    // Three calls but two questions: the last one found the table already empty and asked nothing.
    ASSERT_EQ(DialogLog::texts.size(), 2u);
    EXPECT_EQ(DialogLog::texts[0],
              "You are about to clear all of the direct\n(embedded) representation for this layer.\nDo you wish to "
              "continue?");
    WUXSetDialogShower(nullptr);
    layer->DestroyNow();
    map->DestroyNow();
    shared->DestroyNow();
    display->DestroyNow();
    Pump();
  });
}

}  // namespace
}  // namespace mapvectorlayer_test
