// Base types shared by the whole feed model: the persistent-object root and the owned
// collection that items, categories and keywords live in.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "feed/export.h"

namespace simplerss {

/// Root of every model class, so a collection can name any model object as its owner.
class SIMPLERSS_API TPersistent {
 public:
  TPersistent() = default;
  TPersistent(const TPersistent&) = delete;
  TPersistent& operator=(const TPersistent&) = delete;
  virtual ~TPersistent() = default;
};

/// Deleter of an owned part that may have been made inside its owner's own storage (an
/// TInlinePart): destroys such a part in place and deletes any other.
struct TPartDeleter {
  /// True for a part made inside its owner (TInlinePart::Make), destroyed in place.
  bool Inline = false;
  /// Destroys part as it was made.
  template <class T>
  void operator()(T* part) const {
    if (Inline)
      part->~T();
    else
      delete part;
  }
};

/// An owned part: the std::unique_ptr a part setter takes converts to it, and it destroys
/// the part it holds as that part was made.
template <class T>
using TPartPtr = std::unique_ptr<T, TPartDeleter>;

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
    return TPartPtr<T>(new (FBytes) T(std::forward<TArgs>(args)...), TPartDeleter{true});
  }

 private:
  alignas(T) unsigned char FBytes[sizeof(T)];
};

/// A part made on its own, as a setter takes it.
template <class T>
TPartPtr<T> AdoptPart(std::unique_ptr<T> part) {
  return TPartPtr<T>(part.release());
}

/// Texts that most objects of a class leave empty (an address as written beside the resolved
/// one, a link's title): kept together in one block, made when the first of them is set to
/// a non-empty text, so the objects without any pay one pointer instead of a string each.
template <std::size_t N>
class TRareTexts {
 public:
  /// The i-th text (i < N); empty until set.
  const std::string& Get(std::size_t i) const {
    static const std::string empty;
    return FTexts ? (*FTexts)[i] : empty;
  }
  /// Stores value as the i-th text (i < N).
  void Set(std::size_t i, std::string value) {
    if (!FTexts) {
      if (value.empty()) return;
      FTexts = std::make_unique<std::array<std::string, N>>();
    }
    (*FTexts)[i] = std::move(value);
  }

 private:
  std::unique_ptr<std::array<std::string, N>> FTexts;
};

/// An element of a TOwnedCollection. It knows its collection and its position, which is fixed
/// at construction because collections only ever append.
template <class TCollection>
class SIMPLERSS_API TCollectionItem : public TPersistent {
 public:
  /// The collection that created this item; never null for items made by Add().
  TCollection* Collection() const { return FCollection; }
  /// Position in the collection, 0 for the first item.
  int Index() const { return FIndex; }

 protected:
  /// An item at the end of collection (Index() is its Count() at this moment; -1 without one).
  explicit TCollectionItem(TCollection* collection)
      : FCollection(collection), FIndex(collection ? collection->Count() : -1) {}

 private:
  TCollection* FCollection;
  int FIndex;
};

/// An ordered list of items of one class that it creates, owns and destroys with itself.
/// TDerived is the concrete collection (the item's constructor takes a TDerived*).
template <class TDerived, class TItem>
class SIMPLERSS_API TOwnedCollection : public TPersistent {
 public:
  /// An empty collection; owner is what Owner() reports and may be null.
  explicit TOwnedCollection(TPersistent* owner = nullptr) : FOwner(owner) {}
  ~TOwnedCollection() override {
    FMore.clear();
    if (FHasFirst) First()->~TItem();
  }

  /// Constructs a new item at the end and returns it; the collection keeps ownership.
  TItem* Add() {
    if (!FHasFirst) {
      TItem* first = new (FFirstRoom) TItem(static_cast<TDerived*>(this));
      FHasFirst = true;
      return first;
    }
    FMore.push_back(std::make_unique<TItem>(static_cast<TDerived*>(this)));
    return FMore.back().get();
  }
  /// The number of items.
  int Count() const { return FHasFirst ? 1 + static_cast<int>(FMore.size()) : 0; }
  /// The i-th item; throws std::out_of_range unless 0 <= i < Count().
  TItem* Items(int i) const {
    if (i < 0 || i >= Count())
      throw std::out_of_range("List index out of bounds (" + std::to_string(i) + ")");
    return At(i);
  }
  /// The object that created the collection; null when none was given.
  TPersistent* Owner() const { return FOwner; }

  /// Range-for over the items as TItem*.
  class const_iterator {
   public:
    /// At the index-th item of collection (Count() for the end).
    const_iterator(const TOwnedCollection* collection, int index)
        : FCollection(collection), FIndex(index) {}
    /// The item, never null.
    TItem* operator*() const { return FCollection->At(FIndex); }
    /// The next item.
    const_iterator& operator++() {
      ++FIndex;
      return *this;
    }
    /// Whether the two point at different items.
    bool operator!=(const const_iterator& other) const { return FIndex != other.FIndex; }

   private:
    const TOwnedCollection* FCollection;
    int FIndex;
  };
  /// The first item (end() when empty).
  const_iterator begin() const { return const_iterator(this, 0); }
  /// Past the last item.
  const_iterator end() const { return const_iterator(this, Count()); }

 private:
  TItem* First() const {
    return std::launder(reinterpret_cast<TItem*>(const_cast<unsigned char*>(FFirstRoom)));
  }
  TItem* At(int i) const {
    return i == 0 ? First() : FMore[static_cast<std::size_t>(i) - 1].get();
  }

  TPersistent* FOwner;
  // The first item lives inside the collection: most lists of an item (its categories,
  // authors, enclosures, links) hold one, which then costs no allocation of its own.
  alignas(TItem) unsigned char FFirstRoom[sizeof(TItem)];
  bool FHasFirst = false;
  std::vector<std::unique_ptr<TItem>> FMore;
};

}  // namespace simplerss
