// The recent model files of the File menu and the model list files: the
// entries move to the front as files open, match open models without
// regard to case, and long names survive reading and writing whole.
#include "modelgui/mrecentfiles.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "base/low/paths.h"
#include "base/xom/events.h"
#include "gearkit/wpref.h"
#include "gearkit/wuevents.h"
#include "model/m_model.h"
#include "modelgui/mcanvas.h"
#include "modelgui/modelapp.h"
#include "wux/events.h"
#include "wux/menu.h"

// The shortened text is copied into a std::string before the C buffer is freed, so callers own
// nothing. If the path can't be parsed or shortened, it comes back whole, and the result may then
// be longer than 32 characters.
std::string AbbreviatedModelPath(const std::string& path) {
  GlobPtr glob(IMPFile2Glob(path.c_str(), IMP_PATH_HOST));
  char* shortName = glob ? IMPAbbreviatePath(glob.get(), IMP_PATH_HOST, 32) : nullptr;
  std::string text = shortName ? shortName : path;
  std::free(shortName);
  return text;
}

// Both callbacks carry the manager as target and as user data, and their handlers read it from the
// user data. With a null application nothing is registered, and FileOpened and Select then do
// nothing.
RMFLManager::RMFLManager(ModelApp* app) : app_(app) {
  if (app_) {
    app_->AddCallback(WFileChangeEvent::Code, FileOpenedCB, EvImmediate, this, this);
    app_->AddCallback(6, AppGoneCB, EvImmediate, this, this);
  }
}

// The callbacks hold a pointer to this object, so they must come off the application and the menu
// items before it goes. Items that ItemGoneCB has set to null are skipped.
RMFLManager::~RMFLManager() {
  if (app_) app_->RemoveCallback(-1, nullptr, EvAny, this, this);
  for (WUXElement* item : items_)
    if (item) item->RemoveCallback(-1, nullptr, EvAny, this, this);
}

void RMFLManager::AppGoneCB(XOMEvent* event) {
  auto* self = static_cast<RMFLManager*>(event->GetUserData());
  // Clearing app_ first keeps the destructor, which DestroyNow leads to, from calling
  // RemoveCallback on the application that sent this event.
  self->app_ = nullptr;
  self->DestroyNow();
}

RMFLManager* AddRecentFileList(WUXParent* menu, ModelApp* app) {
  auto* manager = new RMFLManager(app);
  for (int n = 0; n < RMFLManager::kCount; ++n) {
    char name[16], text[16];
    std::snprintf(name, sizeof name, "RFL-%d", n + 1);
    std::snprintf(text, sizeof text, "%d.", n + 1);
    if (menu) {
      auto* item = new WUXMenuItem(menu, name, wuxText, text, wuxMnemonic, int('1' + n), wuxEnd);
      // Here the manager is the target and the entry's index the user data, unlike the
      // application's callbacks. MenuSelectCB and ItemGoneCB depend on that split.
      item->AddCallback(WUXSelectEvent::Code, RMFLManager::MenuSelectCB, EvNormal, manager,
                        reinterpret_cast<void*>(intptr_t{n}));
      item->AddCallback(6, RMFLManager::ItemGoneCB, EvImmediate, manager, reinterpret_cast<void*>(intptr_t{n}));
      manager->items_[n] = item;
    }
    char key[32];
    std::snprintf(key, sizeof key, "RecentModelFile-%d", n + 1);
    const char* value = WPrefFetch(key);
    if (value && *value) manager->entries_[n] = value;
  }
  manager->UpdateMenuList();
  return manager;
}

void RMFLManager::UpdateMenuList() {
  for (int n = 0; n < kCount; ++n) {
    std::string text = std::to_string(n + 1) + ". ";
    // An empty entry shows just its number and leaves its preference key untouched.
    if (!entries_[n].empty()) {
      text += AbbreviatedModelPath(entries_[n]);
      char key[32];
      std::snprintf(key, sizeof key, "RecentModelFile-%d", n + 1);
      WPrefSet(key, entries_[n].c_str());
    }
    if (items_[n]) items_[n]->SetText(text.c_str(), 0);
  }
}

void RMFLManager::MoveToFront(const std::string& name) {
  // A name not in the list takes the last slot's place, so the oldest entry drops out. With A, B,
  // C, D, E, opening "c" finds index 2 and gives c, A, B, D, E; opening F gives F, A, B, C, D. The
  // new spelling replaces the old one.
  int at = kCount - 1;
  for (int n = 0; n < kCount; ++n)
    if (strcasecmp(entries_[n].c_str(), name.c_str()) == 0) {
      at = n;
      break;
    }
  for (int n = at; n > 0; --n) entries_[n] = entries_[n - 1];
  entries_[0] = name;
}

void RMFLManager::FileOpened() {
  const char* file = app_ ? app_->GetCurrentFile() : nullptr;
  if (!file || !*file) return;
  MoveToFront(file);
  UpdateMenuList();
}

void RMFLManager::FileOpenedCB(XOMEvent* event) { static_cast<RMFLManager*>(event->GetUserData())->FileOpened(); }

void RMFLManager::Select(int n) {
  if (n < 0 || n >= kCount || entries_[n].empty() || !app_) return;
  auto* canvas = dynamic_cast<MCanvas*>(app_->GetCurrentCanvas());
  if (!canvas || !canvas->GetModel()) return;
  // This is a copy because opening the model can reach FileOpened, which shifts entries_ while the
  // name is still needed below.
  const std::string name = entries_[n];
  if (MModel* open = app_->GetModelViaName(name.c_str())) {
    app_->SetCurrentModel(open);
    canvas->AttachModel(open);
    canvas->Repaint();
    return;
  }
  // The open reports a file that is gone; a file opened moves to the front.
  if (canvas->OpenModel(name.c_str())) {
    MoveToFront(name);
    UpdateMenuList();
  }
}

void RMFLManager::ItemGoneCB(XOMEvent* event) {
  static_cast<RMFLManager*>(event->GetTarget())->items_[reinterpret_cast<intptr_t>(event->GetUserData())] = nullptr;
}

void RMFLManager::MenuSelectCB(XOMEvent* event) {
  auto* self = static_cast<RMFLManager*>(event->GetTarget());
  self->Select(static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData())));
}

bool ReadModelListFile(const char* path, int (*ask)(), std::vector<std::string>* names) {
  std::ifstream in(path ? path : "");
  if (!in) return false;
  bool header = false;
  std::vector<std::string> kept;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '!') continue;
    if (!header) {
      if (strncasecmp(line.c_str(), "MODEL LIS", 9) == 0) {
        header = true;
        continue;
      }
      // Each line before the header is asked about separately; a yes drops that line and reading
      // goes on. If the header never comes, the result is true with no names.
      if (!ask || !ask()) return false;
      continue;
    }
    kept.push_back(line);
  }
  // The caller's list is replaced only on success, so a read that was given up leaves it as it
  // was.
  if (names) *names = kept;
  return true;
}

bool WriteModelListFile(const char* path, const std::vector<std::string>& names) {
  std::ofstream out(path ? path : "", std::ios::trunc);
  if (!out) return false;
  out << "MODEL LIST\n";
  for (const std::string& name : names) out << name << '\n';
  // Flushing before the test makes a failed write, such as on a full disk, show up in the result.
  return static_cast<bool>(out.flush());
}
