// The split of a command line into options: each word beginning with "-" opens an option and the words after it are
// its values, while a word beginning with "--" is a value with one "-" taken off.
#include "base/xom/cmdline.h"

#include <strings.h>

#include <cstdlib>
#include <string>

#include "base/low/heap.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"

// Turns an argv array or one line of text into a list of named options and answers lookups of
// their values as text, integers or floats. Both XOMCmdLine constructors feed Split, which gathers
// the values of each option into one "|"-joined string and hands it to this constructor to be cut
// apart again. Every reader finds its option through Find, and those that return a value also pass
// the index check in Value.
XOMCmdLineOption::XOMCmdLineOption(const char* name, const char* joinedValues)
    : name(_HString(name)), values(nullptr), count(0) {
  // Values travel joined with "|": empty ones vanish, and a value that
  // holds "|" comes back as several.
  StringList split = TokenizeDelim(joinedValues, "|");
  count = CountStringList(split);
  if (count > 0)
    values = split;
  else
    DestroyStringList(split);
}

XOMCmdLineOption::~XOMCmdLineOption() {
  std::free(name);
  DestroyStringList(values);
}

XOMCmdLine::XOMCmdLine(int argc, char** argv) { Split(argc, argv); }

XOMCmdLine::XOMCmdLine(const char* text) {
  HeapList words(TokenizeDelim(text, " "));
  Split(CountStringList(words.get()), words.get());
}

XOMCmdLine::~XOMCmdLine() { options_.DestroyContents(); }

void XOMCmdLine::Split(int argc, char** argv) {
  if (argc < 1 || !argv || !argv[0]) return;
  std::string name = argv[0], gathered;
  auto gather = [&](const char* value) {
    if (!gathered.empty()) gathered += '|';
    gathered += value;
  };
  // "prog a -size 3 --4" gives the option "prog" with the value "a", and "-size" with the values
  // "3" and "-4"; GetInt reads the latter as minus four.
  for (int i = 1; i < argc && argv[i]; ++i) {
    const char* a = argv[i];
    if (a[0] == '-' && a[1] == '-') {
      gather(a + 1);
    } else if (a[0] == '-') {
      options_.Add(new XOMCmdLineOption(name.c_str(), gathered.c_str()));
      name = a;
      gathered.clear();
    } else {
      gather(a);
    }
  }
  // No further "-" word follows the last option to close it, so it is added here.
  options_.Add(new XOMCmdLineOption(name.c_str(), gathered.c_str()));
}

const XOMCmdLineOption* XOMCmdLine::Find(const char* name) const {
  if (!name) return nullptr;
  XOMIter iter;
  for (XOMObject* o = iter.Start(&options_); o; o = iter.Next()) {
    // Split adds nothing but XOMCmdLineOption objects, so the cast holds. When a name occurs
    // twice, the first option wins.
    const XOMCmdLineOption* option = static_cast<const XOMCmdLineOption*>(o);
    if (strcasecmp(option->name, name) == 0) return option;
  }
  return nullptr;
}

int XOMCmdLine::Exist(const char* name) const { return Find(name) != nullptr; }

int XOMCmdLine::Count(const char* name) const {
  const XOMCmdLineOption* option = Find(name);
  return option ? option->count : 0;
}

const char* XOMCmdLine::Value(const char* name, int index) const {
  const XOMCmdLineOption* option = Find(name);
  // An option without values has count 0, so no index gets as far as its null list.
  if (!option || index < 0 || index >= option->count) return nullptr;
  return option->values[index];
}

int XOMCmdLine::GetInt(const char* name, int defaultValue, int index) const {
  const char* v = Value(name, index);
  // The default answers only for a missing value; a value that is not a number gives 0.
  return v ? std::atoi(v) : defaultValue;
}

double XOMCmdLine::GetFloat(const char* name, double defaultValue, int index) const {
  const char* v = Value(name, index);
  return v ? std::atof(v) : defaultValue;
}

const char* XOMCmdLine::GetString(const char* name, const char* defaultValue, int index) const {
  const char* v = Value(name, index);
  return v ? v : defaultValue;
}
