// A thread with a small stack, for tests that a deeply nested document is handled without
// deep recursion: on the usual 8 MiB stack a recursive walk might survive and hide the fault.
#pragma once

#include <functional>

namespace kestrel::testing {

// Runs action on a new thread with a 256 KiB stack, where a recursion over 100,000 levels
// cannot survive, and waits for it. A thread that cannot be set up fails the running test.
void RunOnSmallStack(std::function<void()> action);

}  // namespace kestrel::testing
