/*
 * Runs streaming modules over small rasters and checks which chunks the process function is
 * handed, what reaches the output, and how each of the functions involved can end a run. The
 * registered functions are plain function pointers, so they report through the global gSeen and
 * take their results from globals that SetUp resets. Run() does the common work: it writes the
 * input, connects the ports, prepares the output, executes and reads a layer back. The last test
 * leaves streaming aside and checks that configuration changes are collected while a module holds
 * them.
 */
#include "model/m_streaming.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_port.h"
#include "model/pfuncman.h"
#include "pftest.h"
#include "testsupport.h"

namespace m_streaming_test {

namespace {

using pftest::Key;
using pftest::Port;
using pftest::Tree;

// Calls are counted once per process call; floats and bytes tell which kind of buffer layer 0 had
// in that call. Tests with several runs reset the counters themselves.
struct Seen {
  int calls = 0;
  int floats = 0;
  int bytes = 0;
  int otherChunks = 0;
  int initialized = 0;
  int cleaned = 0;
};
Seen gSeen;
int gCleanupResult = 1;
int gInitResult = 1;

// Copies the line of "In" plus one into "Out", noting what it was handed.
int LinePF(MModule* module, void*) {
  // Counted before the chunks are looked at, so a call that fails for want of a chunk still shows.
  ++gSeen.calls;
  MSRChunk* in = module->GetPortChunk("In");
  MSRChunk* out = module->GetPortChunk("Out");
  if (module->GetPortChunk("Other")) ++gSeen.otherChunks;
  if (!in || !out) return 0;
  if (in->GetFloatBuffer(0)) ++gSeen.floats;
  if (in->GetByteBuffer(0)) ++gSeen.bytes;
  for (int i = 0; i < in->GetLayerCount(); ++i)
    for (int k = 0; k < in->GetWidth(); ++k) {
      // A chunk has either float or byte buffers here, and the getter for the other kind gives
      // null, so one of the two branches writes each value.
      if (float* f = in->GetFloatBuffer(i)) out->GetFloatBuffer(i)[k] = f[k] + 1;
      if (unsigned char* b = in->GetByteBuffer(i)) out->GetByteBuffer(i)[k] = static_cast<unsigned char>(b[k] + 1);
    }
  return 1;
}
// The comma counts the call first and then answers the result the test has set.
int InitPF(MModule*, void*) { return ++gSeen.initialized, gInitResult; }
int CleanPF(MModule*, void*) { return ++gSeen.cleaned, gCleanupResult; }

int gProgressCalls = 0;
int gStopAt = -1;
// Answers 0, which cancels, exactly on call number gStopAt. The counter starts at 0 and grows, so
// the default of -1 is never met.
int Progress(double, const char*, void*) { return ++gProgressCalls != gStopAt; }

// "Out" names "In" as its master and so belongs to the stream; "Other" has no master and is
// connected but not streamed.
std::string Common(const char* streamType = "Raster") {
  return Key("Name", "String", "Stream") + Tree("InputPorts", Port("In", streamType) + Port("Other")) +
         Tree("OutputPorts", Port("Out", "Raster", "In"));
}

std::string Functions(const std::string& types) {
  return Key("ProcessFunc", "String", "StreamLinePF") + Key("InitializeFunc", "String", "StreamInitPF") +
         Key("CleanupFunc", "String", "StreamCleanPF") + Key("StreamingPort", "String", "In") + types;
}

class Streaming : public ::testing::Test {
 protected:
  void SetUp() override {
    gSeen = Seen();
    gCleanupResult = gInitResult = 1;
    gProgressCalls = 0;
    gStopAt = -1;
    RegisterProcessFunction("StreamLinePF", "", LinePF);
    RegisterProcessFunction("StreamInitPF", "", InitPF);
    RegisterProcessFunction("StreamCleanPF", "", CleanPF);
  }
  // Runs a module of the definition over a raster of that many lines and
  // answers the result; `out` gets the output's first layer.
  int Run(MSStreamingModule* definition, int lines, int type, std::vector<float>* out = nullptr) {
    // The counter gives each run in a test a file name of its own.
    std::string in = dir.file("in" + std::to_string(++files) + ".zyq");
    // Layers count from 1 here. In the runs of type 1 the largest value is 20 + 4 + 200 = 224, so
    // adding one still fits a byte.
    pftest::WriteRaster(in, 5, lines, 2, type, [](int c, int x, int y) { return 10 * c + x + 100 * y; });
    MModule module(1, definition, nullptr);
    module.SetProgressFunction(Progress, nullptr, 100);
    pftest::GiveFile(module.GetNamedPort("In"), in);
    pftest::GiveFile(module.GetNamedPort("Other"), in);
    // The output layers have to exist before Execute, with the size and type of the input.
    module.GetNamedPort("Out")->SetupRasterLayers(2, 5, lines, type, nullptr);
    int result = definition->Execute(&module);
    if (out) *out = pftest::ReadLayer(module.GetNamedPort("Out")->GetLayerFile(0, kMDefaultLayers), 1);
    // The chunks last only as long as the run. This is checked after failed and cancelled runs
    // too.
    EXPECT_EQ(module.GetPortChunk("In"), nullptr);
    return result;
  }
  pftest::Dispatching events;
  TempDir dir;
  int files = 0;
};

}  // namespace

TEST_F(Streaming, TheDataTypeListDecidesBetweenByteAndFloatChunks) {
  struct Case {
    std::string types;
    int type;
    bool floats;
  };
  const Case cases[] = {
      {"", 1, false},
      {"(StreamingDataTypes StringList \"8U\" \"32R\")\n", 1, false},
      {"(StreamingDataTypes StringList \"32R\" \"16S\")\n", 4, true},
  };
  for (const Case& c : cases) {
    gSeen = Seen();
    auto definition = pftest::Streaming(Functions(c.types), Common());
    // An empty type list supports 8U as well; the list without 8U is the one that refuses it.
    EXPECT_EQ(definition->IsDataTypeSupported("8U"), c.floats ? 0 : 1);
    std::vector<float> out;
    EXPECT_EQ(Run(definition.get(), 3, c.type, &out), 1) << c.types;
    // One call for each of the three lines.
    EXPECT_EQ(gSeen.calls, 3);
    EXPECT_EQ(gSeen.floats, c.floats ? 3 : 0) << c.types;
    EXPECT_EQ(gSeen.bytes, c.floats ? 0 : 3) << c.types;
    // One more than the input, written back line by line.
    EXPECT_EQ(out[0], 11);
    EXPECT_EQ(out[5 * 2 + 4], 10 + 4 + 200 + 1);
    EXPECT_EQ(gSeen.otherChunks, 0) << "a port neither streamed nor mastered by the stream";
    EXPECT_EQ(gSeen.initialized, 1);
    EXPECT_EQ(gSeen.cleaned, 1);
  }
}

TEST_F(Streaming, ACancelStopsAfterTheLineItCameOnIsWritten) {
  auto definition = pftest::Streaming(Functions("(StreamingDataTypes StringList \"32R\")\n"), Common());
  // Progress is reported once per line, so the tenth report, which answers 0, comes with line
  // index 9.
  gStopAt = 10;
  std::vector<float> out;
  EXPECT_EQ(Run(definition.get(), 100, 4, &out), 0);
  EXPECT_EQ(gSeen.calls, 10);
  EXPECT_EQ(out[9 * 5], 10 + 900 + 1);
  EXPECT_EQ(out[10 * 5], 0);
  // A cancelled run skips the clean-up function.
  EXPECT_EQ(gSeen.cleaned, 0);
}

TEST_F(Streaming, TheFunctionsResultsEndTheRun) {
  auto definition = pftest::Streaming(Functions(""), Common());
  gCleanupResult = 0;
  EXPECT_EQ(Run(definition.get(), 2, 1), 0) << "the clean-up's result is the run's";
  gSeen = Seen();
  gInitResult = 0;
  EXPECT_EQ(Run(definition.get(), 2, 1), 0);
  // A failing initialize function ends the run before the first line, and the clean-up is not
  // called either.
  EXPECT_EQ(gSeen.calls, 0);
  EXPECT_EQ(gSeen.cleaned, 0);
  auto without = pftest::Streaming(Key("StreamingPort", "String", "In"), Common());
  EXPECT_EQ(without->GetProcessFunction(), nullptr);
  // Without a process function the definition can be built, but its run fails.
  EXPECT_EQ(Run(without.get(), 2, 1), 0);
}

TEST_F(Streaming, AVectorStreamAlwaysFails) {
  auto definition = pftest::Streaming(Functions(""), Common("Vector"));
  // Validation accepts the vector stream; it is Execute that refuses it, before the process
  // function is called.
  EXPECT_TRUE(definition->Validate());
  MModule module(1, definition.get(), nullptr);
  EXPECT_EQ(definition->Execute(&module), 0);
  EXPECT_EQ(gSeen.calls, 0);
  EXPECT_EQ(gSeen.cleaned, 0);
  auto unknown = pftest::Streaming(
      Key("ProcessFunc", "String", "StreamLinePF") + Key("StreamingPort", "String", "Nowhere"), Common());
  // The streaming port has to name a port of the definition, and "Nowhere" is none.
  EXPECT_FALSE(unknown->Validate());
}

TEST_F(Streaming, TheDefinitionWritesBackItsKeys) {
  auto definition = pftest::Streaming(Functions("(StreamingDataTypes StringList \"32R\")\n"), Common());
  std::unique_ptr<PTNSubTree> tree(definition->Serialize());
  auto text = [&](const char* key) {
    // A missing key reads as "-", so it shows in the comparison instead of putting a null into a
    // std::string.
    auto* node = static_cast<const PTNString*>(tree->GetChild(key, "PTNString"));
    return std::string(node && node->GetValue() ? node->GetValue() : "-");
  };
  EXPECT_EQ(text("ProcessFunc"), "StreamLinePF");
  EXPECT_EQ(text("InitializeFunc"), "StreamInitPF");
  EXPECT_EQ(text("StreamingPort"), "In");
  EXPECT_NE(tree->GetChild("StreamingDataTypes", "PTNStringList"), nullptr);
  // The keys shared by the module kinds go into a nested node, beside the streaming keys and not
  // among them.
  EXPECT_NE(tree->GetChild("MStaticModule", "PTNSubTree"), nullptr);
}

namespace {

// Never reset, so the test compares it with a value taken just before.
int gConfigChanges = 0;
int CountConfigChange(MModule*, void*) { return ++gConfigChanges; }

}  // namespace

TEST(ConfigurationChanges, AConnectionChangeRunsTheFunctionOnceAfterTheHold) {
  pftest::Dispatching events;
  RegisterProcessFunction("StreamCountConfigPF", "", CountConfigChange);
  auto source = pftest::Batch("LINTRN", Key("Name", "String", "Source") + Tree("OutputPorts", Port("Out")));
  auto sink =
      pftest::Batch("LINTRN", Key("Name", "String", "Sink") + Key("ConfigChangePF", "String", "StreamCountConfigPF") +
                                  Tree("InputPorts", Port("In")));
  // Declared after the two definitions, so it is destroyed before the definitions its modules were
  // built on.
  MModel model(nullptr, "config.mod");
  auto* from = new MModule(model.GetNewModuleId(), source.get(), nullptr);
  auto* to = new MModule(model.GetNewModuleId(), sink.get(), nullptr);
  model.AddModule(from);
  model.AddModule(to);
  int before = gConfigChanges;
  ASSERT_TRUE(model.ConnectPorts(from->GetNamedPort("Out"), to->GetNamedPort("In")));
  EXPECT_GT(gConfigChanges, before) << "a pipe attached";
  auto* held = new MModule(model.GetNewModuleId(), sink.get(), nullptr);
  model.AddModule(held);
  before = gConfigChanges;
  held->HoldConfigChanges();
  // The explicit change and the connection that follows are two changes during one hold. They
  // leave one pending mark, and the release runs the function once, not twice.
  held->ConfigChange(held);
  ASSERT_TRUE(model.ConnectPorts(from->GetNamedPort("Out"), held->GetNamedPort("In")));
  EXPECT_EQ(gConfigChanges, before) << "held";
  EXPECT_TRUE(held->IsConfigChangePending());
  held->ReleaseConfigChanges();
  EXPECT_EQ(gConfigChanges, before + 1) << "once on release";
}

}  // namespace m_streaming_test
