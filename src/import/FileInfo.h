#pragma once
// The texts of the File Info window (frmFileInfo), made from the data-set description.
#include <string>
#include <vector>

namespace tq::import {

// The sampling rate with its unit: "##0.00" of the rate in Hz below 1000, of the rate/1000
// (single precision) in kHz below 10^6, of the rate/10^6 in MHz above.
std::string RateText(double sampleRate);

struct FileInfoTexts {
    std::string fileName;               // lblFN: FileTitle
    std::string path;                   // lblFD: FileName
    std::string size;                   // lblFS: DataFileLen followed by " bytes"
    std::vector<std::string> lines;     // List1: the page of the loaded kind
};

// The window's texts for the current data set (the page of every kind flag that is set, in
// the order GSSI, WAVE, waveform sheet, Sensors & Software, MALA, SEG-Y, SEG-2, Zond, own file).
FileInfoTexts ComposeFileInfo();

} // namespace tq::import
