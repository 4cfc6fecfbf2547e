// The item model: defaults, generated identifiers, flagged setters and ownership of parts.
#include "feed/model/item.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string_view>

#include "tests/model/test_support.h"
#include "tests/support/exception_message.h"

namespace simplerss {
namespace {

using testing::IsAboutNow;

// Drives an item collection through its getters and setters and checks defaults, generated
// identifiers, order, flags, ownership and sharing of the description. The tests work on items
// that a local TRSSItems makes and owns, so a pointer from Add is good only while that collection
// lives. Much rests on constness: a mutable getter makes an absent part, while a const one reads a
// shared empty part, so several tests watch an item through a const reference and change it
// through Items(0). The assertions at the end are settled at compile time, so a break there stops
// the build.
TEST(Item, FreshItemHoldsTheDefaults) {
  TRSSItems items;
  // The pointer is const so that the checks below go through the const getters; a mutable pointer
  // would make the category list and defeat the check for a null owner.
  const TRSSItem* item = items.Add();
  for (std::string_view text :
       {item->Title(), item->Link(), item->Description(), item->Comments(), item->Author()->Name(),
        item->Author()->EMail(), item->Author()->URL(), item->Enclosure()->URL(),
        item->Source()->URL()})
    EXPECT_EQ(text, "");
  EXPECT_FALSE(item->IncludeTitle() || item->IncludeLink() || item->IncludeDescription() ||
               item->IncludeComments() || item->IncludeAuthor());
  EXPECT_FALSE(item->Enclosure()->Include() || item->GUID()->Include() ||
               item->GUID()->IsPermaLink() || item->Source()->Include());
  EXPECT_EQ(item->ContentType(), ctText);
  EXPECT_EQ(item->Categories()->Count(), 0);
  EXPECT_EQ(item->Categories()->Owner(), nullptr);         // the shared empty list: nothing made
  // This has to follow the const check: once the mutable getter has given the item a list of its
  // own, the shared empty one is no longer what the item shows.
  EXPECT_EQ(items.Items(0)->Categories()->Owner(), item);  // made by the mutable getter
  EXPECT_EQ(item->Enclosure()->Length(), 0);
  // A fresh date already holds a time near the present while IncludeDate is false, so a plausible
  // time is no sign that a date was given.
  EXPECT_TRUE(IsAboutNow(item->PubDate()->DateTime()));
  EXPECT_EQ(item->PubDate()->TimeZone(), "GMT");
  EXPECT_FALSE(item->PubDate()->IncludeDate());
  EXPECT_EQ(item->iTunes()->Duration()->Duration(), "0:00:00");
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with upper-case hexadecimal digits.
bool IsRegistryForm(std::string_view guid) {
  // An 'h' stands for one hexadecimal digit and each other character for itself; the length is 38
  // with both braces and the four hyphens.
  const std::string pattern = "{hhhhhhhh-hhhh-hhhh-hhhh-hhhhhhhhhhhh}";
  // Comparing the sizes first keeps every index of the loop within both texts.
  if (guid.size() != pattern.size()) return false;
  for (size_t i = 0; i < guid.size(); ++i) {
    const bool hex_digit = (guid[i] >= '0' && guid[i] <= '9') || (guid[i] >= 'A' && guid[i] <= 'F');
    // At index 9, for example, the pattern has a hyphen, so a digit there is refused just as a
    // hyphen at index 8 is. Lower-case digits fail because hex_digit admits only A to F.
    if (pattern[i] == 'h' ? !hex_digit : guid[i] != pattern[i]) return false;
  }
  return true;
}

TEST(Item, EveryItemGetsItsOwnBracedUpperCaseGUID) {
  TRSSItems items;
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    // The view points into text held by the item, which stays alive in the collection for the
    // whole test.
    std::string_view guid = items.Add()->GUID()->GUID();
    EXPECT_EQ(guid.size(), 38u);
    EXPECT_TRUE(IsRegistryForm(guid)) << guid;
    // A random (version 4) identifier of the RFC 4122 variant: {xxxxxxxx-xxxx-4xxx-[89AB]xxx-...}
    EXPECT_EQ(guid[15], '4') << guid;
    // Index 0 is the brace, 1 to 8 the first group and 10 to 13 the second, so 15 opens the third
    // group and 20 the fourth.
    EXPECT_NE(std::string_view("89AB").find(guid[20]), std::string_view::npos) << guid;
    seen.emplace(guid);
  }
  // The set drops duplicates, so one repeated identifier would leave fewer than 50 entries.
  EXPECT_EQ(seen.size(), 50u);
}

TEST(Item, AFreshGUIDStaysTheSameUntilOneIsSetEvenAnEmptyOne) {
  TRSSItemGUID guid;
  // A copy is kept, not a view, so that the comparison does not depend on the storage inside guid.
  const std::string fresh(guid.GUID());
  EXPECT_TRUE(IsRegistryForm(fresh)) << fresh;
  EXPECT_EQ(guid.GUID(), fresh);
  // Setting an empty text counts as setting: the generated identifier is gone and no new one takes
  // its place.
  guid.SetGUID("");
  EXPECT_EQ(guid.GUID(), "");
  TRSSItemGUID given;
  given.SetGUID("tag:example.org,2024:1");
  EXPECT_EQ(given.GUID(), "tag:example.org,2024:1");
}

TEST(Item, ItemsKeepTheOrderInWhichTheyWereAdded) {
  TRSSItems items;
  for (const char* title : {"first", "second", "third"}) items.Add()->SetTitle(title);
  ASSERT_EQ(items.Count(), 3u);
  for (std::size_t i = 0; i < items.Count(); ++i) {
    EXPECT_EQ(items.Items(i)->Index(), i);
    EXPECT_EQ(items.Items(i)->Collection(), &items);
  }
  EXPECT_EQ(items.Items(2)->Title(), "third");
  // The valid indexes are 0 to 2, so an index equal to the count is the first one refused.
  EXPECT_THROW_MSG(items.Items(3), ERangeError, "List index out of bounds (3)");
}

// The flag follows the latest text instead of remembering that a setter was once called, so
// storing an empty text turns it off again.
TEST(Item, FlaggedTextsTellWhetherTheLastStoredTextIsNonEmpty) {
  using Setter = std::function<void(TRSSItem&, const std::string&)>;
  using Flag = std::function<bool(TRSSItem&)>;
  const struct {
    const char* name;
    Setter set;
    Flag flag;
  } properties[] = {
      {"Title", [](auto& i, auto& v) { i.SetTitle(v); }, [](auto& i) { return i.IncludeTitle(); }},
      {"Link", [](auto& i, auto& v) { i.SetLink(v); }, [](auto& i) { return i.IncludeLink(); }},
      {"Description", [](auto& i, auto& v) { i.SetDescription(v); },
       [](auto& i) { return i.IncludeDescription(); }},
      {"Comments", [](auto& i, auto& v) { i.SetComments(v); },
       [](auto& i) { return i.IncludeComments(); }},
      {"Category.Domain",
       [](auto& i, auto& v) {
         // All steps run on one item, so only the first adds a category and the later ones change
         // it. The flag reader relies on this, as Items(0) throws on an empty list.
         if (i.Categories()->Count() == 0) i.Categories()->Add();
         i.Categories()->Items(0)->SetDomain(v);
       },
       [](auto& i) { return i.Categories()->Items(0)->IncludeDomain(); }},
  };
  // The sequence covers an empty first text, a change to non-empty, the same text again, clearing,
  // and setting once more after clearing.
  const std::pair<const char*, bool> steps[] = {
      {"", false}, {"text", true}, {"text", true}, {"", false}, {"Text", true}};
  for (const auto& property : properties) {
    TRSSItems items;
    TRSSItem* item = items.Add();
    for (const auto& [text, flag] : steps) {
      property.set(*item, text);
      EXPECT_EQ(property.flag(*item), flag) << property.name << " '" << text << "'";
    }
  }
}

// These setters store their value and touch no flag: a named author is still not included, and a
// length of -3 is kept as given without switching the enclosure on.
TEST(Item, PlainPropertiesHaveNoSideEffects) {
  TRSSItems items;
  TRSSItem* item = items.Add();
  item->Author()->SetName("Jane Doe");
  EXPECT_FALSE(item->IncludeAuthor());
  TRSSItemCategory* category = item->Categories()->Add();
  category->SetTitle("News");
  EXPECT_FALSE(category->IncludeDomain());
  item->Enclosure()->SetLength(-3);
  EXPECT_EQ(item->Enclosure()->Length(), -3);
  EXPECT_FALSE(item->Enclosure()->Include());
}

// A source that reports its own destruction.
class TTrackedSource : public TRSSItemSource {
 public:
  // The counter is held by reference, so it must outlive the source; the tests declare it before
  // the collection, which is therefore destroyed first.
  explicit TTrackedSource(int& destroyed) : FDestroyed(destroyed) {}
  ~TTrackedSource() override { ++FDestroyed; }

 private:
  int& FDestroyed;
};

TEST(Item, DestroyingTheCollectionDestroysEveryItemWithItsParts) {
  int destroyed = 0;
  {
    TRSSItems items;
    for (int i = 0; i < 3; ++i) items.Add()->SetSource(std::make_unique<TTrackedSource>(destroyed));
    // Still zero, which shows that handing over the pointer passes the same object on and destroys
    // nothing on the way.
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 3);
}

TEST(Item, PartSetterDestroysThePartItReplaces) {
  int destroyed = 0;
  TRSSItems items;
  TRSSItem* item = items.Add();
  item->SetSource(std::make_unique<TTrackedSource>(destroyed));
  auto replacement = std::make_unique<TRSSItemSource>();
  replacement->SetTitle("Elsewhere");
  item->SetSource(std::move(replacement));
  // The collection is still alive here, so the one destruction can only come from the replacement.
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(item->Source()->Title(), "Elsewhere");
}

// A text that shares the description reads as its own: each keeps its value when the other
// changes, whichever of content and summary shares it.
TEST(Item, ASharedDescriptionStaysEachTextsOwnWhenEitherChanges) {
  struct TCase {
    const char* name;
    // The type names a non-const function, and that selects the mutable overload when the address
    // of Content or Summary is taken.
    TRSSText* (TRSSItemParts::*text)();
  };
  for (const TCase& c :
       {TCase{"content", &TRSSItemParts::Content}, TCase{"summary", &TRSSItemParts::Summary}}) {
    TRSSItems items;
    TRSSItem* item = items.Add();
    // The parentheses are needed because a call binds tighter than the ->* operator.
    TRSSText* text = (item->Parts()->*c.text)();
    text->SetValue("<p>body</p>");
    item->ShareDescription(text);
    EXPECT_EQ(item->Description(), "<p>body</p>") << c.name;
    EXPECT_TRUE(item->IncludeDescription()) << c.name;
    EXPECT_EQ(text->Value(), "<p>body</p>") << c.name;
    item->SetDescription("<p>body</p>");  // an equal text changes nothing
    // Here the description parts from the text, which must keep the old body.
    item->SetDescription("other");
    EXPECT_EQ(text->Value(), "<p>body</p>") << c.name;
    // Sharing again overwrites "other" with the text's value, and the next lines then change the
    // text instead of the description.
    item->ShareDescription(text);
    EXPECT_EQ(item->Description(), "<p>body</p>") << c.name;
    text->SetValue("changed");
    EXPECT_EQ(item->Description(), "<p>body</p>") << c.name;
    EXPECT_EQ(text->Value(), "changed") << c.name;
  }
}

TEST(Item, ContentAndSummaryBothSharingTheDescriptionEachKeepItWhenItChanges) {
  TRSSItems items;
  TRSSItem* item = items.Add();
  item->Parts()->Summary()->SetValue("same");
  item->ShareDescription(item->Parts()->Summary());
  item->Parts()->Content()->SetValue("same");
  item->ShareDescription(item->Parts()->Content());
  // Both texts share the description by now, so emptying it has to leave each of them with "same"
  // while the description's own flag goes off.
  item->SetDescription("");
  EXPECT_FALSE(item->IncludeDescription());
  EXPECT_EQ(item->Parts()->Content()->Value(), "same");
  EXPECT_EQ(item->Parts()->Summary()->Value(), "same");
}

TEST(Item, OnlyTheItemsOwnContentOrSummaryCanShareItsDescription) {
  TRSSItems items;
  TRSSItem* item = items.Add();
  TRSSItem* other = items.Add();
  TRSSText loose;
  const char* message = "ShareDescription: not a text of this item's parts";
  EXPECT_THROW_MSG(item->ShareDescription(&loose), EArgumentError, message);
  // This text does belong to an item's parts, but to another item's, so ownership by this very
  // item is what counts.
  EXPECT_THROW_MSG(item->ShareDescription(other->Parts()->Content()), EArgumentError, message);
  EXPECT_THROW_MSG(item->ShareDescription(nullptr), EArgumentError, message);
  // The refused calls have left the description as it was.
  EXPECT_EQ(item->Description(), "");
}

// The texts a link, file or item part seldom holds read empty until set, each on its own,
// and an address as written reads as the resolved one until it differs.
TEST(Item, SeldomSetTextsReadBackEachOnItsOwn) {
  TRSSLinks links;
  TRSSLink* link = links.Add();
  link->SetHref("https://example.org/a");
  EXPECT_EQ(link->WrittenHref(), "https://example.org/a");
  EXPECT_EQ(link->Title(), "");
  link->SetTitle("Comments");
  EXPECT_EQ(link->Title(), "Comments");
  EXPECT_EQ(link->HrefLang(), "");
  // Storing a title must not end the fallback: the written address still reads as the resolved
  // one.
  EXPECT_EQ(link->WrittenHref(), "https://example.org/a");
  link->SetWrittenHref("/a");
  link->SetHrefLang("de");
  EXPECT_EQ(link->WrittenHref(), "/a");
  EXPECT_EQ(link->HrefLang(), "de");
  // Emptying one text leaves its neighbour, the language, in place.
  link->SetTitle("");
  EXPECT_EQ(link->Title(), "");
  EXPECT_EQ(link->HrefLang(), "de");

  TRSSFiles files;
  TRSSFile* file = files.Add();
  file->SetURL("https://example.org/e.mp3");
  // An empty written address is the same as none, so the resolved one is read.
  file->SetWrittenURL("");
  EXPECT_EQ(file->WrittenURL(), "https://example.org/e.mp3");
  file->SetMedium("audio");
  EXPECT_EQ(file->Medium(), "audio");
  EXPECT_EQ(file->WrittenURL(), "https://example.org/e.mp3");

  TRSSItemParts parts;
  parts.SetLanguage("fr");
  EXPECT_EQ(parts.Language(), "fr");
  EXPECT_EQ(parts.WrittenLink(), "");
  EXPECT_EQ(parts.MediaDescription(), "");
  parts.SetMediaDescription("A clip");
  EXPECT_EQ(parts.MediaDescription(), "A clip");
  EXPECT_EQ(parts.Language(), "fr");
}

// Reading through const never creates data: an absent part reads as a shared empty one, so
// threads may read one model at once. A mutable getter makes the part, and const access then
// sees it.
TEST(Item, ConstGettersOfAbsentPartsGiveEmptyOnesAndMakeNothing) {
  TRSSItems items;
  const TRSSItem& item = *items.Add();
  const TRSSItemParts* parts = item.Parts();
  EXPECT_FALSE(parts->HasContent() || parts->HasSummary() || parts->HasAuthors());
  EXPECT_EQ(parts->Content()->Value(), "");
  EXPECT_EQ(parts->Content()->Type(), "text");
  EXPECT_TRUE(parts->Authors()->empty() && parts->Enclosures()->empty() && parts->Links()->empty());
  EXPECT_EQ(item.iTunes()->Author(), "");
  EXPECT_EQ(item.iTunes()->KeyWords()->Count(), 0u);
  EXPECT_EQ(item.Podcast()->SeasonName(), "");
  EXPECT_EQ(item.GUID()->GUID(), "");
  // Asked after all the reads above, so it proves that none of them made a part.
  EXPECT_FALSE(item.HasParts() || item.HasiTunes() || item.HasPodcast());
  // Two items without parts read the same shared empty part.
  const TRSSItem& other = *items.Add();
  EXPECT_EQ(other.Parts(), parts);

  // Items(0) is the same object that item refers to, reached here through the mutable getters.
  items.Items(0)->Parts()->Content()->SetValue("body");
  items.Items(0)->iTunes()->SetAuthor("Ann");
  EXPECT_TRUE(item.HasParts() && item.HasiTunes());
  // The item now shows its own part, while the pointer kept earlier still leads to the shared
  // empty one.
  EXPECT_NE(item.Parts(), parts);
  EXPECT_EQ(item.Parts()->Content()->Value(), "body");
  EXPECT_EQ(item.iTunes()->Author(), "Ann");
  // Had the write gone into the shared part, this second item would read "body" as well.
  EXPECT_EQ(other.Parts()->Content()->Value(), "");
}

// The details are made on first use as the parts are, and so is the source feed inside them.
TEST(Item, DetailsAndTheirSourceFeedAreMadeOnlyThroughMutableGetters) {
  TRSSItems items;
  const TRSSItem& item = *items.Add();
  const TRSSItemDetails* details = item.Details();
  EXPECT_FALSE(details->Title()->Include() || details->Rights()->Include());
  EXPECT_FALSE(details->HasSourceFeed());
  EXPECT_EQ(details->SourceFeed()->Id(), "");
  EXPECT_FALSE(details->SourceFeed()->Updated()->IncludeDate());
  EXPECT_FALSE(item.HasDetails() || details->HasSourceFeed());

  TRSSItemDetails* made = items.Items(0)->Details();
  made->Rights()->SetValue("CC BY");
  EXPECT_TRUE(item.HasDetails());
  // Making the details and writing to them does not yet make the source feed; the mutable
  // SourceFeed call below does.
  EXPECT_FALSE(made->HasSourceFeed());
  made->SourceFeed()->SetId("urn:x");
  EXPECT_TRUE(made->HasSourceFeed());
  EXPECT_EQ(item.Details()->SourceFeed()->Id(), "urn:x");
  EXPECT_EQ(items.Add()->Details()->Rights()->Value(), "");
}

// Through a const item every part is const, down to the collections' items.
template <class T>
concept CanSetTitle = requires(T part) {
  // The concept holds only if this call compiles, which it does not through a pointer to const, as
  // the setter changes the object.
  part->SetTitle("");
};
template <class T>
concept CanSetValue = requires(T part) {
  part->SetValue("");
};
static_assert(CanSetTitle<decltype(std::declval<TRSSItem&>().Categories()->Items(0))>);
static_assert(!CanSetTitle<decltype(std::declval<const TRSSItem&>().Categories()->Items(0))>);
// Iteration is checked apart from Items, since a const list could otherwise still give out mutable
// items through its iterators.
static_assert(!CanSetTitle<decltype(*std::declval<const TRSSItem&>().Categories()->begin())>);
static_assert(!CanSetValue<decltype(std::declval<const TRSSItem&>().Parts()->Content())>);
static_assert(CanSetValue<decltype(std::declval<TRSSItem&>().Parts()->Content())>);
static_assert(std::same_as<decltype(std::declval<const TRSSItem&>().Author()), const TRSSAuthor*>);
static_assert(std::same_as<decltype(std::declval<const TRSSItem&>().iTunes()->KeyWords()),
                           const TiTunesKeywords*>);
static_assert(
    std::same_as<decltype(std::declval<const TRSSItem&>().Collection()), const TRSSItems*>);

}  // namespace
}  // namespace simplerss
