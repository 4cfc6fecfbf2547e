// The channel model: construction with its defaults, placeholder getters and flagged setters.
#include "feed/model/channel.h"

#include <algorithm>
#include <limits>

#include "feed/model/flagged_setters_p.h"
#include "feed/model/simple_rss_const.h"
#include "feed/model/text.h"

namespace simplerss {

using detail::SetFlaggedNumber;
using detail::SetFlaggedText;

namespace {

// The stored text, or the placeholder while it is empty or made only of characters <= 32.
std::string_view OrPlaceholder(const TText& stored, std::string_view placeholder) {
  // The trimmed text only decides the case; what is returned is the stored text with its blanks.
  // So " News " comes back as it is, while "" and " \n" both give the placeholder.
  return TrimControl(stored).empty() ? placeholder : stored.View();
}

// A getter's result alone does not tell an unset title from one that really reads "Title
// Required".
constexpr std::string_view kTitleRequired = "Title Required";
constexpr std::string_view kLinkRequired = "Link Required";
constexpr std::string_view kDescriptionRequired = "Description Required";
constexpr std::string_view kURLRequired = "URL Required";

}  // namespace

// Required texts

std::string_view TRSSChannelReq::Title() const { return OrPlaceholder(FTitle, kTitleRequired); }
std::string_view TRSSChannelReq::Link() const { return OrPlaceholder(FLink, kLinkRequired); }
std::string_view TRSSChannelReq::Desc() const { return OrPlaceholder(FDesc, kDescriptionRequired); }

// An image's title and link fall back to the same placeholders as the channel's own.
std::string_view TRSSImageReq::URL() const { return OrPlaceholder(FURL, kURLRequired); }
std::string_view TRSSImageReq::Title() const { return OrPlaceholder(FTitle, kTitleRequired); }
std::string_view TRSSImageReq::Link() const { return OrPlaceholder(FLink, kLinkRequired); }

// Image

void TRSSImageOpt::SetWidth(int value) { SetFlaggedNumber(FWidth, FIncludeWidth, value, 0, 144); }
// The height's range is 0 to 400, against 0 to 144 for the width; as with the TTL, a negative
// value becomes 0.
void TRSSImageOpt::SetHeight(int value) {
  SetFlaggedNumber(FHeight, FIncludeHeight, value, 0, 400);
}
void TRSSImageOpt::SetDescription(TText value) {
  SetFlaggedText(FDescription, FIncludeDescription, std::move(value));
}

// Both parts exist from the start, but FInclude is false, so a new image does not count as
// included.
TRSSImage::TRSSImage() {
  FOptional = std::make_unique<TRSSImageOpt>();
  FRequired = std::make_unique<TRSSImageReq>();
  FInclude = false;
}

TRSSImage::~TRSSImage() {
  FOptional.reset();
  FRequired.reset();
}

// Categories, skip hours and days

void TRSSChannelCategory::SetDomain(TText value) {
  SetFlaggedText(FDomain, FIncludeDomain, std::move(value));
}

// Turns an hour into an index after checking it: 0 and 23 pass, 24 throws "Hour out of range
// (24)". The check comes before the cast, which would turn -1 into a huge index.
std::size_t TRSSChannelSkipHours::Checked(int hour) {
  if (hour < 0 || hour > 23) throw ERangeError("Hour out of range (" + std::to_string(hour) + ")");
  return static_cast<std::size_t>(hour);
}

// Same rule as for the hours, with seven days numbered 0 to 6: 7 throws "Day out of range (7)".
std::size_t TRSSChannelSkipDays::Checked(int day) {
  if (day < 0 || day > 6) throw ERangeError("Day out of range (" + std::to_string(day) + ")");
  return static_cast<std::size_t>(day);
}

bool TRSSChannelSkipHours::Any() const {
  return std::any_of(FHours.begin(), FHours.end(), [](bool set) { return set; });
}

bool TRSSChannelSkipDays::Any() const {
  return std::any_of(FDays.begin(), FDays.end(), [](bool set) { return set; });
}

// Optional metadata

TRSSChannelOpt::TRSSChannelOpt() {
  // The default generator goes straight into the field: IncludeGenerator stays false.
  FGenerator = SimpleRSSConst::DefaultGenerator;
  FLastBuildDate = std::make_unique<TRFC822DateTime>();
  FPubDate = std::make_unique<TRFC822DateTime>();
  FImage = std::make_unique<TRSSImage>();
  FCloud = std::make_unique<TRSSCloud>();
  // Written directly like the generator: 60 can be read, yet IncludeTTL stays false until SetTTL
  // is called.
  FTTL = 60;
  FLanguage = langEN;
  FIncludeCopyright = FIncludeManagingEditor = FIncludeWebMaster = false;
  FIncludeTTL = FIncludeGenerator = FIncludeRating = false;
  // The categories receive this object while it is still being constructed, so their constructor
  // can count only on what is set above.
  FCategories = std::make_unique<TRSSChannelCategories>(this);
  FSkipHours = std::make_unique<TRSSChannelSkipHours>();
  FSkipDays = std::make_unique<TRSSChannelSkipDays>();
  FTextInput = std::make_unique<TRSSTextInput>();
  FDocs = SimpleRSSConst::DefaultDocs;
}

// The parts go while the object's text and number fields still exist, which matters for the
// categories, as they were given a pointer to this object.
TRSSChannelOpt::~TRSSChannelOpt() {
  FTextInput.reset();
  FSkipDays.reset();
  FSkipHours.reset();
  FCategories.reset();
  FCloud.reset();
  FImage.reset();
  FLastBuildDate.reset();
  FPubDate.reset();
}

void TRSSChannelOpt::SetCopyright(TText value) {
  SetFlaggedText(FCopyright, FIncludeCopyright, std::move(value));
}
void TRSSChannelOpt::SetManagingEditor(TText value) {
  SetFlaggedText(FManagingEditor, FIncludeManagingEditor, std::move(value));
}
void TRSSChannelOpt::SetWebMaster(TText value) {
  SetFlaggedText(FWebMaster, FIncludeWebMaster, std::move(value));
}
// Unlike the constructor's plain assignment, this hands over the flag together with the field.
void TRSSChannelOpt::SetGenerator(TText value) {
  SetFlaggedText(FGenerator, FIncludeGenerator, std::move(value));
}
void TRSSChannelOpt::SetRating(TText value) {
  SetFlaggedText(FRating, FIncludeRating, std::move(value));
}
void TRSSChannelOpt::SetTTL(int value) {
  // Zero and negative values become 0; there is no upper bound.
  SetFlaggedNumber(FTTL, FIncludeTTL, value, 0, std::numeric_limits<int>::max());
}

// Channel

TRSSChannel::TRSSChannel() {
  // FPodcast and FExtras are not made here; their accessors below deal with a part that does not
  // exist yet.
  FOptional = std::make_unique<TRSSChannelOpt>();
  FRequired = std::make_unique<TRSSChannelReq>();
  FiTunes = std::make_unique<TiTunesChannelExtra>();
}

// Resetting a part that was never made does nothing, so FExtras and FPodcast need no check.
TRSSChannel::~TRSSChannel() {
  FExtras.reset();
  FPodcast.reset();
  FiTunes.reset();
  FOptional.reset();
  FRequired.reset();
}

const TPodcastChannelExtra* TRSSChannel::Podcast() const {
  return PartOrEmpty<TPodcastChannelExtra>(FPodcast);
}
// On a channel that is not const, overload resolution picks this version even for mere reading,
// and it may create the part. Read through a const reference to leave the channel unchanged.
TPodcastChannelExtra* TRSSChannel::Podcast() {
  return PartMadeOnUse<TPodcastChannelExtra>(FPodcast);
}

const TRSSChannelExtras* TRSSChannel::Extras() const {
  return PartOrEmpty<TRSSChannelExtras>(FExtras);
}
// The same choice between the const and non-const version applies here.
TRSSChannelExtras* TRSSChannel::Extras() { return PartMadeOnUse<TRSSChannelExtras>(FExtras); }

}  // namespace simplerss
