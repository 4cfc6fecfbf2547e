// TScopedEnv: setenv/unsetenv with the previous value restored.
#include "tests/support/scoped_env.h"

#include <cstdlib>

namespace kestrel::testing {

namespace {

void Apply(const std::string& name, const std::optional<std::string>& value) {
  if (value)
    ::setenv(name.c_str(), value->c_str(), 1);
  else
    ::unsetenv(name.c_str());
}

}  // namespace

TScopedEnv::TScopedEnv(std::string name, const std::optional<std::string>& value)
    : FName(std::move(name)) {
  // Copied before Apply() changes the variable, since getenv's pointer may not outlive that. An
  // unset variable leaves FPrevious empty and is removed again, while one set to "" is restored as
  // "".
  if (const char* previous = std::getenv(FName.c_str())) FPrevious = previous;
  Apply(FName, value);
}

TScopedEnv::~TScopedEnv() { Apply(FName, FPrevious); }

}  // namespace kestrel::testing
