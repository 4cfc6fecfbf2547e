/// @file
/// What a JSON Feed says that the rest of the model has no field for: whether the feed has
/// ended, its comment to a reader of the raw document, the date of an item's last change beside
/// its date of publication (an Atom entry's updated beside published, too), and the extensions
/// (keys beginning with "_") of the feed and of each item. The channel and each item make these
/// parts when first set (TRSSChannel::Extras, TRSSItem::Extras), so feeds without them pay nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "feed/export.h"
#include "feed/model/date_time.h"
#include "feed/model/persistent.h"

namespace simplerss {

/// An extension of a JSON Feed: its key as written ("_blue_shed") and its value as compact JSON
/// text ("{\"about\":\"https://x.example/\",\"explicit\":false}", "true", "\"text\"").
struct TRSSExtension {
  /// The key as written, its "_" included.
  std::string Key;
  /// The value as compact JSON text.
  std::string Value;

  /// Equal when key and value are.
  bool operator==(const TRSSExtension&) const = default;
};

/// Extensions in document order; a key given twice is kept once, the first time.
using TRSSExtensions = std::vector<TRSSExtension>;

/// The channel's part of them.
class SIMPLERSS_API TRSSChannelExtras : public TPersistent {
 public:
  ///@{
  /// JSON Feed expired: true when the feed says it will never be updated again, false when it
  /// says it may be; empty when it does not say.
  std::optional<bool> Expired() const { return FExpired; }
  void SetExpired(std::optional<bool> value) { FExpired = value; }
  ///@}
  ///@{
  /// JSON Feed user_comment: a note to whoever opens the document itself; empty when none.
  std::string_view UserComment() const { return FUserComment; }
  void SetUserComment(TText value) { FUserComment = std::move(value); }
  ///@}
  ///@{
  /// The feed object's extensions; empty when none.
  const TRSSExtensions& Extensions() const { return FExtensions; }
  TRSSExtensions& Extensions() { return FExtensions; }
  ///@}

 private:
  std::optional<bool> FExpired;
  TText FUserComment;
  TRSSExtensions FExtensions;
};

/// The item's part of them.
class SIMPLERSS_API TRSSItemExtras : public TPersistent {
 public:
  ///@{
  /// The date of the last change given beside the date of publication: JSON Feed date_modified
  /// beside date_published, Atom updated (modified) beside published (issued); alone, it is the
  /// item's PubDate(). IncludeDate() false when there is none.
  const TRFC822DateTime* Modified() const { return &FModified; }
  TRFC822DateTime* Modified() { return &FModified; }
  ///@}
  ///@{
  /// The item object's extensions; empty when none.
  const TRSSExtensions& Extensions() const { return FExtensions; }
  TRSSExtensions& Extensions() { return FExtensions; }
  ///@}

 private:
  TRFC822DateTime FModified;
  TRSSExtensions FExtensions;
};

}  // namespace simplerss
