// Stand-ins of the model tests: a module kind that the library reads under
// "MSBatchModule" the way the real kinds hand their common keys to the
// definition, and definitions made from parse-tree text.
#pragma once

#include <string>
#include <vector>

#include "base/low/diskfile.h"
#include "base/xom/parsetree.h"
#include "model/m_staticmodule.h"
#include "model/m_staticport.h"
#include "testsupport.h"

namespace modeltest {

class StandInKind : public MStaticModule {
 public:
  int Execute(MModule*) override { return 1; }
  void MakeMega(const char* names) { SetMegaModule(names); }
};

inline MStaticModule* ReadStandIn(const PTNSubTree* subtree) {
  auto* kind = new StandInKind;
  if (auto* common = static_cast<const PTNSubTree*>(subtree->GetChild("MStaticModule", "PTNSubTree")))
    kind->Initialize(common);
  return kind;
}

// The subtree of the text's first node, read the way files are read.
inline PTNSubTree* ParseText(const std::string& text) {
  TempDir dir;
  std::string path = dir.file("tree.txt");
  WriteFile(path, text);
  FILE* file = DKOpen(path.c_str(), 4, "r");
  PTNSubTree root("Root");
  root.BuildFromFile(file);
  DKClose(file);
  auto* first = static_cast<PTNSubTree*>(root.GetChildren()[0]);
  root.GetChildren().Remove(first);
  return first;
}

// A definition of the stand-in kind whose "MStaticModule" subtree holds the
// lines given.
inline StandInKind* MakeDefinition(const std::string& commonKeys) {
  PTNSubTree* tree = ParseText("(MSBatchModule SubTree\n(MStaticModule SubTree\n" + commonKeys + ")\n)\n");
  auto* definition = static_cast<StandInKind*>(ReadStandIn(tree));
  delete tree;
  return definition;
}

// A parameter definition's subtree lines.
inline std::string Parameter(const std::string& keys) { return "(MStaticParameter SubTree\n" + keys + ")\n"; }
inline std::string InputGroup(const std::string& parameters) {
  return "(InputParameters SubTree\n" + parameters + ")\n";
}

// A port list ("InputPorts", "OutputPorts", ...) of `count` ports named
// <prefix>1, <prefix>2 ... with the extra keys given for each.
inline std::string PortList(const char* list, int count, const char* prefix, const std::string& keys = "") {
  std::string text = std::string("(") + list + " SubTree\n";
  for (int i = 1; i <= count; ++i)
    text += "(MStaticPort SubTree\n(Name String \"" + std::string(prefix) + std::to_string(i) + "\")\n" + keys + ")\n";
  return text + ")\n";
}

// Top categories a suite read once for all its cases, taken out of the
// library's list between cases so that other suites see the list as they
// left it, and put back at the start of each case.
class ParkedCategories {
 public:
  explicit ParkedCategories(std::vector<std::string> names) : names_(std::move(names)) {}
  void Park() {
    XOMArray* list = MCategory::GetCategoryList();
    if (!list) return;
    std::vector<MCategory*> ours;
    for (int i = 0; i < list->GetCount(); ++i) {
      auto* category = static_cast<MCategory*>((*list)[i]);
      for (const std::string& name : names_)
        if (category && category->GetName() && name == category->GetName()) {
          ours.push_back(category);
          break;
        }
    }
    for (MCategory* category : ours) list->Remove(category);
    // Removal leaves holes that the library's walks would stop at.
    if (MCategory::GetCategoryList()) list->Pack();
    parked_.insert(parked_.end(), ours.begin(), ours.end());
  }
  void Unpark() {
    // The list goes with the last category; a category made and dropped
    // brings it back.
    if (!MCategory::GetCategoryList()) delete new MCategory(nullptr, nullptr);
    XOMArray* list = MCategory::GetCategoryList();
    for (MCategory* category : parked_)
      if (list) list->Add(category);
    if (list) parked_.clear();
  }

 private:
  std::vector<std::string> names_;
  std::vector<MCategory*> parked_;
};

}  // namespace modeltest
