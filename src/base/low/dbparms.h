// Connection parameters carried in a data-source text:
//   prefix:source w="where text" u=user p=password d=database c=column
// The items are optional but keep that order.
#pragma once

#include "platform/export/zyqapi.h"

// Fills each output with a new text (freed with free()) or null when the
// item is absent. 1 parsed; 0 when the text has no ":" or holds an item of
// an unknown key (then every output is null). Nothing of the text, least
// of all the password, is traced.
ZYQ_API int IMPGetDatabaseParms(const char* text, char** source, char** user, char** password, char** database,
                                char** where, char** column);
