// The suppressible warnings: their definitions, the question window built
// line by line from the message, and the preference each choice is kept in.
#include "cv/layout/ddawarnings.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/heap.h"
#include "base/low/impexit.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/xom/color.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "gearkit/iconmanager.h"
#include "gearkit/wpref.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/label.h"
#include "wux/pixmap.h"
#include "wux/win/winmain.h"
#include "wux/window.h"

namespace {

char* Copy(const char* text) { return text ? _HString(text) : nullptr; }

const char kDefaultCheckLabel[] = "@DontDisplayAgainCheckBox:Don't display this message again.";

struct Builtin {
  const char* name;
  const char* description;
  const char* message;
  const char* question;
};
const Builtin kBuiltins[] = {
    {"DDAWARNING_LAYER_HAS_METER_PROJECTION",
     "@DDAWARNING_LAYER_HAS_METER_PROJECTION_DESC:Attempting to view data with METER projection",
     "@DDAWARNING_LAYER_HAS_METER_PROJECTION_MESSAGE:Layer has METER projection, \nTo ensure layer can be used with "
     "data in other projections, it is best to assign a proper projection.\nThis can be done using the File "
     "Properties panel in the FILE treelist.\n\n",
     "@DDAWARNING_ADDTOAREA_QUESTION:Add to area anyway?"},
    {"DDAWARNING_LAYER_IS_REPROJECTABLE_INTO_AREA",
     "@DDAWARNING_LAYER_HAS_DIFF_PROJECTION_THAN_AREA_REPROJECTED_DESC:Attempting to view data that has to be "
     "reprojected",
     "@DDAWARNING_LAYER_HAS_DIFF_PROJECTION_THAN_AREA_REPROJECTED_MESSAGE:Layer has different projection than "
     "area.\nReprojecting for display may be time consuming.\n\n",
     "@DDAWARNING_ADDTOAREA_QUESTION:Add to area anyway?"},
    {"DDAWARNING_LAYER_HAS_DIFF_PROJECTION_THAN_AREA",
     "@DDAWARNING_LAYER_HAS_DIFF_PROJECTION_THAN_AREA_DESC:Creating a new area in order to view data that can't be "
     "reprojected",
     "@DDAWARNING_LAYER_HAS_DIFF_PROJECTION_THAN_AREA_MESSAGE:Layer has different projection than area, \nand "
     "cannot be reprojected to fit the area.\n\n",
     "@DDAWARNING_ADDTONEWAREA_QUESTION:Add to new area ?"},
    {"DDAWARNING_MODIFY_REPEDITOR",
     "@DDAWARNING_MODIFY_REPEDITOR_DESC:Modifying a layer's representation if it may affect other layers",
     "@DDAWARNING_MODIFY_REPEDITOR_MESSAGE:The modification you are about to make could affect other layers.\n\n",
     "@DDAWARNING_MODIFY_REPEDITOR_QUESTION:Proceed with modification anyway?"},
    {"DDAWARNING_LAYER_MANAGER_PREFERENCE",
     "@DDAWARNING_LAYER_MANAGER_PREFERENCE_DESC:Required input is missing in the Layer Manager",
     "@DDAWARNING_LAYER_MANAGER_PREFERENCE_MESSAGE:Input is mandatory for cells with a red border.\nIf left blank "
     "the property will be turned off.\n\n",
     "@DDAWARNING_LAYER_MANAGER_PREFERENCE_QUESTION:Turn property off?"},
    {"DDAWARNING_SPATSEL_FULLY_WITHIN_RASTER",
     "@DDAWARNING_SPATSEL_FULLY_WITHIN_RASTER_DESC:Fully within spatial operator not available for thematic rasters",
     "@DDAWARNING_SPATSEL_FULLY_WITHIN_RASTER_MESSAGE:Fully within operator cannot be executed over\nthematic "
     "rasters.\n",
     "@DDAWARNING_SPATSEL_FULLY_WITHIN_RASTER_QUESTION:This query will return no result on rasters"},
};

DDAWarnings* gWarnings = nullptr;

// The message's lines as the window shows them: split at each "\n", the
// text after the last one a line only when it is not empty.
std::string LineAt(const std::string& text, size_t* from) {
  const size_t end = text.find('\n', *from);
  std::string line = text.substr(*from, end == std::string::npos ? std::string::npos : end - *from);
  *from = end == std::string::npos ? text.size() : end + 1;
  return line;
}

}  // namespace

// ---------------------------------------------------------- definitions

DDAWarningDefinition::DDAWarningDefinition(const char* name, const char* description, const char* message,
                                           const char* question, const char* okLabel, const char* cancelLabel,
                                           const char* checkLabel)
    : name(Copy(name)),
      description(Copy(description)),
      message(Copy(message)),
      question(Copy(question)),
      okLabel(Copy(okLabel)),
      cancelLabel(Copy(cancelLabel)),
      checkLabel(Copy(checkLabel)) {}

DDAWarningDefinition::~DDAWarningDefinition() {
  for (char* text : {name, description, message, question, okLabel, cancelLabel, checkLabel}) std::free(text);
}

int DDAWarningDefinition::Ask() const {
  // A top-level window on the active window's display: one made inside the
  // active window would stand within its client area.
  WUXWindow* active = WUXWindow::GetActiveWindow();
  WUXParent* parent = active && active->GetDisplay() ? active->GetDisplay() : WUXDisplay::GetDefaultDisplay();
  WarningDefinitionWindow window(parent, message, name, question, checkLabel, okLabel, cancelLabel);
  return window.Run(nullptr);
}

// ---------------------------------------------------------- the list

DDAWarnings::DDAWarnings() {
  capacity = static_cast<int>(sizeof kBuiltins / sizeof kBuiltins[0]);
  definitions = static_cast<DDAWarningDefinition**>(std::calloc(static_cast<size_t>(capacity), sizeof *definitions));
  for (const Builtin& b : kBuiltins)
    definitions[count++] =
        new DDAWarningDefinition(b.name, b.description, b.message, b.question, nullptr, nullptr, nullptr);
}

DDAWarnings::~DDAWarnings() {
  for (int i = 0; i < count; ++i) delete definitions[i];
  std::free(definitions);
}

void DDAWarnings::Destroy() {
  delete gWarnings;
  gWarnings = nullptr;
}

DDAWarnings* DDAWarnings::Instance() {
  if (!gWarnings) {
    gWarnings = new DDAWarnings;
    IMPAtExit(Destroy);
  }
  return gWarnings;
}

int DDAWarnings::GetCount() const { return definitions ? count : 0; }

DDAWarningDefinition* DDAWarnings::GetDefinition(int index) const {
  return index >= 0 && index < GetCount() ? definitions[index] : nullptr;
}

DDAWarningDefinition* DDAWarnings::Find(const char* name) const {
  for (int i = 0; name && i < GetCount(); ++i)
    if (definitions[i]->GetName() && !strcasecmp(definitions[i]->GetName(), name)) return definitions[i];
  return nullptr;
}

int DDAWarnings::IsEnabled(const char* name) {
  const DDAWarningDefinition* definition = Instance()->Find(name);
  return definition ? definition->Ask() : 0;
}

// ---------------------------------------------------------- the window

WarningDefinitionWindow::WarningDefinitionWindow(WUXParent* parent, const char* message, const char* name,
                                                 const char* question, const char* checkLabel, const char* okLabel,
                                                 const char* cancelLabel)
    : name(Copy(name)) {
  if (name) {
    const char* stored = WPrefFetch(name);
    if (stored && !strcasecmp(stored, "FALSE") && question) {
      result = 1;
      return;
    }
  }
  WUXDisplay* display = parent ? parent->GetDisplay() : WUXDisplay::GetDefaultDisplay();
  const int gap = 2 * (display ? display->GetIndent() : 3);
  const XOMColor cyan(0, 255, 255);
  const XOMColor background = display ? display->GetBackground() : XOMColor(192, 192, 192);
  WUXImage* image = PrepareIconRecolored("wuxques.gif", &cyan, &background);
  icon = image;

  window = new WUXWindow(parent, "PopupWarningW", wuxTitle, "@TerravaneCentrix:Terravane Centrix", wuxEnd);
  window->AddCallback(WUXCloseRequestEvent::Code, CancelCB, EvImmediate, this, this);
  pixmap = new WUXPixmap(window, "PopupWarningPixmap", wuxXSize, image ? image->GetXSize() : 32, wuxYSize,
                         image ? image->GetYSize() : 32, wuxEnd);
  pixmap->AddCallback(WUXExposeEvent::Code, ExposeCB, EvImmediate, this, this);
  auto* main = new WUXArea(window, "MainAreaA", wuxLeftAttach, pixmap, wuxEnd);

  WUXElement* last = nullptr;
  const std::string text = NLSLookup(message ? message : "");
  size_t from = 0;
  for (int line = 1; from < text.size(); ++line) {
    const std::string shown = LineAt(text, &from);
    const std::string labelName = "Line-" + std::to_string(line) + "L";
    auto* label = new WUXLabel(main, labelName.c_str(), wuxText, shown.c_str(), wuxEnd);
    if (last) label->Place(wuxTopAttach, last, wuxYOff, gap, wuxEnd);
    last = label;
  }
  const char* boxLabel = checkLabel ? checkLabel : kDefaultCheckLabel;
  if (question) {
    auto* label = new WUXLabel(main, "Line-Question", wuxText, question, wuxEnd);
    if (last) label->Place(wuxTopAttach, last, wuxYOff, gap, wuxEnd);
    last = label;
    boxLabel = kDefaultCheckLabel;
  }
  checkBox = new WUXCheckBox(main, "DontDisplayAgainCheckBox", wuxText, boxLabel, wuxEnd);
  if (last) checkBox->Place(wuxTopAttach, last, wuxYOff, gap, wuxEnd);

  auto* buttons = new WUXArea(window, "ButtonAreaA", wuxTopAttach, main, wuxEnd);
  okButton = new WUXButton(buttons, "OKB", wuxText, okLabel ? okLabel : "@@OK", wuxEnd);
  okButton->AddCallback(WUXSelectEvent::Code, OkCB, EvImmediate, this, this);
  cancelButton = new WUXButton(buttons, "CancelB", wuxText, cancelLabel ? cancelLabel : "@@Cancel", wuxEnd);
  cancelButton->Place(wuxLeftAttach, okButton, wuxXOff, gap, wuxEnd);
  cancelButton->AddCallback(WUXSelectEvent::Code, CancelCB, EvImmediate, this, this);
  // The row is centred under the message.
  const int dx = (window->GetXSize() - 2 * cancelButton->GetXSize()) / 2;
  buttons->Place(wuxTopAttach, main, wuxXOff, dx > 0 ? dx : 0, wuxYOff, cancelButton->GetYSize() / 2, wuxEnd);
}

WarningDefinitionWindow::~WarningDefinitionWindow() {
  if (window) {
    if (window->IsShowing()) window->Popdown();
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    delete window;
  }
  delete static_cast<WUXImage*>(icon);
  std::free(name);
}

int WarningDefinitionWindow::Run(int* checked) {
  if (!window) {
    if (checked) *checked = 1;
    return result;
  }
  window->Popup(1, static_cast<const WUXArray*>(nullptr));
  okButton->SetFocus();
  while (window->IsShowing())
    if (!WUXProcessEvent()) USleep(5000);
  if (checked) *checked = checkBox ? checkBox->GetPressed() : 1;
  return result;
}

void WarningDefinitionWindow::OkCB(XOMEvent* event) {
  auto* self = static_cast<WarningDefinitionWindow*>(event->GetTarget());
  self->result = 1;
  if (self->name) {
    WPrefSet(self->name, self->checkBox && self->checkBox->GetPressed() ? "FALSE" : "TRUE");
    WPrefSave();
    if (TKVApp* app = GetTKVApp()) app->SendEvent(new DDAWarningChangedEvent(app));
  }
  self->window->Popdown();
}

void WarningDefinitionWindow::CancelCB(XOMEvent* event) {
  auto* self = static_cast<WarningDefinitionWindow*>(event->GetTarget());
  self->window->Popdown();
}

void WarningDefinitionWindow::ExposeCB(XOMEvent* event) {
  auto* self = static_cast<WarningDefinitionWindow*>(event->GetTarget());
  auto* image = static_cast<WUXImage*>(self->icon);
  if (!image || !self->pixmap->IsRealized()) return;
  WUXDrawContext context(self->pixmap, wuxEnd);
  context.DrawImage(image, 0, 0, 0, 0, image->GetXSize(), image->GetYSize());
}
