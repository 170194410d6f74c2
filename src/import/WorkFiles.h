#pragma once
// The work-file steps that the import, the re-import and the own-file open share.
#include <sys/types.h>

#include <string>

namespace tq::import {

// TempFile, TempFileL and TempFileR := their paths in the program folder.
void SetWorkFilePaths();

// The work file the engine and the views read: of a stereo WAVE data set that of the channel
// picked in the Options (WavChannel 2: TempFileR, else TempFileL), of any other TempFile.
std::string ChannelWorkFile();

// Which files the work files temp.sp, temp_l.sp and temp_r.sp of the program folder are now
// (or that they are missing). A reader replaces a work file only when the new one is whole,
// so a file that is still the same was not written since.
struct WorkFileIds {
    struct Id {
        bool exists = false;
        dev_t dev = 0;
        ino_t ino = 0;
        bool operator==(const Id&) const = default;
    };
    Id ids[3];
    bool operator==(const WorkFileIds&) const = default;
};
WorkFileIds WorkFileIdsNow();

// Deletes the work files that are still those of `before` (a read that replaced the others
// left these from the data set loaded before), and test.bmp and span.sp.
void KillWorkFilesLeftFrom(const WorkFileIds& before);

} // namespace tq::import
