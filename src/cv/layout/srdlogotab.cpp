// The logo tab: its General page with the file, pixel size, paper size or resolution and preview, the file
// selection, loading and writing the logo, and the tab's registration.
#include "cv/layout/srdlogotab.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/units.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/layout/srdlgditem.h"
#include "cv/layout/srdlogo.h"
#include "cv/layout/srdquickstylelist.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/panel.h"
#include "gearkit/unitswidget.h"
#include "wux/button.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxttabcontrol.h"

namespace {

// Inches are the pivot between pixels and paper: pixels divided by dots per inch give inches, so
// both SizeChanged and UpdateSizeFields go through this unit, whatever unit the menu shows.
const char* Inches() { return NLSLookup("@@Inches"); }

// The tolerance is absolute. It serves as the zero test ahead of a division and as the "nothing
// changed" test in SetDPI, so a resolution that differs by less than 1e-9 counts as the same.
int Same(double a, double b) { return std::fabs(a - b) < 1e-9; }

// Two names of one file: the same text, or the same device and inode (a
// link, or another letter case on a file system that ignores case).
int SameFile(const std::string& a, const std::string& b) {
  if (a == b) return 1;
  std::error_code error;
  // The overload with an error code reports a missing or unreadable file there instead of
  // throwing. Such a pair counts as two different files, which makes LoadImage go on and try to
  // read the new one.
  return std::filesystem::equivalent(a, b, error) && !error;
}

// The format must hold exactly one %s. The blanks around it widen the label; text beyond 127
// characters is cut off by the buffer.
std::string Padded(const char* format, const char* text) {
  char shown[128];
  std::snprintf(shown, sizeof shown, format, text);
  return shown;
}

}  // namespace

SRDLogoTab::SRDLogoTab(TYRNMapArea* area, WUXParent* owner, const char* title, int modal, SRDObject* element,
                       SRDQuickStyleManager* manager, int withApply, int regenerateOnApply)
    : SurroundElementTab(area, owner, title, modal, "Vezide_Rozezi|SRDLogo:Using_a_Logo", element, manager, withApply,
                         regenerateOnApply) {
  mcRegisterTYRNClass("SRDLogoTab", "SurroundElementTab", nullptr);
  // Without a manager the tab gets no quick style list.
  if (manager) SetQuickStyleList(manager->GetList(4));
}

SRDLogoTab::~SRDLogoTab() {
  delete units;
  delete context;
  delete image;
}

// The pointers are cleared after the deletes because the destructor deletes the same three objects
// again; deleting null does nothing. The null units and context also turn LoadGeneral,
// UpdateSizeFields, WriteGeneral and DrawPreview into calls that leave the widgets alone. The file
// panel goes first, so that its callbacks can no longer reach this tab.
void SRDLogoTab::DestroyRespond() {
  CloseFilePanel();
  delete units;
  delete context;
  delete image;
  units = nullptr;
  context = nullptr;
  image = nullptr;
  fileField = widthField = heightField = dpiField = nullptr;
  preview = nullptr;
  SurroundElementTab::DestroyRespond();
}

void SRDLogoTab::CreateElementPages() {
  // Without tabs no widget is made and the pointers stay null, which is why the methods that load
  // and draw test them.
  if (!GetTabs()) return;
  auto* page = new WUXArea(GetTabs(), "QSLogoTab", wuxText, "@@General", wuxEnd);
  AddHelpTopic("QSLogoTab", "@@General", "Vezide_Rozezi|SRDLogo:Using_a_Logo");
  auto* inner = new WUXArea(page, "QSLogoTabGeneral", wuxEnd);
  auto* fileRow = new WUXArea(inner, "LogoFileA", wuxEnd);
  auto* fileLabel = new WUXLabel(fileRow, "LogoFileLabel", wuxText, "@LogoFileL:Logo file:", wuxEnd);
  fileField = new WUXTextField(fileRow, "GenLogoTF", wuxWidthInChars, 35, wuxEnd);
  browseButton = new WUXButton(fileRow, "LogoFileButton", wuxText, "@@Browse...", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, fileLabel, wuxElement, fileField, wuxElement, browseButton,
                 wuxEnd);
  fileField->AddCallback(WUXValueChangedEvent::Code, FileFieldCB, EvImmediate, this, nullptr);
  browseButton->AddCallback(WUXSelectEvent::Code, BrowseCB, EvImmediate, this, nullptr);

  auto* size = new WUXArea(inner, "SizeA", wuxFrame, 1, wuxEnd);
  auto* dimensions = new WUXLabel(size, "DimensionL", wuxText, "@@Dimensions", wuxEnd);
  // Until an image is loaded both pixel counts are 0 and the labels show this text instead of a
  // number.
  const std::string na = NLSLookup("@NA:N/A");
  auto* xLabel = new WUXLabel(size, "XPixelsL", wuxText, Padded("    %s   ", NLSLookup("@@X")).c_str(), wuxEnd);
  auto* yLabel = new WUXLabel(size, "YPixelsL", wuxText, Padded("    %s   ", NLSLookup("@@Y")).c_str(), wuxEnd);
  auto* pixelsLabel = new WUXLabel(size, "PixelL", wuxText, "@@Pixels", wuxEnd);
  pixelLabels[0] = new WUXLabel(size, "XPixelValueL", wuxText, Padded("    %s     ", na.c_str()).c_str(), wuxEnd);
  pixelLabels[1] = new WUXLabel(size, "YPixelValueL", wuxText, Padded("    %s    ", na.c_str()).c_str(), wuxEnd);
  auto* gap = new WUXLabel(size, "PixelGapL", wuxText, "", wuxEnd);
  auto* widthLabel = new WUXLabel(size, "WidthL", wuxText, "@@Width", wuxEnd);
  widthField = new WUXTextField(size, "WidthTF", wuxWidthInChars, 8, wuxFieldType, 1, wuxMin, 0.0, wuxClickInc, 1.0,
                                wuxText, "1.000", wuxEnd);
  StringList paperUnits = GetPaperUnitsList();
  unitsMenu = new WUXOptionMenu(size, "UnitsOM", wuxStringList, paperUnits, wuxEnd);
  DestroyStringList(paperUnits);
  auto* heightLabel = new WUXLabel(size, "HeightL", wuxText, "@@Height", wuxEnd);
  heightField = new WUXTextField(size, "HeightTF", wuxWidthInChars, 8, wuxFieldType, 1, wuxMin, 0.0, wuxClickInc, 1.0,
                                 wuxText, "1.000", wuxEnd);
  unitsLabel = new WUXLabel(size, "MM", wuxText, "@@Millimeters", wuxEnd);
  auto* resolutionLabel = new WUXLabel(size, "Resolution_L", wuxText, "@@Resolution", wuxEnd);
  dpiField = new WUXTextField(size, "DPI_TF", wuxWidthInChars, 8, wuxFieldType, 1, wuxMin, 1.0, wuxClickInc, 1.0,
                              wuxText, "1.000", wuxEnd);
  auto* dpiLabel = new WUXLabel(size, "DPI_L", wuxText, "@@dpi", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, dimensions, wuxElement, xLabel, wuxElement, yLabel, wuxElement,
                 pixelsLabel, wuxElement, pixelLabels[0], wuxElement, pixelLabels[1], wuxElement, gap, wuxElement,
                 widthLabel, wuxElement, widthField, wuxElement, unitsMenu, wuxElement, heightLabel, wuxElement,
                 heightField, wuxElement, unitsLabel, wuxElement, resolutionLabel, wuxElement, dpiField, wuxElement,
                 dpiLabel, wuxEnd);
  widthField->AddCallback(WUXValueChangedEvent::Code, SizeCB, EvImmediate, this, nullptr);
  heightField->AddCallback(WUXValueChangedEvent::Code, SizeCB, EvImmediate, this, nullptr);
  dpiField->AddCallback(WUXValueChangedEvent::Code, DPICB, EvImmediate, this, nullptr);
  unitsMenu->AddCallback(WUXValueChangedEvent::Code, UnitsCB, EvImmediate, this, nullptr);

  auto* previewArea = new WUXArea(inner, "PreviewA", wuxFrame, 1, wuxEnd);
  preview = new WUXPixmap(previewArea, "ImagePixmapViewer", wuxXSize, kPreviewSize, wuxYSize, kPreviewSize, wuxEnd);
  previewBox = new WUXCheckBox(previewArea, "PixmapPreviewCB", wuxText, "@@Preview", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, preview, wuxElement, previewBox, wuxEnd);
  previewBox->AddCallback(WUXSelectEvent::Code, PreviewCB, EvImmediate, this, nullptr);
  preview->AddCallback(WUXExposeEvent::Code, ExposeCB, EvImmediate, this, nullptr);
  // The context draws into the preview, so the preview must exist first. An expose that arrives
  // before this point finds no context and DrawPreview returns.
  context = new WUXDrawContext(preview, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, fileRow, wuxElement, size, wuxElement, previewArea, wuxEnd);

  // The order matters: GetValues in WriteGeneral is read as width first, height second, and
  // refused unless it returns exactly two values. A further field added here would stop the tab
  // from writing anything.
  units = new UpdateUnitsWidget(0);
  units->AddField(widthField, 0, 0, 0);
  units->AddField(heightField, 0, 0, 0);
  units->SetValue(SRDMillimeters(), widthField, 1.0);
  units->SetValue(SRDMillimeters(), heightField, 1.0);
}

// Falls back to millimetres while there is no menu or its text is blank, so callers get a usable
// unit name in every case.
const char* SRDLogoTab::ShownUnits() const {
  const char* text = unitsMenu ? unitsMenu->GetText() : nullptr;
  return text && *text ? text : SRDMillimeters();
}

// ---------------------------------------------------------------- loading

void SRDLogoTab::LoadValues() { LoadGeneral(1); }

void SRDLogoTab::LoadGeneral(int fromElement) {
  auto* logo = dynamic_cast<SRDLogo*>(GetShownElement());
  // The cast gives null when the shown element is not a logo or there is none; the fields then
  // keep their values and only the units and the preview are refreshed.
  if (!units) {
    DrawPreview();
    return;
  }
  // With fromElement 0, as after a change of unit, the logo is not read again: sizes the user has
  // typed but not applied survive and are merely shown in the other unit.
  if (fromElement && logo) {
    // The counter tells the field callbacks that the tab itself is changing the texts. It is a
    // count and not a flag because LoadFile and UpdateSizeFields raise it again inside this block,
    // and leaving them must not end the outer protection.
    ++updating;
    LoadFile(logo->GetLogoFile().c_str(), 0);
    // The logo's own pixel counts are set even if its file could not be loaded. They come before
    // the resolution, since SetDPI derives the paper size from them: 600 pixels at 300 dpi give 2
    // inches.
    SetPixelWidth(logo->GetImageWidth(), 0);
    SetPixelHeight(logo->GetImageHeight(), 0);
    --updating;
    SetDPI(logo->GetDPI(), 1);
  }
  units->SetUnits(ShownUnits());
  unitsLabel->SetText(ShownUnits(), 0);
  DrawPreview();
}

void SRDLogoTab::LoadFile(const char* file, int recompute) {
  // The cases differ in what the user hears: a missing file is reported here, an unreadable one
  // inside LoadImage, and an empty name not at all.
  if (file && *file && DKCheck(file) && LoadImage(file)) {
    // SetDPI is told not to refresh because it returns early when the resolution is unchanged,
    // although the pixel counts may be new. The explicit UpdateSizeFields after it covers both
    // cases, and must follow so that it uses the new resolution.
    if (recompute) SetDPI(SRDLogo::DefaultDPIFor(GetArea(), pixelWidth), 0);
    UpdateSizeFields(ShownUnits());
    DrawPreview();
  } else if (file && *file && !DKCheck(file)) {
    PostMessageF("%s %s", NLSLookup("@LogoFileMissing:The logo file does not exist:"), file);
  }
  // The field is set to the path really in use. After a failed load or an emptied field the
  // previous file's name therefore comes back, and the shown name and the image stay in step.
  ++updating;
  if (fileField) fileField->SetText(path.c_str(), 0);
  --updating;
}

int SRDLogoTab::LoadImage(const char* file) {
  if (!file) return 0;
  // The file already shown, under whatever name, is not read again.
  if (!path.empty() && SameFile(file, path)) return 1;
  DebugOver(1, "<Loading %s>\n", file);
  FILE* fp = nullptr;
  // Opening, measuring and closing are trapped one by one. A failure leaves fp null or the sizes
  // at 0, which the check further down catches, and a file whose size could not be read is still
  // closed.
  IMPTrapCallHere([&] { fp = GDBTestOpen(file) ? GDBOpen(file, "r") : nullptr; });
  int pixels = 0, lines = 0, channels = 0;
  if (fp) IMPTrapCallHere([&] { GDBSizeInfo(fp, &pixels, &lines, &channels); });
  if (fp) IMPTrapCallHere([&] { GDBClose(fp); });
  // The file is closed by now; fp is only compared with null to learn whether the opening
  // succeeded.
  if (!fp || pixels <= 0 || lines <= 0) {
    // The logo keeps its image; the user learns why the new one was not
    // taken.
    PostMessageF("%s %s", NLSLookup("@LogoNotImage:The logo file cannot be read as an image:"), file);
    return 0;
  }
  // Nothing in the tab has changed up to here, so a rejected file leaves the old image, counts and
  // path intact. The size fields are not refreshed yet, because LoadFile may still replace the
  // resolution.
  SetPixelWidth(pixels, 0);
  SetPixelHeight(lines, 0);
  delete image;
  image = nullptr;
  // This must precede the new image, which is created at the fitted size and not at the file's
  // full pixel size.
  FitPreview(pixels, lines);
  image = new WUXImage(file, previewWidth, previewHeight, -1, -1, -1);
  // The path is set last. CanAddQuickStyle and WriteGeneral rely on it being empty or naming a
  // file whose size was read.
  path = file;
  return 1;
}

// The longer side fills the preview, the other keeps the proportions and is centred. An image of
// 400 by 100 pixels has ratio 4 and becomes 200 by 50 at (0, 75); one of 100 by 400 becomes 50 by
// 200 at (75, 0). A size that is not positive is treated as square.
void SRDLogoTab::FitPreview(int width, int height) {
  const double ratio = width > 0 && height > 0 ? static_cast<double>(width) / height : 1.0;
  if (height < width) {
    previewWidth = kPreviewSize;
    previewHeight = static_cast<int>(std::lround(kPreviewSize / ratio));
    previewX = 0;
    previewY = (kPreviewSize - previewHeight) / 2;
  } else {
    previewWidth = static_cast<int>(std::lround(ratio * kPreviewSize));
    previewHeight = kPreviewSize;
    previewX = (kPreviewSize - previewWidth) / 2;
    previewY = 0;
  }
}

void SRDLogoTab::DrawPreview() {
  if (!context) return;
  // The area is cleared even if no image follows; this is how unpressing the preview box removes
  // the picture.
  context->ClearArea(0, 0, kPreviewSize, kPreviewSize);
  if (previewBox && previewBox->GetPressed() && !path.empty() && image)
    context->DrawImage(image, 0, 0, previewX, previewY, previewWidth, previewHeight);
}

// An equal count changes nothing, so the "N/A" label stays while the count is still 0. Callers
// that set both counts pass update 0 to avoid showing a size from one new and one old count.
void SRDLogoTab::SetPixelWidth(int count, int update) {
  if (count == pixelWidth) return;
  pixelWidth = count;
  char text[32];
  std::snprintf(text, sizeof text, "%d", count);
  if (pixelLabels[0]) pixelLabels[0]->SetText(text, 0);
  if (update) UpdateSizeFields(ShownUnits());
}

void SRDLogoTab::SetPixelHeight(int count, int update) {
  if (count == pixelHeight) return;
  pixelHeight = count;
  char text[32];
  std::snprintf(text, sizeof text, "%d", count);
  if (pixelLabels[1]) pixelLabels[1]->SetText(text, 0);
  if (update) UpdateSizeFields(ShownUnits());
}

// A typed length sets the resolution, and through it the other length, so the image keeps its
// proportions. With 600 by 300 pixels, a width of 50.8 mm is 2 inches, hence 300 dpi, and the
// height becomes 1 inch or 25.4 mm.
void SRDLogoTab::SizeChanged(int height) {
  WUXTextField* field = height ? heightField : widthField;
  const int count = height ? pixelHeight : pixelWidth;
  double inches = 0;
  const double value = std::atof(field->GetText() ? field->GetText() : "0");
  // If the units cannot be converted, the number is taken as inches.
  if (!ConvertUnitsFromTo(ShownUnits(), value, Inches(), &inches)) inches = value;
  // A length of zero, or text that atof cannot read, gives resolution 0 instead of a division by
  // zero; UpdateSizeFields then shows both lengths as 0.
  SetDPI(Same(inches, 0.0) ? 0.0 : count / inches, 1);
}

void SRDLogoTab::SetDPI(double value, int update) {
  if (Same(value, resolution)) return;
  resolution = value;
  if (update) UpdateSizeFields(ShownUnits());
}

void SRDLogoTab::UpdateSizeFields(const char* shown) {
  if (!units) return;
  const char* unit = shown && *shown ? shown : SRDMillimeters();
  // Resolution 0 stands for no size. Otherwise 1200 by 600 pixels at 300 dpi give 4 by 2 inches.
  const double width = Same(resolution, 0.0) ? 0.0 : pixelWidth / resolution;
  const double height = Same(resolution, 0.0) ? 0.0 : pixelHeight / resolution;
  char text[64];
  // Only the shown text is rounded. For 1000 pixels over 70 mm the resolution stays 362.857...,
  // while the field reads 362.86; as updating is raised below, DPICB does not read the rounded
  // text back.
  std::snprintf(text, sizeof text, "%0.2f", resolution);
  ++updating;
  dpiField->SetText(text, 0);
  units->SetValue(Inches(), widthField, width);
  units->SetValue(Inches(), heightField, height);
  units->SetUnits(unit);
  unitsMenu->SetText(unit, 0);
  unitsLabel->SetText(unit, 0);
  --updating;
}

void SRDLogoTab::SetUnits(const char* shown) {
  if (!unitsMenu || !shown) return;
  unitsMenu->SetText(shown, 0);
  LoadGeneral(0);
}

// ---------------------------------------------------------------- writing

void SRDLogoTab::WriteGeneral(SRDObject* element) {
  auto* logo = dynamic_cast<SRDLogo*>(element);
  if (!logo || !units) return;
  int count = 0;
  // The array is ours to free, and the lengths come in millimetres whatever unit is shown.
  std::unique_ptr<double[]> values(units->GetValues(SRDMillimeters(), &count));
  if (!values || count != 2) return;
  // Without a loaded file the logo keeps the one it has; the sizes are written all the same.
  if (!path.empty()) logo->SetLogoFile(path.c_str());
  // The lengths are written in millimetres: so is the unit they are in.
  logo->SetLogoUnits("@@Millimeters");
  logo->SetLogoWidth(values[0]);
  logo->SetLogoHeight(values[1]);
  logo->SetDPI(resolution, 0);
}

void SRDLogoTab::ApplyToElement(SRDObject* element) { WriteGeneral(element); }

// ------------------------------------------------------------ file choice

void SRDLogoTab::Browse() {
  // One panel is kept at a time, and a second request brings up the one already there.
  if (filePanel) {
    filePanel->Popup();
    return;
  }
  filePanel = new SelectFilePanel(GetWindow(), "@ImageFile:Select an image file", "RUZedo|File_Selection",
                                  "All Files (*.*) *.*", nullptr, nullptr, PANFileMustExist, 0, 0);
  if (!filePanel->GetSelector()) {
    filePanel->DestroyNow();
    filePanel = nullptr;
    return;
  }
  filePanel->AddCallback(PANTerminateEvent::Code, FileChosenCB, EvImmediate, this, nullptr);
  // CloseFilePanel removes both callbacks, so a popdown handled first would lose the chosen file.
  // The choice is registered at EvImmediate, the popdown at EvLow.
  filePanel->AddCallback(WUXPopdownEvent::Code, FilePanelGoneCB, EvLow, this, nullptr);
  filePanel->Popup();
}

void SRDLogoTab::CloseFilePanel() {
  if (!filePanel) return;
  // The callbacks aimed at this tab go before the panel does, so that closing it cannot call back
  // into the tab. The pointer is cleared so that the next Browse makes a new panel.
  filePanel->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  filePanel->Destroy();
  filePanel = nullptr;
}

void SRDLogoTab::FileChosenCB(XOMEvent* event) {
  auto* tab = static_cast<SRDLogoTab*>(event->GetTarget());
  auto* chooser = static_cast<SelectFilePanel*>(event->GetSource());
  // The name is copied so that it lasts through the whole load, whatever becomes of the panel's
  // own text. A choice without a file is ignored.
  if (chooser && chooser->GetChosenFile()) tab->LoadFile(std::string(chooser->GetChosenFile()).c_str(), 1);
}

void SRDLogoTab::FilePanelGoneCB(XOMEvent* event) { static_cast<SRDLogoTab*>(event->GetTarget())->CloseFilePanel(); }

void SRDLogoTab::BrowseCB(XOMEvent* event) { static_cast<SRDLogoTab*>(event->GetTarget())->Browse(); }

void SRDLogoTab::FileFieldCB(XOMEvent* event) {
  auto* tab = static_cast<SRDLogoTab*>(event->GetTarget());
  if (tab->updating || !tab->fileField) return;
  // A copy is needed because LoadFile rewrites this field's text.
  const std::string typed = tab->fileField->GetText() ? tab->fileField->GetText() : "";
  tab->LoadFile(typed.c_str(), 1);
}

void SRDLogoTab::SizeCB(XOMEvent* event) {
  auto* tab = static_cast<SRDLogoTab*>(event->GetTarget());
  // Both length fields share this callback; the event's source tells which of them was edited.
  if (!tab->updating) tab->SizeChanged(event->GetSource() == tab->heightField);
}

void SRDLogoTab::DPICB(XOMEvent* event) {
  auto* tab = static_cast<SRDLogoTab*>(event->GetTarget());
  if (tab->updating || !tab->dpiField) return;
  tab->SetDPI(std::atof(tab->dpiField->GetText() ? tab->dpiField->GetText() : "0"), 1);
}

void SRDLogoTab::UnitsCB(XOMEvent* event) {
  auto* tab = static_cast<SRDLogoTab*>(event->GetTarget());
  if (!tab->updating) tab->LoadGeneral(0);
}

void SRDLogoTab::PreviewCB(XOMEvent* event) { static_cast<SRDLogoTab*>(event->GetTarget())->DrawPreview(); }

void SRDLogoTab::ExposeCB(XOMEvent* event) { static_cast<SRDLogoTab*>(event->GetTarget())->DrawPreview(); }

namespace {

// A plain function with the signature the registration expects; the caller gets a new tab for the
// element class "SRDLogo".
SurroundElementTab* MakeLogoTab(TYRNMapArea* area, WUXParent* owner, const char* title, int modal, SRDObject* element,
                                SRDQuickStyleManager* manager, int withApply, int regenerateOnApply) {
  return new SRDLogoTab(area, owner, title, modal, element, manager, withApply, regenerateOnApply);
}

}  // namespace

void SRDRegisterLogoTab() { SRDRegisterElementTab("SRDLogo", MakeLogoTab); }
