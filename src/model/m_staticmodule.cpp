// Reading one module definition from its library subtree (ports, parameter
// groups, categories) and writing it back; the library itself: the readers
// of each kind of top node, the load of "modules.def" and look-up by name.
#include "model/m_staticmodule.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/imptrapcall.h"
#include "base/low/startup.h"
#include "base/low/stringlist.h"
#include "base/low/tempnames.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/xom/parsetree.h"
#include "model/m_appinfo.h"
#include "model/m_imexport.h"
#include "model/m_keys.h"
#include "model/m_marshall.h"
#include "model/m_modkinds.h"
#include "model/m_packinfo.h"
#include "model/m_staticparam.h"
#include "model/m_staticport.h"
#include "model/m_streaming.h"
#include "model/m_tolv.h"
#include "model/pfgroups.h"

namespace {

// Loads module definitions from library files into one process-wide list and answers look-ups by
// name from it. The first look-up finds gModules null and runs InitializeModuleList, which
// registers the process functions and then passes each file to ReadModuleDefinitions; there, each
// top node goes to the reader registered for its name. Initialize fills the common keys of a
// definition, creates its ports and parameters and files it into categories. The readers, the port
// reader and the category filer are shared state, so a replacement has effect only on files read
// after it is set.
XOMArray* gModules = nullptr;

struct NameLess {
  // Ignores case, so "mstolvmodule" and "MSTolvModule" are one key: registering either spelling
  // replaces the same reader.
  bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

struct LibrarySeams {
  std::map<std::string, MLibraryNodeReader, NameLess> readers;
  MStaticPortReader portReader = MReadStaticPort;
  MCategoryFiler categoryFiler = MFileIntoCategory;
  LibrarySeams() {
    readers["MCategory"] = MReadTopCategory;
    readers["MSMegaModule"] = MReadMegaModule;
    readers["MSBatchModule"] = MReadBatchModule;
    readers["MSStreamingModule"] = MReadStreamingModule;
    readers["MSTolvModule"] = MReadTolvModule;
    readers["MSAppDef"] = MReadApplicationInfo;
    readers["MSPackageDef"] = MReadPackageInfo;
  }
};

// A function-local static is built at its first use, so a reader may be registered from another
// file's static initialiser, and the built-in readers are in the map before the new one goes in.
LibrarySeams& Seams() {
  static LibrarySeams seams;
  return seams;
}

// Runs at exit, registered by ModuleList when it creates the array. The definitions are destroyed
// while the array still holds them; the null afterwards makes a repeated call return at once.
void DestroyModuleList() {
  if (!gModules) return;
  gModules->DestroyContents();
  delete gModules;
  gModules = nullptr;
}

XOMArray& ModuleList() {
  if (!gModules) {
    gModules = new XOMArray;
    IMPAtExit(DestroyModuleList);
  }
  return *gModules;
}

// The cast is unchecked: a caller must first have confirmed with MIsLeaf that the node is a
// "PTNString".
const char* LeafText(const XOMParseTreeNode* node) { return static_cast<const PTNString*>(node)->GetValue(); }

// Goes through GetStaticModuleList, so a look-up can trigger the whole library load. The first
// match in list order wins; with the usual load, a definition in "modules.def" therefore hides a
// later one of the same name from a "-loadmodules" file.
template <class Match>
MStaticModule* FindDefinition(Match match) {
  XOMArray* list = MStaticModule::GetStaticModuleList();
  for (int i = 0; list && i < list->GetCount(); ++i) {
    auto* definition = static_cast<MStaticModule*>((*list)[i]);
    if (match(definition)) return definition;
  }
  return nullptr;
}

}  // namespace

MStaticModule::MStaticModule() = default;

// The definition owns its ports and parameters, so pointers obtained from GetNamedPort or
// GetNamedParameter are valid only as long as the definition lives.
MStaticModule::~MStaticModule() {
  for (XOMArray* list :
       {&inputPorts_, &outputPorts_, &secOutputPorts_, &secInputPorts_, &inputParameters_, &outputParameters_})
    list->DestroyContents();
}

// A null reader removes the entry, after which ReadModuleDefinitions skips nodes of that name
// without a message. Definitions already in the list are not touched.
void MStaticModule::RegisterNodeReader(const char* nodeName, MLibraryNodeReader reader) {
  if (!nodeName) return;
  if (reader)
    Seams().readers[nodeName] = reader;
  else
    Seams().readers.erase(nodeName);
}

void MStaticModule::SetStaticPortReader(MStaticPortReader reader) {
  Seams().portReader = reader ? reader : MReadStaticPort;
}
void MStaticModule::SetCategoryFiler(MCategoryFiler filer) {
  Seams().categoryFiler = filer ? filer : MFileIntoCategory;
}

// A definition that has no short name passes without its lists being looked at; otherwise the
// first list that fails decides the answer.
int MStaticModule::Validate() const {
  if (shortName_.empty()) return 1;
  for (const XOMArray* list :
       {&inputPorts_, &outputPorts_, &secOutputPorts_, &secInputPorts_, &inputParameters_, &outputParameters_})
    if (!list->Validate()) return 0;
  return 1;
}

// A key counts only if both its name and its leaf class fit: a "Date" that is not a "PTNString"
// ends in the unknown-token branch, which logs and goes on. A repeated text key overwrites the
// earlier value, while repeated port and parameter lists add to what is there.
void MStaticModule::Initialize(const PTNSubTree* subtree) {
  DebugOver(2, "<MStaticModule::Initialize>\n");
  const XOMArray& children = subtree->GetChildren();
  for (int i = 0; i < children.GetCount(); ++i) {
    auto* node = static_cast<const XOMParseTreeNode*>(children[i]);
    const char* key = node->GetName();
    bool isText = MIsLeaf(node, "PTNString");
    bool isTree = MIsLeaf(node, "PTNSubTree");
    auto text = [&](const char* k) { return isText && IMPSameName(key, k); };
    auto tree = [&](const char* k) { return isTree && IMPSameName(key, k); };
    const auto* list = isTree ? static_cast<const PTNSubTree*>(node) : nullptr;
    if (text("Name")) {
      // "Blur|Gaussian blur" gives the short name "Blur" and the long name "Gaussian blur". With
      // one field, or with three or more, the long name is left as it was.
      std::vector<std::string> parts = MSplitFields(LeafText(node), '|');
      shortName_ = parts[0];
      if (parts.size() == 2) longName_ = parts[1];
    } else if (text("IconFileName")) {
      iconFile_ = LeafText(node);
    } else if (text("CompatVersions")) {
      compatVersions_ = LeafText(node);
    } else if (text("Dovire")) {
      author_ = LeafText(node);
    } else if (text("HelpFile")) {
      helpFile_ = LeafText(node);
    } else if (text("Date")) {
      date_ = LeafText(node);
    } else if (text("Comment")) {
      comment_ = LeafText(node);
    } else if (text("KeyWords")) {
      keyWords_ = LeafText(node);
    } else if (text("CategoryList")) {
      categoryList_ = LeafText(node);
    } else if (text("ModelFileName")) {
      modelFile_ = LeafText(node);
    } else if (IMPSameName(key, "IsCheckingScripts") && MIsLeaf(node, "PTNBool")) {
      checkingScripts_ = static_cast<const PTNBool*>(node)->GetValue();
    } else if (text("ConfigChangeArgs")) {
      configChangeArgs_ = LeafText(node);
    } else if (text("TolvPrgList")) {
      tolvPrgList_ = LeafText(node);
    } else if (text("ConfigChangePF")) {
      // The name is resolved here, once, so the function must already be registered when the file
      // is read. If it is not found, the pointer stays null and ConfigChange does nothing for this
      // definition.
      configChange_ = FindProcessFunction(LeafText(node), "");
      if (!configChange_)
        DebugOver(2, "<MStaticModule %s's ConfigChangePF %s not found>\n", shortName_.c_str(), LeafText(node));
    } else if (tree("InputPorts") || tree("SecInputPorts")) {
      ReadPortList(list, IMPSameName(key, "InputPorts") ? inputPorts_ : secInputPorts_, 0);
    } else if (tree("OutputPorts") || tree("SecOutputPorts")) {
      ReadPortList(list, IMPSameName(key, "OutputPorts") ? outputPorts_ : secOutputPorts_, 1);
    } else if (tree("InputParameters")) {
      ReadParameterGroup(list);
    } else if (tree("OutputParameters")) {
      ReadOutputParameters(list);
    } else {
      DebugOver(0, "<MStaticModule::Initialize - Unknown token in modules.def>\n");
    }
  }
  // The categories are filed once the name is known, whichever order the
  // keys came in.
  FileIntoCategories();
}

// A category that the filer rejects is only logged; the module still enters the library and can be
// found by name.
void MStaticModule::FileIntoCategories() {
  if (categoryList_.empty()) return;
  HeapList items(Tokenize(categoryList_.c_str()));
  for (int i = 0; items && items.get()[i]; ++i) {
    const char* item = items.get()[i];
    MCategoryFiler filer = Seams().categoryFiler;
    if (!filer || !filer(item, this))
      DebugOver(1, "<Unable to find category `%s' for module `%s'>\n", item, shortName_.c_str());
  }
}

// Children that are not subtrees are passed over silently, whereas a subtree the reader cannot
// turn into a port is logged and left out. A port that was read belongs to the list and is
// destroyed with the definition.
void MStaticModule::ReadPortList(const PTNSubTree* list, XOMArray& into, int expectedType) {
  portType_ = expectedType;
  MStaticPortReader reader = Seams().portReader;
  const XOMArray& children = list->GetChildren();
  for (int i = 0; i < children.GetCount(); ++i) {
    auto* node = static_cast<const XOMParseTreeNode*>(children[i]);
    if (!MIsLeaf(node, "PTNSubTree")) continue;
    XOMObject* port = reader ? reader(this, static_cast<const PTNSubTree*>(node), expectedType) : nullptr;
    if (port)
      into.Add(port);
    else
      DebugOver(1, "<MStaticModule[%s]::Initialize - port definition not read>\n", shortName_.c_str());
  }
}

void MStaticModule::ReadParameterGroup(const PTNSubTree* list) {
  parameterType_ = 0;
  // Groups use the indexes 0 to 19. With groupCount_ at 19 the group takes index 19 and the count
  // becomes 20; the next one is refused here together with all its parameters.
  if (groupCount_ >= kMMaxParameterGroups) {
    DebugOver(0, "<MStaticModule[%s]::Initialize - more than %d parameter groups, group skipped>\n", shortName_.c_str(),
              kMMaxParameterGroups);
    return;
  }
  int group = groupCount_++;
  // Stays null until "GroupName" is met, so the key must precede the parameters in the file. Those
  // read before it get the default group name of the MStaticParameter constructor.
  const char* groupName = nullptr;
  const XOMArray& children = list->GetChildren();
  for (int i = 0; i < children.GetCount(); ++i) {
    auto* node = static_cast<const XOMParseTreeNode*>(children[i]);
    if (IMPSameName(node->GetName(), "GroupName") && MIsLeaf(node, "PTNString")) {
      groupNames_[group] = LeafText(node);
      groupName = groupNames_[group].c_str();
    } else if (IMPSameName(node->GetName(), "MStaticParameter") && MIsLeaf(node, "PTNSubTree")) {
      inputParameters_.Add(new MStaticParameter(this, static_cast<const PTNSubTree*>(node), groupName, 0));
    } else {
      DebugOver(0, "<MStaticModule::Initialize - Unknown token in modules.def>\n");
    }
  }
}

// Output parameters have no named groups, hence the null group. Any subtree child is taken as a
// parameter, whatever its node name, unlike in ReadParameterGroup.
void MStaticModule::ReadOutputParameters(const PTNSubTree* list) {
  parameterType_ = 1;
  const XOMArray& children = list->GetChildren();
  for (int i = 0; i < children.GetCount(); ++i) {
    auto* node = static_cast<const XOMParseTreeNode*>(children[i]);
    if (MIsLeaf(node, "PTNSubTree"))
      outputParameters_.Add(new MStaticParameter(this, static_cast<const PTNSubTree*>(node), nullptr, 1));
  }
}

// Null means that n is out of range; a group whose definition gave no "GroupName" answers an empty
// string instead.
const char* MStaticModule::GetParameterGroupName(int n) const {
  return n >= 0 && n < groupCount_ ? groupNames_[n].c_str() : nullptr;
}

void MStaticModule::SetMegaModule(const char* subModuleNames) {
  mega_ = 1;
  subModules_ = subModuleNames ? subModuleNames : "";
}

// The caller owns the returned tree. The process function is written by its registered name, since
// the pointer means nothing outside this process, and a parameter list without entries leaves its
// key out altogether.
PTNSubTree* MStaticModule::Serialize() const {
  auto* tree = new PTNSubTree("MStaticModule");
  auto add = [&](const char* key, const std::string& value) { tree->AddChild(new PTNString(key, value.c_str())); };
  add("Name", longName_.empty() ? shortName_ : shortName_ + "|" + longName_);
  add("IconFileName", iconFile_);
  add("CompatVersions", compatVersions_);
  add("Dovire", author_);
  add("HelpFile", helpFile_);
  add("Date", date_);
  add("Comment", comment_);
  add("KeyWords", keyWords_);
  add("CategoryList", categoryList_);
  add("ModelFileName", modelFile_);
  const char* change = configChange_ ? GetProcessFunctionName(configChange_) : nullptr;
  add("ConfigChangePF", change ? change : "");
  auto addList = [&](const char* key, const XOMArray& list, bool parameters) {
    if (list.IsEmpty()) return;
    auto* sub = new PTNSubTree(key);
    for (int i = 0; i < list.GetCount(); ++i)
      if (parameters) sub->AddChild(static_cast<const MStaticParameter*>(list[i])->Serialize());
    tree->AddChild(sub);
  };
  // Port definitions write themselves once they exist; their lists are
  // empty until then.
  addList("InputParameters", inputParameters_, true);
  addList("OutputParameters", outputParameters_, true);
  return tree;
}

// Searches the input, output, secondary output and secondary input ports in that order, so a name
// used twice gives the earlier one. The key's kind is tested before its text is read, because only
// string keys carry text.
XOMObject* MStaticModule::GetNamedPort(const char* name) const {
  for (const XOMArray* list : {&inputPorts_, &outputPorts_, &secOutputPorts_, &secInputPorts_})
    for (int i = 0; i < list->GetCount(); ++i) {
      auto* port = (*list)[i];
      XOMKey key = port->Key();
      if (key.kind == XOMKey::kString && IMPSameName(key.value.text, name)) return port;
    }
  return nullptr;
}

// Input parameters are searched first, so an output parameter of the same name cannot be reached
// here.
MStaticParameter* MStaticModule::GetNamedParameter(const char* name) const {
  for (const XOMArray* list : {&inputParameters_, &outputParameters_})
    for (int i = 0; i < list->GetCount(); ++i) {
      auto* parameter = static_cast<MStaticParameter*>((*list)[i]);
      if (IMPSameName(parameter->GetName(), name)) return parameter;
    }
  return nullptr;
}

// PFTExecute answers 0 on failure. That is only logged, so the caller does not learn of it.
void MStaticModule::ConfigChange(MModule* module, void* changed) {
  if (!configChange_) return;
  const char* name = GetProcessFunctionName(configChange_);
  DebugOver(1, "<MStaticModule[%s]::ConfigChange() -> %s>\n", shortName_.c_str(), name ? name : "");
  if (!PFTExecute(configChange_, module, changed))
    DebugOver(1, "<MStaticModule[%s]::ConfigChange() failed - ignored>\n", shortName_.c_str());
}

void MStaticModule::TestScripts() {
  DebugOver(1, "<MStaticModule[%s]::TestScripts>\n", shortName_.c_str());
  // The check needs the script class of modules, which the interpreter
  // does not offer yet.
  DebugOver(1, "<MStaticModule[%s]::TestScripts() - not run: no script class MModule>\n", shortName_.c_str());
}

// Turns true as soon as ReadModuleDefinitions creates the list, which is before the first
// definition is in it.
int MStaticModule::IsModuleListLoaded() { return gModules != nullptr; }

// Registration has to come before any reading, because definitions and parameters look up their
// process functions by name while they are being read; a function registered later would remain
// unresolved.
void MStaticModule::InitializeModuleList() {
  DebugOver(2, "<MStaticModule::InitializeModuleList>\n");
  RegisterImageProcessFunctions();
  RegisterImExportProcessFunctions();
  RegisterGISProcessFunctions();
  RegisterMiscProcessFunctions();
  RegisterGeophysicsProcessFunctions();
  RegisterHyperspectralProcessFunctions();
  MRegisterMarshallIntrinsics();
  HeapText found(IMPFindFile("etc", "modules.def"));
  if (!found) IMPError(3, IMP_ERROR, "Unable to find modules.def file.\n");
  ReadModuleDefinitions(found.get());
  int count = 0;
  StringList args = IMPGetArgs(&count);
  // In "prog -loadmodules a.def" count is 3: at i = 1 the switch matches and args[2] is read. The
  // step past the file name keeps it from being tested as a switch, and a last "-loadmodules" with
  // nothing after it is ignored.
  for (int i = 0; args && i + 1 < count; ++i)
    if (IMPSameName(args[i], "-loadmodules")) ReadModuleDefinitions(args[++i]);
}

void MStaticModule::ReadModuleDefinitions(const char* path) {
  DebugOver(2, "<MStaticModule::ReadModuleDefinitions>\n");
  // Created before the file is opened, so even a file that cannot be opened leaves a list behind,
  // and GetStaticModuleList will not start another load.
  XOMArray& modules = ModuleList();
  IMPTrapCallHere([&] {
    FILE* file = DKOpen(path, 4, "r");
    if (!file) return;
    DKCloser closer(file);
    // The tree lives only until this call ends, so a node reader must copy whatever it keeps, as
    // Initialize does by assigning to strings.
    PTNSubTree root("Root");
    root.BuildFromFile(file);
    // The file's own root node is "Root"; a file of bare definitions reads
    // the same.
    const PTNSubTree* top = &root;
    // Only a single child that is itself a subtree named "Root" is unwrapped. A file holding one
    // bare "MCategory" also has one child, but fails the name test and is read from the outer
    // root.
    if (root.GetChildren().GetCount() == 1)
      if (auto* only = static_cast<const XOMParseTreeNode*>(root.GetChildren()[0]);
          MIsLeaf(only, "PTNSubTree") && IMPSameName(only->GetName(), "Root"))
        top = static_cast<const PTNSubTree*>(only);
    const XOMArray& children = top->GetChildren();
    for (int i = 0; i < children.GetCount(); ++i) {
      auto* node = static_cast<const XOMParseTreeNode*>(children[i]);
      if (!MIsLeaf(node, "PTNSubTree")) continue;
      auto reader = Seams().readers.find(node->GetName());
      if (reader == Seams().readers.end()) continue;
      MStaticModule* definition = reader->second(static_cast<const PTNSubTree*>(node));
      // Null is a normal answer from readers that file their content elsewhere, so it is not
      // logged.
      if (!definition) continue;
      if (IMPGetEnv("CHECK_HELP"))
        DebugOver(1, "<MStaticModule[%s]::CheckHelpFile - not run>\n", definition->GetShortName());
      if (IMPGetEnv("CHECK_SCRIPTS")) definition->TestScripts();
      // Added only once its reader has returned, so look-ups made during that reading do not find
      // the definition yet. From here on the list owns it.
      modules.Add(definition);
    }
  });
}

// A node reader may call this during the load: the list exists by then, so it gets the definitions
// read so far instead of starting a second load.
XOMArray* MStaticModule::GetStaticModuleList() {
  if (!gModules) InitializeModuleList();
  return gModules;
}

MStaticModule* MStaticModule::GetNamedStaticModule(const char* shortName) {
  // A null name is answered without loading the library.
  if (!shortName) return nullptr;
  return FindDefinition([&](MStaticModule* d) { return IMPSameName(d->GetShortName(), shortName); });
}

MStaticModule* MStaticModule::GetLongNamedStaticModule(const char* longName) {
  if (!longName) return nullptr;
  return FindDefinition([&](MStaticModule* d) { return IMPSameName(d->GetLongName(), longName); });
}

char* GetModelTempFileName() { return IMPCopyText(IMPRelTempNameExt(IMPGetUserHome(), "tmp")); }
