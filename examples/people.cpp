// people: every author of an item (RSS author and dc:creator, Atom author), each with the
// name, e-mail address and web address the feed gave.
#include <feed/simple_rss.h>

#include <iostream>

int main() {
  simplerss::TSimpleRSS rss;
  rss.LoadFromMemory(R"(<feed xmlns="http://www.w3.org/2005/Atom"><title>Harbour log</title>
  <entry><title>Night watch</title>
    <author><name>Ann Reed</name><email>ann@harbour.example</email></author>
    <author><name>Bo Lund</name><uri>https://harbour.example/bo</uri></author></entry>
</feed>)");
  const simplerss::TRSSItem& entry = *rss.Items()->Items(0);
  for (const simplerss::TRSSPerson* person : *entry.Authors())
    std::cout << person->Name() << " | " << person->EMail() << " | " << person->URI() << '\n';
  // Author() is the first of them, as a single field.
  std::cout << "first: " << entry.Author()->Name() << '\n';
}
