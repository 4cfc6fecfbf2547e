/// @file
/// What an entry says about itself beyond its Parts' fields and further parts: the kind,
/// language and base of its title, its rights, the whole feed it was taken from (an Atom
/// source), the feed of its comments and its place. An item makes these on first use
/// (TRSSItem::Details), so the items of feeds that carry none of them pay nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "feed/export.h"
#include "feed/model/date_time.h"
#include "feed/model/item_parts.h"
#include "feed/model/persistent.h"
#include "feed/model/text_detail.h"

namespace simplerss {

/// The feed an entry was copied from, as Atom's source element describes it: the source
/// feed's own title, links, identifier, date of change, rights and authors. TRSSItem::Source()
/// keeps its title and one address, as before.
class SIMPLERSS_API TRSSSourceFeed : public TPersistent {
 public:
  TRSSSourceFeed();
  ~TRSSSourceFeed() override;

  ///@{
  /// The source feed's title with its kind (a Base64 one decoded); Include() false when the
  /// source gave none.
  const TRSSTextDetail* Title() const { return &FTitle; }
  TRSSTextDetail* Title() { return &FTitle; }
  ///@}
  ///@{
  /// Every link of the source feed in document order, addresses resolved; empty when none.
  const TRSSLinks* Links() const { return FLinks.get(); }
  TRSSLinks* Links() { return FLinks.get(); }
  ///@}
  ///@{
  /// The source feed's id, without the blanks around it; empty when not given.
  std::string_view Id() const { return FId; }
  void SetId(TText value) { FId = std::move(value); }
  ///@}
  ///@{
  /// When the source feed last changed (updated; Atom 0.3 modified); its IncludeDate() is
  /// false when not given.
  const TRFC822DateTime* Updated() const { return &FUpdated; }
  TRFC822DateTime* Updated() { return &FUpdated; }
  ///@}
  ///@{
  /// The source feed's rights with their kind; Include() false when not given.
  const TRSSTextDetail* Rights() const { return &FRights; }
  TRSSTextDetail* Rights() { return &FRights; }
  ///@}
  ///@{
  /// The source feed's authors in document order; empty when none.
  const TRSSPeople* Authors() const { return FAuthors.get(); }
  TRSSPeople* Authors() { return FAuthors.get(); }
  ///@}

 private:
  TRSSTextDetail FTitle;
  TRSSTextDetail FRights;
  TText FId;
  TRFC822DateTime FUpdated;
  std::unique_ptr<TRSSLinks> FLinks;
  std::unique_ptr<TRSSPeople> FAuthors;
};

/// A place on the earth, in degrees (WGS 84): latitude -90 to 90, longitude -180 to 180.
struct TGeoPoint {
  double Latitude = 0;   ///< north positive, -90 to 90
  double Longitude = 0;  ///< east positive, -180 to 180
  /// Both numbers equal.
  bool operator==(const TGeoPoint&) const = default;
};

/// An item's title kind, rights and source feed, its comments feed and its place. Each text's
/// Include() tells whether the feed gave it; the source feed is made on first use through the
/// mutable getter.
class SIMPLERSS_API TRSSItemDetails : public TPersistent {
 public:
  TRSSItemDetails();
  ~TRSSItemDetails() override;

  ///@{
  /// The title as written with its kind, language and base: an Atom title of kind "html" or
  /// "xhtml" keeps its markup here (TRSSItem::Title() holds its text); made by a reader only
  /// for a title that is not plain text or states its own xml:lang or xml:base, so Include()
  /// false means a plain-text title in the item's language.
  const TRSSTextDetail* Title() const { return &FTitle; }
  TRSSTextDetail* Title() { return &FTitle; }
  ///@}
  ///@{
  /// The item's rights (Atom rights, Atom 0.3 copyright, dc:rights) with their kind;
  /// Include() false when the item gave none.
  const TRSSTextDetail* Rights() const { return &FRights; }
  TRSSTextDetail* Rights() { return &FRights; }
  ///@}
  ///@{
  /// The whole source feed (Atom source). The mutable getter makes it on first use; the const
  /// getter returns a shared empty one while there is none.
  const TRSSSourceFeed* SourceFeed() const;
  TRSSSourceFeed* SourceFeed();
  ///@}
  /// Whether the item holds its source feed (an Atom source was read, or one was made).
  bool HasSourceFeed() const { return FSourceFeed != nullptr; }
  ///@{
  /// The address of the feed of the item's comments (wfw:commentRss; an Atom link
  /// rel="replies" of a type other than text/html), resolved; empty when not given.
  /// TRSSItem::Comments() is the comments page.
  std::string_view CommentsFeed() const { return FCommentsFeed; }
  void SetCommentsFeed(TText value) { FCommentsFeed = std::move(value); }
  ///@}
  /// Whether CommentsFeed() is not empty.
  bool HasCommentsFeed() const { return !FCommentsFeed.empty(); }
  ///@{
  /// The item's place (georss:point "latitude longitude"); empty when not given. A point that
  /// is not two numbers in range is left out with the warning "georss:point: '<text>' is not a
  /// latitude and longitude".
  const std::optional<TGeoPoint>& Point() const { return FPoint; }
  void SetPoint(std::optional<TGeoPoint> value) { FPoint = value; }
  ///@}

 private:
  TRSSTextDetail FTitle;
  TRSSTextDetail FRights;
  TText FCommentsFeed;
  std::optional<TGeoPoint> FPoint;
  std::unique_ptr<TRSSSourceFeed> FSourceFeed;
};

}  // namespace simplerss
