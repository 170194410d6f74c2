#pragma once
// Closing, resetting, reloading and re-importing the data set (operations of the main
// window; the widget work goes through hooks(), so all of this runs headless).
namespace tq::import {

// Closes every view window and switches every processing and display add-on off; leaves the
// kind flags, the description and the work file as they are.
void CloseDataSet();

// Puts the main window into its no-data look. With no Spectrum, Phase, O-scope or frequency
// waterfall open it also empties TempFile and the status bar. The main window answers
// hooks().CleanSet with this.
void CleanSet();

// Recomputes the current trace and refreshes every open view. Ends quietly at a failure.
void ReloadForms();

// Re-imports the current source file with the settings just saved (down-sampling changed).
void ChNewDS();

} // namespace tq::import
