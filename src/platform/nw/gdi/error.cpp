// The last error of a failed call (drawing, menus), kept per thread as
// callers ask for it right after the call failed.
#include <cstdio>
#include <cstring>

#include "platform/nw/gdi/gdiint.h"

namespace {
// Keeps one error code per thread, which the drawing code sets through SetError and callers read,
// replace or turn into text. Reading does not clear it.
thread_local uint32_t lastError = NW_ERROR_SUCCESS;
}

namespace nw {
void SetError(uint32_t code) { lastError = code; }
}  // namespace nw

uint32_t NWGetLastError() { return lastError; }

void NWSetLastError(uint32_t code) { lastError = code; }

// Returns the full length of the message even when it was cut or when text is null, so a caller
// can measure first and fetch later.
int NWGetErrorText(uint32_t code, char* text, int size) {
  char buf[64];
  const char* t;
  switch (code) {
    case NW_ERROR_SUCCESS:
      t = "The operation completed successfully.";
      break;
    case NW_ERROR_INVALID_HANDLE:
      t = "The handle is invalid.";
      break;
    case NW_ERROR_NOT_ENOUGH_MEMORY:
      t = "Not enough memory is available to complete this operation.";
      break;
    case NW_ERROR_NOT_SUPPORTED:
      t = "The request is not supported.";
      break;
    case NW_ERROR_INVALID_PARAMETER:
      t = "The parameter is incorrect.";
      break;
    case NW_ERROR_INVALID_WINDOW_HANDLE:
      t = "Invalid window handle.";
      break;
    case NW_ERROR_INVALID_MENU_HANDLE:
      t = "Invalid menu handle.";
      break;
    case NW_ERROR_MENU_ITEM_NOT_FOUND:
      t = "A menu item was not found.";
      break;
    default:
      std::snprintf(buf, sizeof buf, "Unknown error %u.", code);
      t = buf;
  }
  int n = (int)std::strlen(t);
  if (text && size > 0) {
    // One byte is kept for the terminator: a size of 5 copies at most 4 characters. A size of 0
    // writes nothing.
    int k = n < size - 1 ? n : size - 1;
    std::memcpy(text, t, (size_t)k);
    text[k] = 0;
  }
  return n;
}
