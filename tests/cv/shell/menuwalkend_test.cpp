// The shipped menu bar and tool bars used as a person uses them in the
// started program on the X server: every entry the shipped configuration
// gives is chosen once, and it opens a window, changes what the program
// shows, or is greyed by its rule.
#include <gtest/gtest.h>

#include <strings.h>
#include <algorithm>
#include <atomic>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/render/objects/clipboard.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/pedmode.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/shell/splash.h"
#include "cv/viewer/dockingstations.h"
#include "cv/viewer/projectview.h"
#include "cv/viewer/toolbars.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/viewzoomer.h"
#include "cv/viewer/wuxview.h"
#include "programstart.h"
#include "shapefilefixture.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/win/winmain.h"
#include "wux/window.h"
#include "wux/yxt/yxtbutcon.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtbutcondefn.h"
#include "wux/yxt/yxttree.h"

// Last: Xlib's macros would clash with the names above.
#include "screenmenus.h"
#include "screenperson.h"

namespace menuwalkend_test {
namespace {

using screenmenus::Entry;
using screenperson::Person;
using screenperson::Shown;

// ---- the shipped configuration, read as the program reads its trees ----

struct Node {
  std::string kind, name;
  std::vector<Node> children;
};

// The file's nodes: "(Kind SubTree (Name String "x") ...)".
std::vector<Node> ReadTree(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<std::string> tokens;
  const std::string s = text.str();
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (c == '#') {
      while (i < s.size() && s[i] != '\n') ++i;
    } else if (c == '(' || c == ')') {
      tokens.emplace_back(1, c);
      ++i;
    } else if (c == '"') {
      const size_t end = s.find('"', i + 1);
      tokens.push_back(s.substr(i, end - i + 1));
      i = end + 1;
    } else if (isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else {
      size_t end = i;
      while (end < s.size() && !isspace(static_cast<unsigned char>(s[end])) && s[end] != '(' && s[end] != ')') ++end;
      tokens.push_back(s.substr(i, end - i));
      i = end;
    }
  }
  size_t at = 0;
  std::function<Node()> node = [&] {
    Node n;
    ++at;  // "("
    n.kind = tokens[at++];
    while (at < tokens.size() && tokens[at] != ")") {
      if (tokens[at] != "(") {
        ++at;
        continue;
      }
      if (tokens[at + 1] == "Name" && tokens[at + 2] == "String") {
        n.name = tokens[at + 3].substr(1, tokens[at + 3].size() - 2);
        at += 5;
      } else {
        n.children.push_back(node());
      }
    }
    ++at;  // ")"
    return n;
  };
  std::vector<Node> top;
  while (at < tokens.size() && tokens[at] == "(") top.push_back(node());
  return top;
}

// The leaves of the kinds below the nodes: the commands a person chooses.
void Leaves(const std::vector<Node>& nodes, const std::vector<std::string>& kinds, std::vector<std::string>* out) {
  for (const Node& n : nodes) {
    bool holds = false;
    for (const Node& c : n.children) holds = holds || std::find(kinds.begin(), kinds.end(), c.kind) != kinds.end();
    if (std::find(kinds.begin(), kinds.end(), n.kind) != kinds.end() && !holds && n.name != "SEPARATOR" &&
        n.name != "TOGGLE_TOOLBARS")
      out->push_back(n.name);
    Leaves(n.children, kinds, out);
  }
}

std::string ShippedFile(const char* name) { return std::string(ZYQ_SOURCE_SHARE) + "/etc/" + name; }

// ---- what the program shows ----

NWHWND Hwnd(const WUXElement* element) { return static_cast<NWHWND>(element->GetNTVElement()); }

void RowsInto(YXTTreeItem* item, std::string* out) {
  if (!item) return;
  *out += (item->GetText() ? NLSLookup(item->GetText()) : std::string()) + (item->IsChecked() ? "+" : "-") + ";";
  for (int i = 0; i < item->GetCount(); ++i) RowsInto(item->GetItem(i), out);
}

std::vector<YXTButcon*> Butcons() {
  std::vector<YXTButcon*> found;
  TBDSManager* manager = ViewerWindow() ? ViewerWindow()->GetDockingManager() : nullptr;
  for (int side = 0; manager && side < 4; ++side) {
    TBDockingStation* station = manager->FindStation(side);
    for (int i = 0; station && i < station->GetChildCount(); ++i) {
      auto* toolbar = dynamic_cast<TBToolbar*>(station->GetChild(i));
      YXTButconBar* bar = toolbar ? toolbar->GetElement() : nullptr;
      for (int b = 0; bar && b < bar->GetButcons().GetCount(); ++b)
        found.push_back(static_cast<YXTButcon*>(bar->GetButcons()[b]));
    }
  }
  return found;
}

// Everything a choice may change that a person sees without a new window:
// the project, the trees' rows and ticks, the view's scale and place, what
// the clipboard holds, the tree list, the tool bars shown and the buttons
// held down, and the menus' ticks.
std::string Fingerprint() {
  std::string s;
  char buffer[160];
  TYRNViewWindow* window = ViewerWindow();
  TYRNProject* project = ViewerProject();
  TYRNWUXView* view = window ? window->GetView() : nullptr;
  std::snprintf(buffer, sizeof buffer, "%p %d %p %d %d|", static_cast<void*>(project), project && project->IsModified(),
                static_cast<void*>(window), window && window->HasProjectView(), window && window->IsChained());
  s += buffer;
  // The view's mode: what a press in the view does next.
  FSMPED* modes = window ? window->GetEditMachine() : nullptr;
  PEDMode* mode = modes ? modes->GetCurrentMode() : nullptr;
  s += std::string(mode ? mode->GetClassName() : "-") + "|";
  if (view) {
    std::snprintf(buffer, sizeof buffer, "%.6g %.6g|", view->GetResolution(), view->GetRasterXSize());
    s += buffer;
  }
  if (TYRNProjectView* tree = window ? TYRNGetProjectView(window) : nullptr)
    for (int tab = 0; tab < 2; ++tab) RowsInto(tree->GetTree(tab) ? tree->GetTree(tab)->GetRoot() : nullptr, &s);
  std::snprintf(buffer, sizeof buffer, "|%p|", static_cast<const void*>(CLPBDClipboard::Instance()->GetContentsRef()));
  s += buffer;
  for (YXTButcon* butcon : Butcons()) s += std::to_string(butcon->GetPressed()) + (butcon->IsVisible() ? "v" : "h");
  std::function<void(const WUXParent*)> ticks = [&](const WUXParent* menu) {
    for (int i = 0; i < menu->GetChildren().GetCount(); ++i) {
      const WUXElement* e = menu->GetChildren()[i];
      if (e->GetClassIndex() == 5) s += std::to_string(static_cast<const WUXToggle*>(e)->GetPressed());
      if (e->GetClassIndex() == 7) ticks(static_cast<const WUXParent*>(e));
    }
  };
  if (window) ticks(window->GetToolkitWindow());
  return s;
}

// The menu bar's titles, left to right.
std::vector<WUXParent*> Titles() {
  std::vector<WUXParent*> titles;
  WUXWindow* window = ViewerWindow() ? ViewerWindow()->GetToolkitWindow() : nullptr;
  for (int i = 0; window && i < window->GetChildren().GetCount(); ++i) {
    WUXElement* e = window->GetChildren()[i];
    if (e->GetClassIndex() == 7 && e->IsVisible()) titles.push_back(static_cast<WUXParent*>(e));
  }
  return titles;
}

// ---- the walk ----

enum class Outcome { kGreyed, kOpened, kChanged, kNothing, kUnreachable };

struct Result {
  Outcome outcome = Outcome::kUnreachable;
  std::string seen;  // the window's title, or what changed
};

// After a choice: a window that was not there, or the program showing
// something else, within a while.
Result Watch(const Person& person, const std::vector<Shown>& before, const std::string& state) {
  Result result;
  Person::WaitUntil(
      [&] {
        for (const Shown& shown : person.Windows()) {
          bool old = false;
          for (const Shown& b : before) old = old || b.xid == shown.xid;
          // A window without a title (a tip, a menu) is nothing a person
          // can name.
          if (!old && !shown.title.empty()) {
            result = {Outcome::kOpened, shown.title};
            return true;
          }
        }
        const std::string now = screenperson::OnProgramOr(Fingerprint, state);
        if (now != state) result = {Outcome::kChanged, ""};
        return now != state;
      },
      std::chrono::seconds(6));
  if (result.outcome == Outcome::kUnreachable) result.outcome = Outcome::kNothing;
  return result;
}

Result ChooseFromBar(const Person& person, const Entry& entry) {
  const std::vector<Shown> before = person.Windows();
  const std::string state = screenperson::OnProgramOr(Fingerprint, std::string());
  NWRect at{};
  WUXParent* title = nullptr;
  const bool placed = screenperson::OnProgramOr(
      [&] {
        const std::vector<WUXParent*> titles = Titles();
        for (size_t i = 0; i < titles.size() && !title; ++i)
          if (screenmenus::EntryText(titles[i]) == entry.path[0]) {
            title = titles[i];
            return NWTestMenuItemRect(Hwnd(ViewerWindow()->GetToolkitWindow()), -1, static_cast<int>(i), &at) != 0;
          }
        return false;
      },
      false);
  if (!placed) return {};
  person.Click((at.left + at.right) / 2, (at.top + at.bottom) / 2);
  if (!screenmenus::WaitForMenuDepth(1)) return {};
  const std::vector<std::string> rest(entry.path.begin() + 1, entry.path.end());
  bool sensitive = true;
  const bool found = screenperson::OnProgramOr(
      [&] {
        // A greyed cascade greys what it holds.
        const WUXParent* menu = title;
        for (const std::string& step : rest) {
          int place = -1;
          const WUXElement* e = screenmenus::FindEntry(menu, {step}, 0, &place);
          if (!e) return false;
          sensitive = sensitive && e->IsSensitive();
          menu = dynamic_cast<const WUXParent*>(e);
        }
        return true;
      },
      false);
  if (!found) return {};
  if (!sensitive) return {Outcome::kGreyed, ""};
  if (!screenmenus::Choose(
          person, [&] { return title; }, rest))
    return {};
  return Watch(person, before, state);
}

Result PressButton(const Person& person, size_t index) {
  const std::vector<Shown> before = person.Windows();
  const std::string state = screenperson::OnProgramOr(Fingerprint, std::string());
  NWPoint at{};
  int sensitive = -1;
  screenperson::OnProgramOr(
      [&] {
        const std::vector<YXTButcon*> butcons = Butcons();
        if (index >= butcons.size()) return false;
        YXTButcon* butcon = butcons[index];
        sensitive = butcon->IsSensitive() && butcon->IsVisible();
        NWRect frame{};
        NWGetWindowRect(Hwnd(butcon->GetParent()), &frame);
        at = {frame.left + butcon->GetXOff() + butcon->GetXSize() / 2,
              frame.top + butcon->GetYOff() + butcon->GetYSize() / 2};
        return true;
      },
      false);
  if (sensitive < 0) return {};
  if (!sensitive) return {Outcome::kGreyed, ""};
  person.Click(at.x, at.y);
  return Watch(person, before, state);
}

const char* OutcomeName(Outcome outcome) {
  static const char* const names[] = {"greyed", "opened", "changed", "nothing", "unreachable"};
  return names[static_cast<int>(outcome)];
}

TEST(ShippedMenusOnX, EveryEntryOfTheMenuBarAndToolBarsOpensSomethingChangesTheViewOrIsGreyed) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    SetSplashImageLoader([](const char*) -> WUXImage* { return nullptr; });
    TempDir dir;
    // Large enough for one to one to lie between the overview and the
    // closest zoom.
    ASSERT_NE(programstart::StartOnNewImage(dir, 1200, 1200, 3), nullptr);
    // The screen's pump for the loops of the program's questions.
    gpoDispatcher->InstallGUIDispatcher(WUXProcessEvent);
    TYRNMap* map = ViewerCurrentMap();
    std::vector<int> segments;
    const std::string shapes =
        shapefilefixture::WriteShapeFile(dir, "shapes.zyq", {{shapefilefixture::Square(1)}}, &segments);
    shapefilefixture::ShowLayer(ViewerProject(), map, map->GetCurrentArea(), shapes, segments[0]);
    ASSERT_TRUE(programstart::PumpUntil([] {
      return NWTestNativeWindow(Hwnd(ViewerWindow()->GetToolkitWindow())) != 0 &&
             !ViewerWindow()->GetView()->IsRasterSizePending();
    }));
    programstart::Settle();

    // The entries as the configuration gives them, and as the window shows
    // them: one shown entry per configured command.
    std::vector<std::string> menuCommands, buttonCommands;
    Leaves(ReadTree(ShippedFile("menu.cfg")), {"CMenuItem"}, &menuCommands);
    Leaves(ReadTree(ShippedFile("toolbars.cfg")), {"TBActionButton", "TBPEDModeButton"}, &buttonCommands);
    ASSERT_FALSE(menuCommands.empty());
    ASSERT_FALSE(buttonCommands.empty());
    std::vector<Entry> entries;
    for (WUXParent* title : Titles()) screenmenus::ListEntries(title, {screenmenus::EntryText(title)}, &entries);
    std::vector<Entry> leaves;
    for (const Entry& e : entries)
      if (!e.cascade) leaves.push_back(e);
    // Every configured command has its entry, read by the command's name,
    // and its button.
    for (const std::string& command : menuCommands) {
      TYRNAction* action = FindAction(command.c_str());
      ASSERT_NE(action, nullptr) << command << " is no command";
      const std::string text = NLSLookup(action->GetUserNameRef() ? action->GetUserNameRef() : "");
      bool shown = false;
      for (const Entry& e : leaves) shown = shown || e.path.back() == text;
      EXPECT_TRUE(shown) << command << " (" << text << ") has no entry in the menu bar";
    }
    std::vector<std::string> buttons;
    for (YXTButcon* butcon : Butcons()) buttons.push_back(butcon->GetDefinition()->GetName());
    for (const std::string& command : buttonCommands) {
      bool shown = false;
      for (const std::string& name : buttons)
        shown = shown || (name.size() > command.size() &&
                          !strcasecmp(name.c_str() + name.size() - command.size() - 1, ("-" + command).c_str()));
      EXPECT_TRUE(shown) << command << " has no button on the tool bars";
    }
    std::atomic<bool> done{false};
    std::thread person([&] {
      Person p;
      EXPECT_TRUE(p.Ready());
      const std::vector<Shown> start = p.Windows();
      std::vector<std::pair<std::string, Result>> table;
      // Each choice starts from the same view, a little closer than the
      // overview, so that every zoom shows.
      const auto neutral = [] {
        screenperson::OnProgramOr(
            [] {
              if (TYRNWUXView* view = ViewerWindow() ? ViewerWindow()->GetView() : nullptr) {
                view->GetZoomer()->ZoomToOverview();
                view->GetZoomer()->ZoomByFactor(1.37);
              }
              return true;
            },
            false);
      };
      // The buttons first: the menu hides the tool bars they stand on.
      for (size_t i = 0; i < buttons.size() && p.Ready(); ++i) {
        neutral();
        table.emplace_back("button " + buttons[i], PressButton(p, i));
        screenmenus::TakeDown(p, start);
      }
      for (const Entry& entry : leaves) {
        if (!p.Ready()) break;
        neutral();
        table.emplace_back("menu " + entry.Joined(), ChooseFromBar(p, entry));
        screenmenus::TakeDown(p, start);
      }
      for (const auto& [name, result] : table) {
        std::printf("%-60s %s %s\n", name.c_str(), OutcomeName(result.outcome), result.seen.c_str());
        EXPECT_NE(result.outcome, Outcome::kNothing) << name << " did nothing a person could see";
        EXPECT_NE(result.outcome, Outcome::kUnreachable) << name << " could not be reached";
      }
      done = true;
    });
    screenperson::RunProgramUntil(done);
    person.join();
  });
}

}  // namespace
}  // namespace menuwalkend_test
