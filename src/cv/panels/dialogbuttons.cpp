// The OK, Cancel and Help action buttons of a dialog window.
#include "cv/panels/dialogbuttons.h"

#include "wux/events.h"
#include "wux/resources.h"
#include "wux/window.h"

// Makes three action buttons in one loop over a local table, so that a single callback serves them
// all and tells them apart by the word it gets as user data.
WUXElement* AddOkCancelHelpButtons(WUXWindow* window, XOMEventCallback callback, XOMEvObject* target, intptr_t ok,
                                   intptr_t cancel, intptr_t help) {
  if (!window) return nullptr;
  const struct {
    const char* name;
    const char* text;
    intptr_t word;
  } buttons[] = {{"OkB", "@@OK", ok}, {"CancelB", "@@Cancel", cancel}, {"HelpB", "@@Help", help}};
  WUXElement* okButton = nullptr;
  for (const auto& b : buttons) {
    WUXElement* made = window->AddActionButton(b.name, wuxText, b.text, wuxCallbackCode, int(WUXSelectEvent::Code),
                                               wuxCallbackFunction, callback, wuxCallbackTarget, target,
                                               wuxCallbackData, reinterpret_cast<void*>(b.word), wuxEnd);
    // The match is by word, not by name: if cancel or help shared ok's word, the last such button
    // would be answered.
    if (b.word == ok) okButton = made;
  }
  return okButton;
}
