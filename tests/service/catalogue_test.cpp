// The service catalogue: the shipped data file, the line parser's errors, keyword matching.
#include "service/catalogue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "feed/model/text.h"
#include "service/deal_feed.h"
#include "tests/support/exception_message.h"
#include "tests/support/temp_dir.h"

namespace {

using kestrel::service::ECatalogueError;
using kestrel::service::TCatalogue;

// The second argument of Parse is the name put before the line number in an error, which is why
// the messages expected below start with "test.tsv:".
TCatalogue FromText(const std::string& text) {
  std::istringstream in(text);
  return TCatalogue::Parse(in, "test.tsv");
}

TEST(Catalogue, ShippedFileHasOver100ProductsInSeveralCategoriesWithReadablePrices) {
  const TCatalogue catalogue = TCatalogue::Load(KESTREL_SERVICE_CATALOGUE);
  // A set counts distinct names, so many products of one category add 1 to its size.
  std::set<std::string> categories;
  for (const auto& product : catalogue.Products()) {
    categories.insert(product.Category);
    // The tray program shows characters 14 to 43: the whole price text must fit there.
    const std::string description = kestrel::service::OfferDescription(product);
    // "Prices from: " takes 13 characters, which leaves 43 - 13 = 30 for the price text.
    // "$1,199.00 at 12 stores" has 22 and fits. The length is counted in characters and not in
    // bytes.
    EXPECT_LE(simplerss::Utf8Length(description), 43u) << product.Name;
  }
  EXPECT_GE(catalogue.Products().size(), 100u);
  EXPECT_GE(categories.size(), 8u);
  for (const char* category :
       {"Cameras", "Laptops", "Phones", "TVs", "Headphones", "Kitchen", "Tools"})
    EXPECT_TRUE(categories.count(category)) << category;
}

TEST(Catalogue, ReadsFieldsSkipsNotesAndBlankLinesAndDropsCarriageReturns) {
  // The first product line ends in a carriage return, which would otherwise stay on the last field
  // and turn the store count into "12\r". The line of blanks holds a tab but must count as blank,
  // not as a line with two fields.
  const TCatalogue catalogue = FromText(
      "# note\n\n7\tCameras\tNikara Z50 Camera\t1199\t12\r\n"
      "  \t \n8\tKitchen\tCrème Brûlée Torch\t24.99\t1\n");
  ASSERT_EQ(catalogue.Products().size(), 2u);
  const auto& first = catalogue.Products()[0];
  EXPECT_EQ(first.Id, 7);
  EXPECT_EQ(first.Category, "Cameras");
  EXPECT_EQ(first.Name, "Nikara Z50 Camera");
  // Prices are held as whole cents. Cents may be left out in the file: "1199" gives 119900, and
  // "24.99" gives 2499.
  EXPECT_EQ(first.PriceCents, 119900);
  EXPECT_EQ(first.Stores, 12);
  EXPECT_EQ(catalogue.Products()[1].PriceCents, 2499);
  // Find returns a pointer to the catalogue's own element, not to a copy, so it must not be used
  // after the catalogue is gone. An unknown id gives nullptr.
  EXPECT_EQ(catalogue.Find(8), &catalogue.Products()[1]);
  EXPECT_EQ(catalogue.Find(9), nullptr);
  // A file without products is an empty catalogue and not an error.
  EXPECT_TRUE(FromText("# only a note\n").Products().empty());
}

struct TBadLine {
  const char* Text;
  // The complete message is compared, source name and line number included, so a change of wording
  // in the parser has to be made here as well.
  const char* Expected;
};

class CatalogueBadLine : public ::testing::TestWithParam<TBadLine> {};

TEST_P(CatalogueBadLine, FailsNamingSourceLineAndProblem) {
  EXPECT_THROW_MSG(FromText(GetParam().Text), ECatalogueError, GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CatalogueBadLine,
    ::testing::Values(
        TBadLine{"1\tCameras\tCamera\t10.00\n",
                 "test.tsv:1: expected 5 tab-separated fields (id, category, name, price, "
                 "stores), found 4"},
        TBadLine{"# note\n\n1 Cameras Camera 10.00 3\n",
                 "test.tsv:3: expected 5 tab-separated fields (id, category, name, price, "
                 "stores), found 1"},
        TBadLine{"1\tA\tB\t1.00\t1\textra\n",
                 "test.tsv:1: expected 5 tab-separated fields (id, category, name, price, "
                 "stores), found 6"},
        TBadLine{"x1\tA\tB\t1.00\t1\n", "test.tsv:1: id 'x1' is not a positive whole number"},
        TBadLine{"0\tA\tB\t1.00\t1\n", "test.tsv:1: id '0' is not a positive whole number"},
        TBadLine{"-4\tA\tB\t1.00\t1\n", "test.tsv:1: id '-4' is not a positive whole number"},
        TBadLine{"99999999999\tA\tB\t1.00\t1\n",
                 "test.tsv:1: id '99999999999' is not a positive whole number"},
        TBadLine{"1\t \tB\t1.00\t1\n", "test.tsv:1: the category is empty"},
        TBadLine{"1\tA\t\t1.00\t1\n", "test.tsv:1: the name is empty"},
        TBadLine{"1\tA\tB\xff\t1.00\t1\n", "test.tsv:1: the name is not valid UTF-8"},
        TBadLine{"1\tA\tB\t12.5\t1\n",
                 "test.tsv:1: price '12.5' is not an amount in dollars such as 1199.00"},
        TBadLine{"1\tA\tB\t$12.00\t1\n",
                 "test.tsv:1: price '$12.00' is not an amount in dollars such as 1199.00"},
        TBadLine{"1\tA\tB\t1,199.00\t1\n",
                 "test.tsv:1: price '1,199.00' is not an amount in dollars such as 1199.00"},
        TBadLine{"1\tA\tB\t\t1\n",
                 "test.tsv:1: price '' is not an amount in dollars such as 1199.00"},
        TBadLine{"1\tA\tB\t1.00\t0\n",
                 "test.tsv:1: store count '0' is not a positive whole number"},
        TBadLine{"1\tA\tB\t1.00\tmany\n",
                 "test.tsv:1: store count 'many' is not a positive whole number"},
        TBadLine{"1\tA\tB\t1.00\t1\n7\tA\tC\t1.00\t1\n7\tA\tD\t1.00\t1\n",
                 "test.tsv:3: id 7 is already used on line 2"}));

TEST(Catalogue, LoadNamesTheFileItCannotReadAndTheFileOfABadLine) {
  kestrel::testing::TTempDir dir;
  const auto missing = dir.File("missing.tsv");
  EXPECT_THROW_MSG(TCatalogue::Load(missing), ECatalogueError, "Cannot read " + missing.string());
  // The first line is good and the second is short, so the expected ":2:" shows that the number is
  // that of the failing line.
  const auto bad = dir.Write("bad.tsv", "1\tA\tB\t1.00\t1\n2\tA\tB\n");
  EXPECT_THROW_MSG(
      TCatalogue::Load(bad), ECatalogueError,
      bad.string() +
          ":2: expected 5 tab-separated fields (id, category, name, price, stores), found 3");
}

// --- matching

struct TMatchCase {
  const char* Keywords;
  // The most products Match may return; a case with limit 1 shows the list being cut after the
  // first match.
  std::size_t Limit;
  // The expected ids in the order of the result, which is compared as a sequence and not as a set.
  std::vector<int> Ids;
};

class CatalogueMatch : public ::testing::TestWithParam<TMatchCase> {};

TEST_P(CatalogueMatch, EveryWordMustOccurInNameOrCategory) {
  // "cameras" occurs in no product name here, and "phones" does not either, since product 3 is a
  // "Smartphone". Cases with these words can pass only through the category, so keep that in mind
  // when renaming products.
  const TCatalogue catalogue = FromText(
      "1\tCameras\tNikara Z50 Mirrorless Camera\t859.00\t14\n"
      "2\tCameras\tCanova PowerShot Compact Camera\t379.99\t22\n"
      "3\tPhones\tGalaxa S25 Smartphone\t859.99\t34\n"
      "4\tKitchen\tCrème Brûlée Torch\t24.99\t6\n"
      "5\tLaptops\tAspira Swift 14 Laptop\t1049.99\t12\n");
  std::vector<int> ids;
  // Match gives pointers to products of the catalogue, which has to stay alive while they are
  // used.
  for (const auto* product : catalogue.Match(GetParam().Keywords, GetParam().Limit))
    ids.push_back(product->Id);
  EXPECT_EQ(ids, GetParam().Ids) << "keywords: " << GetParam().Keywords;
}

INSTANTIATE_TEST_SUITE_P(
    Keywords, CatalogueMatch,
    ::testing::Values(TMatchCase{"camera", 10, {1, 2}},         // file order
                      TMatchCase{"CAMERA nikara", 10, {1}},     // case and every word
                      TMatchCase{"digital camera", 10, {}},     // one word missing
                      TMatchCase{"cameras", 10, {1, 2}},        // the category matches
                      TMatchCase{"phones galaxa", 10, {3}},     // one word each side
                      TMatchCase{"cam", 10, {1, 2}},            // words occur inside words
                      TMatchCase{"camera", 1, {1}},             // limit
                      TMatchCase{"\t camera  \n", 10, {1, 2}},  // blanks around words
                      TMatchCase{"CRÈME BRÛLÉE", 10, {4}},      // Latin-1 capitals fold
                      TMatchCase{"swift 14 laptop", 10, {5}},   // digits are words too
                      TMatchCase{"", 10, {}},                   // no words, no matches
                      TMatchCase{"laptop camera", 10, {}}));    // both must occur

}  // namespace
