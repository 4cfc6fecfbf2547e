// TDealService: query checks, routes, logging and the session cookie.
#include "service/server.h"

#include <time.h>

#include <charconv>
#include <cstdio>
#include <ctime>
#include <optional>
#include <random>
#include <stdexcept>

#include "feed/model/text.h"
#include "service/deal_feed.h"
#include "service/log_text.h"

namespace kestrel::service {

namespace {

const char* const kSessionCookie = "kestrel_session";
// Carries the loop's refusal from the exchange to the routing; a client's own copy is dropped.
const char* const kRefusalField = "Kestrel-Refusal";

// Gives 0 for a request that was not refused. stoi meets only digits Exchange wrote itself, since
// Exchange removes the field from what the client sent before setting its own.
int RefusalOf(const httplib::Request& req) {
  return req.has_header(kRefusalField) ? std::stoi(req.get_header_value(kRefusalField)) : 0;
}

// Filled by CheckQuery, which lets through only a Limit of at least 1 and Keywords that are valid
// UTF-8 with at least one word.
struct TFeedQuery {
  std::string Keywords;
  std::size_t Limit = 0;
};

// A query the route refuses; what() is the 400 body.
class EBadQuery : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Tests presence only: an empty value passes here and is left to the caller's own check. The
// returned reference points into req.params, so it must not outlive the request.
const std::string& Required(const httplib::Request& req, const char* name, const char* missing) {
  const auto found = req.params.find(name);
  if (found == req.params.end()) throw EBadQuery(missing);
  return found->second;
}

// Throws at the first fault, so the order of the checks decides which text a query with several
// faults gets.
TFeedQuery CheckQuery(const httplib::Request& req) {
  if (Required(req, "document_type", TDealService::kNoDocumentType) != "rss")
    throw EBadQuery(TDealService::kNotRss);
  const std::string& limitText = Required(req, "limit", TDealService::kNoLimit);
  int limit = 0;
  const auto [end, error] =
      std::from_chars(limitText.data(), limitText.data() + limitText.size(), limit);
  // All of the text must be the number: "12x" stops short of the end, "99999999999" overflows int
  // and sets error, and "-5" and "0" parse but are refused.
  if (limitText.empty() || limitText.front() == '-' || error != std::errc() ||
      end != limitText.data() + limitText.size() || limit <= 0)
    throw EBadQuery(TDealService::kBadLimit);
  TFeedQuery query;
  query.Limit = static_cast<std::size_t>(limit);
  query.Keywords = Required(req, "form_keyword", TDealService::kNoKeyword);
  if (!simplerss::IsValidUtf8(query.Keywords)) throw EBadQuery(TDealService::kKeywordNotUtf8);
  if (SplitWords(query.Keywords).empty()) throw EBadQuery(TDealService::kNoWords);
  return query;
}

// Asks only whether the cookie is there; its value is not compared with anything. The name must
// start the field or follow a blank or semicolon, so "xkestrel_session=1" does not count, and the
// search then goes on one character further.
bool HasSessionCookie(const httplib::Request& req) {
  const std::string prefix = std::string(kSessionCookie) + "=";
  for (auto [it, end] = req.headers.equal_range("Cookie"); it != end; ++it)
    for (std::size_t at = it->second.find(prefix); at != std::string::npos;
         at = it->second.find(prefix, at + 1))
      if (at == 0 || it->second[at - 1] == ' ' || it->second[at - 1] == ';') return true;
  return false;
}

// A strong entity tag: FNV-1a over what the document is made of (the query, the base address,
// each offer's id and price). The document itself also names the time it was written, which
// must not make an unchanged feed look changed.
std::string EntityTag(const TFeedQuery& query, const std::string& baseUrl,
                      const std::vector<TProduct>& offers) {
  std::string content = query.Keywords + '\n' + std::to_string(query.Limit) + '\n' + baseUrl;
  // The colon keeps id and price apart: id 1 at 23 cents and id 12 at 3 cents would otherwise both
  // add "123". Offers are added in match order, so a changed order changes the tag too.
  for (const TProduct& offer : offers)
    content += '\n' + std::to_string(offer.Id) + ':' + std::to_string(offer.PriceCents);
  std::uint64_t hash = 0xCBF29CE484222325ULL;
  // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be sign-extended and
  // flip the upper bits of the hash as well.
  for (const char c : content) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ULL;
  // Needs 19 characters: 16 hex digits, two quotes and the terminating zero. The quotes are part
  // of the tag, and NoneMatch compares them too.
  char text[24];
  std::snprintf(text, sizeof text, "\"%016llx\"", static_cast<unsigned long long>(hash));
  return text;
}

// Uses gmtime_r with a local tm because requests are served from several threads, and plain gmtime
// shares one static buffer.
std::string HttpDate(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[40];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
  return text;
}

// Accepts just the form HttpDate writes, with nothing after it. Another form gives nullopt, which
// Unchanged treats as changed, so the client gets the full answer. timegm reads the fields as UTC,
// where mktime would apply the local time zone.
std::optional<std::chrono::system_clock::time_point> ParseHttpDate(const std::string& text) {
  std::tm utc{};
  const char* end = strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &utc);
  if (!end || *end != '\0') return std::nullopt;
  return std::chrono::system_clock::from_time_t(timegm(&utc));
}

// If-None-Match: "*" or a list of tags; weak tags compare by their opaque part (RFC 9110).
bool NoneMatch(std::string_view header, const std::string& etag) {
  // Takes one tag per round. For W/"a", "b" the first round compares "a" without its W/ and the
  // second compares "b" without its leading blank. Splitting at each comma is enough because the
  // service's own tags hold only quotes and hex digits.
  for (std::string_view rest = header; !rest.empty();) {
    const std::size_t comma = rest.find(',');
    std::string_view tag = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    while (!tag.empty() && tag.front() == ' ') tag.remove_prefix(1);
    while (!tag.empty() && tag.back() == ' ') tag.remove_suffix(1);
    if (tag.starts_with("W/")) tag.remove_prefix(2);
    if (tag == "*" || tag == etag) return true;
  }
  return false;
}

// An If-None-Match that names other tags settles the matter as changed; the date is not consulted
// then, even if it would match.
bool Unchanged(const httplib::Request& req, const std::string& etag,
               std::chrono::system_clock::time_point modified) {
  if (req.has_header("If-None-Match"))
    return NoneMatch(req.get_header_value("If-None-Match"), etag);
  if (!req.has_header("If-Modified-Since")) return false;
  const auto since = ParseHttpDate(req.get_header_value("If-Modified-Since"));
  // Works for a date echoed from Last-Modified because the period's start is kept to the second; a
  // fraction would make modified later than the date the client sends back.
  return since && modified <= *since;
}

std::string BaseUrlOf(const std::string& address, int port) {
  const bool v6 = address.find(':') != std::string::npos;
  return "http://" + (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port);
}

}  // namespace

// The loop's callbacks use FServer, FLog and FLogMutex. All three are declared before FLoop, so
// they are built before it and destroyed after it; keep that order when adding members.
TDealService::TDealService(TCatalogue catalogue, TLog log, TPriceOptions prices,
                           TServeLimits limits)
    : FCatalogue(std::move(catalogue)),
      FLog(std::move(log)),
      FSeed(prices.Seed),
      FClock(prices.FirstPeriod, prices.Step, std::move(prices.Now)),
      FLoop(
          limits,
          [this](httplib::Stream& stream, int refusal, bool closeAfter) {
            return FServer.Exchange(stream, refusal, closeAfter);
          },
          [this](const std::string& line) { Log(line); }) {
  FServer.Get("/export_feeds.php",
              [this](const httplib::Request& req, httplib::Response& res) { ServeFeed(req, res); });
  // The pattern admits digits only, but any number of them, so ServeOffer still has to handle an
  // id too large for int.
  FServer.Get(R"(/offer/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
    ServeOffer(req, res);
  });
  // What the Keep-Alive field of the answers promises.
  FServer.set_keep_alive_timeout(std::max<time_t>(
      1, std::chrono::duration_cast<std::chrono::seconds>(FLoop.Limits().IdleTimeout).count()));
  FServer.set_keep_alive_max_count(FLoop.Limits().MaxRequestsPerConnection);
  FServer.set_payload_max_length(FLoop.Limits().MaxBodyBytes);
  // A refused request is answered before its body is read, also when it waits for a
  // "100 Continue" before sending that body.
  const auto refuse = [this](const httplib::Request& req, httplib::Response& res) {
    const int status = RefusalOf(req);
    if (status == 0) return false;
    res.status = status;
    res.set_content(RefusalText(status, FLoop.Limits()), "text/plain; charset=utf-8");
    return true;
  };
  // Runs ahead of route lookup, so a refused request never reaches ServeFeed or ServeOffer,
  // whatever its path.
  FServer.set_pre_routing_handler([refuse](const httplib::Request& req, httplib::Response& res) {
    return refuse(req, res) ? httplib::Server::HandlerResponse::Handled
                            : httplib::Server::HandlerResponse::Unhandled;
  });
  // Returning 100 tells the client to send its body; a refusal's status is sent as the final
  // answer in its place.
  FServer.set_expect_100_continue_handler(
      [refuse](const httplib::Request& req, httplib::Response& res) {
        return refuse(req, res) ? res.status : 100;
      });
  // Fills in only an empty 404, which is what an unknown path gives; the "No offer" text set by
  // ServeOffer stays.
  FServer.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.status == 404 && res.body.empty()) res.set_content("Not Found\n", "text/plain");
  });
  // Rethrowing is the way to get at the exception's type and text. The text goes to the log, while
  // the client gets a fixed sentence.
  FServer.set_exception_handler(
      [this](const httplib::Request&, httplib::Response& res, const std::exception_ptr& failure) {
        try {
          std::rethrow_exception(failure);
        } catch (const std::exception& error) {
          Log(std::string("error: ") + error.what());
        } catch (...) {
          Log("error: unknown failure");
        }
        res.status = 500;
        res.set_content("The answer could not be built.\n", "text/plain");
      });
  FServer.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    Log(LogText(req.method) + " " + LogText(req.path) + " " + std::to_string(res.status));
  });
}

// The refusal travels as a header field because the handlers see only the request. The callback
// runs once the head is parsed and before routing, and erases before it sets, so RefusalOf sees
// this call's value or none. The result says whether the connection may carry another request:
// false when no answer was made or httplib marked it closed.
bool TDealService::THttp::Exchange(httplib::Stream& stream, int refusal, bool closeAfter) {
  bool closed = false;
  const bool answered =
      process_request(stream, closeAfter, closed, [refusal](httplib::Request& req) {
        req.headers.erase(kRefusalField);
        if (refusal != 0) req.set_header(kRefusalField, std::to_string(refusal));
      });
  return answered && !closed;
}

// The base address uses the port really bound, which differs from the argument when that is 0.
// FBaseUrl is written without a lock and read by the serving threads, so Bind has to finish before
// Listen starts.
int TDealService::Bind(const std::string& address, int port) {
  const int bound = FLoop.Bind(address, port);
  FBaseUrl = BaseUrlOf(address, bound);
  return bound;
}

bool TDealService::Listen() { return FLoop.Run(); }

// Checks the query, prices the matches for one period, derives the validators from them, and
// builds the document only if the client's copy is out of date.
void TDealService::ServeFeed(const httplib::Request& req, httplib::Response& res) {
  TFeedQuery query;
  try {
    query = CheckQuery(req);
  } catch (const EBadQuery& error) {
    res.status = 400;
    res.set_content(std::string(error.what()) + "\n", "text/plain; charset=utf-8");
    return;
  }
  // The start first: should the period move on between the two reads, Last-Modified is older
  // than the document, which costs a client a full answer at worst, never a missed change.
  const auto modified = FClock.PeriodStart();
  // Read once and used for every offer, so a document never mixes the prices of two periods.
  const std::int64_t period = FClock.Period();
  std::vector<TProduct> priced;
  for (const TProduct* product : FCatalogue.Match(query.Keywords, query.Limit))
    priced.push_back(Priced(*product, period));
  std::vector<const TProduct*> offers;
  offers.reserve(priced.size());
  // Pointers are taken only once priced is complete, since a push_back that reallocates would
  // leave earlier ones dangling. priced must also live until DealFeedText returns.
  for (const TProduct& product : priced) offers.push_back(&product);
  const std::string etag = EntityTag(query, FBaseUrl, priced);
  if (!HasSessionCookie(req))
    res.set_header("Set-Cookie",
                   std::string(kSessionCookie) + "=" + NewSessionId() + "; Path=/; HttpOnly");
  // Set before the 304 decision, so both kinds of answer carry the validators, and the cookie
  // where one is due.
  res.set_header("ETag", etag);
  res.set_header("Last-Modified", HttpDate(modified));
  if (Unchanged(req, etag, modified)) {
    res.status = 304;
    return;
  }
  res.set_content(DealFeedText(query.Keywords, offers, FBaseUrl,
                               std::chrono::system_clock::to_time_t(FClock.Now())),
                  "application/rss+xml; charset=utf-8");
}

// Works on a copy, so the catalogue shared by the serving threads stays unchanged and each
// period's price starts from the catalogue's price, not from the last period's.
TProduct TDealService::Priced(const TProduct& product, std::int64_t period) const {
  TProduct copy = product;
  copy.PriceCents = PriceAt(product, FSeed, period);
  return copy;
}

void TDealService::ServeOffer(const httplib::Request& req, httplib::Response& res) const {
  int id = 0;
  const std::string idText = req.matches[1];
  const auto [end, error] = std::from_chars(idText.data(), idText.data() + idText.size(), id);
  // An id such as 99999999999 overflows int and ends as a null product, the same 404 as an id the
  // catalogue lacks.
  const TProduct* product =
      error == std::errc() && end == idText.data() + idText.size() ? FCatalogue.Find(id) : nullptr;
  if (!product) {
    res.status = 404;
    res.set_content("No offer " + idText + "\n", "text/plain; charset=utf-8");
    return;
  }
  res.set_content(OfferPage(Priced(*product, FClock.Period())), "text/html; charset=utf-8");
}

// The lock keeps calls of FLog one at a time. The test before it needs no lock because FLog is set
// only in the constructor.
void TDealService::Log(const std::string& line) {
  if (!FLog) return;
  std::lock_guard lock(FLogMutex);
  FLog(line);
}

// Eight 32-bit words of two hex digits per byte make an id of 64 characters. The id is not stored;
// HasSessionCookie later looks for the cookie's name alone.
std::string TDealService::NewSessionId() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::lock_guard lock(FRandomMutex);
  std::random_device random;
  std::string id;
  for (int i = 0; i < 8; ++i) {
    const unsigned word = random();
    // Takes the lowest byte first: the word 0x0123abcd adds "cdab2301".
    for (int shift = 0; shift < 32; shift += 8) {
      const unsigned byte = (word >> shift) & 0xFF;
      id += kHex[byte >> 4];
      id += kHex[byte & 0xF];
    }
  }
  return id;
}

}  // namespace kestrel::service
