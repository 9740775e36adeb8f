// The separability window: how well the class signatures of a supervised
// session can be told apart, pair by pair, as the Bhattacharyya distance
// and the transformed divergence (both shown on a 0 to 2 scale), in a
// lower-triangular matrix or a sortable list of pairs, with the average,
// minimum and maximum and the least separable pair; and its text report.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class TYRNClassInfo;
class TYRNClassInfoList;
class TYRNSession;
class WUXElement;
class WUXLabel;
class WUXRadioManager;
class WUXWindow;
class YXTTabControl;
class YXTTable;

// One unordered pair of classes: positions i and j (j < i).
struct ZYQ_API SeparabilityPair {
  char firstName[13];
  char secondName[13];
  double separability;
  int pairIndex;  // i * K + j
};

class ZYQ_API TYRNSignatureSeparability : public TYRNObject {
 public:
  enum { kBhattacharyya = 0, kDivergence = 1 };
  enum { kMatrix = 0, kSortedList = 1 };

  explicit TYRNSignatureSeparability(TYRNSession* session);
  ~TYRNSignatureSeparability() override;
  const char* GetClassName() const override { return "TYRNSignatureSeparability"; }

  // Computes the current measure.
  void Compute();
  // Fills the current measure's table (the whole table).
  void FillCells();
  // Sorts the current measure's pairs: -1 pair order, 0 name 1, 1 name 2,
  // 2 separability.
  void SortPairs(int key);
  void WriteReport(FILE* file);
  void SetMeasure(int measure);
  void SetMode(int mode);

  // The class at a position: the (p+1)-th ordinary class by ascending value.
  TYRNClassInfo* GetClassAt(int position) const;
  int GetClassCount() const { return classCount; }
  int GetMeasure() const { return measure; }
  int GetMode() const { return mode; }
  const std::vector<SeparabilityPair>& GetPairs(int m) const { return pairs[m]; }
  int IsComputed(int m) const { return computed[m]; }
  double GetAverage(int m) const { return average[m]; }
  double GetMinimum(int m) const { return minimum[m]; }
  double GetMaximum(int m) const { return maximum[m]; }
  // Positions (lower, higher) of the least separable pair.
  void GetMinimumPair(int m, int* low, int* high) const {
    *low = minimumPair[m][0];
    *high = minimumPair[m][1];
  }
  std::string SummaryText() const;
  WUXWindow* GetWindow() const { return window; }
  YXTTable* GetTable(int m) const { return tables[m]; }
  WUXLabel* GetSummaryLabel(int m) const { return summaries[m]; }
  TYRNSession* GetSession() const { return session; }

 private:
  void BuildWindow();
  void Layout();
  void Redraw();
  void Watch(int on);
  static void EventCB(XOMEvent* event);
  static void WindowCB(XOMEvent* event);
  static void ButtonCB(XOMEvent* event);
  static void ControlCB(XOMEvent* event);
  static void HeadingCB(XOMEvent* event);

  TYRNSession* session = nullptr;
  TYRNClassInfoList* classList = nullptr;
  WUXWindow* window = nullptr;
  YXTTabControl* tabs = nullptr;
  WUXElement* tabAreas[2] = {};
  WUXLabel* summaries[2] = {};
  WUXRadioManager* radios[2] = {};
  YXTTable* tables[2] = {};
  int minimumWidth = 270;
  int minimumHeight = 325;
  int classCount = 0;
  double average[2] = {};
  double minimum[2] = {};
  double maximum[2] = {};
  int minimumPair[2][2] = {};
  std::vector<SeparabilityPair> pairs[2];
  int computed[2] = {};
  int sortKey[2] = {-1, -1};
  int chosenSort = -1;
  int measure = 0;
  int mode = 0;
  int closing = 0;
};

// A new window for the session; null without a session or a screen.
ZYQ_API TYRNSignatureSeparability* OpenSignatureSeparability(TYRNSession* session);
