// The two simple module kinds: a mega module standing for a list of
// definitions, and a batch module running a process function or a script
// function of the interpreter.
#pragma once

#include <string>

#include "model/m_staticmodule.h"

class PTNSubTree;

// What both kinds read beside the common keys: the process function and
// the script function (with the script file that holds it).
class MSProcessKind : public MStaticModule {
 public:
  ~MSProcessKind() override;
  ProcessFunction GetProcessFunction() const { return process_; }
  const char* GetProcessScript() const { return script_.empty() ? nullptr : script_.c_str(); }
  const char* GetProcessVORNFunc() const { return vornFunc_.empty() ? nullptr : vornFunc_.c_str(); }

 protected:
  // Walks the definition's subtree; "ModuleList" counts only for the mega
  // kind.
  void ReadKind(const PTNSubTree* subtree, bool mega);
  // The three process keys, each only when set, into the tree.
  void AddProcessKeys(PTNSubTree* tree) const;

 private:
  ProcessFunction process_ = nullptr;
  std::string script_;
  std::string vornFunc_;
};

class MSMegaModule : public MSProcessKind {
 public:
  explicit MSMegaModule(const PTNSubTree* subtree);
  ~MSMegaModule() override;
  int Validate() const override;
  const char* GetClassName() const override { return "MSMegaModule"; }
  // Neither the module list nor the common keys: a mega definition read
  // back from this is an empty one.
  PTNSubTree* Serialize() const override;
  // Runs the current inner module through its own definition.
  int Execute(MModule* module) override;
};

class MSBatchModule : public MSProcessKind {
 public:
  explicit MSBatchModule(const PTNSubTree* subtree);
  ~MSBatchModule() override;
  int Validate() const override;
  const char* GetClassName() const override { return "MSBatchModule"; }
  PTNSubTree* Serialize() const override;
  // The script function when one is named, else the process function.
  int Execute(MModule* module) override;
};

// The library's readers of the two kinds' subtrees.
MStaticModule* MReadMegaModule(const PTNSubTree* subtree);
MStaticModule* MReadBatchModule(const PTNSubTree* subtree);
