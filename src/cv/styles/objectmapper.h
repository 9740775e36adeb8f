// A grid that maps a few named targets (its columns) onto objects of a
// list (its rows), at most one object per target: a tick in the target's
// colour marks the mapped row. A click on an unmarked cell moves the
// target there; every change is announced with a JDataMappingEvent.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/low/stringlist.h"
#include "base/render/objects/tyrnobject.h"
#include "base/xom/color.h"
#include "base/xom/containers.h"
#include "platform/export/zyqapi.h"

class WUXDrawContext;
class WUXParent;
class XOMEvent;
class XOMRect;
class YXTTable;
struct YXTCell_t;

class ZYQ_API TYRNObjectMapper : public TYRNObject {
 public:
  // Width and height size the grid to start with; the owner lays it out.
  TYRNObjectMapper(TYRNObject* parent, WUXParent* parentElement, int width, int height, const char* caption);
  ~TYRNObjectMapper() override;
  const char* GetClassName() const override { return "TYRNObjectMapper"; }

  // "|"-separated names, or a list the mapper takes over; every colour
  // becomes black until the owner sets it.
  void SetTargets(const char* text);
  void SetTargets(StringList targets);
  // An unknown target name is ignored.
  void SetTargetColor(const char* target, const XOMColor& colour);
  // Copies the objects (not owned) and takes over the names; the marks go.
  void SetObjects(const XOMArray* objects, StringList names);

  // The cell's mark (the target's colour) or null when not mapped.
  void* GetMapping(TYRNObject* object, const char* target);
  // 0 when the cell already is as asked, else 1 (also when the target or
  // the object is unknown: the column is cleared then, nothing marked).
  int SetMapping(TYRNObject* object, const char* target, int on);
  // Unmarks every target column; the number of targets.
  int ClearAll();
  // The object of the first marked row of the target's column, or null.
  TYRNObject* GetMappedObject(const char* target);

  // Without regard to case; -1 when absent.
  int IndexOfTarget(const char* target) const;
  int IndexOfObject(TYRNObject* object) const;
  const char* TargetAt(int index) const;
  TYRNObject* ObjectAt(int index) const;
  int GetTargetCount() const { return static_cast<int>(targets.size()); }
  int GetObjectCount() const { return objects.GetCount(); }

  // Linked: every target always maps to the same object (a grey layer's
  // three guns following one channel).
  void SetLinked(int on) { linked = on; }
  int IsLinked() const { return linked; }
  void EnableClicks(int on);
  int ClicksEnabled() const { return clicks; }

  YXTTable* GetTable() const { return table; }
  // Sizes the columns to their texts again, as the grid's font measures
  // them now.
  void Refit() { Rebuild(); }

 private:
  void Rebuild();
  void SetCell(int column, int row, int on);
  int IsMarked(int column, int row);
  void ClearColumn(int column);
  static void PressCB(XOMEvent* event);
  static void TableGoneCB(XOMEvent* event);
  static void DrawMark(WUXDrawContext* context, int column, int row, const XOMRect* content, YXTCell_t* cell,
                       int highlighted);

  YXTTable* table = nullptr;
  XOMArray objects;
  std::vector<std::string> names;
  std::string caption;
  std::vector<std::string> targets;
  // One colour per target at a fixed address: a marked cell points at it,
  // and the tick takes the colour the target has when it is drawn.
  std::vector<std::unique_ptr<XOMColor>> colours;
  int linked = 0;
  int clicks = 0;
};
