// The windows of a raster layer's profile: the graph panel with the
// readout of its two measuring bars, the table panel with its buttons, and
// the options and statistics panels they open. Each exists at most once
// per layer, as the layer's child under its class name.
#pragma once

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class Mensuration;
class TYRNMapLayer;
class TYRNProfileDB;
class WUXArea;
class WUXLabel;
class WUXWindow;
class XOMEvent;
class WUXFileSelector;
class YXTProfileGraph;
class YXTProfileTable;
class YXTTable;

class ZYQ_API TYRNProfileGraphPanel : public TYRNObject {
 public:
  explicit TYRNProfileGraphPanel(TYRNObject* layer);
  ~TYRNProfileGraphPanel() override;
  const char* GetClassName() const override { return "TYRNProfileGraphPanel"; }
  static TYRNProfileGraphPanel* Open(TYRNObject* layer);
  virtual void Hook();
  virtual void Unhook();
  void Show();
  void ShowMensuration();
  void SizeRule();
  WUXWindow* GetWindow() const { return window; }
  YXTProfileGraph* GetGraph() const { return graph; }
  Mensuration* GetMensuration() const { return mensuration; }

 private:
  static void CloseCB(XOMEvent* event);
  static void ButtonCB(XOMEvent* event);
  static void GeometryCB(XOMEvent* event);
  static void RecomputeCB(XOMEvent* event);
  void Close();

  TYRNObject* layer = nullptr;
  Mensuration* mensuration = nullptr;
  WUXWindow* window = nullptr;
  YXTProfileGraph* graph = nullptr;
  WUXArea* mensurationArea = nullptr;
  WUXLabel* readouts[6] = {};
  int closing = 0;
};

class ZYQ_API TYRNProfileTablePanel : public TYRNObject {
 public:
  explicit TYRNProfileTablePanel(TYRNObject* layer);
  ~TYRNProfileTablePanel() override;
  const char* GetClassName() const override { return "TYRNProfileTablePanel"; }
  static TYRNProfileTablePanel* Open(TYRNObject* layer);
  virtual void Hook();
  virtual void Unhook();
  void Show();
  void SizeRule();
  void CloseAll();
  // The file selector's choice: an empty name writes nothing.
  void SaveChosen(const char* name);
  WUXWindow* GetWindow() const { return window; }
  YXTProfileTable* GetTable() const { return table; }

 private:
  static void CloseCB(XOMEvent* event);
  static void ButtonCB(XOMEvent* event);
  static void GeometryCB(XOMEvent* event);
  static void TableGoneCB(XOMEvent* event);
  static void SaveCB(XOMEvent* event);
  static void SelectorDownCB(XOMEvent* event);
  void Close();

  TYRNObject* layer = nullptr;
  WUXWindow* window = nullptr;
  YXTProfileTable* table = nullptr;
  WUXFileSelector* saveSelector = nullptr;
  int closing = 0;
};

// The options (shown channels, current channel, the view) and the
// statistics of the owner's profile; each the owner's child by its class
// name, made when missing and popped up.
ZYQ_API TYRNObject* OpenProfileOptions(TYRNObject* owner);
ZYQ_API TYRNObject* OpenProfileStats(TYRNObject* owner);

// The viewer's profile command: the layer's database, then its table and
// graph windows.
ZYQ_API void TYRNOpenProfile(TYRNObject* layer);
