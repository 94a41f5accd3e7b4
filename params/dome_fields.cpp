/*
 * Describes the fields of a dome record in one constant table and uses it to show, parse, check,
 * copy and compare them. Two more tables are derived from the rows at compile time, the packed
 * layout of the file block and the order of the checks, and static assertions stop the build when
 * a derived table breaks its rules. At run time a row's member pointer, held in a variant, leads
 * to the value in the record passed in, so the functions share no changeable state. Some branch on
 * the type of that pointer and others on the row's kind, so the two have to agree.
 */
#include "params/dome_fields.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "compat/bit.h"
#include "params/dome_file_fields.h"
#include "params/field_numbers.h"

namespace cupolith {

namespace {

using K = FieldKind;
using S = CDomeShape;

// The rows in the order of the .DOM file: the name line, then the block's
// 24 fields, whose order is the file's own (it follows neither the record
// nor the window). helpLine is the order of --help.
constexpr DomeField kFields[] = {
    {.label = "Name",
     .kind = K::Name,
     .member = {},
     .inBlock = false,
     .option = {"--name", "dome name (default empty, giving \"Dome\")", 0}},
    {.label = "Base",
     .kind = K::Entry,
     .member = &S::m_BaseIndex,
     .inBlock = true,
     .catalogue = Catalogue::Base,
     .option = {"--base", "base outline", 1},
     .preview = true},
    {.label = "Slope",
     .kind = K::Entry,
     .member = &S::m_SlopeIndex,
     .inBlock = true,
     .catalogue = Catalogue::Slope,
     .option = {"--slope", "slope profile", 2},
     .preview = true},
    {.label = "Window",
     .kind = K::Entry,
     .member = &S::m_WindowIndex,
     .inBlock = true,
     .catalogue = Catalogue::Window,
     .option = {"--window", "window profile", 3},
     .preview = true},
    {.label = "Sides",
     .kind = K::Count,
     .member = &S::m_Sides,
     .inBlock = true,
     .counts = limits::kSides,
     .option = {"--sides", "sides of the base", 4},
     .preview = true},
    {.label = "Parameter",
     .kind = K::Number,
     .member = &S::m_Parameter,
     .inBlock = true,
     .option = {"--parameter", "base outline parameter", 5},
     .preview = true},
    {.label = "Twist",
     .kind = K::Number,
     .member = &S::m_Twist,
     .inBlock = true,
     .option = {"--twist", "turn of the top against the rim, degrees", 6},
     .preview = true},
    {.label = "Height",
     .kind = K::Number,
     .member = &S::m_Height,
     .inBlock = true,
     .numbers = limits::kHeight,
     .option = {"--height", "window height", 7},
     .preview = true},
    {.label = "Per Side",
     .kind = K::Number,
     .member = &S::m_PerSide,
     .inBlock = true,
     .numbers = limits::kPerSide,
     .option = {"--per-side", "windows per side", 8},
     .preview = true},
    {.label = "Inverse",
     .kind = K::Switch,
     .member = &S::m_Inverse,
     .inBlock = true,
     .option = {"--inverse", "inverse windows", 9},
     .offOption = {"--no-inverse", "plain windows", 15},
     .preview = true},
    {.label = "Wire",
     .kind = K::Switch,
     .member = &S::m_Wire,
     .inBlock = true,
     .option = {"--wire", "write the wire frame", 20},
     .offOption = {"--no-wire", "leave out the wire frame NAME_Wire", 14},
     .preview = true},
    {.label = "Main Meridian",
     .kind = K::Count,
     .member = &S::m_MainMeridian,
     .inBlock = true,
     .counts = limits::kMainMeridian,
     .option = {"--main-meridian", "main meridians per side", 21},
     .preview = true},
    {.label = "Secondary Meridian",
     .kind = K::Count,
     .member = &S::m_SecondaryMeridian,
     .inBlock = true,
     .counts = limits::kSecondaryMeridian,
     .option = {"--secondary-meridian", "secondary meridians between two main ones", 22},
     .preview = true},
    {.label = "Main Parallel",
     .kind = K::Count,
     .member = &S::m_MainParallel,
     .inBlock = true,
     .counts = limits::kMainParallel,
     .option = {"--main-parallel", "main parallel intervals", 23},
     .preview = true},
    {.label = "Secondary Parallel",
     .kind = K::Count,
     .member = &S::m_SecondaryParallel,
     .inBlock = true,
     .counts = limits::kSecondaryParallel,
     .option = {"--secondary-parallel", "secondary parallels between two main ones", 24},
     .preview = true},
    {.label = "Main diagonal",
     .kind = K::Switch,
     .member = &S::m_MainDiagonal,
     .inBlock = true,
     .option = {"--main-diagonal", "main diagonals in the wire frame", 11},
     .offOption = {"--no-main-diagonal", "no main diagonals", 17},
     .preview = true},
    {.label = "Secondary diagonal",
     .kind = K::Switch,
     .member = &S::m_SecondaryDiagonal,
     .inBlock = true,
     .option = {"--secondary-diagonal", "secondary diagonals in the wire frame", 12},
     .offOption = {"--no-secondary-diagonal", "no secondary diagonals", 18},
     .preview = true},
    {.label = "Face",
     .kind = K::Switch,
     .member = &S::m_Face,
     .inBlock = true,
     .option = {"--face", "write the face mesh", 19},
     .offOption = {"--no-face", "leave out the face mesh NAME_Face", 13},
     .preview = true},
    {.label = "Smooth",
     .kind = K::Switch,
     .member = &S::m_Smooth,
     .inBlock = true,
     .option = {"--smooth", "smooth triangles with corner normals", 10},
     .offOption = {"--no-smooth", "flat triangles", 16},
     .preview = true},
    {.label = "Meridian start", .kind = K::Kept, .member = &S::m_MeridianStart, .inBlock = true},
    {.label = "Meridian end", .kind = K::Kept, .member = &S::m_MeridianEnd, .inBlock = true},
    {.label = "Meridian",
     .kind = K::Total,
     .member = &S::m_Meridian,
     .inBlock = true,
     .counts = limits::kMeridian,
     .option = {"--meridian", "meridians per side in all: main N, secondary 0", 25},
     .preview = true},
    {.label = "Parallel start", .kind = K::Kept, .member = &S::m_ParallelStart, .inBlock = true},
    {.label = "Parallel end", .kind = K::Kept, .member = &S::m_ParallelEnd, .inBlock = true},
    {.label = "Parallel",
     .kind = K::Total,
     .member = &S::m_Parallel,
     .inBlock = true,
     .counts = limits::kParallel,
     .option = {"--parallel", "parallel rows in all: main N, secondary 0", 26},
     .preview = true},
    // The print formats' wall and size: not in the block, whose bytes other
    // programs read.
    {.label = "Thickness",
     .kind = K::Number,
     .member = &S::m_Thickness,
     .inBlock = false,
     .numbers = limits::kThickness,
     .option = {"--thickness", "wall of the --format stl and 3mf solid, in dome units", 27}},
    {.label = "Size",
     .kind = K::Number,
     .member = &S::m_SizeMm,
     .inBlock = false,
     .numbers = limits::kSizeMm,
     .option = {"--size-mm", "height of the --format stl and 3mf dome, in millimetres", 28}},
    {.label = "Foot",
     .kind = K::Switch,
     .member = &S::m_Foot,
     .inBlock = false,
     .option = {"--foot", "carry the --format stl and 3mf solid's rim down to a flat ring to stand on", 29},
     .offOption = {"--no-foot", "let the --format stl and 3mf solid stand on its rim as it is", 30}},
};

// Gives the bytes a member takes in the record, or 0 for a row without one. The visitor uses only
// the type of the member pointer, and sizeof evaluates nothing, so no record is needed and the
// result is a constant.
constexpr std::size_t MemberSize(const FieldMember& member) {
    return std::visit(
        []<typename M>(M) -> std::size_t {
            if constexpr (std::is_same_v<M, std::monostate>) {
                return 0;
            } else {
                return sizeof(std::declval<S&>().*std::declval<M>());
            }
        },
        member);
}

// Takes a plain function pointer, so that a constexpr predicate such as InBlock gives a constant,
// which MakeBlock needs for the size of its array.
constexpr std::size_t CountIf(bool (*wanted)(const DomeField&)) {
    return static_cast<std::size_t>(std::count_if(std::begin(kFields), std::end(kFields), wanted));
}

constexpr bool InBlock(const DomeField& field) { return field.inBlock; }

// Walks the rows in table order and places each block field at the sum of the sizes before it,
// with no padding: after a 4-byte member at offset 0 the next begins at 4, even if it is a double.
// Moving a row therefore moves bytes in the file, and an offset here need not be the member's
// offset in memory.
constexpr auto MakeBlock() {
    std::array<DomeFileField, CountIf(InBlock)> block{};
    std::size_t offset = 0;
    std::size_t i = 0;
    for (const DomeField& field : kFields) {
        if (!field.inBlock) continue;
        // The entry keeps the address of the row itself, which is a constant because kFields has
        // static storage.
        block[i++] = {field.label, offset, MemberSize(field.member), &field};
        offset += MemberSize(field.member);
    }
    return block;
}

constexpr auto kBlock = MakeBlock();
static_assert(kBlock.size() == 24);
// The last field must end exactly where the block does, so a change of a member's type that alters
// the total size stops the build here.
static_assert(kBlock.back().offset + kBlock.back().size == kDomeBlockSize);

// The values a record is checked for, in the order in which the window
// reads its fields (ui/field_controls.cpp, which checks that it does): the
// window, the command line and a loaded file name the same refused value
// first.
constexpr std::string_view kCheckOrder[] = {
    "Main Meridian",      "Height",    "Main Parallel", "Meridian",
    "Parallel",           "Parameter", "Per Side",      "Secondary Parallel",
    "Secondary Meridian", "Sides",     "Twist",         "Thickness",
};

// Turns the labels into rows at compile time. The array starts out all null, so a label that
// matches no row, a misspelt one for instance, leaves a null that the assertion below catches.
constexpr auto MakeCheckOrder() {
    std::array<const DomeField*, std::size(kCheckOrder)> order{};
    for (std::size_t i = 0; i < order.size(); ++i) {
        for (const DomeField& field : kFields)
            if (field.label == kCheckOrder[i]) order[i] = &field;
    }
    return order;
}

constexpr auto kChecked = MakeCheckOrder();

constexpr bool NamesCountsAndNumbersOnce() {
    for (std::size_t i = 0; i < kChecked.size(); ++i) {
        // The null test comes first because the kind is read through the pointer.
        if (kChecked[i] == nullptr || !IsCountOrNumber(kChecked[i]->kind)) return false;
        // Rows are compared by address, each with those before it, so a label listed twice is
        // caught.
        for (std::size_t j = 0; j < i; ++j)
            if (kChecked[j] == kChecked[i]) return false;
    }
    return true;
}
static_assert(NamesCountsAndNumbersOnce(), "the check order names each count or number row once");

// Compares representations, not values: 0.0 and -0.0 differ here though == calls them equal, and
// two NaNs with the same bits are the same here though == denies it.
bool SameBits(double a, double b) { return BitCast<std::uint64_t>(a) == BitCast<std::uint64_t>(b); }

}  // namespace

std::span<const DomeField> DomeFields() { return kFields; }

std::span<const DomeField* const> FieldsInCheckOrder() { return kChecked; }

// Each entry points back to its row in the table that DomeFields gives, so a row reached either
// way is the same object.
std::span<const DomeFileField> DomeFileFields() { return kBlock; }

// Two variants are equal only when they hold the same alternative and the same pointer, so members
// of different types never match. The name row is passed over, so an argument that holds no member
// ends in the exception.
const DomeField& FieldOf(FieldMember member) {
    for (const DomeField& field : kFields)
        if (field.kind != K::Name && field.member == member) return field;
    throw std::logic_error("a record member without a field");
}

// One generic visitor serves the three member types. For the row without a member it does nothing,
// so the name is not carried over.
void CopyField(const DomeField& field, const CDomeShape& from, CDomeShape& to) {
    std::visit(
        [&]<typename M>(M member) {
            if constexpr (!std::is_same_v<M, std::monostate>) to.*member = from.*member;
        },
        field.member);
}

// The type of the member decides, not the kind: a row with a signed integer member, or with none,
// gives an empty string. get_if returns a pointer to the member pointer held in the variant, so
// the double star first fetches that pointer and then applies it to the record.
std::string FieldText(const DomeField& field, const CDomeShape& shape) {
    if (const auto* count = std::get_if<std::uint32_t CDomeShape::*>(&field.member)) return FormatCount(shape.**count);
    if (const auto* number = std::get_if<double CDomeShape::*>(&field.member)) return FormatNumber(shape.**number);
    return {};
}

// Text that does not parse leaves the record as it was, but a value out of range has already been
// stored when the result says so. With counts of 3 to 150, text that parses as 200 puts 200 in the
// record and returns OutOfRange; a caller that wants the old value back must have kept it.
FieldReading ReadFieldText(const DomeField& field, std::string_view text, CDomeShape& shape) {
    if (const auto* count = std::get_if<std::uint32_t CDomeShape::*>(&field.member)) {
        const std::optional<std::uint32_t> parsed = ParseCount(text);
        if (!parsed) return FieldReading::NotANumber;
        shape.** count = *parsed;
    } else if (const auto* number = std::get_if<double CDomeShape::*>(&field.member)) {
        const std::optional<double> parsed = ParseNumber(text);
        if (!parsed) return FieldReading::NotANumber;
        shape.** number = *parsed;
    } else {
        return FieldReading::NotANumber;
    }
    // The check reads the value back from the record, so it has to follow the store.
    return Acceptable(field, shape) ? FieldReading::Taken : FieldReading::OutOfRange;
}

std::string AcceptedText(const DomeField& field) {
    if (field.kind == K::Count || field.kind == K::Total)
        return "an integer between " + FormatCount(field.counts.min) + " and " + FormatCount(field.counts.max);
    // A range open at both ends has no bounds worth printing. One open at a single end still goes
    // through the line below.
    if (std::isinf(field.numbers.min) && std::isinf(field.numbers.max)) return "a finite number";
    return "a number between " + FormatNumber(field.numbers.min) + " and " + FormatNumber(field.numbers.max);
}

// The kind picks the alternative that std::get asks for: a Count or Total row must hold an
// unsigned member and a Number row a double, or std::get throws bad_variant_access. Both ends of a
// range are accepted.
bool Acceptable(const DomeField& field, const CDomeShape& shape) {
    switch (field.kind) {
        case K::Count:
        case K::Total: {
            const std::uint32_t value = shape.*std::get<std::uint32_t CDomeShape::*>(field.member);
            return value >= field.counts.min && value <= field.counts.max;
        }
        case K::Number: {
            // Written so that NaN fails too.
            const double value = shape.*std::get<double CDomeShape::*>(field.member);
            // The finite test matters where the range is open: infinity compares as no greater
            // than an infinite maximum, so the comparisons alone would let it in.
            return std::isfinite(value) && value >= field.numbers.min && value <= field.numbers.max;
        }
        // The other kinds have no range here, so whatever value they hold passes.
        default: return true;
    }
}

bool ShowsChecked(const DomeField& field, const CDomeShape& shape) {
    if (const auto* flag = std::get_if<std::int32_t CDomeShape::*>(&field.member)) return shape.**flag == 1;
    // The bounds are tested before the cast because converting a double that does not fit an int
    // is undefined. They are exclusive and lie one beyond the int range at the low end, since
    // -2147483648.5 still truncates to a valid int. So 1.9 shows as checked, while 0.9 and 2.0
    // show as clear.
    const double flag = shape.*std::get<double CDomeShape::*>(field.member);
    // Truncated toward zero; a value that no int holds (NaN too) is clear.
    return flag > -2147483649.0 && flag < 2147483648.0 && static_cast<std::int32_t>(flag) == 1;
}

// Stores exactly 1 or 0, so ShowsChecked gives back what was set. A diagonal that held 1.9 becomes
// 1.0 when its box is set again, which changes its bits for DrawsAlike.
void SetChecked(const DomeField& field, bool checked, CDomeShape& shape) {
    if (const auto* flag = std::get_if<std::int32_t CDomeShape::*>(&field.member))
        shape.** flag = checked ? 1 : 0;
    else
        shape.*std::get<double CDomeShape::*>(field.member) = checked ? 1.0 : 0.0;
}

bool DrawsAlike(const CDomeShape& a, const CDomeShape& b) {
    // A catalogue index counts through the functions it selects: one that no
    // entry has selects nothing new.
    if (a.m_pBaseX != b.m_pBaseX || a.m_pBaseY != b.m_pBaseY || a.m_pSlopeRadius != b.m_pSlopeRadius ||
        a.m_pSlopeHeight != b.m_pSlopeHeight || a.m_pWindow != b.m_pWindow)
        return false;
    for (const DomeField& field : kFields) {
        // Entry rows are left out because the function pointers above already stand for them: two
        // different indices with the same pointers still count as alike. Rows without the preview
        // flag, such as the wall thickness, may differ freely.
        if (!field.preview || field.kind == K::Entry) continue;
        const bool same = std::visit(
            [&]<typename M>(M member) {
                if constexpr (std::is_same_v<M, double CDomeShape::*>) {
                    // Comparing bits lets a record that holds a NaN still match its own copy,
                    // where == would report a change every time.
                    return SameBits(a.*member, b.*member);
                } else if constexpr (std::is_same_v<M, std::monostate>) {
                    // The visitor has to return a bool for each alternative, and a row without a
                    // member has nothing that could differ.
                    return true;
                } else {
                    return a.*member == b.*member;
                }
            },
            field.member);
        if (!same) return false;
    }
    return true;
}

}  // namespace cupolith
