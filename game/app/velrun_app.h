#pragma once
// The velrun program, by phase: read the arguments, start the servers (clock, content,
// preferences), then run the chosen job. Returns the process exit status: 0 done,
// 1 a run that ran out of time, 2 bad arguments or content.

namespace Velrun {

int RunVelrun(int argc, const char* const* argv);

}  // namespace Velrun
