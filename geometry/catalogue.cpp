/*
 * Answers size, label and index queries for the three shape tables in one way. The lookups switch
 * on the catalogue and hand its table to LabelIn or IndexIn; an index is simply the entry's place
 * in that table, so reordering a table changes the answers.
 */
#include "geometry/catalogue.h"

#include <span>

#include "geometry/base_outlines.h"
#include "geometry/slope_profiles.h"
#include "geometry/window_profiles.h"

namespace cupolith {

namespace {

template <typename Entry>
std::optional<std::string_view> LabelIn(std::span<const Entry> table, int index) {
    // The sign is tested before the cast, which would turn -1 into a huge index; with the 14 base
    // outlines, 13 is the last index accepted.
    if (index < 0 || static_cast<std::size_t>(index) >= table.size()) return std::nullopt;
    return std::string_view(table[static_cast<std::size_t>(index)].label);
}

// Compares the text byte for byte, case and spaces included, and the first match wins if a label
// occurs twice.
template <typename Entry>
std::optional<int> IndexIn(std::span<const Entry> table, std::string_view label) {
    for (std::size_t i = 0; i < table.size(); ++i)
        if (label == table[i].label) return static_cast<int>(i);
    return std::nullopt;
}

}  // namespace

std::string_view CatalogueName(Catalogue catalogue) {
    switch (catalogue) {
        case Catalogue::Base: return "base";
        case Catalogue::Slope: return "slope";
        case Catalogue::Window: return "window";
    }
    return "";
}

int CatalogueSize(Catalogue catalogue) {
    switch (catalogue) {
        case Catalogue::Base: return static_cast<int>(kBaseOutlines.size());
        case Catalogue::Slope: return static_cast<int>(kSlopeProfiles.size());
        case Catalogue::Window: return static_cast<int>(kWindowProfiles.size());
    }
    return 0;
}

std::optional<std::string_view> CatalogueLabel(Catalogue catalogue, int index) {
    switch (catalogue) {
        // The span is spelled out because template deduction does not convert a std::array to one.
        case Catalogue::Base: return LabelIn(std::span<const BaseOutline>(kBaseOutlines), index);
        case Catalogue::Slope: return LabelIn(std::span<const SlopeProfile>(kSlopeProfiles), index);
        case Catalogue::Window: return LabelIn(std::span<const WindowProfile>(kWindowProfiles), index);
    }
    return std::nullopt;
}

std::optional<int> CatalogueIndex(Catalogue catalogue, std::string_view label) {
    switch (catalogue) {
        case Catalogue::Base: return IndexIn(std::span<const BaseOutline>(kBaseOutlines), label);
        case Catalogue::Slope: return IndexIn(std::span<const SlopeProfile>(kSlopeProfiles), label);
        case Catalogue::Window: return IndexIn(std::span<const WindowProfile>(kWindowProfiles), label);
    }
    return std::nullopt;
}

}  // namespace cupolith
