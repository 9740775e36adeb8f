// The "Import Bitmaps" panel of the training-site editor: a bitmap segment
// of the session's own file is burnt into the training channel, either for
// the current class or for a new class that takes the segment's name and
// description. One panel exists at a time.
#pragma once

#include "cv/classification/importpanel.h"
#include "platform/export/zyqapi.h"

class TYRNClassInfo;
class TYRNSession;
class WUXCheckBox;
class WUXLabel;
class WUXList;
class WUXRadioButton;
class WUXRadioManager;
class WUXElement;

// The training-site editor's bitmap import entry opens the panel on the
// editor's session; called once at start-up.
ZYQ_API void TYRNInstallTrainingImportOpeners();

class ZYQ_API JMSImpBit : public JMSImportPanel {
 public:
  // Makes the single panel on first use, then shows and refreshes it.
  static JMSImpBit* Open(TYRNSession* session);
  static JMSImpBit* GetOpenPanel();

  explicit JMSImpBit(TYRNSession* session);
  ~JMSImpBit() override;
  const char* GetClassName() const override { return "JMSImpBit"; }

  void Refresh() override;
  // Imports the selected segment; nothing without a selection.
  void ImportCB();
  // Burns the bitmap segment into the training channel with the class's
  // value; 1 when any pixel was written.
  int RasterizeBitmap(int segment, TYRNClassInfo* classInfo, int overwrite);
  void SetClassTextsFromSegment(TYRNClassInfo* classInfo, int segment);

  WUXList* GetList() const { return list; }

  static void CurrentClassCB(XOMEvent* event);

 private:
  void Run() override { ImportCB(); }
  void OnControl(WUXElement* element) override;
  void Leave() override;
  static void LayoutCB(XOMEvent* event);
  void UpdateCurrentClass();

  WUXLabel* label = nullptr;
  WUXRadioButton* newClass = nullptr;
  WUXRadioButton* currentClass = nullptr;
  WUXList* list = nullptr;
  WUXCheckBox* overwrite = nullptr;
  WUXRadioManager* radio = nullptr;
};
