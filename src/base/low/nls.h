// Message catalogue: texts shown to users are written as message keys
// ("@Key:Default text" or "@@Words") and resolved here.
#pragma once

const char* NLSLookup(const char* text);
