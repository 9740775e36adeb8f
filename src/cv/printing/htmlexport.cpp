// The web publishing format: its panel of captions, picture format and
// picture size, the picture cut from the map by the raster export, and the
// page that shows it.
#include "cv/printing/htmlexport.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/help/domwriter.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/omxrst/mapscale.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "gearkit/wpref.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"

namespace {

// Publishes the map view as a web page: a JPEG picture is cut from the map by the raster export,
// and a small HTML page with two captions shows it. Export checks the typed captions and sizes,
// writes the picture and then the page. GetRasterParameters turns the chosen mode into a raster
// size and a region of that raster, which is all the device receives. The same checks also run as
// callbacks while the user edits the panel, so typed values fall back to defaults taken from the
// preferences and the view.
enum { kJpegFormat = 26, kTiffFormat = 7 };
// The page a picture is fitted on: Letter at 72 dots per inch.
constexpr double kLetterWidth = 215.9, kLetterHeight = 279.4, kPageDPI = 72;

bool Empty(const char* text) { return !text || !*text; }

bool HasDigit(const char* text) {
  for (const char* c = text; c && *c; ++c)
    if (*c >= '0' && *c <= '9') return true;
  return false;
}

// Stricter than atoi: a sign, a blank or a point fails, and so does an empty text.
bool OnlyDigits(const char* text) {
  if (Empty(text)) return false;
  for (const char* c = text; *c; ++c)
    if (*c < '0' || *c > '9') return false;
  return true;
}

// A missing preference becomes an empty string, so that callers can join it without a test.
std::string Pref(const char* key) {
  const char* value = WPrefFetch(key);
  return value ? value : "";
}

// Rows a band for a region: about a million pixels a band, at least one
// band, a multiple of 8.
int BandRowsFor(int pixels, int rows) {
  // For 2000 pixels by 3000 rows a band may hold 500 rows, which makes 6 bands of 500 rows,
  // rounded up to 504. The lower limits of 1 keep each division from dividing by 0.
  const int perBand = std::max(1, 1000000 / std::max(1, pixels));
  const int bands = std::max(1, rows / perBand);
  const int bandRows = std::max(1, rows / bands);
  return (bandRows + 7) / 8 * 8;
}

// A paper rectangle in millimetres, y up from the bottom.
struct PaperBox {
  // The lower left corner is (x0, y0), the upper right one (x1, y1).
  double x0, y0, x1, y1;
  double Width() const { return x1 - x0; }
  double Height() const { return y1 - y0; }
};

// The union of the paper rectangles of the map's areas; the whole paper
// without areas.
PaperBox AreasExtent(TYRNMap* map) {
  PaperBox box{0, 0, map->GetPaperWidth(), map->GetPaperHeight()};
  // Tells the first area, which replaces the whole paper, from the later ones, which are joined to
  // it.
  bool any = false;
  for (int i = 0; i < map->GetChildCount(); ++i) {
    auto* area = dynamic_cast<TYRNMapArea*>(map->GetChild(i));
    if (!area) continue;
    double x = 0, y = 0, width = 0, height = 0;
    area->GetPaperPosition(&x, &y);
    area->GetPaperSize(&width, &height);
    // An area without a size is left out; its position alone would stretch the union.
    if (width <= 0 || height <= 0) continue;
    const PaperBox one{x, y, x + width, y + height};
    // Areas from 10 to 60 and from 40 to 100 across give a box from 10 to 100, including any gap
    // between areas.
    box = any ? PaperBox{std::min(box.x0, one.x0), std::min(box.y0, one.y0), std::max(box.x1, one.x1),
                         std::max(box.y1, one.y1)}
              : one;
    any = true;
  }
  return box;
}

// This callback and the three after it get the format as the event's target; an event with another
// target does nothing.
void CaptionsCB(XOMEvent* event) {
  if (auto* format = dynamic_cast<TKVExportHTML*>(event->GetTarget())) format->CheckCaptions();
}
void SizeCB(XOMEvent* event) {
  if (auto* format = dynamic_cast<TKVExportHTML*>(event->GetTarget())) format->CheckSize();
}
void ModeCB(XOMEvent* event) {
  if (auto* format = dynamic_cast<TKVExportHTML*>(event->GetTarget())) format->SelectMode();
}
void ResetCB(XOMEvent* event) {
  if (auto* format = dynamic_cast<TKVExportHTML*>(event->GetTarget())) format->ResetDefault();
}

}  // namespace

TKVExportHTML::TKVExportHTML(WUXParent* manager, TYRNViewWindow* window)
    : TKVExportRaster(manager, "TKVExportHTMLEF", window) {
  WUXArea* area = GetOptionsArea();
  // Without an options area the controls stay null, and the methods below test for that.
  if (!area) return;
  auto* text = new WUXArea(area, "TextFieldA", wuxEnd);
  auto* titleLabel = new WUXLabel(text, "TopCaptionL", wuxText, "@TKVExport-TopCaption:Title: ", wuxEnd);
  title = new WUXTextField(text, "TopCaptionTF", wuxWidthInChars, 30, wuxEnd);
  auto* subTitleLabel = new WUXLabel(text, "BottomCaptionL", wuxText, "@TKVExport-BottomCaption:Sub-Title: ", wuxEnd);
  subTitle = new WUXTextField(text, "BottomCaptionTF", wuxWidthInChars, 30, wuxEnd);
  auto* formatLabel =
      new WUXLabel(text, "FormatSelectionL", wuxText, "@TKVExport-FormatSelection:Format Selection: ", wuxEnd);
  picture = new WUXOptionMenu(text, "TKVExportFormatManagerOM", wuxTokenString, "@TKVExport-JPEG:JPEG|@@TIFF", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, titleLabel, wuxElement, title, wuxElement, subTitleLabel,
                 wuxElement, subTitle, wuxElement, formatLabel, wuxElement, picture, wuxEnd);

  auto* radio = new WUXArea(area, "RadioButtonA", wuxEnd);
  radio->Place(wuxTopAttach, text, wuxEnd);
  WUXRadioButton* buttons[] = {
      new WUXRadioButton(radio, "PrintScreenRB", wuxText, "@TKVExport-PrintScreen:Print screen", wuxEnd),
      new WUXRadioButton(radio, "PageSizeRB", wuxText, "@TKVExport-PageSize:Page size", wuxEnd),
      new WUXRadioButton(radio, "UserSpecRB", wuxText, "@TKVExport-UserSpec:User specified", wuxEnd)};
  modes = new WUXRadioManager(radio, "DisplayTypeRM", wuxEnd);
  // The buttons are added in the order of the array, which the mode constants compared with the
  // selection have to follow.
  for (WUXRadioButton* button : buttons) modes->AddRadioButton(button);
  modes->SetSelection(kPrintScreen, 0, 0);
  userArea = new WUXArea(radio, "UserSpecA", wuxEnd);
  auto* pixelsLabel = new WUXLabel(userArea, "PixelsL", wuxText, "@TKVExport-Pixels:Pixels: ", wuxEnd);
  pixelsField = new WUXTextField(userArea, "PixelsTF", wuxWidthInChars, 10, wuxEnd);
  fixResolution = new WUXCheckBox(userArea, "FixResCB", wuxText, "@TKVExport-FixResolution:Fix Resolution", wuxEnd);
  auto* linesLabel = new WUXLabel(userArea, "LinesL", wuxText, "@TKVExport-Lines:Lines: ", wuxEnd);
  linesField = new WUXTextField(userArea, "LinesTF", wuxWidthInChars, 10, wuxEnd);
  reset = new WUXButton(userArea, "ResetB", wuxText, "@TkvExport-ResetDefault:Reset default", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, pixelsLabel, wuxElement, pixelsField, wuxElement, fixResolution,
                 wuxElement, linesLabel, wuxElement, linesField, wuxElement, reset, wuxEnd);
  WUXArrangeGrid(WUXOVertical, 1, 0, 0, wuxElement, buttons[0], wuxElement, buttons[1], wuxElement, buttons[2],
                 wuxElement, userArea, wuxEnd);

  // The view's visible size is the default picture size. It has to be stored before ResetDefault,
  // which writes it into the fields.
  if (TYRNWUXView* view = window ? window->GetView() : nullptr) {
    defaultPixels = view->GetViewportXSize();
    defaultLines = view->GetViewportYSize();
    ResetDefault();
    title->SetText(DefaultTitle().c_str(), 0);
    subTitle->SetText(DefaultSubTitle().c_str(), 0);
    picture->SetSelection(kPictureJPEG, 0, 0);
    fixResolution->SetPressed(1, 0);
  }
  // The callbacks are added once the fields hold their first texts, so they serve later edits.
  for (WUXTextField* field : {title, subTitle})
    field->AddCallback(WUXValueChangedEvent::Code, CaptionsCB, EvImmediate, this, nullptr);
  for (WUXTextField* field : {pixelsField, linesField})
    field->AddCallback(WUXValueChangedEvent::Code, SizeCB, EvImmediate, this, nullptr);
  modes->AddCallback(WUXValueChangedEvent::Code, ModeCB, EvImmediate, this, nullptr);
  reset->AddCallback(WUXSelectEvent::Code, ResetCB, EvNormal, this, nullptr);
  // The panel starts in print screen mode, where the typed size is not used.
  userArea->SetSensitive(0);
}

std::string TKVExportHTML::DefaultTitle() { return Pref("WebPageCreditText"); }

// With an address the result is a link showing the text, or the address itself if there is no
// text; without one it is the plain text, which may be empty. The address is escaped because it
// stands inside a quoted attribute.
std::string TKVExportHTML::DefaultSubTitle() {
  const std::string text = Pref("WebPageCreditText"), address = Pref("WebPageCreditAddress");
  if (address.empty()) return text;
  return "<A HREF='" + EscapeMarkup(address.c_str()) + "'>" + (text.empty() ? address : text) + "</A>";
}

std::string TKVExportHTML::PictureName(const char* pageName, int pictureFormat) {
  std::string name = pageName ? pageName : "";
  // The extension is the base name's last dot; a dot in a folder is not one.
  const size_t slash = name.find_last_of("/\\");
  // "plan.html" becomes "plan.jpg", while "maps.v2/plan" keeps its folder and becomes
  // "maps.v2/plan.jpg".
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.erase(dot);
  return name + (pictureFormat == kPictureTIFF ? ".tif" : ".jpg");
}

void TKVExportHTML::Show(int visible) {
  TKVExportRaster::Show(visible);
  // The sensitivity of the size fields is set again each time the panel appears.
  if (visible) SelectMode();
}

void TKVExportHTML::SelectMode() {
  // A missing mode control counts as any mode but the user's own, so the size fields stay locked.
  const int user = modes && modes->GetSelection() == kUserSpecified;
  if (userArea) userArea->SetSensitive(user);
  if (user && pixelsField) pixelsField->SetFocus();
}

void TKVExportHTML::CheckCaptions() {
  if (!title || !subTitle) return;
  // One empty caption brings both back to their defaults, so that they match again.
  if (Empty(title->GetText()) || Empty(subTitle->GetText())) {
    title->SetText(DefaultTitle().c_str(), 0);
    subTitle->SetText(DefaultSubTitle().c_str(), 0);
    return;
  }
  // Past this point each caption is judged alone, and a single digit is enough to replace it:
  // "Plan 2" goes back to the default, "Plan" stays.
  if (HasDigit(title->GetText())) title->SetText(DefaultTitle().c_str(), 0);
  if (HasDigit(subTitle->GetText())) subTitle->SetText(DefaultSubTitle().c_str(), 0);
}

void TKVExportHTML::CheckSize() {
  if (!pixelsField || !linesField) return;
  const char* pixels = pixelsField->GetText();
  const char* lines = linesField->GetText();
  // A size of 1 or less, or text without a leading number, resets both fields together.
  if (Empty(pixels) || Empty(lines) || std::atoi(pixels) <= 1 || std::atoi(lines) <= 1) {
    ResetDefault();
    return;
  }
  const std::string pixelsDefault = std::to_string(defaultPixels), linesDefault = std::to_string(defaultLines);
  // atoi reads "640x" as 640 and lets it through the test above; here that field alone returns to
  // its default.
  if (!OnlyDigits(pixels)) pixelsField->SetText(pixelsDefault.c_str(), 0);
  if (!OnlyDigits(lines)) linesField->SetText(linesDefault.c_str(), 0);
}

// Serves the constructor, the reset button and CheckSize, so the three agree on what the default
// is.
void TKVExportHTML::ResetDefault() {
  char text[32];
  std::snprintf(text, sizeof text, "%d", defaultPixels);
  if (pixelsField) pixelsField->SetText(text, 0);
  std::snprintf(text, sizeof text, "%d", defaultLines);
  if (linesField) linesField->SetText(text, 0);
}

TKVRasterParams_t* TKVExportHTML::GetRasterParameters() {
  TKVRasterParams_t* p = GetParams();
  *p = TKVRasterParams_t{};
  p->bitsPerPixel = 24;
  TYRNViewWindow* window = GetViewWindow();
  TYRNWUXView* view = window ? window->GetView() : nullptr;
  TYRNMap* map = window ? window->GetMap() : nullptr;
  // Without a view, a map or a paper size the structure goes back with its sizes at 0; only the
  // bits per pixel are set.
  if (!view || !map || map->GetPaperWidth() <= 0 || map->GetPaperHeight() <= 0) return p;
  const XOMRect viewport = view->GetViewport();
  const int W = static_cast<int>(std::lround(view->GetRasterXSize()));
  const int H = static_cast<int>(std::lround(view->GetRasterYSize()));
  if (W <= 0 || H <= 0 || viewport.width <= 0 || viewport.height <= 0) return p;
  const double paperWidth = map->GetPaperWidth(), paperHeight = map->GetPaperHeight();
  p->paperWidth = paperWidth;
  p->paperHeight = paperHeight;
  // The factor 25.4 turns dots per millimetre into dots per inch.
  p->resolution = view->GetResolution() * 25.4;
  p->rasterWidth = W;
  p->rasterHeight = H;
  const int mode = modes ? modes->GetSelection() : kPrintScreen;
  if (mode == kPageSize) {
    // What the view shows of the paper, y up from the bottom.
    const PaperBox shown{viewport.x * paperWidth / W, paperHeight - (viewport.y + viewport.height) * paperHeight / H,
                         (viewport.x + viewport.width) * paperWidth / W, paperHeight - viewport.y * paperHeight / H};
    PaperBox extent = AreasExtent(map);
    double xScale = kLetterWidth / paperWidth, yScale = kLetterHeight / paperHeight;
    // If the view shows less than the areas' extent in either direction, the user has zoomed in;
    // then the visible part is published and fitted on the page instead.
    if (shown.Width() < extent.Width() || shown.Height() < extent.Height()) {
      extent = shown;
      xScale = kLetterWidth / shown.Width();
      yScale = kLetterHeight / shown.Height();
    }
    // The smaller factor makes both directions fit: paper of 431.8 by 279.4 mm gives 0.5 and 1, so
    // 0.5 is used.
    const double scale = std::min(xScale, yScale);
    p->paperWidth = paperWidth * scale;
    p->paperHeight = paperHeight * scale;
    int pixels = 0, rows = 0, bandRows = 0;
    double bandHeight = 0;
    // Only the raster size is kept from this call; the band values are dropped because the region
    // is sent as one band.
    ComputeOffsetParams(p->paperWidth, p->paperHeight, kPageDPI, &pixels, &bandRows, &rows, &bandHeight);
    p->resolution = kPageDPI;
    p->rasterWidth = pixels;
    p->rasterHeight = rows;
    // The extent is still in millimetres of the unscaled paper, so it is divided by the unscaled
    // size, not by the one stored in the parameters.
    region[0] = static_cast<int>(std::lround(extent.x0 * pixels / paperWidth));
    // Rows count from the top, so the upper edge is the start: y1 = 180 on 200 mm paper with 400
    // rows gives row 40.
    region[1] = static_cast<int>(std::lround((paperHeight - extent.y1) * rows / paperHeight));
    region[2] = static_cast<int>(extent.Width() * pixels / paperWidth);
    region[3] = static_cast<int>(extent.Height() * rows / paperHeight);
    p->bandRows = region[3];
  } else if (mode == kUserSpecified) {
    // Run again here because the fields are read with atoi next; afterwards they hold digits or
    // the defaults.
    CheckSize();
    const int typedPixels = pixelsField ? std::atoi(pixelsField->GetText()) : defaultPixels;
    const int typedLines = linesField ? std::atoi(linesField->GetText()) : defaultLines;
    // A fixed resolution keeps the view's raster and only changes how much of it is cut, from the
    // viewport's corner on.
    if (fixResolution && fixResolution->GetPressed()) {
      region[0] = viewport.x;
      region[1] = viewport.y;
      // The region stays on the raster.
      region[2] = region[0] + typedPixels > W ? W - region[0] : typedPixels;
      region[3] = region[1] + typedLines > H ? H - region[1] : typedLines;
    } else {
      // The typed size is a limit, not the exact result, because the proportions are kept: a
      // viewport of 800 by 600 with 400 by 400 typed gives 0.5 and a picture of 400 by 300.
      const double scale = std::min(double(typedPixels) / viewport.width, double(typedLines) / viewport.height);
      // The whole raster shrinks or grows by the same factor as the region, so the region still
      // covers the part of the map that the view shows.
      p->rasterWidth = std::trunc(scale * W);
      p->rasterHeight = std::trunc(scale * H);
      region[0] = static_cast<int>(std::lround(viewport.x * scale));
      region[1] = static_cast<int>(std::lround(viewport.y * scale));
      region[2] = static_cast<int>(std::lround(viewport.width * scale));
      region[3] = static_cast<int>(std::lround(viewport.height * scale));
    }
    p->bandRows = BandRowsFor(region[2], region[3]);
  } else {
    // Print screen takes the viewport as it is, in one band.
    region[0] = viewport.x;
    region[1] = viewport.y;
    region[2] = viewport.width;
    region[3] = viewport.height;
    p->bandRows = viewport.height;
  }
  // The device receives the region only.
  p->pixels = region[2];
  p->rows = region[3];
  // The pointer leads to the format's own array, so the next call of this method changes the
  // region seen through it.
  p->region = region;
  return p;
}

std::string TKVExportHTML::WritePicture(const char* pageName) {
  const int format = picture ? picture->GetSelection() : kPictureJPEG;
  const std::string name = PictureName(pageName, format);
  if (format == kPictureTIFF) {
    // TIFF is written by a plug-in that is not part of the system; an
    // older picture stays as it is.
    IMPError(-1, IMP_WARNING,
             NLSLookup("@TKVExport-NoTIFF:Unable to find TIFF support shared libraries (%s).\n  Open of %s failed.\n"),
             "TIFF", name.c_str());
    // An empty name tells Export that there is no picture, and no page is written.
    return std::string();
  }
  // An older picture is removed before the export; if it is still there afterwards, the export
  // stops, so that the page never shows an outdated picture as the new one.
  if (access(name.c_str(), F_OK) == 0) {
    unlink(name.c_str());
    if (access(name.c_str(), F_OK) == 0) return std::string();
  }
  if (!ExportThrough("GDIGDB file", kJpegFormat, "75", name.c_str())) return std::string();
  return name;
}

int TKVExportHTML::WritePage(const char* pageName, const std::string& pictureName) {
  FILE* page = DKOpen(pageName, 4, "w");
  if (!page) return 0;
  const std::string titleText = title && title->GetText() ? title->GetText() : "";
  const std::string subTitleText = subTitle && subTitle->GetText() ? subTitle->GetText() : "";
  // The picture's name is escaped for its quoted attribute, while the sub-title goes in unchanged,
  // because its default may be a link that has to work as markup.
  const std::string parts[] = {"<HTML>",
                               "\n<HEAD><TITLE>" + titleText,
                               "\n</TITLE></HEAD>",
                               "\n<BODY>",
                               "\n<DIV align='center'>",
                               "\n<H1>" + titleText + "</H1>",
                               "\n<IMG SRC='" + EscapeMarkup(pictureName.c_str()) + "'>",
                               "\n<H1>" + subTitleText + "</H1>",
                               "\n</DIV>",
                               "\n</BODY>",
                               "\n</HTML>"};
  int written = 1;
  // The loop goes on after a failed part, but the result stays 0 once one write has failed.
  for (const std::string& part : parts) written &= std::fputs(part.c_str(), page) >= 0;
  // The close counts as well, since buffered text may reach the disk only then.
  written &= DKClose(page) == 0;
  return written;
}

int TKVExportHTML::Export(const char* fileName) {
  TYRNViewWindow* window = GetViewWindow();
  if (!fileName || !window || !window->GetView()) return 0;
  // Both checks run once more before anything is written, so that the page and the picture use
  // corrected values.
  CheckCaptions();
  CheckSize();
  // The picture comes first: if it fails, no page is left pointing to a picture that does not
  // exist.
  const std::string pictureName = WritePicture(fileName);
  if (pictureName.empty()) return 0;
  return WritePage(fileName, pictureName);
}
