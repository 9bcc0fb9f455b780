// Resource identifiers shared by the resource script and the code.
#pragma once

#define IDI_HALVORINE 1
#define IDS_DESCRIPTION 1
#define IDB_CAPSULE 101
