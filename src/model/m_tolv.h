// Running the older stand-alone TOLV programs: they take their inputs from
// the parameter file, report progress over the network monitor and their
// outcome in "SYSERROR".
#pragma once

#include <string>
#include <vector>

class MModule;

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
