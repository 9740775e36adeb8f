// The viewer window's status bar: named panes in rows (messages,
// progress, zoom scale, image pixel zoom, cursor position, selection
// value), an optional button at the left end for the pane menu, and the
// layout that shares each row's width among its visible panes. Other parts
// of the program find a pane by name to show a text in it.
#pragma once

#include <map>

#include "cv/app/tkvapp.h"
#include "platform/export/zyqapi.h"
#include "wux/parent.h"
#include "wux/pixmap.h"

class TYRNViewWindow;
class WUXImage;
class WUXMessageArea;
class WUXRegion;
class XOMEvent;

// One pane: a pixmap showing one line of text. Fixed panes keep the width
// their sample text gave them; the others stretch over what their row
// leaves. The application writes its messages and progress through the
// pane's message interface.
class ZYQ_API MessageBarPane : public WUXPixmap, public TKVMessagePane {
 public:
  // The sample text sets the initial width (its text width in the bar's
  // font plus the pane's frame) and the height of one line.
  MessageBarPane(WUXParent* bar, const char* name, const char* sample, int row, int fixed);
  ~MessageBarPane() override;

  const char* GetClassName() const override { return "MessageBarPane"; }
  void Resize(int width, int height) override;
  // The text (a hint, a message) shows in the pane.
  void SetText(const char* text, int notify) override;
  void SetText(const char* text) override { SetText(text, 0); }
  // Shown as a whole percentage; nothing done clears the pane.
  void SetFraction(double fraction) override;
  int IsVisible() const override { return WUXPixmap::IsVisible(); }

  int GetRow() const { return row; }
  int IsFixed() const { return fixed; }
  // Shows the text (null clears it).
  void ShowText(const char* text);
  const char* GetShownText() const;
  // Refreshes what the pane shows; a text pane keeps its text.
  virtual void Update(int flag);

 private:
  int row;
  int fixed;
  WUXMessageArea* textArea = nullptr;
};

class ZYQ_API MessageBar : public WUXArea {
 public:
  // Made in the parent, or in the window's toolkit window when the parent
  // is null; the button ("IconR" in the pixmap "MessageBarP") only with
  // withButton.
  MessageBar(TYRNViewWindow* window, const char* name, int withButton, WUXParent* parent = nullptr);
  // Frees the button image and the pane map; the panes are toolkit
  // children of the bar and go with it.
  ~MessageBar() override;

  const char* GetClassName() const override { return "MessageBar"; }
  void SetVisible(int on) override;

  // Files the pane under its row, after the panes of the same row.
  void AddPane(MessageBarPane* pane);
  // The first pane, in row order, of that name (case ignored), or null.
  MessageBarPane* FindPane(const char* name) const;
  // Both ignore an unknown name (IsPaneVisible answers 0).
  void SetPaneVisible(const char* name, int visible);
  int IsPaneVisible(const char* name) const;
  // Update (flag) of every pane, in row order.
  void UpdatePanes(int flag);
  // Chains the visible panes row by row (placement keys).
  void PlacePanes();
  // Shares each row's width among its stretching panes.
  void LayoutRows();
  void Relayout();
  // The pane menu; null while the toolkit has no menus, so the button
  // then opens nothing.
  WUXElement* BuildPopup(WUXParent* parent);

  TYRNViewWindow* GetViewWindow() const { return viewWindow; }
  int HasButton() const { return hasButton; }
  WUXPixmap* GetButtonPixmap() const { return buttonPixmap; }
  WUXRegion* GetButtonRegion() const { return iconRegion; }
  // The panes in row order.
  const std::multimap<int, MessageBarPane*>& GetPanes() const { return panes; }

 private:
  static void RealizeCB(XOMEvent* event);
  static void WindowGeometryCB(XOMEvent* event);
  static void PaneGeometryCB(XOMEvent* event);
  static void ViewChangedCB(XOMEvent* event);
  static void WatchedGoneCB(XOMEvent* event);
  static void ButtonPressCB(XOMEvent* event);
  void MakeButton();

  WUXRegion* iconRegion = nullptr;
  TYRNViewWindow* viewWindow = nullptr;
  std::multimap<int, MessageBarPane*> panes;
  WUXImage* buttonImage = nullptr;
  WUXPixmap* buttonPixmap = nullptr;
  int hasButton = 0;
  WUXElement* popup = nullptr;
  // Where the callbacks were added, so that they go again with the bar.
  XOMEvObject* watchedToolkitWindow = nullptr;
  XOMEvObject* watchedWindow = nullptr;
  XOMEvObject* watchedProject = nullptr;
};

// The viewer window's bar under parent, with its button and its six panes
// ("Messages", "Progress", "Zoom Scale", "Zoom Image Pixel", "Cursor
// Position", "Selection Value"); the hints of the window show in
// "Messages".
MessageBar* CreateViewerMessageBar(TYRNViewWindow* window, WUXParent* parent);

// One pane of a bar: its name, the text it is sized for, its row and
// whether it keeps that size.
struct MessageBarPaneLayout {
  const char* name;
  const char* sample;
  int row;
  int fixed;
};
// A bar "MessageBar" of the window under parent with these panes; the
// window's hints show in its "Messages" pane.
ZYQ_API MessageBar* CreateMessageBarWithPanes(TYRNViewWindow* window, WUXParent* parent, int withButton,
                                              const MessageBarPaneLayout* panes, int count);
