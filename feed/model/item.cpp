// The item model: item construction with its parts, flagged text setters, fresh identifiers.
#include "feed/model/item.h"

#include <pthread.h>
#include <sodium.h>
#include <uuid/uuid.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "feed/model/errors.h"
#include "feed/model/flagged_setters_p.h"

namespace simplerss {

using detail::SetFlaggedText;

namespace {

// Random bytes for identifiers, taken from libsodium's generator a block at a time: it asks
// the kernel (one getrandom call) on every request, which cost a system call per item read.
// Per thread, so no lock; a forked child drops what it inherited, so parent and child never
// hand out the same identifier.
class TRandomPool {
 public:
  void Take(unsigned char* out, std::size_t count) {
    if (count > sizeof FBytes) {
      randombytes_buf(out, count);
      return;
    }
    if (FGeneration != GForkGeneration.load(std::memory_order_relaxed) ||
        sizeof FBytes - FUsed < count) {
      randombytes_buf(FBytes, sizeof FBytes);
      FUsed = 0;
      FGeneration = GForkGeneration.load(std::memory_order_relaxed);
    }
    std::memcpy(out, FBytes + FUsed, count);
    // Handed-out bytes are not kept.
    sodium_memzero(FBytes + FUsed, count);
    FUsed += count;
  }

  // Called in a forked child: every thread's pool is refilled before its next use.
  static void Forked() { GForkGeneration.fetch_add(1, std::memory_order_relaxed); }

 private:
  static inline std::atomic<unsigned> GForkGeneration{0};
  unsigned char FBytes[1024];
  std::size_t FUsed = sizeof FBytes;
  unsigned FGeneration = 0;
};

void RandomBytes(unsigned char* out, std::size_t count) {
  static const bool ready = [] {
    if (sodium_init() < 0) return false;
    pthread_atfork(nullptr, nullptr, &TRandomPool::Forked);
    return true;
  }();
  if (!ready) throw ESimpleRSSError("Unable to initialise libsodium");
  thread_local TRandomPool pool;
  pool.Take(out, count);
}

}  // namespace

std::string NewGUIDText() {
  // Every item without an identifier of its own gets one when asked. libuuid's
  // uuid_generate re-seeds a fallback generator on every call (about 9,000 instructions);
  // libsodium's generator gives the same random version-4 identifier for a fraction of that.
  uuid_t id;
  RandomBytes(id, sizeof id);
  id[6] = static_cast<unsigned char>((id[6] & 0x0F) | 0x40);  // version 4: random
  id[8] = static_cast<unsigned char>((id[8] & 0x3F) | 0x80);  // RFC 4122 variant
  char text[37];                                              // 36 characters and the terminator
  uuid_unparse_upper(id, text);
  return '{' + std::string(text) + '}';
}

TRSSItemGUID::TRSSItemGUID() = default;

void TRSSItemCategory::SetDomain(TText value) {
  SetFlaggedText(FDomain, FIncludeDomain, std::move(value));
}

TRSSItems::TRSSItems(TPersistent* owner) : TOwnedCollection(owner) {}

// The items go first: their parts live in the blocks, which go with the members.
TRSSItems::~TRSSItems() { DestroyItems(); }

void* TRSSItems::PartRoom(std::size_t size, std::size_t alignment) {
  // operator new[] aligns for any fundamental type, which every part's alignment is.
  const std::size_t skip =
      FFree ? (alignment - reinterpret_cast<std::uintptr_t>(FFree) % alignment) % alignment : 0;
  if (!FFree || skip + size > FLeft) {
    const std::size_t bytes = std::max(size, kPartBlock);
    FPartBlocks.push_back(std::make_unique_for_overwrite<unsigned char[]>(bytes));
    FFree = FPartBlocks.back().get();
    FLeft = bytes;
    return PartRoom(size, alignment);
  }
  void* room = FFree + skip;
  FFree += skip + size;
  FLeft -= skip + size;
  return room;
}

TText TRSSItems::KeepText(std::string_view text) {
  if (text.empty()) return {};
  char* room;
  if (text.size() > kLargestTextBlock / 4 || (FTextBlock != 0 && text.size() > FTextBlock / 4)) {
    // A large text alone: the current block's room stays for the next ones.
    FTextBlocks.push_back(std::make_unique_for_overwrite<char[]>(text.size()));
    room = FTextBlocks.back().get();
  } else {
    if (text.size() > FTextLeft) {
      FTextBlock = FTextBlock == 0 ? kFirstTextBlock : std::min(2 * FTextBlock, kLargestTextBlock);
      FTextBlocks.push_back(std::make_unique_for_overwrite<char[]>(FTextBlock));
      FTextFree = FTextBlocks.back().get();
      FTextLeft = FTextBlock;
    }
    room = FTextFree;
    FTextFree += text.size();
    FTextLeft -= text.size();
  }
  std::memcpy(room, text.data(), text.size());
  return TText::Viewing({room, text.size()});
}

template <class T, class... TArgs>
T* TRSSItem::MadeOnUse(TPartPtr<T>& part, TArgs&&... args) {
  if (part) return part.get();
  if (TRSSItems* items = Collection()) {
    void* room = items->PartRoom(sizeof(T), alignof(T));
    // The blocks are freed with the collection: the part is only destroyed in place.
    part = TPartPtr<T>::InPlace(new (room) T(std::forward<TArgs>(args)...));
  } else {
    part = TPartPtr<T>(std::make_unique<T>(std::forward<TArgs>(args)...));
  }
  return part.get();
}

void TRSSItem::ResetPubDate(TDateTime value) {
  FPubDate.reset();
  MadeOnUse(FPubDate, value);
}

TRSSItem::TRSSItem(TRSSItems* collection) : TCollectionItem(collection) {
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
  FParts.reset();
  FPodcast.reset();
  FDetails.reset();
  FExtras.reset();
}

// Parts made on first use: the const getters give a shared empty part while there is none.

const TRSSAuthor* TRSSItem::Author() const { return PartOrEmpty<TRSSAuthor>(FAuthor); }
TRSSAuthor* TRSSItem::Author() { return MadeOnUse(FAuthor); }

const TRSSItemCategories* TRSSItem::Categories() const {
  return PartOrEmpty<TRSSItemCategories>(FCategories);
}
TRSSItemCategories* TRSSItem::Categories() { return MadeOnUse(FCategories, this); }

const TRSSItemEnclosure* TRSSItem::Enclosure() const {
  return PartOrEmpty<TRSSItemEnclosure>(FEnclosure);
}
TRSSItemEnclosure* TRSSItem::Enclosure() { return MadeOnUse(FEnclosure); }

const TRSSItemGUID* TRSSItem::GUID() const { return PartOrEmpty<TRSSItemGUID>(FGUID); }
TRSSItemGUID* TRSSItem::GUID() { return MadeOnUse(FGUID); }

const TRFC822DateTime* TRSSItem::PubDate() const { return PartOrEmpty<TRFC822DateTime>(FPubDate); }
TRFC822DateTime* TRSSItem::PubDate() { return MadeOnUse(FPubDate); }

const TRSSItemSource* TRSSItem::Source() const { return PartOrEmpty<TRSSItemSource>(FSource); }
TRSSItemSource* TRSSItem::Source() { return MadeOnUse(FSource); }

const TRSSItemParts* TRSSItem::Parts() const { return PartOrEmpty<TRSSItemParts>(FParts); }
TRSSItemParts* TRSSItem::Parts() {
  if (!FParts) MadeOnUse(FParts)->FBlocks = Collection();
  return FParts.get();
}

const TRSSItemDetails* TRSSItem::Details() const { return PartOrEmpty<TRSSItemDetails>(FDetails); }
TRSSItemDetails* TRSSItem::Details() { return MadeOnUse(FDetails); }

const TiTunesItemExtra* TRSSItem::iTunes() const { return PartOrEmpty<TiTunesItemExtra>(FiTunes); }
TiTunesItemExtra* TRSSItem::iTunes() { return MadeOnUse(FiTunes); }

const TPodcastItemExtra* TRSSItem::Podcast() const {
  return PartOrEmpty<TPodcastItemExtra>(FPodcast);
}
TPodcastItemExtra* TRSSItem::Podcast() { return MadeOnUse(FPodcast); }

const TRSSItemExtras* TRSSItem::Extras() const { return PartOrEmpty<TRSSItemExtras>(FExtras); }
TRSSItemExtras* TRSSItem::Extras() { return MadeOnUse(FExtras); }

std::string_view ContentTypeKind(TContentType type) {
  switch (type) {
    case ctHTML:
      return "html";
    case ctXHTML:
      return "xhtml";
    default:
      return "text";
  }
}

namespace {

TItemText ViewOf(const TRSSText& text) {
  return TItemText{text.Value(), text.Type(), text.Binary(), true};
}

}  // namespace

TItemText TRSSItem::Content() const {
  if (FParts && FParts->HasContent()) return ViewOf(*FParts->FContent);
  return TItemText{};
}

TItemText TRSSItem::Summary() const {
  if (FParts && FParts->HasSummary()) return ViewOf(*FParts->FSummary);
  const bool isContent = FParts && FParts->FContent && FParts->FContent->FShared == &FDescription;
  if (!FIncludeDescription || isContent) return TItemText{};
  return TItemText{FDescription, ContentTypeKind(FContentType), false, true};
}

void TRSSItem::SetTitle(TText value) { SetFlaggedText(FTitle, FIncludeTitle, std::move(value)); }
void TRSSItem::SetLink(TText value) { SetFlaggedText(FLink, FIncludeLink, std::move(value)); }
void TRSSItem::SetDescription(TText value) {
  if (value == FDescription) return;
  // Unsharing may move the old text out, so the new one is stored without comparing again.
  UnshareDescription();
  FDescription = std::move(value);
  FIncludeDescription = !FDescription.empty();
}

void TRSSItem::ShareDescription(TRSSText* text) {
  if (!FParts || text == nullptr ||
      (text != FParts->FContent.get() && text != FParts->FSummary.get()))
    throw EArgumentError("ShareDescription: not a text of this item's parts");
  if (text->FShared == &FDescription) return;
  SetDescription(std::move(text->FValue));
  text->FValue = TText();
  text->FShared = &FDescription;
}

void TRSSItem::UnshareDescription() {
  if (!FParts) return;
  TRSSText* sharers[2];
  std::size_t count = 0;
  for (TRSSText* text : {FParts->FContent.get(), FParts->FSummary.get()})
    if (text != nullptr && text->FShared == &FDescription) sharers[count++] = text;
  // The description is about to be replaced: the last sharer takes its text over.
  for (std::size_t i = 0; i < count; ++i) {
    sharers[i]->FShared = nullptr;
    if (i + 1 < count)
      sharers[i]->FValue = FDescription;
    else
      sharers[i]->FValue = std::move(FDescription);
  }
}
void TRSSItem::SetComments(TText value) {
  SetFlaggedText(FComments, FIncludeComments, std::move(value));
}

}  // namespace simplerss
