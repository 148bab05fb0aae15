/*
 * Sets up GUI tests of the editor. Environment variables send settings, runtime and data folders
 * into one temporary folder for the whole program. An application gets prompts and modal dialogs
 * that are routed to scripts. Helpers find menu actions by their shown text, count paints, drive
 * dialogs as a user would and measure images. CGuiTestEnv installs its prompts and dialog runner
 * before InitInstance and clears them only after the application is gone, so no start or teardown
 * step reaches a real dialog.
 */
#include "CGuiTestSupport.h"

#include "CEditorPrompts.h"
#include "CDialogRunner.h"
#include "CDocument.h"
#include "CSynthGame.h"
#include "CZelkaEditorApp.h"
#include "CZelkaEditorDoc.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSettings>
#include <QEvent>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace {
// One temporary folder for the whole test program, created on first use and removed at static
// destruction.
QTemporaryDir& Root()
{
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
    // Qt looks up settings on XDG platforms through these variables, so they must be set before
    // the application reads any settings.
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", system.toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", Root().path().toLocal8Bit());
    // The recovery folder too is the test's own.
    const QString data = Root().path() + "/data";
    QDir().mkpath(data);
    qputenv("XDG_DATA_HOME", data.toLocal8Bit());
}

QString CGuiTestEnv::ConfigDir() { return Root().path() + "/config"; }

QString CGuiTestEnv::GameDir()
{
    // Generated on the first call only; later calls return the same folder. A failure ends the
    // test program.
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
    CEditorPrompts::Set(&prompts);
    if (!withViews)
        m_App->SetViewFactory([](CDocument* doc) { return doc->IsTrackDocument() ? new QWidget : nullptr; });
    dialogs = [](QDialog&) { return static_cast<int>(QDialog::Rejected); };
    // The runner calls through the member and not a copy, so a test may replace dialogs at any
    // time after construction.
    CDialogRunner::SetRunner([this](QDialog& d) { return dialogs(d); });
    m_App->InitInstance(withViews);
}

void CGuiTestEnv::Exit()
{
    // Guarded so that the destructor can still call it after a test already did; ExitInstance runs
    // at most once.
    if (m_Exited)
        return;
    m_Exited = true;
    m_App->ExitInstance();
}

CGuiTestEnv::~CGuiTestEnv()
{
    Exit();
    // The application goes before the prompts and the runner are cleared, so its teardown still
    // reaches the scripted ones.
    m_App.reset();
    CDialogRunner::SetRunner(nullptr);
    CEditorPrompts::Set(nullptr);
    // Handles the events the teardown left queued before the next test starts.
    QCoreApplication::processEvents();
}

// Drops each '&' that has a character after it and keeps that character: "&File" gives "File",
// "A&&B" gives "A&B", and a last lone '&' stays.
QString ShownText(const QString& menuText)
{
    QString shown;
    for (qsizetype i = 0; i < menuText.size(); ++i) {
        if (menuText[i] == '&' && i + 1 < menuText.size())
            ++i;
        shown += menuText[i];
    }
    return shown;
}

QAction* MenuAction(QMainWindow& frame, const QStringList& path)
{
    QList<QAction*> items = frame.menuBar()->actions();
    QAction* found = nullptr;
    for (const QString& step : path) {
        found = nullptr;
        for (QAction* a : items)
            if (!a->isSeparator() && ShownText(a->text()) == step) {
                found = a;
                break;
            }
        if (!found)
            return nullptr;
        // Each step searches the submenu of the item just found. An item without a submenu leaves
        // an empty list, so a longer path returns null.
        items = found->menu() ? found->menu()->actions() : QList<QAction*>();
    }
    return found;
}

CPaintCounter::CPaintCounter(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }

bool CPaintCounter::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::Paint)
        ++m_Count;
    // Returning false lets the widget still receive every event; the filter only counts.
    return false;
}

int ExecWithUser(QDialog& dialog, const std::function<void()>& script)
{
    // With zero delay the lambda runs once exec has started its event loop. The dialog as context
    // drops the call if the dialog is destroyed first.
    QTimer::singleShot(0, &dialog, [&dialog, script] {
        if (QTest::qWaitForWindowExposed(&dialog))
            script();
        // Makes exec return even when the script leaves the dialog open, so a test cannot hang on
        // it.
        if (dialog.isVisible())
            dialog.reject();
    });
    return dialog.exec();
}

void ClickButton(QAbstractButton* button)
{
    // Radio buttons and check boxes take clicks on their indicator and text
    // only, which start at the left.
    const QPoint at(std::min(6, button->width() / 2), button->height() / 2);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
}

void TypeInto(QLineEdit* field, const QString& text)
{
    field->setFocus();
    // Ctrl+A selects the whole text, so the typed text replaces it instead of being added to it.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}

int ColouredPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Counts a pixel when its largest and smallest channels differ by more than 60: (200,
            // 100, 100) counts, but grey (128, 128, 128) and white do not.
            n += std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 60;
        }
    return n;
}

QString MakeGame(const QTemporaryDir& root, const QString& folder)
{
    QString dir = root.path() + "/" + folder;
    std::string error;
    if (!CSynthGame::Write(dir.toStdString(), "Demo", CSynthModels::Size::Small, nullptr, &error))
        qFatal("cannot make the synthetic game: %s", error.c_str());
    return dir;
}

CZelkaEditorDoc* OpenDemo(CGuiTestEnv& env, const QString& game, bool textures)
{
    // Returns the first track document among all open documents, or null when the opening made
    // none.
    env.App().OpenTrackSet(game.toStdString(), "Demo", textures);
    for (const auto& doc : env.App().Documents())
        if (auto* track = dynamic_cast<CZelkaEditorDoc*>(doc.get()))
            return track;
    return nullptr;
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array, just as an empty file does.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The offscreen platform has no real windows or OpenGL; every other platform counts as a display.
bool CGuiTestEnv::HasDisplay() { return QGuiApplication::platformName() != "offscreen"; }

void CGuiTestEnv::ClearSettings() { QSettings(QSettings::UserScope, "RuvedAdoravAdozavud", "ZelkaEditor").clear(); }
