// The applications and packages the module library file describes besides
// its module definitions: a name, a help file and a one-character id each,
// kept in file order for as long as the library is loaded.
#pragma once

#include <string>
#include <vector>

class PTNSubTree;
class MStaticModule;

struct MApplicationInfo {
  std::string name;
  std::string helpFile;
  char id = 0;
};

// The entries read so far, in file order.
const std::vector<MApplicationInfo>& MGetApplicationInfos();
// The library's reader of an "MSAppDef" subtree; it makes no definition.
MStaticModule* MReadApplicationInfo(const PTNSubTree* subtree);
