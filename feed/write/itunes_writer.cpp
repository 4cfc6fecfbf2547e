// The iTunes podcast writer (TSimpleParseriTunes::Generate): the RSS 2.0 document with the
// itunes namespace and the channel and item extension elements added through its hooks.
// Elements whose value the model does not hold (an empty text, no category, no duration) are
// left out, so that nothing comes back from the document that the model did not have.
#include "feed/feed_component.h"
#include "feed/write/writer_support_p.h"

namespace simplerss {

namespace {

using writer::AddElement;
using writer::WriteElement;

void WriteWhenSet(writer::TNode parent, std::string_view name, std::string_view text) {
  if (!text.empty()) WriteElement(parent, name, text);
}

void SetAttributeWhenSet(writer::TNode element, std::string_view name, std::string_view value) {
  if (!value.empty()) writer::SetAttribute(element, name, value);
}

// "itunes:category" with its "text" attribute, and the sub-category inside it when there is
// one; nothing without a category.
void WriteCategory(writer::TNode parent, const TiTunesCategory& category) {
  if (category.Category().empty()) return;
  writer::TNode outer = AddElement(parent, "itunes:category");
  writer::SetAttribute(outer, "text", category.Category());
  if (!category.SubCategory().empty())
    writer::SetAttribute(AddElement(outer, "itunes:category"), "text", category.SubCategory());
}

void AddBlockWhenSet(writer::TNode parent, bool block) {
  if (block) AddElement(parent, "itunes:block");
}

// The channel writes explicit before keywords, the item after keywords and block. Explicit is
// always written: "no" is a value, and the directory asks every podcast for it.
void WriteChannelExtra(writer::TNode channel, const TiTunesChannelExtra& extra) {
  WriteWhenSet(channel, "itunes:author", extra.Author());
  WriteWhenSet(channel, "itunes:subtitle", extra.Subtitle());
  WriteWhenSet(channel, "itunes:summary", extra.Summary());
  const TiTunesOwner& owner = *extra.Owner();
  if (!owner.Name().empty() || !owner.EmailAddress().empty()) {
    writer::TNode element = AddElement(channel, "itunes:owner");
    WriteWhenSet(element, "itunes:name", owner.Name());
    WriteWhenSet(element, "itunes:email", owner.EmailAddress());
  }
  // The artwork's address in the attribute the directory reads.
  if (!extra.Image().empty())
    writer::SetAttribute(AddElement(channel, "itunes:image"), "href", extra.Image());
  // Every category with all its subcategories; the single category when the list is empty.
  if (extra.Categories()->Count() == 0) WriteCategory(channel, *extra.Category());
  for (const TiTunesCategoryItem* category : *extra.Categories()) {
    writer::TNode outer = AddElement(channel, "itunes:category");
    writer::SetAttribute(outer, "text", category->Category());
    for (const std::string& sub : category->SubCategories())
      writer::SetAttribute(AddElement(outer, "itunes:category"), "text", sub);
  }
  AddBlockWhenSet(channel, extra.Block());
  WriteElement(channel, "itunes:explicit", extra.ExplictText());
  // Commas, as the directory reads them: a keyword may hold a blank.
  WriteWhenSet(channel, "itunes:keywords", KeyWordsToCommaText(extra.KeyWords()));
}

void WritePersons(writer::TNode parent, const TPodcastPersons& persons) {
  for (const TPodcastPerson* person : persons) {
    writer::TNode element = AddElement(parent, "podcast:person");
    SetAttributeWhenSet(element, "role", person->Role());
    SetAttributeWhenSet(element, "group", person->Group());
    SetAttributeWhenSet(element, "img", person->Img());
    SetAttributeWhenSet(element, "href", person->Href());
    element.SetNodeValue(person->Name());
  }
}

void WriteFundings(writer::TNode parent, const TPodcastFundings& fundings) {
  for (const TPodcastFunding* funding : fundings) {
    writer::TNode element = AddElement(parent, "podcast:funding");
    writer::SetAttribute(element, "url", funding->URL());
    element.SetNodeValue(funding->Text());
  }
}

void WriteChannelPodcast(writer::TNode channel, const TPodcastChannelExtra& podcast) {
  WriteWhenSet(channel, "podcast:guid", podcast.GUID());
  if (podcast.IncludeLocked()) {
    writer::TNode locked = AddElement(channel, "podcast:locked");
    SetAttributeWhenSet(locked, "owner", podcast.LockedOwner());
    writer::SetText(locked, podcast.Locked() ? "yes" : "no");
  }
  WriteFundings(channel, *podcast.Fundings());
  WritePersons(channel, *podcast.Persons());
}

void WriteItemPodcast(writer::TNode itemNode, const TPodcastItemExtra& podcast) {
  for (const TPodcastTranscript* transcript : *podcast.Transcripts()) {
    writer::TNode element = AddElement(itemNode, "podcast:transcript");
    writer::SetAttribute(element, "url", transcript->URL());
    writer::SetAttribute(element, "type", transcript->TranscriptType());
    SetAttributeWhenSet(element, "language", transcript->Language());
    SetAttributeWhenSet(element, "rel", transcript->Rel());
  }
  if (!podcast.ChaptersURL().empty()) {
    writer::TNode element = AddElement(itemNode, "podcast:chapters");
    writer::SetAttribute(element, "url", podcast.ChaptersURL());
    writer::SetAttribute(element, "type", podcast.ChaptersType());
  }
  if (podcast.Season() != 0) {
    writer::TNode element = AddElement(itemNode, "podcast:season");
    SetAttributeWhenSet(element, "name", podcast.SeasonName());
    writer::SetText(element, std::to_string(podcast.Season()));
  }
  if (!podcast.Episode().empty()) {
    writer::TNode element = AddElement(itemNode, "podcast:episode");
    SetAttributeWhenSet(element, "display", podcast.EpisodeDisplay());
    writer::SetText(element, podcast.Episode());
  }
  WritePersons(itemNode, *podcast.Persons());
  WriteFundings(itemNode, *podcast.Fundings());
}

// Whether anything of the feed needs the podcast namespace.
bool UsesPodcast(const TSimpleRSS& rss) {
  if (rss.Channel()->HasPodcast()) return true;
  for (const TRSSItem* item : *rss.Items())
    if (item->HasPodcast()) return true;
  return false;
}

bool HasDuration(const TiTunesDuration& duration) {
  return duration.Hour() != 0 || duration.Minute() != 0 || duration.Second() != 0;
}

void WriteItemExtra(writer::TNode itemNode, const TiTunesItemExtra& extra) {
  WriteWhenSet(itemNode, "itunes:author", extra.Author());
  WriteWhenSet(itemNode, "itunes:subtitle", extra.Subtitle());
  WriteWhenSet(itemNode, "itunes:summary", extra.Summary());
  WriteCategory(itemNode, *extra.Category());
  if (HasDuration(*extra.Duration()))
    WriteElement(itemNode, "itunes:duration", extra.Duration()->Duration());
  WriteWhenSet(itemNode, "itunes:keywords", KeyWordsToCommaText(extra.KeyWords()));
  AddBlockWhenSet(itemNode, extra.Block());
  WriteElement(itemNode, "itunes:explicit", extra.ExplictText());
  WriteWhenSet(itemNode, "itunes:title", extra.Title());
  if (!extra.Image().empty())
    writer::SetAttribute(AddElement(itemNode, "itunes:image"), "href", extra.Image());
  if (extra.Episode() != 0)
    WriteElement(itemNode, "itunes:episode", std::to_string(extra.Episode()));
  if (extra.Season() != 0) WriteElement(itemNode, "itunes:season", std::to_string(extra.Season()));
  WriteWhenSet(itemNode, "itunes:episodeType", extra.EpisodeType());
}

}  // namespace

void TSimpleParseriTunes::Generate() {
  writer::TRSSDocumentHooks hooks;
  const bool podcast = UsesPodcast(*FSimpleRSS);
  hooks.OnRoot = [podcast](writer::TNode rss) {
    rss.DeclareNamespace("itunes", ITunesNamespace);
    if (podcast) rss.DeclareNamespace("podcast", PodcastNamespace);
  };
  hooks.OnChannel = [this](writer::TNode channel) {
    WriteChannelExtra(channel, *FSimpleRSS->Channel()->iTunes());
    if (FSimpleRSS->Channel()->HasPodcast())
      WriteChannelPodcast(channel, *FSimpleRSS->Channel()->Podcast());
  };
  hooks.OnItem = [](writer::TNode itemNode, const TRSSItem& item) {
    WriteItemExtra(itemNode, *item.iTunes());
    if (item.HasPodcast()) WriteItemPodcast(itemNode, *item.Podcast());
  };
  writer::GenerateRSSDocument(*FSimpleRSS, hooks);
}

}  // namespace simplerss
