// The element interface the readers read through: names by namespace, the names readers give
// children, repeated elements by namespace, attributes by namespace, texts, and the base and
// language in force.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "feed/xml/element_p.h"
#include "feed/xml/xml_document.h"
#include "tests/support/exception_message.h"

namespace simplerss {
namespace {

using xml::TAttribute;
using xml::TChildElements;
using xml::TElement;
using xml::TElementTree;

// A loaded document and the tree one read sees of it.
class TLoaded {
 public:
  // The text is loaded before the tree is made, because the tree starts at the document element,
  // which exists only after loading. With no url given, DocumentURL() reads as an empty text.
  explicit TLoaded(const std::string& text, std::string url = {}) {
    FDocument.LoadFromString(text);
    FTree = std::make_unique<TElementTree>(FDocument.DocumentElement(), std::move(url));
  }
  TElement Root() const { return FTree->Root(); }

 private:
  // The order of these two members matters: members are destroyed in reverse, so the tree goes
  // before the document whose element it was built from.
  TXMLDocument FDocument;
  std::unique_ptr<TElementTree> FTree;
};

// "name=readerprefix" for each child, as readers name it.
std::string ReaderNames(TElement parent, bool remember = false) {
  std::string names;
  // A fresh iterator stands before the first child, so Next() has to be called once before
  // Current() or ReaderPrefix() is read; its false result ends the loop.
  TChildElements children(parent, remember);
  while (children.Next()) {
    if (!names.empty()) names += ' ';
    names += std::string(children.Current().Name()) + "=" + std::string(children.ReaderPrefix());
  }
  return names;
}

// The URI decides, not the prefix: d:date is bound to Dublin Core and reads as dc, while dc:date
// is bound to urn:x and reads as #foreign. An undeclared prefix such as un stays as written, and
// title, in no namespace, gets an empty one.
TEST(Element, NamesChildrenByVocabularyWhateverThePrefix) {
  const TLoaded document(
      "<rss xmlns:d='http://purl.org/dc/elements/1.1/' xmlns:dc='urn:x'><channel>"
      "<title/><d:date/><dc:date/><it:author "
      "xmlns:it='http://www.itunes.com/dtds/podcast-1.0.dtd'/>"
      "<transcript xmlns='https://podcastindex.org/namespace/1.0'/><other xmlns='urn:y'/>"
      "<un:bound/><r:item xmlns:r='http://purl.org/rss/1.0/'/>"
      "<media:group xmlns:media='http://search.yahoo.com/mrss/'/></channel></rss>");
  const TElement channel = document.Root().FirstChild();
  const std::string expected =
      "title= d:date=dc dc:date=#foreign it:author=itunes transcript=podcast other=#foreign "
      "un:bound=un r:item= media:group=media";
  EXPECT_EQ(ReaderNames(channel), expected);
  // Remembering the lookups above the channel names alike.
  EXPECT_EQ(ReaderNames(channel, true), expected);
  // Asked again of the same tree, so that names found after an earlier remembering pass are
  // compared too.
  EXPECT_EQ(ReaderNames(channel, true), expected);
}

// The unprefixed content inside m:group has no default namespace to take, so it gets an empty
// prefix and stays distinct from m:content, which reads as media.
TEST(Element, AModuleElementNamesItsOwnChildrenByTheModulesPrefix) {
  const TLoaded document(
      "<rss xmlns:m='http://search.yahoo.com/mrss/' xmlns:a='http://www.w3.org/2005/Atom'>"
      "<m:group><m:content/><content/></m:group><a:feed><a:title/><title/></a:feed></rss>");
  const TElement group = document.Root().FirstChild();
  EXPECT_EQ(ReaderNames(group), "m:content=media content=");
  // Atom names its own elements plainly.
  EXPECT_EQ(ReaderNames(group.NextSibling()), "a:title= title=");
}

// The Dublin Core URI is declared here without its final slash. NamespaceURI() hands it back as
// declared, while Is() and VocabularyName() still recognize the vocabulary.
TEST(Element, NamespaceAndVocabularyName) {
  const TLoaded document(
      "<feed xmlns='http://www.w3.org/2005/Atom' xmlns:d='http://purl.org/dc/elements/1.1'>"
      "<d:creator/><title/></feed>");
  const TElement creator = document.Root().FirstChild();
  EXPECT_EQ(creator.Name(), "d:creator");
  EXPECT_EQ(creator.Prefix(), "d");
  EXPECT_EQ(creator.LocalName(), "creator");
  EXPECT_EQ(creator.NamespaceURI(), "http://purl.org/dc/elements/1.1");
  EXPECT_TRUE(creator.Is(DublinCoreNamespace, "creator"));
  EXPECT_FALSE(creator.Is(DublinCoreNamespace, "title"));
  EXPECT_EQ(creator.VocabularyName(), (TVocabularyName{TVocabulary::vcDublinCore, "creator"}));
  EXPECT_TRUE(creator.NextSibling().Is(AtomNamespace, "title"));
  // Stepping past the last sibling gives an empty handle that tests false, which is what ends the
  // sibling loops in these tests.
  EXPECT_FALSE(creator.NextSibling().NextSibling());
  // The xml prefix is bound without any declaration in the document; an undeclared prefix gives an
  // empty text instead of an error.
  EXPECT_EQ(creator.LookupNamespace("xml"), XMLNamespace);
  EXPECT_EQ(creator.LookupNamespace("nothing"), "");
}

// Prefixes a and b share one URI, and the third creator takes it as its default namespace, so 1,
// 2, 3 and 4 are namesakes. The three marked "no" have no namespace, another one, or an unbound
// prefix.
TEST(Element, NamesakesAreSiblingsOfTheSameNamespaceAndLocalName) {
  const TLoaded document(
      "<item xmlns:a='http://purl.org/dc/elements/1.1/' xmlns:b='http://purl.org/dc/elements/1.1/'>"
      "<a:creator>1</a:creator><title/><b:creator>2</b:creator>"
      "<creator xmlns='http://purl.org/dc/elements/1.1/'>3</creator><creator>no</creator>"
      "<c:creator xmlns:c='urn:x'>no</c:creator><u:creator>no</u:creator>"
      "<a:creator>4</a:creator></item>");
  std::string texts;
  for (TElement e = document.Root().FirstChild(); e; e = e.NextNamesake()) texts += e.Text();
  EXPECT_EQ(texts, "1234");
  // Unbound prefixes are names as written: only the same prefix is the same name.
  const TLoaded unbound("<item><u:x>1</u:x><v:x>no</v:x><u:x>2</u:x><x>no</x></item>");
  texts.clear();
  for (TElement e = unbound.Root().FirstChild(); e; e = e.NextNamesake()) texts += e.Text();
  EXPECT_EQ(texts, "12");
}

TEST(Element, AttributesByNameOrByNamespace) {
  const TLoaded document(
      "<r:RDF xmlns:r='http://www.w3.org/1999/02/22-rdf-syntax-ns#' xmlns:o='urn:o'>"
      "<item r:about='A' o:about='O' about='plain' xml:lang='de'/></r:RDF>");
  const TElement item = document.Root().FirstChild();
  EXPECT_EQ(item.Attribute(RDFNamespace, "about").Value(), "A");
  EXPECT_EQ(item.Attribute("urn:o", "about").Value(), "O");
  // An empty namespace asks for the attribute without a prefix, so the two prefixed ones before it
  // are passed over.
  EXPECT_EQ(item.Attribute("", "about").Value(), "plain");
  EXPECT_EQ(item.Attribute(XMLNamespace, "lang").Value(), "de");
  EXPECT_FALSE(item.Attribute("urn:none", "about"));
  // By name: as written, else the first whose local name it is.
  EXPECT_EQ(item.Attribute("o:about").Value(), "O");
  EXPECT_EQ(item.Attribute("about").Value(), "A");
  EXPECT_FALSE(item.Attribute(""));
  EXPECT_EQ(item.Attribute("about").Element(), item);
  std::string names;
  for (TAttribute a = item.FirstAttribute(); a; a = a.Next()) names += std::string(a.Name()) + " ";
  EXPECT_EQ(names, "r:about o:about about xml:lang ");
  const std::string_view wanted[] = {"about", "xml:lang", "missing"};
  TAttribute found[3];
  // Each result lands at the index of its wanted name, not in document order, and a name that
  // isn't found leaves an empty handle: xml:lang fills found[1], missing leaves found[2] empty.
  item.FindAttributes(wanted, found);
  EXPECT_EQ(found[0].Value(), "A");
  EXPECT_EQ(found[1].Value(), "de");
  EXPECT_FALSE(found[2]);
  // Three names with room for two handles must throw.
  EXPECT_THROW_MSG(item.FindAttributes(wanted, std::span<TAttribute>(found, 2)),
                   std::invalid_argument, "FindAttributes: too few handles");
}

TEST(Element, TextsMarkupAndTheSingleText) {
  const TLoaded document(
      "<r><a>one</a><b>x<i>y</i>z</b><c/><d><!--n-->t</d><e><![CDATA[<p>]]></e></r>");
  const TElement a = document.Root().FirstChild();
  const TElement b = a.NextSibling();
  const TElement c = b.NextSibling();
  const TElement d = c.NextSibling();
  const TElement e = d.NextSibling();
  EXPECT_EQ(a.SingleText(), "one");
  // An element with no children gives nullopt rather than an empty text or an exception, so
  // callers can tell it from the mixed content below.
  EXPECT_EQ(c.SingleText(), std::nullopt);
  EXPECT_EQ(e.SingleText(), "<p>");
  EXPECT_EQ(b.Text(), "xyz");
  EXPECT_EQ(b.InnerMarkup(), "x<i>y</i>z");
  // The CDATA content comes back as its bare characters, without the CDATA wrapper and without
  // escaping the angle brackets.
  EXPECT_EQ(e.InnerMarkup(), "<p>");
  EXPECT_TRUE(b.HasChildElement());
  // The comment in d counts as a child node but not as a child element.
  EXPECT_FALSE(d.HasChildElement());
  EXPECT_TRUE(d.HasChildNodes());
  EXPECT_FALSE(c.HasChildNodes());
  EXPECT_EQ(b.FirstChild().Name(), "i");
  EXPECT_FALSE(a.FirstChild());
  // In b an element sits between two texts, and in d a comment precedes the text; either way there
  // is more than one child node, so SingleText() throws.
  for (const TElement& mixed : {b, d})
    EXPECT_THROW_MSG(mixed.SingleText(), EXMLDocError,
                     "Element does not contain a single text node");
}

TEST(Element, BaseAndLanguageInForce) {
  const TLoaded document(
      "<feed xml:base='http://x.org/a/' xml:lang='en'><entry xml:base='b/'>"
      "<link xml:lang='de'/><id/></entry><other/></feed>",
      "https://doc.example/feed");
  const TElement entry = document.Root().FirstChild();
  const TElement link = entry.FirstChild();
  EXPECT_EQ(link.BasesInForce(), (std::vector<std::string_view>{"http://x.org/a/", "b/"}));
  EXPECT_EQ(link.Language(), "de");
  // Neither id nor entry sets a language, so the one on feed applies; the de on link does not
  // reach its sibling.
  EXPECT_EQ(link.NextSibling().Language(), "en");
  // The base set on entry ends with entry, leaving its sibling only the one from feed.
  EXPECT_EQ(entry.NextSibling().BasesInForce(), std::vector<std::string_view>{"http://x.org/a/"});
  EXPECT_EQ(link.DocumentURL(), "https://doc.example/feed");
  const TLoaded plain("<rss><channel/></rss>");
  EXPECT_TRUE(plain.Root().FirstChild().BasesInForce().empty());
  EXPECT_EQ(plain.Root().FirstChild().Language(), "");
  EXPECT_EQ(plain.Root().DocumentURL(), "");
}

}  // namespace
}  // namespace simplerss
