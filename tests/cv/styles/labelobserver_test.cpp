/*
 * Runs the label tools from source layer to saved project inside one process and checks what each
 * stage leaves in the layers, the metadata and the folder. A label manager, given an owner layer
 * and a field, generates a label layer, and an observer hung on that layer ties it to its source.
 * The stages build on each other: the file name recorded at generation is the one the later save
 * replaces. Events are sent by hand, so no window or user is needed.
 */
#include "cv/styles/labelobserver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnevents.h"
#include "base/xom/dispatcher.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/initialdisplay.h"
#include "cv/mapmodel/labelmanager.h"
#include "cv/mapmodel/labelstyle.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "defaulttablefixture.h"
#include "testsupport.h"

namespace labelobserver_test {

namespace {

// A missing key reads as "(none)", so a failed comparison shows that text instead of building a
// string from a null pointer.
std::string Entry(GDBLayer_t* layer, const char* key) {
  const char* value = GDBFetchMetaDataEntry(layer->fp, GDB_SEG_VECTOR, layer->nSegment, key);
  return value ? value : "(none)";
}

}  // namespace

// Labels made with the program's own label tools: the label file beside
// the source while the project has no name, one label by each town, the
// label layer following the source's visibility, and the save under
// city.prj pointing the source at city_label.zyq, to which the file moves
// when the map closes.
TEST(TYRNLabelObserver, LabelsFollowTheirSourceAndTheFileTheProject) {
  // The home folder and the current project are state of the whole process, so the test gets a
  // process to itself.
  IN_FRESH_PROCESS([] {
    defaulttabletest::DefaultTableApp app;
    IMPSetZYQHome(app.dir.path().c_str());
    TYRNInitialDisplay::Initialize();
    TKVAppInstallMapModel();
    TYRNProject* project = styletabletest::gCurrent;
    project->SetName("@unnamedproject:<unnamed project>");
    auto* map = new TYRNMap(project, "Sheet");
    TYRNMapArea* area = map->FindAreaByIndex(map->NewArea(-1, -1));
    const std::string sourcePath = app.dir.file("towns.zyq");
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, sourcePath.c_str(), 8, 8, 1, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    GDBLayer_t* created = GDBCreateLayer(fp, "Towns", "D", "");
    const int segment = GDBLayer2Segment(created);
    GDBSetLayerType(created, 5);
    GDBAddField(created, "Name", GDB_FIELD_STRING, nullptr);
    // Each town has x equal to y, so the first label is expected at 10 plus the offset on both
    // axes.
    for (double x : {10.0, 20.0, 30.0}) {
      const GDBVertex at{x, x, 0};
      GDBSetVertices(created, GDBCreateShape(created, -1), 1, &at);
    }
    // Closed before the file manager opens the same path; from here on the segment number, not the
    // created handle, identifies the layer.
    GDBClose(fp);
    FMFileManager* files = project->GetFileManager();
    auto* source = new TYRNMapVectorLayer(files->OpenFile(sourcePath.c_str(), "r+"), segment, nullptr, 0);
    map->AddLayer(source, area, 0, 0, 1);
    GDBLayer_t* sourceGDB = source->GetGDBLayer();
    ASSERT_NE(sourceGDB, nullptr);

    TYRNLabelManager* manager = TYRNMap::GetLabelManager(map);
    manager->SetOwnerLayer(source);
    manager->SetLabelAttribute("Name");
    ASSERT_EQ(manager->CreateParameterObjects(), 1);
    // Labels 2 mm to the right on paper: the map distance of 2 mm at the
    // area's scale.
    manager->GetParameters(0)->SetOffsetX(2.0);
    // Subtracting two converted paper points cancels the area's origin and leaves the pure map
    // distance.
    double x0 = 0, y0 = 0, x2 = 0, y2 = 0;
    area->PaperToLayerGeoref(0, 0, source, &x0, &y0);
    area->PaperToLayerGeoref(2, 0, source, &x2, &y2);
    manager->SetMode(1);
    ASSERT_EQ(manager->Generate(0), 1);
    TYRNMapVectorLayer* labels = manager->GetLabelMapLayer();
    ASSERT_NE(labels, nullptr);
    const std::string temporary = app.dir.file("_label.zyq");
    EXPECT_EQ(Entry(sourceGDB, "LABEL_FILENAME"), temporary);
    EXPECT_TRUE(DKCheck(temporary.c_str()));
    GDBLayer_t* labelGDB = labels->GetGDBLayer();
    ASSERT_NE(labelGDB, nullptr);
    EXPECT_EQ(GDBGetNumShapes(labelGDB), 3);
    int n = 0;
    const GDBVertex* first = GDBGetVerticesRef(labelGDB, GDBGetFirst(labelGDB), &n);
    ASSERT_EQ(n, 1);
    // With a zero distance the two checks below would pass for labels that had not been shifted at
    // all.
    EXPECT_NE(x2, x0);
    EXPECT_NEAR(first[0].x, 10 + (x2 - x0), 1e-9);
    EXPECT_NEAR(first[0].y, 10 + (y2 - y0), 1e-9);

    auto* visibility = dynamic_cast<TYRNLabelObserver*>(labels->GetNamedChild("TYRNLabelObsOnVisibChange"));
    ASSERT_NE(visibility, nullptr);
    EXPECT_EQ(visibility->GetLabelSourceLayer(), source);
    EXPECT_STREQ(visibility->GetLabelAttribute(), "Name");
    // Switched on first, so that finding it off later shows that the source's change reached it.
    labels->SetDisplayable(1);
    source->SetDisplayable(0);
    source->SendEvent(new LYRVisibleChangedEvent(source));
    // Ends as soon as a dispatch returns zero; the limit of 50 keeps events that queue further
    // ones from hanging the test.
    for (int i = 0; i < 50 && gpoDispatcher->Dispatch(EvLow); ++i) {
    }
    EXPECT_FALSE(labels->IsDisplayable());

    // The name is set before the event, since the entry written on saving is built from it.
    project->SetName(app.dir.file("city.prj").c_str());
    project->SendEvent(new JPreSerializeEvent(project));
    const std::string named = app.dir.file("city_label.zyq");
    EXPECT_EQ(Entry(sourceGDB, "LABEL_FILENAME"), named);
    map->DestroyNow();
    EXPECT_TRUE(DKCheck(named.c_str()));
    EXPECT_FALSE(DKCheck(temporary.c_str()));
  });
}

}  // namespace labelobserver_test
