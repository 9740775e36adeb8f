#include "cv/styles/labelfiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/vocabulary.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/initialdisplay.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "defaulttablefixture.h"
#include "testsupport.h"

namespace labelfiles_test {

// The label file of a source layer: named after the source while the
// project has none, moved to the project's name once it has one, an
// existing file opened and never counted as made here, and removed label
// layers deleted at the save.
TEST(TYRNProjectLabelFiles, TheFileFollowsTheProjectAndLosesRemovedLayers) {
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
    GDBClose(fp);
    FMFileManager* files = project->GetFileManager();
    auto* source = new TYRNMapVectorLayer(files->OpenFile(sourcePath.c_str(), "r+"), segment, nullptr, 0);
    map->AddLayer(source, area, 0, 0, 1);
    TYRNLabelManager* manager = TYRNMap::GetLabelManager(map);
    manager->SetOwnerLayer(source);

    auto* labels = dynamic_cast<TYRNProjectLabelFiles*>(TYRNMakeLabelFileManager(manager));
    ASSERT_NE(labels, nullptr);
    const std::string temporary = app.dir.file("_label.zyq");
    EXPECT_EQ(std::string(labels->GetLabelFileName()), temporary);
    EXPECT_TRUE(DKCheck(temporary.c_str()));
    EXPECT_TRUE(labels->IsCreated());
    EXPECT_TRUE(labels->HasTemporaryName());
    EXPECT_TRUE(labels->HasNoLabelLayers());
    EXPECT_FALSE(files->FindById(labels->GetLabelFileId())->IsSerializable());

    // Two label layers, both removed: they leave the file at the save.
    FILE* handle = labels->GetLabelFile();
    for (const char* name : {"Label_1", "Label_2"})
      labels->RecordRemovedSegment(GDBLayer2Segment(GDBCreateLayer(handle, name, "Label Layer", "")));
    labels->UpdateEntrySerializable();
    EXPECT_TRUE(files->FindById(labels->GetLabelFileId())->IsSerializable());
    EXPECT_FALSE(labels->HasNoLabelLayers());
    labels->DeletePendingLayers();
    EXPECT_TRUE(labels->HasNoLabelLayers());
    EXPECT_FALSE(files->FindById(labels->GetLabelFileId())->IsSerializable());

    // A second keeper of the same name finds the file: not made by it.
    auto* again = new TYRNProjectLabelFiles(manager, "Again");
    EXPECT_EQ(std::string(again->GetLabelFileName()), temporary);
    EXPECT_FALSE(again->IsCreated());

    // Named city.prj, the project moves the file to city_label.zyq.
    project->SetName(app.dir.file("city.prj").c_str());
    EXPECT_EQ(labels->GetProjectLabelFileName(), app.dir.file("city_label.zyq"));
    labels->OnProjectNamed();
    EXPECT_TRUE(DKCheck(app.dir.file("city_label.zyq").c_str()));
    EXPECT_FALSE(DKCheck(temporary.c_str()));
    map->DestroyNow();
  });
}

// The two walks of shape ids: a list of three gives them in order, then -1.
TEST(TYRNShapeIdSource, AListOfThreeGivesThemThenNone) {
  const int ids[] = {7, 3, 9};
  TYRNListShapeIds list;
  EXPECT_EQ(list.First(), -1);
  std::vector<int> walked{list.First(ids, 3)};
  for (int i = 0; i < 3; ++i) walked.push_back(list.Next());
  EXPECT_EQ(walked, (std::vector<int>{7, 3, 9, -1}));
  EXPECT_EQ(list.Current(), 9);
  EXPECT_EQ(list.First(), 7);

  TYRNAllShapeIds all;
  EXPECT_EQ(all.First(), -1);
  EXPECT_EQ(all.Next(), -1);
}

}  // namespace labelfiles_test
