// The counties of nc.shp copied into a layer the overlays may write, and the Python oracles run over the same file.
#pragma once

#ifdef ZYQ_SF_DIR

#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/vectorcopy.h"
#include "base/gdbfrmts/shp/shp.h"
#include "testsupport.h"

namespace ncoracle {

inline std::string Path() { return std::string(ZYQ_SF_DIR) + "/nc.shp"; }

// Why the oracle cannot run (no nc.shp, or a module missing for the
// system's interpreter), or empty.
inline std::string Missing(const char* modules) {
  if (access(Path().c_str(), R_OK) != 0) return "no " + Path();
  int status = 0;
  CommandOutput(std::string("/usr/bin/python3 -c 'import ") + modules + "'", &status);
  return status == 0 ? "" : std::string("no ") + modules + " for /usr/bin/python3";
}

// A new layer "Counties" of the file holding the counties in file order;
// null when nc.shp cannot be copied.
inline GDBLayer_t* Counties(FILE* fp) {
  SHPRegister();
  FILE* nc = GDBOpen(Path().c_str(), "r");
  if (!nc) return nullptr;
  GDBLayer_t* counties = GDBCreateLayer(fp, "Counties", "", "");
  const bool copied = GDBVectorCopy(nc, 1, fp, GDBLayer2Segment(counties), nullptr, nullptr, nullptr) > 0;
  GDBClose(nc);
  return copied ? counties : nullptr;
}

// What the script printed, run with nc.shp and the further arguments.
inline std::string Run(const TempDir& dir, const std::string& script, const std::string& arguments = "") {
  const std::string file = dir.file("oracle.py");
  if (FILE* out = std::fopen(file.c_str(), "w")) {
    std::fputs(script.c_str(), out);
    std::fclose(out);
  }
  return CommandOutput("/usr/bin/python3 " + ShellWord(file) + " " + ShellWord(Path()) + " " + arguments);
}

}  // namespace ncoracle

#endif
