// The visiting iterator's two walks over an object's direct children, with and without the visitor's test.

#include "base/render/objects/tyrnvisitor.h"

#include "base/render/objects/tyrnobject.h"

template <class Filter>
void TYRNVisitingIterator::Walk(TYRNVisitor& visitor, const TYRNObject& object, Filter passes) {
  for (int i = 0; i < object.GetChildCount(); ++i) {
    if (Aborted()) return;
    TYRNObject* child = object.GetChild(i);
    if (!passes(*child)) continue;
    if (!visitor.Visit(*child)) abortObject = child;
  }
}

void TYRNVisitingIterator::Visit(TYRNVisitor& visitor, const TYRNObject& object) {
  Walk(visitor, object, [](const TYRNObject&) { return true; });
}

void TYRNVisitingIterator::TestThenVisit(TYRNVisitor& visitor, const TYRNObject& object) {
  Walk(visitor, object, [&visitor](const TYRNObject& child) { return visitor.Test(child) != 0; });
}
