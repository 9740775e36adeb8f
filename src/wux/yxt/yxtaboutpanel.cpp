// Building the about panel (the logo found in the etc trees, its cyan made
// white, the version area), the text file's own window, and the buttons
// that close the panel or open the information topic.
#include "wux/yxt/yxtaboutpanel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/environment.h"
#include "base/low/nls.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/label.h"
#include "wux/pixmap.h"
#include "wux/textblock.h"
#include "wux/yxt/yxthelp.h"
#include "wux/yxt/yxtresources.h"

namespace {

// The file names here stand in when the caller passes null for the image or the text, and both are
// looked up in the etc trees through IMPFindFile.
const char kDefaultLogo[] = "aboutlogo.bmp";
const char kDefaultText[] = "aboutinfo.txt";
const char kInfoTopic[] = "Vezide_Rozezi|About_Brisel";

// The cast holds because each registration in this file passes the panel itself as callback data.
// A new callback using Self must do the same.
YXTAboutPanel* Self(XOMEvent* event) { return static_cast<YXTAboutPanel*>(event->GetUserData()); }

// Null stays null. The copy comes from strdup, so it has to be released with free and not with
// delete.
char* Copy(const char* text) { return text ? strdup(text) : nullptr; }

// The whole file found in the etc trees, or the line that says it is not.
std::string ReadEtcText(const char* name) {
  char* path = IMPFindFile("etc", name);
  std::FILE* file = path ? std::fopen(path, "r") : nullptr;
  std::free(path);
  // The failure comes back as ordinary text with the file name at its end, so the caller shows it
  // like any content and needs no error path.
  if (!file) return std::string(NLSLookup("@YXTAboutP-NoText:The text file could not be found: ")) + name;
  std::string text;
  // A line of more than 1023 characters arrives in several reads, which the appending joins again,
  // so long lines are not cut.
  char line[1024];
  while (std::fgets(line, sizeof line, file)) text += line;
  std::fclose(file);
  return text;
}

}  // namespace

// Only clears pointers and releases nothing, so owned objects must be dealt with before the call.
// The strings product and textFile are left out; they start as null through their member
// initialisers.
void YXTAboutPanel::InitMembers() {
  logoArea = versionArea = emptyArea = nullptr;
  logo = nullptr;
  logoPixmap = nullptr;
  nameLabel = versionLabel = furtherLabel = textHeadline = nullptr;
  textWindow = nullptr;
  textBlock = nullptr;
}

YXTAboutPanel::YXTAboutPanel(WUXParent* parent, const char* name, const char* productText, const char* imageFile,
                             const char* text, const WUXResList& resources)
    : WUXWindow(parent, name, wuxResizable, 0, wuxModal, 1, wuxEnd) {
  InitMembers();
  // A null product text leaves a bare window that is not popped up, and CreateFullLicensePanel
  // then makes no text window either. An empty string does build the panel.
  if (!productText) return;
  YXTRegisterResources();
  if (!resources.IsEmpty()) SetResources(resources);
  product = Copy(productText);
  // Named in its title bar like every other window of the program.
  const std::string title = std::string(NLSLookup("@AboutPanelTitle:About")) + (*productText ? " " : "") + productText;
  // With the default wording, a product text of "X" gives the title "About X", and an empty one
  // gives "About" without a trailing space.
  SetText(title.c_str(), 0);
  // Copied because the file is read only when CreateFullLicensePanel runs, when the caller's
  // string may be gone.
  textFile = Copy(text ? text : kDefaultText);

  char* logoPath = IMPFindFile("etc", imageFile ? imageFile : kDefaultLogo);
  // When the lookup finds nothing, the image gets the plain file name instead of a path. It must
  // exist before the pixmap below, which takes its size from it.
  logo = new WUXImage(logoPath ? logoPath : (imageFile ? imageFile : kDefaultLogo), -1, -1, -1, -1, -1);
  std::free(logoPath);
  const XOMColor cyan(0, 255, 255), white(255, 255, 255);
  logo->ReplaceColor(&cyan, &white);

  logoArea = new WUXArea(this, "APLogoA", wuxResizable, 3, wuxEnd);
  logoPixmap = new WUXPixmap(logoArea, "APLogoP", wuxXSize, logo->GetXSize(), wuxYSize, logo->GetYSize(),
                             wuxBackingStore, 1, wuxEnd);
  versionArea = new WUXArea(this, "APVersionA", wuxResizable, 3, wuxEnd);
  nameLabel = new WUXLabel(versionArea, "APNameL", wuxText, product, wuxEnd);
  char version[256];
  std::snprintf(version, sizeof version, NLSLookup("@YXTAboutP-Version:Version %s"), IMPGetReleaseText());
  // Each label hangs below the one before it and aligns with its left edge, so they have to be
  // created in this order.
  versionLabel = new WUXLabel(versionArea, "APVersionL", wuxText, version, wuxTopAttach, nameLabel, wuxLeftAlign,
                              nameLabel, wuxEnd);
  furtherLabel =
      new WUXLabel(versionArea, "APFurtherL", wuxText, "@YXTAboutP-Further:Imagery and maps for remote sensing and GIS",
                   wuxTopAttach, versionLabel, wuxLeftAlign, versionLabel, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, logoArea, wuxElement, versionArea, wuxEnd);
  emptyArea = new WUXArea(this, "APEmptyA", wuxResizable, 3, wuxFrame, 1, wuxTopAttach, logoArea, wuxLeftAlign,
                          logoArea, wuxXSize, 10, wuxYSize, 4, wuxEnd);
  AddActionButton("APOkB", wuxText, "@@OK", wuxXSize, 50, wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                  AboutOkCB, wuxCallbackData, this, wuxEnd);
  AddActionButton("APInfoB", wuxText, "@YXTAboutP-Info:More Information", wuxCallbackCode, WUXSelectEvent::Code,
                  wuxCallbackFunction, LicenseInfoCB, wuxCallbackData, this, wuxEnd);

  // The title bar's close button ends the panel as its OK does.
  AddCallback(WUXCloseRequestEvent::Code, AboutOkCB, EvNormal, this, this);
  Popup(1, static_cast<const WUXArray*>(nullptr));
  // Drawing waits until after Popup because the context is made only for a realised pixmap;
  // otherwise the logo is left undrawn.
  if (logoPixmap->IsRealized()) {
    WUXDrawContext context(logoPixmap, wuxEnd);
    context.DrawImage(logo, 0, 0, 0, 0, logo->GetXSize(), logo->GetYSize());
  }
  // The image is needed no longer than this. Clearing the pointer keeps the destructor from
  // deleting it a second time.
  delete logo;
  logo = nullptr;
}

YXTAboutPanel::~YXTAboutPanel() {
  DestroyFullLicensePanel();
  std::free(textFile);
  std::free(product);
  delete logo;
  InitMembers();
}

// The text window is built on the first call and reused while it exists, so the file is read again
// only after DestroyFullLicensePanel has dropped the window. Each call pops it up modally.
void YXTAboutPanel::CreateFullLicensePanel() {
  if (product && textFile && !textWindow) {
    textWindow = new WUXWindow(this, "APTextW", wuxTitle, product, wuxModal, 1, wuxResizable, 0, wuxEnd);
    textHeadline = new WUXLabel(textWindow, "APTextL", wuxText, "@YXTAboutP-TextHead:About this program", wuxEnd);
    textBlock = new WUXTextBlock(textWindow, "APTextTB", wuxWidthInChars, 100, wuxHeightInChars, 30, wuxHasScrollBar, 3,
                                 wuxIsEditable, 0, wuxFont, 1, wuxTopAttach, textHeadline, wuxEnd);
    textBlock->SetText(ReadEtcText(textFile).c_str(), 0);
    textWindow->AddActionButton("APTextOkB", wuxText, "@@OK", wuxCallbackCode, WUXSelectEvent::Code,
                                wuxCallbackFunction, FullLicenseOkCB, wuxCallbackData, this, wuxEnd);
  }
  if (textWindow) textWindow->Popup(1, static_cast<const WUXArray*>(nullptr));
}

// The deletion is deferred because FullLicenseOkCB gets here from a button inside this very
// window, which must outlive its own event. Clearing textWindow makes a second call harmless and
// lets CreateFullLicensePanel build a new window.
void YXTAboutPanel::DestroyFullLicensePanel() {
  if (!textWindow) return;
  textWindow->Popdown();
  textWindow->RequestDeferredDelete();
  textWindow = nullptr;
  textHeadline = nullptr;
  textBlock = nullptr;
}

void YXTAboutPanel::AboutOkCB(XOMEvent* event) { Self(event)->Destroy(); }

void YXTAboutPanel::LicenseInfoCB(XOMEvent*) { YXTShowHelp(kInfoTopic); }

void YXTAboutPanel::FullLicenseOkCB(XOMEvent* event) { Self(event)->DestroyFullLicensePanel(); }
