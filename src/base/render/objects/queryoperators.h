// Selection operators: small trees whose root answers which shapes of a
// layer satisfy it, as a new GDBShapeIdList the caller deletes.
//
// Every operator is asked with a layer object (a vector layer, or a
// raster layer whose pixel values are joined to the shapes of a vector
// layer) and the candidate shapes it may answer from (null for the unary
// operators: every shape). A unary operator first narrows the candidates
// through its operand; "and" is a pipeline (the second operand narrows
// what the first examines, and the first is not asked when the second
// finds nothing), "not" complements against the whole layer. Operators
// own their operands, so a tree goes with its root.
#pragma once

#include "base/render/objects/shapeidlist.h"
#include "platform/export/zyqapi.h"

class TYRNLayer;
class TYRNRasterLayer;
class TYRNVectorLayer;

class ZYQ_API GDBOperatorIF {
 public:
  GDBOperatorIF() = default;
  GDBOperatorIF(const GDBOperatorIF&) = delete;
  GDBOperatorIF& operator=(const GDBOperatorIF&) = delete;
  virtual ~GDBOperatorIF() = default;
  // A new list of the candidates that satisfy the operator; null when no
  // list could be made.
  virtual GDBShapeIdList* GetResult(TYRNLayer* layer, const GDBShapeIdList* candidates) = 0;
};

class ZYQ_API GDBOperatorAbstract : public GDBOperatorIF {
 public:
  GDBShapeIdList* GetResult(TYRNLayer* layer, const GDBShapeIdList* candidates) override = 0;

 protected:
  GDBOperatorAbstract() = default;
  // What the operator answers on each kind of layer; an empty list unless
  // a subclass knows better.
  virtual GDBShapeIdList* GetResult(TYRNRasterLayer* layer, const GDBShapeIdList* candidates);
  virtual GDBShapeIdList* GetResult(TYRNVectorLayer* layer, const GDBShapeIdList* candidates);
  // The answer for the kind of layer; an empty list for a null layer or
  // one of another kind.
  GDBShapeIdList* GetResultBroker(TYRNLayer* layer, const GDBShapeIdList* candidates);
};

class ZYQ_API GDBUnaryOp : public GDBOperatorAbstract {
 public:
  explicit GDBUnaryOp(GDBOperatorIF* operand = nullptr);
  ~GDBUnaryOp() override;
  // The operand's answer; without one, a copy of the candidates, or all.
  GDBShapeIdList* GetResult(TYRNLayer* layer, const GDBShapeIdList* candidates) override;

 protected:
  using GDBOperatorAbstract::GetResult;
  GDBOperatorIF* operand;
};

class ZYQ_API GDBLogicalOpNot : public GDBUnaryOp {
 public:
  explicit GDBLogicalOpNot(GDBOperatorIF* operand = nullptr);
  GDBShapeIdList* GetResult(TYRNLayer* layer, const GDBShapeIdList* candidates) override;
};

// The shapes whose attribute record satisfies an expression (GDBQuery).
class ZYQ_API GDBQueryOp : public GDBUnaryOp {
 public:
  GDBQueryOp(const char* expression, GDBOperatorIF* operand = nullptr);
  ~GDBQueryOp() override;
  GDBShapeIdList* GetResult(TYRNLayer* layer, const GDBShapeIdList* candidates) override;

 protected:
  GDBShapeIdList* GetResult(TYRNVectorLayer* layer, const GDBShapeIdList* candidates) override;
  using GDBUnaryOp::GetResult;

 private:
  char* expression;
};

class ZYQ_API GDBBinaryOp : public GDBOperatorIF {
 public:
  ~GDBBinaryOp() override;

 protected:
  GDBBinaryOp(GDBOperatorIF* first, GDBOperatorIF* second);
  GDBOperatorIF* first;
  GDBOperatorIF* second;
};

class ZYQ_API GDBLogicalOpAnd : public GDBBinaryOp {
 public:
  GDBLogicalOpAnd(GDBOperatorIF* first, GDBOperatorIF* second);
  GDBShapeIdList* GetResult(TYRNLayer* layer, const GDBShapeIdList* candidates) override;
};

class ZYQ_API GDBLogicalOpOr : public GDBBinaryOp {
 public:
  GDBLogicalOpOr(GDBOperatorIF* first, GDBOperatorIF* second);
  GDBShapeIdList* GetResult(TYRNLayer* layer, const GDBShapeIdList* candidates) override;
};

class ZYQ_API GDBLogicalOpXOr : public GDBBinaryOp {
 public:
  GDBLogicalOpXOr(GDBOperatorIF* first, GDBOperatorIF* second);
  GDBShapeIdList* GetResult(TYRNLayer* layer, const GDBShapeIdList* candidates) override;
};
