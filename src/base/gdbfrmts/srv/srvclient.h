// The data-server client driver (format 149, "GDB Server", code "SRV"):
// data sets held by a separate data-server process, reached over a socket
// link. A path "SRV host port link name" names a server; any other path is
// opened on a local server that the first such open starts ("GDBSERVER").
//
// Not in the start-up driver list: once registered, the probe claims every
// data set that no lower format took. Callers that want the format call
// SRVRegister.
#pragma once

#include "platform/export/zyqapi.h"

// Registers format 149 when it is free; errors are trapped.
ZYQ_API void SRVRegister();
