/*
 * Builds the real main window on test doubles and drives it the way a user would. Both
 * constructors build the window from services(), which is assembled from the rig's own dialogs,
 * settings store, yield, file probe, clock and log folder, so tests read the window's effects from
 * those public members. The AsksResume constructor adds a resume callback that records each
 * question and answers with resumeAnswer. The helpers find controls by object name and send mouse,
 * key and context-menu events through QTest and QApplication.
 */
#include "WindowRig.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "engine/sqlite/SqliteEngine.h"

namespace testsupport {

WindowRig::WindowRig(const std::map<MemorySettingsStore::Address, std::string>& stored) {
    // The store is filled before the window is built, so the window sees these values when it
    // loads.
    settings.values = stored;
    window = std::make_unique<dbcopy::frmMain>(services());
}

WindowRig::WindowRig(AsksResume) {
    dbcopy::MainWindowServices asking = services();
    // The callback captures this, so it is only valid while the rig and its resumeAnswer exist.
    asking.askResume = [this](const std::string& started) {
        resumeQuestions.push_back(started);
        return resumeAnswer;
    };
    window = std::make_unique<dbcopy::frmMain>(asking);
}

dbcopy::MainWindowServices WindowRig::services() {
    // Each call to the engine factory creates a new sqlite server. The log-failure callback
    // collects messages in logFailures, and the clock callback moves on one second per read.
    return {sourceDialog,
            destDialog,
            logDialog,
            settings,
            yield,
            files,
            [] { return engine::sqlite::createServer(); },
            logFolder.path().string(),
            [this](const std::string& message) { logFailures.push_back(message); },
            [this] { return clock.advance(); },
            nullptr};
}

WindowRig::~WindowRig() {
    // Drops the test's yield hook before the window is destroyed, so no yield made during teardown
    // runs test code.
    yield.onYield = nullptr;
    window.reset();
}

bool WindowRig::show() {
    window->show();
    // False when the window is not exposed within QTest's wait.
    return QTest::qWaitForWindowExposed(window.get());
}

void WindowRig::click(const char* name) const {
    QWidget* target = control<QWidget>(name);
    // A check box is clicked 6 pixels from its left edge at half its height, so a 20-pixel-high
    // box is clicked at (6, 10). Any other control is clicked at its centre.
    const QPoint point = qobject_cast<QCheckBox*>(target) != nullptr
                             ? QPoint(6, target->height() / 2)
                             : target->rect().center();
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, point);
}

void WindowRig::type(const char* name, const QString& text) const {
    QLineEdit* target = box(name);
    // Clearing first makes the typed text replace the old text instead of adding to it.
    target->clear();
    QTest::keyClicks(target, text);
}

QString WindowRig::logText() const {
    return control<QPlainTextEdit>("txtLog")->toPlainText();
}

QStringList WindowRig::enabledInputs() const {
    QStringList names;
    // findChildren searches recursively, so nested controls count. Controls with NoFocus, such as
    // labels, are treated as taking no input.
    for (QWidget* control : control<QWidget>("fraSettings")->findChildren<QWidget*>()) {
        const bool takesInput = control->focusPolicy() != Qt::NoFocus;
        if (takesInput && control->isEnabled() && control->objectName() != "cmdStart") {
            names << control->objectName();
        }
    }
    return names;
}

QStringList WindowRig::useLogMenu(const QString& choice, QStringList* enabled) const {
    QWidget* viewport = control<QPlainTextEdit>("txtLog")->viewport();
    QStringList texts;
    // The menu runs its own event loop; the timer acts inside it once the menu is up.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Ticks before the popup is up do nothing.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) return;
        // Stopping at once means the menu is read and acted on only once.
        poll.stop();
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) continue;
            texts << action->text();
            if (enabled != nullptr && action->isEnabled()) *enabled << action->text();
            if (action->text() == choice) chosen = action;
        }
        // The menu is closed before the chosen action is triggered, so the action runs with no
        // popup open.
        menu->close();
        if (chosen != nullptr) chosen->trigger();
    });
    poll.start();
    const QPoint inside = viewport->rect().center();
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, inside, viewport->mapToGlobal(inside));
    // sendEvent is synchronous and returns after the menu's loop ends, so texts is filled by then.
    // If no menu opens, the list is empty.
    QApplication::sendEvent(viewport, &rightClick);
    return texts;
}

}  // namespace testsupport
