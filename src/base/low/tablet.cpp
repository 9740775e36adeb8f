// Reading the definitions block by block and writing them back (kept blocks line by line, dropped ones whole, new
// ones at the end, through a file beside the target); commands with their escapes such as \PAUSE(s) and \CR sent
// to the port, and records parsed into points by the format's letter runs.
#include "base/low/tablet.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/prmfile.h"
#include "base/low/serialport.h"
#include "base/low/tempnames.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "platform/serial/serial.h"

namespace {

// For reading it is looked up in the "etc" trees; for writing, the user's home and the working
// directory are tried as well.
const char kFileName[] = "tablet.def";

// The keywords of a block, in the order a new block is written.
enum Keyword { kTablet, kName, kInitialize, kFormat, kStream, kPoint, kSwitch, kBaud, kParity, kData, kStop, kNone };
// Indexed by Keyword, so the enum and this table must keep the same order. kNone doubles as the
// number of keywords and has to stay last.
const char* const kKeywords[] = {"TABLET", "NAME", "INITIALIZE", "FORMAT", "STREAM", "POINT",
                                 "SWITCH", "BAUD", "PARITY",     "DATA",   "STOP"};

// The keyword must stand at the very start of the line, in upper case. No keyword begins another,
// so the order of the search does not matter. "NAMES(x)" also counts as NAME and fails later, when
// TextValue finds no "(" right behind the keyword.
Keyword KeywordOf(const char* line) {
  for (int k = kTablet; k < kNone; k++)
    if (std::strncmp(line, kKeywords[k], std::strlen(kKeywords[k])) == 0) return static_cast<Keyword>(k);
  return kNone;
}

// The text between the "(" right after the keyword and the last ")"; false
// when either is missing.
bool TextValue(const char* line, Keyword k, std::string* value) {
  // Taking the last ")" lets a value hold parentheses of its own: STREAM(\PAUSE(1)S) gives
  // \PAUSE(1)S. Whatever follows the last ")" is ignored.
  const char* open = line + std::strlen(kKeywords[k]);
  const char* close = std::strrchr(line, ')');
  if (*open != '(' || !close || close < open) return false;
  value->assign(open + 1, close);
  return true;
}

// The decimal number between the "(" and the first ")" ("()" is 0); false
// when the parentheses are missing or hold something else.
bool IntValue(const char* line, Keyword k, int* value) {
  // BAUD(9600 ) gives 9600, as blanks behind the number are skipped, and BAUD() gives 0. BAUD(96x)
  // fails and leaves the caller's value as it was.
  const char* open = line + std::strlen(kKeywords[k]);
  if (*open != '(' || !std::strchr(open, ')')) return false;
  std::string text(open + 1, std::strchr(open, ')'));
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  while (end && (*end == ' ' || *end == '\t')) end++;
  if (end && *end) return false;
  *value = static_cast<int>(v);
  return true;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Frees what the definition owns, but neither the structure nor its port. The pointers become
// null, so a second call finds nothing left to free.
void FreeTexts(Tablet* t) {
  for (char** text : {&t->name, &t->initialize, &t->format, &t->stream, &t->point, &t->switchStream, &t->record}) {
    std::free(*text);
    *text = nullptr;
  }
}

// The message must hold exactly one %d, which takes the line number.
[[noreturn]] void LineError(const char* key, int line) {
  IMPError(11, IMP_ERROR, NLSLookup(key), line);
  std::abort();  // an error of kind 1 does not come back
}

const char kNameRequired[] =
    "@ErrorInTabletDefinitionLine_LINE_TabletNameIsReguired:Error in tablet definition file, line %d.\nA tablet "
    "name is required in previous tablet definition.\n";
const char kFormatRequired[] =
    "@ErrorInTabletDefinitionLine_LINE_FormatStringIsReguired:Error in tablet definition file, line %d.\nA format "
    "string is required in previous tablet definition.\n";
const char kDuplicate[] =
    "@ErrorInTabletDefinitionLine_LINE_ParamMissingTABLET:Error in tablet definition file, line %d\nA parameter "
    "occurs more than once.\nThis may be the result of a missing TABLET() parameter.\n";
const char kBeforeTablet[] =
    "@ErrorInTabletDefinitionLine_LINE_ParamBeforeTABLET:Error in tablet definition file, line %d.\nA parameter "
    "comes before the first TABLET() line.\n";

// The keywords seen in the current block.
struct Seen {
  // Reading and writing share these rules: Start at a TABLET line, Mark for each further keyword,
  // CheckRequired when the block ends.
  bool any = false;  // a block is open
  bool has[kNone] = {};
  void Start() {
    any = true;
    for (bool& h : has) h = false;
  }
  // What a block lacks is known only at the next TABLET line or at the end of the file, which is
  // why the messages speak of the previous definition. Before the first block there is nothing to
  // check.
  void CheckRequired(int line) const {
    if (!any) return;
    if (!has[kName]) LineError(kNameRequired, line);
    if (!has[kFormat]) LineError(kFormatRequired, line);
  }
  // The test for an open block comes first. Callers rely on it: once Mark has returned, there is a
  // current definition to read into or to write from.
  void Mark(Keyword k, int line) {
    if (!any) LineError(kBeforeTablet, line);
    if (has[k]) LineError(kDuplicate, line);
    has[k] = true;
  }
};

// A failed open has to come back as null: WriteDefinitionLines then goes on to its next target,
// and ReadDefinitionLines reports the file as not located.
FILE* OpenQuietly(const std::string& path, const char* mode) {
  return IMPWithoutFatal([&] { return DKOpen(path.c_str(), 4, mode); });
}

[[noreturn]] void NotLocated() {
  IMPError(3, IMP_ERROR, "%s",
           NLSLookup("@CouldNotLocateTabletDefinitionFile:Could not locate the tablet definition file, tablet.def.\n"));
  std::abort();
}

// The lines of the definition file found in the "etc" trees.
std::vector<std::string> ReadDefinitionLines() {
  char* found = IMPFindFile("etc", kFileName);
  // An empty path stands for a file that was not found. It takes the same way as one that cannot
  // be opened, and both end in NotLocated.
  std::string path = found ? found : "";
  std::free(found);
  DKCloser in(path.empty() ? nullptr : OpenQuietly(path, "r"));
  if (!in.fp) NotLocated();
  std::vector<std::string> lines;
  while (const char* line = DKReadLine(in.fp)) lines.emplace_back(line);
  in.Close();
  return lines;
}

// Writes the lines where the definition file is written: the file found,
// else "tablet.def" in the user's home tree, else in the working directory.
// The new text goes beside the target first, so a failed write leaves the
// old file as it was.
void WriteDefinitionLines(const std::string& text) {
  // The order is the order of preference; the loop below stops at the first target whose
  // replacement succeeds.
  std::vector<std::string> targets;
  if (char* found = IMPFindFile("etc", kFileName)) {
    targets.emplace_back(found);
    std::free(found);
  }
  if (const char* home = IMPGetUserHome()) targets.push_back(std::string(home) + "/" + kFileName);
  targets.emplace_back(kFileName);
  for (const std::string& target : targets) {
    // A file that exists but cannot be written is passed over. One that does not exist yet is
    // tried, so that a new definition file can be created there.
    if (DKCheck(target.c_str()) && !DKIsWritable(target.c_str())) continue;
    DKTempFile temp(IMPRelTempName(target.c_str()));
    DKCloser out(OpenQuietly(temp.name, "w"));
    if (!out.fp) continue;
    if (!text.empty() &&
        DKFWrite(text.data(), 1, static_cast<int64_t>(text.size()), out.fp) != static_cast<int64_t>(text.size()))
      DKError(out.fp);
    if (out.Close() != 0) return;
    // The old file is replaced only after the new text has been written and closed; when the
    // replacement fails, the next target is tried.
    if (DKReplace(temp.name.c_str(), target.c_str())) {
      temp.kept = true;
      return;
    }
  }
  NotLocated();
}

// The array may move, so pointers to its elements from before the call are no longer valid. The
// new element is counted and initialised at once, so that TabFreeTablets can clear it even when an
// error interrupts its filling.
Tablet* Grow(Tablet** tablets, int* count) {
  auto* grown = static_cast<Tablet*>(std::realloc(*tablets, sizeof(Tablet) * (*count + 1)));
  if (!grown) std::abort();
  *tablets = grown;
  Tablet* t = &grown[(*count)++];
  TabInitStructure(t);
  return t;
}

void StoreText(char** slot, const std::string& value) {
  std::free(*slot);
  *slot = strdup(value.c_str());
}

// Fills the definition from one keyword line.
void ReadKeyword(Tablet* t, Keyword k, const char* line, int lineNo) {
  // The five plain texts go through the table; the format and the numbers need checks of their own
  // and go through the switch.
  struct TextRule {
    Keyword keyword;
    const char* error;
    // A pointer to the member, which lets one loop store into whichever text of the definition the
    // rule names.
    char* Tablet::*slot;
  };
  static const TextRule kTextRules[] = {
      {kName,
       "@ErrorInTabletDefinitionFile_LINE_ProblemReadingTablet:Error in tablet definition file, line %d.  "
       "Problem reading tablet name.\n",
       &Tablet::name},
      {kInitialize,
       "@ErrorInTabletDefinitionFile_LINE_ProblemReadingTabletInitialization:Error in tablet definition "
       "file, line %d.  Problem reading tablet initialization string.\n",
       &Tablet::initialize},
      {kStream,
       "@ErrorTabletDefinitionFileLine_LINE_ProblemReadingStream:Error in tablet definition file, line %d. "
       " Problem reading stream mode command.\n",
       &Tablet::stream},
      {kPoint,
       "@ErrorTabletDefinitionFileLine_LINE_ProblemReadingPointMode:Error in tablet definition file, line "
       "%d.  Problem reading point mode command.\n",
       &Tablet::point},
      {kSwitch,
       "@ErrorTabletDefinitionFileLine_LINE_ProblemReadingSwitchStream:Error in tablet definition file, "
       "line %d.  Problem reading switch-stream mode command.\n",
       &Tablet::switchStream},
  };
  std::string text;
  for (const TextRule& rule : kTextRules) {
    if (rule.keyword != k) continue;
    if (!TextValue(line, k, &text)) LineError(rule.error, lineNo);
    StoreText(&(t->*rule.slot), text);
    return;
  }
  int value = 0;
  // This is tried for FORMAT too, where the outcome is not used. For the numeric keywords, value
  // stays 0 when the parentheses hold no number.
  bool number = IntValue(line, k, &value);
  switch (k) {
    case kFormat:
      if (!TextValue(line, k, &text))
        LineError(
            "@ErrorInTabletDefinitionFile_LINE_ProblemReadingTabletformat:Error in tablet definition file, line "
            "%d.  Problem reading tablet format string.\n",
            lineNo);
      // Besides checking the format, this stores its text, the positions of its fields and a
      // record buffer of matching size in the definition.
      if (!ParseFormatString(t, text.c_str()))
        LineError(
            "@ErrorParsingFormatStringInTabletDefinitionFileLine_LINE_:Error parsing format string in tablet "
            "definition file, line %d.\n",
            lineNo);
      return;
    case kBaud:
      // An unusual rate brings a warning and is stored all the same, unlike the parity and the bit
      // counts below, whose bad values end the reading.
      if (!number || !PLTSerialBaudSupported(value))
        IMPError(11, IMP_WARNING,
                 NLSLookup("@UnconventionalBaudRateSpecifiedInTabletLine_NUM_:Unconventional baud rate specified in "
                           "tablet definition file, line %d%s"),
                 lineNo, ".\n");
      t->baud = value;
      return;
    case kParity:
      // PARITY() passes as 0, because empty parentheses read as the number 0.
      if (!number || value < 0 || value > 2)
        LineError(
            "@ErrorTabletDefinitionFileLine_NUM_ParityNoValid:Error in tablet definition file, line %d.  Parity "
            "is not valid.\n",
            lineNo);
      t->parity = value;
      return;
    case kData:
      // Here empty parentheses are an error, as the 0 they give is neither 7 nor 8.
      if (!number || (value != 7 && value != 8))
        LineError(
            "@ErrorTabletDefinitionFileLine_LINE_NumberDataBitsNotValid:Error in tablet definition file, line "
            "%d.  Number of data bits is not valid.\n",
            lineNo);
      t->dataBits = value;
      return;
    case kStop:
      if (!number || (value != 1 && value != 2))
        LineError(
            "@ErrorTabletDefinitionFileLine_LINE_NumberStopBitsNotValid:Error in tablet definition file, line "
            "%d.  Number of stop bits is not valid.\n",
            lineNo);
      t->stopBits = value;
      return;
    default:
      return;
  }
}

[[noreturn]] void Unrecognised(const char* line, int lineNo) {
  IMPError(11, IMP_ERROR,
           NLSLookup("@UnrecongnizedParam_EXP_InTabletDefinitionFileLine_NUM_:Unrecognized parameter:%s\nin tablet "
                     "definition file, line %d.\n"),
           line, lineNo);
  std::abort();
}

int TabletNumber(const char* line, int lineNo) {
  int number = 0;
  // A malformed number is turned into 0, so that it meets the same error as a number that is too
  // small.
  if (!IntValue(line, kTablet, &number)) number = 0;
  if (number <= 0)
    LineError(
        "@ErrorInTabletDefinitionFile_LINE_NumberMustGreaterZero:Error in tablet definition file, line %d.  "
        "Tablet number must be greater than zero.\n",
        lineNo);
  return number;
}

// ---- writing ----

std::string CommandLine(Keyword k, const char* value) {
  // A null text gives empty parentheses, so STREAM without a command is written as STREAM().
  return std::string(kKeywords[k]) + "(" + (value ? value : "") + ")\n";
}

std::string NumberLine(Keyword k, int value) {
  return std::string(kKeywords[k]) + (value == -1 ? std::string("()") : "(" + std::to_string(value) + ")") + "\n";
}

// The line for a keyword of a kept block, from the definition.
std::string DefinitionLine(const Tablet& t, Keyword k) {
  // TABLET has no case, because TabWriteConfig and NewBlock write that line themselves.
  switch (k) {
    case kName:
      return CommandLine(k, t.name);
    case kInitialize:
      return CommandLine(k, t.initialize);
    case kFormat:
      return CommandLine(k, t.format);
    case kStream:
      return CommandLine(k, t.stream);
    case kPoint:
      return CommandLine(k, t.point);
    case kSwitch:
      return CommandLine(k, t.switchStream);
    case kBaud:
      return NumberLine(k, t.baud);
    case kParity:
      return NumberLine(k, t.parity);
    case kData:
      return NumberLine(k, t.dataBits);
    case kStop:
      return NumberLine(k, t.stopBits);
    default:
      return std::string();
  }
}

// The lines for what the definition has and its block lacked.
std::string MissingLines(const Tablet& t, const Seen& seen) {
  // NAME and FORMAT are left out, since CheckRequired has already made sure that the block has
  // them. In both pairs of arrays the value and its keyword must stand at the same index.
  std::string out;
  const char* texts[] = {t.initialize, t.stream, t.point, t.switchStream};
  const Keyword textKeys[] = {kInitialize, kStream, kPoint, kSwitch};
  for (int i = 0; i < 4; i++)
    if (!seen.has[textKeys[i]] && texts[i]) out += DefinitionLine(t, textKeys[i]);
  const int numbers[] = {t.baud, t.parity, t.dataBits, t.stopBits};
  const Keyword numberKeys[] = {kBaud, kParity, kData, kStop};
  // -1 marks a number that was not configured; it adds no line to the kept block.
  for (int i = 0; i < 4; i++)
    if (!seen.has[numberKeys[i]] && numbers[i] != -1) out += DefinitionLine(t, numberKeys[i]);
  return out;
}

std::string NewBlock(const Tablet& t) {
  std::string out = "\n\n# This tablet definition was generated automatically by ZYQ software.\n";
  // Numbers below 10 are reserved. TabNewTablet hands out 11 and above, so this stops definitions
  // that were numbered in another way.
  if (t.number < 10) {
    IMPError(11, IMP_FATAL,
             NLSLookup("@NewTabletUseReservedTabletNumber_NUM_:A new tablet is using reserved tablet number %d.\n"),
             t.number);
    std::abort();
  }
  out += NumberLine(kTablet, t.number);
  // Name and format are demanded here because TabReadConfig rejects a block that lacks one of
  // them.
  if (!t.name || !*t.name) {
    IMPError(11, IMP_FATAL, "%s",
             NLSLookup("@NewTabletCreatedWithoutName:A new tablet has been created without a name.\n"));
    std::abort();
  }
  out += CommandLine(kName, t.name);
  if (!t.format || !*t.format) {
    IMPError(11, IMP_FATAL, "%s",
             NLSLookup("@NewTabletCreatedWithoutAFormatString:A new tablet has been created without a format "
                       "string.\n"));
    std::abort();
  }
  out += CommandLine(kFormat, t.format);
  out += "# Command Strings\n";
  // Unlike in MissingLines, the four commands are written even when they are not set, which gives
  // the new block a line for each.
  for (Keyword k : {kInitialize, kStream, kPoint, kSwitch}) out += DefinitionLine(t, k);
  out += "# Communications parameters\n";
  for (Keyword k : {kBaud, kParity, kData, kStop}) out += DefinitionLine(t, k);
  return out;
}

// ---- records ----

// The value of a coordinate field: blanks or tabs, an optional sign, then
// digits, one decimal point being left out; false for anything else.
bool FieldValue(const char* field, int length, int* value) {
  // The first decimal point is dropped, not rounded at, so "12.5" gives 125 and the caller gets
  // units of the last digit. In "1.2.3" the second point stays in the text and fails the digit
  // test.
  std::string digits;
  bool point = false;
  for (int i = 0; i < length; i++) {
    if (field[i] == '.' && !point) {
      point = true;
      continue;
    }
    digits += field[i];
  }
  size_t i = 0;
  while (i < digits.size() && (digits[i] == ' ' || digits[i] == '\t')) i++;
  bool negative = false;
  if (i < digits.size() && (digits[i] == '+' || digits[i] == '-')) negative = digits[i++] == '-';
  // A field of blanks, or one with a sign alone, is no value and not a 0.
  if (i == digits.size()) return false;
  long v = 0;
  for (; i < digits.size(); i++) {
    if (!std::isdigit(static_cast<unsigned char>(digits[i]))) return false;
    v = v * 10 + (digits[i] - '0');
    // Tested after each digit, so the sum stops just above the int range and cannot overflow
    // however long the field is.
    if (v > 0x7fffffff) return false;
  }
  *value = static_cast<int>(negative ? -v : v);
  return true;
}

// For a signed field the sign stands in the column before the digits: in "-0123" with start 1 and
// length 4 the digits give 123 and the column before them makes it -123. Any other character in
// that column makes the record invalid.
bool SignedValue(const char* record, int start, int length, bool isSigned, int* value) {
  if (!FieldValue(record + start, length, value)) return false;
  if (!isSigned) return true;
  if (start < 1) return false;
  char sign = record[start - 1];
  if (sign == '-') *value = -*value;
  return sign == '-' || sign == '+';
}

// At these letters of the format the record may hold any character; at the others TabPoint demands
// the same character as in the format.
bool FreeLetter(char c) { return std::strchr("BHMNSXYbhmnsxy", c) != nullptr; }

// The run of the letter starting at its first occurrence: start and length.
void Run(const char* format, char letter, int* start, int* length) {
  // Only the first unbroken run counts: in "XX,XX" the run of X starts at 0 and has length 2. A
  // letter that does not occur gives start -1 and length 0.
  const char* at = std::strchr(format, letter);
  *start = at ? static_cast<int>(at - format) : -1;
  *length = 0;
  while (at && *at == letter) {
    at++;
    ++*length;
  }
}

}  // namespace

// Null and the empty text count as blank too, so the readers skip empty lines.
int IsBlank(const char* text) {
  if (!text) return 1;
  for (; *text; text++)
    if (!IsSpace(*text)) return 0;
  return 1;
}

void TabInitStructure(Tablet* t) {
  if (!t) return;
  // Nothing is freed here, so this is for fresh memory; texts held by a structure already in use
  // would be lost.
  std::memset(t, 0, sizeof *t);
  t->number = -1;
  // -1 means not configured. 0 cannot serve for that, as it is a valid parity.
  t->baud = t->parity = t->dataBits = t->stopBits = -1;
}

// All tests come before the first change, so a rejected format leaves the definition as it was.
int ParseFormatString(Tablet* t, const char* format) {
  if (!t || !format) return 0;
  int xStart, xLength, yStart, yLength;
  // For "SXXXXX,SYYYYY,M" the X field starts at 1 and the Y field at 8, both with length 5 and
  // signed, and the button is at 14.
  Run(format, 'X', &xStart, &xLength);
  Run(format, 'Y', &yStart, &yLength);
  if (xStart < 0 || yStart < 0) return 0;
  int buttonStart = -1, buttonLength = 0, fromZero = 0, hex = 0;
  // M, N and H are tried in this order and the first one present decides: M is a decimal button
  // counted from zero, N one counted from one, H a single hexadecimal digit counted from zero.
  Run(format, 'M', &buttonStart, &buttonLength);
  fromZero = 1;
  if (buttonStart < 0) {
    Run(format, 'N', &buttonStart, &buttonLength);
    fromZero = 0;
  }
  if (buttonStart < 0) {
    Run(format, 'H', &buttonStart, &buttonLength);
    fromZero = 1;
    hex = 1;
    if (buttonLength > 1) return 0;
  }
  // A button field is required and may have at most two characters.
  if (buttonStart < 0 || buttonLength > 2) return 0;
  size_t size = std::strlen(format);
  // Copied before the old format is freed, because the caller may pass the definition's own text.
  char* copy = strdup(format);
  // TabRead fills this up to the length of the format plus the terminator. It starts zeroed, so
  // the first read finds an empty record.
  char* record = static_cast<char*>(std::calloc(size + 1, 1));
  std::free(t->format);
  std::free(t->record);
  t->format = copy;
  t->record = record;
  t->xStart = xStart;
  t->xLength = xLength;
  t->yStart = yStart;
  t->yLength = yLength;
  // The S must stand directly before the field; TabPoint then reads the sign from that column.
  t->xSigned = xStart > 0 && format[xStart - 1] == 'S';
  t->ySigned = yStart > 0 && format[yStart - 1] == 'S';
  t->buttonStart = buttonStart;
  t->buttonLength = buttonLength;
  t->buttonFromZero = fromZero;
  t->buttonHex = hex;
  return 1;
}

Tablet* TabCopy(Tablet* destination, const Tablet* source) {
  if (!destination || !source || destination == source) return destination;
  // The plain copy shares its pointers with the source until each text is replaced by a duplicate.
  // The destination is overwritten without freeing what it held, so it should be fresh memory, as
  // in TabOpenPRM.
  Tablet copy = *source;
  // The port stays with the source alone, otherwise closing one definition would close it under
  // the other.
  copy.port = nullptr;
  for (char** text : {&copy.name, &copy.initialize, &copy.format, &copy.stream, &copy.point, &copy.switchStream})
    if (*text) *text = strdup(*text);
  if (source->record) {
    // The buffer is sized by the format and not by the text it holds now, since a later read fills
    // it up to the format's length.
    size_t size = source->format ? std::strlen(source->format) + 1 : std::strlen(source->record) + 1;
    copy.record = static_cast<char*>(std::calloc(size, 1));
    std::strncpy(copy.record, source->record, size - 1);
  }
  *destination = copy;
  return destination;
}

// Frees the array as well as its texts, so the pointer must be the start of a heap block. A single
// definition from TabOpenPRM can be given back with a count of 1.
void TabFreeTablets(Tablet* tablets, int count) {
  if (!tablets) return;
  for (int i = 0; i < count; i++) {
    if (tablets[i].port) TabClose(&tablets[i]);
    FreeTexts(&tablets[i]);
  }
  std::free(tablets);
}

Tablet* TabReadConfig(int* count) {
  if (count) *count = 0;
  // Kept outside the trapped part, so that after an error the definitions read so far can still be
  // freed. A file without any block also gives null, with the count 0.
  Tablet* tablets = nullptr;
  int n = 0;
  bool ok = IMPTrap([&] {
    DebugOver(2, "\nTabReadConfig called.\n");
    std::vector<std::string> lines = ReadDefinitionLines();
    Seen seen;
    int lineNo = 0;
    for (const std::string& text : lines) {
      const char* line = text.c_str();
      // Comments and blank lines are counted too, so that the messages name the line as an editor
      // shows it.
      lineNo++;
      if (line[0] == '#' || IsBlank(line)) continue;
      Keyword k = KeywordOf(line);
      if (k == kNone) Unrecognised(line, lineNo);
      if (k == kTablet) {
        // A new TABLET line ends the block before it, which is checked before the new one starts.
        seen.CheckRequired(lineNo);
        seen.Start();
        seen.has[kTablet] = true;
        Tablet* t = Grow(&tablets, &n);
        int number = TabletNumber(line, lineNo);
        // The new element, still numbered -1, is left out of the comparison; its number is stored
        // once it has proved unique.
        for (int i = 0; i + 1 < n; i++)
          if (tablets[i].number == number) {
            IMPError(11, IMP_ERROR,
                     NLSLookup("@ErrorInTabletDefinitionFile_LINE_TableNumber_NUM_NotUnique:Error in tablet "
                               "definition file, line %d.\nTablet number %d is not unique.\n"),
                     lineNo, number);
          }
        t->number = number;
        continue;
      }
      seen.Mark(k, lineNo);
      // The element is looked up anew for each line, as Grow may have moved the array. Mark has
      // made sure that there is one.
      ReadKeyword(&tablets[n - 1], k, line, lineNo);
    }
    // The last block has no TABLET line behind it and is checked here.
    seen.CheckRequired(lineNo);
  });
  if (!ok) {
    TabFreeTablets(tablets, n);
    return nullptr;
  }
  if (count) *count = n;
  return tablets;
}

int TabUpdateTablet(Tablet* t, const char* name, const char* initialize, const char* format, const char* stream,
                    const char* point, const char* switchStream, int baud, int parity, int dataBits, int stopBits) {
  if (!t) return 0;
  return IMPTrap([&] {
    // An unusual rate is only warned about, while the other values are errors. These tests come
    // before any field is changed.
    if (!PLTSerialBaudSupported(baud))
      IMPError(11, IMP_WARNING, NLSLookup("@BaudRate_NUM_Irregular:Baud rate %d is irregular.\n"), baud);
    if (parity < 0 || parity > 2)
      IMPError(11, IMP_ERROR,
               NLSLookup("@CannotUpdateTabletDefParity_NUM_Invalid:Cannot update tablet definition.  Parity %d is "
                         "invalid.\n"),
               parity);
    if (dataBits < 7 || dataBits > 8)
      IMPError(11, IMP_ERROR,
               NLSLookup("@CannotUpdateTabletDefNumberDataBits_NUM_Ivalid:Cannot update tablet definition.  Number "
                         "of data bits %d is invalid.\n"),
               dataBits);
    if (stopBits < 1 || stopBits > 2)
      IMPError(11, IMP_ERROR,
               NLSLookup("@CannotUpdateTabletDefNumberStopBits_NUM_Invalid:Cannot update tablet definition.  Number "
                         "of stop bits %d is invalid.\n"),
               stopBits);
    if (!name || !format)
      IMPError(11, IMP_ERROR, "%s",
               NLSLookup("@CannotUpdateTabletDefWithoutNameFormat:Cannot update tablet definition without a name and "
                         "format string.\n"));
    // The texts may be the definition's own: copy before freeing.
    char* copies[] = {IMPCopyText(name), IMPCopyText(initialize), IMPCopyText(stream), IMPCopyText(point),
                      IMPCopyText(switchStream)};
    std::string formatText = format;
    char** slots[] = {&t->name, &t->initialize, &t->stream, &t->point, &t->switchStream};
    for (int i = 0; i < 5; i++) {
      // The copies were made first, so this works even when the new text is the very one being
      // freed.
      std::free(*slots[i]);
      *slots[i] = copies[i];
    }
    t->baud = baud;
    t->parity = parity;
    t->dataBits = dataBits;
    t->stopBits = stopBits;
    // A port left open would be lost with the old settings.
    if (t->port) TabClose(t);
    if (!ParseFormatString(t, formatText.c_str()))
      IMPError(11, IMP_ERROR,
               NLSLookup("@CannotUpdateTabletDefFormatString_EXP_NotParsed:Could not update tablet definition.  "
                         "Format string %s could not be parsed.\n"),
               formatText.c_str());
  });
}

Tablet* TabNewTablet(Tablet** tablets, int* count, const char* name, const char* initialize, const char* format,
                     const char* stream, const char* point, const char* switchStream, int baud, int parity,
                     int dataBits, int stopBits) {
  if (!tablets || !count) return nullptr;
  // Starting from 10 keeps new numbers out of the reserved range: an empty array gives 11, and the
  // numbers 1, 3 and 27 give 28.
  int largest = 10;
  for (int i = 0; i < *count; i++)
    if ((*tablets)[i].number > largest) largest = (*tablets)[i].number;
  // This may move the array and updates the caller's pointer; the result points into the array and
  // is valid until it grows again.
  Tablet* t = Grow(tablets, count);
  t->number = largest + 1;
  TabUpdateTablet(t, name, initialize, format, stream, point, switchStream, baud, parity, dataBits, stopBits);
  return t;
}

int TabWriteConfig(Tablet* tablets, int count) {
  // The file is read again and serves as the pattern: its comments and the order of its lines
  // survive, while the values come from the array. The new text is collected in memory, so an
  // error along the way leaves the file as it was.
  return IMPTrap([&] {
    std::vector<std::string> lines = ReadDefinitionLines();
    std::string out;
    std::vector<bool> written(count > 0 ? count : 0, false);
    Seen seen;
    const Tablet* kept = nullptr;  // the definition of the block being kept
    bool dropping = false;
    int lineNo = 0;
    // Ends the block being kept: it must have name and format, and what the definition has beyond
    // the block's lines is added. It does nothing before the first block or after a dropped one.
    auto closeBlock = [&] {
      if (!kept) return;
      seen.CheckRequired(lineNo);
      std::string missing = MissingLines(*kept, seen);
      if (!missing.empty()) out += missing + "\n";
      kept = nullptr;
    };
    for (const std::string& text : lines) {
      const char* line = text.c_str();
      lineNo++;
      if (line[0] == '#' || IsBlank(line)) {
        // Comments inside a dropped block go with it, and so do those that stand between it and
        // the next TABLET line.
        if (!dropping) out += text + "\n";
        continue;
      }
      Keyword k = KeywordOf(line);
      if (k == kTablet) {
        closeBlock();
        int number = TabletNumber(line, lineNo);
        seen.Start();
        seen.has[kTablet] = true;
        // The block is taken as deleted until its number turns up in the array.
        dropping = true;
        for (int i = 0; i < count; i++)
          if (tablets[i].number == number) {
            kept = &tablets[i];
            written[i] = true;
            dropping = false;
            break;
          }
        // A dropped block goes whole, its TABLET line included: a lone
        // TABLET line would make the next reading fail.
        if (kept) out += NumberLine(kTablet, number);
        continue;
      }
      // This comes before the keyword test, so an unknown line in a dropped block is no error.
      if (dropping) continue;
      if (k == kNone) LineError("@ErrorInTabletDefinitionFile_NUM_:Error in tablet definition file, line %d\n", lineNo);
      seen.Mark(k, lineNo);
      // The value in the file is replaced by the one in the array. kept cannot be null here: Mark
      // has refused lines before the first TABLET, and dropped blocks were left above.
      out += DefinitionLine(*kept, k);
    }
    closeBlock();
    // Definitions whose number did not occur in the file are new and go to the end, in array
    // order.
    for (int i = 0; i < count; i++)
      if (!written[i]) out += NewBlock(tablets[i]);
    WriteDefinitionLines(out);
  });
}

void PrintTablets(const Tablet* tablets, int count) {
  for (int i = 0; tablets && i < count; i++) {
    const Tablet& t = tablets[i];
    // The label serves as the format of the trace, so it must hold one %s here and one %d in the
    // lambda for numbers.
    auto configured = [](const char* label, const char* text, const char* missing) {
      if (text)
        DebugOver(2, label, text);
      else
        DebugOver(2, "%s", missing);
    };
    auto number = [](const char* label, int value, const char* missing) {
      if (value != -1)
        DebugOver(2, label, value);
      else
        DebugOver(2, "%s", missing);
    };
    DebugOver(2, "Tablet number:  %d\n", t.number);
    DebugOver(2, "Tablet name:  %s\n", t.name ? t.name : "");
    configured("Initialization string: %s\n", t.initialize, "Initialization string not configured\n");
    DebugOver(2, "Format string parsing:\n");
    DebugOver(2, "X start position: %d, X characters: %d\n", t.xStart, t.xLength);
    DebugOver(2, "Y start position: %d, Y characters: %d\n", t.yStart, t.yLength);
    DebugOver(2, "%s", t.xSigned ? "X is signed, " : "X is unsigned, ");
    DebugOver(2, "%s", t.ySigned ? "Y is signed.\n" : "Y is unsigned.\n");
    DebugOver(2, "Button start position: %d, button characters: %d\n", t.buttonStart, t.buttonLength);
    DebugOver(2, "%s", t.buttonFromZero ? "Button starts at zero\n" : "Button starts at one\n");
    configured("Stream command: %s\n", t.stream, "Stream command not configured\n");
    configured("Point command: %s\n", t.point, "Point command not configured\n");
    configured("Switch-stream command: %s\n", t.switchStream, "Switch-stream command not configured\n");
    number("Baud rate:  %d\n", t.baud, "Baud rate not configured.\n");
    number("Parity:  %d\n", t.parity, "Parity not configured.\n");
    number("Data bits:  %d\n", t.dataBits, "Data bits not configured.\n");
    number("Stop bits:  %d\n", t.stopBits, "Stop bits not configured.\n");
  }
}

Tablet* TabOpen(const char* device, Tablet* t) {
  if (!t) return nullptr;
  // A port that is already open is kept, and the device and settings are then not looked at. To
  // apply new settings, close it first.
  if (!t->port) t->port = SIOOpen(device, "rw", t->baud, t->parity, t->dataBits, t->stopBits);
  return t->port ? t : nullptr;
}

int TabClose(Tablet* t) {
  if (!t || !t->port) return 0;
  int closed = SIOClose(t->port);
  // Cleared so that a second TabClose returns 0 instead of closing the port twice.
  t->port = nullptr;
  return closed;
}

Tablet* TabOpenPRM(const char* parameter) {
  return IMPTrapValue<Tablet*>(nullptr, [&]() -> Tablet* {
    if (!parameter || IMPOpen(1) != 0) return nullptr;
    char alias[65] = {}, device[65] = {};
    // Two steps lead to the device: the parameter names an alias, and the alias names the device.
    // At least three characters are needed for the change of the fourth below.
    if (IMPGetChar(parameter, alias, 64) != 0 || std::strlen(alias) < 3) return nullptr;
    if (IMPGetChar(alias, device, 64) != 0) return nullptr;
    // The numbers stand under the alias with its fourth character replaced: "ABC:" becomes "ABC#".
    // For an alias of three characters the sign is appended, as the array was zeroed.
    alias[3] = '#';
    int values[5] = {};
    // The five are tablet number, baud rate, parity, data bits and stop bits; with fewer the call
    // gives up.
    if (IMPGetNumeric(alias, "I", values, 5) != 5) return nullptr;
    DebugOver(2, "Data read from PRM file:\n");
    DebugOver(2, "Tablet #: %d, Device: %s, Baud: %d, Parity: %d, Data Bits: %d, Stop Bits: %d\n", values[0], device,
              values[1], values[2], values[3], values[4]);
    int count = 0;
    Tablet* tablets = TabReadConfig(&count);
    Tablet* chosen = nullptr;
    for (int i = 0; i < count; i++)
      if (tablets[i].number == values[0]) {
        // The match is copied into a block of its own, because the whole array is freed right
        // after the search.
        chosen = static_cast<Tablet*>(std::malloc(sizeof(Tablet)));
        TabCopy(chosen, &tablets[i]);
        break;
      }
    TabFreeTablets(tablets, count);
    if (!chosen) {
      DebugOver(2, "<TabOpenPRM(%d) ... tablet id not recognised!>\n", values[0]);
      return nullptr;
    }
    // 0 keeps what the definition file says. As parity 0 is itself a valid setting, 3 is used to
    // ask for it.
    if (values[1] != 0) chosen->baud = values[1];
    if (values[2] == 1 || values[2] == 2) chosen->parity = values[2];
    if (values[2] == 3) chosen->parity = 0;
    if (values[3] != 0) chosen->dataBits = values[3];
    if (values[4] != 0) chosen->stopBits = values[4];
    if (TabOpen(device, chosen)) return chosen;
    // Without an open port the copy is of no use to the caller and is freed here; otherwise it
    // belongs to the caller.
    FreeTexts(chosen);
    std::free(chosen);
    return nullptr;
  });
}

int TabWriteCommand(Tablet* t, const char* command) {
  DebugOver(2, "\nTabWriteCommand() called.\n");
  DebugOver(2, "Write command string: %s\n\n", command ? command : "");
  if (!command) return 0;
  struct Escape {
    const char* upper;
    const char* lower;
    int byte;  // -1 for the two that take a value
  };
  // An escape must be all upper or all lower case; "\Cr" is sent as three plain characters. The
  // numbers are the ASCII codes sent, and no name begins another, so the order is free.
  static const Escape kEscapes[] = {{"\\PAUSE", "\\pause", -1}, {"\\ASCII", "\\ascii", -1}, {"\\SPACE", "\\space", 32},
                                    {"\\SLASH", "\\slash", 92}, {"\\CR", "\\cr", 13},       {"\\LF", "\\lf", 10},
                                    {"\\ESC", "\\esc", 27}};
  int result = 1;
  auto send = [&](int byte) {
    DebugOver(2, "Transmit ASCII %d\n", byte);
    // A failed byte makes the result 0, but the rest of the command is still sent.
    if (!SIOPutChar(t ? t->port : nullptr, static_cast<char>(byte & 0xff))) result = 0;
  };
  const char* p = command;
  while (*p) {
    const Escape* escape = nullptr;
    for (const Escape& e : kEscapes) {
      size_t n = std::strlen(e.upper);
      if (std::strncmp(p, e.upper, n) == 0 || std::strncmp(p, e.lower, n) == 0) {
        escape = &e;
        p += n;
        break;
      }
    }
    if (!escape) {
      // Blanks and line ends only lay the command out.
      if (!IsSpace(*p)) send(static_cast<unsigned char>(*p));
      p++;
      continue;
    }
    if (escape->byte >= 0) {
      send(escape->byte);
      continue;
    }
    // The value in parentheses after \PAUSE or \ASCII.
    std::string value;
    // Without a closing ")" the value reaches to the end of the command, and nothing is left to
    // send after it. Without "(" the value stays empty.
    if (*p == '(') {
      const char* close = std::strchr(p, ')');
      value.assign(p + 1, close ? close : p + std::strlen(p));
      p = close ? close + 1 : p + std::strlen(p);
    }
    // The letter behind the backslash tells \PAUSE from \ASCII, the two entries that take a value.
    if (escape->upper[1] == 'P') {
      DebugOver(2, "\\PAUSE detected.\n");
      double seconds = std::strtod(value.c_str(), nullptr);
      // \PAUSE(0.5) waits 500000 microseconds. The limit of 2000 seconds keeps the product below
      // the largest int, 2147483647; a value outside the range gives no pause.
      int micro = seconds > 0 && seconds < 2000.0 ? static_cast<int>(seconds * 1e6) : 0;
      DebugOver(2, "Pause time calculated: %d\n", micro);
      if (micro > 0) USleep(micro);
      continue;
    }
    char* end = nullptr;
    long n = std::strtol(value.c_str(), &end, 10);
    // A missing or malformed code ends the command with 0; the bytes before it have already been
    // sent.
    if (value.empty() || (end && *end) || n < 0 || n > 256) return 0;
    send(static_cast<int>(n));
  }
  return result;
}

TabletPoint* TabPoint(TabletPoint* point, Tablet* t) {
  if (!point) return point;
  // Zeroing first means that each early return below hands back a point with valid at 0.
  std::memset(point, 0, sizeof *point);
  if (!t || !t->record || !t->format) return point;
  const char* record = t->record;
  const char* format = t->format;
  point->recordLength = static_cast<int32_t>(std::strlen(record));
  // Fields are taken by their position in the format, so a record of another length cannot be
  // read. With "XXXXX,YYYYY,M" the record "01234,00567,2" gives x 1234, y 567 and button 3.
  if (std::strlen(record) != std::strlen(format)) return point;
  int x = 0, y = 0;
  if (!SignedValue(record, t->xStart, t->xLength, t->xSigned, &x)) return point;
  if (!SignedValue(record, t->yStart, t->yLength, t->ySigned, &y)) return point;
  int button = -1;
  if (t->buttonHex) {
    char c = record[t->buttonStart];
    // The digit A gives 10, and 11 after the step for counting from zero. A character that is no
    // digit leaves -1.
    if (std::isxdigit(static_cast<unsigned char>(c)))
      button = static_cast<int>(std::strtol(std::string(1, c).c_str(), nullptr, 16));
  } else {
    std::string field(record + t->buttonStart, t->buttonLength);
    char* end = nullptr;
    long v = std::strtol(field.c_str(), &end, 10);
    // The last character must be a digit, so " 3" gives 3, while a blank field leaves -1.
    if (!field.empty() && end && !*end && std::isdigit(static_cast<unsigned char>(field.back())))
      button = static_cast<int>(v);
  }
  // Buttons are reported from 1 on, and 0 means none: a field counted from zero moves up by one,
  // which also turns the -1 of a blank field into 0.
  if (t->buttonFromZero) button++;
  if (button < 0) button = 0;
  // The separators must stand where the format has them, which catches a record that began in the
  // middle of another one.
  for (size_t i = 0; format[i]; i++)
    if (!FreeLetter(format[i]) && format[i] != record[i]) return point;
  point->valid = 1;
  point->x = x;
  point->y = y;
  point->button = button;
  return point;
}

TabletPoint* TabRead(TabletPoint* point, Tablet* t, int wait) {
  if (!t || !t->record) {
    IMPError(11, IMP_FATAL, "%s",
             NLSLookup("@CharacterBufferShouldBeAllocatedByTaReadRoutine:The character buffer should be allocated by "
                       "the time the TabRead() routine is called.\n"));
    std::abort();
  }
  if (!t->port) {
    IMPError(11, IMP_FATAL, "%s",
             NLSLookup("@ConnotReadTabletUnitlHasBeenOpened:Cannot read tablet until it has been opened."));
    std::abort();
  }
  // The record lives in the definition between calls, so a reader that does not wait can collect
  // it over several calls.
  size_t size = std::strlen(t->format);
  int taken = 0;
  for (;;) {
    size_t length = std::strlen(t->record);
    int startLength = static_cast<int>(length);
    // A record that ended with a line end or reached its full length was dealt with in the
    // previous pass and is cleared; a shorter one is continued.
    if (length > 0 && (t->record[length - 1] == '\r' || t->record[length - 1] == '\n' || length >= size)) {
      t->record[0] = '\0';
      length = 0;
    }
    while (length < size) {
      char c;
      if (SIOGetChar(t->port, &c)) {
        taken++;
        t->record[length++] = c;
        t->record[length] = '\0';
        // A line end closes the record early, which brings the reading back into step. The one
        // behind a full record is read as a short record of its own and turned down by TabPoint.
        if (c == '\r' || c == '\n') break;
      } else if (!wait) {
        break;
      } else {
        // Waits a millisecond when the port has nothing, so that the loop does not keep the
        // processor busy.
        USleep(1000);
      }
    }
    TabPoint(point, t);
    // Counts the bytes read in this call over all its passes, including those of records that did
    // not parse.
    point->taken = taken;
    point->recordLength = startLength;
    // A waiting call goes round until a record is valid; one that does not wait returns after a
    // single pass, often with an incomplete record.
    if (point->valid || !wait) return point;
  }
}

int TabFlush(Tablet* t) {
  if (!t || !t->port) {
    IMPError(11, IMP_FATAL, "%s",
             NLSLookup("@ConnotReadTabletUnitlHasBeenOpened:Cannot read tablet until it has been opened."));
    std::abort();
  }
  char c;
  // Reads and discards until the port has nothing more to give.
  while (SIOGetChar(t->port, &c)) {
  }
  return 0;
}

// Turns raw bytes into a command that TabWriteCommand sends as the same bytes. The text ends at
// its first zero byte, and null gives an empty command.
char* TabString2Command(const char* bytes) {
  std::string out;
  bool plain = false;  // the last thing written was a plain character
  // The blanks and newlines around the escapes are layout that TabWriteCommand skips; real ones
  // are written as escapes. The bytes A, CR, B become "A \CR", a line end and "B".
  auto escape = [&](const std::string& text) {
    if (plain) out += ' ';
    out += text;
    plain = false;
  };
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes ? bytes : ""); *p; p++) {
    unsigned char c = *p;
    if (c == '\n')
      escape("\\LF\n");
    else if (c == '\r')
      escape("\\CR\n");
    else if (c == 27)
      escape("\\ESC ");
    else if (c == ' ')
      escape("\\SPACE ");
    else if (c == '\\')
      escape("\\SLASH ");
    else if (c < 32 || c >= 127) {
      char text[16];
      // Padded to three digits: byte 7 becomes \ASCII(007), which is read back as decimal.
      std::snprintf(text, sizeof text, "\\ASCII(%03i) ", c);
      escape(text);
    } else {
      out += static_cast<char>(c);
      plain = true;
    }
  }
  return strdup(out.c_str());
}
