// The GPS tool: fixes from a receiver on a serial port, read as NMEA
// "$GPGGA" sentences on the GUI thread, shown as time, position and
// elevation, and clicked into the viewer at the fix so that the active
// digitizing tool takes them as vertices, once or repeatedly.
#pragma once

#include <memory>
#include <string>

#include "base/low/gps.h"
#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"
#include "wux/window.h"

class TYRNGeoref;
class WUXButton;
class WUXCheckBox;
class WUXLabel;
class XOMEvent;

class ZYQ_API GPSToolPanel : public WUXWindow {
 public:
  // The one panel, built with these connection defaults on first use over
  // the current project's viewer window (else under the parent).
  static GPSToolPanel* Instance(WUXParent* parent, const char* device, const char* mode, int baud, int parity,
                                int dataBits, int stopBits);
  static int Exists();
  // The viewer's "GPSTool": the panel, popped up.
  static void Open(WUXParent* parent, const char* device, const char* mode, int baud, int parity, int dataBits,
                   int stopBits);
  ~GPSToolPanel() override;

  // Reads one fix; in stream mode also clicks it into the viewer.
  void ReadOnce();
  // Moves the viewer cursor to the reader's next fix and clicks there.
  void GoToFix();
  void UpdateButtons();
  void SetStreamMode(int on);
  int IsStreaming() const { return streaming; }
  int ReadFailed() const { return readFailed; }
  // The delay of the next read that stream mode asked for, in seconds.
  double GetPollDelay() const { return pollDelay; }

 private:
  GPSToolPanel(WUXParent* parent, const char* device, const char* mode);
  void LoadSettings();
  void Poll();
  void Fail();
  void ShowFix();
  static void ButtonCB(XOMEvent* event);
  static void MessageCB(XOMEvent* event);
  static void MiscCB(XOMEvent* event);
  static void PopupCB(XOMEvent* event);
  static void PopdownCB(XOMEvent* event);
  static void ProjectGoneCB(XOMEvent* event);

  std::string defaultDevice, defaultMode;
  std::string device, mode;
  int baud = 4800;
  uint8_t parity = 0, dataBits = 8, stopBits = 1;
  int interval = 20;
  NMEA_GPS* reader = nullptr;
  NMEA_GGA fix{};
  TYRNOwned<TYRNGeoref> longLat;
  int readFailed = 0;
  int streaming = 0;
  double pollDelay = 0;
  TYRNObject* followed = nullptr;
  WUXLabel* timeValue = nullptr;
  WUXLabel* latValue = nullptr;
  WUXLabel* lonValue = nullptr;
  WUXLabel* altValue = nullptr;
  WUXElement* setup = nullptr;
  WUXCheckBox* captureStream = nullptr;
  WUXElement* capturePoint = nullptr;
  WUXElement* finish = nullptr;
};
