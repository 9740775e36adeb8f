// The bar registry by name and text, clones following the first bar, the
// adding, removing and ordering of buttons, the arrangement with its
// separators, and the expand button with the window of hidden buttons.
#include "wux/yxt/yxtbutconbar.h"

#include <strings.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/xom/dispatcher.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/pixmap.h"
#include "wux/pixmapbutton.h"
#include "wux/titlebar.h"
#include "wux/window.h"
#include "wux/yxt/yxtbarmanager.h"
#include "wux/yxt/yxtbutcon.h"
#include "wux/yxt/yxtbutcondefn.h"
#include "wux/yxt/yxtdraw.h"
#include "wux/yxt/yxtevents.h"

namespace {

// Arranges buttons along a bar, hides those that do not fit and offers copies of them in a
// separate window. Changes to the buttons queue an event, and ArrangeCB answers it by fitting the
// size, placing the buttons and then drawing the separators, which depend on the new positions.
// Bars of one name follow the first registered: clones send their edits to it and replay its
// configuration when it changes. The registry, the two geometry managers and the expand window are
// shared by all bars, so constructor, destructor and CloseExpandWindow must keep them consistent.
std::vector<YXTButconBar*>* gBars = nullptr;
// Made by the first bar together with both managers and freed in CleanupClass; a null value here
// means that none of the three exist.
WUXResList* gDefaults = nullptr;
YXTButconBarGeometryManager* gHorizontal = nullptr;
YXTButconBarGeometryManager* gVertical = nullptr;
// One expand window for all bars, and the bar that opened it.
WUXWindow* gExpandWindow = nullptr;
// Set and reset together with gExpandWindow, so a window always has an owner to tidy up.
YXTButconBar* gExpandOwner = nullptr;

// XPM data: 11 wide, 7 high, 2 colours, 1 character per pixel. The # pixels are the cyan that
// BuildExpandButton passes along with the control's face colour.
const char* const kExpandH[] = {"11 7 2 1",    ". c #000000", "# c #00ffff", "###########", "#..##..####",
                                "##..##..###", "###..##..##", "##..##..###", "#..##..####", "###########"};
const char* const kExpandV[] = {"7 10 2 1", ". c #000000", "# c #00ffff", "#######", "#.###.#", "#..#..#", "##...##",
                                "###.###",  "#.###.#",     "#..#..#",     "##...##", "###.###", "#######"};

// Case is ignored, and a null name matches nothing, not even another null.
bool Same(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

YXTButcon* At(const XOMArray& list, int i) { return static_cast<YXTButcon*>(list[i]); }

// An element that is not in the list is no error; callers drop a button from lists it may not be
// in.
void Drop(XOMArray* list, XOMObject* element) {
  if (list->Remove(element)) list->Pack();
}

XOMColor Named(const char* name) {
  XOMColor color;
  color.SetByName(name);
  return color;
}

}  // namespace

void YXTButconBar::CleanupClass() {
  delete gDefaults;
  // The null value makes the next bar's constructor build the defaults and the managers again.
  gDefaults = nullptr;
  delete gHorizontal;
  delete gVertical;
  gHorizontal = gVertical = nullptr;
}

YXTButconBar::YXTButconBar(WUXParent* parent, const char* name, const WUXResList& resources)
    : WUXArea(parent, name, WUXResList()), lightColor(Named("white")), darkColor(Named("grey")) {
  YXTRegisterResources();
  if (!gDefaults) {
    gDefaults = WUXMakeClassDefaults(CleanupClass, wuxFrame, 0, wuxResizable, 3, wuxMargin, 2);
    gHorizontal = new YXTButconBarGeometryManager(1);
    gVertical = new YXTButconBarGeometryManager(2);
  }
  {
    WUXResList merged;
    // The caller's resources go in first, and the class defaults then fill only the keys still
    // missing.
    merged.AddResList(resources);
    for (int key : {wuxFrame, wuxResizable, wuxMargin})
      if (!merged.Exist(key)) merged.CopyInt(*gDefaults, key);
    SetResources(merged);
  }
  WUXDisplay* shown = GetDisplay();
  if (shown && shown->CanShowToolTip() && parent)
    toolTip = new WUXToolTip(parent, MkName("BCB_ToolTip_%s", GetName()), wuxMaxChars, 30, wuxEnd);
  // The tip is the parent's child and may go first with it.
  if (toolTip) toolTip->AddCallback(WObjectDestroyEvent::Code, ToolTipGoneCB, EvImmediate, this, nullptr);
  flat = resources.GetInt(wuxButtonStyle, 0) == 5;
  if (resources.Exist(YXTResBarSpacing)) {
    separatorWidth = resources.GetInt(YXTResBarSpacing, 7);
    // Widths below 5 all end up as 4, while 5 and above are kept: 2 gives 4, 6 stays 6.
    if (separatorWidth < 5) separatorWidth = 4;
  }
  orientation = resources.GetInt(wuxOrientation, 1) == 2 ? 2 : 1;
  // Only the extent along the bar counts. A fixed bar is not fitted to its buttons here and does
  // not grow in AddButcon.
  fixedSize = orientation == 1 ? resources.Exist(wuxXSize) : resources.Exist(wuxYSize);
  const int title = HasTitle() ? GetTitleHeight() : 0;
  // The pixmap gets what margin and frame leave on both sides: a width of 100 with margin 2 and
  // frame 0 gives 96. It stays at least 1, and starts at 24 when no size is given.
  const int pw =
      resources.Exist(wuxXSize) ? std::max(1, resources.GetInt(wuxXSize, 0) - 2 * margin - 2 * frameWidth) : 24;
  const int ph =
      resources.Exist(wuxYSize) ? std::max(1, resources.GetInt(wuxYSize, 0) - 2 * margin - 2 * frameWidth - title) : 24;
  pixmap = new WUXPixmap(this, MkName("%sPM", GetName()), wuxXSize, pw, wuxYSize, ph, wuxXOff, 0, wuxYOff, 0, wuxEnd);
  drawContext = new WUXDrawContext(pixmap, wuxEnd);
  extraWidth = 2 * (frameWidth + margin);
  extraHeight = 2 * (frameWidth + margin) + title;

  AddCallback(YXTUpdateEvent::Code, ArrangeCB, EvLow, this, nullptr);
  AddCallback(YXTConfigChangeEvent::Code, ArrangeCB, EvLow, this, nullptr);
  AddCallback(WUXGeometryEvent::Code, GeometryCB, EvUrgent, this, nullptr);
  if (parent) parent->AddCallback(WUXRealizeEvent::Code, ArrangeCB, EvUrgent, this, nullptr);
  pixmap->AddCallback(WUXExposeEvent::Code, ExposeCB, EvLow, this, nullptr);

  // Looked up before this bar enters the registry, or it would find itself and count as a clone.
  YXTButconBar* primary = GetBCBFromName(GetName());
  isClone = primary != nullptr;
  if (!gBars) gBars = new std::vector<YXTButconBar*>;
  gBars->push_back(this);

  if (primary) {
    SetText(primary->GetText(), 0);
    HeapList config(primary->GetConfig(nullptr, 0));
    SetConfig(config.get(), 1);
    modified = primary->modified;
    primary->AddCallback(YXTConfigChangeEvent::Code, ConfigChangeCB, EvLow, this, nullptr);
  } else {
    SetText(NLSLookup(static_cast<const char*>(resources.GetPtr(wuxText, const_cast<char*>(GetName())))), 0);
    if (void** shownDefns = resources.GetPtrArray(wuxElement, nullptr)) {
      // Added with change 0, so that the initial buttons do not mark the bar as modified.
      for (void** d = shownDefns; *d; ++d) AddButcon(static_cast<YXTButconDefn*>(*d), 0);
      // The array belongs to this constructor, the definitions in it do not.
      std::free(shownDefns);
    }
    // The saved configuration comes after the initial buttons, so it is applied on top of them.
    if (StringList saved = GetSavedConfig()) SetConfig(saved, 0);
  }

  if (butcons.GetCount() > 0) {
    int w = 0, h = 0;
    CalculateNeededSize(&w, &h, &maxButconWidth, &maxButconHeight, 0, 0);
    if (!fixedSize && (w != GetClientXSize() || h != GetClientYSize())) {
      ResizeClientRegion(w, h);
      pixmap->Resize(GetClientXSize(), GetClientYSize());
    }
  }

  BuildExpandButton();
  if (parent) parent->AddCallback(WUXGeometryEvent::Code, ParentResizedCB, EvNormal, this, nullptr);
  // The first arrangement is queued, not run here, and shares ArrangeCB with later changes.
  SendEvent(new YXTUpdateEvent);
  if (WUXWindow* own = GetWindow()) {
    own->AddCallback(WUXWindowMotionEvent::Code, ExpandWindowResizedOrMovedCB, EvImmediate, this, nullptr);
    own->AddCallback(WUXGeometryEvent::Code, ExpandWindowResizedOrMovedCB, EvImmediate, this, nullptr);
  }
}

YXTButconBar::~YXTButconBar() {
  if (gExpandOwner == this) CloseExpandWindow();
  // The definitions can outlive the bar and would otherwise go on calling it.
  RemoveHiddenCallbacks();
  PopdownToolTip();
  // The element has left its parent by now: the manager is told of the
  // parent the bar was entered under.
  if (managedParent && GetGeometryManager(orientation)) GetGeometryManager(orientation)->remove(managedParent, this);
  if (gBars) {
    // Taken out before the search below, so that looking up the name yields a remaining clone and
    // not this bar.
    gBars->erase(std::remove(gBars->begin(), gBars->end(), this), gBars->end());
    if (!isClone) {
      // The first clone left takes over, and the others follow it.
      YXTButconBar* heir = GetBCBFromName(GetName());
      if (heir) {
        heir->isClone = 0;
        // The clones were registered with the bar now going away; without a new registration they
        // would miss the heir's changes.
        for (YXTButconBar* b : *gBars)
          if (b != heir && Same(b->GetName(), GetName()))
            heir->AddCallback(YXTConfigChangeEvent::Code, ConfigChangeCB, EvLow, b, nullptr);
      }
    }
    if (gBars->empty()) {
      delete gBars;
      gBars = nullptr;
    }
  }
  if (WUXToolTip* tip = toolTip) {
    toolTip = nullptr;
    // The pointer is cleared and the callback removed before the tip is destroyed, so that its
    // destroy event does not call back into a bar that is half gone.
    tip->RemoveCallback(-1, ToolTipGoneCB, EvAny, this, nullptr);
    tip->DestroyNow();
  }
  delete expandImageH;
  delete expandImageV;
  expandImageH = expandImageV = nullptr;
  // The buttons, the pixmap and its context go with the children.
}

// ---- registry ----

int YXTButconBar::GetBarCount() { return gBars ? static_cast<int>(gBars->size()) : 0; }

YXTButconBar* YXTButconBar::GetBar(int index) {
  return index >= 0 && index < GetBarCount() ? (*gBars)[static_cast<size_t>(index)] : nullptr;
}

// The search runs in order of registration, so the first bar of a name is found ahead of its
// clones.
YXTButconBar* YXTButconBar::GetBCBFromName(const char* name) {
  if (!name || !gBars) return nullptr;
  for (YXTButconBar* b : *gBars)
    if (Same(b->GetName(), name)) return b;
  return nullptr;
}

YXTButconBar* YXTButconBar::GetBCBFromText(const char* text) {
  if (!text || !gBars) return nullptr;
  // Clones carry the first bar's text and are passed over, so the answer is the bar that takes the
  // edits.
  for (YXTButconBar* b : *gBars)
    if (!b->isClone && Same(b->GetText(), text)) return b;
  return nullptr;
}

// Clones, quiet bars and the rows of an expand window are left out; the list is null when nothing
// remains.
StringList YXTButconBar::GetAllBCBText() {
  StringList texts = nullptr;
  if (gBars)
    for (YXTButconBar* b : *gBars)
      if (!b->isClone && !b->quiet && !b->isExpandedBCB) texts = AddStringToList(texts, b->GetText());
  return texts;
}

WUXWindow* YXTButconBar::GetExpandWindow() { return gExpandWindow; }

WUXWindow* YXTButconBar::GetExpandOwnerWindow() { return gExpandOwner ? gExpandOwner->GetWindow() : nullptr; }

// Null before the first bar is built and after CleanupClass, which is why the destructor tests the
// result.
YXTButconBarGeometryManager* YXTButconBar::GetGeometryManager(int orientation) {
  return orientation == 2 ? gVertical : gHorizontal;
}

// ---- buttons ----

YXTButconBar* YXTButconBar::Primary() {
  // While a configuration is being applied a clone must change its own buttons; passed on to the
  // first bar, the edits would never reach the clone.
  if (!isClone || applyingConfig) return this;
  YXTButconBar* primary = GetBCBFromName(GetName());
  return primary ? primary : this;
}

YXTButcon* YXTButconBar::FindOwnButcon(const char* definitionName) const {
  for (int i = 0; i < butcons.GetCount(); ++i) {
    YXTButcon* b = At(butcons, i);
    if (b->GetDefinition() && Same(b->GetDefinition()->GetName(), definitionName)) return b;
  }
  return nullptr;
}

YXTButcon* YXTButconBar::AddButcon(YXTButconDefn* definition, int change) {
  if (!definition) return nullptr;
  YXTButconBar* target = Primary();
  // Called on a clone, this answers the first bar's button, not one of the clone's own. The clone
  // gets its button later, through ConfigChangeCB.
  if (target != this) return target->AddButcon(definition, change);
  // A bar holds one button per definition name, so adding again returns the existing one and sends
  // no event.
  if (YXTButcon* existing = FindOwnButcon(definition->GetName())) return existing;
  auto* butcon = new YXTButcon(pixmap, MkName("%s-BC", definition->GetName()),
                               WUXResList(wuxElement, definition, wuxButtonStyle, flat || definition->IsFlat() ? 5 : 1,
                                          wuxComboMode, definition->GetComboMode(), wuxEnd));
  butcons.Add(butcon);
  if (change) modified = 1;
  // The bar grows by the button along its length and to the larger extent across: a horizontal bar
  // of 200 by 24 given a button of 30 by 28 becomes 230 by 28.
  if (!fixedSize) {
    if (orientation == 1) {
      width += butcon->GetXSize();
      height = std::max(height, butcon->GetYSize());
    } else {
      height += butcon->GetYSize();
      width = std::max(width, butcon->GetXSize());
    }
  }
  // This one event reaches ArrangeCB on this bar and ConfigChangeCB on its clones.
  SendEvent(new YXTConfigChangeEvent);
  return butcon;
}

void YXTButconBar::RemoveButcon(YXTButconDefn* definition, int change) {
  if (!definition) return;
  YXTButconBar* target = Primary();
  YXTButcon* butcon = target->FindOwnButcon(definition->GetName());
  if (!butcon) return;
  // The button leaves the lists before its deferred delete, so an arrangement running in between
  // does not touch it.
  Drop(&target->butcons, butcon);
  Drop(&target->cutOff, butcon);
  Drop(&target->separators, butcon);
  // Has the next arrangement wipe the pixmap, where the old picture of the buttons would otherwise
  // remain.
  target->needsClear = 1;
  target->SendEvent(new YXTConfigChangeEvent);
  // Out of sight until the deferred delete takes it.
  butcon->SetVisible(0);
  butcon->Destroy();
  if (change) target->modified = 1;
}

void YXTButconBar::SetButconIndex(YXTButconDefn* definition, int index) {
  if (!definition) return;
  YXTButconBar* target = Primary();
  if (index < 0 || index > target->butcons.GetCount() - 1) return;
  YXTButcon* butcon = target->FindOwnButcon(definition->GetName());
  if (!butcon || target->butcons.GetIndex(butcon) == index) return;
  Drop(&target->butcons, butcon);
  // The index counts in the list without the button: moving A to 2 in A B C D gives B C A D.
  target->butcons.InsertAt(index, butcon);
  target->needsClear = 1;
  target->SendEvent(new YXTConfigChangeEvent);
}

// Works on this bar alone, without going to the first bar, and compares the definition itself
// where RemoveButcon compares names. It also covers the copies in an expand window.
void YXTButconBar::DropDefinition(YXTButconDefn* definition) {
  XOMArray* lists[] = {&butcons, &expandWindowButcons};
  for (XOMArray* list : lists)
    for (int i = list->GetCount() - 1; i >= 0; --i) {
      YXTButcon* b = At(*list, i);
      if (b->GetDefinition() != definition) continue;
      Drop(&butcons, b);
      Drop(&cutOff, b);
      Drop(&separators, b);
      Drop(&expandWindowButcons, b);
      // The button lives until the deferred delete; with a null definition ManagerCB ignores
      // whatever still arrives.
      b->definition = nullptr;
      b->SetVisible(0);
      b->Destroy();
      needsClear = 1;
    }
  // Otherwise RemoveHiddenCallbacks would later call into a definition that has been dropped.
  Drop(&hiddenCallbacks, definition);
  SendEvent(new YXTConfigChangeEvent);
}

// ---- sizes and arrangement ----

void YXTButconBar::CalculateNeededSize(int* outWidth, int* outHeight, int* widest, int* tallest, int withExtraWidth,
                                       int withExtraHeight) {
  // Buttons that are cut off are counted too, since the result is the size at which all of them
  // would fit.
  int sumW = 0, sumH = 0, maxW = 0, maxH = 0;
  const int n = butcons.GetCount();
  for (int i = 0; i < n; ++i) {
    YXTButcon* b = At(butcons, i);
    sumW += b->GetXSize();
    sumH += b->GetYSize();
    if (b->GetDefinition() && b->GetDefinition()->GetSpacingBefore()) {
      sumW += separatorWidth;
      sumH += separatorWidth;
    }
    maxW = std::max(maxW, b->GetXSize());
    maxH = std::max(maxH, b->GetYSize());
  }
  int w, h;
  if (orientation == 1) {
    // One margin more than there are buttons: three of width 20 with margin 2 and one separator of
    // 7 need 60 + 7 + 8 = 75.
    w = sumW + (n + 1) * margin;
    h = maxH;
  } else {
    h = sumH + (n + 1) * margin;
    w = maxW;
  }
  if (withExtraWidth) w += extraWidth;
  if (withExtraHeight) h += extraHeight;
  if (outWidth) *outWidth = w;
  if (outHeight) *outHeight = h;
  if (widest) *widest = maxW;
  if (tallest) *tallest = maxH;
}

// Room for the first button, which is never cut off, and for the expand button once something is:
// 20 + 11 + 2 = 33 for a horizontal bar with margin 2. An empty bar needs 0.
void YXTButconBar::CalculateMinimalSize(int* outWidth, int* outHeight) {
  int w = 0, h = 0;
  if (butcons.GetCount() > 0) {
    w = At(butcons, 0)->GetXSize();
    h = At(butcons, 0)->GetYSize();
  }
  if (cutOff.GetCount() > 0 && expandButton) {
    if (orientation == 1)
      w += expandButton->GetXSize() + margin;
    else
      h += expandButton->GetYSize() + margin;
  }
  if (outWidth) *outWidth = w;
  if (outHeight) *outHeight = h;
}

void YXTButconBar::ChangeGeometry() {
  // A hidden bar is left as it is; SetVisible makes up for it when the bar is shown.
  if (!IsVisible() || !GetParent()) return;
  WUXArea::ChangeGeometry();
  int mw = 0, mh = 0;
  CalculateMinimalSize(&mw, &mh);
  // The client region is never left smaller than the minimal size, and the pixmap then follows it,
  // because ArrangeButcons measures its room on the pixmap.
  const int cw = std::max(mw, GetClientXSize()), ch = std::max(mh, GetClientYSize());
  if (cw != GetClientXSize() || ch != GetClientYSize()) ResizeClientRegion(cw, ch);
  if (pixmap->GetXSize() != GetClientXSize() || pixmap->GetYSize() != GetClientYSize())
    pixmap->Resize(std::max(1, GetClientXSize()), std::max(1, GetClientYSize()));
  ArrangeButcons();
  RenderSpacers();
}

// Places the buttons in order, moves those that do not fit to cutOff and shows the expand button
// for them. Three buttons of 20 with margin 2 need 68; in a pixmap of 50 with an expand button of
// 11 the room is 50 - 13 = 37. The first goes to 0 and the next would start at 22 and end at 42,
// so it is cut, and so is the third.
void YXTButconBar::ArrangeButcons() {
  separators.Empty();
  if (expandButton) expandButton->SetVisible(0);
  int neededW = 0, neededH = 0;
  CalculateNeededSize(&neededW, &neededH, &maxButconWidth, &maxButconHeight, 0, 0);
  const bool horizontal = orientation == 1;
  int roomW = std::min(neededW, pixmap->GetXSize());
  int roomH = std::min(neededH, pixmap->GetYSize());
  // A reference, so that taking off the expand button's share below changes the room of the right
  // axis.
  int& roomAlong = horizontal ? roomW : roomH;
  const int neededAlong = horizontal ? neededW : neededH;
  const int pixmapAlong = horizontal ? pixmap->GetXSize() : pixmap->GetYSize();
  // Space for the expand button is set aside only when the buttons do not all fit; otherwise it
  // could itself push the last one out.
  if (!isExpandedBCB && expandButton && pixmapAlong < neededAlong)
    roomAlong -= margin + (horizontal ? expandButton->GetXSize() : expandButton->GetYSize());
  if (needsClear) drawContext->ClearArea(0, 0, pixmap->GetXSize(), pixmap->GetYSize());
  int p = 0;
  YXTButcon* firstCut = nullptr;
  const int n = butcons.GetCount();
  for (int i = 0; i < n; ++i) {
    YXTButcon* b = At(butcons, i);
    int g = 0;
    if (b->GetDefinition() && b->GetDefinition()->GetSpacingBefore() && !isExpandedBCB) {
      g = separatorWidth;
      separators.Add(b);
    }
    const int size = horizontal ? b->GetXSize() : b->GetYSize();
    // The first button stays however small the bar is. A cut button does not advance p, so a
    // shorter one after it may still take the place.
    if (i > 0 && !isExpandedBCB && p + g + size > roomAlong) {
      if (!cutOff.IsMember(b)) cutOff.Add(b);
      // Visibility changes send events: only real changes are made.
      if (b->IsVisible()) b->SetVisible(0);
      if (!firstCut) firstCut = b;
      continue;
    }
    const int nx = horizontal ? p + g : 0, ny = horizontal ? 0 : p + g;
    const bool there = b->GetXOff() == nx && b->GetYOff() == ny;
    // After a clear, a button that stays where it was has lost its picture and must be asked to
    // redraw.
    if (needsClear && there)
      b->SendEvent(new WUXExposeEvent);
    else if (!there)
      b->Move(nx, ny);
    // A button that was cut off earlier and fits again leaves the list, or the expand window would
    // offer it as well.
    Drop(&cutOff, b);
    if (!b->IsVisible()) b->SetVisible(1);
    p += margin + size + g;
  }
  if (firstCut && expandButton) {
    if (horizontal) {
      expandButton->Resize(expandImageH->GetXSize(), std::max(maxButconHeight, expandButton->GetYSize()));
      expandButton->SetImage(expandImageH, 0, 0);
      // Placed from the right end: a pixmap of 100 with margin 2 and a button of 11 gives x = 100
      // - 4 - 11 = 85.
      expandButton->Move(pixmap->GetXSize() - 2 * margin - expandButton->GetXSize(), firstCut->GetYOff());
    } else {
      // In a vertical bar the expand button takes the full width at the lower end.
      expandButton->Resize(pixmap->GetXSize(), expandImageV->GetYSize() + 2 * margin);
      expandButton->SetImage(expandImageV, 0, 0);
      expandButton->Move(pixmap->GetXSize() - expandButton->GetXSize() - margin,
                         pixmap->GetYSize() - expandButton->GetYSize() - 2 * margin);
    }
    expandButton->SetVisible(1);
  }
  if (n > 0) At(butcons, 0)->SendEvent(new WUXExposeEvent);
  // Reset last, because the loop above still reads it to decide on redrawing.
  needsClear = 0;
}

void YXTButconBar::RenderSpacers() {
  if (isExpandedBCB) return;
  for (int i = 0; i < separators.GetCount(); ++i) {
    YXTButcon* b = At(separators, i);
    // A cut-off button keeps an outdated position, so no separator is drawn for it.
    if (!b->IsVisible()) continue;
    if (orientation == 1) {
      // The line pair falls near the middle of the gap: for a button at 29 with margin 2 and
      // separator 7, x = 29 - 1 - 3 - 1 = 24, dark at 24 and light at 25. The lower bound of 0
      // keeps it in the pixmap.
      const int x = std::max(0, b->GetXOff() - margin / 2 - separatorWidth / 2 - 1);
      const int y = b->GetYOff(), h = b->GetYSize();
      drawContext->Change(wuxDrawColor, &darkColor, wuxEnd);
      drawContext->DrawLine(x, y + 2, x, y + h - 4);
      drawContext->Change(wuxDrawColor, &lightColor, wuxEnd);
      drawContext->DrawLine(x + 1, y + 2, x + 1, y + h - 4);
    } else {
      // The same pair as in the horizontal case, but y is the light line here: a button at 29
      // gives 25, with the dark line at 24.
      const int y = b->GetYOff() - margin / 2 - separatorWidth / 2;
      const int x = b->GetXOff(), w = b->GetXSize();
      drawContext->Change(wuxDrawColor, &darkColor, wuxEnd);
      drawContext->DrawLine(x + 2, y - 1, x + w - 4, y - 1);
      drawContext->Change(wuxDrawColor, &lightColor, wuxEnd);
      drawContext->DrawLine(x + 2, y, x + w - 4, y);
    }
  }
}

void YXTButconBar::Move(int nx, int ny) {
  PopdownToolTip();
  WUXArea::Move(nx, ny);
}

void YXTButconBar::SetVisible(int flag) {
  PopdownToolTip();
  // Read before the base call changes it, so that only a bar going from hidden to shown is
  // arranged again.
  const int was = IsVisible();
  WUXArea::SetVisible(flag);
  if (flag && !was) {
    ChangeGeometry();
    ArrangeButcons();
    RenderSpacers();
  }
}

void YXTButconBar::PopdownToolTip() {
  if (!toolTip) return;
  toolTip->SetText("", 0);
  toolTip->SetVisible(0);
  for (int i = 0; i < butcons.GetCount(); ++i)
    DestroyMatchingEvents(EvAny, WUXPopupEvent::Code, At(butcons, i), nullptr, nullptr, nullptr);
}

// ---- callbacks ----

void YXTButconBar::ArrangeCB(XOMEvent* event) {
  auto* self = static_cast<YXTButconBar*>(event->GetTarget());
  if (!self) return;
  WUXParent* parent = self->GetParent();
  if (event->GetCode() == WUXRealizeEvent::Code && !self->inserted && !self->isExpandedBCB && parent) {
    YXTButconBarGeometryManager* manager = GetGeometryManager(self->orientation);
    // The key is the position across the bar's direction, so horizontal bars created at the same y
    // share a row, and those at another y form their own.
    manager->insert(parent, self, self->orientation == 1 ? self->GetYOff() : self->GetXOff());
    self->inserted = 1;
    self->managedParent = parent;
    // The parent's own Geometry event may have come before the bar was
    // entered.
    manager->Arrange(parent);
  }
  // The arrangement below covers every change so far, so events of these kinds still waiting are
  // dropped: ten buttons added in a row cost one arrangement.
  DestroyMatchingEvents(EvAny, YXTUpdateEvent::Code, self, self, ArrangeCB, nullptr);
  DestroyMatchingEvents(EvAny, YXTConfigChangeEvent::Code, self, self, ArrangeCB, nullptr);
  if (parent) DestroyMatchingEvents(EvAny, WUXRealizeEvent::Code, parent, self, ArrangeCB, nullptr);
  DestroyMatchingEvents(EvAny, WUXGeometryEvent::Code, self, self, GeometryCB, nullptr);
  self->ChangeGeometry();
  self->ArrangeButcons();
  self->RenderSpacers();
  self->sizeHasChanged = 0;
}

void YXTButconBar::ToolTipGoneCB(XOMEvent* event) {
  if (auto* self = static_cast<YXTButconBar*>(event->GetTarget())) self->toolTip = nullptr;
}

void YXTButconBar::GeometryCB(XOMEvent* event) {
  auto* self = static_cast<YXTButconBar*>(event->GetTarget());
  // Later size events in the queue are dropped, since ChangeGeometry reads the current size and
  // not one from the event.
  DestroyMatchingEvents(EvAny, WUXGeometryEvent::Code, self, self, GeometryCB, nullptr);
  self->ChangeGeometry();
}

void YXTButconBar::ParentResizedCB(XOMEvent* event) {
  auto* self = static_cast<YXTButconBar*>(event->GetTarget());
  // Before realization there is nothing to place yet; ArrangeCB does it when the parent is
  // realized.
  if (self->IsRealized()) self->ArrangeButcons();
}

void YXTButconBar::ExposeCB(XOMEvent* event) {
  auto* self = static_cast<YXTButconBar*>(event->GetTarget());
  self->RenderSpacers();
  DestroyMatchingEvents(EvAny, WUXExposeEvent::Code, self->pixmap, self, ExposeCB, nullptr);
}

// Runs on a clone when the first bar changes. It takes over the whole configuration and not the
// single change, so several queued events can be answered once.
void YXTButconBar::ConfigChangeCB(XOMEvent* event) {
  auto* self = static_cast<YXTButconBar*>(event->GetTarget());
  auto* primary = static_cast<YXTButconBar*>(event->GetSource());
  if (!self || !primary) return;
  DestroyMatchingEvents(EvAny, YXTConfigChangeEvent::Code, primary, self, ConfigChangeCB, nullptr);
  HeapList config(primary->GetConfig(nullptr, 0));
  self->SetConfig(config.get(), 1);
  self->modified = primary->modified;
}

// ---- expand button and window ----

void YXTButconBar::BuildExpandButton() {
  const XOMColor cyan(0, 255, 255);
  XOMColor face = GetDisplay() ? GetDisplay()->GetCtrlColor(0) : XOMColor(192, 192, 192);
  expandImageH = BuildWUXImageFromXPMData(kExpandH, &cyan, &face);
  expandImageV = BuildWUXImageFromXPMData(kExpandV, &cyan, &face);
  const int vertical = orientation == 2;
  expandButton = new WUXPixmapButton(pixmap, "ExpandB", wuxButtonStyle, 5, wuxJustify, vertical ? 2 : 1, wuxImage,
                                     vertical ? expandImageV : expandImageH, wuxXOff, 0, wuxYOff, 0, wuxEnd);
  if (vertical)
    expandButton->Resize(pixmap->GetXSize(), expandImageV->GetYSize() + 2 * margin);
  else
    expandButton->Resize(expandImageH->GetXSize(), expandButton->GetYSize());
  // Hidden until ArrangeButcons finds a button that does not fit.
  expandButton->SetVisible(0);
  expandButton->AddCallback(WUXButtonReleaseEvent::Code, PopupHiddenListCB, EvUrgent, this, nullptr);
  isExpandedBCB = 0;
}

void YXTButconBar::PopupHiddenListCB(XOMEvent* event) {
  if (auto* self = static_cast<YXTButconBar*>(event->GetTarget())) self->PopupHiddenList(1);
}

void YXTButconBar::CloseExpandWindow() {
  if (!gExpandWindow) return;
  YXTButconBar* owner = gExpandOwner;
  WUXWindow* window = gExpandWindow;
  // Both globals are null before the window is destroyed, so a call that arrives during DestroyNow
  // returns at the first test.
  gExpandWindow = nullptr;
  gExpandOwner = nullptr;
  if (owner) {
    if (owner->expandButton) owner->expandButton->SetPressed(0);
    // The copies in this list are children of the window and go with it, so the list is emptied
    // first.
    owner->expandWindowButcons.Empty();
    owner->RemoveHiddenCallbacks();
  }
  window->DestroyNow();
}

void YXTButconBar::PopupHiddenList(int) {
  // The expand button works as a toggle: a second release closes the window, whichever bar opened
  // it.
  if (gExpandWindow) {
    CloseExpandWindow();
    return;
  }
  BuildHiddenList();
  // Nothing was cut off, so there is no window to show.
  if (!gExpandWindow) return;
  // The window opens at the expand button's lower right corner, converted from the pixmap to the
  // bar's window and then shifted by that window's own offset.
  int sx = expandButton->GetXOff() + expandButton->GetXSize(), sy = expandButton->GetYOff() + expandButton->GetYSize();
  WUXWindow* own = GetWindow();
  sx = WUXConvertXOff(pixmap, own, sx) + (own ? own->GetXOff() : 0);
  sy = WUXConvertYOff(pixmap, own, sy) + (own ? own->GetYOff() : 0);
  gExpandWindow->Move(sx, sy);
  expandButton->SetPressed(1);
  gExpandWindow->Popup(0, static_cast<const WUXArray*>(nullptr));
}

void YXTButconBar::BuildHiddenList() {
  const int hidden = cutOff.GetCount();
  if (hidden == 0) return;
  expandWindowButcons.Empty();
  auto* window = new WUXWindow(this, "HiddenW", wuxWindowStyle, 3, wuxResizable, 3, wuxMargin, 0, wuxTitle, "", wuxEnd);
  gExpandWindow = window;
  gExpandOwner = this;
  YXTButconBar* previous = nullptr;
  int windowW = 0, windowH = 0;
  // Four buttons to a row: ten hidden ones give rows starting at 0, 4 and 8, the last with two.
  for (int first = 0, row = 0; first < hidden; first += 4, ++row) {
    // The row number keeps the names apart. With equal names a later row would become a clone, and
    // its buttons would be added to the first row.
    const char* rowName = MkName("%s-HiddenBCB-%d", GetName(), row);
    YXTButconBar* bar = previous
                            ? new YXTButconBar(window, rowName, wuxFrameStyle, 4, wuxButtonStyle, flat ? 5 : 0,
                                               wuxTopAttach, previous, wuxEnd)
                            : new YXTButconBar(window, rowName, wuxFrameStyle, 4, wuxButtonStyle, flat ? 5 : 0, wuxEnd);
    // Has to follow the constructor, whose BuildExpandButton sets it to 0. With it set, the row
    // cuts nothing off, draws no separators and stays out of the geometry manager.
    bar->isExpandedBCB = 1;
    int rowW = 0, rowH = 0;
    for (int i = first; i < hidden && i < first + 4; ++i) {
      YXTButcon* source = At(cutOff, i);
      // The copy is a second button of the same definition, so choosing it reaches the definition
      // just as the hidden button would.
      YXTButcon* copy = bar->AddButcon(source->GetDefinition(), 0);
      if (!copy) continue;
      expandWindowButcons.Add(copy);
      copy->SetComboPressed(source->GetComboPressed());
      copy->SetSensitive(source->IsSensitive());
      copy->SetPressed(source->GetPressed());
      if (source->GetImage()) copy->SetImage(source->GetImage(), 0, 0);
      // Margins count only between buttons here: four of 20 with margin 2 make 86.
      rowW += (i > first ? bar->margin : 0) + copy->GetXSize();
      rowH = std::max(rowH, copy->GetYSize());
    }
    bar->ResizeClientRegion(rowW, rowH);
    windowW = std::max(windowW, bar->GetXSize());
    windowH += bar->GetYSize();
    previous = bar;
  }
  window->ResizeClientRegion(windowW, windowH);
  for (int i = 0; i < hidden; ++i) {
    YXTButconDefn* definition = At(cutOff, i)->GetDefinition();
    if (!definition) continue;
    definition->AddCallback(YXTButconSelectEvent::Code, ButconSelectedCB, EvImmediate, this, nullptr);
    // Remembered separately because cutOff may have changed by the time RemoveHiddenCallbacks
    // takes the callbacks off again.
    hiddenCallbacks.Add(definition);
  }
}

void YXTButconBar::RemoveHiddenCallbacks() {
  for (int i = 0; i < hiddenCallbacks.GetCount(); ++i)
    static_cast<YXTButconDefn*>(hiddenCallbacks[i])
        ->RemoveCallback(YXTButconSelectEvent::Code, ButconSelectedCB, EvAny, this, nullptr);
  hiddenCallbacks.Empty();
}

void YXTButconBar::ButconSelectedCB(XOMEvent* event) {
  DebugOver(1, "<YXTButconBar::ButconSelectedCB> %s\n", event->GetSource() ? "chosen" : "");
}

void YXTButconBar::ExpandWindowResizedOrMovedCB(XOMEvent* event) {
  auto* self = static_cast<YXTButconBar*>(event->GetTarget());
  // Rows register for their own window too, which is the expand window; without this test, placing
  // it would count as a move of the owner's window.
  if (!self || self->isExpandedBCB) return;
  if (self->expandButton) self->expandButton->SetPressed(0);
  if (gExpandOwner == self) CloseExpandWindow();
}

void YXTButconBar::CleanUpHidden() {
  // The buttons are shown before the list is emptied, as the list is what tells which were hidden.
  // The next arrangement decides afresh which ones fit.
  for (int i = 0; i < cutOff.GetCount(); ++i) At(cutOff, i)->SetVisible(1);
  cutOff.Empty();
  expandWindowButcons.Empty();
  if (gExpandOwner == this) CloseExpandWindow();
  if (expandButton) expandButton->SetVisible(0);
}
