// Addresses: RFC 3986 parsing into the five parts, resolution, and the tests built on them.
#include "feed/model/uri.h"

#include <algorithm>

#include "feed/model/text.h"

namespace simplerss {

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsSchemeCharacter(char c) {
  return IsLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The five parts of RFC 3986 appendix B, with the strict parser's scheme; a part that is
// absent is told from an empty one by its flag.
struct TParts {
  std::string_view Scheme, Authority, Path, Query, Fragment;
  bool HasAuthority = false, HasQuery = false, HasFragment = false;
};

TParts Split(std::string_view text) {
  TParts parts;
  parts.Scheme = SchemeOf(text);
  if (!parts.Scheme.empty()) text.remove_prefix(parts.Scheme.size() + 1);
  if (text.starts_with("//")) {
    const std::size_t end = std::min(text.find_first_of("/?#", 2), text.size());
    parts.HasAuthority = true;
    parts.Authority = text.substr(2, end - 2);
    text.remove_prefix(end);
  }
  const std::size_t pathEnd = std::min(text.find_first_of("?#"), text.size());
  parts.Path = text.substr(0, pathEnd);
  text.remove_prefix(pathEnd);
  if (text.starts_with('?')) {
    const std::size_t queryEnd = std::min(text.find('#'), text.size());
    parts.HasQuery = true;
    parts.Query = text.substr(1, queryEnd - 1);
    text.remove_prefix(queryEnd);
  }
  if (text.starts_with('#')) {
    parts.HasFragment = true;
    parts.Fragment = text.substr(1);
  }
  return parts;
}

bool HasDotSegment(std::string_view path) {
  for (std::size_t start = 0;;) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view segment = path.substr(start, end - start);
    if (segment == "." || segment == "..") return true;
    if (end == path.size()) return false;
    start = end + 1;
  }
}

// RFC 3986 section 5.2.4. Each step consumes what it reads, and ".." erases only what an
// earlier step wrote, so the work is linear.
std::string RemoveDotSegments(std::string_view path) {
  std::string output;
  output.reserve(path.size());
  while (!path.empty()) {
    if (path.starts_with("../")) {
      path.remove_prefix(3);
    } else if (path.starts_with("./") || path.starts_with("/./")) {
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
      const std::size_t next = std::min(path.find('/', path.front() == '/' ? 1 : 0), path.size());
      output += path.substr(0, next);
      path.remove_prefix(next);
    }
  }
  return output;
}

// RFC 3986 section 5.3.
std::string Recompose(const TParts& parts, std::string_view path) {
  std::string text;
  text.reserve(parts.Scheme.size() + parts.Authority.size() + path.size() + parts.Query.size() +
               parts.Fragment.size() + 6);
  text.append(parts.Scheme).append(":");
  if (parts.HasAuthority) text.append("//").append(parts.Authority);
  text.append(path);
  if (parts.HasQuery) text.append("?").append(parts.Query);
  if (parts.HasFragment) text.append("#").append(parts.Fragment);
  return text;
}

// The host of an authority: without the user part and the port; an IP literal keeps its
// brackets ("[::1]").
std::string_view HostOf(std::string_view authority) {
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
    authority.remove_prefix(at + 1);
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    return close == std::string_view::npos ? authority : authority.substr(0, close + 1);
  }
  return authority.substr(0, authority.find(':'));
}

}  // namespace

std::string_view SchemeOf(std::string_view reference) {
  const std::size_t colon = reference.find(':');
  if (colon == std::string_view::npos || colon == 0 || !IsLetter(reference[0])) return {};
  const std::string_view scheme = reference.substr(0, colon);
  return std::all_of(scheme.begin(), scheme.end(), IsSchemeCharacter) ? scheme : std::string_view();
}

bool HasScheme(std::string_view reference, std::string_view scheme) {
  const std::string_view written = SchemeOf(reference);
  return !written.empty() && EqualsIgnoreCase(written, scheme);
}

bool HasHttpScheme(std::string_view reference) {
  return HasScheme(reference, "http") || HasScheme(reference, "https");
}

bool IsAbsoluteIRI(std::string_view text) {
  const std::string_view scheme = SchemeOf(text);
  if (scheme.empty() || scheme.size() + 1 == text.size()) return false;
  return std::none_of(text.begin(), text.end(), [](char c) {
    switch (c) {
      case '<':
      case '>':
      case '"':
      case '{':
      case '}':
      case '|':
      case '\\':
      case '^':
      case '`':
      case 0x7F:
        return true;
      default:
        return static_cast<unsigned char>(c) <= 0x20;
    }
  });
}

bool IsHttpURL(std::string_view text) {
  if (!HasHttpScheme(text) || !IsAbsoluteIRI(text)) return false;
  const TParts parts = Split(text);
  return parts.HasAuthority && !HostOf(parts.Authority).empty();
}

std::string ResolveURI(std::string_view base, std::string_view reference) {
  const TParts r = Split(reference);
  if (!r.Scheme.empty()) {
    // The usual case, an absolute address, is a plain copy.
    return HasDotSegment(r.Path) ? Recompose(r, RemoveDotSegments(r.Path)) : std::string(reference);
  }
  if (SchemeOf(base).empty()) return std::string(reference);
  const TParts b = Split(base);
  TParts t = r;
  t.Scheme = b.Scheme;
  std::string path;
  if (r.HasAuthority) {
    path = RemoveDotSegments(r.Path);
  } else {
    t.HasAuthority = b.HasAuthority;
    t.Authority = b.Authority;
    if (r.Path.empty()) {
      path = b.Path;
      if (!r.HasQuery) {
        t.HasQuery = b.HasQuery;
        t.Query = b.Query;
      }
    } else if (r.Path.front() == '/') {
      path = RemoveDotSegments(r.Path);
    } else {
      // Section 5.2.3: the reference's path after the base's last "/".
      std::string merged;
      if (b.HasAuthority && b.Path.empty()) {
        merged = "/";
      } else if (const std::size_t slash = b.Path.rfind('/'); slash != std::string_view::npos) {
        merged = b.Path.substr(0, slash + 1);
      }
      merged += r.Path;
      path = RemoveDotSegments(merged);
    }
  }
  return Recompose(t, path);
}

std::string ShownAddress(std::string_view address) {
  const std::size_t first = address.find_first_of("/?#");
  if (first == std::string_view::npos || address.substr(first, 2) != "//" ||
      (first != 0 && address[first - 1] != ':'))
    return std::string(address);
  const std::size_t start = first + 2;
  const std::size_t end = std::min(address.find_first_of("/?#", start), address.size());
  const std::size_t at = address.substr(start, end - start).rfind('@');
  if (at == std::string_view::npos) return std::string(address);
  std::string shown(address.substr(0, start));
  shown.append(address.substr(start + at + 1));
  return shown;
}

}  // namespace simplerss
