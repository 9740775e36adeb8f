// The program's menus as a person at the screen uses them: an open menu's
// entries as the program made them, found by the texts a person reads,
// pointed at on the screen and chosen with a click; the windows a choice
// opened, and taking them away again. Include it after screenperson.h.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/low/nls.h"
#include "screenperson.h"
#include "wux/menu.h"
#include "wux/window.h"

namespace screenmenus {

using screenperson::Clock;
using screenperson::OnProgram;
using screenperson::Person;
using screenperson::Shown;

// The text an entry shows, its mnemonic mark and accelerator left out.
inline std::string EntryText(const WUXElement* e) {
  std::string text = e->GetText() ? NLSLookup(e->GetText()) : "";
  const size_t tab = text.find('\t');
  if (tab != std::string::npos) text.erase(tab);
  for (size_t at = text.find('&'); at != std::string::npos; at = text.find('&')) text.erase(at, 1);
  return text;
}

inline bool IsSeparator(const WUXElement* e) { return e->GetName() && !strcasecmp(e->GetName(), "SEPARATOR"); }

// Whether the screen shows the child as an entry of its menu: a pop-up
// menu shows its pop-up items, labels and check boxes, a pull-down its menu
// items, labels and check boxes.
inline bool ShownAsEntry(const WUXElement* menu, const WUXElement* child) {
  if (!child->IsVisible()) return false;
  const int kind = child->GetClassIndex();
  return kind == 5 || kind == 23 || kind == (menu->GetClassIndex() == 21 ? 21 : 7);
}

// One entry as read from an open menu: its path of texts from the top
// level, whether it is sensitive and whether it opens a sub-menu.
struct Entry {
  std::vector<std::string> path;
  bool sensitive = false, cascade = false;
  std::string name;
  std::string Joined() const {
    std::string joined;
    for (const std::string& step : path) joined += (joined.empty() ? "" : " > ") + step;
    return joined;
  }
};

// Every entry below the menu element (separators left out), depth first.
inline void ListEntries(const WUXParent* menu, std::vector<std::string> path, std::vector<Entry>* out) {
  const WUXArray& children = menu->GetChildren();
  for (int i = 0; i < children.GetCount(); ++i) {
    const WUXElement* e = children[i];
    if (!ShownAsEntry(menu, e) || IsSeparator(e)) continue;
    Entry entry;
    entry.path = path;
    entry.path.push_back(EntryText(e));
    entry.name = e->GetName() ? e->GetName() : "";
    entry.sensitive = e->IsSensitive() != 0;
    const auto* parent = dynamic_cast<const WUXParent*>(e);
    entry.cascade = parent && parent->GetChildren().GetCount() > 0;
    out->push_back(entry);
    if (entry.cascade) ListEntries(parent, entry.path, out);
  }
}

// The element of the entry at the path, and the entry's place among the
// entries its menu shows (separators count: the screen shows them).
inline const WUXElement* FindEntry(const WUXParent* menu, const std::vector<std::string>& path, size_t depth,
                                   int* place) {
  const WUXArray& children = menu->GetChildren();
  int shown = 0;
  for (int i = 0; i < children.GetCount(); ++i) {
    const WUXElement* e = children[i];
    if (!ShownAsEntry(menu, e)) continue;
    if (!IsSeparator(e) && EntryText(e) == path[depth]) {
      if (depth + 1 == path.size()) {
        *place = shown;
        return e;
      }
      const auto* parent = dynamic_cast<const WUXParent*>(e);
      return parent ? FindEntry(parent, path, depth + 1, place) : nullptr;
    }
    ++shown;
  }
  return nullptr;
}

// 0 also while a box holds the program: no menu is open then.
inline int MenuDepth() {
  return screenperson::OnProgramOr([] { return NWTestMenuDepth(); }, 0);
}

inline bool WaitForMenuDepth(int depth, std::chrono::milliseconds most = std::chrono::seconds(10)) {
  return Person::WaitUntil([&] { return MenuDepth() >= depth; }, most);
}

// Chooses the entry at the path of the open menu whose elements the
// function finds, opening its sub-menus on the way as a person does: a
// click on each level. False when an entry is not there or not shown.
inline bool Choose(const Person& person, const std::function<const WUXParent*()>& menu,
                   const std::vector<std::string>& path) {
  for (size_t level = 0; level < path.size(); ++level) {
    NWRect at{};
    const bool found = screenperson::OnProgramOr(
        [&] {
          const WUXParent* root = menu();
          int place = -1;
          const std::vector<std::string> upTo(path.begin(), path.begin() + static_cast<long>(level) + 1);
          return root && FindEntry(root, upTo, 0, &place) &&
                 NWTestMenuItemRect(nullptr, static_cast<int>(level), place, &at) != 0;
        },
        false);
    if (!found) return false;
    person.Click((at.left + at.right) / 2, (at.top + at.bottom) / 2);
    if (level + 1 < path.size() && !WaitForMenuDepth(static_cast<int>(level) + 2)) return false;
  }
  return true;
}

// Opens the window's menu-bar title of the element name with a click and
// chooses the path below it, as a person does.
inline bool ChooseFromMenuBar(const Person& person, const std::function<WUXWindow*()>& window, const char* title,
                              const std::vector<std::string>& path) {
  NWRect at{};
  const WUXParent* menu = nullptr;
  const bool placed = screenperson::OnProgramOr(
      [&] {
        WUXWindow* w = window();
        if (!w) return false;
        int index = 0;
        for (int i = 0; i < w->GetChildren().GetCount(); ++i) {
          WUXElement* e = w->GetChildren()[i];
          if (e->GetClassIndex() != 7 || !e->IsVisible()) continue;
          if (e->GetName() && !strcmp(e->GetName(), title)) {
            menu = dynamic_cast<const WUXParent*>(e);
            return NWTestMenuItemRect(static_cast<NWHWND>(w->GetNTVElement()), -1, index, &at) != 0;
          }
          ++index;
        }
        return false;
      },
      false);
  if (!placed || !menu) return false;
  person.Click((at.left + at.right) / 2, (at.top + at.bottom) / 2);
  return WaitForMenuDepth(1) && Choose(
                                    person, [&] { return menu; }, path);
}

// Takes down what a choice left: open menus, and the windows that were
// not there before (closed as a window manager's close button does, and
// with Escape where that is not heard).
inline void TakeDown(const Person& person, const std::vector<Shown>& before) {
  for (int round = 0; round < 4; ++round) {
    if (MenuDepth() > 0) person.Key(XK_Escape);
    bool left = false;
    for (const Shown& shown : person.Windows()) {
      bool old = false;
      for (const Shown& b : before) old = old || b.xid == shown.xid;
      if (old) continue;
      left = true;
      if (round < 2)
        person.Close(shown);
      else
        person.Key(XK_Escape);
    }
    if (!left && MenuDepth() == 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
  }
}

// The new window's title among those shown, once one shows.
inline std::string NewWindowTitle(const Person& person, const std::vector<Shown>& before,
                                  std::chrono::milliseconds most = std::chrono::seconds(15)) {
  std::string title;
  Person::WaitUntil(
      [&] {
        for (const Shown& shown : person.Windows()) {
          bool old = false;
          for (const Shown& b : before) old = old || b.xid == shown.xid;
          if (!old && !shown.title.empty()) title = shown.title;
        }
        return !title.empty();
      },
      most);
  return title;
}

}  // namespace screenmenus
