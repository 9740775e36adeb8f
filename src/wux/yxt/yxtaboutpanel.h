// The about panel: the program's logo, the product text the owner gives,
// the release of the build and one further line, with OK and a button to
// the help topic of further information. It can also show a text file of
// the owner's in a window of its own.
#pragma once

#include "wux/window.h"
#include "wux/wuxapi.h"

class WUXImage;
class WUXLabel;
class WUXPixmap;
class WUXTextBlock;
class XOMEvent;

class WUX_API YXTAboutPanel : public WUXWindow {
 public:
  // Null image and text file names take the program's own.
  template <class... A>
  YXTAboutPanel(WUXParent* parent, const char* name, const char* product, const char* imageFile, const char* textFile,
                A... args)
      : YXTAboutPanel(parent, name, product, imageFile, textFile, WUXResList(wuxKeyFromList, args...)) {}
  YXTAboutPanel(WUXParent* parent, const char* name, const char* product, const char* imageFile, const char* textFile,
                const WUXResList& resources);
  ~YXTAboutPanel() override;
  YXTAboutPanel(const YXTAboutPanel&) = delete;
  YXTAboutPanel& operator=(const YXTAboutPanel&) = delete;

  const char* GetClassName() const override { return "YXTAboutPanel"; }

  void CreateFullLicensePanel();
  void DestroyFullLicensePanel();
  WUXWindow* GetTextWindow() const { return textWindow; }
  WUXTextBlock* GetTextBlock() const { return textBlock; }
  WUXPixmap* GetLogoPixmap() const { return logoPixmap; }

 private:
  void InitMembers();
  static void AboutOkCB(XOMEvent* event);
  static void LicenseInfoCB(XOMEvent* event);
  static void FullLicenseOkCB(XOMEvent* event);

  WUXArea* logoArea = nullptr;
  WUXImage* logo = nullptr;
  WUXPixmap* logoPixmap = nullptr;
  WUXArea* versionArea = nullptr;
  WUXLabel* nameLabel = nullptr;
  WUXLabel* versionLabel = nullptr;
  WUXLabel* furtherLabel = nullptr;
  WUXArea* emptyArea = nullptr;
  WUXWindow* textWindow = nullptr;
  WUXLabel* textHeadline = nullptr;
  WUXTextBlock* textBlock = nullptr;
  char* textFile = nullptr;
  char* product = nullptr;
};
