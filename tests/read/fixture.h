// Loading the fixtures of tests/data into a feed component, and what the reader tests share:
// the table row of a fixture a reader must refuse, and dates to compare with.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "feed/simple_rss.h"
#include "tests/support/exception_message.h"

namespace simplerss::testing {

inline std::string DataPath(const std::string& name) {
  return std::string(KESTREL_TEST_DATA) + "/" + name;
}

// Loads tests/data/<name> with LoadFromStream; the component's failures pass through.
inline void LoadFixture(TSimpleRSS& rss, const std::string& name) {
  std::ifstream file(DataPath(name), std::ios::binary);
  if (!file) throw std::runtime_error("cannot open fixture " + name);
  rss.LoadFromStream(file);
}

// The message of a null value read as a text or a number.
constexpr const char* kNullString = "Could not convert variant of type (Null) into type (String)";
constexpr const char* kNullInteger = "Could not convert variant of type (Null) into type (Integer)";

// A fixture a reader must refuse, and the exact message it refuses it with.
struct TFailureCase {
  const char* Fixture;
  const char* Message;
};

// Each reader's failure suite derives from this and instantiates it with its own table.
class TReaderFailureTest : public ::testing::TestWithParam<TFailureCase> {
 protected:
  // Loading folder/<case's fixture> fails with the case's message, after the document was
  // recognised as type.
  static void ExpectFailure(const std::string& folder, TXMLType type) {
    TSimpleRSS rss;
    EXPECT_THROW_MSG(LoadFixture(rss, folder + "/" + GetParam().Fixture), std::exception,
                     GetParam().Message);
    EXPECT_EQ(rss.XMLType(), type);
  }
};

// A fixture whose fault is confined to an optional field or part: a lenient read passes over
// it with one warning, a strict read fails on it.
struct TWarningCase {
  const char* Fixture;
  const char* Warning;        // as Warnings() lists it: "<where>: <message>"
  const char* StrictFailure;  // the message a strict read fails with
};

// Each reader's warning suite derives from this and instantiates it with its own table.
class TReaderWarningTest : public ::testing::TestWithParam<TWarningCase> {
 protected:
  // Loading folder/<case's fixture> succeeds with exactly the case's warning, and a strict
  // load fails with the case's message, after the document was recognised as type.
  static void ExpectWarning(const std::string& folder, TXMLType type) {
    const std::string fixture = folder + "/" + GetParam().Fixture;
    TSimpleRSS lenient;
    ASSERT_NO_THROW(LoadFixture(lenient, fixture));
    EXPECT_THAT(lenient.Warnings(), ::testing::ElementsAre(GetParam().Warning));
    TSimpleRSS strict;
    strict.SetStrict(true);
    EXPECT_THROW_MSG(LoadFixture(strict, fixture), std::exception, GetParam().StrictFailure);
    EXPECT_EQ(strict.XMLType(), type);
  }
};

// Names a case after its fixture, without the ".xml".
template <class TCase>
std::string FixtureName(const ::testing::TestParamInfo<TCase>& info) {
  const std::string name = info.param.Fixture;
  return name.substr(0, name.find('.'));
}

// The date-time of a calendar date and clock time the test knows to be valid.
inline TDateTime Date(int year, int month, int day, int hour, int minute, int second) {
  TDateTime result = 0;
  if (!TryEncodeDateTime(year, month, day, hour, minute, second, result)) {
    throw std::invalid_argument("bad test date");
  }
  return result;
}

}  // namespace simplerss::testing
