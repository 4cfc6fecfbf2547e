// TScopedEnv: sets or removes one environment variable for a scope, then puts back what was
// there. Not thread-safe (neither is the environment): use before threads read it.
#pragma once

#include <optional>
#include <string>

namespace kestrel::testing {

class TScopedEnv {
 public:
  // value std::nullopt removes the variable for the scope.
  TScopedEnv(std::string name, const std::optional<std::string>& value);
  ~TScopedEnv();
  TScopedEnv(const TScopedEnv&) = delete;
  TScopedEnv& operator=(const TScopedEnv&) = delete;

 private:
  std::string FName;
  std::optional<std::string> FPrevious;
};

}  // namespace kestrel::testing
