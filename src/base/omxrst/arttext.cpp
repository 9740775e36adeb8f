// Reading and writing the text form of style lists.
#include "base/omxrst/arttext.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/lutkeyindex.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/impinfo.h"
#include "base/low/imptime.h"
#include "base/low/nls.h"
#include "base/omxrst/artcolortable.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/artunits.h"
#include "base/omxrst/lscfiles.h"
#include "base/omxrst/tkvlut.h"

namespace {

// Word separators of the table section, of parameter values and of symbol
// values.
const char kTableSeparators[] = " \t\r\n,=";
// A semicolon, colon or underscore also ends a word here, so "255;128;0" gives three words.
const char kValueSeparators[] = " \t\r\n,=;_:";
// The semicolon is missing on purpose: a symbol value such as "12;0" has to arrive as one word,
// which ReadValue then splits into the id 12 and the link position 0.
const char kSymbolSeparators[] = " \t\r\n,=_:";

const char kVersionMessage[] = "@RSTVersion_EXP_NotSupported:RST Version %.11s not supported";
// Once also passes a name after the line number. This text has no place for it, and printf ignores
// surplus arguments, so a null name can go with it.
const char kGroupMessage[] = "@AtLine_NUM_GroupNotExist:At Line %d in ART : Group does not Exist\n";
const char kPrimitiveMessage[] =
    "@AtLine_NUM_Primitive_EXP_NotExist:At Line %d in ART : Primitive %s does not Exist,\n"
    "Additional not existant primitives will not be reported.\n";
const char kNotAParamMessage[] = "@AtLine_NUM_InART_EXP_NotAParam:At Line %d in ART :  %s is not a parameter\n";
const char kMissingMessage[] = "@At_LINE_InARTMissingValuue_EXP_:At Line %d in ART : Missing Value for %s\n";
const char kNoValueMessage[] = "@AtLine_NUM_InARTNoValueFor_EXP_:At Line %d in ART : No Value for %s\n";
const char kBadValueMessage[] = "@AtLine_NUM_InARTBadeValueType_EXP_:At Line %d in ART : Bad Value type for: %s\n";
const char kBooleanMessage[] =
    "@AtLine_NUM_InARTBooleanValueExpectedFor_EXP_:At At Line %d in ART : Boolean value expected for: %s\n";
// Takes the file name and no line number, so ReadSymbols sends it through Warn itself; Once would
// put the line number first, where %s expects a string.
const char kSymbolMessage[] = "@UnableAccessSymbol_FLN_:Unable to access symbol file '%s'...\n";
const char kLutOrderMessage[] = "@AtLine_NUM_InARTNoGroupFor_EXP_:At Line %d in ART : No group read before %s\n";

// A prefix test: with count 4, "Units" matches "unit" as well, while a word shorter than the
// keyword does not match.
bool StartsNoCase(const std::string& word, const char* keyword, size_t count) {
  return strncasecmp(word.c_str(), keyword, count) == 0;
}

// The words of one line, taken one after another with the separators the
// caller names; each reader has its own, so a nested read (a symbol file
// opened while a style file is read) cannot disturb it.
class Words {
 public:
  // Keeps a reference to the line, so the string must outlive the reader of its words; do not
  // build one on a temporary.
  explicit Words(const std::string& line) : line_(line) {}

  bool Next(const char* separators, std::string* word) {
    // Starts at the separator that ended the previous word, which is why two calls in a row may
    // use different separator sets.
    pos_ = line_.find_first_not_of(separators, pos_);
    if (pos_ == std::string::npos) {
      // Parked at the end instead of npos, because Remainder would make substr throw on a position
      // beyond the text.
      pos_ = line_.size();
      return false;
    }
    const size_t end = std::min(line_.find_first_of(separators, pos_), line_.size());
    word->assign(line_, pos_, end - pos_);
    // Left on the separator itself, not after it. Rest depends on this when it drops exactly one
    // character.
    pos_ = end;
    return true;
  }
  // What follows the last word, without the one separator after it.
  std::string Rest() const { return pos_ + 1 < line_.size() ? line_.substr(pos_ + 1) : std::string(); }
  // What follows the last word.
  std::string Remainder() const { return line_.substr(pos_); }
  void SkipTo(size_t pos) { pos_ = std::min(pos, line_.size()); }
  size_t Position() const { return pos_; }

 private:
  const std::string& line_;
  size_t pos_ = 0;
};

// The text between the first and the last double quote, or the whole text
// without such a pair; *after, when given, is the position after the last
// quote (the end without a pair).
std::string Quoted(const std::string& text, size_t* after = nullptr) {
  // Searching from both ends lets the text hold quotes of its own: "a "b" c" gives a "b" c.
  const size_t first = text.find('"');
  const size_t last = text.rfind('"');
  // A single quote mark makes no pair, so the text comes back whole with that mark still in it.
  if (first == std::string::npos || last == first) {
    if (after) *after = text.size();
    return text;
  }
  if (after) *after = last + 1;
  return text.substr(first + 1, last - first - 1);
}

// Looks at the first character, or the second after a sign: "-5" and ".5" pass, "-" alone and
// "TRUE" do not. What follows is not checked.
bool IsNumberWord(const std::string& word) {
  size_t i = word[0] == '-' || word[0] == '+' ? 1 : 0;
  return i < word.size() && (std::isdigit(static_cast<unsigned char>(word[i])) || word[i] == '.');
}

// Text without leading digits gives 0, so a malformed number is not told apart from a written
// zero.
int ToInt(const std::string& word) { return static_cast<int>(std::strtol(word.c_str(), nullptr, 10)); }
double ToDouble(const std::string& word) { return std::strtod(word.c_str(), nullptr); }

// ---- reading ----

enum Problem {
  kGroupProblem,
  kPrimitiveProblem,
  kNotAParamProblem,
  kNoValueProblem,
  kColorSpaceProblem,
  kBooleanProblem,
  kSymbolProblem,
  // Must stay last: it is the size of the reported_ array, which has one slot per kind of problem.
  kProblemKinds
};

// Reads one table and is then done. Read drives it: ReadTableLine sorts lines by keyword and
// section, and a part line sets the style and part that the parameter lines after it fill. The
// colour table and the lookup table follow the main table.
class Reader {
 public:
  Reader(LSCReadLineFunc readLine, void* userData, const char* styleFileName, const char* symbolMode)
      : readLine_(readLine),
        userData_(userData),
        styleFileName_(styleFileName),
        symbolMode_(symbolMode ? symbolMode : "r") {}

  ARTStyleList_t* Read();

 private:
  bool NextLine(std::string* line);
  void Warn(const char* key, ...);
  void Once(Problem problem, const char* key, const char* name);
  void ReadTableLine(const std::string& line);
  void ReadGroupLine(Words& words);
  void ReadPartLine(const std::string& line);
  void ReadParameterLine(const std::string& line);
  bool ReadValue(Words& words, const std::string& line, const char* name, int paramId, int type, int index);
  // The colour words: a flag and a space word, or three numbers of RGB.
  // 1 read, 0 a value was missing, -1 an unknown space word.
  int ReadColor(Words& words, bool allowPalette, OMXColor2_t* color, std::string* badWord);
  void ReadSymbols(const std::string& name);
  void ReadClassification(const std::string& rest);
  void ReadColorTable();
  void ReadLut();
  void AddPart(ARTStyle_t* style, int primitiveId, int priority);

  LSCReadLineFunc readLine_;
  void* userData_;
  const char* styleFileName_;
  const char* symbolMode_;
  ARTStyleList_t* list_ = nullptr;
  int lineNumber_ = 0;
  bool reported_[kProblemKinds] = {};
  // Room for one line, which ReadColorTable hands back when it belongs to the next section.
  std::string pushedBack_;
  bool hasPushedBack_ = false;

  // Section in force: 0 none, 1 groups, 2 styles.
  int section_ = 0;
  int unitsValue_ = 1;
  // Set by a Symbols line and used up by the next part line that yields a style, whose first part
  // may turn the list into a raster one.
  bool checkRasterFamily_ = false;
  // The part line in force.
  ARTStyle_t* style_ = nullptr;
  // Index of the part in the style, which runs ahead of the number in the file once a raster
  // pattern has been split in two.
  int partIndex_ = -1;
  const ARTPrimitiveDeclr_t* primitive_ = nullptr;
  bool afterRasterPair_ = false;
  int lastRepCode_ = 0;
  bool haveRepCode_ = false;
  int rasterPairs_ = 0;
  // True from a part line with code 120 until the next parameter line, which decides whether a
  // default opacity is needed.
  bool opacityPending_ = false;
  // The group last named in the Groups section or by a "Group=" line. ReadLut gives it to styles
  // it has to make up for entries without one.
  int lastGroup_ = -1;
};

bool Reader::NextLine(std::string* line) {
  // A line handed back was counted when it was first read, so it goes out again without raising
  // lineNumber_.
  if (hasPushedBack_) {
    hasPushedBack_ = false;
    line->swap(pushedBack_);
    return true;
  }
  char* text = readLine_(userData_);
  if (!text) return false;
  line->assign(text);
  // The callback passes ownership of its text, which therefore has to come from malloc.
  std::free(text);
  while (!line->empty() && (line->back() == '\n' || line->back() == '\r')) line->pop_back();
  ++lineNumber_;
  return true;
}

void Reader::Warn(const char* key, ...) {
  va_list args;
  va_start(args, key);
  char* text = nullptr;
  // A failed vasprintf leaves the pointer undefined; it is cleared so that the message key is
  // reported instead and free gets a null.
  if (vasprintf(&text, NLSLookup(key), args) < 0) text = nullptr;
  va_end(args);
  // Passed through "%s" because the finished text can contain percent signs from names in the
  // style file.
  IMPError(11, IMP_WARNING, "%s", text ? text : key);
  std::free(text);
}

// Reports the first problem of its kind and counts it once: ten unknown primitives give one
// message and add 1 to readProblems. Needs list_, so it cannot be used before Read has allocated
// the list.
void Reader::Once(Problem problem, const char* key, const char* name) {
  if (reported_[problem]) return;
  reported_[problem] = true;
  list_->readProblems++;
  Warn(key, lineNumber_, name);
}

ARTStyleList_t* Reader::Read() {
  std::string line;
  if (!NextLine(&line)) return nullptr;
  // Ten characters cover the word and the version number, so whatever title follows them on the
  // line does not matter.
  if (!StartsNoCase(line, "GDBRST 1.0", 10) && !StartsNoCase(line, "GDBRST 2.1", 10) &&
      !StartsNoCase(line, "GDBRST 3.0", 10)) {
    IMPError(11, IMP_WARNING, NLSLookup(kVersionMessage), line.c_str());
    return nullptr;
  }
  list_ = ARTAllocStyleList();
  bool ended = false;
  while (!ended && NextLine(&line)) {
    if (!line.empty() && line[0] == '#') continue;
    Words words(line);
    std::string first;
    if (!words.Next(kTableSeparators, &first)) continue;
    // Ends the main table only. The lines after it are left for ReadColorTable and ReadLut.
    if (StartsNoCase(first, "endtable", 8)) {
      ended = true;
      break;
    }
    ReadTableLine(line);
  }
  if (ended) {
    // Lengths live in millimetres on paper and in metres on the ground.
    ARTUnitsConversion(list_, unitsValue_, list_->units.type == 2 ? 2 : 1);
    // The order matters: ReadColorTable gives back the first line that is not its own, and ReadLut
    // must be the next to ask for a line.
    ReadColorTable();
    ReadLut();
  }
  // A text without a Lut_Table section still ends up with a lookup table, derived from the styles
  // just read.
  if (!list_->lut) RSTExtractLut(list_);
  // Building the list goes through the same calls as editing it, so both modified marks are
  // cleared after the last of them. A step that changes the list belongs above this line.
  if (list_->lut) LUTSetModifiedFlag(list_->lut, 0);
  list_->flags &= ~ART_LIST_MODIFIED;
  ARTStyleList_t* list = list_;
  list_ = nullptr;
  return list;
}

void Reader::ReadTableLine(const std::string& line) {
  Words words(line);
  std::string first;
  words.Next(kTableSeparators, &first);
  // Keywords are tested by prefix and before the section is considered, so a group, part or
  // parameter line whose first word begins with one of them is taken as that keyword.
  if (StartsNoCase(first, "table", 5)) {
    ARTSetStyleListName(list_, Quoted(words.Rest()).c_str());
  } else if (StartsNoCase(first, "unit", 4)) {
    std::string kind;
    words.Next(kTableSeparators, &kind);
    // For "Unit GROUND Meter" the type is 2 and the value 2. Another first word counts as paper
    // (1), and another second word as millimetres (1).
    list_->units.type = strcasecmp(kind.c_str(), "GROUND") == 0 ? 2 : 1;
    // Compares the whole rest of the line, so a trailing blank after "Meter" makes it read as
    // millimetres.
    unitsValue_ = strcasecmp(words.Rest().c_str(), "Meter") == 0 ? 2 : 1;
    list_->units.value = unitsValue_;
  } else if (StartsNoCase(first, "type", 4)) {
    const std::string rest = words.Rest();
    // Other type words, such as the VECTOR that the writer puts out, change nothing and leave the
    // list as it was allocated.
    if (strcasecmp(rest.c_str(), "RASTER") == 0) {
      ARTSetVectorART(list_, 0);
      ARTSetCLSART(list_, 0);
    } else if (strcasecmp(rest.c_str(), "CLS") == 0) {
      ARTSetCLSART(list_, 1);
    }
  } else if (StartsNoCase(first, "symbols", 7)) {
    ReadSymbols(Quoted(words.Rest()));
    checkRasterFamily_ = true;
  } else if (StartsNoCase(first, "groups", 6)) {
    section_ = 1;
  } else if (StartsNoCase(first, "repcode", 7)) {
    section_ = 2;
  } else if (StartsNoCase(first, "Classification", 14)) {
    ReadClassification(words.Remainder());
  } else if (section_ == 1) {
    // The first word is the group id and has already been taken, so ReadGroupLine has to start
    // over from the beginning.
    words.SkipTo(0);
    ReadGroupLine(words);
  } else if (section_ == 2) {
    // Parameter lines begin with a name and part lines with a number; the leading tab of a
    // parameter line was skipped as a separator.
    if (std::isalpha(static_cast<unsigned char>(first[0])))
      ReadParameterLine(line);
    else
      ReadPartLine(line);
  }
}

void Reader::ReadGroupLine(Words& words) {
  std::string id;
  words.Next(kTableSeparators, &id);
  const int group = ToInt(id);
  // In "5, "Roads"" the id ends at the comma, Rest drops that comma, and Quoted takes the name out
  // of what is left.
  const std::string name = Quoted(words.Rest());
  // A repeated id renames the existing group instead of adding a second one with the same number.
  if (ARTGroupStyle_t* known = ARTGetGroupById(list_, group)) {
    std::free(known->name);
    known->name = strdup(name.c_str());
  } else {
    ARTAddNewGroup(list_, group, name.c_str());
  }
  lastGroup_ = group;
}

void Reader::ReadClassification(const std::string& rest) {
  Words words(rest);
  std::string value;
  if (!words.Next(kTableSeparators, &value)) return;
  list_->clsValue = ToInt(value);
  size_t after = 0;
  const std::string text = Quoted(rest.substr(words.Position()), &after);
  std::free(list_->clsText);
  list_->clsText = strdup(text.c_str());
  // The position from Quoted counts from the start of the substring, so the place where that
  // substring began is added back before the three numbers are read.
  words.SkipTo(words.Position() + after);
  // When fewer than three numbers follow, the remaining values keep what they had.
  for (int i = 0; i < 3 && words.Next(kTableSeparators, &value); ++i) list_->clsValues[i] = ToInt(value);
}

void Reader::ReadSymbols(const std::string& name) {
  // Symbol files are named relative to the style file, so without its name no link is attempted
  // and nothing is reported.
  if (name.empty() || !styleFileName_) return;
  char* style = LSCRelativeFilename(nullptr, styleFileName_);
  char* beside = LSCRelativeFilename(style, name.c_str());
  std::free(style);
  std::string path = beside ? beside : "";
  std::free(beside);
  // The directory of the style file comes first and the installed etc directory second. An empty
  // path means that neither has the file.
  if (!DKCheck(path.c_str())) {
    const char* installed = IMPMunge("$(ZYQHOME)/etc/%s", name.c_str());
    path = installed && DKCheck(installed) ? installed : "";
  }
  if (path.empty() || !ARTOpenSymbolDataSet(list_, path.c_str(), symbolMode_)) {
    // Does by hand what Once does, since this message has no line number. Several files that
    // cannot be opened give one warning and count as one problem.
    if (reported_[kSymbolProblem]) return;
    reported_[kSymbolProblem] = true;
    list_->readProblems++;
    Warn(kSymbolMessage, name.c_str());
  }
}

// Adds a part without parameter values; the parameter lines that follow fill them in. When no part
// can be built the style stays as it is.
void Reader::AddPart(ARTStyle_t* style, int primitiveId, int priority) {
  if (ARTPart_t* part = ARTBuildPart(priority, primitiveId, 0, nullptr)) ARTAddPart(style, part);
}

void Reader::ReadPartLine(const std::string& line) {
  Words words(line);
  std::string w[5];
  int count = 0;
  while (count < 5 && words.Next(kTableSeparators, &w[count])) ++count;
  // Cleared before anything can fail, so that the parameter lines below a rejected part line are
  // skipped and do not land in the previous part.
  style_ = nullptr;
  primitive_ = nullptr;
  opacityPending_ = false;
  if (count < 5) {
    Warn(kMissingMessage, lineNumber_, "Repcodes");
    return;
  }
  const int repCode = ToInt(w[0]), partNumber = ToInt(w[1]), group = ToInt(w[2]), code = ToInt(w[3]),
            priority = ToInt(w[4]);
  size_t after = 0;
  const std::string remainder = words.Remainder();
  std::string description = Quoted(remainder, &after);
  // Without quotes Quoted returns everything after the priority, including the comma before it: ",
  // Main road " is trimmed to "Main road".
  if (after == remainder.size() && remainder.find('"') == std::string::npos) {
    description.erase(0, std::min(description.find_first_not_of(kTableSeparators), description.size()));
    // For text of blanks alone find_last_not_of gives npos, and adding 1 wraps to 0, so the whole
    // description is erased.
    description.erase(std::min(description.find_last_not_of(" \t") + 1, description.size()));
  }
  // -1 stands for no group. An unknown group is reported, but the style still receives the number.
  if (group != -1 && !ARTGetGroupById(list_, group)) Once(kGroupProblem, kGroupMessage, nullptr);

  // The flag is needed because 0, the initial lastRepCode_, may be a real code. The pair count
  // belongs to one code and starts again at the next.
  if (!haveRepCode_ || repCode != lastRepCode_) {
    rasterPairs_ = 0;
    lastRepCode_ = repCode;
    haveRepCode_ = true;
  }
  // Further part lines of the same code add to the same style, so the name and group come from its
  // first line.
  ARTStyle_t* style = ARTGetStyleById(list_, repCode);
  if (!style) {
    ARTAddStyle(list_, ARTBuildStyle(description.c_str(), repCode, group, 0, nullptr));
    style = ARTGetStyleById(list_, repCode);
  }
  if (!style) return;
  // Each earlier raster pair of this code took two places for one line in the file. If part 0 was
  // such a pair, part 1 of the file has index 1 + 1 = 2.
  partIndex_ = partNumber + rasterPairs_;
  const ARTPrimitiveDeclr_t* primitive = ARTGetPrimitiveById(ARTLookupNewPrimId(code));
  // An unknown primitive is replaced by the same pair as code 640, but primitive_ stays null for
  // it, so its parameter lines are ignored.
  afterRasterPair_ = code == 640 || !primitive;
  if (afterRasterPair_) {
    if (code != 640) Once(kPrimitiveProblem, kPrimitiveMessage, w[3].c_str());
    // An old raster pattern part stands for a pattern over a background
    // fill: two parts, the pattern drawn above.
    AddPart(style, ARTGetPrimIdByName("Raster - Pattern Fill"), priority + 1);
    AddPart(style, ARTGetPrimIdByName("Raster - Fill"), priority);
    ++rasterPairs_;
    if (code == 640) primitive_ = ARTGetPrimitiveByName("Raster - Pattern Fill");
  } else {
    AddPart(style, primitive->id, priority);
    primitive_ = primitive;
    // Tests the code as written in the file, not the id it was translated to.
    opacityPending_ = code == 120;
  }
  // Set last: a style that could not be made has already returned, with style_ still null.
  style_ = style;

  // The range pair follows the description.
  Words range(remainder);
  // In ", "Road", 3, 9" the reading goes on after the closing quote and gives 3 and 9. A
  // description without quotes uses up the line, so it can have no range.
  range.SkipTo(after);
  std::string low, high;
  if (range.Next(kTableSeparators, &low) && range.Next(kTableSeparators, &high)) {
    style->rangeLow = ToInt(low);
    style->rangeHigh = ToInt(high);
  }
  if (checkRasterFamily_) {
    checkRasterFamily_ = false;
    if (style->partCount > 0 && ARTGetPrimType(style->parts[0]->primitive) == ART_PRIM_RASTER)
      ARTSetVectorART(list_, 0);
  }
}

void Reader::ReadParameterLine(const std::string& line) {
  // Both are null after a bad part line, and primitive_ alone after an unknown primitive; in
  // either case there is nothing to set.
  if (!style_ || !primitive_) return;
  Words words(line);
  std::string name;
  bool setDouble = false;
  while (words.Next(kValueSeparators, &name)) {
    // -2 marks a word that names no parameter of the current primitive.
    int paramId = -2;
    for (int i = 0; i < primitive_->paramCount; ++i) {
      const char* candidate = ARTGetParamNameByIndex(primitive_->params[i]);
      if (candidate && strcasecmp(candidate, name.c_str()) == 0) paramId = primitive_->params[i];
    }
    // Vector text accepts Spacing by name even when the primitive's own list does not contain it.
    if (paramId == -2 && strcasecmp(name.c_str(), "Spacing") == 0 && strcasecmp(primitive_->name, "Vector - Text") == 0)
      paramId = ART_PARAM_SPACING;
    int index = partIndex_;
    if (paramId == -2 && afterRasterPair_ && strcasecmp(name.c_str(), "BackColor") == 0) {
      // The background of an old raster pattern is the colour of its fill,
      // the part after the pattern.
      paramId = ART_PARAM_COLOR;
      ++index;
    }
    // An unknown name is passed over and its value is then tried as a name in turn, which normally
    // fails too, so the scan picks up again at the next known name on the line.
    if (paramId == -2) continue;
    const int type = ARTGetParamType(paramId);
    if (type == ART_TYPE_DOUBLE || type == ART_TYPE_DOUBLE13) setDouble = true;
    if (!ReadValue(words, line, name.c_str(), paramId, type, index)) break;
  }
  // Settled by the first parameter line after the part. A level given on a later line is set after
  // this default and replaces it.
  if (opacityPending_) {
    opacityPending_ = false;
    // A translucent fill of the old form that names no level is half
    // transparent.
    if (!setDouble) ARTSetPartParam(style_, partIndex_, ART_PARAM_OPACITY, ART_TYPE_DOUBLE13, ARTValue_t::Double(50));
  }
}

// Reads and sets one value; false when the rest of the line is used up.
bool Reader::ReadValue(Words& words, const std::string& line, const char* name, int paramId, int type, int index) {
  std::string word;
  // Reported each time, not once per kind. The false result makes the caller give up the rest of
  // the line.
  const auto missing = [&] {
    Warn(kMissingMessage, lineNumber_, name);
    return false;
  };
  switch (type) {
    case ART_TYPE_INT:
    case ART_TYPE_INT9:
    case ART_TYPE_END_STYLE:
    case ART_TYPE_JOIN_STYLE:
    case ART_TYPE_ORIENTATION:
    case ART_TYPE_NODE:
      if (!words.Next(kValueSeparators, &word)) return missing();
      ARTSetPartParam(style_, index, paramId, type, ARTValue_t::Int(ToInt(word)));
      return true;
    case ART_TYPE_DOUBLE:
    case ART_TYPE_DOUBLE13:
      if (!words.Next(kValueSeparators, &word)) return missing();
      ARTSetPartParam(style_, index, paramId, type, ARTValue_t::Double(ToDouble(word)));
      return true;
    case ART_TYPE_TEXT:
    case ART_TYPE_FONT: {
      // Works on the raw line from the end of the name, since text may contain the separators that
      // would cut it into words.
      const std::string rest = line.substr(words.Position());
      if (rest.find('"') == std::string::npos || rest.find('"') == rest.rfind('"')) {
        Once(kNoValueProblem, kNoValueMessage, name);
        return false;
      }
      const std::string text = Quoted(rest);
      ARTSetPartParam(style_, index, paramId, type, ARTValue_t::Ptr(text.c_str()));
      // Text runs to the last quote of the line, so nothing can follow it even when it was read
      // well. WriteValues starts a new line after a text for this reason.
      return false;
    }
    case ART_TYPE_BOOL: {
      if (!words.Next(kValueSeparators, &word)) return missing();
      int value = -1;
      // The prefix or the first character decides: "True", "1" and "10" are true, "false" and "0"
      // are false, and "yes" is reported and leaves the parameter unset.
      if (StartsNoCase(word, "TRUE", 4) || word[0] == '1') value = 1;
      if (StartsNoCase(word, "FALSE", 5) || word[0] == '0') value = 0;
      if (value < 0) {
        Once(kBooleanProblem, kBooleanMessage, name);
        return true;
      }
      ARTSetPartParam(style_, index, paramId, type, ARTValue_t::Int(value));
      return true;
    }
    case ART_TYPE_PACKED_COLOR: {
      int c[3];
      for (int& v : c) {
        if (!words.Next(kValueSeparators, &word)) return missing();
        v = ToInt(word) & 0xFF;
      }
      // The first component goes into the high byte: "255;128;0" becomes 0xFF8000. The mask above
      // keeps 8 bits, so 256 turns into 0.
      const int32_t packed = (c[0] << 16) | (c[1] << 8) | c[2];
      ARTSetPartParam(style_, index, paramId, type, ARTValue_t::Ptr(&packed));
      return true;
    }
    case ART_TYPE_ANCHOR: {
      if (!words.Next(kValueSeparators, &word)) return missing();
      if (!std::isdigit(static_cast<unsigned char>(word[0]))) {
        // Reported every time; counted so that the owner sees the table
        // needs saving again.
        list_->readProblems++;
        Warn(kBadValueMessage, lineNumber_, name);
        return true;
      }
      // "5#2.5" is one word, because # is no separator: the alignment is the single digit 5, and
      // the value starts at the third character. A bare "5" gets the value 0.
      const ARTAnchor_t anchor = {word[0] - '0', word.size() > 2 ? ToDouble(word.substr(2)) : 0.0};
      ARTSetPartParam(style_, index, paramId, type, ARTValue_t::Ptr(&anchor));
      return true;
    }
    case ART_TYPE_COLOR: {
      OMXColor2_t color;
      std::string bad;
      const int read = ReadColor(words, true, &color, &bad);
      if (read == 0) return missing();
      // The flag and the unknown space word are used up and the parameter stays unset. Scanning
      // goes on with the next word of the line.
      if (read < 0) {
        Once(kColorSpaceProblem, kBadValueMessage, name);
        return true;
      }
      ARTSetPartParam(style_, index, paramId, type, ARTValue_t::Ptr(&color));
      return true;
    }
    case ART_TYPE_SYMBOL: {
      if (!words.Next(kSymbolSeparators, &word)) return missing();
      char* end = nullptr;
      ARTSymbolStruct_t symbol = {static_cast<int32_t>(std::strtol(word.c_str(), &end, 10)), nullptr};
      long position = -1;
      if (end && *end == ';') position = std::strtol(end + 1, nullptr, 10);
      // Both a missing position and the -1 that the writer uses for an unlinked file fall back to
      // the list's link 0.
      if (position == -1) position = 0;
      // A position outside the list's links leaves the file name null, while the symbol id is
      // still stored.
      if (position >= 0 && position < list_->symbolCount) symbol.fileName = list_->symbols[position].fileName;
      ARTSetPartParam(style_, index, paramId, type, ARTValue_t::Ptr(&symbol));
      return true;
    }
    default:
      Once(kNotAParamProblem, kNotAParamMessage, name);
      return true;
  }
}

int Reader::ReadColor(Words& words, bool allowPalette, OMXColor2_t* color, std::string* badWord) {
  *color = OMXColor2_t{};
  // Palette indexes refer to the list's own colour table. ReadColorTable takes this pointer out
  // again for the entries of the table itself.
  color->palette = ARTGetColorTable(list_);
  std::string word;
  if (!words.Next(kValueSeparators, &word)) return 0;
  std::string space;
  // Two forms are accepted: bare numbers as in "255;128;0", and a flag with a space word as in
  // "TRUE; RGB ;255;128;0".
  if (IsNumberWord(word)) {
    space = "RGB";
    color->word = 0;
  } else {
    color->word = StartsNoCase(word, "TRUE", 4) ? 1 : 0;
    if (!words.Next(kValueSeparators, &space)) return 0;
  }
  const auto next = [&](std::string* out) { return words.Next(kValueSeparators, out); };
  const auto byte = [&](int i) {
    if (!next(&word)) return false;
    color->c.byte[i] = static_cast<uint8_t>(ToInt(word));
    return true;
  };
  // With a flag in front, word still holds TRUE or FALSE here, so the number test tells the two
  // RGB forms apart. In the bare form the first component is already in hand and two remain.
  if (IsNumberWord(word) && space == "RGB") {
    color->space = OMX_RGB;
    color->c.byte[0] = static_cast<uint8_t>(ToInt(word));
    return byte(1) && byte(2) ? 1 : 0;
  }
  const char* s = space.c_str();
  if (strcasecmp(s, "GREY") == 0) {
    color->space = OMX_GREY;
    return byte(0) ? 1 : 0;
  }
  if (strcasecmp(s, "RGB") == 0) {
    color->space = OMX_RGB;
    return byte(0) && byte(1) && byte(2) ? 1 : 0;
  }
  if (strcasecmp(s, "CMYK") == 0) {
    color->space = OMX_CMYK;
    return byte(0) && byte(1) && byte(2) && byte(3) ? 1 : 0;
  }
  if (strcasecmp(s, "HLS") == 0) {
    color->space = OMX_HLS;
    for (int i = 0; i < 3; ++i) {
      if (!next(&word)) return 0;
      color->c.real[i] = static_cast<float>(ToDouble(word));
    }
    return 1;
  }
  // Entries of the colour table may not refer to a palette. With allowPalette off the word falls
  // through and is reported as an unknown space.
  const bool palette = allowPalette && strcasecmp(s, "PALETTE") == 0;
  if (palette || strcasecmp(s, "PANTONE") == 0) {
    color->space = palette ? OMX_PALETTE : OMX_PANTONE;
    if (!next(&word)) return 0;
    color->c.index[0] = ToInt(word);
    if (!byte(4)) return 0;
    // A palette colour ends after its index and byte 4; a PANTONE colour has two more real
    // numbers, in the order ColorWords writes them.
    for (int i = 2; !palette && i < 4; ++i) {
      if (!next(&word)) return 0;
      color->c.real[i] = static_cast<float>(ToDouble(word));
    }
    return 1;
  }
  *badWord = space;
  return -1;
}

void Reader::ReadColorTable() {
  std::string line;
  bool started = false;
  while (NextLine(&line)) {
    // An empty line closes the section, even before its heading was seen, and ReadLut continues
    // with the line after it.
    if (line.empty()) return;
    if (line[0] == '#') continue;
    Words words(line);
    std::string first;
    if (!words.Next(kTableSeparators, &first)) continue;
    if (StartsNoCase(first, "Color_Table", 11)) {
      started = true;
      continue;
    }
    if (!started) {
      // Not a colour table: the line belongs to what follows.
      pushedBack_ = line;
      hasPushedBack_ = true;
      return;
    }
    if (StartsNoCase(first, "EndTable", 8)) return;
    OMXColor2_t color;
    std::string bad;
    // The number at the start of the line was taken as the first word and is not used, so the
    // order of the lines decides the order of the colours.
    const int read = ReadColor(words, false, &color, &bad);
    if (read == 0) {
      Warn(kMissingMessage, lineNumber_, "Color Table");
      return;
    }
    if (read < 0) {
      list_->readProblems++;
      Warn(kBadValueMessage, lineNumber_, "Color Table");
      return;
    }
    // Colours of the table itself refer to no palette.
    color.palette = nullptr;
    ARTAddColor(list_, &color);
  }
}

void Reader::ReadLut() {
  std::string line;
  bool started = false;
  int currentGroup = -1, lastTopGroup = -1;
  bool haveCurrent = false, haveTop = false;
  while (NextLine(&line)) {
    if (line.empty()) return;
    if (line[0] == '#') continue;
    Words words(line);
    std::string first;
    if (!words.Next(kTableSeparators, &first)) continue;
    if (!started) {
      // Anything but the heading means there is no lookup table here. The list's lut is then left
      // for Read to derive.
      if (!StartsNoCase(first, "Lut_Table", 9)) return;
      RSTCreateLut(list_);
      started = true;
      continue;
    }
    if (StartsNoCase(first, "EndTable", 8)) return;
    TKVLut_t* lut = list_->lut;
    if (!lut) continue;
    const char* text = line.c_str();
    // Unlike the headings, these three prefixes are matched with case and from the very start of
    // the line, so an indented "Entry=" is passed over.
    if (std::strncmp(text, "Entry=", 6) == 0) {
      char* end = nullptr;
      // For "Entry= 3 12 "A1" Main road" the id is 3, the code 12, the key A1 and the description
      // Main road. The key ends at the second quote, so it cannot contain one.
      const int id = static_cast<int>(std::strtol(text + 6, &end, 10));
      const int repCode = static_cast<int>(std::strtol(end, &end, 10));
      const char* open = std::strchr(end, '"');
      const char* close = open ? std::strchr(open + 1, '"') : nullptr;
      if (!open || !close) {
        Warn(kMissingMessage, lineNumber_, "Entry");
        continue;
      }
      const std::string key(open + 1, close);
      std::string description(close + 1);
      // The writer puts one blank before and one after the description; both are removed so that
      // repeated reading and writing does not lengthen it.
      if (!description.empty() && description[0] == ' ') description.erase(0, 1);
      while (!description.empty() && (description.back() == ' ' || description.back() == '\t')) description.pop_back();
      LUTAddEntryById(lut, description.c_str(), key.c_str(), repCode, id);
      // An entry can name a code that has no part lines. It gets a style without parts, so that
      // the code can still be found.
      if (!ARTGetStyleById(list_, repCode))
        ARTAddStyle(list_, ARTBuildStyle(description.c_str(), repCode, lastGroup_, 0, nullptr));
    } else if (std::strncmp(text, "Group=", 6) == 0) {
      char* end = nullptr;
      const int id = static_cast<int>(std::strtol(text + 6, &end, 10));
      const int sub = static_cast<int>(std::strtol(end, &end, 10));
      std::string name(end);
      name.erase(0, std::min(name.find_first_not_of(" \t"), name.size()));
      if (sub != 0 && !haveTop) {
        // A sub-group needs the group it belongs to.
        Warn(kLutOrderMessage, lineNumber_, "Group=");
        continue;
      }
      // The second number is 0 for a top group; otherwise the group goes under the latest top
      // group. "Group= 4 0 Roads" followed by "Group= 5 1 Paths" puts 5 under 4.
      if (sub == 0) LUTAddGroupById(lut, name.c_str(), id);
      if (sub != 0) LUTAddSubGroupById(lut, lastTopGroup, name.c_str(), id);
      if (sub == 0) {
        lastTopGroup = id;
        haveTop = true;
      }
      // LutId lines attach to the group named last, whether it is a top group or a sub-group.
      currentGroup = lastGroup_ = id;
      haveCurrent = true;
    } else if (std::strncmp(text, "LutId=", 6) == 0) {
      if (!haveCurrent) {
        Warn(kLutOrderMessage, lineNumber_, "LutId=");
        continue;
      }
      const int id = static_cast<int>(std::strtol(text + 6, nullptr, 10));
      LUTAddEntryInGroupById(lut, currentGroup, id);
      const TKVLutEntry_t* entry = LUTGetEntryById(lut, id);
      // The lookup table has the last word on grouping: the style of the entry moves to this
      // group, whatever its part line said.
      if (ARTStyle_t* style = entry ? ARTGetStyleById(list_, entry->repCode) : nullptr) style->group = currentGroup;
    }
  }
}

// ---- writing ----

class Writer {
 public:
  Writer(LSCWriteTextFunc writeText, void* userData) : writeText_(writeText), userData_(userData) {}
  // The format is argument 2 because the hidden this pointer counts as argument 1.
  void Line(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Goes out as it is, without formatting, so values and names with percent signs have to take
  // this way or be passed as arguments to Line.
  void Text(const std::string& text) { writeText_(text.c_str(), userData_); }

 private:
  LSCWriteTextFunc writeText_;
  void* userData_;
};

void Writer::Line(const char* format, ...) {
  va_list args;
  va_start(args, format);
  char* text = nullptr;
  const int n = vasprintf(&text, format, args);
  va_end(args);
  if (n >= 0) writeText_(text, userData_);
  std::free(text);
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Returns an empty string when formatting fails. WriteValues leaves out a value whose text is
// empty.
std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  char* text = nullptr;
  const int n = vasprintf(&text, format, args);
  va_end(args);
  std::string result = n >= 0 ? text : "";
  std::free(text);
  return result;
}

const char* Flag(int word) { return word ? "TRUE" : "FALSE"; }

// The space word and components of a colour, or "" for a palette colour.
std::string ColorWords(const OMXColor2_t& c) {
  // Has to match ReadColor in the space words and in the number and order of components. The blank
  // and semicolon between them are both separators there, so they make no empty words.
  switch (c.space) {
    case OMX_GREY:
      return Format("GREY ;%d", c.c.byte[0]);
    case OMX_RGB:
      return Format("RGB ;%d;%d;%d", c.c.byte[0], c.c.byte[1], c.c.byte[2]);
    case OMX_CMYK:
      return Format("CMYK ;%d;%d;%d;%d", c.c.byte[0], c.c.byte[1], c.c.byte[2], c.c.byte[3]);
    case OMX_HLS:
      return Format("HLS ;%f;%f;%f", c.c.real[0], c.c.real[1], c.c.real[2]);
    case OMX_PALETTE:
      return Format("PALETTE ;%d;%d", c.c.index[0], c.c.byte[4]);
    case OMX_PANTONE:
      return Format("PANTONE ;%d;%d;%f;%f", c.c.index[0], c.c.byte[4], c.c.real[2], c.c.real[3]);
  }
  return "";
}

// The result is the position that goes into symbol values, counted in the order of the Symbols
// lines. It is -1 for a null name or a file that is not linked.
int SymbolPosition(const ARTStyleList_t* list, const char* fileName) {
  for (int i = 0; fileName && i < list->symbolCount; ++i)
    if (list->symbols[i].fileName && std::strcmp(list->symbols[i].fileName, fileName) == 0) return i;
  return -1;
}

// One value in its written form, without the leading tab and name.
std::string ValueText(const ARTStyleList_t* list, int type, const void* payload) {
  switch (type) {
    case ART_TYPE_INT:
    case ART_TYPE_INT9:
    case ART_TYPE_END_STYLE:
    case ART_TYPE_JOIN_STYLE:
    case ART_TYPE_ORIENTATION:
    case ART_TYPE_NODE:
      return Format("%-6d", *static_cast<const int32_t*>(payload));
    case ART_TYPE_DOUBLE:
    case ART_TYPE_DOUBLE13:
      return Format("%.6f", *static_cast<const double*>(payload));
    case ART_TYPE_TEXT:
    case ART_TYPE_FONT:
      // Quotes inside the text are not escaped; the reader takes everything between the first and
      // the last quote of the line.
      return Format("\"%s\"", static_cast<const char*>(payload));
    case ART_TYPE_BOOL:
      return Flag(*static_cast<const int32_t*>(payload));
    case ART_TYPE_PACKED_COLOR: {
      const OMXColor2_t* c = static_cast<const OMXColor2_t*>(payload);
      return Format("%d;%d;%d", c->c.byte[0], c->c.byte[1], c->c.byte[2]);
    }
    case ART_TYPE_ANCHOR: {
      const ARTAnchor_t* a = static_cast<const ARTAnchor_t*>(payload);
      // Values below 0.0001 or above 3000 are written as 0.0001, so an alignment of 5 with the
      // value 0 goes out as "5#0.000100".
      const double value = a->value < 0.0001 || a->value > 3000 ? 0.0001 : a->value;
      return Format("%d#%f", a->alignment, value);
    }
    case ART_TYPE_COLOR: {
      const OMXColor2_t* c = static_cast<const OMXColor2_t*>(payload);
      return Format("%s; %s", Flag(c->word), ColorWords(*c).c_str());
    }
    case ART_TYPE_SYMBOL: {
      const ARTSymbolStruct_t* s = static_cast<const ARTSymbolStruct_t*>(payload);
      return Format("%i;%i", s->id, SymbolPosition(list, s->fileName));
    }
    default:
      return "";
  }
}

// True for the short types, which are set two to a line; the other types are handled by
// WriteValues itself.
bool FlipsLine(int type) {
  switch (type) {
    case ART_TYPE_INT:
    case ART_TYPE_INT9:
    case ART_TYPE_END_STYLE:
    case ART_TYPE_JOIN_STYLE:
    case ART_TYPE_ORIENTATION:
    case ART_TYPE_NODE:
    case ART_TYPE_DOUBLE:
    case ART_TYPE_DOUBLE13:
    case ART_TYPE_BOOL:
    case ART_TYPE_PACKED_COLOR:
    case ART_TYPE_ANCHOR:
      return true;
    default:
      return false;
  }
}

void WriteValues(Writer& out, const ARTStyleList_t* list, const ARTPart_t* part) {
  const ARTPrimitiveDeclr_t* primitive = ARTGetPrimitiveById(part->primitive);
  if (!primitive || !part->values) return;
  std::string pending;
  // Tells whether the next value opens a new line. Three integers show the pattern: the first
  // flips it to false, the second joins the first and flips it back, and the third sends that line
  // out and begins another.
  bool startsLine = true;
  for (int i = 0; i < primitive->paramCount; ++i) {
    const ARTParameter_t* value = part->values[i];
    // Defaults are left out, so a reader gets them from its own primitive declarations.
    if (!value || value->isDefault || !value->payload) continue;
    const int type = ARTGetParamType(primitive->params[i]);
    const std::string text = ValueText(list, type, value->payload);
    if (text.empty()) continue;
    if (startsLine && !pending.empty()) {
      out.Text(pending + "\n");
      pending.clear();
    }
    pending += Format("\t%-12s= %s", ARTGetParamNameByIndex(primitive->params[i]), text.c_str());
    if (FlipsLine(type))
      startsLine = !startsLine;
    else if (type != ART_TYPE_SYMBOL)
      startsLine = true;
  }
  if (!pending.empty()) out.Text(pending + "\n");
}

std::string SymbolName(const char* styleFileName, const char* fileName) {
  if (!fileName || !*fileName || !styleFileName) return "";
  char* style = LSCRelativeFilename(nullptr, styleFileName);
  char* relative = LSCExtractCommonPath(style, fileName);
  std::free(style);
  std::string name = relative ? relative : fileName;
  std::free(relative);
  // An unchanged name means it has no path in common with the style file. The installed etc
  // directory is tried next, the same two places and the same order in which ReadSymbols looks.
  if (name == fileName) {
    const char* installed = IMPMunge("$(ZYQHOME)/etc/xxx.sym");
    char* fromEtc = installed ? LSCExtractCommonPath(installed, fileName) : nullptr;
    if (fromEtc) name = fromEtc;
    std::free(fromEtc);
  }
  return name;
}

void WriteLut(Writer& out, TKVLut_t* lut) {
  if (!lut) return;
  out.Line("Lut_Table\n");
  // The entries of all groups go out before the first Group line, because the reader looks up the
  // entry of a LutId line to find its style.
  for (const TKVLutGroup_t* g = lut->groups; g; g = g->next)
    for (int i = 0; i < g->entryCount; ++i) {
      const TKVLutEntry_t* e = g->entries[i];
      out.Line("Entry= %d %d \"%s\" %s \n", e->id, e->repCode, e->key ? e->key : "",
               e->description ? e->description : "");
    }
  for (const TKVLutGroup_t* g = lut->groups; g; g = g->next) {
    // The reader hangs a sub-group under the top group read last, so the list has to hold a group
    // ahead of its sub-groups.
    out.Line("Group= %d %d %s\n", g->id, g->subGroup, g->name ? g->name : "");
    for (int i = 0; i < g->entryCount; ++i) out.Line("LutId= %d\n", g->entries[i]->id);
  }
  out.Line("EndTable\n");
}

}  // namespace

ARTStyleList_t* LSCReadART(LSCReadLineFunc readLine, void* userData, const char* styleFileName,
                           const char* symbolMode) {
  if (!readLine) return nullptr;
  Reader reader(readLine, userData, styleFileName, symbolMode);
  return reader.Read();
}

int LSCWriteART(const ARTStyleList_t* source, LSCWriteTextFunc writeText, void* userData, const char* styleFileName) {
  if (!source || !writeText) return 0;
  // Works on a copy because the unit conversion rewrites the lengths; the caller's list keeps its
  // own.
  ARTStyleList_t* list = ARTCopyStyleList(source);
  const int base = list->units.type == 2 ? 2 : 1;
  // The reverse of the conversion in Read: from millimetres or metres, as the list type demands,
  // to the unit named on the Unit line.
  ARTUnitsConversion(list, base, list->units.value);
  Writer out(writeText, userData);

  out.Line("GDBRST 3.0 Representation Style Table\n");
  out.Line("#Created by %s on %s\n", IMPInfo.taskName, IMPTime(nullptr, 4));
  out.Line("#Available primitive functions:\n");
  out.Line("#\n");
  const ARTPrimitiveDeclr_t* primitives = ARTGetPrimitivesArray();
  for (int i = 0; primitives && i < ARTGetPrimitivesCount() && primitives[i].id != 0; ++i)
    out.Line("#%-5d - %s\n", primitives[i].id, primitives[i].name);
  out.Line("#\n");
  out.Line("#Description of first line of repcode\n");
  out.Line("#<Repcode>,<Part_Number>,<GroupId>,<PrimId>,<Priority>,<Description>\n");
  out.Line("#\n");
  out.Line("#Refer to your manual for more details\n");
  out.Line("#\n");
  out.Line("Table \"%s\"\n", list->name ? list->name : "");
  // For another unit value no Unit line is written, and the reader then assumes paper millimetres.
  if (list->units.value == 1 || list->units.value == 2)
    out.Line("Unit %s %s\n", list->units.type == 2 ? "GROUND" : "PAPER", list->units.value == 2 ? "Meter" : "MM");
  if (!ARTIsVectorART(list))
    out.Line("Type RASTER\n");
  else
    out.Line("Type %s\n", ARTIsCLSART(list) ? "CLS" : "VECTOR");
  if (ARTIsCLSART(list))
    out.Line("Classification %d \"%s\" %d, %d, %d\n", list->clsValue, list->clsText ? list->clsText : "",
             list->clsValues[0], list->clsValues[1], list->clsValues[2]);
  // One line per link and in link order, since symbol values refer to a link by its position.
  for (int i = 0; i < list->symbolCount; ++i)
    out.Line("Symbols \"%s\"\n", SymbolName(styleFileName, list->symbols[i].fileName).c_str());
  if (list->groups) {
    out.Line("Groups \n");
    for (const ARTGroupStyle_t* g = list->groups; g; g = g->next)
      out.Line("%5d, \"%s\"\n", g->id, g->name ? g->name : "");
  }
  // Styles go out by code, so that a file read and written again comes
  // out the same whatever order the list keeps them in.
  std::vector<const ARTStyle_t*> styles;
  // ARTGetNextStyle takes no position, so the list itself keeps the place of the walk. Collecting
  // the styles first keeps other calls from disturbing it.
  for (ARTStyle_t* s = ARTGetFirstStyle(list); s; s = ARTGetNextStyle(list)) styles.push_back(s);
  std::stable_sort(styles.begin(), styles.end(),
                   [](const ARTStyle_t* a, const ARTStyle_t* b) { return a->id < b->id; });
  if (!styles.empty()) {
    out.Line("Repcodes\n");
    for (const ARTStyle_t* s : styles)
      for (int p = 0; p < s->partCount; ++p) {
        const ARTPart_t* part = s->parts[p];
        // The name is written with part 0 alone; the reader takes it from the first line of a code
        // and ignores it on later ones.
        std::string line = Format("%-5d, %2d, %d, %3d, %5d, \"%s\"", s->id, p, s->group, part->primitive,
                                  part->priority, p == 0 && s->name ? s->name : "");
        // The range stands after the closing quote, where ReadPartLine looks for it. A low end of
        // 0 counts as no range, so 0 to 5 is not written.
        if (0 < s->rangeLow && s->rangeLow <= s->rangeHigh) line += Format(", %2d, %2d", s->rangeLow, s->rangeHigh);
        out.Text(line + "\n");
        WriteValues(out, list, part);
      }
  }
  out.Line("EndTable\n");
  // Must come before the lookup table: ReadLut stops at a heading that is not its own and would
  // not reach a colour table after it.
  if (list->colorTable) {
    out.Line("Color_Table \"\"\n");
    for (int i = 0; i < list->colorCount; ++i) {
      const OMXColor2_t* c = ARTGetColor(list, i);
      const std::string words = c->space == OMX_PALETTE ? "" : ColorWords(*c);
      out.Line("%3d %s; %s\n", i, Flag(c->word), words.c_str());
    }
    out.Line("EndTable\n");
  }
  WriteLut(out, list->lut);
  ARTDestroyStyleList(list);
  return 1;
}
