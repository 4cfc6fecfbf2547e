// Writing a feed component's model in the JSON layout described in model_json.h.
#include "cli/model_json.h"

#include <cstdio>
#include <optional>
#include <sstream>

#include "cli/json_writer.h"
#include "feed/model/simple_rss_const.h"

namespace kestrel::cli {

using namespace simplerss;

namespace {

// Gives ISO 8601 form without a zone, zero-padded so that texts of four-digit years sort by time,
// for instance "2024-03-05T07:08:09". The zone is left out on purpose of the text: WriteDate puts
// it in members of its own.
std::string DateTimeText(TDateTime value) {
  const TDateTimeParts p = DecodeDateTime(value);
  // The usual result takes 19 characters and the closing zero. snprintf is given the buffer's
  // size, so an unusually long year would be cut short, not written past the end.
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", p.Year, p.Month, p.Day, p.Hour,
                p.Minute, p.Second);
  return text;
}

// Writes the same five members whether or not the feed gave the date, so a reader can rely on the
// keys. Without a date, DateTime, UnixTime and ZoneOffset are null, while TimeZone and IncludeDate
// are still written. Callers pass json.Key(...), which names the member and returns the writer, so
// the object opened here becomes that member's value.
void WriteDate(TJsonWriter& json, const TRFC822DateTime* date) {
  json.BeginObject();
  if (date->IncludeDate())
    json.Member("DateTime", DateTimeText(date->DateTime()));
  else
    json.Member("DateTime", nullptr);
  json.Member("TimeZone", date->TimeZone());
  json.Member("IncludeDate", date->IncludeDate());
  // The instant in UTC and the zone's offset, beside the text form.
  if (date->IncludeDate())
    json.Member("UnixTime", date->UnixTime());
  else
    json.Member("UnixTime", nullptr);
  // Null stands for two cases: no date at all, or a date whose zone gives no known offset. An
  // offset of 0 is a value and is written as 0, because the test asks whether the optional holds
  // something, not what it holds.
  if (const std::optional<int> offset = date->ZoneOffset(); date->IncludeDate() && offset)
    json.Member("ZoneOffset", *offset);
  else
    json.Member("ZoneOffset", nullptr);
  json.EndObject();
}

// A flat array of the keyword texts in list order, [] when there are none.
void WriteKeywords(TJsonWriter& json, const TiTunesKeywords* keywords) {
  json.BeginArray();
  for (const TiTunesKeyword* keyword : *keywords) json.Value(keyword->Value());
  json.EndArray();
}

void WriteCategory(TJsonWriter& json, const TiTunesCategory* category) {
  json.BeginObject();
  json.Member("Category", category->Category());
  json.Member("SubCategory", category->SubCategory());
  json.EndObject();
}

// Lists the numbers of the hours that are set, not 24 flags: with hours 0 and 13 set the result is
// [0, 13]. Counting upwards keeps the output in ascending order, whatever order the feed used.
void WriteSkipHours(TJsonWriter& json, const TRSSChannelSkipHours* hours) {
  json.BeginArray();
  for (int hour = 0; hour < 24; ++hour)
    if (hours->Hour(hour)) json.Value(hour);
  json.EndArray();
}

// As for the hours, but each set day goes out as its name from DayValues. The loop's index serves
// both Day() and that table, so the two must keep the same day order.
void WriteSkipDays(TJsonWriter& json, const TRSSChannelSkipDays* days) {
  json.BeginArray();
  for (int day = 0; day < 7; ++day)
    if (days->Day(day)) json.Value(SimpleRSSConst::DayValues[static_cast<size_t>(day)]);
  json.EndArray();
}

// The values are written even when their Include flags are false. A reader of the JSON has to look
// at Include, IncludeWidth, IncludeHeight and IncludeDescription to tell a value the feed gave
// from one it did not.
void WriteImage(TJsonWriter& json, const TRSSImage* image) {
  const TRSSImageReq* req = image->Required();
  const TRSSImageOpt* opt = image->Optional();
  json.BeginObject();
  json.Member("Include", image->Include());
  json.Key("Required").BeginObject();
  json.Member("URL", req->URL());
  json.Member("Title", req->Title());
  json.Member("Link", req->Link());
  json.EndObject();
  json.Key("Optional").BeginObject();
  json.Member("Width", opt->Width());
  json.Member("Height", opt->Height());
  json.Member("Description", opt->Description());
  json.Member("IncludeDescription", opt->IncludeDescription());
  json.Member("IncludeHeight", opt->IncludeHeight());
  json.Member("IncludeWidth", opt->IncludeWidth());
  json.EndObject();
  json.EndObject();
}

void WriteCloud(TJsonWriter& json, const TRSSCloud* cloud) {
  json.BeginObject();
  json.Member("Domain", cloud->Domain());
  json.Member("Port", cloud->Port());
  json.Member("Path", cloud->Path());
  json.Member("RegisterProcedure", cloud->RegisterProcedure());
  json.Member("Protocol", cloud->Protocol());
  json.Member("Include", cloud->Include());
  json.EndObject();
}

void WriteTextInput(TJsonWriter& json, const TRSSTextInput* input) {
  json.BeginObject();
  json.Member("Title", input->Title());
  json.Member("Description", input->Description());
  json.Member("TextInputName", input->TextInputName());
  json.Member("Link", input->Link());
  json.Member("Include", input->Include());
  json.EndObject();
}

// Members appear in the order of the calls, since TJsonWriter writes straight to the stream and
// cannot go back. Moving a line here therefore changes the text of the output. Nested parts are
// handed to helpers that each write exactly one value after the key.
void WriteOptional(TJsonWriter& json, const TRSSChannelOpt* opt) {
  json.BeginObject();
  json.Member("Language", LanguageName(opt->Language()));
  json.Member("XLang", opt->XLang());
  json.Member("IncludeLanguage", opt->IncludeLanguage());
  json.Member("Copyright", opt->Copyright());
  json.Member("ManagingEditor", opt->ManagingEditor());
  json.Member("WebMaster", opt->WebMaster());
  // Key runs while the arguments are evaluated, so the name is written before WriteDate opens its
  // object.
  WriteDate(json.Key("PubDate"), opt->PubDate());
  WriteDate(json.Key("LastBuildDate"), opt->LastBuildDate());
  json.Key("Categories").BeginArray();
  for (const TRSSChannelCategory* category : *opt->Categories()) {
    json.BeginObject();
    json.Member("Category", category->Category());
    json.Member("Domain", category->Domain());
    json.Member("IncludeDomain", category->IncludeDomain());
    json.EndObject();
  }
  json.EndArray();
  json.Member("Generator", opt->Generator());
  json.Member("Docs", opt->Docs());
  WriteCloud(json.Key("Cloud"), opt->Cloud());
  json.Member("TTL", opt->TTL());
  WriteImage(json.Key("Image"), opt->Image());
  json.Member("Rating", opt->Rating());
  WriteTextInput(json.Key("TextInput"), opt->TextInput());
  WriteSkipHours(json.Key("SkipHours"), opt->SkipHours());
  WriteSkipDays(json.Key("SkipDays"), opt->SkipDays());
  json.Member("IncludeCopyright", opt->IncludeCopyright());
  json.Member("IncludeManagingEditor", opt->IncludeManagingEditor());
  json.Member("IncludeWebMaster", opt->IncludeWebMaster());
  json.Member("IncludeTTL", opt->IncludeTTL());
  json.Member("IncludeGenerator", opt->IncludeGenerator());
  json.Member("IncludeRating", opt->IncludeRating());
  json.EndObject();
}

// Declared ahead because the channel's writer below and the item's writer further down both use
// it.
const char* ExplicitStateName(TExplicitState state);

// Writes the single Category beside the full Categories list, and the Explict value beside the
// ExplicitState name, which can also say that the state is unknown.
void WriteChanneliTunes(TJsonWriter& json, const TiTunesChannelExtra* extra) {
  json.BeginObject();
  json.Member("Block", extra->Block());
  WriteCategory(json.Key("Category"), extra->Category());
  json.Member("Explict", extra->Explict());
  json.Member("ExplicitState", ExplicitStateName(extra->ExplicitState()));
  WriteKeywords(json.Key("KeyWords"), extra->KeyWords());
  json.Key("Owner").BeginObject();
  json.Member("Name", extra->Owner()->Name());
  json.Member("EmailAddress", extra->Owner()->EmailAddress());
  json.EndObject();
  json.Member("Subtitle", extra->Subtitle());
  json.Member("Summary", extra->Summary());
  json.Member("Author", extra->Author());
  json.Member("Image", extra->Image());
  json.Key("Categories").BeginArray();
  // Each category carries its own array of subcategory names, so the nesting survives. A category
  // without any gets [].
  for (const TiTunesCategoryItem* category : *extra->Categories()) {
    json.BeginObject();
    json.Member("Category", category->Category());
    json.Key("SubCategories").BeginArray();
    for (const std::string& sub : category->SubCategories()) json.Value(sub);
    json.EndArray();
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
}

void WritePersons(TJsonWriter& json, const TPodcastPersons* persons) {
  json.BeginArray();
  for (const TPodcastPerson* person : *persons) {
    json.BeginObject();
    json.Member("Name", person->Name());
    json.Member("Role", person->Role());
    json.Member("Group", person->Group());
    json.Member("Img", person->Img());
    json.Member("Href", person->Href());
    json.EndObject();
  }
  json.EndArray();
}

void WriteFundings(TJsonWriter& json, const TPodcastFundings* fundings) {
  json.BeginArray();
  for (const TPodcastFunding* funding : *fundings) {
    json.BeginObject();
    json.Member("URL", funding->URL());
    json.Member("Text", funding->Text());
    json.EndObject();
  }
  json.EndArray();
}

// null for a channel without podcast data.
void WriteChannelPodcast(TJsonWriter& json, const TRSSChannel* channel) {
  // The caller has already written the key, so a value must follow on this path too. Returning
  // without the null would leave a name with no value and break the document.
  if (!channel->HasPodcast()) {
    json.Value(nullptr);
    return;
  }
  const TPodcastChannelExtra* podcast = channel->Podcast();
  json.BeginObject();
  json.Member("GUID", podcast->GUID());
  json.Member("Locked", podcast->Locked());
  // Tells whether the Locked value above was given, which its value alone cannot show.
  json.Member("IncludeLocked", podcast->IncludeLocked());
  json.Member("LockedOwner", podcast->LockedOwner());
  WriteFundings(json.Key("Fundings"), podcast->Fundings());
  WritePersons(json.Key("Persons"), podcast->Persons());
  json.EndObject();
}

// null for an item without podcast data.
void WriteItemPodcast(TJsonWriter& json, const TRSSItem* item) {
  // As for the channel, the key is already out, so the absent case has to write null before
  // returning.
  if (!item->HasPodcast()) {
    json.Value(nullptr);
    return;
  }
  const TPodcastItemExtra* podcast = item->Podcast();
  json.BeginObject();
  json.Key("Transcripts").BeginArray();
  for (const TPodcastTranscript* transcript : *podcast->Transcripts()) {
    json.BeginObject();
    json.Member("URL", transcript->URL());
    json.Member("TranscriptType", transcript->TranscriptType());
    json.Member("Language", transcript->Language());
    json.Member("Rel", transcript->Rel());
    json.EndObject();
  }
  json.EndArray();
  json.Member("ChaptersURL", podcast->ChaptersURL());
  json.Member("ChaptersType", podcast->ChaptersType());
  json.Member("Season", podcast->Season());
  json.Member("SeasonName", podcast->SeasonName());
  json.Member("Episode", podcast->Episode());
  json.Member("EpisodeDisplay", podcast->EpisodeDisplay());
  WritePersons(json.Key("Persons"), podcast->Persons());
  WriteFundings(json.Key("Fundings"), podcast->Fundings());
  json.EndObject();
}

// These three are defined further down but needed by WriteChannel, which comes before them.
void WritePeople(TJsonWriter& json, const TRSSPeople* people);
void WriteLinks(TJsonWriter& json, const TRSSLinks* links);
void WriteChannelDetails(TJsonWriter& json, const TRSSChannelDetails* details);

// An array of Key and Value pairs, not an object with the keys as names: the order is kept, and a
// key that occurs twice gives two entries instead of two members of the same name.
void WriteExtensions(TJsonWriter& json, const TRSSExtensions& extensions) {
  json.BeginArray();
  for (const TRSSExtension& extension : extensions) {
    json.BeginObject();
    json.Member("Key", extension.Key);
    json.Member("Value", extension.Value);
    json.EndObject();
  }
  json.EndArray();
}

// Only for a channel that holds them, as a JSON Feed's does.
void WriteChannelExtras(TJsonWriter& json, const TRSSChannel* channel) {
  // This function writes the "Extras" key itself, so returning here leaves the member out
  // altogether. That differs from the podcast writers, which get the key from their caller and
  // must answer with null.
  if (!channel->HasExtras()) return;
  const TRSSChannelExtras* extras = channel->Extras();
  json.Key("Extras").BeginObject();
  // The test is for a value being present, not for its being true: an expiry given as false is
  // written as false, and only a missing one becomes null.
  if (extras->Expired())
    json.Member("Expired", *extras->Expired());
  else
    json.Member("Expired", nullptr);
  json.Member("UserComment", extras->UserComment());
  WriteExtensions(json.Key("Extensions"), extras->Extensions());
  json.EndObject();
}

// Only for an item that holds them.
void WriteItemExtras(TJsonWriter& json, const TRSSItem* item) {
  // Must come before the key is written, as for the channel: an item without extras gets no
  // "Extras" member, not a null one.
  if (!item->HasExtras()) return;
  const TRSSItemExtras* extras = item->Extras();
  json.Key("Extras").BeginObject();
  WriteDate(json.Key("Modified"), extras->Modified());
  WriteExtensions(json.Key("Extensions"), extras->Extensions());
  json.EndObject();
}

// Writes the channel as one object. Apart from Extras, its members are present for every channel,
// with null or empty values where a part is missing.
void WriteChannel(TJsonWriter& json, const TRSSChannel* channel) {
  const TRSSChannelReq* req = channel->Required();
  json.BeginObject();
  json.Key("Required").BeginObject();
  json.Member("Title", req->Title());
  json.Member("Link", req->Link());
  json.Member("Desc", req->Desc());
  json.EndObject();
  WriteOptional(json.Key("Optional"), channel->Optional());
  WriteChanneliTunes(json.Key("iTunes"), channel->iTunes());
  WriteChannelPodcast(json.Key("Podcast"), channel);
  json.Member("AboutURL", channel->AboutURL());
  WritePeople(json.Key("Authors"), channel->Authors());
  WriteLinks(json.Key("Links"), channel->Links());
  json.Member("Publisher", channel->Publisher());
  WriteChannelDetails(json.Key("Details"), channel->Details());
  // Passed the writer without a key, since the function decides itself whether the member appears.
  // The channel's object must still be open at this point.
  WriteChannelExtras(json, channel);
  json.EndObject();
}

// The item's counterpart of WriteChanneliTunes. It shares the category, keyword and explicit-state
// helpers with it, so a change to one of those alters both places in the output.
void WriteItemiTunes(TJsonWriter& json, const TiTunesItemExtra* extra) {
  json.BeginObject();
  json.Member("Author", extra->Author());
  json.Member("Duration", extra->Duration()->Duration());
  json.Member("Block", extra->Block());
  WriteCategory(json.Key("Category"), extra->Category());
  json.Member("Explict", extra->Explict());
  json.Member("ExplicitState", ExplicitStateName(extra->ExplicitState()));
  WriteKeywords(json.Key("KeyWords"), extra->KeyWords());
  json.Member("Subtitle", extra->Subtitle());
  json.Member("Summary", extra->Summary());
  json.Member("Image", extra->Image());
  json.Member("Title", extra->Title());
  json.Member("Episode", extra->Episode());
  json.Member("Season", extra->Season());
  json.Member("EpisodeType", extra->EpisodeType());
  json.EndObject();
}

// The returned names are part of the output and are string literals, so the pointer stays valid.
// There is no default label, which lets a compiler warn when an enumerator is added without a
// case; esUnknown and any unlisted value reach the last return.
const char* ExplicitStateName(TExplicitState state) {
  switch (state) {
    case esExplicit:
      return "esExplicit";
    case esClean:
      return "esClean";
    case esUnknown:
      break;
  }
  return "esUnknown";
}

const char* ContentTypeName(TContentType type) {
  switch (type) {
    case ctText:
      return "ctText";
    case ctHTML:
      return "ctHTML";
    case ctXHTML:
      return "ctXHTML";
  }
  // Reached only by a value that is none of the three enumerators; the function still returns a
  // printable text instead of running off its end.
  return "?";
}

// Standard Base64 with padding, without line breaks. Three bytes become four digits: "Man" is
// 0x4D616E, split into 19, 22, 5 and 46, giving "TWFu". Empty input gives an empty text.
std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // The cast matters where char is signed: a byte such as 0x80 would otherwise widen to a
    // negative number and spoil the higher bits of the group. Bytes missing from the last group
    // count as zero.
    unsigned group = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
    text += kDigits[(group >> 18) & 63];
    text += kDigits[(group >> 12) & 63];
    // The last group is filled up with '=': two bytes "Ma" give "TWE=", one byte "M" gives "TQ==".
    // The first two digits need no such test, as a group has at least one byte.
    text += i + 1 < bytes.size() ? kDigits[(group >> 6) & 63] : '=';
    text += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
  }
  return text;
}

// A text with its kind, or null when the feed gave none. Bytes (Binary) go out in Base64.
void WriteText(TJsonWriter& json, const TRSSText* text) {
  // A null pointer is allowed here and means the same as a text that was not given. WriteItemParts
  // relies on this for items without content or summary.
  if (!text || !text->Include()) {
    json.Value(nullptr);
    return;
  }
  json.BeginObject();
  // Raw bytes need not be valid UTF-8, and the JSON writer would replace the invalid ones by
  // U+FFFD, losing data. Base64 keeps them whole.
  json.Member("Value", text->Binary() ? Base64(text->Value()) : std::string(text->Value()));
  json.Member("Type", text->Type());
  // Written only when true, so the presence of this member tells a reader to decode Value.
  if (text->Binary()) json.Member("Base64", true);
  json.EndObject();
}

void WritePerson(TJsonWriter& json, const TRSSPerson* person) {
  json.BeginObject();
  json.Member("Name", person->Name());
  json.Member("Email", person->EMail());
  json.Member("URI", person->URI());
  // Optional in the output, unlike the three members above, which are written even when empty.
  if (!person->Avatar().empty()) json.Member("Avatar", person->Avatar());
  json.EndObject();
}

void WritePeople(TJsonWriter& json, const TRSSPeople* people) {
  json.BeginArray();
  // A missing list and an empty one both give [], so callers may pass null for an item without
  // parts.
  if (people) {
    for (const TRSSPerson* person : *people) WritePerson(json, person);
  }
  json.EndArray();
}

// A text with its kind, language and base, or null when the feed gave none.
void WriteTextDetail(TJsonWriter& json, const TRSSTextDetail* text) {
  // Asks the object itself, so unlike WriteText it needs a non-null pointer.
  if (!text->Include()) {
    json.Value(nullptr);
    return;
  }
  json.BeginObject();
  json.Member("Value", text->Value());
  json.Member("Type", text->Type());
  json.Member("Language", text->Language());
  json.Member("Base", text->Base());
  json.EndObject();
}

// A person split from a text, or null when the feed named nobody.
void WriteSplitPerson(TJsonWriter& json, const TRSSPerson* person) {
  // Name, EMail and URI decide together: one of them is enough for the person to be written, with
  // the others as empty texts.
  if (person->Name().empty() && person->EMail().empty() && person->URI().empty())
    json.Value(nullptr);
  else
    WritePerson(json, person);
}

// Titles and other texts the feed did not give become null, as do the three split persons, but
// Generator is an object in every case, with empty texts if nothing is known.
void WriteChannelDetails(TJsonWriter& json, const TRSSChannelDetails* details) {
  json.BeginObject();
  WriteTextDetail(json.Key("Title"), details->Title());
  WriteTextDetail(json.Key("Subtitle"), details->Subtitle());
  WriteTextDetail(json.Key("Rights"), details->Rights());
  WriteTextDetail(json.Key("Info"), details->Info());
  json.Member("Id", details->Id());
  const TRSSGenerator* generator = details->Generator();
  json.Key("Generator").BeginObject();
  json.Member("Name", generator->Name());
  json.Member("URI", generator->URI());
  json.Member("Version", generator->Version());
  json.EndObject();
  WritePeople(json.Key("Contributors"), details->Contributors());
  WriteSplitPerson(json.Key("ManagingEditor"), details->ManagingEditor());
  WriteSplitPerson(json.Key("WebMaster"), details->WebMaster());
  WriteSplitPerson(json.Key("Publisher"), details->Publisher());
  json.Member("DescriptionGiven", details->DescriptionGiven());
  json.EndObject();
}

// null for an item without details.
void WriteItemDetails(TJsonWriter& json, const TRSSItem* item) {
  // The "Details" key is already written by WriteItem, so null is needed here to complete the
  // member.
  if (!item->HasDetails()) {
    json.Value(nullptr);
    return;
  }
  const TRSSItemDetails* details = item->Details();
  json.BeginObject();
  WriteTextDetail(json.Key("Title"), details->Title());
  WriteTextDetail(json.Key("Rights"), details->Rights());
  // The source feed is read only after this check; otherwise the member is written as null, so the
  // key is there for each item with details.
  if (details->HasSourceFeed()) {
    const TRSSSourceFeed* feed = details->SourceFeed();
    json.Key("SourceFeed").BeginObject();
    WriteTextDetail(json.Key("Title"), feed->Title());
    WriteLinks(json.Key("Links"), feed->Links());
    json.Member("Id", feed->Id());
    WriteDate(json.Key("Updated"), feed->Updated());
    WriteTextDetail(json.Key("Rights"), feed->Rights());
    WritePeople(json.Key("Authors"), feed->Authors());
    json.EndObject();
  } else {
    json.Member("SourceFeed", nullptr);
  }
  json.Member("CommentsFeed", details->CommentsFeed());
  // Tests whether a point is held, not its coordinates, so a point at latitude 0 and longitude 0
  // is written as an object and not mistaken for a missing one.
  if (const std::optional<TGeoPoint>& point = details->Point()) {
    json.Key("Point").BeginObject();
    json.Member("Latitude", point->Latitude);
    json.Member("Longitude", point->Longitude);
    json.EndObject();
  } else {
    json.Member("Point", nullptr);
  }
  json.EndObject();
}

// Writes the key as well as the value, so it is called inside an open object and not with
// json.Key(...). An unknown length is null, while a known length of 0 is written as 0.
void WriteLength(TJsonWriter& json, std::optional<std::int64_t> length) {
  if (length)
    json.Member("Length", *length);
  else
    json.Member("Length", nullptr);
}

// Used for enclosures, media contents and thumbnails alike. A null list gives [], which
// WriteItemParts uses for items without parts.
void WriteFiles(TJsonWriter& json, const TRSSFiles* files) {
  json.BeginArray();
  if (files) {
    for (const TRSSFile* file : *files) {
      json.BeginObject();
      json.Member("URL", file->URL());
      WriteLength(json, file->Length());
      json.Member("Type", file->Type());
      // Medium and Duration appear only when the file has them, so a reader must not expect these
      // two keys on every entry.
      if (!file->Medium().empty()) json.Member("Medium", file->Medium());
      if (file->Duration()) json.Member("Duration", *file->Duration());
      json.EndObject();
    }
  }
  json.EndArray();
}

void WriteLinks(TJsonWriter& json, const TRSSLinks* links) {
  json.BeginArray();
  for (const TRSSLink* link : *links) {
    json.BeginObject();
    json.Member("Href", link->Href());
    // A link without a relation means "alternate" in Atom, so that default is spelled out for the
    // reader. The literal is wrapped in std::string to give both arms of the conditional the same
    // type.
    json.Member("Rel", link->Rel().empty() ? std::string("alternate") : link->Rel());
    json.Member("Type", link->Type());
    json.Member("HrefLang", link->HrefLang());
    json.Member("Title", link->Title());
    WriteLength(json, link->Length());
    json.EndObject();
  }
  json.EndArray();
}

// The item's further parts. Items read without them (or made by a program that filled only
// the single author and enclosure) list those.
void WriteItemParts(TJsonWriter& json, const TRSSItem* item) {
  // Null for an item without parts, so each use below tests it first. The parts are then checked
  // one by one, because an item can have some and lack others.
  const TRSSItemParts* parts = item->HasParts() ? item->Parts() : nullptr;
  WriteText(json.Key("Content"), parts && parts->HasContent() ? parts->Content() : nullptr);
  WriteText(json.Key("Summary"), parts && parts->HasSummary() ? parts->Summary() : nullptr);
  const TRSSAuthor* author = item->Author();
  // A list of authors wins over the single author. Without one, the single author becomes a list
  // of one, or [] when its name, address and URL are all empty. Its keys are those of WritePerson
  // (Email, URI), not those of the item's Author object (EMail, URL), so both paths look alike to
  // a reader.
  if (parts && parts->HasAuthors()) {
    WritePeople(json.Key("Authors"), parts->Authors());
  } else {
    json.Key("Authors").BeginArray();
    if (!author->Name().empty() || !author->EMail().empty() || !author->URL().empty()) {
      json.BeginObject();
      json.Member("Name", author->Name());
      json.Member("Email", author->EMail());
      json.Member("URI", author->URL());
      json.EndObject();
    }
    json.EndArray();
  }
  WritePeople(json.Key("Contributors"), parts ? parts->Contributors() : nullptr);
  const TRSSItemEnclosure* enclosure = item->Enclosure();
  // The same fallback for enclosures: the list if the item has one, otherwise the single
  // enclosure, provided its Include flag is set.
  if (parts && parts->HasEnclosures()) {
    WriteFiles(json.Key("Enclosures"), parts->Enclosures());
  } else {
    json.Key("Enclosures").BeginArray();
    if (enclosure->Include()) {
      json.BeginObject();
      json.Member("URL", enclosure->URL());
      json.Member("Length", enclosure->Length());
      json.Member("Type", enclosure->EnclosureType());
      json.EndObject();
    }
    json.EndArray();
  }
  // Falls back to the item's own link, written with the same six members as WriteLinks. The link
  // itself has no type, language, title or length, hence the empty texts and the null.
  if (parts && parts->HasLinks()) {
    WriteLinks(json.Key("Links"), parts->Links());
  } else {
    json.Key("Links").BeginArray();
    if (item->IncludeLink()) {
      json.BeginObject();
      json.Member("Href", item->Link());
      json.Member("Rel", "alternate");
      json.Member("Type", "");
      json.Member("HrefLang", "");
      json.Member("Title", "");
      json.Member("Length", nullptr);
      json.EndObject();
    }
    json.EndArray();
  }
  // Present for every item; without parts it holds two empty arrays and an empty description.
  json.Key("Media").BeginObject();
  WriteFiles(json.Key("Contents"), parts ? parts->MediaContents() : nullptr);
  WriteFiles(json.Key("Thumbnails"), parts ? parts->MediaThumbnails() : nullptr);
  json.Member("Description", parts ? parts->MediaDescription() : std::string());
  json.EndObject();
  json.Member("About", parts ? parts->About() : std::string());
}

// Writes the single author, enclosure and link first, then through WriteItemParts the full lists,
// so the same data can appear twice in one item. Only Extras may be left out; the other members
// are there for each item.
void WriteItem(TJsonWriter& json, const TRSSItem* item) {
  json.BeginObject();
  json.Member("Title", item->Title());
  json.Member("Link", item->Link());
  json.Member("Description", item->Description());
  const TRSSAuthor* author = item->Author();
  json.Key("Author").BeginObject();
  json.Member("Name", author->Name());
  json.Member("EMail", author->EMail());
  json.Member("URL", author->URL());
  json.EndObject();
  json.Key("Categories").BeginArray();
  for (const TRSSItemCategory* category : *item->Categories()) {
    json.BeginObject();
    // Title and Category both carry the category's title, so a reader finds the same text under
    // either name.
    json.Member("Title", category->Title());
    json.Member("Category", category->Title());
    json.Member("Domain", category->Domain());
    json.Member("IncludeDomain", category->IncludeDomain());
    json.EndObject();
  }
  json.EndArray();
  json.Member("Comments", item->Comments());
  const TRSSItemEnclosure* enclosure = item->Enclosure();
  json.Key("Enclosure").BeginObject();
  json.Member("URL", enclosure->URL());
  json.Member("Length", enclosure->Length());
  json.Member("EnclosureType", enclosure->EnclosureType());
  json.Member("Include", enclosure->Include());
  json.EndObject();
  const TRSSItemGUID* guid = item->GUID();
  json.Key("GUID").BeginObject();
  // Null separates an item without a GUID from one whose GUID is an empty text. IsPermaLink is
  // written either way and means something only when Include is true.
  if (guid->Include())
    json.Member("GUID", guid->GUID());
  else
    json.Member("GUID", nullptr);
  json.Member("IsPermaLink", guid->IsPermaLink());
  json.Member("Include", guid->Include());
  json.EndObject();
  WriteDate(json.Key("PubDate"), item->PubDate());
  const TRSSItemSource* source = item->Source();
  json.Key("Source").BeginObject();
  json.Member("Title", source->Title());
  json.Member("URL", source->URL());
  json.Member("Include", source->Include());
  json.EndObject();
  json.Member("ContentType", ContentTypeName(item->ContentType()));
  WriteItemiTunes(json.Key("iTunes"), item->iTunes());
  WriteItemPodcast(json.Key("Podcast"), item);
  json.Member("IncludeComments", item->IncludeComments());
  json.Member("IncludeAuthor", item->IncludeAuthor());
  json.Member("IncludeTitle", item->IncludeTitle());
  json.Member("IncludeLink", item->IncludeLink());
  json.Member("IncludeDescription", item->IncludeDescription());
  // Adds several members directly to the item's open object, which is why it gets the writer
  // without a key.
  WriteItemParts(json, item);
  WriteItemDetails(json.Key("Details"), item);
  WriteItemExtras(json, item);
  json.EndObject();
}

}  // namespace

// Streams the whole model as one object: format and version, channel, items, then the warnings of
// the load. Nothing is collected into a tree, so memory use does not grow with a second copy of
// the items.
void WriteModelJson(std::ostream& out, const TSimpleRSS& rss) {
  TJsonWriter json(out);
  json.BeginObject();
  json.Member("XMLType", XMLTypeName(rss.XMLType()));
  json.Member("Version", rss.Version());
  WriteChannel(json.Key("Channel"), rss.Channel());
  json.Key("Items").BeginArray();
  for (const TRSSItem* item : *rss.Items()) WriteItem(json, item);
  json.EndArray();
  json.Key("Warnings").BeginArray();
  for (const std::string& warning : rss.Warnings()) json.Value(warning);
  json.EndArray();
  json.EndObject();
  // Has to be the last call: the writer holds text back to write it in large pieces, and this
  // hands over the rest along with the closing line break.
  json.Finish();
}

// Goes through WriteModelJson, so the text is the same as the streamed one, final line break
// included.
std::string ModelJsonText(const TSimpleRSS& rss) {
  std::ostringstream text;
  WriteModelJson(text, rss);
  // Calling str() on the moved stream lets it give up its buffer instead of copying it, which
  // matters for a large feed.
  return std::move(text).str();
}

}  // namespace kestrel::cli
