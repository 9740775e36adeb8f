// The style-table visitors (counting, finding a modified table, saving new ones the user agrees to) and the map and
// project iterators over the tables.
#include "cv/mapmodel/rstvisitors.h"

#include <string>

#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/nls.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/tyrnmap.h"

namespace {

// Stays null until a dialog is installed; NewRSTSaver::Visit then takes the answer as 0, which
// aborts the saver.
TYRNQuestionDialogFn gAsk = nullptr;

const RST* AsRST(const TYRNObject& object) { return object.IsA("RST") ? dynamic_cast<const RST*>(&object) : nullptr; }

}  // namespace

TYRNQuestionDialogFn TYRNSetQuestionDialog(TYRNQuestionDialogFn ask) {
  TYRNQuestionDialogFn before = gAsk;
  gAsk = ask;
  return before;
}

// Answers 0 for null and for an object that is not an RST. A table with a file id other than -1 is
// new only when the project's file manager says that file is hidden, so without a manager it
// counts as not new.
int RSTIsNew(const RSTAbstract* rst) {
  const RST* table = rst ? AsRST(*rst) : nullptr;
  if (!table) return 0;
  if (table->GetFileId() == -1) return 1;
  FMFileManager* manager = GetProjectFileManager();
  return manager && manager->IsHidden(table->GetFileId());
}

int RSTVisitor::Test(const TYRNObject& object) { return AsRST(object) != nullptr; }
int RSTVisitor::Visit(const TYRNObject&) { return 1; }

// Each table lands in one class at most, and new wins over modified. Of three tables, one without
// a file but edited, one edited on file and one untouched, this gives total 3, fresh 1, modified
// 1.
int RSTCounter::Visit(const TYRNObject& object) {
  const RST* rst = AsRST(object);
  if (!rst) return 1;
  ++total;
  if (RSTIsNew(rst))
    ++fresh;
  else if (rst->IsModified())
    ++modified;
  return 1;
}

// A result of 0 ends the walk, and MapRSTIterator records the table as its abort object. The
// caller learns from there whether a modified table was found and which one.
int ModifiedRSTFinder::Visit(const TYRNObject& object) {
  const RST* rst = AsRST(object);
  return rst && rst->IsModified() ? 0 : 1;
}

int NewRSTSaver::Test(const TYRNObject& object) {
  const RST* rst = AsRST(object);
  return rst && RSTIsNew(rst);
}

// The checks of Test are repeated because an iterator's plain Visit calls this without Test.
int NewRSTSaver::Visit(const TYRNObject& object) {
  const RST* rst = AsRST(object);
  if (!rst || !RSTIsNew(rst)) return 1;
  auto* keep = const_cast<RST*>(rst);
  if (yesToAll) {
    rsts.Add(keep);
    return 1;
  }
  if (noToAll) return 1;
  const char* title = singleQuestion ? NLSLookup("@NewRSTDetected:New Representation Detected")
                                     : NLSLookup("@NewRSTsDetected:New Representations Detected");
  const char* name = rst->GetName();
  const HeapText message(HSPrintf(NLSLookup("@RSTNotSavedMessage:Do you want to save the new representation \n\"%s\"?"),
                                  NLSLookup(name ? name : "")));
  const char* buttons =
      singleQuestion ? "@@Yes|@@No|@@Cancel" : "@@Yes|@YesToAll:Yes To All|@@No|@NoToAll:No To All|@@Cancel";
  const int answer = gAsk ? gAsk("NewRSTsDetectedD", title, message.get(), buttons) : 0;
  bool take = false;
  // The button numbers depend on the set shown: 2 means No among three buttons but Yes To All
  // among five, so the two cases are decoded apart.
  if (singleQuestion) {
    take = answer == 1;
    if (answer != 1 && answer != 2) aborted = 1;
  } else {
    switch (answer) {
      case 1:
        take = true;
        break;
      case 2:
        take = true;
        yesToAll = 1;
        break;
      case 3:
        break;
      case 4:
        noToAll = 1;
        break;
      default:
        aborted = 1;
    }
  }
  // Tables accepted before a cancel remain in rsts, so a caller has to look at Aborted() before it
  // uses the list.
  if (aborted) return 0;
  if (take) rsts.Add(keep);
  return 1;
}

void MapRSTIterator::Walk(TYRNVisitor& visitor, const TYRNObject& object, int test) {
  lastCount = 0;
  if (!object.IsA("TYRNMap")) return;
  const auto* map = dynamic_cast<const TYRNMap*>(&object);
  if (!map) return;
  lastCount = map->GetRSTCount();
  for (int i = 0; i < map->GetRSTCount() && !Aborted(); ++i) {
    RSTAbstract* rst = map->GetRST(i);
    // With test set, null entries and tables the visitor refuses are passed over; without it only
    // null entries are.
    if (test && (!rst || !visitor.Test(*rst))) continue;
    if (rst && !visitor.Visit(*rst)) SetAbortObject(rst);
  }
}

void MapRSTIterator::Visit(TYRNVisitor& visitor, const TYRNObject& object) { Walk(visitor, object, 0); }
void MapRSTIterator::TestThenVisit(TYRNVisitor& visitor, const TYRNObject& object) { Walk(visitor, object, 1); }

// One map iterator serves all maps, so an abort in one map also stops the maps after it. The
// visitor's Test is applied although this is the plain Visit.
void ProjectMapRSTIterator::Visit(TYRNVisitor& visitor, const TYRNObject& object) {
  MapRSTIterator maps;
  for (int i = 0; i < object.GetChildCount() && !maps.Aborted(); ++i) {
    TYRNObject* child = object.GetChild(i);
    if (child && child->IsA("TYRNMap")) maps.TestThenVisit(visitor, *child);
  }
  // Hands the table that stopped the inner walk to this iterator, since the caller sees only this
  // one.
  SetAbortObject(maps.ObjectAbortedOn());
}
