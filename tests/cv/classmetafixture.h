// A stand-in classification meta layer for the training-site editor and
// the session configuration cases, with the classification hooks that
// answer for it, and the question dialogs answered from a variable.
#pragma once

#include <string>
#include <vector>

#include "base/render/objects/tyrnobject.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/viewer/analysiscommands.h"
#include "wux/display.h"

namespace classmetafixture {

// A child of the area that groups the session's three map layers by name
// and keeps their channel names, as the map model's meta layer will.
class StandInMeta : public TYRNObject {
 public:
  StandInMeta(TYRNObject* area, const char* name = "Classification MetaLayer") : TYRNObject(area, name) {}
  const char* GetClassName() const override { return "StandInClassMetaLayer"; }
  std::vector<std::string> names;
  TYRNObject* session = nullptr;
  int supervised = 0;
};

inline TYRNClassificationHooks& Hooks() {
  static TYRNClassificationHooks hooks{};
  return hooks;
}

inline void InstallMetaHooks() {
  GetTYRNRegistry()->RegisterClass(nullptr, "StandInClassMetaLayer", "TYRNMetaLayer", nullptr);
  TYRNClassificationHooks& h = Hooks();
  h.metaLayerKind = [](TYRNObject* o) { return dynamic_cast<StandInMeta*>(o) ? 0 : -1; };
  h.mapLayer = [](TYRNObject* meta, const char* name) -> TYRNObject* {
    auto* area = dynamic_cast<TYRNMapArea*>(meta->GetParent());
    return area ? area->FindLayerByName(name) : nullptr;
  };
  h.setChannelNames = [](TYRNObject* meta, char** names) {
    auto* m = static_cast<StandInMeta*>(meta);
    m->names.clear();
    for (char** n = names; n && *n; ++n) m->names.push_back(*n);
  };
  h.createMetaLayer = [](TYRNObject* area, const char* name, int supervised, TYRNObject* session) -> TYRNObject* {
    auto* meta = new StandInMeta(area, name);
    meta->supervised = supervised;
    meta->session = session;
    return meta;
  };
  TYRNSetClassificationHooks(&h);
}

// The questions shown, and the answer every one gets.
inline std::vector<std::string> gQuestions;
inline int gAnswer = 1;
inline int AnswerBox(WUXDisplay*, WUXDialogType, const char*, char** lines, char**, int) {
  std::string text;
  for (char** line = lines; line && *line; ++line) text += std::string(text.empty() ? "" : "\n") + *line;
  gQuestions.push_back(text);
  return gAnswer;
}

}  // namespace classmetafixture
