#pragma once

#include <string>

class QWidget;

namespace dbcopy {

// The answers to the question asked at Start when the target holds a cut-off run of this source.
enum class ResumeAnswer {
    Resume,     // "Fortsetzen": continue the cut-off run
    StartOver,  // "Neu beginnen": the run the options describe
    Cancel,     // "Abbrechen": no run, nothing changed
};

// Asks, as a modal question over parent, whether the run started at started ("TT.MM.JJJJ HH:MM")
// is to be continued.
ResumeAnswer askResume(QWidget* parent, const std::string& started);

}  // namespace dbcopy
