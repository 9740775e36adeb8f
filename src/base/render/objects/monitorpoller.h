// The progress monitor's poller object, an event object of this library.
#pragma once

// Gives the runtime's progress monitor its poller: an object named
// "NCSPoller" whose message events poll the monitor.
void TYRNInstallMonitorPoller();
