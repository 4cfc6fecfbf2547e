// The channel model: what a feed says about itself. Required texts read back as placeholders
// while blank; optional parts carry include flags that tell the writers whether to emit them.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "feed/export.h"
#include "feed/model/date_time.h"
#include "feed/model/item_parts.h"
#include "feed/model/itunes.h"
#include "feed/model/podcast.h"
#include "feed/model/languages.h"
#include "feed/model/persistent.h"

namespace simplerss {

/// Title, link and description. Each getter returns the stored text unchanged unless it is
/// empty or made only of characters <= 32, in which case it returns "Title Required",
/// "Link Required" or "Description Required". The stored text is never altered.
class SIMPLERSS_API TRSSChannelReq : public TPersistent {
 public:
  const std::string& Title() const;
  void SetTitle(std::string value) { FTitle = std::move(value); }
  const std::string& Link() const;
  void SetLink(std::string value) { FLink = std::move(value); }
  const std::string& Desc() const;
  void SetDesc(std::string value) { FDesc = std::move(value); }
  /// The texts as stored, blank ones included: what the writers put out, so that a placeholder
  /// never comes back from a written document as the feed's own text.
  const std::string& StoredTitle() const { return FTitle; }
  const std::string& StoredLink() const { return FLink; }
  const std::string& StoredDesc() const { return FDesc; }

 private:
  std::string FTitle;
  std::string FDesc;
  std::string FLink;
};

/// URL, title and link of the channel image, with the placeholders "URL Required",
/// "Title Required" and "Link Required" while blank.
class SIMPLERSS_API TRSSImageReq : public TPersistent {
 public:
  const std::string& URL() const;
  void SetURL(std::string value) { FURL = std::move(value); }
  const std::string& Title() const;
  void SetTitle(std::string value) { FTitle = std::move(value); }
  const std::string& Link() const;
  void SetLink(std::string value) { FLink = std::move(value); }
  /// As stored, blank ones included (see TRSSChannelReq).
  const std::string& StoredURL() const { return FURL; }
  const std::string& StoredTitle() const { return FTitle; }
  const std::string& StoredLink() const { return FLink; }

 private:
  std::string FTitle;
  std::string FURL;
  std::string FLink;
};

class SIMPLERSS_API TRSSImageOpt : public TPersistent {
 public:
  /// Clamped to 0..144; a different value sets IncludeWidth, even when the clamp keeps it.
  int Width() const { return FWidth; }
  void SetWidth(int value);
  /// Clamped to 0..400; a different value sets IncludeHeight.
  int Height() const { return FHeight; }
  void SetHeight(int value);
  /// A different text is stored; IncludeDescription tells whether it is non-empty.
  const std::string& Description() const { return FDescription; }
  void SetDescription(std::string value);
  bool IncludeDescription() const { return FIncludeDescription; }
  bool IncludeHeight() const { return FIncludeHeight; }
  bool IncludeWidth() const { return FIncludeWidth; }

 private:
  int FHeight = 0;
  int FWidth = 0;
  std::string FDescription;
  bool FIncludeDescription = false;
  bool FIncludeHeight = false;
  bool FIncludeWidth = false;
};

class SIMPLERSS_API TRSSImage : public TPersistent {
 public:
  TRSSImage();
  ~TRSSImage() override;

  bool Include() const { return FInclude; }
  void SetInclude(bool value) { FInclude = value; }
  TRSSImageReq* Required() const { return FRequired.get(); }
  void SetRequired(std::unique_ptr<TRSSImageReq> value) { FRequired = std::move(value); }
  TRSSImageOpt* Optional() const { return FOptional.get(); }
  void SetOptional(std::unique_ptr<TRSSImageOpt> value) { FOptional = std::move(value); }

 private:
  std::unique_ptr<TRSSImageOpt> FOptional;
  std::unique_ptr<TRSSImageReq> FRequired;
  bool FInclude = false;
};

class SIMPLERSS_API TRSSCloud : public TPersistent {
 public:
  const std::string& Domain() const { return FDomain; }
  void SetDomain(std::string value) { FDomain = std::move(value); }
  /// 0 until assigned; a value below 2 is stored as 1, no upper bound.
  int Port() const { return FPort; }
  void SetPort(int value) { FPort = value < 2 ? 1 : value; }
  const std::string& Path() const { return FPath; }
  void SetPath(std::string value) { FPath = std::move(value); }
  const std::string& RegisterProcedure() const { return FRegisterProcedure; }
  void SetRegisterProcedure(std::string value) { FRegisterProcedure = std::move(value); }
  const std::string& Protocol() const { return FProtocol; }
  void SetProtocol(std::string value) { FProtocol = std::move(value); }
  bool Include() const { return FInclude; }
  void SetInclude(bool value) { FInclude = value; }

 private:
  int FPort = 0;
  std::string FProtocol;
  std::string FDomain;
  std::string FRegisterProcedure;
  std::string FPath;
  bool FInclude = false;
};

class SIMPLERSS_API TRSSTextInput : public TPersistent {
 public:
  const std::string& Title() const { return FTitle; }
  void SetTitle(std::string value) { FTitle = std::move(value); }
  const std::string& Description() const { return FDescription; }
  void SetDescription(std::string value) { FDescription = std::move(value); }
  const std::string& TextInputName() const { return FTextInputName; }
  void SetTextInputName(std::string value) { FTextInputName = std::move(value); }
  const std::string& Link() const { return FLink; }
  void SetLink(std::string value) { FLink = std::move(value); }
  bool Include() const { return FInclude; }
  void SetInclude(bool value) { FInclude = value; }

 private:
  std::string FTitle;
  std::string FDescription;
  std::string FLink;
  std::string FTextInputName;
  bool FInclude = false;
};

class TRSSChannelCategories;

class SIMPLERSS_API TRSSChannelCategory : public TCollectionItem<TRSSChannelCategories> {
 public:
  explicit TRSSChannelCategory(TRSSChannelCategories* collection) : TCollectionItem(collection) {}

  const std::string& Category() const { return FCategory; }
  void SetCategory(std::string value) { FCategory = std::move(value); }
  /// A different text is stored; IncludeDomain tells whether it is non-empty.
  const std::string& Domain() const { return FDomain; }
  void SetDomain(std::string value);
  bool IncludeDomain() const { return FIncludeDomain; }

 private:
  std::string FCategory;
  std::string FDomain;
  bool FIncludeDomain = false;
};

class SIMPLERSS_API TRSSChannelCategories
    : public TOwnedCollection<TRSSChannelCategories, TRSSChannelCategory> {
 public:
  using TOwnedCollection::TOwnedCollection;
};

/// Hours (0-23) in which readers may skip the feed.
class SIMPLERSS_API TRSSChannelSkipHours : public TPersistent {
 public:
  /// Flag of hour 0..23; throws std::out_of_range for another hour.
  bool Hour(int hour) const { return FHours.at(static_cast<size_t>(hour)); }
  void SetHour(int hour, bool value) { FHours.at(static_cast<size_t>(hour)) = value; }
  /// True when at least one hour is set.
  bool Any() const;

  /// clang-format off
#define KESTREL_SKIP_HOUR(hh, n) \
  bool h##hh() const { return FHours[n]; } \
  void Seth##hh(bool value) { FHours[n] = value; }
  KESTREL_SKIP_HOUR(00, 0) KESTREL_SKIP_HOUR(01, 1) KESTREL_SKIP_HOUR(02, 2)
  KESTREL_SKIP_HOUR(03, 3) KESTREL_SKIP_HOUR(04, 4) KESTREL_SKIP_HOUR(05, 5)
  KESTREL_SKIP_HOUR(06, 6) KESTREL_SKIP_HOUR(07, 7) KESTREL_SKIP_HOUR(08, 8)
  KESTREL_SKIP_HOUR(09, 9) KESTREL_SKIP_HOUR(10, 10) KESTREL_SKIP_HOUR(11, 11)
  KESTREL_SKIP_HOUR(12, 12) KESTREL_SKIP_HOUR(13, 13) KESTREL_SKIP_HOUR(14, 14)
  KESTREL_SKIP_HOUR(15, 15) KESTREL_SKIP_HOUR(16, 16) KESTREL_SKIP_HOUR(17, 17)
  KESTREL_SKIP_HOUR(18, 18) KESTREL_SKIP_HOUR(19, 19) KESTREL_SKIP_HOUR(20, 20)
  KESTREL_SKIP_HOUR(21, 21) KESTREL_SKIP_HOUR(22, 22) KESTREL_SKIP_HOUR(23, 23)
#undef KESTREL_SKIP_HOUR
  /// clang-format on

 private:
  std::array<bool, 24> FHours{};
};

/// Days on which readers may skip the feed; day index 0 is Monday, 6 is Sunday.
class SIMPLERSS_API TRSSChannelSkipDays : public TPersistent {
 public:
  /// Flag of day 0 (Monday) .. 6 (Sunday); throws std::out_of_range for another index.
  bool Day(int day) const { return FDays.at(static_cast<size_t>(day)); }
  void SetDay(int day, bool value) { FDays.at(static_cast<size_t>(day)) = value; }
  /// True when at least one day is set.
  bool Any() const;

  bool Monday() const { return FDays[0]; }
  void SetMonday(bool value) { FDays[0] = value; }
  bool Tuesday() const { return FDays[1]; }
  void SetTuesday(bool value) { FDays[1] = value; }
  bool Wednesday() const { return FDays[2]; }
  void SetWednesday(bool value) { FDays[2] = value; }
  bool Thursday() const { return FDays[3]; }
  void SetThursday(bool value) { FDays[3] = value; }
  bool Friday() const { return FDays[4]; }
  void SetFriday(bool value) { FDays[4] = value; }
  bool Saturday() const { return FDays[5]; }
  void SetSaturday(bool value) { FDays[5] = value; }
  bool Sunday() const { return FDays[6]; }
  void SetSunday(bool value) { FDays[6] = value; }

 private:
  std::array<bool, 7> FDays{};
};

/// Optional channel metadata. Flagged setters: a text different from the stored one is stored
/// and its Include flag tells whether it is non-empty; TTL stores values <= 0 as 0 and sets
/// IncludeTTL on any different value. The default generator text is stored without the setter,
/// so IncludeGenerator stays false until another text is assigned.
class SIMPLERSS_API TRSSChannelOpt : public TPersistent {
 public:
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
  const std::string& XLang() const { return FXLang; }
  void SetXLang(std::string value) { FXLang = std::move(value); }
  const std::string& Copyright() const { return FCopyright; }
  void SetCopyright(std::string value);
  const std::string& ManagingEditor() const { return FManagingEditor; }
  void SetManagingEditor(std::string value);
  const std::string& WebMaster() const { return FWebMaster; }
  void SetWebMaster(std::string value);
  TRFC822DateTime* PubDate() const { return FPubDate.get(); }
  void SetPubDate(std::unique_ptr<TRFC822DateTime> value) { FPubDate = std::move(value); }
  TRFC822DateTime* LastBuildDate() const { return FLastBuildDate.get(); }
  void SetLastBuildDate(std::unique_ptr<TRFC822DateTime> value) {
    FLastBuildDate = std::move(value);
  }
  TRSSChannelCategories* Categories() const { return FCategories.get(); }
  void SetCategories(std::unique_ptr<TRSSChannelCategories> value) {
    FCategories = std::move(value);
  }
  const std::string& Generator() const { return FGenerator; }
  void SetGenerator(std::string value);
  const std::string& Docs() const { return FDocs; }
  void SetDocs(std::string value) { FDocs = std::move(value); }
  TRSSCloud* Cloud() const { return FCloud.get(); }
  void SetCloud(std::unique_ptr<TRSSCloud> value) { FCloud = std::move(value); }
  int TTL() const { return FTTL; }
  void SetTTL(int value);
  TRSSImage* Image() const { return FImage.get(); }
  void SetImage(std::unique_ptr<TRSSImage> value) { FImage = std::move(value); }
  const std::string& Rating() const { return FRating; }
  void SetRating(std::string value);
  TRSSTextInput* TextInput() const { return FTextInput.get(); }
  void SetTextInput(std::unique_ptr<TRSSTextInput> value) { FTextInput = std::move(value); }
  TRSSChannelSkipHours* SkipHours() const { return FSkipHours.get(); }
  void SetSkipHours(std::unique_ptr<TRSSChannelSkipHours> value) { FSkipHours = std::move(value); }
  TRSSChannelSkipDays* SkipDays() const { return FSkipDays.get(); }
  void SetSkipDays(std::unique_ptr<TRSSChannelSkipDays> value) { FSkipDays = std::move(value); }

  bool IncludeCopyright() const { return FIncludeCopyright; }
  bool IncludeManagingEditor() const { return FIncludeManagingEditor; }
  bool IncludeWebMaster() const { return FIncludeWebMaster; }
  bool IncludeTTL() const { return FIncludeTTL; }
  bool IncludeGenerator() const { return FIncludeGenerator; }
  bool IncludeRating() const { return FIncludeRating; }

 private:
  int FTTL = 60;
  std::string FGenerator;
  std::string FManagingEditor;
  std::string FWebMaster;
  std::string FCopyright;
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
  std::string FDocs;
  bool FIncludeRating = false;
  std::string FRating;
  std::string FXLang;
  bool FIncludeLanguage = false;
};

/// One per feed component; replaced by a fresh one at the start of every parse.
class SIMPLERSS_API TRSSChannel : public TPersistent {
 public:
  TRSSChannel();
  ~TRSSChannel() override;

  TRSSChannelReq* Required() const { return FRequired.get(); }
  void SetRequired(std::unique_ptr<TRSSChannelReq> value) { FRequired = std::move(value); }
  TRSSChannelOpt* Optional() const { return FOptional.get(); }
  void SetOptional(std::unique_ptr<TRSSChannelOpt> value) { FOptional = std::move(value); }
  TiTunesChannelExtra* iTunes() const { return FiTunes.get(); }
  void SetiTunes(std::unique_ptr<TiTunesChannelExtra> value) { FiTunes = std::move(value); }
  /// The podcast namespace data of the channel, made on first use.
  TPodcastChannelExtra* Podcast() const;
  /// Whether the channel holds its podcast part (Podcast() was called or one was set).
  bool HasPodcast() const { return FPodcast != nullptr; }
  void SetPodcast(std::unique_ptr<TPodcastChannelExtra> value) { FPodcast = std::move(value); }
  /// The channel's own address, written by the RDF writer as rdf:about; no reader sets it.
  const std::string& AboutURL() const { return FAboutURL; }
  void SetAboutURL(std::string value) { FAboutURL = std::move(value); }

  /// Beyond the fields above -------------------------------------------------------------------
  /// The feed's own authors (Atom author, Dublin Core creator), in document order.
  TRSSPeople* Authors() const { return FAuthors.get(); }
  /// Every Atom link of the feed, in document order.
  TRSSLinks* Links() const { return FLinks.get(); }
  /// dc:publisher; empty when none.
  const std::string& Publisher() const { return FPublisher; }
  void SetPublisher(std::string value) { FPublisher = std::move(value); }
  /// The channel link as written when it was resolved against a base; empty otherwise.
  const std::string& WrittenLink() const { return FWrittenLink; }
  void SetWrittenLink(std::string value) { FWrittenLink = std::move(value); }

 private:
  std::unique_ptr<TRSSPeople> FAuthors = std::make_unique<TRSSPeople>(this);
  std::unique_ptr<TRSSLinks> FLinks = std::make_unique<TRSSLinks>(this);
  std::string FPublisher;
  std::string FWrittenLink;
  std::unique_ptr<TRSSChannelOpt> FOptional;
  std::unique_ptr<TRSSChannelReq> FRequired;
  std::string FAboutURL;
  std::unique_ptr<TiTunesChannelExtra> FiTunes;
  mutable std::unique_ptr<TPodcastChannelExtra> FPodcast;
};

}  // namespace simplerss
