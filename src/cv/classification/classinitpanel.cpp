// The class-list filling window's tabs, file and channel choices with their previews, and its acceptance;
// also the class list table's command that opens it and takes the chosen list.
#include "cv/classification/classinitpanel.h"

#include <cstdlib>
#include <cstring>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/xom/dispatcher.h"
#include "cv/classification/classlist.h"
#include "cv/classification/classlisttable.h"
#include "cv/classification/sessionevents.h"
#include "gearkit/compat.h"
#include "gearkit/wuevents.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/fileselector.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/textblock.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxthelp.h"
#include "wux/yxt/yxttabcontrol.h"

namespace {

const char kNoneSelected[] = "@NoneSelected:None selected";

// A path shown in 30 characters: its end, after "...".
std::string Abbreviated(const std::string& path) {
  return path.size() <= 30 ? path : "..." + path.substr(path.size() - 27);
}

void Trace(const char* handler) { DebugOver(2, "<JMSClassListInitPanel::%s>\n", handler); }

}  // namespace

JMSClassListInitPanel::JMSClassListInitPanel(WUXParent* p, XOMEvObject* o) : parent(p), owner(o) {
  Trace("ClassInfoListInitPanel");
  for (int code : {static_cast<int>(WPopupEvent::Code), static_cast<int>(WPopdownEvent::Code)})
    AddCallback(code, EventCB, EvImmediate, nullptr, this);
  if (owner) owner->AddCallback(WObjectDestroyEvent::Code, EventCB, EvImmediate, nullptr, this);
}

JMSClassListInitPanel::~JMSClassListInitPanel() {
  Trace("~JMSClassListInitPanel");
  if (owner) owner->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  CloseChannelFile();
  DropList(&channelList, channelTable);
  DropList(&textList, textTable);
  if (window) {
    window->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
    if (window->IsShowing()) window->Popdown();
    window->RequestDeferredDelete();
  }
}

void JMSClassListInitPanel::SetTargetList(TYRNClassInfoList* list) { target = list; }

TYRNClassInfoList* JMSClassListInitPanel::GetChosenList() const { return acceptedTab == 0 ? channelList : textList; }

int JMSClassListInitPanel::GetOverwrite() const { return overwriteBox && overwriteBox->GetPressed() ? 1 : 0; }

WUXElement* JMSClassListInitPanel::GetControl(const char* name) const {
  if (!window || !name) return nullptr;
  for (WUXElement* e : {static_cast<WUXElement*>(tabs), static_cast<WUXElement*>(channelLabel),
                        static_cast<WUXElement*>(channelLines), static_cast<WUXElement*>(channelTable),
                        static_cast<WUXElement*>(textLabel), static_cast<WUXElement*>(textBlock),
                        static_cast<WUXElement*>(textTable), static_cast<WUXElement*>(overwriteBox)})
    if (e && e->GetName() && !std::strcmp(e->GetName(), name)) return e;
  return window->FindElement(name);
}

void JMSClassListInitPanel::Build() {
  window = new WUXWindow(parent, "CILInitW", wuxTitle, "@CILInit-CILInitW:Class Initialization", wuxEnd);
  auto listen = [this](XOMEvObject* e, int code) { e->AddCallback(code, ControlCB, EvImmediate, nullptr, this); };
  tabs = new YXTTabControl(window, "CILInitSWLTC", wuxEnd);
  listen(tabs, YXTTabSelectEvent::Code);
  auto* channelArea = new WUXArea(tabs, "CILInitChanFileA", wuxText, "@@Channel", wuxEnd);
  auto* channelButton = new WUXButton(channelArea, "CILInitChanFileB", wuxText, "@FileLLL:File ...", wuxEnd);
  listen(channelButton, WUXSelectEvent::Code);
  channelLabel = new WUXLabel(channelArea, "CILInitChanFileL", wuxText, kNoneSelected, wuxWidthInChars, 30, wuxEnd);
  channelLines = new WUXList(channelArea, "CILInitChanFileST", wuxHeightInChars, 5, wuxEnd);
  listen(channelLines, WUXSelectEvent::Code);
  channelTable = new TYRNYXTClassListTable(channelArea, "CILInitChanFileCLT", wuxXSize, 400, wuxYSize, 150);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, channelButton, wuxElement, channelLabel, wuxElement, channelLines,
                 wuxElement, channelTable, wuxEnd);
  auto* textArea = new WUXArea(tabs, "CILInitTextFileA", wuxText, "@CILInit-CILInitTextFileA:Text File", wuxEnd);
  auto* textButton =
      new WUXButton(textArea, "CILInitTextFileB", wuxText, "@CILInit-CILInitTextFileB:Text File ...", wuxEnd);
  listen(textButton, WUXSelectEvent::Code);
  textLabel = new WUXLabel(textArea, "CILInitTextFileL", wuxText, kNoneSelected, wuxWidthInChars, 30, wuxEnd);
  textBlock = new WUXTextBlock(textArea, "CILInitTextFileTB", wuxHeightInChars, 5, wuxEnd);
  textTable = new TYRNYXTClassListTable(textArea, "CILInitTextFileCLT", wuxXSize, 400, wuxYSize, 150);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, textButton, wuxElement, textLabel, wuxElement, textBlock,
                 wuxElement, textTable, wuxEnd);
  overwriteBox = new WUXCheckBox(window, "CILInitInitTypeCB", wuxText,
                                 "@CILInit-CILInitInitTypeCB:Overwrite existing classes", wuxEnd);
  WUXResList actions;
  for (const auto& b : {std::make_pair("AcceptB", "@@Accept"), std::make_pair("CancelB", "@@Cancel"),
                        std::make_pair("HelpB", "@@Help")}) {
    auto* button = new WUXButton(window, b.first, wuxText, b.second, wuxEnd);
    listen(button, WUXSelectEvent::Code);
    actions.AddPtr(wuxElement, button);
  }
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, tabs, wuxElement, overwriteBox, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, actions);
  for (int code : {static_cast<int>(WUXCloseRequestEvent::Code), static_cast<int>(WUXPopdownEvent::Code)})
    listen(window, code);
  // A parent window may take this one with it before the panel goes.
  window->AddCallback(WObjectDestroyEvent::Code, WindowGoneCB, EvImmediate, nullptr, this);
}

void JMSClassListInitPanel::WindowGoneCB(XOMEvent* event) {
  auto* self = static_cast<JMSClassListInitPanel*>(event->GetUserData());
  if (event->GetSource() != self->window) return;
  if (self->channelTable) self->channelTable->SetClassList(nullptr);
  if (self->textTable) self->textTable->SetClassList(nullptr);
  self->window = nullptr;
  self->tabs = nullptr;
  self->channelLabel = self->textLabel = nullptr;
  self->channelLines = nullptr;
  self->channelTable = self->textTable = nullptr;
  self->textBlock = nullptr;
  self->overwriteBox = nullptr;
  self->channelSelector = self->textSelector = nullptr;
}

void JMSClassListInitPanel::OpenWindow() {
  Trace("OpenWindowCB");
  if (!window) Build();
  if (window) window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

void JMSClassListInitPanel::CloseWindow() {
  Trace("CloseWindowCB");
  DropList(&channelList, channelTable);
  DropList(&textList, textTable);
  CloseChannelFile();
  channelFileName.clear();
  textFileName.clear();
  if (channelLabel) channelLabel->SetText(kNoneSelected, 0);
  if (textLabel) textLabel->SetText(kNoneSelected, 0);
  if (window && window->IsShowing()) window->Popdown();
}

void JMSClassListInitPanel::Warn(const char* text) {
  lastWarning = NLSLookup(text);
  PopupWarning(lastWarning.c_str(), nullptr);
}

void JMSClassListInitPanel::CloseChannelFile() {
  Trace("CloseChannelFile");
  if (channelFile && ownsChannelFile) GDBClose(channelFile);
  channelFile = nullptr;
  ownsChannelFile = 0;
  if (channelLines) channelLines->SetList(0, wuxStringList, static_cast<StringList>(nullptr), wuxEnd);
}

void JMSClassListInitPanel::DropList(TYRNClassInfoList** list, TYRNYXTClassListTable* table) {
  if (!*list) return;
  TYRNClassInfoList* gone = *list;
  *list = nullptr;
  if (table) table->SetClassList(nullptr);
  gone->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  gone->DestroyNow();
}

void JMSClassListInitPanel::ListGoneCB(XOMEvent* event) {
  auto* self = static_cast<JMSClassListInitPanel*>(event->GetUserData());
  if (event->GetSource() == self->channelList) self->channelList = nullptr;
  if (event->GetSource() == self->textList) self->textList = nullptr;
}

FILE* JMSClassListInitPanel::OpenChosen(const char* path, FILE* (*open)(const char*)) {
  if (!path || !*path || !DKCheck(path)) {
    Warn("@InvalidFilename:Invalid filename.");
    return nullptr;
  }
  FILE* fp = nullptr;
  {
    IMPFatalScope quiet(0);
    fp = open(path);
  }
  if (!fp) {
    char text[4096];
    std::snprintf(text, sizeof text, NLSLookup("@CannotOpenForRead:Unable to open %s\nfor reading."), path);
    lastWarning = text;
    PopupWarning(text, nullptr);
  }
  return fp;
}

void JMSClassListInitPanel::ChannelFileChosen(const char* path) {
  Trace("ChanFileSelectorAcceptCB");
  FILE* fp = OpenChosen(path, [](const char* p) { return GDBOpen(p, "r"); });
  if (!fp) return;
  DropList(&channelList, channelTable);
  CloseChannelFile();
  channelFile = fp;
  ownsChannelFile = 1;
  channelFileName = path;
  if (channelLabel) channelLabel->SetText(Abbreviated(channelFileName).c_str(), 0);
  StringList lines = nullptr;
  const int count = GDBChanNum(fp);
  for (int c = 1; c <= count; ++c) {
    char description[GDB_DESCRIPTION_SIZE + 1] = "";
    GDBChanDescIO(fp, 0, c, description);
    lines = AddStringToList(lines, ClassLayerLine(c, ClassShortChanType(GDBChanType(fp, c), "?"), description).c_str());
  }
  if (channelLines) channelLines->SetList(0, wuxStringList, lines, wuxEnd);
  DestroyStringList(lines);
}

void JMSClassListInitPanel::ChannelChosen(int line) {
  Trace("ChanFileLST_CB");
  if (!channelFile || line < 0 || line >= GDBChanNum(channelFile)) return;
  DropList(&channelList, channelTable);
  channelList = new TYRNClassInfoList(channelFile, line + 1, target ? target->GetSourceList() : nullptr);
  if (target) channelList->SetRole(target->GetRole());
  channelList->AddCallback(WObjectDestroyEvent::Code, ListGoneCB, EvImmediate, nullptr, this);
  if (channelTable) channelTable->SetClassList(channelList);
}

void JMSClassListInitPanel::TextFileChosen(const char* path) {
  Trace("TextFileSelectorAcceptCB");
  FILE* in = OpenChosen(path, [](const char* p) { return DKOpen(p, 4, "r"); });
  if (!in) return;
  textFileName = path;
  if (textLabel) textLabel->SetText(Abbreviated(textFileName).c_str(), 0);
  std::string shown;
  while (const char* line = DKReadLine(in)) shown += std::string(line) + "\n";
  DKClose(in);
  if (textBlock) textBlock->SetText(shown.c_str(), 0);
  DropList(&textList, textTable);
  {
    IMPFatalScope quiet(0);
    in = DKOpen(path, 4, "r");
  }
  if (!in) return;
  textList = new TYRNClassInfoList(in, "|");
  DKClose(in);
  if (target) textList->SetRole(target->GetRole());
  textList->AddCallback(WObjectDestroyEvent::Code, ListGoneCB, EvImmediate, nullptr, this);
  if (textTable) textTable->SetClassList(textList);
}

void JMSClassListInitPanel::SelectTab(int index) {
  if (tabs) tabs->SelectTab(index);
}

int JMSClassListInitPanel::Accept() {
  Trace("AcceptCB");
  acceptedTab = tabs ? tabs->GetSelectedTabIndex() : acceptedTab;
  if (acceptedTab < 0) acceptedTab = 0;
  TYRNClassInfoList* chosen = GetChosenList();
  if (!chosen) {
    Warn("@NoClassChosen:No classes chosen.");
    return 0;
  }
  PerformClassListInit(chosen);
  // The owner reads the chosen list on the event, before the close drops
  // it.
  SendEvent(new WClassInfoListInitEvent(this));
  CloseWindow();
  return 1;
}

void JMSClassListInitPanel::PerformClassListInit(TYRNClassInfoList* chosen) {
  Trace("PerformClassListInit");
  if (!target) return;
  if (target->GetRole() == 2 && target->GetSourceList()) {
    chosen->SetSourceList(target->GetSourceList());
    chosen->RelinkAggregateSources();
  }
  target->MergeFrom(chosen, GetOverwrite());
}

void JMSClassListInitPanel::EventCB(XOMEvent* event) {
  auto* self = static_cast<JMSClassListInitPanel*>(event->GetUserData());
  const int code = event->GetCode();
  if (code == WPopupEvent::Code) {
    self->OpenWindow();
  } else if (code == WPopdownEvent::Code) {
    self->CloseWindow();
  } else if (code == WObjectDestroyEvent::Code && event->GetSource() == self->owner) {
    Trace("ObjectDestroyCB");
    self->owner = nullptr;
    self->CloseWindow();
    if (XOMDispatcher* dispatcher = XOMGetDispatcher()) dispatcher->RequestDeferredDelete(self);
  }
}

void JMSClassListInitPanel::ControlCB(XOMEvent* event) {
  auto* self = static_cast<JMSClassListInitPanel*>(event->GetUserData());
  auto* element = static_cast<WUXElement*>(event->GetSource());
  if (element == self->window) {
    self->CloseWindow();
    return;
  }
  if (element == self->channelLines) {
    self->ChannelChosen(self->channelLines->GetSelection());
    return;
  }
  if (element == self->tabs) {
    Trace("InitTypeCB_CB");
    return;
  }
  const char* name = element && element->GetName() ? element->GetName() : "";
  if (!std::strcmp(name, "AcceptB")) {
    self->Accept();
  } else if (!std::strcmp(name, "CancelB")) {
    Trace("CancelCB");
    self->CloseWindow();
  } else if (!std::strcmp(name, "HelpB")) {
    const int tab = self->tabs ? self->tabs->GetSelectedTabIndex() : 0;
    YXTShowHelp(tab == 1 ? "Vezide_Rozezi|MSClass_Init|Text_File" : "Vezide_Rozezi|MSClass_Init|Channel");
  } else if (!std::strcmp(name, "CILInitChanFileB")) {
    Trace("ChanFileB_CB");
    if (!self->channelSelector) {
      self->channelSelector =
          new WUXFileSelector(self->window, "CILInitChanFileFS", wuxTitle, "@CILInit-CILInitChanFS:Select Channel File",
                              wuxFileMask, "*.zyq", wuxEnd);
      self->channelSelector->AddCallback(WUXSelectEvent::Code, ControlCB, EvImmediate, nullptr, self);
    }
    self->channelSelector->Popup(0, static_cast<const WUXArray*>(nullptr));
  } else if (!std::strcmp(name, "CILInitTextFileB")) {
    Trace("TextFileB_CB");
    if (!self->textSelector) {
      self->textSelector = new WUXFileSelector(self->window, "CILInitTextFileFS", wuxTitle,
                                               "@SelectTxtFile:Select Text File", wuxFileMask, "*.txt", wuxEnd);
      self->textSelector->AddCallback(WUXSelectEvent::Code, ControlCB, EvImmediate, nullptr, self);
    }
    self->textSelector->Popup(0, static_cast<const WUXArray*>(nullptr));
  } else if (element == self->channelSelector) {
    self->ChannelFileChosen(element->GetText());
  } else if (element == self->textSelector) {
    self->TextFileChosen(element->GetText());
  }
}

// ---------------------------------------------------------------- the table's command

void TYRNYXTClassListTable::OpenInitPanel() {
  if (!initPanel) {
    WUXParent* parent = GetWindow() ? static_cast<WUXParent*>(GetWindow()) : static_cast<WUXParent*>(GetDisplay());
    // The table owns the panel and deletes it with itself.
    initPanel = new JMSClassListInitPanel(parent, nullptr);
    initPanel->AddCallback(WClassInfoListInitEvent::Code, ClassListInitCB, EvImmediate, nullptr, this);
  }
  initPanel->SetTargetList(classList);
  initPanel->SendEvent(new WPopupEvent(initPanel));
}

void TYRNYXTClassListTable::ClassListInitCB(XOMEvent* event) {
  auto* self = static_cast<TYRNYXTClassListTable*>(event->GetUserData());
  auto* panel = static_cast<JMSClassListInitPanel*>(event->GetSource());
  // A panel with a target list of its own has filled it already.
  if (panel->GetTargetList() || !self->classList || !panel->GetChosenList()) return;
  self->classList->MergeFrom(panel->GetChosenList(), panel->GetOverwrite());
}

const char* ClassShortChanType(int type, const char* unknown) {
  switch (type) {
    case 1:
      return "8u";
    case 2:
      return "16s";
    case 3:
      return "16u";
    case 4:
      return "32r";
    default:
      return unknown;
  }
}

std::string ClassLayerLine(int number, const char* type, const char* description) {
  char line[128];
  std::snprintf(line, sizeof line, "%4d [%s]: %-50.50s", number, type ? type : "", description ? description : "");
  return line;
}
