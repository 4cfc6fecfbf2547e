/// @file
/// The iTunes podcast extension of a channel and of an item, with the keyword, explicit and
/// duration text conversions that the iTunes reader and writer use.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "feed/export.h"
#include "feed/model/persistent.h"
#include "feed/model/text.h"

namespace simplerss {

class TiTunesKeywords;

/// One keyword of a channel or episode (itunes:keywords).
class SIMPLERSS_API TiTunesKeyword : public TCollectionItem<TiTunesKeywords> {
 public:
  /// Made by TiTunesKeywords::Add(), which owns it; the value starts empty.
  explicit TiTunesKeyword(TiTunesKeywords* collection) : TCollectionItem(collection) {}
  ///@{
  /// One keyword as read or added; may be empty (StrToKeyWords keeps the empty word between two
  /// blanks).
  std::string_view Value() const { return FValue; }
  void SetValue(TText value) { FValue = std::move(value); }
  ///@}

 private:
  TText FValue;
};

/// Keywords in document order.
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
/// Calls each(keyword) with every keyword CommaTextToKeyWords stores, in order, as views into
/// text.
template <class TEach>
void ForEachCommaKeyword(std::string_view text, TEach&& each) {
  const char separator = text.find(',') != std::string_view::npos ? ',' : ' ';
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find(separator);
    const std::string_view keyword = TrimControl(rest.substr(0, end));
    if (!keyword.empty()) each(keyword);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
}
/// "a,b": values joined by commas, as CommaTextToKeyWords reads them back; empty for none. A
/// lone keyword holding a blank gets a comma after it ("Rock music,"), so it reads back whole.
SIMPLERSS_API std::string KeyWordsToCommaText(const TiTunesKeywords* keywords);
/// "a b": values joined by one blank; empty for no keywords.
SIMPLERSS_API std::string KeyWordsToStr(const TiTunesKeywords* keywords);
/// " a b": each value preceded by one blank; empty for no keywords.
SIMPLERSS_API std::string ItemKeyWordsToStr(const TiTunesKeywords* keywords);

/// A directory category with one subcategory: a channel's primary category, an episode's.
class SIMPLERSS_API TiTunesCategory : public TPersistent {
 public:
  ///@{
  /// The directory category (itunes:category's text attribute); empty until set.
  std::string_view Category() const { return FCategory; }
  void SetCategory(TText value) { FCategory = std::move(value); }
  ///@}
  ///@{
  /// The first subcategory (the text attribute of the first itunes:category inside the category);
  /// empty when there is none.
  std::string_view SubCategory() const { return FSubCategory; }
  void SetSubCategory(TText value) { FSubCategory = std::move(value); }
  ///@}

 private:
  TText FSubCategory;
  TText FCategory;
};

/// Who owns the podcast (itunes:owner): the directories' contact.
class SIMPLERSS_API TiTunesOwner : public TPersistent {
 public:
  ///@{
  /// The owner's name (itunes:owner's itunes:name); empty until set.
  std::string_view Name() const { return FName; }
  void SetName(TText value) { FName = std::move(value); }
  ///@}
  ///@{
  /// The owner's e-mail address (itunes:owner's itunes:email); empty until set. An owner without
  /// name or e-mail is left out of the read whole, with the read's warning.
  std::string_view EmailAddress() const { return FEmailAddress; }
  void SetEmailAddress(TText value) { FEmailAddress = std::move(value); }
  ///@}

 private:
  TText FName;
  TText FEmailAddress;
};

class TiTunesCategories;

/// One directory category of a channel with its own subcategories, in document order.
class SIMPLERSS_API TiTunesCategoryItem : public TCollectionItem<TiTunesCategories> {
 public:
  /// Made by TiTunesCategories::Add(), which owns it; name and subcategories start empty.
  explicit TiTunesCategoryItem(TiTunesCategories* collection) : TCollectionItem(collection) {}
  ///@{
  /// The category's name (the text attribute); a category element without it is left out with
  /// the read's warning, its subcategories too.
  std::string_view Category() const { return FCategory; }
  void SetCategory(TText value) { FCategory = std::move(value); }
  ///@}
  /// The text attributes of the itunes:category elements nested in this one, in document
  /// order; empty when none.
  const std::vector<std::string>& SubCategories() const { return FSubCategories; }
  /// Appends a subcategory to SubCategories().
  void AddSubCategory(std::string value) { FSubCategories.push_back(std::move(value)); }

 private:
  TText FCategory;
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
  ///@{
  /// Whole hours; 0 until set. The reader puts the hours of itunes:duration here ("3725" gives
  /// 1, 2 and 5).
  int Hour() const { return FHour; }
  void SetHour(int value) { FHour = value; }
  ///@}
  ///@{
  /// Minutes, 0-59 as the reader stores them; 0 until set.
  int Minute() const { return FMinute; }
  void SetMinute(int value) { FMinute = value; }
  ///@}
  ///@{
  /// Seconds, 0-59 as the reader stores them (a fraction is dropped); 0 until set.
  int Second() const { return FSecond; }
  void SetSecond(int value) { FSecond = value; }
  ///@}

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

/// What itunes:explicit says, with room for a value that says neither.
enum TExplicitState : int {
  esUnknown,   ///< no itunes:explicit, an empty one, or a value outside the two lists below
  esExplicit,  ///< "yes", "true" or "explicit"
  esClean,     ///< "no", "false" or "clean"
};

/// The state an itunes:explicit text states: compared without the blanks around it and
/// ignoring letter case ("YES" is esExplicit, " Clean " esClean), anything else esUnknown.
SIMPLERSS_API TExplicitState ExplicitStateOf(std::string_view text);

/// The iTunes data of a channel (itunes: elements). Texts are empty, flags false and lists
/// empty until read or set; the parts are never null.
class SIMPLERSS_API TiTunesChannelExtra : public TPersistent {
 public:
  TiTunesChannelExtra();
  ~TiTunesChannelExtra() override;

  ///@{
  /// Whether the podcast is hidden from directories (itunes:block): an empty element, "yes" or
  /// "true" in any letter case block; anything else does not. False until set.
  bool Block() const { return FBlock; }
  void SetBlock(bool value) { FBlock = value; }
  ///@}
  ///@{
  /// The primary category: the first itunes:category with its first subcategory; never null,
  /// owned here. The setter takes ownership of the given one.
  const TiTunesCategory* Category() const { return FCategory.get(); }
  TiTunesCategory* Category() { return FCategory.get(); }
  void SetCategory(std::unique_ptr<TiTunesCategory> value) { FCategory = std::move(value); }
  ///@}
  ///@{
  /// Whether the podcast is explicit (itunes:explicit): only "yes" and "true" say so, "no",
  /// "clean", an empty element or anything else do not. False until set; ExplictText() writes it.
  bool Explict() const { return FExplict; }
  void SetExplict(bool value) { FExplict = value; }
  ///@}
  ///@{
  /// What the feed's itunes:explicit states (ExplicitStateOf), esUnknown until set. Explict()
  /// keeps its own, exact reading: "YES" is esExplicit here but not Explict(). The writers
  /// write Explict() (or esExplicit) as "yes", anything else as "no".
  TExplicitState ExplicitState() const { return FExplicitState; }
  void SetExplicitState(TExplicitState value) { FExplicitState = value; }
  ///@}
  ///@{
  /// The keywords of itunes:keywords (see CommaTextToKeyWords), never null, owned here. The
  /// setter takes ownership of the given list.
  const TiTunesKeywords* KeyWords() const { return FKeyWords.get(); }
  TiTunesKeywords* KeyWords() { return FKeyWords.get(); }
  void SetKeyWords(std::unique_ptr<TiTunesKeywords> value) { FKeyWords = std::move(value); }
  ///@}
  ///@{
  /// The owner (itunes:owner), never null, owned here; its texts are empty when the feed names
  /// none. The setter takes ownership of the given one.
  const TiTunesOwner* Owner() const { return FOwner.get(); }
  TiTunesOwner* Owner() { return FOwner.get(); }
  void SetOwner(std::unique_ptr<TiTunesOwner> value) { FOwner = std::move(value); }
  ///@}
  ///@{
  /// A short description of the podcast (itunes:subtitle) as written; empty until set.
  std::string_view Subtitle() const { return FSubtitle; }
  void SetSubtitle(TText value) { FSubtitle = std::move(value); }
  ///@}
  ///@{
  /// A longer description of the podcast (itunes:summary); empty until set. SetSummary keeps
  /// at most the first 4000 characters (Unicode characters, not bytes), so a longer summary
  /// is cut, never a character in half.
  std::string_view Summary() const { return FSummary; }
  void SetSummary(TText value);
  ///@}
  ///@{
  /// The podcast's author (itunes:author) as written; empty until set.
  std::string_view Author() const { return FAuthor; }
  void SetAuthor(TText value) { FAuthor = std::move(value); }
  ///@}
  ///@{
  /// Address of the podcast's artwork: itunes:image's href attribute, else the element's text;
  /// empty until set.
  std::string_view Image() const { return FImage; }
  void SetImage(TText value) { FImage = std::move(value); }
  ///@}
  ///@{
  /// Every category as the feed lists them, each with its own subcategories. Category() is
  /// the first of them (the primary one) with its first subcategory; the iTunes writer writes
  /// this list when it is not empty, else Category().
  const TiTunesCategories* Categories() const { return FCategories.get(); }
  TiTunesCategories* Categories() { return FCategories.get(); }
  ///@}

  /// "yes" when Explict() or ExplicitState() is esExplicit, else "no".
  std::string ExplictText() const;
  /// StrToKeyWords(text, KeyWords()): appends, never clears.
  void SetKeyWordsText(const std::string& text);
  /// KeyWordsToStr(KeyWords()).
  std::string KeyWordsText() const;

 private:
  bool FExplict = false;
  TExplicitState FExplicitState = esUnknown;
  std::unique_ptr<TiTunesOwner> FOwner;
  TText FSubtitle;
  TText FSummary;
  std::unique_ptr<TiTunesCategory> FCategory;
  bool FBlock = false;
  std::unique_ptr<TiTunesKeywords> FKeyWords;
  TText FAuthor;
  TText FImage;
  std::unique_ptr<TiTunesCategories> FCategories;
};

/// The iTunes data of an item, an episode (itunes: elements). Texts are empty, numbers 0, flags
/// false and lists empty until read or set; the parts are never null.
class SIMPLERSS_API TiTunesItemExtra : public TPersistent {
 public:
  TiTunesItemExtra();
  ~TiTunesItemExtra() override;

  ///@{
  /// The episode's author (itunes:author) as written; empty until set.
  std::string_view Author() const { return FAuthor; }
  void SetAuthor(TText value) { FAuthor = std::move(value); }
  ///@}
  ///@{
  /// The running time (itunes:duration: seconds, minutes:seconds or hours:minutes:seconds),
  /// never null, owned here; all 0 until read. Any other text is left out with a warning of
  /// message "'<text>' is not a valid duration" (EConvertError in strict mode). The setter
  /// takes ownership of the given one.
  const TiTunesDuration* Duration() const { return FDuration.get(); }
  TiTunesDuration* Duration() { return FDuration.get(); }
  void SetDuration(std::unique_ptr<TiTunesDuration> value) {
    FDuration = AdoptPart(std::move(value));
  }
  ///@}
  ///@{
  /// Whether the episode is hidden from directories (itunes:block): an empty element, "yes" or
  /// "true" in any letter case block; anything else does not. False until set.
  bool Block() const { return FBlock; }
  void SetBlock(bool value) { FBlock = value; }
  ///@}
  ///@{
  /// The episode's category (itunes:category with its first nested subcategory), never null,
  /// owned here. The setter takes ownership of the given one.
  const TiTunesCategory* Category() const { return FCategory.get(); }
  TiTunesCategory* Category() { return FCategory.get(); }
  void SetCategory(std::unique_ptr<TiTunesCategory> value) {
    FCategory = AdoptPart(std::move(value));
  }
  ///@}
  ///@{
  /// Whether the episode is explicit (itunes:explicit): only "yes" and "true" say so. False until
  /// set; ExplictText() writes it.
  bool Explict() const { return FExplict; }
  void SetExplict(bool value) { FExplict = value; }
  ///@}
  ///@{
  /// What the feed's itunes:explicit states (ExplicitStateOf), esUnknown until set. Explict()
  /// keeps its own, exact reading: "YES" is esExplicit here but not Explict(). The writers
  /// write Explict() (or esExplicit) as "yes", anything else as "no".
  TExplicitState ExplicitState() const { return FExplicitState; }
  void SetExplicitState(TExplicitState value) { FExplicitState = value; }
  ///@}
  ///@{
  /// The keywords of itunes:keywords (see CommaTextToKeyWords), never null, owned here. The
  /// setter takes ownership of the given list.
  const TiTunesKeywords* KeyWords() const { return FKeyWords.get(); }
  TiTunesKeywords* KeyWords() { return FKeyWords.get(); }
  void SetKeyWords(std::unique_ptr<TiTunesKeywords> value) {
    FKeyWords = AdoptPart(std::move(value));
  }
  ///@}
  ///@{
  /// A short description of the episode (itunes:subtitle) as written; empty until set.
  std::string_view Subtitle() const { return FSubtitle; }
  void SetSubtitle(TText value) { FSubtitle = std::move(value); }
  ///@}
  ///@{
  /// A longer description of the episode (itunes:summary); empty until set. SetSummary keeps
  /// at most the first 4000 characters (Unicode characters, not bytes), so a longer summary
  /// is cut, never a character in half.
  std::string_view Summary() const { return FSummary; }
  void SetSummary(TText value);
  ///@}
  ///@{
  /// Address of the episode's artwork (itunes:image href); empty when none.
  std::string_view Image() const { return FImage; }
  void SetImage(TText value) { FImage = std::move(value); }
  ///@}
  ///@{
  /// The episode's title without season or episode numbering (itunes:title); empty when none.
  std::string_view Title() const { return FTitle; }
  void SetTitle(TText value) { FTitle = std::move(value); }
  ///@}
  ///@{
  /// The episode number (itunes:episode); 0 when the feed states none. A text that is not a
  /// whole number is left out with a warning (in strict mode the read fails).
  int Episode() const { return FEpisode; }
  void SetEpisode(int value) { FEpisode = value; }
  ///@}
  ///@{
  /// The season number (itunes:season); 0 when the feed states none.
  int Season() const { return FSeason; }
  void SetSeason(int value) { FSeason = value; }
  ///@}
  ///@{
  /// "full", "trailer" or "bonus" as written (itunes:episodeType); empty when none.
  std::string_view EpisodeType() const { return FEpisodeType; }
  void SetEpisodeType(TText value) { FEpisodeType = std::move(value); }
  ///@}

  /// "yes" when Explict() or ExplicitState() is esExplicit, else "no".
  std::string ExplictText() const;
  /// StrToKeyWords(text, KeyWords()): appends, never clears.
  void SetKeyWordsText(const std::string& text);

 private:
  /// The default parts live inside the extension, which lives inside its item.
  TInlinePart<TiTunesCategory> FCategoryRoom;
  TInlinePart<TiTunesKeywords> FKeyWordsRoom;
  TInlinePart<TiTunesDuration> FDurationRoom;
  bool FExplict = false;
  TExplicitState FExplicitState = esUnknown;
  TText FSubtitle;
  TText FSummary;
  TPartPtr<TiTunesCategory> FCategory;
  bool FBlock = false;
  TPartPtr<TiTunesKeywords> FKeyWords;
  TText FAuthor;
  TPartPtr<TiTunesDuration> FDuration;
  TText FImage;
  TText FTitle;
  int FEpisode = 0;
  int FSeason = 0;
  TText FEpisodeType;
};

}  // namespace simplerss
