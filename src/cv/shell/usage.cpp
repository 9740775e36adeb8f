// The command line's help: which arguments ask for it, and the text that
// lists every option the program's parts read.
#include "cv/shell/usage.h"

#include <strings.h>

#include <cstring>

namespace {

// The options whose next argument is their value, whatever it looks like.
const char* const kTakesValue[] = {"-script", "-register", "-b",        "-cmd",       "-mainwin",
                                   "-splash", "-language", "-preffile", "-rpreffile", "-prmprm"};

bool TakesValue(const char* option) {
  // Every option that begins with "-f" takes the file after it.
  if (!strncasecmp(option, "-f", 2)) return true;
  for (const char* name : kTakesValue)
    if (!strcasecmp(option, name)) return true;
  return false;
}

const char kUsage[] =
    "Usage: brisel [options] [file]\n"
    "\n"
    "Opens the workbench's viewer window. A file named as the only argument, or\n"
    "after -f, is opened in it.\n"
    "\n"
    "Options:\n"
    "  -h, --help           print this text and end\n"
    "  -f FILE              open FILE (every option that begins with -f does)\n"
    "  -b FILE              read the tool bars from FILE\n"
    "  -keep                keep the temporary files of closed files\n"
    "  -webserver [PORT]    answer map requests on PORT (1450 when none is given)\n"
    "  -console             show the program's output in a console window\n"
    "  -script FILE         run the script file\n"
    "  -register VALUE      register or unregister the automation server\n"
    "  -cmd COMMAND         run a script command line once started (may repeat);\n"
    "                       -cmd - runs the script read from the standard input\n"
    "                       as a batch run\n"
    "  -batch               run the -cmd scripts one after another and end after\n"
    "                       the last: status 0, or 1 when one failed (QUIT ends\n"
    "                       at once with 0); Ctrl-C stops the running script\n"
    "  -date                print the configuration date\n"
    "  -notrap              do not catch the hang-up and floating-point signals\n"
    "  -notooltips          show no tool tips\n"
    "  -mainwin DISPLAY     show the main windows on a second display\n"
    "  -memsize SIZE        scratch buffer: megabytes up to 200, bytes above\n"
    "  -splash IMAGE        the start-up image\n"
    "  -language LOCALE     the language of the program's texts\n"
    "  -nlstest             show every looked-up text as a test text\n"
    "  -nlslog              log every looked-up text\n"
    "  -pref KEY VALUE      a preference for this run\n"
    "  -preffile FILE       read further preferences from FILE\n"
    "  -rpreffile FILE      read the preferences from FILE and save none\n"
    "  -debug [LEVEL]       write traces (level 1 when none is given)\n"
    "  -nodebug             write no traces\n"
    "  -mmap                map files into memory\n"
    "  -nommap              read files without mapping them\n"
    "  -prmprm FILE         the parameter file\n"
    "  -loadmodules         load the model engine's module library at start-up\n";

}  // namespace

int BriselAsksForHelp(int argc, char** argv) {
  for (int i = 1; i < argc && argv && argv[i]; ++i) {
    if (!strcmp(argv[i], "--help") || !strcmp(argv[i], "-h")) return 1;
    if (!strcasecmp(argv[i], "-pref"))
      i += 2;
    else if (TakesValue(argv[i]))
      ++i;
  }
  return 0;
}

void BriselPrintUsage(FILE* out) { std::fputs(kUsage, out); }
