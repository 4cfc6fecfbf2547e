// Separate feed components in separate threads at once: each thread reads its own document
// (a different format each), writes it with every writer and reads what it wrote back, while
// the others do the same. Built and run under ThreadSanitizer by tools/test.sh, which then
// reports any data race in the library's shared state (language table, identifier source,
// date conversion, locale names).
#include <gtest/gtest.h>

#include <functional>
#include <latch>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "feed/simple_rss.h"
#include "tests/support/test_data.h"

namespace simplerss {
namespace {

struct TDocument {
  const char* Fixture;
  TXMLType Type;
};

const TDocument kDocuments[] = {
    {"golden/rss_news_feed.xml", xtRSS},
    {"golden/rdf_site_feed.xml", xtRDF},
    {"golden/atom_feed_with_head.xml", xtAtom},
    {"golden/itunes_podcast_feed.xml", xtiTunes},
};

using TGenerate = std::function<void(TSimpleRSS&)>;
const TGenerate kWriters[] = {
    [](TSimpleRSS& rss) { TSimpleParserRSS(&rss).Generate(); },
    [](TSimpleRSS& rss) { TSimpleParserRDF(&rss).Generate(); },
    [](TSimpleRSS& rss) { TSimpleParserAtom(&rss).Generate(); },
    [](TSimpleRSS& rss) { TSimpleParseriTunes(&rss).Generate(); },
};

// What one round in one thread saw; compared with the same round run alone.
struct TRound {
  std::string Title;
  int Items = 0;
  TXMLType Type = xtRSS;
  std::vector<std::string> RereadTitles;  // the title read back from each writer's document
  bool operator==(const TRound&) const = default;
};

TRound RunRound(const std::string& bytes) {
  TRound round;
  TSimpleRSS rss;
  rss.LoadFromMemory(bytes);
  round.Title = rss.Channel()->Required()->Title();
  round.Items = rss.Items()->Count();
  round.Type = rss.XMLType();
  for (const TGenerate& generate : kWriters) {
    generate(rss);
    TSimpleRSS reread;
    reread.LoadFromMemory(rss.XMLFile()->SaveToString());
    round.RereadTitles.emplace_back(reread.Channel()->Required()->Title());
  }
  // New items draw fresh identifiers from the library's shared random source.
  for (int i = 0; i < 8; ++i) rss.Items()->Add();
  return round;
}

TEST(FeedsInThreads, SeparateComponentsReadAndWriteAtOnce) {
  constexpr int kThreadsPerDocument = 2;
  constexpr int kRounds = 20;
  const int threadCount = static_cast<int>(std::size(kDocuments)) * kThreadsPerDocument;

  std::vector<std::string> bytes;
  std::vector<TRound> alone;
  for (const TDocument& document : kDocuments) {
    bytes.push_back(kestrel::testing::TestDataBytes(document.Fixture));
    alone.push_back(RunRound(bytes.back()));
    EXPECT_EQ(alone.back().Type, document.Type) << document.Fixture;
    EXPECT_GT(alone.back().Items, 0) << document.Fixture;
  }

  std::latch start(threadCount);
  std::vector<std::vector<TRound>> seen(static_cast<std::size_t>(threadCount));
  std::vector<std::string> failures(static_cast<std::size_t>(threadCount));
  std::vector<std::thread> threads;
  for (int t = 0; t < threadCount; ++t) {
    threads.emplace_back([&, t] {
      const std::size_t which = static_cast<std::size_t>(t) % bytes.size();
      start.arrive_and_wait();
      try {
        for (int round = 0; round < kRounds; ++round) seen[t].push_back(RunRound(bytes[which]));
      } catch (const std::exception& error) {
        failures[t] = error.what();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  for (int t = 0; t < threadCount; ++t) {
    const std::size_t which = static_cast<std::size_t>(t) % bytes.size();
    EXPECT_EQ(failures[t], "") << "thread " << t;
    ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kRounds)) << "thread " << t;
    for (const TRound& round : seen[t])
      EXPECT_EQ(round, alone[which]) << "thread " << t << ": " << kDocuments[which].Fixture;
  }
}

// Everything a reader of the model sees, read through const: the parts a feed leaves out
// included, which a const getter must answer without making them.
std::string Digest(const TSimpleRSS& rss) {
  std::ostringstream out;
  const TRSSChannel& channel = *rss.Channel();
  out << channel.Required()->Title() << '|' << channel.Optional()->PubDate()->UnixTime() << '|'
      << channel.iTunes()->Author() << '|' << channel.Podcast()->GUID() << '|'
      << channel.Authors()->size() << '\n';
  for (const TRSSItem* item : *rss.Items()) {
    const TRSSItemParts& parts = *item->Parts();
    out << item->Title() << '|' << item->GUID()->GUID() << '|' << item->PubDate()->UnixTime() << '|'
        << parts.Content()->Value().size() << '|' << parts.Summary()->Type() << '|'
        << item->iTunes()->Author() << '|' << item->iTunes()->KeyWords()->size() << '|'
        << item->Podcast()->SeasonName() << '|' << item->Categories()->size();
    for (const TRSSPerson* person : *parts.Authors()) out << '|' << person->Name();
    for (const TRSSFile* file : *parts.Enclosures()) out << '|' << file->URL();
    for (const TRSSLink* link : *parts.Links()) out << '|' << link->Href();
    out << '\n';
  }
  return out.str();
}

// One model of each format, each read by eight threads at once through const access only.
TEST(FeedsInThreads, EightThreadsReadOneSharedModel) {
  constexpr int kThreads = 8;
  for (const TDocument& document : kDocuments) {
    TSimpleRSS loaded;
    loaded.LoadFromMemory(kestrel::testing::TestDataBytes(document.Fixture));
    const TSimpleRSS& shared = loaded;
    std::latch start(kThreads);
    std::vector<std::string> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        start.arrive_and_wait();
        for (int round = 0; round < 5; ++round) seen[t] = Digest(shared);
      });
    for (std::thread& thread : threads) thread.join();
    const std::string alone = Digest(shared);
    EXPECT_GT(shared.Items()->size(), 0u) << document.Fixture;
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(seen[t], alone) << document.Fixture << " " << t;
    // Reading made none of the parts the feed left out.
    if (document.Type != xtiTunes) {
      for (const TRSSItem* item : *shared.Items())
        EXPECT_FALSE(item->HasiTunes()) << document.Fixture;
    }
  }
}

}  // namespace
}  // namespace simplerss
