// The classification tools' own events (codes 130000 to 130018). They
// carry no data of their own: the code says what happened and the source
// (a session, a class list, a signature object, a calculation or a panel)
// says to whom. Also the shared pair of progress windows of the tools.
#pragma once

#include <cstdint>

#include "cv/cvbase/mapevents.h"
#include "platform/export/zyqapi.h"

class WUXMonitor;

// A signature or its display settings changed.
APP_EVENT_CLASS(WSigObjectChangeEvent, 130000);
// Training areas were imported into the session.
APP_EVENT_CLASS(WMSLoadAreaEvent, 130007);
// The current class of a class list changed.
APP_EVENT_CLASS(WCurrentClassChangeEvent, 130008);
// A class list finished reading its classes.
APP_EVENT_CLASS(WClassInfoListInitEvent, 130011);
// The session is being synchronised (sent before it writes itself).
APP_EVENT_CLASS(WSessionSyncEvent, 130014);
// Asks the session to write itself.
APP_EVENT_CLASS(WSessionSyncRequestEvent, 130015);
// The classifier algorithm of the session changed.
APP_EVENT_CLASS(WAlgChangeEvent, 130016);
// Signatures should be computed, or a calculation's next step is due.
APP_EVENT_CLASS(WSigComputeEvent, 130017);
// The classification panel has come up.
APP_EVENT_CLASS(WMSClassifyPanelUp, 130018);

// Signatures became invalid, or a computed signature was stale. The three
// words travel with every copy; no sender fills them today, so they start
// cleared rather than holding whatever the heap had.
class ZYQ_API WSigInvalidEvent : public XOMEvent {
 public:
  explicit WSigInvalidEvent(XOMEvObject* source = nullptr) : XOMEvent(source) {}
  APP_EVENT_OPERATIONS(WSigInvalidEvent, 130012)
  int32_t Words[3] = {0, 0, 0};
};

// One of the two shared progress windows of the classification tools,
// made on first use on the toolkit's display: both are named "MS_Monitor"
// and the quitable one (quitable not 0) has a Quit button. Null when there
// is no display to put it on.
ZYQ_API WUXMonitor* GetSigMonitor(int quitable);
