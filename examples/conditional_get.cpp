// conditional_get URL: fetches a feed, then asks again with the validators of the first
// answer (ETag, Last-Modified), as a program that polls a feed does: an unchanged feed costs
// a 304 Not Modified and no body, and the model read the first time stays as it is.
#include <feed/http/curl_http_client.h>
#include <feed/simple_rss.h>

#include <iostream>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: conditional_get URL\n";
    return 2;
  }
  simplerss::TCurlHTTPClient client;
  simplerss::TSimpleRSS rss;
  rss.SetIndyHTTP(&client);
  simplerss::THTTPValidators known;  // none yet: the first request is unconditional
  try {
    for (int poll = 1; poll <= 2; ++poll) {
      // Through the component: relative links resolve against the final address, and the
      // charset the server names is read as the document's own.
      const simplerss::THTTPResponse result = rss.LoadFromHTTP(argv[1], known);
      if (result.NotModified) {
        std::cout << "poll " << poll << ": not modified, still " << rss.Items()->Count()
                  << " items\n";
        continue;
      }
      known = result.Validators;  // kept for the next poll
      std::cout << "poll " << poll << ": " << rss.Channel()->Required()->Title() << ", "
                << rss.Items()->Count() << " items, ETag " << known.ETag << '\n';
    }
  } catch (const simplerss::ESimpleRSSError& error) {
    std::cerr << "conditional_get: " << error.what() << '\n';
    return 1;
  }
}
