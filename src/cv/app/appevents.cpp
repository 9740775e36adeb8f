// The action request event's copying and its owned argument text, and the table of script names by which
// scripts register for the application's events.
#include "cv/app/appevents.h"

#include <cstdlib>
#include <cstring>

namespace {

// Gives action requests their own argument text and publishes event codes to scripts as global
// variables. The interpreter first installs its function table through JSetScriptSymbols;
// RegisterApplicationEventConstants then walks the name table and declares what is still unknown.
// Only the pointer to the function table is kept, so that table must outlive its use here.
const JScriptSymbols* gSymbols = nullptr;

// The codes are written out as numbers, so each must be kept equal to the Code of its event class,
// such as 2819 for JActionRequestEvent.
const struct {
  const char* name;
  int code;
} kScriptConstants[] = {{"JRCurrentViewChanged", 2810},
                        {"JRCurrentProjectChanged", 2811},
                        {"JRPriorityChanged", 2812},
                        {"JRVisualChanged", 2813},
                        {"JRImpendingRefresh", 2814},
                        {"JRCompletedRefresh", 2815},
                        {"JRPedModeChanged", 2818},
                        {"JRActionRequest", 2819},
                        {"FMRFileAdded", 2820},
                        {"FMRFileRemoved", 2821},
                        {"FMRFileOpened", 2822},
                        {"FMRFileClosed", 2823},
                        {"JRCursorPositionChanged", 2825},
                        {"JRCurrentMapChanged", 2828},
                        {"JRDestroyLater", 2829},
                        {"JRNamedRegionAdded", 2831},
                        {"JRNamedRegionExtentChanged", 2832},
                        {"JRClassProcessStart", 2833},
                        {"JRClassProcessEnd", 2834},
                        {"JRGOVisibilityChanged", 2836},
                        {"JRGOModified", 2837},
                        {"JRGOListChanged", 2838},
                        {"JRSelectionPreferenceChanged", 2843},
                        {"JRWysiwygModified", 2844}};

}  // namespace

// The argument is duplicated, but request is copied as a bare pointer and its text must outlive
// every copy.
JActionRequestEvent::JActionRequestEvent(const JActionRequestEvent& other) : XOMEvent(other), request(other.request) {
  std::memcpy(words, other.words, sizeof words);
  SetArgument(other.argument);
}

JActionRequestEvent& JActionRequestEvent::operator=(const JActionRequestEvent& other) {
  if (this != &other) {
    XOMEvent::operator=(other);
    request = other.request;
    std::memcpy(words, other.words, sizeof words);
    SetArgument(other.argument);
  }
  return *this;
}

JActionRequestEvent::~JActionRequestEvent() { std::free(argument); }

// Copies before freeing, so the text may be the event's own current argument.
void JActionRequestEvent::SetArgument(const char* text) {
  char* copy = text ? strdup(text) : nullptr;
  std::free(argument);
  argument = copy;
}

// Clearing the member keeps the destructor from freeing what the caller now owns; the text comes
// from strdup, so it is released with free.
char* JActionRequestEvent::TakeArgument() {
  char* taken = argument;
  argument = nullptr;
  return taken;
}

void JSetScriptSymbols(const JScriptSymbols* symbols) { gSymbols = symbols; }

// Can be called again: names already known are skipped, so a second call normally declares none
// and answers 0.
int RegisterApplicationEventConstants() {
  if (!gSymbols || !gSymbols->FindSymbolId || !gSymbols->AddGlobalVariable) return 0;
  int declared = 0;
  for (const auto& constant : kScriptConstants) {
    if (gSymbols->FindSymbolId(constant.name) >= 0) continue;
    gSymbols->AddGlobalVariable(constant.name, constant.code);
    ++declared;
  }
  return declared;
}
