/// @file
/// The item model: one TRSSItem per item, entry or episode, kept in the ordered collection
/// TRSSItems. Item texts read back exactly as stored (no placeholders).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "feed/export.h"
#include "feed/model/date_time.h"
#include "feed/model/feed_extras.h"
#include "feed/model/item_details.h"
#include "feed/model/item_parts.h"
#include "feed/model/itunes.h"
#include "feed/model/persistent.h"
#include "feed/model/podcast.h"

namespace simplerss {

/// What kind of text an item's Description holds: plain text, HTML or XHTML.
enum TContentType : int {
  ctText,   ///< plain text, the default
  ctHTML,   ///< HTML markup as text
  ctXHTML,  ///< XHTML markup
};

/// "text", "html" or "xhtml": the kind name of type, as TRSSText::Type() and Atom write it;
/// "text" for a value outside the enumeration.
SIMPLERSS_API std::string_view ContentTypeKind(TContentType type);

/// A read-only view of one of an item's texts with its kind (TRSSItem::Content(), Summary()).
/// The views point into the item: valid until the item changes or is destroyed.
struct TItemText {
  /// The text: markup as written for the "html" and "xhtml" kinds; bytes when Binary.
  std::string_view Value;
  /// "text", "html", "xhtml", or a media type (Atom content of another type).
  std::string_view Type = "text";
  /// True when Value holds bytes decoded from Base64, not text.
  bool Binary = false;
  /// Whether the item has this text: false for an empty view.
  bool Include = false;
};

/// The first of an item's authors: name, e-mail and web address (every author is in
/// TRSSItem::Authors()). Plain stores, no side effects; filling Name never sets the item's
/// IncludeAuthor.
class SIMPLERSS_API TRSSAuthor : public TPersistent {
 public:
  ///@{
  /// The author's name. An RSS author or the first dc:creator leaves its whole text here (the
  /// split parts are in TRSSItemParts::Authors()); an Atom entry its first author's name.
  std::string_view Name() const { return FName; }
  void SetName(TText value) { FName = std::move(value); }
  ///@}
  ///@{
  /// The author's e-mail address; only an Atom entry's first author fills it.
  std::string_view EMail() const { return FEMail; }
  void SetEMail(TText value) { FEMail = std::move(value); }
  ///@}
  ///@{
  /// The author's web address; only an Atom entry's first author (uri, Atom 0.3 url) fills it.
  std::string_view URL() const { return FURL; }
  void SetURL(TText value) { FURL = std::move(value); }
  ///@}

 private:
  TText FName;
  TText FEMail;
  TText FURL;
};

/// An item's one enclosure (a media file): the first RSS enclosure or Atom enclosure link. All
/// the item's enclosures are in TRSSItemParts::Enclosures().
class SIMPLERSS_API TRSSItemEnclosure : public TPersistent {
 public:
  ///@{
  /// The file's address, resolved against the document's base: the first RSS enclosure's url, or
  /// the first Atom link with rel="enclosure".
  std::string_view URL() const { return FURL; }
  void SetURL(TText value) { FURL = std::move(value); }
  ///@}
  ///@{
  /// In bytes; any value, negative included: media files outgrow 32 bits.
  std::int64_t Length() const { return FLength; }
  void SetLength(std::int64_t value) { FLength = value; }
  ///@}
  ///@{
  /// The file's media type as written; empty when the feed gave none.
  std::string_view EnclosureType() const { return FEnclosureType; }
  void SetEnclosureType(TText value) { FEnclosureType = std::move(value); }
  ///@}
  ///@{
  /// Whether the item has an enclosure: set by a reader that found one; only then is it written.
  bool Include() const { return FInclude; }
  void SetInclude(bool value) { FInclude = value; }
  ///@}

 private:
  std::int64_t FLength = 0;
  TText FEnclosureType;
  TText FURL;
  bool FInclude = false;
};

/// A new globally unique identifier in braced upper-case registry form.
SIMPLERSS_API std::string NewGUIDText();

/// An item's identifier: the feed's guid (RSS) or id (Atom), or a fresh one in registry form
/// ("{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", 38 characters, upper-case hexadecimal, each
/// object's its own) made when a caller first asks for one through a mutable object. It is not
/// emitted until Include.
class SIMPLERSS_API TRSSItemGUID : public TPersistent {
 public:
  TRSSItemGUID();

  ///@{
  /// The identifier: the feed's guid or id text as read (or as set). While none was set, the
  /// const getter returns the empty text (reading never creates data, so threads may share a
  /// model) and the mutable one makes a fresh identifier, the same on every later call.
  std::string_view GUID() const { return FGUID; }
  std::string_view GUID() {
    if (FFresh) {
      FGUID = NewGUIDText();
      FFresh = false;
    }
    return FGUID;
  }
  void SetGUID(TText value) {
    FGUID = std::move(value);
    FFresh = false;
  }
  ///@}
  ///@{
  /// Whether the identifier is the item's address. An RSS guid without the attribute is one
  /// (true); an RDF guid reads the attribute alone; an Atom id never is. False until set.
  bool IsPermaLink() const { return FIsPermaLink; }
  void SetIsPermaLink(bool value) { FIsPermaLink = value; }
  ///@}
  ///@{
  /// Whether the feed gave an identifier: set by a reader that found one; only then is the
  /// identifier written.
  bool Include() const { return FInclude; }
  void SetInclude(bool value) { FInclude = value; }
  ///@}

 private:
  bool FIsPermaLink = false;
  bool FFresh = true;  // no identifier set or made yet
  TText FGUID;
  bool FInclude = false;
};

/// The feed an item was taken from (RSS source, Atom source).
class SIMPLERSS_API TRSSItemSource : public TPersistent {
 public:
  ///@{
  /// The source feed's title (the RSS source element's text, an Atom source's title).
  std::string_view Title() const { return FTitle; }
  void SetTitle(TText value) { FTitle = std::move(value); }
  ///@}
  ///@{
  /// The source feed's address: the RSS source's url attribute, an Atom source's rel="self" link
  /// (else its alternate link). An RSS source without url fails the item with "Required Field
  /// Missing. Field: source -> url".
  std::string_view URL() const { return FURL; }
  void SetURL(TText value) { FURL = std::move(value); }
  ///@}
  ///@{
  /// Whether the item names a source feed: set by a reader that found one; only then is it
  /// written.
  bool Include() const { return FInclude; }
  void SetInclude(bool value) { FInclude = value; }
  ///@}

 private:
  TText FURL;
  TText FTitle;
  bool FInclude = false;
};

class TRSSItemCategories;

/// One category of an item (RSS category, dc:subject, Atom category).
class SIMPLERSS_API TRSSItemCategory : public TCollectionItem<TRSSItemCategories> {
 public:
  /// Made by TRSSItemCategories::Add(), which owns it; the fields start empty.
  explicit TRSSItemCategory(TRSSItemCategories* collection) : TCollectionItem(collection) {}

  ///@{
  /// The category's text (RSS category, dc:subject, Atom term); empty until set.
  std::string_view Title() const { return FTitle; }
  void SetTitle(TText value) { FTitle = std::move(value); }
  ///@}
  ///@{
  /// A different text is stored; IncludeDomain tells whether it is non-empty.
  std::string_view Domain() const { return FDomain; }
  void SetDomain(TText value);
  ///@}
  /// Whether Domain is non-empty (as last set); only then is the domain written.
  bool IncludeDomain() const { return FIncludeDomain; }

 private:
  TText FTitle;
  bool FIncludeDomain = false;
  TText FDomain;
};

/// An item's categories in document order.
class SIMPLERSS_API TRSSItemCategories
    : public TOwnedCollection<TRSSItemCategories, TRSSItemCategory> {
 public:
  using TOwnedCollection::TOwnedCollection;
};

class TRSSItems;
class TKeep;

/// One item of a feed (an RSS item, an Atom entry, a podcast episode): its title, link, body,
/// dates, identifier, categories, authors and enclosures, and the parts made on first use
/// (iTunes, podcast, item_parts.h). Content(), Summary(), Authors(), Enclosures() and Links()
/// read the common things the same way in every format.
///
/// Flagged setters (Title, Link, Description, Comments): a text different from the stored one
/// (case-sensitive) is stored and the Include flag tells whether it is non-empty; an equal
/// text changes nothing. IncludeAuthor is always false: nothing in the model sets it.
class SIMPLERSS_API TRSSItem : public TCollectionItem<TRSSItems> {
 public:
  /// Made by TRSSItems::Add(), which owns it: texts empty, every Include flag false; the parts
  /// are made when first asked for through a mutable getter (the const getters read shared
  /// empty ones until then).
  explicit TRSSItem(TRSSItems* collection);
  ~TRSSItem() override;

  ///@{
  /// The title as read: RSS, RDF or Atom title text (an Atom mode="base64" one decoded).
  /// Flagged setter: IncludeTitle() tells whether it is non-empty.
  std::string_view Title() const { return FTitle; }
  void SetTitle(TText value);
  ///@}
  ///@{
  /// The item's address, resolved against the document's base (TRSSItemParts::WrittenLink() keeps
  /// it as written): RSS link, or the first of the Atom entry's alternate links (Links() holds
  /// every link). Flagged setter: IncludeLink().
  std::string_view Link() const { return FLink; }
  void SetLink(TText value);
  ///@}
  ///@{
  /// The body: RSS description (else content:encoded, else content) as markup text, or the Atom
  /// content (else summary). Flagged setter: IncludeDescription().
  std::string_view Description() const { return FDescription; }
  void SetDescription(TText value);
  ///@}
  ///@{
  /// The first of the item's authors (Authors() holds every one): a part owned by the item,
  /// never null. A setter takes ownership of the given one.
  const TRSSAuthor* Author() const;
  TRSSAuthor* Author();
  void SetAuthor(std::unique_ptr<TRSSAuthor> value) { FAuthor = AdoptPart(std::move(value)); }
  ///@}
  ///@{
  /// Every category of the item in document order (RSS category, dc:subject, Atom category),
  /// never null. The setter takes ownership of the given list.
  const TRSSItemCategories* Categories() const;
  TRSSItemCategories* Categories();
  void SetCategories(std::unique_ptr<TRSSItemCategories> value) {
    FCategories = AdoptPart(std::move(value));
  }
  ///@}
  ///@{
  /// The address of the item's comments page (comments element). Flagged setter:
  /// IncludeComments().
  std::string_view Comments() const { return FComments; }
  void SetComments(TText value);
  ///@}
  ///@{
  /// The first of the item's enclosures (Enclosures() holds every one, each with its optional
  /// length and type), never null; its Include() tells whether there is one. Length() is 0 when
  /// unknown here. The setter takes ownership of the given one.
  const TRSSItemEnclosure* Enclosure() const;
  TRSSItemEnclosure* Enclosure();
  void SetEnclosure(std::unique_ptr<TRSSItemEnclosure> value) {
    FEnclosure = AdoptPart(std::move(value));
  }
  ///@}
  ///@{
  /// The item's identifier part (guid, Atom id), never null; its Include() tells whether the feed
  /// gave one. The setter takes ownership of the given one.
  const TRSSItemGUID* GUID() const;
  TRSSItemGUID* GUID();
  void SetGUID(std::unique_ptr<TRSSItemGUID> value) { FGUID = AdoptPart(std::move(value)); }
  ///@}
  ///@{
  /// The item's date, never null: RSS pubDate over dc:date; Atom published (issued) over
  /// updated (modified), which is then kept in Extras()->Modified(). The setter takes ownership of
  /// the given one.
  const TRFC822DateTime* PubDate() const;
  TRFC822DateTime* PubDate();
  void SetPubDate(std::unique_ptr<TRFC822DateTime> value) {
    FPubDate = AdoptPart(std::move(value));
  }
  /// Replaces the date by a fresh one of value, IncludeDate false (a date that holds no moment
  /// of its own), made where the item makes its parts: for a reader whose item gave no date.
  void ResetPubDate(TDateTime value);
  ///@}
  ///@{
  /// The source feed the item came from, never null; its Include() tells whether there is one.
  /// The setter takes ownership of the given one.
  const TRSSItemSource* Source() const;
  TRSSItemSource* Source();
  void SetSource(std::unique_ptr<TRSSItemSource> value) { FSource = AdoptPart(std::move(value)); }
  ///@}
  ///@{
  /// Whether Description holds plain text (ctText, the default; no reader changes it) or markup:
  /// the Atom writer writes a description other than ctText, or with '<' or '&', as HTML content.
  TContentType ContentType() const { return FContentType; }
  void SetContentType(TContentType value) { FContentType = value; }
  ///@}
  ///@{
  /// The item's iTunes data. The mutable getter makes it on first use (a podcast reader or a
  /// caller filling it in): the items of other feeds never hold one. The const getter never
  /// makes one: without it, it returns a shared empty part.
  const TiTunesItemExtra* iTunes() const;
  TiTunesItemExtra* iTunes();
  ///@}
  /// Whether the item holds its iTunes part (the mutable iTunes() was called or one was set).
  bool HasiTunes() const { return static_cast<bool>(FiTunes); }
  /// A null value leaves the item without one until the next mutable iTunes() makes a fresh one.
  void SetiTunes(std::unique_ptr<TiTunesItemExtra> value) { FiTunes = AdoptPart(std::move(value)); }
  ///@{
  /// The podcast namespace data of the item, made on first use as iTunes() is; the const getter
  /// returns a shared empty part while there is none.
  const TPodcastItemExtra* Podcast() const;
  TPodcastItemExtra* Podcast();
  ///@}
  /// Whether the item holds its podcast part (the mutable Podcast() was called or one was set).
  bool HasPodcast() const { return static_cast<bool>(FPodcast); }
  /// A null value leaves the item without one until the next mutable Podcast() makes one.
  void SetPodcast(std::unique_ptr<TPodcastItemExtra> value) {
    FPodcast = AdoptPart(std::move(value));
  }

  ///@{
  /// The item's further parts (item_parts.h): content, people, enclosures, links and media
  /// beyond the fields above. The mutable getter makes them on first use, as iTunes() does: a
  /// reader makes them only for an item that carries such data. The const getter returns a
  /// shared empty part while there is none.
  const TRSSItemParts* Parts() const;
  TRSSItemParts* Parts();
  ///@}
  /// Whether the item holds its further parts: it carries (or was given) some of those data.
  bool HasParts() const { return static_cast<bool>(FParts); }
  ///@{
  /// The item's details (item_details.h): its title's kind, its rights, its whole source
  /// feed. Made on first use as Parts() is; the const getter returns a shared empty part.
  const TRSSItemDetails* Details() const;
  TRSSItemDetails* Details();
  ///@}
  /// Whether the item holds its details: it carries (or was given) some of those data.
  bool HasDetails() const { return static_cast<bool>(FDetails); }
  ///@{
  /// What a JSON Feed item says beyond the fields and parts above (feed_extras.h), made on
  /// first use as Parts() are; the const getter returns a shared empty part while there is none.
  const TRSSItemExtras* Extras() const;
  TRSSItemExtras* Extras();
  ///@}
  /// Whether the item holds its extras.
  bool HasExtras() const { return static_cast<bool>(FExtras); }

  /// @name One way to the common things
  /// What an item says, whatever its format; each reads through const and makes nothing.
  ///@{
  /// The full content given in an element of its own (RSS content:encoded with kind "html",
  /// Atom content with its type); empty (Include false) when the item gave none: an RSS item
  /// without one has its body in Summary(). Show Content() when included, else Summary().
  TItemText Content() const;
  /// The summary: an Atom summary; else the RSS or RDF description (its kind as ContentType()
  /// names it) unless that description is the content itself (Atom content, or an RSS item
  /// whose only body is content:encoded); empty otherwise.
  TItemText Summary() const;
  /// Every author and creator in document order (RSS author, dc:creator, Atom author), each
  /// with name, e-mail and web address where the feed gave them; empty when none.
  const TRSSPeople* Authors() const { return Parts()->Authors(); }
  /// Every enclosure in document order (RSS enclosure, Atom link rel="enclosure"), each with
  /// its address, optional length and optional type; empty when none.
  const TRSSFiles* Enclosures() const { return Parts()->Enclosures(); }
  /// Every Atom link of the entry in document order, with rel, type, hreflang, title and
  /// optional length; empty for an RSS or RDF item, whose one link is Link().
  const TRSSLinks* Links() const { return Parts()->Links(); }
  ///@}
  /// Description := text's value, which text then reads from the description instead of
  /// holding a copy (until either is set again); text is this item's Parts()->Content() or
  /// Parts()->Summary(). Throws EArgumentError for any other text. For the readers,
  /// whose description is most often the content itself.
  void ShareDescription(TRSSText* text);

  /// Whether Comments is non-empty (as last set); only then is it written.
  bool IncludeComments() const { return FIncludeComments; }
  /// Always false: nothing in the model sets it (author texts go into Author() directly).
  bool IncludeAuthor() const { return FIncludeAuthor; }
  /// Whether Title is non-empty (as last set); only then does the RSS writer write it (Atom
  /// and RSS 1.0 require a title and write it even when empty).
  bool IncludeTitle() const { return FIncludeTitle; }
  /// Whether Link is non-empty (as last set); only then do the RSS and Atom writers write it
  /// (RSS 1.0 requires a link and writes it even when empty).
  bool IncludeLink() const { return FIncludeLink; }
  /// Whether Description is non-empty (as last set); only then do the writers write it.
  bool IncludeDescription() const { return FIncludeDescription; }

 private:
  /// The part held in part, made first (in the collection's blocks when the item has one)
  /// when there is none.
  template <class T, class... TArgs>
  T* MadeOnUse(TPartPtr<T>& part, TArgs&&... args);
  /// Gives the content and summary that read from the description their own copy, the last
  /// of them the description's own text: only for a description about to be replaced.
  void UnshareDescription();

  /// The default parts live inside the item (one allocation per item); declared before the
  /// pointers, so they outlive them.
  TText FComments;
  TPartPtr<TRSSAuthor> FAuthor;
  TText FLink;
  TText FDescription;
  TText FTitle;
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
  TPartPtr<TiTunesItemExtra> FiTunes;
  TPartPtr<TRSSItemParts> FParts;
  TPartPtr<TPodcastItemExtra> FPodcast;
  TPartPtr<TRSSItemDetails> FDetails;
  TPartPtr<TRSSItemExtras> FExtras;
};

/// The feed's items in document order; owned by the feed component. The parts its items make
/// on first use (author, enclosure, source, categories, iTunes, podcast, further parts and
/// details) are
/// laid out in blocks the collection holds, so a read costs no allocation per part and
/// freeing the model returns a few large blocks; a part replaced by a setter keeps its room
/// there until the collection goes.
class SIMPLERSS_API TRSSItems : public TOwnedCollection<TRSSItems, TRSSItem> {
 public:
  /// An empty collection; owner is what Owner() reports and may be null.
  explicit TRSSItems(TPersistent* owner = nullptr);
  ~TRSSItems() override;

 private:
  friend class TSimpleRSS;     // names itself the owner again when it moves
  friend class TRSSItem;       // makes its parts in the blocks
  friend class TKeep;          // the readers keep the texts of the items they read here
  friend class TRSSItemParts;  // makes an item's further parts in the blocks

  // Room for a part of size bytes, aligned for any part.
  void* PartRoom(std::size_t size, std::size_t alignment);
  // A copy of text in the text blocks, viewed by the result: for the fields of this
  // collection's own items only, which go before the blocks do.
  TText KeepText(std::string_view text);

  // The texts of a read document, one after the other in blocks that grow from 64 KiB to
  // 1 MiB; a text of more than a quarter of a block gets a block of its own, so the room left
  // in the current one is kept for the texts after it.
  static constexpr std::size_t kFirstTextBlock = 64 * 1024;
  static constexpr std::size_t kLargestTextBlock = 1024 * 1024;
  std::vector<std::unique_ptr<char[]>> FTextBlocks;
  std::size_t FTextBlock = 0;  // the size of the current block
  char* FTextFree = nullptr;
  std::size_t FTextLeft = 0;

  // Blocks of kPartBlock bytes (a part that does not fit gets a block of its own), filled from
  // the front; FFree is where the last block's free room starts, FLeft its size.
  static constexpr std::size_t kPartBlock = 64 * 1024;
  std::vector<std::unique_ptr<unsigned char[]>> FPartBlocks;
  unsigned char* FFree = nullptr;
  std::size_t FLeft = 0;
};

}  // namespace simplerss
