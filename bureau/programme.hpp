#pragma once
// The program's main sequence: the command line, the crash-report files and
// hook, the crash trial, the test switches, the log, the instance lock and
// the door (or the hand-over to the copy that holds them), then the
// application, and the release of the lock once it has ended.

#include <span>
#include <string>

namespace orvath::bureau {

// The exit status: 0 after a normal end or a hand-over, 3 when the running
// copy does not answer, 2 when the test relay is refused.
int executer_orvath(std::span<const std::string> arguments);

}  // namespace orvath::bureau
