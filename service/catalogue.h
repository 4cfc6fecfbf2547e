// The stand-in service's product catalogue: reading its tab-separated data file and matching
// search keywords against product names and categories.
#pragma once

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::service {

struct TProduct {
  int Id = 0;
  std::string Category;
  std::string Name;
  long long PriceCents = 0;  // the lowest price over all stores
  int Stores = 0;            // how many stores offer it; at least 1
};

// A catalogue that cannot be read: "<source>:<line>: <problem>", or "Cannot read <path>".
class ECatalogueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TCatalogue {
 public:
  // One product per line, five fields separated by tabs: id (a positive whole number, unique),
  // category, name (both non-empty UTF-8), lowest price in dollars ("1199.00" or "1199"),
  // store count (a positive whole number). Blank lines and lines starting with "#" are
  // skipped; a "\r" before the line end is dropped. Throws ECatalogueError at the first bad
  // line, naming source and line number. Text without products gives an empty catalogue.
  static TCatalogue Parse(std::istream& in, const std::string& source);
  // Parse on the file's contents with the path as source; ECatalogueError
  // "Cannot read <path>" when it cannot be opened.
  static TCatalogue Load(const std::filesystem::path& path);

  // In file order.
  const std::vector<TProduct>& Products() const { return FProducts; }
  // The product with that id; nullptr when there is none.
  const TProduct* Find(int id) const;
  // Products, in file order, whose name or category contains every word of keywords, as
  // FoldCase folds them; at most limit of them. Keywords without words match nothing.
  std::vector<const TProduct*> Match(std::string_view keywords, std::size_t limit) const;

 private:
  std::vector<TProduct> FProducts;
};

// The words of a search text: the runs between ASCII blanks (space, tab, line ends).
std::vector<std::string_view> SplitWords(std::string_view text);
// Lower-cases the letters A-Z and the Latin-1 capitals U+00C0-U+00DE (but U+00D7) of UTF-8
// text, so that "CAFÉ" finds "café"; every other byte is kept.
std::string FoldCase(std::string_view text);

}  // namespace kestrel::service
