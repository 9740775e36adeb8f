// The calculators' common model: the expression lines and their keypad
// editing, the function catalogue, the translation into script programs
// and the named expressions kept in the data's metadata.
#include "cv/attrtables/acselect.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/shellbase/scriptrun.h"

namespace {

// Shared by every calculator of the process: integer, float, double and
// string names.
int gVariableCounters[4] = {-1, -1, -1, -1};

// Indexed by the mode value in SetMode and Warn, so the entries must stay in the order of the
// modes.
const char* const kModeNames[] = {"@@None", "@@Argument", "@@Operator", "@NumberOperator:Number/Operator"};
// Parallel to the entries of the Relational category: InsertRelational takes the index of the
// chosen list entry, so index 1 is "If a <> b" there and "<>" here. Reorder both or neither.
const char* const kRelationalOperators[] = {"=", "<>", ">", "<", ">=", "<="};
// The point counts as a delimiter, so "1.5" falls apart into "1" and "5". That does no harm,
// because SplitAtDelimiters keeps the text between tokens as well.
const char* const kDelimiters = " \n\t()-+*/%<>[]=,.";

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats twice: the first pass measures, the second writes. A va_list can't be read twice, hence
// the copy for measuring. An empty or failed result gives an empty string.
std::string Format(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  va_list copy;
  va_copy(copy, ap);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  // The size passed includes the terminating zero, which lands on the string's own terminator.
  if (n > 0) std::vsnprintf(&out[0], out.size() + 1, format, ap);
  va_end(ap);
  return out;
}

std::string Lower(std::string text) {
  // The cast matters for bytes above 127: tolower is undefined for negative values other than EOF.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The length test comes first, so a position near or past the end of the text gives false instead
// of a read beyond it.
bool StartsWithNoCase(const std::string& text, size_t at, const char* word) {
  const size_t n = std::strlen(word);
  return at + n <= text.size() && strncasecmp(text.c_str() + at, word, n) == 0;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A trailing bar adds no entry, but an empty entry between two bars is kept: "a||b|" gives "a", ""
// and "b". The variables list relies on the first rule, since names are appended to it with a bar
// behind them.
std::vector<std::string> SplitBars(const char* list) {
  std::vector<std::string> out;
  std::string entry;
  for (const char* p = list; *p; ++p) {
    if (*p == '|') {
      out.push_back(entry);
      entry.clear();
    } else {
      entry += *p;
    }
  }
  if (!entry.empty()) out.push_back(entry);
  return out;
}

// A null entries pointer marks a list that FillFunctionList picks when asked: the attribute
// statistics, which differ between the two calculators, and the variables, which grow while the
// user works. The kinds are bits and are tested with a mask.
struct Category {
  const char* key;
  const char* entries;
  int kinds;  // 1 field, 2 raster, 3 both
};

const char* const kFieldStatistics =
    "FieldValueMin(a)|FieldValueMax(a)|FieldValueMean(a)|FieldValueSum(a)|FieldValueMode(a)|FieldValueStd(a)|"
    "FieldValueMedian(a)|FieldValueCount(a)|FieldValueFirst(a)|FieldValueLast(a)|FieldValueWgtAvg(a,b)";
const char* const kRasterAttributeStatistics =
    "FieldValueMin(a,b)|FieldValueMax(a,b)|FieldValueMean(a,b)|FieldValueSum(a,b)|FieldValueMode(a,b)|"
    "FieldValueStd(a,b)|FieldValueMedian(a,b)|FieldValueCount(a,b)|FieldValueFirst(a,b)|FieldValueLast(a,b)|"
    "FieldValueWgtAvg(a,b,c)";
const char* const kChannelStatistics =
    "ChanMin(a)|ChanMax(a)|ChanMean(a)|ChanSum(a)|ChanMode(a)|ChanStd(a)|ChanMedian(a)|ChanCount(a)";
// Each entry is a lookup key with its default text after the colon. The text must keep the form
// "name - explanation", because InsertSpecialVariable cuts it at " - " to get the name to insert.
const char* const kSpecialVariables =
    "@xCurrentPixelx:@x - current pixel x|@yCurrentPixely:@y - current pixel y|@dbxChannelXSize:@dbx - channel x "
    "size|@dbyChannelYSize:@dby - channel y size|@meterxPixelXSize:@meterx - pixel x size|@meteryPixelYSize:@metery "
    "- pixel y size|@geoxXGeorefCenter:@geox - x georef center|@geoyYGeorefCenter:@geoy - y georef "
    "center|@sizexGeorefXSize:@sizex - georef x size|@sizeyGeorefYSize:@sizey - georef y size";

// In the order the category list shows them.
const Category kCategories[] = {
    {"@AttributeStatistics:Attribute Statistics", nullptr, 3},
    {"@ChannelStatistics:Channel Statistics", kChannelStatistics, 2},
    {"@@Constants", "e|PI|2*PI|PI/2|PI/4", 3},
    {"@@Conversion", "Rad2Deg(a)|Deg2Rad(a)|Feet2Meters(a)|Meters2Feet(a)", 3},
    {"@@Division", "Div(a,b)|Mod(a,b)", 3},
    {"@@Exponential", "Exp(a)|Pow(a,b)|Sq(a)|Sqrt(a)|Sq(a,b)|Hyp(a,b)", 3},
    {"@@Extreme", "Min(a,b)|Max(a,b)|Round(a)|Floor(a)|Ceil(a)", 3},
    {"@@Hyperbolic", "Cosh(a)|Sinh(a)|Tanh(a)|ACosh(a)|ASinh(a)|ATanh(a)", 3},
    {"@@Logarithmic", "Ln(a)|Log10(a)|ALog10(a)", 3},
    {"@@Random", "Rand()|Seed(a)", 3},
    {"@@Relational", "If a = b|If a <> b|If a > b|If a < b|If a >= b|If a <= b", 3},
    {"@@Sign", "Abs(a)|Neg(a)|Sgn(a)", 3},
    {"@@Trigonometric", "Cos(a)|Sin(a)|Tan(a)|ACos(a)|ASin(a)|ATan(a)|ATan2(a,b)", 3},
    {"@SpecialVariables:Special Variables", kSpecialVariables, 2},
    {"@@Variables", nullptr, 3},
};

// Compares the whole entry with its argument list, so callers must add "(a)" or "(a,b)" to a bare
// function name: "ChanMin(a)" is found, "ChanMin" is not.
bool IsStatisticsEntry(const char* list, const std::string& entry) {
  for (const std::string& e : SplitBars(list))
    if (e == entry) return true;
  return false;
}

}  // namespace

std::string ACLookup(const char* key) { return NLSLookup(key); }

void ACSelect::ResetVariableCounters() {
  // The value before the first one: UseVariableEntry increments before use, so -1 leads to index 0
  // and the letter A. The counters are shared, so the reset affects other calculators too; each
  // still skips names in its own variable list.
  for (int& counter : gVariableCounters) counter = -1;
}

ACSelect::ACSelect(const char* title, TYRNObject* source) {
  // The exact title decides the kind; a null or different title gives the field calculator. The
  // kind must be set before SetSource is called, which needs it to treat vector layers.
  kind = title && std::strcmp(title, "@ACRasterCalculator:Raster Calculator") == 0 ? kRaster : kField;
  SetSource(source, kind == kRaster);
}

ACSelect::~ACSelect() = default;

// The base model has nothing to run; the concrete calculators override this.
int ACSelect::Compute(std::string*, int) { return 0; }

// ------------------------------------------------------------------ source

void ACSelect::SetSource(TYRNObject* object, int rasterKind) {
  // Everything is reset first, so a null object or one of another class leaves the calculator
  // without a source rather than with part of the former one.
  sourceFileName.clear();
  mapLayer = nullptr;
  sourceLayer = nullptr;
  sourceAttributes = nullptr;
  sourceFile = nullptr;
  if (!object) return;
  if (auto* file = dynamic_cast<TYRNFile*>(object)) {
    sourceFile = file;
    if (const char* name = file->GetFilename()) sourceFileName = name;
    return;
  }
  if (auto* layer = dynamic_cast<TYRNLayer*>(object)) {
    // The raster calculator works on channels of a file, so a vector layer gives it just the file.
    // The layer and its attribute table stay null.
    if (rasterKind && dynamic_cast<TYRNVectorLayer*>(layer)) {
      sourceFile = layer->GetTYRNFile();
      if (sourceFile && sourceFile->GetFilename()) sourceFileName = sourceFile->GetFilename();
      return;
    }
    SetSourceLayer(layer);
  }
}

void ACSelect::SetSourceLayer(TYRNLayer* layer) {
  sourceLayer = layer;
  sourceAttributes = nullptr;
  if (auto* vector = dynamic_cast<TYRNVectorLayer*>(layer)) {
    sourceAttributes = vector->GetGDBLayer();
  } else if (auto* raster = dynamic_cast<TYRNRasterLayer*>(layer)) {
    // The channel's table is joined on first use.
    sourceAttributes = raster->GetGDBLayer();
    if (!sourceAttributes) sourceAttributes = raster->InitializeJoin(nullptr);
  }
  // A null layer, or one without a file, leaves the file and its name as they were; the layer and
  // the table have been replaced by then.
  if (layer) {
    if (TYRNFile* file = layer->GetTYRNFile()) {
      sourceFile = file;
      if (file->GetFilename()) sourceFileName = file->GetFilename();
    }
  }
}

// ------------------------------------------------------------- line buffer

std::string ACSelect::ExpressionText() const {
  // Line breaks stand between lines, not after the last one. SyncFromText splits by the same rule,
  // so "a" followed by an empty line becomes "a\n" and is read back as the same two lines.
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) text += '\n';
    text += lines[i];
  }
  return text;
}

// Changes the model's caret alone; PlaceCaret or Refresh passes it on to the view.
void ACSelect::SetCaretPosition(int lineIndex, int columnIndex) {
  line = lineIndex;
  column = columnIndex;
}

void ACSelect::PlaceCaret() {
  if (view) view->SetCaret(line, column);
}

void ACSelect::SyncFromText() {
  // Only text the user typed is re-read: an untouched expression keeps its
  // mode, so that the keypad's rules hold from one key to the next.
  if (view && view->ExpressionText() == ExpressionText()) return;
  if (view) {
    const std::string text = view->ExpressionText();
    lines.clear();
    if (!text.empty()) {
      size_t start = 0;
      // Ends at the piece that has no line break behind it, so a text ending in a break yields an
      // empty last line, where the caret then goes.
      for (;;) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
      }
    }
    if (lines.empty()) {
      line = 0;
      column = 0;
    } else {
      line = static_cast<int>(lines.size()) - 1;
      // One past the end of the line. InsertText treats a column at or beyond the end as an
      // append, and Backspace clamps it, so the extra step is tolerated.
      column = static_cast<int>(lines.back().size()) + 1;
    }
  }
  // Typed text isn't analysed, so what may come next is unknown. In this mode operators, arguments
  // and numbers are all accepted.
  SetMode(kNone);
  if (view) {
    if (!lines.empty()) {
      view->SetRunSensitive(true);
      view->SetSaveSensitive(true);
    } else {
      view->SetRunSensitive(false);
    }
  }
}

// Brings the view up to date after a change of the lines and rechecks the single value button. An
// empty expression disables Run but leaves Save as it was; CanSave turns the attempt down with a
// beep.
void ACSelect::Refresh() {
  if (lines.empty()) {
    if (view) {
      view->SetExpressionText("");
      view->SetRunSensitive(false);
    }
    UpdateSingleValueAvailability();
    return;
  }
  if (view) {
    view->SetRunSensitive(true);
    view->SetSaveSensitive(true);
    // Text first, caret second: the position refers to the new text.
    view->SetExpressionText(ExpressionText());
    view->SetCaret(line, column);
  }
  UpdateSingleValueAvailability();
}

// Takes over the user's caret before an edit. Without a view, or when the view has no caret to
// give, the model's own position stays in force.
void ACSelect::SetCharLineFromCaret() {
  int l = 0;
  int c = 0;
  if (view && view->GetCaret(&l, &c)) {
    line = l;
    column = c;
  }
}

// Inserts into an existing line, or creates the line after padding with empty ones up to its
// index. The caret column moves by the length of the text: "+" put into "ab" at column 1 gives
// "a+b" and column 2. Negative positions are ignored.
void ACSelect::InsertText(const std::string& text, int lineIndex, int columnIndex) {
  if (lineIndex < 0 || columnIndex < 0) return;
  if (lineIndex < static_cast<int>(lines.size())) {
    std::string& target = lines[lineIndex];
    if (columnIndex >= static_cast<int>(target.size())) {
      // AppendText moves the caret and refreshes by itself; going on from here would move the
      // caret twice.
      AppendText(text, lineIndex);
      return;
    }
    target.insert(static_cast<size_t>(columnIndex), text);
  } else {
    while (static_cast<int>(lines.size()) < lineIndex) lines.emplace_back();
    lines.push_back(text);
  }
  column += static_cast<int>(text.size());
  Refresh();
}

void ACSelect::AppendText(const std::string& text, int lineIndex) {
  if (lineIndex < 0) return;
  while (static_cast<int>(lines.size()) <= lineIndex) lines.emplace_back();
  lines[lineIndex] += text;
  column += static_cast<int>(text.size());
  PlaceCaret();
  Refresh();
}

// Works on the lines alone: the caret and the view are left to the caller, who must call Refresh.
// An index past the end appends.
void ACSelect::InsertLine(const std::string& text, int index) {
  if (index < 0) return;
  if (index > static_cast<int>(lines.size())) index = static_cast<int>(lines.size());
  lines.insert(lines.begin() + index, text);
}

// Like InsertLine, this neither moves the caret nor refreshes; an index outside the lines is
// ignored.
void ACSelect::RemoveLine(int index) {
  if (index < 0 || index >= static_cast<int>(lines.size())) return;
  lines.erase(lines.begin() + index);
}

void ACSelect::DeleteChars(int lineIndex, int columnIndex, int count) {
  if (lineIndex < 0 || lineIndex >= static_cast<int>(lines.size()) || columnIndex < 0 || count < 1) return;
  std::string& target = lines[lineIndex];
  // Deletes the whole range or nothing: with "abcd", column 2 and count 3 the range would end at
  // 5, past the length of 4, so the line stays as it is.
  if (columnIndex + count > static_cast<int>(target.size())) return;
  target.erase(static_cast<size_t>(columnIndex), static_cast<size_t>(count));
  column -= count;
  PlaceCaret();
}

// Rebuilds the indentation from scratch with four blanks for each open block. An endif lowers the
// depth before its own line is written, and an "if (" raises it after its line, so if, body and
// endif get 0, 4 and 0 blanks. The search needs the blank in "if (", which is how InsertRelational
// writes it.
void ACSelect::Reindent() {
  int depth = 0;
  for (std::string& l : lines) {
    const std::string lower = Lower(l);
    // A surplus endif must not make the depth negative, since it is converted to an unsigned blank
    // count below.
    if (lower.find("endif") != std::string::npos && depth > 0) --depth;
    const size_t first = l.find_first_not_of(' ');
    l = std::string(static_cast<size_t>(depth) * 4, ' ') + (first == std::string::npos ? "" : l.substr(first));
    if (lower.find("if (") != std::string::npos) ++depth;
  }
}

// The mode tells which kind of token the keypad accepts next, and the status line shows it. The
// mode indexes kModeNames without a check, so callers must pass one of the four modes.
void ACSelect::SetMode(int newMode) {
  mode = newMode;
  status = Format("%s: %-12s", ACLookup("@@Mode").c_str(), ACLookup(kModeNames[mode]).c_str());
  if (view) view->SetStatus(status);
}

// ------------------------------------------------------------------- input

void ACSelect::Warn(const char* key, const std::string& argument) {
  // The looked-up text serves as a format with one %s for the argument, so a translation must keep
  // that placeholder. The mode and the expression aren't changed; the refused key simply has no
  // effect.
  status = Format("%s: %-12s - %s", ACLookup("@@Mode").c_str(), ACLookup(kModeNames[mode]).c_str(),
                  Format(ACLookup(key).c_str(), argument.c_str()).c_str());
  if (view) view->SetStatus(status);
}

void ACSelect::InsertOperator(const std::string& token) {
  if (mode == kArgument) {
    Warn("@NotExpecting:Not expecting '%s' at this time.", token);
    return;
  }
  // An operator ends the filling of function slots, so none are left to look for; what it needs
  // next is its right operand.
  pending = 0;
  InsertText(token, line, column);
  SetMode(kArgument);
}

void ACSelect::InsertArgument(const std::string& token) {
  // After a number, an argument is welcome only if a slot besides the number's own is still open,
  // hence the limit of 1.
  if (mode == kOperator || (mode == kNumberOperator && pending <= 1)) {
    Warn("@NotExpecting:Not expecting '%s' at this time.", token);
    return;
  }
  // InsertNumber fills a slot without counting it, because more digits may follow. Once an
  // argument arrives the number is finished, so its slot is counted here, ahead of the new
  // argument's own.
  if (mode == kNumberOperator) {
    --pending;
    ++placed;
  }
  const int slot = FindArgumentSlot(0);
  InsertText(token, line, slot >= 0 ? slot : column);
  // With slots still open the mode stays, and the next argument is accepted; an operator is due
  // only after the last one.
  if (pending == 0) SetMode(kOperator);
}

void ACSelect::InsertNumber(const std::string& token) {
  if (mode == kOperator) {
    Warn("@NotExpecting:Not expecting '%s' at this time.", token);
    return;
  }
  const int slot = FindArgumentSlot(1);
  if (slot >= 0) {
    // Inserted directly rather than through InsertText, because the caret must end up just behind
    // the number: 5 put into "Sin( )" at slot 5 gives "Sin( 5)" with the caret at 6, not behind
    // the bracket.
    const int before = static_cast<int>(lines[line].size());
    lines[line].insert(static_cast<size_t>(std::min(slot, before)), token);
    column = slot + static_cast<int>(token.size());
    Refresh();
  } else {
    InsertText(token, line, column);
  }
  SetMode(kNumberOperator);
}

// Finds the column where the next argument belongs, or a negative value when the caret column
// should be used. It goes back from the caret to the nearest ")" and scans left for the first
// empty slot. For "Pow( , )" with two slots open the scan reaches "(" and returns 5; with "Pow( a,
// )" it stops at the "a" and returns 8, behind the comma. For arguments, not numbers, it also
// counts the slot as filled.
int ACSelect::FindArgumentSlot(int numberFlag) {
  int l = 0;
  int c = 0;
  // A caret the user has moved wins over the search. The counters aren't touched then.
  if (view && view->GetCaret(&l, &c) && l >= 0 && c >= 0 && (l != line || c != column)) {
    line = l;
    column = c;
    return c;
  }
  // With no open slots there is nothing to search for.
  if (pending == 0 || line < 0 || line >= static_cast<int>(lines.size())) return -1;
  const std::string& text = lines[line];
  if (text.empty()) return -1;
  int at = std::min(column, static_cast<int>(text.size()) - 1);
  while (at >= 1 && text[at] != ')') --at;
  if (at < 1) return -1;
  // In an if line the comparison sign separates the two slots, as the comma does in a function
  // call.
  const bool inIf = text.find("if (") != std::string::npos;
  int candidate = -1;
  int scan = at - 1;
  for (; scan >= 0; --scan) {
    const char ch = text[scan];
    if (ch == ',') {
      // Skips the comma and the blank behind it. The scan goes on, since an empty slot further
      // left takes precedence.
      candidate = scan + 2;
      continue;
    }
    if (inIf && (ch == '=' ||
                 ((ch == '>' || ch == '<') && scan + 1 < static_cast<int>(text.size()) && text[scan + 1] == ' '))) {
      // With one slot open, it is the right side of the comparison. With two, the scan continues
      // to the bracket: "if (  =  ) then" gives column 5 first and, once "a" is there, column 9.
      candidate = scan + 2;
      if (pending == 1) break;
      continue;
    }
    if (numberFlag && (std::isdigit(static_cast<unsigned char>(ch)) || ch == '.')) {
      candidate = pending == 1 ? scan + 2 : scan + 1;
      break;
    }
    if (ch == '(') {
      candidate = scan + 1 < static_cast<int>(text.size()) && text[scan + 1] == ' ' ? scan + 2 : scan + 1;
      break;
    }
    // Blanks, closing brackets and comparison signs don't fill a slot, so the scan passes over
    // them; another character belongs to an argument already in place and ends it.
    if (ch == ' ' || ch == ')' || ch == '<' || ch == '>' || ch == '=') continue;
    break;
  }
  if (!numberFlag) {
    --pending;
    ++placed;
  }
  if (scan < 0) scan = 0;
  return candidate >= scan - 2 ? candidate : scan;
}

// Walks left from the caret to the start of the current operand and changes its sign there. "a *
// 5" becomes "a * -5" with the caret one further right, and a second press removes the minus
// again.
void ACSelect::ToggleSign() {
  if (line < 0 || line >= static_cast<int>(lines.size())) {
    InsertText("-", line, column);
    return;
  }
  std::string& text = lines[line];
  for (int at = std::min(column, static_cast<int>(text.size())) - 1; at >= 0; --at) {
    const char ch = text[at];
    if ((ch == ' ' && !(at > 0 && text[at - 1] == '-')) || ch == '(' || ch == '*' || ch == ',' || ch == '/') {
      text.insert(static_cast<size_t>(at) + 1, "-");
      ++column;
      Refresh();
      return;
    }
    if (ch == '+') {
      text[at] = '-';
      Refresh();
      return;
    }
    if (ch == '-') {
      text.erase(static_cast<size_t>(at), 1);
      --column;
      Refresh();
      return;
    }
  }
  // No boundary was met, so the operand starts the line and the sign goes in front of it.
  text.insert(0, "-");
  ++column;
  Refresh();
}

void ACSelect::NewLine() {
  // At column 0 the new line goes above the current one, otherwise below it. The current line
  // isn't split at the caret.
  if (column > 0) ++line;
  column = 0;
  InsertLine("", line);
  Reindent();
  SetMode(kNone);
  PlaceCaret();
  Refresh();
}

void ACSelect::Backspace() {
  if (line == 0 && column == 0) return;
  if (column > 0) {
    if (line < static_cast<int>(lines.size())) {
      std::string& text = lines[line];
      // The column may lie beyond the text, for example after SyncFromText; with "abc" and column
      // 4 the position is 3, so the "c" goes and the column becomes 2.
      const int at = std::min(column, static_cast<int>(text.size()));
      if (at > 0) {
        text.erase(static_cast<size_t>(at) - 1, 1);
        column = at - 1;
      }
    }
  } else if (line > 0) {
    // At column 0 the current line is removed as a whole, and the caret moves to the end of the
    // line above.
    RemoveLine(line);
    --line;
    column = line < static_cast<int>(lines.size()) ? static_cast<int>(lines[line].size()) : 0;
  }
  PlaceCaret();
  Reindent();
  Refresh();
}

// Removes the last word and the blanks before it, together with the rest of the line. In "a + bcd"
// with column 7 it starts at the "c", goes left to the blank at 3 and on to the "+", and cuts from
// column 3, which leaves "a +".
void ACSelect::ClearEntry() {
  if (column < 2 || line < 0 || line >= static_cast<int>(lines.size())) return;
  std::string& text = lines[line];
  int at = std::min(column - 2, static_cast<int>(text.size()) - 1);
  while (at > 0 && !std::isalnum(static_cast<unsigned char>(text[at]))) --at;
  while (at > 0 && text[at] != ' ') --at;
  while (at > 0 && text[at] == ' ') --at;
  // The walk ended on the last character to keep, so the cut starts one behind it.
  if (at > 0 && text[at] != ' ') ++at;
  if (at < 0) at = 0;
  text.erase(static_cast<size_t>(at));
  column = at;
  PlaceCaret();
  Reindent();
  Refresh();
}

void ACSelect::ClearExpression() {
  lines.clear();
  line = 0;
  column = 0;
  // The slot counters must go with the text, or the next argument would be placed by a function
  // call that no longer exists. The variable list is kept.
  pending = 0;
  placed = 0;
  SetMode(kNone);
  PlaceCaret();
  Refresh();
}

// Turns a catalogue entry into a template with empty slots and inserts it at the caret or into an
// open slot of the surrounding call. The slot count comes from the literal argument list of the
// entry, so new catalogue entries must use the forms (), (a), (a,b) or (a,b,c).
void ACSelect::InsertFunction(const std::string& entry) {
  int slots = -1;
  if (entry.find("if (") != std::string::npos)
    slots = 2;
  else if (entry.find("(a,b,c)") != std::string::npos)
    slots = 3;
  else if (entry.find("(a,b)") != std::string::npos)
    slots = 2;
  else if (entry.find("(a)") != std::string::npos)
    slots = 1;
  else if (entry.find("()") != std::string::npos)
    slots = 0;
  else if (entry.find("If a ") != std::string::npos)
    slots = 2;
  const size_t open = entry.find('(');
  if (open == std::string::npos) return;
  if (mode == kOperator || mode == kNumberOperator) {
    Warn("@NotExpecting:Not expecting '%s' at this time.", entry);
    return;
  }
  std::string text = entry;
  if (slots >= 1) {
    // Writes a blank for each slot: "Pow(a,b)" becomes "Pow( , )". FindArgumentSlot depends on
    // this spacing when it adds 2 to the position of a comma.
    text = entry.substr(0, open + 1);
    for (int i = 1; i < slots; ++i) text += " ,";
    text += " )";
  }
  const int slot = FindArgumentSlot(0);
  InsertText(text, line, slot >= 0 ? slot : column);
  // Added, not assigned: a call placed into another call's slot leaves that call's remaining slots
  // open behind its own.
  if (slots > 0) pending += slots;
  placed = 0;
  SetMode(kArgument);
}

void ACSelect::InsertRelational(int index) {
  if (mode == kArgument || pending > 0) {
    Warn("@NotExpecting:Not expecting '%s' at this time.", "If()");
    return;
  }
  if (index < 0 || index >= 6) return;
  // The if statement needs a line to itself, so it starts a new one unless the caret is already at
  // column 0.
  if (column != 0) NewLine();
  SetMode(kNone);
  InsertText(Format("if (  %s  ) then", kRelationalOperators[index]), line, column);
  // The endif goes directly below at once, so the block is complete from the start; lines for its
  // body are inserted between the two.
  InsertLine("endif", line + 1);
  // The two sides of the comparison, which FindArgumentSlot fills from left to right.
  pending = 2;
  placed = 0;
  SetMode(kArgument);
  Reindent();
  Refresh();
}

// A type name creates a new variable of that type with its declaration; another entry is an
// existing variable and is inserted as an argument. The row of underscores merely separates the
// two groups in the list and does nothing.
void ACSelect::UseVariableEntry(const std::string& entry) {
  static const char* const kTypes[] = {"integer", "float", "double", "string"};
  static const char kLetters[] = "nfds";
  int type = -1;
  for (int i = 0; i < 4; ++i)
    if (entry == kTypes[i]) type = i;
  if (type < 0) {
    if (entry != "_______") InsertArgument(entry);
    return;
  }
  const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string name;
  for (;;) {
    const int k = ++gVariableCounters[type];
    // 26 one-letter and 26 * 26 two-letter names make 702. The counter is set back to 701 so that
    // it stays at the limit and a later attempt ends here again.
    if (k >= 702) {
      --gVariableCounters[type];
      Warn("@NoMoreVariable:No more %s variable registers.", kTypes[type]);
      return;
    }
    name = std::string(1, kLetters[type]);
    if (k < 26) {
      name += alphabet[k];
    } else {
      // Two-letter names follow Z: index 26 gives "AA", 27 gives "AB" and 701 gives "ZZ".
      name += alphabet[k / 26 - 1];
      name += alphabet[k % 26];
    }
    // Searches the list as plain text, so a name that is merely part of a longer one is passed
    // over too. This errs on the side of skipping a free name, not of reusing a taken one.
    if (variables.find(name) == std::string::npos) break;
  }
  if (variables.find("_______") == std::string::npos) variables += "_______|";
  variables += name + "|";
  // Declarations are kept together at the top, because WrapResult takes what follows the last of
  // them as the value.
  int at = 0;
  while (at < static_cast<int>(lines.size()) && strncasecmp(lines[at].c_str(), "local ", 6) == 0) ++at;
  InsertLine(Format("local %s %s", kTypes[type], name.c_str()), at);
  // A line was added above the caret, so the line number grows by one to keep the caret in its
  // text.
  ++line;
  Refresh();
}

void ACSelect::InsertSpecialVariable(const std::string& entry) {
  const std::string shown = ACLookup(entry.c_str());
  const size_t cut = shown.find(" - ");
  InsertArgument(cut == std::string::npos ? shown : shown.substr(0, cut));
}

void ACSelect::InsertChannel(const std::string& entry) {
  const int number = std::atoi(entry.c_str());
  // The entry starts with its number, which atoi reads. A channel is written with one percent sign
  // and a bitmap with two: "3 ..." gives "%3" and "4 [BIT]" gives "%%4". In the format strings
  // each percent sign is doubled.
  InsertArgument(entry.find("[BIT]") != std::string::npos ? Format("%%%%%d", number) : Format("%%%d", number));
}

void ACSelect::InsertFieldFromList(const std::string& entry) {
  std::string field = entry.substr(0, entry.find(' '));
  std::string text = field;
  // In the raster calculator a field belongs to a channel's table, so the selected channel must go
  // in first. Into a fresh call the channel is inserted as the first argument; in an empty mode
  // the complete call is built, for example "FieldValueMin(%3, Area)" for channel 3.
  if (kind == kRaster && selectedChannel >= 0 && selectedChannel < static_cast<int>(channelEntries.size())) {
    const std::string& channel = channelEntries[selectedChannel];
    if (mode == kArgument && placed == 0) {
      InsertChannel(channel);
    } else if (mode == kNone) {
      const std::string function = selectedFunction.empty() ? "FieldValueMin" : selectedFunction;
      const std::string name = function.substr(0, function.find('('));
      const int number = std::atoi(channel.c_str());
      // A function with three arguments gets the constant 1 as its third.
      text = function.find("a,b,c") != std::string::npos
                 ? Format("%s(%%%d, %s, 1)", name.c_str(), number, field.c_str())
                 : Format("%s(%%%d, %s)", name.c_str(), number, field.c_str());
    }
  }
  if (mode == kArgument && (pending == 0 || placed >= 2)) return;
  InsertArgument(text);
}

void ACSelect::KeypadPressed(const std::string& token) {
  // The order matters: SyncFromText takes over typed text and sets the caret to its end, after
  // which the real caret of the view replaces that position.
  SyncFromText();
  SetCharLineFromCaret();
  if (token == "C")
    ClearExpression();
  else if (token == "P")
    ToggleSign();
  else if (token == "N")
    NewLine();
  else if (token == "B")
    Backspace();
  else if (token == "E")
    ClearEntry();
  else if (token == " + " || token == " - " || token == " * " || token == " / " || token == " = " || token == "(" ||
           token == ")")
    InsertOperator(token);
  else if (token.size() == 1 && (std::isdigit(static_cast<unsigned char>(token[0])) || token[0] == '.'))
    InsertNumber(token);
  // Done for every token, including those that matched no case above, so the button follows the
  // text as it now is.
  if (view) view->SetRunSensitive(!ExpressionText().empty());
}

std::vector<std::string> ACSelect::Categories() const {
  std::vector<std::string> out;
  for (const Category& c : kCategories)
    if (c.kinds & (kind == kRaster ? 2 : 1)) out.push_back(ACLookup(c.key));
  return out;
}

// The category is compared in its translated form, as Categories returned it. The result is
// translated too, so its indexes match what the list shows. An unknown category gives an empty
// list.
std::vector<std::string> ACSelect::FillFunctionList(const std::string& category) const {
  for (const Category& c : kCategories) {
    if (!(c.kinds & (kind == kRaster ? 2 : 1)) || ACLookup(c.key) != category) continue;
    const char* entries = c.entries;
    // Tells the two null lists apart by the second character of the key: "A" in
    // "@AttributeStatistics", "@" in "@@Variables".
    if (!entries && c.key[1] == 'A') entries = kind == kRaster ? kRasterAttributeStatistics : kFieldStatistics;
    std::vector<std::string> out = SplitBars(entries ? entries : variables.c_str());
    for (std::string& e : out) e = ACLookup(e.c_str());
    return out;
  }
  return {};
}

void ACSelect::FunctionEntryChosen(const std::string& category, int index) {
  // The list is built again, so the index must come from the list as it currently stands; the
  // check below covers an outdated one.
  const std::vector<std::string> entries = FillFunctionList(category);
  if (index < 0 || index >= static_cast<int>(entries.size())) return;
  SetCharLineFromCaret();
  const std::string& entry = entries[index];
  // Relational entries go by index, since a text such as "If a = b" has no bracket and
  // InsertFunction would ignore it.
  if (category == ACLookup("@@Relational"))
    InsertRelational(index);
  else if (category == ACLookup("@@Variables"))
    UseVariableEntry(entry);
  else if (category == ACLookup("@SpecialVariables:Special Variables"))
    InsertSpecialVariable(entry);
  else if (category == ACLookup("@@Constants"))
    InsertArgument(entry);
  else
    InsertFunction(entry);
}

// Builds the entries for the field list, leaving out types outside 1 to 4. The name comes first,
// padded to ten characters, because FieldNames and InsertFieldFromList get it back by cutting at
// the first blank. A field without a description shows its name twice.
void ACSelect::SetFieldNames() {
  fieldEntries.clear();
  if (!sourceAttributes) return;
  const int count = GDBGetNumFields(sourceAttributes);
  for (int i = 0; i < count; ++i) {
    const int type = GDBGetFieldType(sourceAttributes, i);
    if (type < 1 || type > 4) continue;
    const char* name = GDBGetFieldName(sourceAttributes, i);
    const char* desc = GDBGetFieldDesc(sourceAttributes, i);
    if (!name) continue;
    const std::string shown = std::strchr(name, ' ') ? Format("'%s'", name) : std::string(name);
    fieldEntries.push_back(Format("%-10s %s", shown.c_str(), desc && *desc ? desc : name));
  }
}

std::vector<std::string> ACSelect::GetFilesAndSelection(int* current) const {
  std::vector<std::string> names;
  if (current) *current = -1;
  TYRNProject* project = TYRNGetCurrentProject();
  FMFileManager* files = project ? project->GetFileManager() : nullptr;
  for (int n = 0; files && files->GetEntryAt(n); ++n) {
    FMGDBFile* entry = files->GetEntryAt(n);
    FILE* fp = entry->GetGDBFile();
    if (!fp || !entry->GetPath()) continue;
    bool raster = false;
    {
      IMPFatalScope nonFatal;
      raster = GDBChanNum(fp) > 0 || GDBSegNext(fp, 101, 0) > 0;
    }
    if (!raster) continue;
    // The index counts the listed files, not those of the file manager, because files without
    // channels or bitmaps are skipped. It stays -1 when the source isn't in the list.
    if (current && sourceFile && entry->GetTYRNFile() == sourceFile) *current = static_cast<int>(names.size());
    names.push_back(entry->GetPath());
  }
  return names;
}

// Channels come first, then the segments of type 101 as bitmaps. InsertChannel reads the number at
// the start of an entry and looks for "[BIT]", and the substitute texts used without a description
// follow that form.
std::vector<std::string> ACSelect::ChannelEntriesOfSource() const {
  std::vector<std::string> entries;
  FILE* fp = sourceFile ? sourceFile->GetFilePointer() : nullptr;
  if (!fp) return entries;
  const int channels = GDBChanNum(fp);
  for (int c = 1; c <= channels; ++c) {
    TYRNLayer* layer = sourceFile->GetLayerRef(2, c);
    char* description = layer ? layer->GetFullDescription(0, 0) : nullptr;
    entries.push_back(description ? description : std::to_string(c));
    // The description belongs to the caller and has been copied into the entry by now; free
    // accepts a null pointer.
    std::free(description);
  }
  for (int segment = GDBSegNext(fp, 101, 0); segment > 0; segment = GDBSegNext(fp, 101, segment)) {
    TYRNLayer* layer = sourceFile->GetLayerRef(101, segment);
    char* description = layer ? layer->GetFullDescription(0, 0) : nullptr;
    entries.push_back(description ? description : std::to_string(segment) + " [BIT]");
    std::free(description);
  }
  return entries;
}

std::vector<std::string> ACSelect::FieldNames() const {
  std::vector<std::string> names;
  for (const std::string& e : fieldEntries) names.push_back(e.substr(0, e.find(' ')));
  return names;
}

// Gives -1 both without an attribute table and for an unknown field, so callers need no separate
// test.
int ACSelect::FieldTypeOf(const std::string& name) const {
  if (!sourceAttributes) return -1;
  const int index = GDBGetFieldIndex(sourceAttributes, name.c_str());
  return index < 0 ? -1 : GDBGetFieldType(sourceAttributes, index);
}

void ACSelect::SplitAtDelimiters(const std::string& text, std::vector<std::string>* tokens,
                                 std::vector<std::string>* runs) const {
  // A delimiter that occurs in some field name loses its effect for the whole expression. With a
  // field "A-B" the text "A-B*2" gives the token "A-B", but "C-D" also stays in one piece.
  std::string delimiters = kDelimiters;
  for (const std::string& name : FieldNames())
    for (char c : name)
      if (c != ' ') delimiters.erase(std::remove(delimiters.begin(), delimiters.end(), c), delimiters.end());
  tokens->clear();
  runs->clear();
  size_t at = 0;
  for (;;) {
    const size_t tokenStart = text.find_first_not_of(delimiters, at);
    // The runs are the text around the tokens and number one more than they do, with empty strings
    // where nothing stands. "a+b" gives the tokens "a" and "b" and the runs "", "+" and "", so
    // joining them in turn restores the text.
    runs->push_back(text.substr(at, tokenStart == std::string::npos ? std::string::npos : tokenStart - at));
    if (tokenStart == std::string::npos) break;
    const size_t tokenEnd = text.find_first_of(delimiters, tokenStart);
    tokens->push_back(
        text.substr(tokenStart, tokenEnd == std::string::npos ? std::string::npos : tokenEnd - tokenStart));
    if (tokenEnd == std::string::npos) {
      runs->push_back("");
      break;
    }
    at = tokenEnd;
  }
}

// A single value exists only if each channel or field is the argument of a statistic, directly
// behind its opening bracket: "ChanMax(%1) - 2" qualifies, "%1 - 2" doesn't. Text without
// references qualifies as well. The result also sets the view's button.
bool ACSelect::UpdateSingleValueAvailability() {
  const std::string text = ExpressionText();
  // Each reference is the position of its first character.
  std::vector<size_t> references;
  if (kind == kRaster) {
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '%') continue;
      size_t j = i + 1;
      while (j < text.size() && text[j] == ' ') ++j;
      if (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '%' || text[j] == '{')) {
        references.push_back(i);
        // Continues behind the second sign, so that "%%4" counts as one reference.
        if (text[j] == '%') i = j;
      }
    }
  } else {
    const std::vector<std::string> names = FieldNames();
    std::vector<std::string> tokens;
    std::vector<std::string> runs;
    SplitAtDelimiters(text, &tokens, &runs);
    // The position of a token is the summed length of the runs and tokens before it.
    size_t at = 0;
    for (size_t t = 0; t < tokens.size(); ++t) {
      at += runs[t].size();
      if (std::find(names.begin(), names.end(), tokens[t]) != names.end()) references.push_back(at);
      at += tokens[t].size();
    }
  }
  bool ok = true;
  for (size_t reference : references) {
    size_t p = reference;
    while (p > 0 && (text[p - 1] == ' ' || text[p - 1] == '%')) --p;
    bool passes = false;
    if (p > 0 && text[p - 1] == '(') {
      size_t end = p - 1;
      size_t start = end;
      while (start > 0 && (std::isalnum(static_cast<unsigned char>(text[start - 1])) || text[start - 1] == '_'))
        --start;
      // The word directly before the bracket. It is empty for plain grouping brackets, and the
      // reference then fails.
      const std::string name = text.substr(start, end - start);
      if (!name.empty()) {
        if (kind == kRaster)
          passes = IsStatisticsEntry(kChannelStatistics, name + "(a)") ||
                   IsStatisticsEntry(kRasterAttributeStatistics, name + "(a,b)");
        else
          passes = IsStatisticsEntry(kFieldStatistics, name + "(a)");
      }
    }
    if (!passes) {
      ok = false;
      break;
    }
  }
  if (view) view->SetSingleValueSensitive(ok);
  return ok;
}

// -------------------------------------------------------------- translation

bool ACSelect::CopyKeywordAndBlanks(const std::string& text, size_t* at, std::string* out) {
  // Copies the four letters of "then" or "else" and the blanks behind them, moving the position
  // along. The result tells whether a nested if follows.
  const size_t n = std::min<size_t>(4, text.size() - *at);
  out->append(text, *at, n);
  *at += n;
  while (*at < text.size() && IsBlank(text[*at])) *out += text[(*at)++];
  return StartsWithNoCase(text, *at, "if(") || StartsWithNoCase(text, *at, "if ");
}

void ACSelect::OpenBranchValue(const std::string& text, size_t* at, std::string* out, const char*) {
  // A branch that starts with a nested if gets no call of its own, because the branches inside it
  // receive theirs.
  if (!CopyKeywordAndBlanks(text, at, out)) *out += "Call Result(";
}

void ACSelect::CloseBranchValue(const std::string&, size_t, std::string* out) {
  // Puts the bracket behind the value and before the trailing blanks, so "5\n" becomes "5)\n" and
  // the line break survives. A branch that ends in a nested endif opened no call and must not be
  // closed.
  size_t end = out->size();
  while (end > 0 && IsBlank((*out)[end - 1])) --end;
  if (end >= 5 && strncasecmp(out->c_str() + end - 5, "endif", 5) == 0) return;
  const std::string blanks = out->substr(end);
  out->resize(end);
  *out += ")";
  *out += blanks;
}

// Covers records that don't meet the condition: without this branch nothing would be called for
// them.
void ACSelect::AddMissingElse(std::string* out) { *out += "else\n   call SkipShape()\n"; }

// Turns the value in each branch into a call in one pass over the text. "if (a > 1)
// then\n5\nelse\n6\nendif" becomes "if (a > 1) then\nCall Result(5)\nelse\nCall Result(6)\nendif".
std::string ACSelect::ConvertIfBlocks(const std::string& text, const char* prefix) {
  std::string out;
  out.reserve(text.size() + 120);
  bool elseSeen = false;
  size_t at = 0;
  while (at < text.size()) {
    // The blank keeps "elseif" from being taken for "else"; it is handled separately below.
    const bool blankAfter4 = at + 4 < text.size() && IsBlank(text[at + 4]);
    if ((StartsWithNoCase(text, at, "then") || StartsWithNoCase(text, at, "else")) && blankAfter4) {
      if (StartsWithNoCase(text, at, "else")) {
        elseSeen = true;
        CloseBranchValue(text, at, &out);
      }
      OpenBranchValue(text, &at, &out, prefix);
      continue;
    }
    const bool elseif = StartsWithNoCase(text, at, "elseif") && at + 6 < text.size() && IsBlank(text[at + 6]);
    const bool endif = StartsWithNoCase(text, at, "endif") && (at + 5 >= text.size() || IsBlank(text[at + 5]));
    if (elseif || endif) {
      // The value ends before the keyword, so it is closed first, and a missing else is added
      // next; the keyword itself is then copied letter by letter.
      CloseBranchValue(text, at, &out);
      if (endif && !elseSeen) AddMissingElse(&out);
    }
    out += text[at++];
  }
  return out;
}

// Makes a procedure body that hands the value of the expression to Result. With an if the calls go
// into the branches. Otherwise the value is wrapped as a whole, below any declarations: "local
// double dA\ndA*2" becomes "local double dA\ncall Result(dA*2)".
std::string ACSelect::WrapResult(const std::string& text) {
  const std::string lower = Lower(text);
  if (lower.find("if ") != std::string::npos || lower.find("if(") != std::string::npos)
    return ConvertIfBlocks(text, nullptr);
  const size_t local = lower.rfind("local");
  if (local != std::string::npos) {
    const size_t lineBreak = text.find('\n', local);
    // Nothing follows the last declaration, so there is no value to wrap.
    if (lineBreak == std::string::npos) return text;
    size_t rest = lineBreak;
    while (rest < text.size() && text[rest] == '\n') ++rest;
    return Format("%s\ncall Result(%s)", text.substr(0, lineBreak).c_str(), text.substr(rest).c_str());
  }
  return Format("call Result(%s)", text.c_str());
}

// Builds a program that prints one value. Field names are put in quotes, so FieldValueMax(Area)
// becomes FieldValueMax("Area"). While an ACSingleValueOutput exists, the printed text arrives in
// ShowSingleValue.
std::string ACSelect::BuildSingleValueProgram(const std::string& text) {
  std::string type = text.find('"') != std::string::npos ? "string" : "double";
  const std::vector<std::string> names = FieldNames();
  std::vector<std::string> tokens;
  std::vector<std::string> runs;
  SplitAtDelimiters(text, &tokens, &runs);
  std::string rebuilt = runs.empty() ? "" : runs[0];
  for (size_t t = 0; t < tokens.size(); ++t) {
    if (std::find(names.begin(), names.end(), tokens[t]) != names.end()) {
      rebuilt += "\"" + tokens[t] + "\"";
      // Type code 3 is the text type here: a value taken from such a field needs a string
      // variable.
      if (FieldTypeOf(tokens[t]) == 3) type = "string";
    } else {
      rebuilt += tokens[t];
    }
    if (t + 1 < runs.size()) rebuilt += runs[t + 1];
  }
  return Format("local %s value\nvalue = %s\nprint value", type.c_str(), rebuilt.c_str());
}

VORNNode* ACSelect::ParseProgram(const char* programName, const std::string& text) {
  const VORNRunnerHooks* links = VORNGetRunnerHooks();
  if (!links || !links->setSourceText || !links->parseProcedure) return nullptr;
  // The interpreter's own syntax error hook is switched off during parsing, since the error is
  // reported below in terms of the expression. It must be put back before the first return.
  void (*former)(const char*) = links->setSyntaxErrorHook ? links->setSyntaxErrorHook(nullptr) : nullptr;
  links->setSourceText(text.c_str());
  const std::string name = Format("%s-%s", expressionName.c_str(), programName);
  VORNNode* procedure = links->parseProcedure(name.c_str());
  if (links->setSyntaxErrorHook) links->setSyntaxErrorHook(former);
  if (procedure) return procedure;
  const char* error = links->lastErrorText ? links->lastErrorText(links->currentSession()) : nullptr;
  int number = 0;
  // Skips the five characters of "line " to read the number; without one it stays 0, and the
  // general message is used.
  if (const char* at = error ? std::strstr(error, "line ") : nullptr) number = std::atoi(at + 5);
  const std::string expression = view ? view->ExpressionText() : ExpressionText();
  std::vector<std::string> expressionLines;
  {
    size_t start = 0;
    for (;;) {
      const size_t end = expression.find('\n', start);
      expressionLines.push_back(expression.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  // Just for this program the number is taken as a line of the expression, and only within its
  // range; otherwise the whole expression is quoted.
  if (std::strcmp(programName, "ColumnCompute") == 0 && number >= 1 &&
      number <= static_cast<int>(expressionLines.size()))
    IMPError(-1, IMP_WARNING, ACLookup("@ExpressionSyntaxError:Syntax error in expression on line %d: '%s'.\n").c_str(),
             number, expressionLines[number - 1].c_str());
  else
    IMPError(-1, IMP_WARNING, ACLookup("@CannotParseExpression:Cannot parse expression '%s'.\n").c_str(),
             expression.c_str());
  return nullptr;
}

void ACSelect::ShowSingleValue(const char* text) {
  // Text that starts with a line break is ignored, so a separately printed break can't replace the
  // value on display.
  if (!text || text[0] == '\n') return;
  std::string shown = text;
  while (!shown.empty() && shown.back() == '\n') shown.pop_back();
  const std::string message = Format("%s: %s", ACLookup("@@Result").c_str(), shown.c_str());
  status = message;
  if (view) view->SetStatus(message);
  Debug("%s\n", message.c_str());
  if (view) view->Inform(ACLookup("@SingleValueResult:Single Value Result"), message);
  Stop();
}

void ACSelect::Stop() {
  // A raster model ends after the block of lines it is processing.
  const VORNScriptTables* tables = VORNGetScriptTables();
  // Must come before the flag is cleared, which shows whether a calculation is still under way.
  if (running && tables && tables->StopModelAfterTile) tables->StopModelAfterTile();
  running = 0;
  if (view) view->SetStopSensitive(false);
}

// ------------------------------------------------------ the expression library

void ACSelect::DisplayWarning(const std::string& text) {
  if (view && !text.empty()) view->Warn(text);
}

void ACSelect::NewExpression() {
  // "New" stands for an expression without a name of its own. Both ways of saving refuse it as a
  // name.
  expressionName = "New";
  ClearExpression();
}

// Expressions are numbered from 1, which leaves 0 free for "not found". The search ends at the
// first number without a name, so the names must be kept without gaps. Case is ignored.
int ACSelect::FindExpression(const std::string& name) {
  if (!store) return 0;
  for (int k = 1;; ++k) {
    const char* stored = store->Get(Format(GetNameKeyFormat(), k).c_str());
    if (!stored) return 0;
    if (strcasecmp(stored, name.c_str()) == 0) return k;
  }
}

// Returns the number the expression had, or 0 if there was none. With removeName 0 the name keeps
// its place and just the text goes.
int ACSelect::RemoveExpression(const std::string& name, int removeName) {
  const int k = FindExpression(name);
  if (!k) return 0;
  if (removeName) store->Set(Format(GetNameKeyFormat(), k).c_str(), nullptr);
  const std::string textKey = Format(GetExpressionKeyFormat(), k);
  if (store->Get(textKey.c_str())) store->Set(textKey.c_str(), nullptr);
  return k;
}

std::vector<std::string> ACSelect::OpenExpressionNames() {
  std::vector<std::string> names;
  if (!store) return names;
  for (int k = 1;; ++k) {
    const char* stored = store->Get(Format(GetNameKeyFormat(), k).c_str());
    if (!stored) break;
    names.push_back(stored);
  }
  if (names.empty())
    IMPError(-1, IMP_WARNING, "%s", ACLookup("@NoExpressionsExist:No expressions exist for this layer.\n").c_str());
  return names;
}

void ACSelect::_LoadExpression(const std::string& name) {
  if (name.empty() || !store) return;
  // Clears first, so a load that fails below leaves an empty expression named "New", not the
  // former one.
  NewExpression();
  const int k = FindExpression(name);
  if (!k) {
    IMPError(-1, IMP_WARNING, ACLookup("@ExpressionDoesNotExist:Expression %s does not exist.\n").c_str(),
             name.c_str());
    return;
  }
  const char* text = store->Get(Format(GetExpressionKeyFormat(), k).c_str());
  if (!text) {
    IMPError(-1, IMP_WARNING, ACLookup("@CouldNotLoadExpression:Could not load expression %s.\n").c_str(),
             name.c_str());
    return;
  }
  expressionName = name;
  lines.clear();
  // Bars are the line breaks of the stored form, as _SaveExpression writes them. Empty lines are
  // dropped.
  for (const std::string& l : SplitBars(text))
    if (!l.empty()) lines.push_back(l);
  for (const std::string& l : lines) {
    if (strncasecmp(l.c_str(), "local ", 6) != 0) continue;
    std::vector<std::string> words;
    std::string word;
    // The added blank makes sure that the last word is also collected.
    for (char c : l + " ") {
      if (c == ' ') {
        if (!word.empty()) words.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
    // Words 0 and 1 are "local" and the type; the names follow, separated by blanks or commas.
    // "local double dA,dB" adds dA and dB to the variables, so they are offered in the list and
    // UseVariableEntry won't hand them out again.
    for (size_t w = 2; w < words.size(); ++w) {
      size_t start = 0;
      for (;;) {
        const size_t comma = words[w].find(',', start);
        const std::string part = words[w].substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!part.empty()) {
          const std::vector<std::string> known = SplitBars(variables.c_str());
          if (std::find(known.begin(), known.end(), part) == known.end()) variables += part + "|";
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    }
  }
  line = lines.empty() ? 0 : static_cast<int>(lines.size()) - 1;
  column = lines.empty() ? 0 : static_cast<int>(lines.back().size());
  Reindent();
  Refresh();
  if (view) {
    view->SetRunSensitive(true);
    view->SetSaveSensitive(true);
  }
}

// Whether there is something to save and somewhere it may go.
bool ACSelect::CanSave() {
  if (lines.empty()) {
    if (view) view->Beep();
    return false;
  }
  if (!store) return false;
  if (!store->Editable()) {
    IMPError(-1, IMP_WARNING, "%s",
             ACLookup("@CannotSaveExpression:Cannot save expression.  Layer is read-only.\n").c_str());
    return false;
  }
  return true;
}

void ACSelect::SaveExpression(const char* name) {
  if (!CanSave()) return;
  pendingName.clear();
  if (name && strcasecmp(name, "New") != 0) {
    pendingName = name;
    // Saving under the known name replaces the stored expression without a question. The removal
    // frees its number, and _SaveExpression then takes the first free one.
    RemoveExpression(name, 1);
    _SaveExpression();
  }
  // Without a name the dialog opens its name prompt, which ends in
  // SaveExpressionAs.
}

void ACSelect::SaveExpressionAs(const std::string& name) {
  if (!CanSave()) return;
  // The two work together through pendingName: the check sets it, and the save reads it.
  if (ValidateNewExpressionName(name)) _SaveExpression();
}

bool ACSelect::ValidateNewExpressionName(const std::string& name) {
  // Stays empty until every check has passed, so _SaveExpression does nothing after a refusal.
  pendingName.clear();
  if (name.empty()) return false;
  if (strcasecmp(name.c_str(), "New") == 0) {
    IMPError(-1, IMP_WARNING, ACLookup("@ReservedExpressionName:'%s' is a reserved expression name.\n").c_str(),
             name.c_str());
    return false;
  }
  if (FindExpression(name)) {
    const std::string question = Format("%s '%s'?", ACLookup("@FileOverwrite:OverWrite").c_str(), name.c_str());
    // Answer 1 is the first button, "No". Without a view nobody can agree, so an existing
    // expression isn't replaced.
    if (!view || view->Ask("Warning: Expression Exists!", question, "@@No|@@Yes") == 1) return false;
    if (!RemoveExpression(name, 1)) {
      IMPError(-1, IMP_WARNING, ACLookup("@CouldNotReplaceExpression:Could not replace expression %s.\n").c_str(),
               name.c_str());
      return false;
    }
  }
  pendingName = name;
  return true;
}

void ACSelect::_SaveExpression() {
  if (pendingName.empty() || !store) return;
  expressionName = pendingName;
  int k = 1;
  // Takes the number that already has this name, or else the first free one: with "A" and "B"
  // stored, "C" gets 3.
  for (;; ++k) {
    const std::string key = Format(GetNameKeyFormat(), k);
    const char* stored = store->Get(key.c_str());
    if (!stored) {
      store->Set(key.c_str(), expressionName.c_str());
      break;
    }
    if (strcasecmp(stored, expressionName.c_str()) == 0) break;
  }
  // The view's text has precedence, so typing not yet read into the lines is saved too.
  std::string text = view ? view->ExpressionText() : ExpressionText();
  std::replace(text.begin(), text.end(), '\n', '|');
  store->Set(Format(GetExpressionKeyFormat(), k).c_str(), text.c_str());
  store->Commit();
}

// ------------------------------------------------------------ the session

ACScriptSession::ACScriptSession(const char* name, const std::vector<Intrinsic>& intrinsics) {
  // The interpreter fills its tables as it starts.
  VORNInitInterpreter();
  const VORNRunnerHooks* links = VORNGetRunnerHooks();
  const VORNScriptTables* tables = VORNGetScriptTables();
  if (!links || !tables || !links->createSession || !tables->AddIntrinsic) return;
  // Kept so that the destructor can make the earlier session current again.
  former = links->currentSession ? links->currentSession() : nullptr;
  session = links->createSession(name);
  // A failed start leaves the session null; the other methods test for that and do nothing.
  if (!session) return;
  // The new session must be current before the context is pushed and the functions are added. The
  // destructor undoes these steps in reverse, using the names noted here.
  links->selectSession(session);
  links->pushContext(71);
  for (const Intrinsic& i : intrinsics) {
    tables->AddIntrinsic(i.name, i.handler, i.signature);
    intrinsicNames.push_back(i.name);
  }
}

ACScriptSession::~ACScriptSession() {
  const VORNRunnerHooks* links = VORNGetRunnerHooks();
  const VORNScriptTables* tables = VORNGetScriptTables();
  if (!session || !links || !tables) return;
  // Functions, globals and the procedure are removed while this session is still current; after
  // that the context is popped, the session destroyed and the former one selected.
  for (const std::string& n : intrinsicNames)
    if (tables->RemoveIntrinsic) tables->RemoveIntrinsic(n.c_str());
  for (const std::string& n : globalNames)
    if (tables->RemoveGlobalVariable) tables->RemoveGlobalVariable(n.c_str());
  if (procedure && links->destroySymbolEntry) links->destroySymbolEntry(procedure);
  links->popContext();
  if (links->destroySession) links->destroySession(session);
  links->selectSession(former);
}

// Takes over the value node: it is freed here when it can't be added, so the caller must not use
// or free it afterwards. A global added earlier under the same name is replaced.
void ACScriptSession::AddGlobal(const char* name, VORNNode* value) {
  const VORNScriptTables* tables = VORNGetScriptTables();
  if (!session || !tables || !tables->AddGlobalVariable) {
    FreeValueNode(value);
    return;
  }
  if (tables->RemoveGlobalVariable && std::find(globalNames.begin(), globalNames.end(), name) != globalNames.end())
    tables->RemoveGlobalVariable(name);
  tables->AddGlobalVariable(name, value);
  globalNames.push_back(name);
}

// May return null, without a session for instance, so callers have to check the pointer.
double* ACScriptSession::Number(const char* name) {
  const VORNScriptTables* tables = VORNGetScriptTables();
  return session && tables && tables->GlobalNumber ? tables->GlobalNumber(name) : nullptr;
}

void ACScriptSession::Run() {
  const VORNRunnerHooks* links = VORNGetRunnerHooks();
  // Does nothing until a procedure has been set. Success or failure has to be read from ErrorState
  // afterwards.
  if (session && procedure && links && links->runProtected) links->runProtected(procedure);
}

// Also 0 without a session, so 0 alone doesn't prove that something ran.
int ACScriptSession::ErrorState() {
  const VORNRunnerHooks* links = VORNGetRunnerHooks();
  return session && links && links->getStatus ? links->getStatus(session) : 0;
}

void ACScriptSession::ClearErrorState() {
  const VORNRunnerHooks* links = VORNGetRunnerHooks();
  if (session && links && links->setStatus) links->setStatus(session, 0);
}

// ------------------------------------------------------ the one-value print

namespace {
// The print handler receives just the text, so the calculator it serves is kept here. There is
// room for one at a time.
ACSelect* gPrinting = nullptr;
}  // namespace

ACSingleValueOutput::ACSingleValueOutput(ACSelect* c) : calculator(c) {
  // Without a calculator no handler is installed, and the destructor then has none to restore.
  if (!calculator) return;
  // Set before the handler goes in, so that the first printed text already finds its calculator.
  gPrinting = calculator;
  former = InstallPrintfHandler([](const char* text) {
    if (gPrinting) gPrinting->ShowSingleValue(text);
  });
}

ACSingleValueOutput::~ACSingleValueOutput() {
  if (!calculator) return;
  // The earlier handler is back in place before the pointer is cleared.
  InstallPrintfHandler(former);
  gPrinting = nullptr;
}
