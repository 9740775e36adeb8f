// The style tables and symbol files that a project save must write as well
// as its layers: each table or symbol set that exists only in memory is
// paired, in a duo, with the file the user chose for it; the visitors
// collect the pairs, give the tables left without a name a file beside the
// project, clear the tables' modified marks and save the symbol files.
#pragma once

#include "base/render/objects/tyrnobject.h"
#include "base/render/objects/tyrnvisitor.h"
#include "base/xom/containers.h"
#include "platform/export/zyqapi.h"

class RST;
class RSTAbstract;
class TYRNProject;

// One symbol file of a style table, as an entry of the save panel's list.
class ZYQ_API TYRNSymbolDataSet : public TYRNObject {
 public:
  TYRNSymbolDataSet(RSTAbstract* rst, int index);
  const char* GetClassName() const override { return "TYRNSymbolDataSet"; }
  RSTAbstract* GetRST() const { return rst; }
  int GetIndex() const { return index; }
  const char* GetFileName() const;
  void Clear();

 private:
  RSTAbstract* rst;
  int index;
};

// Visits every style table of every map child of the object, Test then
// Visit, until a Visit answers 0 (the iterator then holds that table).
ZYQ_API void WalkMapRSTs(TYRNVisitingIterator& iterator, TYRNVisitor& visitor, const TYRNObject& object);
// The same over one symbol set per symbol file of those tables. The sets
// are children of their tables, made at the first walk that meets them.
ZYQ_API void WalkMapSymbolSets(TYRNVisitingIterator& iterator, TYRNVisitor& visitor, const TYRNObject& object);

// A map's symbol files, one set for each file of each of its style tables
// in table order; the walk stops at the set a visit refused.
class ZYQ_API MapSymbolDataSetIterator : public TYRNVisitingIterator {
 public:
  void Visit(TYRNVisitor& visitor, const TYRNObject& object) override;
  void TestThenVisit(TYRNVisitor& visitor, const TYRNObject& object) override { Visit(visitor, object); }
};

// The same over every map child of the object, in child order.
class ZYQ_API ChildMapsSymbolDataSetIterator : public TYRNVisitingIterator {
 public:
  void Visit(TYRNVisitor& visitor, const TYRNObject& object) override;
  void TestThenVisit(TYRNVisitor& visitor, const TYRNObject& object) override { Visit(visitor, object); }
};

// Counts the symbol sets, those with new symbols, and those whose
// description changed and was not saved.
class ZYQ_API SymbolDataSetCounter : public TYRNVisitor {
 public:
  int Test(const TYRNObject& object) override;
  int Visit(const TYRNObject& object) override;
  int visited = 0;
  int withNewSymbols = 0;
  int withChangedDescription = 0;
};

// Asks, set by set, whether the new symbols of a set are to be saved, and
// keeps the sets the user said yes to; Cancel stops the walk.
class ZYQ_API NewSymbolsCollector : public TYRNVisitor {
 public:
  // single: only one set is expected, so no "to all" answers are offered.
  explicit NewSymbolsCollector(int single = 0) : single(single) {}
  int Test(const TYRNObject& object) override;
  int Visit(const TYRNObject& object) override;
  // The sets to save (not owned).
  XOMArray& GetCollected() { return collected; }
  int IsCancelled() const { return cancelled; }

 private:
  XOMArray collected;
  int single;
  int cancelled = 0;
  int yesToAll = 0;
  int noToAll = 0;
};

class ZYQ_API RSTDuo : public TYRNObject {
 public:
  RSTDuo(TYRNObject* list, RST* rst);
  ~RSTDuo() override;
  RSTDuo(const RSTDuo&) = delete;
  RSTDuo& operator=(const RSTDuo&) = delete;
  const char* GetClassName() const override { return "RSTDuo"; }
  RST* GetRST() const { return rst; }
  const char* GetFileName() const { return fileName; }
  void SetFileName(const char* name);
  // Nothing without a file name; 1 when the table was written there. A
  // file of that name is replaced only once the table is written.
  int Save();

 private:
  RST* rst;
  char* fileName = nullptr;
};

class ZYQ_API RSTDuoList : public TYRNObject {
 public:
  RSTDuoList();
  const char* GetClassName() const override { return "RSTDuoList"; }
  // One duo per table of the project's maps that has no file of its own
  // and does not belong to a surround.
  void Collect(TYRNProject* project);
  void SaveAll();
};

class ZYQ_API SYMDuo : public TYRNObject {
 public:
  SYMDuo(TYRNObject* list, TYRNSymbolDataSet* set);
  ~SYMDuo() override;
  SYMDuo(const SYMDuo&) = delete;
  SYMDuo& operator=(const SYMDuo&) = delete;
  const char* GetClassName() const override { return "SYMDuo"; }
  TYRNSymbolDataSet* GetSymbolDataSet() const { return set; }
  const char* GetFileName() const { return fileName; }
  void SetFileName(const char* name);
  // Nothing without a file name; 1 when the symbol file was written under
  // that name, which replaces a file there only once it is complete.
  int Save();

 private:
  TYRNSymbolDataSet* set;
  char* fileName = nullptr;
};

class ZYQ_API SYMDuoList : public TYRNObject {
 public:
  SYMDuoList();
  const char* GetClassName() const override { return "SYMDuoList"; }
  // One duo per symbol file that exists only in memory, surround tables
  // left out.
  void Collect(TYRNProject* project);
  void SaveAll();
};

class ZYQ_API RSTDuoCollector : public TYRNVisitor {
 public:
  explicit RSTDuoCollector(RSTDuoList* list) : list(list) {}
  ~RSTDuoCollector() override { list = nullptr; }
  int Test(const TYRNObject& object) override;
  int Visit(const TYRNObject& object) override;

 private:
  RSTDuoList* list;
};

class ZYQ_API SYMDuoCollector : public TYRNVisitor {
 public:
  explicit SYMDuoCollector(SYMDuoList* list) : list(list) {}
  ~SYMDuoCollector() override { list = nullptr; }
  int Test(const TYRNObject& object) override;
  int Visit(const TYRNObject& object) override;

 private:
  SYMDuoList* list;
};

// Saves every table that may be written: in place when it has a visible
// file, else under a new name made from the project file's.
class ZYQ_API RSTNewFileNamer : public TYRNVisitor {
 public:
  explicit RSTNewFileNamer(const char* projectFileName) : projectFileName(projectFileName) {}
  ~RSTNewFileNamer() override { projectFileName = nullptr; }
  int Test(const TYRNObject& object) override;
  int Visit(const TYRNObject& object) override;

 private:
  const char* projectFileName;
};

class ZYQ_API RSTUnmarker : public TYRNVisitor {
 public:
  int Test(const TYRNObject&) override { return 1; }
  int Visit(const TYRNObject& object) override;
};

// Saves the symbol files that are new or modified; a failed save stops
// the walk.
class ZYQ_API SYMSaver : public TYRNVisitor {
 public:
  int Test(const TYRNObject& object) override;
  int Visit(const TYRNObject& object) override;
};
