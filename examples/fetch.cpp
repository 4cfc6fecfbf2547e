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
  } catch (const simplerss::EDOMParseError& error) {
    // A body arrived with a 2xx status but is not XML (an empty one included).
    std::cerr << "fetch: not a feed: " << error.what() << '\n';
  } catch (const simplerss::EHTTPStatusError& error) {
    std::cerr << "fetch: the server answered " << error.Status() << '\n';
  } catch (const simplerss::EHTTPError& error) {
    std::cerr << "fetch: " << error.what() << '\n';  // unreachable host, broken connection
  } catch (const simplerss::ESimpleRSSError& error) {
    std::cerr << "fetch: " << error.what() << '\n';  // unknown format, required field missing
  }
  return 1;
}
