// The colour pool from "colours.cfg" or the built-in colours, the cycling counters of the layer families,
// and a layer's default colour as pool index or custom colour with its stored form.
#include "cv/mapmodel/defaultcolour.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/xom/containers.h"
#include "base/xom/parsetree.h"

namespace {

// Keeps one shared array of colours and lets a layer refer to it by index or carry a colour of its
// own. GetColourPool fills the array on demand from the configuration file, or from the built-in
// table when the file it found cannot be opened, and the size and index lookups go through it.
// TYRNIndex turns a running counter into pool indexes. TYRNDefaultColour resolves its colour at
// each request, custom colour first and pool index second, and owns the custom colour while
// watching for its destruction.
XOMArray* gColourPool = nullptr;

struct BuiltInColour {
  unsigned char red, green, blue;
};

constexpr BuiltInColour kBuiltInColours[] = {
    {255, 0, 0},     {0, 127, 0},     {0, 0, 255},     {255, 0, 255}, {255, 255, 0},  {0, 255, 255}, {191, 191, 191},
    {255, 191, 255}, {255, 191, 0},   {191, 0, 0},     {0, 191, 0},   {0, 0, 191},    {191, 0, 191}, {0, 191, 191},
    {191, 191, 0},   {127, 127, 127}, {255, 127, 255}, {255, 127, 0}, {127, 0, 0},    {0, 63, 0},    {0, 0, 127},
    {127, 0, 127},   {0, 127, 127},   {127, 127, 0},   {63, 63, 63},  {191, 63, 191}, {191, 63, 0},
};

void LoadBuiltInColours(XOMArray* pool) {
  ::Debug("Loading hard coded colours into colour pool.\n");
  for (const BuiltInColour& c : kBuiltInColours) pool->Add(new TYRNColor(nullptr, nullptr, c.red, c.green, c.blue));
}

// The shared pointer is cleared before the colours are destroyed, so code that runs during their
// destruction cannot reach the array being emptied. A second call finds null and returns.
void DestroyColourPool() {
  if (!gColourPool) return;
  XOMArray* pool = gColourPool;
  gColourPool = nullptr;
  for (int i = 0; i < pool->GetMaxIndex(); ++i)
    if (auto* colour = static_cast<TYRNColor*>((*pool)[i])) colour->DestroyNow();
  pool->Empty();
  delete pool;
}

// The next run of digits from *cursor on, kept to its lowest 8 bits as it
// is read so that no length of run can overflow; 0 when none is left.
unsigned char NextNumber(const char** cursor, int* found) {
  const char* p = *cursor;
  while (*p && !isdigit(static_cast<unsigned char>(*p))) ++p;
  // Masking after each digit gives the whole number modulo 256: 300 goes 3, 30, then 300 & 255 =
  // 44.
  unsigned value = 0;
  *found = isdigit(static_cast<unsigned char>(*p)) ? 1 : 0;
  while (isdigit(static_cast<unsigned char>(*p))) value = (value * 10 + static_cast<unsigned>(*p++ - '0')) & 0xFFu;
  // With no digit left the cursor stays put, so the text after the last number can still be read
  // as the name.
  if (*found) *cursor = p;
  return static_cast<unsigned char>(value);
}

int IsSkippedLine(const char* line) {
  while (*line && isspace(static_cast<unsigned char>(*line))) ++line;
  return *line == '\0' || *line == '#';
}

// "255 127 0 Orange" gives 255, 127, 0 and the name "Orange". Any run of non-digits separates
// numbers, and a missing number counts as 0.
TYRNColor* ParseColourLine(const char* line) {
  const char* cursor = line;
  unsigned char value[3];
  for (unsigned char& v : value) {
    int found = 0;
    v = NextNumber(&cursor, &found);
  }
  while (*cursor == ' ' || *cursor == '\t') ++cursor;
  char fallback[32];
  const char* name = cursor;
  if (!*name) {
    snprintf(fallback, sizeof fallback, "Colour_%d_%d_%d", value[0], value[1], value[2]);
    name = fallback;
  }
  return new TYRNColor(nullptr, name, value[0], value[1], value[2]);
}

}  // namespace

// Colours are appended to what the pool already holds. A file that opens but has no colour lines
// adds nothing, since the built-in colours stand in only for a file that cannot be opened.
void LoadColourFile(XOMArray* pool, const char* path) {
  if (!pool) return;
  ::Debug("Attempting to fill colour pool from colour file: %s\n", path ? path : "(null)");
  FILE* file = nullptr;
  struct stat status;
  if (path && DKStat(path, &status)) file = IMPWithoutFatal([&] { return DKOpen(path, 4, "r"); });
  if (!file) {
    LoadBuiltInColours(pool);
    return;
  }
  DKCloser closer(file);
  for (const char* line = DKReadLine(file); line; line = DKReadLine(file))
    if (!IsSkippedLine(line)) pool->Add(ParseColourLine(line));
  ::DebugOver(1, "Colours loaded correctly: %d\n", pool->GetCount());
}

XOMArray* CreateColourPool(const char* path) {
  auto* pool = new XOMArray;
  LoadColourFile(pool, path);
  return pool;
}

XOMArray* GetColourPool() {
  if (gColourPool) return gColourPool;
  // A failed search leaves gColourPool null, so the next call searches again and can pick up a
  // file that has appeared since.
  HeapText path(IMPFindFile("etc", "colours.cfg"));
  if (!path) return nullptr;
  gColourPool = CreateColourPool(path.get());
  // The pool can be made again after DestroyColourPool has run, and this check keeps the exit
  // handler from being registered twice.
  if (!IMPRegisteredForExit(DestroyColourPool)) IMPAtExit(DestroyColourPool);
  return gColourPool;
}

int GetPoolSize() {
  XOMArray* pool = GetColourPool();
  return pool ? pool->GetCount() : 0;
}

TYRNColor* GetPoolColour(int index) {
  XOMArray* pool = GetColourPool();
  if (!pool || index < 0 || index >= pool->GetCount()) return nullptr;
  return static_cast<TYRNColor*>((*pool)[index]);
}

int TYRNIndex::NextPoolIndex() {
  const int size = GetPoolSize();
  // With 27 colours a counter of 28 gives 28 % 27 = 1. After Reset the counter is -1 and -1 % 27
  // stays -1, for which GetPoolColour answers null; the increment then brings the counter to 0.
  const int index = size > 0 ? next % size : 0;
  ++next;
  return index;
}

// ------------------------------------------------------------ default colour

TYRNDefaultColour::TYRNDefaultColour(const TYRNColor* colour) : TYRNObject(nullptr, "TYRNDefaultColour") {
  mcRegisterTYRNClass("TYRNDefaultColour", "TYRNObject", nullptr);
  SetColourOrIndex(colour, -1);
}

TYRNDefaultColour::TYRNDefaultColour(int index) : TYRNObject(nullptr, "TYRNDefaultColour") {
  mcRegisterTYRNClass("TYRNDefaultColour", "TYRNObject", nullptr);
  SetColourOrIndex(nullptr, index);
}

TYRNDefaultColour::TYRNDefaultColour(const PTNSubTree* tree) : TYRNObject(nullptr, "TYRNDefaultColour") {
  mcRegisterTYRNClass("TYRNDefaultColour", "TYRNObject", nullptr);
  SetColourOrIndex(nullptr, -1);
  Deserialize(tree);
}

TYRNDefaultColour::~TYRNDefaultColour() {
  ReleaseCustomColour();
  poolIndex = -1;
}

void TYRNDefaultColour::DestroyRespond() {
  ReleaseCustomColour();
  TYRNObject::DestroyRespond();
}

// A negative index means that none is given and leaves poolIndex as it is, so an index set earlier
// comes back into use once the custom colour is cleared.
void TYRNDefaultColour::SetColourOrIndex(const TYRNColor* colour, int index) {
  if (!colour) {
    ReleaseCustomColour();
    if (index >= 0) poolIndex = index;
    return;
  }
  // The copy is made before AdoptCustomColour destroys the old colour, so the argument may be this
  // object's own custom colour.
  AdoptCustomColour(new TYRNColor(*colour));
  if (index >= 0) {
    poolIndex = -1;
    ::Debug("Can't use both a colour pool index and a\ncustom colour to initialize the default colour.\n");
  }
}

TYRNColor* TYRNDefaultColour::GetColour() const { return customColour ? customColour : GetPoolColour(poolIndex); }

void TYRNDefaultColour::SetCustomColour(const TYRNColor* colour) {
  if (!colour) return;
  SetColourOrIndex(colour, -1);
}

void TYRNDefaultColour::ClearCustomColour() { ReleaseCustomColour(); }

// Takes ownership of the colour without copying it, so the caller must hand over one that nobody
// else will destroy.
void TYRNDefaultColour::AdoptCustomColour(TYRNColor* colour) {
  ReleaseCustomColour();
  customColour = colour;
  // The copy is ours, but the tree may still destroy it under us.
  customColour->AddCallback(WObjectDestroyEvent::Code, CustomColourGoneCB, EvImmediate, this, nullptr);
}

void TYRNDefaultColour::ReleaseCustomColour() {
  if (!customColour) return;
  // The member is cleared and the callback removed before DestroyNow, so that our own destruction
  // of the colour does not come back through CustomColourGoneCB.
  TYRNColor* going = customColour;
  customColour = nullptr;
  going->RemoveCallback(WObjectDestroyEvent::Code, CustomColourGoneCB, EvAny, this, nullptr);
  going->DestroyNow();
}

void TYRNDefaultColour::CustomColourGoneCB(XOMEvent* event) {
  // The target is the object passed to AddCallback; it only forgets the pointer, because the
  // colour is already being destroyed.
  auto* owner = static_cast<TYRNDefaultColour*>(event->GetTarget());
  if (owner) owner->customColour = nullptr;
}

int TYRNDefaultColour::Serialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  // Only the form in use is stored: a pool index hidden behind a custom colour is not written.
  if (customColour)
    customColour->Serialize(tree);
  else
    tree->AddChild(new PTNInteger("ColorPoolIndex", poolIndex));
  return 1;
}

int TYRNDefaultColour::Deserialize(const PTNSubTree* tree) {
  ReleaseCustomColour();
  if (!tree) return 0;
  // The presence of this child decides the form; without it the tree is read as a custom colour.
  if (tree->GetChild("ColorPoolIndex")) {
    poolIndex = tree->GetChildAsInteger("ColorPoolIndex");
    return 1;
  }
  auto* read = new TYRNColor(nullptr, nullptr);
  read->Deserialize(tree);
  AdoptCustomColour(read);
  return 1;
}
