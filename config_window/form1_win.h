// The configuration window Form1: a view of the settings record that the user edits.
#pragma once

#include <windows.h>

#include <functional>

#include "common/user_message.h"
#include "config_window/form1_layout.h"
#include "settings/settings_record.h"

namespace halvorine {

// Stores the record the user confirmed with OK. The window shows the answer's message, then closes
// when the save is done and otherwise stays open with the user's edits.
using SaveRecordFn = std::function<SaveAnswer(const SettingsRecord&)>;

// Creates Form1 hidden, centred on the primary screen, showing the record; the controls of locked
// settings are greyed.
HWND CreateForm1(HINSTANCE instance, const SettingsRecord& record, SaveRecordFn save,
                 const LockedFields& locked = {});

// Shows the window modeless where it was created, with the focus on the picture.
void ShowForm1(HWND form);

// The settings as the controls show them now.
SettingsRecord ReadForm1Record(HWND form);

// Runs the window's message loop, dialog keys included, until OK has saved, Cancel was pressed or
// the window was closed; the window is gone afterwards.
void RunForm1(HWND form);

}  // namespace halvorine
