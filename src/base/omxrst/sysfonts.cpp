// Registering the system's font faces in the font list, one entry per face and script, with names mapped through
// "fontmapper.aux", and the list of script names met on the way.

#include "base/omxrst/sysfonts.h"

#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/omxrst/fonts.h"
#include "base/omxrst/seams.h"

#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The languages that give a face a script other than Western, with the
// script's name and number.
struct Script {
  const char* language;
  const char* name;
  int32_t number;
};
const Script kScripts[] = {{"th", "Thai", OMX_SCRIPT_THAI},
                           {"ja", "Japanese", OMX_SCRIPT_SHIFTJIS},
                           {"zh-tw", "CHINESE_BIG5", OMX_SCRIPT_BIG5},
                           {"he", "Hebrew", OMX_SCRIPT_HEBREW},
                           {"ar", "Arabic", OMX_SCRIPT_ARABIC}};

OMXFontService gService = PLTListFontFaces;

// Null-terminated, grown ten entries at a time.
char** gScripts = nullptr;
int gScriptCount = 0;
int gScriptCapacity = 0;

void DestroyScripts() {
  for (int i = 0; i < gScriptCount; ++i) std::free(gScripts[i]);
  std::free(gScripts);
  gScripts = nullptr;
  gScriptCount = gScriptCapacity = 0;
}

// The lines of "fontmapper.aux", "key: value" each; none when there is no
// such file, which leaves every name to lose its white space. A file that
// is there but cannot be read is worth a warning.
StringList LoadFontMapper() {
  HeapText path(IMPFindFile("etc", "fontmapper.aux"));
  if (!path) return nullptr;
  StringList lines = TextFileToStringList(path.get());
  struct stat status;
  const bool empty = DKStat(path.get(), &status) && S_ISREG(status.st_mode) && status.st_size == 0;
  if (!lines && !empty)
    IMPError(2, IMP_WARNING, "%s", NLSLookup("@ProblemWithFontMapper-aux:Problem with the fontmapper.aux"));
  return lines;
}

std::string MapFontName(const std::string& face, const StringList mapping) {
  for (int i = 0; mapping && mapping[i]; ++i) {
    const char* colon = std::strchr(mapping[i], ':');
    if (!colon || static_cast<size_t>(colon - mapping[i]) != face.size() ||
        strncasecmp(mapping[i], face.c_str(), face.size()) != 0)
      continue;
    const char* value = colon + 1;
    if (*value == ' ') ++value;
    std::string mapped = value;
    while (!mapped.empty() && (mapped.back() == '\r' || mapped.back() == '\n')) mapped.pop_back();
    return mapped;
  }
  std::string stripped;
  for (char c : face)
    if (!std::isspace(static_cast<unsigned char>(c))) stripped += c;
  return stripped;
}

OMXSystemFontDescriptor_t* DescriptorOf(const PLTFontFace& face) {
  auto* descriptor = static_cast<OMXSystemFontDescriptor_t*>(std::calloc(1, sizeof(OMXSystemFontDescriptor_t)));
  std::snprintf(descriptor->family, sizeof descriptor->family, "%s", face.family.c_str());
  std::snprintf(descriptor->style, sizeof descriptor->style, "%s", face.style.c_str());
  descriptor->weight = face.weight;
  descriptor->italic = face.italic;
  return descriptor;
}

}  // namespace

void OMXSetFontService(OMXFontService service) { gService = service ? service : PLTListFontFaces; }

void OMXAddScript(const char* name) {
  if (!name) return;
  for (int i = 0; i < gScriptCount; ++i)
    if (std::strcmp(gScripts[i], name) == 0) return;
  if (gScriptCapacity - gScriptCount < 2) {
    gScriptCapacity += 10;
    gScripts = static_cast<char**>(std::realloc(gScripts, gScriptCapacity * sizeof(char*)));
  }
  gScripts[gScriptCount++] = strdup(name);
  gScripts[gScriptCount] = nullptr;
}

char** REPGetListOfScript() { return gScripts; }

int _OMXRegisterWindowsFonts() {
  std::vector<std::string> languages;
  for (const Script& s : kScripts) languages.push_back(s.language);
  std::vector<PLTFontFace> faces;
  if (!gService(languages, &faces)) return 0;
  StringList mapping = LoadFontMapper();
  static bool exitRegistered = false;
  if (!exitRegistered) {
    exitRegistered = true;
    IMPAtExit(DestroyScripts);
  }
  OMXAddScript("Western");
  std::string previous;
  for (const PLTFontFace& face : faces) {
    if (!face.outline) continue;
    // Every face serves Western text, and the scripts of the languages it
    // covers besides.
    std::vector<const Script*> scripts = {nullptr};
    for (const Script& s : kScripts)
      for (const std::string& language : face.languages)
        if (language == s.language) scripts.push_back(&s);
    const std::string mapped = MapFontName(face.fullName, mapping);
    for (const Script* script : scripts) {
      const char* scriptName = script ? script->name : "Western";
      const std::string name = face.fullName + "\t" + scriptName;
      if (name == previous) continue;
      previous = name;
      OMXAddScript(scriptName);
      OMXWindowsAddFontParamsInList(name.c_str(), mapped.c_str(), OMX_FONT_SYSTEM, DescriptorOf(face), 1,
                                    script ? script->number : OMX_SCRIPT_WESTERN);
    }
  }
  DestroyStringList(mapping);
  return 1;
}
