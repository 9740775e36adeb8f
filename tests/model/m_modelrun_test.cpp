// A model file run end to end by a program of its own: a native file
// imported, inverted by a process function of the tests and exported as a
// BMP and as a native file, both read back from outside the engine.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/shp/shp.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"
#include "zyqdsk_reader.h"

namespace m_modelrun_test {

namespace {

// The scene is small enough for whole images to be compared as printed text, and wider than it is
// high, so swapped axes show up as a wrong size.
const int kWidth = 6, kHeight = 4;

// Gives each pixel of the three channels a value of its own: channel 1 spans 40 to 75, channel 2
// 80 to 115 and channel 3 120 to 155, so a swapped channel, row or column changes the result. The
// highest, Value(3, 5, 3) = 120 + 5 + 30 = 155, still fits a byte.
int Value(int channel, int x, int y) { return 40 * channel + x + 10 * y; }

// The value goes between the quotes as it is, with no escaping, so it must not hold a double quote
// itself.
std::string Key(const std::string& key, const std::string& type, const std::string& value) {
  return "(" + key + " " + type + " \"" + value + "\")\n";
}

// The body must be empty or end in a newline, as the texts made by Key and Tree do, so that the
// closing bracket starts a line of its own. An empty body gives "(Root SubTree\n)\n" for Root, the
// same text the tests write as an empty module library.
std::string Tree(const std::string& name, const std::string& body) { return "(" + name + " SubTree\n" + body + ")\n"; }

// Extra takes whole lines that are already formatted; they land inside the port's subtree after
// its name and type.
std::string Port(const char* name, const char* type, const std::string& extra) {
  return Tree("MStaticPort", Key("Name", "String", name) + Key("Type", "String", type) + extra);
}

std::string Parameter(const char* name, const std::string& extra = "") {
  return Tree("MStaticParameter", Key("Name", "String", name) + extra);
}

// The process function belongs to the outer subtree, while the name, the optional configuration
// function and the ports and parameters in the body belong to the inner MStaticModule. A null
// config leaves the ConfigChangePF key out altogether, as for Invert.
std::string Batch(const char* name, const char* function, const char* config, const std::string& body) {
  std::string common = Key("Name", "String", name);
  if (config) common += Key("ConfigChangePF", "String", config);
  return Tree("MSBatchModule", Key("ProcessFunc", "String", function) + Tree("MStaticModule", common + body));
}

// The module library handed to the runner by the tests that don't use the shipped one. The ports
// of Import and Export are templates, so a model has to name its actual ports with Area; those of
// Add and Invert are fixed, and the pipes use their names directly. The output ports of Add and
// Invert, and the second input of Add, name the first input as their MasterPort.
std::string Definitions() {
  const std::string dynamic = "(IsTemplate Bool TRUE)\n(IsMandatory Bool FALSE)\n(LayerMax Integer 1024)\n";
  return Tree("Root",
              Batch("Import", "ImportPF", "ImportConfigPF",
                    Tree("OutputPorts", Port("Output", "Any", dynamic)) +
                        Tree("InputParameters", Parameter("Filename", "(IsMandatory Bool TRUE)\n") +
                                                    Parameter("LayerSelection", "(IsMandatory Bool FALSE)\n"))) +
                  Batch("Export", "ExportPF", "ExportConfigPF",
                        Tree("InputPorts", Port("Input", "Any", dynamic)) +
                            Tree("InputParameters", Parameter("Filename", "(IsMandatory Bool TRUE)\n") +
                                                        Parameter("OutputFormat", "(IsMandatory Bool FALSE)\n") +
                                                        Parameter("OverWrite", Key("Value", "String", "1")))) +
                  Tree("MSStreamingModule",
                       Key("ProcessFunc", "String", "ImageAddPF") + Key("StreamingPort", "String", "Input1") +
                           "(StreamingDataTypes StringList \"32R\")\n" +
                           Tree("MStaticModule",
                                Key("Name", "String", "Add") +
                                    Tree("InputPorts",
                                         Port("Input1", "Raster", "(LayerMin Integer 1)\n(LayerMax Integer 3)\n") +
                                             Port("Input2", "Raster",
                                                  "(LayerMax Integer 3)\n" + Key("MasterPort", "String", "Input1"))) +
                                    Tree("OutputPorts",
                                         Port("Result1", "Raster",
                                              "(LayerMax Integer 3)\n" + Key("MasterPort", "String", "Input1"))))) +
                  Batch("Invert", "RunnerInvertPF", nullptr,
                        Tree("InputPorts", Port("In1", "Raster", "(LayerMin Integer 1)\n(LayerMax Integer 3)\n")) +
                            Tree("OutputPorts", Port("Out1", "Raster",
                                                     "(LayerMax Integer 3)\n" + Key("MasterPort", "String", "In1")))));
}

// The id is what the pipes use to refer to the module, so it must be unique within a model. The
// name picks the definition from the library, and two modules may share it, as the two Exports do.
std::string Module(int id, const char* name, const std::string& body) {
  return Tree("MModule", Key("Name", "String", name) + "(ModuleId Integer " + std::to_string(id) + ")\n" + body);
}

// Keeps the order of the pairs. The names must match the parameters of the module's definition; a
// parameter not listed, such as Export's OverWrite, is simply absent from the model.
std::string Values(const std::vector<std::pair<const char*, std::string>>& values) {
  std::string list;
  for (auto& [name, value] : values)
    list += Tree("MParameter", Key("Name", "String", name) + Key("Value", "String", value));
  return Tree("InputParameters", list);
}

// Ties an actual port to the template port of the definition: staticName is the template's name,
// such as "Output", and name is the one the pipes then use, such as "OutputRaster1".
std::string Area(const char* key, const char* staticName, const char* name, const char* type) {
  return Tree(key, Tree("PortArea",
                        Tree("Ports", Tree("MPort", Key("StaticName", "String", staticName) +
                                                        Key("Name", "String", name) + Key("Type", "String", type)))));
}

// Seen from the pipe: the incoming port and module feed it, the outgoing ones are fed by it. One
// source may feed several targets, each adding its own pair of port and module lines; the two
// lines of a pair must stay together. Pipe(1, "Out1", 1, {{"InputRaster1", 2}, {"InputRaster1",
// 3}}) sends one result to two exports. The data type is always Raster, so the tests spell out
// their vector pipes themselves.
std::string Pipe(int id, const char* from, int fromModule, const std::vector<std::pair<const char*, int>>& to) {
  std::string body = "(PipeId Integer " + std::to_string(id) + ")\n" + Key("PortDataType", "String", "Raster") +
                     Key("IncomingPortName", "String", from) + "(IncomingModuleId Integer " +
                     std::to_string(fromModule) + ")\n";
  for (auto& [port, module] : to)
    body += Key("OutgoingPortName", "String", port) + "(OutgoingModuleId Integer " + std::to_string(module) + ")\n";
  return Tree("MPipe", body);
}

// A three-channel scene of the pixel size given (a UTM grid over the same
// ground whatever the size when `step` is not 0, none when it is).
void WriteScene(const std::string& path, int (*value)(int, int, int), int width = kWidth, int height = kHeight,
                double step = 0) {
  FILE* fp = GDBCreate(3, path.c_str(), width, height, 3, 1, "BAND");
  for (int c = 1; c <= 3; ++c)
    for (int y = 0; y < height; ++y) {
      // One line of one channel is written at a time; the channel number is passed by address as a
      // list of one.
      std::vector<uint8_t> line(width);
      for (int x = 0; x < width; ++x) line[x] = static_cast<uint8_t>(value(c, x, y));
      GDBByteChanIO(fp, 1, 0, y, width, 1, line.data(), width, 1, 1, &c);
    }
  if (step) {
    // The upper left corner is fixed, and the y step is negative because the rows run southwards.
    // With a step of 10, 6 x 4 pixels cover 60 x 40 metres; with a step of 20, 3 x 2 pixels cover
    // the same ground.
    ProjInfo_t utm{};
    Geosys2ProjInfo(&utm, "UTM 11 E000", 400000, 5000040, step, -step);
    GDBProjectionIO(fp, 1, &utm);
  }
  GDBClose(fp);
}

// Ranges from 1 to 16 on the full grid, so that its sum with Value is at most 155 + 16 = 171 and
// fits a byte.
int Small(int channel, int x, int y) { return channel + 2 * x + y; }

// The folders of a run: an installation with its "etc" folder and a home.
void MakeInstallation(const TempDir& dir) {
  // The order matters: mkdir makes one level only, so "install" has to exist before "install/etc".
  for (const char* folder : {"install", "install/etc", "home"}) mkdir(dir.file(folder).c_str(), 0755);
}

// Runs the model file of the folder through the runner program with the
// folder's installation and module library; answers what it printed.
std::string RunModel(const TempDir& dir, const char* model, int* status) {
  // HOME is set for the runner alone, so what it keeps under its home lands in the test's folder,
  // where the tests look for leftover layers. The paths stand in single quotes and must hold none
  // themselves. Error output is merged into the answer, so a failed run shows its messages in the
  // assertion.
  return CommandOutput("HOME='" + dir.file("home") + "' " ZYQ_MODEL_RUNNER " '" + dir.file("install") + "' '" +
                           dir.file("runner.def") + "' '" + dir.file(model) + "' 2>&1",
                       status);
}

}  // namespace

TEST(ModelRun, AModelFileImportsInvertsAndExportsPixelForPixel) {
  IDBRegister();
  TempDir dir;
  MakeInstallation(dir);
  // The installed library is an empty root here; the modules of the model are defined in
  // runner.def. The tests of the shipped library do it the other way round.
  WriteFile(dir.file("install/etc/modules.def"), "(Root SubTree\n)\n");
  WriteFile(dir.file("runner.def"), Definitions());
  const std::string input = dir.file("scene.zyq");
  // The same three-channel byte scene, without a grid, that WriteScene(input, Value) makes.
  FILE* fp = GDBCreate(3, input.c_str(), kWidth, kHeight, 3, 1, "BAND");
  for (int c = 1; c <= 3; ++c)
    for (int y = 0; y < kHeight; ++y) {
      std::vector<uint8_t> line(kWidth);
      for (int x = 0; x < kWidth; ++x) line[x] = static_cast<uint8_t>(Value(c, x, y));
      GDBByteChanIO(fp, 1, 0, y, kWidth, 1, line.data(), kWidth, 1, 1, &c);
    }
  GDBClose(fp);
  // The model never names out.zyq: its second Export is given out.tif with an empty OutputFormat,
  // and the test expects the native file to appear under the native extension instead.
  const std::string bmp = dir.file("out.bmp"), native = dir.file("out.zyq");
  // Import feeds Invert, whose one result goes to both Exports through a single pipe with two
  // targets. The LayerSelection repeats the path of the file and then lists one entry for each of
  // the three channels.
  const std::string model = Tree(
      "Model",
      Tree("DrawOrderedModules", Module(0, "Import",
                                        Area("OutputPortArea", "Output", "OutputRaster1", "Raster") +
                                            Values({{"Filename", input}, {"LayerSelection", input + "|1^1|1^2|1^3"}})) +
                                     Module(1, "Invert", "") +
                                     Module(2, "Export",
                                            Area("InputPortArea", "Input", "InputRaster1", "Raster") +
                                                Values({{"Filename", bmp}, {"OutputFormat", "59"}})) +
                                     Module(3, "Export",
                                            Area("InputPortArea", "Input", "InputRaster1", "Raster") +
                                                Values({{"Filename", dir.file("out.tif")}, {"OutputFormat", ""}}))) +
          Tree("DrawOrderedPipes", Pipe(0, "OutputRaster1", 0, {{"In1", 1}}) +
                                       Pipe(1, "Out1", 1, {{"InputRaster1", 2}, {"InputRaster1", 3}})));
  WriteFile(dir.file("run.mod"), model);
  // Starts at a failing value, so only a status set by the run itself can pass the check.
  int status = -1;
  const std::string output = RunModel(dir, "run.mod", &status);
  ASSERT_EQ(status, 0) << output;

  // Channel by channel, row by row, each number followed by a blank; both read-backs below build
  // their text in this order. The first pixel is 255 - 40 = 215 and the last 255 - 155 = 100.
  std::string expected;
  for (int c = 1; c <= 3; ++c)
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) expected += std::to_string(255 - Value(c, x, y)) + " ";
  // The script finds the image next to itself by replacing its own file name in sys.argv[0].
  // ReadRaster gives the bytes of a band from the top row down, so each prints as a number in the
  // order of the expected text.
  EXPECT_EQ(GdalPython(dir,
                       "d = gdal.Open(sys.argv[0].replace('script.py', 'out.bmp'))\n"
                       "print(d.RasterCount, d.RasterXSize, d.RasterYSize)\n"
                       "for b in range(1, d.RasterCount + 1):\n"
                       "  a = d.GetRasterBand(b).ReadRaster()\n"
                       "  sys.stdout.write(''.join(str(v) + ' ' for v in a))\n"
                       "print()\n"),
            "3 6 4\n" + expected + "\n");

  // The header is checked with the tests' own reader first, then the pixels are read through the
  // library.
  zyqtest::File header(native);
  EXPECT_EQ(header.h.channels, 3);
  EXPECT_EQ(header.h.width, kWidth);
  EXPECT_EQ(header.h.height, kHeight);
  EXPECT_EQ(header.h.layout, "BAND");
  FILE* result = GDBOpen(native.c_str(), "r");
  ASSERT_NE(result, nullptr);
  std::string read;
  for (int c = 1; c <= 3; ++c)
    for (int y = 0; y < kHeight; ++y) {
      std::vector<uint8_t> line(kWidth);
      GDBByteChanIO(result, 0, 0, y, kWidth, 1, line.data(), kWidth, 1, 1, &c);
      for (uint8_t v : line) read += std::to_string(v) + " ";
    }
  EXPECT_EQ(read, expected);
  // The exported channel must come without this metadata entry: the result is a file to keep, not
  // a layer of the run.
  EXPECT_EQ(GDBFetchMetaDataEntry(result, 1, 0, "_MPIPE_TEMPORARY_FILE"), nullptr);
  GDBClose(result);
  // The layers the run made between its modules are gone with it.
  EXPECT_EQ(CommandOutput("find '" + dir.file("home") + "' -name '*.tmp'"), "");
}

// Runs the same model twice: once with two images of equal size and no grid, once with a second
// image of half the width and height. Both runs must yield a sum on the first image's grid.
TEST(ModelRun, TwoImportsAddedByTheStreamingModuleAndExported) {
  IDBRegister();
  // The second image on the same grid, and on one of twice the pixel
  // size over the same ground, which the run fits to the first's grid.
  struct Case {
    // The size of the second image; the first is 6 x 4 in both cases.
    int width, height;
    // A step of 0 makes WriteScene leave the grid out.
    double firstStep, secondStep;
    // How many pixels of the first image one pixel of the second covers along each axis.
    int scale;
  } cases[] = {{kWidth, kHeight, 0, 0, 1}, {kWidth / 2, kHeight / 2, 10, 20, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    TempDir dir;
    MakeInstallation(dir);
    WriteFile(dir.file("install/etc/modules.def"), "(Root SubTree\n)\n");
    // A UTM grid needs the earth models of the installation.
    char* ellipsoids = IMPFindFile("etc", "ellips.txt");
    ASSERT_NE(ellipsoids, nullptr);
    ASSERT_TRUE(DKCopy(ellipsoids, dir.file("install/etc/ellips.txt").c_str()));
    std::free(ellipsoids);
    WriteFile(dir.file("runner.def"), Definitions());
    const std::string a = dir.file("a.zyq"), b = dir.file("b.zyq");
    WriteScene(a, Value, kWidth, kHeight, c.firstStep);
    WriteScene(b, Small, c.width, c.height, c.secondStep);
    const std::string bmp = dir.file("sum.bmp"), native = dir.file("sum.zyq");
    // Both imports name their port "OutputRaster1"; the pipes tell them apart by the module id.
    auto import = [](int id, const std::string& file) {
      return Module(id, "Import",
                    Area("OutputPortArea", "Output", "OutputRaster1", "Raster") +
                        Values({{"Filename", file}, {"LayerSelection", file + "|1^1|1^2|1^3"}}));
    };
    // The pipe from module 0 must go to Input1, the master port of Add, because the sum is
    // expected on the grid of that image. The result then goes to a BMP and, under the name
    // sum.zyq, to a native file.
    const std::string model = Tree(
        "Model",
        Tree("DrawOrderedModules", import(0, a) + import(1, b) + Module(2, "Add", "") +
                                       Module(3, "Export",
                                              Area("InputPortArea", "Input", "InputRaster1", "Raster") +
                                                  Values({{"Filename", bmp}, {"OutputFormat", "59"}})) +
                                       Module(4, "Export",
                                              Area("InputPortArea", "Input", "InputRaster1", "Raster") +
                                                  Values({{"Filename", dir.file("sum.tif")}, {"OutputFormat", ""}}))) +
            Tree("DrawOrderedPipes", Pipe(0, "OutputRaster1", 0, {{"Input1", 2}}) +
                                         Pipe(1, "OutputRaster1", 1, {{"Input2", 2}}) +
                                         Pipe(2, "Result1", 2, {{"InputRaster1", 3}, {"InputRaster1", 4}})));
    WriteFile(dir.file("add.mod"), model);
    int status = -1;
    const std::string output = RunModel(dir, "add.mod", &status);
    ASSERT_EQ(status, 0) << output;
    // The integer division repeats each pixel of the coarser image over a block of 2 x 2: columns
    // 0 to 5 read its columns 0, 0, 1, 1, 2, 2. At scale 2, channel 1, x = 5, y = 3 the sum is
    // Value 75 plus Small(1, 2, 1) = 6, so 81.
    std::string expected;
    for (int k = 1; k <= 3; ++k)
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          expected += std::to_string(Value(k, x, y) + Small(k, x / c.scale, y / c.scale)) + " ";
    EXPECT_EQ(GdalPython(dir,
                         "d = gdal.Open(sys.argv[0].replace('script.py', 'sum.bmp'))\n"
                         "print(d.RasterCount, d.RasterXSize, d.RasterYSize)\n"
                         "for b in range(1, d.RasterCount + 1):\n"
                         "  a = d.GetRasterBand(b).ReadRaster()\n"
                         "  sys.stdout.write(''.join(str(v) + ' ' for v in a))\n"
                         "print()\n"),
              "3 6 4\n" + expected + "\n");
    FILE* result = GDBOpen(native.c_str(), "r");
    ASSERT_NE(result, nullptr);
    std::string read;
    for (int k = 1; k <= 3; ++k)
      for (int y = 0; y < kHeight; ++y) {
        std::vector<uint8_t> line(kWidth);
        GDBByteChanIO(result, 0, 0, y, kWidth, 1, line.data(), kWidth, 1, 1, &k);
        for (uint8_t v : line) read += std::to_string(v) + " ";
      }
    EXPECT_EQ(read, expected);
    GDBClose(result);
    // The fitted copy of the second image went with the run's other layers.
    EXPECT_EQ(CommandOutput("find '" + dir.file("home") + "' -name '*.tmp'"), "");
  }
}

// The module library the program ships, not one of the tests: a model made
// of its Import, Negative, Add and Export modules runs end to end.
TEST(ModelRun, TheShippedModuleLibraryRunsImportArithmeticAndExport) {
  IDBRegister();
  TempDir dir;
  MakeInstallation(dir);
  // The root of the source tree is found from the path of this source: the three rounds drop the
  // file name, "model" and "tests". The path must therefore still be valid when the test runs and
  // must have a directory ahead of "tests"; moving the source to another depth means changing the
  // count.
  std::string shipped = __FILE__;
  for (int i = 0; i < 3; ++i) shipped = shipped.substr(0, shipped.rfind('/'));
  ASSERT_TRUE(DKCopy((shipped + "/share/modeller/modules.def").c_str(), dir.file("install/etc/modules.def").c_str()));
  // The runner's own library is left empty, so the modules the model uses are those of the shipped
  // file copied above.
  WriteFile(dir.file("runner.def"), "(Root SubTree\n)\n");
  const std::string input = dir.file("scene.zyq");
  WriteScene(input, Value);
  const std::string negative = dir.file("negative.zyq"), sum = dir.file("sum.zyq");
  // The output is asked for as 32-bit real because a byte can't hold the results: the negatives go
  // down to -155 and the sums up to 310.
  auto exporter = [](int id, const std::string& file) {
    return Module(id, "Export",
                  Area("InputPortArea", "Input", "InputRaster1", "Raster") +
                      Values({{"Filename", file}, {"OutputFormat", ""}, {"DataType", "32R"}}));
  };
  // The imported image goes to three ports at once: the input of Negative and both inputs of Add.
  // Adding the image to itself makes the second result twice the original.
  const std::string model = Tree(
      "Model", Tree("DrawOrderedModules",
                    Module(0, "Import",
                           Area("OutputPortArea", "Output", "OutputRaster1", "Raster") +
                               Values({{"Filename", input}, {"LayerSelection", input + "|1^1|1^2|1^3"}})) +
                        Module(1, "Negative", "") + exporter(2, negative) + Module(3, "Add", "") + exporter(4, sum)) +
                   Tree("DrawOrderedPipes", Pipe(0, "OutputRaster1", 0, {{"Input1", 1}, {"Input1", 3}, {"Input2", 3}}) +
                                                Pipe(1, "Result1", 1, {{"InputRaster1", 2}}) +
                                                Pipe(2, "Result1", 3, {{"InputRaster1", 4}})));
  WriteFile(dir.file("shipped.mod"), model);
  int status = -1;
  const std::string output = RunModel(dir, "shipped.mod", &status);
  ASSERT_EQ(status, 0) << output;
  // The factor is what each result must be of the source pixel: the last pixel of channel 3, 155,
  // has to read -155 in the one file and 310 in the other.
  for (auto [file, factor] : {std::pair<std::string, int>{negative, -1}, {sum, 2}}) {
    SCOPED_TRACE(file);
    zyqtest::File header(file);
    EXPECT_EQ(header.h.channels, 3);
    FILE* result = GDBOpen(file.c_str(), "r");
    ASSERT_NE(result, nullptr);
    std::string read, expected;
    for (int c = 1; c <= 3; ++c)
      for (int y = 0; y < kHeight; ++y) {
        // Read as floats, since a byte buffer has no room for negative values or those above 255.
        std::vector<float> line(kWidth);
        GDBRealChanIO(result, 0, 0, y, kWidth, 1, line.data(), kWidth, 1, 1, &c);
        for (int x = 0; x < kWidth; ++x) {
          read += std::to_string(static_cast<int>(line[x])) + " ";
          expected += std::to_string(factor * Value(c, x, y)) + " ";
        }
      }
    EXPECT_EQ(read, expected);
    GDBClose(result);
  }
}

// The shipped library's polygon gridding between an Import of a shapefile
// and an Export: the exported raster equals gdal_rasterize of the same
// shapefile over the same grid inside the polygons and outside them.
TEST(ModelRun, TheShippedLibraryGridsTheShapefilesPolygonsLikeGdalRasterize) {
  if (CommandOutput("command -v gdal_rasterize ogr2ogr").empty()) GTEST_SKIP() << "gdal-bin is not installed";
  IDBRegister();
  // The shapefile is opened in the test's own process too, to look up its segment, so its format
  // is registered here as well.
  SHPRegister();
  TempDir dir;
  MakeInstallation(dir);
  std::string shipped = __FILE__;
  for (int i = 0; i < 3; ++i) shipped = shipped.substr(0, shipped.rfind('/'));
  ASSERT_TRUE(DKCopy((shipped + "/share/modeller/modules.def").c_str(), dir.file("install/etc/modules.def").c_str()));
  // The shapefile's UTM zone needs the installation's ellipsoids and datums.
  for (const char* table : {"ellips.txt", "datum.txt"})
    ASSERT_TRUE(
        DKCopy((shipped + "/share/etc/" + table).c_str(), dir.file(std::string("install/etc/") + table).c_str()));
  WriteFile(dir.file("runner.def"), "(Root SubTree\n)\n");
  // Two polygons that don't touch, so the order of drawing can't matter. Their corners lie off
  // whole metres on purpose of the grid: together they span 45.5 x 38.2 metres, which takes 46 x
  // 39 pixels of one metre.
  WriteFile(dir.file("zones.csv"),
            "WKT,VAL\n"
            "\"POLYGON((400002.4 5000038.3,400027.6 5000035.1,400019.8 5000004.7,400003.1 5000011.2,400002.4 "
            "5000038.3))\",7\n"
            "\"POLYGON((400030.2 5000039.6,400047.9 5000021.3,400029.6 5000001.4,400030.2 5000039.6))\",200\n");
  const std::string shp = dir.file("zones.shp");
  int status = -1;
  // AUTODETECT_TYPE makes VAL a numeric field instead of text, which the gridding needs, and
  // KEEP_GEOM_COLUMNS=NO keeps the WKT text out of the attributes. The coordinates are declared as
  // UTM zone 11 north.
  CommandOutput("ogr2ogr -q -f 'ESRI Shapefile' -a_srs EPSG:32611 '" + shp + "' '" + dir.file("zones.csv") +
                    "' -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO -oo AUTODETECT_TYPE=YES",
                &status);
  ASSERT_EQ(status, 0);
  FILE* fp = GDBOpen(shp.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  // The segment number is looked up rather than assumed, as the LayerSelection of the model has to
  // name it. The file is closed again before the runner opens it.
  const int segment = GDBSegNext(fp, 116, 0);
  GDBClose(fp);
  // Written out by hand because Pipe always declares raster data.
  const std::string vectorPipe =
      Tree("MPipe", "(PipeId Integer 0)\n" + Key("PortDataType", "String", "Vector") +
                        Key("IncomingPortName", "String", "OutputVector1") + "(IncomingModuleId Integer 0)\n" +
                        Key("OutgoingPortName", "String", "Input") + "(OutgoingModuleId Integer 1)\n");
  const std::string model = Tree(
      "Model",
      Tree("DrawOrderedModules",
           Module(0, "Import",
                  Area("OutputPortArea", "Output", "OutputVector1", "Vector") +
                      Values({{"Filename", shp}, {"LayerSelection", shp + "|2^" + std::to_string(segment)}})) +
               Module(1, "GRDPOL",
                      Values({{"ALGO", "POLYGON"},
                              {"NumericFieldName1", "VAL"},
                              {"LayerType", "Raster"},
                              {"XPixSize", "1"},
                              {"YPixSize", "1"}})) +
               Module(2, "Export",
                      Area("InputPortArea", "Input", "InputRaster1", "Raster") +
                          Values({{"Filename", dir.file("grid.zyq")}, {"OutputFormat", ""}, {"DataType", "Input"}}))) +
          Tree("DrawOrderedPipes", vectorPipe + Pipe(1, "OutputRaster", 1, {{"InputRaster1", 2}})));
  WriteFile(dir.file("grid.mod"), model);
  const std::string output = RunModel(dir, "grid.mod", &status);
  ASSERT_EQ(status, 0) << output;
  zyqtest::File header(dir.file("grid.zyq"));
  EXPECT_EQ(header.h.channels, 1);
  FILE* grid = GDBOpen(dir.file("grid.zyq").c_str(), "r");
  ASSERT_NE(grid, nullptr);
  // 46 x 39 one-metre pixels over the extents, 8-bit for the values 7 and
  // 200.
  const int w = GDBChanXSize(grid), h = GDBChanYSize(grid);
  EXPECT_EQ(w, 46);
  EXPECT_EQ(h, 39);
  EXPECT_EQ(GDBChanType(grid, 1), 1);
  ProjInfo_t g{};
  GDBProjectionIO(grid, 0, &g);
  // The cast comes before the multiplication, so the size is computed in size_t and not in int.
  std::vector<float> ours(static_cast<size_t>(w) * h);
  int channel = 1;
  for (int y = 0; y < h; ++y)
    GDBRealChanIO(grid, 0, 0, y, w, 1, ours.data() + static_cast<size_t>(y) * w, w, 1, 1, &channel);
  GDBClose(grid);
  char te[256];
  // GDAL gets exactly the grid our raster reports, so the two can be compared pixel by pixel. The
  // order is xmin, ymin, xmax, ymax; pixel_y is negative, so adding it h times to the upper edge
  // gives the lower one.
  std::snprintf(te, sizeof te, "-te %.6f %.6f %.6f %.6f -ts %d %d", g.ul_x, g.ul_y + g.pixel_y * h,
                g.ul_x + g.pixel_x * w, g.ul_y, w, h);
  CommandOutput("gdal_rasterize -q -a VAL -ot Float32 -init 0 " + std::string(te) + " '" + shp + "' '" +
                    dir.file("gdal.tif") + "'",
                &status);
  ASSERT_EQ(status, 0);
  std::istringstream dump(GdalPython(dir,
                                     "a = gdal.Open(sys.argv[0].replace('script.py', 'gdal.tif')).ReadAsArray()\n"
                                     "print(' '.join(str(int(v)) for v in a.ravel()))\n"));
  std::vector<float> theirs;
  // Reads numbers until the text runs out; the size check after it guards the indexing below.
  for (int v; dump >> v;) theirs.push_back(static_cast<float>(v));
  ASSERT_EQ(theirs.size(), ours.size());
  // Counts the compared pixels that lie in a polygon and those that differ. Background pixels are
  // compared too, but don't count as filled.
  int filled = 0, wrong = 0;
  // The outermost rows and columns are left out because the 3 x 3 neighbourhood looked at below
  // would reach past the image.
  for (int y = 1; y + 1 < h; ++y)
    for (int x = 1; x + 1 < w; ++x) {
      const float v = theirs[static_cast<size_t>(y) * w + x];
      // Only pixels whose eight neighbours in GDAL's raster all have the same value are compared.
      // Along an edge two programs may assign a cut pixel differently, and that is not what is
      // tested.
      bool inside = true;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) inside = inside && theirs[static_cast<size_t>(y + dy) * w + x + dx] == v;
      if (!inside) continue;
      filled += v != 0;
      wrong += ours[static_cast<size_t>(y) * w + x] != v;
    }
  // Keeps the test from passing on an empty raster. The polygons cover about 620 and 344 square
  // metres, so some 960 one-metre pixels, of which those along the edges drop out.
  EXPECT_GT(filled, 600) << "the polygons' insides were compared";
  EXPECT_EQ(wrong, 0);
}

// The shipped library's inverse-distance surface between an Import of a
// 50-point shapefile and an Export: where every point takes part, the
// exported raster equals gdal_grid's invdist within 1 % of the range.
TEST(ModelRun, TheShippedLibraryInterpolatesAShapefilesPointsLikeGdalGrid) {
  if (CommandOutput("command -v gdal_grid ogr2ogr").empty()) GTEST_SKIP() << "gdal-bin is not installed";
  IDBRegister();
  SHPRegister();
  TempDir dir;
  MakeInstallation(dir);
  std::string shipped = __FILE__;
  for (int i = 0; i < 3; ++i) shipped = shipped.substr(0, shipped.rfind('/'));
  ASSERT_TRUE(DKCopy((shipped + "/share/modeller/modules.def").c_str(), dir.file("install/etc/modules.def").c_str()));
  for (const char* table : {"ellips.txt", "datum.txt"})
    ASSERT_TRUE(
        DKCopy((shipped + "/share/etc/" + table).c_str(), dir.file(std::string("install/etc/") + table).c_str()));
  WriteFile(dir.file("runner.def"), "(Root SubTree\n)\n");
  // 50 points on a jittered lattice, one to a 4-metre cell.
  std::string csv = "WKT,H\n";
  // Ten columns 10 metres apart and five rows 16 metres apart, each point shifted by up to 4.8
  // metres in x and 4.6 in y. Neighbours thus stay at least 5.2 metres apart in x or 11.4 in y.
  // For k = 13 the point is 400034.0, 5000017.7.
  for (int k = 0; k < 50; ++k) {
    const double x = 400000 + 10 * (k % 10) + (k * 37 % 49) / 10.0, y = 5000000 + 16 * (k / 10) + (k * 23 % 47) / 10.0;
    char line[128];
    // The height is a sloping plane plus a ripple of 0 to 6 from k % 7. For k = 13 it is 50 + 10.2
    // - 1.77 + 6 = 64.43.
    std::snprintf(line, sizeof line, "\"POINT(%.2f %.2f)\",%.3f\n", x, y,
                  50 + 0.3 * (x - 400000) - 0.1 * (y - 5000000) + k % 7);
    csv += line;
  }
  WriteFile(dir.file("wells.csv"), csv);
  const std::string shp = dir.file("wells.shp");
  int status = -1;
  CommandOutput("ogr2ogr -q -f 'ESRI Shapefile' -a_srs EPSG:32611 '" + shp + "' '" + dir.file("wells.csv") +
                    "' -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO -oo AUTODETECT_TYPE=YES",
                &status);
  ASSERT_EQ(status, 0);
  FILE* fp = GDBOpen(shp.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  const int segment = GDBSegNext(fp, 116, 0);
  GDBClose(fp);
  const std::string vectorPipe =
      Tree("MPipe", "(PipeId Integer 0)\n" + Key("PortDataType", "String", "Vector") +
                        Key("IncomingPortName", "String", "OutputVector1") + "(IncomingModuleId Integer 0)\n" +
                        Key("OutgoingPortName", "String", "Input") + "(OutgoingModuleId Integer 1)\n");
  // The settings make every point count at every pixel, as in gdal_grid without a search radius:
  // the minimum is all 50 points, and the radius of 1000 metres far exceeds the roughly 95 x 69
  // metres they span. The exponent of 2 matches power=2 below.
  const std::string model = Tree(
      "Model",
      Tree("DrawOrderedModules",
           Module(0, "Import",
                  Area("OutputPortArea", "Output", "OutputVector1", "Vector") +
                      Values({{"Filename", shp}, {"LayerSelection", shp + "|2^" + std::to_string(segment)}})) +
               Module(1, "IDINT",
                      Values({{"FieldName", "H"},
                              {"EXPONEN", "2"},
                              {"MINPNT", "50"},
                              {"MAXRD", "1000"},
                              {"STARTRD", "1000"},
                              {"SimpleWeight", "SIMPLE"},
                              {"XPixSize", "4"},
                              {"YPixSize", "4"}})) +
               Module(2, "Export",
                      Area("InputPortArea", "Input", "InputRaster1", "Raster") +
                          Values(
                              {{"Filename", dir.file("surface.zyq")}, {"OutputFormat", ""}, {"DataType", "Input"}}))) +
          Tree("DrawOrderedPipes", vectorPipe + Pipe(1, "Output", 1, {{"InputRaster1", 2}})));
  WriteFile(dir.file("surface.mod"), model);
  const std::string output = RunModel(dir, "surface.mod", &status);
  ASSERT_EQ(status, 0) << output;
  FILE* surface = GDBOpen(dir.file("surface.zyq").c_str(), "r");
  ASSERT_NE(surface, nullptr);
  const int w = GDBChanXSize(surface), h = GDBChanYSize(surface);
  ProjInfo_t g{};
  GDBProjectionIO(surface, 0, &g);
  std::vector<float> ours(static_cast<size_t>(w) * h);
  int channel = 1;
  for (int y = 0; y < h; ++y)
    GDBRealChanIO(surface, 0, 0, y, w, 1, ours.data() + static_cast<size_t>(y) * w, w, 1, 1, &channel);
  GDBClose(surface);
  // The points span 94.4 metres in x, about 24 pixels of 4 metres, so a much narrower raster means
  // the grid was not laid over all of them.
  ASSERT_GT(w, 20);
  // gdal_grid estimates at pixel centres, ours at the corners: its grid is
  // shifted by half a pixel.
  char extent[256];
  // With 4-metre pixels the left edge moves 2 metres west, which puts the first pixel centre on
  // ul_x. The upper edge is given before the lower one, so the rows run downwards like ours.
  std::snprintf(extent, sizeof extent, "-txe %.6f %.6f -tye %.6f %.6f -outsize %d %d", g.ul_x - g.pixel_x / 2,
                g.ul_x + (w - 0.5) * g.pixel_x, g.ul_y - g.pixel_y / 2, g.ul_y + (h - 0.5) * g.pixel_y, w, h);
  CommandOutput("gdal_grid -q -a invdist:power=2:smoothing=0 -zfield H -ot Float64 " + std::string(extent) + " '" +
                    shp + "' '" + dir.file("grid.tif") + "'",
                &status);
  ASSERT_EQ(status, 0);
  std::istringstream dump(GdalPython(dir,
                                     "a = gdal.Open(sys.argv[0].replace('script.py', 'grid.tif')).ReadAsArray()\n"
                                     "print(' '.join('%.6f' % v for v in a.ravel()))\n"));
  std::vector<double> theirs;
  for (double v; dump >> v;) theirs.push_back(v);
  ASSERT_EQ(theirs.size(), ours.size());
  // Both start beyond any real value, so the first pixel replaces them. The range is taken from
  // GDAL's surface, not ours, so an error of ours can't widen the tolerance.
  double low = 1e300, high = -1e300;
  for (double v : theirs) low = std::min(low, v), high = std::max(high, v);
  int off = 0;
  // Each comparison adds 1 when a pixel is further off than a hundredth of the range; over a range
  // of 40, for instance, more than 0.4.
  for (size_t k = 0; k < theirs.size(); ++k) off += std::fabs(ours[k] - theirs[k]) > 0.01 * (high - low);
  EXPECT_EQ(off, 0) << "of " << theirs.size() << " pixels";
}

}  // namespace m_modelrun_test
