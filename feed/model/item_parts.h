/// @file
/// What an item carries beyond its title, link, description and single author and enclosure:
/// the full content and summary with their kinds, every person, enclosure and link, Media RSS,
/// and the RDF address of the item. An item makes these parts on first use (TRSSItem::Parts),
/// so the items of feeds that carry none of them pay nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "feed/export.h"
#include "feed/model/persistent.h"

namespace simplerss {

class TRSSItems;

/// A text of the item together with its kind: "text", "html", "xhtml", or a media type (Atom
/// content of another type). For a media type that is neither text nor XML, Value holds the
/// bytes decoded from the document's Base64 and Binary() is true.
class SIMPLERSS_API TRSSText : public TPersistent {
 public:
  ///@{
  /// The text: markup as written for "html" and "xhtml" kinds, the decoded bytes when Binary();
  /// empty until set.
  std::string_view Value() const { return FShared != nullptr ? FShared->View() : FValue.View(); }
  void SetValue(TText value) {
    FValue = std::move(value);
    FShared = nullptr;
  }
  ///@}
  ///@{
  /// "text" until set.
  std::string_view Type() const { return FType; }
  void SetType(TText value) { FType = std::move(value); }
  ///@}
  ///@{
  /// True when Value holds bytes decoded from Base64 (Atom content of a media type that is not
  /// text), not text; false until set.
  bool Binary() const { return FBinary; }
  void SetBinary(bool value) { FBinary = value; }
  ///@}
  ///@{
  /// True once the feed gave this text (even an empty one).
  bool Include() const { return FInclude; }
  void SetInclude(bool value) { FInclude = value; }
  ///@}

 private:
  friend class TRSSItem;

  TText FValue;
  // The owning item's Description when the reader found the two equal (the usual case: the
  // description is the content), so the text is kept once; the item copies it into FValue
  // before its description changes (TRSSItem::SetDescription).
  const TText* FShared = nullptr;
  TText FType = TText::Literal("text");
  bool FBinary = false;
  bool FInclude = false;
};

class TRSSPeople;

/// A person named by the feed (author, creator, contributor): any of the three may be empty.
class SIMPLERSS_API TRSSPerson : public TCollectionItem<TRSSPeople> {
 public:
  /// Made by TRSSPeople::Add(), which owns it; the fields start empty.
  explicit TRSSPerson(TRSSPeople* collection) : TCollectionItem(collection) {}
  ///@{
  /// The person's name: Atom name, or the name part of an RSS author text; empty when not given.
  std::string_view Name() const { return FName; }
  void SetName(TText value) { FName = std::move(value); }
  ///@}
  ///@{
  /// The person's e-mail address: Atom email, or the address part of an RSS author text; empty
  /// when not given.
  std::string_view EMail() const { return FEMail; }
  void SetEMail(TText value) { FEMail = std::move(value); }
  ///@}
  ///@{
  /// The person's web address (Atom uri, or url in Atom 0.3); empty when not given.
  std::string_view URI() const { return FURI; }
  void SetURI(TText value) { FURI = std::move(value); }
  ///@}
  ///@{
  /// The address of the person's picture (a JSON Feed author's avatar); empty when not given.
  std::string_view Avatar() const { return FRare.Get(kAvatar); }
  void SetAvatar(TText value) { FRare.Set(kAvatar, std::move(value)); }
  ///@}

 private:
  enum { kAvatar };
  TText FName;
  TText FEMail;
  TText FURI;
  TRareTexts<1> FRare;
};

/// People in document order (authors, creators, contributors).
class SIMPLERSS_API TRSSPeople : public TOwnedCollection<TRSSPeople, TRSSPerson> {
 public:
  using TOwnedCollection::TOwnedCollection;
};

/// Splits the usual RSS author forms: "mail@example.org (Name)", "Name (mail@example.org)" and
/// "Name <mail@example.org>" give both parts, a text with "@" and no blank the address alone,
/// any other text the name.
SIMPLERSS_API void SplitPersonText(std::string_view text, TRSSPerson* person);

/// The parts SplitPersonText stores, as views into the text it was given.
struct TPersonParts {
  /// The name; empty when the text gave none.
  std::string_view Name;
  /// The e-mail address; empty when the text gave none.
  std::string_view EMail;
  /// True when the text gave both parts (each is then stored, even an empty one); otherwise
  /// the one part given is stored: the address when EMail is non-empty, else the name.
  bool Both = false;
};
/// Splits text as SplitPersonText does, storing nothing.
SIMPLERSS_API TPersonParts SplitPersonParts(std::string_view text);

class TRSSFiles;

/// A media file: an RSS enclosure, an Atom enclosure link or a Media RSS content or
/// thumbnail. Length and Type are optional; a length the feed did not give is empty.
class SIMPLERSS_API TRSSFile : public TCollectionItem<TRSSFiles> {
 public:
  /// Made by TRSSFiles::Add(), which owns it; the fields start empty.
  explicit TRSSFile(TRSSFiles* collection) : TCollectionItem(collection) {}
  ///@{
  /// The address, resolved against the document's base.
  std::string_view URL() const { return FURL; }
  void SetURL(TText value) { FURL = std::move(value); }
  ///@}
  ///@{
  /// The address as the document wrote it; equal to URL() when nothing was resolved.
  std::string_view WrittenURL() const {
    std::string_view written = FRare.Get(kWrittenURL);
    return written.empty() ? FURL.View() : written;
  }
  void SetWrittenURL(TText value) { FRare.Set(kWrittenURL, std::move(value)); }
  ///@}
  ///@{
  /// The size in bytes: an RSS enclosure's length, an Atom link's length, Media RSS fileSize.
  /// Empty when not given or not a whole number, except on an item's first RSS enclosure, where
  /// a bad length fails the read: EConvertError "enclosure -> length: '<text>' is not a valid
  /// integer value" (EVariantTypeCastError for an empty one).
  std::optional<std::int64_t> Length() const { return FLength; }
  void SetLength(std::optional<std::int64_t> value) { FLength = value; }
  ///@}
  ///@{
  /// The media type as written (an enclosure's or link's type, Media RSS type); empty when not
  /// given.
  std::string_view Type() const { return FType; }
  void SetType(TText value) { FType = std::move(value); }
  ///@}
  ///@{
  /// Media RSS's medium ("image", "video", ...); empty otherwise.
  std::string_view Medium() const { return FMedium; }
  void SetMedium(TText value) { FMedium = std::move(value); }
  ///@}
  ///@{
  /// The length of play in seconds (a JSON Feed attachment's duration_in_seconds); empty when
  /// not given.
  std::optional<double> Duration() const { return FDuration; }
  void SetDuration(std::optional<double> value) { FDuration = value; }
  ///@}

 private:
  enum { kWrittenURL };
  TText FURL;
  std::optional<std::int64_t> FLength;
  std::optional<double> FDuration;
  TText FType;
  TText FMedium;  // short ("image") and common in Media RSS: kept inline
  TRareTexts<1> FRare;
};

/// Media files in document order (enclosures, Media RSS contents or thumbnails).
class SIMPLERSS_API TRSSFiles : public TOwnedCollection<TRSSFiles, TRSSFile> {
 public:
  using TOwnedCollection::TOwnedCollection;
};

class TRSSLinks;

/// A link as Atom writes it: every attribute of RFC 4287 4.2.7. Rel is empty when the feed
/// left it out (RFC 4287 reads that as "alternate"); Length is empty when not given.
class SIMPLERSS_API TRSSLink : public TCollectionItem<TRSSLinks> {
 public:
  /// Made by TRSSLinks::Add(), which owns it; the fields start empty.
  explicit TRSSLink(TRSSLinks* collection) : TCollectionItem(collection) {}
  ///@{
  /// The address, resolved against the document's base.
  std::string_view Href() const { return FHref; }
  void SetHref(TText value) { FHref = std::move(value); }
  ///@}
  ///@{
  /// The address as written; equal to Href() when nothing was resolved.
  std::string_view WrittenHref() const {
    std::string_view written = FRare.Get(kWrittenHref);
    return written.empty() ? FHref.View() : written;
  }
  void SetWrittenHref(TText value) { FRare.Set(kWrittenHref, std::move(value)); }
  ///@}
  ///@{
  /// The link relation as written ("alternate", "enclosure", "self", ...); empty when the feed
  /// left it out.
  std::string_view Rel() const { return FRel; }
  void SetRel(TText value) { FRel = std::move(value); }
  ///@}
  ///@{
  /// The media type the link points to, as written; empty when not given.
  std::string_view Type() const { return FType; }
  void SetType(TText value) { FType = std::move(value); }
  ///@}
  ///@{
  /// The language of the linked resource (hreflang); empty when not given.
  std::string_view HrefLang() const { return FRare.Get(kHrefLang); }
  void SetHrefLang(TText value) { FRare.Set(kHrefLang, std::move(value)); }
  ///@}
  ///@{
  /// The link's human-readable title; empty when not given.
  std::string_view Title() const { return FRare.Get(kTitle); }
  void SetTitle(TText value) { FRare.Set(kTitle, std::move(value)); }
  ///@}
  ///@{
  /// The size in bytes of the linked resource; empty when not given or not a whole number below
  /// 10^18.
  std::optional<std::int64_t> Length() const { return FLength; }
  void SetLength(std::optional<std::int64_t> value) { FLength = value; }
  ///@}

 private:
  enum { kWrittenHref, kHrefLang, kTitle };
  TText FHref;
  TText FRel;
  TText FType;
  std::optional<std::int64_t> FLength;
  TRareTexts<3> FRare;
};

/// Links in document order.
class SIMPLERSS_API TRSSLinks : public TOwnedCollection<TRSSLinks, TRSSLink> {
 public:
  using TOwnedCollection::TOwnedCollection;
};

/// What an item carries beyond its Parts' fields, made on first use. Each part, too, is made
/// when first asked for through a mutable getter; a const getter of an absent part returns a
/// shared empty one, so reading never creates data.
class SIMPLERSS_API TRSSItemParts : public TPersistent {
 public:
  TRSSItemParts();
  ~TRSSItemParts() override;

  ///@{
  /// The full content: RSS content:encoded (type "html"), Atom content with its type.
  const TRSSText* Content() const;
  TRSSText* Content();
  ///@}
  ///@{
  /// A summary given beside the content: Atom summary, RSS description when content:encoded
  /// holds the full text.
  const TRSSText* Summary() const;
  TRSSText* Summary();
  ///@}
  ///@{
  /// Every author and creator: the format's own author elements (RSS author split, or read
  /// from its name and email children; Atom author), then dc:creator, each in document order.
  const TRSSPeople* Authors() const;
  TRSSPeople* Authors();
  ///@}
  ///@{
  /// Atom contributors.
  const TRSSPeople* Contributors() const;
  TRSSPeople* Contributors();
  ///@}
  ///@{
  /// Every enclosure: RSS enclosure elements and Atom links with rel="enclosure".
  const TRSSFiles* Enclosures() const;
  TRSSFiles* Enclosures();
  ///@}
  ///@{
  /// Every Atom link of the entry, in document order.
  const TRSSLinks* Links() const;
  TRSSLinks* Links();
  ///@}
  ///@{
  /// Media RSS content files, inside media:group or not.
  const TRSSFiles* MediaContents() const;
  TRSSFiles* MediaContents();
  ///@}
  ///@{
  /// Media RSS thumbnails.
  const TRSSFiles* MediaThumbnails() const;
  TRSSFiles* MediaThumbnails();
  ///@}
  ///@{
  /// media:description text; empty when none.
  std::string_view MediaDescription() const { return FRare.Get(kMediaDescription); }
  void SetMediaDescription(TText value) { FRare.Set(kMediaDescription, std::move(value)); }
  ///@}
  /// Whether the item has any enclosure, without making the list.
  bool HasEnclosures() const { return FEnclosures && FEnclosures->Count() > 0; }
  /// Whether the item has any author or creator, without making the list.
  bool HasAuthors() const { return FAuthors && FAuthors->Count() > 0; }
  /// Whether the item has any Atom link, without making the list.
  bool HasLinks() const { return FLinks && FLinks->Count() > 0; }
  /// Whether the feed gave a content (Content()->Include()), without making it.
  bool HasContent() const { return FContent && FContent->Include(); }
  /// Whether the feed gave a summary (Summary()->Include()), without making it.
  bool HasSummary() const { return FSummary && FSummary->Include(); }
  ///@{
  /// The RSS 1.0 item's rdf:about address.
  std::string_view About() const { return FAbout; }
  void SetAbout(TText value) { FAbout = std::move(value); }
  ///@}
  ///@{
  /// The item link as written when it was resolved against a base; empty otherwise.
  std::string_view WrittenLink() const { return FRare.Get(kWrittenLink); }
  void SetWrittenLink(TText value) { FRare.Set(kWrittenLink, std::move(value)); }
  ///@}
  ///@{
  /// The xml:lang in force for the item; empty when none was stated.
  std::string_view Language() const { return FRare.Get(kLanguage); }
  void SetLanguage(TText value) { FRare.Set(kLanguage, std::move(value)); }
  ///@}

 private:
  friend class TRSSItem;

  // The part held in part, made first when there is none: in FBlocks when the item has them.
  template <class T>
  T* Made(TPartPtr<T>& part);

  TRSSItems* FBlocks = nullptr;  // the blocks of the item's collection (TRSSItem::Parts)
  TPartPtr<TRSSText> FContent;
  TPartPtr<TRSSText> FSummary;
  TPartPtr<TRSSPeople> FAuthors;
  TPartPtr<TRSSPeople> FContributors;
  TPartPtr<TRSSFiles> FEnclosures;
  TPartPtr<TRSSLinks> FLinks;
  TPartPtr<TRSSFiles> FMediaContents;
  TPartPtr<TRSSFiles> FMediaThumbnails;
  enum { kMediaDescription, kWrittenLink, kLanguage };
  TText FAbout;
  TRareTexts<3> FRare;
};

}  // namespace simplerss
