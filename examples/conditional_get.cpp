// conditional_get URL: fetches a feed, then asks again with the validators of the first
// answer (ETag, Last-Modified), as a program that polls a feed does: an unchanged feed costs
// a 304 Not Modified and no body, and the model read the first time stays as it is.
#include <feed/http/curl_http_client.h>
#include <feed/simple_rss.h>

#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: conditional_get URL\n";
    return 2;
  }
  simplerss::TCurlHTTPClient client;
  simplerss::TSimpleRSS rss;
  simplerss::THTTPValidators known;  // none yet: the first request is unconditional
  try {
    for (int poll = 1; poll <= 2; ++poll) {
      std::stringstream body;
      const simplerss::THTTPConditionalResult result = client.GetIfChanged(argv[1], known, body);
      if (result.NotModified) {
        std::cout << "poll " << poll << ": not modified, still " << rss.Items()->Count()
                  << " items\n";
        continue;
      }
      known = result.Validators;  // kept for the next poll
      rss.LoadFromMemory(body.str());
      std::cout << "poll " << poll << ": " << rss.Channel()->Required()->Title() << ", "
                << rss.Items()->Count() << " items, ETag " << known.ETag << '\n';
    }
  } catch (const simplerss::ESimpleRSSError& error) {
    std::cerr << "conditional_get: " << error.what() << '\n';
    return 1;
  }
}
