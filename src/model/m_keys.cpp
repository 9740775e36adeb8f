// A parse-tree node's leaf class and leaf text (a missing text reads as
// empty), and a text cut at every delimiter with its empty fields kept.
#include "model/m_keys.h"

#include <cstring>

#include "base/xom/parsetree.h"

bool MIsLeaf(const XOMParseTreeNode* node, const char* className) {
  return node && std::strcmp(node->GetClassName(), className) == 0;
}

const char* MLeafText(const XOMParseTreeNode* node) {
  const char* text = static_cast<const PTNString*>(node)->GetValue();
  return text ? text : "";
}

std::vector<std::string> MSplitFields(const std::string& text, char delimiter) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == delimiter)
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}
