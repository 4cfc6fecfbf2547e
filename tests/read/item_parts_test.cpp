// The parts an item keeps beyond its single author, enclosure and body (content, people,
// enclosures, Media RSS, links, rdf:about), relative addresses, and what a feed states about
// itself (language, version): each case reads one fixture of tests/data/parts and compares
// what the model holds, written out as lines, with what the fixture says.
#include <gtest/gtest.h>

#include <sstream>

#include "feed/simple_rss.h"
#include "tests/read/fixture.h"

namespace simplerss {
namespace {

using testing::LoadFixture;

// Turns what the model holds for an item into lines of text, so that a part that is missing, extra
// or out of order shows up as a differing line. Describe goes through Parts() and serves the
// fixture table; Common uses only the item's own accessors and serves the comparison across
// formats. Both print optional lengths through Length, which keeps an absent length, shown as a
// dash, apart from a written 0. The other tests read single fields or build small documents in
// memory to check how addresses resolve against SetDocumentURL, which they call before loading.
std::string Length(std::optional<std::int64_t> length) {
  return length ? std::to_string(*length) : "-";
}

// The item parts of every item, one line each, in a fixed order; parts the item lacks are
// left out. "link" is followed by the written text when the link was resolved.
std::string Describe(const TSimpleRSS& rss) {
  std::ostringstream out;
  for (const TRSSItem* item : *rss.Items()) {
    // Index() counts from 0, so the first item prints as item 1.
    out << "item " << item->Index() + 1 << "\n";
    if (item->IncludeLink()) out << "link " << item->Link() << "\n";
    if (item->IncludeDescription()) out << "description " << item->Description() << "\n";
    // For an RSS author written as an address with a name in brackets, the single author holds the
    // whole text as its name and an empty address. The person line further down shows the same
    // author split into the two.
    if (!item->Author()->Name().empty() || !item->Author()->EMail().empty())
      out << "author " << item->Author()->Name() << " <" << item->Author()->EMail() << ">\n";
    // Prints the plain number, so an enclosure with no stated length shows 0 here and a dash in
    // its file line below; the rss_enclosures.xml row expects both for its first file.
    if (item->Enclosure()->Include())
      out << "enclosure " << item->Enclosure()->URL() << " " << item->Enclosure()->Length() << " "
          << item->Enclosure()->EnclosureType() << "\n";
    for (const TRSSItemCategory* category : *item->Categories())
      out << "category " << category->Title() << "\n";
    // Lines from here on come from the parts object, which plain items do not have. Testing
    // HasParts() first keeps Describe from asking for parts an item lacks.
    if (!item->HasParts()) continue;
    const TRSSItemParts& parts = *item->Parts();
    // Filled when resolving changed the link: /post/1 is printed here if a document address was
    // set. Without one this line is absent and the link itself stays /post/1.
    if (!parts.WrittenLink().empty()) out << "written link " << parts.WrittenLink() << "\n";
    // Binary content is printed as its byte count. Its bytes may include NUL, which would end the
    // expected C string early; Base64TitlesAndFeedDataAreDecoded compares them in full.
    if (parts.HasContent())
      out << "content " << parts.Content()->Type() << (parts.Content()->Binary() ? " bytes " : " ")
          << (parts.Content()->Binary() ? std::to_string(parts.Content()->Value().size())
                                        : parts.Content()->Value())
          << "\n";
    if (parts.HasSummary())
      out << "summary " << parts.Summary()->Type() << " " << parts.Summary()->Value() << "\n";
    // The angle brackets are printed even around an empty address, and the URI follows after a
    // space. Expected lines for a person without a URI therefore end in a blank, which is part of
    // the comparison.
    for (const TRSSPerson* p : *parts.Authors())
      out << "person " << p->Name() << " <" << p->EMail() << "> " << p->URI() << "\n";
    for (const TRSSPerson* p : *parts.Contributors()) out << "contributor " << p->Name() << "\n";
    // The written address is added only if it differs from the resolved one, so a fixture read
    // without a document address shows none.
    for (const TRSSFile* f : *parts.Enclosures())
      out << "file " << f->URL() << " " << Length(f->Length()) << " " << f->Type()
          << (f->WrittenURL() != f->URL() ? " written " + std::string(f->WrittenURL()) : "")
          << "\n";
    // Empty fields still print their labels, which is why the expected lines hold runs of blanks.
    // An Atom link with rel enclosure appears here as well as among the files, as the
    // atom_xml_base.xml row shows.
    for (const TRSSLink* l : *parts.Links())
      out << "href " << l->Href() << " rel " << l->Rel() << " type " << l->Type() << " lang "
          << l->HrefLang() << " title " << l->Title() << " length " << Length(l->Length()) << "\n";
    // A media file without a stated type leaves two blanks between its length and its medium.
    for (const TRSSFile* f : *parts.MediaContents())
      out << "media " << f->URL() << " " << Length(f->Length()) << " " << f->Type() << " "
          << f->Medium() << "\n";
    for (const TRSSFile* f : *parts.MediaThumbnails()) out << "thumbnail " << f->URL() << "\n";
    if (!parts.MediaDescription().empty())
      out << "media description " << parts.MediaDescription() << "\n";
    if (!parts.About().empty()) out << "about " << parts.About() << "\n";
  }
  return out.str();
}

// One row of the table: a fixture, the address it is said to come from and the full text Describe
// must return. An empty DocumentURL stands for no address. All three have to point to text, since
// they are joined, compared or indexed without a null check.
struct TPartsCase {
  const char* Fixture;
  const char* DocumentURL;
  const char* Expected;
};

class ItemParts : public ::testing::TestWithParam<TPartsCase> {};

TEST_P(ItemParts, ModelHoldsWhatTheFeedWrote) {
  TSimpleRSS rss;
  // Set before the load, so that the address is known while the fixture's links are read.
  rss.SetDocumentURL(GetParam().DocumentURL);
  LoadFixture(rss, std::string("parts/") + GetParam().Fixture);
  // The streamed message is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(rss.Warnings().empty()) << rss.Warnings().front();
  EXPECT_EQ(Describe(rss), GetParam().Expected);
}

// Adjacent literals join into one expected text, so each line must carry its own line break. Rows
// can be traced by hand: for a document at /feeds/main.xml the last segment is dropped to give
// /feeds/, and ../media/a.mp3 steps out of it to /media/a.mp3, with the written form kept at the
// end of the file line. The same fixture without an address keeps both links as written. In
// atom_base64.xml the description keeps the encoded text while the content holds the 4 decoded
// bytes.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, ItemParts,
    ::testing::Values(
        TPartsCase{"rss_content_encoded_beside_description.xml", "",
                   "item 1\ndescription excerpt\ncontent html <p>full text</p>\n"},
        TPartsCase{"rss_people.xml", "",
                   "item 1\nauthor ann@example.org (Ann Lee) <>\ncategory Birds\n"
                   "person Ann Lee <ann@example.org> \nperson Bob <> \nperson Cy <> \n"},
        TPartsCase{"rss_creator_only.xml", "", "item 1\nauthor Bob <>\nperson Bob <> \n"},
        TPartsCase{"rss_author_as_person_construct.xml", "",
                   "item 1\nauthor Ann Lee <>\nperson Ann Lee <ann@example.org> \n"
                   "person Bo <bo@example.org> \n"},
        TPartsCase{"rss_subjects_among_categories.xml", "",
                   "item 1\ncategory Birds\ncategory Owls\ncategory Night\n"},
        TPartsCase{"rss_media_content_description.xml", "",
                   "item 1\ndescription the post\nmedia http://x.org/p.png -  image\n"
                   "media http://x.org/v.mp4 -  video\nmedia description a barn owl\n"},
        TPartsCase{"rss_creators_by_namespace.xml", "",
                   "item 1\nauthor Ann <>\nperson Ann <> \nperson Bob <> \nperson Di <> \n"},
        TPartsCase{"rss_enclosure_of_another_namespace.xml", "",
                   "item 1\nenclosure http://x.org/1.mp3 5 audio/mpeg\n"
                   "file http://x.org/1.mp3 5 audio/mpeg\n"},
        TPartsCase{"rss_enclosures.xml", "",
                   "item 1\nenclosure http://x.org/1.mp3 0 \nfile http://x.org/1.mp3 - \n"
                   "file http://x.org/2.mp3 5 audio/mpeg\nfile http://x.org/3.ogg - audio/ogg\n"},
        TPartsCase{"rss_media_group.xml", "",
                   "item 1\ndescription a video\nmedia http://x.org/v.mp4 99 video/mp4 video\n"
                   "thumbnail http://x.org/v.jpg\nmedia description a video\n"},
        TPartsCase{"rss_relative_links.xml", "https://example.org/feeds/main.xml",
                   "item 1\nlink https://example.org/post/1\n"
                   "enclosure https://example.org/media/a.mp3 1 audio/mpeg\n"
                   "written link /post/1\n"
                   "file https://example.org/media/a.mp3 1 audio/mpeg written ../media/a.mp3\n"},
        // Without a document address, relative addresses stay as written.
        TPartsCase{"rss_relative_links.xml", "",
                   "item 1\nlink /post/1\nenclosure ../media/a.mp3 1 audio/mpeg\n"
                   "file ../media/a.mp3 1 audio/mpeg\n"},
        // xml:base wins over the document's address.
        TPartsCase{"atom_xml_base.xml", "https://elsewhere.example.net/feed",
                   "item 1\nlink http://example.org/blog/2024/post.html\n"
                   "enclosure http://example.org/a.mp3 0 \nwritten link post.html\n"
                   "file http://example.org/a.mp3 -  written /a.mp3\n"
                   "href http://example.org/blog/2024/post.html rel  type  lang  title  length -\n"
                   "href http://example.org/a.mp3 rel enclosure type  lang  title  length -\n"},
        TPartsCase{"atom_links_people_content.xml", "",
                   "item 1\nlink http://x.org/e\ndescription <p>long</p>\n"
                   "author A <a@x.org>\ncontent xhtml <p>long</p>\nsummary text short\n"
                   "person A <a@x.org> http://x.org/a\nperson B <> \ncontributor C\n"
                   "href http://x.org/e rel  type  lang  title  length -\n"
                   "href http://x.org/e.atom rel self type application/atom+xml lang  title  "
                   "length -\n"
                   "href http://x.org/r rel related type  lang de title R length 7\n"},
        TPartsCase{"atom_base64.xml", "",
                   "item 1\ndescription AAEC/w==\ncontent image/png bytes 4\n"},
        TPartsCase{"rdf_prefixed_rss.xml", "",
                   "item 1\nlink http://x.org/1\nabout http://x.org/1\n"},
        TPartsCase{"rss_body_aliases.xml", "",
                   "item 1\ndescription <p>plain body</p>\ncontent html <p>plain body</p>\n"
                   "item 2\ndescription the full item\ncontent html the full item\n"
                   "item 3\ndescription <p>an <b>XHTML</b> body</p>\n"
                   "content xhtml <p>an <b>XHTML</b> body</p>\n"
                   "item 4\ndescription short\ncontent xhtml "
                   "<xhtml:p xmlns:xhtml=\"http://www.w3.org/1999/xhtml\">long</xhtml:p>\n"
                   "item 5\ndescription only a summary\ncategory owls\ncategory night\n"
                   "category birds\nsummary html only a summary\n"},
        TPartsCase{"rss_relative_references_in_html.xml", "https://example.org/blog/feed.xml",
                   "item 1\ndescription <a href=\"https://example.org/about\">us</a> "
                   "<img src='https://example.org/blog/pics/a.png'> "
                   "<a href=\"https://abs.example.net/\">x</a>\n"
                   "content html <p><A HREF=https://example.org/up.html>up</A>"
                   "<!-- <a href=\"kept\"> --></p>\n"
                   "item 2\ndescription <img src=\"http://other.example.org/dir/b.png\" "
                   "alt=\"b\">\n"},
        TPartsCase{
            "rss_author_forms.xml", "",
            "item 1\nauthor ann@example.org (Ann Lee) <>\nperson Ann Lee <ann@example.org> \n"
            "item 2\nauthor Ann Lee (ann@example.org) <>\nperson Ann Lee <ann@example.org> \n"
            "item 3\nauthor Ann Lee <ann@example.org> <>\nperson Ann Lee <ann@example.org> \n"
            "item 4\nauthor  ann@example.org  <>\nperson  <ann@example.org> \n"
            "item 5\nauthor Ann Lee <>\nperson Ann Lee <> \n"
            "item 6\nauthor Ann (the editor) <>\nperson Ann (the editor) <> \n"},
        TPartsCase{"rss_media_category_and_title.xml", "",
                   "item 1\ndescription d\ncategory Birds\ncategory Owls\nitem 2\n"}),
    [](const ::testing::TestParamInfo<TPartsCase>& info) {
      std::string name = info.param.Fixture;
      // GoogleTest accepts only letters, digits and underscores in a generated name, so the
      // extension is cut off at the first dot.
      name = name.substr(0, name.find('.'));
      // rss_relative_links.xml is listed twice and names within a suite must be unique, so rows
      // with an address get a suffix. Index 0 of an empty literal is its terminating NUL, which
      // counts as false.
      return name + (info.param.DocumentURL[0] ? "_with_document_url" : "");
    });

TEST(ItemParts, Base64TitlesAndFeedDataAreDecoded) {
  TSimpleRSS rss;
  LoadFixture(rss, "parts/atom_base64.xml");
  EXPECT_EQ(rss.Channel()->Required()->Title(), "Title");
  // The UTF-8 bytes of été: each é takes the two bytes C3 A9, one on either side of the t.
  EXPECT_EQ(rss.Items()->Items(0)->Title(), "\xC3\xA9t\xC3\xA9");
  // The explicit length matters: the literal starts with a NUL, so without the 4 the expected
  // string would be empty.
  EXPECT_EQ(rss.Items()->Items(0)->Parts()->Content()->Value(), std::string("\x00\x01\x02\xFF", 4));
}

TEST(ItemParts, DublinCoreStandsInForMissingCoreElements) {
  TSimpleRSS rss;
  LoadFixture(rss, "parts/rss_dublin_core_in_place_of_core.xml");
  // The stand-ins count as the channel's title and description: no warning.
  EXPECT_THAT(rss.Warnings(), ::testing::IsEmpty());
  EXPECT_EQ(rss.Channel()->Required()->Title(), "Marsh notes");
  EXPECT_EQ(rss.Channel()->Required()->Desc(), "Notes from the marsh");
  EXPECT_EQ(rss.Channel()->Optional()->PubDate()->DateTime(), testing::Date(2024, 3, 1, 8, 0, 0));
  // Fatal on a mismatch, because the lines below index items 0 and 1.
  ASSERT_EQ(rss.Items()->Count(), 2);
  const TRSSItem* first = rss.Items()->Items(0);
  EXPECT_EQ(first->Title(), "Heron seen");
  EXPECT_EQ(first->Description(), "A grey heron at dawn");
  EXPECT_EQ(first->Author()->Name(), "Ann Lee");
  // Checking the count and then the second name pins that a later contributor is added to the list
  // rather than replacing the first.
  ASSERT_EQ(first->Parts()->Contributors()->Count(), 2);
  EXPECT_EQ(first->Parts()->Contributors()->Items(1)->Name(), "Cy");
  EXPECT_EQ(first->PubDate()->DateTime(), testing::Date(2024, 3, 2, 9, 30, 0));
  const TRSSItem* second = rss.Items()->Items(1);
  EXPECT_EQ(second->Title(), "Egret seen");
  EXPECT_EQ(second->Description(), "A little egret");
  // Checked in the list of authors, while the first item covers the single author.
  ASSERT_EQ(second->Parts()->Authors()->Count(), 1);
  EXPECT_EQ(second->Parts()->Authors()->Items(0)->Name(), "Di");
}

TEST(ItemParts, MediaTitleAndCategoriesAreRead) {
  TSimpleRSS rss;
  LoadFixture(rss, "parts/rss_media_category_and_title.xml");
  ASSERT_EQ(rss.Channel()->Optional()->Categories()->Count(), 1);
  EXPECT_EQ(rss.Channel()->Optional()->Categories()->Items(0)->Category(), "Arts/Design");
  EXPECT_EQ(rss.Channel()->Optional()->Categories()->Items(0)->Domain(), "http://www.itunes.com/");
  EXPECT_EQ(rss.Items()->Items(0)->Title(), "Clip one");
  // The first category has an empty domain and the second a filled one, so the domain belongs to
  // each category and not to the item's list.
  EXPECT_EQ(rss.Items()->Items(0)->Categories()->Items(0)->Domain(), "");
  EXPECT_EQ(rss.Items()->Items(0)->Categories()->Items(1)->Domain(), "urn:s");
  EXPECT_EQ(rss.Items()->Items(1)->Title(), "Own title");
}

TEST(ItemParts, FeedStatesItsLanguageOrNot) {
  TSimpleRSS rss;
  LoadFixture(rss, "parts/rss_no_language.xml");
  // The default below is a real language, so its value alone cannot tell an English feed from one
  // that states nothing; IncludeLanguage() carries that difference.
  EXPECT_FALSE(rss.Channel()->Optional()->IncludeLanguage());
  EXPECT_EQ(rss.Channel()->Optional()->Language(), langEN);  // the model's default
  // Loads into the same component again: what the first feed left, here the unset flag and langEN,
  // must be replaced.
  LoadFixture(rss, "parts/atom_xml_base.xml");
  EXPECT_TRUE(rss.Channel()->Optional()->IncludeLanguage());
  EXPECT_EQ(rss.Channel()->Optional()->Language(), langFR);
  EXPECT_EQ(rss.Version(), "1.0");
}

TEST(ItemParts, RSSOnePrefixedRDFReadsItsChannelAndItems) {
  TSimpleRSS rss;
  LoadFixture(rss, "parts/rdf_prefixed_rss.xml");
  // Prefixed element names must lead to the RDF type and then also be found by its reader, which
  // the title and item checks below show.
  EXPECT_EQ(rss.XMLType(), xtRDF);
  EXPECT_EQ(rss.Channel()->Required()->Title(), "t");
  ASSERT_EQ(rss.Items()->Count(), 1);
  EXPECT_EQ(rss.Items()->Items(0)->Title(), "one");
}

TEST(ItemParts, ItemsWithoutThemMakeNone) {
  TSimpleRSS rss;
  // With an address set, resolving is in play, so this also shows that it creates no parts for
  // items whose links it leaves unchanged.
  rss.SetDocumentURL("http://x.org/feed");
  LoadFixture(rss, "parts/rss_plain_items.xml");
  ASSERT_EQ(rss.Items()->Count(), 2);
  for (const TRSSItem* item : *rss.Items()) EXPECT_FALSE(item->HasParts()) << item->Title();
  // The item without a date holds none, rather than the moment it was read.
  EXPECT_FALSE(rss.Items()->Items(1)->PubDate()->IncludeDate());
  // The number 0.0 is still a date-time to a caller that does not look at IncludeDate() first.
  EXPECT_EQ(rss.Items()->Items(1)->PubDate()->DateTime(), 0.0);
}

TEST(ItemParts, RelativeCommentsAndDocsAddressesResolve) {
  TSimpleRSS rss;
  rss.SetDocumentURL("https://example.org/blog/feed.xml");
  LoadFixture(rss, "parts/rss_relative_references_in_html.xml");
  // Docs and Comments are plain fields outside the parts, yet both are resolved. Docs lands at the
  // site root and Comments under /blog/, the document's own directory.
  EXPECT_EQ(rss.Channel()->Optional()->Docs(), "https://example.org/rss-help");
  EXPECT_EQ(rss.Items()->Items(0)->Comments(), "https://example.org/blog/comments/1");
}

// Each description, read from a document at http://a/b/c, against what the item holds.
TEST(ItemParts, AddressesInsideHTMLResolveInEveryTagForm) {
  // The base path is /b/c, so x replaces the last segment and gives /b/x, /y starts at the root,
  // an empty reference names the document itself and #top is appended to it. Quotes, letter case
  // and spacing around the equals sign stay as written, while blanks inside the quotes are
  // dropped. Text that only looks like an attribute is left alone: in another attribute's value,
  // in a comment, or after a less-than sign that opens no tag. A tag that never closes is also
  // left as it is, though a complete tag before it is still resolved.
  const std::pair<const char*, const char*> cases[] = {
      {"<a href=\"x\">", "<a href=\"http://a/b/x\">"},
      {"<a href='x'>", "<a href='http://a/b/x'>"},
      {"<a href=x>", "<a href=http://a/b/x>"},
      {"<a\nHref = \" x \" >", "<a\nHref = \"http://a/b/x\" >"},
      {"<img alt=\"href=x\" SRC=/y />", "<img alt=\"href=x\" SRC=http://a/y />"},
      {"<a href=\"\">", "<a href=\"http://a/b/c\">"},
      {"<a href=\"#top\">", "<a href=\"http://a/b/c#top\">"},
      {"<a title=\"x\" name=y>", "<a title=\"x\" name=y>"},
      {"<a href=\"mailto:m@x.org\">", "<a href=\"mailto:m@x.org\">"},
      {"<q cite=x><video poster=p src=v>",
       "<q cite=http://a/b/x><video poster=http://a/b/p src=http://a/b/v>"},
      {"a < b href=x", "a < b href=x"},
      {"<!-- <a href=x> --><a href=y>", "<!-- <a href=x> --><a href=http://a/b/y>"},
      {"<a href=\"x", "<a href=\"x"},
      {"<a href=x><a href=\"y", "<a href=http://a/b/x><a href=\"y"},
  };
  for (const auto& [markup, expected] : cases) {
    // A fresh component for each row, so nothing from an earlier document can satisfy the check.
    TSimpleRSS rss;
    rss.SetDocumentURL("http://a/b/c");
    // The markup travels as element text, so it has to be escaped for XML. Unescaped, its tags
    // would be parsed as elements of the feed, and a row such as the unclosed tag would make the
    // document ill-formed. Quotes and greater-than signs can stand as they are. No present row
    // holds an ampersand, but one that did would need its branch.
    std::string escaped;
    for (const char c : std::string(markup)) {
      if (c == '<')
        escaped += "&lt;";
      else if (c == '&')
        escaped += "&amp;";
      else
        escaped += c;
    }
    // The channel has its own title, link and description, which leaves the item's description as
    // the only thing that varies between rows.
    const std::string document =
        "<rss version='2.0'><channel><title>t</title><link>l</link><description>d</description>"
        "<item><title>i</title><description>" +
        escaped + "</description></item></channel></rss>";
    rss.LoadFromMemory(std::string_view(document));
    EXPECT_EQ(rss.Items()->Items(0)->Description(), expected) << markup;
  }
}

// The examples of RFC 3986, 5.4, as item links of a document fetched from the base address.
TEST(ItemParts, RelativeLinksResolveAsRFC3986Says) {
  // The base path /b/c/d;p lies in the directory /b/c/, and q is its query. A lone ?y replaces the
  // query but keeps d;p, while #s keeps both. In ../../../g two steps use up c and b and the third
  // has nothing left to remove, so the result is /g. In g;x=1/../y the segment g;x=1 is removed
  // whole, parameter included, leaving /b/c/y.
  const char* base = "http://a/b/c/d;p?q";
  // Two rows go beyond the relative forms: blanks around g are dropped, and an absolute address
  // comes back unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"g", "http://a/b/c/g"},      {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"},    {"/g", "http://a/g"},
      {"//g", "http://g"},          {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},  {"#s", "http://a/b/c/d;p?q#s"},
      {"..", "http://a/b/"},        {"../g", "http://a/b/g"},
      {"../../../g", "http://a/g"}, {"g;x=1/../y", "http://a/b/c/y"},
      {" g ", "http://a/b/c/g"},    {"https://x.org/y", "https://x.org/y"},
  };
  for (const auto& [reference, expected] : cases) {
    TSimpleRSS rss;
    rss.SetDocumentURL(base);
    // The references go in unescaped, which works because none of them holds an ampersand or a
    // less-than sign.
    const std::string document = std::string("<rss version='2.0'><channel><title>t</title>") +
                                 "<link>l</link><description>d</description><item><title>i" +
                                 "</title><link>" + reference + "</link></item></channel></rss>";
    rss.LoadFromMemory(std::string_view(document));
    EXPECT_EQ(rss.Items()->Items(0)->Link(), expected) << reference;
  }
}

// The item's own accessors give content, summary, every author, enclosure, category and link
// the same way whatever the format; each case is one item, described as lines.
std::string Common(const TRSSItem& item) {
  std::ostringstream out;
  const TItemText content = item.Content();
  const TItemText summary = item.Summary();
  // Include separates an absent text from an empty one, which would still print its line with
  // nothing after the type.
  if (content.Include) out << "content " << content.Type << " " << content.Value << "\n";
  if (summary.Include) out << "summary " << summary.Type << " " << summary.Value << "\n";
  // Nothing here asks HasParts(): the item's own accessors have to give a list to walk even for an
  // item that has none of these things. Such a list prints no line, as the RSS rows expect for
  // links.
  for (const TRSSPerson* person : *item.Authors())
    out << "author " << person->Name() << " <" << person->EMail() << ">\n";
  for (const TRSSFile* file : *item.Enclosures())
    out << "enclosure " << file->URL() << " " << Length(file->Length()) << " "
        << (file->Type().empty() ? "-" : file->Type()) << "\n";
  for (const TRSSItemCategory* category : *item.Categories())
    out << "category " << category->Title() << "\n";
  for (const TRSSLink* link : *item.Links())
    out << "link " << link->Rel() << " " << link->Href() << "\n";
  return out.str();
}

TEST(ItemParts, TheCommonThingsReadTheSameWayInEveryFormat) {
  // The text stops inside the open channel; each RSS row adds its item and closes the channel and
  // rss elements. The Atom text below works the same way with its feed element.
  const std::string rss =
      "<rss xmlns:content=\"http://purl.org/rss/1.0/modules/content/\" "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><channel><title>T</title><link>L</link>"
      "<description>D</description>";
  const std::string atom = "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>T</title>";
  // Document is a std::string because it is joined at run time from the shared opening and the
  // row's own item or entry.
  struct TCase {
    const char* Name;
    std::string Document;
    const char* Expected;
  };
  // An RSS description is reported as the summary, with or without content beside it, so an item
  // with a description alone has no content line. The RSS author is split into name and address
  // here, and dc:creator follows as a second author. An Atom enclosure is printed twice, once as
  // an enclosure and once among the links under its rel, while RSS enclosures give no link line. A
  // length or type that is not stated prints as a dash, and a link without a rel leaves two blanks
  // after its label.
  const TCase cases[] = {
      {"RSS with content and summary",
       rss + "<item><description>short</description><content:encoded>&lt;p&gt;long&lt;/p&gt;"
             "</content:encoded><author>ann@example.org (Ann)</author><dc:creator>Bob</dc:creator>"
             "<enclosure url=\"http://example.org/a.mp3\" length=\"12\" type=\"audio/mpeg\"/>"
             "<enclosure url=\"http://example.org/b.ogg\"/><category>one</category>"
             "<category>two</category></item></channel></rss>",
       "content html <p>long</p>\nsummary text short\nauthor Ann <ann@example.org>\n"
       "author Bob <>\nenclosure http://example.org/a.mp3 12 audio/mpeg\n"
       "enclosure http://example.org/b.ogg - -\ncategory one\ncategory two\n"},
      {"RSS with its description alone",
       rss + "<item><description>body</description></item></channel></rss>", "summary text body\n"},
      {"RSS with content alone",
       rss + "<item><content:encoded>full</content:encoded></item></channel></rss>",
       "content html full\n"},
      {"Atom with content and summary",
       atom + "<entry><title>e</title><content type=\"html\">&lt;b&gt;all&lt;/b&gt;</content>"
              "<summary>some</summary><author><name>Ann</name><email>a@example.org</email>"
              "</author><author><name>Cy</name></author><category term=\"t\"/>"
              "<link href=\"http://example.org/e\"/><link rel=\"enclosure\" "
              "href=\"http://example.org/e.mp3\" length=\"7\"/></entry></feed>",
       "content html <b>all</b>\nsummary text some\nauthor Ann <a@example.org>\nauthor Cy <>\n"
       "enclosure http://example.org/e.mp3 7 -\ncategory t\nlink  http://example.org/e\n"
       "link enclosure http://example.org/e.mp3\n"},
      {"Atom with content alone",
       atom + "<entry><title>e</title><content>only</content></entry></feed>",
       "content text only\n"},
      {"Atom with summary alone",
       atom + "<entry><title>e</title><summary>gist</summary></entry></feed>",
       "summary text gist\n"},
  };
  for (const TCase& c : cases) {
    TSimpleRSS feed;
    feed.LoadFromMemory(c.Document);
    ASSERT_EQ(feed.Items()->size(), 1u) << c.Name;
    // A const reference picks the const accessors, which have to be enough to read a finished
    // feed.
    const TSimpleRSS& read = feed;
    EXPECT_EQ(Common(*read.Items()->Items(0)), c.Expected) << c.Name;
  }
}

}  // namespace
}  // namespace simplerss
