#include "model/m_parameter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <memory>
#include <string>

#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/xom/dispatcher.h"
#include "base/xom/parsetree.h"
#include "model/m_event.h"
#include "model/m_module.h"
#include "model/m_staticparam.h"
#include "modeltest.h"
#include "testsupport.h"

namespace m_parameter_test {

namespace {

using modeltest::InputGroup;
using modeltest::MakeDefinition;
using modeltest::Parameter;

int gEvents = 0;
void CountEvent(XOMEvent*) { ++gEvents; }

// A module of one definition whose parameters are given as subtree lines.
struct ModuleWith {
  explicit ModuleWith(const std::string& inputs, const std::string& outputs = "")
      : definition(MakeDefinition("(Name String \"Params\")\n" + InputGroup(inputs) +
                                  (outputs.empty() ? "" : "(OutputParameters SubTree\n" + outputs + ")\n"))),
        module(1, definition.get(), nullptr) {}
  MParameter* operator[](const char* name) { return module.GetNamedParameter(name); }
  std::unique_ptr<modeltest::StandInKind> definition;
  MModule module;
};

std::unique_ptr<MStaticParameter> Definition(const std::string& keys) {
  std::unique_ptr<PTNSubTree> tree(modeltest::ParseText(Parameter(keys)));
  return std::make_unique<MStaticParameter>(nullptr, tree.get(), nullptr, 0);
}

void Deliver() {
  XOMGetDispatcher()->InstallAppDispatcher([](int) { return 0; });
  XOMGetDispatcher()->DispatchLoop(EvAllButLowest);
}

}  // namespace

TEST(StaticParameter, DefaultsTypesAndDependencies) {
  auto d = Definition("(Name String \"D\")\n(ValueType String \"Double\")\n(ControlType String \"Dial\")\n");
  EXPECT_EQ(std::string(d->GetMaximum()), MFormatNumber("%E", DBL_MAX));
  EXPECT_EQ(std::string(d->GetMinimum()), MFormatNumber("%E", -DBL_MAX));
  EXPECT_STREQ(d->GetMaximum(), "1.797693E+308");
  EXPECT_EQ(d->GetControlType(), kMTextField);
  EXPECT_STREQ(d->GetGroup(), "InputParams1");
  EXPECT_STREQ(d->GetIncrement(), "1.0");
  EXPECT_STREQ(Definition("(ValueType String \"Float\")\n")->GetMinimum(), "-3.402823e+38");
  EXPECT_STREQ(Definition("(ValueType String \"Int\")\n")->GetMaximum(), "2147483647");
  EXPECT_TRUE(Definition("(ValueType String \"IntegerList\")\n")->IsList());
  auto integer = Definition("(ValueType String \"Integer\")\n");
  EXPECT_FALSE(integer->IsList());
  EXPECT_EQ(integer->GetValueType(), kMInt);

  auto dependent = Definition("(Name String \"P\")\n(DependantParam String \"Mode|A:B|Size|_NotEmpty\")\n");
  EXPECT_EQ(dependent->GetDependantParamNames(), (std::vector<std::string>{"Mode", "Size"}));
  EXPECT_EQ(dependent->GetDependantParamValues(), (std::vector<std::string>{"A:B", "_NotEmpty"}));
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
  EXPECT_EQ(n->SetValueInt(12), 0);
  EXPECT_EQ(gEvents, 0);
  EXPECT_FALSE(n->IsModified());
  n->SetValueReal(12.0);
  n->SetValueReal(12.0);
  EXPECT_EQ(gEvents, 2);
  EXPECT_STREQ(n->GetValue(), "12.00000000");
  EXPECT_TRUE(n->IsModified());
}

TEST(Parameter, RealValuesAreWrittenByMagnitudeInTheCLocale) {
  ModuleWith m(Parameter("(Name String \"X\")\n"));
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
  std::string saved = former ? former : "C";
  bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  for (const Case& c : cases) {
    m["X"]->SetValueReal(c.value);
    EXPECT_STREQ(m["X"]->GetValue(), c.text) << c.value << (comma ? " under de_DE" : "");
    EXPECT_EQ(m["X"]->GetDoubleValue(), c.value);
  }
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Parameter, IntegerLimitsAndReadiness) {
  ModuleWith m(
      Parameter("(Name String \"I\")\n(ValueType String \"Int\")\n(Minimum String \"1\")\n"
                "(Maximum String \"10\")\n") +
      Parameter("(Name String \"L\")\n(ValueType String \"IntList\")\n(ControlType String \"TextFieldList\")\n"
                "(Minimum String \"0\")\n(Maximum String \"5\")\n(IndexMin Integer 2)\n(IndexMax Integer 3)\n"));
  for (const char* bad : {"0", "11", "5x"}) EXPECT_FALSE(m["I"]->IsValueValid(bad)) << bad;
  EXPECT_TRUE(m["I"]->IsValueValid("7"));
  for (const char* bad : {"1", "1,2,3,4", "1,9", "1,x"}) EXPECT_FALSE(m["L"]->IsValueValid(bad)) << bad;
  EXPECT_TRUE(m["L"]->IsValueValid("1,5,0"));
  // Mandatory and empty: not ready until it has a valid value.
  EXPECT_FALSE(m["I"]->IsReady());
  m["I"]->SetValue("7");
  EXPECT_TRUE(m["I"]->IsReady());
  m["L"]->SetValue("1,2.7,-3.5");
  EXPECT_EQ(m["L"]->GetListItemCount(), 3);
  EXPECT_EQ(m["L"]->GetIntArrayValue(), (std::vector<int>{1, 2, -3}));
  EXPECT_EQ(m["L"]->GetDoubleArrayValue(), (std::vector<double>{1, 2.7, -3.5}));
  EXPECT_EQ(TakeList(m["L"]->GetStringListValue()), (std::vector<std::string>{"1", "2.7", "-3.5"}));
}

TEST(Parameter, ADependencyEnablesAndDisables) {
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
  m["A"]->SetValue("x");
  EXPECT_TRUE(p->IsEnabled());
  EXPECT_STREQ(p->GetValue(), "default");
  p->SetValue("mine");
  m["A"]->SetValue("y");
  EXPECT_STREQ(p->GetValue(), "mine");
  EXPECT_EQ(gEvents, 2);
  m["A"]->SetValue("");
  EXPECT_FALSE(p->IsEnabled());
  EXPECT_STREQ(p->GetValue(), "");
}

TEST(Parameter, ImportsFollowTheirSourceThroughTheQueue) {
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
  EXPECT_STREQ(target["FromIn"]->GetValue(), "");
  Deliver();
  EXPECT_STREQ(target["FromIn"]->GetValue(), "value");
  EXPECT_STREQ(target["FromOut"]->GetValue(), " ");
  target["FromOut"]->SetValue("");
  source["Out"]->SetValue("43");
  Deliver();
  EXPECT_STREQ(target["FromOut"]->GetValue(), " ");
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
  for (int i = 0; i < tree->GetChildren().GetCount(); ++i)
    keys.push_back(static_cast<XOMParseTreeNode*>(tree->GetChildren()[i])->GetName());
  EXPECT_EQ(keys, (std::vector<std::string>{"Name", "Value", "IsRequired", "IsExported", "ExportedName",
                                            "ExportedModuleId", "IsImported"}));
  ModuleWith other(Parameter("(Name String \"S\")\n"));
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
  EXPECT_EQ(format->GetFormatKindCode(1), -1);
}

}  // namespace m_parameter_test
