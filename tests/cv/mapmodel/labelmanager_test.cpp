#include "cv/mapmodel/labelmanager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/stringlist.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/initialdisplay.h"
#include "cv/mapmodel/labelplacer.h"
#include "cv/mapmodel/labelstyle.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplabels.h"
#include "cv/mapmodel/maplayerfactory.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/tyrnmap.h"
#include "defaulttablefixture.h"
#include "eventlog.h"
#include "testsupport.h"

namespace labelmanager_test {
namespace {

TEST(TYRNLabelManager, OneChildPerMapAndNoneForOtherObjects) {
  TYRNObject other(nullptr, "Other");
  EXPECT_EQ(TYRNMap::GetLabelManager(&other), nullptr);
  EXPECT_EQ(TYRNMap::GetLabelManager(nullptr), nullptr);
  auto* map = new TYRNMap(nullptr, "Map");
  // The manager hangs under the map as a child named after its class, so a repeated request finds
  // the same object again.
  TYRNLabelManager* manager = TYRNMap::GetLabelManager(map);
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->GetParent(), map);
  EXPECT_EQ(map->GetNamedChild("TYRNLabelManager"), manager);
  EXPECT_STREQ(manager->GetClassName(), "TYRNLabelManager");
  EXPECT_EQ(TYRNMap::GetLabelManager(map), manager);
  map->DestroyNow();
}

TEST(TYRNLabelManager, NamesAttributesAndTheChangedFlag) {
  auto* map = new TYRNMap(nullptr, "Map");
  TYRNLabelManager* manager = TYRNMap::GetLabelManager(map);
  EXPECT_STREQ(manager->GetLabelName(), "Label_0");
  manager->SetLabelName("Towns");
  EXPECT_STREQ(manager->GetLabelName(), "Towns");
  manager->SetLabelName(nullptr);
  EXPECT_STREQ(manager->GetLabelName(), "Label_0");
  // The number set is the last one used, and the manager moves on to the next: 4 gives number 5
  // and the name "Label_5".
  manager->SetLabelNumber(4);
  EXPECT_EQ(manager->GetLabelNumber(), 5);
  EXPECT_STREQ(manager->GetLabelName(), "Label_5");

  // Each call sets the changed flag anew, up or down. Names are compared without regard to case,
  // so "NAME" after "Name" clears the flag and keeps the first spelling, while "Code" raises it.
  manager->SetLabelAttribute("Name");
  EXPECT_EQ(manager->IsChanged(), 1);
  manager->SetLabelAttribute("NAME");
  EXPECT_EQ(manager->IsChanged(), 0);
  EXPECT_STREQ(manager->GetLabelAttribute(), "Name");
  manager->SetLabelAttribute("Code");
  EXPECT_EQ(manager->IsChanged(), 1);

  // The rows run in order on one manager, so each value meets the one set by the row before. Going
  // from 0 to 1 or from -1 to 1 raises the flag; setting -1 is stored but leaves the flag as it
  // was, be it 0 or 1.
  struct Case {
    int value;
    int changedBefore;
    int changedAfter;
  } cases[] = {{0, 0, 0}, {1, 0, 1}, {-1, 0, 0}, {-1, 1, 1}, {1, 0, 1}};
  for (const Case& c : cases) {
    manager->SetChanged(c.changedBefore);
    manager->SetSelectedOnly(c.value);
    EXPECT_EQ(manager->IsChanged(), c.changedAfter) << c.value;
    EXPECT_EQ(manager->GetSelectedOnly(), c.value);
  }
  map->DestroyNow();
}

TEST(TYRNLabelManager, LabelSegmentEntriesHaveDefaultsAndOneEntryPerKey) {
  ALLRegister();
  TempDir dir;
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, dir.file("labels.zyq").c_str(), 8, 8, 1, 1, "BAND");
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* gdb = GDBCreateLayer(fp, "Labels", "D", "");
  ASSERT_NE(gdb, nullptr);
  auto* map = new TYRNMap(nullptr, "Map");
  TYRNLabelManager* manager = TYRNMap::GetLabelManager(map);
  // Without a label layer and then without the keys: the defaults.
  for (GDBLayer_t* layer : {static_cast<GDBLayer_t*>(nullptr), gdb}) {
    manager->SetLabelGDBLayer(layer);
    EXPECT_EQ(manager->GetLinePosition(), 2);
    EXPECT_EQ(manager->GetLineAlignment(), 3);
    EXPECT_EQ(manager->GetOffsetParameter("POINT_OFFSET_X"), 0.0);
  }
  // The kind becomes part of the keys, here POINT_OFFSET_X and POINT_OFFSET_Y. The second call has
  // to replace 1.5 and -2.0.
  manager->WriteOffsets("POINT", 1.5, -2.0);
  manager->WriteOffsets("POINT", 2.5, 4.0);
  manager->WriteLabelEntry("LINE_POSITION", "1");
  EXPECT_EQ(manager->GetOffsetParameter("POINT_OFFSET_X"), 2.5);
  EXPECT_EQ(manager->GetOffsetParameter("POINT_OFFSET_Y"), 4.0);
  EXPECT_EQ(manager->GetLinePosition(), 1);
  StringList entries = GDBMetaDataIO(fp, 0, 116, gdb->nSegment, nullptr);
  int offsets = 0;
  // Had the second write added entries instead of replacing them, four would begin with this
  // prefix, not two.
  for (int i = 0; entries && entries[i]; ++i) offsets += std::string(entries[i]).rfind("POINT_OFFSET_", 0) == 0;
  EXPECT_EQ(offsets, 2);
  DestroyStringList(entries);
  // The manager still points at a layer of this file, so the map goes before the file is closed.
  map->DestroyNow();
  GDBClose(fp);
}

// The classes add up: 1, 2 and 4 stand alone for single types, and type 0 has all three, 7. The
// point layer generated from further down has type 5, which gives 1. Types 7 and 116 have no class
// and give -1.
TEST(TYRNLabelManager, GeometryClassesOfTheLayerTypes) {
  struct Case {
    unsigned type;
    int classes;
  } cases[] = {{0, 7}, {1, 2}, {2, 4}, {3, 1}, {4, 4}, {5, 1}, {6, 2}, {7, -1}, {116, -1}};
  for (const Case& c : cases) EXPECT_EQ(TYRNLabelGeometryClasses(c.type), c.classes) << c.type;
}

// The label tools' side, standing in: the label file is a native file the
// project opens, the placers put a label on the first vertex, and each
// observer is counted by name and by what it watches.
struct Stand {
  // Has to be set before Generate runs, because the file keeper creates its file at this path as
  // soon as it is made.
  static inline std::string path;
  static inline int noted = 0;
  static inline int classes = 0;
  // The answer of HoldsNoVectorSegment, by which a case chooses whether the label file is still
  // worth keeping.
  static inline int empty = 0;
  static inline std::string calls;
  // Grows with each observer made, so a case empties it before a step whose observers it wants to
  // count.
  static inline std::vector<std::pair<std::string, TYRNObject*>> observers;
  // The label table's file and segment when the layer was noted.
  static inline std::pair<int, int> link{-2, -2};
  static inline int replaced = 0;
  // The function that finds a join's primary layer has no captures, so the layer and the joined
  // file reach it through these two members.
  static inline GDBLayer_t* labels = nullptr;
  static inline FILE* joined = nullptr;
};

struct FileKeeper : TYRNLabelFileManager {
  int id = -1;
  // The new file is closed before the project's file manager opens it for update, so the id and
  // the handle given out below both come from that manager.
  explicit FileKeeper(TYRNLabelManager* manager) : TYRNLabelFileManager(manager, "TYRNLabelFileManager") {
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, Stand::path.c_str(), 8, 8, 1, 1, "BAND");
    if (fp) GDBClose(fp);
    id = GetProjectFileManager()->OpenFile(Stand::path.c_str(), "r+");
  }
  FILE* GetLabelFile() override { return GetProjectFileManager()->GetFileHandle(id); }
  int GetLabelFileId() override { return id; }
  const char* GetLabelFileName() override { return Stand::path.c_str(); }
  // Takes down the label table's file and segment at the moment of the call, which shows that the
  // table was linked before the layer was noted and not some time later. Without a table the link
  // keeps its -2, -2.
  void NoteLabelLayer(TYRNMapVectorLayer*) override {
    ++Stand::noted;
    auto* manager = dynamic_cast<TYRNLabelManager*>(GetParent());
    if (auto* table = dynamic_cast<RST*>(manager ? manager->GetLabelRST() : nullptr))
      Stand::link = {table->GetFileId(), table->GetLayerNumber()};
  }
  int HoldsNoVectorSegment() override { return Stand::empty; }
  // The file always counts as new and named after its source, which leaves the saved state and
  // Stand::empty to decide what becomes of it.
  int IsNewlyCreated() override { return 1; }
  int IsNamedAfterSource() override { return 1; }
  // Each clean-up call adds its word to one string, so a single comparison checks which calls came
  // and in what order.
  void DeleteDroppedSegments() override { Stand::calls += "drop "; }
  void CloseAndDeleteFile() override { Stand::calls += "delete "; }
  void RenameAfterProject() override { Stand::calls += "rename "; }
};

struct FirstVertex : LabelPlacerSet {
  // Serves all three kinds. A shape without vertices gets no place and answers 0; otherwise the
  // label sits exactly on the first vertex, so its x can be compared with the town's without a
  // tolerance.
  int Place(const GDBVertex* v, int n, GDBVertex* at, double* angle) {
    if (n < 1) return 0;
    *at = v[0];
    *angle = 0.25;
    return 1;
  }
  int PlacePoint(const GDBVertex* v, int n, GDBVertex* at, double* a) override { return Place(v, n, at, a); }
  int PlaceLine(const GDBVertex* v, int n, GDBVertex* at, double* a) override { return Place(v, n, at, a); }
  int PlaceArea(const GDBVertex* v, int n, int, GDBVertex* at, double* a) override { return Place(v, n, at, a); }
  // Adds kind + 1 and not 1, so a total of 1 can only mean one call for kind 0.
  void Replace(int kind) override { Stand::replaced += kind + 1; }
};

struct Watcher : TYRNObserver {
  // The observer becomes a child of the labelled layer under the given name, by which the case
  // finds it again to detach it.
  Watcher(TYRNObject* labelled, const char* name) : TYRNObserver(labelled, name, labelled) {}
  void Update(TYRNObject*, XOMEvent*) override {}
};

// The three functions make the file keeper, the placer set and an observer, in that order. They
// have no captures, so what they are asked for is noted in Stand.
const TYRNLabelHooks kStandIns = {
    [](TYRNLabelManager* manager) -> TYRNLabelFileManager* { return new FileKeeper(manager); },
    [](TYRNLabelManager*, GDBLayer_t*, int classes) -> LabelPlacerSet* {
      Stand::classes = classes;
      return new FirstVertex;
    },
    [](TYRNMapVectorLayer* labelled, const char* name, TYRNObject* watched) -> TYRNObserver* {
      Stand::observers.emplace_back(name, watched);
      return new Watcher(labelled, name);
    },
};

// A missing entry answers "(none)", because comparing a null pointer with a std::string is
// undefined and a failed check should show what is absent.
const char* Entry(GDBLayer_t* layer, const char* key) {
  const char* value = GDBFetchMetaDataEntry(layer->fp, 116, layer->nSegment, key);
  return value ? value : "(none)";
}

TEST(TYRNLabelManager, GenerateMakesAHiddenLabelLayerWithItsFieldsAndRecords) {
  IN_FRESH_PROCESS([] {
    defaulttabletest::DefaultTableApp app;
    IMPSetZYQHome(app.dir.path().c_str());
    TYRNInitialDisplay::Initialize();
    TKVAppInstallMapModel();
    // The map model brings the program's own label tools: the case stands
    // in for them.
    TYRNSetLabelHooks(nullptr);
    TYRNProject* project = styletabletest::gCurrent;
    auto* map = new TYRNMap(project, "Sheet");
    TYRNMapArea* area = map->FindAreaByIndex(map->NewArea(-1, -1));
    // Three towns on a point layer.
    const std::string sourcePath = app.dir.file("towns.zyq");
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, sourcePath.c_str(), 8, 8, 1, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    GDBLayer_t* created = GDBCreateLayer(fp, "Towns", "D", "");
    const int segment = GDBLayer2Segment(created);
    GDBSetLayerType(created, 5);
    GDBAddField(created, "Name", GDB_FIELD_STRING, nullptr);
    // The towns have x values of their own, so the editing steps further down can tell a label
    // that moved from one that stayed.
    for (double x : {10.0, 20.0, 30.0}) {
      const GDBVertex at{x, x, 0};
      GDBSetVertices(created, GDBCreateShape(created, -1), 1, &at);
    }
    // The layer pointer is of no use once the file is closed. The segment number taken above is
    // what finds the layer again when the project opens the file.
    GDBClose(fp);
    FMFileManager* files = project->GetFileManager();
    auto* source = new TYRNMapVectorLayer(files->OpenFile(sourcePath.c_str(), "r+"), segment, nullptr, 0);
    map->AddLayer(source, area, 0, 0, 1);
    GDBLayer_t* sourceGDB = source->GetGDBLayer();
    ASSERT_NE(sourceGDB, nullptr);
    Stand::path = app.dir.file("Sheet_label");

    TYRNLabelManager* manager = TYRNMap::GetLabelManager(map);
    manager->SetOwnerLayer(source);
    manager->SetLabelAttribute("Name");
    // Parameters are made for the geometry the source has: a point layer gets them for kind 0 and
    // none for kinds 1 and 2.
    ASSERT_EQ(manager->CreateParameterObjects(), 1);
    EXPECT_NE(manager->GetParameters(0), nullptr);
    EXPECT_EQ(manager->GetParameters(1), nullptr);
    EXPECT_EQ(manager->GetParameters(2), nullptr);

    // Idle, nothing happens; without the label tools nothing can be made.
    EXPECT_EQ(manager->Generate(0), 1);
    manager->SetMode(1);
    EXPECT_EQ(manager->Generate(0), 0);
    // A failed attempt keeps its mode, so the same request succeeds below once the hooks are
    // there; success then sets the mode back to 0.
    EXPECT_EQ(manager->GetMode(), 1);
    EXPECT_EQ(manager->GetLabelMapLayer(), nullptr);

    const TYRNLabelHooks former = TYRNSetLabelHooks(&kStandIns);
    ASSERT_EQ(manager->Generate(0), 1);
    EXPECT_EQ(Stand::classes, 1);
    EXPECT_EQ(manager->GetMode(), 0);
    EXPECT_EQ(manager->GetLabelNumber(), 1);
    EXPECT_EQ(Stand::noted, 1);
    TYRNMapVectorLayer* labels = manager->GetLabelMapLayer();
    ASSERT_NE(labels, nullptr);
    EXPECT_STREQ(labels->GetNameRef(), "Label_Layer");
    EXPECT_STREQ(labels->GetDescription(), "Label Layer");
    EXPECT_FALSE(labels->IsUserVisible());
    EXPECT_FALSE(labels->IsDisplayable());
    EXPECT_EQ(labels->GetArea(), area);

    GDBLayer_t* gdb = labels->GetGDBLayer();
    ASSERT_NE(gdb, nullptr);
    const int idField = GDBGetFieldIndex(gdb, "SrcShapeId");
    const int angleField = GDBGetFieldIndex(gdb, "Label_Angle");
    ASSERT_GE(idField, 0);
    ASSERT_GE(angleField, 0);
    EXPECT_EQ(gdb->pasFieldDefn[idField].nType, 4);
    EXPECT_EQ(gdb->pasFieldDefn[angleField].nType, 2);
    EXPECT_EQ(gdb->nAngleField, angleField);
    int shapes = 0;
    for (int id = GDBGetFirst(gdb); id != -1; id = GDBGetNext(gdb, id)) ++shapes;
    EXPECT_EQ(shapes, 3);

    struct Key {
      const char* key;
      std::string value;
    };
    // These entries tie the label segment to its source across sessions. LAYER_FILE_NAME in
    // particular is what the search for the source depends on further down.
    const Key keys[] = {
        {"LABEL_LAYER", "LABEL_LAYER"},  {"LAYER_FILE_NAME", sourcePath}, {"LAYER_SEG_NO", std::to_string(segment)},
        {"LABEL_LAYER_NAME", "Label_0"}, {"LABEL_ATTRIBUTE", "Name"},     {"POINT_OFFSET_X", "0.000000"},
        {"POINT_OFFSET_Y", "0.000000"}};
    for (const Key& k : keys) EXPECT_EQ(Entry(gdb, k.key), k.value) << k.key;
    // The tie is kept on the source's side too, as the name of the label file.
    EXPECT_EQ(Entry(sourceGDB, "LABEL_FILENAME"), Stand::path);
    FileKeeper* keeper = dynamic_cast<FileKeeper*>(manager->GetNamedChild("TYRNLabelFileManager"));
    ASSERT_NE(keeper, nullptr);
    EXPECT_EQ(Stand::link, std::make_pair(keeper->id, gdb->nSegment)) << "the label styles' file and segment";

    // The observers of the label layer: by name, on what they watch and
    // for their event.
    struct Watch {
      const char* name;
      TYRNObject* watched;
      int code;
    };
    const Watch watches[] = {{"TYRNLabelObsOnVisibChange", source, 1072},
                             {"TYRNLabelObsOnFieldValueChange", source, 737},
                             {"TYRNLabelObsOnRemovedLayer", area, 1101},
                             {"TYRNLabelObsSavedProject", project, 812}};
    ASSERT_EQ(Stand::observers.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(Stand::observers[i].first, watches[i].name);
      EXPECT_EQ(Stand::observers[i].second, watches[i].watched) << watches[i].name;
      auto* observer = dynamic_cast<TYRNObserver*>(labels->GetNamedChild(watches[i].name));
      ASSERT_NE(observer, nullptr) << watches[i].name;
      // Detaching must take away exactly one registration. That proves the observer was attached
      // to this object for this event, since a wrong object or code would leave the count as it
      // was.
      const int before = watches[i].watched->CountRegistrations();
      watches[i].watched->Detach(observer, watches[i].code);
      EXPECT_EQ(watches[i].watched->CountRegistrations(), before - 1) << watches[i].name;
    }

    // Read back, the label layer finds its source again; one whose source
    // file is not open gets no observers.
    EXPECT_EQ(TYRNMapLayerFactory::IsLabelLayer(labels), 1);
    EXPECT_EQ(TYRNMapLayerFactory::IsLabelLayer(source), 0);
    EXPECT_EQ(TYRNMapLayerFactory::FindLabelSource(labels), source);
    Stand::observers.clear();
    TYRNMapLayerFactory::RelinkLabelLayer(labels);
    EXPECT_EQ(Stand::observers.size(), 4u);
    // Kept in a string of its own, because the next line overwrites the entry and the true name
    // has to be back before the labels are loaded again.
    const std::string named = Entry(gdb, "LAYER_FILE_NAME");
    GDBSetMetaDataEntry(gdb->fp, 116, gdb->nSegment, "LAYER_FILE_NAME", app.dir.file("elsewhere.zyq").c_str());
    EXPECT_EQ(TYRNMapLayerFactory::FindLabelSource(labels), nullptr);
    Stand::observers.clear();
    TYRNMapLayerFactory::RelinkLabelLayer(labels);
    EXPECT_TRUE(Stand::observers.empty());
    GDBSetMetaDataEntry(gdb->fp, 116, gdb->nSegment, "LAYER_FILE_NAME", named.c_str());

    // Adding the source again brings its label layer along, hidden.
    const int before = map->GetVectorLayerCount();
    TYRNMapLabels::Instance()->LoadLabelLayers(source);
    ASSERT_EQ(map->GetVectorLayerCount(), before + 1);
    std::unique_ptr<XOMArray> layers(map->GetVectorLayers());
    // The loaded label layer is appended, so its index is the count taken before.
    auto* again = dynamic_cast<TYRNMapVectorLayer*>((*layers)[before]);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(TYRNMapLayerFactory::IsLabelLayer(again), 1);
    EXPECT_FALSE(again->IsUserVisible());
    // The list was empty after the failed relink, so these four were made by the load itself.
    EXPECT_EQ(Stand::observers.size(), 4u);

    // Editing the label layer: moved towns take their labels along, the
    // selected one in place, every one with the update-style flag.
    // Joined to its source, the label layer is shown through the join's
    // view; its records are the primary layer's.
    GDBLayer_t* view = labels->GetGDBLayer();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(GDBLayer2Type(view), GDB_FORMAT_JOIN);
    Stand::labels = gdb;
    Stand::joined = view->fp;
    // Has to be installed before the edited layer is set: the manager then resolves the join to
    // the layer that holds the records, as the check after it shows.
    LabelSetPrimaryLayerFunc([](FILE* file) { return file == Stand::joined ? Stand::labels : nullptr; });
    manager->SetMode(2);
    manager->SetEditedLabelLayer(labels);
    EXPECT_EQ(manager->GetLabelGDBLayer(), gdb);
    auto* edit = new RSTIndirect(1, "Edit", 0);
    edit->CreateGroup("Label Styles", 0, 0);
    manager->SetLabelRST(edit);
    const int first = GDBGetFirst(sourceGDB), second = GDBGetNext(sourceGDB, first);
    // Finds a label by the source shape it names, not by its position in the file. The coordinates
    // in this case are positive, so -1 can only mean that the town has no label.
    auto labelX = [&](int town) {
      for (int id = GDBGetFirst(gdb); id != -1; id = GDBGetNext(gdb, id)) {
        int n = 0;
        const GDBVertex* v = GDBGetVerticesRef(gdb, id, &n);
        if (LabelPlacer::GetIntField(gdb, id, idField) == town && n > 0) return v[0].x;
      }
      return -1.0;
    };
    const GDBVertex moved{50, 60, 0};
    for (int town : {first, second}) GDBSetVertices(sourceGDB, town, 1, &moved);
    GDBSetLayerSelection(sourceGDB, &first, 1);
    struct Step {
      int selectedOnly, updateStyle;
      double firstX, secondX;
    };
    // Both towns now lie at x 50, and only the first is selected. With neither flag the labels
    // stay at 10 and 20; selected-only brings the first to 50 and leaves the second at 20;
    // update-style brings both to 50.
    for (const Step& step : {Step{0, 0, 10, 20}, Step{1, 0, 50, 20}, Step{0, 1, 50, 50}}) {
      manager->SetSelectedOnly(step.selectedOnly);
      manager->SetUpdateStyle(step.updateStyle);
      ASSERT_EQ(manager->Generate(0), 1);
      // Editing keeps its mode from one run to the next, unlike mode 1, which ends with the labels
      // made.
      EXPECT_EQ(manager->GetMode(), 2);
      EXPECT_EQ(labelX(first), step.firstX) << step.selectedOnly << step.updateStyle;
      EXPECT_EQ(labelX(second), step.secondX) << step.selectedOnly << step.updateStyle;
    }
    EXPECT_EQ(GDBGetNumShapes(gdb), 3) << "no label made twice";
    // Prepared, a changed look has the point placer work again.
    auto* look = new PointLabelStyleDesc(manager);
    look->SetOffsetX(2);
    // Set to 0 so that earlier generations do not count; the look given for kind 0 then adds 1.
    Stand::replaced = 0;
    manager->SetParameters(0, look);
    EXPECT_EQ(Stand::replaced, 1);

    // The label texts from a field of the view, turned by "Label_Angle".
    GDBSetAngleField(view, "");
    ModelEventLog told;
    told.Watch(labels, LYRAttributeChangedEvent::Code);
    // With the field name or the layer missing nothing is set, and no event may go out.
    TYRNLabelManager::SetLabelTextField(nullptr, labels);
    TYRNLabelManager::SetLabelTextField("Name", nullptr);
    EXPECT_TRUE(told.codes.empty());
    TYRNLabelManager::SetLabelTextField("Name", labels);
    EXPECT_EQ(view->nTextField, GDBGetFieldIndex(view, "Name"));
    EXPECT_EQ(view->nAngleField, GDBGetFieldIndex(view, "Label_Angle"));
    // The comparison above would also hold if the field were missing on both sides, so the index
    // has to be a real one as well.
    EXPECT_GE(view->nAngleField, 0);
    EXPECT_EQ(told.codes, std::vector<int>{LYRAttributeChangedEvent::Code});
    TYRNLabelManager::SetLabelTextField("Name", source);
    EXPECT_EQ(sourceGDB->nTextField == GDBGetFieldIndex(sourceGDB, "Name"), false) << "not a label layer";
    LabelSetPrimaryLayerFunc(nullptr);
    TYRNSetLabelHooks(&former);
  });
}

// What becomes of the label file when the map goes: a saved project keeps
// a file with label layers and names it after itself; an unsaved one
// deletes the file it made. The file keeper, the map and the project may
// go in any order.
TEST(TYRNLabelManager, TheLabelFileWhenTheMapGoes) {
  // Saved, the dropped segments go first, and then the file is renamed if it still has label
  // layers or deleted if it is empty. Unsaved, it is deleted without dropping anything. A keeper
  // that is already gone gets no calls, and destroying the project has the same effect as
  // destroying the map.
  struct Case {
    int saved;
    int empty;
    const char* order;
    const char* calls;
  } cases[] = {{1, 0, "map", "drop rename "},
               {1, 1, "map", "drop delete "},
               {0, 0, "map", "delete "},
               {0, 0, "keeper first", ""},
               {1, 0, "project", "drop rename "}};
  for (const Case& c : cases) {
    IN_FRESH_PROCESS([&] {
      defaulttabletest::DefaultTableApp app;
      TKVAppInstallMapModel();
      TYRNProject* project = styletabletest::gCurrent;
      auto* map = new TYRNMap(project, "Sheet");
      TYRNLabelManager* manager = TYRNMap::GetLabelManager(map);
      Stand::path = app.dir.file("Sheet_label");
      Stand::empty = c.empty;
      Stand::calls.clear();
      const TYRNLabelHooks former = TYRNSetLabelHooks(&kStandIns);
      manager->SetMode(1);
      // Without a source the preparation stops after taking the keeper.
      EXPECT_EQ(manager->Generate(0), 0);
      // The hooks are needed only to make the keeper; the clean-up later on calls the keeper that
      // exists.
      TYRNSetLabelHooks(&former);
      // The manager learns of a save from this event, so sending it stands for a save without
      // writing a project file.
      if (c.saved) project->SendEvent(new JPreSerializeEvent(project));
      EXPECT_EQ(manager->IsProjectSaving(), c.saved);
      if (std::string(c.order) == "keeper first") {
        TYRNObject* keeper = manager->GetNamedChild("TYRNLabelFileManager");
        ASSERT_NE(keeper, nullptr);
        // The manager has to forget a keeper that goes first, or the end of the map would call
        // into a destroyed object.
        keeper->DestroyNow();
      }
      // The map is a child of the project and goes along with it, so only one of the two may be
      // destroyed here.
      if (std::string(c.order) == "project")
        project->DestroyNow();
      else
        map->DestroyNow();
      EXPECT_EQ(Stand::calls, c.calls) << c.order;
    });
  }
}

}  // namespace
}  // namespace labelmanager_test
