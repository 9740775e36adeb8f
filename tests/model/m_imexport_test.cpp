/*
 * Runs the process functions of the split, merge, export, import, AVHRR and marshall modules
 * against small raster files, and checks the number tests used for parameters. A typical test adds
 * a module to the fixture's model, lets the config function shape its ports, sets layers or
 * parameters, calls the working function and reads the outcome from ports or from disk. Config and
 * working functions may add or remove ports, so port lists are fetched again after them. A port
 * that holds a layer also holds its file, which therefore outlives the test's own GDBClose until
 * the layers are cleared.
 */
#include "model/m_imexport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/core/textaccess.h"
#include "base/gdb/core/textread.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/fptable.h"
#include "base/xom/dispatcher.h"
#include "model/m_fileinfo.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_pipe.h"
#include "model/m_port.h"
#include "model/m_portarea.h"
#include "model/m_staticmodule.h"
#include "model/m_staticport.h"
#include "model/pfuncman.h"
#include "modeltest.h"
#include "testsupport.h"

namespace m_imexport_test {

namespace {

using modeltest::MakeDefinition;
using modeltest::PortList;

const std::string kTemplate = "(IsTemplate Bool TRUE)\n";

// Area 0 holds the inputs and area 1 the outputs, even for a module that has only one of the two.
// The result is a snapshot: ports added or removed later do not show up in it.
std::vector<MPort*> Ports(MModule* m, int area) {
  std::vector<MPort*> ports;
  for (int i = 0; i < m->GetPortAreaAt(area)->GetPortCount(); ++i) ports.push_back(m->GetPortAreaAt(area)->GetPort(i));
  return ports;
}

MStaticPort* StaticPort(MStaticModule* d, const char* name) { return static_cast<MStaticPort*>(d->GetNamedPort(name)); }

// A raster of `channels` 8-bit channels whose channel c holds the value
// 10 * c + line everywhere, closed and reopened for update.
FILE* Raster(const std::string& path, int channels, int width = 5, int height = 4) {
  FILE* fp = GDBCreate(3, path.c_str(), width, height, channels, 1, "BAND");
  for (int c = 1; c <= channels; ++c)
    for (int y = 0; y < height; ++y) {
      std::vector<uint8_t> line(width, static_cast<uint8_t>(10 * c + y));
      GDBByteChanIO(fp, 1, 0, y, width, 1, line.data(), width, 1, 1, &c);
    }
  GDBClose(fp);
  // The caller owns this handle and has to close it.
  return GDBOpen(path.c_str(), "r+");
}

// Supplies a dispatcher, an empty model and a handful of module definitions. Modules point to
// their definitions, so the definitions have to outlive the model; TearDown drops the model while
// these members still exist.
class Builtin : public ::testing::Test {
 protected:
  void SetUp() override {
    IDBRegister();
    dispatcher = new XOMDispatcher;
    dispatcher->InstallAppDispatcher([](int) { return 0; });
    const std::string any = "(Type String \"Any\")\n";
    // PortList numbers the names it is given, so "Input" becomes Input1 and "Output" becomes
    // Output1. A template port is a pattern from which a module can have several ports, which is
    // why tests can create more of them by hand.
    split.reset(MakeDefinition("(Name String \"Split\")\n" +
                               PortList("InputPorts", 1, "Input", any + "(LayerMax Integer 1024)\n") +
                               PortList("OutputPorts", 1, "Output", any + kTemplate + "(LayerMax Integer 1024)\n")));
    merge.reset(MakeDefinition("(Name String \"Merge\")\n" +
                               PortList("InputPorts", 1, "Input", any + kTemplate + "(LayerMax Integer 1024)\n") +
                               PortList("OutputPorts", 1, "Result", any + "(LayerMax Integer 1024)\n")));
    sink.reset(MakeDefinition("(Name String \"Sink\")\n" +
                              PortList("InputPorts", 1, "In", any + "(LayerMax Integer 1024)\n")));
    raster.reset(MakeDefinition("(Name String \"RasterOut\")\n" +
                                PortList("OutputPorts", 1, "Out", "(Type String \"Raster\")\n")));
    bitmap.reset(MakeDefinition("(Name String \"BitmapOut\")\n" +
                                PortList("OutputPorts", 1, "Out", "(Type String \"Bitmap\")\n")));
    model = std::make_unique<MModel>(nullptr, "builtin.mod");
  }
  void TearDown() override {
    model.reset();
    // Events left over from deleting the model are run while there is still a dispatcher to run
    // them.
    dispatcher->DispatchLoop(EvAllButLowest);
    delete dispatcher;
  }
  // The module belongs to the model once added, so tests never delete the returned pointer
  // themselves.
  MModule* Add(MStaticModule* d) {
    auto* m = new MModule(model->GetNewModuleId(), d, nullptr);
    model->AddModule(m);
    return m;
  }
  XOMDispatcher* dispatcher = nullptr;
  std::unique_ptr<modeltest::StandInKind> split, merge, sink, raster, bitmap;
  std::unique_ptr<MModel> model;
};

}  // namespace

TEST_F(Builtin, SplitHandsOneLayerToAPortAndTheRestToTheLast) {
  TempDir dir;
  // In the first case three of eight outputs are connected, and the five others are gone
  // afterwards. In the second case twelve layers meet eight ports: seven ports take one each and
  // the last takes the remaining 12 - 7 = 5, which makes it fat.
  struct Case {
    int layers, connected;
    std::vector<int> perPort;
    bool lastFat;
  } cases[] = {{3, 3, {1, 1, 1}, false}, {12, 8, {1, 1, 1, 1, 1, 1, 1, 5}, true}};
  for (const Case& c : cases) {
    MModule* m = Add(split.get());
    for (int i = 0; i < 8; ++i) new MPort(m, StaticPort(split.get(), "Output1"));
    std::vector<MPort*> outputs = Ports(m, 1);
    ASSERT_EQ(outputs.size(), 8u);
    // Each output gets a sink of its own, because being connected is what lets a port survive the
    // split.
    for (int i = 0; i < c.connected; ++i) ASSERT_TRUE(model->ConnectPorts(outputs[i], Ports(Add(sink.get()), 0)[0]));
    FILE* fp = Raster(dir.file("split" + std::to_string(c.layers) + ".zyq"), c.layers);
    MPort* input = m->GetNamedPort("Input1");
    for (int i = 0; i < c.layers; ++i) input->SetLayer(fp, i + 1, 2, i, kMDefaultLayers);
    // The input port still holds the file through its layers, so SplitPF can work after this
    // close.
    GDBClose(fp);
    ASSERT_TRUE(SplitPF(m, nullptr));
    outputs = Ports(m, 1);
    ASSERT_EQ(outputs.size(), c.perPort.size()) << c.layers;
    // Counts on across the ports, so a layer that is skipped, repeated or out of order fails the
    // comparison.
    int next = 1;
    for (size_t p = 0; p < outputs.size(); ++p) {
      ASSERT_EQ(outputs[p]->GetLayerCount(kMDefaultLayers), c.perPort[p]) << p;
      for (int k = 0; k < c.perPort[p]; ++k) EXPECT_EQ(outputs[p]->GetLayerNumber(k, kMDefaultLayers), next++);
    }
    EXPECT_EQ(outputs.back()->IsFat(), c.lastFat);
    // A new model drops the modules of this case, together with the layers they hold, before the
    // next case starts.
    model = std::make_unique<MModel>(nullptr, "builtin.mod");
  }
}

TEST_F(Builtin, MergeTakesTheTypeOfItsFirstTypedInput) {
  MModule* m = Add(merge.get());
  // With nothing connected yet, this call creates the first input from the template; the line
  // after it adds the second by hand.
  MergeConfigPF(m, m);
  new MPort(m, StaticPort(merge.get(), "Input1"));
  std::vector<MPort*> inputs = Ports(m, 0);
  ASSERT_EQ(inputs.size(), 2u);
  ASSERT_TRUE(model->ConnectPorts(Ports(Add(raster.get()), 1)[0], inputs[0]));
  ASSERT_TRUE(model->ConnectPorts(Ports(Add(bitmap.get()), 1)[0], inputs[1]));
  // Both inputs are in use now, so this call has to add a third. The raster on the first input
  // decides the type: 2 for all inputs, even the one fed by a bitmap, and for the result.
  MergeConfigPF(m, m);
  inputs = Ports(m, 0);
  ASSERT_EQ(inputs.size(), 3u) << "a free port for the next input";
  for (MPort* port : inputs) EXPECT_EQ(port->GetType(), 2);
  EXPECT_EQ(m->GetNamedPort("Result1")->GetType(), 2);
}

TEST_F(Builtin, ExportWritesANativeFileWithoutTheTemporaryMark) {
  TempDir dir;
  std::unique_ptr<modeltest::StandInKind> exporter(MakeDefinition(
      "(Name String \"Export\")\n" +
      PortList("InputPorts", 1, "Input", "(Type String \"Any\")\n(LayerMax Integer 1024)\n" + kTemplate) +
      modeltest::InputGroup(modeltest::Parameter("(Name String \"Filename\")\n") +
                            modeltest::Parameter("(Name String \"OutputFormat\")\n") +
                            modeltest::Parameter("(Name String \"OverWrite\")\n(Value String \"1\")\n"))));
  MModule* m = Add(exporter.get());
  // Creates the input port from its template; without this call there would be no port at index 0
  // below.
  ExportConfigPF(m, m);
  MPort* input = Ports(m, 0).at(0);
  FILE* fp = Raster(dir.file("cache.zyq"), 2);
  // Puts the _MPIPE_TEMPORARY_FILE entry on the source, so that its absence from the exported file
  // shows that export does not copy it.
  MMarkTemporaryFile(fp);
  input->SetLayer(fp, 1, 2, 0, kMDefaultLayers);
  input->SetLayer(fp, 2, 2, 1, kMDefaultLayers);
  // Asks for a .tif name on purpose: the format parameter is empty, so export writes the native
  // format and swaps the extension to .zyq.
  m->GetNamedParameter("Filename")->SetValue(dir.file("result.tif").c_str());
  ASSERT_TRUE(ExportPF(m, nullptr)) << m->GetLog();
  const std::string out = dir.file("result.zyq");
  ASSERT_TRUE(DKCheck(out.c_str())) << "the native extension";
  EXPECT_FALSE(DKCheck(dir.file("result.tif").c_str()));
  FILE* result = GDBOpen(out.c_str(), "r");
  EXPECT_EQ(GDBChanNum(result), 2);
  EXPECT_EQ(GDBFetchMetaDataEntry(result, 1, 0, "_MPIPE_TEMPORARY_FILE"), nullptr);
  std::vector<uint8_t> line(5);
  int channel = 2;
  GDBByteChanIO(result, 0, 0, 3, 5, 1, line.data(), 5, 1, 1, &channel);
  EXPECT_EQ(line, std::vector<uint8_t>(5, 23));
  // Held by another opener, the file cannot be replaced.
  m->GetNamedParameter("Filename")->SetValue(out.c_str());
  EXPECT_FALSE(ExportPF(m, nullptr));
  EXPECT_NE(std::string(m->GetLog()).find("as it is currently in use."), std::string::npos) << m->GetLog();
  EXPECT_TRUE(m->IsFailed());
  GDBClose(result);
  // Appending to a pixel-interleaved file, which keeps its channels ordered
  // by type: the new channels go after those of their type or lower, each
  // addition shown by a counter.
  static std::vector<std::string> counted;
  // The hook lambdas capture nothing and can reach the vector only because it is static. Being
  // static it also keeps its content between runs, hence the clear.
  counted.clear();
  MCounterHooks hooks;
  hooks.CreateCounter = [](const char* text) -> void* {
    counted.push_back(text);
    // Only a handle that is not null is needed here; the other two hooks ignore it.
    return &counted;
  };
  hooks.CounterSetValue = [](void*, double value) { counted.push_back(std::to_string(static_cast<int>(value))); };
  hooks.DestroyCounter = [](void*) { counted.push_back("done"); };
  MSetCounterHooks(&hooks);
  // One channel of type 4, while the two layers to add are of type 1. They must therefore go in
  // front, and the old channel ends up as number 3.
  FILE* wide = GDBCreate(3, dir.file("append.zyq").c_str(), 5, 4, 1, 4, "PIXEL");
  GDBClose(wide);
  m->GetNamedParameter("Filename")->SetValue(dir.file("append.zyq").c_str());
  // With overwriting off, an existing file is extended instead of replaced.
  m->GetNamedParameter("OverWrite")->SetValue("0");
  // The refused export above left the module marked as failed; the mark is cleared before the next
  // run.
  m->SetFailed(0);
  ASSERT_TRUE(ExportPF(m, nullptr)) << m->GetLog();
  // The hooks are a local variable, so they are taken out before it goes out of scope.
  MSetCounterHooks(nullptr);
  // Each of the two added layers opens a counter, reports 0 and 100 and closes it, which gives
  // eight entries in all.
  const std::vector<std::string> twice = {"Adding new image layer...", "0", "100", "done"};
  std::vector<std::string> expected = twice;
  expected.insert(expected.end(), twice.begin(), twice.end());
  EXPECT_EQ(counted, expected);
  FILE* appended = GDBOpen(dir.file("append.zyq").c_str(), "r");
  ASSERT_EQ(GDBChanNum(appended), 3);
  EXPECT_EQ(GDBChanType(appended, 1), 1);
  EXPECT_EQ(GDBChanType(appended, 2), 1);
  EXPECT_EQ(GDBChanType(appended, 3), 4);
  GDBByteChanIO(appended, 0, 0, 3, 5, 1, line.data(), 5, 1, 1, &channel);
  EXPECT_EQ(line, std::vector<uint8_t>(5, 23));
  GDBClose(appended);
  input->ClearLayers(kMDefaultLayers);
  GDBClose(fp);
}

// The checks return 1 to accept a text and 0 to refuse it. Text without a number, such as "x",
// passes the even check just as "0" does, while zero and negative numbers are no powers of two.
TEST(ParameterChecks, OddEvenAndPowersOfTwo) {
  struct Case {
    ProcessFunction check;
    const char* text;
    int accepted;
  } cases[] = {
      {OddNumberPF, "-3", 1},
      {OddNumberPF, "4", 0},
      {OddNumberPF, "7", 1},
      {OddNumberPF, "0", 0},
      {EvenNumberPF, "0", 1},
      {EvenNumberPF, "-2", 1},
      {EvenNumberPF, "5", 0},
      {EvenNumberPF, "x", 1},
      {Power2NumberPF, "1", 1},
      {Power2NumberPF, "8", 1},
      {Power2NumberPF, "6", 0},
      {Power2NumberPF, "0", 0},
      {Power2NumberPF, "-4", 0},
      {Power2NumberPF, "4294967296", 1},
      {Power2NumberPF, "4294967297", 0},
  };
  // The two largest inputs are 2^32 and 2^32 + 1. Cut to 32 bits they would read as 0 and 1, and
  // both answers would come out the wrong way round. No module is needed, since the checks look at
  // the text alone.
  for (const Case& c : cases) EXPECT_EQ(c.check(nullptr, const_cast<char*>(c.text)), c.accepted) << c.text;
}

TEST(ParameterChecks, TheLibraryFindsThemByName) {
  IN_FRESH_PROCESS([] {
    RegisterImExportProcessFunctions();
    // The lower-case spelling shows that the lookup ignores case.
    EXPECT_EQ(FindProcessFunction("oddnumberpf", ""), OddNumberPF);
    EXPECT_EQ(FindProcessFunction("EvenNumberPF", ""), EvenNumberPF);
    EXPECT_EQ(FindProcessFunction("Power2NumberPF", ""), Power2NumberPF);
  });
}

TEST_F(Builtin, AnExportKeepsItsModelAndAnImportOfItLeavesTheFile) {
  TempDir dir;
  const std::string parameters =
      modeltest::InputGroup(modeltest::Parameter("(Name String \"Filename\")\n") +
                            modeltest::Parameter("(Name String \"SaveToText\")\n(Value String \"1\")\n") +
                            modeltest::Parameter("(Name String \"LayerSelection\")\n(IsMandatory Bool FALSE)\n"));
  const std::string any = "(Type String \"Any\")\n(LayerMax Integer 1024)\n(IsMandatory Bool FALSE)\n" + kTemplate;
  std::unique_ptr<modeltest::StandInKind> exporter(
      MakeDefinition("(Name String \"Export\")\n" + PortList("InputPorts", 1, "Input", any) + parameters));
  std::unique_ptr<modeltest::StandInKind> importer(
      MakeDefinition("(Name String \"Import\")\n" + PortList("OutputPorts", 1, "Output", any) + parameters));
  MModule* m = Add(exporter.get());
  ExportConfigPF(m, m);
  FILE* fp = Raster(dir.file("cache.zyq"), 1);
  Ports(m, 0).at(0)->SetLayer(fp, 1, 2, 0, kMDefaultLayers);
  // From here on only the input port keeps the cache file open.
  GDBClose(fp);
  const std::string out = dir.file("kept.zyq");
  m->GetNamedParameter("Filename")->SetValue(out.c_str());
  // Counts the names containing "tmp" in the home directory, to compare after the export: a
  // scratch file left behind would raise the number. grep fails when it counts zero, so "|| true"
  // keeps the command successful.
  const std::string before = CommandOutput("ls " + std::string(getenv("HOME")) + " 2>/dev/null | grep -c tmp || true");
  ASSERT_TRUE(ExportPF(m, nullptr)) << m->GetLog();
  EXPECT_EQ(CommandOutput("ls " + std::string(getenv("HOME")) + " 2>/dev/null | grep -c tmp || true"), before);
  FILE* result = GDBOpen(out.c_str(), "r");
  // The model is stored as text in a segment of type 140, and the segment's description is the
  // name of the model that made the export.
  int segment = GDBSegNext(result, 140, 0);
  ASSERT_GT(segment, 0);
  char description[GDB_DESCRIPTION_SIZE + 1] = {};
  GDBSegDescIO(result, 0, 140, segment, description);
  EXPECT_STREQ(description, "builtin.mod");
  GDBTextHandle text{};
  GDBTextAccess(result, &text, "r", segment, nullptr);
  char line[256] = {};
  std::string first;
  // Read to its end, the text releases its handle.
  while (GDBTextRead(&text, line, sizeof line))
    if (first.empty()) first = line;
  EXPECT_EQ(first.substr(0, 14), "(Model SubTree");
  GDBClose(result);
  // A later model imports the result and lets the import go again.
  model = std::make_unique<MModel>(nullptr, "later.mod");
  MModule* in = Add(importer.get());
  in->GetNamedParameter("Filename")->SetValue(out.c_str());
  // A selection is the file name followed by layer keys, all separated by bars. Here "1^1" picks
  // channel 1.
  in->GetNamedParameter("LayerSelection")->SetValue((out + "|1^1").c_str());
  ImportConfigPF(in, in);
  ASSERT_EQ(Ports(in, 1).size(), 1u);
  EXPECT_EQ(Ports(in, 1)[0]->GetLayerCount(kMDefaultLayers), 1);
  model->DeleteModule(in);
  // Runs the events the deletion may have queued before looking at the disk. The imported file is
  // not a temporary one, so letting go of it must not delete it.
  dispatcher->DispatchLoop(EvAllButLowest);
  EXPECT_TRUE(DKCheck(out.c_str()));
}

TEST_F(Builtin, AvhrrPortsFollowTheImportType) {
  std::unique_ptr<modeltest::StandInKind> avhrr(MakeDefinition(
      "(Name String \"Avhrr\")\n" + PortList("OutputPorts", 1, "Output", "(Type String \"Any\")\n" + kTemplate) +
      modeltest::InputGroup(modeltest::Parameter("(Name String \"AvhrrType\")\n"))));
  MModule* m = Add(avhrr.get());
  // One module goes through all the kinds in turn, so each call must also remove the ports of the
  // kind before: three ports, then two, then one, then none for an unknown kind.
  struct Case {
    const char* kind;
    std::vector<std::string> ports;
  } cases[] = {{"lac/hrpt", {"OutputAvhrr:140", "OutputOrbit:160", "OutputGCP:214"}},
               {"GAC", {"OutputAvhrr:140", "OutputGCP:214"}},
               {"AES10", {"OutputAvhrr:140"}},
               {"other", {}}};
  for (const Case& c : cases) {
    m->GetNamedParameter("AvhrrType")->SetValue(c.kind);
    AvhrrConfigPF(m, m);
    std::vector<std::string> found;
    // Name and type are joined into one string, so a single comparison covers the count, order,
    // names and types of the ports.
    for (MPort* port : Ports(m, 1))
      found.push_back(std::string(port->GetName()) + ":" + std::to_string(port->GetType()));
    EXPECT_EQ(found, c.ports) << c.kind;
  }
}

TEST_F(Builtin, MarshallGathersTheInputsInOneTemporaryFile) {
  TempDir dir;
  std::unique_ptr<modeltest::StandInKind> marshall(MakeDefinition(
      "(Name String \"Marshall\")\n" +
      PortList("InputPorts", 1, "Input", "(Type String \"Any\")\n(LayerMax Integer 16)\n" + kTemplate) +
      PortList("OutputPorts", 1, "Output", "(Type String \"Any\")\n(LayerMax Integer 16)\n" + kTemplate)));
  MModule* m = Add(marshall.get());
  // Creates one input and one output from the templates; the second input is added by hand on the
  // next line.
  MarshallConfigPF(m, nullptr);
  new MPort(m, StaticPort(marshall.get(), "Input1"));
  std::vector<MPort*> inputs = Ports(m, 0);
  ASSERT_EQ(inputs.size(), 2u);
  FILE* a = Raster(dir.file("a.zyq"), 2);
  FILE* b = Raster(dir.file("b.zyq"), 1);
  inputs[0]->SetLayer(a, 2, 2, 0, kMDefaultLayers);
  inputs[1]->SetLayer(b, 1, 2, 0, kMDefaultLayers);
  inputs[1]->SetLayer(a, 1, 2, 1, kMDefaultLayers);
  // The inputs hold both files through their layers, so the data stays readable for MarshallPF.
  GDBClose(a);
  GDBClose(b);
  ASSERT_TRUE(MarshallPF(m, nullptr));
  std::vector<MPort*> outputs = Ports(m, 1);
  ASSERT_EQ(outputs.size(), 1u);
  MPort* out = outputs[0];
  EXPECT_EQ(out->GetType(), 2);
  ASSERT_EQ(out->GetLayerCount(kMDefaultLayers), 3);
  FILE* fp = out->GetLayerFile(0, kMDefaultLayers);
  // The name is copied now because the handle may not be used once the last layer is released.
  std::string name = fp2filename(fp);
  EXPECT_STREQ(GDBFetchMetaDataEntry(fp, 1, 0, "_MPIPE_TEMPORARY_FILE"), "TRUE");
  std::vector<uint8_t> line(5);
  int expected[] = {20, 10, 10};
  for (int i = 0; i < 3; ++i) {
    int channel = out->GetLayerNumber(i, kMDefaultLayers);
    GDBByteChanIO(fp, 0, 0, 0, 5, 1, line.data(), 5, 1, 1, &channel);
    EXPECT_EQ(line[0], expected[i]) << i;
  }
  for (MPort* port : inputs) port->ClearLayers(kMDefaultLayers);
  // The output is the last holder of the temporary file, and releasing it removes the file from
  // disk.
  out->ClearLayers(kMDefaultLayers);
  EXPECT_FALSE(DKCheck(name.c_str())) << "the last holder deleted it";
}

TEST_F(Builtin, ALocalImportWorksOnCopies) {
  TempDir dir;
  std::unique_ptr<modeltest::StandInKind> importer(MakeDefinition(
      "(Name String \"Import\")\n" +
      PortList("OutputPorts", 1, "Output", "(Type String \"Any\")\n(LayerMax Integer 16)\n" + kTemplate) +
      modeltest::InputGroup(modeltest::Parameter("(Name String \"Filename\")\n") +
                            modeltest::Parameter("(Name String \"LayerSelection\")\n") +
                            modeltest::Parameter("(Name String \"Local\")\n"))));
  FILE* fp = Raster(dir.file("scene.zyq"), 2);
  GDBLayer_t* roads = GDBCreateLayer(fp, "roads", "", "");
  ASSERT_NE(roads, nullptr);
  int id = GDBCreateShape(roads, -1);
  const GDBVertex line[2] = {{1.5, 2.5, 0}, {3.5, 0.5, 0}};
  GDBSetVertices(roads, id, 2, line);
  // The segment number is taken before the close, since the layer structure belongs to the open
  // file.
  int segment = roads->nSegment;
  GDBClose(fp);
  MModule* m = Add(importer.get());
  m->GetNamedParameter("Filename")->SetValue(dir.file("scene.zyq").c_str());
  std::string vectorKey = MLayerInfo(kMPortVector, segment, nullptr, nullptr, nullptr).GetKey();
  m->GetNamedParameter("LayerSelection")->SetValue((dir.file("scene.zyq") + "|1^2|1^1|" + vectorKey).c_str());
  struct Case {
    const char* local;
    bool copied;
  } cases[] = {{"0", false}, {"1", true}};
  for (const Case& c : cases) {
    m->GetNamedParameter("Local")->SetValue(c.local);
    ASSERT_TRUE(ImportPF(m, nullptr)) << m->GetLog();
    // Channels and vectors go to separate ports. The second round must again find two, so a
    // repeated import does not pile up ports.
    ASSERT_EQ(Ports(m, 1).size(), 2u);
    MPort* out = Ports(m, 1).at(0);
    ASSERT_EQ(out->GetLayerCount(kMDefaultLayers), 2);
    FILE* held = out->GetLayerFile(0, kMDefaultLayers);
    std::string name = fp2filename(held);
    // A local import holds a file with another name; otherwise the port holds the scene itself.
    EXPECT_EQ(name != dir.file("scene.zyq"), c.copied) << name;
    std::vector<uint8_t> pixels(5);
    int channel = out->GetLayerNumber(0, kMDefaultLayers);
    GDBByteChanIO(held, 0, 0, 1, 5, 1, pixels.data(), 5, 1, 1, &channel);
    EXPECT_EQ(pixels[2], 21) << "the second channel first";

    // The vector layer too: a copy with the same line in a file of its own.
    MPort* shapes = Ports(m, 1).at(1);
    ASSERT_EQ(shapes->GetLayerCount(kMDefaultLayers), 1);
    EXPECT_TRUE(MIsVectorType(shapes->GetLayerType(0, kMDefaultLayers)));
    FILE* vectors = shapes->GetLayerFile(0, kMDefaultLayers);
    std::string vectorName = fp2filename(vectors);
    EXPECT_EQ(vectorName != dir.file("scene.zyq"), c.copied) << vectorName;
    // In a copy the layer may have a different segment number, so it is looked up through the port
    // and not through the number saved above.
    GDBLayer_t* copy = GDBGetLayer(vectors, shapes->GetLayerNumber(0, kMDefaultLayers));
    ASSERT_NE(copy, nullptr);
    int first = GDBGetFirst(copy);
    ASSERT_NE(first, -1);
    int count = 0;
    // The vertices stay in the layer's own memory: they are not freed here and are read before the
    // port lets go of the file.
    const GDBVertex* vertices = GDBGetVerticesRef(copy, first, &count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(vertices[0].x, 1.5);
    EXPECT_EQ(vertices[1].y, 0.5);
    EXPECT_EQ(GDBGetNext(copy, first), -1);

    out->ClearLayers(kMDefaultLayers);
    shapes->ClearLayers(kMDefaultLayers);
    // Releasing the last layer deletes a copy, but the original scene must remain. The names saved
    // earlier make the check possible after the handles are gone.
    EXPECT_EQ(DKCheck(name.c_str()) != 0, !c.copied);
    EXPECT_EQ(DKCheck(vectorName.c_str()) != 0, !c.copied);
  }
}

TEST_F(Builtin, ExportKeepsLinksAndWritesGeoreferencingSegments) {
  TempDir dir;
  std::unique_ptr<modeltest::StandInKind> exporter(
      MakeDefinition("(Name String \"Export\")\n" +
                     PortList("InputPorts", 1, "Input", "(Type String \"Any\")\n(LayerMax Integer 16)\n" + kTemplate) +
                     modeltest::InputGroup(modeltest::Parameter("(Name String \"Filename\")\n") +
                                           modeltest::Parameter("(Name String \"OutputFormat\")\n"))));
  FILE* a = Raster(dir.file("a.zyq"), 2);
  GDBClose(a);
  // This file stores no pixels for its channel. The next call makes channel 1 refer to channel 2
  // of a.zyq, so the two numbers differ and a mix-up would show.
  FILE* linked = GDBCreate(3, dir.file("linked.zyq").c_str(), 5, 4, 1, 1, "FILENOCREATE");
  IDBSetGDBChanFile(linked, 1, dir.file("a.zyq").c_str(), 1, nullptr, 2);
  GDBClose(linked);
  linked = GDBOpen(dir.file("linked.zyq").c_str(), "r");
  MModule* m = Add(exporter.get());
  ExportConfigPF(m, m);
  // The local name hides the fixture's definition called raster for the rest of this test.
  MPort* raster = Ports(m, 0).at(0);
  raster->SetLayer(linked, 1, 2, 0, kMDefaultLayers);
  MPort* geo = new MPort(m, StaticPort(exporter.get(), "Input1"));
  // The port is made from an "Any" template, so it is given the georeferencing type 150 before it
  // takes a layer of that type.
  geo->SetType(150, 1);
  ASSERT_TRUE(geo->SetLayer(linked, 1, 150, 0, kMDefaultLayers));
  GDBClose(linked);
  const std::string out = dir.file("out.zyq");
  m->GetNamedParameter("Filename")->SetValue(out.c_str());
  // The same format number and option with which linked.zyq was created above.
  m->GetNamedParameter("OutputFormat")->SetValue("3|FILENOCREATE");
  ASSERT_TRUE(ExportPF(m, nullptr)) << m->GetLog();
  FILE* result = GDBOpen(out.c_str(), "r");
  char name[1024] = {};
  int type = 0, window[4] = {}, channel = 0;
  ASSERT_TRUE(IDBGetGDBChanInfo(result, 1, name, sizeof name, &type, window, &channel));
  // The exported channel must point straight at a.zyq, channel 2, and not at linked.zyq, from
  // which it was exported.
  EXPECT_NE(std::string(name).find("a.zyq"), std::string::npos) << name;
  EXPECT_EQ(channel, 2);
  std::vector<uint8_t> line(5);
  int one = 1;
  GDBByteChanIO(result, 0, 0, 3, 5, 1, line.data(), 5, 1, 1, &one);
  EXPECT_EQ(line[0], 23);
  // The search starts after segment 1, so it finds only a georeferencing segment that the export
  // added.
  int segment = GDBSegNext(result, 150, 1);
  ASSERT_GT(segment, 1) << "a segment of its own";
  char state[4] = {}, segmentName[16] = {};
  int kind = 0, start = 0, size = 0;
  IDBSegInfo(result, segment, state, &kind, segmentName, &start, &size);
  EXPECT_EQ(std::string(segmentName).substr(0, 6), "OutGeo");
  GDBClose(result);
  raster->ClearLayers(kMDefaultLayers);
  geo->ClearLayers(kMDefaultLayers);
}

TEST_F(Builtin, ANewCacheOnTheSplitInputReshapesItsOutputs) {
  TempDir dir;
  // The definition below refers to SplitConfigPF by name, so the name has to be registered first.
  RegisterImExportProcessFunctions();
  const std::string any = "(Type String \"Any\")\n(LayerMax Integer 1024)\n";
  std::unique_ptr<modeltest::StandInKind> configured(
      MakeDefinition("(Name String \"Split\")\n(ConfigChangePF String \"SplitConfigPF\")\n" +
                     PortList("InputPorts", 1, "Input", any) + PortList("OutputPorts", 1, "Output", any + kTemplate)));
  MModule* m = Add(configured.get());
  ASSERT_EQ(Ports(m, 1).size(), 1u) << "the first output comes with the module";
  MModule* source = Add(raster.get());
  ASSERT_TRUE(model->ConnectPorts(Ports(source, 1)[0], m->GetNamedPort("Input1")));
  EXPECT_FALSE(Ports(m, 1)[0]->IsFat());
  FILE* fp = Raster(dir.file("three.zyq"), 3);
  // The layers are set on the pipe between the modules, as a new cache from the source would be,
  // and the split module has to notice the change by itself.
  MPipe* pipe = m->GetNamedPort("Input1")->GetPipe();
  for (int i = 0; i < 3; ++i) pipe->SetLayer(fp, i + 1, 2, i);
  GDBClose(fp);
  // Runs the queued events, so that the change reaches the split module and its outputs are
  // reshaped; no config function is called directly.
  dispatcher->DispatchLoop(EvAllButLowest);
  // Its one output takes all three layers now.
  EXPECT_TRUE(Ports(m, 1)[0]->IsFat());
  EXPECT_EQ(Ports(m, 1)[0]->GetType(), 2);
  pipe->ClearLayers();
  // The model is dropped here because its module uses the local definition, which is destroyed at
  // the end of this test, before TearDown runs.
  model.reset();
}

}  // namespace m_imexport_test
