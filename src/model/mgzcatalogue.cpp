// The clean-up catalogue's fixed tables of kinds and categories, its category and module entries, and the
// module manager with its active modules.
#include "model/mgzcatalogue.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/low/debug.h"
#include "base/render/objects/tyrnregistry.h"

namespace {

// Builds a tree of catalogue entries from fixed tables: a manager holds the top categories, and
// these hold sub-categories and module entries. The constructors fill the tree from the top down,
// with each entry made as a child of the object that lists it. The lists are plain pointers, so an
// entry that is destroyed first has its parent forget it, through DestroyRespond, TellParent and
// Forget. The completeness flags compare a list's length with the tables and drop back when an
// entry goes. Separately, the manager keeps a list of the working modules it has created.
const int kNoCategory = 4;
// Sets the size of both tables below. A forgotten entry still compiles and leaves a null at the
// end, so a new kind needs a line in each table and a look at MGZModuleKindCategory.
const int kKinds = 20;

// The position is the kind's code, from 0 for "Collapse" to 19 for "Edge Matching"; it must agree
// with the class table.
const char* const kKindNames[kKinds] = {"Collapse",
                                        "Minimal Area",
                                        "Saalfeld Line Simplification",
                                        "Amalgamation",
                                        "Joining",
                                        "Area Closure",
                                        "Over Under Shoot",
                                        "McMaster",
                                        "Boyle",
                                        "Chaiken",
                                        "Douglas Peuker",
                                        "Distance Tolerance",
                                        "Angular Tolerance",
                                        "Segment Tolerance",
                                        "Buttenfield",
                                        "Intersect",
                                        "Merge",
                                        "Clip Arcs",
                                        "Fix Dangles",
                                        "Edge Matching"};

// Null marks a kind without a class, which is the case for 3 and for 15 to 18. Those kinds still
// get an entry in the catalogue. ClassNameOfKind answers null for them just as for a code out of
// range.
const char* const kKindClasses[kKinds] = {"MGZModCollapse",
                                          "MGZModMinimalArea",
                                          "MGZModSaalfeld",
                                          nullptr,
                                          "MGZModJoinning",
                                          "MGZModAreaClosure",
                                          "MGZModOverUnderShoot",
                                          "MGZModSmoothMcMaster",
                                          "MGZModSmoothBoyle",
                                          "MGZModSmoothChaiken",
                                          "MGZModFilterDouglas",
                                          "MGZModFilterDistTolerance",
                                          "MGZModFilterAnglTolerance",
                                          "MGZModFilterSegmTolerance",
                                          "MGZModFilterButtenfield",
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          "MGZModEdgeMatch"};

const char* const kCategoryNames[] = {"Generalization", "Vector Cleaning", "Simplification", "Smoothing"};

// Kind 7 under a parent named "Root" gives "Mod_7_Root"; a null or nameless parent leaves the end
// empty. Names grow with depth, as in "SubCat_2_SubCat_1_Root", and are cut at 159 characters. The
// format has to take a number first and a text second.
std::string EntryName(const char* format, int code, const TYRNObject* parent) {
  char name[160];
  std::snprintf(name, sizeof name, format, code, parent && parent->GetNameRef() ? parent->GetNameRef() : "");
  return name;
}

// Gives the position of the first entry with the code, or -1. The getter is a parameter so that
// categories and modules can share the search.
template <class T>
int PositionOf(const std::vector<T*>& entries, int code, int (T::*get)() const) {
  for (size_t i = 0; i < entries.size(); ++i)
    if ((entries[i]->*get)() == code) return static_cast<int>(i);
  return -1;
}

// Compares addresses only and never looks into the entry, so it can be used while the entry is
// being destroyed. An entry that is not in the list changes nothing.
template <class T>
void Drop(std::vector<T*>* entries, const TYRNObject* entry) {
  entries->erase(std::remove(entries->begin(), entries->end(), entry), entries->end());
}

// How many categories have the parent code, and how many kinds lie in a
// category.
int ExpectedSubCategories(int code) {
  int n = 0;
  // Each match adds 1. Code 1 gives 2, for categories 2 and 3, and kNoCategory also gives 2, for
  // the top categories 0 and 1; the others give 0.
  for (int sub = 0; sub < 4; ++sub) n += MGZCategoryParent(sub) == code;
  return n;
}

int ExpectedModules(int code) {
  int n = 0;
  // The 20 kinds divide into 3 for category 0, 9 for category 1, 5 for category 2 and 3 for
  // category 3.
  for (int kind = 0; kind < kKinds; ++kind) n += MGZModuleKindCategory(kind) == code;
  return n;
}

// Takes the entry at the position out of the list, or destroys it (its
// going takes it out through its parent): 1 when there was one.
template <class T>
int RemoveAt(std::vector<T*>* entries, int position, int destroy) {
  if (position < 0) return 0;
  T* entry = (*entries)[static_cast<size_t>(position)];
  // Only the branch without destroy erases here. Doing it after DestroyNow as well would hit
  // whichever entry had moved up into the position. An entry that is merely erased lives on with
  // the same parent object.
  if (destroy)
    entry->DestroyNow();
  else
    entries->erase(entries->begin() + position);
  return 1;
}

// An entry going tells the object above it.
void TellParent(TYRNObject* entry) {
  // A parent that is null or of some other class fails both casts, and nobody is told.
  TYRNObject* parent = entry->GetParent();
  if (auto* category = dynamic_cast<MGZAvCategorie*>(parent)) category->Forget(entry);
  if (auto* manager = dynamic_cast<MGZModuleMgr*>(parent)) manager->Forget(entry);
}

}  // namespace

const char* MGZModuleKindName(int kind) { return kind >= 0 && kind < kKinds ? kKindNames[kind] : "Unknown Module"; }

// The special cases are tested first and category 1 takes whatever remains: kind 15 passes the
// first three tests and gets 1, while 20 gets kNoCategory. A new kind therefore lands in category
// 1 unless it is named above that line.
int MGZModuleKindCategory(int kind) {
  if (kind == 0 || kind == 3 || kind == 19) return 0;
  if (kind >= 7 && kind <= 9) return 3;
  if (kind >= 10 && kind <= 14) return 2;
  if (kind >= 0 && kind < kKinds) return 1;
  return kNoCategory;
}

const char* MGZCategoryName(int code) { return code >= 0 && code < 4 ? kCategoryNames[code] : "Unknown Category"; }

// Smoothing and simplification lie under vector cleaning. A parent of kNoCategory marks a top
// category, which is what the manager looks for.
int MGZCategoryParent(int code) { return code == 2 || code == 3 ? 1 : kNoCategory; }

// ---- modules ----

const char* MGZModule::ClassNameOfKind(int kind) { return kind >= 0 && kind < kKinds ? kKindClasses[kind] : nullptr; }

MGZAvModule::MGZAvModule(TYRNObject* parent, int moduleKind)
    : TYRNObject(parent, EntryName("Mod_%d_%s", moduleKind, parent).c_str()), kind(moduleKind) {
  mcRegisterTYRNClass("MGZAvModule", "TYRNObject", nullptr);
  DebugOver(2, "MGZAvModule::MGZAvModule called\n");
}

MGZAvModule::~MGZAvModule() = default;

void MGZAvModule::DestroyRespond() {
  DebugOver(2, "MGZAvModule::DestroyRespond called\n");
  // Runs before the base class's own handling, while the entry can still reach its parent.
  TellParent(this);
  TYRNObject::DestroyRespond();
}

// ---- categories ----

MGZAvCategorie::MGZAvCategorie(TYRNObject* parent, int categoryCode, int withSubCategories, int withModules)
    : TYRNObject(parent, EntryName("SubCat_%d_%s", categoryCode, parent).c_str()), code(categoryCode) {
  mcRegisterTYRNClass("MGZAvCategorie", "TYRNObject", nullptr);
  DebugOver(2, "MGZAvCategorie::MGZAvCategorie called\n");
  if (withSubCategories) {
    // Sub-categories are made with both flags set, so each builds its own part of the tree. The
    // recursion ends after one step, because categories 2 and 3 are nobody's parent.
    for (int sub = 0; sub < 4; ++sub)
      if (MGZCategoryParent(sub) == code) AddSubCategorie(sub);
    // Set here as well because a category without sub-categories, such as 0, never gets to the
    // test in AddSubCategorie.
    subComplete = 1;
  }
  if (withModules) {
    for (int kind = 0; kind < kKinds; ++kind)
      if (MGZModuleKindCategory(kind) == code) AddModule(kind);
    modulesComplete = 1;
  }
}

MGZAvCategorie::~MGZAvCategorie() { DebugOver(2, "MGZAvCategorie::~MGZAvCategorie called\n"); }

void MGZAvCategorie::DestroyRespond() {
  DebugOver(2, "MGZAvCategorie::DestroyRespond called\n");
  TellParent(this);
  TYRNObject::DestroyRespond();
}

// A code already present counts as success and makes no second entry, so repeated calls do no
// harm.
int MGZAvCategorie::AddSubCategorie(int subCode) {
  if (subCode == kNoCategory) return 0;
  if (FindSubCategorie(subCode) >= 0) return 1;
  subCategories.push_back(new MGZAvCategorie(this, subCode, 1, 1));
  if (static_cast<int>(subCategories.size()) >= ExpectedSubCategories(code)) subComplete = 1;
  return 1;
}

int MGZAvCategorie::AddModule(int kind) {
  if (kind >= kKinds || kind < 0) return 0;
  if (FindModule(kind) >= 0) return 1;
  modules.push_back(new MGZAvModule(this, kind));
  // Fullness is judged by count alone: category 3 is complete with its third entry. The check for
  // duplicates above is what makes the count meaningful.
  if (static_cast<int>(modules.size()) >= ExpectedModules(code)) modulesComplete = 1;
  return 1;
}

int MGZAvCategorie::FindSubCategorie(int subCode) const {
  return PositionOf(subCategories, subCode, &MGZAvCategorie::GetCode);
}

int MGZAvCategorie::FindModule(int kind) const { return PositionOf(modules, kind, &MGZAvModule::GetKind); }

int MGZAvCategorie::RemoveSubCategorie(int subCode, int destroy) {
  const int done = RemoveAt(&subCategories, FindSubCategorie(subCode), destroy);
  // Needed for the removal without destroy, where Forget is not called. With destroy, Forget has
  // already cleared both flags.
  if (done) subComplete = 0;
  return done;
}

int MGZAvCategorie::RemoveModule(int kind, int destroy) {
  const int done = RemoveAt(&modules, FindModule(kind), destroy);
  if (done) modulesComplete = 0;
  return done;
}

// The caller does not say which kind of entry is going, so both lists are searched and both flags
// fall. Destroying a module therefore marks the sub-categories as incomplete too.
void MGZAvCategorie::Forget(TYRNObject* entry) {
  Drop(&subCategories, entry);
  Drop(&modules, entry);
  subComplete = modulesComplete = 0;
}

// ---- the manager ----

MGZModuleMgr::MGZModuleMgr(TYRNObject* parent, const char* name, int withCategories) : TYRNObject(parent, name) {
  mcRegisterTYRNClass("MGZModuleMgr", "TYRNObject", nullptr);
  DebugOver(2, "MGZModuleMgr::MGZModuleMgr called\n");
  if (!withCategories) return;
  // Picks codes 0 and 1; categories 2 and 3 come into being inside category 1.
  for (int code = 0; code < 4; ++code)
    if (MGZCategoryParent(code) == kNoCategory) AddCategorie(code);
}

MGZModuleMgr::~MGZModuleMgr() {
  DebugOver(2, "MGZModuleMgr::~MGZModuleMgr called\n");
  // The modules and categories are children: they go with the manager.
  active.clear();
  categories.clear();
}

void MGZModuleMgr::DestroyRespond() {
  DebugOver(2, "MGZModuleMgr::~DestroyRespond called\n");
  TellParent(this);
  TYRNObject::DestroyRespond();
}

int MGZModuleMgr::AddCategorie(int code) {
  if (code == kNoCategory) return 0;
  if (MGZCategoryParent(code) != kNoCategory) {
    DebugOver(2, "Not yet implemented\n");
    return 0;
  }
  if (FindCategorie(code) >= 0) return 1;
  categories.push_back(new MGZAvCategorie(this, code, 1, 1));
  // Two top categories make the list complete, since that is how many codes have kNoCategory as
  // parent.
  if (static_cast<int>(categories.size()) >= ExpectedSubCategories(kNoCategory)) complete = 1;
  return 1;
}

int MGZModuleMgr::RemoveCategorie(int code, int destroy) {
  const int done = RemoveAt(&categories, FindCategorie(code), destroy);
  if (done) complete = 0;
  return done;
}

int MGZModuleMgr::FindCategorie(int code) const { return PositionOf(categories, code, &MGZAvCategorie::GetCode); }

void MGZModuleMgr::Forget(TYRNObject* entry) {
  // Has to look before Drop takes the entry out. Unlike in a category, the flag falls only when a
  // category goes; an active module leaves it alone.
  if (std::find(categories.begin(), categories.end(), entry) != categories.end()) complete = 0;
  Drop(&categories, entry);
  Drop(&active, entry);
}

// The manager becomes the parent of the new module. Nothing stops several modules of one kind from
// being active together, and a null from Create leaves the list unchanged.
MGZModule* MGZModuleMgr::CreateModule(int kind) {
  MGZModule* module = MGZModule::Create(this, kind);
  if (!module) return nullptr;
  active.push_back(module);
  return module;
}

// Looks the address up before using it, so a module that is not in the active list gives 0 and is
// not touched. It leaves the list before DestroyNow, so the list never points to a destroyed
// module.
int MGZModuleMgr::DestroyModule(MGZModule* module) {
  if (std::find(active.begin(), active.end(), module) == active.end()) return 0;
  Drop(&active, module);
  module->DestroyNow();
  return 1;
}
