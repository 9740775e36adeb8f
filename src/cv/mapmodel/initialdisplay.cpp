// The default-style template's single instance: reading it from the settings file at start-up (or falling back to
// the built-in one), saving it where it can be written, and committing the working copy the style editors change.
#include "cv/mapmodel/initialdisplay.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/low/debug.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/stringlist.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/xom/parsetree.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/rstdefault.h"
#include "cv/mapmodel/rstmgr.h"

namespace {

// GetInitialDisplay sets this and the destructor clears it again. Load also reads it after a
// failed read to learn whether its own object survived.
TYRNInitialDisplay* gSingle = nullptr;

// The order is shared: index 0 is points, 1 lines and 2 areas, as in the switch arrays of
// Serialize, Deserialize and SetCycleColour. A change here must be made there too, or settings
// land on the wrong switch.
const char* const kCycleKeys[3] = {"Point-Cycle-Color", "Line-Cycle-Color", "Area-Cycle-Color"};

const char* const kBuiltInHeader[] = {
    "#",
    "# This is the format for a Initial Display file. Note that this file ",
    "# follows the XOMParseTree and TYRNObject serialization syntax and scheme.",
    "# If you want more information then read the documentation on those classes.",
    "#",
    "# The TYRNInitialDisplay SubTree is composed of a RSTDefault SubTree which ",
    "# in turn is composed of three RSTRepCode SubTrees.",
    "#",
    "# Each RSTRepCode SubTree is composed of a RSTStyle SubTree. Depending of",
    "# the Style complexity, a RSTRepCode SubTree can be composed of many",
    "# RSTStyle SubTrees.",
    "#",
};

void DiscardWarnings(const char* text) { ::Debug("TYRNInitialDisplay::DiscardWarnings:: %s\n", text ? text : ""); }

// Pairs the install with its pop, so the previous handler comes back on each return path of
// FindSettingsFile.
struct WarningsDiscarded {
  WarningsDiscarded() { InstallIMPWarningHandler(DiscardWarnings); }
  ~WarningsDiscarded() { PopIMPWarningHandler(); }
};

struct FileCloser {
  void operator()(FILE* file) const {
    if (file) std::fclose(file);
  }
};
using OwnedFile = std::unique_ptr<FILE, FileCloser>;

FILE* OpenQuietly(const char* path, const char* mode) {
  IMPFatalScope quiet(0);
  return path ? std::fopen(path, mode) : nullptr;
}

int IsWritableDirectory(const char* path) { return path && access(path, W_OK) == 0; }

}  // namespace

TYRNObject* TYRNInitialDisplayCreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  return TYRNInitialDisplay::CreateFromTree(parent, name, tree);
}

TYRNInitialDisplay::TYRNInitialDisplay() : TYRNObject(GetTKVApp(), "InitialDisplay") {
  // The registry needs this create function before it can rebuild the object from a file. Load is
  // a member function, so the registration has been made by the time it calls the registry.
  mcRegisterTYRNClass("TYRNInitialDisplay", "TYRNObject", TYRNInitialDisplayCreateFromTree);
  colour.space = OMX_RGB;
}

TYRNInitialDisplay::~TYRNInitialDisplay() {
  // With the pointer cleared, the next GetInitialDisplay makes a new object instead of handing out
  // a dead one.
  if (gSingle == this) gSingle = nullptr;
  std::free(fileName);
  DestroyStringList(headerLines);
}

TYRNInitialDisplay* TYRNInitialDisplay::GetInitialDisplay() {
  if (!gSingle) gSingle = new TYRNInitialDisplay();
  return gSingle;
}

TYRNInitialDisplay* TYRNInitialDisplay::GetIfAny() { return gSingle; }

// Fills the existing single object rather than making a second one, and ignores the parent it is
// given: the object is moved under the application object if it is elsewhere. When Deserialize
// fails the single object itself is destroyed, which Load has to allow for.
TYRNObject* TYRNInitialDisplay::CreateFromTree(TYRNObject*, const char* name, PTNSubTree* tree) {
  TYRNInitialDisplay* display = GetInitialDisplay();
  if (name) display->SetName(name);
  if (display->GetParent() != GetTKVApp()) display->ChangeParent(GetTKVApp());
  if (!display->Deserialize(tree)) {
    display->DestroyNow();
    return nullptr;
  }
  return display;
}

// Writes just the three switches.
int TYRNInitialDisplay::Serialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  const int switches[3] = {pointCycleColour, lineCycleColour, areaCycleColour};
  for (int i = 0; i < 3; ++i) tree->AddChild(new PTNBool(kCycleKeys[i], switches[i]));
  return 1;
}

int TYRNInitialDisplay::Deserialize(const PTNSubTree* node) {
  if (!node) return 0;
  // The create function hands the InstanceInfo node; a whole object node
  // holds it as a child.
  const PTNSubTree* info = node;
  if (const XOMParseTreeNode* inner = node->GetChild("InstanceInfo", "PTNSubTree"))
    info = static_cast<const PTNSubTree*>(inner);
  int* switches[3] = {&pointCycleColour, &lineCycleColour, &areaCycleColour};
  // A key the file lacks leaves its switch as it was, which is 1 in a fresh object.
  for (int i = 0; i < 3; ++i)
    if (info->GetChild(kCycleKeys[i])) *switches[i] = info->GetChildAsBool(kCycleKeys[i]);
  return 1;
}

void TYRNInitialDisplay::PostDeserializeChildren(const PTNSubTree* node) {
  if (!node) return;
  TYRNObject* child = GetNamedChild("RSTDefault");
  if (child && child->IsA("RSTDefault")) {
    // A replaced table is destroyed here. Load clears defaultRST before reading, so its former
    // table escapes this and can still be put back.
    if (defaultRST && defaultRST != child) defaultRST->DestroyNow();
    defaultRST = static_cast<RSTDefault*>(child);
  }
  // Done last, so that the working copy is taken from the table just adopted.
  GetWorkingDefault();
}

TYRNInitialDisplay* TYRNInitialDisplay::Initialize() {
  TYRNInitialDisplay* display = GetInitialDisplay();
  display->Setup();
  return display;
}

TYRNInitialDisplay* TYRNInitialDisplay::ReadAtStartup() {
  if (TYRNInitialDisplay* loaded = LoadConfigured("initialdisplay")) return loaded;
  return Initialize();
}

TYRNInitialDisplay* TYRNInitialDisplay::LoadConfigured(const char* name) { return GetInitialDisplay()->Load(name); }

char* TYRNInitialDisplay::FindSettingsFile(const char* name, int mustExist) {
  if (!name || !*name) return nullptr;
  WarningsDiscarded quiet;
  // The file is named as it stands first; the configuration search then
  // tries its ".prf" and ".cfg" forms.
  if (char* found = IMPFindFile("etc", name)) return found;
  (void)mustExist;
  return IMPFindConfig(name, 1);
}

int TYRNInitialDisplay::SettingsFileExists(const char* name) {
  HeapText found(FindSettingsFile(name, 1));
  return found != nullptr;
}

void TYRNInitialDisplay::Setup() {
  std::free(fileName);
  // Save(nullptr) below returns 0 without a file name, so the name has to be set first.
  fileName = _HString("initialdisplay");
  // A file that could not be read stays for the user to mend; layers take
  // the built-in template meanwhile.
  const int keepFile = SettingsFileExists(fileName);
  // With an unreadable file but a table already in place, nothing is rebuilt and the working copy
  // is not touched.
  if (keepFile && GetDefaultRST()) return;
  if (!GetDefaultRST()) defaultRST = RSTMgr::NewDefaultRST(this, "RSTDefault", nullptr, nullptr, nullptr);
  if (!keepFile) {
    Save(nullptr);
  } else {
    // Writing a default table makes its three styles; the tree is not kept.
    std::unique_ptr<PTNSubTree> styles(defaultRST->SerializeTree());
  }
  // Both branches above have serialized the table by now, so its styles exist when the working
  // copy is made.
  GetWorkingDefault();
}

// Parses the file, lets the registry rebuild the settings into this same object, then reads the
// file again for its header comments. Returns this on success. After a null return the object may
// have been destroyed, so callers should fetch it again through GetInitialDisplay.
TYRNInitialDisplay* TYRNInitialDisplay::Load(const char* name) {
  if (!name || !*name) return nullptr;
  HeapText path(FindSettingsFile(name, 1));
  if (!path) return nullptr;
  OwnedFile file(OpenQuietly(path.get(), "r"));
  if (!file || !PTNSubTree::PTNValidateFile(file.get(), "TYRNInitialDisplay")) return nullptr;
  std::unique_ptr<PTNSubTree> root(new PTNSubTree("Root"));
  {
    IMPFatalScope quiet(0);
    if (!IMPTrapCallBody([&] { root->BuildFromFile(file.get()); })) return nullptr;
  }
  const XOMParseTreeNode* node = root->GetChild("TYRNInitialDisplay", "PTNSubTree");
  if (!node) return nullptr;
  // The settings replace what the object held; a failed read leaves it as
  // it was.
  RSTDefault* formerDefault = defaultRST;
  defaultRST = nullptr;
  // Detached so that the checks by child name below find only a table that came from the file.
  if (formerDefault) formerDefault->ChangeParent(nullptr);
  // The registry reaches CreateFromTree, which returns the single object, so a good read gives
  // back this.
  TYRNObject* made = GetTYRNRegistry()->RecreateSerializedObjects(static_cast<const PTNSubTree*>(node), GetTKVApp());
  if (made != this || !GetNamedChild("RSTDefault")) {
    // The failed read destroyed this object, so no member may be touched from here on.
    if (gSingle != this) return nullptr;
    if (TYRNObject* partial = GetNamedChild("RSTDefault")) partial->DestroyNow();
    defaultRST = formerDefault;
    if (formerDefault) formerDefault->ChangeParent(this);
    return nullptr;
  }
  // The former table is kept until the read has succeeded, because the failure path above
  // reinstates it.
  if (formerDefault && formerDefault != defaultRST) formerDefault->DestroyNow();
  std::free(fileName);
  fileName = _HString(name);
  DestroyStringList(headerLines);
  headerLines = nullptr;
  // Parsing has moved the file position, and the comment lines are collected in a second pass.
  std::rewind(file.get());
  char line[4096];
  while (std::fgets(line, sizeof line, file.get())) {
    if (line[0] != '#') continue;
    // Cuts at the first line-end character: "# a\r\n" is ended at index 3 and becomes "# a".
    line[std::strcspn(line, "\r\n")] = 0;
    headerLines = AddStringToList(headerLines, line);
  }
  // The empty entry makes Save print a blank line between header and tree. It does not begin with
  // '#', so the next Load skips it and blank lines do not pile up.
  if (headerLines) headerLines = AddStringToList(headerLines, "");
  return this;
}

// The name counts only while no file name is set; otherwise the file loaded or set up earlier is
// written. Returns 1 only when all output has reached the file without error.
int TYRNInitialDisplay::Save(const char* name) {
  if (!fileName) {
    if (!name) return 0;
    fileName = _HString(name);
  }
  if (!*fileName) return 0;
  // Serialized before the file is opened, since opening with "w" empties it: a failure here leaves
  // the old settings intact.
  std::unique_ptr<PTNSubTree> tree(SerializeTree());
  if (!tree) return 0;
  HeapText path(FindSettingsFile(fileName, 0));
  if (!path) {
    // The installation's etc folder is often read-only: the user's own
    // tree takes the file then, where the search finds it too.
    const std::string home = IMPMunge("$ZYQHOME/etc");
    // For the name "initialdisplay" this gives $ZYQHOME/etc/initialdisplay if that folder is
    // writable, and otherwise $USERHOME/initialdisplay.
    path.reset(_HString(IsWritableDirectory(home.c_str()) ? IMPMunge("$ZYQHOME/etc/%s", fileName)
                                                          : IMPMunge("$USERHOME/%s", fileName)));
  }
  OwnedFile file(OpenQuietly(path.get(), "w"));
  if (!file) return 0;
  if (headerLines) {
    for (char** line = headerLines; *line; ++line) std::fprintf(file.get(), "%s\n", *line);
  } else {
    for (const char* line : kBuiltInHeader) std::fprintf(file.get(), "%s\n", line);
  }
  tree->WriteToFile(file.get());
  // FileCloser ignores the result of fclose, so buffered output is flushed here, where a full disk
  // can still be reported.
  return std::fflush(file.get()) == 0 && !std::ferror(file.get());
}

// The working styles go into the default table first, because Save writes that table. If Save
// fails, the change still holds in memory.
int TYRNInitialDisplay::Commit() {
  CommitWorkingDefault();
  return Save("initialdisplay");
}

void TYRNInitialDisplay::CommitWorkingDefault() {
  RSTDefault* target = GetDefaultRST();
  if (workingDefault && target && workingDefault->GetREPStyleList())
    target->ReplaceStyleList(workingDefault->GetREPStyleList());
}

// Falls back to the child of that name for the time before defaultRST has been set, and accepts it
// only if it really is an RSTDefault.
RSTDefault* TYRNInitialDisplay::GetDefaultRST() const {
  if (defaultRST) return defaultRST;
  TYRNObject* child = GetNamedChild("RSTDefault");
  return child && child->IsA("RSTDefault") ? static_cast<RSTDefault*>(child) : nullptr;
}

// Makes the working copy on first use and on later calls passes the current default to
// RefreshFrom. The copy sits under the application object, not under this one. Returns null when
// there is neither a copy nor a default to make it from.
RSTDefault* TYRNInitialDisplay::GetWorkingDefault() {
  RSTDefault* source = GetDefaultRST();
  if (!workingDefault) {
    if (!source) return nullptr;
    workingDefault = RSTMgr::NewDefaultRSTFrom(GetTKVApp(), "WkgRSTDefault", source, nullptr, nullptr, nullptr);
  } else {
    workingDefault->RefreshFrom(source);
  }
  return workingDefault;
}

// Style ids in the table follow the kinds: 0 points, 1 lines, 2 polygons. Like its two siblings,
// this goes through GetWorkingDefault, so it also refreshes the copy.
ARTStyle_t* TYRNInitialDisplay::GetWorkingPointStyle() {
  RSTDefault* working = GetWorkingDefault();
  return working ? working->GetStyleById(0) : nullptr;
}

ARTStyle_t* TYRNInitialDisplay::GetWorkingLineStyle() {
  RSTDefault* working = GetWorkingDefault();
  return working ? working->GetStyleById(1) : nullptr;
}

ARTStyle_t* TYRNInitialDisplay::GetWorkingPolygonStyle() {
  RSTDefault* working = GetWorkingDefault();
  return working ? working->GetStyleById(2) : nullptr;
}

void TYRNInitialDisplay::GetColour(OMXColor2_t* out) const {
  if (out) *out = colour;
}

void TYRNInitialDisplay::SetCycleColour(int kind, int flag) {
  int* switches[3] = {&pointCycleColour, &lineCycleColour, &areaCycleColour};
  // Other kinds are ignored, and any nonzero flag is stored as 1.
  if (kind >= 0 && kind < 3) *switches[kind] = flag ? 1 : 0;
}

int TYRNInitialDisplay::GetNextCycleColour(OMXColor2_t* out) const {
  const int size = GetPoolSize();
  // The index wraps to the pool: with 5 colours, next = 7 gives colour 2. A negative index gives
  // colour 0, and an empty pool gives null and so a return of 0.
  TYRNColor* next = size > 0 ? GetPoolColour(colourCycle.next < 0 ? 0 : colourCycle.next % size) : nullptr;
  if (!next || !out) return 0;
  next->ConvertToOMXColor2(out);
  return 1;
}
