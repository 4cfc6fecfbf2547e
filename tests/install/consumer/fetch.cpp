// feed-fetch URL: loads a feed over HTTP with the installed libcurl client (component Curl) and
// prints its channel title and item count, one per line; a failure prints the library's
// message after "feed-fetch: " and exits with 1.
#include <feed/http/curl_http_client.h>
#include <feed/simple_rss.h>

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: feed-fetch URL" << std::endl;
    return 2;
  }
  try {
    simplerss::TCurlHTTPClient client;
    simplerss::TSimpleRSS rss;
    rss.SetIndyHTTP(&client);
    rss.LoadFromHTTP(argv[1]);
    std::cout << rss.Channel()->Required()->Title() << '\n' << rss.Items()->Count() << std::endl;
  } catch (const std::exception& e) {
    std::cerr << "feed-fetch: " << e.what() << std::endl;
    return 1;
  }
  return 0;
}
