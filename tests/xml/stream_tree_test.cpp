// The streaming parse under the element interface: every element answers as it does over the
// document layer's tree, whatever piece of the text the parse has reached; what only the tree
// load reads as meant is handed back to it; a released element's memory is reused.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "feed/xml/element_p.h"
#include "feed/xml/stream_tree_p.h"
#include "feed/xml/xml_document.h"
#include "tests/support/exception_message.h"

namespace simplerss {
namespace {

using xml::TChildElements;
using xml::TElement;
using xml::TElementTree;

// Everything the element interface tells of element, one line.
std::string Describe(TElement element) {
  std::string line = std::string(element.Name()) + " ns=" + std::string(element.NamespaceURI());
  line += element.DeclaresNamespaces() ? " declares" : "";
  line += " text=[" + element.Text() + "]";
  line += " markup=[" + element.InnerMarkup() + "]";
  line += " declared=[" + element.InnerMarkupDeclared() + "]";
  try {
    const std::optional<std::string> single = element.SingleText();
    line += single ? " single=[" + *single + "]" : " single=none";
  } catch (const EXMLDocError& error) {
    line += std::string(" single!") + error.what();
  }
  line += element.HasChildNodes() ? " nodes" : "";
  line += element.HasChildElement() ? " elements" : "";
  line += element.Complete() ? " complete" : "";
  for (xml::TAttribute a = element.FirstAttribute(); a; a = a.Next())
    line += " @" + std::string(a.Name()) + "=" + std::string(a.Value());
  if (const xml::TAttribute href = element.Attribute("href")) line += " href=" + href.Text();
  if (const xml::TAttribute about =
          element.Attribute("http://www.w3.org/1999/02/22-rdf-syntax-ns#", "about"))
    line += " about=" + about.Text();
  line += " lang=" + std::string(element.Language());
  for (const std::string_view base : element.BasesInForce()) line += " base=" + std::string(base);
  if (const TElement namesake = element.NextNamesake()) line += " namesake=" + namesake.Text();
  TChildElements children(element, true);
  while (children.Next())
    line +=
        " child=" + std::string(children.LocalName()) + "/" + std::string(children.ReaderPrefix());
  return line;
}

// Describe of every element under root, in document order, without recursion.
std::vector<std::string> DescribeAll(TElement root) {
  std::vector<std::string> lines;
  std::vector<TElement> next{root};
  while (!next.empty()) {
    const TElement element = next.back();
    next.pop_back();
    lines.push_back(Describe(element));
    std::vector<TElement> children;
    for (TElement child = element.FirstChild(); child; child = child.NextSibling())
      children.push_back(child);
    next.insert(next.end(), children.rbegin(), children.rend());
  }
  return lines;
}

std::vector<std::string> ThroughTree(const std::string& text) {
  TXMLDocument document;
  document.LoadFromString(text);
  const TElementTree tree(document.DocumentElement(), "http://example.org/feed");
  return DescribeAll(tree.Root());
}

std::vector<std::string> ThroughStream(const std::string& text) {
  TXMLDocument document;
  document.SetDeferTree(true);
  document.LoadFromString(text);
  xml::TStreamTree stream(document.DeferredText());
  const TElementTree tree(stream, "http://example.org/feed");
  return DescribeAll(tree.Root());
}

TEST(StreamTree, AnswersAsTheTreeDoes) {
  const std::string documents[] = {
      // Texts, CDATA sections, comments and instructions, the blanks the tree drops.
      "<?xml version='1.0' encoding='ISO-8859-1'?><!-- top --><rss version='2.0'>\n  <channel>\n"
      "<title>A &amp; B &lt;c&gt; &#233;</title><description><![CDATA[<p>x</p>]]></description>"
      "<item><title>one</title><!-- c --><description>a<![CDATA[b]]>c<?pi d?></description>"
      "</item><item><title> </title><empty/><e></e></item></channel></rss>",
      // Markup inside, with prefixes bound above, and escapes written back.
      "<feed xmlns='http://www.w3.org/2005/Atom' xmlns:x='http://www.w3.org/1999/xhtml' "
      "xml:lang='en' xml:base='http://a/'><entry xml:base='b/'><content type='xhtml'>"
      "<x:div>t &amp; &quot;q&quot; <x:b class='&lt;&amp;&quot;'>bold</x:b>\t</x:div></content>"
      "<link href='1'/><link href='2'/><link rel='x' href='3'/></entry>"
      "<entry xml:lang=''><title type='html'>&lt;b&gt;</title></entry></feed>",
      // Namespaces by any prefix, redeclared, unbound; attributes in namespaces.
      "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' "
      "xmlns='http://purl.org/rss/1.0/' xmlns:d='http://purl.org/dc/elements/1.1/'>"
      "<channel rdf:about='c'><title>t</title></channel><item rdf:about='i'><d:date>x</d:date>"
      "<un:bound>u</un:bound><d:date xmlns:d='urn:other'>y</d:date><d:date>z</d:date></item>"
      "</rdf:RDF>",
      // Line ends in CDATA sections, blanks written as a reference, declarations among the
      // attributes.
      "<rss><channel><description><![CDATA[a\r\nb\rc]]></description><item><description>"
      "<b>a</b>&#32;<i>b</i> <u>c</u>\r\n<s/></description><content><svg style='s' "
      "xmlns='http://www.w3.org/2000/svg' width='1' xmlns:x='urn:x' x:y='2'/></content></item>"
      "</channel></rss>",
      // Attribute values normalised alike; a reference from the internal subset resolved.
      "<!DOCTYPE rss [<!ENTITY who 'W &amp; X'>]><rss><channel a='1\t2\n3' b=\"'&#10;\">"
      "<title>&who;</title></channel></rss>",
  };
  for (const std::string& text : documents) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ThroughStream(text), ThroughTree(text));
  }
}

// A document of count items, each with a CDATA section and a text of size bytes.
std::string LargeFeed(int count, std::size_t size) {
  std::string text = "<rss><channel><title>t</title>";
  for (int i = 0; i < count; ++i) {
    text += "<item><title>item " + std::to_string(i) + "</title><description><![CDATA[";
    text += std::string(size, 'c') + "]]>" + std::string(size, 't') + "</description></item>";
  }
  return text + "</channel></rss>";
}

TEST(StreamTree, ReadsTextsWholeAcrossPieces) {
  // Texts and CDATA sections far larger than a piece, and many small items over many pieces.
  for (const auto& [count, size] :
       {std::pair{3, std::size_t{300000}}, std::pair{4000, std::size_t{40}}}) {
    const std::string text = LargeFeed(count, size);
    EXPECT_EQ(ThroughStream(text), ThroughTree(text));
  }
}

TEST(StreamTree, ReleasedItemsGiveTheirMemoryToTheNext) {
  const std::string text = LargeFeed(2000, 100);
  TXMLDocument document;
  document.SetDeferTree(true);
  document.LoadFromString(text);
  xml::TStreamTree stream(document.DeferredText());
  const TElementTree tree(stream, {});
  const TElement channel = tree.Root().FirstChild();
  std::vector<TElement> titles;
  int items = 0;
  for (TElement item = channel.FirstChild().NextSibling(); item; item = item.NextSibling()) {
    const TElement title = item.FirstChild();
    ASSERT_EQ(title.Text(), "item " + std::to_string(items));
    if (std::find(titles.begin(), titles.end(), title) == titles.end()) titles.push_back(title);
    tree.Release(item);
    EXPECT_FALSE(item.HasChildNodes());
    ++items;
  }
  EXPECT_EQ(items, 2000);
  // The titles of later items stand where those of released ones stood: the parse runs a
  // piece ahead of the walk, so only the items of about one piece are held at once.
  EXPECT_LT(titles.size(), 1000u);
}

TEST(StreamTree, HandsBackWhatOnlyTheTreeLoadReadsAsMeant) {
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "<a>";
  for (int i = 0; i < 300; ++i) deep += "</a>";
  const std::string documents[] = {
      "<rss><channel><title>a & b</title></channel></rss>",          // a bare ampersand
      "<rss><channel><title>&nope;</title></channel></rss>",         // an undefined entity
      "<rss><channel><title>t</title></channel></rss><rss/>",        // a second root
      "<rss><channel><item><title>t</title></item>",                 // cut short
      "<rss><channel><title a='1' a='2'>t</title></channel></rss>",  // an attribute twice
      "<rss><channel><title>t</title></channel></rss> trailing",     // text after the root
      deep,  // deeper than the parser's bound
  };
  for (const std::string& text : documents) {
    SCOPED_TRACE(text);
    TXMLDocument document;
    document.SetDeferTree(true);
    document.SetRecover(true);
    try {
      document.LoadFromString(text);
    } catch (const EDOMParseError&) {
      continue;  // refused before any parse: nothing to stream
    }
    xml::TStreamTree stream(document.DeferredText());
    const auto read = [&] {
      const TElementTree tree(stream, {});
      DescribeAll(tree.Root());
      stream.Finish();
    };
    EXPECT_THROW_MSG(read(), xml::EStreamFallback, "The document is read as a tree");
  }
}

}  // namespace
}  // namespace simplerss
