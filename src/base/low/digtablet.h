// Tablet objects that the editing tools poll for map coordinates and
// button presses: a serial tablet described by a definition of "tablet.def"
// and a pen tablet served by the system's tablet driver, behind one class.
#pragma once

#include <cstdint>

#include "platform/export/zyqapi.h"

struct Tablet;

// What one read gave.
struct ZYQ_API DIGPacket {
  int32_t x, y, button;
  int32_t event;  // DIG_EVENT_...
};

enum {
  DIG_EVENT_MOVE = 1,     // a position, the buttons as before
  DIG_EVENT_PRESS = 2,    // a button was pressed
  DIG_EVENT_RELEASE = 3,  // a button was released
  DIG_EVENT_POINT = 4     // a point reported in point mode
};

// Point mode: one point per button press. Stream mode: positions all the
// time, presses and releases derived.
enum DIGTabletMode { DIG_POINT_MODE = 0, DIG_STREAM_MODE = 1 };
enum DIGTabletType { DIG_SERIAL_TABLET = 0, DIG_SYSTEM_TABLET = 1 };

class ZYQ_API DIGTablet {
 public:
  DIGTablet() = default;
  DIGTablet(const DIGTablet&) = default;
  DIGTablet& operator=(const DIGTablet&) = default;
  virtual ~DIGTablet();
  virtual int IsOpened() = 0;
  virtual int Open() = 0;
  virtual int Close() = 0;
  // 1 when a packet was read; never waits.
  virtual int Read(DIGPacket* packet) = 0;
  virtual void FlushQueue() = 0;
  virtual const char* GetName() = 0;
  virtual DIGTabletType GetType() = 0;
  virtual void SetMode(DIGTabletMode mode);
  DIGTabletMode GetMode() const { return mode_; }

 protected:
  DIGTabletMode mode_ = DIG_STREAM_MODE;
};

// A tablet on a serial line. Device errors do not unwind out of its
// operations: they are shown as warnings and the result reports failure.
class ZYQ_API DIGGenericTablet : public DIGTablet {
 public:
  // Keeps copies of the device name ("COM1", a path) and the definition.
  DIGGenericTablet(const char* device, const Tablet* definition);
  // A copy takes copies of the name and definition, closed.
  DIGGenericTablet(const DIGGenericTablet& other);
  DIGGenericTablet& operator=(const DIGGenericTablet& other);
  ~DIGGenericTablet() override;

  int IsOpened() override;
  int Open() override;
  int Close() override;
  int Read(DIGPacket* packet) override;
  void FlushQueue() override;
  const char* GetName() override;
  DIGTabletType GetType() override { return DIG_SERIAL_TABLET; }
  void SetMode(DIGTabletMode mode) override;
  // The last record text read from the device.
  const char* GetDeviceString();

 private:
  void Release();
  void Assign(const char* device, const Tablet* definition);

  char* device_ = nullptr;
  Tablet* definition_ = nullptr;
  int lastButton_ = 0;
};

// A pen tablet served by the system's tablet driver, whose entry points
// RegisterLibrary binds; without them, or without a tablet, it does not
// open.
class ZYQ_API DIGWintabTablet : public DIGTablet {
 public:
  // Binds the driver's entry points (once, at application start).
  static void RegisterLibrary();
  // Nonzero when the driver answers for a tablet.
  static int AsAWintabDriver();

  // The window that receives the tablet's messages.
  explicit DIGWintabTablet(void* window);
  // A copy is closed.
  DIGWintabTablet(const DIGWintabTablet& other);
  DIGWintabTablet& operator=(const DIGWintabTablet& other);
  ~DIGWintabTablet() override;

  int IsOpened() override { return context_ != nullptr; }
  int Open() override;
  int Close() override;
  int Read(DIGPacket* packet) override;
  void FlushQueue() override;
  const char* GetName() override;
  DIGTabletType GetType() override { return DIG_SYSTEM_TABLET; }
  void SetMode(DIGTabletMode mode) override;

 private:
  void* window_ = nullptr;
  void* context_ = nullptr;
  int zeroBased_ = 0;  // one is added to every button number
};
