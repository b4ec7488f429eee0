#pragma once
// CPU time used by the calling thread, for measuring where a frame's work goes apart
// from time spent waiting (for the GPU, a software renderer's own threads, the clock).

namespace engine {

// Seconds of CPU the calling thread has used since it started.
double ThreadCpuSeconds();
// Peak resident memory of the process so far, bytes (0 where the system does not say).
long PeakResidentBytes();

}  // namespace engine
