// The catalogue of the vector clean-up modules: categories (generalization,
// vector cleaning and under it simplification and smoothing) holding the
// kinds of module, with the module manager at the root; and the module
// objects the manager makes for the kinds that have one.
#pragma once

#include <vector>

#include "base/render/objects/tyrnobject.h"
#include "model/mgzmodules.h"
#include "platform/export/zyqapi.h"

// The display name of a module kind ("Douglas Peuker"), "Unknown Module"
// for another.
ZYQ_API const char* MGZModuleKindName(int kind);
// The category of a kind (0 to 3), 4 for none.
ZYQ_API int MGZModuleKindCategory(int kind);
// The name of a category code, "Unknown Category" for another.
ZYQ_API const char* MGZCategoryName(int code);
// The parent category of a code: 4 for the top level.
ZYQ_API int MGZCategoryParent(int code);

// An entry of the catalogue for one kind.
class ZYQ_API MGZAvModule : public TYRNObject {
 public:
  MGZAvModule(TYRNObject* parent, int kind);
  ~MGZAvModule() override;
  const char* GetClassName() const override { return "MGZAvModule"; }
  // Tells its category it is going.
  void DestroyRespond() override;
  int GetKind() const { return kind; }
  const char* GetDisplayName() const { return MGZModuleKindName(kind); }

 private:
  int kind;
};

class ZYQ_API MGZAvCategorie : public TYRNObject {
 public:
  MGZAvCategorie(TYRNObject* parent, int code, int withSubCategories, int withModules);
  ~MGZAvCategorie() override;
  const char* GetClassName() const override { return "MGZAvCategorie"; }
  // Tells its parent category or manager it is going.
  void DestroyRespond() override;
  int GetCode() const { return code; }
  const char* GetDisplayName() const { return MGZCategoryName(code); }

  // 0 refused, 1 there already or added.
  int AddSubCategorie(int subCode);
  int AddModule(int kind);
  int FindSubCategorie(int subCode) const;
  int FindModule(int kind) const;
  // Destroy 1 destroys the entry, 0 only takes it out; 1 when found.
  int RemoveSubCategorie(int subCode, int destroy);
  int RemoveModule(int kind, int destroy);
  int HasAllSubCategories() const { return subComplete; }
  int HasAllModules() const { return modulesComplete; }
  const std::vector<MGZAvCategorie*>& GetSubCategories() const { return subCategories; }
  const std::vector<MGZAvModule*>& GetModules() const { return modules; }
  // An entry that goes tells its category.
  void Forget(TYRNObject* entry);

 private:
  int code;
  int subComplete = 0;
  int modulesComplete = 0;
  std::vector<MGZAvCategorie*> subCategories;
  std::vector<MGZAvModule*> modules;
};

class ZYQ_API MGZModuleMgr : public TYRNObject {
 public:
  MGZModuleMgr(TYRNObject* parent, const char* name, int withCategories);
  ~MGZModuleMgr() override;
  const char* GetClassName() const override { return "MGZModuleMgr"; }
  void DestroyRespond() override;

  // Only top-level codes are taken.
  int AddCategorie(int code);
  int FindCategorie(int code) const;
  int RemoveCategorie(int code, int destroy);
  int HasAllCategories() const { return complete; }
  const std::vector<MGZAvCategorie*>& GetCategories() const { return categories; }
  void Forget(TYRNObject* entry);

  // A new module of the kind, kept in the active list; null for a kind
  // without a module.
  MGZModule* CreateModule(int kind);
  // 1 when the module was in the active list: it is taken out and
  // destroyed.
  int DestroyModule(MGZModule* module);
  const std::vector<MGZModule*>& GetActiveModules() const { return active; }

 private:
  std::vector<MGZModule*> active;
  std::vector<MGZAvCategorie*> categories;
  int complete = 0;
};
