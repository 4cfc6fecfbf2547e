// Tests of the feed component: construction, format detection, loading from streams and over
// HTTP from a real loopback server, and its events.
#include "feed/feed_component.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <span>
#include <sstream>
#include <typeinfo>
#include <vector>

#include "feed/http/curl_http_client.h"
#include "feed/simple_rss.h"
#include "tests/support/exception_message.h"
#include "tests/support/loopback_server.h"
#include "tests/support/test_data.h"

namespace simplerss {
namespace {

using kestrel::testing::MessageOf;

// The fragment has no root element and declares no namespace, so the root each test wraps around
// it decides format and version. Its title "T" and its single item "one" are the values the tests
// look for after a load.
const std::string kChannel =
    "<channel><title>T</title><link>L</link><description>D</description>"
    "<item><title>one</title></item></channel>";

// A failure of the load passes straight through to the caller, which is why the tests can wrap
// this call in EXPECT_THROW_MSG. The stream is gone on return, so whatever a test reads afterwards
// has to come from the component itself.
void Load(TSimpleRSS& rss, const std::string& text) {
  std::istringstream stream(text);
  rss.LoadFromStream(stream);
}

TEST(SimpleRSS, ConstructionGivesDefaultsAndFiresOnCreateLast) {
  TSimpleRSS* seen = nullptr;
  std::string versionSeen;
  // The callback runs while the constructor is still at work, so it reaches the component through
  // its argument. The two variables it writes are captured by reference and therefore have to be
  // declared before the component.
  TSimpleRSS rss(nullptr, [&](TSimpleRSS* sender) {
    seen = sender;
    // Reading the version inside the event shows that the defaults are already in place when it
    // fires; a check after construction could not tell the order.
    versionSeen = sender->Version();
  });
  EXPECT_EQ(seen, &rss);
  EXPECT_EQ(versionSeen, "2.0");
  EXPECT_EQ(rss.XMLType(), xtRSS);
  EXPECT_EQ(rss.SimpleRSSVersion(), SIMPLERSS_VERSION);
  // Keeps the version string and its three numeric parts in step: changing one without the other
  // fails here.
  EXPECT_EQ(std::to_string(SIMPLERSS_VERSION_MAJOR) + "." +
                std::to_string(SIMPLERSS_VERSION_MINOR) + "." +
                std::to_string(SIMPLERSS_VERSION_PATCH),
            SIMPLERSS_VERSION);
  EXPECT_TRUE(rss.XMLFile()->Active());
  // A constructed document indents and does not declare namespaces; after ClearXML it is the other
  // way round, as the next test pins down.
  EXPECT_EQ(rss.XMLFile()->Options(),
            doNodeAutoCreate | doNodeAutoIndent | doAttrNull | doAutoPrefix);
  EXPECT_EQ(rss.Items()->Count(), 0);
  EXPECT_EQ(rss.Items()->Owner(), &rss);
}

TEST(SimpleRSS, ClearXMLGivesAnEmptyDocumentWithTheDefaultOptions) {
  TSimpleRSS rss;
  // The load gives the document a root element first, so that its absence below is the effect of
  // ClearXML and not the state after construction.
  Load(rss, "<rss>" + kChannel + "</rss>");
  rss.ClearXML();
  EXPECT_TRUE(rss.XMLFile()->Active());
  EXPECT_FALSE(rss.XMLFile()->DocumentElement());
  EXPECT_EQ(rss.XMLFile()->Options(),
            doNodeAutoCreate | doAttrNull | doAutoPrefix | doNamespaceDecl);
}

TEST(SimpleRSS, SetChannelAndSetItemsHoldTheGivenObjectsAndRefuseNone) {
  TSimpleRSS rss;
  auto channel = std::make_unique<TRSSChannel>();
  channel->Required()->SetTitle("given");
  // Taken before the move, since the unique_ptr is empty afterwards. Comparing addresses proves
  // that the component holds this very object and not a copy of it.
  TRSSChannel* given = channel.get();
  rss.SetChannel(std::move(channel));
  EXPECT_EQ(rss.Channel(), given);
  EXPECT_EQ(rss.Channel()->Required()->Title(), "given");
  // The collection is built with the component as its owner before being handed over.
  auto items = std::make_unique<TRSSItems>(&rss);
  items->Add();
  rss.SetItems(std::move(items));
  EXPECT_EQ(rss.Items()->Count(), 1);

  // A refused null must not cost the component what it already holds; the two checks after the
  // refusals show that the earlier channel and items are still there.
  EXPECT_THROW_MSG(rss.SetChannel(nullptr), EArgumentError, "TSimpleRSS::SetChannel: no channel");
  EXPECT_THROW_MSG(rss.SetItems(nullptr), EArgumentError,
                   "TSimpleRSS::SetItems: no item collection");
  EXPECT_EQ(rss.Channel(), given);
  EXPECT_EQ(rss.Items()->Count(), 1);
}

// Const access is read-only all the way down: none of these compile through a const component.
template <class T>
concept CanSetTitle = requires(T part) {
  // The call goes through the pointer, so the constness of the object pointed to decides. For a
  // pointer to a const part the requirement is simply false, which lets a static_assert test it
  // without breaking the build.
  part->SetTitle("");
};
template <class T>
concept CanAdd = requires(T collection) {
  collection->Add();
};
// The positive case gives the negative ones their meaning: if SetTitle were renamed, the concept
// would be false for both kinds of access and this line would fail.
static_assert(CanSetTitle<decltype(std::declval<TSimpleRSS&>().Channel()->Required())>);
static_assert(!CanSetTitle<decltype(std::declval<const TSimpleRSS&>().Channel()->Required())>);
static_assert(!CanAdd<decltype(std::declval<const TSimpleRSS&>().Items())>);
static_assert(
    !CanAdd<decltype(std::declval<const TSimpleRSS&>().Channel()->Optional()->Categories())>);
// The operand of decltype is not evaluated, so no item 0 has to exist.
static_assert(!CanSetTitle<decltype(std::declval<const TSimpleRSS&>().Items()->Items(0))>);
static_assert(
    std::same_as<decltype(std::declval<const TSimpleRSS&>().XMLFile()), const TXMLDocument*>);

// std::vector moves its elements when it grows. With a move that cannot throw, growth either
// succeeds or leaves the vector as it was; since the component cannot be copied, there would be no
// fallback.
static_assert(std::is_nothrow_move_constructible_v<TSimpleRSS>);
static_assert(std::is_nothrow_move_assignable_v<TSimpleRSS>);
static_assert(!std::is_copy_constructible_v<TSimpleRSS>);

TEST(SimpleRSS, AMovedComponentKeepsItsModelAndItsItemsNameItAsOwner) {
  // No capacity is reserved on purpose: growth has to relocate elements already stored, which puts
  // the owner pointer through repeated moves.
  std::vector<TSimpleRSS> feeds;
  for (const char* title : {"first", "second", "third"}) {
    TSimpleRSS rss;
    Load(rss, "<rss version=\"0.92\"><channel><title>" + std::string(title) +
                  "</title><link>L</link><description>D</description><item><title>i</title>"
                  "</item></channel></rss>");
    // The address is noted before the move and compared after it, so an item pointer held by a
    // caller has to survive a move of its component.
    const TRSSItem* item = rss.Items()->Items(0);
    feeds.push_back(std::move(rss));  // and moved again as the vector grows
    EXPECT_EQ(feeds.back().Items()->Items(0), item);
  }
  ASSERT_EQ(feeds.size(), 3u);
  // Runs only after the last push_back, when the elements have their final addresses. An owner
  // pointer not updated by a move would still name the dead local variable or the vector's former
  // storage.
  for (std::size_t i = 0; i < feeds.size(); ++i) {
    // "0.92" differs from the default "2.0", so it can only have come along with the move.
    EXPECT_EQ(feeds[i].Version(), "0.92");
    EXPECT_EQ(feeds[i].Items()->Owner(), &feeds[i]);
    EXPECT_EQ(feeds[i].Items()->Items(0)->Title(), "i");
  }
  EXPECT_EQ(feeds[1].Channel()->Required()->Title(), "second");

  // Assignment is a path of its own: the target already has a model and items that name it as
  // owner, and these have to give way to the moved ones.
  TSimpleRSS assigned;
  assigned = std::move(feeds[2]);
  EXPECT_EQ(assigned.Channel()->Required()->Title(), "third");
  EXPECT_EQ(assigned.Items()->Owner(), &assigned);
  EXPECT_EQ(assigned.XMLFile()->DocumentElement().NodeName(), "rss");
  // A moved component reads and writes on as before.
  Load(assigned, "<rss>" + kChannel + "</rss>");
  EXPECT_EQ(assigned.Items()->Items(0)->Title(), "one");
}

// Every failure of the library is caught through its one base, with its exact message.
TEST(SimpleRSS, EveryRefusalIsALibraryErrorWithItsMessage) {
  TSimpleRSS rss;
  TRSSChannelSkipHours hours;
  struct TCase {
    // Storing the calls as functions delays each failure until the loop runs it; written directly
    // in the table, the first one would end the test. The lambdas refer to the locals above, which
    // outlive the table.
    std::function<void()> Call;
    const char* Message;
  };
  const TCase cases[] = {
      {[&] { rss.Items()->Items(5); }, "List index out of bounds (5)"},
      {[&] { rss.SetChannel(nullptr); }, "TSimpleRSS::SetChannel: no channel"},
      {[&] { rss.SetItems(nullptr); }, "TSimpleRSS::SetItems: no item collection"},
      {[&] { FeedFormatName(static_cast<TXMLType>(99)); }, "TXMLType 99"},
      {[&] { MakeParser(static_cast<TXMLType>(99), &rss); }, "TXMLType 99"},
      {[&] { hours.Hour(24); }, "Hour out of range (24)"},
      {[&] { TCurlHTTPClient().SetConnectTimeout(std::chrono::milliseconds(0)); },
       "The connect time-out must be positive."},
      {[&] { rss.LoadFromMemory("<html/>"); }, "unkown format: html"},
  };
  for (const TCase& c : cases) EXPECT_EQ(MessageOf<ESimpleRSSError>(c.Call), c.Message);
}

// Format detection -----------------------------------------------------------------------------

struct TDetectionCase {
  // Becomes the suffix of the test's name through the generator at the end of the instantiation.
  // GoogleTest therefore needs it unique and made of letters, digits and underscores only; "rss",
  // "RSS" and "Rss" count as different.
  const char* Name;
  std::string Document;
  TXMLType Type;
};

class FormatDetection : public ::testing::TestWithParam<TDetectionCase> {};

TEST_P(FormatDetection, ChoosesTheReaderByTheRootElement) {
  TSimpleRSS rss;
  // An Atom row starts from xtRDF and every other row from xtAtom, so the starting type never
  // equals the expected one.
  rss.SetXMLType(xtAtom == GetParam().Type ? xtRDF : xtAtom);  // so a change shows
  Load(rss, GetParam().Document);
  EXPECT_EQ(rss.XMLType(), GetParam().Type);
  // Each document has the title "T", so this also shows that the chosen reader found the channel,
  // even where all element names carry a prefix.
  EXPECT_EQ(rss.Channel()->Required()->Title(), "T");
}

// Root names match in any letter case. A plain rss root turns into xtiTunes through an itunes
// prefix or attribute, even an empty one, or through the iTunes or podcast namespace, under
// another prefix or declared on the channel. The prefix "it" bound to a foreign namespace changes
// nothing. "RDF:RDF" is accepted although its namespace is an arbitrary one, while other prefixed
// roots are recognised by their namespace. The substr call drops the opening channel tag so that
// one with a declaration can replace it.
INSTANTIATE_TEST_SUITE_P(
    Roots, FormatDetection,
    ::testing::Values(
        TDetectionCase{"rss", "<rss>" + kChannel + "</rss>", xtRSS},
        TDetectionCase{"RSS", "<RSS>" + kChannel + "</RSS>", xtRSS},
        TDetectionCase{"Rss", "<Rss>" + kChannel + "</Rss>", xtRSS},
        TDetectionCase{
            "itunes_prefix",
            "<rss xmlns:itunes='http://www.itunes.com/dtds/podcast-1.0.dtd'>" + kChannel + "</rss>",
            xtiTunes},
        TDetectionCase{"empty_itunes_attribute", "<rss itunes=''>" + kChannel + "</rss>", xtiTunes},
        TDetectionCase{
            "itunes_namespace_under_another_prefix",
            "<rss xmlns:it='http://www.itunes.com/dtds/podcast-1.0.dtd'>" + kChannel + "</rss>",
            xtiTunes},
        TDetectionCase{
            "podcast_namespace_alone",
            "<rss xmlns:podcast='https://podcastindex.org/namespace/1.0'>" + kChannel + "</rss>",
            xtiTunes},
        TDetectionCase{"itunes_namespace_declared_on_the_channel",
                       "<rss><channel xmlns:itunes='http://www.itunes.com/dtds/podcast-1.0.dtd'>" +
                           kChannel.substr(std::string_view("<channel>").size()) + "</rss>",
                       xtiTunes},
        TDetectionCase{"other_namespace_under_it",
                       "<rss xmlns:it='http://example.org/it'>" + kChannel + "</rss>", xtRSS},
        TDetectionCase{"rdf",
                       "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>" +
                           kChannel + "</rdf:RDF>",
                       xtRDF},
        TDetectionCase{"RDF_upper", "<RDF:RDF xmlns:RDF='urn:x'>" + kChannel + "</RDF:RDF>", xtRDF},
        TDetectionCase{"atom", "<feed><title>T</title></feed>", xtAtom},
        // A prefixed root bound to its format's namespace is that format.
        TDetectionCase{"atom_prefixed",
                       "<atom:feed xmlns:atom='http://www.w3.org/2005/Atom'><atom:title>T"
                       "</atom:title></atom:feed>",
                       xtAtom},
        TDetectionCase{"atom03_prefixed",
                       "<a:feed xmlns:a='http://purl.org/atom/ns#' version='0.3'><a:title>T"
                       "</a:title></a:feed>",
                       xtAtom},
        TDetectionCase{"rss_prefixed",
                       "<r:rss xmlns:r='http://backend.userland.com/rss2'><r:channel><r:title>T"
                       "</r:title></r:channel></r:rss>",
                       xtRSS},
        TDetectionCase{
            "rdf_other_prefix",
            "<r:RDF xmlns:r='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>" + kChannel + "</r:RDF>",
            xtRDF},
        TDetectionCase{"FEED", "<FEED><title>T</title></FEED>", xtAtom}),
    [](const ::testing::TestParamInfo<TDetectionCase>& info) { return info.param.Name; });

TEST(SimpleRSS, UnknownRootsAreRejectedByTheirNameAsWritten) {
  // For a prefixed root, name and namespace have to belong together: "atom:feed" fails with a
  // foreign namespace or none, and "r:rss" fails when bound to the Atom namespace. A bare
  // "Channel" is no root either.
  struct {
    std::string Document;
    const char* Message;
  } const cases[] = {
      {"<atom:feed xmlns:atom='urn:example:not-atom'><title>T</title></atom:feed>",
       "unkown format: atom:feed"},
      {"<atom:feed><title>T</title></atom:feed>", "unkown format: atom:feed"},
      {"<r:rss xmlns:r='http://www.w3.org/2005/Atom'>" + kChannel + "</r:rss>",
       "unkown format: r:rss"},
      {"<html><body/></html>", "unkown format: html"},
      {"<Channel/>", "unkown format: Channel"},
  };
  for (const auto& c : cases) {
    TSimpleRSS rss;
    // The version "0.92" is not the default, so finding it after the failure proves that it was
    // kept and not set anew.
    Load(rss, "<rss version='0.92'>" + kChannel + "</rss>");
    // Without an item to lose, the count of 0 after the failed load would prove nothing, so the
    // test stops here if the good load went wrong.
    ASSERT_EQ(rss.Items()->Count(), 1);
    EXPECT_THROW_MSG(Load(rss, c.Document), ESimpleRSSException, c.Message);
    // The model was reset before the format was known; type and version stay.
    EXPECT_EQ(rss.Items()->Count(), 0) << c.Document;
    // This is the title of a freshly reset channel: a placeholder text, not an empty string.
    EXPECT_EQ(rss.Channel()->Required()->Title(), "Title Required");
    EXPECT_EQ(rss.XMLType(), xtRSS);
    EXPECT_EQ(rss.Version(), "0.92");
  }
}

TEST(SimpleRSS, VersionComesFromTheRootAndIsKeptWithoutOne) {
  // One component goes through all the loads, and each expectation builds on the one before, so
  // the order matters: "0.91" from the attribute, "1.0" for RDF although its root has no version
  // attribute, still "1.0" after an Atom feed without one, then "0.3".
  TSimpleRSS rss;
  Load(rss, "<rss version='0.91'>" + kChannel + "</rss>");
  EXPECT_EQ(rss.Version(), "0.91");
  Load(rss, "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>" + kChannel +
                "</rdf:RDF>");
  EXPECT_EQ(rss.XMLType(), xtRDF);
  EXPECT_EQ(rss.Version(), "1.0");
  Load(rss, "<feed xmlns='http://www.w3.org/2005/Atom'><title>T</title></feed>");
  EXPECT_EQ(rss.Version(), "1.0");
  Load(rss, "<feed version='0.3' xmlns='http://purl.org/atom/ns#'><title>T</title></feed>");
  EXPECT_EQ(rss.Version(), "0.3");
  // An attribute that is present but empty counts as a version and replaces "0.3" with the empty
  // string; only a missing one keeps the old value.
  Load(rss, "<rss version=''>" + kChannel + "</rss>");
  EXPECT_EQ(rss.Version(), "");
}

// Loading --------------------------------------------------------------------------------------

TEST(SimpleRSS, NotWellFormedInputLeavesTheModelAlone) {
  TSimpleRSS rss;
  Load(rss, "<rss version='0.91'>" + kChannel + "</rss>");
  // The address is compared after each failure, which shows that the channel was not even replaced
  // by an equal one. An unknown root, by contrast, does reset the model, because it is found only
  // after parsing has succeeded.
  TRSSChannel* channel = rss.Channel();
  // The column points at the name in the end tag: "<rss>" takes columns 1 to 5, "<channel>" 6 to
  // 14, "</" 15 and 16, so the mismatched "rss" starts at 17.
  struct {
    const char* Document;
    const char* Message;
  } const cases[] = {
      {"", "No document element found\nLine: 1\n\nColumn: 1"},
      {"<rss><channel></rss>",
       "Start-end tags mismatch\nLine: 1\n<rss><channel></rss>\nColumn: 17"},
  };
  for (const auto& c : cases) {
    EXPECT_THROW_MSG(Load(rss, c.Document), EDOMParseError, c.Message) << "'" << c.Document << "'";
    EXPECT_EQ(rss.Channel(), channel);
    EXPECT_EQ(rss.Items()->Count(), 1);
    EXPECT_EQ(rss.Version(), "0.91");
    EXPECT_EQ(rss.XMLType(), xtRSS);
    // The document, unlike the model, does not survive: it is inactive after a failed parse. The
    // second case therefore starts from an inactive document.
    EXPECT_FALSE(rss.XMLFile()->Active());
  }
}

TEST(SimpleRSS, LoadFromStreamStartsAtTheBeginningOfTheStream) {
  TSimpleRSS rss;
  std::istringstream stream("<rss>" + kChannel + "</rss>");
  // Offset 10 lies inside the opening channel tag. Reading on from there would start with "nel>"
  // and find no root, so the load succeeds only if it goes back to the start.
  stream.seekg(10);
  rss.LoadFromStream(stream);
  EXPECT_EQ(rss.Channel()->Required()->Title(), "T");
}

// What one load left: the failure (its type and message) or none, and the model after it.
struct TLoadOutcome {
  // Empty if the load succeeded.
  std::string Failure;
  std::string Title;
  int Items = 0;
  std::vector<std::string> Warnings;
  // Compares all members, so a field added later is compared at once, but it has to be added to
  // the output operator by hand to show in a failure message.
  bool operator==(const TLoadOutcome&) const = default;
};

// GoogleTest finds this operator by the type's namespace and uses it to print both outcomes when
// they differ.
std::ostream& operator<<(std::ostream& out, const TLoadOutcome& outcome) {
  out << "failure '" << outcome.Failure << "', title '" << outcome.Title << "', " << outcome.Items
      << " items, warnings:";
  for (const std::string& warning : outcome.Warnings) out << " '" << warning << "'";
  return out;
}

template <class F>
TLoadOutcome Outcome(TSimpleRSS& rss, F load) {
  TLoadOutcome outcome;
  // The failure is recorded instead of passed on, so that failed loads can be compared like
  // successful ones.
  try {
    load();
  } catch (const std::exception& error) {
    // Through the reference, typeid gives the type actually thrown, so two different exceptions
    // with the same text still differ. The name's form depends on the compiler, which does no harm
    // as both sides come from the same program.
    outcome.Failure = std::string(typeid(error).name()) + ": " + error.what();
  }
  // Read after a failure too, since what a failed load leaves behind is part of the comparison.
  outcome.Title = rss.Channel()->Required()->Title();
  outcome.Items = rss.Items()->Count();
  outcome.Warnings = rss.Warnings();
  return outcome;
}

// A caller's buffer reads exactly as a stream of the same bytes: the same model, warnings and
// failures, leniently and strictly, at the XML level (entities, character references,
// encodings) as at the reader's. Each load follows one of a good document, so a failure's
// effect on the model shows too.
TEST(SimpleRSS, LoadFromMemoryReadsAsLoadFromStream) {
  const std::string good = "<rss>" + kChannel + "</rss>";
  // One document for each early way out, namely no input, an unknown root and an unclosed element,
  // and then one that loads. The fixtures add problems of content and encoding.
  std::vector<std::string> documents = {"", "<html/>", "<rss><channel>", good};
  for (const char* fixture : {"rss/undefined_entity.xml", "rss/nul_character_reference.xml",
                              "rss/ttl_not_a_number.xml", "rss/unreadable_pub_date.xml",
                              "rss/utf8_byte_order_mark.xml", "rss/channel_without_description.xml",
                              "xml/utf8_undeclared_latin1_bytes.xml", "xml/utf16_le_bom.xml"})
    documents.push_back(kestrel::testing::TestDataBytes(fixture));
  for (const bool strict : {false, true}) {
    for (const std::string& document : documents) {
      // Each way of loading has its own component, so warnings or leftovers of one cannot colour
      // the result of another.
      TSimpleRSS fromStream, fromText, fromBytes;
      for (TSimpleRSS* rss : {&fromStream, &fromText, &fromBytes}) {
        // Set before the good document is loaded, which has the title, link and description that
        // strict reading asks for and so passes in both modes.
        rss->SetStrict(strict);
        Load(*rss, good);
      }
      // The stream's outcome is the yardstick for both buffer forms; the test does not say what it
      // should be, only that all three agree.
      const TLoadOutcome expected = Outcome(fromStream, [&] { Load(fromStream, document); });
      EXPECT_EQ(Outcome(fromText, [&] { fromText.LoadFromMemory(std::string_view(document)); }),
                expected)
          << "strict " << strict << ": " << document;
      // Passes the same characters as a span of std::byte, the other form in which a caller may
      // hold a buffer.
      EXPECT_EQ(
          Outcome(fromBytes, [&] { fromBytes.LoadFromMemory(std::as_bytes(std::span(document))); }),
          expected)
          << "strict " << strict << ": " << document;
    }
  }
}

TEST(SimpleRSS, LoadFromMemoryStrictlyRefusesAnUndefinedEntity) {
  const std::string document = kestrel::testing::TestDataBytes("rss/undefined_entity.xml");
  TSimpleRSS rss;
  // Strictness has not been set yet, so this load is lenient: the unknown entity stays in the
  // title as text and leaves one warning.
  rss.LoadFromMemory(document);
  EXPECT_EQ(rss.Items()->Items(0)->Title(), "A &madeup; B");
  EXPECT_EQ(rss.Warnings(),
            std::vector<std::string>{"line 4: Undefined entity '&madeup;', left as written"});
  rss.SetStrict(true);
  // Column 18 is the ampersand: two spaces, "<item>" to column 8, "<title>" to 15, then "A" and a
  // space. The quoted source line breaks off after 40 characters, in the middle of the closing
  // item tag.
  EXPECT_THROW_MSG(
      rss.LoadFromMemory(document), EDOMParseError,
      "Undefined entity '&madeup;'\nLine: 4\n  <item><title>A &madeup; B</title></ite\n"
      "Column: 18");
}

TEST(SimpleRSS, OnParseXMLFiresOncePerSuccessfulLoadOnly) {
  TSimpleRSS rss;
  int fired = 0;
  rss.SetOnParseXML([&](TSimpleRSS* sender) {
    EXPECT_EQ(sender, &rss);
    ++fired;
  });
  Load(rss, "<rss>" + kChannel + "</rss>");
  EXPECT_EQ(fired, 1);
  // The three failures come from different stages: a required field missing in the reader, input
  // that is not well-formed, and an unknown root. None of them may fire the event.
  rss.SetStrict(true);
  EXPECT_THROW_MSG(Load(rss, "<rss><channel><title>T</title></channel></rss>"), ESimpleRSSException,
                   "Required Field Missing. Field: link");
  // Back to lenient, so that the next two failures are not owed to strictness.
  rss.SetStrict(false);
  EXPECT_THROW_MSG(Load(rss, "<rss>"), EDOMParseError,
                   "Start-end tags mismatch\nLine: 1\n<rss>\nColumn: 5");
  EXPECT_THROW_MSG(Load(rss, "<html/>"), ESimpleRSSException, "unkown format: html");
  EXPECT_EQ(fired, 1);
  // A good load after the failures fires again, so they have not silenced the handler.
  Load(rss, "<rss>" + kChannel + "</rss>");
  EXPECT_EQ(fired, 2);
}

// HTTP -----------------------------------------------------------------------------------------

TEST(SimpleRSS, LoadFromHTTPWithoutAClientFailsBeforeAnythingElse) {
  TSimpleRSS rss;
  Load(rss, "<rss>" + kChannel + "</rss>");
  // The same document object afterwards shows that the missing client is noticed before the old
  // document is touched. No connection is tried either, so the address does not matter.
  TXMLDocument* document = rss.XMLFile();
  EXPECT_THROW_MSG(rss.LoadFromHTTP("http://127.0.0.1:1/feed.xml"), ESimpleRSSException,
                   "Required Component Missing. Component: idHTTP");
  EXPECT_EQ(rss.XMLFile(), document);
  EXPECT_EQ(rss.Items()->Count(), 1);
}

// Gives each test a running server with one good and one failing path, and a component already
// wired to a real client.
class SimpleRSSOverHTTP : public ::testing::Test {
 protected:
  void SetUp() override {
    FServer.Get("/feed.xml", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("<rss>" + kChannel + "</rss>", "application/rss+xml");
    });
    // Sends a perfectly good feed with status 500, so only the status can make the load fail.
    FServer.Get("/broken.xml", [](const httplib::Request&, httplib::Response& response) {
      response.status = 500;
      response.set_content("<rss>" + kChannel + "</rss>", "application/rss+xml");
    });
    FServer.Start();
    // The component is given the address of a client it does not own. Members are destroyed in
    // reverse order, so FRSS goes before FClient and the address stays valid for the component's
    // whole life.
    FRSS.SetIndyHTTP(&FClient);
  }

  kestrel::testing::TLoopbackServer FServer;
  TCurlHTTPClient FClient;
  TSimpleRSS FRSS;
};

TEST_F(SimpleRSSOverHTTP, ServedFeedLoads) {
  FRSS.LoadFromHTTP(FServer.Url("/feed.xml"));
  EXPECT_EQ(FRSS.Channel()->Required()->Title(), "T");
  ASSERT_EQ(FRSS.Items()->Count(), 1);
  EXPECT_EQ(FRSS.Items()->Items(0)->Title(), "one");
}

TEST_F(SimpleRSSOverHTTP, ErrorStatusFailsWithTheStatusAndKeepsThePreviousModel) {
  // Puts a model in place first, so that there is something for the failed loads to keep.
  FRSS.LoadFromHTTP(FServer.Url("/feed.xml"));
  TRSSChannel* channel = FRSS.Channel();
  // No handler is registered for the second path, so the server itself answers with 404.
  for (const auto& [path, status] : {std::pair{"/broken.xml", "500 Internal Server Error"},
                                     std::pair{"/missing.xml", "404 Not Found"}}) {
    // The error body is not loaded: the status is what the caller learns.
    EXPECT_THROW_MSG(FRSS.LoadFromHTTP(FServer.Url(path)), EHTTPStatusError,
                     std::string("HTTP/1.1 ") + status + " (" + FServer.Url(path) + ")")
        << path;
    EXPECT_EQ(FRSS.Channel(), channel);
    EXPECT_EQ(FRSS.Items()->Count(), 1);
  }
}

// Every failure of a load or a fetch, whatever layer raised it, is caught by the library's
// one base with its own message.
TEST_F(SimpleRSSOverHTTP, EveryLibraryFailureIsCaughtByOneBase) {
  TSimpleRSS bare;
  // A default-constructed value is Null, which is what the conversion to a string refuses.
  TXMLValue null;
  const struct {
    const char* What;
    std::function<void()> Action;
    // Owns its text, unlike the messages in the earlier tables, because the status row builds its
    // message at run time from the server's URL.
    std::string Message;
  } kCases[] = {
      {"no client", [&] { bare.LoadFromHTTP("http://127.0.0.1:1/"); },
       "Required Component Missing. Component: idHTTP"},
      {"unknown format", [&] { Load(bare, "<html/>"); }, "unkown format: html"},
      {"not well-formed", [&] { Load(bare, ""); },
       "No document element found\nLine: 1\n\nColumn: 1"},
      {"required field, strict",
       [&] {
         // A component of its own keeps strictness away from the shared one. The empty channel
         // lacks the link and description too, but the title is the field reported.
         TSimpleRSS strict;
         strict.SetStrict(true);
         Load(strict, "<rss><channel/></rss>");
       },
       "Required Field Missing. Field: title"},
      {"null value", [&] { null.AsString(); },
       "Could not convert variant of type (Null) into type (String)"},
      {"not a number", [&] { TXMLValue("8o").AsInteger(); }, "'8o' is not a valid integer value"},
      {"status", [&] { FClient.Get(FServer.Url("/broken.xml"), std::cout); },
       "HTTP/1.1 500 Internal Server Error (" + FServer.Url("/broken.xml") + ")"},
  };
  for (const auto& c : kCases) {
    EXPECT_THROW_MSG(c.Action(), ESimpleRSSError, c.Message) << c.What;
  }
}

// A client whose transfer breaks after the whole document arrived.
class TBrokenAfterBodyClient : public THTTPClient {
 public:
  void Get(const std::string&, std::ostream& body) override {
    // The document is complete and would load, and its version "0.93" and its item would show in
    // the model if the component used it in spite of the failure.
    body << "<rss version='0.93'>" << kChannel << "</rss>";
    // Thrown only after the body is written, so the component has all the bytes in hand when it
    // learns of the failure.
    throw EHTTPError("Connection reset by peer");
  }
};

TEST(SimpleRSS, FetchFailureIsPassedOnAndWhatArrivedIsNotLoaded) {
  // Declared before the component that points to it, so it is destroyed after it.
  TBrokenAfterBodyClient client;
  TSimpleRSS rss;
  rss.SetIndyHTTP(&client);
  EXPECT_THROW_MSG(rss.LoadFromHTTP("http://example.invalid/feed.xml"), EHTTPError,
                   "Connection reset by peer");
  // Version "2.0" and no items are the state after construction, so nothing of the received
  // document got in.
  EXPECT_EQ(rss.Version(), "2.0");
  EXPECT_EQ(rss.Items()->Count(), 0);
}

}  // namespace
}  // namespace simplerss
