// The iTunes podcast extension of a channel and of an item, with the keyword, explicit and
// duration text conversions that the iTunes reader and writer use.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "feed/export.h"
#include "feed/model/persistent.h"

namespace simplerss {

class TiTunesKeywords;

class SIMPLERSS_API TiTunesKeyword : public TCollectionItem<TiTunesKeywords> {
 public:
  explicit TiTunesKeyword(TiTunesKeywords* collection) : TCollectionItem(collection) {}
  const std::string& Value() const { return FValue; }
  void SetValue(std::string value) { FValue = std::move(value); }

 private:
  std::string FValue;
};

class SIMPLERSS_API TiTunesKeywords : public TOwnedCollection<TiTunesKeywords, TiTunesKeyword> {
 public:
  using TOwnedCollection::TOwnedCollection;
};

/// Appends the blank-separated words of text (trimmed of characters <= 32 first) to keywords;
/// only the blank separates, so two blanks give an empty keyword. Blank text adds nothing.
SIMPLERSS_API void StrToKeyWords(const std::string& text, TiTunesKeywords* keywords);
/// Appends the keywords of an itunes:keywords text as publishers write it: separated by commas
/// when the text holds one ("Indie, Rock music" gives "Indie" and "Rock music"), else by blanks
/// ("a b c" gives three). Each keyword is trimmed of characters <= 32; empty ones are left
/// out, so "a,,b" and "a  b" give two. Never throws.
SIMPLERSS_API void CommaTextToKeyWords(const std::string& text, TiTunesKeywords* keywords);
/// "a,b": values joined by commas, as CommaTextToKeyWords reads them back; empty for none. A
/// lone keyword holding a blank gets a comma after it ("Rock music,"), so it reads back whole.
SIMPLERSS_API std::string KeyWordsToCommaText(const TiTunesKeywords* keywords);
/// "a b": values joined by one blank; empty for no keywords.
SIMPLERSS_API std::string KeyWordsToStr(const TiTunesKeywords* keywords);
/// " a b": each value preceded by one blank; empty for no keywords.
SIMPLERSS_API std::string ItemKeyWordsToStr(const TiTunesKeywords* keywords);

class SIMPLERSS_API TiTunesCategory : public TPersistent {
 public:
  const std::string& Category() const { return FCategory; }
  void SetCategory(std::string value) { FCategory = std::move(value); }
  const std::string& SubCategory() const { return FSubCategory; }
  void SetSubCategory(std::string value) { FSubCategory = std::move(value); }

 private:
  std::string FSubCategory;
  std::string FCategory;
};

class SIMPLERSS_API TiTunesOwner : public TPersistent {
 public:
  const std::string& Name() const { return FName; }
  void SetName(std::string value) { FName = std::move(value); }
  const std::string& EmailAddress() const { return FEmailAddress; }
  void SetEmailAddress(std::string value) { FEmailAddress = std::move(value); }

 private:
  std::string FName;
  std::string FEmailAddress;
};

class TiTunesCategories;

/// One directory category of a channel with its own subcategories, in document order.
class SIMPLERSS_API TiTunesCategoryItem : public TCollectionItem<TiTunesCategories> {
 public:
  explicit TiTunesCategoryItem(TiTunesCategories* collection) : TCollectionItem(collection) {}
  const std::string& Category() const { return FCategory; }
  void SetCategory(std::string value) { FCategory = std::move(value); }
  const std::vector<std::string>& SubCategories() const { return FSubCategories; }
  void AddSubCategory(std::string value) { FSubCategories.push_back(std::move(value)); }

 private:
  std::string FCategory;
  std::vector<std::string> FSubCategories;
};

/// Every itunes:category of a channel, each with its subcategories.
class SIMPLERSS_API TiTunesCategories
    : public TOwnedCollection<TiTunesCategories, TiTunesCategoryItem> {
 public:
  using TOwnedCollection::TOwnedCollection;
};

/// Running time as three plain numbers: no range check and no carrying (75 s stay 75 s).
class SIMPLERSS_API TiTunesDuration : public TPersistent {
 public:
  int Hour() const { return FHour; }
  void SetHour(int value) { FHour = value; }
  int Minute() const { return FMinute; }
  void SetMinute(int value) { FMinute = value; }
  int Second() const { return FSecond; }
  void SetSecond(int value) { FSecond = value; }

  /// "1:05:07": hours unpadded, minutes and seconds padded to two digits when below 10.
  std::string Duration() const;
  /// Parses exactly hours:minutes:seconds with strict integer conversions; throws
  /// EConvertError ("'%s' is not a valid integer value") on the first bad part, keeping the
  /// fields assigned before it ("1:02" sets Hour 1, then fails on the minutes).
  void SetDuration(const std::string& text);

 private:
  int FSecond = 0;
  int FMinute = 0;
  int FHour = 0;
};

class SIMPLERSS_API TiTunesChannelExtra : public TPersistent {
 public:
  TiTunesChannelExtra();
  ~TiTunesChannelExtra() override;

  bool Block() const { return FBlock; }
  void SetBlock(bool value) { FBlock = value; }
  TiTunesCategory* Category() const { return FCategory.get(); }
  void SetCategory(std::unique_ptr<TiTunesCategory> value) { FCategory = std::move(value); }
  bool Explict() const { return FExplict; }
  void SetExplict(bool value) { FExplict = value; }
  TiTunesKeywords* KeyWords() const { return FKeyWords.get(); }
  void SetKeyWords(std::unique_ptr<TiTunesKeywords> value) { FKeyWords = std::move(value); }
  TiTunesOwner* Owner() const { return FOwner.get(); }
  void SetOwner(std::unique_ptr<TiTunesOwner> value) { FOwner = std::move(value); }
  const std::string& Subtitle() const { return FSubtitle; }
  void SetSubtitle(std::string value) { FSubtitle = std::move(value); }
  const std::string& Summary() const { return FSummary; }
  /// Keeps at most the first 4000 characters (Unicode characters, not bytes).
  void SetSummary(const std::string& value);
  const std::string& Author() const { return FAuthor; }
  void SetAuthor(std::string value) { FAuthor = std::move(value); }
  const std::string& Image() const { return FImage; }
  void SetImage(std::string value) { FImage = std::move(value); }
  /// Every category as the feed lists them, each with its own subcategories. Category() is
  /// the first of them (the primary one) with its first subcategory; the iTunes writer writes
  /// this list when it is not empty, else Category().
  TiTunesCategories* Categories() const { return FCategories.get(); }

  /// "yes" or "no".
  std::string ExplictText() const;
  /// StrToKeyWords(text, KeyWords()): appends, never clears.
  void SetKeyWordsText(const std::string& text);
  /// KeyWordsToStr(KeyWords()).
  std::string KeyWordsText() const;

 private:
  bool FExplict = false;
  std::unique_ptr<TiTunesOwner> FOwner;
  std::string FSubtitle;
  std::string FSummary;
  std::unique_ptr<TiTunesCategory> FCategory;
  bool FBlock = false;
  std::unique_ptr<TiTunesKeywords> FKeyWords;
  std::string FAuthor;
  std::string FImage;
  std::unique_ptr<TiTunesCategories> FCategories;
};

class SIMPLERSS_API TiTunesItemExtra : public TPersistent {
 public:
  TiTunesItemExtra();
  ~TiTunesItemExtra() override;

  const std::string& Author() const { return FAuthor; }
  void SetAuthor(std::string value) { FAuthor = std::move(value); }
  TiTunesDuration* Duration() const { return FDuration.get(); }
  void SetDuration(std::unique_ptr<TiTunesDuration> value) {
    FDuration = AdoptPart(std::move(value));
  }
  bool Block() const { return FBlock; }
  void SetBlock(bool value) { FBlock = value; }
  TiTunesCategory* Category() const { return FCategory.get(); }
  void SetCategory(std::unique_ptr<TiTunesCategory> value) {
    FCategory = AdoptPart(std::move(value));
  }
  bool Explict() const { return FExplict; }
  void SetExplict(bool value) { FExplict = value; }
  TiTunesKeywords* KeyWords() const { return FKeyWords.get(); }
  void SetKeyWords(std::unique_ptr<TiTunesKeywords> value) {
    FKeyWords = AdoptPart(std::move(value));
  }
  const std::string& Subtitle() const { return FSubtitle; }
  void SetSubtitle(std::string value) { FSubtitle = std::move(value); }
  const std::string& Summary() const { return FSummary; }
  /// Keeps at most the first 4000 characters (Unicode characters, not bytes).
  void SetSummary(const std::string& value);
  /// Address of the episode's artwork (itunes:image href); empty when none.
  const std::string& Image() const { return FImage; }
  void SetImage(std::string value) { FImage = std::move(value); }
  /// The episode's title without season or episode numbering (itunes:title); empty when none.
  const std::string& Title() const { return FTitle; }
  void SetTitle(std::string value) { FTitle = std::move(value); }
  /// Episode and season numbers (itunes:episode, itunes:season); 0 when the feed states none.
  int Episode() const { return FEpisode; }
  void SetEpisode(int value) { FEpisode = value; }
  int Season() const { return FSeason; }
  void SetSeason(int value) { FSeason = value; }
  /// "full", "trailer" or "bonus" as written (itunes:episodeType); empty when none.
  const std::string& EpisodeType() const { return FEpisodeType; }
  void SetEpisodeType(std::string value) { FEpisodeType = std::move(value); }

  /// "yes" or "no".
  std::string ExplictText() const;
  /// StrToKeyWords(text, KeyWords()): appends, never clears.
  void SetKeyWordsText(const std::string& text);

 private:
  /// The default parts live inside the extension, which lives inside its item.
  TInlinePart<TiTunesCategory> FCategoryRoom;
  TInlinePart<TiTunesKeywords> FKeyWordsRoom;
  TInlinePart<TiTunesDuration> FDurationRoom;
  bool FExplict = false;
  std::string FSubtitle;
  std::string FSummary;
  TPartPtr<TiTunesCategory> FCategory;
  bool FBlock = false;
  TPartPtr<TiTunesKeywords> FKeyWords;
  std::string FAuthor;
  TPartPtr<TiTunesDuration> FDuration;
  std::string FImage;
  std::string FTitle;
  int FEpisode = 0;
  int FSeason = 0;
  std::string FEpisodeType;
};

}  // namespace simplerss
