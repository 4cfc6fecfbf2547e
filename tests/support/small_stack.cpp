/*
 * Runs the action on a POSIX thread, because std::thread offers no way to set the stack size.
 */
#include "tests/support/small_stack.h"

#include <gtest/gtest.h>
#include <pthread.h>

namespace kestrel::testing {

void RunOnSmallStack(std::function<void()> action) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
  pthread_t thread;
  const auto run = [](void* argument) -> void* {
    (*static_cast<std::function<void()>*>(argument))();
    return nullptr;
  };
  // Passing the address of the parameter is fine because the join below keeps it alive until the
  // thread ends.
  ASSERT_EQ(pthread_create(&thread, &attributes, run, &action), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

}  // namespace kestrel::testing
