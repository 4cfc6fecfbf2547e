// The XML document layer: node values, lookups with the namespace rule, auto-created nodes,
// parse errors, unattached nodes, saving, and hostile or deeply nested documents.
#include "feed/xml/xml_document.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "feed/model/errors.h"
#include "tests/support/exception_message.h"
#include "tests/support/small_stack.h"
#include "tests/support/test_data.h"
#include "tests/support/unseekable_buffer.h"

namespace simplerss {
namespace {

using kestrel::testing::RunOnSmallStack;

std::string Fixture(const std::string& name) {
  return kestrel::testing::TestDataBytes("xml/" + name);
}

// The message NodeValue throws with when an element holds more than one text or CDATA section, or
// anything that is neither. An element with no children reads as null and does not throw.
constexpr const char* kNotSingleText = "Element does not contain a single text node";

// Cuts at runs of white space, and an empty string gives no parts. The walk test counts children
// by these parts, so no value in its table may contain a blank.
std::vector<std::string> Split(const std::string& words) {
  std::vector<std::string> parts;
  std::istringstream stream(words);
  for (std::string word; stream >> word;) parts.push_back(word);
  return parts;
}

// Node values -----------------------------------------------------------------------------------

struct TValueCase {
  const char* xml;
  std::optional<std::string> value;  // nullopt: null
  // When this is set, the value above is not looked at: the loop checks the exception and goes on
  // to the next case.
  bool throws = false;
};

// An element reads as null when nothing is left in it after the load, as the text when it has
// exactly one text or CDATA section, and throws otherwise. A comment or an instruction counts as
// content, so <a><!--only a comment--></a> throws where <a></a> is null.
TEST(XmlNodeValue, ElementValuesFollowTheSingleTextRule) {
  const TValueCase cases[] = {
      {"<a>text</a>", "text"},
      {"<a> padded </a>", " padded "},
      {"<a>&lt;&amp;&gt;&quot;&apos;&#233;&#x20AC;</a>", "<&>\"'\u00e9\u20ac"},
      {"<a><![CDATA[<b>&amp;</b>]]></a>", "<b>&amp;</b>"},
      {"<a/>", std::nullopt},
      {"<a></a>", std::nullopt},
      {"<a>  \n\t </a>", std::nullopt},  // white-space-only text is dropped
      {"<a><![CDATA[]]></a>", std::nullopt},
      {"<a>x<b/></a>", std::nullopt, true},
      {"<a><b>x</b></a>", std::nullopt, true},
      {"<a>x<!--c-->y</a>", std::nullopt, true},
      {"<a><!--only a comment--></a>", std::nullopt, true},
      {"<a><?pi data?></a>", std::nullopt, true},
      {"<a>x<![CDATA[y]]></a>", std::nullopt, true},
  };
  for (const TValueCase& c : cases) {
    TXMLDocument document;
    document.LoadFromString(c.xml);
    const TXMLNode element = document.DocumentElement();
    if (c.throws) {
      EXPECT_THROW_MSG(element.NodeValue(), EXMLDocError, kNotSingleText) << c.xml;
      continue;
    }
    const TXMLValue value = element.NodeValue();
    // Null is compared before the text is read, because AsString throws on a null value.
    EXPECT_EQ(value.IsNull(), !c.value.has_value()) << c.xml;
    if (c.value) {
      EXPECT_EQ(value.AsString(), *c.value) << c.xml;
    }
  }
}

struct TContentCase {
  const char* xml;
  const char* text;
  const char* markup;
  // Only elements count: <a>x<!--c-->y<?pi d?></a> has children but no child element.
  bool hasChildElement;
};

// Text gathers the texts beneath an element whatever the markup between them; InnerMarkup
// writes the children back as XML, a CDATA section's text bare.
TEST(XmlNodeValue, TextAndInnerMarkupOfAnElement) {
  const TContentCase cases[] = {
      {"<a>text</a>", "text", "text", false},
      {"<a/>", "", "", false},
      {"<a><![CDATA[<b>&amp;</b>]]></a>", "<b>&amp;</b>", "<b>&amp;</b>", false},
      {"<a>x<!--c-->y<?pi d?></a>", "xy", "x<!--c-->y<?pi d?>", false},
      {"<a>1 &lt; <b>2</b><![CDATA[ & 3]]></a>", "1 < 2 & 3", "1 &lt; <b>2</b> & 3", true},
      {"<a><name>A</name><uri>u</uri></a>", "Au", "<name>A</name><uri>u</uri>", true},
      {"<a><b c='&quot;'><d>deep</d></b>!</a>", "deep!", "<b c=\"&quot;\"><d>deep</d></b>!", true},
      {"<a><b/></a>", "", "<b/>", true},
  };
  for (const TContentCase& c : cases) {
    TXMLDocument document;
    document.LoadFromString(c.xml);
    const TXMLNode element = document.DocumentElement();
    EXPECT_EQ(element.Text(), c.text) << c.xml;
    EXPECT_EQ(element.InnerMarkup(), c.markup) << c.xml;
    EXPECT_EQ(element.HasChildElement(), c.hasChildElement) << c.xml;
  }
}

// An attribute's Text is its value, empty or not; it has no markup and no child elements.
TEST(XmlNodeValue, TextOfAnAttributeIsItsValue) {
  TXMLDocument document;
  document.LoadFromString("<a href='x &amp; y' empty=''><b/></a>");
  const TXMLNode element = document.DocumentElement();
  const TXMLNode href = FindAttributeNode(element, "href");
  EXPECT_EQ(href.Text(), "x & y");
  EXPECT_EQ(href.InnerMarkup(), "");
  EXPECT_FALSE(href.HasChildElement());
  EXPECT_EQ(FindAttributeNode(element, "empty").Text(), "");
}

// One pass over the attributes answers each name as FindAttributeNode does: the first
// attribute whose full or local name it is, a false handle for an absent or empty name.
TEST(XmlNodeValue, FindAttributeNodesAnswersEachNameAsFindAttributeNode) {
  TXMLDocument document;
  // The order of the attributes decides the answers. x:type stands before type, so the name "type"
  // takes x:type by its local name and gives "first". The plain href stands before x:href, so
  // "href" gives "h", and "later" is reached only by the full name.
  document.LoadFromString(
      "<a xmlns:x='urn:x' x:type='first' href='h' type='second' x:href='later' rel=''/>");
  const TXMLNode element = document.DocumentElement();
  // "type" is asked for twice: a repeated name must fill both of its places, the second no less
  // than the first.
  const std::string_view names[] = {"type", "href", "x:href", "rel", "title", "", "type"};
  TXMLNode found[std::size(names)];
  FindAttributeNodes(element, names, found);
  for (std::size_t i = 0; i < std::size(names); ++i) {
    EXPECT_TRUE(found[i] == FindAttributeNode(element, names[i])) << names[i];
    // Indexes 0 to 3 name attributes that exist, rel among them although its value is empty. Index
    // 4 is absent, 5 is the empty name, and 6 repeats "type".
    EXPECT_EQ(static_cast<bool>(found[i]), i < 4 || i == 6) << names[i];
  }
  EXPECT_EQ(found[0].Text(), "first");
  EXPECT_EQ(found[2].Text(), "later");
  // One handle for seven names: the call throws when the output is shorter than the list of names.
  TXMLNode tooFew[1];
  EXPECT_THROW_MSG(FindAttributeNodes(element, names, tooFew), std::invalid_argument,
                   "FindAttributeNodes: too few handles");
}

// Repeated elements are visited by name; a processing instruction of that name, text and
// other elements in between are passed over, and the walk ends at the last one.
TEST(XmlNodeList, NextNamesakeVisitsOnlyElementsOfTheSameName) {
  // From the first link the walk passes the text, the instruction named link and title, and stops
  // at the second link. a:link shares only the local name, which is not enough for a namesake, so
  // the collected values are "1" and "3".
  TXMLDocument document;
  document.LoadFromString(
      "<feed><link href='1'/>x<?link 2?><title/><link href='3'/><a:link href='4'/></feed>");
  std::string hrefs;
  for (TXMLNode link = document.DocumentElement().ChildNodes().Nodes(0); link;
       link = link.NextNamesake())
    hrefs += link.Attributes("href").AsString();
  EXPECT_EQ(hrefs, "13");
  // An attribute has no namesake; the walk from one ends at once with a false handle.
  EXPECT_FALSE(FindAttributeNode(document.DocumentElement().FirstChild(), "href").NextNamesake());
}

TEST(XmlNodeValue, AttributesReadNullWhenAbsentOrEmpty) {
  TXMLDocument document;
  document.LoadFromString(R"(<a x="1" empty="" rdf:about="u" xmlns:rdf="r"/>)");
  TXMLNode a = document.DocumentElement();
  EXPECT_EQ(a.Attributes("x").AsString(), "1");
  // An attribute written with an empty value reads as an empty string. Null is kept for an
  // attribute that is absent, as "missing" below.
  EXPECT_FALSE(a.Attributes("empty").IsNull());
  EXPECT_EQ(a.Attributes("empty").AsString(), "");
  EXPECT_TRUE(a.Attributes("missing").IsNull());
  EXPECT_EQ(a.Attributes("about").AsString(), "u");  // local name
  EXPECT_EQ(a.Attributes("rdf:about").AsString(), "u");
  EXPECT_TRUE(a.Attributes("X").IsNull());  // case-sensitive
  EXPECT_EQ(a.AttributeNodes().FindNode("x").NodeValue().AsString(), "1");

  a.SetAttribute("x", "2");
  a.SetAttribute("about", "v");  // the attribute Attributes("about") reads
  a.SetAttribute("new", "n");
  // The document starts with four attributes, the xmlns:rdf declaration included. Setting x and
  // about overwrites two of them, and new adds one, which makes five.
  EXPECT_EQ(a.AttributeNodes().Count(), 5);
  EXPECT_EQ(a.Attributes("x").AsString(), "2");
  EXPECT_EQ(a.Attributes("rdf:about").AsString(), "v");
  EXPECT_EQ(a.Attributes("new").AsString(), "n");
}

TEST(XmlNodeValue, NullConversionsAndNumbersHaveExactMessages) {
  // A value built without arguments is null, while TXMLValue("") holds an empty string and
  // converts to one.
  const TXMLValue null;
  EXPECT_THROW_MSG(null.AsString(), EVariantTypeCastError,
                   "Could not convert variant of type (Null) into type (String)");
  EXPECT_THROW_MSG(null.AsInteger(), EVariantTypeCastError,
                   "Could not convert variant of type (Null) into type (Integer)");
  // The whole text has to be a number: the leading 8 of "8o" is not taken by itself, and the
  // message quotes the text as it was given.
  EXPECT_THROW_MSG(TXMLValue("8o").AsInteger(), EConvertError, "'8o' is not a valid integer value");
  EXPECT_EQ(TXMLValue("-42").AsInteger(), -42);
  EXPECT_EQ(TXMLValue("").AsString(), "");
}

TEST(XmlNodeValue, SetNodeValueReplacesTheWholeContent) {
  TXMLDocument document;
  document.LoadFromString("<a>x<b><c/></b><!--c-->y</a>");
  TXMLNode a = document.DocumentElement();
  // The argument is text, not markup: < and & are stored as characters and come back unchanged,
  // and the old text, element and comment are gone, which leaves one child.
  a.SetNodeValue("1 < 2 & \"3\"");
  EXPECT_EQ(a.ChildNodes().Count(), 1);
  EXPECT_EQ(a.NodeValue().AsString(), "1 < 2 & \"3\"");
  a.SetNodeValue("");
  EXPECT_EQ(a.ChildNodes().Count(), 1);  // one empty text node, read as null
  EXPECT_TRUE(a.NodeValue().IsNull());
}

// Whichever is asked first (the texts, a walk from the first child, a step back from a later
// one, a child list), every view shows the children as written, and the document saves as it
// was loaded: a first text is no less a node for being read through its element.
TEST(XmlWalk, ChildrenAreTheDocumentsOwnWhateverIsAskedFirst) {
  struct TWalkCase {
    const char* xml;
    const char* children;  // each child: its node name, and a text's value after '='
    const char* text;
  };
  const TWalkCase cases[] = {
      {"<a>x</a>", "#text=x", "x"},
      {"<a>x<b>y</b>z</a>", "#text=x b #text=z", "xyz"},
      {"<a>1&lt;2<b/></a>", "#text=1<2 b", "1<2"},
      {"<a>x<b>y<c>z</c></b>w</a>", "#text=x b #text=w", "xyzw"},
      {"<a><![CDATA[c]]>t</a>", "#cdata-section=c #text=t", "ct"},
      {"<a><!--c-->t<b/></a>", "#comment=c #text=t b", "t"},
      {"<a><b/>t</a>", "b #text=t", "t"},
  };
  // Gives a node in the form of the table's children column. An element is shown by name alone,
  // since NodeValue would throw for one with mixed content such as <b>y<c>z</c></b>.
  const auto describe = [](TXMLNode node) {
    std::string out(node.NodeName());
    if (node.NodeType() != TNodeType::ntElement) out += "=" + node.NodeValue().AsString();
    return out;
  };
  for (const TWalkCase& c : cases) {
    // Order 0 goes straight to the forward walk below. Orders 1, 2 and 3 first read the text, walk
    // backwards, or step back from a raw node. A new document is loaded for each, so that nothing
    // one order has touched can help the next.
    for (int order = 0; order < 4; ++order) {
      TXMLDocument document;
      document.LoadFromString(c.xml);
      // The reference text is taken before any child is looked at and compared again at the end,
      // which shows that reading changed nothing in the tree.
      const std::string saved = document.SaveToString();
      const TXMLNode a = document.DocumentElement();
      if (order == 1) {
        EXPECT_EQ(a.Text(), c.text) << c.xml;
      } else if (order == 2) {
        // From the last child back to the first.
        TXMLNodeList children = a.ChildNodes();
        // Nodes arrive last to first and are put in front of what is there: "#text=z", then "b
        // #text=z", then "#text=x b #text=z", the same order as the table.
        std::string back;
        for (TXMLNode node = children.Nodes(children.Count() - 1); node;
             node = node.PreviousSibling())
          back = describe(node) + (back.empty() ? "" : " ") + back;
        EXPECT_EQ(back, c.children) << c.xml;
      } else if (order == 3) {
        // A step back from the first child element, found in the raw tree before any walk.
        const pugi::xml_node raw = a.Raw().find_child(
            [](pugi::xml_node node) { return node.type() == pugi::node_element; });
        // False for cases whose children are texts and CDATA sections alone, such as <a>x</a>;
        // there is no element to step back from.
        if (raw) {
          const std::vector<std::string> tokens = Split(c.children);
          // The index of the first child element. describe writes '=' for nodes other than
          // elements, so the first part without one is the element, and the search ends because
          // raw was found. For "#comment=c #text=t b" it is 2, and the node before must be part 1,
          // "#text=t".
          std::size_t first = 0;
          while (tokens[first].find('=') != std::string::npos) ++first;
          const TXMLNode before = TXMLNode(raw).PreviousSibling();
          // When the element is the first child, as in <a><b/>t</a>, the index is 0 and the step
          // back must give a false handle, compared here as an empty string.
          EXPECT_EQ(before ? describe(before) : "", first > 0 ? tokens[first - 1] : "") << c.xml;
        }
      }
      std::string walked;
      for (TXMLNode node = a.FirstChild(); node; node = node.NextSibling())
        walked += (walked.empty() ? "" : " ") + describe(node);
      EXPECT_EQ(walked, c.children) << c.xml << " order " << order;
      // Split gives one part for each child, so the number of parts is the expected count.
      EXPECT_EQ(a.ChildNodes().Count(), static_cast<int>(Split(c.children).size())) << c.xml;
      EXPECT_EQ(a.Text(), c.text) << c.xml;
      EXPECT_TRUE(a.HasChildNodes()) << c.xml;
      EXPECT_EQ(document.SaveToString(), saved) << c.xml << " order " << order;
    }
  }
}

// Names and lookups -----------------------------------------------------------------------------

TEST(XmlNodeList, FindNodeMatchesFullOrLocalNameCaseSensitively) {
  // No default namespace is in force here, so the lookup hides nothing and the names alone decide.
  TXMLDocument document;
  document.LoadFromString(
      "<r xmlns:dc='d'>text<dc:date>1</dc:date><Title>2</Title><title>3</title>"
      "<?title pi?><!--title--></r>");
  const TXMLNodeList children = document.DocumentElement().ChildNodes();
  // The text, three elements, the instruction and the comment. The assertion stops the test on a
  // mismatch, because the indexes up to 5 below would otherwise throw.
  ASSERT_EQ(children.Count(), 6);
  // A name matches a node's full name or its local name. "date" therefore finds dc:date, but
  // "other:date" does not, and neither does the bare prefix "dc". "title" gives the element with
  // "3" because it stands before the instruction of that name.
  const struct {
    const char* name;
    const char* value;  // nullptr: not found
  } cases[] = {
      {"dc:date", "1"},   {"date", "1"},   {"Title", "2"}, {"title", "3"},
      {"TITLE", nullptr}, {"dc", nullptr}, {"", nullptr},  {"other:date", nullptr},
  };
  for (const auto& c : cases) {
    const TXMLNode found = children.FindNode(c.name);
    EXPECT_EQ(static_cast<bool>(found), c.value != nullptr) << c.name;
    if (found && c.value) {
      EXPECT_EQ(found.NodeValue().AsString(), c.value) << c.name;
    }
  }
  EXPECT_EQ(children.Nodes(0).NodeName(), "#text");
  EXPECT_EQ(children.Nodes(1).NodeName(), "dc:date");
  EXPECT_EQ(children.Nodes(1).LocalName(), "date");
  EXPECT_EQ(children.Nodes(1).Prefix(), "dc");
  EXPECT_EQ(children.Nodes(4).NodeType(), TNodeType::ntProcessingInstr);
  // An instruction's value is what follows its target: for <?title pi?> the name is title and the
  // value pi.
  EXPECT_EQ(children.Nodes(4).NodeValue().AsString(), "pi");
  EXPECT_EQ(children.Nodes(5).NodeType(), TNodeType::ntComment);
}

// While a default namespace is in force, FindNode on a child list passes over children whose
// namespace differs from it. Access by index, Count and the attribute lists still show them.
TEST(XmlNodeList, DefaultNamespaceHidesChildrenOfOtherNamespaces) {
  TXMLDocument document;
  document.LoadFromString(Fixture("default_namespace_hides_prefixed.xml"));
  const TXMLNode root = document.DocumentElement();
  // The root is in the RDF namespace, its children in the RSS 1.0 one: hidden from it.
  EXPECT_FALSE(root.ChildNodes().FindNode("item"));
  EXPECT_FALSE(root.ChildNodes().FindNode("channel"));
  // Taken by index because a lookup by name does not find this child from the root.
  const TXMLNode item = root.ChildNodes().Nodes(0);
  EXPECT_EQ(item.NamespaceURI(), "http://purl.org/rss/1.0/");
  const TXMLNodeList children = item.ChildNodes();
  // The count includes the child that FindNode hides on the next lines.
  EXPECT_EQ(children.Count(), 3);
  EXPECT_FALSE(children.FindNode("dc:date"));
  // The local name does not get round the rule either: what is hidden is the node, not one
  // spelling of its name.
  EXPECT_FALSE(children.FindNode("date"));
  EXPECT_EQ(children.FindNode("title").NodeValue().AsString(), "First");
  // "up" binds the same URI in upper case.
  EXPECT_EQ(children.FindNode("link").NodeValue().AsString(), "http://example.com/1");
  // Attribute lists are not filtered.
  EXPECT_EQ(item.AttributeNodes().FindNode("about").NodeValue().AsString(), "http://example.com/1");
  EXPECT_EQ(item.Attributes("rdf:about").AsString(), "http://example.com/1");

  // xmlns="" takes the channel out of any namespace: nothing is filtered below it.
  const TXMLNode channel = root.ChildNodes().Nodes(1);
  EXPECT_EQ(channel.NamespaceURI(), "");
  // The same kind of prefixed child that was hidden under item is found here, since channel has no
  // default namespace to filter by.
  EXPECT_EQ(channel.ChildNodes().FindNode("dc:date").NodeValue().AsString(), "2004-01-02");
  EXPECT_EQ(channel.ChildNodes().FindNode("dc:date").NamespaceURI(),
            "http://purl.org/dc/elements/1.1/");

  // Nodes(name) does not see the hidden child either, so it adds one of its own.
  TXMLNodeList list = item.ChildNodes();
  const TXMLNode added = list.Nodes("dc:date");
  // The three children that were there, the hidden one among them, and the new one.
  EXPECT_EQ(list.Count(), 4);
  EXPECT_TRUE(added.NodeValue().IsNull());
}

TEST(XmlNodeList, NamespaceUriOfAttributesAndReservedPrefixes) {
  TXMLDocument document;
  document.LoadFromString(
      R"(<a xmlns="d" xmlns:p="pu" plain="1" p:q="2" xml:lang="en"><p:b/><c/></a>)");
  const TXMLNode a = document.DocumentElement();
  // An attribute without a prefix is in no namespace, so plain gives an empty string although the
  // default namespace is "d". The prefixes xmlns and xml have fixed URIs and need no declaration.
  const struct {
    const char* attribute;
    const char* uri;
  } cases[] = {
      {"xmlns", "http://www.w3.org/2000/xmlns/"},
      {"xmlns:p", "http://www.w3.org/2000/xmlns/"},
      {"plain", ""},
      {"p:q", "pu"},
      {"xml:lang", "http://www.w3.org/XML/1998/namespace"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(a.AttributeNodes().FindNode(c.attribute).NamespaceURI(), c.uri) << c.attribute;
  }
  EXPECT_EQ(a.NamespaceURI(), "d");
  // p:b takes the namespace its prefix is bound to on the parent. The unprefixed c after it takes
  // the parent's default.
  EXPECT_EQ(a.ChildNodes().Nodes(0).NamespaceURI(), "pu");
  EXPECT_EQ(a.ChildNodes().Nodes(1).NamespaceURI(), "d");
}

// Nodes with a name never gives a false handle here: it returns the child that FindNode would
// find, or else adds an empty one at the end. Even a plain read by this call can therefore change
// the document, as the saved text at the end shows.
TEST(XmlNodeList, NodesByNameCreatesWhatIsMissingOnce) {
  TXMLDocument document;
  document.LoadFromString("<a><b>1</b></a>");
  TXMLNode a = document.DocumentElement();
  TXMLNodeList children = a.ChildNodes();
  EXPECT_EQ(children.Nodes("b").NodeValue().AsString(), "1");
  const TXMLNode c = children.Nodes("c");
  EXPECT_EQ(children.Count(), 2);
  EXPECT_EQ(children.Nodes(1), c);
  EXPECT_EQ(a.ChildNodes().Nodes("c"), c);  // found again, not added twice
  EXPECT_EQ(a.ChildNodes().Count(), 2);
  EXPECT_THROW_MSG(c.NodeValue().AsString(), EVariantTypeCastError,
                   "Could not convert variant of type (Null) into type (String)");

  TXMLNodeList attributes = a.AttributeNodes();
  const TXMLNode port = attributes.Nodes("port");
  // On an attribute list the missing node is made as an attribute, on a child list as an element.
  EXPECT_EQ(port.NodeType(), TNodeType::ntAttribute);
  EXPECT_EQ(attributes.Count(), 1);
  // The new attribute's value is empty, and NodeValue reads that as null, so the conversion
  // throws. Attributes("port") on the element reads the same attribute as an empty string.
  EXPECT_THROW_MSG(port.NodeValue().AsInteger(), EVariantTypeCastError,
                   "Could not convert variant of type (Null) into type (Integer)");
  EXPECT_EQ(a.Attributes("port").AsString(), "");  // present, so not null
  EXPECT_EQ(document.SaveToString(),
            R"(<?xml version="1.0" encoding="UTF-8"?><a port=""><b>1</b><c/></a>)");
}

TEST(XmlNodeList, IndexOutsideTheListThrows) {
  TXMLDocument document;
  document.LoadFromString("<a><b/><c/></a>");
  const TXMLNodeList children = document.DocumentElement().ChildNodes();
  EXPECT_EQ(children.Nodes(1).NodeName(), "c");
  // The two nearest indexes outside a list of two: one below the first, and the count itself.
  for (int index : {-1, 2}) {
    EXPECT_THROW_MSG(children.Nodes(index), EXMLDocError,
                     "List index out of bounds (" + std::to_string(index) + ")");
  }
}

// Parse errors ----------------------------------------------------------------------------------

TEST(XmlLoad, NotWellFormedInputReportsReasonLineAndText) {
  const struct {
    std::string text;
    // In the long case 3 + 40 characters stand before </a>, so the name is at column 46. The first
    // cut shows <b> and 37 letters, 40 characters; since 46 lies beyond them, a second cut adds
    // the last 40 of the line, 36 letters and </a>.
    const char* message;
  } cases[] = {
      {"", "No document element found\nLine: 1\n\nColumn: 1"},
      {"Not Found", "No document element found\nLine: 1\nNot Found\nColumn: 9"},
      {"<a><b></a>", "Start-end tags mismatch\nLine: 1\n<a><b></a>\nColumn: 9"},
      {"<rss>\r\n  <channel>\r\n    <title>x</titl>\r\n",
       "Start-end tags mismatch\nLine: 3\n    <title>x</titl>\nColumn: 15"},
      {"<a>\n<b/>\n</a>\n<c/>",
       "Only one top level element is allowed in an XML document\nLine: 4\n<c/>\nColumn: 1"},
      // The line is cut at 40 characters, not bytes: each of these is two bytes.
      {"<a>\n<b>"
       "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"
       "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"
       "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9</a>",
       "Start-end tags mismatch\nLine: 2\n<b>\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"
       "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"
       "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"
       // The place lies beyond those 40: the 40 characters up to the line's end follow.
       "\nColumn: 46\n"
       "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"
       "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"
       "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9</a>"},
  };
  for (const auto& c : cases) {
    TXMLDocument document;
    std::istringstream stream(c.text);
    EXPECT_THROW_MSG(document.LoadFromStream(stream), EDOMParseError, c.message) << c.text;
    // After a failed load the document can still be asked for its root and its nodes: they are a
    // false handle and an empty list, not an error.
    EXPECT_FALSE(document.Active());
    EXPECT_FALSE(document.DocumentElement());
    EXPECT_EQ(document.ChildNodes().Count(), 0);
  }
}

TEST(XmlLoad, FailedLoadLeavesTheDocumentInactiveUntilReactivated) {
  TXMLDocument document;
  // A good load comes first, so that the checks below also show that the earlier tree does not
  // survive the failed one.
  document.LoadFromString("<a/>");
  EXPECT_THROW(document.LoadFromString("<a>"), EDOMParseError);
  EXPECT_THROW_MSG(document.SaveToString(), EXMLDocError, "No active document");
  EXPECT_THROW_MSG(document.AddChild("rss"), EXMLDocError, "No active document");
  // Activating brings back an empty document that can be built on; neither <a/> nor any part of
  // the failed text returns.
  document.SetActive(true);
  EXPECT_EQ(document.ChildNodes().Count(), 0);
  document.AddChild("rss");
  EXPECT_EQ(document.DocumentElement().NodeName(), "rss");
}

TEST(XmlLoad, LoadFromStreamReadsTheRestOfSeekableAndUnseekableStreams) {
  const std::string text = "skip<a>x</a>";
  std::stringbuf seekable(text);
  kestrel::testing::TUnseekableBuffer unseekable(text);
  for (std::streambuf* buffer :
       {static_cast<std::streambuf*>(&seekable), static_cast<std::streambuf*>(&unseekable)}) {
    std::istream stream(buffer);
    // Four characters, the length of "skip", so that the stream stands exactly at <a> when it is
    // handed over.
    char skipped[4];
    stream.read(skipped, 4);  // the load starts where the stream stands
    TXMLDocument document;
    document.LoadFromStream(stream);
    EXPECT_EQ(document.DocumentElement().NodeValue().AsString(), "x");
  }
}

// A stream whose end is far beyond what it gives, as a directory's on ext4 (the largest
// offset) or a device's: its claimed size is no amount to set aside.
class TBoastingBuffer : public std::stringbuf {
 public:
  using std::stringbuf::stringbuf;

 protected:
  // Only a seek from the end is faked: it reports the largest offset and leaves the position where
  // it was. Other seeks reach the real buffer. They ask for the reading side alone, because a
  // stringbuf refuses a move from the current position that names both reading and writing.
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
    if (dir == std::ios_base::end) return pos_type(std::numeric_limits<off_type>::max());
    return std::stringbuf::seekoff(off, dir, std::ios_base::in);
  }
};

TEST(XmlLoad, AStreamThatClaimsAHugeSizeIsReadForWhatItHolds) {
  TBoastingBuffer buffer("<a>x</a>");
  std::istream stream(&buffer);
  TXMLDocument document;
  document.LoadFromStream(stream);
  EXPECT_EQ(document.DocumentElement().NodeValue().AsString(), "x");
}

TEST(XmlLoad, CommentsInstructionsAndCDataAreKept) {
  TXMLDocument document;
  // The line breaks between the top-level nodes do not become nodes, so the document has four: the
  // declaration, the comment, the instruction and the root.
  std::istringstream stream(
      "<?xml version=\"1.0\"?>\n<!--top-->\n<?style sheet?>\n<a><![CDATA[x]]></a>");
  document.LoadFromStream(stream);
  const TXMLNodeList top = document.ChildNodes();
  ASSERT_EQ(top.Count(), 4);
  const TNodeType types[] = {TNodeType::ntProcessingInstr, TNodeType::ntComment,
                             TNodeType::ntProcessingInstr, TNodeType::ntElement};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(top.Nodes(i).NodeType(), types[i]) << i;
  // The declaration is kept as an instruction named xml, and its value is the text after the name,
  // quotes included.
  EXPECT_EQ(top.Nodes(0).NodeName(), "xml");
  EXPECT_EQ(top.Nodes(0).NodeValue().AsString(), "version=\"1.0\"");
  EXPECT_EQ(top.Nodes(1).NodeValue().AsString(), "top");
  EXPECT_EQ(top.FindNode("style").NodeValue().AsString(), "sheet");
  // A CDATA section keeps its own type after the load, although NodeValue reads it as it would a
  // text.
  EXPECT_EQ(top.Nodes(3).ChildNodes().Nodes(0).NodeType(), TNodeType::ntCData);
}

// Building and saving ---------------------------------------------------------------------------

TEST(XmlSave, WriterTreeSavesWithOneDeclarationAndEscapedMarkup) {
  TXMLDocument document;
  // The declaration is added by hand as an instruction. The save writes it in its place and puts
  // no second one in front, which it would do if there were none.
  document.ChildNodes().Add(
      document.CreateNode("xml", TNodeType::ntProcessingInstr, "version=\"1.0\""));
  TXMLNode rss = document.AddChild("rss");
  rss.SetAttribute("version", "2.0");
  rss.DeclareNamespace("itunes", "http://www.itunes.com/dtds/podcast-1.0.dtd");
  rss.ChildNodes().Add(document.CreateNode("made by <us> & co", TNodeType::ntComment));
  TXMLNode channel = rss.AddChild("channel");
  // The first Nodes("title") creates the element and the second finds it, so the text and the
  // attribute end up on the same title.
  channel.ChildNodes().Nodes("title").SetNodeValue("Fish & <Chips> \"quoted\"");
  channel.ChildNodes().Nodes("title").SetAttribute("note", "a \"b\" & <c>");
  channel.ChildNodes().Nodes("itunes:author").SetNodeValue("Me");

  const std::string flat = document.SaveToString();
  // The escapes depend on the place. In an attribute the double quote is written as &quot; and >
  // stays; in a text > becomes &gt; and quotes stay. The comment's text goes out unescaped, since
  // references have no meaning inside a comment.
  EXPECT_EQ(
      flat,
      "<?xml version=\"1.0\"?><rss version=\"2.0\" "
      "xmlns:itunes=\"http://www.itunes.com/dtds/podcast-1.0.dtd\">"
      "<!--made by <us> & co--><channel>"
      "<title note=\"a &quot;b&quot; &amp; &lt;c>\">Fish &amp; &lt;Chips&gt; \"quoted\"</title>"
      "<itunes:author>Me</itunes:author></channel></rss>");
  // The indented form adds two spaces for each level, but an element that holds just a text stays
  // on one line: a break inside it would become part of its value.
  EXPECT_EQ(document.SaveToString(true),
            "<?xml version=\"1.0\"?>\n"
            "<rss version=\"2.0\" xmlns:itunes=\"http://www.itunes.com/dtds/podcast-1.0.dtd\">\n"
            "  <!--made by <us> & co-->\n"
            "  <channel>\n"
            "    <title note=\"a &quot;b&quot; &amp; &lt;c>\">Fish &amp; &lt;Chips&gt; "
            "\"quoted\"</title>\n"
            "    <itunes:author>Me</itunes:author>\n"
            "  </channel>\n"
            "</rss>\n");

  // Round trip: the saved text reads back to the same values.
  TXMLDocument reread;
  reread.LoadFromString(flat);
  // The comment is the first child of rss, so channel is at index 1.
  const TXMLNode title = reread.DocumentElement().ChildNodes().Nodes(1).ChildNodes().Nodes(0);
  EXPECT_EQ(title.NodeValue().AsString(), "Fish & <Chips> \"quoted\"");
  EXPECT_EQ(title.Attributes("note").AsString(), "a \"b\" & <c>");
  // The reread document holds the declaration as a node, so saving it again gives one declaration,
  // not two.
  EXPECT_EQ(reread.SaveToString(), flat);
}

// An XML parser turns a raw \r\n or \r into \n when it reads. Only the reference &#13; carries the
// character through a load, so "one\r\ntwo" is saved as one&#13; followed by a plain line feed.
TEST(XmlSave, CarriageReturnOfATextIsWrittenAsAReferenceAndReadsBack) {
  TXMLDocument document;
  TXMLNode root = document.AddChild("r");
  root.AddChild("text").SetNodeValue("one\r\ntwo\rthree");
  root.AddChild("attribute").SetAttribute("a", "x\ry");
  const std::string saved = document.SaveToString();
  EXPECT_NE(saved.find("<text>one&#13;\ntwo&#13;three</text>"), std::string::npos) << saved;
  // This covers the attribute value as well: no raw carriage return is left anywhere in the saved
  // text.
  EXPECT_EQ(saved.find('\r'), std::string::npos) << saved;

  TXMLDocument reread;
  reread.LoadFromString(saved);
  const TXMLNodeList children = reread.DocumentElement().ChildNodes();
  EXPECT_EQ(children.Nodes(0).NodeValue().AsString(), "one\r\ntwo\rthree");
  EXPECT_EQ(children.Nodes(1).Attributes("a").AsString(), "x\ry");
}

// A plain text of white space alone is dropped on load, so the save has to write such texts in a
// form that the load keeps.
TEST(XmlSave, TextsOfWhiteSpaceAloneLoadBackAsThemselves) {
  const std::string texts[] = {" ", "\t\n ", " \r\n", "\r"};
  TXMLDocument document;
  TXMLNode root = document.AddChild("r");
  for (const std::string& text : texts) root.AddChild("t").SetNodeValue(text);
  TXMLDocument reread;
  // Saved with indentation on purpose: the blanks added between the elements must vanish on load
  // while those inside t stay. The count of four below shows that none became a node.
  reread.LoadFromString(document.SaveToString(true));
  const TXMLNodeList children = reread.DocumentElement().ChildNodes();
  ASSERT_EQ(children.Count(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(children.Nodes(i).NodeValue().AsString(), texts[i]) << i;
}

TEST(XmlSave, CarriageReturnInsideCDataCommentOrInstructionStaysAsItIs) {
  // A reference there would be literal text. The padding moves the sections across the
  // boundaries at which the serializer hands on its output.
  for (std::size_t padding = 2000; padding < 2100; ++padding) {
    TXMLDocument document;
    TXMLNode root = document.AddChild("r");
    root.AddChild("pad").SetNodeValue(std::string(padding, 'p'));
    TXMLNode cdata = root.AddChild("cdata");
    cdata.ChildNodes().Add(document.CreateNode("c\rc", TNodeType::ntCData));
    root.ChildNodes().Add(document.CreateNode("k\rk", TNodeType::ntComment));
    root.ChildNodes().Add(document.CreateNode("pi", TNodeType::ntProcessingInstr, "i\ri"));
    // A plain text after the three sections, to show that the escaping is in force again once they
    // end.
    root.AddChild("after").SetNodeValue("a\ra");
    const std::string saved = document.SaveToString();
    EXPECT_NE(saved.find("<![CDATA[c\rc]]></cdata><!--k\rk--><?pi i\ri?><after>a&#13;a</after>"),
              std::string::npos)
        << padding;
  }
}

TEST(XmlSave, DocumentWithoutDeclarationGetsTheUtf8One) {
  TXMLDocument document;
  document.AddChild("a").SetNodeValue("\u00e9");
  EXPECT_EQ(document.SaveToString(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\u00e9</a>");
  EXPECT_EQ(document.SaveToString(true),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>\u00e9</a>\n");
  TXMLDocument empty;
  // A document is active as soon as it is made, so one without a root can be saved and gives the
  // declaration alone.
  EXPECT_EQ(empty.SaveToString(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
}

TEST(XmlBuild, UnattachedNodesStayOutOfSightUntilAdded) {
  TXMLDocument document;
  // The URI is bound to the prefix of the name, so this call also writes xmlns:rdf on the new
  // element.
  TXMLNode root = document.AddChild("rdf:RDF", "http://www.w3.org/1999/02/22-rdf-syntax-ns#");
  // An empty prefix declares the default namespace. It applies to unprefixed names, so it leaves
  // rdf:RDF itself where it was.
  root.DeclareNamespace("", "http://purl.org/rss/1.0/");
  // The element belongs to the document but has no parent yet. Its attribute and its child can be
  // set before it is added, and they move with it.
  TXMLNode channel = document.CreateElement("channel");
  channel.SetAttribute("rdf:about", "http://example.com/");
  channel.ChildNodes().Nodes("title").SetNodeValue("T");
  const TXMLNode loose = document.CreateNode("loose", TNodeType::ntComment);

  // The two nodes without a parent are neither counted, nor reached from the root, nor saved.
  EXPECT_EQ(document.ChildNodes().Count(), 1);
  EXPECT_EQ(document.DocumentElement(), root);
  EXPECT_FALSE(root.HasChildNodes());
  const std::string before =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rdf:RDF "
      "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
      "xmlns=\"http://purl.org/rss/1.0/\"/>";
  EXPECT_EQ(document.SaveToString(), before);

  root.ChildNodes().Add(channel);
  // The namespace follows from where the node stands: channel takes the root's default, and
  // rdf:about resolves through the prefix declared on the root, once the node is attached.
  EXPECT_EQ(channel.NamespaceURI(), "http://purl.org/rss/1.0/");
  EXPECT_EQ(channel.ChildNodes().FindNode("title").NodeValue().AsString(), "T");
  EXPECT_EQ(channel.AttributeNodes().FindNode("about").NamespaceURI(),
            "http://www.w3.org/1999/02/22-rdf-syntax-ns#");
  EXPECT_EQ(document.SaveToString(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rdf:RDF "
            "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
            "xmlns=\"http://purl.org/rss/1.0/\"><channel rdf:about=\"http://example.com/\">"
            "<title>T</title></channel></rdf:RDF>");
  // The handle of a node that was never added stays valid, and its comment does not appear in the
  // text saved above.
  EXPECT_TRUE(loose);
}

TEST(XmlBuild, AddMovesNodesAndRefusesImpossibleMoves) {
  TXMLDocument document;
  document.LoadFromString("<r><a><x/></a><b/></r>");
  const TXMLNodeList top = document.DocumentElement().ChildNodes();
  const TXMLNode a = top.Nodes(0), b = top.Nodes(1);
  const TXMLNode x = a.ChildNodes().Nodes(0);
  TXMLNodeList bChildren = b.ChildNodes();
  // Adding a node that has a parent moves it: x leaves a, which is then empty, and no copy is
  // made.
  bChildren.Add(x);
  EXPECT_EQ(bChildren.Count(), 1);
  EXPECT_FALSE(a.HasChildNodes());
  TXMLNodeList rootChildren = top;
  rootChildren.Add(a);  // already a child: moves to the end, listed once
  EXPECT_EQ(rootChildren.Count(), 2);
  EXPECT_EQ(rootChildren.Nodes(1), a);
  EXPECT_EQ(document.SaveToString(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><b><x/></b><a/></r>");

  TXMLDocument other;
  other.AddChild("o");
  EXPECT_THROW_MSG(bChildren.Add(other.DocumentElement()), EXMLDocError,
                   "The node belongs to another document");
  // The root is an ancestor of b. Placed under b it would contain itself, so the move is refused.
  EXPECT_THROW_MSG(bChildren.Add(document.DocumentElement()), EXMLDocError,
                   "The node cannot be added here");
  EXPECT_THROW_MSG(document.AddChild(""), EXMLDocError, "A node name must not be empty");
}

// Hostile and extreme input ---------------------------------------------------------------------

TEST(XmlHostile, EntitiesOfADoctypeAreNeverExpanded) {
  TXMLDocument external;
  external.LoadFromString(Fixture("external_entity.xml"));
  const TXMLNodeList children = external.DocumentElement().ChildNodes();
  // The reference stays in the value as its own characters, ampersand and semicolon included;
  // neither entity is replaced by any content.
  EXPECT_EQ(children.FindNode("title").NodeValue().AsString(), "&xxe;");
  EXPECT_EQ(children.FindNode("link").NodeValue().AsString(), "&remote;");
  EXPECT_EQ(external.ChildNodes().Count(), 3);  // declaration, comment, root: no DOCTYPE node

  TXMLDocument bomb;
  bomb.LoadFromString(Fixture("entity_expansion_bomb.xml"));
  EXPECT_EQ(bomb.DocumentElement().NodeValue().AsString(), "&lol9;");
  // Saved, the unexpanded reference is escaped text, not a reference.
  EXPECT_NE(bomb.SaveToString().find("<lolz>&amp;lol9;</lolz>"), std::string::npos);
}

// Loading, walking, reading, saving, replacing and freeing are done at 100000 levels, so any of
// them that called itself once per level would need as many stack frames. Keep the steps in this
// test and the code they reach iterative.
TEST(XmlHostile, HundredThousandLevelsLoadWalkSaveAndFree) {
  RunOnSmallStack([] {
    constexpr int kDepth = 100000;
    std::string text = "<?xml version=\"1.0\"?>";
    // Only the outermost element declares the namespace; the ones inside inherit it.
    for (int i = 0; i < kDepth; ++i) text += i == 0 ? "<a xmlns='urn:deep'>" : "<a>";
    text += "leaf";
    for (int i = 0; i < kDepth; ++i) text += "</a>";

    // Held by pointer so that the tree can be freed at a chosen point, before the next one is
    // loaded.
    auto document = std::make_unique<TXMLDocument>();
    document->LoadFromString(text);
    // Walked by index: a lookup by name resolves the namespace up to the root at every level.
    TXMLNode node = document->DocumentElement();
    int depth = 1;
    for (TXMLNodeList children = node.ChildNodes();
         children.Nodes(0).NodeType() == TNodeType::ntElement; children = node.ChildNodes()) {
      // The walk ends at the text "leaf". Without it the innermost element would have no child,
      // and Nodes(0) would throw.
      node = children.Nodes(0);
      ++depth;
    }
    EXPECT_EQ(depth, kDepth);
    EXPECT_EQ(node.NodeValue().AsString(), "leaf");
    // The innermost element finds its namespace on the outermost, so this lookup climbs the whole
    // depth.
    EXPECT_EQ(node.NamespaceURI(), "urn:deep");
    EXPECT_EQ(document->DocumentElement().Text(), "leaf");
    // The save writes attribute values in double quotes, so the start is spelled out again. The
    // declaration has 21 characters and the first tag 20; what follows the first 41 is compared as
    // it was loaded.
    EXPECT_EQ(document->SaveToString(),
              "<?xml version=\"1.0\"?><a xmlns=\"urn:deep\">" + text.substr(41));
    document.reset();  // frees the deep tree

    TXMLDocument replaced;
    replaced.LoadFromString(text);
    TXMLNode root = replaced.DocumentElement();
    root.SetNodeValue("flat");  // drops the deep subtree
    // Replacing the content leaves the root's attributes alone: the xmlns declaration is still
    // there.
    EXPECT_EQ(replaced.SaveToString(), "<?xml version=\"1.0\"?><a xmlns=\"urn:deep\">flat</a>");

    std::string unclosed;
    for (int i = 0; i < kDepth; ++i) unclosed += "<a>";
    TXMLDocument broken;
    // Nothing is closed, so the parser meets the end of the text with 100000 elements open and has
    // to report an error and drop what it had built.
    EXPECT_THROW(broken.LoadFromString(unclosed), EDOMParseError);
  });
}

}  // namespace
}  // namespace simplerss
