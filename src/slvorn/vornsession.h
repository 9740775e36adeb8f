// What the front end needs of sessions and execution contexts: the context
// that a parse pushes (it holds the label list), the symbol lists of the
// current session and context, the other sessions for the searches over
// them, the contexts' name caches and the session's error state. The
// executor defines these functions.
#pragma once

#include "cv/mapmodel/scriptvalues.h"

struct VORNSession;
struct VORNLabel;

void PushContext(int slots);
void PopContext();
// The head of the current context's label list; null without a context.
VORNLabel** VORNContextLabels();
// The head of list 10, 11 or 12 of the session (list 16: of the current
// context, the session ignored); null when there is none.
VORNNode** VORNSessionList(VORNSession* session, int list);
VORNSession* VORNCurrentSession();
// The session list, newest first; the current one can be moved to its front.
VORNSession* VORNFirstSession();
VORNSession* VORNNextSession(VORNSession* session);
void VORNMoveSessionToFront(VORNSession* session);
// Takes a destroyed entry out of the name cache of every context on the
// stack; drops a name from the current context's cache.
void VORNUncacheEntry(VORNNode* entry);
void VORNUncacheName(int id);
// The error text, last error and error state of the current session,
// without showing anything.
void VORNSetSessionError(int number, const char* text);
