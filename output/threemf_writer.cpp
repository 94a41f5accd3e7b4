/*
 * Builds the meshes inside a lib3mf model, has lib3mf write the package to a scratch file beside
 * the target, then copies those bytes into the atomic file. The print job drives the geometry,
 * pushing vertices and triangles into a sink that forwards them to lib3mf one by one. A failed
 * lib3mf call becomes an exception through one shared check, and the owning wrappers then release
 * their objects and remove the scratch file as the stack unwinds.
 */
#include "output/threemf_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "Model/COM/NMR_DLLInterfaces.h"
#include "output/atomic_file.h"
#include "output/dome_identifier.h"
#include "output/dome_writer.h"
#include "output/file_error.h"
#include "output/file_frame.h"

namespace cupolith {

namespace {

// A lib3mf object, released when it goes.
class Handle {
public:
    Handle() = default;
    ~Handle() {
        // Still null when the creating call failed or was never reached, so there is nothing to
        // release.
        if (m_p) NMR::lib3mf_release(m_p);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    // For lib3mf calls that return an object through a pointer. The old pointer is overwritten
    // without a release, so a handle is to be filled only once.
    NMR::PLib3MFBase** out() { return &m_p; }
    NMR::PLib3MFBase* get() const { return m_p; }

private:
    NMR::PLib3MFBase* m_p = nullptr;
};

// Throws FileError naming the target, with lib3mf's own words.
void Check(HRESULT result, NMR::PLib3MFBase* instance, const std::filesystem::path& target, const char* what) {
    if (result == LIB3MF_OK) return;
    std::string reason = std::string("lib3mf could not ") + what;
    DWORD code = 0;
    LPCSTR message = nullptr;
    // The message belongs to the object the failed call was made on, so callers pass that object;
    // with a null instance, or no message, the reason stays at the plain phrase.
    if (instance && NMR::lib3mf_getlasterror(instance, &code, &message) == LIB3MF_OK && message && *message)
        reason += std::string(": ") + message;
    throw FileError(target, reason);
}

// Feeds the builder's mesh into one lib3mf mesh object. It owns neither the mesh nor the target
// path, so both must outlive it.
class MeshObjectSink : public MeshSink {
public:
    MeshObjectSink(NMR::PLib3MFModelMeshObject* mesh, const std::filesystem::path& target)
        : m_mesh(mesh), m_target(target) {}

    PrintVertex Vertex(const Point3& p) override {
        NMR::MODELMESHVERTEX vertex{{static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)}};
        DWORD index = 0;
        Check(NMR::lib3mf_meshobject_addvertex(m_mesh, &vertex, &index), m_mesh, m_target, "add a vertex");
        // The index is the one lib3mf assigned, which Triangle later hands back to name the
        // corner; the position keeps its double precision, only lib3mf's copy being narrowed to
        // float.
        return {index, p};
    }
    void Triangle(const PrintVertex& a, const PrintVertex& b, const PrintVertex& c) override {
        NMR::MODELMESHTRIANGLE triangle{{a.index, b.index, c.index}};
        Check(NMR::lib3mf_meshobject_addtriangle(m_mesh, &triangle, nullptr), m_mesh, m_target, "add a triangle");
        ++m_triangles;
    }
    std::uint64_t triangles() const { return m_triangles; }

private:
    NMR::PLib3MFModelMeshObject* m_mesh;
    const std::filesystem::path& m_target;
    std::uint64_t m_triangles = 0;
};

// A named file beside the target for lib3mf, which writes only to a path of
// its own and seeks in it; removed whatever happens.
class PackageFile {
public:
    explicit PackageFile(const std::filesystem::path& target) {
        // A bare file name has an empty parent, which stands for the current folder.
        const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
        std::string pattern = (folder / ("." + target.filename().string() + ".lib3mf.XXXXXX")).string();
        // Replaces the six X in place and creates the file, so the name is already taken when
        // lib3mf opens it: for dome.3mf, something like .dome.3mf.lib3mf.a1B2c3. The descriptor is
        // not needed, since lib3mf works by path.
        const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0) throw FileError(target, std::strerror(errno));
        ::close(fd);
        m_path = pattern;
    }
    ~PackageFile() { ::unlink(m_path.c_str()); }
    PackageFile(const PackageFile&) = delete;
    PackageFile& operator=(const PackageFile&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

void CopyInto(const std::filesystem::path& from, AtomicFile& to) {
    std::ifstream in(from, std::ios::binary);
    std::vector<char> buffer(1 << 20);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // The last read usually comes up short and sets the fail bit along with end of file, yet
        // its bytes count: a package of 2.5 MiB arrives as two full buffers and one half, and the
        // loop ends only after the half is written.
        if (in.gcount() > 0) to.Write(buffer.data(), static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) throw FileError(to.target(), "cannot read lib3mf's package back");
}

// One mesh object with its name and build item.
class ModelObject {
public:
    // Should naming fail, the mesh handle is already constructed, so it is still released although
    // this object's destructor never runs.
    ModelObject(NMR::PLib3MFModel* model, const std::string& name, const std::filesystem::path& target)
        : m_model(model), m_target(target) {
        Check(NMR::lib3mf_model_addmeshobject(model, m_mesh.out()), model, target, "add a mesh");
        Check(NMR::lib3mf_object_setnameutf8(m_mesh.get(), name.c_str()), m_mesh.get(), target, "name a mesh");
    }
    NMR::PLib3MFModelMeshObject* mesh() const { return m_mesh.get(); }
    // A build item is what places an object on the plate; the null transform leaves the mesh where
    // its coordinates put it.
    void AddBuildItem() {
        Check(NMR::lib3mf_model_addbuilditem(m_model, m_mesh.get(), nullptr, m_item.out()), m_model, m_target,
              "add a build item");
    }

private:
    NMR::PLib3MFModel* m_model;
    const std::filesystem::path& m_target;
    Handle m_mesh;
    Handle m_item;
};

// The model in lib3mf, its package written beside the target and copied
// into `file`; returns the triangles.
std::uint64_t WriteModel(PrintJob& job, const std::string& id, AtomicFile& file, PrintReport& report) {
    const std::filesystem::path& target = file.target();
    // Vertex indices are 32-bit in lib3mf, so both tallies are checked before any mesh is built,
    // sparing a long run that could not end well.
    for (const MeshTally* tally : {&job.faceTally(), &job.wireTally()})
        if (tally->vertices > std::numeric_limits<std::uint32_t>::max() ||
            tally->triangles > std::numeric_limits<std::uint32_t>::max())
            throw GridTooLarge("The 3MF file is too large: a mesh of " + std::to_string(tally->triangles) +
                               " triangles is more than lib3mf holds");

    // Declared before the face and wire objects, so it is destroyed after them and their handles
    // go first.
    Handle model;
    Check(NMR::lib3mf_createmodel(model.out()), nullptr, target, "make a model");
    Check(NMR::lib3mf_model_setunit(model.get(), NMR::MODELUNIT_MILLIMETER), model.get(), target, "set the unit");
    std::uint64_t triangles = 0;
    // An object without a triangle is not a valid 3MF object: left out.
    std::unique_ptr<ModelObject> face;
    std::unique_ptr<ModelObject> wire;
    if (job.face() && job.faceTally().triangles > 0) {
        face = std::make_unique<ModelObject>(model.get(), id + "_Face", target);
        MeshObjectSink mesh(face->mesh(), target);
        const SolidResult solid = job.BuildFace(mesh);
        report.innerFaces = solid.innerFaces;
        report.folded = solid.folded;
        triangles += mesh.triangles();
        face->AddBuildItem();
    }
    if (job.wire() && job.wireTally().triangles > 0) {
        wire = std::make_unique<ModelObject>(model.get(), id + "_Wire", target);
        MeshObjectSink mesh(wire->mesh(), target);
        job.BuildWire(mesh);
        triangles += mesh.triangles();
        wire->AddBuildItem();
    }
    {
        // The block bounds the scratch file's life: the writer, declared later, is released first,
        // then the file is unlinked, whether the copy succeeded or something threw.
        PackageFile package(target);
        Handle writer;
        Check(NMR::lib3mf_model_querywriter(model.get(), "3mf", writer.out()), model.get(), target, "make a writer");
        Check(NMR::lib3mf_writer_writetofileutf8(writer.get(), package.path().c_str()), writer.get(), target,
              "write the package");
        CopyInto(package.path(), file);
    }
    return triangles;
}

}  // namespace

PrintReport Write3mfFile(CDomeShape& shape, std::string_view name, const WriteOptions& options,
                         const PrintSettings& settings) {
    // The text sink stays unused, as the package is binary and goes straight to the file.
    return WritePrintFile(shape, name, options, settings, FaceFormat::ThreeMf,
                          [](PrintJob& job, const std::string& id, OrderedSink&, AtomicFile& file,
                             PrintReport& report) { return WriteModel(job, id, file, report); });
}

}  // namespace cupolith
