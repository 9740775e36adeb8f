// The canvas's colour settings and its preferences.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/low/debug.h"
#include "base/low/vocabulary.h"
#include "gearkit/wpref.h"
#include "model/m_event.h"
#include "model/m_model.h"
#include "model/m_staticparam.h"
#include "modelgui/mcanvas.h"
#include "modelgui/modelapp.h"
#include "wux/element.h"

namespace {

struct LayerColour {
  int code;
  int second;  // a code that shares the colour, 0 for none
  const char* key;
  const char* colour;
};

// One entry per pipe colour slot of the canvas.
const LayerColour kLayerTypes[18] = {
    {1, 0, "Any", "White"},       {2, 0, "Raster", "Green"},    {101, 0, "Bitmap", "Red"},
    {116, 0, "Vector", "White"},  {121, 0, "SIG", "Magenta"},   {140, 0, "Text", "Blue"},
    {150, 0, "GEO", "Magenta"},   {160, 0, "ORB", "Blue"},      {170, 172, "LUT", "Yellow"},
    {171, 173, "PCT", "Blue"},    {180, 0, "BIN", "Cyan"},      {181, 0, "Array", "Cyan"},
    {214, 0, "GCP", "Cyan"},      {65652, 0, "Table", "White"}, {131188, 0, "Point", "White"},
    {262260, 0, "Line", "White"}, {524404, 0, "Area", "White"}, {-1, 0, "Unknown", "White"}};

int SlotOfCode(int code) {
  for (int i = 0; i < 18; ++i)
    if (kLayerTypes[i].code == code || (kLayerTypes[i].second && kLayerTypes[i].second == code)) return i;
  return -1;
}

int SlotOfKey(const char* key) {
  for (int i = 0; i < 18; ++i)
    if (IMPSameName(kLayerTypes[i].key, key)) return i;
  return -1;
}

const char* const kLoadOrder[] = {"Raster", "Vector", "Table", "Point", "Line",  "Area", "GEO", "Bitmap",  "PCT",
                                  "LUT",    "Text",   "SIG",   "BIN",   "Array", "GCP",  "ORB", "Unknown", "Any"};
const char* const kSaveOrder[] = {"Raster", "Vector", "Table", "Point", "Line",  "Area", "GEO", "Bitmap", "PCT",
                                  "LUT",    "Text",   "SIG",   "BIN",   "Array", "GCP",  "ORB", "Any",    "Unknown"};

// Off only when the text says so; absent is on.
int NotOff(const char* text) { return !(text && IMPSameName(text, "Off")); }

}  // namespace

int MCanvas::ColourIndexOfName(const char* name) {
  static const struct {
    const char* name;
    int index;
  } names[] = {{"Black", 0}, {"White", 1},  {"Grey", 11},   {"Red", 3}, {"Green", 4},
               {"Blue", 5},  {"Yellow", 6}, {"Magenta", 7}, {"Cyan", 8}};
  for (const auto& n : names)
    if (IMPSameName(n.name, name)) return n.index;
  return 1;
}

const char* MCanvas::ColourNameOfIndex(int index) {
  switch (index) {
    case 0:
      return "Black";
    case 1:
      return "White";
    case 2:
    case 11:
      return "Grey";
    case 3:
      return "Red";
    case 4:
      return "Green";
    case 6:
      return "Yellow";
    case 7:
      return "Magenta";
    case 8:
      return "Cyan";
    default:
      return "Blue";
  }
}

int MCanvas::IsOn(const char* text) { return text && IMPSameName(text, "On") ? 1 : 0; }
const char* MCanvas::OnOff(int value) { return value == 1 ? "On" : "Off"; }

int MCanvas::GetPipeColourIndex(int layerType) const {
  const int slot = SlotOfCode(layerType);
  return slot < 0 ? 0 : pipeColours_[slot];
}

void MCanvas::SetPipeColourIndex(int layerType, int index) {
  const int slot = SlotOfCode(layerType);
  if (slot < 0) return;
  pipeColours_[slot] = index;
  Repaint();
}

void MCanvas::SetModuleColourIndex(int index) {
  moduleColour_ = index;
  SendEvent(new MModuleChangedEvent(this));
}

void MCanvas::SetModuleSelectionColourIndex(int index) {
  moduleSelection_ = index;
  Repaint();
}

void MCanvas::SetPipeSelectionColourIndex(int index) {
  pipeSelection_ = index;
  Repaint();
}

void MCanvas::SetBackgroundColourName(const char* name) {
  XOMColor colour(160, 160, 160);
  if (!name || !IMPSameName(name, "Grey")) colour.SetByName(name ? name : "");
  backgroundName_ = name ? name : "";
  background_ = colour;
  Repaint();
  SendEvent(new MCanvasChangedEvent(this));
}

void MCanvas::SetGridColourName(const char* name) {
  XOMColor colour(0, 0, 255);
  colour.SetByName(name ? name : "");
  gridName_ = name ? name : "";
  grid_ = colour;
  SendEvent(new MCanvasChangedEvent(this));
  Repaint();
}

namespace {

WUXElement* MenuOf(XOMEvent* event) { return dynamic_cast<WUXElement*>(event->GetSource()); }

// The menu's change is told to the panels and shown.
void Changed(MCanvas* canvas) {
  canvas->SendEvent(new MCanvasChangedEvent(canvas));
  canvas->Repaint();
}

}  // namespace

void MCanvas::HandleModuleColourCB(XOMEvent* event) {
  auto* canvas = static_cast<MCanvas*>(event->GetUserData());
  WUXElement* menu = MenuOf(event);
  if (!canvas || !menu) return;
  canvas->SetModuleColourIndex(ColourIndexOfName(menu->GetText()));
  Changed(canvas);
}

void MCanvas::HandleModuleSelectionColourCB(XOMEvent* event) {
  auto* canvas = static_cast<MCanvas*>(event->GetUserData());
  WUXElement* menu = MenuOf(event);
  if (!canvas || !menu) return;
  canvas->SetModuleSelectionColourIndex(menu->GetSelection());
  Changed(canvas);
}

void MCanvas::HandlePipeSelectionColourCB(XOMEvent* event) {
  auto* canvas = static_cast<MCanvas*>(event->GetUserData());
  WUXElement* menu = MenuOf(event);
  if (!canvas || !menu) return;
  canvas->SetPipeSelectionColourIndex(menu->GetSelection());
  Changed(canvas);
}

void MCanvas::HandleCanvasBackgroundCB(XOMEvent* event) {
  auto* canvas = static_cast<MCanvas*>(event->GetUserData());
  WUXElement* menu = MenuOf(event);
  if (!canvas || !menu) return;
  canvas->SetBackgroundColourName(menu->GetText());
  Changed(canvas);
}

void MCanvas::HandleGridCB(XOMEvent* event) {
  auto* canvas = static_cast<MCanvas*>(event->GetUserData());
  WUXElement* menu = MenuOf(event);
  if (!canvas || !menu) return;
  // The grid belongs to the canvas the user works in.
  auto* current = canvas->app_ ? dynamic_cast<MCanvas*>(canvas->app_->GetCurrentCanvas()) : nullptr;
  if (!current) current = canvas;
  current->SetGridColourName(menu->GetText());
  Changed(canvas);
}

void MCanvas::HandleChangePipeColourCB(XOMEvent* event) {
  auto* canvas = static_cast<MCanvas*>(event->GetUserData());
  WUXElement* menu = MenuOf(event);
  if (!canvas || !menu || !menu->GetName()) return;
  // Each menu of the pipe and port colour panel edits a group of layer
  // types.
  static const struct {
    const char* menu;
    int codes[5];
  } groups[] = {{"AnyOM", {1}},     {"RasterOM", {2}},     {"VectorOM", {116, 262260, 65652, 524404, 131188}},
                {"LUTOM", {170}},   {"PCTOM", {171}},      {"TextOM", {140}},
                {"SIGOM", {121}},   {"BINOM", {180, 181}}, {"GCPOM", {214}},
                {"ORBOM", {160}},   {"BitmapOM", {101}},   {"GEOOM", {150}},
                {"UnknownOM", {-1}}};
  const int index = menu->GetSelection();
  for (const auto& g : groups) {
    if (!IMPSameName(g.menu, menu->GetName())) continue;
    for (int code : g.codes)
      if (code) canvas->SetPipeColourIndex(code, index);
  }
  Changed(canvas);
}

void MCanvas::LoadPreferenceFile() {
  DebugOver(2, "<MCanvas::LoadPreferenceFile>\n");
  buttonBarShown_ = NotOff(WPrefFetch("ButtonBar"));
  statusShown_ = NotOff(WPrefFetch("StatusArea"));
  resizeToModelBounds_ = NotOff(WPrefFetch("ResizeToModelBnds"));
  showGrid_ = IsOn(WPrefFetch("Grid"));
  snapToGrid_ = IsOn(WPrefFetch("SnapToGrid"));
  const char* gx = WPrefFetch("GridXSize");
  const char* gy = WPrefFetch("GridYSize");
  gridX_ = gx ? std::atoi(gx) : 16;
  gridY_ = gy ? std::atoi(gy) : 16;
  const char* text = WPrefFetch("ModuleColour");
  moduleColour_ = ColourIndexOfName(text ? text : "White");
  text = WPrefFetch("ModuleSelection");
  moduleSelection_ = ColourIndexOfName(text ? text : "Blue");
  text = WPrefFetch("PipeSelection");
  pipeSelection_ = ColourIndexOfName(text ? text : "Blue");
  text = WPrefFetch("Background");
  SetBackgroundColourName(text ? text : "Grey");
  text = WPrefFetch("DoubleClick");
  doubleClick_ = text ? MReadNumber(text) : 0.25;
  for (const char* key : kLoadOrder) {
    const int slot = SlotOfKey(key);
    text = WPrefFetch(key);
    pipeColours_[slot] = ColourIndexOfName(text ? text : kLayerTypes[slot].colour);
  }
  if (app_) app_->EnableGlobalParams(IsOn(WPrefFetch("Level")));
}

void MCanvas::HandleSavePreferenceCB() {
  char number[32];
  WPrefSet("Background", backgroundName_.c_str());
  WPrefSet("DoubleClick", MFormatNumber("%.2f", doubleClick_).c_str());
  WPrefSet("ButtonBar", OnOff(buttonBarShown_));
  WPrefSet("StatusArea", OnOff(statusShown_));
  WPrefSet("ResizeToModelBnds", OnOff(resizeToModelBounds_));
  WPrefSet("Grid", OnOff(showGrid_));
  if (model_) {
    WPrefSet("SnapToGrid", OnOff(model_->IsSnapToGrid() ? 1 : 0));
    model_->GetGridSpacing(&gridX_, &gridY_);
  }
  std::snprintf(number, sizeof number, "%d", gridX_);
  WPrefSet("GridXSize", number);
  std::snprintf(number, sizeof number, "%d", gridY_);
  WPrefSet("GridYSize", number);
  std::snprintf(number, sizeof number, "%d", clientWidth_);
  WPrefSet("WindowX", number);
  std::snprintf(number, sizeof number, "%d", clientHeight_);
  WPrefSet("WindowY", number);
  WPrefSet("ModuleColour", ColourNameOfIndex(moduleColour_));
  WPrefSet("ModuleSelection", ColourNameOfIndex(moduleSelection_));
  WPrefSet("PipeSelection", ColourNameOfIndex(pipeSelection_));
  for (const char* key : kSaveOrder) WPrefSet(key, ColourNameOfIndex(pipeColours_[SlotOfKey(key)]));
  WPrefSet("Level", OnOff(app_ && app_->AreGlobalParamsEnabled() ? 1 : 0));
}
