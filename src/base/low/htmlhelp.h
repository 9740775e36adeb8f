// Help topics: a help link file maps topic names to a help file and a
// numeric topic id; a topic is shown as a page of the help file's HTML
// book, or through the JavaHelp bridge library when "ZYQHelp" asks for it.
//
// Link file lines: "!" starts a comment, "#name" reads another link file
// at once, any other line holds the help file, the topic and the id
// separated by blanks or tabs (further words are ignored).
//
// The HTML book of a help file is the folder beside it named like it
// without its extension; topic id N is the page "N.html" in that folder
// ("hlp/GUIDE.CHM" -> "hlp/GUIDE/120.html").
#pragma once

#include "platform/export/zyqapi.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

struct ZYQHelpBridge;

class ZYQ_API ZYQHtmlHelp {
 public:
  explicit ZYQHtmlHelp(const char* linkFile);
  virtual ~ZYQHtmlHelp();
  ZYQHtmlHelp(const ZYQHtmlHelp&) = delete;
  ZYQHtmlHelp& operator=(const ZYQHtmlHelp&) = delete;

  // 1 when the topic was shown; 0 with the error text set.
  int SetHelpTopic(const char* topic);
  // 1 with the help file (the table's text) and the id when known, else 0.
  int IsValidHelpTopic(const char* topic, const char** helpFile, int* topicId);
  // The text of the last failure of SetHelpTopic, null after a success.
  const char* GetErrorMsg() const;

  // Opens an HTML page for the user: 1 when the request was handed on.
  // The desktop's opener unless replaced (tests record the requests).
  typedef int (*PageOpener)(const char* page);
  static PageOpener SetPageOpener(PageOpener opener);

 private:
  struct Entry {
    std::string helpFile;
    std::string topic;
    int topicId;
  };
  void ParseHelpTopicListFile(const char* name, std::set<std::pair<unsigned long, unsigned long>>* visited);
  int NTVHtmlHelp(const char* helpFile, const char* topic, int topicId);
  int ShowHtmlPage(const char* helpFile, const char* topic, int topicId);
  int StartBridge();

  int javaHelp_ = 0;
  std::vector<Entry> topics_;
  ZYQHelpBridge* bridge_ = nullptr;
  std::string error_;
  bool hasError_ = false;
};
