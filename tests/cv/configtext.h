// Configuration files in the parse-tree text, as the tests of configured
// menus and tool bars write them.
#pragma once

#include <string>

// "(Class SubTree (Name String "name") (InstanceInfo SubTree leaves) children)"
inline std::string Node(const std::string& className, const std::string& name, const std::string& leaves = "",
                        const std::string& children = "") {
  std::string text = "(" + className + " SubTree\n  (Name String \"" + name + "\")\n";
  if (!leaves.empty()) text += "  (InstanceInfo SubTree\n" + leaves + "  )\n";
  return text + children + ")\n";
}

inline std::string Int(const std::string& name, int value) {
  return "    (" + name + " Integer " + std::to_string(value) + ")\n";
}
