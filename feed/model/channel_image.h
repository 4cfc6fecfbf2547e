/// @file
/// The channel image (RSS image): its required URL, title and link, and its optional size and
/// description. Included by channel.h, whose TRSSChannelOpt holds one.
#pragma once

#include <memory>
#include <string>

#include "feed/export.h"
#include "feed/model/persistent.h"

namespace simplerss {

/// URL, title and link of the channel image, with the placeholders "URL Required",
/// "Title Required" and "Link Required" while blank.
class SIMPLERSS_API TRSSImageReq : public TPersistent {
 public:
  ///@{
  /// The image's address, resolved against the document's base; "URL Required" while blank.
  std::string_view URL() const;
  void SetURL(TText value) { FURL = std::move(value); }
  ///@}
  ///@{
  /// The image's title (its alt text); "Title Required" while blank.
  std::string_view Title() const;
  void SetTitle(TText value) { FTitle = std::move(value); }
  ///@}
  ///@{
  /// The page the image links to; "Link Required" while blank.
  std::string_view Link() const;
  void SetLink(TText value) { FLink = std::move(value); }
  ///@}
  ///@{
  /// As stored, blank ones included (see TRSSChannelReq).
  std::string_view StoredURL() const { return FURL; }
  std::string_view StoredTitle() const { return FTitle; }
  std::string_view StoredLink() const { return FLink; }
  ///@}

 private:
  TText FTitle;
  TText FURL;
  TText FLink;
};

/// Width, height and description of the channel image. A setter given a value different from
/// the stored one stores it and sets the Include flag; an equal value changes nothing.
class SIMPLERSS_API TRSSImageOpt : public TPersistent {
 public:
  ///@{
  /// Clamped to 0..144; a different value sets IncludeWidth, even when the clamp keeps it.
  int Width() const { return FWidth; }
  void SetWidth(int value);
  ///@}
  ///@{
  /// Clamped to 0..400; a different value sets IncludeHeight.
  int Height() const { return FHeight; }
  void SetHeight(int value);
  ///@}
  ///@{
  /// A different text is stored; IncludeDescription tells whether it is non-empty.
  std::string_view Description() const { return FDescription; }
  void SetDescription(TText value);
  ///@}
  /// Whether Description is non-empty (as last set); the writers put it out only then.
  bool IncludeDescription() const { return FIncludeDescription; }
  /// Whether a height different from the one stored was ever set; false at first.
  bool IncludeHeight() const { return FIncludeHeight; }
  /// Whether a width different from the one stored was ever set; false at first.
  bool IncludeWidth() const { return FIncludeWidth; }

 private:
  int FHeight = 0;
  int FWidth = 0;
  TText FDescription;
  bool FIncludeDescription = false;
  bool FIncludeHeight = false;
  bool FIncludeWidth = false;
};

/// The channel image (RSS image): its required and optional parts. A reader fills it only from
/// an image with url, title and link; one missing leaves the image out with the warning
/// "Required Field Missing. Field: image -> url" (title, link).
class SIMPLERSS_API TRSSImage : public TPersistent {
 public:
  /// Makes both parts, empty; Include() false.
  TRSSImage();
  ~TRSSImage() override;

  ///@{
  /// Whether the channel has an image: set by the reader that found one, false by default; the
  /// writers put out the image only then.
  bool Include() const { return FInclude; }
  void SetInclude(bool value) { FInclude = value; }
  ///@}
  ///@{
  /// The image's url, title and link, never null, owned here. The setter takes ownership.
  const TRSSImageReq* Required() const { return FRequired.get(); }
  TRSSImageReq* Required() { return FRequired.get(); }
  void SetRequired(std::unique_ptr<TRSSImageReq> value) { FRequired = std::move(value); }
  ///@}
  ///@{
  /// The image's width, height and description, never null, owned here. The setter takes
  /// ownership.
  const TRSSImageOpt* Optional() const { return FOptional.get(); }
  TRSSImageOpt* Optional() { return FOptional.get(); }
  void SetOptional(std::unique_ptr<TRSSImageOpt> value) { FOptional = std::move(value); }
  ///@}

 private:
  std::unique_ptr<TRSSImageOpt> FOptional;
  std::unique_ptr<TRSSImageReq> FRequired;
  bool FInclude = false;
};

}  // namespace simplerss
