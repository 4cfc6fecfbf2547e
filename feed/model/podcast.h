/// @file
/// The Podcasting 2.0 namespace ("podcast:" elements) of a channel and of an item: transcripts,
/// chapters, funding, people, the podcast's GUID and lock, season and episode.
///
/// A channel or item holds its part only once something asks for it (TRSSChannel::Podcast(),
/// TRSSItem::Podcast()), so feeds without these elements pay nothing for them.
#pragma once

#include <string>

#include "feed/export.h"
#include "feed/model/persistent.h"

namespace simplerss {

class TPodcastTranscripts;
class TPodcastPersons;
class TPodcastFundings;

/// One transcript of an episode (podcast:transcript). Plain stores; empty means absent.
class SIMPLERSS_API TPodcastTranscript : public TCollectionItem<TPodcastTranscripts> {
 public:
  /// Made by TPodcastTranscripts::Add(), which owns it; the fields start empty.
  explicit TPodcastTranscript(TPodcastTranscripts* collection) : TCollectionItem(collection) {}
  ///@{
  /// Address of the transcript file (the url attribute).
  const std::string& URL() const { return FURL; }
  void SetURL(std::string value) { FURL = std::move(value); }
  ///@}
  ///@{
  /// Its media type, e.g. "text/vtt" (the type attribute).
  const std::string& TranscriptType() const { return FType; }
  void SetTranscriptType(std::string value) { FType = std::move(value); }
  ///@}
  ///@{
  /// Language code of the transcript (the language attribute).
  const std::string& Language() const { return FLanguage; }
  void SetLanguage(std::string value) { FLanguage = std::move(value); }
  ///@}
  ///@{
  /// "captions" when the file is meant as closed captions (the rel attribute).
  const std::string& Rel() const { return FRel; }
  void SetRel(std::string value) { FRel = std::move(value); }
  ///@}

 private:
  std::string FURL;
  std::string FType;
  std::string FLanguage;
  std::string FRel;
};

/// The transcripts of an episode in document order.
class SIMPLERSS_API TPodcastTranscripts
    : public TOwnedCollection<TPodcastTranscripts, TPodcastTranscript> {
 public:
  using TOwnedCollection::TOwnedCollection;
};

/// A person who took part (podcast:person): the name is the element's text.
class SIMPLERSS_API TPodcastPerson : public TCollectionItem<TPodcastPersons> {
 public:
  /// Made by TPodcastPersons::Add(), which owns it; the fields start empty.
  explicit TPodcastPerson(TPodcastPersons* collection) : TCollectionItem(collection) {}
  ///@{
  /// The person's name: the element's text, as written.
  const std::string& Name() const { return FName; }
  void SetName(std::string value) { FName = std::move(value); }
  ///@}
  ///@{
  /// "host", "guest", ... (the role attribute); empty when the feed states none.
  const std::string& Role() const { return FRole; }
  void SetRole(std::string value) { FRole = std::move(value); }
  ///@}
  ///@{
  /// The group of the role (the group attribute); empty when the feed states none.
  const std::string& Group() const { return FGroup; }
  void SetGroup(std::string value) { FGroup = std::move(value); }
  ///@}
  ///@{
  /// Address of a picture of the person (the img attribute).
  const std::string& Img() const { return FImg; }
  void SetImg(std::string value) { FImg = std::move(value); }
  ///@}
  ///@{
  /// Address of a page about the person (the href attribute).
  const std::string& Href() const { return FHref; }
  void SetHref(std::string value) { FHref = std::move(value); }
  ///@}

 private:
  std::string FName;
  std::string FRole;
  std::string FGroup;
  std::string FImg;
  std::string FHref;
};

/// People in document order.
class SIMPLERSS_API TPodcastPersons : public TOwnedCollection<TPodcastPersons, TPodcastPerson> {
 public:
  using TOwnedCollection::TOwnedCollection;
};

/// A way to support the podcast (podcast:funding): the address and the element's text.
class SIMPLERSS_API TPodcastFunding : public TCollectionItem<TPodcastFundings> {
 public:
  /// Made by TPodcastFundings::Add(), which owns it; the fields start empty.
  explicit TPodcastFunding(TPodcastFundings* collection) : TCollectionItem(collection) {}
  ///@{
  /// The funding page's address (the url attribute, or href as some feeds write it). A funding
  /// element without either is left out with the warning "Required Field Missing. Field:
  /// podcast:funding -> url".
  const std::string& URL() const { return FURL; }
  void SetURL(std::string value) { FURL = std::move(value); }
  ///@}
  ///@{
  /// The element's text, naming the way of support (e.g. "Support the show"); may be empty.
  const std::string& Text() const { return FText; }
  void SetText(std::string value) { FText = std::move(value); }
  ///@}

 private:
  std::string FURL;
  std::string FText;
};

/// Funding links in document order.
class SIMPLERSS_API TPodcastFundings : public TOwnedCollection<TPodcastFundings, TPodcastFunding> {
 public:
  using TOwnedCollection::TOwnedCollection;
};

/// The podcast namespace data of a channel. Texts are empty and lists empty until read or set.
class SIMPLERSS_API TPodcastChannelExtra : public TPersistent {
 public:
  TPodcastChannelExtra();
  ~TPodcastChannelExtra() override;

  ///@{
  /// The podcast's own GUID (podcast:guid), as written.
  const std::string& GUID() const { return FGUID; }
  void SetGUID(std::string value) { FGUID = std::move(value); }
  ///@}
  ///@{
  /// Whether the podcast may not be imported elsewhere (podcast:locked "yes"); false by default.
  /// SetLocked also sets IncludeLocked().
  bool Locked() const { return FLocked; }
  void SetLocked(bool value) {
    FLocked = value;
    FIncludeLocked = true;
  }
  ///@}
  /// Whether the feed stated podcast:locked (or SetLocked was called): only then is it written.
  bool IncludeLocked() const { return FIncludeLocked; }
  ///@{
  /// The e-mail address in podcast:locked's owner attribute; empty when none.
  const std::string& LockedOwner() const { return FLockedOwner; }
  void SetLockedOwner(std::string value) { FLockedOwner = std::move(value); }
  ///@}
  ///@{
  /// The channel's podcast:funding elements in document order; never null, owned here.
  const TPodcastFundings* Fundings() const { return FFundings.get(); }
  TPodcastFundings* Fundings() { return FFundings.get(); }
  ///@}
  ///@{
  /// The channel's podcast:person elements in document order; never null, owned here.
  const TPodcastPersons* Persons() const { return FPersons.get(); }
  TPodcastPersons* Persons() { return FPersons.get(); }
  ///@}

 private:
  std::string FGUID;
  bool FLocked = false;
  bool FIncludeLocked = false;
  std::string FLockedOwner;
  std::unique_ptr<TPodcastFundings> FFundings;
  std::unique_ptr<TPodcastPersons> FPersons;
};

/// The podcast namespace data of an item (an episode).
class SIMPLERSS_API TPodcastItemExtra : public TPersistent {
 public:
  TPodcastItemExtra();
  ~TPodcastItemExtra() override;

  ///@{
  /// The episode's podcast:transcript elements in document order; never null, owned here. A
  /// transcript without url or type is left out with the read's warning.
  const TPodcastTranscripts* Transcripts() const { return FTranscripts.get(); }
  TPodcastTranscripts* Transcripts() { return FTranscripts.get(); }
  ///@}
  ///@{
  /// Address of the chapters file (podcast:chapters' url attribute); empty when none. A
  /// chapters element without url or type is left out with the read's warning ("Required
  /// Field Missing. Field: podcast:chapters -> type").
  const std::string& ChaptersURL() const { return FChaptersURL; }
  void SetChaptersURL(std::string value) { FChaptersURL = std::move(value); }
  ///@}
  ///@{
  /// The chapters file's media type (podcast:chapters' type attribute, e.g.
  /// "application/json+chapters"); empty when none.
  const std::string& ChaptersType() const { return FChaptersType; }
  void SetChaptersType(std::string value) { FChaptersType = std::move(value); }
  ///@}
  ///@{
  /// Season number (podcast:season); 0 when the feed states none.
  int Season() const { return FSeason; }
  void SetSeason(int value) { FSeason = value; }
  ///@}
  ///@{
  /// The season's name (podcast:season's name attribute); empty when none.
  const std::string& SeasonName() const { return FSeasonName; }
  void SetSeasonName(std::string value) { FSeasonName = std::move(value); }
  ///@}
  ///@{
  /// Episode number as written (podcast:episode may be a decimal such as "315.5"); empty when
  /// none.
  const std::string& Episode() const { return FEpisode; }
  void SetEpisode(std::string value) { FEpisode = std::move(value); }
  ///@}
  ///@{
  /// How the episode number is shown (podcast:episode's display attribute); empty when none.
  const std::string& EpisodeDisplay() const { return FEpisodeDisplay; }
  void SetEpisodeDisplay(std::string value) { FEpisodeDisplay = std::move(value); }
  ///@}
  ///@{
  /// The episode's podcast:person elements in document order; never null, owned here.
  const TPodcastPersons* Persons() const { return FPersons.get(); }
  TPodcastPersons* Persons() { return FPersons.get(); }
  ///@}
  ///@{
  /// The episode's podcast:funding elements in document order; never null, owned here.
  const TPodcastFundings* Fundings() const { return FFundings.get(); }
  TPodcastFundings* Fundings() { return FFundings.get(); }
  ///@}

 private:
  std::unique_ptr<TPodcastTranscripts> FTranscripts;
  std::string FChaptersURL;
  std::string FChaptersType;
  int FSeason = 0;
  std::string FSeasonName;
  std::string FEpisode;
  std::string FEpisodeDisplay;
  std::unique_ptr<TPodcastPersons> FPersons;
  std::unique_ptr<TPodcastFundings> FFundings;
};

}  // namespace simplerss
