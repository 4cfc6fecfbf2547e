// The menus' automatic accelerator letters: a caption without one gets "&" in front of its
// first letter or digit that no other item of its menu level uses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

// The accelerator of a UTF-8 caption, upper-cased: the character after the first "&" that is
// not part of a "&&" pair (which stands for a plain "&"). 0 when there is none, also for a
// caption ending in a lone "&".
char32_t AcceleratorOf(std::string_view caption);

// Gives accelerators to one menu level. Every caption without one gets "&" in front of its
// first letter or digit (any script; compared without case) that no other caption of the list
// uses, counting the accelerators the captions already have and those given before it in the
// list. A caption with no free letter or digit, and an empty caption (a separator), stays as
// it is. Returns the captions, changed in place.
std::vector<std::string>& AssignAccelerators(std::vector<std::string>& captions);

}  // namespace kestrel
