/*
 * Shows a modal question over parent with the start of the cut-off run put into its German text,
 * and maps the clicked button to a ResumeAnswer. "Fortsetzen" is the default button.
 */
#include "app/ResumeQuestion.h"

#include <QMessageBox>
#include <QPushButton>
#include <QString>

#include "app/AppTitle.h"

namespace dbcopy {

ResumeAnswer askResume(QWidget* parent, const std::string& started) {
    QMessageBox question(QMessageBox::Question, appTitle(),
                         QStringLiteral("Die Zieldatenbank enthält eine abgebrochene Kopie aus "
                                        "dieser Quelle vom %1. Soll sie fortgesetzt werden?")
                             .arg(QString::fromStdString(started)),
                         QMessageBox::NoButton, parent);
    QPushButton* resume = question.addButton(QStringLiteral("Fortsetzen"), QMessageBox::AcceptRole);
    QPushButton* startOver =
        question.addButton(QStringLiteral("Neu beginnen"), QMessageBox::DestructiveRole);
    question.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    question.setDefaultButton(resume);
    question.exec();
    // Abbrechen, or a box closed without one of the first two buttons, gives Cancel.
    if (question.clickedButton() == resume) return ResumeAnswer::Resume;
    if (question.clickedButton() == startOver) return ResumeAnswer::StartOver;
    return ResumeAnswer::Cancel;
}

}  // namespace dbcopy
