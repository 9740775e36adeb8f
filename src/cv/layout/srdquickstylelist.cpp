// A kind's quick style list with its default, renaming, adding and removal and its ".qst" file with backup,
// and the manager that finds, reads and saves the lists of every kind.
#include "cv/layout/srdquickstylelist.h"

#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/low/debug.h"
#include "base/low/directory.h"
#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/paper.h"
#include "base/low/replacefile.h"
#include "base/low/stringlist.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/lscfiles.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "cv/layout/sectionfile.h"
#include "cv/layout/srdgrid.h"
#include "cv/layout/srdlegend.h"
#include "cv/layout/srdlogo.h"
#include "cv/layout/srdnortharrow.h"
#include "cv/layout/srdscalebar.h"

namespace {

const char* Text(const char* text) { return text ? text : ""; }

int HasKey(const PTNSubTree* tree, const char* key) { return tree && tree->GetChild(key) != nullptr; }

// Copies the file byte for byte; 1 when done.
int CopyFile(const std::string& from, const std::string& to) {
  // Used for the backup of a list file. Both streams are closed on every path, and a short write
  // stops the loop.
  FILE* in = std::fopen(from.c_str(), "rb");
  if (!in) return 0;
  FILE* out = std::fopen(to.c_str(), "wb");
  int ok = out != nullptr;
  char buffer[8192];
  size_t n = 0;
  while (ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0) ok = std::fwrite(buffer, 1, n, out) == n;
  std::fclose(in);
  // Buffered bytes may be written only now, so a failing close also counts as a failed copy.
  if (out && std::fclose(out) != 0) ok = 0;
  return ok;
}

std::string BackupName(const std::string& path) {
  // A dot counts as the start of an extension only after the last slash: "/qk/title.qst" gives
  // "/qk/title.bak", while "/qk.d/title" gives "/qk.d/title.bak".
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  const std::string stem =
      dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
  return stem + ".bak";
}

// Only quick style lists, quick styles and layout elements may be built
// from a quick style file: it is outside input.
int OnlyQuickStyleClasses(const PTNSubTree* node) {
  // Checks the whole tree, node by node, before any object is made from it. A node's name is the
  // class that would be built, and one class outside the allowed kinds refuses the entire tree. A
  // new kind of part stored below an element must be added to the table here, or files holding it
  // will no longer be read.
  TYRNRegistry* registry = GetTYRNRegistry();
  const char* className = node->GetName();
  // The parts layout elements keep as their children come with them: a
  // legend's rows, columns and titles, a scale bar's divisions, a north
  // arrow's arrows and headings.
  static const char* const kParts[] = {"SRDCloneItem", "SRDGenTitle", "SRDCommonDivision", "SRDBaseArrow",
                                       "SRDArrowHeading"};
  int part = 0;
  for (const char* base : kParts)
    if (registry->IsA(className, base)) part = 1;
  if (!part && !registry->IsA(className, "SRDQuickStyleList") && !registry->IsA(className, "SRDQuickStyle") &&
      !registry->IsA(className, "SRDObject"))
    return 0;
  const XOMArray& children = node->GetChildren();
  // Children that are no subtrees are plain values and name no class. "InstanceInfo" and "Name"
  // are subtrees but not objects, so they are passed over without looking inside.
  for (int i = 0; i < children.GetCount(); ++i) {
    auto* child = dynamic_cast<const PTNSubTree*>(static_cast<const XOMParseTreeNode*>(children[i]));
    if (!child || !std::strcmp(child->GetName(), "InstanceInfo") || !std::strcmp(child->GetName(), "Name")) continue;
    if (!OnlyQuickStyleClasses(child)) return 0;
  }
  return 1;
}

template <class T>
TYRNObject* CreateListFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  // The list's constructor reads the tree itself. Keys that are absent are no failure there, so
  // this always answers a list.
  return new T(parent, name, tree);
}

}  // namespace

SRDQuickStyleList::SRDQuickStyleList(TYRNObject* parent, const char* name, const PTNSubTree* tree)
    : TYRNObject(parent, name) {
  mcRegisterTYRNClass("SRDQuickStyleList", "TYRNObject", nullptr);
  // Called while the base part is being built, so this class's own Deserialize runs even if a list
  // class were to override it.
  if (tree) Deserialize(tree);
}

int SRDQuickStyleList::Serialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  tree->AddChild(new PTNString("SmallDefault", smallDefault.c_str()));
  tree->AddChild(new PTNString("LargeDefault", largeDefault.c_str()));
  // Written for the stored form; Deserialize does not read it back.
  tree->AddChild(new PTNInteger("QuickStyleNumber", GetQuickStyleCount()));
  // Spelled so in every stored file.
  tree->AddChild(new PTNInteger("IsSeleted", isSelected));
  return 1;
}

int SRDQuickStyleList::Deserialize(const PTNSubTree* tree) {
  if (!tree) return 0;
  // Each value is read on its own, and an absent key leaves the present value as it is.
  if (HasKey(tree, "SmallDefault")) smallDefault = Text(tree->GetChildAsString("SmallDefault"));
  if (HasKey(tree, "LargeDefault")) largeDefault = Text(tree->GetChildAsString("LargeDefault"));
  if (HasKey(tree, "IsSeleted")) isSelected = tree->GetChildAsInteger("IsSeleted");
  return 1;
}

// Category 2 asks for the large default and any other value for the small one. When none was
// chosen, the first child stands in; an empty list gives an empty name.
std::string SRDQuickStyleList::GetDefaultName(int category) const {
  const std::string& chosen = category == 2 ? largeDefault : smallDefault;
  if (!chosen.empty()) return chosen;
  TYRNObject* first = GetChildCount() ? GetChild(0) : nullptr;
  return first ? Text(first->GetNameRef()) : "";
}

SRDQuickStyle* SRDQuickStyleList::GetQuickStyle(const char* name) const {
  if (!name || !*name) return nullptr;
  return dynamic_cast<SRDQuickStyle*>(GetNamedChild(name));
}

// Callers must accept null: the list may be empty, or no child may bear the chosen name.
SRDQuickStyle* SRDQuickStyleList::GetDefaultQuickStyle(int category) const {
  return GetQuickStyle(GetDefaultName(category).c_str());
}

// Ranks the map area by its paper size, for choosing between the small and the large default.
// Without an area it answers 1, the small category.
int SRDQuickStyleList::GetSizeCategory(TYRNMapArea* area) const {
  if (!area) return 1;
  const ANCRect rect = area->GetPaperRect();
  // The corners may come in either order, so the signs are dropped: x from 297 to 0 and y from 0
  // to 210 give 297 by 210.
  return static_cast<int>(PaperCategories().DetermineRank(std::fabs(rect.x1 - rect.x0), std::fabs(rect.y1 - rect.y0)));
}

// The name must belong to a style of this list and the category must be 1 or 2; otherwise nothing
// changes and the answer is 0. The choice is kept in memory only, and the manager saves the list
// afterwards.
int SRDQuickStyleList::SetDefault(const char* name, int category) {
  if (!GetQuickStyle(name)) return 0;
  if (category == 1)
    smallDefault = name;
  else if (category == 2)
    largeDefault = name;
  else
    return 0;
  return 1;
}

// A style of another list is refused here, since a style of the same name in this one would
// otherwise be chosen in its place.
int SRDQuickStyleList::SetDefault(SRDQuickStyle* style, int category) {
  if (!style || style->GetParent() != this) return 0;
  return SetDefault(style->GetNameString().c_str(), category);
}

int SRDQuickStyleList::RenameQuickStyle(const char* oldName, const char* newName) {
  return RenameQuickStyle(GetQuickStyle(oldName), newName);
}

// A name already in use is not refused: the style's own SetName adds a counter to it.
int SRDQuickStyleList::RenameQuickStyle(SRDQuickStyle* style, const char* newName) {
  return style && style->IsDeletable() ? style->SetName(newName) : 0;
}

// A style that is already a child counts as added, as is the case for one constructed with this
// list as its parent. Null answers 0, which CreateQuickStyle uses when no style could be made.
int SRDQuickStyleList::AddQuickStyle(SRDQuickStyle* style) {
  if (!style) return 0;
  if (style->GetParent() != this) AddChild(style);
  return 1;
}

// Detaches the style without destroying it, so the caller is responsible for it from then on, as
// Delete is.
int SRDQuickStyleList::Remove(SRDQuickStyle* style) {
  if (!style || style->GetParent() != this) return 0;
  RemoveChild(style);
  return 1;
}

// The style leaves the list first, so the list saved at the end no longer holds it, and its files
// are deleted while it still knows their names. A 0 may mean that the style was not in this list
// and nothing happened, or that it is gone but the list could not be saved.
int SRDQuickStyleList::Delete(SRDQuickStyle* style) {
  if (!Remove(style)) return 0;
  style->DeleteFiles();
  style->DestroyNow();
  return SaveQuickStyleList(nullptr);
}

// Starts a walk with First and goes on with Next until null. The position is kept in the list
// itself, so two walks over the same list at once disturb each other.
SRDQuickStyle* SRDQuickStyleList::First() {
  cursor = 0;
  return Current();
}

SRDQuickStyle* SRDQuickStyleList::Next() {
  // The cursor may stop one past the last child and stays there. With two styles, First gives
  // index 0 and Next index 1; the following Next moves to 2 and answers null, as do later calls.
  if (cursor < 0 || cursor >= GetChildCount()) return nullptr;
  ++cursor;
  return Current();
}

SRDQuickStyle* SRDQuickStyleList::Current() const {
  return cursor >= 0 && cursor < GetChildCount() ? dynamic_cast<SRDQuickStyle*>(GetChild(cursor)) : nullptr;
}

// The names come in child order, whatever the map area, which is not looked at. A list without
// quick styles answers null, not an empty array.
char** SRDQuickStyleList::GetQuickStyleNames(TYRNMapArea*) const {
  StringList names = nullptr;
  for (int i = 0; i < GetChildCount(); ++i)
    if (auto* style = dynamic_cast<SRDQuickStyle*>(GetChild(i)))
      names = AddStringToList(names, style->GetNameString().c_str());
  return names;
}

int SRDQuickStyleList::UpdatePreview(const char* name, int on) {
  SRDQuickStyle* style = GetQuickStyle(name);
  return style ? style->UpdatePreview(on) : 0;
}

int SRDQuickStyleList::SaveQuickStyleList(const char* fileName) {
  // Null stands for the kind's own file.
  if (!fileName) fileName = GetDefaultFileName();
  // A plain file name of the quick style directory, never a path.
  if (!fileName || !*fileName || std::strpbrk(fileName, "/\\") || !std::strcmp(fileName, "..")) return 0;
  std::string path;
  if (!SRDResolveQuickStylePath(fileName, &path)) return 0;
  // The backup is taken before the file is replaced and overwrites the previous backup. Its result
  // is not looked at, so a failed copy does not keep the list from being saved.
  if (access(path.c_str(), F_OK) == 0) CopyFile(path, BackupName(path));
  // The tree is built before anything is written, so a list that cannot be serialized leaves the
  // present file untouched.
  std::unique_ptr<PTNSubTree> tree(SerializeTree());
  if (!tree) return 0;
  const auto write = [&tree](FILE* file) {
    // Gives the heading "[QuickStyles1.00]". ReadQuickStyleFile compares just the 11 letters of
    // "QuickStyles", without regard to case, so the number may change without making the file
    // unreadable.
    std::fprintf(file, "[%s%.2f]\n", "QuickStyles", 1.0);
    tree->WriteToFile(file);
  };
  return DKWriteReplacing(path, write, false) ? 1 : 0;
}

// Reads the first "QuickStyles" section and passes over the others before it. A missing file, a
// broken tree, a refused class or an object that is no list all answer null, and ReadLists then
// puts an empty list in its place.
SRDQuickStyleList* SRDQuickStyleList::ReadQuickStyleFile(const char* path, const char* className, TYRNObject* parent) {
  FILE* file = path && className ? std::fopen(path, "r") : nullptr;
  if (!file) return nullptr;
  // The sections are walked after the file is closed, so this depends on the constructor having
  // read all of the content.
  SectionFile sections(file, '[', ']', "=", ";#");
  std::fclose(file);
  for (FileSection* section = sections.NextSection(); section; section = sections.NextSection()) {
    ::DebugOver(1, "[%s] ... Section found\n", section->GetName());
    if (strncasecmp(section->GetName(), "QuickStyles", 11) != 0) continue;
    PTNSubTree* node = nullptr;
    // A broken file reads as none.
    if (!IMPTrapCallHere([&] { node = section->GetTree(className, 0); })) node = nullptr;
    // The class check must come before RecreateSerializedObjects, which builds whatever classes
    // the tree names.
    if (!node || !OnlyQuickStyleClasses(node)) {
      ::DebugOver(1, "The quick style file <%s> holds no readable %s\n", path, className);
      return nullptr;
    }
    TYRNObject* made = GetTYRNRegistry()->RecreateSerializedObjects(node, parent);
    auto* list = dynamic_cast<SRDQuickStyleList*>(made);
    // An object of some other allowed class, such as a single quick style, is destroyed here
    // because the caller would not learn of it.
    if (!list && made) made->DestroyNow();
    return list;
  }
  return nullptr;
}

// ------------------------------------------------------------- the kinds

#define ZYQ_QUICK_STYLE_LIST_CLASS(Class)                                                                              \
  Class::Class(TYRNObject* parent, const char* name, const PTNSubTree* tree) : SRDQuickStyleList(parent, name, tree) { \
    mcRegisterTYRNClass(#Class, "SRDQuickStyleList", CreateFromTree);                                                  \
  }                                                                                                                    \
  TYRNObject* Class::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {                          \
    return CreateListFromTree<Class>(parent, name, tree);                                                              \
  }

// CreateQuickStyle names the new style after the element and then saves the list, so its answer is
// that of the save. The style is made with this list as its parent, which lets its renaming see
// the other styles and number a name already taken: a second style from the same element gets "
// (2)" at the end. Styles made this way are deletable and can therefore be renamed.
#define ZYQ_QUICK_STYLE_LIST(Class, Style)                                                                \
  ZYQ_QUICK_STYLE_LIST_CLASS(Class)                                                                       \
  int Class::CreateQuickStyle(SRDObject* element) {                                                       \
    if (!element) return 0;                                                                               \
    const std::string name =                                                                              \
        std::string(NLSLookup(Text(element->GetNameRef()))) + " " + NLSLookup("@QuickStyle:Quick Style"); \
    if (!AddQuickStyle(NewQuickStyle(this, name.c_str(), element))) return 0;                             \
    return SaveQuickStyleList(nullptr);                                                                   \
  }                                                                                                       \
  SRDQuickStyle* Class::NewQuickStyle(TYRNObject* parent, const char* name, SRDObject* element) const {   \
    return element ? new Style(parent, name, element, 1) : nullptr;                                       \
  }

// Pairs each list class with the style class it creates. The order here has no meaning; the kind
// numbers come from the tables further down.
ZYQ_QUICK_STYLE_LIST(SRDNeatlineQSTList, QSTNeatline)
ZYQ_QUICK_STYLE_LIST(SRDBorderQSTList, QSTBorder)
ZYQ_QUICK_STYLE_LIST(SRDTitleQSTList, QSTTitle)
ZYQ_QUICK_STYLE_LIST(SRDGridQSTList, QSTGrid)
ZYQ_QUICK_STYLE_LIST(SRDLegendQSTList, QSTLegend)
ZYQ_QUICK_STYLE_LIST(SRDLogoQSTList, QSTLogo)
ZYQ_QUICK_STYLE_LIST(SRDNorthArrowQSTList, QSTNorthArrow)
ZYQ_QUICK_STYLE_LIST(SRDScalebarQSTList, QSTScalebar)

// ------------------------------------------------------------ the manager

namespace {

// The one shared manager: set by Instance once construction is complete, and cleared when that
// manager is destroyed, after which Instance makes a new one.
SRDQuickStyleManager* gManager = nullptr;

// A kind is an index into this table and the two below, and into the cases of NewEmptyList, so all
// four must keep the same order. Kind 5, for example, is "@NorthArrow:North Arrow",
// SRDNorthArrowQSTList and "narrow.qst". A new kind also needs its place in the reading order.
const char* const kKindKeys[SRDQuickStyleManager::kKinds] = {
    "@@Neatline", "@@Border", "@@Grid", "@@Legend", "@@Logo", "@NorthArrow:North Arrow", "@@Scalebar", "@@Title"};
const char* const kListClasses[SRDQuickStyleManager::kKinds] = {
    "SRDNeatlineQSTList", "SRDBorderQSTList",     "SRDGridQSTList",     "SRDLegendQSTList",
    "SRDLogoQSTList",     "SRDNorthArrowQSTList", "SRDScalebarQSTList", "SRDTitleQSTList"};
const char* const kListFiles[SRDQuickStyleManager::kKinds] = {
    "neatline.qst", "border.qst", "grid.qst", "legend.qst", "logo.qst", "narrow.qst", "scalebar.qst", "title.qst"};
// The order lists are read in.
const int kReadOrder[SRDQuickStyleManager::kKinds] = {0, 1, 2, 6, 3, 4, 5, 7};

// The kind must be a valid index, since it is used on the key table before the switch; the default
// case stands for 7, the title.
SRDQuickStyleList* NewEmptyList(int kind, TYRNObject* parent) {
  const char* name = NLSLookup(kKindKeys[kind]);
  switch (kind) {
    case 0:
      return new SRDNeatlineQSTList(parent, name);
    case 1:
      return new SRDBorderQSTList(parent, name);
    case 2:
      return new SRDGridQSTList(parent, name);
    case 3:
      return new SRDLegendQSTList(parent, name);
    case 4:
      return new SRDLogoQSTList(parent, name);
    case 5:
      return new SRDNorthArrowQSTList(parent, name);
    case 6:
      return new SRDScalebarQSTList(parent, name);
    default:
      return new SRDTitleQSTList(parent, name);
  }
}

}  // namespace

const char* const* SRDQuickStyleManager::GetKindKeys() { return kKindKeys; }

int SRDQuickStyleManager::SearchQuickStyleDirectory(std::string* found) {
  ::DebugOver(1, "<SRDQuickStyleManager> Searching for quickstyles\n");
  const char* cwd = IMPGetCWD();
  // Without a known current directory the relative "./" is tried instead.
  const std::string here = cwd && *cwd ? std::string(cwd) + "/" : "./";
  const std::string candidates[] = {"$ZYQHOME/qkstyles/", "$USERHOME/qkstyles/", "$USERHOME/", here};
  for (const std::string& candidate : candidates) {
    const std::string expanded = IMPMunge("%s", candidate.c_str());
    ::DebugOver(1, "Trying %s=%s\n", candidate.c_str(), expanded.c_str());
    // The first candidate that passes is taken. A result that still begins with "$" holds a
    // variable that was not replaced, so it is passed over. The directory must be writable because
    // the lists are saved where they are read.
    if (!expanded.empty() && expanded[0] != '$' && LSCIsDirectoryWritable(expanded.c_str())) {
      if (found) *found = expanded.back() == '/' ? expanded : expanded + "/";
      return 1;
    }
  }
  return 0;
}

SRDQuickStyleManager* SRDQuickStyleManager::Instance(TYRNObject* application) {
  // Once a manager exists it is returned whatever application is passed; the argument matters only
  // for the call that creates it.
  if (gManager) return gManager;
  std::string directory;
  // On failure nothing is remembered, so a later call searches again and, failing again, shows the
  // message again. Callers must accept null.
  if (!SearchQuickStyleDirectory(&directory) || !application) {
    IMPError(-1, 0, "%s",
             NLSLookup("@NoQSTDirectoryError:Could not find a valid Quick Style directory.\n\nTerravane requires a "
                       "directory in which to place\nits quick styles.  The directory must exist and\nbe accessible "
                       "by the user (read and writable).\nPlease ensure that you have access to any one\nof the "
                       "following direcorties:\n\n\t1.\t$ZYQHOME/qkstyles\n\t2.\t$HOME/qkstyles\n\t3.\t$HOME/\n\t3."
                       "\tCurrent Directory\n\n"));
    return nullptr;
  }
  // The shared pointer is set only after the constructor has read all lists, so code run during
  // that reading must not call Instance: it would find no manager and start a second one.
  gManager = new SRDQuickStyleManager(application, directory.c_str(), kAllKinds);
  return gManager;
}

SRDQuickStyleManager::SRDQuickStyleManager(TYRNObject* parent, const char* directory, int kind)
    : TYRNObject(parent, "SRDQuickStyleManager") {
  mcRegisterTYRNClass("SRDQuickStyleManager", "TYRNObject", nullptr);
  // Must come before the lists are read, because their paths, and those of the tables and symbols
  // they name, are resolved in this directory.
  SetQuickStyleDirectory(directory);
  ReadLists(kind);
}

SRDQuickStyleManager::~SRDQuickStyleManager() {
  // The comparison leaves the shared pointer alone when some other manager ends.
  if (gManager == this) gManager = nullptr;
}

void SRDQuickStyleManager::DestroyRespond() {
  // Lists read from a file were made without a parent, so the base class would not destroy them as
  // children. The loop goes by reference to clear the slots themselves.
  for (SRDQuickStyleList*& list : lists) {
    if (list) list->DestroyNow();
    list = nullptr;
  }
  // Unset only after the lists are gone; from here on no stored name resolves to a file.
  SetQuickStyleDirectory("");
  if (gManager == this) gManager = nullptr;
  TYRNObject::DestroyRespond();
}

// Answers null for a kind out of range, which the other methods turn into 0 or null instead of
// checking the number themselves.
SRDQuickStyleList* SRDQuickStyleManager::GetList(int kind) const {
  return kind >= 0 && kind < kKinds ? lists[kind] : nullptr;
}

// The change is written to the kind's file at once, and the answer is that of the save.
int SRDQuickStyleManager::SetDefaultQuickStyle(int kind, const char* name, TYRNMapArea* area) {
  SRDQuickStyleList* list = GetList(kind);
  if (!list) return 0;
  list->SetDefaultForArea(name, area);
  return SaveList(kind, nullptr);
}

int SRDQuickStyleManager::SetListSelected(int kind, int on) {
  SRDQuickStyleList* list = GetList(kind);
  if (!list) return 0;
  list->SetIsSelected(on);
  return SaveList(kind, nullptr);
}

SRDQuickStyle* SRDQuickStyleManager::GetDefaultQuickStyle(int kind, TYRNMapArea* area) const {
  SRDQuickStyleList* list = GetList(kind);
  return list ? list->GetDefaultQuickStyleForArea(area) : nullptr;
}

char** SRDQuickStyleManager::GetQuickStyleNames(int kind, TYRNMapArea* area) const {
  SRDQuickStyleList* list = GetList(kind);
  return list ? list->GetQuickStyleNames(area) : nullptr;
}

// One quick style in the north arrow list, kind 5, is enough. Otherwise the default symbol file
// must be readable and hold symbol 800.
int SRDQuickStyleManager::HasNorthArrows() const {
  SRDQuickStyleList* list = GetList(5);
  if (list && list->GetQuickStyleCount() > 0) return 1;
  const std::string file = SRDNorthArrow::GetDefaultSymbolFile();
  if (access(file.c_str(), R_OK) != 0) return 0;
  ARTStyleList_t* symbols = ARTAllocStyleList();
  int found = 0;
  // A failure raised while opening or searching the file ends just this call: the result then
  // keeps its 0, and the style list is still freed below.
  IMPTrapCallHere([&] { found = ARTOpenSymbolDataSet(symbols, file.c_str(), "r") && ARTSymbolExist(symbols, 800); });
  ARTDestroyStyleList(symbols);
  return found;
}

int SRDQuickStyleManager::SaveList(int kind, const char* fileName) {
  SRDQuickStyleList* list = GetList(kind);
  return list ? list->SaveQuickStyleList(fileName) : 0;
}

// A valid kind reads that one list. The value -1 reads no file and puts an empty list in each slot
// that has none. Other values outside the range read every kind.
void SRDQuickStyleManager::ReadLists(int kind) {
  for (int kindRead : kReadOrder) {
    if (kind >= 0 && kind < kKinds && kind != kindRead) continue;
    if (kind == -1) {
      if (!lists[kindRead]) lists[kindRead] = NewEmptyList(kindRead, this);
      continue;
    }
    // Destroys the former list, so pointers to it or its styles end here; the slot is filled again
    // below before anything else uses it.
    if (lists[kindRead]) lists[kindRead]->DestroyNow();
    const std::string path = GetQuickStyleDirectory() + kListFiles[kindRead];
    DebugOver(1, "%s::ReadQuickStyleFile() - Reading file %s\n", GetClassName(), path.c_str());
    SRDQuickStyleList* list = SRDQuickStyleList::ReadQuickStyleFile(path.c_str(), kListClasses[kindRead], nullptr);
    // A file that is missing or unreadable gives an empty list, so the slot is filled either way.
    // That list has the manager as its parent, while one read from a file has none.
    lists[kindRead] = list ? list : NewEmptyList(kindRead, this);
  }
}
