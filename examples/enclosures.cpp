// enclosures: every media file of an item with its address and, where the feed gave them, its
// length in bytes and media type (std::optional and empty text when not).
#include <feed/simple_rss.h>

#include <iostream>

int main() {
  simplerss::TSimpleRSS rss;
  rss.LoadFromMemory(
      R"(<rss><channel><title>Harbour radio</title><link>https://harbour.example/</link>
  <description>D</description>
  <item><title>Episode 1</title>
    <enclosure url="https://harbour.example/1.mp3" length="1234567" type="audio/mpeg"/>
    <enclosure url="https://harbour.example/1.ogg"/></item>
</channel></rss>)");
  for (const simplerss::TRSSFile* file : *rss.Items()->Items(0)->Enclosures())
    std::cout << file->URL() << " "
              << (file->Length() ? std::to_string(*file->Length()) + " bytes" : "length unknown")
              << " " << (file->Type().empty() ? "type unknown" : file->Type()) << '\n';
}
