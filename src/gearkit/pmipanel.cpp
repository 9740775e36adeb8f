// The application print-setup panel: the printer's type, colour, DPI and
// print size of the print manager's record, remembered as preferences.
#include <cstdio>
#include <string>

#include "base/low/nls.h"
#include "base/xom/events.h"
#include "gearkit/compat.h"
#include "gearkit/pmi.h"
#include "gearkit/wpref.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/window.h"

namespace {

// Edits the printer type, colour, DPI and print size of one PMIParms record through a window that
// is built once and reused. Open copies the record into the fields, Accept copies the fields back
// and stores their texts as preferences, and Cancel only hides the window, so the panel's own
// edits reach the record on Accept alone. The text arrays join the two sides: a number in the
// record is a position in its array, and the same strings serve as menu tokens.
constexpr const char* kTypes[] = {"PostScript", "Raster", "HPRTL", "HPGL", "PCL", "Unknown"};
// The order matters: the position of a text is the number kept in the record.
constexpr const char* kColours[] = {"Greyscale", "Colour"};
constexpr const char* kSizes[] = {"Actual Size", "Fit To Page"};
constexpr char kHelpTopic[] = "VODID|Print Manager|Application Print Setup";

// An index outside the list falls back to the first text, so a size of 5 shows "Actual Size".
template <size_t N>
const char* TextOf(const char* const (&list)[N], int index) {
  return index >= 0 && index < static_cast<int>(N) ? list[index] : list[0];
}

// The way back from TextOf, with the same fallback: null or an unknown text gives 0.
template <size_t N>
int IndexOf(const char* const (&list)[N], const char* text) {
  for (size_t i = 0; text && i < N; ++i)
    if (std::string(list[i]) == text) return static_cast<int>(i);
  return 0;
}

class PMIAppPrintPanel : public XOMEvObject {
 public:
  // Keeps the pointer to the record, which must outlive the panel, and needs seParent set to find
  // the display.
  explicit PMIAppPrintPanel(PMIParms* parms) : parms(parms) {
    const std::string title = std::string(parms->pszAppName ? parms->pszAppName : "") + " " +
                              NLSLookup("@PMI-AppPrintSetupW-PrintSetupTitle:Print Setup");
    window = new WUXWindow(parms->seParent->GetDisplay(), "AppPrintSetupW", wuxTitle, title.c_str(), wuxEnd);
    window->AddActionButton("AcceptB", wuxText, "@@Accept", wuxHintText, "@PMI-AcceptHint:Accept Current Print Setup",
                            wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction, AcceptCB, wuxCallbackData, this,
                            wuxEnd);
    window->AddActionButton("CancelB", wuxText, "@@Cancel", wuxHintText, "@PMI-CancelHint:Cancel Current Print Setup",
                            wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction, CancelCB, wuxCallbackData, this,
                            wuxEnd);
    window->AddActionButton("OptionsB", wuxText, "@PrintSetupLLL:Print Setup...", wuxHintText,
                            "@PMI-OptionsHint:Open Print Options Panel", wuxCallbackCode, WUXSelectEvent::Code,
                            wuxCallbackFunction, OptionsCB, wuxCallbackData, this, wuxEnd);
    window->AddActionButton("HelpB", wuxText, "@@Help", wuxHintText, "@PMI-HelpHint:Help For Application Print Setup",
                            wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction, WUHelpTopicCB, wuxCallbackData,
                            const_cast<char*>(kHelpTopic), wuxEnd);
    auto* area = new WUXArea(window, "PrinterA", wuxText, "@@Printer", wuxEnd);
    auto* typeL = new WUXLabel(area, "TypeL", wuxText, "@TypeL:Type:", wuxEnd);
    // Offers two of the texts in kTypes. The tokens must be spelled as they are there, since
    // IndexOf would turn any other spelling into 0.
    typeOM = new WUXOptionMenu(area, "TypeOM", wuxTokenString, "PostScript|Raster", wuxEnd);
    auto* colourL = new WUXLabel(area, "ColourL", wuxText, "@ColorL:Color:", wuxEnd);
    colourOM = new WUXOptionMenu(area, "ColourOM", wuxTokenString, "Greyscale|Colour", wuxEnd);
    auto* dpiL = new WUXLabel(area, "DPIL", wuxText, "@DPIL:DPI:", wuxEnd);
    dpiTF = new WUXTextField(area, "DPITF", wuxText, "000", wuxEnd);
    dpiTF->AddCallback(WUXValueChangedEvent::Code, DPICB, EvImmediate, nullptr, this);
    auto* sizeL = new WUXLabel(area, "PrintSizeL", wuxText, "@PMI-AppPrintSetupW-PrintSizeL:Print Size:", wuxEnd);
    sizeOM = new WUXOptionMenu(area, "PrintSizeOM", wuxTokenString, "Actual Size|Fit To Page", wuxEnd);
    WUXArrangeGrid(WUXOHorizontal, 4, 0, 0, wuxElement, typeL, wuxElement, typeOM, wuxElement, colourL, wuxElement,
                   colourOM, wuxElement, dpiL, wuxElement, dpiTF, wuxElement, sizeL, wuxElement, sizeOM, wuxEnd);
  }
  ~PMIAppPrintPanel() override {
    if (window) window->RequestDeferredDelete();
  }
  const char* GetClassName() const override { return "PMIAppPrintPanel"; }

  // Reads the record afresh each time, which also wipes edits left in the fields by an earlier
  // Cancel.
  void Open() {
    typeOM->SetText(TextOf(kTypes, parms->ePrinterType), 0);
    char dpi[32];
    std::snprintf(dpi, sizeof dpi, "%d", parms->nPrinterDPI);
    dpiTF->SetText(dpi, 0);
    colourOM->SetText(TextOf(kColours, parms->ePrintColour), 0);
    sizeOM->SetText(TextOf(kSizes, parms->ePrintSize), 0);
    window->Popup(0, static_cast<const WUXArray*>(nullptr));
  }

 private:
  // Works because each callback that uses it was registered with the panel itself as its user
  // data.
  static PMIAppPrintPanel* Of(XOMEvent* event) { return static_cast<PMIAppPrintPanel*>(event->GetUserData()); }

  // Nothing printable is no DPI: an empty field, no number or one below 1
  // reads 300.
  static void DPICB(XOMEvent* event) {
    WUXTextField* field = Of(event)->dpiTF;
    int dpi = 0;
    const char* text = field->GetText();
    // Reading stops at the first character that is no digit, so "72dpi" gives 72, while "abc" and
    // "0" both give 300. The cleaned number is written back into the field.
    if (!text || std::sscanf(text, "%d", &dpi) != 1 || dpi < 1) dpi = 300;
    char out[32];
    std::snprintf(out, sizeof out, "%d", dpi);
    field->SetText(out, 0);
  }
  static void AcceptCB(XOMEvent* event) {
    PMIAppPrintPanel* panel = Of(event);
    PMIParms* p = panel->parms;
    const char* type = panel->typeOM->GetText();
    const char* dpi = panel->dpiTF->GetText();
    const char* colour = panel->colourOM->GetText();
    const char* size = panel->sizeOM->GetText();
    p->ePrinterType = IndexOf(kTypes, type);
    int n = 0;
    // Text that holds no number leaves the record's DPI unchanged.
    if (dpi && std::sscanf(dpi, "%d", &n) == 1) p->nPrinterDPI = n;
    p->ePrintColour = IndexOf(kColours, colour);
    p->ePrintSize = IndexOf(kSizes, size);
    // The preferences take the texts and not the positions, so they do not depend on the order of
    // the arrays.
    WPrefSet("PMIPrinterType", type);
    WPrefSet("PMIPrinterDPI", dpi);
    WPrefSet("PMIColor", colour);
    WPrefSet("PMIPrintSize", size);
    panel->window->Popdown();
  }
  // Nothing has to be undone, since the fields are not copied to the record before Accept.
  static void CancelCB(XOMEvent* event) { Of(event)->window->Popdown(); }
  static void OptionsCB(XOMEvent* event) { PMIPrintOptionsPanel(Of(event)->parms); }

  PMIParms* parms;
  WUXWindow* window = nullptr;
  WUXOptionMenu* typeOM = nullptr;
  WUXOptionMenu* colourOM = nullptr;
  WUXTextField* dpiTF = nullptr;
  WUXOptionMenu* sizeOM = nullptr;
};

// The one panel, made on demand and kept from then on.
PMIAppPrintPanel* gPanel = nullptr;

}  // namespace

// The panel of the print manager's record, once it has started.
void PMIOpenAppPrintPanel(PMIParms* parms) {
  // The record of the first call is the one the panel stays bound to; later calls only reopen it,
  // and their argument is not looked at. Callers should keep passing the same record.
  if (!gPanel) gPanel = new PMIAppPrintPanel(parms);
  gPanel->Open();
}
