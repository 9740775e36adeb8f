// Help documents as XML documentation records: one record per documented function, task or module with its
// parameter and port tables, or one help-content file with a section per topic.
#pragma once

#include <string>

#include "platform/export/zyqapi.h"

struct dn;

// Collects the document whose root is tree, with the root's following siblings, and writes its records as
// files in the working folder, the kind of record chosen by ZYQEMITXML ("API", "TOLV", "MODELER", or help
// content). -1 without writing anything when the document started no entry, else 0 or more.
ZYQ_API int EmitXMLDoc(dn* tree);
// text with quotes, ampersands and angle brackets as entities and every "http:" address as a link,
// appended to out.
ZYQ_API void EscapeXML(const char* text, std::string& out);
// A parameter or port name with "#" and ":" spelled out, at most 255 characters, appended to out.
ZYQ_API void MangleXMLName(const char* name, std::string& out);
