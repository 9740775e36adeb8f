#include "model/m_port.h"

#include <gtest/gtest.h>
#include <libgen.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/geomodel/reproject.h"
#include "base/low/environment.h"
#include "base/low/fptable.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnfile.h"
#include "model/m_event.h"
#include "model/m_module.h"
#include "model/m_staticport.h"
#include "modeltest.h"
#include "testsupport.h"

namespace m_port_test {

namespace {

using modeltest::MakeDefinition;

std::string Port(const char* name, const char* keys) {
  return std::string("(MStaticPort SubTree\n(Name String \"") + name + "\")\n" + keys + ")\n";
}

const char* kRaster = "(Type String \"Raster\")\n";

struct Ported {
  std::unique_ptr<modeltest::StandInKind> definition;
  std::unique_ptr<MModule> module;
  Ported()
      : definition(MakeDefinition(
            "(Name String \"Ported\")\n(InputPorts SubTree\n" + Port("Image", kRaster) +
            Port("Stack", "(Type String \"Raster\")\n(LayerMax Integer 10)\n") +
            Port("Table", "(Type String \"LUT\")\n") +
            Port("Other", "(Type String \"Raster\")\n(MasterPort String \"Image\")\n(LayerMax Integer 4)\n") +
            Port("Lines", "(Type String \"Vector\")\n(MasterPort String \"Image\")\n") + ")\n" +
            "(OutputPorts SubTree\n" +
            Port("Few",
                 "(Type String \"Raster\")\n(MasterPort String \"Stack\")\n(LayerMin Integer 1)\n"
                 "(LayerMax Integer 3)\n") +
            Port("Many",
                 "(Type String \"Raster\")\n(MasterPort String \"Stack\")\n(LayerMin Integer 8)\n"
                 "(LayerMax Integer 10)\n") +
            ")\n")),
        module((IDBRegister(), new MModule(0, definition.get(), nullptr))) {}
  MPort* operator[](const char* name) const { return module->GetNamedPort(name); }
};

FILE* Raster(const std::string& path, int channels, const char* geosys, double ulx, double uly, double px, double py) {
  FILE* fp = GDBCreate(3, path.c_str(), 8, 8, channels, 1, "BAND");
  EXPECT_NE(fp, nullptr) << path;
  if (fp && geosys) {
    ProjInfo_t p{};
    Geosys2ProjInfo(&p, geosys, ulx, uly, px, py);
    GDBProjectionIO(fp, 1, &p);
  }
  return fp;
}

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

std::vector<uint8_t> Pixels(FILE* fp, int channel) {
  std::vector<uint8_t> v(64);
  GDBByteChanIO(fp, 0, 0, 0, 8, 8, v.data(), 8, 8, 1, &channel);
  return v;
}

int gValueEvents = 0;

}  // namespace

TEST(Port, SetLayerRefusesWhatThePortCannotHold) {
  TempDir dir;
  Ported ported;
  FILE* three = Raster(dir.file("three.pix"), 3, nullptr, 0, 0, 1, 1);
  FILE* none = Raster(dir.file("none.pix"), 0, nullptr, 0, 0, 1, 1);
  MPort* image = ported["Image"];
  EXPECT_EQ(image->SetLayer(three, 1, kMPortRaster, 1, kMExternalLayers), 0);
  EXPECT_EQ(image->SetLayer(three, 1, kMPortRaster, -1, kMExternalLayers), 0);
  EXPECT_EQ(image->SetLayer(three, 5, kMPortRaster, 0, kMExternalLayers), 0);
  EXPECT_EQ(image->SetLayer(three, 1, kMPortBitmap, 0, kMExternalLayers), 0);
  EXPECT_EQ(image->SetLayer(none, 5, kMPortRaster, 0, kMExternalLayers), 1);
  EXPECT_EQ(image->GetLayerNumber(0, kMExternalLayers), 5);
  // Out of range reads answer nothing instead of reaching past the list.
  EXPECT_EQ(image->GetLayerFile(1, kMExternalLayers), nullptr);
  EXPECT_EQ(image->GetLayerType(7, kMExternalLayers), -1);

  int before = fpGetRefCount(three);
  ASSERT_EQ(image->SetLayer(three, 2, kMPortRaster, 0, kMExternalLayers), 1);
  EXPECT_EQ(fpGetRefCount(three), before + 1);
  gValueEvents = 0;
  image->AddCallback(
      MValueChangedEvent::Code, [](XOMEvent*) { ++gValueEvents; }, EvImmediate, nullptr, nullptr);
  EXPECT_EQ(image->SetLayer(three, 2, kMPortRaster, 0, kMExternalLayers), 1);
  EXPECT_EQ(gValueEvents, 0);
  EXPECT_EQ(fpGetRefCount(three), before + 1);

  MPort* table = ported["Table"];
  EXPECT_EQ(table->SetLayer(none, 3, kMPortLUTBreak, 0, kMExternalLayers), 1);
  EXPECT_EQ(table->GetType(), kMPortLUTBreak);
  EXPECT_EQ(table->SetLayer(none, 3, kMPortRaster, 0, kMExternalLayers), 0);

  image->ClearLayers(kMExternalLayers);
  table->ClearLayers(kMExternalLayers);
  EXPECT_EQ(fpGetRefCount(three), before);

  // A file closed elsewhere leaves empty slots; the count stays.
  FILE* gone = Raster(dir.file("gone.pix"), 2, nullptr, 0, 0, 1, 1);
  MPort* stack = ported["Stack"];
  ASSERT_EQ(stack->SetLayer(gone, 1, kMPortRaster, 0, kMExternalLayers), 1);
  ASSERT_EQ(stack->SetLayer(three, 1, kMPortRaster, 1, kMExternalLayers), 1);
  ASSERT_EQ(stack->SetLayer(gone, 2, kMPortRaster, 2, kMExternalLayers), 1);
  TYRNFile* object = fp2TYRNFile(gone);
  object->SendEvent(new WObjectDestroyEvent(object));
  EXPECT_EQ(stack->GetLayerCount(kMExternalLayers), 3);
  EXPECT_EQ(stack->GetLayerFile(0, kMExternalLayers), nullptr);
  EXPECT_EQ(stack->GetLayerType(2, kMExternalLayers), -1);
  EXPECT_EQ(stack->GetLayerFile(1, kMExternalLayers), three);
  stack->ClearLayers(kMExternalLayers);
  while (fpGetRefCount(gone) > 1) fpDereference(gone);
  GDBClose(gone);
  GDBClose(three);
  GDBClose(none);
}

TEST(Port, LayersMadeAfterTheMasterKeepWithinTheLimits) {
  TempDir dir;
  Ported ported;
  FILE* five = Raster(dir.file("five.pix"), 5, nullptr, 0, 0, 1, 1);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(ported["Stack"]->SetLayer(five, i + 1, kMPortRaster, i, kMExternalLayers), 1);
  GDBClose(five);
  struct Case {
    const char* port;
    int count;
    int made;
  } cases[] = {{"Few", 0, 3}, {"Many", 0, 8}, {"Few", 2, 2}};
  for (const Case& c : cases) {
    MPort* port = ported[c.port];
    ASSERT_EQ(port->SetupLayersBasedOnMaster(1, 0, nullptr, c.count), 1) << c.port;
    EXPECT_EQ(port->GetLayerCount(kMDefaultLayers), c.made) << c.port;
    FILE* made = port->GetLayerFile(0, kMDefaultLayers);
    std::string name = fp2filename(made);
    EXPECT_TRUE(Exists(name));
    EXPECT_STREQ(GDBFetchMetaDataEntry(made, 1, 0, "_MPIPE_TEMPORARY_FILE"), "TRUE");
    port->ClearLayers(kMDefaultLayers);
    EXPECT_FALSE(Exists(name)) << name;
  }
  ported["Stack"]->ClearLayers(kMExternalLayers);
  EXPECT_EQ(ported["Few"]->SetupLayersBasedOnMaster(1, 0, nullptr, 0), 0);
}

TEST(Port, TemporaryFilesLiveInTheHomeFolderUntilTheirLastHolderLetsGo) {
  Ported ported;
  MPort* stack = ported["Stack"];
  ASSERT_EQ(stack->SetupRasterLayers(2, 8, 8, 1, nullptr), 1);
  FILE* made = stack->GetLayerFile(0, kMDefaultLayers);
  std::string name = fp2filename(made);
  std::string folder = name.substr(0, name.rfind('/'));
  std::string home = IMPGetUserHome();
  while (!home.empty() && home.back() == '/') home.pop_back();
  EXPECT_EQ(folder, home);
  EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
  struct stat info;
  ASSERT_EQ(stat(name.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0077, 0u);
  EXPECT_STREQ(GDBFetchMetaDataEntry(made, 1, 0, "_MPIPE_TEMPORARY_FILE"), "TRUE");
  std::string aux = name.substr(0, name.size() - 3) + "aux";
  WriteFile(aux, "side");
  // Another holder keeps the file.
  ASSERT_EQ(ported["Image"]->SetLayer(made, 2, kMPortRaster, 0, kMExternalLayers), 1);
  stack->ClearLayers(kMDefaultLayers);
  EXPECT_TRUE(Exists(name));
  ported["Image"]->ClearLayers(kMExternalLayers);
  EXPECT_FALSE(Exists(name));
  EXPECT_FALSE(Exists(aux));

  // A user's file that carries the mark, say from an export, is closed
  // but never deleted.
  TempDir dir;
  FILE* user = Raster(dir.file("kept.pix"), 1, nullptr, 0, 0, 1, 1);
  MMarkTemporaryFile(user);
  ASSERT_EQ(stack->SetLayer(user, 1, kMPortRaster, 0, kMDefaultLayers), 1);
  GDBClose(user);
  stack->ClearLayers(kMDefaultLayers);
  EXPECT_TRUE(Exists(dir.file("kept.pix")));
}

TEST(Port, InternalLayersFitTheMasterRegion) {
  TempDir dir;
  Ported ported;
  MPort* other = ported["Other"];
  FILE* utm = Raster(dir.file("utm.pix"), 1, "UTM 11 E000", 400000, 5000000, 1000, -1000);
  std::vector<uint8_t> pattern(64);
  for (int i = 0; i < 64; ++i) pattern[i] = static_cast<uint8_t>(i * 3 + 1);
  int one = 1;
  GDBByteChanIO(utm, 1, 0, 0, 8, 8, pattern.data(), 8, 8, 1, &one);
  ASSERT_EQ(other->SetLayer(utm, 1, kMPortRaster, 0, kMExternalLayers), 1);
  // Without master layers the external layers serve as they are.
  ASSERT_EQ(other->SetInternalLayers(), 1);
  EXPECT_EQ(other->GetLayerFile(0, kMInternalLayers), utm);

  // A master of the same region: still the external layers.
  FILE* same = Raster(dir.file("same.pix"), 1, "UTM 11 E000", 400000, 5000000, 1000, -1000);
  ASSERT_EQ(ported["Image"]->SetLayer(same, 1, kMPortRaster, 0, kMExternalLayers), 1);
  ASSERT_EQ(other->SetInternalLayers(), 1);
  EXPECT_EQ(other->GetLayerFile(0, kMInternalLayers), utm);
  ported["Image"]->ClearLayers(kMExternalLayers);

  // A master in geographic coordinates: reprojected into a temporary file
  // that holds what the warper gives when run on its own.
  const double ulx = -118.3, uly = 45.14, step = 0.012;
  FILE* geo = Raster(dir.file("geo.pix"), 1, "LONG/LAT E000", ulx, uly, step, -step);
  FILE* direct = Raster(dir.file("direct.pix"), 1, "LONG/LAT E000", ulx, uly, step, -step);
  ASSERT_EQ(ported["Image"]->SetLayer(geo, 1, kMPortRaster, 0, kMExternalLayers), 1);
  ASSERT_EQ(other->SetInternalLayers(), 1);
  FILE* internal = other->GetLayerFile(0, kMInternalLayers);
  ASSERT_NE(internal, utm);
  EXPECT_TRUE(MIsOwnTemporaryFile(fp2filename(internal)));
  WarpOptions options;
  InitWarpOptions(&options);
  int32_t channel = 1;
  options.inputFile = utm;
  options.outputFile = direct;
  options.channelCount = 1;
  options.inputChannels = &channel;
  options.outputChannels = &channel;
  options.resampling = ported.module->GetResampleMode();
  ASSERT_EQ(ReprojectImage(&options), 1);
  std::vector<uint8_t> expected = Pixels(direct, 1);
  EXPECT_EQ(Pixels(internal, other->GetLayerNumber(0, kMInternalLayers)), expected);
  int nonZero = 0;
  for (uint8_t v : expected) nonZero += v != 0;
  EXPECT_GT(nonZero, 0);
  std::string temporary = fp2filename(internal);
  other->ClearLayers(kMInternalLayers);
  EXPECT_FALSE(Exists(temporary));

  // A sub- and supersetting step that manages takes the place of the
  // reprojection.
  static int mosaics;
  mosaics = 0;
  MSetMosaicImage([](WarpOptions*) { return ++mosaics; });
  ASSERT_EQ(other->SetInternalLayers(), 1);
  MSetMosaicImage(nullptr);
  EXPECT_EQ(mosaics, 1);
  internal = other->GetLayerFile(0, kMInternalLayers);
  EXPECT_EQ(Pixels(internal, other->GetLayerNumber(0, kMInternalLayers)), std::vector<uint8_t>(64, 0));
  other->ClearLayers(kMInternalLayers);

  // A vector port in another system cannot be brought over: the module
  // fails with the reason.
  MPort* lines = ported["Lines"];
  ASSERT_EQ(lines->SetLayer(utm, 1, kMPortVector, 0, kMExternalLayers), 1);
  EXPECT_EQ(lines->SetInternalLayers(), 0);
  EXPECT_TRUE(ported.module->IsFailed());
  EXPECT_NE(std::string(ported.module->GetLog())
                .find("Projection and/or resolution of input port\nLines on module "
                      "Ported does not match the\nrequired region"),
            std::string::npos)
      << ported.module->GetLog();

  lines->ClearLayers(kMExternalLayers);
  other->ClearLayers(kMExternalLayers);
  ported["Image"]->ClearLayers(kMExternalLayers);
  for (FILE* fp : {utm, same, geo, direct}) GDBClose(fp);
}

}  // namespace m_port_test
