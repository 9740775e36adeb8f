// The demo's "wizard" page: a two-page wizard over a file of the demo's own,
// a layer chooser on the first page and the calculation table of the chosen
// layer on the second, reporting each move and choice on standard output.
#include <cstdio>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/vocabulary.h"
#include "base/xom/dispatcher.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/project.h"
#include "cv/panels/caltable.h"
#include "cv/panels/layerchooser.h"
#include "cv/panels/wizard.h"
#include "cv/shell/widgetfactories.h"
#include "platform/nw/nw.h"
#include "wux/demo/demopages.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/win/winmain.h"
#include "wux/window.h"
#include "wux/yxt/yxtcombobox.h"

namespace {

const char* const kFile = "wizard.zyq";

// The demo's file: two vector layers with fields of every kind the table
// tells apart.
void WriteDemoFile() {
  // A failed create is silent: BuildWizard goes on to open the file by name all the same.
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, kFile, 64, 64, 1, 1, "");
  if (!fp) return;
  GDBLayer_t* roads = GDBCreateLayer(fp, "Vector", "Roads", "");
  GDBAddField(roads, "Name", GDB_FIELD_STRING, nullptr);
  GDBAddField(roads, "Lanes", GDB_FIELD_INTEGER, nullptr);
  GDBLayer_t* rivers = GDBCreateLayer(fp, "Vector", "Rivers", "");
  GDBAddField(rivers, "Flow", GDB_FIELD_DOUBLE, nullptr);
  GDBAddField(rivers, "Basin", GDB_FIELD_STRING, nullptr);
  GDBAddField(rivers, "Width", GDB_FIELD_FLOAT, nullptr);
  // The file has to be closed here because BuildWizard opens it again by name right afterwards,
  // through the project's file manager.
  GDBClose(fp);
}

void PrintPlaceIn(const char* prefix, const WUXElement* element) {
  if (!element) return;
  printf("%s place %s %d %d %d %d\n", prefix, element->GetName(), element->GetWinXOff(), element->GetWinYOff(),
         element->GetXSize(), element->GetYSize());
}

// Prints how far the client area lies from the window's outer corner, so the figures do not depend
// on where the window stands: an outer corner at 100, 100 and a client origin at 108, 131 print "8
// 31".
void PrintOriginOf(const char* prefix, WUXWindow* window) {
  auto* hwnd = static_cast<NWHWND>(window->GetNTVElement());
  NWRect outer{};
  NWGetWindowRect(hwnd, &outer);
  NWPoint origin{0, 0};
  NWClientToScreen(hwnd, &origin);
  printf("%s origin %d %d\n", prefix, origin.x - outer.left, origin.y - outer.top);
  fflush(stdout);
}

class LayerPage : public WizardPanel {
 public:
  explicit LayerPage(Wizard* wizard) : WizardPanel(wizard, "Layer") {
    chooser = new LayerChooser(GetArea(), "DemoChooser", 116, 0, WUXResList(wuxXSize, 320, wuxEnd));
    // The page passed here is what LayerCB expects as the event's target; its static_cast checks
    // nothing, so no object of another class may be given.
    chooser->AddCallback(WUXValueChangedEvent::Code, LayerCB, EvImmediate, this, nullptr);
    // Prints the choice the chooser starts with, before any change event.
    Report();
  }
  static void LayerCB(XOMEvent* event) { static_cast<LayerPage*>(event->GetTarget())->Report(); }
  void Report() {
    printf("Wizard layer %s\n", chooser->GetLayerBox()->GetText());
    fflush(stdout);
  }
  LayerChooser* chooser;
};

class FieldsPage : public WizardPanel {
 public:
  // The chosen layer is read through the first page, so that page is built first and has to stay
  // alive as long as this one can be shown.
  FieldsPage(Wizard* wizard, LayerPage* layers) : WizardPanel(wizard, "Fields"), layers(layers) {
    table = new YXTCalTable(GetArea(), "DemoCalT", nullptr, 0, 0, WUXResList(wuxXSize, 320, wuxYSize, 160, wuxEnd));
  }
  // Fills the table anew at each showing, because the choice on the first page may have changed in
  // between. Rows A and B print as "A|B"; a table without rows prints nothing after the label.
  void Activate(int) override {
    table->SetLayer(layers->chooser->GetGDBLayer(), nullptr);
    std::string rows;
    for (int r = 0; r < table->GetRowCount(); ++r) rows += (r ? "|" : "") + std::string(table->GetRowName(r));
    printf("Wizard rows %s\n", rows.c_str());
    fflush(stdout);
  }
  LayerPage* layers;
  YXTCalTable* table;
};

// Each page shown reports its number, then (the window's size follows
// the page) where the buttons and the layer box now are.
class DemoWizard : public Wizard {
 public:
  explicit DemoWizard(WUXParent* parent) : Wizard(parent, "Demo wizard", nullptr, nullptr) {}
  void ShowCurrentPanel() override {
    Wizard::ShowCurrentPanel();
    printf("Wizard page %d\n", GetIndex());
    fflush(stdout);
    if (WizardPanel* page = GetCurrentPanel()) page->Activate(0);
    // Works off the waiting events before any position is read. The bound of 1000 keeps a page
    // that goes on causing events from holding the demo here.
    for (int i = 0; i < 1000 && WUXProcessEvent(); ++i) {
    }
    for (WUXElement* e : {GetBackButton(), GetNextButton(), GetFinishButton(), GetCancelButton()})
      PrintPlaceIn("wizard", e);
    // Both pointers are null until BuildWizard has made the pages.
    if (layers) PrintPlaceIn("wizard", layers->chooser->GetLayerBox());
    if (fields) PrintPlaceIn("wizard", fields->table);
    PrintOriginOf("wizard", GetWindow());
  }
  LayerPage* layers = nullptr;
  FieldsPage* fields = nullptr;
};

DemoWizard* gWizard = nullptr;

// Shown once the demo's own window is up, so that it comes up over it.
void ShowWizard(XOMEvent*) { gWizard->ShowCurrentPanel(); }

// Serves both codes registered in BuildWizard: 1401 prints "finished", anything else "cancelled".
void Ended(XOMEvent* event) {
  printf("Wizard %s\n", event->GetCode() == 1401 ? "finished" : "cancelled");
  fflush(stdout);
}

void BuildWizard(WUXWindow* window, std::vector<WUXElement*>*) {
  ALLRegister();
  static char program[] = "wuxdemo";
  // Static storage keeps the name and the vector valid after this function returns, should the app
  // hold on to them. The vector ends in a null, as main's does, which the count of 1 leaves out.
  static char* argv[] = {program, nullptr};
  // The app has to be set before GetTKVApp is asked for the project below.
  SetTKVApp(new TKVApp("wuxdemo", 1, argv));
  TKVAppInstallMapModel();
  TKVAppInstallProjectHooks();
  InstallWidgetFactories();
  TYRNProject* project = GetTKVApp()->GetProject(1);
  WriteDemoFile();
  if (project) project->GetFileManager()->OpenFile(kFile, "r+");
  gWizard = new DemoWizard(window->GetDisplay());
  auto* layers = new LayerPage(gWizard);
  gWizard->layers = layers;
  gWizard->fields = new FieldsPage(gWizard, layers);
  gWizard->AddCallback(1401, Ended, EvImmediate, nullptr, nullptr);
  gWizard->AddCallback(1402, Ended, EvImmediate, nullptr, nullptr);
  window->AddCallback(WUXFakeInvokeEvent::Code, ShowWizard, EvLow, nullptr, layers);
  window->SendEvent(new WUXFakeInvokeEvent(window));
}

// The constant exists for its initialiser: the call enters the page under "wizard" at program
// start, without any other code naming BuildWizard.
[[maybe_unused]] const int kAdded = WuxDemoAddPage("wizard", BuildWizard);

}  // namespace
