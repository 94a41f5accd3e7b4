// Runs of a ZIP entry's text made and deflated in parallel, as pigz does,
// so that compression keeps up with the disk: each run is formatted and
// deflated on its own by whichever thread takes it, then handed on in the
// order the runs were queued. The runs go through an ordered pipeline
// (parallel/ordered_pipeline.h): a bounded window of them in flight, so the
// memory used does not grow with the entry; while it is full, the caller
// delivers the oldest run first, making runs itself while that one is not
// ready.
//
// Each run names a lane (where its bytes go: the file, or ahead in it); the
// deliveries of every lane come in one order, that of the queue.
//
// Preconditions: one thread (the caller's) queues, drains and destroys; a
// run's Make reads only what nobody changes until the run is delivered;
// Deliver is called on the caller's thread, inside Queue or Drain, one run
// at a time and in order. The bytes delivered never depend on the number
// of threads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "parallel/ordered_pipeline.h"
#include "zip/element_deflate.h"
#include "zip/zip_stream.h"

namespace cupolith {

// A run's text as its Make writes it. Text made of elements of one shape
// may mark where each element's parts begin (`stride` marks an element):
// it is then deflated by ElementDeflater, which matches each part against
// the same part of the elements before; other text by igzip.
struct RunText {
    std::string text;
    std::vector<std::uint32_t> marks;
    std::size_t stride = 0;
};

class RunPipeline {
public:
    // Writes a run into `run` (empty when called).
    using Make = std::function<void(RunText& run)>;
    using Deliver = std::function<void(int lane, std::string_view deflated, const DeflatedRun& run)>;

    // `threads` that make and deflate the runs at `level`, the caller's
    // included, as the thread policy takes them (parallel/threads.h); with
    // one, each run is made and delivered as it is queued.
    RunPipeline(unsigned threads, int level, Deliver deliver);
    // Runs not yet delivered are dropped; those under way are waited for.
    ~RunPipeline();
    RunPipeline(const RunPipeline&) = delete;
    RunPipeline& operator=(const RunPipeline&) = delete;

    // With the window full, delivers the oldest run first. A failure of an
    // earlier run (its Make or its Deliver threw) is thrown here, or by
    // Drain.
    void Queue(int lane, Make make);
    // Returns once every run queued is delivered.
    void Drain();

private:
    struct Run {
        int lane = 0;
        Make make;
        std::string deflated;
        DeflatedRun run;
    };
    // A thread's scratch: its deflaters and the text of its run.
    struct Helper {
        RunDeflater deflater;
        ElementDeflater elementDeflater;
        RunText run;
        explicit Helper(int level) : deflater(level) {}
    };

    void Produce(Helper& helper, Run& run);

    Deliver m_deliver;
    std::vector<std::unique_ptr<Helper>> m_helpers;  // by thread number
    std::unique_ptr<OrderedPipeline<Run>> m_runs;    // last: its end waits for the runs being made
};

}  // namespace cupolith
