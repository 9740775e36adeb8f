/*
 * Saves models as text, loads them again and checks what comes back, also for texts changed by
 * hand and for loads and saves that fail. Each test runs in a fresh process, where a Session is
 * set up first and ReadLibrary reads the definitions that Add later looks up by name. MakeChain
 * supplies a model with pipes, an import and grid settings, and Replaced alters its saved text.
 * Warnings and debug traces are gathered in two globals, which have to be emptied before a load
 * whose messages are checked.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/xom/dispatcher.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_pipe.h"
#include "model/m_port.h"
#include "model/m_portarea.h"
#include "model/m_staticmodule.h"
#include "modeltest.h"
#include "testsupport.h"

namespace m_modelfile_test {

namespace {

// The handlers are plain functions that cannot capture anything, so they append to globals.
std::string gWarnings;
std::string gTrace;

const std::string kRaster = "(Type String \"Raster\")\n";

// The name goes into the inner MStaticModule part, while the ports and parameters stand beside
// that part in the batch module.
std::string Definition(const char* name, const std::string& common) {
  return std::string("(MSBatchModule SubTree\n(MStaticModule SubTree\n(Name String \"") + name + "\")\n" + common +
         ")\n)\n";
}

// The library the models of these cases are made of, read in the fresh
// process that each case runs in.
void ReadLibrary(const TempDir& dir) {
  const std::string in = modeltest::PortList("InputPorts", 1, "In", kRaster);
  const std::string out = modeltest::PortList("OutputPorts", 1, "Out", kRaster);
  // P starts with the value "1". Result is marked as an output parameter, and its value does not
  // outlive saving and loading.
  const std::string parameters =
      "(InputParameters SubTree\n" + modeltest::Parameter("(Name String \"P\")\n(Value String \"1\")\n") + ")\n" +
      "(OutputParameters SubTree\n" +
      modeltest::Parameter("(Name String \"Result\")\n(ParameterType String \"OutputParameterType\")\n") + ")\n";
  // The control type of P decides the role of the module: a file selector ending in _r makes it a
  // reader, one ending in _w a writer.
  const std::string reads = "(InputParameters SubTree\n" +
                            modeltest::Parameter("(Name String \"P\")\n(ControlType String \"FileSelector_r\")\n") +
                            ")\n";
  const std::string writes = "(InputParameters SubTree\n" +
                             modeltest::Parameter("(Name String \"P\")\n(ControlType String \"FileSelector_w\")\n") +
                             ")\n";
  // FileSource and FileReader have only outputs, FileWriter has only inputs, and FilePass has
  // both, so it can stand in the middle of a chain.
  WriteFile(dir.file("lib.def"), "(Root SubTree\n" + Definition("FileSource", out + parameters) +
                                     Definition("FilePass", in + out + parameters) +
                                     Definition("FileReader", out + reads) + Definition("FileWriter", in + writes) +
                                     ")\n");
  MStaticModule::ReadModuleDefinitions(dir.file("lib.def").c_str());
}

struct Session {
  XOMDispatcher dispatcher;
  Session() {
    dispatcher.InstallAppDispatcher([](int) { return 0; });
    InstallIMPWarningHandler([](const char* text) { gWarnings += text; });
  }
  // The dispatcher still exists while this body runs. Models declared after the session are
  // destroyed before it, so the events they leave behind are delivered here.
  ~Session() { dispatcher.DispatchLoop(EvAllButLowest); }
};

MModule* Add(MModel& model, const char* name, MPoint at) {
  // The name is looked up among the definitions read so far, so ReadLibrary has to come first. The
  // id comes from the model, which numbers the modules of a chain 0, 1 and 2.
  auto* module = new MModule(model.GetNewModuleId(), MStaticModule::GetNamedStaticModule(name), nullptr);
  module->SetPosition(at);
  model.AddModule(module);
  return module;
}

// A module without inputs still has its output in area 1.
MPort* Out(MModule* m) { return m->GetPortAreaAt(1)->GetPort(0); }
MPort* In(MModule* m) { return m->GetPortAreaAt(0)->GetPort(0); }

// Source -> Pass -> Pass, the last pass importing the source's "P".
void MakeChain(MModel& model) {
  MModule* a = Add(model, "FileSource", MPoint(10, 20));
  MModule* b = Add(model, "FilePass", MPoint(120, 20));
  MModule* c = Add(model, "FilePass", MPoint(240, 20));
  model.ConnectPorts(Out(a), In(b));
  model.ConnectPorts(Out(b), In(c));
  a->GetNamedParameter("P")->SetValue("42");
  a->GetNamedParameter("P")->SetExported(1);
  a->GetNamedParameter("P")->SetExportedName("Seed");
  // The import has two sides, the name "Seed" and the link to the exporting parameter. The link is
  // a pointer, so loading has to find the exporter again in the new model.
  c->GetNamedParameter("P")->SetImportedName("Seed");
  c->GetNamedParameter("P")->ImportFrom(a->GetNamedParameter("P"));
  b->GetNamedParameter("P")->SetValue("own");
  // Set so that the test can see this value disappear: an output parameter comes back empty.
  b->GetNamedParameter("Result")->SetValue("left over");
  model.SetShowGrid(1);
  // Two different numbers, so that a mix-up of x and y would show.
  model.SetGridSpacing(8, 12);
  model.SetSnapAlignment(2);
  model.SetDovire("someone");
}

// The text with the first occurrence of `from` replaced.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  // EXPECT_NE reports a missing text but does not stop the function, and replacing at npos would
  // throw.
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

}  // namespace

TEST(ModelFile, SavingAndLoadingKeepsTheModel) {
  TempDir dir;
  IN_FRESH_PROCESS([&] {
    Session session;
    ReadLibrary(dir);
    const std::string path = dir.file("chain.mod");
    {
      // The first model ends with this block, so what the second one knows can only come from the
      // file.
      MModel model(nullptr, nullptr);
      MakeChain(model);
      ASSERT_TRUE(model.SaveModel(path.c_str()));
      // A successful save clears the modified flag and gives the model the name of the file.
      EXPECT_FALSE(model.IsModified());
      EXPECT_STREQ(model.GetFileName(), path.c_str());
    }
    // Only the finished file is left in the folder.
    EXPECT_EQ(CommandOutput("ls " + ShellWord(dir.path())), "chain.mod\nlib.def\n");
    MModel model(nullptr, nullptr);
    ASSERT_TRUE(model.LoadModel(path.c_str()));
    EXPECT_FALSE(model.IsModified());
    ASSERT_EQ(model.GetModuleCount(), 3);
    // The modules come back in the order they were added: the source, then the two passes.
    MModule* a = model.GetModuleAt(0, 0);
    MModule* b = model.GetModuleAt(1, 0);
    MModule* c = model.GetModuleAt(2, 0);
    EXPECT_STREQ(a->GetShortName(), "FileSource");
    EXPECT_EQ(b->GetPosition().x, 120);
    EXPECT_EQ(c->GetPosition().x, 240);
    EXPECT_EQ(model.GetPipeCount(), 2);
    ASSERT_NE(In(c)->GetPipe(), nullptr);
    // The pipe has to join the same ports as before: the output of b feeds c.
    EXPECT_EQ(In(c)->GetPipe()->GetIncomingPort(), Out(b));
    EXPECT_STREQ(b->GetNamedParameter("P")->GetValue(), "own");
    EXPECT_STREQ(b->GetNamedParameter("Result")->GetValue(), "");
    // The link leads to the parameter of the loaded source, not just to its name.
    EXPECT_EQ(c->GetNamedParameter("P")->GetImportSource(), a->GetNamedParameter("P"));
    int x = 0, y = 0;
    model.GetGridSpacing(&x, &y);
    EXPECT_EQ(x, 8);
    EXPECT_EQ(y, 12);
    EXPECT_TRUE(model.IsShowGrid());
    EXPECT_EQ(model.GetSnapAlignment(), 2);
    EXPECT_STREQ(model.GetDovire(), "someone");
    EXPECT_NE(std::string(model.GetDate()), "");
    EXPECT_STREQ(model.GetLastReadName(), path.c_str());
  });
}

TEST(ModelFile, ReadersAndWritersAreKnownAfterLoading) {
  TempDir dir;
  IN_FRESH_PROCESS([&] {
    Session session;
    ReadLibrary(dir);
    const std::string path = dir.file("io.mod");
    {
      MModel model(nullptr, nullptr);
      MModule* reader = Add(model, "FileReader", MPoint(0, 0));
      // This module has no file selector and lies between the two others, so it must show up in
      // neither list.
      Add(model, "FileSource", MPoint(100, 0));
      MModule* writer = Add(model, "FileWriter", MPoint(200, 0));
      // The lists are up to date as soon as a module is added; no save or load is needed.
      ASSERT_EQ(model.GetReaderModules().GetCount(), 1);
      EXPECT_EQ(model.GetReaderModules()[0], reader);
      ASSERT_EQ(model.GetWriterModules().GetCount(), 1);
      EXPECT_EQ(model.GetWriterModules()[0], writer);
      ASSERT_TRUE(model.SaveModel(path.c_str()));
    }
    MModel model(nullptr, nullptr);
    ASSERT_TRUE(model.LoadModel(path.c_str()));
    ASSERT_EQ(model.GetReaderModules().GetCount(), 1);
    // The loaded modules are new objects, so they are recognised by name and not by pointer.
    EXPECT_STREQ(static_cast<MModule*>(model.GetReaderModules()[0])->GetShortName(), "FileReader");
    ASSERT_EQ(model.GetWriterModules().GetCount(), 1);
    EXPECT_STREQ(static_cast<MModule*>(model.GetWriterModules()[0])->GetShortName(), "FileWriter");
  });
}

TEST(ModelFile, WhatCannotBeResolvedIsDroppedAndTheRestLoads) {
  TempDir dir;
  IN_FRESH_PROCESS([&] {
    Session session;
    ReadLibrary(dir);
    const std::string path = dir.file("chain.mod");
    {
      MModel model(nullptr, nullptr);
      MakeChain(model);
      ASSERT_TRUE(model.SaveModel(path.c_str()));
    }
    const std::string saved = ReadFile(path);
    // The counts are those after loading, and a null text is not checked. The saved chain has 3
    // modules and 2 pipes: without its middle it keeps 2 and 0, without its source 2 and 1.
    // Replaced changes only the first match, so of the two FilePass modules only the one in the
    // middle is lost.
    struct Case {
      std::string text;
      int modules, pipes;
      const char* warning;
      const char* trace;
    } cases[] = {
        // The middle module's definition is gone: its two pipes go with it.
        {Replaced(saved, "\"FilePass\"", "\"NoSuchModule\""), 2, 0, "cannot be found", nullptr},
        // The exporter is gone: the import is dropped with a warning.
        {Replaced(saved, "\"FileSource\"", "\"NoSuchModule\""), 2, 1, "Unable to find module 0", nullptr},
        {Replaced(saved, "(Dovire String", "(Extra String \"x\")\n  (Dovire String"), 3, 2, nullptr,
         "Unknown token in model"},
        // A pipe from the last module back to the first would close a loop.
        {Replaced(saved, "(DrawOrderedPipes SubTree\n",
                  "(DrawOrderedPipes SubTree\n(MPipe SubTree\n(PipeId Integer 9)\n(PortDataType String "
                  "\"Raster\")\n(IncomingPortName String \"Out1\")\n(IncomingModuleId Integer 2)\n(OutgoingPortName "
                  "String \"In1\")\n(OutgoingModuleId Integer 1)\n)\n"),
         3, 2, nullptr, "Dropping a pipe because it is invalid"},
    };
    for (const Case& c : cases) {
      WriteFile(path, c.text);
      // The handlers append, so text from the case before would count for this one.
      gWarnings.clear();
      gTrace.clear();
      // Debug output is switched on and collected for this load only; the old handler and mode are
      // put back right after it.
      int saved = DebugMode;
      DebugMode = 1;
      DebugHandler old = InstallDebugHandler([](const char* text) { gTrace += text; });
      MModel model(nullptr, nullptr);
      // Dropping a module, an import, a token or a pipe does not make the load fail.
      EXPECT_TRUE(model.LoadModel(path.c_str()));
      InstallDebugHandler(old);
      DebugMode = saved;
      EXPECT_EQ(model.GetModuleCount(), c.modules);
      EXPECT_EQ(model.GetPipeCount(), c.pipes);
      if (c.warning) {
        EXPECT_NE(gWarnings.find(c.warning), std::string::npos) << gWarnings;
      }
      if (c.trace) {
        size_t first = gTrace.find(c.trace);
        EXPECT_NE(first, std::string::npos);
        // The search goes on one character behind the first match, so a second trace would be
        // found. If there was no first match, npos + 1 is 0 and this check passes, which leaves
        // the failure to the check before.
        EXPECT_EQ(gTrace.find(c.trace, first + 1), std::string::npos) << "one trace";
      }
      // Only the case without the exporter has these counts. The source is left out there, so the
      // last pass, formerly at index 2, is now at index 1.
      if (c.modules == 2 && c.pipes == 1) {
        MParameter* p = model.GetModuleAt(1, 0)->GetNamedParameter("P");
        EXPECT_FALSE(p->IsImported());
        EXPECT_EQ(p->GetImportSource(), nullptr);
      }
    }
  });
}

TEST(ModelFile, AMissingOrUnreadableFileLeavesTheModel) {
  TempDir dir;
  IN_FRESH_PROCESS([&] {
    Session session;
    ReadLibrary(dir);
    MModel model(nullptr, "mine.mod");
    Add(model, "FileSource", MPoint(0, 0));
    // A failed load must not clear the model first: its module and its file name are still there.
    EXPECT_FALSE(model.LoadModel(dir.file("missing.mod").c_str()));
    EXPECT_EQ(model.GetModuleCount(), 1);
    EXPECT_STREQ(model.GetFileName(), "mine.mod");
    // A line the reader cannot parse ends the reading with a warning.
    WriteFile(dir.file("broken.mod"), "(Model SubTree\n(Dovire String \"x\")\n(Comment Integer\n");
    gWarnings.clear();
    MModel other(nullptr, nullptr);
    // The line before the broken one is well formed, but the load as a whole still fails.
    EXPECT_FALSE(other.LoadModel(dir.file("broken.mod").c_str()));
    EXPECT_NE(gWarnings.find("could not be read"), std::string::npos) << gWarnings;
  });
}

TEST(ModelFile, AFailedSaveKeepsTheOldFileAndTheModelModified) {
  TempDir dir;
  IN_FRESH_PROCESS([&] {
    Session session;
    ReadLibrary(dir);
    const std::string path = dir.file("keep.mod");
    MModel model(nullptr, nullptr);
    Add(model, "FileSource", MPoint(0, 0));
    ASSERT_TRUE(model.SaveModel(path.c_str()));
    // The file holds one module at this point. MakeChain adds three more, so the next text is
    // longer than the old size plus 100 bytes and runs into the limit before it is complete.
    const std::string before = ReadFile(path);
    MakeChain(model);
    ASSERT_TRUE(model.IsModified());
    // Starts as 1, so that the check below fails unless SaveModel really ran and reported 0.
    int saved = 1;
    // The disk fills up half way through the new file.
    WithFileSizeLimit(before.size() + 100, [&] { saved = model.SaveModel(path.c_str()); });
    EXPECT_FALSE(saved);
    // The old file has to be the same byte for byte, so the new text must not be written over it
    // before it is complete. The listing below also shows that no half-written file stays behind.
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_TRUE(model.IsModified());
    EXPECT_EQ(CommandOutput("ls " + ShellWord(dir.path())), "keep.mod\nlib.def\n");
    // A folder that cannot take the file.
    EXPECT_FALSE(model.SaveModel(dir.file("no/such/folder/x.mod").c_str()));
    EXPECT_TRUE(model.IsModified());
  });
}

}  // namespace m_modelfile_test
