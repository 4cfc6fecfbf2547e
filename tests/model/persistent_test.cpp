// Tests of the owned collection: a standard random-access range of item addresses, const
// through const access, checked indexes.
#include "feed/model/persistent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ranges>
#include <string>
#include <vector>

#include "feed/model/channel.h"
#include "feed/model/item.h"
#include "feed/model/item_parts.h"
#include "feed/model/itunes.h"
#include "feed/model/podcast.h"
#include "tests/support/exception_message.h"

namespace simplerss {
namespace {

// Every owned collection of the model is a random-access range whose elements are the items'
// addresses, const ones through a const collection.
template <class TCollection, class TItem>
constexpr bool IsItemRange() {
  // The range is tested both as mutable and as const, because each has to give a different
  // element: TItem* from the first, const TItem* from the second. It is all evaluated at compile
  // time, and declval stands for a collection without making one.
  return std::ranges::random_access_range<TCollection> &&
         std::ranges::random_access_range<const TCollection> &&
         std::ranges::sized_range<const TCollection> &&
         std::same_as<std::ranges::range_value_t<TCollection>, TItem*> &&
         std::same_as<std::ranges::range_reference_t<const TCollection>, const TItem*> &&
         std::same_as<decltype(std::declval<const TCollection&>().Items(0)), const TItem*> &&
         std::same_as<decltype(std::declval<TCollection&>().Items(0)), TItem*> &&
         std::same_as<decltype(std::declval<const TCollection&>().Count()), std::size_t>;
}
static_assert(IsItemRange<TRSSItems, TRSSItem>());
static_assert(IsItemRange<TRSSItemCategories, TRSSItemCategory>());
static_assert(IsItemRange<TRSSChannelCategories, TRSSChannelCategory>());
static_assert(IsItemRange<TRSSPeople, TRSSPerson>());
static_assert(IsItemRange<TRSSFiles, TRSSFile>());
static_assert(IsItemRange<TRSSLinks, TRSSLink>());
static_assert(IsItemRange<TiTunesKeywords, TiTunesKeyword>());
static_assert(IsItemRange<TiTunesCategories, TiTunesCategoryItem>());
static_assert(std::random_access_iterator<TRSSItems::iterator>);
static_assert(std::random_access_iterator<TRSSItems::const_iterator>);
// Lets a mutable iterator be passed where a const one is expected; the reverse direction is not
// checked.
static_assert(std::convertible_to<TRSSItems::iterator, TRSSItems::const_iterator>);
// Nothing is added through a const collection.
template <class T>
concept CanAdd = requires(T& collection) {
  collection.Add();
};
static_assert(CanAdd<TRSSItems> && !CanAdd<const TRSSItems>);

// Each test gets a new fixture with the same five items. "beta" stands twice, at 1 and 3, so that
// counting and finding give results that can be told apart.
class OwnedCollection : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* title : {"alpha", "beta", "gamma", "beta", "delta"})
      Items.Add()->SetTitle(title);
  }
  TRSSItems Items;
};

TEST_F(OwnedCollection, WorksWithTheStandardAlgorithms) {
  const TRSSItems& items = Items;
  EXPECT_EQ(std::ranges::count_if(items, [](const TRSSItem* i) { return i->Title() == "beta"; }),
            2);
  auto found = std::ranges::find_if(items, [](const TRSSItem* i) { return i->Title() == "gamma"; });
  // Stops the test before the iterator is dereferenced below, which would be undefined at the end
  // position.
  ASSERT_NE(found, items.end());
  EXPECT_EQ(found - items.begin(), 2);
  EXPECT_EQ((*found)->Index(), 2u);
  EXPECT_EQ(std::ranges::find_if(items, [](const TRSSItem* i) { return i->Title() == "x"; }),
            items.end());

  // Only addresses are copied, so the vector is of use only while the collection lives.
  const std::vector copied(items.begin(), items.end());
  static_assert(std::same_as<decltype(copied)::value_type, const TRSSItem*>);
  ASSERT_EQ(copied.size(), 5u);
  for (std::size_t i = 0; i < copied.size(); ++i) EXPECT_EQ(copied[i], items.Items(i));

  std::vector<std::string> firstTwo;
  for (const TRSSItem* item : items | std::views::take(2)) firstTwo.emplace_back(item->Title());
  EXPECT_EQ(firstTwo, (std::vector<std::string>{"alpha", "beta"}));

  // Random access both ways, and reverse iteration.
  auto it = items.begin() + 4;
  // The iterator stands at index 4, "delta", so -1 reaches the second "beta" at index 3.
  EXPECT_EQ(it[-1]->Title(), "beta");
  EXPECT_EQ((*(items.end() - 1))->Title(), "delta");
  std::vector<std::string> reversed;
  for (const TRSSItem* item : items | std::views::reverse) reversed.emplace_back(item->Title());
  EXPECT_EQ(reversed, (std::vector<std::string>{"delta", "beta", "gamma", "beta", "alpha"}));
  EXPECT_EQ(std::ranges::size(items), 5u);
  EXPECT_EQ(items[3], items.Items(3));
}

TEST_F(OwnedCollection, AMutableRangeGivesItemsToChange) {
  // Dropping three leaves indexes 3 and 4; the view holds addresses, so the change reaches the
  // items themselves.
  std::ranges::for_each(Items | std::views::drop(3), [](TRSSItem* item) { item->SetTitle("x"); });
  EXPECT_EQ(Items.Items(2)->Title(), "gamma");
  EXPECT_EQ(Items.Items(3)->Title(), "x");
  EXPECT_EQ(Items.Items(4)->Title(), "x");
}

// Growing the collection may move its list of addresses but never the items, so pointers got from
// Add or Items stay good while more are added.
TEST_F(OwnedCollection, ItemsKeepTheirAddressesAsMoreAreAdded) {
  const TRSSItem* first = Items.Items(0);
  const TRSSItem* last = Items.Items(4);
  for (int i = 0; i < 1000; ++i) Items.Add();
  EXPECT_EQ(Items.Items(0), first);
  EXPECT_EQ(Items.Items(4), last);
  EXPECT_EQ(Items.Count(), 1005u);
  // With five items from the fixture and 1000 more, the last index is 1004.
  EXPECT_EQ(Items.Items(1004)->Index(), 1004u);
}

TEST_F(OwnedCollection, AnIndexPastTheEndIsRefusedWithItsNumber) {
  const TRSSItems& items = Items;
  EXPECT_THROW_MSG(items.Items(5), ERangeError, "List index out of bounds (5)");
  // The mutable overload checks its index as the const one above does.
  EXPECT_THROW_MSG(Items.Items(99), ERangeError, "List index out of bounds (99)");
  TRSSItems none;
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none.begin(), none.end());
  // An empty collection has no valid index, so even 0 is refused.
  EXPECT_THROW_MSG(none.Items(0), ERangeError, "List index out of bounds (0)");
}

}  // namespace
}  // namespace simplerss
