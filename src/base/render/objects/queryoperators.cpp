// The selection operators' evaluation: dispatch on the kind of layer, the unary "not" and attribute query operators,
// and the binary "and", "or" and "exclusive or".

#include "base/render/objects/queryoperators.h"

#include <cstdlib>
#include <new>

#include "base/gdb/vector/gdbquery.h"
#include "base/low/heap.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnvectorlayer.h"

namespace {

// Evaluates a tree of selection operators against a layer, each node building its GDBShapeIdList
// from its operands' lists. Evaluate runs an operand or stands in for a missing one, and a node
// deletes the operand lists it does not hand on as its own answer. An attribute query goes through
// GetResultBroker to the overload for the kind of layer, while the logical operators combine lists
// whatever the kind. A null list means that no list could be made and ends the evaluation; an
// empty list is a real answer.
GDBShapeIdList* NewEmpty() { return new (std::nothrow) GDBShapeIdList(nullptr, 0, 0); }

// An operand's answer; a missing operand passes the candidates on.
GDBShapeIdList* Evaluate(GDBOperatorIF* op, TYRNLayer* layer, const GDBShapeIdList* candidates) {
  if (op) return op->GetResult(layer, candidates);
  return candidates ? candidates->Clone(0) : new (std::nothrow) GDBShapeIdList();
}

}  // namespace

// ---- the kinds of layer ----

GDBShapeIdList* GDBOperatorAbstract::GetResult(TYRNRasterLayer*, const GDBShapeIdList*) { return NewEmpty(); }

GDBShapeIdList* GDBOperatorAbstract::GetResult(TYRNVectorLayer*, const GDBShapeIdList*) { return NewEmpty(); }

GDBShapeIdList* GDBOperatorAbstract::GetResultBroker(TYRNLayer* layer, const GDBShapeIdList* candidates) {
  // The static_cast rests on the IsA test before it, and the type it yields picks the virtual
  // overload that a subclass may override.
  if (layer && layer->IsA("TYRNVectorLayer")) return GetResult(static_cast<TYRNVectorLayer*>(layer), candidates);
  if (layer && layer->IsA("TYRNRasterLayer")) return GetResult(static_cast<TYRNRasterLayer*>(layer), candidates);
  return NewEmpty();
}

// ---- unary operators ----

GDBUnaryOp::GDBUnaryOp(GDBOperatorIF* operand) : operand(operand) {}

GDBUnaryOp::~GDBUnaryOp() { delete operand; }

GDBShapeIdList* GDBUnaryOp::GetResult(TYRNLayer* layer, const GDBShapeIdList* candidates) {
  return Evaluate(operand, layer, candidates);
}

GDBLogicalOpNot::GDBLogicalOpNot(GDBOperatorIF* operand) : GDBUnaryOp(operand) {}

GDBShapeIdList* GDBLogicalOpNot::GetResult(TYRNLayer* layer, const GDBShapeIdList* candidates) {
  GDBShapeIdList* shapes = GDBUnaryOp::GetResult(layer, candidates);
  if (!shapes) return nullptr;
  // The complement keeps the same ids with the inverse flag set, so UpdateList has to write it
  // out: in a vector layer of shapes 1 to 5, an operand's {2, 5} becomes inverse {2, 5} and then
  // {1, 3, 4}.
  GDBShapeIdList* complement = shapes->Not();
  delete shapes;
  if (complement && complement->IsInverse()) complement->UpdateList(layer);
  return complement;
}

GDBQueryOp::GDBQueryOp(const char* expression, GDBOperatorIF* operand)
    : GDBUnaryOp(operand), expression(_HString(expression)) {}

GDBQueryOp::~GDBQueryOp() { std::free(expression); }

GDBShapeIdList* GDBQueryOp::GetResult(TYRNLayer* layer, const GDBShapeIdList* candidates) {
  GDBShapeIdList* shapes = GDBUnaryOp::GetResult(layer, candidates);
  if (!shapes) return nullptr;
  // The query searches the operand's list, not the caller's; that list must last until the broker
  // returns.
  GDBShapeIdList* result = GetResultBroker(layer, shapes);
  delete shapes;
  return result;
}

GDBShapeIdList* GDBQueryOp::GetResult(TYRNVectorLayer* layer, const GDBShapeIdList* candidates) {
  if (!candidates || candidates->IsEmpty()) return NewEmpty();
  // An all list without stored ids asks for every shape of the layer.
  const bool every = candidates->IsAll() && !candidates->GetShapeIds();
  int count = 0;
  int* ids = GDBQuery(layer->GetGDBLayer(), &count, every ? nullptr : candidates->GetShapeIds(),
                      every ? 0 : candidates->GetCount(), expression);
  if (!ids) count = 0;
  GDBShapeIdList* result = new (std::nothrow) GDBShapeIdList(ids, count, 0);
  // The list frees the ids once it exists, so they are freed here only when it could not be made.
  if (!result) std::free(ids);
  return result;
}

// ---- binary operators ----

GDBBinaryOp::GDBBinaryOp(GDBOperatorIF* first, GDBOperatorIF* second) : first(first), second(second) {}

GDBBinaryOp::~GDBBinaryOp() {
  delete first;
  delete second;
}

GDBLogicalOpAnd::GDBLogicalOpAnd(GDBOperatorIF* first, GDBOperatorIF* second) : GDBBinaryOp(first, second) {}

GDBShapeIdList* GDBLogicalOpAnd::GetResult(TYRNLayer* layer, const GDBShapeIdList* candidates) {
  GDBShapeIdList* narrowed = Evaluate(second, layer, candidates);
  // This list goes to the caller as the answer, so it is not deleted.
  if (!narrowed || narrowed->IsEmpty()) return narrowed;
  GDBShapeIdList* result = Evaluate(first, layer, narrowed);
  delete narrowed;
  return result;
}

GDBLogicalOpOr::GDBLogicalOpOr(GDBOperatorIF* first, GDBOperatorIF* second) : GDBBinaryOp(first, second) {}

GDBShapeIdList* GDBLogicalOpOr::GetResult(TYRNLayer* layer, const GDBShapeIdList* candidates) {
  GDBShapeIdList* b = Evaluate(second, layer, candidates);
  // An all list already holds whatever first could add, so first is not asked and b goes to the
  // caller undeleted.
  if (!b || b->IsAll()) return b;
  // Both operands get the same candidates, unlike in GDBLogicalOpAnd. Or builds a separate list,
  // so a and b are both deleted afterwards.
  GDBShapeIdList* a = Evaluate(first, layer, candidates);
  GDBShapeIdList* result = a ? a->Or(b) : nullptr;
  delete a;
  delete b;
  return result;
}

GDBLogicalOpXOr::GDBLogicalOpXOr(GDBOperatorIF* first, GDBOperatorIF* second) : GDBBinaryOp(first, second) {}

GDBShapeIdList* GDBLogicalOpXOr::GetResult(TYRNLayer* layer, const GDBShapeIdList* candidates) {
  GDBShapeIdList* b = Evaluate(second, layer, candidates);
  GDBShapeIdList* a = b ? Evaluate(first, layer, candidates) : nullptr;
  GDBShapeIdList* result = nullptr;
  if (a) {
    // An all list stands for the layer's ids only once it stores them;
    // without them the difference would be taken against nothing.
    a->UpdateList(layer);
    b->UpdateList(layer);
    // With its ids stored, an all list of shapes 1, 2 and 3 against {2} gives {1, 3}.
    result = a->XOr(b);
  }
  delete a;
  delete b;
  return result;
}
