// The logo's file, its size in millimetres from dots per inch or the user's width and height, its own
// generation area and image layer, its storage with paths relative to the project, and its quick style.
#include "cv/layout/srdlogo.h"

#include <strings.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/debug.h"
#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/units.h"
#include "base/omxrst/lscfiles.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmowner.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/maplayerfactory.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/tyrnmap.h"

namespace {

// Serves both as the tolerance when a setter compares an old and a new value and as the smallest
// size that counts as more than zero.
constexpr double kTiny = 1e-9;

const char* Text(const char* text) { return text ? text : ""; }

// A null tree counts as holding no key, so the loaders can test a tree and its key in one call.
int HasKey(const PTNSubTree* tree, const char* key) { return tree && tree->GetChild(key) != nullptr; }

int Exists(const std::string& path) { return !path.empty() && access(path.c_str(), F_OK) == 0; }

// The expansion works in place, so the path goes through a fixed buffer; anything beyond 4095
// characters is cut off. A null path comes back as an expanded empty text.
std::string Expanded(const char* path) {
  char buffer[4096];
  std::snprintf(buffer, sizeof buffer, "%s", Text(path));
  IMPPathExpand(buffer, sizeof buffer);
  return buffer;
}

// Null when the map has no parent or its parent owns no files; LoadLogoFile then opens the image
// by itself.
FMFileManager* FileManagerOf(TYRNMap* map) {
  auto* owner = map ? dynamic_cast<TYRNFMOwner*>(map->GetParent()) : nullptr;
  return owner ? owner->GetFileManager() : nullptr;
}

// The file's handle in the project, opened read-only (errors not fatal)
// when the project does not hold it yet; null when it cannot be opened.
FILE* OpenInProject(TYRNMap* map, const std::string& path) {
  FMFileManager* files = FileManagerOf(map);
  if (!files || path.empty()) return nullptr;
  int id = files->FindFileIdByName(path.c_str());
  // Only a name the project does not know is opened. If the trapped open fails, id stays negative
  // and the result is null.
  if (id < 0) IMPTrapCallHere([&] { id = files->OpenHiddenFile(path.c_str(), "r"); });
  return id < 0 ? nullptr : files->GetFileHandle(id);
}

// A name stored relative to the directory when the file lies inside it.
std::string RelativeTo(const std::string& directory, const std::string& path) {
  // This is a plain prefix test, so the directory must end in a slash: "/work/" and
  // "/work/img/a.lgo" give "img/a.lgo". Without that slash the rest would start with one, and
  // ResolvedAgainst would take it for an absolute path.
  if (!directory.empty() && path.compare(0, directory.size(), directory) == 0) return path.substr(directory.size());
  return path;
}

// The way back from RelativeTo. Backslashes become slashes first, so that the test for an absolute
// path and the joined name see one kind of separator. An empty name stays empty instead of turning
// into the directory, and the Exists test then rejects it.
std::string ResolvedAgainst(const std::string& directory, std::string stored) {
  for (char& c : stored)
    if (c == '\\') c = '/';
  if (stored.empty() || stored[0] == '/') return stored;
  return directory + stored;
}

// The quick style's own copy: a "qst_lg….lgo" file of the quick style
// directory. Nothing else is ever deleted as a logo's resource.
int IsQuickStyleCopy(const std::string& path) {
  const std::string directory = GetQuickStyleDirectory();
  // An empty directory has to be ruled out first: as a prefix it would match every path.
  if (directory.empty() || path.compare(0, directory.size(), directory) != 0) return 0;
  const std::string name = path.substr(directory.size());
  // The name may not contain a slash, so files in subdirectories do not count. Ten characters is
  // the least that holds the six of the prefix and the four of the ending without overlap, as in
  // "qst_lg.lgo".
  return name.find('/') == std::string::npos && name.compare(0, 6, "qst_lg") == 0 && name.size() >= 10 &&
         strcasecmp(name.c_str() + name.size() - 4, ".lgo") == 0;
}

}  // namespace

// ---------------------------------------------------------- construction

SRDLogo::SRDLogo(TYRNObject* parent, const char* name) : SRDPositionable(parent, name) {
  RegisterClass();
  // The negative resolution tells Init that none is known. It then derives one from the paper and
  // the image, and the size of 25 by 25 is normally replaced by the one that follows from it.
  Init(nullptr, 25.0, 25.0, "@@Millimeters", -1);
}

SRDLogo::SRDLogo(TYRNObject* parent, const char* name, SRDObject* source, const char* groupName, RSTAbstract* rst,
                 TYRNObject* symbolSource, int createStyles)
    : SRDPositionable(parent, name, source, groupName, rst, symbolSource, createStyles) {
  RegisterClass();
  // Another logo hands over its resolution with its size, so the copy keeps both. A null source or
  // another kind of element gives a default logo.
  if (auto* other = dynamic_cast<SRDLogo*>(source))
    Init(other->logoFile.c_str(), other->width, other->height, other->units.c_str(), other->dpi);
  else
    Init(nullptr, 25.0, 25.0, "@@Millimeters", -1);
}

SRDLogo::SRDLogo(TYRNObject* parent, const char* name, void* unused, TYRNObject* symbolSource, double offsetX,
                 double offsetY, int32_t masterAnchor, int32_t myAnchor, int32_t moved, int32_t resized,
                 int32_t rescaled, int32_t deleted, const char* file)
    : SRDPositionable(
          parent, name, unused, symbolSource, [](RSTAbstract*, NameValueList*, const char*) { return -1; }, offsetX,
          offsetY, masterAnchor, myAnchor, moved, resized, rescaled, deleted) {
  RegisterClass();
  // A null file selects the default logo, as LoadLogoFile does for a null path.
  Init(file, 25.0, 25.0, "@@Millimeters", -1);
}

void SRDLogo::RegisterClass() { mcRegisterTYRNClass("SRDLogo", "SRDPositionable", CreateFromTree); }

std::string SRDLogo::GetDefaultLogoFile() { return Expanded("$ZYQHOME/etc/tkv.lgo"); }

void SRDLogo::Init(const char* file, double widthValue, double heightValue, const char* unitsWord, double dpiValue) {
  // The order matters: SetDPI converts into the units, and GetDefaultDPI needs the pixel width
  // that LoadLogoFile reads.
  units = Text(unitsWord);
  width = widthValue;
  height = heightValue;
  LoadLogoFile(file);
  // A resolution given with the size (a copy of another logo) keeps that
  // size: recomputing it would undo a width the user set.
  if (dpiValue < 0)
    SetDPI(GetDefaultDPI(), 1);
  else
    SetDPI(dpiValue, 0);
}

void SRDLogo::DestroyRespond() {
  // The release reads logoFile to decide what to delete, so it must come before the name is
  // cleared.
  if (!logoFile.empty() && OwnsResource()) ReleaseOwnedResource();
  logoFile.clear();
  SRDPositionable::DestroyRespond();
}

// Ownership is not tested here; the callers see to it. DestroyRespond asks OwnsResource first, and
// QSTLogo::DeleteFiles sets the flag just before the call.
void SRDLogo::ReleaseOwnedResource() {
  if (IsQuickStyleCopy(logoFile)) std::remove(logoFile.c_str());
  SRDPositionable::ReleaseOwnedResource();
}

// ------------------------------------------------------------------ file

int SRDLogo::LoadLogoFile(const char* path) {
  // A file already loaded is not read again. A caller that needs a fresh read clears logoFile
  // first, as the two deserializers do.
  if (path && strcasecmp(path, logoFile.c_str()) == 0 && !logoFile.empty()) return 1;
  // Both a null path and a missing file lead to the default logo, so success does not mean that
  // the requested file was loaded. Callers that must not accept a substitute test Exists
  // beforehand.
  std::string wanted = path ? Expanded(path) : GetDefaultLogoFile();
  if (!Exists(wanted)) wanted = GetDefaultLogoFile();
  if (!Exists(wanted)) return 0;
  TYRNMap* map = GetMap() ? GetMap() : GetParentMap();
  FILE* fp = OpenInProject(map, wanted);
  // Starts with a deleter that does nothing, because a handle from the project's file manager must
  // stay open. Only a file opened below gets the closing deleter, which then runs on return.
  std::unique_ptr<FILE, void (*)(FILE*)> own(nullptr, [](FILE*) {});
  if (!fp) {
    // Outside a project (a quick style's logo) the file is read for its
    // size alone.
    IMPTrapCallHere([&] { fp = GDBOpen(wanted.c_str(), "r"); });
    if (!fp) return 0;
    own = std::unique_ptr<FILE, void (*)(FILE*)>(fp, [](FILE* f) { IMPTrapCallHere([&] { GDBClose(f); }); });
  }
  // The members change only after every step that can fail, so a failed load leaves the former
  // image size and name in place.
  imageWidth = GDBChanXSize(fp);
  imageHeight = GDBChanYSize(fp);
  logoFile = wanted;
  return 1;
}

// --------------------------------------------------------------- setters

void SRDLogo::SetLogoFile(const char* path) {
  if (!path) return;
  // The stored names are compared, not the argument: a missing path can switch the logo to the
  // default file, which is a change, while a failed load is none.
  const std::string before = logoFile;
  LoadLogoFile(path);
  if (logoFile == before) return;
  SetChanged();
  SetNeedsRegeneration();
}

void SRDLogo::SetLogoWidth(double value) {
  // A width near zero is ignored, because the generation area's scale comes from dividing by it.
  // The resolution is not adjusted here; GenerationAreaRescaledCB derives it from the area's
  // scale.
  if (std::fabs(value - width) < kTiny || std::fabs(value) < kTiny) return;
  width = value;
  SetChanged();
  SetNeedsRegeneration();
}

void SRDLogo::SetLogoHeight(double value) {
  if (std::fabs(value - height) < kTiny || std::fabs(value) < kTiny) return;
  height = value;
  SetChanged();
  SetNeedsRegeneration();
}

void SRDLogo::SetLogoUnits(const char* word) {
  if (!word || units.empty() || strcasecmp(word, units.c_str()) == 0) return;
  // Only the word changes. The width and height keep their numbers, so 25 in the old unit becomes
  // 25 in the new one.
  units = word;
  SetChanged();
  SetNeedsRegeneration();
}

// With recompute 1 the size follows from the resolution: 300 pixels at 150 dots per inch are 2
// inches, stored as 50.8 when the units are millimetres. With 0 only the resolution is stored. An
// unchanged resolution returns before either, so it does not recompute the size.
void SRDLogo::SetDPI(double value, int recompute) {
  if (std::fabs(value - dpi) < kTiny) return;
  dpi = value;
  if (recompute == 1 && dpi > 0) {
    double w = 0, h = 0;
    // Each result goes through a local variable, so a failed conversion keeps the former width or
    // height.
    if (ConvertUnitsFromTo(NLSLookup("@@Inches"), imageWidth / dpi, NLSLookup(units.c_str()), &w)) width = w;
    if (ConvertUnitsFromTo(NLSLookup("@@Inches"), imageHeight / dpi, NLSLookup(units.c_str()), &h)) height = h;
  }
  SetChanged();
  SetNeedsRegeneration();
}

double SRDLogo::GetDefaultDPI() const { return GetMap() ? DefaultDPIFor(GetApplyArea(), imageWidth) : 72; }

double SRDLogo::DefaultDPIFor(TYRNMapArea* area, int imageWidth) {
  if (!area) return 72;
  double paperWidth = 0, paperHeight = 0;
  area->GetPaperSize(&paperWidth, &paperHeight);
  // The target is a seventh of the paper's height in inches, but at least a quarter inch. The
  // lowest resolution that brings the image's width below it wins. On paper 297 mm high the target
  // is about 1.67 inches: an image 300 pixels wide is 2 inches at 150 and 1.5 at 200, so 200 is
  // taken.
  const double target = std::fmax(std::fabs(paperHeight) / 25.4 / 7, 0.25);
  for (double candidate : {72.0, 100.0, 150.0, 200.0, 300.0, 600.0, 1200.0})
    if (imageWidth / candidate < target) return candidate;
  // Images too wide even for the last candidate get that one too.
  return 1200;
}

double SRDLogo::WidthInMillimetres() const {
  // Starts as the unconverted number, which is what remains if the conversion writes no result.
  double mm = width;
  ConvertUnitsFromTo(NLSLookup(units.c_str()), width, NLSLookup("@@Millimeters"), &mm);
  return mm;
}

// ------------------------------------------------------------ generation

TYRNMapArea* SRDLogo::CreateGenerationArea() {
  TYRNMap* map = GetMap();
  TYRNMapArea* applyArea = GetApplyArea();
  // Without a pixel size the area would have no extent, so none is made until an image has been
  // read.
  if (!map || !applyArea || imageWidth <= 0 || imageHeight <= 0) return nullptr;
  double paperX = 0, paperY = 0;
  applyArea->GetPaperPosition(&paperX, &paperY);
  // The image's own pixel frame, not the apply area's ground.
  auto* area = new TYRNMapArea(map, paperX, paperY, 0, 0, 0, imageHeight, imageWidth, 0, 1000,
                               GetGenerationAreaName().c_str(), 0);
  map->AdoptArea(area);
  // The priority is set relative to the apply area's, so the logo's area keeps its place in the
  // order next to the area it belongs to.
  area->SetPriority(applyArea->GetPriority() + GetGenerationAreaPriorityOffset(), 1);
  area->SetUserVisible(0);
  area->SetGenerationArea(1);
  return area;
}

TYRNMapLayer* SRDLogo::CreateGenerationLayer(TYRNMapArea* area) {
  TYRNMap* map = GetMap();
  if (!map || !area || logoFile.empty()) return nullptr;
  FILE* fp = OpenInProject(map, logoFile);
  TYRNMapLayerFactory* factory = TYRNMapLayerFactory::Instance(map->GetParent());
  if (!fp || !factory) return nullptr;
  // Colour is tried first; a file that gives no colour layer gets a second chance as a grey one.
  TYRNMapLayer* layer = factory->CreateRGBLayerFromFile(fp, -1, -1, -1);
  if (!layer) layer = factory->CreateGreyLayer(fp, 1);
  if (!layer) return nullptr;
  const std::string name = GetGenerationLayerName();
  layer->SetDescription(name.c_str());
  layer->SetGeneratingElement(this);
  layer->SetUserVisible(0);
  // The image's width covers the logo's width on the paper.
  const ANCRect ground = area->GetGroundRect();
  const double millimetres = WidthInMillimetres();
  if (millimetres > kTiny) {
    // Ground units here are pixels, so r is pixels per millimetre of paper. An image 300 pixels
    // wide shown 50.8 mm wide gives about 5.9, hence a scale of about 5906.
    const double r = std::fabs(ground.x1 - ground.x0) / millimetres;
    // The old scale must be read before SetScale replaces it: the scale factor is multiplied by
    // the old ratio over the new one. From a scale of 1000 to one of 5906 that is about 0.17.
    const double before = area->GetScale();
    area->SetScale(r * 1000);
    if (r > 0) area->SetScaleFactor(area->GetScaleFactor() * (before * 0.001 / r));
  }
  map->AddLayer(layer, area, 0, 0, 0);
  return layer;
}

void SRDLogo::GenerationAreaRescaledCB() {
  SRDPositionable::GenerationAreaRescaledCB();
  // The reverse of the scale set in CreateGenerationLayer: scale times 0.001 is pixels per
  // millimetre, and 25.4 of those make an inch. A scale of about 5906 gives back 150. The base
  // class handles the event first.
  if (TYRNMapArea* area = GetGenerationArea()) dpi = area->GetScale() * 25.4 * 0.001;
}

// There is nothing to draw, since the image layer itself is the picture. The result only tells
// whether that layer, its area and the map exist.
int SRDLogo::CreateObjectShapes() { return GetGenerationLayer() && GetGenerationArea() && GetMap() ? 1 : 0; }

int SRDLogo::CalcGenLyrRepresentationBBoxPaper(double* low, double* high) {
  TYRNMapArea* area = GetGenerationArea();
  if (!IsGenerated() || !area || !GetGenerationLayer() || !low || !high) return 0;
  const ANCRect paper = area->GetPaperRect();
  // The rectangle's corners may come in either order, so they are sorted into low and high. On
  // failure neither array is written.
  low[0] = std::fmin(paper.x0, paper.x1);
  low[1] = std::fmin(paper.y0, paper.y1);
  high[0] = std::fmax(paper.x0, paper.x1);
  high[1] = std::fmax(paper.y0, paper.y1);
  return 1;
}

// ----------------------------------------------------------------- storage

std::string SRDLogo::ProjectDirectory() const {
  TYRNMap* map = GetMap() ? GetMap() : GetParentMap();
  TYRNObject* project = map ? map->GetParent() : nullptr;
  // The project's name is preferred, and the map's own name stands in when the project has none.
  const char* named = project && project->GetNameRef() ? project->GetNameRef() : map ? map->GetNameRef() : nullptr;
  const std::string file = Text(named);
  const size_t slash = file.find_last_of("/\\");
  // The slash is kept, as RelativeTo and ResolvedAgainst need it. A name without a directory gives
  // an empty text, and paths are then stored and read back unchanged.
  return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

int SRDLogo::CommonSerialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  // The version decides what CommonDeserialize reads: the resolution is taken only from a tree
  // marked 31. The image's path is not written here, because the sheet and the quick style each
  // store it relative to a different directory.
  tree->AddChild(new PTNInteger("Version", 31));
  tree->AddChild(new PTNDouble("DPI", dpi));
  tree->AddChild(new PTNDouble("LogoWidth", width));
  tree->AddChild(new PTNDouble("LogoHeight", height));
  tree->AddChild(new PTNString("LogoUnitSize", units.c_str()));
  return SRDPositionable::CommonSerialize(tree);
}

// A stored width or height of 0 or less is ignored, as the setters do: the
// area's scale is divided by it.
int SRDLogo::CommonDeserialize(const PTNSubTree* tree) {
  if (!tree) return 0;
  if (HasKey(tree, "Version")) {
    // A missing key falls back to the present value, so a partial tree changes only what it holds.
    const double w = HasKey(tree, "LogoWidth") ? tree->GetChildAsDouble("LogoWidth") : width;
    const double h = HasKey(tree, "LogoHeight") ? tree->GetChildAsDouble("LogoHeight") : height;
    if (w > kTiny && std::isfinite(w)) width = w;
    if (h > kTiny && std::isfinite(h)) height = h;
    if (HasKey(tree, "LogoUnitSize")) units = Text(tree->GetChildAsString("LogoUnitSize"));
  }
  if (HasKey(tree, "Version") && tree->GetChildAsInteger("Version") == 31) {
    if (HasKey(tree, "DPI")) dpi = tree->GetChildAsDouble("DPI");
    version = 31;
  } else {
    // For these trees the resolution stays as the constructor set it.
    version = 30;
  }
  return SRDPositionable::CommonDeserialize(tree);
}

int SRDLogo::SRDSurroundSerialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  tree->AddChild(new PTNString("LogoFile", RelativeTo(ProjectDirectory(), logoFile).c_str()));
  return SRDPositionable::SRDSurroundSerialize(tree);
}

int SRDLogo::SRDSurroundDeserialize(const PTNSubTree* tree) {
  if (!tree || !GetMap() || !HasKey(tree, "LogoFile")) return 0;
  const std::string path = ResolvedAgainst(ProjectDirectory(), Text(tree->GetChildAsString("LogoFile")));
  // Must be tested before loading: LoadLogoFile would quietly put the default logo in place of a
  // missing file.
  if (!Exists(path)) {
    PostMessageF("The file needed for the Logo named '%s' could not be found.\nThe Logo will not be loaded.",
                 NLSLookup(Text(GetNameRef())));
    return 0;
  }
  // The constructor has already loaded a logo. Clearing its name forces a real read even when the
  // stored path is the same one.
  logoFile.clear();
  if (!LoadLogoFile(path.c_str())) return 0;
  return SRDPositionable::SRDSurroundDeserialize(tree);
}

int SRDLogo::QuickStyleSerialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  tree->AddChild(new PTNString("LogoFile", RelativeTo(GetQuickStyleDirectory(), logoFile).c_str()));
  return SRDPositionable::QuickStyleSerialize(tree);
}

int SRDLogo::QuickStyleDeserialize(const PTNSubTree* tree) {
  if (!tree || !HasKey(tree, "LogoFile")) return 0;
  std::string path;
  // Fails without a message here; QSTLogo::Deserialize reports a missing file to the user.
  if (!SRDResolveQuickStylePath(Text(tree->GetChildAsString("LogoFile")), &path) || !Exists(path)) return 0;
  logoFile.clear();
  if (!LoadLogoFile(path.c_str())) return 0;
  return SRDPositionable::QuickStyleDeserialize(tree);
}

int SRDLogo::SetFromQuickStyle(TYRNObject* quickStyle) {
  DebugOver(1, "%s::SetFromQuickStyle() called on <%s>\n", GetClassName(), Text(GetNameRef()));
  auto* other = dynamic_cast<SRDLogo*>(GetQuickStyleElement(quickStyle));
  // Without a usable logo in the quick style this one goes back to the default file and size, and
  // the caller gets 0.
  if (!other || !Exists(other->logoFile)) {
    Init(nullptr, 25.0, 25.0, "@@Millimeters", -1);
    return 0;
  }
  std::string file = other->logoFile;
  // A quick style's own copy goes with the quick style: a live logo takes
  // a copy of its own beside the project, so that deleting the quick style
  // leaves the sheet whole.
  const std::string directory = ProjectDirectory();
  if (IsParentSurround() && IsQuickStyleCopy(file) && !directory.empty()) {
    char* unique = LSCCreateNewFilename((directory + "logo.lgo").c_str());
    const std::string copy = unique ? unique : "";
    std::free(unique);
    std::error_code failed;
    // The copy never overwrites: an existing target counts as an error, returned in failed instead
    // of thrown. After an error the logo goes on with the quick style's own file.
    if (!copy.empty()) std::filesystem::copy_file(file, copy, std::filesystem::copy_options::none, failed);
    if (!copy.empty() && !failed) file = copy;
  }
  SetLogoFile(file.c_str());
  // The resolution and size are assigned directly instead of through SetDPI, which could recompute
  // the size and lose the one stored in the quick style. SetLogoUnits is harmless after them
  // because it converts nothing.
  dpi = other->dpi;
  width = other->width;
  height = other->height;
  SetLogoUnits(other->units.c_str());
  SetChanged();
  SetNeedsRegeneration();
  return SRDPositionable::SetFromQuickStyle(quickStyle);
}

TYRNObject* SRDLogo::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  // The constructor builds a complete default logo, and the tree then replaces its values. If the
  // tree is refused, the half-loaded element is destroyed and the caller gets null.
  auto* element = new SRDLogo(parent, name);
  if (!element->Deserialize(tree)) {
    element->DestroyNow();
    return nullptr;
  }
  return element;
}

// ------------------------------------------------------------ quick style

QSTLogo::QSTLogo(TYRNObject* parent, const char* name, SRDObject* element, int deletable)
    : SRDQuickStyle(parent, name, deletable) {
  mcRegisterTYRNClass("QSTLogo", "SRDQuickStyle", CreateFromTree);
  // The quick style holds a logo of its own: a copy of the given element, or a default one when
  // there is none.
  SetElement(element ? new SRDLogo(this, "@@Logo", element, "@@Logo", GetRST(), this, 1)
                     : new SRDLogo(this, "@@Logo", nullptr, this, 0, 0, 2, 0, 1, 1, 1, 4, nullptr));
}

QSTLogo::QSTLogo(TYRNObject* parent, const char* name) : SRDQuickStyle(parent, name) {
  mcRegisterTYRNClass("QSTLogo", "SRDQuickStyle", CreateFromTree);
}

// The quick style keeps a copy of the logo in its directory, so that it
// stays whole when the user's file moves; the element then shows the copy.
int QSTLogo::Serialize(PTNSubTree* tree) const {
  if (!SRDQuickStyle::Serialize(tree)) return 0;
  auto* logo = dynamic_cast<SRDLogo*>(GetElement());
  // Saving is const, yet it has to record that the copy has been made.
  auto* self = const_cast<QSTLogo*>(this);
  // The copy is made once. If it fails, copyPending stays set, the tree names the file in use, and
  // the next save tries again.
  if (copyPending == 1 && logo && Exists(logo->GetLogoFile())) {
    const std::string wanted = GetQuickStyleDirectory() + GetFileBaseName() + ".lgo";
    char* unique = LSCCreateNewFilename(wanted.c_str());
    const std::string copy = unique ? unique : wanted;
    std::free(unique);
    std::error_code failed;
    std::filesystem::copy_file(logo->GetLogoFile(), copy, std::filesystem::copy_options::none, failed);
    if (!failed) {
      logo->SetLogoFile(copy.c_str());
      self->copyPending = 0;
    }
  }
  const std::string path = logo ? logo->GetLogoFile() : std::string();
  // Written after the copying step, so that the tree names the new copy, relative to the quick
  // style directory.
  tree->AddChild(new PTNString("LogoFile", RelativeTo(GetQuickStyleDirectory(), path).c_str()));
  tree->AddChild(new PTNInteger("Deletable", IsDeletable()));
  return 1;
}

int QSTLogo::Deserialize(const PTNSubTree* tree) {
  if (!HasKey(tree, "LogoFile") || !HasKey(tree, "Deletable")) return 0;
  if (!SRDQuickStyle::Deserialize(tree)) return 0;
  // The tree already names the file the quick style uses, so a later save must not copy it again.
  copyPending = 0;
  SetDeletable(tree->GetChildAsInteger("Deletable"));
  const std::string stored = Text(tree->GetChildAsString("LogoFile"));
  std::string path;
  if (!SRDResolveQuickStylePath(stored.c_str(), &path) || !Exists(path)) {
    // Shows the resolved path, or the stored text when nothing could be resolved.
    IMPError(-1, 2, "Not loading quick style '%s' because the logo\n'%s' was not found or could not be read.\n",
             Text(GetNameRef()), path.empty() ? stored.c_str() : path.c_str());
    return 0;
  }
  return 1;
}

void QSTLogo::DeleteFiles() {
  auto* logo = dynamic_cast<SRDLogo*>(GetElement());
  if (logo && IsQuickStyleCopy(logo->GetLogoFile())) {
    // The release acts for an owner, so ownership is set first. Because of the test above, a
    // user's own file that was never copied is left alone.
    logo->SetOwnsResource(1);
    logo->ReleaseOwnedResource();
  }
  SRDQuickStyle::DeleteFiles();
}

TYRNObject* QSTLogo::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  auto* style = new QSTLogo(parent, name);
  if (!style->Deserialize(tree)) {
    style->DestroyNow();
    return nullptr;
  }
  return style;
}
