// Where a person finds things on the program's screen: the middle of an
// element, of a list's line, of a tab, of a file pixel on the viewer's
// view, the colour shown there and an element's pixels, the windows of a
// title, and an entry of the viewer's menus chosen with
// clicks.
#pragma once

#include <strings.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/xom/containers.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "wux/list.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxttabcontrol.h"

// Last: it brings Xlib, whose macros clash with names of the program.
#include "screenmenus.h"

namespace onscreen {

using screenperson::Person;

inline NWHWND Hwnd(const WUXElement* element) {
  return element ? static_cast<NWHWND>(element->GetNTVElement()) : nullptr;
}

inline bool Middle(WUXElement* element, NWPoint* at) {
  NWHWND hwnd = Hwnd(element);
  if (!hwnd) return false;
  NWPoint p{element->GetXSize() / 2, element->GetYSize() / 2};
  if (!NWClientToScreen(hwnd, &p)) return false;
  *at = p;
  return true;
}

inline bool LineMiddle(WUXList* list, int line, NWPoint* at) {
  NWHWND hwnd = Hwnd(list);
  NWRect r{};
  if (!hwnd ||
      NWSendMessage(hwnd, NW_LB_GETITEMRECT, static_cast<NWWPARAM>(line), reinterpret_cast<NWLPARAM>(&r)) == NW_LB_ERR)
    return false;
  NWPoint p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  if (!NWClientToScreen(hwnd, &p)) return false;
  *at = p;
  return true;
}

// Where the layer's file pixel (px, py) shows on the viewer's view.
inline bool OnView(TYRNMapLayer* layer, double px, double py, NWPoint* at) {
  std::unique_ptr<XOMArray> sources(layer->GetSourceLayers());
  auto* raster = sources && sources->GetCount() ? dynamic_cast<TYRNRasterLayer*>((*sources)[0]) : nullptr;
  TYRNWUXView* view = ViewerWindow() ? ViewerWindow()->GetView() : nullptr;
  if (!raster || !view || !view->GetPixmap()) return false;
  double gx = 0, gy = 0, x = 0, y = 0, vx = 0, vy = 0;
  raster->GetFileGeorefRef()->RasterToGeoref(px, py, &gx, &gy);
  layer->GetArea()->GeorefToPaper(gx, gy, &x, &y);
  view->MapToRaster(x, y, &vx, &vy);
  NWPoint p{static_cast<int>(vx), static_cast<int>(vy)};
  if (!NWClientToScreen(Hwnd(view->GetPixmap()), &p)) return false;
  *at = p;
  return true;
}

inline uint32_t PixelAt(const Person& p, NWPoint at) {
  const std::vector<uint32_t> one = p.Pixels(at.x, at.y, 1, 1);
  return one.empty() ? 0xFFFFFFFFu : one[0];
}

// The screen's pixels of an element, row by row; *width gets its width.
inline std::vector<uint32_t> PixelsOf(const Person& p, WUXElement* element, int* width) {
  NWPoint at{};
  int w = 0, h = 0;
  screenperson::OnProgram([&] {
    w = element->GetXSize();
    h = element->GetYSize();
    return screenperson::ElementOnScreen(element, 0, 0, &at);
  });
  *width = w;
  return p.Pixels(at.x, at.y, w, h);
}

// How many windows on the screen carry the title.
inline int ShownTitled(const Person& p, const std::string& title) {
  int count = 0;
  for (const screenperson::Shown& s : p.Windows()) count += s.title == title ? 1 : 0;
  return count;
}

// Where a tab's label shows in the strip along the top of the control.
inline bool TabOnScreen(YXTTabControl* tabs, int index, NWPoint* at) {
  WUXElement* strip = nullptr;
  for (int i = 0; tabs && i < tabs->GetChildren().GetCount(); ++i) {
    WUXElement* child = tabs->GetChildren()[i];
    if (!dynamic_cast<WUXPixmap*>(child) || !Hwnd(child)) continue;
    if (!strip || child->GetYOff() < strip->GetYOff() ||
        (child->GetYOff() == strip->GetYOff() && child->GetXSize() > strip->GetXSize()))
      strip = child;
  }
  if (!strip) return false;
  int x = 2, height = 0;
  for (int i = 0; i <= index; ++i) {
    int w = 0, h = 0;
    WUXStringSize(tabs, tabs->GetTabElement(i)->GetText(), &w, &h, WUXFNormal);
    const int width = std::max(40, w + 14);
    height = std::max(20, h + 8);
    x += i == index ? width / 2 : width;
  }
  NWPoint point{x, strip->GetYSize() - 2 - height / 2};
  if (!NWClientToScreen(Hwnd(strip), &point)) return false;
  *at = point;
  return true;
}

// Opens the menu of a window's bar (by its text or name) and chooses the
// entries of those texts down its submenus, as a person does with clicks.
inline bool ChooseFromWindowMenu(const Person& p, const std::function<WUXWindow*()>& owner, const std::string& menu,
                                 const std::vector<std::string>& entries) {
  WUXParent* barMenu = nullptr;
  NWRect at{};
  const bool placed = screenperson::OnProgramOr(
      [&] {
        WUXWindow* window = owner();
        if (!window) return false;
        int place = 0;
        for (int i = 0; i < window->GetChildren().GetCount(); ++i) {
          WUXElement* e = window->GetChildren()[i];
          if (e->GetClassIndex() != 7 || !e->IsVisible()) continue;
          if (screenmenus::EntryText(e) == menu || (e->GetName() && !strcasecmp(e->GetName(), menu.c_str()))) {
            barMenu = static_cast<WUXParent*>(e);
            return NWTestMenuItemRect(Hwnd(window), -1, place, &at) != 0;
          }
          ++place;
        }
        return false;
      },
      false);
  if (!placed) return false;
  p.Click((at.left + at.right) / 2, (at.top + at.bottom) / 2);
  if (!screenmenus::WaitForMenuDepth(1)) return false;
  return screenmenus::Choose(
      p, [&] { return barMenu; }, entries);
}

// The same with one entry of the menu itself.
inline bool ChooseFromWindowMenu(const Person& p, const std::function<WUXWindow*()>& owner, const std::string& menu,
                                 const std::string& entry) {
  return ChooseFromWindowMenu(p, owner, menu, std::vector<std::string>{entry});
}

// The same in the viewer window's menu bar.
inline bool ChooseFromMenu(const Person& p, const std::string& menu, const std::string& entry) {
  return ChooseFromWindowMenu(
      p, [] { return ViewerWindow()->GetToolkitWindow(); }, menu, entry);
}

}  // namespace onscreen
