/*
 * Runs the process functions that wrap external programs and checks what they pass to the programs
 * and bring back. ProgramTree links one substitute program under several program names, and SetUp
 * gives every test a working directory and a parameter file in which the keys are defined but
 * unset. A test then fills a module's ports and parameters and executes it, after which Numbers
 * and Text read from the parameter file what the program was given. Environment variables make the
 * substitute fail or sleep. The last tests use a module kind read from text in place of a
 * registered function.
 */
#include "model/pf_tolv.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/environment.h"
#include "base/low/impinfo.h"
#include "base/low/prmfile.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/m_tolv.h"
#include "model/pfgroups.h"
#include "model/pfuncman.h"
#include "pftest.h"
#include "testsupport.h"

namespace pf_tolv_test {

namespace {

using pftest::Key;
using pftest::Port;
using pftest::Tree;

// SetUp defines these keys as texts that are empty at first, and the next list as numbers.
const char* const kTexts[] = {"MONITOR",  "NCHOST", "FILI",     "FILO",     "DATATYPE", "VALONLY",
                              "FILI_PAN", "FILE",   "SPECFILI", "SPECFILO", "FILOTYPE", "SPFILT",
                              "SPECFILE", "REPORT", "DRTYPE",   "NONNEG",   "SUM2ONE",  "ATMOD",
                              "MSALG",    "AERMOD", "PREX",     "RLUTFILI", "RSTYPE"};
// Each starts at -1, which the tests below read as "no value was written".
const char* const kNumbers[] = {
    "NCPORT", "SYSERROR", "DBIC",    "DBIW",   "RTLEVEL", "WLENINT",  "DBOC",     "DBIC_PAN", "DBIC_REF", "NODATVAL",
    "FWIDTH", "WLEN1",    "WLEN2",   "DBIB",   "DBCLASS", "ANGSCALE", "SAMTHRES", "RMSCHAN",  "NSTR",     "VWVCINS",
    "SMRINS", "WLENINS",  "REFLINS", "RAZINS", "VZAINS",  "SZAINS",   "ELEVINS",  "SALTINS",  "DBSRL",    "VWVINT",
    "SMRINT", "REFLINT",  "RAZINT",  "VZAINT", "SZAINT",  "ELEVINT",  "SALTINT"};

// The programs the stand-in answers for; "DRSUB" is left out on purpose.
const char* const kPrograms[] = {"APPLRT", "SAM", "PANSHARP", "SMSPEC", "SPUNMIX", "GENTP5"};

// One program directory for the process: the search decides its
// directories once.
const std::string& ProgramTree() {
  // The initializer runs once, on the first call. The process id in the name keeps test programs
  // that run at the same time apart.
  static std::string tree = [] {
    std::string dir = "/tmp/zyq_tolv_" + std::to_string(getpid());
    mkdir(dir.c_str(), 0755);
    mkdir((dir + "/exe").c_str(), 0755);
    mkdir((dir + "/pro").c_str(), 0755);
    // "RLUTSP" is a script procedure here, run by the interpreter program.
    std::string vorn = dir + "/exe/VORN.EXE";
    // symlink fails on a name that exists, so a link left in a directory of the same name has to
    // go first.
    unlink(vorn.c_str());
    // An EXPECT, because an ASSERT cannot be used where a value is returned.
    EXPECT_EQ(symlink(ZYQ_TEST_TOLV, vorn.c_str()), 0);
    WriteFile(dir + "/pro/RLUTSP.VRN", "SYSERROR = 0,0\n");
    for (const char* name : kPrograms) {
      std::string link = dir + "/exe/" + name + ".EXE";
      unlink(link.c_str());
      EXPECT_EQ(symlink(ZYQ_TEST_TOLV, link.c_str()), 0);
    }
    // Has to be set before the first search for a program, which is why SetUp starts with
    // ProgramTree.
    setenv("ZYQMASTER", dir.c_str(), 1);
    return dir;
  }();
  // Gone with the test program.
  static struct Remover {
    // Statics are destroyed in the reverse order of their making, so tree is still valid when this
    // runs.
    ~Remover() { std::system(("rm -rf '" + tree + "'").c_str()); }
  } remover;
  return tree;
}

// The values set, without the unset ones (-1, the parameters' default)
// that follow them.
std::vector<float> Numbers(const char* key) {
  IMPOpen(-1);
  float values[16];
  int n = IMPGetNumeric(key, "R", values, 16);
  // A failed or empty read gives an empty list. Otherwise the trailing -1 entries are dropped down
  // to one value: {5, -1, -1} becomes {5}, while a key that was never set reads as {-1}.
  std::vector<float> list = n > 0 ? std::vector<float>(values, values + n) : std::vector<float>{};
  while (list.size() > 1 && list.back() == -1) list.pop_back();
  return list;
}

// Reads at most 64 characters. The buffer has one more and starts as zeros, so the text has an end
// even when it fills all 64. Trailing blanks are padding and are cut off.
std::string Text(const char* key) {
  IMPOpen(-1);
  char value[65] = "";
  IMPGetChar(key, value, 64);
  std::string text = value;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

GDBLayer_t* gSpectra = nullptr;
// Takes segment 2, because segment 1 of a new file is the georeferencing and the tests create
// their spectra layer right after it.
GDBLayer_t* FirstLayer(FILE* fp) { return gSpectra = GDBGetLayer(fp, 2); }

// The number of the progress call that asks for a stop; a negative value lets the module go on.
int gStopAfter = -1;
// Returns 1 to go on and 0 to stop. With 5 the first four calls count down to 4, 3, 2 and 1 and go
// on, and the fifth reaches 0 and stops.
int Progress(double, const char*, void*) { return gStopAfter < 0 || --gStopAfter > 0; }

// The parameter file, the working directory and the environment belong to the whole process, so
// the fixture sets them anew before each test and lets go of them after it.
class TolvWrappers : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramTree();
    // Kept for TearDown, which has to go back before the temporary directory is removed.
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    // Settings from outside would otherwise choose another parameter file or change how the
    // substitute behaves.
    unsetenv("ZYQ_PRMPRM");
    unsetenv("TOLV_STANDIN");
    // Lets go of the parameter file of the test before, so that IMPCreate starts a new one. The
    // change of directory comes earlier, so a relative file name falls into this test's own
    // directory.
    IMPOpen(0);
    IMPInfo.prmOpen = 0;
    IMPSetPRMFilename(nullptr);
    ASSERT_EQ(IMPCreate(), 1);
    // A refused definition stops the test here and names the key, before a wrapper could fail over
    // it in a less obvious way.
    for (const char* key : kTexts) ASSERT_EQ(IMPDefParm(key, "", 'C', 0, 0, 0, ""), 1) << key;
    for (const char* key : kNumbers) ASSERT_EQ(IMPDefParm(key, "", 'N', -1, -1e7, 1e7, nullptr), 1) << key;
    IMPOpen(0);
    RegisterHyperspectralProcessFunctions();
    // A global, so a count left by another test has to be cleared.
    gStopAfter = -1;
  }
  // Runs before the members are destroyed, so the process has left the temporary directory by the
  // time that goes.
  void TearDown() override {
    IMPOpen(0);
    IMPInfo.prmOpen = 0;
    IMPSetPRMFilename(nullptr);
    ASSERT_EQ(chdir(cwd), 0);
  }
  // Unlike the module, the definition stays with the caller, who has to keep it for longer. The
  // tests declare it ahead of the module, so it is destroyed after it.
  std::unique_ptr<MSBatchModule> Definition(const char* function, const std::string& ports,
                                            std::vector<const char*> parameters) {
    return pftest::Batch(function, Key("Name", "String", function) + ports + pftest::Parameters(parameters));
  }
  char cwd[4096];
  pftest::Dispatching events;
  // Both directories lie right under /tmp to keep the paths short: a temporary name of more than
  // 64 characters fails a module, as a later test shows.
  TempDir dir{"/tmp"};
  TempDir user{"/tmp"};
  // Declared after user, whose path it needs when it is built.
  ScopedEnv userTree{"ZYQUSER", user.path().c_str()};
};

const std::string kApplrtPorts = Tree("InputPorts", Port("Input")) + Tree("OutputPorts", Port("Output"));
const std::vector<const char*> kApplrtParameters = {"InputWindow", "DataType", "RTLevel", "WaveLenInt", "ValidOnly"};

}  // namespace

// The lists go to keys that hold sixteen numbers at most here, so seventeen channels have to be
// written in a shorter form.
TEST_F(TolvWrappers, ChannelListsOverSixteenAreRangesAndTheOutputsComeBack) {
  auto definition = Definition("APPLRT", kApplrtPorts, kApplrtParameters);
  struct Case {
    int channels;
    std::vector<float> dbic;
    const char* level;
    std::vector<float> rtlevel;
  };
  std::vector<float> sixteen;
  for (int i = 1; i <= 16; ++i) sixteen.push_back(static_cast<float>(i));
  // Seventeen channels become {1, -17}, where the negative number ends a range that starts at 1.
  // Sixteen still fit one by one. The case with a level comes first, so that the next one can show
  // the level being cleared.
  const Case cases[] = {{17, {1, -17}, "5", {5}}, {16, sixteen, "", {-1}}, {3, {1, 2, 3}, "", {-1}}};
  for (const Case& c : cases) {
    std::string input = dir.file("in" + std::to_string(c.channels) + ".zyq");
    // The value tells the channel, column and row apart: channel 2 at (1,1) holds 211.
    pftest::WriteRaster(input, 3, 2, c.channels, 4, [](int ch, int x, int y) { return 100.0f * ch + 10 * x + y; });
    MModule module(1, definition.get(), nullptr);
    module.GetNamedParameter("RTLevel")->SetValue(c.level);
    pftest::GiveFile(module.GetNamedPort("Input"), input);
    ASSERT_EQ(PFTExecute(FindProcessFunction("APPLRT", ""), &module, nullptr), 1) << module.GetLog();
    EXPECT_EQ(Numbers("DBIC"), c.dbic) << c.channels;
    // An earlier run's level is not left behind by one without a value.
    EXPECT_EQ(Numbers("RTLEVEL"), c.rtlevel) << c.channels;
    EXPECT_EQ(Text("MONITOR"), "ON");
    MPort* out = module.GetNamedPort("Output");
    ASSERT_EQ(out->GetLayerCount(kMDefaultLayers), c.channels);
    // Index 4 in rows of three is the pixel (1,1), which holds 100 times the channel plus 11. The
    // last 1 is what the program adds to its input, so for 17 channels the value is 1712. It shows
    // that the program's result came back and not a copy of the input.
    EXPECT_EQ(pftest::ReadLayer(out->GetLayerFile(c.channels - 1, kMDefaultLayers), c.channels)[4],
              100.0f * c.channels + 11 + 1);
    // What the program prints ends up in the module's log.
    EXPECT_NE(std::string(module.GetLog()).find("STANDIN APPLRT ran"), std::string::npos) << module.GetLog();
  }
}

// Two ways to fail: a program that runs and reports an error, and one that the search does not
// find.
TEST_F(TolvWrappers, AFailureOrAMissingProgramFailsTheModule) {
  pftest::WriteRaster(dir.file("in.zyq"), 3, 2, 2, 4, [](int, int, int) { return 1.0f; });
  {
    auto definition = Definition("APPLRT", kApplrtPorts, kApplrtParameters);
    // Holds until the end of the block, so the second half of the test runs without it.
    ScopedEnv failing("TOLV_STANDIN", "fail");
    MModule module(1, definition.get(), nullptr);
    pftest::GiveFile(module.GetNamedPort("Input"), dir.file("in.zyq"));
    EXPECT_EQ(PFTExecute(FindProcessFunction("APPLRT", ""), &module, nullptr), 0);
    EXPECT_TRUE(module.IsFailed());
    EXPECT_EQ(module.GetNamedPort("Output")->GetLayerCount(kMDefaultLayers), 0);
    std::string output = Text("FILO");
    // stat would fail on an empty name too, and the check below would then pass without having
    // looked at a file.
    ASSERT_FALSE(output.empty());
    struct stat info;
    EXPECT_NE(stat(output.c_str(), &info), 0) << "the output file goes with the failed run";
  }
  // The ports are the same as before; the difference is that ProgramTree makes no link for this
  // name.
  auto definition = Definition("DRSUB", kApplrtPorts, {"InputWindow", "DarkRef"});
  MModule module(1, definition.get(), nullptr);
  pftest::GiveFile(module.GetNamedPort("Input"), dir.file("in.zyq"));
  EXPECT_EQ(PFTExecute(FindProcessFunction("DRSUB", ""), &module, nullptr), 0);
  EXPECT_TRUE(module.IsFailed());
  EXPECT_NE(std::string(module.GetLog()).find("\nThe underlying DRSUB TOLV program could not be found!"),
            std::string::npos)
      << module.GetLog();
}

// The stop comes from the progress function while the program is asleep, so the wrapper has to
// report progress as it waits and not only once the program has ended.
TEST_F(TolvWrappers, StoppingTheModuleKillsTheProgram) {
  pftest::WriteRaster(dir.file("in.zyq"), 3, 2, 1, 4, [](int, int, int) { return 1.0f; });
  auto definition = Definition("APPLRT", kApplrtPorts, kApplrtParameters);
  ScopedEnv sleeping("TOLV_STANDIN", "sleep");
  // The substitute writes its process id to this file, which is how the test finds it afterwards.
  ScopedEnv pidFile("TOLV_STANDIN_PID", dir.file("pid").c_str());
  MModule module(1, definition.get(), nullptr);
  module.SetProgressFunction(Progress, nullptr, 100);
  gStopAfter = 5;
  pftest::GiveFile(module.GetNamedPort("Input"), dir.file("in.zyq"));
  EXPECT_EQ(PFTExecute(FindProcessFunction("APPLRT", ""), &module, nullptr), 0);
  EXPECT_FALSE(module.IsFailed()) << "a stop is no failure of the program";
  int pid = std::atoi(ReadFile(dir.file("pid")).c_str());
  // atoi gives 0 for an empty file, and kill with 0 would ask about the test's own process group
  // and succeed.
  ASSERT_GT(pid, 0);
  // Signal 0 sends nothing and just asks whether the process exists. A process that has ended but
  // was not waited for still counts as existing, so this also needs the wrapper to have collected
  // it.
  EXPECT_NE(kill(pid, 0), 0) << "the stand-in still runs";
}

// The first half needs no ports, since SMSPEC works from parameters alone. The second half is
// about several inputs that share a file.
TEST_F(TolvWrappers, ParametersOfTheSpectralWrappers) {
  auto smspec = Definition("SMSPEC", "",
                           {"InputFile", "SpecInputFile", "SpecOutputFile", "FileFormat", "ValidOnly", "SpectrumFilter",
                            "FilterWidth", "WavelengthList1", "WavelengthList2"});
  MModule module(1, smspec.get(), nullptr);
  // A list in one text, separated by commas, becomes one number for each entry. The first list
  // stays without a value, so its key has to read as unset.
  module.GetNamedParameter("WavelengthList2")->SetValue("0.45,0.52,0.6");
  module.GetNamedParameter("FilterWidth")->SetValue("7");
  ASSERT_EQ(PFTExecute(FindProcessFunction("SMSPEC", ""), &module, nullptr), 1) << module.GetLog();
  EXPECT_EQ(Numbers("WLEN2"), (std::vector<float>{0.45f, 0.52f, 0.6f}));
  EXPECT_EQ(Numbers("FWIDTH"), (std::vector<float>{7}));
  EXPECT_EQ(Numbers("WLEN1"), (std::vector<float>{-1}));

  pftest::WriteRaster(dir.file("ms.zyq"), 3, 2, 3, 4, [](int c, int, int) { return 1.0f * c; });
  pftest::WriteRaster(dir.file("pan.zyq"), 3, 2, 1, 4, [](int, int, int) { return 9.0f; });
  auto pansharp = Definition(
      "PANSHARP",
      Tree("InputPorts", Port("Input") + Port("InputRef") + Port("InputPan")) + Tree("OutputPorts", Port("Output")),
      {"NoDataValue"});
  MModule sharp(2, pansharp.get(), nullptr);
  pftest::GiveFile(sharp.GetNamedPort("Input"), dir.file("ms.zyq"));
  FILE* ms = GDBOpen(dir.file("ms.zyq").c_str(), "r");
  // The same file that Input holds, but only its channel 2. A copy would have been added after the
  // three channels as number 4, so the {2} expected below shows that the file was shared.
  sharp.GetNamedPort("InputRef")->SetLayer(ms, 2, 2, 0, kMDefaultLayers);
  // The test closes its own handle at once; the layer given to the port stays usable for the run.
  GDBClose(ms);
  pftest::GiveFile(sharp.GetNamedPort("InputPan"), dir.file("pan.zyq"));
  ASSERT_EQ(PFTExecute(FindProcessFunction("PANSHARP", ""), &sharp, nullptr), 1) << sharp.GetLog();
  EXPECT_EQ(Numbers("DBIC"), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(Numbers("DBIC_REF"), (std::vector<float>{2})) << "the shared channel, not a copy of it";
  // The panchromatic raster is a file of its own, so its numbering starts again at 1.
  EXPECT_EQ(Numbers("DBIC_PAN"), (std::vector<float>{1}));
  EXPECT_EQ(sharp.GetNamedPort("Output")->GetLayerCount(kMDefaultLayers), 3);
}

// Covers the optional angle outputs, the limit on the library's records, a report sent to the log,
// and a library without a reader for its layer.
TEST_F(TolvWrappers, TheSpectralAngleMapperAndItsLibrary) {
  // Global, so it is taken back once the loop is done; the last part of the test depends on its
  // absence.
  MSetSpectraLayerReader(FirstLayer);
  // Makes a file whose spectra layer has the given number of empty records. The count is part of
  // the name, so the cases do not write over each other.
  auto library = [&](int records) {
    std::string path = dir.file("lib" + std::to_string(records) + ".zyq");
    FILE* fp = GDBCreate(3, path.c_str(), 4, 4, 0, 1, "");
    GDBLayer_t* layer = GDBCreateLayer(fp, "spectra", "Spectra", "");
    for (int id = 0; id < records; ++id) GDBCreateShape(layer, id);
    GDBClose(fp);
    return path;
  };
  pftest::WriteRaster(dir.file("cube.zyq"), 3, 2, 4, 4, [](int c, int, int) { return 1.0f * c; });
  auto definition = Definition(
      "SAM",
      Tree("InputPorts", Port("Input") + Port("InputBitmap", "Bitmap")) +
          Tree("OutputPorts", Port("Output") + Port("OutputClass")),
      {"InputWindow", "SpectralLibrary", "SAMThres", "AngleScale", "RTLevel", "WaveLenInt", "ValidOnly", "Report"});
  // A receiver with one input, whose only use is to make the angle output count as connected.
  auto consumer = pftest::Batch("LINTRN", Key("Name", "String", "Sink") + Tree("InputPorts", Port("In")));
  // Written before the runs, which leave the SAMTHRES key alone because the SAMThres parameter
  // gets no value.
  IMPPutReal("SAMTHRES", std::vector<float>{0.25f}.data(), 1);
  struct Case {
    bool connected;
    int records;
    int ok;
    int angles;
  };
  // The limit on records applies when the angles are wanted: 1500 records pass without a
  // connection, while 1024 are already refused with one.
  for (const Case& c : {Case{false, 1500, 1, 0}, Case{true, 2, 1, 2}, Case{true, 1024, 0, 0}}) {
    MModel model(nullptr, "sam.mod");
    auto* module = new MModule(model.GetNewModuleId(), definition.get(), nullptr);
    model.AddModule(module);
    if (c.connected) {
      auto* sink = new MModule(model.GetNewModuleId(), consumer.get(), nullptr);
      model.AddModule(sink);
      ASSERT_TRUE(model.ConnectPorts(module->GetNamedPort("Output"), sink->GetNamedPort("In")));
    }
    module->GetNamedParameter("SpectralLibrary")->SetValue(library(c.records).c_str());
    // The blanks round the word are there to show that they do not matter.
    module->GetNamedParameter("Report")->SetValue(" TERM ");
    pftest::GiveFile(module->GetNamedPort("Input"), dir.file("cube.zyq"));
    EXPECT_EQ(PFTExecute(FindProcessFunction("SAM", ""), module, nullptr), c.ok) << module->GetLog();
    std::string log = module->GetLog();
    if (!c.ok) {
      EXPECT_NE(log.find("1024 spectral records found"), std::string::npos) << log;
      continue;
    }
    EXPECT_EQ(module->GetNamedPort("OutputClass")->GetLayerCount(kMDefaultLayers), 1);
    EXPECT_EQ(module->GetNamedPort("Output")->GetLayerCount(kMDefaultLayers), c.angles);
    // The input has channels 1 to 4, so the class result is channel 5. The angles follow, one for
    // each library record: 6 and 7 for two records.
    EXPECT_EQ(Numbers("DBCLASS"), (std::vector<float>{5}));
    EXPECT_EQ(Numbers("DBOC"), c.angles ? (std::vector<float>{6, 7}) : (std::vector<float>{-1}));
    EXPECT_EQ(Numbers("SAMTHRES"), (std::vector<float>{0.25f})) << "kept without a value";
    // "TERM": the report went through a temporary file into the log.
    EXPECT_NE(log.find("\nreport of SAM\nsecond line"), std::string::npos) << log;
  }
  MSetSpectraLayerReader(nullptr);
  // One record would be few enough, but with no reader set the spectra layer is not found and the
  // module fails.
  MModule module(9, definition.get(), nullptr);
  module.GetNamedParameter("SpectralLibrary")->SetValue(library(1).c_str());
  pftest::GiveFile(module.GetNamedPort("Input"), dir.file("cube.zyq"));
  EXPECT_EQ(PFTExecute(FindProcessFunction("SAM", ""), &module, nullptr), 0);
  EXPECT_NE(std::string(module.GetLog()).find("No spectra table layer found in this file."), std::string::npos)
      << module.GetLog();
}

// Neither output is connected here, whereas the angle mapper leaves its angles out in that case.
TEST_F(TolvWrappers, UnmixingAlwaysMakesTheErrorAndEveryFraction) {
  MSetSpectraLayerReader(FirstLayer);
  FILE* fp = GDBCreate(3, dir.file("lib.zyq").c_str(), 4, 4, 0, 1, "");
  GDBLayer_t* layer = GDBCreateLayer(fp, "spectra", "Spectra", "");
  for (int id = 0; id < 3; ++id) GDBCreateShape(layer, id);
  GDBClose(fp);
  pftest::WriteRaster(dir.file("cube.zyq"), 3, 2, 5, 4, [](int c, int, int) { return 1.0f * c; });
  auto definition = Definition(
      "SPUNMIX",
      Tree("InputPorts", Port("Input") + Port("InputBitmap", "Bitmap")) +
          Tree("OutputPorts", Port("Output") + Port("RMSError")),
      {"InputWindow", "SpectralLibrary", "Nonneg", "SumOne", "RTLevel", "WaveLenInt", "ValidOnly", "Report"});
  MModule module(1, definition.get(), nullptr);
  module.GetNamedParameter("SpectralLibrary")->SetValue(dir.file("lib.zyq").c_str());
  pftest::GiveFile(module.GetNamedPort("Input"), dir.file("cube.zyq"));
  ASSERT_EQ(PFTExecute(FindProcessFunction("SPUNMIX", ""), &module, nullptr), 1) << module.GetLog();
  MSetSpectraLayerReader(nullptr);
  // After the five input channels the error takes number 6, and the three library records take 7,
  // 8 and 9.
  EXPECT_EQ(Numbers("RMSCHAN"), (std::vector<float>{6}));
  EXPECT_EQ(Numbers("DBOC"), (std::vector<float>{7, 8, 9}));
  EXPECT_EQ(module.GetNamedPort("RMSError")->GetLayerCount(kMDefaultLayers), 1);
  ASSERT_EQ(module.GetNamedPort("Output")->GetLayerCount(kMDefaultLayers), 3);
  FILE* out = module.GetNamedPort("Output")->GetLayerFile(0, kMDefaultLayers);
  EXPECT_NE(std::string(GDBReadHistory(out, 2, 3, 1)).find("Fraction image for endmember 1"), std::string::npos);
}

// An interval is a start and an end with a place for a third number, which a separate samples
// parameter supplies. The result goes to a key with another name, such as VWVCINS for VWVINT.
TEST_F(TolvWrappers, IntervalsCarryTheirSamplesAsTheThirdValue) {
  std::vector<const char*> parameters = {"AtmosphericModel", "MultScatAlg", "NumStreams", "AerosolModel", "Profile"};
  // Pairs: each interval is followed by the parameter for its samples.
  const char* const intervals[] = {"VWVINT",  "VWVCSamples", "SMRINT",  "SMRSamples",  "WLENINT", "WLENSamples",
                                   "REFLINT", "REFLSamples", "RAZINT",  "RAZSamples",  "VZAINT",  "VZASamples",
                                   "SZAINT",  "SZASamples",  "ELEVINT", "ELEVSamples", "SALTINT", "SALTSamples"};
  for (const char* name : intervals) parameters.push_back(name);
  auto definition = Definition("GENTP5", "", parameters);
  MModule module(1, definition.get(), nullptr);
  module.GetNamedParameter("NumStreams")->SetValue("8");
  // The third value, 0, only holds the place: with 9 samples the program is given {0.5, 4.5, 9}.
  module.GetNamedParameter("VWVINT")->SetValue("0.5,4.5,0");
  module.GetNamedParameter("VWVCSamples")->SetValue("9");
  // Without a third value there is no place to fill, so the 5 samples are dropped and the two
  // numbers go through as they are.
  module.GetNamedParameter("REFLINT")->SetValue("0,1");
  module.GetNamedParameter("REFLSamples")->SetValue("5");
  // Has the place but no samples, and in this case the key is left unset instead of getting the 0.
  module.GetNamedParameter("SMRINT")->SetValue("1,2,0");
  ASSERT_EQ(PFTExecute(FindProcessFunction("GENTP5", ""), &module, nullptr), 1) << module.GetLog();
  EXPECT_EQ(Numbers("VWVCINS"), (std::vector<float>{0.5f, 4.5f, 9}));
  EXPECT_EQ(Numbers("REFLINS"), (std::vector<float>{0, 1})) << "two values leave the samples out";
  EXPECT_EQ(Numbers("SMRINS"), (std::vector<float>{-1})) << "no samples: the mixing ratio is not written";
  EXPECT_EQ(Numbers("NSTR"), (std::vector<float>{8}));
}

// ProgramTree puts RLUTSP in the pro directory as a script and makes no executable link for it.
// The search therefore ends at the script, and what is started is VORN with a command to run it.
TEST_F(TolvWrappers, AProgramFoundAsAProcedureRunsThroughTheInterpreter) {
  std::vector<const char*> parameters = {"SpectralLibrary", "FileFormat", "RSType"};
  for (const char* name : {"VWVINT", "SMRINT", "REFLINT", "RAZINT", "VZAINT", "SZAINT", "ELEVINT", "SALTINT"})
    parameters.push_back(name);
  auto definition = Definition("RLUTSP", Tree("InputPorts", Port("Input", "Binary")), parameters);
  MModule module(1, definition.get(), nullptr);
  module.GetNamedParameter("RSType")->SetValue("REFL");
  ASSERT_EQ(PFTExecute(FindProcessFunction("RLUTSP", ""), &module, nullptr), 1) << module.GetLog();
  // The substitute prints its own name and its arguments, so the log shows both the interpreter
  // and the command it was given.
  EXPECT_NE(std::string(module.GetLog()).find("STANDIN VORN ran: run RLUTSP onerror SYSERROR=999,1"), std::string::npos)
      << module.GetLog();
  EXPECT_EQ(Text("RSTYPE"), "REFL");
}

TEST_F(TolvWrappers, ATemporaryNameTooLongForTheParameterFileFailsTheModule) {
  // A directory name of 70 characters is by itself over the limit of 64, whatever the path in
  // front of it.
  std::string deep = user.path() + "/" + std::string(70, 'd');
  // The directory is really made, so the length of the name is the one thing in the way.
  mkdir(deep.c_str(), 0755);
  // Covers the fixture's setting for this test only.
  ScopedEnv longTree("ZYQUSER", deep.c_str());
  pftest::WriteRaster(dir.file("in.zyq"), 3, 2, 1, 4, [](int, int, int) { return 1.0f; });
  auto definition = Definition("APPLRT", kApplrtPorts, kApplrtParameters);
  MModule module(1, definition.get(), nullptr);
  pftest::GiveFile(module.GetNamedPort("Input"), dir.file("in.zyq"));
  EXPECT_EQ(PFTExecute(FindProcessFunction("APPLRT", ""), &module, nullptr), 0);
  EXPECT_TRUE(module.IsFailed());
  EXPECT_NE(std::string(module.GetLog()).find("longer than the 64 characters"), std::string::npos) << module.GetLog();
}

}  // namespace pf_tolv_test

namespace pf_tolv_test {

namespace {

// The parsed text is released on return, so the module kind has to have taken over everything it
// needs from it. The caller owns the result.
std::unique_ptr<MSTolvModule> TolvKind(const std::string& text) {
  std::unique_ptr<PTNSubTree> tree(modeltest::ParseText(text));
  return std::unique_ptr<MSTolvModule>(static_cast<MSTolvModule*>(MReadTolvModule(tree.get())));
}

// Writes one entry of a module kind: the key in the parameter file, the way its value is found,
// and the further settings that this way needs.
std::string Record(const char* name, const char* type, const std::string& more) {
  return Tree("MTolvParameter", Key("Name", "String", name) + Key("Type", "String", type) + more);
}

}  // namespace

// Two rasters and a bitmap go into one synthetic file, and the lists record where each of them
// ended up in it.
TEST_F(TolvWrappers, TheModuleKindFillsTheProgramsParameters) {
  pftest::WriteRaster(dir.file("lead.zyq"), 3, 2, 4, 4, [](int c, int, int) { return 1.0f * c; });
  pftest::WriteRaster(dir.file("cube.zyq"), 3, 2, 20, 4, [](int c, int, int) { return 10.0f * c; });
  FILE* mask = GDBOpen(dir.file("lead.zyq").c_str(), "r+");
  // The mask is added to the same file as the lead raster but goes to a port of its own below.
  int bitmap = GDBSegCreate(mask, "MASK", "a mask", 101);
  GDBClose(mask);
  ASSERT_GT(bitmap, 0);
  // None of the parameters is mandatory.
  const std::string common =
      Key("Name", "String", "Wrapped") + Tree("InputPorts", Port("Lead") + Port("Input") + Port("Mask", "Bitmap")) +
      Tree("InputParameters",
           Tree("MStaticParameter", Key("Name", "String", "Letters") + Key("ValueType", "String", "StringList") +
                                        "(IsMandatory Bool FALSE)\n") +
               Tree("MStaticParameter", Key("Name", "String", "Extra") + "(IsMandatory Bool FALSE)\n") +
               Tree("MStaticParameter", Key("Name", "String", "Report") + "(IsMandatory Bool FALSE)\n"));
  // The three lists name FILI as their file, so their numbers count within that file. The order of
  // the lists matters: Lead comes first and gets channels 1 to 4, and the 20 of Input follow as 5
  // to 24. Being more than sixteen, these are written as the range {5, -24}.
  auto kind = TolvKind(
      Tree("MSTolvModule",
           Tree("MStaticModule", common) + Key("TolvName", "String", "APPLRT") + Record("FILI", "SyntheticZYQDSK", "") +
               Record("DBIW", "ChanList", Key("FileParameter", "String", "FILI") + Key("Ports", "String", "Lead")) +
               Record("DBIC", "ChanList", Key("FileParameter", "String", "FILI") + Key("Ports", "String", "Input")) +
               Record("DBIB", "SegmList", Key("FileParameter", "String", "FILI") + Key("Ports", "String", "Mask")) +
               Record("DATATYPE", "UserSupplied", "(Parameters StringList \"Letters\" \"Extra\")\n") +
               Record("REPORT", "Log", Key("Parameters", "String", "Report"))));
  ASSERT_EQ(kind->GetParameters().size(), 6u);
  EXPECT_STREQ(kind->GetProgramName(), "APPLRT");
  MModule module(1, kind.get(), nullptr);
  pftest::GiveFile(module.GetNamedPort("Lead"), dir.file("lead.zyq"));
  pftest::GiveFile(module.GetNamedPort("Input"), dir.file("cube.zyq"));
  FILE* fp = GDBOpen(dir.file("lead.zyq").c_str(), "r");
  ASSERT_TRUE(module.GetNamedPort("Mask")->SetLayer(fp, bitmap, 101, 0, kMDefaultLayers));
  GDBClose(fp);
  // A list of values, to be joined with the plain one that follows: "A,B" and "D" become "ABD",
  // without the comma.
  module.GetNamedParameter("Letters")->SetValue("A,B");
  module.GetNamedParameter("Extra")->SetValue("D");
  module.GetNamedParameter("Report")->SetValue("TERM");
  // The kind is executed directly and not looked up among the registered functions.
  ASSERT_EQ(kind->Execute(&module), 1) << module.GetLog();
  EXPECT_EQ(Numbers("DBIW"), (std::vector<float>{1, 2, 3, 4}));
  EXPECT_EQ(Numbers("DBIC"), (std::vector<float>{5, -24})) << "the channels after the first list's";
  EXPECT_EQ(Numbers("DBIB"), (std::vector<float>{2})) << "segment 1 is the georeferencing";
  EXPECT_EQ(Text("DATATYPE"), "ABD");
  EXPECT_NE(std::string(module.GetLog()).find("\nreport of APPLRT\nsecond line"), std::string::npos) << module.GetLog();
  // The key still holds the name after the run, which makes it possible to check that the file
  // itself is gone.
  std::string synthetic = Text("FILI");
  struct stat info;
  EXPECT_NE(stat(synthetic.c_str(), &info), 0) << "the synthetic file goes after the run";
}

}  // namespace pf_tolv_test

namespace pf_tolv_test {

// The two sources have values of different size, so the copies show which port and which layer
// each one came from.
TEST_F(TolvWrappers, CopySourcesFillTheRecordsPortsInOrder) {
  pftest::WriteRaster(dir.file("a.zyq"), 3, 2, 2, 4, [](int c, int x, int) { return 10.0f * c + x; });
  pftest::WriteRaster(dir.file("b.zyq"), 3, 2, 2, 4, [](int c, int x, int) { return 100.0f * c + x; });
  const std::string common = Key("Name", "String", "Copier") + Tree("InputPorts", Port("First") + Port("Second")) +
                             Tree("OutputPorts", Port("Copies"));
  // One record does two things: it writes its default to the key, and it copies the layers of the
  // listed source ports, in the order of the list, into the port it names.
  auto kind = TolvKind(Tree("MSTolvModule", Tree("MStaticModule", common) + Key("TolvName", "String", "SMSPEC") +
                                                Record("DATATYPE", "Defaulted",
                                                       Key("DefaultValue", "String", "REAL") +
                                                           "(CopySourcePorts StringList \"First\" \"Second\")\n" +
                                                           Key("Ports", "String", "Copies"))));
  MModule module(1, kind.get(), nullptr);
  pftest::GiveFile(module.GetNamedPort("First"), dir.file("a.zyq"));
  pftest::GiveFile(module.GetNamedPort("Second"), dir.file("b.zyq"));
  // Three layers to fill from four: the last source layer is left out.
  module.GetNamedPort("Copies")->SetupRasterLayers(3, 3, 2, 4, nullptr);
  // The kind fills the layers that the Copies port already has, so they had to be set up before
  // this call.
  ASSERT_EQ(kind->Execute(&module), 1) << module.GetLog();
  EXPECT_EQ(Text("DATATYPE"), "REAL");
  MPort* copies = module.GetNamedPort("Copies");
  // Read at index 1, which is x = 1 in the first row: 10 + 1 and 20 + 1 from the first port, then
  // 100 + 1 from the second. The 201 of the fourth layer has no place.
  const float expected[3] = {11, 21, 101};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(
        pftest::ReadLayer(copies->GetLayerFile(i, kMDefaultLayers), copies->GetLayerNumber(i, kMDefaultLayers))[1],
        expected[i])
        << i;
}

}  // namespace pf_tolv_test
