/*
 * Exercises the process-function registry and the guarded run of a function on a module. The table
 * cases register or look up functions by name and by pointer, and the entry count shows whether a
 * call added anything. The run cases call PFTExecute on a module built from parse-tree text and
 * check its result, the failed flag, the log and the runtime's task name. The registry outlives
 * each case and nothing is taken out again, so counts are compared with one read inside the same
 * case.
 */
#include "model/pfuncman.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "base/low/imperror.h"
#include "base/low/impinfo.h"
#include "model/m_module.h"
#include "modeltest.h"
#include "testsupport.h"

namespace pfuncman_test {

namespace {

// Neither of these two is run here; the table cases only compare their addresses.
int First(MModule*, void*) { return 1; }
int Second(MModule*, void*) { return 2; }

// Copied out while the function runs, because the task name has its earlier value again once
// PFTExecute returns.
std::string gNameDuringRun;

int RaisesError(MModule*, void*) {
  gNameDuringRun = IMPInfo.taskName;
  IMPError(42, IMP_ERROR, "band %d is missing", 3);
  // A 5 at the caller would mean the error was ignored; the cases expect 0 from PFTExecute
  // instead.
  return 5;
}

int WarnsOnly(MModule*, void*) {
  IMPError(-1, IMP_WARNING, "only a warning");
  return 5;
}

// The module keeps to a raw pointer from the definition, so the definition is declared first: it
// is built before the module and destroyed after it.
struct ModuleOf {
  std::unique_ptr<modeltest::StandInKind> definition{modeltest::MakeDefinition("(Name String \"Adder|Add images\")\n")};
  MModule module{1, definition.get(), nullptr};
};

}  // namespace

TEST(ProcessFunctionTable, TheFirstRegistrationOfANameStaysWhateverItsCase) {
  RegisterProcessFunction("TableAddPF", "", First);
  // Read after the first registration, so a second entry for the lower-case name would show as
  // growth.
  int count = GetProcessFunctionCount();
  RegisterProcessFunction("tableaddpf", "", Second);
  EXPECT_EQ(GetProcessFunctionCount(), count);
  EXPECT_EQ(FindProcessFunction("TABLEADDPF", ""), First);
  EXPECT_EQ(FindProcessFunction("TABLEADDPF", nullptr), First);
  // A lookup of an unknown name without a library finds nothing and adds
  // nothing.
  EXPECT_EQ(FindProcessFunction("NoSuchPF", ""), nullptr);
  EXPECT_EQ(FindProcessFunction("NoSuchPF", nullptr), nullptr);
  EXPECT_EQ(GetProcessFunctionCount(), count);
}

TEST(ProcessFunctionTable, AFunctionIsNamedByItsFirstName) {
  RegisterProcessFunction("TwiceFirstPF", "", Second);
  RegisterProcessFunction("TwiceLaterPF", "lib", Second);
  const char* library = "unset";
  // Second is held under two names, and the search by pointer must give the earlier one with its
  // empty library, not "TwiceLaterPF" with "lib".
  EXPECT_STREQ(GetProcessFunctionName(Second, &library), "TwiceFirstPF");
  EXPECT_STREQ(library, "");
  auto unknown = [](MModule*, void*) { return 0; };
  EXPECT_EQ(GetProcessFunctionName(unknown, &library), nullptr);
  // A miss also overwrites the library with null, so a caller does not keep the value of the
  // search before.
  EXPECT_EQ(library, nullptr);
}

TEST(ProcessFunctionTable, ALibraryLookupBindsOnceAndRunsTheFunction) {
  int count = GetProcessFunctionCount();
  ProcessFunction found = FindProcessFunction("ModelPlugPF", ZYQ_TEST_MODELPF);
  ASSERT_NE(found, nullptr);
  // The lookup itself adds the entry, which is why the next one succeeds with an empty library and
  // another case.
  EXPECT_EQ(GetProcessFunctionCount(), count + 1);
  EXPECT_EQ(FindProcessFunction("modelplugpf", ""), found);
  EXPECT_EQ(FindProcessFunction("ModelPlugPF", ZYQ_TEST_MODELPF), found);
  EXPECT_EQ(GetProcessFunctionCount(), count + 1);
  const char* library = nullptr;
  EXPECT_STREQ(GetProcessFunctionName(found, &library), "ModelPlugPF");
  EXPECT_STREQ(library, ZYQ_TEST_MODELPF);
  // A name the library lacks binds nothing.
  EXPECT_EQ(FindProcessFunction("NotInThePlugInPF", ZYQ_TEST_MODELPF), nullptr);
  EXPECT_EQ(GetProcessFunctionCount(), count + 1);
  ModuleOf m;
  // 7 is neither the 0 of a failed run nor the 1 of a null function, so it shows the function's
  // own result passed through.
  EXPECT_EQ(PFTExecute(found, &m.module, nullptr), 7);
}

TEST(ProcessFunctionTable, ANullFunctionCountsAsARun) {
  ModuleOf m;
  EXPECT_EQ(PFTExecute(nullptr, &m.module, nullptr), 1);
  EXPECT_FALSE(m.module.IsFailed());
}

TEST(ProcessFunctionTable, ARuntimeErrorFailsTheModuleAndIsLogged) {
  ModuleOf m;
  RegisterProcessFunction("RaisesErrorPF", "", RaisesError);
  // A known task name is set beforehand so that its return after the run can be checked.
  std::snprintf(IMPInfo.taskName, sizeof IMPInfo.taskName, "%s", "brisel");
  EXPECT_EQ(PFTExecute(RaisesError, &m.module, nullptr), 0);
  EXPECT_EQ(gNameDuringRun, "Adder");
  EXPECT_STREQ(IMPInfo.taskName, "brisel");
  EXPECT_TRUE(m.module.IsFailed());
  EXPECT_TRUE(m.module.IsErrorReported());
  std::string log = m.module.GetLog();
  // rfind from position 0 can match only at the start, so this tests the log's prefix.
  EXPECT_EQ(log.rfind("Adder Module | 42 IMP Error | ", 0), 0u) << log;
  EXPECT_NE(log.find("band 3 is missing"), std::string::npos) << log;
  // The runtime is back in the mode it was in.
  EXPECT_EQ(IMPFatal(IMPFatal(0)), IMPInfo.fatal);
}

TEST(ProcessFunctionTable, AModuleNameIsCutToTheTaskNameField) {
  std::unique_ptr<modeltest::StandInKind> definition(
      modeltest::MakeDefinition("(Name String \"AVeryLongModuleNameIndeed|x\")\n"));
  MModule module(1, definition.get(), nullptr);
  EXPECT_EQ(PFTExecute(RaisesError, &module, nullptr), 0);
  // One byte of the field is kept for the terminating zero, so a field of n bytes holds the first
  // n - 1 characters.
  EXPECT_EQ(gNameDuringRun, std::string("AVeryLongModuleNameIndeed").substr(0, sizeof IMPInfo.taskName - 1));
}

TEST(ProcessFunctionTable, WarningsKeepTheFunctionsResult) {
  Warnings warnings;
  ModuleOf m;
  EXPECT_EQ(PFTExecute(WarnsOnly, &m.module, nullptr), 5);
  EXPECT_FALSE(m.module.IsFailed());
  EXPECT_STREQ(m.module.GetLog(), "");
}

}  // namespace pfuncman_test
