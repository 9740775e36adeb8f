/*
 * Checks how ports hold layers of files, make new ones and fit inputs to a master port. The tests
 * create small files, set them as external layers, let the port derive internal or default layers,
 * and compare pixels, bits, georeferencing and the files on disk. Holding a layer holds a
 * reference to its file, so ports are cleared before the test closes its files, and a temporary
 * file vanishes with its last holder. One definition with several master and dependent ports
 * serves all the tests. Failures to fit an input show up in the module's state and log.
 */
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
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/geomodel/reproject.h"
#include "base/low/environment.h"
#include "base/low/fptable.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "model/m_event.h"
#include "model/m_module.h"
#include "model/m_staticport.h"
#include "modeltest.h"
#include "testsupport.h"

namespace m_port_test {

namespace {

using modeltest::MakeDefinition;

// The keys are put in as they are, so they must end with a newline of their own before the closing
// bracket.
std::string Port(const char* name, const char* keys) {
  return std::string("(MStaticPort SubTree\n(Name String \"") + name + "\")\n" + keys + ")\n";
}

const char* kRaster = "(Type String \"Raster\")\n";

struct Ported {
  // Made before the module and destroyed after it, as the module is built from its raw pointer.
  std::unique_ptr<modeltest::StandInKind> definition;
  std::unique_ptr<MModule> module;
  // Image is master of Other, Lines, Mask and Masks, Stack of Few and Many, and Lines of Draped,
  // Shapes and Arcs; Table and Made have none. The comma expression registers the file formats
  // before the module is made, and its extra brackets keep it a single argument.
  Ported()
      : definition(MakeDefinition(
            "(Name String \"Ported\")\n(InputPorts SubTree\n" + Port("Image", kRaster) +
            Port("Stack", "(Type String \"Raster\")\n(LayerMax Integer 10)\n") +
            Port("Table", "(Type String \"LUT\")\n") +
            Port("Other", "(Type String \"Raster\")\n(MasterPort String \"Image\")\n(LayerMax Integer 4)\n") +
            Port("Lines", "(Type String \"Vector\")\n(MasterPort String \"Image\")\n") +
            Port("Mask", "(Type String \"Bitmap\")\n(MasterPort String \"Image\")\n(LayerMax Integer 2)\n") +
            Port("Draped", "(Type String \"Raster\")\n(MasterPort String \"Lines\")\n") + ")\n" +
            "(OutputPorts SubTree\n" +
            Port("Few",
                 "(Type String \"Raster\")\n(MasterPort String \"Stack\")\n(LayerMin Integer 1)\n"
                 "(LayerMax Integer 3)\n") +
            Port("Many",
                 "(Type String \"Raster\")\n(MasterPort String \"Stack\")\n(LayerMin Integer 8)\n"
                 "(LayerMax Integer 10)\n") +
            Port("Masks", "(Type String \"Bitmap\")\n(MasterPort String \"Image\")\n(LayerMax Integer 2)\n") +
            Port("Shapes", "(Type String \"Vector\")\n(MasterPort String \"Lines\")\n(LayerMax Integer 4)\n") +
            Port("Arcs", "(Type String \"Line\")\n(MasterPort String \"Lines\")\n") +
            Port("Made", "(Type String \"Any\")\n(LayerMax Integer 4)\n") + ")\n")),
        module((IDBRegister(), new MModule(0, definition.get(), nullptr))) {}
  MPort* operator[](const char* name) const { return module->GetNamedPort(name); }
};

// Makes a file of 8 x 8 pixels with the given number of channels, which the caller closes. Without
// a system the file stays without georeferencing, and the numbers after it are not used.
FILE* Raster(const std::string& path, int channels, const char* geosys, double ulx, double uly, double px, double py) {
  FILE* fp = GDBCreate(3, path.c_str(), 8, 8, channels, 1, "BAND");
  // Recorded without stopping, because gtest's ASSERT macros need a function that returns nothing;
  // the caller gets the null pointer.
  EXPECT_NE(fp, nullptr) << path;
  if (fp && geosys) {
    ProjInfo_t p{};
    Geosys2ProjInfo(&p, geosys, ulx, uly, px, py);
    GDBProjectionIO(fp, 1, &p);
  }
  return fp;
}

// A vector layer with one line from (x0, y0) to (x1, y1) in the system.
int VectorLayer(FILE* fp, const char* geosys, double x0, double y0, double x1, double y1) {
  GDBLayer_t* layer = GDBCreateLayer(fp, "roads", "", "");
  EXPECT_NE(layer, nullptr);
  if (!layer) return -1;
  ProjInfo_t p{};
  // The layer's coordinates stand in the line itself, so origin 0 and pixel size 1 are enough
  // here: what counts is the system.
  Geosys2ProjInfo(&p, geosys, 0, 0, 1, 1);
  GDBSetProjectionInfo(layer, &p);
  int id = GDBCreateShape(layer, -1);
  GDBVertex line[2] = {{x0, y0, 0}, {x1, y1, 0}};
  GDBSetVertices(layer, id, 2, line);
  return layer->nSegment;
}

// The bits of a bitmap segment, one byte per pixel.
std::vector<int> Bits(FILE* fp, int segment) {
  // The pixels follow each other without a gap between rows, and the size is rounded up to whole
  // bytes. In a 4 x 4 bitmap, pixel 9 is in byte 1 at shift 7 - 1 = 6, since the highest bit comes
  // first.
  int w = GDBChanXSize(fp), h = GDBChanYSize(fp);
  std::vector<uint8_t> packed((w * h + 7) / 8);
  GDBBitmapIO(fp, 0, segment, 0, 0, w, h, packed.data(), w, h);
  std::vector<int> bits(w * h);
  for (int i = 0; i < w * h; ++i) bits[i] = (packed[i / 8] >> (7 - i % 8)) & 1;
  return bits;
}

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// Fits files of 8 x 8 pixels alone: buffer and window have that size fixed.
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
  // The position must be one the port has: neither 1 nor -1 is accepted on the empty Image port.
  EXPECT_EQ(image->SetLayer(three, 1, kMPortRaster, 1, kMExternalLayers), 0);
  EXPECT_EQ(image->SetLayer(three, 1, kMPortRaster, -1, kMExternalLayers), 0);
  // The channel number is held against the file: 5 is too high for three channels, while the file
  // without channels takes it below. A bitmap is refused by type, whatever its number.
  EXPECT_EQ(image->SetLayer(three, 5, kMPortRaster, 0, kMExternalLayers), 0);
  EXPECT_EQ(image->SetLayer(three, 1, kMPortBitmap, 0, kMExternalLayers), 0);
  EXPECT_EQ(image->SetLayer(none, 5, kMPortRaster, 0, kMExternalLayers), 1);
  EXPECT_EQ(image->GetLayerNumber(0, kMExternalLayers), 5);
  // Out of range reads answer nothing instead of reaching past the list.
  EXPECT_EQ(image->GetLayerFile(1, kMExternalLayers), nullptr);
  EXPECT_EQ(image->GetLayerType(7, kMExternalLayers), -1);

  // Taken before the port holds this file, so the counts below show the port's share alone.
  int before = fpGetRefCount(three);
  ASSERT_EQ(image->SetLayer(three, 2, kMPortRaster, 0, kMExternalLayers), 1);
  EXPECT_EQ(fpGetRefCount(three), before + 1);
  gValueEvents = 0;
  image->AddCallback(
      MValueChangedEvent::Code, [](XOMEvent*) { ++gValueEvents; }, EvImmediate, nullptr, nullptr);
  // The same layer set again succeeds but changes nothing: no event, and no second reference that
  // a single clear would leave behind.
  EXPECT_EQ(image->SetLayer(three, 2, kMPortRaster, 0, kMExternalLayers), 1);
  EXPECT_EQ(gValueEvents, 0);
  EXPECT_EQ(fpGetRefCount(three), before + 1);

  MPort* table = ported["Table"];
  // The port is defined as LUT and takes on the type of the layer it was given; a raster is still
  // refused.
  EXPECT_EQ(table->SetLayer(none, 3, kMPortLUTBreak, 0, kMExternalLayers), 1);
  EXPECT_EQ(table->GetType(), kMPortLUTBreak);
  EXPECT_EQ(table->SetLayer(none, 3, kMPortRaster, 0, kMExternalLayers), 0);

  image->ClearLayers(kMExternalLayers);
  table->ClearLayers(kMExternalLayers);
  EXPECT_EQ(fpGetRefCount(three), before);

  // A file closed elsewhere leaves empty slots; the count stays.
  FILE* gone = Raster(dir.file("gone.pix"), 2, nullptr, 0, 0, 1, 1);
  MPort* stack = ported["Stack"];
  // The file to be lost takes positions 0 and 2 around one that stays, so a list that closed its
  // gaps would show the wrong file at position 1.
  ASSERT_EQ(stack->SetLayer(gone, 1, kMPortRaster, 0, kMExternalLayers), 1);
  ASSERT_EQ(stack->SetLayer(three, 1, kMPortRaster, 1, kMExternalLayers), 1);
  ASSERT_EQ(stack->SetLayer(gone, 2, kMPortRaster, 2, kMExternalLayers), 1);
  // Announces the end of the file to its holders without closing it, as if another part of the
  // program had done so.
  TYRNFile* object = fp2TYRNFile(gone);
  object->SendEvent(new WObjectDestroyEvent(object));
  EXPECT_EQ(stack->GetLayerCount(kMExternalLayers), 3);
  EXPECT_EQ(stack->GetLayerFile(0, kMExternalLayers), nullptr);
  EXPECT_EQ(stack->GetLayerType(2, kMExternalLayers), -1);
  EXPECT_EQ(stack->GetLayerFile(1, kMExternalLayers), three);
  stack->ClearLayers(kMExternalLayers);
  while (fpGetRefCount(gone) > 1) fpDereference(gone);
  // The loop above has taken references the port may have left down to one, so that this call is
  // the last to let go.
  GDBClose(gone);
  GDBClose(three);
  GDBClose(none);
}

TEST(Port, LayersMadeAfterTheMasterKeepWithinTheLimits) {
  TempDir dir;
  Ported ported;
  FILE* five = Raster(dir.file("five.pix"), 5, nullptr, 0, 0, 1, 1);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(ported["Stack"]->SetLayer(five, i + 1, kMPortRaster, i, kMExternalLayers), 1);
  // The test gives up its own reference while Stack still holds five layers of the file, so the
  // file stays open for the setups below.
  GDBClose(five);
  // A count of 0 asks for as many layers as the master has, here 5, kept within the port's limits:
  // Few allows at most 3, Many needs at least 8. The explicit 2 lies between 1 and 3 and stands.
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
    // The name is copied now, because clearing the layers closes the file, and the test still has
    // to look for it on disk.
    std::string name = fp2filename(made);
    EXPECT_TRUE(Exists(name));
    EXPECT_STREQ(GDBFetchMetaDataEntry(made, 1, 0, "_MPIPE_TEMPORARY_FILE"), "TRUE");
    port->ClearLayers(kMDefaultLayers);
    EXPECT_FALSE(Exists(name)) << name;
  }
  // With an empty master there is nothing to take size or count from, so the setup fails.
  ported["Stack"]->ClearLayers(kMExternalLayers);
  EXPECT_EQ(ported["Few"]->SetupLayersBasedOnMaster(1, 0, nullptr, 0), 0);
}

TEST(Port, TemporaryFilesLiveInTheHomeFolderUntilTheirLastHolderLetsGo) {
  Ported ported;
  MPort* stack = ported["Stack"];
  ASSERT_EQ(stack->SetupRasterLayers(2, 8, 8, 1, nullptr), 1);
  FILE* made = stack->GetLayerFile(0, kMDefaultLayers);
  std::string name = fp2filename(made);
  // Cut before the last slash, so the folder has none at its end; the loop below strips the home
  // folder likewise, or the two texts would differ.
  std::string folder = name.substr(0, name.rfind('/'));
  std::string home = IMPGetUserHome();
  while (!home.empty() && home.back() == '/') home.pop_back();
  EXPECT_EQ(folder, home);
  EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
  struct stat info;
  ASSERT_EQ(stat(name.c_str(), &info), 0);
  // Masks the rights of group and others: the file must be open to its owner alone.
  EXPECT_EQ(info.st_mode & 0077, 0u);
  EXPECT_STREQ(GDBFetchMetaDataEntry(made, 1, 0, "_MPIPE_TEMPORARY_FILE"), "TRUE");
  // Swaps the three letters after the point, so the side file has the same stem. It has to go
  // together with the temporary file.
  std::string aux = name.substr(0, name.size() - 3) + "aux";
  WriteFile(aux, "side");
  // Another holder keeps the file.
  ASSERT_EQ(ported["Image"]->SetLayer(made, 2, kMPortRaster, 0, kMExternalLayers), 1);
  // The maker lets go first, but Image still holds channel 2, so the file must remain until Image
  // is cleared too.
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
  // Leaves the port as last holder, so the clear below is what closes the file. That it survives
  // shows that the mark alone is not enough for deletion.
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
  // Runs from 1 to 63 * 3 + 1 = 190: it fits a byte, no two pixels are alike and none is 0, so a 0
  // in a result cannot come from the image.
  for (int i = 0; i < 64; ++i) pattern[i] = static_cast<uint8_t>(i * 3 + 1);
  int one = 1;
  GDBByteChanIO(utm, 1, 0, 0, 8, 8, pattern.data(), 8, 8, 1, &one);
  GDBWriteHistory(utm, kMPortRaster, 1, "Elevation of the test");
  ASSERT_EQ(other->SetLayer(utm, 1, kMPortRaster, 0, kMExternalLayers), 1);
  // Without master layers the external layers serve as they are.
  ASSERT_EQ(other->SetInternalLayers(), 1);
  EXPECT_EQ(other->GetLayerFile(0, kMInternalLayers), utm);

  // A master of the same region: still the external layers.
  FILE* same = Raster(dir.file("same.pix"), 1, "UTM 11 E000", 400000, 5000000, 1000, -1000);
  // Same system, corner and pixel size as the input. The match goes by the region and not by the
  // file, as this is another file.
  ASSERT_EQ(ported["Image"]->SetLayer(same, 1, kMPortRaster, 0, kMExternalLayers), 1);
  ASSERT_EQ(other->SetInternalLayers(), 1);
  EXPECT_EQ(other->GetLayerFile(0, kMInternalLayers), utm);
  ported["Image"]->ClearLayers(kMExternalLayers);

  // A master in geographic coordinates: reprojected into a temporary file
  // that holds what the warper gives when run on its own.
  const double ulx = -118.3, uly = 45.14, step = 0.012;
  // The region is 8 * 0.012 = 0.096 degrees on a side. It has to overlap the UTM image, which the
  // count of non-zero pixels below confirms.
  FILE* geo = Raster(dir.file("geo.pix"), 1, "LONG/LAT E000", ulx, uly, step, -step);
  // Has the same grid as the master, so a warp run by hand into it can be compared with the port's
  // result pixel by pixel.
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
  // Must be the module's own mode, since another way of resampling could give other pixels.
  options.resampling = ported.module->GetResampleMode();
  ASSERT_EQ(ReprojectImage(&options), 1);
  std::vector<uint8_t> expected = Pixels(direct, 1);
  EXPECT_EQ(Pixels(internal, other->GetLayerNumber(0, kMInternalLayers)), expected);
  // Two empty images would be equal as well, so at least one pixel must have received data.
  int nonZero = 0;
  for (uint8_t v : expected) nonZero += v != 0;
  EXPECT_GT(nonZero, 0);
  // The fitted channel still says where it came from.
  const char* history = GDBReadHistory(internal, kMPortRaster, other->GetLayerNumber(0, kMInternalLayers), 1);
  ASSERT_NE(history, nullptr);
  EXPECT_NE(std::string(history).find("Elevation of the test"), std::string::npos) << history;
  std::string temporary = fp2filename(internal);
  other->ClearLayers(kMInternalLayers);
  EXPECT_FALSE(Exists(temporary));

  // A sub- and supersetting step that manages takes the place of the
  // reprojection.
  static int mosaics;
  // Static so that the lambda, which captures nothing, can reach it; set to 0 here because it
  // keeps its value if the test is run again in the same process.
  mosaics = 0;
  // Returns 1 on its first call, which tells the port that the step has managed, and writes no
  // pixels.
  MSetMosaicImage([](WarpOptions*) { return ++mosaics; });
  ASSERT_EQ(other->SetInternalLayers(), 1);
  // The hook is set for the whole program, so it is taken out at once, before another fitting can
  // run into it.
  MSetMosaicImage(nullptr);
  EXPECT_EQ(mosaics, 1);
  internal = other->GetLayerFile(0, kMInternalLayers);
  EXPECT_EQ(Pixels(internal, other->GetLayerNumber(0, kMInternalLayers)), std::vector<uint8_t>(64, 0));
  other->ClearLayers(kMInternalLayers);

  // A vector port in another system cannot be brought over: the module
  // fails with the reason. Its layer's own system counts, not the file's.
  MPort* lines = ported["Lines"];
  // The layers are placed crosswise: this one is geographic like the master but lies in the UTM
  // file, the next is UTM in the geographic file. Going by the file would turn both results round.
  int inGeo = VectorLayer(utm, "LONG/LAT E000", -118.3, 45.1, -118.2, 45.0);
  ASSERT_EQ(lines->SetLayer(utm, inGeo, kMPortVector, 0, kMExternalLayers), 1);
  ASSERT_EQ(lines->SetInternalLayers(), 1);
  EXPECT_EQ(lines->GetLayerFile(0, kMInternalLayers), utm);
  EXPECT_FALSE(ported.module->IsFailed());
  lines->ClearLayers(kMInternalLayers);
  int inUtm = VectorLayer(geo, "UTM 11 E000", 400000, 5000000, 401000, 4999000);
  // Takes the place of the layer before it at position 0, so the fitting below sees the mismatched
  // one alone.
  ASSERT_EQ(lines->SetLayer(geo, inUtm, kMPortVector, 0, kMExternalLayers), 1);
  EXPECT_EQ(lines->SetInternalLayers(), 0);
  EXPECT_TRUE(ported.module->IsFailed());
  EXPECT_NE(std::string(ported.module->GetLog())
                .find("Projection and/or resolution of input port\nLines on module "
                      "Ported does not match the\nrequired region"),
            std::string::npos)
      << ported.module->GetLog();

  // The ports give back their references before the files are closed below.
  lines->ClearLayers(kMExternalLayers);
  other->ClearLayers(kMExternalLayers);
  ported["Image"]->ClearLayers(kMExternalLayers);
  for (FILE* fp : {utm, same, geo, direct}) GDBClose(fp);
}

TEST(Port, BitmapInputsAreFittedToTheMasterRaster) {
  TempDir dir;
  Ported ported;
  // The master: 8 x 8 metres of 1 m pixels. The mask: the same ground at
  // 2 m, set in its upper-left quarter and at its lower-right pixel.
  FILE* master = Raster(dir.file("master.pix"), 1, "UTM 11 E000", 400000, 5000008, 1, -1);
  ASSERT_EQ(ported["Image"]->SetLayer(master, 1, kMPortRaster, 0, kMExternalLayers), 1);
  // Has no channels, just 4 x 4 pixels of 2 m: 8 m on a side from the same corner, exactly the
  // master's ground.
  FILE* coarse = GDBCreate(3, dir.file("coarse.pix").c_str(), 4, 4, 0, 1, "BAND");
  ASSERT_NE(coarse, nullptr);
  ProjInfo_t p{};
  Geosys2ProjInfo(&p, "UTM 11 E000", 400000, 5000008, 2, -2);
  GDBProjectionIO(coarse, 1, &p);
  int segment = GDBSegCreate(coarse, "Bitmap", "", kMPortBitmap);
  uint8_t packed[2] = {0xCC, 0x01};  // rows 1100 1100 0000 0001
  GDBBitmapIO(coarse, 1, segment, 0, 0, 4, 4, packed, 4, 4);

  MPort* mask = ported["Mask"];
  ASSERT_EQ(mask->SetLayer(coarse, segment, kMPortBitmap, 0, kMExternalLayers), 1);
  ASSERT_EQ(mask->SetInternalLayers(), 1) << ported.module->GetLog();
  FILE* fitted = mask->GetLayerFile(0, kMInternalLayers);
  // Another file than the input: the mask is fitted into a copy, and the input keeps its grid.
  ASSERT_NE(fitted, coarse);
  EXPECT_TRUE(MIsOwnTemporaryFile(fp2filename(fitted)));
  EXPECT_EQ(GDBChanXSize(fitted), 8);
  EXPECT_EQ(GDBChanYSize(fitted), 8);
  EXPECT_EQ(mask->GetLayerType(0, kMInternalLayers), kMPortBitmap);
  // One mask pixel covers 2 x 2 master pixels. Columns 0 and 1 of rows 0 and 1 become 0 to 3 both
  // ways, and the bit at column 3, row 3 becomes 6 and 7.
  std::vector<int> expected(64, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) expected[y * 8 + x] = (y < 4 && x < 4) || (y >= 6 && x >= 6);
  EXPECT_EQ(Bits(fitted, mask->GetLayerNumber(0, kMInternalLayers)), expected);
  std::string temporary = fp2filename(fitted);
  mask->ClearLayers(kMInternalLayers);
  EXPECT_FALSE(Exists(temporary));

  // A bitmap already on the master's grid is used as it is.
  int own = GDBSegCreate(master, "Bitmap", "", kMPortBitmap);
  mask->ClearLayers(kMExternalLayers);
  // The bitmap lies in the master raster's own file, so size and georeferencing agree and no
  // temporary file is made.
  ASSERT_EQ(mask->SetLayer(master, own, kMPortBitmap, 0, kMExternalLayers), 1);
  ASSERT_EQ(mask->SetInternalLayers(), 1);
  EXPECT_EQ(mask->GetLayerFile(0, kMInternalLayers), master);
  mask->ClearLayers(kMInternalLayers);
  mask->ClearLayers(kMExternalLayers);
  ported["Image"]->ClearLayers(kMExternalLayers);
  GDBClose(coarse);
  GDBClose(master);
}

TEST(Port, AVectorMasterAsksOnlyForItsSystem) {
  TempDir dir;
  Ported ported;
  FILE* roads = Raster(dir.file("roads.pix"), 0, "UTM 11 E000", 400000, 5000000, 30, -30);
  // Lines has Image as its own master, which stays empty in this test; Lines just serves as master
  // for Draped.
  int layer = VectorLayer(roads, "UTM 11 E000", 400000, 5000000, 400100, 4999900);
  ASSERT_EQ(ported["Lines"]->SetLayer(roads, layer, kMPortVector, 0, kMExternalLayers), 1);
  // An image in the same system stays as it is, whatever its grid.
  FILE* image = Raster(dir.file("image.pix"), 1, "UTM 11 E000", 399000, 5001000, 10, -10);
  MPort* draped = ported["Draped"];
  // Its corner and its 10 m pixels differ from the 30 m of the roads file. With a raster as master
  // that would call for a fit; with a vector master the common system is enough.
  ASSERT_EQ(draped->SetLayer(image, 1, kMPortRaster, 0, kMExternalLayers), 1);
  ASSERT_EQ(draped->SetInternalLayers(), 1) << ported.module->GetLog();
  EXPECT_EQ(draped->GetLayerFile(0, kMInternalLayers), image);
  draped->ClearLayers(kMInternalLayers);
  draped->ClearLayers(kMExternalLayers);
  // One in another system has no grid to be brought onto.
  FILE* geographic = Raster(dir.file("geographic.pix"), 1, "LONG/LAT E000", -118, 45, 0.01, -0.01);
  ASSERT_EQ(draped->SetLayer(geographic, 1, kMPortRaster, 0, kMExternalLayers), 1);
  // A vector master offers no pixel size to warp to, so a differing system fails the module and
  // its log gives the reason.
  EXPECT_EQ(draped->SetInternalLayers(), 0);
  EXPECT_TRUE(ported.module->IsFailed());
  EXPECT_NE(std::string(ported.module->GetLog()).find("cannot yet compensate"), std::string::npos);
  draped->ClearLayers(kMExternalLayers);
  ported["Lines"]->ClearLayers(kMExternalLayers);
  for (FILE* fp : {roads, image, geographic}) GDBClose(fp);
}

TEST(Port, VectorAndBitmapOutputsTakeAfterTheirMaster) {
  TempDir dir;
  Ported ported;
  FILE* master = Raster(dir.file("master.pix"), 1, "UTM 11 E000", 400000, 5000000, 30, -30);
  ASSERT_EQ(ported["Image"]->SetLayer(master, 1, kMPortRaster, 0, kMExternalLayers), 1);
  int road = VectorLayer(master, "UTM 11 E000", 400000, 5000000, 400100, 4999900);
  // The segment was created as a general vector layer; the type given here is what makes it a line
  // master for the outputs below.
  ASSERT_EQ(ported["Lines"]->SetLayer(master, road, kMPortLine, 0, kMExternalLayers), 1);

  // Bitmaps after a raster master: its size and georeferencing.
  MPort* masks = ported["Masks"];
  // A count of 0 follows the master, which has one layer.
  ASSERT_EQ(masks->SetupLayersBasedOnMaster(1, 0, nullptr, 0), 1);
  ASSERT_EQ(masks->GetLayerCount(kMDefaultLayers), 1);
  FILE* made = masks->GetLayerFile(0, kMDefaultLayers);
  EXPECT_EQ(GDBChanXSize(made), 8);
  EXPECT_EQ(GDBChanYSize(made), 8);
  EXPECT_EQ(masks->GetLayerType(0, kMDefaultLayers), kMPortBitmap);
  // The new bitmap starts with no bit set, though it was made after a master that holds data.
  EXPECT_EQ(Bits(made, masks->GetLayerNumber(0, kMDefaultLayers)), std::vector<int>(64, 0));
  ProjInfo_t georef;
  GDBProjectionIO(made, 0, &georef);
  EXPECT_EQ(georef.ul_x, 400000);
  EXPECT_EQ(georef.pixel_x, 30);
  EXPECT_STREQ(GDBFetchMetaDataEntry(made, 1, 0, "_MPIPE_TEMPORARY_FILE"), "TRUE");
  masks->ClearLayers(kMDefaultLayers);

  // Vector layers after a line master: a plain vector output takes any
  // vector master, a line output a line master; each layer is named by
  // its index, marked with its kind and in the master layer's system.
  struct Case {
    const char* port;
    int count;
    int type;
    const char* keyword;
  } cases[] = {{"Shapes", 3, kMPortVector, "UNKNOWN"}, {"Arcs", 0, kMPortLine, "ARCS"}};
  for (const Case& c : cases) {
    MPort* port = ported[c.port];
    ASSERT_EQ(port->SetupLayersBasedOnMaster(1, 0, nullptr, c.count), 1) << c.port;
    // For Arcs the count is 0, which again means the master's single layer.
    int n = c.count ? c.count : 1;
    ASSERT_EQ(port->GetLayerCount(kMDefaultLayers), n) << c.port;
    for (int i = 0; i < n; ++i) {
      FILE* fp = port->GetLayerFile(i, kMDefaultLayers);
      int segment = port->GetLayerNumber(i, kMDefaultLayers);
      EXPECT_EQ(port->GetLayerType(i, kMDefaultLayers), c.type);
      GDBLayer_t* layer = GDBGetLayer(fp, segment);
      ASSERT_NE(layer, nullptr);
      EXPECT_STREQ(layer->pszName, std::to_string(i).c_str());
      EXPECT_STREQ(GDBFetchMetaDataEntry(fp, kMPortVector, segment, "LAYER_TYPE"), c.keyword);
      ProjInfo_t projection;
      GDBGetProjectionInfo(layer, &projection);
      // Compares the decoded systems and not the texts, so a different spelling of the same system
      // passes; the zone is checked on its own.
      EXPECT_EQ(DecodeGeosys(projection.geosys, nullptr), DecodeGeosys("UTM 11 E000", nullptr)) << projection.geosys;
      EXPECT_EQ(projection.gctp_zone, 11) << projection.geosys;
    }
    port->ClearLayers(kMDefaultLayers);
  }
  // A line output after a master of another vector kind is refused.
  ported["Lines"]->ClearLayers(kMExternalLayers);
  // The very same segment, now set as an area layer. The refusal goes by the type the port was
  // given, not by what the file contains.
  ASSERT_EQ(ported["Lines"]->SetLayer(master, road, kMPortArea, 0, kMExternalLayers), 1);
  EXPECT_EQ(ported["Arcs"]->SetupLayersBasedOnMaster(1, 0, nullptr, 0), 0);
  ported["Lines"]->ClearLayers(kMExternalLayers);
  ported["Image"]->ClearLayers(kMExternalLayers);
  GDBClose(master);
}

TEST(Port, SegmentLayersOfEachKind) {
  Ported ported;
  MPort* made = ported["Made"];
  ProjInfo_t raster{}, vector{};
  // Two different systems, so that the layers made show which of the two they were given.
  Geosys2ProjInfo(&raster, "UTM 11 E000", 400000, 5000000, 30, -30);
  Geosys2ProjInfo(&vector, "LONG/LAT E000", 0, 0, 1, 1);
  // A size of 0 x 0 makes a file of 512 x 512. Without a georeferencing of its own, a vector layer
  // takes the raster's: the vector case is expected in UTM 11, the line case in LONG/LAT.
  struct Case {
    int type;
    int pixels, lines;
    const ProjInfo_t* vectorGeoref;
    int width, height;  // of the file made
    const char* segmentName;
  } cases[] = {
      {kMPortBitmap, 16, 12, nullptr, 16, 12, "Mask"},     {kMPortLine, 16, 12, &vector, 16, 12, "Roadways"},
      {kMPortVector, 16, 12, nullptr, 16, 12, "Roadways"}, {kMPortLUT, 0, 0, nullptr, 512, 512, "Mask"},
      {kMPortGEO, 0, 0, nullptr, 512, 512, "PIXEL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Vector cases ask for a name longer than eight characters, to see it cut to "Roadways". The
    // others ask for "Mask"; the georeferencing segment is called "PIXEL" all the same. The
    // std::string makes this a comparison of text, not of pointers.
    ASSERT_EQ(made->SetupSegmentLayers(2, c.type, c.pixels, c.lines,
                                       c.segmentName == std::string("Roadways") ? "Roadways of the valley" : "Mask",
                                       "Output Layer", &raster, c.vectorGeoref),
              1);
    ASSERT_EQ(made->GetLayerCount(kMDefaultLayers), 2);
    FILE* fp = made->GetLayerFile(0, kMDefaultLayers);
    EXPECT_EQ(GDBChanXSize(fp), c.width);
    EXPECT_EQ(GDBChanYSize(fp), c.height);
    EXPECT_EQ(made->GetLayerType(1, kMDefaultLayers), c.type);
    // Both layers lie in one file and must be segments of their own.
    EXPECT_NE(made->GetLayerNumber(0, kMDefaultLayers), made->GetLayerNumber(1, kMDefaultLayers));
    EXPECT_STREQ(GDBFetchMetaDataEntry(fp, 1, 0, "_MPIPE_TEMPORARY_FILE"), "TRUE");
    if (MIsVectorType(c.type)) {
      int segment = made->GetLayerNumber(1, kMDefaultLayers);
      GDBLayer_t* layer = GDBGetLayer(fp, segment);
      ASSERT_NE(layer, nullptr);
      // Names keep eight characters; the generic description is a vector's.
      EXPECT_STREQ(layer->pszName, "Roadways");
      EXPECT_STREQ(layer->pszDescription, "Output Vector Layer");
      EXPECT_STREQ(GDBFetchMetaDataEntry(fp, kMPortVector, segment, "LAYER_TYPE"), MPortLayerTypeKeyword(c.type));
      ProjInfo_t projection;
      GDBGetProjectionInfo(layer, &projection);
      EXPECT_EQ(DecodeGeosys(projection.geosys, nullptr), DecodeGeosys(c.vectorGeoref ? "LONG/LAT" : "UTM 11", nullptr))
          << projection.geosys;
    } else {
      char name[64] = "";
      char state = ' ';
      int type = 0;
      // Reads type and name from the file itself, independently of what the port says about its
      // layers.
      IDBSegInfoIO(fp, made->GetLayerNumber(0, kMDefaultLayers), 0, &state, &type, name, nullptr, nullptr);
      EXPECT_EQ(type, c.type);
      // Compares just the expected length, so anything stored behind the name does not matter.
      EXPECT_EQ(std::string(name).substr(0, std::strlen(c.segmentName)), c.segmentName) << name;
    }
    made->ClearLayers(kMDefaultLayers);
  }
  // Rasters are channels and not segments, so this way of making layers refuses them.
  EXPECT_EQ(made->SetupSegmentLayers(1, kMPortRaster, 8, 8, "x", "", nullptr, nullptr), 0);
}

}  // namespace m_port_test
