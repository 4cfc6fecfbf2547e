// The item model: one TRSSItem per item, entry or episode, kept in the ordered collection
// TRSSItems. Item texts read back exactly as stored (no placeholders).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "feed/export.h"
#include "feed/model/date_time.h"
#include "feed/model/item_parts.h"
#include "feed/model/itunes.h"
#include "feed/model/persistent.h"
#include "feed/model/podcast.h"

namespace simplerss {

enum TContentType : int { ctText, ctHTML, ctXHTML };

/// Plain stores, no side effects; filling Name never sets the item's IncludeAuthor.
class SIMPLERSS_API TRSSAuthor : public TPersistent {
 public:
  const std::string& Name() const { return FName; }
  void SetName(std::string value) { FName = std::move(value); }
  const std::string& EMail() const { return FEMail; }
  void SetEMail(std::string value) { FEMail = std::move(value); }
  const std::string& URL() const { return FURL; }
  void SetURL(std::string value) { FURL = std::move(value); }

 private:
  std::string FName;
  std::string FEMail;
  std::string FURL;
};

class SIMPLERSS_API TRSSItemEnclosure : public TPersistent {
 public:
  const std::string& URL() const { return FURL; }
  void SetURL(std::string value) { FURL = std::move(value); }
  /// In bytes; any value, negative included: media files outgrow 32 bits.
  std::int64_t Length() const { return FLength; }
  void SetLength(std::int64_t value) { FLength = value; }
  const std::string& EnclosureType() const { return FEnclosureType; }
  void SetEnclosureType(std::string value) { FEnclosureType = std::move(value); }
  bool Include() const { return FInclude; }
  void SetInclude(bool value) { FInclude = value; }

 private:
  std::int64_t FLength = 0;
  std::string FEnclosureType;
  std::string FURL;
  bool FInclude = false;
};

/// Construction stores a fresh identifier in registry form: "{XXXXXXXX-XXXX-XXXX-XXXX-
/// XXXXXXXXXXXX}", 38 characters, upper-case hexadecimal. It is not emitted until Include.
class SIMPLERSS_API TRSSItemGUID : public TPersistent {
 public:
  TRSSItemGUID();

  const std::string& GUID() const { return FGUID; }
  void SetGUID(std::string value) { FGUID = std::move(value); }
  bool IsPermaLink() const { return FIsPermaLink; }
  void SetIsPermaLink(bool value) { FIsPermaLink = value; }
  bool Include() const { return FInclude; }
  void SetInclude(bool value) { FInclude = value; }

 private:
  bool FIsPermaLink = false;
  std::string FGUID;
  bool FInclude = false;
};

/// A new globally unique identifier in braced upper-case registry form.
SIMPLERSS_API std::string NewGUIDText();

class SIMPLERSS_API TRSSItemSource : public TPersistent {
 public:
  const std::string& Title() const { return FTitle; }
  void SetTitle(std::string value) { FTitle = std::move(value); }
  const std::string& URL() const { return FURL; }
  void SetURL(std::string value) { FURL = std::move(value); }
  bool Include() const { return FInclude; }
  void SetInclude(bool value) { FInclude = value; }

 private:
  std::string FURL;
  std::string FTitle;
  bool FInclude = false;
};

class TRSSItemCategories;

class SIMPLERSS_API TRSSItemCategory : public TCollectionItem<TRSSItemCategories> {
 public:
  explicit TRSSItemCategory(TRSSItemCategories* collection) : TCollectionItem(collection) {}

  const std::string& Title() const { return FTitle; }
  void SetTitle(std::string value) { FTitle = std::move(value); }
  /// A different text is stored; IncludeDomain tells whether it is non-empty.
  const std::string& Domain() const { return FDomain; }
  void SetDomain(std::string value);
  bool IncludeDomain() const { return FIncludeDomain; }

 private:
  std::string FTitle;
  bool FIncludeDomain = false;
  std::string FDomain;
};

class SIMPLERSS_API TRSSItemCategories
    : public TOwnedCollection<TRSSItemCategories, TRSSItemCategory> {
 public:
  using TOwnedCollection::TOwnedCollection;
};

class TRSSItems;

/// Flagged setters (Title, Link, Description, Comments): a text different from the stored one
/// (case-sensitive) is stored and the Include flag tells whether it is non-empty; an equal
/// text changes nothing. IncludeAuthor is always false: nothing in the model sets it.
class SIMPLERSS_API TRSSItem : public TCollectionItem<TRSSItems> {
 public:
  explicit TRSSItem(TRSSItems* collection);
  ~TRSSItem() override;

  const std::string& Title() const { return FTitle; }
  void SetTitle(std::string value);
  const std::string& Link() const { return FLink; }
  void SetLink(std::string value);
  const std::string& Description() const { return FDescription; }
  void SetDescription(std::string value);
  TRSSAuthor* Author() const { return FAuthor.get(); }
  void SetAuthor(std::unique_ptr<TRSSAuthor> value) { FAuthor = AdoptPart(std::move(value)); }
  TRSSItemCategories* Categories() const { return FCategories.get(); }
  void SetCategories(std::unique_ptr<TRSSItemCategories> value) {
    FCategories = AdoptPart(std::move(value));
  }
  const std::string& Comments() const { return FComments; }
  void SetComments(std::string value);
  TRSSItemEnclosure* Enclosure() const { return FEnclosure.get(); }
  void SetEnclosure(std::unique_ptr<TRSSItemEnclosure> value) {
    FEnclosure = AdoptPart(std::move(value));
  }
  TRSSItemGUID* GUID() const { return FGUID.get(); }
  void SetGUID(std::unique_ptr<TRSSItemGUID> value) { FGUID = AdoptPart(std::move(value)); }
  TRFC822DateTime* PubDate() const { return FPubDate.get(); }
  void SetPubDate(std::unique_ptr<TRFC822DateTime> value) {
    FPubDate = AdoptPart(std::move(value));
  }
  TRSSItemSource* Source() const { return FSource.get(); }
  void SetSource(std::unique_ptr<TRSSItemSource> value) { FSource = AdoptPart(std::move(value)); }
  TContentType ContentType() const { return FContentType; }
  void SetContentType(TContentType value) { FContentType = value; }
  /// Made on first use (a podcast reader, writer or caller asks for it): the items of other
  /// feeds never need one, and leaving it out keeps each item some 300 bytes smaller. Like
  /// the rest of the model, not to be used from two threads at once.
  TiTunesItemExtra* iTunes() const;
  /// A null value leaves the item without one until the next iTunes() makes a fresh one.
  void SetiTunes(std::unique_ptr<TiTunesItemExtra> value) { FiTunes = AdoptPart(std::move(value)); }
  /// The podcast namespace data of the item, made on first use as iTunes() is.
  TPodcastItemExtra* Podcast() const;
  /// Whether the item holds its podcast part (Podcast() was called or one was set).
  bool HasPodcast() const { return FPodcast != nullptr; }
  /// A null value leaves the item without one until the next Podcast() makes a fresh one.
  void SetPodcast(std::unique_ptr<TPodcastItemExtra> value) { FPodcast = std::move(value); }

  /// Content, people, enclosures, links and media beyond the fields above -----------------
  /// The item's further parts (item_parts.h), made on first use like iTunes(): a reader
  /// makes them only for an item that carries such data. Not for two threads at once.
  TRSSItemParts* Parts() const;
  /// Whether Parts() has been made: the item carries (or was given) some of those data.
  bool HasParts() const { return static_cast<bool>(FParts); }

  bool IncludeComments() const { return FIncludeComments; }
  bool IncludeAuthor() const { return FIncludeAuthor; }
  bool IncludeTitle() const { return FIncludeTitle; }
  bool IncludeLink() const { return FIncludeLink; }
  bool IncludeDescription() const { return FIncludeDescription; }

 private:
  /// The default parts live inside the item (one allocation per item); declared before the
  /// pointers, so they outlive them.
  TInlinePart<TRSSItemCategories> FCategoriesRoom;
  TInlinePart<TRFC822DateTime> FPubDateRoom;
  TInlinePart<TRSSItemEnclosure> FEnclosureRoom;
  TInlinePart<TRSSItemGUID> FGUIDRoom;
  TInlinePart<TRSSItemSource> FSourceRoom;
  TInlinePart<TRSSAuthor> FAuthorRoom;
  std::string FComments;
  TPartPtr<TRSSAuthor> FAuthor;
  std::string FLink;
  std::string FDescription;
  std::string FTitle;
  TPartPtr<TRFC822DateTime> FPubDate;
  TPartPtr<TRSSItemEnclosure> FEnclosure;
  TPartPtr<TRSSItemGUID> FGUID;
  TPartPtr<TRSSItemSource> FSource;
  bool FIncludeComments = false;
  bool FIncludeAuthor = false;
  bool FIncludeTitle = false;
  bool FIncludeLink = false;
  bool FIncludeDescription = false;
  TPartPtr<TRSSItemCategories> FCategories;
  TContentType FContentType = ctText;
  mutable TPartPtr<TiTunesItemExtra> FiTunes;
  mutable std::unique_ptr<TRSSItemParts> FParts;
  mutable std::unique_ptr<TPodcastItemExtra> FPodcast;
};

/// The feed's items in document order; owned by the feed component.
class SIMPLERSS_API TRSSItems : public TOwnedCollection<TRSSItems, TRSSItem> {
 public:
  using TOwnedCollection::TOwnedCollection;
};

}  // namespace simplerss
