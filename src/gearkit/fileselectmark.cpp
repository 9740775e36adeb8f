// The database file selection dialog's selector pop-down and the dialog's
// shown mark.
#include "gearkit/fileselectmark.h"

#include "gearkit/wuevents.h"

namespace {
FileSelectShownMark gShownMark = nullptr;
}

FileSelectShownMark FileSelectSetShownMark(FileSelectShownMark mark) {
  const FileSelectShownMark former = gShownMark;
  gShownMark = mark;
  return former;
}

void FileSelectSelectorPopdownCB(XOMEvent* event) {
  XOMEvObject* dialog = event ? event->GetTarget() : nullptr;
  int32_t* shown = dialog && gShownMark ? gShownMark(dialog) : nullptr;
  if (!shown || *shown == 0) return;
  // The dialog's own pop-down handling runs later, from the dispatcher;
  // the mark is cleared now so that the selector's pop-down it causes
  // sends nothing back.
  dialog->SendEvent(new WPopdownEvent(nullptr));
  *shown = 0;
}
