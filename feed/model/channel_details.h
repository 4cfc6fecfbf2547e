/// @file
/// What a feed says about itself beyond TRSSChannel's fields: the kind, language and base of
/// its title, subtitle and rights, its id, generator, info and contributors, its editor,
/// webmaster and publisher as people, and whether it gave a description at all. A channel
/// makes these on first use (TRSSChannel::Details).
#pragma once

#include <memory>
#include <string>

#include "feed/export.h"
#include "feed/model/item_parts.h"
#include "feed/model/persistent.h"
#include "feed/model/text_detail.h"

namespace simplerss {

/// The program that made the feed, as Atom's generator element names it.
class SIMPLERSS_API TRSSGenerator : public TPersistent {
 public:
  ///@{
  /// The program's name (the element's text); TRSSChannelOpt::Generator() holds the same text.
  std::string_view Name() const { return FName; }
  void SetName(TText value) { FName = std::move(value); }
  ///@}
  ///@{
  /// The program's address (Atom 1.0 uri, Atom 0.3 url), resolved; empty when not given.
  std::string_view URI() const { return FURI; }
  void SetURI(TText value) { FURI = std::move(value); }
  ///@}
  ///@{
  /// The program's version as written; empty when not given.
  std::string_view Version() const { return FVersion; }
  void SetVersion(TText value) { FVersion = std::move(value); }
  ///@}

 private:
  TText FName;
  TText FURI;
  TText FVersion;
};

/// The channel's details. Texts: Include() tells whether the feed gave them. People: any of
/// name, e-mail and address may be empty; all empty when the feed named nobody.
class SIMPLERSS_API TRSSChannelDetails : public TPersistent {
 public:
  TRSSChannelDetails();
  ~TRSSChannelDetails() override;

  ///@{
  /// The title as written with its kind, language and base: an Atom title of kind "html" or
  /// "xhtml" keeps its markup here (TRSSChannelReq::Title() holds its text). Made by a reader
  /// only for a title that is not plain text or states its own xml:lang or xml:base.
  const TRSSTextDetail* Title() const { return &FTitle; }
  TRSSTextDetail* Title() { return &FTitle; }
  ///@}
  ///@{
  /// The subtitle (Atom subtitle, Atom 0.3 tagline) so kept, on the same terms as Title();
  /// TRSSChannelReq::Desc() holds its text.
  const TRSSTextDetail* Subtitle() const { return &FSubtitle; }
  TRSSTextDetail* Subtitle() { return &FSubtitle; }
  ///@}
  ///@{
  /// The rights (Atom rights, Atom 0.3 copyright) with their kind, language and base, given
  /// for every Atom rights element; TRSSChannelOpt::Copyright() holds its text.
  const TRSSTextDetail* Rights() const { return &FRights; }
  TRSSTextDetail* Rights() { return &FRights; }
  ///@}
  ///@{
  /// Atom 0.3's info: what the feed is, for a reader who opens its address; Include() false
  /// when not given.
  const TRSSTextDetail* Info() const { return &FInfo; }
  TRSSTextDetail* Info() { return &FInfo; }
  ///@}
  ///@{
  /// The feed's id, without the blanks around it; empty when not given.
  std::string_view Id() const { return FId; }
  void SetId(TText value) { FId = std::move(value); }
  ///@}
  ///@{
  /// The generator with its address and version; all empty when the feed names none.
  const TRSSGenerator* Generator() const { return &FGenerator; }
  TRSSGenerator* Generator() { return &FGenerator; }
  ///@}
  ///@{
  /// The feed's contributors (Atom contributor, dc:contributor) in document order.
  const TRSSPeople* Contributors() const { return FContributors.get(); }
  TRSSPeople* Contributors() { return FContributors.get(); }
  ///@}
  ///@{
  /// managingEditor, webMaster and dc:publisher split as RSS author texts are
  /// (SplitPersonText): "mail@example.org (Name)" gives both parts. TRSSChannelOpt and
  /// TRSSChannel keep the texts as written.
  const TRSSPerson* ManagingEditor() const { return &FManagingEditor; }
  TRSSPerson* ManagingEditor() { return &FManagingEditor; }
  const TRSSPerson* WebMaster() const { return &FWebMaster; }
  TRSSPerson* WebMaster() { return &FWebMaster; }
  const TRSSPerson* Publisher() const { return &FPublisher; }
  TRSSPerson* Publisher() { return &FPublisher; }
  ///@}
  ///@{
  /// Whether the feed gave a description (RSS description, dc:description, Atom subtitle or
  /// tagline), an empty one included: TRSSChannelReq::Desc() reads "Description Required" for
  /// both an empty and a missing one. False until set.
  bool DescriptionGiven() const { return FDescriptionGiven; }
  void SetDescriptionGiven(bool value) { FDescriptionGiven = value; }
  ///@}

 private:
  TRSSTextDetail FTitle;
  TRSSTextDetail FSubtitle;
  TRSSTextDetail FRights;
  TRSSTextDetail FInfo;
  TText FId;
  TRSSGenerator FGenerator;
  std::unique_ptr<TRSSPeople> FContributors;
  TRSSPerson FManagingEditor{nullptr};
  TRSSPerson FWebMaster{nullptr};
  TRSSPerson FPublisher{nullptr};
  bool FDescriptionGiven = false;
};

}  // namespace simplerss
