// The query-by-example dialog: statements parsed, built and listed, the named equations in the layer's
// metadata, the attribute and value lists, and the query run that replaces the selection.
#include "cv/editing/qbeselect.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/gdbquery.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/render/renderers/abstractmap.h"
#include "base/xom/dispatcher.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/panels/fieldlist.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/window.h"

namespace {

// The values double as the item positions of connectiveRadio, whose list is AND, then OR, so the
// two orders must stay in step. Where a connective is stored or returned, -1 means there is none.
enum { kAnd = 0, kOr = 1 };
// The furthest position at which ParseStatement accepts the first operator character of a
// statement.
const int kMaxBeforeOperator = 126;
// Entry, SetEntry and the reading of the title's description share this number; with another one,
// equations already stored would no longer be found.
const int kMetadataKind = 116;
// Texts can just be compared for equality, so string fields get the short list below and other
// fields this one.
const char* const kOperators = "=|<|>|<=|>=|<>";
const char* const kStringOperators = "=|<>";

// The word as the catalogue gives it. Body and ParseStatement recognise a connective by this same
// text, ignoring case.
std::string Word(int connective) { return NLSLookup(connective == kOr ? "@@OR" : "@@AND"); }

// Strips blanks and tabs. The test for npos covers an empty or all-blank string. For "  ab " the
// first character is at 2 and the last at 3, which gives a length of 2.
std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  return a == std::string::npos ? std::string() : s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

bool SameNoCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// The menu's first item, as its key or as the catalogue's text of it.
bool IsNew(const std::string& name) { return SameNoCase(name, "@@New") || SameNoCase(name, NLSLookup("@@New")); }

// One part of a statement: its text without quotes and the quote it had.
struct Token {
  std::string text;
  // A single quote marks an attribute name and a double quote a text; 0 means the part had no
  // quotes.
  char quote;
};

// Blank-separated parts; a part opened by a single or double quote runs to
// the closing quote, blanks and all.
std::vector<Token> Split(const std::string& s) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i >= s.size()) break;
    Token t{std::string(), 0};
    if (s[i] == '\'' || s[i] == '"') {
      t.quote = s[i];
      // Without a closing quote the part runs to the end of the string. Otherwise it ends at the
      // quote, even when no blank follows.
      const size_t close = s.find(t.quote, i + 1);
      t.text = s.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
      i = close == std::string::npos ? s.size() : close + 1;
    } else {
      // An unquoted part ends at the next blank, so a quote in the middle of a word stays part of
      // its text.
      const size_t end = s.find_first_of(" \t", i);
      t.text = s.substr(i, end == std::string::npos ? std::string::npos : end - i);
      i = end == std::string::npos ? s.size() : end;
    }
    out.push_back(t);
  }
  return out;
}

// Puts back single quotes only. A text that was in double quotes comes out bare, and LoadEquation
// adds those again where the field calls for them.
std::string Quoted(const Token& t) { return t.quote == '\'' ? "'" + t.text + "'" : t.text; }

// The row without its trailing connective word, and which word it was.
std::string Body(const std::string& row, int* connective) {
  *connective = -1;
  // The blank in front of the word belongs to the match: "A = BRAND" does not end in " AND" and
  // stays whole, while "A > 5 AND" gives "A > 5" and kAnd.
  for (int c : {kAnd, kOr}) {
    const std::string tail = " " + Word(c);
    if (row.size() >= tail.size() && SameNoCase(row.substr(row.size() - tail.size()), tail)) {
      *connective = c;
      return row.substr(0, row.size() - tail.size());
    }
  }
  return row;
}

// The query language reads attribute names in double quotes and texts in
// single quotes, where a backslash escapes: the rows' quotes are exchanged,
// and a quote or backslash inside a text is escaped first so that a value
// such as O'Brien stays one literal.
std::string QueryQuotes(const std::string& text) {
  // First pass: inText is true between double quotes, and only there are single quotes and
  // backslashes escaped. The single quotes around attribute names are left for the exchange below.
  std::string escaped;
  bool inText = false;
  for (char c : text) {
    if (c == '"') inText = !inText;
    if (inText && (c == '\'' || c == '\\')) escaped += '\\';
    escaped += c;
  }
  std::string out;
  // Second pass: an escaped character is copied together with its backslash, so it escapes the
  // exchange. (NAME = "O'Brien") became (NAME = "O\'Brien") above and now ends as (NAME =
  // 'O\'Brien'). The character at position 0 is never exchanged; BuildEquationText puts a
  // parenthesis there.
  for (size_t i = 0; i < escaped.size(); ++i) {
    const char c = escaped[i];
    if (c == '\\' && i + 1 < escaped.size()) {
      out += c;
      out += escaped[++i];
    } else if (i > 0 && c == '"') {
      out += '\'';
    } else if (i > 0 && c == '\'') {
      out += '"';
    } else {
      out += c;
    }
  }
  return out;
}

// A value as the value list shows it.
std::string ValueText(GDBLayer_t* layer, int field, int type, const GDBField& value) {
  // Tested before the type, so that a missing value shows as NoData and not as the number that
  // stands for it.
  if (GDBIsNoData(layer, &value, field)) return "NoData";
  switch (type) {
    case GDB_FIELD_FLOAT:
      // The value is widened to double when it is passed, which is why a float field is formatted
      // as GDB_FIELD_DOUBLE too.
      return GDBFormatNumber(GDBGetFieldFormat(layer, field), GDB_FIELD_DOUBLE, value.f);
    case GDB_FIELD_DOUBLE:
      return GDBFormatNumber(GDBGetFieldFormat(layer, field), GDB_FIELD_DOUBLE, value.d);
    case GDB_FIELD_INTEGER:
      return std::to_string(value.i);
    default:
      // A null string is shown as an empty value.
      return Trim(value.s ? value.s : "");
  }
}

}  // namespace

// ---------------------------------------------------------------- life

QBESelect::QBESelect(WUXParent* parentElement, GDBLayer_t* queried, int allowSave, int inSelection)
    : parent(parentElement), layer(queried), searchInSelection(inSelection), saveAllowed(allowSave) {
  // Without a layer the file name stays empty and the field count is 0, and the dialog is built
  // all the same.
  if (const char* name = layer ? fp2filename(File()) : nullptr) fileName = name;
  const int fields = layer ? GDBGetNumFields(layer) : 0;
  // One element more than there are fields, so the vectors are never empty. The separate flags
  // tell a field not yet collected from one whose list came out empty.
  valueCache.resize(fields + 1);
  valueCached.assign(fields + 1, 0);
  // The order matters: the fill methods write into the lists made here, and FillValueList needs
  // the attribute rows to turn the selected row into a field.
  BuildQBEDialog();
  FillEquationMenu(1);
  FillAttributeList();
  FillValueList(0);
  if (window) window->Popup(0, static_cast<const WUXArray*>(nullptr));
  // Comes last, as it puts the statement together from the selections made by the steps above.
  UpdateStatementText();
}

QBESelect::~QBESelect() {
  // The callbacks go first, so that the windows' own destroy events no longer reach this object.
  // The deletion is deferred where possible, since the destructor can follow from an event of
  // these same windows.
  for (WUXWindow* own : {prompt, window}) {
    if (!own) continue;
    own->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
    if (XOMDispatcher* dispatcher = XOMGetDispatcher())
      dispatcher->RequestDeferredDelete(own);
    else
      own->DestroyNow();
  }
}

// Mostly called from EventCB, which is still running on this object, so the deletion is left to
// the dispatcher. Without one it happens at once, and callers must not touch the dialog after this
// call.
void QBESelect::Close() {
  if (XOMDispatcher* dispatcher = XOMGetDispatcher())
    dispatcher->RequestDeferredDelete(this);
  else
    delete this;
}

FILE* QBESelect::File() const { return layer ? GDBLayer2fp(layer) : nullptr; }
int QBESelect::Segment() const { return layer ? layer->nSegment : 0; }

void QBESelect::Warn(const char* message) { IMPError(-1, IMP_WARNING, "%s", NLSLookup(message)); }

// Returns the number of the button chosen. Without a display the answer is 1, which ConfirmReplace
// takes as No, so nothing is overwritten unasked.
int QBESelect::Ask(int kind, const char* title, const char* text, const char* buttons) {
  WUXDisplay* display = parent ? parent->GetDisplay() : nullptr;
  return display ? display->PopupDialog(kind, title, text, buttons, 1) : 1;
}

// The format holds one %d, filled with the equation's number: QBE_NAME_%d with 3 looks up
// QBE_NAME_3. The result is null without a file or such an entry, and callers do not free it.
const char* QBESelect::Entry(const char* format, int n) {
  char key[64];
  std::snprintf(key, sizeof key, format, n);
  FILE* fp = File();
  return fp ? IMPWithoutFatal([&] { return GDBFetchMetaDataEntry(fp, kMetadataKind, Segment(), key); }) : nullptr;
}

// Does nothing without a file. DeleteEquation passes a null value to clear an entry.
void QBESelect::SetEntry(const char* format, int n, const char* value) {
  char key[64];
  std::snprintf(key, sizeof key, format, n);
  if (FILE* fp = File()) GDBSetMetaDataEntry(fp, kMetadataKind, Segment(), key, value);
}

// ---------------------------------------------------------------- equations

int QBESelect::FindEquationIndex(const char* name) {
  // Returns the number of the equation with this name, ignoring case, or else the first free
  // number, which is also what a null name gives. The scan ends at the first gap, so names have to
  // be numbered from 1 without holes; a replaced equation's slot is refilled by _SaveEquation.
  for (int n = 1;; ++n) {
    const char* stored = Entry("QBE_NAME_%d", n);
    if (!stored || (name && strcasecmp(stored, name) == 0)) return n;
  }
}

// The list and pendingConnective belong together: a row carries its AND or OR as its last word,
// except for the last row, whose connective waits in pendingConnective until another row follows.
void QBESelect::ResetStatements() {
  statements.clear();
  pendingConnective = -1;
}

// The chosen name is remembered in currentEquation, which Save uses later. The New item leaves an
// empty list to start from.
void QBESelect::LoadEquation() {
  currentEquation = equationMenu && equationMenu->GetText() ? equationMenu->GetText() : "";
  ResetStatements();
  if (IsNew(currentEquation)) {
    RefreshStatementList(0, -1);
    return;
  }
  IMPTrapCallHere([&] {
    // A name that is not stored gives the first free number here; if no equation text lies under
    // it, the warning below follows.
    const char* text = Entry("QBE_EQUATION_%d", FindEquationIndex(currentEquation.c_str()));
    const std::vector<Token> tokens = text ? Split(text) : std::vector<Token>();
    // Every statement is four parts; a text of another length is not one
    // this dialog wrote and is not read past its end.
    if (!text || tokens.empty() || tokens.size() % 4 != 0) {
      char message[512];
      std::snprintf(message, sizeof message, NLSLookup("@QBE_CouldNotLoadEqu:Could not load equation %s.\n"),
                    currentEquation.c_str());
      IMPError(-1, IMP_WARNING, "%s", message);
      return;
    }
    // The four parts of a group are attribute, operator, right side and connective. With 8 tokens
    // the groups start at 0 and 4.
    for (size_t g = 0; g < tokens.size(); g += 4) {
      const int field =
          FindAttribute((tokens[g].quote == '\'' ? "'" + tokens[g].text + "' *" : tokens[g].text + " *").c_str());
      // Split has removed the double quotes, so the right side of a string field gets them back,
      // unless single quotes mark it as an attribute.
      const bool text3 = field >= 0 && GDBGetFieldType(layer, field) == GDB_FIELD_STRING && tokens[g + 2].quote != '\'';
      std::string row = Quoted(tokens[g]) + " " + tokens[g + 1].text + " " +
                        (text3 ? "\"" + tokens[g + 2].text + "\"" : Quoted(tokens[g + 2]));
      // The last group's connective goes to pendingConnective instead of the row, as the list
      // expects. Any word there other than OR counts as AND.
      if (g + 4 < tokens.size())
        row += " " + tokens[g + 3].text;
      else
        pendingConnective = SameNoCase(tokens[g + 3].text, Word(kOr)) ? kOr : kAnd;
      statements.push_back(row);
    }
  });
  // The -1 says that no row was just added, so the rows are shown as they were built.
  RefreshStatementList(0, -1);
}

// Clears the equation's text, and its name as well if alsoName is set. The number is looked up
// first, because once the name is gone the search could no longer find it. Returns that number.
int QBESelect::DeleteEquation(const char* name, int alsoName) {
  const int n = FindEquationIndex(name);
  if (alsoName) SetEntry("QBE_NAME_%d", n, nullptr);
  if (Entry("QBE_EQUATION_%d", n)) SetEntry("QBE_EQUATION_%d", n, nullptr);
  return n;
}

// An equation with a proper name is overwritten without asking. A null name or the New item leads
// to the prompt, and saving then goes on in Accept.
void QBESelect::Save(const char* name) {
  if (statements.empty()) {
    if (WUXDisplay* display = parent ? parent->GetDisplay() : nullptr) display->Beep(90);
    return;
  }
  FILE* fp = File();
  // The same test decides in UpdateButtons whether the two save buttons become sensitive.
  if (!fp || !fpTestFlag(fp, 2) || !saveAllowed) {
    Warn("@QBE_CannotSaveEquReadOnly:Cannot save equation.  Layer is read-only.\n");
    return;
  }
  if (!name || IsNew(name)) {
    PromptEquationName();
    return;
  }
  newEquation = name;
  hasNewEquation = 1;
  // Clearing the old entry first frees its number, and _SaveEquation then takes the lowest free
  // one, so the equation keeps its place.
  DeleteEquation(name, 1);
  _SaveEquation();
}

// Clears the waiting name before any check, so that a refused name leaves nothing for
// _SaveEquation to store. Returns 1 only when newEquation has been set.
int QBESelect::ValidateNewEquationName(const char* text) {
  hasNewEquation = 0;
  newEquation.clear();
  if (!text || !*text) return 0;
  if (IsNew(text)) {
    char message[512];
    std::snprintf(message, sizeof message, NLSLookup("@QBE_ReservedEquName:'%s' is a reserved equation name.\n"), text);
    IMPError(-1, IMP_WARNING, "%s", message);
    return 0;
  }
  // The names are kept in the menu's own form, such as "@@New|Roads|Lakes", and are taken apart
  // here for the search.
  StringList items = TokenizeDelim2(equationNames.c_str(), "|");
  const int known = FindEntryInStringList(items, text) >= 0;
  DestroyStringList(items);
  if (known && !ConfirmReplace(text)) return 0;
  newEquation = text;
  hasNewEquation = 1;
  return 1;
}

// The buttons are No, then Yes, and an answer of 1 means No. On any other answer the old equation
// is deleted here already, which leaves its number free for the save that follows.
int QBESelect::ConfirmReplace(const char* name) {
  char text[512];
  std::snprintf(text, sizeof text, "%s '%s'?", NLSLookup("@FileOverwrite:OverWrite"), name);
  if (Ask(2, "@QBE_EquExists:Warning: Equation Exists!", text, "@@No|@@Yes") == 1) return 0;
  DeleteEquation(name, 1);
  return 1;
}

// Stores the rows under newEquation and then uses the name up, whether or not the storing worked,
// so that a second call does nothing until a new name is set.
void QBESelect::_SaveEquation() {
  DebugOver(2, "<QBESelect::_SaveEquation>\n");
  if (!hasNewEquation) return;
  IMPTrapCallHere([&] {
    // Finds the first free number, which after a replacement is the one just cleared.
    int n = 1;
    while (Entry("QBE_NAME_%d", n)) ++n;
    SetEntry("QBE_NAME_%d", n, newEquation.c_str());
    // The 0 asks for the stored form, without parentheses but with the last connective, because
    // LoadEquation expects four parts for each statement.
    const std::string text = BuildEquationText(0);
    if (text.empty()) {
      Warn("@QBE_CouldNotCreateEqu2Save:Could not create equation to save.\n");
      return;
    }
    SetEntry("QBE_EQUATION_%d", n, text.c_str());
    // A replaced equation already has its menu item, so the list is extended just for a new name.
    if (equationMenu && equationMenu->GetOptionItemIndex(newEquation.c_str()) == -1) {
      equationNames += "|" + newEquation;
      equationMenu->SetList(0, wuxTokenString, equationNames.c_str(), wuxEnd);
      equationMenu->SetText(newEquation.c_str(), 0);
    }
  });
  hasNewEquation = 0;
  newEquation.clear();
}

// ---------------------------------------------------------------- attributes

int QBESelect::NeedsQuotes(const char* name) {
  // Anything but letters and digits calls for quotes, an underscore included: ROAD_ID needs them,
  // ROAD1 does not. The cast keeps characters with the top bit set from reaching isalnum as
  // negative numbers.
  for (const char* p = name; p && *p; ++p)
    if (!std::isalnum(static_cast<unsigned char>(*p))) return 1;
  return 0;
}

// Turns a list row into a field number by stepping over the fields the list leaves out. With
// fields 1 and 3 skipped, row 2 starts at 2, moves to 3 because of field 1 and to 4 because of
// field 3. This works only while skippedFields is in ascending order.
int QBESelect::FieldIndexOfRow(int row) const {
  if (row < 0 || row >= static_cast<int>(attributeRows.size())) return -1;
  int field = row;
  for (int skipped : skippedFields)
    if (skipped <= field) ++field;
  return field;
}

int QBESelect::SelectedFieldIndex() { return attributeList ? FieldIndexOfRow(attributeList->GetSelection()) : -1; }

// Returns a field number, not a row, or -1. Callers pass a name followed by " *".
int QBESelect::FindAttribute(const char* pattern) {
  if (!pattern || attributeRows.empty()) return -1;
  StringList rows = nullptr;
  for (const std::string& r : attributeRows) rows = AddStringToList(rows, r.c_str());
  int row = FindRegexInStringList(rows, pattern);
  // A quoted name may be listed without its quotes, so a second search is made with them taken
  // out.
  if (row < 0 && std::strchr(pattern, '\'')) {
    std::string bare(pattern);
    bare.erase(std::remove(bare.begin(), bare.end(), '\''), bare.end());
    row = FindRegexInStringList(rows, bare.c_str());
  }
  DestroyStringList(rows);
  return FieldIndexOfRow(row);
}

// ---------------------------------------------------------------- statements

int QBESelect::ParseStatement(const char* given) {
  // Checks a statement without changing the list. Returns its connective, or -1 after a warning
  // that names the first thing found wrong.
  const std::string text = given ? given : "";
  const size_t op = text.find_first_of("=<>");
  if (op == std::string::npos) {
    Warn("@QBE_NoOperator:No operator in statement.\n");
    return -1;
  }
  // Position 0 would leave no room for an attribute in front of the operator.
  if (op < 1 || op > static_cast<size_t>(kMaxBeforeOperator)) {
    Warn("@QBE_OperatorUnexpected:Operator in unexpected location.\n");
    return -1;
  }
  int connective = -1;
  size_t after = std::string::npos;
  // The search starts at the operator, so an AND or OR within the attribute's name is not taken
  // for the connective. The first match after it counts.
  for (size_t i = op; i < text.size() && connective < 0; ++i)
    for (int c : {kAnd, kOr}) {
      const std::string word = " " + Word(c);
      if (strncasecmp(text.c_str() + i, word.c_str(), word.size()) == 0) {
        connective = c;
        after = i + word.size();
        break;
      }
    }
  if (connective < 0) {
    Warn("@QBE_NoTypeFound:No type (AND/OR) found at end of statement.\n");
    return -1;
  }
  // Trailing blanks are allowed, since UpdateStatementText ends its text with one.
  if (text.find_first_not_of(' ', after) != std::string::npos) {
    Warn("@QBE_GarbageFound:Garbage found after statement type.\n");
    return -1;
  }
  const std::string lhs = Trim(text.substr(0, op));
  if (lhs.empty() || FindAttribute((lhs + " *").c_str()) < 0) {
    Warn("@QBE_InvalidLHS:Invalid LHS Attribute in statement.\n");
    return -1;
  }
  return connective;
}

std::string QBESelect::FormatRow(const std::string& field, const std::string& op, const std::string& rhs,
                                 int attribute) {
  // Puts a row into its standard form. A right side that names an attribute gets single quotes,
  // one for a string field double quotes, and a number none: NAME, = and A1 become NAME = "A1", or
  // NAME = 'A1' when attribute is set.
  const int index = FindAttribute(((NeedsQuotes(field.c_str()) ? "'" + field + "'" : field) + " *").c_str());
  const bool text = index >= 0 && GDBGetFieldType(layer, index) == GDB_FIELD_STRING;
  const std::string left = NeedsQuotes(field.c_str()) ? "'" + field + "'" : field;
  const std::string right = attribute ? "'" + rhs + "'" : text ? "\"" + rhs + "\"" : rhs;
  return left + " " + op + " " + right;
}

// Rebuilds the builder's text as a row in standard form. It comes back empty when there are fewer
// than three parts or the attribute is unknown; a fourth part, the connective, is kept as typed.
std::string QBESelect::BuildStatementFromText() {
  const std::string text = builderText && builderText->GetText() ? builderText->GetText() : "";
  const std::vector<Token> parts = Split(text);
  if (parts.size() < 3) return std::string();
  const int field =
      FindAttribute((parts[0].quote == '\'' ? "'" + parts[0].text + "' *" : parts[0].text + " *").c_str());
  if (field < 0) return std::string();
  std::string row = FormatRow(parts[0].text, parts[1].text, parts[2].text, parts[2].quote == '\'');
  if (parts.size() > 3) row += " " + parts[3].text;
  return row;
}

int QBESelect::StatementExists(const char* text) {
  // The key is made of the first three parts, so the connective does not count: "A > 5 AND" and "A
  // > 5 OR" are the same statement. Missing parts are taken as empty.
  auto key = [](const char* s) {
    StringList t = Tokenize(s);
    std::string k;
    for (int i = 0; i < 3; ++i) k += std::string(i ? " " : "") + (i < CountStringList(t) ? t[i] : "");
    DestroyStringList(t);
    return k;
  };
  const std::string wanted = key(text);
  for (const std::string& row : statements)
    if (SameNoCase(key(row.c_str()), wanted)) {
      Warn("@QBE_StatementExists:Statement already exists in list.\n");
      return 1;
    }
  return 0;
}

int QBESelect::AddStatement() {
  // A row that is not empty also shows that builderText exists, so it can be used below without a
  // test.
  const std::string row = BuildStatementFromText();
  if (row.empty()) return 0;
  const char* text = builderText->GetText();
  const int connective = ParseStatement(text);
  if (connective < 0 || StatementExists(text)) return 0;
  statements.push_back(row);
  // The row still carries its connective here; handing it to RefreshStatementList as well moves it
  // into pendingConnective.
  return RefreshStatementList(static_cast<int>(statements.size()) - 1, connective);
}

// With no row selected the statement is added at the end instead. A row put before another keeps
// its connective in its text, and pendingConnective still belongs to the last row.
int QBESelect::InsertStatement(int row) {
  if (row < 0 || row > static_cast<int>(statements.size())) return AddStatement();
  const std::string built = BuildStatementFromText();
  if (built.empty()) return 0;
  const char* text = builderText->GetText();
  if (ParseStatement(text) < 0 || StatementExists(text)) return 0;
  statements.insert(statements.begin() + row, built);
  return RefreshStatementList(row, -1);
}

// There is no search for duplicates here: a change of the connective alone would match the very
// row being changed.
int QBESelect::ChangeStatement(int row) {
  if (row < 0 || row >= static_cast<int>(statements.size())) return AddStatement();
  const int connective = ParseStatement(builderText->GetText());
  if (connective < 0) return 0;
  const std::string built = BuildStatementFromText();
  if (built.empty()) return 0;
  // The last row's connective is kept in pendingConnective, so it is cut from the text; in other
  // rows it stays.
  if (row == static_cast<int>(statements.size()) - 1) {
    pendingConnective = connective;
    int dropped = -1;
    statements[row] = Body(built, &dropped);
  } else {
    statements[row] = built;
  }
  return RefreshStatementList(row, -1);
}

// Keeps the last row free of a connective. With "A > 1 AND" and "B > 2", removing the second
// leaves "A > 1", and pendingConnective becomes kAnd. With one row left there is nothing to pass
// on, and it is reset.
int QBESelect::RemoveStatement(int row) {
  const int count = static_cast<int>(statements.size());
  if (row < 0 || row >= count) return 0;
  if (count == 1) {
    pendingConnective = -1;
  } else if (row == count - 1) {
    int connective = -1;
    statements[row - 1] = Trim(Body(statements[row - 1], &connective));
    pendingConnective = connective;
  }
  statements.erase(statements.begin() + row);
  // Selects the row before the removed one: after row 3 that is row 2, after row 0 or 1 it is row
  // 0. ShowStatements ignores the number when the list is empty.
  ShowStatements(row < 2 ? 0 : row - 1);
  UpdateButtons();
  return 1;
}

// A newConnective of 0 or more says that the last row was just appended with its connective still
// in the text; with -1 the rows are only shown again.
int QBESelect::RefreshStatementList(int selectRow, int newConnective) {
  const int count = static_cast<int>(statements.size());
  if (newConnective >= 0 && count > 0) {
    // The row that was last so far gets the connective that was waiting for it. With "A > 1", "B >
    // 2 OR" and kAnd waiting, the rows become "A > 1 AND" and "B > 2", and kOr waits.
    if (count >= 2 && pendingConnective >= 0) statements[count - 2] += " " + Word(pendingConnective);
    pendingConnective = newConnective;
    int dropped = -1;
    // The new last row is cut free of its connective and formatted again. Its right side is taken
    // as an attribute when it is in single quotes or when the second list is showing attributes.
    const std::vector<Token> parts = Split(Body(statements[count - 1], &dropped));
    if (parts.size() >= 3)
      statements[count - 1] =
          FormatRow(parts[0].text, parts[1].text, parts[2].text, parts[2].quote == '\'' || !ValuesShown());
  }
  ShowStatements(selectRow);
  UpdateButtons();
  return 1;
}

// Hands the rows to the list widget. A selectRow outside the list leaves the selection alone;
// otherwise up to four rows stay visible above it, so row 10 puts row 6 at the top.
void QBESelect::ShowStatements(int selectRow) {
  if (!statementList) return;
  StringList rows = nullptr;
  for (const std::string& r : statements) rows = AddStringToList(rows, r.c_str());
  statementList->SetList(0, wuxStringList, rows, wuxEnd);
  DestroyStringList(rows);
  if (selectRow >= 0 && selectRow < static_cast<int>(statements.size())) {
    statementList->SetSelection(selectRow, 0, 0);
    statementList->SetFirstVisibleLine(std::max(selectRow - 4, 0));
  }
}

// Gives two forms of the same rows: for storing, four plain parts per statement; for the query,
// parentheses and exchanged quotes.
std::string QBESelect::BuildEquationText(int forQuery) {
  const int count = static_cast<int>(statements.size());
  if (count == 0) return std::string();
  std::string out;
  for (int i = 0; i < count; ++i) {
    // The parentheses make the query read from left to right. Three rows open with "(((" and come
    // out as (((A) AND (B)) OR (C)), each result being closed before the next connective.
    if (forQuery) out += i == 0 ? std::string(count, '(') : "(";
    int connective = -1;
    out += Body(statements[i], &connective);
    // A row without a connective, normally the last, is closed after the loop.
    if (connective < 0) continue;
    if (forQuery) out += i == 0 ? ")" : "))";
    out += connective == kOr ? " OR " : " AND ";
  }
  // A single row has opened one parenthesis, the last of several rows still has two open.
  if (forQuery) return QueryQuotes(out + (count == 1 ? ")" : "))"));
  // The waiting connective is written out too, so that the last statement also has its fourth part
  // for LoadEquation.
  return out + " " + (pendingConnective >= 0 ? Word(pendingConnective) : "");
}

// Returns 1 when the dialog may close, which includes having nothing to ask, and 0 after a failed
// query, so that the user can correct the statements.
int QBESelect::PerformQuery() {
  if (statements.empty()) return 1;
  const std::string query = BuildEquationText(1);
  const int selected = layer ? GDBGetLayerSelectionCount(layer) : 0;
  // The search is limited to the selected shapes only when that was asked for and something is
  // selected; otherwise no candidates are passed.
  const int* candidates = searchInSelection && selected > 0 ? GDBGetLayerSelectionRef(layer) : nullptr;
  int found = 0;
  int* ids =
      IMPWithoutFatal([&] { return GDBQuery(layer, &found, candidates, candidates ? selected : 0, query.c_str()); });
  // A null result is taken as an invalid expression, and the selection is left as it was.
  if (!ids) {
    char text[2048];
    std::snprintf(text, sizeof text, "%s: '%s'", NLSLookup("@QBE_InvalidExpression:Invalid Expression"), query.c_str());
    Ask(3, "@QBE_ErrorExpression:QBE Error", text, "@@OK");
    return 0;
  }
  // Replaces the old selection, after which the result array is freed here. The event below tells
  // the active map and whoever listens to it, such as the drawing tool bar.
  GDBSetLayerSelection(layer, ids, found);
  free(ids);
  if (TKVApp* app = GetTKVApp())
    if (TYRNAbstractMap* map = app->GetActiveMap()) map->SendEvent(new MAPSelectionChangedEvent(map));
  return 1;
}

// ---------------------------------------------------------------- dialog

void QBESelect::BuildQBEDialog() {
  // Without a parent no element is made and their pointers stay null, which is why the other
  // methods test them before use.
  if (!parent) return;
  char description[GDB_DESCRIPTION_SIZE + 1] = "";
  if (FILE* fp = File()) IMPWithoutFatal([&] { return GDBSegDescIO(fp, 0, kMetadataKind, Segment(), description); });
  // The title shows the file name without its folders; both kinds of slash are looked for.
  const size_t slash = fileName.find_last_of("/\\");
  const std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  char title[512];
  std::snprintf(title, sizeof title, NLSLookup("@QBESelect:%s : %s - Query by Example"), description, base.c_str());
  window = new WUXWindow(parent, "QBEDialog", wuxTitle, title, wuxEnd);
  // The dialog travels as the user data, which EventCB reads and the destructor uses to remove the
  // window's callbacks.
  auto listen = [this](XOMEvObject* element, int code) {
    element->AddCallback(code, EventCB, EvImmediate, nullptr, this);
  };

  auto* equationArea = new WUXArea(window, "QBEEquationA", wuxEnd);
  auto* equationLabel =
      new WUXLabel(equationArea, "QBEEquationLabel", wuxText, "@QBESelect-EquationLabel:Equation:", wuxEnd);
  equationMenu = new WUXOptionMenu(equationArea, "QBEEquation", wuxTokenString, "@@New", wuxHintText,
                                   "@QBEEquationHint:QBE Equations", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, equationLabel, wuxElement, equationMenu, wuxEnd);
  listen(equationMenu, WUXSelectEvent::Code);

  auto* mainArea = new WUXArea(window, "QBEMainAtttributeA", wuxEnd);
  auto* attributeLabel = new WUXLabel(mainArea, "QBEAttributeLabel", wuxText, "@AttributesL:Attributes:", wuxEnd);
  attributeList = new WUXList(mainArea, "QBEAttributeList", wuxHintText, "@AttributeList:Attribute List", wuxEnd);
  auto* dummy = new WUXLabel(mainArea, "QBEDummyL", wuxText, "", wuxEnd);
  // The operators have to suit the first field from the start; SetOperatorItems replaces them when
  // another attribute is chosen.
  const int firstIsText = layer && GDBGetNumFields(layer) > 0 && GDBGetFieldType(layer, 0) == GDB_FIELD_STRING;
  operatorMenu = new WUXOptionMenu(mainArea, "QBEOperator", wuxTokenString, firstIsText ? kStringOperators : kOperators,
                                   wuxHintText, "@OperatorInStatement:Operator in Statement", wuxEnd);
  auto* radioArea = new WUXArea(mainArea, "QBERadiomangerA", wuxEnd);
  valueRadio = new WUXRadioManager(radioArea, "QBEAttribute2RM", wuxTokenString,
                                   "@AttributeValues:Attribute Values|@@Attributes", wuxEnd);
  valueRadio->SetSelection(0, 0, 0);
  auto* rightArea = new WUXArea(mainArea, "QBERHSAttiributeA", wuxEnd);
  valueList =
      new WUXList(rightArea, "QBEAttributeList2", wuxHintText, "@SecondAttributeList:Second Attribute List", wuxEnd);
  auto* andOrArea = new WUXArea(rightArea, "QBEAndOrA", wuxEnd);
  connectiveRadio = new WUXRadioManager(andOrArea, "QBEAndOrRM", wuxTokenString, "@@AND|@@OR", wuxEnd);
  connectiveRadio->SetSelection(kAnd, 0, 0);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, valueList, wuxElement, andOrArea, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, attributeLabel, wuxElement, attributeList, wuxElement, dummy,
                 wuxElement, operatorMenu, wuxElement, radioArea, wuxElement, rightArea, wuxEnd);
  // The callbacks are added after the radio buttons got their first selections, so those do not
  // reach EventCB while the dialog is half built.
  listen(attributeList, WUXSelectEvent::Code);
  listen(valueRadio, WUXValueChangedEvent::Code);
  listen(valueList, WUXSelectEvent::Code);
  listen(operatorMenu, WUXSelectEvent::Code);
  listen(connectiveRadio, WUXValueChangedEvent::Code);

  auto* bottomArea = new WUXArea(window, "QBEBottomA", wuxEnd);
  auto* statementArea = new WUXArea(bottomArea, "QBEStatementA", wuxEnd);
  auto* statementLabel = new WUXLabel(statementArea, "QBEBuildStatementLabel", wuxText,
                                      "@QBESelect-StatementLabel:New Statement:", wuxEnd);
  builderText = new WUXTextField(statementArea, "QBEBuildStatementText", wuxHintText,
                                 "@StatementBuilder:Statement Builder", wuxEnd);
  statementList = new WUXList(statementArea, "QBEStatementList", wuxHintText, "@StatementList:Statement List", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, statementLabel, wuxElement, builderText, wuxElement,
                 statementList, wuxEnd);
  auto* buttonArea = new WUXArea(bottomArea, "QBEButtonA", wuxEnd);
  // EventCB tells the elements apart by name, so a name changed here has to be changed there as
  // well.
  struct ButtonSpec {
    const char *name, *text, *hint;
  };
  const ButtonSpec edits[] = {{"QBEAdd", "@@Add", "@QBE_AddHint:Add Statement"},
                              {"QBEInsert", "@@Insert", "@QBE_InsertHint:Insert Statement"},
                              {"QBEChange", "@@Change", "@QBE_ChangeHint:Change Statement"},
                              {"QBERemove", "@@Remove", "@QBE_RemoveHint:Remove Statement"}};
  WUXResList column;
  for (const ButtonSpec& b : edits) {
    auto* button = new WUXButton(buttonArea, b.name, wuxText, b.text, wuxHintText, b.hint, wuxEnd);
    listen(button, WUXSelectEvent::Code);
    column.AddPtr(wuxElement, button);
  }
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, column);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, statementArea, wuxElement, buttonArea, wuxEnd);
  listen(builderText, WUXSelectEvent::Code);
  listen(statementList, WUXDoubleButtonPressEvent::Code);

  const ButtonSpec actions[] = {{"QBEOk", "@@OK", "@QBE_OkHint:Perform QBE Operation"},
                                {"QBESave", "@@Save", "@QBE_SaveHint:Save Equation"},
                                {"QBESaveAs", "@SaveAs:Save As", "@QBE_SaveAsHint:Save Equation As..."},
                                {"QBECancel", "@@Cancel", "@QBE_CancelHint:Cancel QBE Operation"},
                                {"QBEHelp", "@@Help", "@QBE_HelpHint:Request QBE Help"}};
  WUXResList row;
  WUXButton* made[5] = {};
  for (int i = 0; i < 5; ++i) {
    made[i] = new WUXButton(window, actions[i].name, wuxText, actions[i].text, wuxHintText, actions[i].hint, wuxEnd);
    listen(made[i], WUXSelectEvent::Code);
    row.AddPtr(wuxElement, made[i]);
  }
  // These positions follow the order of the actions array above.
  okButton = made[0];
  saveButton = made[1];
  saveAsButton = made[2];
  // There are no statements yet; UpdateButtons turns the buttons on once there are.
  for (WUXButton* b : {okButton, saveButton, saveAsButton}) b->SetSensitive(0);
  WUXArrangeGrid(WUXOHorizontal, 5, 0, 0, row);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, equationArea, wuxElement, mainArea, wuxElement, bottomArea,
                 wuxEnd);
  for (int code : {static_cast<int>(WUXCloseRequestEvent::Code), static_cast<int>(WUXPopdownEvent::Code),
                   static_cast<int>(WUXGeometryEvent::Code), static_cast<int>(WUXPopupEvent::Code),
                   static_cast<int>(WObjectDestroyEvent::Code)})
    listen(window, code);
}

void QBESelect::FillEquationMenu(int resetToNew) {
  // Without the reset, the stored names are added behind those already in equationNames.
  if (resetToNew) equationNames = "@@New";
  // Stops at the first missing number, just as FindEquationIndex does.
  for (int n = 1;; ++n) {
    const char* name = Entry("QBE_NAME_%d", n);
    if (!name) break;
    equationNames += std::string("|") + name;
  }
  if (equationMenu) equationMenu->SetList(0, wuxTokenString, equationNames.c_str(), wuxEnd);
}

void QBESelect::FillAttributeList() {
  attributeRows.clear();
  skippedFields.clear();
  if (!layer) return;
  // Fills the list widget and also returns its rows, which are kept here as the text that
  // FindAttribute searches.
  StringList rows = FillFieldList(attributeList, layer, 0, 1, 0, 1);
  for (int i = 0; i < CountStringList(rows); ++i) attributeRows.push_back(rows[i]);
  DestroyStringList(rows);
  // Fields of this type have no row in the list. Going through them in ascending order gives
  // FieldIndexOfRow the order it relies on.
  for (int f = 0; f < GDBGetNumFields(layer); ++f)
    if (GDBGetFieldType(layer, f) == GDB_FIELD_COUNTED_INT) skippedFields.push_back(f);
}

// Gives the distinct values of a field as sorted texts, or nothing for an unknown field or a type
// outside the range tested below.
std::vector<std::string> QBESelect::CollectFieldValues(GDBLayer_t* layer, int field) {
  std::vector<std::string> out;
  if (!layer || field < 0 || field >= GDBGetNumFields(layer)) return out;
  const int type = GDBGetFieldType(layer, field);
  if (type < GDB_FIELD_FLOAT || type > GDB_FIELD_INTEGER) return out;
  struct Value {
    double number;
    std::string text;
  };
  std::vector<Value> values;
  const int shapes = GDBGetNumShapes(layer);
  std::string previous;
  // Counting the shapes seen ends the walk after as many steps as the layer has shapes, whatever
  // ids GDBGetNext goes on to return.
  for (int id = GDBGetFirst(layer), seen = 0; id >= 0 && seen < shapes; id = GDBGetNext(layer, id), ++seen) {
    // A shape without a value for the field leaves the list as it is.
    const GDBField* value = GDBGetFieldValue(layer, id, field);
    if (!value) continue;
    // Texts get 0.0, as they are sorted by their text and not by this number.
    const double number = type == GDB_FIELD_FLOAT     ? value->f
                          : type == GDB_FIELD_DOUBLE  ? value->d
                          : type == GDB_FIELD_INTEGER ? value->i
                                                      : 0.0;
    Value v{number, ValueText(layer, field, type, *value)};
    // Drops a value equal to the one just before it, which keeps the list short for layers with
    // long runs of one value. Repeats further apart are removed after the sort.
    if (!values.empty() && v.text == previous) continue;
    previous = v.text;
    values.push_back(v);
  }
  // Numbers are compared as numbers, so 9 comes before 10, which a comparison of their texts would
  // turn round.
  std::stable_sort(values.begin(), values.end(), [type](const Value& a, const Value& b) {
    if (type == GDB_FIELD_STRING) return strcasecmp(a.text.c_str(), b.text.c_str()) < 0;
    return a.number < b.number;
  });
  // After the sort equal texts stand side by side, so a look at the last one kept is enough. Case
  // is ignored: of "Road" and "ROAD" the one met first stays, because the sort is stable.
  for (const Value& v : values)
    if (out.empty() || !SameNoCase(out.back(), v.text)) out.push_back(v.text);
  return out;
}

// Item 1 of the radio buttons is Attributes. Without the buttons, values are assumed.
int QBESelect::ValuesShown() { return !valueRadio || valueRadio->GetSelection() != 1; }

// Fills the second list with attribute names or with the values of the selected attribute. Values
// are collected once for each field and then come from the cache, so later edits to the layer do
// not show while the dialog is open.
void QBESelect::FillValueList(int attributes) {
  if (!valueList) return;
  StringList rows = nullptr;
  if (attributes) {
    for (const std::string& r : attributeRows) rows = AddStringToList(rows, r.c_str());
  } else {
    const int field = SelectedFieldIndex();
    if (field >= 0 && field < static_cast<int>(valueCache.size())) {
      if (!valueCached[field]) {
        valueCache[field] = CollectFieldValues(layer, field);
        valueCached[field] = 1;
      }
      for (const std::string& v : valueCache[field]) rows = AddStringToList(rows, v.c_str());
    }
  }
  valueList->SetList(0, wuxStringList, rows, wuxEnd);
  // Selecting the first row gives UpdateStatementText a right side to work with.
  if (CountStringList(rows) > 0) valueList->SetSelection(0, 0, 0);
  DestroyStringList(rows);
}

// A field of -1 gets the full set of operators.
void QBESelect::SetOperatorItems(int field) {
  if (!operatorMenu) return;
  const int text = field >= 0 && GDBGetFieldType(layer, field) == GDB_FIELD_STRING;
  operatorMenu->SetList(0, wuxTokenString, text ? kStringOperators : kOperators, wuxEnd);
}

// The attribute name of a list row: the quoted part of a quoted row, else
// its first word.
static std::string RowName(const std::string& row) {
  const std::vector<Token> parts = Split(row);
  return parts.empty() ? std::string() : parts[0].text;
}

// Writes the builder's text anew from the lists, the operator and the connective, so anything
// typed there is replaced.
void QBESelect::UpdateStatementText() {
  if (!builderText || !attributeList) return;
  const int row = attributeList->GetSelection();
  const std::string name = row >= 0 && row < static_cast<int>(attributeRows.size()) ? RowName(attributeRows[row]) : "";
  const int field = FieldIndexOfRow(row);
  const bool text = field >= 0 && GDBGetFieldType(layer, field) == GDB_FIELD_STRING;
  const int values = ValuesShown();
  std::string rhs;
  const int chosen = valueList ? valueList->GetSelection() : -1;
  char** items = valueList ? valueList->GetList() : nullptr;
  if (chosen >= 0 && chosen < CountStringList(items)) {
    if (values) {
      rhs = items[chosen];
      // A value is written as text; quoting it as an attribute would make
      // it name one.
      if (text && NeedsQuotes(rhs.c_str())) rhs = "\"" + rhs + "\"";
    } else {
      // An attribute's row holds more than its name, so just the name is taken, and quoted if it
      // needs it.
      rhs = RowName(items[chosen]);
      if (NeedsQuotes(rhs.c_str())) rhs = "'" + rhs + "'";
    }
  } else if (text && values) {
    // With no value to choose, a pair of empty quotes keeps the statement at its four parts.
    rhs = "\"\"";
  }
  const char* op = operatorMenu && operatorMenu->GetText() ? operatorMenu->GetText() : "=";
  const int connective = connectiveRadio && connectiveRadio->GetSelection() == kOr ? kOr : kAnd;
  char built[2048];
  // The temporary strings live until the end of this call, so their c_str() pointers stay valid in
  // it. A longer text is cut to the size of the buffer.
  std::snprintf(built, sizeof built, "%s %s %s %s ",
                NeedsQuotes(name.c_str()) ? ("'" + name + "'").c_str() : name.c_str(), op, rhs.c_str(),
                Word(connective).c_str());
  builderText->SetText(built, 0);
}

// The way back from UpdateStatementText: sets the builder's text and then the lists, operator and
// connective to match a row.
void QBESelect::LoadStatementIntoBuilder(int row) {
  if (row < 0 || row >= static_cast<int>(statements.size()) || !builderText) return;
  std::string text = statements[row];
  // The last row holds no connective, but ParseStatement demands one, so the waiting one is added
  // for Change and Insert to accept the text.
  if (row == static_cast<int>(statements.size()) - 1 && pendingConnective >= 0) text += " " + Word(pendingConnective);
  builderText->SetText(text.c_str(), 0);
  const std::vector<Token> parts = Split(text);
  if (parts.size() < 3) return;
  const int field =
      FindAttribute((parts[0].quote == '\'' ? "'" + parts[0].text + "' *" : parts[0].text + " *").c_str());
  // FieldIndexOfRow goes from row to field only, so the rows are tried until one gives the field.
  for (int r = 0; r < static_cast<int>(attributeRows.size()); ++r)
    if (FieldIndexOfRow(r) == field && attributeList) attributeList->SetSelection(r, 0, 0);
  // The operator list is set before the operator is chosen from it, and FillValueList comes after
  // the attribute is selected because it reads that selection.
  SetOperatorItems(field);
  if (operatorMenu) operatorMenu->SetText(parts[1].text.c_str(), 0);
  FillValueList(0);
  char** values = valueList ? valueList->GetList() : nullptr;
  int at = -1;
  // The right side is looked for among the field's values first; if it is not there, it is taken
  // for an attribute and the second list is switched over.
  for (int i = 0; i < CountStringList(values) && at < 0; ++i)
    if (SameNoCase(values[i], parts[2].text)) at = i;
  if (at >= 0) {
    valueList->SetSelection(at, 0, 0);
  } else if (valueRadio) {
    valueRadio->SetSelection(1, 0, 0);
    FillValueList(1);
    const int attribute = FindAttribute((parts[2].text + " *").c_str());
    for (int r = 0; r < static_cast<int>(attributeRows.size()); ++r)
      if (FieldIndexOfRow(r) == attribute) valueList->SetSelection(r, 0, 0);
  }
  // A row without a fourth part shows AND.
  if (connectiveRadio)
    connectiveRadio->SetSelection(parts.size() > 3 && SameNoCase(parts[3].text, Word(kOr)) ? kOr : kAnd, 0, 0);
}

// The prompt is built once and then shown again as needed. This call does not wait for the answer:
// PromptCB receives it and calls Accept.
void QBESelect::PromptEquationName() {
  if (!prompt && parent) {
    prompt = new WUXWindow(parent, "Equation Name Prompt", wuxTitle, "@QBE_NewEquName:New Equation Name", wuxEnd);
    auto* label = new WUXLabel(prompt, "DescriptionL", wuxText, "@QBE_NewEquName_Colon:New Equation Name:", wuxEnd);
    promptField = new WUXTextField(prompt, "InputTF", wuxEnd);
    auto* accept = new WUXButton(prompt, "AcceptB", wuxText, "@@Accept", wuxEnd);
    auto* cancel = new WUXButton(prompt, "CancelB", wuxText, "@@Cancel", wuxEnd);
    WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, label, wuxElement, promptField, wuxEnd);
    for (XOMEvObject* e :
         {static_cast<XOMEvObject*>(accept), static_cast<XOMEvObject*>(cancel), static_cast<XOMEvObject*>(promptField)})
      e->AddCallback(WUXSelectEvent::Code, PromptCB, EvImmediate, nullptr, this);
    prompt->AddCallback(WUXCloseRequestEvent::Code, PromptCB, EvImmediate, nullptr, this);
    prompt->AddCallback(WObjectDestroyEvent::Code, PromptCB, EvImmediate, nullptr, this);
  }
  if (!promptField) return;
  // The current equation's name is offered as a start; for a new equation the field is empty.
  promptField->SetText(currentEquation.empty() || IsNew(currentEquation) ? "" : currentEquation.c_str(), 0);
  prompt->Popup(0, static_cast<const WUXArray*>(nullptr));
}

// The prompt goes down even when the name was refused, in which case nothing is saved.
void QBESelect::Accept() {
  if (promptField && ValidateNewEquationName(promptField->GetText())) _SaveEquation();
  if (prompt) prompt->Popdown();
}

void QBESelect::PromptCB(XOMEvent* event) {
  auto* self = static_cast<QBESelect*>(event->GetUserData());
  auto* source = dynamic_cast<WUXElement*>(event->GetSource());
  const char* name = source ? source->GetName() : "";
  // A prompt that goes with its parent is no longer the dialog's.
  if (event->GetCode() == WObjectDestroyEvent::Code) {
    self->prompt = nullptr;
    self->promptField = nullptr;
    return;
  }
  // A select event from the input field counts as pressing Accept.
  if (event->GetCode() == WUXSelectEvent::Code && (!strcasecmp(name, "AcceptB") || !strcasecmp(name, "InputTF"))) {
    self->Accept();
    return;
  }
  // What remains is Cancel or a close request: the waiting name is dropped, so nothing can be
  // saved under it.
  self->hasNewEquation = 0;
  self->newEquation.clear();
  if (self->prompt) self->prompt->Popdown();
}

// OK depends on the statements alone. The save buttons are touched only if the layer can be saved
// to; otherwise they stay insensitive, as BuildQBEDialog left them.
void QBESelect::UpdateButtons() {
  const int any = !statements.empty();
  if (okButton) okButton->SetSensitive(any);
  FILE* fp = File();
  if (fp && fpTestFlag(fp, 2) && saveAllowed) {
    if (saveButton) saveButton->SetSensitive(any);
    if (saveAsButton) saveAsButton->SetSensitive(any);
  }
}

void QBESelect::ResizeElements() {
  DebugOver(2, "QBESelect::ResizeElements() called\n");
  if (!window) return;
  const int w = window->GetXSize(), h = window->GetYSize();
  // The minimum is the size at the first showing, and 0 until then, so nothing is enforced before.
  // With a minimum of 400 x 300, a window of 350 x 500 is set to 400 x 500, and width and height
  // are not recorded in this pass.
  if (w < minWidth || h < minHeight) {
    window->Resize(std::max(w, minWidth), std::max(h, minHeight));
    return;
  }
  width = w;
  height = h;
}

// Handles the window's own events first and then tells the elements apart by the names given in
// BuildQBEDialog.
void QBESelect::EventCB(XOMEvent* event) {
  auto* self = static_cast<QBESelect*>(event->GetUserData());
  auto* source = dynamic_cast<WUXElement*>(event->GetSource());
  const std::string name = source && source->GetName() ? source->GetName() : "";
  const int code = event->GetCode();
  const int selectedRow = self->statementList ? self->statementList->GetSelection() : -1;
  if (source == self->window) {
    if (code == WObjectDestroyEvent::Code) {
      // The dialog's window went with its parent: the buttons and lists
      // went with it.
      self->window = nullptr;
      self->equationMenu = self->operatorMenu = nullptr;
      self->attributeList = self->valueList = self->statementList = nullptr;
      self->valueRadio = self->connectiveRadio = nullptr;
      self->builderText = nullptr;
      self->okButton = self->saveButton = self->saveAsButton = nullptr;
    } else if (code == WUXGeometryEvent::Code) {
      self->ResizeElements();
    } else if (code == WUXPopupEvent::Code) {
      // Done once, as minWidth is no longer 0 afterwards: the size of the first showing becomes
      // the smallest one allowed.
      if (self->minWidth == 0 && self->window->GetXSize() > 0 && self->window->GetYSize() > 0) {
        self->width = self->minWidth = self->window->GetXSize();
        self->height = self->minHeight = self->window->GetYSize();
      }
    } else {
      // Of the events listened to, this leaves the close request and the popdown, and both end the
      // dialog.
      self->Close();
    }
    return;
  }
  if (name == "QBEEquation") {
    self->LoadEquation();
  } else if (name == "QBEAttributeList") {
    // The value list and the operators are brought up to date before the text, which is built from
    // both.
    self->FillValueList(!self->ValuesShown());
    self->SetOperatorItems(self->SelectedFieldIndex());
    self->UpdateStatementText();
  } else if (name == "QBEAttribute2RM") {
    self->FillValueList(!self->ValuesShown());
    self->UpdateStatementText();
  } else if (name == "QBEAttributeList2" || name == "QBEOperator" || name == "QBEAndOrRM") {
    self->UpdateStatementText();
  } else if (name == "QBEAdd" || name == "QBEBuildStatementText") {
    // A select event from the builder's text field does the same as the Add button.
    self->AddStatement();
  } else if (name == "QBEInsert") {
    // With nothing selected the row is -1, and InsertStatement and ChangeStatement then add the
    // statement at the end.
    self->InsertStatement(selectedRow);
  } else if (name == "QBEChange") {
    self->ChangeStatement(selectedRow);
  } else if (name == "QBERemove") {
    if (selectedRow < 0)
      self->Warn("@QBE_NoStatement:No statement selected.\n");
    else
      self->RemoveStatement(selectedRow);
  } else if (name == "QBEStatementList") {
    self->LoadStatementIntoBuilder(selectedRow);
  } else if (name == "QBEOk") {
    // After an invalid query the dialog stays open with its statements.
    if (self->PerformQuery()) self->Close();
  } else if (name == "QBESave") {
    // If no equation was ever chosen, the New item's name is passed, which makes Save ask for one.
    self->Save(self->currentEquation.empty() ? NLSLookup("@@New") : self->currentEquation.c_str());
  } else if (name == "QBESaveAs") {
    // The null name sends Save to the prompt even when an equation is loaded.
    self->Save(nullptr);
  } else if (name == "QBECancel") {
    self->Close();
  }
}
