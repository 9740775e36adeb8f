// Small helpers the atmospheric correction panels share: quiet closing of
// a handle, number and control texts, and the meta layer's slot list.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/rastertools/atcormetalayer.h"
#include "wux/element.h"

namespace atcorsupport {

// A handle of the set-up closed with runtime errors kept quiet; null after.
inline void CloseQuietly(FILE*& fp) {
  if (!fp) return;
  IMPFatalScope quiet(0);
  GDBClose(fp);
  fp = nullptr;
}

inline std::string Printf(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

inline std::string Text(const WUXElement* e) { return e && e->GetText() ? e->GetText() : ""; }

inline bool Lists(StringList names, const char* slot) {
  for (char** n = names; n && *n; ++n)
    if (!strcmp(*n, slot)) return true;
  return false;
}

// The slot's map layer taken out of the area and destroyed, when there.
inline void RemoveSlotLayer(TYRNAtcorMetaLayer* meta, const char* slot) {
  if (TYRNMapLayer* layer = meta ? meta->FindMapLayer(slot) : nullptr) {
    layer->ChangeParent(nullptr);
    layer->DestroyNow();
  }
}

}  // namespace atcorsupport
