// One assertion for "this throws that exception with that message", used by every test
// executable: the messages are part of the contract, so a test checks type and text together.
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace kestrel::testing {

// The message of the E that action throws; E is std::exception or a class derived from it.
// Another exception, or none, fails the calling test and gives a text that names what
// happened, so a comparison with it fails as well.
template <class E, class F>
std::string MessageOf(F&& action) {
  static_assert(std::is_base_of_v<std::exception, E>, "E must derive from std::exception");
  try {
    action();
  } catch (const std::exception& error) {
    // One handler, so that E may be std::exception itself (which every error is: no check,
    // so the compiler sees no path where the cast fails).
    if constexpr (std::is_same_v<E, std::exception>) {
      return error.what();
    } else {
      if (dynamic_cast<const E*>(&error) != nullptr) return error.what();
      ADD_FAILURE() << "expected " << typeid(E).name() << ", got " << typeid(error).name() << ": "
                    << error.what();
      return std::string("other exception: ") + error.what();
    }
  }
  ADD_FAILURE() << "expected " << typeid(E).name() << ", nothing thrown";
  return "no exception";
}

}  // namespace kestrel::testing

// EXPECT_THROW_MSG(statement, Type, message): statement throws Type (or a subclass) whose
// what() equals message exactly.
#define EXPECT_THROW_MSG(statement, Type, message) \
  EXPECT_EQ(::kestrel::testing::MessageOf<Type>([&] { statement; }), std::string(message))
