/*
 * A function-local static holds an optional replacement runner, and Exec uses it when one is set
 * and QDialog::exec otherwise.
 */
#include "CDialogRunner.h"

#include <QDialog>

namespace {
std::function<int(QDialog&)>& Runner()
{
    // Created on first use and shared by Exec and SetRunner.
    static std::function<int(QDialog&)> runner;
    return runner;
}
} // namespace

int CDialogRunner::Exec(QDialog& dialog)
{
    // An empty std::function tests false.
    if (Runner())
        return Runner()(dialog);
    return dialog.exec();
}

void CDialogRunner::SetRunner(std::function<int(QDialog&)> runner) { Runner() = std::move(runner); }
