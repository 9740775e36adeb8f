// Parse-tree files: read, written back and freed.
#include <cstdlib>

#include "base/low/diskfile.h"
#include "base/xom/parsetree.h"
#include "fuzzcommon.h"

// Builds the tree under a trap, so a syntax error still reaches the close, then turns whatever was
// built into a string.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = fuzz::Put("tree.ptn", data, size);
  FILE* fp = DKOpen(path.c_str(), 4, "r");
  if (!fp) return 0;
  PTNSubTree root("Root");
  IMPTrap([&] { root.BuildFromFile(fp); });
  DKClose(fp);
  std::free(root.GetAsString());
  return 0;
}
