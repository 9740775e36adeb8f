/*
 * Fetches the preference text afresh at each call, so a changed setting counts from the next call
 * on. The given fallback stands in only for an absent key.
 */
#include "cv/tkvprefs.h"

#include <strings.h>

#include "base/low/utilities.h"
#include "gearkit/wpref.h"

namespace {

int32_t FetchKilobytes(const char* key, int32_t fallback) {
  const char* value = WPrefFetch(key);
  return value ? ScanInt(value, 0) : fallback;
}

}  // namespace

int TKVAppPreferences::GetShowToolTip() {
  const char* value = WPrefFetch("ShowToolTip");
  // Only "False", in upper or lower case, switches tips off.
  return !value || strcasecmp(value, "False") != 0;
}

int32_t TKVAppPreferences::GetMemCacheUndoRedo() { return FetchKilobytes("MemCacheUndoRedo", 1024); }

int32_t TKVAppPreferences::GetMemTiling() { return FetchKilobytes("MemTiling", 0); }

int32_t TKVAppPreferences::GetMemTotalLimit() { return FetchKilobytes("MemTotalLimit", 0); }
