// An interaction mode of a viewer's edit-mode machine: it is handed every
// gesture the machine recognises (clicks, double clicks, drags and
// two-button drags) and the keys of the view. Each handler answers nonzero
// when the machine should also run the base behaviour for that gesture on
// the mode. "PEDDefault" is a plain PEDMode.
#pragma once

#include <cstdint>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class FSMPED;
class TKVMouseButtonEvent;
class WUXKeyEvent;
struct XOMRect;

class ZYQ_API PEDMode : public TYRNObject {
 public:
  PEDMode(TYRNObject* machine, const char* name);
  const char* GetClassName() const override { return "PEDMode"; }
  void DestroyRespond() override;

  virtual int Motion(TKVMouseButtonEvent*) { return 0; }
  virtual int LeftButtonPressed(TKVMouseButtonEvent*) { return 0; }
  virtual int LeftButtonReleased(TKVMouseButtonEvent*) { return 0; }
  virtual int LeftDoubleClick(TKVMouseButtonEvent*) { return 0; }
  virtual int LeftDrag(TKVMouseButtonEvent*) { return 0; }
  virtual int LeftDragRightPressed(TKVMouseButtonEvent*) { return 0; }
  virtual int LeftDragRightReleased(TKVMouseButtonEvent*) { return 0; }
  virtual int LeftDragReleased(TKVMouseButtonEvent*) { return 0; }
  virtual int TwoButtonDrag(TKVMouseButtonEvent*) { return 0; }
  virtual int TwoButtonDragRightReleased(TKVMouseButtonEvent*) { return 0; }
  virtual int TwoButtonDragLeftReleased(TKVMouseButtonEvent*) { return 0; }
  virtual int RightButtonPressed(TKVMouseButtonEvent*) { return 0; }
  virtual int RightButtonReleased(TKVMouseButtonEvent*) { return 0; }
  virtual int RightDoubleClick(TKVMouseButtonEvent*) { return 0; }
  virtual int RightDrag(TKVMouseButtonEvent*) { return 0; }
  virtual int RightDragReleased(TKVMouseButtonEvent*) { return 0; }
  virtual void AfterMouseEvent(TKVMouseButtonEvent*) {}

  virtual int EnterPressed(WUXKeyEvent*) { return 0; }
  virtual int EscapePressed(WUXKeyEvent*) { return 0; }
  virtual int DeletePressed(WUXKeyEvent*) { return 0; }
  virtual int KeyPressed(WUXKeyEvent*) { return 0; }

  virtual void EnteringMode() {}
  virtual void LeavingMode() {}
  virtual void ImpendingRefresh(XOMRect*) {}
  virtual void CompletedRefresh(XOMRect*) {}

  // The base behaviour of Escape, whatever the mode's own class: back to
  // "PEDDefault".
  void DefaultEscape();

  // Every mode of this system is exclusive: installing one replaces the
  // current one.
  int GetExclusive() const { return exclusive; }
  void SetExclusive(int on) { exclusive = on ? 1 : 0; }
  FSMPED* GetMachine() const;

 private:
  int32_t exclusive = 1;
};
