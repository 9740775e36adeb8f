// The parse tree's leaves and subtrees, the writer (without recursion) and the line reader (nesting bounded), which
// follows "@include" lines into other files and refuses a file that includes itself.
#include "base/xom/parsetree.h"

#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/stringlistbuilder.h"
#include "base/low/textutil.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"

namespace {

// Frees the list on each way out of a scope, which the reader with its many returns relies on.
// Copying is barred because two guards would free the same list.
struct ListGuard {
  StringList list;
  explicit ListGuard(StringList l) : list(l) {}
  ListGuard(const ListGuard&) = delete;
  ListGuard& operator=(const ListGuard&) = delete;
  ~ListGuard() { DestroyStringList(list); }
};

// Files whose nodes are being read on this thread, outermost first, by
// device and inode so that other spellings of a path are the same file.
struct FileId {
  // An inode number is unique only within its device, so both parts are compared.
  dev_t device;
  ino_t inode;
};
// One chain per thread, so files read at the same time on different threads do not look like a
// cycle. ReadingMark adds and removes entries strictly in stack order.
thread_local std::vector<FileId> tReading;

// The id is filled only when the answer is true.
bool IdentifyFile(const char* path, FileId* id) {
  struct stat st;
  if (!path || !DKStat(path, &st)) return false;
  id->device = st.st_dev;
  id->inode = st.st_ino;
  return true;
}

bool BeingRead(const FileId& id) {
  for (const FileId& f : tReading)
    if (f.device == id.device && f.inode == id.inode) return true;
  return false;
}

// Keeps a file on the chain for as long as its nodes are being read. The flag matters for a file
// that could not be identified: without it the destructor would remove the entry of the file that
// includes it.
struct ReadingMark {
  bool pushed = false;
  explicit ReadingMark(const char* path) {
    FileId id;
    if (IdentifyFile(path, &id)) {
      tReading.push_back(id);
      pushed = true;
    }
  }
  ReadingMark(const ReadingMark&) = delete;
  ReadingMark& operator=(const ReadingMark&) = delete;
  ~ReadingMark() {
    if (pushed) tReading.pop_back();
  }
};

const int kMaxNesting = 1000;
// Counts subtrees and included files together, across all files being read on this thread.
thread_local int tNesting = 0;

struct NestingLevel {
  // Incremented before it is stored, so the outermost reader has depth 1 and depth 1000 is the
  // last one accepted.
  int depth = ++tNesting;
  NestingLevel() = default;
  NestingLevel(const NestingLevel&) = delete;
  NestingLevel& operator=(const NestingLevel&) = delete;
  ~NestingLevel() { --tNesting; }
};

// The cast is needed because isspace is undefined for negative values, which a plain char above
// 127 may have.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

const char* Shown(const char* fileName) { return fileName ? fileName : ""; }

// Raises the error, which unwinds to the armed trap.
void CorruptLine(const char* fileName, int line) {
  HeapText text(
      HSPrintf(NLSLookup("@Corrupt_FLN_AtLine_NUM_MissingTokens:Corrupt file %s\n at line %d ... missing tokens.\n"),
               Shown(fileName), line));
  // The text goes through "%s" so that a percent sign in a file name is not taken for a format.
  IMPError(-1, IMP_ERROR, "%s", text.get());
}

// Quotes inside the value are written as \q, so the only bare quotes are the enclosing pair;
// Decode depends on that. The three characters a"b become "a\qb", and null becomes an empty pair
// of quotes.
void AppendEncoded(std::string& out, const char* value) {
  out += '"';
  for (const char* p = value ? value : ""; *p; ++p) {
    switch (*p) {
      case '"':
        out += "\\q";
        break;
      case '\n':
        out += "\\n";
        break;
      // A raw carriage return would end the line for the reader.
      case '\r':
        out += "\\r";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += *p;
    }
  }
  out += '"';
}

char* Decode(const char* text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p) {
    // Bare quotes are dropped wherever they stand, so quoted and unquoted tokens both decode.
    if (*p == '"') continue;
    // A backslash that ends the text has nothing to escape and is kept as it is.
    if (*p == '\\' && p[1]) {
      ++p;
      switch (*p) {
        case 'q':
          out += '"';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        // Covers the doubled backslash; any other escaped character stands for itself.
        default:
          out += *p;
      }
      continue;
    }
    out += *p;
  }
  return _HString(out.c_str());
}

// Reads as far as the digits go: "12abc" gives 12, and null or a text without a number gives 0.
// Values outside the range of int are clamped, where a plain cast from a wider long would change
// them.
int DecimalValue(const char* text) {
  long v = std::strtol(text ? text : "", nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

double DoubleValue(const char* text) { return std::strtod(text ? text : "", nullptr); }

void AppendDouble(std::string& out, double value) {
  char buffer[64];
  out += FormatDouble(value, buffer);
}

// The reader's booleans are more forgiving than SetAsString's.
int ReadBool(const char* text) {
  // Any other word, "T" or "ON" for instance, reads as false.
  return strcasecmp(text, "TRUE") == 0 || strcasecmp(text, "YES") == 0 || strcmp(text, "1") == 0 ||
         strcasecmp(text, "Y") == 0;
}

// Collects the written lines; each ends at a recorded offset. With a file
// the text goes out in pieces instead, so a large tree never needs one
// buffer of its whole size.
struct LineWriter {
  explicit LineWriter(FILE* file = nullptr) : file(file) {}
  FILE* file;
  std::string text;
  std::vector<size_t> ends;

  void End() {
    // Offsets are recorded only without a file, since Flush empties the text and would make them
    // meaningless.
    if (!file) ends.push_back(text.size());
    text += '\n';
    // Writes out once 65536 bytes have gathered. A shorter rest stays in the buffer, so whoever
    // writes to a file has to call Flush at the end.
    if (file && text.size() >= 65536) Flush();
  }
  void Flush() {
    std::fwrite(text.data(), 1, text.size(), file);
    text.clear();
  }
  // Two blanks per level. A negative depth counts as 0, as the cast to size_t would turn it into a
  // huge length.
  void Indent(int depth) { text.append(static_cast<size_t>(2 * (depth > 0 ? depth : 0)), ' '); }

  // Without recursion: a tree may be nested deeper than the stack allows.
  void Write(const PTNSubTree& root, int depth) {
    // One subtree that has been begun but not closed: its children, listed when it was entered,
    // and the next one to write. The open levels form a heap-held stack that replaces the call
    // stack.
    struct Level {
      const PTNSubTree* tree;
      int depth;
      std::vector<const XOMParseTreeNode*> children;
      size_t next = 0;
    };
    std::vector<Level> open;
    auto enter = [&](const PTNSubTree& tree, int at) {
      Indent(at);
      text += '(';
      text += tree.GetName();
      text += " SubTree";
      End();
      Level level{&tree, at, {}};
      XOMIter it;
      for (XOMObject* o = it.Start(&tree.GetChildren()); o; o = it.Next())
        level.children.push_back(static_cast<const XOMParseTreeNode*>(o));
      open.push_back(std::move(level));
    };
    enter(root, depth);
    while (!open.empty()) {
      Level& level = open.back();
      // All children are written, so the closing parenthesis goes on a line of its own at the
      // subtree's indentation, where the reader takes it as the end of that subtree.
      if (level.next == level.children.size()) {
        Indent(level.depth);
        text += ')';
        End();
        open.pop_back();
        continue;
      }
      const XOMParseTreeNode* node = level.children[level.next++];
      if (const auto* sub = dynamic_cast<const PTNSubTree*>(node)) {
        enter(*sub, level.depth + 1);  // may move the levels: level is not used after this
        continue;
      }
      Indent(level.depth);
      text += "  (";
      text += node->GetName();
      text += ' ';
      // Skips the three letters PTN: the class name PTNInteger is written as Integer, the type
      // word AddChildrenFromStringList looks for.
      text += node->GetClassName() + 3;
      text += ' ';
      HeapText value(node->GetAsString());
      // An empty list has an empty value here, so its line ends in a blank and ")". The reader
      // recognises empty lists by that blank, so it must not be trimmed.
      text += value.get();
      text += ')';
      End();
    }
  }

  // Cuts the text at the recorded offsets, leaving out the newlines: "ab\ncd\n" has ends 2 and 5
  // and gives "ab" and "cd". It works only for a writer without a file.
  StringList ToList() const {
    StringListBuilder list;
    size_t start = 0;
    for (size_t end : ends) {
      list.Add(text.data() + start, end - start);
      start = end + 1;
    }
    return list.Release();
  }
};

// Lines of a stream that has no name in the open-file table.
StringList StreamLines(FILE* file) {
  StringListBuilder list;
  while (char* line = DKReadLine(file)) list.Add(line);
  return list.Release();
}

const XOMParseTreeNode* Leaf(const PTNSubTree& tree, const char* name) { return tree.GetChild(name, nullptr); }

// The value of an integer, char, boolean or double child.
bool NumberOf(const XOMParseTreeNode* node, double* value) {
  // A null node fails all four casts, so a missing child and one of another type both answer
  // false.
  if (const auto* n = dynamic_cast<const PTNInteger*>(node)) {
    *value = n->GetValue();
  } else if (const auto* b = dynamic_cast<const PTNBool*>(node)) {
    *value = b->GetValue();
  } else if (const auto* c = dynamic_cast<const PTNChar*>(node)) {
    *value = c->GetValue();
  } else if (const auto* d = dynamic_cast<const PTNDouble*>(node)) {
    *value = d->GetValue();
  } else {
    return false;
  }
  return true;
}

// Integer, boolean and char values come back exactly; a double is clamped.
int IntegerOf(const XOMParseTreeNode* node) {
  double v = 0;
  // The test v != v is true only for not-a-number, which gives 0. The limits come before the cast
  // because converting a double outside the range of int is undefined.
  if (!NumberOf(node, &v) || v != v) return 0;
  if (v >= 2147483647.0) return INT_MAX;
  if (v <= -2147483648.0) return INT_MIN;
  return static_cast<int>(v);
}

}  // namespace

// ---- XOMParseTreeNode ----

XOMParseTreeNode::XOMParseTreeNode(const char* name) : name_(_HString(name)) {}

XOMParseTreeNode::~XOMParseTreeNode() { std::free(name_); }

void XOMParseTreeNode::SetName(const char* name) {
  // The copy is made before the old name is freed, so the argument may be this node's own name.
  // The setters of the string and list values keep the same order for the same reason.
  char* copy = _HString(name);
  std::free(name_);
  name_ = copy;
}

// ---- leaves ----

PTNString::PTNString(const char* name, const char* value) : XOMParseTreeNode(name), value_(IMPCopyText(value)) {}

PTNString::~PTNString() { std::free(value_); }

// A missing value is written as an empty text: it reads back as one,
// where an escaped pair of quotes would read back as two quote characters.
char* PTNString::GetAsString() const {
  std::string out;
  AppendEncoded(out, value_);
  return _HString(out.c_str());
}

// Stores the text as it stands. SetAsString takes the written form instead: the two characters \q
// stay two characters here but become one quote there.
void PTNString::SetValue(const char* value) {
  char* copy = IMPCopyText(value);
  std::free(value_);
  value_ = copy;
}

void PTNString::SetAsString(const char* text) {
  char* decoded = Decode(text);
  std::free(value_);
  value_ = decoded;
}

PTNStringList::PTNStringList(const char* name, const StringList value)
    : XOMParseTreeNode(name), value_(value ? DuplicateStringList(value) : nullptr) {}

PTNStringList::~PTNStringList() { DestroyStringList(value_); }

// Each entry gets its own pair of quotes, with one blank between entries; a null or empty list
// gives an empty text.
char* PTNStringList::GetAsString() const {
  std::string out;
  for (int i = 0; value_ && value_[i]; ++i) {
    if (i) out += ' ';
    AppendEncoded(out, value_[i]);
  }
  return _HString(out.c_str());
}

void PTNStringList::SetValue(const StringList value) {
  StringList copy = value ? DuplicateStringList(value) : nullptr;
  DestroyStringList(value_);
  value_ = copy;
}

// Takes entries in written form and decodes each one; SetValue copies them unchanged. The array
// has one extra slot for the null that ends a StringList.
void PTNStringList::SetAsStringList(const StringList texts) {
  int n = CountStringList(texts);
  StringList decoded = static_cast<StringList>(std::malloc(sizeof(char*) * (n + 1)));
  for (int i = 0; i < n; ++i) decoded[i] = Decode(texts[i]);
  decoded[n] = nullptr;
  DestroyStringList(value_);
  value_ = decoded;
}

char* PTNInteger::GetAsString() const { return HSPrintf("%d", value_); }

void PTNInteger::SetAsString(const char* text) { value_ = DecimalValue(text); }

char* PTNChar::GetAsString() const { return HSPrintf("%c", value_); }

// Only the first character counts, and no escapes are decoded; null gives the zero character.
void PTNChar::SetAsString(const char* text) { value_ = text ? text[0] : '\0'; }

char* PTNBool::GetAsString() const { return _HString(value_ ? "TRUE" : "FALSE"); }

// Stricter than ReadBool: only TRUE, in either case, is true, so "YES" and "1" store 0 here.
void PTNBool::SetAsString(const char* text) { value_ = text && strcasecmp(text, "TRUE") == 0; }

char* PTNDouble::GetAsString() const {
  std::string out;
  AppendDouble(out, value_);
  return _HString(out.c_str());
}

void PTNDouble::SetAsString(const char* text) { value_ = DoubleValue(text); }

PTNDoubleList::PTNDoubleList(const char* name, int count, const double* values) : XOMParseTreeNode(name) {
  // SetValue frees the former array, so values_ has to be null when the constructor body starts.
  SetValue(count, values);
}

PTNDoubleList::~PTNDoubleList() { std::free(values_); }

char* PTNDoubleList::GetAsString() const {
  std::string out;
  for (int i = 0; i < count_; ++i) {
    if (i) out += ' ';
    AppendDouble(out, values_[i]);
  }
  return _HString(out.c_str());
}

// The array still belongs to the node and is valid until the next SetValue or SetAsString. It is
// null when the count is 0.
const double* PTNDoubleList::GetValue(int* count) const {
  if (count) *count = count_;
  return values_;
}

void PTNDoubleList::SetValue(int count, const double* values) {
  double* copy = nullptr;
  // A count of 0 or less, or a null array, stores the empty list. Pointer and count change
  // together, so a positive count_ means there is an array to read.
  if (count > 0 && values) {
    copy = static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(count)));
    std::memcpy(copy, values, sizeof(double) * static_cast<size_t>(count));
  } else {
    count = 0;
  }
  std::free(values_);
  values_ = copy;
  count_ = count;
}

void PTNDoubleList::SetAsString(const char* text) {
  ListGuard tokens(Tokenize(text));
  int n = CountStringList(tokens.list);
  std::vector<double> values(static_cast<size_t>(n));
  // A token that is not a number becomes 0 and keeps its place in the list.
  for (int i = 0; i < n; ++i) values[static_cast<size_t>(i)] = DoubleValue(tokens.list[i]);
  SetValue(n, values.data());
}

// ---- PTNSubTree ----

PTNSubTree::PTNSubTree(const char* name) : XOMParseTreeNode(name) {}

// Freed without recursion, for the same reason as the writer.
PTNSubTree::~PTNSubTree() {
  std::vector<XOMObject*> pending;
  // Moves the children to the pending list and empties their array. A subtree is stripped this way
  // before it is deleted, so its own destructor finds no children and the calls never nest deeper
  // than one.
  auto take = [&pending](XOMArray& children) {
    XOMIter it;
    for (XOMObject* o = it.Start(&children); o; o = it.Next()) pending.push_back(o);
    children.Empty();
  };
  take(children_);
  while (!pending.empty()) {
    XOMObject* node = pending.back();
    pending.pop_back();
    if (auto* sub = dynamic_cast<PTNSubTree*>(node)) take(sub->children_);
    delete node;
  }
}

// The tree takes the node over and deletes it in its destructor, so the node must come from new
// and belong to one tree only.
void PTNSubTree::AddChild(XOMParseTreeNode* node) { children_.Add(node); }

// Answers the first match in the order the children were added, ignoring case; later children of
// the same name are not reachable by name. A null class name accepts any type.
XOMParseTreeNode* PTNSubTree::GetChild(const char* name, const char* className) const {
  if (!name) return nullptr;
  XOMIter it;
  for (XOMObject* o = it.Start(&children_); o; o = it.Next()) {
    auto* node = static_cast<XOMParseTreeNode*>(o);
    if (strcasecmp(node->GetName(), name) != 0) continue;
    if (className && strcasecmp(node->GetClassName(), className) != 0) continue;
    return node;
  }
  return nullptr;
}

const char* PTNSubTree::GetChildAsString(const char* name) const {
  // A child that is missing, is not a PTNString or has no value gives "", so the answer is never
  // null.
  const auto* s = dynamic_cast<const PTNString*>(Leaf(*this, name));
  return s && s->GetValue() ? s->GetValue() : "";
}

// Any numeric child will do: a double of 3.9 gives 3. A missing child or a text gives 0, even a
// text such as "5".
int PTNSubTree::GetChildAsInteger(const char* name) const { return IntegerOf(Leaf(*this, name)); }

// The number is not reduced to 0 or 1: an integer child of 5 answers 5.
int PTNSubTree::GetChildAsBool(const char* name) const { return IntegerOf(Leaf(*this, name)); }

char PTNSubTree::GetChildAsChar(const char* name) const { return static_cast<char>(IntegerOf(Leaf(*this, name))); }

double PTNSubTree::GetChildAsDouble(const char* name) const {
  double v = 0;
  return NumberOf(Leaf(*this, name), &v) ? v : 0;
}

StringList PTNSubTree::GetChildAsStringList(const char* name) const {
  const auto* l = dynamic_cast<const PTNStringList*>(Leaf(*this, name));
  return l ? l->GetValue() : nullptr;
}

// The depth only shifts the indentation, so that the lines can be placed inside a larger tree's
// text.
StringList PTNSubTree::GetAsStringList(int depth) const {
  LineWriter w;
  w.Write(*this, depth);
  return w.ToList();
}

void PTNSubTree::WriteToFile(FILE* file) const {
  if (!file) return;
  LineWriter w(file);
  w.Write(*this, 0);
  // Writes the part that never reached the size at which End flushes.
  w.Flush();
}

char* PTNSubTree::GetAsString() const {
  LineWriter w;
  w.Write(*this, 0);
  // Removes the newline after the last closing parenthesis.
  if (!w.text.empty()) w.text.pop_back();
  return _HString(w.text.c_str());
}

void PTNSubTree::BuildFromFile(FILE* file) {
  if (!file) return;
  std::rewind(file);
  const char* known = fp2filename(file);
  std::string name = known ? known : "";
  // The mark has to outlive the reading below, as the include check looks for this file on the
  // chain. A stream without a name is not marked; for it only the nesting limit applies.
  ReadingMark mark(known ? name.c_str() : nullptr);
  // A file with a known name is read again by that name; otherwise the lines come from the stream
  // itself, which was rewound above.
  ListGuard lines(known ? TextFileToStringList(name.c_str()) : StreamLines(file));
  int count = 0;
  AddChildrenFromStringList(lines.list, known ? name.c_str() : nullptr, &count);
}

// Adds the nodes of one level and answers the first line it has not consumed. A nested subtree is
// read by a call on the new subtree, after which this level goes on from the answered line.
char** PTNSubTree::AddChildrenFromStringList(char** lines, const char* fileName, int* lineCount) {
  int ownCount = 0;
  // Nested subtrees count in the caller's variable, so messages give the line within the file;
  // each included file starts from 0 in BuildFromFile.
  int& count = lineCount ? *lineCount : ownCount;
  char** p = lines;
  if (!p) return p;
  // Every subtree and every included file is one level of this reader and
  // of everything that walks the tree later; no model nests anywhere near
  // this deep, so a file that does is damaged or made to exhaust the stack.
  NestingLevel level;
  if (level.depth > kMaxNesting) {
    CorruptLine(fileName, count);
    return p;
  }
  std::string copy;  // reused: one buffer for every line
  while (*p) {
    const char* line = *p++;
    ++count;
    if (IsCommentOrEmptyLine(line)) continue;

    copy.assign(line);
    while (!copy.empty() && IsSpace(copy.back())) copy.pop_back();
    // A leaf's closing parenthesis goes; a subtree's closing line, or an
    // empty list's ")" after a blank, keeps it.
    bool keptClose = false;
    size_t n = copy.size();
    // "(a Integer 5)" loses its parenthesis so that the value is clean; "(a StringList )" keeps
    // it. A line holding only ")" is too short for this test and stays whole.
    if (n > 1 && copy[n - 1] == ')') {
      if (copy[n - 2] != ' ' && copy[n - 2] != '\t')
        copy.pop_back();
      else
        keptClose = true;
    }

    ListGuard tokens(Tokenize(copy.c_str()));
    char** t = tokens.list;
    int count_t = CountStringList(t);
    // The end of this subtree: the closing line is already consumed, so the caller continues
    // behind it.
    if (count_t >= 1 && t[0][0] == ')') return p;
    if (count_t < 2 || t[0][0] != '(') {
      CorruptLine(fileName, count);
      return p;
    }

    const char* name = t[0] + 1;
    if (name[0] == '@' && (strcasecmp(name + 1, "include") == 0 || strcasecmp(name + 1, "try_include") == 0)) {
      DebugOver(1, "<%s %s>\n", name, t[1]);
      // The expanded path is tried as it stands first, then looked up under "etc" and last under
      // "pro".
      HeapText path(HStringExpand(t[1]));
      HeapText found;
      if (DKCheck(path.get())) {
        found.reset(_HString(path.get()));
      } else {
        found.reset(IMPFindFile("etc", path.get()));
        if (!found) found.reset(IMPFindFile("pro", path.get()));
      }
      if (!found) {
        // A missing file only gives a warning for include and nothing at all for try_include;
        // reading continues with the next line either way.
        if (strcasecmp(name + 1, "include") == 0) {
          HeapText text(HSPrintf(NLSLookup("@UnableLocate_FLN_RequestedOnLine_NUM_Of_FLN_:Unable to locate "
                                           "file '%s'\nrequested in @include directive\non line %d of file "
                                           "'%s'.\nIgnoring.\n"),
                                 path.get(), count, Shown(fileName)));
          IMPError(3, IMP_WARNING, "%s", text.get());
        }
        continue;
      }
      FileId id;
      // Checked before the file is opened. Without it a cycle would go on opening files until the
      // nesting limit stopped it.
      if (IdentifyFile(found.get(), &id) && BeingRead(id)) {
        HeapText text(HSPrintf(NLSLookup("@IncludeCycle_FLN_OnLine_NUM_Of_FLN_:File '%s'\nrequested in "
                                         "@include directive\non line %d of file '%s'\nis already being "
                                         "read: the includes form a cycle.\n"),
                               found.get(), count, Shown(fileName)));
        IMPError(-1, IMP_ERROR, "%s", text.get());
        return p;
      }
      DKCloser included(DKOpen(found.get(), 4, "r"));
      if (!included.fp) continue;
      // Called on this same node, so the included nodes become children of the current subtree, in
      // the place of the include line.
      BuildFromFile(included.fp);
      included.Close();
      continue;
    }

    const char* type = t[1];
    if (strcasecmp(type, "SubTree") == 0) {
      auto* sub = new PTNSubTree(name);
      // Added before its lines are read, so the tree owns the subtree if an error breaks off the
      // reading.
      AddChild(sub);
      p = sub->AddChildrenFromStringList(p, fileName, &count);
      continue;
    }
    // An empty list still passes, as its kept parenthesis counts as the third token.
    if (count_t < 3) {
      CorruptLine(fileName, count);
      return p;
    }
    const char* value = t[2];
    bool isList = strcasecmp(type, "StringList") == 0 || strcasecmp(type, "DoubleList") == 0;
    // An empty list is written with a blank before the closing parenthesis.
    if (isList && keptClose && strcmp(t[count_t - 1], ")") == 0) {
      // The parenthesis is not an entry. It is freed here because the guard no longer reaches it
      // once the null moves down. For an empty list the variable value then points to freed
      // memory, so the list branches read from t + 2 instead.
      std::free(t[count_t - 1]);
      t[--count_t] = nullptr;
    }
    // A type word that matches none of the branches adds no node, and reading goes on with the
    // next line.
    if (strcasecmp(type, "String") == 0) {
      auto* leaf = new PTNString(name, nullptr);
      leaf->SetAsString(value);
      AddChild(leaf);
    } else if (strcasecmp(type, "StringList") == 0) {
      auto* leaf = new PTNStringList(name, nullptr);
      leaf->SetAsStringList(t + 2);
      AddChild(leaf);
    } else if (strcasecmp(type, "Integer") == 0) {
      AddChild(new PTNInteger(name, DecimalValue(value)));
    } else if (strcasecmp(type, "Char") == 0) {
      AddChild(new PTNChar(name, value[0]));
    } else if (strncasecmp(type, "Bool", 4) == 0) {
      // Four letters are compared, so both "Bool" and "Boolean" are accepted.
      AddChild(new PTNBool(name, ReadBool(value)));
    } else if (strcasecmp(type, "Double") == 0) {
      AddChild(new PTNDouble(name, DoubleValue(value)));
    } else if (strcasecmp(type, "DoubleList") == 0) {
      std::vector<double> values;
      for (int i = 2; i < count_t; ++i) values.push_back(DoubleValue(t[i]));
      AddChild(new PTNDoubleList(name, static_cast<int>(values.size()), values.data()));
    }
  }
  // A level also ends when the lines run out, which is the normal end of a file whose subtrees are
  // all closed.
  return p;
}

// A comment has ! or # as its first character after any white space; null counts as an empty line.
int PTNSubTree::IsCommentOrEmptyLine(const char* text) {
  if (!text) return 1;
  const char* first = LSCGetFirstNonWhiteSpace(const_cast<char*>(text));
  return *first == '\0' || *first == '!' || *first == '#';
}

// Answers the index of the first line with content, or -1 for a null list or one with only
// comments and empty lines. Whether that line begins a tree is not checked.
int PTNSubTree::FindPossiblePTNTreeStart(const StringList lines) {
  for (int i = 0; lines && lines[i]; ++i)
    if (!IsCommentOrEmptyLine(lines[i])) return i;
  return -1;
}

PTNSubTree* PTNSubTree::BuildPTNSubTreeFromStringList(const StringList) { return nullptr; }

// Looks only at the first line with content, which must read like "(Name SubTree" with the given
// name, in either case; the rest of the file is not examined. The file is rewound before and
// after, so its former position is lost.
int PTNSubTree::PTNValidateFile(FILE* file, const char* treeName) {
  if (!file || !treeName) return 0;
  std::rewind(file);
  const char* line;
  // Stops at the first line with content, or with a null line at the end of the file, which leaves
  // the answer 0.
  while ((line = DKReadLine(file)) && IsCommentOrEmptyLine(line)) {
  }
  int ok = 0;
  if (line) {
    const char* p = line;
    while (IsSpace(*p)) ++p;
    if (*p == '(') {
      ++p;
      while (IsSpace(*p)) ++p;
      size_t n = std::strlen(treeName);
      // The white space required after the name keeps "Style" from matching "Styles". Reading p[n]
      // stays inside the line because the first n characters have just been found equal.
      if (strncasecmp(p, treeName, n) == 0 && IsSpace(p[n])) {
        p += n;
        while (IsSpace(*p)) ++p;
        ok = strncasecmp(p, "SubTree", 7) == 0;
      }
    }
  }
  std::rewind(file);
  return ok;
}
