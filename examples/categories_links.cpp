// categories_links: every category of an entry and every link with its relation, type and
// title, as Atom gives them; Link() is the first alternate link.
#include <feed/simple_rss.h>

#include <iostream>

int main() {
  simplerss::TSimpleRSS rss;
  rss.LoadFromMemory(R"(<feed xmlns="http://www.w3.org/2005/Atom"><title>Harbour log</title>
  <entry><title>Night watch</title>
    <category term="weather"/><category term="safety" scheme="https://harbour.example/tags"/>
    <link href="https://harbour.example/night"/>
    <link rel="related" type="text/html" title="Tides" href="https://harbour.example/tides"/>
  </entry>
</feed>)");
  const simplerss::TRSSItem& entry = *rss.Items()->Items(0);
  for (const simplerss::TRSSItemCategory* category : *entry.Categories())
    std::cout << "category " << category->Title() << " " << category->Domain() << '\n';
  for (const simplerss::TRSSLink* link : *entry.Links())
    std::cout << "link " << (link->Rel().empty() ? "alternate" : link->Rel()) << " " << link->Href()
              << " " << link->Title() << '\n';
  std::cout << "Link() " << entry.Link() << '\n';
}
