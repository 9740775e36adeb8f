/*
 * Checks what a module instance does between its definition and the files it works on: progress
 * and log, parameter values and change calls, reading from and writing to subtrees, ports with
 * their layers, and the georeferencing of an output raster. A test typically builds a definition
 * from text, creates a module on it and watches counters raised by event callbacks or by a
 * registered change function. The definition has to outlive the module, and the counters are
 * shared globals, so a test sets them to 0 before it counts. The test that looks modules up in a
 * definitions file does so in a fresh process.
 */
#include "model/m_module.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/gdbvertex.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/environment.h"
#include "base/low/impinfo.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/xom/parsetree.h"
#include "model/m_event.h"
#include "model/m_fileinfo.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/m_portarea.h"
#include "model/m_staticmodule.h"
#include "model/m_staticport.h"
#include "modeltest.h"
#include "testsupport.h"

namespace m_module_test {

namespace {

using modeltest::InputGroup;
using modeltest::MakeDefinition;
using modeltest::Parameter;

int gEvents = 0;
// Ignores which event arrived, so a test that adds it for two codes sees the sum of both.
void CountEvent(XOMEvent*) { ++gEvents; }

int gChanges = 0;
// Reached by name: the definition below gives ModuleTestChangePF as its ConfigChangePF, and Blend
// registers this function under that name.
int CountChange(MModule*, void*) { return ++gChanges; }

int Refuses(double, const char*, void*) { return 0; }

// Weight starts at 0.5 as an input, while Mean is marked as an output by its ParameterType and has
// no starting value. The copy test depends on that difference.
const char* kTwoParameters =
    "(Name String \"Blend|Blend images\")\n"
    "(ConfigChangePF String \"ModuleTestChangePF\")\n"
    "(InputParameters SubTree\n(GroupName String \"Main\")\n"
    "(MStaticParameter SubTree\n(Name String \"Weight\")\n(Value String \"0.5\")\n)\n)\n"
    "(OutputParameters SubTree\n"
    "(MStaticParameter SubTree\n(Name String \"Mean\")\n(ParameterType String \"OutputParameterType\")\n)\n)\n";

struct Blend {
  // The definition member is already built when this body runs. The registration still comes in
  // time, because the change function is first called when a module is made from the definition.
  Blend() { RegisterProcessFunction("ModuleTestChangePF", "", CountChange); }
  std::unique_ptr<modeltest::StandInKind> definition{MakeDefinition(kTwoParameters)};
};

}  // namespace

TEST(ModuleInstance, ProgressSendsAnEventPerNewStep) {
  Blend blend;
  MModule module(3, blend.definition.get(), nullptr);
  gEvents = 0;
  module.AddCallback(MExecutionChangeEvent::Code, CountEvent, EvImmediate, nullptr, nullptr);
  module.SetProgressFunction(IMPDummyProgress, nullptr, 10);
  // With 10 steps an event is due when the report enters another tenth. 0.05 is the first report
  // and counts; 0.08 lies in the same tenth and adds none; 0.1 opens the next one. The jump to 0.5
  // sends one event, not one for each tenth passed, and going back to 0.3 counts as a change as
  // well.
  struct Step {
    double fraction;
    int events;
  } steps[] = {{0.05, 1}, {0.08, 1}, {0.1, 2}, {0.5, 3}, {0.3, 4}};
  for (const Step& s : steps) {
    EXPECT_EQ(module.SetProgress(s.fraction, nullptr), 1);
    EXPECT_EQ(gEvents, s.events) << s.fraction;
  }
  // A refusing progress function stops every later report.
  module.SetProgressFunction(Refuses, nullptr, 10);
  EXPECT_EQ(module.SetProgress(0.6, "x"), 0);
  // The refusal is remembered by the module and not by the function: with an accepting function
  // back in place, 0.7 still gets 0 until SetAbort(0) clears the state.
  module.SetProgressFunction(IMPDummyProgress, nullptr, 10);
  EXPECT_EQ(module.SetProgress(0.7, "x"), 0);
  EXPECT_TRUE(module.IsAborted());
  // The forwarder handed to library routines reaches the module.
  module.SetAbort(0);
  // A plain function has no module of its own, so the third argument has to carry GetSelf() for
  // the report to find its way.
  EXPECT_EQ(MModule::GetProgressFunction()(0.9, nullptr, module.GetSelf()), 1);
  EXPECT_EQ(MModuleProgressCallback(0.95, nullptr, module.GetSelf()), 1);
}

TEST(ModuleInstance, TheLogAndItsErrorFlag) {
  Blend blend;
  MModule module(3, blend.definition.get(), nullptr);
  gEvents = 0;
  // Five of the calls below are counted: the two writes with text, the reported IMP error, the
  // clearing and the appended file. The null text adds nothing.
  module.AddCallback(2226, CountEvent, EvImmediate, nullptr, nullptr);
  // A null text is ignored as a whole: although the second argument is 0, the error flag stays
  // down and no event goes out.
  module.WriteToLog(nullptr, 0);
  EXPECT_STREQ(module.GetLog(), "");
  EXPECT_FALSE(module.IsErrorReported());
  EXPECT_EQ(gEvents, 0);
  // The second argument decides about the flag: 1 writes a note and leaves it alone, 0 marks the
  // text as an error. The flag then stays up until the log is cleared.
  module.WriteToLog("note\n", 1);
  EXPECT_FALSE(module.IsErrorReported());
  module.WriteToLog("bad\n", 0);
  EXPECT_TRUE(module.IsErrorReported());
  EXPECT_STREQ(module.GetLog(), "note\nbad\n");
  // Long enough to be cut: the entry is limited to 255 characters with its heading included. The
  // heading takes 29 of them, so at most 226 of the 400 characters remain. The entry starts at
  // position 9, behind the five characters of the note and the four of the error.
  std::string longText(400, 'x');
  module.ReportIMPError(7, longText.c_str(), nullptr);
  std::string log = module.GetLog();
  EXPECT_EQ(log.size(), std::string("note\nbad\n").size() + 255);
  EXPECT_EQ(log.substr(9, 29), "Blend Module | 7 IMP Error | ");
  TempDir dir;
  WriteFile(dir.file("report.txt"), "one\ntwo\n");
  module.ClearLog();
  EXPECT_FALSE(module.IsErrorReported());
  module.AppendFileToLog(dir.file("report.txt").c_str());
  // The appended text gets a line break in front and loses the one at its end, so it starts on a
  // new line even in an empty log.
  EXPECT_STREQ(module.GetLog(), "\none\ntwo");
  module.WriteTextToFile("saved", dir.file("out.txt").c_str());
  EXPECT_EQ(ReadFile(dir.file("out.txt")), "saved\n");
  // Every change of the log is announced; writing a file is not one.
  EXPECT_EQ(gEvents, 5);
}

TEST(ModuleInstance, ACopyTakesInputValuesButNotOutputs) {
  Blend blend;
  MModule source(1, blend.definition.get(), nullptr);
  MModule target(2, blend.definition.get(), nullptr);
  // The lower-case name finds Weight, since parameter names are compared without regard to case.
  source.GetNamedParameter("weight")->SetValue("0.75");
  source.GetNamedParameter("Mean")->SetValue("12");
  // The target comes first and the source second; swapped, the call would overwrite the values
  // just set with the defaults.
  MModule::Copy(&target, &source);
  EXPECT_STREQ(target.GetNamedParameter("Weight")->GetValue(), "0.75");
  EXPECT_STREQ(target.GetNamedParameter("Mean")->GetValue(), "");
  // Index 0 stands for the input parameters and 1 for the outputs; 2 yields a count of 0 here.
  EXPECT_EQ(target.GetParameterCount(0), 1);
  EXPECT_EQ(target.GetParameterCount(1), 1);
  EXPECT_EQ(target.GetParameterCount(2), 0);
  EXPECT_STREQ(target.GetParameterGroupName(0), "Main");
}

TEST(ModuleInstance, ConfigurationChangesWaitForTheBatch) {
  Blend blend;
  // Has to be reset before the module is created, because the constructor already makes one change
  // call.
  gChanges = 0;
  MModule module(1, blend.definition.get(), nullptr);
  EXPECT_EQ(gChanges, 1);  // the new module itself
  module.GetNamedParameter("Weight")->SetValue("0.1");
  EXPECT_EQ(gChanges, 2);
  // While changes are held they are gathered and not passed on: setting 0.2 and then 0.3 leaves
  // the count at 2, and the release makes one call for both. A hold without its release would keep
  // the change function from hearing of them.
  module.HoldConfigChanges();
  module.GetNamedParameter("Weight")->SetValue("0.2");
  module.GetNamedParameter("Weight")->SetValue("0.3");
  EXPECT_EQ(gChanges, 2);
  module.ReleaseConfigChanges();
  EXPECT_EQ(gChanges, 3);
}

TEST(ModuleInstance, ModelFileSubtreesAndMegaModules) {
  TempDir home;
  mkdir(home.file("etc").c_str(), 0755);
  // Gives each definition a single input parameter with a name of its own, so that finding Alpha
  // or Beta tells which inner module answered.
  auto definition = [](const char* name, const char* parameter) {
    return std::string("(MSBatchModule SubTree\n(MStaticModule SubTree\n(Name String \"") + name + "\")\n" +
           InputGroup(Parameter(std::string("(Name String \"") + parameter + "\")\n")) + ")\n)\n";
  };
  WriteFile(home.file("etc/modules.def"),
            "(Root SubTree\n" + definition("Inner1|First inner", "Alpha") + definition("Inner2", "Beta") + ")\n");
  IN_FRESH_PROCESS([&] {
    IMPSetZYQHome(home.path().c_str());
    IMPInfo.argc = 0;
    // Registered before the first module is looked up, so that the MSBatchModule entries of
    // etc/modules.def can be turned into definitions.
    MStaticModule::RegisterNodeReader("MSBatchModule", modeltest::ReadStandIn);
    // Keys in any order: the name is found first.
    std::unique_ptr<PTNSubTree> tree(modeltest::ParseText(
        "(MModule SubTree\n(XLocation Integer 40)\n(Name String \"inner1\")\n(YLocation Integer 70)\n"
        "(ModuleId Integer 9)\n(ResampleMode String \"CUBIC\")\n"
        "(InputParameters SubTree\n(MParameter SubTree\n(Name String \"Alpha\")\n(Value String \"7\")\n)\n)\n)\n"));
    // No definition is passed in; the Name in the tree leads to it, and inner1 finds Inner1
    // despite the different case. The resampling text CUBIC is held as the number 3 and written
    // out as text again.
    MModule placed(nullptr, tree.get(), nullptr);
    ASSERT_NE(placed.GetDefinition(), nullptr);
    EXPECT_EQ(placed.GetPosition(), MPoint(40, 70));
    EXPECT_EQ(placed.GetModuleId(), 9);
    EXPECT_EQ(placed.GetResampleMode(), 3);
    EXPECT_STREQ(placed.GetNamedParameter("Alpha")->GetValue(), "7");
    std::unique_ptr<PTNSubTree> written(placed.Serialize());
    EXPECT_EQ(written->GetChildAsInteger("XLocation"), 40);
    EXPECT_STREQ(written->GetChildAsString("ResampleMode"), "CUBIC");

    Warnings warnings;
    std::unique_ptr<PTNSubTree> unknown(
        modeltest::ParseText("(MModule SubTree\n(Name String \"Nowhere|Lost\")\n(XLocation Integer 1)\n)\n"));
    // An unknown name does not stop the construction. The module is left with a null definition
    // and one warning is given, so code that reads modules from a tree has to check GetDefinition
    // before it uses the result.
    MModule dropped(nullptr, unknown.get(), nullptr);
    EXPECT_EQ(dropped.GetDefinition(), nullptr);
    ASSERT_EQ(warnings.seen.size(), 1u);
    EXPECT_NE(warnings.seen[0].find("Module `Nowhere' or `Lost' cannot be found"), std::string::npos);

    // A mega module answers for its current inner module only.
    modeltest::StandInKind mega;
    mega.MakeMega("Inner1|Inner2");
    // Declared after mega, so the module is destroyed before the definition it points to. A new
    // module starts at index 0, which is why Alpha is found first.
    MModule module(1, &mega, nullptr);
    ASSERT_EQ(module.GetInnerModules().GetCount(), 2);
    EXPECT_NE(module.GetNamedParameter("Alpha"), nullptr);
    EXPECT_EQ(module.GetNamedParameter("Beta"), nullptr);
    module.SetCurrentIndex(1);
    EXPECT_EQ(module.GetNamedParameter("Alpha"), nullptr);
    EXPECT_NE(module.GetNamedParameter("Beta"), nullptr);
    // The list of the mega module itself stays empty even though Beta can be found by name: the
    // lookup goes on to the current inner module, the list does not.
    EXPECT_EQ(module.GetParameterList(0)->GetCount(), 0);
  });
}

TEST(ModuleInstance, FieldParametersAreOfferedTheLayersFields) {
  std::string parameters;
  for (const char* name : {"FieldName1", "NumericFieldName1", "NumericFieldName2"})
    parameters += Parameter(std::string("(Name String \"") + name + "\")\n(ValueList String \"none\")\n");
  std::unique_ptr<modeltest::StandInKind> definition(
      MakeDefinition("(Name String \"Fields\")\n" + InputGroup(parameters)));
  MModule module(1, definition.get(), nullptr);
  // Makes the in-memory format known before GDBCreate is asked for a file of that kind.
  MRYRegister();
  FILE* mem = GDBCreate(GDB_FORMAT_MEMORY, "fields", 10, 10, 0, 1, "");
  ASSERT_NE(mem, nullptr);
  GDBLayer_t* layer = GDBCreateLayer(mem, "roads", "", nullptr);
  ASSERT_NE(layer, nullptr);
  GDBField none{};
  GDBAddField(layer, "Width", GDB_FIELD_DOUBLE, &none);
  // The same default value serves several field types. For a text field it has to point to a
  // string, and it is zeroed again afterwards so that Lanes does not start with that pointer as
  // its default.
  none.s = const_cast<char*>("");
  GDBAddField(layer, "Label", GDB_FIELD_STRING, &none);
  none = GDBField{};
  GDBAddField(layer, "Lanes", GDB_FIELD_COUNTED_INT, &none);
  module.GetNamedParameter("FieldName1")->SetValue("Width");
  // Offers the layer's fields as valid values. Lanes, a counted integer list, is left out, and
  // NumericFieldName1 does without the text field Label as well. The earlier choice Width is
  // cleared although the new list still holds it.
  module.FillParametersFromLayer(mem, 116, layer->nSegment);
  EXPECT_STREQ(module.GetNamedParameter("FieldName1")->GetValidValues(), "(z-coord)|Width|Label");
  EXPECT_STREQ(module.GetNamedParameter("FieldName1")->GetValue(), "");
  EXPECT_STREQ(module.GetNamedParameter("NumericFieldName2")->GetValidValues(), "(z-coord)|Width|Label");
  EXPECT_STREQ(module.GetNamedParameter("NumericFieldName1")->GetValidValues(), "(z-coord)|Width");
  // This module has no ports to take a layer from, so the list goes back to the one declared in
  // the definition.
  module.UpdateGeoParameters();
  EXPECT_STREQ(module.GetNamedParameter("NumericFieldName1")->GetValidValues(), "none");
  GDBClose(mem);
}

TEST(ModuleInstance, FileParametersByTheirSelectors) {
  std::string parameters;
  const char* controls[][2] = {
      {"In1", "FileSelector_r"}, {"Out", "FileSelector_w"}, {"In2", "FileSelector_r"}, {"Text", "TextField"}};
  for (auto& c : controls)
    parameters += Parameter(std::string("(Name String \"") + c[0] + "\")\n(ControlType String \"" + c[1] + "\")\n");
  std::unique_ptr<modeltest::StandInKind> definition(
      MakeDefinition("(Name String \"Files\")\n" + InputGroup(parameters)));
  MModule module(1, definition.get(), nullptr);
  module.GetNamedParameter("In1")->SetValue("/data/a.zyq");
  module.GetNamedParameter("In2")->SetValue("/data/b.zyq");
  // The names come in the order the parameters were declared, with Out and Text passed over
  // because of their control types.
  EXPECT_EQ(TakeList(module.GetReadFileNames()), (std::vector<std::string>{"/data/a.zyq", "/data/b.zyq"}));
  // Out was given no value and is still counted, since the control type decides and not the
  // content.
  EXPECT_EQ(module.GetWriteFileParameters()->GetCount(), 1);
  EXPECT_TRUE(module.HasWriteFileParameter());
  EXPECT_FALSE(module.HasAppendFileParameter());
  EXPECT_EQ(TakeText(MModule::GetFileNamePart("/data/b.zyq")), "b.zyq");
}

TEST(ModuleInstance, AGridOverAVectorLayersExtents) {
  std::string parameters = Parameter("(Name String \"XPixSize\")\n") + Parameter("(Name String \"YPixSize\")\n");
  std::unique_ptr<modeltest::StandInKind> definition(
      MakeDefinition("(Name String \"Grid\")\n" + InputGroup(parameters)));
  MModule module(1, definition.get(), nullptr);
  MRYRegister();
  FILE* mem = GDBCreate(GDB_FORMAT_MEMORY, "extents", 10, 10, 0, 1, "");
  ASSERT_NE(mem, nullptr);
  GDBLayer_t* layer = GDBCreateLayer(mem, "parcels", "", nullptr);
  ASSERT_NE(layer, nullptr);
  const GDBVertex low{0, 0, 0}, high{100, 50, 0};
  _GDBSetExtents(layer, &low, &high);
  // The grid has one pixel more than the extent divided by the pixel size: 100 / 10 + 1 = 11
  // pixels and 50 / 10 + 1 = 6 lines. Zero, negative and non-numeric sizes are refused. So is
  // 1e-9, which would need about 1e11 pixels across, more than a 32-bit int can hold.
  struct Case {
    const char* x;
    const char* y;
    int ok;
    int pixels, lines;
  } cases[] = {{"10", "10", 1, 11, 6},
               {"0", "10", 0, 0, 0},
               {"10", "-1", 0, 0, 0},
               {"x", "10", 0, 0, 0},
               {"1e-9", "1e-9", 0, 0, 0}};
  for (const Case& c : cases) {
    module.GetNamedParameter("XPixSize")->SetValue(c.x);
    module.GetNamedParameter("YPixSize")->SetValue(c.y);
    // Takes down the error flag of an earlier refused row, so that each row is judged by its own
    // error.
    module.ClearLog();
    ProjInfo_t georef{};
    int pixels = 0, lines = 0;
    EXPECT_EQ(module.GeorefFromLayerExtents(layer, &georef, &pixels, &lines), c.ok) << c.x << " " << c.y;
    EXPECT_EQ(module.IsErrorReported(), !c.ok) << c.x << " " << c.y;
    if (!c.ok) continue;
    EXPECT_EQ(pixels, c.pixels);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(georef.ul_x, 0);
    // The origin is the upper left corner, so the highest y of the extent goes here and the pixel
    // height below is negative, with lines running downwards.
    EXPECT_EQ(georef.ul_y, 50);
    EXPECT_EQ(georef.pixel_x, 10);
    EXPECT_EQ(georef.pixel_y, -10);
  }
  GDBClose(mem);
}

TEST(ModuleInstance, DynamicPortsAndMandatoryInputs) {
  using modeltest::PortList;
  std::unique_ptr<modeltest::StandInKind> definition(MakeDefinition(
      std::string("(Name String \"Stack\")\n") +
      "(InputPorts SubTree\n"
      "(MStaticPort SubTree\n(Name String \"In1\")\n(Type String \"Raster\")\n)\n"
      "(MStaticPort SubTree\n(Name String \"In2\")\n(Type String \"Raster\")\n)\n"
      "(MStaticPort SubTree\n(Name String \"Extra\")\n(Type String \"Raster\")\n(IsTemplate Bool TRUE)\n)\n)\n" +
      PortList("OutputPorts", 1, "Out",
               "(Type String \"LUT\")\n(IsTemplate Bool TRUE)\n(MasterPort String \"In1\")\n") +
      PortList("SecInputPorts", 1, "Optional",
               "(Type String \"Raster\")\n(IsSecondary Bool TRUE)\n(IsMandatory Bool FALSE)\n")));
  MModule module(1, definition.get(), nullptr);
  // The output template names In1 as its MasterPort, which is where this answer comes from.
  ASSERT_NE(module.GetMasterPort(), nullptr);
  EXPECT_STREQ(module.GetMasterPort()->GetName(), "In1");
  EXPECT_EQ(module.AreMandatoryPortsConnected(), 0);
  module.GetNamedPort("In1")->SetConnected(1);
  // Both In1 and In2 have to be connected. The template Extra is no port yet and is not waited
  // for.
  EXPECT_EQ(module.AreMandatoryPortsConnected(), 0);
  module.GetNamedPort("In2")->SetConnected(1);
  // The optional secondary input does not count.
  EXPECT_EQ(module.AreMandatoryPortsConnected(), 1);

  // Template ports come one after the other, named by direction, type and
  // count, each between one pre-change and one change event.
  gEvents = 0;
  module.AddCallback(MPreModuleChangeEvent::Code, CountEvent, EvImmediate, nullptr, nullptr);
  module.AddCallback(MModuleChangedEvent::Code, CountEvent, EvImmediate, nullptr, nullptr);
  MPort* first = module.AddTemplatePort(0, kMPortRaster);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(gEvents, 2);
  // Counted with the module's other raster inputs.
  EXPECT_STREQ(first->GetName(), "InputRaster3");
  MPort* second = module.AddTemplatePort(0, kMPortRaster);
  EXPECT_STREQ(second->GetName(), "InputRaster4");
  // In1, In2 and the two added ports make 4; the template itself is not counted.
  EXPECT_EQ(module.GetPortAreaAt(0)->GetPortCount(), 4);
  // The new port is laid out beside the body.
  EXPECT_NE(second->GetBBox().y, 0);
  EXPECT_EQ(module.GetPort(second->GetBBox().GetCenter()), second);
  // Removing detaches the port without deleting it: the pointer stays valid for the second call,
  // which finds nothing and returns 0, and the caller has to delete the port.
  EXPECT_EQ(module.RemovePort(second), 1);
  EXPECT_EQ(module.RemovePort(second), 0);
  delete second;
  EXPECT_EQ(module.GetPortAreaAt(0)->GetPortCount(), 3);

  // A spare breakpoint table output serves for a table; a raster does not.
  MPort* table = module.AddTemplatePort(1, kMPortLUTBreak);
  ASSERT_NE(table, nullptr);
  module.RemovePort(table);
  // The detached port now belongs to the test. ReuseOutputPort takes it out of this list, renames
  // it and puts it back into the output area, so it must not be deleted here.
  std::vector<MPort*> spare{table};
  EXPECT_EQ(MModule::AreDataTypesCompatible(kMPortLUT, kMPortLUTBreak), 1);
  EXPECT_EQ(MModule::AreDataTypesCompatible(kMPortPCT, kMPortLUTBreak), 0);
  MPort* reused = module.ReuseOutputPort(kMPortLUT, 1, spare, "Stretch");
  EXPECT_EQ(reused, table);
  EXPECT_TRUE(spare.empty());
  EXPECT_STREQ(reused->GetName(), "Stretch");
  EXPECT_EQ(module.GetPortAreaAt(1)->GetPortCount(), 1);
  // The list is empty by now, so a new port is made and the output area grows to two.
  MPort* fresh = module.ReuseOutputPort(kMPortLUT, 0, spare, nullptr);
  EXPECT_NE(fresh, table);
  EXPECT_EQ(module.GetPortAreaAt(1)->GetPortCount(), 2);
  module.RemoveCallback(-1, CountEvent, EvAny, nullptr, nullptr);
}

TEST(ModuleInstance, LayerSummariesAndOutputGeoreferencing) {
  TempDir dir;
  IDBRegister();
  using modeltest::PortList;
  std::string parameters = Parameter("(Name String \"XPixSize\")\n(Value String \"10\")\n") +
                           Parameter("(Name String \"YPixSize\")\n(Value String \"10\")\n");
  std::unique_ptr<modeltest::StandInKind> definition(
      MakeDefinition("(Name String \"Grid\")\n" + InputGroup(parameters) +
                     PortList("InputPorts", 2, "Image", "(Type String \"Raster\")\n(LayerMax Integer 4)\n") +
                     PortList("SecInputPorts", 1, "Shapes", "(Type String \"Vector\")\n(IsSecondary Bool TRUE)\n")));
  MModule module(1, definition.get(), nullptr);
  FILE* small = GDBCreate(3, dir.file("small.pix").c_str(), 10, 40, 2, 1, "BAND");
  FILE* wide = GDBCreate(3, dir.file("wide.pix").c_str(), 30, 20, 1, 4, "BAND");
  ASSERT_NE(small, nullptr);
  ASSERT_NE(wide, nullptr);
  // The two files differ in zone and corner, so a result can be traced to its source: 1000 means
  // small.pix and 3000 means wide.pix.
  ProjInfo_t a{}, b{};
  Geosys2ProjInfo(&a, "UTM 11 E000", 1000, 2000, 5, -5);
  Geosys2ProjInfo(&b, "UTM 12 E000", 3000, 4000, 5, -5);
  GDBProjectionIO(small, 1, &a);
  GDBProjectionIO(wide, 1, &b);
  MPort* image1 = module.GetNamedPort("Image1");
  MPort* image2 = module.GetNamedPort("Image2");
  ASSERT_EQ(image1->SetLayer(small, 1, kMPortRaster, 0, kMDefaultLayers), 1);
  ASSERT_EQ(image1->SetLayer(small, 2, kMPortRaster, 1, kMDefaultLayers), 1);
  ASSERT_EQ(image2->SetLayer(wide, 1, kMPortRaster, 0, kMDefaultLayers), 1);
  int width = 0, height = 0, rasters = 0, channelType = 0;
  ProjInfo_t georef{};
  // Width and height are maxima taken separately: 30 comes from wide.pix and 40 from small.pix, so
  // together they describe neither file. Two layers on Image1 and one on Image2 make 3 rasters,
  // and Shapes1, still without a layer, adds none.
  MModule::SummarizePortLayers({image1, image2, module.GetNamedPort("Shapes1")}, &width, &height, &rasters,
                               &channelType, &georef);
  EXPECT_EQ(width, 30);
  EXPECT_EQ(height, 40);
  EXPECT_EQ(rasters, 3);
  EXPECT_EQ(channelType, 4);
  EXPECT_EQ(georef.ul_x, 3000);  // the last raster port's

  // A connected port gives its file's size; otherwise the grid over the
  // vector layer at the module's pixel sizes.
  int pixels = 0, lines = 0;
  image1->SetConnected(1);
  ASSERT_EQ(MModule::GetOutputGeoref(&module, "Shapes1", "Image1", "Image2", &georef, &pixels, &lines), 1);
  EXPECT_EQ(pixels, 10);
  EXPECT_EQ(lines, 40);
  EXPECT_EQ(georef.ul_x, 1000);
  // With Image1 disconnected the answer comes from Image2, whose file is 30 wide. Clearing the
  // layers of Image2 afterwards leaves the vector port to go by.
  image1->SetConnected(0);
  ASSERT_EQ(MModule::GetOutputGeoref(&module, "Shapes1", "Image1", "Image2", &georef, &pixels, &lines), 1);
  EXPECT_EQ(pixels, 30);
  image2->ClearLayers(kMDefaultLayers);
  GDBLayer_t* layer = GDBCreateLayer(small, "parcels", "", nullptr);
  ASSERT_NE(layer, nullptr);
  GDBSetProjectionInfo(layer, &a);
  int id = GDBCreateShape(layer, -1);
  // At pixel sizes of 10 these corners give (1100 - 1000) / 10 + 1 = 11 pixels and (1750 - 1500) /
  // 10 + 1 = 26 lines, with the upper edge at 1750.
  GDBVertex corners[2] = {{1000, 1500, 0}, {1100, 1750, 0}};
  GDBSetVertices(layer, id, 2, corners);
  ASSERT_EQ(module.GetNamedPort("Shapes1")->SetLayer(small, layer->nSegment, kMPortVector, 0, kMDefaultLayers), 1);
  ASSERT_EQ(MModule::GetOutputGeoref(&module, "Shapes1", "Image1", "Image2", &georef, &pixels, &lines), 1);
  EXPECT_EQ(pixels, 11);
  EXPECT_EQ(lines, 26);
  EXPECT_EQ(georef.ul_y, 1750);

  // A layer selection: the file first, then one key per layer.
  std::string selection = std::string("small.pix|") + MLayerInfo(2, 3, nullptr, nullptr, nullptr).GetKey() + "|" +
                          MLayerInfo(116, 7, nullptr, nullptr, nullptr).GetKey() + "||" +
                          MLayerInfo(2, 5, nullptr, nullptr, nullptr).GetKey();
  // The first argument selects by layer type: 2 drops layer 7, whose key was made for 116, while 1
  // lets all three through in their order. The empty piece between the double bars is skipped.
  EXPECT_EQ(MModule::ParseLayerNumberList(2, selection.c_str(), "|"), (std::vector<int>{3, 5}));
  EXPECT_EQ(MModule::ParseLayerNumberList(1, selection.c_str(), "|"), (std::vector<int>{3, 7, 5}));
  EXPECT_TRUE(MModule::ParseLayerNumberList(2, "only-a-file.pix", "|").empty());

  // The ports let go of their layers while the files are still open; the module outlives both
  // files and would otherwise be left referring to closed ones.
  for (MPort* port : {image1, image2, module.GetNamedPort("Shapes1")}) port->ClearLayers(kMDefaultLayers);
  GDBClose(small);
  GDBClose(wide);
}

TEST(ModuleInstance, TheGeoreferencingParameterText) {
  // The default of a module that makes a raster: a 10000 x 10000 grid of
  // metre pixels, in the short form without rotations.
  ProjInfo_t georef{};
  int pixels = 0, lines = 0;
  ASSERT_EQ(ParseGeoEditValue("4|0|METRE           |0|1|10000|-1|Not required|10000|10000", &georef, &pixels, &lines),
            1);
  EXPECT_EQ(DecodeGeosys(georef.geosys, nullptr), 4);
  EXPECT_EQ(georef.ul_x, 0);
  EXPECT_EQ(georef.pixel_x, 1);
  EXPECT_EQ(georef.ul_y, 10000);
  EXPECT_EQ(georef.pixel_y, -1);
  EXPECT_EQ(georef.rot_x, 0);
  EXPECT_EQ(pixels, 10000);
  EXPECT_EQ(lines, 10000);
  // Writing uses the long form, with a rotation behind each pixel size, so the ten fields read
  // above come back as twelve. The raster size is taken from the arguments, 20 and 30, and not
  // from the text parsed before.
  EXPECT_EQ(FormatGeoEditValue(&georef, 20, 30),
            "4|0|METRE           |0.000000000|1.000000000|0.000000000|10000.000000000|-1.000000000|0.000000000|"
            "Not required|20|30");

  // Zoned and parameterised systems come back as they went.
  ProjInfo_t utm{}, lcc{};
  Geosys2ProjInfo2(&utm, "UTM 11 E000", 400000.5, 5000000, 30, -30, 0.25, -0.5);
  Geosys2ProjInfo(&lcc, "LCC         E000", 1000, 2000, 10, -10);
  // Set by hand, as the call above takes only the system and the grid. Four different values let
  // the comparison of all 15 entries notice one that lands in the wrong place.
  lcc.parms[2] = 49;
  lcc.parms[3] = 77;
  lcc.parms[4] = -95;
  lcc.parms[5] = 41;
  for (const ProjInfo_t* in : {&utm, &lcc}) {
    std::string text = FormatGeoEditValue(in, 640, 480);
    SCOPED_TRACE(text);
    ProjInfo_t back{};
    ASSERT_EQ(ParseGeoEditValue(text.c_str(), &back, &pixels, &lines), 1);
    EXPECT_STREQ(back.geosys, in->geosys);
    // Exact comparison works here because values such as 400000.5 and 0.25 have exact binary forms
    // and fit into nine decimals.
    EXPECT_EQ(back.ul_x, in->ul_x);
    EXPECT_EQ(back.pixel_y, in->pixel_y);
    EXPECT_EQ(back.rot_x, in->rot_x);
    EXPECT_EQ(back.rot_y, in->rot_y);
    for (int i = 0; i < 15; ++i) EXPECT_DOUBLE_EQ(back.parms[i], in->parms[i]) << i;
    EXPECT_EQ(pixels, 640);
    EXPECT_EQ(lines, 480);
  }
  // The second field carries the zone, 11 here, where the METRE text above has 0.
  EXPECT_EQ(FormatGeoEditValue(&utm, 1, 1).substr(0, 5), "2|11|");
  // A text that ends after the sixth field is refused with 0, so callers have to check the result
  // before using the outputs.
  EXPECT_EQ(ParseGeoEditValue("4|0|METRE|0|1|10000", &georef, &pixels, &lines), 0);
}

TEST(ModuleInstance, ALayersFileFillsTheProjectionParameter) {
  TempDir dir;
  IDBRegister();
  std::unique_ptr<modeltest::StandInKind> definition(
      MakeDefinition("(Name String \"Grid\")\n" + InputGroup(Parameter("(Name String \"Projection\")\n"))));
  MModule module(1, definition.get(), nullptr);
  MParameter* projection = module.GetNamedParameter("Projection");
  // With no layer to read from, the parameter receives the default grid in its short form.
  module.UpdateGeoParameters();
  EXPECT_STREQ(projection->GetValue(), "4|0|METRE           |0|1|10000|-1|Not required|10000|10000");
  FILE* fp = GDBCreate(3, dir.file("utm.pix").c_str(), 12, 7, 1, 1, "BAND");
  ASSERT_NE(fp, nullptr);
  ProjInfo_t utm{};
  Geosys2ProjInfo(&utm, "UTM 11 E000", 400000, 5000000, 30, -30);
  // Stores the georeferencing in the file first, because the parameter is later filled from what
  // the file holds.
  GDBProjectionIO(fp, 1, &utm);
  // Only kinds that carry a place say where they are.
  module.FillParametersFromLayer(fp, 170, 1);
  EXPECT_STREQ(projection->GetValue(), "4|0|METRE           |0|1|10000|-1|Not required|10000|10000");
  // For this kind the file's own georeferencing and size replace the default: 12 pixels, 7 lines
  // and zone 11.
  module.FillParametersFromLayer(fp, 2, 1);
  ProjInfo_t read{};
  int pixels = 0, lines = 0;
  // Parsed back and not compared as text, so the check does not depend on how many decimals were
  // written.
  ASSERT_EQ(ParseGeoEditValue(projection->GetValue(), &read, &pixels, &lines), 1) << projection->GetValue();
  EXPECT_EQ(read.ul_x, 400000);
  EXPECT_EQ(read.pixel_y, -30);
  EXPECT_EQ(std::string(projection->GetValue()).substr(0, 5), "2|11|");
  EXPECT_EQ(pixels, 12);
  EXPECT_EQ(lines, 7);
  GDBClose(fp);
}

}  // namespace m_module_test
