/// @file
/// The channel model: what a feed says about itself. Required texts read back as placeholders
/// while blank; optional parts carry include flags that tell the writers whether to emit them.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "feed/export.h"
#include "feed/model/channel_details.h"
#include "feed/model/channel_image.h"
#include "feed/model/date_time.h"
#include "feed/model/feed_extras.h"
#include "feed/model/item_parts.h"
#include "feed/model/itunes.h"
#include "feed/model/languages.h"
#include "feed/model/persistent.h"
#include "feed/model/podcast.h"

namespace simplerss {

/// Title, link and description. Each getter returns the stored text unchanged unless it is
/// empty or made only of characters <= 32, in which case it returns "Title Required",
/// "Link Required" or "Description Required". The stored text is never altered.
class SIMPLERSS_API TRSSChannelReq : public TPersistent {
 public:
  ///@{
  /// The channel's title (RSS, RDF or Atom title; an Atom mode="base64" one decoded), or
  /// "Title Required" while the stored text is blank. The setter stores any text as given.
  std::string_view Title() const;
  void SetTitle(TText value) { FTitle = std::move(value); }
  ///@}
  ///@{
  /// The channel's address, resolved against the document's base (TRSSChannel::WrittenLink()
  /// keeps it as written): RSS link, or the Atom feed's alternate link; "Link Required" while
  /// blank.
  std::string_view Link() const;
  void SetLink(TText value) { FLink = std::move(value); }
  ///@}
  ///@{
  /// The channel's description (RSS description as markup text, Atom subtitle or tagline), or
  /// "Description Required" while blank.
  std::string_view Desc() const;
  void SetDesc(TText value) { FDesc = std::move(value); }
  ///@}
  ///@{
  /// The texts as stored, blank ones included: what the writers put out, so that a placeholder
  /// never comes back from a written document as the feed's own text.
  std::string_view StoredTitle() const { return FTitle; }
  std::string_view StoredLink() const { return FLink; }
  std::string_view StoredDesc() const { return FDesc; }
  ///@}

 private:
  TText FTitle;
  TText FDesc;
  TText FLink;
};

/// The channel's update notification service (RSS cloud). Plain stores except Port.
class SIMPLERSS_API TRSSCloud : public TPersistent {
 public:
  ///@{
  /// The host of the channel's update notification service (cloud's domain); empty until set.
  std::string_view Domain() const { return FDomain; }
  void SetDomain(TText value) { FDomain = std::move(value); }
  ///@}
  ///@{
  /// 0 until assigned; a value below 2 is stored as 1, no upper bound.
  int Port() const { return FPort; }
  void SetPort(int value) { FPort = value < 2 ? 1 : value; }
  ///@}
  ///@{
  /// The service's path (cloud's path attribute); empty until set.
  std::string_view Path() const { return FPath; }
  void SetPath(TText value) { FPath = std::move(value); }
  ///@}
  ///@{
  /// The procedure to call to register for notifications (registerProcedure); empty until set.
  std::string_view RegisterProcedure() const { return FRegisterProcedure; }
  void SetRegisterProcedure(TText value) { FRegisterProcedure = std::move(value); }
  ///@}
  ///@{
  /// The protocol of the service: "xml-rpc", "soap" or "http-post" as written; empty until set.
  std::string_view Protocol() const { return FProtocol; }
  void SetProtocol(TText value) { FProtocol = std::move(value); }
  ///@}
  ///@{
  /// Whether the channel names a cloud: set by the reader when the cloud element has attributes
  /// (one of domain, port, path, registerProcedure or protocol missing leaves the whole cloud
  /// out, with a warning); false by default. The writers put out the cloud only then.
  bool Include() const { return FInclude; }
  void SetInclude(bool value) { FInclude = value; }
  ///@}

 private:
  int FPort = 0;
  TText FProtocol;
  TText FDomain;
  TText FRegisterProcedure;
  TText FPath;
  bool FInclude = false;
};

/// A text input box the channel offers (RSS textInput). Plain stores, empty until set.
class SIMPLERSS_API TRSSTextInput : public TPersistent {
 public:
  ///@{
  /// The label of the text input's submit button (textInput's title); empty until set.
  std::string_view Title() const { return FTitle; }
  void SetTitle(TText value) { FTitle = std::move(value); }
  ///@}
  ///@{
  /// What the text input is for (its description); empty until set.
  std::string_view Description() const { return FDescription; }
  void SetDescription(TText value) { FDescription = std::move(value); }
  ///@}
  ///@{
  /// The name of the text field (textInput's name); empty until set.
  std::string_view TextInputName() const { return FTextInputName; }
  void SetTextInputName(TText value) { FTextInputName = std::move(value); }
  ///@}
  ///@{
  /// The address that handles the submitted text (textInput's link); empty until set.
  std::string_view Link() const { return FLink; }
  void SetLink(TText value) { FLink = std::move(value); }
  ///@}
  ///@{
  /// Whether the channel has a text input: set by the reader that found one with all four of
  /// title, description, name and link (one missing leaves it out with a warning such as
  /// "Required Field Missing. Field: textInput -> name"); false by default.
  bool Include() const { return FInclude; }
  void SetInclude(bool value) { FInclude = value; }
  ///@}

 private:
  TText FTitle;
  TText FDescription;
  TText FLink;
  TText FTextInputName;
  bool FInclude = false;
};

class TRSSChannelCategories;

/// One category of the channel (RSS category, dc:subject, Atom category).
class SIMPLERSS_API TRSSChannelCategory : public TCollectionItem<TRSSChannelCategories> {
 public:
  /// Made by TRSSChannelCategories::Add(), which owns it; the fields start empty.
  explicit TRSSChannelCategory(TRSSChannelCategories* collection) : TCollectionItem(collection) {}

  ///@{
  /// The category's text: an RSS category's text, dc:subject, an Atom category's term; empty
  /// until set.
  std::string_view Category() const { return FCategory; }
  void SetCategory(TText value) { FCategory = std::move(value); }
  ///@}
  ///@{
  /// A different text is stored; IncludeDomain tells whether it is non-empty.
  std::string_view Domain() const { return FDomain; }
  void SetDomain(TText value);
  ///@}
  /// Whether Domain is non-empty (as last set); only then is the domain (Atom: scheme) written.
  bool IncludeDomain() const { return FIncludeDomain; }

 private:
  TText FCategory;
  TText FDomain;
  bool FIncludeDomain = false;
};

/// The channel's categories in document order.
class SIMPLERSS_API TRSSChannelCategories
    : public TOwnedCollection<TRSSChannelCategories, TRSSChannelCategory> {
 public:
  using TOwnedCollection::TOwnedCollection;
};

/// Hours (0-23) in which readers may skip the feed.
class SIMPLERSS_API TRSSChannelSkipHours : public TPersistent {
 public:
  ///@{
  /// Flag of hour 0..23; throws ERangeError "Hour out of range (24)" for another hour.
  bool Hour(int hour) const { return FHours[Checked(hour)]; }
  void SetHour(int hour, bool value) { FHours[Checked(hour)] = value; }
  ///@}
  /// True when at least one hour is set.
  bool Any() const;

  ///@{
  // clang-format off
  /// Declares the getter and setter of one hour's flag by name.
#define KESTREL_SKIP_HOUR(hh, n) \
  bool h##hh() const { return FHours[n]; } \
  void Seth##hh(bool value) { FHours[n] = value; }
  /// The flag of each hour by name (h00() to h23(), Seth00() to Seth23()), as Hour() and
  /// SetHour() give it by number.
  KESTREL_SKIP_HOUR(00, 0) KESTREL_SKIP_HOUR(01, 1) KESTREL_SKIP_HOUR(02, 2)
  KESTREL_SKIP_HOUR(03, 3) KESTREL_SKIP_HOUR(04, 4) KESTREL_SKIP_HOUR(05, 5)
  KESTREL_SKIP_HOUR(06, 6) KESTREL_SKIP_HOUR(07, 7) KESTREL_SKIP_HOUR(08, 8)
  KESTREL_SKIP_HOUR(09, 9) KESTREL_SKIP_HOUR(10, 10) KESTREL_SKIP_HOUR(11, 11)
  KESTREL_SKIP_HOUR(12, 12) KESTREL_SKIP_HOUR(13, 13) KESTREL_SKIP_HOUR(14, 14)
  KESTREL_SKIP_HOUR(15, 15) KESTREL_SKIP_HOUR(16, 16) KESTREL_SKIP_HOUR(17, 17)
  KESTREL_SKIP_HOUR(18, 18) KESTREL_SKIP_HOUR(19, 19) KESTREL_SKIP_HOUR(20, 20)
  KESTREL_SKIP_HOUR(21, 21) KESTREL_SKIP_HOUR(22, 22) KESTREL_SKIP_HOUR(23, 23)
#undef KESTREL_SKIP_HOUR
      // clang-format on
      ///@}

      private : static std::size_t Checked(int hour);
  std::array<bool, 24> FHours{};
};

/// Days on which readers may skip the feed; day index 0 is Monday, 6 is Sunday.
class SIMPLERSS_API TRSSChannelSkipDays : public TPersistent {
 public:
  ///@{
  /// Flag of day 0 (Monday) .. 6 (Sunday); throws ERangeError "Day out of range (7)" for
  /// another index.
  bool Day(int day) const { return FDays[Checked(day)]; }
  void SetDay(int day, bool value) { FDays[Checked(day)] = value; }
  ///@}
  /// True when at least one day is set.
  bool Any() const;

  ///@{
  /// Whether readers may skip the feed on Mondays (Day(0)); false until set.
  bool Monday() const { return FDays[0]; }
  void SetMonday(bool value) { FDays[0] = value; }
  ///@}
  ///@{
  /// Whether readers may skip the feed on Tuesdays (Day(1)); false until set.
  bool Tuesday() const { return FDays[1]; }
  void SetTuesday(bool value) { FDays[1] = value; }
  ///@}
  ///@{
  /// Whether readers may skip the feed on Wednesdays (Day(2)); false until set.
  bool Wednesday() const { return FDays[2]; }
  void SetWednesday(bool value) { FDays[2] = value; }
  ///@}
  ///@{
  /// Whether readers may skip the feed on Thursdays (Day(3)); false until set.
  bool Thursday() const { return FDays[3]; }
  void SetThursday(bool value) { FDays[3] = value; }
  ///@}
  ///@{
  /// Whether readers may skip the feed on Fridays (Day(4)); false until set.
  bool Friday() const { return FDays[4]; }
  void SetFriday(bool value) { FDays[4] = value; }
  ///@}
  ///@{
  /// Whether readers may skip the feed on Saturdays (Day(5)); false until set.
  bool Saturday() const { return FDays[5]; }
  void SetSaturday(bool value) { FDays[5] = value; }
  ///@}
  ///@{
  /// Whether readers may skip the feed on Sundays (Day(6)); false until set.
  bool Sunday() const { return FDays[6]; }
  void SetSunday(bool value) { FDays[6] = value; }
  ///@}

 private:
  static std::size_t Checked(int day);
  std::array<bool, 7> FDays{};
};

/// Optional channel metadata. Flagged setters: a text different from the stored one is stored
/// and its Include flag tells whether it is non-empty; TTL stores values <= 0 as 0 and sets
/// IncludeTTL on any different value. The default generator text is stored without the setter,
/// so IncludeGenerator stays false until another text is assigned.
class SIMPLERSS_API TRSSChannelOpt : public TPersistent {
 public:
  /// Makes every part, empty, with the defaults above; every Include flag false.
  TRSSChannelOpt();
  ~TRSSChannelOpt() override;

  /// langEN until set: the model's default, whether the feed stated a language or not.
  TLanguages Language() const { return FLanguage; }
  /// Stores the language and sets IncludeLanguage.
  void SetLanguage(TLanguages value) {
    FLanguage = value;
    FIncludeLanguage = true;
  }
  /// Whether a language was stated (by the feed, or by a caller through SetLanguage): the
  /// writers put out a language only then.
  bool IncludeLanguage() const { return FIncludeLanguage; }
  ///@{
  /// The language code as written when Language() is langX (a code the library does not know);
  /// empty otherwise and until set.
  std::string_view XLang() const { return FXLang; }
  void SetXLang(TText value) { FXLang = std::move(value); }
  ///@}
  ///@{
  /// The copyright notice: RSS copyright, else dc:rights, Atom rights (copyright in Atom 0.3).
  /// Flagged setter: IncludeCopyright().
  std::string_view Copyright() const { return FCopyright; }
  void SetCopyright(TText value);
  ///@}
  ///@{
  /// The managing editor's e-mail address as written (managingEditor). Flagged setter:
  /// IncludeManagingEditor().
  std::string_view ManagingEditor() const { return FManagingEditor; }
  void SetManagingEditor(TText value);
  ///@}
  ///@{
  /// The webmaster's e-mail address as written (webMaster). Flagged setter: IncludeWebMaster().
  std::string_view WebMaster() const { return FWebMaster; }
  void SetWebMaster(TText value);
  ///@}
  ///@{
  /// The channel's publication date, never null, owned here: RSS pubDate, dc:date, Atom updated
  /// (modified), dcterms:modified when none of those is there; its IncludeDate tells whether one
  /// was read. The setter takes ownership.
  const TRFC822DateTime* PubDate() const { return FPubDate.get(); }
  TRFC822DateTime* PubDate() { return FPubDate.get(); }
  void SetPubDate(std::unique_ptr<TRFC822DateTime> value) { FPubDate = std::move(value); }
  ///@}
  ///@{
  /// When the channel's content last changed (RSS lastBuildDate), never null, owned here; its
  /// IncludeDate tells whether one was read. The setter takes ownership.
  const TRFC822DateTime* LastBuildDate() const { return FLastBuildDate.get(); }
  TRFC822DateTime* LastBuildDate() { return FLastBuildDate.get(); }
  void SetLastBuildDate(std::unique_ptr<TRFC822DateTime> value) {
    FLastBuildDate = std::move(value);
  }
  ///@}
  ///@{
  /// The channel's categories in document order, never null, owned here. The setter takes
  /// ownership.
  const TRSSChannelCategories* Categories() const { return FCategories.get(); }
  TRSSChannelCategories* Categories() { return FCategories.get(); }
  void SetCategories(std::unique_ptr<TRSSChannelCategories> value) {
    FCategories = std::move(value);
  }
  ///@}
  ///@{
  /// The program that made the feed; "SimpleRSS ver 0.4 (ZovaVudav) Release 1" until set.
  /// Flagged setter: IncludeGenerator() (false for the default text).
  std::string_view Generator() const { return FGenerator; }
  void SetGenerator(TText value);
  ///@}
  ///@{
  /// The address of the format's documentation (docs); "https://cyber.harvard.edu/rss/rss.html"
  /// until set. A plain store, without an Include flag.
  std::string_view Docs() const { return FDocs; }
  void SetDocs(TText value) { FDocs = std::move(value); }
  ///@}
  ///@{
  /// The update notification service (cloud), never null, owned here; its Include() tells
  /// whether there is one. The setter takes ownership.
  const TRSSCloud* Cloud() const { return FCloud.get(); }
  TRSSCloud* Cloud() { return FCloud.get(); }
  void SetCloud(std::unique_ptr<TRSSCloud> value) { FCloud = std::move(value); }
  ///@}
  ///@{
  /// Minutes the feed may be cached (ttl); 60 until set. SetTTL stores values <= 0 as 0 and sets
  /// IncludeTTL() on any value different from the stored one. A ttl that is not a whole number
  /// is left out with a warning ("ttl: '<text>' is not a valid integer value").
  int TTL() const { return FTTL; }
  void SetTTL(int value);
  ///@}
  ///@{
  /// The channel's image, never null, owned here; its Include() tells whether there is one. The
  /// setter takes ownership.
  const TRSSImage* Image() const { return FImage.get(); }
  TRSSImage* Image() { return FImage.get(); }
  void SetImage(std::unique_ptr<TRSSImage> value) { FImage = std::move(value); }
  ///@}
  ///@{
  /// The PICS rating as written (rating). Flagged setter: IncludeRating().
  std::string_view Rating() const { return FRating; }
  void SetRating(TText value);
  ///@}
  ///@{
  /// The channel's text input box, never null, owned here; its Include() tells whether there is
  /// one. The setter takes ownership.
  const TRSSTextInput* TextInput() const { return FTextInput.get(); }
  TRSSTextInput* TextInput() { return FTextInput.get(); }
  void SetTextInput(std::unique_ptr<TRSSTextInput> value) { FTextInput = std::move(value); }
  ///@}
  ///@{
  /// The hours in which readers may skip the feed, never null, owned here; none set by default.
  /// The setter takes ownership.
  const TRSSChannelSkipHours* SkipHours() const { return FSkipHours.get(); }
  TRSSChannelSkipHours* SkipHours() { return FSkipHours.get(); }
  void SetSkipHours(std::unique_ptr<TRSSChannelSkipHours> value) { FSkipHours = std::move(value); }
  ///@}
  ///@{
  /// The days on which readers may skip the feed, never null, owned here; none set by default.
  /// The setter takes ownership.
  const TRSSChannelSkipDays* SkipDays() const { return FSkipDays.get(); }
  TRSSChannelSkipDays* SkipDays() { return FSkipDays.get(); }
  void SetSkipDays(std::unique_ptr<TRSSChannelSkipDays> value) { FSkipDays = std::move(value); }
  ///@}

  /// Whether Copyright is non-empty (as last set); the writers put it out only then.
  bool IncludeCopyright() const { return FIncludeCopyright; }
  /// Whether ManagingEditor is non-empty (as last set); the writers put it out only then.
  bool IncludeManagingEditor() const { return FIncludeManagingEditor; }
  /// Whether WebMaster is non-empty (as last set); the writers put it out only then.
  bool IncludeWebMaster() const { return FIncludeWebMaster; }
  /// Whether a TTL different from the stored one was ever set; false at first.
  bool IncludeTTL() const { return FIncludeTTL; }
  /// Whether Generator is non-empty as last set; false for the default text.
  bool IncludeGenerator() const { return FIncludeGenerator; }
  /// Whether Rating is non-empty (as last set); the writers put it out only then.
  bool IncludeRating() const { return FIncludeRating; }

 private:
  int FTTL = 60;
  TText FGenerator;
  TText FManagingEditor;
  TText FWebMaster;
  TText FCopyright;
  std::unique_ptr<TRFC822DateTime> FLastBuildDate;
  std::unique_ptr<TRFC822DateTime> FPubDate;
  std::unique_ptr<TRSSImage> FImage;
  TLanguages FLanguage = langEN;
  std::unique_ptr<TRSSCloud> FCloud;
  bool FIncludeCopyright = false;
  bool FIncludeManagingEditor = false;
  bool FIncludeWebMaster = false;
  bool FIncludeTTL = false;
  bool FIncludeGenerator = false;
  std::unique_ptr<TRSSChannelCategories> FCategories;
  std::unique_ptr<TRSSChannelSkipHours> FSkipHours;
  std::unique_ptr<TRSSChannelSkipDays> FSkipDays;
  std::unique_ptr<TRSSTextInput> FTextInput;
  TText FDocs;
  bool FIncludeRating = false;
  TText FRating;
  TText FXLang;
  bool FIncludeLanguage = false;
};

/// What a feed says about itself: its required texts, optional metadata, iTunes and podcast
/// data, authors and links. One per feed component, replaced by a fresh one at each parse.
class SIMPLERSS_API TRSSChannel : public TPersistent {
 public:
  /// Makes the required, optional and iTunes parts, empty; the podcast part is made on first
  /// use.
  TRSSChannel();
  ~TRSSChannel() override;

  ///@{
  /// Title, link and description, never null, owned here. The setter takes ownership.
  const TRSSChannelReq* Required() const { return FRequired.get(); }
  TRSSChannelReq* Required() { return FRequired.get(); }
  void SetRequired(std::unique_ptr<TRSSChannelReq> value) { FRequired = std::move(value); }
  ///@}
  ///@{
  /// The channel's optional metadata, never null, owned here. The setter takes ownership.
  const TRSSChannelOpt* Optional() const { return FOptional.get(); }
  TRSSChannelOpt* Optional() { return FOptional.get(); }
  void SetOptional(std::unique_ptr<TRSSChannelOpt> value) { FOptional = std::move(value); }
  ///@}
  ///@{
  /// The channel's iTunes data, never null, owned here (made with the channel, empty for feeds
  /// without it). The setter takes ownership.
  const TiTunesChannelExtra* iTunes() const { return FiTunes.get(); }
  TiTunesChannelExtra* iTunes() { return FiTunes.get(); }
  void SetiTunes(std::unique_ptr<TiTunesChannelExtra> value) { FiTunes = std::move(value); }
  ///@}
  ///@{
  /// The podcast namespace data of the channel. The mutable getter makes it on first use; the
  /// const getter returns a shared empty part while there is none.
  const TPodcastChannelExtra* Podcast() const;
  TPodcastChannelExtra* Podcast();
  ///@}
  /// Whether the channel holds its podcast part (Podcast() was called or one was set).
  bool HasPodcast() const { return FPodcast != nullptr; }
  /// Takes ownership of value; a null value leaves the channel without one until the next
  /// Podcast() makes a fresh one.
  void SetPodcast(std::unique_ptr<TPodcastChannelExtra> value) { FPodcast = std::move(value); }
  ///@{
  /// The channel's own address, written by the RDF writer as rdf:about; no reader sets it.
  std::string_view AboutURL() const { return FAboutURL; }
  void SetAboutURL(TText value) { FAboutURL = std::move(value); }
  ///@}

  ///@{
  /// Beyond the fields above: the feed's own authors (Atom author, Dublin Core creator), in
  /// document order.
  const TRSSPeople* Authors() const { return FAuthors.get(); }
  TRSSPeople* Authors() { return FAuthors.get(); }
  ///@}
  ///@{
  /// Every Atom link of the feed, in document order.
  const TRSSLinks* Links() const { return FLinks.get(); }
  TRSSLinks* Links() { return FLinks.get(); }
  ///@}
  ///@{
  /// dc:publisher; empty when none.
  std::string_view Publisher() const { return FPublisher; }
  void SetPublisher(TText value) { FPublisher = std::move(value); }
  ///@}
  ///@{
  /// What a JSON Feed says beyond the fields above (feed_extras.h). The mutable getter makes it
  /// on first use; the const getter returns a shared empty part while there is none.
  const TRSSChannelExtras* Extras() const;
  TRSSChannelExtras* Extras();
  ///@}
  /// Whether the channel holds its extras (Extras() was called).
  bool HasExtras() const { return FExtras != nullptr; }
  ///@{
  /// The channel link as written when it was resolved against a base; empty otherwise.
  std::string_view WrittenLink() const { return FWrittenLink; }
  void SetWrittenLink(TText value) { FWrittenLink = std::move(value); }
  ///@}
  ///@{
  /// The channel's details (channel_details.h): text kinds, id, generator, info,
  /// contributors, editor, webmaster and publisher as people. The mutable getter makes them on
  /// first use; the const getter returns a shared empty part while there is none.
  const TRSSChannelDetails* Details() const;
  TRSSChannelDetails* Details();
  ///@}
  /// Whether the channel holds its details (Details() was called through a mutable channel).
  bool HasDetails() const { return FDetails != nullptr; }

 private:
  std::unique_ptr<TRSSPeople> FAuthors = std::make_unique<TRSSPeople>(this);
  std::unique_ptr<TRSSLinks> FLinks = std::make_unique<TRSSLinks>(this);
  TText FPublisher;
  TText FWrittenLink;
  std::unique_ptr<TRSSChannelOpt> FOptional;
  std::unique_ptr<TRSSChannelReq> FRequired;
  TText FAboutURL;
  std::unique_ptr<TiTunesChannelExtra> FiTunes;
  std::unique_ptr<TPodcastChannelExtra> FPodcast;
  std::unique_ptr<TRSSChannelDetails> FDetails;
  std::unique_ptr<TRSSChannelExtras> FExtras;
};

}  // namespace simplerss
