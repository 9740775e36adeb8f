// The number of entries a serialized table really holds: the highest "Entry-" child below its "EntryCount", plus one.

#include "base/render/objects/tyrntables.h"

#include <strings.h>

#include <cstdlib>

#include "base/xom/containers.h"
#include "base/xom/parsetree.h"

// Scans the children once, matching the name prefix without regard to case, and keeps the largest
// index below the asked count, so gaps in the numbering do not end the search.
int TYRNSerializedEntryCount(const PTNSubTree* info) {
  if (!info || !info->GetChild("EntryCount")) return 0;
  const int asked = info->GetChildAsInteger("EntryCount");
  if (asked <= 0) return 0;
  int highest = -1;
  const XOMArray& children = info->GetChildren();
  for (int i = 0; i < children.GetCount(); ++i) {
    const XOMParseTreeNode* node = static_cast<const XOMParseTreeNode*>(children[i]);
    const char* name = node ? node->GetName() : nullptr;
    if (!name || strncasecmp(name, "Entry-", 6) != 0) continue;
    char* end = nullptr;
    const long index = std::strtol(name + 6, &end, 10);
    // With an "EntryCount" of 4, "Entry-2" leads to a result of 3, while "Entry-9", "Entry-" and
    // "Entry-1x" are passed over.
    if (end != name + 6 && *end == '\0' && index >= 0 && index < asked && index > highest)
      highest = static_cast<int>(index);
  }
  return highest + 1;
}
