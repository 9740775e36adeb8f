// Turning document trees into text: one generator for both the display form and the help source form, the latter
// switching its output file at each "@filename" node and listing the files in the table of contents.
#include "base/help/helpgen.h"

#include <strings.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/help/helplookup.h"
#include "base/help/helpout.h"
#include "base/help/helptree.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"

namespace {

// Generates text from help trees into a string and sends it to a switchable output. Gen passes
// each sibling to GenNode, which appends either the display form or the help source form,
// depending on the display flag. The shared Output says where Emit writes; GenNode changes it in
// mid-walk through SwitchOutput, while the HLP functions change it from outside. GenHLPText
// returns the text to the caller, whereas EmitHLPDocument passes it to Emit. kWrapColumns is the
// longest line Wrap builds, unless a single word needs more.
constexpr size_t kWrapColumns = 69;

// owned decides who closes stream: only a file opened by this code is closed when the output
// changes. discarding makes Emit drop its text. name is borrowed, not copied. Once opened, toc
// stays open across output changes.
struct Output {
  FILE* stream = nullptr;  // null: standard output
  bool owned = false;      // opened here for a "@filename"
  bool discarding = false;
  FILE* toc = nullptr;
  const char* name = nullptr;
  int number = 0;
};

Output& Out() {
  static Output output;
  return output;
}

void Emit(const std::string& text) {
  Output& o = Out();
  if (o.discarding || text.empty()) return;
  FILE* stream = o.stream ? o.stream : stdout;
  std::fwrite(text.data(), 1, text.size(), stream);
  // Flushing after every write keeps the file up to date even if the program stops early.
  std::fflush(stream);
}

// Appends with each pair of apostrophes or back quotes as a double quote.
void Append(std::string& out, const char* piece) {
  if (!piece) return;
  for (const char* p = piece; *p; ++p) {
    // Three apostrophes give a double quote and one apostrophe. A pair split between two calls is
    // not joined, so callers pass whole lines.
    if ((p[0] == '\'' && p[1] == '\'') || (p[0] == '`' && p[1] == '`')) {
      out += '"';
      ++p;
    } else {
      out += *p;
    }
  }
}

void Append(std::string& out, const std::string& piece) { Append(out, piece.c_str()); }

// Fills lines with words, starting the first with `first` and later ones with `next`. A blank goes
// before each word except after a line change, so `next` must be one longer than `first` to line
// up: for list items, "  -" plus the blank matches four blanks.
void Wrap(std::string& out, const char* first, const char* next, const char* words) {
  std::string line = first ? first : "";
  bool wordOnLine = false;
  const char* p = words ? words : "";
  for (;;) {
    int newlines = 0;
    while (*p == ' ' || *p == '\n') newlines += *p++ == '\n' ? 1 : 0;
    if (!*p) break;
    const char* end = p;
    while (*end && *end != ' ' && *end != '\n') ++end;
    const std::string word(p, end);
    p = end;
    // Two or more line ends between words start a new paragraph with an empty line before it. Line
    // ends ahead of the first word do not count.
    const bool paragraph = newlines >= 2 && wordOnLine;
    if (paragraph || (wordOnLine && line.size() + word.size() + 1 > kWrapColumns)) {
      Append(out, line + "\n");
      if (paragraph) Append(out, "\n");
      line = next ? next : "";
    } else {
      line += ' ';
    }
    line += word;
    wordOnLine = true;
  }
  // Without words nothing is written, not even `first`.
  if (wordOnLine) Append(out, line + "\n");
}

// Appends a heap text from HSPrintf and frees it.
void AppendOwned(std::string& out, char* text) {
  HeapText owned(text);
  Append(out, owned.get());
}

const char* TextOf(const dn* node) { return node && node->text ? node->text : ""; }

void Gen(std::string& out, const dn* node, bool display);

void GenChildren(std::string& out, const dn* node, bool display) {
  if (node->child) Gen(out, node->child, display);
}

// A file name from a document's text stays a plain name in the output
// folder: any folder part it holds is dropped.
std::string PlainOutputName(const char* text);

// The folder goes and the rest is put in capitals: "doc/intro" gives "INTRO.HLP". An empty result
// means there is no usable name, and SwitchOutput then opens no file.
std::string OutputFileName(const char* text) {
  std::string name = PlainOutputName(text);
  if (name.empty()) return "";
  name += ".HLP";
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

// Out().toc must be open. Output that was never given a name is listed as "stdout".
void TocLine(const char* name) {
  std::fprintf(Out().toc, "%s\n", name ? name : "stdout");
  std::fflush(Out().toc);
}

void SwitchOutput(std::string& out, const dn* node) {
  // What has been gathered so far belongs to the former output, so it must leave before the stream
  // changes.
  Emit(out);
  out.clear();
  Output& o = Out();
  // Static because HLPFilename keeps just the pointer, which must stay valid after this function
  // returns.
  static std::string current;
  const std::string name = OutputFileName(node->text);
  if (!o.toc) {
    o.toc = std::fopen("toc.txt", "a");
    if (!o.toc) {
      IMPError(34, IMP_WARNING, NLSLookup("@UnableToOpen_FLN_:Unable to open `%s'.\n"), "toc.txt");
    } else {
      // When the table of contents is first opened, the output in use until now gets its line
      // before the new file does.
      TocLine(o.name);
    }
  }
  // A stream that a caller set through HLPSetOutput is not owned and stays open.
  if (o.owned) std::fclose(o.stream);
  o.stream = nullptr;
  o.owned = false;
  FILE* file = name.empty() || !o.toc ? nullptr : std::fopen(name.c_str(), "w");
  // When no file could be opened, the text that follows is dropped rather than sent to standard
  // output, until a later change of output succeeds.
  o.discarding = !file;
  if (!file) {
    IMPError(34, IMP_WARNING, NLSLookup("@UnableToOpen_FLN_:Unable to open `%s'.\n"), name.c_str());
    return;
  }
  o.stream = file;
  o.owned = true;
  current = name;
  HLPFilename(o.number, current.c_str());
  TocLine(o.name);
}

void GenParmTable(std::string& out, const dn* node) {
  // The 34 blanks line the headings up with the rows: Prompt starts at column 10 and takes 6, and
  // 10 + 6 + 34 = 50 is also where the third cell starts (10 + 39 + 1).
  AppendOwned(out, HSPrintf(" Name     Prompt%34sCount   Type\n\n", " "));
  const dn* c = node->child;
  while (c) {
    // Four children in sequence make one row; a last row with fewer leaves its remaining cells
    // empty.
    const dn* cells[4] = {};
    for (int i = 0; i < 4 && c; ++i, c = c->next) cells[i] = c;
    AppendOwned(out, HSPrintf(" %-8s %-39s %-7s %-s\n", TextOf(cells[0]), TextOf(cells[1]), TextOf(cells[2]),
                              TextOf(cells[3])));
    // A sentence beginning with "the foll" between two rows gets its own line instead of being
    // taken as the first cell of the next row.
    if (c && strncasecmp(TextOf(c), "the foll", 8) == 0) {
      AppendOwned(out, HSPrintf("\n %s\n\n", TextOf(c)));
      c = c->next;
    }
  }
  Append(out, "\n");
}

// The source form wraps the same lines in "@call" and "@end". An argument and the text of its
// first child are joined without a separator.
void GenCall(std::string& out, const dn* node, bool display) {
  Append(out, "\n");
  if (!display) Append(out, "@call\n");
  Append(out, TextOf(node));
  Append(out, "\n");
  for (const dn* a = node->child; a; a = a->next) {
    Append(out, TextOf(a));
    if (a->child) Append(out, TextOf(a->child));
    Append(out, "\n");
  }
  if (!display) Append(out, "@end\n");
}

void GenEntries(std::string& out, const dn* node, bool display) {
  const bool links = node->type == DN_LINKS;
  TopicList* list = links ? GetLinksList(node) : GetSeeAlsoList(node);
  std::string joined;
  for (TopicList* e = list; e && (e->label || e->path); ++e) {
    if (!joined.empty()) joined += ", ";
    const char* label = e->label ? e->label : "";
    const char* path = e->path ? e->path : "";
    // The source form must keep the path when it differs from the label: label "Opening files"
    // with path "files" gives "{files}Opening files". If they differ only in case, the label alone
    // is enough.
    if (!display && strcasecmp(label, path) != 0)
      joined += std::string("{") + path + "}" + label;
    else
      joined += label;
  }
  DestroyTopicList(list);
  const char* head = links ? " Links:" : " See Also:";
  if (display)
    Wrap(out, head, "           ", joined.c_str());
  else
    Append(out, std::string(head) + joined);
  Append(out, "\n");
}

void GenNode(std::string& out, const dn* node, bool display) {
  switch (node->type) {
    case DN_TEXT:
      Wrap(out, "", " ", TextOf(node));
      Append(out, "\n");
      GenChildren(out, node, display);
      break;
    case DN_VERBATIM: {
      if (!display) Append(out, "@verbatim\n");
      const char* p = TextOf(node);
      while (*p) {
        const char* end = std::strchr(p, '\n');
        const std::string line = end ? std::string(p, end) : std::string(p);
        Append(out, " " + line + "\n");
        // The last line may lack a line end; stepping over its length lands on the terminator and
        // ends the loop.
        p = end ? end + 1 : p + line.size();
      }
      Append(out, "\n");
      if (!display) Append(out, "@end\n");
      GenChildren(out, node, display);
      break;
    }
    case DN_TOPIC:
      // The display form leaves out a nested topic with everything under it, so a topic shows just
      // its own content.
      if (display) break;
      AppendOwned(out, HSPrintf("%d\t%s\n", node->level, TextOf(node)));
      GenChildren(out, node, display);
      break;
    case DN_LIST:
      GenChildren(out, node, display);
      Append(out, "\n");
      break;
    case DN_ITEM:
      Wrap(out, "  -", "    ", TextOf(node));
      break;
    case DN_PARM_TABLE:
      GenParmTable(out, node);
      break;
    case DN_CALL:
      GenCall(out, node, display);
      break;
    case DN_TITLE: {
      const char* name = DNTitleName(node);
      const char* description = DNTitleDescription(node);
      if (!display) {
        AppendOwned(out, HSPrintf("@title{%s}{%s}\n", name, description));
        break;
      }
      // Centres the title: a name of 4 and a description of 12 give (66 - 16) / 2 = 25 blanks. The
      // lengths are signed because a long title makes the result negative, which is then taken as
      // 0.
      const long pad = (66 - static_cast<long>(std::strlen(name)) - static_cast<long>(std::strlen(description))) / 2;
      Append(out, "\n" + std::string(pad > 0 ? static_cast<size_t>(pad) : 0, ' ') +
                      HeapText(HSPrintf("%s -- %s\n\n", name, description)).get());
      break;
    }
    case DN_FILENAME:
      // What was gathered before this node goes out to the former file, so out afterwards holds
      // only what follows the switch.
      if (!display) SwitchOutput(out, node);
      break;
    case DN_COND_HLP:
      Wrap(out, "", " ", TextOf(node));
      break;
    case DN_SEE_ALSO:
    case DN_LINKS:
      GenEntries(out, node, display);
      break;
    case DN_SUBTITLE:
      if (display) break;
      AppendOwned(out, HSPrintf("@subtitle{%s}\n", TextOf(node)));
      GenChildren(out, node, display);
      break;
    case DN_PORT:
    case DN_PARAMETER:
    case DN_COMPATIBILITY: {
      Append(out, "\n");
      if (!display)
        Append(out, node->type == DN_PORT ? "@port\n" : node->type == DN_PARAMETER ? "@parameter\n" : "@compat\n");
      Append(out, TextOf(node));
      Append(out, "\n");
      for (const dn* c = node->child; c; c = c->next) Append(out, TextOf(c));
      Append(out, "\n");
      if (!display) Append(out, "@end\n");
      break;
    }
    default:
      // Other kinds leave a debug message and add nothing to the text.
      Debug("<Unrecognised node (%d/%s) in GenHLPText()>\n", static_cast<int>(node->type), TextOf(node));
      break;
  }
}

void Gen(std::string& out, const dn* node, bool display) {
  for (const dn* n = node; n; n = n->next) GenNode(out, n, display);
}

// The plain name in the working folder that a document's file name text
// gives, or "" when nothing is left of it.
std::string PlainOutputName(const char* text) {
  std::string name = text ? text : "";
  // Both separators count on any platform, so "a/b\c" gives "c".
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return "";
  return name;
}

}  // namespace

void HLPWriteOutput(const std::string& text) { Emit(text); }

std::string HLPFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf, which only measures, uses up args; the second one needs a copy of its
  // own.
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string out(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  // The extra byte is the terminating zero, which falls on the string's own terminator.
  if (length > 0) std::vsnprintf(out.data(), out.size() + 1, format, again);
  va_end(again);
  return out;
}

namespace {

// Creates or empties the plain file the document text names with the extension; null with a warning when
// it cannot.
FILE* OpenOutputFile(const char* text, const char* extension) {
  std::string name = PlainOutputName(text);
  // The extension is added just to a name that exists; otherwise the emptiness test below would
  // fail and a file named by the extension alone would be opened.
  if (!name.empty()) name += extension ? extension : "";
  FILE* file = name.empty() ? nullptr : std::fopen(name.c_str(), "w");
  if (!file) IMPError(34, IMP_WARNING, NLSLookup("@UnableToOpen_FLN_:Unable to open `%s'.\n"), name.c_str());
  return file;
}

// The output a file of HLPBeginOutputFile took over from.
Output& Saved() {
  static Output saved;
  return saved;
}

}  // namespace

int HLPRedirectOutput(const char* text, const char* extension) {
  FILE* file = OpenOutputFile(text, extension);
  // The new file is opened before the old one is closed, so a failure leaves the former output in
  // use.
  if (!file) return 0;
  Output& o = Out();
  if (o.owned) std::fclose(o.stream);
  o.stream = file;
  o.owned = true;
  o.discarding = false;
  return 1;
}

int HLPBeginOutputFile(const char* text, const char* extension) {
  FILE* file = OpenOutputFile(text, extension);
  if (!file) return 0;
  Output& o = Out();
  // The former stream is remembered and left open, unlike in HLPRedirectOutput, so that
  // HLPEndOutputFile can go back to it.
  Saved() = o;
  o.stream = file;
  o.owned = true;
  o.discarding = false;
  return 1;
}

// Call this only after HLPBeginOutputFile returned 1, because o.stream goes straight to ferror and
// fclose.
int HLPEndOutputFile() {
  Output& o = Out();
  // The error flag must be read before fclose ends the stream. fclose is checked as well, since it
  // writes out what is still buffered and can fail doing so.
  const bool failed = std::ferror(o.stream) != 0;
  const bool closed = std::fclose(o.stream) == 0;
  const Output& saved = Saved();
  // Only these three fields go back; name, number and toc keep whatever was set in the meantime.
  o.stream = saved.stream;
  o.owned = saved.owned;
  o.discarding = saved.discarding;
  if (failed || !closed) {
    IMPError(34, IMP_WARNING, "%s", NLSLookup("@WriteFailed:Could not write the whole file.\n"));
    return 0;
  }
  return 1;
}

// Takes over the heap text and appends to it; the caller must go on with the returned pointer,
// since realloc may move the block. Null text starts a new one, and a null node returns text
// unchanged. In source form (mode 0) a file name node sends everything before it, the passed text
// included, to the output, and the result holds the rest.
char* GenHLPText(char* text, const dn* node, int mode) {
  if (!node) return text;
  std::string out = text ? text : "";
  Gen(out, node, mode != 0);
  char* result = static_cast<char*>(std::realloc(text, out.size() + 1));
  std::memcpy(result, out.c_str(), out.size() + 1);
  return result;
}

char* FormatTopic(const dn* topic) {
  if (!topic || !topic->child) return _HString("");
  return GenHLPText(nullptr, topic->child, 1);
}

// Does nothing unless the root is a topic with children, and the root's own text is not written.
// After file switches, the final Emit writes what belongs to the last file, which stays open until
// the output changes again.
void EmitHLPDocument(const dn* tree) {
  if (!tree || tree->type != DN_TOPIC || !tree->child) return;
  std::string out;
  Gen(out, tree->child, false);
  Emit(out);
}

FILE* HLPSetOutput(FILE* stream) {
  Output& o = Out();
  FILE* former = o.stream ? o.stream : stdout;
  // Setting the stream already in use does not close it, but clearing owned below passes the duty
  // to close it to the caller. A null stream means standard output.
  if (o.owned && o.stream != stream) std::fclose(o.stream);
  o.stream = stream;
  o.owned = false;
  o.discarding = false;
  return former;
}

const char* HLPFilename(int number, const char* name) {
  Out().number = number;
  // Only the pointer is stored, so the name must outlive its use here.
  Out().name = name;
  return name;
}

int GetHLPPathAndFile(int* number, const char** name) {
  if (number) *number = Out().number;
  if (name) *name = Out().name;
  return Out().number;
}

// known is a length the text is certain to have, and strlen starts from there: with 1000
// characters and known 990, only the last 10 are scanned. It must not exceed the real length. The
// piece is copied before realloc, so it may point into the text itself.
char* AppendHelpText(char* text, const char* piece, size_t known) {
  std::string out;
  Append(out, piece);
  const size_t length = text ? known + std::strlen(text + known) : 0;
  char* result = static_cast<char*>(std::realloc(text, length + out.size() + 1));
  std::memcpy(result + length, out.c_str(), out.size() + 1);
  return result;
}

char* WrapHelpText(char* text, const char* first, const char* next, const char* words) {
  std::string out;
  Wrap(out, first, next, words);
  // The wrapped text passes through Append a second time, which changes nothing because the first
  // pass left no pairs of quotes.
  return AppendHelpText(text, out.c_str(), 0);
}
