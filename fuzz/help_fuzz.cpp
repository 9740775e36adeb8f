// Help sources: the first byte chooses a help source, a script's "doc"
// lines or a FORTRAN source's help comments; the rest is parsed into a
// document tree, whose topics are formatted as the help viewer shows them,
// and freed.
#include <cstdlib>

#include "base/help/helpgen.h"
#include "base/help/helpparse.h"
#include "base/help/helptree.h"
#include "fuzzcommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const struct {
    const char* name;
    dn* (*parse)(const char*);
  } kinds[] = {{"source.hlp", HLPParse}, {"script.vrn", VRNParse}, {"program.f", FORTRANParse}};
  const auto& kind = kinds[data[0] % 3];
  const std::string path = fuzz::Put(kind.name, data + 1, size - 1);
  dn* tree = nullptr;
  IMPTrap([&] { tree = kind.parse(path.c_str()); });
  if (!tree) return 0;
  int topics = 0;
  for (const dn* topic = tree->child; topic && topics < 64; topic = topic->next, ++topics)
    IMPTrap([&] { std::free(FormatTopic(topic)); });
  DeleteDNode(tree);
  return 0;
}
