#pragma once

#include <functional>

class QDialog;

// Runs modal dialogs. Tests replace the runner to fill in and close a dialog
// without a user.
class CDialogRunner {
public:
    static int Exec(QDialog& dialog);
    // Null restores QDialog::exec.
    static void SetRunner(std::function<int(QDialog&)> runner);
};
