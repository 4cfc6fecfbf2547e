// The item model: item construction with its parts, flagged text setters, fresh identifiers.
#include "feed/model/item.h"

#include <sodium.h>
#include <uuid/uuid.h>

#include <stdexcept>

#include "feed/model/flagged_setters.h"

namespace simplerss {

using detail::SetFlaggedText;

std::string NewGUIDText() {
  // Every item gets one at construction, so its cost is paid per item read. libuuid's
  // uuid_generate re-seeds a fallback generator on every call (about 9,000 instructions);
  // libsodium's generator gives the same random version-4 identifier for a fraction of that.
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("Unable to initialise libsodium");
  uuid_t id;
  randombytes_buf(id, sizeof id);
  id[6] = static_cast<unsigned char>((id[6] & 0x0F) | 0x40);  // version 4: random
  id[8] = static_cast<unsigned char>((id[8] & 0x3F) | 0x80);  // RFC 4122 variant
  char text[37];                                              // 36 characters and the terminator
  uuid_unparse_upper(id, text);
  return '{' + std::string(text) + '}';
}

TRSSItemGUID::TRSSItemGUID() : FGUID(NewGUIDText()) {}

void TRSSItemCategory::SetDomain(std::string value) {
  SetFlaggedText(FDomain, FIncludeDomain, std::move(value));
}

TRSSItem::TRSSItem(TRSSItems* collection) : TCollectionItem(collection) {
  FCategories = std::make_unique<TRSSItemCategories>(this);
  FPubDate = std::make_unique<TRFC822DateTime>();
  FEnclosure = std::make_unique<TRSSItemEnclosure>();
  FGUID = std::make_unique<TRSSItemGUID>();
  FSource = std::make_unique<TRSSItemSource>();
  FAuthor = std::make_unique<TRSSAuthor>();
  FiTunes = std::make_unique<TiTunesItemExtra>();
  FIncludeComments = FIncludeAuthor = FIncludeTitle = FIncludeLink = FIncludeDescription = false;
}

TRSSItem::~TRSSItem() {
  FCategories.reset();
  FPubDate.reset();
  FEnclosure.reset();
  FGUID.reset();
  FSource.reset();
  FAuthor.reset();
  FiTunes.reset();
}

void TRSSItem::SetTitle(std::string value) {
  SetFlaggedText(FTitle, FIncludeTitle, std::move(value));
}
void TRSSItem::SetLink(std::string value) { SetFlaggedText(FLink, FIncludeLink, std::move(value)); }
void TRSSItem::SetDescription(std::string value) {
  SetFlaggedText(FDescription, FIncludeDescription, std::move(value));
}
void TRSSItem::SetComments(std::string value) {
  SetFlaggedText(FComments, FIncludeComments, std::move(value));
}

}  // namespace simplerss
