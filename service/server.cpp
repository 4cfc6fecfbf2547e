// TDealService: query checks, routes, logging and the session cookie.
#include "service/server.h"

#include <charconv>
#include <random>
#include <stdexcept>

#include "feed/model/text.h"
#include "service/deal_feed.h"

namespace kestrel::service {

namespace {

const char* const kSessionCookie = "kestrel_session";

struct TFeedQuery {
  std::string Keywords;
  std::size_t Limit = 0;
};

// A query the route refuses; what() is the 400 body.
class EBadQuery : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

const std::string& Required(const httplib::Request& req, const char* name, const char* missing) {
  const auto found = req.params.find(name);
  if (found == req.params.end()) throw EBadQuery(missing);
  return found->second;
}

TFeedQuery CheckQuery(const httplib::Request& req) {
  if (Required(req, "document_type", TDealService::kNoDocumentType) != "rss")
    throw EBadQuery(TDealService::kNotRss);
  const std::string& limitText = Required(req, "limit", TDealService::kNoLimit);
  int limit = 0;
  const auto [end, error] =
      std::from_chars(limitText.data(), limitText.data() + limitText.size(), limit);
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

bool HasSessionCookie(const httplib::Request& req) {
  const std::string prefix = std::string(kSessionCookie) + "=";
  for (auto [it, end] = req.headers.equal_range("Cookie"); it != end; ++it)
    for (std::size_t at = it->second.find(prefix); at != std::string::npos;
         at = it->second.find(prefix, at + 1))
      if (at == 0 || it->second[at - 1] == ' ' || it->second[at - 1] == ';') return true;
  return false;
}

std::string BaseUrlOf(const std::string& address, int port) {
  const bool v6 = address.find(':') != std::string::npos;
  return "http://" + (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port);
}

}  // namespace

TDealService::TDealService(TCatalogue catalogue, TLog log)
    : FCatalogue(std::move(catalogue)), FLog(std::move(log)) {
  FServer.Get("/export_feeds.php",
              [this](const httplib::Request& req, httplib::Response& res) { ServeFeed(req, res); });
  FServer.Get(R"(/offer/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
    ServeOffer(req, res);
  });
  // An idle kept-alive connection holds up stop() until this runs out, so keep it short.
  FServer.set_keep_alive_timeout(1);
  FServer.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.status == 404 && res.body.empty()) res.set_content("Not Found\n", "text/plain");
  });
  FServer.set_exception_handler(
      [this](const httplib::Request&, httplib::Response& res, std::exception_ptr failure) {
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
    Log(req.method + " " + req.path + " " + std::to_string(res.status));
  });
}

int TDealService::Bind(const std::string& address, int port) {
  const int bound = port == 0 ? FServer.bind_to_any_port(address)
                              : (FServer.bind_to_port(address, port) ? port : -1);
  if (bound <= 0)
    throw std::runtime_error("Cannot listen on " + address + ":" + std::to_string(port));
  FBaseUrl = BaseUrlOf(address, bound);
  return bound;
}

bool TDealService::Listen() { return FServer.listen_after_bind(); }

void TDealService::ServeFeed(const httplib::Request& req, httplib::Response& res) {
  TFeedQuery query;
  try {
    query = CheckQuery(req);
  } catch (const EBadQuery& error) {
    res.status = 400;
    res.set_content(std::string(error.what()) + "\n", "text/plain; charset=utf-8");
    return;
  }
  const auto offers = FCatalogue.Match(query.Keywords, query.Limit);
  res.set_content(DealFeedText(query.Keywords, offers, FBaseUrl),
                  "application/rss+xml; charset=utf-8");
  if (!HasSessionCookie(req))
    res.set_header("Set-Cookie",
                   std::string(kSessionCookie) + "=" + NewSessionId() + "; Path=/; HttpOnly");
}

void TDealService::ServeOffer(const httplib::Request& req, httplib::Response& res) const {
  int id = 0;
  const std::string idText = req.matches[1];
  const auto [end, error] = std::from_chars(idText.data(), idText.data() + idText.size(), id);
  const TProduct* product =
      error == std::errc() && end == idText.data() + idText.size() ? FCatalogue.Find(id) : nullptr;
  if (!product) {
    res.status = 404;
    res.set_content("No offer " + idText + "\n", "text/plain; charset=utf-8");
    return;
  }
  res.set_content(OfferPage(*product), "text/html; charset=utf-8");
}

void TDealService::Log(const std::string& line) {
  if (!FLog) return;
  std::lock_guard lock(FLogMutex);
  FLog(line);
}

std::string TDealService::NewSessionId() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::lock_guard lock(FRandomMutex);
  std::random_device random;
  std::string id;
  for (int i = 0; i < 8; ++i) {
    const unsigned word = random();
    for (int shift = 0; shift < 32; shift += 8) {
      const unsigned byte = (word >> shift) & 0xFF;
      id += kHex[byte >> 4];
      id += kHex[byte & 0xF];
    }
  }
  return id;
}

}  // namespace kestrel::service
