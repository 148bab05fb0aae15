/*
 * Gives GUI tests an isolated process: the XDG configuration and runtime paths point into one
 * temporary directory, a synthetic game is written there once, and CGuiTestEnv builds the editor
 * app with prompts and dialog runs redirected to its own members. Destruction calls Exit if the
 * test has not already done so, then clears the redirections after the app is gone.
 */
#include "CGuiTestSupport.h"

#include "CCoreServices.h"
#include "CDialogRunner.h"
#include "CSynthGame.h"
#include "CZelkaEditorApp.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QWidget>

#include <cstdlib>

namespace {
QTemporaryDir& Root()
{
    // Made on first use and removed at program exit, so every helper here shares one directory.
    static QTemporaryDir dir;
    return dir;
}
} // namespace

void CGuiTestEnv::IsolateSettings()
{
    QString config = Root().path() + "/config";
    QString system = Root().path() + "/system";
    QDir().mkpath(config);
    QDir().mkpath(system);
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", system.toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", Root().path().toLocal8Bit());
}

QString CGuiTestEnv::ConfigDir() { return Root().path() + "/config"; }

QString CGuiTestEnv::GameDir()
{
    static QString dir;
    if (dir.isEmpty()) {
        dir = Root().path() + "/game";
        std::string error;
        if (!CSynthGame::Write(dir.toStdString(), "Demo", CSynthModels::Size::Small, nullptr, &error))
            qFatal("cannot make the synthetic game: %s", error.c_str());
    }
    return dir;
}

CGuiTestEnv::CGuiTestEnv(bool withViews)
{
    m_App = std::make_unique<CZelkaEditorApp>();
    CCoreServices::SetPrompts(&prompts);
    if (!withViews)
        m_App->SetViewFactory([](class CDocument*) { return new QWidget; });
    // By default each dialog is rejected without being shown; the runner reads this member on
    // every call, so a test can reassign it later.
    dialogs = [](QDialog&) { return static_cast<int>(QDialog::Rejected); };
    CDialogRunner::SetRunner([this](QDialog& d) { return dialogs(d); });
    m_App->InitInstance(withViews);
}

void CGuiTestEnv::Exit()
{
    if (m_Exited)
        return;
    m_Exited = true;
    m_App->ExitInstance();
}

CGuiTestEnv::~CGuiTestEnv()
{
    Exit();
    m_App.reset();
    CDialogRunner::SetRunner(nullptr);
    CCoreServices::SetPrompts(nullptr);
    QCoreApplication::processEvents();
}
