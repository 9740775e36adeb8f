// The entries (colour, colour text, image and text buttons) and the list:
// adding entries, style and the None and More texts, sizes and rows shown,
// choosing and focus, look-up, keys, the wheel and the window's events.
#include "wux/yxt/yxtpopuplist.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/low/debug.h"
#include "base/low/stringlist.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/pixmap.h"
#include "wux/pixmapbutton.h"
#include "wux/scrollbar.h"
#include "wux/yxt/yxtlayout.h"

namespace {

// Null stays null because strdup must not be given one. The copy comes from malloc, so its owner
// releases it with free, not delete.
char* CopyText(const char* text) { return text ? strdup(text) : nullptr; }

// Falls back to the default display when the element is null or has none of its own. The result
// can still be null if there is no default either, so callers test it.
WUXDisplay* DisplayOf(const WUXElement* element) {
  WUXDisplay* display = element ? element->GetDisplay() : nullptr;
  return display ? display : WUXDisplay::GetDefaultDisplay();
}

// The list that owns an entry button: the owner of the button's pixmap,
// accepted only when it is a pop-up graphic list.
YXTPopupGraphicList* ListOf(WUXElement* button) {
  // Climbs from the button's parent until an element reports exactly this class name, which is
  // what justifies the static_cast. A subclass that reports another name would be passed over.
  for (WUXElement* e = button ? button->GetParent() : nullptr; e; e = e->GetParent())
    if (!strcmp(e->GetClassName(), "YXTPopupGraphicList")) return static_cast<YXTPopupGraphicList*>(e);
  return nullptr;
}

}  // namespace

// All three numbers must convert: "255|128|0" gives red 255, green 128 and blue 0, while "255|128"
// converts only two and is refused. On failure the caller's colour is left untouched, and a null
// color just tests the text.
bool YXTParseColorText(const char* text, XOMColor* color) {
  int r = 0, g = 0, b = 0;
  if (!text || sscanf(text, "%d|%d|%d", &r, &g, &b) != 3) return false;
  if (color) *color = XOMColor(r, g, b);
  return true;
}

// --- entries ---------------------------------------------------------------------------

YXTGenGraphicItem::~YXTGenGraphicItem() {
  // The entry owns its button, so deleting an entry also takes its cell off the pixmap.
  if (button) button->DestroyNow();
}

// Builds the button on the first call and hands out the same one afterwards. If MakeButton answers
// null nothing is stored, so the next call tries again; callers must cope with a null result.
WUXPixmapButton* YXTGenGraphicItem::GetButton() {
  if (button || !parent) return button;
  // The smallest number no child of the pixmap uses yet, found in one
  // pass over the children: trying each number in turn cost a search of
  // every child per number, which made a long list cubic to build.
  const WUXArray& children = parent->GetChildren();
  // With n children at most n numbers are taken, so one of 0 to n must be free and n + 1 flags are
  // enough. Children PB-0, PB-1 and PB-3 give four flags, and the search below stops at 2.
  std::vector<char> used(static_cast<size_t>(children.GetCount()) + 1, 0);
  for (int i = 0; i < children.GetCount(); ++i) {
    const WUXElement* child = children[i];
    const char* own = child ? child->GetName() : nullptr;
    // The prefix is compared without regard to case, so a child named "pb-4" also reserves number
    // 4.
    if (!own || strncasecmp(own, "PB-", 3) != 0) continue;
    // Only the plain decimal form ("PB-7", not "PB-07") names a number.
    const char* digits = own + 3;
    if (!std::isdigit(static_cast<unsigned char>(digits[0])) || (digits[0] == '0' && digits[1] != '\0')) continue;
    size_t n = 0;
    const char* c = digits;
    // Reading stops as soon as n reaches the flag count, which keeps a very long number from
    // overflowing. Such a number is too large to be the answer, so the check after the loop drops
    // it.
    for (; std::isdigit(static_cast<unsigned char>(*c)) && n < used.size(); ++c)
      n = n * 10 + static_cast<size_t>(*c - '0');
    if (*c == '\0' && n < used.size()) used[n] = 1;
  }
  size_t free = 0;
  while (free < used.size() && used[free]) ++free;
  // The prefix and the longest 64-bit number take 23 characters, so the name and its terminator
  // fit.
  char name[32];
  snprintf(name, sizeof name, "PB-%zu", free);
  button = MakeButton(name);
  // Attached only where the button is created, so one pointer entry leads to a single EnterCB
  // call, however often GetButton is used.
  if (button) button->AddCallback(WUXEnterEvent::Code, EnterCB, EvImmediate, nullptr, this);
  return button;
}

// Runs both for the real pointer and for the enter events SetFocusedItem sends, so hovering and
// keyboard movement report the highlighted entry along the same path.
void YXTGenGraphicItem::EnterCB(XOMEvent* event) {
  auto* item = static_cast<YXTGenGraphicItem*>(event->GetUserData());
  YXTPopupGraphicList* list = ListOf(item->button);
  if (list) list->SetHighligthItem(item, 1);
}

// The base version leaves the button as it is. Image and text entries replace it with versions
// that recolour theirs.
void YXTGenGraphicItem::ChangeBackgroundColor(const XOMColor&) {}

WUXPixmapButton* YXTXOMColorGI::MakeButton(const char* name) {
  return new WUXPixmapButton(parent, name, wuxButtonStyle, 5, wuxBackground, &color, wuxEnd);
}

YXTCharColorGI::YXTCharColorGI(WUXPixmap* parent, const char* text) : YXTGenGraphicItem(parent), text(CopyText(text)) {}
YXTCharColorGI::~YXTCharColorGI() { free(text); }

int YXTCharColorGI::Matches(const char* other) const { return other && text && !strcasecmp(other, text); }

// Parses the stored text and compares colours rather than characters, so "000|0|255" matches the
// same colour as "0|0|255". Text that does not parse matches nothing.
int YXTCharColorGI::Matches(const XOMColor* other) const {
  XOMColor mine;
  return other && YXTParseColorText(text, &mine) && mine == *other;
}

WUXPixmapButton* YXTCharColorGI::MakeButton(const char* name) {
  XOMColor color;
  // Unreadable text yields no button. The entry still joins the list and keeps its index, so its
  // cell stays blank and the entries after it do not move up.
  if (!YXTParseColorText(text, &color)) return nullptr;
  return new WUXPixmapButton(parent, name, wuxButtonStyle, 5, wuxBackground, &color, wuxEnd);
}

YXTImageGI::YXTImageGI(WUXPixmap* parent, const WUXImage& image)
    : YXTGenGraphicItem(parent), image(new WUXImage(image)) {}
YXTImageGI::~YXTImageGI() { delete image; }

WUXPixmapButton* YXTImageGI::MakeButton(const char* name) {
  // Takes the pixmap's background at the moment the button is made; a later change of the list's
  // background reaches it through ChangeBackgroundColor.
  XOMColor back = parent->GetBackground();
  return new WUXPixmapButton(parent, name, wuxButtonStyle, 5, wuxImage, image, wuxBackground, &back, wuxEnd);
}

void YXTImageGI::ChangeBackgroundColor(const XOMColor& color) {
  if (!button) return;
  button->SetColor(nullptr, &color);
  button->Redraw();
}

YXTTextGI::YXTTextGI(WUXPixmap* parent, const char* text) : YXTGenGraphicItem(parent), text(CopyText(text)) {}
YXTTextGI::~YXTTextGI() { free(text); }

int YXTTextGI::Matches(const char* other) const { return other && text && !strcasecmp(other, text); }

WUXPixmapButton* YXTTextGI::MakeButton(const char* name) {
  XOMColor back = parent->GetBackground();
  return new WUXPixmapButton(parent, name, wuxButtonStyle, 5, wuxText, text ? text : "", wuxJustify, 1, wuxBackground,
                             &back, wuxEnd);
}

// A hovered text keeps its contrast: on control colour 1 it takes control
// colour 2, else the display's foreground.
void YXTTextGI::ChangeBackgroundColor(const XOMColor& color) {
  if (!button) return;
  WUXDisplay* display = DisplayOf(button);
  XOMColor fore = display ? display->GetForeground() : XOMColor(0, 0, 0);
  // Only an exact match with control colour 1 switches the text colour. With any other background
  // the text returns to the display's foreground, which also undoes an earlier switch.
  if (display && color == display->GetCtrlColor(1)) fore = display->GetCtrlColor(2);
  button->SetColor(&fore, &color);
  button->Redraw();
}

// --- the list --------------------------------------------------------------------------

YXTPopupGraphicList::YXTPopupGraphicList(WUXParent* parent, const char* name, YXTGLButtonStyle style,
                                         const WUXResList& resources)
    : WUXWindow(parent, name, wuxWindowStyle, 3, wuxResizable, 3, wuxTitle, "", wuxEnd) {
  DebugOver(2, "<YXTPopupGraphicList::YXTPopupGraphicList>\n");
  // Must come before SetupResources, which colours the sections and the main pixmap and reads
  // default values that the resources may replace.
  Initialize();
  this->style = style;
  YXTRegisterResources();
  if (!resources.IsEmpty()) SetupResources(resources);
  AddCallback(WUXLoseFocusEvent::Code, LoseFocusCB, EvLow, nullptr, nullptr);
  AddCallback(WUXPopupEvent::Code, PopupCB, EvLow, nullptr, nullptr);
  AddCallback(WUXGeometryEvent::Code, GeometryCB, EvLow, nullptr, nullptr);
}

YXTPopupGraphicList::~YXTPopupGraphicList() {
  free(noneText);
  free(moreText);
  // Done in the body, while the window and its pixmaps still exist, because each entry's
  // destructor destroys a button that lives on the main pixmap.
  entries.DestroyContents();
}

void YXTPopupGraphicList::Initialize() {
  noneText = strdup("@@None");
  moreText = strdup("@@More");
  mainArea = new WUXArea(this, "GraphicList-MainA", wuxResizable, 3, wuxFrameStyle, 3, wuxMargin, 0, wuxEnd);
  // The pixmaps start at 1 by 1 only as a beginning; ResizePixmaps gives them their real places
  // once the client size is known.
  mainPixmap = new WUXPixmap(mainArea, "GraphicList-MainP", wuxXSize, 1, wuxYSize, 1, wuxEnd);
  mainPixmap->AddCallback(WUXMouseWheelMotionEvent::Code, WheelCB, EvUrgent, nullptr, this);
  mainPixmap->AddCallback(WUXKeyPressEvent::Code, KeyCB, EvUrgent, nullptr, this);
  topSection = new WUXPixmap(mainArea, "GraphicList-TopP", wuxXSize, 1, wuxYSize, 1, wuxEnd);
  bottomSection = new WUXPixmap(mainArea, "GraphicList-BottomP", wuxXSize, 1, wuxYSize, 1, wuxEnd);
  // The two sections pass keys to the same handler as the main pixmap, so the keyboard works
  // whichever of the three has the focus.
  topSection->AddCallback(WUXKeyPressEvent::Code, KeyCB, EvUrgent, nullptr, this);
  bottomSection->AddCallback(WUXKeyPressEvent::Code, KeyCB, EvUrgent, nullptr, this);
  context = new WUXDrawContext(mainPixmap, wuxEnd);
  scrollBar = new WUXScrollBar(mainArea, "GraphicVSB", wuxOrientation, 2, wuxResizable, 2, wuxEnd);
  scrollBar->AddCallback(WUXValueChangedEvent::Code, ScrollCB, EvUrgent, nullptr, this);
  scrollBar->AddCallback(WUXSelectEvent::Code, ScrollCB, EvUrgent, nullptr, this);
  // The bar and both sections start hidden. CalculateSize shows the bar when the entries outnumber
  // the cells, and UpdateFromStyle shows the sections the style asks for.
  scrollBar->SetVisible(0);
  topSection->SetVisible(0);
  bottomSection->SetVisible(0);
}

// Can be applied to a list that already has entries: a new background is passed on to them too.
// Rows, columns, margin and cell sizes keep their present values when not named, but the fixed
// size does not: leaving out both sizes turns it off.
void YXTPopupGraphicList::SetupResources(const WUXResList& resources) {
  if (resources.Exist(wuxBackground)) {
    const XOMColor* back = static_cast<const XOMColor*>(resources.GetPtr(wuxBackground, nullptr));
    if (back) {
      for (WUXElement* e : {static_cast<WUXElement*>(topSection), static_cast<WUXElement*>(bottomSection),
                            static_cast<WUXElement*>(noneButton), static_cast<WUXElement*>(moreButton),
                            static_cast<WUXElement*>(mainPixmap), static_cast<WUXElement*>(this)})
        if (e) e->SetColor(nullptr, back);
      for (int i = 0; i < entries.GetCount(); ++i) ChangeBackgroundColor(GetItem(i), back);
    }
  }
  if (resources.Exist(wuxMargin)) insideMargin = resources.GetInt(wuxMargin, insideMargin);
  const int hasX = resources.Exist(wuxXSize), hasY = resources.Exist(wuxYSize);
  if (hasX || hasY) {
    fixedSize = 1;
    // One size given alone serves for both directions: an x size of 200 without a y size makes a
    // 200 by 200 window.
    fixedWidth = resources.GetInt(hasX ? wuxXSize : wuxYSize, 0);
    fixedHeight = resources.GetInt(hasY ? wuxYSize : wuxXSize, 0);
    if (!hasY) Debug("Setting y size to x size\n");
    if (!hasX) Debug("Setting x size to y size\n");
  } else {
    fixedSize = 0;
  }
  rows = resources.GetInt(YXTResRows, rows);
  columns = resources.GetInt(YXTResColumns, columns);
  if (fixedSize) {
    // In a fixed window the cell size follows from the window, so CalculateSize works it out and
    // these two are not used.
    buttonWidth = buttonHeight = -1;
  } else {
    buttonHeight = resources.GetInt(YXTResCellHeight, buttonHeight);
    buttonWidth = resources.GetInt(YXTResCellWidth, buttonWidth);
  }
  if (fixedSize) WUXWindow::Resize(fixedWidth, fixedHeight);
}

YXTGenGraphicItem* YXTPopupGraphicList::GetItem(int index) const {
  // The range check also turns the special codes -1, -2 and -3 into null, which ButtonOf relies on
  // for "no entry".
  if (index < 0 || index >= entries.GetCount()) return nullptr;
  return static_cast<YXTGenGraphicItem*>(entries[index]);
}

// --- adding ----------------------------------------------------------------------------

void YXTPopupGraphicList::AddItem(YXTGenGraphicItem* item) {
  WUXPixmapButton* button = item->GetButton();
  if (button) {
    // The list travels as the target and the entry itself as the user data. ChooseCB looks up the
    // index when the button is pressed, so no index has to be stored here.
    button->AddCallback(WUXSelectEvent::Code, ChooseCB, EvUrgent, this, reinterpret_cast<void*>(item));
    // Stays hidden until PlacePixmapButtons gives it a cell; otherwise each new button would show
    // at its default place.
    button->SetVisible(0);
  }
  entries.Add(item);
}

void YXTPopupGraphicList::Add(const XOMColor* color) {
  if (color && mainPixmap) AddItem(new YXTXOMColorGI(mainPixmap, *color));
}

void YXTPopupGraphicList::Add(XOMColor** colors, int count) {
  for (int i = 0; colors && i < count; ++i) Add(colors[i]);
}

void YXTPopupGraphicList::Add(const WUXImage* image) {
  if (image && mainPixmap) AddItem(new YXTImageGI(mainPixmap, *image));
}

void YXTPopupGraphicList::Add(WUXImage** images, int count) {
  for (int i = 0; images && i < count; ++i) Add(images[i]);
}

void YXTPopupGraphicList::Add(unsigned char r, unsigned char g, unsigned char b) {
  if (mainPixmap) AddItem(new YXTRGBColorGI(mainPixmap, r, g, b));
}

// Answers the number of colours in three equal planes, not a byte count: 7 bytes give 2 colours
// and the last byte is ignored. A negative count gives -1, which makes the caller's loop run zero
// times.
int YXTColorPlaneCount(int count) {
  if (count < 0) {
    Debug("Count must be superior to 0");
    return -1;
  }
  if (count % 3)
    Debug("Count %d is not a multiple of 3. Array will be truncated to %d entries\n", count, count - count % 3);
  return count / 3;
}

int YXTColorTextCount(char** texts, int count) {
  if (!texts || count <= 0) return 0;
  int length = 0;
  while (texts[length]) ++length;
  if (count > length) Debug("Count %d is too big. Array will be truncated to %d entries\n", count, length);
  return length;
}

void YXTPopupGraphicList::Add(const unsigned char* planes, int count) {
  const int n = planes ? YXTColorPlaneCount(count) : 0;
  // The bytes are laid out by plane, all reds first, then greens, then blues. With n = 2, colour 1
  // takes bytes 1, 3 and 5.
  for (int i = 0; i < n; ++i) Add(planes[i], planes[n + i], planes[2 * n + i]);
}

void YXTPopupGraphicList::Add(const char* colorText) {
  if (colorText && mainPixmap) AddItem(new YXTCharColorGI(mainPixmap, colorText));
}

void YXTPopupGraphicList::Add(char** colorTexts, int count) {
  const int n = YXTColorTextCount(colorTexts, count);
  for (int i = 0; i < n; ++i) Add(colorTexts[i]);
}

void YXTPopupGraphicList::SetList(const WUXResList& resources) {
  char** list = resources.GetList();
  for (int i = 0; list && list[i] && mainPixmap; ++i) AddItem(new YXTTextGI(mainPixmap, list[i]));
  // The string list can go at once because every text entry made its own copy.
  DestroyStringList(list);
}

void YXTPopupGraphicList::Empty() {
  // The buttons under the pointer must outlive a showing window's events.
  if (!IsShowing()) entries.DestroyContents();
  // Forgets the choice and the highlight, since both refer to entries; the highlight is a plain
  // pointer that would otherwise outlive its entry.
  chosen = -3;
  highlight = nullptr;
}

// --- style and texts -------------------------------------------------------------------

WUXPixmapButton* YXTPopupGraphicList::MakeExtraButton(WUXPixmap* section, const char* name, const char* label,
                                                      int choice) {
  XOMColor back = section->GetBackground();
  auto* button = new WUXPixmapButton(section, name, wuxText, label, wuxBackground, &back, wuxButtonStyle, 5, wuxEnd);
  // The code -2 or -1 is stored in the pointer itself. ChooseCB tests for these two values before
  // it treats the user data as an entry.
  button->AddCallback(WUXSelectEvent::Code, ChooseCB, EvUrgent, this, reinterpret_cast<void*>(intptr_t(choice)));
  // Both sections share the larger of the two button sizes, so SectionHeight can simply double the
  // height when both are shown.
  sectionWidth = std::max(sectionWidth, button->GetXSize());
  sectionHeight = std::max(sectionHeight, button->GetYSize());
  return button;
}

// Style 1 shows the None section on top, 2 the More section below, 3 both, and other values
// neither. A button is made on first need and then kept, so switching a style off only hides its
// section. Has to run before CalculateSize, which uses the section sizes measured here.
void YXTPopupGraphicList::UpdateFromStyle() {
  const int top = style == 1 || style == 3, bottom = style == 2 || style == 3;
  if (top) {
    if (!noneButton) noneButton = MakeExtraButton(topSection, "YXTPopupGraphicList_NonePB", noneText, -2);
    topSection->SetVisible(1);
  } else {
    topSection->SetVisible(0);
  }
  if (bottom) {
    if (!moreButton) moreButton = MakeExtraButton(bottomSection, "YXTPopupGraphicList_MorePB", moreText, -1);
    bottomSection->SetVisible(1);
  } else {
    bottomSection->SetVisible(0);
  }
}

// Only records the style; the sections change when Geometry next runs, as it does at each Popup.
void YXTPopupGraphicList::SetStyle(YXTGLButtonStyle newStyle) { style = newStyle; }

namespace {

// Replaces a stored label, with null meaning the default text. The comparison comes before the
// free, so handing back the stored pointer itself returns early instead of reading freed memory.
// If the button does not exist yet, it picks up the new text when it is made.
void StoreLabel(char** field, const char* text, const char* fallback, WUXPixmapButton* button) {
  const char* wanted = text ? text : fallback;
  if (*field && !strcasecmp(*field, wanted)) return;
  free(*field);
  *field = strdup(wanted);
  if (button) button->SetText(*field, 0);
}

}  // namespace

void YXTPopupGraphicList::SetNoneText(const char* text) { StoreLabel(&noneText, text, "@@None", noneButton); }
void YXTPopupGraphicList::SetMoreText(const char* text) { StoreLabel(&moreText, text, "@@More", moreButton); }

// --- sizes -----------------------------------------------------------------------------

int YXTPopupGraphicList::SectionHeight() const {
  switch (style) {
    case 0:
      return 0;
    case 1:
    case 2:
      return sectionHeight;
    case 3:
      return 2 * sectionHeight;
    default:
      Debug("Not a valid style\n");
      return 0;
  }
}

// Works out the client size the main area needs, and on the way sets currentWidth, currentHeight
// and barShown for the placing methods. A fixed window divides its space among the cells;
// otherwise the cells set the size of the window.
void YXTPopupGraphicList::CalculateSize(int* windowWidth, int* windowHeight) {
  const int count = entries.GetCount();
  const int r = std::max(1, rows), c = std::max(1, columns), m = insideMargin;
  // Multiplied in 64 bits, so large row and column values cannot overflow and hide the bar by
  // mistake.
  barShown = int64_t(r) * c < count;
  const int sb = barShown ? scrollBar->GetXSize() : 0;
  const int minW = style == 0 ? 0 : sectionWidth;
  const int sections = SectionHeight();
  int w = 0, h = 0, barLength = 0;
  if (fixedSize) {
    w = fixedWidth - 2 * mainArea->GetMargin();
    h = fixedHeight - 2 * mainArea->GetMargin();
    // The None and More sections take priority: a fixed size too small for them is enlarged rather
    // than letting them be cut off.
    if (w < minW || h < sections) {
      Debug("Window to small, resizing to accomodate\n");
      w = std::max(w, minW);
      h = std::max(h, sections);
    }
    // Each of the c columns has a margin on its left and there is one more at the right end. With
    // w = 200, c = 4, m = 2 and no bar, a cell is (200 - 10) / 4 = 47 wide; the 2 left over stay
    // empty at the right.
    currentWidth = (w - (c + 1) * m - sb) / c;
    currentHeight = (h - (r + 1) * m - sections) / r;
    barLength = h - sections;
  } else {
    currentWidth = buttonWidth;
    currentHeight = buttonHeight;
    // With m = 2, four columns of 20 and no bar this gives 2 + 22 * 4 = 90.
    const int grid = m + (m + currentWidth) * c + sb;
    w = std::max(grid, minW);
    if (minW > grid) {
      Debug("Window too small, resizing to accomodate\n");
      const int gaps = (c + 1) * m;
      currentWidth = gaps > 0 ? w / gaps : w / c;
    }
    barLength = m + (m + currentHeight) * r;
    h = barLength + sections;
  }
  if (barShown) {
    YXTPutAt(scrollBar, scrollBar->GetXOff(), scrollBar->GetYOff(), scrollBar->GetXSize(), barLength);
    // Index of the last row that holds an entry. With 4 columns, 10 entries give row 2; 8 entries
    // fill their rows exactly, so 2 is lowered to 1.
    int last = count / c;
    if (count % c == 0) --last;
    // The bar's own value is passed back in, so a new layout keeps the list scrolled where it was.
    scrollBar->SetValues(0, last, 1, r - 1, scrollBar->GetValue(), 0);
    scrollBar->SetVisible(1);
  } else {
    scrollBar->SetVisible(0);
  }
  *windowWidth = w;
  *windowHeight = h;
}

// Stacks the top section, the main pixmap with the bar at its right, and the bottom section. The
// main pixmap gets what the others leave: a height of 120 with two 20-high sections leaves 80.
// Uses barShown, so CalculateSize must have run.
void YXTPopupGraphicList::ResizePixmaps() {
  int w = mainArea->GetClientXSize(), h = mainArea->GetClientYSize();
  int y = 0;
  if (topSection->IsVisible() && noneButton) {
    YXTPutAt(topSection, 0, 0, w, noneButton->GetYSize());
    y = topSection->GetYSize();
  }
  int bottom = 0;
  if (bottomSection->IsVisible() && moreButton) bottom = moreButton->GetYSize();
  const int sb = barShown ? scrollBar->GetXSize() : 0;
  const int mainH = h - y - bottom;
  YXTPutAt(mainPixmap, 0, y, w - sb, mainH);
  if (barShown) YXTPutAt(scrollBar, w - sb, y, sb, mainH);
  if (bottom) YXTPutAt(bottomSection, 0, y + mainH, w, bottom);
}

void YXTPopupGraphicList::PlacePixmapButtons(int width, int height) {
  if (rows <= 0 || columns <= 0) {
    Debug("Invalid row-column value\n");
    return;
  }
  if (noneButton && topSection->IsVisible()) YXTPutAt(noneButton, 0, 0, topSection->GetXSize(), noneButton->GetYSize());
  if (moreButton && bottomSection->IsVisible())
    YXTPutAt(moreButton, 0, 0, bottomSection->GetXSize(), moreButton->GetYSize());
  const int m = insideMargin;
  // Goes through all entries, not just the shown rows, because buttons that scrolled out must be
  // hidden as well.
  for (int i = 0; i < entries.GetCount(); ++i) {
    WUXPixmapButton* button = GetItem(i)->GetButton();
    if (!button) continue;
    const int row = i / columns, column = i % columns;
    // The last test is needed because without a bar ShowRows is given rows itself as the last row,
    // one beyond those that fit.
    if (row < firstRow || row > lastRow || row - firstRow >= rows) {
      // Buttons below the view are also parked at the pixmap's lower edge, outside the visible
      // area.
      if (row > lastRow) YXTPutAt(button, button->GetXOff(), mainPixmap->GetYSize(), width, height);
      button->SetVisible(0);
      continue;
    }
    // Rows count from the first one shown. With 4 columns, margin 2, 20 by 20 cells and firstRow
    // 1, entry 9 is in row 2, column 1, and lands at 24, 24.
    YXTPutAt(button, m + column * (m + width), m + (row - firstRow) * (m + height), width, height);
    button->SetVisible(1);
  }
}

void YXTPopupGraphicList::Geometry() {
  // First, because it creates the extra buttons whose sizes CalculateSize adds in.
  UpdateFromStyle();
  int w = 0, h = 0;
  CalculateSize(&w, &h);
  if (mainArea->GetClientXSize() != w || mainArea->GetClientYSize() != h) {
    // While the flag is set GeometryCB ignores the size changes made here; otherwise it would take
    // them for a resize from outside and fix the window at that size.
    resizing = 1;
    mainArea->ResizeClientRegion(w, h);
    ResizePixmaps();
    ResizeClientRegion(mainArea->GetXSize(), mainArea->GetYSize());
    resizing = 0;
  }
  // Remembered so that a geometry event arriving after the flag is cleared is still recognised as
  // our own.
  laidWidth = GetXSize();
  laidHeight = GetYSize();
}

void YXTPopupGraphicList::Resize(int width, int height) {
  // Sizes of zero or less, and the size the window already has, are ignored without a new layout.
  if (width <= 0 || height <= 0 || (width == GetXSize() && height == GetYSize())) return;
  fixedWidth = width;
  fixedHeight = height;
  resizing = 1;
  WUXWindow::Resize(width, height);
  mainArea->ResizeClientRegion(GetClientXSize() - 2 * mainArea->GetMargin(),
                               GetClientYSize() - 2 * mainArea->GetMargin());
  resizing = 0;
  laidWidth = GetXSize();
  laidHeight = GetYSize();
  if (IsRealized()) Refresh();
}

// --- showing ---------------------------------------------------------------------------

void YXTPopupGraphicList::ShowRows(int first, int last) {
  firstRow = first;
  lastRow = last;
}

// Lays out before showing, so the window appears at its final size, and reads barShown only after
// Geometry has set it. highlightEntry is an entry index; a negative value opens the list with
// nothing focused.
void YXTPopupGraphicList::Popup(int x, int y, int highlightEntry) {
  Move(x, y);
  Geometry();
  WUXWindow::Popup(0, static_cast<const WUXArray*>(nullptr));
  // Clearing the last choice matters for Choose, which sends an event only on a change: picking
  // the same entry in a second popup is reported again.
  chosen = focused = -3;
  highlight = nullptr;
  if (barShown)
    ShowRows(scrollBar->GetValue(), scrollBar->GetValue() + scrollBar->GetViewLength());
  else
    ShowRows(0, rows);
  for (int i = 0; i < entries.GetCount(); ++i)
    if (WUXPixmapButton* b = GetItem(i)->GetButton()) b->SetPressed(0);
  if (WUXPixmapButton* b = ButtonOf(highlightEntry); b && highlightEntry >= 0) {
    b->SetPressed(1);
    // Set directly, without an enter event; the Refresh below sends it once the button has its
    // place.
    focused = highlightEntry;
  }
  Refresh();
}

void YXTPopupGraphicList::Refresh() {
  int w = 0, h = 0;
  // Called for the cell size and bar state it stores; the window size it returns is not used here.
  CalculateSize(&w, &h);
  ResizePixmaps();
  if (context && mainPixmap->IsRealized()) context->ClearArea(0, 0, mainPixmap->GetXSize(), mainPixmap->GetYSize());
  PlacePixmapButtons(currentWidth, currentHeight);
  // SetFocusedItem does nothing when the entry is unchanged, so the focus is dropped and set again
  // to make the button draw its focused look after the layout.
  const int keep = focused;
  SetFocusedItem(-3);
  SetFocusedItem(keep);
}

// --- choosing and focus ----------------------------------------------------------------

WUXPixmapButton* YXTPopupGraphicList::ButtonOf(int entry) const {
  // Entry codes used throughout: 0 and up are list entries, -1 is More, -2 is None and -3 means
  // nothing, for which GetItem gives null.
  if (entry == -2) return noneButton;
  if (entry == -1) return moreButton;
  YXTGenGraphicItem* item = GetItem(entry);
  return item ? item->GetButton() : nullptr;
}

void YXTPopupGraphicList::Choose(int entry) {
  if (entry != chosen) {
    // Set before the event goes out, so a listener that asks for the choice already sees the new
    // one. The list closes even when the choice did not change.
    chosen = entry;
    SendEvent(new WUXSelectEvent);
  }
  Popdown();
}

void YXTPopupGraphicList::ChooseCB(XOMEvent* event) {
  auto* list = static_cast<YXTPopupGraphicList*>(event->GetTarget());
  const auto code = reinterpret_cast<intptr_t>(event->GetUserData());
  // Entry buttons carry a pointer here, and no valid entry address equals -1 or -2, so the two
  // kinds cannot be confused.
  if (code == -1 || code == -2) {
    list->Choose(int(code));
    return;
  }
  list->Choose(list->entries.GetIndex(reinterpret_cast<YXTGenGraphicItem*>(code)));
}

// Moves the keyboard focus by sending the buttons the leave and enter events a pointer would
// cause. The new entry is recorded before anything is sent or scrolled, and -3 only clears the old
// one.
void YXTPopupGraphicList::SetFocusedItem(int entry) {
  if (entry == focused) return;
  if (WUXPixmapButton* old = ButtonOf(focused)) old->SendEvent(new WUXLeaveEvent);
  focused = entry;
  if (entry == -3) return;
  WUXPixmapButton* button = ButtonOf(entry);
  if (!button) return;
  // Scrolls first, so the enter event reaches a button that is already in its place.
  if (entry >= 0 && !button->IsVisible()) MakeItemVisible(entry);
  button->SendEvent(new WUXEnterEvent);
}

// Scrolls by the fewest rows that bring the entry into view: with rows 0 to 2 shown, row 4 shifts
// by 2 to show rows 2 to 4. An entry in the first or last shown row gets a shift of 0 and the rows
// are just laid out again.
void YXTPopupGraphicList::MakeItemVisible(int entry) {
  if (!GetItem(entry) || !barShown) return;
  const int r = entry / std::max(1, columns);
  if (r > firstRow && r < lastRow) return;
  int shift = 0;
  if (r < firstRow) shift = r - firstRow;
  if (r > lastRow) shift = r - lastRow;
  ShowRows(firstRow + shift, lastRow + shift);
  // The rows are recorded before the bar moves, so if the bar reports the change, ScrollCB finds
  // them up to date.
  scrollBar->SetValue(firstRow, 0);
  if (context && mainPixmap->IsRealized()) context->ClearArea(0, 0, mainPixmap->GetXSize(), mainPixmap->GetYSize());
  PlacePixmapButtons(currentWidth, currentHeight);
}

void YXTPopupGraphicList::SetHighligthItem(YXTGenGraphicItem* item, int notify) {
  // Moving within the same entry sends no second event.
  if (item == highlight) return;
  highlight = item;
  if (notify) SendEvent(new WUXValueChangedEvent);
}

void YXTPopupGraphicList::ChangeBackgroundColor(YXTGenGraphicItem* item, const XOMColor* color) {
  if (item && color && item->GetButton()) item->ChangeBackgroundColor(*color);
}

// --- sensitivity and lookup ------------------------------------------------------------

void YXTPopupGraphicList::SetSensitive(int entry, int on) {
  // A section that is hidden keeps its button's state; the request is dropped, not saved for when
  // it is shown.
  if (entry == -2 && !topSection->IsVisible()) return;
  if (entry == -1 && !bottomSection->IsVisible()) return;
  WUXPixmapButton* button = ButtonOf(entry);
  if (button && button->IsSensitive() != (on != 0)) button->SetSensitive(on != 0);
}

int YXTPopupGraphicList::IsEntrySensitive(int entry) const {
  WUXPixmapButton* button = ButtonOf(entry);
  return button ? button->IsSensitive() : 0;
}

// Answers the first match, or -1 for none. That value is also the code of the More button, so test
// the result before passing it on as an entry.
int YXTPopupGraphicList::GetEntryIndex(const char* text) const {
  for (int i = 0; text && i < entries.GetCount(); ++i)
    if (GetItem(i)->Matches(text)) return i;
  return -1;
}

int YXTPopupGraphicList::GetEntryIndex(const XOMColor* color) const {
  for (int i = 0; color && i < entries.GetCount(); ++i)
    if (GetItem(i)->Matches(color)) return i;
  return -1;
}

int YXTPopupGraphicList::GetEntryIndex(const WUXImage* image) const {
  for (int i = 0; image && i < entries.GetCount(); ++i)
    if (GetItem(i)->Matches(image)) return i;
  return -1;
}

// --- keys ------------------------------------------------------------------------------

int YXTPopupGraphicList::FirstItem() const {
  if (noneButton && topSection->IsVisible()) return -2;
  if (entries.GetCount()) return 0;
  if (moreButton && bottomSection->IsVisible()) return -1;
  return -3;
}

int YXTPopupGraphicList::LastItem() const {
  if (moreButton && bottomSection->IsVisible()) return -1;
  if (entries.GetCount()) return entries.GetCount() - 1;
  if (noneButton && topSection->IsVisible()) return -2;
  return -3;
}

// One step without regard to sensitivity. Left and Right move by one entry, Up and Down by a row:
// with 4 columns, Up from 6 gives 2. Leaving the grid at the top goes to None, or wraps to the
// last item when None is hidden; the bottom does the same with More and the first item.
int YXTPopupGraphicList::StepItem(Direction direction, int from) const {
  const int count = entries.GetCount(), c = std::max(1, columns);
  const int hasNone = noneButton && topSection->IsVisible(), hasMore = moreButton && bottomSection->IsVisible();
  switch (direction) {
    case Up:
    case Left:
      if (from == -3 || from == FirstItem()) return LastItem();
      if (from == -1) return count ? count - 1 : FirstItem();
      if (direction == Up) {
        if (from - c >= 0) return from - c;
        return hasNone ? -2 : LastItem();
      }
      if (from > 0) return from - 1;
      return hasNone ? -2 : LastItem();
    case Down:
    case Right:
      if (from == -3 || from == LastItem()) return FirstItem();
      if (from == -2) return count ? 0 : LastItem();
      if (direction == Down) {
        if (from + c < count) return from + c;
        return hasMore ? -1 : FirstItem();
      }
      if (from < count - 1) return from + 1;
      return hasMore ? -1 : FirstItem();
  }
  return -3;
}

int YXTPopupGraphicList::GetNextItem(Direction direction, int from) const {
  int next = StepItem(direction, from);
  while (next != -3 && next != from && !IsEntrySensitive(next)) next = StepItem(direction, next);
  return next;
}

void YXTPopupGraphicList::HandleKey(int key) {
  switch (key) {
    case WUXKeyReturn:
      // Return with nothing focused closes the list without reporting a choice.
      if (focused == -3)
        Popdown();
      else
        Choose(focused);
      break;
    case WUXKeyEscape:
      Popdown();
      break;
    case WUXKeyLeft:
    case WUXKeyPageUp:
      SetFocusedItem(GetNextItem(Left, focused));
      break;
    case WUXKeyRight:
    case WUXKeyPageDown:
      SetFocusedItem(GetNextItem(Right, focused));
      break;
    case WUXKeyUp:
      SetFocusedItem(GetNextItem(Up, focused));
      break;
    case WUXKeyDown:
      SetFocusedItem(GetNextItem(Down, focused));
      break;
    case WUXKeyHome:
      SetFocusedItem(FirstItem());
      break;
    case WUXKeyEnd:
      SetFocusedItem(LastItem());
      break;
    default:
      break;
  }
}

void YXTPopupGraphicList::KeyCB(XOMEvent* event) {
  auto* list = static_cast<YXTPopupGraphicList*>(event->GetUserData());
  list->HandleKey(static_cast<WUXKeyEvent*>(event)->GetKey());
}

void YXTPopupGraphicList::WheelCB(XOMEvent* event) {
  auto* list = static_cast<YXTPopupGraphicList*>(event->GetUserData());
  if (!list->barShown) return;
  const int step = list->scrollBar->GetClickInc();
  // Direction 1 scrolls down. Only the bar is moved here; the rows follow in ScrollCB, which
  // listens for the bar's value changes.
  const int down = static_cast<WUXMouseWheelBaseEvent*>(event)->direction == 1;
  list->scrollBar->SetValue(list->scrollBar->GetValue() + (down ? step : -step), 1);
}

void YXTPopupGraphicList::ScrollCB(XOMEvent* event) {
  auto* list = static_cast<YXTPopupGraphicList*>(event->GetUserData());
  const int first = list->scrollBar->GetValue(), last = first + list->scrollBar->GetViewLength();
  // The bar reports through two kinds of event, so the same position can arrive twice; the second
  // one costs no new layout.
  if (first == list->firstRow && last == list->lastRow) return;
  list->ShowRows(first, last);
  if (list->context && list->mainPixmap->IsRealized())
    list->context->ClearArea(0, 0, list->mainPixmap->GetXSize(), list->mainPixmap->GetYSize());
  list->PlacePixmapButtons(list->currentWidth, list->currentHeight);
}

// --- window events ---------------------------------------------------------------------

void YXTPopupGraphicList::LoseFocusCB(XOMEvent* event) {
  auto* list = static_cast<YXTPopupGraphicList*>(event->GetTarget());
  // Closes only when another window has become active, so focus moving between parts of the list
  // leaves it open.
  if (list && list->IsShowing() && WUXWindow::GetActiveWindow() != list) list->Popdown();
}

void YXTPopupGraphicList::PopupCB(XOMEvent* event) {
  auto* list = static_cast<YXTPopupGraphicList*>(event->GetTarget());
  if (!list) return;
  list->Refresh();
  list->SetFocus();
  // The focus ends on the main pixmap because KeyCB is attached to it and the sections, not to the
  // window.
  list->mainPixmap->SetFocus();
}

void YXTPopupGraphicList::GeometryCB(XOMEvent* event) {
  auto* list = static_cast<YXTPopupGraphicList*>(event->GetTarget());
  if (!list || list->resizing) return;
  const int w = list->GetXSize(), h = list->GetYSize();
  // Our own layouts come back here too; only a size from elsewhere is adopted.
  if (w == list->laidWidth && h == list->laidHeight) return;
  if (w == list->fixedWidth && h == list->fixedHeight) return;
  // A size given from outside becomes the fixed size, so from now on the cells stretch to fill the
  // window instead of setting its size.
  list->fixedSize = 1;
  list->fixedWidth = w;
  list->fixedHeight = h;
  list->resizing = 1;
  list->mainArea->ResizeClientRegion(list->GetClientXSize() - 2 * list->mainArea->GetMargin(),
                                     list->GetClientYSize() - 2 * list->mainArea->GetMargin());
  list->resizing = 0;
  list->laidWidth = w;
  list->laidHeight = h;
  // Before the window is realized the new size is only stored; the next Popup lays out with it.
  if (list->IsRealized()) list->Refresh();
}
