// What the two halves of the JSON Feed parser class share: the reader's limits, and the link
// relations the model keeps the JSON Feed keys under that have no field of their own, so
// that what the reader stores the writer finds again.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace simplerss::json_feed {

// Larger documents are refused: the HTTP client's default body limit, so what it fetches reads.
inline constexpr std::size_t kMaxBytes = std::size_t{64} << 20;
// A feed's own structure nests four levels (feed, items, item, attachments and their objects);
// extensions get the rest.
inline constexpr std::size_t kMaxDepth = 64;
// Longer durations (over 31 years) are taken for mistakes; the model holds hours as an int.
inline constexpr double kMaxDurationSeconds = 1e9;

// The feed's favicon is a channel link of this relation (as HTML's link rel="icon").
inline constexpr std::string_view kFaviconRel = "icon";
// An item's external_url is an item link of this relation (RFC 4287's "related").
inline constexpr std::string_view kExternalRel = "related";
// An item's banner_image is an item link of this relation.
inline constexpr std::string_view kBannerRel = "banner";

// The version URL the writer states.
inline constexpr std::string_view kVersion11 = "https://jsonfeed.org/version/1.1";

}  // namespace simplerss::json_feed
