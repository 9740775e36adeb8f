// Tie-down point sets: the points, the least-squares fit redone after
// every edit, the transform and the stored form.
#include "cv/mapmodel/tiedown.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <string>

#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"

namespace {

// Asked for the highest order; the fit lowers it to what the points carry.
constexpr int kRequestedOrder = 5;

// Serialize and Deserialize both pair these patterns with the arrays by position, so the order
// must stay in X, in Y, out X, out Y in all three places. Changing a pattern makes stored sets
// unreadable.
const char* const kArrayKeys[] = {"TieDownInX%d", "TieDownInY%d", "TieDownOutX%d", "TieDownOutY%d"};

// The longest pattern gives 11 letters plus the index, so even a ten-digit index fits the 32
// bytes. Pattern 0 with index 2 gives "TieDownInX2".
std::string PointKey(const char* pattern, int index) {
  char key[32];
  std::snprintf(key, sizeof key, pattern, index);
  return key;
}

}  // namespace

void TYRNRegisterTieDown() {
  GetTYRNRegistry()->RegisterClass(nullptr, "TYRNTieDown", "TYRNObject", TYRNTieDown::Create);
}

TYRNTieDown::TYRNTieDown(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  mcRegisterTYRNClass("TYRNTieDown", "TYRNObject", Create);
}

// Deserialize fails only on a null tree, so a subtree without any point keys still yields a set,
// an empty one.
TYRNObject* TYRNTieDown::Create(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  auto* set = new TYRNTieDown(parent, name);
  if (set->Deserialize(tree)) return set;
  set->DestroyNow();
  return nullptr;
}

// The bound is the size of the array asked, since a restored set can have arrays of different
// lengths.
double TYRNTieDown::At(const std::vector<double>& values, int index) {
  return index >= 0 && index < static_cast<int>(values.size()) ? values[static_cast<size_t>(index)] : -DBL_MAX;
}

void TYRNTieDown::AddPoint(double x, double y, double mapX, double mapY) {
  inX.push_back(x);
  inY.push_back(y);
  outX.push_back(mapX);
  outY.push_back(mapY);
  Refit();
}

// Appending is handled before the range check, so with 3 points index 3 adds at the end, while 4
// or -1 changes nothing.
void TYRNTieDown::InsertPoint(int index, double x, double y, double mapX, double mapY) {
  const int count = GetPointCount();
  if (index == count) return AddPoint(x, y, mapX, mapY);
  if (index < 0 || index > count) return;
  inX.insert(inX.begin() + index, x);
  inY.insert(inY.begin() + index, y);
  outX.insert(outX.begin() + index, mapX);
  outY.insert(outY.begin() + index, mapY);
  Refit();
}

void TYRNTieDown::RemovePoint(int index) {
  if (index < 0 || index >= GetPointCount()) return;
  // Arrays restored from a stored set may differ in length, so each is checked before its element
  // goes.
  for (std::vector<double>* values : {&inX, &inY, &outX, &outY})
    if (index < static_cast<int>(values->size())) values->erase(values->begin() + index);
  Refit();
}

// The unit texts stay, so points added later are fitted at once. If units are set, the refit
// leaves no residuals, a mean error of 0 and worst point -1.
void TYRNTieDown::ClearPoints() {
  inX.clear();
  inY.clear();
  outX.clear();
  outY.clear();
  Refit();
}

// Until both unit texts are known this returns early, so edits only store points; the first call
// with units fits everything gathered so far. Refit comes back here with the stored texts after
// each edit.
void TYRNTieDown::Fit(const char* inputUnits, const char* outputUnits) {
  if (!inputUnits || !outputUnits) return;
  // Copied before the old texts go: the set passes its own.
  std::string in = inputUnits, out = outputUnits;
  inUnits = std::move(in);
  outUnits = std::move(out);
  const int n = GetPointCount();
  // Sized by the input X count, not by the points fitted, so that every index GetPointCount allows
  // has a residual. Points beyond the common length keep 0.
  residualX.assign(static_cast<size_t>(n), 0.0);
  residualY.assign(static_cast<size_t>(n), 0.0);
  // The regression may rewrite longitudes in the arrays it is given: the
  // stored points stay as the user entered them. A stored set with short
  // arrays is fitted over the points all four carry.
  const size_t common = std::min({inX.size(), inY.size(), outX.size(), outY.size()});
  std::vector<double> sx(inX.begin(), inX.begin() + common), sy(inY.begin(), inY.begin() + common),
      dx(outX.begin(), outX.begin() + common), dy(outY.begin(), outY.begin() + common);
  int order = kRequestedOrder;
  double errorX = 0.0, errorY = 0.0;
  GCPRegression2WithErrors(&transform, inUnits->c_str(), sx.data(), sy.data(), outUnits->c_str(), dx.data(), dy.data(),
                           static_cast<int>(common), &order, 0, &errorX, &errorY, residualX.data(), residualY.data());
  totalError = errorX + errorY;
  worstError = 0.0;
  // Starts at -1 with a worst error of 0, so a perfect fit names no point. The strict comparison
  // below keeps the first of equals: errors 0.2, 0.5, 0.5 give point 1.
  worstPoint = -1;
  for (int i = 0; i < n; ++i) {
    const double error = residualX[static_cast<size_t>(i)] + residualY[static_cast<size_t>(i)];
    totalError += error;
    if (error > worstError) {
      worstError = error;
      worstPoint = i;
    }
  }
  meanError = n > 0 ? totalError / n : 0.0;
}

int TYRNTieDown::IsValid() const { return GetPointCount() > 3 ? 1 : 0; }

// Needs at least four points and a fit that produced terms for both axes; otherwise the vertex is
// left alone.
int TYRNTieDown::Transform(double* x, double* y) const {
  // A set never fitted (no unit texts yet) has no polynomial to apply.
  if (!IsValid() || !x || !y || transform.nterms_x < 1 || transform.nterms_y < 1) return 0;
  // The coordinates go in by value, so the same variables can receive the result.
  GCPTransform(&transform, *x, *y, x, y);
  return 1;
}

// Copies points and units, then fits again here instead of taking over the other set's polynomial
// and errors.
void TYRNTieDown::CopyFrom(const TYRNTieDown* other) {
  if (!other || other == this) return;
  inX = other->inX;
  inY = other->inY;
  outX = other->outX;
  outY = other->outY;
  inUnits = other->inUnits;
  outUnits = other->outUnits;
  Refit();
}

// An empty set answers the largest double, and the maximum functions its negative, so combining
// the extents of several sets is not disturbed by an empty one.
double TYRNTieDown::GetMinOutputX() const {
  return outX.empty() ? DBL_MAX : *std::min_element(outX.begin(), outX.end());
}
double TYRNTieDown::GetMinOutputY() const {
  return outY.empty() ? DBL_MAX : *std::min_element(outY.begin(), outY.end());
}
double TYRNTieDown::GetMaxOutputX() const {
  return outX.empty() ? -DBL_MAX : *std::max_element(outX.begin(), outX.end());
}
double TYRNTieDown::GetMaxOutputY() const {
  return outY.empty() ? -DBL_MAX : *std::max_element(outY.begin(), outY.end());
}

// Writes one child per number, array by array: two points give TieDownInX0, TieDownInX1, then
// TieDownInY0 and so on. The polynomial and errors are not stored, as Deserialize fits anew.
int TYRNTieDown::Serialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  const std::vector<double>* arrays[] = {&inX, &inY, &outX, &outY};
  for (int a = 0; a < 4; ++a)
    for (size_t i = 0; i < arrays[a]->size(); ++i)
      tree->AddChild(new PTNDouble(PointKey(kArrayKeys[a], static_cast<int>(i)).c_str(), (*arrays[a])[i]));
  if (inUnits) tree->AddChild(new PTNString("ProjInUnits", inUnits->c_str()));
  if (outUnits) tree->AddChild(new PTNString("ProjOutUnits", outUnits->c_str()));
  return 1;
}

// Appends to what the arrays already hold; Create calls it on a newly made set.
int TYRNTieDown::Deserialize(const PTNSubTree* tree) {
  if (!tree) return 0;
  std::vector<double>* arrays[] = {&inX, &inY, &outX, &outY};
  for (int a = 0; a < 4; ++a)
    for (int i = 0;; ++i) {
      const std::string key = PointKey(kArrayKeys[a], i);
      // The first missing index ends an array: with 0, 1 and 3 stored, only 0 and 1 are read.
      if (!tree->GetChild(key.c_str())) break;
      arrays[a]->push_back(tree->GetChildAsDouble(key.c_str()));
    }
  // The child is looked for first so that units never stored stay unset, which keeps Refit from
  // fitting.
  const char* in = tree->GetChild("ProjInUnits") ? tree->GetChildAsString("ProjInUnits") : nullptr;
  const char* out = tree->GetChild("ProjOutUnits") ? tree->GetChildAsString("ProjOutUnits") : nullptr;
  inUnits = in ? std::optional<std::string>(in) : std::nullopt;
  outUnits = out ? std::optional<std::string>(out) : std::nullopt;
  Refit();
  return 1;
}
