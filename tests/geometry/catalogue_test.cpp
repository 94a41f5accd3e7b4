// The three catalogues as the lists, the command line and the parameter
// files see them: labels tied to indices, and the selection of the slots.
#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <string>
#include <string_view>

#include "geometry/base_outlines.h"
#include "geometry/catalogue.h"
#include "geometry/dome_shape.h"
#include "geometry/slope_profiles.h"
#include "geometry/window_profiles.h"

using namespace cupolith;

namespace {

// Checks that labels, indices and function tables of the three catalogues agree, and that
// SelectFunctions turns the three indices of a dome record into function slots. One handwritten
// table of catalogue, index and label drives the first tests, which look it up in both directions
// and compare it with the tables themselves. The later tests share a fixture that first installs a
// known selection, then they change indices, call SelectFunctions and compare the slots with table
// entries. That first selection matters because a refused index is recognised by its slots still
// holding the earlier functions.
struct LabelRow {
    Catalogue catalogue;
    int index;
    const char* label;
};

// Every label, byte for byte in UTF-8: a parameter file stores the index,
// the lists show the label, so the pairing must never drift.
const LabelRow kLabels[] = {
    {Catalogue::Base, 0, "EpiCycloide"},
    {Catalogue::Base, 1, "HypoCycloide"},
    {Catalogue::Base, 2, "Malte"},
    {Catalogue::Base, 3, "Napperon"},
    {Catalogue::Base, 4, "Cercle"},
    {Catalogue::Base, 5, "Pan Coupe"},
    {Catalogue::Base, 6, "Crochet"},
    {Catalogue::Base, 7, "Etoile"},
    {Catalogue::Base, 8, "Fleche"},
    {Catalogue::Base, 9, "Saint Andre"},
    {Catalogue::Base, 10, "Lotus"},
    {Catalogue::Base, 11, "Templier"},
    {Catalogue::Base, 12, "Croix de Malte"},
    {Catalogue::Base, 13, "Basile"},
    {Catalogue::Slope, 0, "Sinus-Cosinus"},
    {Catalogue::Slope, 1, "Droite-Parabole"},
    {Catalogue::Slope, 2, "Droite-Mongole"},
    {Catalogue::Slope, 3, "Droite-Puissance9"},
    {Catalogue::Slope, 4, "Droite-Chinoise"},
    {Catalogue::Slope, 5, "Droite-Droite"},
    {Catalogue::Slope, 6, "Iranienne-Droite"},
    {Catalogue::Slope, 7, "Sinus-Mongole"},
    {Catalogue::Slope, 8, "Sinus-Droite"},
    {Catalogue::Slope, 9, "Cosinus-Thai"},
    {Catalogue::Slope, 10, "Parabole-Sinus carr\xC3\xA9"},
    {Catalogue::Slope, 11, "Chinoise-Droite"},
    {Catalogue::Slope, 12, "Mongole-Droite"},
    {Catalogue::Slope, 13, "Chinoise-Parabole"},
    {Catalogue::Slope, 14,
     "Chinoise-Racine carr\xC3\xA9"
     "e"},
    {Catalogue::Slope, 15, "Chinoise-Sinus"},
    {Catalogue::Slope, 16, "Chinoise-Racine Sinus"},
    {Catalogue::Slope, 17, "Iranienne-Chinoise"},
    {Catalogue::Slope, 18, "Mongole-Sinus"},
    {Catalogue::Slope, 19, "Sinus-Carree"},
    {Catalogue::Window, 0, "Cycloide"},
    {Catalogue::Window, 1, "Scie"},
    {Catalogue::Window, 2, "Sinus"},
    {Catalogue::Window, 3, "Droite"},
    {Catalogue::Window, 4, "Chapeau"},
    {Catalogue::Window, 5, "Carree"},
    {Catalogue::Window, 6, "Sans"},
    {Catalogue::Window, 7, "ChapeauInverse"},
    {Catalogue::Window, 8, "CycloideInverse"},
    {Catalogue::Window, 9, "Etage"},
    {Catalogue::Window, 10, "AutreEtage"},
    {Catalogue::Window, 11, "Moscou"},
    {Catalogue::Window, 12, "MoscouInverse"},
    {Catalogue::Window, 13, "Carree decalee"},
};

// Builds the trace text for a failing row, for example base 4 "Cercle". The name is turned into a
// std::string first so that the whole chain of + works on strings.
std::string Describe(const LabelRow& row) {
    return std::string(CatalogueName(row.catalogue)) + " " + std::to_string(row.index) + " \"" + row.label + "\"";
}

// The totals are tied together as 14 + 20 + 14 = 48. A label added to a table but not to kLabels
// fails here, where the row-driven tests below would pass over it.
TEST(Catalogues, HoldFortyEightLabels) {
    EXPECT_EQ(std::size(kLabels), 48u);
    EXPECT_EQ(CatalogueSize(Catalogue::Base), 14);
    EXPECT_EQ(CatalogueSize(Catalogue::Slope), 20);
    EXPECT_EQ(CatalogueSize(Catalogue::Window), 14);
    EXPECT_EQ(kBaseOutlines.size(), 14u);
    EXPECT_EQ(kSlopeProfiles.size(), 20u);
    EXPECT_EQ(kWindowProfiles.size(), 14u);
}

TEST(Catalogues, LabelOfEachIndex) {
    for (const LabelRow& row : kLabels) {
        SCOPED_TRACE(Describe(row));
        // ASSERT rather than EXPECT guards the dereference two lines down: it leaves the test at
        // the first missing label, so later rows are then not checked.
        const auto label = CatalogueLabel(row.catalogue, row.index);
        ASSERT_TRUE(label.has_value());
        EXPECT_EQ(*label, std::string_view(row.label));
    }
}

// The reverse of the previous test. It also rules out duplicates inside one catalogue, since a
// label held at two indices could not come back as both.
TEST(Catalogues, IndexOfEachLabel) {
    for (const LabelRow& row : kLabels) {
        SCOPED_TRACE(Describe(row));
        // The result is an optional compared with a plain int. An empty optional equals no int, so
        // a label that is not found fails here without a separate has_value check.
        EXPECT_EQ(CatalogueIndex(row.catalogue, row.label), row.index);
    }
}

// Reads the tables directly instead of going through the lookup functions, so the order of the
// entries that SelectFunctions' results are compared with is tied to the same labels.
TEST(Catalogues, TablesCarryTheSameLabels) {
    for (const LabelRow& row : kLabels) {
        SCOPED_TRACE(Describe(row));
        const auto i = static_cast<std::size_t>(row.index);
        switch (row.catalogue) {
            // EXPECT_STREQ compares characters. EXPECT_EQ on two const char pointers would compare
            // addresses, and the table and kLabels hold separate literals.
            case Catalogue::Base: EXPECT_STREQ(kBaseOutlines[i].label, row.label); break;
            case Catalogue::Slope: EXPECT_STREQ(kSlopeProfiles[i].label, row.label); break;
            case Catalogue::Window: EXPECT_STREQ(kWindowProfiles[i].label, row.label); break;
        }
    }
}

// Only two labels leave ASCII, each with one e acute as the two bytes C3 A9.
TEST(Catalogues, OnlyTwoSlopeLabelsCarryAnAccent) {
    int accented = 0;
    for (const LabelRow& row : kLabels) {
        const std::string_view label = *CatalogueLabel(row.catalogue, row.index);
        bool ascii = true;
        // The bytes must be read as unsigned: C3 is then 195 and fails the test against 128, while
        // a signed char would hold -61 and pass as ASCII.
        for (unsigned char c : label) ascii = ascii && c < 0x80;
        if (ascii) continue;
        ++accented;
        SCOPED_TRACE(Describe(row));
        EXPECT_EQ(row.catalogue, Catalogue::Slope);
        EXPECT_TRUE(row.index == 10 || row.index == 14);
        // Index 10 ends at the accent, index 14 has one more e after it. That is why its literal
        // in kLabels is split in two: a hex escape takes in all hex digits that follow, and e is
        // one.
        EXPECT_NE(label.find("carr\xC3\xA9"), std::string_view::npos);
    }
    EXPECT_EQ(accented, 2);
    // Sizes count bytes, not characters. The unaccented spelling has 20 bytes; with the accent as
    // two bytes the label has 21.
    EXPECT_EQ(CatalogueLabel(Catalogue::Slope, 10)->size(), std::string_view("Parabole-Sinus carre").size() + 1);
}

TEST(Catalogues, IndicesOutsideHaveNoLabel) {
    for (Catalogue catalogue : {Catalogue::Base, Catalogue::Slope, Catalogue::Window}) {
        SCOPED_TRACE(std::string(CatalogueName(catalogue)));
        const int size = CatalogueSize(catalogue);
        // The two sides of the range are tried both next to the edge and at the limits of int. For
        // the base catalogue that means -1 and 14, then INT_MIN and INT_MAX, so a check of the
        // upper end alone would not be enough.
        EXPECT_FALSE(CatalogueLabel(catalogue, -1).has_value());
        EXPECT_FALSE(CatalogueLabel(catalogue, size).has_value());
        EXPECT_FALSE(CatalogueLabel(catalogue, INT_MIN).has_value());
        EXPECT_FALSE(CatalogueLabel(catalogue, INT_MAX).has_value());
        // Shows that the size is the exact edge: for the slopes 19 still has a label while 20 has
        // none.
        EXPECT_TRUE(CatalogueLabel(catalogue, size - 1).has_value());
    }
}

TEST(Catalogues, OnlyExactLabelsAreFound) {
    // No index is stored, because the expected result is the same for all entries: nothing found.
    struct Miss {
        Catalogue catalogue;
        const char* label;
    };
    // Each entry would slip through a looser comparison: one that ignores case, trims blanks or
    // newlines, accepts a prefix, searches the other catalogues too or folds accents.
    const Miss misses[] = {
        {Catalogue::Base, ""},
        {Catalogue::Base, "cercle"},
        {Catalogue::Base, "CERCLE"},
        {Catalogue::Base, "Cercle "},
        {Catalogue::Base, " Cercle"},
        {Catalogue::Base, "Sans"},      // a window label
        {Catalogue::Base, "Croix de"},  // a prefix
        {Catalogue::Slope, "Droite"},   // a primitive, not a pair
        {Catalogue::Slope, "Parabole-Sinus carre"},
        {Catalogue::Slope, "Parabole-Sinus carr\xE9"},  // Latin-1, not UTF-8
        {Catalogue::Slope, "Sinus-Cosinus\n"},
        {Catalogue::Window, "Carree Decalee"},
        {Catalogue::Window, "Cercle"},
    };
    for (const Miss& miss : misses) {
        SCOPED_TRACE(std::string(CatalogueName(miss.catalogue)) + " \"" + miss.label + "\"");
        EXPECT_FALSE(CatalogueIndex(miss.catalogue, miss.label).has_value());
    }
    // A label containing a NUL is not cut short at it.
    EXPECT_FALSE(CatalogueIndex(Catalogue::Base, std::string_view("Cercle\0x", 8)).has_value());
}

// Droite, Sinus and Carree are complete window labels and also parts of slope labels, so a lookup
// has to stay in its catalogue and match the whole text.
TEST(Catalogues, ShareWordsAcrossTablesWithoutConfusion) {
    EXPECT_EQ(CatalogueIndex(Catalogue::Window, "Droite"), 3);
    EXPECT_EQ(CatalogueIndex(Catalogue::Window, "Sinus"), 2);
    EXPECT_EQ(CatalogueIndex(Catalogue::Window, "Carree"), 5);
    EXPECT_EQ(CatalogueIndex(Catalogue::Slope, "Sinus-Carree"), 19);
    EXPECT_EQ(CatalogueIndex(Catalogue::Base, "Malte"), 2);
    // A search asking whether a table label occurs inside the key would stop at index 2, Malte,
    // before it reached 12.
    EXPECT_EQ(CatalogueIndex(Catalogue::Base, "Croix de Malte"), 12);
}

// These are the words that Describe and the other traces print in front of an index or label.
TEST(Catalogues, HaveNames) {
    EXPECT_EQ(CatalogueName(Catalogue::Base), "base");
    EXPECT_EQ(CatalogueName(Catalogue::Slope), "slope");
    EXPECT_EQ(CatalogueName(Catalogue::Window), "window");
}

// SelectFunctions: each catalogue's step is independent; an index outside
// its table leaves just that catalogue's slots alone.
class SelectFunctionsTest : public ::testing::Test {
protected:
    // A record whose slots hold a known, non-default selection.
    void SetUp() override {
        // The selection 0, 9, 2 differs in all three places from the 4, 0, 6 of a new record, so a
        // slot reset to its default can be told from one left alone.
        shape.m_BaseIndex = 0;
        shape.m_SlopeIndex = 9;
        shape.m_WindowIndex = 2;
        // Writing an index does not touch the slots; they change with this call, so it has to come
        // after the three assignments.
        shape.SelectFunctions();
    }

    // Compares function pointers with the table entry. Using at() makes a wrong expected index
    // throw instead of reading past the table.
    void ExpectBase(int index) {
        EXPECT_EQ(shape.m_pBaseX, kBaseOutlines.at(static_cast<std::size_t>(index)).x);
        EXPECT_EQ(shape.m_pBaseY, kBaseOutlines.at(static_cast<std::size_t>(index)).y);
    }
    // Radius and height come from one index, so both are checked to catch a pair filled from two
    // different entries.
    void ExpectSlope(int index) {
        EXPECT_EQ(shape.m_pSlopeRadius, kSlopeProfiles.at(static_cast<std::size_t>(index)).radius);
        EXPECT_EQ(shape.m_pSlopeHeight, kSlopeProfiles.at(static_cast<std::size_t>(index)).height);
    }
    void ExpectWindow(int index) {
        EXPECT_EQ(shape.m_pWindow, kWindowProfiles.at(static_cast<std::size_t>(index)).function);
    }

    // GoogleTest builds a new fixture for each test, so no selection passes from one test to the
    // next. Within a test the loops reuse this record, and slots carry over from pass to pass.
    CDomeShape shape;
};

TEST_F(SelectFunctionsTest, FillsEverySlotForEveryIndex) {
    // Twenty passes cover the longest table, the slopes. The shorter ones wrap round: at i = 14
    // the base index is 0 again.
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        shape.m_BaseIndex = i % 14;
        shape.m_SlopeIndex = i;
        // The window index runs backwards, so it never equals the base index (i = 0 gives 0 and
        // 13, i = 19 gives 5 and 8) and a mix-up of the two would show.
        shape.m_WindowIndex = 13 - i % 14;
        shape.SelectFunctions();
        ExpectBase(i % 14);
        ExpectSlope(i);
        ExpectWindow(13 - i % 14);
    }
}

TEST_F(SelectFunctionsTest, BaseIndexOutsideKeepsTheBasePairOnly) {
    for (int outside : {14, -1, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(outside);
        shape.m_BaseIndex = outside;
        shape.m_SlopeIndex = 3;
        shape.m_WindowIndex = 11;
        shape.SelectFunctions();
        // Index 0 comes from SetUp. It holds on all four passes because none of them offers a
        // valid base index.
        ExpectBase(0);
        // The other two slots still take their new functions, which shows that a refused base
        // index does not end the selection early.
        ExpectSlope(3);
        ExpectWindow(11);
        EXPECT_EQ(shape.m_BaseIndex, outside);  // neither corrected nor reported
    }
}

TEST_F(SelectFunctionsTest, SlopeIndexOutsideKeepsTheSlopePairOnly) {
    // The first index outside is 20 here, not 14: 14 to 19 are valid slopes, so a limit borrowed
    // from a shorter table would be wrong.
    for (int outside : {20, -1, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(outside);
        shape.m_BaseIndex = 13;
        shape.m_SlopeIndex = outside;
        shape.m_WindowIndex = 0;
        shape.SelectFunctions();
        ExpectBase(13);
        // Slope 9 is the one from SetUp, while base and window have moved to 13 and 0.
        ExpectSlope(9);
        ExpectWindow(0);
        EXPECT_EQ(shape.m_SlopeIndex, outside);
    }
}

TEST_F(SelectFunctionsTest, WindowIndexOutsideKeepsTheWindowOnly) {
    for (int outside : {14, -1, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(outside);
        shape.m_BaseIndex = 7;
        shape.m_SlopeIndex = 19;
        shape.m_WindowIndex = outside;
        shape.SelectFunctions();
        ExpectBase(7);
        ExpectSlope(19);
        // Window 2 is left from SetUp. The refused index stays in the field, so field and slot
        // disagree from here on.
        ExpectWindow(2);
        EXPECT_EQ(shape.m_WindowIndex, outside);
    }
}

TEST_F(SelectFunctionsTest, AllIndicesOutsideChangeNothing) {
    shape.m_BaseIndex = 14;
    shape.m_SlopeIndex = 20;
    shape.m_WindowIndex = -1;
    shape.SelectFunctions();
    // With all three refused, the slots are exactly those of SetUp: 0, 9 and 2.
    ExpectBase(0);
    ExpectSlope(9);
    ExpectWindow(2);
}

// The counterpart of the tests above: 13, 19 and 13 are accepted where 14, 20 and 14 are refused.
TEST_F(SelectFunctionsTest, LastIndexOfEachTableIsInside) {
    shape.m_BaseIndex = 13;
    shape.m_SlopeIndex = 19;
    shape.m_WindowIndex = 13;
    shape.SelectFunctions();
    ExpectBase(13);
    ExpectSlope(19);
    ExpectWindow(13);
}

}  // namespace
