// Hostile and broken documents through the feed component: entities, depth, a huge text node,
// bad bytes, lying encodings, truncation and NUL bytes. Each either reads as documented or
// fails with a clear error that leaves the model of the previous load untouched.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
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

// "<reason>\nLine: <n>\n<text of the line>\nColumn: <c>", the text possibly empty, and after
// it the text around the column when that lies beyond the line's first 40 characters.
bool IsParseErrorText(std::string_view message) {
  const std::size_t reasonEnd = message.find('\n');
  if (reasonEnd == 0 || reasonEnd == std::string_view::npos) return false;
  std::string_view rest = message.substr(reasonEnd + 1);
  const auto number = [&rest](std::string_view label) {
    if (!rest.starts_with(label)) return false;
    rest.remove_prefix(label.size());
    const std::size_t digits = rest.find_first_not_of("0123456789");
    if (digits == 0) return false;
    rest.remove_prefix(digits == std::string_view::npos ? rest.size() : digits);
    return true;
  };
  if (!number("Line: ") || !rest.starts_with('\n')) return false;
  const std::size_t lineEnd = rest.find('\n', 1);
  if (lineEnd == std::string_view::npos) return false;
  rest.remove_prefix(lineEnd + 1);
  if (!number("Column: ")) return false;
  return rest.empty() || (rest.front() == '\n' && rest.find('\n', 1) == std::string_view::npos);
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

// --- entity work, depth and the passes over references

// A document of tests/hostile/make_hostile.py, written into the build folder.
std::string Generated(const std::string& name) {
  std::ifstream file(std::string(KESTREL_HOSTILE_INPUTS) + "/" + name + ".xml", std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

struct TGeneratedCase {
  const char* Name;      // of the document make_hostile.py writes
  std::string Title;     // of the channel when the document reads
  const char* Warning;   // the first warning of a lenient read, "" for none
  std::size_t Warnings;  // how many a lenient read gives (1,000 listed, then a count)
  const char* Failure;   // of any read, "" when the document reads
};

// The reason of a warning "line <n>: <reason>, <how>": what a strict read fails with.
std::string ReasonOf(const std::string& warning) {
  const std::size_t start = warning.find(": ") + 2;
  return warning.substr(start, warning.rfind(", ") - start);
}

// What a load of text ends in: the failure, or the channel's title, each item's title and
// description, and the warnings. event: with an item event that stops nowhere, which makes
// the read stream instead of reading a tree.
std::string Outcome(const std::string& text, bool event) {
  TSimpleRSS rss;
  if (event) rss.SetOnItem([](const TRSSItem&) { return TItemAction::iaContinue; });
  try {
    Load(rss, text);
  } catch (const std::exception& failure) {
    return std::string("failed: ") + failure.what();
  }
  std::string outcome = std::string(rss.Channel()->Required()->Title()) + "\n";
  for (const TRSSItem* item : *rss.Items())
    outcome.append(item->Title()).append(" | ").append(item->Description()).append("\n");
  for (const std::string& warning : rss.Warnings()) outcome += warning + "\n";
  return outcome;
}

class HostileGenerated : public HostileDocument,
                         public ::testing::WithParamInterface<TGeneratedCase> {};

// On a small stack, so that no recursion over the entities' levels can pass unseen.
TEST_P(HostileGenerated, ReadsWithTheBoundsWarningOrFailsCleanly) {
  const TGeneratedCase& c = GetParam();
  const std::string text = Generated(c.Name);
  ASSERT_FALSE(text.empty()) << c.Name;
  RunOnSmallStack([&] {
    ExpectLoadOrFailure(rss, text, c.Failure);
    if (*c.Failure != '\0') {
      ExpectPreviousModelKept(c.Name);
    } else {
      EXPECT_EQ(rss.Channel()->Required()->Title(), c.Title);
      const std::vector<std::string> warnings = rss.Warnings();
      ASSERT_EQ(warnings.size(), c.Warnings);
      if (!warnings.empty()) {
        EXPECT_EQ(warnings.front(), c.Warning);
      }
      TSimpleRSS strict;
      strict.SetStrict(true);
      if (warnings.empty()) {
        EXPECT_NO_THROW(Load(strict, text));
      } else {
        const std::string message = MessageOf<EDOMParseError>([&] { Load(strict, text); });
        EXPECT_EQ(message.substr(0, message.find('\n')), ReasonOf(c.Warning));
      }
    }
    ExpectOutputsHold(text);
  });
}

// A streamed read, or one the stream hands back to the tree, ends as the tree's read does.
TEST_P(HostileGenerated, AStreamedReadEndsAsTheTreeRead) {
  const std::string text = Generated(GetParam().Name);
  RunOnSmallStack([&] { EXPECT_EQ(Outcome(text, true), Outcome(text, false)); });
}

// "x" sixteen times, then references to links 23 down to 0 of a chain, as written.
std::string SixteenLinksExpanded() {
  std::string title(16, 'x');
  for (int link = 23; link >= 0; --link) title += "&c" + std::to_string(link) + ";";
  return title;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, HostileGenerated,
    ::testing::Values(
        // Empty entities cost no byte, but each of their 10^9 and 10^15 references a step;
        // sixteen levels of references over the empty one are seventeen entities deep.
        TGeneratedCase{"empty_fan_out_9_levels", "&e9;",
                       "line 2: Entity '&e9;' not expanded: the document's entities would grow "
                       "beyond 1048576 bytes, left as written",
                       1, ""},
        TGeneratedCase{"empty_fan_out_15_levels", "&e15;",
                       "line 2: Entity '&e15;' not expanded: the document's entities would grow "
                       "beyond 1048576 bytes, left as written",
                       1, ""},
        TGeneratedCase{"empty_fan_out_16_levels", "&e16;",
                       "line 2: Entity '&e16;' not expanded: it refers to itself or nests deeper "
                       "than 16 levels, left as written",
                       1, ""},
        // Links measured through entities over the byte bound do not make the head's 70,000
        // levels pass; neither do references from the innermost link out.
        TGeneratedCase{"chain_70000_measured_through_bombs", "&c0;",
                       "line 2: Entity '&c0;' not expanded: it refers to itself or nests deeper "
                       "than 16 levels, left as written",
                       1001, ""},
        TGeneratedCase{"chain_40_innermost_first", SixteenLinksExpanded(),
                       "line 2: Entity '&c23;' not expanded: it refers to itself or nests deeper "
                       "than 16 levels, left as written",
                       24, ""},
        TGeneratedCase{"chain_25000_every_link_referred_to", "t",
                       "line 2: Entity '&c24983;' not expanded: it refers to itself or nests "
                       "deeper than 16 levels, left as written",
                       1001, ""},
        TGeneratedCase{"ampersands_in_a_value_4_mib", "&a;",
                       "line 2: Entity '&a;' not expanded: the document's entities would grow "
                       "beyond 1048576 bytes, left as written",
                       1, ""},
        TGeneratedCase{"ampersands_in_the_body_4_mib", std::string(std::size_t{4} << 20, '&'), "",
                       0, ""},
        // Read up to the first, which the parser refuses.
        TGeneratedCase{"doctypes_in_the_body_3_mb", "t",
                       "line 1, column 72, byte 71: Error parsing document type declaration, "
                       "read up to there",
                       1, ""},
        TGeneratedCase{"unbalanced_replacement_text", "&x;",
                       "line 2: Entity '&x;' not expanded: its replacement text is not "
                       "well-formed content, left as written",
                       1, ""},
        TGeneratedCase{"entity_name_of_50_characters", "long", "", 0, ""},
        TGeneratedCase{"utf7_declared", "+ADw-script+AD4-alert(1)+ADw-/script+AD4-",
                       "line 1: The encoding 'UTF-7' is refused: it can hide markup from byte "
                       "filters, read as UTF-8",
                       1, ""},
        TGeneratedCase{"encoding_name_of_100_kb", "t",
                       "line 1: The encoding 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...' is "
                       "not supported, read as UTF-8",
                       1, ""}),
    [](const auto& info) { return std::string(info.param.Name); });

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

TEST_P(HostileDepth, AStreamedReadEndsAsTheTreeRead) {
  const TDepthCase& c = GetParam();
  std::string text = c.Head;
  for (int i = 0; i < 100000; ++i) text += c.Open;
  text += "leaf";
  for (int i = 0; i < 100000; ++i) text += c.Close;
  text += c.Tail;
  RunOnSmallStack([&] { EXPECT_EQ(Outcome(text, true), Outcome(text, false)); });
}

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
                   "<i\nColumn: 600018\n<item><item><item><item><item><item>leaf"}),
    [](const auto& info) { return std::string(info.param.Name); });

// --- size

TEST_F(HostileDocument, HundredMegabyteTextNodeReadsWhole) {
  constexpr std::size_t kSize = std::size_t{100} << 20;
  std::string text =
      "<rss><channel><title>T</title><link>l</link><description>d</description><item>"
      "<title>Big</title><description>";
  text.append(kSize, 'x');
  text += "&amp;</description></item></channel></rss>";
  Load(rss, text);
  text.clear();
  text.shrink_to_fit();
  ASSERT_EQ(rss.Items()->Count(), 1);
  std::string_view description = rss.Items()->Items(0)->Description();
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

TEST_P(HostileBytes, AStreamedReadEndsAsTheTreeRead) {
  EXPECT_EQ(Outcome(GetParam().Bytes, true), Outcome(GetParam().Bytes, false));
}

const std::string kLatin1Declaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileBytes,
    ::testing::Values(
        TBytesCase{"InvalidUtf8", Feed("", "caf\xE9!"), "caf\u00E9!",
                   "line 1: Invalid byte sequence for encoding 'UTF-8', read as windows-1252",
                   "Invalid byte sequence for encoding 'UTF-8'\nLine: 1\n"
                   "<rss><channel><title>caf\\xE9!</title><link>\nColumn: 25"},
        TBytesCase{"TruncatedUtf8Sequence", Feed("", "\xE2\x82"), "\u00E2\u201A",
                   "line 1: Invalid byte sequence for encoding 'UTF-8', read as windows-1252",
                   "Invalid byte sequence for encoding 'UTF-8'\nLine: 1\n"
                   "<rss><channel><title>\\xE2\\x82</title><link>l</\nColumn: 22"},
        // Latin-1 declared, UTF-8 written: every byte is valid Latin-1, but text beyond ASCII
        // that is all well-formed UTF-8 is read as the UTF-8 it is, not as "cafÃ©".
        TBytesCase{"Latin1DeclaredUtf8Written", Feed(kLatin1Declaration, "caf\xC3\xA9"),
                   "caf\u00E9",
                   "line 2: The text is UTF-8, not the declared 'ISO-8859-1', read as UTF-8",
                   "The text is UTF-8, not the declared 'ISO-8859-1'\nLine: 2\n"
                   "<rss><channel><title>caf\u00E9</title><link>l\nColumn: 25"},
        TBytesCase{"Utf8DeclaredLatin1Written",
                   Feed("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", "caf\xE9"), "caf\u00E9",
                   "line 2: Invalid byte sequence for encoding 'UTF-8', read as windows-1252",
                   "Invalid byte sequence for encoding 'UTF-8'\nLine: 2\n"
                   "<rss><channel><title>caf\\xE9</title><link>l\nColumn: 25"},
        TBytesCase{"Utf16DeclaredEightBitWritten",
                   Feed("<?xml version=\"1.0\" encoding=\"UTF-16\"?>", "caf\xC3\xA9"), "caf\u00E9",
                   "", ""},
        TBytesCase{"Windows1252UndefinedByte",
                   Feed("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n", "\x81"), "\u0081",
                   "line 2: Invalid byte sequence for encoding 'windows-1252', read as "
                   "windows-1252",
                   "Invalid byte sequence for encoding 'windows-1252'\nLine: 2\n"
                   "<rss><channel><title>\uFFFD</title><link>l</l\nColumn: 22"},
        TBytesCase{"Utf16OddByteCount", Utf16Le(Feed("", "T")) + "!", "T",
                   "line 1: Invalid byte sequence for encoding 'UTF-16LE', read as U+FFFD",
                   "Invalid byte sequence for encoding 'UTF-16LE'\nLine: 1\n"
                   "<rss><channel><title>T</title><link>l</l\nColumn: 111\n"
                   "><category>c</category></channel></rss>\uFFFD"},
        TBytesCase{"NulInText", Feed("", "a\0b"s), "", "",
                   "Invalid character U+0000\nLine: 1\n"
                   "<rss><channel><title>a\\x00b</title><link>l<\nColumn: 23"},
        // Once taken for the end of the text, so the unclosed element after it went unseen.
        TBytesCase{"NulAfterTheRoot", Feed("", "T") + "\0<unclosed>"s, "", "",
                   "Invalid character U+0000\nLine: 1\n"
                   "<rss><channel><title>T</title><link>l</l\nColumn: 111\n"
                   ">c</category></channel></rss>\\x00<unclosed>"},
        TBytesCase{"NulInUtf16", "\xFF\xFE<\0a\0>\0\0\0<\0/\0a\0>\0"s, "", "",
                   "Invalid character U+0000\nLine: 1\n<a>\\x00</a>\nColumn: 4"}),
    [](const auto& info) { return std::string(info.param.Name); });

// --- truncation

TEST_F(HostileDocument, FeedCutAtEveryByteFailsAsAParseErrorAndKeepsTheModel) {
  const std::string feed = Fixture("truncation_feed.xml");
  const std::size_t rootEnd = feed.rfind("</rss>") + 6;
  ASSERT_GT(rootEnd, 1000u);
  rss.SetStrict(true);
  for (std::size_t length = 0; length < rootEnd; ++length) {
    const std::string cut = feed.substr(0, length);
    const std::string message = MessageOf<EDOMParseError>([&] { Load(rss, cut); });
    EXPECT_TRUE(IsParseErrorText(message)) << length << ": " << message;
    ExpectPreviousModelKept("cut at " + std::to_string(length));
  }
  rss.SetStrict(false);
  // The whole document, with or without what follows its root, reads.
  for (const std::size_t length : {rootEnd, feed.size()}) {
    Load(rss, feed.substr(0, length));
    EXPECT_EQ(rss.Channel()->Required()->Title(), "Caf\u00E9 Prices \u20AC");
    EXPECT_EQ(rss.Items()->Count(), 2);
  }
}

// Lenient, a cut either fails as strict mode does or keeps exactly what ends before it: the
// items whose end tag the cut holds whole, and the channel title once its end tag is in.
TEST_F(HostileDocument, FeedCutAtEveryByteStreamsAsTheTreeReads) {
  const std::string feed = Fixture("truncation_feed.xml");
  for (std::size_t length = 0; length <= feed.size(); ++length) {
    const std::string cut = feed.substr(0, length);
    EXPECT_EQ(Outcome(cut, true), Outcome(cut, false)) << "cut at " << length;
  }
}

TEST_F(HostileDocument, FeedCutAtEveryByteKeepsWhatEndsBeforeTheCut) {
  const std::string feed = Fixture("truncation_feed.xml");
  const std::size_t rootEnd = feed.rfind("</rss>") + 6;
  const std::size_t titleEnd = feed.find("</title>") + 8;
  const std::string titles[] = {"Espresso machine", "Grinder"};
  std::size_t recovered = 0;
  for (std::size_t length = 0; length < rootEnd; ++length) {
    const std::string cut = feed.substr(0, length);
    const std::string context = "cut at " + std::to_string(length);
    try {
      Load(rss, cut);
    } catch (const EDOMParseError& error) {
      EXPECT_TRUE(IsParseErrorText(error.what())) << context << ": " << error.what();
      ExpectPreviousModelKept(context);
      continue;
    }
    ++recovered;
    std::size_t ended = 0;
    for (std::size_t at = cut.find("</item>"); at != std::string::npos;
         at = cut.find("</item>", at + 1))
      ++ended;
    ASSERT_EQ(rss.Items()->Count(), static_cast<int>(ended)) << context;
    for (std::size_t i = 0; i < ended; ++i)
      EXPECT_EQ(rss.Items()->Items(static_cast<int>(i))->Title(), titles[i]) << context;
    EXPECT_EQ(rss.Channel()->Required()->Title(),
              length >= titleEnd ? "Caf\u00E9 Prices \u20AC" : "")
        << context;
    // A cut inside a character also gives the encoding's repair.
    EXPECT_THAT(rss.Warnings(), ::testing::Contains(HasSubstr(", read up to there"))) << context;
    EXPECT_TRUE(rss.XMLFile()->Fault().has_value()) << context;
  }
  // Every cut after the first complete element of the channel recovers.
  EXPECT_EQ(recovered, rootEnd - titleEnd);
}

}  // namespace
