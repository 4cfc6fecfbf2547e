// One assertion for "this throws that exception with that message", used by every test
// executable: the messages are part of the contract, so a test checks type and text together.
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <typeinfo>

namespace kestrel::testing {

// The message of the E that action throws. Another exception, or none, fails the calling
// test and gives a text that names what happened, so a comparison with it fails as well.
template <class E, class F>
std::string MessageOf(F&& action) {
  try {
    action();
  } catch (const E& error) {
    return error.what();
  } catch (const std::exception& other) {
    ADD_FAILURE() << "expected " << typeid(E).name() << ", got " << typeid(other).name() << ": "
                  << other.what();
    return std::string("other exception: ") + other.what();
  }
  ADD_FAILURE() << "expected " << typeid(E).name() << ", nothing thrown";
  return "no exception";
}

}  // namespace kestrel::testing

// EXPECT_THROW_MSG(statement, Type, message): statement throws Type (or a subclass) whose
// what() equals message exactly.
#define EXPECT_THROW_MSG(statement, Type, message) \
  EXPECT_EQ(::kestrel::testing::MessageOf<Type>([&] { statement; }), std::string(message))
