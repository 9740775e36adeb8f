/*
 * Drives the model classes through the script language and checks the resulting C++ objects. A
 * Session installs a dispatcher, reads a small module library from a temporary directory and
 * registers the script classes plus a Keep intrinsic; RunScript then executes script text and
 * returns its error. Scripts hand objects back by calling Keep, which appends their addresses to
 * gKept in call order, so the tests index that list by the order of the Keep calls. The tests
 * cover building and reloading a model, error messages, small queries, and layer selection.
 */
#include "model/m_scriptclasses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/xom/dispatcher.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/shellbase/scriptrun.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_pipe.h"
#include "model/m_port.h"
#include "model/m_portarea.h"
#include "model/m_staticmodule.h"
#include "modeltest.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornsession.h"
#include "testsupport.h"

namespace m_scriptclasses_test {

namespace {

// Given to every port in the library, so that outputs and inputs have the same type when the
// scripts pipe them together.
const std::string kRaster = "(Type String \"Raster\")\n";

// Wraps one module's name and its port and parameter text in the nesting the library file uses;
// ReadLibrary joins several of these under one Root.
std::string Definition(const char* name, const std::string& common) {
  return std::string("(MSBatchModule SubTree\n(MStaticModule SubTree\n(Name String \"") + name + "\")\n" + common +
         ")\n)\n";
}

// A source with a text and a number parameter, a pass-through, and a
// module whose parameter and port share the name "Foo".
void ReadLibrary(const TempDir& dir) {
  const std::string in = modeltest::PortList("InputPorts", 1, "In", kRaster);
  const std::string out = modeltest::PortList("OutputPorts", 1, "Out", kRaster);
  const std::string parameters =
      "(InputParameters SubTree\n" + modeltest::Parameter("(Name String \"Seed\")\n(Value String \"1\")\n") +
      modeltest::Parameter("(Name String \"Gain\")\n(ValueType String \"Double\")\n(Value String \"0.5\")\n") +
      modeltest::Parameter("(Name String \"Flag\")\n(ValueType String \"Bool\")\n") +
      modeltest::Parameter("(Name String \"Filename\")\n") +
      modeltest::Parameter("(Name String \"Layers\")\n(ControlType String \"LayerSelector\")\n") +
      modeltest::Parameter("(Name String \"Sizes\")\n(ValueType String \"IntList\")\n(Value String \"3,4,5\")\n") +
      ")\n";
  // PortList numbers ports from the stem, so "Foo" with a count of 1 gives a port Foo1, the same
  // name as the parameter. That clash is what the lookup order test relies on.
  const std::string foo = modeltest::PortList("InputPorts", 1, "Foo", kRaster) + "(InputParameters SubTree\n" +
                          modeltest::Parameter("(Name String \"Foo1\")\n") + ")\n";
  WriteFile(dir.file("lib.def"), "(Root SubTree\n" + Definition("Source", out + parameters) +
                                     Definition("Pass", in + out + parameters) + Definition("Twin", foo) + ")\n");
  MStaticModule::ReadModuleDefinitions(dir.file("lib.def").c_str());
}

// Raw addresses in the order the scripts kept them. The list owns nothing, and it keeps growing
// across several RunScript calls in one test unless it is cleared.
std::vector<void*> gKept;

// Reads the first argument as a pointer without looking at its class, so each caller must cast the
// stored address back to the type its script passed.
VORNNode* Keep(int, VORNNode** argv) {
  gKept.push_back(argv[0]->value.pointer.address);
  return nullptr;
}

// Everything a script needs, set up in order: the dispatcher first, then the library that
// MLibrarian looks up, then the script classes and the intrinsic. Construct it before the first
// RunScript.
struct Session {
  XOMDispatcher dispatcher;
  explicit Session(const TempDir& dir) {
    dispatcher.InstallAppDispatcher([](int) { return 0; });
    ReadLibrary(dir);
    MRegisterModelScriptClasses();
    AddIntrinsic("Keep", Keep, "R");
  }
  // Pending events are dispatched here, while the dispatcher member is still alive; it is
  // destroyed only after this body ends.
  ~Session() { dispatcher.DispatchLoop(EvAllButLowest); }
};

// The script's error text, empty when it ran through.
std::string RunScript(const std::string& script) {
  // A null result means success and becomes an empty string, so callers can compare against "" or
  // search the text for a message.
  const char* error = RunMacro(script.c_str(), VORNCurrentSession());
  return error ? error : "";
}

// First port of the output area and of the input area. A library Source has no input ports, so In
// suits only modules such as Pass.
MPort* Out(MModule* m) { return m->GetPortAreaAt(1)->GetPort(0); }
MPort* In(MModule* m) { return m->GetPortAreaAt(0)->GetPort(0); }

}  // namespace

// A script builds a model of library instances, sets their parameters and
// pipes them (giving the ports the wrong way round); saved and loaded
// again, a script reads the same model back.
TEST(ModelScriptClasses, AScriptBuildsAModelThatSavesAndLoadsBack) {
  TempDir dir;
  // The body counts on gKept starting empty: the first script must leave exactly two entries.
  IN_FRESH_PROCESS([&] {
    Session session(dir);
    const std::string path = dir.file("made.mod");
    // The checks inside the script call routines that are not registered here, such as NotPiped,
    // so a wrong answer shows up as a script error and fails the comparison with "". The value
    // 2.25 is exact in binary, which makes the equality test on Gain reliable.
    const std::string build =
        "LOCAL MModel PTR m\nLOCAL MModule PTR a, b\nm = CreateMModel(\"" + path +
        "\")\n"
        "a = MLibrarian.Source.MakeInstance()\nb = MLibrarian.Pass.MakeInstance()\n"
        "CALL m.AddModule(a)\nCALL m.AddModule(b)\n"
        "CALL a.Seed.Set(\"42\")\nCALL b.Gain.Set(2.25)\nCALL a.Flag.Set(\"TRUE\")\n"
        "IF m.MakePipe(b.In1, a.Out1) <> \"TRUE\" THEN\nCALL NotPiped()\nENDIF\n"
        "IF a.GetModuleName() <> \"Source\" OR b.Gain.Get() <> 2.25 OR a.Seed.HasValue() <> 1 THEN\n"
        "CALL ReadsDiffer()\nENDIF\n"
        "IF b.In1.IsConnected() <> 1 OR a.Out1.IsConnected() <> 1 OR a.Sizes.GetListCount() <> 3 THEN\n"
        "CALL NotConnected()\nENDIF\n"
        "CALL Keep(m)\nCALL Keep(a.Out1.GetAttachedPipe())\n";
    EXPECT_EQ(RunScript(build), "");
    ASSERT_EQ(gKept.size(), 2u);
    auto* model = static_cast<MModel*>(gKept[0]);
    ASSERT_EQ(model->GetModuleCount(), 2);
    MModule* a = model->GetModuleAt(0, 0);
    MModule* b = model->GetModuleAt(1, 0);
    EXPECT_NE(a->GetModuleId(), b->GetModuleId());
    ASSERT_EQ(model->GetPipeCount(), 1);
    auto* pipe = static_cast<MPipe*>(gKept[1]);
    // The script passed b.In1 first and a.Out1 second; the pipe still takes the output as its
    // incoming port.
    EXPECT_EQ(pipe->GetIncomingPort(), Out(a));
    EXPECT_EQ(In(b)->GetPipe(), pipe);
    EXPECT_STREQ(a->GetNamedParameter("Seed")->GetValue(), "42");
    ASSERT_TRUE(model->SaveModel(path.c_str()));

    // Looks one module up by name in different case and the other by numeric id. The id comes from
    // the model built above, so this also shows that ids survive saving and loading.
    const std::string read =
        "LOCAL MModel PTR m\nLOCAL MModule PTR src, pass\nm = LoadMModel(\"" + path +
        "\")\n"
        "src = m.GetModule(\"source\")\npass = m.GetModule(" +
        std::to_string(b->GetModuleId()) +
        ")\n"
        "IF src.Seed.Get() <> \"42\" OR pass.Gain.Get() <> 2.25 OR pass.GetModuleName() <> \"Pass\" THEN\n"
        "CALL ValuesLost()\nENDIF\n"
        "IF pass.In1.IsConnected() <> 1 THEN\nCALL PipeLost()\nENDIF\n"
        "CALL Keep(m)\nCALL Keep(pass.In1.GetAttachedPipe())\nCALL Keep(src.Out1)\n";
    EXPECT_EQ(RunScript(read), "");
    // Entries 0 and 1 are still those of the first script; the loaded model, its pipe and the
    // source's port follow as 2, 3 and 4.
    ASSERT_EQ(gKept.size(), 5u);
    auto* loaded = static_cast<MModel*>(gKept[2]);
    EXPECT_NE(loaded, model);
    EXPECT_EQ(loaded->GetModuleCount(), 2);
    EXPECT_EQ(static_cast<MPipe*>(gKept[3])->GetIncomingPort(), gKept[4]);
  });
}

// The library hands out one instance per definition, which no model may
// take; unknown names and wrong arguments are script errors that change
// nothing.
TEST(ModelScriptClasses, ErrorsNameWhatWentWrongAndLeaveTheModelAlone) {
  TempDir dir;
  IN_FRESH_PROCESS([&] {
    Session session(dir);
    EXPECT_EQ(RunScript("CALL Keep(MLibrarian.Source)\nCALL Keep(MLibrarian.SOURCE)\nCALL Keep(MLibrarian.Twin.Foo1)\n"
                        "CALL Keep(MLibrarian.Twin.Foo1)\n"),
              "");
    ASSERT_EQ(gKept.size(), 4u);
    // Field names ignore case, and both spellings reach the same shared library instance.
    EXPECT_EQ(gKept[0], gKept[1]);
    // The field of a module is its parameter before its port.
    EXPECT_STREQ(static_cast<XOMObject*>(gKept[2])->GetClassName(), "MParameter");
    // Keep(m) comes last in the setup but before the line under test, so the model's address is
    // recorded even though the script then stops with an error.
    const std::string prefix = "LOCAL MModel PTR m\nLOCAL MModule PTR a, b\nm = CreateMModel(\"" + dir.file("e.mod") +
                               "\")\na = MLibrarian.Source.MakeInstance()\nb = MLibrarian.Pass.MakeInstance()\n"
                               "CALL m.AddModule(a)\nCALL m.AddModule(b)\nCALL Keep(m)\n";
    // One failing script line, or a pair where the second fails, with a piece of the message it
    // must produce. The match is by substring, so the text around it may vary.
    struct Case {
      const char* lines;
      const char* error;
    } cases[] = {
        {"CALL Keep(MLibrarian.Nothing)", "Attempt to access the MLibrarian field Nothing failed."},
        {"CALL Keep(a.Missing)",
         "Attempt to access the Missing field of MModule Source failed.  There\nis no such MPort, or MParameter."},
        {"CALL m.AddModule(MLibrarian.Pass)", "already belongs to a model or to the MLibrarian"},
        {"CALL m.AddModule(m)",
         "Expecting a pointer to a MModule in MModule.AddModule()\nbut got a pointer to a MModel."},
        {"CALL m.MakePipe(a.Out1, b)",
         "Expecting an MPort pointer as the second argument to\nMModel.MakePipe(), but got a pointer to a MModule."},
        {"CALL m.MakePipe(a.Out1, b.Out1)", "Expecting second argument to MModule.MakePipe() to be\nan input port"},
        {"CALL m.MakePipe(a.Out1, b.In1)\nCALL m.MakePipe(a.Out1, b.In1)", "MPort In1 cannot be connected"},
        {"CALL a.Flag.Get()",
         "Parameter Flag on MModule Source is not of a type\nthat is currently supported by MPort.Get()."},
        {"CALL a.Gain.Set(\"x\")", "Expecting a numeric value for value of MParameter Gain\non MModule Source."},
        {"CALL a.Seed.Set(3)", "Expecting a string value for value of MParameter Seed\non MModule Source."},
        {"CALL a.Seed.SetLayers(\"IMG\", 1)", "Parameter Seed on MModule Source is not a LayerSelector"},
        {"CALL a.Layers.SetLayers(\"IMG\")", "Wrong number of arguments to MParameter.SetLayers()."},
        {"CALL a.Layers.SetLayers(\"XYZ\", 1)",
         "Argument 2 (XYZ) to MParameter.SetLayers() is\nnot a valid layer type."},
        {"PRINT a.Out1.GetLayerType(0)", "Layer number `0', illegal on port Out1 with 0 layers."},
        {"CALL a.Out1.GetAttachedPipe()", "This port does not have an attached pipe."},
        {"CALL m.GetModule(a)", "Illegal argument to MModel.GetModule()"},
        {"CALL a.Out1.Attach(\""
         "/nonexistent/none.zyq\", \"IMG\", 1)",
         "Unable to open file `/nonexistent/none.zyq'"},
        {"CALL LoadMModel(\"/nonexistent/none.mod\")", "Unable to load model `/nonexistent/none.mod'"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.lines);
      // Without this, gKept[0] would still be an object kept by an earlier script instead of this
      // case's model.
      gKept.clear();
      const std::string error = RunScript(prefix + c.lines + "\n");
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      ASSERT_FALSE(gKept.empty());
      auto* model = static_cast<MModel*>(gKept[0]);
      // Still the two modules from the prefix: a refused AddModule must not raise the count to 3.
      EXPECT_EQ(model->GetModuleCount(), 2);
      // One pipe is allowed because the repeated MakePipe case succeeds the first time and fails
      // only on the second call; the other cases leave none.
      EXPECT_LE(model->GetPipeCount(), 1);
    }
  });
}

// The smaller methods answer what the model holds.
TEST(ModelScriptClasses, ModulesPortsAndPipesAnswerFromTheModel) {
  TempDir dir;
  IN_FRESH_PROCESS([&] {
    Session session(dir);
    WriteFile(dir.file("report.txt"), "first line\nsecond line\n");
    // Script lists count from 1, so sizes(2) is the 4 in "3,4,5", and the port names come back as
    // In1 then Out1. SetBroken and LogReport change the module here and are checked from C++
    // afterwards.
    const std::string script =
        "LOCAL MModel PTR m\nLOCAL MModule PTR a, b\nLOCAL MPoint PTR at\nLOCAL INTEGER PTR sizes\n"
        "LOCAL MSTRING names\nm = CreateMModel(\"" +
        dir.file("small.mod") +
        "\")\na = MLibrarian.Source.MakeInstance()\nb = MLibrarian.Pass.MakeInstance()\n"
        "CALL m.AddModule(a)\nCALL m.AddModule(b)\nCALL m.MakePipe(a.Out1, b.In1)\n"
        "names = b.GetPortNames()\nsizes = a.Sizes.GetList()\n"
        "CALL b.SetBroken(\"true\")\nCALL b.LogReport(\"" +
        dir.file("report.txt") +
        "\")\n"
        "IF F$LEN(names) <> 2 OR names(1) <> \"In1\" OR names(2) <> \"Out1\" OR sizes(2) <> 4 OR "
        "b.IsCheckingScripts() <> 0 OR m.GetModelId() <> 0 OR b.In1.GetLayerMax() < 1 THEN\n"
        "CALL AnswersDiffer()\nENDIF\n";
    // The pipe's point between the two modules, by their ids.
    const std::string ids =
        "at = a.Out1.GetAttachedPipe().PipeGetPointMCS(0, \"Out1\", 1, \"In1\")\nCALL Keep(at)\nCALL Keep(m)\n"
        "CALL a.Out1.GetAttachedPipe().PipeGetPointMCS(0, \"Out1\", 9, \"In1\")\n";
    const std::string error = RunScript(script + ids);
    // Finding this message also proves the script got to its last line: had an earlier check
    // failed, the call to AnswersDiffer would have ended it with another error.
    EXPECT_NE(error.find("Invalid module Id 9"), std::string::npos) << error;
    ASSERT_EQ(gKept.size(), 2u);
    auto* model = static_cast<MModel*>(gKept[1]);
    // Ids follow the order of the AddModule calls, so Source is 0 and Pass is 1, as the script's
    // PipeGetPointMCS arguments assume.
    MModule* a = model->GetModuleViaId(0);
    MModule* b = model->GetModuleViaId(1);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(b->IsFailed());
    EXPECT_NE(std::string(b->GetLog()).find("second line"), std::string::npos) << b->GetLog();
    // The script's point must equal what the pipe itself reports for the same two ends.
    MPoint expected;
    ASSERT_TRUE(In(b)->GetPipe()->GetEndPoint(0, "Out1", 1, "In1", &expected));
    EXPECT_EQ(*static_cast<MPoint*>(gKept[0]), expected);
  });
}

// Layers chosen by a script: a layer selector's value names the module's
// file and each layer; a port attached to a file by name holds its layers.
TEST(ModelScriptClasses, LayersAreSelectedAndAttachedFromScripts) {
  TempDir dir;
  IN_FRESH_PROCESS([&] {
    Session session(dir);
    const std::string image = dir.file("in.zyq");
    IDBRegister();
    // Closed at once, since the script's Attach opens the image again by its file name.
    GDBClose(GDBCreate(3, image.c_str(), 4, 3, 2, 1, "BAND"));
    // The module is used without being added to a model. Filename is set before SetLayers because
    // the selector's value begins with it, and "f.zyq" is never created, so it serves only as
    // text. The port receives just layer 2 of the image: it then has one layer, whose position on
    // the port is 1 and whose index in the file is 2.
    const std::string script =
        "LOCAL MModule PTR a\na = MLibrarian.Source.MakeInstance()\nCALL a.Filename.Set(\"f.zyq\")\n"
        "CALL a.Layers.SetLayers(\"img\", 1, \"IMG\", 2.4)\n"
        "CALL a.Out1.Attach(\"" +
        image +
        "\", \"IMG\", 2)\n"
        "IF a.Out1.GetNumLayers() <> 1 OR a.Out1.GetLayerIndex(1) <> 2 OR a.Out1.GetLayerType(1) <> \"IMG\" OR "
        "a.Out1.GetLayerFilename(1) <> \"" +
        image +
        "\" THEN\nCALL LayersDiffer()\nENDIF\n"
        "CALL Keep(a)\n";
    EXPECT_EQ(RunScript(script), "");
    ASSERT_EQ(gKept.size(), 1u);
    auto* module = static_cast<MModule*>(gKept[0]);
    // The file name comes first, then one entry per layer after a bar. The type "img" is stored in
    // upper case and the layer number 2.4 becomes 2.
    EXPECT_STREQ(module->GetNamedParameter("Layers")->GetValue(), "f.zyq|IMG^1^ ^ ^ ^ |IMG^2^ ^ ^ ^ ");
  });
}

}  // namespace m_scriptclasses_test
