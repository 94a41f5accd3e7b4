// The page's way into the core: the field table, the checks, the preview's
// sampled mesh, the writers and the .DOM codec, over embind. The page keeps
// the values as the user typed them, keyed by the command line's option
// names ("sides", "main-meridian", "smooth"), and hands them over whole at
// every call: the record is made afresh from them each time, as the window
// reads its fields.
#include <emscripten/bind.h>
#include <emscripten/emscripten.h>
#include <emscripten/val.h>

#include <sstream>
#include <string>
#include <vector>

#include "formats/dome_writer.h"
#include "formats/face_format.h"
#include "formats/print_writer.h"
#include "geometry/catalogue.h"
#include "geometry/dome_shape.h"
#include "io/file_error.h"
#include "io/memory_sink.h"
#include "mesh/grid_counts.h"
#include "params/dome_fields.h"
#include "params/dome_file.h"
#include "params/dome_file_fields.h"
#include "params/grid_rules.h"
#include "params/record_check.h"
#include "text/dome_identifier.h"
#include "view/pov_space.h"
#include "view/preview_mesh.h"

using emscripten::val;

namespace cupolith {

namespace {

// A field's key: its option without the dashes; the name's is "name".
std::string KeyOf(const DomeField& field) {
    const std::string_view option = field.option.name;
    return option.size() > 2 ? std::string(option.substr(2)) : std::string();
}

const char* KindName(FieldKind kind) {
    switch (kind) {
        case FieldKind::Name: return "name";
        case FieldKind::Entry: return "entry";
        case FieldKind::Count: return "count";
        case FieldKind::Total: return "total";
        case FieldKind::Number: return "number";
        case FieldKind::Switch: return "switch";
        case FieldKind::Kept: return "kept";
    }
    return "kept";
}

std::string BytesOf(const val& array) {
    const std::vector<unsigned char> bytes = emscripten::convertJSArrayToNumberVector<unsigned char>(array);
    return std::string(bytes.begin(), bytes.end());
}

val ByteArray(const std::string& bytes) {
    val array = val::global("Uint8Array").new_(bytes.size());
    array.call<void>(
        "set", val(emscripten::typed_memory_view(bytes.size(), reinterpret_cast<const unsigned char*>(bytes.data()))));
    return array;
}

// The window's message for a field it refuses.
std::string RefusalText(const DomeField& field) { return "Please enter " + AcceptedText(field) + "."; }

// The record the values give, and the messages of the fields refused.
struct ReadRecord {
    CDomeShape shape;
    std::string name;
    val messages = val::object();
    bool refused = false;
};

ReadRecord Read(const val& values) {
    ReadRecord read;
    CDomeShape& shape = read.shape;
    for (const DomeField& field : DomeFields()) {
        const std::string key = KeyOf(field);
        if (key.empty() || !values.hasOwnProperty(key.c_str())) continue;
        const val value = values[key];
        switch (field.kind) {
            case FieldKind::Name: break;
            case FieldKind::Entry:
                shape.*std::get<std::int32_t CDomeShape::*>(field.member) = value.as<std::int32_t>();
                break;
            case FieldKind::Switch: SetChecked(field, value.as<bool>(), shape); break;
            case FieldKind::Count:
            case FieldKind::Total:
            case FieldKind::Number:
                if (ReadFieldText(field, value.as<std::string>(), shape) != FieldReading::Taken) {
                    read.messages.set(key, RefusalText(field));
                    read.refused = true;
                }
                break;
            case FieldKind::Kept: break;
        }
    }
    // A loaded name's bytes go back as they came while it is not edited.
    read.name = values.hasOwnProperty("nameBytes") ? BytesOf(values["nameBytes"])
                : values.hasOwnProperty("name")    ? values["name"].as<std::string>()
                                                   : std::string();
    const CDomeShape typed = shape;
    TakeTotals(typed, shape);
    shape.SelectFunctions();
    return read;
}

val Fields() {
    val fields = val::array();
    for (const DomeField& field : DomeFields()) {
        const std::string key = KeyOf(field);
        if (field.kind == FieldKind::Kept || key.empty()) continue;
        val row = val::object();
        row.set("key", key);
        row.set("label", std::string(field.label));
        row.set("kind", std::string(KindName(field.kind)));
        row.set("help", std::string(field.option.help));
        row.set("preview", field.preview);
        const CDomeShape defaults;
        if (field.kind == FieldKind::Entry) {
            val entries = val::array();
            for (int k = 0; k < CatalogueSize(field.catalogue); ++k)
                entries.call<void>("push", std::string(*CatalogueLabel(field.catalogue, k)));
            row.set("entries", entries);
            row.set("catalogue", std::string(CatalogueName(field.catalogue)));
            row.set("value", defaults.*std::get<std::int32_t CDomeShape::*>(field.member));
        } else if (field.kind == FieldKind::Switch) {
            row.set("value", ShowsChecked(field, defaults));
            row.set("offKey", field.offOption.name.size() > 2 ? std::string(field.offOption.name.substr(2)) : "");
        } else if (field.kind != FieldKind::Name) {
            row.set("value", FieldText(field, defaults));
            row.set("accepted", AcceptedText(field));
        } else {
            row.set("value", std::string());
        }
        fields.call<void>("push", row);
    }
    return fields;
}

val Formats() {
    val formats = val::array();
    for (const FaceFormatEntry& entry : FaceFormats()) {
        val row = val::object();
        row.set("name", std::string(entry.name));
        row.set("extension", std::string(entry.extension));
        std::string label(entry.label);
        std::erase(label, '&');
        row.set("label", label);
        row.set("noun", std::string(entry.noun));
        row.set("print", entry.print);
        formats.call<void>("push", row);
    }
    return formats;
}

// The messages beside the fields, the first value the record check
// refuses, and the totals the factors give.
val Check(const val& values) {
    ReadRecord read = Read(values);
    val result = val::object();
    result.set("messages", read.messages);
    if (!read.refused)
        if (const auto message = FirstUnsavable(read.shape, read.name)) result.set("refused", *message);
    result.set("ok", !read.refused && !result.hasOwnProperty("refused"));
    result.set("meridian", FieldText(FieldOf(&CDomeShape::m_Meridian), read.shape));
    result.set("parallel", FieldText(FieldOf(&CDomeShape::m_Parallel), read.shape));
    return result;
}

// The sampled mesh in three.js's frame: POV-Ray's (y up, left-handed) with
// z turned, as the OBJ file has it.
float* PutPoint(float* out, const Point3& p) {
    const PovVector pov = ToPov(p);
    out[0] = static_cast<float>(pov.x);
    out[1] = static_cast<float>(pov.y);
    out[2] = static_cast<float>(-pov.z);
    return out + 3;
}

// The last preview's arrays, kept from one call to the next so that their
// memory is reused: the page gets views of them, which it hands to the GPU
// before it calls the module again (a later call overwrites them, and
// memory growth detaches the views).
struct PreviewArrays {
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<std::uint32_t> indices;
    std::vector<float> lines;
    std::vector<std::uint8_t> lineRanks;  // 0 main meridian/parallel, 1 secondary, 2 diagonal
};

void FillNodes(const PreviewMesh& mesh, PreviewArrays& arrays) {
    arrays.positions.resize(mesh.nodes.size() * 3);
    arrays.normals.resize(mesh.smooth ? mesh.nodes.size() * 3 : 0);
    float* position = arrays.positions.data();
    float* normal = arrays.normals.data();
    for (std::size_t k = 0; k < mesh.nodes.size(); ++k) {
        position = PutPoint(position, mesh.nodeFinite[k] ? mesh.nodes[k] : Point3{0, 0, 0});
        if (mesh.smooth) normal = PutPoint(normal, mesh.nodeNormalUsable[k] ? mesh.normals[k] : Point3{0, 0, 0});
    }
}

void FillTriangles(const PreviewMesh& mesh, PreviewArrays& arrays) {
    arrays.indices.resize(mesh.triangles.size() * 3);
    std::uint32_t* index = arrays.indices.data();
    for (const PreviewTriangle& t : mesh.triangles) {
        if (!mesh.nodeFinite[t.a] || !mesh.nodeFinite[t.b] || !mesh.nodeFinite[t.c]) continue;
        index[0] = t.a;
        index[1] = t.b;
        index[2] = t.c;
        index += 3;
    }
    arrays.indices.resize(static_cast<std::size_t>(index - arrays.indices.data()));
}

void FillLines(const PreviewMesh& mesh, PreviewArrays& arrays) {
    arrays.lines.resize(mesh.lines.size() * 6);
    arrays.lineRanks.resize(mesh.lines.size());
    float* end = arrays.lines.data();
    std::uint8_t* rank = arrays.lineRanks.data();
    for (const PreviewLine& line : mesh.lines) {
        end = PutPoint(PutPoint(end, line.a), line.b);
        const bool diagonal =
            line.kind == PreviewLineKind::MainDiagonal || line.kind == PreviewLineKind::SecondaryDiagonal;
        *rank++ = diagonal ? 2 : line.main ? 0 : 1;
    }
}

template <class T>
val View(const std::vector<T>& values) {
    return val(emscripten::typed_memory_view(values.size(), values.data()));
}

// The arrays are views of the module's memory, good until the next call:
// the page copies them (into the GPU's buffers) at once.
val Preview(const val& values, double cellBudget) {
    const ReadRecord read = Read(values);
    PreviewOptions options;
    options.cellBudget = static_cast<std::uint64_t>(cellBudget);
    const PreviewMesh mesh = BuildPreviewMesh(read.shape, options);
    const double sampled = emscripten_get_now();
    static PreviewArrays arrays;
    FillNodes(mesh, arrays);
    FillTriangles(mesh, arrays);
    FillLines(mesh, arrays);
    val result = val::object();
    result.set("positions", View(arrays.positions));
    result.set("normals", View(arrays.normals));
    result.set("indices", View(arrays.indices));
    result.set("lines", View(arrays.lines));
    result.set("lineRanks", View(arrays.lineRanks));
    result.set("smooth", mesh.smooth);
    result.set("coarse", mesh.coarse);
    result.set("tooLarge", mesh.tooLarge);
    result.set("skipped", static_cast<double>(mesh.skipped));
    result.set("columnStride", static_cast<double>(mesh.columns.stride));
    result.set("rowStride", static_cast<double>(mesh.rows.stride));
    result.set("sampled", sampled);  // the clock of performance.now(), for the page's timings
    return result;
}

// The file of the format, as cupolith-cli writes it: its bytes, its name
// and what the command line would say of it.
val Write(const val& values, const std::string& formatName) {
    ReadRecord read = Read(values);
    val result = val::object();
    const std::optional<FaceFormat> format = ParseFaceFormat(formatName);
    if (!format) {
        result.set("error", "no format \"" + formatName + "\"");
        return result;
    }
    if (read.refused) {
        result.set("error", std::string("a value is refused"));
        return result;
    }
    MemorySink sink;
    WriteOptions options;
    options.sink = &sink;
    try {
        const PrintReport report = WriteDome(read.shape, read.name, options, *format);
        result.set("fileName", DomeFilePath(read.name, {}, *format).filename().string());
        result.set("bytes", ByteArray(sink.bytes()));
        val notes = val::array();
        for (const std::string& note : WrittenNotes(report, read.shape.m_Thickness, FaceFormatOf(*format).noun))
            notes.call<void>("push", note);
        result.set("notes", notes);
    } catch (const GridTooLarge& error) {
        result.set("error", std::string(error.what()));
    } catch (const FileError& error) {
        result.set("error", std::string(error.what()));
    } catch (const std::exception& error) {
        result.set("error", std::string(error.what()));
    }
    return result;
}

val EncodeDom(const val& values) {
    ReadRecord read = Read(values);
    val result = val::object();
    if (const auto message = FirstUnsavable(read.shape, read.name)) {
        result.set("error", *message);
        return result;
    }
    result.set("bytes", ByteArray(EncodeDomeFile(read.shape, read.name)));
    result.set("fileName", DomeIdentifier(read.name) + ".DOM");
    return result;
}

// A .DOM file's values over `values` (those the file does not reach keep
// theirs, as the window's Load does), its name's bytes and what a short
// file lacked.
val DecodeDom(const val& bytes, const val& values, const std::string& fileName) {
    ReadRecord read = Read(values);
    val result = val::object();
    std::istringstream in(BytesOf(bytes));
    DomeFileContents contents;
    try {
        contents = DecodeDomeFile(in, read.shape, kMaxNameBytes);
    } catch (const std::exception& error) {
        result.set("error", "The parameter file could not be loaded.\n\n" + fileName + "\n\n" + error.what());
        return result;
    }
    val loaded = val::object();
    for (const DomeField& field : DomeFields()) {
        const std::string key = KeyOf(field);
        if (key.empty() || field.kind == FieldKind::Name || field.kind == FieldKind::Kept) continue;
        if (field.kind == FieldKind::Entry)
            loaded.set(key, read.shape.*std::get<std::int32_t CDomeShape::*>(field.member));
        else if (field.kind == FieldKind::Switch)
            loaded.set(key, ShowsChecked(field, read.shape));
        else
            loaded.set(key, FieldText(field, read.shape));
    }
    result.set("values", loaded);
    result.set("nameBytes", ByteArray(contents.name));
    if (!contents.Complete())
        result.set("warning", "The file \"" + fileName + "\" ended early.\n\nIt held " +
                                  std::to_string(contents.blockBytes) + " of the " + std::to_string(kDomeBlockSize) +
                                  " bytes of parameters; " + ShortFileFields(contents.blockBytes) + ".");
    return result;
}

std::string Version() { return CUPOLITH_VERSION; }

}  // namespace

EMSCRIPTEN_BINDINGS(cupolith) {
    emscripten::function("fields", &Fields);
    emscripten::function("formats", &Formats);
    emscripten::function("check", &Check);
    emscripten::function("preview", &Preview);
    emscripten::function("write", &Write);
    emscripten::function("encodeDom", &EncodeDom);
    emscripten::function("decodeDom", &DecodeDom);
    emscripten::function("version", &Version);
}

}  // namespace cupolith
