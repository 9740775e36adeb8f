// The statements through which a procedure talks to its user and to its
// log: PRINT, PRINTF, INPUT, ASK, SHOW, SEE, LOG and EVAL, and the screen
// intrinsics that share PRINT's cursor code.
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/prmfile.h"
#include "base/low/startup.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornlexer.h"
#include "slvorn/vornmodel.h"
#include "slvorn/vornparse.h"
#include "slvorn/vornsession.h"
#include "slvorn/vornstatements.h"
#include "slvorn/vornsymbols.h"

namespace {

constexpr char kEscape = 27;
// INPUT and ASK size their line buffers with this and pass the same figure to VORNReadLine, so the
// array and the limit cannot drift apart.
constexpr int kLineRoom = 257;
// These are compared with the codes of identifier nodes. IsAttribute tests the range from kBold
// (32000) to kClearScreen (32006), so a new attribute belongs inside that range, and kNoNewline
// must stay outside it because it sends no sequence.
enum { kBold = 32000, kBlink, kReverse, kUnder, kAllOff, kClearLine, kClearScreen, kNoNewline };

// Type 8 takes its own cursor and attribute sequences, 2 and 5 can draw frames with line
// characters, and every other value gets the plain ANSI forms.
int gTerminal = 0;
// The least width of a printed integer. PRINT resets it to 8 at its start and RFIELD changes it
// for the items that follow, so VORNValueLines called from elsewhere uses whatever width was last
// set.
int gIntegerWidth = 8;
// The number of EVAL statements now running inside one another; it makes their buffer names
// differ.
int gEvalLevel = 0;
// The last line the user gave INPUT or ASK.
std::string gLastInput;

// An id without a name becomes an empty string, so the result can always be given to a %s.
const char* NameOf(int id) {
  const char* name = SymbolIdName(id);
  return name ? name : "";
}

bool LineDrawing() { return gTerminal == 2 || gTerminal == 5; }

bool IsClause(const VORNNode* node) { return node && node->kind == VORN_KEYWORD && node->code == VK_ONERROR; }

// The elements of a list node: the children of a ',' node, else the node.
std::vector<VORNNode*> Elements(VORNNode* list) {
  // A missing list gives an empty vector and a lone item a vector of one, so callers need no
  // special case. The vector borrows the nodes; the tree keeps them.
  std::vector<VORNNode*> out;
  if (list && list->kind == VORN_KEYWORD && list->code == ',') {
    for (VORNNode* at = list->child; at; at = at->next) out.push_back(at);
  } else if (list) {
    out.push_back(list);
  }
  return out;
}

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats twice, first with no buffer to learn the length and then into a string of that size. An
// empty or failed result gives an empty string.
std::string Printf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  va_list again;
  // The first vsnprintf uses up ap, so the second pass needs its own copy of the arguments.
  va_copy(again, ap);
  const int length = std::vsnprintf(nullptr, 0, format, ap);
  va_end(ap);
  std::string out;
  if (length > 0) {
    // The extra byte is for the terminating null that vsnprintf writes; the resize after the call
    // takes it off again.
    out.resize(static_cast<size_t>(length) + 1);
    std::vsnprintf(&out[0], out.size(), format, again);
    out.resize(static_cast<size_t>(length));
  }
  va_end(again);
  return out;
}

// The text goes in as an argument and not as the format, so a % in a user's string is printed as
// it stands.
void Write(const std::string& text) { DKPrintf("%s", text.c_str()); }

// Returns null for a code that is no attribute, and an empty string for an attribute the terminal
// has no sequence for, such as blink on type 8. The result lives in a static buffer that the next
// call overwrites, so it must be written or copied at once.
const char* AttributeText(int code) {
  static char text[8];
  const char* ansi = nullptr;
  const char* hp = nullptr;
  switch (code) {
    case kBold:
      ansi = "[1m", hp = "&dA";
      break;
    case kBlink:
      ansi = "[5m";
      break;
    case kReverse:
      ansi = "[7m", hp = "&dA";
      break;
    case kUnder:
      ansi = "[4m";
      break;
    case kAllOff:
      ansi = "[0m", hp = "&d@";
      break;
    case kClearLine:
      ansi = "[K", hp = "K";
      break;
    case kClearScreen:
      ansi = "[J", hp = "J";
      break;
    default:
      return nullptr;
  }
  const char* sequence = gTerminal == 8 ? hp : ansi;
  if (!sequence) return "";
  std::snprintf(text, sizeof text, "%c%s", kEscape, sequence);
  return text;
}

bool IsAttribute(const VORNNode* node) {
  return node && node->kind == VORN_IDENTIFIER && node->code >= kBold && node->code <= kClearScreen && !node->child;
}
bool IsRField(const VORNNode* node) { return node && node->kind == VORN_KEYWORD && node->code == VK_RFIELD; }

// A number's value; false when it is not one (nothing reported).
bool EvalNumber(VORNNode* expression, double* number) {
  // Only a VORN_NUMBER result counts, so a string or a vector fails even when it evaluated well.
  // The number is left untouched on failure, and the value node is released either way.
  VORNNode* value = EvalExpressionProtected(expression);
  const bool ok = value && value->kind == VORN_NUMBER && !VORNGetErrorState();
  if (ok) *number = value->value.number;
  FreeValueNode(value);
  return ok;
}

// An @(column, row, ...) item: false after an error.
bool CursorItem(VORNNode* item) {
  // The item has two shapes. It starts either with a column and a row, or directly with an RFIELD
  // or an attribute, in which case the cursor stays where it is. Whatever follows the position
  // must be an RFIELD or an attribute.
  std::vector<VORNNode*> elements = Elements(item->child);
  size_t next = 0;
  if (elements.empty() || (!IsRField(elements[0]) && !IsAttribute(elements[0]))) {
    double column = 0, row = 0;
    if (elements.size() < 2 || !EvalNumber(elements[0], &column) || !EvalNumber(elements[1], &row)) {
      // An evaluation that failed has already set the error state, so the general message is only
      // for expressions that worked but gave no number, or for a missing row.
      if (!VORNGetErrorState()) ScriptError(607, "Improper @(row,col,...) expression.");
      return false;
    }
    // The statement names the column first while VORNCursorPosition takes the row first: @(10,5)
    // becomes row 5, column 10.
    Write(VORNCursorPosition(static_cast<int>(row), static_cast<int>(column)));
    next = 2;
  }
  for (; next < elements.size(); ++next) {
    VORNNode* element = elements[next];
    if (IsRField(element)) {
      double width = 0;
      if (!EvalNumber(element->child, &width)) {
        if (!VORNGetErrorState()) ScriptError(600, "Improper RFIELD expression type");
        return false;
      }
      // Nothing is written here; the width takes effect on the integers printed later in the same
      // statement.
      gIntegerWidth = static_cast<int>(width);
    } else if (IsAttribute(element)) {
      Write(AttributeText(element->code));
    } else if (element->kind == VORN_IDENTIFIER && element->code == kNoNewline) {
      // This identifier is valid as an item of PRINT itself, but not inside the parentheses of a
      // cursor item.
      ScriptError(608, "Unexpected cursor control identifier.");
      return false;
    } else {
      ScriptError(607, "Improper @(row,col,...) expression.");
      return false;
    }
  }
  return true;
}

std::string PointerHeader(const VORNNode* value) {
  // The top eight bits of the code hold the pointer level and the masked bits the type. The shift
  // is done unsigned so that a level with its high bit set does not come out negative; a top byte
  // of 2 prints as PTRx2.
  const int level = static_cast<int>(static_cast<uint32_t>(value->code) >> 24);
  const char* type = NameOf(value->code & VORN_TYPE_MASK);
  if (level > 0)
    return Printf("{array of %d %s PTRx%d(s) at %p}", static_cast<int>(value->value.pointer.count), type, level,
                  value->value.pointer.address);
  return Printf("{array of %d %s(s) at %p}", static_cast<int>(value->value.pointer.count), type,
                value->value.pointer.address);
}

// The printed lines of a value; false after an error.
bool LinesOf(VORNNode* value, std::vector<std::string>* lines) {
  // This comes before the switch so that a buffer which can be read as text is printed as a
  // string. One that cannot keeps its kind and gets only the pointer header below.
  CoerceBufferToString(value);
  switch (value->kind) {
    case VORN_INTEGER:
      // An integer node carries its value in code, not in the value union. At width 8 the number
      // 42 is printed after six spaces, and a negative width aligns to the left, as printf defines
      // it.
      lines->push_back(Printf("%*d", gIntegerWidth, value->code));
      return true;
    case VORN_NUMBER:
      lines->push_back(Printf("%.10g", value->value.number));
      return true;
    case VORN_STRING:
      lines->push_back(value->value.text ? value->value.text : "");
      return true;
    case VORN_VECTOR: {
      std::string line;
      // The count is in code. The first element brings the opening parenthesis and the others a
      // comma, so 1, 2, 3 gives (1,2,3), while an empty vector gives an empty line without
      // parentheses.
      for (int i = 0; i < value->code; ++i) line += Printf(i ? ",%g" : "(%g", value->value.vector[i]);
      if (value->code > 0) line += ")";
      lines->push_back(line);
      return true;
    }
    case VORN_STRINGLIST:
    case VORN_STRINGLIST_REF:
      // A missing or empty list adds no line at all, which is still a success.
      if (value->value.list)
        for (int i = 0; i < value->value.list->count; ++i) lines->push_back(value->value.list->texts[i]);
      return true;
    case VORN_POINTER:
    case VORN_BUFFER:
      // The fields of structures and classes come with typed storage.
      lines->push_back(PointerHeader(value));
      return true;
    case VORN_CHANNEL_REF:
    case VORN_CHANNEL_BUFFER:
      ScriptError(608,
                  "Printing modelling values not supported.\nPrinting from within models is generally inappropriate.");
      return false;
    default:
      ScriptError(608, "Unrecognised expression type in PRINT.");
      return false;
  }
}

// Items are written one after another with nothing between them, and each is evaluated only when
// its turn comes. After an error the rest is dropped, but what was already written stays on the
// screen.
void VORNPrint(VORNNode* statement) {
  gIntegerWidth = 8;
  bool newline = true;
  for (VORNNode* item : Elements(statement->child)) {
    if (VORNGetErrorState()) break;
    if (item->kind == VORN_KEYWORD && item->code == '@') {
      if (!CursorItem(item)) break;
      continue;
    }
    // The identifier works from any place in the list, since it only sets the flag that is read
    // after the last item.
    if (item->kind == VORN_IDENTIFIER && item->code == kNoNewline && !item->child) {
      newline = false;
      continue;
    }
    VORNNode* lines = VORNValueLines(item);
    if (!lines) break;
    const VORNStringList* list = lines->value.list;
    for (int i = 0; list && i < list->count; ++i) {
      Write(list->texts[i]);
      // Line breaks go only between the lines of one value, so the next item continues on the last
      // line of this one.
      if (i + 1 < list->count) Write("\n");
    }
    FreeValueNode(lines);
  }
  if (newline && !VORNGetErrorState()) Write("\n");
}

// The conversion directive that starts at format[at] (just after its %): its
// conversion character and end, or 0 for one that is not understood. The
// l size is dropped from the rebuilt directive, since every integer
// is handed over as a 32-bit one.
char ParseDirective(const std::string& format, size_t at, size_t* end, std::string* rebuilt) {
  // Accepts one minus sign, digits for the width, a point with more digits, and one l. For example
  // %-8.3lf is rebuilt as %-8.3f. Other flags are refused, as is a second l, and end is set only
  // on success.
  size_t p = at;
  *rebuilt = "%";
  if (p < format.size() && format[p] == '-') *rebuilt += format[p++];
  while (p < format.size() && std::isdigit(static_cast<unsigned char>(format[p]))) *rebuilt += format[p++];
  if (p < format.size() && format[p] == '.') {
    *rebuilt += format[p++];
    while (p < format.size() && std::isdigit(static_cast<unsigned char>(format[p]))) *rebuilt += format[p++];
  }
  if (p < format.size() && format[p] == 'l') ++p;
  // The list leaves out * and n on purpose of the single argument: a * would make the C formatter
  // read another argument, and n would make it write through a pointer.
  if (p >= format.size() || !std::strchr("efgEGcdiouxXps", format[p])) return 0;
  *rebuilt += format[p];
  *end = p + 1;
  return format[p];
}

// The next % that is not a %% from position at, or npos.
size_t NextDirective(const std::string& format, size_t at) {
  // Stepping by two passes over both characters of a %% pair: in "50%% of %d" the pair at 2 is
  // skipped and 8 is returned. A lone % at the very end counts as a directive, so that
  // ParseDirective can refuse it.
  for (size_t p = format.find('%', at); p != std::string::npos; p = format.find('%', p + 2))
    if (p + 1 >= format.size() || format[p + 1] != '%') return p;
  return std::string::npos;
}

// Only \n and \t are translated; any other backslash is kept with the character after it. Reading
// c[1] at the last character finds the terminating null, which matches neither.
std::string Unescaped(const char* text) {
  std::string out;
  for (const char* c = text; *c; ++c) {
    if (*c == '\\' && c[1] == 'n') {
      out += '\n';
      ++c;
    } else if (*c == '\\' && c[1] == 't') {
      out += '\t';
      ++c;
    } else {
      out += *c;
    }
  }
  return out;
}

// Formats the values after the format one at a time: the C formatter only
// ever sees one checked directive with the literal text before it.
bool FormatValues(const char* formatText, int count, VORNNode** values, std::string* out) {
  // Each round takes the text from pending up to and including the next directive. With "x=%d
  // y=%s\n" the pieces are "x=%d" and " y=%s", and the newline is left for the tail. Directives
  // and values must match in number exactly. On failure out may hold the earlier pieces, which
  // callers must not use.
  const std::string format = Unescaped(formatText);
  size_t pending = 0;
  for (int i = 0; i < count; ++i) {
    const size_t percent = NextDirective(format, pending);
    if (percent == std::string::npos) {
      ScriptError(607, "Not enough arguments to PRINTF for format");
      return false;
    }
    size_t end = 0;
    std::string directive;
    const char conversion = ParseDirective(format, percent + 1, &end, &directive);
    if (!conversion) {
      ScriptError(607, "Unrecognised format specifier in PRINTF");
      return false;
    }
    VORNNode* value = values[i];
    // The literal part may still hold %% pairs; snprintf turns them into single signs along with
    // the directive.
    const std::string piece = format.substr(pending, percent - pending) + directive;
    std::string formatted;
    // It stays at -1 when no branch below fits the conversion to the value's kind, which is how a
    // mismatch such as %d with a string reaches the error.
    int length = -1;
    // A generic lambda, so that each branch hands snprintf an argument of exactly the type its
    // conversion reads. It measures first and then writes, with room for the terminating null.
    auto render = [&](auto argument) {
      length = std::snprintf(nullptr, 0, piece.c_str(), argument);
      if (length < 0) return;
      formatted.resize(static_cast<size_t>(length) + 1);
      std::snprintf(&formatted[0], formatted.size(), piece.c_str(), argument);
    };
    // Integer conversions cut the number toward zero, so %d prints 2 for 2.9. The numeric
    // conversions take VORN_NUMBER values only, and %s takes whatever can be made a string.
    if (std::strchr("efgEG", conversion) && value->kind == VORN_NUMBER)
      render(value->value.number);
    else if (conversion == 'p' && value->kind == VORN_NUMBER)
      render(reinterpret_cast<void*>(static_cast<intptr_t>(static_cast<int32_t>(value->value.number))));
    else if (std::strchr("cdiouxX", conversion) && value->kind == VORN_NUMBER)
      render(static_cast<int32_t>(value->value.number));
    else if (conversion == 's' && CoerceBufferToString(value))
      render(static_cast<const char*>(value->value.text));
    if (length < 0) {
      ScriptError(600, "Unable to satisfy format specifier in PRINTF");
      return false;
    }
    formatted.resize(static_cast<size_t>(length));
    *out += formatted;
    pending = end;
  }
  // All values are used up here, so a directive that is still left has nothing to print.
  if (NextDirective(format, pending) != std::string::npos) {
    ScriptError(607, "More format specifiers than arguments in PRINTF");
    return false;
  }
  // The tail has no argument and never passes through snprintf, so its %% pairs are reduced to one
  // sign by hand.
  for (size_t p = pending; p < format.size(); ++p) {
    *out += format[p];
    if (format[p] == '%' && p + 1 < format.size() && format[p + 1] == '%') ++p;
  }
  return true;
}

// Output into a variable: an MSTRING receives its lines, anything else
// one string.
void VORNRedirectOutput(VORNNode* target, const std::string& text) {
  VORNNode* entry = target && target->kind == VORN_IDENTIFIER ? LookupName(target->code) : nullptr;
  if (!entry) {
    ScriptError(607, "Expecting redirection to string or multi line variable.");
    return;
  }
  VORNNode* value = nullptr;
  // Kinds 519 and 520 hold several lines. When the target node has a child of its own, the text is
  // assigned as one string even for these kinds.
  if ((entry->kind == 519 || entry->kind == 520) && !target->child) {
    std::vector<std::string> lines;
    size_t start = 0;
    // A newline ends a line and does not begin another: "a\nb\n" gives the two lines a and b,
    // while "a\n\nb" keeps the empty one in the middle. Empty text gives no lines.
    while (start < text.size()) {
      size_t stop = text.find('\n', start);
      if (stop == std::string::npos) stop = text.size();
      lines.push_back(text.substr(start, stop - start));
      start = stop + 1;
    }
    std::vector<char*> texts;
    for (std::string& line : lines) texts.push_back(&line[0]);
    // The null pointer marks the end of the array. Both vectors are gone by the time VORNAssign
    // runs, so this relies on NewStringListValue taking copies of the texts.
    texts.push_back(nullptr);
    value = NewStringListValue(texts.data());
  } else {
    value = NewStringValue(text.c_str());
  }
  VORNAssign(target, value);
  FreeValueNode(value);
}

// Every argument is evaluated and the whole text built before anything is written, so a failing
// PRINTF prints nothing and leaves a redirection target unchanged.
void VORNPrintf(VORNNode* statement) {
  std::vector<VORNNode*> arguments = Elements(statement->child);
  // The redirection is a sibling of the argument list, not an element of it, and so is never
  // evaluated as a value.
  VORNNode* redirect = statement->child ? statement->child->next : nullptr;
  if (arguments.empty()) return;
  std::vector<VORNNode*> values;
  bool ok = true;
  for (VORNNode* argument : arguments) {
    VORNNode* value = EvalExpressionProtected(argument);
    if (!value || VORNGetErrorState()) {
      FreeValueNode(value);
      ok = false;
      break;
    }
    // The list is empty only for the first argument, so this check applies to the format alone;
    // the other values are checked against their directives later.
    if (values.empty() && !CoerceBufferToString(value)) {
      ScriptError(600, "PRINTF format specifier must be a string");
      FreeValueNode(value);
      ok = false;
      break;
    }
    values.push_back(value);
  }
  std::string out;
  if (ok) ok = FormatValues(values[0]->value.text, static_cast<int>(values.size()) - 1, values.data() + 1, &out);
  // The values are released before the result is looked at, so a failed argument or format leaks
  // nothing.
  for (VORNNode* value : values) FreeValueNode(value);
  if (!ok) return;
  if (redirect && redirect->kind == VORN_KEYWORD && redirect->code == '>')
    VORNRedirectOutput(redirect->child, out);
  else
    Write(out);
}

// The parts of an INPUT or ASK statement.
struct Reading {
  // Stays null when the statement gives no prompt, which lets ParameterPrompt tell that apart from
  // an empty one. The pointers here all lead into the statement's tree and live as long as it
  // does.
  const char* prompt = nullptr;
  std::vector<VORNNode*> targets;
  VORNNode* clause = nullptr;
};

Reading Parts(VORNNode* statement) {
  Reading parts;
  for (VORNNode* child = statement->child; child; child = child->next) {
    // Only a string in first place is a prompt. A later one lands among the targets, where INPUT
    // and ASK refuse it because it is no identifier.
    if (child == statement->child && child->kind == VORN_STRING)
      parts.prompt = child->value.text;
    else if (IsClause(child))
      parts.clause = child;
    else
      parts.targets.push_back(child);
  }
  return parts;
}

// Targets of these kinds receive the input line as one text, commas included, instead of having it
// split into numbers.
bool IsStringTarget(const VORNNode* entry) {
  return entry->kind == 514 || entry->kind == 518 || entry->kind == 519 || entry->kind == 520;
}

// A prompt in the statement wins. Otherwise a parameter is introduced by its name padded to 8 and
// its description padded to 32, ending in : for kind 518 and > for 517. Plain variables get no
// prompt.
std::string ParameterPrompt(const char* given, const VORNNode* last) {
  if (given) return given;
  if (!last || (last->kind != 517 && last->kind != 518)) return "";
  const char* description = VORNParameterDescription(last);
  return Printf(last->kind == 518 ? "%-8s- %-32s:" : "%-8s- %-32s>", NameOf(last->code),
                description ? description : "");
}

// The ONERROR bracket of INPUT, ASK and EVAL: errors hidden and runtime
// errors non-fatal while the statement works, the clause run at the end.
struct ClauseScope {
  // IMPFatal returns the former setting, which is kept for the destructor. Without a clause the
  // setting is put back at once, so the bracket then changes nothing.
  explicit ClauseScope(VORNNode* clause) : clause(clause), fatal(IMPFatal(0)) {
    if (!clause) IMPFatal(fatal);
    if (clause) VORNAddErrorNesting(VORNCurrentSession(), 1, 0);
  }
  // Runs at every return of the handler, after success as well as after failure. The fatal setting
  // and the error nesting are restored before the clause runs, so errors inside the clause itself
  // are no longer hidden.
  ~ClauseScope() {
    IMPFatal(fatal);
    if (!clause) return;
    VORNAddErrorNesting(VORNCurrentSession(), -1, 0);
    VORNOnError(clause);
  }
  // A copy would lower the nesting and run the clause a second time.
  ClauseScope(const ClauseScope&) = delete;
  ClauseScope& operator=(const ClauseScope&) = delete;
  VORNNode* clause;
  int fatal;
};

// A failed line: the message without a clause, the error state 608 with.
void ReadFailed(const Reading& parts, const char* rest) {
  if (parts.clause)
    VORNSetErrorState(608);
  else
    DKPrintf("Error interpreting numeric value, or \nexpression `%s', please re-enter.\n", rest);
}

void AssignNumber(VORNNode* target, double number) {
  VORNNode* value = NewNumberValue(number);
  VORNAssign(target, value);
  FreeValueNode(value);
}

// All targets are checked before the user is asked for anything. Numbers may be spread over
// several lines: with three targets and the answer "1,2", the first two are filled, and the next
// line, prompted with "> ", goes to the third.
void VORNInput(VORNNode* statement) {
  Reading parts = Parts(statement);
  // Declared before the checks, so that the ONERROR clause also covers a bad target list.
  ClauseScope bracket(parts.clause);
  VORNNode* last = nullptr;
  bool strings = false;
  for (size_t i = 0; i < parts.targets.size(); ++i) {
    VORNNode* target = parts.targets[i];
    VORNNode* entry = target->kind == VORN_IDENTIFIER ? LookupName(target->code) : nullptr;
    if (!entry) {
      ScriptError(601, "Undefined identifer in INPUT statement.");
      return;
    }
    if (entry->kind == 515 || entry->kind == 516) {
      ScriptError(608, "Illegal use of function name in INPUT statement.");
      return;
    }
    // A string target takes the whole line and must therefore stand alone. Once one has been seen,
    // or when one follows a number, the second target is already an error.
    if (IsStringTarget(entry) || strings) {
      if (i > 0) {
        ScriptError(607, strings ? "Too many string variables in INPUT statement."
                                 : "Illegal mix of variable types in INPUT statement.");
        return;
      }
      strings = true;
    }
    last = entry;
  }
  std::string prompt = ParameterPrompt(parts.prompt, last);
  size_t filled = 0;
  while (filled < parts.targets.size()) {
    char line[kLineRoom];
    if (!VORNReadLine(prompt.c_str(), line, kLineRoom)) {
      if (parts.clause)
        VORNSetErrorState(608);
      else
        ScriptError(608, "Reach end of input from user.");
      return;
    }
    gLastInput.assign(line, std::strcspn(line, "\n"));
    if (strings) {
      VORNNode* value = NewStringValue(line);
      VORNAssign(parts.targets[0], value);
      FreeValueNode(value);
      return;
    }
    // Remembered to notice a line that filled nothing. A blank line thus counts as a failure and
    // is reported instead of passing silently.
    const size_t before = filled;
    const char* at = line;
    while (std::isspace(static_cast<unsigned char>(*at))) ++at;
    bool failed = false;
    while (filled < parts.targets.size() && *at) {
      double number = 0;
      // The parser stops at the next comma by itself, so the rest of the line can be passed uncut.
      // Commas inside parentheses split an item too.
      if (!VORNParseNumber(at, &number)) {
        failed = true;
        break;
      }
      AssignNumber(parts.targets[filled++], number);
      if (VORNGetErrorState()) return;
      const char* comma = std::strchr(at, ',');
      if (!comma) break;
      at = comma + 1;
      while (std::isspace(static_cast<unsigned char>(*at))) ++at;
    }
    // Numbers accepted before the bad item are kept: for two targets and the line "5,x", the first
    // becomes 5 and only the second is asked for again. With a clause the statement ends here
    // instead.
    if (failed || filled == before) {
      ReadFailed(parts, at);
      if (parts.clause) return;
    }
    // VORNParseNumber refuses every number while an error is set, so one left by the bad item
    // would make the next good line fail too.
    VORNSetErrorState(0);
    prompt = "> ";
  }
}

// Takes exactly one parameter and reads a single line for it. The numbers are gathered first and
// assigned together as one vector, so a bad item leaves the parameter as it was.
void VORNAsk(VORNNode* statement) {
  Reading parts = Parts(statement);
  ClauseScope bracket(parts.clause);
  VORNNode* entry = nullptr;
  for (VORNNode* target : parts.targets) {
    const char* name = target->kind == VORN_IDENTIFIER ? NameOf(target->code) : "";
    VORNNode* found = target->kind == VORN_IDENTIFIER ? LookupName(target->code) : nullptr;
    if (!found) {
      ScriptError(601, "Undefined identifer (%s) in ASK statement.", name);
      return;
    }
    if (found->kind != 517 && found->kind != 518) {
      ScriptError(600, "Only parameters are allowed in ASK statements: `%s' illegal.", name);
      return;
    }
    if (entry) {
      ScriptError(607, "Too many parameters in ASK statement.");
      return;
    }
    entry = found;
  }
  if (!entry) return;
  char line[kLineRoom];
  if (!VORNReadLine(ParameterPrompt(parts.prompt, entry).c_str(), line, kLineRoom)) {
    if (parts.clause)
      VORNSetErrorState(608);
    else
      ScriptError(608, "Reach end of input from user.");
    return;
  }
  line[std::strcspn(line, "\n")] = 0;
  gLastInput = line;
  VORNNode* target = parts.targets[0];
  if (entry->kind == 518) {
    VORNNode* value = NewStringValue(line);
    VORNAssign(target, value);
    FreeValueNode(value);
    return;
  }
  double numbers[16];
  int count = 0;
  const char* at = line;
  while (std::isspace(static_cast<unsigned char>(*at))) ++at;
  // The array holds 16 numbers, and whatever follows the sixteenth on the line is ignored. A blank
  // line gives a vector of length zero.
  while (*at && count < 16) {
    if (!VORNParseNumber(at, &numbers[count])) {
      ReadFailed(parts, at);
      return;
    }
    ++count;
    const char* comma = std::strchr(at, ',');
    if (!comma) break;
    at = comma + 1;
    while (std::isspace(static_cast<unsigned char>(*at))) ++at;
  }
  VORNNode* value = NewVectorValue(count, numbers);
  VORNAssign(target, value);
  FreeValueNode(value);
}

// The entry SHOW and SEE describe, or null after the error.
VORNNode* Named(VORNNode* name, const char* unknown) {
  // A missing name is reported like an unknown one, so callers may use the name node once they
  // have an entry.
  VORNNode* entry = name ? LookupName(name->code) : nullptr;
  if (!entry) ScriptError(601, "%s", unknown);
  return entry;
}

// Variables and procedures, which SHOW and SEE describe alike but for
// the variables' formats; false for the other kinds.
bool DescribedPlainly(const VORNNode* entry, const char* numberFormat, const char* stringFormat) {
  // The two formats go straight to DKPrintf, where the compiler cannot check them: the first must
  // take a %s and a %g, the second two %s. The cast is general, but the variable's fields are read
  // only for kinds 513 and 514.
  const auto* variable = reinterpret_cast<const VORNVariable*>(entry);
  const char* text = NameOf(entry->code);
  switch (entry->kind) {
    case 513:
      DKPrintf(numberFormat, text, variable->number);
      return true;
    case 514:
      DKPrintf(stringFormat, text, variable->text ? variable->text : "");
      return true;
    case 515:
      DKPrintf("%s is an intrinsic function.\n", text);
      return true;
    case 516:
      DKPrintf("%s is a user defined function or procedure.\n", text);
      return true;
    default:
      return false;
  }
}

void VORNShow(VORNNode* statement) {
  VORNNode* name = statement->child;
  VORNNode* entry = Named(name, "Unrecognised identifier passed to SHOW.");
  if (!entry) return;
  // The first expression after the name is the upper bound and the second the lower one, so bounds
  // written as 8, 2 show elements 2 to 8.
  double m = 64, n = 0;
  VORNNode* mExpression = name->next;
  if (mExpression && !EvalNumber(mExpression, &m)) return;
  if (mExpression && mExpression->next && !EvalNumber(mExpression->next, &n)) return;
  if (DescribedPlainly(entry, "%s: %g\n", "%s:%s\n")) return;
  const char* text = NameOf(entry->code);
  switch (entry->kind) {
    case 517:
    case 518: {
      FlushParameters();
      int least = static_cast<int>(n), most = static_cast<int>(m);
      if (entry->kind == 517) {
        if (least < 1) least = 0;
        // Kind 517 shows at most 16 elements, so the default bound of 64 is brought down to 16
        // here. An upper bound below the lower one also becomes the limit, instead of an empty
        // range.
        if (most < least || most > 16) most = 16;
      } else if (most < least || most > 64) {
        most = 64;
      }
      IMPWithoutFatal([&] { return IMPSeeParm(text, entry->kind == 517 ? 'R' : 'C', least, most); });
      return;
    }
    default:
      ScriptError(604, "Illegal identifier passed to SHOW.");
  }
}

void VORNSee(VORNNode* statement) {
  VORNNode* name = statement->child;
  VORNNode* entry = Named(name, "Unrecognised identifier passed to SEE.");
  if (!entry) return;
  // The mere presence of something after the name asks for the limits and defaults; it is never
  // evaluated.
  const bool detail = name->next != nullptr;
  if (DescribedPlainly(entry, "%s is a numeric variable: %g\n", "%s is a string variable:%s\n")) return;
  const auto* variable = reinterpret_cast<const VORNVariable*>(entry);
  const char* text = NameOf(entry->code);
  switch (entry->kind) {
    case 517: {
      FlushParameters();
      IMPWithoutFatal([&] { return IMPSeeParm(text, 'R', 1, 16); });
      double lower = 0, upper = 0, standard = 0;
      if (detail && VORNParameterLimits(entry, &lower, &upper, &standard)) {
        DKPrintf("           Minimum> %-10g      ", lower);
        DKPrintf("Maximum> %-10g     ", upper);
        DKPrintf("Default> %-10g\n", standard);
      }
      return;
    }
    case 518:
      FlushParameters();
      IMPWithoutFatal([&] { return IMPSeeParm(text, 'C', 1, 64); });
      if (detail) DKPrintf("           Default:%s\n", variable->texts[2] ? variable->texts[2] : "");
      return;
    default:
      ScriptError(600, "Illegal identifier passed to SEE.");
  }
}

// With a date the result is itself a format: strftime turns %%s into %s, and the caller fills that
// gap with LOG STARTED or LOG STOPPED through Printf. Without a date it is plain text.
std::string Stamp(bool withDate) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, withDate ? "%H:%M:%S  %%s  %d-%b-%y" : "%H:%M:%S", &local);
  return text;
}

// A line written whatever the level: the log's own start and end.
void LogAlways(const std::string& text) {
  FILE* log = VORNLogFile(VORNCurrentSession());
  if (!log) return;
  std::fprintf(log, "%s\n", text.c_str());
  // Flushed after each line, so that the log is complete up to this point even if the program ends
  // abruptly.
  std::fflush(log);
}

// The argument's kind decides the work: a string names the file, a number sets the level, and
// nothing means VORN.LOG. A number is also allowed while a log is open, and when none is open it
// first opens VORN.LOG.
void LogStart(VORNNode* expression) {
  VORNSession* session = VORNCurrentSession();
  VORNNode* value = expression ? EvalExpressionProtected(expression) : nullptr;
  if (VORNGetErrorState()) {
    FreeValueNode(value);
    return;
  }
  if (value) CoerceBufferToString(value);
  const bool number = value && value->kind == VORN_NUMBER;
  // The level is cut to an integer later, so 4.9 passes as level 4 while 0.5 and 5 are refused.
  if (number && (value->value.number < 1 || value->value.number >= 5)) {
    ScriptError(608, "Illegal level value in LOG START.");
    FreeValueNode(value);
    return;
  }
  if (!number && VORNLogFile(session)) {
    ScriptError(608, "Attempt to start logging when logging already active");
    FreeValueNode(value);
    return;
  }
  if (!VORNLogFile(session)) {
    // The path may point into the value node, which is why the node is released only at the end of
    // the function.
    const char* path = value && value->kind == VORN_STRING ? value->value.text : "VORN.LOG";
    FILE* file = std::fopen(path, "a");
    if (!file) {
      ScriptError(603, "Unable to open log file `%s'.", path);
      FreeValueNode(value);
      return;
    }
    VORNSetLog(session, file, path);
    VORNSetLogLevel(session, 4);
    const std::string stamp = Stamp(true);
    LogAlways("! " + Printf(stamp.c_str(), "LOG STARTED"));
  }
  if (number) {
    const int level = static_cast<int>(value->value.number);
    // Written before the level changes, so the old level decides whether it appears: after a fresh
    // start at 4 it does, but while the level is 1 it does not.
    VORNLogLine(Printf("! %s  LOG LEVEL %d", Stamp(false).c_str(), level).c_str(), 2);
    VORNSetLogLevel(session, level);
  }
  FreeValueNode(value);
}

void VORNLog(VORNNode* statement) {
  VORNSession* session = VORNCurrentSession();
  VORNNode* child = statement->child;
  const int word = child && child->kind == VORN_KEYWORD ? child->code : 0;
  // DELETE and LIST work on this name even when no log is open.
  const char* name = VORNLogName(session) ? VORNLogName(session) : "VORN.LOG";
  switch (word) {
    case VK_START:
      LogStart(child->next);
      return;
    case VK_STOP: {
      if (!VORNLogFile(session)) {
        ScriptError(608, "LOG STOP encountered when LOG not active.");
        return;
      }
      const std::string stamp = Stamp(true);
      // The closing line must come before the log is taken from the session, since LogAlways
      // writes nothing without an open file.
      LogAlways("! " + Printf(stamp.c_str(), "LOG STOPPED"));
      VORNSetLog(session, nullptr, nullptr);
      return;
    }
    case VK_DELETE: {
      // Copied because the name comes from the session, whose log is cleared on the next line.
      const std::string path = name;
      VORNSetLog(session, nullptr, nullptr);
      std::remove(path.c_str());
      return;
    }
    case VK_LIST: {
      FILE* file = std::fopen(name, "r");
      if (!file) return;
      char line[1024];
      // A line longer than 1023 characters arrives in parts, each of which is printed as a line of
      // its own.
      while (std::fgets(line, sizeof line, file)) {
        line[std::strcspn(line, "\n")] = 0;
        DKPrintf("%s\n", line);
      }
      std::fclose(file);
      return;
    }
    default:
      break;
  }
  // Anything but the four words above is an expression whose text is logged at level 2, which
  // means it is dropped while the log level is 1.
  VORNNode* value = EvalExpressionProtected(child);
  if (value && !VORNGetErrorState()) {
    if (CoerceBufferToString(value))
      VORNLogLine(value->value.text, 2);
    else
      ScriptError(600, "Expecting string expression in LOG statement.");
  }
  FreeValueNode(value);
}

// Turns the string into a temporary procedure, runs it in a context of its own and destroys it.
// Parsing replaces the source text and position, so the position is saved first and put back
// before any later error could refer to it.
void VORNEval(VORNNode* statement) {
  VORNNode* clause = IsClause(statement->child ? statement->child->next : nullptr) ? statement->child->next : nullptr;
  const int line = VORNGetCurrentLine();
  const int column = VORNGetCurrentColumn();
  VORNContext* caller = VORNCurrentContext();
  // Nested statements get EVAL-BUFFER-1, EVAL-BUFFER-2 and so on, so an inner buffer does not
  // share the name of the one still running. The level drops only after the bracket has closed, so
  // the ONERROR clause runs at the raised level.
  ++gEvalLevel;
  {
    ClauseScope bracket(clause);
    VORNNode* value = EvalExpressionProtected(statement->child);
    if (value && !VORNGetErrorState()) {
      if (!CoerceBufferToString(value)) {
        ScriptError(600, "Expecting string expression in EVAL statement.");
      } else {
        // The added newline ends the last statement of the text, as the end of a source line
        // would.
        const std::string text = std::string(value->value.text) + "\n";
        VORNSetSourceText(text.c_str());
        const std::string name = Printf("EVAL-BUFFER-%d", gEvalLevel);
        if (VORNNode* entry = ParseProcedure(name.c_str())) {
          PushContext(31);
          VORNRunProtected(entry);
          // The context is left before the procedure that ran in it is destroyed.
          PopContext();
          DestroySymbolEntry(entry);
        }
      }
    }
    FreeValueNode(value);
    VORNSetCurrentPosition(line, column);
    if (!clause && VORNGetErrorState()) {
      const VORNNode* running = VORNContextProcedure(caller);
      const auto* procedure =
          running && running->kind == 516 ? reinterpret_cast<const VORNProcedure*>(running) : nullptr;
      if (procedure && procedure->path)
        std::printf("Error occured in EVAL statement on line %d of %s.\n", line, procedure->path);
    }
  }
  --gEvalLevel;
}

// Frames share one drawing: corners, horizontal and vertical strokes.
struct Strokes {
  char topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};

Strokes FrameStrokes() {
  // These letters are the corners and strokes of the DEC line-drawing set, and show as lines only
  // while Charset(true) is in force.
  if (LineDrawing()) return {'l', 'k', 'm', 'j', 'q', 'x'};
  return {'+', '+', '+', '+', '-', '|'};
}

// The position comes from a static buffer; joining it to the text copies it before another call
// can overwrite it.
void At(int row, int column, const std::string& text) { Write(VORNCursorPosition(row, column) + text); }

// Selects the line-drawing set or returns to ASCII. Every switch on needs its switch off, or later
// text would appear as strokes. Other terminals get an empty string.
std::string Charset(bool on) {
  if (!LineDrawing()) return "";
  return Printf(on ? "%c(0" : "%c(B", kEscape);
}

// Both corners belong to the box, so columns 10 to 14 make a width of 5. Equal rows give a plain
// horizontal line without corners.
void DrawBox(int c1, int r1, int c2, int r2) {
  const Strokes s = FrameStrokes();
  const int width = c2 - c1 + 1 > 0 ? c2 - c1 + 1 : 0;
  Write(Charset(true));
  if (r1 == r2) {
    At(r1, c1, std::string(static_cast<size_t>(width), s.horizontal));
  } else {
    std::string top(static_cast<size_t>(width), s.horizontal), bottom = top;
    if (width > 0) {
      top.front() = s.topLeft;
      top.back() = s.topRight;
      bottom.front() = s.bottomLeft;
      bottom.back() = s.bottomRight;
    }
    At(r1, c1, top);
    At(r2, c1, bottom);
    // The sides of a box skip the corner rows: rows 1 to 5 get strokes in 2 to 4. With equal
    // columns the figure is one vertical line, so the strokes cover all rows and overwrite the
    // corners.
    const int first = c1 == c2 ? r1 : r1 + 1, last = c1 == c2 ? r2 : r2 - 1;
    for (int row = first; row <= last; ++row) {
      At(row, c1, std::string(1, s.vertical));
      if (c1 != c2) At(row, c2, std::string(1, s.vertical));
    }
  }
  Write(Charset(false));
}

// Cuts toward zero and does not check the kind, so it must be given number nodes only.
int Int(VORNNode* value) { return static_cast<int>(value->value.number); }

// Draws while the expression is being evaluated and returns an empty string, so that printing the
// result adds no characters.
VORNNode* Box(int, VORNNode** argv) {
  DrawBox(Int(argv[0]), Int(argv[1]), Int(argv[2]), Int(argv[3]));
  return NewStringValue("");
}

// Blanks the whole rectangle including its border, at most 255 columns wide. Reversed corners
// clear nothing.
VORNNode* BoxClear(int, VORNNode** argv) {
  const int c1 = Int(argv[0]), r1 = Int(argv[1]), c2 = Int(argv[2]), r2 = Int(argv[3]);
  int width = c2 - c1 + 1;
  if (width > 255) width = 255;
  for (int row = r1; width > 0 && row <= r2; ++row) At(row, c1, std::string(static_cast<size_t>(width), ' '));
  return NewStringValue("");
}

VORNNode* Logo(int, VORNNode** argv) {
  const int column = Int(argv[0]), row = Int(argv[1]);
  static const char* const kLetters[] = {"ZZZ Y Y QQQ", "  Z Y Y Q Q", " Z   Y  Q Q", "Z    Y  QQQ", "ZZZ  Y    Q"};
  // The frame is 15 columns by 7 rows. The letters are 11 wide and start two columns in, which
  // leaves one blank column on each side and fills the five inner rows.
  DrawBox(column, row, column + 14, row + 6);
  for (int i = 0; i < 5; ++i) At(row + 1 + i, column + 2, kLetters[i]);
  return NewStringValue("");
}

}  // namespace

// The pointer leads into the stored line and is good only until the next INPUT or ASK replaces it.
const char* VORNLastInputLine() { return gLastInput.c_str(); }

// Rows and columns count from 1. Type 8 counts from 0, hence the subtraction: row 5, column 10 is
// sent as 4 and 9 there, and as 5 and 10 elsewhere. The next call overwrites the result.
const char* VORNCursorPosition(int row, int column) {
  static char text[48];
  if (gTerminal == 8)
    std::snprintf(text, sizeof text, "%c&a%dy%dC", kEscape, row - 1, column - 1);
  else
    std::snprintf(text, sizeof text, "%c[%d;%dH", kEscape, row, column);
  return text;
}

void VORNSetTerminalType(int type) { gTerminal = type; }

void VORNReadTerminalType() {
  char name[17] = {};
  // Starts as failed, so that a trapped error which cuts the call short leaves the terminal type
  // as it was.
  int failed = 1;
  IMPTrapCallHere([&] { failed = IMPGetChar("TERMINAL;", name, 16); });
  if (!failed && *name) gTerminal = IMPTerminal(name);
}

// Returns a new list value that the caller must free, or null after an error. The value itself can
// go early because the lines are held as separate strings.
VORNNode* VORNValueLines(VORNNode* expression) {
  VORNNode* value = EvalExpressionProtected(expression);
  if (!value || VORNGetErrorState()) {
    FreeValueNode(value);
    return nullptr;
  }
  std::vector<std::string> lines;
  const bool ok = LinesOf(value, &lines);
  FreeValueNode(value);
  if (!ok) return nullptr;
  std::vector<char*> texts;
  for (std::string& line : lines) texts.push_back(&line[0]);
  texts.push_back(nullptr);
  return NewStringListValue(texts.data());
}

// The result comes from strdup, so the caller releases it with free; null means an error was
// reported. The arguments stay with the caller, though buffers among them may be turned into
// strings in place.
char* VORNFormatArguments(int count, VORNNode** arguments) {
  if (count < 1 || !arguments || !arguments[0]) {
    ScriptError(600, "format specifier is required");
    return nullptr;
  }
  if (!CoerceBufferToString(arguments[0])) {
    ScriptError(600, "format specifier must be a string");
    return nullptr;
  }
  std::string out;
  if (!FormatValues(arguments[0]->value.text, count - 1, arguments + 1, &out)) return nullptr;
  return strdup(out.c_str());
}

// Lets the language's own parser do the reading: "12.5, 7" is cut at the comma and parsed as the
// statement A = 12.5. Only its right side is evaluated, so no variable A is set. The session's
// source text is replaced on the way.
int VORNParseNumber(const char* text, double* number) {
  std::string item = text ? text : "";
  item = "A = " + item.substr(0, item.find(',')) + "\n";
  // With no hook set, a typing mistake is not reported from here and the caller can answer in its
  // own words. The former hook returns right after the parse, whatever its outcome.
  VORNSyntaxErrorHook former = SetSyntaxErrorHook(nullptr);
  VORNSetSourceText(item.c_str());
  VORNNode* entry = ParseProcedure("INPUT-BUFFER");
  SetSyntaxErrorHook(former);
  if (!entry) return 0;
  const VORNNode* body = reinterpret_cast<VORNProcedure*>(entry)->body;
  VORNNode* let = body ? body->child : nullptr;
  int ok = 0;
  // Accepts exactly one assignment with a right side, so input that parses as something else or as
  // several statements is refused.
  if (let && !let->next && let->kind == VORN_KEYWORD && let->code == VK_LET && let->child && let->child->next) {
    // Evaluation errors are hidden for the same reason, but the error state may remain set, which
    // is why INPUT clears it before reading again.
    VORNAddErrorNesting(VORNCurrentSession(), 1, 0);
    VORNNode* value = EvalExpressionProtected(let->child->next);
    VORNAddErrorNesting(VORNCurrentSession(), -1, 0);
    if (value && value->kind == VORN_NUMBER && !VORNGetErrorState()) {
      *number = value->value.number;
      ok = 1;
    }
    FreeValueNode(value);
  }
  // The expression belongs to this entry, so it may be destroyed only after the evaluation.
  DestroySymbolEntry(entry);
  return ok;
}

void VORNLogLine(const char* text, int level) {
  VORNSession* session = VORNCurrentSession();
  FILE* log = VORNLogFile(session);
  const int current = VORNLogLevel(session);
  // Level 1 lets through only lines of level 1. A higher level takes its own lines and all lower
  // ones, so 3 writes levels 1, 2 and 3 but not 4.
  if (!log || !(level == current || (current != 1 && level < current))) return;
  std::fprintf(log, "%s\n", text ? text : "");
  std::fflush(log);
}

void VORNRegisterScreenIntrinsics() {
  // The type strings must be as long as the arguments each function reads: four for Box and
  // BoxClear, two for Logo, none of which checks its count.
  AddIntrinsic("BOX", Box, "NNNN");
  AddIntrinsic("BOXCLEAR", BoxClear, "NNNN");
  AddIntrinsic("ZYQLOGO", Logo, "NN");
}

void VORNRegisterStatementHandlers() {
  VORNRegisterFlowHandlers();
  VORNRegisterDeclarationHandlers();
  VORNRegisterModelHandlers();
  // A new statement of this group needs its keyword and handler paired here, or it will never be
  // dispatched to its function.
  static const struct {
    int code;
    VORNStatementHandler handler;
  } kHandlers[] = {{VK_PRINT, VORNPrint}, {VK_PRINTF, VORNPrintf}, {VK_INPUT, VORNInput}, {VK_ASK, VORNAsk},
                   {VK_SHOW, VORNShow},   {VK_SEE, VORNSee},       {VK_LOG, VORNLog},     {VK_EVAL, VORNEval}};
  for (const auto& h : kHandlers) VORNSetStatementHandler(h.code, h.handler);
}
