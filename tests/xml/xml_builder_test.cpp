// The writers' builder against the document layer: the same tree built both ways saves to the
// same bytes whatever the texts hold; a written text given to a document reads back as the tree
// the writer meant; the XML-safe rule; and the order the builder asks for.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "feed/xml/xml_builder_p.h"
#include "feed/xml/xml_document.h"

using namespace simplerss;

namespace {

// Texts whose escapes differ between text and attribute, or that the save treats apart.
const std::vector<std::string> kTexts = {
    "",
    "plain",
    "  \t\n",                      // white space alone: a CDATA section
    "a <b> & \"c\" 'd' ]]> e",     // markup characters
    "line\nfeed\ttab\rreturn",     // the three control characters XML keeps
    "caf\xC3\xA9 \xE2\x82\xAC",    // UTF-8 passes as it is
    std::string("cut\0after", 9),  // a NUL ends the text, as the layer stores it
};

// The same tree through both: a root with namespace and comment, the text as element content
// and as attributes, an empty element, nesting.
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
    channel.AddChild("title").SetNodeValue(text);
    builtChannel.AddChild("title").SetNodeValue(text);
    TXMLNode item = channel.AddChild("item");
    xml::TBuiltElement builtItem = builtChannel.AddChild("item");
    item.SetAttribute("dc:about", text);
    builtItem.SetAttribute("dc:about", text);
    item.SetAttribute("note", text);
    builtItem.SetAttribute("note", text);
    item.AddChild("empty");
    builtItem.AddChild("empty");
    item.AddChild("dc:creator").SetNodeValue(text);
    builtItem.AddChild("dc:creator").SetNodeValue(text);
    // Back to the channel: the item is complete.
    channel.AddChild("docs");
    builtChannel.AddChild("docs");
  }
};

TEST(XmlBuilder, SavesAsTheDocumentLayerSavesTheSameTree) {
  std::vector<std::string> texts = kTexts;
  // Texts no load gives back as they were, which the writers' XML-safe rule keeps from them:
  // control characters XML cannot carry (references a load reads as U+FFFD), and a text blank
  // only up to a NUL (still a text, which a load drops).
  texts.emplace_back("\x01\x08\x0B\x0C\x1F");
  texts.emplace_back("  \0x", 4);
  for (const std::string& text : texts) {
    TBoth both(text);
    EXPECT_EQ(both.Builder.Finish(), both.Document.SaveToString()) << text;
  }
}

// Plain runs are scanned and copied many bytes at once: each character that needs more than a
// copy, at every place in and around such a block, and two of them apart or side by side.
TEST(XmlBuilder, EscapesTheSameWhereverTheCharacterFallsInALongText) {
  const std::vector<std::string> specials = {"&",
                                             "<",
                                             ">",
                                             "\"",
                                             "\r",
                                             "\t",
                                             "\n",
                                             "\x01",
                                             "\x1F",
                                             "\x7F",
                                             "caf\xC3\xA9",
                                             "\xE2\x82\xAC",
                                             "\xF0\x9F\x98\x80",
                                             std::string("\0", 1)};
  for (const std::string& special : specials) {
    for (std::size_t before = 0; before <= 34; ++before) {
      for (std::size_t between : {0, 1, 17}) {
        const std::string text = std::string(before, 'p') + special + std::string(between, 'q') +
                                 special + std::string(18, 's');
        TBoth both(text);
        EXPECT_EQ(both.Builder.Finish(), both.Document.SaveToString())
            << "before " << before << ", between " << between << ": " << text;
      }
    }
  }
}

TEST(XmlBuilder, WithoutTheInstructionTheSaveDeclaresTheEncoding) {
  xml::TXMLBuilder builder;
  builder.AddChild("a").AddChild("b");
  EXPECT_EQ(builder.Finish(), R"(<?xml version="1.0" encoding="UTF-8"?><a><b/></a>)");
}

// A document given the written text saves it as it is, and once asked for its nodes holds the
// tree the writer built: the instruction stays one, an empty text stays a node, and saving the
// parsed tree gives the same bytes again.
TEST(XmlBuilder, AWrittenTextReadsBackAsTheBuiltTree) {
  for (const std::string& text : kTexts) {
    TBoth both(text);
    TXMLDocument written;
    written.SetWrittenText(both.Builder.Finish());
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

// The XML-safe rule writes what the text made XML-safe gives as it is.
TEST(XmlBuilder, TheSafeRuleReplacesOnlyWhatXmlCannotCarry) {
  const std::string fffd = "\xEF\xBF\xBD";
  const struct {
    std::string In, Out;
  } cases[] = {
      {"", ""},
      {"tab\tline\ncr\r <&>\"'", "tab\tline\ncr\r <&>\"'"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBD",
       "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBD"},
      {std::string("nul\0bell\x01", 9), "nul" + fffd + "bell" + fffd},
      {"\x7F", "\x7F"},                                  // DEL is an XML character
      {"\xEF\xBF\xBE|\xEF\xBF\xBF", fffd + "|" + fffd},  // U+FFFE, U+FFFF
      {"\xED\xA0\x80", fffd + fffd + fffd},              // a surrogate
      {"\xFF ok", fffd + " ok"},                         // not a lead byte
      {"\xC0\xAF", fffd + fffd},                         // overlong "/"
      {"cut \xE2\x82", "cut " + fffd + fffd},            // cut short
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},   // above U+10FFFF
  };
  // Alone, and inside a text long enough to be scanned in blocks, at each place in one.
  for (const auto& c : cases) {
    for (std::size_t before : {0, 1, 7, 15, 16, 17, 31}) {
      const std::string pad(before, 'p'), tail = before == 0 ? "" : std::string(17, 't');
      xml::TXMLBuilder safe, plain;
      xml::TBuiltElement a = safe.AddChild("a"), b = plain.AddChild("a");
      a.SetAttribute("v", pad + c.In + tail, xml::TTextRule::kXmlSafe);
      b.SetAttribute("v", pad + c.Out + tail);
      a.SetNodeValue(pad + c.In + tail, xml::TTextRule::kXmlSafe);
      b.SetNodeValue(pad + c.Out + tail);
      EXPECT_EQ(safe.Finish(), plain.Finish()) << before << ": " << c.In;
    }
  }
}

// A text child written at once is the child added and given the text, under both rules, and
// its parent goes on taking children after it.
TEST(XmlBuilder, ATextChildIsTheChildWithItsText) {
  std::vector<std::string> texts = kTexts;
  texts.emplace_back("\x01 bell & \xFF not UTF-8, long enough for a block or two");
  for (const std::string& text : texts) {
    for (const xml::TTextRule rule : {xml::TTextRule::kAsIs, xml::TTextRule::kXmlSafe}) {
      xml::TXMLBuilder added, atOnce;
      xml::TBuiltElement a = added.AddChild("root"), b = atOnce.AddChild("root");
      a.AddChild("t").SetNodeValue(text, rule);
      b.AddTextChild("t", text, rule);
      a.AddChild("next");
      b.AddChild("next");
      EXPECT_EQ(atOnce.Finish(), added.Finish()) << text;
    }
  }
  xml::TXMLBuilder builder;
  xml::TBuiltElement root = builder.AddChild("root");
  xml::TBuiltElement open = root.AddChild("open");
  root.AddTextChild("name", "x");
  EXPECT_THROW(open.AddChild("late"), std::logic_error);
  EXPECT_EQ(builder.Finish(),
            R"(<?xml version="1.0" encoding="UTF-8"?><root><open/><name>x</name></root>)");
}

// A name is cut at a NUL as a text is, whatever its length.
TEST(XmlBuilder, ANameEndsAtANul) {
  const struct {
    std::string Name, Written;
  } cases[] = {
      {std::string("ab\0c", 4), "ab"},
      {std::string("name\0cut", 8), "name"},
      {std::string("eightish\0", 9), "eightish"},
      {std::string("sixteen-bytes-\0x", 16), "sixteen-bytes-"},
      {std::string("a-long-element-name\0x", 21), "a-long-element-name"},
      {"sixteen-bytes-ok", "sixteen-bytes-ok"},
  };
  for (const auto& c : cases) {
    xml::TXMLBuilder builder;
    xml::TBuiltElement root = builder.AddChild("root");
    root.SetAttribute(c.Name, "v");
    root.AddTextChild(c.Name, "x");
    root.AddChild(c.Name);
    EXPECT_EQ(builder.Finish(), R"(<?xml version="1.0" encoding="UTF-8"?><root )" + c.Written +
                                    R"(="v"><)" + c.Written + ">x</" + c.Written + "><" +
                                    c.Written + "/></root>")
        << c.Written;
  }
}

// Written in one pass: attributes before content, one content, nothing on a completed element.
TEST(XmlBuilder, OutOfOrderUseIsALogicError) {
  using TElement = xml::TBuiltElement;
  const struct {
    const char* Expected;
    void (*Use)(TElement root);
  } cases[] = {
      {"The element <root> has an attribute a already",
       [](TElement root) {
         root.SetAttribute("a", "1");
         root.SetAttribute("a", "2");
       }},
      {"The element <root> has content already",
       [](TElement root) {
         root.SetNodeValue("text");
         root.SetNodeValue("again");
       }},
      {"The element <root> has content already",
       [](TElement root) {
         root.SetNodeValue("text");
         root.SetAttribute("late", "x");
       }},
      {"The element <root> has content already",
       [](TElement root) {
         root.AddChild("child");
         root.DeclareNamespace("dc", "http://purl.org/dc/elements/1.1/");
       }},
      {"The element <root> has content already",
       [](TElement root) {
         root.AppendComment("a comment");
         root.SetNodeValue("text");
       }},
      {"The element is already written",
       [](TElement root) {
         TElement first = root.AddChild("first");
         root.AddChild("second");
         first.AddChild("late");
       }},
  };
  for (const auto& c : cases) {
    xml::TXMLBuilder builder;
    try {
      c.Use(builder.AddChild("root"));
      ADD_FAILURE() << "no error, expected " << c.Expected;
    } catch (const std::logic_error& error) {
      EXPECT_STREQ(error.what(), c.Expected);
    }
  }
}

// Markup goes in as it is when it is a well-formed fragment; anything else is refused whole.
TEST(XmlBuilder, MarkupIsAppendedOnlyWhenItIsAWellFormedFragment) {
  const struct {
    const char* Markup;
    bool Taken;
  } cases[] = {
      {"Deals <b>today</b> &amp; more", true},
      {"<svg:svg xmlns:svg=\"http://www.w3.org/2000/svg\"/>", true},
      {"", true},
      {"<b>open", false},
      {"a </b> b", false},
      {"<b>x</i>", false},
      {"AT&T", false},
      {"&nbsp;", false},
      {"&#160; &#xA0; &lt;&gt;&quot;&apos;", true},
      {"&#x;", false},
      {"<a title=\"<\">x</a>", false},
      {"bell\x07", false},
  };
  for (const auto& c : cases) {
    xml::TXMLBuilder builder;
    xml::TBuiltElement title = builder.AddChild("title");
    EXPECT_EQ(title.AppendMarkup(c.Markup), c.Taken) << c.Markup;
    const std::string inside = c.Taken ? c.Markup : "";
    const std::string written = inside.empty() ? "<title/>" : "<title>" + inside + "</title>";
    EXPECT_EQ(builder.Finish(), R"(<?xml version="1.0" encoding="UTF-8"?>)" + written) << c.Markup;
  }
}

// Going back to an ancestor completes the elements inside it, in order.
TEST(XmlBuilder, AddingToAnAncestorCompletesTheElementsInsideIt) {
  xml::TXMLBuilder builder;
  xml::TBuiltElement root = builder.AddChild("root");
  root.SetAttribute("a", "1");
  xml::TBuiltElement first = root.AddChild("first");
  first.AddChild("inner").SetNodeValue("text");
  first.AddChild("empty");
  root.AddChild("second").SetNodeValue("");
  EXPECT_EQ(builder.Finish(), R"(<?xml version="1.0" encoding="UTF-8"?>)"
                              R"(<root a="1"><first><inner>text</inner><empty/></first>)"
                              R"(<second></second></root>)");
}

}  // namespace
