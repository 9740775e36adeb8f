// Visitors over the style tables (RSTs) that the maps of a project hold:
// count them, find a modified one, and gather the new ones the user agrees
// to save. The iterators walk a map's RST table, or every map of a
// project, in table order.
#pragma once

#include "base/render/objects/tyrnvisitor.h"
#include "base/xom/containers.h"
#include "platform/export/zyqapi.h"

class RSTAbstract;

// A table is new when it has no file yet or lives in an internal file.
ZYQ_API int RSTIsNew(const RSTAbstract* rst);

// The toolkit's custom dialog, as the RST saver asks through it: the
// dialog's name, its title, the message and the "|"-separated button
// labels; the answer is the number of the pressed button from 1, 0 when
// none was pressed. Without one installed every question is cancelled, so
// nothing is saved that the user was not asked about.
using TYRNQuestionDialogFn = int (*)(const char* name, const char* title, const char* message, const char* buttons);
// Answers the function installed before.
ZYQ_API TYRNQuestionDialogFn TYRNSetQuestionDialog(TYRNQuestionDialogFn ask);

class ZYQ_API RSTVisitor : public TYRNVisitor {
 public:
  int Test(const TYRNObject& object) override;
  int Visit(const TYRNObject& object) override;
};

class ZYQ_API RSTCounter : public RSTVisitor {
 public:
  int Visit(const TYRNObject& object) override;
  int total = 0;
  int fresh = 0;
  int modified = 0;
};

class ZYQ_API ModifiedRSTFinder : public RSTVisitor {
 public:
  int Visit(const TYRNObject& object) override;
};

class ZYQ_API NewRSTSaver : public TYRNVisitor {
 public:
  // singleQuestion: only one table is expected, so the dialog offers no
  // "to all" answers.
  explicit NewRSTSaver(int singleQuestion = 0) : singleQuestion(singleQuestion) {}
  int Test(const TYRNObject& object) override;
  int Visit(const TYRNObject& object) override;
  // The tables to save (not owned).
  XOMArray& GetRSTs() { return rsts; }
  int Aborted() const { return aborted; }

 private:
  XOMArray rsts;
  int singleQuestion;
  int yesToAll = 0;
  int noToAll = 0;
  int aborted = 0;
};

class ZYQ_API MapRSTIterator : public TYRNVisitingIterator {
 public:
  void Visit(TYRNVisitor& visitor, const TYRNObject& object) override;
  void TestThenVisit(TYRNVisitor& visitor, const TYRNObject& object) override;
  // The size of the last map's RST table; 0 when the object was no map.
  int LastCount() const { return lastCount; }

 private:
  void Walk(TYRNVisitor& visitor, const TYRNObject& object, int test);
  int lastCount = 0;
};

class ZYQ_API ProjectMapRSTIterator : public TYRNVisitingIterator {
 public:
  void Visit(TYRNVisitor& visitor, const TYRNObject& object) override;
};
