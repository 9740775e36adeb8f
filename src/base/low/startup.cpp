// The task's start: debug options and levels, its arguments, the parameter file opened (fetched first when asked)
// and the task's settings read from it; page titles per terminal kind, paging of 23 lines, and printing through lp.
#include "base/low/startup.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/console.h"
#include "base/low/debug.h"
#include "base/low/debugheap.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/impinfo.h"
#include "base/low/imptime.h"
#include "base/low/nls.h"
#include "base/low/prmfile.h"
#include "base/low/process.h"
#include "base/low/random.h"
#include "base/low/stringlist.h"
#include "platform/process/process.h"

namespace {

// Console paging of IMPScrPage.
int gPagedLines = 0;
// The answer G in IMPScrPage clears this, and nothing here sets it again; a negative line count
// resets gPagedLines alone.
int gPaging = 1;

// A variable that is set but has no value counts as level 1. atoi gives 0 for a text that does not
// start with a number, so "3" gives 3 and "on" gives 0.
int LevelOf(const char* text) { return *text ? std::atoi(text) : 1; }

// The debugging heap takes its level from the record.
void SetHeapLevel(int level) {
  IMPInfo.heapLevel = level;
  HMDebugLevel(level);
}

// Later options override earlier ones. "-debug" must match whole, with case ignored; the others
// match by their start and in lower case. The scan ends at argc or at a null entry, whichever
// comes first.
void ScanOptions(int argc, char** argv) {
  for (int i = 0; i < argc && argv && argv[i]; ++i) {
    const char* arg = argv[i];
    if (strcasecmp(arg, "-debug") == 0) {
      // The number is looked at again as the next argument; it matches
      // nothing there.
      const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
      // "-debug 3" gives 3; "-debug file" gives 1, as the next argument does not begin with a
      // digit.
      int level = next && std::isdigit(static_cast<unsigned char>(next[0])) ? std::atoi(next) : 1;
      DebugMode = level;
      SetHeapLevel(level);
    } else if (std::strncmp(arg, "-debug_", 7) == 0) {
      // Raises 0 to 1 but keeps a higher level, so "-debug 3 -debug_x" stays at 3.
      if (DebugMode == 0) DebugMode = 1;
    } else if (std::strncmp(arg, "-nodebug", 8) == 0) {
      DebugMode = 0;
    } else if (std::strncmp(arg, "-mmap", 5) == 0) {
      IMPSetEnv("ENABLE_MMAP", "ON");
    } else if (std::strncmp(arg, "-nommap", 7) == 0) {
      IMPSetEnv("ENABLE_MMAP", "OFF");
    }
  }
}

void ResetRecord() {
  IMPOpen(0);
  IMPInfo.prmGroup = 0;
  IMPInfo.prmCachedBlock = 0;
  IMPInfo.prmMode = 0;
  IMPInfo.prmStream = nullptr;
  IMPInfo.monitorMode = 0;
  IMPInfo.description[0] = '\0';
  IMPInfo.sysLabel[0] = '\0';
  IMPInfo.missingText[0] = '\0';
  // The kind that stays in force when ReadSettings finds no TERMINAL setting; IMPTerminal gives
  // the same one for "VT100".
  IMPInfo.terminalKind = 2;
  IMPInfo.prmOpen = 0;
  IMPForgetExitFunctions();
}

// A setting's text; empty when the key cannot be read, so that a missing
// key leaves the setting at its default.
std::string Setting(const char* key, int size) {
  // The extra zero byte ends the text even when all size characters are filled; returning through
  // c_str() cuts off the unused padding.
  std::string buf(static_cast<size_t>(size) + 1, '\0');
  if (IMPGetChar(key, &buf[0], size) != 0) return "";
  return buf.c_str();
}

void ReadSettings() {
  std::string key = std::string(IMPInfo.taskName) + ".";
  std::snprintf(IMPInfo.description, sizeof IMPInfo.description, "%s", Setting(key.c_str(), 40).c_str());
  std::string monitor = Setting("MONITOR;", 16);
  // "NET" must be the whole text, while "ON" is matched by its start, so "ONLINE" also gives 1. A
  // missing key reads as empty and gives 0.
  if (strcasecmp(monitor.c_str(), "NET") == 0)
    IMPInfo.monitorMode = 2112;
  else if (strncasecmp(monitor.c_str(), "ON", 2) == 0)
    IMPInfo.monitorMode = 1;
  else
    IMPInfo.monitorMode = 0;
  if (IMPInfo.prmOpen) {
    std::string terminal = Setting("TERMINAL;", 16);
    if (!terminal.empty()) IMPInfo.terminalKind = IMPTerminal(terminal.c_str());
  }
  std::snprintf(IMPInfo.sysLabel, sizeof IMPInfo.sysLabel, "%s", Setting("SYSLABEL;", 16).c_str());
  if (IMPInfo.prmOpen)
    std::snprintf(IMPInfo.missingText, sizeof IMPInfo.missingText, "%s", Setting("MISSING;", 18).c_str());
  else
    std::snprintf(IMPInfo.missingText, sizeof IMPInfo.missingText, "%s", "MISSING");
}

void WriteText(FILE* stream, const char* text) { std::fputs(text, stream); }

}  // namespace

void IMPInit(const char* name, int flags, int argc, char** argv) {
  IMPInfo.startupFlags = flags;
  IMPInfo.argc = argc;
  IMPInitialized = 1;
  IMPInstallExitFunc(IMPDefaultExitHook);
  IMPInitRandom(0);
  ResetRecord();

  // One trailing point is dropped because ReadSettings adds its own: "TASK." becomes "TASK", and
  // the description is read under "TASK.".
  std::string task = name ? name : "";
  if (!task.empty() && task.back() == '.') task.pop_back();
  std::snprintf(IMPInfo.taskName, sizeof IMPInfo.taskName, "%s", task.c_str());

  if (const char* level = IMPGetEnv("ZYQDEBUG")) DebugMode = LevelOf(level);
  ScanOptions(argc, argv);
  // Read after the options, so ZYQHDEBUG overrides the heap level set by "-debug", whereas the
  // options override ZYQDEBUG. Without the variable, a DebugMode of 0, as after "-nodebug", puts
  // the heap level back to 0 too.
  if (const char* level = IMPGetEnv("ZYQHDEBUG"))
    SetHeapLevel(LevelOf(level));
  else if (DebugMode == 0)
    SetHeapLevel(0);

  Debug("<IMPInit(%s) ", IMPInfo.taskName);
  for (int i = 0; i < argc && argv && argv[i]; ++i) DebugOver(1, "`%s' ", argv[i]);
  Debug(">\n");

  // A repeated start frees the earlier copy, so a list obtained from IMPGetArgs before it is no
  // longer valid.
  DestroyStringList(IMPInfo.args);
  IMPInfo.args = nullptr;
  for (int i = 0; i < argc && argv && argv[i]; ++i) IMPInfo.args = AddStringToList(IMPInfo.args, argv[i]);
  // Without arguments nothing was added; a single null slot makes an empty list for IMPGetArgs to
  // return.
  if (!IMPInfo.args) IMPInfo.args = static_cast<StringList>(std::calloc(1, sizeof(char*)));

  IMPFatal(0);
  int status = IMPOpen(-1);
  // Of the failing states only 1 starts the fetch. The task is waited for, since the second open
  // needs the file it brings.
  if (status == 1 && (flags & IMP_FLAG_FETCHPRM)) {
    IMPRunTask("VORN", "r copprm", IMP_TASK_WAIT | IMP_TASK_HIDDEN);
    status = IMPOpen(-1);
  }
  IMPInfo.prmOpen = status == 0 ? 1 : 0;
  if (!(flags & IMP_FLAG_QUIETPRM) && !IMPInfo.prmOpen && (flags & IMP_FLAG_NEEDPRM))
    IMPError(3, IMP_ERROR, "%s",
             NLSLookup("@APRMFileIsRequired:A PRM.PRM file is required for this application.\n"
                       "Consider using ``RUN COPPRM'' in VORN to fetch one.\n"));
  IMPFatal((flags & IMP_FLAG_TRAPPABLE) ? 0 : 1);

  ReadSettings();

  DebugOver(2, "%s (%s) starts at %s.\n", IMPInfo.taskName, IMPGetReleaseText(), IMPTime(nullptr, 8));
  DebugOver(4, "\nZYQVERSION:%s\n", IMPGetReleaseText());
}

StringList IMPGetArgs(int* count) {
  if (count) *count = IMPInfo.argc;
  return IMPInfo.args;
}

int IMPTerminal(const char* name) {
  static const struct {
    const char* name;
    int kind;
  } kTerminals[] = {{"HARD", 0},     {"HARDCOPY", 0}, {"VT52", 1}, {"VT100", 2}, {"V100", 2},
                    {"TEKT", 3},     {"TEKT4010", 3}, {"ANSI", 4}, {"VT200", 5}, {"CDC721", 6},
                    {"MASSCOMP", 7}, {"HP2621B", 8},  {"IBM", 9},  {"IBM/PC", 9}};
  // The table is searched in order and a whole table name must match the start of the given one:
  // "VT100-W" gives 2, but "VT" matches nothing and gives 0.
  if (!name) return 0;
  for (const auto& t : kTerminals)
    if (strncasecmp(name, t.name, std::strlen(t.name)) == 0) return t.kind;
  if (strncasecmp(name, "DEFAULT", 7) == 0 || strncasecmp(name, "AUTO", 4) == 0) return IMPAutomaticTerm();
  return 0;
}

int IMPAutomaticTerm() { return 9; }

int impaut_(int* kind) {
  if (kind) *kind = IMPAutomaticTerm();
  return 0;
}

void IMPPageTitle(FILE* stream, const char* title, const char* subtitle) {
  if (!stream) return;
  const char* now = IMPTime(nullptr, 8);
  // Screen control is meant for standard output alone; any other stream gets the plain line of
  // kind 0.
  int kind = stream == stdout ? IMPInfo.terminalKind : 0;
  if (kind < 0 || kind > 9) return;
  title = title ? title : "";
  subtitle = subtitle ? subtitle : "";
  switch (kind) {
    case 1:
    case 8:
      WriteText(stream, "\033H\033J");
      break;
    case 3:
      WriteText(stream, "\033\f\n \r");
      break;
    case 6:
      WriteText(stream, "\002~\001");
      break;
    case 2:
    case 4:
    case 5:
    case 7:
    case 9: {
      // Screen control for terminals that understand ANSI sequences, carried
      // out by the console writer (and left out when the output is no
      // terminal).
      HeapText line(
          HSPrintf("\033[1;1H\033[J\033[0;1;7m%-7s \033[0m\033[7m%-39s\033[1m"
                   "\033[01;48H %-15s \033[0m\033[7m%-15s\033[0m\n",
                   title, subtitle, IMPInfo.sysLabel, now));
      // Text still buffered in the stream goes out first, so that the title cannot overtake it on
      // whatever way the console writer takes.
      std::fflush(stream);
      AParseStream(stream, line.get());
      return;
    }
    default:
      break;
  }
  // The widths add up to 79 columns with the blanks between them. They are minimum widths: a
  // longer title is not cut but shifts the rest of the line.
  std::fprintf(stream, "%-7s %-39s", title, subtitle);
  std::fprintf(stream, " %-15s %-15s", IMPInfo.sysLabel, now);
  WriteText(stream, "\n");
}

void IMPPage(FILE* stream, int noBlankLine) {
  IMPPageTitle(stream, IMPInfo.taskName, IMPInfo.description);
  if (!noBlankLine && stream) WriteText(stream, "\n");
}

int IMPScrPage(FILE* stream, int lines) {
  if (lines < 0) {
    gPagedLines = 0;
    return 0;
  }
  if (stream != stdout || !gPaging) return 0;
  // Three calls with 10 lines count 10, 20 and 30; the third reaches 23 and prompts. After the
  // answer the count starts at those 10 lines, which belong to the new page.
  gPagedLines += lines;
  if (gPagedLines < 23) return 0;
  std::fputs("Press:  [G]o;  e[X]it;  <cr> for next page: ", stdout);
  std::fflush(stdout);
  int c = std::fgetc(stdin);
  // The terminal hands over whole lines: the rest of this one is no answer
  // to the next prompt.
  for (int rest = c; rest != '\n' && rest != EOF;) rest = std::fgetc(stdin);
  // The end of the input counts as a wish to stop, as no answer can come any more.
  if (c == EOF || c == 'X' || c == 'x') return 1;
  if (c == 'G' || c == 'g') gPaging = 0;
  gPagedLines = lines;
  return 0;
}

int IMPPrint(void*, const char* file, const char* directory) {
  DebugOver(1, "<IMPPrint(%s,%s)>\n", file ? file : "", directory ? directory : "");
  if (!file || !*file) return 0;
  char* lp = PLTFindOnPath("lp");
  if (!lp) return 0;
  std::string program = lp;
  std::free(lp);
  std::string name = file;
  for (char& c : name)
    if (c == '\\') c = '/';
  // A file name is never taken for an option.
  if (name[0] == '-') name = "./" + name;
  // The name is an argument of its own and not part of a command line, so blanks in it do not
  // split it.
  char* argv[] = {&program[0], &name[0], nullptr};
  std::string where = directory ? directory : "";
  for (char& c : where)
    if (c == '\\') c = '/';
  int pid = PLTSpawn(program.c_str(), argv, where.empty() ? nullptr : where.c_str(), 0);
  // Stays -1 unless the wait fills it in, so that only a real exit code of 0 reports success.
  int code = -1;
  if (pid < 0 || !PLTWaitProcess(pid, &code)) return 0;
  return code == 0 ? 1 : 0;
}
