#include "zip/zip_runs.h"

#include "parallel/threads.h"

namespace cupolith {

namespace {

// Runs in flight per thread. Measured on a million cells: two a thread
// left the threads idle a quarter of the time, waiting for the oldest
// run's turn.
constexpr std::size_t kRunsPerThread = 4;

}  // namespace

RunPipeline::RunPipeline(unsigned threads, int level, Deliver deliver) : m_deliver(std::move(deliver)) {
    threads = WriteThreads(threads);
    for (unsigned k = 0; k < threads; ++k) m_helpers.push_back(std::make_unique<Helper>(level));
    // Four runs a thread: one being made, the others queued or waiting for
    // their turn to be delivered, so that a run slow to be made holds no
    // thread back; and room for the caller to queue the next meanwhile.
    m_runs = std::make_unique<OrderedPipeline<Run>>(
        threads, kRunsPerThread * threads + 2, [this](Run& run, unsigned thread) { Produce(*m_helpers[thread], run); },
        [this](Run& run) { m_deliver(run.lane, run.deflated, run.run); });
}

RunPipeline::~RunPipeline() = default;

void RunPipeline::Produce(Helper& helper, Run& run) {
    RunText& text = helper.run;
    text.text.clear();
    text.marks.clear();
    text.stride = 0;
    run.make(text);
    run.make = nullptr;  // what it held (a batch of elements) goes now
    const RunDeflater::Deflated deflated = text.marks.empty()
                                               ? helper.deflater.Deflate(text.text)
                                               : helper.elementDeflater.Deflate(text.text, text.marks, text.stride);
    run.deflated.assign(deflated.bytes);
    run.run = deflated.run;
}

void RunPipeline::Queue(int lane, Make make) {
    Run& run = m_runs->Next();
    run.lane = lane;
    run.make = std::move(make);
    m_runs->Submit();
}

void RunPipeline::Drain() { m_runs->Finish(); }

}  // namespace cupolith
