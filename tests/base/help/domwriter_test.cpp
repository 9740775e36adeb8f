/*
 * Checks the exact text that DOMWriter produces from Xerces DOM trees: layout, escaping, UTF-8 and
 * unusual nodes. The fixture starts Xerces and builds a document with an empty Response root,
 * which the tests extend with nodes made from literals through X. Written sends a node through a
 * short-lived writer into a character buffer and returns the text. The last test needs no tree
 * output and looks at the writer's target instead, absent or borrowed.
 */
#include "base/help/domwriter.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLString.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/render/objects/tyrnwriter.h"

namespace domwriter_test {

namespace {

namespace xc = XERCES_CPP_NAMESPACE;

// XMLCh text of an ASCII or UTF-8 literal.
class X {
 public:
  explicit X(const char* text) : text_(xc::XMLString::transcode(text)) {}
  // The transcoded text was allocated by Xerces and must go back to it, before Terminate is
  // called.
  ~X() { xc::XMLString::release(&text_); }
  X(const X&) = delete;
  X& operator=(const X&) = delete;
  // Lets an X stand where Xerces wants XMLCh text. The pointer lasts only as long as the object,
  // which for a temporary is the end of the full expression.
  operator const XMLCh*() const { return text_; }

 private:
  XMLCh* text_;
};

class DOMWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before the first X, since transcoding needs Xerces to be running.
    xc::XMLPlatformUtils::Initialize();
    X core("Core");
    document =
        xc::DOMImplementationRegistry::getDOMImplementation(core)->createDocument(nullptr, X("Response"), nullptr);
    root = document->getDocumentElement();
  }
  void TearDown() override {
    // Frees the document with its nodes, so it has to happen while Xerces is still up.
    document->release();
    xc::XMLPlatformUtils::Terminate();
  }
  std::string Written(const xc::DOMNode* node) {
    TYRNCharArrayWriter buffer(16);
    DOMWriter(&buffer).Write(node, 0);
    // The buffer may have no array to give, and a std::string can't be built from null.
    return buffer.GetCharArray() ? buffer.GetCharArray() : "";
  }

  xc::DOMDocument* document = nullptr;
  xc::DOMElement* root = nullptr;
};

TEST_F(DOMWriterTest, ADocumentIsTheDeclarationAnEmptyLineAndTheTreeTwoBlanksALevel) {
  root->appendChild(document->createElement(X("Child")));
  // An element without children closes itself. A document ends with one more line break than its
  // root written alone.
  EXPECT_EQ(Written(document), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<Response>\n  <Child/>\n</Response>\n\n");
  xc::DOMElement* inner = document->createElement(X("gml:feature"));
  inner->setAttribute(X("fid"), X("7"));
  inner->appendChild(document->createTextNode(X("text")));
  root->getFirstChild()->appendChild(inner);
  EXPECT_EQ(Written(root),
            "<Response>\n  <Child>\n    <gml:feature fid=\"7\">\n      text\n    </gml:feature>\n  </Child>\n"
            "</Response>\n");
}

TEST_F(DOMWriterTest, TextsAndAttributeValuesAreEscapedAndWrittenAsUtf8) {
  root->setAttribute(X("name"), X("say \"a<b\" & go"));
  root->appendChild(document->createTextNode(X("a < b & c > d")));
  root->appendChild(document->createComment(X("a < b & c")));
  root->appendChild(document->createCDATASection(X("a < b & c")));
  // Attribute values escape quotes as well, while comments and CDATA stay as they are. The comment
  // is indented but ends without a line break, and CDATA gets neither, so the closing tag follows
  // it directly.
  EXPECT_EQ(Written(root),
            "<Response name=\"say &quot;a&lt;b&quot; &amp; go\">\n  a &lt; b &amp; c &gt; d\n"
            "  <!--a < b & c-->  <![CDATA[a < b & c]]></Response>\n");

  // U+00E9 and U+1F600 (a surrogate pair in the DOM).
  const XMLCh text[] = {0x00E9, 0xD83D, 0xDE00, 0};
  xc::DOMText* node = document->createTextNode(text);
  // The two surrogates must join into one four-byte sequence, not be encoded one by one.
  EXPECT_EQ(Written(node), "\xC3\xA9\xF0\x9F\x98\x80\n");
  node->release();

  xc::DOMProcessingInstruction* empty = document->createProcessingInstruction(X("go"), X(""));
  // With no data there is no blank after the target, and no line break follows.
  EXPECT_EQ(Written(empty), "<?go?>");
  empty->release();
  xc::DOMAttr* attribute = document->createAttribute(X("a"));
  // An attribute is normally written with its element. Passed by itself it falls to the default,
  // which puts the message with the DOM type number into the output.
  EXPECT_EQ(Written(attribute), "Unrecognized node type = 2\n");
  attribute->release();
}

TEST_F(DOMWriterTest, ANullTargetTakesEveryCallAndWritesNothing) {
  DOMWriter writer(nullptr);
  writer.Write(document, 0);
  writer.Write("text");
  writer.Write("text", 0, 2);
  writer.Flush();
  writer.Close();
  // The target is borrowed: neither closed nor freed with the writer.
  TYRNCharArrayWriter buffer(16);
  { DOMWriter(&buffer).Write("kept"); }
  // The writer is gone by now, yet the buffer still holds its text and accepts more.
  buffer.Write("+");
  EXPECT_STREQ(buffer.GetCharArray(), "kept+");
}

}  // namespace

}  // namespace domwriter_test
