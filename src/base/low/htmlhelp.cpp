// The help folders and the search of help files in them, the link file's parse (a file read twice is skipped), the
// lookup of a topic, its page opened through the page opener, and the bridge library's start and its failure texts.
#include "base/low/htmlhelp.h"

#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/debug.h"
#include "base/low/directory.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/impinfo.h"
#include "base/low/prmfile.h"
#include "base/low/process.h"
#include "base/low/stringlist.h"
#include "base/low/symbols.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"

namespace {

const char kBridgeLibrary[] = "Tessaval910.so";
const int kTextFormat = 4;

typedef int (*StartFn)(int);
typedef int (*SetTextFn)(int, const char*);
typedef const char* (*GetTextFn)(int);
typedef int (*SetDisplayFn)(int, int);
typedef int (*QueryFn)(int);
typedef void (*EndFn)(int);

// The bridge's failure bits in the order their texts are listed.
const struct {
  int bit;
  const char* text;
} kBridgeErrors[] = {
    {0x80, "C++ Thread couldn't be started"},
    {0x40, "JVM couldn't start"},
    {0x20, "Specified class not found"},
    {0x10, "Specified method not found"},
    {0x08, "Thread attach/detach error"},
    {0x04, "Tessaval shared library file not found"},
    {0x02, "API Error, API doesn't exist in shared library"},
    {0x01, "Help Constructor Failure"},
    {0x8000, "Help Class not found"},
};

int OpenWithDesktop(const char* page) { return IMPStart(nullptr, page, nullptr, nullptr); }

ZYQHtmlHelp::PageOpener gOpener = OpenWithDesktop;
std::string gHelpset;  // the helpset the bridge shows, shared by all objects

bool FlagKeepsCase() { return (IMPGetInfo()->startupFlags & IMP_FLAG_QUIETPRM) != 0; }

void Upper(std::string& text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// Leading white space off, trailing blanks, tabs and line ends off.
std::string Trimmed(const char* text) {
  while (*text && std::isspace(static_cast<unsigned char>(*text))) text++;
  std::string s(text);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

std::string Conditioned(const char* topic) {
  std::string s = Trimmed(topic);
  for (char& c : s)
    if (c == ' ') c = '_';
  return s;
}

// The folders help files are looked for in, fixed on first use.
const std::vector<std::string>& HelpFolders() {
  static std::vector<std::string> folders = [] {
    std::vector<std::string> list;
    char value[65];
    list.push_back(IMPGetChar("E_LCLHF", value, 64) == 0 ? value : "");
    std::string group = IMPGetChar("E_GRPHF", value, 64) == 0 ? value : "";
    if (const char* env = IMPGetEnv("ZYQGROUP")) group = std::string(env) + "/hlp/";
    if (!group.empty()) list.push_back(group);
    list.push_back(IMPGetChar("E_SYSHF", value, 64) == 0 ? std::string(value) : std::string("$ZYQHOME/hlp/"));
    if (const char* env = IMPGetEnv("ZYQMASTER")) list.push_back(std::string(env) + "/hlp/");
    return list;
  }();
  return folders;
}

// The path of the first existing file of that name in the help folders,
// tried as written and then upper-cased; empty when none.
std::string FindHelpFile(const char* name) {
  std::string upper(name);
  Upper(upper);
  for (const std::string& folder : HelpFolders()) {
    for (const std::string& candidate : {std::string(name), upper}) {
      char path[PATH_MAX];
      std::string joined = folder + candidate;
      if (joined.size() >= sizeof path) continue;
      std::strcpy(path, joined.c_str());
      IMPPathExpand(path, sizeof path);
      if (!DKCheck(path)) continue;
      if (path[0] == '/') return path;
      return std::string(IMPGetCWD()) + "/" + path;
    }
  }
  return std::string();
}

}  // namespace

struct ZYQHelpBridge {
  int errorBits = 0;
  int handle = 0;
  SetTextFn setHelpset = nullptr;
  GetTextFn getHelpset = nullptr;
  SetTextFn setTopic = nullptr;
  GetTextFn getTopic = nullptr;
  SetDisplayFn setDisplay = nullptr;
  QueryFn isValid = nullptr;
  QueryFn getErrorCode = nullptr;
  unsigned char valid = 0;

  void End() {
    if (handle == 0) return;
    auto end = reinterpret_cast<EndFn>(IMPGetSymbol(kBridgeLibrary, "TessavalEnd"));
    if (end)
      end(handle);
    else
      Debug("\n Problem loading functions from %s.", kBridgeLibrary);
    handle = 0;
  }
};

ZYQHtmlHelp::PageOpener ZYQHtmlHelp::SetPageOpener(PageOpener opener) {
  PageOpener former = gOpener;
  gOpener = opener ? opener : OpenWithDesktop;
  return former;
}

ZYQHtmlHelp::ZYQHtmlHelp(const char* linkFile) {
  std::set<std::pair<unsigned long, unsigned long>> visited;
  if (linkFile) ParseHelpTopicListFile(linkFile, &visited);
  javaHelp_ = IMPSameName(IMPGetEnv("ZYQHelp"), "JavaHelp") ? 1 : 0;
}

ZYQHtmlHelp::~ZYQHtmlHelp() {
  if (bridge_) bridge_->End();
  delete bridge_;
}

const char* ZYQHtmlHelp::GetErrorMsg() const { return hasError_ ? error_.c_str() : nullptr; }

void ZYQHtmlHelp::ParseHelpTopicListFile(const char* name, std::set<std::pair<unsigned long, unsigned long>>* visited) {
  std::string path = FindHelpFile(name);
  if (path.empty()) return;
  // A link file reached again through its includes is not read twice.
  struct stat status;
  if (DKStat(path.c_str(), &status) &&
      !visited->insert({static_cast<unsigned long>(status.st_dev), static_cast<unsigned long>(status.st_ino)}).second)
    return;

  FILE* fp = IMPWithoutFatal([&] {
    FILE* opened = nullptr;
    IMPTrap([&] { opened = DKOpen(path.c_str(), kTextFormat, "r"); });
    return opened;
  });
  if (!fp) {
    DebugOver(2, "ZYQHtmlHelp::Failed to open hlk file: %s\n", path.c_str());
    IMPSetErrno(0);
    return;
  }
  std::vector<std::string> lines;
  while (const char* line = DKReadLine(fp)) {
    if (line[0] == '!') continue;
    if (line[0] == '#') {
      std::string include = Trimmed(line + 1);  // the line buffer is shared
      ParseHelpTopicListFile(include.c_str(), visited);
      continue;
    }
    lines.push_back(Trimmed(line));
  }
  DKClose(fp);

  for (const std::string& line : lines) {
    HeapList words(TokenizeDelim(line.c_str(), " \t"));
    char** w = words.get();
    if (!w || !w[0] || !w[1] || !w[2]) continue;
    std::string topic = w[1];
    if (!FlagKeepsCase()) Upper(topic);
    DebugOver(3, "ZYQHtmlHelp::HelpFile  : %s\n", w[0]);
    DebugOver(3, "ZYQHtmlHelp::HelpTopic : %s\n", topic.c_str());
    DebugOver(3, "ZYQHtmlHelp::TopicId   : %s\n\n", w[2]);
    std::string helpFile = FindHelpFile(w[0]);
    if (helpFile.empty()) helpFile = IMPMunge("$ZYQHOME/hlp/%s", w[0]);
    int id = std::atoi(w[2]);
    DebugOver(3, "ZYQHtmlHelp::HelpFile  : %s\n", helpFile.c_str());
    DebugOver(3, "ZYQHtmlHelp::HelpTopic : %s\n", topic.c_str());
    DebugOver(3, "ZYQHtmlHelp::TopicId   : %d\n\n", id);
    topics_.push_back({helpFile, topic, id});
  }
}

int ZYQHtmlHelp::IsValidHelpTopic(const char* topic, const char** helpFile, int* topicId) {
  if (!topic) return 0;
  std::string conditioned = Conditioned(topic);
  DebugOver(2, "pszConditionedTopic = %s\n", conditioned.c_str());
  HeapText expanded(HStringExpand(conditioned.c_str()));
  const char* wanted = expanded ? expanded.get() : conditioned.c_str();
  for (const Entry& entry : topics_) {
    if (!IMPSameName(entry.topic.c_str(), wanted)) continue;
    if (helpFile) *helpFile = entry.helpFile.c_str();
    if (topicId) *topicId = entry.topicId;
    return 1;
  }
  return 0;
}

int ZYQHtmlHelp::SetHelpTopic(const char* topic) {
  hasError_ = false;
  error_.clear();
  if (!topic) {
    error_ = "HTML Link: NULL (Missing from source file)\n";
    hasError_ = true;
    return 0;
  }
  std::string copy = Trimmed(topic);
  if (!FlagKeepsCase()) Upper(copy);
  copy = Conditioned(copy.c_str());
  const char* helpFile = nullptr;
  int topicId = 0;
  if (!IsValidHelpTopic(copy.c_str(), &helpFile, &topicId)) {
    error_ = std::string("HTML Link: ") + copy + " (missing from HLK)\n";
    hasError_ = true;
    return 0;
  }
  std::string file = helpFile;  // the table may not move, but keep our own
  if (!NTVHtmlHelp(file.c_str(), copy.c_str(), topicId)) return 0;
  DebugOver(2, "SetHelpTopic = %s\nTopicId=%d\nHelpFile=%s\n", copy.c_str(), topicId, file.c_str());
  return 1;
}

int ZYQHtmlHelp::StartBridge() {
  bridge_ = new ZYQHelpBridge;
  if (!IMPOpenLibrary(kBridgeLibrary)) {
    bridge_->errorBits |= 0x04;
    return 0;
  }
  auto start = reinterpret_cast<StartFn>(IMPGetSymbol(kBridgeLibrary, "TessavalStart"));
  bridge_->setHelpset = reinterpret_cast<SetTextFn>(IMPGetSymbol(kBridgeLibrary, "TessavalSetHelpset"));
  bridge_->getHelpset = reinterpret_cast<GetTextFn>(IMPGetSymbol(kBridgeLibrary, "TessavalGetHelpset"));
  bridge_->setTopic = reinterpret_cast<SetTextFn>(IMPGetSymbol(kBridgeLibrary, "TessavalSetTopic"));
  bridge_->getTopic = reinterpret_cast<GetTextFn>(IMPGetSymbol(kBridgeLibrary, "TessavalGetTopic"));
  bridge_->setDisplay = reinterpret_cast<SetDisplayFn>(IMPGetSymbol(kBridgeLibrary, "TessavalSetDisplay"));
  bridge_->isValid = reinterpret_cast<QueryFn>(IMPGetSymbol(kBridgeLibrary, "TessavalIsValid"));
  bridge_->getErrorCode = reinterpret_cast<QueryFn>(IMPGetSymbol(kBridgeLibrary, "TessavalGetErrorCode"));
  if (!start || !bridge_->setHelpset || !bridge_->getHelpset || !bridge_->setTopic || !bridge_->getTopic ||
      !bridge_->setDisplay || !bridge_->isValid || !bridge_->getErrorCode) {
    bridge_->errorBits |= 0x02;
    Debug("\n Problem loading functions from %s.", kBridgeLibrary);
    return 0;
  }
  bridge_->handle = start(0);
  if (bridge_->handle == 0) {
    bridge_->errorBits |= 0x01;
    return 0;
  }
  bridge_->valid = static_cast<unsigned char>(bridge_->isValid(bridge_->handle) & 0xff);
  bridge_->errorBits |= bridge_->getErrorCode(bridge_->handle);
  return bridge_->valid ? 1 : 0;
}

int ZYQHtmlHelp::NTVHtmlHelp(const char* helpFile, const char* topic, int topicId) {
  if (!javaHelp_) return ShowHtmlPage(helpFile, topic, topicId);
  if (!bridge_ && !StartBridge()) {
    // The bridge cannot be used: say why once, then stay with HTML pages.
    javaHelp_ = 0;
    Debug("\n JVM or JavaHelp couldn't be loaded properly in %s.", kBridgeLibrary);
    std::string text;
    for (const auto& e : kBridgeErrors) {
      if (!(bridge_->errorBits & e.bit)) continue;
      text += &e == kBridgeErrors ? "" : "\n";
      text += " ";
      text += e.text;
    }
    IMPError(3, IMP_WARNING, "@:_EXP_OrZYQJAVAHOMEnotSet:%s (or ZYQ_JAVA_HOME environment not set)", text.c_str());
    bridge_->End();
    delete bridge_;
    bridge_ = nullptr;
    ShowHtmlPage(helpFile, topic, topicId);
    error_ = text;
    hasError_ = true;
    return 0;
  }
  size_t length = std::strlen(helpFile);
  if (length <= 3) {
    error_ = std::string("HTML Link: ") + topic + " (missing from Jar)\n";
    hasError_ = true;
    return 0;
  }
  std::string helpset = std::string(helpFile, length - 3) + "hs";
  for (char& c : helpset) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  size_t slash = helpset.find_last_of("/\\");
  if (slash != std::string::npos) helpset.erase(0, slash + 1);
  if (!IMPSameName(gHelpset.c_str(), helpset.c_str())) {
    bridge_->setHelpset(bridge_->handle, helpset.c_str());
    gHelpset = helpset;
  }
  HeapText expanded(HStringExpand(topic));
  bridge_->setTopic(bridge_->handle, expanded ? expanded.get() : topic);
  bridge_->setDisplay(bridge_->handle, 1);
  return 1;
}

int ZYQHtmlHelp::ShowHtmlPage(const char* helpFile, const char* topic, int topicId) {
  std::string book(helpFile);
  size_t slash = book.find_last_of('/');
  size_t dot = book.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) book.erase(dot);
  std::string page = book + "/" + std::to_string(topicId) + ".html";
  if (DKCheck(page.c_str()) && gOpener(page.c_str())) return 1;
  error_ = std::string("HTML Link: ") + topic + " (missing from CHM)\n";
  hasError_ = true;
  return 0;
}
