// The subset bounds selector: an overview with the chosen window of a
// source file, the buttons that move, halve, square or reset it, and four
// fields that show and take its corners, or its offset and size, in pixels,
// map coordinates or longitude and latitude.
#pragma once

#include <cstdio>

#include "base/xom/events.h"
#include "base/xom/rect.h"
#include "platform/export/zyqapi.h"

class Georef_t;
class SubWindow_t;
class WUXArea;
class WUXElement;
class WUXOptionMenu;
class WUXParent;

class ZYQ_API FBDataBaseBounds : public XOMEvObject {
 public:
  // The test answers whether the action buttons may be enabled.
  FBDataBaseBounds(WUXParent* parent, WUXElement* below, WUXElement* firstAction, WUXElement* secondAction,
                   int (*test)(void* data), void* data);
  ~FBDataBaseBounds() override;
  FBDataBaseBounds(const FBDataBaseBounds&) = delete;
  FBDataBaseBounds& operator=(const FBDataBaseBounds&) = delete;
  const char* GetClassName() const override { return "FBDataBaseBounds"; }

  // The source changed: the window becomes the whole image, or the
  // rectangle given, and the georef is read again.
  void SetSourceFile(FILE* file, const XOMRect* rectangle = nullptr);
  FILE* GetSourceFile() const { return source; }
  void EnableForFile(FILE* file);
  int CheckSystem();
  XOMRect GetWindow();
  void SetWindow(int x, int y, int width, int height);
  void SetSystem(int index);

  SubWindow_t* GetSubWindow() const { return area; }
  WUXElement* Field(int index) const { return fields[index]; }
  WUXElement* UnitLabel(int index) const { return units[index]; }
  int IsValid() const { return valid; }

  static void ButtonCB(XOMEvent* event);
  static void SystemChangedCB(XOMEvent* event);
  static void BoundsChangedCB(XOMEvent* event);
  static void FieldsEnteredCB(XOMEvent* event);
  static void PreviewCB(XOMEvent* event);
  int IsPreviewing() const { return preview; }

 private:
  void Update();
  int WriteCornerFields(int second, double scale, const XOMRect& rectangle);
  int ReadFields(double values[4]);
  void FieldsEntered();

  FILE* source = nullptr;
  Georef_t* georef = nullptr;
  SubWindow_t* area = nullptr;
  XOMRect window;
  int areaWindow = 1;
  int system = 1;
  int corners = 1;
  int preview = 0;
  int valid = 0;
  int sourceWidth = 0, sourceHeight = 0;
  WUXElement* actions[2] = {};
  int (*test)(void*) = nullptr;
  void* testData = nullptr;
  WUXArea* mainArea = nullptr;
  WUXElement* previewButton = nullptr;
  WUXOptionMenu* systemMenu = nullptr;
  WUXElement* lowerRightLabel = nullptr;
  WUXElement* secondLabel = nullptr;
  WUXElement* fields[4] = {};
  WUXElement* units[4] = {};
};
