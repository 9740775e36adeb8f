// Tie-down point sets: control points pairing positions on a plane such
// as a digitizing tablet with map positions, the polynomial fitted to
// them after every edit, each point's residual and the set's errors.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/proj/gcpmodel.h"
#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class PTNSubTree;

// Registers the class for stored sets to be restored.
ZYQ_API void TYRNRegisterTieDown();

class ZYQ_API TYRNTieDown : public TYRNObject {
 public:
  TYRNTieDown(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "TYRNTieDown"; }
  // The registry's create function: null (and nothing made) when the
  // subtree does not restore a set.
  static TYRNObject* Create(TYRNObject* parent, const char* name, PTNSubTree* tree);

  void AddPoint(double inX, double inY, double outX, double outY);
  // Before the index; at the count it appends; past it does nothing.
  void InsertPoint(int index, double inX, double inY, double outX, double outY);
  void RemovePoint(int index);
  void ClearPoints();
  // Takes the unit texts and refits; nothing when either is null.
  void Fit(const char* inputUnits, const char* outputUnits);
  // 0, the vertex as it was, unless the set is valid and fitted.
  int Transform(double* x, double* y) const;
  void CopyFrom(const TYRNTieDown* other);
  // More than three points.
  int IsValid() const;
  int GetPointCount() const { return static_cast<int>(inX.size()); }

  double GetMinOutputX() const;
  double GetMinOutputY() const;
  double GetMaxOutputX() const;
  double GetMaxOutputY() const;
  // The negative largest double for an index out of range.
  double GetInputX(int index) const { return At(inX, index); }
  double GetInputY(int index) const { return At(inY, index); }
  double GetOutputX(int index) const { return At(outX, index); }
  double GetOutputY(int index) const { return At(outY, index); }
  double GetResidualX(int index) const { return At(residualX, index); }
  double GetResidualY(int index) const { return At(residualY, index); }
  // Null when not set.
  const char* GetInputUnits() const { return inUnits ? inUnits->c_str() : nullptr; }
  const char* GetOutputUnits() const { return outUnits ? outUnits->c_str() : nullptr; }

  double GetTotalError() const { return totalError; }
  // 0 without points.
  double GetMeanError() const { return meanError; }
  double GetWorstError() const { return worstError; }
  // The first point of the largest error; -1 when no error exceeds 0.
  int GetWorstPoint() const { return worstPoint; }

  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;

 private:
  static double At(const std::vector<double>& values, int index);
  void Refit() { Fit(GetInputUnits(), GetOutputUnits()); }

  std::vector<double> inX, inY, outX, outY;
  std::optional<std::string> inUnits, outUnits;
  GCPPolyModel transform{};
  std::vector<double> residualX, residualY;
  double totalError = 0.0;
  double meanError = 0.0;
  double worstError = 0.0;
  int worstPoint = -1;
};
