// The help preprocessor's state and its line filter: macro definition and expansion, conditional sections,
// parameter macros, the task-mode rewriting of "@parameter" blocks, and the pushed-back line.
#include "base/help/helpprepro.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "base/help/helpchars.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/startup.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"

namespace {

struct PreproState {
  HLPLineReader reader = nullptr;
  StringList names = nullptr;
  StringList values = nullptr;
  std::string pushedLine;
  int pushedCode = 0;
  std::string validValues;
  std::string defaultLine;
  bool inParameterBlock = false;
};

PreproState& Prepro() {
  static PreproState state;
  return state;
}

void CopyLine(char* line, const std::string& text) {
  size_t length = std::min(text.size(), static_cast<size_t>(HLP_LINE_SIZE - 1));
  std::memcpy(line, text.data(), length);
  line[length] = '\0';
}

// The macro name at the start of the text: blanks skipped, then up to a
// blank, the end or "@@".
std::string ExtractMacroName(const char* text) {
  while (*text && IsHelpBlankChar(*text)) ++text;
  const char* end = text;
  while (*end && !IsHelpBlankChar(*end) && !(end[0] == '@' && end[1] == '@')) ++end;
  return std::string(text, end);
}

int MacroIndex(const char* name) { return FindEntryInStringList(Prepro().names, name); }

bool TaskMode() { return HLPGetMacro("tolv") != nullptr; }

int ReadRaw(FILE* fp, char* line) {
  line[0] = '\0';
  const int code = Prepro().reader ? Prepro().reader(fp, line) : HLP_END;
  if (code == HLP_END) line[0] = '\0';
  return code;
}

// "@@name" references replaced by the values of defined macros; a value is
// not expanded again and the line keeps to the line capacity.
void ExpandHelpMacros(char* line) {
  if (std::strlen(line) <= 2 || !std::strstr(line, "@@")) return;
  std::string text = line;
  size_t at = 0;
  while ((at = text.find("@@", at)) != std::string::npos) {
    if (at + 2 >= text.size() || IsHelpBlankChar(text[at + 2])) {
      at += 2;
      continue;
    }
    const std::string name = ExtractMacroName(text.c_str() + at + 2);
    size_t end = at + 2 + name.size();
    const bool closed = text.compare(end, 2, "@@") == 0;
    if (closed) end += 2;
    const char* value = name.empty() ? nullptr : HLPGetMacro(name.c_str());
    if (!value) {
      at = name.empty() ? at + 2 : end;
      continue;
    }
    text.replace(at, end - at, value);
    at += std::strlen(value);
  }
  const bool newline = !text.empty() && text.back() == '\n';
  if (text.size() > HLP_LINE_SIZE - 1 && newline) text = text.substr(0, HLP_LINE_SIZE - 2) + "\n";
  CopyLine(line, text);
}

// The text after the label, blanks skipped and the line end trimmed.
std::string FieldAfter(const char* from) {
  while (*from == ' ' || *from == '\t') ++from;
  std::string value = from;
  while (!value.empty() && IsHelpBlankChar(value.back())) value.pop_back();
  return value;
}

// A parameter's "Name: classic/task" line defines the task name as a macro
// reading the name that fits the mode, and the document only shows the
// classic name.
void DefineParameterMacro(char* line) {
  const char* label = strcasestr(line, "Name:");
  if (!label) return;
  std::string name = FieldAfter(label + 5);
  std::string classic = name;
  std::string task = name;
  const size_t slash = name.find('/');
  if (slash != std::string::npos) {
    classic = FieldAfter(name.substr(0, slash).c_str());
    task = FieldAfter(name.c_str() + slash + 1);
    char* cut = std::strchr(line, '/');
    if (cut) {
      while (cut > line && (cut[-1] == ' ' || cut[-1] == '\t')) --cut;
      std::strcpy(cut, "\n");
    }
  }
  if (task.empty()) return;
  HLPSetPreproMacro(task.c_str(), TaskMode() ? task.c_str() : classic.c_str());
}

// A task-mode "@parameter" block becomes a level-2 heading named after the
// parameter, its "Valid Values:" and "Default:" lines queued behind it.
int HLPScanParameter(FILE* fp, char* line) {
  PreproState& s = Prepro();
  std::string heading;
  bool named = false;
  while (ReadRaw(fp, line) != HLP_END && !HelpStartsWith(line, "@end")) {
    const char* p = line;
    while (*p == ' ' || *p == '\t') ++p;
    if (const char* label = strcasestr(line, "Name:")) {
      const char* slash = std::strchr(line, '/');
      heading = FieldAfter(slash ? slash + 1 : label + 5);
      named = true;
      DefineParameterMacro(line);
    } else if (strcasestr(line, "Default:")) {
      s.defaultLine = p;
    } else if (strcasestr(line, "Valid Values:")) {
      s.validValues = p;
    }
  }
  if (!named) {
    IMPError(999, IMP_WARNING, "%s",
             NLSLookup("@HLPScanParameterNoName:HLPScanParameter():No Name: item in @parameter.\n"));
    return HLP_HEADING;
  }
  CopyLine(line, "2\t" + heading + "\n");
  return HLP_HEADING;
}

}  // namespace

HLPLineReader HLPSetLineReader(HLPLineReader reader) {
  HLPLineReader former = Prepro().reader;
  Prepro().reader = reader;
  return former;
}

void HLPPushBackLine(const char* line, int code) {
  Prepro().pushedLine = line ? line : "";
  Prepro().pushedCode = code;
}

void HLPResetPrepro() {
  PreproState& s = Prepro();
  s.pushedCode = 0;
  s.pushedLine.clear();
  s.validValues.clear();
  s.defaultLine.clear();
  s.inParameterBlock = false;
}

int HLPPreproRead(FILE* fp, char* line) {
  PreproState& s = Prepro();
  for (;;) {
    if (s.pushedCode) {
      const int code = s.pushedCode;
      s.pushedCode = 0;
      CopyLine(line, s.pushedLine);
      return code;
    }
    for (std::string* queued : {&s.validValues, &s.defaultLine})
      if (!queued->empty()) {
        CopyLine(line, "  " + *queued);
        queued->clear();
        return HLP_LINE;
      }
    int code = ReadRaw(fp, line);
    if (code == HLP_END) return HLP_END;
    if (HelpStartsWith(line, "@@if") && (line[4] == ' ' || line[4] == '\t')) {
      if (HLPGetMacro(ExtractMacroName(line + 5).c_str())) continue;
      // Skipped lines are not preprocessed: only the nesting is counted.
      for (int depth = 1; depth >= 1;) {
        if (ReadRaw(fp, line) == HLP_END) break;
        if (HelpStartsWith(line, "@@if")) ++depth;
        if (HelpStartsWith(line, "@@end")) --depth;
      }
      continue;
    }
    if (HelpStartsWith(line, "@@end")) continue;
    if (HelpStartsWith(line, "@@define")) {
      HeapList tokens(Tokenize(line));
      if (CountStringList(tokens.get()) != 3)
        IMPError(999, IMP_ERROR, NLSLookup("@CorruptDefine:Corrupt @@define, unexpected number of arguments:\n%s"),
                 line);
      HLPSetPreproMacro(tokens.get()[1], tokens.get()[2]);
      continue;
    }
    if (HelpStartsWith(line, "@parameter")) {
      if (TaskMode())
        code = HLPScanParameter(fp, line);
      else
        s.inParameterBlock = true;
    } else if (s.inParameterBlock) {
      if (HelpStartsWith(line, "@end"))
        s.inParameterBlock = false;
      else
        DefineParameterMacro(line);
    }
    ExpandHelpMacros(line);
    return code;
  }
}

void HLPSetPreproMacro(const char* name, const char* value) {
  PreproState& s = Prepro();
  if (!name && !value) {
    DestroyStringList(s.names);
    DestroyStringList(s.values);
    s.names = s.values = nullptr;
    return;
  }
  Debug("HLPSetPreproMacro(%s,%s)\n", name ? name : "", value ? value : "");
  const int at = MacroIndex(name ? name : "");
  if (at >= 0) {
    ReplaceStringInList(s.values, value ? value : "", at);
    return;
  }
  s.names = AddStringToList(s.names, name);
  s.values = AddStringToList(s.values, value);
}

const char* HLPGetMacro(const char* name) {
  const int at = name ? MacroIndex(name) : -1;
  return at >= 0 ? Prepro().values[at] : nullptr;
}

StringList HLPGetMacros(StringList* names, StringList* values) {
  if (names) *names = Prepro().names;
  if (values) *values = Prepro().values;
  return Prepro().values;
}

void HLPSetMacrosFromCommandLine() {
  int count = 0;
  StringList args = IMPGetArgs(&count);
  for (int i = 0; args && i < count && args[i]; ++i) {
    if (strcasecmp(args[i], "-hlpmacro") != 0) continue;
    if (i + 2 >= count || !args[i + 1] || !args[i + 2])
      IMPError(999, IMP_ERROR, "%s",
               NLSLookup("@InsufficientArgumentsFor-hlpmacro:Insufficient arguments for -hlpmacro\nUsage: ... "
                         "-hlpmacro name new_value\n"));
    HLPSetPreproMacro(args[i + 1], args[i + 2]);
    i += 2;
  }
}
