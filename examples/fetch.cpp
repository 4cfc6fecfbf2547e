// fetch URL: fetches a feed over HTTP and prints its title and item count, telling apart the
// ways a fetch can fail. Exit status 1 with the reason on standard error when it does.
#include <feed/http/curl_http_client.h>
#include <feed/simple_rss.h>

#include <iostream>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fetch URL\n";
    return 2;
  }
  simplerss::TCurlHTTPClient client;  // must outlive every LoadFromHTTP that uses it
  simplerss::TSimpleRSS rss;
  rss.SetIndyHTTP(&client);
  try {
    rss.LoadFromHTTP(argv[1]);
    std::cout << rss.Channel()->Required()->Title() << ": " << rss.Items()->Count() << " items\n";
    return 0;
  } catch (const simplerss::EHTTPStatusError& error) {
    // A status outside 2xx (a 404, a 410) fails the fetch itself: nothing is loaded.
    std::cerr << "fetch: the server answered " << error.Status() << '\n';
  } catch (const simplerss::EDOMParseError& error) {
    std::cerr << "fetch: not a feed: " << error.what() << '\n';  // not well-formed XML
  } catch (const simplerss::EHTTPError& error) {
    std::cerr << "fetch: " << error.what() << '\n';  // unreachable host, broken connection
  } catch (const simplerss::ESimpleRSSError& error) {
    std::cerr << "fetch: " << error.what() << '\n';  // unknown format, required field missing
  }
  return 1;
}
