// The digitizer tablet driving the viewer: the device made from the
// preferences, opened and polled between dispatcher rounds, and the
// tablet digitizer of the active map area, which turns each packet into
// map coordinates through its tie-down and then into cursor events, key
// presses or an action, as the button assignments say.
#pragma once

#include "platform/export/zyqapi.h"

#include "base/low/digtablet.h"
#include "base/render/objects/tyrnobject.h"
#include "cv/app/tkvapp.h"

class TYRNGeoref;

// Whatever takes the device's packets.
class ZYQ_API TYRNPacketListener {
 public:
  virtual ~TYRNPacketListener() = default;
  virtual void ProcessPacket(const DIGPacket& packet) = 0;
};

// The tie-down's operations. The tie-down (the tie points between the
// tablet and the map, and the transform they give) is an object of the
// map layout's; until its table is installed, packets pass untransformed.
struct TYRNTieDownHooks {
  // A new tie-down under the parent with the name.
  TYRNObject* (*create)(TYRNObject* parent, const char* name);
  // Copies the source's points and transform into the target.
  void (*copy)(TYRNObject* target, const TYRNObject* source);
  // 1 when the tie-down has a computed transform.
  int (*isValid)(const TYRNObject* tieDown);
  // Tablet units to the tie-down's georeferenced coordinates; 1 when done.
  int (*transform)(const TYRNObject* tieDown, double x, double y, double* outX, double* outY);
  // Its class name, by which a restored digitizer finds it among its children.
  const char* className;
};
// Answers the table installed before; null empties it.
ZYQ_API const TYRNTieDownHooks* TYRNSetTieDownHooks(const TYRNTieDownHooks* hooks);

class ZYQ_API TYRNTabletDigitizer : public TYRNObject, public TYRNPacketListener {
 public:
  TYRNTabletDigitizer(TYRNObject* parent, const char* name);
  ~TYRNTabletDigitizer() override;
  const char* GetClassName() const override { return "TYRNTabletDigitizer"; }
  int Serialize(PTNSubTree*) const override { return 1; }
  int Deserialize(const PTNSubTree*) override { return 1; }
  void PostDeserializeChildren(const PTNSubTree* node) override;

  // Copies the georeferencing of the tie-down's output into the child
  // "TieDownGeoref", made on first use.
  void SetGeoref(const TYRNGeoref* georef);
  // Copies the tie-down into the child "TieDown", made on first use, and
  // has the viewer's actions look at their conditions again.
  void SetTieDown(const TYRNObject* tieDown);
  TYRNGeoref* GetTieDownGeoref() const { return pTieDownGeoref; }
  TYRNObject* GetTieDown() const { return pTieDown; }

  void ProcessPacket(const DIGPacket& packet) override;

  // The restoring create function of the class registry.
  static TYRNObject* Create(TYRNObject* parent, const char* name, PTNSubTree* instanceInfo);

 private:
  static void ChildGoneCB(XOMEvent* event);
  void Watch(TYRNObject* child);

  TYRNGeoref* pTieDownGeoref = nullptr;
  TYRNObject* pTieDown = nullptr;
};

// Whether the area (null: the application's active one) has a child
// "TabletDigitizer".
ZYQ_API int HasTabletDigitizer(TYRNObject* area);
// The area's tablet digitizer, made when it has none; null without an area.
ZYQ_API TYRNTabletDigitizer* GetTabletDigitizer(TYRNObject* area);
ZYQ_API int IsTabletDigitizerOpen();
ZYQ_API void SetTabletDigitizerOpen(int open);
// Rebuilds the device and the button assignments for the main viewer
// window, reopening the device when it was open.
ZYQ_API void ResetTabletDigitizer();
// Reads the open device's packets and hands them to their listener; the
// first read's answer.
ZYQ_API int PollTablet();
// The listener that takes the packets instead of the area's digitizer
// (the tie-down editor, while it is open); null gives them back.
ZYQ_API TYRNPacketListener* SetTabletPacketOverride(TYRNPacketListener* listener);
// The device in use, or null; a test may install its own, which the module
// then owns.
ZYQ_API DIGTablet* GetTabletDevice();
ZYQ_API void SetTabletDevice(DIGTablet* device);
// Registers the class "TYRNTabletDigitizer" for projects to restore.
ZYQ_API void RegisterTabletDigitizerClass();
