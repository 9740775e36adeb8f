// The image metadata side file: the data set's sensor description and,
// per image channel, its identity, response profile and radiometric
// transforms, exchanged with an XML file beside the image (its name with
// the extension "xml") that the installed schema "ZYQImageMetadata.xsd"
// validates.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

// Reads the side file into the file's and channels' metadata entries. The
// document is validated against the installed schema only (its own
// schema hints, DTDs and external entities are not followed). 1; 0 after
// an error (3 no side file, 177 an invalid document or a channel beyond
// the image's), with the entries stored before it kept.
ZYQ_API int GDBLoadXMLMetaData(FILE* fp);
// Writes the side file from the metadata entries, replacing it. 1; 0
// after an error.
ZYQ_API int GDBUnloadXMLMetaData(FILE* fp);
