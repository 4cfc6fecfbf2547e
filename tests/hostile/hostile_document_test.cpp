// Hostile and broken documents through the feed component: entities, depth, a huge text node,
// bad bytes, lying encodings, truncation and NUL bytes. Each either reads as documented or
// fails with a clear error that leaves the model of the previous load untouched.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>

#include "cli/model_json.h"
#include "feed/simple_rss.h"
#include "fuzz/fuzz_entries.h"
#include "tests/support/exception_message.h"
#include "tests/support/loopback_server.h"
#include "tests/support/small_stack.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_data.h"

namespace {

using namespace simplerss;
using kestrel::testing::MessageOf;
using kestrel::testing::RunOnSmallStack;
using namespace std::string_literals;
using ::testing::HasSubstr;
using ::testing::Not;

// Gives malformed, deeply nested, oversized and wrongly encoded documents to a TSimpleRSS and
// checks both the outcome and what is left in the model. The fixture first loads a small known
// feed, so a load that fails while parsing can be shown to have kept it. Tables then state, row by
// row, the title, warning or exact failure text expected. ExpectOutputsHold sends the same bytes
// through the fuzz entry functions, which covers the JSON printer and the writers as well. A test
// that checks for the previous model must not have loaded another document successfully before.
std::string Fixture(const std::string& name) {
  return kestrel::testing::TestDataBytes("hostile/" + name);
}

void Load(TSimpleRSS& rss, const std::string& text) {
  // The stream is built from a std::string and so keeps NUL bytes, which several cases below
  // depend on.
  std::istringstream stream(text);
  rss.LoadFromStream(stream);
}

// Loading text reads, or fails with exactly failure when that is not "".
void ExpectLoadOrFailure(TSimpleRSS& rss, const std::string& text, const char* failure) {
  if (*failure == '\0')
    EXPECT_NO_THROW(Load(rss, text));
  else
    EXPECT_THROW_MSG(Load(rss, text), std::exception, failure);
}

// A component holding a one-item feed, so a failed load can be seen to keep it.
class HostileDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    // The titles and the version 0.91 do not occur in the documents of the tables below, so
    // finding them after a failed load means the old model is still there.
    Load(rss,
         "<rss version=\"0.91\"><channel><title>Kept</title><link>l</link>"
         "<description>d</description><item><title>Kept item</title></item></channel></rss>");
  }
  void ExpectPreviousModelKept(const std::string& context) {
    EXPECT_EQ(rss.Channel()->Required()->Title(), "Kept") << context;
    // The assertion keeps Items(0) from being asked of an empty list. It leaves only this helper,
    // so the calling test goes on.
    ASSERT_EQ(rss.Items()->Count(), 1) << context;
    EXPECT_EQ(rss.Items()->Items(0)->Title(), "Kept item") << context;
    EXPECT_EQ(rss.Version(), "0.91") << context;
  }
  // The JSON printer and every writer on data, through the fuzzers' own checks.
  static void ExpectOutputsHold(const std::string& data) {
    // The entry functions take the bytes and not rss, so this can be called before or after checks
    // on the fixture's model.
    EXPECT_NO_THROW(kestrel::fuzz::LoadDocument(data));
    for (const simplerss::TXMLType writer :
         {simplerss::xtRSS, simplerss::xtRDF, simplerss::xtiTunes})
      EXPECT_NO_THROW(kestrel::fuzz::WriteDocument(writer, data));
  }

  TSimpleRSS rss;
};

// "<reason>\nLine: <n>\n<text of the line>", the text possibly empty.
bool IsParseErrorText(std::string_view message) {
  // Takes "No document element found\nLine: 1\n" as follows: the first break is at 25, the rest
  // starts with "Line: ", the digits end at 1 where a break stands, and no further break follows,
  // so it matches with an empty text.
  const std::size_t reasonEnd = message.find('\n');
  if (reasonEnd == 0 || reasonEnd == std::string_view::npos) return false;
  std::string_view rest = message.substr(reasonEnd + 1);
  if (!rest.starts_with("Line: ")) return false;
  rest.remove_prefix(6);
  const std::size_t digits = rest.find_first_not_of("0123456789");
  // Requires at least one digit, a break straight after the digits, and no second break, since the
  // quoted text is a single line.
  return digits > 0 && digits != std::string_view::npos && rest[digits] == '\n' &&
         rest.find('\n', digits + 1) == std::string_view::npos;
}

// --- entities

TEST_F(HostileDocument, ExternalEntitiesReachNeitherFilesNorTheNetwork) {
  kestrel::testing::TTempDir folder;
  const auto secretFile = folder.Write("secret.txt", "TOP-SECRET-CONTENT");
  kestrel::testing::TLoopbackServer server;
  int requests = 0;
  // The pattern matches any path, so a request for the DTD, the entity or anything else is
  // counted.
  server.Get(".*", [&](const httplib::Request&, httplib::Response& res) {
    ++requests;
    res.set_content("<!ENTITY remote \"FROM-THE-NETWORK\">", "application/xml-dtd");
  });
  server.Start();
  // The document offers three ways out: an external DTD and an entity on the server, and an entity
  // naming a local file. All are used or declared before the root, so a parser that resolves them
  // would have to fetch them during Load.
  const std::string feed = "<?xml version=\"1.0\"?>\n<!DOCTYPE rss SYSTEM \"" +
                           server.Url("/evil.dtd") + "\" [\n<!ENTITY secret SYSTEM \"file://" +
                           secretFile.string() + "\">\n<!ENTITY remote SYSTEM \"" +
                           server.Url("/remote") +
                           "\">\n]>\n<rss version=\"2.0\"><channel><title>&secret;</title>"
                           "<link>&remote;</link><description>d</description>"
                           "<item><title>&secret;</title></item></channel></rss>";
  Load(rss, feed);
  EXPECT_EQ(rss.Channel()->Required()->Title(), "&secret;");
  EXPECT_EQ(rss.Channel()->Required()->Link(), "&remote;");
  EXPECT_EQ(rss.Items()->Items(0)->Title(), "&secret;");
  // Searching the whole printed model also covers fields that are not compared one by one above.
  EXPECT_THAT(kestrel::cli::ModelJsonText(rss), Not(HasSubstr("SECRET-CONTENT")));
  // Written back, the reference is text, not a reference to resolve on the next read.
  TSimpleParserRSS(&rss).Generate();
  EXPECT_THAT(rss.XMLFile()->SaveToString(), HasSubstr("<title>&amp;secret;</title>"));
  // The handler changes requests while the server is running, so the server is stopped before the
  // count is read.
  server.Stop();
  EXPECT_EQ(requests, 0);
}

TEST_F(HostileDocument, EntityBombIsStoredUnexpanded) {
  const std::string bomb = Fixture("entity_bomb_feed.xml");
  Load(rss, bomb);
  // The title stays the six characters of the reference itself, so its size does not depend on
  // what the entity would expand to.
  EXPECT_EQ(rss.Channel()->Required()->Title(), "&lol9;");
  ASSERT_EQ(rss.Items()->Count(), 1);
  EXPECT_EQ(rss.Items()->Items(0)->Title(), "&lol9;");
  ExpectOutputsHold(bomb);
}

// --- depth

struct TDepthCase {
  const char* Name;
  const char* Head;  // markup before the nesting
  const char* Open;  // one level of the nesting
  const char* Close;
  const char* Tail;     // markup after the nesting
  const char* Failure;  // "" when the document reads
};

// HostileDocument already derives from Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class HostileDepth : public HostileDocument, public ::testing::WithParamInterface<TDepthCase> {};

TEST_P(HostileDepth, HundredThousandLevelsReadOrFailCleanly) {
  const TDepthCase& c = GetParam();
  constexpr int kDepth = 100000;
  std::string text = c.Head;
  // The text is Head, 100000 times Open, the word leaf, 100000 times Close, then Tail. In the
  // unclosed row Close and Tail are empty, so the nesting never ends.
  for (int i = 0; i < kDepth; ++i) text += c.Open;
  text += "leaf";
  for (int i = 0; i < kDepth; ++i) text += c.Close;
  text += c.Tail;
  // Code that calls itself once per level would exhaust this stack, so parsing, reading, printing,
  // writing and freeing must all manage the nesting without such recursion.
  RunOnSmallStack([&] {
    ExpectLoadOrFailure(rss, text, c.Failure);
    // A parse error keeps the previous model; a reader error leaves what was read so far.
    if (std::string_view(c.Failure).find("\nLine: ") != std::string_view::npos)
      ExpectPreviousModelKept(c.Name);
    ExpectOutputsHold(text);
    rss.ClearXML();  // frees the deep tree on the small stack too
  });
}

// The rows put the nesting where different readers meet it: unknown elements, item texts, nested
// categories, a child of the RDF root and Atom content. The failure of the last row quotes the
// first 40 characters of the line: 5 for <rss>, 9 for <channel>, 24 for four <item> tags and 2 for
// "<i".
INSTANTIATE_TEST_SUITE_P(
    Nestings, HostileDepth,
    ::testing::Values(
        TDepthCase{"RssUnknownChannelChild",
                   "<rss><channel><title>T</title><link>l</link><description>d</description>"
                   "<category>c</category>",
                   "<x>", "</x>", "</channel></rss>", ""},
        TDepthCase{"RssItemDescription",
                   "<rss><channel><title>T</title><link>l</link><description>d</description>"
                   "<item><description>",
                   "<b>", "</b>", "</description></item></channel></rss>", ""},
        TDepthCase{"RssItemTitle",
                   "<rss><channel><title>T</title><link>l</link><description>d</description>"
                   "<item><title>",
                   "<b>", "</b>", "</title></item></channel></rss>", ""},
        TDepthCase{"ItunesCategories",
                   "<rss xmlns:itunes=\"http://www.itunes.com/dtds/podcast-1.0.dtd\"><channel>"
                   "<title>T</title><link>l</link><description>d</description>"
                   "<category>c</category>",
                   "<itunes:category text=\"c\">", "</itunes:category>", "</channel></rss>", ""},
        TDepthCase{"RdfRootChild",
                   "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
                   "xmlns=\"http://purl.org/rss/1.0/\"><channel><title>T</title></channel>",
                   "<x xmlns:p=\"urn:p\">", "</x>", "</rdf:RDF>", ""},
        TDepthCase{"AtomContent", "<feed><entry><title>E</title><content mode=\"xml\">", "<div>",
                   "</div>", "</content></entry></feed>", ""},
        TDepthCase{"UnclosedRss", "<rss><channel>", "<item>", "", "",
                   "Start-end tags mismatch\nLine: 1\n<rss><channel><item><item><item><item>"
                   "<i"}),
    [](const auto& info) { return std::string(info.param.Name); });

// --- size

TEST_F(HostileDocument, HundredMegabyteTextNodeReadsWhole) {
  // 100 shifted left by 20 is 104857600 bytes.
  constexpr std::size_t kSize = std::size_t{100} << 20;
  std::string text =
      "<rss><channel><title>T</title><link>l</link><description>d</description><item>"
      "<title>Big</title><description>";
  text.append(kSize, 'x');
  // The reference after the filler decodes to one character, so the description must have kSize +
  // 1 characters with & at index kSize. A text cut short, or a reference lost at its end, fails
  // one of the checks below.
  text += "&amp;</description></item></channel></rss>";
  Load(rss, text);
  // clear alone keeps the capacity; shrink_to_fit asks for the source text's memory to be given
  // back while the model holds its own copy.
  text.clear();
  text.shrink_to_fit();
  ASSERT_EQ(rss.Items()->Count(), 1);
  const std::string& description = rss.Items()->Items(0)->Description();
  EXPECT_EQ(description.size(), kSize + 1);
  EXPECT_EQ(description.find_first_not_of('x'), kSize);
  EXPECT_EQ(description.back(), '&');
}

// --- bad bytes and lying encodings

struct TBytesCase {
  const char* Name;
  // A std::string and not a char pointer, because some rows contain NUL bytes. Their literals
  // carry the s suffix, since a plain literal would be cut at the first NUL.
  std::string Bytes;
  const char* Title;    // channel title when the document reads; "" when it fails
  const char* Warning;  // the repair a lenient read reports, "" for none
  const char* Failure;  // the failure of a strict read (of any read when Title is "")
};

std::string Feed(const std::string& head, const std::string& title) {
  return head + "<rss><channel><title>" + title +
         "</title><link>l</link><description>d</description><category>c</category>"
         "</channel></rss>";
}

// ASCII text as UTF-16LE with its byte-order mark.
std::string Utf16Le(const std::string& ascii) {
  std::string bytes = "\xFF\xFE";
  // Each character becomes two bytes, low byte first: < is 3C 00. The zero high byte is right for
  // ASCII only.
  for (const char c : ascii) bytes += std::string{c, '\0'};
  return bytes;
}

class HostileBytes : public HostileDocument, public ::testing::WithParamInterface<TBytesCase> {};

TEST_P(HostileBytes, ReadAsDeclaredOrRepairedOrFailWithTheLine) {
  const TBytesCase& c = GetParam();
  // An empty title marks a row that fails even in a lenient read; its Failure is then expected
  // from both reads.
  const bool reads = *c.Title != '\0';
  ExpectLoadOrFailure(rss, c.Bytes, reads ? "" : c.Failure);
  if (reads) {
    EXPECT_EQ(rss.Channel()->Required()->Title(), c.Title);
    // The whole list is compared, so a second warning fails the test as much as a missing one.
    EXPECT_EQ(rss.Warnings(), *c.Warning == '\0' ? std::vector<std::string>{}
                                                 : std::vector<std::string>{c.Warning});
  } else {
    ExpectPreviousModelKept(c.Name);
  }
  // A separate component, so that rss stays lenient and its model is not touched by the strict
  // read.
  TSimpleRSS strict;
  strict.SetStrict(true);
  // Strict differs from lenient only in rows with a warning: a row that reads without one must
  // read here too.
  ExpectLoadOrFailure(strict, c.Bytes, reads && *c.Warning == '\0' ? "" : c.Failure);
  ExpectOutputsHold(c.Bytes);
}

const std::string kLatin1Declaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";

// Failure texts quote up to 40 characters of the line, with a bad byte counted as one though it is
// shown as \xE9. In the first row that is 21 up to the title, 5 for the title, 8 for </title> and
// 6 for <link>. When the repair reads bytes as windows-1252, each becomes a character: E9 gives é,
// and the cut sequence E2 82 gives U+00E2 and U+201A.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileBytes,
    ::testing::Values(
        TBytesCase{"InvalidUtf8", Feed("", "caf\xE9!"), "caf\u00E9!",
                   "line 1: Invalid byte sequence for encoding 'UTF-8', read as windows-1252",
                   "Invalid byte sequence for encoding 'UTF-8'\nLine: 1\n"
                   "<rss><channel><title>caf\\xE9!</title><link>"},
        TBytesCase{"TruncatedUtf8Sequence", Feed("", "\xE2\x82"), "\u00E2\u201A",
                   "line 1: Invalid byte sequence for encoding 'UTF-8', read as windows-1252",
                   "Invalid byte sequence for encoding 'UTF-8'\nLine: 1\n"
                   "<rss><channel><title>\\xE2\\x82</title><link>l</"},
        // Latin-1 declared, UTF-8 written: every byte is valid Latin-1, but text beyond ASCII
        // that is all well-formed UTF-8 is read as the UTF-8 it is, not as "cafÃ©".
        TBytesCase{"Latin1DeclaredUtf8Written", Feed(kLatin1Declaration, "caf\xC3\xA9"),
                   "caf\u00E9",
                   "line 2: The text is UTF-8, not the declared 'ISO-8859-1', read as UTF-8",
                   "The text is UTF-8, not the declared 'ISO-8859-1'\nLine: 2\n"
                   "<rss><channel><title>caf\u00E9</title><link>l"},
        TBytesCase{"Utf8DeclaredLatin1Written",
                   Feed("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", "caf\xE9"), "caf\u00E9",
                   "line 2: Invalid byte sequence for encoding 'UTF-8', read as windows-1252",
                   "Invalid byte sequence for encoding 'UTF-8'\nLine: 2\n"
                   "<rss><channel><title>caf\\xE9</title><link>l"},
        TBytesCase{"Utf16DeclaredEightBitWritten",
                   Feed("<?xml version=\"1.0\" encoding=\"UTF-16\"?>", "caf\xC3\xA9"), "caf\u00E9",
                   "", ""},
        TBytesCase{"Windows1252UndefinedByte",
                   Feed("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n", "\x81"), "\u0081",
                   "line 2: Invalid byte sequence for encoding 'windows-1252', read as "
                   "windows-1252",
                   "Invalid byte sequence for encoding 'windows-1252'\nLine: 2\n"
                   "<rss><channel><title>\uFFFD</title><link>l</l"},
        TBytesCase{"Utf16OddByteCount", Utf16Le(Feed("", "T")) + "!", "T",
                   "line 1: Invalid byte sequence for encoding 'UTF-16LE', read as U+FFFD",
                   "Invalid byte sequence for encoding 'UTF-16LE'\nLine: 1\n"
                   "<rss><channel><title>T</title><link>l</l"},
        TBytesCase{"NulInText", Feed("", "a\0b"s), "", "",
                   "Invalid character U+0000\nLine: 1\n"
                   "<rss><channel><title>a\\x00b</title><link>l<"},
        // Once taken for the end of the text, so the unclosed element after it went unseen.
        TBytesCase{"NulAfterTheRoot", Feed("", "T") + "\0<unclosed>"s, "", "",
                   "Invalid character U+0000\nLine: 1\n"
                   "<rss><channel><title>T</title><link>l</l"},
        TBytesCase{"NulInUtf16", "\xFF\xFE<\0a\0>\0\0\0<\0/\0a\0>\0"s, "", "",
                   "Invalid character U+0000\nLine: 1\n<a>\\x00</a>"}),
    [](const auto& info) { return std::string(info.param.Name); });

// --- truncation

TEST_F(HostileDocument, FeedCutAtEveryByteFailsAsAParseErrorAndKeepsTheModel) {
  const std::string feed = Fixture("truncation_feed.xml");
  // Adding the six characters of </rss> gives the position just past the root, the shortest length
  // that reads.
  const std::size_t rootEnd = feed.rfind("</rss>") + 6;
  // Had the closing tag not been found, npos + 6 would wrap round to 5 and the loop would try
  // almost nothing; this stops the test instead.
  ASSERT_GT(rootEnd, 1000u);
  // Starts with the empty document and ends with one that lacks only the last ">" of the root.
  for (std::size_t length = 0; length < rootEnd; ++length) {
    const std::string cut = feed.substr(0, length);
    const std::string message = MessageOf<EDOMParseError>([&] { Load(rss, cut); });
    EXPECT_TRUE(IsParseErrorText(message)) << length << ": " << message;
    // The same rss takes all the failing loads in turn, so a change left behind by one of them
    // would show here.
    ExpectPreviousModelKept("cut at " + std::to_string(length));
  }
  // The whole document, with or without what follows its root, reads.
  for (const std::size_t length : {rootEnd, feed.size()}) {
    Load(rss, feed.substr(0, length));
    EXPECT_EQ(rss.Channel()->Required()->Title(), "Caf\u00E9 Prices \u20AC");
    EXPECT_EQ(rss.Items()->Count(), 2);
  }
}

}  // namespace
