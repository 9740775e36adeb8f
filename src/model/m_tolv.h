// Running the older stand-alone TOLV programs: they take their inputs from
// the parameter file, report progress over the network monitor and their
// outcome in "SYSERROR".
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "model/m_staticmodule.h"

class MModule;
class MPort;
class MSTolvModule;
class MStaticParameter;
class MStaticPort;
class PTNSubTree;

// Runs the program (or the interpreter over a script procedure of that
// name) and waits for it on this thread, passing its progress to the
// module and killing it when the module is stopped. 1 when it ran and
// reported success; 0 otherwise (a missing program or a failure reported
// in "SYSERROR" marks the module failed). The program's printed output
// ends up in the module's log.
int TolvProgramRunner(MModule* module, const char* program);

// The report destination a module's report parameter (null: "Report")
// asks for, written into the parameter-file parameter (null: "REPORT"):
// "DISK" is "IMPRPT.LST", "TERM" and "LOG" a new temporary file (the flag
// is then set), anything else the file itself. Empty for no value.
std::string OpenReportParameter(MModule* module, int* temporary, const char* parameter, const char* prmName);
// After a run: the report file into the module's log unless the parameter
// is "OFF" or "DISK"; a temporary report goes at program exit.
void AppendReportToLog(MModule* module, int temporary, const char* file, const char* parameter);

// Parameter-file writes of the wrappers. A key the parameter file does
// not define, or a text longer than its 64 characters, is a runtime error
// naming it rather than a cut value or the end of the program.
void MPutChar(const char* key, const char* text);
void MPutReal(const char* key, const std::vector<float>& values);
// Back to the parameter's default.
void MResetChar(const char* key);
void MResetReal(const char* key);
// A list of channel or segment numbers: as it stands up to 16, else the
// pair (first, -last) of the range it spans.
void MPutNumberList(const char* key, const std::vector<int>& numbers);

// One parameter of an older program and how a module fills it.
class MTolvParm : public XOMObject {
 public:
  enum Type {
    kNone = 0,
    kSyntheticZYQDSK = 1,
    kChanList = 2,
    kSegmList = 3,
    kUserSupplied = 4,
    kReportFileName = 5,
    kDefaulted = 6,
    kLog = 7
  };
  MTolvParm(MSTolvModule* owner, const PTNSubTree* subtree, const std::vector<std::unique_ptr<MTolvParm>>& earlier);
  const char* GetClassName() const override { return "MTolvParm"; }

  MSTolvModule* owner = nullptr;
  std::string name;
  std::string resolvedReport;
  int type = kNone;
  int temporaryReport = 1;
  MTolvParm* fileParameter = nullptr;
  std::vector<MStaticPort*> ports;
  std::vector<MStaticPort*> copySourcePorts;
  std::vector<MStaticParameter*> parameters;
  std::string defaultValue;
  int output = 0;
  std::vector<int> layerNumbers;
};

// The module kind that wraps an older program: the module's parameters
// and port layers become parameter-file values and a temporary native
// file, the program runs, and its results come back.
class MSTolvModule : public MStaticModule {
 public:
  explicit MSTolvModule(const PTNSubTree* subtree);
  ~MSTolvModule() override;
  const char* GetClassName() const override { return "MSTolvModule"; }
  int Validate() const override { return MStaticModule::Validate(); }
  // Only the common keys: the program's records are not written back.
  PTNSubTree* Serialize() const override;
  int Execute(MModule* module) override;
  const char* GetProgramName() const { return program_.empty() ? GetShortName() : program_.c_str(); }
  const std::vector<std::unique_ptr<MTolvParm>>& GetParameters() const { return parms_; }

 private:
  std::vector<std::unique_ptr<MTolvParm>> parms_;
  std::string program_;
};

MStaticModule* MReadTolvModule(const PTNSubTree* subtree);

// Copies layer `index` of the port into a layer of another file, after
// checking it is the kind of layer the port carries (a look-up or colour
// table port takes the other half of its pair, the port's type following).
// The layer's number in the destination, -1 when the check failed.
int PMCopyLayer(MPort* source, int index, FILE* destination, int destinationLayer);
