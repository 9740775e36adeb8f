/*
 * Checks what can be read back about layers in a raster file, and about applications and packages
 * in a library definition file. Each file is written to a temporary directory first, then loaded
 * and queried. Layer queries take a type number and hand back an array that the test must delete.
 * A layer can also be rebuilt from its key alone, which is how a selection can travel as text.
 */
#include "model/m_fileinfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "model/m_appinfo.h"
#include "model/m_packinfo.h"
#include "model/m_staticmodule.h"
#include "testsupport.h"

namespace m_fileinfo_test {

namespace {

int Count(const MFileInfo& info, int type) { return info.CountLayerInfos(type); }

}  // namespace

TEST(FileInfo, ListsChannelsGeoreferencingAndRefinedVectorLayers) {
  IDBRegister();
  TempDir dir;
  const std::string path = dir.file("three.zyq");
  FILE* fp = GDBCreate(3, path.c_str(), 8, 6, 3, 1, "BAND");
  int arcs = GDBSegCreate(fp, "Arcs", "river", 116);
  // This entry refines the segment's type: 262260 is 4 * 65536 + 116, so the low 16 bits still
  // hold the plain segment type. It has to be in the file before Load reads it.
  GDBSetMetaDataEntry(fp, 116, arcs, "LAYER_TYPE", "TOPO_ARCS");
  GDBClose(fp);
  MFileInfo info(path.c_str());
  ASSERT_TRUE(info.Load());
  std::unique_ptr<XOMArray> channels(info.GetLayerInfos(2));
  ASSERT_EQ(channels->GetCount(), 3);
  auto* first = static_cast<MLayerInfo*>((*channels)[0]);
  EXPECT_EQ(std::string(first->GetListing()).substr(0, 19), "  1 [8u]:         :");
  std::unique_ptr<XOMArray> geo(info.GetLayerInfos(150));
  ASSERT_EQ(geo->GetCount(), 1);
  EXPECT_EQ(static_cast<MLayerInfo*>((*geo)[0])->GetLayerNumber(), 1);
  EXPECT_EQ(Count(info, 262260), 1);
  EXPECT_EQ(Count(info, 116), 1) << "through the low 16 bits";
  std::unique_ptr<XOMArray> all(info.GetLayerInfos(1));
  // Type 1 matches all layers here: three channels, one georeferencing layer and one arc layer
  // make five.
  EXPECT_EQ(all->GetCount(), 5);
  MLayerInfo* line = nullptr;
  for (int i = 0; i < all->GetCount(); ++i)
    if (static_cast<MLayerInfo*>((*all)[i])->GetLayerType() == 262260) line = static_cast<MLayerInfo*>((*all)[i]);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->GetLayerNumber(), arcs);
}

TEST(FileInfo, KeysReadBackAsTheyWereBuilt) {
  MLayerInfo built(2, 3, "16u", "", "near infrared");
  MLayerInfo parsed(built.GetKey(), nullptr);
  EXPECT_STREQ(parsed.GetKey(), built.GetKey());
  EXPECT_EQ(parsed.GetLayerType(), 2);
  EXPECT_EQ(parsed.GetLayerNumber(), 3);
  EXPECT_STREQ(parsed.GetDescription(), "near infrared");
  // The part before the caret is a code, not the type itself: 1 gives type 2, 7 gives 116 and GEO
  // gives 150. The part after it is the layer number.
  struct Case {
    const char* key;
    int type, number;
  } cases[] = {{"1^4", 2, 4}, {"7^2", 116, 2}, {"GEO^1", 150, 1}};
  for (const Case& c : cases) {
    MLayerInfo info(c.key, "^");
    EXPECT_EQ(info.GetLayerType(), c.type) << c.key;
    EXPECT_EQ(info.GetLayerNumber(), c.number) << c.key;
  }
}

TEST(FileInfo, TheLibraryKeepsItsApplicationsAndPackagesInFileOrder) {
  TempDir dir;
  WriteFile(dir.file("lib.def"),
            "(Root SubTree\n(MSAppDef SubTree\n(AppName String \"Viewer\")\n(Appinfo SubTree\n(AppId Char \"v\")\n"
            "(HelpFile String \"viewer.htm\")\n)\n(Other String \"x\")\n)\n(MSPackageDef SubTree\n(PackageName String "
            "\"Ortho\")\n(Packinfo SubTree\n(PackageId Char \"o\")\n(HelpFile String \"ortho.htm\")\n)\n)\n"
            "(MSAppDef SubTree\n(AppName String \"Modeler\")\n)\n)\n");
  // The definitions land in lists shared by the whole process, so the exact sizes below hold only
  // where nothing else was read.
  IN_FRESH_PROCESS([&] {
    MStaticModule::ReadModuleDefinitions(dir.file("lib.def").c_str());
    const std::vector<MApplicationInfo>& apps = MGetApplicationInfos();
    ASSERT_EQ(apps.size(), 2u);
    EXPECT_EQ(apps[0].name, "Viewer");
    EXPECT_EQ(apps[0].id, 'v');
    EXPECT_EQ(apps[0].helpFile, "viewer.htm");
    // An application without an Appinfo block is still listed.
    EXPECT_EQ(apps[1].name, "Modeler");
    ASSERT_EQ(MGetPackageInfos().size(), 1u);
    EXPECT_EQ(MGetPackageInfos()[0].id, 'o');
    EXPECT_EQ(MStaticModule::GetStaticModuleList()->GetCount(), 0) << "no definitions";
  });
}

}  // namespace m_fileinfo_test
