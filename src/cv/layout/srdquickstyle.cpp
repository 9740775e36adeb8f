// The quick style directory and paths within it, and a quick style's own style table and symbol file, its
// element, renaming, storage and deletion of its files, with the quick style classes of each kind.
#include "cv/layout/srdquickstyle.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "base/low/debug.h"
#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/omxrst/lscfiles.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "cv/layout/srdneatline.h"
#include "cv/layout/srdtitle.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstmgr.h"

namespace {

// Shared by all quick styles of the process and written only by SetQuickStyleDirectory. It is
// either empty, meaning not set, or ends in "/", so callers append a file name without adding a
// separator.
std::string gDirectory;

const char* Text(const char* text) { return text ? text : ""; }

int HasKey(const PTNSubTree* tree, const char* key) { return tree && tree->GetChild(key) != nullptr; }

// Tests that the file is there, not that it can be read; an empty path counts as absent.
int Exists(const std::string& path) { return !path.empty() && access(path.c_str(), F_OK) == 0; }

// A stored file is taken for one a quick style wrote when its name inside
// the directory is the kind's base name made unique ("qst_ttl.rst",
// "qst_ttl_2.rst"); other files a quick style file names are never deleted.
int WrittenByQuickStyle(const std::string& stored, const char* baseName) {
  // An empty base name would be a prefix of every name, so it matches nothing. A separator means
  // the file lies in a subdirectory or elsewhere, where NewFileName puts nothing: for the base
  // "qst_nl", "qst_nl_2.rst" passes while "sub/qst_nl.rst" and "roads.rst" do not.
  const std::string base = baseName ? baseName : "";
  return !base.empty() && stored.find('/') == std::string::npos && stored.find('\\') == std::string::npos &&
         stored.compare(0, base.size(), base) == 0;
}

// The name relative to the quick style directory, for a file inside it.
std::string RelativeToDirectory(const std::string& path) {
  // With the directory "/data/qk/", "/data/qk/qst_nl.rst" becomes "qst_nl.rst". The trailing "/"
  // keeps a neighbour such as "/data/qk2/a.rst" from matching. A path outside the directory comes
  // back whole; if it is absolute, SRDResolveQuickStylePath later refuses it.
  const std::string dir = GetQuickStyleDirectory();
  if (!dir.empty() && path.compare(0, dir.size(), dir) == 0) return path.substr(dir.size());
  return path;
}

// A new unique file "<dir><stem>.<extension>".
std::string NewFileName(const char* stem, const char* extension) {
  // The unique name comes as a C string that is freed here once copied; when none is given, the
  // wanted name itself is used.
  const std::string wanted = GetQuickStyleDirectory() + stem + "." + extension;
  char* unique = LSCCreateNewFilename(wanted.c_str());
  std::string made = unique ? unique : wanted;
  std::free(unique);
  return made;
}

template <class T>
TYRNObject* CreateQuickStyleFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  // The two-argument constructor makes a style without table or element, and Deserialize then
  // attaches the table. When the files named in the tree cannot be used, the half-read style is
  // destroyed and the caller gets null.
  auto* style = new T(parent, name);
  if (!style->Deserialize(tree)) {
    style->DestroyNow();
    return nullptr;
  }
  return style;
}

}  // namespace

std::string GetQuickStyleDirectory() { return gDirectory; }

void SetQuickStyleDirectory(const char* directory) {
  // Null counts as empty and so unsets the directory; "/data/qk" is kept as "/data/qk/".
  gDirectory = Text(directory);
  if (!gDirectory.empty() && gDirectory.back() != '/') gDirectory += '/';
  DebugOver(1, "The quick style directory is <%s>\n", gDirectory.c_str());
}

int SRDResolveQuickStylePath(const char* name, std::string* out) {
  if (!name || !*name || gDirectory.empty()) return 0;
  std::string relative = name;
  // Backslashes become slashes before the checks, so that "..\x" is seen as climbing out just like
  // "../x".
  for (char& c : relative)
    if (c == '\\') c = '/';
  // Refuses "/x" and, by the colon in second place, a drive name such as "c:/x".
  if (relative[0] == '/' || (relative.size() > 1 && relative[1] == ':')) return 0;
  size_t start = 0;
  // Walks the components between slashes. For "sub/../x" the component from 4 to 6 is ".." and the
  // name is refused; "a..b" or "..a" pass, since a whole component must match. The "<=" lets a
  // name that ends in "/" finish with one empty component.
  while (start <= relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    if (relative.compare(start, end - start, "..") == 0 && end - start == 2) return 0;
    start = end + 1;
  }
  if (out) *out = gDirectory + relative;
  return 1;
}

// ------------------------------------------------------------ construction

SRDQuickStyle::SRDQuickStyle(TYRNObject* parent, const char* name, int deletable) : TYRNObject(parent, "Quick Style") {
  Init(name, deletable, 1);
}

SRDQuickStyle::SRDQuickStyle(TYRNObject* parent, const char* name) : TYRNObject(parent, "Quick Style") {
  // Starts deletable and without a table, because Deserialize sets the flag and attaches the
  // stored table afterwards.
  Init(name, 1, 0);
}

// Shared by both constructors. It runs while the object is still under construction, so the
// virtual calls made here reach the versions of this class and not those of a per-kind class.
void SRDQuickStyle::Init(const char* name, int deletable, int withTable) {
  mcRegisterTYRNClass("SRDQuickStyle", "TYRNObject", nullptr);
  DebugOver(1, "%s::%s constructor called on <%s>!\n", GetClassName(), "SRDQuickStyle", Text(name));
  this->deletable = deletable;
  // The table is attached before the renaming below, because Rename also writes the style's name
  // into the table.
  if (withTable) SetRST(CreateRST(nullptr, 0), nullptr, 0);
  // A built-in quick style still takes its first name.
  Rename(name);
}

SRDQuickStyle::~SRDQuickStyle() {
  // Only a quick style deleted without Destroy still holds its element
  // here. The base then destroys its children, the element among them, and
  // the element's destroy event must not reach this half-destroyed object.
  if (element) element->RemoveCallback(WObjectDestroyEvent::Code, ElementEventCB, EvAny, this, nullptr);
}

// A null path asks for a new, empty vector table; a path asks for the given segment of that file.
// An unreadable path answers null and not an empty table, which is how Deserialize notices that
// the stored table is missing.
RSTAbstract* SRDQuickStyle::CreateRST(const char* path, int segment) {
  RSTIndirect* made = nullptr;
  if (path && access(path, R_OK) == 0) {
    IMPFatalScope quiet(0);
    made = RSTMgr::GetIndirectRSTByName(path, segment);
  } else if (!path) {
    made = RSTMgr::GetIndirectRST(1, nullptr, 0);
    if (made) made->SetVectorRST();
  }
  if (made) made->SetUserVisible(0);
  return made;
}

// Replaces the table and destroys the former one, so the style owns whatever table it is given.
// Passing the present table again keeps it and its callback and changes just the file name and
// segment; passing null leaves the style without a table and with an empty file name.
void SRDQuickStyle::SetRST(RSTAbstract* table, const char* fileName, int segment) {
  if (rst && rst != table) {
    // The callback goes and the member is cleared before the table is destroyed, so that
    // RSTEventCB does not answer a destruction started here.
    rst->RemoveCallback(WObjectDestroyEvent::Code, RSTEventCB, EvAny, this, nullptr);
    RSTAbstract* old = rst;
    rst = nullptr;
    old->DestroyNow();
    // The id is an index into the former table's symbol files and means nothing in the next one.
    symbolFileId = -1;
  }
  // If the table changed, the block above has left the member null, so the callback is added once
  // for each table taken.
  if (table && table != rst) {
    rst = table;
    rst->AddCallback(WObjectDestroyEvent::Code, RSTEventCB, EvImmediate, this, nullptr);
  }
  SetRSTFileName(fileName);
  rstSegment = segment;
}

void SRDQuickStyle::SetRSTFileName(const char* name) { rstFileName = Text(name); }

// Runs when something else destroys the table. The file name and symbol id describe that table, so
// they are dropped with the pointer; an event from a table no longer held is ignored.
void SRDQuickStyle::RSTEventCB(XOMEvent* event) {
  auto* style = static_cast<SRDQuickStyle*>(event->GetTarget());
  if (!style || event->GetSource() != style->rst) return;
  style->rst = nullptr;
  style->rstFileName.clear();
  style->symbolFileId = -1;
}

// Takes the element as a child and watches for its destruction. Null is ignored, so this cannot be
// used to clear the element. The former element is detached here but not destroyed, and its
// callback is removed first so that its later end does not take this style with it.
void SRDQuickStyle::SetElement(SRDObject* newElement) {
  if (!newElement || newElement == element) return;
  if (element) {
    element->RemoveCallback(WObjectDestroyEvent::Code, ElementEventCB, EvAny, this, nullptr);
    if (element->GetParent() == this) RemoveChild(element);
  }
  if (newElement->GetParent() != this) AddChild(newElement);
  element = newElement;
  element->AddCallback(WObjectDestroyEvent::Code, ElementEventCB, EvImmediate, this, nullptr);
}

// A quick style does not outlive its element: when the element is destroyed, the style is
// destroyed too.
void SRDQuickStyle::ElementEventCB(XOMEvent* event) {
  auto* style = static_cast<SRDQuickStyle*>(event->GetTarget());
  if (!style || event->GetSource() != style->element) return;
  SRDObject* going = style->element;
  // Cleared before the style is destroyed, so that DestroyRespond finds no element and does not
  // touch the one already going.
  style->element = nullptr;
  // The element leaves first, so that it never points at a deleted parent.
  style->RemoveChild(going);
  // Must stay the last step, since the style may not be used after it.
  style->DestroyNow();
}

// The way to rename a finished style, refused for one that is not deletable. The first name is
// given through Rename, which has no such check.
int SRDQuickStyle::SetName(const char* name, TYRNObject*) {
  if (!name || !deletable) return 0;
  return Rename(name);
}

// Takes the wanted name or, when another child of the same parent bears it, the first free
// numbered one: with "Border" and "Border (2)" in use, the result is "Border (3)". A null or empty
// name changes nothing and answers 0.
int SRDQuickStyle::Rename(const char* wanted) {
  if (!wanted || !*wanted) return 0;
  std::string taken = wanted;
  TYRNObject* parent = GetParent();
  // Without a parent there are no siblings to clash with, and the name is taken as it is.
  if (parent) {
    TYRNObject* holder = parent->GetNamedChild(wanted);
    // Finding this style itself under the name is no clash, so renaming a style to its present
    // name adds no number.
    for (int counter = 2; holder && holder != this; ++counter) {
      taken = std::string(wanted) + " (" + std::to_string(counter) + ")";
      DebugOver(2, "Trying new name=<%s>\n", taken.c_str());
      holder = parent->GetNamedChild(taken.c_str());
    }
  }
  TYRNObject::SetName(taken.c_str(), nullptr);
  DebugOver(1, "The new name is=<%s>\n", Text(GetNameRef()));
  // There is no table yet when a style made for reading from a tree gets its first name, so the
  // table's name is left alone then.
  if (rst && taken == wanted) {
    const std::string described = std::string(NLSLookup("@UsedByQS:Used by Quick Style :")) + taken;
    if (auto* table = dynamic_cast<RST*>(rst)) table->SetName(described.c_str());
  }
  return 1;
}

int SRDQuickStyle::CreateSymbolFile(const char* name) {
  auto* table = dynamic_cast<RST*>(rst);
  if (table && name && symbolFileId == -1) {
    symbolFileId = table->AddSymbolFile(name, 60);
  } else {
    symbolFileId = -1;
  }
  return symbolFileId;
}

const char* SRDQuickStyle::GetSymbolFileName() const {
  if (!rst || symbolFileId < 0) return nullptr;
  const char* name = rst->GetSymbolFileName(symbolFileId);
  return name ? IMPMunge("%s", name) : nullptr;
}

int SRDQuickStyle::UpdatePreview(int) { return element ? element->UpdatePreview() : 0; }

// ----------------------------------------------------------------- storage

int SRDQuickStyle::Serialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  tree->AddChild(new PTNInteger("Deletable", deletable));
  auto* table = dynamic_cast<RST*>(rst);
  // A style without a savable table is still stored, with just its deletable flag; Deserialize
  // accepts such a tree.
  if (!table) return 1;
  if (GetQuickStyleDirectory().empty()) return 0;
  // The method is const, yet the names of the files written must be remembered: the next call then
  // stores the same names and makes no new files, and DeleteFiles knows which files are this
  // style's own.
  auto* self = const_cast<SRDQuickStyle*>(this);
  if (rstFileName.empty()) {
    if (symbolFileId >= 0) {
      const std::string symbols = NewFileName(GetFileBaseName(), "sym");
      if (table->SaveAsSymbolFile(symbolFileId, symbols.c_str())) self->madeSymbolFile = 1;
    }
    const std::string path = NewFileName(GetFileBaseName(), "rst");
    DebugOver(1, "Attempting to save Quick style's RST in file <%s>\n", path.c_str());
    IMPFatalScope quiet(0);
    // The file name is kept only when the save succeeded and the table has a file id. Otherwise it
    // stays empty, and the test below makes the whole call answer 0.
    if (table->Save(path.c_str(), 0) && table->GetFileId() != -1) {
      self->rstFileName = path;
      self->rstSegment = table->GetLayerNumber();
      self->madeRSTFile = 1;
    }
  }
  if (rstFileName.empty()) return 0;
  // Stored relative to the directory, so a moved directory can still be read. The same form is
  // what WrittenByQuickStyle and SRDResolveQuickStylePath expect on the way back.
  tree->AddChild(new PTNString("RSTFile", RelativeToDirectory(rstFileName).c_str()));
  tree->AddChild(new PTNInteger("RSTSegment", rstSegment));
  if (const char* symbols = symbolFileId >= 0 ? table->GetSymbolFileName(symbolFileId) : nullptr) {
    tree->AddChild(new PTNString("SymbolFile", RelativeToDirectory(symbols).c_str()));
    tree->AddChild(new PTNInteger("SymbolId", symbolFileId));
  }
  return 1;
}

int SRDQuickStyle::Deserialize(const PTNSubTree* tree) {
  if (!tree) return 0;
  deletable = HasKey(tree, "Deletable") ? tree->GetChildAsInteger("Deletable") : 1;
  // Without both keys there is no table to load, and the style is accepted without one.
  if (!HasKey(tree, "RSTFile") || !HasKey(tree, "RSTSegment")) return 1;
  const std::string stored = Text(tree->GetChildAsString("RSTFile"));
  const int segment = tree->GetChildAsInteger("RSTSegment");
  std::string path;
  // A quick style file is outside input: its tables must lie inside the
  // quick style directory.
  RSTAbstract* table = SRDResolveQuickStylePath(stored.c_str(), &path) ? CreateRST(path.c_str(), segment) : nullptr;
  if (table) SetRST(table, path.c_str(), segment);
  // The stored name is tested, not the full path, because the slashes of a full path would fail
  // the test.
  madeRSTFile = table && WrittenByQuickStyle(stored, GetFileBaseName());
  if (!table || rstFileName.empty()) {
    IMPError(-1, 2,
             "Not loading quick style '%s' because the\nRST file '%s' (segment %d) was not\nfound or could not be "
             "read.\n",
             Text(GetNameRef()), path.empty() ? stored.c_str() : path.c_str(), segment);
    return 0;
  }
  if (HasKey(tree, "SymbolFile")) {
    const std::string storedSymbols = Text(tree->GetChildAsString("SymbolFile"));
    std::string symbols;
    if (!SRDResolveQuickStylePath(storedSymbols.c_str(), &symbols) || !Exists(symbols)) {
      IMPError(-1, 2,
               "Not loading quick style '%s' because\nthe SYMBOL file '%s' was not found\nor could not be read.\n",
               Text(GetNameRef()), symbols.empty() ? storedSymbols.c_str() : symbols.c_str());
      return 0;
    }
    // The index is looked up by file name in the table just loaded, first by full path and then,
    // below, as stored. The style is accepted even when neither is found, with a negative id.
    symbolFileId = rst->GetSymbolFileIndex(symbols.c_str());
    madeSymbolFile = WrittenByQuickStyle(storedSymbols, GetFileBaseName());
    if (symbolFileId < 0) symbolFileId = rst->GetSymbolFileIndex(storedSymbols.c_str());
  }
  return 1;
}

// Called by the list before it destroys a style for good; plain destruction goes through
// DestroyRespond, which leaves the files in place.
void SRDQuickStyle::DeleteFiles() {
  if (element) element->SetOwnsResource(1);
  if (!rst) return;
  // The names and flags are copied first, because SetRST below clears the file name and symbol id
  // and destroys the table that knows the symbol file.
  const char* symbolName = GetSymbolFileName();
  const std::string symbols = symbolName ? symbolName : "";
  const std::string table = rstFileName;
  const int ownSymbols = madeSymbolFile, ownTable = madeRSTFile;
  SetRST(nullptr, nullptr, -1);
  std::string inside;
  // Only files this quick style wrote, and only inside the directory.
  if (ownSymbols && SRDResolveQuickStylePath(RelativeToDirectory(symbols).c_str(), &inside) && Exists(inside) &&
      unlink(inside.c_str()) == 0)
    DebugOver(1, "The symbol file <%s> in the %s\nnamed has <%s> has been deleted.\n", inside.c_str(), GetClassName(),
              Text(GetNameRef()));
  if (ownTable && SRDResolveQuickStylePath(RelativeToDirectory(table).c_str(), &inside) && Exists(inside) &&
      unlink(inside.c_str()) == 0)
    DebugOver(1, "The RST file <%s> in the %s\nnamed has <%s> has been deleted.\n", inside.c_str(), GetClassName(),
              Text(GetNameRef()));
  // With the flags cleared, a second call deletes nothing.
  madeRSTFile = madeSymbolFile = 0;
}

void SRDQuickStyle::DestroyRespond() {
  // The table goes first; the element was drawn with it, so below it is told to let go of its
  // table before the base class goes on.
  SetRST(nullptr, nullptr, -1);
  if (element) {
    // Removed before the base class destroys the children, or the element's end would start a
    // second destruction of this style through ElementEventCB.
    element->RemoveCallback(WObjectDestroyEvent::Code, ElementEventCB, EvAny, this, nullptr);
    element->SetRST(nullptr);
  }
  element = nullptr;
  symbolFileId = -1;
  TYRNObject::DestroyRespond();
}

void SRDQuickStyle::InstallHooks() {
  // Static, because the address is handed on and used after this function returns. Each hook
  // checks the type it is given, so an object that is not a quick style answers null or -1, and
  // setting an element on it does nothing.
  static const SRDQuickStyleHooks kHooks = {[](TYRNObject* q) -> RSTAbstract* {
                                              auto* style = dynamic_cast<SRDQuickStyle*>(q);
                                              return style ? style->GetRST() : nullptr;
                                            },
                                            [](TYRNObject* q) -> const char* {
                                              auto* style = dynamic_cast<SRDQuickStyle*>(q);
                                              return style ? style->GetSymbolFileName() : nullptr;
                                            },
                                            [](TYRNObject* q) -> int {
                                              auto* style = dynamic_cast<SRDQuickStyle*>(q);
                                              return style ? style->GetSymbolFileId() : -1;
                                            },
                                            [](TYRNObject* q, SRDObject* element) {
                                              if (auto* style = dynamic_cast<SRDQuickStyle*>(q))
                                                style->SetElement(element);
                                            },
                                            [](TYRNObject* q) -> SRDObject* {
                                              auto* style = dynamic_cast<SRDQuickStyle*>(q);
                                              return style ? style->GetElement() : nullptr;
                                            }};
  SRDSetQuickStyleHooks(&kHooks);
}

// ------------------------------------------------------- per-kind classes

// Without an element to copy the copy takes the kind's defaults: placed
// on the master's top right, following every move, resize and rescale of
// its master and going with it.
#define ZYQ_QUICK_STYLE_KIND(Class, Element, Text, Defaults)                                    \
  Class::Class(TYRNObject* parent, const char* name, SRDObject* element, int deletable)         \
      : SRDQuickStyle(parent, name, deletable) {                                                \
    mcRegisterTYRNClass(#Class, "SRDQuickStyle", CreateFromTree);                               \
    SetElement(element ? new Element(this, Text, element, Text, GetRST(), this, 1) : Defaults); \
  }                                                                                             \
  Class::Class(TYRNObject* parent, const char* name) : SRDQuickStyle(parent, name) {            \
    mcRegisterTYRNClass(#Class, "SRDQuickStyle", CreateFromTree);                               \
  }                                                                                             \
  TYRNObject* Class::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {   \
    return CreateQuickStyleFromTree<Class>(parent, name, tree);                                 \
  }

// The base constructor has attached the new table before the element is made, so GetRST() already
// gives the copy its table. The reading constructor makes no element. Both register
// CreateFromTree, through which the registry can rebuild the class from a stored tree.
ZYQ_QUICK_STYLE_KIND(QSTNeatline, SRDNeatline, "@@Neatline",
                     new SRDNeatline(this, "@@Neatline", nullptr, this, 0, 0, 0, 0, 1, 1, 1, 4))
ZYQ_QUICK_STYLE_KIND(QSTBorder, SRDBorder, "@@Border",
                     new SRDBorder(this, "@@Border", nullptr, this, 0, 0, 0, 0, 1, 1, 1, 4))
ZYQ_QUICK_STYLE_KIND(QSTTitle, SRDTitle, "@@Title",
                     new SRDTitle(this, "@@Title", nullptr, 0, 0, 2, 0, 1, 1, 1, 4, "Title", "Subtitle", 2.64, 1))
