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
  std::string_view URL() const { return FURL; }
  void SetURL(TText value) { FURL = std::move(value); }
  ///@}
  ///@{
  /// Its media type, e.g. "text/vtt" (the type attribute).
  std::string_view TranscriptType() const { return FType; }
  void SetTranscriptType(TText value) { FType = std::move(value); }
  ///@}
  ///@{
  /// Language code of the transcript (the language attribute).
  std::string_view Language() const { return FLanguage; }
  void SetLanguage(TText value) { FLanguage = std::move(value); }
  ///@}
  ///@{
  /// "captions" when the file is meant as closed captions (the rel attribute).
  std::string_view Rel() const { return FRel; }
  void SetRel(TText value) { FRel = std::move(value); }
  ///@}

 private:
  TText FURL;
  TText FType;
  TText FLanguage;
  TText FRel;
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
  std::string_view Name() const { return FName; }
  void SetName(TText value) { FName = std::move(value); }
  ///@}
  ///@{
  /// "host", "guest", ... (the role attribute); empty when the feed states none.
  std::string_view Role() const { return FRole; }
  void SetRole(TText value) { FRole = std::move(value); }
  ///@}
  ///@{
  /// The group of the role (the group attribute); empty when the feed states none.
  std::string_view Group() const { return FGroup; }
  void SetGroup(TText value) { FGroup = std::move(value); }
  ///@}
  ///@{
  /// Address of a picture of the person (the img attribute).
  std::string_view Img() const { return FImg; }
  void SetImg(TText value) { FImg = std::move(value); }
  ///@}
  ///@{
  /// Address of a page about the person (the href attribute).
  std::string_view Href() const { return FHref; }
  void SetHref(TText value) { FHref = std::move(value); }
  ///@}

 private:
  TText FName;
  TText FRole;
  TText FGroup;
  TText FImg;
  TText FHref;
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
  std::string_view URL() const { return FURL; }
  void SetURL(TText value) { FURL = std::move(value); }
  ///@}
  ///@{
  /// The element's text, naming the way of support (e.g. "Support the show"); may be empty.
  std::string_view Text() const { return FText; }
  void SetText(TText value) { FText = std::move(value); }
  ///@}

 private:
  TText FURL;
  TText FText;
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
  std::string_view GUID() const { return FGUID; }
  void SetGUID(TText value) { FGUID = std::move(value); }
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
  std::string_view LockedOwner() const { return FLockedOwner; }
  void SetLockedOwner(TText value) { FLockedOwner = std::move(value); }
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
  TText FGUID;
  bool FLocked = false;
  bool FIncludeLocked = false;
  TText FLockedOwner;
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
  std::string_view ChaptersURL() const { return FChaptersURL; }
  void SetChaptersURL(TText value) { FChaptersURL = std::move(value); }
  ///@}
  ///@{
  /// The chapters file's media type (podcast:chapters' type attribute, e.g.
  /// "application/json+chapters"); empty when none.
  std::string_view ChaptersType() const { return FChaptersType; }
  void SetChaptersType(TText value) { FChaptersType = std::move(value); }
  ///@}
  ///@{
  /// Season number (podcast:season); 0 when the feed states none.
  int Season() const { return FSeason; }
  void SetSeason(int value) { FSeason = value; }
  ///@}
  ///@{
  /// The season's name (podcast:season's name attribute); empty when none.
  std::string_view SeasonName() const { return FSeasonName; }
  void SetSeasonName(TText value) { FSeasonName = std::move(value); }
  ///@}
  ///@{
  /// Episode number as written (podcast:episode may be a decimal such as "315.5"); empty when
  /// none.
  std::string_view Episode() const { return FEpisode; }
  void SetEpisode(TText value) { FEpisode = std::move(value); }
  ///@}
  ///@{
  /// How the episode number is shown (podcast:episode's display attribute); empty when none.
  std::string_view EpisodeDisplay() const { return FEpisodeDisplay; }
  void SetEpisodeDisplay(TText value) { FEpisodeDisplay = std::move(value); }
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
  TText FChaptersURL;
  TText FChaptersType;
  int FSeason = 0;
  TText FSeasonName;
  TText FEpisode;
  TText FEpisodeDisplay;
  std::unique_ptr<TPodcastPersons> FPersons;
  std::unique_ptr<TPodcastFundings> FFundings;
};

}  // namespace simplerss
