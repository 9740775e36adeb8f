// The update check: update.cfg's switches and time of the last check, the
// list update.dat that an earlier start had the fetcher download, the
// fetcher started in the background, and the "Update Available" window.
#include "cv/shell/updatecheck.h"

#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/debug.h"
#include "base/low/directory.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/imptime.h"
#include "base/low/imptrapcall.h"
#include "base/low/process.h"
#include "cv/app/tkvapp.h"
#include "cv/viewer/viewwindowcommands.h"
#include "gearkit/compat.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/parent.h"
#include "wux/window.h"

namespace {

UpdatePanel* gShown = nullptr;

// The value after the key when the line begins with it (case ignored).
const char* ValueOf(const char* line, const char* key) {
  const size_t n = strlen(key);
  return strncasecmp(line, key, n) == 0 ? line + n : nullptr;
}

int64_t Now() { return atoll(IMPTime(nullptr, 14)); }

struct Settings {
  bool check = false;
  bool notify = false;
  int64_t lastCheck = 0;
};

void ReadSettings(FILE* file, Settings* settings) {
  while (const char* line = DKReadLine(file)) {
    if (const char* v = ValueOf(line, "CHECK_FOR_UPDATE="))
      settings->check = strncasecmp(v, "YES", 3) == 0;
    else if (const char* v = ValueOf(line, "NOTIFY="))
      settings->notify = strcasecmp(v, "YES") == 0;
    else if (const char* v = ValueOf(line, "LAST_CHECK="))
      settings->lastCheck = atoll(v);
  }
}

struct Listed {
  bool found = false;
  std::string description, page;
};

void ReadList(FILE* file, const std::string& product, Listed* listed) {
  bool matching = false;
  while (const char* line = DKReadLine(file)) {
    if (const char* v = ValueOf(line, "PRODUCT_NAME=")) {
      matching = strcasecmp(v, product.c_str()) == 0;
      if (matching && !listed->found) {
        listed->found = true;
        Debug("Found update for this product, identified as %s.\n", product.c_str());
      }
    } else if (!matching) {
      continue;
    } else if (const char* v = ValueOf(line, "UPDATE=")) {
      listed->description = v;
    } else if (const char* v = ValueOf(line, "PAGE=")) {
      listed->page = v;
    }
  }
}

FILE* OpenQuietly(const char* path) {
  IMPFatalScope quiet;
  return path ? DKOpen(path, 4, "r+") : nullptr;
}

// The fetcher runs on its own; the list it writes is read by the next
// check. Its arguments go as a vector, so a path with blanks or quotes
// reaches it whole, and without an address set nothing is fetched.
void StartFetcher(const char* localList) {
  const char* base = IMPGetEnv("ZYQ_AUTOUPDATE");
  if (!base || !*base) {
    Debug("Updater program could not be run.\n");
    Debug("<No update address set in ZYQ_AUTOUPDATE>\n");
    return;
  }
  const std::string address = std::string(base) + "update.dat";
  std::string local = localList ? localList : "";
  if (!local.empty() && local[0] != '/' && IMPGetCWD()) local = std::string(IMPGetCWD()) + "/" + local;
  const char* args[] = {address.c_str(), "-o", local.c_str(), nullptr};
  if (IMPRunTaskArgs("update", args, IMP_TASK_HIDDEN | IMP_TASK_NOINHERIT))
    Debug("Updater program run successfully.\n");
  else
    Debug("Updater program could not be run.\n");
}

int RunCheck(WUXDisplay* parent, const char* installName, const char* release, int periodSeconds) {
  const int64_t now = Now();
  Debug("Date in seconds:  %d\n", static_cast<int>(now));
  Debug("Check period is:  %d\n", periodSeconds);
  HeapText configPath(IMPFindFile("etc", "update.cfg"));
  HeapText listPath(IMPFindFile("etc", "update.dat"));
  DKCloser config(OpenQuietly(configPath.get()));
  DKCloser list(OpenQuietly(listPath.get()));
  if (!config.fp || !list.fp) return 0;

  Settings settings;
  ReadSettings(config.fp, &settings);
  const std::string product = std::string(installName ? installName : "") + " " + (release ? release : "");
  Listed listed;
  if (settings.check || periodSeconds < 0) ReadList(list.fp, product, &listed);
  config.Close();
  list.Close();
  if (!settings.check && periodSeconds >= 0) return 1;

  const int64_t since = now - settings.lastCheck;
  Debug("Time since last check (seconds): %d\n", static_cast<int>(since));
  bool fetched = false;
  if (periodSeconds >= 0 && (since >= periodSeconds || since < 0)) {
    StartFetcher(listPath.get());
    fetched = true;
  }
  if (listed.found && (settings.notify || periodSeconds < 0)) {
    new UpdatePanel(parent, settings.check, product.c_str(), listed.description.c_str(), listed.page.c_str());
    WriteUpdateConfig(settings.check, 0);
  } else if (!listed.found && periodSeconds < 0) {
    PopupMessage("@InstallationUpToDate:This installation is up to date.\n", nullptr);
  }
  if (fetched) WriteUpdateConfig(1, 1);
  return 1;
}

}  // namespace

int TKVUpdateCheck(WUXDisplay* parent, const char* installName, const char* release, int, int periodSeconds) {
  int result = 0;
  // A damaged file or a failed write ends the check, never the program.
  IMPTrapCallHere([&] { result = RunCheck(parent, installName, release, periodSeconds); });
  return result;
}

int UpdateCheckHasFiles() {
  HeapText config(IMPFindFile("etc", "update.cfg"));
  HeapText list(IMPFindFile("etc", "update.dat"));
  return config && list;
}

void WriteUpdateConfig(int check, int notify) {
  HeapText path(IMPFindFile("etc", "update.cfg"));
  if (!path) return;
  IMPFatalScope quiet;
  FILE* file = std::fopen(path.get(), "w+");
  if (!file) return;
  std::fprintf(file, "CHECK_FOR_UPDATE=%s\n", check ? "YES" : "NO");
  std::fprintf(file, "NOTIFY=%s\n", notify ? "YES" : "NO");
  std::fprintf(file, "LAST_CHECK=%s\n", IMPTime(nullptr, 14));
  std::fclose(file);
}

// ------------------------------------------------------------ the window

namespace {
enum Button : intptr_t { kGetUpdate = 1, kLater = 2 };
}

UpdatePanel::UpdatePanel(WUXParent* parent, int checkOn, const char* product, const char* description,
                         const char* address)
    : TYRNObject(nullptr, "Update Panel"), page(_HString(address ? address : "")) {
  if (gShown) gShown->OnLater();
  gShown = this;
  if (!parent) parent = WUXDisplay::GetDefaultDisplay();
  const int spacing = WUGetSpacing();
  window = new WUXWindow(parent, "UpdateW", wuxTitle, "Update Available", wuxEnd);
  auto* heading =
      new WUXLabel(window, "UpdateL", wuxText, "The following update is available for this installation:", wuxEnd);
  auto* area = new WUXArea(window, "seUpdateA", wuxFrame, 1, wuxTopAttach, heading, wuxYOff, 2 * spacing, wuxLeftAlign,
                           heading, wuxEnd);
  auto* name = new WUXLabel(area, "ProductL", wuxText, product ? product : "", wuxEnd);
  auto* text = new WUXLabel(area, "UpdateL", wuxText, description ? description : "", wuxTopAttach, name, wuxEnd);
  // The address shown, so that the user sees where "Get Update" leads.
  new WUXLabel(area, "PageL", wuxText, page, wuxTopAttach, text, wuxEnd);
  askAgain =
      new WUXCheckBox(window, "AskAgainCB", wuxTopAttach, area, wuxYOff, 2 * spacing, wuxLeftAlign, heading, wuxEnd);
  askAgain->SetPressed(checkOn ? 0 : 1, 0);
  new WUXLabel(window, "AskAgainL", wuxText, "Don't automatically check for updates.", wuxLeftAttach, askAgain, wuxXOff,
               spacing, wuxTopAttach, area, wuxYOff, 2 * spacing, wuxEnd);
  WUXElement* get = window->AddActionButton("GetUpdateB", wuxText, "Get Update", wuxCallbackCode, WUXSelectEvent::Code,
                                            wuxCallbackFunction, ButtonCB, wuxCallbackTarget, this, wuxCallbackData,
                                            reinterpret_cast<void*>(kGetUpdate), wuxEnd);
  if (get && !ViewerIsWebAddress(page)) get->SetSensitive(0);
  window->AddActionButton("LaterB", wuxText, "@@Close", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                          ButtonCB, wuxCallbackTarget, this, wuxCallbackData, reinterpret_cast<void*>(kLater), wuxEnd);
  window->AddCallback(WUXPopdownEvent::Code, PopdownCB, EvNormal, this, nullptr);
  window->AddCallback(WObjectDestroyEvent::Code, WindowGoneCB, EvImmediate, this, nullptr);
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

UpdatePanel::~UpdatePanel() {
  if (gShown == this) gShown = nullptr;
  if (window) {
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    window->Destroy();
    window = nullptr;
  }
  std::free(page);
}

UpdatePanel* UpdatePanel::Shown() { return gShown; }

void UpdatePanel::ButtonCB(XOMEvent* event) {
  auto* panel = static_cast<UpdatePanel*>(event->GetTarget());
  if (reinterpret_cast<intptr_t>(event->GetUserData()) == kGetUpdate)
    panel->OnGetUpdate();
  else
    panel->OnLater();
}

void UpdatePanel::WindowGoneCB(XOMEvent* event) {
  auto* panel = static_cast<UpdatePanel*>(event->GetTarget());
  panel->window = nullptr;
  panel->askAgain = nullptr;
}

void UpdatePanel::PopdownCB(XOMEvent* event) { static_cast<UpdatePanel*>(event->GetTarget())->OnPopdown(); }

void UpdatePanel::OnGetUpdate() {
  DebugOver(2, "Opening browser for update...\n");
  if (ViewerIsWebAddress(page))
    IMPStart(nullptr, page, nullptr, nullptr);
  else if (page && *page)
    Debug("<Update page not opened, not a web address: %s>\n", page);
  OnLater();
}

void UpdatePanel::OnLater() {
  if (window && window->IsShowing())
    window->Popdown();
  else
    OnPopdown();
}

void UpdatePanel::OnPopdown() {
  if (gShown != this) return;
  gShown = nullptr;
  if (askAgain && askAgain->GetPressed()) {
    Debug("Writing the configuration file.\n");
    WriteUpdateConfig(0, 0);
  }
  DebugOver(2, "Destroying Updater object.\n");
  // Not from inside the window's own callback: the dispatcher does it next.
  Destroy();
}

void TKVInstallUpdateCheck() {
  static TKVAppHooks links;
  links = TKVGetAppHooks() ? *TKVGetAppHooks() : TKVAppHooks{};
  if (!links.updateCheck) links.updateCheck = TKVUpdateCheck;
  TKVSetAppHooks(&links);
}
