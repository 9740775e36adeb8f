#include "model/m_tolv.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/netmonitor.h"
#include "base/low/nls.h"
#include "base/low/prmfile.h"
#include "base/low/process.h"
#include "base/low/redirect.h"
#include "base/low/tasksearch.h"
#include "base/low/vocabulary.h"
#include "base/xom/dispatcher.h"
#include "model/m_marshall.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_staticmodule.h"

namespace {

constexpr int kPrmTextSize = 64;

// The one program running at a time: its id while it runs, cleared by its
// completion.
int gRunningPid = 0;
bool gRunning = false;

void TaskDone(int pid, int) {
  if (pid == gRunningPid) gRunning = false;
}

void RequireKey(const char* key) {
  if (IMPGetDefault(key, nullptr, nullptr, nullptr, nullptr, nullptr) == '*')
    IMPError(-1, IMP_ERROR, "The parameter file %s has no parameter %s.\n", IMPGetPRMFilename(), key);
}

std::string Trimmed(const char* text) {
  std::string value = text ? text : "";
  size_t first = value.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  size_t last = value.find_last_not_of(" \t");
  return value.substr(first, last - first + 1);
}

}  // namespace

void MPutChar(const char* key, const char* text) {
  RequireKey(key);
  if (text && std::strlen(text) > kPrmTextSize)
    IMPError(-1, IMP_ERROR, "The value of %s is longer than the %d characters the parameter file holds: %s\n", key,
             kPrmTextSize, text);
  IMPPutChar(key, text ? text : "");
}

void MPutReal(const char* key, const std::vector<float>& values) {
  RequireKey(key);
  IMPPutReal(key, values.empty() ? nullptr : values.data(), static_cast<int>(values.size() > 16 ? 16 : values.size()));
}

void MResetChar(const char* key) { MPutChar(key, ""); }
void MResetReal(const char* key) { MPutReal(key, {}); }

void MPutNumberList(const char* key, const std::vector<int>& numbers) {
  std::vector<float> values;
  if (numbers.size() > 16) {
    values = {static_cast<float>(numbers.front()), -static_cast<float>(numbers.back())};
  } else {
    for (int n : numbers) values.push_back(static_cast<float>(n));
  }
  MPutReal(key, values);
}

int TolvProgramRunner(MModule* module, const char* program) {
  NCSSetupMonitor();
  // The parameters written so far must be in the file the program reads.
  IMPOpen(0);
  char* captured = IMPRedirectStdout();
  char path[IMP_SEARCH_PATH_SIZE] = "";
  char script[IMP_SEARCH_PATH_SIZE] = "";
  std::string arguments;
  bool found = false;
  if (IMPVrnSearch(program, script, sizeof script) && IMPExeSearch("VORN", path, sizeof path)) {
    arguments = std::string("\"run ") + program + " onerror SYSERROR=999,1\"";
    found = true;
  } else {
    found = IMPExeSearch(program, path, sizeof path) != 0;
  }
  int pid = 0;
  bool started = false;
  if (!found) {
    char text[512];
    std::snprintf(text, sizeof text, "\nThe underlying %s TOLV program could not be found!", program);
    module->WriteToLog(text, 0);
    module->SetFailed(1);
  } else {
    gRunning = true;
    started = IMPRunTask(path, arguments.c_str(), IMP_TASK_STATUS | IMP_TASK_HIDDEN, TaskDone, &pid) != 0;
    if (started) {
      gRunningPid = pid;
    } else {
      gRunning = false;
    }
  }
  int result = started ? 1 : 0;
  module->SetProgress(0, nullptr);
  module->SetAbort(0);
  while (started && gRunning) {
    // The program's end reaches this thread through the dispatcher, which
    // keeps the windows alive on the way.
    if (XOMDispatcher* dispatcher = XOMGetDispatcher()) dispatcher->Dispatch(EvNormal);
    if (!gRunning) break;
    double fraction = 0;
    char* text = nullptr;
    if (NCSPoll(&fraction, &text)) {
      if (!module->SetProgress(fraction, text) && result) {
        // Only our own child, and only while it is still running.
        if (gRunning && pid > 0) IMPKillTask(pid);
        result = 0;
      }
    } else {
      usleep(20000);
    }
  }
  gRunningPid = 0;
  IMPOpen(-1);
  float status[2] = {0, 0};
  int count = IMPGetNumeric("SYSERROR", "R", status, 2);
  if (started && count == 2 && (status[0] != 0 || status[1] != 0)) {
    DebugOver(0, " <SYSERROR:%g,%g> ", status[0], status[1]);
    if (!module->IsAborted()) module->SetFailed(1);
    result = 0;
  } else if (result) {
    module->SetProgress(1.0, nullptr);
  }
  IMPRestoreStdout();
  if (captured) {
    module->AppendFileToLog(captured);
    if (!IMPWithoutFatal([&] { return DKDelete(captured); })) RegisterFileToDelete(captured);
    std::free(captured);
  }
  return result;
}

std::string OpenReportParameter(MModule* module, int* temporary, const char* parameter, const char* prmName) {
  MParameter* report = module->GetNamedParameter(parameter ? parameter : "Report");
  if (!report || !report->HasValue()) return "";
  std::string value = Trimmed(report->GetValue());
  if (value.empty()) return "";
  std::string file;
  if (IMPSameName(value.c_str(), "DISK")) {
    file = "IMPRPT.LST";
  } else if (IMPSameName(value.c_str(), "TERM") || IMPSameName(value.c_str(), "LOG")) {
    char* name = GetModelTempFileName();
    file = name ? name : "";
    std::free(name);
    if (temporary) *temporary = 1;
  } else {
    file = value;
  }
  MPutChar(prmName ? prmName : "REPORT", file.c_str());
  return file;
}

void AppendReportToLog(MModule* module, int temporary, const char* file, const char* parameter) {
  MParameter* report = module->GetNamedParameter(parameter ? parameter : "Report");
  if (!report || !report->HasValue() || !file || !*file) return;
  std::string value = Trimmed(report->GetValue());
  if (value.empty() || IMPSameName(value.c_str(), "OFF") || IMPSameName(value.c_str(), "DISK")) return;
  if (!DKCheck(file)) return;
  module->AppendFileToLog(file);
  if (temporary) RegisterFileToDelete(file);
}
