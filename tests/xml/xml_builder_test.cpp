// The writers' tree against the document layer: the same tree built both ways saves to the same
// bytes, raw and indented, whatever the texts hold; and a written text given to a document
// reads back as the tree the writer meant.
#include "feed/xml/xml_builder_p.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "feed/xml/xml_document.h"

using namespace simplerss;

namespace {

// Texts whose escapes differ between text and attribute, or that the save treats apart.
const std::vector<std::string> kTexts = {
    "",
    "plain",
    "  \t\n",                             // white space alone: a CDATA section
    "a <b> & \"c\" 'd' ]]> e",           // markup characters
    "line\nfeed\ttab\rreturn",           // the three control characters XML keeps
    "caf\xC3\xA9 \xE2\x82\xAC",          // UTF-8 passes as it is
    std::string("cut\0after", 9),        // a NUL ends the text, as the layer stores it
};

// The same tree through both: a root with a comment, the text as element content and as an
// attribute, an element written twice (the second wins), an empty element, nesting.
struct TBoth {
  TXMLDocument Document;
  xml::TXMLBuilder Builder;

  explicit TBoth(const std::string& text) {
    Document.ChildNodes().Add(
        Document.CreateNode("xml", TNodeType::ntProcessingInstr, "version=\"1.0\""));
    Builder.AppendProcessingInstruction("xml", "version=\"1.0\"");
    TXMLNode root = Document.AddChild("rss");
    xml::TBuiltElement built = Builder.AddChild("rss");
    root.SetAttribute("version", "2.0");
    built.SetAttribute("version", "2.0");
    root.DeclareNamespace("dc", "http://purl.org/dc/elements/1.1/");
    built.DeclareNamespace("dc", "http://purl.org/dc/elements/1.1/");
    root.ChildNodes().Add(Document.CreateNode("a comment", TNodeType::ntComment));
    built.AppendComment("a comment");
    TXMLNode channel = root.AddChild("channel");
    xml::TBuiltElement builtChannel = built.AddChild("channel");
    for (int pass = 0; pass < 2; ++pass) {
      TXMLNode title = channel.ChildNodes().FindNode("title");
      if (!title) title = channel.AddChild("title");
      title.SetNodeValue(pass == 0 ? "overwritten" : text);
      builtChannel.ChildByName("title").SetNodeValue(pass == 0 ? "overwritten" : text);
    }
    TXMLNode item = channel.AddChild("item");
    xml::TBuiltElement builtItem = builtChannel.AddChild("item");
    item.SetAttribute("dc:about", text);
    builtItem.SetAttribute("dc:about", text);
    item.SetAttribute("about", "replaced by local name");  // the first attribute of that local name
    builtItem.SetAttribute("about", "replaced by local name");
    item.AddChild("empty");
    builtItem.AddChild("empty");
    item.AddChild("dc:creator").SetNodeValue(text);
    builtItem.AddChild("dc:creator").SetNodeValue(text);
    item.SetAttribute("note", text);
    builtItem.SetAttribute("note", text);
  }
};

TEST(XmlBuilder, SavesAsTheDocumentLayerSavesTheSameTree) {
  std::vector<std::string> texts = kTexts;
  // Texts no load gives back as they were, which the writers' XmlSafeText keeps from them:
  // control characters XML cannot carry (references a load reads as U+FFFD), and a text blank
  // only up to a NUL (still a text, which a load drops).
  texts.emplace_back("\x01\x08\x0B\x0C\x1F");
  texts.emplace_back("  \0x", 4);
  for (const std::string& text : texts) {
    TBoth both(text);
    EXPECT_EQ(both.Builder.Text(), both.Document.SaveToString()) << text;
    EXPECT_EQ(both.Builder.Text(true), both.Document.SaveToString(true)) << text;
  }
}

TEST(XmlBuilder, WithoutTheInstructionTheSaveDeclaresTheEncoding) {
  xml::TXMLBuilder builder;
  builder.AddChild("a").AddChild("b");
  EXPECT_EQ(builder.Text(), R"(<?xml version="1.0" encoding="UTF-8"?><a><b/></a>)");
  EXPECT_EQ(builder.Text(true), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>\n  <b />\n</a>\n");
}

// A document given the written text saves it as it is, and once asked for its nodes holds the
// tree the writer built: the instruction stays one, an empty text stays a node, and saving the
// parsed tree gives the same bytes again.
TEST(XmlBuilder, AWrittenTextReadsBackAsTheBuiltTree) {
  for (const std::string& text : kTexts) {
    TBoth both(text);
    TXMLDocument written;
    written.SetWrittenText(both.Builder.Text());
    EXPECT_EQ(written.SaveToString(), both.Document.SaveToString()) << text;
    EXPECT_EQ(written.ChildNodes().Nodes(0).NodeType(), TNodeType::ntProcessingInstr);
    EXPECT_EQ(written.SaveToString(), both.Document.SaveToString()) << text;
    EXPECT_EQ(written.SaveToString(true), both.Document.SaveToString(true)) << text;
    // The title holds its text as a node even when the text is empty, as SetNodeValue made it.
    const TXMLNode title =
        written.DocumentElement().ChildNodes().FindNode("channel").ChildNodes().FindNode("title");
    EXPECT_TRUE(title.HasChildNodes()) << text;
  }
}

}  // namespace
