// How starting the engine went: what the launcher reports and the failure reports read.
#pragma once

namespace halvorine {

// It ran and has ended, its file is missing, or it could not be started for another reason.
enum class LaunchOutcome { Exited, EngineMissing, StartFailed };

}  // namespace halvorine
