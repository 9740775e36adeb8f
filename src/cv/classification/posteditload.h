// The dialog in which the post-classification tools pick, in one file, the classified channel, a
// reference image (one or three channels, or one with a PCT segment) or a vector segment of samples.
#pragma once

#include <cstdio>
#include <string>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class WUXElement;
class WUXList;
class WUXParent;
class WUXTextField;
class WUXWindow;
class XOMEvent;

class ZYQ_API PostEditLoadPanel : public TYRNObject {
 public:
  enum { kClassified = 0, kReference = 1, kReferencePCT = 4, kVector = 5 };
  // The owner pops it up (WPopupEvent) and hears WDataChangeEvent from it
  // after Accept.
  PostEditLoadPanel(WUXParent* parent, FILE* file, int mode);
  ~PostEditLoadPanel() override;
  PostEditLoadPanel(const PostEditLoadPanel&) = delete;
  PostEditLoadPanel& operator=(const PostEditLoadPanel&) = delete;
  const char* GetClassName() const override { return "PostEditLoadPanel"; }

  void FillLists();
  // A line of the channel (or, in the vector mode, segment) list chosen.
  void ChooseLine(int line);
  void ChoosePCTLine(int line);
  // The colour slot (0 red, 1 green, 2 blue) the next channel line fills.
  void SetSlot(int slot) { currentSlot = slot; }
  // 1 when the choice was stored and announced, 0 after a warning.
  int AcceptCB();

  int GetMode() const { return mode; }
  int GetFirstChannel() const { return firstChannel; }
  int GetGreenChannel() const { return greenChannel; }
  int GetBlueChannel() const { return blueChannel; }
  int GetChannelCount() const { return channelCount; }
  int GetPCTSegment() const { return pctSegment; }
  int GetVectorSegment() const { return vectorSegment; }
  int GetNonzeroChannels() const { return nonzeroChannels; }
  int GetReferenceField() const { return referenceField; }
  int GetClassField() const { return classField; }
  WUXWindow* GetWindow() const { return window; }
  WUXElement* GetControl(const char* name) const;
  const std::string& GetLastWarning() const { return lastWarning; }

 private:
  void Build();
  void FillFieldLists();
  void Warn(const char* text);
  static void EventCB(XOMEvent* event);
  static void ControlCB(XOMEvent* event);

  WUXParent* parent = nullptr;
  FILE* file = nullptr;
  int mode = kClassified;
  int firstChannel = 0, greenChannel = 0, blueChannel = 0;
  int channelCount = 0;
  int pctSegment = 0;
  int vectorSegment = 0;
  int nonzeroChannels = 0;
  int referenceField = -1, classField = -1;
  int currentSlot = 0;
  WUXWindow* window = nullptr;
  WUXList* channels = nullptr;
  WUXList* pcts = nullptr;
  WUXList* referenceList = nullptr;
  WUXList* classList = nullptr;
  WUXTextField* fields[3] = {};
  WUXTextField* pctField = nullptr;
  std::string lastWarning;
};
