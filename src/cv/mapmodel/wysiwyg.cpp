// The project's drawing-fidelity object: saving and reading it, setting its mode, details and scaling with a
// notice on change, and turning them into the renderers' speed bits.
#include "cv/mapmodel/wysiwyg.h"

#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/project.h"

namespace {

// Bits of the level: the two mode bits (On decides when both are set) and
// the three details, which survive every change of mode.
constexpr int32_t kOffBit = 1;
constexpr int32_t kOnBit = 2;
constexpr int32_t kDetailBits = 28;
constexpr int32_t kDefaultLevel = 30;

// The speed bits of the graphics context: widths and fills, patterns,
// text, and images drawn as such, which every answer keeps.
constexpr int kSpeedWidthFill = 1;
constexpr int kSpeedPattern = 2;
constexpr int kSpeedText = 4;
constexpr int kSpeedImages = 8;

TYRNProject* CurrentProject() {
  TKVApp* app = GetTKVApp();
  return app ? app->GetProject(0) : nullptr;
}

}  // namespace

TYRNWysiwyg::TYRNWysiwyg(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  mcRegisterTYRNClass("TYRNWysiwyg", "TYRNObject", nullptr);
  if (parent && parent->IsA("TYRNProject")) {
    static_cast<TYRNProject*>(parent)->SetWysiwyg(this);
    level = kDefaultLevel;
    scaleMode = 0;
  }
}

TYRNWysiwyg::~TYRNWysiwyg() = default;

TYRNObject* TYRNWysiwyg::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  auto* settings = new TYRNWysiwyg(parent, name);
  if (!settings->Deserialize(tree)) {
    settings->DestroyNow();
    return nullptr;
  }
  return settings;
}

int TYRNWysiwyg::Serialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  tree->AddChild(new PTNInteger("WysiwygLevel", level));
  tree->AddChild(new PTNBool("WysiwygScaleMode", scaleMode));
  return 1;
}

int TYRNWysiwyg::Deserialize(const PTNSubTree* tree) {
  if (!tree) return 0;
  if (tree->GetChild("WysiwygLevel")) level = tree->GetChildAsInteger("WysiwygLevel");
  if (tree->GetChild("WysiwygScaleMode")) scaleMode = tree->GetChildAsBool("WysiwygScaleMode");
  return 1;
}

int TYRNWysiwyg::GetMode() const {
  if (level & kOnBit) return ModeOn;
  if (level & kOffBit) return ModeOff;
  return ModeCustom;
}

void TYRNWysiwyg::SetMode(int mode) {
  const int current = GetMode();
  if (mode == current) return;
  switch (mode) {
    case ModeOn:
      if (current == ModeOff) level &= kDetailBits;
      level |= kOnBit;
      break;
    case ModeOff:
      if (current == ModeOn) level &= kDetailBits;
      level |= kOffBit;
      break;
    case ModeCustom:
      level &= kDetailBits;
      break;
    default:
      return;
  }
  changed = 1;
}

void TYRNWysiwyg::SetDetail(int32_t bit, int on) {
  if (((level & bit) != 0) == (on != 0)) return;
  level = on ? (level | bit) : (level & ~bit);
  changed = 1;
}

void TYRNWysiwyg::SetScaleMode(int value) {
  if (value == scaleMode) return;
  scaleMode = value;
  changed = 1;
}

void TYRNWysiwyg::NotifyIfChanged() {
  if (!changed) return;
  TYRNProject* project = CurrentProject();
  if (!project || GetParent() != project) return;
  project->SendEvent(new JWysiwygModifiedEvent(project));
}

int TYRNWysiwyg::GetSpeed() const {
  switch (GetMode()) {
    case ModeOn:
      return kSpeedImages | kSpeedWidthFill | kSpeedPattern | kSpeedText;
    case ModeOff:
      return kSpeedImages;
    default:
      return kSpeedImages | (GetWidthFill() ? kSpeedWidthFill : 0) | (GetPattern() ? kSpeedPattern : 0) |
             (GetText() ? kSpeedText : 0);
  }
}

TYRNWysiwyg* GetProjectWysiwyg(TYRNProject* project) {
  if (!project) project = CurrentProject();
  if (!project) return nullptr;
  if (auto* existing = dynamic_cast<TYRNWysiwyg*>(project->GetNamedChild("Wysiwyg"))) return existing;
  return new TYRNWysiwyg(project, "Wysiwyg");
}
