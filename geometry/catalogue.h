// What the lists, the command line and the parameter files need of the three
// catalogues: their size, the label of an index and the index of a label.
#pragma once

#include <optional>
#include <string_view>

namespace cupolith {

enum class Catalogue { Base, Slope, Window };

// "base", "slope", "window": for messages and listings.
std::string_view CatalogueName(Catalogue catalogue);

int CatalogueSize(Catalogue catalogue);

// The UTF-8 label of an index, or nothing when the index is outside.
std::optional<std::string_view> CatalogueLabel(Catalogue catalogue, int index);

// The index of an exact label, or nothing.
std::optional<int> CatalogueIndex(Catalogue catalogue, std::string_view label);

}  // namespace cupolith
