// HELP and KEY over the help documents: one forest for the interpreter's
// whole run, its topics formatted as the help window shows them, their
// subtopics and see-also entries, the matches of the keyword index files,
// and the help window that shows a topic where there is a display.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/help/helpgen.h"
#include "base/help/helpkeys.h"
#include "base/help/helplookup.h"
#include "base/help/helptree.h"
#include "base/low/heap.h"
#include "base/low/stringlist.h"
#include "slvorn/vornstatements.h"
#include "wux/display.h"
#include "wux/htmlhelp.h"

namespace {

struct ForestFree {
  void operator()(dn* forest) const { DeleteDNode(forest); }
};

dn* HelpForest() {
  static std::unique_ptr<dn, ForestFree> forest(InitHelpTrees());
  return forest.get();
}

void TopicsOf(TopicList* list, std::vector<VORNHelpTopic>* out) {
  for (TopicList* p = list; p && (p->label || p->path); ++p)
    out->push_back({p->label ? p->label : "", p->path ? p->path : ""});
  DestroyTopicList(list);
}

}  // namespace

const char* VORNHelpTopicText(const char* path) {
  static std::string shown;
  const dn* topic = FindTopic(HelpForest(), path);
  if (!topic) return nullptr;
  HeapText text(FormatTopic(topic));
  shown = text.get();
  return shown.c_str();
}

void VORNHelpRelated(const char* path, std::vector<VORNHelpTopic>* subtopics, std::vector<VORNHelpTopic>* seeAlso) {
  const dn* topic = FindTopic(HelpForest(), path);
  if (!topic) return;
  TopicsOf(GetSubtopicList(topic), subtopics);
  TopicsOf(GetSeeAlsoList(topic), seeAlso);
}

void VORNHelpKeys(const char* word, std::vector<std::string>* keys, std::vector<std::string>* descriptions,
                  std::vector<std::string>* topics) {
  HeapList hits(DNKeySearchAll(word));
  for (char** h = hits.get(); h && h[0] && h[1] && h[2]; h += 3) {
    topics->push_back(h[0]);
    keys->push_back(h[1]);
    descriptions->push_back(h[2]);
  }
}

int VORNShowInHelpWindow(const char* path) {
  // Without a display the console browser is the only reader; a topic the
  // documents lack is left to it, so that it reports the missing topic.
  if (!path || !WUXDisplay::GetDefaultDisplay() || !FindTopic(HelpForest(), path)) return 0;
  WUXHelpSetTopic(path, nullptr);
  return WUXHelpIsShowing();
}
