// A whole file written through a writer into a new file beside its path
// and renamed over it only when every byte went out: readers see the old
// file or the new one, and a failure leaves the old one as it was.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "platform/export/zyqapi.h"

// keepMode: the new file takes the mode of the one it replaces, or 0644
// for a new one; otherwise it stays private to its owner. False when the
// file could not be made, written or put in place.
ZYQ_API bool DKWriteReplacing(const std::string& path, const std::function<void(FILE*)>& write, bool keepMode);
