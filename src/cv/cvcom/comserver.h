// The automation server on the user's session bus: its registration as a
// bus-activated service, the bus connection served from the main loop, and
// the creatable classes that let clients walk the object tree, invoke
// actions and run scripts.
#pragma once

#include "platform/export/zyqapi.h"

class TYRNAction;
class TYRNObject;
struct VORNNode;

// The well-known name the server owns on the session bus.
#define ZYQ_AUTOMATION_BUS_NAME "org.zyqgroup.ZYQCentrix"

// Called by the program's main early in the start-up. A last argument
// "-RegServer" or "-UnregServer" (either "-" or "/", any case) writes or
// removes the bus's service file and ends the program: status 0 when that
// worked, 1 with a message on the standard error when not. Otherwise it
// connects to the session bus and owns the server's name; without a bus
// it traces once and start-up goes on.
ZYQ_API void StartComServer(int argc, char** argv);

// One round of the server from the main loop: the bus's pending calls, and
// the quiet watch of the last client. Nonzero when it handled something.
ZYQ_API int ComServerPump();

// The live wrappers (the server's lock count).
ZYQ_API int ComServerLockCount();

// The clock the quiet watch reads, in microseconds (null: the process's
// own); answers the former one.
typedef double (*ComServerClock)();
ZYQ_API ComServerClock ComServerSetClock(ComServerClock clock);

// The handler of the actions "ExecuteVORN" (the first argument is script
// text) and "ExecuteVORNScript" (the path of a script file), as automation
// clients invoke them: failures go to the automation error state.
ZYQ_API VORNNode* ScriptActionHandler(TYRNAction* action, TYRNObject* target, int argc, VORNNode** argv);
