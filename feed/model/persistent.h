/// @file
/// Base types shared by the whole feed model: the persistent-object root and the owned
/// collection that items, categories and keywords live in.
#pragma once

#include <algorithm>
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "feed/export.h"
#include "feed/model/compact_text.h"
#include "feed/model/errors.h"

namespace simplerss {

/// Root of every model class, so a collection can name any model object as its owner.
class SIMPLERSS_API TPersistent {
 public:
  TPersistent() = default;
  TPersistent(const TPersistent&) = delete;
  TPersistent& operator=(const TPersistent&) = delete;
  virtual ~TPersistent() = default;
};

/// An owned part: one made on its own (with new; a setter's std::unique_ptr converts to it)
/// or one made in storage its owner keeps (a TInlinePart, the blocks of an item list), which
/// is destroyed in place and whose storage goes with the owner. One pointer wide: the low bit
/// of the address, which a part's alignment leaves free, says which of the two it is.
template <class T>
class TPartPtr {
  static_assert(alignof(T) >= 2, "the low bit of a part's address must be free");

 public:
  TPartPtr() = default;
  /// No part.
  TPartPtr(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  /// Takes a part made on its own.
  template <class U>
  TPartPtr(std::unique_ptr<U> part)  // NOLINT(google-explicit-constructor)
      : FBits(reinterpret_cast<std::uintptr_t>(static_cast<T*>(part.release()))) {}
  /// A part made in its owner's storage: destroyed in place, never deleted.
  static TPartPtr InPlace(T* part) {
    TPartPtr held;
    held.FBits = reinterpret_cast<std::uintptr_t>(part) | kInPlace;
    return held;
  }
  /// Takes other's part; other is left empty.
  TPartPtr(TPartPtr&& other) noexcept : FBits(std::exchange(other.FBits, 0)) {}
  /// Destroys the part held, then takes other's; other is left empty.
  TPartPtr& operator=(TPartPtr&& other) noexcept {
    if (this != &other) {
      reset();
      FBits = std::exchange(other.FBits, 0);
    }
    return *this;
  }
  ~TPartPtr() { reset(); }

  /// The part; null when there is none.
  T* get() const { return reinterpret_cast<T*>(FBits & ~kInPlace); }
  /// The part, which must be there.
  T* operator->() const { return get(); }
  /// The part, which must be there.
  T& operator*() const { return *get(); }
  /// Whether there is a part.
  explicit operator bool() const { return FBits != 0; }
  /// Destroys the part as it was made; the pointer is then empty.
  void reset() {
    if (T* part = get()) {
      if ((FBits & kInPlace) != 0)
        part->~T();
      else
        delete part;
    }
    FBits = 0;
  }

 private:
  static constexpr std::uintptr_t kInPlace = 1;
  std::uintptr_t FBits = 0;
};

/// Room for an owner's default part inside the owner itself, so that an item and its parts
/// take one allocation instead of one each (and one free each when the model is destroyed).
/// Make() constructs the part there; a setter may replace it by one made elsewhere, after
/// which the room stays unused. Declare it before the TPartPtr that holds its part.
template <class T>
class TInlinePart {
 public:
  TInlinePart() = default;
  TInlinePart(const TInlinePart&) = delete;
  TInlinePart& operator=(const TInlinePart&) = delete;

  /// Constructs the part in the room from args; call once per owner.
  template <class... TArgs>
  TPartPtr<T> Make(TArgs&&... args) {
    return TPartPtr<T>::InPlace(new (FBytes) T(std::forward<TArgs>(args)...));
  }

 private:
  alignas(T) unsigned char FBytes[sizeof(T)];
};

/// A part made on its own, as a setter takes it.
template <class T>
TPartPtr<T> AdoptPart(std::unique_ptr<T> part) {
  return TPartPtr<T>(std::move(part));
}

/// The part a const getter returns while its owner holds none: one empty object per class,
/// made on first use (thread-safe), never changed, so reading never creates data.
template <class T>
const T* EmptyPart() {
  static const T empty;
  return &empty;
}

/// The part held in part, or the shared empty one while there is none: what a const getter of
/// a part made on first use returns.
template <class T, class TPtr>
const T* PartOrEmpty(const TPtr& part) {
  return part ? part.get() : EmptyPart<T>();
}

/// The part held in part, made empty first when there is none: what a mutable getter of a
/// part made on first use returns.
template <class T, class TPtr>
T* PartMadeOnUse(TPtr& part) {
  if (!part) part = TPtr(std::make_unique<T>());
  return part.get();
}

/// Texts that most objects of a class leave empty (an address as written beside the resolved
/// one, a link's title): kept together in one block, made when the first of them is set to
/// a non-empty text, so the objects without any pay one pointer instead of a string each.
template <std::size_t N>
class TRareTexts {
 public:
  /// The i-th text (i < N); empty until set.
  std::string_view Get(std::size_t i) const {
    return FTexts ? (*FTexts)[i].View() : std::string_view();
  }
  /// Stores value as the i-th text (i < N).
  void Set(std::size_t i, TText value) {
    if (!FTexts) {
      if (value.empty()) return;
      FTexts = std::make_unique<std::array<TText, N>>();
    }
    (*FTexts)[i] = std::move(value);
  }

 private:
  std::unique_ptr<std::array<TText, N>> FTexts;
};

/// An element of a TOwnedCollection. It knows its collection and its position, which is fixed
/// at construction because collections only ever append.
template <class TCollection>
class SIMPLERSS_API TCollectionItem : public TPersistent {
 public:
  /// The collection that created this item; null only for an item made without one. Through a
  /// const item the collection is const too.
  const TCollection* Collection() const { return FCollection; }
  /// The collection that created this item, to change.
  TCollection* Collection() { return FCollection; }
  /// Position in the collection, 0 for the first item (and for an item made without one).
  std::size_t Index() const { return FIndex; }

 protected:
  /// An item at the end of collection (Index() is its Count() at this moment).
  explicit TCollectionItem(TCollection* collection)
      : FCollection(collection), FIndex(collection ? collection->Count() : 0) {}

 private:
  TCollection* FCollection;
  std::size_t FIndex;
};

/// An ordered list of items of one class that it creates, owns and destroys with itself: a
/// standard random-access range whose elements are the items' addresses (TItem* through a
/// mutable collection, const TItem* through a const one), so range-for, `<algorithm>` and
/// `<ranges>` work on it and std::vector(begin(), end()) copies the addresses. Items never move:
/// an address stays valid for the collection's lifetime, and adding never invalidates an
/// iterator's item (only end()). TDerived is the concrete collection (the item's constructor
/// takes a TDerived*).
template <class TDerived, class TItem>
class SIMPLERSS_API TOwnedCollection : public TPersistent {
  template <bool Const>
  class TIterator;

 public:
  /// Iterates the items as TItem*.
  using iterator = TIterator<false>;
  /// Iterates the items as const TItem*.
  using const_iterator = TIterator<true>;
  /// Counts and indexes.
  using size_type = std::size_t;
  /// Distances between iterators.
  using difference_type = std::ptrdiff_t;
  /// The elements: item addresses.
  using value_type = TItem*;

  /// An empty collection; owner is what Owner() reports and may be null.
  explicit TOwnedCollection(TPersistent* owner = nullptr) : FOwner(owner) {}
  ~TOwnedCollection() override { DestroyItems(); }

  /// Constructs a new item at the end and returns it; the collection keeps ownership.
  TItem* Add() {
    if (!FHasFirst) {
      TItem* first = new (FFirstRoom) TItem(static_cast<TDerived*>(this));
      FHasFirst = true;
      return first;
    }
    if (!FLastBlock || FLastBlock->Used == FLastBlock->Capacity) NewBlock();
    Reserve(FMore);  // so that nothing can fail once the item is made
    TBlock& block = *FLastBlock;
    TItem* item =
        new (block.Room() + block.Used * sizeof(TItem)) TItem(static_cast<TDerived*>(this));
    ++block.Used;
    FMore.push_back(item);
    return item;
  }
  /// The number of items.
  std::size_t Count() const { return FHasFirst ? 1 + FMore.size() : 0; }
  /// The number of items (as Count()).
  std::size_t size() const { return Count(); }
  /// Whether there is no item.
  bool empty() const { return !FHasFirst; }
  /// The i-th item; throws ERangeError "List index out of bounds (i)" (i in decimal) unless
  /// i < Count().
  const TItem* Items(std::size_t i) const { return At(Checked(i)); }
  /// The i-th item to change, checked as the const one.
  TItem* Items(std::size_t i) { return At(Checked(i)); }
  /// The i-th item, unchecked: i must be below Count().
  const TItem* operator[](std::size_t i) const { return At(i); }
  /// The i-th item to change, unchecked.
  TItem* operator[](std::size_t i) { return At(i); }
  /// The object that created the collection; null when none was given.
  const TPersistent* Owner() const { return FOwner; }
  /// The object that created the collection, to change.
  TPersistent* Owner() { return FOwner; }

  /// The first item to change (end() when empty).
  iterator begin() { return iterator(this, 0); }
  /// The first item (end() when empty).
  const_iterator begin() const { return const_iterator(this, 0); }
  /// The first item, const even through a mutable collection.
  const_iterator cbegin() const { return begin(); }
  /// Past the last item.
  iterator end() { return iterator(this, Count()); }
  /// Past the last item.
  const_iterator end() const { return const_iterator(this, Count()); }
  /// Past the last item, const even through a mutable collection.
  const_iterator cend() const { return end(); }

 protected:
  /// Names owner as Owner() from now on, for an owner that moves.
  void SetOwner(TPersistent* owner) { FOwner = owner; }
  /// Destroys every item, last first, and frees their blocks; the collection is then empty.
  /// For a collection whose items hold what its own members keep, before those go.
  void DestroyItems() {
    for (std::size_t i = FMore.size(); i-- > 0;) FMore[i]->~TItem();
    FMore.clear();
    if (FHasFirst) First()->~TItem();
    FHasFirst = false;
    while (FLastBlock) {
      TBlock* previous = FLastBlock->Previous;
      ::operator delete(FLastBlock, std::align_val_t(kBlockAlignment));
      FLastBlock = previous;
    }
  }

 private:
  /// A random-access iterator whose elements are item addresses (so its reference is the
  /// address itself, not a reference to one).
  template <bool Const>
  class TIterator {
    using TCollectionPtr = std::conditional_t<Const, const TOwnedCollection*, TOwnedCollection*>;

   public:
    using iterator_concept = std::random_access_iterator_tag;
    // The elements are values made on access, which the older iterator categories above
    // input do not allow.
    using iterator_category = std::input_iterator_tag;
    using value_type = std::conditional_t<Const, const TItem*, TItem*>;
    using difference_type = std::ptrdiff_t;
    using reference = value_type;

    TIterator() = default;
    TIterator(TCollectionPtr collection, std::size_t index)
        : FCollection(collection), FIndex(index) {}
    /// A mutable iterator converts to a const one.
    operator TIterator<true>() const requires(!Const) {
      return TIterator<true>(FCollection, FIndex);
    }

    value_type operator*() const { return FCollection->At(FIndex); }
    value_type operator[](difference_type n) const {
      return FCollection->At(FIndex + static_cast<std::size_t>(n));
    }
    TIterator& operator++() {
      ++FIndex;
      return *this;
    }
    TIterator operator++(int) {
      TIterator old = *this;
      ++FIndex;
      return old;
    }
    TIterator& operator--() {
      --FIndex;
      return *this;
    }
    TIterator operator--(int) {
      TIterator old = *this;
      --FIndex;
      return old;
    }
    TIterator& operator+=(difference_type n) {
      FIndex += static_cast<std::size_t>(n);
      return *this;
    }
    TIterator& operator-=(difference_type n) {
      FIndex -= static_cast<std::size_t>(n);
      return *this;
    }
    friend TIterator operator+(TIterator it, difference_type n) { return it += n; }
    friend TIterator operator+(difference_type n, TIterator it) { return it += n; }
    friend TIterator operator-(TIterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const TIterator& a, const TIterator& b) {
      return static_cast<difference_type>(a.FIndex) - static_cast<difference_type>(b.FIndex);
    }
    friend bool operator==(const TIterator& a, const TIterator& b) { return a.FIndex == b.FIndex; }
    friend auto operator<=>(const TIterator& a, const TIterator& b) {
      return a.FIndex <=> b.FIndex;
    }

   private:
    TCollectionPtr FCollection = nullptr;
    std::size_t FIndex = 0;
  };

  std::size_t Checked(std::size_t i) const {
    if (i >= Count()) throw ERangeError("List index out of bounds (" + std::to_string(i) + ")");
    return i;
  }
  TItem* First() const {
    return std::launder(reinterpret_cast<TItem*>(const_cast<unsigned char*>(FFirstRoom)));
  }
  TItem* At(std::size_t i) const { return i == 0 ? First() : FMore[i - 1]; }

  // A block: this header, then room for Capacity items, of which Used are made; blocks double
  // up to about 64 KiB, so a long list costs one allocation per block, not per item, and
  // freeing it few. The blocks are chained from the last one back.
  static constexpr std::size_t kBlockAlignment = std::max(alignof(TItem), alignof(void*));
  struct TBlock {
    TBlock* Previous;
    std::size_t Capacity;
    std::size_t Used;
    static constexpr std::size_t kHeader =
        (sizeof(TBlock*) + 2 * sizeof(std::size_t) + kBlockAlignment - 1) / kBlockAlignment *
        kBlockAlignment;
    unsigned char* Room() { return reinterpret_cast<unsigned char*>(this) + kHeader; }
  };
  // Room for one more element, growing geometrically.
  template <class TVector>
  static void Reserve(TVector& list) {
    if (list.size() == list.capacity()) list.reserve(std::max<std::size_t>(4, 2 * list.size()));
  }
  void NewBlock() {
    constexpr std::size_t kMostItems = std::max<std::size_t>(1, 65536 / sizeof(TItem));
    const std::size_t capacity =
        !FLastBlock ? std::size_t{1} : std::min(FLastBlock->Capacity * 2, kMostItems);
    void* bytes = ::operator new(TBlock::kHeader + capacity * sizeof(TItem),
                                 std::align_val_t(kBlockAlignment));
    FLastBlock = new (bytes) TBlock{FLastBlock, capacity, 0};
  }

  TPersistent* FOwner;
  // The first item lives inside the collection: most lists of an item (its categories,
  // authors, enclosures, links) hold one, which then costs no allocation of its own.
  alignas(TItem) unsigned char FFirstRoom[sizeof(TItem)];
  bool FHasFirst = false;
  std::vector<TItem*> FMore;  // the items after the first, in order, in the blocks
  TBlock* FLastBlock = nullptr;
};

}  // namespace simplerss
