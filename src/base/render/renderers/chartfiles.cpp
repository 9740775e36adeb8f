// Chart configuration files: finding a file by a plain name, the comment-line header, and writing an object's
// serialization tree after the header or reading one back and recreating the object.

#include "base/render/renderers/chartfiles.h"

#include <cstring>
#include <memory>
#include <string>

#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/stringlist.h"
#include "base/render/objects/tyrnobject.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"

namespace {

enum { kTextFile = 4 };

// The finder's "not found" is an answer here, not news for the user.
class WarningsTo {
 public:
  explicit WarningsTo(IMPReportHandler handler) { InstallIMPWarningHandler(handler); }
  ~WarningsTo() { PopIMPWarningHandler(); }
  WarningsTo(const WarningsTo&) = delete;
  WarningsTo& operator=(const WarningsTo&) = delete;
};

// Names come from scripts as well as from code: a name that could lead the
// written file out of its folder (a separator, "..", or a "$" reference
// that the path expansion would replace) is refused.
bool IsPlainName(const char* name) { return name && *name && !std::strpbrk(name, "/\\$") && !std::strstr(name, ".."); }

FILE* OpenTrapped(const char* path, const char* mode) {
  IMPFatalScope trappable;
  return DKOpen(path, kTextFile, mode);
}

}  // namespace

char* ChartConfigPath(const char* name, int mode, IMPReportHandler discard) {
  WarningsTo quiet(discard);
  return IMPFindConfig(name, mode);
}

int ChartIsConfigFile(const char* name, IMPReportHandler discard) {
  HeapText found(ChartConfigPath(name, 1, discard));
  return found ? 1 : 0;
}

StringList ChartCreateHeader() {
  static const char* const kLines[] = {
      "#",
      "# This is the format for a Chart config file. Note that this file ",
      "# follows the XOMParseTree and TYRNObject serialization syntax and scheme.",
      "# If you want more information then read the documentation on those classes.",
      "#",
      "#",
      "",
  };
  StringList lines = nullptr;
  for (const char* line : kLines) lines = AddStringToList(lines, line);
  return lines;
}

void ChartReadHeader(FILE* file, StringList* header) {
  if (!file || !header) return;
  while (const char* line = DKReadLine(file))
    if (line[0] == '#') *header = AddStringToList(*header, line);
  *header = AddStringToList(*header, "");
}

void ChartWriteHeader(FILE* file, const StringList header) {
  if (!file) return;
  HeapList builtIn;
  StringList lines = header;
  if (!lines) {
    builtIn.reset(ChartCreateHeader());
    lines = builtIn.get();
  }
  for (StringList p = lines; *p && **p; ++p) std::fprintf(file, "%s\n", *p);
}

int ChartWriteConfigFile(const TYRNObject& object, const char* name, const StringList header,
                         IMPReportHandler discard) {
  if (!IsPlainName(name)) return 0;
  std::unique_ptr<PTNSubTree> tree(object.SerializeTree());
  if (!tree) return 0;
  HeapText found(ChartConfigPath(name, 0, discard));
  const std::string path = found ? found.get() : IMPMunge("$ZYQHOME/etc/%s", name);
  FILE* fp = OpenTrapped(path.c_str(), "w");
  if (!fp) return 0;
  ChartWriteHeader(fp, header);
  tree->WriteToFile(fp);
  // A full disk shows only at the flush: it is a failure, not a file.
  const bool written = std::fflush(fp) == 0 && !std::ferror(fp);
  IMPFatalScope trappable;
  const bool closed = DKClose(fp) == 0;
  return written && closed ? 1 : 0;
}

TYRNObject* ChartReadConfigFile(const char* name, IMPReportHandler discard,
                                void (*takeHeader)(TYRNObject* object, FILE* file)) {
  if (!name || !*name) return nullptr;
  HeapText path(ChartConfigPath(name, 0, discard));
  // A missing file is an ordinary answer: no open error for it.
  if (!path || !DKCheck(path.get())) return nullptr;
  FILE* fp = OpenTrapped(path.get(), "r");
  if (!fp) return nullptr;
  DKCloser file(fp);
  if (!PTNSubTree::PTNValidateFile(fp, name)) return nullptr;
  PTNSubTree root("Root");
  if (!IMPTrapHere([&] { root.BuildFromFile(fp); })) return nullptr;
  const auto* node = static_cast<const PTNSubTree*>(root.GetChild(name, "PTNSubTree"));
  TYRNObject* object = nullptr;
  {
    IMPFatalScope trappable;
    object = GetTYRNRegistry()->RecreateSerializedObjects(node, nullptr);
  }
  if (object && takeHeader) {
    std::rewind(fp);
    takeHeader(object, fp);
  }
  return object;
}
