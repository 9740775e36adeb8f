// Where a person finds things on the program's screen: the middle of an
// element, of a list's line, of a file pixel on the viewer's view, the
// colour shown there, and an entry of the viewer's menus chosen with
// clicks.
#pragma once

#include <strings.h>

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
inline bool OnView(TYRNMapRGBLayer* layer, double px, double py, NWPoint* at) {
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
