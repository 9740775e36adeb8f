// The help viewer: building its window, showing a topic with its title,
// text and jump list, the navigation buttons, the history ring and its
// window, the keyword search, Save and the snapshot windows.
#include "wux/help.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/help/helpgen.h"
#include "base/help/helpkeys.h"
#include "base/help/helplookup.h"
#include "base/help/helptree.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/nls.h"
#include "base/low/sorting.h"
#include "base/xom/dispatcher.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/fileselector.h"
#include "wux/htmlhelp.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/textblock.h"
#include "wux/titlebar.h"

namespace {

dn* gTrees = nullptr;
int gNoKeyFilesShown = 0;

void FreeTrees() {
  DeleteDNode(gTrees);
  gTrees = nullptr;
}

WUXHelp* Viewer(XOMEvent* event) { return static_cast<WUXHelp*>(event->GetUserData()); }

int Indent(const WUXElement* element) {
  const WUXDisplay* display = element->GetDisplay();
  return display ? display->GetIndent() : 3;
}

// The root (before the first "|") and the name (after the last) of a path;
// a path without "|" is all root.
void RootAndName(const std::string& path, std::string* root, std::string* name) {
  const size_t first = path.find('|');
  *root = path.substr(0, first);
  *name = first == std::string::npos ? "" : path.substr(path.rfind('|') + 1);
}

// "%-20s - %s" of root and name, or "%-20s" of the root alone.
std::string TopicLine(const std::string& path) {
  std::string root, name;
  RootAndName(path, &root, &name);
  HeapText line(path.find('|') == std::string::npos ? HSPrintf("%-20s", root.c_str())
                                                    : HSPrintf("%-20s - %s", root.c_str(), name.c_str()));
  return line.get();
}

std::string Formatted(const char* format, const char* a, const char* b, const char* c, const char* d) {
  HeapText text(HSPrintf(format, a, b, c, d));
  return text.get();
}

std::string CatalogueText(const char* key) { return NLSLookup(key); }

// A string list of the entries; the caller destroys it.
StringList ToList(const std::vector<std::string>& entries) {
  StringList list = nullptr;
  for (const std::string& e : entries) list = AddStringToList(list, e.c_str());
  return list;
}

void SetListEntries(WUXList* list, const std::vector<std::string>& entries) {
  StringList strings = ToList(entries);
  if (!strings) strings = AddStringToList(nullptr, "");
  if (entries.empty()) strings = DeleteStringListEntry(strings, 0);
  list->SetList(0, wuxStringList, strings, wuxEnd);
  DestroyStringList(strings);
}

int CompareNoCase(const void* a, const void* b) {
  return strcasecmp(*static_cast<char* const*>(a), *static_cast<char* const*>(b));
}

void Warn(WUXElement* element, const char* message) {
  if (WUXDisplay* display = element->GetDisplay())
    display->PopupDialog(3, "@Help-Error:Help Error", message, "@@OK", 0);
}

// The path among the list's labels equal to the text without case; the
// last match wins. Empty when none matched.
std::string MatchLabel(TopicList* list, const std::string& text) {
  std::string found;
  for (TopicList* p = list; p && (p->label || p->path); ++p)
    if (p->label && strcasecmp(p->label, text.c_str()) == 0) found = p->path ? p->path : "";
  return found;
}

WUXButton* MakeButton(WUXHelp* viewer, const char* name, const char* text, XOMEventCallback callback) {
  auto* button = new WUXButton(viewer, name, wuxText, text, wuxEnd);
  button->AddCallback(WUXSelectEvent::Code, callback, EvImmediate, nullptr, viewer);
  return button;
}

void AddCloseAndHelp(WUXWindow* window, const char* topic) {
  window->AddActionButton("CloseB", wuxText, "@@Close", wuxPopdownWindow, 1, wuxEnd);
  window->AddActionButton("HelpB", wuxText, "@@Help", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                          WUXHelpCB, wuxCallbackData, topic, wuxEnd);
}

}  // namespace

// ------------------------------------------------------------- history

WUXHelpHistory::~WUXHelpHistory() {
  if (window && viewer->GetDisplay() && viewer->GetDisplay()->IsChild(window)) window->DestroyNow();
  for (int n = 0, count = GetCount(); n < count; ++n) std::free(entries[(first + n) % Size]);
}

int WUXHelpHistory::GetCount() const { return first < 0 ? 0 : (last - first + Size) % Size + 1; }

const char* WUXHelpHistory::GetEntry(int n) const {
  return n >= 0 && n < GetCount() ? entries[(first + n) % Size] : nullptr;
}

int WUXHelpHistory::GetCurrent() const { return current < 0 ? -1 : (current - first + Size) % Size; }

void WUXHelpHistory::Record(const char* path) {
  const bool wasEmpty = first < 0;
  last = (last + 1) % Size;
  if (wasEmpty) {
    first = last;
  } else if (last == first) {
    std::free(entries[first]);
    entries[first] = nullptr;
    if (current == first) current = (current + 1) % Size;
    first = (first + 1) % Size;
  }
  entries[last] = _HString(path);
  if (window && window->IsShowing()) Fill();
  if (back)
    back = 0;
  else
    current = last;
}

void WUXHelpHistory::Fill() {
  std::vector<std::string> lines;
  for (int n = 0, count = GetCount(); n < count; ++n) lines.push_back(TopicLine(GetEntry(n)));
  SetListEntries(list, lines);
  if (!lines.empty()) list->SetSelection(static_cast<int>(lines.size()) - 1, 0, 0);
}

void WUXHelpHistory::SelectCB(XOMEvent* event) {
  auto* history = static_cast<WUXHelpHistory*>(event->GetUserData());
  const int line = history->list->GetSelection();
  if (line < 0 || history->first < 0) return;
  const std::string path = history->entries[(history->first + line) % Size];
  history->viewer->SetTopic(path.c_str());
}

// -------------------------------------------------------------- search

WUXHelpSearch::~WUXHelpSearch() {
  if (window && viewer->GetDisplay() && viewer->GetDisplay()->IsChild(window)) window->DestroyNow();
  DestroyStringList(paths);
}

void WUXHelpSortLines(StringList lines, StringList paths) {
  const int count = CountStringList(lines);
  std::vector<int> order(count);
  for (int i = 0; i < count; ++i) order[i] = i;
  // Ties keep their order, so equal lines list as the index files gave them.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return strcasecmp(lines[a], lines[b]) < 0; });
  std::vector<char*> sortedLines(count), sortedPaths(count);
  for (int i = 0; i < count; ++i) {
    sortedLines[i] = lines[order[i]];
    if (paths) sortedPaths[i] = paths[order[i]];
  }
  for (int i = 0; i < count; ++i) {
    lines[i] = sortedLines[i];
    if (paths) paths[i] = sortedPaths[i];
  }
}

// The lists grow once for all hits: appending one by one would count them
// again for every hit.
static StringList Grown(StringList list, size_t count, size_t more) {
  return static_cast<StringList>(std::realloc(list, (count + more + 1) * sizeof(char*)));
}

void WUXHelpListHits(const StringList hits, StringList* lines, StringList* paths) {
  size_t more = 0;
  for (char* const* h = hits; h && h[0] && h[1] && h[2]; h += 3) ++more;
  if (more) {
    const size_t lineCount = static_cast<size_t>(CountStringList(*lines));
    const size_t pathCount = static_cast<size_t>(CountStringList(*paths));
    *lines = Grown(*lines, lineCount, more);
    *paths = Grown(*paths, pathCount, more);
    size_t n = 0;
    for (char* const* h = hits; h && h[0] && h[1] && h[2]; h += 3, ++n) {
      (*lines)[lineCount + n] = HSPrintf("%-20s - %s", h[1], h[2]);
      (*paths)[pathCount + n] = _HString(h[0]);
    }
    (*lines)[lineCount + more] = nullptr;
    (*paths)[pathCount + more] = nullptr;
  }
  WUXHelpSortLines(*lines, *paths);
}

void WUXHelpSearch::Run() {
  StringList files = DNKeyFileList();
  if ((!files || !files[0]) && !gNoKeyFilesShown) {
    gNoKeyFilesShown = 1;
    Warn(viewer, "@Help-NoKeywordFile:No Keyword files found.");
  }
  const std::string keyword = field->GetText() ? field->GetText() : "";
  HeapList hits(DNKeySearchAll(keyword.c_str()));

  StringList lines = nullptr, found = nullptr;
  std::string remembered;
  if (const dn* topic = FindTopic(WUXHelp::GetHelpTrees(), keyword.c_str())) {
    char full[HLP_PATH_SIZE];
    GetTopicPath(topic, full);
    remembered = TopicLine(full);
    lines = AddStringToList(lines, remembered.c_str());
    found = AddStringToList(found, full);
    viewer->SetTopic(full);
    window->Popup(0, static_cast<const WUXArray*>(nullptr));
  }
  WUXHelpListHits(hits.get(), &lines, &found);
  if (lines) {
    list->SetList(0, wuxStringList, lines, wuxEnd);
  } else {
    list->SetList(0, wuxStringList, nullptr, wuxEnd);
  }
  for (int i = 0; !remembered.empty() && lines && lines[i]; ++i)
    if (strcasecmp(lines[i], remembered.c_str()) == 0) {
      list->SetSelection(i, 0, 0);
      break;
    }
  DestroyStringList(paths);
  paths = found;
  const bool none = !lines;
  DestroyStringList(lines);
  if (none) Warn(viewer, "@Help-SearchFail:No Topics match this keyword");
}

void WUXHelpSearch::SearchCB(XOMEvent* event) { static_cast<WUXHelpSearch*>(event->GetUserData())->Run(); }

void WUXHelpSearch::ChooseCB(XOMEvent* event) {
  auto* search = static_cast<WUXHelpSearch*>(event->GetUserData());
  const int line = search->list->GetSelection();
  if (line < 0 || line >= CountStringList(search->paths)) return;
  const std::string path = search->paths[line];
  search->viewer->SetTopic(path.c_str());
}

// ------------------------------------------------------------ snapshot

WUXHelpSnapshot::WUXHelpSnapshot(WUXHelp* viewer) {
  WUXDisplay* display = viewer->GetDisplay();
  const int d = Indent(viewer);
  HeapText name(HSPrintf("%s-SnapshotW", viewer->GetName()));
  window = new WUXWindow(display, name.get(), wuxTitle, "@Help-SnapshotW:Help Snapshot", wuxMargin, 2 * d, wuxEnd);
  window->AddCallback(WUXPopdownEvent::Code, PopdownCB, EvImmediate, nullptr, this);
  window->AddActionButton("CloseB", wuxText, "@@Close", wuxPopdownWindow, 1, wuxEnd);
  auto* title = new WUXTitleBar(window, "SnapshotT", wuxText, "TitleBar", wuxTopFlush, 0, wuxEnd);
  auto* text = new WUXTextBlock(window, "SnapshotTB", wuxWidthInChars, 78, wuxHeightInChars, 24, wuxHasScrollBar, 3,
                                wuxIsEditable, 0, wuxTopAttach, title, wuxYOff, d, wuxFont, 1, wuxEnd);
  title->SetText(viewer->GetTitleBar()->GetText(), 0);
  text->SetText(viewer->GetTextBlock()->GetText(), 0);
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

WUXHelpSnapshot::~WUXHelpSnapshot() = default;

void WUXHelpSnapshot::PopdownCB(XOMEvent* event) {
  auto* snapshot = static_cast<WUXHelpSnapshot*>(event->GetUserData());
  snapshot->window->RemoveCallback(WUXPopdownEvent::Code, PopdownCB, EvAny, nullptr, snapshot);
  snapshot->window->RequestDeferredDelete();
  delete snapshot;
}

// -------------------------------------------------------------- viewer

dn* WUXHelp::GetHelpTrees() {
  if (!gTrees) {
    gTrees = InitHelpTrees();
    IMPAtExit(FreeTrees);
  }
  return gTrees;
}

WUXHelp::WUXHelp(WUXDisplay* display, const char* name, const WUXResList&) : WUXWindow(display, name, wuxEnd) {
  SetResources(WUXResList(wuxKeyFromList, wuxTitle, "@Help-Title:Helper", wuxResizable, 3, wuxEnd));
  AddCallback(WUXPopdownEvent::Code, HelpPopdownCB, EvImmediate, nullptr, this);
  AddCallback(WUXGeometryEvent::Code, HelpResizeCB, EvImmediate, this, this);
  content = this;
  const int d = Indent(this);

  AddActionButton("CloseB", wuxText, "@@Close", wuxPopdownWindow, 1, wuxEnd);
  AddActionButton("HelpB", wuxText, "@@Help", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction, WUXHelpCB,
                  wuxCallbackData, "helper", wuxEnd);

  const std::string none = CatalogueText("@@None");
  const std::string noTopic =
      Formatted("%s: %s  %s: %s", NLSLookup("@@File"), none.c_str(), CatalogueText("@@Topic").c_str(), none.c_str());
  titleBar = new WUXTitleBar(content, "TopicT", wuxText, noTopic.c_str(), wuxTopFlush, 0, wuxEnd);
  textBlock =
      new WUXTextBlock(content, "TopicTB", wuxResizable, 3, wuxWidthInChars, 78, wuxHeightInChars, 24, wuxHasScrollBar,
                       3, wuxIsEditable, 0, wuxTopAttach, titleBar, wuxYOff, d, wuxFont, 1, wuxEnd);

  const std::string subtopics = CatalogueText("@Help-Subtopics:Subtopics");
  HeapText hyperText(HSPrintf("%s / %s", subtopics.c_str(), NLSLookup("@Help-SeeAlso:See Also")));
  hyperLabel = new WUXLabel(content, "HyperL", wuxText, hyperText.get(), wuxEnd);
  auto* area = new WUXArea(content, "SortA", wuxMargin, 0, wuxEnd);
  sortArea = area;
  auto* sortLabel = new WUXLabel(area, "SortL", wuxText, "@Help-SortOM:Topic Sort Order: ", wuxEnd);
  const std::string noneEntry = CatalogueText("@@None");
  HeapText tokens(HSPrintf("%s|%s", noneEntry.c_str(), NLSLookup("@Help-Alphabetical:Alphabetical")));
  sortMenu =
      new WUXOptionMenu(area, "SortOM", wuxTokenString, tokens.get(), wuxXOff, 0, wuxLeftAttach, sortLabel, wuxEnd);
  sortMenu->AddCallback(WUXValueChangedEvent::Code, SortOptionMenuCB, EvImmediate, nullptr, this);
  sortLabel->Place(wuxVerCenter, sortMenu, wuxEnd);
  area->Place(wuxTopAttach, textBlock, wuxYOff, d, wuxRightAlign, textBlock, wuxEnd);
  hyperLabel->Place(wuxVerCenter, area, wuxEnd);

  hyperList = new WUXList(content, "HyperLST", wuxResizable, 3, wuxWidthInChars, 78, wuxHeightInChars, 6, wuxTopAttach,
                          area, wuxYOff, d, wuxFont, 1, wuxEnd);
  hyperList->Resize(textBlock->GetXSize(), hyperList->GetYSize());
  hyperList->AddCallback(WUXSelectEvent::Code, HyperListCB, EvLow, nullptr, this);
  hyperList->AddCallback(WUXExposeEvent::Code, HyperListEnableCB, EvLow, nullptr, this);

  backButton = MakeButton(this, "BackB", "@@Back", BackButtonCB);
  nextButton = MakeButton(this, "NextB", "@@Next", NextButtonCB);
  topButton = MakeButton(this, "TopB", "@@Top", TopButtonCB);
  parentButton = MakeButton(this, "ParentB", "@Help-ParentB:Parent", ParentButtonCB);
  for (WUXButton* b : {backButton, nextButton, topButton, parentButton}) b->SetSensitive(0);
  buttons[0] = backButton;
  buttons[1] = nextButton;
  buttons[2] = topButton;
  buttons[3] = parentButton;
  buttons[4] = MakeButton(this, "SearchB", "@Help-SearchB:Search...", SearchButtonCB);
  buttons[5] = MakeButton(this, "HistoryB", "@Help-HistoryB:History...", HistoryButtonCB);
  buttons[6] = MakeButton(this, "SaveB", "@@Save...", SaveButtonCB);
  buttons[7] = MakeButton(this, "SnapshotB", "@Help-SnapshotB:Snapshot", SnapshotButtonCB);
  WUXResList column;
  for (WUXElement* b : buttons) column.AddPtr(wuxElement, b);
  WUXArrangeGrid(WUXOHorizontal, 1, 1, 1, column);
  const int perRow = std::max(1, hyperList->GetXSize() / std::max(1, nextButton->GetXSize() + GetMargin()));
  WUXResList rows(column);
  rows.AddPtr(wuxTopAttach, hyperList);
  rows.AddInt(wuxYOff, d);
  WUXArrangeGrid(WUXOHorizontal, perRow, 1, 1, rows);

  history = new WUXHelpHistory(this);
  search = new WUXHelpSearch(this);
}

WUXHelp::~WUXHelp() {
  DebugOver(1, "<Destroy %s>\n", name);
  WUXForgetHelpViewer(this);
  delete history;
  history = nullptr;
  delete search;
  search = nullptr;
  if (saveSelector && display && display->IsChild(saveSelector)) saveSelector->DestroyNow();
  saveSelector = nullptr;
}

void WUXHelp::NTVPopdown() {
  WUXWindow::NTVPopdown();
  if (history && history->window) history->window->Popdown();
  if (search && search->window) search->window->Popdown();
  if (saveSelector) saveSelector->Popdown();
}

void WUXHelp::SetTopic(const char* path) {
  Popup(0, static_cast<const WUXArray*>(nullptr));
  if (DisplayTopic(path)) return;
  const std::string notFound = CatalogueText("@Help-NotFound:Requested help topic not found");
  HeapText message(HSPrintf("%s: %s", notFound.c_str(), path ? path : ""));
  Warn(this, message.get());
}

const dn* WUXHelp::ShownTopic() const {
  const char* shown = history ? history->Last() : nullptr;
  return shown ? FindTopic(GetHelpTrees(), shown) : nullptr;
}

int WUXHelp::DisplayTopic(const char* path) {
  dn* topic = path ? FindTopic(GetHelpTrees(), path) : nullptr;
  if (!topic) return 0;
  char full[HLP_PATH_SIZE];
  GetTopicPath(topic, full);
  history->Record(full);
  Debug("<Full Path = %s>", full);

  std::string root, topicName;
  RootAndName(full, &root, &topicName);
  if (topic->child && topic->child->type == DN_SUBTITLE) topicName = topic->child->text ? topic->child->text : "";
  const std::string file = CatalogueText("@@File");
  titleBar->SetText(
      Formatted("%s: %s  %s: %s", file.c_str(), root.c_str(), CatalogueText("@@Topic").c_str(), topicName.c_str())
          .c_str(),
      0);
  SetHyperList(topic);
  HeapText text(FormatTopic(topic));
  textBlock->SetText(text.get() ? text.get() : "", 0);

  parentButton->SetSensitive(!topicName.empty());
  topButton->SetSensitive(!topicName.empty());
  nextButton->SetSensitive(GetNextTopic(topic) != nullptr);
  const bool backable =
      !(history->first == -1 || history->first == history->current || history->first == history->last);
  backButton->SetSensitive(backable);
  return 1;
}

void WUXHelp::SetHyperList(const dn* node) {
  TopicList* subtopics = GetSubtopicList(node);
  TopicList* seeAlso = GetSeeAlsoList(node);
  std::vector<std::string> names;
  for (TopicList* p = subtopics; p && (p->label || p->path); ++p) names.push_back(p->label ? p->label : "");
  for (TopicList* p = seeAlso; p && (p->label || p->path); ++p)
    names.push_back(std::string(p->label ? p->label : "") + "...");
  DestroyTopicList(subtopics);
  DestroyTopicList(seeAlso);
  std::vector<const char*> order;
  for (const std::string& n : names) order.push_back(n.c_str());
  if (sortMenu->GetSelection() == 1 && !order.empty())
    ZYQ_qsort(order.data(), order.size(), sizeof(const char*), CompareNoCase);
  std::vector<std::string> entries;
  for (const char* entry : order)
    if (entries.empty() || strcasecmp(entries.back().c_str(), entry) != 0) entries.push_back(entry);
  SetListEntries(hyperList, entries);
}

void WUXHelp::HelpPopdownCB(XOMEvent* event) {
  WUXHelp* viewer = Viewer(event);
  if (viewer->IsShowing()) viewer->Popdown();
}

void WUXHelp::HelpResizeCB(XOMEvent* event) {
  WUXHelp* viewer = Viewer(event);
  const int m = viewer->GetMargin();
  const int w = viewer->GetXSize();
  const int h = viewer->GetYSize();
  const int d = Indent(viewer);
  const int inner = w - 2 * m;
  if (inner <= 0) return;
  const int perRow = std::max(1, inner / std::max(1, viewer->nextButton->GetXSize() + m));
  const int searchHeight = viewer->buttons[4]->GetYSize();
  const int y = perRow >= 8 ? h - searchHeight - 2 * m : h - 2 * (searchHeight + m) - d;
  WUXResList grid;
  for (WUXElement* b : viewer->buttons) grid.AddPtr(wuxElement, b);
  grid.AddInt(wuxYOff, y);
  WUXArrangeGrid(WUXOHorizontal, perRow, 1, 1, grid);
  viewer->hyperList->Resize(inner, viewer->hyperList->GetYSize());
  viewer->hyperList->Place(wuxBottomAttach, viewer->nextButton, wuxYOff, -d, wuxEnd);
  viewer->hyperLabel->Place(wuxBottomAttach, viewer->hyperList, wuxYOff, -d, wuxEnd);
  viewer->sortArea->Place(wuxBottomAttach, viewer->hyperList, wuxYOff, -d, wuxRightAlign, viewer->hyperList, wuxEnd);
  const int textHeight = m + viewer->sortArea->GetYOff() - 2 * d - viewer->titleBar->GetYSize();
  if (textHeight > 0) viewer->textBlock->Resize(inner, textHeight);
}

void WUXHelp::HyperListCB(XOMEvent* event) {
  WUXHelp* viewer = Viewer(event);
  WUXList* list = viewer->hyperList;
  DestroyMatchingEvents(EvAny, WUXSelectEvent::Code, list, nullptr, HyperListCB, viewer);
  const char* chosen = list->GetText();
  if (!chosen || !*chosen) return;
  const dn* shown = viewer->ShownTopic();
  if (!shown) return;
  std::string text = chosen;
  const size_t dots = text.find("...");
  if (dots != std::string::npos) text.erase(dots);
  TopicList* subtopics = GetSubtopicList(shown);
  std::string path = MatchLabel(subtopics, text);
  DestroyTopicList(subtopics);
  if (path.empty()) {
    TopicList* seeAlso = GetSeeAlsoList(shown);
    path = MatchLabel(seeAlso, text);
    DestroyTopicList(seeAlso);
  }
  viewer->SetTopic(path.c_str());
  list->SetSensitive(0);
  DestroyMatchingEvents(EvAny, WUXExposeEvent::Code, list, nullptr, HyperListEnableCB, viewer);
  list->SendDelayedEvent(new WUXExposeEvent(list), 0.1);
}

void WUXHelp::HyperListEnableCB(XOMEvent* event) {
  WUXHelp* viewer = Viewer(event);
  viewer->hyperList->SetSensitive(1);
  DestroyMatchingEvents(EvAny, WUXExposeEvent::Code, viewer->hyperList, nullptr, HyperListEnableCB, viewer);
}

void WUXHelp::SortOptionMenuCB(XOMEvent* event) {
  WUXHelp* viewer = Viewer(event);
  if (const dn* shown = viewer->ShownTopic()) viewer->SetHyperList(shown);
}

void WUXHelp::BackButtonCB(XOMEvent* event) {
  WUXHelpHistory* history = Viewer(event)->history;
  if (history->current < 0) return;
  history->current = (history->current - 1 + WUXHelpHistory::Size) % WUXHelpHistory::Size;
  history->back = 1;
  const std::string path = history->entries[history->current] ? history->entries[history->current] : "";
  Viewer(event)->SetTopic(path.c_str());
}

void WUXHelp::NextButtonCB(XOMEvent* event) {
  WUXHelp* viewer = Viewer(event);
  const dn* shown = viewer->ShownTopic();
  const dn* next = shown ? GetNextTopic(shown) : nullptr;
  if (!next) return;
  char path[HLP_PATH_SIZE];
  GetTopicPath(next, path);
  viewer->SetTopic(path);
}

void WUXHelp::TopButtonCB(XOMEvent* event) {
  WUXHelp* viewer = Viewer(event);
  const char* shown = viewer->history->Last();
  if (!shown || !std::strchr(shown, '|')) return;
  const std::string root(shown, std::strchr(shown, '|'));
  viewer->SetTopic(root.c_str());
}

void WUXHelp::ParentButtonCB(XOMEvent* event) {
  WUXHelp* viewer = Viewer(event);
  const char* shown = viewer->history->Last();
  if (!shown || !std::strchr(shown, '|')) return;
  const std::string parentPath(shown, std::strrchr(shown, '|'));
  viewer->SetTopic(parentPath.c_str());
}

void WUXHelp::SearchButtonCB(XOMEvent* event) {
  WUXHelp* viewer = Viewer(event);
  WUXHelpSearch* search = viewer->search;
  if (!search->window) {
    const int d = Indent(viewer);
    HeapText name(HSPrintf("%s-SearchW", viewer->GetName()));
    search->window = new WUXWindow(viewer->GetDisplay(), name.get(), wuxTitle, "@@Search", wuxMargin, 2 * d, wuxEnd);
    AddCloseAndHelp(search->window, "helper|functions|search");
    auto* label = new WUXLabel(search->window, "SearchL", wuxText, "@Help-SearchTF:Keyword or Topic", wuxEnd);
    search->field =
        new WUXTextField(search->window, "SearchTF", wuxMaxChars, 25, wuxResizable, 1, wuxLeftAttach, label, wuxEnd);
    search->field->AddCallback(WUXSelectEvent::Code, WUXHelpSearch::SearchCB, EvImmediate, nullptr, search);
    search->list = new WUXList(search->window, "SearchLST", wuxWidthInChars, 60, wuxHeightInChars, 10, wuxFont, 1,
                               wuxResizable, 1, wuxTopAttach, search->field, wuxYOff, d, wuxEnd);
    search->list->AddCallback(WUXSelectEvent::Code, WUXHelpSearch::ChooseCB, EvImmediate, nullptr, search);
    int width = 0, height = 0;
    search->window->GetExtents(&width, &height);
    if (width - search->field->GetXOff() > 0)
      search->field->Resize(width - search->field->GetXOff(), search->field->GetYSize());
    if (width > 0) search->list->Resize(width, search->list->GetYSize());
    label->Place(wuxVerCenter, search->field, wuxEnd);
  }
  search->window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

void WUXHelp::HistoryButtonCB(XOMEvent* event) {
  WUXHelp* viewer = Viewer(event);
  WUXHelpHistory* history = viewer->history;
  const bool created = !history->window;
  if (created) {
    const int d = Indent(viewer);
    HeapText name(HSPrintf("%s-HistoryW", viewer->GetName()));
    history->window = new WUXWindow(viewer->GetDisplay(), name.get(), wuxTitle, "@@History", wuxMargin, 2 * d, wuxEnd);
    AddCloseAndHelp(history->window, "helper|functions|history");
    auto* title =
        new WUXTitleBar(history->window, "HistoryT", wuxText, "@Help-HistoryT:Help History", wuxTopFlush, 0, wuxEnd);
    history->list = new WUXList(history->window, "HistoryLST", wuxWidthInChars, 60, wuxHeightInChars, 15, wuxFont, 1,
                                wuxTopAttach, title, wuxYOff, d, wuxEnd);
    history->list->AddCallback(WUXValueChangedEvent::Code, WUXHelpHistory::SelectCB, EvImmediate, nullptr, history);
  }
  if (created || !history->window->IsShowing()) history->Fill();
  history->window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

void WUXHelp::SaveButtonCB(XOMEvent* event) {
  WUXHelp* viewer = Viewer(event);
  if (!viewer->saveSelector)
    viewer->saveSelector =
        new WUXFileSelector(viewer->GetDisplay(), "SaveFS", wuxTitle, "@Help-HelpFS:Save Help Topic", wuxCallbackCode,
                            WUXSelectEvent::Code, wuxCallbackFunction, FileSelectCB, wuxCallbackData, viewer, wuxEnd);
  viewer->saveSelector->Popup(0, static_cast<const WUXArray*>(nullptr));
}

void WUXHelp::FileSelectCB(XOMEvent* event) {
  WUXHelp* viewer = Viewer(event);
  const std::string file =
      viewer->saveSelector && viewer->saveSelector->GetText() ? viewer->saveSelector->GetText() : "";
  FILE* fp = IMPWithoutFatal([&] { return DKOpen(file.c_str(), 4, "w"); });
  if (!fp) {
    const std::string format = CatalogueText("@Help-BadOpen:Cannot open %s for writing.");
    std::string message = format;
    const size_t at = message.find("%s");
    if (at != std::string::npos) message.replace(at, 2, file);
    if (WUXDisplay* display = viewer->GetDisplay()) display->PopupDialog(1, "@@Error", message.c_str(), "@@OK", 0);
    return;
  }
  const std::string content = std::string(viewer->titleBar->GetText() ? viewer->titleBar->GetText() : "") + "\n" +
                              (viewer->textBlock->GetText() ? viewer->textBlock->GetText() : "");
  DKWrite(fp, content.data(), 0, static_cast<int64_t>(content.size()));
  DKClose(fp);
}

void WUXHelp::SnapshotButtonCB(XOMEvent* event) { new WUXHelpSnapshot(Viewer(event)); }
