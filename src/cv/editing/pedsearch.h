// The search modes of a viewer: select the vector shapes inside a polygon
// ("PEDSearchArea", built by clicks and closed by a double click) or inside
// a circle ("PEDSearchCircle", a centre and a point on its edge), through
// the map's selector with the operation of the modifier keys.
#pragma once

#include "cv/editing/pedmode.h"
#include "platform/export/zyqapi.h"

class DigitizeCircle;
class DigitizePolyline;
class PTNSubTree;

// What both search modes share: the digitizer of the region, made on
// entering and dropped on leaving, Escape and Delete, and the refreshes.
class ZYQ_API PEDSearch : public PEDMode {
 public:
  PEDSearch(TYRNObject* parent, const char* name);
  ~PEDSearch() override;
  const char* GetClassName() const override { return "PEDSearch"; }

  void LeavingMode() override;
  int EscapePressed(WUXKeyEvent* key) override;
  int DeletePressed(WUXKeyEvent* key) override;
  int Motion(TKVMouseButtonEvent* event) override;
  void ImpendingRefresh(XOMRect* rect) override;
  void CompletedRefresh(XOMRect* rect) override;

  DigitizePolyline* GetDigitizer() const { return digitizer; }
  // The points drawn so far.
  int GetPointCount() const;

 protected:
  // Clears the region and lets the active view's map announce the change.
  void Finish();

  DigitizePolyline* digitizer = nullptr;
};

class ZYQ_API PEDSearchArea : public PEDSearch {
 public:
  PEDSearchArea(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "PEDSearchArea"; }
  static TYRNObject* Create(TYRNObject* parent, const char* name, PTNSubTree* tree);

  void EnteringMode() override;
  int LeftButtonReleased(TKVMouseButtonEvent* event) override;
  int LeftDoubleClick(TKVMouseButtonEvent* event) override;
  int LeftDrag(TKVMouseButtonEvent*) override { return 0; }
  int LeftDragReleased(TKVMouseButtonEvent*) override { return 0; }

 private:
  void Commit(int modifiers);
};

class ZYQ_API PEDSearchCircle : public PEDSearch {
 public:
  PEDSearchCircle(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "PEDSearchCircle"; }
  static TYRNObject* Create(TYRNObject* parent, const char* name, PTNSubTree* tree);

  void EnteringMode() override;
  int LeftButtonPressed(TKVMouseButtonEvent* event) override;
  int LeftButtonReleased(TKVMouseButtonEvent* event) override;
  int LeftDoubleClick(TKVMouseButtonEvent* event) override;
  int LeftDrag(TKVMouseButtonEvent* event) override { return Motion(event); }
  int LeftDragReleased(TKVMouseButtonEvent* event) override { return LeftButtonReleased(event); }

 private:
  void Commit(double x, double y, int modifiers);
};

// Makes "PEDSearchArea" and "PEDSearchCircle" the machine's search modes.
ZYQ_API void RegisterSearchModes();
