// Visitors: an operation applied to the children of an object.
//
// TYRNVisitor says which objects interest it (Test) and acts on one
// (Visit, 0 to stop). TYRNVisitingIterator runs a visitor over the direct
// children of an object and remembers the child on which it was told to
// stop; an iterator that descends further overrides the two traversals and
// sees the stop through Aborted() after each nested run.
#pragma once

#include "platform/export/zyqapi.h"

class TYRNObject;

class ZYQ_API TYRNVisitor {
 public:
  virtual ~TYRNVisitor() = default;
  virtual int Test(const TYRNObject& object) = 0;
  virtual int Visit(const TYRNObject& object) = 0;
};

class ZYQ_API TYRNVisitingIterator {
 public:
  virtual ~TYRNVisitingIterator() = default;
  // Both visit nothing while the iterator is aborted.
  virtual void Visit(TYRNVisitor& visitor, const TYRNObject& object);
  // Visits only the children that pass the visitor's Test.
  virtual void TestThenVisit(TYRNVisitor& visitor, const TYRNObject& object);

  // Null clears the abort.
  void SetAbortObject(TYRNObject* object) { abortObject = object; }
  int Aborted() const { return abortObject != nullptr; }
  TYRNObject* ObjectAbortedOn() const { return abortObject; }

 private:
  template <class Filter>
  void Walk(TYRNVisitor& visitor, const TYRNObject& object, Filter passes);

  TYRNObject* abortObject = nullptr;
};
