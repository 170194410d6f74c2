#pragma once
// The work-file step that the import and the re-import share.
namespace tq::import {

// TempFile, TempFileL and TempFileR := their paths in the program folder.
void SetWorkFilePaths();

} // namespace tq::import
