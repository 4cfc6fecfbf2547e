// content: an item's full content and its summary, each with its kind, the same way in RSS
// and Atom. Show the content when the item has one, else the summary.
#include <feed/simple_rss.h>

#include <iostream>

int main() {
  simplerss::TSimpleRSS rss;
  rss.LoadFromMemory(R"(<rss xmlns:content="http://purl.org/rss/1.0/modules/content/"><channel>
  <title>Harbour notices</title><link>https://harbour.example/</link><description>D</description>
  <item><title>Slipway closed</title><description>Closed on Friday.</description>
    <content:encoded><![CDATA[<p>Closed on <b>Friday</b> for repairs.</p>]]></content:encoded></item>
  <item><title>Tide tables</title><description>New tables are out.</description></item>
</channel></rss>)");
  for (const simplerss::TRSSItem* item : *rss.Items()) {
    const simplerss::TItemText content = item->Content();
    const simplerss::TItemText summary = item->Summary();
    std::cout << item->Title() << "\n  content: "
              << (content.Include ? std::string(content.Type) + " " + std::string(content.Value)
                                  : "none")
              << "\n  summary: " << summary.Type << " " << summary.Value << '\n';
  }
}
