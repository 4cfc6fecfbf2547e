// write_formats: builds a small feed in memory and writes it as RSS 2.0, RDF, iTunes and
// Atom 1.0 in turn, without the generator comment (so the output is the same at each run).
#include <feed/simple_rss.h>

#include <iostream>

int main() {
  simplerss::TSimpleRSS rss;
  rss.SetWriteGeneratorComment(false);
  simplerss::TRSSChannelReq& channel = *rss.Channel()->Required();
  channel.SetTitle("Harbour notices");
  channel.SetLink("https://harbour.example/");
  channel.SetDesc("Tides and closures");
  simplerss::TRSSItem& item = *rss.Items()->Add();
  item.SetTitle("Slipway closed on Friday");
  item.SetLink("https://harbour.example/slipway");

  simplerss::TSimpleParserRSS rssWriter(&rss);
  simplerss::TSimpleParserRDF rdfWriter(&rss);
  simplerss::TSimpleParseriTunes iTunesWriter(&rss);
  simplerss::TSimpleParserAtom atomWriter(&rss);
  const struct {
    const char* Name;
    simplerss::TSimpleParserBase& Writer;
  } formats[] = {
      {"rss", rssWriter}, {"rdf", rdfWriter}, {"itunes", iTunesWriter}, {"atom", atomWriter}};
  for (const auto& format : formats) {
    format.Writer.Generate();  // fills the component's XML document
    std::cout << "== " << format.Name << '\n';
    rss.XMLFile()->SaveToStream(std::cout, /*indent=*/true);
    std::cout << '\n';
  }
}
