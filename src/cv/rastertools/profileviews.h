// The views of a profile: the graph with its pair of measuring markers and
// the sample table with its report export. Each holds one use of the
// layer's profile database and lets go of it the moment the database
// announces that it goes.
#pragma once

#include <string>

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"
#include "wux/yxt/yxtgraph.h"
#include "wux/yxt/yxttable.h"

class TYRNObject;
class TYRNProfileDB;
class XOMEvent;
class YXTProfileGraph;

// The owner's database with one more use, or null.
ZYQ_API TYRNProfileDB* AcquireProfileDB(TYRNObject* owner);
ZYQ_API void ReleaseProfileDB(TYRNObject* owner);

// The profile value of the database's current channel at x of the graph:
// sample numbers or distances by the database's mode; 0 without a current
// channel.
ZYQ_API double ProfileValueAtX(const TYRNProfileDB* db, double x);

class ZYQ_API Mensuration : public XOMEvObject {
 public:
  Mensuration(YXTProfileGraph* graph, TYRNObject* owner);
  ~Mensuration() override;
  const char* GetClassName() const override { return "Mensuration"; }

  // 0 when there is no current channel or it is hidden.
  int GetMarkerValues(double* x1, double* y1, double* x2, double* y2) const;
  double GetValueAtX(double x) const;
  double GetMarker(int index) const { return index == 1 ? marker1 : marker2; }
  int GetActiveMarker() const { return active; }
  // Where a drag of marker 1 or 2 to x of the graph leaves it: inside the
  // visible range, on a whole sample in sample mode, never onto the
  // other marker.
  void DragMarker(int which, double x);
  void DrawBars();

 private:
  static void PressCB(XOMEvent* event);
  static void MotionCB(XOMEvent* event);
  static void ReleaseCB(XOMEvent* event);
  static void ExposeCB(XOMEvent* event);
  static void DatabaseGoneCB(XOMEvent* event);
  int CurrentShown() const;
  void SetMarkers();

  double marker1 = 1.0;
  double marker2 = 2.0;
  YXTProfileGraph* graph = nullptr;
  int active = 0;
  TYRNProfileDB* db = nullptr;
  TYRNObject* owner = nullptr;
  int drawnMode = -1;
};

class ZYQ_API YXTProfileGraph : public YXTGraph {
 public:
  YXTProfileGraph(TYRNObject* owner, WUXParent* parent, const char* name, const WUXResList& resources);
  ~YXTProfileGraph() override;
  const char* GetClassName() const override { return "YXTProfileGraph"; }
  TYRNProfileDB* GetDB() const { return db; }
  TYRNObject* GetOwner() const { return owner; }
  // The distance unit and decimals the database's georeferencing asks for.
  static const char* DistanceUnit(int unitsCode);
  void Update();
  void DrawProfile();

 private:
  static void ChangeCB(XOMEvent* event);
  static void GoneCB(XOMEvent* event);
  static void ExposeCB(XOMEvent* event);
  void Drop();

  TYRNObject* owner = nullptr;
  TYRNProfileDB* db = nullptr;
};

class ZYQ_API YXTProfileTable : public YXTTable {
 public:
  YXTProfileTable(TYRNObject* owner, WUXParent* parent, const char* name, const WUXResList& resources);
  ~YXTProfileTable() override;
  const char* GetClassName() const override { return "YXTProfileTable"; }
  TYRNProfileDB* GetDB() const { return db; }
  // The text a cell shows; column -1 the row headers, row -1 the column
  // headers.
  std::string CellText(int column, int row) const;
  // The report's file name: ".txt" added when the base name has no
  // extension.
  static std::string ReportName(const char* name);
  // Writes the shown channels, positions and distances of every sample
  // into a table file; 0 when nothing was written.
  int SaveReport(const char* name) { return SaveProfileReport(db, name); }
  static int SaveProfileReport(TYRNProfileDB* db, const char* name);
  int SaveTable(const char* name) { return SaveReport(name); }
  void Rejuvenate();

 private:
  static void ChangeCB(XOMEvent* event);
  static void GoneCB(XOMEvent* event);
  static void FetchCB(XOMEvent* event);
  void Drop();

  TYRNProfileDB* db = nullptr;
  TYRNObject* owner = nullptr;
  int sizedWidth = 0;
  int sizedHeight = 0;
};
