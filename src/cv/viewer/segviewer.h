// The read-only window of a segment that has no map presentation: ground
// control points, signatures, texts, orbits and arrays, shown as text or
// as a table. Each viewer lives until its window is closed.
#pragma once

#include <cstdio>

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class WUXArea;
class WUXParent;
class WUXTextBlock;
class WUXWindow;
class YXTTable;

class ZYQ_API TYRNSegViewer : public XOMEvObject {
 public:
  TYRNSegViewer(WUXParent* parent, int segmentType, const char* title);
  ~TYRNSegViewer() override;
  const char* GetClassName() const override { return "TYRNSegViewer"; }

  void BuildWindow();
  void Layout();

  WUXWindow* GetWindow() const { return window; }
  WUXTextBlock* GetTextBlock() const { return textBlock; }
  YXTTable* GetTable() const { return table; }

 private:
  static void CloseCB(XOMEvent* event);
  static void GeometryCB(XOMEvent* event);

  WUXParent* parent;
  int segmentType;
  const char* title;
  WUXWindow* window = nullptr;
  WUXArea* area = nullptr;
  WUXTextBlock* textBlock = nullptr;
  YXTTable* table = nullptr;
};

// The viewers of the file's segment, titled with the segment's
// description; each answers its viewer, null when nothing is shown.
ZYQ_API TYRNSegViewer* ShowGCPSegment(WUXParent* parent, FILE* fp, int segment, const char* title);
ZYQ_API TYRNSegViewer* ShowSignatureSegment(WUXParent* parent, FILE* fp, int segment, const char* title);
ZYQ_API TYRNSegViewer* ShowTextSegment(WUXParent* parent, FILE* fp, int segment, const char* title);
ZYQ_API TYRNSegViewer* ShowOrbitSegment(WUXParent* parent, FILE* fp, int segment, const char* title);
ZYQ_API TYRNSegViewer* ShowArraySegment(WUXParent* parent, FILE* fp, int segment, const char* title);
