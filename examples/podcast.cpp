// podcast: a podcast's iTunes and podcast-namespace data, of the channel and of each episode.
// Reading them through const makes nothing: an episode without them reads empty parts.
#include <feed/simple_rss.h>

#include <iostream>

int main() {
  simplerss::TSimpleRSS rss;
  rss.LoadFromMemory(R"(<rss xmlns:itunes="http://www.itunes.com/dtds/podcast-1.0.dtd"
    xmlns:podcast="https://podcastindex.org/namespace/1.0"><channel>
  <title>Harbour radio</title><link>https://harbour.example/</link><description>D</description>
  <itunes:author>Ann Reed</itunes:author><podcast:guid>b6e1c1b9-6bd2-5d4b-9a0c-7c4f5b0a1e2d</podcast:guid>
  <item><title>Episode 1</title><itunes:duration>12:34</itunes:duration>
    <podcast:season name="Winter">1</podcast:season></item>
  <item><title>Trailer</title></item>
</channel></rss>)");
  const simplerss::TSimpleRSS& podcast = rss;
  std::cout << podcast.Channel()->iTunes()->Author() << ", " << podcast.Channel()->Podcast()->GUID()
            << '\n';
  for (const simplerss::TRSSItem* episode : *podcast.Items())
    std::cout << episode->Title() << ": " << episode->iTunes()->Duration()->Duration()
              << ", season '" << episode->Podcast()->SeasonName() << "'\n";
}
