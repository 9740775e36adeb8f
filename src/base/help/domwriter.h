// Writes an XML document held as a DOM tree as indented text onto another
// text writer (a socket, a file or a character buffer): two blanks per
// element level, texts on lines of their own, the document's children each
// followed by a line end. Texts and attribute values are escaped, so what
// a document holds can never change its structure on the way out; every
// text reaches the target as UTF-8.
#pragma once

#include <xercesc/util/XercesDefs.hpp>

#include <string>

#include "base/render/objects/tyrnwriter.h"
#include "platform/export/zyqapi.h"

XERCES_CPP_NAMESPACE_BEGIN
class DOMNode;
XERCES_CPP_NAMESPACE_END

// The text as UTF-8; null gives "".
ZYQ_API std::string DOMToUtf8(const XMLCh* text);
// UTF-8 as DOM text; a byte that starts no valid sequence stands for the
// Latin-1 character of its value, so no text is refused or cut short.
ZYQ_API std::basic_string<XMLCh> DOMFromUtf8(const char* text);

// The text with "&", "<", ">", the double quote and the apostrophe as
// references: safe in any element text or attribute value of markup
// written by hand (XML or HTML).
ZYQ_API std::string EscapeMarkup(const char* text);

class ZYQ_API DOMWriter : public TYRNWriter {
 public:
  // The target is borrowed: never closed or freed here. A null target
  // takes every call and writes nothing.
  explicit DOMWriter(TYRNWriter* target);
  ~DOMWriter() override;

  void Write(const char* text) override;
  void Write(const char* text, int start, int count) override;
  void Close() override;
  void Flush() override;

  // The node and everything beneath it, `indent` blanks in (0 for a whole
  // document).
  void Write(const XERCES_CPP_NAMESPACE::DOMNode* node, int indent);

 private:
  TYRNWriter* target;
};
