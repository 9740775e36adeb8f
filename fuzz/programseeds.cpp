// The seeds of the main program's readers: a project with a native file,
// a map and its colours saved by the project, a model of three modules and
// two pipes saved by the model, and scripts written by hand, broken ones
// among them.
#include "programseeds.h"

#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "fuzzprogram.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_portarea.h"

namespace {

// Builds seeds for the project, model and script targets. A project and a model are put together
// through the program's own classes, saved to the working folder and read back as bytes, while the
// scripts are literals. The application object and the module library are fetched before anything
// is built on them. Building and saving run under traps, and the clean-up comes after the trap so
// that a failed save does not skip it.
std::string ProjectFile(const std::string& work) {
  TKVApp* app = fuzz::ProgramApp();
  const std::string image = work + "/scene.zyq", path = work + "/work.gpr";
  // The image has to be on disk and closed before the project opens it by name below.
  if (FILE* fp = IDBCreate(image.c_str(), 8, 4, 1, 1, 0, 0, "BAND")) IDBClose(fp);
  IMPTrap([&] {
    auto* project = new TYRNProject(app, "work");
    app->SetProject(project);
    project->GetFileManager()->OpenFile(image.c_str(), "r");
    new TYRNMap(project, "Scene");
    project->SaveProject(path.c_str());
  });
  // Drops the project set above, even when building or saving it failed part way.
  IMPTrap([&] { app->SetProject(nullptr); });
  return fuzz::Slurp(path);
}

// The id comes from the model that will hold the module, and the returned pointer lets the caller
// wire ports and set parameters after the module is in place.
MModule* Add(MModel& model, const char* kind, int x) {
  auto* module = new MModule(model.GetNewModuleId(), MStaticModule::GetNamedStaticModule(kind), nullptr);
  module->SetPosition(MPoint(x, 20));
  model.AddModule(module);
  return module;
}

std::string ModelFile(const std::string& work) {
  XOMDispatcher* dispatcher = fuzz::ModelLibrary();
  const std::string path = work + "/chain.mod";
  IMPTrap([&] {
    // The model lives only inside the lambda, so it is gone before the dispatch loop below handles
    // the events left over.
    MModel model(nullptr, nullptr);
    MModule* source = Add(model, "FileSource", 10);
    MModule* pass = Add(model, "FilePass", 120);
    MModule* writer = Add(model, "FileWriter", 240);
    // Area 1 of one module feeds area 0 of the next, which makes the chain source, pass, writer.
    model.ConnectPorts(source->GetPortAreaAt(1)->GetPort(0), pass->GetPortAreaAt(0)->GetPort(0));
    model.ConnectPorts(pass->GetPortAreaAt(1)->GetPort(0), writer->GetPortAreaAt(0)->GetPort(0));
    source->GetNamedParameter("P")->SetValue("42");
    source->GetNamedParameter("P")->SetExported(1);
    // The exported name differs from the parameter's own name, so the saved file carries both.
    source->GetNamedParameter("P")->SetExportedName("Seed");
    writer->GetNamedParameter("P")->SetValue("out.zyq");
    model.SetShowGrid(1);
    model.SaveModel(path.c_str());
  });
  dispatcher->DispatchLoop(EvAllButLowest);
  return fuzz::Slurp(path);
}

}  // namespace

std::vector<ProgramSeed> ProgramSeeds(const std::string& work) {
  std::vector<ProgramSeed> seeds = {
      {"project", "work.gpr", ProjectFile(work)},
      {"model", "chain.mod", ModelFile(work)},
      {"script", "flow",
       "! a comment\nLOCAL INTEGER i, total\nLOCAL DOUBLE PTR p\nFOR i = 1 TO 10 STEP 2\n  total = total + i * 2 ^ 2\n"
       "ENDFOR\nIF total >= 10 AND NOT total = 12 THEN\n  PRINT \"big\", total\nELSE\n  GOTO done\nENDIF\n"
       "WHILE i > 0\n  i = i - 1\nENDWHILE\ndone:\nCALL job NOERROR\n"},
      {"script", "model", "LET a = %1 + 1\nLET b$ = \"text\" + a$\n100 PRINT a\n110 GOTO 100\n"},
      {"script", "statements",
       "DEFINE FUNCTION F(A, VARARGS)\nRETURN (A * 2)\nENDDEFINE\nDEFINE STRUCTURE S\nINTEGER N\nENDDEFINE\n"
       "LOCAL $T, $$L, S V\nTRY\n  PRINT @(1, 2), F(1), \" \", %{\"img.pgm\", 1}[2, 3], $\nONERROR\n  STOP\n"
       "ENDONERROR\nCASE (2) 1;one, 2;two\none: PRINTF \"%d\\n\", 1 > $T\ntwo: CALL F(1, 2) NOERROR\n"
       "IF V.N = 0 THEN\n  EVAL \"PRINT 1\"\nELSEIF V.N > 1 THEN\n  LOAD \"x.vrn\"\nELSE\n  QUIT\nENDIF\n"
       "RUN \"file\"\nINPUT \"n\", N\nLOG START \"a.log\"\nALIAS P2 PRINT 2\n"},
  };
  // Lines the parser refuses, whose clean-up must free each node once:
  // errors inside and after comma lists, open blocks, stray keywords.
  const char* const broken[] = {
      "a = b,",
      "X = F(1, 2, )",
      "PRINT 1, )",
      "PRINT \"a\", ",
      "PRINTF \"%d\", 1, )",
      "PRINT 1, , 2",
      "CALL F(1, )",
      "a = F(, 1)",
      "LOCAL INTEGER i, ",
      "DEFINE FUNCTION F(A, )",
      "a = %1[1, ]",
      "IF 1 = 1 THEN",
      "WHILE 1 = 1",
      "FOR i = 1 TO 3",
      "DEFINE FUNCTION F(); a = 1",
      "TRY; a = 1",
      "ENDIF",
      "ENDWHILE",
      "ELSE",
      "ENDDEFINE",
  };
  // The counter goes up before use, so the twenty lines become broken1 to broken20; a line added
  // in the middle renames the ones after it.
  int n = 0;
  for (const char* line : broken) seeds.push_back({"script", "broken" + std::to_string(++n), std::string(line) + "\n"});
  return seeds;
}
