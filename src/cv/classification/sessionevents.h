// The classification tools' own events: the session events (codes 130000
// to 130018), which carry no data of their own (the code says what
// happened and the source, a session, a class list, a signature object, a
// calculation or a panel, says to whom), and the class events (codes 3726
// to 3732), which name the classes concerned. Also the shared pair of
// progress windows of the tools.
#pragma once

#include <cstdint>

#include "cv/app/mapevents.h"
#include "platform/export/zyqapi.h"

class TYRNClassInfo;
class WUXMonitor;

// A signature or its display settings changed.
APP_EVENT_CLASS(WSigObjectChangeEvent, 130000);
// Something of the session changed that the next sync must write.
APP_EVENT_CLASS(WSessionModifiedEvent, 130001);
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

// A change of one class. The sender fills what its event carries: the
// class, for a merge the class that receives it, for a value change the
// previous value. The classes are not owned by the event or its copies.
#define CLASS_EVENT_CLASS(Name, CodeValue) \
  class ZYQ_API Name : public XOMEvent {   \
   public:                                 \
    Name() : XOMEvent(nullptr) {}          \
    APP_EVENT_OPERATIONS(Name, CodeValue)  \
    TYRNClassInfo* classInfo = nullptr;    \
    TYRNClassInfo* otherClass = nullptr;   \
    int32_t oldValue = 0;                  \
  }

// A class's value changed (after the JClassChangeEvent of the change).
CLASS_EVENT_CLASS(JClassValueChangeEvent, 3726);
// A class was created.
CLASS_EVENT_CLASS(JClassCreationEvent, 3727);
// The name, description, colour, value or aggregate sources of a class
// changed.
CLASS_EVENT_CLASS(JClassChangeEvent, 3728);
// A class was destroyed.
CLASS_EVENT_CLASS(JClassDeletionEvent, 3729);
// A class is merged into otherClass, just before it goes.
CLASS_EVENT_CLASS(JClassMergeEvent, 3730);
// A class was created whose signature is not valid.
CLASS_EVENT_CLASS(JSigInvalidEvent, 3731);
// The threshold or the bias of a signature changed.
CLASS_EVENT_CLASS(JSigValidChangeEvent, 3732);

#undef CLASS_EVENT_CLASS

// One of the two shared progress windows of the classification tools,
// made on first use on the toolkit's display: both are named "MS_Monitor"
// and the quitable one (quitable not 0) has a Quit button. Null when there
// is no display to put it on.
ZYQ_API WUXMonitor* GetSigMonitor(int quitable);

// The window of a slot, made on first use with the name given; the slot
// is cleared when the window goes. Null without a display.
WUXMonitor* OpenClassMonitor(WUXMonitor** slot, const char* name, int quitable);
