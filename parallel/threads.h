// How many threads the program's parallel work may use: one rule for every
// writer, so that a write never runs more threads than the cores it may run
// on, whatever the format.
#pragma once

namespace cupolith {

// The most threads the command line and the benchmarks take a request
// for; the policy below gives no more than the cores anyway.
inline constexpr unsigned kMostThreads = 1024;

// The cores this process may run on: fewer than the machine's under
// taskset or in a container limited to some of them.
unsigned UsableCores();

// The threads a write runs on, the caller's included, when `requested` are
// asked for on `cores` usable cores: 0 asks for every core; never more
// than the cores, never fewer than one.
unsigned ThreadsFor(unsigned requested, unsigned cores);

// The same on this process's usable cores.
unsigned WriteThreads(unsigned requested);

}  // namespace cupolith
