// The packages the module library file describes (see m_appinfo.h).
#pragma once

#include <string>
#include <vector>

class PTNSubTree;
class MStaticModule;

struct MPackageInfo {
  std::string name;
  std::string helpFile;
  char id = 0;
};

const std::vector<MPackageInfo>& MGetPackageInfos();
// The library's reader of an "MSPackageDef" subtree; it makes no definition.
MStaticModule* MReadPackageInfo(const PTNSubTree* subtree);
