/*
 * Checks parameters of a module from their definition to their effect on a connected model. Small
 * definitions written as subtree text are parsed, a module is built on them, and the tests set
 * values by name and read back texts, numbers, readiness and notifications. Value and choice
 * changes are counted through a callback in a shared counter, which a test zeroes before it
 * counts. Dependencies act at once, whereas imported values wait in the dispatcher's queue, so a
 * test has to run the loop before it looks at the importer. The later tests join two modules in
 * one model to follow ports, exports and output formats.
 */
#include "model/m_parameter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/gdbfrmts/memory/memory.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/vocabulary.h"
#include "base/xom/dispatcher.h"
#include "base/xom/parsetree.h"
#include "model/m_event.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_port.h"
#include "model/m_portarea.h"
#include "model/m_staticparam.h"
#include "modeltest.h"
#include "testsupport.h"

namespace m_parameter_test {

namespace {

using modeltest::InputGroup;
using modeltest::MakeDefinition;
using modeltest::Parameter;

// Global because the callback is a plain function without context. It keeps its count from one
// test to the next, so set it to 0 before adding the callback.
int gEvents = 0;
void CountEvent(XOMEvent*) { ++gEvents; }

// A module of one definition whose parameters are given as subtree lines.
struct ModuleWith {
  // Inputs become one input group. An empty outputs text leaves the OutputParameters subtree out
  // altogether instead of writing an empty one.
  explicit ModuleWith(const std::string& inputs, const std::string& outputs = "")
      : definition(MakeDefinition("(Name String \"Params\")\n" + InputGroup(inputs) +
                                  (outputs.empty() ? "" : "(OutputParameters SubTree\n" + outputs + ")\n"))),
        module(1, definition.get(), nullptr) {}
  MParameter* operator[](const char* name) { return module.GetNamedParameter(name); }
  // Declared before the module, which is built from the raw pointer: members are made in this
  // order and destroyed in reverse, so the definition is there for the module's whole life.
  std::unique_ptr<modeltest::StandInKind> definition;
  MModule module;
};

// The parse tree is freed on return, so whatever a test reads later has to be held by the
// definition itself.
std::unique_ptr<MStaticParameter> Definition(const std::string& keys) {
  std::unique_ptr<PTNSubTree> tree(modeltest::ParseText(Parameter(keys)));
  return std::make_unique<MStaticParameter>(nullptr, tree.get(), nullptr, 0);
}

// Runs the queued events, with an application dispatcher that does nothing but return 0. Both
// lines go through the current dispatcher, so one must exist before the call.
void Deliver() {
  XOMGetDispatcher()->InstallAppDispatcher([](int) { return 0; });
  XOMGetDispatcher()->DispatchLoop(EvAllButLowest);
}

}  // namespace

TEST(StaticParameter, DefaultsTypesAndDependencies) {
  // Gives neither limits nor increment, and a control type that is not known: "Dial" ends up as a
  // plain text field.
  auto d = Definition("(Name String \"D\")\n(ValueType String \"Double\")\n(ControlType String \"Dial\")\n");
  // Limits that are not given come from the value type. For Double they are the largest finite
  // value and its negative; DBL_MIN would be wrong here, as it is the smallest positive value.
  EXPECT_EQ(std::string(d->GetMaximum()), MFormatNumber("%E", DBL_MAX));
  EXPECT_EQ(std::string(d->GetMinimum()), MFormatNumber("%E", -DBL_MAX));
  EXPECT_STREQ(d->GetMaximum(), "1.797693E+308");
  EXPECT_EQ(d->GetControlType(), kMTextField);
  EXPECT_STREQ(d->GetGroup(), "InputParams1");
  EXPECT_STREQ(d->GetIncrement(), "1.0");
  // Float limits are written with a small e, Double limits with a capital E. The texts are
  // compared as they stand, so the difference matters.
  EXPECT_STREQ(Definition("(ValueType String \"Float\")\n")->GetMinimum(), "-3.402823e+38");
  EXPECT_STREQ(Definition("(ValueType String \"Int\")\n")->GetMaximum(), "2147483647");
  EXPECT_TRUE(Definition("(ValueType String \"IntegerList\")\n")->IsList());
  // "Integer" is taken as another spelling of Int, and with "List" behind it, as above, it makes a
  // list.
  auto integer = Definition("(ValueType String \"Integer\")\n");
  EXPECT_FALSE(integer->IsList());
  EXPECT_EQ(integer->GetValueType(), kMInt);

  // The text alternates names and conditions between bars: Mode goes with A:B and Size with
  // _NotEmpty. The colon does not split, so "A:B" stays one condition.
  auto dependent = Definition("(Name String \"P\")\n(DependantParam String \"Mode|A:B|Size|_NotEmpty\")\n");
  EXPECT_EQ(dependent->GetDependantParamNames(), (std::vector<std::string>{"Mode", "Size"}));
  EXPECT_EQ(dependent->GetDependantParamValues(), (std::vector<std::string>{"A:B", "_NotEmpty"}));
  // Writing joins the two lists again in the same alternation. Keys the definition did not have
  // are written too: an empty DependantPort and the default type String.
  std::unique_ptr<PTNSubTree> written(dependent->Serialize());
  EXPECT_STREQ(written->GetChildAsString("DependantParam"), "Mode|A:B|Size|_NotEmpty");
  EXPECT_STREQ(written->GetChildAsString("DependantPort"), "");
  EXPECT_STREQ(written->GetChildAsString("ValueType"), "String");
}

TEST(Parameter, SettingTheSameValueIsNoChange) {
  ModuleWith m(Parameter("(Name String \"N\")\n(Value String \"12\")\n"));
  MParameter* n = m["N"];
  gEvents = 0;
  n->AddCallback(MValueChangedEvent::Code, CountEvent, EvImmediate, nullptr, nullptr);
  EXPECT_EQ(n->SetValue("12"), 0);
  // The number is compared as text: 12 is written "12", which is what the parameter already holds,
  // so there is no event and no modified mark.
  EXPECT_EQ(n->SetValueInt(12), 0);
  EXPECT_EQ(gEvents, 0);
  EXPECT_FALSE(n->IsModified());
  // The same number as a real is a different text, "12.00000000", so it does count as a change.
  // Two calls give two events, although the second writes the text already there.
  n->SetValueReal(12.0);
  n->SetValueReal(12.0);
  EXPECT_EQ(gEvents, 2);
  EXPECT_STREQ(n->GetValue(), "12.00000000");
  EXPECT_TRUE(n->IsModified());
}

TEST(Parameter, RealValuesAreWrittenByMagnitudeInTheCLocale) {
  ModuleWith m(Parameter("(Name String \"X\")\n"));
  // The cases show the form going by absolute value: 0.5 gets ten decimals, 12345 and -2.5 get
  // eight, and a million of either sign gets an exponent, padded with blanks to 24 characters.
  struct Case {
    double value;
    const char* text;
  } cases[] = {{0.5, "0.5000000000"},
               {12345.0, "12345.00000000"},
               {-2.5, "-2.50000000"},
               {1e6, "  1.0000000000000000E+06"},
               {-1e6, " -1.0000000000000000E+06"}};
  // The user's locale does not change what is stored.
  const char* former = std::setlocale(LC_NUMERIC, nullptr);
  // Copied at once, because the text setlocale returns may be overwritten by the next call.
  std::string saved = former ? former : "C";
  // Where the German locale is not installed, setlocale returns null and changes nothing; the
  // cases then run in the former locale. The flag serves the failure message alone.
  bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  for (const Case& c : cases) {
    m["X"]->SetValueReal(c.value);
    EXPECT_STREQ(m["X"]->GetValue(), c.text) << c.value << (comma ? " under de_DE" : "");
    // Checks reading as well as writing. Under a decimal comma, a reader that follows the locale
    // would stop at the point and take "0.5000000000" for 0.
    EXPECT_EQ(m["X"]->GetDoubleValue(), c.value);
  }
  // The locale belongs to the whole process, so later tests would inherit it if it were not put
  // back.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Parameter, IntegerLimitsAndReadiness) {
  ModuleWith m(
      Parameter("(Name String \"I\")\n(ValueType String \"Int\")\n(Minimum String \"1\")\n"
                "(Maximum String \"10\")\n") +
      Parameter("(Name String \"L\")\n(ValueType String \"IntList\")\n(ControlType String \"TextFieldList\")\n"
                "(Minimum String \"0\")\n(Maximum String \"5\")\n(IndexMin Integer 2)\n(IndexMax Integer 3)\n"));
  // One value below the minimum of 1, one above the maximum of 10, and one with a letter behind
  // the digits, which is refused rather than read as 5.
  for (const char* bad : {"0", "11", "5x"}) EXPECT_FALSE(m["I"]->IsValueValid(bad)) << bad;
  EXPECT_TRUE(m["I"]->IsValueValid("7"));
  // In turn: fewer than the two values required, more than the three allowed, a value above 5, and
  // an item that is not a number.
  for (const char* bad : {"1", "1,2,3,4", "1,9", "1,x"}) EXPECT_FALSE(m["L"]->IsValueValid(bad)) << bad;
  // The limits themselves are valid: three items are the most allowed, and 5 and 0 are the maximum
  // and minimum.
  EXPECT_TRUE(m["L"]->IsValueValid("1,5,0"));
  // Mandatory and empty: not ready until it has a valid value.
  EXPECT_FALSE(m["I"]->IsReady());
  m["I"]->SetValue("7");
  EXPECT_TRUE(m["I"]->IsReady());
  // Setting does not apply the limits: -3.5 lies below the minimum of 0 and is stored all the
  // same. Callers that care ask IsValueValid first.
  m["L"]->SetValue("1,2.7,-3.5");
  EXPECT_EQ(m["L"]->GetListItemCount(), 3);
  // Fractions are cut toward zero, so 2.7 gives 2 and -3.5 gives -3, not -4. The stored text keeps
  // them, as the next two reads show.
  EXPECT_EQ(m["L"]->GetIntArrayValue(), (std::vector<int>{1, 2, -3}));
  EXPECT_EQ(m["L"]->GetDoubleArrayValue(), (std::vector<double>{1, 2.7, -3.5}));
  EXPECT_EQ(TakeList(m["L"]->GetStringListValue()), (std::vector<std::string>{"1", "2.7", "-3.5"}));
}

TEST(Parameter, NumbersAndListsReadFromTheValueText) {
  ModuleWith m(Parameter("(Name String \"S\")\n(IsMandatory Bool FALSE)\n") +
               Parameter("(Name String \"L\")\n(ValueType String \"FloatList\")\n"
                         "(ControlType String \"TextFieldList\")\n(IsMandatory Bool FALSE)\n"));
  // For one text, read is what both single-value getters return, whole and real are what they
  // write through their pointers, and ints and reals are what the list getters give.
  struct Case {
    const char* name;
    const char* text;
    double read;
    int whole;
    float real;
    std::vector<int> ints;
    std::vector<float> reals;
  };
  // 1e10 does not fit an int, so the whole number is 0 while the returned double keeps 1e10.
  // "4,5.5" shows that the list getters split at commas even if the parameter is no list, and that
  // the single getters take the first item.
  const Case cases[] = {{"S", "7.9", 7.9, 7, 7.9f, {7}, {7.9f}},
                        {"S", "-3.5", -3.5, -3, -3.5f, {-3}, {-3.5f}},
                        {"S", "1e10", 1e10, 0, 1e10f, {0}, {1e10f}},
                        {"S", "4,5.5", 4, 4, 4, {4, 5}, {4, 5.5f}},
                        {"S", "", 0, 0, 0, {}, {}},
                        {"L", "1,2.5,-3", 1, 1, 1, {1, 2, -3}, {1, 2.5f, -3}},
                        {"L", "", 0, 0, 0, {}, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " \"" + c.text + "\"");
    MParameter* p = m[c.name];
    p->SetValue(c.text);
    // No case expects -1, so a getter that leaves its output unwritten fails, also for the empty
    // text, where 0 is expected.
    int whole = -1;
    float real = -1;
    // The return value is compared as a double: 7.9 comes back whole here although the int
    // receives 7.
    EXPECT_EQ(p->GetValueAsInt(&whole), c.read);
    EXPECT_EQ(whole, c.whole);
    EXPECT_EQ(p->GetValueAsFloat(&real), c.read);
    EXPECT_EQ(real, c.real);
    EXPECT_EQ(p->GetValueAsIntList(), c.ints);
    EXPECT_EQ(p->GetValueAsFloatList(), c.reals);
  }
  // A whole number written over a list keeps the list's value count: the
  // values the text lacks read as 0, never as whatever memory held.
  MParameter* list = m["L"];
  list->SetValue("1,2,3");
  list->SetValueInt(7);
  ASSERT_EQ(list->GetListItemCount(), 3);
  EXPECT_EQ(list->GetValueAsIntList(), (std::vector<int>{7, 0, 0}));
  EXPECT_EQ(list->GetValueAsFloatList(), (std::vector<float>{7, 0, 0}));
}

TEST(Parameter, NewChoicesAreToldOnceAndDirtyTheModule) {
  ModuleWith m(Parameter("(Name String \"F\")\n(ValueList String \"Height|Depth\")\n"));
  MParameter* f = m["F"];
  gEvents = 0;
  f->AddCallback(MValueChangedEvent::Code, CountEvent, EvImmediate, nullptr, nullptr);
  // Clears whatever building the module left in the flag, so that the checks below see just the
  // effect of the calls between.
  m.module.SetModuleDirty(0);
  ASSERT_FALSE(m.module.IsModuleDirty());
  EXPECT_EQ(f->ResetValueList(), 0) << "the defined choices are no change";
  EXPECT_EQ(gEvents, 0);
  EXPECT_FALSE(f->IsModified());

  // A new list of choices returns 1 and does three things: it sends the event, marks the parameter
  // modified and makes the module dirty. The same list given again does none of them.
  EXPECT_EQ(f->SetValueList("A|B|C"), 1);
  EXPECT_STREQ(f->GetValidValues(), "A|B|C");
  EXPECT_EQ(gEvents, 1);
  EXPECT_TRUE(f->IsModified());
  EXPECT_TRUE(m.module.IsModuleDirty());
  m.module.SetModuleDirty(0);
  EXPECT_EQ(f->SetValueList("A|B|C"), 0);
  EXPECT_EQ(gEvents, 1);
  EXPECT_FALSE(m.module.IsModuleDirty());

  // Going back to the defined choices counts as a change like any other, since "A|B|C" is in
  // force; the second reset finds nothing to do.
  EXPECT_EQ(f->ResetValueList(), 1);
  EXPECT_STREQ(f->GetValidValues(), "Height|Depth");
  EXPECT_EQ(gEvents, 2);
  EXPECT_TRUE(m.module.IsModuleDirty());
  EXPECT_EQ(f->ResetValueList(), 0);
  EXPECT_EQ(gEvents, 2);
}

TEST(Parameter, ADependencyEnablesAndDisables) {
  // P has a value of its own and an empty off value, so its text tells which state it is in:
  // "default" when A has text, "" when A is empty.
  ModuleWith m(Parameter("(Name String \"A\")\n") +
               Parameter("(Name String \"P\")\n(Value String \"default\")\n(DependantOffValue String \"\")\n"
                         "(DependantParam String \"A|_NotEmpty\")\n"));
  MParameter* p = m["P"];
  // Disabled while A is empty: ready although mandatory and empty.
  EXPECT_FALSE(p->IsEnabled());
  EXPECT_STREQ(p->GetValue(), "");
  EXPECT_TRUE(p->IsReady());
  gEvents = 0;
  p->AddCallback(MValueChangedEvent::Code, CountEvent, EvImmediate, nullptr, nullptr);
  // Enabling puts the defined value in place of the off value, which is the first event. Setting
  // "mine" is the second.
  m["A"]->SetValue("x");
  EXPECT_TRUE(p->IsEnabled());
  EXPECT_STREQ(p->GetValue(), "default");
  p->SetValue("mine");
  // A goes from one text to another, so P stays enabled and the default must not be put over
  // "mine". The count staying at 2 shows that P was left alone.
  m["A"]->SetValue("y");
  EXPECT_STREQ(p->GetValue(), "mine");
  EXPECT_EQ(gEvents, 2);
  m["A"]->SetValue("");
  EXPECT_FALSE(p->IsEnabled());
  EXPECT_STREQ(p->GetValue(), "");
}

TEST(Parameter, ImportsFollowTheirSourceThroughTheQueue) {
  // Makes a dispatcher if the process has none yet, and deletes just that one at the end; deleting
  // the null pointer otherwise does nothing.
  bool own = !XOMGetDispatcher();
  XOMDispatcher* dispatcher = own ? new XOMDispatcher : nullptr;
  ModuleWith source(Parameter("(Name String \"In\")\n"),
                    Parameter("(Name String \"Out\")\n(ParameterType String \"OutputParameterType\")\n"));
  ModuleWith target(Parameter("(Name String \"FromIn\")\n") + Parameter("(Name String \"FromOut\")\n"));
  target["FromIn"]->ImportFrom(source["In"]);
  target["FromOut"]->ImportFrom(source["Out"]);
  EXPECT_TRUE(target["FromOut"]->IsImported());
  EXPECT_TRUE(target["FromIn"]->IsImportCompatible(source["In"]));
  source["In"]->SetValue("value");
  source["Out"]->SetValue("42");
  // The change is queued, not passed on directly, so the importer is still empty until the loop
  // has run.
  EXPECT_STREQ(target["FromIn"]->GetValue(), "");
  Deliver();
  EXPECT_STREQ(target["FromIn"]->GetValue(), "value");
  // From an output parameter the importer receives a single blank, not the text "42"; from an
  // input parameter it receives the value itself.
  EXPECT_STREQ(target["FromOut"]->GetValue(), " ");
  // Emptied so that the blank found after the next delivery must be a new one and not the one from
  // before.
  target["FromOut"]->SetValue("");
  source["Out"]->SetValue("43");
  Deliver();
  EXPECT_STREQ(target["FromOut"]->GetValue(), " ");
  // Once the import is switched off, "later" is not taken over, but the last value received stays.
  target["FromIn"]->SetImported(0);
  source["In"]->SetValue("later");
  Deliver();
  EXPECT_STREQ(target["FromIn"]->GetValue(), "value");
  delete dispatcher;
}

TEST(Parameter, AnImporterOutlivesItsSource) {
  auto source = std::make_unique<ModuleWith>(Parameter("(Name String \"In\")\n"));
  ModuleWith target(Parameter("(Name String \"From\")\n"));
  target["From"]->ImportFrom((*source)["In"]);
  // Takes the source module and its definition away while the importer still refers to it. The
  // importer has to drop its pointer, and with it the import keys it would write.
  source.reset();
  EXPECT_EQ(target["From"]->GetImportSource(), nullptr);
  EXPECT_FALSE(target["From"]->IsImported());
  std::unique_ptr<PTNSubTree> tree(target["From"]->Serialize());
  EXPECT_EQ(tree->GetChild("ImportedModuleId"), nullptr);
}

TEST(Parameter, TheModelFileSubtreeReadsBack) {
  ModuleWith m(Parameter("(Name String \"S\")\n"));
  m["S"]->SetValue("a,b");
  m["S"]->SetExported(1);
  m["S"]->SetExportedName("Shared");
  std::unique_ptr<PTNSubTree> tree(m["S"]->Serialize());
  std::vector<std::string> keys;
  // Names are compared in order, so a key added, lost or moved in the written subtree fails the
  // test.
  for (int i = 0; i < tree->GetChildren().GetCount(); ++i)
    keys.push_back(static_cast<XOMParseTreeNode*>(tree->GetChildren()[i])->GetName());
  EXPECT_EQ(keys, (std::vector<std::string>{"Name", "Value", "IsRequired", "IsExported", "ExportedName",
                                            "ExportedModuleId", "IsImported"}));
  ModuleWith other(Parameter("(Name String \"S\")\n"));
  // Reads into a fresh parameter of the same definition, so value, export flag and exported name
  // can have come from the tree alone.
  other["S"]->Initialize(tree.get());
  EXPECT_STREQ(other["S"]->GetValue(), "a,b");
  EXPECT_STREQ(other["S"]->GetExportedName(), "Shared");
  EXPECT_TRUE(other["S"]->IsExported());
}

TEST(Parameter, FormatSelectorsOfferTheKindsAFormatStores) {
  MRYRegister();
  ModuleWith m(Parameter("(Name String \"Format\")\n(ControlType String \"FormatSelector\")\n"));
  MParameter* format = m["Format"];
  std::vector<std::string> memory = TakeList(format->GetFormatKindNames(GDB_FORMAT_MEMORY));
  ASSERT_FALSE(memory.empty());
  EXPECT_EQ(memory[0], "@MFormatSelector-VecLayers:VEC Layers");
  // The code is looked up by position in the list of kinds asked for last: position 0 is 116 after
  // the memory format and 150 after the lists below.
  EXPECT_EQ(format->GetFormatKindCode(0), 116);
  EXPECT_TRUE(MParameter::FormatSupportsKind(GDB_FORMAT_MEMORY, 116));
  EXPECT_FALSE(MParameter::FormatSupportsKind(GDB_FORMAT_MEMORY, 121));
  EXPECT_TRUE(MParameter::FormatSupportsKind(GDB_FORMAT_NATIVE, 180));
  // A format no driver serves stores only georeferencing; so does a number
  // beyond the driver table.
  Warnings shown;
  EXPECT_EQ(TakeList(format->GetFormatKindNames(198)),
            (std::vector<std::string>{"@MFormatSelector-GeoLayers:GEO Layers"}));
  EXPECT_EQ(TakeList(format->GetFormatKindNames(999)),
            (std::vector<std::string>{"@MFormatSelector-GeoLayers:GEO Layers"}));
  EXPECT_EQ(format->GetFormatKindCode(0), 150);
  // The last list has one entry, so position 1 is past its end and answers -1.
  EXPECT_EQ(format->GetFormatKindCode(1), -1);
}

namespace {

// A model of a source of vector and georeferencing layers and of a sink
// that takes them, with a dispatcher of its own for the deferred deletions.
struct Wired {
  // The modules are made last, since they need the dispatcher and both definitions. In4 is of the
  // same type as In1, so a test can leave it unconnected and compare the two.
  Wired() {
    dispatcher.InstallAppDispatcher([](int) { return 0; });
    auto port = [](const char* name, const char* type) {
      return std::string("(MStaticPort SubTree\n(Name String \"") + name + "\")\n(Type String \"" + type + "\")\n" +
             "(IsMandatory Bool FALSE)\n)\n";
    };
    source.reset(MakeDefinition("(Name String \"Source\")\n(OutputPorts SubTree\n" + port("V1", "Vector") +
                                port("V2", "Line") + port("G1", "GEO") + ")\n" +
                                InputGroup(Parameter("(Name String \"Size\")\n(ValueType String \"Int\")\n"))));
    sink.reset(MakeDefinition(
        "(Name String \"Sink\")\n(InputPorts SubTree\n" + port("In1", "Vector") + port("In2", "Line") +
        port("In3", "GEO") + port("In4", "Vector") + ")\n" +
        InputGroup(Parameter("(Name String \"OutputFormat\")\n(ControlType String \"FormatSelector\")\n") +
                   Parameter("(Name String \"Radius\")\n(ValueType String \"Int\")\n(Value String \"5\")\n"
                             "(DependantOffValue String \"0\")\n(DependantPort String \"In1|_Connected\")\n") +
                   Parameter("(Name String \"Width\")\n(ValueType String \"Int\")\n"
                             "(Minimum String \"1\")\n(Maximum String \"9\")\n"))));
    model = std::make_unique<MModel>(nullptr, "wired.mod");
    from = new MModule(0, source.get(), nullptr);
    model->AddModule(from);
    to = new MModule(1, sink.get(), nullptr);
    model->AddModule(to);
  }
  // The model goes first, while dispatcher and definitions still exist; the loop then carries out
  // the deletions its going has queued.
  ~Wired() {
    model.reset();
    dispatcher.DispatchLoop(EvAllButLowest);
  }
  // Comes before the other members, so it is made first and destroyed last.
  XOMDispatcher dispatcher;
  std::unique_ptr<modeltest::StandInKind> source, sink;
  std::unique_ptr<MModel> model;
  // Handed to the model and not deleted here, so they must not be used once the model is reset.
  MModule* from = nullptr;
  MModule* to = nullptr;
};

}  // namespace

TEST(Parameter, APortDependencyFollowsTheConnection) {
  Wired w;
  MParameter* radius = w.to->GetNamedParameter("Radius");
  EXPECT_FALSE(radius->IsEnabled());
  EXPECT_STREQ(radius->GetValue(), "0");
  // The connection alone switches Radius from its off value "0" to its defined value "5"; no loop
  // has to run in between.
  ASSERT_TRUE(w.model->ConnectPorts(w.from->GetNamedPort("V1"), w.to->GetNamedPort("In1")));
  EXPECT_TRUE(radius->IsEnabled());
  EXPECT_STREQ(radius->GetValue(), "5");
  w.to->GetNamedPort("In1")->DetachPipe(1);
  EXPECT_FALSE(radius->IsEnabled());
  EXPECT_STREQ(radius->GetValue(), "0");
  // A port removed from the module is forgotten; the module then goes
  // with its parameters before its remaining ports.
  MPort* watched = w.to->GetNamedPort("In1");
  w.to->RemovePort(watched);
  // RemovePort leaves the port to the caller. Radius still depends on this port, so it must have
  // let go of it by now.
  delete watched;
}

TEST(Parameter, ExportedParametersAndTheirImporters) {
  Wired w;
  MParameter* size = w.from->GetNamedParameter("Size");
  MParameter* width = w.to->GetNamedParameter("Width");
  XOMArray offered;
  width->CollectExportedInputs(w.to, offered);
  EXPECT_EQ(offered.GetCount(), 0);
  size->SetExported(1);
  size->SetExportedName("GridSize");
  width->CollectExportedInputs(w.to, offered);
  // Collecting twice into one array must not list the parameter twice, so the count stays 1.
  width->CollectExportedInputs(w.to, offered);
  ASSERT_EQ(offered.GetCount(), 1);
  EXPECT_EQ(offered[0], size);
  offered.Empty();

  width->ImportFrom(size);
  // Differs from the exported name "GridSize" in case, and the importer is found all the same.
  width->SetImportedName("gridsize");
  XOMArray importers;
  size->CollectImporters(w.from, importers);
  ASSERT_EQ(importers.GetCount(), 1);
  EXPECT_EQ(importers[0], width);
  importers.Empty();
  // A value outside the importer's limits names it.
  size->CollectRejectingImporters("7", importers);
  EXPECT_EQ(importers.GetCount(), 0);
  // Width accepts 1 to 9, so 7 suits the importer and 12 is reported.
  size->CollectRejectingImporters("12", importers);
  EXPECT_EQ(importers.GetCount(), 1);
  importers.Empty();
}

TEST(Parameter, AFormatThatCannotStoreAKindTakesItsPortsAway) {
  IDBRegister();
  Wired w;
  // The first pair is spelt out because the element type is deduced from it; the bare braces after
  // it then convert.
  for (auto [out, in] : {std::pair{"V1", "In1"}, {"V2", "In2"}, {"G1", "In3"}})
    ASSERT_TRUE(w.model->ConnectPorts(w.from->GetNamedPort(out), w.to->GetNamedPort(in))) << in;
  ASSERT_EQ(w.model->GetPipeCount(), 3);
  MParameter* format = w.to->GetNamedParameter("OutputFormat");
  // The native format stores all three kinds.
  EXPECT_EQ(format->CheckFormatSelection("3|BAND"), 1);
  EXPECT_EQ(w.to->GetPortAreaAt(0)->GetPortCount(), 4);
  Warnings shown;
  // One that stores only georeferencing loses both vector inputs, one
  // right after the other, with a warning each; the unconnected one stays.
  EXPECT_EQ(format->CheckFormatSelection("198|"), 0);
  ASSERT_EQ(shown.seen.size(), 2u);
  for (const std::string& text : shown.seen)
    EXPECT_NE(text.find("Format does not support Layer Type"), std::string::npos) << text;
  EXPECT_EQ(w.to->GetNamedPort("In1"), nullptr);
  EXPECT_EQ(w.to->GetNamedPort("In2"), nullptr);
  ASSERT_NE(w.to->GetNamedPort("In3"), nullptr);
  EXPECT_FALSE(w.to->GetNamedPort("In3")->IsInvalid());
  EXPECT_NE(w.to->GetNamedPort("In4"), nullptr);
  // Three pipes less those of In1 and In2 leave the one to In3.
  EXPECT_EQ(w.model->GetPipeCount(), 1);
  EXPECT_TRUE(w.model->IsModified());
  // The removed pipes are dealt with through the queue, so the source's side is checked after the
  // loop: V1 is free again and G1 still connected.
  w.dispatcher.DispatchLoop(EvAllButLowest);
  EXPECT_FALSE(w.from->GetNamedPort("V1")->IsConnected());
  EXPECT_TRUE(w.from->GetNamedPort("G1")->IsConnected());
}

}  // namespace m_parameter_test
