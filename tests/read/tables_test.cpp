// Splicing one reader's rows into another's table by anchor.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "feed/read/tables_p.h"
#include "tests/support/exception_message.h"

namespace simplerss {
namespace {

void Nothing(TElement, TReading&) {}

std::string Names(const std::vector<TElementRow>& rows) {
  std::string names;
  for (const TElementRow& row : rows) names += std::string(row.Name) + " ";
  return names;
}

TEST(InsertAfter, PutsTheRowsRightAfterTheAnchor) {
  std::vector<TElementRow> rows = {{"title", Nothing}, {"docs", Nothing}, {"ttl", Nothing}};
  const TElementRow extra[] = {{"itunes:author", Nothing}, {"itunes:block", Nothing}};
  InsertAfter<TElementRow>(rows, "docs", extra);
  EXPECT_EQ(Names(rows), "title docs itunes:author itunes:block ttl ");
  InsertAfter<TElementRow>(rows, "ttl", extra);
  EXPECT_EQ(Names(rows), "title docs itunes:author itunes:block ttl itunes:author itunes:block ");
}

TEST(InsertAfter, AMissingAnchorFailsAndLeavesTheRows) {
  std::vector<TElementRow> rows = {{"title", Nothing}, {"docs", Nothing}};
  const TElementRow extra[] = {{"itunes:author", Nothing}};
  EXPECT_THROW_MSG(InsertAfter<TElementRow>(rows, "documentation", extra), std::logic_error,
                   "No row named documentation to insert after");
  // Even with nothing to insert: the anchor is part of the table's design.
  EXPECT_THROW_MSG(InsertAfter<TElementRow>(rows, "", {}), std::logic_error,
                   "No row named  to insert after");
  EXPECT_EQ(Names(rows), "title docs ");
}

}  // namespace
}  // namespace simplerss
