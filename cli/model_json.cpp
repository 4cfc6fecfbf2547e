// Conversion of a feed component's model to the JSON layout described in model_json.h.
#include "cli/model_json.h"

#include <cstdio>

#include "feed/model/simple_rss_const.h"

namespace kestrel::cli {

using nlohmann::ordered_json;
using namespace simplerss;

namespace {

std::string DateTimeText(TDateTime value) {
  const TDateTimeParts p = DecodeDateTime(value);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", p.Year, p.Month, p.Day, p.Hour,
                p.Minute, p.Second);
  return text;
}

ordered_json Date(const TRFC822DateTime* date) {
  return {
      {"DateTime", date->IncludeDate() ? ordered_json(DateTimeText(date->DateTime())) : nullptr},
      {"TimeZone", date->TimeZone()},
      {"IncludeDate", date->IncludeDate()}};
}

ordered_json Keywords(const TiTunesKeywords* keywords) {
  ordered_json list = ordered_json::array();
  for (const TiTunesKeyword* keyword : *keywords) list.push_back(keyword->Value());
  return list;
}

ordered_json Category(const TiTunesCategory* category) {
  return {{"Category", category->Category()}, {"SubCategory", category->SubCategory()}};
}

ordered_json SkipHours(const TRSSChannelSkipHours* hours) {
  ordered_json list = ordered_json::array();
  for (int hour = 0; hour < 24; ++hour)
    if (hours->Hour(hour)) list.push_back(hour);
  return list;
}

ordered_json SkipDays(const TRSSChannelSkipDays* days) {
  ordered_json list = ordered_json::array();
  for (int day = 0; day < 7; ++day)
    if (days->Day(day)) list.push_back(SimpleRSSConst::DayValues[static_cast<size_t>(day)]);
  return list;
}

ordered_json Image(const TRSSImage* image) {
  const TRSSImageReq* req = image->Required();
  const TRSSImageOpt* opt = image->Optional();
  return {{"Include", image->Include()},
          {"Required", {{"URL", req->URL()}, {"Title", req->Title()}, {"Link", req->Link()}}},
          {"Optional",
           {{"Width", opt->Width()},
            {"Height", opt->Height()},
            {"Description", opt->Description()},
            {"IncludeDescription", opt->IncludeDescription()},
            {"IncludeHeight", opt->IncludeHeight()},
            {"IncludeWidth", opt->IncludeWidth()}}}};
}

ordered_json Optional(const TRSSChannelOpt* opt) {
  ordered_json categories = ordered_json::array();
  for (const TRSSChannelCategory* category : *opt->Categories())
    categories.push_back({{"Category", category->Category()},
                          {"Domain", category->Domain()},
                          {"IncludeDomain", category->IncludeDomain()}});
  const TRSSCloud* cloud = opt->Cloud();
  const TRSSTextInput* input = opt->TextInput();
  return {{"Language", LanguageName(opt->Language())},
          {"XLang", opt->XLang()},
          {"Copyright", opt->Copyright()},
          {"ManagingEditor", opt->ManagingEditor()},
          {"WebMaster", opt->WebMaster()},
          {"PubDate", Date(opt->PubDate())},
          {"LastBuildDate", Date(opt->LastBuildDate())},
          {"Categories", categories},
          {"Generator", opt->Generator()},
          {"Docs", opt->Docs()},
          {"Cloud",
           {{"Domain", cloud->Domain()},
            {"Port", cloud->Port()},
            {"Path", cloud->Path()},
            {"RegisterProcedure", cloud->RegisterProcedure()},
            {"Protocol", cloud->Protocol()},
            {"Include", cloud->Include()}}},
          {"TTL", opt->TTL()},
          {"Image", Image(opt->Image())},
          {"Rating", opt->Rating()},
          {"TextInput",
           {{"Title", input->Title()},
            {"Description", input->Description()},
            {"TextInputName", input->TextInputName()},
            {"Link", input->Link()},
            {"Include", input->Include()}}},
          {"SkipHours", SkipHours(opt->SkipHours())},
          {"SkipDays", SkipDays(opt->SkipDays())},
          {"IncludeCopyright", opt->IncludeCopyright()},
          {"IncludeManagingEditor", opt->IncludeManagingEditor()},
          {"IncludeWebMaster", opt->IncludeWebMaster()},
          {"IncludeTTL", opt->IncludeTTL()},
          {"IncludeGenerator", opt->IncludeGenerator()},
          {"IncludeRating", opt->IncludeRating()}};
}

ordered_json ChanneliTunes(const TiTunesChannelExtra* extra) {
  return {{"Block", extra->Block()},
          {"Category", Category(extra->Category())},
          {"Explict", extra->Explict()},
          {"KeyWords", Keywords(extra->KeyWords())},
          {"Owner",
           {{"Name", extra->Owner()->Name()}, {"EmailAddress", extra->Owner()->EmailAddress()}}},
          {"Subtitle", extra->Subtitle()},
          {"Summary", extra->Summary()},
          {"Author", extra->Author()},
          {"Image", extra->Image()}};
}

ordered_json Channel(const TRSSChannel* channel) {
  const TRSSChannelReq* req = channel->Required();
  return {{"Required", {{"Title", req->Title()}, {"Link", req->Link()}, {"Desc", req->Desc()}}},
          {"Optional", Optional(channel->Optional())},
          {"iTunes", ChanneliTunes(channel->iTunes())},
          {"AboutURL", channel->AboutURL()}};
}

ordered_json ItemiTunes(const TiTunesItemExtra* extra) {
  return {{"Author", extra->Author()},     {"Duration", extra->Duration()->Duration()},
          {"Block", extra->Block()},       {"Category", Category(extra->Category())},
          {"Explict", extra->Explict()},   {"KeyWords", Keywords(extra->KeyWords())},
          {"Subtitle", extra->Subtitle()}, {"Summary", extra->Summary()}};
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
  return "?";
}

ordered_json Item(const TRSSItem* item) {
  ordered_json categories = ordered_json::array();
  for (const TRSSItemCategory* category : *item->Categories())
    categories.push_back({{"Title", category->Title()},
                          {"Domain", category->Domain()},
                          {"IncludeDomain", category->IncludeDomain()}});
  const TRSSAuthor* author = item->Author();
  const TRSSItemEnclosure* enclosure = item->Enclosure();
  const TRSSItemGUID* guid = item->GUID();
  const TRSSItemSource* source = item->Source();
  return {
      {"Title", item->Title()},
      {"Link", item->Link()},
      {"Description", item->Description()},
      {"Author", {{"Name", author->Name()}, {"EMail", author->EMail()}, {"URL", author->URL()}}},
      {"Categories", categories},
      {"Comments", item->Comments()},
      {"Enclosure",
       {{"URL", enclosure->URL()},
        {"Length", enclosure->Length()},
        {"EnclosureType", enclosure->EnclosureType()},
        {"Include", enclosure->Include()}}},
      {"GUID",
       {{"GUID", guid->Include() ? ordered_json(guid->GUID()) : nullptr},
        {"IsPermaLink", guid->IsPermaLink()},
        {"Include", guid->Include()}}},
      {"PubDate", Date(item->PubDate())},
      {"Source",
       {{"Title", source->Title()}, {"URL", source->URL()}, {"Include", source->Include()}}},
      {"ContentType", ContentTypeName(item->ContentType())},
      {"iTunes", ItemiTunes(item->iTunes())},
      {"IncludeComments", item->IncludeComments()},
      {"IncludeAuthor", item->IncludeAuthor()},
      {"IncludeTitle", item->IncludeTitle()},
      {"IncludeLink", item->IncludeLink()},
      {"IncludeDescription", item->IncludeDescription()}};
}

}  // namespace

ordered_json ModelToJson(const TSimpleRSS& rss) {
  ordered_json items = ordered_json::array();
  for (const TRSSItem* item : *rss.Items()) items.push_back(Item(item));
  return {{"XMLType", XMLTypeName(rss.XMLType())},
          {"Version", rss.Version()},
          {"Channel", Channel(rss.Channel())},
          {"Items", items}};
}

std::string ModelJsonText(const TSimpleRSS& rss) {
  return ModelToJson(rss).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace kestrel::cli
