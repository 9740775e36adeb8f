// The shared-table warning: the layers of the project's maps that use a
// table are counted, and only a table in use more than once is asked
// about.
#include "cv/editing/sharedrst.h"

#include <string>

#include "base/low/nls.h"
#include "base/xom/containers.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/tyrnmap.h"
#include "wux/display.h"

namespace {

// While set, this takes every warning's question and no window is opened.
SharedRSTQuestion gQuestion = nullptr;

// The user's table, seen through a working copy.
RSTAbstract* Original(RSTAbstract* rst) {
  // A working copy may itself copy a working copy, so sources are followed to the end, at most 16
  // steps, which also ends a chain that loops.
  for (int guard = 0; guard < 16; ++guard) {
    auto* working = dynamic_cast<RSTWorking*>(rst);
    if (!working || !working->GetSource()) break;
    rst = working->GetSource();
  }
  return rst;
}

// Returns 1 for yes and 0 for no. Without a hook or a display nobody can be asked, and the change
// goes ahead.
int AskUser(const char* name, const char* message, const char* question) {
  if (gQuestion) return gQuestion(name, message, question);
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  if (!display) return 1;
  const std::string text = std::string(message) + "\n" + question;
  return display->PopupDialog(2, name, text.c_str(), "Yes|No", 1) == 1 ? 1 : 0;
}

}  // namespace

SharedRSTQuestion SetSharedRSTQuestion(SharedRSTQuestion hook) {
  SharedRSTQuestion former = gQuestion;
  gQuestion = hook;
  return former;
}

int CountRSTUses(RSTAbstract* rst) {
  RSTAbstract* target = Original(rst);
  TYRNProject* project = TYRNGetCurrentProject();
  if (!target || !project) return 0;
  int uses = 0;
  const XOMArray& maps = project->GetMaps();
  for (int m = 0; m < maps.GetCount(); ++m) {
    auto* map = dynamic_cast<TYRNMap*>(maps[m]);
    if (!map) continue;
    XOMArray* layers = map->GetMapLayers();
    for (int l = 0; layers && l < layers->GetCount(); ++l) {
      auto* layer = dynamic_cast<TYRNMapLayer*>((*layers)[l]);
      if (!layer) continue;
      // A vector layer has tables of kinds 0 to 2, others just kind 0. One vector layer holding
      // the table in two kinds counts 2, enough to bring the question.
      const int kinds = dynamic_cast<TYRNMapVectorLayer*>(layer) ? 3 : 1;
      for (int kind = 0; kind < kinds; ++kind)
        if (RSTAbstract* used = layer->GetRST(kind); used && Original(used) == target) ++uses;
    }
    // GetMapLayers hands over an array that is the caller's to delete; the layers in it stay with
    // the map.
    delete layers;
  }
  return uses;
}

int ConfirmSharedRSTModification(RSTAbstract* rst) {
  // No project or no use gives a count of 0, which like 1 passes without a question.
  if (!rst || CountRSTUses(rst) <= 1) return 1;
  return AskUser("DDAWARNING_MODIFY_REPEDITOR",
                 NLSLookup("@DDAWARNING_MODIFY_REPEDITOR_MESSAGE:The modification you are about to make could affect "
                           "other layers."),
                 NLSLookup("@DDAWARNING_MODIFY_REPEDITOR_QUESTION:Proceed with modification anyway?"));
}
