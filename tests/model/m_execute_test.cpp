/*
 * Runs small models end to end and checks which modules ran, in what order, and what their logs
 * say. Module definitions are built as text, parsed, and tied by name to registered process
 * functions. Those functions are plain callbacks, so they report through file-level globals that
 * the fixture resets before each test. A test adds modules, connects output ports to input ports,
 * executes the model, and then compares the globals, logs and module states. Models are destroyed
 * before the dispatcher, which must still deliver what they leave queued.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/xom/dispatcher.h"
#include "model/m_event.h"
#include "model/m_model.h"
#include "model/m_modkinds.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_pipe.h"
#include "model/m_port.h"
#include "model/m_portarea.h"
#include "model/m_staticmodule.h"
#include "model/pfuncman.h"
#include "modeltest.h"
#include "testsupport.h"

namespace m_execute_test {

namespace {

// Short names of the modules in the order their process functions were really entered; a module
// refused beforehand leaves no entry.
std::vector<std::string> gRan;
std::string gTrace;
// Raising this above the limit of 2 layers on the Pass module's input makes that module fail.
int gLayersOut = 1;

// Port area 1 holds the outputs and area 0 the inputs. Both helpers give null for a module without
// such a port.
MPort* OutPort(MModule* m) { return m->GetPortAreaAt(1)->GetPortCount() ? m->GetPortAreaAt(1)->GetPort(0) : nullptr; }
MPort* InPort(MModule* m) { return m->GetPortAreaAt(0)->GetPortCount() ? m->GetPortAreaAt(0)->GetPort(0) : nullptr; }

// A source: a new temporary raster of gLayersOut channels on its output.
int SourcePF(MModule* module, void*) {
  gRan.push_back(module->GetShortName());
  FILE* fp = MCreateLayerFile(0, nullptr, 4, 3, gLayersOut, 1, "BAND");
  if (!fp) return 0;
  // Channels in the file count from 1, layer slots on the port from 0. The file is released only
  // after every layer has been handed to the port.
  for (int i = 0; i < gLayersOut; ++i) OutPort(module)->SetLayer(fp, i + 1, 2, i, kMDefaultLayers);
  MReleaseLayerFile(fp);
  return 1;
}

// Hands its input layers on, asking the progress function once on the way.
int PassPF(MModule* module, void*) {
  gRan.push_back(module->GetShortName());
  // The answer is not looked at and the function still returns 1. The model has to notice a
  // refusal by itself, which the abort test relies on.
  module->SetProgress(0.5, "half");
  MPort* in = InPort(module);
  for (int i = 0; i < in->GetLayerCount(kMDefaultLayers); ++i)
    OutPort(module)->SetLayer(in->GetLayerFile(i, kMDefaultLayers), in->GetLayerNumber(i, kMDefaultLayers), 2, i,
                              kMDefaultLayers);
  return 1;
}

int gProgressCalls = 0;
// The number of the progress call to refuse, counting from 1. The counter never reaches -1, so
// that value refuses nothing.
int gRefuseAt = -1;
int Progress(double, const char*, void*) { return ++gProgressCalls != gRefuseAt; }

std::vector<int> gBeeps;
// Keeps the beep value of each execution event, so that the whole sequence of a run can be
// compared at once.
void RecordBeep(XOMEvent* event) {
  if (event->GetCode() == MModelExecutionEvent::Code) gBeeps.push_back(static_cast<MModelExecutionEvent*>(event)->beep);
}

const std::string kRaster = "(Type String \"Raster\")\n";
const std::string kOutput = kRaster + "(IsMandatory Bool FALSE)\n(LayerMax Integer 4)\n";

// Wraps a static module description in a batch module that names its process function. The common
// part carries the ports and parameters as ready-made text.
std::string Definition(const char* name, const char* function, const std::string& common) {
  return std::string("(MSBatchModule SubTree\n(ProcessFunc String \"") + function +
         "\")\n(MStaticModule SubTree\n(Name String \"" + name + "\")\n" + common + ")\n)\n";
}

// The parsed tree lives only for this call; the caller owns the definition that is returned.
std::unique_ptr<MStaticModule> Read(const std::string& text) {
  std::unique_ptr<PTNSubTree> tree(modeltest::ParseText(text));
  return std::unique_ptr<MStaticModule>(MReadBatchModule(tree.get()));
}

class Execution : public ::testing::Test {
 protected:
  void SetUp() override {
    gRan.clear();
    gBeeps.clear();
    gLayersOut = 1;
    gProgressCalls = 0;
    gRefuseAt = -1;
    IDBRegister();
    dispatcher = new XOMDispatcher;
    dispatcher->InstallAppDispatcher([](int) { return 0; });
    RegisterProcessFunction("ExecSourcePF", "", SourcePF);
    RegisterProcessFunction("ExecPassPF", "", PassPF);
    // Outputs that a process function fills itself, none made after a master.
    const std::string out = modeltest::PortList("OutputPorts", 1, "Out", kOutput);
    const std::string in = modeltest::PortList("InputPorts", 1, "In", kRaster + "(LayerMax Integer 2)\n");
    source = Read(Definition("Source", "ExecSourcePF", out));
    pass = Read(Definition("Pass", "ExecPassPF", in + out));
    // Its mandatory parameter starts out empty, so this module cannot run until a test fills it
    // in.
    needy = Read(Definition("Needy", "ExecSourcePF",
                            out + modeltest::InputGroup(modeltest::Parameter(
                                      "(Name String \"Must\")\n(IsMandatory Bool TRUE)\n(Value String \"\")\n"))));
    model = std::make_unique<MModel>(nullptr, "run.mod");
    model->SetProgressFunction(Progress, nullptr);
    // Immediate delivery records the beeps during Execute, without a dispatch loop afterwards.
    model->AddCallback(MModelExecutionEvent::Code, RecordBeep, EvImmediate, nullptr, nullptr);
  }
  // The model goes first, then the loop handles what is still queued, and only then can the
  // dispatcher be deleted.
  void TearDown() override {
    model.reset();
    dispatcher->DispatchLoop(EvAllButLowest);
    delete dispatcher;
  }
  // The order of these calls is the order of the model's module list, which decides how many
  // passes a run needs.
  MModule* Add(MStaticModule* definition) {
    auto* module = new MModule(model->GetNewModuleId(), definition, nullptr);
    model->AddModule(module);
    return module;
  }
  // A failed assertion here leaves only this helper, not the test that called it.
  void Connect(MModule* from, MModule* to) { ASSERT_TRUE(model->ConnectPorts(OutPort(from), InPort(to))); }
  // Runs the model and returns how many passes it made, by counting the pass lines in its debug
  // trace. Level 3 is set for the run so that those lines appear, and the former level and handler
  // are restored afterwards.
  int Passes() {
    gTrace.clear();
    int saved = DebugMode;
    DebugMode = 3;
    // The handler is a plain function pointer, so the lambda captures nothing and appends to a
    // global.
    DebugHandler old = InstallDebugHandler([](const char* text) { gTrace += text; });
    model->Execute();
    InstallDebugHandler(old);
    DebugMode = saved;
    int passes = 0;
    for (size_t at = gTrace.find("<MModel::Execute() pass"); at != std::string::npos;
         at = gTrace.find("<MModel::Execute() pass", at + 1))
      ++passes;
    return passes;
  }

  XOMDispatcher* dispatcher = nullptr;
  std::unique_ptr<MStaticModule> source, pass, needy;
  std::unique_ptr<MModel> model;
};

}  // namespace

// A pass walks the list once and runs what is ready. Listed source first, all three modules run in
// pass 1 and pass 2 finds nothing left. Listed in reverse, each pass frees only one module, so
// three passes do the work and a fourth ends the run. The modules run in the same order either
// way.
TEST_F(Execution, PassesFollowTheModuleListOrder) {
  struct Case {
    bool reversed;
    int passes;
  } cases[] = {{true, 4}, {false, 2}};
  for (const Case& c : cases) {
    // A fresh model for each case, without the progress function and beep callback that SetUp gave
    // the first one.
    model = std::make_unique<MModel>(nullptr, "run.mod");
    gRan.clear();
    MModule *a, *b, *cc;
    if (c.reversed) {
      cc = Add(pass.get());
      b = Add(pass.get());
      a = Add(source.get());
    } else {
      a = Add(source.get());
      b = Add(pass.get());
      cc = Add(pass.get());
    }
    Connect(a, b);
    Connect(b, cc);
    EXPECT_EQ(Passes(), c.passes) << c.reversed;
    EXPECT_EQ(gRan, (std::vector<std::string>{"Source", "Pass", "Pass"}));
    EXPECT_FALSE(cc->IsDirty());
    EXPECT_NE(std::string(cc->GetLog()).find("Module Pass executed successfully."), std::string::npos);
    EXPECT_EQ(cc->GetExecutionState(), MModule::kFinished);
  }
}

TEST_F(Execution, ASecondRunWithoutChangesRunsNothing) {
  MModule* a = Add(source.get());
  MModule* b = Add(pass.get());
  Connect(a, b);
  model->Execute();
  ASSERT_EQ(gRan.size(), 2u);
  gRan.clear();
  model->Execute();
  EXPECT_TRUE(gRan.empty());
  // A changed source runs again and takes its downstream module along.
  OutPort(a)->GetPipe()->SetStale(1);
  // Marking the source's output pipe stale is enough: the source runs again, and its new output
  // makes the module behind it run too.
  model->Execute();
  EXPECT_EQ(gRan, (std::vector<std::string>{"Source", "Pass"}));
}

TEST_F(Execution, AnEmptyMandatoryParameterLeavesTheModuleImproperlyInitialized) {
  MModule* m = Add(needy.get());
  model->Execute();
  EXPECT_TRUE(gRan.empty());
  EXPECT_TRUE(m->IsFailed());
  EXPECT_NE(std::string(m->GetLog()).find("Module Needy was improperly initialized."), std::string::npos);
  // Filled in, it runs.
  m->GetNamedParameter("Must")->SetValue("x");
  model->Execute();
  EXPECT_EQ(gRan, std::vector<std::string>{"Needy"});
}

TEST_F(Execution, TooManyLayersFailTheModuleAndStopItsBranch) {
  // Three layers against a limit of two: the middle module is refused before its process function
  // is entered, and the last one never gets input and stays dirty.
  gLayersOut = 3;
  MModule* a = Add(source.get());
  MModule* b = Add(pass.get());
  MModule* c = Add(pass.get());
  Connect(a, b);
  Connect(b, c);
  model->Execute();
  EXPECT_EQ(gRan, std::vector<std::string>{"Source"});
  EXPECT_NE(std::string(b->GetLog()).find("Too Many Incoming Data Layers!!!"), std::string::npos);
  EXPECT_NE(std::string(b->GetLog()).find("had an error during execution"), std::string::npos);
  EXPECT_TRUE(b->IsFailed());
  EXPECT_TRUE(c->IsDirty());
}

TEST_F(Execution, ARefusingProgressFunctionAbortsWithoutTheErrorLine) {
  MModule* a = Add(source.get());
  MModule* b = Add(pass.get());
  Connect(a, b);
  // The calls: the source's preparation, the pass's preparation, its
  // progress report.
  gRefuseAt = 3;
  model->Execute();
  std::string log = b->GetLog();
  EXPECT_NE(log.find("Execution Aborted"), std::string::npos);
  // An abort marks the module as failed but must not be logged as an error of the module itself.
  EXPECT_EQ(log.find("had an error during execution"), std::string::npos);
  EXPECT_TRUE(b->IsFailed());
  // The source had finished before the refusal, so its result stays valid.
  EXPECT_FALSE(a->IsDirty());
}

TEST_F(Execution, ASuccessfulRunBeepsAtItsStartEachModuleAndItsEnd) {
  MModule* a = Add(source.get());
  MModule* b = Add(pass.get());
  Connect(a, b);
  model->Execute();
  // One 50 at the start, a 0 for each of the two modules, and one 50 at the end. The logs are
  // printed on a mismatch because a failed module would change the sequence.
  EXPECT_EQ(gBeeps, (std::vector<int>{50, 0, 0, 50})) << a->GetLog() << "\n----\n" << b->GetLog();
  EXPECT_FALSE(model->IsRunning());
}

TEST_F(Execution, BatchModeNamesOutputsAfterEachInputAndResumesWhereItStopped) {
  TempDir dir;
  std::vector<std::string> targets;
  // The editor's stop request arrives while the second file runs.
  static MModel* sModel;
  // Static pointers, because the registered lambda cannot capture the local model and list.
  static std::vector<std::string>* sTargets;
  sModel = model.get();
  sTargets = &targets;
  RegisterProcessFunction("ExecBatchRecordPF", "", [](MModule* module, void*) {
    sTargets->push_back(module->GetNamedParameter("Target")->GetValue());
    // The stop is requested only when the list reaches exactly two entries, so the second run,
    // which goes on to three and four, is not stopped.
    if (sTargets->size() == 2) sModel->RequestBatchStop(1);
    return SourcePF(module, nullptr);
  });
  std::unique_ptr<MStaticModule> keepRecorder =
      Read(Definition("BatchRec", "ExecBatchRecordPF",
                      modeltest::PortList("OutputPorts", 1, "Out", kOutput) +
                          modeltest::InputGroup(modeltest::Parameter("(Name String \"File\")\n") +
                                                modeltest::Parameter("(Name String \"Target\")\n"))));
  MModule* r = Add(keepRecorder.get());
  int id = r->GetModuleId();
  std::string files = dir.file("one.zyq") + "\n" + dir.file("two.zyq") + "\n" + dir.file("three.zyq");
  // The fields are separated by bars: an output path, a suffix, two numbers, then module name, id
  // and parameter for the input, the same three for the output, and last the files, one per line.
  // Only the folder of the output path is used: one.zyq becomes out/one_cut.zyq, with the input's
  // own extension.
  std::string info = dir.file("out/x.tif") + "|_cut|0|0|BatchRec|" + std::to_string(id) + "|File|BatchRec|" +
                     std::to_string(id) + "|Target|" + files;
  model->SetBatchInfo(info.c_str());
  model->RunBatchMode();
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(targets[0], dir.file("out/one_cut.zyq"));
  EXPECT_EQ(targets[1], dir.file("out/two_cut.zyq"));
  // The position counts from 0 and stays on the file that was interrupted, so the next run does
  // two.zyq again before three.zyq.
  EXPECT_EQ(model->GetBatchPosition(), 1);
  model->RunBatchMode();
  ASSERT_EQ(targets.size(), 4u);
  EXPECT_EQ(targets[2], dir.file("out/two_cut.zyq"));
  EXPECT_EQ(targets[3], dir.file("out/three_cut.zyq"));
  // A run that reaches the end of the list sets the position back to the first file.
  EXPECT_EQ(model->GetBatchPosition(), 0);
  EXPECT_STREQ(r->GetNamedParameter("File")->GetValue(), dir.file("three.zyq").c_str());
  // The model is destroyed here and not in TearDown, because its module was made from a definition
  // that is local to this test.
  model.reset();
}

TEST_F(Execution, APortAskingForLinesRefusesOtherVectorLayers) {
  TempDir dir;
  std::unique_ptr<MStaticModule> lines = Read(Definition(
      "Lines", "ExecSourcePF",
      modeltest::PortList("InputPorts", 1, "In",
                          "(Type String \"Vector\")\n(SubType String \"VectorLine\")\n(IsMandatory Bool FALSE)\n") +
          modeltest::PortList("OutputPorts", 1, "Out", kOutput)));
  MModule* m = Add(lines.get());
  FILE* fp = GDBCreate(3, dir.file("v.zyq").c_str(), 4, 4, 0, 1, "BAND");
  struct Case {
    const char* type;
    bool runs;
  } cases[] = {{"POINTS", false}, {"ARCS", true}, {"TOPO_ARCS", true}};
  for (const Case& c : cases) {
    // Each case gets a segment of its own, and the LAYER_TYPE entry in its metadata is what the
    // port's VectorLine subtype is checked against.
    int segment = GDBSegCreate(fp, "v", "", 116);
    GDBSetMetaDataEntry(fp, 116, segment, "LAYER_TYPE", c.type);
    InPort(m)->SetLayer(fp, segment, 116, 0, kMDefaultLayers);
    gRan.clear();
    // The module is executed directly, without the model, so its own return value shows whether it
    // was refused.
    EXPECT_EQ(m->Execute(), c.runs) << c.type;
    EXPECT_EQ(gRan.size(), c.runs ? 1u : 0u);
    if (!c.runs) {
      EXPECT_NE(std::string(m->GetLog()).find("ARC/LINE Vector Layer type is required."), std::string::npos);
    }
    // Both ports are emptied so that the next case meets neither the old segment nor the output of
    // an earlier run.
    InPort(m)->ClearLayers(kMDefaultLayers);
    OutPort(m)->ClearLayers(kMDefaultLayers);
  }
  GDBClose(fp);
}

TEST(ExecutionMega, AMegaModuleRunsItsCurrentInnerModule) {
  TempDir dir;
  IN_FRESH_PROCESS([&] {
    IDBRegister();
    XOMDispatcher dispatcher;
    dispatcher.InstallAppDispatcher([](int) { return 0; });
    RegisterProcessFunction("ExecSourcePF", "", SourcePF);
    const std::string out = modeltest::PortList("OutputPorts", 1, "Out", kOutput);
    // The two inner modules are defined ahead of the mega module, which refers to them by name in
    // its bar-separated list.
    WriteFile(dir.file("mega.def"),
              "(Root SubTree\n" + Definition("InnerA", "ExecSourcePF", out) +
                  Definition("InnerB", "ExecSourcePF", out) +
                  "(MSMegaModule SubTree\n(ModuleList String \"InnerA|InnerB\")\n(MStaticModule SubTree\n(Name "
                  "String \"Both\")\n)\n)\n)\n");
    MStaticModule::ReadModuleDefinitions(dir.file("mega.def").c_str());
    gRan.clear();
    {
      // The inner scope destroys the model before the dispatch loop below, while the dispatcher is
      // still there.
      MModel model(nullptr, "mega.mod");
      auto* mega = new MModule(0, MStaticModule::GetNamedStaticModule("Both"), nullptr);
      model.AddModule(mega);
      // The index counts from 0 in the module list, so 1 selects InnerB; InnerA must not run at
      // all.
      mega->SetCurrentIndex(1);
      model.Execute();
      EXPECT_EQ(gRan, std::vector<std::string>{"InnerB"});
      // The success line goes to the log of the inner module, not to that of the mega module.
      EXPECT_NE(std::string(mega->GetCurrentModule()->GetLog())
                    .find("Module InnerB executed successfully from Mega Module Both."),
                std::string::npos)
          << mega->GetCurrentModule()->GetLog();
      EXPECT_FALSE(mega->GetCurrentModule()->IsDirty());
    }
    dispatcher.DispatchLoop(EvAllButLowest);
  });
}

namespace {

// The files the two sources of the fitting run hand on, and what the
// counting module found on its bitmap port.
FILE* gImageFile = nullptr;
FILE* gMaskFile = nullptr;
int gMaskSegment = 0;
// A copy of what the process function saw, taken during the run because the file it was given is
// gone when the test looks.
struct Seen {
  FILE* file = nullptr;
  std::string name;
  int width = 0, height = 0;
  std::vector<int> bits;
} gSeen;

int ImageSourcePF(MModule* module, void*) { return OutPort(module)->SetLayer(gImageFile, 1, 2, 0, kMDefaultLayers); }
int MaskSourcePF(MModule* module, void*) {
  return OutPort(module)->SetLayer(gMaskFile, gMaskSegment, 101, 0, kMDefaultLayers);
}
// Reads the bitmap from its port and records the file, its size and its bits. It fails if no layer
// has arrived.
int CountBitsPF(MModule* module, void*) {
  MPort* mask = module->GetNamedPort("Mask");
  gSeen.file = mask->GetLayerFile(0, kMDefaultLayers);
  if (!gSeen.file) return 0;
  gSeen.name = fp2filename(gSeen.file);
  gSeen.width = GDBChanXSize(gSeen.file);
  gSeen.height = GDBChanYSize(gSeen.file);
  int w = gSeen.width, h = gSeen.height;
  // One bit per pixel, rounded up to whole bytes: 8 x 8 pixels need 8 bytes.
  std::vector<uint8_t> packed((w * h + 7) / 8);
  GDBBitmapIO(gSeen.file, 0, mask->GetLayerNumber(0, kMDefaultLayers), 0, 0, w, h, packed.data(), w, h);
  gSeen.bits.assign(w * h, 0);
  // The highest bit of a byte is the leftmost pixel: pixel 9 is bit 6 of byte 1.
  for (int i = 0; i < w * h; ++i) gSeen.bits[i] = (packed[i / 8] >> (7 - i % 8)) & 1;
  return 1;
}

}  // namespace

TEST_F(Execution, ABitmapInputIsFittedToItsMasterBeforeTheModuleRuns) {
  TempDir dir;
  // The image: 8 x 8 pixels of 1 m; the mask: the same ground in 2 m
  // pixels, its upper-left quarter set.
  gImageFile = GDBCreate(3, dir.file("image.pix").c_str(), 8, 8, 1, 1, "BAND");
  gMaskFile = GDBCreate(3, dir.file("mask.pix").c_str(), 4, 4, 0, 1, "BAND");
  ASSERT_NE(gImageFile, nullptr);
  ASSERT_NE(gMaskFile, nullptr);
  ProjInfo_t fine{}, coarse{};
  // Both rasters share the upper-left corner and cover 8 m on a side, as 8 x 1 m and 4 x 2 m, so
  // fitting changes only the pixel size.
  Geosys2ProjInfo(&fine, "UTM 11 E000", 400000, 5000008, 1, -1);
  Geosys2ProjInfo(&coarse, "UTM 11 E000", 400000, 5000008, 2, -2);
  GDBProjectionIO(gImageFile, 1, &fine);
  GDBProjectionIO(gMaskFile, 1, &coarse);
  gMaskSegment = GDBSegCreate(gMaskFile, "Bitmap", "", 101);
  // 0xCC is 1100 1100, two rows of four pixels with the left two set; the zero byte is the two
  // empty rows below.
  uint8_t packed[2] = {0xCC, 0x00};
  GDBBitmapIO(gMaskFile, 1, gMaskSegment, 0, 0, 4, 4, packed, 4, 4);
  gSeen = Seen();

  RegisterProcessFunction("ExecImagePF", "", ImageSourcePF);
  RegisterProcessFunction("ExecMaskPF", "", MaskSourcePF);
  RegisterProcessFunction("ExecCountBitsPF", "", CountBitsPF);
  auto image = Read(Definition("Image", "ExecImagePF", modeltest::PortList("OutputPorts", 1, "Out", kOutput)));
  auto mask = Read(
      Definition("Mask", "ExecMaskPF",
                 modeltest::PortList("OutputPorts", 1, "Out", "(Type String \"Bitmap\")\n(IsMandatory Bool FALSE)\n")));
  // The MasterPort entry names the Image port, and this is what makes the run fit the mask to the
  // image's grid.
  auto count = Read(Definition("Count", "ExecCountBitsPF",
                               "(InputPorts SubTree\n(MStaticPort SubTree\n(Name String \"Image\")\n" + kRaster +
                                   ")\n(MStaticPort SubTree\n(Name String \"Mask\")\n(Type String \"Bitmap\")\n"
                                   "(MasterPort String \"Image\")\n)\n)\n"));
  MModule* a = Add(image.get());
  MModule* b = Add(mask.get());
  MModule* c = Add(count.get());
  ASSERT_TRUE(model->ConnectPorts(OutPort(a), c->GetNamedPort("Image")));
  ASSERT_TRUE(model->ConnectPorts(OutPort(b), c->GetNamedPort("Mask")));
  model->Execute();
  EXPECT_FALSE(c->IsFailed()) << c->GetLog();
  ASSERT_NE(gSeen.file, nullptr) << c->GetLog();
  // The module must be given a fitted copy and not the 4 x 4 mask file itself.
  EXPECT_NE(gSeen.file, gMaskFile);
  EXPECT_EQ(gSeen.width, 8);
  EXPECT_EQ(gSeen.height, 8);
  std::vector<int> expected(64, 0);
  // The 2 x 2 set pixels of 2 m become 4 x 4 pixels of 1 m in the same corner.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) expected[y * 8 + x] = 1;
  EXPECT_EQ(gSeen.bits, expected);
  // The fitted copy was the run's own: gone once the module finished.
  struct stat info;
  EXPECT_NE(stat(gSeen.name.c_str(), &info), 0) << gSeen.name;
  // The ports of the model still refer to the two files, so the model goes before they are closed.
  model.reset();
  GDBClose(gImageFile);
  GDBClose(gMaskFile);
}

}  // namespace m_execute_test
