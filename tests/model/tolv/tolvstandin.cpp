// A stand-in for the older TOLV programs, started by the wrapper tests
// under the programs' names. It reads the parameter file as they do: what
// it does comes from $TOLV_STANDIN ("ok", "fail" or "sleep"):
//   ok     copies the channels "DBIC" of "FILI" into a new "FILO" (when the
//          parameter names one), each pixel plus one; writes a line into
//          the "REPORT" file (when named) and prints its name
//   fail   reports "SYSERROR" 1, 0
//   sleep  reports progress until it is killed, its pid in $TOLV_STANDIN_PID
// and then writes "SYSERROR" 0, 0 unless it failed.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/netmonitor.h"
#include "base/low/prmfile.h"
#include "base/low/startup.h"

namespace {

std::string Text(const char* key) {
  char value[65] = "";
  IMPGetChar(key, value, 64);
  std::string text = value;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::vector<int> Channels(const char* key) {
  float values[16];
  int n = IMPGetNumeric(key, "R", values, 16);
  std::vector<int> list;
  // Unset values read as the default, -1; a range ends in minus its last.
  if (n >= 2 && values[1] < -1) {
    for (int c = static_cast<int>(values[0]); c <= static_cast<int>(-values[1]); ++c) list.push_back(c);
  } else {
    for (int i = 0; i < n; ++i)
      if (values[i] > 0) list.push_back(static_cast<int>(values[i]));
  }
  return list;
}

void Status(float first) {
  float status[2] = {first, 0};
  IMPPutReal("SYSERROR", status, 2);
  IMPOpen(0);
}

}  // namespace

int main(int argc, char** argv) {
  const char* slash = std::strrchr(argv[0], '/');
  std::string name = slash ? slash + 1 : argv[0];
  if (name.size() > 4 && name.substr(name.size() - 4) == ".EXE") name.resize(name.size() - 4);
  IMPInit(name.c_str(), 8 | 16, argc, argv);
  IMPOpen(-1);
  const char* mode = std::getenv("TOLV_STANDIN");
  std::string what = mode ? mode : "ok";
  std::printf("STANDIN %s ran%s%s\n", name.c_str(), argc > 1 ? ": " : "", argc > 1 ? argv[1] : "");
  std::fflush(stdout);
  if (what == "fail") {
    Status(1);
    return 0;
  }
  if (what == "sleep") {
    if (const char* pidFile = std::getenv("TOLV_STANDIN_PID"))
      if (FILE* f = std::fopen(pidFile, "w")) {
        std::fprintf(f, "%d\n", static_cast<int>(getpid()));
        std::fclose(f);
      }
    NCCEstablishLinkPRM();
    for (int i = 0;; ++i) {
      NCCProgress((i % 100) / 100.0, "sleeping");
      usleep(50000);
    }
  }
  ALLRegister();
  std::string input = Text("FILI"), output = Text("FILO"), report = Text("REPORT");
  if (!output.empty() && !input.empty()) {
    FILE* in = GDBOpen(input.c_str(), "r");
    if (!in) {
      Status(2);
      return 0;
    }
    std::vector<int> channels = Channels("DBIC");
    int width = GDBChanXSize(in), height = GDBChanYSize(in);
    FILE* out = GDBCreate(3, output.c_str(), width, height, static_cast<int>(channels.size()), 4, "BAND");
    std::vector<float> line(width);
    for (size_t k = 0; k < channels.size(); ++k) {
      int from = channels[k], to = static_cast<int>(k) + 1;
      for (int y = 0; y < height; ++y) {
        GDBRealChanIO(in, 0, 0, y, width, 1, line.data(), width, 1, 1, &from);
        for (float& v : line) v += 1;
        GDBRealChanIO(out, 1, 0, y, width, 1, line.data(), width, 1, 1, &to);
      }
    }
    GDBClose(out);
    GDBClose(in);
  }
  if (!report.empty())
    if (FILE* f = std::fopen(report.c_str(), "w")) {
      std::fprintf(f, "report of %s\nsecond line\n", name.c_str());
      std::fclose(f);
    }
  Status(0);
  return 0;
}
