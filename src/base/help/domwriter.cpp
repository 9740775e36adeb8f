// The DOM writer's node walk, with UTF-16 to UTF-8 conversion and markup escaping, gathering its output a line at
// a time before passing it to the target writer.
#include "base/help/domwriter.h"

#include <xercesc/dom/DOM.hpp>

#include <cstdio>
#include <string>

namespace xc = XERCES_CPP_NAMESPACE;

namespace {

// Turns a DOM tree into indented UTF-8 markup on a TYRNWriter. DOMWriter::Write(node, indent) puts
// a Line over its target and hands both to WriteNode, which calls itself for children. Names,
// values and identifiers go through AppendUtf8 into the Line, whose Flush passes the gathered text
// on. The Escape value picks which characters become entities: none for names, comments and
// identifiers, and a different set each for texts and attribute values. The free functions convert
// or escape single strings and share no state with the writer.
enum Escape { kAsIs, kText, kAttribute };

// UTF-16 to UTF-8, pairs of surrogates joined; a lone surrogate becomes
// the replacement character rather than bytes no reader accepts.
void AppendUtf8(std::string& out, const XMLCh* text, Escape escape) {
  if (!text) return;
  for (const XMLCh* p = text; *p; ++p) {
    uint32_t c = *p;
    // Reading p[1] stays in bounds because *p is not the terminator. The pair D83D DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and the extra ++p steps over the low half.
    if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
      ++p;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (escape != kAsIs) {
      // Only ASCII characters are compared, so an entity replaces the whole character and skips
      // the encoding below. The double quote matters just in attribute values, because WriteNode
      // frames those in double quotes.
      const char* entity = nullptr;
      if (c == '&') entity = "&amp;";
      if (c == '<') entity = "&lt;";
      if (c == '>' && escape == kText) entity = "&gt;";
      if (c == '"' && escape == kAttribute) entity = "&quot;";
      if (entity) {
        out += entity;
        continue;
      }
    }
    // The lead byte tells the length and each later byte carries six bits: 0xE9 becomes C3 A9, and
    // 0x1F600 becomes F0 9F 98 80.
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
}

// Pieces are gathered into one text per line, so a socket target sends a
// line at a time rather than a packet per character.
class Line {
 public:
  explicit Line(TYRNWriter* target) : target(target) {}
  // Some node kinds return from WriteNode without flushing; the destructor sends what they left
  // behind.
  ~Line() { Flush(); }
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;

  Line& operator<<(const char* text) {
    text_ += text;
    return *this;
  }
  Line& Put(const XMLCh* text, Escape escape) {
    AppendUtf8(text_, text, escape);
    return *this;
  }
  // A negative count would become a huge size_t, so it is taken as none.
  void Blanks(int n) { text_.append(n > 0 ? static_cast<size_t>(n) : 0, ' '); }
  void Flush() {
    if (!text_.empty()) target->Write(text_.c_str());
    text_.clear();
  }

 private:
  TYRNWriter* target;
  std::string text_;
};

// Elements, texts and entities end their own line and flush it. CDATA, references, instructions,
// comments and the document type stay in out, so whatever is written next continues on the same
// line.
void WriteNode(TYRNWriter* self, Line& out, const xc::DOMNode* node, int indent) {
  const XMLCh* name = node->getNodeName();
  const XMLCh* value = node->getNodeValue();
  switch (node->getNodeType()) {
    case xc::DOMNode::ELEMENT_NODE: {
      out.Blanks(indent);
      out << "<";
      out.Put(name, kAsIs);
      const xc::DOMNamedNodeMap* attributes = node->getAttributes();
      for (XMLSize_t i = 0; attributes && i < attributes->getLength(); ++i) {
        const xc::DOMNode* attribute = attributes->item(i);
        out << " ";
        out.Put(attribute->getNodeName(), kAsIs) << "=\"";
        out.Put(attribute->getNodeValue(), kAttribute) << "\"";
      }
      const xc::DOMNode* child = node->getFirstChild();
      if (!child) {
        out << "/>\n";
        out.Flush();
        return;
      }
      out << ">\n";
      out.Flush();
      // The start tag was flushed before this, so the first child's blanks begin a new line. Texts
      // get blanks and a line end of their own too, so reading the output back gives texts with
      // more white space than the tree held.
      for (; child; child = child->getNextSibling()) WriteNode(self, out, child, indent + 2);
      out.Blanks(indent);
      out << "</";
      out.Put(name, kAsIs) << ">\n";
      out.Flush();
      return;
    }
    case xc::DOMNode::TEXT_NODE:
      out.Blanks(indent);
      out.Put(value, kText) << "\n";
      out.Flush();
      return;
    case xc::DOMNode::CDATA_SECTION_NODE:
      out.Blanks(indent);
      out << "<![CDATA[";
      out.Put(value, kAsIs) << "]]>";
      return;
    case xc::DOMNode::ENTITY_REFERENCE_NODE:
      out << "&";
      // Just the reference is written; the children that hold its expansion are not walked.
      out.Put(name, kAsIs) << ";";
      return;
    case xc::DOMNode::ENTITY_NODE: {
      const auto* entity = static_cast<const xc::DOMEntity*>(node);
      out.Blanks(indent);
      out << "<!ENTITY ";
      out.Put(name, kAsIs);
      const XMLCh* publicId = entity->getPublicId();
      const XMLCh* systemId = entity->getSystemId();
      if (publicId && *publicId) {
        out << " PUBLIC \"";
        out.Put(publicId, kAsIs) << "\"";
      }
      if (systemId && *systemId) {
        // SYSTEM introduces the system identifier only when no public one precedes it; after
        // PUBLIC it follows as a second quoted text.
        out << ((publicId && *publicId) ? " \"" : " SYSTEM \"");
        out.Put(systemId, kAsIs) << "\"";
      }
      const XMLCh* notation = entity->getNotationName();
      if (notation && *notation) {
        out << " NDATA ";
        out.Put(notation, kAsIs);
      }
      out << ">\n";
      out.Flush();
      return;
    }
    case xc::DOMNode::PROCESSING_INSTRUCTION_NODE:
      out.Blanks(indent);
      out << "<?";
      out.Put(name, kAsIs);
      if (value && *value) {
        out << " ";
        out.Put(value, kAsIs);
      }
      out << "?>";
      return;
    case xc::DOMNode::COMMENT_NODE:
      out.Blanks(indent);
      out << "<!--";
      out.Put(value, kAsIs) << "-->";
      return;
    case xc::DOMNode::DOCUMENT_NODE: {
      // The declaration leads as the document's first piece; what is
      // written is UTF-8 whatever the document was read from.
      const auto* document = static_cast<const xc::DOMDocument*>(node);
      const XMLCh* version = document->getXmlVersion();
      out.Blanks(indent);
      out << "<?xml version=\"";
      if (version && *version)
        out.Put(version, kAsIs);
      else
        out << "1.0";
      out << "\" encoding=\"UTF-8\"";
      if (document->getXmlStandalone()) out << " standalone=\"yes\"";
      out << "?>\n\n";
      out.Flush();
      for (const xc::DOMNode* child = node->getFirstChild(); child; child = child->getNextSibling()) {
        // Children of the document keep its indent. An element has already ended its line, so the
        // line end added here leaves a blank line after it, while for a comment it is the first
        // one.
        WriteNode(self, out, child, indent);
        out << "\n";
        out.Flush();
      }
      return;
    }
    case xc::DOMNode::DOCUMENT_TYPE_NODE: {
      const auto* type = static_cast<const xc::DOMDocumentType*>(node);
      out.Blanks(indent);
      out << "<!DOCTYPE ";
      out.Put(name, kAsIs);
      const XMLCh* publicId = type->getPublicId();
      const XMLCh* systemId = type->getSystemId();
      if (publicId && *publicId) {
        out << " PUBLIC \"";
        out.Put(publicId, kAsIs) << "\"";
        if (systemId && *systemId) {
          out << " \"";
          out.Put(systemId, kAsIs) << "\"";
        }
      } else if (systemId && *systemId) {
        out << " SYSTEM \"";
        out.Put(systemId, kAsIs) << "\"";
      }
      const XMLCh* subset = type->getInternalSubset();
      if (subset && *subset) {
        out << "[";
        out.Put(subset, kAsIs) << "]";
      }
      out << ">";
      return;
    }
    default: {
      // Attribute, fragment and notation nodes land here. The message goes round the Line, so out
      // is flushed first to keep the order on the target.
      char text[64];
      std::snprintf(text, sizeof text, "Unrecognized node type = %d\n", static_cast<int>(node->getNodeType()));
      out.Flush();
      self->Write(text);
      return;
    }
  }
}

}  // namespace

// Works byte by byte: every byte of a multi-byte UTF-8 character is 0x80 or above and matches no
// case, so such characters pass through whole. Null gives an empty string.
std::string EscapeMarkup(const char* text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p) {
    switch (*p) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += *p;
    }
  }
  return out;
}

std::string DOMToUtf8(const XMLCh* text) {
  std::string out;
  AppendUtf8(out, text, kAsIs);
  return out;
}

std::basic_string<XMLCh> DOMFromUtf8(const char* text) {
  std::basic_string<XMLCh> out;
  const auto* p = reinterpret_cast<const unsigned char*>(text ? text : "");
  while (*p) {
    uint32_t c = *p;
    // The number of bytes due after the lead byte: 1 for C2 to DF, 2 for E0 to EF, 3 for F0 to F4,
    // otherwise 0. C0 and C1 are left out because they could only begin overlong forms. Bytes from
    // F5 up leave this chain as 2, which the next line puts back to 0.
    int extra = c >= 0xF0 && c < 0xF5 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : 0;
    if (c >= 0xF5) extra = 0;
    uint32_t code = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : c & 0x1F;
    int ok = extra > 0;
    // Stops at the first byte that is no continuation. The terminating zero is none, so a sequence
    // cut off by the end of the text is not read past it. For C3 A9, code goes from 3 to (3 << 6)
    // | 0x29 = 0xE9.
    for (int k = 1; ok && k <= extra; ++k) {
      if ((p[k] & 0xC0) != 0x80) ok = 0;
      code = (code << 6) | (p[k] & 0x3F);
    }
    // Refuses values a shorter sequence could hold, surrogates, and values above 0x10FFFF.
    if (ok && ((extra == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
               (extra == 3 && (code < 0x10000 || code > 0x10FFFF))))
      ok = 0;
    // ASCII takes this path too. One byte is consumed, so the bytes after a bad lead are tried
    // afresh: E9 74 gives 0xE9 and then the letter t.
    if (!ok) {
      out += static_cast<XMLCh>(c);
      ++p;
      continue;
    }
    // Splits into a surrogate pair, the reverse of AppendUtf8: 0x1F600 leaves 0xF600, which gives
    // D83D and DE00.
    if (code >= 0x10000) {
      code -= 0x10000;
      out += static_cast<XMLCh>(0xD800 + (code >> 10));
      out += static_cast<XMLCh>(0xDC00 + (code & 0x3FF));
    } else {
      out += static_cast<XMLCh>(code);
    }
    p += extra + 1;
  }
  return out;
}

DOMWriter::DOMWriter(TYRNWriter* target) : target(target) {}

DOMWriter::~DOMWriter() { target = nullptr; }

void DOMWriter::Write(const char* text) {
  if (target) target->Write(text);
}

void DOMWriter::Write(const char* text, int start, int count) {
  if (target) target->Write(text, start, count);
}

void DOMWriter::Close() {
  if (target) target->Close();
}

void DOMWriter::Flush() {
  if (target) target->Flush();
}

void DOMWriter::Write(const xc::DOMNode* node, int indent) {
  if (!target || !node) return;
  Line out(target);
  WriteNode(this, out, node, indent);
}
