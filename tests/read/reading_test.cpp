// Tests of one read of a document beyond its rows: what a read keeps of a document that stops
// being well-formed part way, and the item event that sees each item and may end the read.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "feed/simple_rss.h"
#include "tests/support/exception_message.h"

namespace simplerss {
namespace {

// Opens rss and channel and closes neither, so a test can add items and then either end the
// document properly or cut it off. It is 99 bytes on one line. Expected columns and byte offsets
// in this file depend on that length, so editing the text means working them out again.
const std::string kChannelHead =
    "<rss version=\"2.0\"><channel><title>T</title><link>http://x.test/</link>"
    "<description>D</description>";

// The title goes in unescaped, so it must hold no markup. With a three-letter title the result is
// 59 bytes, a number that the expected fault positions rely on.
std::string Item(const std::string& title) {
  return "<item><title>" + title + "</title><description>d</description></item>";
}

// Builds its own strings from the titles, so the result can be compared after the component has
// changed or loaded something else.
std::vector<std::string> Titles(const TSimpleRSS& rss) {
  std::vector<std::string> titles;
  for (const TRSSItem* item : *rss.Items()) titles.emplace_back(item->Title());
  return titles;
}

// Recovery ------------------------------------------------------------------------------------

TEST(Recovery, ABrokenDocumentKeepsTheChannelAndTheItemsThatEndBeforeTheFault) {
  // The length is 99 for the head plus twice 59 for the items. Positions follow from it: the first
  // row adds 16 bytes, making 233, and its fault is on the last one, column 233 and byte 232.
  // Columns count from one and bytes from zero. In the row with the wrong end tag, 22 bytes come
  // before "</", so the name starts at byte 217 + 22 + 2 = 241.
  const std::string two = kChannelHead + Item("one") + Item("two");  // 217 bytes
  struct {
    const char* Shows;
    std::string Document;
    std::vector<std::string> Titles;
    // Holds the message without its ending; the loop adds ", read up to there", which is the same
    // in each row. On a later line the column starts again at one, but the byte still counts from
    // the start of the document, newlines included: the last row has 99 + 1 + 59 + 1 + 6 + 1 =
    // 167.
    std::string Warning;
  } const cases[] = {
      {"cut inside an item's text: the item is left out",
       two + "<item><title>thr",
       {"one", "two"},
       "line 1, column 233, byte 232: Start-end tags mismatch"},
      {"cut just after an item's end tag: the item is kept",
       two,
       {"one", "two"},
       "line 1, column 217, byte 216: Start-end tags mismatch"},
      {"cut inside an item's end tag",
       two + "<item><title>3</title></ite",
       {"one", "two"},
       "line 1, column 242, byte 241: Start-end tags mismatch"},
      {"an unescaped '<' in a text",
       two + "<item><title>a < b</title></item>" + Item("four"),
       {"one", "two"},
       "line 1, column 234, byte 233: Could not determine tag type"},
      {"an end tag that closes another element",
       two + "<item><title>3</title></entry>" + Item("four"),
       {"one", "two"},
       "line 1, column 242, byte 241: Start-end tags mismatch"},
      {"markup-like text in CDATA, a comment and an attribute does not end the cut item",
       two + "<item><title><![CDATA[</item>]]></title><!-- </item> -->"
             "<enclosure url=\"http://x.test/a>b\" length=\"1\" type=\"a/b\"/><guid>g",
       {"one", "two"},
       "line 1, column 338, byte 337: Start-end tags mismatch"},
      {"a channel element cut after the items is left out, the items kept",
       two + "<image><url>http://x.test/i.png</url><title>I",
       {"one", "two"},
       "line 1, column 262, byte 261: Start-end tags mismatch"},
      {"a second root element: the first is read whole",
       two + "</channel></rss><rss/>",
       {"one", "two"},
       "line 1, column 234, byte 233: Only one top level element is allowed in an XML document"},
      {"the fault on a later line names that line",
       kChannelHead + "\n" + Item("one") + "\n<item>\n<",
       {"one"},
       "line 4, column 1, byte 167: Start-end tags mismatch"},
  };
  for (const auto& c : cases) {
    TSimpleRSS rss;
    rss.LoadFromMemory(c.Document);
    EXPECT_EQ(Titles(rss), c.Titles) << c.Shows;
    EXPECT_EQ(rss.Channel()->Required()->Title(), "T") << c.Shows;
    // Comparing the whole list and not just searching it proves that the fault is the only
    // warning. An item that was cut must not also be reported for the fields it lacks.
    EXPECT_EQ(rss.Warnings(), std::vector<std::string>{c.Warning + ", read up to there"})
        << c.Shows;
    // Fault is set when a lenient read recovered, which lets a caller tell a shortened document
    // from a complete one without searching the warning texts.
    ASSERT_TRUE(rss.XMLFile()->Fault().has_value()) << c.Shows;
    // Matters for the row cut inside the image: its url was complete, yet the element as a whole
    // was not, so it is left out like a cut item. The other rows have no image.
    EXPECT_FALSE(rss.Channel()->Optional()->Image()->Include()) << c.Shows;
  }
}

// The cut falls in a different place in each format. In the RDF and Atom rows the second item
// already has a whole title when the text ends, and it is still dropped: an item counts only once
// its end tag has been read.
TEST(Recovery, EveryFormatKeepsTheItemsBeforeTheFault) {
  struct {
    const char* Format;
    std::string Document;
    std::vector<std::string> Titles;
  } const cases[] = {
      {"RSS", kChannelHead + Item("one") + "<item><title>two", {"one"}},
      {"iTunes",
       "<rss xmlns:itunes=\"http://www.itunes.com/dtds/podcast-1.0.dtd\"><channel>"
       "<title>T</title><link>l</link><description>D</description>" +
           Item("one") + "<item><itunes:author>A</itunes:author><title>two",
       {"one"}},
      {"RDF",
       "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
       "xmlns=\"http://purl.org/rss/1.0/\"><channel><title>T</title><link>l</link>"
       "<description>D</description></channel>" +
           Item("one") + "<item><title>two</title><link>l",
       {"one"}},
      {"Atom",
       "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>T</title>"
       "<entry><title>one</title><content>c</content></entry>"
       "<entry><title>two</title><content>c",
       {"one"}},
  };
  for (const auto& c : cases) {
    TSimpleRSS rss;
    rss.LoadFromMemory(c.Document);
    EXPECT_EQ(Titles(rss), c.Titles) << c.Format;
    EXPECT_EQ(rss.Channel()->Required()->Title(), "T") << c.Format;
    ASSERT_EQ(rss.Warnings().size(), 1u) << c.Format;
    // Each format puts the fault at another position, so only the common ending is checked here.
    // The exact positions are covered by the test above.
    EXPECT_TRUE(rss.Warnings()[0].ends_with(", read up to there")) << c.Format;
  }
}

// Recovery does not excuse a complete item from its checks. The second item ends properly, so it
// is kept and gets the usual warning, while the cut third item gives none. The fault comes first
// in the list, ahead of the field warnings. Its byte is 99 + 59 + 41 + 16 - 1 = 214.
TEST(Recovery, TheRequiredFieldChecksHoldForTheItemsKept) {
  TSimpleRSS rss;
  rss.LoadFromMemory(kChannelHead + Item("one") + "<item><link>http://x.test/2</link></item>" +
                     "<item><title>cut");
  EXPECT_EQ(rss.Items()->Count(), 2);
  EXPECT_EQ(rss.Warnings(),
            (std::vector<std::string>{
                "line 1, column 215, byte 214: Start-end tags mismatch, read up to there",
                "item 2: Required Field Missing. Field: item -> title"}));
}

// Recovery needs lenient mode and at least one complete element to keep. The first row has a
// complete item but is strict; the other two are lenient but have nothing finished inside the
// channel. In each case the parse error reaches the caller.
TEST(Recovery, StrictModeAndADocumentWithNothingCompleteKeepTheFailure) {
  struct {
    std::string Document;
    bool Strict;
    std::string Message;
  } const cases[] = {
      {kChannelHead + Item("one") + "<item><title>two", true,
       "Start-end tags mismatch\nLine: 1\n<rss version=\"2.0\"><channel><title>T</ti\n"
       "Column: 174\nn>d</description></item><item><title>two"},
      {"<rss><channel><title>cut", false,
       "Start-end tags mismatch\nLine: 1\n<rss><channel><title>cut\nColumn: 24"},
      {"<rss><channel></rss>", false,
       "Start-end tags mismatch\nLine: 1\n<rss><channel></rss>\nColumn: 17"},
  };
  for (const auto& c : cases) {
    TSimpleRSS rss;
    rss.SetStrict(c.Strict);
    // The message quotes the first 40 characters of the line. On the long line it also quotes 40
    // characters around the fault, here the last 40, since the fault is at the very end (99 + 59 +
    // 16 = column 174). The short documents fit in the first quote, so the second is absent.
    EXPECT_THROW_MSG(rss.LoadFromMemory(c.Document), EDOMParseError, c.Message);
    // After a failed load the XML file is inactive and has no fault recorded. Fault therefore
    // means "recovered" and not "failed", and the exception is the only report of the error.
    EXPECT_FALSE(rss.XMLFile()->Active());
    EXPECT_FALSE(rss.XMLFile()->Fault().has_value());
  }
}

// A document of 5,000 good items and then one broken one, written out as generated feeds are.
std::string LargeDocument(const std::string& separator, const std::string& brokenItem) {
  std::string document = kChannelHead;
  for (int i = 1; i <= 5000; ++i) document += separator + Item("item " + std::to_string(i));
  // One good item follows the broken one, so a reader that skipped the fault and carried on would
  // end up with 5001 items and fail the count.
  return document + separator + brokenItem + separator + Item("after") + "</channel></rss>";
}

TEST(Recovery, ALargeFeedBrokenAfter5000ItemsKeepsThe5000) {
  const std::string lines = LargeDocument("\n", "<item><title>AT&T < Verizon</title></item>");
  TSimpleRSS rss;
  rss.LoadFromMemory(lines);
  ASSERT_EQ(rss.Items()->Count(), 5000);
  EXPECT_EQ(rss.Items()->Items(4999)->Title(), "item 5000");
  // The parser reports the character after the "<", hence the + 1. Thirteen characters of tags and
  // the five of "AT&T " come first, so the "<" is in column 19 and the fault in column 20. The
  // bare "&" before it is not what gets reported.
  const std::size_t fault = lines.find("< Verizon") + 1;
  EXPECT_EQ(rss.Warnings(),
            std::vector<std::string>{"line 5002, column 20, byte " + std::to_string(fault) +
                                     ": Could not determine tag type, read up to there"});
}

TEST(Recovery, AMinifiedFeedsErrorShowsTheTextAroundTheFault) {
  const std::string minified = LargeDocument("", "<item><title>a</titel></item>");
  // Skips the "</" so that the offset points at the name, where a mismatched end tag is reported.
  const std::size_t fault = minified.find("</titel>") + 2;  // the name that does not match
  TSimpleRSS rss;
  rss.SetStrict(true);
  // With the whole feed on one line the start of the line says nothing about the fault, so the
  // message also quotes 40 characters around it: 20 before the wrong name and 20 from it on. The
  // column is the zero-based offset plus one.
  EXPECT_THROW_MSG(rss.LoadFromMemory(minified), EDOMParseError,
                   "Start-end tags mismatch\nLine: 1\n<rss version=\"2.0\"><channel><title>T</ti"
                   "\nColumn: " +
                       std::to_string(fault + 1) + "\ntem><item><title>a</titel></item><item><");
  // The same component is used again after its failure. The lenient load must start afresh and
  // give 5000 items, with nothing left over from the strict attempt.
  rss.SetStrict(false);
  rss.LoadFromMemory(minified);
  EXPECT_EQ(rss.Items()->Count(), 5000);
}

// Item event ----------------------------------------------------------------------------------

struct TFormatDocument {
  const char* Format;
  std::string Document;
};

// Three items titled one, two, three in each format, the last channel element after them.
std::vector<TFormatDocument> ThreeItemDocuments() {
  // Shared by the three formats that use item elements; Atom spells out its own entries. The ttl
  // placed after the items is a marker: if it was read, the reader went on past the last item, and
  // if not, it stopped before.
  const std::string items = Item("one") + Item("two") + Item("three");
  return {
      {"RSS", kChannelHead + items + "<ttl>5</ttl></channel></rss>"},
      {"iTunes",
       "<rss xmlns:itunes=\"http://www.itunes.com/dtds/podcast-1.0.dtd\"><channel>"
       "<title>T</title><link>l</link><description>D</description>" +
           items + "<ttl>5</ttl></channel></rss>"},
      {"RDF",
       "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
       "xmlns=\"http://purl.org/rss/1.0/\"><channel><title>T</title><link>l</link>"
       "<description>D</description></channel>" +
           items + "<ttl>5</ttl></rdf:RDF>"},
      {"Atom",
       "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>T</title>"
       "<entry><title>one</title><content>c</content></entry>"
       "<entry><title>two</title><content>c</content></entry>"
       "<entry><title>three</title><content>c</content></entry><ttl>5</ttl></feed>"},
  };
}

TEST(ItemEvent, IsCalledWithEachItemInDocumentOrderInEveryFormat) {
  for (const TFormatDocument& c : ThreeItemDocuments()) {
    TSimpleRSS rss;
    std::vector<std::string> seen;
    std::vector<int> counts;
    // The handler captures the component and looks at its list during the load. The item must
    // already be in the list, in last place, when the event comes, so the counts run 1, 2, 3 and
    // the address equals that of the last entry.
    rss.SetOnItem([&](const TRSSItem& item) {
      seen.emplace_back(item.Title());
      counts.push_back(rss.Items()->Count());
      EXPECT_EQ(&item, rss.Items()->Items(rss.Items()->Count() - 1)) << c.Format;
      return TItemAction::iaContinue;
    });
    rss.LoadFromMemory(c.Document);
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "two", "three"})) << c.Format;
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3})) << c.Format;
    // Reading the ttl shows that iaContinue on the last item lets the reader finish the channel.
    EXPECT_EQ(rss.Channel()->Optional()->TTL(), 5) << c.Format;
  }
}

TEST(ItemEvent, StopEndsTheReadWithTheItemsSoFarAndNoFailure) {
  for (const TFormatDocument& c : ThreeItemDocuments()) {
    TSimpleRSS rss;
    int calls = 0;
    bool parsed = false;
    rss.SetOnParseXML([&](TSimpleRSS*) { parsed = true; });
    rss.SetOnItem([&](const TRSSItem&) {
      // The item on which the handler answers iaStop is kept: the second call stops the read and
      // two items remain, not one.
      return ++calls == 2 ? TItemAction::iaStop : TItemAction::iaContinue;
    });
    rss.LoadFromMemory(c.Document);
    EXPECT_EQ(calls, 2) << c.Format;
    EXPECT_EQ(Titles(rss), (std::vector<std::string>{"one", "two"})) << c.Format;
    // A stopped read counts as a completed load, so the parse event still fires and no exception
    // comes out.
    EXPECT_TRUE(parsed) << c.Format;
    EXPECT_EQ(rss.Channel()->Required()->Title(), "T") << c.Format;
    // The channel element after the items is not read.
    EXPECT_FALSE(rss.Channel()->Optional()->IncludeTTL()) << c.Format;
    // The event is kept: the next load stops again.
    calls = 0;
    rss.LoadFromMemory(c.Document);
    // Two and not four: a second load replaces the items of the first. The call counter had to be
    // reset for the handler to stop at the second item again.
    EXPECT_EQ(rss.Items()->Count(), 2) << c.Format;
  }
}

// The first and last rows load the same text, and only the mode differs. Strict rejects it before
// telling even the complete first item; lenient recovers and tells that item but not the cut one.
TEST(ItemEvent, IsNotCalledForAFailedLoadNorForAnItemTheFaultCuts) {
  const std::string cut = kChannelHead + Item("one") + "<item><title>two";
  struct {
    const char* Shows;
    std::string Document;
    bool Strict;
    std::vector<std::string> Seen;
  } const cases[] = {
      {"not well-formed, strict", cut, true, {}},
      {"an unknown format", "<html><body/></html>", false, {}},
      {"recovered: the cut item is left out", cut, false, {"one"}},
  };
  for (const auto& c : cases) {
    TSimpleRSS rss;
    rss.SetStrict(c.Strict);
    std::vector<std::string> seen;
    rss.SetOnItem([&](const TRSSItem& item) {
      seen.emplace_back(item.Title());
      return TItemAction::iaContinue;
    });
    // The first two rows are expected to throw and the last is not. The exception is swallowed
    // because only the events matter here. The catch has to cover the parse error of the strict
    // row too, so that type must derive from ESimpleRSSError.
    try {
      rss.LoadFromMemory(c.Document);
    } catch (const ESimpleRSSError&) {
    }
    EXPECT_EQ(seen, c.Seen) << c.Shows;
  }
}

// Here the document is well-formed and only a required field is absent, so reading starts and the
// first item is told before the second one fails. The failing item gets no event, and the third is
// never reached. A handler must expect that a load can still fail after it has been called.
TEST(ItemEvent, AStrictFailureInAnItemComesAfterTheEventsOfTheItemsBeforeIt) {
  TSimpleRSS rss;
  rss.SetStrict(true);
  std::vector<std::string> seen;
  rss.SetOnItem([&](const TRSSItem& item) {
    seen.emplace_back(item.Title());
    return TItemAction::iaContinue;
  });
  EXPECT_THROW_MSG(rss.LoadFromMemory(kChannelHead + Item("one") + "<item><link>l</link></item>" +
                                      Item("three") + "</channel></rss>"),
                   ESimpleRSSException, "Required Field Missing. Field: item -> title");
  EXPECT_EQ(seen, std::vector<std::string>{"one"});
}

// A channel of count items ("item 0" ...), far more text than the parse takes at once, then
// tail.
std::string ManyItems(int count, const std::string& tail) {
  std::string text = kChannelHead;
  // Counts from zero, so the number in a title equals the item's index, unlike LargeDocument,
  // which counts from one.
  for (int i = 0; i < count; ++i) text += Item("item " + std::to_string(i));
  return text + tail;
}

TEST(ItemEvent, StopEndsTheParseItself) {
  // Broken far past the items the event wants: a stopped read never parses that far.
  const std::string document = ManyItems(5000, "<item><title>cut</item></channel></rss>");
  // The control run: without an event the read goes through to the fault and reports it. This
  // proves that the document really is broken, so the empty warning list of the stopped read below
  // means something.
  TSimpleRSS whole;
  whole.LoadFromMemory(document);
  EXPECT_EQ(whole.Items()->Count(), 5000);
  ASSERT_FALSE(whole.Warnings().empty());
  EXPECT_NE(whole.Warnings().back().find("read up to there"), std::string::npos);

  TSimpleRSS rss;
  rss.SetOnItem([](const TRSSItem& item) {
    // Index counts from zero, so the stop comes at the second item, which is kept.
    return item.Index() == 1 ? TItemAction::iaStop : TItemAction::iaContinue;
  });
  rss.LoadFromMemory(document);
  EXPECT_EQ(Titles(rss), (std::vector<std::string>{"item 0", "item 1"}));
  // No warning may appear, because the stop came long before the fault was parsed. A reader that
  // parsed everything first and only then raised events would fail here.
  EXPECT_EQ(rss.Warnings(), std::vector<std::string>{});
  // The document is there all the same, parsed (and recovered) when asked for.
  EXPECT_EQ(rss.XMLFile()->DocumentElement().NodeName(), "rss");
  // Must come after the request for the root element, which is what makes the rest of the document
  // parse and the fault show up. The component's own list was empty just before, so the warnings
  // of the XML file are a separate list.
  EXPECT_EQ(rss.XMLFile()->Warnings(), whole.XMLFile()->Warnings());
}

// A lenient streamed read can meet the fault after it has already told some items. The recovered
// tree is then read from the start, so the reader has to remember how many were told and stay
// silent for those. The handler sees one unbroken sequence.
TEST(ItemEvent, ARereadOfABrokenDocumentTellsNoItemTwice) {
  // The stream reads the first items before it meets the fault; the read over the recovered
  // tree then tells only the items the stream had not.
  const std::string document = ManyItems(3000, "<item><title>cut");
  TSimpleRSS rss;
  std::vector<std::string> seen;
  rss.SetOnItem([&](const TRSSItem& item) {
    seen.emplace_back(item.Title());
    return TItemAction::iaContinue;
  });
  rss.LoadFromMemory(document);
  EXPECT_EQ(rss.Items()->Count(), 3000);
  // Comparing the two lists catches an item told twice, one left out and a wrong order, none of
  // which the count of 3000 would show.
  EXPECT_EQ(seen, Titles(rss));
}

TEST(StreamedRead, AFeedLinkAfterTheEntriesIsReadWithTheFirst) {
  // The walk for the feed's links sees only what is parsed when the first link is read; the
  // one after thousands of entries is found all the same.
  std::string document =
      "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>T</title>"
      "<link rel=\"self\" href=\"http://a/self\"/>";
  for (int i = 0; i < 3000; ++i)
    document += "<entry><title>e" + std::to_string(i) + "</title><content>c</content></entry>";
  // This second link comes thousands of entries after the first, so it cannot have been parsed yet
  // when the first is handled.
  document += "<link rel=\"alternate\" href=\"http://a/\"/></feed>";
  TSimpleRSS rss;
  // With an item event the read streams.
  int told = 0;
  rss.SetOnItem([&](const TRSSItem&) {
    ++told;
    return TItemAction::iaContinue;
  });
  rss.LoadFromMemory(document);
  EXPECT_EQ(told, 3000);
  EXPECT_EQ(rss.Items()->Count(), 3000);
  // Exactly two: the late link is found, and the early one is not added again when the links are
  // looked at a second time.
  ASSERT_EQ(rss.Channel()->Links()->Count(), 2);
  EXPECT_EQ(rss.Channel()->Links()->Items(1)->Href(), "http://a/");
  // The channel link comes from the alternate link although the self link stands first, so the
  // early choice must give way once the later link is known.
  EXPECT_EQ(rss.Channel()->Required()->Link(), "http://a/");
}

// An exception from the handler leaves the load with its own type and text. It is not wrapped in a
// feed exception and not turned into a warning, even though the component is lenient.
TEST(ItemEvent, AnExceptionItThrowsEndsTheReadAndIsPassedOn) {
  TSimpleRSS rss;
  rss.SetOnItem([](const TRSSItem& item) -> TItemAction {
    if (item.Title() == "two") throw std::runtime_error("enough");
    return TItemAction::iaContinue;
  });
  EXPECT_THROW_MSG(rss.LoadFromMemory(kChannelHead + Item("one") + Item("two") + Item("three") +
                                      "</channel></rss>"),
                   std::runtime_error, "enough");
  // The item was added before its event, so "two" is still in the list after the throw, and
  // "three" was never read. What was read up to then remains usable.
  EXPECT_EQ(Titles(rss), (std::vector<std::string>{"one", "two"}));
}

}  // namespace
}  // namespace simplerss

// Kept texts ------------------------------------------------------------------------------------

namespace simplerss {
namespace {

// The texts an item keeps outlive the document they were read from, survive the component's
// move, and stay valid in a copy made after the component is gone (the sanitizer build reads
// freed memory as a failure).
TEST(KeptTexts, OutliveTheDocumentAndTheComponentsMove) {
  // Needs to be long: a short string is commonly stored inside the string object itself, which
  // could hide a title that still points into freed memory.
  const std::string longTitle = "A title long enough that no string keeps it inline";
  // The second title is a CDATA section followed by plain text and has to come back joined as
  // "xy". Those two pieces are not adjacent in the document, so the title cannot simply be a view
  // of one stretch of it.
  std::string document = kChannelHead + Item(longTitle) + "<item><title><![CDATA[x]]>y</title>" +
                         "<enclosure url=\"http://x.test/a.mp3\" type=\"audio/mpeg\"/>" +
                         "<description>d</description></item></channel></rss>";
  TSimpleRSS rss;
  rss.LoadFromMemory(document);
  document.assign(document.size(), '#');  // the caller's buffer: never viewed
  rss.ClearXML();                         // the document and its parsed text
  // The order of these steps is the test: load, overwrite the input, drop the document, then move.
  // From here on only the moved component is used, so its texts must rest on storage that came
  // along with it.
  TSimpleRSS moved(std::move(rss));
  ASSERT_EQ(moved.Items()->size(), 2u);
  const TRSSItem* second = moved.Items()->Items(1);
  EXPECT_EQ(Titles(moved), (std::vector<std::string>{longTitle, "xy"}));
  EXPECT_EQ(second->Enclosure()->URL(), "http://x.test/a.mp3");
  // The same enclosure is reached in two ways, through the item's single enclosure and through the
  // list in its parts. Both must survive the move.
  EXPECT_EQ(second->Parts()->Enclosures()->Items(0)->URL(), "http://x.test/a.mp3");
  EXPECT_EQ(second->Enclosure()->EnclosureType(), "audio/mpeg");
}

// A setter owns what it is given: the caller's string may change or go.
TEST(KeptTexts, SettersOwnACopy) {
  TSimpleRSS rss;
  rss.LoadFromMemory(kChannelHead + Item("read") + "</channel></rss>");
  TRSSItem* item = rss.Items()->Items(0);
  {
    std::string title = "set by the caller, long enough for a heap block";
    item->SetTitle(title);
    // Overwriting the string and then letting it go out of scope covers both risks: a setter that
    // kept a reference would show '#' characters or read freed memory.
    title.assign(title.size(), '#');
  }
  EXPECT_EQ(item->Title(), "set by the caller, long enough for a heap block");
  EXPECT_TRUE(item->IncludeTitle());
  // Setting an empty title also clears IncludeTitle, so for this setter empty and absent are the
  // same.
  item->SetTitle("");
  EXPECT_EQ(item->Title(), "");
  // Even an empty title has a non-null data pointer, so callers may hand it to code that does not
  // accept null.
  EXPECT_NE(item->Title().data(), nullptr);
  EXPECT_FALSE(item->IncludeTitle());
}

}  // namespace
}  // namespace simplerss
