// The channel model: defaults, placeholder getters, flagged setters and part ownership.
#include "feed/model/channel.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/model/test_support.h"
#include "tests/support/exception_message.h"

namespace simplerss {
namespace {

using testing::IsAboutNow;

// Exercises the channel model through direct calls on freshly built objects, with no feed text
// involved. Most tests walk a table: a setter takes the row's input, then the getter, the stored
// text or the Include flag is compared with the expected value. Rows normally get a new object so
// that one cannot influence the next; the flag steps share one on purpose, because there the
// change from the previous text is what matters. Ownership is observed from outside, through a
// cloud subclass that writes to a bool of the test when it is destroyed.
TEST(Channel, FreshChannelHoldsTheDefaults) {
  const TRSSChannel channel;
  const TRSSChannelOpt* opt = channel.Optional();
  EXPECT_EQ(channel.Required()->Title(), "Title Required");
  EXPECT_EQ(channel.Required()->Link(), "Link Required");
  EXPECT_EQ(channel.Required()->Desc(), "Description Required");
  EXPECT_EQ(channel.AboutURL(), "");
  // A default can be read although its flag is off: the getter gives 60 while IncludeTTL() says
  // that nobody set it. The generator below follows the same pattern.
  EXPECT_EQ(opt->TTL(), 60);
  EXPECT_FALSE(opt->IncludeTTL());
  EXPECT_EQ(opt->Language(), langEN);
  EXPECT_EQ(opt->XLang(), "");
  EXPECT_EQ(opt->Generator(), "SimpleRSS ver 0.4 (ZovaVudav) Release 1");
  EXPECT_FALSE(opt->IncludeGenerator());
  EXPECT_EQ(opt->Docs(), "https://cyber.harvard.edu/rss/rss.html");
  EXPECT_FALSE(opt->IncludeCopyright() || opt->IncludeManagingEditor() || opt->IncludeWebMaster() ||
               opt->IncludeRating());
  EXPECT_FALSE(opt->Image()->Include());
  EXPECT_EQ(opt->Image()->Required()->URL(), "URL Required");
  EXPECT_EQ(opt->Image()->Required()->Title(), "Title Required");
  EXPECT_EQ(opt->Image()->Required()->Link(), "Link Required");
  EXPECT_EQ(opt->Image()->Optional()->Width(), 0);
  EXPECT_FALSE(opt->Cloud()->Include());
  EXPECT_EQ(opt->Cloud()->Port(), 0);
  EXPECT_FALSE(opt->TextInput()->Include());
  EXPECT_EQ(opt->Categories()->Count(), 0);
  // The owner is the options object that holds the collection, not the channel around it.
  EXPECT_EQ(opt->Categories()->Owner(), opt);
  EXPECT_FALSE(opt->SkipHours()->Any());
  EXPECT_FALSE(opt->SkipDays()->Any());
  // An unset date reads as the current time, so it is compared with a tolerance instead of a fixed
  // value.
  for (const TRFC822DateTime* date : {opt->PubDate(), opt->LastBuildDate()}) {
    EXPECT_TRUE(IsAboutNow(date->DateTime()));
    EXPECT_FALSE(date->IncludeDate());
  }
  EXPECT_EQ(channel.iTunes()->ExplictText(), "no");
}

TEST(Channel, DetailsAreMadeOnFirstUseAndHoldEmptyPeople) {
  TRSSChannel channel;
  // A const view of the same channel, which selects the const overload of Details(). That overload
  // must give readable empty details without creating any, hence HasDetails() is still false after
  // the three reads below.
  const TRSSChannel& reader = channel;
  EXPECT_FALSE(reader.Details()->DescriptionGiven());
  EXPECT_EQ(reader.Details()->ManagingEditor()->Name(), "");
  EXPECT_TRUE(reader.Details()->Contributors()->empty());
  EXPECT_FALSE(channel.HasDetails());
  // The first call through the non-const channel creates the details; the const view must then
  // show these and no longer the empty ones.
  channel.Details()->Publisher()->SetEMail("pub@example.org");
  EXPECT_TRUE(channel.HasDetails());
  EXPECT_EQ(reader.Details()->Publisher()->EMail(), "pub@example.org");
  EXPECT_EQ(channel.Details()->Contributors()->Add()->Index(), 0u);
}

TEST(Channel, RequiredTextsReadAsPlaceholdersOnlyWhileBlankAndAreStoredAsGiven) {
  // Blank covers spaces and control characters, including the byte 0x01, but not the UTF-8
  // no-break space C2 A0. A text with a word in it keeps its outer blanks, so " word " comes back
  // untrimmed.
  const struct {
    std::string stored;
    bool blank;
  } cases[] = {{"", true},        {"   ", true},   {"\t\r\n \x01", true},
               {" word ", false}, {"word", false}, {"\xC2\xA0", false}};
  using Setter = void (*)(TRSSChannel&, const std::string&);
  using Getter = std::string_view (*)(const TRSSChannel&);
  // Each row pairs a setter with the getter that may substitute a placeholder and the getter that
  // may not. The getters return a string_view, so the model has to return text that outlives the
  // lambda; a temporary string would leave the view dangling.
  const struct {
    Setter set;
    Getter get;
    Getter stored;
    const char* placeholder;
  } properties[] = {
      {[](TRSSChannel& c, const std::string& v) { c.Required()->SetTitle(v); },
       [](const TRSSChannel& c) -> std::string_view { return c.Required()->Title(); },
       [](const TRSSChannel& c) -> std::string_view { return c.Required()->StoredTitle(); },
       "Title Required"},
      {[](TRSSChannel& c, const std::string& v) { c.Required()->SetLink(v); },
       [](const TRSSChannel& c) -> std::string_view { return c.Required()->Link(); },
       [](const TRSSChannel& c) -> std::string_view { return c.Required()->StoredLink(); },
       "Link Required"},
      {[](TRSSChannel& c, const std::string& v) { c.Required()->SetDesc(v); },
       [](const TRSSChannel& c) -> std::string_view { return c.Required()->Desc(); },
       [](const TRSSChannel& c) -> std::string_view { return c.Required()->StoredDesc(); },
       "Description Required"},
      {[](TRSSChannel& c, const std::string& v) { c.Optional()->Image()->Required()->SetURL(v); },
       [](const TRSSChannel& c) -> std::string_view {
         return c.Optional()->Image()->Required()->URL();
       },
       [](const TRSSChannel& c) -> std::string_view {
         return c.Optional()->Image()->Required()->StoredURL();
       },
       "URL Required"},
      {[](TRSSChannel& c, const std::string& v) { c.Optional()->Image()->Required()->SetTitle(v); },
       [](const TRSSChannel& c) -> std::string_view {
         return c.Optional()->Image()->Required()->Title();
       },
       [](const TRSSChannel& c) -> std::string_view {
         return c.Optional()->Image()->Required()->StoredTitle();
       },
       "Title Required"},
      {[](TRSSChannel& c, const std::string& v) { c.Optional()->Image()->Required()->SetLink(v); },
       [](const TRSSChannel& c) -> std::string_view {
         return c.Optional()->Image()->Required()->Link();
       },
       [](const TRSSChannel& c) -> std::string_view {
         return c.Optional()->Image()->Required()->StoredLink();
       },
       "Link Required"},
  };
  for (const auto& property : properties) {
    for (const auto& c : cases) {
      // A new channel for each pair, so a placeholder can't be hidden by text left from an earlier
      // case.
      TRSSChannel channel;
      property.set(channel, c.stored);
      EXPECT_EQ(property.get(channel), c.blank ? property.placeholder : c.stored)
          << property.placeholder << " '" << c.stored << "'";
      // The placeholder exists only on reading: storing three spaces makes Title() give "Title
      // Required" while StoredTitle() still gives the three spaces.
      EXPECT_EQ(property.stored(channel), c.stored) << property.placeholder;
    }
  }
}

TEST(Channel, FlaggedTextsTellWhetherTheLastStoredTextIsNonEmpty) {
  using Setter = std::function<void(TRSSChannelOpt&, const std::string&)>;
  using Flag = std::function<bool(const TRSSChannelOpt&)>;
  // The lambdas take auto& so that one spelling serves both the mutable object of the setter and
  // the const object of the flag.
  const struct {
    const char* name;
    Setter set;
    Flag flag;
  } properties[] = {
      {"Copyright", [](auto& o, auto& v) { o.SetCopyright(v); },
       [](auto& o) { return o.IncludeCopyright(); }},
      {"ManagingEditor", [](auto& o, auto& v) { o.SetManagingEditor(v); },
       [](auto& o) { return o.IncludeManagingEditor(); }},
      {"WebMaster", [](auto& o, auto& v) { o.SetWebMaster(v); },
       [](auto& o) { return o.IncludeWebMaster(); }},
      {"Rating", [](auto& o, auto& v) { o.SetRating(v); },
       [](auto& o) { return o.IncludeRating(); }},
      {"Generator", [](auto& o, auto& v) { o.SetGenerator(v); },
       [](auto& o) { return o.IncludeGenerator(); }},
      {"Image.Description", [](auto& o, auto& v) { o.Image()->Optional()->SetDescription(v); },
       [](auto& o) { return o.Image()->Optional()->IncludeDescription(); }},
  };
  // Each step sets a text and expects the flag after it.
  const std::pair<const char*, bool> steps[] = {
      {"", false}, {"text", true}, {"text", true}, {"", false}, {"Text", true}};
  for (const auto& property : properties) {
    // One object goes through all the steps, because the flag has to fall again when an empty text
    // follows "text", and has to stay up when the same text is stored twice.
    TRSSChannelOpt opt;
    for (const auto& [text, flag] : steps) {
      property.set(opt, text);
      EXPECT_EQ(property.flag(opt), flag) << property.name << " '" << text << "'";
    }
  }
}

// The generator has one exception to the non-empty rule: storing exactly the default text does not
// count as giving a generator.
TEST(Channel, DefaultGeneratorTextLeavesIncludeGeneratorFalse) {
  TRSSChannelOpt opt;
  opt.SetGenerator("SimpleRSS ver 0.4 (ZovaVudav) Release 1");
  EXPECT_FALSE(opt.IncludeGenerator());
  opt.SetGenerator("Another generator");
  EXPECT_TRUE(opt.IncludeGenerator());
  EXPECT_EQ(opt.Generator(), "Another generator");
}

// The value handed to the setter, what the getter gives afterwards, and whether the Include flag
// is then set.
struct NumberCase {
  int value;
  int stored;
  bool flag;
};

TEST(Channel, TTLStoresZeroForValuesBelowOne) {
  // The flag follows the value as given, against the initial 60: -5 is stored as 0 and flagged,
  // whereas 60 changes nothing and stays unflagged. There is no upper limit up to the largest
  // 32-bit int.
  const NumberCase cases[] = {{60, 60, false},
                              {0, 0, true},
                              {-5, 0, true},
                              {120, 120, true},
                              {2147483647, 2147483647, true}};
  for (const auto& c : cases) {
    TRSSChannelOpt opt;
    opt.SetTTL(c.value);
    EXPECT_EQ(opt.TTL(), c.stored) << c.value;
    EXPECT_EQ(opt.IncludeTTL(), c.flag) << c.value;
  }
}

TEST(Channel, ImageSizeIsClampedAndFlaggedEvenWhenTheClampKeepsTheValue) {
  // The given value is compared before clamping: -1 ends as 0, which is already the stored width,
  // yet it sets the flag because -1 differs from 0. The upper limits are 144 for the width and 400
  // for the height, so 200 is stored as 144.
  const NumberCase width_cases[] = {
      {0, 0, false}, {-1, 0, true}, {100, 100, true}, {144, 144, true}, {200, 144, true}};
  const NumberCase height_cases[] = {
      {0, 0, false}, {-7, 0, true}, {400, 400, true}, {500, 400, true}};
  for (const auto& c : width_cases) {
    TRSSImageOpt image;
    image.SetWidth(c.value);
    EXPECT_EQ(image.Width(), c.stored) << c.value;
    EXPECT_EQ(image.IncludeWidth(), c.flag) << c.value;
    // Width and height have separate flags; setting one must not announce the other.
    EXPECT_FALSE(image.IncludeHeight());
  }
  for (const auto& c : height_cases) {
    TRSSImageOpt image;
    image.SetHeight(c.value);
    EXPECT_EQ(image.Height(), c.stored) << c.value;
    EXPECT_EQ(image.IncludeHeight(), c.flag) << c.value;
    EXPECT_FALSE(image.IncludeWidth());
  }
}

TEST(Channel, CloudPortIsAtLeastOneOnceAssigned) {
  // Only the lower end is clamped: 0 and -80 become 1, while 70000 is kept. The 0 of a fresh cloud
  // therefore means that no port was assigned.
  const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {-80, 1}, {2, 2}, {80, 80}, {70000, 70000}};
  for (const auto& [value, stored] : cases) {
    TRSSCloud cloud;
    cloud.SetPort(value);
    EXPECT_EQ(cloud.Port(), stored) << value;
  }
}

TEST(Channel, CategoriesAreAnOrderedOwnedCollection) {
  TRSSChannelOpt opt;
  TRSSChannelCategory* first = opt.Categories()->Add();
  // Assigning an empty domain does not count as giving one.
  first->SetDomain("");
  EXPECT_FALSE(first->IncludeDomain());
  TRSSChannelCategory* second = opt.Categories()->Add();
  second->SetCategory("Tech");
  second->SetDomain("http://example.com/cats");
  EXPECT_TRUE(second->IncludeDomain());
  EXPECT_EQ(opt.Categories()->Count(), 2);
  EXPECT_EQ(opt.Categories()->Items(1), second);
  EXPECT_EQ(second->Index(), 1);
  EXPECT_EQ(second->Collection(), opt.Categories());
  EXPECT_THROW_MSG(opt.Categories()->Items(2), ERangeError, "List index out of bounds (2)");
  // The largest size_t must be refused as well; treated as a signed -1 it could slip past a check
  // of the upper bound alone.
  EXPECT_THROW(opt.Categories()->Items(static_cast<std::size_t>(-1)), ERangeError);
}

TEST(Channel, SkipHoursAndDaysAreIndependentFlags) {
  TRSSChannelSkipHours hours;
  // Named and numbered accessors reach the same flags: Seth00 is read back through Hour(0), and
  // SetHour(23) through h23().
  hours.Seth00(true);
  hours.SetHour(23, true);
  EXPECT_TRUE(hours.Hour(0) && hours.h23() && hours.Any());
  EXPECT_FALSE(hours.h01() || hours.Hour(22));
  EXPECT_THROW_MSG(hours.SetHour(24, true), ERangeError, "Hour out of range (24)");
  EXPECT_THROW_MSG(hours.Hour(-1), ERangeError, "Hour out of range (-1)");

  TRSSChannelSkipDays days;
  days.SetSunday(true);
  // Sunday is day 6 here, the last valid index, whereas the DayOfWeek of a decoded date counts
  // Sunday as 0. The two numbers can't be exchanged without conversion.
  EXPECT_TRUE(days.Day(6) && days.Any());
  EXPECT_FALSE(days.Monday() || days.Saturday());
  EXPECT_THROW_MSG(days.Day(7), ERangeError, "Day out of range (7)");
  EXPECT_THROW_MSG(days.SetDay(-1, true), ERangeError, "Day out of range (-1)");
}

// A cloud that reports its own destruction.
class TTrackedCloud : public TRSSCloud {
 public:
  // Keeps a reference, so the bool must outlive the cloud.
  explicit TTrackedCloud(bool& destroyed) : FDestroyed(destroyed) {}
  // The model deletes the cloud through its base type, so this runs only as long as the destructor
  // of TRSSCloud is virtual.
  ~TTrackedCloud() override { FDestroyed = true; }

 private:
  bool& FDestroyed;
};

TEST(Channel, PartSettersTakeTheNewPartAndDestroyTheOldOne) {
  // Declared outside the block so that both still exist when the channel's destruction writes to
  // the second one.
  bool first_destroyed = false, second_destroyed = false;
  {
    TRSSChannel channel;
    channel.Optional()->SetCloud(std::make_unique<TTrackedCloud>(first_destroyed));
    TRSSCloud* first = channel.Optional()->Cloud();
    first->SetDomain("rpc.example.com");
    EXPECT_EQ(channel.Optional()->Cloud()->Domain(), "rpc.example.com");
    // Replacing the cloud destroys the first one at once, so the pointer "first" dangles from here
    // on and must not be used again.
    channel.Optional()->SetCloud(std::make_unique<TTrackedCloud>(second_destroyed));
    EXPECT_TRUE(first_destroyed);
    // The new cloud starts with its own empty domain; nothing is copied over from the old one.
    EXPECT_EQ(channel.Optional()->Cloud()->Domain(), "");
    EXPECT_FALSE(second_destroyed);
  }
  EXPECT_TRUE(second_destroyed);  // the channel destroyed the part it was handed
}

}  // namespace
}  // namespace simplerss
