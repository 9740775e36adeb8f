// Module definitions and the module library they are read from
// ("modules.def" and the files named after "-loadmodules").
#pragma once

#include "base/xom/containers.h"
#include "base/xom/events.h"

#include <string>

#include "model/pfuncman.h"

class MModule;
class MStaticParameter;
class PTNSubTree;

class MStaticModule;
// Makes the definition a library subtree of that node name describes, or
// files what it describes elsewhere (categories, applications, packages)
// and answers null. The module kinds register one each.
typedef MStaticModule* (*MLibraryNodeReader)(const PTNSubTree* subtree);
// Makes a port definition from its subtree for the module (expected type
// 0 input, 1 output); null when it cannot.
typedef XOMObject* (*MStaticPortReader)(MStaticModule* module, const PTNSubTree* subtree, int expectedType);
// Files the module into the category of the "|"-separated path; 0 when
// there is no such category.
typedef int (*MCategoryFiler)(const char* path, MStaticModule* module);

enum { kMMaxParameterGroups = 20 };

class MStaticModule : public XOMEvObject {
 public:
  MStaticModule();
  ~MStaticModule() override;

  int Validate() const override;
  const char* GetClassName() const override { return "MStaticModule"; }
  virtual PTNSubTree* Serialize() const;
  // Runs a module of this definition: each kind supplies its own way.
  virtual int Execute(MModule* module) = 0;

  // Reads the common keys of a definition (its "MStaticModule" subtree).
  void Initialize(const PTNSubTree* subtree);

  static void InitializeModuleList();
  static void ReadModuleDefinitions(const char* path);
  static MStaticModule* GetNamedStaticModule(const char* shortName);
  static MStaticModule* GetLongNamedStaticModule(const char* longName);
  static XOMArray* GetStaticModuleList();
  // Whether the library has been read.
  static int IsModuleListLoaded();

  // The library's seams for the node kinds, port definitions and the
  // category tree; a null node reader removes one, a null port reader or
  // filer puts the library's own back.
  static void RegisterNodeReader(const char* nodeName, MLibraryNodeReader reader);
  static void SetStaticPortReader(MStaticPortReader reader);
  static void SetCategoryFiler(MCategoryFiler filer);

  XOMObject* GetNamedPort(const char* name) const;
  MStaticParameter* GetNamedParameter(const char* name) const;
  void ConfigChange(MModule* module, void* changed);
  void TestScripts();

  const char* GetShortName() const { return shortName_.c_str(); }
  const char* GetLongName() const { return longName_.c_str(); }
  const char* GetComment() const { return comment_.c_str(); }
  const char* GetHelpFile() const { return helpFile_.c_str(); }
  const char* GetIconFileName() const { return iconFile_.c_str(); }
  const char* GetAuthor() const { return author_.c_str(); }
  const char* GetDate() const { return date_.c_str(); }
  const char* GetKeyWords() const { return keyWords_.c_str(); }
  const char* GetCompatVersions() const { return compatVersions_.c_str(); }
  const char* GetCategoryList() const { return categoryList_.c_str(); }
  const char* GetConfigChangeArgs() const { return configChangeArgs_.c_str(); }
  const char* GetTolvPrgList() const { return tolvPrgList_.empty() ? nullptr : tolvPrgList_.c_str(); }
  const char* GetModelFileName() const { return modelFile_.c_str(); }
  const char* GetSubModuleNames() const { return subModules_.empty() ? nullptr : subModules_.c_str(); }
  int GetParameterGroupCount() const { return groupCount_; }
  const char* GetParameterGroupName(int n) const;
  int IsMegaModule() const { return mega_; }
  int IsCheckingScripts() const { return checkingScripts_; }
  ProcessFunction GetConfigChangeFunction() const { return configChange_; }

  XOMArray& GetInputPorts() { return inputPorts_; }
  XOMArray& GetOutputPorts() { return outputPorts_; }
  XOMArray& GetSecInputPorts() { return secInputPorts_; }
  XOMArray& GetSecOutputPorts() { return secOutputPorts_; }
  const XOMArray& GetInputParameters() const { return inputParameters_; }
  const XOMArray& GetOutputParameters() const { return outputParameters_; }

 protected:
  // For the mega kind, which stands for a list of definitions.
  void SetMegaModule(const char* subModuleNames);

 private:
  void ReadPortList(const PTNSubTree* list, XOMArray& into, int expectedType);
  void ReadParameterGroup(const PTNSubTree* list);
  void ReadOutputParameters(const PTNSubTree* list);
  void FileIntoCategories();

  int parameterType_ = 0;
  int portType_ = 0;
  std::string iconFile_ = "m_mod000.tif";
  std::string compatVersions_ = "6.2";
  std::string author_ = "ZYQ";
  std::string date_ = "01/12/1961";
  std::string comment_;
  std::string helpFile_ = "modeler|Default";
  std::string keyWords_ = "default";
  std::string groupNames_[kMMaxParameterGroups];
  int mega_ = 0;
  std::string categoryList_;
  std::string shortName_;
  std::string longName_;
  int groupCount_ = 0;
  std::string configChangeArgs_;
  std::string tolvPrgList_;
  std::string modelFile_;
  std::string subModules_;
  int checkingScripts_ = 0;
  XOMArray inputPorts_, outputPorts_, secOutputPorts_, secInputPorts_;
  XOMArray inputParameters_, outputParameters_;
  ProcessFunction configChange_ = nullptr;
};

// A new temporary file name with the extension "tmp" in the user's home
// directory, not yet existing; the caller frees it.
char* GetModelTempFileName();
