// The feed library's symbol visibility. The library is compiled with -fvisibility=hidden and
// -fvisibility-inlines-hidden: only what a public header marks SIMPLERSS_API is exported.
#pragma once

// A public class (its members, vtable and type information, so exceptions and dynamic_cast
// work across the library boundary) or a public free function.
#define SIMPLERSS_API __attribute__((visibility("default")))

// An internal function that the library's own tests call directly. Exported only when the
// library is built together with its tests (SIMPLERSS_EXPORT_INTERNALS, set by the build when
// KESTREL_BUILD_TESTS is on), as Qt's Q_AUTOTEST_EXPORT does; its header ends in _p.h and is
// not installed, so it is never API.
#ifdef SIMPLERSS_EXPORT_INTERNALS
#define SIMPLERSS_TEST_API SIMPLERSS_API
#else
#define SIMPLERSS_TEST_API
#endif
