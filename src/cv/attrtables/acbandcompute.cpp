// The raster calculator's program: the target assignment, if-blocks with
// the target in every branch, the mask, the MODEL block, and the rewriting
// of statistics and channel references onto a database opened by name.
#include "cv/attrtables/acbandcompute.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/xom/dispatcher.h"
#include "cv/mapmodel/scriptvalues.h"

namespace {

// The file is opened read-only just for the lookup. The segment number is taken while the file is
// still open, since the joined layer is reached through that handle. The result is -1 both when
// the file cannot be opened and when the channel has no joined table, so callers cannot tell the
// two apart.
int FileJoinedTableSegment(const std::string& sourceFile, int channel) {
  FILE* fp = nullptr;
  {
    IMPFatalScope nonFatal;
    fp = GDBOpen(sourceFile.c_str(), "r");
  }
  if (!fp) return -1;
  int key = -1;
  GDBLayer_t* joined = GDBRasterGetJoinLayer(fp, channel, &key);
  const int segment = joined ? GDBLayer2Segment(joined) : -1;
  GDBClose(fp);
  return segment;
}

// RewriteAttributeStatistics calls through this pointer, so a lookup put in with
// ACSetJoinedTableSegment counts from the next program that is built.
ACJoinedTableSegment gJoinedTable = FileJoinedTableSegment;

// The opening parenthesis belongs to each name: a match is therefore a call and not just a word,
// and the position after the match is the first character of the argument.
const char* const kChannelStatistics[] = {"ChanMin(",  "ChanMax(", "ChanMean(",   "ChanSum(",
                                          "ChanMode(", "ChanStd(", "ChanMedian(", "ChanCount("};
const char* const kAttributeStatistics[] = {"FieldValueMin(",    "FieldValueMax(",   "FieldValueMean(",
                                            "FieldValueSum(",    "FieldValueMode(",  "FieldValueStd(",
                                            "FieldValueMedian(", "FieldValueCount(", "FieldValueFirst(",
                                            "FieldValueLast(",   "FieldValueWgtAvg("};

// The length is tested first, so a word that would run past the end of the text is no match. Case
// is ignored, as script function names may be typed either way.
bool StartsWithNoCase(const std::string& text, size_t at, const char* word) {
  const size_t n = std::strlen(word);
  return at + n <= text.size() && strncasecmp(text.c_str() + at, word, n) == 0;
}

// A file name as a double-quoted script text: quotes and backslashes are
// escaped so that a name cannot end the text early; a line break cannot be
// written in a script text at all, so such a name is refused (false).
bool QuotedName(const std::string& name, std::string* out) {
  if (name.find('\n') != std::string::npos || name.find('\r') != std::string::npos) return false;
  *out = "\"";
  for (char c : name) {
    if (c == '"') *out += '\\';
    *out += c;
  }
  *out += "\"";
  return true;
}

}  // namespace

// Hands back the lookup that was in force, so that a caller can restore it later. A null argument
// puts the file lookup back, which keeps gJoinedTable from ever being null when a program is
// built.
ACJoinedTableSegment ACSetJoinedTableSegment(ACJoinedTableSegment lookup) {
  ACJoinedTableSegment former = gJoinedTable;
  gJoinedTable = lookup ? lookup : FileJoinedTableSegment;
  return former;
}

ACBandCompute::ACBandCompute(TYRNObject* source) : ACSelect("@ACRasterCalculator:Raster Calculator", source) {}

ACBandCompute::~ACBandCompute() = default;

// A raster branch value needs no text after it: the assignment that OpenBranchValue puts in front
// of it ends with its line.
void ACBandCompute::CloseBranchValue(const std::string&, size_t, std::string*) {}

// Puts the target assignment, for example "%3 = ", in front of a branch value. When a keyword
// stands at this place it is copied instead and no assignment is written, so a nested block does
// not become the right-hand side of one.
void ACBandCompute::OpenBranchValue(const std::string& text, size_t* at, std::string* out, const char* prefix) {
  if (!CopyKeywordAndBlanks(text, at, out) && prefix) *out += prefix;
}

// Adds nothing: a raster if-block without an else branch gets none from here.
void ACBandCompute::AddMissingElse(std::string*) {}

namespace {

// The progress of the running raster calculation: the lines done before
// the block the model is processing, and the view whose message bar shows
// it.
double gLinesDone = 0;
ACSelectView* gProgressView = nullptr;

// The script calls this once per block, through the "call CheckStop()" line that BuildModelProgram
// writes before ENDMODEL. It reports the progress and then lets waiting events run. Those handlers
// can re-enter the dialog while Compute is still on the stack, which is why the dialog keeps its
// busy and running flags.
VORNNode* CheckStopCB(int, VORNNode**) {
  const VORNScriptTables* tables = VORNGetScriptTables();
  FILE* file = tables && tables->CurrentModelFile ? tables->CurrentModelFile() : nullptr;
  int lines = 0;
  if (file) {
    IMPFatalScope nonFatal;
    lines = GDBChanYSize(file);
  }
  // The fraction is taken before this block's lines are added. For a file of 1000 lines in blocks
  // of 256 the bar gets 0, 0.256, 0.512 and 0.768. Without a model file or with no lines it shows
  // 1.0, which also avoids a division by zero.
  const double fraction = lines > 0 ? gLinesDone / lines : 1.0;
  if (file && tables->ModelTileLines) gLinesDone += tables->ModelTileLines();
  if (gProgressView) gProgressView->SetProgress(fraction);
  // Stop and the close button act here, between two blocks.
  if (XOMDispatcher* d = XOMGetDispatcher())
    while (d->Dispatch(EvLow)) {
    }
  return nullptr;
}

}  // namespace

// The result is set only when ComputeTrapped returns normally, so a run broken off by a trapped
// error gives 0, just like a run that was refused.
int ACBandCompute::Compute(std::string* output, int withStop) {
  // Errors of the run end here, with the session taken down.
  int result = 0;
  IMPTrapCallHere([&] { result = ComputeTrapped(output, withStop); });
  return result;
}

int ACBandCompute::ComputeTrapped(std::string* output, int withStop) {
  const bool single = view && view->SingleValuePressed();
  // A source file is required unless a single value is asked for, because a calculation on plain
  // numbers needs no file.
  if (sourceFileName.empty() && !single) return 0;
  std::string text = view ? view->ExpressionText() : ExpressionText();
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return 0;
  text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  // A backslash continues its line on the next one.
  for (size_t at = text.find('\\'); at != std::string::npos; at = text.find('\\', at)) {
    const size_t lineBreak = text.find('\n', at);
    if (lineBreak == std::string::npos) break;
    text[at] = ' ';
    text[lineBreak] = ' ';
    at = lineBreak + 1;
  }
  // A single value has no output file. Otherwise an empty output file means that the result goes
  // back into the source file.
  const std::string file = single ? std::string() : outputFile.empty() ? sourceFileName : outputFile;
  const std::string program = BuildModelProgram(file, text, maskSegment.empty() ? nullptr : maskSegment.c_str(),
                                                single || outputTarget.empty() ? nullptr : outputTarget.c_str(),
                                                bitmapTarget, sourceFileName, withStop);
  if (program.empty()) return 0;
  // Export stops here with the finished text: no session is opened, nothing runs and the progress
  // display is not touched.
  if (output) {
    *output = program;
    return 1;
  }
  // CheckStop is registered with the session whether or not the program calls it. The session must
  // be ready before ParseProgram, and the parsed procedure is handed to it with Adopt before Run.
  ACScriptSession session("RasterCalculator", {{"CheckStop", CheckStopCB, ""}});
  if (!session.Ready()) return 0;
  ACSingleValueOutput printed(WantsSingleValueOutput() ? this : nullptr);
  VORNNode* procedure = ParseProgram("BandCompute", program);
  if (!procedure) return 0;
  session.Adopt(procedure);
  // The run shows its progress on the view's message bar; on every way
  // out the bar is left as it was and the calculation marked ended.
  struct Progress {
    ACBandCompute* calc;
    explicit Progress(ACBandCompute* c) : calc(c) {
      gLinesDone = 0;
      gProgressView = calc->view;
      calc->running = 1;
      if (calc->view) {
        calc->view->ShowProgressMonitor(true);
        calc->view->SetStopSensitive(true);
      }
    }
    ~Progress() {
      calc->running = 0;
      gProgressView = nullptr;
      if (calc->view) {
        calc->view->ShowProgressMonitor(false);
        calc->view->SetStopSensitive(false);
      }
    }
  } progress(this);
  // The progress object was built last and so is destroyed first: the bar is restored and the
  // calculation marked as ended before the output capture and the session go.
  session.Run();
  return 1;
}

// ------------------------------------------------------------------ program

std::string ACSelect::MakeDatabaseName(const std::string& fileName) {
  // Makes a script variable name from a file name: directory and extension go, a name that does
  // not begin with a letter gets an "i", the rest is cut to 12 characters, and what is neither
  // letter, digit nor underscore becomes an underscore. "/data/2004-irrigated.pix" gives
  // "i2004_irriga", and an empty name gives "i".
  const size_t slash = fileName.find_last_of("/\\");
  std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos && dot > 0) base = base.substr(0, dot);
  if (base.empty() || !std::isalpha(static_cast<unsigned char>(base[0]))) base = "i" + base;
  if (base.size() > 12) base.resize(12);
  for (char& c : base)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') c = '_';
  return base;
}

// True for "%2", "% 2", "%%3" and "%{". A percent sign before something else, as in "a % b", does
// not count, so a program with no reference is left without a DBOpen around it.
bool ACSelect::HasChannelReference(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    size_t j = i + 1;
    while (j < text.size() && text[j] == ' ') ++j;
    if (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '%' || text[j] == '{'))
      return true;
  }
  return false;
}

// Turns "ChanMin(%2)" into "DBChanMin(irrig, 2)" for a database named irrig. The word must not
// follow a letter, digit or underscore, so "DBChanMin(" is not rewritten again. The name keeps the
// case it was typed in, and a call with no closing parenthesis is copied as it stands.
std::string ACSelect::RewriteChannelStatistics(const std::string& program, const std::string& database) const {
  std::string out;
  size_t at = 0;
  while (at < program.size()) {
    const char* found = nullptr;
    for (const char* name : kChannelStatistics)
      if (StartsWithNoCase(program, at, name) &&
          (at == 0 || !(std::isalnum(static_cast<unsigned char>(program[at - 1])) || program[at - 1] == '_')))
        found = name;
    if (!found) {
      out += program[at++];
      continue;
    }
    const size_t open = at + std::strlen(found);
    const size_t close = program.find(')', open);
    if (close == std::string::npos) {
      out += program[at++];
      continue;
    }
    std::string argument = program.substr(open, close - open);
    const size_t first = argument.find_first_not_of(' ');
    argument = first == std::string::npos ? "" : argument.substr(first);
    if (!argument.empty() && argument[0] == '%') argument = argument.substr(1);
    out += "DB" + program.substr(at, open - at) + database + ", " + argument;
    // Scanning goes on at the closing parenthesis, which the next round copies like other text.
    at = close;
  }
  return out;
}

// Points channel references at the opened database: "%1" becomes "%{irrig, 1}". Without if-blocks
// the first reference of the program is the one left alone. With them, a reference stays when "="
// follows it and its line does not begin with "if": in "%3 = %1 * 2" the %3 stays and the %1 is
// rewritten, while in "if %1 = 4 then" the %1 is rewritten too.
std::string ACSelect::RewriteChannelReferences(const std::string& program, const std::string& database,
                                               bool hasIfBlocks) const {
  std::string out;
  bool firstKept = false;
  size_t lineStart = 0;
  for (size_t at = 0; at < program.size();) {
    const char c = program[at];
    if (c == '\n') lineStart = at + 1;
    if (c != '%') {
      out += c;
      ++at;
      continue;
    }
    // "%{" and the first of two percent signs stand as they are.
    if (at + 1 < program.size() && (program[at + 1] == '{' || program[at + 1] == '%')) {
      out += c;
      ++at;
      continue;
    }
    size_t digits = at + 1;
    while (digits < program.size() && program[digits] == ' ') ++digits;
    size_t end = digits;
    while (end < program.size() && std::isdigit(static_cast<unsigned char>(program[end]))) ++end;
    if (end == digits) {
      out += c;
      ++at;
      continue;
    }
    const std::string number = program.substr(digits, end - digits);
    bool keep = false;
    if (!hasIfBlocks) {
      keep = !firstKept;
    } else {
      const std::string lineText = program.substr(lineStart, program.find('\n', lineStart) - lineStart);
      size_t after = end;
      while (after < program.size() && program[after] == ' ') ++after;
      const bool assigned = after < program.size() && program[after] == '=';
      const bool inCondition =
          strncasecmp(lineText.c_str() + lineText.find_first_not_of(' ') % (lineText.size() + 1), "if", 2) == 0;
      keep = assigned && !inCondition;
    }
    firstKept = true;
    if (keep) {
      out += program.substr(at, end - at);
    } else {
      out += "%{" + database + ", " + number + "}";
    }
    at = end;
  }
  return out;
}

// Turns "FieldValueMin(%3, Area)" into VECGetFieldValueMin(irrig, 7, "Area") when the joined table
// of channel 3 is segment 7. A channel without such a table makes the result false after a
// warning, and BuildModelProgram then gives no program at all.
bool ACSelect::RewriteAttributeStatistics(const std::string& program, const std::string& database,
                                          std::string* out) const {
  out->clear();
  size_t at = 0;
  while (at < program.size()) {
    const char* found = nullptr;
    for (const char* name : kAttributeStatistics)
      if (StartsWithNoCase(program, at, name)) found = name;
    if (!found) {
      *out += program[at++];
      continue;
    }
    const size_t open = at + std::strlen(found);
    const size_t close = program.find(')', open);
    const size_t percent = program.find('%', open);
    if (close == std::string::npos) {
      *out += program[at++];
      continue;
    }
    int channel = 0;
    std::string channelText;
    size_t fieldStart = std::string::npos;
    if (percent != std::string::npos && percent < close) {
      // The channel may already have been rewritten by RewriteChannelReferences. In "%{irrig, 3}"
      // the number follows the comma inside the braces, and the field begins after the next comma
      // behind them. In the plain form "%3, Area" one comma ends the number and begins the field.
      if (program[percent + 1] == '{') {
        const size_t brace = program.find('}', percent);
        channelText = program.substr(percent + 1, brace - percent);
        const size_t comma = channelText.find(',');
        channel = comma == std::string::npos ? 0 : std::atoi(channelText.c_str() + comma + 1);
        fieldStart = program.find(',', brace);
      } else {
        const size_t comma = program.find(',', percent);
        channelText = program.substr(percent + 1, comma - percent - 1);
        channel = std::atoi(channelText.c_str());
        fieldStart = comma;
      }
    } else {
      channelText = program.substr(open, close - open);
      IMPError(-1, IMP_WARNING, ACLookup("@InvalidInput:Invalid input %s .\n").c_str(), channelText.c_str());
    }
    const int segment = channel > 0 ? gJoinedTable(sourceFileName, channel) : -1;
    if (segment < 0) {
      IMPError(-1, IMP_WARNING, ACLookup("@ChannelNotThematic:channel %s is not a thematic raster.\n").c_str(),
               channelText.c_str());
      return false;
    }
    std::string field;
    if (fieldStart != std::string::npos && fieldStart < close)
      field = program.substr(fieldStart + 1, close - fieldStart - 1);
    const size_t firstChar = field.find_first_not_of(' ');
    field = firstChar == std::string::npos ? "" : field.substr(firstChar);
    while (!field.empty() && field.back() == ' ') field.pop_back();
    std::string value;
    const size_t comma = field.find(',');
    if (comma != std::string::npos) {
      value = field.substr(comma + 1);
      field = field.substr(0, comma);
      while (!field.empty() && field.back() == ' ') field.pop_back();
    }
    // A field given by number is written bare, a field given by name in double quotes.
    const bool digitsOnly = !field.empty() && field.find_first_not_of("0123456789") == std::string::npos;
    const std::string name = program.substr(at, open - at);
    char text[1024];
    if (value.empty())
      std::snprintf(text, sizeof text, digitsOnly ? "VECGet%s%s, %d, %s" : "VECGet%s%s, %d, \"%s\"", name.c_str(),
                    database.c_str(), segment, field.c_str());
    else
      std::snprintf(text, sizeof text, digitsOnly ? "VECGet%s%s, %d, %s, %d" : "VECGet%s%s, %d, \"%s\", %d",
                    name.c_str(), database.c_str(), segment, field.c_str(), std::atoi(value.c_str()));
    *out += text;
    at = close;
  }
  return true;
}

// Wraps the expression step by step: the assignment or the print, then the mask, then MODEL ON,
// and last the opening and closing of the source database. An empty result means that no program
// could be made, and ComputeTrapped then runs nothing.
std::string ACSelect::BuildModelProgram(const std::string& file, const std::string& text, const char* mask,
                                        const char* target, int bitmapTarget, const std::string& source, int withStop) {
  singleValueOutput = false;
  std::string fileName = file;
  std::string assignTarget = target ? target : "";
  // For target 3 the formats give "%%3 = " for a bitmap and "%3 = " for a channel. The value is
  // appended outside the small buffer, so a long expression is not cut.
  const char* format = bitmapTarget ? "%%%%%s = %s" : "%%%s = %s";
  auto assignment = [&](const std::string& value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, assignTarget.c_str(), "");
    return std::string(buffer) + value;
  };
  bool oneValue = false;
  std::string body;
  const bool multiLine = text.find('\n') != std::string::npos;
  // This is a plain, case-sensitive text search. It decides between ConvertIfBlocks, which puts
  // the target in each branch, and one assignment for the whole text.
  const bool ifBlocks = text.find("if ") != std::string::npos || text.find("if(") != std::string::npos;
  if (!target && !multiLine) {
    // One line, one value: printed at once.
    body = "local double value\nvalue = " + text + "\nprint value";
    singleValueOutput = true;
  } else {
    if (!target) {
      oneValue = true;
      assignTarget = "value";
      format = "%s = %s";
      if (fileName.empty()) fileName = source;
    }
    if (ifBlocks) {
      body = ConvertIfBlocks(text, assignment("").c_str());
    } else if (multiLine) {
      // Only the last line is the result, the lines before it are helper statements. For channel
      // 3, "t = %1 / 2" followed by "t + 5" keeps its first line and ends in "%3 = t + 5".
      const size_t last = text.rfind('\n');
      body = text.substr(0, last) + "\n" + assignment(text.substr(last + 1));
    } else {
      body = assignment(text);
    }
    if (oneValue) {
      body = "local double value\n" + body + "\nprint value";
      singleValueOutput = true;
    }
  }
  if (mask) body = std::string("if (%%") + mask + "(@x, @y) = 1) then\n" + body + "\nendif";
  std::string program;
  if (target || mask) {
    std::string quoted;
    if (!QuotedName(fileName, &quoted)) return "";
    program = "MODEL ON " + quoted + "\n" + body + (withStop ? "\ncall CheckStop()\nENDMODEL" : "\nENDMODEL");
  } else {
    program = body;
  }
  if (HasChannelReference(program) && !source.empty()) {
    const std::string database = MakeDatabaseName(source);
    bool changed = false;
    // The order matters. Channel statistics go first because they need the bare number after the
    // percent sign, which the next step would put in braces. Attribute statistics go last, as they
    // read both forms. References are rewritten only when the model runs on another file than the
    // source, because on the source itself "%1" already means the right channel.
    std::string next = RewriteChannelStatistics(program, database);
    changed = changed || next != program;
    program = next;
    if (target && strcasecmp(fileName.c_str(), source.c_str()) != 0 && HasChannelReference(program)) {
      next = RewriteChannelReferences(program, database, ifBlocks);
      changed = changed || next != program;
      program = next;
    }
    if (!RewriteAttributeStatistics(program, database, &next)) return "";
    changed = changed || next != program;
    program = next;
    if (changed) {
      std::string quoted;
      if (!QuotedName(source, &quoted)) return "";
      program = "local integer " + database + "\n" + database + " = DBOpen(" + quoted + ")\n" + program +
                "\ncall DBClose(" + database + ")\n";
    }
  }
  return program;
}

// The path becomes the expression's name before the program is built, so the name has changed even
// when the export fails. A path that cannot be opened gives false without a further message from
// here.
bool ACBandCompute::ExportTo(const std::string& path) {
  if (path.empty()) return false;
  expressionName = path;
  std::string program;
  if (!Compute(&program, 0)) {
    IMPError(-1, IMP_WARNING, "%s",
             ACLookup("@CannotExportExpression:Cannot generate expression for export.\n").c_str());
    return false;
  }
  FILE* out = nullptr;
  {
    IMPFatalScope nonFatal;
    out = DKOpen(path.c_str(), 4, "w");
  }
  if (!out) return false;
  DKFPrintf(out, "%s\n", program.c_str());
  DKClose(out);
  return true;
}
