// The system's own explanation of an error code, for the reports the user sees.
#pragma once

#include <windows.h>

#include <string>

namespace halvorine {

// The system's text for an error code, in the user's language; "Error <code>." when it has none.
std::wstring SystemMessage(DWORD error);

}  // namespace halvorine
