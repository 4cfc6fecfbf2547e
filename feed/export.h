/// @file
/// The feed library's symbol visibility. The library is compiled with -fvisibility=hidden and
/// -fvisibility-inlines-hidden: only what a public header marks SIMPLERSS_API is exported.
/// Tests that call internals link the static kestrel_feed_testing, built from the same objects.
#pragma once

/// A public class (its members, vtable and type information, so exceptions and dynamic_cast
/// work across the library boundary) or a public free function.
#define SIMPLERSS_API __attribute__((visibility("default")))

/// A part of a public class that is not API (a private implementation class nested in it),
/// which would otherwise take the class's visibility.
#define SIMPLERSS_LOCAL __attribute__((visibility("hidden")))
