// The reading of the application and package records from the library's
// subtrees into the two lists kept in file order.
#include "model/m_appinfo.h"

#include "base/low/vocabulary.h"
#include "base/xom/parsetree.h"
#include "model/m_keys.h"
#include "model/m_packinfo.h"

namespace {

std::vector<MApplicationInfo>& Applications() {
  static std::vector<MApplicationInfo> list;
  return list;
}

std::vector<MPackageInfo>& Packages() {
  static std::vector<MPackageInfo> list;
  return list;
}

// Reads the name key and the info subtree's id and help file; other keys
// are no business of these records and pass without a trace.
template <class Record>
Record ReadRecord(const PTNSubTree* subtree, const char* nameKey, const char* infoKey, const char* idKey) {
  Record record;
  const XOMArray& children = subtree->GetChildren();
  for (int i = 0; i < children.GetCount(); ++i) {
    auto* node = static_cast<const XOMParseTreeNode*>(children[i]);
    if (MIsLeaf(node, "PTNString") && IMPSameName(node->GetName(), nameKey)) {
      record.name = static_cast<const PTNString*>(node)->GetValue();
    } else if (MIsLeaf(node, "PTNSubTree") && IMPSameName(node->GetName(), infoKey)) {
      const XOMArray& info = static_cast<const PTNSubTree*>(node)->GetChildren();
      for (int k = 0; k < info.GetCount(); ++k) {
        auto* leaf = static_cast<const XOMParseTreeNode*>(info[k]);
        if (MIsLeaf(leaf, "PTNChar") && IMPSameName(leaf->GetName(), idKey))
          record.id = static_cast<const PTNChar*>(leaf)->GetValue();
        else if (MIsLeaf(leaf, "PTNString") && IMPSameName(leaf->GetName(), "HelpFile"))
          record.helpFile = static_cast<const PTNString*>(leaf)->GetValue();
      }
    }
  }
  return record;
}

}  // namespace

const std::vector<MApplicationInfo>& MGetApplicationInfos() { return Applications(); }
const std::vector<MPackageInfo>& MGetPackageInfos() { return Packages(); }

MStaticModule* MReadApplicationInfo(const PTNSubTree* subtree) {
  Applications().push_back(ReadRecord<MApplicationInfo>(subtree, "AppName", "Appinfo", "AppId"));
  return nullptr;
}

MStaticModule* MReadPackageInfo(const PTNSubTree* subtree) {
  Packages().push_back(ReadRecord<MPackageInfo>(subtree, "PackageName", "Packinfo", "PackageId"));
  return nullptr;
}
