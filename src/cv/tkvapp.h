// The accessor of the program's single application object. The object
// itself is made by the start-up stage "CreateTKVApp", which installs it
// here; until then (and in programs that have none) the accessor answers
// null.
#pragma once

#include "platform/export/zyqapi.h"

class TKVApp;

ZYQ_API TKVApp* GetTKVApp();
// Installs the object (null: none); answers the one installed before.
ZYQ_API TKVApp* SetTKVApp(TKVApp* app);
