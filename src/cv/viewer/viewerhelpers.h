// Small pieces the viewer windows rest on: the observer that hands a
// raster view's drawing events to the window's edit-mode machine, the
// holder of the tail-trim enhancement settings, and the attribute and
// colour helpers of the old map-file reader.
#pragma once

#include <cstdint>

#include "base/render/objects/tyrnobject.h"
#include "base/xom/omxcolor.h"
#include "base/xom/rect.h"
#include "platform/export/zyqapi.h"

class FSMPED;
class TYRNRasterView;
struct GDBLayer_t;
struct GDBShape;

// What the observer tells the edit-mode machine; the machine fills it when
// it comes. A null entry is skipped.
struct FSMPedObserverHooks {
  void (*viewportChanged)(FSMPED* machine, double xOff, double yOff);
  void (*impendingRefresh)(FSMPED* machine, const XOMRect& rect);
  void (*completedRefresh)(FSMPED* machine, const XOMRect& rect);
};
// Answers the table installed before.
ZYQ_API const FSMPedObserverHooks* FSMPedSetObserverHooks(const FSMPedObserverHooks* seams);

// Observes one raster view for the edit-mode machine that owns it.
class ZYQ_API FSMPedObserver : public TYRNObserver {
 public:
  FSMPedObserver(TYRNObject* parent, const char* name, TYRNRasterView* view, FSMPED* machine);
  ~FSMPedObserver() override;
  const char* GetClassName() const override { return "FSMPedObserver"; }
  void Update(TYRNObject* subject, XOMEvent* event) override;

  FSMPED* GetMachine() const { return machine; }

 private:
  FSMPED* machine;
};

// The tail-trim settings of the enhancement commands; one instance,
// released at exit.
class ZYQ_API TrimHolder {
 public:
  static TrimHolder* Instance();

  void SetTrim(double fraction) { trim = fraction; }
  void SetTailTrim(int on) { tailTrim = on; }
  void SetExcludeMinimum(int on) { excludeMinimum = on; }
  void SetExcludeMaximum(int on) { excludeMaximum = on; }

  double trim = 0.02;
  int tailTrim = 1;
  int excludeMinimum = 1;
  int excludeMaximum = 1;

 private:
  TrimHolder();
  ~TrimHolder();
  static void Release();
};

// The index of the first field of that name (case ignored), or -1.
ZYQ_API int FindFieldIndex(const GDBLayer_t* layer, const char* name);
// -1 for field -1, a missing value or a negative one.
ZYQ_API int GetNonNegativeIntField(GDBLayer_t* layer, const GDBShape* shape, int field);
// Null for field -1 or a field that is not text; the text is the shape's.
ZYQ_API const char* GetStringField(GDBLayer_t* layer, const GDBShape* shape, int field);

// A growable list of integers: capacity starts at 32 and grows by 32.
struct IntList {
  int32_t* values;
  int count;
  int capacity;
};
ZYQ_API void IntListInit(IntList* list);
ZYQ_API void IntListAdd(IntList* list, int32_t value);
// Frees the values; capacity and count become 0.
ZYQ_API void IntListFree(IntList* list);

// The map-file palette's colour of that index (0 to 255) in the RGB space.
ZYQ_API OMXColor2_t PaletteColor(int index);
