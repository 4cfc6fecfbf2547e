// The readers' address rules: scheme, RFC 3986 resolution, and the bases in force.
#include "feed/model/text.h"
#include "feed/read/addresses_p.h"

namespace simplerss {

namespace {

// The scheme of an absolute reference ("http"); empty for a relative one.
std::string_view SchemeOf(std::string_view reference) {
  const std::size_t colon = reference.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  const auto isAlpha = [](char c) { return LowerAscii(c) >= 'a' && LowerAscii(c) <= 'z'; };
  if (!isAlpha(reference[0])) return {};
  for (std::size_t i = 1; i < colon; ++i) {
    const char c = reference[i];
    if (!isAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return {};
  }
  return reference.substr(0, colon);
}

// RFC 3986 5.2.4.
std::string RemoveDotSegments(std::string_view path) {
  std::string output;
  while (!path.empty()) {
    if (path.starts_with("../")) {
      path.remove_prefix(3);
    } else if (path.starts_with("./")) {
      path.remove_prefix(2);
    } else if (path.starts_with("/./")) {
      path.remove_prefix(2);
    } else if (path == "/.") {
      path = "/";
    } else if (path.starts_with("/../") || path == "/..") {
      path = path.size() == 3 ? std::string_view("/") : path.substr(3);
      const std::size_t slash = output.rfind('/');
      output.erase(slash == std::string::npos ? 0 : slash);
    } else if (path == "." || path == "..") {
      path = {};
    } else {
      const std::size_t next = path.find('/', path.front() == '/' ? 1 : 0);
      output += path.substr(0, next);
      path = next == std::string_view::npos ? std::string_view() : path.substr(next);
    }
  }
  return output;
}

struct TReference {
  std::string_view Scheme, Authority, Path, Query, Fragment;
  bool HasAuthority = false, HasQuery = false, HasFragment = false;
};

TReference Split(std::string_view text) {
  TReference r;
  r.Scheme = SchemeOf(text);
  if (!r.Scheme.empty()) text.remove_prefix(r.Scheme.size() + 1);
  if (const std::size_t hash = text.find('#'); hash != std::string_view::npos) {
    r.HasFragment = true;
    r.Fragment = text.substr(hash + 1);
    text = text.substr(0, hash);
  }
  if (const std::size_t mark = text.find('?'); mark != std::string_view::npos) {
    r.HasQuery = true;
    r.Query = text.substr(mark + 1);
    text = text.substr(0, mark);
  }
  if (text.starts_with("//")) {
    r.HasAuthority = true;
    const std::size_t slash = text.find('/', 2);
    r.Authority = text.substr(2, slash == std::string_view::npos ? slash : slash - 2);
    text = slash == std::string_view::npos ? std::string_view() : text.substr(slash);
  }
  r.Path = text;
  return r;
}

}  // namespace

std::string ResolveReference(std::string_view base, std::string_view reference) {
  if (!SchemeOf(reference).empty() || SchemeOf(base).empty()) return std::string(reference);
  const TReference b = Split(base);
  const TReference r = Split(reference);
  std::string path;
  std::string_view authority = b.Authority;
  bool hasAuthority = b.HasAuthority;
  std::string_view query = b.Query;
  bool hasQuery = b.HasQuery;
  if (r.HasAuthority) {
    authority = r.Authority;
    hasAuthority = true;
    path = RemoveDotSegments(r.Path);
    query = r.Query;
    hasQuery = r.HasQuery;
  } else if (r.Path.empty()) {
    path = std::string(b.Path);
    if (r.HasQuery) {
      query = r.Query;
      hasQuery = true;
    }
  } else {
    if (r.Path.front() == '/') {
      path = RemoveDotSegments(r.Path);
    } else {
      std::string merged;
      if (b.HasAuthority && b.Path.empty()) {
        merged = "/";
      } else {
        const std::size_t slash = b.Path.rfind('/');
        if (slash != std::string_view::npos) merged = std::string(b.Path.substr(0, slash + 1));
      }
      merged += r.Path;
      path = RemoveDotSegments(merged);
    }
    query = r.Query;
    hasQuery = r.HasQuery;
  }
  std::string result(b.Scheme);
  result += ':';
  if (hasAuthority) {
    result += "//";
    result += authority;
  }
  result += path;
  if (hasQuery) {
    result += '?';
    result += query;
  }
  if (r.HasFragment) {
    result += '#';
    result += r.Fragment;
  }
  return result;
}

TAddress ReadAddress(std::string text, TElement element) {
  TAddress address{std::move(text), {}};
  // The usual case, an absolute address, costs no walk.
  if (!SchemeOf(address.Resolved).empty()) return address;
  const std::vector<std::string_view> bases = element.BasesInForce();
  const std::string& documentURL = element.DocumentURL();
  if (bases.empty() && documentURL.empty()) return address;
  std::string base = documentURL;
  for (const std::string_view inner : bases)
    base = base.empty() ? std::string(inner) : ResolveReference(base, inner);
  // Blanks around an address are not part of it (RFC 3986, appendix C).
  std::string resolved = ResolveReference(base, TrimBlanks(address.Resolved));
  if (resolved != address.Resolved) {
    address.Written = std::move(address.Resolved);
    address.Resolved = std::move(resolved);
  }
  return address;
}

TAddress ReadAddress(TElement element) { return ReadAddress(element.Text(), element); }

TAddress ReadAddress(TAttribute attribute) {
  return ReadAddress(attribute.Text(), attribute.Element());
}

}  // namespace simplerss
