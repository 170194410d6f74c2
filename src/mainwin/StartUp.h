#pragma once
// What the program needs of its folder before the main window opens, and what it removes
// when it closes.
#include <QRect>
#include <string>

namespace tq {

// Checks that the program folder can be written (the work files live there), takes it for
// this program (platform::FolderLock, held until the program ends), removes what a crash left
// of unfinished writes (platform::RemoveLeftoverTemporaries, in the program folder, ref, pal
// and pal/TmB) and creates the folders ico, pal, pal/TmB and ref when they are missing. An
// unwritable folder gets a critical message naming it, a folder that another running program
// holds an information message naming it; the caller then ends the program. Returns false in
// those cases.
bool PrepareProgramFolder();

// The message shown for a program folder that cannot be written.
std::string UnwritableFolderMessage(const std::string& folder);
// The message shown for a program folder that another running program holds.
std::string FolderInUseMessage(const std::string& folder);

// Run once at start, after the settings are read: an SP.ini that exists but cannot be read (a
// folder, a fifo, a device) is named (exclamation icon), the settings in use are the defaults,
// and nothing is written over it. Otherwise a stored value outside what the program takes, or a
// key's later line, is read as its nearest limit or its default (TakeStoredSettings of
// core/SettingsLimits.h), the settings are written back whole, and one message (information
// icon) lists what was read otherwise and whether it was stored so.
void CheckStoredSettings();

// Creates program folder/temp.sp when it is missing; an existing file is left as it is.
void TouchWorkFile();

// The main window's normal (not maximised) frame-less geometry on a screen whose available area
// is `available`: four fifths of it each way, centred, so that the window restored from
// maximised lies wholly on the screen with its title bar and frame.
QRect NormalGeometry(const QRect& available);

// Deletes temp.sp, temp_l.sp, temp_r.sp and print.bmp (the window picture that earlier versions
// kept there) from the program folder, each on its own: a missing or locked file does not keep
// the others.
void DeleteWorkFilesAtExit();

} // namespace tq
